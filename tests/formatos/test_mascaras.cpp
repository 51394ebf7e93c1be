// The masks file Quadrivo.MSK: its bytes as written, and what a file read back gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>
#include <utility>

#include "formatos/kv_Mascaras.h"
#include "test_support.h"

namespace {

// The 13 default lines in the order the writer puts them, each ended by CRLF; the TXT field
// separator is one blank and the CSV text separator a double quote.
const QByteArray cPadrao13 =
    "cfg_TXT_Data=DD/MM/YYYY\r\n"
    "cfg_TXT_Hora=HH:NN:SS\r\n"
    "cfg_TXT_Inteiro=###,###,###,##0\r\n"
    "cfg_TXT_Data_Hora=DD/MM/YYYY HH:NN:SS\r\n"
    "cfg_TXT_Float=###,###,###,##0.#####\r\n"
    "cfg_TXT_Milhar=.\r\n"
    "cfg_TXT_Decimal=,\r\n"
    "cfg_TXT_Sep_Campos= \r\n"
    "cfg_CSV_Data=YYYYMMDD\r\n"
    "cfg_CSV_Hora=HHNNSS\r\n"
    "cfg_CSV_Data_Hora=YYYYMMDD HHNNSS\r\n"
    "cfg_CSV_Sep_Textos=\"\r\n"
    "cfg_CSV_Sep_Campos=,\r\n";

// Whole file, or empty when it cannot be opened, so a missing file and an empty one read the same.
QByteArray Ler(const QString &wCaminho) {
  QFile f(wCaminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each case is checked three ways: the bytes from Bytes_Mascaras, the bytes on disk after
// Gravar_Arquivo_Mascaras, and the file read back, compared through Linhas_Mascaras.
TEST(Mascaras, FileBytesAsWritten) {
  TMascaras wRodape;
  // With the bar at the bottom, a 14th line cfg_Botoes_Rodape=S follows the 13; with the default
  // it is absent.
  wRodape.wBotoes_Rodape = true;
  TMascaras wProprias;
  wProprias.wTXT_Data = QStringLiteral("YYYY-MM-DD");
  wProprias.wTXT_Milhar = QStringLiteral("·");  // a Windows-1252 character: one byte B7
  wProprias.wTXT_Sep_Campos = QStringLiteral(";");
  wProprias.wCSV_Sep_Textos = QStringLiteral("'");
  // CSV fields now use the blank that is the TXT default, and TXT fields use ';'.
  wProprias.wCSV_Sep_Campos = QStringLiteral(" ");
  const struct {
    const char *wNome;
    TMascaras wMascaras;
    QByteArray wBytes;
  } wCasos[] = {
      {"defaults, bars at the top: 13 lines", TMascaras{}, cPadrao13},
      {"bars at the bottom: a 14th line", wRodape, cPadrao13 + "cfg_Botoes_Rodape=S\r\n"},
      {"values of the user, in the code page", wProprias,
       QByteArray(cPadrao13)
           .replace("cfg_TXT_Data=DD/MM/YYYY\r", "cfg_TXT_Data=YYYY-MM-DD\r")
           .replace("cfg_TXT_Milhar=.", "cfg_TXT_Milhar=\xB7")
           .replace("cfg_TXT_Sep_Campos= ", "cfg_TXT_Sep_Campos=;")
           .replace("cfg_CSV_Sep_Textos=\"", "cfg_CSV_Sep_Textos='")
           .replace("cfg_CSV_Sep_Campos=,", "cfg_CSV_Sep_Campos= ")},
  };
  // One folder for all cases; each case writes over the same Quadrivo.MSK.
  QTemporaryDir wPasta;
  for (const auto &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    EXPECT_EQ(Bytes_Mascaras(wCaso.wMascaras), wCaso.wBytes);
    const QString wArquivo = QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK"));
    ASSERT_TRUE(Gravar_Arquivo_Mascaras(wArquivo, wCaso.wMascaras).Ok());
    EXPECT_EQ(Ler(wArquivo), wCaso.wBytes);
    const TResultado<TMascaras> wLidas = Ler_Arquivo_Mascaras(wArquivo);
    ASSERT_TRUE(wLidas.Ok()) << wLidas.wErro.toStdString();
    EXPECT_EQ(Linhas_Mascaras(*wLidas), Linhas_Mascaras(wCaso.wMascaras));
  }
}

TEST(Mascaras, ReadingFindsKeysInAnyCaseAndOrder) {
  const TMascaras p;
  struct TCaso {
    const char *wNome;
    QByteArray wBytes;
    QStringList wEsperadas;  // the 13 values in the file's order, then "S" or "" for the bar
  };
  // Takes each value after the first '=' of the written lines and adds an empty 14th value when
  // the bar is at the top, so index 13 is the bar, "S" or "". Indexes 0 to 12 follow the file
  // order: 1 is cfg_TXT_Hora, 8 cfg_CSV_Data, 12 cfg_CSV_Sep_Campos.
  auto Valores = [](const TMascaras &m) {
    QStringList v;
    for (const QString &l : Linhas_Mascaras(m)) v << l.mid(l.indexOf(u'=') + 1);
    if (!m.wBotoes_Rodape) v << QString();
    return v;
  };
  const QStringList wPadrao = Valores(p);
  // The defaults with the values at the given positions changed.
  auto Com = [&](std::initializer_list<std::pair<int, QString>> wTrocas) {
    QStringList v = wPadrao;
    for (const auto &[i, wValor] : wTrocas) v[i] = wValor;
    return v;
  };
  // Each byte string is read over the defaults: only the keys it names change, matched in any
  // case, and only "S" or "s" for the bar key moves the bar to the bottom, while "N" leaves it at
  // the top.
  const TCaso wCasos[] = {
      {"empty file: defaults", QByteArray(), wPadrao},
      {"a key missing keeps its default; others change", "cfg_TXT_Hora=HH.NN\r\n", Com({{1, QStringLiteral("HH.NN")}})},
      {"key in another case", "CFG_csv_DATA=DD-MM\r\n", Com({{8, QStringLiteral("DD-MM")}})},
      {"one blank is a value", "cfg_CSV_Sep_Campos= \r\n", Com({{12, QStringLiteral(" ")}})},
      {"empty value", "cfg_TXT_Decimal=\r\n", Com({{6, QString()}})},
      {"value holding = is kept whole", "cfg_TXT_Float=0=0\r\n", Com({{4, QStringLiteral("0=0")}})},
      {"code page byte", "cfg_TXT_Milhar=\xB7\r\n", Com({{5, QStringLiteral("·")}})},
      {"lines ended by LF only, last line without an end", "cfg_TXT_Inteiro=0\ncfg_TXT_Data=DD",
       Com({{0, QStringLiteral("DD")}, {2, QStringLiteral("0")}})},
      {"bar key in lower case with s", "CFG_BOTOES_RODAPE=s\r\n", Com({{13, QStringLiteral("S")}})},
      {"bar key with another value stays at the top", "cfg_Botoes_Rodape=N\r\n", wPadrao},
      {"unknown keys and lines without = are ignored", "cfg_Outra=1\r\nlixo\r\n=x\r\n", wPadrao},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    EXPECT_EQ(Valores(Ler_Mascaras(wCaso.wBytes)), wCaso.wEsperadas);
  }
}

TEST(Mascaras, FileErrorsKeepWhatWasThere) {
  QTemporaryDir wPasta;
  const QString wArquivo = QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK"));
  TMascaras wBase;
  wBase.wCSV_Data = QStringLiteral("base");
  // A missing file gives the values passed in.
  const TResultado<TMascaras> wAusente = Ler_Arquivo_Mascaras(wArquivo, wBase);
  ASSERT_TRUE(wAusente.Ok());
  EXPECT_EQ(wAusente->wCSV_Data, QStringLiteral("base"));
  // Too big to be a masks file.
  {
    QFile f(wArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1024 × 1024 + 1 bytes, one past 1 MiB; the file is closed when f leaves the block, before
    // the read.
    f.write(QByteArray(1024 * 1024 + 1, 'x'));
  }
  EXPECT_FALSE(Ler_Arquivo_Mascaras(wArquivo).Ok());
  // A write that cannot happen (the folder is missing) is an error and creates nothing.
  const QString wSem_Pasta = QDir(wPasta.path()).filePath(QStringLiteral("nao_existe/Quadrivo.MSK"));
  EXPECT_FALSE(Gravar_Arquivo_Mascaras(wSem_Pasta, wBase).Ok());
  EXPECT_FALSE(QFile::exists(wSem_Pasta));
}
