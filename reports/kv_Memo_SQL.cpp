#include "reports/kv_Memo_SQL.h"

#include <QPainter>
#include <QTextBlock>

#include "sql/kv_Realce_SQL.h"

// The gutter beside the memo; the memo paints it.
class TMargem_SQL : public QWidget {
 public:
  explicit TMargem_SQL(TMemo_SQL *wMemo) : QWidget(wMemo), wMemo(wMemo) {}
  QSize sizeHint() const override { return {wMemo->Largura_Margem(), 0}; }

 protected:
  void paintEvent(QPaintEvent *e) override { wMemo->Pintar_Margem(e); }

 private:
  TMemo_SQL *wMemo;
};

TMemo_SQL::TMemo_SQL(QWidget *wPai) : QPlainTextEdit(wPai), wMargem(new TMargem_SQL(this)) {
  wMargem->setObjectName(QStringLiteral("Margem"));
  new TRealce_SQL(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { Ajustar_Margem(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &r, int dy) {
    if (dy != 0)
      wMargem->scroll(0, dy);
    else
      wMargem->update(0, r.y(), wMargem->width(), r.height());
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, wMargem, [this] { wMargem->update(); });
  Ajustar_Margem();
}

int TMemo_SQL::Largura_Margem() const {
  const int wDigitos = std::max(3, int(QString::number(std::max(1, blockCount())).size()));
  return 14 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * wDigitos;
}

void TMemo_SQL::Ajustar_Margem() {
  setViewportMargins(Largura_Margem(), 0, 0, 0);
  const QRect r = contentsRect();
  wMargem->setGeometry(r.left(), r.top(), Largura_Margem(), r.height());
}

void TMemo_SQL::resizeEvent(QResizeEvent *e) {
  QPlainTextEdit::resizeEvent(e);
  Ajustar_Margem();
}

void TMemo_SQL::Pintar_Margem(QPaintEvent *e) {
  QPainter p(wMargem);
  p.fillRect(e->rect(), QColor(0xFFF2F2F2));
  p.setFont(font());
  const int wAtual = textCursor().blockNumber();
  QTextBlock b = firstVisibleBlock();
  int wTopo = qRound(blockBoundingGeometry(b).translated(contentOffset()).top());
  while (b.isValid() && wTopo <= e->rect().bottom()) {
    const int wAltura = qRound(blockBoundingRect(b).height());
    if (b.isVisible() && wTopo + wAltura >= e->rect().top()) {
      const bool wCursor = b.blockNumber() == wAtual;
      // The line of the cursor is marked in the gutter only; the line itself is not highlighted.
      if (wCursor) p.fillRect(0, wTopo, 3, wAltura, QColor(0xFF1E5AA8));
      p.setPen(wCursor ? QColor(0xFF1E5AA8) : QColor(0xFF8A8A8A));
      p.drawText(0, wTopo, wMargem->width() - 6, fontMetrics().height(), Qt::AlignRight,
                 QString::number(b.blockNumber() + 1));
    }
    b = b.next();
    wTopo += wAltura;
  }
}
