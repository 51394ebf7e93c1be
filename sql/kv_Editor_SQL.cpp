#include "sql/kv_Editor_SQL.h"

#include "sql/kv_Realce_SQL.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>

// The gutter beside the editor, painted by it.
class TMargem_Linhas : public QWidget {
 public:
  explicit TMargem_Linhas(TEditor_SQL *e) : QWidget(e), wEditor_(e) {
    setAccessibleName(QStringLiteral("Números das linhas"));
  }
  QSize sizeHint() const override { return QSize(wEditor_->Largura_Margem(), 0); }

 protected:
  void paintEvent(QPaintEvent *e) override { wEditor_->Pintar_Margem(e); }

 private:
  TEditor_SQL *wEditor_;
};

TEditor_SQL::TEditor_SQL(QWidget *wPai) : QPlainTextEdit(wPai), wMargem_(new TMargem_Linhas(this)) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPointSize(16);
  setFont(f);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
  new TRealce_SQL(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(Largura_Margem(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TEditor_SQL::Atualizar_Margem);
  setViewportMargins(Largura_Margem(), 0, 0, 0);
}

QString TEditor_SQL::Selecao() const {
  QString s = textCursor().selectedText();
  s.replace(QChar(0x2029), u'\n');
  s.replace(QChar(0x2028), u'\n');
  return s;
}

void TEditor_SQL::Definir_Tamanho_Fonte(int wTamanho) {
  QFont f = font();
  f.setPointSize(wTamanho);
  setFont(f);
  setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
  setViewportMargins(Largura_Margem(), 0, 0, 0);
  wMargem_->update();
}

int TEditor_SQL::Largura_Margem() const {
  const int wDigitos = qMax(3, int(QString::number(blockCount()).size()));
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * wDigitos;
}

void TEditor_SQL::keyPressEvent(QKeyEvent *e) {
  emit Tecla_Pressionada();
  if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
    textCursor().insertText(QStringLiteral("    "));
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TEditor_SQL::resizeEvent(QResizeEvent *e) {
  QPlainTextEdit::resizeEvent(e);
  const QRect r = contentsRect();
  wMargem_->setGeometry(QRect(r.left(), r.top(), Largura_Margem(), r.height()));
}

void TEditor_SQL::Atualizar_Margem(const QRect &wArea, int dy) {
  if (dy)
    wMargem_->scroll(0, dy);
  else
    wMargem_->update(0, wArea.y(), wMargem_->width(), wArea.height());
}

void TEditor_SQL::Pintar_Margem(QPaintEvent *e) {
  QPainter p(wMargem_);
  p.fillRect(e->rect(), palette().color(QPalette::AlternateBase));
  p.setFont(font());
  p.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock b = firstVisibleBlock();
  int wNumero = b.blockNumber();
  int wTopo = qRound(blockBoundingGeometry(b).translated(contentOffset()).top());
  int wBase = wTopo + qRound(blockBoundingRect(b).height());
  while (b.isValid() && wTopo <= e->rect().bottom()) {
    if (b.isVisible() && wBase >= e->rect().top())
      p.drawText(0, wTopo, wMargem_->width() - 4, fontMetrics().height(), Qt::AlignRight, QString::number(wNumero + 1));
    b = b.next();
    wTopo = wBase;
    wBase = wTopo + qRound(blockBoundingRect(b).height());
    ++wNumero;
  }
}
