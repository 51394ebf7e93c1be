// The file browser over a documents folder of the test's own (named to the platform through
// XDG_CONFIG_HOME/user-dirs.dirs): each mode's title, controls, files and way back; the typed name
// between visits; selecting, saving and deleting with their messages; names that would leave the
// folder; files in subfolders; listing errors; rights.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "reports/kv_Arquivos.h"
#include "test_servicos.h"

namespace {

// Prefix of the error a failed save shows; the cause follows it, as in cA01 + "disco cheio".
const QString cA01 = QStringLiteral("Ocorreu o erro abaixo durante a gravação do arquivo (A01):\r\n\r\n");
// The warning for a name that is blank or only an extension, such as "   " or ".sql".
const QString cSem_Nome = QStringLiteral("Você precisa informar um nome para o arquivo");

// Maps each return target to the name the tests compare in wRetornos; "" is reached only by a
// value outside the three.
const char *Nome_Retorno(TRetorno_Arquivos r) {
  switch (r) {
    case TRetorno_Arquivos::Definicao:
      return "Layout_Definicao";
    case TRetorno_Arquivos::SQL:
      return "Layout_SQL";
    case TRetorno_Arquivos::Menu:
      return "sbMenu";
  }
  return "";
}

// Each test gets a fresh temporary folder, a documents folder inside it holding 13 files with
// mixed-case extensions, some in subfolders and three named Quadrivo.ZXF, Quadrivo.USR and
// sub/k.zxf, and a screen embedded in a shown window.
class Arquivos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    const QDir t(wTemporaria.path());
    wDocumentos = t.filePath(QStringLiteral("Documentos"));
    // The documents folder is redirected before any file is written and before the screen is
    // built, so the screen never lists the real documents folder.
    Apontar_Documentos(wDocumentos);
    for (const char *wNome : {"a.xlsx", "B.XLS", "c.txt", "d.SQL", "e.csv", "f.html", "g.HTML", "h.pdf", "Quadrivo.ZXF",
                              "Quadrivo.USR", "sub/i.sql", "sub/deep/j.XLSX", "sub/k.zxf"})
      Criar(QLatin1String(wNome));
    // Set before construction; tests that need other rights change wDireitos afterwards, as
    // CommandsCheckTheRightOfTheirMode does.
    s.wEstado.wDireitos = QStringLiteral("RPT.AD-");
    t_ = std::make_unique<TkvArquivos>(s);
    // Embedded as the main window does: the screen's root widget in a container of ours.
    wJanela.setLayout(new QVBoxLayout);
    wJanela.layout()->addWidget(t_->Layout_Tela());
    wJanela.resize(900, 600);
    // The window must be shown: Qt's isVisible is false for every widget under a hidden window, so
    // the per-mode visibility checks would all read false.
    wJanela.show();
    t_->wAcoes.Mostrar = [this](TRetorno_Arquivos r) { wRetornos << QLatin1String(Nome_Retorno(r)); };
  }
  // The screen goes first; the environment variable is then unset so later tests do not resolve
  // documents into this test's temporary folder, which QTemporaryDir removes after.
  void TearDown() override {
    t_.reset();
    qunsetenv("XDG_CONFIG_HOME");
  }
  // The platform's documents folder becomes wPasta (the XDG user-dirs file).
  void Apontar_Documentos(const QString &wPasta) {
    const QString wConfig = QDir(wTemporaria.path()).filePath(QStringLiteral("config"));
    QDir().mkpath(wConfig);
    QFile f(QDir(wConfig).filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("XDG_DOCUMENTS_DIR=\"" + wPasta.toUtf8() + "\"\n");
    f.close();
    // QStandardPaths on Unix reads user-dirs.dirs from XDG_CONFIG_HOME, so the documents location
    // becomes wPasta even when that folder does not yet exist.
    qputenv("XDG_CONFIG_HOME", wConfig.toLocal8Bit());
    ASSERT_EQ(TkvArquivos::Pasta_Documentos(), wPasta);
  }
  void Criar(const QString &wNome) {
    const QString wCaminho = QDir(wDocumentos).filePath(wNome);
    // Parent folders are created first, so names such as "sub/deep/j.XLSX" can be written.
    QDir().mkpath(QFileInfo(wCaminho).absolutePath());
    QFile f(wCaminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each file holds its own name, so no file is empty.
    f.write(wNome.toUtf8());
  }
  QString Doc(const QString &wNome) const { return QDir(wDocumentos).filePath(wNome); }
  template <class T = QWidget>
  T *Filho(const char *wNome) {
    // Looks the control up by object name under the screen's root widget; a missing one is
    // reported with its name.
    auto *w = t_->Layout_Tela()->findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(w, nullptr) << wNome;
    return w;
  }
  // Modes 3 and 10 share the text listing and 4 and 11 the text save listing; 1, 2 and 9 have
  // their own; every other number, 5 to 8 and any invalid one, goes to the export listing, which
  // refuses what it does not take.
  bool Listar(int wModo) {
    switch (wModo) {
      case 1:
        return t_->Inicializa_Grid_XLS();
      case 2:
        return t_->Inicializa_Grid_XLS_Salvar();
      case 3:
      case 10:
        return t_->Inicializa_Grid_TXT(wModo);
      case 4:
      case 11:
        return t_->Inicializa_Grid_Salvar_TXT(wModo);
      case 9:
        return t_->Inicializa_Grid_Arquivos();
      default:
        return t_->Inicializa_Grid_Exportar(wModo);
    }
  }
  // Exactly one exact match is required; setCurrentItem does not emit itemClicked, so the screen's
  // click handler is called directly to record the selection.
  void Selecionar(const QString &wEntrada) {
    auto *l = Filho<QListWidget>("Lista_Arquivos");
    const auto wItens = l->findItems(wEntrada, Qt::MatchExactly);
    ASSERT_EQ(wItens.size(), 1) << wEntrada.toStdString();
    l->setCurrentItem(wItens[0]);
    t_->Lista_ArquivosItemClick(wItens[0]);
  }
  QStringList Textos(TTipo_Dialogo wTipo) const { return s.wDialogos.Textos(wTipo); }
  // Clears the recorded dialogs, returns and action calls, so each case checks only what its own
  // step produced.
  void Limpar() {
    s.wDialogos.wVistos.clear();
    wRetornos.clear();
    wChamadas.clear();
  }

  QTemporaryDir wTemporaria;
  QString wDocumentos;
  TServicos_Teste s;
  QWidget wJanela;  // outlives the screen, as the main window's containers do
  std::unique_ptr<TkvArquivos> t_;
  QStringList wRetornos;
  QStringList wChamadas;  // what the callers' actions received
};

}  // namespace

