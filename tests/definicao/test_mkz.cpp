// The exchange file of a report definition (.MKZ): which entries are written and in what form, read
// back by an independent ZIP reader; what the import makes of each entry, its defaults and refusals;
// the file names; and the round trip of stored definitions on every back-end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "dados_apoio.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_MKZ.h"
#include "definicao_apoio.h"
#include "formatos/kv_Ansi.h"
#include "test_support.h"

using namespace teste_dados;

namespace {

// Midnight of the given day, the form in which the tests expect the stored and imported dates.
QDateTime Dia(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

// Keeps the entries' order, so comparing the result with an expected list checks both which
// entries were written and their sequence.
QStringList Nomes(const QList<TEntrada_Zip> &e) {
  QStringList n;
  for (const TEntrada_Zip &x : e) n << x.wNome;
  return n;
}

// Returns the bytes of the first entry whose name matches exactly, letter case included. When
// nothing matches it returns a null QByteArray, which compares equal to an entry of zero bytes, so
// a missing entry and an empty one look the same here.
QByteArray Entrada(const QList<TEntrada_Zip> &e, const char *wNome) {
  for (const TEntrada_Zip &x : e)
    if (x.wNome == QLatin1String(wNome)) return x.wDados;
  return QByteArray();
}

// ---- What the export writes

struct TCaso_Entradas {
  // The case's name, used by PrintTo and as the generated test's name.
  const char *wNome;
  // Change applied to the example definition before the export.
  std::function<void(TDefinicao &)> wTrocar;
  // The entry names the export must produce, in file order.
  QStringList wEntradas;
};
// Lets gtest print a failing case by its name.
void PrintTo(const TCaso_Entradas &c, std::ostream *os) { *os << c.wNome; }

// Entries expected first in every export.
const QStringList cSempre_Inicio{"DESCRICAO", "RESUMO"};
// Entries expected last in every export; the conditional ones sit between the two groups.
const QStringList cSempre_Fim{"NOME", "EXCEL", "COMENTARIO", "PARAMETROS", "QUERYS"};

class Entradas : public testing::TestWithParam<TCaso_Entradas> {};

// Each case takes the example definition, applies its change, and compares the names Entradas_MKZ
// returns with the expected list.
TEST_P(Entradas, SoAsDaCondicaoNaOrdemDoArquivo) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  GetParam().wTrocar(d);
  EXPECT_EQ(Nomes(Entradas_MKZ(d)), GetParam().wEntradas);
}

// The trailing lambda names each generated test after the case's wNome field.
INSTANTIATE_TEST_SUITE_P(
    MKZ, Entradas,
    testing::Values(
        // Group 7, dates inside the limits, a password and an icon, active.
        TCaso_Entradas{
            "Exemplo", [](TDefinicao &) {},
            cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA", "PNG"} + cSempre_Fim},
        TCaso_Entradas{"Inativa", [](TDefinicao &d) { d.csSTATUS = false; },
                       cSempre_Inicio +
                           QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "STATUS", "SENHA", "PNG"} +
                           cSempre_Fim},
        // The limit dates, group 0, active and no password write nothing of their own.
        TCaso_Entradas{"LimitesGrupoZeroSemSenha",
                       [](TDefinicao &d) {
                         // The lowest and highest dates a definition can hold. Together with group
                         // 0, no password and active status, none of DATAINICIAL, DATAFINAL,
                         // DIREITOUSO, STATUS or SENHA is written.
                         d.csDATA_INICIAL = Dia(2000, 1, 1);
                         d.csDATA_FINAL = Dia(2100, 12, 31);
                         d.csDIREITO_USO = 0;
                         d.csSENHA.clear();
                       },
                       cSempre_Inicio + QStringList{"PNG"} + cSempre_Fim},
        TCaso_Entradas{
            "UmDiaDentroDosLimites",
            [](TDefinicao &d) {
              // One day inside each limit is enough to have both dates written.
              d.csDATA_INICIAL = Dia(2000, 1, 2);
              d.csDATA_FINAL = Dia(2100, 12, 30);
            },
            cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA", "PNG"} + cSempre_Fim},
        // NULL dates: neither is written (an end written as day zero would make the import expired).
        TCaso_Entradas{"DatasNulas",
                       [](TDefinicao &d) {
                         // Null dates are treated like the limits and left out of the file.
                         d.csDATA_INICIAL = QDateTime();
                         d.csDATA_FINAL = QDateTime();
                       },
                       cSempre_Inicio + QStringList{"DIREITOUSO", "SENHA", "PNG"} + cSempre_Fim},
        TCaso_Entradas{"GrupoNegativo", [](TDefinicao &d) { d.csDIREITO_USO = -4; },
                       cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "SENHA", "PNG"} + cSempre_Fim},
        TCaso_Entradas{"SenhaDeDoisCaracteres", [](TDefinicao &d) { d.csSENHA = QStringLiteral("ab"); },
                       cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "PNG"} + cSempre_Fim},
        TCaso_Entradas{
            "SenhaDeTresCaracteres", [](TDefinicao &d) { d.csSENHA = QStringLiteral("abc"); },
            cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA", "PNG"} + cSempre_Fim},
        TCaso_Entradas{"IconeDeDezBytes", [](TDefinicao &d) { d.csIMAGEM = QByteArray(10, 'p'); },
                       cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA"} + cSempre_Fim},
        TCaso_Entradas{
            "IconeDeOnzeBytes", [](TDefinicao &d) { d.csIMAGEM = QByteArray(11, 'p'); },
            cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA", "PNG"} + cSempre_Fim},
        TCaso_Entradas{"SemIcone", [](TDefinicao &d) { d.csIMAGEM = QByteArray(); },
                       cSempre_Inicio + QStringList{"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "SENHA"} + cSempre_Fim}),
    [](const auto &i) { return std::string(i.param.wNome); });

// Checks the bytes of each entry. Dates become yyyyMMdd with the time dropped, so 2024-03-05 15:30
// is written as "20240305". The group is written in decimal, an inactive definition as "F", and
// the texts in Windows-1252.
TEST(MKZ, ConteudoDasEntradas) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  // The euro sign is outside Latin-1 but has a single byte in Windows-1252.
  d.csDESCRICAO = QStringLiteral("Relatório de ações €");
  d.csDATA_INICIAL = QDateTime(QDate(2024, 3, 5), QTime(15, 30));
  d.csDATA_FINAL = Dia(2099, 11, 9);
  d.csDIREITO_USO = 12;
  d.csSTATUS = false;
  d.csCOMENTARIOS = QStringLiteral("Período\r\n");
  const QList<TEntrada_Zip> e = Entradas_MKZ(d);
  // The literal is split after \xF5 because the "e" that follows is a hex digit and would
  // otherwise extend the escape.
  EXPECT_EQ(Entrada(e, "DESCRICAO"), QByteArray("Relat\xF3rio de a\xE7\xF5"
                                                "es \x80"));  // Windows-1252, no BOM
  EXPECT_EQ(Entrada(e, "DATAINICIAL"), "20240305");
  EXPECT_EQ(Entrada(e, "DATAFINAL"), "20991109");
  EXPECT_EQ(Entrada(e, "DIREITOUSO"), "12");
  EXPECT_EQ(Entrada(e, "STATUS"), "F");
  // The password is compared with its Latin-1 bytes.
  EXPECT_EQ(Entrada(e, "SENHA"), d.csSENHA.toLatin1());
  EXPECT_EQ(Entrada(e, "PNG"), d.csIMAGEM);
  EXPECT_EQ(Entrada(e, "NOME"), "C:\\Modelos\\Vendas.xlsx");
  // The template, parameters and queries entries are expected to match the stored blobs byte for
  // byte.
  EXPECT_EQ(Entrada(e, "EXCEL"), d.csTEMPLATE);  // the archives as stored
  EXPECT_EQ(Entrada(e, "COMENTARIO"), QByteArray("Per\xEDodo\r\n"));
  EXPECT_EQ(Entrada(e, "PARAMETROS"), d.csPARAMETROS);
  EXPECT_EQ(Entrada(e, "QUERYS"), d.csQUERYS);
}

// Any bytes of the instructions column survive the export and the import unchanged.
TEST(MKZ, InstrucoesByteAByte) {
  // Every byte value from 0 to 255 once, control characters and the five Windows-1252 gaps
  // included.
  QByteArray wBytes;
  for (int n = 0; n < 256; ++n) wBytes.append(char(n));
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  // The text is built by decoding the bytes and checked by encoding it again, so the test compares
  // bytes and not decoded text.
  d.csCOMENTARIOS = De_Ansi(wBytes);
  const TResultado<QByteArray> z = Gravar_MKZ(d);
  ASSERT_TRUE(z.Ok()) << z.wErro.toStdString();
  const TLeitura_MKZ r = Ler_MKZ(*z);
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  EXPECT_EQ(Para_Ansi(r.wDefinicao.csCOMENTARIOS), wBytes);
}

// The file as python's zipfile reads it: the entries in order, each deflated, no folders, the bytes.
TEST(MKZ, LidoPorOutroLeitorDeZip) {
  // Skips rather than fails on machines without python3.
  if (!teste::Existe_Programa(QStringLiteral("python3"))) GTEST_SKIP() << "python3 not found";
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csSTATUS = false;
  const TResultado<QByteArray> z = Gravar_MKZ(d);
  ASSERT_TRUE(z.Ok()) << z.wErro.toStdString();
  QTemporaryDir t;
  const QString f = t.filePath(QStringLiteral("Vendas.MKZ"));
  // An empty error text means the file was written.
  ASSERT_EQ(Gravar_Arquivo_MKZ(f, *z).wErro, QString());
  QByteArray wSaida;
  // The script exits non-zero if any entry's CRC is wrong. When all are good, testzip returns None
  // and the script prints, for each entry in archive order, its name, compression method, folder
  // flag and content in hex, as one JSON array.
  ASSERT_EQ(teste::Executar(QStringLiteral("python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, json, zipfile\n"
                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                            "assert z.testzip() is None\n"
                                            "print(json.dumps([[i.filename, i.compress_type, i.is_dir(),"
                                            " z.read(i).hex()] for i in z.infolist()]))\n"),
                             f},
                            &wSaida),
            0)
      << wSaida.toStdString();
  const QJsonArray a = QJsonDocument::fromJson(wSaida).array();
  const QList<TEntrada_Zip> e = Entradas_MKZ(d);
  // The archive must hold exactly the entries Entradas_MKZ lists, no more and no fewer.
  ASSERT_EQ(a.size(), e.size()) << wSaida.toStdString();
  for (int n = 0; n < e.size(); ++n) {
    const QJsonArray x = a[n].toArray();
    EXPECT_EQ(x[0].toString(), e[n].wNome);
    // Method 8 is deflate in the ZIP format; stored entries would report 0.
    EXPECT_EQ(x[1].toInt(), 8) << "deflate: " << e[n].wNome.toStdString();
    EXPECT_FALSE(x[2].toBool());
    // The hex text is decoded back to bytes so each entry's content can be compared with what the
    // export meant to write.
    EXPECT_EQ(QByteArray::fromHex(x[3].toString().toLatin1()), e[n].wDados) << e[n].wNome.toStdString();
  }
}

// ---- What the import makes of the entries

// A valid icon, template and parameters: the three entries the import requires.
QList<TEntrada_Zip> Requeridas() {
  // The example definition supplies an icon, template and parameters that the import accepts.
  const TDefinicao d = teste_definicao::Definicao_Exemplo();
  return {{"PNG", d.csIMAGEM}, {"EXCEL", d.csTEMPLATE}, {"PARAMETROS", d.csPARAMETROS}};
}

// Builds an archive from the entries. If building fails, the test is marked failed and an empty
// array is returned, which Ler_MKZ then refuses.
QByteArray Zip(const QList<TEntrada_Zip> &e) {
  const TResultado<QByteArray> z = Gravar_Zip(e);
  EXPECT_TRUE(z.Ok()) << z.wErro.toStdString();
  return z.wValor.value_or(QByteArray());
}

TEST(MKZ, SoAsRequeridasDaoOsPadroes) {
  // An archive holding only the three required entries shows the default the import gives every
  // other field.
  const TLeitura_MKZ r = Ler_MKZ(Zip(Requeridas()));
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  const TDefinicao &d = r.wDefinicao;
  // The import does not pick a number; csID stays 0 until the row is inserted.
  EXPECT_EQ(d.csID, 0);
  EXPECT_EQ(d.csDESCRICAO, "");
  // The missing description becomes an empty string, not a null one.
  EXPECT_FALSE(d.csDESCRICAO.isNull());
  EXPECT_EQ(d.csRESUMO, "");
  EXPECT_EQ(d.csDATA_INICIAL, Dia(2000, 1, 1));
  EXPECT_EQ(d.csDATA_FINAL, Dia(2100, 12, 31));
  EXPECT_EQ(d.csDIREITO_USO, 0);
  EXPECT_EQ(d.csSENHA, "");
  EXPECT_TRUE(d.csSTATUS);
  // An imported definition starts untested even though it is active.
  EXPECT_FALSE(d.csTESTE_OK);
  EXPECT_EQ(d.csNOME, "");
  EXPECT_EQ(d.csCOMENTARIOS, "");
  EXPECT_TRUE(d.csQUERYS.isEmpty());
  EXPECT_FALSE(d.csQUERYS.isNull());  // an empty blob, not NULL
  EXPECT_EQ(d.csIMAGEM, Requeridas()[0].wDados);
  EXPECT_EQ(d.csTEMPLATE, Requeridas()[1].wDados);
  EXPECT_EQ(d.csPARAMETROS, Requeridas()[2].wDados);
}

// One entry added to the required ones (or one of them replaced), and what the import reads of it.
struct TCaso_Leitura {
  // Case name, used by PrintTo and as the test name.
  const char *wNome;
  QList<TEntrada_Zip> wEntradas;  // added; an entry of a required name replaces it
  QStringList wRetiradas;         // required entries left out
  // The failure Ler_MKZ must report; Nenhuma for a successful read.
  TFalha_MKZ wFalha;
  // Checks on the imported definition, run only when the read succeeds; may be empty.
  std::function<void(const TDefinicao &)> wConferir;
};
void PrintTo(const TCaso_Leitura &c, std::ostream *os) { *os << c.wNome; }

class Leitura : public testing::TestWithParam<TCaso_Leitura> {};

// Builds the archive from the required entries and the case's own entries, then reads it. The
// case's failure kind is compared with the result, along with the message for the three
// required-entry failures.
TEST_P(Leitura, EntradaLidaPelaSuaRegra) {
  const TCaso_Leitura &c = GetParam();
  QList<TEntrada_Zip> e;
  for (const TEntrada_Zip &r : Requeridas()) {
    // A required entry is dropped when the case removes it, or when one of the case's entries has
    // the same name in any letter case. That way "png" replaces "PNG" rather than sitting next to
    // it.
    bool wTrocada = c.wRetiradas.contains(r.wNome);
    for (const TEntrada_Zip &x : c.wEntradas) wTrocada = wTrocada || x.wNome.compare(r.wNome, Qt::CaseInsensitive) == 0;
    if (!wTrocada) e << r;
  }
  // The case's entries go after the required ones, so the import is also tried on an order
  // different from the export's.
  e << c.wEntradas;
  const TLeitura_MKZ r = Ler_MKZ(Zip(e));
  EXPECT_EQ(r.wFalha, c.wFalha) << r.wErro.toStdString();
  // The expected message for the kind of failure. For Nenhuma and Arquivo no message is compared.
  const QString wTexto = c.wFalha == TFalha_MKZ::Imagem       ? cMKZ_Imagem
                         : c.wFalha == TFalha_MKZ::Planilha   ? cMKZ_Planilha
                         : c.wFalha == TFalha_MKZ::Parametros ? cMKZ_Parametros
                                                              : QString();
  if (!wTexto.isEmpty()) {
    EXPECT_EQ(r.wErro, wTexto);
  }
  // The checker runs only on a successful read, so a failed read is reported once, by the failure
  // comparison above.
  if (r.Ok() && c.wConferir) c.wConferir(r.wDefinicao);
}

// Factory of a checker that expects the imported start date at midnight of wEsperada.
const auto Inicial = [](QDate wEsperada) {
  return [wEsperada](const TDefinicao &d) { EXPECT_EQ(d.csDATA_INICIAL, QDateTime(wEsperada, QTime(0, 0))); };
};
// Same for the end date.
const auto Final = [](QDate wEsperada) {
  return [wEsperada](const TDefinicao &d) { EXPECT_EQ(d.csDATA_FINAL, QDateTime(wEsperada, QTime(0, 0))); };
};
// Checker of the imported group number.
const auto Grupo = [](int wEsperado) {
  return [wEsperado](const TDefinicao &d) { EXPECT_EQ(d.csDIREITO_USO, wEsperado); };
};
// Checker of the imported active flag.
const auto Ativa = [](bool wEsperada) {
  return [wEsperada](const TDefinicao &d) { EXPECT_EQ(d.csSTATUS, wEsperada); };
};

// Dates must be eight digits forming a real day. "20240229" is a leap day and is kept. A
// thirteenth month, 30 February, letters, year zero, a short text or an empty one fall back to
// 2000-01-01 for the start and 2100-12-31 for the end. Any integer group is kept as it is, 51 and
// -3 included, while letters give 0. Only "F" or "f" makes the definition inactive.
INSTANTIATE_TEST_SUITE_P(
    MKZ, Leitura,
    testing::Values(
        TCaso_Leitura{"DataInicial", {{"DATAINICIAL", "20240229"}}, {}, TFalha_MKZ::Nenhuma, Inicial({2024, 2, 29})},
        TCaso_Leitura{"Mes13", {{"DATAINICIAL", "20241301"}}, {}, TFalha_MKZ::Nenhuma, Inicial({2000, 1, 1})},
        TCaso_Leitura{"Dia30DeFevereiro", {{"DATAFINAL", "20250230"}}, {}, TFalha_MKZ::Nenhuma, Final({2100, 12, 31})},
        TCaso_Leitura{"AnoEmLetras", {{"DATAINICIAL", "ABCD0101"}}, {}, TFalha_MKZ::Nenhuma, Inicial({2000, 1, 1})},
        TCaso_Leitura{"AnoZero", {{"DATAINICIAL", "00000101"}}, {}, TFalha_MKZ::Nenhuma, Inicial({2000, 1, 1})},
        TCaso_Leitura{"DataCurta", {{"DATAFINAL", "2024"}}, {}, TFalha_MKZ::Nenhuma, Final({2100, 12, 31})},
        TCaso_Leitura{"DataVazia", {{"DATAFINAL", ""}}, {}, TFalha_MKZ::Nenhuma, Final({2100, 12, 31})},
        TCaso_Leitura{"DataFinal", {{"DATAFINAL", "20300615"}}, {}, TFalha_MKZ::Nenhuma, Final({2030, 6, 15})},
        TCaso_Leitura{"Grupo12", {{"DIREITOUSO", "12"}}, {}, TFalha_MKZ::Nenhuma, Grupo(12)},
        TCaso_Leitura{"GrupoAcimaDe50", {{"DIREITOUSO", "51"}}, {}, TFalha_MKZ::Nenhuma, Grupo(51)},
        TCaso_Leitura{"GrupoNegativo", {{"DIREITOUSO", "-3"}}, {}, TFalha_MKZ::Nenhuma, Grupo(-3)},
        TCaso_Leitura{"GrupoEmLetras", {{"DIREITOUSO", "doze"}}, {}, TFalha_MKZ::Nenhuma, Grupo(0)},
        TCaso_Leitura{"StatusF", {{"STATUS", "F"}}, {}, TFalha_MKZ::Nenhuma, Ativa(false)},
        TCaso_Leitura{"StatusFMinusculo", {{"STATUS", "f"}}, {}, TFalha_MKZ::Nenhuma, Ativa(false)},
        TCaso_Leitura{"StatusOutroTexto", {{"STATUS", "N"}}, {}, TFalha_MKZ::Nenhuma, Ativa(true)},
        TCaso_Leitura{"StatusVazio", {{"STATUS", ""}}, {}, TFalha_MKZ::Nenhuma, Ativa(true)},
        TCaso_Leitura{"TextosEmWindows1252",
                      {{"DESCRICAO", "Relat\xF3rio"},
                       {"RESUMO", "A\xE7\xE3o"},
                       {"SENHA", "xyz"},
                       {"NOME", "m.xlsx"},
                       {"COMENTARIO", "Linha 1\r\nLinha 2"},
                       {"QUERYS", "PKqq"}},
                      {},
                      TFalha_MKZ::Nenhuma,
                      [](const TDefinicao &d) {
                        // 0xF3 read as Windows-1252 is ó, and 0xE7 0xE3 are ç and ã.
                        EXPECT_EQ(d.csDESCRICAO, QStringLiteral("Relatório"));
                        EXPECT_EQ(d.csRESUMO, QStringLiteral("Ação"));
                        EXPECT_EQ(d.csSENHA, "xyz");
                        EXPECT_EQ(d.csNOME, "m.xlsx");
                        EXPECT_EQ(d.csCOMENTARIOS, "Linha 1\r\nLinha 2");
                        // A four-byte queries entry is kept as it is, with no length rule applied
                        // at import.
                        EXPECT_EQ(d.csQUERYS, "PKqq");
                      }},
        // Names in any letter case.
        TCaso_Leitura{"NomesEmMinusculas",
                      {{"png", QByteArray(40, 'i')},
                       {"Excel", "PKmodelo"},
                       {"parametros", "PKpar"},
                       {"descricao", "Nome"},
                       {"DataFinal", "20250101"},
                       {"status", "F"}},
                      {},
                      TFalha_MKZ::Nenhuma,
                      [](const TDefinicao &d) {
                        // Every entry, the required ones included, is found whatever the letter
                        // case of its name.
                        EXPECT_EQ(d.csIMAGEM, QByteArray(40, 'i'));
                        EXPECT_EQ(d.csTEMPLATE, "PKmodelo");
                        EXPECT_EQ(d.csPARAMETROS, "PKpar");
                        EXPECT_EQ(d.csDESCRICAO, "Nome");
                        EXPECT_EQ(d.csDATA_FINAL, Dia(2025, 1, 1));
                        EXPECT_FALSE(d.csSTATUS);
                      }},
        // A present entry is read whole even when empty: an empty template is stored as it is.
        TCaso_Leitura{"ModeloVazio",
                      {{"EXCEL", ""}},
                      {},
                      TFalha_MKZ::Nenhuma,
                      [](const TDefinicao &d) { EXPECT_TRUE(d.csTEMPLATE.isEmpty()); }},
        TCaso_Leitura{"SemIcone", {}, {"PNG"}, TFalha_MKZ::Imagem, {}},
        TCaso_Leitura{"IconeDeDezBytes", {{"PNG", QByteArray(10, 'i')}}, {}, TFalha_MKZ::Imagem, {}},
        TCaso_Leitura{"IconeDeOnzeBytes", {{"PNG", QByteArray(11, 'i')}}, {}, TFalha_MKZ::Nenhuma, {}},
        TCaso_Leitura{"SemModelo", {}, {"EXCEL"}, TFalha_MKZ::Planilha, {}},
        TCaso_Leitura{"SemParametros", {}, {"PARAMETROS"}, TFalha_MKZ::Parametros, {}},
        // The icon is looked for first.
        TCaso_Leitura{
            "SemNenhumaRequerida", {{"DESCRICAO", "x"}}, {"PNG", "EXCEL", "PARAMETROS"}, TFalha_MKZ::Imagem, {}}),
    [](const auto &i) { return std::string(i.param.wNome); });

// Declares an entry's inflated size as wTamanho in both its local header and the central directory.
QByteArray Declarar_Tamanho(QByteArray z, const QByteArray &wNome, quint32 wTamanho) {
  // Reads a little-endian 16-bit number at offset p, as ZIP headers store their lengths.
  const auto U16 = [&](qsizetype p) { return quint16(uchar(z[p]) | uchar(z[p + 1]) << 8); };
  // Writes wTamanho as four little-endian bytes starting at offset p.
  const auto Por = [&](qsizetype p) {
    for (int i = 0; i < 4; ++i) z[p + i] = char((wTamanho >> (8 * i)) & 0xFF);
  };
  // Scans every offset for a header signature followed by the wanted name. A local header has its
  // name length at 26, its name at 30 and its inflated size at 22. A central directory header has
  // them at 28, 46 and 24. Only the declared size changes; the compressed data and the CRC stay as
  // written.
  for (qsizetype p = 0; p + 46 <= z.size(); ++p) {
    if (z.mid(p, 4) == QByteArray("PK\x03\x04", 4) && z.mid(p + 30, U16(p + 26)) == wNome) Por(p + 22);
    if (z.mid(p, 4) == QByteArray("PK\x01\x02", 4) && z.mid(p + 46, U16(p + 28)) == wNome) Por(p + 24);
  }
  return z;
}

// An entry that declares more than the archive can hold is refused, never allocated.
TEST(MKZ, EntradaGrandeDemaisRecusada) {
  // Declaring 300 MiB for a required entry must give that entry's own failure. For any other entry
  // it must give Arquivo with a message that mentions the size.
  struct {
    const char *wEntrada;
    TFalha_MKZ wFalha;
  } const wCasos[] = {{"PNG", TFalha_MKZ::Imagem},
                      {"EXCEL", TFalha_MKZ::Planilha},
                      {"PARAMETROS", TFalha_MKZ::Parametros},
                      {"DESCRICAO", TFalha_MKZ::Arquivo},
                      {"QUERYS", TFalha_MKZ::Arquivo}};
  for (const auto &c : wCasos) {
    QList<TEntrada_Zip> e = Requeridas();
    // Two entries that are not required, so there is something of each kind to enlarge.
    e << TEntrada_Zip{"DESCRICAO", "Nome"} << TEntrada_Zip{"QUERYS", "PKqq"};
    // 300u * 1024 * 1024 is 314,572,800, which fits in the 32-bit size field.
    const QByteArray z = Declarar_Tamanho(Zip(e), c.wEntrada, 300u * 1024 * 1024);
    const TLeitura_MKZ r = Ler_MKZ(z);
    EXPECT_EQ(r.wFalha, c.wFalha) << c.wEntrada << ": " << r.wErro.toStdString();
    if (c.wFalha == TFalha_MKZ::Arquivo) {
      EXPECT_TRUE(r.wErro.contains(QStringLiteral("tamanho"))) << r.wErro.toStdString();
    }
  }
}

// The texts are held to what the definition's screens hold: a 200 KiB file whose instructions inflate
// to 200 MiB is refused by the declared size, with its reason, at a bounded cost; so is one byte past
// a limit, and a text at its limit is read.
TEST(MKZ, TextosAlemDoQueATelaComportaRecusados) {
  // The archive is made by a fixture script, so the large payload never has to be built in this
  // process.
  QTemporaryDir wPasta;
  const QString wBomba = wPasta.filePath(QStringLiteral("bomba.MKZ"));
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar(QStringLiteral("python3"),
                            {teste::Pasta_Fixtures() + QStringLiteral("/reports/gerar_mkz_bomba.py"), wBomba}, &wSaida),
            0)
      << wSaida.data();
  // The memory peak is reset and sampled just before the read, so wPico measures only what reading
  // the archive costs.
  ASSERT_TRUE(teste::Zerar_Pico_Memoria());
  const qint64 wAntes = teste::Pico_Memoria_KiB();
  const TResultado<QByteArray> b = Ler_Arquivo_MKZ(wBomba);
  ASSERT_TRUE(b.Ok());
  // The file is under 300 KiB although its instructions inflate to 200 MiB.
  EXPECT_LT(b->size(), 300 * 1024);
  const TLeitura_MKZ r = Ler_MKZ(*b);
  const qint64 wPico = teste::Pico_Memoria_KiB() - wAntes;
  std::cout << "[ bomba .MKZ ] " << b->size() << " bytes, instrucoes de 200 MiB: pico de memoria +" << wPico
            << " KiB" << std::endl;
  EXPECT_EQ(r.wFalha, TFalha_MKZ::Arquivo);
  EXPECT_EQ(r.wErro, "Arquivo compactado inválido: a entrada \"COMENTARIO\" tem 200 MiB e excede o limite de 1 MiB");
  // A peak under 16 MiB (16 * 1024 KiB) shows the entry was refused before it was inflated.
  EXPECT_LT(wPico, 16 * 1024);

  // Each text entry is tried at its limit, which must be read, and one byte past it, which must be
  // refused.
  const struct {
    const char *wEntrada;
    qint64 wLimite;
  } wCasos[] = {{"DESCRICAO", 128}, {"RESUMO", 256}, {"NOME", 512}, {"SENHA", 4096},
                {"DIREITOUSO", 4096}, {"COMENTARIO", cLimite_Instrucoes}};
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wEntrada);
    for (const qint64 n : {c.wLimite, c.wLimite + 1}) {
      QList<TEntrada_Zip> e = Requeridas();
      // A run of '7' bytes of length n, so DIREITOUSO is also a valid number and only its length
      // is under test.
      e << TEntrada_Zip{QString::fromLatin1(c.wEntrada), QByteArray(n, '7')};
      const TLeitura_MKZ l = Ler_MKZ(Zip(e));
      // Only the length at the limit may succeed.
      EXPECT_EQ(l.Ok(), n == c.wLimite) << n << ": " << l.wErro.toStdString();
      if (!l.Ok()) {
        EXPECT_TRUE(l.wErro.contains(QStringLiteral("excede o limite"))) << l.wErro.toStdString();
      }
    }
  }
}

TEST(MKZ, NaoEZip) {
  // Refused inputs: no bytes, text that is not a ZIP, and a bare local-header signature with
  // nothing after it.
  for (const QByteArray &b : {QByteArray(), QByteArray("texto qualquer"), QByteArray("PK\x03\x04", 4)}) {
    const TLeitura_MKZ r = Ler_MKZ(b);
    EXPECT_EQ(r.wFalha, TFalha_MKZ::Arquivo);
    EXPECT_FALSE(r.wErro.isEmpty());
  }
}

// ---- File names

struct TCaso_Nome {
  const char *wNome;
  // Files created empty in the temporary folder before the lookups.
  QStringList wExistentes;
  // The path the user picked, relative to the folder.
  const char *wEscolhido;
  const char *wLocalizado;  // "" none
  // The path Destino_MKZ must return for writing.
  const char *wDestino;
};
void PrintTo(const TCaso_Nome &c, std::ostream *os) { *os << c.wNome; }

class Nome_Arquivo : public testing::TestWithParam<TCaso_Nome> {};

// Localizar_MKZ must return the existing exchange file for the chosen path, or a null string.
// Destino_MKZ must return the path to write.
TEST_P(Nome_Arquivo, ExtensaoTrocadaEmQualquerCaixa) {
  const TCaso_Nome &c = GetParam();
  QTemporaryDir t;
  for (const QString &n : c.wExistentes) {
    // Opening for writing creates the empty file; it is closed when f leaves scope.
    QFile f(t.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Maps "" to a null QString, and any other name to its path in the folder.
  const auto Na_Pasta = [&](const char *n) { return *n ? t.filePath(QString::fromUtf8(n)) : QString(); };
  EXPECT_EQ(Localizar_MKZ(t.filePath(QString::fromUtf8(c.wEscolhido))), Na_Pasta(c.wLocalizado));
  EXPECT_EQ(Destino_MKZ(t.filePath(QString::fromUtf8(c.wEscolhido))), Na_Pasta(c.wDestino));
}

INSTANTIATE_TEST_SUITE_P(
    MKZ, Nome_Arquivo,
    testing::Values(TCaso_Nome{"ZipProcuraMKZ", {"report.MKZ", "report.zip"}, "report.zip", "report.MKZ", "report.MKZ"},
                    TCaso_Nome{"MinusculaAchada", {"report.mkz"}, "report.MKZ", "report.mkz", "report.mkz"},
                    TCaso_Nome{"CaixaMista", {"report.Mkz"}, "report.zip", "report.Mkz", "report.Mkz"},
                    TCaso_Nome{"SemExtensao", {"report.mkz"}, "report", "report.mkz", "report.mkz"},
                    TCaso_Nome{"NenhumArquivo", {"report.zip"}, "report.zip", "", "report.MKZ"},
                    TCaso_Nome{"SoAUltimaExtensao", {"a.b.MKZ"}, "a.b.xls", "a.b.MKZ", "a.b.MKZ"},
                    TCaso_Nome{"OutroNomeNaoServe", {"Report.MKZ", "report.mkz.txt"}, "report.zip", "", "report.MKZ"},
                    TCaso_Nome{"MaiusculaAntesDaMinuscula", {"r.mkz", "r.MKZ"}, "r.zip", "r.MKZ", "r.MKZ"}),
    [](const auto &i) { return std::string(i.param.wNome); });

// A second write over the same path must leave only the new content and no other file in the
// folder.
TEST(MKZ, ArquivoGravadoSubstituiOAnteriorELidoDeVolta) {
  QTemporaryDir t;
  const QString f = t.filePath(QStringLiteral("a.MKZ"));
  ASSERT_EQ(Gravar_Arquivo_MKZ(f, "antes").wErro, QString());
  ASSERT_EQ(Gravar_Arquivo_MKZ(f, "depois").wErro, QString());
  EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), QStringList{"a.MKZ"});  // no temporary file left
  const TResultado<QByteArray> l = Ler_Arquivo_MKZ(f);
  ASSERT_TRUE(l.Ok());
  EXPECT_EQ(*l, "depois");
  // Reading a path that does not exist gives an error result.
  EXPECT_FALSE(Ler_Arquivo_MKZ(t.filePath(QStringLiteral("nenhum.MKZ"))).Ok());
  // A folder that does not exist: an error, nothing written.
  EXPECT_FALSE(Gravar_Arquivo_MKZ(t.filePath(QStringLiteral("nao/existe.MKZ")), "x").Ok());
}

// ---- Round trip through the reports table, on every back-end

TValor Como_Valor(const QVariant &v) {
  // Converts a column value to TValor by its type. Any other type, qlonglong or an invalid
  // QVariant() included, becomes TValor().
  switch (v.typeId()) {
    case QMetaType::Bool:
      return TValor(v.toBool());
    case QMetaType::Int:
      return TValor(v.toInt());
    case QMetaType::Double:
      return TValor(v.toDouble());
    case QMetaType::QString:
      return TValor(v.toString());
    case QMetaType::QDateTime:
      return TValor(v.toDateTime());
    case QMetaType::QByteArray:
      return TValor(v.toByteArray());
    default:
      return TValor();
  }
}

// Creation time given to each import; Conferir expects it in the new row.
const QDateTime wAgora(QDate(2026, 5, 4), QTime(9, 15, 0));

// Runs each case on a back-end chosen by the suite's parameter, with the reports table created in
// that back-end's schema.
class MKZ_Tabela : public TTeste_Backend {
 protected:
  void SetUp() override {
    TTeste_Backend::SetUp();
    // The base SetUp may skip or fail; nothing is prepared then.
    if (IsSkipped() || HasFatalFailure()) return;
    if (wEstado_.wModo_Testes) {
      // The script is run one statement at a time. Blank pieces, such as the one after the last
      // semicolon, are skipped.
      for (const QString &c : Script_Criacao(TSistema_BD::RemoteDB, wEstado_.wSchema).split(u';'))
        if (!c.trimmed().isEmpty()) wDados_.vt_Banco.Executar_Script(c);
    } else {
      // Any failure is reported with the error texts collected in wServicos_.
      ASSERT_TRUE(Criar_Dicionario(wDados_, wServicos_)) << wServicos_.wErros.join("\n").toStdString();
    }
    ASSERT_TRUE(Definir_Destino(wFonte_, wDados_, wServicos_));
  }
  // Inserts a row of the reports table, column by column.
  void Inserir(const QList<TColuna_Valor> &wLinha) {
    // Each column is bound by name through its ":column" marker, so the order of wLinha does not
    // matter.
    QStringList wNomes, wMarcas;
    QList<TValor> wValores;
    for (const TColuna_Valor &c : wLinha) {
      wNomes << c.wNome;
      wMarcas << QLatin1Char(':') + c.wNome;
      wValores << Como_Valor(c.wValor);
    }
    Preparar_Consulta(wFonte_,
                      {"INSERT INTO " + wEstado_.wSchema + Tabela_Relatorios(wEstado_, true) + " (" +
                       wNomes.join(", ") + ") VALUES (" + wMarcas.join(", ") + ")"},
                      wNomes, wValores, true);
  }
  // Exports row csID and imports the file as a new row; the new row's csID.
  int Ida_E_Volta(int csID) {
    // Returns 0 after a failed expectation if the row cannot be read, exported or imported, so the
    // caller's number check fails too.
    const std::optional<TDefinicao> d = Ler_Definicao(wFonte_, wEstado_, csID);
    EXPECT_TRUE(d.has_value());
    if (!d) return 0;
    const TResultado<QByteArray> z = Gravar_MKZ(*d);
    EXPECT_TRUE(z.Ok()) << z.wErro.toStdString();
    const TLeitura_MKZ r = Ler_MKZ(z.wValor.value_or(QByteArray()));
    EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
    // The new number is whatever Inserir_Definicao_Importada returns for the imported definition.
    return r.Ok() ? Inserir_Definicao_Importada(wFonte_, wEstado_, r.wDefinicao, wAgora) : 0;
  }
  // Every column the exchange file carries is equal; the import's own columns are set.
  void Conferir(const TDefinicao &o, const TDefinicao &n, int wNovo_ID) {
    EXPECT_EQ(n.csID, wNovo_ID);
    EXPECT_EQ(n.csDESCRICAO, o.csDESCRICAO);
    EXPECT_EQ(n.csRESUMO, o.csRESUMO);
    // Dates are compared by day, as the file carries only yyyyMMdd.
    EXPECT_EQ(n.csDATA_INICIAL.date(), o.csDATA_INICIAL.date());
    EXPECT_EQ(n.csDATA_FINAL.date(), o.csDATA_FINAL.date());
    EXPECT_EQ(n.csDIREITO_USO, o.csDIREITO_USO);
    // A password of two characters or fewer is not exported, so it comes back empty.
    EXPECT_EQ(n.csSENHA, o.csSENHA.size() > 2 ? o.csSENHA : QString());
    EXPECT_EQ(n.csSTATUS, o.csSTATUS);
    EXPECT_EQ(n.csIMAGEM, o.csIMAGEM);
    EXPECT_EQ(n.csNOME, o.csNOME);
    EXPECT_EQ(n.csTEMPLATE, o.csTEMPLATE);
    // Instructions are compared as Windows-1252 bytes, the form the file carries.
    EXPECT_EQ(Para_Ansi(n.csCOMENTARIOS), Para_Ansi(o.csCOMENTARIOS));
    EXPECT_EQ(n.csPARAMETROS, o.csPARAMETROS);
    EXPECT_EQ(n.csQUERYS, o.csQUERYS);
    // Version, execution count, menu, test flag and creation time come from the import, not from
    // the file.
    EXPECT_EQ(n.csVERSAO, 1);
    EXPECT_EQ(n.csQTDE_EXEC, 0);
    EXPECT_EQ(n.csMENU, 0);
    EXPECT_FALSE(n.csTESTE_OK);
    EXPECT_EQ(n.csDATA_CRIACAO, wAgora);
  }

