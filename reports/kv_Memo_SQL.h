#pragma once
// The SQL memo of a query tab: a plain-text editor in a fixed-width font with a gutter of line
// numbers (room for three digits at least) that marks the line of the cursor, and SQL colours.
#include <QPlainTextEdit>

class TMemo_SQL : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TMemo_SQL(QWidget *wPai = nullptr);
  int Largura_Margem() const;

 protected:
  void resizeEvent(QResizeEvent *e) override;

 private:
  friend class TMargem_SQL;
  void Pintar_Margem(QPaintEvent *e);
  void Ajustar_Margem();

  QWidget *wMargem;
};
