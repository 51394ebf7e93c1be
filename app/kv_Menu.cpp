/*
 * Hosts the main window. It builds the login screen and the module screens into stacked
 * containers, shows one container at a time over the menu bar sbMenu, and turns clicks on menu
 * items into module entries through a table of member pointers. FormCreate first takes a lock on
 * the product folder; only when it holds the lock does it read the key, the settings and the
 * masks, compose the help text and create the modules. Dialogs go through a service that is either
 * passed in or owned by the window. The overlay, Timer1 and which containers are visible form the
 * state that login, navigation and closing all change.
 */
#include "app/kv_Menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLockFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QUrl>
#include <stdexcept>

#include "app/kv_Aguarde.h"
#include "app/kv_Aparencia.h"
#include "app/kv_Dialogos_Qt.h"
#include "banco_teste/kv_Teste.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "data/kv_Versao.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Mascaras.h"
#include "formatos/kv_Pastas.h"
#include "login/kv_Conexao.h"
#include "login/kv_Configuracao.h"
#include "login/kv_Usuarios.h"
#include "reports/kv_Arquivos.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Imagens.h"
#include "reports/kv_Relatorio.h"
#include "sql/kv_SQL.h"
#include "ui_kv_Menu.h"

namespace {

// Draws an icon of the desktop's theme, or nothing when the theme lacks it.
QPixmap Icone_Tema(const QString &wNome, const QSize &wTamanho) { return QIcon::fromTheme(wNome).pixmap(wTamanho); }

}  // namespace

// A null dialog service is replaced by a TDialogos_Qt owned by this window, and wDialogos then
// points at that owned object.
TkvMenu::TkvMenu(TServico_Dialogos *wDialogos, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TkvMenu>()), wDialogos(wDialogos) {
  Q_INIT_RESOURCE(app);
  // Without a desktop session there is no icon theme, and no search path to the system's icon
  // folders either: use the theme the program is shipped with, from the data folders.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Papirus"));
  QStringList wPastas_Icones = QIcon::themeSearchPaths();
  // Appends each existing icons folder under the generic data locations once, keeping the search
  // paths already set.
  for (const QString &wDados : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString wIcones = QDir(wDados).filePath(QStringLiteral("icons"));
    if (!wPastas_Icones.contains(wIcones) && QFileInfo(wIcones).isDir()) wPastas_Icones << wIcones;
  }
  QIcon::setThemeSearchPaths(wPastas_Icones);
  if (!this->wDialogos) {
    wDialogos_Proprios = std::make_unique<TDialogos_Qt>(this);
    this->wDialogos = wDialogos_Proprios.get();
  }
  ui->setupUi(this);
  // One style sheet for every screen the window hosts (palette, button bars, headings).
  QFile wEstilo(QStringLiteral(":/quadrivo.qss"));
  // A missing or unreadable resource leaves the window without a style sheet and reports no error.
  if (wEstilo.open(QIODevice::ReadOnly)) setStyleSheet(QString::fromUtf8(wEstilo.readAll()));
  FormCreate();
}

// The modules go first; their root widgets belong to our containers and go with the window.
TkvMenu::~TkvMenu() = default;

// Fixed list of module containers. FormCreate raises them in this order, and Ocultar_Layouts and
// Algum_Modulo_Visivel walk the same list.
QList<QWidget *> TkvMenu::Containers() const {
  return {ui->Layout_Conexao,  ui->Layout_Usuarios,  ui->Layout_Definicao, ui->Layout_Imagens,
          ui->Layout_Arquivos, ui->Layout_Relatorio, ui->Layout_SQL,       ui->Layout_Configuracao};
}

