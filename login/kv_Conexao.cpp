/*
 * The login screen shows either the login panel or the connection settings editor, and
 * Digita_Config switches between them. Leaving the editor resolves the edited parameters into the
 * connection parameters held by TAcoes_Conexao and rebuilds the database list; confirming also
 * writes them to the configuration envelope file first. FormCreate fills the type list, places the
 * buttons, shows the remember boxes the parameters allow, and reads the remembered login from a
 * .USR file beside the configuration. Connecting sets the back-end switches in the shared login
 * state, saves the remembered login and hands the prepared destination to TAcoes_Conexao.
 */
#include "login/kv_Conexao.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QIntValidator>
#include <QMimeData>
#include <QRegularExpressionValidator>

#include "login/kv_HTTP.h"
#include "servicos/kv_Servicos.h"
#include "ui_kv_Conexao.h"

namespace {

// Icons come from the desktop theme; a name the theme lacks leaves the button without an icon.
void Icone(QAbstractButton *wBotao, const char *wNome) { wBotao->setIcon(QIcon::fromTheme(QLatin1String(wNome))); }

// An empty editor gives no lines rather than the single empty line that split would return.
QStringList Linhas_Memo(const QPlainTextEdit *wMemo) {
  const QString wTexto = wMemo->toPlainText();
  if (wTexto.isEmpty()) return {};
  return wTexto.split(QLatin1Char('\n'));
}

}  // namespace

// wBuscar fetches a configuration by address. FormCreate runs last, once the widgets, validators,
// signals and stretches are set up.
TkvConexao::TkvConexao(TServicos &wServicos, TAcoes_Conexao &wAcoes, TBuscar_HTTP wBuscar, QWidget *parent)
    : QWidget(parent),
      wServicos(wServicos),
      wAcoes(wAcoes),
      wBuscar(std::move(wBuscar)),
      ui(std::make_unique<Ui::TkvConexao>()) {
  ui->setupUi(this);
  if (!this->wBuscar) this->wBuscar = [](const QString &wEndereco) { return Buscar_HTTP(wEndereco); };

  Icone(ui->btHelp, "help-browser");
  Icone(ui->btManual, "x-office-document");
  Icone(ui->btConfiguracoes, "preferences-system");
  Icone(ui->btCancelar, "dialog-cancel");
  Icone(ui->btConfirmar, "dialog-ok");
  Icone(ui->btClipboard, "edit-paste");
  Icone(ui->btAbrir, "document-open");
  // The port takes up to five digits and the timeout up to three; an empty field is also accepted,
  // since both patterns allow zero digits.
  ui->cf_Porta->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
  ui->cf_Timeout->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));

  connect(ui->btConectar, &QPushButton::clicked, this, &TkvConexao::btConectarClick);
  // Enter in the password field connects, the same as the button.
  connect(ui->edSenha, &QLineEdit::returnPressed, this, &TkvConexao::btConectarClick);
  connect(ui->btConfiguracoes, &QToolButton::clicked, this, &TkvConexao::btConfiguracoesClick);
  connect(ui->btCancelar, &QToolButton::clicked, this, &TkvConexao::btCancelarClick);
  connect(ui->btConfirmar, &QToolButton::clicked, this, &TkvConexao::btConfirmarClick);
  connect(ui->btAbrir, &QToolButton::clicked, this, &TkvConexao::btAbrirClick);
  connect(ui->btClipboard, &QToolButton::clicked, this, &TkvConexao::btClipboardClick);
  connect(ui->btHelp, &QToolButton::clicked, this, [this] { this->wAcoes.Mostrar_Ajuda(); });
  connect(ui->btManual, &QToolButton::clicked, this, [this] { this->wAcoes.Abrir_Manual(); });
  // Changing the type only switches which group of fields is visible.
  connect(ui->cf_Tipo_BD, &QComboBox::currentIndexChanged, this, &TkvConexao::cf_Tipo_BDChange);

  // The editor's rows stay at the top; the free space goes below them.
  if (auto *wEditor = qobject_cast<QVBoxLayout *>(ui->Config_Conteudo->layout()))
    wEditor->setStretch(wEditor->count() - 1, 1);
  // The login panel stands to the right of the background picture.
  if (auto *wCorpo = qobject_cast<QHBoxLayout *>(ui->ly_Corpo->layout())) {
    // Only the picture in slot 0 takes extra width.
    wCorpo->setStretch(0, 1);
    wCorpo->setStretch(1, 0);
    wCorpo->setStretch(2, 0);
  }

  FormCreate();
}

