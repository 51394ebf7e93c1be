// Pages of a workbook and their drawing. A page is drawn in up to four regions (the corner of repeated
// rows and columns, the repeated rows, the repeated columns, the body), each in passes: fills, grid,
// text, borders, pictures. Cells are read row by row from the model; formats are resolved once per
// format index.
#include "workbook/render/wb_Documento_Render.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "workbook/render/wb_Cabecalhos_Impressao.h"
#include "workbook/render/wb_Desenho_Grafico.h"
#include "workbook/render/wb_Escritor_Pdf.h"
#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/render/wb_Fundos.h"
#include "workbook/render/wb_Icones.h"
#include "workbook/render/wb_Layout_Texto.h"

namespace wb::render {

namespace {

// Slack in points added on each side of the region's clip when drawing gridlines and borders, so
// that lines on the region's outline are not cut in half.
constexpr double cFolga_Borda = 1.5;  // points a border may reach outside the printed area

// Maps a border style name from the file to its line kind. Unknown or empty names give Nenhuma,
// which Desenhar_Lado skips. slantDashDot has no kind of its own and is drawn as a medium
// dash-dot.
TLinha_Borda Linha_Borda(const QString &s) {
  static const QHash<QString, TLinha_Borda> cMapa = {{"thin", TLinha_Borda::Fina},
                                                     {"medium", TLinha_Borda::Media},
                                                     {"thick", TLinha_Borda::Grossa},
                                                     {"double", TLinha_Borda::Dupla},
                                                     {"hair", TLinha_Borda::Cabelo},
                                                     {"dashed", TLinha_Borda::Tracejada},
                                                     {"dotted", TLinha_Borda::Pontilhada},
                                                     {"mediumDashed", TLinha_Borda::Media_Tracejada},
                                                     {"dashDot", TLinha_Borda::Traco_Ponto},
                                                     {"mediumDashDot", TLinha_Borda::Media_Traco_Ponto},
                                                     {"slantDashDot", TLinha_Borda::Media_Traco_Ponto},
                                                     {"dashDotDot", TLinha_Borda::Traco_Ponto_Ponto},
                                                     {"mediumDashDotDot", TLinha_Borda::Media_Traco_Ponto_Ponto}};
  return cMapa.value(s, TLinha_Borda::Nenhuma);
}

// Builds the pen for one border side. The width is in points, 0.75 unless the style sets it. Qt
// counts dash pattern entries in pen widths, so {4, 2} at 0.75 gives 3 pt dashes with 1.5 pt gaps.
// A flat cap keeps lines from reaching past the cell corners.
QPen Caneta(const TLado_Render &l) {
  double w = 0.75;
  QVector<qreal> d;
  switch (l.Estilo) {
    case TLinha_Borda::Cabelo:
      w = 0.35;
      break;
    case TLinha_Borda::Media:
      w = 1.5;
      break;
    case TLinha_Borda::Grossa:
      w = 2.25;
      break;
    case TLinha_Borda::Dupla:
      w = 0.5;
      break;
    case TLinha_Borda::Tracejada:
      d = {4, 2};
      break;
    case TLinha_Borda::Pontilhada:
      d = {1, 1};
      break;
    case TLinha_Borda::Media_Tracejada:
      w = 1.5;
      d = {3, 1.5};
      break;
    case TLinha_Borda::Traco_Ponto:
      d = {4, 2, 1, 2};
      break;
    case TLinha_Borda::Media_Traco_Ponto:
      w = 1.5;
      d = {3, 1, 1, 1};
      break;
    case TLinha_Borda::Traco_Ponto_Ponto:
      d = {4, 2, 1, 2, 1, 2};
      break;
    case TLinha_Borda::Media_Traco_Ponto_Ponto:
      w = 1.5;
      d = {3, 1, 1, 1, 1, 1};
      break;
    default:
      break;
  }
  QPen p(l.Cor, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  if (!d.isEmpty()) p.setDashPattern(d);
  return p;
}

// Draws one side from a to b. A side with no style draws nothing.
void Desenhar_Lado(QPainter &p, const TLado_Render &l, QPointF a, QPointF b) {
  if (l.Estilo == TLinha_Borda::Nenhuma) return;
  p.setPen(Caneta(l));
  // A double line is two 0.5 pt strokes, 0.75 pt either side of the edge, so 1.5 pt apart. Equal y
  // tells a horizontal side from a vertical one.
  if (l.Estilo == TLinha_Borda::Dupla) {
    const bool h = a.y() == b.y();
    const QPointF o = h ? QPointF(0, 0.75) : QPointF(0.75, 0);
    p.drawLine(a - o, b - o);
    p.drawLine(a + o, b + o);
  } else {
    p.drawLine(a, b);
  }
}

}  // namespace

// A one-pixel image at 2835 dots per metre, which is 72 dpi. Font metrics measured against it come
// out in points, the unit the pages are laid out in. It is built once, on first use.
const QPaintDevice &Dispositivo_Medida() {
  static const QImage wImagem = [] {
    QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
    i.setDotsPerMeterX(2835);
    i.setDotsPerMeterY(2835);
    return i;
  }();
  return wImagem;
}

TDocumento_Render::TEstilos_Render::TEstilos_Render(const TPasta_Trabalho &p, const TRegional_Formato &r)
    : wPasta(p), wRegional(r) {}

// Returns the resolved format for format index i, building it on first request and caching it per
// index. Each entry is heap-held, so a reference returned earlier stays valid when the vector
// grows.
const TEstilo_Render &TDocumento_Render::TEstilos_Render::Estilo(uint32_t i) {
  const TEstilos &e = wPasta.Estilos();
  // Example: with 10 formats, index 12 resolves and caches as format 0.
  if (i >= e.Quantidade()) i = 0;  // out-of-range indexes read as the default format
  if (i >= wEstilos.size()) wEstilos.resize(i + 1);
  if (wEstilos[i]) return *wEstilos[i];
  auto s = std::make_unique<TEstilo_Render>();
  const TFormato_Celula f = e.Formato(i);
  s->Decoracao = Decoracao_De(f.wFonte);
  // wCheia is the font at normal position. s->Fonte is the font adjusted for superscript or
  // subscript. Deslocamento_Base compares the two to place the baseline.
  const QFont wCheia = Fonte_Desenho(Fonte_Render(f.wFonte), TPosicao_Texto::Normal);
  s->Fonte = Fonte_Desenho(wCheia, s->Decoracao.Posicao);
  s->Metricas = QFontMetricsF(s->Fonte, &Dispositivo_Medida());
  s->Medidas = TMedidas_Fonte::De(s->Metricas);
  s->Rapida = Rapida(s->Fonte);
  s->Cheia = Rapida(wCheia);
  s->Deslocamento = Deslocamento_Base(s->Cheia->Metricas(), s->Metricas, s->Decoracao.Posicao);
  s->Cor_Fonte = QColor::fromRgba(e.Resolver_Cor(f.wFonte.wCor, 0xFF000000));
  const QString &wPadrao = f.wPreenchimento.wPadrao;
  // A solid fill paints with the fill's foreground colour. Black is used when the colour does not
  // resolve.
  if (wPadrao == u"solid") {
    s->Tem_Fundo = true;
    s->Fundo = QColor::fromRgba(e.Resolver_Cor(f.wPreenchimento.wFrente, 0xFF000000));
  } else if (!wPadrao.isEmpty() && wPadrao != u"none") {
    // patterns and gradients are painted as they are; Fundo is the colour they show from afar
    s->Fundo_Desenhado = Fundo_Render(f.wPreenchimento, e);
    s->Tem_Fundo = s->Fundo_Desenhado != nullptr;
    if (s->Tem_Fundo) s->Fundo = Cor_Media(*s->Fundo_Desenhado);
  }
  // Turns a side of the file's border into a style and colour, defaulting to opaque black.
  auto wLado = [&](const TLado_Borda &b) {
    return TLado_Render{Linha_Borda(b.wEstilo), QColor::fromRgba(e.Resolver_Cor(b.wCor, 0xFF000000))};
  };
  s->Esquerda = wLado(f.wBorda.wEsquerda);
  s->Direita = wLado(f.wBorda.wDireita);
  s->Superior = wLado(f.wBorda.wSuperior);
  s->Inferior = wLado(f.wBorda.wInferior);
  s->Diagonal = wLado(f.wBorda.wDiagonal);
  // Each diagonal direction is drawn only when its flag is set and the diagonal has a style.
  s->Diagonal_Acima = f.wBorda.wDiagonal_Acima && s->Diagonal.Estilo != TLinha_Borda::Nenhuma;
  s->Diagonal_Abaixo = f.wBorda.wDiagonal_Abaixo && s->Diagonal.Estilo != TLinha_Borda::Nenhuma;
  const TAlinhamento &a = f.wAlinhamento;
  static const QHash<QString, THorizontal> cH = {
      {"left", THorizontal::Esquerda},          {"center", THorizontal::Centro},
      {"right", THorizontal::Direita},          {"fill", THorizontal::Preencher},
      {"justify", THorizontal::Justificar},     {"centerContinuous", THorizontal::Centro_Continuo},
      {"distributed", THorizontal::Distribuido}};
  static const QHash<QString, TVertical> cV = {{"top", TVertical::Superior},
                                               {"center", TVertical::Centro},
                                               {"justify", TVertical::Justificar},
                                               {"distributed", TVertical::Distribuido}};
  // Names absent from the maps give the spreadsheet defaults: general horizontal alignment and
  // bottom vertical alignment.
  s->Horizontal = cH.value(a.wHorizontal, THorizontal::Geral);
  s->Vertical = cV.value(a.wVertical, TVertical::Inferior);
  // Justified and distributed alignments lay text out in lines, so they turn wrapping on even when
  // the cell does not ask for it.
  s->Quebrar = a.wQuebrar_Texto || s->Horizontal == THorizontal::Justificar ||
               s->Horizontal == THorizontal::Distribuido || s->Vertical == TVertical::Justificar;
  s->Reduzir = a.wReduzir;
  s->Recuo = std::clamp(a.wRecuo, 0, 250);
  s->Rotacao = a.wRotacao;
  // The number format id comes from the raw format list. An index outside that list uses id 0.
  const uint32_t wId = i < e.wFormatos.size() ? e.wFormatos[i].wId_Formato_Numero : 0;
  QString wCodigo = e.wCodigos.value(wId);
  // The contains check tells an id the workbook maps to an empty code from an id it does not map
  // at all. Only the unmapped case falls back to the built-in code, with ids above 999 passed as
  // 999. An empty code still reads as General.
  if (wCodigo.isEmpty() && !e.wCodigos.contains(wId))
    wCodigo = Codigo_Formato_Interno(int(std::min(wId, 999u)), wRegional);
  if (wCodigo.isEmpty()) wCodigo = QStringLiteral("General");
  s->Formato = &wFormatos.Obter(wCodigo);
  wEstilos[i] = std::move(s);
  return *wEstilos[i];
}

// The format of index i with conditional format wFormato of c laid over it. A negative wFormato
// gives the plain format. Results are cached per (c, i, wFormato), and each starts as a copy of
// the plain format.
const TEstilo_Render &TDocumento_Render::TEstilos_Render::Estilo(uint32_t i, const TFormatos_Condicionais &c,
                                                                 int32_t wFormato) {
  const TEstilo_Render &b = Estilo(i);
  if (wFormato < 0) return b;
  auto &r = wCondicionais[{&c, i, wFormato}];
  if (r) return *r;
  r = std::make_unique<TEstilo_Render>(b);
  const TFormato_Diferencial &d = c.Formato(wFormato);
  const TEstilos &e = wPasta.Estilos();
  if (d.wTem_Cor_Fonte) r->Cor_Fonte = QColor::fromRgba(e.Resolver_Cor(d.wCor_Fonte, 0xFF000000));
  // Bold and italic go to both the drawn font and the full-size one, so the baseline offset's
  // reference font matches. Metrics and quick fonts are rebuilt only when one of these three
  // changes.
  if (d.wNegrito >= 0 || d.wItalico >= 0 || d.wTachado >= 0) {
    QFont wCheia = b.Cheia->Fonte();
    for (QFont *f : {&r->Fonte, &wCheia}) {
      if (d.wNegrito >= 0) f->setBold(d.wNegrito);
      if (d.wItalico >= 0) f->setItalic(d.wItalico);
    }
    if (d.wTachado >= 0) r->Decoracao.Tachado = d.wTachado;  // lines are drawn apart from the font
    r->Metricas = QFontMetricsF(r->Fonte, &Dispositivo_Medida());
    r->Medidas = TMedidas_Fonte::De(r->Metricas);
    r->Rapida = Rapida(r->Fonte);
    r->Cheia = Rapida(wCheia);
  }
  // A conditional fill always turns the background on. Without a drawable fill, its foreground
  // colour is used, white when that does not resolve.
  if (d.wTem_Preenchimento) {
    r->Tem_Fundo = true;
    r->Fundo_Desenhado = Fundo_Render(d.wPreenchimento, e);
    r->Fundo = r->Fundo_Desenhado ? Cor_Media(*r->Fundo_Desenhado)
                                  : QColor::fromRgba(e.Resolver_Cor(d.wPreenchimento.wFrente, 0xFFFFFFFF));
  }
  // Only sides the conditional format names replace the cell's own. The diagonal is kept as it
  // was.
  auto wLado = [&](const TLado_Borda &x, TLado_Render &y) {
    if (!x.wEstilo.isEmpty())
      y = TLado_Render{Linha_Borda(x.wEstilo), QColor::fromRgba(e.Resolver_Cor(x.wCor, 0xFF000000))};
  };
  wLado(d.wBorda.wEsquerda, r->Esquerda);
  wLado(d.wBorda.wDireita, r->Direita);
  wLado(d.wBorda.wSuperior, r->Superior);
  wLado(d.wBorda.wInferior, r->Inferior);
  // An empty number code keeps the cell's own number format.
  if (!d.wCodigo_Numero.isEmpty()) r->Formato = &wFormatos.Obter(d.wCodigo_Numero);
  return *r;
}

TFonte_Rapida *TDocumento_Render::TEstilos_Render::Rapida(const QFont &f) {
  // equal fonts have the same key, and QFont::key() builds a string: headers ask on every page
  for (const auto &[q, k] : wVistas)
    if (q == f) return k;
  // Fonts are kept by QFont::key(). The object lives in a shared_ptr, so its address stays fixed
  // as the map grows. Only the first 32 distinct fonts asked for get the quick lookup, and later
  // ones pay for key() each time.
  auto &r = wFontes[f.key()];
  if (!r) r = std::make_shared<TFonte_Rapida>(f);
  if (wVistas.size() < 32) wVistas.emplace_back(f, r.get());
  return r.get();
}

// Font measurements, with the same 32-entry list used as a cache. Fonts past that are measured
// again on every call.
TMedidas_Fonte TDocumento_Render::TEstilos_Render::Medidas(const QFont &f) {
  for (const auto &[q, m] : wMedidas)
    if (q == f) return m;
  const TMedidas_Fonte m = TMedidas_Fonte::De(QFontMetricsF(f, &Dispositivo_Medida()));
  if (wMedidas.size() < 32) wMedidas.emplace_back(f, m);
  return m;
}

namespace {

// Everything a region of a page needs while drawing.
struct TRegiao {
  QPainter &P;
  const TFolha_Render &F;
  TDocumento_Render::TEstilos_Render &E;
  const TPlanilha &S;
  TArea A;
  // Set as x0 - X_Coluna(first column), so Ox + X_Coluna(c) is column c's left edge on the page.
  // Example: x0 = 20 and the first column starting at 300 gives Ox = -280.
  double Ox, Oy;  // region coordinates of the sheet's origin
  std::vector<const TArea *> Mescladas;
  QSet<quint64> Cobertas;           // cells inside a merged area other than its first
  const TFormatos_Condicionais *C;  // the sheet's conditional formats; nullptr when it has none

