#pragma once
// Row numbers and column letters printed around a page's cells when the sheet asks for them (print
// headings): a box per row and column in the default font, and an empty corner box.
#include <QPainter>

#include "workbook/model/wb_Referencia.h"
#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"

namespace wb::render {

// Space the headings take, in sheet points: the width of the row numbers (as many digits as the sheet's
// last printed row needs, at least two, and a digit each side) and the height of the letters (the sheet's
// default row height).
void Tamanho_Cabecalhos_Impressao(const TFolha_Render &wFolha, double &wLargura, double &wAltura);

// One band of headings. Columns: the letters of wColuna1..wColuna2 in a row of height wAltura whose top-left
// is (x, y). Rows: the numbers of wLinha1..wLinha2 in a column of width wLargura. Hidden rows and columns
// get no box.
void Desenhar_Letras_Colunas(QPainter &wPintor, const TFolha_Render &wFolha, TDocumento_Render::TEstilos_Render &e,
                             uint32_t wColuna1, uint32_t wColuna2, double x, double y, double wAltura);
void Desenhar_Numeros_Linhas(QPainter &wPintor, const TFolha_Render &wFolha, TDocumento_Render::TEstilos_Render &e,
                             uint32_t wLinha1, uint32_t wLinha2, double x, double y, double wLargura);

}  // namespace wb::render
