// Pieces of one deflate stream: libdeflate compresses each; a walk over the blocks (the codes decoded,
// nothing inflated) finds the last block of a piece that another one follows.
#include "workbook/package/wb_Deflate_Pecas.h"

#include <libdeflate.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace wb {

namespace {

// Bits least significant first, as deflate packs them; zeros past the end.
struct TBits {
  const uint8_t *p;
  size_t n;
  uint64_t wPos = 0;
  uint64_t Espiar() const {
    const size_t b = size_t(wPos >> 3);
    uint64_t v = 0;
    if (b + 8 <= n)
      v = qFromLittleEndian<uint64_t>(p + b);
    else
      for (size_t i = 0; b + i < n; ++i) v |= uint64_t(p[b + i]) << (8 * i);
    return v >> (wPos & 7);
  }
  uint32_t Ler(int k) {
    const uint32_t v = uint32_t(Espiar() & ((uint64_t(1) << k) - 1));
    wPos += uint64_t(k);
    return v;
  }
  bool Passou() const { return wPos > uint64_t(n) * 8; }
};

// A canonical Huffman code looked up by its next bits: each entry is the symbol << 4 | the code's length,
// 0 where no code begins with those bits.
class THuffman {
 public:
  bool Montar(const uint8_t *wComprimentos, int n) {
    int wContagem[16] = {};
    wBits = 0;
    for (int i = 0; i < n; ++i) {
      ++wContagem[wComprimentos[i]];
      wBits = std::max<int>(wBits, wComprimentos[i]);
    }
    if (wBits == 0) {  // no code at all: any lookup fails
      wTabela.assign(1, 0);
      return true;
    }
    int wLivres = 1;
    for (int l = 1; l <= 15; ++l) {
      wLivres = 2 * wLivres - wContagem[l];
      if (wLivres < 0) return false;  // more codes than the lengths hold
    }
    // codes of length l start after the shorter ones, as the format gives them
    uint32_t wProximo[16] = {};
    uint32_t c = 0;
    wContagem[0] = 0;
    for (int l = 1; l <= 15; ++l) {
      c = (c + uint32_t(wContagem[l - 1])) << 1;
      wProximo[l] = c;
    }
    wTabela.assign(size_t(1) << wBits, 0);
    for (int s = 0; s < n; ++s) {
      const int l = wComprimentos[s];
      if (l == 0) continue;
      const uint32_t wCodigo = wProximo[l]++;
      uint32_t r = 0;
      for (int i = 0; i < l; ++i) r |= ((wCodigo >> i) & 1) << (l - 1 - i);
      const uint16_t e = uint16_t((s << 4) | l);
      for (uint32_t j = r; j < wTabela.size(); j += uint32_t(1) << l) wTabela[j] = e;
    }
    return true;
  }
  // The next symbol, or -1 where no code matches.
  int Ler(TBits &b) const {
    const uint16_t e = wTabela[size_t(b.Espiar() & ((uint64_t(1) << wBits) - 1))];
    if (e == 0) return -1;
    b.wPos += e & 15;
    return e >> 4;
  }

