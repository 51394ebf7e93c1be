// Password rules, the stored rules blob, the host scramble and the password comparison.
#include <gtest/gtest.h>

#include "login/kv_Senhas.h"
#include "test_support.h"

namespace {

const TCifra &Cifra() {
  // This file's own cipher, built once. Blobs and stored passwords made in these tests are opened
  // with the same key.
  static const TCifra wCifra(QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBAZYXWVU"));
  return wCifra;
}

TEST(Senhas, RulesWithTheirMessages) {
  // Read from the cases below, the defaults are at least 6 characters with upper case, lower case
  // and a number, and no special character.
  TRegras_Senha wPadrao;
  TRegras_Senha wEspecial;
  // wEspecial asks for a special character, drops lower case and numbers, and keeps upper case and
  // the length of 6.
  wEspecial.wSenha_Especiais = true;
  wEspecial.wSenha_Minuscula = wEspecial.wSenha_Numeros = false;
  // Each message starts with CRLF, so the expected buffer is the failed rules' messages joined in
  // this order: length, upper, lower, number, special.
  const QString M6 = QStringLiteral("\r\nDeve ter no mínimo 6 caracteres.");
  const QString MU = QStringLiteral("\r\nDeve ter pelo menos uma letra maiúscula.");
  const QString ML = QStringLiteral("\r\nDeve ter pelo menos uma letra minúscula.");
  const QString MN = QStringLiteral("\r\nDeve ter pelo menos um número.");
  const QString ME = QStringLiteral("\r\nDeve ter pelo menos um caracter especial.");
  struct TCaso {
    const char *wNome;
    const TRegras_Senha &wRegras;
    QString wSenha;
    bool wValida;
    QString wBuffer;
  } wCasos[] = {
      {"three lower-case letters", wPadrao, QStringLiteral("abc"), false, M6 + MU + MN},
      {"all rules hold", wPadrao, QStringLiteral("Abcde1"), true, {}},
      {"accented capitals are no upper case", wPadrao, QStringLiteral("ÁÉÍabc1"), false, MU},
      {"empty", wPadrao, QString(), false, M6 + MU + ML + MN},
      {"accented letter is special", wEspecial, QStringLiteral("ABCDEé"), true, {}},
      {"blank is special", wEspecial, QStringLiteral("ABC DEF"), true, {}},
      {"no special", wEspecial, QStringLiteral("ABCdef12"), false, ME},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // The buffer starts with junk to show the call replaces it rather than appending to it.
    QString wBuffer = QStringLiteral("lixo");
    // The last argument false collects every failed rule's message instead of stopping at the
    // first.
    EXPECT_EQ(Valida_Senha_Usuario(wCaso.wRegras, false, wCaso.wSenha, wBuffer, false), wCaso.wValida);
    EXPECT_EQ(wBuffer, wCaso.wBuffer);
    // Stop at the first failure: same answer, no message.
    EXPECT_EQ(Valida_Senha_Usuario(wCaso.wRegras, false, wCaso.wSenha, wBuffer, true), wCaso.wValida);
    EXPECT_TRUE(wBuffer.isEmpty());
  }
  // Host-product mode: anything not empty.
  QString wBuffer;
  // The second argument switches to host-product mode. There any non-empty password is accepted,
  // the empty one is refused, and no message is written either way.
  EXPECT_TRUE(Valida_Senha_Usuario(wPadrao, true, QStringLiteral("a"), wBuffer, false));
  EXPECT_FALSE(Valida_Senha_Usuario(wPadrao, true, QString(), wBuffer, false));
  EXPECT_TRUE(wBuffer.isEmpty());
}

TEST(Senhas, StoredRules) {
  // Encrypts settings text into the byte form Regras_De_Blob reads.
  auto Blob = [](const QString &wTexto) { return Cifra().Encrypt(wTexto)->toLatin1(); };
  struct TCaso {
    const char *wNome;
    QByteArray wBlob;
    int wTamanho;
    bool wMai, wMin, wNum, wEsp;
  } wCasos[] = {
      {"no blob", QByteArray(), 6, true, true, true, false},
      {"two bytes", QByteArray("ab"), 6, true, true, true, false},
      {"length 8 only", Blob(QStringLiteral("cfg_Tamanho_Senha=8\r\n")), 8, false, false, false, false},
      {"length 0", Blob(QStringLiteral("cfg_Tamanho_Senha=0\r\n")), 6, false, false, false, false},
      {"length 150", Blob(QStringLiteral("cfg_Tamanho_Senha=150\r\n")), 6, false, false, false, false},
      {"not a number", Blob(QStringLiteral("cfg_Tamanho_Senha=x\r\ncfg_Senha_Numeros=s\r\n")), 6, false, false, true, false},
      {"any order, all on", Blob(QStringLiteral("cfg_Senha_Especiais=S\r\ncfg_Senha_Minuscula=S\r\ncfg_Senha_Maiuscula=S\r\n"
                                                "cfg_Senha_Numeros=S\r\ncfg_Tamanho_Senha=10\r\n")),
       10, true, true, true, true},
      {"no keys", Blob(QStringLiteral("outra=1\r\n")), 6, false, false, false, false},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // Every case must read without error, including the ones that fall back to defaults.
    const auto wRegras = Regras_De_Blob(Cifra(), wCaso.wBlob);
    ASSERT_TRUE(wRegras.Ok()) << wRegras.wErro.toStdString();
    EXPECT_EQ(wRegras->wTamanho_Senha, wCaso.wTamanho);
    EXPECT_EQ(wRegras->wSenha_Maiuscula, wCaso.wMai);
    EXPECT_EQ(wRegras->wSenha_Minuscula, wCaso.wMin);
    EXPECT_EQ(wRegras->wSenha_Numeros, wCaso.wNum);
    EXPECT_EQ(wRegras->wSenha_Especiais, wCaso.wEsp);
  }
  // Bytes that are not cipher text are the one case that reports an error.
  EXPECT_FALSE(Regras_De_Blob(Cifra(), "nao e cifra").Ok());
  // What the settings screen stores reads back the same.
  TRegras_Senha wRegras;
  wRegras.wTamanho_Senha = 9;
  wRegras.wSenha_Minuscula = false;
  wRegras.wSenha_Especiais = true;
  // Rules written by Blob_De_Regras read back as set, and the flags left at their defaults (upper
  // case and numbers on) survive the round trip.
  const auto wLido = Regras_De_Blob(Cifra(), *Blob_De_Regras(Cifra(), wRegras));
  ASSERT_TRUE(wLido.Ok());
  EXPECT_EQ(wLido->wTamanho_Senha, 9);
  EXPECT_FALSE(wLido->wSenha_Minuscula);
  EXPECT_TRUE(wLido->wSenha_Especiais && wLido->wSenha_Maiuscula && wLido->wSenha_Numeros);
}

TEST(Senhas, HostScramble) {
  // Identity substitution: the hex digits of (code + key byte) with the key positions
  // 0..9, then 10 (nothing), 1, 2, ...
  const TEmbaralhamento wConstantes{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("0123456789ABCDEF"),
                                    QStringLiteral("0123456789ABCDEF")};
  // 'A' (0x41) + 'A' (0x41) = 0x82; 'B' + 'B' = 0x84.
  EXPECT_EQ(Codificar_Senha_Externa(wConstantes, QStringLiteral("AB")), QStringLiteral("8284"));
  // The 11th character gets nothing added; the 12th the key word's second character.
  const QString wOnze = QString(10, QLatin1Char('\x01')) + QStringLiteral("\x01\x01");
  const QString wHex = Codificar_Senha_Externa(wConstantes, wOnze);
  // Each character gives two hex digits, so characters 11 and 12 sit at offsets 20 and 22.
  EXPECT_EQ(wHex.mid(20, 2), QStringLiteral("01"));
  EXPECT_EQ(wHex.mid(22, 2), QStringLiteral("43"));  // 1 + 'B'
  EXPECT_EQ(wHex.left(2), QStringLiteral("42"));     // 1 + 'A'
  // Sums wrap at 256.
  EXPECT_EQ(Codificar_Senha_Externa(wConstantes, QString(QChar(0xFF))), QStringLiteral("40"));
  // The alphabet replaces each digit by its position in the reference string.
  const TEmbaralhamento wTroca{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("FEDCBA9876543210"),
                               QStringLiteral("abcdefghijklmnop")};
  EXPECT_EQ(Codificar_Senha_Externa(wTroca, QStringLiteral("A")), QStringLiteral("hn"));  // "82": 8 at 7, 2 at 13
}

TEST(Senhas, Comparison) {
  const TEmbaralhamento wConstantes{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("0123456789ABCDEF"),
                                    QStringLiteral("0123456789ABCDEF")};
  const QString wCifrada = *Cifra().Encrypt(QStringLiteral("Segredo1"));
  // Outside host mode the password is compared with the decrypted text exactly, so a change of
  // case alone fails.
  EXPECT_TRUE(*Confere_Senha(Cifra(), false, wConstantes, wCifrada, QStringLiteral("Segredo1")));
  EXPECT_FALSE(*Confere_Senha(Cifra(), false, wConstantes, wCifrada, QStringLiteral("segredo1")));
  // "%%%" cannot be decoded. The error starts with M29 and a blank line, followed by the decoder's
  // detail.
  const auto wInvalida = Confere_Senha(Cifra(), false, wConstantes, QStringLiteral("%%%"), QStringLiteral("x"));
  ASSERT_FALSE(wInvalida.Ok());
  EXPECT_TRUE(
      wInvalida.wErro.startsWith(QStringLiteral("Ocorreu o erro abaixo durante a validação da senha (M29):\r\n\r\n")));
  // Host mode: the scramble of the upper-case form, whatever the case typed; or the cipher
  // text compared without regard to case.
  const QString wEmbaralhada = Codificar_Senha_Externa(wConstantes, QStringLiteral("SENHA"));
  // "SENHA" gives 10 hex digits, not a multiple of 4, so this stored value cannot be mistaken for
  // cipher text by its length.
  ASSERT_NE(wEmbaralhada.size() % 4, 0);
  // In host mode the typed password is upper-cased before scrambling, so "senha" matches the
  // scramble of "SENHA", while "senhas" does not.
  EXPECT_TRUE(*Confere_Senha(Cifra(), true, wConstantes, wEmbaralhada, QStringLiteral("senha")));
  EXPECT_FALSE(*Confere_Senha(Cifra(), true, wConstantes, wEmbaralhada, QStringLiteral("senhas")));
  const QString wQuatro = Codificar_Senha_Externa(wConstantes, QStringLiteral("AB"));  // 4 characters
  // The scramble of "AB" is 4 characters, a length cipher text could have, yet "ab" still matches
  // it.
  EXPECT_TRUE(*Confere_Senha(Cifra(), true, wConstantes, wQuatro, QStringLiteral("ab")));
  // A wrong password against a host scramble whose length is a multiple of 4: no match, no M29.
  const auto wOutra = Confere_Senha(Cifra(), true, wConstantes, wQuatro, QStringLiteral("xy"));
  // A wrong password against that 4-character scramble gives a plain no-match, not a decoding
  // error.
  ASSERT_TRUE(wOutra.Ok()) << wOutra.wErro.toStdString();
  EXPECT_FALSE(*wOutra);
  // In host mode a cipher-text password is matched without regard to case: "SEGREDO1" against the
  // stored "Segredo1".
  EXPECT_TRUE(*Confere_Senha(Cifra(), true, wConstantes, wCifrada, QStringLiteral("SEGREDO1")));
}

}  // namespace
