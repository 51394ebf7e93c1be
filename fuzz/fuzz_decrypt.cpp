// Decrypting any text: an error text or a plaintext, never a crash.
#include <QString>

#include "formatos/kv_Cifra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  static const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  const auto r = wCifra.Decrypt(QString::fromLatin1(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho)));
  if (r.Ok() == !r.wErro.isEmpty()) __builtin_trap();
  return 0;
}
