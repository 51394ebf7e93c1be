// The direct connection's streaming cursor on a real PostgreSQL server: the server's types reach
// the export with their classes, a statement that fails half-way through its rows fails the
// export without touching the old file, and the console's shared cursor read as the server's text
// (its next block fetched ahead) leaves the session free wherever it stops.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"
#include "exportacao_teste.h"
#include "formatos/kv_Regional.h"
#include "postgresql_teste.h"
#include "sql/nucleo/kv_Comando_PG.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Exportacao_PG.h"

namespace {

class Cursor_PostgreSQL : public teste::TTeste_PostgreSQL {
 protected:
  void SetUp() override {
    TTeste_PostgreSQL::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) Definir_Regional(TRegional::Pt_BR());
  }
};

const char *const cTipos =
    "SELECT 7::int2 AS a, -8::int4 AS b, 9223372036854775807::int8 AS c, 1.25::float4 AS d, 2.5::float8 AS e, "
    "1234.56::numeric(10,2) AS f, true AS g, DATE '2026-03-05' AS h, TIME '06:07:08' AS i, "
    "TIMESTAMP '2026-03-05 06:07:08' AS j, 'ab\"c'::varchar(10) AS k, 'memo'::text AS l, '\\x01'::bytea AS m, "
    "NULL::int4 AS n, NULL::text AS o";

TEST_F(Cursor_PostgreSQL, ServerTypesReachTheExportWithTheirClasses) {
  TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cTipos));
  const QString wArquivo = wPasta.filePath(QStringLiteral("t.CSV"));
  ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras()).wErro, QString());
  // The single-precision float keeps its fraction, the 64-bit integer is exact, the blob has no
  // piece, NULLs are empty pieces.
  EXPECT_EQ(Ler(wArquivo),
            QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"n\",\"o\"\r\n"
                       "7,-8,9223372036854775807,\"1,25\",\"2,5\",\"1234,56\",TRUE,20260305,060708,"
                       "20260305 060708,\"ab\"\"c\",\"memo\",,\r\n"));
  TCursor_Qt_SQL wTexto(wConexao.Banco(), QString::fromLatin1(cTipos));
  const QString wTxt = wPasta.filePath(QStringLiteral("t.TXT"));
  ASSERT_EQ(Exportar_Resultado(wTexto, wTxt, mdTexto, TMascaras()).wErro, QString());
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
  const QString e = Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras()).wErro;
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

// The session answers a statement at once, outside any transaction.
void Sessao_Livre(const QSqlDatabase &b) {
  QSqlQuery q(b);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT 41 + 1"))) << q.lastError().text().toStdString();
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 42);
  EXPECT_EQ(PQtransactionStatus(Conexao_Libpq(b)), PQTRANS_IDLE);
}

// The shared cursor's rows read as the server's text from row wDe + 1 on, at most to row wAte: each
// row's first field must be its number; the row read last.
int Ler_Texto(TCursor_Qt_SQL &c, int wDe, int wAte) {
  QList<std::pair<const char *, int>> v;
  int i = wDe;
  while (i < wAte && c.Campos_Texto(v)) {
    ++i;
    if (QByteArray(v[0].first, v[0].second).toInt() != i) {
      ADD_FAILURE() << "row " << i << " came as " << std::string(v[0].first, size_t(v[0].second));
      break;
    }
  }
  return i;
}

