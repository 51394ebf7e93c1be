// The line-number gutter of the SQL editors: the numbers of the lines in view after a scroll, a
// width that grows with the digits of the line count and with a zoom, and the cursor's line marked.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QTextBlock>

#include "telas/kv_Editor_Linhas.h"

namespace {

QString Linhas(int n) {
  QStringList l;
  for (int i = 1; i <= n; ++i) l << QStringLiteral("SELECT %1").arg(i);
  return l.join(u'\n');
}

class Editor_Linhas : public testing::Test {
 protected:
  void SetUp() override {
    e.resize(400, 300);
    e.show();
  }
  // Whether the gutter shows a line's number in the accent colour, with the bar at its left.
  bool Marcada(int wNumero) {
    const QImage g = e.Margem()->grab().toImage();
    for (const auto &l : e.Linhas_Visiveis())
      if (l.wNumero == wNumero) return g.pixelColor(1, l.wTopo + l.wAltura / 2) == QColor(0xFF1E5AA8);
    ADD_FAILURE() << "line " << wNumero << " not in view";
    return false;
  }
  TEditor_Linhas e;
};

TEST_F(Editor_Linhas, AScrolledDocumentShowsTheNumbersOfTheLinesInView) {
  e.setPlainText(Linhas(200));
  const QImage wTopo = e.Margem()->grab().toImage();
  e.verticalScrollBar()->setValue(120);
  const auto l = e.Linhas_Visiveis();
  ASSERT_GE(l.size(), 5);
  EXPECT_EQ(l.first().wNumero, 121);
  for (qsizetype i = 1; i < l.size(); ++i) {
    EXPECT_EQ(l[i].wNumero, l[i - 1].wNumero + 1);
    EXPECT_EQ(l[i].wTopo, l[i - 1].wTopo + l[i - 1].wAltura);
  }
  // The last number shown is the last line that reaches into the view.
  EXPECT_LE(l.last().wTopo, e.viewport()->height());
  EXPECT_GT(l.last().wTopo + l.last().wAltura, e.viewport()->height() - l.last().wAltura);
  EXPECT_NE(e.Margem()->grab().toImage(), wTopo) << "the gutter repainted with the new numbers";
}

TEST_F(Editor_Linhas, TheWidthGrowsWithTheDigitsOfTheLineCountAndWithAZoom) {
  const int wDigito = e.fontMetrics().horizontalAdvance(QLatin1Char('9'));
  e.setPlainText(QString());
  const int wTres = e.Largura_Margem();  // room for three digits at least
  struct {
    int wLinhas, wDigitos;
  } const cCasos[] = {{1, 3}, {999, 3}, {1000, 4}, {12345, 5}};
  for (const auto &c : cCasos) {
    SCOPED_TRACE(c.wLinhas);
    e.setPlainText(Linhas(c.wLinhas));
    EXPECT_EQ(e.Largura_Margem(), wTres + wDigito * (c.wDigitos - 3));
    EXPECT_EQ(e.Margem()->width(), e.Largura_Margem());
    EXPECT_GT(e.viewport()->geometry().left(), e.Margem()->geometry().right()) << "the text starts after the gutter";
  }
  // A zoom widens the digits, and the gutter with them.
  const int wAntes = e.Largura_Margem();
  const int wAltura_Antes = e.Linhas_Visiveis().first().wAltura;
  e.zoomIn(6);
  EXPECT_GT(e.Largura_Margem(), wAntes);
  EXPECT_EQ(e.Margem()->width(), e.Largura_Margem());
  EXPECT_GT(e.Linhas_Visiveis().first().wAltura, wAltura_Antes);
  EXPECT_GT(e.viewport()->geometry().left(), e.Margem()->geometry().right());
}

TEST_F(Editor_Linhas, TheCursorsLineIsMarkedWhenAsked) {
  e.setPlainText(Linhas(10));
  QTextCursor c(e.document()->findBlockByNumber(2));
  e.setTextCursor(c);
  EXPECT_FALSE(Marcada(3));
  e.Definir_Marcar_Linha(true);
  EXPECT_TRUE(Marcada(3));
  EXPECT_FALSE(Marcada(2));
  e.setTextCursor(QTextCursor(e.document()->findBlockByNumber(1)));
  EXPECT_TRUE(Marcada(2));
  EXPECT_FALSE(Marcada(3));
}

}  // namespace
