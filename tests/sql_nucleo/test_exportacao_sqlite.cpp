// The exports of the test database's cursor written from the text of its kept rows hold the bytes
// the general writers make from the same rows' values (Proxima), and name the same values to the
// user: a table of awkward values (NULLs, negative zero, huge and tiny doubles, decimals of many
// digits, texts with separators, quotes, CR LF, characters outside Windows-1252 and invalid UTF-8,
// days and hours of a daylight-saving gap under America/Sao_Paulo, dates that are no dates, times on
// another day, kinds that do not fit their column, columns without a declared type) in every format,
// under several masks and regional settings, from a fresh cursor and from one the grid read first.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <iterator>

#include "banco_teste/kv_Banco_Teste.h"
#include "exportacao_teste.h"
#include "formatos/kv_Regional.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Cursor_SQLite.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Modelo_Resultado.h"
#include "test_support.h"

namespace {

using teste::TSo_Linhas;

// The cursor itself, counting the rows it gave as text and, of them, those it gave as values.
struct TContagem {
  int wTexto = 0, wGerais = 0;
};
class TContador : public TCursor_Linhas {
 public:
  TContador(TCursor_Linhas &c, TContagem &n) : c_(c), n_(n) {}
  const QList<TCampo> &Campos() const override { return c_.Campos(); }
  bool Proxima(QList<QVariant> &wLinha) override { return c_.Proxima(wLinha); }
  bool Texto_Servidor(QList<unsigned> &wTipos) const override { return c_.Texto_Servidor(wTipos); }
  bool Abrir_Texto() override { return c_.Abrir_Texto(); }
  bool Campos_Diretos() const override { return c_.Campos_Diretos(); }
  bool Campos_Texto(QList<std::pair<const char *, int>> &wValores) override {
    const bool r = c_.Campos_Texto(wValores);
    n_.wTexto += r;
    return r;
  }
  bool Linha_Geral(QList<QVariant> &wLinha) override {
    const bool r = c_.Linha_Geral(wLinha);
    n_.wGerais += r;
    return r;
  }

 private:
  TCursor_Linhas &c_;
  TContagem &n_;
};

// Two whole rows, then each awkward value in a row of its own, so that no other value of its row
// takes the row to the general writer.
const char *const cTabela = R"(
CREATE TABLE estranhos (i INTEGER, g BIGINT, r DOUBLE, f REAL, d DECIMAL(38,10), n NUMERIC(14,2), t VARCHAR(12),
  x TEXT, b BOOLEAN, dt DATE, h TIME, ts TIMESTAMP, dh DATETIME, bl BLOB, livre);
INSERT INTO estranhos VALUES (1, 2, 1.5, 0.25, 10.25, 3.5, 'Ana', 'memo', 1, '2026-03-05', '1899-12-30 06:07:08',
  '2026-03-05 06:07:08', '2026-03-05 06:07:08', x'0102', 1.5);
INSERT INTO estranhos VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)";

