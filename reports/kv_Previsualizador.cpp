// The previewer lays pages out top to bottom with a gap, centred across; page positions are recomputed
// (cheaply: a size per page) when the zoom or the document changes, and each paint draws the pages that
// meet the view from a small cache of page images at the current zoom.
#include "reports/kv_Previsualizador.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using wb::render::TDocumento_Render;

namespace {
constexpr int cEspaco = 12;  // pixels around and between pages
// Imagem drops the least recently used page image once this many are held.
constexpr int cCache = 12;   // page images kept
}  // namespace

TPrevisualizador::TPrevisualizador(QWidget *p) : QAbstractScrollArea(p) {
  setObjectName(QStringLiteral("FlexCelPreviewer1"));
  setAccessibleName(QStringLiteral("Visualização do relatório"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setSingleStep(40);
}

TPrevisualizador::~TPrevisualizador() = default;

// The cache is emptied because its images belong to the old document. wUltima_Pagina is set to -2
// because -1 is itself a reported page value, so the next scroll always signals. Recalcular runs
// even when the fitting leaves the zoom unchanged, since the page count and sizes are new.
void TPrevisualizador::Definir_Documento(std::unique_ptr<TDocumento_Render> d) {
  wDocumento = std::move(d);
  wImagens.clear();
  wOrdem.clear();
  wDesenhadas = 0;
  wUltima_Pagina = -2;
  Aplicar_Ajuste();
  Recalcular();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  emit Pagina_Mudou(Pagina_Atual(), Quantidade_Paginas());
}

int TPrevisualizador::Quantidade_Paginas() const { return wDocumento ? wDocumento->Quantidade_Paginas() : 0; }

// Points are 1/72 inch: at zoom 1.0 and 96 dpi one point is 96 / 72 = 1.333 pixels.
double TPrevisualizador::Pixels_Por_Ponto() const { return wZoom * logicalDpiX() / 72.0; }

void TPrevisualizador::Mudar_Zoom(double z, bool wManter_Ajuste) {
  if (!wManter_Ajuste) wAjuste = TAjuste::Nenhum;
  // Rounding to thousandths removes step drift such as 0.30000000000000004, so the equality test
  // sees it as 0.3. Fitting ends before this test, so a same-value Definir_Zoom still ends it.
  z = std::clamp(std::round(z * 1000) / 1000, cZoom_Minimo, cZoom_Maximo);
  if (z == wZoom) return;
  // Read before wZoom changes, while wTopos still holds the old positions.
  const int wPagina = Pagina_Atual();
  wZoom = z;
  wImagens.clear();
  wOrdem.clear();
  Recalcular();
  if (wPagina >= 0) Ir_Para_Pagina(wPagina);
  viewport()->update();
  emit Zoom_Mudou(wZoom);
}

void TPrevisualizador::Definir_Zoom(double z) { Mudar_Zoom(z, false); }

void TPrevisualizador::Aumentar_Zoom() {
  Definir_Zoom(wZoom + cPasso_Zoom >= cZoom_Maximo ? cZoom_Maximo : wZoom + cPasso_Zoom);
}

void TPrevisualizador::Diminuir_Zoom() {
  Definir_Zoom(wZoom - cPasso_Zoom <= cZoom_Minimo ? cZoom_Minimo : wZoom - cPasso_Zoom);
}

void TPrevisualizador::Ajustar(TAjuste a) {
  wAjuste = a;
  Aplicar_Ajuste();
}

// The page size is taken in pixels at zoom 1, so each ratio is itself the zoom. Example: an A4
// width of 595 pt at 96 dpi is 793.3 px; a view 817 px wide leaves 793 px, giving 0.9996, which
// rounds to 1.0.
void TPrevisualizador::Aplicar_Ajuste() {
  if (wAjuste == TAjuste::Nenhum || !wDocumento || Quantidade_Paginas() == 0) return;
  const int wPagina = std::max(0, Pagina_Atual());
  const QSizeF t = wDocumento->Tamanho_Pagina(wPagina) * (logicalDpiX() / 72.0);
  const double wLargura = std::max(1, viewport()->width() - 2 * cEspaco) / t.width();
  const double wAltura = std::max(1, viewport()->height() - 2 * cEspaco) / t.height();
  Mudar_Zoom(wAjuste == TAjuste::Largura ? wLargura : std::min(wLargura, wAltura), true);
}

// wTopos has one entry past the last page, which holds the content height. Example: two pages 100
// px high give tops 12 and 124 and a final 236.
void TPrevisualizador::Recalcular() {
  const int n = Quantidade_Paginas();
  wTopos.assign(size_t(n) + 1, 0);
  const double k = Pixels_Por_Ponto();
  int y = cEspaco, wMaior = 0;
  for (int i = 0; i < n; ++i) {
    wTopos[size_t(i)] = y;
    const QSizeF t = wDocumento->Tamanho_Pagina(i) * k;
    y += int(std::ceil(t.height())) + cEspaco;
    wMaior = std::max(wMaior, int(std::ceil(t.width())));
  }
  wTopos[size_t(n)] = y;
  wLargura_Conteudo = wMaior + 2 * cEspaco;
  wAltura_Conteudo = y;
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, wAltura_Conteudo - viewport()->height()));
  horizontalScrollBar()->setRange(0, std::max(0, wLargura_Conteudo - viewport()->width()));
}