  TFonte_Dados wFonte_;
};

TEST_P(MKZ_Tabela, CadaRelatorioDeAmostraIdaEVolta) {
  // Ends up as the largest sample csID; the imports then take the numbers after it.
  int csID = 0;
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    TResultado<QList<TColuna_Valor>> l = Linha_Relatorio_Teste(r);
    ASSERT_TRUE(l.Ok()) << l.wErro.toStdString();
    Inserir(*l);
    for (const TColuna_Valor &c : *l)
      if (c.wNome == QLatin1String("csID")) csID = qMax(csID, c.wValor.toInt());
  }
  const int wUltimo = csID;
  // Each sample from 1 up to the largest number must exist. Its copy must take the next free
  // number: with samples 1 to 5, the copies get 6, 7, 8 and so on.
  for (int wOrigem = 1; wOrigem <= wUltimo; ++wOrigem) {
    const std::optional<TDefinicao> o = Ler_Definicao(wFonte_, wEstado_, wOrigem);
    ASSERT_TRUE(o.has_value()) << wOrigem;
    // A sample is active, tested, of group 0 and open from 2000-01-01 to 2100-12-31: the file leaves
    // those out, and the import's defaults bring them back.
    const QStringList wNomes = Nomes(Entradas_MKZ(*o));
    // None of these entries may appear in a sample's file.
    for (const char *wFora : {"DATAINICIAL", "DATAFINAL", "DIREITOUSO", "STATUS", "SENHA"})
      EXPECT_FALSE(wNomes.contains(QString::fromLatin1(wFora))) << wFora;
    const int wNovo = Ida_E_Volta(wOrigem);
    EXPECT_EQ(wNovo, ++csID);
    const std::optional<TDefinicao> n = Ler_Definicao(wFonte_, wEstado_, wNovo);
    ASSERT_TRUE(n.has_value());
    Conferir(*o, *n, wNovo);
  }
}

