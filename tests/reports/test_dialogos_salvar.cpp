// Every file the runner and the definition editor save goes through the one save dialog, which asks
// its questions while it is open, as a user meets them: "Não" to replacing a file leaves the dialog
// open with the name typed, and a name in a folder that does not exist is refused there; another name
// then is the file written, with its extension fixed, and the file said no to is left as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "editor_apoio.h"
#include "relatorio_apoio.h"
#include "test_support.h"

using namespace teste_editor;
using namespace teste_relatorio;

namespace {

// The user of the modal save dialog: types each name in turn into its name field and presses Save,
// noting after each whether the dialog stayed open and the name it shows; a dialog still open after
// the last name is cancelled.
class TUsuario_Dialogo {
 public:
  explicit TUsuario_Dialogo(QStringList wNomes) : wNomes_(std::move(wNomes)) {
    QObject::connect(&wTimer_, &QTimer::timeout, [this] { Passo(); });
    wTimer_.start(20);
  }
  struct TPasso {
    bool wAberto;
    QString wNome;
  };
  QList<TPasso> wPassos;
  QString wPasta;

 private:
  void Passo() {
    auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    wPasta = d->directory().absolutePath();
    auto *e = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    Capturar(*d);
    if (wNomes_.isEmpty() || !e) {
      d->reject();
      return;
    }
    // Into the focused name field, as a user types it; the completion popup, which this platform
    // cannot give the keyboard to, is left out.
    e->setCompleter(nullptr);
    e->setFocus();
    e->setText(wNomes_.takeFirst());
    QTest::keyClick(e, Qt::Key_Return);
    wPassos << TPasso{d->isVisible(), d->isVisible() ? e->text() : QString()};
  }

  // With QUADRIVO_CAPTURAS set, the dialog as it first shows, in the program's style sheet.
  void Capturar(QFileDialog &d) {
    const QString wDestino = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (wDestino.isEmpty() || wCapturado_) return;
    wCapturado_ = true;
    QFile f(teste::Pasta_Fixtures() + QStringLiteral("/../../resources/quadrivo.qss"));
    if (f.open(QIODevice::ReadOnly)) d.setStyleSheet(QString::fromUtf8(f.readAll()));
    QDir().mkpath(wDestino);
    QApplication::processEvents();
    d.grab().save(QDir(wDestino).filePath(
        QStringLiteral("dialogo_salvar_%1.png")
            .arg(QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name())
                     .section('/', -1))));
  }

  QStringList wNomes_;
  QTimer wTimer_;
  bool wCapturado_ = false;
};

struct TComando {
  const char *wNome;
  const char *wExtensao;  // of the file written
  // Prepares the screen and runs the save; wServicos is the screen's scripted dialog service.
  std::function<void(const QString &wPasta, std::function<void()> &wSalvar, TServicos_Teste *&wServicos)> wPreparar;
};

// The screens of the commands, kept for the test's length.
std::unique_ptr<TAmbiente> wRelatorio;
std::unique_ptr<TEditor> wEditor;

class Dialogos_Salvar : public testing::TestWithParam<TComando> {
 protected:
  void TearDown() override {
    wRelatorio.reset();
    wEditor.reset();
  }
};

TEST_P(Dialogos_Salvar, NaoVoltaAoDialogoEPastaInexistenteRecusada) {
  QTemporaryDir wCasa_Teste;
  const teste::TCasa_Temporaria wCasa(wCasa_Teste.path());
  ASSERT_TRUE(QDir(wCasa_Teste.path()).mkpath("Documents"));
  const QDir wDocumentos(wCasa_Teste.filePath("Documents"));
  const QString x = QString::fromLatin1(GetParam().wExtensao);
  QFile f(wDocumentos.filePath("existe" + x));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("antigo");
  f.close();

  std::function<void()> wSalvar;
  TServicos_Teste *s = nullptr;
  GetParam().wPreparar(wDocumentos.path(), wSalvar, s);
  ASSERT_TRUE(wSalvar && s);
  s->wDialogos.wVistos.clear();
  s->wDialogos.wRespostas = {false};
  TUsuario_Dialogo u({"existe", wDocumentos.filePath("nao_existe/novo"), "novo"});
  wSalvar();
  QApplication::processEvents();

  EXPECT_EQ(u.wPasta, wDocumentos.absolutePath());
  ASSERT_EQ(u.wPassos.size(), 3);
  // "Não": still open, with the name as typed (or as the dialog completes it to the listed file).
  EXPECT_TRUE(u.wPassos[0].wAberto);
  EXPECT_TRUE((QStringList{"existe", "existe" + x}).contains(u.wPassos[0].wNome)) << u.wPassos[0].wNome.toStdString();
  EXPECT_EQ(
      s->wDialogos.Textos(TTipo_Dialogo::Confirmacao),
      QStringList{"O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n" + wDocumentos.filePath("existe" + x)});
  // A folder that does not exist: refused by the dialog, which stays open.
  EXPECT_TRUE(u.wPassos[1].wAberto);
  EXPECT_EQ(s->wDialogos.Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("A pasta %1 não existe.\r\n\r\nEscolha uma pasta existente para o arquivo.")
                            .arg(QDir::toNativeSeparators(wDocumentos.filePath("nao_existe")))});
  // Another name: written with its extension, and said so; the old file is as it was.
  EXPECT_FALSE(u.wPassos[2].wAberto);
  EXPECT_TRUE(s->wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << s->wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  const QStringList wInformacoes = s->wDialogos.Textos(TTipo_Dialogo::Informacao);
  ASSERT_EQ(wInformacoes.size(), 1);
  EXPECT_TRUE(wInformacoes[0].endsWith(wDocumentos.filePath("novo" + x))) << wInformacoes[0].toStdString();
  EXPECT_GT(QFileInfo(wDocumentos.filePath("novo" + x)).size(), 0);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "antigo");
  EXPECT_EQ(wDocumentos.entryList(QDir::Files, QDir::Name), (QStringList{"existe" + x, "novo" + x}));
}

