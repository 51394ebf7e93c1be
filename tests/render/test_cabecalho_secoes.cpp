// Header and footer sections: each of "&L", "&C" and "&R" starts in the sheet's default font and colour,
// whatever the section before it set.
#include <gtest/gtest.h>

#include <QPainter>

#include "workbook/render/wb_Estilos_Render.h"

using namespace wb::render;

namespace {

// The header text drawn across a 300-point line; only the right third is kept (the right section).
QImage Secao_Direita(const QString &wTexto) {
  QImage i(300, 40, QImage::Format_RGB32);
  i.setDotsPerMeterX(2835);
  i.setDotsPerMeterY(2835);
  i.fill(Qt::white);
  {
    QPainter p(&i);
    TContexto_Cabecalho c;
    c.Fonte = QFont(QStringLiteral("Liberation Sans"));
    c.Fonte.setPointSizeF(10);
    Desenhar_Cabecalho_Rodape(p, wTexto, c, 0, 300, 5, false);
  }
  return i.copy(200, 0, 100, 40);
}

}  // namespace

TEST(Cabecalho_Secoes, CadaSecaoComecaNaFontePadrao) {
  const QImage wSo = Secao_Direita(QStringLiteral("&Rfim"));
  struct {
    const char *wCaso, *wTexto;
  } casos[] = {
      {"font, bold and size in the centre", "&C&\"Liberation Serif,Bold\"&14Pedidos&Rfim"},
      {"colour on the left", "&L&KFF0000vermelho&Rfim"},
      {"underline, italic and strike on the left", "&L&U&I&Sabc&Rfim"},
  };
  for (const auto &c : casos) EXPECT_TRUE(Secao_Direita(QString::fromUtf8(c.wTexto)) == wSo) << c.wCaso;
  // within a section the codes hold: bold text is not the plain one
  EXPECT_FALSE(Secao_Direita(QStringLiteral("&R&Bfim")) == wSo);
}
