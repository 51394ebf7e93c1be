/*
 * Row, cell and page-setup access for one sheet. Rows are kept sorted by number and each row's
 * cells by column, so lookups are binary searches, and creating a missing row or cell inserts it
 * in place. The typed page-setup readers parse the attributes stored as read and fall back to the
 * format's defaults. Column properties come from the first <col> range that covers the column.
 */
#include "workbook/model/wb_Planilha.h"

#include <algorithm>

#include "workbook/model/wb_Textos.h"

namespace wb {

namespace {

// Template so it serves both the const and the mutable row vector; it returns the first row
// numbered at least wLinha, which relies on wLinhas being sorted.
template <class V>
auto Achar_Linha(V &wLinhas, uint32_t wLinha) {
  return std::lower_bound(wLinhas.begin(), wLinhas.end(), wLinha,
                          [](const TLinha &l, uint32_t n) { return l.wNumero < n; });
}

}  // namespace

QString TConfig_Pagina::Atributo(const QString &wNome) const {
  // The first attribute of that name wins; absent gives an empty string.
  for (const auto &[n, v] : wAtributos)
    if (n == wNome) return v;
  return {};
}

// Replaces in place or appends, so the attributes keep the order they were read in.
void TConfig_Pagina::Definir(const QString &wNome, const QString &wValor) {
  for (auto &[n, v] : wAtributos)
    if (n == wNome) {
      v = wValor;
      return;
    }
  wAtributos.emplace_back(wNome, wValor);
}

// An empty or non-integer text, such as "abc", gives wPadrao.
static int Inteiro_Ou(const QString &s, int wPadrao) {
  bool ok = false;
  int v = s.toInt(&ok);
  return ok ? v : wPadrao;
}

int TConfig_Pagina::Tamanho_Papel() const { return Inteiro_Ou(Atributo(QStringLiteral("paperSize")), 1); }
bool TConfig_Pagina::Paisagem() const { return Atributo(QStringLiteral("orientation")) == u"landscape"; }
int TConfig_Pagina::Escala() const { return Inteiro_Ou(Atributo(QStringLiteral("scale")), 100); }
int TConfig_Pagina::Ajustar_Largura() const { return Inteiro_Ou(Atributo(QStringLiteral("fitToWidth")), 1); }
int TConfig_Pagina::Ajustar_Altura() const { return Inteiro_Ou(Atributo(QStringLiteral("fitToHeight")), 1); }
int TConfig_Pagina::Primeira_Pagina() const {
  const QString u = Atributo(QStringLiteral("useFirstPageNumber"));
  // Only "1" or "true" turn on firstPageNumber; any other value means page 1.
  if (u != u"1" && u != u"true") return 1;
  return Inteiro_Ou(Atributo(QStringLiteral("firstPageNumber")), 1);
}
// Absent or any other value means down, then over.
bool TConfig_Pagina::Abaixo_Depois_Acima() const { return Atributo(QStringLiteral("pageOrder")) != u"overThenDown"; }

const TLinha *TPlanilha::Linha(uint32_t wLinha) const {
  auto it = Achar_Linha(wLinhas, wLinha);
  return it != wLinhas.end() && it->wNumero == wLinha ? &*it : nullptr;
}

const TCelula *TPlanilha::Celula(uint32_t wLinha, uint32_t wColuna) const {
  const TLinha *l = Linha(wLinha);
  if (!l) return nullptr;
  auto it = std::lower_bound(l->wCelulas.begin(), l->wCelulas.end(), wColuna,
                             [](const TCelula &c, uint32_t n) { return c.wColuna < n; });
  return it != l->wCelulas.end() && it->wColuna == wColuna ? &*it : nullptr;
}

TLinha &TPlanilha::Linha_Editavel(uint32_t wLinha) {
  auto it = Achar_Linha(wLinhas, wLinha);
  if (it != wLinhas.end() && it->wNumero == wLinha) return *it;
  TLinha l;
  l.wNumero = wLinha;
  // The insert keeps the order but may reallocate, invalidating earlier row and cell pointers.
  return *wLinhas.insert(it, std::move(l));
}

TCelula &TPlanilha::Celula_Editavel(uint32_t wLinha, uint32_t wColuna) {
  TLinha &l = Linha_Editavel(wLinha);
  auto it = std::lower_bound(l.wCelulas.begin(), l.wCelulas.end(), wColuna,
                             [](const TCelula &c, uint32_t n) { return c.wColuna < n; });
  if (it != l.wCelulas.end() && it->wColuna == wColuna) return *it;
  TCelula c;
  c.wColuna = wColuna;
  // A row format takes precedence over a column format. The loop does not stop at a match, but
  // with non-overlapping ranges at most one matches.
  if (l.wEstilo >= 0) {
    c.wEstilo = uint32_t(l.wEstilo);
  } else {
    for (const TColuna &k : wColunas)
      if (wColuna >= k.wMin && wColuna <= k.wMax) c.wEstilo = k.wEstilo;
  }
  return *l.wCelulas.insert(it, c);
}

void TPlanilha::Definir_Numero(uint32_t wLinha, uint32_t wColuna, double wValor) {
  TCelula &c = Celula_Editavel(wLinha, wColuna);
  c.wTipo = TTipo_Celula::Numero;
  c.wNumero = wValor;
  // Detaches the cell from its formula; the wFormulas entry is not erased, so other cells' indexes
  // stay valid.
  c.wFormula = -1;
}

void TPlanilha::Definir_Texto(uint32_t wLinha, uint32_t wColuna, const QString &wValor) {
  TCelula &c = Celula_Editavel(wLinha, wColuna);
  c.wTipo = TTipo_Celula::Texto;
  // Stores an index into the shared texts, not the string.
  c.wTexto = wTextos_->Indice(wValor);
  c.wFormula = -1;
}

void TPlanilha::Definir_Booleano(uint32_t wLinha, uint32_t wColuna, bool wValor) {
  TCelula &c = Celula_Editavel(wLinha, wColuna);
  c.wTipo = TTipo_Celula::Booleano;
  c.wNumero = wValor ? 1 : 0;
  c.wFormula = -1;
}

void TPlanilha::Definir_Formula(uint32_t wLinha, uint32_t wColuna, const QString &wFormula) {
  TCelula &c = Celula_Editavel(wLinha, wColuna);
  // A cell that already has a formula reuses its slot; wTipo is not touched, so the cached value
  // stays.
  if (c.wFormula >= 0) {
    wFormulas[size_t(c.wFormula)].wTexto = wFormula;
    return;
  }
  c.wFormula = int32_t(wFormulas.size());
  wFormulas.push_back(TFormula{wFormula, {}});
}

void TPlanilha::Limpar_Celula(uint32_t wLinha, uint32_t wColuna) {
  const TCelula *p = Celula(wLinha, wColuna);
  // A missing cell is not created; wEstilo is kept.
  if (!p) return;
  TCelula &c = const_cast<TCelula &>(*p);
  c.wTipo = TTipo_Celula::Vazia;
  c.wNumero = 0;
  c.wFormula = -1;
}

QString TPlanilha::Texto(const TCelula &c) const {
  if (c.wTipo != TTipo_Celula::Texto && c.wTipo != TTipo_Celula::Erro) return QString();
  // An index beyond the shared texts gives an empty text.
  if (c.wTexto >= wTextos_->Quantidade()) return QString();
  return wTextos_->Texto(c.wTexto);
}

QString TPlanilha::Formula(const TCelula &c) const {
  if (c.wFormula < 0 || size_t(c.wFormula) >= wFormulas.size()) return {};
  return wFormulas[size_t(c.wFormula)].wTexto;
}

// Sorted rows make the last row the highest; a row record without cells still counts.
uint32_t TPlanilha::Ultima_Linha() const { return wLinhas.empty() ? 0 : wLinhas.back().wNumero; }

uint32_t TPlanilha::Ultima_Coluna() const {
  uint32_t m = 0;
  for (const TLinha &l : wLinhas)
    if (!l.wCelulas.empty()) m = std::max(m, l.wCelulas.back().wColuna);
  return m;
}

double TPlanilha::Largura_Coluna(uint32_t wColuna) const {
  for (const TColuna &k : wColunas)
    if (wColuna >= k.wMin && wColuna <= k.wMax && k.wLargura >= 0) return k.wLargura;
  // The format's default: base width plus padding, about 8.43 characters for Calibri 11.
  return wLargura_Padrao >= 0 ? wLargura_Padrao : wLargura_Base + 0.43;
}

bool TPlanilha::Coluna_Oculta(uint32_t wColuna) const {
  for (const TColuna &k : wColunas)
    if (wColuna >= k.wMin && wColuna <= k.wMax) return k.wOculta;
  return false;
}

double TPlanilha::Altura_Linha(uint32_t wLinha) const {
  const TLinha *l = Linha(wLinha);
  // A missing row, or one with height -1, takes wAltura_Padrao (15 points by default).
  return l && l->wAltura >= 0 ? l->wAltura : wAltura_Padrao;
}

bool TPlanilha::Linha_Oculta(uint32_t wLinha) const {
  const TLinha *l = Linha(wLinha);
  // A row without a record uses the sheet's default hidden state.
  return l ? l->wOculta : wLinhas_Ocultas_Padrao;
}

const TArea *TPlanilha::Area_Mesclada(uint32_t wLinha, uint32_t wColuna) const {
  // Linear scan; the first merged area containing the cell is returned.
  for (const TArea &a : wMescladas)
    if (a.Contem(wLinha, wColuna)) return &a;
  return nullptr;
}

}  // namespace wb
