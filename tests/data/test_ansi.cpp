// Windows-1252 codec.
#include <gtest/gtest.h>

#include "data/kv_Ansi.h"

// Each case checks encoding, and checks decoding too unless the expected bytes contain '?',
// because '?' marks a character that was lost and cannot come back. The 80-9F case covers the code
// points that Windows-1252 places in that block.
TEST(Ansi, EncodesWindows1252AndQuestionMarkForTheRest) {
  const struct {
    const char *wNome;
    QString wTexto;
    QByteArray wBytes;
  } wCasos[] = {
      {"ascii", QStringLiteral("Nome=Ana\r\n"), QByteArray("Nome=Ana\r\n")},
      {"latin-1 letters", QStringLiteral("áçãõé ÿ"), QByteArray::fromHex("e1e7e3f5e920ff")},
      {"the 80-9F block", QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
       QByteArray::fromHex("8082838485868788898a8b8c8e9192939495969798999a9b9c9e9f")},
      {"missing characters", QStringLiteral("日本Ω"), QByteArray("???")},
      {"outside the BMP is one ?", QString::fromUtf8("a\xF0\x9F\x98\x80z"), QByteArray("a?z")},
      {"lone surrogate", QString(QChar(0xD800)), QByteArray("?")},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    EXPECT_EQ(Para_Ansi(c.wTexto), c.wBytes);
    // Only cases whose bytes hold no '?' are decoded back. The "ascii" and letter cases qualify;
    // the missing-character, non-BMP and lone-surrogate cases do not.
    if (!c.wBytes.contains('?')) {
      EXPECT_EQ(De_Ansi(c.wBytes), c.wTexto);
    }
  }
}

// All 256 byte values, 0 to 255 in order, must decode to 256 characters and encode back to the
// same bytes.
TEST(Ansi, EveryByteSurvivesDecodeAndEncode) {
  QByteArray wTodos;
  for (int i = 0; i < 256; ++i) wTodos.append(char(i));
  const QString wTexto = De_Ansi(wTodos);
  EXPECT_EQ(wTexto.size(), 256);
  EXPECT_EQ(wTexto[0xE1], QChar(0xE1));
  EXPECT_EQ(wTexto[0x80], QChar(0x20AC));
  // Byte 0x81 has no Windows-1252 character, so it decodes to U+0081 itself. That keeps the round
  // trip at the end lossless.
  EXPECT_EQ(wTexto[0x81], QChar(0x81));
  EXPECT_EQ(Para_Ansi(wTexto), wTodos);
}
