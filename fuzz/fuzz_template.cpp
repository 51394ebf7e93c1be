// Template archive (and so the ZIP reader): any bytes.
#include <QByteArray>

#include "formatos/kv_Template.h"
#include "formatos/kv_Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wArquivo(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const TTemplate_Expandido e = Expandir_Template(wArquivo);
  if (e.wOk && !e.wErro.isEmpty()) __builtin_trap();
  Ler_Zip(wArquivo);
  return 0;
}
