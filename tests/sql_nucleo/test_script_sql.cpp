// The script splitter of the SQL console: where statements end, and where they do not.
#include <gtest/gtest.h>

#include "sql/nucleo/kv_Script_SQL.h"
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
    {"nested block comments", "/* a /* b; */ c; */ SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
    {"dollar quoting",
     "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql; SELECT f()",
     {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql", "SELECT f()"}},
    {"tagged dollar quoting with $$ inside",
     "DO $corpo$ BEGIN PERFORM $$;$$; END $corpo$; SELECT 1",
     {"DO $corpo$ BEGIN PERFORM $$;$$; END $corpo$", "SELECT 1"}},
    {"a $ inside a name or a parameter is no quote",
     "SELECT a$b$ FROM t; SELECT $1; SELECT 2",
     {"SELECT a$b$ FROM t", "SELECT $1", "SELECT 2"}},
    {"trigger body",
     "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = n + 1; DELETE FROM v; END; SELECT 1",
     {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET n = n + 1; DELETE FROM v; END", "SELECT 1"}},
    {"procedure with IF, LOOP and CASE",
     "CREATE PROCEDURE p() BEGIN IF x THEN SET y = CASE WHEN z THEN 1 ELSE 2 END; END IF; "
     "l: LOOP LEAVE l; END LOOP; CASE a WHEN 1 THEN SELECT 1; END CASE; BEGIN SELECT 2; END; END; CALL p()",
     {"CREATE PROCEDURE p() BEGIN IF x THEN SET y = CASE WHEN z THEN 1 ELSE 2 END; END IF; "
      "l: LOOP LEAVE l; END LOOP; CASE a WHEN 1 THEN SELECT 1; END CASE; BEGIN SELECT 2; END; END",
      "CALL p()"}},
    {"BEGIN of a transaction is no block",
     "BEGIN; INSERT INTO t VALUES (1); COMMIT; BEGIN TRANSACTION; END",
     {"BEGIN", "INSERT INTO t VALUES (1)", "COMMIT", "BEGIN TRANSACTION", "END"}},
    {"begin inside a name is no block", "SELECT begin_date FROM t; SELECT 2", {"SELECT begin_date FROM t", "SELECT 2"}},
    {"anonymous block",
     "DECLARE n INT; BEGIN n := 1; END; SELECT 1",
     {"DECLARE n INT", "BEGIN n := 1; END", "SELECT 1"}},
    {"E string with a backslash",
     "SELECT E'a\\';b'; SELECT 'c\\'; SELECT 3",
     {"SELECT E'a\\';b'", "SELECT 'c\\'", "SELECT 3"}},
    {"MySQL backslash escapes, double quotes, # comments",
     "SELECT 'a\\';b', \"c\\\";d\"; # x;y\nSELECT `e;f`",
     {"SELECT 'a\\';b', \"c\\\";d\"", "SELECT `e;f`"},
     TDialeto_Script::MySQL},
    {"unterminated quote runs to the end", "SELECT 1; SELECT 'abc; SELECT 2", {"SELECT 1", "SELECT 'abc; SELECT 2"}},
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
  const QList<TComando_Script> c = Dividir_Script(wScript);
  ASSERT_EQ(c.size(), 4);
  EXPECT_EQ(c[0].wLinha, 2);
  EXPECT_EQ(c[1].wLinha, 3);
  EXPECT_EQ(c[2].wLinha, 9);  // where its text begins, after the comment
  EXPECT_EQ(c[3].wLinha, 10);
}

}  // namespace
