// Charts and cropped pictures on the page: the layout of a chart (axis scale, bars, slices) as plain
// functions, the chart model read from templates made by openpyxl and filled by the engine, and pictures
// drawn with their crop and size.
#include <gtest/gtest.h>

#include "render_support.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/render/wb_Desenho_Grafico.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;
using namespace wb::render;

namespace {

TSerie_Grafico Serie(std::vector<std::optional<double>> v) {
  TSerie_Grafico s;
  s.wValores = std::move(v);
  return s;
}

// The template (tests/fixtures/workbook, the same as the sample in docs/modelos) filled with one table's records.
std::unique_ptr<TPasta_Trabalho> Preencher(const char *wModelo, const char *wTabela, const QStringList &wCampos,
                                           const std::vector<std::vector<TValor_Relatorio>> &wRegistros) {
  auto p = TPasta_Trabalho::Abrir(teste::Ler_Fixture(QStringLiteral("workbook/") + QString::fromLatin1(wModelo)));
  if (!p.Ok()) {
    ADD_FAILURE() << p.wErro.toStdString();
    return nullptr;
  }
  TFonte_Memoria t(wCampos);
  for (const auto &r : wRegistros) t.Adicionar(r);
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QString::fromLatin1(wTabela), t);
  const TStatus s = m.Executar(**p.wValor);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return std::move(*p.wValor);
}

std::unique_ptr<TPasta_Trabalho> Vendas() {
  auto T = [](const char *s) { return TValor_Relatorio::Texto(QString::fromUtf8(s)); };
  return Preencher("autor_graficos.xlsx", "Itens", {"Produto", "Qtde", "Meta"},
                   {{T("Caneta"), TValor_Relatorio::Numero(12), TValor_Relatorio::Numero(20)},
                    {T("Lápis"), TValor_Relatorio::Numero(30), TValor_Relatorio::Numero(20)},
                    {T("Borracha"), TValor_Relatorio::Numero(22), TValor_Relatorio::Numero(25)}});
}

}  // namespace

