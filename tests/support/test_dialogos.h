#pragma once
// A scripted dialog service for tests: records every dialog and answers questions from a queue
// (No when the queue is empty).
#include <QApplication>
#include <QFileDialog>
#include <QList>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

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

namespace teste {

// Answers the next file dialog a screen opens, once it is up, with the file (and "accept"), or
// cancels it when the name is empty. Call it just before the click that opens the dialog.
inline void Responder_Arquivo(const QString &wArquivo) {
  QTimer::singleShot(0, [wArquivo] {
    auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!d) return;
    if (wArquivo.isEmpty()) {
      d->reject();
      return;
    }
    d->selectFile(wArquivo);
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
}

// While it lives and runs, presses "Cancelar" on the console's wait dialog ("Espera_SQL") as soon
// as it shows, every 20 ms; wVisto, when given, is called with the dialog first.
class TCancelar_Espera {
 public:
  explicit TCancelar_Espera(std::function<void(QProgressDialog &)> wVisto = {}) {
    wRelogio.setInterval(20);
    QObject::connect(&wRelogio, &QTimer::timeout, [wVisto] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == u"Espera_SQL" && d->isVisible()) {
          if (wVisto) wVisto(*d);
          d->cancel();
        }
    });
    wRelogio.start();
  }
  void Parar() { wRelogio.stop(); }

 private:
  QTimer wRelogio;
};

}  // namespace teste
