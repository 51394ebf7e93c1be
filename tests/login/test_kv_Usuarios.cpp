// The users screen on the local test database and on PostgreSQL: list, add, change, delete, the
// rights tree, the validity, the own-password page, failed writes and two programs adding at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <set>

#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Direitos.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Tabelas.h"
#include "datas_digitadas.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "login/kv_Usuarios.h"
#include "login/kv_Usuarios_Regras.h"
#include "telas/kv_Digitar_Data.h"
#include "test_servicos.h"

namespace {

// The key of TBase::wCifra. Passwords written directly by Inserir and those the screen saves are
// decrypted with it in the checks.
const QString cChave = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNMQWERTY");
// The save-failure message start. Tests compare only this prefix because the database's own error
// text follows.
const QString cSalvar_Falhou = QStringLiteral("Ocorreu o erro abaixo durante a gravação do usuário (U03):\r\n");

// The process id plus 24 random bits in hex give each PostgreSQL run a schema name of its own, so
// runs sharing a server do not collide.
QString Nome_Unico() {
  return QStringLiteral("qu_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QRandomGenerator::global()->generate() & 0xffffff, 0, 16);
}

// A data layer with the program's tables: the local test database, or a schema of its own on
// PostgreSQL (dropped at the end).
class TBase {
 public:
  // With false, the local test database is used: test mode, schema KZ4 and the tables made by
  // Script_Criacao. With true, the URL in QUADRIVO_TEST_PG is parsed, a fresh schema is created
  // and Criar_Dicionario builds the tables in it.
  explicit TBase(bool wPostgreSQL) : wPG(wPostgreSQL) {
    TEstado_Login &e = wServicos.wEstado;
    // Rights "RPT.AD-" and user id 1 are the defaults that every test starts from. The tests treat
    // these as administrator rights, and tests that need other rights overwrite them.
    e.wDireitos = QStringLiteral("RPT.AD-");
    e.wID_Usuario = 1;
    if (!wPG) {
      e.wModo_Testes = true;
      e.wSchema = QStringLiteral("KZ4");
      wDados.vt_Banco.Executar_Script(Script_Criacao(TSistema_BD::RemoteDB, e.wSchema));
      return;
    }
    // The URL is dereferenced without a check, so a value that does not parse ends the test.
    wParametros = *Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    wDados.un_Corvantine.Configurar(wParametros);
    wDados.un_Corvantine.Conectar();
    wSchema = Nome_Unico();
    QSqlQuery q(wDados.un_Corvantine.Banco());
    // A throw from the constructor means the destructor never runs, so nothing is dropped for a
    // schema that was not made.
    if (!q.exec(QStringLiteral("CREATE SCHEMA ") + wSchema)) throw TErro_Dados(QStringLiteral("CREATE SCHEMA failed"));
    e.wModo_UniDAC = true;
    e.wSchema = wSchema;
    // On failure, the error dialogs' texts are joined with "|" into the exception, so the cause
    // shows in the test output.
    if (!Criar_Dicionario(wDados, wServicos))
      throw TErro_Dados(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|"));
  }
  ~TBase() {
    // Only a PostgreSQL base drops its schema, and only when it was created and the connection is
    // still open. CASCADE removes the tables, functions and triggers the tests added.
    if (wPG && !wSchema.isEmpty() && wDados.un_Corvantine.Conectado())
      QSqlQuery(wDados.un_Corvantine.Banco()).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
  }
  QString Tabela(const char *wNome) const {
    // Qualifies a table with the current schema, KZ4 locally or the run's own schema on
    // PostgreSQL.
    return wServicos.wEstado.wSchema + QLatin1Char('.') + QLatin1String(wNome);
  }
  // Runs one statement on a fresh query of the connection in use, binding wNomes to wValores by
  // name.
  void Executar(const QString &wSQL, const QStringList &wNomes = {}, const QList<TValor> &wValores = {}) {
    TFonte_Dados f;
    f.Definir_Consulta(wDados.Conexao_Em_Uso().Nova_Consulta());
    Preparar_Consulta(f, {wSQL}, wNomes, wValores, true);
  }
  // Opens a query and returns all its rows as variant lists. Logs and the host-mode test read the
  // database through this.
  QList<QVariantList> Linhas(const QString &wSQL) {
    auto c = wDados.Conexao_Em_Uso().Nova_Consulta();
    c->Definir_SQL({wSQL});
    c->Abrir();
    return teste::Ler_Linhas(*c);
  }
  // A users row written directly, with its password and rights in their stored forms.
  void Inserir(int wID, const QString &wNome, const QString &wSenha, const QString &wDireitos,
               const QDateTime &wValido = QDateTime(QDate(2100, 12, 31), QTime(0, 0)), bool wForcar = false) {
    // Writes a row as the screen would store it. The password is encrypted with wCifra, the rights
    // are compressed and stored as Latin-1 bytes, and the complement is "de " plus the name, which
    // is why lists show "1|ANA|de ANA".
    Executar(QStringLiteral("INSERT INTO ") + Tabela("KZ4_USERS") +
                 QStringLiteral(" (usID_USUARIO, usNOME, usSENHA, usCOMPLEMENTO, usVALIDO_ATE, usFORCAR_TROCA, "
                                "usDIREITOS) VALUES (:ID, :NOME, :SENHA, :COMPL, :VALIDO, :FORCAR, :DIREITOS)"),
             {"ID", "NOME", "SENHA", "COMPL", "VALIDO", "FORCAR", "DIREITOS"},
             {TValor(wID), TValor(wNome), TValor(*wCifra.Encrypt(wSenha)), TValor(QStringLiteral("de ") + wNome),
              TValor(wValido), TValor(wForcar), TValor(Comprimir_Direitos(wDireitos)->toLatin1())});
  }
  // Reads through TTabela_Usuarios on a fresh data source, so the value comes from the database
  // and not from what the screen shows.
  std::optional<TLinha_Usuario> Ler(int wID) {
    TFonte_Dados f;
    f.Definir_Consulta(wDados.Conexao_Em_Uso().Nova_Consulta());
    return TTabela_Usuarios(f, wServicos.wEstado).Ler(wID);
  }
  // Counts KZ4_LOGS rows for one operation. Tests call it only on PostgreSQL.
  int Logs(const QString &wOperacao) {
    return Linhas(QStringLiteral("SELECT COUNT(*) FROM ") + Tabela("KZ4_LOGS") +
                  QStringLiteral(" WHERE lgOPERACAO = '") + wOperacao + QLatin1Char('\''))
        .at(0)
        .at(0)
        .toInt();
  }
  // Makes the database refuse a user whose complement is "RECUSADO", on insert and on update.
  void Recusar_Complemento() {
    // On PostgreSQL a CHECK constraint refuses the complement "RECUSADO" on both insert and
    // update.
    if (wPG) {
      Executar(QStringLiteral("ALTER TABLE ") + Tabela("KZ4_USERS") +
               QStringLiteral(" ADD CONSTRAINT ck_recusa CHECK (usCOMPLEMENTO <> 'RECUSADO')"));
      return;
    }
    // On the local database two triggers, one before INSERT and one before UPDATE, abort the
    // statement for the same complement.
    for (const char *wQuando : {"INSERT", "UPDATE"})
      wDados.vt_Banco.Executar_Script(
          QStringLiteral("CREATE TRIGGER KZ4.tr_recusa_%1 BEFORE %1 ON KZ4_USERS WHEN NEW.usCOMPLEMENTO = 'RECUSADO' "
                         "BEGIN SELECT RAISE(ABORT, 'complemento recusado'); END;")
              .arg(QLatin1String(wQuando)));
  }

  bool wPG;
  QString wSchema;
  TParametros_Conexao wParametros;
  TServicos_Teste wServicos;
  // wDados takes a reference to wServicos.wEstado. wServicos is declared first, so it is built
  // first and the reference points at a constructed object.
  TDados wDados{wServicos.wEstado};
  TCifra wCifra{cChave};
};

class Usuarios : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The PostgreSQL instance is skipped rather than failed when the variable is unset.
    if (GetParam() && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    // The icon theme the main window sets, so pictures show as in the program.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
      QIcon::setThemeName(QStringLiteral("Papirus"));
    // Adds each generic data folder's "icons" path once to the theme search paths, so the theme
    // set above can be found.
    QStringList wPastas = QIcon::themeSearchPaths();
    for (const QString &d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
      if (!wPastas.contains(d + QStringLiteral("/icons"))) wPastas << d + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(wPastas);
    // b is built before the screen because the screen is given b's services, data and cipher.
    // Members are destroyed in reverse order, so b outlives wTela and wJanela.
    b = std::make_unique<TBase>(GetParam());
    wTela = std::make_unique<TkvUsuarios>(b->wServicos, b->wDados, b->wCifra);
    // Counts the screen's password-change callback. OwnPasswordChange expects exactly one.
    wTela->wAo_Alterar_Senha = [this] { ++wSenhas_Alteradas; };
    wJanela = std::make_unique<QWidget>();
    wJanela->resize(1024, 700);
    auto *wLayout = new QVBoxLayout(wJanela.get());
    wLayout->setContentsMargins(0, 0, 0, 0);
    wLayout->addWidget(wTela->Layout_Tela());
    // The window is shown because isVisible is true only when every ancestor is visible. Without
    // this, Visivel would be false for every widget and Clicar would refuse every button.
    wJanela->show();
  }
  TEstado_Login &Estado() { return b->wServicos.wEstado; }
  TDialogos_Roteiro &Dialogos() { return b->wServicos.wDialogos; }
  template <class T = QWidget>
  T *Filho(const char *wNome) {
    // findChild searches by object name through all descendants. A missing name is recorded as a
    // failure and null is returned.
    auto *w = wTela->Layout_Tela()->findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(w, nullptr) << wNome;
    return w;
  }
  bool Visivel(const char *wNome) { return Filho(wNome)->isVisible(); }
  void Clicar(const char *wBotao) {
    auto *w = Filho<QToolButton>(wBotao);
    // Hidden buttons are not clicked. The fatal assertion returns from Clicar only, so the calling
    // test goes on with the failure recorded.
    ASSERT_TRUE(w->isVisible()) << wBotao;
    QTest::mouseClick(w, Qt::LeftButton);
  }
  // Page 0 is the list, 1 a user's data and 2 the own-password page, as the tests below check.
  int Pagina() { return Filho<QStackedWidget>("pg_Usuarios")->currentIndex(); }
  void Digitar(const char *wCampo, const QString &wTexto) {
    auto *e = Filho<QLineEdit>(wCampo);
    e->clear();
    // Clearing and then typing key by key runs the field's handlers, such as the upper-casing of
    // usNOME and the indicator updates.
    QTest::keyClicks(e, wTexto);
  }
  // Indicators carry their state in the "imagem" property, "Ok" or "Erro".
  QString Imagem(const char *wIndicador) { return Filho(wIndicador)->property("imagem").toString(); }
  // The tree's item of a code, in tree order.
  QTreeWidgetItem *Item(const QString &wCodigo) {
    const QList<TNo_Direito> &a = Arvore_Direitos();
    int i = 0;
    // The tree is walked in step with Arvore_Direitos, one item per node and nodes with empty
    // codes included. This finds the right item only while the tree's order is the list's order.
    for (QTreeWidgetItemIterator it(Filho<QTreeWidget>("usDIREITOS")); *it; ++it, ++i)
      if (a[i].wCodigo == wCodigo) return *it;
    ADD_FAILURE() << wCodigo.toStdString();
    return nullptr;
  }
  // Presses the space bar on a box, as a user toggles it.
  void Alternar(const QString &wCodigo) {
    auto *t = Filho<QTreeWidget>("usDIREITOS");
    t->setCurrentItem(Item(wCodigo));
    // Space on the current item toggles its box as a user would. When the tree is read-only, as
    // while browsing, the press changes nothing.
    QTest::keyClick(t, Qt::Key_Space);
  }
  QStringList Marcados() {
    QStringList m;
    // Only nodes with a code have boxes. The result follows tree order, which is the order the
    // round-trip test expects stored rights in.
    for (const TNo_Direito &n : Arvore_Direitos())
      if (!n.wCodigo.isEmpty() && Item(n.wCodigo)->checkState(0) == Qt::Checked) m << n.wCodigo;
    return m;
  }
  QStringList Lista() {
    QStringList l;
    auto *g = Filho<QTableWidget>("gdUSUARIOS");
    for (int r = 0; r < g->rowCount(); ++r)
      l << g->item(r, 0)->text() + u'|' + g->item(r, 1)->text() + u'|' + g->item(r, 2)->text();
    return l;
  }
  void Selecionar(const QString &wNome) {
    auto *g = Filho<QTableWidget>("gdUSUARIOS");
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, 1)->text() == wNome) g->setCurrentCell(r, 1);
  }
  // Adds a user through the screen, as a user does; the save's own outcome is left to the caller.
  void Incluir(const QString &wNome, const QString &wComplemento, const QString &wSenha, const QStringList &wCodigos) {
    // The password goes into both fields, so the save is only refused for the reasons each test
    // sets up.
    Clicar("btIncluir");
    Digitar("usNOME", wNome);
    Digitar("usCOMPLEMENTO", wComplemento);
    Digitar("usSENHA", wSenha);
    Digitar("usSENHA_CONF", wSenha);
    for (const QString &c : wCodigos) Alternar(c);
    Clicar("btGravar");
  }
  void Capturar(const QString &wNome) {
    const QString wPasta = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    // Captures are taken only when QUADRIVO_CAPTURAS names a folder and only on the local database
    // run. processEvents lets pending paints land before the grab.
    if (wPasta.isEmpty() || GetParam()) return;
    QCoreApplication::processEvents();
    wJanela->grab().save(QDir(wPasta).filePath(wNome + QStringLiteral(".png")));
  }

  std::unique_ptr<TBase> b;
  std::unique_ptr<TkvUsuarios> wTela;
  std::unique_ptr<QWidget> wJanela;
  int wSenhas_Alteradas = 0;
};

TEST_P(Usuarios, EmptyTableOffersTheFirstUserWhoGetsId1) {
  Estado().wDireitos = QStringLiteral("350.US-350.CH-600.03-");
  // With the users right the module opens, on the list page.
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  EXPECT_EQ(Pagina(), 0);
  EXPECT_TRUE(Lista().isEmpty());
  EXPECT_TRUE(Visivel("btIncluir"));
  EXPECT_FALSE(Visivel("btAlterar"));
  EXPECT_FALSE(Visivel("btExcluir"));
  EXPECT_FALSE(Visivel("btGravar"));
  // The handler is called directly, since the advance button is not offered on an empty list. It
  // answers with an information dialog and stays on page 0.
  wTela->btAvancarClick();
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Informacao),
            QStringList{QStringLiteral("Não existem usuários cadastrados")});
  EXPECT_EQ(Pagina(), 0);

  Clicar("btIncluir");
  EXPECT_EQ(Pagina(), 1);
  // A new user has no id yet, so its row is hidden. Forced password change is on by default, and
  // with the box unchecked there is no validity date.
  EXPECT_FALSE(Visivel("lyID"));
  EXPECT_TRUE(Filho<QCheckBox>("usFORCAR_TROCA")->isChecked());
  EXPECT_EQ(Filho<QCheckBox>("usBLOQUEAR")->text(), QStringLiteral("Sem data de validade"));
  EXPECT_FALSE(Visivel("usVALIDO_ATE"));
  // The indicators follow the typing: the rules, then the confirmation.
  EXPECT_EQ(Imagem("imSENHA"), QStringLiteral("Erro"));
  Digitar("usNOME", QStringLiteral("ana"));
  // The name is upper-cased as it is typed.
  EXPECT_EQ(Filho<QLineEdit>("usNOME")->text(), QStringLiteral("ANA"));
  Digitar("usCOMPLEMENTO", QStringLiteral("Ana Souza"));
  Digitar("usSENHA", QStringLiteral("Segredo"));
  // "Segredo" has no digit and fails the default rules. "Segredo1" passes, while the still empty
  // confirmation stays at "Erro".
  EXPECT_EQ(Imagem("imSENHA"), QStringLiteral("Erro"));
  Digitar("usSENHA", QStringLiteral("Segredo1"));
  EXPECT_EQ(Imagem("imSENHA"), QStringLiteral("Ok"));
  EXPECT_EQ(Imagem("imCONF"), QStringLiteral("Erro"));
  Digitar("usSENHA_CONF", QStringLiteral("Segredo1"));
  EXPECT_EQ(Imagem("imCONF"), QStringLiteral("Ok"));
  Alternar(QStringLiteral("350.CH-"));
  Alternar(QStringLiteral("600.03-"));
  Filho<QCheckBox>("usBLOQUEAR")->setChecked(true);
  // Checking the box relabels it and shows the date field.
  EXPECT_EQ(Filho<QCheckBox>("usBLOQUEAR")->text(), QStringLiteral("Bloquear acesso após:"));
  EXPECT_TRUE(Visivel("usVALIDO_ATE"));
  Filho<QDateEdit>("usVALIDO_ATE")->setDate(QDate(2024, 3, 10));
  Capturar(QStringLiteral("usuarios_dados"));
  Clicar("btGravar");
  // The streamed [0] is evaluated only when the assertion fails, that is when the list has an
  // entry, so the index is always in range.
  ASSERT_TRUE(Dialogos().Textos(TTipo_Dialogo::Alerta).isEmpty())
      << Dialogos().Textos(TTipo_Dialogo::Alerta)[0].toStdString();
  ASSERT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro).isEmpty())
      << Dialogos().Textos(TTipo_Dialogo::Erro)[0].toStdString();

  // The first user in an empty table gets id 1.
  EXPECT_EQ(Lista(), QStringList{QStringLiteral("1|ANA|Ana Souza")});
  EXPECT_FALSE(Visivel("btGravar"));
  // After a save the fields are locked again and the save button is hidden.
  EXPECT_FALSE(Filho("Layout4")->isEnabled());
  const std::optional<TLinha_Usuario> l = b->Ler(1);
  ASSERT_TRUE(l);
  // The stored row holds the encrypted password, the two toggled codes in compressed form, the
  // typed date at midnight and the forced-change mark.
  EXPECT_EQ(*b->wCifra.Decrypt(l->wSenha_Armazenada), QStringLiteral("Segredo1"));
  EXPECT_EQ(*Expandir_Direitos(l->wDireitos_Armazenados), QStringLiteral("350.CH-600.03-"));
  EXPECT_EQ(l->wValido_Ate, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
  EXPECT_TRUE(l->wForcar_Troca);
  // The page keeps showing the saved user, read back.
  EXPECT_EQ(Filho<QLineEdit>("idUSUARIO")->text(), QStringLiteral("1"));
  EXPECT_EQ(Marcados(), (QStringList{QStringLiteral("350.CH-"), QStringLiteral("600.03-")}));
  if (b->wPG) {
    // One log row with operation "U" is written for the insert.
    EXPECT_EQ(b->Logs(QStringLiteral("U")), 1);
  }
}

