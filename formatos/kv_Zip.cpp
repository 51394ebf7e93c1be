// ZIP reading and writing over libzip's in-memory sources.
#include "formatos/kv_Zip.h"

#include <zip.h>

#include <algorithm>
#include <cmath>

namespace {

// libzip's cause in Portuguese: its own texts are English and reach the user's dialogs.
QString Texto_Erro_Zip(int wCodigo) {
  // Seek, read and tell failures share one text, as do zlib errors and damaged compressed data,
  // and so do the three encryption and password codes. Any other code is shown with its number.
  switch (wCodigo) {
    case ZIP_ER_MULTIDISK: return QStringLiteral("arquivos divididos em vários volumes não são suportados");
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_TELL: return QStringLiteral("falha na leitura dos dados");
    case ZIP_ER_WRITE: return QStringLiteral("falha na gravação dos dados");
    case ZIP_ER_CRC: return QStringLiteral("o conteúdo de uma entrada não confere com a sua soma de verificação (CRC)");
    case ZIP_ER_NOENT: return QStringLiteral("a entrada não existe");
    case ZIP_ER_EXISTS: return QStringLiteral("há duas entradas com o mesmo nome");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("os dados compactados de uma entrada estão danificados");
    case ZIP_ER_MEMORY: return QStringLiteral("memória insuficiente");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("o método de compressão de uma entrada não é suportado");
    case ZIP_ER_EOF: return QStringLiteral("o arquivo termina antes do esperado");
    case ZIP_ER_NOZIP: return QStringLiteral("os dados não formam um arquivo ZIP");
    case ZIP_ER_INCONS: return QStringLiteral("a estrutura do arquivo ZIP é inconsistente");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("entradas protegidas por senha não são suportadas");
    case ZIP_ER_CANCELLED: return QStringLiteral("operação cancelada");
    default: return QStringLiteral("erro interno da biblioteca ZIP (código %1)").arg(wCodigo);
  }
}

// Only the libzip code is used; the system half of zip_error_t is ignored.
QString Erro_Zip(zip_error_t *wErro) { return Texto_Erro_Zip(zip_error_code_zip(wErro)); }
QString Erro_Zip(zip_t *wArquivo) { return Erro_Zip(zip_get_error(wArquivo)); }

// 1536 as "1,5 KiB", 200 MiB as "200 MiB".
QString Tamanho_Legivel(qint64 n) {
  const auto Forma = [](double x, const char *u) {
    return QString::number(x, 'f', x == std::floor(x) ? 0 : 1).replace(u'.', u',') + QLatin1Char(' ') +
           QString::fromLatin1(u);
  };
  // A quotient that is not whole keeps one decimal with a comma: 1048575 bytes is 1023.999 KiB,
  // printed as "1024,0 KiB".
  if (n >= (qint64(1) << 20)) return Forma(double(n) / (1 << 20), "MiB");
  if (n >= 1024) return Forma(double(n) / 1024, "KiB");
  return QStringLiteral("%1 bytes").arg(n);
}

const QString cPrefixo_Erro = QStringLiteral("Arquivo compactado inválido: ");

// An archive without entries: only the end-of-central-directory record.
QByteArray Zip_Vazio() {
  QByteArray wBytes(22, '\0');
  wBytes[0] = 'P';
  wBytes[1] = 'K';
  wBytes[2] = 5;
  wBytes[3] = 6;
  return wBytes;
}

}  // namespace