// Order matters here. The folder lock must be held before the key and the files in the product
// folder are read. The modules must exist before their primary icons are lightened and the
// connection screen is shown. If the lock fails, the method returns early with no modules created
// and wPasta_Em_Uso set, which closeEvent checks first.
void TkvMenu::FormCreate() {
  // Login state and window.
  wEstado = TEstado_Login{};
  wEstado.wLabels_Carregados = false;
  ui->Im_Quadrivo->show();
  setWindowTitle(QStringLiteral("Quadrivo"));
  resize(1024, 823);
  wWindows = wmacOS = wiOS = wQuarta_Plataforma = false;
  wEstado.wRegras = TRegras_Senha{};
  wEstado.wMascaras.wBotoes_Rodape = false;

  // The manual lies beside the program.
  wPasta_Manual = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Quadrivo.pdf"));
  ui->mn_Manual->setVisible(QFileInfo::exists(wPasta_Manual));
#if defined(Q_OS_WIN)
  wWindows = true;
#elif defined(Q_OS_MACOS)
  wmacOS = true;
#else
  wQuarta_Plataforma = true;
#endif

  // These filters redraw the background picture when the label is resized and when the connection
  // screen comes or goes.
  ui->Im_Quadrivo->installEventFilter(this);
  ui->Layout_Conexao->installEventFilter(this);
  ui->sbMenu->hide();
  // Containers are opaque, so a module screen covers the menu screen under it.
  for (QWidget *wContainer : Containers()) {
    // The connection container stays transparent so the background picture behind it shows
    // through; every other container fills its own background.
    wContainer->setAutoFillBackground(wContainer != ui->Layout_Conexao);
    wContainer->raise();
  }
  ui->pnHelp->raise();
  // Created after the containers are raised, so as the newest child it stacks above them;
  // showEvent raises it again on each show.
  imgAguarde = new TAguarde(this);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  // Iniciar_Login starts this timer, and Timer1Timer stops it as its first step.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TkvMenu::Timer1Timer);
  Ocultar_Layouts(false);
  ui->pnHelp->hide();
  ui->Texto_Aviso->hide();
  ui->lbVersao->setText(QStringLiteral("V.%1 (%2)").arg(Versao_Programa(), Plataforma_Compilacao()));
  ui->btContinuar->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
  connect(ui->btContinuar, &QToolButton::clicked, this, &TkvMenu::btContinuarClick);

  wParametros_Edicao = TLista_Parametros();
  wParametros_Conexao = TLista_Parametros();

  // Paths: the product folder, created when missing; the installation's cipher key lives there.
  wPasta_Produto = ::Pasta_Produto();
  Garantir_Pasta(wPasta_Produto);
  // One program at a time on a product folder: two would overwrite each other's test tables and
  // settings. The second says so and opens nothing.
  TTrava_Pasta wTrava = Travar_Pasta(wPasta_Produto);
  // Moving the lock into a member keeps the folder locked until the window is destroyed.
  wTrava_Pasta = std::move(wTrava.wTrava);
  if (!wTrava_Pasta) {
    wPasta_Em_Uso = true;
    // wEm_Uso separates a folder held by another running instance from a lock that failed for some
    // other reason, which wErro describes.
    if (wTrava.wEm_Uso)
      Erro(
          QStringLiteral("A pasta de dados abaixo já está em uso por outro Quadrivo aberto neste computador:\r\n\r\n") +
          QDir::toNativeSeparators(wPasta_Produto) +
          QStringLiteral("\r\n\r\nFeche o outro programa antes de abrir este."));
    else
      Erro(QStringLiteral("Não foi possível usar a pasta de dados abaixo: %1.\r\n\r\n").arg(wTrava.wErro) +
           QDir::toNativeSeparators(wPasta_Produto));
    return;
  }
  // A failure to read the key is reported but does not stop construction; in that case rmCrypt is
  // given no key here.
  Definir_Chave();
  wPasta_Definicoes_Mascara = QDir(wPasta_Produto).filePath(QStringLiteral("Quadrivo.MSK"));
  wPasta_Configuracao = QDir(wPasta_Produto).filePath(QStringLiteral("Quadrivo.ZXF"));

  Ler_Arquivo_Configuracao();
  Compor_Ajuda();
  Ler_Arquivo_Mascaras();
  Preparar_Itens_Menu();
  Criar_Modulos();
  Clarear_Icones_Primarios(this);

  ui->Layout_Conexao->show();
}

void TkvMenu::Definir_Chave() {
  const TResultado<QString> wChave = Chave_Instalacao(wPasta_Produto);
  if (!wChave) {
    Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura da chave de criptografia desta instalação (M04):"
                        "\r\n\r\n") +
         wChave.wErro);
    return;
  }
  wChave_Instalacao = *wChave;
  rmCrypt.Definir_Chave(wChave_Instalacao);
}

void TkvMenu::Ler_Arquivo_Configuracao() {
  const TResultado<std::optional<TLista_Parametros>> wLido = Ler_Arquivo_Envelope(wPasta_Configuracao, rmCrypt);
  // On error the empty parameter list set earlier in FormCreate is kept.
  if (!wLido) {
    Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo de configuração (M05):\r\n\r\n") +
         wLido.wErro);
    return;
  }
  // A file holding no envelope of ours is ignored without a message.
  if (wLido->has_value()) wParametros_Edicao = **wLido;
}

void TkvMenu::Mostrar_Ajuda() {
  ui->pnHelp->show();
  ui->pnHelp->raise();
  ui->btContinuar->show();
  ui->btContinuar->update();
}

