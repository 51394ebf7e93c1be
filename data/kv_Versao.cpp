#include "data/kv_Versao.h"

// QUADRIVO_VERSAO: the project version of CMakeLists.txt.
QString Versao_Programa() { return QStringLiteral(QUADRIVO_VERSAO); }

QString Plataforma_Compilacao() {
#if defined(Q_OS_WIN)
  return QStringLiteral("Win64");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#else
  return QStringLiteral("Linux");
#endif
}