TResultado<QByteArray> Gravar_Zip(const QList<TEntrada_Zip> &wEntradas) {
  using R = TResultado<QByteArray>;
  // An empty list never reaches libzip; it gets the fixed 22-byte record.
  if (wEntradas.isEmpty()) return R::Sucesso(Zip_Vazio());
  zip_error_t wErro;
  zip_error_init(&wErro);
  // The archive is written into this growable in-memory source, which starts empty.
  zip_source_t *wFonte = zip_source_buffer_create(nullptr, 0, 0, &wErro);
  if (!wFonte) return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  zip_t *wArquivo = zip_open_from_source(wFonte, ZIP_TRUNCATE, &wErro);
  if (!wArquivo) {
    zip_source_free(wFonte);
    return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  }
  zip_source_keep(wFonte);  // the bytes are read from it after zip_close
  // Each failure after the open discards the unwritten archive and drops the extra source
  // reference taken above.
  auto wFalhar = [&](const QString &wTexto) {
    zip_discard(wArquivo);
    zip_source_free(wFonte);
    return R::Falha(cPrefixo_Erro + wTexto);
  };
  for (const TEntrada_Zip &wEntrada : wEntradas) {
    // The entry's bytes stay alive in wEntradas until zip_close has written them.
    zip_source_t *wDados = zip_source_buffer(wArquivo, wEntrada.wDados.constData(), wEntrada.wDados.size(), 0);
    if (!wDados) return wFalhar(Erro_Zip(wArquivo));
    // When the add fails, the archive has not taken wDados, so it is freed here; after a
    // successful add the archive owns it.
    const zip_int64_t wIndice = zip_file_add(wArquivo, wEntrada.wNome.toUtf8().constData(), wDados, ZIP_FL_ENC_GUESS);
    if (wIndice < 0) {
      zip_source_free(wDados);
      return wFalhar(Erro_Zip(wArquivo));
    }
    // A level of 0 asks libzip for deflate's default level.
    if (zip_set_file_compression(wArquivo, zip_uint64_t(wIndice), ZIP_CM_DEFLATE, 0) != 0)
      return wFalhar(Erro_Zip(wArquivo));
  }
  if (zip_close(wArquivo) != 0) return wFalhar(Erro_Zip(wArquivo));

  QByteArray wBytes;
  zip_stat_t wStat;
  // The written archive is read back whole from the kept source. A size of cLimite_Zip or more is
  // refused rather than allocated.
  bool wOk = zip_source_stat(wFonte, &wStat) == 0 && (wStat.valid & ZIP_STAT_SIZE) &&
             wStat.size < quint64(cLimite_Zip) && zip_source_open(wFonte) == 0;
  if (wOk) {
    wBytes.resize(qsizetype(wStat.size));
    wOk = zip_source_read(wFonte, wBytes.data(), wStat.size) == zip_int64_t(wStat.size);
    zip_source_close(wFonte);
  }
  // Releases the reference kept before zip_close, on success and on failure alike.
  zip_source_free(wFonte);
  if (!wOk) return R::Falha(cPrefixo_Erro + QStringLiteral("falha ao montar o arquivo em memória"));
  return R::Sucesso(wBytes);
}