  // The cell's format, with what its conditional formats change (wResultado: their result, when any).
  const TEstilo_Render &Estilo_De(uint32_t l, const TCelula &c,
                                  const TResultado_Condicional **wResultado = nullptr) const {
    // A conditional result with a negative Formato still comes back through wResultado, for its
    // data bar, scale or icon, but it leaves the format unchanged.
    const TResultado_Condicional *r = C ? C->Resultado(l, c.wColuna) : nullptr;
    if (wResultado) *wResultado = r;
    return r && r->Formato >= 0 ? E.Estilo(c.wEstilo, *C, r->Formato) : E.Estilo(c.wEstilo);
  }

  // The row goes in the high 32 bits and the column in the low 32. Example: row 3, column 5 gives
  // 0x0000000300000005.
  static quint64 Chave(uint32_t l, uint32_t c) { return (quint64(l) << 32) | c; }
  // Spans rows l1..l2 and columns c1..c2. The right and bottom edges are the starts of column c2 +
  // 1 and row l2 + 1.
  QRectF Ret(uint32_t l1, uint32_t c1, uint32_t l2, uint32_t c2) const {
    return QRectF(Ox + F.X_Coluna(c1), Oy + F.Y_Linha(l1), F.X_Coluna(c2 + 1) - F.X_Coluna(c1),
                  F.Y_Linha(l2 + 1) - F.Y_Linha(l1));
  }
  // A linear search over the merges that touch the region.
  const TArea *Mesclada(uint32_t l, uint32_t c) const {
    for (const TArea *m : Mescladas)
      if (m->Contem(l, c)) return m;
    return nullptr;
  }
  // Tells whether column c of row l can take spilled text. Any cell inside a merge counts as
  // occupied. Cells are found by binary search, which needs wCelulas sorted by column. A missing
  // row, a missing cell and an empty-typed cell all count as empty.
  bool Vazia(const TLinha *wLinha, uint32_t l, uint32_t c) const {
    if (Cobertas.contains(Chave(l, c)) || Mesclada(l, c)) return false;
    if (!wLinha) return true;
    auto it = std::lower_bound(wLinha->wCelulas.begin(), wLinha->wCelulas.end(), c,
                               [](const TCelula &k, uint32_t n) { return k.wColuna < n; });
    return it == wLinha->wCelulas.end() || it->wColuna != c || it->wTipo == TTipo_Celula::Vazia;
  }