// Defaulted in this file, where ui_kv_Conexao.h makes Ui::TkvConexao a complete type for the
// unique_ptr to delete.
TkvConexao::~TkvConexao() = default;

QWidget *TkvConexao::Layout_Tela() const { return ui->Layout_Tela; }

QString TkvConexao::Nome_Usuario() const { return ui->edNome->text(); }
QString TkvConexao::Senha_Usuario() const { return ui->edSenha->text(); }

// Runs again after each confirmation. The type list is refilled only when it holds fewer than two
// entries, so a filled list keeps its items.
void TkvConexao::FormCreate() {
  if (ui->cf_Tipo_BD->count() < 2) {
    ui->cf_Tipo_BD->clear();
    ui->cf_Tipo_BD->addItems(Opcoes_Tipo_BD());
  }
  // Leaving edit mode here also resolves the configuration and rebuilds the database list.
  Digita_Config(false);
  Alinhar_Botoes(wServicos.Estado().wMascaras.wBotoes_Rodape);
  ui->btManual->setVisible(wAcoes.Manual_Visivel());
  // The boxes are cleared first; the remembered login may tick them again below.
  for (QCheckBox *wCaixa : {ui->ckNome, ui->ckSenha, ui->ckBanco}) wCaixa->setChecked(false);
  const TLista_Parametros &wConexao = wAcoes.Parametros_Conexao();
  // A remember box shows when its key is missing or set to "S"; any other value hides it.
  auto Visivel = [&](const QString &wChave) {
    const auto wValor = wConexao.Valor(wChave);
    return !wValor || *wValor == QLatin1String("S");
  };
  ui->ckNome->setVisible(Visivel(cf::Mem_Nome));
  ui->ckSenha->setVisible(Visivel(cf::Mem_Senha));
  ui->ckBanco->setVisible(Visivel(cf::Mem_Banco));
  const QFileInfo wArquivo(wAcoes.Pasta_Configuracao());
  // The remembered login sits beside the configuration file, with the same complete base name and
  // .USR; for "a/conf.cfg" that is "a/conf.USR".
  wConfig = wArquivo.dir().filePath(wArquivo.completeBaseName() + QStringLiteral(".USR"));
  Ler_Login_Memorizado();
}

// Moves Panel1 to the end of the screen's layout when wRodape is set, and to the top otherwise. It
// is removed first, so count() is the index just past the remaining items.
void TkvConexao::Alinhar_Botoes(bool wRodape) {
  auto *wLayout = static_cast<QVBoxLayout *>(ui->Layout_Tela->layout());
  wLayout->removeWidget(ui->Panel1);
  wLayout->insertWidget(wRodape ? wLayout->count() : 0, ui->Panel1);
}

// true shows the editor, filled from the editing parameters, without the background. false shows
// the login panel and recomputes the connection parameters and the database list.
void TkvConexao::Digita_Config(bool wModo) {
  wServicos.Aguarde(false);
  ui->ly_Corpo->setVisible(!wModo);
  ui->Layout1->setVisible(!wModo);
  ui->btConfiguracoes->setVisible(!wModo);
  ui->btConfirmar->setVisible(wModo);
  ui->btCancelar->setVisible(wModo);
  ui->Scroll_Config_Server->setVisible(wModo);
  if (wModo) {
    Carrega_Configuracao(wAcoes.Parametros_Edicao());
    // Called directly because setCurrentIndex emits no change signal when the index stays the
    // same, so the field groups would not be updated.
    cf_Tipo_BDChange();
    wAcoes.Mostrar_Fundo(false);
  } else {
    wAcoes.Mostrar_Fundo(true);
    Aplicar_Configuracao();
    Monta_Bancos();
  }
}

