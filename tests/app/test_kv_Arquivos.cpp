// The file browser in the main window: the menu entry "Arquivos" by its right, mode 9 over the
// documents folder and the way back to the menu; the browser as its callers open it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/kv_Menu.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Script.h"
#include "reports/kv_Arquivos.h"
#include "reports/kv_Definicao.h"
#include "sql/kv_SQL.h"
#include "test_dialogos.h"
#include "test_support.h"

namespace {

// Fixture: a temporary data folder and a documents folder announced through XDG's user-dirs file,
// filled with files whose extensions vary in case, some inside a nested subfolder; the main menu
// is then shown and connected.
class Arquivos_Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    const QDir t(wTemporaria.path());
    wPasta = t.filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    // QUADRIVO_KEY is removed so that no value from the environment running the tests reaches the
    // program.
    qunsetenv("QUADRIVO_KEY");
    // The documents folder of the platform, named in the user's XDG folders file.
    wDocumentos = t.filePath(QStringLiteral("Documentos"));
    const QString wConfig = t.filePath(QStringLiteral("config"));
    QDir().mkpath(wConfig);
    QFile f(QDir(wConfig).filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line names the folder in quotes; XDG_CONFIG_HOME, set below, makes this the file that is
    // read.
    f.write("XDG_DOCUMENTS_DIR=\"" + wDocumentos.toUtf8() + "\"\n");
    f.close();
    qputenv("XDG_CONFIG_HOME", wConfig.toLocal8Bit());
    // Mixed-case extensions, two names the listing leaves out (the .ZXF and .USR) and a two-level
    // subfolder; each file holds its own name as its bytes.
    for (const char *wNome : {"Vendas.xlsx", "custos.XLSX", "consulta.sql", "notas.TXT", "relatorio.pdf",
                              "Quadrivo.ZXF", "Quadrivo.USR", "2026/marco/fechamento.xlsx", "2026/marco/itens.csv"}) {
      const QString c = QDir(wDocumentos).filePath(QLatin1String(wNome));
      QDir().mkpath(QFileInfo(c).absolutePath());
      QFile a(c);
      ASSERT_TRUE(a.open(QIODevice::WriteOnly));
      a.write(wNome);
    }
    wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->resize(1100, 750);
    wMenu->show();
    QTest::mouseClick(wMenu->findChild<QAbstractButton *>(QStringLiteral("btConectar")), Qt::LeftButton);
    // Waits at most 5 seconds for Timer1 to stop; the menu page sbMenu must then be visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu->Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel("sbMenu"));
  }
  void TearDown() override {
    wMenu.reset();
    // QUADRIVO_DATA_DIR stays set; each test's SetUp sets it again.
    qunsetenv("XDG_CONFIG_HOME");
  }
  bool Visivel(const char *wNome) { return wMenu->findChild<QWidget *>(QLatin1String(wNome))->isVisible(); }
  void Ver(const QString &wNome) {
    // Screenshots are saved only when QUADRIVO_CAPTURAS names a folder; otherwise this does
    // nothing.
    const QString wCapturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (wCapturas.isEmpty()) return;
    QCoreApplication::processEvents();
    wMenu->grab().save(QDir(wCapturas).filePath(wNome + QStringLiteral(".png")));
  }
  // Opens the browser as a caller does: the listing, then its container instead of the caller's.
  void Abrir_Como_Chamador(const std::function<bool()> &wListagem) {
    ASSERT_TRUE(wListagem());
    wMenu->Ocultar_Layouts(false);
    wMenu->findChild<QWidget *>(QStringLiteral("sbMenu"))->hide();
    wMenu->findChild<QWidget *>(QStringLiteral("Layout_Arquivos"))->show();
    QCoreApplication::processEvents();
  }

  QTemporaryDir wTemporaria;
  QString wPasta, wDocumentos;
  TDialogos_Roteiro wDialogos;
  std::unique_ptr<TkvMenu> wMenu;
};

}  // namespace