void Preparar_Relatorio(std::function<void()> &wSalvar, TServicos_Teste *&s, bool wPdf) {
  wRelatorio = std::make_unique<TAmbiente>();
  TAmbiente &a = *wRelatorio;
  const TPartes p = Partes(Relatorios_Teste()[2]);
  ASSERT_TRUE(a.wTela->Prepara_Tela(p.wTemplate, p.wQuerys, p.wParametros, p.wComentarios, -1));
  a.wTela->btExecutarClick();
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  a.wTela->wDialogo_Salvar = nullptr;
  s = &a.wServicos;
  wSalvar = [&a, wPdf] { wPdf ? a.wTela->btPDFClick() : a.wTela->btXLSClick(); };
}

void Preparar_Editor(std::function<void()> &wSalvar, TServicos_Teste *&s, const char *wComando) {
  wEditor = std::make_unique<TEditor>(false);
  TEditor &e = *wEditor;
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  e.wTela->wDialogo_Salvar = nullptr;
  s = &e.Servicos();
  const QString c = QString::fromLatin1(wComando);
  if (c == "btExportar") {
    ASSERT_TRUE(e.wTela->Selecionar(1));
    wSalvar = [&e] { e.wTela->btExportarClick(); };
    return;
  }
  ASSERT_TRUE(e.Alterar(1));
  if (c == "btpSalvar") {
    wSalvar = [&e] { e.wTela->btpSalvarClick(); };
  } else {
    e.W<QTabWidget>("pg_Template")->setCurrentIndex(1);
    wSalvar = [&e] { e.wTela->btSaveClick(); };
  }
}

INSTANTIATE_TEST_SUITE_P(
    Telas, Dialogos_Salvar,
    testing::Values(
        TComando{"Relatorio_PDF", ".PDF",
                 [](const QString &, auto &wSalvar, auto *&s) { Preparar_Relatorio(wSalvar, s, true); }},
        TComando{"Relatorio_Planilha", ".XLSx",
                 [](const QString &, auto &wSalvar, auto *&s) { Preparar_Relatorio(wSalvar, s, false); }},
        TComando{"Editor_Template", ".XLSx",
                 [](const QString &, auto &wSalvar, auto *&s) { Preparar_Editor(wSalvar, s, "btpSalvar"); }},
        TComando{"Editor_Script", ".SQL",
                 [](const QString &, auto &wSalvar, auto *&s) { Preparar_Editor(wSalvar, s, "btSave"); }},
        TComando{"Editor_MKZ", ".MKZ",
                 [](const QString &, auto &wSalvar, auto *&s) { Preparar_Editor(wSalvar, s, "btExportar"); }}),
    [](const auto &i) { return std::string(i.param.wNome); });

// A template is never saved as .xls: the name is refused in the dialog with the error, which stays
// open, and nothing is asked about an .xls file of that name.
class Dialogos_Salvar_Template : public testing::Test {
 protected:
  void TearDown() override { wEditor.reset(); }
};

TEST_F(Dialogos_Salvar_Template, XlsRecusadoNoDialogo) {
  QTemporaryDir wCasa_Teste;
  const teste::TCasa_Temporaria wCasa(wCasa_Teste.path());
  ASSERT_TRUE(QDir(wCasa_Teste.path()).mkpath("Documents"));
  const QDir wDocumentos(wCasa_Teste.filePath("Documents"));
  QFile f(wDocumentos.filePath("velho.xls"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  std::function<void()> wSalvar;
  TServicos_Teste *s = nullptr;
  Preparar_Editor(wSalvar, s, "btpSalvar");
  s->wDialogos.wVistos.clear();
  TUsuario_Dialogo u({"velho.xls"});
  wSalvar();
  ASSERT_EQ(u.wPassos.size(), 1);
  EXPECT_TRUE(u.wPassos[0].wAberto);
  EXPECT_EQ(s->wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(s->wDialogos.Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_EQ(QFileInfo(f).size(), 0);
}

}  // namespace
