// The direct connection's streaming cursor on a real PostgreSQL server: the server's types reach
// the export with their classes, and a statement that fails half-way through its rows fails the
// export without touching the old file.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Regional.h"
#include "data/kv_Sistema_BD.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"

namespace {

class Cursor_PostgreSQL : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    ASSERT_TRUE(p);
    wConexao.Configurar(*p);
    wConexao.Conectar();
    Definir_Regional(TRegional::Pt_BR());
  }
  void TearDown() override { Definir_Regional(wAnterior); }
  QByteArray Ler(const QString &f) {
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::ReadOnly));
    return a.readAll();
  }

  const TRegional wAnterior = Regional();
  TConexao_Direta wConexao;
  QTemporaryDir wPasta;
};

const char *const cTipos =
    "SELECT 7::int2 AS a, -8::int4 AS b, 9223372036854775807::int8 AS c, 1.25::float4 AS d, 2.5::float8 AS e, "
    "1234.56::numeric(10,2) AS f, true AS g, DATE '2026-03-05' AS h, TIME '06:07:08' AS i, "
    "TIMESTAMP '2026-03-05 06:07:08' AS j, 'ab\"c'::varchar(10) AS k, 'memo'::text AS l, '\\x01'::bytea AS m, "
    "NULL::int4 AS n, NULL::text AS o";

TEST_F(Cursor_PostgreSQL, ServerTypesReachTheExportWithTheirClasses) {
  TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cTipos));
  const QString wArquivo = wPasta.filePath(QStringLiteral("t.CSV"));
  ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras()), QString());
  // The single-precision float keeps its fraction, the 64-bit integer is exact, the blob has no
  // piece, NULLs are empty pieces.
  EXPECT_EQ(Ler(wArquivo),
            QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"n\",\"o\"\r\n"
                       "7,-8,9223372036854775807,\"1,25\",\"2,5\",\"1234,56\",TRUE,20260305,060708,"
                       "20260305 060708,\"ab\"\"c\",\"memo\",,\r\n"));
  TCursor_Qt_SQL wTexto(wConexao.Banco(), QString::fromLatin1(cTipos));
  const QString wTxt = wPasta.filePath(QStringLiteral("t.TXT"));
  ASSERT_EQ(Exportar_Resultado(wTexto, wTxt, mdTexto, TMascaras()), QString());
  const QList<QByteArray> l = Ler(wTxt).split('\n');
  ASSERT_GE(l.size(), 2);
  EXPECT_EQ(l[1].toStdString(),
            std::string("              7              -8 9.223.372.036.854.775.807                  1,25"
                        "                   2,5              1.234,56 TRUE  05/03/2026 06:07:08 05/03/2026 06:07:08 "
                        "ab\"c        memo") +
                std::string(1 + 15 + 1, ' ') + "\r");  // NULL integer: blanks; NULL memo: nothing
}

TEST_F(Cursor_PostgreSQL, AStatementFailingMidResultFailsTheExportAndKeepsTheOldFile) {
  const QString wArquivo = wPasta.filePath(QStringLiteral("q.CSV"));
  {
    QFile f(wArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
  }
  // The division fails past the first block the cursor reads.
  const int n = TCursor_Qt_SQL::wBloco + 10;
  TCursor_Qt_SQL wCursor(
      wConexao.Banco(), QStringLiteral("SELECT 10 / (%1 - i) AS q FROM generate_series(1, %2) AS i").arg(n - 5).arg(n));
  const TErro e = Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras());
  EXPECT_TRUE(e.contains(QStringLiteral("division by zero"))) << e.toStdString();
  EXPECT_EQ(Ler(wArquivo), QByteArray("antigo"));
}

TEST_F(Cursor_PostgreSQL, RowsComeInBlocksAndTheConnectionIsFreeAfterwards) {
  const int n = 2 * TCursor_Qt_SQL::wBloco + 3;
  {
    TCursor_Qt_SQL wCursor(wConexao.Banco(), QStringLiteral("SELECT i FROM generate_series(1, %1) AS i;").arg(n));
    QList<QVariant> l;
    int wLidas = 0;
    while (wCursor.Proxima(l)) EXPECT_EQ(l[0].toInt(), ++wLidas);
    EXPECT_EQ(wLidas, n);
  }
  {
    TCursor_Qt_SQL wMeio(wConexao.Banco(), QStringLiteral("SELECT 1 AS a FROM generate_series(1, %1)").arg(n));
    QList<QVariant> l;
    ASSERT_TRUE(wMeio.Proxima(l));  // left in the middle: its transaction ends with it
  }
  // Not a query: runs as it is, no rows.
  TCursor_Qt_SQL wComando(wConexao.Banco(), QStringLiteral("SET search_path TO public"));
  QList<QVariant> l;
  EXPECT_FALSE(wComando.Proxima(l));
  QSqlQuery q(wConexao.Banco());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1 FROM pg_cursors")));
  EXPECT_FALSE(q.next()) << "no cursor left open";
}

TEST_F(Cursor_PostgreSQL, ABadStatementRaisesWithTheServersMessage) {
  try {
    TCursor_Qt_SQL wCursor(wConexao.Banco(), QStringLiteral("SELECT * FROM tabela_que_nao_existe"));
    FAIL() << "no error";
  } catch (const TErro_Dados &e) {
    EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("tabela_que_nao_existe"))) << e.Mensagem().toStdString();
  }
}

}  // namespace
