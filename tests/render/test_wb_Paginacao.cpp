// Page layout on sheets of known sizes: bands of rows and columns, breaks, titles, areas, fit and order.
#include <gtest/gtest.h>

#include <map>

#include "workbook/render/wb_Paginacao.h"

using namespace wb;
using namespace wb::render;

namespace {

class TFolha_Teste : public IFolha_Paginas {
 public:
  TFolha_Teste(uint32_t wLinhas, uint32_t wColunas, double wAltura = 15, double wLargura = 48)
      : wL(wLinhas), wC(wColunas), wA(wAltura), wW(wLargura) {}
  uint32_t Ultima_Linha() const override { return wL; }
  uint32_t Ultima_Coluna() const override { return wC; }
  double Largura_Coluna(uint32_t c) const override { return wLarguras.count(c) ? wLarguras.at(c) : wW; }
  double Altura_Linha(uint32_t r) const override { return wAlturas.count(r) ? wAlturas.at(r) : wA; }
  std::map<uint32_t, double> wLarguras, wAlturas;

 private:
  uint32_t wL, wC;
  double wA, wW;
};

TParametros_Pagina A4_Retrato() {
  TParametros_Pagina p;
  Tamanho_Papel(9, p.Largura_Papel, p.Altura_Papel);
  p.Margem_Esquerda = p.Margem_Direita = 0.7 * 72;
  p.Margem_Superior = p.Margem_Inferior = 0.75 * 72;
  return p;
}

std::vector<std::pair<uint32_t, uint32_t>> Faixas_Linhas(const TLayout_Folha &l, int wBloco = 0) {
  std::vector<std::pair<uint32_t, uint32_t>> r;
  for (const auto &f : l.Blocos[size_t(wBloco)].Linhas) r.emplace_back(f.Inicio, f.Fim);
  return r;
}

using TFaixas = std::vector<std::pair<uint32_t, uint32_t>>;

}  // namespace

TEST(Paginacao, RowsFillThePrintableHeight) {
  // A4 leaves 841.89 - 108 = 733.89 points: 48 rows of 15 points per page.
  const TFolha_Teste f(100, 5);
  const TLayout_Folha l = Paginar(f, A4_Retrato());
  EXPECT_EQ(l.Quantidade_Paginas(), 3);
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 48}, {49, 96}, {97, 100}}));
  const TPagina_Folha p = l.Pagina(1);
  EXPECT_EQ(p.Area, (TArea{49, 1, 96, 5}));
  EXPECT_DOUBLE_EQ(p.Altura, 48 * 15);
  EXPECT_DOUBLE_EQ(p.X, 0.7 * 72);
  EXPECT_DOUBLE_EQ(p.Y, 0.75 * 72);
}

TEST(Paginacao, EmptySheetHasNoPages) {
  const TFolha_Teste f(0, 0);
  EXPECT_EQ(Paginar(f, A4_Retrato()).Quantidade_Paginas(), 0);
}

TEST(Paginacao, ManualBreaksEndPages) {
  const TFolha_Teste f(60, 3);
  TParametros_Pagina p = A4_Retrato();
  p.Quebras_Linhas = {10, 20};
  p.Quebras_Colunas = {1};
  const TLayout_Folha l = Paginar(f, p);
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 10}, {11, 20}, {21, 60}}));
  ASSERT_EQ(l.Blocos[0].Colunas.size(), 2u);
  EXPECT_EQ(l.Blocos[0].Colunas[1].Inicio, 2u);
  EXPECT_EQ(l.Quantidade_Paginas(), 6);
}

TEST(Paginacao, TallRowsAndHiddenRows) {
  TFolha_Teste f(10, 1);
  f.wAlturas[3] = 1000;  // taller than a page: alone on its page
  f.wAlturas[5] = 0;     // hidden
  const TLayout_Folha l = Paginar(f, A4_Retrato());
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 2}, {3, 3}, {4, 10}}));
}

