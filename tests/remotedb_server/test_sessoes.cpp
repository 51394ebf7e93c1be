// Sessions of the real quadrivo-remotedb program over an SQLite file, PostgreSQL and MariaDB (when
// QUADRIVO_TEST_PG / QUADRIVO_TEST_MYSQL are set), and over an in-memory SQLite database: what a
// session keeps between its requests, who may use it, its limit, its idle time and its closing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include "data/kv_Conexao_Direta.h"
#include "rdb_servidor_teste.h"
#include "test_support.h"

namespace {

QString Nome_Unico(const char *wPrefixo) {
  return QString::fromLatin1(wPrefixo) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// One request posted without the client library: its status and body as they came.
std::pair<int, QByteArray> Post_Cru(const QUrl &wEndereco, const QByteArray &wCorpo, const QByteArray &wAutorizacao) {
  QNetworkAccessManager wRede;
  QNetworkRequest wPedido(wEndereco);
  wPedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  if (!wAutorizacao.isEmpty()) wPedido.setRawHeader("Authorization", wAutorizacao);
  QNetworkReply *wResposta = wRede.post(wPedido, wCorpo);
  QEventLoop wLaco;
  QObject::connect(wResposta, &QNetworkReply::finished, &wLaco, &QEventLoop::quit);
  QTimer::singleShot(30000, &wLaco, &QEventLoop::quit);
  wLaco.exec();
  std::pair<int, QByteArray> r{wResposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                               wResposta->readAll()};
  delete wResposta;
  return r;
}

QByteArray Basic(const QString &wUsuario, const QString &wSenha) {
  return "Basic " + (wUsuario + QLatin1Char(':') + wSenha).toUtf8().toBase64();
}

constexpr const char *cOutro_Usuario = "outro";

// The server in front of one back-end, with a second user whose password is in the environment.
class Sessoes : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    const QString wNome = QString::fromLatin1(GetParam());
    if (wNome == QLatin1String("sqlite")) {
      ASSERT_TRUE(wPasta.isValid());
      wURL = QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("banco.sqlite"));
      wTemporaria = QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER, nome VARCHAR(20))");
    } else if (wNome == QLatin1String("postgresql")) {
      wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
      if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG is not set (source scripts/servers.sh)";
      wEsquema = Nome_Unico("ses_");
      wTemporaria = QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER, nome VARCHAR(20))");
    } else {
      const QString wServidor_MySQL = qEnvironmentVariable("QUADRIVO_TEST_MYSQL");
      if (wServidor_MySQL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_MYSQL is not set (source scripts/servers.sh)";
      const auto p = Parametros_Da_URL(wServidor_MySQL);
      ASSERT_TRUE(p.has_value());
      wDireta.Configurar(*p);
      ASSERT_NO_THROW(wDireta.Conectar());
      wBanco_MySQL = Nome_Unico("ses_");
      ASSERT_TRUE(QSqlQuery(wDireta.Banco()).exec(QStringLiteral("CREATE DATABASE ") + wBanco_MySQL));
      QUrl u(wServidor_MySQL);
      u.setPath(QLatin1Char('/') + wBanco_MySQL);
      wURL = u.toString();
      wTemporaria = QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER, nome VARCHAR(20)) ENGINE=InnoDB");
    }
    Iniciar({});
    if (!wEsquema.isEmpty()) {
      ASSERT_TRUE(wCliente->Executar(QStringLiteral("CREATE SCHEMA ") + wEsquema).Ok());
      wTabela = wEsquema + QStringLiteral(".itens");
    } else {
      wTabela = QStringLiteral("itens");
    }
    const auto wCriada =
        wCliente->Executar(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, nome VARCHAR(20))%2")
                               .arg(wTabela, wBanco_MySQL.isEmpty() ? QString() : QStringLiteral(" ENGINE=InnoDB")));
    ASSERT_TRUE(wCriada.Ok()) << wCriada.wErro.toStdString();
  }

  void TearDown() override {
    if (wDireta.Conectado())
      QSqlQuery(wDireta.Banco()).exec(QStringLiteral("DROP DATABASE ") + wBanco_MySQL);
    else if (wCliente && !wEsquema.isEmpty())
      wCliente->Executar(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wEsquema));
  }

  // (Re)starts the server with these further options.
  void Iniciar(const QStringList &wExtras) {
    wCliente.reset();
    wServidor.reset();
    qputenv("QUADRIVO_REMOTEDB_PASSWORD_2", wSenha_Outro.toUtf8());
    wServidor = std::make_unique<teste::TServidor_Remoto>(
        wURL, QStringList{QStringLiteral("--user"), QLatin1String(cOutro_Usuario)} + wExtras);
    qunsetenv("QUADRIVO_REMOTEDB_PASSWORD_2");
    ASSERT_TRUE(wServidor->Iniciado()) << wServidor->Erro().toStdString();
    wCliente = wServidor->Cliente();
  }

  std::unique_ptr<rdb::TCliente> Cliente_Outro() const {
    rdb::TConfiguracao_Cliente c = wServidor->Configuracao();
    c.wUsuario = QLatin1String(cOutro_Usuario);
    c.wSenha = wSenha_Outro;
    return std::make_unique<rdb::TCliente>(c);
  }

  QString Abrir_Sessao() {
    const TResultado<QString> t = wCliente->Abrir_Sessao();
    EXPECT_TRUE(t.Ok()) << t.wErro.toStdString();
    EXPECT_FALSE(t.Ok() && t.wValor->isEmpty()) << "the server should know sessions";
    return t.Ok() ? *t.wValor : QString();
  }

  // Rows of the table seen from outside any session.
  qint64 Contar_Fora() {
    const auto r = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM ") + wTabela);
    EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
    return r.Ok() ? r.wValor->wLinhas.value(0).value(0).toLongLong() : -1;
  }

  QTemporaryDir wPasta;
  QString wURL;
  QString wEsquema;      // PostgreSQL: the schema of this test case
  QString wBanco_MySQL;  // MariaDB: the database of this test case
  QString wTabela;
  QString wTemporaria;  // CREATE TEMPORARY TABLE %1 in the system's words
  QString wSenha_Outro = QUuid::createUuid().toString(QUuid::Id128);
  TConexao_Direta wDireta;
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  std::unique_ptr<rdb::TCliente> wCliente;
};

