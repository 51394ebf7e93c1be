// SQL script files: bytes to text (code page or byte-order mark, line ends, tabs) and text to bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Script.h"
#include "test_support.h"

namespace {

TEST(Script, BytesLidosComoTexto) {
  const struct {
    const char *wNome;
    QByteArray wBytes;
    QString wTexto;
  } wCasos[] = {
      {"Windows-1252 com CR LF", Para_Ansi(QStringLiteral("SELECT 'ação'\r\nFROM T\r\n")),
       QStringLiteral("SELECT 'ação'\nFROM T")},
      {"linhas com LF e CR", QByteArray("A\nB\rC"), QStringLiteral("A\nB\nC")},
      {"tabulação vira quatro brancos", QByteArray("A\tB"), QStringLiteral("A    B")},
      {"linha vazia no fim", QByteArray("A\r\n\r\n"), QStringLiteral("A\n")},
      {"UTF-8 com marca", QByteArray("\xEF\xBB\xBF") + QStringLiteral("€ ação").toUtf8(), QStringLiteral("€ ação")},
      {"UTF-16 LE com marca",
       QByteArray("\xFF\xFE"
                  "A\0\xA9\x03",
                  6),
       QStringLiteral("AΩ")},
      {"UTF-16 BE com marca", QByteArray("\xFE\xFF\0A\x03\xA9", 6), QStringLiteral("AΩ")},
      {"vazio", QByteArray(), QString()},
      {"UTF-8 sem marca", QStringLiteral("SELECT 'ação' -- €\r\n").toUtf8(), QStringLiteral("SELECT 'ação' -- €")},
      {"UTF-8 inválido é Windows-1252", QByteArray("a\xE7\xE3o \xC3"), QStringLiteral("ação Ã")},
  };
  for (const auto &c : wCasos) EXPECT_EQ(Texto_Script(c.wBytes), c.wTexto) << c.wNome;
}

TEST(Script, TextoGravadoEmLinhas) {
  EXPECT_EQ(Bytes_Script(QStringLiteral("SELECT 'ação'   \nFROM T\t")),
            Para_Ansi(QStringLiteral("SELECT 'ação'\r\nFROM T\r\n")));
  EXPECT_EQ(Bytes_Script(QStringLiteral("A\n")), QByteArray("A\r\n\r\n"));
  EXPECT_EQ(Bytes_Script(QString()), QByteArray());
  // outside the code page: UTF-8 with its mark, nothing lost
  EXPECT_EQ(Bytes_Script(QStringLiteral("Ω €")), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ω €\r\n").toUtf8());
  // code-page text whose bytes are also UTF-8 of something else goes out as UTF-8, so it loads as typed
  EXPECT_EQ(Bytes_Script(QStringLiteral("Â¿ Ã§")), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Â¿ Ã§\r\n").toUtf8());
  for (const QString &t : {QStringLiteral("A\n\nB"), QStringLiteral("A\n"), QStringLiteral("\n"), QStringLiteral("x"),
                           QStringLiteral("Â¿"), QStringLiteral("SELECT 'Ã§ão'")})
    EXPECT_EQ(Texto_Script(Bytes_Script(t)), t) << t.toStdString();
}

TEST(Script, ArquivoSubstituidoSoInteiro) {
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  const QString f = d.filePath(QStringLiteral("a.sql"));
  ASSERT_TRUE(Gravar_Script(f, QStringLiteral("SELECT 1")).Ok());
  EXPECT_EQ(*Ler_Script(f), QStringLiteral("SELECT 1"));
  // A folder that is not there: the error, and the old file untouched.
  EXPECT_FALSE(Gravar_Script(d.filePath(QStringLiteral("falta/b.sql")), QStringLiteral("x")).Ok());
  EXPECT_FALSE(Ler_Script(d.filePath(QStringLiteral("falta.sql"))).Ok());
  EXPECT_EQ(*Ler_Script(f), QStringLiteral("SELECT 1"));
}

// A file in either encoding, in the form the program writes, is loaded and saved back byte for byte.
TEST(Script, ArquivosUtf8EWindows1252VoltamIguais) {
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  const QByteArray wCasos[] = {
      QByteArray("\xEF\xBB\xBF") + QStringLiteral("SELECT 'ação → Ω' AS x; -- 日本\r\nSELECT 2\r\n").toUtf8(),
      Para_Ansi(QStringLiteral("SELECT 'ação € ÿ' AS x;\r\n\r\nSELECT 2\r\n")),
  };
  for (const QByteArray &b : wCasos) {
    const QString f = d.filePath(QStringLiteral("s.sql"));
    QFile a(f);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
    a.write(b);
    a.close();
    const TResultado<QString> t = Ler_Script(f);
    ASSERT_TRUE(t.Ok());
    EXPECT_TRUE(t->contains(QStringLiteral("ação"))) << t->toStdString();
    const QString g = d.filePath(QStringLiteral("g.sql"));
    ASSERT_TRUE(Gravar_Script(g, *t).Ok());
    QFile h(g);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), b);
  }
}

}  // namespace
