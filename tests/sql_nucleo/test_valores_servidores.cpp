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
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Regional.h"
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

#include "banco_teste/kv_Banco_Teste.h"

namespace {

// What an export cannot write as it stands is named after it, by column and count: a text past a
// workbook cell's 32,767 characters (cut before, never through, an emoji), a character that
// Windows-1252 lacks in the text formats (an emoji alone on an ASCII record too), a number a double
// would change written as text.
TEST(Avisos_Exportacao, EachValueWrittenInAnotherFormIsNamedByColumn) {
  TBanco_Teste wBanco;
  const QString wLongo = QString(32766, u'a') + QStringLiteral("😀fim");
  wBanco.Executar_Script(QStringLiteral("CREATE TABLE KZ4.AVISOS (LONGO TEXT, CURTO VARCHAR(10), GRANDE BIGINT);"
                                        "INSERT INTO KZ4.AVISOS VALUES ('%1', 'ok 😀', 9007199254740993);"
                                        "INSERT INTO KZ4.AVISOS VALUES ('b', 'ç', 1);"
                                        "INSERT INTO KZ4.AVISOS VALUES ('c', '😀', 2);")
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
                "Coluna \"CURTO\": 2 texto(s) com caracteres que o Windows-1252 não tem, gravados como \"?\"")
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
  ASSERT_EQ(l.size(), 3) << wSaida.left(300).toStdString();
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

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>

#include "data/kv_Conexao_Remota.h"
#include "rdb_servidor_teste.h"

namespace {

// How the exports write a column's value, from the client's text of it.
enum class TForma { Inteiro, Decimal, Data, Data_Hora, Texto };

struct TColuna_MariaDB {
  const char *wDefinicao;   // the column as the table declares it
  const char *wValores[2];  // the SQL of its value in the first two rows; the third row holds NULLs
  const char *wCliente;     // what the client prints for it (a BIT as its number)
  TForma wForma;
  int wLargura;  // its width in the fixed-width text; 0: a memo, written whole
};

// MariaDB's own types at their edges: fractions a driver would carry into the next second or year,
// dates no date holds, durations past a day and below zero, BIT(n), unsigned 64 bits, a JSON column
// and a text of a binary collation (both taken for blobs by the driver), TEXT and MEDIUMTEXT past
// the memo threshold.
const TColuna_MariaDB cColunas_MariaDB[] = {
    {"fim DATETIME(6)", {"'9999-12-31 23:59:59.999999'", "'2024-03-31 02:30:00.999500'"}, "fim", TForma::Data_Hora, 19},
    {"marca TIMESTAMP(6) NULL",
     {"'2030-06-30 23:59:59.999999'", "'2018-11-04 12:00:00.5'"},
     "marca",
     TForma::Data_Hora,
     19},
    {"dia DATE", {"'2018-11-04'", "'0000-00-00'"}, "dia", TForma::Data, 10},
    {"zero DATETIME", {"'0000-00-00 00:00:00'", "'2024-00-15 10:00:00'"}, "zero", TForma::Texto, 19},
    {"duracao TIME(6)", {"'838:59:59.000000'", "'-00:00:01.500000'"}, "duracao", TForma::Texto, 18},
    {"longa TIME", {"'-838:59:59'", "'25:00:00'"}, "longa", TForma::Texto, 11},
    {"bit1 BIT(1)", {"b'1'", "b'0'"}, "bit1 + 0", TForma::Inteiro, 15},
    {"bit64 BIT(64)", {"~0", "b'10000000'"}, "bit64 + 0", TForma::Inteiro, 15},
    {"sem_sinal BIGINT UNSIGNED", {"9223372036854775808", "18446744073709551615"}, "sem_sinal", TForma::Inteiro, 15},
    {"grande DECIMAL(38,5)", {"123456789012345678901234567890123.12345", "-0.5"}, "grande", TForma::Decimal, 21},
    {"binario VARCHAR(10) COLLATE utf8mb4_bin", {"'Ação; \"x\"'", "''"}, "binario", TForma::Texto, 11},
    {"doc JSON", {"'{\"a\": [1, \"ç;x,y\"]}'", "'null'"}, "doc", TForma::Texto, 0},
    {"texto TEXT", {"'um, dois'", "REPEAT('x', 20000)"}, "texto", TForma::Texto, 0},
    {"medio MEDIUMTEXT", {"REPEAT('ab;c', 25000)", "'fim'"}, "medio", TForma::Texto, 0},
};
constexpr int cColunas = int(std::size(cColunas_MariaDB));
constexpr int cMaximo_Celula = 32767;

// A cell's text, "" for an empty one.
QString Celula_Texto(const QJsonValue &v) { return v.toObject()[QStringLiteral("s")].toString(); }

// A value the client prints that no date holds (0000-00-00, 2024-00-15) is written as it stands.
TForma Forma(const TColuna_MariaDB &k, const QString &c) {
  if (k.wForma != TForma::Data && k.wForma != TForma::Data_Hora) return k.wForma;
  return QDate::fromString(c.left(10), QStringLiteral("yyyy-MM-dd")).isValid() ? k.wForma : TForma::Texto;
}

// Texts of up to 100,000 characters: the first ones in the message, then the whole.
void Comparar_Texto(const QString &wLido, const QString &wEsperado, const std::string &wOnde) {
  EXPECT_EQ(wLido.left(120).toStdString(), wEsperado.left(120).toStdString()) << wOnde;
  EXPECT_EQ(wLido.size(), wEsperado.size()) << wOnde;
  EXPECT_TRUE(wLido == wEsperado) << wOnde;
}

QJsonArray Ler_Arquivo(const QString &wArquivo) {
  QByteArray wSaida;
  const int rc = teste::Executar(QStringLiteral("/usr/bin/python3"),
                                 {teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_valores.py"), wArquivo}, &wSaida);
  EXPECT_EQ(rc, 0) << wSaida.left(500).toStdString();
  return QJsonDocument::fromJson(wSaida).array();
}

// "1234567" as the default integer mask writes it: "1.234.567", right-aligned in its width.
QString Inteiro_TXT(const QString &c, int wLargura) {
  QString s;
  for (qsizetype i = 0; i < c.size(); ++i) {
    if (i > 0 && (c.size() - i) % 3 == 0) s += u'.';
    s += c[i];
  }
  return s.rightJustified(wLargura, u' ');
}

// A decimal's digits without the zeros that end its fraction, the decimal point a comma: what the text
// formats write.
QString Decimal_Regional(QString c) {
  if (c.contains(u'.')) {
    while (c.endsWith(u'0')) c.chop(1);
    if (c.endsWith(u'.')) c.chop(1);
  }
  return c.replace(u'.', u',');
}
// The same with the default number mask of the fixed-width text: thousands in dots, right-aligned.
QString Decimal_TXT(const QString &c, int wLargura) {
  const QString r = Decimal_Regional(c);
  const qsizetype v = r.indexOf(u',');
  const bool wNegativo = r.startsWith(u'-');
  const QString wInteira = r.mid(wNegativo ? 1 : 0, (v < 0 ? r.size() : v) - (wNegativo ? 1 : 0));
  return ((wNegativo ? QStringLiteral("-") : QString()) + Inteiro_TXT(wInteira, 0) + (v < 0 ? QString() : r.mid(v)))
      .rightJustified(wLargura, u' ');
}

// What each export holds for the client's text c of a column (a null c: NULL).
QString Esperado_CSV(const TColuna_MariaDB &k, const QString &c) {
  if (c.isNull()) return QString();
  switch (Forma(k, c)) {
    case TForma::Data:
      return c.left(10).remove(u'-');
    case TForma::Data_Hora:
      return c.left(10).remove(u'-') + u' ' + c.mid(11, 8).remove(u':');
    case TForma::Decimal:
      return Decimal_Regional(c);
    default:
      return c;
  }
}
// A text cut or padded to a width; 0: as it stands.
QString Ajustado(const QString &s, int wLargura) { return wLargura > 0 ? s.leftJustified(wLargura, u' ', true) : s; }
QString Esperado_TXT(const TColuna_MariaDB &k, const QString &c) {
  const QString wData = c.isNull() ? QString() : c.mid(8, 2) + u'/' + c.mid(5, 2) + u'/' + c.left(4);
  switch (Forma(k, c)) {
    case TForma::Inteiro:
      return Inteiro_TXT(c, k.wLargura);
    case TForma::Decimal:
      return c.isNull() ? QString(k.wLargura, u' ') : Decimal_TXT(c, k.wLargura);
    case TForma::Data:
      return Ajustado(wData, k.wLargura);
    case TForma::Data_Hora:
      return Ajustado(c.isNull() ? QString() : wData + u' ' + c.mid(11, 8), k.wLargura);
    default:
      return Ajustado(c, k.wLargura);
  }
}
QString Esperado_HTML(const TColuna_MariaDB &k, const QString &c) {
  const TForma f = Forma(k, c);
  if (f == TForma::Decimal && !c.isNull()) return Decimal_Regional(c);
  if (c.isNull() || f == TForma::Inteiro || f == TForma::Texto) return c.isNull() ? QString() : c;
  const QString wData = c.mid(8, 2) + u'/' + c.mid(5, 2) + u'/' + c.left(4);
  return f == TForma::Data ? wData : wData + u' ' + c.mid(11, 5);
}
// The grid's text: the fixed-width text's, without its padding.
QString Esperado_Grade(const TColuna_MariaDB &k, const QString &c) {
  if (c.isNull()) return QString();
  switch (Forma(k, c)) {
    case TForma::Inteiro:
      return c;
    case TForma::Decimal:
      return Decimal_Regional(c);
    default:
      return Esperado_TXT(TColuna_MariaDB{k.wDefinicao, {}, k.wCliente, k.wForma, 0}, c);
  }
}

// A workbook's cell: a date to the second, a whole number a double holds as a number, the rest as
// text cut to a cell's most.
void Comparar_Celula(const TColuna_MariaDB &k, const QString &c, const QJsonValue &v, const std::string &wOnde) {
  if (c.isNull()) {
    EXPECT_TRUE(v.isNull()) << wOnde;
    return;
  }
  const QJsonObject o = v.toObject();
  bool wExato = false;
  const qint64 n = c.toLongLong(&wExato);
  if (c.isEmpty()) {
    EXPECT_EQ(Celula_Texto(v), c) << wOnde << ": an empty text, or an empty cell";
    return;
  }
  switch (Forma(k, c)) {
    case TForma::Data:
    case TForma::Data_Hora: {
      const int t = k.wForma == TForma::Data ? 10 : 19;
      EXPECT_EQ(o[QStringLiteral("d")].toString().left(t).replace(u'T', u' ').toStdString(), c.left(t).toStdString())
          << wOnde;
      return;
    }
    case TForma::Inteiro:
      if (wExato && qAbs(n) <= (qint64(1) << 53)) {
        EXPECT_EQ(o[QStringLiteral("n")].toString().toDouble(), double(n)) << wOnde;
        return;
      }
      break;
    case TForma::Decimal:
      if (Decimal_Regional(c) == Decimal_Regional(QString::number(c.toDouble(), 'f', QLocale::FloatingPointShortest))) {
        EXPECT_EQ(o[QStringLiteral("n")].toString().toDouble(), c.toDouble()) << wOnde;
        return;
      }
      Comparar_Texto(Celula_Texto(v), Decimal_Regional(c).replace(u',', u'.'), wOnde);
      return;
    default:
      break;
  }
  Comparar_Texto(Celula_Texto(v), c.left(cMaximo_Celula), wOnde);
}

class Valores_MariaDB : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    wURL = qEnvironmentVariable("QUADRIVO_TEST_MYSQL");
    if (wURL.isEmpty())
      GTEST_SKIP() << "QUADRIVO_TEST_MYSQL not set: source scripts/servers.sh and run servidores_iniciar";
    auto p = Parametros_Da_URL(wURL);
    ASSERT_TRUE(p);
    wConexao.Configurar(*p);
    wConexao.Conectar();
    Definir_Regional(TRegional::Pt_BR());
    wBanco = QStringLiteral("valores_") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_NO_FATAL_FAILURE(Criar_Tabela());
  }
  void TearDown() override {
    Definir_Regional(wAnterior);
    if (wConexao.Conectado() && !wBanco.isEmpty())
      QSqlQuery(wConexao.Banco()).exec(QStringLiteral("DROP DATABASE ") + wBanco);
  }

  void Criar_Tabela() {
    QStringList wDefinicoes{QStringLiteral("id INT PRIMARY KEY")}, wLinhas[2];
    for (const TColuna_MariaDB &k : cColunas_MariaDB) {
      wDefinicoes << QString::fromUtf8(k.wDefinicao);
      for (int r = 0; r < 2; ++r) wLinhas[r] << QString::fromUtf8(k.wValores[r]);
    }
    const QStringList wComandos{
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(wBanco),
        QStringLiteral("CREATE TABLE %1.valores (%2)").arg(wBanco, wDefinicoes.join(u',')),
        QStringLiteral("INSERT INTO %1.valores VALUES (1, %2), (2, %3), (3%4)")
            .arg(wBanco, wLinhas[0].join(u','), wLinhas[1].join(u','), QStringLiteral(", NULL").repeated(cColunas))};
    for (const QString &wComando : wComandos) {
      QSqlQuery q(wConexao.Banco());
      ASSERT_TRUE(q.exec(wComando)) << q.lastError().text().toStdString();
    }
  }
  // wFiltro: a condition on the rows before their order ("WHERE id > :Z").
  QString SQL(const QString &wFiltro = QString()) const {
    QStringList wNomes;
    for (const TColuna_MariaDB &k : cColunas_MariaDB) wNomes << QString::fromLatin1(k.wDefinicao).section(u' ', 0, 0);
    return QStringLiteral("SELECT %1 FROM %2.valores %3 ORDER BY id").arg(wNomes.join(u','), wBanco, wFiltro);
  }

  // What the mariadb client prints for each value, row by row (a null QString: NULL).
  QList<QStringList> Do_Cliente() {
    const QUrl u(wURL);
    QStringList wExpressoes;
    for (const TColuna_MariaDB &k : cColunas_MariaDB) wExpressoes << QString::fromLatin1(k.wCliente);
    QProcess wCliente;
    QProcessEnvironment wAmbiente = QProcessEnvironment::systemEnvironment();
    wAmbiente.insert(QStringLiteral("MYSQL_PWD"), u.password());  // kept out of the arguments
    wCliente.setProcessEnvironment(wAmbiente);
    wCliente.start(
        QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--xml"), QStringLiteral("--default-character-set=utf8mb4"),
         QStringLiteral("-h"), u.host(), QStringLiteral("-P"), QString::number(u.port()), QStringLiteral("-u"),
         u.userName(), QStringLiteral("-e"),
         QStringLiteral("SELECT %1 FROM %2.valores ORDER BY id").arg(wExpressoes.join(u','), wBanco)});
    EXPECT_TRUE(wCliente.waitForFinished(60000));
    EXPECT_EQ(wCliente.exitCode(), 0) << wCliente.readAllStandardError().toStdString();
    QList<QStringList> wLinhas;
    QXmlStreamReader x(wCliente.readAllStandardOutput());
    while (!x.atEnd()) {
      if (x.readNext() != QXmlStreamReader::StartElement) continue;
      if (x.name() == u"row") wLinhas.append(QStringList());
      if (x.name() != u"field") continue;
      const bool wNulo = x.attributes().value(QStringLiteral("xsi:nil")) == u"true";
      const QString t = x.readElementText();
      wLinhas.last().append(wNulo ? QString() : t.isNull() ? QStringLiteral("") : t);
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return wLinhas;
  }

  // Exports the table in a format from one of the three roads: the console's cursor over the
  // driver, the direct dataset, the dataset of the remote server.
  QString Exportar(const QString &wNome, int wModo, int wCaminho) {
    const QString wArquivo = wPasta.filePath(wNome);
    TStatus r;
    if (wCaminho == 0) {
      TCursor_Qt_SQL wCursor(wConexao.Banco(), SQL());
      r = Exportar_Resultado(wCursor, wArquivo, wModo, TMascaras());
    } else {
      std::unique_ptr<TConsulta> c = wCaminho == 1 ? wConexao.Nova_Consulta() : Remota().Nova_Consulta();
      c->Abrir_Texto(SQL());
      TCursor_Consulta wCursor(*c);
      r = Exportar_Resultado(wCursor, wArquivo, wModo, TMascaras());
    }
    EXPECT_EQ(r.wErro, QString()) << wNome.toStdString();
    return wArquivo;
  }
  TConexao_Remota &Remota() {
    if (!wServidor) {
      QUrl u(wURL);
      u.setPath(QLatin1Char('/') + wBanco);
      wServidor = std::make_unique<teste::TServidor_Remoto>(u.toString());
      EXPECT_TRUE(wServidor->Iniciado()) << wServidor->Erro().toStdString();
      wRemota.Configurar(
          {wServidor->Endereco(QString()).toString(), wServidor->Usuario(), wServidor->Senha(), 60000, {}});
      wRemota.Conectar();
    }
    return wRemota;
  }

  teste::TFuso_Local wFuso{GetParam()};
  const TRegional wAnterior = Regional();
  QString wURL, wBanco;
  TConexao_Direta wConexao;
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  TConexao_Remota wRemota;
  QTemporaryDir wPasta;
};

const char *const cCaminhos[] = {"cursor", "dataset", "remote server"};

// Each export of the table, from each road, read back by Python's csv, html.parser, openpyxl and
// xlrd and by the fixed-width text's declared widths, holds value by value what the mariadb client
// prints (NULLs as empty pieces and cells).
TEST_P(Valores_MariaDB, EveryExportHoldsWhatTheClientPrints) {
  const QList<QStringList> wCliente = Do_Cliente();
  ASSERT_EQ(wCliente.size(), 3);
  for (int wCaminho = 0; wCaminho < 3; ++wCaminho) {
    const std::string wDe = cCaminhos[wCaminho];
    const QJsonArray wCSV = Ler_Arquivo(Exportar(QStringLiteral("v.CSV"), mdCSV, wCaminho));
    const QJsonArray wHTML = Ler_Arquivo(Exportar(QStringLiteral("v.HTML"), mdHTML, wCaminho));
    QFile f(Exportar(QStringLiteral("v.TXT"), mdTexto, wCaminho));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> wTXT = f.readAll().split('\n');
    ASSERT_EQ(wCSV.size(), 4) << wDe;
    ASSERT_EQ(wHTML.size(), 3) << wDe;
    ASSERT_EQ(wTXT.size(), 5) << wDe << ": a header, one line a record, the end";
    for (int r = 0; r < 3; ++r) {
      const QString wLinha_TXT = QString::fromLatin1(wTXT[r + 1].chopped(1));
      qsizetype wPosicao = 0;
      for (int i = 0; i < cColunas; ++i) {
        const TColuna_MariaDB &k = cColunas_MariaDB[i];
        const QString c = wCliente[r].value(i);
        const std::string wOnde = wDe + " row " + std::to_string(r + 1) + " " + k.wDefinicao;
        Comparar_Texto(Celula_Texto(wCSV[r + 1].toArray()[i]), Esperado_CSV(k, c), wOnde + " CSV");
        Comparar_Texto(Celula_Texto(wHTML[r].toArray()[i]), Esperado_HTML(k, c), wOnde + " HTML");
        const QString t = Esperado_TXT(k, c);
        Comparar_Texto(wLinha_TXT.mid(wPosicao, t.size()), t, wOnde + " TXT");
        wPosicao += t.size() + 1;
      }
      EXPECT_EQ(wPosicao - 1, wLinha_TXT.size()) << wDe << " row " << r + 1;
    }
    for (const char *n : {"v.xlsx", "v.xls"}) {
      const QJsonArray l = Ler_Arquivo(Exportar(QString::fromLatin1(n), mdPlanilha, wCaminho));
      ASSERT_GE(l.size(), 2) << wDe << " " << n;
      for (int r = 0; r < 3; ++r)
        for (int i = 0; i < cColunas; ++i)
          Comparar_Celula(cColunas_MariaDB[i], wCliente[r].value(i), r < l.size() ? l[r].toArray()[i] : QJsonValue(),
                          wDe + " " + n + " row " + std::to_string(r + 1) + " " + cColunas_MariaDB[i].wDefinicao);
    }
  }
}

// The console's grid shows each value as the client prints it, also from a statement with parameters
// (prepared, on the direct connection and on the remote server).
TEST_P(Valores_MariaDB, TheGridShowsWhatTheClientPrints) {
  const QList<QStringList> wCliente = Do_Cliente();
  ASSERT_EQ(wCliente.size(), 3);
  // the dataset and the remote server, each without and with a parameter (a prepared statement)
  for (int wCaminho = 1; wCaminho < 5; ++wCaminho) {
    const bool wParametro = wCaminho > 2;
    std::unique_ptr<TConsulta> c = wCaminho % 2 == 1 ? wConexao.Nova_Consulta() : Remota().Nova_Consulta();
    if (wParametro) {
      c->Definir_SQL({SQL(QStringLiteral("WHERE id > :Z"))});
      c->Atribuir_Valor(QStringLiteral("Z"), TValor(0));
      c->Abrir();
    } else {
      c->Abrir_Texto(SQL());
    }
    ASSERT_EQ(c->Qtde_Registros(), 3);
    const std::string wDe = std::string(cCaminhos[2 - wCaminho % 2]) + (wParametro ? " with a parameter" : "");
    for (int r = 0; r < 3; ++r) {
      c->Ir_Para(r);
      for (int i = 0; i < cColunas; ++i)
        Comparar_Texto(TModelo_Resultado::Texto_Celula(c->Campos()[i], c->Valor(i)),
                       Esperado_Grade(cColunas_MariaDB[i], wCliente[r].value(i)),
                       wDe + " row " + std::to_string(r + 1) + " " + cColunas_MariaDB[i].wDefinicao);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fusos, Valores_MariaDB, testing::Values("America/Sao_Paulo", "Europe/Berlin", "UTC"),
                         [](const testing::TestParamInfo<const char *> &i) {
                           std::string s = i.param;
                           for (char &c : s)
                             if (c == '/') c = '_';
                           return s;
                         });

}  // namespace
