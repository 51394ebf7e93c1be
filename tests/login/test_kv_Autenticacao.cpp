// The login's checks on the program's users table of the local test database: the failure each
// stored row gives, the messages shown before it, and what a login that passes carries.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Direitos.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "login/kv_Autenticacao.h"
#include "login/kv_Resolucao.h"
#include "login/kv_Senhas.h"
#include "test_support.h"

namespace {

const QString cM29_Inicio = QStringLiteral("(M29)");
const QString cM25 = QStringLiteral(
    "Os direitos de acesso do usuário estão incorretos ou não são compatíveis com essa versão do aplicativo (M25)");

// Each test gets a fresh state in test mode with schema KZ4, and the creation script for RemoteDB
// builds the tables in the local test database before any row is inserted.
class Autenticacao : public testing::Test {
 protected:
  void SetUp() override {
    wEstado.wModo_Testes = true;
    wEstado.wSchema = QStringLiteral("KZ4");
    wDados.vt_Banco.Executar_Script(Script_Criacao(TSistema_BD::RemoteDB, wEstado.wSchema));
  }
  // A users row as stored: the password and rights already in their stored form.
  void Inserir(int wID, const QString &wNome, const QString &wSenha, const QString &wDireitos,
               const QVariant &wValido_Ate, bool wForcar) {
    TFonte_Dados f;
    ASSERT_TRUE(Definir_Destino(f, wDados));
    Preparar_Consulta(f,
                      {QStringLiteral("INSERT INTO KZ4.KZ4_USERS (usID_USUARIO, usNOME, usSENHA, usDIREITOS, "
                                      "usVALIDO_ATE, usFORCAR_TROCA)"),
                       QStringLiteral("VALUES (:ID, :NOME, :SENHA, :DIREITOS, :VALIDO, :FORCAR)")},
                      {"ID", "NOME", "SENHA", "DIREITOS", "VALIDO", "FORCAR"},
                      {wID, wNome, wSenha, wDireitos,
                       wValido_Ate.isValid() ? TValor(wValido_Ate.toDateTime()) : TValor::Nulo(), wForcar},
                      true);
  }
  // Both stored forms are made with the same wCifra that Entrar passes to Autenticar, so a correct
  // password decrypts; Direitos turns readable rights into their compressed stored form.
  QString Senha(const char *wTexto) { return *wCifra.Encrypt(QString::fromUtf8(wTexto)); }
  QString Direitos(const char *wTexto) { return *Comprimir_Direitos(QString::fromUtf8(wTexto)); }
  // Every login is checked against the fixed instant wAgora, so the expiry dates below give the
  // same outcome on any day.
  TAutenticacao Entrar(const char *wNome, const char *wSenha) {
    return Autenticar(wDados, wCifra, TEmbaralhamento::Da_Instalacao(), QString::fromUtf8(wNome),
                      QString::fromUtf8(wSenha), wAgora);
  }

