// Exports of a query result: fixed-width text and CSV against reference files, workbooks read back
// by openpyxl, xlrd and LibreOffice, the HTML page read back by Python's HTML parser, file names,
// date masks, and a failed export that leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iterator>
#include <limits>

#include "banco_teste/kv_Banco_Teste.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Regional.h"
#include "formatos/kv_Texto.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Cursor_SQLite.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Xlsx.h"
#include "sql/nucleo/kv_Xlsx_PG.h"
#include "test_support.h"

namespace {

// Fixed moment passed as the last argument of every Exportar_Resultado call; anything the exports
// take from it is then the same on every run, which the byte-for-byte comparison with the
// reference files needs.
const QDateTime cAgora(QDate(2026, 3, 5), QTime(6, 7, 8));

// A none-class field first, every class, a memo, NULLs, a delimiter and separators inside texts,
// 64-bit extremes, an 8-bit integer, fractions, a character outside Windows-1252.
const char *const cCriar = R"(
CREATE TABLE KZ4.EXPORTA (ARQ BLOB, NOME VARCHAR(10), QTD INTEGER, GRANDE BIGINT, ATIVO BOOLEAN,
  PRECO DOUBLE, PESO REAL, MINI TINYINT, DIA DATE, HORA TIME, MOMENTO TIMESTAMP, OBS TEXT);
INSERT INTO KZ4.EXPORTA VALUES (x'0102', 'Ana', 1234567, 5000000000, 1, 1234.5, 0.25, 7,
  '2026-03-05', '06:07:08', '2026-03-05 06:07:08', 'primeira' || char(13, 10) || 'segunda');
INSERT INTO KZ4.EXPORTA VALUES (NULL, 'Zé "x", y; <b>&amp;', -3, 9223372036854775807, 0, -0.001, 1.5, -128,
  '1999-12-31', '23:59:59', '2000-01-01 00:00:00', '');
INSERT INTO KZ4.EXPORTA VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO KZ4.EXPORTA VALUES (NULL, '€ Ł', 0, -9223372036854775808, 1, 12345678.125, -2.75, 0,
  '2024-02-29', '00:00:00', '2024-02-29 12:30:45', 'uma linha');
)";

// Sets every mask away from its default: separators of more than one character ("<'>", " ; "), a
// blank thousands separator, a point as decimal and zero padding for integers. The "mascaras"
// reference files then cover each field that TMascaras carries.
TMascaras Mascaras_Proprias() {
  TMascaras m;
  m.wTXT_Data = QStringLiteral("YYYY-MM-DD");
  // MM right after an hour code means minutes, as the date-mask test shows, so 06:07:08 comes out
  // as "06.07" here.
  m.wTXT_Hora = QStringLiteral("HH.MM");
  m.wTXT_Data_Hora = QStringLiteral("DD/MM/YY HH:NN");
  m.wTXT_Inteiro = QStringLiteral("0000000000");
  m.wTXT_Float = QStringLiteral("#,##0.00");
  m.wTXT_Milhar = QStringLiteral(" ");
  m.wTXT_Decimal = QStringLiteral(".");
  m.wTXT_Sep_Campos = QStringLiteral("|");
  m.wCSV_Data = QStringLiteral("DD/MM/YYYY");
  m.wCSV_Hora = QStringLiteral("HH:NN");
  m.wCSV_Data_Hora = QStringLiteral("YYYY-MM-DD\"T\"HH:NN:SS");
  m.wCSV_Sep_Textos = QStringLiteral("<'>");
  m.wCSV_Sep_Campos = QStringLiteral(" ; ");
  return m;
}

