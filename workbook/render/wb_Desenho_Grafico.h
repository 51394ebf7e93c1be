#pragma once
// Charts drawn from their own part (TGrafico): bar and column, line, area, pie and doughnut, with axes,
// gridlines, title and legend, onto any QPainter (the previewer's images and our PDF device). The layout
// (axis scale, bars, slices) is in plain functions that tests call without painting.
#include <QRectF>
#include <optional>
#include <vector>

#include "workbook/parts/wb_Parte_Grafico.h"
#include "workbook/render/wb_Formato_Numero.h"

class QPainter;

namespace wb::render {

// A value axis: from Minimo to Maximo with a gridline every Unidade.
struct TEscala_Eixo {
  double Minimo = 0, Maximo = 1, Unidade = 0.2;
  bool operator==(const TEscala_Eixo &) const = default;
};
// The smallest and largest value the value axis must show: each point, or for stacked charts the sums of
// each category's positive and of its negative values; 0 to 1 (or -1) for percent stacks.
std::pair<double, double> Extremos_Valores(const TGrafico &wGrafico);
// The scale as a spreadsheet program picks it: zero included unless the values lie close together far from
// it, a unit of 1, 2 or 5 times a power of ten giving at most wMax_Intervalos intervals, ends on whole units;
// the axis's own minimum, maximum and unit when the part fixes them. REQUIRES: wMax_Intervalos >= 1.
TEscala_Eixo Escala_Eixo(double wMenor, double wMaior, const TEixo_Grafico &wEixo, int wMax_Intervalos);

// Points per series: the most values or categories any series has.
size_t Quantidade_Categorias(const TGrafico &wGrafico);
// The rectangle of each point of each series of a bar chart in wArea (the plot, y down), by series then
// point; a point without value gets an empty rectangle.
std::vector<std::vector<QRectF>> Retangulos_Barras(const TGrafico &wGrafico, const TEscala_Eixo &wEscala,
                                                   const QRectF &wArea);

// A slice of a pie: degrees clockwise from twelve o'clock where it starts and how far it goes.
struct TFatia {
  double Inicio = 0, Extensao = 0;
};
// Slices of the values (negative and empty ones get none), the first starting at wPrimeiro_Angulo.
std::vector<TFatia> Fatias_Pizza(const std::vector<std::optional<double>> &wValores, double wPrimeiro_Angulo);

// Colour (ARGB) of series or point wIndice when the part gives none: the theme's six accents, then the same
// darker and lighter, as spreadsheet programs cycle them.
uint32_t Cor_Paleta(size_t wIndice, const std::vector<uint32_t> &wCores_Tema);

// Draws the chart filling wRetangulo (points). wCores_Tema: the workbook's theme colours.
void Desenhar_Grafico(QPainter &wPintor, const QRectF &wRetangulo, const TGrafico &wGrafico,
                      const TRegional_Formato &wRegional, const std::vector<uint32_t> &wCores_Tema);

}  // namespace wb::render