TEST_P(Usuarios, SaveChecksAndStoredValues) {
  b->Inserir(1, QStringLiteral("ANA"), QStringLiteral("Velha1"), QStringLiteral("350.CH-"));
  b->Inserir(2, QStringLiteral("BIA"), QStringLiteral("Velha2"), QStringLiteral("350.SQ-"),
             QDateTime(QDate(2150, 6, 1), QTime(0, 0)));
  b->Inserir(7, QStringLiteral("CAIO"), QStringLiteral("Velha7"), QStringLiteral("350.SQ-"));
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  EXPECT_EQ(Lista(), (QStringList{QStringLiteral("1|ANA|de ANA"), QStringLiteral("2|BIA|de BIA"),
                                  QStringLiteral("7|CAIO|de CAIO")}));
  Capturar(QStringLiteral("usuarios_lista"));

  // A name in lower case clashes with the one stored in upper case; editing goes on.
  Incluir(QStringLiteral("ana"), QStringLiteral("Outra Ana"), QStringLiteral("Segredo1"), {QStringLiteral("350.CH-")});
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("Já existe um usuário com o nome ANA")});
  EXPECT_TRUE(Visivel("btGravar"));
  // No box: refused.
  Dialogos().wVistos.clear();
  // The name changes to one that is free. Toggling the only checked code leaves no rights, which
  // is refused.
  Digitar("usNOME", QStringLiteral("DORA"));
  Alternar(QStringLiteral("350.CH-"));
  Clicar("btGravar");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("Você precisa definir ao menos um direito de acesso para o usuário")});
  // Only group 7: accepted, with the id after the highest.
  Dialogos().wVistos.clear();
  // A single box from group 7 is enough. The new user gets id 8, one past the highest id (7), not
  // the number of rows plus one.
  Alternar(QStringLiteral("600.07-"));
  Clicar("btGravar");
  EXPECT_TRUE(Dialogos().wVistos.isEmpty());
  ASSERT_TRUE(b->Ler(8));
  EXPECT_EQ(b->Ler(8)->wNome, QStringLiteral("DORA"));
  EXPECT_EQ(*Expandir_Direitos(b->Ler(8)->wDireitos_Armazenados), QStringLiteral("600.07-"));
  // With the validity box unchecked, the stored date is 2100-12-31.
  EXPECT_EQ(b->Ler(8)->wValido_Ate, QDateTime(QDate(2100, 12, 31), QTime(0, 0)));

  // Changing BIA without touching the passwords keeps the stored one, whatever the rules are now;
  // the date after 2100 stays.
  Estado().wRegras.wTamanho_Senha = 20;
  // The stored cipher text is kept to check that a save without a new password leaves it
  // untouched, even though the rules now ask for 20 characters.
  const QString wSenha_BIA = b->Ler(2)->wSenha_Armazenada;
  Clicar("bt_Menu");
  EXPECT_EQ(Pagina(), 0);
  Selecionar(QStringLiteral("BIA"));
  Clicar("btAvancar");
  EXPECT_EQ(Pagina(), 1);
  // A date after 2100 shows as a checked box with that date. An existing user's password indicator
  // starts at "Ok".
  EXPECT_TRUE(Filho<QCheckBox>("usBLOQUEAR")->isChecked());
  EXPECT_EQ(Filho<QDateEdit>("usVALIDO_ATE")->date(), QDate(2150, 6, 1));
  EXPECT_EQ(Imagem("imSENHA"), QStringLiteral("Ok"));
  Clicar("btAlterar");
  Digitar("usCOMPLEMENTO", QStringLiteral("  Beatriz  "));
  Dialogos().wVistos.clear();
  Clicar("btGravar");
  EXPECT_TRUE(Dialogos().wVistos.isEmpty());
  // The complement was saved trimmed, while the password and the 2150 date stayed as they were.
  EXPECT_EQ(b->Ler(2)->wSenha_Armazenada, wSenha_BIA);
  EXPECT_EQ(b->Ler(2)->wComplemento, QStringLiteral("Beatriz"));
  EXPECT_EQ(b->Ler(2)->wValido_Ate, QDateTime(QDate(2150, 6, 1), QTime(0, 0)));
  // Typing only the confirmation asks for the password itself.
  Clicar("btAlterar");
  // Only the confirmation is typed, so the save asks for the password itself.
  Digitar("usSENHA_CONF", QStringLiteral("Nova1"));
  Clicar("btGravar");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("Você precisa informar uma senha para este usuário")});
  // Cancel shows the stored user again.
  Digitar("usNOME", QStringLiteral("OUTRO"));
  // Cancel discards the typed name, shows the stored user again and locks the fields.
  Clicar("btCancelar");
  EXPECT_EQ(Filho<QLineEdit>("usNOME")->text(), QStringLiteral("BIA"));
  EXPECT_FALSE(Filho("Layout4")->isEnabled());
}

