// The login end to end through the real connection screen: the local test database, and
// PostgreSQL and MariaDB through the direct connection.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include "app/kv_Menu.h"
#include "data/kv_Chave.h"
#include "data/kv_Direitos.h"
#include "data/kv_Parametros_Conexao.h"
#include "data/kv_Sistema_BD.h"
#include "test_dialogos.h"

namespace {

class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    wCifra.Definir_Chave(*Chave_Instalacao(wPasta));
  }
  // Writes the connection settings the program will find at start-up.
  void Configurar(const QStringList &wLinhas) {
    ASSERT_TRUE(Gravar_Arquivo_Envelope(QDir(wPasta).filePath(QStringLiteral("Quadrivo.ZXF")), wCifra,
                                        TLista_Parametros(wLinhas))
                    .isEmpty());
  }
  std::unique_ptr<TkvMenu> Iniciar() {
    auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->show();
    return wMenu;
  }
  template <class T = QWidget>
  T *Filho(TkvMenu &wMenu, const char *wNome) {
    auto *wFilho = wMenu.findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(wFilho, nullptr) << wNome;
    return wFilho;
  }
  // Types the login and presses "Conectar"; waits for the login sequence to end.
  void Conectar(TkvMenu &wMenu, const QString &wNome, const QString &wSenha) {
    auto *wEdNome = Filho<QLineEdit>(wMenu, "edNome");
    auto *wEdSenha = Filho<QLineEdit>(wMenu, "edSenha");
    wEdNome->clear();
    wEdSenha->clear();
    QTest::keyClicks(wEdNome, wNome);
    QTest::keyClicks(wEdSenha, wSenha);
    QTest::mouseClick(Filho<QPushButton>(wMenu, "btConectar"), Qt::LeftButton);
    QTest::qWaitFor([&] { return !wMenu.Timer1->isActive(); }, 5000);
    QCoreApplication::processEvents();
  }
  bool Visivel(TkvMenu &wMenu, const char *wNome) { return Filho(wMenu, wNome)->isVisible(); }

  QTemporaryDir wTemporaria;
  QString wPasta;
  TCifra wCifra;
  TDialogos_Roteiro wDialogos;
};

TEST_F(Login, TestDatabaseLetsAnyoneInAsAdministrator) {
  auto wMenu = Iniciar();
  Conectar(*wMenu, QString(), QString());
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_Conexao"));
  EXPECT_EQ(wMenu->Estado().wDireitos, QStringLiteral("RPT.AD-"));
  EXPECT_EQ(wMenu->Estado().wSchema, QStringLiteral("KZ4"));
  EXPECT_TRUE(wMenu->Estado().wModo_Testes);
  for (const char *wItem : {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Usuarios", "mn_Configuracao", "mn_Trocar_Senha",
                            "mn_Sair"})
    EXPECT_TRUE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_FALSE(Visivel(*wMenu, "mn_Arquivos"));
  EXPECT_TRUE(Visivel(*wMenu, "Texto_Aviso"));
  EXPECT_TRUE(Filho<QLabel>(*wMenu, "Texto_Aviso")->text().contains(QStringLiteral("apenas para facilitar seus testes")));
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());

  // Log-out writes the four test files before the connection screen is back.
  wMenu->rt_SairClick();
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
  for (const char *wArquivo : {"KZ4_REPORTS.DAT", "KZ4_USERS.DAT", "KZ4_CONFIG.DAT", "KZ4_LOGS.DAT"})
    EXPECT_TRUE(QFile::exists(QDir(wPasta).filePath(QLatin1String(wArquivo)))) << wArquivo;
}