 private:
  std::vector<uint16_t> wTabela;
  int wBits = 0;
};

constexpr uint16_t cBase_Comprimento[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t cExtra_Comprimento[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t cBase_Distancia[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t cExtra_Distancia[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t cOrdem_Comprimentos[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The codes of a block of the fixed kind.
struct TFixos {
  THuffman wLiterais, wDistancias;
  TFixos() {
    uint8_t l[288];
    std::memset(l, 8, 144);
    std::memset(l + 144, 9, 112);
    std::memset(l + 256, 7, 24);
    std::memset(l + 280, 8, 8);
    wLiterais.Montar(l, 288);
    uint8_t d[30];
    std::memset(d, 5, 30);
    wDistancias.Montar(d, 30);
  }
};

bool Cabecalho_Dinamico(TBits &b, THuffman &wLiterais, THuffman &wDistancias) {
  const int wLit = int(b.Ler(5)) + 257, wDist = int(b.Ler(5)) + 1, wCl = int(b.Ler(4)) + 4;
  if (wLit > 286 || wDist > 30) return false;
  uint8_t cl[19] = {};
  for (int i = 0; i < wCl; ++i) cl[cOrdem_Comprimentos[i]] = uint8_t(b.Ler(3));
  THuffman h;
  if (!h.Montar(cl, 19)) return false;
  uint8_t l[286 + 30] = {};
  for (int i = 0; i < wLit + wDist;) {
    const int s = h.Ler(b);
    if (s < 0 || b.Passou()) return false;
    if (s < 16) {
      l[i++] = uint8_t(s);
      continue;
    }
    int wVezes;
    uint8_t v = 0;
    if (s == 16) {
      if (i == 0) return false;
      v = l[i - 1];
      wVezes = 3 + int(b.Ler(2));
    } else if (s == 17) {
      wVezes = 3 + int(b.Ler(3));
    } else {
      wVezes = 11 + int(b.Ler(7));
    }
    if (i + wVezes > wLit + wDist) return false;
    while (wVezes-- > 0) l[i++] = v;
  }
  if (l[256] == 0) return false;  // no end-of-block code
  return wLiterais.Montar(l, wLit) && wDistancias.Montar(l + wLit, wDist);
}

bool Percorrer_Codigos(TBits &b, const THuffman &wLiterais, const THuffman &wDistancias, uint64_t &wInflado) {
  for (;;) {
    if (b.Passou()) return false;
    const int s = wLiterais.Ler(b);
    if (s < 0) return false;
    if (s < 256) {
      ++wInflado;
      continue;
    }
    if (s == 256) return true;
    const int k = s - 257;
    if (k >= 29) return false;
    const uint64_t wComprimento = cBase_Comprimento[k] + b.Ler(cExtra_Comprimento[k]);
    const int d = wDistancias.Ler(b);
    if (d < 0 || d >= 30) return false;
    const uint64_t wDistancia = cBase_Distancia[d] + b.Ler(cExtra_Distancia[d]);
    if (wDistancia > wInflado) return false;  // before the start of the piece
    wInflado += wComprimento;
  }
}

struct TLiberar {
  void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread and level (libdeflate's are not shared between threads).
libdeflate_compressor *Compressor(int wNivel) {
  thread_local std::unique_ptr<libdeflate_compressor, TLiberar> c[13];
  auto &k = c[std::clamp(wNivel, 1, 12)];
  if (!k) k.reset(libdeflate_alloc_compressor(std::clamp(wNivel, 1, 12)));
  return k.get();
}

// The piece as stored blocks that are not the last: the sound form when its compressed stream cannot
// be walked (it never should).
void Armazenar(const char *d, size_t n, std::string &wSaida) {
  wSaida.clear();
  do {
    const size_t k = std::min<size_t>(n, 65535);
    const char h[5] = {0, char(k & 0xFF), char(k >> 8), char(~k & 0xFF), char((~k >> 8) & 0xFF)};
    wSaida.append(h, 5);
    wSaida.append(d, k);
    d += k;
    n -= k;
  } while (n > 0);
}

}  // namespace

bool Percorrer_Deflate(const uint8_t *wDados, size_t wTamanho, uint64_t &wUltimo_Bloco, uint64_t &wFim,
                       uint64_t &wInflado) {
  static const TFixos wFixos;
  TBits b{wDados, wTamanho};
  THuffman wLiterais, wDistancias;
  wInflado = 0;
  for (;;) {
    const uint64_t wInicio = b.wPos;
    const bool wFinal = b.Ler(1) != 0;
    const uint32_t wTipo = b.Ler(2);
    if (wTipo == 0) {
      b.wPos = (b.wPos + 7) & ~uint64_t(7);
      const uint32_t wLen = b.Ler(16), wNlen = b.Ler(16);
      if ((wLen ^ 0xFFFF) != wNlen) return false;
      b.wPos += uint64_t(wLen) * 8;
      wInflado += wLen;
    } else if (wTipo == 1) {
      if (!Percorrer_Codigos(b, wFixos.wLiterais, wFixos.wDistancias, wInflado)) return false;
    } else if (wTipo == 2) {
      if (!Cabecalho_Dinamico(b, wLiterais, wDistancias) || !Percorrer_Codigos(b, wLiterais, wDistancias, wInflado))
        return false;
    } else {
      return false;
    }
    if (b.Passou()) return false;
    if (wFinal) {
      wUltimo_Bloco = wInicio;
      wFim = b.wPos;
      return (wFim + 7) / 8 == wTamanho;
    }
  }
}

bool Comprimir_Peca(const char *wDados, size_t wTamanho, int wNivel, bool wUltima, std::string &wSaida) {
  libdeflate_compressor *c = Compressor(wNivel);
  if (!c) return false;
  wSaida.resize(libdeflate_deflate_compress_bound(c, wTamanho) + 6);
  const size_t n = libdeflate_deflate_compress(c, wDados, wTamanho, wSaida.data(), wSaida.size() - 6);
  if (n == 0) {  // cannot happen within the bound
    Armazenar(wDados, wTamanho, wSaida);
    if (wUltima) wSaida.append("\x03\x00", 2);  // an empty final block of fixed codes
    return true;
  }
  wSaida.resize(n);
  if (wUltima) return true;
  uint64_t wUltimo = 0, wFim = 0, wInflado = 0;
  if (!Percorrer_Deflate(reinterpret_cast<const uint8_t *>(wSaida.data()), n, wUltimo, wFim, wInflado) ||
      wInflado != wTamanho) {
    Armazenar(wDados, wTamanho, wSaida);
    return true;
  }
  auto *u = reinterpret_cast<uint8_t *>(wSaida.data());
  u[wUltimo >> 3] &= uint8_t(~(1u << (wUltimo & 7)));  // no longer the final block
  const unsigned r = unsigned(wFim & 7);
  if (r) u[n - 1] &= uint8_t((1u << r) - 1);  // the padding after the block: zeros
  // An empty stored block: its three header bits (zeros) fit in the last byte when at most five of its
  // bits are used; otherwise they begin a byte of their own. Then LEN 0 and NLEN 0xFFFF.
  if (r == 0 || r >= 6) wSaida.push_back('\0');
  wSaida.append("\x00\x00\xFF\xFF", 4);
  return true;
}

}  // namespace wb
