// Pages, PDF and pictures of workbooks written by openpyxl (tests/fixtures/render/gerar_fixtures.py), read
// back with poppler's pdftotext, pdfinfo and pdffonts, and compared with reference images.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "render_support.h"
#include "test_support.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/render/wb_Folha_Render.h"

using namespace wb;
using namespace wb::render;
using teste_render::Abrir_Fixture;
using teste_render::Opcoes_Brasil;

namespace {

// One case of the layout table: fixture, expected page count, expected print scale of the first
// sheet, and the body areas of its first two pages, which the cases give as first row, first
// column, last row, last column.
struct TCaso_Paginas {
  const char *Fixture;
  int Paginas;
  double Escala;
  TArea Primeira;  // body of the first page
  // Left default-constructed in the one-page case, because the loop compares it only when Paginas
  // is above 1.
  TArea Segunda;   // body of the second page (ignored when there is one page)
};

// Writes the PDF bytes to t.pdf in wPasta, replacing any earlier one, and runs pdftotext with
// -layout and "-" so the text comes back on standard output. wExtra goes before those arguments.
// Failures are EXPECTs, so the caller still gets whatever text was read. The file stays behind,
// and the long-report test runs pdffonts on it afterwards.
QString Texto_Pdf(const QByteArray &pdf, const QString &wPasta, const QStringList &wExtra = {}) {
  const QString wArquivo = wPasta + QStringLiteral("/t.pdf");
  QFile f(wArquivo);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  f.close();
  QByteArray wSaida;
  EXPECT_EQ(teste::Executar(QStringLiteral("pdftotext"), wExtra + QStringList{"-layout", wArquivo, "-"}, &wSaida), 0);
  return QString::fromUtf8(wSaida);
}

// Builds a render document with the Brazilian options and turns it into PDF bytes. On failure it
// records the error text and returns an empty array, so the caller's text check fails instead of
// crashing.
QByteArray Pdf_De(const TPasta_Trabalho &p, const TPropriedades_Pdf &wProp = {}) {
  const TDocumento_Render d(p, Opcoes_Brasil());
  auto r = Gerar_Pdf(d, wProp);
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.wValor.value_or(QByteArray());
}

// Asserts that the texts occur in this order in t.
void Em_Ordem(const QString &t, const QStringList &wTextos) {
  // Each search starts just after the previous match, so the texts must follow one another without
  // overlapping. ASSERT_GE returns only from this helper, not from the calling test.
  qsizetype wPos = 0;
  for (const QString &k : wTextos) {
    const qsizetype i = t.indexOf(k, wPos);
    ASSERT_GE(i, 0) << "missing or out of order: " << k.toStdString() << "\n" << t.toStdString();
    // For example, "Um linha 1" found at 10 moves the search start to 20, so "Um - 1/2" must come
    // after it.
    wPos = i + k.size();
  }
}

}  // namespace

TEST(Documento_Render, PageCountsAndBreaksOfKnownLayouts) {
  const TCaso_Paginas c[] = {
      // 20 columns of 48 points fit 494.48 points at 51 %: 95 rows a page
      {"ajustar_largura.xlsx", 2, 0.51, {1, 1, 95, 20}, {96, 1, 100, 20}},
      {"area_impressao.xlsx", 1, 1.0, {2, 2, 20, 4}, {}},
      // row 1 holds a 14-point title; rows 1-2 repeat from the second page on
      {"titulos.xlsx", 3, 1.0, {1, 1, 48, 3}, {49, 1, 94, 3}},
      // breaks after rows 10 and 25 and after column 2; pages go down first
      {"quebras.xlsx", 6, 1.0, {1, 1, 10, 2}, {11, 1, 25, 2}},
      // A4 landscape: 487.28 points tall, 32 rows a page
      {"paisagem.xlsx", 2, 1.0, {1, 1, 32, 14}, {33, 1, 40, 14}},
  };
  // Every failure inside the loop is labelled with the fixture name.
  for (const auto &k : c) {
    SCOPED_TRACE(k.Fixture);
    auto p = Abrir_Fixture(QString::fromLatin1(k.Fixture));
    ASSERT_TRUE(p);
    const TDocumento_Render d(*p, Opcoes_Brasil());
    // An ASSERT, so Pagina(1) is never read when the page count is wrong.
    ASSERT_EQ(d.Quantidade_Paginas(), k.Paginas);
    // Only the first sheet's layout is checked, even for quebras.xlsx with its six pages.
    const auto &f = d.Folhas().front();
    EXPECT_DOUBLE_EQ(f.Layout.Escala, k.Escala);
    EXPECT_EQ(f.Layout.Pagina(0).Area, k.Primeira);
    if (k.Paginas > 1) {
      EXPECT_EQ(f.Layout.Pagina(1).Area, k.Segunda);
    }
  }
}

