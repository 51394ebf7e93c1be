// Icons are drawn in a unit square (0..1) scaled to the cell's icon box; arrows are one shape turned to
// their direction.
#include "workbook/render/wb_Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace wb::render {

namespace {

// The set's colours; wTres in Icone lists three of them so that index 0, the set's lowest icon,
// takes cVermelho and index 2 takes cVerde.
const QColor cVerde(0x3C, 0xA4, 0x4B), cAmarelo(0xF2, 0xB8, 0x1C), cVermelho(0xD9, 0x3B, 0x30),
    cCinza(0x80, 0x80, 0x80), cPreto(0x33, 0x33, 0x33), cRosa(0xF0, 0x9A, 0x9A), cOuro(0xF2, 0xB1, 0x1C);

enum class TForma {
  Seta,
  Bandeira,
  Circulo,
  Circulo_Aro,
  Losango,
  Triangulo,
  Triangulo_Abaixo,
  Traco,
  Simbolo_X,
  Simbolo_Exclamacao,
  Simbolo_Certo,
  X,
  Exclamacao,
  Certo,
  Estrela,
  Barras,
  Quartos,
  Caixas
};

// Sets that leave out Angulo or Parte get 0 for them through aggregate initialisation: an upright
// arrow, or no part filled.
struct TIcone {
  TForma Forma;
  QColor Cor;
  double Angulo = 0;  // arrows: 0 up, 90 right, 180 down
  int Parte = 0;      // stars: 0 empty, 1 half, 2 full; bars, quarters and boxes: how many filled
};

// Indexes fixed-size colour arrays by i with no check of its own, so i must lie in
// 0..Quantidade_Icones(c)-1, which Desenhar_Icone checks before calling.
TIcone Icone(TConjunto_Icones c, int i) {
  using C = TConjunto_Icones;
  using F = TForma;
  const QColor wTres[] = {cVermelho, cAmarelo, cVerde};
  switch (c) {
    case C::Setas3:
      return {F::Seta, wTres[i], i == 0 ? 180.0 : i == 1 ? 90.0 : 0.0};
    case C::Setas3_Cinza:
      return {F::Seta, cCinza, i == 0 ? 180.0 : i == 1 ? 90.0 : 0.0};
    case C::Bandeiras3:
      return {F::Bandeira, wTres[i]};
    case C::Semaforos3:
      return {F::Circulo, wTres[i]};
    case C::Semaforos3_Aro:
      return {F::Circulo_Aro, wTres[i]};
    case C::Sinais3:
      return {i == 0 ? F::Losango : i == 1 ? F::Triangulo : F::Circulo, wTres[i]};
    case C::Simbolos3:
      return {i == 0 ? F::Simbolo_X : i == 1 ? F::Simbolo_Exclamacao : F::Simbolo_Certo, wTres[i]};
    case C::Simbolos3_Simples:
      return {i == 0 ? F::X : i == 1 ? F::Exclamacao : F::Certo, wTres[i]};
    case C::Estrelas3:
      return {F::Estrela, cOuro, 0, i};
    case C::Triangulos3:
      return {i == 0 ? F::Triangulo_Abaixo : i == 1 ? F::Traco : F::Triangulo, wTres[i]};
    case C::Setas4: {
      const QColor k[] = {cVermelho, cAmarelo, cAmarelo, cVerde};
      // Four arrows skip the sideways one: i = 0 gives 180 (down), 1 gives 135, 2 gives 180 - 90 -
      // 45 = 45 and 3 gives 0 (up).
      return {F::Seta, k[i], 180.0 - 45.0 * i - (i >= 2 ? 45.0 : 0.0)};
    }
    case C::Setas4_Cinza:
      return {F::Seta, cCinza, 180.0 - 45.0 * i - (i >= 2 ? 45.0 : 0.0)};
    case C::Vermelho_Preto4: {
      const QColor k[] = {cPreto, cCinza, cRosa, cVermelho};
      return {F::Circulo, k[i]};
    }
    case C::Nota4:
      // Nota4 fills one more bar than its index, so its lowest icon shows one bar and its highest
      // all four; Nota5 uses i itself, from no bar up to four.
      return {F::Barras, QColor(0x3F, 0x6F, 0xB5), 0, i + 1};
    case C::Semaforos4: {
      const QColor k[] = {cPreto, cVermelho, cAmarelo, cVerde};
      return {F::Circulo, k[i]};
    }
    case C::Setas5: {
      const QColor k[] = {cVermelho, cAmarelo, cAmarelo, cAmarelo, cVerde};
      return {F::Seta, k[i], 180.0 - 45.0 * i};
    }
    case C::Setas5_Cinza:
      return {F::Seta, cCinza, 180.0 - 45.0 * i};
    case C::Nota5:
      return {F::Barras, QColor(0x3F, 0x6F, 0xB5), 0, i};
    case C::Quartos5:
      return {F::Quartos, cPreto, 0, i};
    case C::Caixas5:
      return {F::Caixas, QColor(0x3F, 0x6F, 0xB5), 0, i};
  }
  // Reached only for a set value that no case above handles; it shows a grey disc.
  return {F::Circulo, cCinza};
}

// Ten points alternate between radius r and the inner radius 0.45 r, 36 degrees apart, starting
// straight above c, which gives a five-pointed star.
QPolygonF Estrela(QPointF c, double r) {
  QPolygonF p;
  for (int k = 0; k < 10; ++k) {
    const double a = -M_PI / 2 + k * M_PI / 5, d = k % 2 ? r * 0.45 : r;
    p << c + QPointF(std::cos(a) * d, std::sin(a) * d);
  }
  return p;
}

}  // namespace

