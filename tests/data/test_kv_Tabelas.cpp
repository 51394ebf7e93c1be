// Table names, the schema prefix check and the log writer.
#include <gtest/gtest.h>

#include "dados_apoio.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Tabelas.h"
#include "servicos/kv_Mensagens.h"

using namespace teste_dados;

namespace {

TEST(Tabelas, NomesPorModo) {
  TEstado_Login e;
  const struct {
    QString (*wRotina)(const TEstado_Login &, bool);
    const char *wProprio;
    const char *wHospedeiro;
  } wCasos[] = {{Tabela_Relatorios, "KZ4_REPORTS", "RAZI920V"},
                {Tabela_Usuarios, "KZ4_USERS", "CRV0070A"},
                {Tabela_Configuracao, "KZ4_CONFIG", "CRV0000Z"},
                {Tabela_Logs, "KZ4_LOGS", "CRV0072A"}};
  for (const auto &c : wCasos) {
    e.wModo_Corvantine = false;
    EXPECT_EQ(c.wRotina(e, false), QString::fromLatin1(c.wProprio));
    EXPECT_EQ(c.wRotina(e, true), u'.' + QString::fromLatin1(c.wProprio));
    e.wModo_Corvantine = true;
    EXPECT_EQ(c.wRotina(e, false), QString::fromLatin1(c.wHospedeiro));
    EXPECT_EQ(c.wRotina(e, true), u'.' + QString::fromLatin1(c.wHospedeiro));
  }
}

TEST(Tabelas, SchemaSoIdentificadorSimples) {
  for (const char *s : {"KZ4", "dbo", "a", "_x", "SYS$1", "Vendas_2024", "$a"}) EXPECT_TRUE(Schema_Valido(s)) << s;
  for (const char *s : {"", "1abc", "a b", "a.b", "a;DROP TABLE x", "a--", "\"a\"", "a'", "ação", "a/*"})
    EXPECT_FALSE(Schema_Valido(QString::fromUtf8(s))) << s;
  EXPECT_TRUE(Schema_Valido(QString(128, u'a')));
  EXPECT_FALSE(Schema_Valido(QString(129, u'a')));
}

TEST(Log, NadaNoModoTestes) {
  TEstado_Login e;
  e.wModo_Testes = true;
  e.wSchema = QStringLiteral("KZ4");
  TDados d(e);
  TServicos_Roteiro s(e);
  Grava_Log(d, s, "L", "x", "y", true);  // no log table at all: nothing is tried
  EXPECT_TRUE(s.wErros.isEmpty());
  EXPECT_EQ(d.db_LOG.Consulta(), nullptr);
}

class Log : public TTeste_Backend {
 protected:
  void SetUp() override {
    TTeste_Backend::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    wEstado_.wID_Usuario = 42;
    // The log table as the creation script makes it, and the host product's one.
    const QString wLogs = Dividir_Comandos(Script_Dicionario()).at(1);
    Executar_SQL(Expandir_Script(wLogs, wBackend_->Sistema(), wEstado_.wSchema));
    QString wHospedeiro = wLogs;
    Executar_SQL(Expandir_Script(wHospedeiro.replace(QStringLiteral("KZ4_LOGS"), QStringLiteral("CRV0072A")),
                                 wBackend_->Sistema(), wEstado_.wSchema));
    ASSERT_TRUE(Definir_Destino(wDados_.db_LOG, wDados_));
  }
  std::unique_ptr<TConsulta> Linhas(const char *wTabela = "KZ4_LOGS") {
    return Abrir_SQL(QStringLiteral("SELECT * FROM %1.%2").arg(wEstado_.wSchema, QString::fromLatin1(wTabela)));
  }
};

TEST_P(Log, GravaLinhaComCortes) {
  const QString wDetalhe = QStringLiteral("  ") + QString(296, u'd') + QStringLiteral("  ");
  const QString wDescricao = QString(70, u'x');
  Grava_Log(wDados_, wServicos_, QStringLiteral("login"), wDescricao, wDetalhe, true);
  ASSERT_TRUE(wServicos_.wErros.isEmpty()) << wServicos_.wErros.join(u'\n').toStdString();
  auto c = Linhas();
  ASSERT_EQ(c->Qtde_Registros(), 1);
  EXPECT_EQ(c->Como_Texto("lgOPERACAO"), QStringLiteral("L"));
  EXPECT_EQ(c->Como_Texto("lgDESCRICAO"), wDescricao.left(60));
  EXPECT_EQ(c->Como_Inteiro("usID_USUARIO"), 42);
  EXPECT_LE(qAbs(c->Como_Data_Hora("lgDATA_OPERACAO").secsTo(QDateTime::currentDateTime())), 120);
  // The first 249 characters; trimmed on the direct connection, as they are on the remote one.
  const QString wCortado = wDetalhe.left(249);
  EXPECT_EQ(c->Como_Texto("lgHISTORICO"), wBackend_->Direto() ? wCortado.trimmed() : wCortado);
}

TEST_P(Log, NadaParaSomenteLeituraOuSemConexao) {
  wEstado_.wDireitos = QStringLiteral("350.CH-RPT.RO-");
  Grava_Log(wDados_, wServicos_, "E", "##Erro##", "x", true);
  wEstado_.wDireitos.clear();
  wDados_.un_Corvantine.Desconectar();
  wDados_.rm_Corvantine.Desconectar();
  Grava_Log(wDados_, wServicos_, "L", "b", "", true);
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
  if (wBackend_->Direto())
    wDados_.un_Corvantine.Conectar();
  else
    wDados_.rm_Corvantine.Conectar();
  EXPECT_EQ(Linhas()->Qtde_Registros(), 0);
}

TEST_P(Log, HospedeiroGravaNaTabelaDele) {
  wEstado_.wModo_Corvantine = true;
  Grava_Log(wDados_, wServicos_, "r", "Relatório", "", true);
  ASSERT_TRUE(wServicos_.wErros.isEmpty()) << wServicos_.wErros.join(u'\n').toStdString();
  EXPECT_EQ(Linhas("CRV0072A")->Qtde_Registros(), 1);
  EXPECT_EQ(Linhas("KZ4_LOGS")->Qtde_Registros(), 0);
}

TEST_P(Log, FalhaMostraM31OuSeCala) {
  Executar_SQL(QStringLiteral("DROP TABLE %1.KZ4_LOGS").arg(wEstado_.wSchema));
  // The data layer returns the database's refusal and shows nothing.
  const TStatus wGravado = Grava_Log(wDados_, "S", "x", "y");
  EXPECT_FALSE(wGravado);
  EXPECT_EQ(wGravado.wTipo, TTipo_Erro::Banco);
  EXPECT_FALSE(wGravado.wErro.isEmpty());
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
  Grava_Log(wDados_, wServicos_, "S", "x", "y", false);
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
  EXPECT_TRUE(wServicos_.wAguarde.isEmpty());
  Grava_Log(wDados_, wServicos_, "S", "x", "y", true);
  ASSERT_EQ(wServicos_.wErros.size(), 1);
  EXPECT_TRUE(wServicos_.wErros.at(0).startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante a atualização do arquivo de LOG (M31):\r\n")));
  EXPECT_GT(wServicos_.wErros.at(0).size(), 70);
  EXPECT_EQ(wServicos_.wAguarde, QList<bool>({false}));
}

std::vector<TFabrica_Backend> Backends_Servidor() {
  std::vector<TFabrica_Backend> v;
  for (const TFabrica_Backend &b : Backends_Com_Remotos())
    if (std::string(b.wNome) != "Teste") v.push_back(b);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Backends, Log, testing::ValuesIn(Backends_Servidor()),
                         [](const auto &i) { return std::string(i.param.wNome); });

}  // namespace
