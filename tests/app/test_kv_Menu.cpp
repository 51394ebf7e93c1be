// The main window: start-up, menu entries, dialogs, overlay, log-out and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "app/kv_Menu.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "montagem_teste.h"
#include "test_dialogos.h"

namespace {

// A window started on its own product folder.
class Menu : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, and QUADRIVO_DATA_DIR points the window at a product
  // folder inside it that does not exist yet. QUADRIVO_KEY is cleared so that a value left in the
  // environment cannot change how the key is found.
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("produto/Quadrivo"));
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
  }
  // The installation's cipher, as the program will find it in the product folder.
  TCifra Cifra() {
    // The folder is made first because the key is taken from this same folder, the one the window
    // will open.
    QDir().mkpath(wPasta);
    return TCifra(*Chave_Instalacao(wPasta));
  }
  // WriteOnly truncates, so a file left by an earlier case is replaced rather than extended. The
  // file is closed when wArquivo goes out of scope, before the window reads it.
  void Escrever(const QString &wNome, const QByteArray &wConteudo) {
    QDir().mkpath(wPasta);
    QFile wArquivo(QDir(wPasta).filePath(wNome));
    ASSERT_TRUE(wArquivo.open(QIODevice::WriteOnly));
    wArquivo.write(wConteudo);
  }
  // The window gets the scripted dialogs, so its messages are recorded in wDialogos instead of
  // being shown. The rights are set after construction, so whatever the constructor did ran
  // without them.
  std::unique_ptr<TkvMenu> Iniciar() {
    auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->show();
    // As after an administrator's login: every entry may open.
    wMenu->Estado().wDireitos = QStringLiteral("RPT.AD-");
    return wMenu;
  }
  // EXPECT_NE rather than ASSERT_NE: a missing name marks a failure but still returns nullptr, and
  // the test goes on.
  QWidget *Filho(TkvMenu &wMenu, const char *wNome) {
    auto *wFilho = wMenu.findChild<QWidget *>(QLatin1String(wNome));
    EXPECT_NE(wFilho, nullptr) << wNome;
    return wFilho;
  }

  // Removed with the fixture, together with the product folder inside it.
  QTemporaryDir wTemporaria;
  QString wPasta;
  // Records every dialog in wVistos and answers questions from wRespostas in turn; Textos filters
  // the recorded texts by dialog type.
  TDialogos_Roteiro wDialogos;
};

// A first start must create the missing folder without a single dialog and land on the connection
// screen, with the menu column, help panel, overlay and every other module screen hidden.
TEST_F(Menu, FirstStartCreatesTheFolderAndShowsTheConnectionScreen) {
  ASSERT_FALSE(QDir(wPasta).exists());
  auto wMenu = Iniciar();
  EXPECT_TRUE(QDir(wPasta).exists());
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
  EXPECT_EQ(wMenu->windowTitle(), QStringLiteral("Quadrivo"));
  EXPECT_EQ(wMenu->size(), QSize(1024, 823));
  EXPECT_TRUE(Filho(*wMenu, "Layout_Conexao")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "sbMenu")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "pnHelp")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "imgAguarde")->isVisible());
  for (const char *wNome : {"Layout_Usuarios", "Layout_Configuracao", "Layout_Imagens", "Layout_Arquivos",
                            "Layout_SQL", "Layout_Definicao", "Layout_Relatorio"})
    EXPECT_FALSE(Filho(*wMenu, wNome)->isVisible()) << wNome;
  // Every module screen sits in its container.
  for (const char *wNome : {"Layout_Conexao", "Layout_Usuarios", "Layout_Configuracao", "Layout_Imagens",
                            "Layout_Arquivos", "Layout_SQL", "Layout_Definicao", "Layout_Relatorio"})
    EXPECT_NE(Filho(*wMenu, wNome)->findChild<QWidget *>(QStringLiteral("Layout_Tela")), nullptr) << wNome;
  // A second start finds the folder.
  wMenu.reset();
  // The first window is destroyed before this, because a window on a folder still held by another
  // is refused. The second start must find the folder and stay silent.
  auto wSegundo = Iniciar();
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
}

