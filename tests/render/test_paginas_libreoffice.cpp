// Page counts of the renderer against LibreOffice's for the same workbooks: the fixtures of
// tests/fixtures/render and a filled report of the benchmark's shape, all converted in one LibreOffice run.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "render_support.h"
#include "test_support.h"

using namespace wb;
using namespace wb::render;

namespace {

int Paginas_Pdf(const QString &wArquivo) {
  QByteArray s;
  if (teste::Executar(QStringLiteral("pdfinfo"), {wArquivo}, &s) != 0) return -1;
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(s));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

TEST(Paginas_LibreOffice, SameCountAsLibreOfficeForEachWorkbook) {
  ASSERT_TRUE(teste::Existe_Programa(QStringLiteral("soffice"))) << "LibreOffice (soffice) is not installed";
  QTemporaryDir d;
  // fit to width, print area, repeated rows, manual breaks, landscape, hidden sheet, formats, and a report
  // of 40 pages with a repeated title row and a footer
  QStringList wArquivos;
  for (const char *n :
       {"ajustar_largura", "area_impressao", "titulos", "quebras", "paisagem", "tres_folhas", "formatos"}) {
    const QString a = d.filePath(QString::fromLatin1(n) + QStringLiteral(".xlsx"));
    ASSERT_TRUE(QFile::copy(teste::Pasta_Fixtures() + QStringLiteral("/render/") + n + QStringLiteral(".xlsx"), a));
    wArquivos << a;
  }
  wArquivos << d.filePath(QStringLiteral("relatorio.xlsx"));
  ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"),
                            {teste::Pasta_Fixtures() + QStringLiteral("/render/gerar_fixtures.py"),
                             QStringLiteral("--bench"), wArquivos.back(), QStringLiteral("40")}),
            0);
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar(
                QStringLiteral("soffice"),
                QStringList{QStringLiteral("-env:UserInstallation=file://") + d.filePath("perfil"),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                            QStringLiteral("pdf"), QStringLiteral("--outdir"), d.filePath(QStringLiteral("pdf"))} +
                    wArquivos,
                &wSaida, 300000),
            0)
      << wSaida.toStdString();
  for (const QString &a : wArquivos) {
    const QString n = QFileInfo(a).completeBaseName();
    SCOPED_TRACE(n.toStdString());
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto p = TPasta_Trabalho::Abrir(f.readAll());
    ASSERT_TRUE(p.Ok()) << p.wErro.toStdString();
    const TDocumento_Render r(**p.wValor, teste_render::Opcoes_Brasil());
    EXPECT_EQ(r.Quantidade_Paginas(), Paginas_Pdf(d.filePath(QStringLiteral("pdf/") + n + QStringLiteral(".pdf"))));
  }
}