TEST_P(Usuarios, RightsTreeRoundTripForEveryCode) {
  b->Inserir(1, QStringLiteral("ANA"), QStringLiteral("Velha1"), QStringLiteral("350.CH-"));
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  Clicar("btAvancar");
  // While browsing the boxes cannot be changed.
  Alternar(QStringLiteral("350.SQ-"));
  EXPECT_EQ(Marcados(), QStringList{QStringLiteral("350.CH-")});
  // For each code with a box in turn: edit, uncheck every box, check only this code, then save.
  // The stored rights must expand to exactly that code, and the screen must read back only that
  // box. The ASSERT stops the test at the first code that fails.
  for (const TNo_Direito &n : Arvore_Direitos()) {
    if (n.wCodigo.isEmpty()) continue;
    SCOPED_TRACE(n.wCodigo.toStdString());
    Clicar("btAlterar");
    for (const QString &c : Marcados()) Alternar(c);
    Alternar(n.wCodigo);
    Clicar("btGravar");
    ASSERT_TRUE(Dialogos().wVistos.isEmpty()) << Dialogos().wVistos[0].wTexto.toStdString();
    EXPECT_EQ(*Expandir_Direitos(b->Ler(1)->wDireitos_Armazenados), n.wCodigo);
    EXPECT_EQ(Marcados(), QStringList{n.wCodigo});
  }
  // Every box at once: the codes in tree order, read back into every box.
  Clicar("btAlterar");
  // Boxes are checked in tree order, and wTodos gathers the codes in the same order. The stored
  // text must equal that concatenation, and so must the boxes read back.
  QString wTodos;
  for (const TNo_Direito &n : Arvore_Direitos()) {
    if (n.wCodigo.isEmpty()) continue;
    wTodos += n.wCodigo;
    if (Item(n.wCodigo)->checkState(0) != Qt::Checked) Alternar(n.wCodigo);
  }
  Clicar("btGravar");
  EXPECT_EQ(*Expandir_Direitos(b->Ler(1)->wDireitos_Armazenados), wTodos);
  EXPECT_EQ(Marcados().join(QString()), wTodos);
}

