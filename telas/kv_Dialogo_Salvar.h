#pragma once
// The save dialog of the program's own files: the questions about the chosen name are asked while it
// is open. A name in a folder that does not exist is refused there, and "Não" to replacing an existing
// file leaves the dialog open with the name as typed, so the user picks another one.
#include <QFileDialog>
#include <functional>

class TDialogo_Salvar : public QFileDialog {
 public:
  TDialogo_Salvar(QWidget *parent, const QString &wTitulo, const QString &wPasta);

  // The file written for a chosen name (the caller fixes its extension); unset: the name itself.
  std::function<QString(const QString &wEscolhido)> wNome_Final;
  // Asked when that file exists; false keeps the dialog open. Unset: replaced without a question.
  std::function<bool(const QString &wArquivo)> wConfirmar_Substituir;
  // Told why a name was refused (its folder does not exist); the dialog stays open.
  std::function<void(const QString &wTexto)> wAvisar;

  // The file to write once the dialog was accepted (the final name); empty before.
  QString Arquivo() const { return wArquivo; }

  void accept() override;

 private:
  QString wArquivo;
};
