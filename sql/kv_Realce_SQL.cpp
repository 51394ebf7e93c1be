#include "sql/kv_Realce_SQL.h"

#include <QTextCharFormat>

namespace {

// Italic is always set, to false unless asked, while bold is set only when asked.
QTextCharFormat Formato(QRgb wCor, bool wNegrito = false, bool wItalico = false) {
  QTextCharFormat f;
  f.setForeground(QColor(wCor));
  if (wNegrito) f.setFontWeight(QFont::Bold);
  f.setFontItalic(wItalico);
  return f;
}

}  // namespace

// Key words match in any case. The parameter pattern rejects a colon or word character before the
// colon, so "::int" casts and "a:b" are not coloured as parameters.
TRealce_SQL::TRealce_SQL(QTextDocument *wDocumento)
    : QSyntaxHighlighter(wDocumento),
      wPalavras(
          QStringLiteral("\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|LIKE|BETWEEN|AS|ON|JOIN|INNER|LEFT|RIGHT|FULL|"
                         "OUTER|CROSS|GROUP|BY|ORDER|HAVING|UNION|ALL|DISTINCT|CASE|WHEN|THEN|ELSE|END|INSERT|INTO|"
                         "VALUES|UPDATE|SET|DELETE|CREATE|TABLE|DROP|ALTER|EXISTS|ASC|DESC|LIMIT|WITH|COUNT|SUM|MIN|"
                         "MAX|AVG|COALESCE|CAST)\\b"),
          QRegularExpression::CaseInsensitiveOption),
      wNumeros(QStringLiteral("\\b\\d+(\\.\\d+)?\\b")),
      wParametros(QStringLiteral("(?<![:\\w]):[A-Za-z_]\\w*")) {}

void TRealce_SQL::highlightBlock(const QString &t) {
  const QTextCharFormat wPalavra = Formato(0xFF00008B, true), wNumero = Formato(0xFF8B4500),
                        wParametro = Formato(0xFF8B008B, true), wTexto = Formato(0xFFA52A2A),
                        wComentario = Formato(0xFF708090, false, true);
  // The patterns run in this order, so where matches overlap the later one's format wins.
  for (auto [e, f] :
       {std::pair{&wPalavras, &wPalavra}, std::pair{&wNumeros, &wNumero}, std::pair{&wParametros, &wParametro}})
    for (auto i = e->globalMatch(t); i.hasNext();) {
      const auto m = i.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), *f);
    }
  // Quoted texts and comments last, over what the patterns found inside them; a block comment may
  // run over several lines (state 1).
  setCurrentBlockState(0);
  int i = 0;
  if (previousBlockState() == 1) {
    const int f = int(t.indexOf(QLatin1String("*/")));
    i = f < 0 ? int(t.size()) : f + 2;
    setFormat(0, i, wComentario);
    if (f < 0) {
      setCurrentBlockState(1);
      return;
    }
  }
  while (i < t.size()) {
    const QChar c = t[i];
    if (c == u'\'' || c == u'"') {
      int j = i + 1;
      while (j < t.size() && t[j] != c) ++j;
      // An unclosed quote colours to the line's end, and j + 1 past the end stops the loop.
      // Example: "'ab'" at i = 0 stops at j = 3, colours 4 characters and resumes at 4. A doubled
      // quote reads as two adjacent texts in the same colour.
      setFormat(i, std::min(j + 1, int(t.size())) - i, wTexto);
      i = j + 1;
    } else if (c == u'-' && i + 1 < t.size() && t[i + 1] == u'-') {
      // "--" colours the rest of the line and leaves state 0, so the next line starts clean.
      setFormat(i, int(t.size()) - i, wComentario);
      break;
    } else if (c == u'/' && i + 1 < t.size() && t[i + 1] == u'*') {
      const int f = int(t.indexOf(QLatin1String("*/"), i + 2));
      const int n = f < 0 ? int(t.size()) - i : f + 2 - i;
      setFormat(i, n, wComentario);
      if (f < 0) {
        setCurrentBlockState(1);
        break;
      }
      i += n;
    } else {
      ++i;
    }
  }
}
