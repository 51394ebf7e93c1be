/*
 * Keeps a line-number gutter over the editor's left margin: setViewportMargins reserves
 * Largura_Margem() pixels and the gutter child is placed there. The editor's updateRequest scrolls
 * or repaints the gutter in step with the text. The gutter's paintEvent calls back into
 * Pintar_Margem, which draws the numbers that Linhas_Visiveis lays out.
 */
#include "telas/kv_Editor_Linhas.h"

#include <QPainter>
#include <QTextBlock>

namespace {

const QColor cFundo(0xFFF2F2F2), cNumero(0xFF8A8A8A), cAtual(0xFF1E5AA8);

}  // namespace

// The gutter beside the editor; the editor paints it.
class TMargem_Linhas : public QWidget {
 public:
  explicit TMargem_Linhas(TEditor_Linhas *e) : QWidget(e), wEditor_(e) {
    setObjectName(QStringLiteral("Margem"));
    setAccessibleName(QStringLiteral("Números das linhas"));
  }
  QSize sizeHint() const override { return {wEditor_->Largura_Margem(), 0}; }

 protected:
  void paintEvent(QPaintEvent *e) override { wEditor_->Pintar_Margem(e); }

 private:
  TEditor_Linhas *wEditor_;
};

TEditor_Linhas::TEditor_Linhas(QWidget *wPai) : QPlainTextEdit(wPai), wMargem_(new TMargem_Linhas(this)) {
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { Ajustar_Margem(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &r, int dy) {
    // A nonzero dy is a scroll, so the gutter shifts by the same amount; otherwise only the strip
    // matching the updated rect is repainted.
    if (dy != 0)
      wMargem_->scroll(0, dy);
    else
      wMargem_->update(0, r.y(), wMargem_->width(), r.height());
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (wMarcar_) wMargem_->update();
  });
  Ajustar_Margem();
}

void TEditor_Linhas::Definir_Marcar_Linha(bool wMarcar) {
  wMarcar_ = wMarcar;
  wMargem_->update();
}

int TEditor_Linhas::Largura_Margem() const {
  // At least three digits. For example, 1234 lines give four, and with a '9' 8 pixels wide the
  // width is 14 + 4 × 8 = 46.
  const int wDigitos = std::max(3, int(QString::number(std::max(1, blockCount())).size()));
  return 14 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * wDigitos;
}

void TEditor_Linhas::Ajustar_Margem() {
  setViewportMargins(Largura_Margem(), 0, 0, 0);
  const QRect r = contentsRect();
  // Placed at contentsRect's left edge, over the space the viewport margin has just freed, so both
  // start at the same top.
  wMargem_->setGeometry(r.left(), r.top(), Largura_Margem(), r.height());
  wMargem_->update();
}

void TEditor_Linhas::resizeEvent(QResizeEvent *e) {
  QPlainTextEdit::resizeEvent(e);
  Ajustar_Margem();
}

void TEditor_Linhas::changeEvent(QEvent *e) {
  QPlainTextEdit::changeEvent(e);
  if (e->type() == QEvent::FontChange) Ajustar_Margem();  // a zoom: wider digits
}

QList<TEditor_Linhas::TLinha_Margem> TEditor_Linhas::Linhas_Visiveis() const {
  QList<TLinha_Margem> l;
  QTextBlock b = firstVisibleBlock();
  // Tops are in viewport coordinates, which the gutter shares because both begin at contentsRect's
  // top and the top margin is 0.
  int wTopo = qRound(blockBoundingGeometry(b).translated(contentOffset()).top());
  const int wFundo = viewport()->height();
  while (b.isValid() && wTopo <= wFundo) {
    const int wAltura = qRound(blockBoundingRect(b).height());
    // Blocks ending above the view and hidden blocks get no entry; the loop stops at the first
    // block starting below the viewport.
    if (b.isVisible() && wTopo + wAltura >= 0) l.append({b.blockNumber() + 1, wTopo, wAltura});
    b = b.next();
    wTopo += wAltura;
  }
  return l;
}

void TEditor_Linhas::Pintar_Margem(QPaintEvent *e) {
  QPainter p(wMargem_);
  p.fillRect(e->rect(), cFundo);
  p.setFont(font());
  // Numbers start at 1, so 0 never matches and no line is marked when marking is off.
  const int wAtual = wMarcar_ ? textCursor().blockNumber() + 1 : 0;
  for (const TLinha_Margem &l : Linhas_Visiveis()) {
    // Only lines crossing the repainted rect are drawn.
    if (l.wTopo > e->rect().bottom() || l.wTopo + l.wAltura < e->rect().top()) continue;
    const bool wCursor = l.wNumero == wAtual;
    // The cursor's line is marked in the gutter only; the line itself is not highlighted.
    if (wCursor) p.fillRect(0, l.wTopo, 3, l.wAltura, cAtual);
    p.setPen(wCursor ? cAtual : cNumero);
    p.drawText(0, l.wTopo, wMargem_->width() - 6, fontMetrics().height(), Qt::AlignRight, QString::number(l.wNumero));
  }
}
