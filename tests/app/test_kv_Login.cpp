// The login end to end through the real connection screen: the local test database; PostgreSQL and
// MariaDB through the direct connection; the remote-database server in front of SQLite, PostgreSQL
// and MariaDB; host-product mode over the remote server in front of a database of host tables.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUuid>

#include "app/kv_Menu.h"
#include "data/kv_Direitos.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "login/kv_Senhas.h"
#include "login/kv_Usuarios_Regras.h"
#include "rdb_servidor_teste.h"
#include "test_dialogos.h"

namespace {

// Gives each test its own temporary data folder and a cipher keyed with that folder's installation
// key. The dialog script wDialogos records the dialogs shown in wVistos and takes its answers from
// wRespostas. Every TkvMenu a test starts reads its settings from that folder and routes its
// dialogs through the same script, so tests clear wVistos between steps.
class Login : public ::testing::Test {
 protected:
  // The data folder is created and published in the environment before any window starts, so the
  // program looks only inside the temporary folder. The key variable is removed for the run.
  // Chave_Instalacao is then given the same folder, so wCifra holds the key of this installation.
  void SetUp() override {
    // If the temporary folder could not be made, the fatal assertion ends SetUp and gtest does not
    // run the test body.
    ASSERT_TRUE(wTemporaria.isValid());
    wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    // The result is dereferenced, so Chave_Instalacao must yield a key for the new folder.
    // Configurar writes the settings with this cipher, and Inserir_Usuario stores passwords with
    // it, so both match what the program reads back.
    wCifra.Definir_Chave(*Chave_Instalacao(wPasta));
  }
  // Writes the connection settings the program will find at start-up.
  void Configurar(const QStringList &wLinhas) {
    // Each entry is one "name=value" line, such as "cf_Tipo_BD=5". The file is written encrypted
    // with wCifra into the data folder, and a failed write stops the test.
    ASSERT_TRUE(Gravar_Arquivo_Envelope(QDir(wPasta).filePath(QStringLiteral("Quadrivo.ZXF")), wCifra,
                                        TLista_Parametros(wLinhas))
                    .Ok());
  }
  // The window is shown because isVisible is false for any widget of a window that was never
  // shown, and every Visivel check depends on it. The caller owns the window, and destroying it
  // closes it.
  std::unique_ptr<TkvMenu> Iniciar() {
    auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->show();
    return wMenu;
  }
  // Searches by object name anywhere under the window. On a miss it records a non-fatal failure
  // that names the object and returns null. The default QWidget type lets Visivel ask for any
  // widget.
  template <class T = QWidget>
  T *Filho(TkvMenu &wMenu, const char *wNome) {
    auto *wFilho = wMenu.findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(wFilho, nullptr) << wNome;
    return wFilho;
  }
  // Types the login and presses "Conectar"; waits for the login sequence to end.
  void Conectar(TkvMenu &wMenu, const QString &wNome, const QString &wSenha) {
    // The fields are cleared first because keyClicks appends to the existing text, and the
    // connection screen may still show a remembered name or password.
    auto *wEdNome = Filho<QLineEdit>(wMenu, "edNome");
    auto *wEdSenha = Filho<QLineEdit>(wMenu, "edSenha");
    wEdNome->clear();
    wEdSenha->clear();
    QTest::keyClicks(wEdNome, wNome);
    QTest::keyClicks(wEdSenha, wSenha);
    // The click starts the login sequence that runs from Timer1.
    QTest::mouseClick(Filho<QPushButton>(wMenu, "btConectar"), Qt::LeftButton);
    // Waits up to 5000 ms for Timer1 to stop, which marks the end of the login sequence; a timeout
    // is a non-fatal failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wMenu.Timer1->isActive(); }, 5000));
    // Flushes pending events, so the visibility checks that follow see the screen the sequence
    // ended on.
    QCoreApplication::processEvents();
  }
  // isVisible is true only when the widget and all its ancestors are shown, so a hidden page hides
  // the entries inside it too.
  bool Visivel(TkvMenu &wMenu, const char *wNome) { return Filho(wMenu, wNome)->isVisible(); }
  // Chooses a back-end in the settings editor, types its settings and confirms, as a user does.
  void Digitar_Configuracao(int wTipo_BD, const QString &wServidor, const QString &wUsuario, const QString &wSenha,
                            const QString &wBanco) {
    // This window lives only for the duration of the function. The windows the test starts
    // afterwards rely on what the confirm kept.
    auto wMenu = Iniciar();
    QTest::mouseClick(Filho<QAbstractButton>(*wMenu, "btConfiguracoes"), Qt::LeftButton);
    ASSERT_TRUE(Visivel(*wMenu, "Scroll_Config_Server"));
    // The index is the back-end number. Callers pass 6 for the remote server and 1 for the host
    // product. Choosing one must reveal the definitions layout, which is checked next.
    Filho<QComboBox>(*wMenu, "cf_Tipo_BD")->setCurrentIndex(wTipo_BD);
    ASSERT_TRUE(Visivel(*wMenu, "ly_cf_Definicoes"));
    QTest::keyClicks(Filho<QLineEdit>(*wMenu, "cf_Servidor"), wServidor);
    QTest::keyClicks(Filho<QLineEdit>(*wMenu, "cf_Usuario"), wUsuario);
    QTest::keyClicks(Filho<QLineEdit>(*wMenu, "cf_Senha"), wSenha);
    QTest::keyClicks(Filho<QPlainTextEdit>(*wMenu, "cf_Bancos"), wBanco);
    Capturar(*wMenu, QStringLiteral("editor_tipo_%1").arg(wTipo_BD));
    QTest::mouseClick(Filho<QAbstractButton>(*wMenu, "btConfirmar"), Qt::LeftButton);
    // The confirm must raise no dialog. If one appears, the first one's text is printed.
    ASSERT_TRUE(wDialogos.wVistos.isEmpty()) << wDialogos.wVistos.at(0).wTexto.toStdString();
    // After the confirm the connection layout is shown again.
    ASSERT_TRUE(Visivel(*wMenu, "Layout1"));
    auto *wBancos = Filho<QComboBox>(*wMenu, "cbBanco");
    ASSERT_EQ(wBancos->count(), 1);
    EXPECT_EQ(wBancos->itemText(0), wBanco);
  }
  // Saves a picture of the window when QUADRIVO_CAPTURAS names a folder.
  void Capturar(TkvMenu &wMenu, const QString &wNome) {
    // Does nothing unless the environment variable names a folder. The fixed size of 1100 by 750
    // gives every picture the same dimensions, and processEvents lets the layout settle before
    // grab.
    const QString wPasta_Capturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (wPasta_Capturas.isEmpty()) return;
    wMenu.resize(1100, 750);
    QCoreApplication::processEvents();
    wMenu.grab().save(QDir(wPasta_Capturas).filePath(wNome + QStringLiteral(".png")));
  }