// A script makes a temporary table and fills it inside BEGIN; the session's next query sees its rows,
// a request without the session does not; closing rolls back what was open.
TEST_P(Sessoes, TemporariaETransacaoDuramEntrePedidosEFecharDesfaz) {
  const QString t = Abrir_Sessao();
  ASSERT_FALSE(t.isEmpty());
  EXPECT_EQ(t.size(), 64);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(t).hasMatch());
  EXPECT_NE(t, Abrir_Sessao()) << "every session has its own token";

  const QString wScript =
      wTemporaria.arg(QStringLiteral("tmp_s")) + QStringLiteral(
                                                     ";\nBEGIN;\nINSERT INTO tmp_s VALUES (1, 'um');\n"
                                                     "INSERT INTO tmp_s VALUES (2, 'dois');\n"
                                                     "INSERT INTO %1 VALUES (7, 'sete');\n")
                                                     .arg(wTabela);
  const auto wRodou = wCliente->Script(wScript, t);
  ASSERT_TRUE(wRodou.Ok()) << wRodou.wErro.toStdString();
  EXPECT_EQ(*wRodou.wValor, 5);

  const auto wLidas = wCliente->Abrir(QStringLiteral("SELECT id, nome FROM tmp_s ORDER BY id"), {}, t);
  ASSERT_TRUE(wLidas.Ok()) << wLidas.wErro.toStdString();
  ASSERT_EQ(wLidas.wValor->wLinhas.size(), 2);
  EXPECT_EQ(wLidas.wValor->wLinhas[1].value(1).toString(), QStringLiteral("dois"));
  const auto wNa_Sessao = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM ") + wTabela, {}, t);
  ASSERT_TRUE(wNa_Sessao.Ok()) << wNa_Sessao.wErro.toStdString();
  EXPECT_EQ(wNa_Sessao.wValor->wLinhas.value(0).value(0).toLongLong(), 1);

  // Outside the session: no temporary table, and the open transaction's row is not seen.
  const auto wFora = wCliente->Abrir(QStringLiteral("SELECT id FROM tmp_s"));
  EXPECT_FALSE(wFora.Ok());
  EXPECT_EQ(wFora.wCodigo, 422);
  EXPECT_EQ(Contar_Fora(), 0);

  ASSERT_TRUE(wCliente->Fechar_Sessao(t).Ok());
  // Rolled back and released: the same key goes in from outside at once (no lock left waiting).
  EXPECT_EQ(Contar_Fora(), 0);
  const auto wInserida = wCliente->Executar(QStringLiteral("INSERT INTO %1 VALUES (7, 'fora')").arg(wTabela));
  EXPECT_TRUE(wInserida.Ok()) << wInserida.wErro.toStdString();
  // The token is spent.
  const auto wDepois = wCliente->Abrir(QStringLiteral("SELECT 1"), {}, t);
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wDepois)) << wDepois.wCodigo;
  EXPECT_TRUE(wDepois.wErro.contains(QStringLiteral("A sessão com o servidor remoto terminou")))
      << wDepois.wErro.toStdString();
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wCliente->Fechar_Sessao(t)));
}