// The settings file holds one sealed envelope; the window must read it whether it is on one line
// or wrapped.
TEST_F(Menu, ConnectionSettingsFile) {
  TCifra wCifra = Cifra();
  const TLista_Parametros wLista(QStringList{QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Servidor=db")});
  const QString wSelado = *Selar_Envelope(wCifra, wLista);
  struct TCaso {
    const char *wNome;
    QByteArray wArquivo;
    bool wLida;
    bool wErro;
  } wCasos[] = {
      {"one line", (wSelado + QStringLiteral("\r\n")).toLatin1(), true, false},
      {"wrapped", (wSelado.left(16) + QStringLiteral("\r\n") + wSelado.mid(16, 20) + QStringLiteral("\n") +
                   wSelado.mid(36) + QStringLiteral("\r\n")).toLatin1(),
       true, false},
      {"foreign tag", (*wCifra.Encrypt(QStringLiteral("ABCDEFcf_Tipo_BD=5\r\n")) + QStringLiteral("\r\n")).toLatin1(),
       false, false},
      {"short text", (*wCifra.Encrypt(QStringLiteral("QDV#01")) + QStringLiteral("\r\n")).toLatin1(), false, false},
      {"not decryptable", "isto não é um envelope\r\n", false, true},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    wDialogos.wVistos.clear();
    Escrever(QStringLiteral("Quadrivo.ZXF"), wCaso.wArquivo);
    auto wMenu = Iniciar();
    // Compares the whole list, so a list with an extra or missing line counts as not read.
    EXPECT_EQ(wMenu->Parametros_Edicao() == wLista, wCaso.wLida);
    if (!wCaso.wLida) {
      EXPECT_TRUE(wMenu->Parametros_Edicao().Linhas().isEmpty());
    }
    const QStringList wErros = wDialogos.Textos(TTipo_Dialogo::Erro);
    if (wCaso.wErro) {
      ASSERT_EQ(wErros.size(), 1);
      EXPECT_TRUE(wErros[0].startsWith(
          QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo de configuração (M05):\r\n\r\n")));
    } else {
      EXPECT_TRUE(wErros.isEmpty());
    }
    // Start-up goes on to the connection screen in every case.
    EXPECT_TRUE(Filho(*wMenu, "Layout_Conexao")->isVisible());
  }
}

// Checks each entry's caption, and that the visible entries run strictly downward in the order
// listed.
TEST_F(Menu, MenuEntriesInTheirOrderWithTheirCaptions) {
  auto wMenu = Iniciar();
  const std::pair<const char *, const char *> wEsperados[] = {
      {"mn_Criar", "Criar e editar"},  {"mn_Visualizar", "Visualizar"},       {"mn_SQL", "Executar  SQL"},
      {"mn_Arquivos", "Arquivos"},     {"mn_Usuarios", "Usuários"},           {"mn_Configuracao", "Configuração"},
      {"mn_Trocar_Senha", "Alterar senha"}, {"mn_Manual", "Manual de uso"}, {"mn_Sair", "Sair"}};
  int wTopo_Anterior = -1;
  wMenu->Mostrar_Menu();
  for (const auto &[wNome, wTitulo] : wEsperados) {
    QWidget *wItem = Filho(*wMenu, wNome);
    // The label name comes from the entry name: "mn_SQL".mid(3) is "SQL", which gives "st_SQL".
    auto *wRotulo = wItem->findChild<QLabel *>(QStringLiteral("st_") + QLatin1String(wNome).mid(3));
    ASSERT_NE(wRotulo, nullptr) << wNome;
    EXPECT_EQ(wRotulo->text(), QString::fromUtf8(wTitulo));
    // Hidden entries are left out of the order check, so the next visible entry is compared with
    // the last visible one.
    if (!wItem->isVisible()) continue;
    EXPECT_GT(wItem->y(), wTopo_Anterior) << wNome;
    wTopo_Anterior = wItem->y();
  }
  // Under these rights the Arquivos entry is hidden, so the loop above skipped it for the order
  // check.
  EXPECT_FALSE(Filho(*wMenu, "mn_Arquivos")->isVisible());
}

// One masks-file case, with the values expected after start-up.
struct TCaso_Mascaras {
  const char *wNome;
  QByteArray wArquivo;
  bool wRodape;
  QString wTXT_Data;
  QString wCSV_Sep_Campos;
};

// Keys not present keep their defaults, and key names match regardless of case. For
// cfg_Botoes_Rodape, only the lower-case "s" case turns the footer buttons on, while "N" leaves
// them off. A value is split only at its first '=', so "a=b" is kept whole.
TEST_F(Menu, MasksFileKeepsDefaultsForMissingKeys) {
  const TCaso_Mascaras wCasos[] = {
      {"no file", {}, false, QStringLiteral("DD/MM/YYYY"), QStringLiteral(",")},
      {"partial", "cfg_TXT_Data=YYYY-MM-DD\r\ncfg_CSV_Sep_Campos=;\r\n", false, QStringLiteral("YYYY-MM-DD"),
       QStringLiteral(";")},
      {"bottom lower case", "CFG_BOTOES_RODAPE=s\r\n", true, QStringLiteral("DD/MM/YYYY"), QStringLiteral(",")},
      {"bottom other value", "cfg_Botoes_Rodape=N\r\n", false, QStringLiteral("DD/MM/YYYY"), QStringLiteral(",")},
      {"value kept after first equals", "cfg_TXT_Data=a=b\r\n", false, QStringLiteral("a=b"), QStringLiteral(",")},
  };
  for (const TCaso_Mascaras &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // The previous case's file is removed so it cannot affect this one. For "no file", the {}
    // content is a null QByteArray, so nothing is written at all.
    QFile::remove(QDir(wPasta).filePath(QStringLiteral("Quadrivo.MSK")));
    if (!wCaso.wArquivo.isNull()) Escrever(QStringLiteral("Quadrivo.MSK"), wCaso.wArquivo);
    auto wMenu = Iniciar();
    EXPECT_EQ(wMenu->Estado().wMascaras.wBotoes_Rodape, wCaso.wRodape);
    EXPECT_EQ(wMenu->Estado().wMascaras.wTXT_Data, wCaso.wTXT_Data);
    EXPECT_EQ(wMenu->Estado().wMascaras.wCSV_Sep_Campos, wCaso.wCSV_Sep_Campos);
    // No case sets the time mask, so it keeps its default every time.
    EXPECT_EQ(wMenu->Estado().wMascaras.wTXT_Hora, QStringLiteral("HH:NN:SS"));
  }
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
}

// The manual entry depends on Quadrivo.pdf being next to the running executable. The entry is
// hidden while that file is missing.
TEST_F(Menu, ManualEntryFollowsTheFileBesideTheProgram) {
  const QString wManual = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Quadrivo.pdf"));
  QFile::remove(wManual);
  {
    auto wMenu = Iniciar();
    wMenu->Mostrar_Menu();
    EXPECT_FALSE(Filho(*wMenu, "mn_Manual")->isVisible());
  }
  {
    QFile wArquivo(wManual);
    ASSERT_TRUE(wArquivo.open(QIODevice::WriteOnly));
    wArquivo.write("%PDF-1.4\n");
  }
  auto wMenu = Iniciar();
  wMenu->Mostrar_Menu();
  EXPECT_TRUE(Filho(*wMenu, "mn_Manual")->isVisible());
  // Removed before the click: the entry disappears without a message.
  QFile::remove(wManual);
  wMenu->st_ManualClick();
  EXPECT_FALSE(Filho(*wMenu, "mn_Manual")->isVisible());
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
}

// Abrir_Modulo has three outcomes. If the preparation returns false, the window stays on the menu
// with no message. If it throws, the window stays on the menu, the overlay is hidden, and one
// error is shown: the given text plus "\r\n" and the exception's message. If it returns true, the
// module is shown and the menu column is hidden.
TEST_F(Menu, ModuleEntryTrueFalseAndRaising) {
  auto wMenu = Iniciar();
  wMenu->Mostrar_Menu();
  QWidget *wSQL = Filho(*wMenu, "Layout_SQL");
  QWidget *wMenu_Coluna = Filho(*wMenu, "sbMenu");
  const QString wTexto = QStringLiteral("Ocorreu o erro abaixo durante a preparação do módulo de consultas SQL (M15):");

  wMenu->Abrir_Modulo([] { return false; }, wSQL, wTexto);
  EXPECT_FALSE(wSQL->isVisible());
  EXPECT_TRUE(wMenu_Coluna->isVisible());
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());

  // The overlay is turned on first, to prove the error path takes it down.
  wMenu->Aguarde(true);
  wMenu->Abrir_Modulo([]() -> bool { throw std::runtime_error("sem conexão"); }, wSQL, wTexto);
  EXPECT_FALSE(wSQL->isVisible());
  EXPECT_TRUE(wMenu_Coluna->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "imgAguarde")->isVisible());
  ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{wTexto + QStringLiteral("\r\nsem conexão")});

  wMenu->Abrir_Modulo([] { return true; }, wSQL, wTexto);
  EXPECT_TRUE(wSQL->isVisible());
  EXPECT_FALSE(wMenu_Coluna->isVisible());
}

// The image, the caption, the ar_ part and the entry itself must each open the module. Voltar_Menu
// resets the window to the menu before each click.
TEST_F(Menu, EveryPartOfAnEntryOpensItsModule) {
  auto wMenu = Iniciar();
  for (const char *wParte : {"im_SQL", "st_SQL", "ar_SQL", "mn_SQL"}) {
    SCOPED_TRACE(wParte);
    wMenu->Voltar_Menu();
    ASSERT_FALSE(Filho(*wMenu, "Layout_SQL")->isVisible());
    QTest::mouseClick(Filho(*wMenu, wParte), Qt::LeftButton);
    EXPECT_TRUE(Filho(*wMenu, "Layout_SQL")->isVisible());
    EXPECT_FALSE(Filho(*wMenu, "sbMenu")->isVisible());
  }
}

// No menu entry leaves the user on a screen without a way back: each entry an administrator sees
// either leaves the menu in place or opens a screen whose own back command (or, for a module not
// built yet, the main window's) returns to the menu, clicked as a user clicks it.
TEST_F(Menu, EveryEntryLeavesAWayBackToTheMenu) {
  // The AR code is added and the rights are applied again, so the Arquivos entry can appear too.
  auto wMenu = Iniciar();
  wMenu->Estado().wDireitos = QStringLiteral("RPT.AD-350.AR-");
  wMenu->Aplicar_Direitos_Menu();
  wMenu->Mostrar_Menu();
  // These are the object names the screens use for their back and cancel commands.
  const QRegularExpression wVoltar(QStringLiteral("^(bt_?Voltar(_Menu)?|bt_Menu|btCancelar|bSQL_Back)$"));
  int wAbertas = 0;
  for (const char *wEntrada :
       {"mn_Criar", "mn_Visualizar", "mn_SQL", "mn_Arquivos", "mn_Usuarios", "mn_Configuracao", "mn_Trocar_Senha"}) {
    SCOPED_TRACE(wEntrada);
    ASSERT_TRUE(Filho(*wMenu, "sbMenu")->isVisible());
    QWidget *wItem = Filho(*wMenu, wEntrada);
    if (!wItem->isVisible()) continue;
    // Three Yes answers cover questions such as leaving without saving on every step below.
    wDialogos.wRespostas = {true, true, true};  // leave without saving when asked
    QTest::mouseClick(wItem, Qt::LeftButton);
    // Some screens need more than one back click to reach the menu, so up to three are tried. The
    // last matching visible, enabled button found is the one clicked.
    for (int wPasso = 0; wPasso < 3 && !Filho(*wMenu, "sbMenu")->isVisible(); ++wPasso) {
      QAbstractButton *wBotao = nullptr;
      for (QAbstractButton *b : wMenu->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && wVoltar.match(b->objectName()).hasMatch()) wBotao = b;
      ASSERT_NE(wBotao, nullptr) << "no way back on the screen";
      if (wPasso == 0) ++wAbertas;
      // When QUADRIVO_CAPTURAS names a folder, each opened screen is saved as a picture once, on
      // its first step.
      if (const QString c = qEnvironmentVariable("QUADRIVO_CAPTURAS"); !c.isEmpty() && wPasso == 0)
        wMenu->grab().save(QDir(c).filePath(QStringLiteral("menu_saida_%1.png").arg(QLatin1String(wEntrada))));
      QTest::mouseClick(wBotao, Qt::LeftButton);
    }
    EXPECT_TRUE(Filho(*wMenu, "sbMenu")->isVisible());
    for (const char *wLayout : {"Layout_Usuarios", "Layout_Configuracao", "Layout_Imagens", "Layout_Arquivos",
                                "Layout_SQL", "Layout_Definicao", "Layout_Relatorio"})
      EXPECT_FALSE(Filho(*wMenu, wLayout)->isVisible()) << wLayout;
  }
  // At least three entries must actually open a screen, so the test cannot pass just because every
  // entry is hidden or never leaves the menu.
  EXPECT_GT(wAbertas, 2);
}

// Closing from the menu is accepted without a question. From a module, the confirmation's answer
// decides: No rejects the close and keeps the module open, and Yes accepts it.
TEST_F(Menu, CloseAsksOnlyFromAModule) {
  auto wMenu = Iniciar();
  wMenu->Mostrar_Menu();
  {
    QCloseEvent wEvento;
    QCoreApplication::sendEvent(wMenu.get(), &wEvento);
    EXPECT_TRUE(wEvento.isAccepted());
    EXPECT_TRUE(wDialogos.wVistos.isEmpty());
  }
  wMenu->show();
  wMenu->st_SQLClick();
  ASSERT_TRUE(Filho(*wMenu, "Layout_SQL")->isVisible());
  {
    wDialogos.wRespostas = {false};
    QCloseEvent wEvento;
    QCoreApplication::sendEvent(wMenu.get(), &wEvento);
    EXPECT_FALSE(wEvento.isAccepted());
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Confirmacao),
              QStringList{QStringLiteral("Confirma o encerramento desta aplicação?")});
    EXPECT_TRUE(Filho(*wMenu, "Layout_SQL")->isVisible());
  }
  {
    wDialogos.wRespostas = {true};
    QCloseEvent wEvento;
    QCoreApplication::sendEvent(wMenu.get(), &wEvento);
    EXPECT_TRUE(wEvento.isAccepted());
  }
}

