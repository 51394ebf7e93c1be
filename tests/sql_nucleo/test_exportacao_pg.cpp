// The exports PostgreSQL's own text of the values is written into (CSV, fixed-width text, HTML)
// hold the bytes the general writers make from the driver's values, and name the same values to
// the user: a table of awkward values (NULLs, days and hours of a daylight-saving gap under
// America/Sao_Paulo, numeric(38,10), decimals of 15 and 16 significant digits, halves of the last
// place, CR LF inside texts, characters outside Windows-1252, what HTML escapes) read both ways,
// under several masks and regional settings, from a cursor of its own session and from the
// console's shared one.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"
#include "exportacao_teste.h"
#include "formatos/kv_Regional.h"
#include "postgresql_teste.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Exportacao_PG.h"
#include "test_support.h"

namespace {

using teste::TSo_Linhas;

const char *const cTabela[] = {
    R"(
CREATE TEMP TABLE estranhos (i2 int2, i4 int4, i8 int8, f4 float4, f8 float8, n numeric, n38 numeric(38,10),
  n2 numeric(14,2), b bool, d date, t time, ts timestamp, v varchar(12), tx text, c char(4), bl bytea, nm name))",
    R"(
INSERT INTO estranhos VALUES
 (0, 1234567, 9223372036854775807, 3.4e38, 0.015625, 0.125, 9999999999999999999999999999.9999999999, 0.5, true,
  '2018-11-04', '00:00:00', '2018-11-04 00:30:00', E'a\r\nb\rc\nd', '&<>"'' e ok', 'ç€', '\x00ff', 'n'),
 (-32768, -2147483648, -9223372036854775808, -0.0, -0, 0.000005, -0.0000000001, -0.01, false,
  '2018-10-21', '23:59:59.9996', '2024-02-29 23:59:59.9996', 'Ł e ☃', E'😀\r\n<br>', chr(129), '', 'nome'),
 (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (7, 100000, -5000000000, 1e-7, 1e-300, 'NaN', 1.5, 99999999999.99, true, 'infinity', '24:00:00', '-infinity',
  'exatamente12', chr(65279) || 'marca', chr(128) || 'x', NULL, 'a b'),
 (1, 2, 3, 'Infinity', 123456789012345678, 123456.1234567, 0, 0, false, '0044-03-15 BC', '12:34:56.789',
  '1999-12-31 23:59:59.999999', E'tab\tbarra\\', E'linha\nnova', '  ', NULL, ''),
 (-1, -2, -3, 0.1, 2.5e-6, 100000000000000000000, 12345678901234567890.0123456789, 1234.5, true, '12000-01-01',
  '00:00:00.0005', '2000-02-29 12:30:45.123456', '''', '"', '&', NULL, '<'),
 (2, 3, 4, 5, 6, 123456789.012345, 1234567890.123456, 999999999999.99, true, '2018-11-04', '23:00:00',
  '2018-11-04 01:00:00', 'x', 'y', 'z', NULL, 'w'),
 (2, 3, 4, 5, 6, 1234567890.123456, 0.000000000123456789, -999999999999.99, false, '2018-11-05', '01:00:00',
  '2018-11-03 23:59:59', 'x', 'y', 'z', NULL, 'w'))"};

// Many values of each column, in generated forms.
const char *const cGerada =
    "SELECT * FROM estranhos UNION ALL "
    "SELECT g::int2, (g * 7919)::int4, g::int8 * 1000000007 * (1 - 2 * (g % 2)), (sin(g) * 10 ^ (g % 9))::float4, "
    "sin(g * 1.1) * 10 ^ (g % 20 - 8), (cos(g) * 10 ^ (g % 14 - 4))::numeric(30,10), "
    "(sin(g) * 10 ^ (g % 28))::numeric(38,10), (g / 7.0)::numeric(14,2), g % 3 = 0, DATE '2018-10-01' + g % 60, "
    "TIME '00:00' + g * INTERVAL '1234.5678 seconds', TIMESTAMP '2018-11-03 22:00' + g * INTERVAL '97.5 seconds', "
    "('v' || g)::varchar(12), repeat('m&' || chr(10), g % 5), (g % 10)::text::char(4), NULL, ('n' || g)::name "
    "FROM generate_series(1, 2000) AS g";

using TCaso = teste::TCaso_Mascaras;
QList<TCaso> Casos() { return teste::Casos_Mascaras(); }

class Exportacao_PG : public teste::TTeste_PostgreSQL {
 protected:
  void SetUp() override {
    TTeste_PostgreSQL::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QSqlQuery q(wConexao.Banco());
    for (const char *s : cTabela) ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << q.lastError().text().toStdString();
  }
  // The export of the query, through the server's text (wRapido) or the driver's values; its notices.
  QByteArray Exportar(int wModo, const TMascaras &m, TSessao wSessao, bool wRapido, QString &wAvisos) {
    const QString wArquivo = wPasta.filePath(QStringLiteral("e.%1").arg(wModo));
    TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cGerada), wSessao);
    TSo_Linhas wLinhas(wCursor);
    TCursor_Linhas &c = wRapido ? static_cast<TCursor_Linhas &>(wCursor) : wLinhas;
    TAvisos_Exportacao a;
    EXPECT_EQ(Exportar_Resultado(c, wArquivo, wModo, m, wAgora, &a).wErro, QString());
    wAvisos = a.Texto();
    return Ler(wArquivo);
  }

  teste::TFuso_Local wFuso{"America/Sao_Paulo"};
  const QDateTime wAgora{QDate(2026, 3, 5), QTime(6, 7, 8)};
};

TEST_F(Exportacao_PG, TheServersTextGivesTheBytesAndNoticesOfTheDriversValuesInEveryTextFormat) {
  const struct {
    const char *wNome;
    int wModo;
    TFormato_PG wFormato;
  } cModos[] = {
      {"CSV", mdCSV, TFormato_PG::CSV}, {"TXT", mdTexto, TFormato_PG::TXT}, {"HTML", mdHTML, TFormato_PG::HTML}};
  for (const TCaso &k : Casos()) {
    Definir_Regional(k.wRegional);
    for (const auto &f : cModos) {
      {
        // every column is read from its text, but where a mask is not one the fast writer knows
        TCursor_Qt_SQL wCursor(wConexao.Banco(), QString::fromLatin1(cGerada));
        QList<unsigned> wTipos;
        ASSERT_TRUE(wCursor.Texto_Servidor(wTipos));
        TTexto_PG::TOpcoes o;
        o.wFormato = f.wFormato;
        o.wMascaras = k.wMascaras;
        o.wLarguras = QList<int>(wCursor.Campos().size(), 4);
        const bool wSecoes = f.wFormato == TFormato_PG::TXT && k.wMascaras.wTXT_Float.contains(u';');
        EXPECT_EQ(TTexto_PG::Criar(wCursor.Campos(), wTipos, o, {}) != nullptr, !wSecoes) << k.wNome << " " << f.wNome;
      }
      for (TSessao s : {TSessao::Propria, TSessao::Partilhada}) {
        SCOPED_TRACE(std::string(k.wNome) + ", " + f.wNome + (s == TSessao::Propria ? ", own session" : ", shared"));
        QString wAvisos_Rapido, wAvisos_Geral;
        const QByteArray r = Exportar(f.wModo, k.wMascaras, s, true, wAvisos_Rapido);
        const QByteArray g = Exportar(f.wModo, k.wMascaras, s, false, wAvisos_Geral);
        ASSERT_GT(g.count('\n'), 2000);
        EXPECT_TRUE(r == g) << teste::Diferenca(r, g, "driver:");
        EXPECT_EQ(wAvisos_Rapido, wAvisos_Geral);
        if (f.wFormato != TFormato_PG::HTML) {
          EXPECT_TRUE(wAvisos_Rapido.contains(QStringLiteral("Coluna \"v\": 1 texto(s)")))
              << wAvisos_Rapido.toStdString();
          EXPECT_TRUE(wAvisos_Rapido.contains(QStringLiteral("Coluna \"tx\": 1 texto(s)")))
              << wAvisos_Rapido.toStdString();
        }
      }
    }
  }
}

// What the fast writers make of the awkward row, checked against the bytes themselves: the gap's day
// and hour as the server holds them, CR LF on the record's line, the escapes of the page.
TEST_F(Exportacao_PG, TheGapsDaysAndTheEscapesComeOutAsTheServerHoldsThem) {
  Definir_Regional(TRegional::Pt_BR());
  QString a;
  const QByteArray c = Exportar(mdCSV, TMascaras(), TSessao::Partilhada, true, a);
  EXPECT_TRUE(
      c.contains("\r\n0,1234567,9223372036854775807,340000000000000000000000000000000000000,\"0,015625\","
                 "\"0,125\",\"9999999999999999999999999999,9999999999\",\"0,5\",TRUE,20181104,000000,"
                 "20181104 003000,\"a\r\nb\rc\nd\",\"&<>\"\"' e ok\",\"\xE7\x80  \",\"n\"\r\n"))
      << c.left(400).toStdString();
  const QList<QByteArray> t = Exportar(mdTexto, TMascaras(), TSessao::Partilhada, true, a).split('\n');
  ASSERT_GT(t.size(), 2);
  EXPECT_TRUE(t[1].contains(" 04/11/2018 00:00:00 04/11/2018 00:30:00 a b c d       ")) << t[1].toStdString();
  const QByteArray h = Exportar(mdHTML, TMascaras(), TSessao::Partilhada, true, a);
  EXPECT_TRUE(
      h.contains("<td class=\"n\">04/11/2018</td><td class=\"n\">00:00:00</td>"
                 "<td class=\"n\">04/11/2018 00:30</td><td>a<br>bc<br>d</td>"
                 "<td>&amp;&lt;&gt;&quot;&#39; e ok</td>"))
      << h.left(2000).toStdString();
}

}  // namespace
