// The script splitter of the SQL console and the remote server: where statements end, and where they
// do not, by each system's own rules; and the one-statement check of the remote server.
#include <gtest/gtest.h>

#include "remotedb/kv_Script_SQL.h"
#include "test_support.h"

namespace {

struct TCaso {
  const char *wNome;
  const char *wScript;
  std::vector<const char *> wComandos;
  TDialeto_Script wDialeto = TDialeto_Script::Padrao;
};

const TCaso cCasos[] = {
    {"plain", "SELECT 1; SELECT 2;\n  SELECT 3  ", {"SELECT 1", "SELECT 2", "SELECT 3"}},
    {"empty statements and comments alone are dropped", " ; ;\n-- nada\n/* nada */;", {}},
    {"semicolon in quotes",
     "INSERT INTO t VALUES ('a;b', 'it''s;'); SELECT \"x;y\" FROM t",
     {"INSERT INTO t VALUES ('a;b', 'it''s;')", "SELECT \"x;y\" FROM t"}},
    {"semicolon in comments, leading comments left out",
     "SELECT 1 -- a;b\n; /* c;d */ SELECT 2",
     {"SELECT 1 -- a;b", "SELECT 2"}},
    {"nested block comments", "/* a /* b; */ c; */ SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"},
     TDialeto_Script::PostgreSQL},
    {"dollar quoting",
     "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql; SELECT f()",
     {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql", "SELECT f()"},
     TDialeto_Script::PostgreSQL},
    {"tagged dollar quoting with $$ inside",
     "DO $corpo$ BEGIN PERFORM $$;$$; END $corpo$; SELECT 1",
     {"DO $corpo$ BEGIN PERFORM $$;$$; END $corpo$", "SELECT 1"},
     TDialeto_Script::PostgreSQL},
    {"a $ inside a name or a parameter is no quote",
     "SELECT a$b$ FROM t; SELECT $1; SELECT 2",
     {"SELECT a$b$ FROM t", "SELECT $1", "SELECT 2"},
     TDialeto_Script::PostgreSQL},
    {"trigger body",
     "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = n + 1; DELETE FROM v; END; SELECT 1",
     {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = n + 1; DELETE FROM v; END", "SELECT 1"}},
    {"procedure with IF, LOOP and CASE",
     "CREATE PROCEDURE p() BEGIN IF x THEN SET y = CASE WHEN z THEN 1 ELSE 2 END; END IF; "
     "l: LOOP LEAVE l; END LOOP; CASE a WHEN 1 THEN SELECT 1; END CASE; BEGIN SELECT 2; END; END; CALL p()",
     {"CREATE PROCEDURE p() BEGIN IF x THEN SET y = CASE WHEN z THEN 1 ELSE 2 END; END IF; "
      "l: LOOP LEAVE l; END LOOP; CASE a WHEN 1 THEN SELECT 1; END CASE; BEGIN SELECT 2; END; END",
      "CALL p()"},
     TDialeto_Script::MySQL},
    {"BEGIN of a transaction is no block",
     "BEGIN; INSERT INTO t VALUES (1); COMMIT; BEGIN TRANSACTION; END",
     {"BEGIN", "INSERT INTO t VALUES (1)", "COMMIT", "BEGIN TRANSACTION", "END"}},
    {"begin inside a name is no block", "SELECT begin_date FROM t; SELECT 2", {"SELECT begin_date FROM t", "SELECT 2"}},
    {"anonymous block",
     "DECLARE n INT; BEGIN n := 1; END; SELECT 1",
     {"DECLARE n INT", "BEGIN n := 1; END", "SELECT 1"}},
    {"E string with a backslash",
     "SELECT E'a\\';b'; SELECT 'c\\'; SELECT 3",
     {"SELECT E'a\\';b'", "SELECT 'c\\'", "SELECT 3"},
     TDialeto_Script::PostgreSQL},
    {"MySQL backslash escapes, double quotes, # comments",
     "SELECT 'a\\';b', \"c\\\";d\"; # x;y\nSELECT `e;f`",
     {"SELECT 'a\\';b', \"c\\\";d\"", "SELECT `e;f`"},
     TDialeto_Script::MySQL},
    {"unterminated quote runs to the end", "SELECT 1; SELECT 'abc; SELECT 2", {"SELECT 1", "SELECT 'abc; SELECT 2"}},
    // PostgreSQL
    {"PostgreSQL: a column named begin is a name",
     "CREATE TABLE t (begin int); INSERT INTO missing VALUES (1); SELECT 3",
     {"CREATE TABLE t (begin int)", "INSERT INTO missing VALUES (1)", "SELECT 3"}, TDialeto_Script::PostgreSQL},
    {"PostgreSQL: BEGIN ATOMIC body with CASE",
     "CREATE FUNCTION f(a int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN a > 0 THEN 1 ELSE 2 END; "
     "SELECT 3; END; SELECT f(1)",
     {"CREATE FUNCTION f(a int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN a > 0 THEN 1 ELSE 2 END; "
      "SELECT 3; END",
      "SELECT f(1)"},
     TDialeto_Script::PostgreSQL},
    {"PostgreSQL: labels named case or begin inside a body open nothing",
     "CREATE PROCEDURE p() LANGUAGE sql BEGIN ATOMIC SELECT 1 AS case, t.begin atomic FROM t; END; DROP TABLE t",
     {"CREATE PROCEDURE p() LANGUAGE sql BEGIN ATOMIC SELECT 1 AS case, t.begin atomic FROM t; END", "DROP TABLE t"},
     TDialeto_Script::PostgreSQL},
    {"PostgreSQL: transaction BEGIN and DO block",
     "BEGIN; DO $$ BEGIN RAISE NOTICE 'a;b'; END $$; COMMIT",
     {"BEGIN", "DO $$ BEGIN RAISE NOTICE 'a;b'; END $$", "COMMIT"}, TDialeto_Script::PostgreSQL},
    {"PostgreSQL: a backslash ends nothing in a standard string", "SELECT 'c:\\'; SELECT 2",
     {"SELECT 'c:\\'", "SELECT 2"}, TDialeto_Script::PostgreSQL},
    {"PostgreSQL: brackets and backquotes are no quotes", "SELECT a[1]; SELECT `x;y`",
     {"SELECT a[1]", "SELECT `x", "y`"}, TDialeto_Script::PostgreSQL},
    // MySQL / MariaDB
    {"MySQL: flat comments", "/* a /* b */ SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}, TDialeto_Script::MySQL},
    {"MySQL: executable comments of a dump are statements",
     "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n/*M!100616 SET NOTE_VERBOSITY=0 */;\n"
     "/* plain */ SELECT 1 /*!50000 , 2 */;",
     {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */", "/*M!100616 SET NOTE_VERBOSITY=0 */",
      "SELECT 1 /*!50000 , 2 */"},
     TDialeto_Script::MySQL},
    {"MySQL: DELIMITER",
     "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END //\nDELIMITER ;\nCALL p();\ndelimiter $$\n"
     "SELECT 3$$",
     {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "CALL p()", "SELECT 3"}, TDialeto_Script::MySQL},
    {"MySQL: -- needs a blank after it", "SELECT 1--1; SELECT 2 -- x;y\n; SELECT 3 --\n;",
     {"SELECT 1--1", "SELECT 2 -- x;y", "SELECT 3 --"}, TDialeto_Script::MySQL},
    {"MySQL: a column named begin, and BEGIN NOT ATOMIC",
     "CREATE TABLE t (begin INT); BEGIN NOT ATOMIC SELECT 1; SELECT 2; END; BEGIN; START TRANSACTION",
     {"CREATE TABLE t (begin INT)", "BEGIN NOT ATOMIC SELECT 1; SELECT 2; END", "BEGIN", "START TRANSACTION"},
     TDialeto_Script::MySQL},
    // SQL Server
    {"SQL Server: GO ends batches, not the semicolon",
     "CREATE TABLE t (x int); INSERT INTO t VALUES (1)\nGO\nSELECT [a;b] FROM t /* x /* y */ ; */\n  go 2 -- twice\n"
     "SELECT 'GO'\nGOTO x",
     {"CREATE TABLE t (x int); INSERT INTO t VALUES (1)", "SELECT [a;b] FROM t /* x /* y */ ; */",
      "SELECT 'GO'\nGOTO x"},
     TDialeto_Script::SQL_Server},
    // SQLite and the local test database
    {"SQLite: flat comments and a column named begin",
     "/* a /* b */ SELECT 1; CREATE TABLE t (begin INT); SELECT 2",
     {"SELECT 1", "CREATE TABLE t (begin INT)", "SELECT 2"}},
    {"parameter markers and casts stay as written",
     "SELECT :NOME, x::int FROM t; SELECT 1",
     {"SELECT :NOME, x::int FROM t", "SELECT 1"}},
};

class Script_SQL : public testing::TestWithParam<TCaso> {};

TEST_P(Script_SQL, SplitsWhereStatementsEnd) {
  const TCaso &c = GetParam();
  QStringList wEsperado;
  for (const char *s : c.wComandos) wEsperado << QString::fromUtf8(s);
  QStringList wObtido;
  for (const TComando_Script &k : Dividir_Script(QString::fromUtf8(c.wScript), c.wDialeto)) wObtido << k.wTexto;
  EXPECT_EQ(wObtido, wEsperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Script_SQL, testing::ValuesIn(cCasos), [](const auto &i) {
  std::string n;
  for (const char *p = i.param.wNome; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST(Script_SQL_Linhas, EachStatementKnowsTheLineItBeginsOn) {
  const QString wScript = QStringLiteral(
      "-- header\n"
      "SELECT 1;\n"
      "CREATE FUNCTION f() RETURNS int AS $$\n"
      "BEGIN\n"
      "  RETURN 1;\n"
      "END;\n"
      "$$ LANGUAGE plpgsql;\n"
      "/* two\n lines */ SELECT 'a\nb'; SELECT\n"
      "3;");
  const QList<TComando_Script> c = Dividir_Script(wScript, TDialeto_Script::PostgreSQL);
  ASSERT_EQ(c.size(), 4);
  EXPECT_EQ(c[0].wLinha, 2);
  EXPECT_EQ(c[1].wLinha, 3);
  EXPECT_EQ(c[2].wLinha, 9);  // where its text begins, after the comment
  EXPECT_EQ(c[3].wLinha, 10);
}

// The remote server's check: every real second statement refused, every single one taken, in both
// readings of a backslash.
TEST(Script_SQL_Um_Comando, RefusesEverySecondStatementAndTakesEverySingleOne) {
  const struct {
    TDialeto_Script d;
    const char *wTexto;
    bool wMais;
  } wCasos[] = {
      {TDialeto_Script::PostgreSQL, "SELECT $a$'$a$; DROP TABLE t; --'", true},
      {TDialeto_Script::PostgreSQL, "SELECT E'\\''; DROP TABLE t; --'", true},
      {TDialeto_Script::PostgreSQL, "SELECT '\\''; DROP TABLE t; --'", true},  // standard_conforming_strings off
      {TDialeto_Script::PostgreSQL, "SELECT 1; SELECT 2", true},
      {TDialeto_Script::PostgreSQL, "SELECT 1 /* ; */ -- ;\n;", false},
      {TDialeto_Script::PostgreSQL, "SELECT E'c\\';d'", false},
      {TDialeto_Script::PostgreSQL,
       "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql", false},
      {TDialeto_Script::PostgreSQL, "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; END", false},
      {TDialeto_Script::PostgreSQL,
       "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1 case FROM t; END; DROP TABLE t", true},
      {TDialeto_Script::PostgreSQL, "CREATE TABLE t (begin int)", false},
      {TDialeto_Script::PostgreSQL, "/* a /* b; */ c; */ SELECT 1", false},
      {TDialeto_Script::MySQL, "SELECT '\\''; DROP TABLE t; -- '", true},
      {TDialeto_Script::MySQL, "SELECT 'a''b'; DROP TABLE t", true},
      {TDialeto_Script::MySQL, "SELECT 1--1; DROP TABLE t", true},
      {TDialeto_Script::MySQL, "SELECT 1 /*!50000 ; DROP TABLE t */", true},
      {TDialeto_Script::MySQL, "/* a /* b */ SELECT 1; SELECT 2", true},
      {TDialeto_Script::MySQL, "SELECT 'a;b', \"c;d\", `e;f` # ;\n", false},
      {TDialeto_Script::MySQL, "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", false},
      {TDialeto_Script::Padrao, "SELECT [a;b], `c;d`", false},
      {TDialeto_Script::Padrao, "SELECT 1; SELECT 2", true},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wTexto);
    EXPECT_EQ(Mais_De_Um_Comando(QString::fromUtf8(c.wTexto), c.d), c.wMais);
  }
}

}  // namespace
