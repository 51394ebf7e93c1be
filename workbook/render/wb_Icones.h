#pragma once
// What conditional formats draw inside a cell besides its format: data bars and the icons of icon sets,
// as simple vector shapes in the set's colours.
#include <QRectF>

#include "workbook/model/wb_Formatos_Condicionais.h"

class QPainter;

namespace wb::render {

// Icon wIndice (0 = the set's lowest) of the set, filling the square wQuadro.
void Desenhar_Icone(QPainter &wPintor, const QRectF &wQuadro, TConjunto_Icones wConjunto, int wIndice);

// The data bar of a result inside the cell: from the left edge, its length a share of the cell's width,
// solid or fading to white.
void Desenhar_Barra(QPainter &wPintor, const QRectF &wCelula, const TResultado_Condicional &wResultado);

// The square the icon of a cell takes: at the cell's left edge, as tall as the cell's text.
QRectF Quadro_Icone(const QRectF &wCelula, double wAltura_Texto);

}  // namespace wb::render
