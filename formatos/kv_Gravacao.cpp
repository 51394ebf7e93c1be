// Temporary file + rename, one file or several at once.
#include "formatos/kv_Gravacao.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The temporary file of wCaminho, written whole and synced; its error text when not.
TStatus Escrever_Temporario(QTemporaryFile &wTemporario, const QString &wCaminho, const QByteArray &wConteudo) {
  const QFileInfo wInfo(wCaminho);
  wTemporario.setFileTemplate(wInfo.absoluteDir().filePath(wInfo.fileName() + QStringLiteral(".XXXXXX")));
  if (!wTemporario.open()) return TStatus::Falha(wTemporario.errorString(), TTipo_Erro::Arquivo);
#ifdef Q_OS_UNIX
  // Straight to the descriptor: Qt's buffered write reports a full disk as "Unknown error".
  const int wDescritor = wTemporario.handle();
  for (qsizetype wFeito = 0; wFeito < wConteudo.size();) {
    const ssize_t n = ::write(wDescritor, wConteudo.constData() + wFeito, size_t(wConteudo.size() - wFeito));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return TStatus::Falha(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)), TTipo_Erro::Arquivo);
    wFeito += n;
  }
  if (::fsync(wDescritor) != 0)
    return TStatus::Falha(QString::fromLocal8Bit(std::strerror(errno)), TTipo_Erro::Arquivo);
#else
  if (wTemporario.write(wConteudo) != wConteudo.size() || !wTemporario.flush())
    return TStatus::Falha(wTemporario.errorString(), TTipo_Erro::Arquivo);
#endif
  return {};
}

// A temporary file is made 0600: a secret keeps that; any other file gets the old file's mode, or the
// usual one for a new file.
void Definir_Modo(QTemporaryFile &wTemporario, const QString &wCaminho, bool wSegredo) {
  if (wSegredo) return;
  const QFileInfo wAntigo(wCaminho);
  wTemporario.setPermissions(wAntigo.exists() ? wAntigo.permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

TStatus Renomear(QTemporaryFile &wTemporario, const QString &wCaminho) {
  std::error_code wFalha;
  std::filesystem::rename(std::filesystem::path(wTemporario.fileName().toStdU16String()),
                          std::filesystem::path(QFileInfo(wCaminho).absoluteFilePath().toStdU16String()), wFalha);
  if (wFalha) return TStatus::Falha(QString::fromStdString(wFalha.message()), TTipo_Erro::Arquivo);
  wTemporario.setAutoRemove(false);  // it is the file now
  return {};
}

}  // namespace

QString Causa_Da_Falha(const QFileDevice &wArquivo) {
  const int wCodigo = errno;
  return wCodigo ? QString::fromLocal8Bit(std::strerror(wCodigo)) : wArquivo.errorString();
}

TStatus Gravar_Arquivo(const QString &wCaminho, const QByteArray &wConteudo, bool wSegredo) {
  QTemporaryFile wTemporario;
  if (TStatus e = Escrever_Temporario(wTemporario, wCaminho, wConteudo); !e) return e;
  Definir_Modo(wTemporario, wCaminho, wSegredo);
  wTemporario.close();
  return Renomear(wTemporario, wCaminho);
}

TStatus Gravar_Arquivos(const QList<TArquivo_Gravar> &wArquivos) {
  std::vector<std::unique_ptr<QTemporaryFile>> wTemporarios;
  for (const TArquivo_Gravar &a : wArquivos) {
    wTemporarios.push_back(std::make_unique<QTemporaryFile>());
    if (TStatus e = Escrever_Temporario(*wTemporarios.back(), a.wCaminho, a.wConteudo); !e)
      return TStatus::Falha(QFileInfo(a.wCaminho).fileName() + QStringLiteral(": ") + e.wErro,
                            e.wTipo);  // the temporaries go with them
  }
  for (size_t i = 0; i < wTemporarios.size(); ++i) {
    Definir_Modo(*wTemporarios[i], wArquivos[int(i)].wCaminho, false);
    wTemporarios[i]->close();
    if (TStatus e = Renomear(*wTemporarios[i], wArquivos[int(i)].wCaminho); !e)
      return TStatus::Falha(QFileInfo(wArquivos[int(i)].wCaminho).fileName() + QStringLiteral(": ") + e.wErro, e.wTipo);
  }
  return {};
}
