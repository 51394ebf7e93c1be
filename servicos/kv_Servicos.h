#pragma once
// What the module screens ask of the main window: the login state, the program-wide dialogs,
// the wait overlay and the way back to the menu. TkvMenu implements it; screen tests use a
// scripted implementation.
#include <QString>

#include "data/kv_Estado.h"
// The screen half of the data routines goes with the services it shows through.
#include "servicos/kv_Mensagens.h"

class TServicos {
 public:
  virtual ~TServicos() = default;

  virtual TEstado_Login &Estado() = 0;

  // Error dialog; also writes an "E" log row when a connection is up.
  virtual void Erro(const QString &wTexto) = 0;
  virtual void Alerta(const QString &wTexto) = 0;
  virtual void Informacao(const QString &wTexto) = 0;
  // Yes/No question, No the default; true only for Yes.
  virtual bool Confirma(const QString &wTexto) = 0;
  // Shows or hides the full-window wait overlay, painting it before returning.
  virtual void Aguarde(bool wMostrar) = 0;

  // A module's back action: hide every container and show the menu column.
  virtual void Voltar_Menu() = 0;
};
