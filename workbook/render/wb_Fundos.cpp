// Pattern and gradient cell backgrounds. A pattern is painted as its background colour and then its pattern
// pixels: on images one path of the rectangles they make (runs along a row, equal rows below joined), in a
// PDF one dashed line per band of equal rows, clipped to the cell;
// a gradient as bands of its colours: strips across the gradient's direction, or rectangles from the cell's
// edges in to the inner rectangle of a path gradient.
#include "workbook/render/wb_Fundos.h"

#include <QHash>
#include <QPaintEngine>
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

// A row of pattern pixels as a dash pattern: its period (1, 2, 4 or 8 pixels) and the one run of pattern
// pixels in it (wInicio, wComprimento). False when the row repeats no single run.
bool Tracejado(uint8_t wBits, int &wPeriodo, int &wInicio, int &wComprimento) {
  auto b = [&](int x) { return (wBits >> (((x % 8) + 8) % 8)) & 1; };
  for (wPeriodo = 1; wPeriodo < 8; wPeriodo *= 2) {
    bool ok = true;
    for (int x = 0; x < 8 && ok; ++x) ok = b(x) == b(x + wPeriodo);
    if (ok) break;
  }
  wComprimento = 0;
  for (int x = 0; x < wPeriodo; ++x) wComprimento += b(x);
  if (wComprimento == 0 || wComprimento == wPeriodo) return false;
  for (wInicio = 0; wInicio < wPeriodo; ++wInicio)
    if (b(wInicio) && !b(wInicio - 1)) break;
  for (int k = 0; k < wComprimento; ++k)
    if (!b(wInicio + k)) return false;
  return true;
}

void Padrao(QPainter &p, const QRectF &r, const TFundo_Render &f, QPointF o) {
  p.fillRect(r, f.Fundo);
  // pattern pixels that meet the cell, counted from the sheet's origin
  const double u = cPixel_Padrao;
  const int x0 = int(std::floor((r.left() - o.x()) / u)), x1 = int(std::ceil((r.right() - o.x()) / u));
  const int y0 = int(std::floor((r.top() - o.y()) / u)), y1 = int(std::ceil((r.bottom() - o.y()) / u));
  if (x1 <= x0 || y1 <= y0) return;
  // On images every run of pixels is a rectangle of one path. A PDF grows with every shape: there each band
  // of equal rows is one line, stroked with a dash pattern as long as the pattern's period.
  const bool wTracos = !p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster;
  QPainterPath wCaminho;
  auto wRet = [&](int xa, int xb, int ya, int yb) {
    const QRectF k(o.x() + xa * u, o.y() + ya * u, (xb - xa) * u, (yb - ya) * u);
    const QRectF c = k.intersected(r);
    if (!c.isEmpty()) wCaminho.addRect(c);
  };
  struct TLinha_Tracejada {
    QLineF Linha;
    double Largura, Cheio, Vazio;
  };
  std::vector<TLinha_Tracejada> wLinhas;
  int y = y0;
  while (y < y1) {
    // rows of the same pattern row repeat every 8: join the rows below that equal this one
    const uint8_t wBits = f.Linhas[((y % 8) + 8) % 8];
    int yb = y + 1;
    while (yb < y1 && f.Linhas[((yb % 8) + 8) % 8] == wBits) ++yb;
    int wPeriodo = 8, wInicio = 0, wComprimento = 0;
    if (wBits == 0xFF) {
      wRet(x0, x1, y, yb);
    } else if (wBits != 0 && wTracos && Tracejado(wBits, wPeriodo, wInicio, wComprimento)) {
      // the line starts where a run starts, left of the cell; the cell's clip cuts it
      const int xs = x0 - (((x0 - wInicio) % wPeriodo) + wPeriodo) % wPeriodo;
      const double wTopo = std::max(r.top(), o.y() + y * u), wBase = std::min(r.bottom(), o.y() + yb * u);
      const double w = wBase - wTopo;
      if (w > 0)
        wLinhas.push_back({QLineF(o.x() + xs * u, (wTopo + wBase) / 2, o.x() + x1 * u, (wTopo + wBase) / 2), w,
                           wComprimento * u / w, (wPeriodo - wComprimento) * u / w});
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
  p.save();
  if (!wCaminho.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(f.Frente);
    p.drawPath(wCaminho);
  }
  if (!wLinhas.empty()) {
    p.setClipRect(r, Qt::IntersectClip);
    for (const TLinha_Tracejada &k : wLinhas) {
      QPen t(f.Frente, k.Largura, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
      t.setDashPattern({k.Cheio, k.Vazio});
      p.setPen(t);
      p.drawLine(k.Linha);
    }
  }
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
