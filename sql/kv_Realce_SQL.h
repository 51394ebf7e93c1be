#pragma once
// Syntax colours of the SQL memos: key words, quoted texts, numbers, :NAME parameters and comments.
#include <QRegularExpression>
#include <QSyntaxHighlighter>

class TRealce_SQL : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit TRealce_SQL(QTextDocument *wDocumento);

 protected:
  void highlightBlock(const QString &wTexto) override;

 private:
  QRegularExpression wPalavras, wNumeros, wParametros;
};