// Each test gets its own test database with KZ4.EXPORTA created, a temporary folder for its files,
// and the Brazilian regional. The regional that was in force before is put back at the end.
class Exportacao : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the table is made and before any export, so the default masks use the decimal
    // comma and day-first dates that the expected strings ("1234,5", "31/12/1999") are written
    // for.
    Definir_Regional(TRegional::Pt_BR());
    wBanco.Executar_Script(QString::fromUtf8(cCriar));
  }
  // Puts back the regional captured when the fixture was built, so tests that run later in the
  // process do not inherit Pt_BR or a changed decimal separator.
  void TearDown() override { Definir_Regional(wRegional_Anterior); }

  // The caller owns the opened query. It must outlive any TCursor_Consulta built over it, which is
  // why Exportar keeps it in a local until the export returns.
  std::unique_ptr<TConsulta> Abrir(const QString &wSQL) {
    auto c = wBanco.Nova_Consulta();
    c->Definir_SQL({wSQL});
    c->Abrir();
    return c;
  }
  // Paths inside the temporary folder, which is removed with the fixture.
  QString Caminho(const QString &wNome) const { return wPasta.filePath(wNome); }
  // Exports the query in the mode to a file of the name and returns the error text.
  TStatus Exportar(const QString &wSQL, int wModo, const QString &wNome, const TMascaras &m = TMascaras()) {
    // The query lives in this local until Exportar_Resultado returns, because the cursor reads its
    // rows through a reference.
    auto c = Abrir(wSQL);
    TCursor_Consulta wCursor(*c);
    // An empty wErro in the returned status is what every test takes as success.
    return Exportar_Resultado(wCursor, Caminho(wNome), wModo, m, cAgora);
  }
  // A failed open is only an EXPECT: readAll on the closed file gives an empty array, so the
  // caller's comparison fails with its own message and the test does not stop.
  QByteArray Ler(const QString &wNome) const {
    QFile f(Caminho(wNome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << wNome.toStdString();
    return f.readAll();
  }

  // Declared before the other members and set at construction, which is before SetUp changes the
  // regional, so it holds the regional the test started with.
  const TRegional wRegional_Anterior = Regional();
  TBanco_Teste wBanco;
  // Only the files a test writes are in here; the failed-export test relies on that when it counts
  // the folder's entries.
  QTemporaryDir wPasta;
};

// ORDER BY rowid keeps the four inserted rows in insertion order, the order the reference files
// and the expected arrays list them in.
const QString cTudo = QStringLiteral("SELECT * FROM KZ4.EXPORTA ORDER BY rowid");

// Covers both text modes with the default masks and with Mascaras_Proprias, each against its own
// reference file.
TEST_F(Exportacao, TextAndCsvMatchTheReferenceFilesByteForByte) {
  const struct {
    const char *wReferencia;
    int wModo;
    TMascaras wMascaras;
  } wCasos[] = {
      {"padrao.txt", mdTexto, TMascaras()},
      {"padrao.csv", mdCSV, TMascaras()},
      {"mascaras.txt", mdTexto, Mascaras_Proprias()},
      {"mascaras.csv", mdCSV, Mascaras_Proprias()},
  };
  for (const auto &c : wCasos) {
    const QString wNome = QString::fromLatin1(c.wReferencia);
    ASSERT_EQ(Exportar(cTudo, c.wModo, wNome, c.wMascaras).wErro, QString()) << c.wReferencia;
    const QByteArray wGerado = Ler(wNome);
    // With this variable set, the generated bytes are first written over the reference in the
    // fixtures folder, so the comparison that follows passes and the new file can be checked in.
    // Without it the references are only read.
    if (qEnvironmentVariableIsSet("QUADRIVO_GRAVAR_REFERENCIAS")) {
      QFile f(teste::Pasta_Fixtures() + QStringLiteral("/sql/") + wNome);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(wGerado);
    }
    EXPECT_EQ(wGerado, teste::Ler_Fixture(QStringLiteral("sql/") + wNome)) << c.wReferencia;
    // the console's cursor, whose rows go out from their text, writes the same file
    TCursor_SQLite wConsole(wBanco.Handle(), cTudo);
    // The same file name is written again, so the next check reads the console cursor's output and
    // not the first export's.
    ASSERT_EQ(Exportar_Resultado(wConsole, Caminho(wNome), c.wModo, c.wMascaras, cAgora).wErro, QString());
    EXPECT_EQ(Ler(wNome), teste::Ler_Fixture(QStringLiteral("sql/") + wNome)) << c.wReferencia << ", console";
  }
}

TEST_F(Exportacao, LinesEndInCrLfInWindows1252WithoutByteOrderMark) {
  // Default masks, so the CSV carries the header line and the four rows of cCriar.
  ASSERT_EQ(Exportar(cTudo, mdCSV, QStringLiteral("a.csv")).wErro, QString());
  const QByteArray b = Ler(QStringLiteral("a.csv"));
  // Those three bytes are the UTF-8 byte order mark; the file must not start with it.
  EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(b.count("\r\n"), 6);  // header, four rows, and the CR LF inside the memo of the first
  EXPECT_TRUE(b.contains("\x80 ?")) << "euro sign as 0x80, a character outside the code page as ?";
  EXPECT_TRUE(b.contains("\"Z\xE9 \"\"x\"\", y; <b>&amp;\"")) << "é as 0xE9, the delimiter doubled";
}

// The blob column ARQ gives no column in either format, so only three names appear. The text
// header pads each name to its column's width, and the CSV header quotes each name.
TEST_F(Exportacao, AnEmptyResultWritesOnlyTheHeaderLine) {
  const QString wVazio = QStringLiteral("SELECT NOME, QTD, ARQ, ATIVO FROM KZ4.EXPORTA WHERE 1 = 0");
  ASSERT_EQ(Exportar(wVazio, mdTexto, QStringLiteral("v.txt")).wErro, QString());
  EXPECT_EQ(Ler(QStringLiteral("v.txt")), QByteArray("NOME        QTD             ATIVO\r\n"));
  ASSERT_EQ(Exportar(wVazio, mdCSV, QStringLiteral("v.csv")).wErro, QString());
  EXPECT_EQ(Ler(QStringLiteral("v.csv")), QByteArray("\"NOME\",\"QTD\",\"ATIVO\"\r\n"));
}

// Under Pt_BR the decimal separator is a comma, the same as the default CSV field separator. PRECO
// 1234.5 is therefore written "1234,5" inside quotes, while the integer 1234567, which has no
// separator, stays bare.
TEST_F(Exportacao, CsvNumbersFollowTheRegionalDecimalSeparatorAndAreEnclosedWhenItIsTheFieldSeparator) {
  const QString wSQL = QStringLiteral("SELECT PRECO, QTD FROM KZ4.EXPORTA WHERE QTD = 1234567");
  ASSERT_EQ(Exportar(wSQL, mdCSV, QStringLiteral("br.csv")).wErro, QString());
  EXPECT_EQ(Ler(QStringLiteral("br.csv")), QByteArray("\"PRECO\",\"QTD\"\r\n\"1234,5\",1234567\r\n"));
  // Only the decimal separator changes. With '.', "1234.5" no longer holds the field separator and
  // goes out unquoted; TearDown restores the regional.
  TRegional r = TRegional::Pt_BR();
  r.wSeparador_Decimal = u'.';
  Definir_Regional(r);
  ASSERT_EQ(Exportar(wSQL, mdCSV, QStringLiteral("us.csv")).wErro, QString());
  EXPECT_EQ(Ler(QStringLiteral("us.csv")), QByteArray("\"PRECO\",\"QTD\"\r\n1234.5,1234567\r\n"));
}

// An extension that already fits the mode is kept as written, in any case (".XLS", ".Csv"). Any
// other last suffix is replaced (".csv" to ".XLSx", ".htm" to ".HTML"). A name with no suffix gets
// one appended; a dot in a folder name, as in "/d.x/", is not a suffix. Only the last suffix
// counts, so "rel.2026.xlsx.bak" keeps ".xlsx" and loses ".bak".
TEST(Exportacao_Nomes, TheModeDecidesTheExtension) {
  const struct {
    const char *wArquivo;
    int wModo;
    const char *wEsperado;
  } wCasos[] = {
      {"/d/relatorio.xlsx", mdPlanilha, "/d/relatorio.xlsx"},
      {"/d/relatorio.XLS", mdPlanilha, "/d/relatorio.XLS"},
      {"/d/relatorio.xls", mdPlanilha, "/d/relatorio.xls"},
      {"/d/relatorio.csv", mdPlanilha, "/d/relatorio.XLSx"},
      {"/d/relatorio", mdPlanilha, "/d/relatorio.XLSx"},
      {"/d/relatorio.htm", mdHTML, "/d/relatorio.HTML"},
      {"/d/relatorio.html", mdHTML, "/d/relatorio.html"},
      {"/d/relatorio.csv", mdTexto, "/d/relatorio.TXT"},
      {"/d/relatorio.txt", mdTexto, "/d/relatorio.txt"},
      {"/d/relatorio.Csv", mdCSV, "/d/relatorio.Csv"},
      {"/d/relatorio.txt", mdCSV, "/d/relatorio.CSV"},
      {"/d.x/relatorio", mdCSV, "/d.x/relatorio.CSV"},
      {"/d/rel.2026.xlsx.bak", mdPlanilha, "/d/rel.2026.xlsx.XLSx"},
  };
  for (const auto &c : wCasos)
    EXPECT_EQ(Arquivo_Exportacao(QString::fromLatin1(c.wArquivo), c.wModo), QString::fromLatin1(c.wEsperado))
        << c.wArquivo << " mode " << c.wModo;
  // These two mode numbers are rejected.
  EXPECT_FALSE(Modo_Exportacao_Valido(4));
  EXPECT_FALSE(Modo_Exportacao_Valido(9));
}

// Date and time separators in a mask are taken from the regional: here '/' becomes '-' and ':'
// becomes 'h', while '.' before ZZZ and blanks stay as written. Text in double or single quotes is
// copied without being read as codes.
TEST(Exportacao_Datas, MasksOfDatesAndTimes) {
  const TRegional wAnterior = Regional();
  TRegional r = TRegional::Pt_BR();
  r.wSeparador_Data = u'-';
  r.wSeparador_Hora = u'h';
  Definir_Regional(r);
  // The 9 milliseconds make ZZZ visible: they come out zero-padded as "009".
  const QDateTime d(QDate(2026, 3, 5), QTime(6, 7, 8, 9));
  const struct {
    const char *wMascara;
    const char *wEsperado;
  } wCasos[] = {
      {"DD/MM/YYYY", "05-03-2026"},
      {"dd/mm/yyyy hh:nn:ss", "05-03-2026 06h07h08"},
      {"YYYYMMDD HHNNSS", "20260305 060708"},
      {"HH:MM", "06h07"},                // MM right after an hour code: minutes
      {"HH MM", "06 07"},                // a separator between them allowed
      {"MM/DD HH", "03-05 06"},          // before the hour: the month
      {"D/M/YY H:N:S", "5-3-26 6h7h8"},  // one letter: no leading zero
      {"HH:NN:SS.ZZZ", "06h07h08.009"},
      {"\"dia\" DD 'às' HH", "dia 05 às 06"},
  };
  for (const auto &c : wCasos)
    EXPECT_EQ(Formatar_Data_Hora(d, QString::fromUtf8(c.wMascara)), QString::fromUtf8(c.wEsperado)) << c.wMascara;
  // Restored by hand, since this test has no fixture; a failed EXPECT does not leave the function,
  // so this line still runs.
  Definir_Regional(wAnterior);
}

// A cursor that fails after its first row, as a server that drops the connection mid-result.
class TCursor_Falho : public TCursor_Linhas {
 public:
  // A single text column named "A", enough for each mode to write a header and one row before the
  // failure.
  TCursor_Falho() { wCampos_ = {TCampo{QStringLiteral("A"), TTipo_Campo::Texto, 5, 0, {}}}; }
  const QList<TCampo> &Campos() const override { return wCampos_; }
  bool Proxima(QList<QVariant> &l) override {
    // The post-increment sees 0 on the first call only. That call gives the row "x"; every later
    // call throws. The export test expects this exact message back as wErro, so the cursor's error
    // must reach the status unchanged.
    if (wLidas_++ > 0) throw TErro_Dados(QStringLiteral("conexão perdida"));
    l = {QStringLiteral("x")};
    return true;
  }

 private:
  QList<TCampo> wCampos_;
  int wLidas_ = 0;
};

// Every mode is run against a file that already holds "antigo". A failing cursor must leave those
// bytes in place and leave no other file in the folder.
TEST_F(Exportacao, AFailedExportLeavesTheOldFileAsItWas) {
  const struct {
    const char *wNome;
    int wModo;
  } wCasos[] = {
      {"v.TXT", mdTexto}, {"v.CSV", mdCSV}, {"v.HTML", mdHTML}, {"v.xlsx", mdPlanilha}, {"v.xls", mdPlanilha}};
  for (const auto &c : wCasos) {
    const QString wNome = QString::fromLatin1(c.wNome);
    {
      QFile f(Caminho(wNome));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("antigo");
    }
    // A new cursor for each mode, because its count of calls lives in the object and would
    // otherwise throw on the first row.
    TCursor_Falho wCursor;
    EXPECT_EQ(Exportar_Resultado(wCursor, Caminho(wNome), c.wModo, TMascaras(), cAgora).wErro,
              QStringLiteral("conexão perdida"))
        << c.wNome;
    EXPECT_EQ(Ler(wNome), QByteArray("antigo")) << c.wNome;
  }
  // Five is the files the loop made itself; QDir::Hidden makes a dot-named temporary file count as
  // well.
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 5) << "no temporary file left behind";
}

