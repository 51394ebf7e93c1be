#pragma once
// The text of one cell laid out in page points, apart from any painter: the value formatted, aligned,
// wrapped or cut, spilled over empty neighbours or clipped, and placed as pieces of text, each with its
// own font, colour and decoration, so that a cell may later hold pieces in several fonts. The drawing
// of a layout is one call (Desenhar_Texto).
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

#include "workbook/render/wb_Formato_Numero.h"

class QPainter;

namespace wb::render {

class TFonte_Rapida;
struct TEstilo_Render;
enum class THorizontal : uint8_t;

enum class TSublinhado : uint8_t { Nenhum, Simples, Duplo };
enum class TPosicao_Texto : uint8_t { Normal, Sobrescrito, Subscrito };

constexpr double cMargem_Texto = 1.5;     // points between a cell's edge and its text
constexpr double cMargem_Vertical = 1.0;  // points between the bottom (top) edge and the text
constexpr double cRecuo = 9.0;            // points per indent level

// A piece of text drawn in one go: one line of a cell, or one letter of stacked text.
struct TPeca_Texto {
  QString Texto;
  QPointF Origem;  // start of the baseline; for rotated text relative to TLayout_Texto::Centro
  double Largura = 0;
  QFont Fonte;
  TFonte_Rapida *Rapida = nullptr;  // fast text of Fonte (owned by the styles); none: QPainter's text
  QColor Cor;
  // What Fonte draws under and through the text, spelled out for drawings of their own (double lines).
  TSublinhado Sublinhado = TSublinhado::Nenhum;
  bool Riscado = false;
  TPosicao_Texto Posicao = TPosicao_Texto::Normal;
  int Linha = 0;                   // line of the cell the piece belongs to, from 0
  double Deslocamento = 0;         // superscript and subscript: the glyphs' baseline below Origem's
  TFonte_Rapida *Cheia = nullptr;  // the font at its full size, where the lines go; none: no lines
};

struct TLayout_Texto {
  std::vector<TPeca_Texto> Pecas;  // in drawing order; none: the cell shows nothing
  QRectF Celula;                   // the cell, or its merged area
  QRectF Limite;                   // the room the text takes: the cell and the empty neighbours it spills over
  bool Cortar = false;             // the text does not fit: drawing is clipped to Corte
  QRectF Corte;
  double Angulo = 0;  // degrees counter-clockwise; not 0: pieces are placed around Centro, then turned
  QPointF Centro;
};

// The cells beside one in its row, for text that spills over the empty ones. The region's painter
// answers from the sheet; tests answer from a table.
class TVizinhos {
 public:
  uint32_t Coluna = 0;                           // the cell's column
  uint32_t Primeira = 0, Ultima = 0;             // columns the text may spill over (those of the region drawn)
  virtual double X(uint32_t wColuna) const = 0;  // left edge of a column, page points
  virtual double Largura(uint32_t wColuna) const = 0;
  virtual bool Vazia(uint32_t wColuna) const = 0;  // nothing shown there in this row (no value, no merge)

 protected:
  ~TVizinhos() = default;
};

// The room of a text of wLargura that does not fit the wDisponivel of its cell: the cell and the empty
// neighbours it spills over, to the right of left-aligned text, to the left of right-aligned, both sides
// of centred.
QRectF Limite_Transbordo(const TVizinhos &wVizinhos, THorizontal wHorizontal, const QRectF &wCelula, double wLargura,
                         double wDisponivel);

// Lays out a cell's value in its box (wCaixa: the cell, or the whole merged area when wMesclada).
// wVizinhos: none when the text may not spill (merged areas, or nothing known of the row).
// REQUIRES: wEstilo.Formato is set; wEstilo and its fonts outlive the layout.
TLayout_Texto Dispor_Texto(const TValor_Formato &wValor, const TEstilo_Render &wEstilo, const QRectF &wCaixa,
                           bool wMesclada, const TVizinhos *wVizinhos, const TRegional_Formato &wRegional);

// The same into wLayout, whose room for pieces is kept from cell to cell.
void Dispor_Texto(const TValor_Formato &wValor, const TEstilo_Render &wEstilo, const QRectF &wCaixa, bool wMesclada,
                  const TVizinhos *wVizinhos, const TRegional_Formato &wRegional, TLayout_Texto &wLayout);

// Draws a layout: the pen set only when it changes, clipping and rotation inside a saved state.
void Desenhar_Texto(QPainter &wPintor, const TLayout_Texto &wLayout);

}  // namespace wb::render