  // Calls f for each stored cell in the region, row by row and then by column. Rows of zero height
  // and columns of zero width are skipped. Cells with no record are never visited, so passes
  // cannot paint them.
  template <class F_>
  void Para_Celulas(F_ &&f) const {
    for (uint32_t l = A.wLinha1; l <= A.wLinha2; ++l) {
      if (F.Altura_Linha(l) <= 0) continue;
      const TLinha *wLinha = S.Linha(l);
      if (!wLinha) continue;
      auto it = std::lower_bound(wLinha->wCelulas.begin(), wLinha->wCelulas.end(), A.wColuna1,
                                 [](const TCelula &k, uint32_t n) { return k.wColuna < n; });
      for (; it != wLinha->wCelulas.end() && it->wColuna <= A.wColuna2; ++it)
        if (F.Largura_Coluna(it->wColuna) > 0) f(*wLinha, *it);
    }
  }

  void Fundos();
  void Barras_E_Icones();
  void Pintar_Fundo(const QRectF &r, const TEstilo_Render &s) {
    if (s.Fundo_Desenhado)
      Desenhar_Fundo(P, r, *s.Fundo_Desenhado, QPointF(Ox, Oy));
    else
      P.fillRect(r, s.Fundo);
  }
  void Grade();
  void Textos();
  void Bordas();
  void Imagens(QHash<const void *, QImage> &wCache);
  void Texto_Celula(const TLinha &wLinha, const TCelula &c, const TArea *m);
};

void TRegiao::Fundos() {
  // A covered cell's background is painted once, from the merge's first cell, over the whole
  // merged rectangle.
  Para_Celulas([&](const TLinha &l, const TCelula &c) {
    if (Cobertas.contains(Chave(l.wNumero, c.wColuna))) return;
    const TResultado_Condicional *k = nullptr;
    const TEstilo_Render &s = Estilo_De(l.wNumero, c, &k);
    // A colour scale result replaces the cell's own fill.
    const bool wEscala = k && k->Tem_Escala;
    if (!s.Tem_Fundo && !wEscala) return;
    const TArea *m = Mesclada(l.wNumero, c.wColuna);
    const QRectF r =
        m ? Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2) : Ret(l.wNumero, c.wColuna, l.wNumero, c.wColuna);
    if (wEscala)
      P.fillRect(r, QColor::fromRgba(k->Cor_Escala));
    else
      Pintar_Fundo(r, s);
  });
  // merged areas whose first cell lies outside the region (a merge cut by a page break)
  for (const TArea *m : Mescladas) {
    // Merges whose first cell is in the region were painted by the loop above. The rest take their
    // fill from the first cell outside, and the clip cuts it to the region.
    if (A.Contem(m->wLinha1, m->wColuna1)) continue;
    const TCelula *c = S.Celula(m->wLinha1, m->wColuna1);
    if (!c) continue;
    const TEstilo_Render &s = Estilo_De(m->wLinha1, *c);
    if (s.Tem_Fundo) Pintar_Fundo(Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2), s);
  }
}

// Draws every column and row line across the region, then covers each merge's inside in white. The
// white inset of 0.25 is half the 0.5 pen, so the merge's own outline stays.
void TRegiao::Grade() {
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(QPen(Qt::black, 0.5));  // printed gridlines are black, as printed headings and borders
  const QRectF r = Ret(A.wLinha1, A.wColuna1, A.wLinha2, A.wColuna2);
  // Runs to wColuna2 + 1 so the region's right edge is drawn too. The rows loop below does the
  // same for the bottom edge.
  for (uint32_t c = A.wColuna1; c <= A.wColuna2 + 1; ++c) {
    const double x = Ox + F.X_Coluna(c);
    P.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  for (uint32_t l = A.wLinha1; l <= A.wLinha2 + 1; ++l) {
    const double y = Oy + F.Y_Linha(l);
    P.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  // merged areas hide the grid inside them
  for (const TArea *m : Mescladas) {
    const QRectF k = Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2);
    P.fillRect(k.adjusted(0.25, 0.25, -0.25, -0.25), Qt::white);
  }
  P.restore();
}

// Dereferences C without a check: the caller runs this pass only when the sheet has conditional
// formats.
void TRegiao::Barras_E_Icones() {
  Para_Celulas([&](const TLinha &l, const TCelula &c) {
    const TResultado_Condicional *k = C->Resultado(l.wNumero, c.wColuna);
    if (!k || (!k->Tem_Barra && k->Icone < 0) || Cobertas.contains(Chave(l.wNumero, c.wColuna))) return;
    const TArea *m = Mesclada(l.wNumero, c.wColuna);
    const QRectF r =
        m ? Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2) : Ret(l.wNumero, c.wColuna, l.wNumero, c.wColuna);
    Desenhar_Barra(P, r, *k);
    if (k->Icone >= 0)
      Desenhar_Icone(P, Quadro_Icone(r, Estilo_De(l.wNumero, c).Metricas.height()), k->Conjunto, k->Icone);
  });
}

void TRegiao::Textos() {
  Para_Celulas([&](const TLinha &l, const TCelula &c) {
    // Text is drawn from a merge's first cell only, laid out in the whole merged rectangle.
    if (c.wTipo == TTipo_Celula::Vazia || Cobertas.contains(Chave(l.wNumero, c.wColuna))) return;
    Texto_Celula(l, c, Mesclada(l.wNumero, c.wColuna));
  });
  // Merges cut by a page break whose first cell lies outside the region still show their text. It
  // is laid out in the full merge and clipped to the visible part.
  for (const TArea *m : Mescladas) {
    if (A.Contem(m->wLinha1, m->wColuna1)) continue;
    const TLinha *l = S.Linha(m->wLinha1);
    const TCelula *c = S.Celula(m->wLinha1, m->wColuna1);
    if (l && c && c->wTipo != TTipo_Celula::Vazia) Texto_Celula(*l, *c, m);
  }
}

// The row around a cell, for text that spills over empty neighbours.
struct TVizinhos_Regiao final : TVizinhos {
  const TRegiao &R;
  const TLinha &L;
  // Primeira and Ultima bound the search, so spilled text stops at the region's first and last
  // columns.
  TVizinhos_Regiao(const TRegiao &r, const TLinha &l, uint32_t c) : R(r), L(l) {
    Coluna = c;
    Primeira = r.A.wColuna1;
    Ultima = r.A.wColuna2;
  }
  double X(uint32_t c) const override { return R.Ox + R.F.X_Coluna(c); }
  double Largura(uint32_t c) const override { return R.F.Largura_Coluna(c); }
  bool Vazia(uint32_t c) const override { return R.Vazia(&L, L.wNumero, c); }
};

void TRegiao::Texto_Celula(const TLinha &wLinha, const TCelula &c, const TArea *m) {
  const TResultado_Condicional *wCondicional = nullptr;
  const TEstilo_Render &s = Estilo_De(wLinha.wNumero, c, &wCondicional);
  // An Ocultar_Valor result shows no text at all.
  if (wCondicional && wCondicional->Ocultar_Valor) return;
  TValor_Formato v;
  switch (c.wTipo) {
    case TTipo_Celula::Numero:
      v = TValor_Formato::De_Numero(c.wNumero);
      break;
    case TTipo_Celula::Texto:
      v = TValor_Formato::De_Texto(S.Texto(c));
      break;
    case TTipo_Celula::Booleano:
      v = TValor_Formato::De_Booleano(c.wNumero != 0);
      break;
    case TTipo_Celula::Erro:
      v = TValor_Formato::De_Erro(S.Texto(c));
      break;
    // Empty cells and any other type draw nothing.
    default:
      return;
  }
  const uint32_t l = wLinha.wNumero;
  const QRectF wCaixa = m ? Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2) : Ret(l, c.wColuna, l, c.wColuna);
  const TVizinhos_Regiao wVizinhos(*this, wLinha, c.wColuna);
  // a rich text draws its runs, each in its own font
  if (c.wTipo == TTipo_Celula::Texto && S.Textos().E_Rico(c.wTexto))
    if (const auto &r = E.Pedacos_Ricos(c.wTexto, c.wEstilo); !r.empty())
      return Desenhar_Texto(P, Dispor_Texto_Rico(r, s, wCaixa, m != nullptr, &wVizinhos));
  // Reused from cell to cell so its storage is not allocated again for each one. Clearing the
  // pieces after each cell drops the fonts they refer to.
  thread_local TLayout_Texto wLayout;  // its pieces' room, kept from cell to cell
  Dispor_Texto(v, s, wCaixa, m != nullptr, &wVizinhos, E.Regional(), wLayout);
  Desenhar_Texto(P, wLayout);
  wLayout.Pecas.clear();  // no fonts held past the page
}

