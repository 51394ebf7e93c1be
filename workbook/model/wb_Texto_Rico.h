#pragma once
// A rich text as its runs: each run's text and the font properties it sets. A property a run does not set
// comes from the cell's font, so a run that only says "bold" keeps the cell's name, size and colour.
#include <QString>
#include <optional>
#include <vector>

#include "workbook/model/wb_Estilos.h"

namespace wb {

struct TTrecho_Rico {
  QString wTexto;
  std::optional<QString> wNome;
  std::optional<double> wTamanho;
  std::optional<bool> wNegrito, wItalico, wTachado;
  std::optional<QString> wSublinhado;        // "" none, "single", "double", "singleAccounting", "doubleAccounting"
  std::optional<QString> wPosicao_Vertical;  // "" baseline, "superscript", "subscript"
  std::optional<TCor> wCor;
};

// wBase with what the run sets laid over it.
TFonte Fonte_Do_Trecho(const TFonte &wBase, const TTrecho_Rico &wTrecho);

}  // namespace wb
