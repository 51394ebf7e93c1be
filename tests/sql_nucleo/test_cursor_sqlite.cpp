// The stepping cursor of the local test database: the same payloads as the test database's own
// dataset for every kind of value, the statement run once however often the rows are read again,
// rows stepped as they are read, the session left free for the next statement, and the rows as the
// text forms of their fields for the exports.
#include <gtest/gtest.h>

#include "banco_teste/kv_Banco_Teste.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Cursor_SQLite.h"

namespace {

QList<QList<QVariant>> Ler_Tudo(TCursor_Linhas &c) {
  QList<QList<QVariant>> r;
  QList<QVariant> l;
  while (c.Proxima(l)) r.append(l);
  return r;
}

// Every declared type the program's tables use, values that do not fit their column (numbers in
// text columns, text in number columns), NULLs, blobs, civil dates and a column without a declared
// type whose first values are NULL.
const char *const cMisturada =
    "CREATE TABLE m (i INTEGER, g BIGINT, r DOUBLE, d DECIMAL(12,2), t VARCHAR(30), x TEXT, b BOOLEAN, "
    "h TIMESTAMP, dt DATE, o BLOB);\n"
    "INSERT INTO m VALUES (1, 9223372036854775807, 1.5, 10.25, 'ação', 'memo', 1, '2018-11-04 00:30:00', "
    "'2026-03-05', x'00ff');\n"
    "INSERT INTO m VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n"
    "INSERT INTO m VALUES ('sete', 2.5, 'x', 'y', 42, 1.5, 'S', 'não é data', 45000.5, 'texto');\n"
    "INSERT INTO m VALUES (3000000000, -1, 0, 0, '', x'41', 0, 2461000.25, '2026-02-31', '');\n";

TEST(Cursor_SQLite, GivesTheDatasetsPayloadsForEveryKindOfValue) {
  TBanco_Teste b;
  b.Executar_Script(QString::fromUtf8(cMisturada));
  const QString wConsulta = QStringLiteral("SELECT *, CASE WHEN i = 1 THEN NULL ELSE i END AS sem_tipo FROM m");
  std::unique_ptr<TConsulta> d = b.Nova_Consulta();
  d->Abrir_Texto(wConsulta);
  TCursor_Consulta wDataset(*d);
  const QList<QList<QVariant>> wEsperado = Ler_Tudo(wDataset);
  TCursor_SQLite c(b.Handle(), wConsulta);
  const QList<QList<QVariant>> wLido = Ler_Tudo(c);
  ASSERT_EQ(wLido.size(), 4);
  ASSERT_EQ(c.Campos().size(), d->Campos().size());
  for (int k = 0; k < c.Campos().size(); ++k) {
    SCOPED_TRACE(d->Campos()[k].wNome.toStdString());
    EXPECT_EQ(c.Campos()[k].wNome, d->Campos()[k].wNome);
    EXPECT_EQ(c.Campos()[k].wTipo, d->Campos()[k].wTipo);
    EXPECT_EQ(c.Campos()[k].wTamanho, d->Campos()[k].wTamanho);
    EXPECT_EQ(c.Campos()[k].wDecimais, d->Campos()[k].wDecimais);
    EXPECT_EQ(c.Campos()[k].wTipo_Declarado, d->Campos()[k].wTipo_Declarado);
    for (int i = 0; i < wLido.size(); ++i) {
      const QVariant &a = wLido[i][k], &e = wEsperado[i][k];
      EXPECT_EQ(a.metaType(), e.metaType()) << "row " << i;
      EXPECT_EQ(a, e) << "row " << i << ": " << a.toString().toStdString() << " / " << e.toString().toStdString();
    }
  }
  // the civil date-time of a gap hour elsewhere keeps its fields
  EXPECT_EQ(wLido[0][7].toDateTime().time(), QTime(0, 30));
  // read again from the first row: the same payloads
  ASSERT_TRUE(c.Recomecar());
  EXPECT_EQ(Ler_Tudo(c), wLido);
}

// A statement runs once, whoever reads its rows again: inserted rows, random values.
TEST(Cursor_SQLite, RowsReadAgainComeFromTheOneRun) {
  TBanco_Teste b;
  b.Executar_Script(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nome VARCHAR(10))"));
  const char *const wCasos[] = {
      "INSERT INTO t (nome) VALUES ('a'), ('b') RETURNING id, nome",
      "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 1000) SELECT g, random() FROM s",
  };
  for (const char *wTexto : wCasos) {
    SCOPED_TRACE(wTexto);
    TCursor_SQLite c(b.Handle(), QString::fromLatin1(wTexto));
    QList<QVariant> l;
    ASSERT_TRUE(c.Proxima(l));
    ASSERT_TRUE(c.Recomecar());
    const QList<QList<QVariant>> wPrimeira = Ler_Tudo(c);
    ASSERT_TRUE(c.Recomecar());
    EXPECT_EQ(Ler_Tudo(c), wPrimeira);
    // a reader taken back to row 1 goes on from there
    c.Retomar(1);
    ASSERT_TRUE(c.Proxima(l));
    EXPECT_EQ(l, wPrimeira[1]);
  }
  std::unique_ptr<TConsulta> q = b.Nova_Consulta();
  q->Abrir_Texto(QStringLiteral("SELECT count(*) FROM t"));
  EXPECT_EQ(q->Valor(0).toInt(), 2) << "the INSERT ran once";
}

// Rows are stepped as they are read: a row that fails past the first ones fails only when it is read.
TEST(Cursor_SQLite, RowsAreSteppedAsTheyAreRead) {
  TBanco_Teste b;
  TCursor_SQLite c(b.Handle(), QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s "
                                              "WHERE g < 1000) SELECT CASE WHEN g < 500 THEN g "
                                              "ELSE abs(-9223372036854775807 - 1) END AS n FROM s"));
  QList<QVariant> l;
  for (int i = 1; i < 500; ++i) {
    ASSERT_TRUE(c.Proxima(l));
    ASSERT_EQ(l[0].toInt(), i);
  }
  EXPECT_THROW(c.Proxima(l), TErro_Dados);
  EXPECT_FALSE(c.Proxima(l));
  // the rows read before the failure are still read again
  ASSERT_TRUE(c.Recomecar());
  EXPECT_EQ(Ler_Tudo(c).size(), 499);
}