TEST_F(Arquivos, EachModeTitleControlsFilesAndWayBack) {
  const QStringList wPlanilhas{QStringLiteral("a.xlsx"), QStringLiteral("B.XLS"), QStringLiteral("sub/deep/j.XLSX")};
  const QStringList wTextos{QStringLiteral("c.txt"), QStringLiteral("d.SQL"), QStringLiteral("sub/i.sql")};
  const QString wT3 = QStringLiteral("Arquivos textos e/ou scripts SQLs disponíveis");
  const QString wT4 = QStringLiteral("Arquivos textos e/ou scripts SQLs salvos");
  const QString wT5 = QStringLiteral("Arquivos já salvos neste dispositivo");
  // Index i of c matches wControles[i] below.
  struct TCaso {
    int wModo;
    QString wTitulo;
    // Label1 (help), Ly_Salvar (name), btSelecionar, btSalvar, btApagar, btShare
    bool c[6];
    QStringList wArquivos;
    const char *wVolta;
  };
  // Listings are sorted without regard to case ("a.xlsx" before "B.XLS") and include subfolder
  // files; extensions match in any case. Mode 9 lists every file except the three settings files.
  // Modes 5 to 8 share one title but list workbooks, .txt, .csv and .html respectively. Modes 10
  // and 11 list as 3 and 4 do but return to Layout_Definicao.
  const TCaso wCasos[] = {
      {1,
       QStringLiteral("Planilhas compartilhadas com o Quadrivo"),
       {1, 0, 1, 0, 0, 0},
       wPlanilhas,
       "Layout_Definicao"},
      {2, QStringLiteral("Planilhas salvas no seu dispositivo"), {0, 1, 0, 1, 0, 0}, wPlanilhas, "Layout_Definicao"},
      {3, wT3, {0, 0, 1, 0, 0, 0}, wTextos, "Layout_SQL"},
      {4, wT4, {0, 1, 0, 1, 1, 0}, wTextos, "Layout_SQL"},
      {5, wT5, {0, 1, 0, 1, 0, 0}, wPlanilhas, "Layout_SQL"},
      {6, wT5, {0, 1, 0, 1, 0, 0}, {QStringLiteral("c.txt")}, "Layout_SQL"},
      {7, wT5, {0, 1, 0, 1, 0, 0}, {QStringLiteral("e.csv")}, "Layout_SQL"},
      {8, wT5, {0, 1, 0, 1, 0, 0}, {QStringLiteral("f.html"), QStringLiteral("g.HTML")}, "Layout_SQL"},
      {9,
       QStringLiteral("Arquivos salvos neste dispositivo"),
       {0, 0, 0, 0, 1, 0},
       {QStringLiteral("a.xlsx"), QStringLiteral("B.XLS"), QStringLiteral("c.txt"), QStringLiteral("d.SQL"),
        QStringLiteral("e.csv"), QStringLiteral("f.html"), QStringLiteral("g.HTML"), QStringLiteral("h.pdf"),
        QStringLiteral("sub/deep/j.XLSX"), QStringLiteral("sub/i.sql")},
       "sbMenu"},
      {10, wT3, {0, 0, 1, 0, 0, 0}, wTextos, "Layout_Definicao"},
      {11, wT4, {0, 1, 0, 1, 1, 0}, wTextos, "Layout_Definicao"},
  };
  const char *wControles[] = {"Label1", "Ly_Salvar", "btSelecionar", "btSalvar", "btApagar", "btShare"};
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wModo);
    // Cleared per mode, so wRetornos holds exactly the one return of this mode's Voltar.
    Limpar();
    ASSERT_TRUE(Listar(wCaso.wModo));
    EXPECT_EQ(t_->Modo(), wCaso.wModo);
    EXPECT_EQ(Filho<QLabel>("cb_Criar")->text(), wCaso.wTitulo);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Filho(wControles[i])->isVisible(), wCaso.c[i]) << wControles[i];
    EXPECT_TRUE(Filho("bt_Voltar")->isVisible());
    EXPECT_EQ(t_->Entradas(), wCaso.wArquivos);
    // Every row carries its name for screen readers.
    auto *l = Filho<QListWidget>("Lista_Arquivos");
    for (int i = 0; i < l->count(); ++i)
      EXPECT_EQ(l->item(i)->data(Qt::AccessibleTextRole).toString(), l->item(i)->text());
    t_->bt_VoltarClick();
    EXPECT_EQ(wRetornos, QStringList{QLatin1String(wCaso.wVolta)});
    EXPECT_TRUE(Textos(TTipo_Dialogo::Erro).isEmpty());
  }
  // The help text, six lines.
  ASSERT_TRUE(t_->Inicializa_Grid_XLS());
  EXPECT_EQ(Filho<QLabel>("Label1")->text().split(QStringLiteral("\r\n")).size(), 6);
  EXPECT_TRUE(
      Filho<QLabel>("Label1")->text().startsWith(QStringLiteral("Para compartilhar planilhas com o Quadrivo:")));
  // The export listing with another value: false, the mode stays, the list is emptied.
  for (int wFora : {4, 9, 0}) {
    EXPECT_FALSE(t_->Inicializa_Grid_Exportar(wFora));
    EXPECT_EQ(t_->Modo(), 1);
    EXPECT_TRUE(t_->Entradas().isEmpty());
  }
  // The bar follows the button position each time a listing runs.
  s.wEstado.wMascaras.wBotoes_Rodape = true;
  ASSERT_TRUE(t_->Inicializa_Grid_Arquivos());
  QWidget *wBarra = Filho("Layout2");
  t_->Layout_Tela()->layout()->activate();
  EXPECT_GT(wBarra->geometry().top(), t_->Layout_Tela()->height() / 2);
}

