#include "workbook/render/wb_Fonte_Rapida.h"

#include <QPainter>
#include <QVarLengthArray>

#include "workbook/render/wb_Escritor_Pdf.h"
#include "workbook/render/wb_Estilos_Render.h"

namespace wb::render {

TFonte_Rapida::TFonte_Rapida(const QFont &f)
    : wFonte(f), wMetricas(f, &Dispositivo_Medida()), wBruta(QRawFont::fromFont(f)) {
  wValida = wBruta.isValid();
  wDecorada = f.underline() || f.strikeOut();
  if (wValida) wBruta.setPixelSize(f.pointSizeF());  // one pixel of the raw font = one point
}

void TFonte_Rapida::Ler_Glifo(TGlifo &g, char16_t c) {
  g.Lido = true;
  const QChar q(c);
  int n = 1;
  if (wBruta.glyphIndexesForChars(&q, 1, &g.Indice, &n) && n == 1 && g.Indice != 0) {
    QPointF a;
    wBruta.advancesForGlyphIndexes(&g.Indice, &a, 1, QRawFont::UseDesignMetrics);
    g.Avanco = float(a.x());
  } else {
    g.Indice = 0;
  }
  g.Serve = g.Indice != 0 && Glifo_Proprio(c);
}

bool TFonte_Rapida::Serve(const QString &t) {
  if (!wValida) return false;
  for (QChar c : t)
    if (!Glifo(c.unicode()).Serve) return false;
  return true;
}

double TFonte_Rapida::Largura(const QString &t) {
  if (!wValida) return wMetricas.horizontalAdvance(t);
  double w = 0;
  for (QChar c : t) {
    const TGlifo &g = Glifo(c.unicode());
    if (!g.Serve) return wMetricas.horizontalAdvance(t);
    w += g.Avanco;
  }
  return w;
}

void TFonte_Rapida::Desenhar(QPainter &p, QPointF o, const QString &t) {
  if (t.isEmpty()) return;
  // our own PDF writer takes the glyphs as they are; lines under and through the text drawn beside them
  auto *wPdf = wValida ? TEscritor_Pdf::De(p) : nullptr;
  if (wPdf) {
    // the glyphs read in the same pass that tells whether every character has one
    wIndices_Pdf.resize(size_t(t.size()));
    wX.resize(size_t(t.size()));
    double x = 0;
    bool wServe = true;
    const QChar *c = t.constData();
    for (qsizetype i = 0; i < t.size(); ++i) {
      const TGlifo &g = Glifo(c[i].unicode());
      if (!g.Serve) {
        wServe = false;
        break;
      }
      wIndices_Pdf[size_t(i)] = g.Indice;
      wX[size_t(i)] = x;
      x += g.Avanco;
    }
    if (wServe && wPdf->Texto(p, wBruta, o, wIndices_Pdf.data(), wX.data(), int(t.size()), t)) {
      Decorar(p, o, x);
      return;
    }
  }
  if (!Serve(t)) {
    p.setFont(wFonte);
    p.drawText(o, t);
    return;
  }
  QList<quint32> wIndices;
  QList<QPointF> wPosicoes;
  wIndices.reserve(t.size());
  wPosicoes.reserve(t.size());
  double x = 0;
  for (QChar c : t) {
    const TGlifo &g = Glifo(c.unicode());
    wIndices.append(g.Indice);
    wPosicoes.append(QPointF(x, 0));
    x += g.Avanco;
  }
  QGlyphRun r;
  r.setRawFont(wBruta);
  r.setGlyphIndexes(wIndices);
  r.setPositions(wPosicoes);
  p.drawGlyphRun(o, r);
  Decorar(p, o, x);
}

// Lines under and through the text, as wide as the text, in the pen's colour (glyph runs draw none).
void TFonte_Rapida::Decorar(QPainter &p, QPointF o, double wLargura) {
  if (!wDecorada) return;
  const double e = std::max(0.5, wMetricas.lineWidth());
  if (wFonte.underline())
    p.fillRect(QRectF(o.x(), o.y() + wMetricas.underlinePos() - e / 2, wLargura, e), p.pen().color());
  if (wFonte.strikeOut())
    p.fillRect(QRectF(o.x(), o.y() - wMetricas.strikeOutPos() - e / 2, wLargura, e), p.pen().color());
}

}  // namespace wb::render
