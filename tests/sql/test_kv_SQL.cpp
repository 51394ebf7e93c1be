// The SQL console on the local test database and on PostgreSQL: scripts statement by statement
// with the failing one named, queries opened into the grid and navigated, exports in each format
// through the screen's own save dialog, the buttons by text, result and rights, script files,
// and the "S" log rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "data/kv_Dicionario.h"
#include "formatos/kv_Regional.h"
#include "rdb_servidor_teste.h"
#include "sql/kv_Editor_SQL.h"
#include "sql/kv_SQL.h"
#include "sql/nucleo/kv_Cursor.h"
#include "test_dialogos.h"
#include "tests/reports/base_apoio.h"

namespace {

// Each message ends with a blank line, and the server's or the console's own text follows it.
const QString cS01 = QStringLiteral("Ocorreu o erro abaixo durante o processamento do script (s01):\r\n\r\n");
const QString cS03 = QStringLiteral("Ocorreu o erro abaixo durante a exportação dos dados (s03):\r\n\r\n");
const QString cS04 = QStringLiteral("Ocorreu o erro abaixo durante o processamento da consulta (s04):\r\n\r\n");

// The local test database, PostgreSQL reached directly, and the remote server in front of
// PostgreSQL.
enum class TBack { Teste, PostgreSQL, Remota };

// The remote server in front of PostgreSQL, in a schema of its own with the program's tables.
struct TRemota {
  TRemota() {
    wServidor = std::make_unique<teste::TServidor_Remoto>(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    if (!wServidor->Iniciado()) throw TErro_Dados(QStringLiteral("quadrivo-remotedb: ") + wServidor->Erro());
    // The schema is created through the remote server itself. This case has no admin connection.
    wSchema = teste_base::Nome_Unico();
    wDados.rm_Corvantine.Configurar(
        {wServidor->Endereco(wSchema).toString(), wServidor->Usuario(), wServidor->Senha(), 60000, {}});
    wDados.rm_Corvantine.Conectar();
    wDados.rm_Corvantine.Executar_Script(QStringLiteral("CREATE SCHEMA ") + wSchema);
    TEstado_Login &e = wServicos.wEstado;
    e.wModo_Testes = e.wModo_UniDAC = false;
    e.wSchema = wSchema;
    // A failure throws with the error dialogs' text joined by "|".
    if (!Criar_Dicionario(wDados, wServicos))
      throw TErro_Dados(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join(QStringLiteral("|")));
  }
  // A destructor must not throw, since that would terminate the program, so a failed drop is
  // swallowed.
  ~TRemota() {
    try {
      wDados.rm_Corvantine.Executar_Script(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
    } catch (const TErro_Dados &) {
    }
  }
  TServicos_Teste wServicos;
  // Built from wServicos.wEstado, so it stays declared after wServicos.
  TDados wDados{wServicos.wEstado};
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  QString wSchema;
};

class Console : public testing::TestWithParam<TBack> {
 protected:
  void SetUp() override {
    Definir_Regional(TRegional::Pt_BR());
    if (GetParam() != TBack::Teste && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
    if (GetParam() == TBack::Remota) GTEST_SKIP() << "quadrivo-remotedb is not built (Qt HttpServer missing)";
#endif
    // wServicos and wDados point into whichever object owns them. Only one of wRemota and wBase is
    // ever set.
    if (GetParam() == TBack::Remota) {
      wRemota = std::make_unique<TRemota>();
      wServicos = &wRemota->wServicos;
      wDados = &wRemota->wDados;
    } else {
      wBase = std::make_unique<teste_base::TBase>(GetParam() == TBack::PostgreSQL);
      wServicos = &wBase->wServicos;
      wDados = &wBase->wDados;
    }
    Estado().wDireitos = QStringLiteral("350.SQ-350.SE-");
    wTela = std::make_unique<TkvSQL>(*wServicos, *wDados);
    // The screen is shown at a fixed size before initialising, so the grid has a real viewport for
    // the scrolling test.
    wTela->resize(1000, 700);
    wTela->show();
    ASSERT_TRUE(wTela->Inicializa_Modulo());
  }
  // The screen first, because it references services and data that wBase or wRemota own.
  void TearDown() override {
    wTela.reset();
    wBase.reset();
    wRemota.reset();
    Definir_Regional(wRegional);
  }

  TEstado_Login &Estado() { return wServicos->wEstado; }
  TDialogos_Roteiro &Dialogos() { return (*wServicos).wDialogos; }
  // With schema "x1", Tabela("t1") gives "x1.t1".
  QString Tabela(const char *t) const { return wServicos->wEstado.wSchema + u'.' + QLatin1String(t); }
  template <class T = QToolButton>
  T *W(const char *n) const {
    // A missing widget fails the expectation with its name, but the null pointer is still returned
    // to the caller.
    T *w = wTela->findChild<T *>(QLatin1String(n));
    EXPECT_TRUE(w) << n;
    return w;
  }
  TEditor_SQL *Editor() const { return W<TEditor_SQL>("edSQL"); }
  void Escrever(const QString &t) {
    Editor()->setPlainText(t);
    wTela->findChild<QTimer *>(QStringLiteral("Timer1"))->start();
    // Waits until btExec_SQL is enabled exactly when the text is not blank, so writing an empty
    // text waits for the button to turn off.
    QTRY_VERIFY_WITH_TIMEOUT(W("btExec_SQL")->isEnabled() == !t.trimmed().isEmpty(), 5000);
  }
  void Clicar(const char *n) { W(n)->click(); }
  // Answers the screen's next file dialog with the name (cancels when empty), then clicks.
  void Clicar_Com_Arquivo(const char *n, const QString &wArquivo) {
    teste::Responder_Arquivo(wArquivo);
    Clicar(n);
  }
  // The log rows "S" as description | detail (on the server; the test database writes no log).
  QStringList Log_S() {
    QStringList r;
    auto c = wDados->Conexao_Em_Uso().Nova_Consulta();
    // ctid breaks ties between rows with the same timestamp. It is PostgreSQL's, which is where
    // these rows are written.
    c->Abrir_Texto(QStringLiteral("SELECT lgDESCRICAO, lgHISTORICO FROM %1 WHERE lgOPERACAO = 'S' "
                                  "ORDER BY lgDATA_OPERACAO, ctid")
                       .arg(Tabela("KZ4_LOGS")));
    for (; !c->Eof(); c->Proximo()) r << c->Valor(0).toString() + QStringLiteral(" | ") + c->Valor(1).toString();
    return r;
  }
  QStringList Erros() const { return (*wServicos).wDialogos.Textos(TTipo_Dialogo::Erro); }
  QStringList Informacoes() const { return (*wServicos).wDialogos.Textos(TTipo_Dialogo::Informacao); }
  QStringList Alertas() const { return (*wServicos).wDialogos.Textos(TTipo_Dialogo::Alerta); }
  // Buttons enabled among the grid's eight, in their order.
  QString Grade() const {
    QString s;
    for (const char *n : {"btXLS", "btTXT", "btCSV", "btHTML", "btFirst", "btPrior", "btNext", "btLast"})
      s += W(n)->isEnabled() ? u'1' : u'0';
    return s;
  }
  QByteArray Ler(const QString &f) {
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::ReadOnly)) << f.toStdString();
    return a.readAll();
  }

  const TRegional wRegional = Regional();
  std::unique_ptr<teste_base::TBase> wBase;
  std::unique_ptr<TRemota> wRemota;
  TServicos_Teste *wServicos = nullptr;
  TDados *wDados = nullptr;
  std::unique_ptr<TkvSQL> wTela;
  // The temporary folder goes away with the fixture, together with every exported file.
  QTemporaryDir wPasta;
};

TEST_P(Console, AScriptRunsStatementByStatementAndTheFailingOneIsNamed) {
  const bool pg = GetParam() != TBack::Teste;  // on PostgreSQL, directly or through the remote server
  // A function body whose semicolons are not statement ends: dollar quoting on PostgreSQL, a
  // trigger's BEGIN ... END on the test database.
  const QString wCorpo =
      pg  // through the remote server too: it reads the dollar quotes as the console does
          ? QStringLiteral(
                "CREATE FUNCTION %1(x int) RETURNS int AS $$\nBEGIN\n  RETURN x * 2;\nEND;\n$$ LANGUAGE plpgsql;\n")
                .arg(Tabela("dobro"))
          : QStringLiteral(
                "CREATE TRIGGER %1 AFTER INSERT ON t1 BEGIN\n  UPDATE t1 SET nome = nome || '!' WHERE id = "
                "NEW.id;\nEND;\n")
                .arg(Tabela("marca"));
  Escrever(QStringLiteral("CREATE TABLE %1 (id int, nome varchar(20));\n").arg(Tabela("t1")) + wCorpo +
           QStringLiteral("INSERT INTO %1 VALUES (1, 'a;b');\n"
                          "INSERT INTO %2 VALUES (1);\n"
                          "INSERT INTO %1 VALUES (2, 'c');\n")
               .arg(Tabela("t1"), Tabela("tabela_inexistente")));
  Clicar("btExec_SQL");
  ASSERT_EQ(Erros().size(), 1);
  EXPECT_TRUE(Erros()[0].startsWith(cS01)) << Erros()[0].toStdString();
  EXPECT_TRUE(Erros()[0].contains(QStringLiteral("Comando 4 de 5 (linha %1):\r\nINSERT INTO %2 VALUES (1)")
                                      .arg(pg ? 8 : 6)
                                      .arg(Tabela("tabela_inexistente"))))
      << Erros()[0].toStdString();
  EXPECT_TRUE(Informacoes().isEmpty());
  if (pg) {
    EXPECT_TRUE(Log_S().isEmpty()) << "a failed script writes no S row";
  }

  // What ran before the failure stays done; the function body was sent whole.
  Escrever(pg ? QStringLiteral("SELECT id, nome, %1(21) AS d FROM %2 ORDER BY id").arg(Tabela("dobro"), Tabela("t1"))
              : QStringLiteral("SELECT id, nome, 42 AS d FROM %1 ORDER BY id").arg(Tabela("t1")));
  Clicar("btOpen_SQL");
  // Still the one error from the script: the query succeeded.
  ASSERT_EQ(Erros().size(), 1) << Erros().join("\n").toStdString();
  const TModelo_Resultado &m = wTela->Modelo();
  ASSERT_EQ(m.Linhas_Lidas(), 1);
  // On the test database the trigger appended "!", which shows its body ran whole. On PostgreSQL
  // dobro(21) gives the 42.
  EXPECT_EQ(m.Linha(0)[1].toString(), pg ? QStringLiteral("a;b") : QStringLiteral("a;b!"));
  EXPECT_EQ(m.Linha(0)[2].toInt(), 42);

  Escrever(QStringLiteral("INSERT INTO %1 VALUES (3, 'd'); DELETE FROM %1 WHERE id = 1;").arg(Tabela("t1")));
  Clicar("btExec_SQL");
  EXPECT_EQ(Informacoes(), QStringList{QStringLiteral("Script enviado ao servidor com sucesso")});
  if (pg) {
    // Only the opened query and the successful script are logged, each with its full text. The
    // failed script added no row.
    EXPECT_EQ(Log_S(),
              (QStringList{QStringLiteral("Abrir SQL | SELECT id, nome, %1(21) AS d FROM %2 ORDER BY id")
                               .arg(Tabela("dobro"), Tabela("t1")),
                           QStringLiteral("Executar SQL | INSERT INTO %1 VALUES (3, 'd'); DELETE FROM %1 WHERE id = 1;")
                               .arg(Tabela("t1"))}));
  }
}

TEST_P(Console, AQueryOpensNavigatesAndExportsInEachFormat) {
  const bool pg = GetParam() != TBack::Teste;  // on PostgreSQL, directly or through the remote server
  Escrever(QStringLiteral("CREATE TABLE %1 (id int, nome varchar(10), valor decimal(10,2), dia date);"
                          "INSERT INTO %1 VALUES (1, 'um', 1.5, '2026-03-05');"
                          "INSERT INTO %1 VALUES (2, 'dois \"2\"', NULL, NULL);"
                          "INSERT INTO %1 VALUES (3, 'três', -2.25, '1999-12-31');")
               .arg(Tabela("itens")));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // The successful script opened no result, so all eight buttons are off.
  EXPECT_EQ(Grade(), QStringLiteral("00000000")) << "nothing open";

  Escrever(QStringLiteral("SELECT id, nome, valor, dia FROM %1 ORDER BY id").arg(Tabela("itens")));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  EXPECT_EQ(Grade(), QStringLiteral("11110011")) << "just opened: at the beginning";
  Clicar("btNext");
  EXPECT_EQ(wTela->Registro_Atual(), 1);
  EXPECT_EQ(Grade(), QStringLiteral("11111111"));
  Clicar("btLast");
  EXPECT_EQ(wTela->Registro_Atual(), 2);
  // At the last row Next and Last turn off.
  EXPECT_EQ(Grade(), QStringLiteral("11111100")) << "at the end";
  Clicar("btPrior");
  EXPECT_EQ(wTela->Registro_Atual(), 1);
  Clicar("btFirst");
  EXPECT_EQ(wTela->Registro_Atual(), 0);
  EXPECT_EQ(Grade(), QStringLiteral("11110011")) << "as after opening";
  // The grid's current row follows the navigation.
  EXPECT_EQ(W<QTableView>("wwDataGrid1")->currentIndex().row(), 0);

  const QString wBase_Nome = wPasta.filePath(QStringLiteral("itens"));
  // The button sets the format. A chosen .xlsx or .xls is kept. The TXT export writes .TXT even
  // when .csv is chosen, a name without an extension gets .CSV, and .htm becomes .HTML.
  const struct {
    const char *wBotao, *wEscolhido, *wGerado;
  } wCasos[] = {{"btXLS", "itens.xlsx", "itens.xlsx"},
                {"btXLS", "itens.xls", "itens.xls"},
                {"btTXT", "itens.csv", "itens.TXT"},
                {"btCSV", "itens", "itens.CSV"},
                {"btHTML", "itens.htm", "itens.HTML"}};
  for (const auto &c : wCasos) {
    Clicar_Com_Arquivo(c.wBotao, wPasta.filePath(QString::fromLatin1(c.wEscolhido)));
    EXPECT_TRUE(QFileInfo::exists(wPasta.filePath(QString::fromLatin1(c.wGerado)))) << c.wGerado;
    // The message shows the path with the platform's separators.
    EXPECT_EQ(Informacoes().last(), QStringLiteral("Arquivo salvo com sucesso.\r\n\r\nNome do arquivo gerado:\r\n") +
                                        QDir::toNativeSeparators(wPasta.filePath(QString::fromLatin1(c.wGerado))));
  }
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // A date column is a date on every back-end (the remote server names its type).
  EXPECT_EQ(Ler(wPasta.filePath(QStringLiteral("itens.CSV"))).toStdString(),
            "\"id\",\"nome\",\"valor\",\"dia\"\r\n1,\"um\",\"1,5\",20260305\r\n2,\"dois \"\"2\"\"\",,\r\n"
            "3,\"tr\xEAs\",\"-2,25\",19991231\r\n");
  EXPECT_TRUE(Ler(wPasta.filePath(QStringLiteral("itens.HTML"))).contains("<td>dois &quot;2&quot;</td>"));

  // Replacing a file asks first; "Não" goes back to the dialog with the name, and a cancel leaves the file.
  const QByteArray wAntes = Ler(wPasta.filePath(QStringLiteral("itens.CSV")));
  bool wAinda_Aberto = false;
  QString wNome_Mantido;
  // Runs once the file dialog's modal loop starts. It picks the existing file and accepts, which
  // makes the screen ask before replacing it. Since no answer is scripted, the reply is taken as
  // the "Não" this test expects, and the dialog is checked to have stayed open with the name still
  // in it.
  QTimer::singleShot(0, [&] {
    auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!d) return;
    d->selectFile(wPasta.filePath(QStringLiteral("itens.CSV")));
    // A direct call, so that accept and the question it raises finish before the visibility is
    // read.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    wAinda_Aberto = d->isVisible();
    if (auto *n = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) wNome_Mantido = n->text();
    // Cancelling the dialog writes nothing, so the file must keep its old bytes.
    d->reject();
  });
  Clicar("btCSV");
  EXPECT_TRUE(wAinda_Aberto);
  EXPECT_EQ(wNome_Mantido, QStringLiteral("itens.CSV"));
  ASSERT_FALSE(Dialogos().Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_TRUE(Dialogos().Textos(TTipo_Dialogo::Confirmacao).last().contains(QStringLiteral("já existe")));
  EXPECT_EQ(Ler(wPasta.filePath(QStringLiteral("itens.CSV"))), wAntes);
  (void)wBase_Nome;
  if (pg) {
    const QStringList s = Log_S();
    // At least 1 script, 1 query and 5 exports, which makes 7.
    ASSERT_GE(s.size(), 7);
    EXPECT_EQ(s.last(),
              QStringLiteral("Exportar dados | Arquivo gerado: ") + wPasta.filePath(QStringLiteral("itens.HTML")));
  }
}

TEST_P(Console, AFailedQueryLeavesTheResultClosedAndTheExportDisabled) {
  Escrever(QStringLiteral("SELECT 1 AS a"));
  Clicar("btOpen_SQL");
  ASSERT_EQ(Grade(), QStringLiteral("11110011"));
  Escrever(QStringLiteral("SELECT * FROM %1").arg(Tabela("nao_existe")));
  Clicar("btOpen_SQL");
  ASSERT_EQ(Erros().size(), 1);
  EXPECT_TRUE(Erros()[0].startsWith(cS04)) << Erros()[0].toStdString();
  EXPECT_FALSE(wTela->Modelo().Ativo());
  EXPECT_EQ(Grade(), QStringLiteral("00000000"));
  // The file browser's entry point on a closed result: s03, no file.
  wTela->Gera_Arquivo(wPasta.filePath(QStringLiteral("x.CSV")), 7);
  EXPECT_TRUE(Erros().last().startsWith(cS03));
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath(QStringLiteral("x.CSV"))));
}

