#pragma once
// Password rules, password checks and the host product's password scramble.
#include <QString>

#include "base/kv_Resultado.h"
#include "data/kv_Estado.h"
#include "formatos/kv_Cifra.h"

// a to z raised to upper case; every other character (accented letters too) stays as it is.
QString Maiusculas_Ascii(QString wTexto);

// Checks wSenha against the rules. Returns true when every rule holds. Unless wSair_Primeiro_Erro,
// each broken rule appends CR LF and its message to wBuffer (cleared first); in host-product mode
// (wHost) any non-empty password passes without a message.
bool Valida_Senha_Usuario(const TRegras_Senha &wRegras, bool wHost, const QString &wSenha, QString &wBuffer,
                          bool wSair_Primeiro_Erro);

// The rules stored in the configuration table's blob (cipher text of name=value lines).
// erro when it cannot be decrypted; the defaults when the blob holds 2 bytes or less.
TResultado<TRegras_Senha> Regras_De_Blob(const TCifra &wCifra, const QByteArray &wBlob);
// The blob the settings screen stores for wRegras.
TResultado<QByteArray> Blob_De_Regras(const TCifra &wCifra, const TRegras_Senha &wRegras);

// The host product's scramble constants: settings of the host-product integration
// (QUADRIVO_HOST_PALAVRA, QUADRIVO_HOST_REFERENCIA, QUADRIVO_HOST_ALFABETO).
struct TEmbaralhamento {
  QString wPalavra;     // 10 upper-case ASCII letters
  QString wReferencia;  // the 16 hexadecimal digits, each once
  QString wAlfabeto;    // 16 distinct printable ASCII characters
  static TEmbaralhamento Da_Instalacao();
};

// The host product's scramble of wTexto (two characters per character).
QString Codificar_Senha_Externa(const TEmbaralhamento &wConstantes, const QString &wTexto);

// True when the typed password matches the stored value; erro (the M29 text) when the stored
// value cannot be decrypted outside host-product mode (on the host path such a value is no match).
TResultado<bool> Confere_Senha(const TCifra &wCifra, bool wHost, const TEmbaralhamento &wConstantes,
                               const QString &wArmazenada, const QString &wDigitada);