TEST_F(Arquivos, TypedNameKeptWithinTheSameSaveModeOnly) {
  struct TPasso {
    int wModo;
    QString wDigitar;   // typed after the listing; empty: nothing typed
    QString wMostrado;  // edNOME right after the listing
  };
  // Trace: mode 4 shows nothing, then "meu.sql" is typed; mode 4 again shows it; mode 2 shows it
  // without clearing or recording; mode 4 still has it; mode 6, another save mode, clears it and
  // "dados" is typed; mode 6 again shows "dados"; modes 11 and 9 show nothing.
  const TPasso wPassos[] = {
      {4, QStringLiteral("meu.sql"), QString()},
      {4, QString(), QStringLiteral("meu.sql")},  // back to mode 4: kept
      {2, QString(), QStringLiteral("meu.sql")},  // mode 2 neither clears nor records
      {4, QString(), QStringLiteral("meu.sql")},
      {6, QStringLiteral("dados"), QString()},  // another save mode: cleared
      {6, QString(), QStringLiteral("dados")},
      {11, QString(), QString()},
      {9, QString(), QString()},
  };
  auto *wNome = Filho<QLineEdit>("edNOME");
  EXPECT_EQ(wNome->maxLength(), 128);
  int n = 0;
  for (const TPasso &p : wPassos) {
    SCOPED_TRACE(n++);
    ASSERT_TRUE(Listar(p.wModo));
    EXPECT_EQ(wNome->text(), p.wMostrado);
    // Typed after the check, so the next step's listing is what must keep or clear it.
    if (!p.wDigitar.isEmpty()) wNome->setText(p.wDigitar);
  }
}