int TPrevisualizador::Pagina_Atual() const {
  const int n = Quantidade_Paginas();
  if (n == 0) return -1;
  // cEspaco is added because Ir_Para_Pagina scrolls to a page top minus cEspaco. With tops 12 and
  // 124, a value of 112 gives y 124, so upper_bound lands on index 2 and page 1 is returned.
  const int y = verticalScrollBar()->value() + cEspaco;
  auto it = std::upper_bound(wTopos.begin(), wTopos.begin() + n, y);
  return std::clamp(int(it - wTopos.begin()) - 1, 0, n - 1);
}

void TPrevisualizador::Ir_Para_Pagina(int p) {
  const int n = Quantidade_Paginas();
  if (n == 0) return;
  p = std::clamp(p, 0, n - 1);
  // The scroll bar clamps to its range, so the last pages may not reach the top of the view.
  verticalScrollBar()->setValue(wTopos[size_t(p)] - cEspaco);
  viewport()->update();
}

// The whole view is repainted, because paintEvent places the pages from the scroll values.
// Pagina_Mudou is sent only when the top page changes.
void TPrevisualizador::scrollContentsBy(int, int) {
  viewport()->update();
  const int p = Pagina_Atual();
  if (p != wUltima_Pagina) {
    wUltima_Pagina = p;
    emit Pagina_Mudou(p, Quantidade_Paginas());
  }
}

QImage TPrevisualizador::Imagem(int p) {
  auto it = wImagens.find(p);
  if (it != wImagens.end()) {
    // On a hit the page moves to the back of wOrdem, making it the most recently used.
    wOrdem.erase(std::find(wOrdem.begin(), wOrdem.end(), p));
    wOrdem.push_back(p);
    return *it;
  }
  // Rendering at the device pixel ratio keeps pages sharp on high-density screens, and the ratio
  // set on the image makes it draw at its logical size.
  const double r = devicePixelRatioF();
  QImage i = wDocumento->Imagem(p, Pixels_Por_Ponto() * r);
  i.setDevicePixelRatio(r);
  ++wDesenhadas;
  if (int(wOrdem.size()) >= cCache) {
    wImagens.remove(wOrdem.front());
    wOrdem.erase(wOrdem.begin());
  }
  wImagens.insert(p, i);
  wOrdem.push_back(p);
  return i;
}

void TPrevisualizador::paintEvent(QPaintEvent *) {
  QPainter g(viewport());
  const int n = Quantidade_Paginas();
  if (n == 0) return;
  const int y0 = verticalScrollBar()->value(), x0 = horizontalScrollBar()->value();
  const int h = viewport()->height(), w = viewport()->width();
  const double k = Pixels_Por_Ponto();
  auto it = std::upper_bound(wTopos.begin(), wTopos.begin() + n, y0);
  // Drawing starts at the last page whose top is at or above the view and stops at the first page
  // that begins below it.
  for (int p = std::max(0, int(it - wTopos.begin()) - 1); p < n && wTopos[size_t(p)] < y0 + h; ++p) {
    const QSizeF t = wDocumento->Tamanho_Pagina(p) * k;
    const int pw = int(std::ceil(t.width())), ph = int(std::ceil(t.height()));
    // Each page is centred in the wider of the view and the content, and kept at least cEspaco
    // from the left.
    const int x = std::max(cEspaco, (std::max(w, wLargura_Conteudo) - pw) / 2) - x0;
    const int y = wTopos[size_t(p)] - y0;
    // This happens when the view's top lies in the gap below this page.
    if (y + ph < 0) continue;
    g.fillRect(QRect(x + 3, y + 3, pw, ph), QColor(0, 0, 0, 80));
    g.drawImage(QPoint(x, y), Imagem(p));
    g.setPen(QColor(0x80, 0x80, 0x80));
    g.drawRect(QRect(x, y, pw - 1, ph - 1));
  }
}

void TPrevisualizador::resizeEvent(QResizeEvent *e) {
  QAbstractScrollArea::resizeEvent(e);
  // The fitted zoom depends on the view size, and the page steps and ranges do too.
  Aplicar_Ajuste();
  Recalcular();
}

void TPrevisualizador::wheelEvent(QWheelEvent *e) {
  if (e->modifiers() & Qt::ControlModifier) {
    // Each event is one zoom step, whatever the size of its delta. A purely horizontal delta zooms
    // nothing but is still accepted.
    if (e->angleDelta().y() > 0)
      Aumentar_Zoom();
    else if (e->angleDelta().y() < 0)
      Diminuir_Zoom();
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}

void TPrevisualizador::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_PageDown:
      Proxima_Pagina();
      break;
    case Qt::Key_PageUp:
      Pagina_Anterior();
      break;
    case Qt::Key_Home:
      Ir_Para_Pagina(0);
      break;
    case Qt::Key_End:
      Ir_Para_Pagina(Quantidade_Paginas() - 1);
      break;
    case Qt::Key_Plus:
      Aumentar_Zoom();
      break;
    case Qt::Key_Minus:
      Diminuir_Zoom();
      break;
    default:
      QAbstractScrollArea::keyPressEvent(e);
      return;
  }
  e->accept();
}
