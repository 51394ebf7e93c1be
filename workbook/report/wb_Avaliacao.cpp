#include "workbook/report/wb_Avaliacao.h"

#include "workbook/formula/wb_Formula.h"

namespace wb {

namespace {

class TAcesso_Pasta : public TAcesso_Celulas {
 public:
  explicit TAcesso_Pasta(TPasta_Trabalho &p) : p(p) {
    for (int i = 0; i < p.Quantidade_Planilhas(); ++i) wIndices.insert(p.Planilha(i).wNome.toUpper(), i);
  }
  const TPlanilha *Folha(const QString &wNome) const {
    int i = wIndices.value(wNome.toUpper(), -1);
    return i < 0 ? nullptr : &p.Planilha(i);
  }
  TValor_Formula Valor(const QString &wPlanilha, int l, int c) override {
    const TPlanilha *f = Folha(wPlanilha);
    const TCelula *k = f && l > 0 && c > 0 ? f->Celula(uint32_t(l), uint32_t(c)) : nullptr;
    if (!k) return TValor_Formula::Vazio();
    switch (k->wTipo) {
      case TTipo_Celula::Numero: return TValor_Formula::Numero(k->wNumero);
      case TTipo_Celula::Texto: return TValor_Formula::Texto(f->Texto(*k));
      case TTipo_Celula::Booleano: return TValor_Formula::Logico(k->wNumero != 0);
      case TTipo_Celula::Erro:
        return TValor_Formula::Erro(Erro_De_Texto(f->Texto(*k)).value_or(TErro_Formula::Valor));
      default: return TValor_Formula::Vazio();
    }
  }
  bool Existe_Planilha(const QString &wPlanilha) override { return Folha(wPlanilha) != nullptr; }
  int Ultima_Linha(const QString &wPlanilha) override {
    const TPlanilha *f = Folha(wPlanilha);
    return f ? int(f->Ultima_Linha()) : 0;
  }
  int Ultima_Coluna(const QString &wPlanilha) override {
    const TPlanilha *f = Folha(wPlanilha);
    return f ? int(f->Ultima_Coluna()) : 0;
  }
  std::optional<QString> Nome_Definido(const QString &wNome, const QString &wPlanilha) override {
    const int i = wIndices.value(wPlanilha.toUpper(), -1);
    const TNome_Definido *n = i >= 0 ? p.Nome(wNome, i) : nullptr;
    if (!n) n = p.Nome(wNome, -1);
    if (!n) return std::nullopt;
    return n->wTexto;
  }
  QString Formula(const QString &wPlanilha, int l, int c) override {
    const TPlanilha *f = Folha(wPlanilha);
    const TCelula *k = f && l > 0 && c > 0 ? f->Celula(uint32_t(l), uint32_t(c)) : nullptr;
    return k ? f->Formula(*k) : QString();
  }
  bool Linha_Oculta(const QString &wPlanilha, int l) override {
    const TPlanilha *f = Folha(wPlanilha);
    return f && l > 0 && f->Linha_Oculta(uint32_t(l));
  }

 private:
  TPasta_Trabalho &p;
  QHash<QString, int> wIndices;
};

}  // namespace

size_t Avaliar_Pasta(TPasta_Trabalho &wPasta, const std::function<QDateTime()> &wRelogio) {
  std::vector<TCelula_Formula> wLista;
  std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>> wOnde;
  for (int s = 0; s < wPasta.Quantidade_Planilhas(); ++s) {
    const TPlanilha &p = wPasta.Planilha(s);
    for (const TLinha &l : p.Linhas())
      for (const TCelula &c : l.wCelulas)
        if (c.wFormula >= 0 && size_t(c.wFormula) < p.wFormulas.size() && p.wFormulas[size_t(c.wFormula)].wArea_Matriz.isEmpty()) {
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
  for (size_t i = 0; i < r.size() && i < wOnde.size(); ++i) {
    using E = TAvaliacao_Formula::TEstado;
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
        c.wNumero = v.wNumero != 0 ? 1 : 0;
        break;
      case TValor_Formula::TTipo::Texto:
        c.wTipo = TTipo_Celula::Texto;
        c.wTexto = wPasta.Textos().Indice(v.wTexto);
        break;
      case TValor_Formula::TTipo::Erro:
        c.wTipo = TTipo_Celula::Erro;
        c.wTexto = wPasta.Textos().Indice(Texto_Erro(v.wErro));
        break;
      case TValor_Formula::TTipo::Vazio:
        c.wTipo = TTipo_Celula::Numero;
        c.wNumero = 0;
        break;
    }
    ++n;
  }
  return n;
}

}  // namespace wb
