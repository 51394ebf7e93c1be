// Windows-1252: bytes 00-7F and A0-FF are the Unicode code points of the same value; 80-9F map
// through the table below.
#include "formatos/kv_Ansi.h"

namespace {

// Code points of the bytes 80 to 9F; undefined bytes keep their own value.
constexpr char16_t cTabela_80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A linear search over the 32 table entries. The five undefined bytes hold their own value in the
// table, so U+0081 maps back to 0x81. Any other code point outside the page gives '?'.
char Byte_Ansi(char16_t wUnidade) {
  if (wUnidade < 0x80 || (wUnidade >= 0xA0 && wUnidade <= 0xFF)) return static_cast<char>(wUnidade);
  for (int i = 0; i < 32; ++i)
    if (cTabela_80[i] == wUnidade) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

void Anexar_Ansi(const QString &wTexto, QByteArray &wSaida) {
  const qsizetype wInicio = wSaida.size();
  const char16_t *wDados = reinterpret_cast<const char16_t *>(wTexto.utf16());
  const qsizetype wTamanho = wTexto.size();
  // Each UTF-16 unit gives at most one byte, so the buffer is sized to the unit count and shrunk
  // afterwards to the bytes written.
  wSaida.resize(wInicio + wTamanho);
  char *d = wSaida.data() + wInicio;
  qsizetype o = 0;
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const char16_t wUnidade = wDados[i];
    // A lone surrogate is not a pair, so it reaches Byte_Ansi and becomes one '?'.
    if (QChar::isHighSurrogate(wUnidade) && i + 1 < wTamanho && QChar::isLowSurrogate(wDados[i + 1])) {
      d[o++] = '?';  // a pair is one character
      ++i;
      continue;
    }
    d[o++] = Byte_Ansi(wUnidade);
  }
  wSaida.resize(wInicio + o);
}

QByteArray Para_Ansi(const QString &wTexto) {
  QByteArray wBytes;
  Anexar_Ansi(wTexto, wBytes);
  return wBytes;
}

QString De_Ansi(const char *wBytes, qsizetype wTamanho) {
  // One byte gives exactly one UTF-16 unit, so the text has the same length as the input.
  QString wTexto(wTamanho, Qt::Uninitialized);
  char16_t *wDestino = reinterpret_cast<char16_t *>(wTexto.data());
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const unsigned char wByte = static_cast<unsigned char>(wBytes[i]);
    wDestino[i] = (wByte >= 0x80 && wByte < 0xA0) ? cTabela_80[wByte - 0x80] : char16_t(wByte);
  }
  return wTexto;
}

QString De_Ansi(const QByteArray &wBytes) { return De_Ansi(wBytes.constData(), wBytes.size()); }

void Ansi_Para_Utf8(const char *wBytes, qsizetype wTamanho, QByteArray &wSaida) {
  qsizetype o = wSaida.size();
  // Three bytes per input byte is the worst case: 0x80 maps to U+20AC, encoded E2 82 AC.
  wSaida.resize(o + wTamanho * 3);
  char *d = wSaida.data();
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const unsigned char b = static_cast<unsigned char>(wBytes[i]);
    if (b < 0x80) {
      d[o++] = char(b);
      continue;
    }
    const char16_t u = b < 0xA0 ? cTabela_80[b - 0x80] : char16_t(b);
    // Bytes A0-FF and the undefined 80-9F bytes stay below U+0800 and take two bytes, as 0xE9
    // gives C3 A9.
    if (u < 0x800) {
      d[o++] = char(0xC0 | (u >> 6));
      d[o++] = char(0x80 | (u & 0x3F));
    } else {
      d[o++] = char(0xE0 | (u >> 12));
      d[o++] = char(0x80 | ((u >> 6) & 0x3F));
      d[o++] = char(0x80 | (u & 0x3F));
    }
  }
  wSaida.resize(o);
}

void Utf8_Para_Ansi(const char *wUtf8, qsizetype wTamanho, QByteArray &wSaida) {
  // Qt's decoder drops a leading byte-order mark.
  if (QByteArrayView(wUtf8, wTamanho).startsWith("\xEF\xBB\xBF")) {
    wSaida.append(Para_Ansi(QString::fromUtf8(wUtf8, wTamanho)));
    return;
  }
  const qsizetype wInicio = wSaida.size();
  // Every UTF-8 sequence of 1 to 4 bytes yields one byte, so the output never exceeds the input
  // length.
  wSaida.resize(wInicio + wTamanho);
  char *d = wSaida.data() + wInicio;
  qsizetype o = 0;
  const auto *s = reinterpret_cast<const unsigned char *>(wUtf8);
  auto Continua = [&](qsizetype k) { return k < wTamanho && (s[k] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < wTamanho;) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      d[o++] = char(b);
      ++i;
      continue;
    }
    char32_t c;
    // Lead bytes C0 and C1 could only start overlong forms, so they fall to the malformed case.
    if (b >= 0xC2 && b < 0xE0 && Continua(i + 1)) {
      c = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0 && Continua(i + 1) && Continua(i + 2)) {
      c = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      i += 3;
      if (c < 0x800 || (c >= 0xD800 && c < 0xE000)) c = 0x110000;  // overlong or a surrogate
    } else if (b >= 0xF0 && b < 0xF5 && Continua(i + 1) && Continua(i + 2) && Continua(i + 3)) {
      c = char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
          (s[i + 3] & 0x3F);
      i += 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0x110000;
    } else {
      c = 0x110000;
    }
    if (c == 0x110000) {
      // Malformed UTF-8: Qt's own decoder decides how many replacement characters it stands for.
      wSaida.resize(wInicio);
      wSaida.append(Para_Ansi(QString::fromUtf8(wUtf8, wTamanho)));
      return;
    }
    // A character beyond the BMP becomes a single '?', matching the surrogate-pair rule of
    // Anexar_Ansi.
    d[o++] = c > 0xFFFF ? '?' : Byte_Ansi(char16_t(c));
  }
  wSaida.resize(wInicio + o);
}
