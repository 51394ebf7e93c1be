/*
 * Implements TCifra's string cipher with OpenSSL AES-256-CBC. Encrypt draws a random vector and
 * hands off to Encrypt_Com_Vetor, which adds PKCS #7 padding, encrypts whole blocks through
 * Aplicar_Aes, puts the vector in front and Base64-encodes the result. Decrypt does the reverse:
 * it restores the "=" padding, decodes, checks the size, decrypts, strips the padding and reads
 * UTF-8. Failures come back as the fixed error texts below, which Falha_De_Chave compares by
 * value.
 */
#include "formatos/kv_Cifra.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>
#include <memory>

#include "formatos/kv_Base64.h"

namespace {

// Falha_De_Chave compares these texts by value, so changing one changes how errors are classified.
const QString cErro_Base64 = QStringLiteral("error : the string is not a base64 string");
const QString cErro_Tamanho =
    QStringLiteral("error : in AES, the cipher text must have a length multiple of 128 bits!");
const QString cErro_Padding =
    QStringLiteral("error : in AES, the cipher text cannot be decrypted because the padding is not correct!");
const QString cErro_Unicode =
    QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page");

}  // namespace

// These two errors occur only after the Base64 and the block size have been accepted, so they
// point to a different key.
bool Falha_De_Chave(const QString &wErro) { return wErro == cErro_Padding || wErro == cErro_Unicode; }

namespace {

struct TLibera_Contexto {
  void operator()(EVP_CIPHER_CTX *wContexto) const { EVP_CIPHER_CTX_free(wContexto); }
};
using TContexto = std::unique_ptr<EVP_CIPHER_CTX, TLibera_Contexto>;

// AES-256-CBC over whole blocks, no padding by OpenSSL. Returns false on any failure.
bool Aplicar_Aes(bool wCifrar, const unsigned char *wChave, const unsigned char *wVetor, const unsigned char *wEntrada,
                 int wTamanho, unsigned char *wSaida) {
  // The unique_ptr frees the context on every return path.
  TContexto wContexto(EVP_CIPHER_CTX_new());
  if (!wContexto) return false;
  if (EVP_CipherInit_ex(wContexto.get(), EVP_aes_256_cbc(), nullptr, wChave, wVetor, wCifrar ? 1 : 0) != 1)
    return false;
  // Padding is handled by the callers: Encrypt adds it and Decrypt checks it.
  EVP_CIPHER_CTX_set_padding(wContexto.get(), 0);
  int wEscritos = 0;
  if (EVP_CipherUpdate(wContexto.get(), wSaida, &wEscritos, wEntrada, wTamanho) != 1) return false;
  int wFinal = 0;
  if (EVP_CipherFinal_ex(wContexto.get(), wSaida + wEscritos, &wFinal) != 1) return false;
  return wEscritos + wFinal == wTamanho;
}

}  // namespace

TStatus TCifra::Definir_Chave(const QString &wTexto) {
  // Empty text succeeds and leaves any previous key in place.
  if (wTexto.isEmpty()) return {};
  if (wTexto.size() != cTamanho_Chave)
    return TStatus::Falha(QStringLiteral("Keylength incorrect, must be ") + QString::number(cTamanho_Chave),
                          TTipo_Erro::Entrada);
  // Only the low 8 bits of each UTF-16 code unit become a key byte: 'A' gives 0x41.
  for (int i = 0; i < cTamanho_Chave; ++i) wChave[i] = static_cast<unsigned char>(wTexto[i].unicode() & 0xFF);
  wPossui_Chave = true;
  return {};
}

TResultado<QString> TCifra::Encrypt(const QString &wTexto) const {
  QByteArray wVetor(cTamanho_Vetor, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char *>(wVetor.data()), cTamanho_Vetor) != 1)
    return TResultado<QString>::Falha(QStringLiteral("O gerador de números aleatórios do sistema falhou."));
  return Encrypt_Com_Vetor(wTexto, wVetor);
}