TEST(Paginacao, TitleRowsRepeatAndTakeTheirHeight) {
  const TFolha_Teste f(100, 2);
  TParametros_Pagina p = A4_Retrato();
  p.Titulo_Linha1 = 1;
  p.Titulo_Linha2 = 2;
  const TLayout_Folha l = Paginar(f, p);
  // first page holds the titles as ordinary rows; later pages have 733.89 - 30 points left: 46 rows
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 48}, {49, 94}, {95, 100}}));
  EXPECT_FALSE(l.Pagina(0).Titulos_Linhas);
  EXPECT_TRUE(l.Pagina(1).Titulos_Linhas);
  EXPECT_DOUBLE_EQ(l.Pagina(1).Altura, 48 * 15);
  EXPECT_FALSE(l.Pagina(1).Titulos_Colunas);
}

TEST(Paginacao, TitleColumnsRepeatOnPagesToTheRight) {
  const TFolha_Teste f(5, 30);
  TParametros_Pagina p = A4_Retrato();
  p.Titulo_Coluna1 = p.Titulo_Coluna2 = 1;
  const TLayout_Folha l = Paginar(f, p);
  // 494.48 points wide: 10 columns of 48 points, then 9 beside the repeated column
  ASSERT_GE(l.Blocos[0].Colunas.size(), 2u);
  EXPECT_EQ(l.Blocos[0].Colunas[0].Fim, 10u);
  EXPECT_EQ(l.Blocos[0].Colunas[1].Fim, 19u);
  EXPECT_TRUE(l.Pagina(1).Titulos_Colunas);
}

TEST(Paginacao, PrintAreaLimitsRowsAndColumns) {
  const TFolha_Teste f(200, 20);
  TParametros_Pagina p = A4_Retrato();
  p.Areas = {TArea{2, 2, 20, 4}};
  const TLayout_Folha l = Paginar(f, p);
  ASSERT_EQ(l.Quantidade_Paginas(), 1);
  EXPECT_EQ(l.Pagina(0).Area, (TArea{2, 2, 20, 4}));
  // whole columns stop at the used range; two areas print one after the other
  p.Areas = {TArea{1, 1, cLimite_Linhas, 2}, TArea{5, 5, 6, 6}};
  const TLayout_Folha m = Paginar(f, p);
  EXPECT_EQ(m.Quantidade_Paginas(), 5 + 1);
  EXPECT_EQ(m.Pagina(4).Area.wLinha2, 200u);
  EXPECT_EQ(m.Pagina(5).Area, (TArea{5, 5, 6, 6}));
}

TEST(Paginacao, FitToOnePageWide) {
  const TFolha_Teste f(100, 20, 15, 64);  // 1280 points wide
  TParametros_Pagina p = A4_Retrato();
  p.Ajustar = true;
  p.Ajustar_Largura = 1;
  p.Ajustar_Altura = 0;
  p.Quebras_Linhas = {5};  // ignored while fitting
  const TLayout_Folha l = Paginar(f, p);
  EXPECT_DOUBLE_EQ(l.Escala, 0.38);  // 494.48 / 1280 = 0.386
  EXPECT_EQ(l.Blocos[0].Colunas.size(), 1u);
  // 733.89 / 0.38 = 1931 points: 128 rows a page, all 100 on one
  EXPECT_EQ(l.Quantidade_Paginas(), 1);

  p.Ajustar_Largura = 1;
  p.Ajustar_Altura = 1;
  const TFolha_Teste g(300, 2);  // 4500 points tall: 733.89 / 4500 = 0.163
  EXPECT_EQ(Paginar(g, p).Quantidade_Paginas(), 1);
  EXPECT_DOUBLE_EQ(Paginar(g, p).Escala, 0.16);
  const TFolha_Teste k(1000, 2);  // would need 4 %: stays at 10 % over several pages
  EXPECT_DOUBLE_EQ(Paginar(k, p).Escala, 0.1);
  EXPECT_EQ(Paginar(k, p).Quantidade_Paginas(), 3);
  // a sheet that already fits keeps 100 %
  const TFolha_Teste h(10, 2);
  EXPECT_DOUBLE_EQ(Paginar(h, p).Escala, 1.0);
}

