/*
 * Keeps cells in hash tables to answer the evaluator's TAcesso_Celulas queries. Each sheet, keyed
 * by its case-folded name, maps a packed row/column key to a value and, for formula cells, to the
 * formula text. It also records hidden rows and the largest row and column written.
 * Definir_Formula stores the cached value through Definir and keeps a list of formula cells in
 * first-definition order. Defined names live in one table keyed by sheet and name.
 */
#include "workbook/formula/wb_Celulas_Memoria.h"

namespace wb {

namespace {

// Row in the high 32 bits, column in the low: row 3, column 2 gives 0x0000000300000002.
quint64 Chave(int l, int c) { return (quint64(quint32(l)) << 32) | quint32(c); }

}  // namespace

void TCelulas_Memoria::Adicionar_Planilha(const QString &wPlanilha) { Planilha(wPlanilha); }

TCelulas_Memoria::TPlanilha &TCelulas_Memoria::Planilha(const QString &wPlanilha) {
  // operator[] inserts an empty sheet for a new name; the read-only queries use Achar, so they
  // never add one.
  return planilhas[wPlanilha.toCaseFolded()];
}

const TCelulas_Memoria::TPlanilha *TCelulas_Memoria::Achar(const QString &wPlanilha) const {
  auto it = planilhas.constFind(wPlanilha.toCaseFolded());
  return it == planilhas.constEnd() ? nullptr : &it.value();
}

void TCelulas_Memoria::Definir(const QString &wPlanilha, const QString &wEndereco, const TValor_Formula &wValor) {
  auto r = Analisar_Referencia(wEndereco);
  // Anything but a single cell, such as "A1:B2", "3:3" or unparsable text, is ignored without
  // notice.
  if (!r || r->wTipo != TReferencia_Formula::TTipo::Celula) return;
  TPlanilha &p = Planilha(wPlanilha);
  p.wValores.insert(Chave(r->wLinha1, r->wColuna1), wValor);
  // The extents only grow: overwriting a cell never shrinks them.
  p.wUltima_Linha = std::max(p.wUltima_Linha, r->wLinha1);
  p.wUltima_Coluna = std::max(p.wUltima_Coluna, r->wColuna1);
}

void TCelulas_Memoria::Definir_Formula(const QString &wPlanilha, const QString &wEndereco, const QString &wFormula,
                                       const TValor_Formula &wCache) {
  auto r = Analisar_Referencia(wEndereco);
  if (!r || r->wTipo != TReferencia_Formula::TTipo::Celula) return;
  Definir(wPlanilha, wEndereco, wCache);
  TPlanilha &p = Planilha(wPlanilha);
  const quint64 k = Chave(r->wLinha1, r->wColuna1);
  // A cell seen for the first time is appended to the ordered list. A redefinition updates its
  // list entry in place by linear search, so each cell appears in the list once.
  if (!p.wFormulas.contains(k))
    formulas.push_back({wPlanilha, r->wLinha1, r->wColuna1, wFormula});
  else
    for (TCelula_Formula &f : formulas)
      if (f.wLinha == r->wLinha1 && f.wColuna == r->wColuna1 &&
          f.wPlanilha.compare(wPlanilha, Qt::CaseInsensitive) == 0)
        f.wFormula = wFormula;
  p.wFormulas.insert(k, wFormula);
}

void TCelulas_Memoria::Definir_Nome(const QString &wNome, const QString &wTexto, const QString &wPlanilha) {
  // An empty sheet gives the key "|name", which is the workbook-wide entry.
  nomes.insert((wPlanilha + u'|' + wNome).toCaseFolded(), wTexto);
}

void TCelulas_Memoria::Ocultar_Linha(const QString &wPlanilha, int wLinha) {
  Planilha(wPlanilha).wOcultas.insert(wLinha);
}

TValor_Formula TCelulas_Memoria::Valor(const QString &wPlanilha, int wLinha, int wColuna) {
  const TPlanilha *p = Achar(wPlanilha);
  // A missing cell or sheet gives a default TValor_Formula, which is Vazio.
  return p ? p->wValores.value(Chave(wLinha, wColuna)) : TValor_Formula{};
}

bool TCelulas_Memoria::Existe_Planilha(const QString &wPlanilha) { return Achar(wPlanilha) != nullptr; }

int TCelulas_Memoria::Ultima_Linha(const QString &wPlanilha) {
  const TPlanilha *p = Achar(wPlanilha);
  return p ? p->wUltima_Linha : 0;
}

int TCelulas_Memoria::Ultima_Coluna(const QString &wPlanilha) {
  const TPlanilha *p = Achar(wPlanilha);
  return p ? p->wUltima_Coluna : 0;
}

std::optional<QString> TCelulas_Memoria::Nome_Definido(const QString &wNome, const QString &wPlanilha) {
  // The sheet-local key is tried first, then the workbook-wide one under the empty sheet name.
  for (const QString &p : {wPlanilha, QString()}) {
    auto it = nomes.constFind((p + u'|' + wNome).toCaseFolded());
    if (it != nomes.constEnd()) return it.value();
  }
  return std::nullopt;
}

QString TCelulas_Memoria::Formula(const QString &wPlanilha, int wLinha, int wColuna) {
  const TPlanilha *p = Achar(wPlanilha);
  return p ? p->wFormulas.value(Chave(wLinha, wColuna)) : QString();
}

bool TCelulas_Memoria::Linha_Oculta(const QString &wPlanilha, int wLinha) {
  const TPlanilha *p = Achar(wPlanilha);
  return p && p->wOcultas.contains(wLinha);
}

}  // namespace wb