// A full disk in the middle of an export: the error is the system's cause, not Qt's "Unknown error",
// and the old file stays.
TEST_F(Exportacao, AFullDiskNamesItsCauseAndKeepsTheOldFile) {
  // 3000 rows give each format far more than the 4096-byte limit set below, so every export runs
  // into the limit partway through.
  const QString wMuitas = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "SELECT i AS NUMERO, 'linha de texto ' || i AS TEXTO FROM n");
  const struct {
    const char *wNome;
    int wModo;
  } wCasos[] = {
      {"d.TXT", mdTexto}, {"d.CSV", mdCSV}, {"d.HTML", mdHTML}, {"d.xls", mdPlanilha}, {"d.xlsx", mdPlanilha}};
  // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG, so this is the system text
  // that the export's error must contain.
  const QString wCausa = QString::fromLocal8Bit(std::strerror(EFBIG));
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const QString wNome = QString::fromLatin1(c.wNome);
    {
      QFile f(Caminho(wNome));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("antigo");
    }
    auto wConsulta = Abrir(wMuitas);
    TCursor_Consulta wCursor(*wConsulta);
    // By default SIGXFSZ ends the process at the first write past the limit; ignored, the write
    // returns an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit wAntes{};
    getrlimit(RLIMIT_FSIZE, &wAntes);
    rlimit wLimite = wAntes;
    // Only the soft limit drops, to 4096 bytes; the hard limit stays, so the old limit can be set
    // back without privileges.
    wLimite.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &wLimite), 0);
    const QString e = Exportar_Resultado(wCursor, Caminho(wNome), c.wModo, TMascaras(), cAgora).wErro;
    // Set back right after the export and before any check, so reading the file and the next
    // iteration's writes are not limited.
    setrlimit(RLIMIT_FSIZE, &wAntes);
    // Contains rather than equals: the export may add its own words around the system's cause.
    EXPECT_TRUE(e.contains(wCausa)) << c.wNome << ": " << e.toStdString();
    EXPECT_EQ(Ler(wNome), QByteArray("antigo"));
  }
}

// Each of the five files exists with "antigo" before its export, and after a successful export
// holds other bytes.
TEST_F(Exportacao, AnExportReplacesAnExistingFileOfEveryKind) {
  for (const char *n : {"r.TXT", "r.CSV", "r.HTML", "r.xlsx", "r.xls"}) {
    const QString wNome = QString::fromLatin1(n);
    {
      QFile f(Caminho(wNome));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("antigo");
    }
    // Mode from the suffix; both ".xlsx" and ".xls" fall to the last branch, mdPlanilha.
    const int wModo = wNome.endsWith(u"TXT")    ? mdTexto
                      : wNome.endsWith(u"CSV")  ? mdCSV
                      : wNome.endsWith(u"HTML") ? mdHTML
                                                : mdPlanilha;
    ASSERT_EQ(Exportar(cTudo, wModo, wNome).wErro, QString()) << n;
    EXPECT_NE(Ler(wNome), QByteArray("antigo")) << n;
  }
}

// --- Workbooks read back by independent readers.

