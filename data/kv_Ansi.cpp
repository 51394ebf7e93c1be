// Windows-1252: bytes 00-7F and A0-FF are the Unicode code points of the same value; 80-9F map
// through the table below.
#include "data/kv_Ansi.h"

namespace {

// Code points of the bytes 80 to 9F; undefined bytes keep their own value.
constexpr char16_t cTabela_80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Units below 0x80 or from 0xA0 to 0xFF are their own byte. Any other unit is looked up in the
// table, where its index plus 0x80 is the byte: U+20AC at index 0 gives 0x80, and U+0081 gives
// back 0x81. A unit the code page lacks becomes '?'.
char Byte_Ansi(char16_t wUnidade) {
  if (wUnidade < 0x80 || (wUnidade >= 0xA0 && wUnidade <= 0xFF)) return static_cast<char>(wUnidade);
  for (int i = 0; i < 32; ++i)
    if (cTabela_80[i] == wUnidade) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

QByteArray Para_Ansi(const QString &wTexto) {
  QByteArray wBytes;
  wBytes.reserve(wTexto.size());
  const char16_t *wDados = reinterpret_cast<const char16_t *>(wTexto.utf16());
  const qsizetype wTamanho = wTexto.size();
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const char16_t wUnidade = wDados[i];
    // A surrogate pair is one character outside the code page, so it becomes a single '?' and both
    // units are skipped. A lone surrogate goes to Byte_Ansi and also becomes '?'.
    if (QChar::isHighSurrogate(wUnidade) && i + 1 < wTamanho && QChar::isLowSurrogate(wDados[i + 1])) {
      wBytes.append('?');
      ++i;
      continue;
    }
    wBytes.append(Byte_Ansi(wUnidade));
  }
  return wBytes;
}

QString De_Ansi(const char *wBytes, qsizetype wTamanho) {
  // The text gets one unit per byte, and every byte maps to a unit, so decoding never fails.
  QString wTexto(wTamanho, Qt::Uninitialized);
  char16_t *wDestino = reinterpret_cast<char16_t *>(wTexto.data());
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const unsigned char wByte = static_cast<unsigned char>(wBytes[i]);
    // Only bytes 80 to 9F go through the table (0x80 becomes U+20AC); every other byte widens
    // unchanged.
    wDestino[i] = (wByte >= 0x80 && wByte < 0xA0) ? cTabela_80[wByte - 0x80] : char16_t(wByte);
  }
  return wTexto;
}

QString De_Ansi(const QByteArray &wBytes) { return De_Ansi(wBytes.constData(), wBytes.size()); }
