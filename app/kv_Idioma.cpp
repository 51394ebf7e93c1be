/*
 * Loads and installs the framework's Brazilian Portuguese translation and returns ownership to the
 * caller; a failure of either step yields nullptr.
 */
#include "app/kv_Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::unique_ptr<QTranslator> Instalar_Traducao_Qt() {
  auto wTradutor = std::make_unique<QTranslator>();
  if (!wTradutor->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(wTradutor.get()))
    return nullptr;
  return wTradutor;
}
