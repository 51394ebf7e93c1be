#pragma once
// The remote database (the main window's rm_Corvantine): the client of the remote-database
// protocol (remotedb/PROTOCOL.md). The address is the server's base address followed by the
// database name, as the connection screen builds it. Abrir sends an "abrir" request; Executar
// sends "abrir" for a statement that returns rows (SELECT, WITH, VALUES, PRAGMA, SHOW, EXPLAIN)
// and "executar" otherwise.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/kv_Consulta.h"
#include "data/kv_Sistema_BD.h"
#include "remotedb/rdb_Protocolo.h"

namespace rdb {
class TCliente;
}
class TSessao_Remota;

struct TParametros_Remotos {
  QString wEndereco;  // e.g. https://host:8680/ + the database name
  QString wUsuario;
  QString wSenha;
  int wTimeout_ms = 30000;                          // 0 = no limit
  QList<QSslCertificate> wCertificados_Confiaveis;  // besides the system's
};

class TConexao_Remota : public TConexao {
 public:
  TConexao_Remota();
  ~TConexao_Remota() override;
  TConexao_Remota(const TConexao_Remota &) = delete;
  TConexao_Remota &operator=(const TConexao_Remota &) = delete;

  // Disconnects and keeps the settings for the next Conectar.
  void Configurar(const TParametros_Remotos &wParametros);
  const TParametros_Remotos &Parametros() const { return wParametros_; }

  // Asks the server for its tables, which checks the address and the credentials and tells the
  // database system it serves; raises TErro_Dados with the reason otherwise.
  void Conectar();
  void Desconectar();
  bool Conectado() const override { return wCliente_ != nullptr; }
  std::unique_ptr<TConsulta> Nova_Consulta() override;

  // The dialect of the served database, as its server named it at Conectar: PostgreSQL, MySQL, or
  // RemoteDB (SQLite's, also for a server that does not name its system).
  TSistema_BD Sistema() const { return wSistema_; }
  // Names of the tables of the served database, as it spells them: of the schema (PostgreSQL) or
  // database (MySQL) wEsquema, or of the connection's current one when empty; raises when not
  // connected.
  QStringList Tabelas(const QString &wEsquema = {});
  // Runs a script, statement after statement, on the server; raises at the first failure.
  void Executar_Script(const QString &wScript);
  // The protocol client; raises when not connected. Owned by this object until Desconectar.
  rdb::TCliente &Cliente();

  // Opens a session on the server (PROTOCOL.md): nullptr when the server does not know sessions (an
  // older server); raises TErro_Dados when not connected or the server refused (its limit of open
  // sessions). The session must not outlive this object.
  std::unique_ptr<TSessao_Remota> Abrir_Sessao();

 private:
  friend class TSessao_Remota;
  TParametros_Remotos wParametros_;
  std::unique_ptr<rdb::TCliente> wCliente_;
  TSistema_BD wSistema_ = TSistema_BD::RemoteDB;
  quint64 wGeracao_ = 0;  // grows at each Desconectar: a session of an earlier client is gone
};

// A session of the remote server: the datasets it makes, and its scripts, run in order on the
// session's own database connection, so temporary tables and an open transaction last between them.
// Closed on the server when destroyed. Once the server says it ended (idle past its limit, a lost
// database connection) every request raises, and Encerrada tells the owner to open another.
class TSessao_Remota : public TConexao {
 public:
  ~TSessao_Remota() override;
  TSessao_Remota(const TSessao_Remota &) = delete;
  TSessao_Remota &operator=(const TSessao_Remota &) = delete;

  bool Conectado() const override;
  std::unique_ptr<TConsulta> Nova_Consulta() override;
  bool Encerrada() const { return wEncerrada_; }
  // Runs a script on the session; raises at the first failure.
  void Executar_Script(const QString &wScript);

  // Asks the server to cancel the statement the session is running, on a short-lived client of its own,
  // so it can be sent while a request of the session waits (see rdb::TCliente::Definir_Espera). A
  // statement that had ended is left as it is; a failure to reach the server is its text.
  TStatus Cancelar();

  // The requests of the session's datasets; each raises TErro_Dados when it fails.
  rdb::TConjunto Abrir(const QString &wSQL, const QVariantList &wParametros);
  qint64 Executar(const QString &wSQL, const QVariantList &wParametros);
  TConexao_Remota &Conexao() const { return wConexao_; }

 private:
  friend class TConexao_Remota;
  TSessao_Remota(TConexao_Remota &wConexao, QString wToken);
  // The client while the session lasts; raises once it ended.
  rdb::TCliente &Cliente_Da_Sessao();
  // Raises the failure's text; a session the server no longer knows is marked ended, and said so.
  [[noreturn]] void Falhou(int wCodigo, const QString &wErro);

  TConexao_Remota &wConexao_;
  QString wToken_;  // secret: never shown nor logged
  quint64 wGeracao_;
  bool wEncerrada_ = false;
};