TEST_P(Console, AFailedExportGivesS03WritesNoLogRowAndKeepsTheOldFile) {
  // An .xls sheet holds 256 columns: a result with 300 cannot be written.
  QStringList c;
  // Builds "1 AS c1, ..., 300 AS c300".
  for (int i = 1; i <= 300; ++i) c << QStringLiteral("%1 AS c%1").arg(i);
  Escrever(QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  const QString f = wPasta.filePath(QStringLiteral("largo.xls"));
  {
    QFile a(f);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("antigo");
  }
  // Counted before the export, so the check below shows that a failed export adds no log row.
  const int wLog = GetParam() != TBack::Teste ? int(Log_S().size()) : 0;
  wTela->Gera_Arquivo(f, 5);
  ASSERT_EQ(Erros().size(), 1);
  EXPECT_EQ(Erros()[0], cS03 + QStringLiteral("A consulta tem 300 colunas; uma planilha XLS comporta 256"));
  // The sheet is refused before the old file is touched.
  EXPECT_EQ(Ler(f), QByteArray("antigo"));
  if (GetParam() != TBack::Teste) {
    EXPECT_EQ(Log_S().size(), wLog);
  }
  // The failure also hides the waiting overlay.
  EXPECT_FALSE((*wServicos).wAguardando);
}

TEST_P(Console, EmptyResultsAndRightsDecideTheGridButtons) {
  Escrever(QStringLiteral("SELECT 1 AS a WHERE 1 = 0"));
  Clicar("btOpen_SQL");
  EXPECT_TRUE(wTela->Modelo().Ativo());
  // The result is open but empty, so nothing can be exported or navigated.
  EXPECT_EQ(Grade(), QStringLiteral("00000000")) << "an empty result";
  Estado().wDireitos = QStringLiteral("350.SQ-");
  Escrever(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2"));
  Clicar("btOpen_SQL");
  // With only 350.SQ the console still opens, and the export buttons stay off.
  EXPECT_EQ(Grade(), QStringLiteral("00000011")) << "navigation without the export right";
  Clicar("btNext");
  EXPECT_EQ(Grade(), QStringLiteral("00001111"));
  // The handler checks the right itself.
  const QString f = wPasta.filePath(QStringLiteral("sem_direito.CSV"));
  // The handler checks the right itself, so calling it directly still writes nothing.
  wTela->Gera_Arquivo(f, 7);
  EXPECT_FALSE(QFileInfo::exists(f));
  Estado().wDireitos = QString();
  EXPECT_FALSE(wTela->Inicializa_Modulo()) << "no console without 350.SQ";
}

TEST_P(Console, TheEditorButtonsFollowTheTextAndTheShortTextIsRefused) {
  Escrever(QStringLiteral("x"));
  Clicar("btExec_SQL");
  Clicar("btOpen_SQL");
  // Both buttons refuse the one-character text with the same alert.
  EXPECT_EQ(
      Alertas(),
      QStringList(2, QStringLiteral("Digite o código SQL que deverá ser enviado ao servidor de banco de dados.")));
  // Clearing asks; Yes empties the editor and disables the four buttons at once.
  Dialogos().wRespostas = {false, true};
  Clicar("btClear");
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("x"));
  Clicar("btClear");
  EXPECT_EQ(Dialogos().Textos(TTipo_Dialogo::Confirmacao).last(),
            QStringLiteral("Deseja apagar o código SQL da tela?"));
  EXPECT_TRUE(Editor()->toPlainText().isEmpty());
  for (const char *n : {"btClear", "btSave", "btOpen_SQL", "btExec_SQL"}) EXPECT_FALSE(W(n)->isEnabled()) << n;
  for (const char *n : {"btOpen", "btZoomIn", "btZoomOut"}) EXPECT_TRUE(W(n)->isEnabled()) << n;
  // Typing enables them once the timer fires.
  Editor()->setFocus();
  QTest::keyClicks(Editor(), QStringLiteral("SELECT 1"));
  QTRY_VERIFY_WITH_TIMEOUT(W("btExec_SQL")->isEnabled(), 5000);
  // Timer1 stops after the tick that enabled the buttons.
  EXPECT_FALSE(wTela->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
  // Zoom from 16 up to 40 and down to 10.
  for (int i = 0; i < 20; ++i) Clicar("btZoomIn");
  EXPECT_EQ(Editor()->Tamanho_Fonte(), 40);
  for (int i = 0; i < 20; ++i) Clicar("btZoomOut");
  EXPECT_EQ(Editor()->Tamanho_Fonte(), 10);
}

TEST_P(Console, OnlyTheSelectionRunsWhenThereIsOne) {
  Escrever(QStringLiteral("SELECT 1 AS um;\nSELECT 2 AS dois"));
  QTextCursor c = Editor()->textCursor();
  // Selects from "SELECT 2" to the end. Only the selection is sent, so the grid has the single
  // column "dois".
  c.setPosition(int(Editor()->toPlainText().indexOf(QStringLiteral("SELECT 2"))));
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  Editor()->setTextCursor(c);
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  ASSERT_EQ(wTela->Modelo().Campos().size(), 1);
  EXPECT_EQ(wTela->Modelo().Campos()[0].wNome, QStringLiteral("dois"));
  if (GetParam() != TBack::Teste) {
    // The log records only the selected text.
    EXPECT_EQ(Log_S(), QStringList{QStringLiteral("Abrir SQL | SELECT 2 AS dois")});
  }
}

TEST_P(Console, ScriptFilesAreLoadedAndSavedByTheirExtension) {
  const QString wOrigem = wPasta.filePath(QStringLiteral("script.sql"));
  {
    QFile f(wOrigem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A tab, CRLF line ends and a one-byte encoding for the accented word.
    f.write("SELECT\t1;\r\nSELECT 'a\xE7\xE3o';\r\n");
  }
  Clicar_Com_Arquivo("btOpen", wOrigem);
  // The tab is shown as four spaces, CRLF becomes LF, and the bytes are read back as the accented
  // word.
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("SELECT    1;\nSELECT 'ação';"));
  QTRY_VERIFY_WITH_TIMEOUT(W("btSave")->isEnabled(), 5000);

  const QString wLog = wPasta.filePath(QStringLiteral("notas.log"));
  {
    QFile f(wLog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT 2");
  }
  Clicar_Com_Arquivo("btOpen", wLog);
  // Any extension other than TXT or SQL is refused before the file is read.
  EXPECT_EQ(Erros(), QStringList{QStringLiteral("O arquivo deve possuir extensão TXT ou SQL")});
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("SELECT    1;\nSELECT 'ação';")) << "not read";

  Escrever(QStringLiteral("SELECT 3;   \nSELECT 4"));
  Clicar_Com_Arquivo("btSave", wPasta.filePath(QStringLiteral("consulta.dat")));
  // The extension becomes .SQL, trailing spaces are trimmed, and every line, the last included,
  // ends with CRLF.
  EXPECT_EQ(Ler(wPasta.filePath(QStringLiteral("consulta.SQL"))), QByteArray("SELECT 3;\r\nSELECT 4\r\n"));
  // Saving a script says "Nome e local do arquivo gerado", where an export says "Nome do arquivo
  // gerado".
  EXPECT_EQ(Informacoes().last(),
            QStringLiteral("Arquivo salvo com sucesso.\r\n\r\nNome e local do arquivo gerado:\r\n") +
                QDir::toNativeSeparators(wPasta.filePath(QStringLiteral("consulta.SQL"))));
  if (GetParam() != TBack::Teste) {
    EXPECT_TRUE(Log_S().isEmpty()) << "saving a script writes no log row";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Console, testing::Values(TBack::Teste, TBack::PostgreSQL, TBack::Remota),
                         [](const auto &i) {
                           return i.param == TBack::Teste        ? "Teste"
                                  : i.param == TBack::PostgreSQL ? "PostgreSQL"
                                                                 : "Remota";
                         });

// PostgreSQL only: the grid reads as it scrolls, and the query text reaches the server as written.
class Console_PG : public Console {};

TEST_P(Console_PG, AMillionRowResultOpensWithItsFirstBlockOnly) {
  Escrever(QStringLiteral("SELECT g AS n, md5(g::text) AS h FROM generate_series(1, 1000000) AS g"));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // Only a first block is read on opening.
  EXPECT_LT(wTela->Modelo().Linhas_Lidas(), 2000);
  EXPECT_FALSE(wTela->Modelo().Fim_Lido());
  // Scrolling to the bottom of the grid reads more.
  auto *g = W<QTableView>("wwDataGrid1");
  const int wAntes = wTela->Modelo().Linhas_Lidas();
  g->scrollToBottom();
  QTRY_VERIFY_WITH_TIMEOUT(wTela->Modelo().Linhas_Lidas() > wAntes, 5000);
  // A CSV export writes the whole result.
  wTela->Gera_Arquivo(wPasta.filePath(QStringLiteral("milhao.csv")), 7);
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  QFile f(wPasta.filePath(QStringLiteral("milhao.csv")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  qint64 wLinhas = 0;
  while (!f.atEnd()) wLinhas += f.readLine().endsWith("\r\n");
  EXPECT_EQ(wLinhas, 1000001);
}

TEST_P(Console_PG, MarkersAndCastsInAQueryReachTheServerAsWritten) {
  // ":j" is an array slice bound, "::" a cast: neither is a parameter.
  Escrever(QStringLiteral(
      "SELECT ((ARRAY[10,20,30,40])[i:j])::text AS fatia, '5'::int8 AS n FROM (VALUES (2, 3)) AS v(i, j)"));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  ASSERT_EQ(wTela->Modelo().Linhas_Lidas(), 1);
  EXPECT_EQ(wTela->Modelo().Linha(0)[0].toString(), QStringLiteral("{20,30}"));
  EXPECT_EQ(wTela->Modelo().Linha(0)[1].toLongLong(), 5);
}

// The grid reads in the scripts' session: a temporary table made and filled inside BEGIN is seen, and
// the export writes the grid's own rows, from the same session.
TEST_P(Console_PG, AQuerySeesWhatTheScriptMadeInItsTransactionAndTheExportWritesTheSameRows) {
  Escrever(QStringLiteral("BEGIN;\nCREATE TEMP TABLE temporaria (id int, nome text);\n"
                          "INSERT INTO temporaria VALUES (1, 'um'), (2, 'dois');"));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  Escrever(QStringLiteral("SELECT id, nome FROM temporaria ORDER BY id"));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  const TModelo_Resultado &m = wTela->Modelo();
  ASSERT_EQ(m.Linhas_Lidas(), 2);
  EXPECT_EQ(m.Linha(1)[1].toString(), QStringLiteral("dois"));
  const QString f = wPasta.filePath(QStringLiteral("temporaria.CSV"));
  wTela->Gera_Arquivo(f, 7);
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // The export ran in the same session, so it could read the uncommitted temporary table.
  EXPECT_EQ(Ler(f), QByteArray("\"id\",\"nome\"\r\n1,\"um\"\r\n2,\"dois\"\r\n"));
  // The transaction is the script's: it is still open, and a ROLLBACK undoes what it made.
  Escrever(QStringLiteral("INSERT INTO temporaria VALUES (3, 'três');\nROLLBACK;"));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  Escrever(QStringLiteral("SELECT count(*) FROM temporaria"));
  Clicar("btOpen_SQL");
  ASSERT_EQ(Erros().size(), 1);
  // The ROLLBACK undid the table's creation, so the query fails as s04 naming the table.
  EXPECT_TRUE(Erros()[0].contains(QStringLiteral("temporaria"))) << Erros()[0].toStdString();
}

// A statement with effects opened in the grid runs once: the export writes the values the grid shows.
TEST_P(Console_PG, AnInsertReturningAndNextvalAreExportedOnceWithTheValuesShown) {
  // The serial column gives ids 1 and 2. The sequence starts at 1.
  Escrever(QStringLiteral("CREATE TABLE %1 (id serial, nome text);\nCREATE SEQUENCE %2;")
               .arg(Tabela("inseridos"), Tabela("contador")));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  const struct {
    QString wConsulta;
    QByteArray wArquivo;
  } wCasos[] = {
      {QStringLiteral("INSERT INTO %1 (nome) VALUES ('a'), ('b') RETURNING id, nome").arg(Tabela("inseridos")),
       "\"id\",\"nome\"\r\n1,\"a\"\r\n2,\"b\"\r\n"},
      {QStringLiteral("SELECT nextval('%1') AS n").arg(Tabela("contador")), "\"n\"\r\n1\r\n"},
      {QStringLiteral("SELECT nextval('%1') AS n FROM generate_series(1, 5000)").arg(Tabela("contador")), {}},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wConsulta.toStdString());
    Escrever(c.wConsulta);
    Clicar("btOpen_SQL");
    ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
    const QString f = wPasta.filePath(QStringLiteral("efeitos.CSV"));
    // Removed so that each case reads a file written by its own export.
    QFile::remove(f);
    // twice, the second after the grid has read on: the same rows both times
    wTela->Gera_Arquivo(f, 7);
    const QByteArray wPrimeiro = Ler(f);
    Clicar("btLast");
    wTela->Gera_Arquivo(f, 7);
    ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
    EXPECT_EQ(Ler(f), wPrimeiro);
    if (!c.wArquivo.isEmpty()) {
      EXPECT_EQ(wPrimeiro, c.wArquivo);
    } else {  // the grid's rows 2..5001, in its order
      const QList<QByteArray> l = wPrimeiro.split('\n');
      // The header, 5000 rows and the empty piece after the last newline make 5002.
      ASSERT_EQ(l.size(), 5002);
      const TModelo_Resultado &m = wTela->Modelo();
      ASSERT_EQ(m.Linhas_Lidas(), 5000);
      // Spot-checks rows from both ends and the middle against the grid.
      for (int i : {0, 4095, 4096, 4999}) EXPECT_EQ(l[i + 1].trimmed().toLongLong(), m.Linha(i)[0].toLongLong());
      EXPECT_EQ(m.Linha(0)[0].toLongLong(), 2);
    }
  }
  auto c = wDados->Conexao_Em_Uso().Nova_Consulta();
  c->Abrir_Texto(QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT last_value FROM %2)")
                     .arg(Tabela("inseridos"), Tabela("contador")));
  EXPECT_EQ(c->Valor(0).toLongLong(), 2) << "the INSERT ran once";
  // Only the two nextval queries ran: 1, then 2 to 5001, which leaves last_value at 5001.
  EXPECT_EQ(c->Valor(1).toLongLong(), 5001) << "nextval ran once a row";
}

// A large result open in the grid holds nothing the console's own statements wait on.
TEST_P(Console_PG, AnAlterTableWhileALargeResultIsOpenDoesNotWait) {
  // Three of the cursor's blocks, so the grid stays open with rows left unread.
  const int n = 3 * TCursor_Qt_SQL::wBloco;
  Escrever(QStringLiteral("CREATE TABLE %1 AS SELECT g AS id, md5(g::text) AS h FROM generate_series(1, %2) AS g")
               .arg(Tabela("grande"))
               .arg(n));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  Escrever(QStringLiteral("SELECT id, h FROM %1 ORDER BY id").arg(Tabela("grande")));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  ASSERT_FALSE(wTela->Modelo().Fim_Lido());
  // A lock wait would fail after the timeout instead of hanging the test.
  Escrever(QStringLiteral("SET lock_timeout = '5s';\nALTER TABLE %1 ADD COLUMN x int;").arg(Tabela("grande")));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  EXPECT_EQ(Informacoes().last(), QStringLiteral("Script enviado ao servidor com sucesso"));
  // The grid reads on, and the export writes every row of the result as it was opened.
  Clicar("btLast");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  EXPECT_EQ(wTela->Modelo().Linhas_Lidas(), n);
  // Two columns: the result stays as it was opened, without the new column x.
  EXPECT_EQ(wTela->Modelo().Campos().size(), 2);
  const QString f = wPasta.filePath(QStringLiteral("grande.CSV"));
  wTela->Gera_Arquivo(f, 7);
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // The header plus n rows make n + 1 newlines.
  EXPECT_EQ(Ler(f).count('\n'), n + 1);
}

// Inside the script's transaction the rows are made as they are read: a division by zero blocks past
// what the grid shows fails the export with the server's message and keeps the old file, and the
// console's next statements run at once.
TEST_P(Console_PG, AnExportFailingBlocksIntoTheResultNamesTheErrorAndTheSessionRunsOn) {
  Escrever(QStringLiteral("BEGIN"));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // Row 60000 divides by zero. The first block opens fine, and only reading that far fails.
  Escrever(QStringLiteral("SELECT i, 10 / (60000 - i) AS q FROM generate_series(1, 100000) AS i"));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  ASSERT_GT(wTela->Modelo().Linhas_Lidas(), 0);
  const QString f = wPasta.filePath(QStringLiteral("falha.CSV"));
  {
    QFile a(f);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("antigo");
  }
  wTela->Gera_Arquivo(f, 7);
  ASSERT_EQ(Erros().size(), 1);
  EXPECT_TRUE(Erros()[0].startsWith(cS03)) << Erros()[0].toStdString();
  EXPECT_TRUE(Erros()[0].contains(QStringLiteral("division by zero"))) << Erros()[0].toStdString();
  EXPECT_EQ(Ler(f), QByteArray("antigo"));
  // The failure leaves no other file in the folder, only the old one.
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("falha.CSV")});
  EXPECT_FALSE((*wServicos).wAguardando);
  Escrever(QStringLiteral("ROLLBACK"));
  Clicar("btExec_SQL");
  // After the failed export, ROLLBACK runs with no new error.
  ASSERT_EQ(Erros().size(), 1) << Erros().join("\n").toStdString();
  EXPECT_EQ(Informacoes().last(), QStringLiteral("Script enviado ao servidor com sucesso"));
  Escrever(QStringLiteral("SELECT 2 AS n"));
  Clicar("btOpen_SQL");
  ASSERT_EQ(Erros().size(), 1) << Erros().join("\n").toStdString();
  ASSERT_EQ(wTela->Modelo().Linhas_Lidas(), 1);
  EXPECT_EQ(wTela->Modelo().Linha(0)[0].toInt(), 2);
}

// A statement waiting on a lock another session holds shows a dialog whose Cancelar ends the wait.
TEST_P(Console_PG, AStatementWaitingOnALockCanBeCancelled) {
  Escrever(QStringLiteral("CREATE TABLE %1 (id int)").arg(Tabela("travada")));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  TConexao_Direta wOutra;
  // A second direct connection with the console's own parameters, so its lock blocks the console.
  wOutra.Configurar(wDados->un_Corvantine.Parametros());
  wOutra.Conectar();
  QSqlQuery q(wOutra.Banco());
  ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(Tabela("travada"))));
  bool wVisto = false;
  teste::TCancelar_Espera wCancelar([&wVisto](QProgressDialog &d) {
    wVisto = true;
    EXPECT_EQ(d.labelText(), QStringLiteral("Aguardando o servidor de banco de dados..."));
  });
  Escrever(QStringLiteral("ALTER TABLE %1 ADD COLUMN x int;\nINSERT INTO %1 VALUES (1);").arg(Tabela("travada")));
  Clicar("btExec_SQL");
  // Stopped before the statements below so that they are not cancelled too.
  wCancelar.Parar();
  EXPECT_TRUE(wVisto);
  ASSERT_EQ(Erros().size(), 1);
  EXPECT_TRUE(Erros()[0].startsWith(cS01)) << Erros()[0].toStdString();
  // The first of the two statements is named, so the INSERT of 1 was never sent.
  EXPECT_TRUE(Erros()[0].contains(QStringLiteral("Comando 1 de 2 (linha 1)"))) << Erros()[0].toStdString();
  ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
  // The session serves the next statement at once.
  Escrever(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(Tabela("travada")));
  Clicar("btExec_SQL");
  EXPECT_EQ(Erros().size(), 1) << Erros().join("\n").toStdString();
  // The second INSERT runs and the count stays at one error.
  EXPECT_EQ(Informacoes().last(), QStringLiteral("Script enviado ao servidor com sucesso"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Console_PG, testing::Values(TBack::PostgreSQL),
                         [](const auto &) { return "PostgreSQL"; });

}  // namespace

