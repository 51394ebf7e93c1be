#pragma once
// Module screen TkvRelatorio: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvRelatorio;
}

class TkvRelatorio : public QWidget {
  Q_OBJECT
 public:
  explicit TkvRelatorio(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvRelatorio() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvRelatorio> ui;
};