// The side is the text height, but no more than the cell's height or width less 2 and no less than
// 1. A cell 8 points tall with text of 11 gives a side of 6, placed 1.5 points from the left edge
// and 1 point above the bottom.
QRectF Quadro_Icone(const QRectF &c, double h) {
  const double s = std::max(1.0, std::min({h, c.height() - 2, c.width() - 2}));
  return QRectF(c.left() + 1.5, c.bottom() - 1 - s, s, s);
}

namespace {

// Cheio and Traco each set both pen and brush, so every later shape draws with whichever of them
// ran last.
void Cheio(QPainter &p, const QColor &wCor) {
  p.setPen(Qt::NoPen);
  p.setBrush(wCor);
}

void Traco(QPainter &p, const QColor &wCor, double w) {
  QPen t(wCor, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(t);
  p.setBrush(Qt::NoBrush);
}

// One arrow pointing up, turned to its direction about the centre.
void Desenhar_Seta(QPainter &p, const TIcone &k) {
  // Translating before rotating turns the arrow about the square's centre; the polygon's points
  // are given relative to that centre.
  p.translate(QPointF(0.5, 0.5));
  p.rotate(k.Angulo);
  Cheio(p, k.Cor);
  p.drawPolygon(
      QPolygonF({{0, -0.45}, {0.4, -0.02}, {0.14, -0.02}, {0.14, 0.45}, {-0.14, 0.45}, {-0.14, -0.02}, {-0.4, -0.02}}));
}

// The flag, the lights (with their rim), the diamond, the triangles and the dash: one filled shape.
void Desenhar_Forma_Cheia(QPainter &p, const TIcone &k) {
  switch (k.Forma) {
    case TForma::Bandeira:
      Cheio(p, cPreto);
      p.drawRect(QRectF(0.18, 0.08, 0.07, 0.86));
      Cheio(p, k.Cor);
      p.drawPolygon(QPolygonF({{0.25, 0.08}, {0.85, 0.3}, {0.25, 0.52}}));
      break;
    case TForma::Circulo_Aro:
      Cheio(p, cPreto);
      // The dark rounded square is drawn first, then the fallthrough paints the coloured disc over
      // it.
      p.drawRoundedRect(QRectF(0.02, 0.02, 0.96, 0.96), 0.2, 0.2);
      [[fallthrough]];
    case TForma::Circulo:
      Cheio(p, k.Cor);
      p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
      break;
    case TForma::Losango:
      Cheio(p, k.Cor);
      p.drawPolygon(QPolygonF({{0.5, 0.05}, {0.95, 0.5}, {0.5, 0.95}, {0.05, 0.5}}));
      break;
    case TForma::Triangulo:
      Cheio(p, k.Cor);
      p.drawPolygon(QPolygonF({{0.5, 0.1}, {0.92, 0.85}, {0.08, 0.85}}));
      break;
    case TForma::Triangulo_Abaixo:
      Cheio(p, k.Cor);
      p.drawPolygon(QPolygonF({{0.08, 0.15}, {0.92, 0.15}, {0.5, 0.9}}));
      break;
    case TForma::Traco:
      Cheio(p, k.Cor);
      p.drawRect(QRectF(0.15, 0.4, 0.7, 0.2));
      break;
    // Forms that other functions draw leave nothing here.
    default:
      break;
  }
}

// A cross, an exclamation mark or a tick: in white on a disc of the colour (the symbols), or in the colour
// alone.
void Desenhar_Simbolo(QPainter &p, const TIcone &k) {
  // This range test depends on Simbolo_X, Simbolo_Exclamacao and Simbolo_Certo staying next to
  // each other in TForma.
  const bool wCirculo = k.Forma <= TForma::Simbolo_Certo && k.Forma >= TForma::Simbolo_X;
  if (wCirculo) {
    Cheio(p, k.Cor);
    p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
  }
  const QColor t = wCirculo ? QColor(Qt::white) : k.Cor;
  // Pen widths are in units of the icon square and scale with it: 0.14 of the box on a disc, 0.2
  // without one.
  Traco(p, t, wCirculo ? 0.14 : 0.2);
  if (k.Forma == TForma::Simbolo_X || k.Forma == TForma::X) {
    p.drawLine(QPointF(0.3, 0.3), QPointF(0.7, 0.7));
    p.drawLine(QPointF(0.7, 0.3), QPointF(0.3, 0.7));
  } else if (k.Forma == TForma::Simbolo_Exclamacao || k.Forma == TForma::Exclamacao) {
    p.drawLine(QPointF(0.5, 0.22), QPointF(0.5, 0.58));
    // With the round cap that Traco sets, the point shows as a dot the width of the pen.
    p.drawPoint(QPointF(0.5, 0.78));
  } else {
    p.drawPolyline(QPolygonF({{0.27, 0.52}, {0.44, 0.7}, {0.74, 0.3}}));
  }
}

// A star outlined, empty, half or wholly filled.
void Desenhar_Estrela(QPainter &p, const TIcone &k) {
  const QPolygonF e = Estrela(QPointF(0.5, 0.5), 0.47);
  if (k.Parte > 0) {
    p.save();
    // A half star clips the fill to the left half; save and restore keep that clip off the outline
    // drawn next.
    if (k.Parte == 1) p.setClipRect(QRectF(0, 0, 0.5, 1));
    Cheio(p, k.Cor);
    p.drawPolygon(e);
    p.restore();
  }
  // The outline is drawn after the fill so that it stays on top of it.
  Traco(p, k.Cor, 0.06);
  p.drawPolygon(e);
}

// Four bars of rising height, the first Parte of them in colour.
void Desenhar_Barras_Nota(QPainter &p, const TIcone &k) {
  for (int b = 0; b < 4; ++b) {
    // The bar heights are 0.25, 0.47, 0.69 and 0.91, all resting on 0.95.
    const double h = 0.25 + 0.22 * b;
    Cheio(p, b < k.Parte ? k.Cor : QColor(0xC8, 0xC8, 0xC8));
    p.drawRect(QRectF(0.06 + 0.23 * b, 0.95 - h, 0.18, h));
  }
}

// A disc filled by Parte quarters clockwise from the top.
void Desenhar_Quartos(QPainter &p, const TIcone &k) {
  Cheio(p, Qt::white);
  p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
  if (k.Parte > 0) {
    Cheio(p, k.Cor);
    if (k.Parte >= 4)
      p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    else
      p.drawPie(QRectF(0.08, 0.08, 0.84, 0.84), 90 * 16, -k.Parte * 90 * 16);
  }
  Traco(p, k.Cor, 0.06);
  p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
}

// Four boxes filled clockwise from the top-left.
void Desenhar_Caixas(QPainter &p, const TIcone &k) {
  // The boxes are listed top-left, top-right, bottom-right, bottom-left, so Parte fills them
  // clockwise.
  const QRectF b[] = {{0.06, 0.06, 0.4, 0.4}, {0.54, 0.06, 0.4, 0.4}, {0.54, 0.54, 0.4, 0.4}, {0.06, 0.54, 0.4, 0.4}};
  for (int j = 0; j < 4; ++j) {
    Cheio(p, j < k.Parte ? k.Cor : QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(b[j]);
  }
}

}  // namespace

// After the translate and scale, the shape functions draw in the unit square; save and restore
// undo these, together with the antialiasing hint and any pen, brush or clip the shapes set.
void Desenhar_Icone(QPainter &p, const QRectF &q, TConjunto_Icones c, int i) {
  const int n = Quantidade_Icones(c);
  if (i < 0 || i >= n || q.isEmpty()) return;
  const TIcone k = Icone(c, i);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(q.topLeft());
  p.scale(q.width(), q.height());
  switch (k.Forma) {
    case TForma::Seta:
      Desenhar_Seta(p, k);
      break;
    case TForma::Bandeira:
    case TForma::Circulo_Aro:
    case TForma::Circulo:
    case TForma::Losango:
    case TForma::Triangulo:
    case TForma::Triangulo_Abaixo:
    case TForma::Traco:
      Desenhar_Forma_Cheia(p, k);
      break;
    case TForma::Simbolo_X:
    case TForma::Simbolo_Exclamacao:
    case TForma::Simbolo_Certo:
    case TForma::X:
    case TForma::Exclamacao:
    case TForma::Certo:
      Desenhar_Simbolo(p, k);
      break;
    case TForma::Estrela:
      Desenhar_Estrela(p, k);
      break;
    case TForma::Barras:
      Desenhar_Barras_Nota(p, k);
      break;
    case TForma::Quartos:
      Desenhar_Quartos(p, k);
      break;
    case TForma::Caixas:
      Desenhar_Caixas(p, k);
      break;
  }
  p.restore();
}

void Desenhar_Barra(QPainter &p, const QRectF &c, const TResultado_Condicional &r) {
  if (!r.Tem_Barra) return;
  // The bar is inset 1 point at the sides and 1.5 at the top and bottom. A cell 100 points wide
  // with Barra 0.4 gives a bar 98 × 0.4 = 39.2 points long.
  const QRectF b(c.left() + 1, c.top() + 1.5, std::max(0.0, (c.width() - 2) * std::clamp(r.Barra, 0.0, 1.0)),
                 std::max(0.0, c.height() - 3));
  // A share of 0, or a cell too small for the insets, draws nothing.
  if (b.width() <= 0 || b.height() <= 0) return;
  const QColor k = QColor::fromRgba(r.Cor_Barra);
  p.save();
  p.setPen(Qt::NoPen);
  if (r.Barra_Gradiente) {
    // bands from the colour to near white: the painters we draw on take plain colours only
    const int n = std::clamp(int(b.width() / 1.5), 1, 48);
    for (int i = 0; i < n; ++i) {
      // Each band takes the shade at its middle and moves 90% of the way toward white at t = 1, so
      // the last band is never pure white. A red of 0.2 at t = 0.5 becomes 0.2 + 0.8 × 0.45 =
      // 0.56.
      const double t = (i + 0.5) / n;
      const QColor m =
          QColor::fromRgbF(float(k.redF() + (1 - k.redF()) * t * 0.9), float(k.greenF() + (1 - k.greenF()) * t * 0.9),
                           float(k.blueF() + (1 - k.blueF()) * t * 0.9));
      // each band reaches into the next, which covers it: no seam shows between them
      p.fillRect(QRectF(b.left() + b.width() * i / n, b.top(), b.width() / n + (i + 1 < n ? 0.5 : 0), b.height()), m);
    }
  } else {
    // A bar without gradient is one fill in the bar colour, with its alpha kept from fromRgba.
    p.fillRect(b, k);
  }
  p.restore();
}

}  // namespace wb::render
