// String cipher: known answers made with the openssl tool (cifra_vetores.txt), error texts, lengths.
#include <gtest/gtest.h>

#include <QSet>

#include "formatos/kv_Cifra.h"
#include "test_support.h"

namespace {

// A 32-character key, the one length Definir_Chave accepts; every named vector that the later
// tests decrypt with it must have been enciphered under this same key in the fixture.
const QString cChave = QStringLiteral("KZQWERTYUIOPASDFGHJKLZXCVBNMQWER");

// One fixture row: name, key, vector bytes, plain bytes, whether the padding is pkcs7, and the
// expected Base64 ciphertext.
struct TVetor {
  QString wNome, wChave;
  QByteArray wVetor, wClaro;
  bool wPkcs7;
  QString wCifrado;
};

// Reads the fixture afresh at each call and splits it on LF. Blank lines and lines starting with
// '#' are skipped. A line that does not split on single blanks into exactly 6 fields is reported
// as a failure and skipped, so parsing goes on.
QList<TVetor> Vetores() {
  QList<TVetor> wVetores;
  for (const QByteArray &wLinha : teste::Ler_Fixture(QStringLiteral("formatos/cifra_vetores.txt")).split('\n')) {
    if (wLinha.isEmpty() || wLinha.startsWith('#')) continue;
    const QList<QByteArray> c = wLinha.split(' ');
    if (c.size() != 6) {
      ADD_FAILURE() << "bad fixture line " << wLinha.toStdString();
      continue;
    }
    // Fields 2 and 3 are hex; a plain text of "-" gives an empty QByteArray, and wPkcs7 is true
    // only for the literal word pkcs7.
    wVetores.append({QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QByteArray::fromHex(c[2]),
                     c[3] == "-" ? QByteArray() : QByteArray::fromHex(c[3]), c[4] == "pkcs7",
                     QString::fromLatin1(c[5])});
  }
  return wVetores;
}

// Linear search by name over a fresh parse; an unknown name records a failure and returns an empty
// TVetor, so the caller goes on with an empty ciphertext.
TVetor Vetor(const QString &wNome) {
  for (const TVetor &v : Vetores())
    if (v.wNome == wNome) return v;
  ADD_FAILURE() << "no vector " << wNome.toStdString();
  return {};
}

}  // namespace

// Only pkcs7 rows run here: encrypting with the row's own vector must give the fixture's Base64
// exactly, and decrypting that Base64 must give back the UTF-8 text; the other rows are reached
// only by name.
TEST(Cifra, KnownAnswersFromOpenssl) {
  const QList<TVetor> wVetores = Vetores();
  // At least 7 rows, so that an empty or cut fixture cannot let the loop pass with nothing
  // checked.
  ASSERT_GE(wVetores.size(), 7);
  for (const TVetor &v : wVetores) {
    SCOPED_TRACE(v.wNome.toStdString());
    TCifra wCifra(v.wChave);
    if (v.wPkcs7) {
      const QString wTexto = QString::fromUtf8(v.wClaro);
      const auto wCifrado = wCifra.Encrypt_Com_Vetor(wTexto, v.wVetor);
      ASSERT_TRUE(wCifrado.Ok()) << wCifrado.wErro.toStdString();
      EXPECT_EQ(*wCifrado, v.wCifrado);
      const auto wClaro = wCifra.Decrypt(v.wCifrado);
      ASSERT_TRUE(wClaro.Ok()) << wClaro.wErro.toStdString();
      EXPECT_EQ(*wClaro, wTexto);
    }
  }
}

