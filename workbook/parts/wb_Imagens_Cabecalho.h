#pragma once
// Pictures of a sheet's headers and footers (&G): the legacy VML drawing of the sheet whose shapes are
// named by the place they print (LH, CH, RH for the header's sections, LF, CF, RF for the footer's, with
// FIRST or EVEN after them for the first and even pages), each with its picture and size.
#include <QByteArray>
#include <QString>
#include <vector>

#include "workbook/package/wb_Pacote.h"

namespace wb {

struct TImagem_Cabecalho {
  QString wLugar;                    // "LH", "CF", "RHFIRST", ...
  double wLargura = 0, wAltura = 0;  // points
  QByteArray wBytes;                 // the picture file as stored
};

// The header and footer pictures of the sheet part wCaminho_Planilha; shapes without a place, a size or a
// picture in the package are passed over, as are VML parts that cannot be read.
std::vector<TImagem_Cabecalho> Ler_Imagens_Cabecalho(const TPacote &wPacote, const QString &wCaminho_Planilha);

}  // namespace wb
