// Rights text: stored form and the test of a right.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/kv_Direitos.h"
#include "formatos/kv_Base64.h"
#include "formatos/kv_Zip.h"
#include "test_support.h"

namespace {
// A full rights list: codes joined by '-', with a trailing '-'.
const QString cTodos = QStringLiteral(
    "350.CG-350.CI-350.CA-350.CE-350.C1-350.C2-350.CH-350.CP-350.CX-350.SQ-350.SE-350.AR-RPT.RO-350.US-350.UI-"
    "350.UA-350.UE-500.CF-500.CE-600.00-600.01-600.50-");
}

// Covers three inputs: the full list, the single catch-all "RPT.AD-", and an empty string.
TEST(Direitos, PackedAndUnpacked) {
  for (const QString &wDireitos : {cTodos, QStringLiteral("RPT.AD-"), QString()}) {
    const auto wArmazenado = Comprimir_Direitos(wDireitos);
    ASSERT_TRUE(wArmazenado.Ok()) << wArmazenado.wErro.toStdString();
    // The stored form is the Base64 text of a zip archive, so it always opens with the same three
    // characters.
    EXPECT_TRUE(wArmazenado->startsWith(QLatin1String("UEs")));
    const QStringList wLinhas = wArmazenado->split(QStringLiteral("\r\n"));
    // Lines are split on CRLF. Every line but the last is exactly 76 characters long, and the last
    // may be shorter.
    for (qsizetype i = 0; i + 1 < wLinhas.size(); ++i) EXPECT_EQ(wLinhas[i].size(), 76);
    EXPECT_LE(wLinhas.last().size(), 76);
    EXPECT_FALSE(wArmazenado->contains(QLatin1String("\n\n")));
    EXPECT_EQ(Expandir_Direitos(*wArmazenado).wValor, wDireitos);
    // Without line breaks it expands the same.
    QString wUma_Linha = *wArmazenado;
    // Expanding must not depend on line breaks. The same text joined into one line gives the same
    // rights.
    wUma_Linha.remove(QStringLiteral("\r\n"));
    EXPECT_EQ(Expandir_Direitos(wUma_Linha).wValor, wDireitos);
  }
}

// Checks that the stored form works with outside tools in both directions. The system unzip reads
// our archive, and an archive written by Python's zipfile expands here.
TEST(Direitos, StoredFormIsAZipReadByOthers) {
  const auto wArmazenado = Comprimir_Direitos(cTodos);
  ASSERT_TRUE(wArmazenado.Ok());
  QString wTexto = *wArmazenado;
  wTexto.remove(QStringLiteral("\r\n"));
  const QByteArray wZip = *Decodificar_Base64(wTexto);
  QTemporaryDir wPasta;
  const QString wCaminho = QDir(wPasta.path()).filePath(QStringLiteral("d.zip"));
  QFile f(wCaminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wZip);
  f.close();
  QByteArray wSaida;
  // "unzip -p" prints the "CODIGO" entry to standard output, and exit code 0 is required. The
  // entry's bytes must equal the rights text in Latin-1.
  ASSERT_EQ(
      teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-p"), wCaminho, QStringLiteral("CODIGO")}, &wSaida), 0);
  EXPECT_EQ(wSaida, cTodos.toLatin1());

  // Written by Python's zipfile (deflated), Base64 in 76-character lines: expands.
  const QString wScript = QStringLiteral(
      "import sys, zipfile, io, base64\n"
      "b = io.BytesIO()\n"
      "with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('CODIGO', sys.argv[1])\n"
      "sys.stdout.write(base64.encodebytes(b.getvalue()).decode().replace('\\n', '\\r\\n'))\n");
  // The script writes the rights as a deflated "CODIGO" entry. encodebytes breaks the Base64 into
  // 76-character lines with LF, and the script turns those into CRLF to match our own layout.
  ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), wScript, cTodos}, &wSaida), 0);
  EXPECT_EQ(Expandir_Direitos(QString::fromLatin1(wSaida)).wValor, cTodos);
}

TEST(Direitos, BadStoredForms) {
  const QString wM25 = QStringLiteral(
      "Os direitos de acesso do usuário estão incorretos ou não são compatíveis com essa versão do aplicativo (M25)");
  const QString wM26 = QStringLiteral("Ocorreu o erro abaixo a validação (expansão) dos direitos de uso (M26):\r\n");
  // These inputs get M25: an empty text, plain rights text that was never packed, and a lower-case
  // prefix.
  EXPECT_EQ(Expandir_Direitos(QString()).wErro, wM25);
  EXPECT_EQ(Expandir_Direitos(QStringLiteral("RPT.AD-")).wErro, wM25);
  EXPECT_EQ(Expandir_Direitos(QStringLiteral("ueS")).wErro, wM25);
  // Text that starts like a stored form but cannot be expanded gets M26, with the reason appended
  // after the CRLF.
  EXPECT_TRUE(Expandir_Direitos(QStringLiteral("UEsDBBQ*")).wErro.startsWith(wM26));
  EXPECT_TRUE(Expandir_Direitos(QStringLiteral("UEsDBBQAAAAIAA==")).wErro.startsWith(wM26));
  // An archive without "CODIGO": empty rights, no error.
  const QByteArray wOutro = *Gravar_Zip({{QStringLiteral("OUTRO"), QByteArray("RPT.AD-")}});
  const auto r = Expandir_Direitos(Codificar_Base64(wOutro, 76));
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(*r, QString());
}

TEST(Direitos, PossuiDireito) {
  const struct {
    const char *wDireitos, *wCodigo;
    bool wPossui;
  } wCasos[] = {
      {"350.US-350.UE-", "350.UE", true}, {"RPT.AD-", "350.UE", true},
      {"350.US-", "350.UE", false},       {"", "350.CH", false},
      {"600.03-", "600.03", true},        {"350.CH-", "350.C", true},
  };
  // Several rules show here. "RPT.AD-" grants any code, empty rights grant none, and a code that
  // is only the start of a stored entry also counts ("350.C" against "350.CH-").
  for (const auto &c : wCasos)
    EXPECT_EQ(Possui_Direito(QString::fromLatin1(c.wDireitos), QString::fromLatin1(c.wCodigo)), c.wPossui)
        << c.wDireitos << " " << c.wCodigo;
}