// Mode 9 lists every file under Documentos, subfolders included, as relative paths sorted without
// regard to case ("Vendas.xlsx" last), and leaves out Quadrivo.ZXF and Quadrivo.USR.
TEST_F(Arquivos_Menu, MenuEntryOpensTheDocumentsFolderAndGoesBack) {
  ASSERT_TRUE(Visivel("mn_Arquivos"));
  wMenu->st_ArquivosClick();
  QCoreApplication::processEvents();
  // On failure, prints the error dialogs' texts to show why the browser did not open.
  ASSERT_TRUE(Visivel("Layout_Arquivos")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_FALSE(Visivel("sbMenu"));
  TkvArquivos *a = wMenu->kvArquivos();
  EXPECT_EQ(a->Modo(), 9);
  EXPECT_EQ(a->Entradas(),
            (QStringList{QStringLiteral("2026/marco/fechamento.xlsx"), QStringLiteral("2026/marco/itens.csv"),
                         QStringLiteral("consulta.sql"), QStringLiteral("custos.XLSX"), QStringLiteral("notas.TXT"),
                         QStringLiteral("relatorio.pdf"), QStringLiteral("Vendas.xlsx")}));
  Ver(QStringLiteral("arquivos_modo_9"));
  // Deleting a file of a subfolder from here.
  auto *wLista = a->Layout_Tela()->findChild<QListWidget *>(QStringLiteral("Lista_Arquivos"));
  // Row 1 is "2026/marco/itens.csv" in the order checked above.
  wLista->setCurrentRow(1);
  // The next question the scripted dialogs receive is answered true, which confirms the deletion.
  wDialogos.wRespostas = {true};
  QTest::mouseClick(a->Layout_Tela()->findChild<QAbstractButton *>(QStringLiteral("btApagar")), Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(QDir(wDocumentos).filePath(QStringLiteral("2026/marco/itens.csv"))));
  EXPECT_FALSE(a->Entradas().contains(QStringLiteral("2026/marco/itens.csv")));
  // Back to the menu.
  QTest::mouseClick(a->Layout_Tela()->findChild<QAbstractButton *>(QStringLiteral("bt_Voltar")), Qt::LeftButton);
  EXPECT_FALSE(Visivel("Layout_Arquivos"));
  EXPECT_TRUE(Visivel("sbMenu"));
  // Without "350.AR-" the entry is hidden and does nothing when called.
  wMenu->Estado().wDireitos = QStringLiteral("350.SQ-");
  wMenu->Aplicar_Direitos_Menu();
  EXPECT_FALSE(Visivel("mn_Arquivos"));
  wMenu->st_ArquivosClick();
  EXPECT_FALSE(Visivel("Layout_Arquivos"));
}

// Each caller's mode goes back to the layout of its caller: mode 1 to the definition editor, mode
// 4 to the SQL console.
TEST_F(Arquivos_Menu, CallersModesLookAndReturn) {
  TkvArquivos *a = wMenu->kvArquivos();
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_XLS(); });
  // Mode 1 lists only .xlsx files, in any case, subfolders included.
  EXPECT_EQ(a->Entradas(), (QStringList{QStringLiteral("2026/marco/fechamento.xlsx"), QStringLiteral("custos.XLSX"),
                                        QStringLiteral("Vendas.xlsx")}));
  Ver(QStringLiteral("arquivos_modo_1"));
  a->bt_VoltarClick();
  EXPECT_TRUE(Visivel("Layout_Definicao"));
  EXPECT_FALSE(Visivel("Layout_Arquivos"));

  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_Salvar_TXT(4); });
  // A name is typed, but Voltar leaves without saving it.
  a->Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("edNOME"))->setText(QStringLiteral("nova_consulta.sql"));
  Ver(QStringLiteral("arquivos_modo_4"));
  a->bt_VoltarClick();
  EXPECT_TRUE(Visivel("Layout_SQL"));
  EXPECT_FALSE(Visivel("Layout_Arquivos"));
}