// A token is the user's who opened it: another user, a wrong password, a made-up or malformed token
// are refused, and the session goes on for its own user.
TEST_P(Sessoes, SomenteQuemAbriuUsaASessao) {
  const QString t = Abrir_Sessao();
  ASSERT_FALSE(t.isEmpty());
  ASSERT_TRUE(wCliente->Script(wTemporaria.arg(QStringLiteral("tmp_u")), t).Ok());

  const auto wOutro = Cliente_Outro();
  const auto wDo_Outro = wOutro->Abrir(QStringLiteral("SELECT COUNT(*) FROM tmp_u"), {}, t);
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wDo_Outro)) << wDo_Outro.wCodigo << wDo_Outro.wErro.toStdString();
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wOutro->Fechar_Sessao(t)));
  // The other user may open sessions of its own.
  const auto wSua = wOutro->Abrir_Sessao();
  ASSERT_TRUE(wSua.Ok() && !wSua.wValor->isEmpty()) << wSua.wErro.toStdString();
  EXPECT_TRUE(wOutro->Fechar_Sessao(*wSua.wValor).Ok());

  const QByteArray wCorpo =
      rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Abrir, QStringLiteral("SELECT 1"), {}, {}, t});
  struct TCaso {
    const char *wNome;
    QByteArray wCorpo;
    QByteArray wAutorizacao;
    int wStatus;
  };
  const TCaso wCasos[] = {
      {"sem credenciais", wCorpo, {}, 401},
      {"senha errada", wCorpo, Basic(wServidor->Usuario(), QStringLiteral("errada")), 401},
      {"senha do outro usuário", wCorpo, Basic(wServidor->Usuario(), wSenha_Outro), 401},
      {"token inventado",
       rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Abrir, QStringLiteral("SELECT 1"), {}, {}, QString(64, u'a')}),
       Basic(wServidor->Usuario(), wServidor->Senha()), 404},
      {"token longo demais",
       rdb::Gravar_Pedido(
           rdb::TPedido{rdb::TOperacao::Abrir, QStringLiteral("SELECT 1"), {}, {}, t + QString(5000, u'0')}),
       Basic(wServidor->Usuario(), wServidor->Senha()), 404},
      {"token que não é texto", R"({"versao":1,"operacao":"abrir","sql":"SELECT 1","sessao":5})",
       Basic(wServidor->Usuario(), wServidor->Senha()), 400},
      {"fechar sem dizer a sessão", R"({"versao":1,"operacao":"fechar_sessao"})",
       Basic(wServidor->Usuario(), wServidor->Senha()), 400},
      {"sessão dentro de sessão", rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Sessao, {}, {}, {}, t}),
       Basic(wServidor->Usuario(), wServidor->Senha()), 400},
      {"cancelar sem dizer a sessão", R"({"versao":1,"operacao":"cancelar"})",
       Basic(wServidor->Usuario(), wServidor->Senha()), 400},
      {"cancelar com token inventado",
       rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Cancelar, {}, {}, {}, QString(64, u'b')}),
       Basic(wServidor->Usuario(), wServidor->Senha()), 404},
      {"cancelar sem credenciais", rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Cancelar, {}, {}, {}, t}), {}, 401},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const auto [wStatus, wResposta] = Post_Cru(wServidor->Endereco(), c.wCorpo, c.wAutorizacao);
    EXPECT_EQ(wStatus, c.wStatus) << wResposta.toStdString();
    EXPECT_FALSE(wResposta.contains(t.toLatin1())) << "the token is never given back";
  }
  const auto wAinda = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM tmp_u"), {}, t);
  EXPECT_TRUE(wAinda.Ok()) << wAinda.wErro.toStdString();
  EXPECT_TRUE(wCliente->Fechar_Sessao(t).Ok());
  EXPECT_FALSE(wServidor->Erros().contains(t.toLatin1())) << "tokens are never logged";
}

