// The settings screen in the main window: the masks file it writes and the program reads at its
// next start, the password rules in row 1 of the configuration table (the local test database and
// PostgreSQL through the direct connection), the length warnings, host-product mode, the export
// of the connection settings and the button bars of the other screens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <filesystem>

#include "app/kv_Menu.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Mascaras.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "formatos/kv_Regional.h"
#include "login/kv_Configuracao.h"
#include "login/kv_Senhas.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "test_dialogos.h"
#include "test_servicos.h"

namespace {

// The information text of a successful save; tests compare the whole list of information dialogs
// with it, so any extra dialog also fails the check.
const QString cSalvas = QStringLiteral("Configurações salvas com sucesso.");

// Each test gets its own temporary data folder and a menu built on scripted dialogs, whose shown
// texts the checks read back by dialog type.
class Configuracao : public ::testing::Test {
 protected:
  // The data folder is set in QUADRIVO_DATA_DIR before any menu is built in Iniciar, so the
  // program's Quadrivo.MSK and Quadrivo.ZXF land in this test's own folder, which the
  // QTemporaryDir removes afterwards.
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    // Cleared so that a QUADRIVO_KEY set outside the test run cannot take part in these tests.
    qunsetenv("QUADRIVO_KEY");
    // The test's cipher takes the installation key of this folder. The tests write Quadrivo.ZXF
    // with it and decrypt the stored blob with it, so they rely on the program using the same key.
    wCifra.Definir_Chave(*Chave_Instalacao(wPasta));
  }
  QString Arquivo(const char *wNome) const { return QDir(wPasta).filePath(QLatin1String(wNome)); }
  // The caller owns the menu. It is sized and shown because the checks use isVisible and widget
  // geometry (Embaixo), which need laid-out, visible widgets.
  std::unique_ptr<TkvMenu> Iniciar() {
    auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->resize(1100, 800);
    wMenu->show();
    return wMenu;
  }
  // Presses "Conectar" with the name and password typed; waits for the login to end.
  void Conectar(TkvMenu &wMenu, const QString &wNome = {}, const QString &wSenha = {}) {
    // The name and password default to empty, which the tests on the local test database use to
    // log in.
    wMenu.findChild<QLineEdit *>(QStringLiteral("edNome"))->setText(wNome);
    wMenu.findChild<QLineEdit *>(QStringLiteral("edSenha"))->setText(wSenha);
    QTest::mouseClick(wMenu.findChild<QAbstractButton *>(QStringLiteral("btConectar")), Qt::LeftButton);
    // Waits up to 5 seconds for Timer1 to stop, then lets pending events run. The visible sbMenu
    // proves the login reached the main menu; if not, the error dialogs' texts are printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu.Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(wMenu.findChild<QWidget *>(QStringLiteral("sbMenu"))->isVisible())
        << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  }
  // A control of the settings screen (the connection screen has controls of the same names).
  template <class T = QWidget>
  T *Tela(TkvMenu &wMenu, const char *wNome) {
    // The search starts at the settings module's own Layout_Tela, so a control of the same name on
    // the connection screen is never returned. A missing control is reported with its name.
    auto *w = wMenu.kvConfiguracao()->Layout_Tela()->findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(w, nullptr) << wNome;
    return w;
  }
  bool Aberta(TkvMenu &wMenu) { return wMenu.findChild<QWidget *>(QStringLiteral("Layout_Configuracao"))->isVisible(); }
  void Abrir(TkvMenu &wMenu) {
    // Calls the menu's slot directly. processEvents lets the screen switch take effect before
    // visibility is checked.
    wMenu.st_ConfiguracaoClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Aberta(wMenu)) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  }
  void Salvar(TkvMenu &wMenu) {
    // Clears the dialogs seen so far, so the checks after a save see only that save's dialogs. The
    // real button is clicked so its connected handler runs.
    wDialogos.wVistos.clear();
    QTest::mouseClick(Tela<QAbstractButton>(wMenu, "btSalvar"), Qt::LeftButton);
  }
  // The rules as the program reads them back from the table.
  TRegras_Senha Regras_Gravadas(TkvMenu &wMenu) {
    // Before the reload, the size is set to 42, a value no case saves. A load that left the state
    // untouched would then show 42 instead of a plausible value.
    wMenu.Estado().wRegras = TRegras_Senha{};
    wMenu.Estado().wRegras.wTamanho_Senha = 42;
    wMenu.Carregar_Definicoes_Senha();
    return wMenu.Estado().wRegras;
  }
  // The row count and blob of row 1, read through the data layer.
  std::pair<int, QByteArray> Linha_Config(TkvMenu &wMenu) {
    // Reads through the program's own data layer and connection. The blob is fetched only when
    // there is at least one row, so an empty table gives {0, empty}.
    TFonte_Dados f;
    Definir_Destino(f, wMenu.Dados(), wMenu);
    const TEstado_Login &e = wMenu.Estado();
    Preparar_Consulta(f, {QStringLiteral("SELECT cfCONFIG FROM ") + e.wSchema + QStringLiteral(".KZ4_CONFIG")}, {}, {},
                      false);
    f.Consulta()->Abrir();
    std::pair<int, QByteArray> r{f.Consulta()->Qtde_Registros(), {}};
    if (r.first > 0) r.second = f.Consulta()->Como_Blob(QStringLiteral("cfCONFIG"));
    f.Consulta()->Fechar();
    return r;
  }
  void Ver(TkvMenu &wMenu, const QString &wNome) {
    // Screenshots are taken only when QUADRIVO_CAPTURAS names a folder. Events are processed first
    // so the grab shows the current state, saved as wNome plus ".png".
    const QString wCapturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (wCapturas.isEmpty()) return;
    QCoreApplication::processEvents();
    wMenu.grab().save(QDir(wCapturas).filePath(wNome + QStringLiteral(".png")));
  }

  // Created with the fixture and removed with it, together with every file the program wrote into
  // it.
  QTemporaryDir wTemporaria;
  QString wPasta;
  TCifra wCifra;
  // Scripted dialogs. wVistos holds the dialogs shown, Textos filters them by type, and wRespostas
  // supplies the answers to questions.
  TDialogos_Roteiro wDialogos;
};

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// bytes.
QByteArray Ler(const QString &wCaminho) {
  QFile f(wCaminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's mode bits.
int Modo(const QString &wCaminho) {
  // Masking with perms::mask keeps only the permission bits. For example, owner read and write
  // gives 0600.
  return int(std::filesystem::status(wCaminho.toStdString()).permissions() & std::filesystem::perms::mask);
}

// True when the bar stands in the lower half of its screen.
bool Embaixo(QWidget *wBarra) {
  // The bar's geometry is in its parent's coordinates. For example, in an 800-pixel-high screen, a
  // bar centred at y 780 gives 780 > 400, which counts as at the bottom.
  QWidget *wTela = wBarra->parentWidget();
  return wBarra->geometry().center().y() > wTela->height() / 2;
}

}  // namespace

TEST_F(Configuracao, MasksFileWrittenThenReadAtTheNextStart) {
  // The default masks' bytes are the base of both expected files.
  const QByteArray wPadrao = Bytes_Mascaras(TMascaras{});
  struct TCaso {
    const char *wNome;
    bool wRodape;
    QList<std::pair<const char *, QString>> wEdicoes;
    QByteArray wBytes;
  };
  // With the bar at the bottom, the file is the defaults plus a cfg_Botoes_Rodape=S line. With the
  // bar at the top, that line is absent. A single blank separator is stored as the space itself,
  // not dropped.
  const TCaso wCasos[] = {
      {"defaults, bar at the bottom: 14 lines", true, {}, wPadrao + "cfg_Botoes_Rodape=S\r\n"},
      {"bar at the top: 13 lines; a blank and a changed mask",
       false,
       {{"cfg_CSV_Sep_Campos", QStringLiteral(" ")}, {"cfg_TXT_Data", QStringLiteral("YYYY-MM-DD")}},
       QByteArray(wPadrao)
           .replace("cfg_CSV_Sep_Campos=,", "cfg_CSV_Sep_Campos= ")
           .replace("cfg_TXT_Data=DD/MM/YYYY\r", "cfg_TXT_Data=YYYY-MM-DD\r")},
  };
  // Each case spans two starts. The inner block saves, logs out and destroys its menu, so the
  // second start can only learn the values from the file.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    {
      auto wMenu = Iniciar();
      Conectar(*wMenu);
      Abrir(*wMenu);
      Ver(*wMenu, QStringLiteral("configuracao"));
      for (const auto &[wEdit, wTexto] : wCaso.wEdicoes) Tela<QLineEdit>(*wMenu, wEdit)->setText(wTexto);
      Tela<QRadioButton>(*wMenu, wCaso.wRodape ? "rbBotoes_Rodape" : "rbBotoes_Topo")->setChecked(true);
      Salvar(*wMenu);
      EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvas});
      EXPECT_FALSE(Aberta(*wMenu));
      // Compared byte for byte, including the CRLF line ends.
      EXPECT_EQ(Ler(Arquivo("Quadrivo.MSK")), wCaso.wBytes);
      EXPECT_EQ(wMenu->Estado().wMascaras.wBotoes_Rodape, wCaso.wRodape);
      wMenu->rt_SairClick();
    }
    // The next start reads the file; the screen shows what was saved.
    auto wMenu = Iniciar();
    // The masks are already in the state before any login, so the file is read when the menu
    // starts.
    EXPECT_EQ(Bytes_Mascaras(wMenu->Estado().wMascaras), wCaso.wBytes);
    Conectar(*wMenu);
    Abrir(*wMenu);
    for (const auto &[wEdit, wTexto] : wCaso.wEdicoes) EXPECT_EQ(Tela<QLineEdit>(*wMenu, wEdit)->text(), wTexto);
    EXPECT_EQ(Tela<QRadioButton>(*wMenu, "rbBotoes_Rodape")->isChecked(), wCaso.wRodape);
    EXPECT_EQ(Tela<QRadioButton>(*wMenu, "rbBotoes_Topo")->isChecked(), !wCaso.wRodape);
  }
}

