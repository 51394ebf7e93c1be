// Every screen of the menu through the real main window, as the administrator of the local test
// database sees it: the screen's main action is drawn in the main-action colour of the shared style
// sheet, whatever the kind of its button; a button whose caption has no letter ("+", "-", an icon
// alone) carries an accessible name; and the screen's back button leads to the menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/kv_Menu.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Relatorio.h"
#include "test_dialogos.h"

namespace {

// The main action's background in resources/quadrivo.qss.
const QColor cCor_Primario(0x1d, 0x4f, 0x8c);

class Percurso_Aparencia : public ::testing::Test {
 public:  // the screens' steps below drive the window too
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    qputenv("QUADRIVO_DATA_DIR", QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo")).toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    Definir_Regional(TRegional::Pt_BR());
    wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->resize(1280, 860);
    wMenu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wMenu.get()));
    Filho<QLineEdit>("edNome")->setText(QStringLiteral("ADMIN"));
    Filho<QLineEdit>("edSenha")->setText(QStringLiteral("Teste123"));
    Clicar("btConectar");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu->Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel("sbMenu")) << Erros().toStdString();
  }
  template <class T = QWidget>
  T *Filho(const QString &wNome) {
    // The visible one first: several screens name their buttons alike (btGravar, bt_Voltar).
    const QList<T *> wTodos = wMenu->findChildren<T *>(wNome);
    for (T *w : wTodos)
      if (w->isVisible()) return w;
    return wTodos.isEmpty() ? nullptr : wTodos.first();
  }
  bool Visivel(const QString &wNome) {
    QWidget *w = Filho(wNome);
    return w && w->isVisible();
  }
  void Clicar(const QString &wNome) {
    auto *b = Filho<QAbstractButton>(wNome);
    ASSERT_NE(b, nullptr) << wNome.toStdString();
    ASSERT_TRUE(b->isVisible()) << wNome.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  QString Erros() const { return wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n'); }
  // The background of a button, just inside its left border and clear of its caption and icon.
  static QColor Fundo(QWidget *b) {
    const QImage i = b->grab().toImage();
    return i.pixelColor(int(4 * i.devicePixelRatio()), i.height() / 2);
  }
  // The mean lightness of the drawn (opaque) pixels of a button's icon.
  static int Claridade_Icone(QAbstractButton *b) {
    const QImage i = b->icon().pixmap(b->iconSize()).toImage();
    long wSoma = 0, wPontos = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) {
        const QColor c = i.pixelColor(x, y);
        if (c.alpha() < 128) continue;
        wSoma += c.lightness();
        ++wPontos;
      }
    return wPontos ? int(wSoma / wPontos) : 255;
  }
  // Visible buttons whose caption holds no letter and that carry no accessible name.
  QStringList Sem_Nome() const {
    QStringList r;
    for (QAbstractButton *b : wMenu->findChildren<QAbstractButton *>()) {
      if (!b->isVisible()) continue;
      bool wLetra = false;
      for (const QChar c : b->text()) wLetra = wLetra || c.isLetter();
      if (!wLetra && b->accessibleName().trimmed().isEmpty())
        r << (b->objectName().isEmpty()
                  ? QStringLiteral("<%1 %2 in %3>")
                        .arg(b->text(), QLatin1String(b->metaObject()->className()), b->parentWidget()->objectName())
                  : b->objectName());
    }
    return r;
  }

  QTemporaryDir wTemporaria;
  TDialogos_Roteiro wDialogos;
  std::unique_ptr<TkvMenu> wMenu;
};

struct TTela {
  const char *wNome;
  const char *wEntrada;                              // the menu entry
  std::function<void(Percurso_Aparencia &)> wAbrir;  // from the entry's first page to the main action
  const char *wPrincipal;                            // the main action, if the page has one
  std::vector<const char *> wVoltas;                 // the back buttons, in order, to the menu
};

