#include "formatos/kv_Pastas.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

QString Pasta_Produto() {
  const QString wDefinida = qEnvironmentVariable("QUADRIVO_DATA_DIR");
  if (!wDefinida.isEmpty()) return QDir::cleanPath(wDefinida);
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("Quadrivo"));
}

bool Garantir_Pasta(const QString &wPasta) {
  const QFileInfo wInfo(wPasta);
  if (wInfo.isDir()) return true;
  // The parents as usual; the folder itself readable by its owner alone (it holds the key and settings).
  const QString wCaminho = wInfo.absoluteFilePath();
  if (!QDir().mkpath(QFileInfo(wCaminho).absolutePath())) return false;
  return QDir().mkdir(wCaminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
         QFileInfo(wCaminho).isDir();
}

namespace {

// Why a file cannot be made in wPasta (or, when it does not exist, in its nearest folder that does),
// in the user's words.
QString Causa_Sem_Gravacao(const QString &wPasta, int wErrno) {
  QString wLugar = QFileInfo(wPasta).absoluteFilePath();
  while (!QFileInfo(wLugar).isDir() && QFileInfo(wLugar).absolutePath() != wLugar)
    wLugar = QFileInfo(wLugar).absolutePath();
  const QByteArray wCaminho = QFile::encodeName(wLugar);
  struct statvfs wDisco {};
  const bool wMedido = ::statvfs(wCaminho.constData(), &wDisco) == 0;
  if ((wMedido && (wDisco.f_flag & ST_RDONLY)) || wErrno == EROFS) return QStringLiteral("o disco é somente leitura");
  if (::access(wCaminho.constData(), W_OK) != 0 || wErrno == EACCES || wErrno == EPERM)
    return QStringLiteral("não há permissão para gravar na pasta");
  if ((wMedido && (wDisco.f_bavail == 0 || wDisco.f_favail == 0)) || wErrno == ENOSPC || wErrno == EDQUOT)
    return QStringLiteral("não há espaço livre no disco");
  return QString::fromLocal8Bit(std::strerror(wErrno ? wErrno : EIO));
}

}  // namespace

TTrava_Pasta Travar_Pasta(const QString &wPasta) {
  TTrava_Pasta wResultado;
  auto wTrava = std::make_unique<QLockFile>(QDir(wPasta).filePath(QStringLiteral("Quadrivo.LCK")));
  // Never stale by age (a program may stay open for days); a lock whose program is no longer running
  // is stale at once.
  wTrava->setStaleLockTime(0);
  errno = 0;
  if (wTrava->tryLock(0)) {
    wResultado.wTrava = std::move(wTrava);
    return wResultado;
  }
  const int wErrno = errno;
  // Only a lock that another program holds means "in use"; any other failure is the disk's or the
  // folder's, and says which.
  if (wTrava->error() == QLockFile::LockFailedError) {
    wResultado.wEm_Uso = true;
    return wResultado;
  }
  wResultado.wErro = Causa_Sem_Gravacao(wPasta, wErrno);
  return wResultado;
}