  TEstado_Login wEstado;
  TDados wDados{wEstado};
  TCifra wCifra{QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBAZYXWVU")};
  const QDateTime wAgora = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
};

// With no rows in the users table, any name and password pass: no user id (-1), rights "RPT.AD-"
// and no messages.
TEST_F(Autenticacao, EmptyUsersTableLetsAnyoneInAsAdministrator) {
  const TAutenticacao r = Entrar("qualquer", "x");
  EXPECT_TRUE(r.Ok());
  EXPECT_TRUE(r.wSem_Usuarios);
  EXPECT_TRUE(r.wIdentificado);
  EXPECT_EQ(r.wID_Usuario, -1);
  EXPECT_EQ(r.wDireitos, QStringLiteral("RPT.AD-"));
  EXPECT_TRUE(r.wErros.isEmpty());
}

TEST_F(Autenticacao, EachStoredRowGivesItsOutcome) {
  // Validity is measured against wAgora: tomorrow is active, one second before now is already
  // expired, and NULL counts as expired, as the CAIO case shows.
  const QDateTime wAmanha = wAgora.addDays(1);
  Inserir(1, QStringLiteral("ANA"), Senha("Segredo1"), Direitos("350.CH-600.03-"), wAmanha, false);
  Inserir(2, QStringLiteral("BIA"), Senha("Segredo2"), Direitos("350.SQ-"), wAgora.addSecs(-1), false);
  Inserir(3, QStringLiteral("CAIO"), Senha("Segredo3"), Direitos("350.SQ-"), QVariant(), false);
  Inserir(4, QStringLiteral("DORA"), Senha("Segredo4"), Direitos("350.SQ-"), wAmanha, true);
  // This password column holds plain text that is not ciphertext, so decrypting it must fail.
  Inserir(5, QStringLiteral("EVA"), QStringLiteral("isto não é cifra"), Direitos("350.SQ-"), wAmanha, false);
  // "XYZ" is stored without going through Comprimir_Direitos, so the rights cannot be decoded.
  Inserir(6, QStringLiteral("FABIO"), Senha("Segredo6"), QStringLiteral("XYZ"), wAmanha, false);
  // "AB" is stored compressed and decodes, but it holds no rights the login accepts.
  Inserir(7, QStringLiteral("GIL"), Senha("Segredo7"), Direitos("AB"), wAmanha, false);
  struct TCaso {
    const char *wNome, *wSenha;
    TFalha_Login wFalha;
    int wErros;                  // messages shown before the outcome
    const char *wPrimeiro_Erro;  // a text the first of them holds
    int wID;                     // 0: not identified
    const char *wDireitos;
    bool wForcar;
  } wCasos[] = {
      {"ana", "Segredo1", TFalha_Login::Nenhuma, 0, "", 1, "350.CH-600.03-", false},
      {"Ana", "Segredo1", TFalha_Login::Nenhuma, 0, "", 1, "350.CH-600.03-", false},
      {"ana", "segredo1", TFalha_Login::M20, 0, "", 0, "", false},
      {"ninguem", "Segredo1", TFalha_Login::M20, 0, "", 0, "", false},
      {"bia", "Segredo2", TFalha_Login::M21, 0, "", 2, "350.SQ-", false},
      {"caio", "Segredo3", TFalha_Login::M21, 0, "", 3, "350.SQ-", false},
      {"dora", "Segredo4", TFalha_Login::Nenhuma, 0, "", 4, "350.SQ-", true},
      {"eva", "x", TFalha_Login::M20, 1, "(M29)", 0, "", false},
      {"fabio", "Segredo6", TFalha_Login::Sem_Direitos, 1, "(M25)", 6, "", false},
      {"gil", "Segredo7", TFalha_Login::Sem_Direitos, 0, "", 7, "AB", false},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(std::string(c.wNome) + "/" + c.wSenha);
    const TAutenticacao r = Entrar(c.wNome, c.wSenha);
    EXPECT_EQ(r.wFalha, c.wFalha);
    // ASSERT stops the loop at the first wrong message count, since the index into wErros below
    // would otherwise be unsafe.
    ASSERT_EQ(r.wErros.size(), c.wErros) << r.wErros.join(u'\n').toStdString();
    if (c.wErros) {
      EXPECT_TRUE(r.wErros.at(0).contains(QLatin1String(c.wPrimeiro_Erro))) << r.wErros.at(0).toStdString();
    }
    EXPECT_EQ(r.wIdentificado, c.wID != 0);
    if (c.wID) {
      EXPECT_EQ(r.wID_Usuario, c.wID);
      EXPECT_EQ(r.wDireitos, QString::fromLatin1(c.wDireitos));
    }
    EXPECT_EQ(r.wForcar_Troca, c.wForcar);
    EXPECT_FALSE(r.wSem_Usuarios);
    // The dataset is closed whatever the outcome.
    ASSERT_NE(wDados.bd_Work.Consulta(), nullptr);
    EXPECT_FALSE(Consulta_Ativa(wDados.bd_Work));
  }
}

// Mensagem depends on wFalha alone, plus wDetalhe for M22: Nenhuma and Sem_Direitos give empty
// text, M22 appends wDetalhe after CRLF, and the others ignore it.
TEST_F(Autenticacao, FailuresHaveTheirTexts) {
  struct {
    TFalha_Login wFalha;
    const char *wTexto;
  } wCasos[] = {
      {TFalha_Login::Nenhuma, ""},
      {TFalha_Login::Sem_Direitos, ""},
      {TFalha_Login::M20, "Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)"},
      {TFalha_Login::M21, "Sua conta de usuário está inativa (M21)"},
      {TFalha_Login::M22, "Ocorreu o erro abaixo durante a autenticação no servidor (M22):\r\nsem tabela"},
  };
  for (const auto &c : wCasos) {
    TAutenticacao r;
    r.wFalha = c.wFalha;
    r.wDetalhe = QStringLiteral("sem tabela");
    EXPECT_EQ(r.Mensagem(), QString::fromUtf8(c.wTexto));
  }
}

TEST_F(Autenticacao, QueryFailureIsM22WithTheDatabaseMessage) {
  TFonte_Dados f;
  ASSERT_TRUE(Definir_Destino(f, wDados));
  // The users table is dropped through the same path that Inserir uses, so the login's query fails
  // inside the database.
  Preparar_Consulta(f, {QStringLiteral("DROP TABLE KZ4.KZ4_USERS")}, {}, {}, true);
  const TAutenticacao r = Entrar("ana", "x");
  EXPECT_EQ(r.wFalha, TFalha_Login::M22);
  EXPECT_FALSE(r.wDetalhe.isEmpty());
  EXPECT_TRUE(
      r.Mensagem().startsWith(QStringLiteral("Ocorreu o erro abaixo durante a autenticação no servidor (M22):\r\n")));
  EXPECT_FALSE(r.wIdentificado);
}

}  // namespace

// Two workstations on one PostgreSQL, each product folder with the key file it made: a user saved
// from one cannot log in from the other and is told that the installation key differs (naming
// Quadrivo.KEY and QUADRIVO_KEY), not that the password is wrong; with the first folder's key file
// copied into the second, the same login passes.
TEST(Autenticacao_Duas_Pastas, ChaveDiferenteDitaNaoASenha) {
  // The test needs a PostgreSQL URL in QUADRIVO_TEST_PG and is skipped without one.
  if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
    GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  // Clears QUADRIVO_KEY for the test and puts back the earlier value when the scope ends; a
  // variable that was unset before (null) is left unset.
  struct TSem_Chave_Ambiente {
    QByteArray wAntes = qgetenv("QUADRIVO_KEY");
    TSem_Chave_Ambiente() { qunsetenv("QUADRIVO_KEY"); }
    ~TSem_Chave_Ambiente() {
      if (!wAntes.isNull()) qputenv("QUADRIVO_KEY", wAntes);
    }
  } wSem_Ambiente;
  QTemporaryDir wPasta_A, wPasta_B;
  // Each empty folder gets its own installation key, and the test only means something if the two
  // keys differ.
  const TResultado<QString> a = Chave_Instalacao(wPasta_A.path()), b = Chave_Instalacao(wPasta_B.path());
  ASSERT_TRUE(a.Ok() && b.Ok());
  ASSERT_NE(*a, *b);

  const auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  ASSERT_TRUE(p);
  TEstado_Login e;
  e.wModo_UniDAC = true;
  // The process id in the schema name keeps separate runs on one server apart.
  e.wSchema = QStringLiteral("aut_%1").arg(QCoreApplication::applicationPid());
  TDados d{e};
  d.un_Corvantine.Configurar(*p);
  d.un_Corvantine.Conectar();
  QSqlQuery q(d.un_Corvantine.Banco());
  ASSERT_TRUE(q.exec("CREATE SCHEMA " + e.wSchema));
  // Declared after q, so it is destroyed first while q is still usable; CASCADE removes the schema
  // together with the tables that Criar_Dicionario made.
  struct TApagar {
    QSqlQuery &q;
    QString s;
    ~TApagar() { q.exec("DROP SCHEMA " + s + " CASCADE"); }
  } wApagar{q, e.wSchema};
  ASSERT_TRUE(Criar_Dicionario(d).Ok());
  const TCifra wCifra_A(*a);
  TFonte_Dados f;
  ASSERT_TRUE(Definir_Destino(f, d).Ok());
  // ANA is saved with a password encrypted under folder A's key, and the row stays valid for 30
  // days from now.
  Preparar_Consulta(f,
                    {QStringLiteral("INSERT INTO ") + e.wSchema + Tabela_Usuarios(e, true) +
                     QStringLiteral(" (usID_USUARIO, usNOME, usSENHA, usDIREITOS, usVALIDO_ATE, usFORCAR_TROCA)"),
                     QStringLiteral("VALUES (1, 'ANA', :SENHA, :DIREITOS, :VALIDO, :FORCAR)")},
                    {"SENHA", "DIREITOS", "VALIDO", "FORCAR"},
                    {*wCifra_A.Encrypt(QStringLiteral("Segredo1")), *Comprimir_Direitos(QStringLiteral("350.SQ-")),
                     TValor(QDateTime::currentDateTime().addDays(30)), false},
                    true);
  // Unlike the fixture above, this login runs on the real clock, which is why the row's expiry
  // uses currentDateTime.
  const auto Entrar = [&](const TCifra &c) {
    return Autenticar(d, c, TEmbaralhamento::Da_Instalacao(), QStringLiteral("ana"), QStringLiteral("Segredo1"),
                      QDateTime::currentDateTime());
  };
  // Logging in with folder B's key must name the key as the cause: one M29 message that ends with
  // Texto_Chave_Diferente, mentions the key file and the environment variable, and leaves out the
  // low-level "padding" wording.
  const TAutenticacao r = Entrar(TCifra(*b));
  EXPECT_EQ(r.wFalha, TFalha_Login::Chave_Diferente);
  EXPECT_FALSE(r.wIdentificado);
  ASSERT_EQ(r.wErros.size(), 1);
  EXPECT_TRUE(r.wErros[0].startsWith("Ocorreu o erro abaixo durante a validação da senha (M29):")) << r.wErros[0].toStdString();
  EXPECT_TRUE(r.wErros[0].endsWith(Texto_Chave_Diferente()));
  for (const char *t : {"Quadrivo.KEY", "QUADRIVO_KEY", "chave"})
    EXPECT_TRUE(r.wErros[0].contains(QLatin1String(t))) << t;
  EXPECT_FALSE(r.wErros[0].contains(QLatin1String("padding")));
  EXPECT_TRUE(r.Mensagem().isEmpty());  // no M20: the password is not to blame

  // The README's way: the first folder's key file copied into the second.
  ASSERT_TRUE(QFile::remove(wPasta_B.filePath(QString::fromLatin1(cArquivo_Chave))));
  ASSERT_TRUE(QFile::copy(wPasta_A.filePath(QString::fromLatin1(cArquivo_Chave)),
                          wPasta_B.filePath(QString::fromLatin1(cArquivo_Chave))));
  const TResultado<QString> b2 = Chave_Instalacao(wPasta_B.path());
  ASSERT_TRUE(b2.Ok());
  // With A's file in place, folder B now yields A's key, and the login that failed above passes as
  // user 1.
  EXPECT_EQ(*b2, *a);
  const TAutenticacao r2 = Entrar(TCifra(*b2));
  EXPECT_TRUE(r2.Ok()) << r2.wErros.join("|").toStdString();
  EXPECT_EQ(r2.wID_Usuario, 1);
}

// The other stored secrets made under another key say the same: the password rules, a sealed settings
// text (c16 and the remembered login), a definition's protection password.
TEST(Autenticacao_Duas_Pastas, OutrosSegredosDizemOMesmo) {
  // Two different 32-character keys; whatever is made with a is read with b.
  const TCifra a(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")), b(QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"));
  const TResultado<QByteArray> wRegras = Blob_De_Regras(a, TRegras_Senha{});
  ASSERT_TRUE(wRegras.Ok());
  // The error must be exactly the key-mismatch text, with no other wording added.
  EXPECT_EQ(Regras_De_Blob(b, *wRegras).wErro, Texto_Chave_Diferente());
  TLista_Parametros l;
  l.Adicionar(QStringLiteral("cf_Tipo_BD"), QStringLiteral("2"));
  const TResultado<QString> wSelado = Selar_Envelope(a, l);
  ASSERT_TRUE(wSelado.Ok());
  EXPECT_EQ(Abrir_Envelope(b, *wSelado).wErro, Texto_Chave_Diferente());
  // A settings copy read as the configuration file (type 10, c16).
  QTemporaryDir wPasta;
  QFile wArquivo(wPasta.filePath(QStringLiteral("config.txt")));
  ASSERT_TRUE(wArquivo.open(QIODevice::WriteOnly));
  // The sealed text is saved as a file so that Resolver_Configuracao reads it through the
  // configuration-file type, "10".
  wArquivo.write(wSelado->toLatin1());
  wArquivo.close();
  TLista_Parametros wEdicao;
  wEdicao.Adicionar(cf::Tipo_BD, QStringLiteral("10"));
  wEdicao.Adicionar(cf::Config_Disk, wArquivo.fileName());
  const auto c = Resolver_Configuracao(wEdicao, b, [](const QString &) { return TResultado<QByteArray>::Falha("-"); });
  // Through this path the same key-mismatch text appears after the c16 heading and a CRLF.
  EXPECT_EQ(c.wErro, QStringLiteral("Ocorreu o erro abaixo durante a decodificação dos parâmetros de acesso (c16):\r\n") +
                         Texto_Chave_Diferente());
  // Damaged text is still said as it is.
  EXPECT_NE(Abrir_Envelope(b, QStringLiteral("@@@@")).wErro, Texto_Chave_Diferente());
}
