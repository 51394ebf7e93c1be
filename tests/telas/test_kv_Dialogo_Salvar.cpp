// The save dialog on the offscreen platform, driven as a user does: a name typed and Save pressed.
// "Não" to replacing an existing file leaves the dialog open with the name typed; a name in a
// folder that does not exist is refused by the dialog, which stays open; an accepted name gives the
// final file the caller makes of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "telas/kv_Dialogo_Salvar.h"

namespace {

struct TDialogo {
  explicit TDialogo(const QString &wPasta) : d(nullptr, QStringLiteral("Exportar"), wPasta) {
    d.setDefaultSuffix(QStringLiteral("CSV"));
    d.wNome_Final = [](const QString &f) { return f.endsWith(QLatin1String(".CSV")) ? f : f + ".CSV"; };
    d.wConfirmar_Substituir = [this](const QString &f) {
      wPerguntas << QFileInfo(f).fileName();
      return wResposta;
    };
    d.wAvisar = [this](const QString &t) { wAvisos << t; };
    d.open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
  }
  // Types the name into the dialog's name field and presses Save (Return).
  void Salvar(const QString &wNome) {
    auto *e = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(e, nullptr);
    e->setText(wNome);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
  }
  QString Nome() const { return d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(); }

  TDialogo_Salvar d;
  bool wResposta = false;
  QStringList wPerguntas, wAvisos;
};

}  // namespace

TEST(Dialogo_Salvar, NaoVoltaAoDialogoComONomeDigitado) {
  QTemporaryDir t;
  QFile f(t.filePath(QStringLiteral("vendas.CSV")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("antigo");
  f.close();
  TDialogo x(t.path());
  x.Salvar(QStringLiteral("vendas"));
  EXPECT_EQ(x.wPerguntas, QStringList{"vendas.CSV"});
  EXPECT_TRUE(x.d.isVisible());
  EXPECT_EQ(x.Nome(), QStringLiteral("vendas"));
  EXPECT_EQ(x.d.result(), 0);
  // Another name: accepted, the final file named.
  x.Salvar(QStringLiteral("vendas_2"));
  EXPECT_FALSE(x.d.isVisible());
  EXPECT_EQ(x.d.result(), int(QDialog::Accepted));
  EXPECT_EQ(x.d.Arquivo(), QDir(t.path()).filePath(QStringLiteral("vendas_2.CSV")));
  EXPECT_EQ(x.wPerguntas.size(), 1);
}

TEST(Dialogo_Salvar, SimSubstitui) {
  QTemporaryDir t;
  QFile f(t.filePath(QStringLiteral("a.CSV")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TDialogo x(t.path());
  x.wResposta = true;
  x.Salvar(QStringLiteral("a.CSV"));
  EXPECT_EQ(x.wPerguntas, QStringList{"a.CSV"});
  EXPECT_EQ(x.d.result(), int(QDialog::Accepted));
  EXPECT_EQ(x.d.Arquivo(), QDir(t.path()).filePath(QStringLiteral("a.CSV")));
}

TEST(Dialogo_Salvar, PastaInexistenteRecusadaPeloDialogo) {
  QTemporaryDir t;
  TDialogo x(t.path());
  const QString wNome = QDir(t.path()).filePath(QStringLiteral("nao_existe/dados"));
  x.Salvar(wNome);
  ASSERT_EQ(x.wAvisos.size(), 1);
  EXPECT_EQ(x.wAvisos[0], QStringLiteral("A pasta %1 não existe.\r\n\r\nEscolha uma pasta existente para o arquivo.")
                              .arg(QDir::toNativeSeparators(QDir(t.path()).filePath(QStringLiteral("nao_existe")))));
  EXPECT_TRUE(x.d.isVisible());
  EXPECT_TRUE(x.d.Arquivo().isEmpty());
  EXPECT_TRUE(x.wPerguntas.isEmpty());
  EXPECT_FALSE(QDir(t.filePath(QStringLiteral("nao_existe"))).exists());
}
