// ZIP reading and writing over libzip's in-memory sources.
#include "data/kv_Zip.h"

#include <zip.h>

namespace {

QString Erro_Zip(zip_error_t *wErro) { return QString::fromUtf8(zip_error_strerror(wErro)); }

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
  if (wEntradas.isEmpty()) return R::Sucesso(Zip_Vazio());
  zip_error_t wErro;
  zip_error_init(&wErro);
  zip_source_t *wFonte = zip_source_buffer_create(nullptr, 0, 0, &wErro);
  if (!wFonte) return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  zip_t *wArquivo = zip_open_from_source(wFonte, ZIP_TRUNCATE, &wErro);
  if (!wArquivo) {
    zip_source_free(wFonte);
    return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  }
  zip_source_keep(wFonte);  // the bytes are read from it after zip_close
  auto wFalhar = [&](const QString &wTexto) {
    zip_discard(wArquivo);
    zip_source_free(wFonte);
    return R::Falha(cPrefixo_Erro + wTexto);
  };
  for (const TEntrada_Zip &wEntrada : wEntradas) {
    // The entry's bytes stay alive in wEntradas until zip_close has written them.
    zip_source_t *wDados = zip_source_buffer(wArquivo, wEntrada.wDados.constData(), wEntrada.wDados.size(), 0);
    if (!wDados) return wFalhar(QString::fromUtf8(zip_strerror(wArquivo)));
    const zip_int64_t wIndice = zip_file_add(wArquivo, wEntrada.wNome.toUtf8().constData(), wDados, ZIP_FL_ENC_GUESS);
    if (wIndice < 0) {
      zip_source_free(wDados);
      return wFalhar(QString::fromUtf8(zip_strerror(wArquivo)));
    }
    if (zip_set_file_compression(wArquivo, zip_uint64_t(wIndice), ZIP_CM_DEFLATE, 0) != 0)
      return wFalhar(QString::fromUtf8(zip_strerror(wArquivo)));
  }
  if (zip_close(wArquivo) != 0) return wFalhar(QString::fromUtf8(zip_strerror(wArquivo)));

  QByteArray wBytes;
  zip_stat_t wStat;
  bool wOk = zip_source_stat(wFonte, &wStat) == 0 && (wStat.valid & ZIP_STAT_SIZE) &&
             wStat.size < quint64(cLimite_Zip) && zip_source_open(wFonte) == 0;
  if (wOk) {
    wBytes.resize(qsizetype(wStat.size));
    wOk = zip_source_read(wFonte, wBytes.data(), wStat.size) == zip_int64_t(wStat.size);
    zip_source_close(wFonte);
  }
  zip_source_free(wFonte);
  if (!wOk) return R::Falha(cPrefixo_Erro + QStringLiteral("falha ao montar o arquivo em memória"));
  return R::Sucesso(wBytes);
}

TResultado<std::shared_ptr<TLeitor_Zip>> TLeitor_Zip::Abrir(const QByteArray &wBytes) {
  using R = TResultado<std::shared_ptr<TLeitor_Zip>>;
  if (wBytes.isEmpty()) return R::Falha(cPrefixo_Erro + QStringLiteral("não há dados"));
  std::shared_ptr<TLeitor_Zip> wLeitor(new TLeitor_Zip());
  wLeitor->wBytes = wBytes;
  wLeitor->wBytes.detach();
  zip_error_t wErro;
  zip_error_init(&wErro);
  zip_source_t *wFonte = zip_source_buffer_create(wLeitor->wBytes.constData(), wLeitor->wBytes.size(), 0, &wErro);
  if (!wFonte) return R::Falha(cPrefixo_Erro + Erro_Zip(&wErro));
  wLeitor->wArquivo = zip_open_from_source(wFonte, ZIP_RDONLY | ZIP_CHECKCONS, &wErro);
  if (!wLeitor->wArquivo) {
    zip_source_free(wFonte);
    const QString wTexto = Erro_Zip(&wErro);
    zip_error_fini(&wErro);
    return R::Falha(cPrefixo_Erro + wTexto);
  }
  const zip_int64_t wQuantidade = zip_get_num_entries(wLeitor->wArquivo, 0);
  for (zip_int64_t i = 0; i < wQuantidade; ++i) {
    const char *wNome = zip_get_name(wLeitor->wArquivo, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    wLeitor->wNomes.append(wNome ? QString::fromUtf8(wNome) : QString());
  }
  return R::Sucesso(wLeitor);
}

TLeitor_Zip::~TLeitor_Zip() {
  if (wArquivo) zip_discard(wArquivo);
}

QStringList TLeitor_Zip::Nomes() const { return wNomes; }

bool TLeitor_Zip::Possui(const QString &wNome) const { return wNomes.contains(wNome); }

TResultado<QByteArray> TLeitor_Zip::Ler(const QString &wNome) const {
  using R = TResultado<QByteArray>;
  const qsizetype wIndice = wNomes.indexOf(wNome);
  if (wIndice < 0) return R::Falha(cPrefixo_Erro + QStringLiteral("a entrada \"%1\" não existe").arg(wNome));
  zip_stat_t wStat;
  zip_stat_init(&wStat);
  if (zip_stat_index(wArquivo, zip_uint64_t(wIndice), 0, &wStat) != 0)
    return R::Falha(cPrefixo_Erro + QString::fromUtf8(zip_strerror(wArquivo)));
  const bool wTem_Tamanhos = (wStat.valid & ZIP_STAT_SIZE) && (wStat.valid & ZIP_STAT_COMP_SIZE);
  // Deflate inflates at most about 1032 to 1; a size beyond what the compressed bytes can hold, or
  // beyond what the archive holds at all, is a damaged or hostile entry.
  if (!wTem_Tamanhos || wStat.size > quint64(cLimite_Zip) || wStat.comp_size > quint64(wBytes.size()) ||
      wStat.size > wStat.comp_size * 1032 + 1024)
    return R::Falha(cPrefixo_Erro + QStringLiteral("o tamanho da entrada \"%1\" é inválido").arg(wNome));
  zip_file_t *wEntrada = zip_fopen_index(wArquivo, zip_uint64_t(wIndice), 0);
  if (!wEntrada) return R::Falha(cPrefixo_Erro + QString::fromUtf8(zip_strerror(wArquivo)));
  QByteArray wDados;
  wDados.reserve(qsizetype(qMin<quint64>(wStat.size, 1 << 20)));
  char wBloco[65536];
  QString wFalha;
  for (;;) {
    const zip_int64_t wLidos = zip_fread(wEntrada, wBloco, sizeof wBloco);
    if (wLidos < 0) {
      wFalha = QString::fromUtf8(zip_file_strerror(wEntrada));
      break;
    }
    if (wLidos == 0) break;
    if (quint64(wDados.size()) + quint64(wLidos) > wStat.size) {
      wFalha = QStringLiteral("a entrada \"%1\" é maior que o tamanho declarado").arg(wNome);
      break;
    }
    wDados.append(wBloco, qsizetype(wLidos));
  }
  zip_fclose(wEntrada);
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
    if (wTotal > cLimite_Zip) return R::Falha(cPrefixo_Erro + QStringLiteral("o conteúdo excede 256 MiB"));
    wEntradas.append({wNome, *wDados});
  }
  return R::Sucesso(wEntradas);
}
