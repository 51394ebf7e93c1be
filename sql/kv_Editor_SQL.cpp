#include "sql/kv_Editor_SQL.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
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

namespace {

const char *const cPalavras[] = {
    "ADD",      "ALL",     "ALTER",     "AND",        "ANY",     "AS",      "ASC",     "BEGIN",    "BETWEEN",
    "BY",       "CALL",    "CASCADE",   "CASE",       "CAST",    "CHECK",   "COLUMN",  "COMMIT",   "CONSTRAINT",
    "CREATE",   "CROSS",   "DATABASE",  "DECLARE",    "DEFAULT", "DELETE",  "DESC",    "DISTINCT", "DO",
    "DROP",     "ELSE",    "END",       "EXCEPT",     "EXEC",    "EXECUTE", "EXISTS",  "FETCH",    "FOR",
    "FOREIGN",  "FROM",    "FULL",      "FUNCTION",   "GRANT",   "GROUP",   "HAVING",  "IF",       "IN",
    "INDEX",    "INNER",   "INSERT",    "INTERSECT",  "INTO",    "IS",      "JOIN",    "KEY",      "LANGUAGE",
    "LEFT",     "LIKE",    "LIMIT",     "NOT",        "NULL",    "OFFSET",  "ON",      "OR",       "ORDER",
    "OUTER",    "PRIMARY", "PROCEDURE", "REFERENCES", "REPLACE", "RETURN",  "RETURNS", "REVOKE",   "RIGHT",
    "ROLLBACK", "SCHEMA",  "SELECT",    "SET",        "TABLE",   "THEN",    "TOP",     "TRIGGER",  "TRUNCATE",
    "UNION",    "UNIQUE",  "UPDATE",    "USING",      "VALUES",  "VIEW",    "WHEN",    "WHERE",    "WITH",
};

QTextCharFormat Formato(const QColor &c, bool wNegrito = false, bool wItalico = false) {
  QTextCharFormat f;
  f.setForeground(c);
  if (wNegrito) f.setFontWeight(QFont::Bold);
  f.setFontItalic(wItalico);
  return f;
}

// Block states: 0 plain, 1 inside a /* */ comment.
constexpr int cComentario = 1;

}  // namespace

TRealce_SQL::TRealce_SQL(QTextDocument *wDocumento) : QSyntaxHighlighter(wDocumento) {}

void TRealce_SQL::highlightBlock(const QString &t) {
  static const QTextCharFormat wPalavra = Formato(QColor(0x1f, 0x3f, 0x9f), true);
  static const QTextCharFormat wTexto = Formato(QColor(0xa3, 0x15, 0x15));
  static const QTextCharFormat wComentario = Formato(QColor(0x3a, 0x7d, 0x44), false, true);
  static const QSet<QString> wPalavras = [] {
    QSet<QString> s;
    for (const char *p : cPalavras) s.insert(QString::fromLatin1(p));
    return s;
  }();
  const qsizetype n = t.size();
  qsizetype i = 0;
  setCurrentBlockState(0);
  if (previousBlockState() == cComentario) {
    const qsizetype f = t.indexOf(QLatin1String("*/"));
    if (f < 0) {
      setFormat(0, int(n), wComentario);
      setCurrentBlockState(cComentario);
      return;
    }
    setFormat(0, int(f + 2), wComentario);
    i = f + 2;
  }
  while (i < n) {
    const QChar c = t[i];
    if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
      setFormat(int(i), int(n - i), wComentario);
      return;
    }
    if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
      const qsizetype f = t.indexOf(QLatin1String("*/"), i + 2);
      if (f < 0) {
        setFormat(int(i), int(n - i), wComentario);
        setCurrentBlockState(cComentario);
        return;
      }
      setFormat(int(i), int(f + 2 - i), wComentario);
      i = f + 2;
      continue;
    }
    if (c == u'\'') {
      qsizetype f = i + 1;
      while (f < n && !(t[f] == u'\'' && !(f + 1 < n && t[f + 1] == u'\''))) f += (t[f] == u'\'') ? 2 : 1;
      f = qMin(f + 1, n);
      setFormat(int(i), int(f - i), wTexto);
      i = f;
      continue;
    }
    if (c.isLetter() || c == u'_') {
      qsizetype f = i;
      while (f < n && (t[f].isLetterOrNumber() || t[f] == u'_' || t[f] == u'$')) ++f;
      if (wPalavras.contains(t.mid(i, f - i).toUpper())) setFormat(int(i), int(f - i), wPalavra);
      i = f;
      continue;
    }
    ++i;
  }
}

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
