#pragma once
// The program-wide dialogs, as a service the screens call and tests replace.
// The main window installs the real one (message boxes); tests install a scripted one that
// records every text and answers as the test says.
#include <QString>

enum class TTipo_Dialogo { Erro, Alerta, Informacao, Confirmacao };

class TServico_Dialogos {
 public:
  virtual ~TServico_Dialogos() = default;
  // Shows a message with one OK button and returns when it is closed.
  virtual void Mostrar(TTipo_Dialogo wTipo, const QString &wTexto) = 0;
  // Asks a Yes/No question, No being the default; true only for Yes.
  virtual bool Perguntar(const QString &wTexto) = 0;
};
