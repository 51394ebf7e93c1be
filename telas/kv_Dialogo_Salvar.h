#pragma once
// The save dialog of every file the user chooses to write: the questions about the chosen name are
// asked while it is open. A name the caller refuses, or in a folder that does not exist, is refused
// there, and "Não" to replacing an existing file leaves the dialog open with the name as typed, so the
// user picks another one.
#include <QFileDialog>
#include <functional>
#include <optional>

class TDialogo_Salvar : public QFileDialog {
 public:
  TDialogo_Salvar(QWidget *parent, const QString &wTitulo, const QString &wPasta);

  // The file written for a chosen name (the caller fixes its extension); unset: the name itself.
  std::function<QString(const QString &wEscolhido)> wNome_Final;
  // False refuses that file (the caller has said why); the dialog stays open. Unset: every file.
  std::function<bool(const QString &wArquivo)> wAceitar;
  // Asked when that file exists; false keeps the dialog open. Unset: replaced without a question.
  std::function<bool(const QString &wArquivo)> wConfirmar_Substituir;
  // Told why a name was refused (its folder does not exist); the dialog stays open.
  std::function<void(const QString &wTexto)> wAvisar;

  // The file to write once the dialog was accepted (the final name); empty before.
  QString Arquivo() const { return wArquivo; }

  // The checks of a chosen name, in this order: its final name, the caller's refusal, a folder that
  // does not exist, the question about an existing file. The file to write; nullopt keeps the dialog open.
  std::optional<QString> Conferir(const QString &wEscolhido);

  // Runs the dialog; the file to write, empty when it was cancelled. wSubstituto stands in for the user
  // (the screens' tests): the name it returns goes through the same checks, once, and a refused name
  // or an empty one ends the save.
  QString Escolher(const std::function<QString()> &wSubstituto = {});

  void accept() override;

 private:
  QString wArquivo;
};