  // QTemporaryDir removes itself and its contents when the fixture is destroyed, which takes the
  // data folder made inside it with it.
  QTemporaryDir wTemporaria;
  QString wPasta;
  TCifra wCifra;
  // Passed to every TkvMenu of the test and shared among them.
  TDialogos_Roteiro wDialogos;
};

TEST_F(Login, TestDatabaseLetsAnyoneInAsAdministrator) {
  auto wMenu = Iniciar();
  Capturar(*wMenu, QStringLiteral("conexao"));
  Conectar(*wMenu, QString(), QString());
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_Conexao"));
  EXPECT_EQ(wMenu->Estado().wDireitos, QStringLiteral("RPT.AD-"));
  EXPECT_EQ(wMenu->Estado().wSchema, QStringLiteral("KZ4"));
  EXPECT_TRUE(wMenu->Estado().wModo_Testes);
  // All eight menu entries must be visible to this user.
  for (const char *wItem : {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Arquivos", "mn_Usuarios", "mn_Configuracao",
                            "mn_Trocar_Senha", "mn_Sair"})
    EXPECT_TRUE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_TRUE(Visivel(*wMenu, "Texto_Aviso"));
  EXPECT_TRUE(
      Filho<QLabel>(*wMenu, "Texto_Aviso")->text().contains(QStringLiteral("apenas para facilitar seus testes")));
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
  Capturar(*wMenu, QStringLiteral("menu_teste"));

  // Log-out writes the four test files before the connection screen is back.
  wMenu->rt_SairClick();
  // Log-out returns to the connection screen synchronously. The four files must exist in the data
  // folder right after it.
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
  for (const char *wArquivo : {"KZ4_REPORTS.DAT", "KZ4_USERS.DAT", "KZ4_CONFIG.DAT", "KZ4_LOGS.DAT"})
    EXPECT_TRUE(QFile::exists(QDir(wPasta).filePath(QLatin1String(wArquivo)))) << wArquivo;
}

// On the test database too: another name typed at the login starts with an empty console.
TEST_F(Login, ConsoleDeOutroUsuarioComecaVazioNoBancoDeTeste) {
  // The editor pointer is taken once. The same widget survives log-out and log-in, so its text
  // after "bia" logs in shows whether it was emptied.
  auto wMenu = Iniciar();
  auto *wSQL = Filho<QPlainTextEdit>(*wMenu, "edSQL");
  Conectar(*wMenu, QStringLiteral("ana"), QString());
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu"));
  QTest::keyClicks(wSQL, QStringLiteral("SELECT 1"));
  wMenu->rt_SairClick();
  Conectar(*wMenu, QStringLiteral("bia"), QString());
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_EQ(wSQL->toPlainText(), QString());
}

// The users page in the main window, under the program's style sheet, with the password indicators in
// each state: named by what they show, and saved as pictures when QUADRIVO_CAPTURAS names a folder.
TEST_F(Login, IndicadoresDeSenhaNaJanela) {
  // ADMIN and Teste123 pass on the test database, where any login is let in.
  auto wMenu = Iniciar();
  wMenu->resize(1100, 750);
  Conectar(*wMenu, QStringLiteral("ADMIN"), QStringLiteral("Teste123"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu"));
  wMenu->rt_UsuariosClick();
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  QTest::mouseClick(Filho<QAbstractButton>(*wMenu, "btIncluir"), Qt::LeftButton);
  auto *wSenha = Filho<QLineEdit>(*wMenu, "usSENHA");
  auto *wConfirmacao = Filho<QLineEdit>(*wMenu, "usSENHA_CONF");
  // The indicators' state is read through their accessible names, as "password|confirmation",
  // rather than from their pictures.
  const auto Nomes = [&] {
    return Filho(*wMenu, "imSENHA")->accessibleName() + u'|' + Filho(*wMenu, "imCONF")->accessibleName();
  };
  QTest::keyClicks(Filho<QLineEdit>(*wMenu, "usNOME"), QStringLiteral("bia"));
  // "abc" is not accepted as a password. The empty confirmation is not accepted either.
  QTest::keyClicks(wSenha, QStringLiteral("abc"));
  EXPECT_EQ(Nomes(), QStringLiteral("Senha não aceita|Confirmação não aceita"));
  Capturar(*wMenu, QStringLiteral("usuarios_senha_erro"));
  wSenha->clear();
  // "Segredo1" is accepted, while the confirmation is still empty and so stays not accepted.
  QTest::keyClicks(wSenha, QStringLiteral("Segredo1"));
  EXPECT_EQ(Nomes(), QStringLiteral("Senha aceita|Confirmação não aceita"));
  Capturar(*wMenu, QStringLiteral("usuarios_senha_ok_confirmacao_erro"));
  // A confirmation equal to the password turns its indicator to accepted.
  QTest::keyClicks(wConfirmacao, QStringLiteral("Segredo1"));
  EXPECT_EQ(Nomes(), QStringLiteral("Senha aceita|Confirmação aceita"));
  Capturar(*wMenu, QStringLiteral("usuarios_senha_ok"));
}

// The password typed for a session is not left on the connection screen for the next person, unless
// "Memorizar" keeps it in the remembered-login file.
TEST_F(Login, LogOutClearsThePasswordUnlessItIsRemembered) {
  // wSenha_Depois is the text the password field must hold both after log-out and after a fresh
  // start. An empty string means the password was not kept.
  struct TCaso {
    const char *wNome;
    bool wMemorizar;
    const char *wSenha_Depois;
  };
  for (const TCaso &c : {TCaso{"not remembered", false, ""}, TCaso{"remembered", true, "Teste123"}}) {
    SCOPED_TRACE(c.wNome);
    auto wMenu = Iniciar();
    Filho<QCheckBox>(*wMenu, "ckNome")->setChecked(true);
    Filho<QCheckBox>(*wMenu, "ckSenha")->setChecked(c.wMemorizar);
    Conectar(*wMenu, QStringLiteral("ADMIN"), QStringLiteral("Teste123"));
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    wMenu->rt_SairClick();
    ASSERT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
    EXPECT_EQ(Filho<QLineEdit>(*wMenu, "edSenha")->text(), QLatin1String(c.wSenha_Depois));
    EXPECT_EQ(Filho<QLineEdit>(*wMenu, "edNome")->text(), QStringLiteral("ADMIN"));
    // A new start shows the same as the log-out did.
    wMenu.reset();
    wMenu = Iniciar();
    EXPECT_EQ(Filho<QLineEdit>(*wMenu, "edSenha")->text(), QLatin1String(c.wSenha_Depois));
  }
}

// The settings name back-end 8 together with an HTTP setting. With them no database can be listed
// (the empty combo), and the login still opens the menu in test mode.
TEST_F(Login, UnresolvedChoiceConnectsToTheTestDatabase) {
  Configurar({QStringLiteral("cf_Tipo_BD=8"), QStringLiteral("cf_Config_HTTP=x")});
  auto wMenu = Iniciar();
  EXPECT_EQ(Filho<QComboBox>(*wMenu, "cbBanco")->count(), 0);
  Conectar(*wMenu, QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_TRUE(wMenu->Estado().wModo_Testes);
}

// A real server through the direct connection (its own database on MariaDB, its own schema on
// PostgreSQL), or the remote-database server chosen in the settings editor, in front of an SQLite
// file (schema "main"), of PostgreSQL (a schema of its own) or of MariaDB (a database of its own).
struct TServidor {
  // The case name, used both for printing and as the test-name suffix.
  const char *wNome;
  // The name of an environment variable that holds the server's URL.
  const char *wVariavel;  // URL of the server; null: an SQLite file behind the remote server
  // The back-end number: written as cf_Tipo_BD for a direct connection, or chosen in the settings
  // editor when it is 6, the remote server.
  int wTipo_BD;
};
// gtest calls this to print a parameter, so failures show the case name instead of the struct's
// bytes.
void PrintTo(const TServidor &wServidor, std::ostream *wSaida) { *wSaida << wServidor.wNome; }

// Each test gets a freshly created database or schema on the chosen server, or a new SQLite file.
// TearDown drops what SetUp created.
class Login_Servidor : public Login, public ::testing::WithParamInterface<TServidor> {
 protected:
  bool Remoto() const { return GetParam().wTipo_BD == 6; }
  // True for both the direct and the remote PostgreSQL cases, and false when no URL variable is
  // given.
  bool PostgreSQL() const { return GetParam().wVariavel && QLatin1String(GetParam().wVariavel) == "QUADRIVO_TEST_PG"; }
  void SetUp() override {
    Login::SetUp();
    // "qv_" plus the first 12 of the 32 hex digits that Id128 yields, for example
    // "qv_3f2a9c01b7de". The value gives separate runs against one server separate names, and it
    // also serves as wAdmin's connection name.
    wSchema = QStringLiteral("qv_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString wURL_Banco;
    if (GetParam().wVariavel) {
      wURL_Banco = qEnvironmentVariable(GetParam().wVariavel);
      // GTEST_SKIP returns from SetUp, and gtest then skips the test body.
      if (wURL_Banco.isEmpty())
        GTEST_SKIP() << GetParam().wVariavel << " not set (scripts/servers.sh starts the servers)";
      const auto wParametros = Parametros_Da_URL(wURL_Banco);
      ASSERT_TRUE(wParametros.has_value());
      wServidor = *wParametros;
      // The test's own connection straight to the server, outside the program, used to create,
      // seed, inspect and drop the test's database.
      wAdmin = QSqlDatabase::addDatabase(Driver_Qt(wServidor.wSistema), wSchema);
      wAdmin.setHostName(wServidor.wServidor);
      wAdmin.setPort(wServidor.wPorta);
      wAdmin.setUserName(wServidor.wUsuario);
      wAdmin.setPassword(wServidor.wSenha);
      wAdmin.setDatabaseName(wServidor.wBanco);
      ASSERT_TRUE(wAdmin.open());
      QSqlQuery wComando(wAdmin);
      // PostgreSQL gets a schema inside the URL's database, and MariaDB gets a whole database.
      ASSERT_TRUE(wComando.exec(PostgreSQL() ? QStringLiteral("CREATE SCHEMA ") + wSchema
                                             : QStringLiteral("CREATE DATABASE ") + wSchema));
      // Set only after the creation succeeded, so TearDown drops only what this run made.
      wCriado = true;
    } else {
      // The file lives in the temporary folder and goes away with it, so wCriado stays false and
      // nothing is dropped.
      const QString wArquivo = QDir(wTemporaria.path()).filePath(QStringLiteral("banco.sqlite"));
      wURL_Banco = QStringLiteral("sqlite:") + wArquivo;
      wAdmin = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), wSchema);
      wAdmin.setDatabaseName(wArquivo);
      ASSERT_TRUE(wAdmin.open());
      // "main" is SQLite's name for the file's own database. wSchema already served as the
      // connection name above, which is why TearDown reads connectionName() rather than wSchema.
      wSchema = QStringLiteral("main");
    }
    if (Remoto()) {
      // MariaDB: the server serves the test's own database.
      if (wCriado && !PostgreSQL()) {
        QUrl wURL(wURL_Banco);
        wURL.setPath(QLatin1Char('/') + wSchema);
        wURL_Banco = wURL.toString();
      }
      // The remote server fronts the database given by the URL and must have started; otherwise
      // its error is printed.
      wRemoto = std::make_unique<teste::TServidor_Remoto>(wURL_Banco);
      ASSERT_TRUE(wRemoto->Iniciado()) << wRemoto->Erro().toStdString();
      // The remote server is configured the way a user would do it, typing its address,
      // credentials and the test's schema name. The settings file is then not written directly.
      Digitar_Configuracao(6, wRemoto->Endereco(QString()).toString(), wRemoto->Usuario(), wRemoto->Senha(), wSchema);
      return;
    }
    // A direct connection instead: the server's own credentials, with cf_Bancos naming the test's
    // database or schema.
    QStringList wLinhas = {
        QStringLiteral("cf_Tipo_BD=%1").arg(GetParam().wTipo_BD), QStringLiteral("cf_Servidor=") + wServidor.wServidor,
        QStringLiteral("cf_Porta=%1").arg(wServidor.wPorta),      QStringLiteral("cf_Usuario=") + wServidor.wUsuario,
        QStringLiteral("cf_Senha=") + wServidor.wSenha,           QStringLiteral("cf_Bancos=") + wSchema};
    // PostgreSQL: the database of the URL, with the test's schema made current.
    if (PostgreSQL()) wLinhas << QStringLiteral("cf_Schema=") + wServidor.wBanco;
    Configurar(wLinhas);
  }
  // The remote server is stopped first, so it no longer works against the database when the
  // database is dropped.
  void TearDown() override {
    wRemoto.reset();
    // The name is taken before wAdmin is reset. For SQLite it differs from wSchema, which was set
    // to "main".
    const QString wConexao = wAdmin.connectionName();
    if (wAdmin.isOpen()) {
      QSqlQuery wComando(wAdmin);
      if (wCriado)
        wComando.exec(PostgreSQL() ? QStringLiteral("DROP SCHEMA ") + wSchema + QStringLiteral(" CASCADE")
                                   : QStringLiteral("DROP DATABASE ") + wSchema);
      wAdmin.close();
    }
    // The handle is released before removeDatabase, because Qt warns when a connection that is
    // still referenced is removed.
    wAdmin = QSqlDatabase();
    QSqlDatabase::removeDatabase(wConexao);
  }
  // Prepares the statement and binds the values positionally, in list order. Failures of prepare
  // or exec stop the test.
  void Executar(const QString &wSQL, const QVariantList &wValores = {}) {
    QSqlQuery wComando(wAdmin);
    ASSERT_TRUE(wComando.prepare(wSQL)) << wSQL.toStdString();
    for (const QVariant &wValor : wValores) wComando.addBindValue(wValor);
    ASSERT_TRUE(wComando.exec()) << wComando.lastError().text().toStdString();
  }
  // Returns -1 when the query fails or gives no row, for example before the log table exists, so a
  // missing table cannot pass for a count of zero.
  int Contar_Logs(const QString &wOperacao) {
    QSqlQuery wComando(wAdmin);
    wComando.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + wSchema +
                     QStringLiteral(".KZ4_LOGS WHERE lgOPERACAO = ?"));
    wComando.addBindValue(wOperacao);
    if (!wComando.exec() || !wComando.next()) return -1;
    return wComando.value(0).toInt();
  }
  // A users row with the password and rights as stored.
  void Inserir_Linha(int wID, const QString &wNome, const QString &wSenha, const QString &wDireitos,
                     const QVariant &wValido_Ate, bool wForcar) {
    Executar(QStringLiteral("INSERT INTO ") + wSchema +
                 QStringLiteral(".KZ4_USERS (usID_USUARIO, usNOME, usSENHA, usDIREITOS, usVALIDO_ATE, usFORCAR_TROCA) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
             {wID, wNome, wSenha, wDireitos, wValido_Ate, wForcar});
  }
  // Stores the row the way the program does: the password encrypted with the folder's key and the
  // rights compressed. Both results are dereferenced.
  void Inserir_Usuario(int wID, const QString &wNome, const QString &wSenha, const QString &wDireitos,
                       const QVariant &wValido_Ate, bool wForcar) {
    Inserir_Linha(wID, wNome, *wCifra.Encrypt(wSenha), *Comprimir_Direitos(wDireitos), wValido_Ate, wForcar);
  }

  // Filled only when a URL variable is given. It stays empty for the SQLite case.
  TParametros_Conexao wServidor;
  QString wSchema;
  QSqlDatabase wAdmin;
  bool wCriado = false;  // the test's own database or schema, dropped at the end
  std::unique_ptr<teste::TServidor_Remoto> wRemoto;
};

// On an empty database the first login asks whether to create the tables.
TEST_P(Login_Servidor, FirstConnectionCreatesTheTablesThenUsersLogIn) {
  // Refused: nothing created, still on the connection screen.
  {
    auto wMenu = Iniciar();
    // The single confirmation is refused. Nothing is created, and the window stays on the
    // connection screen.
    wDialogos.wRespostas = {false};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
    EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
    EXPECT_FALSE(Visivel(*wMenu, "sbMenu"));
  }
  // Accepted: the tables are created, the empty users table lets anyone in as administrator.
  {
    // Clears what the first window recorded, so the counts below cover this window's dialogs
    // alone.
    wDialogos.wVistos.clear();
    auto wMenu = Iniciar();
    wDialogos.wRespostas = {true};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    // ID -1 is the administrator let in without a user row. With no row there is no password to
    // change, so that entry is hidden.
    EXPECT_EQ(wMenu->Estado().wID_Usuario, -1);
    EXPECT_EQ(wMenu->Estado().wDireitos, QStringLiteral("RPT.AD-"));
    EXPECT_FALSE(Visivel(*wMenu, "mn_Trocar_Senha"));
    EXPECT_TRUE(Visivel(*wMenu, "mn_Usuarios"));
    ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 1);
    EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Informacao)[0].startsWith(
        QStringLiteral("Ainda não existem usuários cadastrados")));
    // The creation and the login each wrote exactly one log row of their own operation code.
    EXPECT_EQ(Contar_Logs(QStringLiteral("C")), 1);
    EXPECT_EQ(Contar_Logs(QStringLiteral("L")), 1);
    wMenu->rt_SairClick();
  }