QString Script_Leitor() { return teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_planilha.py"); }

// The script prints a JSON array with an object per sheet; the tests read its "linhas" and "nome"
// keys. If the output is not a JSON array, the returned array is empty and the caller's size check
// fails.
QJsonArray Ler_Planilha(const QString &wArquivo) {
  QByteArray wSaida;
  const int rc = teste::Executar(QStringLiteral("/usr/bin/python3"), {Script_Leitor(), wArquivo}, &wSaida);
  EXPECT_EQ(rc, 0) << wSaida.toStdString();
  const QJsonDocument j = QJsonDocument::fromJson(wSaida);
  EXPECT_TRUE(j.isArray()) << wSaida.left(400).toStdString();
  return j.array();
}

// Converts the workbook with LibreOffice to the other format ("xls" or "xlsx") and returns the new file.
QString Converter_LibreOffice(const QString &wArquivo, const QString &wFormato, const QString &wPasta) {
  // A LibreOffice profile of its own inside the temporary folder, so the headless run neither
  // reads nor changes the user's profile.
  const QStringList wArgs = {
      QStringLiteral("-env:UserInstallation=file://") + wPasta + QStringLiteral("/perfil"),
      QStringLiteral("--headless"),
      QStringLiteral("--norestore"),
      QStringLiteral("--convert-to"),
      wFormato == u"xls" ? QStringLiteral("xls:MS Excel 97") : QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
      QStringLiteral("--outdir"),
      wPasta + QStringLiteral("/lo"),
      wArquivo};
  QByteArray wSaida;
  const int rc = teste::Executar(QStringLiteral("soffice"), wArgs, &wSaida, 300000);
  EXPECT_EQ(rc, 0) << wSaida.toStdString();
  // LibreOffice names its output after the input's base name with the new extension, in the
  // --outdir folder. For example, "/tmp/x/planilha.xlsx" converted to "xls" is read back from
  // "/tmp/x/lo/planilha.xls".
  return wPasta + QStringLiteral("/lo/") + QFileInfo(wArquivo).completeBaseName() + u'.' + wFormato;
}

// Builders of the one-key objects the reader scripts print for a cell: "n" a number, "s" a text,
// "b" a boolean, "d" a date-time, "h" a time.
QJsonValue N(double v) { return QJsonObject{{QStringLiteral("n"), v}}; }
QJsonValue S(const QString &v) { return QJsonObject{{QStringLiteral("s"), v}}; }
QJsonValue B(bool v) { return QJsonObject{{QStringLiteral("b"), v}}; }
QJsonValue D(const char *v) { return QJsonObject{{QStringLiteral("d"), QString::fromLatin1(v)}}; }
QJsonValue H(const char *v) { return QJsonObject{{QStringLiteral("h"), QString::fromLatin1(v)}}; }

// The rows of EXPORTA as cells: no header row, the blob column empty, NULLs empty, whole numbers
// past 2^53 kept exactly as text; a CR LF in a cell stays in .xls and .xlsx, and is LF after
// LibreOffice, which keeps a line break as LF alone.
QJsonArray Linhas_Esperadas(bool wCR_LF = false) {
  // A null JSON value is an empty cell, as for ARQ and every NULL. The all-NULL third row is an
  // empty array, because trailing empty cells are dropped in the comparison.
  const QJsonValue _;
  return QJsonArray{
      QJsonArray{_, S(QStringLiteral("Ana")), N(1234567), N(5000000000.0), B(true), N(1234.5), N(0.25), N(7),
                 D("2026-03-05T00:00:00"), H("06:07:08"), D("2026-03-05T06:07:08"),
                 S(wCR_LF ? QStringLiteral("primeira\r\nsegunda") : QStringLiteral("primeira\nsegunda"))},
      QJsonArray{_, S(QStringLiteral("Zé \"x\", y; <b>&amp;")), N(-3), S(QStringLiteral("9223372036854775807")),
                 B(false), N(-0.001), N(1.5), N(-128), D("1999-12-31T00:00:00"), H("23:59:59"),
                 D("2000-01-01T00:00:00"), S(QString())},
      QJsonArray{},
      QJsonArray{_, S(QStringLiteral("€ Ł")), N(0), S(QStringLiteral("-9223372036854775808")), B(true), N(12345678.125),
                 N(-2.75), N(0), D("2024-02-29T00:00:00"), H("00:00:00"), D("2024-02-29T12:30:45"),
                 S(QStringLiteral("uma linha"))},
  };
}

// Readers differ on an empty text cell (kept or dropped): compare with empty texts as empty cells.
QJsonArray Sem_Textos_Vazios(const QJsonArray &wLinhas) {
  // An empty text cell {"s": ""} becomes null, then trailing nulls are dropped. For example, the
  // second row's last cell, OBS = '', goes away and leaves eleven cells. Both sides pass through
  // this, so readers that keep or drop empty texts compare alike.
  QJsonArray r;
  for (const QJsonValue &l : wLinhas) {
    QJsonArray n;
    for (const QJsonValue &c : l.toArray())
      n.append(c.isObject() && c.toObject().value(QStringLiteral("s")) == QJsonValue(QString()) ? QJsonValue() : c);
    while (!n.isEmpty() && n.last().isNull()) n.removeLast();
    r.append(n);
  }
  return r;
}

// Compact JSON of an array, compared as text so that a failure prints the two rows readably.
QString Texto(const QJsonValue &v) {
  return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// Each format is checked twice: read as written, and read again after LibreOffice has saved it in
// the other format. Only the second comparison expects CR LF in the memo to have become LF.
TEST_F(Exportacao, WorkbooksReadBackWithEveryValueByOpenpyxlXlrdAndLibreOffice) {
  for (const char *n : {"planilha.xlsx", "planilha.xls"}) {
    const QString wNome = QString::fromLatin1(n);
    const QJsonArray wEsperado = Sem_Textos_Vazios(Linhas_Esperadas(true));
    const QJsonArray wDepois_LibreOffice = Sem_Textos_Vazios(Linhas_Esperadas());
    ASSERT_EQ(Exportar(cTudo, mdPlanilha, wNome).wErro, QString()) << n;
    const QJsonArray wLido = Ler_Planilha(Caminho(wNome));
    ASSERT_EQ(wLido.size(), 1) << n;
    EXPECT_EQ(Texto(Sem_Textos_Vazios(wLido[0].toObject()[QStringLiteral("linhas")].toArray())), Texto(wEsperado)) << n;
    // LibreOffice opens it and saves it in the other format, which the other reader reads back.
    const QString wOutro = Converter_LibreOffice(
        Caminho(wNome), wNome.endsWith(u"xls") ? QStringLiteral("xlsx") : QStringLiteral("xls"), wPasta.path());
    const QJsonArray wConvertido = Ler_Planilha(wOutro);
    ASSERT_EQ(wConvertido.size(), 1) << n;
    EXPECT_EQ(Texto(Sem_Textos_Vazios(wConvertido[0].toObject()[QStringLiteral("linhas")].toArray())),
              Texto(wDepois_LibreOffice))
        << n << " through LibreOffice";
  }
}

// The 1900 system counts a 29 February 1900 that never was: the days before it are one serial lower.
TEST_F(Exportacao, WorkbookDatesOnBothSidesOfMarch1900ReadBackAsTheDays) {
  // Dates on each side of 1 March 1900, each with a time of day, and a NULL date-time in the last
  // row.
  wBanco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.DIAS (DIA DATE, MOMENTO TIMESTAMP); INSERT INTO KZ4.DIAS "
                     "VALUES ('1900-01-01', '1900-01-01 06:00:00'), ('1900-02-28', '1900-02-28 "
                     "23:59:59'), ('1900-03-01', '1900-03-01 00:00:01'), ('1999-12-31', NULL);"));
  // The fourth row has one cell: the NULL MOMENTO gives no cell back.
  const QJsonArray wEsperado{
      QJsonArray{D("1900-01-01T00:00:00"), D("1900-01-01T06:00:00")},
      QJsonArray{D("1900-02-28T00:00:00"), D("1900-02-28T23:59:59")},
      QJsonArray{D("1900-03-01T00:00:00"), D("1900-03-01T00:00:01")},
      QJsonArray{D("1999-12-31T00:00:00")},
  };
  for (const char *n : {"dias.xlsx", "dias.xls"}) {
    const QString wNome = QString::fromLatin1(n);
    ASSERT_EQ(Exportar(QStringLiteral("SELECT DIA, MOMENTO FROM KZ4.DIAS ORDER BY rowid"), mdPlanilha, wNome).wErro,
              QString())
        << n;
    const QJsonArray wLido = Ler_Planilha(Caminho(wNome));
    ASSERT_EQ(wLido.size(), 1) << n;
    EXPECT_EQ(Texto(wLido[0].toObject()[QStringLiteral("linhas")].toArray()), Texto(wEsperado)) << n;
  }
}

TEST_F(Exportacao, XlsGoesOnToFurtherSheetsAndKeepsLongTextsWhole) {
  // 65,537 rows: the last one on a second sheet. Long texts span several records of the string table.
  const QString wLongo_Latin(20000, u'ç'),
      wLongo_Unicode = QString(5000, u'a') + QStringLiteral("€") + QString(4000, u'ã');
  // The long texts hold no quote, so placing them straight into the SQL literals is enough.
  wBanco.Executar_Script(QStringLiteral("CREATE TABLE KZ4.LONGO (T TEXT); INSERT INTO KZ4.LONGO VALUES ('%1'), ('%2');")
                             .arg(wLongo_Latin, wLongo_Unicode));
  // Row 2 takes the 20,000-character Latin text, and row 65,537, the first past the .xls limit,
  // takes the text with a character outside Latin-1.
  const QString wSQL = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65537) "
      "SELECT i, CASE WHEN i = 2 THEN (SELECT T FROM KZ4.LONGO WHERE rowid = 1) "
      "WHEN i = 65537 THEN (SELECT T FROM KZ4.LONGO WHERE rowid = 2) ELSE 'linha ' || i END FROM n");
  ASSERT_EQ(Exportar(wSQL, mdPlanilha, QStringLiteral("grande.xls")).wErro, QString());
  const QJsonArray wFolhas = Ler_Planilha(Caminho(QStringLiteral("grande.xls")));
  ASSERT_EQ(wFolhas.size(), 2);
  const QJsonArray f1 = wFolhas[0].toObject()[QStringLiteral("linhas")].toArray();
  const QJsonArray f2 = wFolhas[1].toObject()[QStringLiteral("linhas")].toArray();
  // 65,536 rows is the row limit of one .xls sheet, so the first sheet is full and holds no header
  // row.
  ASSERT_EQ(f1.size(), 65536);
  ASSERT_EQ(f2.size(), 1);
  EXPECT_EQ(Texto(f1[0]), Texto(QJsonArray{N(1), S(QStringLiteral("linha 1"))}));
  EXPECT_EQ(Texto(f1[1]), Texto(QJsonArray{N(2), S(wLongo_Latin)}));
  // Index 65535 is row 65,536, the last row on the first sheet.
  EXPECT_EQ(Texto(f1[65535]), Texto(QJsonArray{N(65536), S(QStringLiteral("linha 65536"))}));
  EXPECT_EQ(Texto(f2[0]), Texto(QJsonArray{N(65537), S(wLongo_Unicode)}));
}

// No header row either, so a result with no rows gives one sheet with no rows.
TEST_F(Exportacao, AnEmptyResultGivesAnEmptySheet) {
  for (const char *n : {"vazia.xlsx", "vazia.xls"}) {
    ASSERT_EQ(
        Exportar(QStringLiteral("SELECT * FROM KZ4.EXPORTA WHERE 1 = 0"), mdPlanilha, QString::fromLatin1(n)).wErro,
        QString());
    const QJsonArray f = Ler_Planilha(Caminho(QString::fromLatin1(n)));
    ASSERT_EQ(f.size(), 1) << n;
    EXPECT_TRUE(f[0].toObject()[QStringLiteral("linhas")].toArray().isEmpty()) << n;
  }
}

