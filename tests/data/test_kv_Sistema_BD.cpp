// Settings of a direct connection as Qt SQL gets them: drivers, ports, options, ODBC strings, URLs.
#include <gtest/gtest.h>

#include "dados_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"

namespace {

TParametros_Conexao Exemplo(TSistema_BD wSistema) {
  TParametros_Conexao p;
  p.wSistema = wSistema;
  p.wServidor = QStringLiteral("db.exemplo.local");
  p.wUsuario = QStringLiteral("rel");
  p.wSenha = QStringLiteral("s;e}nha");
  p.wBanco = QStringLiteral("VENDAS");
  p.wTimeout_ms = 45000;
  return p;
}

TEST(Sistema, DriversPortasEOpcoes) {
  const struct {
    TSistema_BD wSistema;
    const char *wDriver;
    int wPorta;
    const char *wOpcoes;
  } wCasos[] = {{TSistema_BD::PostgreSQL, "QPSQL", 5432, "connect_timeout=45"},
                {TSistema_BD::MySQL, "QMYSQL", 3306, "MYSQL_OPT_CONNECT_TIMEOUT=45"},
                {TSistema_BD::SQL_Server, "QODBC", 1433, "SQL_ATTR_LOGIN_TIMEOUT=45"},
                {TSistema_BD::Oracle, "QODBC", 1521, "SQL_ATTR_LOGIN_TIMEOUT=45"}};
  for (const auto &c : wCasos) {
    TParametros_Conexao p = Exemplo(c.wSistema);
    EXPECT_EQ(Driver_Qt(c.wSistema), QString::fromLatin1(c.wDriver));
    EXPECT_EQ(Porta_Efetiva(p), c.wPorta);
    EXPECT_EQ(Opcoes_Conexao(p), QString::fromLatin1(c.wOpcoes));
    p.wPorta = 6000;
    EXPECT_EQ(Porta_Efetiva(p), 6000);
    p.wTimeout_ms = 0;
    EXPECT_TRUE(Opcoes_Conexao(p).isEmpty());
    p.wTimeout_ms = 1;  // a part of a second is a whole second
    EXPECT_TRUE(Opcoes_Conexao(p).endsWith(u"=1"));
  }
}

// The settings' "Configurações adicionais" reach the driver as typed, after the time limit; on
// PostgreSQL each value is quoted for the client library. An entry that is not Name=Value, or holds
// ";" (which would start an option of its own), is refused.
TEST(Sistema, OpcoesDoDriver) {
  TParametros_Conexao p = Exemplo(TSistema_BD::PostgreSQL);
  p.wOpcoes = {QStringLiteral("sslmode=disable"), QStringLiteral(" application_name = o'Quadrivo\\x")};
  EXPECT_EQ(Opcoes_Conexao(p),
            QStringLiteral("connect_timeout=45;sslmode='disable';application_name=' o\\'Quadrivo\\\\x'"));
  p.wSistema = TSistema_BD::MySQL;
  p.wOpcoes = {QStringLiteral("CLIENT_FOUND_ROWS=1")};
  EXPECT_EQ(Opcoes_Conexao(p), QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=45;CLIENT_FOUND_ROWS=1"));
  p.wTimeout_ms = 0;
  EXPECT_EQ(Opcoes_Conexao(p), QStringLiteral("CLIENT_FOUND_ROWS=1"));
  struct TCaso {
    const char *wOpcao;
    bool wValida;
  };
  for (const TCaso &c : {TCaso{"sslmode=require", true}, TCaso{"A_1=", true}, TCaso{"x=a=b", true},
                         TCaso{"semigual", false}, TCaso{"=valor", false}, TCaso{"a;b=1", false},
                         TCaso{"a=1;host=outro", false}, TCaso{"nome com espaco=1", false}})
    EXPECT_EQ(Opcao_Valida(QString::fromUtf8(c.wOpcao)), c.wValida) << c.wOpcao;
  TConexao_Direta d;
  p = Exemplo(TSistema_BD::PostgreSQL);
  p.wOpcoes = {QStringLiteral("a=1;host=outro")};
  d.Configurar(p);
  EXPECT_THROW(d.Conectar(), TErro_Dados);
}

TEST(Sistema, OpcoesDasConfiguracoesSeparadas) {
  TParametros_Conexao p;
  Separar_Opcoes({QStringLiteral("sslmode=require"), QStringLiteral("ProtocolVersion=pv30"), QString(),
                  QStringLiteral("application_name=a=b"), QStringLiteral("SCHEMA=vendas")},
                 p);
  EXPECT_EQ(p.wSchema, QStringLiteral("vendas"));
  EXPECT_EQ(p.wOpcoes, (QStringList{QStringLiteral("sslmode=require"), QStringLiteral("application_name=a=b")}));
}

// An option the server can show: the session's application name, with a blank and a quote.
TEST(Sistema, OpcaoDoDriverChegaAoPostgreSQL) {
  const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
  if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  TConexao_Direta c;
  TParametros_Conexao p = *Parametros_Da_URL(wURL);
  p.wOpcoes = {QStringLiteral("application_name=Quadrivo d'teste"), QStringLiteral("sslmode=disable")};
  c.Configurar(p);
  c.Conectar();
  auto q = c.Nova_Consulta();
  q->Definir_SQL({"SELECT current_setting('application_name') A"});
  q->Abrir();
  EXPECT_EQ(q->Como_Texto("A"), QStringLiteral("Quadrivo d'teste"));
}

TEST(Sistema, TextosODBC) {
  EXPECT_EQ(Texto_Conexao_ODBC(Exemplo(TSistema_BD::SQL_Server)),
            QStringLiteral("DRIVER={FreeTDS};SERVER={db.exemplo.local};PORT=1433;DATABASE={VENDAS};UID={rel};"
                           "PWD={s;e}}nha};TDS_Version=7.4;ClientCharset=UTF-8;"));
  EXPECT_EQ(Texto_Conexao_ODBC(Exemplo(TSistema_BD::Oracle)),
            QStringLiteral("DRIVER={Oracle};DBQ={//db.exemplo.local:1521/VENDAS};UID={rel};PWD={s;e}}nha};"));
  TParametros_Conexao p = Exemplo(TSistema_BD::SQL_Server);
  p.wBanco.clear();
  p.wDriver_ODBC = QStringLiteral("ODBC Driver 18 for SQL Server");
  p.wPorta = 14330;
  EXPECT_EQ(Texto_Conexao_ODBC(p), QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER={db.exemplo.local};"
                                                  "PORT=14330;UID={rel};PWD={s;e}}nha};TDS_Version=7.4;"
                                                  "ClientCharset=UTF-8;"));
  EXPECT_TRUE(Texto_Conexao_ODBC(Exemplo(TSistema_BD::PostgreSQL)).isEmpty());
}

TEST(Sistema, URLs) {
  auto p = Parametros_Da_URL(QStringLiteral("postgresql://u%40x:p%3Aw@127.0.0.1:5433/postgres"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->wSistema, TSistema_BD::PostgreSQL);
  EXPECT_EQ(p->wUsuario, QStringLiteral("u@x"));
  EXPECT_EQ(p->wSenha, QStringLiteral("p:w"));
  EXPECT_EQ(p->wServidor, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(p->wPorta, 5433);
  EXPECT_EQ(p->wBanco, QStringLiteral("postgres"));
  auto m = Parametros_Da_URL(QStringLiteral("mysql://root:x@127.0.0.1:3307/"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->wSistema, TSistema_BD::MySQL);
  EXPECT_TRUE(m->wBanco.isEmpty());
  EXPECT_FALSE(Parametros_Da_URL(QStringLiteral("sqlite:/tmp/x")));
  EXPECT_FALSE(Parametros_Da_URL(QStringLiteral("nada")));
}

TEST(Sistema, ConexaoRecusadaDizPorque) {
  TConexao_Direta c;
  TParametros_Conexao p = Exemplo(TSistema_BD::PostgreSQL);
  p.wServidor = QStringLiteral("127.0.0.1");
  p.wPorta = 1;  // nothing listens there
  p.wTimeout_ms = 2000;
  c.Configurar(p);
  try {
    c.Conectar();
    FAIL() << "connected";
  } catch (const TErro_Dados &e) {
    EXPECT_FALSE(e.Mensagem().isEmpty());
    EXPECT_FALSE(e.Mensagem().contains(p.wSenha));
  }
  EXPECT_FALSE(c.Conectado());
  p.wSchema = QStringLiteral("a;DROP");
  c.Configurar(p);
  EXPECT_THROW(c.Conectar(), TErro_Dados);
}

TEST(Sistema, SchemaDaConexaoNoPostgreSQL) {
  const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
  if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  TConexao_Direta c;
  TParametros_Conexao p = *Parametros_Da_URL(wURL);
  c.Configurar(p);
  c.Conectar();
  const QString wSchema = teste_dados::Nome_Unico("qs");
  auto q = c.Nova_Consulta();
  q->Definir_SQL({QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.T (X INTEGER)").arg(wSchema)});
  q->Executar();
  c.Desconectar();
  p.wSchema = wSchema;
  c.Configurar(p);
  c.Conectar();
  q = c.Nova_Consulta();
  q->Definir_SQL({"SELECT COUNT(*) N FROM T"});  // found through the schema made current
  EXPECT_NO_THROW(q->Abrir());
  q->Definir_SQL({QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema)});
  q->Executar();
}

}  // namespace