TEST(Documento_Render, TitleRowsAndLandscapePaper) {
  auto t = Abrir_Fixture(QStringLiteral("titulos.xlsx"));
  ASSERT_TRUE(t);
  const TDocumento_Render d(*t, Opcoes_Brasil());
  const auto &l = d.Folhas().front().Layout;
  // Page 0 does not flag repeated title rows, since rows 1-2 are already part of its body; later
  // pages do.
  EXPECT_FALSE(l.Pagina(0).Titulos_Linhas);
  EXPECT_TRUE(l.Pagina(1).Titulos_Linhas);
  EXPECT_TRUE(l.Pagina(2).Titulos_Linhas);

  auto p = Abrir_Fixture(QStringLiteral("paisagem.xlsx"));
  ASSERT_TRUE(p);
  const TDocumento_Render e(*p, Opcoes_Brasil());
  // 841.89 by 595.28 points is A4 with width and height swapped, the landscape orientation.
  EXPECT_NEAR(e.Tamanho_Pagina(0).width(), 841.89, 0.01);
  EXPECT_NEAR(e.Tamanho_Pagina(0).height(), 595.28, 0.01);
}

TEST(Documento_Render, ColumnWidthsFollowTheDefaultFontDigit) {
  auto p = Abrir_Fixture(QStringLiteral("formatos.xlsx"));
  ASSERT_TRUE(p);
  const TFolha_Render f(*p, 0);
  EXPECT_EQ(Largura_Digito(p->Estilos().Formato(0).wFonte), 7);  // Calibri 11 through Carlito
  // width 22 characters: trunc((22 * 256 + 18) / 256 * 7) = 154 pixels = 115.5 points; default 64 pixels
  EXPECT_DOUBLE_EQ(f.Largura_Coluna(1), 115.5);
  // Column 6 has no width of its own: the default 64 pixels at 0.75 points per pixel gives 48
  // points.
  EXPECT_DOUBLE_EQ(f.Largura_Coluna(6), 48);
  EXPECT_DOUBLE_EQ(f.Altura_Linha(5), 30);
  // The left edge of column 2 equals column 1's width, 115.5, so columns are counted from 1.
  EXPECT_DOUBLE_EQ(f.X_Coluna(2), 115.5);
}

TEST(Documento_Render, VisibleSheetsOnlyWithPageNumbersPerSheet) {
  auto p = Abrir_Fixture(QStringLiteral("tres_folhas.xlsx"));
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, Opcoes_Brasil());
  ASSERT_EQ(d.Quantidade_Paginas(), 6);
  const int wFolhas[] = {0, 0, 1, 3, 3, 3}, wPaginas[] = {0, 1, 0, 0, 1, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.Posicao(i).Planilha, wFolhas[i]) << i;
    EXPECT_EQ(d.Posicao(i).Pagina, wPaginas[i]) << i;
  }
  QTemporaryDir t;
  const QString x = Texto_Pdf(Pdf_De(*p), t.path());
  // The footers count pages within each sheet ("Tres - 2/3"), not across the document, while
  // Posicao numbers pages per sheet from 0.
  Em_Ordem(x, {"Um linha 1", "Um - 1/2", "Um - 2/2", "Dois linha 1", "Dois - 1/1", "Tres linha 1", "Tres - 1/3",
               "Tres - 2/3", "Tres linha 130", "Tres - 3/3"});
  EXPECT_FALSE(x.contains(QStringLiteral("Oculta")));
}

