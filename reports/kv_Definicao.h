#pragma once
// Module screen TkvDefinicao: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvDefinicao;
}

class TkvDefinicao : public QWidget {
  Q_OBJECT
 public:
  explicit TkvDefinicao(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvDefinicao() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

  // Prepares the screen; true when it is ready to be shown.
  bool Inicializa_Modulo(bool wPreview);

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvDefinicao> ui;
};