// Each of the four dialog calls must first take down the overlay, which covers the whole window.
// The calls are recorded in order with their types.
TEST_F(Menu, DialogsHideTheOverlayFirst) {
  auto wMenu = Iniciar();
  QWidget *wAguarde = Filho(*wMenu, "imgAguarde");
  const auto wChamadas = std::vector<std::function<void()>>{
      [&] { wMenu->Erro(QStringLiteral("e")); }, [&] { wMenu->Alerta(QStringLiteral("a")); },
      [&] { wMenu->Informacao(QStringLiteral("i")); }, [&] { wMenu->Confirma(QStringLiteral("c")); }};
  for (const auto &wChamada : wChamadas) {
    wMenu->Aguarde(true);
    ASSERT_TRUE(wAguarde->isVisible());
    EXPECT_EQ(wAguarde->geometry(), wMenu->rect());
    wChamada();
    EXPECT_FALSE(wAguarde->isVisible());
  }
  ASSERT_EQ(wDialogos.wVistos.size(), 4);
  EXPECT_EQ(wDialogos.wVistos[0].wTipo, TTipo_Dialogo::Erro);
  EXPECT_EQ(wDialogos.wVistos[1].wTipo, TTipo_Dialogo::Alerta);
  EXPECT_EQ(wDialogos.wVistos[2].wTipo, TTipo_Dialogo::Informacao);
  EXPECT_EQ(wDialogos.wVistos[3].wTipo, TTipo_Dialogo::Confirmacao);
  // With no answer given the question says No.
  EXPECT_FALSE(wMenu->Confirma(QStringLiteral("c")));
}

