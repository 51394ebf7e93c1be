#include "data/kv_Pastas.h"

#include <QDir>
#include <QStandardPaths>

QString Pasta_Produto() {
  const QString wDefinida = qEnvironmentVariable("QUADRIVO_DATA_DIR");
  if (!wDefinida.isEmpty()) return QDir::cleanPath(wDefinida);
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("Quadrivo"));
}

bool Garantir_Pasta(const QString &wPasta) { return QDir().mkpath(wPasta); }
