// Dates and date-times of real PostgreSQL and MariaDB servers, exported in every format under zones
// whose daylight-saving gaps void a local midnight (America/Sao_Paulo, 4 November 2018) or hour
// (Europe/Berlin, 31 March 2024 02:30), and under UTC: the files, read back by openpyxl, xlrd and
// Python's HTML parser, hold the values as the server prints them; a fraction is cut, never carried
// into the next second or year.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <tuple>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Regional.h"
#include "data/kv_Sistema_BD.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Modelo_Resultado.h"
#include "test_support.h"

namespace {

struct TServidor {
  const char *wNome;
  const char *wVariavel;
  const char *wSQL;
};

// Columns: a date in the gap, a date-time in the gap, the last microsecond of 9999 (PostgreSQL;
// MariaDB: a midnight in the gap), a time with a fraction; a row of NULLs after.
const TServidor cServidores[] = {
    {"PostgreSQL", "QUADRIVO_TEST_PG",
     "SELECT DATE '2018-11-04' AS dia, TIMESTAMP '2024-03-31 02:30:00' AS momento, "
     "TIMESTAMP '9999-12-31 23:59:59.999999' AS fim, TIME '23:59:59.999999' AS hora "
     "UNION ALL SELECT NULL::date, NULL::timestamp, NULL::timestamp, NULL::time"},
    {"MariaDB", "QUADRIVO_TEST_MYSQL",
     "SELECT DATE '2018-11-04' AS dia, CAST('2024-03-31 02:30:00' AS DATETIME) AS momento, "
     "CAST('2018-11-04 00:00:00' AS DATETIME) AS fim, CAST('23:59:59' AS TIME) AS hora "
     "UNION ALL SELECT NULL, NULL, NULL, NULL"},
};

struct TEsperado {
  // yyyy-MM-ddTHH:mm:ss.zzz as the server holds it (milliseconds cut); "=..." a text as it stands
  // (MariaDB's TIME, a duration of up to 838 hours, is text)
  const char *wCampos[4];
  const char *wCSV;  // the line with the default masks
  const char *wTXT;
  const char *wHTML[4];
};
const TEsperado cEsperados[] = {
    {{"2018-11-04T00:00:00.000", "2024-03-31T02:30:00.000", "9999-12-31T23:59:59.999", "1899-12-30T23:59:59.999"},
     "20181104,20240331 023000,99991231 235959,235959",
     "04/11/2018 31/03/2024 02:30:00 31/12/9999 23:59:59 23:59:59",
     {"04/11/2018", "31/03/2024 02:30", "31/12/9999 23:59", "23:59:59"}},
    {{"2018-11-04T00:00:00.000", "2024-03-31T02:30:00.000", "2018-11-04T00:00:00.000", "=23:59:59"},
     "20181104,20240331 023000,20181104 000000,\"23:59:59\"",
     "04/11/2018 31/03/2024 02:30:00 04/11/2018 00:00:00 23:59:59",
     {"04/11/2018", "31/03/2024 02:30", "04/11/2018 00:00", "23:59:59"}},
};

class Valores_Servidores : public testing::TestWithParam<std::tuple<int, const char *>> {
 protected:
  void SetUp() override {
    const TServidor &s = cServidores[std::get<0>(GetParam())];
    if (qEnvironmentVariableIsEmpty(s.wVariavel))
      GTEST_SKIP() << s.wVariavel << " not set: source scripts/servers.sh and run servidores_iniciar";
    auto p = Parametros_Da_URL(qEnvironmentVariable(s.wVariavel));
    ASSERT_TRUE(p);
    wConexao.Configurar(*p);
    wConexao.Conectar();
    Definir_Regional(TRegional::Pt_BR());
  }
  void TearDown() override { Definir_Regional(wAnterior); }
  QString SQL() const { return QString::fromLatin1(cServidores[std::get<0>(GetParam())].wSQL); }
  const TEsperado &Esperado() const { return cEsperados[std::get<0>(GetParam())]; }