TEST_P(MKZ_Tabela, CadaColunaDoArquivoIdaEVolta) {
  // Values chosen so every conditional entry is written: inactive, group 12, dates inside the
  // limits and instructions with € and CR LF.
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csSTATUS = false;
  d.csDIREITO_USO = 12;
  d.csDATA_INICIAL = Dia(2024, 2, 1);
  d.csDATA_FINAL = Dia(2024, 11, 30);
  d.csCOMENTARIOS = QStringLiteral("Instruções: período €\r\nFim");
  // The original is created ten days before wAgora, so the creation time Conferir checks can only
  // come from the import.
  const int wOrigem = Gravar_Definicao(wFonte_, wEstado_, d, wAgora.addDays(-10));
  const std::optional<TDefinicao> o = Ler_Definicao(wFonte_, wEstado_, wOrigem);
  ASSERT_TRUE(o.has_value());
  const int wNovo = Ida_E_Volta(wOrigem);
  // In an empty table the original gets a number and the copy gets the next one.
  EXPECT_EQ(wNovo, wOrigem + 1);
  const std::optional<TDefinicao> n = Ler_Definicao(wFonte_, wEstado_, wNovo);
  ASSERT_TRUE(n.has_value());
  Conferir(*o, *n, wNovo);
  teste_definicao::Conferir_Arquivos(*n);
}

