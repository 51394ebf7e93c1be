#pragma once
// Module screen TkvUsuarios: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvUsuarios;
}

class TkvUsuarios : public QWidget {
  Q_OBJECT
 public:
  explicit TkvUsuarios(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvUsuarios() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();

  // Prepares the screen; true when it is ready to be shown.
  bool Inicializa_Modulo();
  // Prepares the own-password change page.
  bool Inicializa_Alteracao();

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvUsuarios> ui;
};
