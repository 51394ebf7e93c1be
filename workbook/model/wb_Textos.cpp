#include "workbook/model/wb_Textos.h"

namespace wb {

namespace {

uint64_t Hash(std::string_view t) {
  // FNV-1a, 64 bits.
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : t) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h ^ (h >> 29);
}

}  // namespace

void Anexar_Utf8(std::string &b, QStringView wTexto) {
  const char16_t *p = wTexto.utf16();
  const qsizetype n = wTexto.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      b += char(c);
    } else if (c < 0x800) {
      b += char(0xC0 | (c >> 6));
      b += char(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
      ++i;
      b += char(0xF0 | (u >> 18));
      b += char(0x80 | ((u >> 12) & 0x3F));
      b += char(0x80 | ((u >> 6) & 0x3F));
      b += char(0x80 | (u & 0x3F));
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
      b += "\xEF\xBF\xBD";
    } else {
      b += char(0xE0 | (c >> 12));
      b += char(0x80 | ((c >> 6) & 0x3F));
      b += char(0x80 | (c & 0x3F));
    }
  }
}

TTextos::TTextos() : wInicios{0}, wTabela(64, 0) {}

uint32_t TTextos::Acrescentar(const std::string &wUtf8) {
  const uint32_t i = Quantidade();
  wBloco += wUtf8;
  wInicios.push_back(uint64_t(wBloco.size()));
  return i;
}

void TTextos::Crescer_Tabela(size_t wCapacidade) {
  std::vector<uint32_t> t(wCapacidade, 0);
  const size_t m = wCapacidade - 1;
  for (uint32_t k : wTabela) {
    if (!k) continue;
    size_t j = size_t(Hash(Utf8(k - 1))) & m;
    while (t[j]) j = (j + 1) & m;
    t[j] = k;
  }
  wTabela.swap(t);
}

uint32_t TTextos::Indice(const QString &wTexto) {
  wTemporario.clear();
  Anexar_Utf8(wTemporario, wTexto);
  const size_t m = wTabela.size() - 1;
  size_t j = size_t(Hash(wTemporario)) & m;
  while (const uint32_t k = wTabela[j]) {
    if (Utf8(k - 1) == wTemporario) return k - 1;
    j = (j + 1) & m;
  }
  const uint32_t i = Acrescentar(wTemporario);
  wTabela[j] = i + 1;
  if (++wInternados * 2 > wTabela.size()) Crescer_Tabela(wTabela.size() * 2);
  return i;
}

uint32_t TTextos::Adicionar_Rico(const QString &wTexto, const QByteArray &wConteudo) {
  wTemporario.clear();
  Anexar_Utf8(wTemporario, wTexto);
  const uint32_t i = Acrescentar(wTemporario);
  wRicos.insert(i, wConteudo);
  return i;
}

void TTextos::Reservar(size_t wQuantidade) {
  wInicios.reserve(wQuantidade + 1);
  size_t c = wTabela.size();
  while (c < wQuantidade * 2) c *= 2;
  if (c != wTabela.size()) Crescer_Tabela(c);
}

}  // namespace wb