void TRegiao::Bordas() {
  // crisp lines on images (no effect on PDF, which is vector)
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  // Each cell draws its own four sides, so an edge shared by two bordered cells is drawn twice.
  // The later cell in row-then-column order is drawn on top.
  Para_Celulas([&](const TLinha &wLinha, const TCelula &c) {
    const TEstilo_Render &s = Estilo_De(wLinha.wNumero, c);
    if (!s.Tem_Borda()) return;
    const uint32_t l = wLinha.wNumero;
    const QRectF r = Ret(l, c.wColuna, l, c.wColuna);
    const TArea *m = Mesclada(l, c.wColuna);
    // inside a merged area only the edges on its outline are drawn
    const bool e = !m || c.wColuna == m->wColuna1, d = !m || c.wColuna == m->wColuna2;
    const bool t = !m || l == m->wLinha1, b = !m || l == m->wLinha2;
    if (t) Desenhar_Lado(P, s.Superior, r.topLeft(), r.topRight());
    if (b) Desenhar_Lado(P, s.Inferior, r.bottomLeft(), r.bottomRight());
    if (e) Desenhar_Lado(P, s.Esquerda, r.topLeft(), r.bottomLeft());
    if (d) Desenhar_Lado(P, s.Direita, r.topRight(), r.bottomRight());
    // A merge's diagonal crosses the whole merged rectangle and is drawn from its first cell only.
    // Other cells in the merge get an invalid rectangle and draw none.
    const QRectF k = m && l == m->wLinha1 && c.wColuna == m->wColuna1
                         ? Ret(m->wLinha1, m->wColuna1, m->wLinha2, m->wColuna2)
                         : (m ? QRectF() : r);
    if (k.isValid()) {
      if (s.Diagonal_Abaixo) Desenhar_Lado(P, s.Diagonal, k.topLeft(), k.bottomRight());
      if (s.Diagonal_Acima) Desenhar_Lado(P, s.Diagonal, k.bottomLeft(), k.topRight());
    }
  });
  P.restore();
}

