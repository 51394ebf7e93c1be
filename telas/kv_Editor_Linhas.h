#pragma once
// A plain-text editor with a gutter of line numbers at its left: room for three digits at least,
// wider once the lines need more, numbers in the editor's own font (so the gutter follows a zoom),
// the line of the cursor marked when asked. The SQL editors of the console and of the definition
// editor build on it.
#include <QList>
#include <QPlainTextEdit>

class TEditor_Linhas : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TEditor_Linhas(QWidget *wPai = nullptr);

  // The gutter's width for the present line count and font.
  int Largura_Margem() const;
  // Marks the cursor's line in the gutter (a bar and the number in the accent colour).
  void Definir_Marcar_Linha(bool wMarcar);
  QWidget *Margem() const { return wMargem_; }

  // A line number the gutter shows and where (its top, in gutter coordinates).
  struct TLinha_Margem {
    int wNumero;  // from 1
    int wTopo;
    int wAltura;
  };
  // The numbers of the lines in view, from the first visible one, top to bottom: what the gutter paints.
  QList<TLinha_Margem> Linhas_Visiveis() const;

 protected:
  void resizeEvent(QResizeEvent *e) override;
  void changeEvent(QEvent *e) override;

 private:
  friend class TMargem_Linhas;
  void Pintar_Margem(QPaintEvent *e);
  void Ajustar_Margem();

  QWidget *wMargem_;
  bool wMarcar_ = false;
};