namespace {
QByteArray Ler(const QString &wCaminho) {
  QFile f(wCaminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Modes 1, 2, 10 and 11 through the real definition editor of the main window.
TEST_F(Arquivos_Menu, EditorModesReachTheEditor) {
  const QDir d(wDocumentos);
  // A sample template of the program (tests/fixtures is two folders below the source's top).
  const QByteArray wModelo =
      Ler(QDir(teste::Pasta_Fixtures()).filePath(QStringLiteral("../../resources/samples/Custo_Produtos.xlsx")));
  ASSERT_FALSE(wModelo.isEmpty());
  d.mkpath(QStringLiteral("modelos"));
  // Three files: a real workbook in a subfolder, a file with an .xlsx name that is not a workbook,
  // and a script in the ANSI form with CRLF line ends.
  for (const auto &[wNome, wBytes] :
       {std::pair{QStringLiteral("modelos/custo.xlsx"), wModelo},
        std::pair{QStringLiteral("ruim.xlsx"), QByteArray("isto não é uma planilha")},
        std::pair{QStringLiteral("modelos/q.sql"), Para_Ansi(QStringLiteral("SELECT 'ação'\r\n  FROM x"))}}) {
    QFile f(d.filePath(wNome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wBytes);
  }
  TkvDefinicao *e = wMenu->kvDefinicao();
  TkvArquivos *a = wMenu->kvArquivos();
  wMenu->st_CriarClick();
  ASSERT_TRUE(Visivel("Layout_Definicao"));
  e->btIncluirClick();
  ASSERT_TRUE(e->Editor_Visivel());
  // Selects the entry whose text matches exactly, then clicks it as the user would; exactly one
  // item must match.
  auto Escolher = [&](const QString &wEntrada) {
    auto *l = a->Layout_Tela()->findChild<QListWidget *>(QStringLiteral("Lista_Arquivos"));
    const auto i = l->findItems(wEntrada, Qt::MatchExactly);
    ASSERT_EQ(i.size(), 1) << wEntrada.toStdString();
    l->setCurrentItem(i[0]);
    a->Lista_ArquivosItemClick(i[0]);
  };
  auto Nome = [&](const QString &n) { a->Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("edNOME"))->setText(n); };

  // Mode 1: a workbook of a subfolder becomes the template.
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_XLS(); });
  Escolher(QStringLiteral("modelos/custo.xlsx"));
  // Set beforehand so the test can see the change of template reset them: the state to "Testar"
  // and the save tag to 1.
  e->Definir_Estado_Teste(QStringLiteral("Ok"));
  e->Definir_Tag_Gravar(0);
  a->btSelecionarClick();
  EXPECT_TRUE(Visivel("Layout_Definicao"));
  EXPECT_FALSE(Visivel("Layout_Arquivos"));
  // The template is kept as the file's bytes, with its relative path shown in edTEMPLATE.
  EXPECT_EQ(e->Template_Excel_(), wModelo);
  EXPECT_EQ(e->Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("edTEMPLATE"))->text(),
            QStringLiteral("modelos/custo.xlsx"));
  EXPECT_EQ(e->Estado_Teste(), QStringLiteral("Testar"));
  EXPECT_EQ(e->Tag_Gravar(), 1);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty());

  // Mode 2: saved under a name without extension as .XLSX, the same bytes.
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_XLS_Salvar(); });
  // No extension is given, so mode 2 adds .XLSX in upper case.
  Nome(QStringLiteral("copia"));
  a->btSalvarClick();
  EXPECT_TRUE(Visivel("Layout_Definicao"));
  EXPECT_EQ(Ler(d.filePath(QStringLiteral("copia.XLSX"))), wModelo);

  // Mode 1 with a file that is no workbook: A02, the template emptied.
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_XLS(); });
  Escolher(QStringLiteral("ruim.xlsx"));
  a->btSelecionarClick();
  // The file that is no workbook gives exactly one error dialog, A02, and empties both the stored
  // template and its field.
  ASSERT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro)[0].startsWith(
      QStringLiteral("A planilha selecionada não é compatível com o Quadrivo (A02):\r\n\r\n")));
  EXPECT_TRUE(e->Template_Excel_().isEmpty());
  EXPECT_TRUE(e->Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("edTEMPLATE"))->text().isEmpty());
  EXPECT_TRUE(Visivel("Layout_Definicao"));

  // Mode 10: a script into the active query; mode 11: that SQL saved as typed.
  QPlainTextEdit *wSQL = e->Aba(e->pg_SQLs_()->currentIndex()).edSQL;
  ASSERT_NE(wSQL, nullptr);
  e->Definir_Estado_Teste(QStringLiteral("Ok"));
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_TXT(10); });
  Escolher(QStringLiteral("modelos/q.sql"));
  a->btSelecionarClick();
  EXPECT_TRUE(Visivel("Layout_Definicao"));
  // The script's CRLF becomes \n, and the ANSI "ação" is read back intact.
  EXPECT_EQ(wSQL->toPlainText(), QStringLiteral("SELECT 'ação'\n  FROM x"));
  EXPECT_EQ(e->Estado_Teste(), QStringLiteral("Testar"));
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_Salvar_TXT(11); });
  // Mode 11 keeps the typed extension (.dat), unlike mode 4 in the console, which forces .SQL.
  Nome(QStringLiteral("saida.dat"));
  a->btSalvarClick();
  EXPECT_TRUE(Visivel("Layout_Definicao"));
  // In the script files' own form (kv_Script.h).
  EXPECT_EQ(Ler(d.filePath(QStringLiteral("saida.dat"))), Bytes_Script(wSQL->toPlainText()));
  // Still only the A02 error from earlier; loading and saving the script added none.
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
}

