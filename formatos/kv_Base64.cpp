/*
 * Encodes and decodes standard-alphabet Base64. Codificar_Base64 relies on Qt's encoder and only
 * splits the result into CR LF lines. Decodificar_Base64 is a strict decoder of its own: it checks
 * the length first, sizes the output from the trailing "=" count, decodes each full group of four,
 * and then decodes the padded last group separately.
 */
#include "formatos/kv_Base64.h"

#include <array>

namespace {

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
  // No splitting when the width is 0 or negative, or when the text already fits on one line.
  // Otherwise 100 characters at width 76 give a line of 76 and a line of 24.
  if (wLargura_Linha <= 0 || wTexto.size() <= wLargura_Linha) return QString::fromLatin1(wTexto);
  QByteArray wLinhas;
  wLinhas.reserve(wTexto.size() + 2 * (wTexto.size() / wLargura_Linha + 1));
  for (qsizetype i = 0; i < wTexto.size(); i += wLargura_Linha) {
    if (i > 0) wLinhas.append("\r\n");
    wLinhas.append(wTexto.mid(i, wLargura_Linha));
  }
  return QString::fromLatin1(wLinhas);
}

std::optional<QByteArray> Decodificar_Base64(QStringView wTexto) {
  static const auto cValores = [] {
    std::array<qint8, 128> t;
    t.fill(-1);
    for (int c = 0; c < 128; ++c) t[c] = qint8(Valor_Base64(char16_t(c)));
    return t;
  }();
  const qsizetype wTamanho = wTexto.size();
  if (wTamanho % 4 != 0) return std::nullopt;
  qsizetype wIguais = 0;
  // The length is a nonzero multiple of 4 here, so index wTamanho - 2 exists.
  if (wTamanho > 0 && wTexto[wTamanho - 1] == u'=') wIguais = (wTexto[wTamanho - 2] == u'=') ? 2 : 1;
  // Each group of four characters yields 3 bytes, less one per "="; for example, 8 characters
  // ending in "==" give 6 - 2 = 4 bytes.
  QByteArray wBytes(wTamanho / 4 * 3 - wIguais, Qt::Uninitialized);
  char *wSaida = wBytes.data();
  const char16_t *wEntrada = reinterpret_cast<const char16_t *>(wTexto.utf16());
  const qsizetype wCompletos = wIguais ? wTamanho - 4 : wTamanho;
  // Characters at or above 128 fall outside the table and count as invalid.
  auto wValor = [&](char16_t c) -> int { return c < 128 ? cValores[c] : -1; };
  qsizetype o = 0;
  for (qsizetype i = 0; i < wCompletos; i += 4) {
    const int a = wValor(wEntrada[i]), b = wValor(wEntrada[i + 1]), c = wValor(wEntrada[i + 2]),
              d = wValor(wEntrada[i + 3]);
    // Any invalid character makes the OR negative.
    if ((a | b | c | d) < 0) return std::nullopt;
    const quint32 g = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
    wSaida[o++] = char(g >> 16);
    wSaida[o++] = char(g >> 8);
    wSaida[o++] = char(g);
  }
  if (wIguais) {
    // Last group: "xx==" or "xxx=".
    const qsizetype i = wTamanho - 4;
    const int a = wValor(wEntrada[i]), b = wValor(wEntrada[i + 1]);
    // With "==" the third character is padding and contributes 0 bits.
    const int c = wIguais == 2 ? 0 : wValor(wEntrada[i + 2]);
    if ((a | b | c) < 0) return std::nullopt;
    const quint32 g = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
    wSaida[o++] = char(g >> 16);
    if (wIguais == 1) wSaida[o++] = char(g >> 8);
  }
  return wBytes;
}