TEST_P(Usuarios, ANonAdministratorGrantsOnlyRightsHeld) {
  // A user with the users rights and 350.CH- but without administrator rights. The delete button
  // is not offered to these rights.
  Estado().wDireitos = QStringLiteral("350.US-350.UI-350.UA-350.CH-");
  Estado().wID_Usuario = 1;
  b->Inserir(1, QStringLiteral("GESTOR"), QStringLiteral("Velha1"), QStringLiteral("350.US-350.UI-350.UA-350.CH-"));
  b->Inserir(2, QStringLiteral("CHEFE"), QStringLiteral("Velha2"), QStringLiteral("RPT.AD-"));
  b->Inserir(3, QStringLiteral("OPERA"), QStringLiteral("Velha3"), QStringLiteral("350.SQ-"));
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  EXPECT_FALSE(Visivel("btExcluir"));
  const QString wRecusa = QStringLiteral("Você só pode conceder os direitos de acesso que você possui. Desmarque:");
  // 350.CH- is held and 350.SQ- is not. A single alert names the right not held by its tree label,
  // and nothing is added.
  Incluir(QStringLiteral("NOVO"), QStringLiteral("Novo"), QStringLiteral("Segredo1"),
          {QStringLiteral("350.CH-"), QStringLiteral("350.SQ-")});
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta).size(), 1);
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta)[0], wRecusa + QStringLiteral("\r\nProcessar comandos SQL"));
  EXPECT_EQ(Lista().size(), 3);
  // Without the right not held, it goes through.
  Dialogos().wVistos.clear();
  Alternar(QStringLiteral("350.SQ-"));
  Clicar("btGravar");
  EXPECT_TRUE(Dialogos().wVistos.isEmpty());
  EXPECT_EQ(Lista().size(), 4);
  // A right the user held already may stay while other data change.
  Clicar("bt_Menu");
  // OPERA already holds 350.SQ-, which the editor lacks. Adding 350.CH- is allowed, and both are
  // stored.
  Selecionar(QStringLiteral("OPERA"));
  Clicar("btAlterar");
  Alternar(QStringLiteral("350.CH-"));
  Clicar("btGravar");
  EXPECT_TRUE(Dialogos().wVistos.isEmpty());
  EXPECT_EQ(*Expandir_Direitos(b->Ler(3)->wDireitos_Armazenados), QStringLiteral("350.CH-350.SQ-"));
  // Nor may the password of the administrator be set by this user.
  Selecionar(QStringLiteral("CHEFE"));
  // CHEFE holds the administrator rights. Setting its password is refused with one alert, and the
  // stored password is still the old one.
  Clicar("btAlterar");
  Digitar("usSENHA", QStringLiteral("Tomada1"));
  Digitar("usSENHA_CONF", QStringLiteral("Tomada1"));
  Clicar("btGravar");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta).size(), 1);
  EXPECT_EQ(*b->wCifra.Decrypt(b->Ler(2)->wSenha_Armazenada), QStringLiteral("Velha2"));
  Clicar("btCancelar");
  // Handlers check the rights themselves: delete is not offered and does nothing when called.
  wTela->btExcluirClick();
  // Calling the handler directly asks nothing and deletes nothing, because the handler checks the
  // rights itself.
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_EQ(Lista().size(), 4);
}

