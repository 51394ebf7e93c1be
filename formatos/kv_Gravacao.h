#pragma once
// Writing the program's files without ever leaving a half-written one: each goes to a temporary file
// beside it and is renamed over the old file only once it is whole on disk. Errors carry the system's
// own cause ("No space left on device", "File too large").
#include <QByteArray>
#include <QList>
#include <QString>

#include "base/kv_Resultado.h"

// Writes one file; the old file stays as it was when anything fails. wSegredo: a new file gets mode 0600.
TStatus Gravar_Arquivo(const QString &wCaminho, const QByteArray &wConteudo, bool wSegredo = false);

class QFileDevice;

// The cause of a write to wArquivo that has just failed: the system's own (errno), since Qt gives
// "Unknown error" for a short write. Call it right after the failed write, before anything else.
QString Causa_Da_Falha(const QFileDevice &wArquivo);

struct TArquivo_Gravar {
  QString wCaminho;
  QByteArray wConteudo;
};

// Writes every file to its temporary file first and renames them only when all were written, so a
// failure (a full disk) leaves every old file as it was. The error names the file that failed.
TStatus Gravar_Arquivos(const QList<TArquivo_Gravar> &wArquivos);
