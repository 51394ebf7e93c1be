// Stored rights text: any text; what expands packs and expands again to the same.
#include <QString>

#include "data/kv_Direitos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QString wTexto = QString::fromLatin1(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const auto r = Expandir_Direitos(wTexto);
  if (r.Ok()) {
    const auto wDe_Novo = Comprimir_Direitos(*r);
    if (!wDe_Novo.Ok() || Expandir_Direitos(*wDe_Novo).wValor != r.wValor) __builtin_trap();
  }
  Expandir_Direitos(QStringLiteral("UEs") + wTexto);
  return 0;
}
