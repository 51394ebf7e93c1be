#pragma once
// The remote database (the main window's rm_Corvantine): the client of the remote-database
// protocol (remotedb/). The address is the server's base address followed by the database name.
#include <QString>
#include <memory>

#include "data/kv_Consulta.h"

struct TParametros_Remotos {
  QString wEndereco;  // e.g. https://host:port/ + the database name
  QString wUsuario;
  QString wSenha;
  int wTimeout_ms = 30000;  // 0 = no limit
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

  // Checks that the server answers and accepts the credentials; raises TErro_Dados otherwise.
  void Conectar();
  void Desconectar();
  bool Conectado() const override { return wConectado_; }
  std::unique_ptr<TConsulta> Nova_Consulta() override;

  struct TCliente;  // the protocol client

 private:
  TParametros_Remotos wParametros_;
  bool wConectado_ = false;
  std::unique_ptr<TCliente> wCliente_;
};