void TRegiao::Imagens(QHash<const void *, QImage> &wCache) {
  // The visible sheet area in sheet coordinates, with no Ox or Oy. Image and chart rectangles are
  // kept in the same coordinates and moved onto the page only when drawn.
  const QRectF wVisivel(F.X_Coluna(A.wColuna1), F.Y_Linha(A.wLinha1),
                        F.X_Coluna(A.wColuna2 + 1) - F.X_Coluna(A.wColuna1),
                        F.Y_Linha(A.wLinha2 + 1) - F.Y_Linha(A.wLinha1));
  for (const TImagem_Folha &m : F.Imagens()) {
    if (!m.Retangulo.intersects(wVisivel)) continue;
    // Decoded images are cached by the address of their entry, so each is decoded once per
    // document. One that fails to decode stays cached as null and is skipped without trying again.
    auto it = wCache.find(&m);
    if (it == wCache.end()) it = wCache.insert(&m, QImage::fromData(m.Dados));
    if (it->isNull()) continue;
    const QRectF &c = m.Recorte;
    // Recorte holds fractions of the picture. Example: Recorte (0.1, 0, 0.8, 1) on a 500 × 200
    // image takes source x 50, width 400, full height.
    const QRectF wOrigem(c.x() * it->width(), c.y() * it->height(), c.width() * it->width(), c.height() * it->height());
    P.drawImage(m.Retangulo.translated(Ox, Oy), *it, wOrigem);
  }
  for (const TGrafico_Folha &g : F.Graficos())
    if (g.Retangulo.intersects(wVisivel))
      Desenhar_Grafico(P, g.Retangulo.translated(Ox, Oy), *g.Grafico, E.Regional(), F.Pasta().Estilos().wCores_Tema);
}

}  // namespace