TEST_F(Percurso_Aparencia, CadaTelaTemAcaoPrincipalNomesEVolta) {
  const std::vector<TTela> wTelas = {
      {"settings", "mn_Configuracao", {}, "btSalvar", {"bt_Voltar"}},
      {"users, a user changed",
       "mn_Usuarios",
       [](Percurso_Aparencia &p) { p.Clicar("btAlterar"); },
       "btGravar",
       {"btCancelar", "bt_Menu", "bt_Menu"}},
      {"own password", "mn_Trocar_Senha", {}, "btGravar", {"bt_Menu"}},
      {"definition editor",
       "mn_Criar",
       [](Percurso_Aparencia &p) { p.Clicar("btIncluir"); },
       "btGravar",
       {"btCancelar", "bt_Menu"}},
      {"report list", "mn_Criar", {}, nullptr, {"bt_Menu"}},
      {"report catalogue", "mn_Visualizar", {}, nullptr, {"bt_Menu"}},
      {"icon gallery",
       "mn_Criar",
       [](Percurso_Aparencia &p) {
         p.Clicar("btIncluir");
         p.Clicar("btBiblioteca");
         p.wDialogos.wRespostas.push_back(true);  // leave the editor without saving the new definition
       },
       "btSelecionar",
       {"bt_Voltar", "btCancelar", "bt_Menu"}},
      {"SQL console", "mn_SQL", {}, nullptr, {"bSQL_Back"}},
      {"file browser", "mn_Arquivos", {}, nullptr, {"bt_Voltar"}},
      {"report runner, parameter page",
       "mn_Visualizar",
       [](Percurso_Aparencia &p) {
         QListWidget *l = p.wMenu->kvDefinicao()->Lista();
         QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(2)).center());
         p.Clicar("btPreview");
       },
       "btExecutar",
       {"btParam_Back", "bt_Menu"}},
      {"report runner, result page",
       "mn_Visualizar",
       [](Percurso_Aparencia &p) {
         QListWidget *l = p.wMenu->kvDefinicao()->Lista();
         QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(2)).center());
         p.Clicar("btPreview");
         p.Clicar("btExecutar");
       },
       nullptr,
       {"btConsulta_Back", "btParam_Back", "bt_Menu"}},
  };
  for (const TTela &t : wTelas) {
    SCOPED_TRACE(t.wNome);
    wDialogos.wVistos.clear();
    ASSERT_TRUE(Visivel("sbMenu"));
    QTest::mouseClick(Filho(QLatin1String(t.wEntrada)), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(Visivel("sbMenu")) << Erros().toStdString();
    if (t.wAbrir) t.wAbrir(*this);
    QCoreApplication::processEvents();
    if (t.wPrincipal) {
      auto *wPrincipal = Filho<QAbstractButton>(QLatin1String(t.wPrincipal));
      ASSERT_NE(wPrincipal, nullptr);
      ASSERT_TRUE(wPrincipal->isVisible()) << Erros().toStdString();
      EXPECT_EQ(Fundo(wPrincipal).name(), cCor_Primario.name()) << t.wPrincipal;
      if (!wPrincipal->icon().isNull()) {
        EXPECT_GT(Claridade_Icone(wPrincipal), 200) << "dark icon on the main action";
      }
    }
    EXPECT_EQ(Sem_Nome(), QStringList());
    for (const char *v : t.wVoltas) Clicar(QLatin1String(v));
    EXPECT_TRUE(Visivel("sbMenu")) << "no way back to the menu";
  }
}

// The screens' headings stand under their button bar (bars at the top), as on the connection screen.
TEST_F(Percurso_Aparencia, TitulosSobAsBarras) {
  struct TCaso {
    const char *wEntrada, *wTitulo, *wTexto, *wBarra, *wVolta;
  };
  const TCaso wCasos[] = {
      {"mn_Criar", "lbTitulo_Lista", "Relatórios cadastrados", "Layout1", "bt_Menu"},
      {"mn_Visualizar", "lbTitulo_Lista", "Relatórios cadastrados", "Layout1", "bt_Menu"},
      {"mn_SQL", "lbTitulo", "Consultas SQL", "Layout1", "bSQL_Back"},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wEntrada);
    QTest::mouseClick(Filho(QLatin1String(c.wEntrada)), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *wTitulo = Filho<QLabel>(QLatin1String(c.wTitulo));
    QWidget *wBarra = Filho(QLatin1String(c.wBarra));
    ASSERT_NE(wTitulo, nullptr);
    ASSERT_NE(wBarra, nullptr);
    EXPECT_TRUE(wTitulo->isVisible());
    EXPECT_EQ(wTitulo->property("papel").toString(), QStringLiteral("titulo"));
    EXPECT_EQ(wTitulo->text(), QString::fromUtf8(c.wTexto));
    EXPECT_GE(wTitulo->mapTo(wMenu.get(), QPoint(0, 0)).y(),
              wBarra->mapTo(wMenu.get(), QPoint(0, wBarra->height())).y());
    Clicar(QLatin1String(c.wVolta));
    ASSERT_TRUE(Visivel("sbMenu"));
  }
}

}  // namespace
