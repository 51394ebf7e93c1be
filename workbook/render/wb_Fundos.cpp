// Pattern and gradient cell backgrounds. A pattern is painted as its background colour and then one path of
// the rectangles its pattern pixels make (runs along a row, equal rows below joined), clipped to the cell;
// a gradient as bands of its colours: strips across the gradient's direction, or rectangles from the cell's
// edges in to the inner rectangle of a path gradient.
#include "workbook/render/wb_Fundos.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <bit>
#include <cmath>

namespace wb::render {

namespace {

// Pixel (x, y) of each pattern, x and y in 0..7.
bool Pixel(const QString &p, int x, int y) {
  const int s = (x + y) % 4, d = ((x - y) % 4 + 4) % 4;
  if (p == u"solid") return true;
  if (p == u"darkGray") return !((y % 2 == 0 && x % 4 == 0) || (y % 2 == 1 && x % 4 == 2));
  if (p == u"mediumGray") return (x + y) % 2 == 0;
  if (p == u"lightGray") return (y % 2 == 0 && x % 4 == 0) || (y % 2 == 1 && x % 4 == 2);
  if (p == u"gray125") return (y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2);
  if (p == u"gray0625") return (y % 4 == 0 && x % 8 == 0) || (y % 4 == 2 && x % 8 == 4);
  if (p == u"darkHorizontal") return y % 4 < 2;
  if (p == u"lightHorizontal") return y % 4 == 0;
  if (p == u"darkVertical") return x % 4 < 2;
  if (p == u"lightVertical") return x % 4 == 0;
  if (p == u"darkDown") return d < 2;  // stripes falling to the right
  if (p == u"lightDown") return d == 0;
  if (p == u"darkUp") return s < 2;  // stripes rising to the right
  if (p == u"lightUp") return s == 0;
  if (p == u"darkGrid") return (x / 2 + y / 2) % 2 == 0;
  if (p == u"darkTrellis") return s < 2 || d < 2;
  if (p == u"lightGrid") return x % 4 == 0 || y % 4 == 0;
  if (p == u"lightTrellis") return s == 0 || d == 0;
  return false;
}

const QStringList &Padroes() {
  static const QStringList c = {"solid",       "darkGray",       "mediumGray",      "lightGray",    "gray125",
                                "gray0625",    "darkHorizontal", "lightHorizontal", "darkVertical", "lightVertical",
                                "darkDown",    "lightDown",      "darkUp",          "lightUp",      "darkGrid",
                                "darkTrellis", "lightGrid",      "lightTrellis"};
  return c;
}

QColor Misturar(const QColor &a, const QColor &b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void Padrao(QPainter &p, const QRectF &r, const TFundo_Render &f, QPointF o) {
  p.fillRect(r, f.Fundo);
  // pattern pixels that meet the cell, counted from the sheet's origin
  const int x0 = int(std::floor((r.left() - o.x()) / cPixel_Padrao)),
            x1 = int(std::ceil((r.right() - o.x()) / cPixel_Padrao));
  const int y0 = int(std::floor((r.top() - o.y()) / cPixel_Padrao)),
            y1 = int(std::ceil((r.bottom() - o.y()) / cPixel_Padrao));
  if (x1 <= x0 || y1 <= y0) return;
  QPainterPath wCaminho;
  auto wRet = [&](int xa, int xb, int ya, int yb) {
    const QRectF k(o.x() + xa * cPixel_Padrao, o.y() + ya * cPixel_Padrao, (xb - xa) * cPixel_Padrao,
                   (yb - ya) * cPixel_Padrao);
    const QRectF c = k.intersected(r);
    if (!c.isEmpty()) wCaminho.addRect(c);
  };
  int y = y0;
  while (y < y1) {
    // rows of the same pattern row repeat every 8: join the rows below that equal this one
    const uint8_t wBits = f.Linhas[((y % 8) + 8) % 8];
    int yb = y + 1;
    while (yb < y1 && f.Linhas[((yb % 8) + 8) % 8] == wBits) ++yb;
    if (wBits == 0xFF) {
      wRet(x0, x1, y, yb);
    } else if (wBits != 0) {
      int x = x0;
      while (x < x1) {
        if (!f.Ligado(((x % 8) + 8) % 8, ((y % 8) + 8) % 8)) {
          ++x;
          continue;
        }
        int xb = x + 1;
        while (xb < x1 && f.Ligado(((xb % 8) + 8) % 8, ((y % 8) + 8) % 8)) ++xb;
        wRet(x, xb, y, yb);
        x = xb;
      }
    }
    y = yb;
  }
  if (wCaminho.isEmpty()) return;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(f.Frente);
  p.drawPath(wCaminho);
  p.restore();
}

void Linear(QPainter &p, const QRectF &r, const TFundo_Render &f) {
  const double a = f.Grau * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
  // positions 0 and 1 fall on the corners first and last met along the direction
  const QPointF c = r.center();
  const double wMeio = std::fabs(ux) * r.width() / 2 + std::fabs(uy) * r.height() / 2;
  if (wMeio <= 0) return;
  const int n = std::clamp(int(std::ceil(2 * wMeio / cPixel_Padrao)), 2, 128);
  const double wLargo = std::fabs(uy) * r.width() / 2 + std::fabs(ux) * r.height() / 2 + 1;
  const QPolygonF wCelula(r);
  const bool wReto = std::fabs(ux) < 1e-9 || std::fabs(uy) < 1e-9;
  for (int i = 0; i < n; ++i) {
    // each strip reaches into the next, which covers it: no seam shows between them
    const double s0 = -wMeio + 2 * wMeio * i / n, s1 = -wMeio + 2 * wMeio * (i + 1) / n + (i + 1 < n ? 0.5 : 0);
    const QColor k = f.Cor((i + 0.5) / n);
    const QPointF a0 = c + QPointF(ux, uy) * s0, a1 = c + QPointF(ux, uy) * s1, v(-uy * wLargo, ux * wLargo);
    const QPolygonF wFaixa({a0 - v, a1 - v, a1 + v, a0 + v});
    if (wReto) {
      p.fillRect(wFaixa.boundingRect().intersected(r), k);
    } else {
      const QPolygonF g = wFaixa.intersected(wCelula);
      if (g.size() < 3) continue;
      p.setBrush(k);
      p.drawPolygon(g);
    }
  }
}

void Caminho(QPainter &p, const QRectF &r, const TFundo_Render &f) {
  const QRectF i(r.left() + f.Interno.left() * r.width(), r.top() + f.Interno.top() * r.height(),
                 std::max(0.0, f.Interno.width()) * r.width(), std::max(0.0, f.Interno.height()) * r.height());
  const double wDistancia =
      std::max({i.left() - r.left(), r.right() - i.right(), i.top() - r.top(), r.bottom() - i.bottom()});
  const int n = std::clamp(int(std::ceil(wDistancia / cPixel_Padrao)), 1, 96);
  // from the cell's edges (position 1) in to the inner rectangle (position 0), each ring over the one before
  for (int k = n; k >= 1; --k) {
    const double t = double(k) / n;
    const QRectF a(i.left() + (r.left() - i.left()) * t, i.top() + (r.top() - i.top()) * t,
                   i.width() + (r.width() - i.width()) * t, i.height() + (r.height() - i.height()) * t);
    p.fillRect(a, f.Cor((k - 0.5) / n));
  }
  if (i.width() > 0 && i.height() > 0) p.fillRect(i, f.Cor(0));
}

}  // namespace

QColor TFundo_Render::Cor(double t) const {
  if (Paradas.empty()) return Frente;
  if (t <= Paradas.front().first) return Paradas.front().second;
  for (size_t k = 1; k < Paradas.size(); ++k)
    if (t <= Paradas[k].first) {
      const auto &[p0, c0] = Paradas[k - 1];
      const auto &[p1, c1] = Paradas[k];
      return p1 > p0 ? Misturar(c0, c1, (t - p0) / (p1 - p0)) : c1;
    }
  return Paradas.back().second;
}

std::shared_ptr<const TFundo_Render> Fundo_Render(const TPreenchimento &wP, const TEstilos &e) {
  auto f = std::make_shared<TFundo_Render>();
  if (wP.wPadrao == u"gradient") {
    f->Tipo = wP.wCaminho ? TFundo_Render::TTipo::Caminho : TFundo_Render::TTipo::Linear;
    f->Grau = wP.wGrau;
    f->Interno = QRectF(QPointF(wP.wEsquerda, wP.wSuperior), QPointF(wP.wDireita, wP.wInferior));
    for (const TParada_Gradiente &s : wP.wParadas)
      f->Paradas.push_back({s.wPosicao, QColor::fromRgba(e.Resolver_Cor(s.wCor, 0xFFFFFFFF))});
    if (f->Paradas.empty()) return nullptr;
    f->Frente = f->Paradas.front().second;
    f->Fundo = f->Paradas.back().second;
    return f;
  }
  if (wP.wPadrao == u"solid" || !Padroes().contains(wP.wPadrao)) return nullptr;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (Pixel(wP.wPadrao, x, y)) f->Linhas[y] |= uint8_t(1u << x);
  f->Frente = QColor::fromRgba(e.Resolver_Cor(wP.wFrente, 0xFF000000));
  f->Fundo = QColor::fromRgba(e.Resolver_Cor(wP.wFundo, 0xFFFFFFFF));
  return f;
}

QColor Cor_Media(const TFundo_Render &f) {
  if (f.Tipo != TFundo_Render::TTipo::Padrao) return f.Cor(0.5);
  int n = 0;
  for (uint8_t b : f.Linhas) n += std::popcount(b);
  return Misturar(f.Fundo, f.Frente, n / 64.0);
}

void Desenhar_Fundo(QPainter &p, const QRectF &r, const TFundo_Render &f, QPointF o) {
  if (r.isEmpty()) return;
  p.save();
  p.setPen(Qt::NoPen);
  switch (f.Tipo) {
    case TFundo_Render::TTipo::Padrao:
      Padrao(p, r, f, o);
      break;
    case TFundo_Render::TTipo::Linear:
      Linear(p, r, f);
      break;
    case TFundo_Render::TTipo::Caminho:
      Caminho(p, r, f);
      break;
  }
  p.restore();
}

}  // namespace wb::render
