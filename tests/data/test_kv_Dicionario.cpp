// Table creation: the script per database system (golden texts), the script run for real, and the
// check / question / creation / "C" log row flow.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <string_view>

#include "dados_apoio.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Tabelas.h"
#include "servicos/kv_Mensagens.h"
#include "test_support.h"

using namespace teste_dados;

namespace {

const char *const wPergunta =
    "O banco de dados ainda não possui as tabelas necessárias para a execução desta aplicação.\r\n\r\nDeseja criar o "
    "\"dicionário de dados\" do Quadrivo?";
// The eight tables the creation script makes, checked for presence or absence in the flow tests.
const QStringList wTabelas = {"KZ4_REPORTS", "KZ4_LOGS",  "KZ4_CONFIG",   "KZ4_USERS",
                              "KZ4_NOTAS",   "KZ4_ITENS", "KZ4_CLIENTES", "KZ4_PRODUTOS"};

struct TSistema_Golden {
  const char *wNome;
  TSistema_BD wSistema;
};
// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const TSistema_Golden &s, std::ostream *os) { *os << s.wNome; }

class ScriptGolden : public testing::TestWithParam<TSistema_Golden> {};

// The generated script must match the stored fixture byte for byte, in UTF-8. It must also split
// into 11 statements and keep no unexpanded brace marker.
TEST_P(ScriptGolden, IgualAoTextoGuardado) {
  const QString wScript = Script_Criacao(GetParam().wSistema, QStringLiteral("KZ4"));
  const QByteArray wGuardado = teste::Ler_Fixture(QStringLiteral("ddl/%1.sql").arg(GetParam().wNome));
  EXPECT_EQ(wScript.toUtf8().toStdString(), wGuardado.toStdString());
  EXPECT_EQ(Dividir_Comandos(wScript).size(), 11);
  EXPECT_FALSE(wScript.contains(u'{'));
  EXPECT_FALSE(wScript.contains(u'}'));
}

// The name of each system is also its fixture file name under ddl/ and its test name.
INSTANTIATE_TEST_SUITE_P(Sistemas, ScriptGolden,
                         testing::Values(TSistema_Golden{"mysql", TSistema_BD::MySQL},
                                         TSistema_Golden{"oracle", TSistema_BD::Oracle},
                                         TSistema_Golden{"postgresql", TSistema_BD::PostgreSQL},
                                         TSistema_Golden{"sqlserver", TSistema_BD::SQL_Server},
                                         TSistema_Golden{"remotedb", TSistema_BD::RemoteDB}),
                         [](const auto &i) { return std::string(i.param.wNome); });

TEST(Script, MarcadoresSemCaixaEChavesRemovidas) {
  // Markers are matched without regard to case. {Schma} becomes the schema plus a dot, and an
  // unknown marker just loses its braces.
  EXPECT_EQ(Expandir_Script(QStringLiteral("A {FDint} {Schma}T {x}"), TSistema_BD::Oracle, QStringLiteral("S")),
            QStringLiteral("A NUMBER(12) S.T x"));
}

TEST(Script, RodaNoBancoDeTestesSQLite) {
  TEstado_Login e;
  TDados d(e);
  // The script runs on the test data module's database. Each table must then answer a COUNT query
  // in the KZ4 schema.
  d.vt_Banco.Executar_Script(Script_Criacao(TSistema_BD::RemoteDB, QStringLiteral("KZ4")));
  for (const QString &t : wTabelas) {
    auto c = d.vt_Banco.Nova_Consulta();
    c->Definir_SQL({QStringLiteral("SELECT COUNT(*) FROM KZ4.") + t});
    EXPECT_NO_THROW(c->Abrir()) << t.toStdString();
  }
  // The index names are in the schema of their tables.
  auto c = d.vt_Banco.Nova_Consulta();
  // The 3 index names must be found in the KZ4 schema's own catalog. This shows that indexes are
  // created in the schema of their tables.
  c->Definir_SQL({"SELECT COUNT(*) FROM KZ4.sqlite_master WHERE type = 'index' AND name LIKE 'KZ4_KEY%'"});
  c->Abrir();
  EXPECT_EQ(c->Como_Inteiro(c->Campos().at(0).wNome), 3);
}

TEST(Dicionario, ModoTestesNaoVerificaNada) {
  TEstado_Login e;
  e.wModo_Testes = true;
  TDados d(e);
  TServicos_Roteiro s(e);
  // In test mode the check reports success at once, without asking or showing anything. A null
  // callback is accepted here.
  EXPECT_TRUE(Existe_Dicionario(d, s, nullptr));
  EXPECT_TRUE(s.wPerguntas.isEmpty());
  EXPECT_TRUE(s.wErros.isEmpty());
}

// The flow on a back-end where tables can be created.
class Criacao : public TTeste_Backend {
 protected:
  void SetUp() override {
    TTeste_Backend::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The flow runs through the db_LOG query source.
    ASSERT_TRUE(Definir_Destino(wDados_.db_LOG, wDados_));
    // User 7 is written into the creation log row and checked there.
    wEstado_.wID_Usuario = 7;
  }
  // A table counts as present when a COUNT query on it does not throw.
  bool Existe(const QString &wTabela) {
    try {
      Abrir_SQL(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(wEstado_.wSchema, wTabela));
      return true;
    } catch (const TErro_Dados &) {
      return false;
    }
  }
  bool Existe_Dicionario_Contando() {
    // The callback counts how many times it is called. After a creation it is called once, and
    // after a refusal or a failure it is not called.
    return Existe_Dicionario(wDados_, wServicos_, [this] { ++wDados_Teste_; });
  }

