#include "data/kv_Pastas.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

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

std::unique_ptr<QLockFile> Travar_Pasta(const QString &wPasta) {
  auto wTrava = std::make_unique<QLockFile>(QDir(wPasta).filePath(QStringLiteral("Quadrivo.LCK")));
  // Never stale by age (a program may stay open for days); a lock whose program is no longer running
  // is stale at once.
  wTrava->setStaleLockTime(0);
  if (!wTrava->tryLock(0)) return nullptr;
  return wTrava;
}