// Checking visibility against the menu content judges the item's own state, so the answer is the
// same while the menu bar itself is hidden.
bool TkvMenu::Manual_Visivel() const { return ui->mn_Manual->isVisibleTo(ui->sbMenu_Conteudo); }

void TkvMenu::Mostrar_Fundo(bool wMostrar) { ui->Im_Quadrivo->setVisible(wMostrar); }

void TkvMenu::Ler_Arquivo_Mascaras() {
  // Reset first, so a failed read leaves default masks and not the values from an earlier read.
  wEstado.wMascaras = TMascaras{};
  const TResultado<TMascaras> wLidas = ::Ler_Arquivo_Mascaras(wPasta_Definicoes_Mascara);
  if (wLidas)
    wEstado.wMascaras = *wLidas;
  else
    Erro(
        QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo de definições das máscaras (M06):\r\n\r\n") +
        wLidas.wErro);
}

void TkvMenu::Compor_Ajuda() {
  // Names the platforms other than the running one. Later checks override earlier ones: on Windows
  // the text ends as macOS e iOS, and on any other platform it reads macOS e Windows.
  QString wPlataformas = QStringLiteral("macOS, Windows e iOS");
  if (wiOS || wQuarta_Plataforma) wPlataformas = QStringLiteral("macOS e Windows");
  if (wWindows) wPlataformas = QStringLiteral("macOS e iOS");
  if (wmacOS) wPlataformas = QStringLiteral("iOS e Windows");
  QString wTexto;
  wTexto +=
      QStringLiteral("<p align=\"center\"><b><font color=\"#003399\" style=\"font-size:15pt\">Quadrivo</font></b></p>");
  wTexto += QStringLiteral(
      "<p align=\"left\">Este aplicativo permite criar relatórios, enviar scripts SQL para os bancos dados "
      "compatíveis e exportar os dados das consultas (em TXT/CSV/XLS/HTML).</p>");
  wTexto += QStringLiteral("<p><b><font color=\"red\">Importante:</font></b><br>");
  wTexto += QStringLiteral(
      "● Para funcionar, esse aplicativo necessitará de uma conexão ao servidor de banco de dados da sua "
      "empresa.<br>");
  wTexto += QStringLiteral("● O Quadrivo também está disponível para o ") + wPlataformas + QStringLiteral("<br>");
  wTexto += QStringLiteral(
      "● Você deve possuir conhecimentos de SQL e geração de planilhas, além de conhecer as tabelas utilizadas "
      "no banco de dados.</p>");
  wTexto += QStringLiteral(
      "<p><font color=\"#555555\">Quadrivo é distribuído sem garantias de qualquer tipo. Os relatórios e as "
      "planilhas geradas são de responsabilidade de quem os define e de quem os emite.</font></p>");
  ui->txt_Message->setHtml(wTexto);
}

// Each item gets its theme icon in the im_ label and the shared arrow in the ar_ label, found from
// the item's object name without its three-character prefix: mn_Criar gives im_Criar and ar_Criar.
// The item's position in the table is stored as qv_acao for eventFilter.
void TkvMenu::Preparar_Itens_Menu() {
  struct TItem {
    QWidget *wItem;
    const char *wIcone;
    void (TkvMenu::*wAcao)();
  };
  const TItem wItens[] = {
      {ui->mn_Criar, "accessories-text-editor", &TkvMenu::st_CriarClick},
      {ui->mn_Visualizar, "x-office-spreadsheet", &TkvMenu::st_VisualizarClick},
      {ui->mn_SQL, "utilities-terminal", &TkvMenu::st_SQLClick},
      {ui->mn_Arquivos, "folder-documents", &TkvMenu::st_ArquivosClick},
      {ui->mn_Usuarios, "system-users", &TkvMenu::rt_UsuariosClick},
      {ui->mn_Configuracao, "preferences-system", &TkvMenu::st_ConfiguracaoClick},
      {ui->mn_Trocar_Senha, "dialog-password", &TkvMenu::rt_Trocar_SenhaClick},
      {ui->mn_Manual, "help-browser", &TkvMenu::st_ManualClick},
      {ui->mn_Sair, "system-log-out", &TkvMenu::rt_SairClick},
  };
  const QPixmap wSeta = Icone_Tema(QStringLiteral("go-next"), QSize(24, 24));
  for (const TItem &wItem : wItens) {
    const QString wBase = wItem.wItem->objectName().mid(3);
    if (auto *wIcone = wItem.wItem->findChild<QLabel *>(QStringLiteral("im_") + wBase))
      wIcone->setPixmap(Icone_Tema(QLatin1String(wItem.wIcone), QSize(48, 48)));
    if (auto *wFlecha = wItem.wItem->findChild<QLabel *>(QStringLiteral("ar_") + wBase)) wFlecha->setPixmap(wSeta);
    // &wItem - wItens is the position in the array: 0 for Criar, up to 8 for Sair.
    wItem.wItem->setProperty("qv_acao", QVariant::fromValue(static_cast<int>(&wItem - wItens)));
    wItem.wItem->installEventFilter(this);
  }
  // Arquivos starts hidden; after login, Aplicar_Direitos_Menu decides its visibility.
  ui->mn_Arquivos->hide();
}

