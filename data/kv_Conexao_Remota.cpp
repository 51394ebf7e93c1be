#include "data/kv_Conexao_Remota.h"

// Until the protocol client is linked in, a remote connection never opens.
struct TConexao_Remota::TCliente {};

namespace {

class TConsulta_Remota : public TConsulta {
 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &, const QList<TParametro> &) override {
    throw TErro_Dados(QStringLiteral("A conexão com o banco de dados remoto não está aberta"));
  }
};

}  // namespace

TConexao_Remota::TConexao_Remota() = default;
TConexao_Remota::~TConexao_Remota() = default;

void TConexao_Remota::Configurar(const TParametros_Remotos &wParametros) {
  Desconectar();
  wParametros_ = wParametros;
}

void TConexao_Remota::Conectar() {
  throw TErro_Dados(QStringLiteral("Banco de dados remoto indisponível"));
}

void TConexao_Remota::Desconectar() { wConectado_ = false; }

std::unique_ptr<TConsulta> TConexao_Remota::Nova_Consulta() { return std::make_unique<TConsulta_Remota>(); }