// While the overlay is up it takes the click, so the entry underneath does not open. Once it is
// removed, the same click works.
TEST_F(Menu, OverlayBlocksInput) {
  auto wMenu = Iniciar();
  wMenu->Mostrar_Menu();
  wMenu->Aguarde(true);
  QTest::mouseClick(Filho(*wMenu, "st_SQL"), Qt::LeftButton);
  EXPECT_FALSE(Filho(*wMenu, "Layout_SQL")->isVisible());
  wMenu->Aguarde(false);
  QTest::mouseClick(Filho(*wMenu, "st_SQL"), Qt::LeftButton);
  EXPECT_TRUE(Filho(*wMenu, "Layout_SQL")->isVisible());
}

// Logging out from inside a module goes straight back to the connection screen. The module, the
// menu column and Texto_Aviso all end up hidden.
TEST_F(Menu, LogOutReturnsToTheConnectionScreen) {
  auto wMenu = Iniciar();
  wMenu->Mostrar_Menu();
  wMenu->st_SQLClick();
  wMenu->rt_SairClick();
  EXPECT_TRUE(Filho(*wMenu, "Layout_Conexao")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "Layout_SQL")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "sbMenu")->isVisible());
  EXPECT_FALSE(Filho(*wMenu, "Texto_Aviso")->isVisible());
}