TEST_F(Login, UnresolvedChoiceConnectsToTheTestDatabase) {
  Configurar({QStringLiteral("cf_Tipo_BD=8"), QStringLiteral("cf_Config_HTTP=x")});
  auto wMenu = Iniciar();
  EXPECT_EQ(Filho<QComboBox>(*wMenu, "cbBanco")->count(), 0);
  Conectar(*wMenu, QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_TRUE(wMenu->Estado().wModo_Testes);
}

// A real server through the direct connection: its own database (MariaDB) or schema (PostgreSQL).
struct TServidor {
  const char *wNome;
  const char *wVariavel;
  int wTipo_BD;
};

class Login_Servidor : public Login, public ::testing::WithParamInterface<TServidor> {
 protected:
  void SetUp() override {
    Login::SetUp();
    const QString wURL = qEnvironmentVariable(GetParam().wVariavel);
    if (wURL.isEmpty()) GTEST_SKIP() << GetParam().wVariavel << " not set (scripts/servers.sh starts the servers)";
    const auto wParametros = Parametros_Da_URL(wURL);
    ASSERT_TRUE(wParametros.has_value());
    wServidor = *wParametros;
    wSchema = QStringLiteral("qv_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    wAdmin = QSqlDatabase::addDatabase(Driver_Qt(wServidor.wSistema), wSchema);
    wAdmin.setHostName(wServidor.wServidor);
    wAdmin.setPort(wServidor.wPorta);
    wAdmin.setUserName(wServidor.wUsuario);
    wAdmin.setPassword(wServidor.wSenha);
    wAdmin.setDatabaseName(wServidor.wBanco);
    ASSERT_TRUE(wAdmin.open());
    QSqlQuery wComando(wAdmin);
    ASSERT_TRUE(wComando.exec(GetParam().wTipo_BD == 5 ? QStringLiteral("CREATE SCHEMA ") + wSchema
                                                       : QStringLiteral("CREATE DATABASE ") + wSchema));
    QStringList wLinhas = {QStringLiteral("cf_Tipo_BD=%1").arg(GetParam().wTipo_BD),
                           QStringLiteral("cf_Servidor=") + wServidor.wServidor,
                           QStringLiteral("cf_Porta=%1").arg(wServidor.wPorta),
                           QStringLiteral("cf_Usuario=") + wServidor.wUsuario,
                           QStringLiteral("cf_Senha=") + wServidor.wSenha, QStringLiteral("cf_Bancos=") + wSchema};
    // PostgreSQL: the database of the URL, with the test's schema made current.
    if (GetParam().wTipo_BD == 5) wLinhas << QStringLiteral("cf_Schema=") + wServidor.wBanco;
    Configurar(wLinhas);
  }
  void TearDown() override {
    if (wAdmin.isOpen()) {
      QSqlQuery wComando(wAdmin);
      wComando.exec(GetParam().wTipo_BD == 5 ? QStringLiteral("DROP SCHEMA ") + wSchema + QStringLiteral(" CASCADE")
                                             : QStringLiteral("DROP DATABASE ") + wSchema);
      wAdmin.close();
    }
    wAdmin = QSqlDatabase();
    QSqlDatabase::removeDatabase(wSchema);
  }
  void Executar(const QString &wSQL, const QVariantList &wValores = {}) {
    QSqlQuery wComando(wAdmin);
    ASSERT_TRUE(wComando.prepare(wSQL)) << wSQL.toStdString();
    for (const QVariant &wValor : wValores) wComando.addBindValue(wValor);
    ASSERT_TRUE(wComando.exec()) << wComando.lastError().text().toStdString();
  }
  int Contar_Logs(const QString &wOperacao) {
    QSqlQuery wComando(wAdmin);
    wComando.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + wSchema + QStringLiteral(".KZ4_LOGS WHERE lgOPERACAO = ?"));
    wComando.addBindValue(wOperacao);
    if (!wComando.exec() || !wComando.next()) return -1;
    return wComando.value(0).toInt();
  }
  void Inserir_Usuario(int wID, const QString &wNome, const QString &wSenha, const QString &wDireitos,
                       const QVariant &wValido_Ate, bool wForcar) {
    Executar(QStringLiteral("INSERT INTO ") + wSchema +
                 QStringLiteral(".KZ4_USERS (usID_USUARIO, usNOME, usSENHA, usDIREITOS, usVALIDO_ATE, usFORCAR_TROCA) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
             {wID, wNome, *wCifra.Encrypt(wSenha), *Comprimir_Direitos(wDireitos), wValido_Ate, wForcar});
  }

  TParametros_Conexao wServidor;
  QString wSchema;
  QSqlDatabase wAdmin;
};

TEST_P(Login_Servidor, FirstConnectionCreatesTheTablesThenUsersLogIn) {
  // Refused: nothing created, still on the connection screen.
  {
    auto wMenu = Iniciar();
    wDialogos.wRespostas = {false};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
    EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
    EXPECT_FALSE(Visivel(*wMenu, "sbMenu"));
  }
  // Accepted: the tables are created, the empty users table lets anyone in as administrator.
  {
    wDialogos.wVistos.clear();
    auto wMenu = Iniciar();
    wDialogos.wRespostas = {true};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    EXPECT_EQ(wMenu->Estado().wID_Usuario, -1);
    EXPECT_EQ(wMenu->Estado().wDireitos, QStringLiteral("RPT.AD-"));
    EXPECT_FALSE(Visivel(*wMenu, "mn_Trocar_Senha"));
    EXPECT_TRUE(Visivel(*wMenu, "mn_Usuarios"));
    ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 1);
    EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Informacao)[0].startsWith(
        QStringLiteral("Ainda não existem usuários cadastrados")));
    EXPECT_EQ(Contar_Logs(QStringLiteral("C")), 1);
    EXPECT_EQ(Contar_Logs(QStringLiteral("L")), 1);
    wMenu->rt_SairClick();
  }

  const QDateTime wAmanha = QDateTime::currentDateTime().addDays(1);
  Inserir_Usuario(1, QStringLiteral("ANA"), QStringLiteral("Segredo1"), QStringLiteral("350.CH-600.03-"), wAmanha, false);
  Inserir_Usuario(2, QStringLiteral("BIA"), QStringLiteral("Segredo2"), QStringLiteral("350.SQ-"),
                  QDateTime::currentDateTime().addDays(-1), false);
  Inserir_Usuario(3, QStringLiteral("CAIO"), QStringLiteral("Segredo3"), QStringLiteral("350.SQ-"), QVariant(), false);
  Inserir_Usuario(4, QStringLiteral("DORA"), QStringLiteral("Segredo4"), QStringLiteral("350.SQ-350.CG-"), wAmanha, true);

  const QString wM20 = QStringLiteral("Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)");
  const QString wM21 = QStringLiteral("Sua conta de usuário está inativa (M21)");
  struct TCaso {
    const char *wNome;
    QString wUsuario, wSenha;
    QString wErro;  // empty: the menu opens
  } wCasos[] = {
      {"wrong password", QStringLiteral("ana"), QStringLiteral("errada"), wM20},
      {"unknown user", QStringLiteral("ze"), QStringLiteral("Segredo1"), wM20},
      {"expired", QStringLiteral("bia"), QStringLiteral("Segredo2"), wM21},
      {"no validity", QStringLiteral("caio"), QStringLiteral("Segredo3"), wM21},
      {"lower-case name finds the upper-case row", QStringLiteral("ana"), QStringLiteral("Segredo1"), QString()},
  };
  auto wMenu = Iniciar();
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    wDialogos.wVistos.clear();
    Conectar(*wMenu, wCaso.wUsuario, wCaso.wSenha);
    if (wCaso.wErro.isEmpty()) {
      ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    } else {
      EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{wCaso.wErro});
      EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
    }
  }
  // Rights "350.CH-" and a group: only "Visualizar", "Alterar senha" and "Sair".
  EXPECT_TRUE(Visivel(*wMenu, "mn_Visualizar"));
  for (const char *wItem : {"mn_Criar", "mn_SQL", "mn_Usuarios", "mn_Configuracao"})
    EXPECT_FALSE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_TRUE(Visivel(*wMenu, "mn_Trocar_Senha"));
  EXPECT_EQ(wMenu->Estado().wID_Usuario, 1);
  EXPECT_GE(Contar_Logs(QStringLiteral("L")), 2);
  // An entry the rights do not allow does nothing even when called.
  wMenu->st_SQLClick();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_SQL"));
  wMenu->rt_SairClick();

  // Forced change: the warning, then the change page with only "Alterar senha" and "Sair".
  wDialogos.wVistos.clear();
  Conectar(*wMenu, QStringLiteral("dora"), QStringLiteral("Segredo4"));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Alerta), QStringList{QStringLiteral("Você precisa alterar a sua senha de acesso.")});
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  EXPECT_TRUE(wMenu->Troca_Pendente());
  wMenu->Voltar_Menu();
  for (const char *wItem : {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Usuarios", "mn_Configuracao"})
    EXPECT_FALSE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_TRUE(Visivel(*wMenu, "mn_Trocar_Senha"));
  EXPECT_TRUE(Visivel(*wMenu, "mn_Sair"));
  wMenu->st_SQLClick();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_SQL"));
}

INSTANTIATE_TEST_SUITE_P(Servidores, Login_Servidor,
                         ::testing::Values(TServidor{"PostgreSQL", "QUADRIVO_TEST_PG", 5},
                                           TServidor{"MariaDB", "QUADRIVO_TEST_MYSQL", 2}),
                         [](const auto &wInfo) { return std::string(wInfo.param.wNome); });

}  // namespace