// Resolver_Configuracao may fetch through wBuscar. On failure the error is shown and the
// connection parameters keep their previous value.
bool TkvConexao::Aplicar_Configuracao() {
  const TResultado<TLista_Parametros> wResultado =
      Resolver_Configuracao(wAcoes.Parametros_Edicao(), wAcoes.Cifra(), wBuscar);
  if (!wResultado) {
    wServicos.Erro(wResultado.wErro);
    return false;
  }
  wAcoes.Parametros_Conexao() = *wResultado;
  return true;
}

// The current selection is read before the combo is cleared, so ::Monta_Bancos can use it for the
// new list; its result also sets test mode.
void TkvConexao::Monta_Bancos() {
  const TBancos wBancos = ::Monta_Bancos(wAcoes.Parametros_Conexao(), ui->cbBanco->currentIndex());
  ui->cbBanco->clear();
  ui->cbBanco->addItems(wBancos.wEntradas);
  ui->cbBanco->setCurrentIndex(wBancos.wSelecionado);
  wServicos.Estado().wModo_Testes = wBancos.wModo_Testes;
}

// An exception is shown as c08 and leaves the fields already set before the throw in place.
void TkvConexao::Carrega_Configuracao(const TLista_Parametros &wParametros) {
  try {
    const TConfiguracao_Conexao wValores = Configuracao_De_Lista(wParametros);
    ui->cf_Tipo_BD->setCurrentIndex(wValores.wTipo_BD);
    ui->cf_Servidor->setText(wValores.wServidor);
    ui->cf_Porta->setText(wValores.wPorta);
    ui->cf_Usuario->setText(wValores.wUsuario);
    ui->cf_Senha->setText(wValores.wSenha);
    ui->cf_Schema->setText(wValores.wSchema);
    ui->cf_Bancos->setPlainText(wValores.wBancos.join(QLatin1Char('\n')));
    ui->cf_Configuracoes->setPlainText(wValores.wConfiguracoes.join(QLatin1Char('\n')));
    ui->cf_Timeout->setText(wValores.wTimeout);
    ui->cf_Mem_Nome->setChecked(wValores.wMem_Nome);
    ui->cf_Mem_Senha->setChecked(wValores.wMem_Senha);
    ui->cf_Mem_Banco->setChecked(wValores.wMem_Banco);
    ui->cf_Config_HTTP->setText(wValores.wConfig_HTTP);
    ui->cf_Config_Disk->setText(wValores.wConfig_Disk);
    ui->cf_Config_Key->setPlainText(wValores.wConfig_Key.join(QLatin1Char('\n')));
  } catch (const std::exception &wErro) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a recuperação da configuração (c08):") +
                   QString::fromStdString(wErro.what()));
  }
}

// The reverse of Carrega_Configuracao: each memo becomes one list item per line, and an empty memo
// gives an empty list.
TConfiguracao_Conexao TkvConexao::Valores_Editor() const {
  TConfiguracao_Conexao wValores;
  wValores.wTipo_BD = ui->cf_Tipo_BD->currentIndex();
  wValores.wServidor = ui->cf_Servidor->text();
  wValores.wPorta = ui->cf_Porta->text();
  wValores.wUsuario = ui->cf_Usuario->text();
  wValores.wSenha = ui->cf_Senha->text();
  wValores.wSchema = ui->cf_Schema->text();
  wValores.wBancos = Linhas_Memo(ui->cf_Bancos);
  wValores.wConfiguracoes = Linhas_Memo(ui->cf_Configuracoes);
  wValores.wTimeout = ui->cf_Timeout->text();
  wValores.wMem_Nome = ui->cf_Mem_Nome->isChecked();
  wValores.wMem_Senha = ui->cf_Mem_Senha->isChecked();
  wValores.wMem_Banco = ui->cf_Mem_Banco->isChecked();
  wValores.wConfig_HTTP = ui->cf_Config_HTTP->text();
  wValores.wConfig_Disk = ui->cf_Config_Disk->text();
  wValores.wConfig_Key = Linhas_Memo(ui->cf_Config_Key);
  return wValores;
}

