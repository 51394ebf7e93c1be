// Masks file: reading any bytes, and writing what was read reads back the same.
#include <QByteArray>

#include "formatos/kv_Mascaras.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wBytes(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const TMascaras wLidas = Ler_Mascaras(wBytes);
  const QByteArray wGravadas = Bytes_Mascaras(wLidas);
  if (Linhas_Mascaras(Ler_Mascaras(wGravadas)) != Linhas_Mascaras(wLidas)) __builtin_trap();
  if (Bytes_Mascaras(Ler_Mascaras(wGravadas)) != wGravadas) __builtin_trap();
  return 0;
}
