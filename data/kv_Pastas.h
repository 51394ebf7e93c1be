#pragma once
// Where the program keeps its files.
#include <QString>

// The product folder: $QUADRIVO_DATA_DIR when set, else the first writable generic data
// location + "Quadrivo" (on Linux ~/.local/share/Quadrivo). Not created here.
QString Pasta_Produto();

// Creates the folder with any missing parents; true when it exists afterwards.
bool Garantir_Pasta(const QString &wPasta);
