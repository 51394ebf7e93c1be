// The whole road of a report user through the real main window: the connection settings, "Conectar",
// the menu entry "Visualizar", each sample report picked in the catalogue, its parameters typed, run,
// previewed, saved as PDF and as .xlsx, and back to the list; on the local test database and on a
// fresh PostgreSQL database whose tables the program creates at its first connection.
// With QUADRIVO_CAPTURAS naming a folder, a picture of the window is saved at every step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/kv_Menu.h"
#include "banco_teste/kv_Relatorios_Teste.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Previsualizador.h"
#include "reports/kv_Relatorio.h"
#include "test_dialogos.h"

namespace {

// A back-end as the user sets it up in the connection settings.
struct TBackend_Percurso {
  const char *wNome;
  const char *wVariavel;  // the server's URL (empty: no server)
  int wTipo_BD;           // entry of "Tipo SGDB"
  bool wEn_US = false;    // the user's regional settings are en-US (two-digit years), else pt-BR
};

// The regional settings of a system set to en-US: month first, two-digit years in the short date.
TRegional En_US() {
  TRegional r;
  r.wOrdem_Data = TOrdem_Data::MDA;
  r.wFormato_Data_Curta = QStringLiteral("M/d/yy");
  r.wFormato_Hora = QStringLiteral("h:mm:ss AP");
  r.wSeparador_Decimal = QLatin1Char('.');
  r.wSeparador_Milhar = QLatin1Char(',');
  return r;
}

class Percurso : public ::testing::TestWithParam<TBackend_Percurso> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    Definir_Regional(GetParam().wEn_US ? En_US() : TRegional::Pt_BR());
    wCapturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (!wCapturas.isEmpty()) QDir().mkpath(wCapturas);
    if (!*GetParam().wVariavel) return;
    const QString wURL = qEnvironmentVariable(GetParam().wVariavel);
    if (wURL.isEmpty()) GTEST_SKIP() << GetParam().wVariavel << " not set (scripts/servers.sh starts the servers)";
    const auto wParametros = Parametros_Da_URL(wURL);
    ASSERT_TRUE(wParametros.has_value());
    wServidor = *wParametros;
    // A database of this test case alone; the program finds it empty.
    wBanco = QStringLiteral("qv_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
      QSqlDatabase wAdmin = QSqlDatabase::addDatabase(Driver_Qt(wServidor.wSistema), wBanco + QStringLiteral("_adm"));
      wAdmin.setHostName(wServidor.wServidor);
      wAdmin.setPort(wServidor.wPorta);
      wAdmin.setUserName(wServidor.wUsuario);
      wAdmin.setPassword(wServidor.wSenha);
      wAdmin.setDatabaseName(wServidor.wBanco);
      ASSERT_TRUE(wAdmin.open()) << wAdmin.lastError().text().toStdString();
      ASSERT_TRUE(QSqlQuery(wAdmin).exec(QStringLiteral("CREATE DATABASE ") + wBanco));
      wCriado = true;
    }
  }
  void TearDown() override {
    Definir_Regional(TRegional::Pt_BR());
    const QString wAdm = wBanco + QStringLiteral("_adm");
    if (wCriado) {
      QSqlDatabase wAdmin = QSqlDatabase::database(wAdm);
      QSqlQuery(wAdmin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + wBanco + QStringLiteral(" WITH (FORCE)"));
      wAdmin.close();
    }
    if (QSqlDatabase::contains(wAdm)) QSqlDatabase::removeDatabase(wAdm);
  }

  template <class T = QWidget>
  T *Filho(QWidget &wPai, const char *wNome) {
    auto *wFilho = wPai.findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(wFilho, nullptr) << wNome;
    return wFilho;
  }
  bool Visivel(TkvMenu &wMenu, const char *wNome) { return Filho(wMenu, wNome)->isVisible(); }
  void Clicar(QWidget &wPai, const char *wNome) {
    auto *b = Filho<QAbstractButton>(wPai, wNome);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << wNome;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  void Digitar(QWidget *e, const QString &wTexto) {
    ASSERT_NE(e, nullptr);
    if (auto *l = qobject_cast<QLineEdit *>(e)) l->clear();
    if (auto *p = qobject_cast<QPlainTextEdit *>(e)) p->clear();
    e->setFocus();
    if (auto *d = qobject_cast<QDateEdit *>(e)) d->setSelectedSection(d->sectionAt(0));
    QTest::keyClicks(e, wTexto);
  }
  // A date as the user types it into a date picker (four digits of year in the user's order), and as
  // the report shows it (the user's short date).
  QString Digitada(QDate d) const {
    return d.toString(GetParam().wEn_US ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
  }
  QString Data(QDate d) const { return d.toString(Regional().wFormato_Data_Curta); }
  void Capturar(TkvMenu &wMenu, const QString &wPasso) {
    if (wCapturas.isEmpty()) return;
    QCoreApplication::processEvents();
    const QString wArquivo = QDir(wCapturas).filePath(QStringLiteral("%1_%2_%3.png")
                                                          .arg(QLatin1String(GetParam().wNome))
                                                          .arg(++wPassos, 2, 10, QLatin1Char('0'))
                                                          .arg(wPasso));
    EXPECT_TRUE(wMenu.grab().save(wArquivo)) << wArquivo.toStdString();
  }
  QString Erros() const { return wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n'); }

  // The connection settings typed in the editor, as a new user sets them up, then confirmed.
  void Configurar_Conexao(TkvMenu &wMenu) {
    Clicar(wMenu, "btConfiguracoes");
    auto *wTipo = Filho<QComboBox>(wMenu, "cf_Tipo_BD");
    ASSERT_NE(wTipo, nullptr);
    wTipo->setCurrentIndex(GetParam().wTipo_BD);
    if (GetParam().wTipo_BD == 0) {
      ASSERT_EQ(wTipo->currentText(), QStringLiteral("Versão de testes"));
    } else {
      ASSERT_EQ(wTipo->currentText(), QStringLiteral("PostgreSQL"));
      Digitar(Filho(wMenu, "cf_Servidor"), wServidor.wServidor);
      Digitar(Filho(wMenu, "cf_Porta"), QString::number(wServidor.wPorta));
      Digitar(Filho(wMenu, "cf_Usuario"), wServidor.wUsuario);
      Digitar(Filho(wMenu, "cf_Senha"), wServidor.wSenha);
      // PostgreSQL: the database is the default schema, the schemas offered are its own.
      Digitar(Filho(wMenu, "cf_Schema"), wBanco);
      Digitar(Filho(wMenu, "cf_Bancos"), QStringLiteral("public"));
      // An option of the client library, handed over as typed: the session shows it.
      Digitar(Filho(wMenu, "cf_Configuracoes"), QStringLiteral("application_name=Quadrivo percurso"));
    }
    Capturar(wMenu, QStringLiteral("configuracao"));
    Clicar(wMenu, "btConfirmar");
    EXPECT_TRUE(Erros().isEmpty()) << Erros().toStdString();
  }

  void Conectar(TkvMenu &wMenu) {
    Digitar(Filho(wMenu, "edNome"), QStringLiteral("admin"));
    Digitar(Filho(wMenu, "edSenha"), QStringLiteral("Teste123"));
    Capturar(wMenu, QStringLiteral("conexao"));
    Clicar(wMenu, "btConectar");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wMenu.Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
  }

  // What a server database holds once a report author has saved the sample definitions in it.
  void Gravar_Definicoes() {
    QSqlDatabase wConexao = QSqlDatabase::addDatabase(Driver_Qt(wServidor.wSistema), wBanco);
    wConexao.setHostName(wServidor.wServidor);
    wConexao.setPort(wServidor.wPorta);
    wConexao.setUserName(wServidor.wUsuario);
    wConexao.setPassword(wServidor.wSenha);
    wConexao.setDatabaseName(wBanco);
    ASSERT_TRUE(wConexao.open()) << wConexao.lastError().text().toStdString();
    for (const TRelatorio_Teste &r : Relatorios_Teste()) {
      const TResultado<QList<TColuna_Valor>> wLinha = Linha_Relatorio_Teste(r);
      ASSERT_TRUE(wLinha.Ok()) << wLinha.wErro.toStdString();
      QStringList wNomes, wMarcas;
      for (const TColuna_Valor &c : *wLinha) wNomes << c.wNome, wMarcas << QStringLiteral("?");
      QSqlQuery q(wConexao);
      ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO public.KZ4_REPORTS (%1) VALUES (%2)")
                                .arg(wNomes.join(QStringLiteral(", ")), wMarcas.join(QStringLiteral(", ")))));
      for (const TColuna_Valor &c : *wLinha) q.addBindValue(c.wValor);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    wConexao.close();
    wConexao = QSqlDatabase();
    QSqlDatabase::removeDatabase(wBanco);
  }

  QTemporaryDir wTemporaria;
  QString wPasta, wCapturas;
  int wPassos = 0;
  TDialogos_Roteiro wDialogos;
  TParametros_Conexao wServidor;
  QString wBanco;
  bool wCriado = false;
};

// Cells of the first sheet of a saved workbook, read by openpyxl; "?" and the error when it cannot be read.
QStringList Celulas_Xlsx(const QString &wArquivo, const QStringList &wCelulas) {
  QByteArray wSaida;
  const QStringList wArgumentos = QStringList{QStringLiteral("-c"),
                                              QStringLiteral("import openpyxl,sys\n"
                                                             "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                             "for c in sys.argv[2:]: print(s[c].value)\n"),
                                              wArquivo}
                                  << wCelulas;
  const int r = teste::Executar(QStringLiteral("/usr/bin/python3"), wArgumentos, &wSaida);
  if (r != 0) return {QStringLiteral("?"), QString::fromUtf8(wSaida)};
  return QString::fromUtf8(wSaida).split(u'\n', Qt::SkipEmptyParts);
}

// The values of a column of the first sheet, one per row (empty cells as "None").
QStringList Coluna(const QString &wArquivo, const QString &wColuna) {
  QByteArray wSaida;
  teste::Executar(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import openpyxl,sys\n"
                                  "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                  "for c in s[sys.argv[2]]: print(c.value)\n"),
                   wArquivo, wColuna},
                  &wSaida);
  return QString::fromUtf8(wSaida).split(u'\n', Qt::SkipEmptyParts);
}

int Paginas_Pdf(const QString &wArquivo) {
  QFile f(wArquivo);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray b = f.readAll();
  if (!b.startsWith("%PDF-")) return -1;
  return int(QString::fromLatin1(b).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST_P(Percurso, CadaRelatorioDoCatalogoAteOsArquivos) {
  const bool wServidor_BD = GetParam().wTipo_BD != 0;
  auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
  wMenu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wMenu.get()));
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Conexao"));

  // Connection screen: the settings, then "Conectar".
  Configurar_Conexao(*wMenu);
  if (wServidor_BD) wDialogos.wRespostas = {true};  // create the program's tables
  Conectar(*wMenu);
  ASSERT_TRUE(Visivel(*wMenu, "sbMenu")) << Erros().toStdString();
  EXPECT_TRUE(Erros().isEmpty()) << Erros().toStdString();
  EXPECT_EQ(wMenu->Estado().wModo_Testes, !wServidor_BD);
  if (wServidor_BD) {
    auto q = wMenu->Dados().un_Corvantine.Nova_Consulta();
    q->Definir_SQL({QStringLiteral("SELECT current_setting('application_name') A")});
    q->Abrir();
    EXPECT_EQ(q->Como_Texto(QStringLiteral("A")), QStringLiteral("Quadrivo percurso"));
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
    EXPECT_EQ(wMenu->Estado().wSchema, QStringLiteral("public"));
    Gravar_Definicoes();
  }
  Capturar(*wMenu, QStringLiteral("menu"));

  // "Visualizar": the catalogue with the three sample reports.
  QWidget *wEntrada = Filho(*wMenu, "mn_Visualizar");
  ASSERT_TRUE(wEntrada && wEntrada->isVisible());
  QTest::mouseClick(wEntrada, Qt::LeftButton);
  ASSERT_TRUE(Visivel(*wMenu, "Layout_Definicao")) << Erros().toStdString();
  EXPECT_FALSE(Visivel(*wMenu, "sbMenu"));
  TkvDefinicao &wCatalogo = *wMenu->kvDefinicao();
  ASSERT_EQ(wCatalogo.Ids_Listados(), (QList<int>{1, 2, 3}));  // ordered by name
  EXPECT_FALSE(Filho(*wCatalogo.Layout_Tela(), "Layout3")->isVisible());
  Capturar(*wMenu, QStringLiteral("catalogo"));

  TkvRelatorio &wRelatorio = *wMenu->kvRelatorio();
  QStringList wArquivos;
  wRelatorio.wDialogo_Salvar = [&](const QString &, const QString &, const QString &) {
    return wArquivos.isEmpty() ? QString() : wArquivos.takeFirst();
  };
  const QDate h = QDate::currentDate();
  QListWidget *wLista = wCatalogo.Lista();
  for (int n = 0; n < 3; ++n) {
    const TRelatorio_Teste &r = Relatorios_Teste()[n];
    SCOPED_TRACE(r.csDESCRICAO.toStdString());
    wDialogos.wVistos.clear();
    ASSERT_TRUE(Visivel(*wMenu, "Layout_Definicao"));
    // Picked as a user does: a click on the row, then "Visualizar" (the last one by a double click).
    const QRect wLinha = wLista->visualItemRect(wLista->item(n));
    if (n < 2) {
      QTest::mouseClick(wLista->viewport(), Qt::LeftButton, {}, wLinha.center());
      ASSERT_EQ(wLista->currentRow(), n);
      Clicar(*wCatalogo.Layout_Tela(), "btPreview");
    } else {
      // QTest's double click sends only its second press: the first click comes before it.
      QTest::mouseClick(wLista->viewport(), Qt::LeftButton, {}, wLinha.center());
      QTest::mouseDClick(wLista->viewport(), Qt::LeftButton, {}, wLinha.center());
      EXPECT_EQ(wLista->currentRow(), n);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel(*wMenu, "Layout_Relatorio")) << Erros().toStdString();
    EXPECT_FALSE(Visivel(*wMenu, "Layout_Definicao"));
    ASSERT_EQ(wRelatorio.Pagina(), 0);

    // The parameters, typed into their editors.
    QStringList wEsperado;  // cells of the saved workbook: address, value
    if (n == 0) {
      auto *c = qobject_cast<QComboBox *>(wRelatorio.Editor(QStringLiteral("Campo_0")));
      ASSERT_NE(c, nullptr);
      ASSERT_GT(c->count(), 3);
      const QString wCodigo = c->itemText(3);
      Digitar(c, wCodigo);
      ASSERT_EQ(c->currentText(), wCodigo);
      wEsperado << QStringLiteral("C5") << wCodigo;
    } else if (n == 1) {
      Digitar(wRelatorio.Editor(QStringLiteral("Campo_1")), Digitada(h.addDays(-20)));
      Digitar(wRelatorio.Editor(QStringLiteral("Campo_2")), Digitada(h.addDays(-5)));
      for (const char *c : {"Campo_1", "Campo_2"})
        EXPECT_TRUE(qobject_cast<QDateEdit *>(wRelatorio.Editor(QLatin1String(c)))
                        ->text()
                        .endsWith(QString::number(h.addDays(-20).year())))
            << c;
      wEsperado << QStringLiteral("B2")
                << QStringLiteral("Período de %1 a %2").arg(Data(h.addDays(-20)), Data(h.addDays(-5)));
    } else {
      Digitar(wRelatorio.Editor(QStringLiteral("Campo_0")), Digitada(h.addDays(-10)));
      Digitar(wRelatorio.Editor(QStringLiteral("Campo_1")), Digitada(h.addDays(-1)));
    }
    Capturar(*wMenu, QStringLiteral("relatorio_%1_parametros").arg(n + 1));

    // Run: the preview of the filled workbook.
    Clicar(*wRelatorio.Layout_Tela(), "btExecutar");
    ASSERT_NE(wRelatorio.Resultado(), nullptr) << Erros().toStdString();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().toStdString();
    EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Alerta).isEmpty());
    EXPECT_EQ(wRelatorio.Pagina(), 1);
    EXPECT_GT(wRelatorio.Previsualizador()->Quantidade_Paginas(), 0);
    Capturar(*wMenu, QStringLiteral("relatorio_%1_resultado").arg(n + 1));

    // Saved as PDF and as a workbook through the save dialog.
    const QString wBase = QDir(wTemporaria.path()).filePath(QStringLiteral("relatorio_%1").arg(n + 1));
    wArquivos << wBase << wBase;
    Clicar(*wRelatorio.Layout_Tela(), "btPDF");
    Clicar(*wRelatorio.Layout_Tela(), "btXLS");
    const QString wPdf = wBase + QStringLiteral(".PDF"), wXls = wBase + QStringLiteral(".XLSx");
    EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao).size(), 2) << Erros().toStdString();
    EXPECT_GT(Paginas_Pdf(wPdf), 0);
    ASSERT_TRUE(QFile::exists(wXls));
    for (int i = 0; i + 1 < wEsperado.size(); i += 2)
      EXPECT_EQ(Celulas_Xlsx(wXls, {wEsperado[i]}), QStringList{wEsperado[i + 1]}) << wEsperado[i].toStdString();
    if (n == 0) {
      // The product's name beside its code, and a total.
      const QStringList c = Celulas_Xlsx(wXls, {QStringLiteral("C6"), QStringLiteral("C14")});
      ASSERT_EQ(c.size(), 2);
      EXPECT_NE(c[0], QStringLiteral("None"));
      bool wNumero = false;
      EXPECT_GT(c[1].toDouble(&wNumero), 0);
      EXPECT_TRUE(wNumero) << c[1].toStdString();
    } else if (n == 1) {
      // Every product (the code left blank) with its sales.
      EXPECT_GT(Coluna(wXls, QStringLiteral("C")).count(QStringLiteral("Total do produto")), 1);
    } else {
      EXPECT_TRUE(Coluna(wXls, QStringLiteral("B")).contains(QStringLiteral("Total do período")));
    }

    // Back: the parameter page, then the list.
    Clicar(*wRelatorio.Layout_Tela(), "btConsulta_Back");
    EXPECT_EQ(wRelatorio.Pagina(), 0);
    Clicar(*wRelatorio.Layout_Tela(), "btParam_Back");
    EXPECT_TRUE(Visivel(*wMenu, "Layout_Definicao"));
    EXPECT_FALSE(Visivel(*wMenu, "Layout_Relatorio"));
  }
  // The list is as it was; "Menu" returns to the menu.
  EXPECT_EQ(wCatalogo.Ids_Listados(), (QList<int>{1, 2, 3}));
  Clicar(*wCatalogo.Layout_Tela(), "bt_Menu");
  EXPECT_TRUE(Visivel(*wMenu, "sbMenu"));
  wMenu->rt_SairClick();
  EXPECT_TRUE(Visivel(*wMenu, "Layout_Conexao"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Percurso,
                         ::testing::Values(TBackend_Percurso{"Testes", "", 0},
                                           TBackend_Percurso{"Testes_en_US", "", 0, true},
                                           TBackend_Percurso{"PostgreSQL", "QUADRIVO_TEST_PG", 5},
                                           TBackend_Percurso{"PostgreSQL_en_US", "QUADRIVO_TEST_PG", 5, true}),
                         [](const auto &wInfo) { return std::string(wInfo.param.wNome); });

}  // namespace
