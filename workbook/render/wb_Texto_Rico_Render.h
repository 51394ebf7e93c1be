#pragma once
// Text that carries its own look: the lines under and through it (single or double underline, the
// accounting underlines drawn as single and double, strike-through), superscript and subscript, and rich
// texts laid out as lines of pieces, each piece with its font, colour and lines. Internal to the renderer.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <vector>

#include "workbook/model/wb_Estilos.h"
#include "workbook/model/wb_Texto_Rico.h"
#include "workbook/render/wb_Layout_Texto.h"

class QPainter;
class QFontMetricsF;

namespace wb::render {

class TFonte_Rapida;
struct TEstilo_Render;

struct TDecoracao {
  TSublinhado Sublinhado = TSublinhado::Nenhum;
  bool Tachado = false;
  TPosicao_Texto Posicao = TPosicao_Texto::Normal;
  bool Vazia() const { return Sublinhado == TSublinhado::Nenhum && !Tachado; }
};

TDecoracao Decoracao_De(const TFonte &wFonte);

// Size of superscript and subscript text against the font's own size.
constexpr double cEscala_Posicao = 0.58;

// The font that draws the text (smaller for superscript and subscript); lines are drawn apart, so the
// font carries no underline or strike-out of its own.
QFont Fonte_Desenho(const QFont &wFonte, TPosicao_Texto wPosicao);
// How far the baseline of superscript (up, negative) or subscript (down) text moves: the small text's top
// meets the full font's ascent, the small text's bottom its descent.
double Deslocamento_Base(const QFontMetricsF &wCheia, const QFontMetricsF &wPequena, TPosicao_Texto wPosicao);

// Lines of wDecoracao for a text of wLargura from the baseline point wBase: the underline at the full
// font's position (wCheia), the strike through the text as drawn (wTexto, whose baseline is wDeslocamento
// below wBase), in wCor.
void Decorar(QPainter &wPintor, QPointF wBase, double wLargura, const TDecoracao &wDecoracao,
             const QFontMetricsF &wCheia, const QFontMetricsF &wTexto, double wDeslocamento, const QColor &wCor);

// A run ready to draw. Rapida draws the text; Cheia is the full-size font (the line's height, the underline).
struct TPedaco_Texto {
  QString Texto;
  TFonte_Rapida *Rapida = nullptr;
  TFonte_Rapida *Cheia = nullptr;
  QColor Cor;
  TDecoracao Decoracao;
  double Deslocamento = 0;
  double Largura = 0;  // of Texto in Rapida
};

struct TLinha_Texto {
  std::vector<TPedaco_Texto> Pedacos;
  double Largura = 0, Ascendente = 0, Descendente = 0, Entrelinha = 0;
};

// The runs as lines: a line break inside a run ends its line; with wLargura > 0, words move to the next
// line when the line would grow past wLargura (a word alone wider than that stays whole). Pieces of
// one line keep the order of the runs; a piece never mixes two runs.
// REQUIRES: each piece's Rapida and Cheia are set.
std::vector<TLinha_Texto> Dispor_Pedacos(const std::vector<TPedaco_Texto> &wPedacos, double wLargura);

// Lays out the runs of a rich text in a cell as Dispor_Texto does a plain one (alignment, indent, wrap,
// spill over empty neighbours, clip), each line made of the runs' pieces. Rotated text is laid out flat.
TLayout_Texto Dispor_Texto_Rico(const std::vector<TPedaco_Texto> &wPedacos, const TEstilo_Render &wEstilo,
                                const QRectF &wCaixa, bool wMesclada, const TVizinhos *wVizinhos);

}  // namespace wb::render
