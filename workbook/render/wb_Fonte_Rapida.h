#pragma once
// Fast text for cells: glyphs and advances looked up once per character from the font file, laid out
// left to right without shaping, and drawn as glyph runs. Cell texts are short and mostly Latin, so this
// skips the shaper that QPainter::drawText runs on every call. Texts it cannot serve (complex scripts,
// characters the font lacks) go through QPainter's own text path.
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <array>
#include <vector>

class QPainter;

namespace wb::render {

class TFonte_Rapida {
 public:
  // REQUIRES: wMetricas measures wFonte on a 72-dpi device.
  explicit TFonte_Rapida(const QFont &wFonte);
  const QFont &Fonte() const { return wFonte; }
  const QFontMetricsF &Metricas() const { return wMetricas; }
  // Width in points.
  double Largura(const QString &wTexto);
  // Draws wTexto with its baseline starting at wPonto, in the painter's current pen colour.
  void Desenhar(QPainter &wPintor, QPointF wPonto, const QString &wTexto);

 private:
  struct TGlifo {
    quint32 Indice = 0;
    float Avanco = 0;
    bool Lido = false;
    bool Serve = false;  // drawn as this glyph of its own (Glifo_Proprio, and the font has it)
  };
  // The glyph of c, read from the font the first time.
  const TGlifo &Glifo(char16_t c) {
    TGlifo &g = c < 256 ? wLatin[c] : wOutros[c];
    if (!g.Lido) Ler_Glifo(g, c);
    return g;
  }
  void Ler_Glifo(TGlifo &g, char16_t c);
  bool Serve(const QString &wTexto);
  void Decorar(QPainter &wPintor, QPointF wPonto, double wLargura);

  QFont wFonte;
  QFontMetricsF wMetricas;
  QRawFont wBruta;
  bool wValida = false;    // wBruta.isValid(), asked once
  bool wDecorada = false;  // the font underlines or strikes out
  std::array<TGlifo, 256> wLatin{};
  QHash<char16_t, TGlifo> wOutros;
  std::vector<quint32> wIndices_Pdf;  // glyphs and their offsets handed to the PDF writer
  std::vector<double> wX;
};

}  // namespace wb::render
