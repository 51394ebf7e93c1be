// The SQL console's scripts on PostgreSQL and MariaDB, directly and through the remote server: one
// table of scripts, each with what the console must say (success, or s01 naming the failing
// statement) and the state the database is left in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "data/kv_Dicionario.h"
#include "formatos/kv_Regional.h"
#include "rdb_servidor_teste.h"
#include "sql/kv_Editor_SQL.h"
#include "sql/kv_SQL.h"
#include "test_dialogos.h"
#include "tests/reports/base_apoio.h"

namespace {

// Two database systems, each reached either directly or through the remote server program.
enum class TLugar { PostgreSQL, MariaDB, Remota_PostgreSQL, Remota_MariaDB };

// The system decides the server variable, the SQL dialect and the namespace kind. E_Remota decides
// only the route.
bool E_PG(TLugar l) { return l == TLugar::PostgreSQL || l == TLugar::Remota_PostgreSQL; }
bool E_Remota(TLugar l) { return l == TLugar::Remota_PostgreSQL || l == TLugar::Remota_MariaDB; }

// A schema (PostgreSQL) or database (MariaDB) of its own with the program's tables, reached directly
// or through the real quadrivo-remotedb program.
struct TLugar_Teste {
  // wExtras: further options of the remote server.
  explicit TLugar_Teste(TLugar l, const QStringList &wExtras = {}) : wLugar(l) {
    // The direct and the remote place of one system use the same server, read from the same
    // variable.
    const char *wVariavel = E_PG(l) ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL";
    const QString wURL = qEnvironmentVariable(wVariavel);
    // A variable that does not parse throws, so the test fails at construction instead of running
    // against nothing.
    const auto p = Parametros_Da_URL(wURL);
    if (!p) throw TErro_Dados(QStringLiteral("bad URL in ") + QLatin1String(wVariavel));
    // One fresh name per place keeps runs apart. It names a schema on PostgreSQL and a database on
    // MariaDB.
    wNome = teste_base::Nome_Unico();
    // The admin connection is separate from the one under test. It creates and drops the
    // namespace, and Console_Espera uses it as the other session that holds a lock.
    wAdmin.Configurar(*p);
    wAdmin.Conectar();
    if (!QSqlQuery(wAdmin.Banco())
             .exec((E_PG(l) ? QStringLiteral("CREATE SCHEMA ") : QStringLiteral("CREATE DATABASE ")) + wNome))
      throw TErro_Dados(QStringLiteral("cannot create ") + wNome);
    // Test mode is off and wSchema is the new name, so the program's own tables are created inside
    // it.
    TEstado_Login &e = wServicos.wEstado;
    e.wModo_Testes = false;
    e.wSchema = wNome;
    if (E_Remota(l)) {
      QUrl u(wURL);
      // MariaDB's database is the URL path, so the remote server is pointed at the new database.
      // PostgreSQL keeps the URL's database and uses wSchema.
      if (!E_PG(l)) u.setPath(u'/' + wNome);
      // wExtras reaches the server's command line; the session tests pass --max-sessions and
      // --session-timeout through it.
      wServidor = std::make_unique<teste::TServidor_Remoto>(u.toString(), wExtras);
      if (!wServidor->Iniciado()) throw TErro_Dados(QStringLiteral("quadrivo-remotedb: ") + wServidor->Erro());
      wDados.rm_Corvantine.Configurar(
          {wServidor->Endereco(wNome).toString(), wServidor->Usuario(), wServidor->Senha(), 60000, {}});
      wDados.rm_Corvantine.Conectar();
      e.wModo_UniDAC = false;
    } else {
      // The direct route copies the parsed parameters. For MariaDB it swaps in the new database,
      // for the same reason as the remote URL above.
      TParametros_Conexao q = *p;
      if (!E_PG(l)) q.wBanco = wNome;
      wDados.un_Corvantine.Configurar(q);
      wDados.un_Corvantine.Conectar();
      e.wModo_UniDAC = true;
    }
    // Creates the program's tables, among them KZ4_LOGS, whose S rows the script test counts. A
    // failure throws with every error dialog's text joined by "|".
    if (!Criar_Dicionario(wDados, wServicos))
      throw TErro_Dados(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(QStringLiteral("|")));
  }
  // The body runs before any member is destroyed, so the admin connection is still open for the
  // drop. CASCADE removes the PostgreSQL schema together with its tables.
  ~TLugar_Teste() {
    QSqlQuery(wAdmin.Banco())
        .exec(
            (E_PG(wLugar) ? QStringLiteral("DROP SCHEMA %1 CASCADE") : QStringLiteral("DROP DATABASE %1")).arg(wNome));
  }
  // The rows of a query, each as its values joined by ",", joined by "|".
  QString Linhas(const QString &wSQL) {
    QStringList r;
    // The query goes through the program's current connection, direct or remote, not the admin
    // one. A failing query throws TErro_Dados, which the remote session test relies on.
    auto c = wDados.Conexao_Em_Uso().Nova_Consulta();
    c->Abrir_Texto(wSQL);
    for (; !c->Eof(); c->Proximo()) {
      QStringList v;
      for (int i = 0; i < c->Campos().size(); ++i) v << c->Valor(i).toString();
      r << v.join(u',');
    }
    // Two rows (1,'a') and (2,'b') give "1,a|2,b". An empty result gives "".
    return r.join(u'|');
  }