// Three roles. A resize of the background label redraws it, and so does the connection screen
// showing or hiding. A left-button release inside a menu item runs that item's action. All other
// events pass on to QWidget.
bool TkvMenu::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  if (wObjeto == ui->Im_Quadrivo) {
    if (wEvento->type() == QEvent::Resize) Desenhar_Fundo();
    return false;
  }
  // The picture follows the connection screen coming and going.
  if (wObjeto == ui->Layout_Conexao) {
    if (wEvento->type() == QEvent::Show || wEvento->type() == QEvent::Hide) Desenhar_Fundo();
    return false;
  }
  if (wEvento->type() == QEvent::MouseButtonRelease) {
    auto *wMouse = static_cast<QMouseEvent *>(wEvento);
    auto *wItem = qobject_cast<QWidget *>(wObjeto);
    // A release dragged outside the item's rectangle does nothing, as with a push button.
    if (wMouse->button() == Qt::LeftButton && wItem && wItem->rect().contains(wMouse->position().toPoint())) {
      // Must keep the order of the table in Preparar_Itens_Menu, because the index stored there
      // selects the entry here.
      static void (TkvMenu::*const wAcoes[])() = {
          &TkvMenu::st_CriarClick,        &TkvMenu::st_VisualizarClick, &TkvMenu::st_SQLClick,
          &TkvMenu::st_ArquivosClick,     &TkvMenu::rt_UsuariosClick,   &TkvMenu::st_ConfiguracaoClick,
          &TkvMenu::rt_Trocar_SenhaClick, &TkvMenu::st_ManualClick,     &TkvMenu::rt_SairClick};
      const int wIndice = wItem->property("qv_acao").toInt();
      (this->*wAcoes[wIndice])();
      return true;
    }
  }
  return QWidget::eventFilter(wObjeto, wEvento);
}

