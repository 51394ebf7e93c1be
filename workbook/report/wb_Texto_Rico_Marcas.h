#pragma once
// Tags inside a rich text: each run's tags are replaced within that run, so the text keeps its fonts.
#include <optional>

#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Marcas.h"

namespace wb {

// The text index of the rich text wTexto with every tag replaced by its value's text, run by run; nothing
// when wTexto is plain, or when a tag runs over two runs (the caller then writes the plain text).
// wModelo: the parse of the whole text.
std::optional<uint32_t> Preencher_Texto_Rico(TPasta_Trabalho &wPasta, uint32_t wTexto, const TModelo_Texto &wModelo,
                                             const TResolvedor_Marcas &wResolvedor, const TRegistro_De &wRegistro);

}  // namespace wb
