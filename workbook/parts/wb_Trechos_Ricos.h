#pragma once
// The runs of a rich text as kept by the text table (the content of its <si> or <is>: <r><rPr>...</rPr>
// <t>...</t></r> ...), read into text and font properties for drawing.
#include <QByteArray>
#include <pugixml.hpp>
#include <vector>

#include "workbook/model/wb_Texto_Rico.h"

namespace wb {

// Runs of wConteudo in order; a <t> outside any run is a run that sets nothing. Malformed content answers
// no runs (the caller draws the plain text).
std::vector<TTrecho_Rico> Ler_Trechos_Ricos(const QByteArray &wConteudo);

// A <color> element (rgb, theme with tint, indexed, auto); a null node gives no colour.
TCor Ler_Cor(const pugi::xml_node &wNo);

}  // namespace wb
