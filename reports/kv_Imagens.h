#pragma once
// Module screen TkvImagens, the icon gallery: 45 ready-made report icons (256 x 256 PNG pictures
// built into the program) from which the definition editor takes one. Its root widget Layout_Tela
// is embedded in the main window's container Layout_Imagens; the editor enters it by swapping its
// own container for that one, and every way out swaps them back. The selection stays between visits.
#include <QByteArray>
#include <QWidget>
#include <functional>
#include <memory>

class TServicos;
class QListWidget;
namespace Ui {
class TkvImagens;
}

class TkvImagens : public QWidget {
  Q_OBJECT
 public:
  explicit TkvImagens(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvImagens() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

  // The gallery's pictures as PNG bytes, in cell order; empty outside 0 to cQtde_Imagens - 1.
  static constexpr int cQtde_Imagens = 45;
  static QByteArray Imagem(int wIndice);

  // What the screen asks of its callers. wAo_Selecionar: the editor's icon takes this picture.
  // wAo_Sair: back to the definition module (show Layout_Definicao, hide Layout_Imagens).
  std::function<void(const QByteArray &wPng)> wAo_Selecionar;
  std::function<void()> wAo_Sair;

  // --- Handlers (public so that callers and tests can drive them like clicks)
  void btSelecionarClick();
  void btCancelarClick();
  void bt_VoltarClick();

  // --- State, read by callers and tests
  // The selected cell, -1 when none.
  int Indice_Selecionado() const;
  // Selects a cell; -1 clears the selection.
  void Selecionar(int wIndice);
  QListWidget *Galeria() const;

 protected:
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;

 private:
  void Ajustar_Celulas();
  void Sair();

  TServicos &wServicos;
  std::unique_ptr<Ui::TkvImagens> ui;
};