TEST_F(Configuracao, FileWithKeysInAnyCaseMissingOrBlankIsShownAsRead) {
  // The keys are written in upper, lower and mixed case, a value is blank, and most keys are
  // missing. The lower-case value "s" for the bar still counts as the bottom.
  QFile f(Arquivo("Quadrivo.MSK"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("CFG_TXT_SEP_CAMPOS=;\r\ncfg_csv_sep_textos= \r\ncfg_TXT_Milhar=\xB7\r\ncfg_botoes_rodape=s\r\n");
  f.close();
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  Abrir(*wMenu);
  const struct {
    const char *wEdit;
    QString wTexto;
  } wCasos[] = {
      {"cfg_TXT_Sep_Campos", QStringLiteral(";")},
      {"cfg_CSV_Sep_Textos", QStringLiteral(" ")},
      {"cfg_TXT_Milhar", QStringLiteral("·")},
      {"cfg_TXT_Data", QStringLiteral("DD/MM/YYYY")},
      {"cfg_CSV_Sep_Campos", QStringLiteral(",")},
      {"cfg_TXT_Float", QStringLiteral("###,###,###,##0.#####")},
      {"cfg_CSV_Data_Hora", QStringLiteral("YYYYMMDD HHNNSS")},
  };
  // Keys present in the file show their values whatever their case. The blank separator stays a
  // space, and keys absent from the file show the default masks.
  for (const auto &wCaso : wCasos) EXPECT_EQ(Tela<QLineEdit>(*wMenu, wCaso.wEdit)->text(), wCaso.wTexto) << wCaso.wEdit;
  EXPECT_TRUE(Tela<QRadioButton>(*wMenu, "rbBotoes_Rodape")->isChecked());
  // The edits take no more than the format's limits.
  const struct {
    const char *wEdit;
    int wLimite;
  } wLimites[] = {{"cfg_TXT_Data", 50},      {"cfg_TXT_Hora", 50},      {"cfg_TXT_Inteiro", 30},
                  {"cfg_TXT_Data_Hora", 50}, {"cfg_TXT_Float", 30},     {"cfg_TXT_Milhar", 1},
                  {"cfg_TXT_Decimal", 1},    {"cfg_TXT_Sep_Campos", 1}, {"cfg_CSV_Data", 50},
                  {"cfg_CSV_Hora", 50},      {"cfg_CSV_Data_Hora", 50}, {"cfg_CSV_Sep_Textos", 3},
                  {"cfg_CSV_Sep_Campos", 3}, {"ed_Senha_Tamanho", 2}};
  for (const auto &wLimite : wLimites)
    EXPECT_EQ(Tela<QLineEdit>(*wMenu, wLimite.wEdit)->maxLength(), wLimite.wLimite) << wLimite.wEdit;
  auto *wTamanho = Tela<QLineEdit>(*wMenu, "ed_Senha_Tamanho");
  wTamanho->clear();
  // Typed with keyClicks rather than setText so the edit's input handling takes part. Of "a7b"
  // only the digit goes in.
  QTest::keyClicks(wTamanho, QStringLiteral("a7b"));
  EXPECT_EQ(wTamanho->text(), QStringLiteral("7"));
}

// A file written by hand may hold separators longer than the edits take when typing (the text export
// takes them): the screen shows them whole and saving it writes them back as they were.
TEST_F(Configuracao, LongerValuesOfTheFileAreShownAndSavedWhole) {
  QFile f(Arquivo("Quadrivo.MSK"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each value here is longer than its edit's typing limit (1 for the text separator and the
  // thousands mark, 3 for the CSV separator), and the leading and trailing blanks of " | " must
  // survive.
  f.write("cfg_TXT_Sep_Campos= | \r\ncfg_TXT_Milhar=''\r\ncfg_CSV_Sep_Campos=;;;;\r\n");
  f.close();
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  Abrir(*wMenu);
  const struct {
    const char *wEdit;
    QString wTexto;
  } wCasos[] = {{"cfg_TXT_Sep_Campos", QStringLiteral(" | ")},
                {"cfg_TXT_Milhar", QStringLiteral("''")},
                {"cfg_CSV_Sep_Campos", QStringLiteral(";;;;")}};
  for (const auto &wCaso : wCasos) EXPECT_EQ(Tela<QLineEdit>(*wMenu, wCaso.wEdit)->text(), wCaso.wTexto) << wCaso.wEdit;
  Tela<QRadioButton>(*wMenu, "rbBotoes_Rodape")->setChecked(true);
  Salvar(*wMenu);
  ASSERT_FALSE(Aberta(*wMenu)) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  const QByteArray wGravado = Ler(Arquivo("Quadrivo.MSK"));
  // Each pattern starts with CRLF, so it must match at the start of a line, not at the end of a
  // longer key. Saving writes the long values back unchanged.
  for (const char *wLinha :
       {"\r\ncfg_TXT_Sep_Campos= | \r\n", "\r\ncfg_TXT_Milhar=''\r\n", "\r\ncfg_CSV_Sep_Campos=;;;;\r\n"})
    EXPECT_TRUE(wGravado.contains(wLinha)) << wLinha;

  // A short value brings the typing limit back.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("cfg_TXT_Sep_Campos=;\r\n");
  f.close();
  // The old menu is destroyed before a new one starts, so the new one reads the rewritten file.
  wMenu.reset();
  wMenu = Iniciar();
  Conectar(*wMenu);
  Abrir(*wMenu);
  auto *wSeparador = Tela<QLineEdit>(*wMenu, "cfg_TXT_Sep_Campos");
  // With a one-character value the limit is back to 1, so typing "ab" keeps only "a".
  EXPECT_EQ(wSeparador->maxLength(), 1);
  wSeparador->clear();
  QTest::keyClicks(wSeparador, QStringLiteral("ab"));
  EXPECT_EQ(wSeparador->text(), QStringLiteral("a"));
}

TEST_F(Configuracao, LengthOfThePasswordChecked) {
  const QString wAviso_Minimo = QStringLiteral("Verifique o tamanho mínimo da senha (deve ter ao menos 1 caractere)");
  const struct {
    const char *wNome;
    QString wTexto;
    // An expected value of 0 marks a refused case. The others give the size that must be in force
    // and stored after the save.
    int wGravado;  // 0: refused
  } wCasos[] = {
      {"zero is refused", QStringLiteral("0"), 0},
      {"two zeros are refused", QStringLiteral("00"), 0},
      {"empty saves 6", QString(), 6},
      {"99 is the most", QStringLiteral("99"), 99},
      {"one", QStringLiteral("1"), 1},
  };
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  for (const auto &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // The masks file is removed before each case, so its absence proves that a refused save wrote
    // nothing at all.
    QFile::remove(Arquivo("Quadrivo.MSK"));
    Abrir(*wMenu);
    Tela<QLineEdit>(*wMenu, "ed_Senha_Tamanho")->setText(wCaso.wTexto);
    Salvar(*wMenu);
    if (wCaso.wGravado == 0) {
      EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Alerta), QStringList{wAviso_Minimo});
      EXPECT_TRUE(Aberta(*wMenu));
      EXPECT_FALSE(QFile::exists(Arquivo("Quadrivo.MSK")));
      // Leaves the still-open screen, so the next case's Abrir opens it afresh.
      wMenu->Voltar_Menu();
      continue;
    }
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvas});
    EXPECT_EQ(wMenu->Estado().wRegras.wTamanho_Senha, wCaso.wGravado);
    // Checks both the size in memory and the size read back from the table. An empty edit becomes
    // 6.
    EXPECT_EQ(Regras_Gravadas(*wMenu).wTamanho_Senha, wCaso.wGravado);
  }
  // Nothing was written by the refused saves: one row, from the first accepted save on.
  EXPECT_EQ(Linha_Config(*wMenu).first, 1);
}

