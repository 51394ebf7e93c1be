// A report author's road through the real main window on the local test database: "Criar e editar",
// a sample definition opened in the editor, changed, tested in the runner (which marks it tested),
// back to the editor, saved, and back to the list. With QUADRIVO_CAPTURAS naming a folder, a picture
// of the window is saved at every step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/kv_Menu.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Relatorio.h"
#include "test_dialogos.h"

namespace {

class Percurso_Alteracao : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    qputenv("QUADRIVO_DATA_DIR", QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo")).toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    Definir_Regional(TRegional::Pt_BR());
    wCapturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (!wCapturas.isEmpty()) QDir().mkpath(wCapturas);
  }
  template <class T = QWidget>
  T *Filho(QWidget &wPai, const char *wNome) {
    auto *w = wPai.findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(w, nullptr) << wNome;
    return w;
  }
  void Clicar(QWidget &wPai, const char *wNome) {
    auto *b = Filho<QAbstractButton>(wPai, wNome);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << wNome;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  void Capturar(TkvMenu &wMenu, const char *wPasso) {
    if (wCapturas.isEmpty()) return;
    QCoreApplication::processEvents();
    EXPECT_TRUE(wMenu.grab().save(QDir(wCapturas).filePath(QStringLiteral("editor_%1.png").arg(wPasso))));
  }
  QString Erros() const { return wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n'); }

  QTemporaryDir wTemporaria;
  QString wCapturas;
  TDialogos_Roteiro wDialogos;
};

TEST_F(Percurso_Alteracao, AlterarTestarGravar) {
  auto wMenu = std::make_unique<TkvMenu>(&wDialogos);
  wMenu->resize(1280, 860);
  wMenu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wMenu.get()));
  Clicar(*wMenu, "btConfiguracoes");
  Filho<QComboBox>(*wMenu, "cf_Tipo_BD")->setCurrentIndex(0);
  Clicar(*wMenu, "btConfirmar");
  Filho<QLineEdit>(*wMenu, "edNome")->setText(QStringLiteral("admin"));
  Filho<QLineEdit>(*wMenu, "edSenha")->setText(QStringLiteral("Teste123"));
  Clicar(*wMenu, "btConectar");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu->Timer1->isActive(); }, 5000));
  QCoreApplication::processEvents();
  ASSERT_TRUE(Filho(*wMenu, "sbMenu")->isVisible()) << Erros().toStdString();

  QTest::mouseClick(Filho(*wMenu, "mn_Criar"), Qt::LeftButton);
  TkvDefinicao &d = *wMenu->kvDefinicao();
  ASSERT_TRUE(Filho(*wMenu, "Layout_Definicao")->isVisible()) << Erros().toStdString();
  ASSERT_EQ(d.Ids_Listados(), (QList<int>{1, 2, 3}));
  Capturar(*wMenu, "lista");

  // "Alterar" opens the current row; a double click does the same.
  ASSERT_TRUE(d.Selecionar(1));
  Clicar(*d.Layout_Tela(), "btAlterar");
  ASSERT_TRUE(d.Editor_Visivel()) << (Erros() + wDialogos.Textos(TTipo_Dialogo::Alerta).join("|")).toStdString();
  EXPECT_EQ(d.Estado_Teste(), "Ok");
  Capturar(*wMenu, "definicao");
  Filho<QTabWidget>(*d.Layout_Tela(), "pg_Template")->setCurrentIndex(1);
  // The author changes the SQL: the definition needs a new test.
  QPlainTextEdit *wSQL = d.Aba(0).edSQL;
  wSQL->moveCursor(QTextCursor::End);
  wSQL->setFocus();
  QTest::keyClicks(wSQL, QStringLiteral(" "));
  EXPECT_EQ(d.Estado_Teste(), "Testar");
  EXPECT_EQ(d.Tag_Gravar(), 1);
  Capturar(*wMenu, "consultas");
  Filho<QTabWidget>(*d.Layout_Tela(), "pg_Template")->setCurrentIndex(2);
  Capturar(*wMenu, "parametros");

  // The test run: the runner takes the editor's place with the parameter page.
  Clicar(*d.Layout_Tela(), "btTest");
  ASSERT_TRUE(Filho(*wMenu, "Layout_Relatorio")->isVisible()) << Erros().toStdString();
  EXPECT_FALSE(Filho(*wMenu, "Layout_Definicao")->isVisible());
  TkvRelatorio &r = *wMenu->kvRelatorio();
  EXPECT_EQ(r.Tag_Teste(), 1);
  auto *c = qobject_cast<QComboBox *>(r.Editor(QStringLiteral("Campo_0")));
  ASSERT_NE(c, nullptr);
  c->setCurrentIndex(2);
  Clicar(*r.Layout_Tela(), "btExecutar");
  ASSERT_NE(r.Resultado(), nullptr) << Erros().toStdString();
  EXPECT_EQ(d.Estado_Teste(), "Ok");  // the successful run marks it tested
  Capturar(*wMenu, "teste");
  Clicar(*r.Layout_Tela(), "btConsulta_Back");
  Clicar(*r.Layout_Tela(), "btParam_Back");
  ASSERT_TRUE(Filho(*wMenu, "Layout_Definicao")->isVisible());
  ASSERT_TRUE(d.Editor_Visivel());  // back on the editor, still holding the change

  Clicar(*d.Layout_Tela(), "btGravar");
  EXPECT_EQ(wDialogos.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao}) << Erros().toStdString();
  EXPECT_EQ(d.Tag_Gravar(), 0);
  EXPECT_EQ(d.Estado_Teste().toUpper(), "OK");
  Clicar(*d.Layout_Tela(), "btCancelar");  // saved: no question
  EXPECT_TRUE(wDialogos.Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_FALSE(d.Editor_Visivel());
  // The catalogue lists it: still tested and active.
  Clicar(*d.Layout_Tela(), "bt_Menu");
  QTest::mouseClick(Filho(*wMenu, "mn_Visualizar"), Qt::LeftButton);
  EXPECT_TRUE(d.Ids_Listados().contains(1));
}

}  // namespace