TEST_P(Usuarios, DeleteRefusesOneselfBeforeAnyQuestion) {
  // ANA is user 1, the one TBase marks as connected.
  b->Inserir(1, QStringLiteral("ANA"), QStringLiteral("Velha1"), QStringLiteral("RPT.AD-"));
  b->Inserir(2, QStringLiteral("BIA"), QStringLiteral("Velha2"), QStringLiteral("350.SQ-"));
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  Selecionar(QStringLiteral("ANA"));
  // Deleting oneself is refused with an alert before any confirmation is asked.
  Clicar("btExcluir");
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta).size(), 1);
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Alerta)[0].startsWith(
      QStringLiteral("Não é possível excluir o usuário que está conectado ao banco de dados.\r\n\r\nEntre")));
  // No keeps the user; Yes deletes it and logs it.
  Selecionar(QStringLiteral("BIA"));
  // The scripted dialogs answer the next confirmation with No.
  Dialogos().wRespostas = {false};
  Clicar("btExcluir");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Confirmacao).value(0),
            QStringLiteral("Confirma a exclusão do usuário \"BIA\"?"));
  EXPECT_EQ(Lista().size(), 2);
  // Yes deletes the row from both the list and the table.
  Dialogos().wRespostas = {true};
  Clicar("btExcluir");
  EXPECT_EQ(Lista(), QStringList{QStringLiteral("1|ANA|de ANA")});
  EXPECT_FALSE(b->Ler(2));
  if (b->wPG) {
    // One "U" log row is written for the delete.
    EXPECT_EQ(b->Logs(QStringLiteral("U")), 1);
  }
}

TEST_P(Usuarios, FailedWriteIsReportedEditingStaysAndNothingIsLogged) {
  b->Inserir(1, QStringLiteral("ANA"), QStringLiteral("Velha1"), QStringLiteral("350.CH-"));
  // From here on the database refuses the complement "RECUSADO" on both insert and update.
  b->Recusar_Complemento();
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  // A refused insert.
  Incluir(QStringLiteral("BIA"), QStringLiteral("RECUSADO"), QStringLiteral("Segredo1"), {QStringLiteral("350.CH-")});
  // A refused insert shows one error, the page stays in editing with the fields enabled, and no
  // row is added.
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro)[0].startsWith(cSalvar_Falhou));
  EXPECT_TRUE(Visivel("btGravar"));
  EXPECT_TRUE(Filho("Layout4")->isEnabled());
  EXPECT_EQ(Lista().size(), 1);
  // A refused update.
  Clicar("btCancelar");
  Dialogos().wVistos.clear();
  // Editing ANA after cancel and saving the refused complement gives the same error, and the
  // stored complement is unchanged.
  Clicar("btAlterar");
  Digitar("usCOMPLEMENTO", QStringLiteral("RECUSADO"));
  Clicar("btGravar");
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro)[0].startsWith(cSalvar_Falhou));
  EXPECT_TRUE(Visivel("btGravar"));
  EXPECT_EQ(b->Ler(1)->wComplemento, QStringLiteral("de ANA"));
  // An update that finds no row: the user was deleted meanwhile.
  Dialogos().wVistos.clear();
  // All rows are deleted while the screen is still editing ANA. Saving then updates no row, and
  // that is reported with the same save-failure message.
  b->Executar(QStringLiteral("DELETE FROM ") + b->Tabela("KZ4_USERS"));
  Digitar("usCOMPLEMENTO", QStringLiteral("Ana"));
  Clicar("btGravar");
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro)[0].startsWith(cSalvar_Falhou));
  EXPECT_TRUE(Visivel("btGravar"));
  if (b->wPG) {
    // None of the three failed writes leaves a log row.
    EXPECT_EQ(b->Logs(QStringLiteral("U")), 0);
  }
}