// The statements before the last run first; the last one's rows are the cursor's; the console's text
// binds nothing.
TEST(Cursor_SQLite, TheLastStatementOfTheTextGivesTheRows) {
  TBanco_Teste b;
  TCursor_SQLite c(b.Handle(), QStringLiteral("CREATE TEMP TABLE x AS SELECT 1 AS a; INSERT INTO x VALUES (2);\n"
                                              "SELECT a FROM x ORDER BY a; -- fim"));
  QList<QList<QVariant>> r = Ler_Tudo(c);
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[1][0].toInt(), 2);
  TCursor_SQLite wSem_Linhas(b.Handle(), QStringLiteral("DELETE FROM x"));
  EXPECT_TRUE(wSem_Linhas.Campos().isEmpty());
  QList<QVariant> l;
  EXPECT_FALSE(wSem_Linhas.Proxima(l));
  TCursor_SQLite wVazia(b.Handle(), QStringLiteral("SELECT a FROM x"));
  EXPECT_FALSE(wVazia.Proxima(l)) << "the DELETE ran when its cursor was made";
  EXPECT_THROW(TCursor_SQLite(b.Handle(), QStringLiteral("SELECT :a")), TErro_Dados);
  EXPECT_THROW(TCursor_SQLite(b.Handle(), QStringLiteral("SELECT * FROM falta")), TErro_Dados);
}

// A result half read holds nothing the session's next statement waits on once it is let go: the
// table it reads can be dropped, and the cursor still gives every row.
TEST(Cursor_SQLite, ALetGoResultLeavesTheSessionFree) {
  TBanco_Teste b;
  b.Executar_Script(
      QStringLiteral("CREATE TABLE g AS WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 "
                     "FROM s WHERE g < 3000) SELECT g FROM s"));
  TCursor_SQLite c(b.Handle(), QStringLiteral("SELECT g FROM g"));
  QList<QVariant> l;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(c.Proxima(l));
  EXPECT_THROW(b.Executar_Script(QStringLiteral("DROP TABLE g")), TErro_Dados) << "the statement is pending";
  c.Soltar_Sessao();
  b.Executar_Script(QStringLiteral("DROP TABLE g"));
  int n = 300;
  while (c.Proxima(l)) ASSERT_EQ(l[0].toInt(), ++n);
  EXPECT_EQ(n, 3000);
  ASSERT_TRUE(c.Recomecar());
  EXPECT_EQ(Ler_Tudo(c).size(), 3000);
}

// The rows as text for the server-text writers: each field's form by its declared type (PostgreSQL's
// OIDs), the values as the test database keeps them (a time on 30 December 1899 as its time alone),
// a row with a value of another kind than its column's as its values, and Recomecar back to Proxima.
TEST(Cursor_SQLite, RowsComeAsTextInTheFormsOfTheirFields) {
  TBanco_Teste b;
  b.Executar_Script(QStringLiteral(
      "CREATE TABLE f (i INTEGER, r DOUBLE, t VARCHAR(5), b BOOLEAN, d DATE, h TIME, m TIMESTAMP, o BLOB);"
      "INSERT INTO f VALUES (-7, 0.1, 'ação', ' s ', '2018-11-04 00:00:00', '1899-12-30 10:20:30', "
      "'2018-11-04T00:30:00.5', x'01');"
      "INSERT INTO f VALUES ('sete', NULL, NULL, NULL, NULL, NULL, NULL, NULL);"));
  TCursor_SQLite c(b.Handle(), QStringLiteral("SELECT * FROM f"));
  QList<unsigned> t;
  ASSERT_TRUE(c.Texto_Servidor(t));
  EXPECT_EQ(t, (QList<unsigned>{20, 701, 25, 16, 1082, 1083, 1114, 17}));
  ASSERT_TRUE(c.Abrir_Texto());
  ASSERT_TRUE(c.Campos_Diretos());
  QList<std::pair<const char *, int>> v;
  QList<QVariant> l;
  ASSERT_TRUE(c.Campos_Texto(v));
  EXPECT_FALSE(c.Linha_Geral(l));
  QStringList s;
  for (const auto &[p, n] : v) s << (p ? QString::fromUtf8(p, n) : QStringLiteral("NULL"));
  EXPECT_EQ(s, QStringList({QStringLiteral("-7"), QStringLiteral("0.1"), QStringLiteral("ação"), QStringLiteral("t"),
                            QStringLiteral("2018-11-04"), QStringLiteral("10:20:30"),
                            QStringLiteral("2018-11-04 00:30:00.500"), QString()}));
  ASSERT_TRUE(c.Campos_Texto(v));
  ASSERT_TRUE(c.Linha_Geral(l));
  EXPECT_EQ(l[0], QVariant(QStringLiteral("sete")));
  EXPECT_FALSE(l[1].isValid());
  EXPECT_FALSE(c.Campos_Texto(v));
  ASSERT_TRUE(c.Recomecar());
  EXPECT_FALSE(c.Campos_Diretos());
  ASSERT_TRUE(c.Proxima(l));
  EXPECT_EQ(l[0].toInt(), -7);
}

}  // namespace
