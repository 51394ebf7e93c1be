// The sample data on every back-end: right after the program's tables were created in a database,
// and on the local test database.
#include <gtest/gtest.h>

#include "banco_teste/kv_Teste.h"
#include "dados_apoio.h"
#include "data/kv_Dicionario.h"
#include "servicos/kv_Mensagens.h"

namespace {

using teste_dados::TFabrica_Backend;

class Dados_Teste_Backend : public testing::TestWithParam<TFabrica_Backend> {
 protected:
  void SetUp() override {
    wBackend = GetParam().wCriar();
    if (const QString m = wBackend->Motivo_Pular(); !m.isEmpty()) GTEST_SKIP() << m.toStdString();
    wBackend->Preparar(wDados);
    wPreparado = true;
  }
  void TearDown() override {
    if (wPreparado) wBackend->Limpar(wDados);
  }

  QList<QVariantList> Linhas(const QString &wSQL) {
    TFonte_Dados f;
    EXPECT_TRUE(Definir_Destino(f, wDados));
    Preparar_Consulta(f, {wSQL}, {}, {}, false);
    f.Consulta()->Abrir();
    return teste::Ler_Linhas(*f.Consulta());
  }
  QString T(const char *wTabela) const { return wEstado.wSchema + '.' + QLatin1String(wTabela); }

  TEstado_Login wEstado;
  teste_dados::TServicos_Roteiro wServicos{wEstado};
  TDados wDados{wEstado};
  std::unique_ptr<teste_dados::TBackend> wBackend;
  bool wPreparado = false;
};

TEST_P(Dados_Teste_Backend, CriadosComODicionarioEIguaisDuasVezes) {
  const QDate wHoje = QDate::currentDate();
  if (wEstado.wModo_Testes) {
    ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, QStringLiteral("ASDFGHJKLQWERTYUIOPZXCVBNMASDFGH")).wErro, "");
    ASSERT_EQ(Criar_Dados_Teste(wDados, wHoje).wErro, "");
  } else {
    // The tables are created after the question, and the sample tables are filled at once.
    wServicos.wRespostas = {true};
    ASSERT_TRUE(
        Existe_Dicionario(wDados, wServicos, [&] { Mostrar_Erro_Teste(Criar_Dados_Teste(wDados, wHoje), wServicos); }));
  }
  ASSERT_TRUE(wServicos.wErros.isEmpty()) << wServicos.wErros.join("\n").toStdString();

  const QString wContagens =
      QStringLiteral(
          "SELECT (SELECT COUNT(*) FROM %1), (SELECT COUNT(*) FROM %2), (SELECT COUNT(*) FROM %3), "
          "(SELECT COUNT(*) FROM %4)")
          .arg(T("KZ4_CLIENTES"), T("KZ4_PRODUTOS"), T("KZ4_NOTAS"), T("KZ4_ITENS"));
  const QList<QVariantList> c = Linhas(wContagens);
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0][0].toInt(), 12);
  EXPECT_EQ(c[0][1].toInt(), 12);
  EXPECT_EQ(c[0][2].toInt(), 100);
  EXPECT_EQ(c[0][3].toInt(), 446);

  // Invoice 2001: 973.0557 before rounding; a column of 2 decimal places keeps 973.06. SQLite (the
  // local test database, and the remote server in front of an SQLite file) keeps any number as it is
  // given whatever the declared scale, so the value comes back unrounded there.
  const QList<QVariantList> n =
      Linhas("SELECT vlrTOTAL, codCLIENTE, dtNF FROM " + T("KZ4_NOTAS") + " WHERE nNF = 2001");
  ASSERT_EQ(n.size(), 1);
  const bool wSQLite = wBackend->Sistema() == TSistema_BD::RemoteDB;
  EXPECT_NEAR(n[0][0].toDouble(), wSQLite ? 973.0557 : 973.06, 1e-9);
  EXPECT_EQ(n[0][1].toInt(), 6);
  EXPECT_EQ(n[0][2].toDateTime(), QDateTime(wHoje.addDays(-1), QTime(0, 0)));
  const QList<QVariantList> d = Linhas("SELECT MIN(dtNF), MAX(dtNF) FROM " + T("KZ4_NOTAS"));
  EXPECT_EQ(d[0][0].toDateTime(), QDateTime(wHoje.addDays(-34), QTime(0, 0)));
  EXPECT_EQ(d[0][1].toDateTime(), QDateTime(wHoje.addDays(-1), QTime(0, 0)));
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM " + T("KZ4_NOTAS") + " V JOIN " + T("KZ4_CLIENTES") +
                   " C ON C.codCLIENTE = V.codCLIENTE")[0][0]
                .toInt(),
            100);

  // A second build gives the same rows.
  const QString wTodas =
      "SELECT nNF, nITEM, codPROD, vlrUNITARIO, qtdVENDA FROM " + T("KZ4_ITENS") + " ORDER BY nNF, nITEM";
  const QList<QVariantList> a = Linhas(wTodas);
  ASSERT_EQ(Criar_Dados_Teste(wDados, wHoje).wErro, "");
  EXPECT_EQ(Linhas(wTodas), a);
  EXPECT_EQ(Linhas(wContagens), c);
}

INSTANTIATE_TEST_SUITE_P(Backends, Dados_Teste_Backend, testing::ValuesIn(teste_dados::Backends_Com_Remotos()),
                         [](const testing::TestParamInfo<TFabrica_Backend> &i) { return std::string(i.param.wNome); });

}  // namespace