const struct {
  const char *wColuna, *wValor;
} cEstranhos[] = {
    {"i", "0"},
    {"i", "-1"},
    {"i", "9007199254740993"},
    {"i", "9223372036854775807"},
    {"i", "-9223372036854775808"},
    {"i", "'sete'"},
    {"i", "2.5"},
    {"i", "x'41'"},
    {"g", "2.5"},
    {"g", "'x'"},
    {"r", "5e-324"},
    {"r", "0.1"},
    {"r", "123456789012345678"},
    {"r", "1e16"},
    {"r", "1e300"},
    {"r", "1e999"},
    {"r", "-1e999"},
    {"r", "-1.5e-10"},
    {"r", "'x'"},
    {"r", "1234.5"},
    {"r", "0.000123"},
    {"r", "-0.0"},
    {"f", "1e-7"},
    {"f", "1e15"},
    {"f", "2.5"},
    {"f", "'1,5'"},
    {"f", "0.015625"},
    {"f", "999999999999999.9"},
    {"d", "12345678901234567890.0123456789"},
    {"d", "9999999999999999999999999999.9999999999"},
    {"d", "0.000000000123456789"},
    {"d", "1234567890.123456"},
    {"d", "'muitos'"},
    {"d", "1e999"},
    {"d", "0.5"},
    {"d", "123456.1234567"},
    {"d", "0.0000005"},
    {"n", "-0.01"},
    {"n", "99999999999.99"},
    {"n", "x'41'"},
    {"n", "1e20"},
    {"n", "12.345"},
    {"n", "0"},
    {"t", "'a;b,\"c\"' || char(13, 10) || 'd'"},
    {"t", "'Ł e ☃'"},
    {"t", "'exatamente12'"},
    {"t", "42"},
    {"t", "char(0) || 'nul'"},
    {"t", "CAST(x'ff41' AS TEXT)"},
    {"t", "'€ ‰ ƒ'"},
    {"t", "'  brancos  '"},
    {"t", "'😀'"},
    {"t", "'a<b>&\"'''"},
    {"t", "x'c3a9'"},
    {"t", "x'ff'"},
    {"t", "'ab' || char(13) || 'c' || char(10)"},
    {"x", "'&<>\"'' e ok'"},
    {"x", "'😀' || char(13, 10)"},
    {"x", "char(65279) || 'marca'"},
    {"x", "1.5"},
    {"x", "char(1, 9, 11) || 'ctl'"},
    {"x", "CAST(x'c0af' AS TEXT)"},
    {"x", "'ú' || char(65534) || 'x'"},
    {"x", "'tab' || char(9) || 'barra\\'"},
    {"x", "'é' || hex(zeroblob(20000)) || '😀'"},
    {"x", "CAST(x'eda080' AS TEXT)"},
    {"x", "CAST(x'f4908080' AS TEXT)"},
    {"x", "CAST(x'e282' AS TEXT)"},
    {"x", "char(128) || char(129) || char(141)"},
    {"b", "0"},
    {"b", "' true '"},
    {"b", "'S'"},
    {"b", "'ſ'"},
    {"b", "2.5"},
    {"b", "x'00'"},
    {"b", "'não'"},
    {"b", "'t'"},
    {"b", "'FALSE'"},
    {"b", "'1 '"},
    {"b", "-0.0"},
    {"dt", "'2018-11-04'"},
    {"dt", "'2018-11-04 00:00:00'"},
    {"dt", "'2018-11-04 10:30:00'"},
    {"dt", "'2026-02-31'"},
    {"dt", "45000.5"},
    {"dt", "'2018-11-04 '"},
    {"dt", "'2018-11-04T00:00:00'"},
    {"dt", "'1899-12-30'"},
    {"dt", "'0001-01-01'"},
    {"dt", "'9999-12-31'"},
    {"dt", "'não é data'"},
    {"dt", "'2018-11-04 00:00:00.000'"},
    {"dt", "'2018-11-04 00:00'"},
    {"dt", "'2018-11-04 00:00:00.001'"},
    {"dt", "x'00'"},
    {"h", "'1899-12-30 00:00:00'"},
    {"h", "'1899-12-30 23:59:59.999'"},
    {"h", "'10:20:30'"},
    {"h", "'2018-11-04 01:00:00'"},
    {"h", "'1899-12-30T01:02:03.123456789'"},
    {"h", "45000.25"},
    {"h", "'1899-12-30 10:20'"},
    {"h", "'1899-12-30'"},
    {"h", "'1899-12-30 12:00:00.5'"},
    {"ts", "'2018-11-04 00:00:00'"},
    {"ts", "'2024-02-29 23:59:59.9996'"},
    {"ts", "'2018-11-04 00:30'"},
    {"ts", "'não é data'"},
    {"ts", "'1850-06-15 12:00:00'"},
    {"ts", "'2018-02-29 00:00:00'"},
    {"ts", "'2018-11-03 23:59:59.123'"},
    {"ts", "'1899-12-30 00:00:00'"},
    {"ts", "'0000-01-01 00:00:00'"},
    {"ts", "' 2018-11-04 00:00:00'"},
    {"ts", "'2018-11-04 24:00:00'"},
    {"ts", "'1900-02-29 00:00:00'"},
    {"ts", "'2000-02-29 12:00:00'"},
    {"ts", "'2100-02-29 12:00:00'"},
    {"ts", "'2018-04-31 12:00:00'"},
    {"ts", "'2018-13-01 12:00:00'"},
    {"ts", "'2018-11-04 23:60:00'"},
    {"ts", "'2018-11-04'"},
    {"dh", "'2018-11-04 00:30:00'"},
    {"dh", "'2018-11-04T00:30:00.5'"},
    {"dh", "2461000.25"},
    {"dh", "'9999-12-31 23:59:59'"},
    {"dh", "'2018-11-04T00:00'"},
    {"dh", "'2018-11-04 00:00:00.000'"},
    {"dh", "'2018-11-04T00:00:00.123456'"},
    {"bl", "x''"},
    {"bl", "'texto'"},
    {"bl", "42"},
    {"bl", "3.5"},
    {"bl", "x'00ff'"},
    {"livre", "'texto'"},
    {"livre", "x'00'"},
    {"livre", "42"},
    {"livre", "-0.0"},
    {"livre", "2.5"},
    {"livre", "1e999"},
    {"livre", "'1.5'"},
};

QString Script_Tabela() {
  QString s = QString::fromUtf8(cTabela);
  for (const auto &e : cEstranhos)
    s += QStringLiteral("INSERT INTO estranhos (%1) VALUES (%2);\n")
             .arg(QLatin1String(e.wColuna), QString::fromUtf8(e.wValor));
  return s;
}

