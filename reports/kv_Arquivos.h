#pragma once
// Module screen TkvArquivos: its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <memory>

class TServicos;
namespace Ui {
class TkvArquivos;
}

class TkvArquivos : public QWidget {
  Q_OBJECT
 public:
  explicit TkvArquivos(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvArquivos() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

 private:
  TServicos &wServicos;
  std::unique_ptr<Ui::TkvArquivos> ui;
};