TEST(Paginacao, ScaleShrinksTheSheet) {
  const TFolha_Teste f(100, 2);
  TParametros_Pagina p = A4_Retrato();
  p.Escala = 50;
  EXPECT_EQ(Paginar(f, p).Quantidade_Paginas(), 2);  // 97 rows a page
  p.Escala = 5;                                      // clamped to 10 %
  EXPECT_DOUBLE_EQ(Paginar(f, p).Escala, 0.1);
}

TEST(Paginacao, LandscapeAndPageOrder) {
  const TFolha_Teste f(100, 20);  // 960 points wide
  TParametros_Pagina p = A4_Retrato();
  std::swap(p.Largura_Papel, p.Altura_Papel);
  const TLayout_Folha l = Paginar(f, p);
  // 841.89 - 100.8 = 741.09 wide: 15 columns; 595.28 - 108 = 487.28 tall: 32 rows
  EXPECT_EQ(l.Blocos[0].Colunas.size(), 2u);
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 32}, {33, 64}, {65, 96}, {97, 100}}));
  EXPECT_EQ(l.Pagina(1).Area.wLinha1, 33u);  // down first
  EXPECT_EQ(l.Pagina(1).Area.wColuna1, 1u);
  p.Abaixo_Depois_Acima = false;
  const TLayout_Folha m = Paginar(f, p);
  EXPECT_EQ(m.Pagina(1).Area.wLinha1, 1u);  // across first
  EXPECT_EQ(m.Pagina(1).Area.wColuna1, 16u);
}

TEST(Paginacao, CentringOnThePage) {
  const TFolha_Teste f(2, 2);
  TParametros_Pagina p = A4_Retrato();
  p.Centralizar_Horizontal = p.Centralizar_Vertical = true;
  const TPagina_Folha g = Paginar(f, p).Pagina(0);
  EXPECT_NEAR(g.X, 50.4 + (494.48 - 96) / 2, 0.01);
  EXPECT_NEAR(g.Y, 54 + (733.89 - 30) / 2, 0.01);
}

TEST(Paginacao, PaperSizes) {
  double w = 0, h = 0;
  Tamanho_Papel(9, w, h);
  EXPECT_NEAR(w, 595.28, 0.01);
  EXPECT_NEAR(h, 841.89, 0.01);
  Tamanho_Papel(5, w, h);
  EXPECT_EQ(h, 1008);
  Tamanho_Papel(999, w, h);
  EXPECT_EQ(w, 612);
}

TEST(Paginacao, PrintedHeadingsTakeTheirRoomOnEveryPage) {
  // 10 columns of 48 points fit 494.48; with 20 points of row numbers only 9 do. 48 rows of 15 fit
  // 733.89; under a 15-point row of letters 47 do. The centred block includes the headings.
  const TFolha_Teste f(100, 10);
  TParametros_Pagina p = A4_Retrato();
  EXPECT_EQ(Paginar(f, p).Quantidade_Paginas(), 3);
  p.Largura_Cabecalhos = 20;
  p.Altura_Cabecalhos = 15;
  p.Centralizar_Horizontal = true;
  const TLayout_Folha l = Paginar(f, p);
  EXPECT_EQ(Faixas_Linhas(l), (TFaixas{{1, 47}, {48, 94}, {95, 100}}));
  ASSERT_EQ(l.Blocos[0].Colunas.size(), 2u);
  EXPECT_EQ(l.Blocos[0].Colunas[0].Fim, 9u);
  const TPagina_Folha g = l.Pagina(0);
  EXPECT_DOUBLE_EQ(g.Largura, 9 * 48 + 20);
  EXPECT_DOUBLE_EQ(g.Altura, 47 * 15 + 15);
  EXPECT_DOUBLE_EQ(g.X, 0.7 * 72 + (p.Largura_Papel - 2 * 0.7 * 72 - g.Largura) / 2);
}