TEST_F(Arquivos, SavingNamesExtensionsAndRefusals) {
  // Each action records its kind and path and returns a default TStatus, which these cases expect
  // to give no error.
  t_->wAcoes.Salvar_Template = [this](const QString &f) {
    return wChamadas << QStringLiteral("template ") + f, TStatus();
  };
  t_->wAcoes.Salvar_Script_SQL = [this](const QString &f) {
    return wChamadas << QStringLiteral("sql ") + f, TStatus();
  };
  t_->wAcoes.Salvar_Script_Definicao = [this](const QString &f) {
    return wChamadas << QStringLiteral("definicao ") + f, TStatus();
  };
  t_->wAcoes.Gera_Arquivo = [this](const QString &f, int m) { wChamadas << QStringLiteral("export %1 ").arg(m) + f; };
  const QString wCaminho = QStringLiteral(
      "O nome do arquivo não pode conter pastas (\"/\" ou \"\\\") nem \"..\": o arquivo é gravado na pasta de "
      "documentos.");
  struct TCaso {
    const char *wNome;
    int wModo;
    QString wDigitado;  // "@x": pick entry x from the list
    QString wChamada;   // the action's call, with the folder as "D/"; empty: none
    QString wMostrado;  // edNOME afterwards
    QString wAviso;
    QString wInformacao;
    const char *wVolta;  // "" when the screen stays
  };
  const QString wScript = QStringLiteral("Script salvo com o nome \"%1\"");
  // Mode 2 saves templates: no extension or another one becomes .XLSX, .xlsx is kept as typed,
  // .xls is refused. Mode 4 makes any other extension .SQL, keeps .txt, trims blanks and confirms
  // with a message. Mode 11 passes the name as typed. Exports pass the name and the mode number
  // unchanged. Any typed "/", "\\" or "..", even inside "v1..2.sql", is refused unless the name
  // was picked from the list.
  const TCaso wCasos[] = {
      {"template without extension gets .XLSX",
       2,
       QStringLiteral("modelo"),
       QStringLiteral("template D/modelo.XLSX"),
       QStringLiteral("modelo.XLSX"),
       {},
       {},
       "Layout_Definicao"},
      {"template .xlsx kept",
       2,
       QStringLiteral("m.xlsx"),
       QStringLiteral("template D/m.xlsx"),
       QStringLiteral("m.xlsx"),
       {},
       {},
       "Layout_Definicao"},
      {"template other extension replaced",
       2,
       QStringLiteral("m.dat"),
       QStringLiteral("template D/m.XLSX"),
       QStringLiteral("m.XLSX"),
       {},
       {},
       "Layout_Definicao"},
      {"template as .xls refused",
       2,
       QStringLiteral("velho.xls"),
       {},
       QStringLiteral("velho.xls"),
       QStringLiteral("Os modelos são gravados apenas no formato .XLSX: informe o nome com a extensão .XLSX ou sem "
                      "extensão."),
       {},
       ""},
      {"script other extension becomes .SQL",
       4,
       QStringLiteral("consulta.dat"),
       QStringLiteral("sql D/consulta.SQL"),
       QStringLiteral("consulta.SQL"),
       {},
       wScript.arg(QStringLiteral("consulta.SQL")),
       "Layout_SQL"},
      {"script name trimmed, .txt kept",
       4,
       QStringLiteral("  notas.txt  "),
       QStringLiteral("sql D/notas.txt"),
       QStringLiteral("notas.txt"),
       {},
       wScript.arg(QStringLiteral("notas.txt")),
       "Layout_SQL"},
      {"only an extension", 4, QStringLiteral(".sql"), {}, QStringLiteral(".sql"), cSem_Nome, {}, ""},
      {"blank name", 4, QStringLiteral("   "), {}, QString(), cSem_Nome, {}, ""},
      {"name with ..", 4, QStringLiteral("../fora.sql"), {}, QStringLiteral("../fora.sql"), wCaminho, {}, ""},
      {"dots inside a name", 4, QStringLiteral("v1..2.sql"), {}, QStringLiteral("v1..2.sql"), wCaminho, {}, ""},
      {"typed subfolder", 4, QStringLiteral("sub/novo.sql"), {}, QStringLiteral("sub/novo.sql"), wCaminho, {}, ""},
      {"absolute path", 11, QStringLiteral("/tmp/x.sql"), {}, QStringLiteral("/tmp/x.sql"), wCaminho, {}, ""},
      {"backslash", 11, QStringLiteral("a\\b.sql"), {}, QStringLiteral("a\\b.sql"), wCaminho, {}, ""},
      {"a file of a subfolder picked from the list is saved there",
       4,
       QStringLiteral("@sub/i.sql"),
       QStringLiteral("sql D/sub/i.sql"),
       QStringLiteral("sub/i.sql"),
       {},
       wScript.arg(QStringLiteral("sub/i.sql")),
       "Layout_SQL"},
      {"query SQL as typed",
       11,
       QStringLiteral("q.dat"),
       QStringLiteral("definicao D/q.dat"),
       QStringLiteral("q.dat"),
       {},
       {},
       "Layout_Definicao"},
      {"export passes the name on",
       6,
       QStringLiteral("dados"),
       QStringLiteral("export 6 D/dados"),
       QStringLiteral("dados"),
       {},
       {},
       "Layout_SQL"},
      {"export as workbook",
       5,
       QStringLiteral("planilha.xlsx"),
       QStringLiteral("export 5 D/planilha.xlsx"),
       QStringLiteral("planilha.xlsx"),
       {},
       {},
       "Layout_SQL"},
      {"export as HTML",
       8,
       QStringLiteral("pagina"),
       QStringLiteral("export 8 D/pagina"),
       QStringLiteral("pagina"),
       {},
       {},
       "Layout_SQL"},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    ASSERT_TRUE(Listar(c.wModo));
    // Cleared after listing, so only dialogs and calls caused by the save are compared.
    Limpar();
    // A leading "@" picks the entry from the list, which lets a listed subfolder name through
    // where typing it would be refused.
    if (c.wDigitado.startsWith(u'@'))
      Selecionar(c.wDigitado.mid(1));
    else
      Filho<QLineEdit>("edNOME")->setText(c.wDigitado);
    s.wDialogos.wRespostas = {true};  // replacing an existing file is asked, and answered Yes here
    t_->btSalvarClick();
    // "D/" becomes the documents folder and a slash, so "template D/modelo.XLSX" is compared as
    // "<documents>/modelo.XLSX".
    EXPECT_EQ(wChamadas, c.wChamada.isEmpty()
                             ? QStringList()
                             : QStringList{QString(c.wChamada).replace(QStringLiteral("D/"), wDocumentos + u'/')});
    EXPECT_EQ(Filho<QLineEdit>("edNOME")->text(), c.wMostrado);
    EXPECT_EQ(Textos(TTipo_Dialogo::Alerta), c.wAviso.isEmpty() ? QStringList() : QStringList{c.wAviso});
    EXPECT_EQ(Textos(TTipo_Dialogo::Informacao), c.wInformacao.isEmpty() ? QStringList() : QStringList{c.wInformacao});
    // An empty wVolta means the screen stays, so no return is recorded.
    EXPECT_EQ(wRetornos, *c.wVolta ? QStringList{QLatin1String(c.wVolta)} : QStringList());
    EXPECT_TRUE(Textos(TTipo_Dialogo::Erro).isEmpty());
  }
  // Onto an existing file: asked first; No keeps it and the browser stays.
  const QString wSubstituir = QStringLiteral("O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n");
  // d.SQL exists, so both runs ask once, naming the full path; only the Yes run calls the action
  // and returns.
  for (const bool wSim : {false, true}) {
    SCOPED_TRACE(wSim);
    ASSERT_TRUE(Listar(4));
    Limpar();
    Filho<QLineEdit>("edNOME")->setText(QStringLiteral("d.SQL"));
    s.wDialogos.wRespostas = {wSim};
    t_->btSalvarClick();
    EXPECT_EQ(Textos(TTipo_Dialogo::Confirmacao), QStringList{wSubstituir + Doc(QStringLiteral("d.SQL"))});
    EXPECT_EQ(wChamadas.size(), wSim ? 1 : 0);
    EXPECT_EQ(wRetornos.size(), wSim ? 1 : 0);
  }
  // The export's own name counts: "c" in mode 6 is c.TXT, which is there.
  ASSERT_TRUE(Listar(6));
  Limpar();
  // c.TXT is created only now, so the question can come only from the ".TXT" mode 6 gives to "c".
  Criar(QStringLiteral("c.TXT"));
  Filho<QLineEdit>("edNOME")->setText(QStringLiteral("c"));
  t_->btSalvarClick();
  EXPECT_EQ(Textos(TTipo_Dialogo::Confirmacao), QStringList{wSubstituir + Doc(QStringLiteral("c.TXT"))});
  EXPECT_TRUE(wChamadas.isEmpty());

  // A save that fails: A01 with the cause, the browser stays.
  t_->wAcoes.Salvar_Script_SQL = [](const QString &) {
    return TStatus::Falha(QStringLiteral("disco cheio"), TTipo_Erro::Arquivo);
  };
  ASSERT_TRUE(Listar(4));
  Limpar();
  Filho<QLineEdit>("edNOME")->setText(QStringLiteral("x.sql"));
  t_->btSalvarClick();
  EXPECT_EQ(Textos(TTipo_Dialogo::Erro), QStringList{cA01 + QStringLiteral("disco cheio")});
  EXPECT_TRUE(wRetornos.isEmpty());
  EXPECT_TRUE(Textos(TTipo_Dialogo::Informacao).isEmpty());
}