// --- The .xlsx writer: numbers, texts, sheets and size.

// A result held in memory: values as a driver gives them, exactly, whatever a database's text would do.
class TCursor_Memoria : public TCursor_Linhas {
 public:
  // Holds the fields and rows as given. Proxima hands them out in order and gives false after the
  // last, with no way back, so each export in the tests below builds a new cursor.
  TCursor_Memoria(QList<TCampo> c, QList<QList<QVariant>> l) : wCampos_(std::move(c)), wLinhas_(std::move(l)) {}
  const QList<TCampo> &Campos() const override { return wCampos_; }
  bool Proxima(QList<QVariant> &l) override {
    if (wProxima_ >= wLinhas_.size()) return false;
    l = wLinhas_[wProxima_++];
    return true;
  }

 private:
  QList<TCampo> wCampos_;
  QList<QList<QVariant>> wLinhas_;
  qsizetype wProxima_ = 0;
};

// The first sheet value by value (numbers as Python's shortest repr), through ler_valores.py.
QJsonArray Ler_Valores(const QString &wArquivo) {
  // Same run as Ler_Planilha, but through ler_valores.py; only the first 400 bytes of a failing
  // output are printed.
  QByteArray wSaida;
  const int rc = teste::Executar(QStringLiteral("/usr/bin/python3"),
                                 {teste::Pasta_Fixtures() + QStringLiteral("/sql/ler_valores.py"), wArquivo}, &wSaida);
  EXPECT_EQ(rc, 0) << wSaida.left(400).toStdString();
  return QJsonDocument::fromJson(wSaida).array();
}