TEST(Cifra, PaddingValuesAndUtf8Errors) {
  TCifra wCifra(cChave);
  // Last byte 0: nothing dropped, the other padding bytes are not checked.
  const auto wZero = wCifra.Decrypt(Vetor(QStringLiteral("padding_0")).wCifrado);
  ASSERT_TRUE(wZero.Ok());
  // 3 characters plus 13 NULs is 16, one whole block kept as it was.
  EXPECT_EQ(*wZero, QStringLiteral("ABC") + QString(13, QChar(0)));
  const auto wDezesseis = wCifra.Decrypt(Vetor(QStringLiteral("padding_16")).wCifrado);
  ASSERT_TRUE(wDezesseis.Ok());
  // A whole block of padding leaves the empty text, while a value of 17 is past one block and is
  // refused.
  EXPECT_EQ(*wDezesseis, QString());
  const auto wDezessete = wCifra.Decrypt(Vetor(QStringLiteral("padding_17")).wCifrado);
  EXPECT_EQ(wDezessete.wErro,
            QStringLiteral("error : in AES, the cipher text cannot be decrypted because the padding is not correct!"));
  EXPECT_EQ(wCifra.Decrypt(Vetor(QStringLiteral("utf8_invalido")).wCifrado).wErro,
            QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"));
}

TEST(Cifra, DecryptErrorTexts) {
  TCifra wCifra(cChave);
  const QString wBase64 = QStringLiteral("error : the string is not a base64 string");
  const QString wTamanho = QStringLiteral("error : in AES, the cipher text must have a length multiple of 128 bits!");
  const QString wVetor = Vetor(QStringLiteral("quinze")).wCifrado;
  // Each input must fail with exactly this text; "QUJDREVG" is valid Base64 of 6 bytes, so it
  // reaches the length check, while blanks, CRLF, '=' before the end and a lone character fail as
  // Base64 first.
  const struct {
    const char *wNome;
    QString wTexto, wErro;
  } wCasos[] = {
      {"eight characters, six bytes", QStringLiteral("QUJDREVG"), wTamanho},
      {"not base64", QStringLiteral("@@@@"), wBase64},
      {"blank inside", QStringLiteral("AAAA AAA"), wBase64},
      {"crlf inside", wVetor.left(20) + QStringLiteral("\r\n") + wVetor.mid(20), wBase64},
      {"equals in the middle", QStringLiteral("AA==AAAA"), wBase64},
      {"single character", QStringLiteral("A"), wBase64},
      // A fixed vector, so that the case is the same at every run (a random one gives, now and then, a
      // block that happens to end in valid padding and text).
      {"another key",
       TCifra(QString(32, u'Z')).Encrypt_Com_Vetor(QStringLiteral("x"), QByteArray(16, '\x11')).wValor.value_or(QString()),
       QStringLiteral("error : in AES, the cipher text cannot be decrypted because the padding is not correct!")},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const auto r = wCifra.Decrypt(c.wTexto);
    EXPECT_FALSE(r.Ok());
    if (QByteArrayView(c.wNome) == "another key")
      // Another key nearly always breaks the padding or the UTF-8; either text is accepted.
      EXPECT_TRUE(r.wErro == c.wErro ||
                  r.wErro ==
                      QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"));
    else
      EXPECT_EQ(r.wErro, c.wErro);
  }
}

TEST(Cifra, LengthsEmptyTextAndUnpaddedBase64) {
  TCifra wCifra(cChave);
  // Each size is 4 × ceil((16 + padded length) / 3): 0 and 15 bytes pad to 16, and 16 + 16 = 32
  // bytes is 44 characters; 48 bytes pad to 64, 16 + 64 = 80 bytes, 27 groups, 108 characters.
  const struct {
    int wBytes, wCaracteres;
  } wTamanhos[] = {{0, 44}, {15, 44}, {16, 64}, {31, 64}, {32, 88}, {48, 108}, {64, 128}, {79, 128}};
  for (const auto &t : wTamanhos) {
    const auto r = wCifra.Encrypt(QString(t.wBytes, u'x'));
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r->size(), t.wCaracteres) << t.wBytes;
    // The Base64 comes as one line, with no line breaks at any length.
    EXPECT_FALSE(r->contains(u'\n'));
  }
  EXPECT_EQ(wCifra.Encrypt(QString(7, QChar(0xE9)))->size(), 44);  // 14 bytes
  EXPECT_EQ(wCifra.Encrypt(QString(8, QChar(0xE9)))->size(), 64);  // "é" is 2 bytes: 16

  // The empty text decrypts to the empty text; 24 characters ending in "==" (16 bytes) too.
  EXPECT_EQ(*wCifra.Decrypt(QString()), QString());
  EXPECT_EQ(*wCifra.Decrypt(QStringLiteral("AAECAwQFBgcICQoLDA0ODw==")), QString());

  // Without its trailing "=" a ciphertext decrypts like the complete one.
  const TVetor v = Vetor(QStringLiteral("acento"));
  // Guards the premise: a vector without '=' would make the check below test nothing new.
  ASSERT_TRUE(v.wCifrado.endsWith(u'='));
  QString wSem = v.wCifrado;
  while (wSem.endsWith(u'=')) wSem.chop(1);
  EXPECT_EQ(*wCifra.Decrypt(wSem), QStringLiteral("é"));

  // Wrapped over lines: refused as it is, accepted with CR and LF removed.
  const TVetor l = Vetor(QStringLiteral("utf8_longo"));
  QString wQuebrado;
  // Cuts the ciphertext every 20 characters and ends each piece with CRLF; Decrypt refuses the
  // breaks, and Remover_Quebras takes them out.
  for (qsizetype i = 0; i < l.wCifrado.size(); i += 20) wQuebrado += l.wCifrado.mid(i, 20) + QStringLiteral("\r\n");
  EXPECT_FALSE(wCifra.Decrypt(wQuebrado).Ok());
  EXPECT_EQ(*wCifra.Decrypt(Remover_Quebras(wQuebrado)), QString::fromUtf8(l.wClaro));
}

// Four encryptions of one text give four distinct strings, so the output is not fixed by key and
// text alone, yet each string still decrypts to the text.
TEST(Cifra, TwoEncryptionsDifferAndBothDecrypt) {
  TCifra wCifra(cChave);
  const QString wTexto = QStringLiteral("senha secreta");
  QSet<QString> wVistos;
  for (int i = 0; i < 4; ++i) {
    const auto r = wCifra.Encrypt(wTexto);
    ASSERT_TRUE(r.Ok());
    wVistos.insert(*r);
    EXPECT_EQ(*wCifra.Decrypt(*r), wTexto);
  }
  EXPECT_EQ(wVistos.size(), 4);
}

TEST(Cifra, KeySetting) {
  TCifra wCifra;
  EXPECT_FALSE(wCifra.Possui_Chave());
  // Without a key, Encrypt fails rather than working with some default.
  EXPECT_FALSE(wCifra.Encrypt(QStringLiteral("x")).Ok());
  EXPECT_EQ(wCifra.Definir_Chave(QString(31, u'A')).wErro, QStringLiteral("Keylength incorrect, must be 32"));
  EXPECT_EQ(wCifra.Definir_Chave(QString(33, u'A')).wErro, QStringLiteral("Keylength incorrect, must be 32"));
  EXPECT_FALSE(wCifra.Possui_Chave());
  EXPECT_EQ(wCifra.Definir_Chave(cChave).wErro, QString());
  const QString wCifrado = *wCifra.Encrypt(QStringLiteral("texto"));
  // A wrong length and an empty key both keep the previous key.
  EXPECT_FALSE(wCifra.Definir_Chave(QString(31, u'B')).Ok());
  // Unlike the wrong lengths, the empty key returns no error text at all.
  EXPECT_EQ(wCifra.Definir_Chave(QString()).wErro, QString());
  EXPECT_EQ(*wCifra.Decrypt(wCifrado), QStringLiteral("texto"));
}
