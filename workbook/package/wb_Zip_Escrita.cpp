// Streaming zip writer: local header, raw deflate data, then the CRC and sizes patched into the local
// header; the central directory and its end record at the close.
#include "workbook/package/wb_Zip_Escrita.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace wb {

namespace {

constexpr uint16_t cData_Dos = (0 << 9) | (1 << 5) | 2;  // 1980-01-02, the fixed date of every entry
constexpr uint16_t cHora_Dos = 0;
constexpr uint16_t cFlag_Utf8 = 1 << 11;
constexpr uint16_t cDeflate = 8;
constexpr uint16_t cVersao = 20;
constexpr qint64 cLimite_32 = 0xFFFFFFFFLL;

void Le16(std::string &b, uint16_t v) {
  b += char(v & 0xFF);
  b += char(v >> 8);
}
void Le32(std::string &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

struct TGravador_Zip::TEntrada {
  QByteArray wNome;
  qint64 wPosicao = 0;  // of the local header
  uint32_t wCrc = 0;
  qint64 wCompactado = 0, wTamanho = 0;
};

struct TGravador_Zip::TDeflate {
  z_stream z{};
  bool wIniciado = false;
  ~TDeflate() {
    if (wIniciado) deflateEnd(&z);
  }
};

TGravador_Zip::TGravador_Zip(QIODevice &wSaida, int wNivel)
    : wSaida(wSaida), wNivel(std::clamp(wNivel, 1, 9)), wZ(std::make_unique<TDeflate>()) {}

TGravador_Zip::~TGravador_Zip() = default;

bool TGravador_Zip::Falhar(const QString &wTexto) {
  if (wErro.isEmpty()) wErro = wTexto;
  return false;
}

// A short write is followed by another for the rest, so that the device's own cause (disk full, file
// too large) is what gets reported, not an unexplained short count.
bool TGravador_Zip::Gravar(const void *d, qint64 n) {
  const char *p = static_cast<const char *>(d);
  while (n > 0) {
    errno = 0;
    const qint64 r = wSaida.write(p, n);
    if (r <= 0) {
      QString e = wSaida.errorString();
      if (errno != 0 && (e.isEmpty() || e == QLatin1String("Unknown error"))) e = QString::fromLocal8Bit(std::strerror(errno));
      return Falhar(e.isEmpty() ? QStringLiteral("Não foi possível gravar o arquivo.") : e);
    }
    p += r;
    n -= r;
  }
  return true;
}

bool TGravador_Zip::Iniciar(const QString &wCaminho) {
  if (!wErro.isEmpty()) return false;
  if (wAberta && !Terminar()) return false;
  if (wEntradas.size() >= 0xFFFF) return Falhar(QStringLiteral("A pasta de trabalho tem entradas demais."));
  TEntrada e;
  e.wNome = wCaminho.toUtf8();
  e.wPosicao = wSaida.pos();
  if (e.wPosicao > cLimite_32) return Falhar(QStringLiteral("A pasta de trabalho passa de 4 GiB."));
  std::string h;
  Le32(h, 0x04034b50);
  Le16(h, cVersao);
  Le16(h, cFlag_Utf8);
  Le16(h, cDeflate);
  Le16(h, cHora_Dos);
  Le16(h, cData_Dos);
  Le32(h, 0);  // CRC, compressed and uncompressed sizes: written when the entry ends
  Le32(h, 0);
  Le32(h, 0);
  Le16(h, uint16_t(e.wNome.size()));
  Le16(h, 0);
  h.append(e.wNome.constData(), size_t(e.wNome.size()));
  if (!Gravar(h.data(), qint64(h.size()))) return false;
  if (!wZ->wIniciado) {
    if (deflateInit2(&wZ->z, wNivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return Falhar(QStringLiteral("Sem memória para gravar a pasta de trabalho."));
    wZ->wIniciado = true;
  } else {
    deflateReset(&wZ->z);
  }
  wEntradas.push_back(std::move(e));
  wAberta = true;
  return true;
}

bool TGravador_Zip::Escrever(std::string_view wDados) {
  if (!wErro.isEmpty()) return false;
  if (!wAberta) return Falhar(QStringLiteral("Escrita fora de uma entrada do arquivo."));
  TEntrada &e = wEntradas.back();
  e.wCrc = uint32_t(crc32_z(e.wCrc, reinterpret_cast<const Bytef *>(wDados.data()), wDados.size()));
  e.wTamanho += qint64(wDados.size());
  if (e.wTamanho > cLimite_32) return Falhar(QStringLiteral("Uma parte da pasta de trabalho passa de 4 GiB."));
  unsigned char wSaida_Z[65536];
  z_stream &z = wZ->z;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(wDados.data()));
  z.avail_in = uInt(wDados.size());
  do {
    z.next_out = wSaida_Z;
    z.avail_out = sizeof wSaida_Z;
    deflate(&z, Z_NO_FLUSH);
    const qint64 n = qint64(sizeof wSaida_Z - z.avail_out);
    e.wCompactado += n;
    if (!Gravar(wSaida_Z, n)) return false;
  } while (z.avail_in > 0 || z.avail_out == 0);
  return true;
}

bool TGravador_Zip::Terminar() {
  if (!wErro.isEmpty()) return false;
  if (!wAberta) return true;
  wAberta = false;
  TEntrada &e = wEntradas.back();
  unsigned char wSaida_Z[65536];
  z_stream &z = wZ->z;
  z.next_in = nullptr;
  z.avail_in = 0;
  int r;
  do {
    z.next_out = wSaida_Z;
    z.avail_out = sizeof wSaida_Z;
    r = deflate(&z, Z_FINISH);
    const qint64 n = qint64(sizeof wSaida_Z - z.avail_out);
    e.wCompactado += n;
    if (!Gravar(wSaida_Z, n)) return false;
  } while (r == Z_OK);
  if (r != Z_STREAM_END) return Falhar(QStringLiteral("Não foi possível compactar a pasta de trabalho."));
  if (e.wCompactado > cLimite_32) return Falhar(QStringLiteral("Uma parte da pasta de trabalho passa de 4 GiB."));
  const qint64 wFim = wSaida.pos();
  std::string h;
  Le32(h, e.wCrc);
  Le32(h, uint32_t(e.wCompactado));
  Le32(h, uint32_t(e.wTamanho));
  if (!wSaida.seek(e.wPosicao + 14) || !Gravar(h.data(), qint64(h.size())) || !wSaida.seek(wFim))
    return Falhar(wErro.isEmpty() ? QStringLiteral("Não foi possível gravar o arquivo.") : wErro);
  return true;
}

bool TGravador_Zip::Fechar() {
  if (!Terminar()) return false;
  const qint64 wInicio = wSaida.pos();
  std::string c;
  for (const TEntrada &e : wEntradas) {
    Le32(c, 0x02014b50);
    Le16(c, cVersao);
    Le16(c, cVersao);
    Le16(c, cFlag_Utf8);
    Le16(c, cDeflate);
    Le16(c, cHora_Dos);
    Le16(c, cData_Dos);
    Le32(c, e.wCrc);
    Le32(c, uint32_t(e.wCompactado));
    Le32(c, uint32_t(e.wTamanho));
    Le16(c, uint16_t(e.wNome.size()));
    Le16(c, 0);  // extra
    Le16(c, 0);  // comment
    Le16(c, 0);  // disk
    Le16(c, 0);  // internal attributes
    Le32(c, 0);  // external attributes
    Le32(c, uint32_t(e.wPosicao));
    c.append(e.wNome.constData(), size_t(e.wNome.size()));
  }
  if (wInicio + qint64(c.size()) > cLimite_32) return Falhar(QStringLiteral("A pasta de trabalho passa de 4 GiB."));
  Le32(c, 0x06054b50);
  Le16(c, 0);
  Le16(c, 0);
  Le16(c, uint16_t(wEntradas.size()));
  Le16(c, uint16_t(wEntradas.size()));
  Le32(c, 0);  // the directory's size, set below
  Le32(c, uint32_t(wInicio));
  Le16(c, 0);
  // It counts the entries' records, not the end record (22 bytes).
  const uint32_t wTamanho_Diretorio = uint32_t(c.size() - 22);
  for (int i = 0; i < 4; ++i) c[c.size() - 10 + size_t(i)] = char((wTamanho_Diretorio >> (8 * i)) & 0xFF);
  return Gravar(c.data(), qint64(c.size()));
}

}  // namespace wb