  int wDados_Teste_ = 0;
};

TEST_P(Criacao, PerguntaERecusaNaoCriaNada) {
  // wRespostas is left empty here, so the single question is not accepted. No table is created and
  // the callback is not called.
  EXPECT_FALSE(Existe_Dicionario_Contando());
  EXPECT_EQ(wServicos_.wPerguntas, QStringList({QString::fromUtf8(wPergunta)}));
  EXPECT_EQ(wServicos_.wAguarde, QList<bool>({false}));
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
  EXPECT_EQ(wDados_Teste_, 0);
  for (const QString &t : wTabelas) EXPECT_FALSE(Existe(t)) << t.toStdString();
}

TEST_P(Criacao, CriaTabelasRegistraLinhaCEPreencheAmostras) {
  wServicos_.wRespostas = {true};
  ASSERT_TRUE(Existe_Dicionario_Contando()) << wServicos_.wErros.join(u'\n').toStdString();
  EXPECT_EQ(wServicos_.wPerguntas.size(), 1);
  EXPECT_TRUE(wServicos_.wErros.isEmpty()) << wServicos_.wErros.join(u'\n').toStdString();
  EXPECT_EQ(wDados_Teste_, 1);
  for (const QString &t : wTabelas) EXPECT_TRUE(Existe(t)) << t.toStdString();

  auto c = Abrir_SQL(QStringLiteral("SELECT * FROM %1.KZ4_LOGS").arg(wEstado_.wSchema));
  ASSERT_EQ(c->Qtde_Registros(), 1);
  EXPECT_EQ(c->Como_Texto("lgOPERACAO"), QStringLiteral("C"));
  EXPECT_EQ(c->Como_Texto("lgDESCRICAO"), QStringLiteral("Criação do dicionário de dados"));
  EXPECT_EQ(c->Como_Inteiro("usID_USUARIO"), 7);
  // The log time must lie within two minutes of now, which allows for a slow database.
  EXPECT_LE(qAbs(c->Como_Data_Hora("lgDATA_OPERACAO").secsTo(QDateTime::currentDateTime())), 120);

  // The columns hold what the program keeps there: a blob over 64 KiB, the false default.
  const QByteArray wTemplate(200 * 1024, 'x');
  Preparar_Consulta(wDados_.db_LOG,
                    {QStringLiteral("INSERT INTO %1.KZ4_REPORTS (csID, csDESCRICAO, csTEMPLATE)").arg(wEstado_.wSchema),
                     "VALUES (:ID, :D, :T)"},
                    {"ID", "D", "T"}, {1, "r", wTemplate}, true);
  c->Definir_SQL(
      {QStringLiteral("SELECT csTEMPLATE, csTESTE_OK, csQTDE_EXEC FROM %1.KZ4_REPORTS").arg(wEstado_.wSchema)});
  c->Abrir();
  EXPECT_EQ(c->Como_Blob("csTEMPLATE").size(), wTemplate.size());
  EXPECT_FALSE(c->Nulo("csTESTE_OK"));
  EXPECT_FALSE(c->Como_Booleano("csTESTE_OK"));
  EXPECT_EQ(c->Como_Inteiro("csQTDE_EXEC"), 0);

  // Present now: no second question.
  EXPECT_TRUE(Existe_Dicionario_Contando());
  EXPECT_EQ(wServicos_.wPerguntas.size(), 1);
}

TEST_P(Criacao, TabelaDeConfiguracaoEmMinusculasBasta) {
  // A lower-case configuration table alone counts as the dictionary. No question is asked and no
  // other table is created.
  Executar_SQL(QStringLiteral("CREATE TABLE %1.kz4_config (cfID INTEGER)").arg(wEstado_.wSchema));
  EXPECT_TRUE(Existe_Dicionario_Contando());
  EXPECT_TRUE(wServicos_.wPerguntas.isEmpty());
  EXPECT_FALSE(Existe("KZ4_USERS"));
}

// The flow on a server that holds many schemas (databases), directly or through the remote server.
class Criacao_Servidor : public Criacao {};

// The configuration table of another schema does not count.
TEST_P(Criacao_Servidor, TabelaDeOutroSchemaNaoConta) {
  const bool wPostgreSQL = wBackend_->Sistema() == TSistema_BD::PostgreSQL;
  const QString wOutro = Nome_Unico("outro");
  // PostgreSQL keeps the other schema as a schema, while the other systems use a database.
  Executar_SQL((wPostgreSQL ? QStringLiteral("CREATE SCHEMA ") : QStringLiteral("CREATE DATABASE ")) + wOutro);
  Executar_SQL(QStringLiteral("CREATE TABLE %1.KZ4_CONFIG (cfID INTEGER)").arg(wOutro));
  EXPECT_FALSE(Existe_Dicionario_Contando());
  EXPECT_EQ(wServicos_.wPerguntas.size(), 1);
  EXPECT_TRUE(wServicos_.wErros.isEmpty()) << wServicos_.wErros.join(u'\n').toStdString();
  // The other schema is dropped after the checks. EXPECT failures do not stop the test before this
  // point.
  Executar_SQL(
      (wPostgreSQL ? QStringLiteral("DROP SCHEMA %1 CASCADE") : QStringLiteral("DROP DATABASE %1")).arg(wOutro));
}

TEST_P(Criacao, FalhaNoMeioMostraM02EOErroFinal) {
  // Creating KZ4_NOTAS in advance makes its CREATE statement fail partway through the script.
  Executar_SQL(QStringLiteral("CREATE TABLE %1.KZ4_NOTAS (x INTEGER)").arg(wEstado_.wSchema));
  wServicos_.wRespostas = {true};
  EXPECT_FALSE(Existe_Dicionario_Contando());
  ASSERT_EQ(wServicos_.wErros.size(), 2);
  EXPECT_TRUE(wServicos_.wErros.at(0).startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante a criação do dicionário de dados (M02):\r\n")));
  // The M02 message carries the database's error text after its prefix, so it is longer than the
  // prefix alone.
  EXPECT_GT(wServicos_.wErros.at(0).size(), 75);
  EXPECT_EQ(wServicos_.wErros.at(1),
            QStringLiteral("Não foi possível criar as tabelas necessárias para execução desta aplicação.\r\n\r\n"
                           "Consulte a área de T.I. da sua empresa."));
  EXPECT_EQ(wDados_Teste_, 0);
  // What ran before the failing statement stays; nothing claims the creation.
  EXPECT_TRUE(Existe("KZ4_REPORTS"));
  EXPECT_FALSE(Existe("KZ4_ITENS"));
  EXPECT_EQ(Abrir_SQL(QStringLiteral("SELECT COUNT(*) N FROM %1.KZ4_LOGS").arg(wEstado_.wSchema))->Como_Inteiro("N"),
            0);
}

TEST_P(Criacao, HospedeiroSemTabelasAvisaENaoPergunta) {
  // With wModo_Corvantine set, missing tables only raise an alert. No question is asked and
  // nothing is created.
  wEstado_.wModo_Corvantine = true;
  EXPECT_FALSE(Existe_Dicionario_Contando());
  EXPECT_TRUE(wServicos_.wPerguntas.isEmpty());
  EXPECT_EQ(
      wServicos_.wAlertas,
      QStringList({QStringLiteral("O banco de dados ao qual você está conectado ainda não foi inicializado.\r\n\r\n"
                                  "Carregue o Corvantine em um PC da sua rede para inicializar o banco de dados "
                                  "com as tabelas necessárias para esta aplicação.")}));
  EXPECT_FALSE(Existe("CRV0000Z"));
}

TEST_P(Criacao, FalhaDaVerificacaoMostraM03) {
  // Disconnecting both connections makes the check itself fail, not just find the tables missing.
  wDados_.un_Corvantine.Desconectar();
  wDados_.rm_Corvantine.Desconectar();
  // The data layer returns the failure and shows nothing; the screen half adds M03, once.
  const TResultado<bool> wVerificado = Existe_Dicionario(wDados_);
  EXPECT_FALSE(wVerificado);
  EXPECT_EQ(wVerificado.wTipo, TTipo_Erro::Banco);
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
  EXPECT_FALSE(Existe_Dicionario_Contando());
  ASSERT_EQ(wServicos_.wErros.size(), 1);
  EXPECT_TRUE(wServicos_.wErros.at(0).startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante validação do banco de dados (M03):\r\n")));
  EXPECT_EQ(wServicos_.wAguarde, QList<bool>({false}));
  EXPECT_TRUE(wServicos_.wPerguntas.isEmpty());
}

// Every back-end but those named.
std::vector<TFabrica_Backend> Backends_Exceto(std::initializer_list<std::string_view> wFora) {
  std::vector<TFabrica_Backend> v;
  for (const TFabrica_Backend &b : Backends_Com_Remotos())
    if (std::find(wFora.begin(), wFora.end(), b.wNome) == wFora.end()) v.push_back(b);
  return v;
}

std::string Nome_Backend(const testing::TestParamInfo<TFabrica_Backend> &i) { return i.param.wNome; }

// Creation tests skip the "Teste" back-end. The many-schema tests also skip "Remota_SQLite".
INSTANTIATE_TEST_SUITE_P(Backends, Criacao, testing::ValuesIn(Backends_Exceto({"Teste"})), Nome_Backend);
INSTANTIATE_TEST_SUITE_P(Backends, Criacao_Servidor, testing::ValuesIn(Backends_Exceto({"Teste", "Remota_SQLite"})),
                         Nome_Backend);

}  // namespace
