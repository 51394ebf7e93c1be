/*
 * Converts bytes to Base64 text and back. Encoding uses Qt's encoder and can wrap the result into
 * lines joined by CRLF. Decoding is a strict parser of its own: it takes only whole groups of four
 * characters from the standard alphabet, allows padding only at the very end, and returns no value
 * for anything else.
 */
#include "data/kv_Base64.h"

namespace {

// Gives the 0 to 63 value of a standard-alphabet character ('A' is 0, 'a' is 26, '0' is 52, '+' is
// 62, '/' is 63), and -1 for anything else, including '=', whitespace, CR and LF.
int Valor_Base64(char16_t wC) {
  if (wC >= 'A' && wC <= 'Z') return wC - 'A';
  if (wC >= 'a' && wC <= 'z') return wC - 'a' + 26;
  if (wC >= '0' && wC <= '9') return wC - '0' + 52;
  if (wC == '+') return 62;
  if (wC == '/') return 63;
  return -1;
}

}  // namespace

QString Codificar_Base64(const QByteArray &wBytes, int wLargura_Linha) {
  const QByteArray wTexto = wBytes.toBase64();
  // With a width of zero or less, or a text that fits on one line, the text is returned with no
  // breaks.
  if (wLargura_Linha <= 0 || wTexto.size() <= wLargura_Linha) return QString::fromLatin1(wTexto);
  QByteArray wLinhas;
  // Leaves room for two CRLF bytes per line. For example, 100 characters at width 76 make two
  // lines and one break.
  wLinhas.reserve(wTexto.size() + 2 * (wTexto.size() / wLargura_Linha + 1));
  for (qsizetype i = 0; i < wTexto.size(); i += wLargura_Linha) {
    if (i > 0) wLinhas.append("\r\n");
    wLinhas.append(wTexto.mid(i, wLargura_Linha));
  }
  return QString::fromLatin1(wLinhas);
}

std::optional<QByteArray> Decodificar_Base64(QStringView wTexto) {
  const qsizetype wTamanho = wTexto.size();
  // A length that is not a multiple of four is rejected, so wrapped text or text without its
  // padding fails. An empty text decodes to empty bytes.
  if (wTamanho % 4 != 0) return std::nullopt;
  QByteArray wBytes;
  wBytes.reserve(wTamanho / 4 * 3);
  for (qsizetype i = 0; i < wTamanho; i += 4) {
    int wValores[4];
    int wIguais = 0;
    for (int j = 0; j < 4; ++j) {
      const char16_t wC = wTexto[i + j].unicode();
      if (wC == '=') {
        // "=" only in the last group, at its last one or two places, and only "=" after it.
        if (i + 4 != wTamanho || j < 2) return std::nullopt;
        ++wIguais;
        wValores[j] = 0;
        continue;
      }
      // Any character other than '=' that comes after an '=' is rejected.
      if (wIguais > 0) return std::nullopt;
      wValores[j] = Valor_Base64(wC);
      if (wValores[j] < 0) return std::nullopt;
    }
    // Packs the four 6-bit values into 24 bits. Each '=' drops one byte from the end, so "QQ=="
    // gives 0x400000 and only the byte 0x41.
    const quint32 wGrupo = (quint32(wValores[0]) << 18) | (quint32(wValores[1]) << 12) |
                           (quint32(wValores[2]) << 6) | quint32(wValores[3]);
    wBytes.append(char(wGrupo >> 16));
    if (wIguais < 2) wBytes.append(char((wGrupo >> 8) & 0xFF));
    if (wIguais < 1) wBytes.append(char(wGrupo & 0xFF));
  }
  return wBytes;
}
