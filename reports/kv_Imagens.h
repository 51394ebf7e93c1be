#pragma once
// Module screen TkvImagens: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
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

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvImagens> ui;
};