// The value axis as the spreadsheet programs pick it, and what the part fixes.
TEST(Desenho_Grafico, EscalaDoEixoDeValores) {
  struct {
    const char *wCaso;
    double wMenor, wMaior;
    int wIntervalos;
    std::optional<double> wMin, wMax, wUnidade;
    TEscala_Eixo wEsperada;
  } casos[] = {
      {"de zero a 30", 0, 30, 5, {}, {}, {}, {0, 30, 10}},
      {"zero incluido", 12, 51, 6, {}, {}, {}, {0, 60, 10}},
      {"negativos", -7, 23, 5, {}, {}, {}, {-10, 30, 10}},
      {"perto um do outro, longe do zero", 95, 100, 5, {}, {}, {}, {95, 100, 1}},
      {"so negativos perto", -100, -96, 4, {}, {}, {}, {-100, -96, 1}},
      {"tudo zero", 0, 0, 5, {}, {}, {}, {0, 1, 0.2}},
      {"fracoes", 0.2, 0.9, 5, {}, {}, {}, {0, 1, 0.2}},
      {"maximo do eixo", 3, 42, 5, {}, 50.0, {}, {0, 50, 10}},
      {"minimo e unidade do eixo", 3, 42, 5, 10.0, {}, 4.0, {10, 44, 4}},
      {"grandes", 0, 1234567, 7, {}, {}, {}, {0, 1400000, 200000}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    TEixo_Grafico e;
    e.wMinimo = c.wMin;
    e.wMaximo = c.wMax;
    e.wUnidade = c.wUnidade;
    const TEscala_Eixo r = Escala_Eixo(c.wMenor, c.wMaior, e, c.wIntervalos);
    EXPECT_DOUBLE_EQ(r.Minimo, c.wEsperada.Minimo);
    EXPECT_DOUBLE_EQ(r.Maximo, c.wEsperada.Maximo);
    EXPECT_DOUBLE_EQ(r.Unidade, c.wEsperada.Unidade);
  }
}

// Stacks add up each category's values of one sign; percent stacks show shares from 0 to 1.
TEST(Desenho_Grafico, ExtremosDosValoresPorAgrupamento) {
  TGrafico g;
  g.wSeries = {Serie({3, -2, 5}), Serie({4, -6, std::nullopt})};
  struct {
    TAgrupamento_Grafico a;
    double wMenor, wMaior;
  } casos[] = {{TAgrupamento_Grafico::Lado_A_Lado, -6, 5},
               {TAgrupamento_Grafico::Empilhado, -8, 7},
               {TAgrupamento_Grafico::Cem_Por_Cento, -1, 1}};
  for (const auto &c : casos) {
    g.wAgrupamento = c.a;
    const auto [a, b] = Extremos_Valores(g);
    EXPECT_DOUBLE_EQ(a, c.wMenor) << int(c.a);
    EXPECT_DOUBLE_EQ(b, c.wMaior) << int(c.a);
  }
}

// Bars in a 100 x 100 plot on a 0..10 axis: two series side by side with the gap between groups, stacked on each
// other, and horizontal bars with the first category at the bottom.
TEST(Desenho_Grafico, RetangulosDasBarras) {
  const QRectF a(0, 0, 100, 100);
  const TEscala_Eixo e{0, 10, 2};
  TGrafico g;
  g.wSeries = {Serie({5, 10}), Serie({2, std::nullopt})};
  g.wEspaco = 100;  // a gap as wide as a bar: each 50-point category holds 2 bars + 1 gap
  struct {
    const char *wCaso;
    TAgrupamento_Grafico a;
    bool h;
    QRectF s0p0, s0p1, s1p0;
  } casos[] = {
      {"lado a lado", TAgrupamento_Grafico::Lado_A_Lado, false, QRectF(50.0 / 6, 50, 50.0 / 3, 50),
       QRectF(50 + 50.0 / 6, 0, 50.0 / 3, 100), QRectF(25, 80, 50.0 / 3, 20)},
      {"empilhadas", TAgrupamento_Grafico::Empilhado, false, QRectF(12.5, 50, 25, 50), QRectF(62.5, 0, 25, 100),
       QRectF(12.5, 30, 25, 20)},
      {"horizontais", TAgrupamento_Grafico::Lado_A_Lado, true, QRectF(0, 50 + 25, 50, 50.0 / 3),
       QRectF(0, 25, 100, 50.0 / 3), QRectF(0, 50 + 50.0 / 6, 20, 50.0 / 3)},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    g.wAgrupamento = c.a;
    g.wHorizontal = c.h;
    const auto r = Retangulos_Barras(g, e, a);
    ASSERT_EQ(r.size(), 2u);
    auto Perto = [](const QRectF &x, const QRectF &y) {
      return std::abs(x.left() - y.left()) < 1e-6 && std::abs(x.top() - y.top()) < 1e-6 &&
             std::abs(x.width() - y.width()) < 1e-6 && std::abs(x.height() - y.height()) < 1e-6;
    };
    EXPECT_TRUE(Perto(r[0][0], c.s0p0)) << r[0][0].x() << " " << r[0][0].y() << " " << r[0][0].width() << " "
                                        << r[0][0].height();
    EXPECT_TRUE(Perto(r[0][1], c.s0p1)) << r[0][1].x() << " " << r[0][1].y();
    EXPECT_TRUE(Perto(r[1][0], c.s1p0)) << r[1][0].x() << " " << r[1][0].y();
    EXPECT_TRUE(r[1][1].isNull());  // the empty point
  }
}

TEST(Desenho_Grafico, FatiasDaPizza) {
  struct {
    const char *wCaso;
    std::vector<std::optional<double>> v;
    double wPrimeiro;
    std::vector<std::pair<double, double>> wFatias;
  } casos[] = {
      {"quartos e metade", {1, 1, 2}, 0, {{0, 90}, {90, 90}, {180, 180}}},
      {"primeiro angulo", {1, 3}, 45, {{45, 90}, {135, 270}}},
      {"vazios e negativos nao contam", {2, std::nullopt, -5, 2}, 0, {{0, 180}, {180, 0}, {180, 0}, {180, 180}}},
      {"nada a mostrar", {0, 0}, 0, {{0, 0}, {0, 0}}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const auto f = Fatias_Pizza(c.v, c.wPrimeiro);
    ASSERT_EQ(f.size(), c.wFatias.size());
    for (size_t i = 0; i < f.size(); ++i) {
      EXPECT_DOUBLE_EQ(f[i].Inicio, c.wFatias[i].first) << i;
      EXPECT_DOUBLE_EQ(f[i].Extensao, c.wFatias[i].second) << i;
    }
  }
}

// Colours of a chart part as the suites write them: RGB, theme colours with luminance changes, system colours,
// a point's own colour; empty and unreadable points; the series' order; data labels; and parts that are not
// drawn here.
TEST(Desenho_Grafico, LeituraDaParte) {
  const QByteArray wCabeca =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
      "<c:autoTitleDeleted val=\"1\"/><c:plotArea>";
  const QByteArray wPizza =
      wCabeca +
      "<c:pieChart><c:varyColors val=\"1\"/>"
      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:tx><c:v>Segunda</c:v></c:tx>"
      "<c:spPr><a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill>"
      "<a:ln w=\"25400\"><a:solidFill><a:sysClr val=\"windowText\" lastClr=\"112233\"/></a:solidFill></a:ln></c:spPr>"
      "<c:dLbls><c:delete val=\"1\"/></c:dLbls></c:ser>"
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>A1</c:f><c:strCache><c:ptCount val=\"1\"/>"
      "<c:pt idx=\"0\"><c:v>Primeira</c:v></c:pt></c:strCache></c:strRef></c:tx>"
      "<c:spPr><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill></c:spPr>"
      "<c:dPt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:val><c:numRef><c:f>B1:B4</c:f><c:numCache><c:formatCode>0.0</c:formatCode><c:ptCount val=\"4\"/>"
      "<c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"2\"><c:v>x</c:v></c:pt><c:pt idx=\"3\"><c:v>-2</c:v></c:pt>"
      "<c:pt idx=\"9\"><c:v>7</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>"
      "<c:dLbls><c:showVal val=\"1\"/><c:showPercent val=\"0\"/><c:showCatName/></c:dLbls>"
      "</c:pieChart></c:plotArea></c:chart></c:chartSpace>";
  std::vector<uint32_t> wTema(12, 0xFF000000u);
  wTema[4] = 0xFF4472C4u;
  wTema[5] = 0xFF808080u;
  const auto g = Ler_Grafico(wPizza, wTema);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->wTipo, TTipo_Grafico::Pizza);
  EXPECT_FALSE(g->wTem_Titulo);  // one series, but its automatic title is deleted
  EXPECT_EQ(g->wLegenda, TPosicao_Legenda::Nenhuma);
  ASSERT_EQ(g->wSeries.size(), 2u);
  const TSerie_Grafico &a = g->wSeries[0], &b = g->wSeries[1];
  EXPECT_EQ(a.wNome, "Primeira");
  EXPECT_EQ(a.wPreenchimento, 0xFFFF8000u);
  EXPECT_EQ(a.wValores, (std::vector<std::optional<double>>{1.5, std::nullopt, std::nullopt, -2}));
  EXPECT_EQ(a.wFormato, "0.0");
  EXPECT_EQ(a.wCores_Pontos, (std::vector<std::pair<size_t, uint32_t>>{{2, 0xFF4472C4u}}));
  // the chart kind's labels (a flag without a value is set), unless the series deletes its own
  EXPECT_TRUE(a.wRotulo_Valor && a.wRotulo_Categoria && !a.wRotulo_Percentual);
  EXPECT_FALSE(b.wRotulo_Valor || b.wRotulo_Categoria || b.wRotulo_Percentual);
  EXPECT_EQ(b.wNome, "Segunda");
  EXPECT_EQ(b.wPreenchimento, 0xFF404040u);  // grey at half its luminance
  EXPECT_EQ(b.wLinha, 0xFF112233u);
  EXPECT_DOUBLE_EQ(b.wLargura_Linha, 2);
  // not a chart, a kind not drawn here, not XML
  EXPECT_FALSE(Ler_Grafico(wCabeca + "<c:radarChart/></c:plotArea></c:chart></c:chartSpace>", wTema));
  EXPECT_FALSE(Ler_Grafico("<worksheet/>", wTema));
  EXPECT_FALSE(Ler_Grafico("<c:chartSpace", wTema));
}

// The six charts of the openpyxl template after the fill: kinds, grouping, direction, the series' cached values
// (the fill's), own colours and the theme's, and the legends where openpyxl put them.
TEST(Desenho_Grafico, GraficosDoModeloPreenchido) {
  auto p = Vendas();
  ASSERT_TRUE(p);
  const TFolha_Render f(*p, 0);
  const auto &g = f.Graficos();
  ASSERT_EQ(g.size(), 6u);
  struct {
    TTipo_Grafico wTipo;
    TAgrupamento_Grafico wAgrupamento;
    bool wHorizontal;
    size_t wSeries;
    QString wTitulo;
    TPosicao_Legenda wLegenda;
  } casos[] = {
      {TTipo_Grafico::Barras, TAgrupamento_Grafico::Lado_A_Lado, false, 2, "Colunas", TPosicao_Legenda::Direita},
      {TTipo_Grafico::Barras, TAgrupamento_Grafico::Empilhado, true, 2, "Barras empilhadas", TPosicao_Legenda::Abaixo},
      {TTipo_Grafico::Linhas, TAgrupamento_Grafico::Lado_A_Lado, false, 2, "Linhas", TPosicao_Legenda::Direita},
      {TTipo_Grafico::Area, TAgrupamento_Grafico::Lado_A_Lado, false, 2, "Áreas", TPosicao_Legenda::Direita},
      {TTipo_Grafico::Pizza, TAgrupamento_Grafico::Lado_A_Lado, false, 1, "Pizza", TPosicao_Legenda::Direita},
      {TTipo_Grafico::Rosca, TAgrupamento_Grafico::Lado_A_Lado, false, 1, "Rosca", TPosicao_Legenda::Direita},
  };
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    const TGrafico &x = *g[i].Grafico;
    EXPECT_EQ(x.wTipo, casos[i].wTipo);
    EXPECT_EQ(x.wAgrupamento, casos[i].wAgrupamento);
    EXPECT_EQ(x.wHorizontal, casos[i].wHorizontal);
    EXPECT_EQ(x.wTitulo, casos[i].wTitulo);
    EXPECT_EQ(x.wLegenda, casos[i].wLegenda);
    ASSERT_EQ(x.wSeries.size(), casos[i].wSeries);
    EXPECT_EQ(x.wSeries[0].wNome, "Qtde");
    EXPECT_EQ(x.wSeries[0].wCategorias, (std::vector<QString>{"Caneta", "Lápis", "Borracha"}));
    EXPECT_EQ(x.wSeries[0].wValores, (std::vector<std::optional<double>>{12, 30, 22}));
    if (x.wSeries.size() > 1) {
      EXPECT_EQ(x.wSeries[1].wValores, (std::vector<std::optional<double>>{20, 20, 25}));
    }
  }
  EXPECT_EQ(g[0].Grafico->wSeries[1].wPreenchimento, 0xFF2E7D32u);
  EXPECT_FALSE(g[0].Grafico->wSeries[0].wPreenchimento);
  EXPECT_EQ(g[0].Grafico->wEixo_Valores.wTitulo, "Unidades");
  EXPECT_TRUE(g[0].Grafico->wEixo_Valores.wGrade_Principal);
  EXPECT_EQ(g[2].Grafico->wSeries[0].wLinha, 0xFFC62828u);
  EXPECT_EQ(g[2].Grafico->wSeries[0].wMarcador, TMarcador_Grafico::Circulo);
  EXPECT_EQ(g[2].Grafico->wSeries[1].wMarcador, TMarcador_Grafico::Triangulo);
  EXPECT_TRUE(g[4].Grafico->wVariar_Cores);
  EXPECT_DOUBLE_EQ(g[5].Grafico->wFuro, 50);
  // the template's theme gives the palette: accent 1 first
  EXPECT_EQ(Cor_Paleta(0, p->Estilos().wCores_Tema), p->Estilos().wCores_Tema[4] | 0xFF000000u);
  // charts below the band moved down with it: the first at row 8 + 2 more records
  EXPECT_DOUBLE_EQ(g[0].Retangulo.top(), f.Y_Linha(10));
}