  // One day ahead, so accounts given this date are still valid when the test runs.
  const QDateTime wAmanha = QDateTime::currentDateTime().addDays(1);
  Inserir_Usuario(1, QStringLiteral("ANA"), QStringLiteral("Segredo1"), QStringLiteral("350.CH-600.03-"), wAmanha,
                  false);
  // BIA's validity ended yesterday, and CAIO's row has none at all. Both give M21.
  Inserir_Usuario(2, QStringLiteral("BIA"), QStringLiteral("Segredo2"), QStringLiteral("350.SQ-"),
                  QDateTime::currentDateTime().addDays(-1), false);
  Inserir_Usuario(3, QStringLiteral("CAIO"), QStringLiteral("Segredo3"), QStringLiteral("350.SQ-"), QVariant(), false);
  // DORA has a valid date but must change her password at login.
  Inserir_Usuario(4, QStringLiteral("DORA"), QStringLiteral("Segredo4"), QStringLiteral("350.SQ-350.CG-"), wAmanha,
                  true);

  const QString wM20 =
      QStringLiteral("Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)");
  const QString wM21 = QStringLiteral("Sua conta de usuário está inativa (M21)");
  // A password that is not cipher text, and rights that are not in the stored form.
  Inserir_Linha(5, QStringLiteral("EVA"), QStringLiteral("isto não é cifra"),
                *Comprimir_Direitos(QStringLiteral("350.SQ-")), wAmanha, false);
  // The rights are not in the compressed form. This gives M25 alone.
  Inserir_Linha(6, QStringLiteral("FABIO"), *wCifra.Encrypt(QStringLiteral("Segredo6")), QStringLiteral("XYZ"), wAmanha,
                false);
  const QString wM25 = QStringLiteral(
      "Os direitos de acesso do usuário estão incorretos ou não são compatíveis com essa versão do aplicativo (M25)");
  struct TCaso {
    const char *wNome;
    QString wUsuario, wSenha;
    // Compared by prefix, in order, and with the count required to match exactly, so an extra
    // message fails the case.
    QStringList wErros;  // starts of the error texts shown; none: the menu opens
  } wCasos[] = {
      {"wrong password", QStringLiteral("ana"), QStringLiteral("errada"), {wM20}},
      {"unknown user", QStringLiteral("ze"), QStringLiteral("Segredo1"), {wM20}},
      {"expired", QStringLiteral("bia"), QStringLiteral("Segredo2"), {wM21}},
      {"no validity", QStringLiteral("caio"), QStringLiteral("Segredo3"), {wM21}},
      {"stored password not cipher text",
       QStringLiteral("eva"),
       QStringLiteral("x"),
       {QStringLiteral("Ocorreu o erro abaixo durante a validação da senha (M29):\r\n\r\n"), wM20}},
      {"stored rights not in the stored form: M25 and no second message",
       QStringLiteral("fabio"),
       QStringLiteral("Segredo6"),
       {wM25}},
      {"lower-case name finds the upper-case row", QStringLiteral("ana"), QStringLiteral("Segredo1"), {}},
  };
  // A single window serves every case. Failed attempts leave it on the connection screen, and the
  // last case succeeds, leaving ANA's menu open for the checks after the loop.
  auto wMenu = Iniciar();
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    wDialogos.wVistos.clear();
    Conectar(*wMenu, wCaso.wUsuario, wCaso.wSenha);
    const QStringList wErros = wDialogos.Textos(TTipo_Dialogo::Erro);
    if (wCaso.wErros.isEmpty()) {
      ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wErros.join(u'\n').toStdString();
      continue;
    }
    // The exact count is what proves that M25 is not followed by M20.
    ASSERT_EQ(wErros.size(), wCaso.wErros.size()) << wErros.join(u'\n').toStdString();
    for (qsizetype i = 0; i < wErros.size(); ++i)
      EXPECT_TRUE(wErros[i].startsWith(wCaso.wErros[i])) << wErros[i].toStdString();
    EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
    EXPECT_FALSE(Visivel(*wMenu, "sbMenu"));
  }
  Capturar(*wMenu, QStringLiteral("menu_") + QLatin1String(GetParam().wNome));
  // Rights "350.CH-" and a group: only "Visualizar", "Alterar senha" and "Sair".
  EXPECT_TRUE(Visivel(*wMenu, "mn_Visualizar"));
  for (const char *wItem : {"mn_Criar", "mn_SQL", "mn_Usuarios", "mn_Configuracao"})
    EXPECT_FALSE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_TRUE(Visivel(*wMenu, "mn_Trocar_Senha"));
  // The "ana" typed in lower case found row 1.
  EXPECT_EQ(wMenu->Estado().wID_Usuario, 1);
  // At least ANA's login and the earlier administrator login.
  EXPECT_GE(Contar_Logs(QStringLiteral("L")), 2);
  // An entry the rights do not allow does nothing even when called.
  wMenu->st_SQLClick();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_SQL"));
  wMenu->rt_SairClick();

  // Forced change: the warning, then the change page with only "Alterar senha" and "Sair".
  wDialogos.wVistos.clear();
  // DORA gets the one alert and is taken to the change page with the change pending.
  Conectar(*wMenu, QStringLiteral("dora"), QStringLiteral("Segredo4"));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("Você precisa alterar a sua senha de acesso.")});
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  EXPECT_TRUE(wMenu->Troca_Pendente());
  // The change page's own command leads back, as the user would leave it.
  auto *wCancelar = Filho(*wMenu, "Layout_Usuarios")->findChild<QAbstractButton *>(QStringLiteral("btCancelar"));
  ASSERT_TRUE(wCancelar && wCancelar->isVisible());
  QTest::mouseClick(wCancelar, Qt::LeftButton);
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_FALSE(Visivel(*wMenu, "Layout_Usuarios"));
  // While the change is pending, even DORA's rights show no module entry, and a direct call to the
  // SQL page is still refused.
  for (const char *wItem : {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Usuarios", "mn_Configuracao"})
    EXPECT_FALSE(Visivel(*wMenu, wItem)) << wItem;
  EXPECT_TRUE(Visivel(*wMenu, "mn_Trocar_Senha"));
  EXPECT_TRUE(Visivel(*wMenu, "mn_Sair"));
  wMenu->st_SQLClick();
  EXPECT_FALSE(Visivel(*wMenu, "Layout_SQL"));
}

// Users added and changed on the users screen, then the login as each of them: a new user logs in,
// an expired date gives M21 until it is lifted, and a forced change leads to the password page and,
// once the password is changed, to the full menu; the old password no longer works.
TEST_P(Login_Servidor, UsersFromTheUsersScreenLogIn) {
  // The tables are created on the first login, and with no user rows anyone is let in as
  // administrator.
  auto wMenu = Iniciar();
  wDialogos.wRespostas = {true};
  Conectar(*wMenu, QStringLiteral("admin"), QStringLiteral("x"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // Requires the button to be visible before clicking it, so a button the rights hide fails the
  // test instead of being clicked unseen.
  auto Clicar = [&](const char *wBotao) {
    auto *b = Filho<QAbstractButton>(*wMenu, wBotao);
    ASSERT_TRUE(b->isVisible()) << wBotao;
    b->click();
  };
  auto Digitar = [&](const char *wCampo, const QString &wTexto) {
    auto *e = Filho<QLineEdit>(*wMenu, wCampo);
    e->clear();
    QTest::keyClicks(e, wTexto);
  };
  // Walks the rights tree in iteration order, pairing the i-th item with Arvore_Direitos()[i]. It
  // makes the item with that code current and toggles it with Space, as a user would.
  auto Alternar = [&](const QString &wCodigo) {
    auto *t = Filho<QTreeWidget>(*wMenu, "usDIREITOS");
    int i = 0;
    for (QTreeWidgetItemIterator it(t); *it; ++it, ++i)
      if (Arvore_Direitos()[i].wCodigo == wCodigo) t->setCurrentItem(*it);
    QTest::keyClick(t, Qt::Key_Space);
  };
  auto Selecionar = [&](const QString &wNome) {
    auto *g = Filho<QTableWidget>(*wMenu, "gdUSUARIOS");
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, 1)->text() == wNome) g->setCurrentCell(r, 1);
  };
  // An invalid QDate means no block date. usBLOQUEAR is checked only when a date is given.
  auto Incluir = [&](const QString &wNome, const QString &wSenha, const QStringList &wCodigos, bool wForcar,
                     const QDate &wBloquear_Apos) {
    Clicar("btIncluir");
    Digitar("usNOME", wNome);
    Digitar("usCOMPLEMENTO", QStringLiteral("Conta de ") + wNome);
    Digitar("usSENHA", wSenha);
    Digitar("usSENHA_CONF", wSenha);
    Filho<QCheckBox>(*wMenu, "usFORCAR_TROCA")->setChecked(wForcar);
    Filho<QCheckBox>(*wMenu, "usBLOQUEAR")->setChecked(wBloquear_Apos.isValid());
    if (wBloquear_Apos.isValid()) Filho<QDateEdit>(*wMenu, "usVALIDO_ATE")->setDate(wBloquear_Apos);
    for (const QString &c : wCodigos) Alternar(c);
    Clicar("btGravar");
  };
  wMenu->rt_UsuariosClick();
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  // ana gets three rights, bia a forced change, and caio a validity that ended yesterday.
  Incluir(QStringLiteral("ana"), QStringLiteral("Segredo1"),
          {QStringLiteral("350.CH-"), QStringLiteral("350.US-"), QStringLiteral("350.UA-")}, false, QDate());
  Incluir(QStringLiteral("bia"), QStringLiteral("Segredo2"), {QStringLiteral("350.SQ-")}, true, QDate());
  Incluir(QStringLiteral("caio"), QStringLiteral("Segredo3"), {QStringLiteral("350.SQ-")}, false,
          QDate::currentDate().addDays(-1));
  // Saving the three users must raise no alert and no error. On failure the first text is printed.
  ASSERT_TRUE(wDialogos.Textos(TTipo_Dialogo::Alerta).isEmpty())
      << wDialogos.Textos(TTipo_Dialogo::Alerta)[0].toStdString();
  ASSERT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << wDialogos.Textos(TTipo_Dialogo::Erro)[0].toStdString();
  EXPECT_EQ(Filho<QTableWidget>(*wMenu, "gdUSUARIOS")->rowCount(), 3);
  Capturar(*wMenu, QStringLiteral("usuario_") + QLatin1String(GetParam().wNome));
  Clicar("bt_Menu");
  Capturar(*wMenu, QStringLiteral("usuarios_") + QLatin1String(GetParam().wNome));
  Clicar("bt_Menu");
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  wMenu->rt_SairClick();

  // The new user logs in with the rights given on the screen.
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("Segredo1"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_TRUE(Visivel(*wMenu, "mn_Visualizar"));
  EXPECT_TRUE(Visivel(*wMenu, "mn_Usuarios"));
  EXPECT_FALSE(Visivel(*wMenu, "mn_SQL"));
  wMenu->rt_SairClick();

  // Valid until yesterday: refused.
  const QString wM21 = QStringLiteral("Sua conta de usuário está inativa (M21)");
  // caio is refused with exactly M21 and stays on the connection screen.
  Conectar(*wMenu, QStringLiteral("caio"), QStringLiteral("Segredo3"));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{wM21});
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));

  // Forced change: the warning, the password page alone, then the full menu of the account.
  wDialogos.wVistos.clear();
  // bia's forced change shows the alert, and then the page with the current-password field.
  Conectar(*wMenu, QStringLiteral("bia"), QStringLiteral("Segredo2"));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("Você precisa alterar a sua senha de acesso.")});
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  EXPECT_TRUE(Visivel(*wMenu, "usSENHA_ATUAL"));
  EXPECT_TRUE(wMenu->Troca_Pendente());
  Digitar("usSENHA_ATUAL", QStringLiteral("Segredo2"));
  Digitar("usSENHA_ALT", QStringLiteral("Trocada9"));
  Digitar("usSENHA_CONF_ALT", QStringLiteral("Trocada9"));
  Capturar(*wMenu, QStringLiteral("troca_forcada_") + QLatin1String(GetParam().wNome));
  Clicar("btGravar");
  // Exactly one information dialog, and it confirms the change. After it the pending state clears
  // and the full menu of the account, SQL included, opens.
  ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 1);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Informacao)[0].startsWith(QStringLiteral("Senha alterada com sucesso.")));
  EXPECT_FALSE(wMenu->Troca_Pendente());
  EXPECT_FALSE(Visivel(*wMenu, "Layout_Usuarios"));
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_TRUE(Visivel(*wMenu, "mn_SQL"));
  wMenu->st_SQLClick();
  EXPECT_TRUE(Visivel(*wMenu, "Layout_SQL"));
  wMenu->rt_SairClick();
  const QString wM20 =
      QStringLiteral("Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)");
  wDialogos.wVistos.clear();
  // The old password now gives exactly M20, while the new one logs in with no dialog at all.
  Conectar(*wMenu, QStringLiteral("bia"), QStringLiteral("Segredo2"));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{wM20});
  wDialogos.wVistos.clear();
  Conectar(*wMenu, QStringLiteral("bia"), QStringLiteral("Trocada9"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu"));
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
  EXPECT_FALSE(wMenu->Troca_Pendente());
  wMenu->rt_SairClick();

  // A user who may change users lifts the expired date; that account logs in again.
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("Segredo1"));
  // ana may change users but neither include nor delete them, so those two buttons are hidden.
  wMenu->rt_UsuariosClick();
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Usuarios"));
  EXPECT_FALSE(Visivel(*wMenu, "btIncluir"));
  EXPECT_FALSE(Visivel(*wMenu, "btExcluir"));
  Selecionar(QStringLiteral("CAIO"));
  Clicar("btAlterar");
  // Unchecking the block removes the expired date from caio's account.
  Filho<QCheckBox>(*wMenu, "usBLOQUEAR")->setChecked(false);
  Clicar("btGravar");
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Alerta).isEmpty());
  wMenu->rt_SairClick();
  wDialogos.wVistos.clear();
  Conectar(*wMenu, QStringLiteral("caio"), QStringLiteral("Segredo3"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_TRUE(Visivel(*wMenu, "mn_SQL"));
}

// A log row the database refuses: the login goes on, M31 is shown once, and the error dialog writes
// one "E" row holding it (the failing writer is not called again for the error row's own failure).
TEST_P(Login_Servidor, RefusedLogRowShowsM31OnceAndOneErrorRow) {
  // The test adds a CHECK constraint to an existing table, which the SQLite file cannot take. The
  // remote cases over PostgreSQL and MariaDB still run.
  if (!GetParam().wVariavel) GTEST_SKIP() << "SQLite cannot add a check to an existing table";
  {
    auto wMenu = Iniciar();
    wDialogos.wRespostas = {true};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    wMenu->rt_SairClick();
  }
  // The first login wrote exactly one login row.
  ASSERT_EQ(Contar_Logs(QStringLiteral("L")), 1);
  QSqlQuery wRestricao(wAdmin);
  // The rows are emptied first, since PostgreSQL checks rows already present when a CHECK
  // constraint is added, and the existing "L" row would fail it.
  ASSERT_TRUE(wRestricao.exec(QStringLiteral("DELETE FROM ") + wSchema + QStringLiteral(".KZ4_LOGS")));
  // From here on, the database refuses every login row.
  ASSERT_TRUE(wRestricao.exec(QStringLiteral("ALTER TABLE ") + wSchema +
                              QStringLiteral(".KZ4_LOGS ADD CONSTRAINT qv_sem_login CHECK (lgOPERACAO <> 'L')")))
      << wRestricao.lastError().text().toStdString();
  wDialogos.wVistos.clear();
  auto wMenu = Iniciar();
  // The tables exist and no user row does, so "ana" is let in again, this time with the log write
  // refused.
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  const QString wM31 = QStringLiteral("Ocorreu o erro abaixo durante a atualização do arquivo de LOG (M31):\r\n");
  const QStringList wErros = wDialogos.Textos(TTipo_Dialogo::Erro);
  // Exactly one error: the M31 prefix followed by a detail, so the text is longer than the prefix.
  ASSERT_EQ(wErros.size(), 1) << wErros.join(u'\n').toStdString();
  EXPECT_TRUE(wErros.at(0).startsWith(wM31)) << wErros.at(0).toStdString();
  EXPECT_GT(wErros.at(0).size(), wM31.size());
  // No login row was stored, and the error dialog stored one "E" row.
  EXPECT_EQ(Contar_Logs(QStringLiteral("L")), 0);
  ASSERT_EQ(Contar_Logs(QStringLiteral("E")), 1);
  QSqlQuery wLinha(wAdmin);
  ASSERT_TRUE(wLinha.exec(QStringLiteral("SELECT lgDESCRICAO, lgHISTORICO FROM ") + wSchema +
                          QStringLiteral(".KZ4_LOGS WHERE lgOPERACAO = 'E'")));
  ASSERT_TRUE(wLinha.next());
  // trimmed() drops the trailing "\r\n", so the stored history is matched against the prefix
  // without it.
  EXPECT_EQ(wLinha.value(0).toString(), QStringLiteral("##Erro##"));
  EXPECT_TRUE(wLinha.value(1).toString().startsWith(wM31.trimmed())) << wLinha.value(1).toString().toStdString();
}

// The console's editor is emptied, undo history and all, when a different user logs in; the same user
// logging in again finds what was typed.
TEST_P(Login_Servidor, ConsoleDeOutroUsuarioComecaVazio) {
  {
    // The first login only creates the tables.
    auto wMenu = Iniciar();
    wDialogos.wRespostas = {true};  // the tables are created
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    wMenu->rt_SairClick();
  }
  const QDateTime wAmanha = QDateTime::currentDateTime().addDays(1);
  Inserir_Usuario(1, QStringLiteral("ANA"), QStringLiteral("Segredo1"), QStringLiteral("350.SQ-"), wAmanha, false);
  Inserir_Usuario(2, QStringLiteral("BIA"), QStringLiteral("Segredo2"), QStringLiteral("350.SQ-"), wAmanha, false);
  auto wMenu = Iniciar();
  auto *wSQL = Filho<QPlainTextEdit>(*wMenu, "edSQL");
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("Segredo1"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  QTest::keyClicks(wSQL, QStringLiteral("SELECT segredo FROM da_ana"));
  wMenu->rt_SairClick();
  // "ANA" typed in upper case is the same user, so the text typed earlier is still there.
  Conectar(*wMenu, QStringLiteral("ANA"), QStringLiteral("Segredo1"));
  EXPECT_EQ(wSQL->toPlainText(), QStringLiteral("SELECT segredo FROM da_ana"));
  wMenu->rt_SairClick();
  Conectar(*wMenu, QStringLiteral("bia"), QStringLiteral("Segredo2"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // A different user finds the editor emptied with no undo history, so what ana typed cannot be
  // brought back with undo.
  EXPECT_EQ(wSQL->toPlainText(), QString());
  EXPECT_FALSE(wSQL->document()->isUndoAvailable());
}

// Five cases: back-end 5 for direct PostgreSQL, 2 for direct MariaDB, and 6 for the remote server
// in front of SQLite, PostgreSQL or MariaDB. gtest accepts only letters, digits and underscores in
// test names, so wNome, which the generator uses, is written without spaces.
INSTANTIATE_TEST_SUITE_P(Servidores, Login_Servidor,
                         ::testing::Values(TServidor{"PostgreSQL", "QUADRIVO_TEST_PG", 5},
                                           TServidor{"MariaDB", "QUADRIVO_TEST_MYSQL", 2},
                                           TServidor{"Remota_SQLite", nullptr, 6},
                                           TServidor{"Remota_PostgreSQL", "QUADRIVO_TEST_PG", 6},
                                           TServidor{"Remota_MariaDB", "QUADRIVO_TEST_MYSQL", 6}),
                         [](const auto &wInfo) { return std::string(wInfo.param.wNome); });

// Host-product mode over the remote server, in front of an SQLite file that holds the host's own
// tables (tests/fixtures/host/host_tables.sql): users in CRV0070A, login rows in CRV0072A.
class Login_Host : public Login {
 protected:
  void SetUp() override {
    Login::SetUp();
    // Scramble constants of the host integration, fixed for the test.
    qputenv("QUADRIVO_HOST_PALAVRA", "KZWQXPTRMB");
    qputenv("QUADRIVO_HOST_REFERENCIA", "F0E1D2C3B4A59687");
    qputenv("QUADRIVO_HOST_ALFABETO", "ghijklmnopqrstuv");
    wArquivo = QDir(wTemporaria.path()).filePath(QStringLiteral("host.sqlite"));
    // The connection is named after the file path, and TearDown removes it by the same name.
    wBanco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), wArquivo);
    wBanco.setDatabaseName(wArquivo);
    ASSERT_TRUE(wBanco.open());
  }
  // The server is stopped before the file's connection closes. The constants are removed so later
  // tests in the process do not inherit them.
  void TearDown() override {
    wRemoto.reset();
    wBanco.close();
    wBanco = QSqlDatabase();
    QSqlDatabase::removeDatabase(wArquivo);
    for (const char *wNome : {"QUADRIVO_HOST_PALAVRA", "QUADRIVO_HOST_REFERENCIA", "QUADRIVO_HOST_ALFABETO"})
      qunsetenv(wNome);
  }
  // Drops the whole lines that begin with "--", then splits the rest at ';' and runs each
  // non-empty statement in order through Executar.
  void Criar_Tabelas_Host() {
    QStringList wLinhas;
    for (const QString &l : QString::fromUtf8(teste::Ler_Fixture(QStringLiteral("host/host_tables.sql"))).split(u'\n'))
      if (!l.trimmed().startsWith(QLatin1String("--"))) wLinhas << l;
    for (const QString &c : wLinhas.join(u'\n').split(u';'))
      if (!c.trimmed().isEmpty()) Executar(c);
  }
  // The server in front of the file, chosen as the host product in the settings editor.
  void Iniciar_Servidor() {
    // The remote server fronts the SQLite file that holds the host tables.
    wRemoto = std::make_unique<teste::TServidor_Remoto>(QStringLiteral("sqlite:") + wArquivo);
    ASSERT_TRUE(wRemoto->Iniciado()) << wRemoto->Erro().toStdString();
    // Back-end 1 is chosen in the editor, with "main" as the database name.
    Digitar_Configuracao(1, wRemoto->Endereco(QString()).toString(), wRemoto->Usuario(), wRemoto->Senha(),
                         QStringLiteral("main"));
  }
  // Same as the server fixture's helper, run on the host file's connection, and it also prints the
  // prepare error.
  void Executar(const QString &wSQL, const QVariantList &wValores = {}) {
    QSqlQuery wComando(wBanco);
    ASSERT_TRUE(wComando.prepare(wSQL)) << wSQL.toStdString() << wComando.lastError().text().toStdString();
    for (const QVariant &wValor : wValores) wComando.addBindValue(wValor);
    ASSERT_TRUE(wComando.exec()) << wComando.lastError().text().toStdString();
  }
  // Gives login rows in insertion order (rowid) as "id|description|history". A failing query
  // returns its error text as the only item, so the comparison fails showing it.
  QStringList Logins() {
    QSqlQuery wComando(wBanco);
    QStringList wLinhas;
    if (!wComando.exec(
            QStringLiteral("SELECT usID_USUARIO, lgDESCRICAO, lgHISTORICO FROM CRV0072A WHERE lgOPERACAO = 'L' "
                           "ORDER BY rowid")))
      return {wComando.lastError().text()};
    while (wComando.next())
      wLinhas << wComando.value(0).toString() + u'|' + wComando.value(1).toString() + u'|' +
                     wComando.value(2).toString();
    return wLinhas;
  }
  // Host users carry no validity and no forced change that the login would look at.
  void Inserir_Usuario(int wID, const QString &wNome, const QString &wSenha_Armazenada, const QString &wDireitos) {
    Executar(QStringLiteral("INSERT INTO CRV0070A (usID_USUARIO, usNOME, usSENHA, usDIREITOS, usVALIDO_ATE, "
                            "usFORCAR_TROCA) VALUES (?, ?, ?, ?, ?, ?)"),
             {wID, wNome, wSenha_Armazenada, *Comprimir_Direitos(wDireitos), QStringLiteral("2001-01-01T00:00:00.000"),
              true});
  }

  QString wArquivo;
  QSqlDatabase wBanco;
  std::unique_ptr<teste::TServidor_Remoto> wRemoto;
};

// The file holds one unrelated table, so it is not empty yet lacks the host tables. No
// confirmation is offered, a single alert is shown, and the host users table is not created.
TEST_F(Login_Host, WithoutTheHostTablesTheLoginIsRefusedWithoutCreatingThem) {
  Executar(QStringLiteral("CREATE TABLE OUTRA (X INTEGER)"));
  Iniciar_Servidor();
  // Fatal assertions inside a helper return only from the helper, so the test checks here and
  // stops.
  if (HasFatalFailure()) return;
  auto wMenu = Iniciar();
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Alerta).size(), 1);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Alerta)[0].startsWith(
      QStringLiteral("O banco de dados ao qual você está conectado ainda não foi inicializado.")));
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
  EXPECT_FALSE(Visivel(*wMenu, "sbMenu"));
  EXPECT_FALSE(wBanco.tables().contains(QStringLiteral("CRV0070A")));
}

