#pragma once
// The SQL editor of the console: a plain-text editor with the line-number gutter, SQL highlighting
// (keywords, quoted texts, comments), tab stops of 4 and Tab typed as 4 blanks. Every key press is
// announced, so the screen can re-check its buttons after typing.
#include "telas/kv_Editor_Linhas.h"

class TEditor_SQL : public TEditor_Linhas {
  Q_OBJECT
 public:
  explicit TEditor_SQL(QWidget *wPai = nullptr);

  // The selected text with its line breaks as "\n"; empty when nothing is selected.
  QString Selecao() const;
  int Tamanho_Fonte() const { return font().pointSize(); }
  void Definir_Tamanho_Fonte(int wTamanho);

 signals:
  void Tecla_Pressionada();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};
