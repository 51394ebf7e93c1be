#pragma once
// A test on the PostgreSQL test server (scripts/servers.sh): skipped when QUADRIVO_TEST_PG is not
// set, else connected before the test; the regional settings it finds are put back after it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Regional.h"

namespace teste {

class TTeste_PostgreSQL : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    ASSERT_TRUE(p);
    wConexao.Configurar(*p);
    wConexao.Conectar();
  }
  void TearDown() override { Definir_Regional(wAnterior); }
  // A file's bytes (empty, and the test failed, when it cannot be read).
  static QByteArray Ler(const QString &f) {
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::ReadOnly)) << f.toStdString();
    return a.readAll();
  }

  const TRegional wAnterior = Regional();
  TConexao_Direta wConexao;
  QTemporaryDir wPasta;
};

}  // namespace teste
