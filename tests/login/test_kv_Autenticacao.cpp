// The login's checks on the program's users table of the local test database: the failure each
// stored row gives, the messages shown before it, and what a login that passes carries.
#include <gtest/gtest.h>

#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Direitos.h"
#include "login/kv_Autenticacao.h"
#include "login/kv_Senhas.h"
#include "test_support.h"

namespace {

const QString cM29_Inicio = QStringLiteral("(M29)");
const QString cM25 = QStringLiteral(
    "Os direitos de acesso do usuário estão incorretos ou não são compatíveis com essa versão do aplicativo (M25)");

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
  QString Senha(const char *wTexto) { return *wCifra.Encrypt(QString::fromUtf8(wTexto)); }
  QString Direitos(const char *wTexto) { return *Comprimir_Direitos(QString::fromUtf8(wTexto)); }
  TAutenticacao Entrar(const char *wNome, const char *wSenha) {
    return Autenticar(wDados, wCifra, TEmbaralhamento::Da_Instalacao(), QString::fromUtf8(wNome),
                      QString::fromUtf8(wSenha), wAgora);
  }

  TEstado_Login wEstado;
  TDados wDados{wEstado};
  TCifra wCifra{QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBAZYXWVU")};
  const QDateTime wAgora = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
};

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
  const QDateTime wAmanha = wAgora.addDays(1);
  Inserir(1, QStringLiteral("ANA"), Senha("Segredo1"), Direitos("350.CH-600.03-"), wAmanha, false);
  Inserir(2, QStringLiteral("BIA"), Senha("Segredo2"), Direitos("350.SQ-"), wAgora.addSecs(-1), false);
  Inserir(3, QStringLiteral("CAIO"), Senha("Segredo3"), Direitos("350.SQ-"), QVariant(), false);
  Inserir(4, QStringLiteral("DORA"), Senha("Segredo4"), Direitos("350.SQ-"), wAmanha, true);
  Inserir(5, QStringLiteral("EVA"), QStringLiteral("isto não é cifra"), Direitos("350.SQ-"), wAmanha, false);
  Inserir(6, QStringLiteral("FABIO"), Senha("Segredo6"), QStringLiteral("XYZ"), wAmanha, false);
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
  Preparar_Consulta(f, {QStringLiteral("DROP TABLE KZ4.KZ4_USERS")}, {}, {}, true);
  const TAutenticacao r = Entrar("ana", "x");
  EXPECT_EQ(r.wFalha, TFalha_Login::M22);
  EXPECT_FALSE(r.wDetalhe.isEmpty());
  EXPECT_TRUE(
      r.Mensagem().startsWith(QStringLiteral("Ocorreu o erro abaixo durante a autenticação no servidor (M22):\r\n")));
  EXPECT_FALSE(r.wIdentificado);
}

}  // namespace