// Past the limit a new session is answered 503 in Portuguese; closing one makes room at once.
TEST_P(Sessoes, LimiteDeSessoesAbertas) {
  Iniciar({QStringLiteral("--max-sessions"), QStringLiteral("2")});
  const QString a = Abrir_Sessao();
  const auto wB = Cliente_Outro()->Abrir_Sessao();
  ASSERT_TRUE(wB.Ok()) << wB.wErro.toStdString();
  const auto wTerceira = wCliente->Abrir_Sessao();
  EXPECT_FALSE(wTerceira.Ok());
  EXPECT_EQ(wTerceira.wCodigo, 503);
  EXPECT_TRUE(wTerceira.wErro.contains(QStringLiteral("2 sessões abertas"))) << wTerceira.wErro.toStdString();
  // Requests without a session go on as before.
  EXPECT_EQ(Contar_Fora(), 0);
  ASSERT_TRUE(wCliente->Fechar_Sessao(a).Ok());
  const QString c = Abrir_Sessao();
  EXPECT_FALSE(c.isEmpty());
  EXPECT_TRUE(wCliente->Fechar_Sessao(c).Ok());
}

// A session idle past its limit is closed: its token is refused, what it held open is rolled back and
// its place is free again.
TEST_P(Sessoes, SessaoOciosaEFechadaEDesfeita) {
  Iniciar({QStringLiteral("--session-timeout"), QStringLiteral("0.2"), QStringLiteral("--max-sessions"),
           QStringLiteral("1")});
  const QString t = Abrir_Sessao();
  ASSERT_FALSE(t.isEmpty());
  ASSERT_TRUE(wCliente->Script(QStringLiteral("BEGIN;\nINSERT INTO %1 VALUES (3, 'tres')").arg(wTabela), t).Ok());
  QThread::msleep(300);
  const auto wDepois = wCliente->Abrir(QStringLiteral("SELECT 1"), {}, t);
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wDepois)) << wDepois.wCodigo << wDepois.wErro.toStdString();
  // The row was rolled back and its key is free (SQLite's file lock too: its wait is shorter than the
  // client's).
  const auto wInserida = wCliente->Executar(QStringLiteral("INSERT INTO %1 VALUES (3, 'fora')").arg(wTabela));
  EXPECT_TRUE(wInserida.Ok()) << wInserida.wErro.toStdString();
  EXPECT_EQ(Contar_Fora(), 1);
  const QString n = Abrir_Sessao();
  EXPECT_FALSE(n.isEmpty());
}

