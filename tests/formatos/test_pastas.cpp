// The lock on the product folder: "in use" only when another holder has it; a full disk, a read-only
// one and a folder without permission each say what failed. Real mounts (a small tmpfs) where the
// test may mount; skipped elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include "formatos/kv_Pastas.h"
#include "montagem_teste.h"

namespace {

TEST(TravaDaPasta, EmUsoSoQuandoOutroATem) {
  QTemporaryDir wPasta;
  const TTrava_Pasta wPrimeira = Travar_Pasta(wPasta.path());
  ASSERT_TRUE(wPrimeira.wTrava) << wPrimeira.wErro.toStdString();
  EXPECT_TRUE(wPrimeira.wErro.isEmpty());
  const TTrava_Pasta wSegunda = Travar_Pasta(wPasta.path());
  EXPECT_FALSE(wSegunda.wTrava);
  EXPECT_TRUE(wSegunda.wEm_Uso);
}

TEST(TravaDaPasta, DiscoCheioESomenteLeituraDizemOQueFalhou) {
  {
    teste::TMontagem wCheio(QStringLiteral("size=64k,nr_inodes=64,mode=0700"));
    if (!wCheio.Montada()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(wCheio.Encher());
    const TTrava_Pasta t = Travar_Pasta(wCheio.Ponto());
    EXPECT_FALSE(t.wTrava);
    EXPECT_FALSE(t.wEm_Uso);
    EXPECT_TRUE(t.wErro.contains(QStringLiteral("espaço"))) << t.wErro.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(wCheio.Ponto()).filePath(QStringLiteral("Quadrivo.LCK"))));
  }
  {
    teste::TMontagem wLeitura(QStringLiteral("size=1m,mode=0700"));
    ASSERT_TRUE(wLeitura.Montada());
    ASSERT_TRUE(wLeitura.Somente_Leitura());
    const TTrava_Pasta t = Travar_Pasta(wLeitura.Ponto());
    EXPECT_FALSE(t.wTrava);
    EXPECT_FALSE(t.wEm_Uso);
    EXPECT_TRUE(t.wErro.contains(QStringLiteral("somente leitura"))) << t.wErro.toStdString();
  }
}

TEST(TravaDaPasta, PastaSemPermissaoDizQueFalta) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes where permissions say no";
  QTemporaryDir wPasta;
  ASSERT_TRUE(QFile::setPermissions(wPasta.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const TTrava_Pasta t = Travar_Pasta(wPasta.path());
  QFile::setPermissions(wPasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(t.wTrava);
  EXPECT_FALSE(t.wEm_Uso);
  EXPECT_TRUE(t.wErro.contains(QStringLiteral("permissão"))) << t.wErro.toStdString();
}

}  // namespace