TEST_P(Usuarios, FailedDeleteIsReportedAndNothingIsLogged) {
  b->Inserir(1, QStringLiteral("ANA"), QStringLiteral("Velha1"), QStringLiteral("RPT.AD-"));
  b->Inserir(2, QStringLiteral("BIA"), QStringLiteral("Velha2"), QStringLiteral("350.SQ-"));
  if (b->wPG) {
    QSqlQuery q(b->wDados.un_Corvantine.Banco());
    // On PostgreSQL a trigger function raises on every delete from the users table. Locally, a
    // trigger aborts the delete instead.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION %1.recusa() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                      "'exclusão recusada'; END $$ LANGUAGE plpgsql")
                           .arg(b->wSchema)));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER tr_recusa BEFORE DELETE ON %1.KZ4_USERS FOR EACH ROW "
                                      "EXECUTE FUNCTION %1.recusa()")
                           .arg(b->wSchema)));
  } else {
    b->wDados.vt_Banco.Executar_Script(QStringLiteral(
        "CREATE TRIGGER KZ4.tr_recusa BEFORE DELETE ON KZ4_USERS BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); "
        "END;"));
  }
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  Selecionar(QStringLiteral("BIA"));
  Dialogos().wRespostas = {true};
  Clicar("btExcluir");
  // The refused delete is reported with the delete message, both rows stay and no log row is
  // written.
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro)[0].startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante a exclusão do usuário (U03):\r\n")));
  EXPECT_EQ(Lista().size(), 2);
  EXPECT_TRUE(b->Ler(2));
  if (b->wPG) {
    EXPECT_EQ(b->Logs(QStringLiteral("U")), 0);
  }
}

TEST_P(Usuarios, OwnPasswordChange) {
  // DORA, id 4, must change her password at her next login.
  b->Inserir(4, QStringLiteral("DORA"), QStringLiteral("Velha1"), QStringLiteral("350.CH-"),
             QDateTime(QDate(2100, 12, 31), QTime(0, 0)), true);
  Estado().wDireitos = QStringLiteral("350.CH-");
  Estado().wID_Usuario = 4;
  const QString wGuardada = b->Ler(4)->wSenha_Armazenada;
  // Opening the own-password page for the current user lands on page 2, offering only save and
  // cancel.
  ASSERT_TRUE(wTela->Inicializa_Alteracao());
  EXPECT_EQ(Pagina(), 2);
  for (const char *w : {"btIncluir", "btAlterar", "btExcluir", "btAvancar"}) EXPECT_FALSE(Visivel(w)) << w;
  EXPECT_TRUE(Visivel("btGravar"));
  EXPECT_TRUE(Visivel("btCancelar"));
  EXPECT_EQ(Imagem("imSenha_ALT"), QStringLiteral("Erro"));
  EXPECT_EQ(Imagem("imCONF_ALT"), QStringLiteral("Erro"));
  struct TCaso {
    const char *wNome;
    QString wAtual, wNova, wConfirmacao;
    QString wAlerta;
  } wCasos[] = {
      {"new equal to current, before the stored one is read", QStringLiteral("Outra1"), QStringLiteral("Outra1"),
       QStringLiteral("Outra1"), QStringLiteral("A nova senha deve ser diferente da senha atual")},
      {"wrong current password", QStringLiteral("Errada1"), QStringLiteral("Nova123"), QStringLiteral("Nova123"),
       QStringLiteral("A senha atual fornecida não está correta")},
      {"rules", QStringLiteral("Velha1"), QStringLiteral("nova"), QStringLiteral("nova"),
       QStringLiteral("A nova senha deve atender aos seguintes requisitos:\r\nDeve ter no mínimo 6 caracteres.\r\n"
                      "Deve ter pelo menos uma letra maiúscula.\r\nDeve ter pelo menos um número.")},
  };
  // Each refused case shows only an alert. The stored password and the forced-change mark stay,
  // and the page stays 2.
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    Dialogos().wVistos.clear();
    Digitar("usSENHA_ATUAL", c.wAtual);
    Digitar("usSENHA_ALT", c.wNova);
    Digitar("usSENHA_CONF_ALT", c.wConfirmacao);
    Clicar("btGravar");
    EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta), QStringList{c.wAlerta});
    EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Erro).isEmpty());
    EXPECT_EQ(b->Ler(4)->wSenha_Armazenada, wGuardada);
    EXPECT_TRUE(b->Ler(4)->wForcar_Troca);
    EXPECT_EQ(Pagina(), 2);
  }
  // The current password typed with a trailing blank; the mark is cleared.
  Dialogos().wVistos.clear();
  // The trailing blank in the current password does not stop the match.
  Digitar("usSENHA_ATUAL", QStringLiteral("Velha1 "));
  Digitar("usSENHA_ALT", QStringLiteral("Nova123"));
  EXPECT_EQ(Imagem("imSenha_ALT"), QStringLiteral("Ok"));
  Digitar("usSENHA_CONF_ALT", QStringLiteral("Nova123"));
  EXPECT_EQ(Imagem("imCONF_ALT"), QStringLiteral("Ok"));
  Capturar(QStringLiteral("usuarios_senha"));
  Clicar("btGravar");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Informacao),
            QStringList{QStringLiteral("Senha alterada com sucesso.\r\n\r\nNo próximo acesso você deverá digitar a "
                                       "nova senha digitada.")});
  // The new password is stored encrypted and the forced-change mark is cleared. The change
  // callback and the return to the menu each run once.
  EXPECT_EQ(*b->wCifra.Decrypt(b->Ler(4)->wSenha_Armazenada), QStringLiteral("Nova123"));
  EXPECT_FALSE(b->Ler(4)->wForcar_Troca);
  EXPECT_EQ(wSenhas_Alteradas, 1);
  EXPECT_EQ(b->wServicos.wVoltas_Menu, 1);
  if (b->wPG) {
    EXPECT_EQ(b->Logs(QStringLiteral("U")), 1);
  }
  // Leaving without saving changes nothing.
  ASSERT_TRUE(wTela->Inicializa_Alteracao());
  Digitar("usSENHA_ATUAL", QStringLiteral("Nova123"));
  // Leaving by the menu button returns a second time and stores nothing.
  Clicar("bt_Menu");
  EXPECT_EQ(b->wServicos.wVoltas_Menu, 2);
  EXPECT_EQ(*b->wCifra.Decrypt(b->Ler(4)->wSenha_Armazenada), QStringLiteral("Nova123"));
  // The administrator without an account has no password of its own.
  Estado().wID_Usuario = -1;
  // An id of -1 has no row to change, so the page is not opened.
  EXPECT_FALSE(wTela->Inicializa_Alteracao());
}

