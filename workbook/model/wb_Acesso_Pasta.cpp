/*
 * Serves the formula evaluator's cell queries from a workbook. The constructor builds a map from
 * upper-cased sheet names to indexes, and each query resolves its sheet through Folha before
 * reading the model. An unknown sheet, a row or column below 1, or an absent cell yields a blank
 * value, 0, false or empty text.
 */
#include "workbook/model/wb_Acesso_Pasta.h"

namespace wb {

TAcesso_Pasta::TAcesso_Pasta(const TPasta_Trabalho &wPasta) : p(wPasta) {
  // QHash::insert replaces existing keys, so of sheets whose names differ only in case, the later
  // index wins.
  for (int i = 0; i < p.Quantidade_Planilhas(); ++i) wIndices.insert(p.Planilha(i).wNome.toUpper(), i);
}

const TPlanilha *TAcesso_Pasta::Folha(const QString &wNome) const {
  const int i = wIndices.value(wNome.toUpper(), -1);
  return i < 0 ? nullptr : &p.Planilha(i);
}

TValor_Formula TAcesso_Pasta::Valor(const QString &wPlanilha, int l, int c) {
  const TPlanilha *f = Folha(wPlanilha);
  const TCelula *k = f && l > 0 && c > 0 ? f->Celula(uint32_t(l), uint32_t(c)) : nullptr;
  if (!k) return TValor_Formula::Vazio();
  switch (k->wTipo) {
    case TTipo_Celula::Numero:
      return TValor_Formula::Numero(k->wNumero);
    case TTipo_Celula::Texto:
      return TValor_Formula::Texto(f->Texto(*k));
    case TTipo_Celula::Booleano:
      return TValor_Formula::Logico(k->wNumero != 0);
    case TTipo_Celula::Erro:
      // Error text that does not parse back into an error kind is read as #VALUE!.
      return TValor_Formula::Erro(Erro_De_Texto(f->Texto(*k)).value_or(TErro_Formula::Valor));
    default:
      return TValor_Formula::Vazio();
  }
}

int TAcesso_Pasta::Ultima_Linha(const QString &wPlanilha) {
  const TPlanilha *f = Folha(wPlanilha);
  return f ? int(f->Ultima_Linha()) : 0;
}

int TAcesso_Pasta::Ultima_Coluna(const QString &wPlanilha) {
  const TPlanilha *f = Folha(wPlanilha);
  return f ? int(f->Ultima_Coluna()) : 0;
}

std::optional<QString> TAcesso_Pasta::Nome_Definido(const QString &wNome, const QString &wPlanilha) {
  const int i = wIndices.value(wPlanilha.toUpper(), -1);
  // A name local to the given sheet is preferred. An unknown sheet or a missing local name falls
  // back to the workbook-level name (index -1).
  const TNome_Definido *n = i >= 0 ? p.Nome(wNome, i) : nullptr;
  if (!n) n = p.Nome(wNome, -1);
  if (!n) return std::nullopt;
  return n->wTexto;
}

QString TAcesso_Pasta::Formula(const QString &wPlanilha, int l, int c) {
  const TPlanilha *f = Folha(wPlanilha);
  const TCelula *k = f && l > 0 && c > 0 ? f->Celula(uint32_t(l), uint32_t(c)) : nullptr;
  return k ? f->Formula(*k) : QString();
}

bool TAcesso_Pasta::Linha_Oculta(const QString &wPlanilha, int l) {
  const TPlanilha *f = Folha(wPlanilha);
  return f && l > 0 && f->Linha_Oculta(uint32_t(l));
}

}  // namespace wb
