// SQL script files: any bytes read as a script give text without tabs or CR, and a text the code
// page can hold comes back from a save as it was, save for the blanks that end its lines.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray b(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const QString t = Texto_Script(b);
  if (t.contains(u'\t') || t.contains(u'\r')) __builtin_trap();
  // A text that starts like a byte-order mark in Windows-1252 is read back in that encoding.
  const bool wMarca =
      t.startsWith(QStringLiteral("ï»¿")) || t.startsWith(QStringLiteral("ÿþ")) || t.startsWith(QStringLiteral("þÿ"));
  if (wMarca || De_Ansi(Para_Ansi(t)) != t) return 0;
  QStringList wLinhas = t.split(u'\n');
  for (QString &l : wLinhas) {
    qsizetype n = l.size();
    while (n > 0 && l[n - 1] == u' ') --n;
    l.truncate(n);
  }
  if (Texto_Script(Bytes_Script(t)) != wLinhas.join(u'\n')) __builtin_trap();
  return 0;
}
