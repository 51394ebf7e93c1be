#pragma once
// Charts of a filled workbook: their series ranges follow the bands, and the values cached in the chart part
// are read again from the filled cells, so that a reader that does not recalculate shows the report's data.
#include <functional>
#include <optional>

#include "workbook/formula/wb_Formula.h"
#include "workbook/model/wb_Pasta.h"

namespace wb {

using TMapa_Referencias = std::function<std::optional<TReferencia_Formula>(const TReferencia_Formula &)>;

// Rewrites the <c:f> of every series of every chart part through the map wMapa gives for that part's path. A
// reference to one cell among the values or categories of a series is handed over as a one-cell area, so
// that it grows with a band; it is written back as one cell when it still is.
void Reescrever_Graficos(TPasta_Trabalho &wPasta, const std::function<TMapa_Referencias(const QString &)> &wMapa);
// Rebuilds the numCache and strCache of every series reference from the cells it names now.
void Atualizar_Caches_Graficos(TPasta_Trabalho &wPasta);

}  // namespace wb
