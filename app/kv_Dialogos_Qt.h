#pragma once
// The dialog service of the running program: modal message boxes over the main window.
#include <QPointer>
#include <QWidget>

#include "servicos/kv_Dialogos.h"

class TDialogos_Qt : public TServico_Dialogos {
 public:
  explicit TDialogos_Qt(QWidget *wJanela) : wJanela(wJanela) {}
  void Mostrar(TTipo_Dialogo wTipo, const QString &wTexto) override;
  bool Perguntar(const QString &wTexto) override;

 private:
  QPointer<QWidget> wJanela;
};