TEST(Documento_Render, PdfTextHoldsFormattedValuesInReadingOrder) {
  auto p = Abrir_Fixture(QStringLiteral("formatos.xlsx"));
  ASSERT_TRUE(p);
  QTemporaryDir t;
  const QString x = Texto_Pdf(Pdf_De(*p), t.path());
  // The values come out with the Brazilian separators ("1234,5678", "1.234.567,89") while the code
  // column shows the format codes as typed.
  Em_Ordem(x, {"Formato",
               "Valor",
               "General",
               "1234,5678",
               "esquerda",
               "thin",
               "0.00",
               "-3,14",
               "centro",
               "#,##0.00",
               "1.234.567,89",
               "direita",
               "0%",
               "26%",
               "0.00E+00",
               "1,23E+04",
               "# ?/?",
               "1 3/4",
               "dd/mm/yyyy",
               "15/03/2023",
               "hh:mm:ss",
               "18:30:15",
               "-42",
               "R$ 99,50",
               "texto",
               "Célula mesclada",
               "Este texto transborda para as células vazias ao lado",
               "7"});
  // the spilled text stays on one line beside the 7 of column E
  EXPECT_TRUE(x.contains(QRegularExpression(QStringLiteral("ao lado +7"))));
}

// The PDF is saved to a file and read back with pdfinfo for its metadata and pdffonts for its
// fonts.
TEST(Documento_Render, PdfPropertiesAndEmbeddedFonts) {
  auto p = Abrir_Fixture(QStringLiteral("formatos.xlsx"));
  ASSERT_TRUE(p);
  TPropriedades_Pdf wProp;
  wProp.Titulo = QStringLiteral("Quadrivo");
  wProp.Autor = QStringLiteral("Gerado pelo Quadrivo");
  wProp.Assunto = QString();
  // Keywords with CR-LF line breaks; only each piece's presence is checked, not how pdfinfo lays
  // out the breaks.
  wProp.Palavras_Chave = QStringLiteral("Gerado pelo Quadrivo.\r\nPara maiores informações\r\nby X");
  wProp.Criador = QStringLiteral("Quadrivo - versão 1.1.15 (Win64)");
  QTemporaryDir t;
  const QString wArquivo = t.filePath(QStringLiteral("relatorio.PDF"));
  ASSERT_TRUE(Salvar_Pdf(TDocumento_Render(*p, Opcoes_Brasil()), wProp, wArquivo).Ok());
  QByteArray wInfo;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdfinfo"), {wArquivo}, &wInfo), 0);
  const QString i = QString::fromUtf8(wInfo);
  EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Title: +Quadrivo\n")))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Author: +Gerado pelo Quadrivo\n")))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Creator: +Quadrivo - versão 1.1.15 \\(Win64\\)\n"))));
  EXPECT_TRUE(i.contains(QStringLiteral("Gerado pelo Quadrivo.")));
  EXPECT_TRUE(i.contains(QStringLiteral("Para maiores informações")));
  EXPECT_FALSE(i.contains(QRegularExpression(QStringLiteral("Subject: +\\S"))));
  EXPECT_TRUE(i.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
  QByteArray wFontes;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdffonts"), {wArquivo}, &wFontes), 0);
  const QStringList l = QString::fromUtf8(wFontes).split(u'\n', Qt::SkipEmptyParts);
  // pdffonts prints a header line and a dashed line before the fonts, so more than two lines means
  // at least one font.
  ASSERT_GT(l.size(), 2) << wFontes.toStdString();
  // Matches the emb, sub and uni columns followed by the object number: every font must be
  // embedded and carry a Unicode map, and may or may not be a subset.
  const QRegularExpression wEmbutida(QStringLiteral(" yes +(yes|no) +yes +\\d"));
  for (int k = 2; k < l.size(); ++k) {
    EXPECT_TRUE(l[k].contains(wEmbutida)) << l[k].toStdString();
  }
  EXPECT_TRUE(wFontes.contains("Carlito"));
}