  TLugar wLugar;
  TConexao_Direta wAdmin;
  TServicos_Teste wServicos;
  // wDados is built from wServicos.wEstado, so wServicos must stay declared above it: members are
  // constructed in declaration order.
  TDados wDados{wServicos.wEstado};
  // Stays null on the direct routes.
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  QString wNome;
};

// One script case. The same text serves the direct and the remote place of its system.
struct TCaso_Script {
  const char *wNome;
  bool wPG;             // PostgreSQL's script, else MariaDB's
  const char *wScript;  // "s." stands for the test's schema or database
  const char *wFalha;   // the s01 line naming the failing statement ("" when every statement runs)
  // Also uses "s.". Its rows, read after the script, must equal wEstado.
  const char *wConsulta;
  const char *wEstado;  // the rows of wConsulta afterwards
};

const TCaso_Script cCasos[] = {
    {"pg_dollar_quoted_function", true,
     "CREATE FUNCTION s.dobro(x int) RETURNS int AS $corpo$\nBEGIN\n  RETURN x * 2; -- ;\nEND;\n$corpo$ LANGUAGE "
     "plpgsql;\nCREATE TABLE s.t (a int);\nINSERT INTO s.t VALUES (s.dobro(21));",
     "", "SELECT a FROM s.t", "42"},
    {"pg_do_block", true,
     "CREATE TABLE s.t (a int);\nDO $$ BEGIN INSERT INTO s.t VALUES (1); INSERT INTO s.t VALUES (2); END $$;", "",
     "SELECT a FROM s.t ORDER BY a", "1|2"},
    {"pg_begin_column", true,
     "CREATE TABLE s.t (begin int); INSERT INTO s.falta VALUES (1); INSERT INTO s.t VALUES (3)",
     "Comando 2 de 3 (linha 1):\r\nINSERT INTO s.falta VALUES (1)", "SELECT count(*) FROM s.t", "0"},
    {"pg_nested_comments_and_e_string", true,
     "/* a /* b; */ c; */ CREATE TABLE s.t (a text);\nINSERT INTO s.t VALUES (E'c\\';d') /* ; /* ; */ */;", "",
     "SELECT a FROM s.t", "c';d"},
    {"pg_begin_atomic", true,
     "CREATE TABLE s.t (a int);\nCREATE PROCEDURE s.p() LANGUAGE sql\nBEGIN ATOMIC\n  INSERT INTO s.t VALUES (CASE "
     "WHEN true THEN 1 END);\n  INSERT INTO s.t VALUES (2);\nEND;\nCALL s.p();",
     "", "SELECT a FROM s.t ORDER BY a", "1|2"},
    {"pg_failure_in_the_middle", true,
     "CREATE TABLE s.t (a int);\nINSERT INTO s.t VALUES (1);\nINSERT INTO s.t VALUES ('x');\nINSERT INTO s.t VALUES "
     "(2);",
     "Comando 3 de 4 (linha 3):\r\nINSERT INTO s.t VALUES ('x')", "SELECT a FROM s.t", "1"},
    {"mariadb_flat_comments", false, "/* a /* b */ CREATE TABLE s.t (a INT); INSERT INTO s.t VALUES (1);", "",
     "SELECT a FROM s.t", "1"},
    {"mariadb_dump_header_and_executable_comments", false,
     "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n/*!40101 SET NAMES utf8mb4 */;\n"
     "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n/*!40101 CREATE TABLE s.t (a INT) */;\n"
     "/*!99999 INSERT INTO s.t VALUES (9) */;\nINSERT INTO s.t VALUES (1 /*!40000 + 1 */);",
     "", "SELECT a FROM s.t", "2"},
    {"mariadb_delimiter", false,
     "CREATE TABLE s.t (a INT);\nDELIMITER //\nCREATE PROCEDURE s.p()\nBEGIN\n  INSERT INTO s.t VALUES (1);\n  INSERT "
     "INTO s.t VALUES (2);\nEND //\nDELIMITER ;\nCALL s.p();",
     "", "SELECT a FROM s.t ORDER BY a", "1|2"},
    {"mariadb_procedure_without_delimiter", false,
     "CREATE TABLE s.t (a INT);\nCREATE PROCEDURE s.p() BEGIN IF 1 THEN INSERT INTO s.t VALUES (1); END IF; END;\n"
     "CALL s.p();",
     "", "SELECT a FROM s.t", "1"},
    {"mariadb_minus_minus_one", false, "CREATE TABLE s.t (a INT); INSERT INTO s.t VALUES (1--1); -- ;x\n", "",
     "SELECT a FROM s.t", "2"},
    {"mariadb_begin_column_and_failure", false,
     "CREATE TABLE s.t (begin INT);\nINSERT INTO s.t VALUES (1);\nINSERT INTO s.falta VALUES (1);\nINSERT INTO s.t "
     "VALUES (2);",
     "Comando 3 de 4 (linha 3):\r\nINSERT INTO s.falta VALUES (1)", "SELECT begin FROM s.t", "1"},
};

// One test run: a case paired with one of the places of its system.
struct TParametro_Script {
  TLugar wLugar;
  TCaso_Script wCaso;
};

class Console_Scripts : public testing::TestWithParam<TParametro_Script> {
 protected:
  // A missing server or an unbuilt remote program skips the test instead of failing it.
  void SetUp() override {
    const TLugar l = GetParam().wLugar;
    if (qEnvironmentVariableIsEmpty(E_PG(l) ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"))
      GTEST_SKIP() << "test servers not set: source scripts/servers.sh and run servidores_iniciar";
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
    if (E_Remota(l)) GTEST_SKIP() << "quadrivo-remotedb is not built";
#endif
    // Pt_BR is set before the screen is built, so the messages match the Portuguese texts checked
    // below. TearDown restores the setting captured in wRegional.
    Definir_Regional(TRegional::Pt_BR());
    wLugar = std::make_unique<TLugar_Teste>(l);
    // With both rights the console opens with export enabled. Test_kv_SQL's rights test shows what
    // each one alone allows.
    wLugar->wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
    wTela = std::make_unique<TkvSQL>(wLugar->wServicos, wLugar->wDados);
    ASSERT_TRUE(wTela->Inicializa_Modulo());
  }
  // The screen goes first because it holds references into the place's services and data. The
  // place then drops its namespace.
  void TearDown() override {
    wTela.reset();
    wLugar.reset();
    Definir_Regional(wRegional);
  }
  // Replaces every "s." with the place's name: with name "n1", "INSERT INTO s.t" becomes "INSERT
  // INTO n1.t". Case texts must therefore hold "s." only where it means the schema.
  QString Com_Esquema(const char *t) const {
    return QString::fromUtf8(t).replace(QStringLiteral("s."), wLugar->wNome + u'.');
  }

  // Captured when the fixture is constructed, before SetUp switches to Pt_BR.
  const TRegional wRegional = Regional();
  std::unique_ptr<TLugar_Teste> wLugar;
  std::unique_ptr<TkvSQL> wTela;
};

TEST_P(Console_Scripts, EveryStatementRunsOrTheFailingOneIsNamed) {
  const TCaso_Script &c = GetParam().wCaso;
  TDialogos_Roteiro &d = wLugar->wServicos.wDialogos;
  auto *e = wTela->findChild<TEditor_SQL *>(QStringLiteral("edSQL"));
  ASSERT_TRUE(e);
  e->setPlainText(Com_Esquema(c.wScript));
  auto *b = wTela->findChild<QToolButton *>(QStringLiteral("btExec_SQL"));
  // The editor's buttons are enabled on Timer1's tick, not by setPlainText. The timer is started
  // and the button is waited for for up to 5 s.
  wTela->findChild<QTimer *>(QStringLiteral("Timer1"))->start();
  QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), 5000);
  // The click runs the whole script before it returns, so the dialogs can be read right after it.
  b->click();
  const QStringList wErros = d.Textos(TTipo_Dialogo::Erro);
  // A non-empty wFalha means the case expects a failure.
  if (*c.wFalha) {
    ASSERT_EQ(wErros.size(), 1);
    EXPECT_TRUE(wErros[0].startsWith(QStringLiteral("Ocorreu o erro abaixo durante o processamento do script (s01):")));
    EXPECT_TRUE(wErros[0].endsWith(Com_Esquema(c.wFalha))) << wErros[0].toStdString();
    EXPECT_TRUE(d.Textos(TTipo_Dialogo::Informacao).isEmpty());
  } else {
    EXPECT_TRUE(wErros.isEmpty()) << wErros.join(u'\n').toStdString();
    EXPECT_EQ(d.Textos(TTipo_Dialogo::Informacao),
              QStringList{QStringLiteral("Script enviado ao servidor com sucesso")});
  }
  // Read through the program's connection after the run, so on the remote routes it shows what the
  // server kept.
  EXPECT_EQ(wLugar->Linhas(Com_Esquema(c.wConsulta)), QString::fromUtf8(c.wEstado));
  // The "S" log row only for a script that ran whole.
  EXPECT_EQ(
      wLugar->Linhas(QStringLiteral("SELECT count(*) FROM %1.KZ4_LOGS WHERE lgOPERACAO = 'S'").arg(wLugar->wNome)),
      *c.wFalha ? QStringLiteral("0") : QStringLiteral("1"));
}

// Pairs each place only with the cases of its own system: 6 PostgreSQL cases times 2 routes, plus
// 6 MariaDB cases times 2, gives 24 runs.
std::vector<TParametro_Script> Parametros() {
  std::vector<TParametro_Script> v;
  for (TLugar l : {TLugar::PostgreSQL, TLugar::Remota_PostgreSQL, TLugar::MariaDB, TLugar::Remota_MariaDB})
    for (const TCaso_Script &c : cCasos)
      if (c.wPG == E_PG(l)) v.push_back({l, c});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Lugares, Console_Scripts, testing::ValuesIn(Parametros()), [](const auto &i) {
  // The case names already begin with their system, so the route prefix alone keeps the test names
  // unique.
  return std::string(E_Remota(i.param.wLugar) ? "Remota_" : "Direta_") + i.param.wCaso.wNome;
});

}  // namespace