TEST_F(Configuracao, ExportHiddenOnTheTestDatabaseAndRefusedThere) {
  // cf_Tipo_BD=0 makes the login use the test database, which the check on wModo_Testes confirms.
  Gravar_Arquivo_Envelope(Arquivo("Quadrivo.ZXF"), wCifra, TLista_Parametros({QStringLiteral("cf_Tipo_BD=0")}));
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  Abrir(*wMenu);
  EXPECT_TRUE(wMenu->Estado().wModo_Testes);
  EXPECT_FALSE(Tela(*wMenu, "btExportar")->isVisible());
  bool wPerguntou = false;
  // The save dialog is replaced by a stub that records being asked. Calling the handler directly
  // shows the handler refuses on its own, not just the hidden button.
  wMenu->kvConfiguracao()->wDialogo_Salvar = [&](const QString &, const QString &, const QString &) {
    wPerguntou = true;
    return QString();
  };
  wMenu->kvConfiguracao()->btExportarClick();
  EXPECT_FALSE(wPerguntou);
}

// Host-product mode: the screen alone, over the test database, whose tables have no host names.
TEST(Configuracao_Host, RulesNeitherShownNorStoredMasksSaved) {
  QTemporaryDir wPasta;
  TServicos_Teste s;
  // The rights are used as they stand; with them the module opens, and with "350.CH-" it does not.
  s.wEstado.wDireitos = QStringLiteral("RPT.AD-");
  s.wEstado.wModo_Testes = true;
  s.wEstado.wModo_Corvantine = true;
  s.wEstado.wSchema = QStringLiteral("KZ4");
  TDados wDados(s.wEstado);
  TCifra wCifra;
  wCifra.Definir_Chave(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
  // Counts calls of the load callback passed last in the parameter block. Inicializa_Modulo must
  // call it exactly once.
  int wCargas = 0;
  // The module is built directly from the test services and a block holding the data, the cipher,
  // the ZXF path, the MSK path and the callback, all under this test's folder.
  TkvConfiguracao t(s, {wDados, wCifra, QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.ZXF")),
                        QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK")), [&] { ++wCargas; }});
  // Shown before the module initialises, so isVisible on ly_Senhas reflects what the module hides,
  // not merely an unshown parent.
  t.Layout_Tela()->show();
  ASSERT_TRUE(t.Inicializa_Modulo());
  EXPECT_EQ(wCargas, 1);
  EXPECT_FALSE(t.Layout_Tela()->findChild<QWidget *>(QStringLiteral("ly_Senhas"))->isVisible());
  t.Layout_Tela()->findChild<QRadioButton *>(QStringLiteral("rbBotoes_Rodape"))->setChecked(true);
  // The size is typed into the hidden rules section. The save takes it into the state (9) yet
  // reports no error, although the test tables have no host names.
  t.Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("ed_Senha_Tamanho"))->setText(QStringLiteral("9"));
  t.btSalvarClick();
  EXPECT_TRUE(s.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << s.wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_EQ(s.wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvas});
  EXPECT_EQ(Ler(QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK"))),
            Bytes_Mascaras(TMascaras{}) + "cfg_Botoes_Rodape=S\r\n");
  EXPECT_EQ(s.wEstado.wRegras.wTamanho_Senha, 9);
  // A successful save returns to the menu exactly once.
  EXPECT_EQ(s.wVoltas_Menu, 1);
  // Without the right the screen does not open and saves nothing.
  s.wEstado.wDireitos = QStringLiteral("350.CH-");
  // With the other rights the module refuses to open. The save handler then writes no masks file
  // either, so the handler checks the rights itself.
  EXPECT_FALSE(t.Inicializa_Modulo());
  QFile::remove(QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK")));
  t.btSalvarClick();
  EXPECT_FALSE(QFile::exists(QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.MSK"))));
}

// A save that fails: F01 with the cause, the screen stays, nothing logged or reported as saved; what
// was done before the failure stays done.
TEST(Configuracao_Falhas, SaveThatFailsSaysF01AndStays) {
  QTemporaryDir wPasta;
  const QDir d(wPasta.path());
  // The F01 prefix ends in a blank line; the cause must follow it, which the size check below
  // enforces.
  const QString cF01 = QStringLiteral("Ocorreu o erro abaixo durante a gravação da configuração (F01):\r\n\r\n");
  const struct {
    const char *wNome;
    QString wMascaras;  // the masks file
    QString wSchema;
    // Tells whether the masks file exists after the failure. The masks are written before the
    // table, so only a table failure leaves them written.
    bool wMascaras_Gravadas;
  } wCasos[] = {
      {"the masks file cannot be written", d.filePath(QStringLiteral("nao_existe/Quadrivo.MSK")), QStringLiteral("KZ4"),
       false},
      {"the configuration table is not there: the masks stay written", d.filePath(QStringLiteral("Quadrivo.MSK")),
       QStringLiteral("NAOHA"), true},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    TServicos_Teste s;
    s.wEstado.wDireitos = QStringLiteral("RPT.AD-");
    s.wEstado.wModo_Testes = true;
    // NAOHA names a schema where the configuration table is missing, which makes the table write
    // fail.
    s.wEstado.wSchema = c.wSchema;
    TDados wDados(s.wEstado);
    TCifra wCifra;
    wCifra.Definir_Chave(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
    TkvConfiguracao t(s, {wDados, wCifra, d.filePath(QStringLiteral("Quadrivo.ZXF")), c.wMascaras, [] {}});
    ASSERT_TRUE(t.Inicializa_Modulo());
    t.Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("ed_Senha_Tamanho"))->setText(QStringLiteral("9"));
    t.Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("cfg_CSV_Data"))->setText(QStringLiteral("DD.MM"));
    t.btSalvarClick();
    const QStringList wErros = s.wDialogos.Textos(TTipo_Dialogo::Erro);
    ASSERT_EQ(wErros.size(), 1);
    EXPECT_TRUE(wErros[0].startsWith(cF01)) << wErros[0].toStdString();
    EXPECT_GT(wErros[0].size(), cF01.size());
    EXPECT_TRUE(s.wDialogos.Textos(TTipo_Dialogo::Informacao).isEmpty());
    EXPECT_EQ(s.wVoltas_Menu, 0);
    // The rules in memory keep the default 6 in both cases: they change only when the whole save
    // succeeds.
    EXPECT_EQ(s.wEstado.wRegras.wTamanho_Senha, 6);
    EXPECT_EQ(QFile::exists(c.wMascaras), c.wMascaras_Gravadas);
    // The masks in memory follow the file. "DD.MM" is in the state only when the file was written.
    EXPECT_EQ(s.wEstado.wMascaras.wCSV_Data == QStringLiteral("DD.MM"), c.wMascaras_Gravadas);
  }
}

TEST(Configuracao_Copia, ExportCopyIsWholeAndPrivateOrTheOldFileStays) {
  QTemporaryDir wPasta;
  const QDir d(wPasta.path());
  // A header line plus 200000 bytes checks that the whole file arrives, not just a first part.
  const QByteArray wEnvelope = "cifra\r\n" + QByteArray(200000, 'Z');
  {
    QFile f(d.filePath(QStringLiteral("Quadrivo.ZXF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wEnvelope);
  }
  const QString wDestino = d.filePath(QStringLiteral("copia.TXT"));
  {
    QFile f(wDestino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    // Owner read and write plus others read is mode 0604. The copy must come out as 0600, without
    // the read right for others.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  }
  ASSERT_TRUE(Copiar_Configuracao(d.filePath(QStringLiteral("Quadrivo.ZXF")), wDestino).Ok());
  EXPECT_EQ(Ler(wDestino), wEnvelope);
  EXPECT_EQ(Modo(wDestino), 0600);
  // A source that cannot be read leaves the target as it was.
  d.mkpath(QStringLiteral("pasta.ZXF"));
  EXPECT_FALSE(Copiar_Configuracao(d.filePath(QStringLiteral("pasta.ZXF")), wDestino).Ok());
  EXPECT_EQ(Ler(wDestino), wEnvelope);
}

// PostgreSQL through the direct connection: a schema of the test's own, the tables created at the
// first login.
class Configuracao_PG : public Configuracao {
 protected:
  void SetUp() override {
    Configuracao::SetUp();
    const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
    // Without the server URL the PostgreSQL tests are skipped, not failed.
    if (wURL.isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG not set (scripts/servers.sh starts the servers)";
    const auto wParametros = Parametros_Da_URL(wURL);
    ASSERT_TRUE(wParametros.has_value());
    wServidor = *wParametros;
    // "qv_" plus the first 12 hex digits of a fresh UUID gives each test its own schema. The same
    // name also serves as the admin connection's name.
    wSchema = QStringLiteral("qv_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // This admin connection is apart from the program's. It creates and drops the schema and reads
    // what the server stores.
    wAdmin = QSqlDatabase::addDatabase(Driver_Qt(wServidor.wSistema), wSchema);
    wAdmin.setHostName(wServidor.wServidor);
    wAdmin.setPort(wServidor.wPorta);
    wAdmin.setUserName(wServidor.wUsuario);
    wAdmin.setPassword(wServidor.wSenha);
    wAdmin.setDatabaseName(wServidor.wBanco);
    ASSERT_TRUE(wAdmin.open());
    QSqlQuery q(wAdmin);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA ") + wSchema));
    // As set here, cf_Bancos carries the new schema and cf_Schema the database name. The export
    // test later finds the schema again under cf_Bancos.
    ASSERT_TRUE(
        Gravar_Arquivo_Envelope(
            Arquivo("Quadrivo.ZXF"), wCifra,
            TLista_Parametros({QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Servidor=") + wServidor.wServidor,
                               QStringLiteral("cf_Porta=%1").arg(wServidor.wPorta),
                               QStringLiteral("cf_Usuario=") + wServidor.wUsuario,
                               QStringLiteral("cf_Senha=") + wServidor.wSenha, QStringLiteral("cf_Bancos=") + wSchema,
                               QStringLiteral("cf_Schema=") + wServidor.wBanco}))
            .Ok());
  }
  void TearDown() override {
    // The name is taken first because wAdmin is reset below. The schema is dropped with CASCADE so
    // the tables the login created go with it.
    const QString wConexao = wAdmin.connectionName();
    if (wAdmin.isOpen()) {
      QSqlQuery(wAdmin).exec(QStringLiteral("DROP SCHEMA ") + wSchema + QStringLiteral(" CASCADE"));
      wAdmin.close();
    }
    // The handle is emptied before removeDatabase, because Qt expects no QSqlDatabase to still
    // refer to a connection when it is removed.
    wAdmin = QSqlDatabase();
    QSqlDatabase::removeDatabase(wConexao);
  }
  // Starts the program and logs in, creating the tables at the first login.
  std::unique_ptr<TkvMenu> Entrar() {
    auto wMenu = Iniciar();
    // Answers yes to the question the first login asks before creating the tables.
    wDialogos.wRespostas = {true};
    Conectar(*wMenu, QStringLiteral("ana"), QStringLiteral("x"));
    return wMenu;
  }
  // Row 1 as the server holds it, read apart from the program.
  QList<QVariantList> Linhas() {
    // Read through the admin connection, so the checks see what the server holds, not the
    // program's view.
    QSqlQuery q(wAdmin);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT cfID, cfCONFIG, cfDATA_CRIACAO FROM ") + wSchema +
                       QStringLiteral(".KZ4_CONFIG")));
    QList<QVariantList> r;
    while (q.next()) r.append({q.value(0), q.value(1), q.value(2)});
    return r;
  }
  int Logs(const QString &wDescricao) {
    QSqlQuery q(wAdmin);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + wSchema + QStringLiteral(".KZ4_LOGS WHERE lgDESCRICAO = ?"));
    q.addBindValue(wDescricao);
    // A failed query gives -1, so it can never pass for a count of 0.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
  }

  TParametros_Conexao wServidor;
  QString wSchema;
  QSqlDatabase wAdmin;
};

TEST_F(Configuracao_PG, RulesRowInsertedThenUpdatedEncrypted) {
  auto wMenu = Entrar();
  // No configuration row exists before the first save.
  ASSERT_TRUE(Linhas().isEmpty());
  struct TCaso {
    const char *wNome;
    QString wTamanho;
    bool wMaiuscula, wMinuscula, wNumeros, wEspeciais;
  };
  const TCaso wCasos[] = {
      {"first save inserts row 1", QStringLiteral("8"), false, false, false, true},
      {"second save updates it", QStringLiteral("12"), true, true, true, false},
  };
  QDateTime wAnterior;
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    Abrir(*wMenu);
    Tela<QLineEdit>(*wMenu, "ed_Senha_Tamanho")->setText(wCaso.wTamanho);
    Tela<QCheckBox>(*wMenu, "ed_Senha_Maiuscula")->setChecked(wCaso.wMaiuscula);
    Tela<QCheckBox>(*wMenu, "ed_Senha_Minuscula")->setChecked(wCaso.wMinuscula);
    Tela<QCheckBox>(*wMenu, "ed_Senha_Numeros")->setChecked(wCaso.wNumeros);
    Tela<QCheckBox>(*wMenu, "ed_Senha_Especiais")->setChecked(wCaso.wEspeciais);
    // Leaves time between the saves so row 1's cfDATA_CRIACAO can be strictly later than the one
    // before, as checked below.
    QTest::qWait(20);
    Salvar(*wMenu);
    ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvas})
        << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    const QList<QVariantList> wLinhas = Linhas();
    ASSERT_EQ(wLinhas.size(), 1);
    EXPECT_EQ(wLinhas[0][0].toInt(), 1);
    // The blob is cipher text of the lines, never the lines in clear.
    const QByteArray wBlob = wLinhas[0][1].toByteArray();
    EXPECT_FALSE(wBlob.contains("cfg_Tamanho_Senha"));
    // The size line comes first, then an "=S" line for each checked box in a fixed order. For
    // example, the first case expects "cfg_Tamanho_Senha=8\r\ncfg_Senha_Especiais=S\r\n".
    QString wEsperado = QStringLiteral("cfg_Tamanho_Senha=") + wCaso.wTamanho + QStringLiteral("\r\n");
    if (wCaso.wMaiuscula) wEsperado += QStringLiteral("cfg_Senha_Maiuscula=S\r\n");
    if (wCaso.wMinuscula) wEsperado += QStringLiteral("cfg_Senha_Minuscula=S\r\n");
    if (wCaso.wNumeros) wEsperado += QStringLiteral("cfg_Senha_Numeros=S\r\n");
    if (wCaso.wEspeciais) wEsperado += QStringLiteral("cfg_Senha_Especiais=S\r\n");
    // Decrypted with the test's key, which the program must have used to encrypt the blob.
    const TResultado<QString> wClaro = wCifra.Decrypt(QString::fromLatin1(wBlob));
    ASSERT_TRUE(wClaro.Ok()) << wClaro.wErro.toStdString();
    EXPECT_EQ(*wClaro, wEsperado);
    EXPECT_TRUE(wLinhas[0][2].toDateTime() > wAnterior);
    wAnterior = wLinhas[0][2].toDateTime();
    const TRegras_Senha r = Regras_Gravadas(*wMenu);
    EXPECT_EQ(r.wTamanho_Senha, wCaso.wTamanho.toInt());
    EXPECT_EQ(r.wSenha_Maiuscula, wCaso.wMaiuscula);
    EXPECT_EQ(r.wSenha_Especiais, wCaso.wEspeciais);
    // The screen shows the stored rules when it opens again.
    wMenu->Estado().wRegras = TRegras_Senha{};
    Abrir(*wMenu);
    EXPECT_EQ(Tela<QLineEdit>(*wMenu, "ed_Senha_Tamanho")->text(), wCaso.wTamanho);
    EXPECT_EQ(Tela<QCheckBox>(*wMenu, "ed_Senha_Numeros")->isChecked(), wCaso.wNumeros);
    wMenu->Voltar_Menu();
  }
  // Each save logs one "Alteração configurações" entry, so two saves give 2.
  EXPECT_EQ(Logs(QStringLiteral("Alteração configurações")), 2);
}

TEST_F(Configuracao_PG, ExportUnderItsRightOnlyWithTheFile) {
  auto wMenu = Entrar();
  TkvConfiguracao *t = wMenu->kvConfiguracao();
  QStringList wPedidos;
  QString wResposta;
  // The stub records the title, filter and extension and returns wResposta. In the loop below
  // wResposta is still empty, so no file name is given.
  t->wDialogo_Salvar = [&](const QString &wTitulo, const QString &wFiltro, const QString &wExtensao) {
    wPedidos << wTitulo + u'|' + wFiltro + u'|' + wExtensao;
    return wResposta;
  };
  // Visible by the rights; without "500.CE-" the handler does nothing either.
  const struct {
    const char *wDireitos;
    bool wVisivel;
  } wCasos[] = {{"RPT.AD-", true}, {"500.CF-500.CE-", true}, {"500.CF-", false}};
  for (const auto &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wDireitos);
    wMenu->Estado().wDireitos = QLatin1String(wCaso.wDireitos);
    Abrir(*wMenu);
    EXPECT_EQ(Tela(*wMenu, "btExportar")->isVisible(), wCaso.wVisivel);
    wPedidos.clear();
    t->btExportarClick();
    EXPECT_EQ(wPedidos, wCaso.wVisivel ? QStringList{QStringLiteral("Exportar as configurações de conexão|Arquivos "
                                                                    "texto (*.TXT);;Todos os arquivos (*.*)|TXT")}
                                       : QStringList());
    wMenu->Voltar_Menu();
  }
  // The full rights are restored for the export checks that follow.
  wMenu->Estado().wDireitos = QStringLiteral("RPT.AD-");

  // Onto an existing file: replaced by the same bytes, mode 0600, logged, reported.
  const QString wDestino = QDir(wTemporaria.path()).filePath(QStringLiteral("conexao.TXT"));
  {
    QFile f(wDestino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
  }
  wResposta = wDestino;
  wDialogos.wVistos.clear();
  Abrir(*wMenu);
  Ver(*wMenu, QStringLiteral("configuracao_exportar"));
  // The click replaces a file already holding other bytes. The copy must be equal to Quadrivo.ZXF,
  // have mode 0600, and be logged and reported with its path.
  QTest::mouseClick(Tela<QAbstractButton>(*wMenu, "btExportar"), Qt::LeftButton);
  EXPECT_EQ(
      wDialogos.Textos(TTipo_Dialogo::Informacao),
      QStringList{QStringLiteral("Configuração de conexão salva com sucesso.\r\n\r\nNome do arquivo gerado:\r\n\r\n") +
                  wDestino});
  EXPECT_EQ(Ler(wDestino), Ler(Arquivo("Quadrivo.ZXF")));
  EXPECT_EQ(Modo(wDestino), 0600);
  EXPECT_EQ(Logs(QStringLiteral("Exportar configuração conexão")), 1);
  // The copy is a settings file of its own: it opens with the key.
  const auto wAberto = Ler_Arquivo_Envelope(wDestino, wCifra);
  ASSERT_TRUE(wAberto.Ok() && wAberto->has_value());
  EXPECT_EQ((*wAberto)->Valor(QStringLiteral("cf_Bancos")).value_or(QString()), wSchema);

  // A folder that does not exist: F03, nothing logged.
  wResposta = QDir(wTemporaria.path()).filePath(QStringLiteral("nao_existe/conexao.TXT"));
  wDialogos.wVistos.clear();
  t->btExportarClick();
  ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro)[0].startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante exportação da configuração (F03):\r\n\r\n")));
  EXPECT_EQ(Logs(QStringLiteral("Exportar configuração conexão")), 1);

  // Without the settings file the button goes.
  wMenu->Voltar_Menu();
  // With the settings file removed, the button no longer shows when the screen opens again.
  QFile::remove(Arquivo("Quadrivo.ZXF"));
  Abrir(*wMenu);
  EXPECT_FALSE(Tela(*wMenu, "btExportar")->isVisible());
}

TEST_F(Configuracao, NewBarPositionReachesTheOtherScreensWhenPrepared) {
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  Abrir(*wMenu);
  // Before the save the settings screen's bar is at the top, the default.
  EXPECT_FALSE(Embaixo(Tela(*wMenu, "Layout2")));
  Tela<QRadioButton>(*wMenu, "rbBotoes_Rodape")->setChecked(true);
  Salvar(*wMenu);
  ASSERT_FALSE(Aberta(*wMenu));
  // The settings screen and the definition list the next time they open; the connection screen at log-out.
  Abrir(*wMenu);
  // Events are processed after each opening so the layout is applied before its geometry is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Embaixo(Tela(*wMenu, "Layout2")));
  wMenu->Voltar_Menu();
  // The definition list and the users screen take the new position when they open. The connection
  // screen takes it at log-out, after rt_SairClick.
  wMenu->st_CriarClick();
  QCoreApplication::processEvents();
  auto *wLista =
      wMenu->findChild<QWidget *>(QStringLiteral("Layout_Definicao"))->findChild<QWidget *>(QStringLiteral("Layout1"));
  ASSERT_NE(wLista, nullptr);
  EXPECT_TRUE(Embaixo(wLista));
  wMenu->Voltar_Menu();
  wMenu->rt_UsuariosClick();
  QCoreApplication::processEvents();
  auto *wUsuarios =
      wMenu->findChild<QWidget *>(QStringLiteral("Layout_Usuarios"))->findChild<QWidget *>(QStringLiteral("Layout1"));
  ASSERT_NE(wUsuarios, nullptr);
  EXPECT_TRUE(Embaixo(wUsuarios));
  wMenu->Voltar_Menu();
  wMenu->rt_SairClick();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Embaixo(
      wMenu->findChild<QWidget *>(QStringLiteral("Layout_Conexao"))->findChild<QWidget *>(QStringLiteral("Panel1"))));
}

// The masks saved on the screen are those the query export writes with, at once and after the
// next start: the same query's TXT and CSV files before and after a new set.
TEST_F(Configuracao, NewMasksChangeTheTextAndCsvExportOfTheSameQuery) {
  // The regional settings are switched to Pt_BR for the export and restored at the end. The fixed
  // time wAgora is passed to each export.
  const TRegional wAnterior = Regional();
  Definir_Regional(TRegional::Pt_BR());
  const QDateTime wAgora(QDate(2026, 3, 5), QTime(6, 7, 8));
  const QString wSaida = QDir(wTemporaria.path()).filePath(QStringLiteral("saida"));
  // Runs one query and exports it with the masks in the menu's state at that moment. The export
  // must report no error, and the output file is read back.
  auto Exportar = [&](TkvMenu &wMenu, int wModo) {
    auto c = wMenu.Dados().vt_Banco.Nova_Consulta();
    c->Definir_SQL({QStringLiteral("SELECT * FROM KZ4.MASCARA_EXPORTA ORDER BY rowid")});
    c->Abrir();
    TCursor_Consulta wCursor(*c);
    EXPECT_EQ(Exportar_Resultado(wCursor, wSaida, wModo, wMenu.Estado().wMascaras, wAgora).wErro, QString());
    return Ler(wSaida);
  };
  // The table is created in each session before the first export.
  auto Tabela = [](TkvMenu &wMenu) {
    wMenu.Dados().vt_Banco.Executar_Script(QStringLiteral(
        "CREATE TABLE KZ4.MASCARA_EXPORTA (NOME VARCHAR(8), QTD INTEGER, PRECO DOUBLE, DIA DATE, MOMENTO TIMESTAMP);"
        "INSERT INTO KZ4.MASCARA_EXPORTA VALUES ('Ana', 1234567, 1234.5, '2026-03-05', '2026-03-05 06:07:08');"
        "INSERT INTO KZ4.MASCARA_EXPORTA VALUES ('Zé \"x\"', -3, 0.25, '1999-12-31', '2000-01-01 23:59:00');"));
  };
  // Default TXT: columns are padded, 1234567 becomes "1.234.567" and 1234.5 becomes "1.234,5".
  const QByteArray wTXT_Padrao = QByteArray(
      "NOME      QTD             PRECO                 DIA        MOMENTO            \r\n"
      "Ana             1.234.567               1.234,5 05/03/2026 05/03/2026 06:07:08\r\n"
      "Z\xE9 \"x\"                 -3                  0,25 31/12/1999 01/01/2000 23:59:00\r\n");
  // Default CSV: the names are quoted, a quote inside a text is doubled, and dates are written as
  // YYYYMMDD.
  const QByteArray wCSV_Padrao = QByteArray(
      "\"NOME\",\"QTD\",\"PRECO\",\"DIA\",\"MOMENTO\"\r\n"
      "\"Ana\",1234567,\"1234,5\",20260305,20260305 060708\r\n"
      "\"Z\xE9 \"\"x\"\"\",-3,\"0,25\",19991231,20000101 235900\r\n");
  // New TXT: the mask "0000000000" gives "0001234567", and -3 gives "-0000000003" with the sign
  // before the ten digits. "#,##0.00" with a blank thousands mark and "." for decimals gives "1
  // 234.50".
  const QByteArray wTXT_Novo = QByteArray(
      "NOME     |QTD       |PRECO   |DIA       |MOMENTO       \r\n"
      "Ana      |0001234567|1 234.50|2026-03-05|05/03/26 06:07\r\n"
      "Z\xE9 \"x\"   |-0000000003|    0.25|1999-12-31|01/01/00 23:59\r\n");
  // New CSV: texts are quoted with ' and inner double quotes stay as they are. DD/MM/YYYY gives
  // "05/03/2026" and YYYYMMDDHHNN gives "202603050607".
  const QByteArray wCSV_Novo = QByteArray(
      "'NOME';'QTD';'PRECO';'DIA';'MOMENTO'\r\n"
      "'Ana';1234567;1234,5;05/03/2026;202603050607\r\n"
      "'Z\xE9 \"x\"';-3;0,25;31/12/1999;200001012359\r\n");
  {
    auto wMenu = Iniciar();
    Conectar(*wMenu);
    Tabela(*wMenu);
    EXPECT_EQ(Exportar(*wMenu, mdTexto), wTXT_Padrao);
    EXPECT_EQ(Exportar(*wMenu, mdCSV), wCSV_Padrao);
    Abrir(*wMenu);
    const std::pair<const char *, QString> wNovas[] = {
        {"cfg_TXT_Data", QStringLiteral("YYYY-MM-DD")},
        {"cfg_TXT_Data_Hora", QStringLiteral("DD/MM/YY HH:NN")},
        {"cfg_TXT_Inteiro", QStringLiteral("0000000000")},
        {"cfg_TXT_Float", QStringLiteral("#,##0.00")},
        {"cfg_TXT_Milhar", QStringLiteral(" ")},
        {"cfg_TXT_Decimal", QStringLiteral(".")},
        {"cfg_TXT_Sep_Campos", QStringLiteral("|")},
        {"cfg_CSV_Data", QStringLiteral("DD/MM/YYYY")},
        {"cfg_CSV_Data_Hora", QStringLiteral("YYYYMMDDHHNN")},
        {"cfg_CSV_Sep_Textos", QStringLiteral("'")},
        {"cfg_CSV_Sep_Campos", QStringLiteral(";")},
    };
    for (const auto &[wEdit, wTexto] : wNovas) Tela<QLineEdit>(*wMenu, wEdit)->setText(wTexto);
    Salvar(*wMenu);
    ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvas});
    // The export right after the save already uses the new masks.
    EXPECT_EQ(Exportar(*wMenu, mdTexto), wTXT_Novo);
    EXPECT_EQ(Exportar(*wMenu, mdCSV), wCSV_Novo);
    wMenu->rt_SairClick();
  }
  // The next start reads them from the file.
  auto wMenu = Iniciar();
  Conectar(*wMenu);
  Tabela(*wMenu);
  // After a fresh start the masks come from the file, so the output matches the new set.
  EXPECT_EQ(Exportar(*wMenu, mdTexto), wTXT_Novo);
  EXPECT_EQ(Exportar(*wMenu, mdCSV), wCSV_Novo);
  Definir_Regional(wAnterior);
}