// Modes 3, 4, 6 and 7 through the real SQL console of the main window.
TEST_F(Arquivos_Menu, ConsoleModesReachTheConsole) {
  const QDir d(wDocumentos);
  d.mkpath(QStringLiteral("scripts"));
  // A query over the table created below, with a non-ASCII comment to check the ANSI reading.
  const QByteArray wScript = Para_Ansi(QStringLiteral("SELECT * FROM KZ4.EXPORTA_ARQ\r\n  ORDER BY rowid -- ação\r\n"));
  {
    QFile f(d.filePath(QStringLiteral("scripts/q.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wScript);
  }
  // One large number and one negative, so the exports below show their number formats.
  wMenu->Dados().vt_Banco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.EXPORTA_ARQ (NOME VARCHAR(6), QTD INTEGER);"
                     "INSERT INTO KZ4.EXPORTA_ARQ VALUES ('Ana', 1234567);"
                     "INSERT INTO KZ4.EXPORTA_ARQ VALUES ('Bia', -3);"));
  TkvSQL *c = wMenu->kvSQL();
  TkvArquivos *a = wMenu->kvArquivos();
  wMenu->st_SQLClick();
  ASSERT_TRUE(Visivel("Layout_SQL"));
  auto *edSQL = c->Layout_Tela()->findChild<QPlainTextEdit *>(QStringLiteral("edSQL"));
  ASSERT_NE(edSQL, nullptr);
  auto Escolher = [&](const QString &wEntrada) {
    auto *l = a->Layout_Tela()->findChild<QListWidget *>(QStringLiteral("Lista_Arquivos"));
    const auto i = l->findItems(wEntrada, Qt::MatchExactly);
    ASSERT_EQ(i.size(), 1) << wEntrada.toStdString();
    l->setCurrentItem(i[0]);
    a->Lista_ArquivosItemClick(i[0]);
  };
  auto Nome = [&](const QString &n) { a->Layout_Tela()->findChild<QLineEdit *>(QStringLiteral("edNOME"))->setText(n); };

  // Mode 3: the script of a subfolder into the console's editor, its buttons refreshed.
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_TXT(3); });
  Escolher(QStringLiteral("scripts/q.sql"));
  a->btSelecionarClick();
  EXPECT_TRUE(Visivel("Layout_SQL"));
  EXPECT_FALSE(Visivel("Layout_Arquivos"));
  EXPECT_EQ(edSQL->toPlainText(), Texto_Script(wScript));
  // Loading the script starts Timer1, which refreshes the console's buttons.
  EXPECT_TRUE(c->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());

  // Mode 4: the editor's text saved under a name given .SQL.
  Abrir_Como_Chamador([a] { return a->Inicializa_Grid_Salvar_TXT(4); });
  Nome(QStringLiteral("copia.dat"));
  a->btSalvarClick();
  EXPECT_TRUE(Visivel("Layout_SQL"));
  // The typed .dat is replaced by .SQL, the bytes are in the script files' form, and one
  // information dialog names the file.
  EXPECT_EQ(Ler(d.filePath(QStringLiteral("copia.SQL"))), Bytes_Script(edSQL->toPlainText()));
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).value(0),
            QStringLiteral("Script salvo com o nome \"copia.SQL\""));

  // Modes 6 and 7: the open result exported by the console under the typed name, its extension fixed.
  // Its buttons follow the text once the timer has run.
  ASSERT_TRUE(QTest::qWaitFor([c] { return !c->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive(); }, 3000));
  QTest::mouseClick(c->Layout_Tela()->findChild<QAbstractButton *>(QStringLiteral("btOpen_SQL")), Qt::LeftButton);
  // The query must return rows so the export has data.
  ASSERT_FALSE(c->Eof());
  ASSERT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  const struct {
    int wModo;
    const char *wArquivo;
    QByteArray wBytes;
  } wCasos[] = {
      {6, "dados.TXT", "NOME    QTD            \r\nAna           1.234.567\r\nBia                  -3\r\n"},
      {7, "dados.CSV", "\"NOME\",\"QTD\"\r\n\"Ana\",1234567\r\n\"Bia\",-3\r\n"},
  };
  for (const auto &k : wCasos) {
    SCOPED_TRACE(k.wModo);
    // The seen dialogs are cleared for each case, so the counts below cover this case only.
    wDialogos.wVistos.clear();
    Abrir_Como_Chamador([a, &k] { return a->Inicializa_Grid_Exportar(k.wModo); });
    // Typed without an extension; the export adds .TXT or .CSV according to the mode.
    Nome(QStringLiteral("dados"));
    a->btSalvarClick();
    EXPECT_TRUE(Visivel("Layout_SQL"));
    EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
        << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    EXPECT_EQ(Ler(d.filePath(QLatin1String(k.wArquivo))), k.wBytes);
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 1);
  }
}
