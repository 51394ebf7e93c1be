// The exchange file of a report definition (.MKZ), as a user picks it.
#include <cstddef>
#include <cstdint>

#include "definicao/kv_MKZ.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wBytes(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const TLeitura_MKZ r = Ler_MKZ(wBytes);
  // What was read writes back into a file that reads again.
  if (r.Ok()) {
    const TResultado<QByteArray> b = Gravar_MKZ(r.wDefinicao);
    if (b) Ler_MKZ(*b);
  }
  return 0;
}
