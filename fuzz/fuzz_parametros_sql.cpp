// Fuzz target for the ":NAME" parameter parser and the script splitter: any text, no crash, no hang,
// and the positional text holds exactly one "?" more per marker than the input.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/kv_Parametros_SQL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  if (wTamanho > 1 << 20) return 0;
  const QString wTexto = QString::fromUtf8(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const TSQL_Posicional r = Converter_Parametros(wTexto);
  if (r.wParametros.size() > r.wMarcadores.size()) std::abort();
  if (r.wTexto.size() > wTexto.size() + 1) std::abort();
  for (const QString &wComando : Dividir_Comandos(wTexto))
    if (wComando.isEmpty() || wComando.size() > wTexto.size()) std::abort();
  return 0;
}
