// Zip archive in memory: libzip reads every entry with size limits (deflated ones inflated by libdeflate
// from their stored bytes); the streaming writer of wb_Zip_Escrita.h writes them all deflated.
#include "workbook/package/wb_Pacote.h"

#include <libdeflate.h>
#include <zip.h>

#include <QBuffer>
#include <algorithm>
#include <memory>

#include "workbook/package/wb_Zip_Escrita.h"

namespace wb {

namespace {

const char cAssinatura_Ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

QString Texto_Erro_Zip(zip_error_t *e) { return QString::fromUtf8(zip_error_strerror(e)); }

// A deflated entry: its stored bytes read raw and inflated to exactly the size the archive gives, with the
// CRC it gives. False when any of that fails.
bool Inflar_Entrada(zip_t *za, zip_uint64_t i, const zip_stat_t &st, libdeflate_decompressor *z, QByteArray &d) {
  // ZIP_FL_COMPRESSED makes libzip hand back the entry's bytes as stored, without inflating them,
  // so that libdeflate can inflate them in one call.
  zip_file_t *f = zip_fopen_index(za, i, ZIP_FL_COMPRESSED);
  if (!f) return false;
  QByteArray c(qsizetype(st.comp_size), Qt::Uninitialized);
  zip_int64_t lidos = 0;
  // zip_fread may return fewer bytes than asked, so it loops until comp_size bytes are in; a
  // return of zero or less stops the loop, and the count check below then fails.
  while (lidos < zip_int64_t(st.comp_size)) {
    const zip_int64_t r = zip_fread(f, c.data() + lidos, st.comp_size - zip_uint64_t(lidos));
    if (r <= 0) break;
    lidos += r;
  }
  zip_fclose(f);
  if (lidos != zip_int64_t(st.comp_size)) return false;
  d = QByteArray(qsizetype(st.size), Qt::Uninitialized);
  // The output buffer is exactly st.size long and the actual-size out-parameter is null, so
  // libdeflate reports failure unless the stream inflates to exactly that many bytes.
  if (libdeflate_deflate_decompress(z, c.constData(), size_t(c.size()), d.data(), size_t(d.size()), nullptr) !=
      LIBDEFLATE_SUCCESS)
    return false;
  // A CRC mismatch rejects the entry even when it inflated to the right size.
  return libdeflate_crc32(0, d.constData(), size_t(d.size())) == st.crc;
}

}  // namespace

TResultado<TPacote> TPacote::Ler(const QByteArray &wBytes) {
  using R = TResultado<TPacote>;
  // The 8-byte OLE2 signature is tested before the "PK" check, so that an .xls file gets its own
  // message.
  if (wBytes.startsWith(QByteArray(cAssinatura_Ole2, 8)))
    return R::Falha(QStringLiteral(
        "O arquivo é uma planilha .xls (formato antigo), que não é aceita: salve-a como pasta de trabalho .xlsx."));
  if (!wBytes.startsWith("PK")) return R::Falha(QStringLiteral("O arquivo não é uma pasta de trabalho .xlsx."));
  zip_error_t e;
  zip_error_init(&e);
  // The 0 argument tells libzip not to free the buffer, so wBytes stays the caller's. It must
  // outlive za, and it does, since za is discarded before Ler returns.
  zip_source_t *src = zip_source_buffer_create(wBytes.constData(), zip_uint64_t(wBytes.size()), 0, &e);
  if (!src) {
    QString t = Texto_Erro_Zip(&e);
    zip_error_fini(&e);
    return R::Falha(QStringLiteral("O arquivo não é uma pasta de trabalho .xlsx (%1).").arg(t));
  }
  zip_t *za = zip_open_from_source(src, ZIP_RDONLY, &e);
  if (!za) {
    QString t = Texto_Erro_Zip(&e);
    // When opening fails, the source is still the caller's and is freed here; once opening
    // succeeds, za owns it.
    zip_source_free(src);
    zip_error_fini(&e);
    return R::Falha(QStringLiteral("O arquivo não é uma pasta de trabalho .xlsx (%1).").arg(t));
  }
  zip_error_fini(&e);
  // zip_discard closes the read-only archive without writing anything, and the guard does this on
  // every return path below.
  std::unique_ptr<zip_t, decltype(&zip_discard)> wZip(za, &zip_discard);
  zip_int64_t n = zip_get_num_entries(za, 0);
  // The count is checked before any entry is read, so a directory that claims more than
  // cLimite_Entradas entries fails without allocating for them.
  if (n < 0 || n > cLimite_Entradas)
    return R::Falha(QStringLiteral("A pasta de trabalho tem entradas demais (%1).").arg(n));
  TPacote p;
  qint64 wTotal = 0;
  // One decompressor serves every deflated entry of the archive.
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> wDescompressor(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  if (!wDescompressor) return R::Falha(QStringLiteral("Memória insuficiente para abrir a pasta de trabalho."));
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Name and size must be known, because the buffers below are allocated to the declared size.
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return R::Falha(QStringLiteral("A pasta de trabalho está danificada (entrada %1).").arg(i));
    QString wNome = QString::fromUtf8(st.name);
    // Folder entries carry no data and do not count toward the byte limit.
    if (wNome.endsWith(u'/')) continue;  // folder entry
    // Checked before any allocation, from the declared sizes. The first test keeps the cast to
    // qint64 in range, and the second bounds the sum: entries of 200 MiB and 100 MiB each pass
    // alone, but the second brings the total to 300 MiB and fails.
    if (st.size > zip_uint64_t(cLimite_Bytes) || wTotal + qint64(st.size) > cLimite_Bytes)
      return R::Falha(QStringLiteral("A pasta de trabalho excede o limite de 256 MiB descompactados."));
    wTotal += qint64(st.size);
    // Paths are kept without a leading slash, the form that Dados, Definir and Remover search for.
    if (wNome.startsWith(u'/')) wNome.remove(0, 1);
    // deflated entries: their bytes as stored, inflated by libdeflate in one call (two to three times
    // zlib's streaming inflate) and checked against their CRC
    const zip_uint64_t wValidos = ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    // The fast path needs every stat it reads to be valid, plain deflate without encryption, and a
    // stored size no larger than the whole input; that last test bounds the buffer Inflar_Entrada
    // allocates.
    if ((st.valid & wValidos) == wValidos && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE &&
        st.comp_size <= zip_uint64_t(wBytes.size())) {
      QByteArray d;
      if (!Inflar_Entrada(za, zip_uint64_t(i), st, wDescompressor.get(), d))
        return R::Falha(QStringLiteral("A pasta de trabalho está danificada (%1).").arg(wNome));
      p.wEntradas.push_back(TEntrada_Pacote{wNome, std::move(d)});
      continue;
    }
    // Any other entry (stored, another method, encrypted, or with stats missing) goes through
    // libzip's own decoding.
    zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!f) return R::Falha(QStringLiteral("A pasta de trabalho está danificada (%1).").arg(wNome));
    QByteArray d(qsizetype(st.size), Qt::Uninitialized);
    zip_int64_t lidos = 0;
    while (lidos < zip_int64_t(st.size)) {
      zip_int64_t r = zip_fread(f, d.data() + lidos, st.size - zip_uint64_t(lidos));
      if (r <= 0) break;
      lidos += r;
    }
    char wExtra;
    // After exactly st.size bytes, one more read must give nothing, so an entry whose data runs
    // past its declared size is refused rather than cut short.
    zip_int64_t wMais = lidos == zip_int64_t(st.size) ? zip_fread(f, &wExtra, 1) : 0;
    zip_fclose(f);
    if (lidos != zip_int64_t(st.size) || wMais != 0)
      return R::Falha(QStringLiteral("A pasta de trabalho está danificada (%1).").arg(wNome));
    // Entries keep archive order. A duplicate name is kept too, and lookups find its first copy.
    p.wEntradas.push_back(TEntrada_Pacote{wNome, std::move(d)});
  }
  return R::Sucesso(std::move(p));
}

