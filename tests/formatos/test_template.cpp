// Template archive: one deflated entry "EXCEL" with the workbook's bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formatos/kv_Template.h"
#include "formatos/kv_Zip.h"
#include "test_support.h"

namespace {

// A small .xlsx-like package (what matters here is that it is a ZIP and comes back byte for byte).
// Made once: archives carry the time they were written.
const QByteArray &Planilha() {
  // The package has two entries, the second 5000 repeated bytes, so deflating has something to
  // shrink.
  static const QByteArray wPlanilha = *Gravar_Zip({{QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
                                                   {QStringLiteral("xl/workbook.xml"), QByteArray(5000, 'w')}});
  return wPlanilha;
}

// Each failure message from Expandir_Template begins with this line, CR LF included; the tests
// also check that more text follows it.
const QString cM27 = QStringLiteral("Ocorreu o erro abaixo durante a leitura do template (M27):\r\n");

}  // namespace

TEST(Template, PackedUnpackedAndReadByUnzipAndPython) {
  const QByteArray wPlanilha = Planilha();
  const auto wArquivo = Comprimir_Template(wPlanilha);
  ASSERT_TRUE(wArquivo.Ok()) << wArquivo.wErro.toStdString();
  const TTemplate_Expandido e = Expandir_Template(*wArquivo);
  EXPECT_TRUE(e.wOk);
  EXPECT_EQ(e.wErro, QString());
  EXPECT_EQ(e.wPlanilha, wPlanilha);

  QTemporaryDir wPasta;
  const QString wCaminho = QDir(wPasta.path()).filePath(QStringLiteral("t.zip"));
  QFile f(wCaminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*wArquivo);
  f.close();
  QByteArray wSaida;
  // unzip -p writes the named entry's bytes to standard output, so a separate tool reads back the
  // same workbook.
  ASSERT_EQ(
      teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-p"), wCaminho, QStringLiteral("EXCEL")}, &wSaida), 0);
  EXPECT_EQ(wSaida, wPlanilha);
  // The script asserts there is exactly one entry, EXCEL, deflated and with no extra field, then
  // writes its bytes to standard output.
  const QString wScript = QStringLiteral(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "i = z.infolist()\n"
      "assert [x.filename for x in i] == ['EXCEL'] and i[0].compress_type == zipfile.ZIP_DEFLATED and i[0].extra == "
      "b''\n"
      "sys.stdout.buffer.write(z.read('EXCEL'))\n");
  ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), wScript, wCaminho}, &wSaida), 0)
      << wSaida.data();
  EXPECT_EQ(wSaida, wPlanilha);
}

TEST(Template, ArchivesWrittenByPythonStoredAndDeflated) {
  QTemporaryDir wPasta;
  const QString wPlanilha = QDir(wPasta.path()).filePath(QStringLiteral("p.xlsx"));
  QFile p(wPlanilha);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.write(Planilha());
  p.close();
  // Archives written by Python, with and without compression, both expand, so reading does not
  // depend on how Comprimir_Template writes.
  for (const char *wModo : {"ZIP_STORED", "ZIP_DEFLATED"}) {
    SCOPED_TRACE(wModo);
    const QString wCaminho = QDir(wPasta.path()).filePath(QStringLiteral("t.zip"));
    const QString wScript =
        QStringLiteral(
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.%1) as z: z.write(sys.argv[2], 'EXCEL')\n")
            .arg(QString::fromLatin1(wModo));
    ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), wScript, wCaminho, wPlanilha}),
              0);
    QFile f(wCaminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TTemplate_Expandido e = Expandir_Template(f.readAll());
    EXPECT_TRUE(e.wOk) << e.wErro.toStdString();
    EXPECT_EQ(e.wPlanilha, Planilha());
  }
}

TEST(Template, MissingEntryAndFailures) {
  // Another entry name: false, no message.
  const TTemplate_Expandido wOutro = Expandir_Template(*Gravar_Zip({{QStringLiteral("excel"), Planilha()}}));
  EXPECT_FALSE(wOutro.wOk);
  EXPECT_EQ(wOutro.wErro, QString());

  const struct {
    const char *wNome;
    QByteArray wArquivo;
  } wCasos[] = {
      {"not a zip", QByteArray("isto não é um arquivo zip")},
      {"xls workbook", *Comprimir_Template(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0'))},
      {"not a workbook", *Comprimir_Template(QByteArray("texto simples"))},
      {"truncated", Comprimir_Template(Planilha())->left(60)},
  };
  // Each case fails with the M27 line followed by some detail.
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const TTemplate_Expandido e = Expandir_Template(c.wArquivo);
    EXPECT_FALSE(e.wOk);
    EXPECT_TRUE(e.wErro.startsWith(cM27)) << e.wErro.toStdString();
    EXPECT_GT(e.wErro.size(), cM27.size());
  }
  // The case built from the bytes labelled xls workbook gets a message that mentions .XLS.
  EXPECT_TRUE(Expandir_Template(wCasos[1].wArquivo).wErro.contains(QLatin1String(".XLS ")));
}
