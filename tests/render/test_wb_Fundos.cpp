// Pattern and gradient backgrounds painted on an image at one image pixel per pattern pixel: each
// pattern's share and direction, patterns of neighbouring cells joining, the gradients' directions, and the
// PDF's patterns (drawn another way) and a long report's conditional formats against the preview's.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "render_support.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/render/wb_Fundos.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;
using namespace wb::render;

namespace {

constexpr double cEscala = 1 / cPixel_Padrao;  // image pixels per point

// The cells wCelulas (in points) painted black on white with the pattern, on an image of w x h pixels.
QImage Pintar(const QString &wPadrao, int w, int h, const std::vector<QRectF> &wCelulas) {
  TEstilos e;
  TPreenchimento p;
  p.wPadrao = wPadrao;
  p.wFrente = {TCor::Rgb, 0xFF000000, 0, 0};
  p.wFundo = {TCor::Rgb, 0xFFFFFFFF, 0, 0};
  auto f = Fundo_Render(p, e);
  QImage i(w, h, QImage::Format_RGB32);
  i.fill(Qt::red);
  if (!f) return i;
  QPainter q(&i);
  q.scale(cEscala, cEscala);
  for (const QRectF &r : wCelulas) Desenhar_Fundo(q, r, *f, QPointF(0, 0));
  return i;
}

bool Preto(const QImage &i, int x, int y) { return qGray(i.pixel(x, y)) < 128; }

}  // namespace

TEST(Fundos, EachPatternShowsItsShareInItsDirection) {
  enum TDirecao { Qualquer, Horizontal, Vertical, Descendo, Subindo };
  const struct {
    const char *Padrao;
    double Parte;
    TDirecao Direcao;
  } c[] = {
      {"darkGray", 0.75, Qualquer},
      {"mediumGray", 0.5, Subindo},
      {"lightGray", 0.25, Qualquer},
      {"gray125", 0.125, Qualquer},
      {"gray0625", 0.0625, Qualquer},
      {"darkHorizontal", 0.5, Horizontal},
      {"lightHorizontal", 0.25, Horizontal},
      {"darkVertical", 0.5, Vertical},
      {"lightVertical", 0.25, Vertical},
      {"darkDown", 0.5, Descendo},
      {"lightDown", 0.25, Descendo},
      {"darkUp", 0.5, Subindo},
      {"lightUp", 0.25, Subindo},
      {"darkGrid", 0.5, Qualquer},
      {"darkTrellis", 0.75, Qualquer},
      {"lightGrid", 7.0 / 16, Qualquer},
      {"lightTrellis", 6.0 / 16, Qualquer},
  };
  for (const auto &k : c) {
    SCOPED_TRACE(k.Padrao);
    const QImage i = Pintar(QString::fromLatin1(k.Padrao), 32, 32, {QRectF(0, 0, 24, 24)});
    int n = 0;
    bool wDirecao = true;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        ASSERT_NE(i.pixel(x, y), qRgb(255, 0, 0)) << "not painted at " << x << "," << y;
        n += Preto(i, x, y);
        if (x + 1 < 32 && y + 1 < 32 && y > 0) {
          if (k.Direcao == Horizontal) wDirecao &= Preto(i, x, y) == Preto(i, x + 1, y);
          if (k.Direcao == Vertical) wDirecao &= Preto(i, x, y) == Preto(i, x, y + 1);
          if (k.Direcao == Descendo) wDirecao &= Preto(i, x, y) == Preto(i, x + 1, y + 1);
          if (k.Direcao == Subindo) wDirecao &= Preto(i, x, y) == Preto(i, x + 1, y - 1);
        }
      }
    EXPECT_DOUBLE_EQ(n / 1024.0, k.Parte);
    EXPECT_TRUE(wDirecao);
  }
  // no pattern of that name: nothing to paint (the cell keeps the colour the styles give it)
  TPreenchimento p;
  p.wPadrao = QStringLiteral("noSuchPattern");
  EXPECT_EQ(Fundo_Render(p, TEstilos()), nullptr);
}

TEST(Fundos, NeighbouringCellsContinueThePattern) {
  // two cells of 10.5 points (14 pixels, not a multiple of the pattern) against one cell of both
  for (const char *k : {"darkDown", "lightTrellis", "gray125"}) {
    SCOPED_TRACE(k);
    const QImage a = Pintar(QString::fromLatin1(k), 28, 16, {QRectF(0, 0, 10.5, 12), QRectF(10.5, 0, 10.5, 12)});
    const QImage b = Pintar(QString::fromLatin1(k), 28, 16, {QRectF(0, 0, 21, 12)});
    EXPECT_EQ(a, b);
  }
}

