// The previewer widget: zoom steps and limits, fitting, navigation, and drawing only the pages in view.
#include <gtest/gtest.h>

#include <QApplication>

#include "render_support.h"
#include "reports/kv_Previsualizador.h"

using namespace wb;
using namespace wb::render;

namespace {

// Builds a previewer of the given size on the workbook, rendered with the fixed pt-BR options. It
// then shows it and processes pending events so that layout and fitting run before the forced
// repaint that draws the visible pages.
std::unique_ptr<TPrevisualizador> Mostrar(const TPasta_Trabalho &p, QSize wTamanho = {500, 400}) {
  auto v = std::make_unique<TPrevisualizador>();
  v->resize(wTamanho);
  v->Definir_Documento(std::make_unique<TDocumento_Render>(p, teste_render::Opcoes_Brasil()));
  v->show();
  QApplication::processEvents();
  v->viewport()->repaint();
  return v;
}

}  // namespace

TEST(Previsualizador, ZoomStepsAndLimits) {
  TPrevisualizador v;
  EXPECT_DOUBLE_EQ(v.Zoom(), 1.0);
  // Each step adds 0.1, so eight steps from 1.0 reach the upper limit of 1.8, and a ninth leaves
  // it there.
  for (int i = 0; i < 8; ++i) v.Aumentar_Zoom();
  EXPECT_DOUBLE_EQ(v.Zoom(), 1.8);
  v.Aumentar_Zoom();
  EXPECT_DOUBLE_EQ(v.Zoom(), 1.8);
  v.Definir_Zoom(1.0);
  // Nine steps down from 1.0 reach the lower limit of 0.1.
  for (int i = 0; i < 9; ++i) v.Diminuir_Zoom();
  EXPECT_DOUBLE_EQ(v.Zoom(), 0.1);
  v.Diminuir_Zoom();
  EXPECT_DOUBLE_EQ(v.Zoom(), 0.1);
  v.Definir_Zoom(1.0);
  v.Aumentar_Zoom();
  EXPECT_NEAR(v.Zoom(), 1.1, 1e-9);
  // Definir_Zoom clamps to the same upper limit.
  v.Definir_Zoom(7);
  EXPECT_DOUBLE_EQ(v.Zoom(), 1.8);
}

TEST(Previsualizador, FittingFollowsTheViewUntilAZoomIsChosen) {
  auto p = teste_render::Abrir_Fixture(QStringLiteral("tres_folhas.xlsx"));
  ASSERT_TRUE(p);
  auto v = Mostrar(*p, {400, 600});
  v->Ajustar(TAjuste::Pagina_Inteira);
  EXPECT_EQ(v->Ajuste(), TAjuste::Pagina_Inteira);
  const double wPagina = v->Zoom();
  EXPECT_LT(wPagina, 1.0);
  v->Ajustar(TAjuste::Largura);
  EXPECT_GE(v->Zoom(), wPagina);
  v->resize(800, 600);  // the width fit follows the new width
  QApplication::processEvents();
  EXPECT_GT(v->Zoom(), wPagina);
  v->Definir_Zoom(1.0);  // 100 % ends the fitting
  EXPECT_EQ(v->Ajuste(), TAjuste::Nenhum);
  EXPECT_DOUBLE_EQ(v->Zoom(), 1.0);
}

TEST(Previsualizador, DrawsOnlyPagesInViewAndNavigates) {
  auto p = teste_render::Abrir_Fixture(QStringLiteral("tres_folhas.xlsx"));
  ASSERT_TRUE(p);
  auto v = Mostrar(*p);
  // tres_folhas yields six pages under these options. A 500 x 400 view draws only one or two of
  // them.
  ASSERT_EQ(v->Quantidade_Paginas(), 6);
  EXPECT_EQ(v->Pagina_Atual(), 0);
  EXPECT_GE(v->Paginas_Desenhadas(), 1);
  EXPECT_LE(v->Paginas_Desenhadas(), 2);
  int wSinal = -1;
  // The slot keeps only the first argument, the new page index.
  QObject::connect(v.get(), &TPrevisualizador::Pagina_Mudou, [&](int k, int) { wSinal = k; });
  v->Ir_Para_Pagina(4);
  v->viewport()->repaint();
  EXPECT_EQ(v->Pagina_Atual(), 4);
  EXPECT_EQ(wSinal, 4);
  v->Proxima_Pagina();
  EXPECT_EQ(v->Pagina_Atual(), 5);
  v->Proxima_Pagina();  // stays on the last page
  EXPECT_EQ(v->Pagina_Atual(), 5);
  v->Ir_Para_Pagina(0);
  v->Pagina_Anterior();
  EXPECT_EQ(v->Pagina_Atual(), 0);
  // After visiting both ends, at most five of the six pages have been drawn.
  EXPECT_LE(v->Paginas_Desenhadas(), 5);
  // Clearing the document leaves no pages and the current page at -1. The final repaint runs on
  // that empty state.
  v->Definir_Documento(nullptr);
  EXPECT_EQ(v->Quantidade_Paginas(), 0);
  EXPECT_EQ(v->Pagina_Atual(), -1);
  v->viewport()->repaint();
}