// Creates each module, embeds its screen in a container, and wires the callbacks through which
// modules switch containers or call one another. wRelatorio is created late, so the runner
// callbacks check it when they are called.
void TkvMenu::Criar_Modulos() {
  auto Embutir = [this](QWidget *wTela, QWidget *wContainer) {
    wTela->setParent(wContainer);
    wContainer->layout()->addWidget(wTela);
    wTela->show();
    // Every module container except the connection one gets the hidden exit bar at its top.
    if (wContainer != ui->Layout_Conexao) Criar_Saida_Modulo(wContainer);
  };
  wConexao = std::make_unique<TkvConexao>(*this, *this);
  Embutir(wConexao->Layout_Tela(), ui->Layout_Conexao);
  wUsuarios = std::make_unique<TkvUsuarios>(*this, wDados, rmCrypt);
  wUsuarios->wAo_Alterar_Senha = [this] { Troca_Senha_Concluida(); };
  Embutir(wUsuarios->Layout_Tela(), ui->Layout_Usuarios);
  wConfiguracao = std::make_unique<TkvConfiguracao>(
      *this, TContexto_Configuracao{wDados, rmCrypt, wPasta_Configuracao, wPasta_Definicoes_Mascara,
                                    [this] { Carregar_Definicoes_Senha(); }});
  Embutir(wConfiguracao->Layout_Tela(), ui->Layout_Configuracao);
  wImagens = std::make_unique<TkvImagens>(*this);
  Embutir(wImagens->Layout_Tela(), ui->Layout_Imagens);
  // Every way out of the gallery returns to the definition editor.
  wImagens->wAo_Sair = [this] {
    ui->Layout_Imagens->hide();
    ui->Layout_Definicao->show();
  };
  wArquivos = std::make_unique<TkvArquivos>(*this);
  // Leaving the file browser returns to the screen that opened it: the editor, the console, or
  // otherwise the menu.
  wArquivos->wAcoes.Mostrar = [this](TRetorno_Arquivos wRetorno) {
    ui->Layout_Arquivos->hide();
    if (wRetorno == TRetorno_Arquivos::Definicao)
      ui->Layout_Definicao->show();
    else if (wRetorno == TRetorno_Arquivos::SQL)
      ui->Layout_SQL->show();
    else
      Voltar_Menu();
  };
  Embutir(wArquivos->Layout_Tela(), ui->Layout_Arquivos);
  wSQL = std::make_unique<TkvSQL>(*this, wDados);
  Embutir(wSQL->Layout_Tela(), ui->Layout_SQL);
  // A report picked from the list (test flag 0) or the editor's test run (flag 1) goes to the runner.
  const auto Iniciar = [this](int wTag) {
    // The outer lambda only fixes the tag, so Iniciar(0) and Iniciar(1) differ only in the test
    // flag handed to the runner.
    return [this, wTag](const TPartes_Relatorio &wPartes) {
      TInicio_Relatorio wInicio;
      if (!wRelatorio) {
        wInicio.wErro = QStringLiteral("O módulo de emissão não está disponível.");
        return wInicio;
      }
      wRelatorio->Definir_Tag_Teste(wTag);
      // When preparation fails, wIniciado stays false and no container changes.
      if (!wRelatorio->Prepara_Tela(wPartes.wTemplate, wPartes.wQuerys, wPartes.wParametros, wPartes.wComentarios, -1))
        return wInicio;
      ui->Layout_Definicao->hide();
      ui->Layout_Relatorio->show();
      wInicio.wIniciado = true;
      return wInicio;
    };
  };
  wDefinicao = std::make_unique<TkvDefinicao>(*this, Dados(), Iniciar(0));
  wDefinicao->wIniciar_Teste = Iniciar(1);
  wDefinicao->Definir_Cifra(&rmCrypt);
  Embutir(wDefinicao->Layout_Tela(), ui->Layout_Definicao);
  // The editor's gallery button swaps its container for the gallery's, which hands back the icon.
  wDefinicao->wAbrir_Galeria = [this] {
    ui->Layout_Definicao->hide();
    ui->Layout_Imagens->show();
  };
  // The gallery passes the chosen PNG bytes to the editor; switching back to the editor is left to
  // wAo_Sair.
  wImagens->wAo_Selecionar = [this](const QByteArray &wPng) { wDefinicao->Definir_Icone(wPng); };
  // The browser's modes of the editor: its template and the active query's SQL.
  TAcoes_Arquivos &wAcoes_Arquivos = wArquivos->wAcoes;  // what the callers do with the chosen file
  wAcoes_Arquivos.Usar_Template = [this](const QString &f, const QString &n) {
    return wDefinicao->Usar_Template(f, n);
  };
  wAcoes_Arquivos.Limpar_Template = [this] { wDefinicao->Limpar_Template(); };
  wAcoes_Arquivos.Salvar_Template = [this](const QString &f) { return wDefinicao->Salvar_Template(f); };
  wAcoes_Arquivos.Carregar_Script_Definicao = [this](const QString &f) {
    return wDefinicao->Carregar_Script_Consulta(f);
  };
  wAcoes_Arquivos.Salvar_Script_Definicao = [this](const QString &f) { return wDefinicao->Salvar_Script_Consulta(f); };
  // And the console's: its script and the export of its result (modes 5 to 8).
  wAcoes_Arquivos.Carregar_Script_SQL = [this](const QString &f) { return wSQL->Carregar_Script(f); };
  wAcoes_Arquivos.Salvar_Script_SQL = [this](const QString &f) { return wSQL->Salvar_Script(f); };
  wAcoes_Arquivos.Gera_Arquivo = [this](const QString &f, int wModo) { wSQL->Gera_Arquivo(f, wModo); };
  wRelatorio = std::make_unique<TkvRelatorio>(*this, wDados);
  // Names, summaries, prompts and list lines show the host product's words in host mode.
  const auto wTraduzir = [this](const QString &wTexto) { return Traduzir_Labels(wTexto); };
  wDefinicao->wTraduzir = wTraduzir;
  wRelatorio->wTraduzir = wTraduzir;
  // A successful test run marks the definition in the editor tested.
  wRelatorio->wAo_Teste_Ok = [this] { wDefinicao->Definir_Estado_Teste(QStringLiteral("Ok")); };
  // Leaving the runner returns to the definition editor.
  wRelatorio->wAo_Sair = [this] {
    ui->Layout_Relatorio->hide();
    ui->Layout_Definicao->show();
  };
  Embutir(wRelatorio->Layout_Tela(), ui->Layout_Relatorio);
}