TEST_P(Usuarios, HostModeWritesOnlyThePassword) {
  if (b->wPG) GTEST_SKIP() << "the host tables are tested on the local test database";
  // The host table has only these four columns. A save that wrote any other column would fail, so
  // success shows only the password is written.
  b->wDados.vt_Banco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.CRV0070A (usID_USUARIO INTEGER, usNOME VARCHAR(30), usSENHA VARCHAR(150), "
                     "usFORCAR_TROCA BOOLEAN);"));
  b->Executar(QStringLiteral("INSERT INTO KZ4.CRV0070A VALUES (5, 'EVA', :S, 1)"), {"S"},
              {TValor(*b->wCifra.Encrypt(QStringLiteral("velha")))});
  Estado().wModo_Corvantine = true;
  Estado().wID_Usuario = 5;
  ASSERT_TRUE(wTela->Inicializa_Alteracao());
  // The current password is typed in upper case against the stored "velha". In host mode it still
  // matches, and a one-character new password is accepted.
  Digitar("usSENHA_ATUAL", QStringLiteral("VELHA"));
  Digitar("usSENHA_ALT", QStringLiteral("x"));
  Digitar("usSENHA_CONF_ALT", QStringLiteral("x"));
  Clicar("btGravar");
  ASSERT_EQ(Dialogos().Textos(TTipo_Dialogo::Informacao).size(), 1);
  const QList<QVariantList> l = b->Linhas(QStringLiteral("SELECT usSENHA, usFORCAR_TROCA FROM KZ4.CRV0070A"));
  EXPECT_EQ(*b->wCifra.Decrypt(l[0][0].toString()), QStringLiteral("x"));
  // In host mode the forced-change mark is left as it was.
  EXPECT_TRUE(l[0][1].toBool());
  // The host product administers its users itself.
  Estado().wDireitos = QStringLiteral("RPT.AD-");
  // In host mode the users module is refused even with administrator rights.
  EXPECT_FALSE(wTela->Inicializa_Modulo());
}

TEST_P(Usuarios, EntryNeedsTheUsersRightAndPlacesTheBarAsSet) {
  Estado().wDireitos = QStringLiteral("350.CH-");
  // 350.CH- alone does not open the module. 350.US- does.
  EXPECT_FALSE(wTela->Inicializa_Modulo());
  Estado().wDireitos = QStringLiteral("350.US-");
  auto *wLayout = wTela->Layout_Tela()->layout();
  for (const bool wRodape : {true, false}) {
    Estado().wMascaras.wBotoes_Rodape = wRodape;
    ASSERT_TRUE(wTela->Inicializa_Modulo());
    // With wBotoes_Rodape the button bar is the last item of the layout, otherwise the first. Both
    // entry points place it on every call.
    EXPECT_EQ(wLayout->indexOf(Filho("Layout1")), wRodape ? wLayout->count() - 1 : 0);
    ASSERT_TRUE(wTela->Inicializa_Alteracao());
    EXPECT_EQ(wLayout->indexOf(Filho("Layout1")), wRodape ? wLayout->count() - 1 : 0);
  }
}

// The validity date typed in full over the selected field, as a user does: every digit counts.
TEST_P(Usuarios, ValidadeDigitadaPorInteiroSobreOCampo) {
  Estado().wDireitos = QStringLiteral("RPT.AD-");
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  Clicar("btIncluir");
  Filho<QCheckBox>("usBLOQUEAR")->setChecked(true);
  auto *d = Filho<QDateEdit>("usVALIDO_ATE");
  d->setDate(QDate(2026, 12, 4));
  d->setFocus();
  // Ctrl+A selects the whole field, so the typed text replaces every section and not just the one
  // under the cursor.
  QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
  // Typed as the field shows a date under the regional settings (07/04/2030 in pt-BR, 4/7/2030 in en-US).
  QTest::keyClicks(d, QDate(2030, 4, 7).toString(d->displayFormat()));
  // Tab moves the focus away, and that is when the field takes the typed date.
  QTest::keyClick(d, Qt::Key_Tab);
  EXPECT_EQ(d->date(), QDate(2030, 4, 7)) << d->text().toStdString();
}

// A validity date typed in full that no calendar has is refused at the save with the date message,
// not taken as the nearest day the field shows; the user is not stored until a real day is typed.
TEST_P(Usuarios, ValidadeImpossivelRecusada) {
  Estado().wDireitos = QStringLiteral("RPT.AD-");
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  Clicar("btIncluir");
  Digitar("usNOME", QStringLiteral("ana"));
  Digitar("usCOMPLEMENTO", QStringLiteral("Ana Souza"));
  Digitar("usSENHA", QStringLiteral("Segredo1"));
  Digitar("usSENHA_CONF", QStringLiteral("Segredo1"));
  Alternar(QStringLiteral("350.CH-"));
  Filho<QCheckBox>("usBLOQUEAR")->setChecked(true);
  auto *d = Filho<QDateEdit>("usVALIDO_ATE");
  d->setDate(QDate(2026, 12, 4));
  d->setFocus();
  QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
  // The impossible date is written in the form the field accepts for typing, so it reaches the
  // field unchanged.
  const QString wImpossivel = teste::Data_Digitada(QStringLiteral("31/02/2030"));
  QTest::keyClicks(d, wImpossivel);
  QTest::keyClick(d, Qt::Key_Tab);
  Clicar("btGravar");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Alerta),
            QStringList{Texto_Data_Impossivel(wImpossivel, QStringLiteral("\"Bloquear acesso após\""))});
  EXPECT_FALSE(b->Ler(1).has_value());
  d->setFocus();
  QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(d, teste::Data_Digitada(28, 2, 2030));
  // No Tab this time, so the save itself reads the typed day.
  Clicar("btGravar");
  const std::optional<TLinha_Usuario> l = b->Ler(1);
  ASSERT_TRUE(l) << Dialogos().Textos(TTipo_Dialogo::Alerta).join("|").toStdString() << "|"
                 << Dialogos().Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(l->wValido_Ate, QDateTime(QDate(2030, 2, 28), QTime(0, 0)));
}

