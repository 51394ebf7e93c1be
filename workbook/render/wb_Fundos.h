#pragma once
// Cell backgrounds other than a plain colour: the 17 pattern fills (a pattern of 8 x 8 pixels of 0.75 point
// in the pattern colour over the background colour) and gradient fills (linear at an angle, or a path from an
// inner rectangle out to the cell's edges), drawn with plain rectangles and polygons so that the preview's
// images and the PDF writer show the same.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "workbook/model/wb_Estilos.h"

class QPainter;

namespace wb::render {

struct TFundo_Render {
  enum class TTipo : uint8_t { Padrao, Linear, Caminho };
  TTipo Tipo = TTipo::Padrao;
  uint8_t Linhas[8] = {};                          // Padrao: bit x of row y set where the pattern colour shows
  QColor Frente, Fundo;                            // Padrao: pattern and background colours
  double Grau = 0;                                 // Linear: clockwise from left-to-right
  QRectF Interno;                                  // Caminho: inner rectangle as fractions of the cell
  std::vector<std::pair<double, QColor>> Paradas;  // gradients: sorted by position, at least one

  // Gradients: the colour at position t (0..1), between the stops around it.
  QColor Cor(double t) const;
  // Padrao: whether pixel (x, y) of the pattern shows the pattern colour.
  bool Ligado(int x, int y) const { return (Linhas[y & 7] >> (x & 7)) & 1; }
};

// Side of one pattern pixel in points (a screen pixel at 96 dpi).
inline constexpr double cPixel_Padrao = 0.75;

// The background of a fill that is neither none nor solid; nullptr for those and for unknown pattern names.
// Colours resolve through the workbook's theme and palette; the pattern colour defaults to black, the
// background to white.
std::shared_ptr<const TFundo_Render> Fundo_Render(const TPreenchimento &wPreenchimento, const TEstilos &wEstilos);

// The colour a fill shows from afar (patterns: their share of the pattern colour; gradients: their middle).
QColor Cor_Media(const TFundo_Render &wFundo);

// Paints wCelula. wOrigem: where the sheet's first pixel lies, so that patterns of neighbouring cells join.
void Desenhar_Fundo(QPainter &wPintor, const QRectF &wCelula, const TFundo_Render &wFundo, QPointF wOrigem);

}  // namespace wb::render
