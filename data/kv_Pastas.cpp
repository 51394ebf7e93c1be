#include "data/kv_Pastas.h"

#include <QDir>
#include <QFileInfo>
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
