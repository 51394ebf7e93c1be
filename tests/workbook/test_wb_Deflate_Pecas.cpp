// Pieces of one deflate stream: joined, they inflate through zlib (a reader independent of the
// compressor) to the bytes given, whatever the content (text, incompressible, runs), the level and the
// size of the pieces; the walk over a piece finds its end without falling back to stored blocks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "workbook/package/wb_Deflate_Pecas.h"

using namespace wb;

namespace {

std::string Inflar_Zlib(const std::string &z, bool &wOk) {
  z_stream s{};
  wOk = false;
  if (inflateInit2(&s, -15) != Z_OK) return {};
  std::string r;
  char b[65536];
  s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(z.data()));
  s.avail_in = uInt(z.size());
  int k;
  do {
    s.next_out = reinterpret_cast<Bytef *>(b);
    s.avail_out = sizeof b;
    k = inflate(&s, Z_NO_FLUSH);
    r.append(b, sizeof b - s.avail_out);
  } while (k == Z_OK);
  wOk = k == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  return r;
}

enum class TConteudo { Texto, Aleatorio, Misturado, Zeros };

std::string Gerar(TConteudo c, size_t n) {
  std::mt19937 g(42);
  std::string s;
  s.reserve(n + 64);
  while (s.size() < n) {
    const bool wAleatorio = c == TConteudo::Aleatorio || (c == TConteudo::Misturado && (s.size() / 70000) % 3 == 1);
    if (c == TConteudo::Zeros)
      s.push_back('\0');
    else if (wAleatorio)
      s.push_back(char(g()));
    else
      s += "<c r=\"A" + std::to_string(s.size() % 99991) + "\" s=\"3\"><v>" + std::to_string(g() % 100000) + "</v></c>";
  }
  s.resize(n);
  return s;
}

struct TCaso {
  const char *wNome;
  TConteudo wConteudo;
  size_t wTamanho, wPeca;
  int wNivel;
};

class Deflate_Pecas : public testing::TestWithParam<TCaso> {};

TEST_P(Deflate_Pecas, JuntasInflamAoOriginal) {
  const TCaso &k = GetParam();
  const std::string d = Gerar(k.wConteudo, k.wTamanho);
  std::string z, p;
  for (size_t i = 0; i < d.size() || i == 0; i += k.wPeca) {
    const size_t n = std::min(k.wPeca, d.size() - i);
    const bool wUltima = i + n >= d.size();
    ASSERT_TRUE(Comprimir_Peca(d.data() + i, n, k.wNivel, wUltima, p));
    if (!wUltima && k.wConteudo != TConteudo::Aleatorio) {
      EXPECT_LT(p.size(), n / 2) << "piece at " << i << " went out stored, not compressed";
    }
    z += p;
    if (wUltima) break;
  }
  bool wOk;
  const std::string r = Inflar_Zlib(z, wOk);
  EXPECT_TRUE(wOk);
  EXPECT_EQ(r.size(), d.size());
  EXPECT_TRUE(r == d);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Deflate_Pecas,
    testing::Values(TCaso{"vazio", TConteudo::Texto, 0, 1 << 20, 6}, TCaso{"um_byte", TConteudo::Texto, 1, 1 << 20, 6},
                    TCaso{"texto_muitas_pecas", TConteudo::Texto, 3 << 20, 100003, 6},
                    TCaso{"texto_nivel_1", TConteudo::Texto, 1 << 20, 65537, 1},
                    TCaso{"texto_nivel_12", TConteudo::Texto, 600000, 99999, 12},
                    TCaso{"aleatorio", TConteudo::Aleatorio, 500000, 77777, 6},
                    TCaso{"misturado", TConteudo::Misturado, 2 << 20, 1 << 20, 6},
                    TCaso{"zeros", TConteudo::Zeros, 5 << 20, 1 << 20, 6}),
    [](const auto &i) { return std::string(i.param.wNome); });

// The walk over libdeflate's streams of many sizes: it ends in the last byte and counts the inflated
// bytes; a stream cut short or with a bad block type is refused.
TEST(Deflate_Percurso, AchaOFimEContaOsBytes) {
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(300), size_t(5000), size_t(123457), size_t(1 << 20)}) {
    for (TConteudo c : {TConteudo::Texto, TConteudo::Misturado}) {
      const std::string d = Gerar(c, n);
      std::string z;
      ASSERT_TRUE(Comprimir_Peca(d.data(), d.size(), 6, true, z));
      uint64_t u = 0, f = 0, i = 0;
      ASSERT_TRUE(Percorrer_Deflate(reinterpret_cast<const uint8_t *>(z.data()), z.size(), u, f, i)) << n;
      EXPECT_EQ(i, n);
      EXPECT_EQ((f + 7) / 8, z.size());
      EXPECT_LT(u, f);
      if (n >= 5000) {
        EXPECT_FALSE(Percorrer_Deflate(reinterpret_cast<const uint8_t *>(z.data()), z.size() / 2, u, f, i)) << n;
      }
    }
  }
  const uint8_t wTipo_Invalido[] = {0x07, 0x00};  // final block of type 3
  uint64_t u, f, i;
  EXPECT_FALSE(Percorrer_Deflate(wTipo_Invalido, sizeof wTipo_Invalido, u, f, i));
}

}  // namespace
