// Installation key: from QUADRIVO_KEY, else Quadrivo.KEY in the product folder (created 0600).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formatos/kv_Chave.h"

namespace {

// Each test starts with QUADRIVO_KEY unset, and TearDown restores the saved value; a variable that
// was empty is restored as unset. QTemporaryDir removes wPasta and its files when the fixture is
// destroyed.
class Chave : public ::testing::Test {
 protected:
  void SetUp() override {
    wAnterior = qgetenv("QUADRIVO_KEY");
    qunsetenv("QUADRIVO_KEY");
    ASSERT_TRUE(wPasta.isValid());
  }
  void TearDown() override {
    if (wAnterior.isEmpty())
      qunsetenv("QUADRIVO_KEY");
    else
      qputenv("QUADRIVO_KEY", wAnterior);
  }
  // Where the key file is expected inside wPasta.
  QString Arquivo() const { return QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.KEY")); }
  QByteArray wAnterior;
  QTemporaryDir wPasta;
};

}  // namespace

// A new key has 32 characters from A to Z. It is written with permission bits 0600, and no
// temporary file is left behind. A second call reads back the same key, and two Gerar_Chave calls
// must differ.
TEST_F(Chave, CreatedAtFirstUseWithMode0600AndKept) {
  const auto wPrimeira = Chave_Instalacao(wPasta.path());
  ASSERT_TRUE(wPrimeira.Ok()) << wPrimeira.wErro.toStdString();
  EXPECT_EQ(wPrimeira->size(), 32);
  for (QChar c : *wPrimeira) EXPECT_TRUE(c >= u'A' && c <= u'Z') << int(c.unicode());
  struct stat wInfo;
  ASSERT_EQ(::stat(QFile::encodeName(Arquivo()).constData(), &wInfo), 0);
  EXPECT_EQ(wInfo.st_mode & 0777, 0600u);
  // Only the key file is left in the folder (no temporary file).
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quadrivo.KEY")});
  const auto wSegunda = Chave_Instalacao(wPasta.path());
  ASSERT_TRUE(wSegunda.Ok());
  EXPECT_EQ(*wSegunda, *wPrimeira);
  EXPECT_NE(Gerar_Chave(), Gerar_Chave());
}

// A valid key in QUADRIVO_KEY is returned without creating the file. "SHORT" fails the length
// check, and the call fails rather than falling back to the file.
TEST_F(Chave, EnvironmentWinsAndNothingIsWritten) {
  qputenv("QUADRIVO_KEY", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
  const auto r = Chave_Instalacao(wPasta.path());
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(*r, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
  EXPECT_FALSE(QFile::exists(Arquivo()));
  qputenv("QUADRIVO_KEY", "SHORT");
  EXPECT_FALSE(Chave_Instalacao(wPasta.path()).Ok());
}

// Blanks and the line break around a stored key are trimmed. A file holding a bad key makes the
// call fail with an error text, and the file keeps its bytes instead of being replaced.
TEST_F(Chave, ExistingFileIsReadAndABadOneIsNotReplaced) {
  QFile f(Arquivo());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("  QWERTYUIOPASDFGHJKLZXCVBNMQWERTY\r\n");
  f.close();
  EXPECT_EQ(Chave_Instalacao(wPasta.path()).wValor, QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNMQWERTY"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("TOO-SHORT\n");
  f.close();
  const auto r = Chave_Instalacao(wPasta.path());
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.wErro.isEmpty());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("TOO-SHORT\n"));
}

// With no folder argument, the key goes in the folder named by QUADRIVO_DATA_DIR, which the test
// never creates. The variable is reset before the ASSERT, which could return early.
TEST_F(Chave, InTheProductFolder) {
  const QString wProduto = QDir(wPasta.path()).filePath(QStringLiteral("produto"));
  const QByteArray wAnterior_Pasta = qgetenv("QUADRIVO_DATA_DIR");
  qputenv("QUADRIVO_DATA_DIR", QFile::encodeName(wProduto));
  const auto r = Chave_Instalacao();
  qputenv("QUADRIVO_DATA_DIR", wAnterior_Pasta);
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(wProduto).filePath(QStringLiteral("Quadrivo.KEY"))));
}