TEST_F(Arquivos, SelectingHandsTheFileToTheCaller) {
  TStatus wFalha;
  t_->wAcoes.Usar_Template = [&](const QString &f, const QString &n) {
    wChamadas << QStringLiteral("template ") + f + QStringLiteral(" | ") + n;
    return wFalha;
  };
  t_->wAcoes.Limpar_Template = [&] { wChamadas << QStringLiteral("limpar"); };
  t_->wAcoes.Carregar_Script_SQL = [&](const QString &f) { return wChamadas << QStringLiteral("sql ") + f, wFalha; };
  t_->wAcoes.Carregar_Script_Definicao = [&](const QString &f) {
    return wChamadas << QStringLiteral("definicao ") + f, wFalha;
  };
  const QString wA02 = QStringLiteral("A planilha selecionada não é compatível com o Quadrivo (A02):\r\n\r\nruim");
  const QString wA03 = QStringLiteral("O arquivo selecionado não é compatível com o Quadrivo (A03):\r\n\r\nruim");
  struct TCaso {
    const char *wNome;
    int wModo;
    QString wEntrada;  // empty: nothing selected; "-x": x deleted after the listing
    QString wFalha;
    QStringList wChamadas;  // "D/" for the folder
    QString wAviso, wErro;
    const char *wVolta;
  };
  // A failure in mode 1 also clears the template and shows A02, yet the screen still returns;
  // modes 3 and 10 show A03 on failure. Usar_Template receives both the full path and the listed
  // entry. An entry deleted after the listing loads nothing and shows no message.
  const TCaso wCasos[] = {
      {"mode 1 without a selection",
       1,
       {},
       {},
       {},
       QStringLiteral("Primeiro você deve selecionar a planilha que deverá ser utilizada (toque em cima da planilha e "
                      "depois pressione o botão de seleção)"),
       {},
       ""},
      {"mode 3 without a selection",
       3,
       {},
       {},
       {},
       QStringLiteral("Primeiro você deve selecionar o arquivo desejado (toque em cima do arquivo e depois pressione o "
                      "botão de seleção)"),
       {},
       ""},
      {"mode 1: a workbook of a subfolder, used from there",
       1,
       QStringLiteral("sub/deep/j.XLSX"),
       {},
       {QStringLiteral("template D/sub/deep/j.XLSX | sub/deep/j.XLSX")},
       {},
       {},
       "Layout_Definicao"},
      {"mode 1 failure: A02 and an empty template",
       1,
       QStringLiteral("a.xlsx"),
       QStringLiteral("ruim"),
       {QStringLiteral("template D/a.xlsx | a.xlsx"), QStringLiteral("limpar")},
       {},
       wA02,
       "Layout_Definicao"},
      {"mode 3 loads into the console",
       3,
       QStringLiteral("sub/i.sql"),
       {},
       {QStringLiteral("sql D/sub/i.sql")},
       {},
       {},
       "Layout_SQL"},
      {"mode 3 failure: A03",
       3,
       QStringLiteral("c.txt"),
       QStringLiteral("ruim"),
       {QStringLiteral("sql D/c.txt")},
       {},
       wA03,
       "Layout_SQL"},
      {"mode 3, file gone since the listing: nothing loaded",
       3,
       QStringLiteral("-d.SQL"),
       {},
       {},
       {},
       {},
       "Layout_SQL"},
      {"mode 10 loads into the active query",
       10,
       QStringLiteral("c.txt"),
       {},
       {QStringLiteral("definicao D/c.txt")},
       {},
       {},
       "Layout_Definicao"},
      {"mode 10 failure: A03, back to the editor",
       10,
       QStringLiteral("c.txt"),
       QStringLiteral("ruim"),
       {QStringLiteral("definicao D/c.txt")},
       {},
       wA03,
       "Layout_Definicao"},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    wFalha = c.wFalha.isEmpty() ? TStatus::Sucesso() : TStatus::Falha(c.wFalha);
    ASSERT_TRUE(Listar(c.wModo));
    Limpar();
    if (!c.wEntrada.isEmpty()) {
      // Removed after it is selected, so the list still shows the entry while the file is gone.
      const bool wApagar = c.wEntrada.startsWith(u'-');
      const QString e = wApagar ? c.wEntrada.mid(1) : c.wEntrada;
      Selecionar(e);
      if (wApagar) QFile::remove(Doc(e));
    }
    t_->btSelecionarClick();
    QStringList wEsperadas;
    for (const QString &x : c.wChamadas) wEsperadas << QString(x).replace(QStringLiteral("D/"), wDocumentos + u'/');
    EXPECT_EQ(wChamadas, wEsperadas);
    EXPECT_EQ(Textos(TTipo_Dialogo::Alerta), c.wAviso.isEmpty() ? QStringList() : QStringList{c.wAviso});
    EXPECT_EQ(Textos(TTipo_Dialogo::Erro), c.wErro.isEmpty() ? QStringList() : QStringList{c.wErro});
    EXPECT_EQ(wRetornos, *c.wVolta ? QStringList{QLatin1String(c.wVolta)} : QStringList());
  }
}

