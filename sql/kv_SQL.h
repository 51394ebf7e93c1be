#pragma once
// Module screen TkvSQL: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvSQL;
}

class TkvSQL : public QWidget {
  Q_OBJECT
 public:
  explicit TkvSQL(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvSQL() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();

  // Prepares the screen; true when it is ready to be shown.
  bool Inicializa_Modulo();

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvSQL> ui;
};