TDocumento_Render::TDocumento_Render(const TPasta_Trabalho &p, TOpcoes_Render o)
    : wPasta(p), wOpcoes(std::move(o)), wEstilos(std::make_unique<TEstilos_Render>(p, wOpcoes.Regional)) {
  // Without a given moment, the current time is used, fixed once here.
  if (!wOpcoes.Momento.isValid()) wOpcoes.Momento = QDateTime::currentDateTime();
  // &D and &T of headers and footers: the same on every page
  const double wSerial = p.Serial_Data(wOpcoes.Momento);
  wData =
      TFormato_Numero(wOpcoes.Regional.Data_Curta).Formatar(TValor_Formato::De_Numero(wSerial), wOpcoes.Regional).Texto;
  wHora =
      TFormato_Numero(wOpcoes.Regional.Hora_Curta).Formatar(TValor_Formato::De_Numero(wSerial), wOpcoes.Regional).Texto;
  Montar();
}

// Shares the paginated sheets and the page total with o, but builds its own TEstilos_Render. The
// style, font and format caches are therefore not shared between the two objects.
TDocumento_Render::TDocumento_Render(const TDocumento_Render &o, TOutro_Fio)
    : wPasta(o.wPasta), wOpcoes(o.wOpcoes), wEstilos(std::make_unique<TEstilos_Render>(o.wPasta, wOpcoes.Regional)) {
  wData = o.wData;
  wHora = o.wHora;
  wFolhas = o.wFolhas;
  wTotal = o.wTotal;
}

// Paginates each visible sheet in order. Primeira is the running page total, so sheets with 3, 0
// and 2 pages start at 0, 3 and 3, with 5 pages in all.
void TDocumento_Render::Montar() {
  const TPasta_Trabalho &p = wPasta;
  for (int i = 0; i < p.Quantidade_Planilhas(); ++i) {
    if (p.Planilha(i).wVisibilidade != TVisibilidade::Visivel) continue;
    TFolha_Paginada f;
    f.Folha = std::make_unique<TFolha_Render>(p, i);
    f.Layout = Paginar(*f.Folha, f.Folha->Parametros());
    f.Primeira = wTotal;
    wTotal += f.Layout.Quantidade_Paginas();
    wProprias.push_back(std::move(f));
  }
}

TDocumento_Render::~TDocumento_Render() = default;

