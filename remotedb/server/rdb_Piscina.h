#pragma once
// Worker threads, each with its own connection to the served database, that answer requests handed to
// them from the network thread. A slow or locked statement holds one worker, not the server.
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "remotedb/server/rdb_Banco.h"

namespace rdb {

class TPiscina {
 public:
  // Opens wTrabalhadores connections (one for an in-memory SQLite database, which a second connection
  // would not see); the error says why one could not be opened.
  // Answers are handed to wRespostas's thread (an object that outlives the pool).
  static TResultado<std::unique_ptr<TPiscina>> Abrir(const TDestino &wDestino, int wTrabalhadores,
                                                     qint64 wLimite_Resposta, QObject *wRespostas);
  ~TPiscina();  // waits for the request being answered on each worker
  TPiscina(const TPiscina &) = delete;
  TPiscina &operator=(const TPiscina &) = delete;

  // Reads a request body and answers it on a free worker (400 when the body is not a request);
  // wResposta runs later on the thread of the pool's answer object.
  void Atender(QByteArray wCorpo, std::function<void(TResposta_HTTP)> wResposta);

 private:
  TPiscina() = default;
  void Trabalhar(const TDestino &wDestino, qint64 wLimite_Resposta);

  struct TTarefa {
    QByteArray wCorpo;
    std::function<void(TResposta_HTTP)> wResposta;
  };
  std::mutex wTrava;
  std::condition_variable wSinal;
  std::deque<TTarefa> wFila;
  bool wParar = false;
  QObject *wRespostas = nullptr;
  int wAbertos = 0;  // workers that opened their connection
  QString wErro_Abertura;
  std::vector<std::thread> wTrabalhadores;
};

}  // namespace rdb
