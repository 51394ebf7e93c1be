#pragma once
// Module screen TkvConfiguracao: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvConfiguracao;
}

class TkvConfiguracao : public QWidget {
  Q_OBJECT
 public:
  explicit TkvConfiguracao(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvConfiguracao() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();

  // Prepares the screen; true when it is ready to be shown.
  bool Inicializa_Modulo();

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvConfiguracao> ui;
};
