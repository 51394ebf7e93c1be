#pragma once
// The framework's own texts (file dialogs, standard buttons, context menus) in the program's language,
// Brazilian Portuguese, from the Qt translations installed on the system (Debian qt6-translations-l10n).
#include <QTranslator>
#include <memory>

// Loads "qtbase_pt_BR" from the framework's translations folder and installs it on the application;
// the texts stay translated while the returned object lives. nullptr when the file is not installed
// (the texts stay in English).
std::unique_ptr<QTranslator> Instalar_Traducao_Qt();
