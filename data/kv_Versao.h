#pragma once
// The program's version and the platform it was built for, as the version label, the document
// properties and the PDF name them.
#include <QString>

// "1.1.15".
QString Versao_Programa();
// "Win64", "macOS" or "Linux": the platform of this build.
QString Plataforma_Compilacao();
