#include "data/kv_Conexao_Remota.h"

#include <QRegularExpression>

#include "banco_teste/kv_Banco_Teste.h"
#include "remotedb/rdb_Cliente.h"

namespace {

TCampo Campo_Remoto(const rdb::TCampo &r) {
  TCampo c = Campo_Do_Tipo_Declarado(r.wNome, r.wTipo_BD);
  switch (r.wTipo) {
    case rdb::TTipo::Inteiro:
      if (c.wTipo != TTipo_Campo::Inteiro_Grande && c.wTipo != TTipo_Campo::Booleano) c.wTipo = TTipo_Campo::Inteiro;
      break;
    case rdb::TTipo::Real:
      c.wTipo = TTipo_Campo::Real;
      break;
    case rdb::TTipo::Decimal:
      c.wTipo = TTipo_Campo::Decimal;
      break;
    case rdb::TTipo::Booleano:
      c.wTipo = TTipo_Campo::Booleano;
      break;
    case rdb::TTipo::Texto:
      c.wTipo = TTipo_Campo::Texto;
      break;
    case rdb::TTipo::Data:
    case rdb::TTipo::Hora:
    case rdb::TTipo::Data_Hora:
      c.wTipo = TTipo_Campo::Data_Hora;
      break;
    case rdb::TTipo::Blob:
      c.wTipo = TTipo_Campo::Blob;
      break;
    case rdb::TTipo::Nulo:
      break;
  }
  if (r.wTamanho >= 0 && c.wTipo == TTipo_Campo::Texto) c.wTamanho = r.wTamanho;
  if (r.wPrecisao >= 0 && c.wTipo == TTipo_Campo::Decimal) c.wTamanho = r.wPrecisao;
  if (r.wEscala >= 0 && c.wTipo == TTipo_Campo::Decimal) c.wDecimais = r.wEscala;
  return c;
}

// The dialect of the system a server serves; SQLite's (RemoteDB) when it does not say.
TSistema_BD Sistema_Servido(rdb::TSistema wSistema) {
  switch (wSistema) {
    case rdb::TSistema::PostgreSQL:
      return TSistema_BD::PostgreSQL;
    case rdb::TSistema::MySQL:
      return TSistema_BD::MySQL;
    case rdb::TSistema::SQLite:
    case rdb::TSistema::Desconhecido:
      break;
  }
  return TSistema_BD::RemoteDB;
}

bool Retorna_Linhas(const QString &wTexto) {
  static const QRegularExpression wInicio(
      QStringLiteral("^[\\s(]*(SELECT|WITH|VALUES|PRAGMA|SHOW|EXPLAIN|DESCRIBE)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return wInicio.match(wTexto).hasMatch();
}

class TConsulta_Remota : public TConsulta {
 public:
  explicit TConsulta_Remota(TConexao_Remota &wConexao) : wConexao_(wConexao) {}
  TDialeto_SQL Dialeto() const override { return Dialeto_Do_Sistema(wConexao_.Sistema()); }

 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                      bool wAbrir) override {
    rdb::TCliente &wCliente = wConexao_.Cliente();
    QVariantList wParametros;
    wParametros.reserve(wValores.size());
    for (const TParametro &p : wValores) wParametros.append(Valor_Para_Enviar(p));
    TResultado_Comando r;
    if (wAbrir || Retorna_Linhas(wSQL.wTexto)) {
      TResultado<rdb::TConjunto> wResposta = wCliente.Abrir(wSQL.wTexto, wParametros);
      if (!wResposta.Ok()) throw TErro_Dados(wResposta.wErro);
      r.wTem_Linhas = true;
      for (const rdb::TCampo &c : std::as_const(wResposta.wValor->wCampos)) r.wCampos.append(Campo_Remoto(c));
      r.wLinhas.reserve(wResposta.wValor->wLinhas.size());
      for (const QVariantList &wLinha : std::as_const(wResposta.wValor->wLinhas)) {
        QList<QVariant> l;
        l.reserve(r.wCampos.size());
        for (qsizetype i = 0; i < r.wCampos.size(); ++i)
          l.append(Valor_Do_Campo(wLinha.value(i), r.wCampos.at(i).wTipo));
        r.wLinhas.append(std::move(l));
      }
    } else {
      TResultado<qint64> wResposta = wCliente.Executar(wSQL.wTexto, wParametros);
      if (!wResposta.Ok()) throw TErro_Dados(wResposta.wErro);
      r.wLinhas_Afetadas = *wResposta.wValor;
    }
    return r;
  }

 private:
  TConexao_Remota &wConexao_;
};

}  // namespace

TConexao_Remota::TConexao_Remota() = default;
TConexao_Remota::~TConexao_Remota() = default;

void TConexao_Remota::Configurar(const TParametros_Remotos &wParametros) {
  Desconectar();
  wParametros_ = wParametros;
}

void TConexao_Remota::Conectar() {
  if (wCliente_) return;
  rdb::TConfiguracao_Cliente c;
  c.wEndereco = QUrl(wParametros_.wEndereco);
  if (!c.wEndereco.isValid() || (c.wEndereco.scheme() != u"http" && c.wEndereco.scheme() != u"https"))
    throw TErro_Dados(QStringLiteral("Endereço do servidor inválido: %1").arg(wParametros_.wEndereco));
  c.wUsuario = wParametros_.wUsuario;
  c.wSenha = wParametros_.wSenha;
  c.wTimeout_ms = wParametros_.wTimeout_ms;
  c.wCertificados_Confiaveis = wParametros_.wCertificados_Confiaveis;
  auto wCliente = std::make_unique<rdb::TCliente>(c);
  const TResultado<rdb::TLista_Tabelas> wTeste = wCliente->Lista_Tabelas();
  if (!wTeste.Ok()) throw TErro_Dados(wTeste.wErro);
  wSistema_ = Sistema_Servido(wTeste.wValor->wSistema);
  wCliente_ = std::move(wCliente);
}

void TConexao_Remota::Desconectar() {
  wCliente_.reset();
  wSistema_ = TSistema_BD::RemoteDB;
}

rdb::TCliente &TConexao_Remota::Cliente() {
  if (!wCliente_) throw TErro_Dados(QStringLiteral("A conexão com o banco de dados remoto não está aberta"));
  return *wCliente_;
}

QStringList TConexao_Remota::Tabelas(const QString &wEsquema) {
  const TResultado<QStringList> r = Cliente().Tabelas(wEsquema);
  if (!r.Ok()) throw TErro_Dados(r.wErro);
  return *r.wValor;
}

void TConexao_Remota::Executar_Script(const QString &wScript) {
  const TResultado<int> r = Cliente().Script(wScript);
  if (!r.Ok()) throw TErro_Dados(r.wErro);
}

std::unique_ptr<TConsulta> TConexao_Remota::Nova_Consulta() { return std::make_unique<TConsulta_Remota>(*this); }