// A session whose database connection is lost ends: that request gets 503 with the cause, and the next
// one is told the session ended, rather than run on a new connection that lacks what it kept.
TEST_P(Sessoes, ConexaoPerdidaEncerraASessao) {
  if (wEsquema.isEmpty() && wBanco_MySQL.isEmpty()) GTEST_SKIP() << "SQLite has no connection to lose";
  const bool wPG = !wEsquema.isEmpty();
  const QString t = Abrir_Sessao();
  ASSERT_FALSE(t.isEmpty());
  const auto wId = wCliente->Abrir(
      wPG ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("SELECT CONNECTION_ID()"), {}, t);
  ASSERT_TRUE(wId.Ok()) << wId.wErro.toStdString();
  const qlonglong n = wId.wValor->wLinhas.value(0).value(0).toLongLong();
  ASSERT_GT(n, 0);
  // From outside the session, on the server's other connections (the number is the database's own).
  if (wPG) {
    const auto r = wCliente->Abrir(QStringLiteral("SELECT pg_terminate_backend(?)"), {n});
    ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  } else {
    const auto r = wCliente->Executar(QStringLiteral("KILL %1").arg(n));
    ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  }
  QThread::msleep(300);
  const auto wPerdido = wCliente->Abrir(QStringLiteral("SELECT 1"), {}, t);
  EXPECT_EQ(wPerdido.wCodigo, 503) << wPerdido.wErro.toStdString();
  EXPECT_TRUE(wPerdido.wErro.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")))
      << wPerdido.wErro.toStdString();
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wCliente->Abrir(QStringLiteral("SELECT 1"), {}, t)));
  EXPECT_EQ(Contar_Fora(), 0);
}

// "cancelar" ends the statement the session runs while its request waits (a row lock another session
// holds on the servers, a long query on SQLite): the request gets the database's error at once, the
// session serves its next statement, another user's cancel with the token is refused as a stranger's,
// and a cancel that finds nothing running changes nothing.
TEST_P(Sessoes, CancelarEncerraOComandoQueEspera) {
  const bool wSQLite = wEsquema.isEmpty() && wBanco_MySQL.isEmpty();
  ASSERT_TRUE(wCliente->Executar(QStringLiteral("INSERT INTO %1 VALUES (1, 'um')").arg(wTabela)).Ok());
  QString wDono;
  if (!wSQLite) {
    wDono = Abrir_Sessao();
    const auto wPreso =
        wCliente->Script(QStringLiteral("BEGIN;\nUPDATE %1 SET nome = 'preso' WHERE id = 1").arg(wTabela), wDono);
    ASSERT_TRUE(wPreso.Ok()) << wPreso.wErro.toStdString();
  }
  const QString t = Abrir_Sessao();
  ASSERT_FALSE(t.isEmpty());
  const auto wCancelador = wServidor->Cliente();  // a client of its own: wCliente is the one waiting

  const auto wNada = wCancelador->Cancelar(t);
  ASSERT_TRUE(wNada.Ok()) << wNada.wErro.toStdString();
  EXPECT_FALSE(*wNada.wValor) << "nothing was running";
  EXPECT_TRUE(wCliente->Abrir(QStringLiteral("SELECT 1"), {}, t).Ok());

  TResultado<bool> wDo_Outro, wCancelou;
  bool wEnviado = false;
  wCliente->Definir_Espera([&](const rdb::TCliente::TPasso_Espera &wPasso) {
    QElapsedTimer e;
    e.start();
    while (!wPasso(50)) {
      if (wEnviado || e.elapsed() < 500) continue;
      wEnviado = true;
      wDo_Outro = Cliente_Outro()->Cancelar(t);
      wCancelou = wCancelador->Cancelar(t);
    }
  });
  QElapsedTimer wTempo;
  wTempo.start();
  const TStatus r =
      wSQLite ? TStatus::Falha_De(wCliente->Abrir(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT "
                                                                 "x + 1 FROM c WHERE x < 300000000) SELECT COUNT(*) "
                                                                 "FROM c"),
                                                  {}, t))
              : TStatus::Falha_De(wCliente->Executar(
                    QStringLiteral("UPDATE %1 SET nome = 'espera' WHERE id = 1").arg(wTabela), {}, t));
  wCliente->Definir_Espera(nullptr);
  ASSERT_TRUE(wEnviado) << "the statement should have waited";
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wDo_Outro)) << wDo_Outro.wCodigo << wDo_Outro.wErro.toStdString();
  ASSERT_TRUE(wCancelou.Ok()) << wCancelou.wErro.toStdString();
  EXPECT_TRUE(*wCancelou.wValor);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.wCodigo, 422) << r.wErro.toStdString();
  const QString wEsperado =
      !wEsquema.isEmpty() ? QStringLiteral("canceling statement due to user request") : QStringLiteral("interrupted");
  EXPECT_TRUE(r.wErro.contains(wEsperado, Qt::CaseInsensitive)) << r.wErro.toStdString();
  EXPECT_LT(wTempo.elapsed(), 20000);

  // The session goes on at once, on the same connection: the row is still the holder's, unchanged.
  const auto wDepois = wCliente->Abrir(QStringLiteral("SELECT nome FROM %1 WHERE id = 1").arg(wTabela), {}, t);
  ASSERT_TRUE(wDepois.Ok()) << wDepois.wErro.toStdString();
  EXPECT_EQ(wDepois.wValor->wLinhas.value(0).value(0).toString(), QStringLiteral("um"));
  if (!wSQLite) EXPECT_TRUE(wCliente->Fechar_Sessao(wDono).Ok());
  EXPECT_TRUE(wCliente->Fechar_Sessao(t).Ok());
  EXPECT_FALSE(wServidor->Erros().contains(t.toLatin1())) << "tokens are never logged";
}