  QString Exportar(const QString &wNome, int wModo, bool wDo_Conjunto = false) {
    const QString wArquivo = wPasta.filePath(wNome);
    TStatus r;
    if (wDo_Conjunto) {
      auto c = wConexao.Nova_Consulta();
      c->Abrir_Texto(SQL());
      TCursor_Consulta wCursor(*c);
      r = Exportar_Resultado(wCursor, wArquivo, wModo, TMascaras());
    } else {
      TCursor_Qt_SQL wCursor(wConexao.Banco(), SQL());
      r = Exportar_Resultado(wCursor, wArquivo, wModo, TMascaras());
    }
    EXPECT_EQ(r.wErro, QString()) << wNome.toStdString();
    return wArquivo;
  }
  static QList<QByteArray> Linhas(const QString &wArquivo) {
    QFile f(wArquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().split('\n');
  }
  static QJsonArray Ler(const QString &wArquivo) {
    QByteArray wSaida;
    const int rc =
        teste::Executar(QStringLiteral("/usr/bin/python3"),
                        {teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_valores.py"), wArquivo}, &wSaida);
    EXPECT_EQ(rc, 0) << wSaida.toStdString();
    return QJsonDocument::fromJson(wSaida).array();
  }

  teste::TFuso_Local wFuso{std::get<1>(GetParam())};
  const TRegional wAnterior = Regional();
  TConexao_Direta wConexao;
  QTemporaryDir wPasta;
};

TEST_P(Valores_Servidores, TextFormatsWriteTheDaysOfTheGap) {
  for (bool wConjunto : {false, true}) {
    const QList<QByteArray> c = Linhas(Exportar(QStringLiteral("d.CSV"), mdCSV, wConjunto));
    ASSERT_GE(c.size(), 3);
    EXPECT_EQ(c[1].trimmed().toStdString(), Esperado().wCSV) << (wConjunto ? "dataset" : "cursor");
    EXPECT_EQ(c[2].trimmed().toStdString(), ",,,") << "NULLs are empty pieces";
  }
  const QList<QByteArray> t = Linhas(Exportar(QStringLiteral("d.TXT"), mdTexto));
  ASSERT_GE(t.size(), 3);
  EXPECT_EQ(t[1].trimmed().toStdString(), Esperado().wTXT);
}

TEST_P(Valores_Servidores, ThePageAndTheWorkbooksHoldTheServersValues) {
  const QJsonArray h = Ler(Exportar(QStringLiteral("d.HTML"), mdHTML));
  ASSERT_EQ(h.size(), 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(h[0].toArray()[i].toObject()[QStringLiteral("s")].toString().toStdString(), Esperado().wHTML[i]) << i;
    EXPECT_EQ(h[1].toArray()[i].toObject()[QStringLiteral("s")].toString(), QString()) << i;
  }
  for (const char *n : {"d.xlsx", "d.xls"}) {
    const QJsonArray l = Ler(Exportar(QString::fromLatin1(n), mdPlanilha));
    ASSERT_GE(l.size(), 1) << n;
    const QJsonArray r = l[0].toArray();
    ASSERT_EQ(r.size(), 4) << n;
    for (int i = 0; i < 4; ++i) {
      const std::string e = Esperado().wCampos[i];
      if (e[0] == '=') {
        EXPECT_EQ(r[i].toObject()[QStringLiteral("s")].toString().toStdString(), e.substr(1)) << n << " column " << i;
        continue;
      }
      // a workbook holds a date-time as a fraction of a day: compared to the second
      const QString d = r[i].toObject()[QStringLiteral("d")].toString();
      EXPECT_EQ(d.left(19).toStdString(), e.substr(0, 19)) << n << " column " << i;
    }
  }
}

TEST_P(Valores_Servidores, TheDatasetHoldsTheFieldsAsTheServerDoes) {
  auto c = wConexao.Nova_Consulta();
  c->Abrir_Texto(SQL());
  ASSERT_EQ(c->Qtde_Registros(), 2);
  for (int i = 0; i < 4; ++i) {
    const std::string e = Esperado().wCampos[i];
    if (e[0] == '=') {
      EXPECT_EQ(c->Valor(i), QVariant(QString::fromStdString(e.substr(1)))) << i;
      continue;
    }
    const QDateTime d = c->Valor(i).toDateTime();
    EXPECT_TRUE(d.isValid()) << i;
    EXPECT_EQ(d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString(), e) << i;
  }
}

// Numbers: a decimal a double would change goes out as the server's digits (text in a workbook), a
// decimal a double holds as a number, an unsigned past 2^63 - 1 whole; the grid shows the digits.
TEST_P(Valores_Servidores, NumbersKeepTheServersDigits) {
  const bool wPG = std::get<0>(GetParam()) == 0;
  const QString wSQL = wPG ? QStringLiteral(
                                 "SELECT 9999999999999999999999999999.9999999999::numeric(38,10) AS grande, "
                                 "11.11::numeric(14,2) AS centavos, 201998.99::numeric(14,2) AS reais, "
                                 "9223372036854775807::int8 AS maior")
                           : QStringLiteral(
                                 "SELECT CAST(9999999999999999999999999999.9999999999 AS DECIMAL(38,10)) AS grande, "
                                 "CAST(11.11 AS DECIMAL(14,2)) AS centavos, CAST(201998.99 AS DECIMAL(14,2)) AS reais, "
                                 "CAST(18446744073709551615 AS UNSIGNED) AS maior");
  const QString wMaior = wPG ? QStringLiteral("9223372036854775807") : QStringLiteral("18446744073709551615");
  for (bool wConjunto : {false, true}) {
    const QString wArquivo = wPasta.filePath(QStringLiteral("n.CSV"));
    if (wConjunto) {
      auto c = wConexao.Nova_Consulta();
      c->Abrir_Texto(wSQL);
      TCursor_Consulta wCursor(*c);
      ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras()).wErro, QString());
      // the grid's text of each value
      EXPECT_EQ(TModelo_Resultado::Texto_Celula(c->Campos()[0], c->Valor(0)),
                QStringLiteral("9999999999999999999999999999,9999999999"));
      EXPECT_EQ(TModelo_Resultado::Texto_Celula(c->Campos()[1], c->Valor(1)), QStringLiteral("11,11"));
      EXPECT_EQ(TModelo_Resultado::Texto_Celula(c->Campos()[2], c->Valor(2)), QStringLiteral("201998,99"));
      EXPECT_EQ(TModelo_Resultado::Texto_Celula(c->Campos()[3], c->Valor(3)), wMaior);
    } else {
      TCursor_Qt_SQL wCursor(wConexao.Banco(), wSQL);
      ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdCSV, TMascaras()).wErro, QString());
    }
    const QList<QByteArray> l = Linhas(wArquivo);
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[1].trimmed().toStdString(),
              "\"9999999999999999999999999999,9999999999\",\"11,11\",\"201998,99\"," + wMaior.toStdString())
        << (wConjunto ? "dataset" : "cursor");
  }
  for (const char *n : {"n.xlsx", "n.xls"}) {
    const QString wArquivo = wPasta.filePath(QString::fromLatin1(n));
    TCursor_Qt_SQL wCursor(wConexao.Banco(), wSQL);
    ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdPlanilha, TMascaras()).wErro, QString());
    const QJsonArray r = Ler(wArquivo)[0].toArray();
    ASSERT_EQ(r.size(), 4) << n;
    EXPECT_EQ(r[0].toObject()[QStringLiteral("s")].toString(),
              QStringLiteral("9999999999999999999999999999.9999999999"))
        << n;
    EXPECT_EQ(r[1].toObject()[QStringLiteral("n")].toString(), QStringLiteral("11.11")) << n;
    EXPECT_EQ(r[2].toObject()[QStringLiteral("n")].toString(), QStringLiteral("201998.99")) << n;
    EXPECT_EQ(r[3].toObject()[QStringLiteral("s")].toString(), wMaior) << n;
  }
  const QString wPagina = wPasta.filePath(QStringLiteral("n.HTML"));
  TCursor_Qt_SQL wCursor(wConexao.Banco(), wSQL);
  ASSERT_EQ(Exportar_Resultado(wCursor, wPagina, mdHTML, TMascaras()).wErro, QString());
  const QJsonArray h = Ler(wPagina)[0].toArray();
  ASSERT_EQ(h.size(), 4);
  EXPECT_EQ(h[0].toObject()[QStringLiteral("s")].toString(), QStringLiteral("9999999999999999999999999999,9999999999"));
  EXPECT_EQ(h[1].toObject()[QStringLiteral("s")].toString(), QStringLiteral("11,11"));
  EXPECT_EQ(h[3].toObject()[QStringLiteral("s")].toString(), wMaior);
}