void TkvMenu::resizeEvent(QResizeEvent *wEvento) {
  QWidget::resizeEvent(wEvento);
  // Keeps the overlay matched to the window size; the check covers the time before FormCreate
  // creates it.
  if (imgAguarde) imgAguarde->setGeometry(rect());
}

// The background picture of the menu screen, drawn to fit the space it is given.
void TkvMenu::Desenhar_Fundo() {
  const QSize wEspaco = ui->Im_Quadrivo->size();
  // An empty label, such as one not yet laid out, gets no picture.
  if (wEspaco.isEmpty()) return;
  QSvgRenderer wFundo(QStringLiteral(":/images/fundo_menu.svg"));
  // On the connection screen the login panel stands over the right of the picture; on the menu the
  // drawing stands alone, centred on a panel of its own width.
  const bool wConexao = ui->Layout_Conexao->isVisibleTo(this);
  const QRectF wDesenho = wFundo.boundsOnElement(QStringLiteral("desenho"));
  // On the menu, the panel is the drawing's bounds widened by 20% of its width on each side, plus
  // 80 units above and 40 below; a 500-wide drawing gives a 700-wide panel.
  const QRectF wPainel = wConexao ? QRectF(QPointF(0, 0), QSizeF(wFundo.defaultSize()))
                                  : wDesenho.adjusted(-wDesenho.width() * 0.2, -80, wDesenho.width() * 0.2, 40);
  // Scaled to fit the label without distortion: a 700×400 panel in a 1050×900 label becomes
  // 1050×600.
  const QSize wTamanho = wPainel.size().toSize().scaled(wEspaco, Qt::KeepAspectRatio);
  const qreal wEscala = devicePixelRatioF();
  // Allocated in device pixels and tagged with the ratio, so the picture stays sharp on
  // high-density screens.
  QPixmap wImagem(wTamanho * wEscala);
  wImagem.setDevicePixelRatio(wEscala);
  wImagem.fill(Qt::transparent);
  QPainter wPintor(&wImagem);
  // wFator converts SVG units into label pixels. The panel element fills the whole image, and the
  // drawing is placed on top at its offset within the panel times that factor.
  const qreal wFator = wTamanho.width() / wPainel.width();
  wFundo.render(&wPintor, QStringLiteral("painel"), QRectF(QPointF(0, 0), QSizeF(wTamanho)));
  wFundo.render(&wPintor, QStringLiteral("desenho"),
                QRectF((wDesenho.topLeft() - wPainel.topLeft()) * wFator, wDesenho.size() * wFator));
  wPintor.end();
  ui->Im_Quadrivo->setPixmap(wImagem);
}

// ---- dialogs

void TkvMenu::Erro(const QString &wTexto) {
  // Each dialog helper hides the overlay first, so the message is not shown under the wait
  // picture.
  Aguarde(false);
  // The log writer writes nothing in test mode, for "RPT.RO-" or while the connection is down.
  // Silent on failure: the error being shown is the one the user needs, and a second one would loop.
  (void)Grava_Log(wDados, QStringLiteral("E"), QStringLiteral("##Erro##"), wTexto);
  wDialogos->Mostrar(TTipo_Dialogo::Erro, wTexto);
}

void TkvMenu::Alerta(const QString &wTexto) {
  Aguarde(false);
  wDialogos->Mostrar(TTipo_Dialogo::Alerta, wTexto);
}

void TkvMenu::Informacao(const QString &wTexto) {
  Aguarde(false);
  wDialogos->Mostrar(TTipo_Dialogo::Informacao, wTexto);
}

bool TkvMenu::Confirma(const QString &wTexto) {
  Aguarde(false);
  // Lets the hidden overlay leave the screen before the modal question blocks.
  QCoreApplication::processEvents();
  return wDialogos->Perguntar(wTexto);
}