TEST_F(Login_Host, HostUsersLogInWithTheHostScrambleOrTheCipher) {
  Criar_Tabelas_Host();
  Iniciar_Servidor();
  if (HasFatalFailure()) return;
  auto wMenu = Iniciar();

  // No host user yet: anyone gets in as administrator, without "Usuários" nor "Alterar senha".
  Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  // The host-product flag is on, with the file's "main" schema.
  EXPECT_TRUE(wMenu->Estado().wModo_Corvantine);
  EXPECT_EQ(wMenu->Estado().wSchema, QStringLiteral("main"));
  EXPECT_EQ(wMenu->Estado().wID_Usuario, -1);
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 1);
  EXPECT_FALSE(Visivel(*wMenu, "mn_Usuarios"));
  EXPECT_FALSE(Visivel(*wMenu, "mn_Trocar_Senha"));
  EXPECT_TRUE(Visivel(*wMenu, "mn_Criar"));
  // Exactly one login row, with the ID -1 and the name as typed.
  EXPECT_EQ(Logins(), QStringList{QStringLiteral("-1|Login usuário -1|Nome usuário: ana")});
  wMenu->rt_SairClick();

  // The constants must match what SetUp placed in the environment. Otherwise the scrambles below
  // would not be the ones the program checks.
  const TEmbaralhamento wConstantes = TEmbaralhamento::Da_Instalacao();
  ASSERT_EQ(wConstantes.wPalavra, QStringLiteral("KZWQXPTRMB"));
  // A scramble of 10 characters (not a multiple of 4) and one of 12, and a cipher text.
  Inserir_Usuario(7, QStringLiteral("CHEFE"), Codificar_Senha_Externa(wConstantes, QStringLiteral("SENHA")),
                  QStringLiteral("{EFEHC}"));
  Inserir_Usuario(8, QStringLiteral("OPERADOR"), *wCifra.Encrypt(QStringLiteral("Abc123")),
                  QStringLiteral("350.CH-350.SQ-"));
  // BETO's scramble is the one of 12 characters, and his marker gives no module entry.
  Inserir_Usuario(9, QStringLiteral("BETO"), Codificar_Senha_Externa(wConstantes, QStringLiteral("BETO12")),
                  QStringLiteral("{BETO}"));

  const QString wM20 =
      QStringLiteral("Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)");
  struct TCaso {
    const char *wNome;
    QString wUsuario, wSenha;
    QString wErro;       // empty: the menu opens
    QStringList wItens;  // module entries shown
  } wCasos[] = {
      {"wrong password", QStringLiteral("chefe"), QStringLiteral("outra"), wM20, {}},
      // BETO's scramble has 12 characters: it is tried as cipher text too, and failing that is no
      // match, so the message reads as for an unknown name.
      {"wrong password, scramble of 12", QStringLiteral("beto"), QStringLiteral("errada"), wM20, {}},
      {"unknown name", QStringLiteral("ninguem"), QStringLiteral("errada"), wM20, {}},
      {"scramble typed in another case",
       QStringLiteral("Chefe"),
       QStringLiteral("sEnHa"),
       QString(),
       {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Configuracao"}},
      {"cipher text compared without case",
       QStringLiteral("operador"),
       QStringLiteral("ABC123"),
       QString(),
       {"mn_Visualizar", "mn_SQL"}},
      {"marker not reversed gives no right", QStringLiteral("beto"), QStringLiteral("beto12"), QString(), {}},
  };
  // A single window serves every case. Failures leave it on the connection screen, and each
  // success logs out at the end.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    wDialogos.wVistos.clear();
    Conectar(*wMenu, wCaso.wUsuario, wCaso.wSenha);
    if (!wCaso.wErro.isEmpty()) {
      // Exactly one error, the one expected.
      EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{wCaso.wErro});
      EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
      continue;
    }
    // Neither the past validity nor the forced-change flag of the host rows counts.
    ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    EXPECT_TRUE(wDialogos.wVistos.isEmpty());
    EXPECT_FALSE(wMenu->Troca_Pendente());
    // Each entry must be visible exactly when the case lists it.
    for (const char *wItem : {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Usuarios", "mn_Configuracao"})
      EXPECT_EQ(Visivel(*wMenu, wItem), wCaso.wItens.contains(QLatin1String(wItem))) << wItem;
    // Unlike the administrator without a row, every host user with a row sees "Alterar senha".
    EXPECT_TRUE(Visivel(*wMenu, "mn_Trocar_Senha"));
    if (wCaso.wUsuario == QLatin1String("Chefe")) {
      EXPECT_EQ(wMenu->Estado().wDireitos, QStringLiteral("RPT.AD-"));
      EXPECT_EQ(wMenu->Estado().wID_Usuario, 7);
      Capturar(*wMenu, QStringLiteral("menu_host"));
    }
    wMenu->rt_SairClick();
  }
  // Failed attempts write no row. Each success writes one with the row's ID and the name as typed,
  // such as "Chefe" and "operador".
  EXPECT_EQ(Logins(), (QStringList{QStringLiteral("-1|Login usuário -1|Nome usuário: ana"),
                                   QStringLiteral("7|Login usuário 7|Nome usuário: Chefe"),
                                   QStringLiteral("8|Login usuário 8|Nome usuário: operador"),
                                   QStringLiteral("9|Login usuário 9|Nome usuário: beto")}));
}

}  // namespace