TResultado<std::shared_ptr<TLeitor_Zip>> TLeitor_Zip::Abrir(const QByteArray &wBytes) {
  using R = TResultado<std::shared_ptr<TLeitor_Zip>>;
  if (wBytes.isEmpty()) return R::Falha(cPrefixo_Erro + QStringLiteral("não há dados"));
  // The constructor is private, so a reader exists only through Abrir and always inside a
  // shared_ptr.
  std::shared_ptr<TLeitor_Zip> wLeitor(new TLeitor_Zip());
  wLeitor->wBytes = wBytes;
  // The buffer source reads straight from wBytes' data without copying it, so detach gives the
  // reader a buffer that the caller's array cannot change or free.
  wLeitor->wBytes.detach();
  zip_error_t wErro;
  zip_error_init(&wErro);
  zip_source_t *wFonte = zip_source_buffer_create(wLeitor->wBytes.constData(), wLeitor->wBytes.size(), 0, &wErro);
  if (!wFonte) return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  zip_source_keep(wFonte);  // a second open may be needed
  // The first open checks consistency; only a duplicate-name error leads to the second, unchecked
  // open.
  wLeitor->wArquivo = zip_open_from_source(wFonte, ZIP_RDONLY | ZIP_CHECKCONS, &wErro);
  if (!wLeitor->wArquivo && zip_error_code_zip(&wErro) == ZIP_ER_EXISTS) {
    // Two entries of one name: entries are found by name, and the first of them is the one read.
    zip_error_fini(&wErro);
    zip_error_init(&wErro);
    wLeitor->wArquivo = zip_open_from_source(wFonte, ZIP_RDONLY, &wErro);
  }
  zip_source_free(wFonte);  // the reference kept above; the archive holds the other one
  if (!wLeitor->wArquivo) {
    // A failed open left the source untaken, so this drops its last reference.
    zip_source_free(wFonte);
    const QString wTexto = Erro_Zip(&wErro);
    zip_error_fini(&wErro);
    return R::Falha(cPrefixo_Erro + wTexto);
  }
  // wNomes is filled by index, with an unreadable name stored as an empty string, so a name's
  // position in wNomes is its libzip index. Possui, Tamanho and Ler rely on this, and indexOf
  // finds the first of any duplicate names.
  const zip_int64_t wQuantidade = zip_get_num_entries(wLeitor->wArquivo, 0);
  for (zip_int64_t i = 0; i < wQuantidade; ++i) {
    const char *wNome = zip_get_name(wLeitor->wArquivo, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    wLeitor->wNomes.append(wNome ? QString::fromUtf8(wNome) : QString());
  }
  return R::Sucesso(wLeitor);
}

TLeitor_Zip::~TLeitor_Zip() {
  // zip_discard closes without writing. A reader left over from a failed Abrir has no archive to
  // close.
  if (wArquivo) zip_discard(wArquivo);
}

QStringList TLeitor_Zip::Nomes() const { return wNomes; }

bool TLeitor_Zip::Possui(const QString &wNome) const { return wNomes.contains(wNome); }

qint64 TLeitor_Zip::Tamanho(const QString &wNome) const {
  const qsizetype wIndice = wNomes.indexOf(wNome);
  zip_stat_t wStat;
  zip_stat_init(&wStat);
  if (wIndice < 0 || zip_stat_index(wArquivo, zip_uint64_t(wIndice), 0, &wStat) != 0 || !(wStat.valid & ZIP_STAT_SIZE))
    return -1;
  // Sizes above the limit are clamped to cLimite_Zip + 1, so callers can see "too big" without the
  // declared value.
  return wStat.size > quint64(cLimite_Zip) ? cLimite_Zip + 1 : qint64(wStat.size);
}

TResultado<QByteArray> TLeitor_Zip::Ler(const QString &wNome, qint64 wLimite) const {
  using R = TResultado<QByteArray>;
  const qsizetype wIndice = wNomes.indexOf(wNome);
  if (wIndice < 0) return R::Falha(cPrefixo_Erro + QStringLiteral("a entrada \"%1\" não existe").arg(wNome));
  zip_stat_t wStat;
  zip_stat_init(&wStat);
  if (zip_stat_index(wArquivo, zip_uint64_t(wIndice), 0, &wStat) != 0)
    return R::Falha(cPrefixo_Erro + Erro_Zip(wArquivo));
  // Both sizes must be declared for the ratio check: 1000 compressed bytes allow at most 1000 ×
  // 1032 + 1024 = 1,033,024 inflated bytes.
  const bool wTem_Tamanhos = (wStat.valid & ZIP_STAT_SIZE) && (wStat.valid & ZIP_STAT_COMP_SIZE);
  // Deflate inflates at most about 1032 to 1; a size beyond what the compressed bytes can hold, or
  // beyond what the archive holds at all, is a damaged or hostile entry.
  if (!wTem_Tamanhos || wStat.size > quint64(cLimite_Zip) || wStat.comp_size > quint64(wBytes.size()) ||
      wStat.size > wStat.comp_size * 1032 + 1024)
    return R::Falha(cPrefixo_Erro + QStringLiteral("o tamanho da entrada \"%1\" é inválido").arg(wNome));
  // cLimite_Zip caps the caller's limit, while the message shows the caller's own wLimite.
  if (wStat.size > quint64(std::min(wLimite, cLimite_Zip)))
    return R::Falha(cPrefixo_Erro + QStringLiteral("a entrada \"%1\" tem %2 e excede o limite de %3")
                                        .arg(wNome, Tamanho_Legivel(qint64(wStat.size)), Tamanho_Legivel(wLimite)));
  zip_file_t *wEntrada = zip_fopen_index(wArquivo, zip_uint64_t(wIndice), 0);
  if (!wEntrada) return R::Falha(cPrefixo_Erro + Erro_Zip(wArquivo));
  QByteArray wDados;
  // Reserving at most 1 MiB up front keeps a false declared size from costing memory before any
  // data arrives.
  wDados.reserve(qsizetype(qMin<quint64>(wStat.size, 1 << 20)));
  char wBloco[65536];
  QString wFalha;
  for (;;) {
    const zip_int64_t wLidos = zip_fread(wEntrada, wBloco, sizeof wBloco);
    if (wLidos < 0) {
      wFalha = Erro_Zip(zip_file_get_error(wEntrada));
      break;
    }
    if (wLidos == 0) break;
    // Reading stops as soon as data passes the declared size, so memory never exceeds what the
    // checks above allowed.
    if (quint64(wDados.size()) + quint64(wLidos) > wStat.size) {
      wFalha = QStringLiteral("a entrada \"%1\" é maior que o tamanho declarado").arg(wNome);
      break;
    }
    wDados.append(wBloco, qsizetype(wLidos));
  }
  zip_fclose(wEntrada);
  // A short stream is an error too, so a success always has exactly the declared size.
  if (wFalha.isEmpty() && quint64(wDados.size()) != wStat.size)
    wFalha = QStringLiteral("a entrada \"%1\" está incompleta").arg(wNome);
  if (!wFalha.isEmpty()) return R::Falha(cPrefixo_Erro + wFalha);
  return R::Sucesso(wDados);
}

TResultado<QList<TEntrada_Zip>> Ler_Zip(const QByteArray &wBytes) {
  using R = TResultado<QList<TEntrada_Zip>>;
  auto wLeitor = TLeitor_Zip::Abrir(wBytes);
  if (!wLeitor) return R::Falha(wLeitor.wErro);
  QList<TEntrada_Zip> wEntradas;
  qint64 wTotal = 0;
  for (const QString &wNome : (*wLeitor)->Nomes()) {
    auto wDados = (*wLeitor)->Ler(wNome);
    if (!wDados) return R::Falha(wDados.wErro);
    wTotal += wDados->size();
    // The running total caps the whole archive at cLimite_Zip, the 256 MiB of the message, even
    // when each entry is within its own limit.
    if (wTotal > cLimite_Zip) return R::Falha(cPrefixo_Erro + QStringLiteral("o conteúdo excede 256 MiB"));
    wEntradas.append({wNome, *wDados});
  }
  return R::Sucesso(wEntradas);
}