TEST(Documento_Render, SavingReplacesAFileAndReportsAnUnwritablePlace) {
  auto p = Abrir_Fixture(QStringLiteral("area_impressao.xlsx"));
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, Opcoes_Brasil());
  QTemporaryDir t;
  const QString wArquivo = t.filePath(QStringLiteral("r.PDF"));
  QFile f(wArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Writing "old" first lets the test show that Salvar_Pdf replaced the file's content rather than
  // failing on an existing file.
  f.write("old");
  f.close();
  ASSERT_TRUE(Salvar_Pdf(d, {}, wArquivo).Ok());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
  // The missing directories make the save fail, and the error text must name the file.
  const TStatus e = Salvar_Pdf(d, {}, t.filePath(QStringLiteral("no/such/dir/r.PDF")));
  EXPECT_FALSE(e.Ok());
  EXPECT_TRUE(e.wErro.contains(QStringLiteral("r.PDF")));
}

TEST(Documento_Render, PagesMatchReferenceImages) {
  // Reference PNGs at 1 pixel per point; regenerate with QUADRIVO_GRAVAR_REFERENCIAS=1 after a deliberate change.
  const struct {
    const char *Fixture;
    int Pagina;
    const char *Png;
  } c[] = {{"formatos.xlsx", 0, "formatos-1.png"}, {"titulos.xlsx", 1, "titulos-2.png"}};
  for (const auto &k : c) {
    SCOPED_TRACE(k.Png);
    auto p = Abrir_Fixture(QString::fromLatin1(k.Fixture));
    ASSERT_TRUE(p);
    const QImage i = TDocumento_Render(*p, Opcoes_Brasil()).Imagem(k.Pagina, 1.0);
    const QString wRef = teste_render::Referencia(QString::fromLatin1(k.Png));
    // With the environment variable set, the fresh image is saved as the reference first, so the
    // comparison that follows passes against itself.
    if (qEnvironmentVariableIsSet("QUADRIVO_GRAVAR_REFERENCIAS")) {
      ASSERT_TRUE(i.save(wRef));
    }
    const QImage r(wRef);
    ASSERT_FALSE(r.isNull()) << wRef.toStdString();
    // 64 is Comparar's per-pixel tolerance. The limit on the next lines allows under half a
    // percent of differing pixels.
    const auto wDif = teste_render::Comparar(i, r, 64);
    EXPECT_TRUE(wDif.Mesmo_Tamanho);
    EXPECT_LT(wDif.Fracao_Diferente, 0.005);
  }
}

TEST(Documento_Render, ImageComparisonSeesRealChanges) {
  QImage a(100, 100, QImage::Format_RGB32), b;
  a.fill(Qt::white);
  b = a.copy();
  // A drop of 5 per channel stays under the tolerance of 16, so no pixel counts.
  b.setPixelColor(5, 5, QColor(250, 250, 250));  // within tolerance
  EXPECT_EQ(teste_render::Comparar(a, b, 16).Fracao_Diferente, 0);
  for (int x = 0; x < 100; ++x) b.setPixelColor(x, 50, Qt::black);  // a line that was not there
  // A full black row is 100 of the 10000 pixels: a fraction of exactly 0.01.
  EXPECT_NEAR(teste_render::Comparar(a, b, 16).Fracao_Diferente, 0.01, 1e-9);
  // An image of another size is reported through Mesmo_Tamanho rather than compared pixel by
  // pixel.
  EXPECT_FALSE(teste_render::Comparar(a, a.scaled(50, 50), 16).Mesmo_Tamanho);
}

