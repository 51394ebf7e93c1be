/*
 * Runs the data layer's statements on a remote database server through an HTTP or HTTPS client.
 * TConexao_Remota owns the client. Conectar creates it only after a table listing succeeds, and
 * that listing also tells which system the server serves. Desconectar drops the client and
 * advances a generation counter. TConsulta_Remota sends each statement either straight through the
 * client or on a TSessao_Remota, and retypes the returned fields and values for the data layer. A
 * session holds a server token and the generation it was opened in, so a reconnect makes it stale;
 * calls on a stale or lost session throw and mark it ended.
 */
#include "data/kv_Conexao_Remota.h"

#include <QRegularExpression>

#include "banco_teste/kv_Banco_Teste.h"
#include "remotedb/rdb_Cliente.h"

namespace {

// Starts from the declared type's reading and lets the server's value kind override it. An integer
// kind keeps Inteiro_Grande or Booleano when the declared type gave them and otherwise becomes
// Inteiro; a null kind leaves the declared reading as it is.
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
  // The server's sizes apply only when given (not negative) and only to the matching kind: the
  // length of a text, and the precision and scale of a decimal.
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

// Used when the caller does not say whether a statement gives rows. Leading whitespace and
// parentheses are skipped, and the first word must match as a whole word in any case, so "(select"
// counts but "SELECTED" or a leading comment does not.
bool Retorna_Linhas(const QString &wTexto) {
  static const QRegularExpression wInicio(
      QStringLiteral("^[\\s(]*(SELECT|WITH|VALUES|PRAGMA|SHOW|EXPLAIN|DESCRIBE)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return wInicio.match(wTexto).hasMatch();
}

class TConsulta_Remota : public TConsulta {
 public:
  // wSessao: the session the statements run on; none when null.
  explicit TConsulta_Remota(TConexao_Remota &wConexao, TSessao_Remota *wSessao = nullptr)
      : wConexao_(wConexao), wSessao_(wSessao) {}
  TDialeto_SQL Dialeto() const override { return Dialeto_Do_Sistema(wConexao_.Sistema()); }

 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                      bool wAbrir) override {
    QVariantList wParametros;
    wParametros.reserve(wValores.size());
    for (const TParametro &p : wValores) wParametros.append(Valor_Para_Enviar(p));
    TResultado_Comando r;
    // Either the caller's wAbrir or the statement's first word chooses a row-returning call.
    // Everything else runs as a command that gives only its affected-row count.
    if (wAbrir || Retorna_Linhas(wSQL.wTexto)) {
      rdb::TConjunto wConjunto;
      // A session's methods raise their own errors. Without a session, the client's result is
      // checked here.
      if (wSessao_) {
        wConjunto = wSessao_->Abrir(wSQL.wTexto, wParametros);
      } else {
        TResultado<rdb::TConjunto> wResposta = wConexao_.Cliente().Abrir(wSQL.wTexto, wParametros);
        if (!wResposta.Ok()) throw TErro_Dados(wResposta.wErro);
        wConjunto = std::move(*wResposta.wValor);
      }
      r.wTem_Linhas = true;
      for (const rdb::TCampo &c : std::as_const(wConjunto.wCampos)) r.wCampos.append(Campo_Remoto(c));
      r.wLinhas.reserve(wConjunto.wLinhas.size());
      for (const QVariantList &wLinha : std::as_const(wConjunto.wLinhas)) {
        QList<QVariant> l;
        l.reserve(r.wCampos.size());
        for (qsizetype i = 0; i < r.wCampos.size(); ++i)
          l.append(Valor_Do_Campo(wLinha.value(i), r.wCampos.at(i).wTipo));
        r.wLinhas.append(std::move(l));
      }
    } else if (wSessao_) {
      r.wLinhas_Afetadas = wSessao_->Executar(wSQL.wTexto, wParametros);
    } else {
      TResultado<qint64> wResposta = wConexao_.Cliente().Executar(wSQL.wTexto, wParametros);
      if (!wResposta.Ok()) throw TErro_Dados(wResposta.wErro);
      r.wLinhas_Afetadas = *wResposta.wValor;
    }
    return r;
  }

 private:
  TConexao_Remota &wConexao_;
  TSessao_Remota *wSessao_;
};

}  // namespace

TConexao_Remota::TConexao_Remota() = default;
TConexao_Remota::~TConexao_Remota() = default;

void TConexao_Remota::Configurar(const TParametros_Remotos &wParametros) {
  Desconectar();
  wParametros_ = wParametros;
}

void TConexao_Remota::Conectar() {
  // Does nothing while a client exists. Configurar disconnects, so new settings take effect on the
  // next Conectar.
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
  // The table listing serves as the connection test. The client is kept only if it succeeds, so a
  // failure leaves the connection closed.
  const TResultado<rdb::TLista_Tabelas> wTeste = wCliente->Lista_Tabelas();
  if (!wTeste.Ok()) throw TErro_Dados(wTeste.wErro);
  wSistema_ = Sistema_Servido(wTeste.wValor->wSistema);
  wCliente_ = std::move(wCliente);
}

void TConexao_Remota::Desconectar() {
  // The generation moves only when a client existed, so sessions opened on it become stale, and a
  // repeated Desconectar changes nothing.
  if (wCliente_) ++wGeracao_;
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

std::unique_ptr<TSessao_Remota> TConexao_Remota::Abrir_Sessao() {
  const TResultado<QString> r = Cliente().Abrir_Sessao();
  if (!r.Ok())
    throw TErro_Dados(QStringLiteral("Não foi possível abrir uma sessão no servidor remoto: %1").arg(r.wErro));
  // An empty token returns null rather than a session.
  if (r.wValor->isEmpty()) return nullptr;
  return std::unique_ptr<TSessao_Remota>(new TSessao_Remota(*this, *r.wValor));
}

TSessao_Remota::TSessao_Remota(TConexao_Remota &wConexao, QString wToken)
    : wConexao_(wConexao), wToken_(std::move(wToken)), wGeracao_(wConexao.wGeracao_) {}

TSessao_Remota::~TSessao_Remota() {
  // Quietly: a session the server already closed, or cannot be told of, ends there anyway.
  if (Conectado()) (void)wConexao_.wCliente_->Fechar_Sessao(wToken_);
  wToken_.fill(u'0');
}

bool TSessao_Remota::Conectado() const {
  // False once the session has ended, the connection has no client, or the generation has moved
  // since the session was opened.
  return !wEncerrada_ && wConexao_.wCliente_ && wConexao_.wGeracao_ == wGeracao_;
}

std::unique_ptr<TConsulta> TSessao_Remota::Nova_Consulta() {
  return std::make_unique<TConsulta_Remota>(wConexao_, this);
}

rdb::TCliente &TSessao_Remota::Cliente_Da_Sessao() {
  // Once the generation has changed, the session stays ended even after a reconnect; only a new
  // session works again.
  if (wConexao_.wGeracao_ != wGeracao_) wEncerrada_ = true;
  if (wEncerrada_)
    throw TErro_Dados(QStringLiteral("A sessão com o servidor remoto terminou; a próxima instrução abre uma nova."));
  return wConexao_.Cliente();
}

void TSessao_Remota::Falhou(int wCodigo, const QString &wErro) {
  // Only the unknown-session code ends the session. Other failures throw the server's message and
  // leave the session usable.
  if (wCodigo != rdb::cStatus_Sessao_Desconhecida) throw TErro_Dados(wErro);
  wEncerrada_ = true;
  throw TErro_Dados(wErro + QStringLiteral("\r\n\r\nO que ela guardava (tabelas temporárias, uma transação aberta) "
                                           "se perdeu; a próxima instrução abre uma nova sessão."));
}

rdb::TConjunto TSessao_Remota::Abrir(const QString &wSQL, const QVariantList &wParametros) {
  TResultado<rdb::TConjunto> r = Cliente_Da_Sessao().Abrir(wSQL, wParametros, wToken_);
  // Falhou always throws, so the value is read only on success.
  if (!r.Ok()) Falhou(r.wCodigo, r.wErro);
  return std::move(*r.wValor);
}

qint64 TSessao_Remota::Executar(const QString &wSQL, const QVariantList &wParametros) {
  const TResultado<qint64> r = Cliente_Da_Sessao().Executar(wSQL, wParametros, wToken_);
  if (!r.Ok()) Falhou(r.wCodigo, r.wErro);
  return *r.wValor;
}

void TSessao_Remota::Executar_Script(const QString &wScript) {
  const TResultado<int> r = Cliente_Da_Sessao().Script(wScript, wToken_);
  if (!r.Ok()) Falhou(r.wCodigo, r.wErro);
}

TStatus TSessao_Remota::Cancelar() {
  if (!Conectado()) return TStatus::Falha(QStringLiteral("A sessão com o servidor remoto terminou"));
  // The cancel goes through a separate client built from the connection's configuration, with its
  // timeout capped: 0 or 30000 becomes 10000, while 5000 stays.
  rdb::TConfiguracao_Cliente c = wConexao_.wCliente_->Configuracao();
  // the cancel is answered at once; a server that does not answer soon is not waited for long
  if (c.wTimeout_ms <= 0 || c.wTimeout_ms > 10000) c.wTimeout_ms = 10000;
  rdb::TCliente wCliente(std::move(c));
  const TResultado<bool> r = wCliente.Cancelar(wToken_);
  return r.Ok() ? TStatus::Sucesso() : TStatus::Falha_De(r);
}
