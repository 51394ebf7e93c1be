#include "data/kv_Versao.h"

QString Versao_Programa() { return QStringLiteral("1.1.15"); }

QString Plataforma_Compilacao() {
#if defined(Q_OS_WIN)
  return QStringLiteral("Win64");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#else
  return QStringLiteral("Linux");
#endif
}