namespace {

// Directly, a query opens in the scripts' session and the export writes the grid's own rows, on
// each system: a temporary table a script made is seen, and a result larger than the grid's first
// block goes out whole and in order.
class Console_Sessao : public testing::TestWithParam<TLugar> {};

TEST_P(Console_Sessao, AQueryReadsTheScriptsTemporaryTableAndTheExportWritesItsRows) {
  const TLugar l = GetParam();
  if (qEnvironmentVariableIsEmpty(E_PG(l) ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"))
    GTEST_SKIP() << "test servers not set: source scripts/servers.sh and run servidores_iniciar";
  // Restores the regional setting on every exit, ASSERT returns included. Because it is declared
  // before b and t, it is destroyed after them.
  struct TRestaurar {
    TRegional r = Regional();
    ~TRestaurar() { Definir_Regional(r); }
  } wRegional;
  Definir_Regional(TRegional::Pt_BR());
  TLugar_Teste b(l);
  b.wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
  TkvSQL t(b.wServicos, b.wDados);
  ASSERT_TRUE(t.Inicializa_Modulo());
  auto *e = t.findChild<TEditor_SQL *>(QStringLiteral("edSQL"));
  const auto Clicar = [&](const QString &wTexto, const char *wBotao) {
    e->setPlainText(wTexto);
    t.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    auto *k = t.findChild<QToolButton *>(QLatin1String(wBotao));
    QTRY_VERIFY_WITH_TIMEOUT(k->isEnabled(), 5000);
    k->click();
  };
  // The assertion after the open requires the first block to hold fewer than 1000 rows.
  const int n = 1000;  // beyond the grid's first block
  // A temporary table lives only in the session that made it. A later query that sees it shows
  // that the query runs in the script's session. MariaDB builds 1..1000 with a recursive CTE.
  Clicar(E_PG(l)
             ? QStringLiteral("CREATE TEMP TABLE temporaria AS SELECT g AS id FROM generate_series(1, %1) AS g").arg(n)
             : QStringLiteral("CREATE TEMPORARY TABLE temporaria AS WITH RECURSIVE s(id) AS (SELECT 1 UNION ALL "
                              "SELECT id + 1 FROM s WHERE id < %1) SELECT id FROM s")
                   .arg(n),
         "btExec_SQL");
  ASSERT_TRUE(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // Descending order, so the export must keep the grid's order and start with 1000.
  Clicar(QStringLiteral("SELECT id FROM temporaria ORDER BY id DESC"), "btOpen_SQL");
  ASSERT_TRUE(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // Only part of the result is read, so the export has to read the rest itself.
  ASSERT_LT(t.Modelo().Linhas_Lidas(), n);
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("t.CSV"));
  t.Gera_Arquivo(f, 7);
  ASSERT_TRUE(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // The header is quoted, the numbers are bare, and each line ends with CRLF. For n = 3 the file
  // would be "\"id\"\r\n3\r\n2\r\n1\r\n".
  QByteArray wEsperado = "\"id\"\r\n";
  for (int i = n; i >= 1; --i) wEsperado += QByteArray::number(i) + "\r\n";
  QFile a(f);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), wEsperado);
  // the grid reads on from where it stood
  const int wAntes = t.Modelo().Linhas_Lidas();
  t.findChild<QToolButton *>(QStringLiteral("btLast"))->click();
  ASSERT_EQ(t.Modelo().Linhas_Lidas(), n);
  EXPECT_EQ(t.Modelo().Linha(wAntes)[0].toInt(), n - wAntes);
  EXPECT_EQ(t.Modelo().Linha(n - 1)[0].toInt(), 1);
}

// Direct places only. Console_Sessao_Remota covers the remote route.
INSTANTIATE_TEST_SUITE_P(Lugares, Console_Sessao, testing::Values(TLugar::PostgreSQL, TLugar::MariaDB),
                         [](const auto &i) { return E_PG(i.param) ? "PostgreSQL" : "MariaDB"; });

}  // namespace

namespace {

// Through the remote server the console works on a session of it: a script's temporary table and
// open transaction are seen by the grid's query, the export (through the save dialog) writes the
// grid's rows, and closing the console rolls back and frees the session's place. A session the
// server ended is reported, and the next statement opens another.
class Console_Sessao_Remota : public testing::TestWithParam<TLugar> {
 protected:
  // Every case here is remote, so an unbuilt remote program skips them all.
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(E_PG(GetParam()) ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"))
      GTEST_SKIP() << "test servers not set: source scripts/servers.sh and run servidores_iniciar";
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
    GTEST_SKIP() << "quadrivo-remotedb is not built";
#endif
    Definir_Regional(TRegional::Pt_BR());
  }
  void TearDown() override { Definir_Regional(wRegional); }

  static void Clicar(TkvSQL &t, const QString &wTexto, const char *wBotao) {
    t.findChild<TEditor_SQL *>(QStringLiteral("edSQL"))->setPlainText(wTexto);
    t.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    auto *k = t.findChild<QToolButton *>(QLatin1String(wBotao));
    QTRY_VERIFY_WITH_TIMEOUT(k->isEnabled(), 5000);
    k->click();
  }
  // All error dialogs joined with newlines, both for the emptiness checks and for failure output.
  static QString Erros(TLugar_Teste &b) { return b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n'); }

  TRegional wRegional = Regional();
};

TEST_P(Console_Sessao_Remota, AScriptsTemporaryTableOpensInTheGridAndExportsAndClosingRollsBack) {
  const TLugar l = GetParam();
  // One session at most: the Abrir_Sessao at the end succeeds only if closing the console gave its
  // session back.
  TLugar_Teste b(l, {QStringLiteral("--max-sessions"), QStringLiteral("1")});
  b.wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
  const QString wPermanente = b.wNome + QStringLiteral(".permanente");
  // Created through the program's connection, outside the console's session, so that table is not
  // part of the transaction below.
  b.wDados.rm_Corvantine.Executar_Script(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY)").arg(wPermanente));
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("temporaria.CSV"));
  {
    TkvSQL t(b.wServicos, b.wDados);
    ASSERT_TRUE(t.Inicializa_Modulo());
    // The script leaves a transaction open: two rows in the temporary table and an uncommitted key
    // 5 in the permanent table.
    Clicar(t,
           (E_PG(l) ? QStringLiteral("CREATE TEMP TABLE temporaria (id int, nome varchar(10));\n")
                    : QStringLiteral("CREATE TEMPORARY TABLE temporaria (id int, nome varchar(10));\n")) +
               QStringLiteral("BEGIN;\nINSERT INTO temporaria VALUES (2, 'dois');\nINSERT INTO temporaria VALUES (1, "
                              "'um');\nINSERT INTO %1 VALUES (5);")
                   .arg(wPermanente),
           "btExec_SQL");
    ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
    Clicar(t, QStringLiteral("SELECT id, nome FROM temporaria ORDER BY id"), "btOpen_SQL");
    ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
    // btLast reads the whole result. Ordered by id, row 1 is (2, 'dois').
    t.findChild<QToolButton *>(QStringLiteral("btLast"))->click();
    ASSERT_EQ(t.Modelo().Linhas_Lidas(), 2);
    EXPECT_EQ(t.Modelo().Linha(1)[1].toString(), QStringLiteral("dois"));
    // The same session sees its transaction's row; the program's other requests do not.
    Clicar(t, QStringLiteral("SELECT COUNT(*) FROM %1").arg(wPermanente), "btOpen_SQL");
    ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
    EXPECT_EQ(t.Modelo().Linha(0)[0].toInt(), 1);
    // The program's own connection sees 0 uncommitted rows. It cannot see the temporary table at
    // all, so Linhas throws.
    EXPECT_EQ(b.Linhas(QStringLiteral("SELECT COUNT(*) FROM %1").arg(wPermanente)), QStringLiteral("0"));
    EXPECT_THROW(b.Linhas(QStringLiteral("SELECT id FROM temporaria")), TErro_Dados);

    // Reopened because the grid now shows the count, and the export writes what the grid holds.
    Clicar(t, QStringLiteral("SELECT id, nome FROM temporaria ORDER BY id"), "btOpen_SQL");
    ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
    teste::Responder_Arquivo(f);
    t.findChild<QToolButton *>(QStringLiteral("btCSV"))->click();
    ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
  }
  QFile a(f);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  // The export ran inside the console's session, so it could read the temporary table. Text is
  // quoted and numbers are not.
  EXPECT_EQ(a.readAll(), QByteArray("\"id\",\"nome\"\r\n1,\"um\"\r\n2,\"dois\"\r\n"));
  // The console closed its session: rolled back, its lock released at once, its place free.
  EXPECT_EQ(b.Linhas(QStringLiteral("SELECT COUNT(*) FROM %1").arg(wPermanente)), QStringLiteral("0"));
  // The uncommitted key 5 would have held this insert. It goes through because the rollback
  // released that lock.
  b.wDados.rm_Corvantine.Executar_Script(QStringLiteral("INSERT INTO %1 VALUES (5)").arg(wPermanente));
  auto wSessao = b.wDados.rm_Corvantine.Abrir_Sessao();
  EXPECT_TRUE(wSessao);
}

TEST_P(Console_Sessao_Remota, ASessionTheServerEndedIsReportedAndTheNextStatementOpensAnother) {
  // The server ends a session after 0.3 s idle, and the wait below is 400 ms.
  TLugar_Teste b(GetParam(), {QStringLiteral("--session-timeout"), QStringLiteral("0.3")});
  b.wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
  TkvSQL t(b.wServicos, b.wDados);
  ASSERT_TRUE(t.Inicializa_Modulo());
  Clicar(t,
         E_PG(GetParam()) ? QStringLiteral("CREATE TEMP TABLE temporaria (id int)")
                          : QStringLiteral("CREATE TEMPORARY TABLE temporaria (id int)"),
         "btExec_SQL");
  ASSERT_TRUE(Erros(b).isEmpty()) << Erros(b).toStdString();
  QTest::qWait(400);  // past the server's idle limit
  Clicar(t, QStringLiteral("SELECT id FROM temporaria"), "btOpen_SQL");
  // One s04 error that names the ended session, and the result is left closed.
  ASSERT_EQ(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(Erros(b).startsWith(QStringLiteral("Ocorreu o erro abaixo durante o processamento da consulta (s04):")));
  EXPECT_TRUE(Erros(b).contains(QStringLiteral("A sessão com o servidor remoto terminou"))) << Erros(b).toStdString();
  EXPECT_FALSE(t.Modelo().Ativo());
  // A new session: the statement runs, and the old session's table is gone with it.
  Clicar(t, QStringLiteral("SELECT 7"), "btOpen_SQL");
  // Still one error: a new session opened and ran SELECT 7.
  ASSERT_EQ(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1) << Erros(b).toStdString();
  EXPECT_EQ(t.Modelo().Linha(0)[0].toInt(), 7);
  Clicar(t, QStringLiteral("SELECT id FROM temporaria"), "btOpen_SQL");
  // The temporary table died with the old session, so a plain second error follows that does not
  // mention the session.
  ASSERT_EQ(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 2);
  EXPECT_FALSE(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).last().contains(QStringLiteral("sessão")));
}

INSTANTIATE_TEST_SUITE_P(Lugares, Console_Sessao_Remota,
                         testing::Values(TLugar::Remota_PostgreSQL, TLugar::Remota_MariaDB),
                         [](const auto &i) { return E_PG(i.param) ? "PostgreSQL" : "MariaDB"; });

}  // namespace

namespace {

// Directly and through the remote server, a script's statement or the grid's query waiting on a lock
// that another connection of the test holds shows the wait dialog, whose "Cancelar" makes the server cancel it: the
// console says so with the server's text and serves the next statement at once.
struct TCaso_Espera {
  // Also becomes the test's name.
  const char *wNome;
  TLugar wLugar;
  bool wGrade;  // the grid's query, else a script
};

class Console_Espera : public testing::TestWithParam<TCaso_Espera> {};

TEST_P(Console_Espera, AStatementWaitingOnALockIsCancelledFromTheDialog) {
  const TCaso_Espera &k = GetParam();
  const bool wPG = E_PG(k.wLugar);
  if (qEnvironmentVariableIsEmpty(wPG ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"))
    GTEST_SKIP() << "test servers not set: source scripts/servers.sh and run servidores_iniciar";
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
  if (E_Remota(k.wLugar)) GTEST_SKIP() << "quadrivo-remotedb is not built";
#endif
  TLugar_Teste b(k.wLugar);
  b.wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
  TkvSQL t(b.wServicos, b.wDados);
  ASSERT_TRUE(t.Inicializa_Modulo());
  const QString wTabela = b.wNome + QStringLiteral(".travada");
  // The admin connection is a separate session, so its lock blocks the console.
  QSqlQuery o(b.wAdmin.Banco());  // the other session
  ASSERT_TRUE(o.exec(QStringLiteral("CREATE TABLE %1 (id int)").arg(wTabela)));
  ASSERT_TRUE(o.exec(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(wTabela)));
  // PostgreSQL holds its lock until COMMIT. MariaDB's LOCK TABLES holds until UNLOCK TABLES.
  if (wPG) {
    ASSERT_TRUE(o.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(o.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(wTabela)));
  } else {
    ASSERT_TRUE(o.exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(wTabela)));
  }
  auto *e = t.findChild<TEditor_SQL *>(QStringLiteral("edSQL"));
  const auto Clicar = [&](const QString &wTexto, const char *wBotao) {
    e->setPlainText(wTexto);
    t.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    auto *x = t.findChild<QToolButton *>(QLatin1String(wBotao));
    QTRY_VERIFY_WITH_TIMEOUT(x->isEnabled(), 5000);
    x->click();
  };
  // a cancel that does not reach the server ends in the server's own time limit instead of a hang
  Clicar(wPG ? QStringLiteral("SET lock_timeout = '20s'") : QStringLiteral("SET SESSION lock_wait_timeout = 20"),
         "btExec_SQL");
  // The session's lock limit is 20 s, so finishing within 15 s shows that the cancel ended the
  // wait, not the limit.
  QElapsedTimer wRelogio;
  wRelogio.start();
  bool wVisto = false;
  // The helper is handed the wait dialog. The callback records that it appeared and checks its
  // label.
  teste::TCancelar_Espera wCancelar([&wVisto](QProgressDialog &d) {
    wVisto = true;
    EXPECT_EQ(d.labelText(), QStringLiteral("Aguardando o servidor de banco de dados..."));
  });
  if (k.wGrade)
    Clicar(QStringLiteral("SELECT id FROM %1").arg(wTabela), "btOpen_SQL");
  else
    Clicar(QStringLiteral("UPDATE %1 SET id = 2;\nINSERT INTO %1 VALUES (3);").arg(wTabela), "btExec_SQL");
  // Stopped before the next statements so that they are not cancelled too.
  wCancelar.Parar();
  EXPECT_TRUE(wVisto);
  EXPECT_LT(wRelogio.elapsed(), 15000);
  const QStringList wErros = b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  // The grid's query reports as s04 and a script as s01. Each is followed by a blank line and then
  // the server's text.
  const QString wCodigo = k.wGrade ? QStringLiteral("(s04):\r\n\r\n") : QStringLiteral("(s01):\r\n\r\n");
  EXPECT_TRUE(wErros[0].contains(wCodigo)) << wErros[0].toStdString();
  // the server's own words for a cancelled statement
  const QString wServidor = wPG ? QStringLiteral("canceling statement due to user request")
                                : QStringLiteral("Query execution was interrupted");
  EXPECT_TRUE(wErros[0].contains(wServidor)) << wErros[0].toStdString();
  // The first of the two statements is named, so the INSERT was never sent.
  if (!k.wGrade) EXPECT_TRUE(wErros[0].contains(QStringLiteral("Comando 1 de 2 (linha 1)"))) << wErros[0].toStdString();
  EXPECT_FALSE(t.Modelo().Ativo());
  // Releases the other session's lock. The result is ignored because nothing after this depends on
  // it.
  o.exec(wPG ? QStringLiteral("COMMIT") : QStringLiteral("UNLOCK TABLES"));
  // The session serves the next statements at once: nothing of the cancelled one ran.
  Clicar(QStringLiteral("INSERT INTO %1 VALUES (4)").arg(wTabela), "btExec_SQL");
  Clicar(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(wTabela), "btOpen_SQL");
  // Still one error, and the rows 1 and 4 show that neither the UPDATE to 2 nor the INSERT of 3
  // took effect.
  EXPECT_EQ(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1)
      << b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  ASSERT_EQ(t.Modelo().Linhas_Lidas(), 2);
  EXPECT_EQ(t.Modelo().Linha(0)[0].toInt(), 1);
  EXPECT_EQ(t.Modelo().Linha(1)[0].toInt(), 4);
}

// A statement that ends without an error although the user cancelled it (MariaDB cuts a SLEEP short
// and calls it done; a PL/pgSQL block may catch the cancel) still stops the script there: the next
// statement is not sent, and the console says why.
class Console_Cancelado : public testing::TestWithParam<TLugar> {};

TEST_P(Console_Cancelado, TheScriptStopsAlsoWhenTheCancelledStatementEndsWithoutError) {
  const bool wPG = E_PG(GetParam());
  if (qEnvironmentVariableIsEmpty(wPG ? "QUADRIVO_TEST_PG" : "QUADRIVO_TEST_MYSQL"))
    GTEST_SKIP() << "test servers not set: source scripts/servers.sh and run servidores_iniciar";
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
  if (E_Remota(GetParam())) GTEST_SKIP() << "quadrivo-remotedb is not built";
#endif
  TLugar_Teste b(GetParam());
  b.wServicos.wEstado.wDireitos = QStringLiteral("350.SQ-350.SE-");
  TkvSQL t(b.wServicos, b.wDados);
  ASSERT_TRUE(t.Inicializa_Modulo());
  // No callback: the helper only cancels.
  teste::TCancelar_Espera wCancelar;
  // Both end without an error when cancelled. The PL/pgSQL block catches query_canceled, and
  // MariaDB's SLEEP returns early.
  const QString wEspera =
      wPG ? QStringLiteral("DO $$ BEGIN PERFORM pg_sleep(3); EXCEPTION WHEN query_canceled THEN NULL; END $$;")
          : QStringLiteral("DO SLEEP(3);");
  t.findChild<TEditor_SQL *>(QStringLiteral("edSQL"))
      ->setPlainText(wEspera + QStringLiteral("\nCREATE TABLE %1.depois (id int);").arg(b.wNome));
  t.findChild<QTimer *>(QStringLiteral("Timer1"))->start();
  auto *x = t.findChild<QToolButton *>(QStringLiteral("btExec_SQL"));
  QTRY_VERIFY_WITH_TIMEOUT(x->isEnabled(), 5000);
  x->click();
  wCancelar.Parar();
  const QStringList wErros = b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
  // If the count is wrong, the information dialogs show what the console said instead.
  ASSERT_EQ(wErros.size(), 1) << b.wServicos.wDialogos.Textos(TTipo_Dialogo::Informacao).join(u'\n').toStdString();
  EXPECT_TRUE(wErros[0].contains(QStringLiteral("(s01):\r\n\r\n"))) << wErros[0].toStdString();
  EXPECT_TRUE(wErros[0].contains(QStringLiteral("Script cancelado pelo usuário antes deste comando")))
      << wErros[0].toStdString();
  EXPECT_TRUE(wErros[0].contains(QStringLiteral("Comando 2 de 2 (linha 2)"))) << wErros[0].toStdString();
  QSqlQuery o(b.wAdmin.Banco());
  // Checked through the admin connection. table_schema is the schema on PostgreSQL and the
  // database on MariaDB, which both carry b.wNome.
  ASSERT_TRUE(o.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = '%1' "
                                    "AND table_name = 'depois'")
                         .arg(b.wNome)));
  ASSERT_TRUE(o.next());
  // Zero: the second statement, which creates "depois", was never sent.
  EXPECT_EQ(o.value(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lugares, Console_Cancelado,
                         testing::Values(TLugar::PostgreSQL, TLugar::MariaDB, TLugar::Remota_PostgreSQL,
                                         TLugar::Remota_MariaDB),
                         [](const auto &i) {
                           return std::string(E_Remota(i.param) ? "Remota_" : "Direta_") +
                                  (E_PG(i.param) ? "PostgreSQL" : "MariaDB");
                         });

// Through the remote server the session's request waits the same way; its Cancelar goes to the server
// for the session, which cancels the statement on its connection.
INSTANTIATE_TEST_SUITE_P(Lugares, Console_Espera,
                         testing::Values(TCaso_Espera{"PostgreSQL_Script", TLugar::PostgreSQL, false},
                                         TCaso_Espera{"PostgreSQL_Grade", TLugar::PostgreSQL, true},
                                         TCaso_Espera{"MariaDB_Script", TLugar::MariaDB, false},
                                         TCaso_Espera{"MariaDB_Grade", TLugar::MariaDB, true},
                                         TCaso_Espera{"Remota_PostgreSQL_Script", TLugar::Remota_PostgreSQL, false},
                                         TCaso_Espera{"Remota_PostgreSQL_Grade", TLugar::Remota_PostgreSQL, true},
                                         TCaso_Espera{"Remota_MariaDB_Script", TLugar::Remota_MariaDB, false},
                                         TCaso_Espera{"Remota_MariaDB_Grade", TLugar::Remota_MariaDB, true}),
                         [](const auto &i) { return std::string(i.param.wNome); });

}  // namespace
