// The real quadrivo-remotedb program on 127.0.0.1 in front of a temporary SQLite file (and of
// PostgreSQL and MariaDB when QUADRIVO_TEST_PG / QUADRIVO_TEST_MYSQL are set), driven by the client
// library.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <atomic>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Sistema_BD.h"
#include "rdb_servidor_teste.h"
#include "test_support.h"

namespace {

using rdb::TTipo;

constexpr qint64 wLimite_Teste = 4 * 1024 * 1024;  // --max-request of the servers started here

// A back-end in front of which the server is started: its URL and the column types of the test table.
struct TBackend {
  const char *wNome;
  QString wURL;
  QString wEsquema;  // prefix "name." put before table names; empty for SQLite
  QString wDDL_Valores;
  rdb::TSistema wSistema = rdb::TSistema::SQLite;
};

// A unique name for what a test case creates on a shared server.
QString Nome_Unico(const char *wPrefixo) {
  // QUuid::Id128 gives 32 hex digits without braces or dashes, and left(12) keeps the first 12. A
  // call such as Nome_Unico("rdb_") therefore yields "rdb_" plus 12 hex digits. The letter prefix
  // keeps the result a valid SQL identifier even when the hex part starts with a digit.
  return QString::fromLatin1(wPrefixo) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// An HTTP answer read without the client library, to see statuses and bodies as they are.
struct TResposta_Crua {
  // Stays 0 when the reply carries no HTTP status, for example after the 30 s timeout or a failed
  // connection, because toInt() of an invalid QVariant is 0.
  int wStatus = 0;
  QByteArray wCorpo;
};

// Sends one request outside rdb::TCliente and returns the raw status and body. A local QEventLoop
// blocks until the reply finishes or 30 s pass. With wGet the body is ignored and a GET is sent.
TResposta_Crua Post_Cru(const QUrl &wEndereco, const QByteArray &wCorpo, const QByteArray &wAutorizacao,
                        bool wGet = false) {
  QNetworkAccessManager wRede;
  QNetworkRequest wPedido(wEndereco);
  wPedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // An empty value sends no Authorization header at all, which is how the "sem credenciais" case
  // is built.
  if (!wAutorizacao.isEmpty()) wPedido.setRawHeader("Authorization", wAutorizacao);
  QNetworkReply *wResposta = wGet ? wRede.get(wPedido) : wRede.post(wPedido, wCorpo);
  QEventLoop wLaco;
  QObject::connect(wResposta, &QNetworkReply::finished, &wLaco, &QEventLoop::quit);
  // The timer is parented to the loop, so it cannot fire after this function returns. If it fires
  // first, the status read below is 0.
  QTimer::singleShot(30000, &wLaco, &QEventLoop::quit);
  wLaco.exec();
  // The body is read before the reply is deleted.
  TResposta_Crua wR{wResposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), wResposta->readAll()};
  delete wResposta;
  return wR;
}

// Builds an HTTP Basic header value: "Basic " followed by base64 of "user:password" in UTF-8. For
// example, Basic("u", "s") gives "Basic dTpz".
QByteArray Basic(const QString &wUsuario, const QString &wSenha) {
  return "Basic " + (wUsuario + QLatin1Char(':') + wSenha).toUtf8().toBase64();
}

// Each test runs once per back-end name given in INSTANTIATE_TEST_SUITE_P. SetUp starts a fresh
// server in front of that back-end and creates the table wTabela in it.
class Servidor : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    const QString wNome = QString::fromLatin1(GetParam());
    if (wNome == QLatin1String("sqlite")) {
      // The SQLite file lives in this temporary directory, so it disappears with the fixture.
      ASSERT_TRUE(wPasta.isValid());
      wBackend = TBackend{"sqlite",
                          QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("banco.sqlite")),
                          {},
                          QStringLiteral("i INTEGER, r DOUBLE, b BOOLEAN, t NVARCHAR(200), d DATE, "
                                         "dh TIMESTAMP, x BLOB, n DECIMAL(12,2)")};
    } else if (wNome == QLatin1String("postgresql")) {
      const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
      // GTEST_SKIP inside SetUp returns from SetUp and skips the test body. wCliente stays null,
      // so TearDown does nothing.
      if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG is not set (source scripts/servers.sh)";
      // wEsquema ends in '.', so wTabela becomes something like "rdb_<12 hex>.valores". The schema
      // itself is created after the server starts.
      wBackend = TBackend{"postgresql", wURL, Nome_Unico("rdb_") + QLatin1Char('.'),
                          QStringLiteral("i BIGINT, r DOUBLE PRECISION, b BOOLEAN, t VARCHAR(200), d DATE, "
                                         "dh TIMESTAMP(3), x BYTEA, n DECIMAL(12,2)"),
                          rdb::TSistema::PostgreSQL};
    } else {
      // MariaDB: a database of this test case, made directly and served as the server's current one.
      const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_MYSQL");
      if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_MYSQL is not set (source scripts/servers.sh)";
      const QString wBanco = Nome_Unico("rdb_");
      // Parametros_Da_URL returns an optional, and an empty one fails the setup here.
      const auto p = Parametros_Da_URL(wURL);
      ASSERT_TRUE(p.has_value());
      wDireta.Configurar(*p);
      ASSERT_NO_THROW(wDireta.Conectar());
      // The database is created over a direct connection, because the served database must exist
      // before the server starts.
      ASSERT_TRUE(QSqlQuery(wDireta.Banco()).exec(QStringLiteral("CREATE DATABASE ") + wBanco));
      QUrl u(wURL);
      // Replacing the URL path with the new database makes it the server's current database.
      u.setPath(QLatin1Char('/') + wBanco);
      wBackend = TBackend{"mariadb", u.toString(), wBanco + QLatin1Char('.'),
                          QStringLiteral("i BIGINT, r DOUBLE, b BOOLEAN, t VARCHAR(200), d DATE, "
                                         "dh DATETIME(3), x LONGBLOB, n DECIMAL(12,2)"),
                          rdb::TSistema::MySQL};
    }
    // The limit given here is what the "grande demais" refusal cases below rely on.
    wServidor = std::make_unique<teste::TServidor_Remoto>(
        wBackend.wURL, QStringList{QStringLiteral("--max-request"), QString::number(wLimite_Teste)});
    ASSERT_TRUE(wServidor->Iniciado()) << wServidor->Erro().toStdString();
    wCliente = wServidor->Cliente();
    // Only PostgreSQL needs a schema made through the server. chopped(1) drops the trailing '.' to
    // get the bare schema name.
    if (wBackend.wSistema == rdb::TSistema::PostgreSQL) {
      const auto wCriado = wCliente->Executar(QStringLiteral("CREATE SCHEMA ") + wBackend.wEsquema.chopped(1));
      ASSERT_TRUE(wCriado.Ok()) << wCriado.wErro.toStdString();
    }
    wTabela = wBackend.wEsquema + QStringLiteral("valores");
    // id is the primary key in every back-end, and the remaining columns come from the back-end's
    // own DDL.
    const auto wCriada = wCliente->Executar(
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2)").arg(wTabela, wBackend.wDDL_Valores));
    ASSERT_TRUE(wCriada.Ok()) << wCriada.wErro.toStdString();
  }

  // MariaDB is the only case that connects wDireta, so its database is dropped directly.
  // PostgreSQL drops its schema through the server. SQLite needs nothing, since the temporary
  // directory removes the file. Results are ignored.
  void TearDown() override {
    if (wDireta.Conectado())
      QSqlQuery(wDireta.Banco()).exec(QStringLiteral("DROP DATABASE ") + wBackend.wEsquema.chopped(1));
    else if (wCliente && !wBackend.wEsquema.isEmpty())
      wCliente->Executar(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wBackend.wEsquema.chopped(1)));
  }

  qint64 Contar(const QString &wTabela_) {
    // A failed query records a test failure and returns -1. An empty result reads as 0, because
    // value(0) on an empty list gives an invalid QVariant.
    const auto wR = wCliente->Abrir(QStringLiteral("SELECT COUNT(*) FROM ") + wTabela_);
    EXPECT_TRUE(wR.Ok()) << wR.wErro.toStdString();
    return wR.Ok() ? wR.wValor->wLinhas.value(0).value(0).toLongLong() : -1;
  }

  QTemporaryDir wPasta;
  TBackend wBackend;
  TConexao_Direta wDireta;  // MariaDB: makes and drops the served database
  // Declared before wCliente, so members are destroyed in reverse order and the client goes away
  // before the server.
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  std::unique_ptr<rdb::TCliente> wCliente;
  QString wTabela;
};

