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

  // Asks the server for its tables, which checks the address and the credentials; raises
  // TErro_Dados with the reason otherwise.
  void Conectar();
  void Desconectar();
  bool Conectado() const override { return wCliente_ != nullptr; }
  std::unique_ptr<TConsulta> Nova_Consulta() override;

  // Names of the tables of the served database, as it spells them; raises when not connected.
  QStringList Tabelas();
  // Runs a script, statement after statement, on the server; raises at the first failure.
  void Executar_Script(const QString &wScript);
  // The protocol client; raises when not connected. Owned by this object until Desconectar.
  rdb::TCliente &Cliente();

 private:
  TParametros_Remotos wParametros_;
  std::unique_ptr<rdb::TCliente> wCliente_;
};