// The selection made at 1091 survives Limpar, so the second Apagar at 1100 acts on c.txt again
// without reselecting.
TEST_F(Arquivos, DeletingAsksThenListsAgain) {
  const QString wSem_Selecao = QStringLiteral(
      "Primeiro você deve selecionar o arquivo que deverá ser eliminado (\"toque\" em cima do arquivo e depois "
      "pressione o botão \"Apagar\")");
  // Mode 4 without a selection.
  ASSERT_TRUE(t_->Inicializa_Grid_Salvar_TXT(4));
  Limpar();
  t_->btApagarClick();
  EXPECT_EQ(Textos(TTipo_Dialogo::Alerta), QStringList{wSem_Selecao});
  // No: nothing goes.
  Selecionar(QStringLiteral("c.txt"));
  Limpar();
  s.wDialogos.wRespostas = {false};
  t_->btApagarClick();
  EXPECT_EQ(Textos(TTipo_Dialogo::Confirmacao),
            QStringList{QStringLiteral("Confirma a eliminação do arquivo \"c.txt\"?")});
  EXPECT_TRUE(QFile::exists(Doc(QStringLiteral("c.txt"))));
  // Yes: the file goes and the remaining text files are listed.
  s.wDialogos.wRespostas = {true};
  t_->btApagarClick();
  EXPECT_FALSE(QFile::exists(Doc(QStringLiteral("c.txt"))));
  // After a Yes the list is rebuilt in the same mode: the text files left are d.SQL and sub/i.sql.
  EXPECT_EQ(t_->Entradas(), (QStringList{QStringLiteral("d.SQL"), QStringLiteral("sub/i.sql")}));
  EXPECT_EQ(t_->Modo(), 4);
  // Mode 9: a file of a subfolder; the settings files are not offered at all.
  ASSERT_TRUE(t_->Inicializa_Grid_Arquivos());
  EXPECT_FALSE(t_->Entradas().contains(QStringLiteral("Quadrivo.ZXF")));
  EXPECT_FALSE(t_->Entradas().contains(QStringLiteral("sub/k.zxf")));
  Selecionar(QStringLiteral("sub/deep/j.XLSX"));
  Limpar();
  s.wDialogos.wRespostas = {true};
  t_->btApagarClick();
  EXPECT_FALSE(QFile::exists(Doc(QStringLiteral("sub/deep/j.XLSX"))));
  EXPECT_FALSE(t_->Entradas().contains(QStringLiteral("sub/deep/j.XLSX")));
  // The settings file is neither listed nor touched by deleting another entry.
  EXPECT_TRUE(QFile::exists(Doc(QStringLiteral("Quadrivo.ZXF"))));
  EXPECT_TRUE(Textos(TTipo_Dialogo::Erro).isEmpty());
  // A file gone in the meantime: the failure is reported, the list shows what is there.
  Selecionar(QStringLiteral("h.pdf"));
  // Removed between selection and deletion, so the delete itself fails; one error is shown and the
  // refreshed list no longer has the entry.
  QFile::remove(Doc(QStringLiteral("h.pdf")));
  Limpar();
  s.wDialogos.wRespostas = {true};
  t_->btApagarClick();
  ASSERT_EQ(Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(
      Textos(TTipo_Dialogo::Erro)[0].startsWith(QStringLiteral("Não foi possível eliminar o arquivo \"h.pdf\"")));
  EXPECT_FALSE(t_->Entradas().contains(QStringLiteral("h.pdf")));
}

TEST_F(Arquivos, EmptyFolderAndListingErrors) {
  // No file of the mode's kinds: the list is empty and the commands warn.
  Apontar_Documentos(QDir(wTemporaria.path()).filePath(QStringLiteral("vazia")));
  ASSERT_TRUE(t_->Inicializa_Grid_XLS());
  EXPECT_TRUE(t_->Entradas().isEmpty());
  EXPECT_TRUE(QFileInfo(TkvArquivos::Pasta_Documentos()).isDir());  // created when missing
  Limpar();
  t_->btSelecionarClick();
  EXPECT_EQ(Textos(TTipo_Dialogo::Alerta).size(), 1);
  // A documents "folder" that is a file: each mode's error, the new mode's title, an empty list.
  Apontar_Documentos(Doc(QStringLiteral("h.pdf")));
  const struct {
    int wModo;
    const char *wInicio;
  } wCasos[] = {
      {1, "Não foi possível ler os arquivos da pasta de arquivos (A04):\r\n\r\n"},
      {2, "Não foi possível ler as planihas da pasta de arquivos (A09):\r\n\r\n"},
      {3, "Não foi possível ler os arquivos da pasta de arquivos (A05):\r\n\r\n"},
      {10, "Não foi possível ler os arquivos da pasta de arquivos (A05):\r\n\r\n"},
      {4, "Não foi possível ler os arquivos da pasta de documentos (A08):\r\n\r\n"},
      {11, "Não foi possível ler os arquivos da pasta de documentos (A08):\r\n\r\n"},
      {5, "Não foi possível ler os arquivos da pasta de arquivos (A07):\r\n\r\n"},
      {8, "Não foi possível ler os arquivos da pasta de arquivos (A07):\r\n\r\n"},
      {9, "Não foi possível ler os arquivos da pasta de arquivos (A06):\r\n\r\n"},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wModo);
    Listar(c.wModo == 1 ? 9 : 1);  // another mode before
    Limpar();
    EXPECT_FALSE(Listar(c.wModo));
    ASSERT_EQ(Textos(TTipo_Dialogo::Erro).size(), 1);
    EXPECT_TRUE(Textos(TTipo_Dialogo::Erro)[0].startsWith(QString::fromUtf8(c.wInicio)))
        << Textos(TTipo_Dialogo::Erro)[0].toStdString();
    EXPECT_EQ(t_->Modo(), c.wModo);
    EXPECT_EQ(Filho<QLabel>("cb_Criar")->text(), Modo_Arquivos(c.wModo)->wTitulo);
    EXPECT_TRUE(t_->Entradas().isEmpty());
  }
}

