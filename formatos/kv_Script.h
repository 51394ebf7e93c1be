#pragma once
// SQL script files: plain text lines in Windows-1252 with CR LF line ends. A file that starts with a
// byte-order mark (UTF-8, UTF-16 LE or BE) is read in that encoding, and a file without one that is
// valid UTF-8 as UTF-8. A script that Windows-1252 cannot hold is written as UTF-8 with its mark.
#include <QByteArray>
#include <QString>

#include "base/kv_Resultado.h"

// The text of a script file's bytes: its lines joined by LF (a final line break adds no line), each
// tab character expanded to 4 blanks.
QString Texto_Script(const QByteArray &wBytes);
// The bytes of a script: every line without its trailing blanks, each ended by CR LF, in
// Windows-1252, or in UTF-8 after a byte-order mark when a character is not in Windows-1252; an
// empty text is an empty file.
QByteArray Bytes_Script(const QString &wTexto);

// Reads a script file (at most 64 MiB); erro is the system's message.
TResultado<QString> Ler_Script(const QString &wArquivo);
// Writes a script file through a temporary file renamed over the old one, so a failed write keeps
// the old file. Returns the error text, empty on success.
TStatus Gravar_Script(const QString &wArquivo, const QString &wTexto);
