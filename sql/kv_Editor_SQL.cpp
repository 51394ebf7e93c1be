/*
 * Sets up the console's SQL editor with a 16-point monospace font, no wrapping, tab stops four
 * blanks wide and a TRealce_SQL on its document.
 */
#include "sql/kv_Editor_SQL.h"

#include <QKeyEvent>

#include "sql/kv_Realce_SQL.h"

TEditor_SQL::TEditor_SQL(QWidget *wPai) : TEditor_Linhas(wPai) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPointSize(16);
  setFont(f);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // The tab stop is four advances of a blank in this font; Definir_Tamanho_Fonte recomputes it for
  // each new size.
  setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
  // Parented to document(), so the document owns and deletes the highlighter.
  new TRealce_SQL(document());
}

QString TEditor_SQL::Selecao() const {
  QString s = textCursor().selectedText();
  // selectedText marks line ends with U+2029 (and U+2028); both become "\n" before the SQL is run.
  s.replace(QChar(0x2029), u'\n');
  s.replace(QChar(0x2028), u'\n');
  return s;
}

void TEditor_SQL::Definir_Tamanho_Fonte(int wTamanho) {
  QFont f = font();
  f.setPointSize(wTamanho);
  setFont(f);  // the gutter follows the font
  setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
}

void TEditor_SQL::keyPressEvent(QKeyEvent *e) {
  // Emitted before the key is handled, so the text is still unchanged at this point.
  emit Tecla_Pressionada();
  // Only a bare Tab becomes blanks; Shift+Tab and Ctrl+Tab reach the base class.
  if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
    textCursor().insertText(QStringLiteral("    "));
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}