TEST_F(Arquivos, CommandsCheckTheRightOfTheirMode) {
  int wChamadas_Acao = 0;
  t_->wAcoes.Gera_Arquivo = [&](const QString &, int) { ++wChamadas_Acao; };
  t_->wAcoes.Salvar_Script_SQL = [&](const QString &) { return ++wChamadas_Acao, TStatus(); };
  const struct {
    const char *wNome;
    QString wDireitos;
    int wModo;
    bool wListado;
    int wAcoes;
    bool wApagou;
  } wCasos[] = {
      {"export without 350.SE", QStringLiteral("350.SQ-"), 6, false, 0, false},
      {"export with it", QStringLiteral("350.SQ-350.SE-"), 6, true, 1, false},
      {"console script without 350.SQ", QStringLiteral("350.SE-"), 4, false, 0, false},
      {"file browser without 350.AR", QStringLiteral("350.SQ-"), 9, false, 0, false},
      {"file browser with it", QStringLiteral("350.AR-"), 9, true, 0, true},
  };
  // Counts files through the mode 9 listing function itself, independent of the screen and of the
  // rights being tested.
  auto Contar = [this] { return Listar_Arquivos(wDocumentos, *Modo_Arquivos(9))->size(); };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    s.wEstado.wDireitos = c.wDireitos;
    wChamadas_Acao = 0;
    const qsizetype wAntes = Contar();
    EXPECT_EQ(Listar(c.wModo), c.wListado);
    // Listed by an administrator, then used by this user: the commands check the right themselves.
    s.wEstado.wDireitos = QStringLiteral("RPT.AD-");
    ASSERT_TRUE(Listar(c.wModo));
    s.wEstado.wDireitos = c.wDireitos;
    Filho<QLineEdit>("edNOME")->setText(QStringLiteral("nome.sql"));
    t_->btSalvarClick();
    // A Yes queued for the delete confirmation that follows the save.
    s.wDialogos.wRespostas = {true};
    Filho<QListWidget>("Lista_Arquivos")->setCurrentRow(0);
    t_->btApagarClick();
    EXPECT_EQ(wChamadas_Acao, c.wAcoes);
    // Only the file browser case with its right deletes one file; the export with its right makes
    // exactly one action call.
    EXPECT_EQ(Contar(), wAntes - (c.wApagou ? 1 : 0));
  }
}