TEST(Fundos, GradientsRunInTheirDirection) {
  TEstilos e;
  auto wGradiente = [&](bool wCaminho, double wGrau, double wInterno) {
    TPreenchimento p;
    p.wPadrao = QStringLiteral("gradient");
    p.wCaminho = wCaminho;
    p.wGrau = wGrau;
    p.wEsquerda = p.wDireita = p.wSuperior = p.wInferior = wInterno;
    p.wParadas = {{0, {TCor::Rgb, 0xFFFF0000, 0, 0}}, {1, {TCor::Rgb, 0xFF0000FF, 0, 0}}};
    auto f = Fundo_Render(p, e);
    QImage i(100, 60, QImage::Format_RGB32);
    i.fill(Qt::white);
    QPainter q(&i);
    Desenhar_Fundo(q, QRectF(0, 0, 100, 60), *f, QPointF());
    return i;
  };
  auto wVermelho = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; };
  auto wAzul = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; };
  auto wMeio = [](QRgb c) { return qRed(c) > 90 && qRed(c) < 170 && qBlue(c) > 90 && qBlue(c) < 170; };
  const QImage h = wGradiente(false, 0, 0);
  EXPECT_TRUE(wVermelho(h.pixel(1, 30)) && wAzul(h.pixel(98, 30)) && wMeio(h.pixel(50, 30)));
  EXPECT_EQ(h.pixel(50, 2), h.pixel(50, 57));  // the same down each column
  const QImage v = wGradiente(false, 90, 0);
  EXPECT_TRUE(wVermelho(v.pixel(50, 0)) && wAzul(v.pixel(50, 59)) && wMeio(v.pixel(50, 30)));
  const QImage d = wGradiente(false, 45, 0);
  EXPECT_TRUE(wVermelho(d.pixel(1, 1)) && wAzul(d.pixel(98, 58)));
  EXPECT_TRUE(wMeio(d.pixel(50, 30)));
  const QImage c = wGradiente(true, 0, 0.5);  // from the centre out
  EXPECT_TRUE(wVermelho(c.pixel(50, 30)) && wAzul(c.pixel(0, 0)) && wAzul(c.pixel(99, 59)) && wAzul(c.pixel(99, 0)));
}

