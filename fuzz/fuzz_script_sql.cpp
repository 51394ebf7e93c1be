// Fuzz target for the script splitter of the SQL console: any text, in every dialect, no crash,
// no hang; every statement is non-empty, found in the text after the one before, and starts on a
// line the text has.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "remotedb/kv_Script_SQL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  if (wTamanho > 1 << 20) return 0;
  const QString wTexto = QString::fromUtf8(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const int wLinhas = int(wTexto.count(u'\n')) + 1;
  for (TDialeto_Script d : {TDialeto_Script::Padrao, TDialeto_Script::PostgreSQL, TDialeto_Script::MySQL, TDialeto_Script::SQL_Server}) {
    qsizetype wDe = 0;
    int wLinha = 1;
    for (const TComando_Script &c : Dividir_Script(wTexto, d)) {
      if (c.wTexto.isEmpty() || c.wLinha < wLinha || c.wLinha > wLinhas) std::abort();
      const qsizetype p = wTexto.indexOf(c.wTexto, wDe);
      if (p < 0) std::abort();
      wDe = p + c.wTexto.size();
      wLinha = c.wLinha;
    }
  }
  return 0;
}
