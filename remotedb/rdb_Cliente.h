#pragma once
// Synchronous client of the remote-database protocol (remotedb/PROTOCOL.md) on Qt Network.
// Each call posts one request and waits for its answer in a local event loop, up to the timeout.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>

#include "remotedb/rdb_Protocolo.h"

class QNetworkAccessManager;

namespace rdb {

struct TConfiguracao_Cliente {
  // The server's address, with the database name as its last path segment as the connection screen
  // builds it ("http://host:8680/KZ4"); http or https.
  QUrl wEndereco;
  QString wUsuario;
  QString wSenha;
  int wTimeout_ms = 30000;  // whole request, connection included; 0 waits without limit
  // Certificates trusted besides the system's (a private CA or a self-signed server certificate).
  // https always verifies the server's certificate and name.
  QList<QSslCertificate> wCertificados_Confiaveis;
  qint64 wLimite_Resposta = cLimite_Resposta_Padrao;  // a larger answer is an error
};

class TCliente {
 public:
  explicit TCliente(TConfiguracao_Cliente wConfiguracao);
  ~TCliente();
  TCliente(const TCliente &) = delete;
  TCliente &operator=(const TCliente &) = delete;

  const TConfiguracao_Cliente &Configuracao() const { return wConfig; }

  // One statement with positional "?" placeholders, one value per placeholder in order (see
  // Tipo_De_Variante for how each QVariant travels). Abrir returns the fields and all rows;
  // Executar returns the rows affected (-1 when the database does not say).
  // wSessao, in every call: the token of a session of Abrir_Sessao to run on; empty runs outside any.
  TResultado<TConjunto> Abrir(const QString &wSQL, const QVariantList &wParametros = {}, const QString &wSessao = {});
  TResultado<qint64> Executar(const QString &wSQL, const QVariantList &wParametros = {}, const QString &wSessao = {});
  // Names of the tables and views of the schema (the connection's default schema when empty), as the
  // database spells them; compare them without regard to case.
  TResultado<QStringList> Tabelas(const QString &wEsquema = {}, const QString &wSessao = {});
  // The same, with the database system the server serves.
  TResultado<TLista_Tabelas> Lista_Tabelas(const QString &wEsquema = {}, const QString &wSessao = {});
  // Runs the statements of a script (split at ";" by the server, see Separar_Comandos) one after the
  // other; stops at the first failure, whose error names the statement's number. Statements that ran
  // before it are not undone. Returns the number of statements run.
  TResultado<int> Script(const QString &wTexto, const QString &wSessao = {});

  // Opens a session on the server: its requests run in order on one database connection, so temporary
  // tables, settings and an open transaction last between them. Returns the token, which the caller
  // keeps secret, or an empty token when the server does not know sessions (an older one). The server
  // closes a session that stays idle past its limit; a request in a session that ended fails with
  // wCodigo cStatus_Sessao_Desconhecida (Sessao_Encerrada).
  TResultado<QString> Abrir_Sessao();
  // Closes the session: what it left open is rolled back and its connection closed.
  TStatus Fechar_Sessao(const QString &wSessao);
  // Asks the server to cancel the statement the session is running: true when one was running and its
  // cancel was sent to the database (the statement then ends with the database's error), false when
  // nothing ran. Answered at once, also while a request of the session waits; this client must not be
  // the one waiting (a short-lived one with the same configuration serves).
  TResultado<bool> Cancelar(const QString &wSessao);
  // How a request waits for its answer: when set, Enviar calls it with a step that waits at most the
  // milliseconds it is given (serving no user input) and tells whether the answer has come; it returns
  // once the step gave true. The caller may serve its window and send a cancel between steps. Unset,
  // a request waits in one local event loop.
  using TPasso_Espera = std::function<bool(int wMs)>;
  using TEspera = std::function<void(const TPasso_Espera &)>;
  void Definir_Espera(TEspera wEspera) { wEspera_ = std::move(wEspera); }
  // Whether a failed call failed because its session is no longer known to the server.
  template <class R>
  static bool Sessao_Encerrada(const R &wResultado) {
    return !wResultado.Ok() && wResultado.wCodigo == cStatus_Sessao_Desconhecida;
  }

  // Posts one request body and returns the answer body, or the error. REQUIRES: called on the thread
  // that created this client (its network manager lives there).
  TResultado<QByteArray> Enviar(const QByteArray &wCorpo);

 private:
  TConfiguracao_Cliente wConfig;
  std::unique_ptr<QNetworkAccessManager> wRede;
  TEspera wEspera_;
};

}  // namespace rdb