INSTANTIATE_TEST_SUITE_P(Backends, Sessoes, testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

// An in-memory database has one connection: its sessions use it, and still have their limit, their
// closing and their idle time.
TEST(SessoesMemoria, UsamAUnicaConexao) {
  teste::TServidor_Remoto wServidor(QStringLiteral("sqlite::memory:"),
                                    {QStringLiteral("--max-sessions"), QStringLiteral("1"),
                                     QStringLiteral("--session-timeout"), QStringLiteral("0.2")});
  ASSERT_TRUE(wServidor.Iniciado()) << wServidor.Erro().toStdString();
  const auto wCliente = wServidor.Cliente();
  ASSERT_TRUE(wCliente->Executar(QStringLiteral("CREATE TABLE m (id INTEGER PRIMARY KEY)")).Ok());
  const auto t = wCliente->Abrir_Sessao();
  ASSERT_TRUE(t.Ok() && !t.wValor->isEmpty()) << t.wErro.toStdString();
  EXPECT_EQ(wCliente->Abrir_Sessao().wCodigo, 503);
  ASSERT_TRUE(wCliente
                  ->Script(QStringLiteral("CREATE TEMP TABLE tm (x INTEGER); BEGIN; INSERT INTO tm VALUES (1); "
                                          "INSERT INTO m VALUES (1)"),
                           *t.wValor)
                  .Ok());
  const auto wLida = wCliente->Abrir(QStringLiteral("SELECT x FROM tm"), {}, *t.wValor);
  ASSERT_TRUE(wLida.Ok()) << wLida.wErro.toStdString();
  EXPECT_EQ(wLida.wValor->wLinhas.size(), 1);
  ASSERT_TRUE(wCliente->Fechar_Sessao(*t.wValor).Ok());
  const auto wContagem = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM m"));
  ASSERT_TRUE(wContagem.Ok()) << wContagem.wErro.toStdString();
  EXPECT_EQ(wContagem.wValor->wLinhas.value(0).value(0).toLongLong(), 0) << "closing rolled back";
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wCliente->Abrir(QStringLiteral("SELECT 1"), {}, *t.wValor)));

  const auto u = wCliente->Abrir_Sessao();
  ASSERT_TRUE(u.Ok() && !u.wValor->isEmpty()) << u.wErro.toStdString();
  ASSERT_TRUE(wCliente->Script(QStringLiteral("BEGIN; INSERT INTO m VALUES (2)"), *u.wValor).Ok());
  QThread::msleep(300);
  EXPECT_TRUE(rdb::TCliente::Sessao_Encerrada(wCliente->Abrir(QStringLiteral("SELECT 1"), {}, *u.wValor)));
  const auto wDepois = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM m"));
  ASSERT_TRUE(wDepois.Ok()) << wDepois.wErro.toStdString();
  EXPECT_EQ(wDepois.wValor->wLinhas.value(0).value(0).toLongLong(), 0) << "the idle session was rolled back";
  const auto v = wCliente->Abrir_Sessao();
  EXPECT_TRUE(v.Ok() && !v.wValor->isEmpty()) << v.wErro.toStdString();
}

}  // namespace
