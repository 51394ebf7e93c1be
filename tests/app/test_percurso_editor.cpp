// A report made from nothing in the main window on the local test database: typed into the editor
// (query, parameter, a template file, an icon from the gallery), saved, test-run in the runner,
// saved as tested, then found in the catalogue, run and saved as PDF.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/kv_Menu.h"
#include "banco_teste/kv_Relatorios_Teste.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Definicao_Parametros.h"
#include "reports/kv_Imagens.h"
#include "reports/kv_Relatorio.h"
#include "test_dialogos.h"

namespace {

// Each test starts on the menu after connecting to the local test database, with a fresh data
// folder inside a temporary directory and no key taken from the environment.
class Percurso_Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    Definir_Regional(TRegional::Pt_BR());
    ASSERT_TRUE(wTemporaria.isValid());
    const QString wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->resize(1100, 800);
    wMenu->show();
    // The connection screen is left as it opens: no name or password is typed before "Conectar".
    QTest::mouseClick(Filho<QAbstractButton>("btConectar"), Qt::LeftButton);
    // The connection's steps are done once Timer1 stops; if it still runs after five seconds, the
    // test stops here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu->Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel("sbMenu")) << Erros().toStdString();
  }
  // Searching inside a given screen matters because several screens name their buttons alike, and
  // findChild takes the first match whether visible or not. A missing child is recorded as a
  // non-fatal failure and null is returned.
  template <class T = QWidget>
  T *Filho(const char *wNome, QWidget *wDentro = nullptr) {
    T *w = (wDentro ? wDentro : wMenu.get())->findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(w, nullptr) << wNome;
    return w;
  }
  bool Visivel(const char *wNome) { return Filho(wNome)->isVisible(); }
  // Alerts are joined with the errors, so a failed step's message shows either kind.
  QString Erros() const {
    return (wDialogos.Textos(TTipo_Dialogo::Erro) + wDialogos.Textos(TTipo_Dialogo::Alerta)).join(u'\n');
  }
  // Picks the fourth product of the runner's list and runs the report.
  void Executar(TkvRelatorio &r) {
    auto *c = qobject_cast<QComboBox *>(r.Editor(QStringLiteral("Campo_0")));
    ASSERT_NE(c, nullptr);
    // Index 3 below needs at least four entries in the list.
    ASSERT_GT(c->count(), 3);
    c->setCurrentIndex(3);
    Filho<QAbstractButton>("btExecutar", r.Layout_Tela())->click();
    QCoreApplication::processEvents();
    // A non-null result is the sign that the run finished; otherwise the dialogs' texts explain
    // why.
    ASSERT_NE(r.Resultado(), nullptr) << Erros().toStdString();
  }
  // Reads the definition as stored in the database, not as the editor holds it. A missing row
  // gives a default-built TDefinicao, so the field checks that follow fail rather than crash.
  TDefinicao Gravada(int csID) {
    TFonte_Dados f;
    EXPECT_TRUE(Definir_Destino(f, wMenu->Dados(), *wMenu));
    return Ler_Definicao(f, wMenu->Estado(), csID).value_or(TDefinicao{});
  }

  QTemporaryDir wTemporaria;
  TDialogos_Roteiro wDialogos;
  std::unique_ptr<TkvMenu> wMenu;
};