// The console's cursor read as the server's text, its next block fetched ahead, and left at any point:
// the session runs its next statement at once, and the rows read on or again are the cursor's own.
TEST_F(Cursor_PostgreSQL, TheSharedCursorsTextLeftAtAnyPointLeavesTheSessionFree) {
  const int n = 5 * 8192 + 17;
  const QString wSQL = QStringLiteral("SELECT i, md5(i::text) AS h FROM generate_series(1, %1) AS i").arg(n);
  enum class TParada { Nenhuma, Sessao, Recomecar, Retomar, Destruir };
  const struct {
    const char *wNome;
    int wLidas;
    TParada wParada;
  } cCasos[] = {
      {"read to its end", n, TParada::Nenhuma},
      {"another statement after the first row, then read on", 1, TParada::Sessao},
      {"another statement after three blocks, then read on", 3 * 8192, TParada::Sessao},
      {"read again from the first after two blocks and a row", 2 * 8192 + 1, TParada::Recomecar},
      {"the grid's place taken again after a block", 8192 + 5, TParada::Retomar},
      {"the cursor closed after a row", 1, TParada::Destruir},
  };
  for (const auto &k : cCasos) {
    SCOPED_TRACE(k.wNome);
    auto c = std::make_unique<TCursor_Qt_SQL>(wConexao.Banco(), wSQL, TSessao::Partilhada);
    QList<unsigned> wTipos;
    ASSERT_TRUE(c->Texto_Servidor(wTipos));
    ASSERT_TRUE(c->Abrir_Texto());
    ASSERT_TRUE(c->Campos_Diretos());
    int i = Ler_Texto(*c, 0, k.wLidas);
    ASSERT_EQ(i, k.wLidas);
    QList<QVariant> l;
    switch (k.wParada) {
      case TParada::Nenhuma:
        EXPECT_EQ(Ler_Texto(*c, i, n + 1), n);
        break;
      case TParada::Sessao:
        c->Soltar_Sessao();
        Sessao_Livre(wConexao.Banco());
        EXPECT_EQ(Ler_Texto(*c, i, n + 1), n);
        break;
      case TParada::Recomecar:
        ASSERT_TRUE(c->Recomecar());
        Sessao_Livre(wConexao.Banco());
        ASSERT_TRUE(c->Texto_Servidor(wTipos));
        ASSERT_TRUE(c->Abrir_Texto());
        EXPECT_EQ(Ler_Texto(*c, 0, n + 1), n);
        break;
      case TParada::Retomar:
        c->Retomar(i);
        Sessao_Livre(wConexao.Banco());
        ASSERT_TRUE(c->Proxima(l));
        EXPECT_EQ(l[0].toInt(), i + 1);
        break;
      case TParada::Destruir:
        c.reset();
        break;
    }
    Sessao_Livre(wConexao.Banco());
    if (c) {
      QList<std::pair<const char *, int>> v;
      EXPECT_FALSE(k.wParada != TParada::Retomar && c->Campos_Texto(v)) << "rows past the last";
    }
    c.reset();
    QSqlQuery q(wConexao.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1 FROM pg_cursors")));
    EXPECT_FALSE(q.next()) << "no cursor left open";
  }
}

// Inside the session's transaction the shared cursor's rows are made as they are fetched. A division
// by zero several blocks on, or a cancel while a FETCH waits, fails the export of each format with
// the server's message, keeps the old file and leaves no other; the session then runs its next
// statement at once.
TEST_F(Cursor_PostgreSQL, AnErrorOrACancelBlocksIntoTheSharedCursorFailsTheExportAndFreesTheSession) {
  const int wFalha = 60000;  // past seven blocks of the text and the grid's first block
  const struct {
    const char *wNome;
    QString wSQL;
    const char *wErro;
    bool wCancelar;
  } cFalhas[] = {
      {"division by zero",
       QStringLiteral("SELECT i, 10 / (%1 - i) AS q FROM generate_series(1, 100000) AS i").arg(wFalha),
       "division by zero", false},
      {"cancel during a FETCH",
       QStringLiteral("SELECT i, (CASE WHEN i = %1 THEN pg_sleep(30) END) IS NULL AS q "
                      "FROM generate_series(1, 100000) AS i")
           .arg(wFalha),
       "canceling statement due to user request", true},
  };
  const struct {
    const char *wNome;
    int wModo;
    const char *wArquivo;
  } cFormatos[] = {
      {"CSV", mdCSV, "q.CSV"}, {"TXT", mdTexto, "q.TXT"}, {"HTML", mdHTML, "q.HTML"}, {"XLSX", mdPlanilha, "q.xlsx"}};
  const QByteArray wURL = qEnvironmentVariable("QUADRIVO_TEST_PG").toUtf8();
  const int wPid = PQbackendPID(Conexao_Libpq(wConexao.Banco()));
  for (const auto &k : cFalhas)
    for (const auto &f : cFormatos) {
      SCOPED_TRACE(std::string(k.wNome) + ", " + f.wNome);
      const QString wArquivo = wPasta.filePath(QLatin1String(f.wArquivo));
      {
        QFile a(wArquivo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("antigo");
      }
      QSqlQuery q(wConexao.Banco());
      ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
      QString e;
      {
        TCursor_Qt_SQL c(wConexao.Banco(), k.wSQL, TSessao::Partilhada);
        QList<QVariant> l;
        ASSERT_TRUE(c.Proxima(l));  // the grid's first block
        ASSERT_TRUE(c.Recomecar());
        // the console's Cancelar, once the session waits in the sleep
        std::atomic<bool> wFim{false};
        std::thread wVigia;
        if (k.wCancelar)
          wVigia = std::thread([&, wCancelar = Cancelamento(wConexao.Banco(), wConexao.Parametros())] {
            PGconn *o = PQconnectdb(wURL.constData());
            const QByteArray s =
                "SELECT 1 FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND pid = " + QByteArray::number(wPid);
            while (!wFim && PQstatus(o) == CONNECTION_OK) {
              PGresult *r = PQexec(o, s.constData());
              const bool wDormindo = PQntuples(r) > 0;
              PQclear(r);
              if (wDormindo) {
                wCancelar();
                break;
              }
              QThread::msleep(20);
            }
            PQfinish(o);
          });
        e = Exportar_Resultado(c, wArquivo, f.wModo, TMascaras()).wErro;
        wFim = true;
        if (wVigia.joinable()) wVigia.join();
        EXPECT_TRUE(e.contains(QLatin1String(k.wErro))) << e.toStdString();
        EXPECT_EQ(PQtransactionStatus(Conexao_Libpq(wConexao.Banco())), PQTRANS_INERROR);
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK"))) << q.lastError().text().toStdString();
      }
      EXPECT_EQ(Ler(wArquivo), QByteArray("antigo"));
      EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files), QStringList{QLatin1String(f.wArquivo)});
      Sessao_Livre(wConexao.Banco());
      QFile::remove(wArquivo);
    }
}

