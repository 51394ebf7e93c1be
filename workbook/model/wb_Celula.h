#pragma once
// A cell of the model: 24 bytes, kept in per-row vectors sorted by column.
#include <QString>
#include <cstdint>

namespace wb {

enum class TTipo_Celula : uint8_t { Vazia, Numero, Texto, Booleano, Erro };

struct TCelula {
  uint32_t wColuna = 0;   // 1-based
  uint32_t wEstilo = 0;   // index into TEstilos::wFormatos (cellXfs)
  int32_t wFormula = -1;  // index into TPlanilha::wFormulas, -1 when the cell holds a constant
  TTipo_Celula wTipo = TTipo_Celula::Vazia;  // kind of the value (the cached value for a formula)
  union {
    double wNumero;   // Numero; also Booleano (0 or 1)
    uint32_t wTexto;  // Texto and Erro: index into the workbook's TTextos ("#DIV/0!" for errors)
  };
  TCelula() : wNumero(0) {}
};

struct TFormula {
  QString wTexto;      // without the leading "="
  QString wArea_Matriz;  // ref of an array formula ("C1:C3"); empty for ordinary formulas
};

}  // namespace wb