// One program at a time on a product folder: a second start, whether another program or another
// window of this one holds the folder, says so and opens nothing; once the holder is gone (also when
// it was killed and left its lock behind) the folder opens again.
TEST_F(Menu, SecondStartOnAFolderInUseOpensNothing) {
  // Recusado checks a refused start: the folder is flagged as in use, there is no connection, and
  // exactly one error names the folder's native path and says it is already in use.
  QDir().mkpath(wPasta);
  auto Recusado = [&](TkvMenu &wMenu) {
    EXPECT_TRUE(wMenu.Pasta_Em_Uso());
    EXPECT_EQ(wMenu.kvConexao(), nullptr);
    const QStringList e = wDialogos.Textos(TTipo_Dialogo::Erro);
    ASSERT_EQ(e.size(), 1);
    EXPECT_TRUE(e[0].contains(QDir::toNativeSeparators(wPasta))) << e[0].toStdString();
    EXPECT_TRUE(e[0].contains(QStringLiteral("já está em uso"))) << e[0].toStdString();
  };
  {
    QProcess wOutro;
    QProcessEnvironment wAmbiente = QProcessEnvironment::systemEnvironment();
    wAmbiente.insert(QStringLiteral("QUADRIVO_DATA_DIR"), wPasta);
    // The offscreen platform lets the second program run without a display. The test waits up to
    // 10 seconds for that program's lock file to appear.
    wAmbiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    wOutro.setProcessEnvironment(wAmbiente);
    wOutro.start(QStringLiteral(QUADRIVO_PROGRAMA), {});
    ASSERT_TRUE(wOutro.waitForStarted());
    const QString wTrava = QDir(wPasta).filePath(QStringLiteral("Quadrivo.LCK"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wTrava); }, 10000));
    auto wSegundo = std::make_unique<TkvMenu>(&wDialogos);
    Recusado(*wSegundo);
    wSegundo.reset();
    // Killing the program leaves its lock file on disk. The start below must still take the folder
    // despite that file.
    wOutro.kill();
    ASSERT_TRUE(wOutro.waitForFinished());
    ASSERT_TRUE(QFile::exists(wTrava));  // left behind by the killed program
  }
  wDialogos.wVistos.clear();
  auto wPrimeiro = Iniciar();
  EXPECT_FALSE(wPrimeiro->Pasta_Em_Uso());
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
  EXPECT_TRUE(Filho(*wPrimeiro, "Layout_Conexao")->isVisible());
  {
    // A second window in this same process is refused while the first one still holds the folder.
    TkvMenu wSegundo(&wDialogos);
    Recusado(wSegundo);
  }
  wPrimeiro.reset();
  wDialogos.wVistos.clear();
  // Once the first window is destroyed, the folder opens again with no message.
  auto wTerceiro = Iniciar();
  EXPECT_FALSE(wTerceiro->Pasta_Em_Uso());
  EXPECT_TRUE(wDialogos.wVistos.isEmpty());
}