TEST_F(Percurso_Editor, FeitoNoEditorTestadoEEmitidoDoCatalogo) {
  // The first sample report supplies the query, the parameter and the template typed into the
  // editor.
  const TRelatorio_Teste &s = Relatorios_Teste().at(0);
  wMenu->st_CriarClick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Definicao")) << Erros().toStdString();
  TkvDefinicao &d = *wMenu->kvDefinicao();
  const QList<int> wAntes = d.Ids_Listados();
  // The id the first save is expected to give: one above the highest listed id, or 1 on an empty
  // list; with ids {1, 2, 3} listed, wNovo is 4.
  const int wNovo = wAntes.isEmpty() ? 1 : *std::max_element(wAntes.begin(), wAntes.end()) + 1;
  const QString wModelo = wTemporaria.filePath(QStringLiteral("Custo.xlsx"));
  {
    // The block closes the template file before the editor reads it.
    QFile a(wModelo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(Ler_Recurso_Teste(s.Recurso_Template));
  }
  // The file-open dialog is replaced, so choosing a template returns wModelo without showing a
  // window.
  d.wDialogo_Abrir = [&](const QString &, const QString &, const QString &) { return wModelo; };

  // The fields, as a user types them.
  Filho<QAbstractButton>("btIncluir", d.Layout_Tela())->click();
  ASSERT_TRUE(d.Editor_Visivel());
  const QString wNome = QStringLiteral("Custo de um produto, feito no editor");
  QTest::keyClicks(Filho<QLineEdit>("edDESCRICAO", d.Layout_Tela()), wNome);
  Filho<QLineEdit>("edRESUMO", d.Layout_Tela())->setText(QStringLiteral("Custos de fabricação"));
  Filho<QRadioButton>("edAtivo", d.Layout_Tela())->setChecked(true);
  Filho<QPlainTextEdit>("edCOMENTARIOS", d.Layout_Tela())->setPlainText(QStringLiteral("Escolha o produto."));
  d.btpAbrirClick();
  const TConsultas &q = s.Consultas.at(0);
  const TkvDefinicao::TControles_Aba a = d.Aba(0);
  a.edConsulta->setText(q.Nome);
  // The sample commands carry CRLF line ends; the editor gets them with LF, as typed text would
  // have.
  a.edSQL->setPlainText(QString(q.Comandos).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  a.edReferencia->setText(q.Referencia);
  const TParametro_Relatorio &p = s.Parametros.at(0);
  TModelo_Parametros *m = d.Modelo_Parametros();
  const int r = m->Incluir();
  // The mandatory flag is a check box, so it goes through CheckStateRole; every other column goes
  // through EditRole. A refused value fails the test.
  const auto Digitar = [&](int c, const QVariant &v) {
    ASSERT_TRUE(m->setData(m->index(r, c), v, c == TModelo_Parametros::cObrig ? Qt::CheckStateRole : Qt::EditRole));
  };
  Digitar(TModelo_Parametros::cNome, p.Nome);
  Digitar(TModelo_Parametros::cDescricao, p.Descricao);
  Digitar(TModelo_Parametros::cTipo, p.Tipo);
  Digitar(TModelo_Parametros::cTamanho, p.Tamanho);
  Digitar(TModelo_Parametros::cObrig, Qt::Checked);
  Digitar(TModelo_Parametros::cValores_Lista,
          QString(p.Valores_Lista).replace(QLatin1String("\r\n"), QLatin1String("\n")));

  // The icon from the gallery: a click on its eighth cell, then "Selecionar".
  Filho<QAbstractButton>("btBiblioteca", d.Layout_Tela())->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Imagens"));
  QWidget *wGaleria = Filho("Layout_Imagens");
  auto *g = Filho<QListWidget>("Galeria", wGaleria);
  // A click at the centre of the eighth cell selects it as a user would, so the icon expected is
  // Imagem(7).
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(7)).center());
  Filho<QAbstractButton>("btSelecionar", wGaleria)->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Definicao"));
  EXPECT_EQ(d.Icone(), TkvImagens::Imagem(7));

  // Saved untested, test-run in the runner, back in the editor "Ok", saved as tested.
  Filho<QAbstractButton>("btGravar", d.Layout_Tela())->click();
  // The first save assigns the new id. The definition is stored as untested because it has not yet
  // been run.
  EXPECT_EQ(d.wID_Definicao_(), wNovo) << Erros().toStdString();
  EXPECT_FALSE(Gravada(wNovo).csTESTE_OK);
  EXPECT_EQ(d.Estado_Teste(), "Testar");
  Filho<QAbstractButton>("btTest", d.Layout_Tela())->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Relatorio")) << Erros().toStdString();
  TkvRelatorio &wRelatorio = *wMenu->kvRelatorio();
  // A successful run in the runner turns the editor's test state to "Ok".
  Executar(wRelatorio);
  EXPECT_EQ(d.Estado_Teste(), "Ok");
  // Two steps back: from the result page to the parameter page, then to the editor.
  Filho<QAbstractButton>("btConsulta_Back", wRelatorio.Layout_Tela())->click();
  Filho<QAbstractButton>("btParam_Back", wRelatorio.Layout_Tela())->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Definicao"));
  ASSERT_TRUE(d.Editor_Visivel());
  // The second save stores the tested flag, together with the active status and the gallery icon.
  Filho<QAbstractButton>("btGravar", d.Layout_Tela())->click();
  const TDefinicao wGravada = Gravada(wNovo);
  EXPECT_TRUE(wGravada.csTESTE_OK);
  EXPECT_TRUE(wGravada.csSTATUS);
  EXPECT_EQ(wGravada.csIMAGEM, TkvImagens::Imagem(7));
  d.btCancelarClick();
  // Everything is saved, so leaving the editor asks no question.
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Confirmacao).isEmpty());  // nothing left unsaved
  Filho<QAbstractButton>("bt_Menu", d.Layout_Tela())->click();
  ASSERT_TRUE(Visivel("sbMenu"));

  // The catalogue lists it; run from there and saved as PDF.
  wMenu->st_VisualizarClick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Definicao"));
  // The catalogue is the same Layout_Definicao screen shown in catalogue mode.
  ASSERT_TRUE(d.Modo_Catalogo());
  ASSERT_TRUE(d.Selecionar(wNovo)) << "not in the catalogue";
  // The list row of the new id shows the description typed at the start as its first text.
  EXPECT_EQ(d.Textos_Linha(d.Ids_Listados().indexOf(wNovo)).value(0), wNome);
  Filho<QAbstractButton>("btPreview", d.Layout_Tela())->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Visivel("Layout_Relatorio")) << Erros().toStdString();
  Executar(wRelatorio);
  const QString wPdf = wTemporaria.filePath(QStringLiteral("custo"));
  // The save dialog is replaced and returns a path without an extension; the file is expected
  // under that path with ".PDF" appended.
  wRelatorio.wDialogo_Salvar = [&](const QString &, const QString &, const QString &) { return wPdf; };
  Filho<QAbstractButton>("btPDF", wRelatorio.Layout_Tela())->click();
  QFile f(wPdf + QStringLiteral(".PDF"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Erros().toStdString();
  const QByteArray b = f.readAll();
  EXPECT_TRUE(b.startsWith("%PDF-"));
  // The pattern matches "/Type /Page" not followed by "s", so it counts page objects and not the
  // "/Pages" tree; at least one page must be present.
  EXPECT_GT(QString::fromLatin1(b).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 0);
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty()) << Erros().toStdString();
}

}  // namespace