// Finds the sheet holding document page n and sets wLocal to the page within it. n must lie in 0
// .. total − 1. Example: with Primeira 0, 3, 3 and pages 3, 0, 2, n = 3 makes upper_bound return
// the end. Stepping back lands on the third sheet, and wLocal is 0.
const TDocumento_Render::TFolha_Paginada &TDocumento_Render::Folha_Da_Pagina(int n, int &wLocal) const {
  const std::vector<TFolha_Paginada> &wTodas = *wFolhas;
  auto it =
      std::upper_bound(wTodas.begin(), wTodas.end(), n, [](int k, const TFolha_Paginada &f) { return k < f.Primeira; });
  // sheets without pages share their Primeira with the next one: walk to the one that holds page n
  --it;
  while (it != wTodas.begin() && it->Layout.Quantidade_Paginas() == 0) --it;
  while (n - it->Primeira >= it->Layout.Quantidade_Paginas()) ++it;
  wLocal = n - it->Primeira;
  return *it;
}

// Returns the sheet's workbook index, the page within the sheet and that sheet's page count.
TDocumento_Render::TPosicao TDocumento_Render::Posicao(int n) const {
  int k = 0;
  const TFolha_Paginada &f = Folha_Da_Pagina(n, k);
  return {f.Folha->Indice(), k, f.Layout.Quantidade_Paginas()};
}

QSizeF TDocumento_Render::Tamanho_Pagina(int n) const {
  int k = 0;
  const TParametros_Pagina &p = Folha_Da_Pagina(n, k).Layout.Parametros;
  return {p.Largura_Papel, p.Altura_Papel};
}

// Draws rows and columns a of the sheet with the area's top-left corner at (x0, y0). An empty area
// draws nothing.
void TDocumento_Render::Desenhar_Regiao(QPainter &wP, const TFolha_Render &f, const TPlanilha &s, TArea a, double x0,
                                        double y0) const {
  if (a.wLinha1 > a.wLinha2 || a.wColuna1 > a.wColuna2) return;
  TRegiao r{wP, f, *wEstilos, s, a, x0 - f.X_Coluna(a.wColuna1), y0 - f.Y_Linha(a.wLinha1), {}, {}, f.Condicionais()};
  // Only merges meeting the area's columns are kept. Their cells other than the first become
  // Cobertas, clamped to the area.
  for (const TArea *m : f.Mescladas(a.wLinha1, a.wLinha2)) {
    if (m->wColuna2 < a.wColuna1 || m->wColuna1 > a.wColuna2) continue;
    r.Mescladas.push_back(m);
    for (uint32_t i = std::max(m->wLinha1, a.wLinha1); i <= std::min(m->wLinha2, a.wLinha2); ++i)
      for (uint32_t j = std::max(m->wColuna1, a.wColuna1); j <= std::min(m->wColuna2, a.wColuna2); ++j)
        if (i != m->wLinha1 || j != m->wColuna1) r.Cobertas.insert(TRegiao::Chave(i, j));
  }
  const QRectF wArea(x0, y0, f.X_Coluna(a.wColuna2 + 1) - f.X_Coluna(a.wColuna1),
                     f.Y_Linha(a.wLinha2 + 1) - f.Y_Linha(a.wLinha1));
  // gridlines and borders on the area's outline keep their whole width: a double or thick line on the last
  // printed row or column lies half outside the area
  const QRectF wArea_Linhas = wArea.adjusted(-cFolga_Borda, -cFolga_Borda, cFolga_Borda, cFolga_Borda);
  // Passes run in a fixed order, each painting over the last: gridlines, fills, data bars and
  // icons, text, borders, then pictures and charts. Gridlines and borders use the wider clip.
  if (s.wOpcoes_Impressao.wLinhas_Grade) {
    wP.save();
    wP.setClipRect(wArea_Linhas, Qt::IntersectClip);
    r.Grade();
    wP.restore();
  }
  wP.save();
  wP.setClipRect(wArea, Qt::IntersectClip);
  r.Fundos();
  if (r.C) r.Barras_E_Icones();
  // the PDF writer takes the area's clip once for all the texts
  TEscritor_Pdf *wPdf = TEscritor_Pdf::De(wP);
  if (wPdf) wPdf->Fixar_Recorte(wP);
  r.Textos();
  if (wPdf) wPdf->Soltar_Recorte_Fixo();
  wP.restore();
  wP.save();
  wP.setClipRect(wArea_Linhas, Qt::IntersectClip);
  r.Bordas();
  wP.restore();
  wP.save();
  wP.setClipRect(wArea, Qt::IntersectClip);
  r.Imagens(wImagens);
  wP.restore();
}

