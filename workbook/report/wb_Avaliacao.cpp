/*
 * Recomputes the formula cells of a workbook and writes the results back as the cells' values. It
 * gathers, sheet by sheet, each cell whose formula index is in range and whose formula has no
 * array area, keeping its sheet and position at the same list index; evaluates the whole list in
 * one call through a TAcesso_Pasta view; then writes back only results in the Ok or Ciclo state.
 */
#include "workbook/report/wb_Avaliacao.h"

#include "workbook/formula/wb_Formula.h"
#include "workbook/model/wb_Acesso_Pasta.h"

namespace wb {

size_t Avaliar_Pasta(TPasta_Trabalho &wPasta, const std::function<QDateTime()> &wRelogio) {
  std::vector<TCelula_Formula> wLista;
  std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>> wOnde;
  for (int s = 0; s < wPasta.Quantidade_Planilhas(); ++s) {
    const TPlanilha &p = wPasta.Planilha(s);
    for (const TLinha &l : p.Linhas())
      for (const TCelula &c : l.wCelulas)
        if (c.wFormula >= 0 && size_t(c.wFormula) < p.wFormulas.size() && p.wFormulas[size_t(c.wFormula)].wArea_Matriz.isEmpty()) {
          // wOnde mirrors wLista index for index, so the results can be put back in place.
          wLista.push_back(TCelula_Formula{p.wNome, int(l.wNumero), int(c.wColuna), p.wFormulas[size_t(c.wFormula)].wTexto});
          wOnde.push_back({s, {l.wNumero, c.wColuna}});
        }
  }
  if (wLista.empty()) return 0;
  TAcesso_Pasta a(wPasta);
  TOpcoes_Formula o;
  o.wRelogio = wRelogio;
  size_t n = 0;
  // Results are stored once all are known: the evaluator reads other cells through the access while it runs.
  std::vector<TAvaliacao_Formula> r = Avaliar_Formulas(wLista, a, o);
  // Results are paired with positions by index, bounded by both sizes.
  for (size_t i = 0; i < r.size() && i < wOnde.size(); ++i) {
    using E = TAvaliacao_Formula::TEstado;
    // Any other state leaves the old value in place and is not counted.
    if (r[i].wEstado != E::Ok && r[i].wEstado != E::Ciclo) continue;
    TPlanilha &p = wPasta.Planilha(wOnde[i].first);
    TCelula &c = p.Celula_Editavel(wOnde[i].second.first, wOnde[i].second.second);
    const TValor_Formula &v = r[i].wValor;
    switch (v.wTipo) {
      case TValor_Formula::TTipo::Numero:
        c.wTipo = TTipo_Celula::Numero;
        c.wNumero = v.wNumero;
        break;
      case TValor_Formula::TTipo::Logico:
        c.wTipo = TTipo_Celula::Booleano;
        // Logical results are stored as exactly 1 or 0.
        c.wNumero = v.wNumero != 0 ? 1 : 0;
        break;
      case TValor_Formula::TTipo::Texto:
        c.wTipo = TTipo_Celula::Texto;
        // Text results are stored as an index into the workbook's shared text table.
        c.wTexto = wPasta.Textos().Indice(v.wTexto);
        break;
      case TValor_Formula::TTipo::Erro:
        c.wTipo = TTipo_Celula::Erro;
        c.wTexto = wPasta.Textos().Indice(Texto_Erro(v.wErro));
        break;
      case TValor_Formula::TTipo::Vazio:
        // An empty result is written as the number 0.
        c.wTipo = TTipo_Celula::Numero;
        c.wNumero = 0;
        break;
    }
    ++n;
  }
  return n;
}

}  // namespace wb