TEST(Fundos, ThePdfShowsThePatternsAsThePreviewDoes) {
  // one column of cells, one pattern each, the page rasterised by poppler at 4 pixels a point (3 a pattern
  // pixel, so that its rounding of thin shapes to whole pixels stays small), beside the preview's image
  TPasta_Trabalho p;
  p.wPlanilhas.push_back(std::make_unique<TPlanilha>(p.Textos()));
  TEstilos &e = p.Estilos();
  e.wFontes.push_back(TFonte());
  e.wBordas.push_back(TBorda());
  e.wPreenchimentos.push_back(TPreenchimento());
  e.wFormatos.push_back(TEstilos::TXf());
  const char *c[] = {"darkGray", "mediumGray", "gray125",     "darkHorizontal", "lightVertical",
                     "darkDown", "lightUp",    "darkTrellis", "lightGrid",      "lightTrellis"};
  TPlanilha &s = p.Planilha(0);
  for (uint32_t i = 0; i < std::size(c); ++i) {
    TPreenchimento f;
    f.wPadrao = QString::fromLatin1(c[i]);
    f.wFrente = {TCor::Rgb, 0xFF203080, 0, 0};
    f.wFundo = {TCor::Rgb, 0xFFFFF0C0, 0, 0};
    e.wPreenchimentos.push_back(f);
    TEstilos::TXf x;
    x.wId_Preenchimento = uint32_t(e.wPreenchimentos.size() - 1);
    e.wFormatos.push_back(x);
    s.Celula_Editavel(2 * i + 1, 2).wEstilo = uint32_t(e.wFormatos.size() - 1);
  }
  const TDocumento_Render d(p, teste_render::Opcoes_Brasil());
  ASSERT_EQ(d.Quantidade_Paginas(), 1);
  const QImage wPrevia = d.Imagem(0, 4);
  auto r = Gerar_Pdf(d, {});
  ASSERT_TRUE(r.Ok());
  QTemporaryDir t;
  QFile f(t.filePath(QStringLiteral("p.pdf")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*r.wValor);
  f.close();
  ASSERT_EQ(teste::Executar(QStringLiteral("pdftoppm"),
                            {"-r", "288", "-singlefile", "-png", f.fileName(), t.filePath(QStringLiteral("p"))}),
            0);
  const QImage wPdf(t.filePath(QStringLiteral("p.png")));
  ASSERT_FALSE(wPdf.isNull());
  for (uint32_t i = 0; i < std::size(c); ++i) {
    SCOPED_TRACE(c[i]);
    const QRect k = QRectF(QPointF(d.Folhas()[0].Layout.Pagina(0).X, d.Folhas()[0].Layout.Pagina(0).Y) +
                               QPointF(d.Folhas()[0].Folha->X_Coluna(2), d.Folhas()[0].Folha->Y_Linha(2 * i + 1)),
                           QSizeF(d.Folhas()[0].Folha->Largura_Coluna(2), d.Folhas()[0].Folha->Altura_Linha(1)))
                        .adjusted(2, 2, -2, -2)
                        .toRect();
    auto wTom = [&](const QImage &m) {
      double n = 0;
      int a = 0;
      for (int y = k.top() * 4; y < k.bottom() * 4; ++y)
        for (int x = k.left() * 4; x < k.right() * 4; ++x, ++a) n += qGray(m.pixel(x, y));
      return n / std::max(1, a) / 255;
    };
    // the same shade and, pixel by pixel, the same pattern in the same place
    EXPECT_NEAR(wTom(wPdf), wTom(wPrevia), 0.03);
    const QRect q(k.topLeft() * 4, k.size() * 4);
    EXPECT_LT(teste_render::Comparar(wPdf.copy(q), wPrevia.copy(q), 96).Fracao_Diferente, 0.01);
  }
}

TEST(Fundos, ConditionalFormatsOfALongReportDrawnInRuns) {
  // 3,000 records: enough pages for the PDF to be drawn on several threads, which share the evaluation; a
  // page deep in the report, rasterised, against the preview's image of it
  TFonte_Memoria f(
      {QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco"), QStringLiteral("Grupo")});
  for (int i = 1; i <= 3000; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), TValor_Relatorio::Numero(i % 10),
                 TValor_Relatorio::Numero(i * 1.5), TValor_Relatorio::Texto(QString(QChar(u'A' + i % 4)))});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  auto p = TPasta_Trabalho::Abrir(teste::Ler_Fixture(QStringLiteral("workbook/condicionais.xlsx")));
  ASSERT_TRUE(p.Ok());
  ASSERT_TRUE(m.Executar(**p.wValor).Ok());
  const TDocumento_Render d(**p.wValor, teste_render::Opcoes_Brasil());
  ASSERT_GE(d.Quantidade_Paginas(), 128);
  const int wPagina = d.Quantidade_Paginas() / 2 - 3;  // pages go down columns A to H first
  auto r = Gerar_Pdf(d, {});
  ASSERT_TRUE(r.Ok());
  QTemporaryDir t;
  QFile a(t.filePath(QStringLiteral("p.pdf")));
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write(*r.wValor);
  a.close();
  const QString n = QString::number(wPagina + 1);
  ASSERT_EQ(teste::Executar(QStringLiteral("pdftoppm"),
                            {"-r", "144", "-f", n, "-l", n, "-singlefile", "-png", a.fileName(), t.filePath("p")}),
            0);
  const QImage wPdf(t.filePath(QStringLiteral("p.png")));
  const QImage wPrevia = d.Imagem(wPagina, 2);
  ASSERT_EQ(wPdf.size(), wPrevia.size());
  // colour scales, bars and icons are there (the shade of the page), and in the same places (text aside)
  auto wTom = [](const QImage &i) {
    double s = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) s += qGray(i.pixel(x, y));
    return s / (double(i.width()) * i.height() * 255);
  };
  EXPECT_LT(wTom(wPrevia), 0.95);  // a page of text alone is above 0.97
  EXPECT_NEAR(wTom(wPdf), wTom(wPrevia), 0.01);
  EXPECT_LT(teste_render::Comparar(wPdf, wPrevia, 96).Fracao_Diferente, 0.05);
}
