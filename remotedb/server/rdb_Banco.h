#pragma once
// The database a quadrivo-remotedb server serves, through Qt SQL: one connection, used by one thread,
// so every statement (SQLite writes included) runs one after the other.
#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class QSqlQuery;
struct pg_cancel;
struct sqlite3;

#include "remotedb/rdb_Protocolo.h"

namespace rdb {

// Where the served database is: "sqlite:PATH" (also a bare PATH), "postgresql://user:pass@host:port/db"
// or "mysql://user:pass@host:port/db" ("postgres://" and "mariadb://" too). Query items of a server URL
// become the driver's connection options ("?sslmode=require"). A password absent from the URL is taken
// from the environment variable QUADRIVO_REMOTEDB_DATABASE_PASSWORD.
struct TDestino {
  QString wDriver;   // QSQLITE, QPSQL or QMYSQL
  QString wCaminho;  // SQLite file, or the database name of a server
  QString wHost;
  int wPorta = -1;
  QString wUsuario;
  QString wSenha;
  QString wOpcoes;  // "name=value;name=value"
  bool SQLite() const { return wDriver == QLatin1String("QSQLITE"); }
  TSistema Sistema() const;
};
TResultado<TDestino> Ler_Destino(const QString &wURL, const QString &wSenha_Ambiente = {});

// An answer ready to be sent: HTTP status and JSON body.
struct TResposta_HTTP {
  int wStatus = 200;
  QByteArray wCorpo;
};

// How long an SQLite statement waits for a file another program has locked before it answers 503.
inline constexpr int cEspera_SQLite_ms = 1000;

class TBanco {
 public:
  // Opens the database; the error text says why it could not.
  static TResultado<std::shared_ptr<TBanco>> Abrir(const TDestino &wDestino);
  ~TBanco();
  TBanco(const TBanco &) = delete;
  TBanco &operator=(const TBanco &) = delete;

  // Runs one request: 200 with the answer, 422 when the database refused the statement (the database's
  // message), 503 when the database cannot be reached, its connection was lost (opened again before
  // returning) or the SQLite file is locked, 500 when the answer would exceed wLimite_Resposta.
  TResposta_HTTP Atender(const TPedido &wPedido);

  // Rolls back whatever transaction is open (a session that ends leaves nothing half done).
  void Desfazer();
  // Asks the database to cancel the statement this connection runs (PostgreSQL's cancel request, KILL
  // QUERY of its id on MySQL/MariaDB from a short-lived second connection, sqlite3_interrupt). Callable
  // from any thread while another runs Atender; the caller keeps this object alive meanwhile. A
  // statement that has already ended is left as it is. True when the cancel was sent to the database.
  bool Cancelar();
  // How many times a lost connection was opened again: what a session kept on it is gone.
  int Reaberturas() const { return wReaberturas; }

  qint64 wLimite_Resposta = cLimite_Resposta_Padrao;

 private:
  explicit TBanco(TDestino wDestino, QString wNome_Conexao);
  TResposta_HTTP Abrir_Consulta(const TPedido &wPedido);
  TResposta_HTTP Executar(const TPedido &wPedido);
  TResposta_HTTP Tabelas(const TPedido &wPedido);
  TResposta_HTTP Script(const TPedido &wPedido);
  // Runs the request's statement: prepared once and kept while its text repeats (inserts row by row),
  // or run as it is when it has no values. The caller reads it and then calls finish().
  QSqlQuery *Rodar(const TPedido &wPedido, QString *wErro);
  void Esquecer_Preparadas();
  // On the connection's thread, after each opening: what Cancelar needs of this connection.
  void Preparar_Cancelamento();

  TDestino wDestino;
  QString wNome_Conexao;
  std::map<QString, std::unique_ptr<QSqlQuery>> wPreparadas;
  QStringList wOrdem_Preparadas;  // oldest first, for dropping one when the map is full
  std::unique_ptr<QSqlQuery> wAvulsa;
  bool wConexao_Perdida = false;
  int wReaberturas = 0;
  QSqlError wUltimo_Erro;  // of the request being answered

  std::mutex wTrava_Cancelamento;  // over the three below, which Cancelar reads from another thread
  pg_cancel *wCancelamento_PG = nullptr;
  qlonglong wId_MySQL = 0;
  sqlite3 *wSQLite = nullptr;
  std::atomic<bool> wCancelado{false};  // Cancelar was called during the request being answered
};

}  // namespace rdb