namespace {

// The local test database: the grid steps its result as it reads; a script run while it is open
// finds none of it pending (the table it reads is dropped), and every export writes the grid's own
// rows, whose random values come from the one run.
class Console_Teste : public Console {};

TEST_P(Console_Teste, AScriptRunsWhileALargeResultIsOpenAndTheExportsWriteItsRows) {
  const int n = 3000;
  Escrever(QStringLiteral("CREATE TABLE grande AS WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s "
                          "WHERE g < %1) SELECT g AS id FROM s")
               .arg(n));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // random() gives each row its own value. Matching the grid below shows the export did not run
  // the query again.
  Escrever(QStringLiteral("SELECT id, random() AS r FROM grande ORDER BY id"));
  Clicar("btOpen_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  ASSERT_LT(wTela->Modelo().Linhas_Lidas(), n);
  // If the open result still had anything pending on the table, the drop would fail.
  Escrever(QStringLiteral("DROP TABLE grande"));
  Clicar("btExec_SQL");
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  EXPECT_EQ(Informacoes().last(), QStringLiteral("Script enviado ao servidor com sucesso"));
  const QString f = wPasta.filePath(QStringLiteral("grande.CSV"));
  wTela->Gera_Arquivo(f, 7);
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  const QByteArray wPrimeiro = Ler(f);
  Clicar("btLast");
  wTela->Gera_Arquivo(f, 7);
  ASSERT_TRUE(Erros().isEmpty()) << Erros().join("\n").toStdString();
  // The export after btLast has read everything writes the same bytes as the one before.
  EXPECT_EQ(Ler(f), wPrimeiro);
  const TModelo_Resultado &m = wTela->Modelo();
  ASSERT_EQ(m.Linhas_Lidas(), n);
  const QList<QByteArray> l = wPrimeiro.split('\n');
  // The header, n rows and the empty piece after the last newline.
  ASSERT_EQ(l.size(), n + 2);
  for (int i : {0, 255, 256, n - 1}) {
    const QList<QByteArray> c = l[i + 1].trimmed().split(',');
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].toInt(), i + 1);
    // Each row's random value in the file equals the grid's value for that row.
    EXPECT_EQ(c[1].toLongLong(), m.Linha(i)[1].toLongLong()) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Console_Teste, testing::Values(TBack::Teste), [](const auto &) { return "Teste"; });

}  // namespace