TEST_F(Cursor_PostgreSQL, ABadStatementRaisesWithTheServersMessage) {
  try {
    TCursor_Qt_SQL wCursor(wConexao.Banco(), QStringLiteral("SELECT * FROM tabela_que_nao_existe"));
    FAIL() << "no error";
  } catch (const TErro_Dados &e) {
    EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("tabela_que_nao_existe"))) << e.Mensagem().toStdString();
  }
}

using teste::TSo_Linhas;

// Every server type the CSV export reads from the server's text, with the values where its forms
// end: 64-bit and 16-bit extremes, float4 and numeric fractions, a fraction exactly half-way in the
// twelfth place, numbers past 15 digits, infinities and NaN, BC and five-digit years, fractions of
// a second that round up into the next day, 24:00, texts with the delimiter, separators, tabs, backslashes, line
// breaks, Windows-1252 characters and characters outside it, blank-padded chars, NULLs.
const char *const cMisturada[] = {R"(
CREATE TEMP TABLE mistura (i2 int2, i4 int4, i8 int8, f4 float4, f8 float8, n numeric, n2 numeric(14,2), b bool,
  d date, t time, ts timestamp, v varchar(20), tx text, c char(6), bl bytea, nm name))",
                                  R"(
INSERT INTO mistura VALUES
 (7, -8, 9223372036854775807, 1.25, 2.5, 1234.56, 0.1, true, '2026-03-05', '06:07:08', '2026-03-05 06:07:08',
  'ab"c', 'memo', 'x', '', 'nome'),
 (-32768, -2147483648, -9223372036854775808, 0.1, 0.000244140625, 123456.1, -0.01, false, '0044-03-15 BC',
  '23:59:59.9996', '2026-12-31 23:59:59.9996', 'a,b;c "d"', E'linha
nova	x', 'ç', NULL, 'é'),
 (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (0, 0, 0, 'Infinity', '-Infinity', 'NaN', 99999999999.99, true, 'infinity', '24:00:00', 'infinity',
  'ação € – “x”', 'Ł ☃ 😀 ok', '€', NULL, ''),
 (1, 2, 3, -0.0, -1e-13, 1e20, -1, false, '12000-01-01', '00:00:00.0005', '2000-02-29 12:30:45.123456',
  '<''> e <''><''>', '', '  ', NULL, 'a b'),
 (-1, 100000, -5000000000, 3.4e38, 1e-300, 0.000000000005, 0, true, '1999-12-31', '12:34:56.789',
  '1969-07-20 20:17:40.5', '-', ' - ; ', NULL, NULL, NULL),
 (2, 3, 4, 1e-7, 1e300, 'Infinity', 123.45, true, '2024-02-29', '00:00:00', '2024-02-29 00:00:00.0015',
  'c:\dir\n\', '??', '?', NULL, '?'))"};
const char *const cGerada =
    "SELECT * FROM mistura UNION ALL "
    "SELECT g::int2, (g * 7919)::int4, g::int8 * 1000000007 * (1 - 2 * (g % 2)), (sin(g) * 10 ^ (g % 9))::float4, "
    "sin(g * 1.1) * 10 ^ (g % 20 - 8), (cos(g) * 10 ^ (g % 14 - 4))::numeric(30,10), (g / 7.0)::numeric(12,2), "
    "g % 3 = 0, DATE '1990-01-01' + g * 13, TIME '00:00' + g * INTERVAL '1234.5678 seconds', "
    "TIMESTAMP '1960-01-01' + g * INTERVAL '987654.321 seconds', ('v' || g)::varchar(20), repeat('m' || chr(59), g % "
    "5), "
    "(g % 10)::text::char(6), NULL, ('n' || g)::name "
    "FROM generate_series(1, 3000) AS g -- a comment to the end of the text";

TEST_F(Cursor_PostgreSQL, TheCsvFromTheServersTextHasTheBytesOfTheCsvFromTheDriversValues) {
  QSqlQuery q(wConexao.Banco());
  for (const char *s : cMisturada) ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << q.lastError().text().toStdString();
  TMascaras wProprias;
  wProprias.wCSV_Data = QStringLiteral("DD/MM/YY");
  wProprias.wCSV_Hora = QStringLiteral("HH:MM:SS.ZZZ \"h\"");
  wProprias.wCSV_Data_Hora = QStringLiteral("YYYY-MM-DD\"T\"HH:NN:SS.ZZZ");
  wProprias.wCSV_Sep_Textos = QStringLiteral("<'>");
  wProprias.wCSV_Sep_Campos = QStringLiteral(" - ");
  TMascaras wNomes;
  wNomes.wCSV_Data = QStringLiteral("DDDD, D MMMM YYYY");
  wNomes.wCSV_Hora = QStringLiteral("H:N");
  wNomes.wCSV_Sep_Textos = QString();
  wNomes.wCSV_Sep_Campos = QStringLiteral(";");
  TRegional wEn = TRegional::Pt_BR();
  wEn.wSeparador_Decimal = u'.';
  wEn.wSeparador_Data = u'-';
  wEn.wSeparador_Hora = u'.';
  const struct {
    const char *wNome;
    TMascaras wMascaras;
    TRegional wRegional;
  } cCasos[] = {{"defaults, pt-BR", TMascaras(), TRegional::Pt_BR()},
                {"own masks with milliseconds, 3-character delimiter and separator", wProprias, TRegional::Pt_BR()},
                {"names of months and days, no delimiter, point as decimal", wNomes, wEn}};
  {
    // The server streams this query as text; a cursor left in the middle of the stream ends it.
    TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cGerada));
    ASSERT_TRUE(wCursor.Abrir_Texto());
    const char *t;
    int n;
    ASSERT_TRUE(wCursor.Linha_Texto(t, n));
  }
  for (const auto &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    Definir_Regional(c.wRegional);
    const QString wRapido = wPasta.filePath(QStringLiteral("r.CSV")), wGeral = wPasta.filePath(QStringLiteral("g.CSV"));
    {
      TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cGerada));
      QList<unsigned> wTipos;
      ASSERT_TRUE(wCursor.Texto_Servidor(wTipos));
      ASSERT_TRUE(TCSV_PG::Criar(wCursor.Campos(), wTipos, c.wMascaras, {})) << "every column read from its text";
      ASSERT_EQ(Exportar_Resultado(wCursor, wRapido, mdCSV, c.wMascaras).wErro, QString());
    }
    {
      TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cGerada));
      TSo_Linhas wLinhas(wCursor);
      ASSERT_EQ(Exportar_Resultado(wLinhas, wGeral, mdCSV, c.wMascaras).wErro, QString());
    }
    const QByteArray r = Ler(wRapido), g = Ler(wGeral);
    ASSERT_GT(g.count('\n'), 3000);
    if (r != g) {
      const QList<QByteArray> lr = r.split('\n'), lg = g.split('\n');
      for (qsizetype i = 0; i < qMin(lr.size(), lg.size()); ++i)
        if (lr[i] != lg[i]) {
          ADD_FAILURE() << "line " << i + 1 << "\n  text:   " << lr[i].toStdString()
                        << "\n  driver: " << lg[i].toStdString();
          break;
        }
      EXPECT_EQ(lr.size(), lg.size());
    }
  }
}

}  // namespace