TEST(Documento_Render, EmptyWorkbookGivesOneBlankPdfPage) {
  TPasta_Trabalho p;
  p.wPlanilhas.push_back(std::make_unique<TPlanilha>(p.Textos()));
  const TDocumento_Render d(p, Opcoes_Brasil());
  // A sheet with no cells gives no pages to render, yet the PDF still gets one blank page.
  EXPECT_EQ(d.Quantidade_Paginas(), 0);
  auto r = Gerar_Pdf(d, {});
  ASSERT_TRUE(r.Ok());
  QTemporaryDir t;
  QFile f(t.filePath("v.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*r.wValor);
  f.close();
  QByteArray wInfo;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdfinfo"), {f.fileName()}, &wInfo), 0);
  // The exact string depends on pdfinfo padding the "Pages:" value with spaces.
  EXPECT_TRUE(wInfo.contains("Pages:           1"));
}

TEST(Documento_Render, HugeTextsAndBadFormatIndexesAreDrawnSafely) {
  TPasta_Trabalho p;
  p.wPlanilhas.push_back(std::make_unique<TPlanilha>(p.Textos()));
  TEstilos &e = p.Estilos();
  // One default font, fill, border and format make style index 0 valid; the wrapping format pushed
  // next gets index 1.
  e.wFontes.push_back(TFonte());
  e.wPreenchimentos.push_back(TPreenchimento());
  e.wBordas.push_back(TBorda());
  e.wFormatos.push_back(TEstilos::TXf());
  TEstilos::TXf q;
  q.wAlinhamento.wQuebrar_Texto = true;
  e.wFormatos.push_back(q);
  TPlanilha &s = p.Planilha(0);
  s.Definir_Texto(1, 1, QString(40000, u'x'));  // one word far wider than the cell
  s.Celula_Editavel(1, 1).wEstilo = 1;
  // A 20000-character word followed by a short one forces a wrap at the only space.
  s.Definir_Texto(2, 1, QString(20000, u'y') + QStringLiteral(" fim"));
  s.Definir_Numero(3, 1, 1e300);
  s.Celula_Editavel(3, 1).wEstilo = 4000000000u;  // no such format: drawn with the default one
  const TDocumento_Render d(p, Opcoes_Brasil());
  // Three cells in column 1 fit on one page.
  ASSERT_EQ(d.Quantidade_Paginas(), 1);
  const QImage i = d.Imagem(0, 1.0);
  EXPECT_FALSE(i.isNull());
  auto r = Gerar_Pdf(d, {});
  EXPECT_TRUE(r.Ok());
}

TEST(Documento_Render, ALongReportDrawnInRunsKeepsItsPagesInOrder) {
  // 150 pages: long enough to be drawn on several threads and joined
  QTemporaryDir t;
  const QString wXlsx = t.filePath(QStringLiteral("longo.xlsx"));
  // The fixture generator, run with --bench, writes a workbook that the next assertion requires to
  // be 150 pages long.
  ASSERT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"),
                            {teste::Pasta_Fixtures() + QStringLiteral("/render/gerar_fixtures.py"),
                             QStringLiteral("--bench"), wXlsx, QStringLiteral("150")}),
            0);
  QFile f(wXlsx);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  auto p = TPasta_Trabalho::Abrir(f.readAll());
  ASSERT_TRUE(p.Ok()) << p.wErro.toStdString();
  const TDocumento_Render d(**p.wValor, Opcoes_Brasil());
  ASSERT_EQ(d.Quantidade_Paginas(), 150);
  const QString x = Texto_Pdf(Pdf_De(**p.wValor), t.path());
  QStringList wEsperado;
  for (int k = 1; k <= 150; ++k) {
    // each page: its title row, its first and last rows, its footer
    wEsperado << QStringLiteral("Situação") << QStringLiteral("Cliente %1").arg((k - 1) * 47 + 2, 5, 10, QChar(u'0'))
              << QStringLiteral("Cliente %1").arg(k * 47 + 1, 5, 10, QChar(u'0'))
              << QStringLiteral("Página %1 de 150").arg(k);
  }
  Em_Ordem(x, wEsperado);
  // Exactly 150 footers: no page was drawn twice or dropped when the runs were joined.
  EXPECT_EQ(x.count(QStringLiteral("Página ")), 150);
  QByteArray wFontes;
  // Reads the t.pdf that Texto_Pdf left in the folder.
  ASSERT_EQ(teste::Executar(QStringLiteral("pdffonts"), {t.filePath(QStringLiteral("t.pdf"))}, &wFontes), 0);
  // Exactly two embedded Carlito fonts in the whole document, not one set per run.
  EXPECT_EQ(QString::fromUtf8(wFontes).count(
                QRegularExpression(QStringLiteral("Carlito-\\w+ +CID TrueType +Identity-H +yes +yes +yes"))),
            2)
      << wFontes.toStdString();
}
