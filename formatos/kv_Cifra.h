#pragma once
// The string cipher through which every stored secret passes.
//
// Ciphertext text = Base64 (one line, "=" padded) of: a random 16-byte vector, then the AES-256-CBC
// encryption under that vector of the text's UTF-8 bytes followed by PKCS #7 padding (1 to 16 bytes).
// The key is 32 characters; each character's code (its low byte) is one key byte.
// Main thread use; a TCifra keeps no state between calls apart from its key.
#include <QByteArray>
#include <QString>

#include "base/kv_Resultado.h"

class TCifra {
 public:
  static constexpr int cTamanho_Chave = 32;
  static constexpr int cTamanho_Vetor = 16;

  TCifra() = default;
  // REQUIRES: wChave has 32 characters (else the cipher stays without a key).
  explicit TCifra(const QString &wChave) { Definir_Chave(wChave); }

  // Replaces the key. An empty text is ignored; any length other than 32 fails with
  // "Keylength incorrect, must be 32" and keeps the previous key.
  TStatus Definir_Chave(const QString &wChave);
  bool Possui_Chave() const { return wPossui_Chave; }

  // Ciphertext text of wTexto under a fresh random vector. Fails only when the random generator
  // (or the cipher without a key) fails.
  TResultado<QString> Encrypt(const QString &wTexto) const;
  // Same with the given 16-byte vector: for known-answer tests only.
  TResultado<QString> Encrypt_Com_Vetor(const QString &wTexto, const QByteArray &wVetor) const;

  // Plaintext of a ciphertext text, or one of the error texts:
  //   "error : the string is not a base64 string"
  //   "error : in AES, the cipher text must have a length multiple of 128 bits!"
  //   "error : in AES, the cipher text cannot be decrypted because the padding is not correct!"
  //   "No mapping for the Unicode character exists in the target multi-byte code page"
  // Line breaks are not skipped: callers remove CR and LF first (Remover_Quebras).
  TResultado<QString> Decrypt(const QString &wTexto) const;

 private:
  unsigned char wChave[cTamanho_Chave] = {};
  bool wPossui_Chave = false;
};

// A Decrypt error of a well-formed ciphertext text (its padding or its characters do not come out):
// the text was encrypted under another key.
bool Falha_De_Chave(const QString &wErro_Decrypt);

// wTexto without any CR or LF, as readers of files and fetched texts pass it to Decrypt.
QString Remover_Quebras(const QString &wTexto);