// Sizes the overlay to the window and shows or hides it. repaint draws it at once, and
// processEvents flushes pending work except user input, so clicks made during long work are not
// handled here.
void TkvMenu::Aguarde(bool wMostrar) {
  imgAguarde->setGeometry(rect());
  imgAguarde->setVisible(wMostrar);
  if (wMostrar) imgAguarde->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- navigation

void TkvMenu::Ocultar_Layouts(bool wOcultar_Menu) {
  // Hides every container, the connection one included; the menu bar is hidden as well only when
  // asked and wiOS is set.
  for (QWidget *wContainer : Containers()) wContainer->hide();
  if (wOcultar_Menu && wiOS) ui->sbMenu->hide();
}

void TkvMenu::Voltar_Menu() {
  Ocultar_Layouts(false);
  // The connection screen also stays hidden, because Ocultar_Layouts hid every container.
  ui->sbMenu->show();
}

void TkvMenu::Mostrar_Menu() {
  ui->Layout_Conexao->hide();
  ui->sbMenu->show();
}

// A bar of the main window at the top of a module container: shown only while the module's screen
// offers no command of its own (a module not built yet), so no entry leaves the user on a screen
// without a way back.
void TkvMenu::Criar_Saida_Modulo(QWidget *wContainer) {
  // The bar is parented to the container and inserted at index 0 of its layout, which the cast
  // assumes is a QBoxLayout. It starts hidden, and Abrir_Modulo sets its visibility on each entry.
  auto *wBarra = new QFrame(wContainer);
  wBarra->setObjectName(QStringLiteral("pnSaida_Modulo"));
  wBarra->setProperty("papel", QStringLiteral("barra"));
  wBarra->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *wLinha = new QHBoxLayout(wBarra);
  auto *wVoltar = new QPushButton(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("Menu"), wBarra);
  wVoltar->setObjectName(QStringLiteral("btVoltar_Menu"));
  wVoltar->setToolTip(QStringLiteral("Voltar ao menu"));
  wVoltar->setAccessibleName(QStringLiteral("Voltar ao menu"));
  wVoltar->setMinimumSize(50, 50);
  auto *wAviso = new QLabel(QStringLiteral("Este módulo ainda não está disponível nesta versão."), wBarra);
  wAviso->setProperty("papel", QStringLiteral("titulo"));
  wLinha->addWidget(wVoltar);
  wLinha->addWidget(wAviso, 1);
  connect(wVoltar, &QPushButton::clicked, this, &TkvMenu::Voltar_Menu);
  static_cast<QBoxLayout *>(wContainer->layout())->insertWidget(0, wBarra);
  wBarra->hide();
}

// True when the container holds a visible, enabled button other than the exit bar's own;
// isVisibleTo ignores whether the container itself is shown yet.
static bool Tem_Comando(const QWidget *wContainer) {
  for (const QAbstractButton *b : wContainer->findChildren<QAbstractButton *>()) {
    if (b->objectName() == QLatin1String("btVoltar_Menu")) continue;
    if (b->isVisibleTo(wContainer) && b->isEnabled()) return true;
  }
  return false;
}

// Hides the containers, then runs the module's entry. Only when the entry returns true does the
// menu bar hide and the container show. An exception is reported with the module's own message
// text.
void TkvMenu::Abrir_Modulo(const std::function<bool()> &wEntrada, QWidget *wContainer, const QString &wTexto_Erro) {
  try {
    Ocultar_Layouts(true);
    if (wEntrada()) {
      ui->sbMenu->hide();
      if (auto *wSaida = wContainer->findChild<QWidget *>(QStringLiteral("pnSaida_Modulo"), Qt::FindDirectChildrenOnly))
        wSaida->setVisible(!Tem_Comando(wContainer));
      wContainer->show();
    }
  } catch (const std::exception &wErro) {
    Aguarde(false);
    QCoreApplication::processEvents();
    Erro(wTexto_Erro + QStringLiteral("\r\n") + QString::fromStdString(wErro.what()));
  }
}

void TkvMenu::st_CriarClick() {
  // Each entry checks a right code, and Entrada_Permitida refuses all of them while a password
  // change is pending.
  if (!Entrada_Permitida(QStringLiteral("350.CG"))) return;
  Abrir_Modulo([this] { return wDefinicao->Inicializa_Modulo(false); }, ui->Layout_Definicao,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso ao módulo de manutenção dos relatórios (M13):"));
}

void TkvMenu::st_VisualizarClick() {
  if (!Entrada_Permitida(QStringLiteral("350.CH"))) return;
  Abrir_Modulo([this] { return wDefinicao->Inicializa_Modulo(true); }, ui->Layout_Definicao,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso ao módulo de emissão dos relatórios (M16):"));
}

void TkvMenu::st_SQLClick() {
  if (!Entrada_Permitida(QStringLiteral("350.SQ"))) return;
  Abrir_Modulo([this] { return wSQL->Inicializa_Modulo(); }, ui->Layout_SQL,
               QStringLiteral("Ocorreu o erro abaixo durante a preparação do módulo de consultas SQL (M15):"));
}

void TkvMenu::st_ArquivosClick() {
  if (!Entrada_Permitida(QStringLiteral("350.AR"))) return;
  Abrir_Modulo([this] { return wArquivos->Inicializa_Grid_Arquivos(); }, ui->Layout_Arquivos,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso ao módulo de arquivos:"));
}

void TkvMenu::rt_UsuariosClick() {
  if (!Entrada_Permitida(QStringLiteral("350.US"))) return;
  Abrir_Modulo([this] { return wUsuarios->Inicializa_Modulo(); }, ui->Layout_Usuarios,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso ao cadastro de usuários (M09):"));
}

void TkvMenu::st_ConfiguracaoClick() {
  if (!Entrada_Permitida(QStringLiteral("500.CF"))) return;
  Abrir_Modulo([this] { return wConfiguracao->Inicializa_Modulo(); }, ui->Layout_Configuracao,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso ao módulo de configuração (M12):"));
}

void TkvMenu::rt_Trocar_SenhaClick() {
  // No right is checked here, so the password change stays reachable while every other entry is
  // refused.
  Abrir_Modulo([this] { return wUsuarios->Inicializa_Alteracao(); }, ui->Layout_Usuarios,
               QStringLiteral("Ocorreu o erro abaixo durante o acesso módulo de alteração de senha (M08):"));
}

void TkvMenu::st_ManualClick() {
  // A manual removed after start-up hides its item instead of trying to open a missing file.
  if (!QFileInfo::exists(wPasta_Manual)) {
    ui->mn_Manual->hide();
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(wPasta_Manual));
}

void TkvMenu::btContinuarClick() { ui->pnHelp->hide(); }

bool TkvMenu::Entrada_Permitida(const QString &wDireito) const {
  if (wTroca_Pendente) return false;
  // An empty right code is allowed for anyone, as long as no password change is pending.
  return wDireito.isEmpty() || Possui_Direito(wEstado.wDireitos, wDireito);
}

void TkvMenu::Troca_Senha_Concluida() {
  // Called by the users module after a password change; it does nothing unless a forced change is
  // pending.
  if (!wTroca_Pendente) return;
  wTroca_Pendente = false;
  Aplicar_Direitos_Menu();
}

// Logs out. It returns to the connection screen, drops a password that was not memorised, saves
// the test tables in test mode, closes the module queries, and disconnects the server this login
// used.
void TkvMenu::rt_SairClick() {
  Ocultar_Layouts(false);
  wConexao->Alinhar_Botoes(wEstado.wMascaras.wBotoes_Rodape);
  wConexao->Esquecer_Senha_Nao_Memorizada();
  ui->Layout_Conexao->show();
  ui->sbMenu->hide();
  wTroca_Pendente = false;
  if (wEstado.wModo_Testes) {
    // A failed save is reported, but the logout continues.
    if (const TStatus wErro = Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta_Produto); !wErro)
      Erro(Texto_Mensagem(TMensagem_Dados::M10, wErro.wErro));
  }
  // The module screens close their datasets, in this order.
  wUsuarios->Fechar_Consultas();
  wSQL->Fechar_Consultas();
  wConfiguracao->Fechar_Consultas();
  wDefinicao->Fechar_Consultas();
  wRelatorio->Fechar_Consultas();
  if (!wEstado.wModo_Testes) {
    if (wEstado.wModo_UniDAC)
      wDados.un_Corvantine.Desconectar();
    else
      wDados.rm_Corvantine.Desconectar();
  }
  ui->Texto_Aviso->hide();
}

// ---- closing

bool TkvMenu::Algum_Modulo_Visivel() const {
  for (QWidget *wContainer : Containers())
    if (wContainer != ui->Layout_Conexao && wContainer->isVisible()) return true;
  return false;
}

void TkvMenu::closeEvent(QCloseEvent *wEvento) {
  // With the folder locked elsewhere no modules were created, so the window closes at once without
  // touching them.
  if (wPasta_Em_Uso) {
    wEvento->accept();
    return;
  }
  // Asks only while a module screen is open; answering No cancels the close.
  if (Algum_Modulo_Visivel() && !Confirma(QStringLiteral("Confirma o encerramento desta aplicação?"))) {
    wEvento->ignore();
    return;
  }
  // Errors while closing are swallowed, so a failing disconnect cannot keep the window open.
  try {
    wRelatorio->Fechar_Consultas();
    wSQL->Fechar_Consultas();  // the console's session of the remote server is closed there
    // Both connections are closed, whichever one was in use.
    wDados.un_Corvantine.Desconectar();
    wDados.rm_Corvantine.Desconectar();
    Ocultar_Layouts(false);
  } catch (...) {
  }
  wEvento->accept();
}