INSTANTIATE_TEST_SUITE_P(Fusos, Valores_Servidores,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values("America/Sao_Paulo", "Europe/Berlin", "UTC")),
                         [](const testing::TestParamInfo<std::tuple<int, const char *>> &i) {
                           std::string s =
                               std::string(cServidores[std::get<0>(i.param)].wNome) + "_" + std::get<1>(i.param);
                           for (char &c : s)
                             if (c == '/') c = '_';
                           return s;
                         });

}  // namespace

#include "data/kv_Banco_Teste.h"

namespace {

// What an export cannot write as it stands is named after it, by column and count: a text past a
// workbook cell's 32,767 characters (cut before, never through, an emoji), a character that
// Windows-1252 lacks in the text formats, a number a double would change written as text.
TEST(Avisos_Exportacao, EachValueWrittenInAnotherFormIsNamedByColumn) {
  TBanco_Teste wBanco;
  const QString wLongo = QString(32766, u'a') + QStringLiteral("😀fim");
  wBanco.Executar_Script(QStringLiteral("CREATE TABLE KZ4.AVISOS (LONGO TEXT, CURTO VARCHAR(10), GRANDE BIGINT);"
                                        "INSERT INTO KZ4.AVISOS VALUES ('%1', 'ok 😀', 9007199254740993);"
                                        "INSERT INTO KZ4.AVISOS VALUES ('b', 'ç', 1);")
                             .arg(wLongo));
  QTemporaryDir wPasta;
  for (const char *n : {"a.xlsx", "a.xls", "a.CSV", "a.TXT"}) {
    const QString wNome = QString::fromLatin1(n);
    auto c = wBanco.Nova_Consulta();
    c->Definir_SQL({QStringLiteral("SELECT * FROM KZ4.AVISOS")});
    c->Abrir();
    TCursor_Consulta wCursor(*c);
    TAvisos_Exportacao a;
    const int wModo = wNome.endsWith(u"CSV") ? mdCSV : wNome.endsWith(u"TXT") ? mdTexto : mdPlanilha;
    ASSERT_EQ(
        Exportar_Resultado(wCursor, wPasta.filePath(wNome), wModo, TMascaras(), QDateTime::currentDateTime(), &a).wErro,
        QString());
    if (wModo == mdPlanilha) {
      EXPECT_EQ(a.Texto().toStdString(),
                "Coluna \"LONGO\": 1 texto(s) cortado(s) em 32.767 caracteres, o máximo de uma célula\r\n"
                "Coluna \"GRANDE\": 1 número(s) gravado(s) como texto, que um número da planilha mudaria")
          << n;
    } else {
      EXPECT_EQ(a.Texto().toStdString(),
                "Coluna \"LONGO\": 1 texto(s) com caracteres que o Windows-1252 não tem, gravados como \"?\"\r\n"
                "Coluna \"CURTO\": 1 texto(s) com caracteres que o Windows-1252 não tem, gravados como \"?\"")
          << n;
    }
  }
  // the cut keeps the emoji's two units together: the text ends before it
  const QByteArray wSaida = [&] {
    QByteArray s;
    teste::Executar(
        QStringLiteral("/usr/bin/python3"),
        {teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_valores.py"), wPasta.filePath(QStringLiteral("a.xls"))},
        &s);
    return s;
  }();
  const QJsonArray l = QJsonDocument::fromJson(wSaida).array();
  ASSERT_EQ(l.size(), 2) << wSaida.left(300).toStdString();
  EXPECT_EQ(l[0].toArray()[0].toObject()[QStringLiteral("s")].toString(), QString(32766, u'a'));
}

}  // namespace

namespace {

// A string of the .xls string table that goes on in a CONTINUE record is never split inside a
// character: a text of one letter and 5,000 emoji (its record boundary falls inside a pair) reads
// back whole through xlrd.
TEST(Avisos_Exportacao, AnXlsStringGoesOnPastItsRecordWithoutSplittingACharacter) {
  TBanco_Teste wBanco;
  QString wTexto = QStringLiteral("a");
  for (int i = 0; i < 5000; ++i) wTexto += QStringLiteral("😀");
  wBanco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.EMOJI (T TEXT); INSERT INTO KZ4.EMOJI VALUES ('%1');").arg(wTexto));
  QTemporaryDir wPasta;
  auto c = wBanco.Nova_Consulta();
  c->Definir_SQL({QStringLiteral("SELECT T FROM KZ4.EMOJI")});
  c->Abrir();
  TCursor_Consulta wCursor(*c);
  const QString wArquivo = wPasta.filePath(QStringLiteral("e.xls"));
  ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdPlanilha, TMascaras()).wErro, QString());
  QByteArray s;
  ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"),
                            {teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_valores.py"), wArquivo}, &s),
            0)
      << s.left(300).toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(s).array()[0].toArray()[0].toObject()[QStringLiteral("s")].toString(), wTexto);
}

}  // namespace

