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

namespace rdb {
class TCliente;
}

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

 private:
  TParametros_Remotos wParametros_;
  std::unique_ptr<rdb::TCliente> wCliente_;
  TSistema_BD wSistema_ = TSistema_BD::RemoteDB;
};