// Only a successful write replaces both the editing and the connection parameters.
// Aplicar_Configuracao then recomputes the connection parameters either way; if it fails, the
// editor stays open.
void TkvConexao::btConfirmarClick() {
  const TLista_Parametros wLista = Lista_Configuracao(Valores_Editor());
  const TStatus wErro = Gravar_Arquivo_Envelope(wAcoes.Pasta_Configuracao(), wAcoes.Cifra(), wLista);
  if (!wErro) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação da configuração (c07):") + wErro.wErro);
  } else {
    wAcoes.Parametros_Edicao() = wLista;
    wAcoes.Parametros_Conexao() = wLista;
  }
  if (!Aplicar_Configuracao()) return;  // the editor stays open
  Monta_Bancos();
  // FormCreate leaves edit mode and re-reads the remember boxes and the remembered login under the
  // new settings.
  FormCreate();
}

// Indexes 1 to 7 show the server fields, 8 the HTTP address, 9 the pasted key and 10 the disk
// file; 0 or any other index shows none of them.
void TkvConexao::cf_Tipo_BDChange() {
  const int wTipo = ui->cf_Tipo_BD->currentIndex();
  ui->ly_cf_Definicoes->setVisible(wTipo >= 1 && wTipo <= 7);
  ui->ly_cf_Config_HTTP->setVisible(wTipo == 8);
  ui->ly_cf_Config_Key->setVisible(wTipo == 9);
  ui->ly_cf_Config_Disk->setVisible(wTipo == 10);
}

// A cancelled dialog gives an empty name and changes nothing.
void TkvConexao::btAbrirClick() {
  const QString wArquivo =
      QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Todos os arquivos (*.*)"));
  if (wArquivo.isEmpty()) return;
  if (QFileInfo::exists(wArquivo))
    ui->cf_Config_Disk->setText(wArquivo);
  else
    wServicos.Erro(QStringLiteral("Não foi possível localizar o arquivo selecionado"));
}

void TkvConexao::btClipboardClick() {
  // Only text replaces the key; an empty clipboard or one without text leaves it unchanged.
  const QMimeData *wDados = QGuiApplication::clipboard()->mimeData();
  if (wDados && wDados->hasText()) ui->cf_Config_Key->setPlainText(wDados->text());
}

// A read error is shown as c09, and a missing envelope leaves the fields as they are. The database
// index is applied only when it is below the combo's count.
void TkvConexao::Ler_Login_Memorizado() {
  const TResultado<std::optional<TLista_Parametros>> wLido = Ler_Arquivo_Envelope(wConfig, wAcoes.Cifra());
  if (!wLido) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante leitura dos dados do usuário (c09):") + wLido.wErro);
    return;
  }
  if (!wLido->has_value()) return;
  const TLogin_Memorizado wLogin = Login_De_Lista(**wLido);
  ui->ckNome->setChecked(wLogin.wMem_Usuario);
  ui->ckSenha->setChecked(wLogin.wMem_Senha);
  ui->ckBanco->setChecked(wLogin.wMem_Banco);
  if (wLogin.wMem_Usuario) ui->edNome->setText(wLogin.wUsuario);
  if (wLogin.wMem_Senha) ui->edSenha->setText(wLogin.wSenha);
  if (wLogin.wMem_Banco && wLogin.wBanco < ui->cbBanco->count()) ui->cbBanco->setCurrentIndex(wLogin.wBanco);
}

// Clears the password unless it equals the one remembered in the .USR file with its box ticked; a
// read failure counts as not remembered.
void TkvConexao::Esquecer_Senha_Nao_Memorizada() {
  bool wGuardada = false;
  const TResultado<std::optional<TLista_Parametros>> wLido = Ler_Arquivo_Envelope(wConfig, wAcoes.Cifra());
  if (wLido && wLido->has_value()) {
    const TLogin_Memorizado wLogin = Login_De_Lista(**wLido);
    wGuardada = wLogin.wMem_Senha && wLogin.wSenha == ui->edSenha->text();
  }
  if (!wGuardada) ui->edSenha->clear();
}

