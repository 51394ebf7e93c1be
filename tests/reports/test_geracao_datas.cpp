// The report road under America/Sao_Paulo, whose 4 November 2018 began at 01:00 (a daylight-saving
// gap over midnight): a date parameter of that day binds, and a DATE column in a band is filled with
// it, on the local test database, PostgreSQL and MariaDB.
#include <gtest/gtest.h>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Dados.h"
#include "relatorio_apoio.h"
#include "reports/kv_Geracao.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"

using namespace teste_relatorio;

namespace {

constexpr double cSerial_4_11_2018 = 43408;  // days since 30 December 1899

TEntrada_Geracao Entrada_Data(const QString &wSQL) {
  TEntrada_Geracao e;
  TConsultas q;
  q.Nome = QStringLiteral("Q");
  q.Comandos = wSQL;
  q.Referencia = QStringLiteral("=$3:$3");
  e.wConsultas = {q};
  TDados_Grid t, d;
  t.Tipo = 0;  // the template's title, a text
  t.Nome = QStringLiteral("Titulo");
  t.Descricao = QStringLiteral("Título");
  d.Tipo = 1;  // a date
  d.Nome = QStringLiteral("D");
  d.Descricao = QStringLiteral("Dia");
  e.wGrid = {t, TDados_Grid{}, d, TDados_Grid{}};
  e.wValores = {QStringLiteral("Dias"), QString(), QDate(2018, 11, 4), QString()};
  return e;
}

void Conferir_Banda(TConexao &wConexao, const QString &wSQL) {
  auto p = wb::TPasta_Trabalho::Abrir(Fixture(QStringLiteral("quatro_folhas.xlsx")));
  ASSERT_TRUE(p.Ok()) << p.wErro.toStdString();
  auto r = Gerar_Planilha(std::move(*p.wValor), Entrada_Data(wSQL), wConexao);
  ASSERT_TRUE(r) << r.wErro.toStdString();
  // the band's row holds the day the parameter bound and the query gave back
  EXPECT_EQ(Celula(**r, 0, 3, 1), QVariant(cSerial_4_11_2018));
  EXPECT_EQ(Celula(**r, 0, 3, 2).toString(), QStringLiteral("2018-11-04"));
}

TEST(Geracao_Datas, ADayOfTheGapBindsAndFillsTheBandOnTheTestDatabase) {
  teste::TFuso_Local wFuso("America/Sao_Paulo");
  TEstado_Login e;
  TDados d(e);
  d.vt_Banco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.DIAS (DIA DATE); INSERT INTO KZ4.DIAS VALUES ('2018-11-03'), ('2018-11-04');"));
  Conferir_Banda(d.vt_Banco, QStringLiteral("SELECT DIA AS N, DATE(:D) AS T FROM KZ4.DIAS WHERE DATE(DIA) = DATE(:D)"));
}

// Each server with its own text of the day (a MariaDB report query is a prepared statement).
TEST(Geracao_Datas, ADayOfTheGapBindsAndFillsTheBandOnTheServers) {
  const struct {
    const char *wVariavel, *wSQL;
  } wServidores[] = {
      {"QUADRIVO_TEST_PG",
       "SELECT d AS \"N\", d::text AS \"T\" FROM (VALUES (DATE '2018-11-03'), (DATE '2018-11-04')) AS v(d) "
       "WHERE d = CAST(:D AS date)"},
      {"QUADRIVO_TEST_MYSQL",
       "SELECT d AS N, CAST(d AS CHAR) AS T FROM (SELECT DATE '2018-11-03' AS d UNION ALL "
       "SELECT DATE '2018-11-04') AS v WHERE d = CAST(:D AS DATE)"},
  };
  teste::TFuso_Local wFuso("America/Sao_Paulo");
  for (const auto &s : wServidores) {
    if (qEnvironmentVariableIsEmpty(s.wVariavel))
      GTEST_SKIP() << s.wVariavel << " not set: source scripts/servers.sh and run servidores_iniciar";
    auto p = Parametros_Da_URL(qEnvironmentVariable(s.wVariavel));
    ASSERT_TRUE(p);
    TConexao_Direta c;
    c.Configurar(*p);
    c.Conectar();
    SCOPED_TRACE(s.wVariavel);
    Conferir_Banda(c, QString::fromUtf8(s.wSQL));
  }
}

}  // namespace