// On the page: the columns' own green and the theme's first accent are drawn where the bars are, and the
// doughnut keeps its hole white.
TEST(Desenho_Grafico, PaginaMostraAsCoresDasSeries) {
  auto p = Vendas();
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  ASSERT_EQ(d.Quantidade_Paginas(), 1);
  const QImage i = d.Imagem(0, 1);
  const TFolha_Render &f = *d.Folhas()[0].Folha;
  const TPagina_Folha pg = d.Folhas()[0].Layout.Pagina(0);
  const double k = d.Folhas()[0].Layout.Escala;
  auto wConta = [&](const QRectF &r, QRgb c) {
    int n = 0;
    const QRectF x(pg.X + (r.x() - f.X_Coluna(pg.Area.wColuna1)) * k, pg.Y + (r.y() - f.Y_Linha(pg.Area.wLinha1)) * k,
                   r.width() * k, r.height() * k);
    for (int y = int(x.top()); y < int(x.bottom()); ++y)
      for (int z = int(x.left()); z < int(x.right()); ++z)
        if ((i.pixel(z, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
    return n;
  };
  const auto &g = f.Graficos();
  ASSERT_EQ(g.size(), 6u);
  EXPECT_GT(wConta(g[0].Retangulo, 0x2E7D32), 100);
  EXPECT_GT(wConta(g[0].Retangulo, Cor_Paleta(0, p->Estilos().wCores_Tema)), 100);
  // the doughnut's hole: the centre of the chart's plot is white, while the pie's is a slice
  auto wCentro = [&](const QRectF &r) {
    const QPointF c = r.center();
    return wConta(QRectF(c.x() - 15, c.y() - 2, 30, 4), 0xFFFFFF);
  };
  EXPECT_GT(wCentro(g[5].Retangulo), 20);
  EXPECT_EQ(wCentro(g[4].Retangulo), 0);
}

// A picture cropped to its top-right quarter and sized by its one-cell anchor shows only that quarter's
// green; the whole picture stretched over its two-cell anchor shows all four colours.
TEST(Desenho_Grafico, ImagemComRecorteETamanho) {
  auto p = Preencher("autor_imagem_recortada.xlsx", "Nada", {"X"}, {});
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  const TFolha_Render &f = *d.Folhas()[0].Folha;
  ASSERT_EQ(f.Imagens().size(), 2u);
  const TImagem_Folha *wRecortada = nullptr, *wInteira = nullptr;
  for (const TImagem_Folha &m : f.Imagens()) (m.Recorte.width() < 1 ? wRecortada : wInteira) = &m;
  ASSERT_TRUE(wRecortada && wInteira);
  EXPECT_EQ(wRecortada->Recorte, QRectF(0.5, 0, 0.5, 0.5));
  EXPECT_DOUBLE_EQ(wRecortada->Retangulo.width(), 90);
  EXPECT_DOUBLE_EQ(wRecortada->Retangulo.height(), 45);
  EXPECT_EQ(wRecortada->Retangulo.topLeft(), QPointF(f.X_Coluna(2), f.Y_Linha(2)));
  EXPECT_EQ(wInteira->Retangulo, QRectF(QPointF(f.X_Coluna(5), f.Y_Linha(2)), QPointF(f.X_Coluna(9), f.Y_Linha(11))));
  const QImage i = d.Imagem(0, 2);
  const TPagina_Folha pg = d.Folhas()[0].Layout.Pagina(0);
  auto wCor = [&](const TImagem_Folha &m, double fx, double fy) {
    const QPointF q(pg.X + (m.Retangulo.left() + fx * m.Retangulo.width()) * d.Folhas()[0].Layout.Escala,
                    pg.Y + (m.Retangulo.top() + fy * m.Retangulo.height()) * d.Folhas()[0].Layout.Escala);
    return i.pixel(int(q.x() * 2), int(q.y() * 2)) & 0xFFFFFF;
  };
  for (double fx : {0.1, 0.5, 0.9})
    for (double fy : {0.1, 0.9}) EXPECT_EQ(wCor(*wRecortada, fx, fy), 0x008000u) << fx << " " << fy;
  EXPECT_EQ(wCor(*wInteira, 0.25, 0.25), 0xFF0000u);
  EXPECT_EQ(wCor(*wInteira, 0.75, 0.25), 0x008000u);
  EXPECT_EQ(wCor(*wInteira, 0.25, 0.75), 0x0000FFu);
  EXPECT_EQ(wCor(*wInteira, 0.75, 0.75), 0xFFFF00u);
}
