/*
 * Draws the print headings for a page. Tamanho_Cabecalhos_Impressao sizes the bands. Each band
 * function places one box per visible column or row, measured from the band's first one, and Caixa
 * draws it with a 0.5-point pen and its label centred.
 */
#include "workbook/render/wb_Cabecalhos_Impressao.h"

#include <algorithm>

namespace wb::render {

namespace {

QPen Caneta_Cabecalho() { return QPen(Qt::black, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

// A box with its text centred, drawn with the fast text of the default font.
void Caixa(QPainter &p, TDocumento_Render::TEstilos_Render &e, const QRectF &r, const QString &wTexto) {
  p.setPen(Caneta_Cabecalho());
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  if (wTexto.isEmpty()) return;
  const QFont &f = e.Fonte_Padrao();
  const QFontMetricsF m(f, &Dispositivo_Medida());
  TFonte_Rapida *t = e.Rapida(f);
  const double w = t->Largura(wTexto);
  // The baseline goes half of ascent minus descent below the box's centre, so the glyphs sit
  // vertically centred.
  const QPointF o(r.center().x() - w / 2, r.center().y() + (m.ascent() - m.descent()) / 2);
  p.setPen(Qt::black);
  t->Desenhar(p, o, wTexto);
}

}  // namespace

void Tamanho_Cabecalhos_Impressao(const TFolha_Render &f, double &wLargura, double &wAltura) {
  const TPlanilha &s = f.Planilha();
  // A last row of 1200 gives 4 digits, so six digit widths. An empty sheet counts as row 1 and
  // gets max(2, 1) + 2 = 4.
  const int wDigitos = int(QString::number(std::max<uint32_t>(1, f.Ultima_Linha())).size());
  const double wDigito = Largura_Digito(f.Pasta().Estilos().Formato(0).wFonte) * 0.75;  // in points
  wLargura = (std::max(2, wDigitos) + 2) * wDigito;
  wAltura = s.wAltura_Padrao > 0 ? s.wAltura_Padrao : 15;
}

void Desenhar_Letras_Colunas(QPainter &p, const TFolha_Render &f, TDocumento_Render::TEstilos_Render &e, uint32_t c1,
                             uint32_t c2, double x, double y, double h) {
  // The c >= c1 test stops the loop if ++c wraps past the largest uint32_t.
  for (uint32_t c = c1; c <= c2 && c >= c1; ++c) {
    const double w = f.Largura_Coluna(c);
    if (w <= 0) continue;
    // A row-1 name ends in the single digit 1, so chopping one character leaves the letters: "AB1"
    // becomes "AB".
    QString n = Nome_Celula(1, c);
    n.chop(1);
    // X is taken relative to the first column, so the band starts at x wherever c1 lies in the
    // sheet.
    Caixa(p, e, QRectF(x + f.X_Coluna(c) - f.X_Coluna(c1), y, w, h), n);
  }
}

void Desenhar_Numeros_Linhas(QPainter &p, const TFolha_Render &f, TDocumento_Render::TEstilos_Render &e, uint32_t l1,
                             uint32_t l2, double x, double y, double w) {
  for (uint32_t l = l1; l <= l2 && l >= l1; ++l) {
    const double h = f.Altura_Linha(l);
    if (h <= 0) continue;
    Caixa(p, e, QRectF(x, y + f.Y_Linha(l) - f.Y_Linha(l1), w, h), QString::number(l));
  }
}

}  // namespace wb::render