void TDocumento_Render::Desenhar_Cabecalho_E_Rodape(QPainter &wP, const TFolha_Paginada &fp, int k) const {
  const TFolha_Render &f = *fp.Folha;
  const TLayout_Folha &l = fp.Layout;
  const TParametros_Pagina &p = l.Parametros;
  const TPlanilha &s = f.Planilha();
  const TCabecalho_Rodape &h = s.wCabecalho_Rodape;
  // The printed number counts from the sheet's first page number. Example: a first page number of
  // 1 and k = 1 print 2, which is even.
  const int wNumero = s.wConfig_Pagina.Primeira_Pagina() + k;
  QString wCab = h.wCabecalho_Impar, wRod = h.wRodape_Impar;
  TContexto_Cabecalho c;
  // The first-page variant wins over the even-page one. It applies to the sheet's first page, k =
  // 0, not to a page whose printed number is 1.
  if (h.wPrimeira_Diferente && k == 0) {
    wCab = h.wCabecalho_Primeira;
    wRod = h.wRodape_Primeira;
    c.Variante = QStringLiteral("FIRST");
  } else if (h.wPares_Diferentes && wNumero % 2 == 0) {
    wCab = h.wCabecalho_Par;
    wRod = h.wRodape_Par;
    c.Variante = QStringLiteral("EVEN");
  }
  c.Imagens = &f.Imagens_Cabecalho();
  c.Pagina = wNumero;
  c.Total = l.Quantidade_Paginas();
  c.Planilha = s.wNome;
  c.Arquivo = wOpcoes.Nome_Arquivo;
  c.Caminho = wOpcoes.Caminho;
  c.Data = wData;
  c.Hora = wHora;
  c.Fonte = wEstilos->Fonte_Padrao();
  c.Estilos = wEstilos.get();
  if (h.wEscalar) c.Escala = l.Escala;
  // Without aligning to margins, the header spans the paper less half an inch, 36 pt, on each
  // side.
  const double e = h.wAlinhar_Margens ? p.Margem_Esquerda : 0.5 * 72;
  const double d = p.Largura_Papel - (h.wAlinhar_Margens ? p.Margem_Direita : 0.5 * 72);
  if (!wCab.isEmpty()) Desenhar_Cabecalho_Rodape(wP, wCab, c, e, d, p.Margem_Cabecalho, false);
  if (!wRod.isEmpty()) Desenhar_Cabecalho_Rodape(wP, wRod, c, e, d, p.Altura_Papel - p.Margem_Rodape, true);
}

// Draws document page n: page offset and print scale, then up to four regions, the printed
// headings, then header and footer.
void TDocumento_Render::Desenhar(QPainter &wP, int n) const {
  int k = 0;
  const TFolha_Paginada &fp = Folha_Da_Pagina(n, k);
  const TFolha_Render &f = *fp.Folha;
  const TLayout_Folha &l = fp.Layout;
  const TParametros_Pagina &p = l.Parametros;
  const TPlanilha &s = f.Planilha();
  const TPagina_Folha g = l.Pagina(k);

  wP.save();
  wP.setRenderHint(QPainter::TextAntialiasing);
  wP.setRenderHint(QPainter::SmoothPixmapTransform);
  wP.translate(g.X, g.Y);
  wP.scale(l.Escala, l.Escala);
  // printed row and column headings take a column and a row before the cells
  const double hx = p.Largura_Cabecalhos, hy = p.Altura_Cabecalhos;
  // tw and th are where the body starts. Example: headings 20 wide plus repeated columns 50 wide
  // gives tw = 70.
  const double tw = (g.Titulos_Colunas ? l.Largura_Titulos : 0) + hx,
               th = (g.Titulos_Linhas ? l.Altura_Titulos : 0) + hy;
  const TArea &b = g.Area;
  // The corner region holds the cells where repeated rows and repeated columns cross.
  if (g.Titulos_Linhas && g.Titulos_Colunas)
    Desenhar_Regiao(wP, f, s, {p.Titulo_Linha1, p.Titulo_Coluna1, p.Titulo_Linha2, p.Titulo_Coluna2}, hx, hy);
  if (g.Titulos_Linhas) Desenhar_Regiao(wP, f, s, {p.Titulo_Linha1, b.wColuna1, p.Titulo_Linha2, b.wColuna2}, tw, hy);
  if (g.Titulos_Colunas) Desenhar_Regiao(wP, f, s, {b.wLinha1, p.Titulo_Coluna1, b.wLinha2, p.Titulo_Coluna2}, hx, th);
  Desenhar_Regiao(wP, f, s, b, tw, th);
  // Headings are drawn only when both their width and height are positive. Their corner gets a box
  // of its own.
  if (hx > 0 && hy > 0) {
    wP.setPen(QPen(Qt::black, 0.5));
    wP.setBrush(Qt::NoBrush);
    wP.drawRect(QRectF(0, 0, hx, hy));
    if (g.Titulos_Colunas) Desenhar_Letras_Colunas(wP, f, *wEstilos, p.Titulo_Coluna1, p.Titulo_Coluna2, hx, 0, hy);
    Desenhar_Letras_Colunas(wP, f, *wEstilos, b.wColuna1, b.wColuna2, tw, 0, hy);
    if (g.Titulos_Linhas) Desenhar_Numeros_Linhas(wP, f, *wEstilos, p.Titulo_Linha1, p.Titulo_Linha2, 0, hy, hx);
    Desenhar_Numeros_Linhas(wP, f, *wEstilos, b.wLinha1, b.wLinha2, 0, th, hx);
  }
  wP.restore();

  // Header and footer, with page numbers counted within the sheet.
  if (s.wTem_Cabecalho_Rodape) Desenhar_Cabecalho_E_Rodape(wP, fp, k);
}

// Renders page n at wEscala pixels per point. The size is rounded up, at least 1 × 1. Example: a
// 595 × 842 pt page at 2 gives 1190 × 1684 pixels.
QImage TDocumento_Render::Imagem(int n, double wEscala) const {
  const QSizeF t = Tamanho_Pagina(n) * wEscala;
  QImage i(std::max(1, int(std::ceil(t.width()))), std::max(1, int(std::ceil(t.height()))),
           QImage::Format_ARGB32_Premultiplied);
  i.setDotsPerMeterX(2835);  // 72 dpi: one unit of the painter is one point before scaling
  i.setDotsPerMeterY(2835);
  i.fill(Qt::white);
  QPainter p(&i);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(wEscala, wEscala);
  Desenhar(p, n);
  p.end();
  return i;
}

}  // namespace wb::render