TResultado<QByteArray> TPacote::Gravar(int wNivel) const {
  using R = TResultado<QByteArray>;
  QByteArray wSaida;
  QBuffer b(&wSaida);
  b.open(QIODevice::WriteOnly);
  // A QBuffer is seekable, as the zip writer needs in order to patch each local header.
  if (TStatus s = Gravar_Em(b, wNivel); !s.Ok()) return R::Falha(s.wErro);
  b.close();
  return R::Sucesso(std::move(wSaida));
}

TStatus TPacote::Gravar_Em(QIODevice &wSaida, int wNivel, const TGerador &wGerar) const {
  TGravador_Zip z(wSaida, wNivel);
  const TDestino wDestino = [&z](std::string_view d) { z.Escrever(d); };
  for (const TEntrada_Pacote &t : wEntradas) {
    // A failed start or end stops the loop. The writer keeps its first error, so Fechar below
    // fails too and Erro reports that error.
    if (!z.Iniciar(t.wCaminho)) break;
    // Without a generator, or when the generator declines the path, the bytes held in the entry
    // are written.
    if (!wGerar || !wGerar(t.wCaminho, wDestino))
      z.Escrever(std::string_view(t.wDados.constData(), size_t(t.wDados.size())));
    if (!z.Terminar()) break;
  }
  if (z.Fechar()) return TStatus::Sucesso();
  return TStatus::Falha(QStringLiteral("Não foi possível gravar a pasta de trabalho (%1).").arg(z.Erro()));
}

// Linear scan; with duplicate paths, the first one wins.
const QByteArray *TPacote::Dados(const QString &wCaminho) const {
  for (const TEntrada_Pacote &e : wEntradas)
    if (e.wCaminho.compare(wCaminho, Qt::CaseInsensitive) == 0) return &e.wDados;
  return nullptr;
}

// An existing entry keeps its place in archive order and its stored spelling; a new one goes at
// the end.
void TPacote::Definir(const QString &wCaminho, QByteArray wDados) {
  for (TEntrada_Pacote &e : wEntradas)
    if (e.wCaminho.compare(wCaminho, Qt::CaseInsensitive) == 0) {
      e.wDados = std::move(wDados);
      return;
    }
  wEntradas.push_back(TEntrada_Pacote{wCaminho, std::move(wDados)});
}

// Only the first matching entry is removed; returns false when none matched.
bool TPacote::Remover(const QString &wCaminho) {
  for (auto it = wEntradas.begin(); it != wEntradas.end(); ++it)
    if (it->wCaminho.compare(wCaminho, Qt::CaseInsensitive) == 0) {
      wEntradas.erase(it);
      return true;
    }
  return false;
}

}  // namespace wb
