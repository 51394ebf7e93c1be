// Windows-1252 codec.
#include <gtest/gtest.h>

#include "formatos/kv_Ansi.h"

// Each character maps to its Windows-1252 byte; anything else becomes one '?'. That includes a
// whole character outside the BMP (a surrogate pair) and a lone surrogate. The round trip through
// De_Ansi is only checked when no '?' was produced, because '?' cannot be decoded back.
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
    if (!c.wBytes.contains('?')) {
      EXPECT_EQ(De_Ansi(c.wBytes), c.wTexto);
    }
  }
}

// Every byte decodes to exactly one character. 0x80 becomes U+20AC, while 0x81, unassigned in
// Windows-1252, becomes U+0081 with the same code, so Para_Ansi restores all 256 bytes.
TEST(Ansi, EveryByteSurvivesDecodeAndEncode) {
  QByteArray wTodos;
  for (int i = 0; i < 256; ++i) wTodos.append(char(i));
  const QString wTexto = De_Ansi(wTodos);
  EXPECT_EQ(wTexto.size(), 256);
  EXPECT_EQ(wTexto[0xE1], QChar(0xE1));
  EXPECT_EQ(wTexto[0x80], QChar(0x20AC));
  EXPECT_EQ(wTexto[0x81], QChar(0x81));
  EXPECT_EQ(Para_Ansi(wTexto), wTodos);
}

// The byte-level forms give what the QString routes give, malformed UTF-8 included.
TEST(Ansi, ByteFormsAgreeWithTheTextRoutes) {
  // Covers overlong, surrogate and out-of-range sequences, a truncated sequence, a byte-order
  // mark, an embedded NUL and empty input.
  const QByteArray wCasos[] = {
      QByteArray("Nome=Ana\r\n"),
      QByteArray("Relat\xC3\xB3rio \xE2\x82\xAC \xE2\x80\x94 \xC5\xB8"),       // ó € — Ÿ
      QByteArray("a\xF0\x9F\x98\x80z"),                                        // outside the BMP
      QByteArray("\xEF\xBB\xBFtexto"),                                         // a byte-order mark
      QByteArray("\xC2\x81\xC2\x9D"),                                          // U+0081, U+009D
      QByteArray("corte \xC3"),                                                // cut in a sequence
      QByteArray("\xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xFF"),  // overlong, surrogate, too high
      QByteArray("nul\0dentro", 10),
      QByteArray(),
  };
  for (const QByteArray &c : wCasos) {
    SCOPED_TRACE(c.toHex().toStdString());
    // The buffers start with "x" and "y", so the expected results show that both byte-level
    // functions append to the buffer instead of replacing it.
    QByteArray wAnsi("x");
    Utf8_Para_Ansi(c.constData(), c.size(), wAnsi);
    EXPECT_EQ(wAnsi, "x" + Para_Ansi(QString::fromUtf8(c)));
    QByteArray wUtf8("y");
    Ansi_Para_Utf8(c.constData(), c.size(), wUtf8);
    EXPECT_EQ(wUtf8, "y" + De_Ansi(c).toUtf8());
  }
}
