// Streaming zip writer: local header, raw deflate data, then the CRC and sizes patched into the local
// header; the central directory and its end record at the close. An entry's bytes are deflated in
// pieces of 1 MiB by libdeflate on other threads while the next ones arrive, and written in order as
// one stream (wb_Deflate_Pecas.h).
#include "workbook/package/wb_Zip_Escrita.h"

#include <libdeflate.h>
#include <zlib.h>

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>

#include "workbook/package/wb_Deflate_Pecas.h"

namespace wb {

namespace {

constexpr uint16_t cData_Dos = (0 << 9) | (1 << 5) | 2;  // 1980-01-02, the fixed date of every entry
constexpr uint16_t cHora_Dos = 0;
constexpr uint16_t cFlag_Utf8 = 1 << 11;
constexpr uint16_t cDeflate = 8;
constexpr uint16_t cVersao = 20;
constexpr qint64 cLimite_32 = 0xFFFFFFFFLL;
constexpr size_t cPeca = 1 << 20;

// Threads of their own, so that a save never waits on work queued behind its own caller.
QThreadPool &Linhas_Compressao() {
  static QThreadPool *p = [] {
    auto *t = new QThreadPool;
    t->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    return t;
  }();
  return *p;
}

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
  struct TPronta {
    std::string wComprimida;
    uint32_t wCrc = 0;
    size_t wTamanho = 0;
    bool wOk = false;
  };
  std::string wPeca;  // what arrived of the current piece
  std::deque<std::future<TPronta>> wFila;  // pieces being deflated, oldest first

  static TPronta Comprimir(const std::string &d, int wNivel, bool wUltima) {
    TPronta r;
    r.wTamanho = d.size();
    r.wCrc = libdeflate_crc32(0, d.data(), d.size());
    r.wOk = Comprimir_Peca(d.data(), d.size(), wNivel, wUltima, r.wComprimida);
    return r;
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
  wZ->wPeca.clear();
  wEntradas.push_back(std::move(e));
  wAberta = true;
  return true;
}

bool TGravador_Zip::Escrever(std::string_view wDados) {
  if (!wErro.isEmpty()) return false;
  if (!wAberta) return Falhar(QStringLiteral("Escrita fora de uma entrada do arquivo."));
  TEntrada &e = wEntradas.back();
  e.wTamanho += qint64(wDados.size());
  if (e.wTamanho > cLimite_32) return Falhar(QStringLiteral("Uma parte da pasta de trabalho passa de 4 GiB."));
  while (!wDados.empty()) {
    const size_t k = std::min(wDados.size(), cPeca - wZ->wPeca.size());
    if (wZ->wPeca.capacity() < cPeca) wZ->wPeca.reserve(cPeca);
    wZ->wPeca.append(wDados.data(), k);
    wDados.remove_prefix(k);
    if (wZ->wPeca.size() == cPeca && !Enviar_Peca(false)) return false;
  }
  return true;
}

bool TGravador_Zip::Enviar_Peca(bool wUltima) {
  auto wDados = std::make_shared<std::string>(std::move(wZ->wPeca));
  wZ->wPeca = std::string();
  auto wPromessa = std::make_shared<std::promise<TDeflate::TPronta>>();
  wZ->wFila.push_back(wPromessa->get_future());
  if (wUltima && wZ->wFila.size() == 1) {  // a piece alone (most entries): no thread needed
    wPromessa->set_value(TDeflate::Comprimir(*wDados, wNivel, true));
  } else {
    Linhas_Compressao().start([wDados, wPromessa, n = wNivel, wUltima] {
      wPromessa->set_value(TDeflate::Comprimir(*wDados, n, wUltima));
    });
  }
  const size_t wMaximo = size_t(Linhas_Compressao().maxThreadCount()) + 1;
  while (wZ->wFila.size() > (wUltima ? 0 : wMaximo))
    if (!Gravar_Peca()) return false;
  return true;
}

bool TGravador_Zip::Gravar_Peca() {
  const TDeflate::TPronta r = wZ->wFila.front().get();
  wZ->wFila.pop_front();
  if (!r.wOk) return Falhar(QStringLiteral("Sem memória para gravar a pasta de trabalho."));
  TEntrada &e = wEntradas.back();
  e.wCrc = uint32_t(crc32_combine(e.wCrc, r.wCrc, z_off_t(r.wTamanho)));
  e.wCompactado += qint64(r.wComprimida.size());
  return Gravar(r.wComprimida.data(), qint64(r.wComprimida.size()));
}

bool TGravador_Zip::Terminar() {
  if (!wErro.isEmpty()) return false;
  if (!wAberta) return true;
  wAberta = false;
  if (!Enviar_Peca(true)) return false;
  TEntrada &e = wEntradas.back();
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
