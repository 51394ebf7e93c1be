#pragma once
// Evaluates every formula of a workbook over its cells and stores the results as the cells' cached values.
#include <QDateTime>
#include <functional>

#include "workbook/model/wb_Pasta.h"

namespace wb {

// A formula whose function is not supported, or whose text does not parse, keeps its cached value.
// Returns how many formulas got a new value.
size_t Avaliar_Pasta(TPasta_Trabalho &wPasta, const std::function<QDateTime()> &wRelogio = {});

}  // namespace wb