// Screen readers: each cell of the grid reads what it shows (the ID cell its ID); each indicator is
// named by the state it shows, and its two pictures differ by colour, not by text alone; the rights
// tree offers the files module without a platform it does not run on.
TEST_P(Usuarios, LeitoresDeTelaOuvemOQueATelaMostra) {
  b->Inserir(7, QStringLiteral("CAIO"), QStringLiteral("Velha7"), QStringLiteral("350.SQ-"));
  ASSERT_TRUE(wTela->Inicializa_Modulo());
  auto *g = Filho<QTableWidget>("gdUSUARIOS");
  ASSERT_EQ(g->rowCount(), 1);
  // The ID cell's accessible text is the ID, and the name cell's is the name.
  EXPECT_EQ(g->item(0, 0)->data(Qt::AccessibleTextRole).toString(), "7");
  EXPECT_EQ(g->item(0, 1)->data(Qt::AccessibleTextRole).toString(), "CAIO");

  Clicar("btIncluir");
  const auto Nome = [&](const char *i) { return Filho(i)->accessibleName(); };
  const auto Cor = [&](const char *i) {
    const QImage m = Filho<QLabel>(i)->pixmap().toImage();
    // One pixel is sampled at the horizontal middle, three quarters of the way down the picture.
    return m.pixelColor(m.width() / 2, m.height() / 2 + m.height() / 4);
  };
  EXPECT_EQ(Imagem("imSENHA"), "Erro");
  EXPECT_EQ(Nome("imSENHA"), "Senha não aceita");
  EXPECT_EQ(Nome("imCONF"), "Confirmação não aceita");
  Capturar(QStringLiteral("usuarios_indicadores_erro"));
  const QColor wErro = Cor("imSENHA");
  Digitar("usSENHA", QStringLiteral("Segredo1"));
  EXPECT_EQ(Imagem("imSENHA"), "Ok");
  EXPECT_EQ(Nome("imSENHA"), "Senha aceita");
  EXPECT_EQ(Nome("imCONF"), "Confirmação não aceita");
  Capturar(QStringLiteral("usuarios_indicadores_senha_ok"));
  Digitar("usSENHA_CONF", QStringLiteral("Segredo1"));
  EXPECT_EQ(Nome("imCONF"), "Confirmação aceita");
  Capturar(QStringLiteral("usuarios_indicadores_ok"));
  const QColor wOk = Cor("imSENHA");
  // Green against red, not two greys.
  EXPECT_GT(wOk.green(), wOk.red() + 60) << wOk.name().toStdString();
  EXPECT_GT(wErro.red(), wErro.green() + 60) << wErro.name().toStdString();
  Digitar("usSENHA", QStringLiteral("x"));
  EXPECT_EQ(Nome("imSENHA"), "Senha não aceita");

  bool wAchou = false;
  for (QTreeWidgetItemIterator it(Filho<QTreeWidget>("usDIREITOS")); *it; ++it) {
    // No tree label mentions iOS, and one label names the files module.
    EXPECT_FALSE((*it)->text(0).contains(QLatin1String("iOS"))) << (*it)->text(0).toStdString();
    wAchou = wAchou || (*it)->text(0) == QStringLiteral("Acesso ao módulo de arquivos");
  }
  EXPECT_TRUE(wAchou);
}

TEST_P(Usuarios, IndicadoresDaTrocaDaPropriaSenha) {
  b->Inserir(4, QStringLiteral("DORA"), QStringLiteral("Velha1"), QStringLiteral("350.CH-"),
             QDateTime(QDate(2100, 12, 31), QTime(0, 0)), true);
  Estado().wDireitos = QStringLiteral("350.CH-");
  Estado().wID_Usuario = 4;
  ASSERT_TRUE(wTela->Inicializa_Alteracao());
  // The own-password page's indicator names its state for screen readers: not accepted while
  // empty, accepted once the password passes.
  EXPECT_EQ(Filho("imSenha_ALT")->accessibleName(), "Nova senha não aceita");
  Digitar("usSENHA_ALT", QStringLiteral("Segredo1"));
  EXPECT_EQ(Filho("imSenha_ALT")->accessibleName(), "Nova senha aceita");
  Capturar(QStringLiteral("usuarios_troca_senha"));
}

INSTANTIATE_TEST_SUITE_P(Bases, Usuarios, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? std::string("PostgreSQL") : std::string("Teste"); });

// Two programs adding users at the same moment on PostgreSQL, each on a connection of its own, each
// its own names and the same shared names: every user is written once, a shared name is refused to
// the program that came second as a name in use, and no id is given twice.
TEST(Usuarios_Concorrencia, TwoProgramsAddingAtOnceNeverShareAnId) {
  if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG")) GTEST_SKIP() << "QUADRIVO_TEST_PG not set";
  // One schema for both threads, dropped when b leaves scope.
  TBase b(true);
  constexpr int cPor_Programa = 15;
  std::atomic<int> wFalhas{0}, wNomes_Em_Uso{0};
  std::atomic<bool> wPartida{false};
  QString wErro;
  std::mutex wTrava;
  auto Programa = [&](int wNumero) {
    // Each thread copies the login state and opens its own direct connection and table object, so
    // the two share only the database.
    TEstado_Login e = b.wServicos.wEstado;
    TConexao_Direta c;
    c.Configurar(b.wParametros);
    c.Conectar();
    TFonte_Dados f;
    f.Definir_Consulta(c.Nova_Consulta());
    TTabela_Usuarios t(f, e);
    while (!wPartida) QThread::yieldCurrentThread();
    for (int i = 0; i < cPor_Programa; ++i) {
      // Per step, one name only this program uses and one shared COMUM_ name the other program
      // also tries.
      for (const QString &wNome : {QStringLiteral("P%1_%2").arg(wNumero).arg(i), QStringLiteral("COMUM_%1").arg(i)}) {
        TLinha_Usuario l;
        l.wNome = wNome;
        l.wComplemento = l.wNome;
        l.wSenha_Armazenada = QStringLiteral("x");
        l.wValido_Ate = QDateTime(QDate(2100, 12, 31), QTime(0, 0));
        l.wDireitos_Armazenados = *Comprimir_Direitos(QStringLiteral("350.CH-"));
        try {
          // A name already in use comes back as wNome_Existente, not as an exception.
          if (t.Incluir(l, QDateTime::currentDateTime()).wNome_Existente) ++wNomes_Em_Uso;
        } catch (const TErro_Dados &x) {
          ++wFalhas;
          // Both threads may fail at once, so the message string is written under the mutex, and
          // only the last message is kept.
          const std::lock_guard<std::mutex> g(wTrava);
          wErro = x.Mensagem();
        }
      }
    }
  };
  std::unique_ptr<QThread> p1(QThread::create(Programa, 1)), p2(QThread::create(Programa, 2));
  p1->start();
  p2->start();
  // The flag is set after both threads have started. Their connecting happens before the race
  // begins.
  wPartida = true;
  p1->wait();
  p2->wait();
  EXPECT_EQ(wFalhas, 0) << wErro.toStdString();
  // Each of the 15 shared names goes in once and is refused once, so exactly 15 refusals are
  // counted.
  EXPECT_EQ(wNomes_Em_Uso, cPor_Programa);
  const QList<QVariantList> l = b.Linhas(QStringLiteral("SELECT usID_USUARIO, usNOME FROM ") + b.Tabela("KZ4_USERS"));
  std::set<int> wIDs;
  std::set<QString> wNomes;
  for (const QVariantList &r : l) {
    wIDs.insert(r[0].toInt());
    wNomes.insert(r[1].toString());
  }
  // 15 own names per program plus 15 shared give 45 rows. The ids and the names must also number
  // 45, so no id was given twice.
  EXPECT_EQ(l.size(), 3 * cPor_Programa);
  EXPECT_EQ(wIDs.size(), size_t(3 * cPor_Programa));
  EXPECT_EQ(wNomes.size(), size_t(3 * cPor_Programa));
}

}  // namespace