const int cLinhas = 2 + int(std::size(cEstranhos)) + 2000;

// The awkward rows in their order, then many rows of each column in generated forms; expression
// columns without a declared type, one of them NULL in its first row.
const char *const cConsulta =
    "SELECT * FROM (SELECT *, CASE WHEN i = 1 THEN NULL ELSE i % 1000 * 2 END AS sem_tipo, NULL AS nulo, x || t AS "
    "junto "
    "FROM estranhos ORDER BY rowid) UNION ALL "
    "SELECT * FROM (WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 2000) "
    "SELECT g, g * 1000000007 * (1 - 2 * (g % 2)), sin(g * 1.1) * power(10, g % 20 - 8), g / 7.0, "
    "(g % 1000) / 100.0 + g * 1000, g / 8.0, 'v' || g, substr('m&<' || char(10) || 'mmmmmmmmmm', 1, g % 14), "
    "g % 3 = 0, date('2018-10-01', '+' || (g % 60) || ' days'), '1899-12-30 ' || time(g * 1234, 'unixepoch'), "
    "datetime('2018-11-03 22:00', '+' || (g * 97) || ' seconds'), "
    "strftime('%Y-%m-%d %H:%M:%f', '2018-11-04', '+' || (g * 0.125) || ' seconds'), x'00', g / 4.0, g, NULL, "
    "'j' || g FROM s)";

using TCaso = teste::TCaso_Mascaras;

// The shared cases, the users' own masks also asking a date for its hour and a time for its day.
QList<TCaso> Casos() {
  QList<TCaso> c = teste::Casos_Mascaras();
  c[1].wNome = "own masks, several-character separators, a date's hour and a time's day";
  c[1].wMascaras.wTXT_Data = QStringLiteral("YYYY-MM-DD HH");
  c[1].wMascaras.wTXT_Hora = QStringLiteral("DD HH:MM");
  return c;
}

class Exportacao_SQLite : public testing::Test {
 protected:
  void SetUp() override { wBanco.Executar_Script(Script_Tabela()); }
  void TearDown() override { Definir_Regional(wAnterior); }
  QByteArray Ler(const QString &f) {
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::ReadOnly));
    return a.readAll();
  }
  // The export of the query in the mode (wArquivo's extension picks .xlsx or .xls), from its text
  // (wTexto) or from the rows' values; the grid's first rows read before when wLidas; its notices.
  QByteArray Exportar(const QString &wNome, int wModo, const TMascaras &m, bool wTexto, bool wLidas, QString &wAvisos,
                      TContagem *wContagem = nullptr) {
    const QString wArquivo = wPasta.filePath(wNome);
    TCursor_SQLite wCursor(wBanco.Handle(), QString::fromUtf8(cConsulta));
    if (wLidas) {
      QList<QVariant> l;
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(wCursor.Proxima(l));
      EXPECT_TRUE(wCursor.Recomecar());
    }
    TSo_Linhas wLinhas(wCursor);
    TContagem n;
    TContador wContador(wCursor, n);
    TCursor_Linhas &c = wTexto ? static_cast<TCursor_Linhas &>(wContador) : wLinhas;
    TAvisos_Exportacao a;
    EXPECT_EQ(Exportar_Resultado(c, wArquivo, wModo, m, wAgora, &a).wErro, QString());
    wAvisos = a.Texto();
    if (wContagem) *wContagem = n;
    return Ler(wArquivo);
  }

  teste::TFuso_Local wFuso{"America/Sao_Paulo"};
  const QDateTime wAgora{QDate(2026, 3, 5), QTime(6, 7, 8)};
  const TRegional wAnterior = Regional();
  TBanco_Teste wBanco;
  QTemporaryDir wPasta;
};