// The fixed seed 42 produces the same bytes on every run. bounded(256) yields 0..255, so every
// byte value can appear.
QByteArray Bytes_Aleatorios(qsizetype wTamanho) {
  QByteArray wBytes(wTamanho, Qt::Uninitialized);
  QRandomGenerator wGerador(42);
  for (qsizetype i = 0; i < wTamanho; ++i) wBytes[i] = char(wGerador.bounded(256));
  return wBytes;
}

// One round-trip case: the column letter to write, the value, and the field type expected when the
// column is read back.
struct TCaso_Valor {
  const char *wNome;
  const char *wColuna;
  QVariant wValor;
  TTipo wTipo_Lido;
};

// Every kind of parameter, written with Executar and read back with Abrir.
TEST_P(Servidor, CadaTipoDeParametroVaiEVoltaIgual) {
  // A leap day with 123 ms, to check that milliseconds survive TIMESTAMP(3), DATETIME(3) and
  // SQLite's TIMESTAMP.
  const QDateTime wInstante(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
  // The explicit length 6 keeps the embedded NUL bytes, which the const char* constructor alone
  // would stop at.
  const QByteArray wZeros("\0a\0\0b\0", 6);
  // The null cases differ on purpose: an invalid QVariant, a null QString, a null QDateTime
  // variant and a null QByteArray, against the empty QString and QByteArray cases that must come
  // back non-null. 9007199254740993 is 2^53 + 1, which no double holds exactly, so it fails if
  // integers pass through floating point.
  const TCaso_Valor wCasos[] = {
      {"inteiro zero", "i", QVariant(qlonglong(0)), TTipo::Inteiro},
      {"inteiro negativo", "i", QVariant(-2147483648LL), TTipo::Inteiro},
      {"inteiro 64 bits máximo", "i", QVariant(std::numeric_limits<qlonglong>::max()), TTipo::Inteiro},
      {"inteiro 64 bits mínimo", "i", QVariant(std::numeric_limits<qlonglong>::min()), TTipo::Inteiro},
      {"inteiro acima de 2^53", "i", QVariant(9007199254740993LL), TTipo::Inteiro},
      {"int de 32 bits", "i", QVariant(int(77)), TTipo::Inteiro},
      {"nulo em inteiro", "i", QVariant(), TTipo::Inteiro},
      {"real", "r", QVariant(0.1), TTipo::Real},
      {"real grande", "r", QVariant(-1.5e300), TTipo::Real},
      {"booleano falso", "b", QVariant(false), TTipo::Booleano},
      {"booleano verdadeiro", "b", QVariant(true), TTipo::Booleano},
      {"nulo em booleano", "b", QVariant(), TTipo::Booleano},
      {"texto vazio", "t", QVariant(QString(QLatin1String(""))), TTipo::Texto},
      {"texto com acentos e aspas", "t", QVariant(QStringLiteral("ção 'x' \"y\"; -- não é comentário ? 😀")),
       TTipo::Texto},
      {"nulo em texto", "t", QVariant(QString()), TTipo::Texto},
      {"data", "d", QVariant(QDate(1900, 1, 1)), TTipo::Data},
      {"data e hora com milissegundos", "dh", QVariant(wInstante), TTipo::Data_Hora},
      {"data e hora à meia-noite", "dh", QVariant(QDateTime(QDate(2038, 1, 20), QTime(0, 0))), TTipo::Data_Hora},
      {"nulo em data e hora", "dh", QVariant(QMetaType::fromType<QDateTime>()), TTipo::Data_Hora},
      {"blob vazio", "x", QVariant(QByteArray("")), TTipo::Blob},
      {"blob com bytes zero", "x", QVariant(wZeros), TTipo::Blob},
      {"blob acima de 1 MiB", "x", QVariant(Bytes_Aleatorios(1536 * 1024 + 7)), TTipo::Blob},
      {"nulo em blob", "x", QVariant(QByteArray()), TTipo::Blob},
      {"decimal", "n", QVariant(973.06), TTipo::Decimal},
  };
  int wId = 0;
  for (const TCaso_Valor &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // Each case writes its own row, with ids 1, 2, 3 and so on, so later cases never read an
    // earlier case's value.
    ++wId;
    const auto wGravado = wCliente->Executar(
        QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(wTabela, QLatin1String(wCaso.wColuna)),
        {wId, wCaso.wValor});
    ASSERT_TRUE(wGravado.Ok()) << wGravado.wErro.toStdString();
    // For an INSERT, Executar's value is the affected-row count.
    EXPECT_EQ(*wGravado.wValor, 1);
    const auto wLido = wCliente->Abrir(
        QStringLiteral("SELECT %2 FROM %1 WHERE id = ?").arg(wTabela, QLatin1String(wCaso.wColuna)), {wId});
    ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
    ASSERT_EQ(wLido.wValor->wLinhas.size(), 1);
    ASSERT_EQ(wLido.wValor->wCampos.size(), 1);
    EXPECT_EQ(wLido.wValor->wCampos.at(0).wTipo, wCaso.wTipo_Lido);
    const QVariant wValor = wLido.wValor->wLinhas.at(0).at(0);
    // Whether a case expects NULL back is judged by rdb::Tipo_De_Variante of the written value,
    // not by the case name.
    const bool wNulo = rdb::Tipo_De_Variante(wCaso.wValor) == TTipo::Nulo;
    EXPECT_EQ(wValor.isNull(), wNulo);
    if (wNulo) continue;
    switch (wCaso.wTipo_Lido) {
      case TTipo::Inteiro:
        // Integers must come back as LongLong even when written as a 32-bit int, as in the value
        // 77.
        EXPECT_EQ(wValor.metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(wValor.toLongLong(), wCaso.wValor.toLongLong());
        break;
      case TTipo::Booleano:
        EXPECT_EQ(wValor.metaType().id(), QMetaType::Bool);
        EXPECT_EQ(wValor.toBool(), wCaso.wValor.toBool());
        break;
      case TTipo::Blob:
        EXPECT_EQ(wValor.metaType().id(), QMetaType::QByteArray);
        EXPECT_EQ(wValor.toByteArray(), wCaso.wValor.toByteArray());
        break;
      case TTipo::Data_Hora:
        // QDateTime equality includes milliseconds, so the .123 of wInstante must be kept.
        EXPECT_EQ(wValor.toDateTime(), wCaso.wValor.toDateTime());
        break;
      case TTipo::Decimal:
        // DECIMAL(12,2) values are compared as doubles, so 973.06 matches without a decimal type
        // of its own.
        EXPECT_DOUBLE_EQ(wValor.toDouble(), wCaso.wValor.toDouble());
        break;
      default:
        // Real, Texto and Data are compared as whole QVariants.
        EXPECT_EQ(wValor, wCaso.wValor) << wValor.toString().toStdString();
    }
  }
}

TEST_P(Servidor, CamposTrazemNomeTipoETamanho) {
  // The table is empty, yet the field list must still come back with names and types.
  const auto wLido = wCliente->Abrir(QStringLiteral("SELECT id, t AS Nome_Campo, n, x FROM %1").arg(wTabela));
  ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
  ASSERT_EQ(wLido.wValor->wCampos.size(), 4);
  EXPECT_TRUE(wLido.wValor->wLinhas.isEmpty());
  const rdb::TCampo &wTexto = wLido.wValor->wCampos.at(1);
  // Compared in lower case, because back-ends fold the unquoted alias differently.
  EXPECT_EQ(wTexto.wNome.toLower(), QStringLiteral("nome_campo"));
  EXPECT_EQ(wTexto.wTipo, TTipo::Texto);
  // 200 comes from the column's VARCHAR(200) or NVARCHAR(200).
  EXPECT_EQ(wTexto.wTamanho, 200);
  // Indice is expected to find the field regardless of letter case.
  EXPECT_EQ(wLido.wValor->Indice(QStringLiteral("NOME_CAMPO")), 1);
  const rdb::TCampo &wDecimal = wLido.wValor->wCampos.at(2);
  EXPECT_EQ(wDecimal.wTipo, TTipo::Decimal);
  EXPECT_EQ(wDecimal.wPrecisao, 12);
  EXPECT_EQ(wDecimal.wEscala, 2);
  EXPECT_EQ(wLido.wValor->wCampos.at(3).wTipo, TTipo::Blob);
}

TEST_P(Servidor, ErroDoBancoChegaAoChamadorComStatus422) {
  const auto wSem_Tabela = wCliente->Abrir(QStringLiteral("SELECT * FROM %1inexistente").arg(wBackend.wEsquema));
  EXPECT_FALSE(wSem_Tabela.Ok());
  EXPECT_EQ(wSem_Tabela.wCodigo, 422);
  EXPECT_FALSE(wSem_Tabela.wErro.isEmpty());
  const auto wDuplicado =
      wCliente->Executar(QStringLiteral("INSERT INTO %1 (id) VALUES (?), (?)").arg(wTabela), {1, 1});
  EXPECT_FALSE(wDuplicado.Ok());
  EXPECT_EQ(wDuplicado.wCodigo, 422);
  EXPECT_EQ(Contar(wTabela), 0);
}

// A creation script of several statements, with ";" inside quotes and comments; then the table check.
TEST_P(Servidor, ScriptCriaTabelasQueATabelaDeConferenciaEncontra) {
  // wE is empty on SQLite and "schema." elsewhere, so the same script text works on every
  // back-end.
  const QString wE = wBackend.wEsquema;
  const QString wScript =
      QStringLiteral(
          "CREATE TABLE %1KZ4_CONFIG (\n cfID INTEGER NOT NULL,\n cfTEXTO VARCHAR(20) DEFAULT 'a;b',\n"
          " CONSTRAINT KZ4_PK_CFG PRIMARY KEY (cfID)\n);\n"
          "-- a comment; with a semicolon\n"
          "CREATE INDEX KZ4_KEY_CFG ON %1KZ4_CONFIG (cfTEXTO);\n"
          "/* another; one */ INSERT INTO %1KZ4_CONFIG (cfID) VALUES (1);\n")
          .arg(wE);
  const auto wRodado = wCliente->Script(wScript);
  ASSERT_TRUE(wRodado.Ok()) << wRodado.wErro.toStdString();
  // Three statements: CREATE TABLE, CREATE INDEX and INSERT. The "a;b" default and the ';' inside
  // the comments must not split anything.
  EXPECT_EQ(*wRodado.wValor, 3);
  const auto wLido = wCliente->Abrir(QStringLiteral("SELECT cfTEXTO FROM %1KZ4_CONFIG").arg(wE));
  ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
  EXPECT_EQ(wLido.wValor->wLinhas.value(0).value(0).toString(), QStringLiteral("a;b"));

  // SQLite passes an empty name. The others pass the schema name without its '.' and in upper
  // case.
  const auto wLista = wCliente->Lista_Tabelas(wE.isEmpty() ? QString() : wE.chopped(1).toUpper());
  ASSERT_TRUE(wLista.Ok()) << wLista.wErro.toStdString();
  EXPECT_EQ(wLista.wValor->wSistema, wBackend.wSistema);
  const QStringList &wTabelas = wLista.wValor->wTabelas;
  // Matched case-insensitively, because the back-ends report table names in different cases.
  EXPECT_TRUE(wTabelas.contains(QStringLiteral("kz4_config"), Qt::CaseInsensitive))
      << wTabelas.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(wTabelas.contains(QStringLiteral("VALORES"), Qt::CaseInsensitive));

  // A failure half-way names the statement; what ran before it stays.
  const auto wFalho = wCliente->Script(
      QStringLiteral("INSERT INTO %1KZ4_CONFIG (cfID) VALUES (2);\nINSERT INTO %1NAO_EXISTE VALUES (1);\n"
                     "INSERT INTO %1KZ4_CONFIG (cfID) VALUES (3);\n")
          .arg(wE));
  EXPECT_FALSE(wFalho.Ok());
  EXPECT_EQ(wFalho.wCodigo, 422);
  // The error is expected to start by naming the failing statement's position, here the 2nd.
  EXPECT_TRUE(wFalho.wErro.startsWith(QStringLiteral("Comando 2 do script"))) << wFalho.wErro.toStdString();
  // Row 1 from the first script plus row 2 from the statement before the failure. The statement
  // after it (id 3) never runs.
  EXPECT_EQ(Contar(wE + QStringLiteral("KZ4_CONFIG")), 2);
}

// The program's own creation script, in the dialect of the system the server names, runs whole and
// its eight tables are listed in the schema it used.
TEST_P(Servidor, ScriptDeCriacaoDoProgramaNoDialetoQueOServidorNomeia) {
  // The system the server reports decides the dialect. Anything that is neither PostgreSQL nor
  // MySQL gets TSistema_BD::RemoteDB, which covers SQLite here.
  const auto wAntes = wCliente->Lista_Tabelas();
  ASSERT_TRUE(wAntes.Ok()) << wAntes.wErro.toStdString();
  TSistema_BD wDialeto = TSistema_BD::RemoteDB;
  if (wAntes.wValor->wSistema == rdb::TSistema::PostgreSQL) wDialeto = TSistema_BD::PostgreSQL;
  if (wAntes.wValor->wSistema == rdb::TSistema::MySQL) wDialeto = TSistema_BD::MySQL;
  // SQLite's schema is "main". The others use this case's schema or database name.
  const QString wSchema = wBackend.wEsquema.isEmpty() ? QStringLiteral("main") : wBackend.wEsquema.chopped(1);
  const auto wRodado = wCliente->Script(Script_Criacao(wDialeto, wSchema));
  ASSERT_TRUE(wRodado.Ok()) << wRodado.wErro.toStdString();
  // The number of statements Script_Criacao is expected to produce for these dialects.
  EXPECT_EQ(*wRodado.wValor, 11);
  const auto wDepois = wCliente->Tabelas(wBackend.wEsquema.isEmpty() ? QString() : wSchema);
  ASSERT_TRUE(wDepois.Ok()) << wDepois.wErro.toStdString();
  for (const char *t :
       {"KZ4_REPORTS", "KZ4_LOGS", "KZ4_CONFIG", "KZ4_USERS", "KZ4_NOTAS", "KZ4_ITENS", "KZ4_CLIENTES", "KZ4_PRODUTOS"})
    EXPECT_TRUE(wDepois.wValor->contains(QLatin1String(t), Qt::CaseInsensitive)) << t;
}

struct TRecusa {
  const char *wNome;
  int wStatus;
};

// Requests that must be refused, each carrying an insert that must not happen.
TEST_P(Servidor, RecusaPedidosSemCredenciaisErradosGrandesOuMalFormados) {
  // A valid request that inserts id 99. Each refused case carries it (or a broken copy of it), so
  // Contar staying 0 shows that nothing ran.
  const QByteArray wInsert = rdb::Gravar_Pedido(rdb::TPedido{
      rdb::TOperacao::Executar, QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(wTabela), {99}, {}, {}});
  // The text parameter alone has wLimite_Teste one-byte characters, so the encoded body is larger
  // than --max-request.
  QByteArray wGrande =
      rdb::Gravar_Pedido(rdb::TPedido{rdb::TOperacao::Executar,
                                      QStringLiteral("INSERT INTO %1 (id, t) VALUES (?, ?)").arg(wTabela),
                                      {98, QString(wLimite_Teste, QLatin1Char('a'))},
                                      {},
                                      {}});
  const QByteArray wCerto = Basic(wServidor->Usuario(), wServidor->Senha());
  const QUrl wEndereco = wServidor->Endereco();
  struct TCaso {
    const char *wNome;
    QByteArray wCorpo;
    QByteArray wAutorizacao;
    int wStatus;
    bool wGet = false;
  };
  // The 413 cases expect size to be refused even without credentials, instead of a 401. The
  // replace() cases depend on Gravar_Pedido writing exactly "\"versao\":1" and
  // "\"tipo\":\"inteiro\"". If the text were absent, the unchanged body would be accepted and
  // Contar would catch it.
  const TCaso wCasos[] = {
      {"sem credenciais", wInsert, {}, 401},
      {"senha errada", wInsert, Basic(wServidor->Usuario(), wServidor->Senha() + QLatin1Char('x')), 401},
      {"usuário errado", wInsert, Basic(QStringLiteral("outro"), wServidor->Senha()), 401},
      {"senha vazia", wInsert, Basic(wServidor->Usuario(), QString()), 401},
      {"cabeçalho não Basic", wInsert, "Bearer " + wServidor->Senha().toUtf8(), 401},
      {"grande demais, mesmo com credenciais", wGrande, wCerto, 413},
      {"grande demais e sem credenciais", wGrande, {}, 413},
      {"JSON mal formado", wInsert.left(wInsert.size() - 3), wCerto, 400},
      {"JSON que não é objeto", "[1,2,3]", wCerto, 400},
      {"versão do protocolo desconhecida", QByteArray(wInsert).replace("\"versao\":1", "\"versao\":7"), wCerto, 400},
      {"parâmetro sem tipo", QByteArray(wInsert).replace("\"tipo\":\"inteiro\"", "\"tip\":\"inteiro\""), wCerto, 400},
      {"método GET", {}, wCerto, 405, true},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const TResposta_Crua wR = Post_Cru(wEndereco, wCaso.wCorpo, wCaso.wAutorizacao, wCaso.wGet);
    EXPECT_EQ(wR.wStatus, wCaso.wStatus) << wR.wCorpo.left(300).toStdString();
    // Every refusal must also carry an error message that rdb::Ler_Erro can read from the body.
    EXPECT_FALSE(rdb::Ler_Erro(wR.wCorpo).isEmpty()) << wR.wCorpo.left(300).toStdString();
    EXPECT_EQ(Contar(wTabela), 0);
  }
  // The same insert with the right credentials goes through, so the refusals above were for their reason.
  EXPECT_EQ(Post_Cru(wEndereco, wInsert, wCerto).wStatus, 200);
  // Exactly one row exists, id 99 from the accepted request.
  EXPECT_EQ(Contar(wTabela), 1);
}

// 16 clients at once, each on its own thread with its own connection, 1,000 statements each.
TEST_P(Servidor, DezesseisClientesAoMesmoTempoSemErroNemLinhaPerdida) {
  constexpr int wClientes = 16;
  constexpr int wComandos = 1000;
  // A table apart from wTabela. The (cliente, seq) key makes any duplicated insert fail.
  const QString wLog = wBackend.wEsquema + QStringLiteral("log_concorrente");
  ASSERT_TRUE(wCliente
                  ->Executar(QStringLiteral("CREATE TABLE %1 (cliente INTEGER NOT NULL, seq INTEGER NOT NULL, "
                                            "texto VARCHAR(40), PRIMARY KEY (cliente, seq))")
                                 .arg(wLog))
                  .Ok());
  // Failures are counted atomically. wPrimeiro_Erro is written under wTrava, and only by the
  // thread whose increment found 0.
  std::atomic<int> wErros{0};
  QString wPrimeiro_Erro;
  QMutex wTrava;
  std::vector<std::unique_ptr<QThread>> wLinhas;
  // The configuration is copied once. Each thread then builds its own TCliente from it instead of
  // sharing wCliente.
  const rdb::TConfiguracao_Cliente wConfig = wServidor->Configuracao();
  for (int c = 0; c < wClientes; ++c) {
    // The lambda captures by reference the shared state, which lives until every thread has been
    // waited for, and takes c by value.
    wLinhas.emplace_back(QThread::create([&, c]() {
      rdb::TCliente wProprio(wConfig);
      for (int s = 0; s < wComandos; ++s) {
        // Mostly inserts; every 50th statement reads this client's rows back.
        bool wOk;
        QString wErro;
        // s = 49, 99, …, 999 are reads, which makes 20 per client. At s = 49 the inserts s = 0..48
        // give 49 rows, and s - s/50 = 49 - 0 = 49. At s = 99 the result is 99 - 1 = 98.
        if (s % 50 == 49) {
          const auto wR = wProprio.Abrir(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cliente = ?").arg(wLog), {c});
          wOk = wR.Ok() && wR.wValor->wLinhas.value(0).value(0).toLongLong() == s - s / 50;
          // wErro is filled either way, but it is only used when wOk is false.
          wErro = wR.Ok() ? QStringLiteral("count mismatch") : wR.wErro;
        } else {
          const auto wR =
              wProprio.Executar(QStringLiteral("INSERT INTO %1 (cliente, seq, texto) VALUES (?, ?, ?)").arg(wLog),
                                {c, s, QStringLiteral("cliente %1 comando %2").arg(c).arg(s)});
          wOk = wR.Ok() && *wR.wValor == 1;
          wErro = wR.wErro;
        }
        // The post-increment returns the old value, so only the first failure of all threads
        // stores its message.
        if (!wOk && wErros++ == 0) {
          QMutexLocker wL(&wTrava);
          wPrimeiro_Erro = wErro;
        }
      }
    }));
    wLinhas.back()->start();
  }
  // Waits up to 240 s for each thread.
  for (auto &wLinha : wLinhas) ASSERT_TRUE(wLinha->wait(QDeadlineTimer(240000)));
  EXPECT_EQ(wErros.load(), 0) << wPrimeiro_Erro.toStdString();
  // 1000 - 1000/50 = 980 inserts per client, and 16 × 980 = 15,680 rows in all.
  const int wInserts_Por_Cliente = wComandos - wComandos / 50;
  EXPECT_EQ(Contar(wLog), qint64(wClientes) * wInserts_Por_Cliente);
  const auto wPor_Cliente = wCliente->Abrir(
      QStringLiteral("SELECT cliente, COUNT(*), MIN(seq), MAX(seq) FROM %1 GROUP BY cliente ORDER BY cliente")
          .arg(wLog));
  ASSERT_TRUE(wPor_Cliente.Ok()) << wPor_Cliente.wErro.toStdString();
  ASSERT_EQ(wPor_Cliente.wValor->wLinhas.size(), wClientes);
  for (const QVariantList &wLinha : wPor_Cliente.wValor->wLinhas) {
    EXPECT_EQ(wLinha.at(1).toLongLong(), wInserts_Por_Cliente);
    EXPECT_EQ(wLinha.at(2).toLongLong(), 0);
    // The last command, s = 999, is a read (999 % 50 == 49), so the highest inserted seq is 998.
    EXPECT_EQ(wLinha.at(3).toLongLong(), wComandos - 2);
  }
}

// One statement a request on every system: a second one after ";" is refused (400) before anything
// runs, so the table is still there; a ";" at the end or inside quotes is no second statement.
TEST_P(Servidor, UmComandoPorPedido) {
  struct TCaso {
    const char *wNome;
    const char *wSQL;
    bool wAceito;
  };
  const TCaso wCasos[] = {
      {"dois comandos", "SELECT 1; DROP TABLE %1", false},
      {"sem espaço", "SELECT 1;DROP TABLE %1", false},
      {"depois de comentário", "SELECT 1 /* ; */; DROP TABLE %1", false},
      {"ponto e vírgula no fim", "SELECT COUNT(*) FROM %1;", true},
      {"ponto e vírgula entre aspas", "SELECT ';' FROM %1", true},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const QString wSQL = QString::fromUtf8(wCaso.wSQL).arg(wTabela);
    const auto wExecutado = wCliente->Executar(wSQL);
    // Both entry points must enforce the same one-statement rule.
    const auto wAberto = wCliente->Abrir(wSQL);
    EXPECT_EQ(wExecutado.Ok(), wCaso.wAceito) << wExecutado.wErro.toStdString();
    EXPECT_EQ(wAberto.Ok(), wCaso.wAceito) << wAberto.wErro.toStdString();
    if (!wCaso.wAceito) {
      EXPECT_EQ(wExecutado.wCodigo, 400);
      EXPECT_EQ(wAberto.wCodigo, 400);
    }
    // Contar returns 0 only if the table still exists. Had a DROP run, the SELECT would fail and
    // give -1.
    EXPECT_EQ(Contar(wTabela), 0);
  }
}

// The database server drops the connection (an administrator ends it): the next request gets 503 with
// the cause, and the one after it runs on a new connection.
TEST_P(Servidor, ConexaoPerdidaResponde503ComACausaEReconecta) {
  // The other back-ends connect to a database server, which an administrator can cut off.
  if (wBackend.wSistema == rdb::TSistema::SQLite) GTEST_SKIP() << "SQLite has no connection to lose";
  const bool wPG = wBackend.wSistema == rdb::TSistema::PostgreSQL;
  const QString wMarca = Nome_Unico("rdb_perdida_");
  QUrl wURL(wBackend.wURL);
  // On PostgreSQL the unique application_name marks this server's own connection, so
  // pg_terminate_backend below hits it and nothing else.
  if (wPG) {
    QUrlQuery q(wURL);
    q.addQueryItem(QStringLiteral("application_name"), wMarca);
    wURL.setQuery(q);
  }
  // A separate server with --workers 1 and the marked URL. Its first insert below opens the
  // connection that is then killed.
  teste::TServidor_Remoto wProprio(wURL.toString(), {QStringLiteral("--workers"), QStringLiteral("1")});
  ASSERT_TRUE(wProprio.Iniciado()) << wProprio.Erro().toStdString();
  auto c = wProprio.Cliente();
  const QString wInsere = QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(wTabela);
  ASSERT_TRUE(c->Executar(wInsere, {1}).Ok());

  TConexao_Direta wAdmin;
  // The administrator's connection comes straight from the environment URL, apart from either
  // server.
  const auto p = Parametros_Da_URL(qEnvironmentVariable(wPG ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"));
  ASSERT_TRUE(p.has_value());
  wAdmin.Configurar(*p);
  ASSERT_NO_THROW(wAdmin.Conectar());
  QSqlQuery q(wAdmin.Banco());
  if (wPG) {
    ASSERT_TRUE(
        q.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?")));
    q.addBindValue(wMarca);
    ASSERT_TRUE(q.exec());
    // At least one row must come back, meaning a marked connection was found.
    ASSERT_TRUE(q.next());
  } else {
    // The served database is this test case's own: its connections are the servers' of this case.
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT id FROM information_schema.processlist WHERE db = ?")));
    q.addBindValue(wBackend.wEsquema.chopped(1));
    ASSERT_TRUE(q.exec());
    QStringList wIds;
    while (q.next()) wIds << q.value(0).toString();
    ASSERT_FALSE(wIds.isEmpty());
    // Each KILL result is ignored. The check is the 503 that follows.
    for (const QString &wId : wIds) QSqlQuery(wAdmin.Banco()).exec(QStringLiteral("KILL ") + wId);
  }
  // A short pause before the next request.
  QThread::msleep(300);
  const auto wPerdido = c->Executar(wInsere, {2});
  EXPECT_FALSE(wPerdido.Ok());
  EXPECT_EQ(wPerdido.wCodigo, 503);
  EXPECT_TRUE(wPerdido.wErro.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida: ")))
      << wPerdido.wErro.toStdString();
  // The prefix is 43 characters long, so a length above 45 needs some cause text after it.
  EXPECT_GT(wPerdido.wErro.size(), 45);
  // The database's own cause, not a placeholder for a missing one.
  EXPECT_FALSE(wPerdido.wErro.contains(QStringLiteral("não responde"))) << wPerdido.wErro.toStdString();
  const auto wDepois = c->Executar(wInsere, {3});
  ASSERT_TRUE(wDepois.Ok()) << wDepois.wErro.toStdString();
  const auto wLinhas = c->Abrir(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(wTabela));
  ASSERT_TRUE(wLinhas.Ok()) << wLinhas.wErro.toStdString();
  // Id 2 was lost with the connection. Ids 1 and 3 come back as qlonglong.
  EXPECT_EQ(wLinhas.wValor->wLinhas, (QList<QVariantList>{{qlonglong(1)}, {qlonglong(3)}}));
}

// Each instance is named after its back-end parameter, for example
// Backends/Servidor.UmComandoPorPedido/sqlite.
INSTANTIATE_TEST_SUITE_P(Backends, Servidor, testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const testing::TestParamInfo<const char *> &wInfo) { return std::string(wInfo.param); });

// https with a self-signed certificate made here: trusted explicitly it works; otherwise it is refused.
TEST(ServidorTLS, CertificadoAutoassinadoConfiavelSomenteQuandoDado) {
  if (!teste::Existe_Programa(QStringLiteral("openssl"))) GTEST_SKIP() << "openssl not installed";
  QTemporaryDir wPasta;
  ASSERT_TRUE(wPasta.isValid());
  const QString wCertificado = wPasta.filePath(QStringLiteral("cert.pem"));
  const QString wChave = wPasta.filePath(QStringLiteral("key.pem"));
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar(
                QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), wChave, QStringLiteral("-out"), wCertificado, QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                &wSaida),
            0)
      << wSaida.toStdString();
  teste::TServidor_Remoto wServidor(QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("tls.sqlite")),
                                    {QStringLiteral("--tls-cert"), wCertificado, QStringLiteral("--tls-key"), wChave});
  ASSERT_TRUE(wServidor.Iniciado()) << wServidor.Erro().toStdString();
  // Passing --tls-cert and --tls-key makes the server's address use https.
  EXPECT_EQ(wServidor.Endereco().scheme(), QStringLiteral("https"));

  rdb::TConfiguracao_Cliente wConfig = wServidor.Configuracao();
  {
    rdb::TCliente wDesconfiado(wConfig);
    const auto wR = wDesconfiado.Tabelas();
    EXPECT_FALSE(wR.Ok());
    // The TLS handshake fails before any HTTP exchange, so no status is received and wCodigo is 0.
    EXPECT_EQ(wR.wCodigo, 0);
  }
  QFile wArquivo(wCertificado);
  ASSERT_TRUE(wArquivo.open(QIODevice::ReadOnly));
  // Trusts only the generated certificate, added to the same configuration that failed above.
  wConfig.wCertificados_Confiaveis = QSslCertificate::fromData(wArquivo.readAll(), QSsl::Pem);
  rdb::TCliente wConfiante(wConfig);
  ASSERT_TRUE(wConfiante.Executar(QStringLiteral("CREATE TABLE t (a BLOB)")).Ok());
  // NUL bytes inside the blob check that binary data survives over TLS.
  const QByteArray wBlob("\0tls\0", 5);
  ASSERT_TRUE(wConfiante.Executar(QStringLiteral("INSERT INTO t VALUES (?)"), {wBlob}).Ok());
  const auto wLido = wConfiante.Abrir(QStringLiteral("SELECT a FROM t"));
  ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
  EXPECT_EQ(wLido.wValor->wLinhas.value(0).value(0).toByteArray(), wBlob);
}

// The program refuses to start without its password, or with one on the command line.
TEST(ServidorLinhaDeComando, RecusaIniciarSemSenhaNoAmbiente) {
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
  GTEST_SKIP() << "quadrivo-remotedb not built";
#else
  QTemporaryDir wPasta;
  // The SQLite file each refused start would use. It is checked at the end to show no start got as
  // far as creating it.
  const QString wBanco = QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("x.sqlite"));
  struct TCaso {
    const char *wNome;
    QStringList wArgumentos;
    bool wCom_Senha;
    const char *wMensagem;
  };
  // Every case expects exit code 2 and a standard error text containing wMensagem. All but the
  // first set QUADRIVO_REMOTEDB_PASSWORD, so only the argument under test is wrong.
  const TCaso wCasos[] = {
      {"sem a variável de ambiente",
       {"--listen", "127.0.0.1:0", "--database", wBanco, "--user", "u"},
       false,
       "QUADRIVO_REMOTEDB_PASSWORD"},
      {"senha na linha de comando",
       {"--listen", "127.0.0.1:0", "--database", wBanco, "--user", "u", "--password", "x"},
       true,
       "never"},
      {"sem usuário", {"--listen", "127.0.0.1:0", "--database", wBanco}, true, "--user"},
      {"certificado sem chave", {"--database", wBanco, "--user", "u", "--tls-cert", "c.pem"}, true, "--tls-key"},
      {"endereço inválido", {"--listen", "nome.invalido:80", "--database", wBanco, "--user", "u"}, true, "IP address"},
      {"segundo usuário sem senha",
       {"--database", wBanco, "--user", "u", "--user", "v"},
       true,
       "QUADRIVO_REMOTEDB_PASSWORD_2"},
      {"usuário repetido", {"--database", wBanco, "--user", "u", "--user", "u"}, true, "twice"},
      {"usuário com dois-pontos", {"--database", wBanco, "--user", "u:v"}, true, "--user"},
      {"nenhuma sessão", {"--database", wBanco, "--user", "u", "--max-sessions", "0"}, true, "--max-sessions"},
      {"sessão sem tempo", {"--database", wBanco, "--user", "u", "--session-timeout", "0"}, true, "--session-timeout"},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    QProcess wProcesso;
    QProcessEnvironment wAmbiente = QProcessEnvironment::systemEnvironment();
    // The inherited variable is removed first, so the cases do not depend on the environment the
    // tests run in.
    wAmbiente.remove(QStringLiteral("QUADRIVO_REMOTEDB_PASSWORD"));
    if (wCaso.wCom_Senha) wAmbiente.insert(QStringLiteral("QUADRIVO_REMOTEDB_PASSWORD"), QStringLiteral("s"));
    wProcesso.setProcessEnvironment(wAmbiente);
    wProcesso.start(QStringLiteral(QUADRIVO_REMOTEDB_PROGRAMA), wCaso.wArgumentos);
    ASSERT_TRUE(wProcesso.waitForFinished(10000));
    // A run that opened the database or started listening would not match this code.
    EXPECT_EQ(wProcesso.exitCode(), 2);
    EXPECT_TRUE(wProcesso.readAllStandardError().contains(wCaso.wMensagem));
  }
  EXPECT_FALSE(QFile::exists(wPasta.filePath(QStringLiteral("x.sqlite"))));
#endif
}

}  // namespace

namespace {

// The host-product fixture loads through the server, and the host's tables read like any other.
TEST(ServidorHospedeiro, TabelasDoProdutoHospedeiroServidasComoQualquerOutra) {
  QTemporaryDir wPasta;
  ASSERT_TRUE(wPasta.isValid());
  // A server without extra options over a new SQLite file.
  teste::TServidor_Remoto wServidor(QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("host.sqlite")));
  ASSERT_TRUE(wServidor.Iniciado()) << wServidor.Erro().toStdString();
  auto wCliente = wServidor.Cliente();
  // The fixture SQL is loaded through the server as a script.
  const auto wCarga = wCliente->Script(QString::fromUtf8(teste::Ler_Fixture(QStringLiteral("host/host_tables.sql"))));
  ASSERT_TRUE(wCarga.Ok()) << wCarga.wErro.toStdString();
  const auto wTabelas = wCliente->Tabelas();
  ASSERT_TRUE(wTabelas.Ok()) << wTabelas.wErro.toStdString();
  for (const char *wNome : {"RAZI920V", "CRV0070A", "CRV0000Z", "CRV0072A", "CRV0000C", "CRV0000A"})
    EXPECT_TRUE(wTabelas.wValor->contains(QLatin1String(wNome), Qt::CaseInsensitive)) << wNome;
  const auto wLabels =
      wCliente->Abrir(QStringLiteral("SELECT prNUMERO, prSINGULAR, prPLURAL, prGENERO, prRESUMIDO, prABREVIACAO FROM "
                                     "main.CRV0000C ORDER BY prNUMERO"));
  ASSERT_TRUE(wLabels.Ok()) << wLabels.wErro.toStdString();
  // The fixture holds four label rows in CRV0000C. Row 1 (ordered by prNUMERO) has "Freguês" as
  // its singular.
  ASSERT_EQ(wLabels.wValor->wLinhas.size(), 4);
  EXPECT_EQ(wLabels.wValor->wLinhas.at(1).at(1).toString(), QStringLiteral("Freguês"));
  const auto wParametros =
      wCliente->Abrir(QStringLiteral("SELECT PrMOEDA1, PrSIMBOLO3, prSIMBOLO7 FROM main.CRV0000A"));
  ASSERT_TRUE(wParametros.Ok()) << wParametros.wErro.toStdString();
  // The column is spelled PrSIMBOLO3 in the SELECT, yet Indice finds it with "prsimbolo3". It is
  // at position 1.
  EXPECT_EQ(wParametros.wValor->Indice(QStringLiteral("prsimbolo3")), 1);
  EXPECT_EQ(wParametros.wValor->wLinhas.value(0).value(0).toString(), QStringLiteral("Dólar"));
  // prSIMBOLO7 must come back as NULL, not as an empty string.
  EXPECT_TRUE(wParametros.wValor->wLinhas.value(0).value(2).isNull());
}

}  // namespace
