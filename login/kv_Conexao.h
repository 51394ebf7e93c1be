#pragma once
// Module screen TkvConexao: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvConexao;
}

class TkvConexao : public QWidget {
  Q_OBJECT
 public:
  explicit TkvConexao(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvConexao() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvConexao> ui;
};
