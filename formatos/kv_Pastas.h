#pragma once
// Where the program keeps its files.
#include <QString>
#include <memory>

class QLockFile;

// The product folder: $QUADRIVO_DATA_DIR when set, else the first writable generic data
// location + "Quadrivo" (on Linux ~/.local/share/Quadrivo). Not created here.
QString Pasta_Produto();

// Creates the folder (mode 0700) with any missing parents; true when it exists afterwards. A folder
// that exists already is left as it is.
bool Garantir_Pasta(const QString &wPasta);

// The lock that keeps one program at a time on a product folder (Quadrivo.LCK in wPasta).
struct TTrava_Pasta {
  std::unique_ptr<QLockFile> wTrava;  // held until it goes; null when the folder could not be locked
  bool wEm_Uso = false;               // because a running program holds it
  QString wErro;                      // otherwise what failed: no space, read-only, no permission...
};
// Takes the lock; the lock of a program that ended without letting go is taken over.
TTrava_Pasta Travar_Pasta(const QString &wPasta);