void TkvConexao::Gravar_Login_Memorizado() {
  TLogin_Memorizado wLogin;
  // A box counts when it is ticked and visible (isVisibleTo: the screen itself may be hidden).
  wLogin.wMem_Usuario = ui->ckNome->isChecked() && ui->ckNome->isVisibleTo(ui->Layout_Tela);
  wLogin.wMem_Senha = ui->ckSenha->isChecked() && ui->ckSenha->isVisibleTo(ui->Layout_Tela);
  wLogin.wMem_Banco = ui->ckBanco->isChecked() && ui->ckBanco->isVisibleTo(ui->Layout_Tela);
  // Fields whose box does not count keep TLogin_Memorizado's defaults.
  if (wLogin.wMem_Usuario) wLogin.wUsuario = ui->edNome->text();
  if (wLogin.wMem_Senha) wLogin.wSenha = ui->edSenha->text();
  if (wLogin.wMem_Banco) wLogin.wBanco = ui->cbBanco->currentIndex();
  // The whole remembered login is rewritten each time. A write failure is shown as c06 but does
  // not stop the connection that called it.
  const TStatus wErro = Gravar_Arquivo_Envelope(wConfig, wAcoes.Cifra(), Lista_Login(wLogin));
  if (!wErro)
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação dos dados do usuário (c06):") +
                   wErro.wErro);
}

void TkvConexao::btConectarClick() {
  TEstado_Login &wEstado = wServicos.Estado();
  const TLista_Parametros &wConexao = wAcoes.Parametros_Conexao();
  QStringList wBancos;
  // Every database name in the combo is passed to Preparar_Conexao together with the selected
  // index.
  for (int i = 0; i < ui->cbBanco->count(); ++i) wBancos << ui->cbBanco->itemText(i);
  const TResultado<TDestino_Conexao> wDestino =
      Preparar_Conexao(wConexao, ui->edNome->text(), ui->edSenha->text(), wBancos, ui->cbBanco->currentIndex());
  // The back-end switches are set before the checks, as the button always did.
  const std::optional<int> wTipo = Tipo_BD(wConexao);
  // All three switches are reset first, so nothing from an earlier attempt remains.
  wEstado.wModo_UniDAC = false;
  wEstado.wModo_Testes = true;
  wEstado.wModo_Corvantine = false;
  // Type 1 is host-product mode; 2, 4, 5 and 7 set UniDAC; 3 and 6 only clear test mode. With no
  // type, or any other value, test mode stays on.
  if (wTipo) {
    if (*wTipo == 1) {
      wEstado.wModo_Testes = false;
      wEstado.wModo_Corvantine = true;
      wEstado.wLabels_Carregados = false;
    } else if (*wTipo == 2 || *wTipo == 4 || *wTipo == 5 || *wTipo == 7) {
      wEstado.wModo_UniDAC = true;
      wEstado.wModo_Testes = false;
    } else if (*wTipo == 3 || *wTipo == 6) {
      wEstado.wModo_Testes = false;
    }
  }
  // The switches stay set even when preparing fails.
  if (!wDestino) {
    wServicos.Erro(wDestino.wErro);
    return;
  }
  // Preparar_Conexao may choose another database; the combo follows it, so the remembered index is
  // the one connected.
  if (wDestino->wBanco_Selecionado != ui->cbBanco->currentIndex())
    ui->cbBanco->setCurrentIndex(wDestino->wBanco_Selecionado);
  wServicos.Aguarde(true);
  wEstado.wSchema = wDestino->wSchema;
  // The login is remembered before Iniciar_Login, so it is saved even if the login then fails.
  Gravar_Login_Memorizado();
  wAcoes.Iniciar_Login(*wDestino);
}
