/*
 * Acrescentar appends a text's bytes and its end offset, and it serves both plain and rich texts.
 * Only Indice_Utf8 probes and fills wTabela, by linear probing from Hash, so rich texts are never
 * interned. The table doubles once more than half full, which keeps a free slot for every probe.
 */
#include "workbook/model/wb_Textos.h"

#include "workbook/base/wb_Xml.h"

namespace wb {

namespace {

uint64_t Hash(std::string_view t) {
  // FNV-1a, 64 bits.
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : t) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  // The shift folds high bits into the low ones, because slots are chosen by masking to the low
  // bits.
  return h ^ (h >> 29);
}

}  // namespace

// The leading 0 offset lets text i span wInicios[i]..wInicios[i+1]. The table starts with 64
// slots, a power of 2.
TTextos::TTextos() : wInicios{0}, wTabela(64, 0) {}

uint32_t TTextos::Acrescentar(std::string_view wUtf8) {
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
    // Slots are rebuilt from each stored text's bytes. Entries hold index + 1, hence k - 1.
    size_t j = size_t(Hash(Utf8(k - 1))) & m;
    while (t[j]) j = (j + 1) & m;
    t[j] = k;
  }
  wTabela.swap(t);
}

uint32_t TTextos::Indice(const QString &wTexto) {
  wTemporario.clear();
  Anexar_Utf8(wTemporario, wTexto);
  return Indice_Utf8(wTemporario);
}

uint32_t TTextos::Indice_Utf8(std::string_view wUtf8) {
  const size_t m = wTabela.size() - 1;
  size_t j = size_t(Hash(wUtf8)) & m;
  // Probing stops at a match or at a free slot, and that free slot receives a new text.
  while (const uint32_t k = wTabela[j]) {
    if (Utf8(k - 1) == wUtf8) return k - 1;
    j = (j + 1) & m;
  }
  const uint32_t i = Acrescentar(wUtf8);
  wTabela[j] = i + 1;
  // With 64 slots, the 33rd plain text doubles the table to 128.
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