// A NULL end date (a row not saved by the editor) comes back open, not expired.
TEST_P(MKZ_Tabela, DataFinalNulaVoltaAberta) {
  // The first sample row with both dates set to NULL before insertion.
  TResultado<QList<TColuna_Valor>> l = Linha_Relatorio_Teste(Relatorios_Teste().at(0));
  ASSERT_TRUE(l.Ok());
  for (TColuna_Valor &c : *l)
    if (c.wNome == QLatin1String("csDATA_FINAL") || c.wNome == QLatin1String("csDATA_INICIAL")) c.wValor = QVariant();
  Inserir(*l);
  const std::optional<TDefinicao> o = Ler_Definicao(wFonte_, wEstado_, 1);
  ASSERT_TRUE(o.has_value());
  const int wNovo = Ida_E_Volta(1);
  const std::optional<TDefinicao> n = Ler_Definicao(wFonte_, wEstado_, wNovo);
  ASSERT_TRUE(n.has_value());
  // Both dates come back as the limit defaults, the end one included.
  EXPECT_EQ(n->csDATA_INICIAL, Dia(2000, 1, 1));
  EXPECT_EQ(n->csDATA_FINAL, Dia(2100, 12, 31));
}

// An insert the database refuses raises and leaves no row.
TEST_P(MKZ_Tabela, InsercaoRecusadaNaoDeixaLinha) {
  // Skipped where text lengths are not enforced, since the insert would then succeed.
  if (wEstado_.wModo_Testes) GTEST_SKIP() << "the test database does not enforce text lengths";
  TLeitura_MKZ r = Ler_MKZ(Zip(Requeridas()));
  ASSERT_TRUE(r.Ok());
  // 300 characters in a column that holds 128.
  r.wDefinicao.csDESCRICAO = QString(300, QLatin1Char('x'));  // the column holds 128
  EXPECT_THROW(Inserir_Definicao_Importada(wFonte_, wEstado_, r.wDefinicao, wAgora), TErro_Dados);
  // The count covers the whole table, so no row at all may have been left by the refused insert.
  Preparar_Consulta(wFonte_, {"SELECT COUNT(*) FROM " + wEstado_.wSchema + ".KZ4_REPORTS"}, {}, {}, false);
  wFonte_.Consulta()->Abrir();
  EXPECT_EQ(wFonte_.Consulta()->Valor(0).toInt(), 0);
}

// Each case runs once per back-end, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, MKZ_Tabela, testing::ValuesIn(Backends()),
                         [](const testing::TestParamInfo<TFabrica_Backend> &i) { return std::string(i.param.wNome); });

}  // namespace