// Every double reads back as the same double: its shortest text in the .xlsx (not 16 digits, which
// change 1/7 and make ±DBL_MAX an infinity), its 8 bytes in the .xls.
TEST_F(Exportacao, WorkbookDoublesReadBackAsTheSameDouble) {
  const struct {
    double wValor;
    const char *wRepr;  // as Python prints the double
  } wCasos[] = {
      {0.1, "0.1"},
      {1.0 / 7, "0.14285714285714285"},
      {0.1 + 0.2, "0.30000000000000004"},
      {28571.285714285714, "28571.285714285714"},
      {-0.001, "-0.001"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
      {1e21, "1e+21"},
      {1e16, "1e+16"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {9007199254740993.0, "9007199254740992.0"},  // 2^53 + 1 is no double: the nearest one
      {1234.5, "1234.5"},
  };
  // One row per case, one Real column.
  QList<QList<QVariant>> wLinhas;
  for (const auto &c : wCasos) wLinhas.append({QVariant(c.wValor)});
  for (const char *n : {"d.xlsx", "d.xls"}) {
    // Built inside the loop, because one export uses up the cursor's rows.
    TCursor_Memoria wCursor({TCampo{QStringLiteral("R"), TTipo_Campo::Real, 0, 0, {}}}, wLinhas);
    TAvisos_Exportacao a;
    ASSERT_EQ(Exportar_Resultado(wCursor, Caminho(QString::fromLatin1(n)), mdPlanilha, TMascaras(), cAgora, &a).wErro,
              QString());
    // Empty warnings mean no value was changed or left out on the way to the workbook.
    EXPECT_TRUE(a.Vazio()) << n << ": every double goes as a number, " << a.Texto().toStdString();
    const QJsonArray l = Ler_Valores(Caminho(QString::fromLatin1(n)));
    ASSERT_EQ(l.size(), qsizetype(std::size(wCasos))) << n;
    for (size_t i = 0; i < std::size(wCasos); ++i)
      EXPECT_EQ(Texto(l[qsizetype(i)]), Texto(QJsonArray{QJsonObject{{QStringLiteral("n"), wCasos[i].wRepr}}}))
          << n << " " << wCasos[i].wRepr;
  }
  // LibreOffice reads the same doubles from the .xlsx: its .xls holds them in their 8 bytes (its
  // own .xlsx would write them with 15 digits).
  const QJsonArray l =
      Ler_Valores(Converter_LibreOffice(Caminho(QStringLiteral("d.xlsx")), QStringLiteral("xls"), wPasta.path()));
  // One converted row per case, in the same order, with the same shortest texts as the direct
  // read.
  ASSERT_EQ(l.size(), qsizetype(std::size(wCasos)));
  for (size_t i = 0; i < std::size(wCasos); ++i)
    EXPECT_EQ(Texto(l[qsizetype(i)]), Texto(QJsonArray{QJsonObject{{QStringLiteral("n"), wCasos[i].wRepr}}}))
        << "through LibreOffice: " << wCasos[i].wRepr;
}

// The values of a one-column CSV export (its header line left out) and of the HTML page's cells.
QStringList Valores_CSV(const QByteArray &wArquivo) {
  // Decoded as Latin-1 and split at CR LF. The first piece is the header and the last is the empty
  // piece after the final CR LF: "\"R\"\r\n0\r\n" splits to ["\"R\"", "0", ""] and gives ["0"]. A
  // value holding CR LF would split too, so this is only used for numbers and dates.
  QStringList l = QString::fromLatin1(wArquivo).split(QStringLiteral("\r\n"));
  l.removeFirst();
  l.removeLast();
  return l;
}
// Takes the raw text between the '>' closing each "<td" tag and the next "</td>", so attributes on
// the cell are skipped and entities are not decoded.
QStringList Celulas_HTML(const QByteArray &wPagina) {
  QStringList l;
  const QString p = QString::fromUtf8(wPagina);
  for (qsizetype i = p.indexOf(QLatin1String("<td")); i >= 0; i = p.indexOf(QLatin1String("<td"), i + 1)) {
    const qsizetype a = p.indexOf(u'>', i) + 1;
    l << p.mid(a, p.indexOf(QLatin1String("</td>"), a) - a);
  }
  return l;
}

// Doubles of every magnitude, short ones and ones that must be rounded to the mask's decimals, from
// a fixed seed.
QList<double> Doubles_Variados() {
  // Edge values first: signed zeros, values around the rounding point of the masks' decimals,
  // powers of ten at and past 15 digits, the extremes of double, infinities and NaN.
  QList<double> l = {0.0,
                     -0.0,
                     0.5,
                     -0.5,
                     1e-11,
                     4e-12,
                     5e-12,
                     6e-12,
                     1e-10,
                     0.12345678901,
                     0.123456789012,
                     0.99999999999,
                     0.999999999999,
                     9.999999999995,
                     1e14,
                     999999999999999.0,
                     1e15,
                     1e16,
                     1e21,
                     -1e21,
                     1.0 / 3,
                     -2.0 / 3,
                     1234.5,
                     0.1 + 0.2,
                     std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::min(),
                     5e-324,
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()};
  // A fixed seed for the xorshift below, so the list is the same on every run.
  quint64 x = 88172645463325252ull;
  for (int i = 0; i < 3000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The top 53 bits over 2^53 give a mantissa in [0, 1).
    const double m = double(x >> 11) / double(1ull << 53);
    // x % 31 is 0 to 30, so the exponent runs from -14 to 16.
    const int e = int(x % 31) - 14;
    const double v = m * std::pow(10.0, e);
    // Three values per step: v with its sign alternating, and v rounded to 2 and to 6 decimals.
    // That makes 3 × 3000 = 9000 generated values after the 30 fixed ones.
    l << (i % 2 ? -v : v) << std::round(v * 100) / 100 << std::round(v * 1e6) / 1e6;
  }
  return l;
}

// The CSV and the page write each double as their masks do ("###############0.###########" and
// "0.##########", the regional decimal point), short or rounded, of any magnitude.
TEST_F(Exportacao, CsvAndHtmlDoublesAreTheirMasksText) {
  const QList<double> wValores = Doubles_Variados();
  QList<QList<QVariant>> wLinhas;
  for (double v : wValores) wLinhas.append({QVariant(v)});
  const QList<TCampo> wCampos = {TCampo{QStringLiteral("R"), TTipo_Campo::Real, 0, 0, {}}};
  for (int wModo : {mdCSV, mdHTML}) {
    TCursor_Memoria wCursor(wCampos, wLinhas);
    const QString n = wModo == mdCSV ? QStringLiteral("r.csv") : QStringLiteral("r.html");
    TMascaras m;
    m.wCSV_Sep_Campos = QStringLiteral(";");  // the decimal comma stays unquoted
    ASSERT_EQ(Exportar_Resultado(wCursor, Caminho(n), wModo, m, cAgora).wErro, QString());
    const QStringList l = wModo == mdCSV ? Valores_CSV(Ler(n)) : Celulas_HTML(Ler(n));
    ASSERT_EQ(l.size(), wValores.size()) << n.toStdString();
    // The mask each mode is expected to apply to a Real column.
    const QString wMascara =
        wModo == mdCSV ? QStringLiteral("###############0.###########") : QStringLiteral("0.##########");
    for (qsizetype i = 0; i < l.size(); ++i)
      EXPECT_EQ(l[i].toStdString(), Formatar_Numero(wValores[i], wMascara, u',', QChar()).toStdString())
          << n.toStdString() << " " << QString::number(wValores[i], 'g', 17).toStdString();
  }
}

// Dates, times and date-times of every form a driver gives (a date, a time, a local, UTC or offset
// date-time, a text) go out with the fields Valor_Data_Hora reads from them, in the CSV's masks and
// the page's forms; a local midnight or hour inside the daylight-saving gap keeps its day and hour.
TEST_F(Exportacao, CsvAndHtmlDatesKeepTheirCivilFields) {
  teste::TFuso_Local wFuso{"America/Sao_Paulo"};
  const QList<QVariant> wValores = {
      QDate(2018, 11, 4),  // midnight of the gap in Sao Paulo
      QDate(1, 1, 1),
      QDate(9999, 12, 31),
      QTime(23, 59, 59, 999),
      QTime(0, 0),
      QDateTime(QDate(2018, 11, 4), QTime(0, 30)),
      QDateTime(QDate(2026, 3, 5), QTime(6, 7, 8, 9)),
      QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC),
      QDateTime(QDate(2026, 3, 5), QTime(23, 7, 8), QTimeZone(3600 * 5)),
      QStringLiteral("2018-11-04 00:15:00"),
      QStringLiteral("12:34:56"),
      QStringLiteral("não é data"),
  };
  // For each declared type: the CSV mask that applies to it, as a pointer to a TMascaras member,
  // and the Qt format the page is expected to use.
  struct TCaso {
    TTipo_Campo wTipo;
    const char *wDeclarado;
    QString TMascaras::*wMascara;
    const char *wHTML;
  };
  const TCaso wCasos[] = {{TTipo_Campo::Data_Hora, "DATE", &TMascaras::wCSV_Data, "dd/MM/yyyy"},
                          {TTipo_Campo::Data_Hora, "TIME", &TMascaras::wCSV_Hora, "HH:mm:ss"},
                          {TTipo_Campo::Data_Hora, "TIMESTAMP", &TMascaras::wCSV_Data_Hora, "dd/MM/yyyy HH:mm"}};
  QList<QList<QVariant>> wLinhas;
  for (const QVariant &v : wValores) wLinhas.append({v});
  for (const TCaso &k : wCasos) {
    // All three columns share one class, so only the declared type tells DATE, TIME and TIMESTAMP
    // apart.
    const QList<TCampo> wCampos = {TCampo{QStringLiteral("D"), k.wTipo, 0, 0, QString::fromLatin1(k.wDeclarado)}};
    TMascaras m;
    // Milliseconds in the date-time mask, so the 9 ms value shows in the CSV.
    m.wCSV_Data_Hora = QStringLiteral("DD/MM/YYYY HH:NN:SS.ZZZ");
    // Two cursors over the same rows, since each export uses one up.
    TCursor_Memoria c1(wCampos, wLinhas), c2(wCampos, wLinhas);
    ASSERT_EQ(Exportar_Resultado(c1, Caminho(QStringLiteral("d.csv")), mdCSV, m, cAgora).wErro, QString());
    ASSERT_EQ(Exportar_Resultado(c2, Caminho(QStringLiteral("d.html")), mdHTML, m, cAgora).wErro, QString());
    const QStringList wCSV = Valores_CSV(Ler(QStringLiteral("d.csv")));
    const QStringList wHTML = Celulas_HTML(Ler(QStringLiteral("d.html")));
    ASSERT_EQ(wCSV.size(), wValores.size()) << k.wDeclarado;
    ASSERT_EQ(wHTML.size(), wValores.size()) << k.wDeclarado;
    for (qsizetype i = 0; i < wValores.size(); ++i) {
      // The expected fields come from Valor_Data_Hora. A value it cannot read, such as "não é
      // data", is expected as the value's own text.
      const QDateTime d = Valor_Data_Hora(wValores[i]);
      const QString wTexto = wValores[i].toString();
      EXPECT_EQ(wCSV[i].toStdString(), (d.isValid() ? Formatar_Data_Hora(d, m.*k.wMascara) : wTexto).toStdString())
          << k.wDeclarado << " " << wTexto.toStdString();
      // The expected page text formats the date and time fields as UTC, where no zone shift or
      // daylight-saving gap applies. Midnight of 4 November 2018 is thus expected as "04/11/2018"
      // for DATE.
      EXPECT_EQ(wHTML[i],
                d.isValid() ? QDateTime(d.date(), d.time(), Qt::UTC).toString(QLatin1String(k.wHTML)) : wTexto)
          << k.wDeclarado << " " << wTexto.toStdString();
    }
  }
}

// Texts go as they stand: CR LF and a CR alone (which an XML parser would turn into LF unless it is
// written as a reference), blanks at either end, tabs, markup, characters past the BMP, and a text
// past a cell's limit cut before an emoji rather than through it.
TEST_F(Exportacao, XlsxTextsReadBackAsTheyStand) {
  // 32,766 letters, then the emoji as two UTF-16 units, then "fim": 32,771 units. A cut at 32,767
  // would fall between the emoji's two halves, so the text is expected cut to the 32,766 letters.
  const QString wLongo = QString(32766, u'a') + QStringLiteral("😀fim");
  const struct {
    QString wTexto, wLido;  // wLido: what openpyxl reads back
    QString wLibreOffice;   // what LibreOffice keeps (CR LF as LF alone)
  } wCasos[] = {
      {QStringLiteral("primeira\r\nsegunda"), QStringLiteral("primeira\r\nsegunda"),
       QStringLiteral("primeira\nsegunda")},
      {QStringLiteral("só\rCR"), QStringLiteral("só\rCR"), QStringLiteral("só\rCR")},
      {QStringLiteral("fim\r\n"), QStringLiteral("fim\r\n"), QStringLiteral("fim\n")},
      {QStringLiteral("  dois espaços  "), QStringLiteral("  dois espaços  "), QStringLiteral("  dois espaços  ")},
      {QStringLiteral("\tcom tab"), QStringLiteral("\tcom tab"), QStringLiteral("\tcom tab")},
      {QStringLiteral("<b>&amp;</b> \"'"), QStringLiteral("<b>&amp;</b> \"'"), QStringLiteral("<b>&amp;</b> \"'")},
      {QStringLiteral("😀 中文 ç €"), QStringLiteral("😀 中文 ç €"), QStringLiteral("😀 中文 ç €")},
      {wLongo, QString(32766, u'a'), QString(32766, u'a')},
  };
  QList<QList<QVariant>> wLinhas;
  for (const auto &c : wCasos) wLinhas.append({QVariant(c.wTexto)});
  TCursor_Memoria wCursor({TCampo{QStringLiteral("T"), TTipo_Campo::Texto, 0, 0, {}}}, wLinhas);
  TAvisos_Exportacao a;
  ASSERT_EQ(Exportar_Resultado(wCursor, Caminho(QStringLiteral("t.xlsx")), mdPlanilha, TMascaras(), cAgora, &a).wErro,
            QString());
  // One text in column T was cut, and the warning names the column and the limit.
  EXPECT_EQ(a.Texto(),
            QStringLiteral("Coluna \"T\": 1 texto(s) cortado(s) em 32.767 caracteres, o máximo de uma célula"));
  const QJsonArray l = Ler_Valores(Caminho(QStringLiteral("t.xlsx")));
  // Converted from .xlsx to .xlsx, so the second read is of LibreOffice's own writing of the same
  // texts.
  const QJsonArray o =
      Ler_Valores(Converter_LibreOffice(Caminho(QStringLiteral("t.xlsx")), QStringLiteral("xlsx"), wPasta.path()));
  ASSERT_EQ(l.size(), qsizetype(std::size(wCasos)));
  ASSERT_EQ(o.size(), qsizetype(std::size(wCasos)));
  for (size_t i = 0; i < std::size(wCasos); ++i) {
    EXPECT_EQ(l[qsizetype(i)].toArray()[0].toObject()[QStringLiteral("s")].toString(), wCasos[i].wLido) << i;
    EXPECT_EQ(o[qsizetype(i)].toArray()[0].toObject()[QStringLiteral("s")].toString(), wCasos[i].wLibreOffice)
        << "through LibreOffice: " << i;
  }
}

// The fourth argument sets rows per sheet: with 3, the seven rows go 3, 3 and 1 onto Sheet1,
// Sheet2 and Sheet3.
TEST_F(Exportacao, XlsxGoesOnToFurtherSheets) {
  QList<QList<QVariant>> wLinhas;
  for (int i = 1; i <= 7; ++i) wLinhas.append({QVariant(i), QVariant(QStringLiteral("linha %1").arg(i))});
  TCursor_Memoria wCursor({TCampo{QStringLiteral("N"), TTipo_Campo::Inteiro, 0, 0, {}},
                           TCampo{QStringLiteral("T"), TTipo_Campo::Texto, 0, 0, {}}},
                          wLinhas);
  ASSERT_EQ(Exportar_Xlsx(wCursor, Caminho(QStringLiteral("f.xlsx")), nullptr, 3).wErro, QString());
  const QJsonArray f = Ler_Planilha(Caminho(QStringLiteral("f.xlsx")));
  ASSERT_EQ(f.size(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(f[k].toObject()[QStringLiteral("nome")].toString(), QStringLiteral("Sheet%1").arg(k + 1));
    const QJsonArray r = f[k].toObject()[QStringLiteral("linhas")].toArray();
    ASSERT_EQ(r.size(), k < 2 ? 3 : 1) << k;
    for (int i = 0; i < r.size(); ++i) {
      // Row number from sheet and position: k = 2 and i = 0 give row 7.
      const int n = 3 * k + i + 1;
      EXPECT_EQ(Texto(r[i]), Texto(QJsonArray{N(n), S(QStringLiteral("linha %1").arg(n))})) << n;
    }
  }
}

// 40,000 rows: a sheet of several deflated pieces, read back whole by openpyxl, value by value, and
// opened by LibreOffice, whose CSV holds every row.
TEST_F(Exportacao, ABigXlsxReadsBackWhole) {
  constexpr int cLinhas = 40000;
  // Every seventh text ends in CR LF and "fim", the dates cycle through 9,000 days from
  // 2000-01-01, and the boolean alternates, starting true at row 1.
  wBanco.Executar_Script(
      QStringLiteral(
          "CREATE TABLE KZ4.GRANDE (N INTEGER, R DOUBLE, T VARCHAR(40), D DATE, B BOOLEAN);"
          "INSERT INTO KZ4.GRANDE WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
          "SELECT i, i * 0.1, 'texto ' || i || CASE WHEN i % 7 = 0 THEN char(13, 10) || 'fim' ELSE '' END, "
          "date('2000-01-01', '+' || (i % 9000) || ' days'), i % 2 FROM n;")
          .arg(cLinhas));
  const QString wArquivo = Caminho(QStringLiteral("grande.xlsx"));
  ASSERT_EQ(
      Exportar(QStringLiteral("SELECT * FROM KZ4.GRANDE ORDER BY N"), mdPlanilha, QStringLiteral("grande.xlsx")).wErro,
      QString());
  auto Texto_Linha = [](int i) {
    return QStringLiteral("texto %1").arg(i) + (i % 7 == 0 ? QStringLiteral("\r\nfim") : QString());
  };
  const QJsonArray f = Ler_Planilha(wArquivo);
  ASSERT_EQ(f.size(), 1);
  const QJsonArray r = f[0].toObject()[QStringLiteral("linhas")].toArray();
  ASSERT_EQ(r.size(), cLinhas);
  // Counts all mismatching rows but reports only the first five.
  int wDiferentes = 0;
  for (int i = 1; i <= cLinhas; ++i) {
    // Row 1 is 2000-01-02, since i % 9000 days are added to 2000-01-01.
    const QString d = QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QJsonArray e{N(i), N(i * 0.1), S(Texto_Linha(i)), QJsonObject{{QStringLiteral("d"), d}}, B(i % 2 == 1)};
    if (r[i - 1].toArray() != e && wDiferentes++ < 5) ADD_FAILURE() << i << ": " << Texto(r[i - 1]).toStdString();
  }
  EXPECT_EQ(wDiferentes, 0);

  // LibreOffice opens it: its CSV has every row, the texts' line breaks inside their quotes.
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar(
                QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=file://") + wPasta.path() + QStringLiteral("/perfil"),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                 QStringLiteral("csv"), QStringLiteral("--outdir"), wPasta.path() + QStringLiteral("/lo_g"), wArquivo},
                &wSaida, 300000),
            0)
      << wSaida.toStdString();
  QFile c(wPasta.path() + QStringLiteral("/lo_g/grande.csv"));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  const QList<QByteArray> l = c.readAll().split('\n');
  // 40,000 rows plus 5,714 texts with a line break (40000 / 7), plus the empty piece after the
  // final '\n': 45,715 pieces.
  ASSERT_EQ(l.size(), cLinhas + cLinhas / 7 + 1) << "a row a line, and one more for each text with a line break";
  // Row 1: 0.1, then the date 2 January 2000 in month-first form, then TRUE for 1 % 2.
  EXPECT_EQ(l[0], QByteArray("1,0.1,texto 1,01/02/2000,TRUE"));
  EXPECT_EQ(l.last(), QByteArray());
}

// --- PostgreSQL: the .xlsx of a query read through a server-side cursor is written from the server's
// text of the values; it holds the cells that the driver's values give, and names the same values.

// Awkward values of each type the server's text is read for, a column per type, NULLs below.
const char *const cValores_PG = R"(
SELECT * FROM (VALUES
  (0::int2, 0::int4, 0::int8, 0.1::float8, 0.1::float4, 11.11::numeric, true, DATE '1900-01-01',
   TIME '23:59:59.999999', TIMESTAMP '9999-12-31 23:59:59.999999', E'a\tb'::text, 'curto'::varchar(10),
   '\x0102'::bytea, 'nome'::name, 'fixo'::char(6)),
  (-32768, -2147483648, 9007199254740991, 1::float8 / 7, 3.4e38, 201998.99, false, DATE '1900-02-28',
   TIME '24:00:00', TIMESTAMP '1900-02-28 12:00:00.5', E'linha\r\nnova\rCR', '', NULL, NULL, NULL),
  (32767, 2147483647, 9007199254740992, 5e-324, 'NaN', 9999999999999999999999999999.9999999999, NULL,
   DATE '1900-03-01', TIME '00:00:00', TIMESTAMP 'infinity', E'back\\slash &<> "''', '  dois  ', NULL, NULL, NULL),
  (NULL, NULL, -9223372036854775808, 1.7976931348623157e308, NULL, 'NaN', NULL, DATE '1850-06-15', NULL,
   TIMESTAMP '2024-03-31 02:30:00', repeat('a', 32766) || '😀fim', NULL, NULL, NULL, NULL),
  (NULL, NULL, NULL, -1.7976931348623157e308, NULL, 0.000123, NULL, DATE 'infinity', NULL,
   TIMESTAMP '0044-03-15 10:00:00 BC', E'\x01 controle', NULL, NULL, NULL, NULL),
  (NULL, NULL, NULL, 'Infinity', NULL, 100000000000000000000, NULL, DATE '0044-03-15 BC', NULL, NULL, '😀 中文 €',
   NULL, NULL, NULL, NULL),
  (NULL, NULL, NULL, '-Infinity', NULL, -0.00, NULL, DATE '9999-12-31', NULL, NULL, '', NULL, NULL, NULL, NULL),
  (NULL, NULL, NULL, 1e21, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (NULL, NULL, NULL, '-0', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
) AS v(i2, i4, i8, f8, f4, n, b, d, t, ts, tx, vc, by, nm, ch)
)";

// Needs a reachable PostgreSQL server named by the variable; without it the test is skipped.
TEST(Exportacao_Xlsx_PG, XlsxFromTheServersTextHoldsTheDriversCells) {
  if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
    GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  const TRegional wAnterior = Regional();
  Definir_Regional(TRegional::Pt_BR());
  TConexao_Direta wConexao;
  // The parsed URL is dereferenced with no check, so the variable must hold a URL that parses.
  wConexao.Configurar(*Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG")));
  wConexao.Conectar();
  QTemporaryDir wPasta;
  const QString wSQL = QString::fromUtf8(cValores_PG);
  {  // every column is one the server's text is read for
    // Texto_Servidor gives one type OID per column. Criar returning true means the server-text
    // writer takes every column of this query.
    TCursor_Qt_SQL c(wConexao.Banco(), wSQL);
    QList<unsigned> wTipos;
    ASSERT_TRUE(c.Texto_Servidor(wTipos));
    TEscritor_Xlsx x(wPasta.filePath(QStringLiteral("nada.xlsx")));
    EXPECT_TRUE(TXlsx_PG::Criar(c.Campos(), wTipos, x, nullptr, {}));
  }
  // Warnings from the two paths, compared at the end: both must name the same values.
  TAvisos_Exportacao wDo_Texto, wDo_Driver;
  {
    TCursor_Qt_SQL c(wConexao.Banco(), wSQL);
    ASSERT_EQ(Exportar_Xlsx(c, wPasta.filePath(QStringLiteral("texto.xlsx")), &wDo_Texto).wErro, QString());
  }
  {
    // The same SQL through the driver's values, as a TConsulta, for the reference workbook.
    auto q = wConexao.Nova_Consulta();
    q->Abrir_Texto(wSQL);
    TCursor_Consulta c(*q);
    ASSERT_EQ(Exportar_Xlsx(c, wPasta.filePath(QStringLiteral("driver.xlsx")), &wDo_Driver).wErro, QString());
  }
  Definir_Regional(wAnterior);
  const QJsonArray a = Ler_Valores(wPasta.filePath(QStringLiteral("texto.xlsx")));
  const QJsonArray b = Ler_Valores(wPasta.filePath(QStringLiteral("driver.xlsx")));
  // Nine rows from VALUES and no header row, in both files.
  ASSERT_EQ(a.size(), 9);
  ASSERT_EQ(b.size(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Texto(a[i]).toStdString(), Texto(b[i]).toStdString()) << "row " << i + 1;
  EXPECT_EQ(wDo_Texto.Texto().toStdString(), wDo_Driver.Texto().toStdString());
  // and what both hold
  auto Celula = [&](int l, int c) { return a[l].toArray()[c].toObject(); };
  // Indices count from 0: row 1, column 3 is f8 = 1/7, kept as its shortest double.
  EXPECT_EQ(Celula(1, 3)[QStringLiteral("n")].toString(), QStringLiteral("0.14285714285714285"));
  EXPECT_EQ(Celula(3, 3)[QStringLiteral("n")].toString(), QStringLiteral("1.7976931348623157e+308"));
  // 2^53 goes out as text, because the next integer up can no longer be told apart as a double.
  EXPECT_EQ(Celula(2, 2)[QStringLiteral("s")].toString(), QStringLiteral("9007199254740992"));
  EXPECT_EQ(Celula(1, 10)[QStringLiteral("s")].toString(), QStringLiteral("linha\r\nnova\rCR"));
  // The 32,766 letters, cut before the emoji as in the SQLite case.
  EXPECT_EQ(Celula(3, 10)[QStringLiteral("s")].toString(), QString(32766, u'a'));
  // A numeric of 38 digits is kept as text rather than rounded to a double.
  EXPECT_EQ(Celula(2, 5)[QStringLiteral("s")].toString(), QStringLiteral("9999999999999999999999999999.9999999999"));
  EXPECT_EQ(Celula(0, 7)[QStringLiteral("d")].toString(), QStringLiteral("1900-01-01T00:00:00.000"));
  EXPECT_EQ(Celula(1, 9)[QStringLiteral("d")].toString(), QStringLiteral("1900-02-28T12:00:00.500"));
}

// --- The HTML page, read back by Python's own HTML parser.

const char *const cLer_HTML = R"(
import html.parser, json, sys
class L(html.parser.HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True); s.linhas = []; s.cel = None
    def handle_starttag(s, t, a):
        if t == 'tr': s.linhas.append([])
        elif t == 'td': s.cel = ''
        elif t == 'br' and s.cel is not None: s.cel += '\n'
        elif s.cel is not None: s.cel += '<' + t + '>'
    def handle_endtag(s, t):
        if t == 'td': s.linhas[-1].append(s.cel); s.cel = None
    def handle_data(s, d):
        if s.cel is not None: s.cel += d
p = L(); p.feed(open(sys.argv[1], encoding='utf-8').read()); print(json.dumps(p.linhas, ensure_ascii=False))
)";

// The page of the whole table is read back by a parser that decodes entities, turns <br> into a
// line break and writes any other tag inside a cell back as "<tag>", so markup left unescaped
// would show in the cells.
TEST_F(Exportacao, HtmlCellsAreEscapedAndReadBackAsTheValues) {
  ASSERT_EQ(Exportar(cTudo, mdHTML, QStringLiteral("p.HTML")).wErro, QString());
  const QByteArray wPagina = Ler(QStringLiteral("p.HTML"));
  // NOME holds "<b>" in the second row; the page must hold it only escaped.
  EXPECT_FALSE(wPagina.contains("<b>")) << "a value's markup stays text";
  QByteArray wSaida;
  ASSERT_EQ(
      teste::Executar(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromUtf8(cLer_HTML), Caminho(QStringLiteral("p.HTML"))}, &wSaida),
      0)
      << wSaida.toStdString();
  const QJsonArray l = QJsonDocument::fromJson(wSaida).array();
  // The parser opens a row for each <tr>, so four rows means no header row.
  ASSERT_EQ(l.size(), 4) << "no header row";
  const QStringList wSegunda = [&] {
    QStringList r;
    for (const QJsonValue &v : l[1].toArray()) r << v.toString();
    return r;
  }();
  // Pt_BR forms: the blob cell empty, FALSE for the boolean, a decimal comma, day-first dates, and
  // the date-time without seconds.
  EXPECT_EQ(wSegunda,
            (QStringList{QString(), QStringLiteral("Zé \"x\", y; <b>&amp;"), QStringLiteral("-3"),
                         QStringLiteral("9223372036854775807"), QStringLiteral("FALSE"), QStringLiteral("-0,001"),
                         QStringLiteral("1,5"), QStringLiteral("-128"), QStringLiteral("31/12/1999"),
                         QStringLiteral("23:59:59"), QStringLiteral("01/01/2000 00:00"), QString()}));
  // The memo's CR LF comes back as a single '\n' from the parser.
  EXPECT_EQ(l[0].toArray()[11].toString(), QStringLiteral("primeira\nsegunda"));
  // The all-NULL third row gives an empty text in every cell.
  for (const QJsonValue &v : l[2].toArray()) EXPECT_EQ(v.toString(), QString()) << "NULL is an empty cell";
}

}  // namespace
