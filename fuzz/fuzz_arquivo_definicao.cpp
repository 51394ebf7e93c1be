// Query and parameter archives of a report definition, as they come from a database or a .MKZ file.
#include <cstddef>
#include <cstdint>

#include "definicao/kv_Definicao_Modelo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wBytes(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  Ler_Arquivo_Consultas(wBytes, TLeitor_Consultas::Editor);
  Ler_Arquivo_Consultas(wBytes, TLeitor_Consultas::Relatorio);
  Ler_Arquivo_Parametros(wBytes);
  return 0;
}
