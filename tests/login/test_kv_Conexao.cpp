// The connection screen on its own: settings editor, rows by choice, remembered login, checks.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "login/kv_Conexao.h"
#include "test_servicos.h"

namespace {

// Stands in for the host of the screen: it hands out the lists, path and cipher it holds, counts
// help requests, records the background flag, and collects the destinations of Iniciar_Login
// instead of logging in.
class TAcoes_Teste : public TAcoes_Conexao {
 public:
  TLista_Parametros &Parametros_Edicao() override { return wEdicao; }
  TLista_Parametros &Parametros_Conexao() override { return wConexao; }
  // Returns wArquivo, the Quadrivo.ZXF file path set in SetUp; the remembered-login file
  // Quadrivo.USR is looked for in the same temporary folder.
  QString Pasta_Configuracao() const override { return wArquivo; }
  const TCifra &Cifra() const override { return wCifra; }
  void Mostrar_Ajuda() override { ++wAjudas; }
  void Abrir_Manual() override {}
  bool Manual_Visivel() const override { return false; }
  void Mostrar_Fundo(bool wMostrar) override { wFundo = wMostrar; }
  void Iniciar_Login(const TDestino_Conexao &wDestino) override { wDestinos << wDestino; }

  TLista_Parametros wEdicao, wConexao;
  QString wArquivo;
  TCifra wCifra{QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNMQWERTY")};
  int wAjudas = 0;
  // Starts true, so a screen that hides the background is seen to set it false.
  bool wFundo = true;
  QList<TDestino_Conexao> wDestinos;
};

class Conexao : public ::testing::Test {
 protected:
  void SetUp() override { wAcoes.wArquivo = QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.ZXF")); }
  // The fetcher always fails with "sem rede", so no choice on the screen can reach the network.
  std::unique_ptr<TkvConexao> Criar() {
    auto wTela = std::make_unique<TkvConexao>(wServicos, wAcoes, [](const QString &) {
      return TResultado<QByteArray>::Falha(QStringLiteral("sem rede"));
    });
    // Embedded as the main window does: the root widget in a container of ours.
    wJanela = std::make_unique<QWidget>();
    wJanela->resize(1024, 773);
    auto *wLayout = new QVBoxLayout(wJanela.get());
    wLayout->setContentsMargins(0, 0, 0, 0);
    // The screen is shown inside a sized, visible window, because the isVisible checks in the
    // tests only hold for widgets that are shown.
    wLayout->addWidget(wTela->Layout_Tela());
    wJanela->show();
    return wTela;
  }
  template <class T>
  T *Filho(TkvConexao &wTela, const char *wNome) {
    auto *wFilho = wTela.Layout_Tela()->findChild<T *>(QLatin1String(wNome));
    EXPECT_NE(wFilho, nullptr) << wNome;
    return wFilho;
  }
  // Saves a picture of the screen when QUADRIVO_CAPTURAS names a folder.
  void Capturar(TkvConexao &wTela, const QString &wNome) {
    const QString wPasta_Capturas = qEnvironmentVariable("QUADRIVO_CAPTURAS");
    if (wPasta_Capturas.isEmpty()) return;
    // Pending layout and paint events are processed first, so that grab captures the screen as it
    // now stands.
    QCoreApplication::processEvents();
    wTela.Layout_Tela()->grab().save(QDir(wPasta_Capturas).filePath(wNome + QStringLiteral(".png")));
  }

  std::unique_ptr<QWidget> wJanela;
  QTemporaryDir wPasta;
  TServicos_Teste wServicos;
  TAcoes_Teste wAcoes;
};

// Opening the settings hides the background and the login panel (Layout1), and swaps the settings
// button for the confirm button.
TEST_F(Conexao, EditorShowsTheRowsOfTheChoice) {
  auto wTela = Criar();
  auto *wTipo = Filho<QComboBox>(*wTela, "cf_Tipo_BD");
  ASSERT_EQ(wTipo->count(), 11);
  EXPECT_EQ(wTipo->itemText(0), QStringLiteral("Versão de testes"));
  EXPECT_EQ(wTipo->itemText(10), QStringLiteral("Usar arquivo de configuração"));
  wTela->btConfiguracoesClick();
  EXPECT_FALSE(wAcoes.wFundo);
  EXPECT_TRUE(Filho<QWidget>(*wTela, "Scroll_Config_Server")->isVisible());
  EXPECT_FALSE(Filho<QWidget>(*wTela, "Layout1")->isVisible());
  EXPECT_TRUE(Filho<QWidget>(*wTela, "btConfirmar")->isVisible());
  EXPECT_FALSE(Filho<QWidget>(*wTela, "btConfiguracoes")->isVisible());
  const char *wLinhas[] = {"ly_cf_Definicoes", "ly_cf_Config_HTTP", "ly_cf_Config_Key", "ly_cf_Config_Disk"};
  for (int wEscolha = 0; wEscolha < 11; ++wEscolha) {
    wTipo->setCurrentIndex(wEscolha);
    // Choices 1 to 7 show the definitions row, 8 the HTTP row, 9 the key row and 10 the disk row;
    // choice 0 shows none of the four.
    const bool wEsperado[] = {wEscolha >= 1 && wEscolha <= 7, wEscolha == 8, wEscolha == 9, wEscolha == 10};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Filho<QWidget>(*wTela, wLinhas[i])->isVisible(), wEsperado[i]) << wEscolha;
    EXPECT_TRUE(Filho<QWidget>(*wTela, "ly_cf_Tipo_BD")->isVisible());
    // Picture names are zero-padded to two digits: choice 3 gives "conexao_editor_03".
    Capturar(*wTela, QStringLiteral("conexao_editor_%1").arg(wEscolha, 2, 10, QLatin1Char('0')));
  }
  // Cancel brings back the background and the login panel.
  wTela->btCancelarClick();
  EXPECT_TRUE(wAcoes.wFundo);
  EXPECT_TRUE(Filho<QWidget>(*wTela, "Layout1")->isVisible());
  Capturar(*wTela, QStringLiteral("conexao_login"));
}

TEST_F(Conexao, EditorSavesAndReloads) {
  auto wTela = Criar();
  wTela->btConfiguracoesClick();
  Filho<QComboBox>(*wTela, "cf_Tipo_BD")->setCurrentIndex(5);
  // keyClicks types character by character, the way a user does, while setText fills a field in
  // one step; the test uses both.
  QTest::keyClicks(Filho<QLineEdit>(*wTela, "cf_Servidor"), QStringLiteral("db.empresa"));
  Filho<QLineEdit>(*wTela, "cf_Porta")->setText(QStringLiteral("5432"));
  QTest::keyClicks(Filho<QLineEdit>(*wTela, "cf_Usuario"), QStringLiteral("quadrivo"));
  Filho<QPlainTextEdit>(*wTela, "cf_Bancos")->setPlainText(QStringLiteral("vendas\nrh 2024"));
  Filho<QCheckBox>(*wTela, "cf_Mem_Senha")->setChecked(false);
  wTela->btConfirmarClick();
  EXPECT_TRUE(wServicos.wDialogos.wVistos.isEmpty());
  ASSERT_TRUE(QFile::exists(wAcoes.wArquivo));
  // The saved list has 15 lines whatever was filled in.
  EXPECT_EQ(wAcoes.wEdicao.Linhas().size(), 15);
  // One database per line becomes a comma-separated value, and the name with a space is quoted:
  // "vendas\nrh 2024" becomes vendas,"rh 2024".
  EXPECT_EQ(wAcoes.wEdicao.Valor(QStringLiteral("cf_Bancos")), QStringLiteral("vendas,\"rh 2024\""));
  EXPECT_EQ(wAcoes.wEdicao.Valor(QStringLiteral("cf_Mem_Senha")), QStringLiteral("F"));
  // Back on the login panel, with the two databases and the password box hidden.
  EXPECT_TRUE(Filho<QWidget>(*wTela, "Layout1")->isVisible());
  auto *wBanco = Filho<QComboBox>(*wTela, "cbBanco");
  ASSERT_EQ(wBanco->count(), 2);
  EXPECT_EQ(wBanco->itemText(1), QStringLiteral("rh 2024"));
  // With password memory off ("F"), the login panel hides the remember-password box but keeps the
  // remember-name box.
  EXPECT_FALSE(Filho<QCheckBox>(*wTela, "ckSenha")->isVisible());
  EXPECT_TRUE(Filho<QCheckBox>(*wTela, "ckNome")->isVisible());
  // The file reads back into the same list.
  const auto wLido = Ler_Arquivo_Envelope(wAcoes.wArquivo, wAcoes.wCifra);
  ASSERT_TRUE(wLido.Ok() && wLido->has_value());
  EXPECT_EQ(**wLido, wAcoes.wEdicao);
  // Reopened, the editor shows what was saved.
  wTela->btConfiguracoesClick();
  EXPECT_EQ(Filho<QComboBox>(*wTela, "cf_Tipo_BD")->currentIndex(), 5);
  EXPECT_EQ(Filho<QLineEdit>(*wTela, "cf_Servidor")->text(), QStringLiteral("db.empresa"));
  EXPECT_EQ(Filho<QPlainTextEdit>(*wTela, "cf_Bancos")->toPlainText(), QStringLiteral("vendas\nrh 2024"));
  EXPECT_FALSE(Filho<QCheckBox>(*wTela, "cf_Mem_Senha")->isChecked());
}

TEST_F(Conexao, ConfirmWithAKeyOfAnotherTagKeepsTheEditorOpen) {
  auto wTela = Criar();
  wTela->btConfiguracoesClick();
  // Choice 9 takes a pasted key; this text is encrypted with the screen's cipher, but its leading
  // six characters are not the tag the screen accepts, so confirming shows c11 and the editor
  // stays open.
  Filho<QComboBox>(*wTela, "cf_Tipo_BD")->setCurrentIndex(9);
  Filho<QPlainTextEdit>(*wTela, "cf_Config_Key")
      ->setPlainText(*wAcoes.wCifra.Encrypt(QStringLiteral("XXXXXXcf_Tipo_BD=5\r\n")));
  wTela->btConfirmarClick();
  EXPECT_EQ(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro),
            QStringList{QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c11).")});
  EXPECT_TRUE(Filho<QWidget>(*wTela, "Scroll_Config_Server")->isVisible());
}

TEST_F(Conexao, ClipboardPastesTheKey) {
  auto wTela = Criar();
  wTela->btConfiguracoesClick();
  Filho<QComboBox>(*wTela, "cf_Tipo_BD")->setCurrentIndex(9);
  // Newlines in the clipboard text survive into the key box unchanged.
  QGuiApplication::clipboard()->setText(QStringLiteral("QUJD\nREVG"));
  QTest::mouseClick(Filho<QToolButton>(*wTela, "btClipboard"), Qt::LeftButton);
  EXPECT_EQ(Filho<QPlainTextEdit>(*wTela, "cf_Config_Key")->toPlainText(), QStringLiteral("QUJD\nREVG"));
}

TEST_F(Conexao, RememberedLogin) {
  // Type 6 with databases a, b and c, and password memory off.
  wAcoes.wEdicao = wAcoes.wConexao =
      TLista_Parametros({QStringLiteral("cf_Tipo_BD=6"), QStringLiteral("cf_Servidor=http://srv"),
                         QStringLiteral("cf_Bancos=a,b,c"), QStringLiteral("cf_Mem_Senha=F")});
  {
    auto wTela = Criar();
    ASSERT_FALSE(Filho<QCheckBox>(*wTela, "ckSenha")->isVisible());
    QTest::keyClicks(Filho<QLineEdit>(*wTela, "edNome"), QStringLiteral("Ana"));
    QTest::keyClicks(Filho<QLineEdit>(*wTela, "edSenha"), QStringLiteral("segredo"));
    Filho<QComboBox>(*wTela, "cbBanco")->setCurrentIndex(2);
    Filho<QCheckBox>(*wTela, "ckNome")->setChecked(true);
    // The box is hidden by cf_Mem_Senha=F, so checking it does not make the password be
    // remembered.
    Filho<QCheckBox>(*wTela, "ckSenha")->setChecked(true);  // hidden: does not count
    Filho<QCheckBox>(*wTela, "ckBanco")->setChecked(true);
    QTest::mouseClick(Filho<QPushButton>(*wTela, "btConectar"), Qt::LeftButton);
    ASSERT_EQ(wAcoes.wDestinos.size(), 1);
    EXPECT_EQ(wAcoes.wDestinos[0].wServidor, QStringLiteral("http://srv/c"));
    EXPECT_EQ(wServicos.wEstado.wSchema, QStringLiteral("c"));
    EXPECT_FALSE(wServicos.wEstado.wModo_Testes);
    EXPECT_FALSE(wServicos.wEstado.wModo_UniDAC);
  }
  const QString wUsr = QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.USR"));
  const auto wLido = Ler_Arquivo_Envelope(wUsr, wAcoes.wCifra);
  ASSERT_TRUE(wLido.Ok() && wLido->has_value());
  // It may hold a password: only its owner reads it.
  EXPECT_EQ(QFileInfo(wUsr).permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  // The hidden checked box was still saved as "N", and no SENHA entry was written.
  EXPECT_EQ((*wLido)->Valor(QStringLiteral("MEM_SENHA")), QStringLiteral("N"));
  EXPECT_FALSE((*wLido)->Possui(QStringLiteral("SENHA")));
  // A new screen fills in the name, the database index and the name box from the file, and leaves
  // the password empty.
  auto wTela = Criar();
  EXPECT_EQ(Filho<QLineEdit>(*wTela, "edNome")->text(), QStringLiteral("Ana"));
  EXPECT_TRUE(Filho<QLineEdit>(*wTela, "edSenha")->text().isEmpty());
  EXPECT_EQ(Filho<QComboBox>(*wTela, "cbBanco")->currentIndex(), 2);
  EXPECT_TRUE(Filho<QCheckBox>(*wTela, "ckNome")->isChecked());
  EXPECT_FALSE(Filho<QCheckBox>(*wTela, "ckSenha")->isChecked());
}

TEST_F(Conexao, UnreadableRememberedLoginIsReported) {
  QFile wArquivo(QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo.USR")));
  ASSERT_TRUE(wArquivo.open(QIODevice::WriteOnly));
  // Plain text where an envelope is expected, so reading it at startup must fail.
  wArquivo.write("nao e cifra\r\n");
  wArquivo.close();
  auto wTela = Criar();
  // The failure is reported once, as an error dialog, while the screen is being built.
  const QStringList wErros = wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_TRUE(wErros[0].startsWith(QStringLiteral("Ocorreu o erro abaixo durante leitura dos dados do usuário (c09):")));
}

TEST_F(Conexao, ChecksStopTheConnection) {
  // Type 2 with no server address.
  wAcoes.wEdicao = wAcoes.wConexao = TLista_Parametros({QStringLiteral("cf_Tipo_BD=2")});
  auto wTela = Criar();
  // The click is stopped by the c01 check, so no destination reaches Iniciar_Login.
  QTest::mouseClick(Filho<QPushButton>(*wTela, "btConectar"), Qt::LeftButton);
  EXPECT_EQ(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro),
            QStringList{QStringLiteral("Ainda não foi cadastrado o endereço do servidor (c01)")});
  EXPECT_TRUE(wAcoes.wDestinos.isEmpty());
  // The switches were set before the check.
  EXPECT_TRUE(wServicos.wEstado.wModo_UniDAC);
  EXPECT_FALSE(wServicos.wEstado.wModo_Testes);
}

TEST_F(Conexao, HelpButtonOpensTheHelpPanel) {
  auto wTela = Criar();
  QTest::mouseClick(Filho<QToolButton>(*wTela, "btHelp"), Qt::LeftButton);
  // A single click calls Mostrar_Ajuda exactly once.
  EXPECT_EQ(wAcoes.wAjudas, 1);
}

}  // namespace