// Started on a full disk or on a read-only one, the program says which, not that another program
// holds the folder, and opens nothing.
TEST_F(Menu, StartOnAFullOrReadOnlyDiskSaysWhatFailed) {
  struct TCaso {
    const char *wNome;
    bool wSomente_Leitura;
    QString wCausa;
  };
  const TCaso wCasos[] = {{"disco cheio", false, QStringLiteral("não há espaço livre no disco")},
                          {"somente leitura", true, QStringLiteral("o disco é somente leitura")}};
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    // A tiny tmpfs with 64 inodes is easy to fill or make read-only. The case is skipped where
    // mounting is not possible.
    teste::TMontagem wDisco(QStringLiteral("size=64k,nr_inodes=64,mode=0700"));
    if (!wDisco.Montada()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(wCaso.wSomente_Leitura ? wDisco.Somente_Leitura() : wDisco.Encher());
    qputenv("QUADRIVO_DATA_DIR", wDisco.Ponto().toLocal8Bit());
    wDialogos.wVistos.clear();
    {
      TkvMenu wMenu(&wDialogos);
      EXPECT_TRUE(wMenu.Pasta_Em_Uso());
      EXPECT_EQ(wMenu.kvConexao(), nullptr);
      const QStringList e = wDialogos.Textos(TTipo_Dialogo::Erro);
      ASSERT_EQ(e.size(), 1);
      EXPECT_TRUE(e[0].contains(wCaso.wCausa)) << e[0].toStdString();
      EXPECT_TRUE(e[0].contains(QDir::toNativeSeparators(wDisco.Ponto()))) << e[0].toStdString();
      EXPECT_FALSE(e[0].contains(QStringLiteral("em uso"))) << e[0].toStdString();
    }
  }
}

// The help panel's button hides it. The version label starts with the version number followed by
// an opening parenthesis.
TEST_F(Menu, HelpPanelClosesWithItsButton) {
  auto wMenu = Iniciar();
  QWidget *wAjuda = Filho(*wMenu, "pnHelp");
  wAjuda->show();
  QTest::mouseClick(Filho(*wMenu, "btContinuar"), Qt::LeftButton);
  EXPECT_FALSE(wAjuda->isVisible());
  auto *wVersao = qobject_cast<QLabel *>(Filho(*wMenu, "lbVersao"));
  EXPECT_TRUE(wVersao->text().startsWith(QStringLiteral("V.1.1.15 (")));
}

}  // namespace
