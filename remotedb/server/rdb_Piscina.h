#pragma once
// Worker threads, each with its own connection to the served database, that answer requests handed to
// them from the network thread. A slow or locked statement holds one worker, not the server.
// Beside them, sessions: a client that asks for one gets a token, and the requests that carry it run in
// order on the session's own connection and thread (temporary tables, settings and an open transaction
// last from one request to the next) until it is closed or stays idle past its limit.
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "remotedb/server/rdb_Banco.h"

namespace rdb {

struct TLimites_Sessao {
  int wMaximo = 8;                  // sessions open at once; past it a new one is answered 503
  int wOcioso_ms = 10 * 60 * 1000;  // a session without a request for this long is closed
};

class TPiscina {
 public:
  // Opens wTrabalhadores connections (one for an in-memory SQLite database, which a second connection
  // would not see, and which its sessions then share); the error says why one could not be opened.
  // Answers are handed to wRespostas's thread (an object that outlives the pool).
  static TResultado<std::unique_ptr<TPiscina>> Abrir(const TDestino &wDestino, int wTrabalhadores,
                                                     qint64 wLimite_Resposta, QObject *wRespostas,
                                                     TLimites_Sessao wLimites = {});
  ~TPiscina();  // waits for the request being answered on each worker and session, then closes them
  TPiscina(const TPiscina &) = delete;
  TPiscina &operator=(const TPiscina &) = delete;

  // Reads a request body and answers it on a free worker (400 when the body is not a request), or on
  // its session when it names one that wUsuario (who authenticated it) opened; wResposta runs later on
  // the thread of the pool's answer object.
  void Atender(QByteArray wCorpo, QString wUsuario, std::function<void(TResposta_HTTP)> wResposta);

 private:
  TPiscina() = default;
  void Trabalhar(const TDestino &wDestino, qint64 wLimite_Resposta);
  using TResponder = std::function<void(TResposta_HTTP)>;
  void Responder(TResponder wResposta, TResposta_HTTP r);

  struct TTarefa {
    QByteArray wCorpo;
    QString wUsuario;
    TResponder wResposta;
  };
  struct TTarefa_Sessao {
    TPedido wPedido;
    TResponder wResposta;
  };
  struct TSessao {
    QString wUsuario;
    std::deque<TTarefa_Sessao> wFila;
    std::condition_variable wSinal;
    bool wOcupada = false;   // a request of it is running
    bool wExpirada = false;  // found idle past its limit by a request: its thread closes it
    std::chrono::steady_clock::time_point wUltimo_Uso;
    std::thread wFio;  // none on the shared in-memory connection
    // The session's connection, while it is open (under wTrava). A cancel holds wTrava_Cancelar while it
    // reaches the statement; the session's thread takes it before it ends a request, so a cancel only
    // ever reaches the request it found running.
    TBanco *wBanco = nullptr;
    std::mutex wTrava_Cancelar;
  };
  using TChave = QByteArray;  // SHA-256 of the token: a lookup's time tells nothing of the token

  // A request of a session, or the opening of one; run by a worker. wBanco: the worker's connection.
  void Atender_Sessao(TPedido wPedido, const QString &wUsuario, TResponder wResposta, TBanco &wBanco);
  // The session's own thread: opens its connection, answers the opening, then its requests in order.
  void Fio_Sessao(std::shared_ptr<TSessao> s, TChave wChave, QByteArray wToken, TResponder wAbertura);
  // Under wTrava: forgets the sessions of the shared connection that have been idle too long; true
  // when one was forgotten (the caller then rolls back what it left open).
  bool Esquecer_Ociosas_Compartilhadas();

  TDestino wDestino;
  qint64 wLimite_Resposta = 0;
  TLimites_Sessao wLimites;
  bool wCompartilhada = false;  // one connection for everyone (in-memory SQLite)

  std::mutex wTrava;
  std::condition_variable wSinal;
  std::deque<TTarefa> wFila;
  bool wParar = false;
  QObject *wRespostas = nullptr;
  int wAbertos = 0;  // workers that opened their connection
  QString wErro_Abertura;
  std::vector<std::thread> wTrabalhadores;

  std::map<TChave, std::shared_ptr<TSessao>> wSessoes;
  int wSessoes_Vivas = 0;                     // sessions whose connection is open: those in wSessoes and those closing
  std::vector<std::thread> wFios_Terminados;  // session threads that have ended, to be joined
};

}  // namespace rdb