// A file the list shows can be deleted, whatever character its name holds ("\\" separates nothing here).
TEST_F(Arquivos, ArquivoComBarraInvertidaApagado) {
  // On this platform "\\" is an ordinary character, so this is one file in the documents folder,
  // not a subfolder.
  Criar(QStringLiteral("barra\\invertida.txt"));
  ASSERT_TRUE(Listar(9));
  ASSERT_TRUE(t_->Entradas().contains(QStringLiteral("barra\\invertida.txt")));
  Selecionar(QStringLiteral("barra\\invertida.txt"));
  s.wDialogos.wRespostas = {true};
  t_->btApagarClick();
  EXPECT_TRUE(Textos(TTipo_Dialogo::Erro).isEmpty()) << Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_FALSE(QFileInfo::exists(Doc(QStringLiteral("barra\\invertida.txt"))));
  EXPECT_FALSE(t_->Entradas().contains(QStringLiteral("barra\\invertida.txt")));
  // The deletion removes only the selected file; a neighbour such as c.txt remains.
  EXPECT_TRUE(QFileInfo::exists(Doc(QStringLiteral("c.txt"))));
}

// A double click does what the mode's button does with that file; where there is nothing but delete
// it says how; the share button, which has nothing to do here, is never shown.
TEST_F(Arquivos, DuploCliqueFazOQueOBotaoFaz) {
  QStringList wCarregados, wSalvos;
  t_->wAcoes.Carregar_Script_SQL = [&](const QString &f) {
    wCarregados << QFileInfo(f).fileName();
    return TStatus();
  };
  t_->wAcoes.Salvar_Script_SQL = [&](const QString &f) {
    wSalvos << QFileInfo(f).fileName();
    return TStatus();
  };
  const auto Duplo = [&](const QString &wEntrada) {
    auto *l = Filho<QListWidget>("Lista_Arquivos");
    const auto wItens = l->findItems(wEntrada, Qt::MatchExactly);
    ASSERT_EQ(wItens.size(), 1);
    QListWidget *v = l;
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport at its
    // centre.
    const QRect r = v->visualItemRect(wItens[0]);
    // The first click of the two presses the item; the second is the double click.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
  };
  Limpar();
  ASSERT_TRUE(Listar(3));
  Duplo(QStringLiteral("d.SQL"));
  EXPECT_EQ(wCarregados, QStringList{"d.SQL"});
  EXPECT_EQ(wRetornos, QStringList{"Layout_SQL"});
  Limpar();
  ASSERT_TRUE(Listar(4));
  // "Não" to replacing the existing c.txt: the question is asked but the save action is never
  // called.
  s.wDialogos.wRespostas = {false};  // "Não" to replacing: nothing written
  Duplo(QStringLiteral("c.txt"));
  EXPECT_EQ(Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_TRUE(wSalvos.isEmpty());
  s.wDialogos.wRespostas = {true};
  Duplo(QStringLiteral("c.txt"));
  EXPECT_EQ(wSalvos, QStringList{"c.txt"});
  Limpar();
  ASSERT_TRUE(Listar(9));
  EXPECT_FALSE(Filho("btShare")->isVisible());
  // Mode 9 only deletes, so a double click informs and leaves h.pdf in place.
  Duplo(QStringLiteral("h.pdf"));
  EXPECT_EQ(Textos(TTipo_Dialogo::Informacao),
            QStringList{"Nesta tela os arquivos podem apenas ser eliminados: selecione o arquivo e pressione o botão "
                        "\"Apagar\"."});
  EXPECT_TRUE(QFileInfo::exists(Doc(QStringLiteral("h.pdf"))));
}

TEST(Arquivos_Nomes, PathsStayInsideTheFolder) {
  const struct {
    QString wEntrada;
    bool wDentro;
  } wCaminhos[] = {
      {QStringLiteral("a.sql"), true},
      {QStringLiteral("sub/a.sql"), true},
      {QStringLiteral("../a.sql"), false},
      {QStringLiteral("sub/../../a"), false},
      {QStringLiteral("/etc/passwd"), false},
      {QStringLiteral("a\\b"), true},  // a file name of its own: "\\" separates nothing here
      {QStringLiteral("sub//a"), false},
      {QStringLiteral("./a"), false},
      {QString(), false},
  };
  // A relative path that stays inside /docs gives the joined path; "..", an absolute path, an
  // empty segment ("sub//a"), "./a" and an empty name give an empty result, while "a\\b" counts as
  // one file name.
  for (const auto &c : wCaminhos)
    EXPECT_EQ(!Caminho_Documento(QStringLiteral("/docs"), c.wEntrada).isEmpty(), c.wDentro) << c.wEntrada.toStdString();
  EXPECT_EQ(Caminho_Documento(QStringLiteral("/docs"), QStringLiteral("sub/a.sql")), QStringLiteral("/docs/sub/a.sql"));
  const QStringList wListados{QStringLiteral("sub/i.sql"), QStringLiteral("v1..2.sql")};
  const struct {
    QString wNome;
    bool wPermitido;
  } wNomes[] = {
      {QStringLiteral("novo.sql"), true},   {QStringLiteral("sub/i.sql"), true}, {QStringLiteral("v1..2.sql"), true},
      {QStringLiteral("sub/x.sql"), false}, {QStringLiteral(".."), false},       {QStringLiteral("a\\b"), false},
  };
  // A plain name is allowed; one holding "/" or ".." only when it is among the listed entries, so
  // "sub/i.sql" and "v1..2.sql" pass, "sub/x.sql" and ".." fail, and "a\\b" is refused as a typed
  // name.
  for (const auto &c : wNomes) EXPECT_EQ(Nome_Permitido(c.wNome, wListados), c.wPermitido) << c.wNome.toStdString();
}