TResultado<QString> TCifra::Encrypt_Com_Vetor(const QString &wTexto, const QByteArray &wVetor) const {
  if (!wPossui_Chave) return TResultado<QString>::Falha(QStringLiteral("Keylength incorrect, must be 32"));
  if (wVetor.size() != cTamanho_Vetor)
    return TResultado<QString>::Falha(QStringLiteral("IV length incorrect, must be 16"));
  QByteArray wTexto_Claro = wTexto.toUtf8();
  // The pad is always 1 to 16 bytes: a 5-byte text gets 11 bytes of value 11, and a 16-byte text
  // gets a whole block of 16s.
  const int wPreenchimento = 16 - int(wTexto_Claro.size() % 16);
  wTexto_Claro.append(wPreenchimento, char(wPreenchimento));
  // This bound keeps the length within the int that Aplicar_Aes takes.
  if (wTexto_Claro.size() > (1 << 30)) return TResultado<QString>::Falha(QStringLiteral("Texto grande demais."));
  // Vector followed by ciphertext: a 5-byte text gives 16 + 16 = 32 bytes, or 44 Base64
  // characters.
  QByteArray wCifrado(cTamanho_Vetor + wTexto_Claro.size(), Qt::Uninitialized);
  memcpy(wCifrado.data(), wVetor.constData(), cTamanho_Vetor);
  if (!Aplicar_Aes(true, wChave, reinterpret_cast<const unsigned char *>(wVetor.constData()),
                   reinterpret_cast<const unsigned char *>(wTexto_Claro.constData()), int(wTexto_Claro.size()),
                   reinterpret_cast<unsigned char *>(wCifrado.data()) + cTamanho_Vetor))
    return TResultado<QString>::Falha(QStringLiteral("A cifra AES falhou."));
  return TResultado<QString>::Sucesso(Codificar_Base64(wCifrado));
}

TResultado<QString> TCifra::Decrypt(const QString &wTexto) const {
  QString wCompleto = wTexto;
  while (wCompleto.size() % 4 != 0) wCompleto.append(QLatin1Char('='));
  const std::optional<QByteArray> wBytes = Decodificar_Base64(wCompleto);
  if (!wBytes) return TResultado<QString>::Falha(cErro_Base64);
  const qsizetype m = wBytes->size();
  if (m % 16 != 0) return TResultado<QString>::Falha(cErro_Tamanho);
  // Nothing beyond the vector, or an empty text, decrypts to an empty string without needing a
  // key.
  if (m <= cTamanho_Vetor) return TResultado<QString>::Sucesso(QString());
  if (!wPossui_Chave) return TResultado<QString>::Falha(QStringLiteral("Keylength incorrect, must be 32"));
  if (m > (qsizetype(1) << 30)) return TResultado<QString>::Falha(cErro_Tamanho);
  const auto *wDados = reinterpret_cast<const unsigned char *>(wBytes->constData());
  QByteArray wClaro(m - cTamanho_Vetor, Qt::Uninitialized);
  // The first 16 bytes are the vector; the rest are the ciphertext.
  if (!Aplicar_Aes(false, wChave, wDados, wDados + cTamanho_Vetor, int(wClaro.size()),
                   reinterpret_cast<unsigned char *>(wClaro.data())))
    return TResultado<QString>::Falha(cErro_Padding);
  // The last byte gives the pad length to remove; anything above 16 means a wrong key or damaged
  // data.
  const int p = static_cast<unsigned char>(wClaro.back());
  if (p > 16) return TResultado<QString>::Falha(cErro_Padding);
  wClaro.chop(p);
  // With ConvertInitialBom, a leading byte order mark is kept as a character instead of being
  // skipped.
  QStringDecoder wDecodificador(QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString wResultado = wDecodificador(wClaro);
  if (wDecodificador.hasError()) return TResultado<QString>::Falha(cErro_Unicode);
  return TResultado<QString>::Sucesso(wResultado);
}

QString Remover_Quebras(const QString &wTexto) {
  QString wResultado = wTexto;
  wResultado.remove(QLatin1Char('\r'));
  wResultado.remove(QLatin1Char('\n'));
  return wResultado;
}
