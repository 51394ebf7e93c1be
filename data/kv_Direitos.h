#pragma once
// Rights text: codes ending in "-" written one after the other ("RPT.AD-350.CH-..."), and its
// stored form: Base64, in 76-character lines separated by CR LF, of a ZIP archive with one
// deflated entry "CODIGO" holding the text in the ANSI code page.
#include <QString>

#include "base/kv_Resultado.h"

// The stored form; erro is the M24 text.
TResultado<QString> Comprimir_Direitos(const QString &wDireitos);
// The rights text of a stored form. erro: M25 when it does not start with "UEs", M26 when it
// cannot be decoded or unzipped. An archive without "CODIGO" gives the empty text, no error.
TResultado<QString> Expandir_Direitos(const QString &wArmazenado);

// True when wDireitos holds "RPT.AD-" or contains wCodigo (callers pass codes without the final "-").
bool Possui_Direito(const QString &wDireitos, const QString &wCodigo);

inline const QString cDireito_Administrador = QStringLiteral("RPT.AD-");
// The user's use of the program is not logged.
inline const QString cDireito_Sem_Registro = QStringLiteral("RPT.RO-");
