// Comma form: reading any text, and writing what was read reads back the same.
#include <QString>

#include "formatos/kv_Parametros_Conexao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QString wTexto = QString::fromUtf8(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const QStringList wLinhas = Linhas_Virgulas(wTexto);
  // Lines holding a NUL cannot come back (NUL ends the text); all others must.
  bool wNul = false;
  for (const QString &l : wLinhas) wNul = wNul || l.contains(QChar(0));
  if (!wNul && Linhas_Virgulas(Texto_Virgulas(wLinhas)) != wLinhas) __builtin_trap();
  return 0;
}
