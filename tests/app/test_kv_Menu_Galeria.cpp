// The icon gallery in the main window: the editor's gallery button swaps its container for the
// gallery's, and every way out swaps them back, the chosen picture in the editor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/kv_Menu.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Imagens.h"
#include "test_dialogos.h"

namespace {

class Menu_Galeria : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wTemporaria.isValid());
    const QString wPasta = QDir(wTemporaria.path()).filePath(QStringLiteral("Quadrivo"));
    QDir().mkpath(wPasta);
    qputenv("QUADRIVO_DATA_DIR", wPasta.toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    wMenu = std::make_unique<TkvMenu>(&wDialogos);
    wMenu->resize(1100, 800);
    wMenu->show();
    // The local test database: no user check.
    QTest::mouseClick(wMenu->findChild<QAbstractButton *>(QStringLiteral("btConectar")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wMenu->Timer1->isActive(); }, 5000));
    QCoreApplication::processEvents();
    wMenu->st_CriarClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel("Layout_Definicao")) << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
    wMenu->kvDefinicao()->btIncluirClick();
    ASSERT_TRUE(wMenu->kvDefinicao()->Editor_Visivel());
  }
  bool Visivel(const char *wNome) { return wMenu->findChild<QWidget *>(QLatin1String(wNome))->isVisible(); }
  QWidget *Galeria() { return wMenu->findChild<QWidget *>(QStringLiteral("Layout_Imagens")); }
  void Clicar_Galeria(const char *wBotao) {
    QPushButton *b = Galeria()->findChild<QPushButton *>(QLatin1String(wBotao));
    ASSERT_NE(b, nullptr) << wBotao;
    b->click();
    QCoreApplication::processEvents();
  }
  void Abrir_Galeria() {
    wMenu->kvDefinicao()->btBibliotecaClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Visivel("Layout_Imagens"));
    ASSERT_FALSE(Visivel("Layout_Definicao"));
  }

  QTemporaryDir wTemporaria;
  TDialogos_Roteiro wDialogos;
  std::unique_ptr<TkvMenu> wMenu;
};

TEST_F(Menu_Galeria, CadaSaidaVoltaAoEditor) {
  TkvDefinicao &d = *wMenu->kvDefinicao();
  const QByteArray wVazio = d.Icone();
  for (const char *wBotao : {"btCancelar", "bt_Voltar", "btSelecionar"}) {
    SCOPED_TRACE(wBotao);
    Abrir_Galeria();
    EXPECT_EQ(d.Tag_Gravar(), 1);  // a change as soon as the gallery opens
    Clicar_Galeria(wBotao);
    EXPECT_TRUE(Visivel("Layout_Definicao"));
    EXPECT_FALSE(Visivel("Layout_Imagens"));
    EXPECT_TRUE(d.Editor_Visivel());
    EXPECT_EQ(d.Icone(), wVazio);  // no cell selected yet
  }
  // A cell picked: its picture becomes the icon; cancel after another pick keeps it.
  Abrir_Galeria();
  Galeria()
      ->findChild<QListWidget *>(QStringLiteral("Galeria"))
      ->setCurrentRow(20, QItemSelectionModel::ClearAndSelect);
  Clicar_Galeria("btSelecionar");
  EXPECT_EQ(d.Icone(), TkvImagens::Imagem(20));
  Abrir_Galeria();
  Galeria()->findChild<QListWidget *>(QStringLiteral("Galeria"))->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
  Clicar_Galeria("btCancelar");
  EXPECT_EQ(d.Icone(), TkvImagens::Imagem(20));
  // The selection of the last visit is taken by btSelecionar at once.
  Abrir_Galeria();
  Clicar_Galeria("btSelecionar");
  EXPECT_EQ(d.Icone(), TkvImagens::Imagem(2));
  const QString wCapturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
  if (!wCapturas.isEmpty()) {
    wMenu->grab().save(QDir(wCapturas).filePath(QStringLiteral("menu_editor_icone.png")));
    Abrir_Galeria();
    wMenu->grab().save(QDir(wCapturas).filePath(QStringLiteral("menu_galeria.png")));
  }
}

}  // namespace
