#pragma once
// A scripted dialog service for tests: records every dialog and answers questions from a queue
// (No when the queue is empty).
#include <QList>
#include <QString>
#include <deque>

#include "servicos/kv_Dialogos.h"
#include "test_support.h"

class TDialogos_Roteiro : public TServico_Dialogos {
 public:
  struct TRegistro {
    TTipo_Dialogo wTipo;
    QString wTexto;
  };

  void Mostrar(TTipo_Dialogo wTipo, const QString &wTexto) override { wVistos.append({wTipo, wTexto}); }
  bool Perguntar(const QString &wTexto) override {
    wVistos.append({TTipo_Dialogo::Confirmacao, wTexto});
    if (wRespostas.empty()) return false;
    const bool wSim = wRespostas.front();
    wRespostas.pop_front();
    return wSim;
  }

  // Texts of the dialogs of one kind, in order.
  QStringList Textos(TTipo_Dialogo wTipo) const {
    QStringList wTextos;
    for (const TRegistro &wRegistro : wVistos)
      if (wRegistro.wTipo == wTipo) wTextos << wRegistro.wTexto;
    return wTextos;
  }

  QList<TRegistro> wVistos;
  std::deque<bool> wRespostas;
};