namespace {

// The fixed-width text from PostgreSQL: a type's width is its longest text (money, uuid,
// interval), a text with CR or LF stays on its record's line, an emoji counts as the one "?" it is
// written as, so every column starts where the header says.
TEST(Texto_Fixo, WidthsCountWhatIsWrittenAndEveryRecordIsOneLine) {
  if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
    GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  ASSERT_TRUE(p);
  TConexao_Direta wConexao;
  wConexao.Configurar(*p);
  wConexao.Conectar();
  QTemporaryDir wPasta;
  const QString wArquivo = wPasta.filePath(QStringLiteral("f.TXT"));
  TCursor_Qt_SQL wCursor(wConexao.Banco(),
                         QStringLiteral("SELECT '-92233720368547758.08'::money AS m, "
                                        "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS u, "
                                        "'1 day 02:03:04'::interval AS i, E'um\\r\\ndois'::varchar(8) AS t, "
                                        "'x😀y'::varchar(4) AS e, 'fim'::varchar(3) AS f"));
  ASSERT_EQ(Exportar_Resultado(wCursor, wArquivo, mdTexto, TMascaras()).wErro, QString());
  QFile f(wArquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> l = f.readAll().split('\n');
  ASSERT_EQ(l.size(), 3) << "a header, one record, the end";
  const std::string wEsperada = std::string("-$92,233,720,368,547,758.08  a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11  ") +
                                "1 day 02:03:04" + std::string(67 - 14, ' ') + " um dois   x?y   fim ";
  EXPECT_EQ(l[1].chopped(1).toStdString(), wEsperada);
  EXPECT_EQ(l[0].size(), l[1].size()) << "the header's widths are the record's";
}

}  // namespace