TEST_F(Exportacao_SQLite, TheRowsTextGivesTheBytesAndNoticesOfTheirValuesInEveryFormat) {
  const struct {
    const char *wArquivo;
    int wModo;
  } cModos[] = {
      {"e.csv", mdCSV}, {"e.txt", mdTexto}, {"e.html", mdHTML}, {"e.xlsx", mdPlanilha}, {"e.xls", mdPlanilha}};
  for (const TCaso &k : Casos()) {
    Definir_Regional(k.wRegional);
    for (const auto &f : cModos) {
      for (const bool wLidas : {false, true}) {
        SCOPED_TRACE(std::string(k.wNome) + ", " + f.wArquivo + (wLidas ? ", after the grid's rows" : ", fresh"));
        QString wAvisos_Texto, wAvisos_Valores;
        TContagem wContagem;
        const QString n = QString::fromLatin1(f.wArquivo);
        const QByteArray r = Exportar(n, f.wModo, k.wMascaras, true, wLidas, wAvisos_Texto, &wContagem);
        const QByteArray g = Exportar(n, f.wModo, k.wMascaras, false, wLidas, wAvisos_Valores);
        ASSERT_GT(g.size(), 20000);
        EXPECT_TRUE(r == g) << teste::Diferenca(r, g, "values:");
        EXPECT_EQ(wAvisos_Texto.toStdString(), wAvisos_Valores.toStdString());
        if (f.wModo == mdCSV || f.wModo == mdTexto)
          EXPECT_TRUE(wAvisos_Texto.contains(QStringLiteral("Coluna \"t\""))) << wAvisos_Texto.toStdString();
        // the rows went out from their text, the awkward ones (and, on a fresh cursor, those after the
        // expression column took its type) from their values; the .xls is always written from the values
        const bool wTexto_Usado =
            f.wArquivo != std::string("e.xls") && !(f.wModo == mdTexto && k.wMascaras.wTXT_Float.contains(u';'));
        EXPECT_EQ(wContagem.wTexto, wTexto_Usado ? cLinhas : 0);
        if (wTexto_Usado && wLidas) EXPECT_LT(wContagem.wGerais, int(std::size(cEstranhos)));
        if (wTexto_Usado) EXPECT_GT(wContagem.wGerais, 0);
      }
    }
  }
}

}  // namespace

// An integer column holding a double past 64 bits (SQLite turns an integer sum that outgrows them
// into a REAL) or an infinite one: each export and the grid give the number as the same value in a
// DOUBLE PRECISION column beside it, never an integer the value does not hold.
TEST(Exportacao_SQLite_Inteiros, ADoublePastSixtyFourBitsInAnIntegerColumnGoesOutAsTheNumberItIs) {
  const TRegional wAnterior = Regional();
  Definir_Regional(TRegional::Pt_BR());
  TBanco_Teste b;
  b.Executar_Script(
      QStringLiteral("CREATE TABLE grandes (i INTEGER, d DOUBLE PRECISION);\n"
                     "INSERT INTO grandes VALUES (9223372036854775807 + 1, 9223372036854775807 + 1);\n"
                     "INSERT INTO grandes VALUES (-1e19, -1e19);\n"
                     "INSERT INTO grandes VALUES (1e300, 1e300);\n"
                     "INSERT INTO grandes VALUES (9e999, 9e999);\n"
                     "INSERT INTO grandes VALUES (-9e999, -9e999);"));
  QTemporaryDir wPasta;
  for (const int wModo : {mdCSV, mdTexto, mdHTML}) {
    const QString wArquivo = wPasta.filePath(QStringLiteral("g.%1").arg(wModo));
    TCursor_SQLite c(b.Handle(), QStringLiteral("SELECT i, d FROM grandes"));
    ASSERT_EQ(Exportar_Resultado(c, wArquivo, wModo, TMascaras()).wErro, QString()) << wModo;
    QFile f(wArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> wLinhas = f.readAll().split('\n');
    QList<QByteArray> wCampos;
    for (const QByteArray &l : wLinhas) {
      QByteArray t = l.trimmed();
      if (wModo == mdHTML) {
        if (!t.startsWith("<tr><td class=\"n\">")) continue;
        t.replace("<tr>", "").replace("</tr>", "").replace("<td class=\"n\">", "");
        wCampos = t.split('<');
        ASSERT_GE(wCampos.size(), 2) << l.toStdString();
        EXPECT_EQ(wCampos[0], QByteArray(wCampos[1]).replace("/td>", "")) << l.toStdString();
      } else if (wModo == mdCSV) {
        if (t.isEmpty() || t.startsWith('"') || t.startsWith('i')) continue;
        wCampos = t.split(',');
        ASSERT_EQ(wCampos.size(), 2) << l.toStdString();
        EXPECT_EQ(wCampos[0], wCampos[1]) << l.toStdString();
      } else {
        if (t.isEmpty() || t.startsWith('i')) continue;
        wCampos = t.simplified().split(' ');
        ASSERT_EQ(wCampos.size(), 2) << l.toStdString();
        EXPECT_EQ(wCampos[0], wCampos[1]) << l.toStdString();
      }
    }
  }
  TCursor_SQLite c(b.Handle(), QStringLiteral("SELECT i, d FROM grandes"));
  QList<QVariant> l;
  int n = 0;
  while (c.Proxima(l)) {
    EXPECT_EQ(TModelo_Resultado::Texto_Celula(c.Campos()[0], l[0]),
              TModelo_Resultado::Texto_Celula(c.Campos()[1], l[1]))
        << n;
    ++n;
  }
  EXPECT_EQ(n, 5);
  Definir_Regional(wAnterior);
}
