#pragma once
// The installation's cipher key: never a constant of the program.
#include <QString>

#include "base/kv_Resultado.h"

// The key in force: $QUADRIVO_KEY when set and not empty; else the content of Quadrivo.KEY in
// wPasta_Produto (surrounding blanks and line breaks ignored); when that file does not exist it is
// created there (mode 0600) with 32 random upper-case letters. Two processes creating it at once
// end up with the same key: the file is linked into place, never replaced.
// Fails (and writes nothing) when the key found is not 32 characters, the file cannot be read, or
// it cannot be created. REQUIRES: wPasta_Produto exists.
TResultado<QString> Chave_Instalacao(const QString &wPasta_Produto);
// The same in the product folder of kv_Pastas.h (created when missing).
TResultado<QString> Chave_Instalacao();

// 32 random letters A-Z from the system's cryptographic generator (empty when it fails).
QString Gerar_Chave();

inline constexpr char cArquivo_Chave[] = "Quadrivo.KEY";

// What the user reads when stored data does not decrypt with this installation's key: the key differs,
// and how installations that share a database or files share it (Quadrivo.KEY, QUADRIVO_KEY).
QString Texto_Chave_Diferente();
// A Decrypt error as the user reads it: Texto_Chave_Diferente for a text made under another key
// (Falha_De_Chave), the error unchanged otherwise.
QString Erro_Decifrar(const QString &wErro_Decrypt);
