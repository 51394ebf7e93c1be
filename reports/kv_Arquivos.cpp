/*
 * Lists, selects, saves and deletes files of the user's documents folder for eleven screen modes.
 * Each mode is one entry of a fixed table; it sets the visible controls, the accepted extensions,
 * the required right and where the screen returns. A listing routine records the mode in
 * wModo_Arquivos and fills the list through Listar_Arquivos. The button and list handlers then
 * read that mode again. They turn the chosen entry into a path that stays inside the folder, and
 * hand it to the caller's wAcoes callbacks before going back through Voltar.
 */
#include "reports/kv_Arquivos.h"

#include <QBoxLayout>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>

#include "data/kv_Direitos.h"
#include "servicos/kv_Servicos.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "ui_kv_Arquivos.h"

namespace {

const QString cLer_Arquivos = QStringLiteral("Não foi possível ler os arquivos da pasta de arquivos (%1):\r\n\r\n");

// Built once, on first use. Entries are appended in mode order, so entry n-1 describes mode n;
// Modo_Arquivos relies on that position.
const QList<TModo_Arquivos> &Modos() {
  static const QList<TModo_Arquivos> wModos = [] {
    const QStringList wPlanilhas{QStringLiteral(".XLS"), QStringLiteral(".XLSX")};
    const QStringList wTextos{QStringLiteral(".TXT"), QStringLiteral(".SQL")};
    const QString wTitulo_TXT = QStringLiteral("Arquivos textos e/ou scripts SQLs disponíveis");
    const QString wTitulo_Salvar_TXT = QStringLiteral("Arquivos textos e/ou scripts SQLs salvos");
    const QString wTitulo_Exportar = QStringLiteral("Arquivos já salvos neste dispositivo");
    const QString wCG = QStringLiteral("350.CG"), wSQ = QStringLiteral("350.SQ"), wSE = QStringLiteral("350.SE");
    const QString wA08 = QStringLiteral("Não foi possível ler os arquivos da pasta de documentos (A08):\r\n\r\n");
    using R = TRetorno_Arquivos;
    // Sets only the fields every mode has. The caller then turns on each mode's flags on l.back()
    // right after appending it.
    auto M = [](int n, QString t, QStringList e, R r, QString d, QString erro) {
      TModo_Arquivos m;
      m.wModo = n;
      m.wTitulo = std::move(t);
      m.wExtensoes = std::move(e);
      m.wRetorno = r;
      m.wDireito = std::move(d);
      m.wErro_Lista = std::move(erro);
      return m;
    };
    QList<TModo_Arquivos> l;
    l << M(1, QStringLiteral("Planilhas compartilhadas com o Quadrivo"), wPlanilhas, R::Definicao, wCG,
           cLer_Arquivos.arg(QLatin1String("A04")));
    l.back().wAjuda = l.back().wSelecionar = true;
    l << M(2, QStringLiteral("Planilhas salvas no seu dispositivo"), wPlanilhas, R::Definicao, wCG,
           QStringLiteral("Não foi possível ler as planihas da pasta de arquivos (A09):\r\n\r\n"));
    l.back().wNome = l.back().wSalvar = true;
    l << M(3, wTitulo_TXT, wTextos, R::SQL, wSQ, cLer_Arquivos.arg(QLatin1String("A05")));
    l.back().wSelecionar = true;
    l << M(4, wTitulo_Salvar_TXT, wTextos, R::SQL, wSQ, wA08);
    l.back().wNome = l.back().wSalvar = l.back().wApagar = true;
    const QString wExportar[] = {QStringLiteral(".XLS|.XLSX"), QStringLiteral(".TXT"), QStringLiteral(".CSV"),
                                 QStringLiteral(".HTML")};
    // Modes 5 to 8 take their extensions in the order of wExportar, so mode 5 accepts both .XLS
    // and .XLSX and mode 8 only .HTML.
    for (int n = 5; n <= 8; ++n) {
      l << M(n, wTitulo_Exportar, wExportar[n - 5].split(u'|'), R::SQL, wSE, cLer_Arquivos.arg(QLatin1String("A07")));
      l.back().wNome = l.back().wSalvar = true;
    }
    l << M(9, QStringLiteral("Arquivos salvos neste dispositivo"), {}, R::Menu, QStringLiteral("350.AR"),
           cLer_Arquivos.arg(QLatin1String("A06")));
    // Sharing is done by the desktop's own file manager: the share button has nothing to do here and
  // stays hidden.
  l.back().wApagar = true;
    l << M(10, wTitulo_TXT, wTextos, R::Definicao, wCG, cLer_Arquivos.arg(QLatin1String("A05")));
    l.back().wSelecionar = true;
    l << M(11, wTitulo_Salvar_TXT, wTextos, R::Definicao, wCG, wA08);
    l.back().wNome = l.back().wSalvar = l.back().wApagar = true;
    return l;
  }();
  return wModos;
}

// The extension of a name, upper case, with its dot; empty when it has none.
QString Extensao(const QString &wNome) {
  // Only the last path segment counts, so "a.b/c" has no extension. A leading dot is not an
  // extension either, because p must be above 0: ".perfil" gives an empty result and "rel.tar.gz"
  // gives ".GZ".
  const QString wArquivo = wNome.mid(wNome.lastIndexOf(u'/') + 1);
  const qsizetype p = wArquivo.lastIndexOf(u'.');
  return p <= 0 ? QString() : wArquivo.mid(p).toUpper();
}

// Cuts the old extension only when its dot lies after the first character of the last segment.
// "rel.xls" becomes "rel.XLSX", while "a.b/c" and ".cfg" keep their whole text and get ".XLSX"
// appended.
QString Trocar_Extensao(const QString &wNome, const QString &wExtensao) {
  const qsizetype wBarra = wNome.lastIndexOf(u'/');
  const qsizetype p = wNome.lastIndexOf(u'.');
  return (p > wBarra + 1 ? wNome.left(p) : wNome) + wExtensao;
}

}  // namespace

const TModo_Arquivos *Modo_Arquivos(int wModo) {
  // Callers dereference the result without checking it, so wModo_Arquivos must hold a mode that a
  // listing routine accepted.
  if (wModo < 1 || wModo > 11) return nullptr;
  return &Modos()[wModo - 1];
}

TResultado<QStringList> Listar_Arquivos(const QString &wPasta, const TModo_Arquivos &wModo) {
  using R = TResultado<QStringList>;
  const QFileInfo wInfo(wPasta);
  // wInfo was taken before mkpath, so the checks below build a new QFileInfo to see the folder as
  // it is after its creation.
  if (!wInfo.exists() && !QDir().mkpath(wPasta))
    return R::Falha(
        QStringLiteral("A pasta %1 não existe e não pôde ser criada.").arg(QDir::toNativeSeparators(wPasta)));
  if (!QFileInfo(wPasta).isDir() || !QFileInfo(wPasta).isReadable())
    return R::Falha(QStringLiteral("A pasta %1 não pode ser lida.").arg(QDir::toNativeSeparators(wPasta)));
  const QDir wRaiz(wPasta);
  QStringList wNomes;
  QDirIterator it(wPasta, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString wArquivo = it.next();
    const QString wExtensao = Extensao(it.fileName());
    // A mode with no extensions accepts every file except .ZXF and .USR. Files in subfolders are
    // named relative to wPasta, for example "sub/q.sql".
    const bool wAceito = wModo.wExtensoes.isEmpty()
                             ? wExtensao != QLatin1String(".ZXF") && wExtensao != QLatin1String(".USR")
                             : wModo.wExtensoes.contains(wExtensao);
    if (wAceito) wNomes << wRaiz.relativeFilePath(wArquivo);
  }
  wNomes.sort(Qt::CaseInsensitive);
  return R::Sucesso(wNomes);
}

QString Caminho_Documento(const QString &wPasta, const QString &wEntrada) {
  // "/" alone separates names here; a "\\" is a character of a file name like any other.
  if (wEntrada.isEmpty() || QDir::isAbsolutePath(wEntrada)) return {};
  for (const QString &wParte : wEntrada.split(u'/'))
    if (wParte.isEmpty() || wParte == QLatin1String(".") || wParte == QLatin1String("..")) return {};
  return QDir(wPasta).filePath(wEntrada);
}

bool Nome_Permitido(const QString &wNome, const QStringList &wEntradas) {
  // A name copied from the list may hold "/" because it lies in a subfolder; a typed name may not.
  if (wEntradas.contains(wNome)) return true;
  return !wNome.contains(u'/') && !wNome.contains(u'\\') && !wNome.contains(QLatin1String(".."));
}

QString Nome_Salvar(int wModo, const QString &wNome) {
  const QString e = Extensao(wNome);
  // Examples: in mode 2 "vendas" becomes "vendas.XLSX" and "vendas.xlsx" is kept, since Extensao
  // compares in upper case. In mode 4 "q.txt" is kept and "q" becomes "q.SQL".
  if (wModo == 2 && e != QLatin1String(".XLSX")) return Trocar_Extensao(wNome, QStringLiteral(".XLSX"));
  if (wModo == 4 && e != QLatin1String(".TXT") && e != QLatin1String(".SQL"))
    return Trocar_Extensao(wNome, QStringLiteral(".SQL"));
  return wNome;
}

TkvArquivos::TkvArquivos(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvArquivos>()) {
  ui->setupUi(this);
  ui->bt_Voltar->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
  ui->btApagar->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
  ui->btSelecionar->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  ui->btSalvar->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
  ui->btShare->setIcon(QIcon::fromTheme(QStringLiteral("emblem-shared")));
  // Shown only in modes whose wAjuda is set, which in the table is mode 1.
  ui->Label1->setText(
      QStringLiteral("Para compartilhar planilhas com o Quadrivo:\r\n"
                     "   1) Abra o \"Arquivos\" do iOS e localize a planilha desejada\r\n"
                     "   2) Clique em cima do nome da planilha e selecione a opção \"Compartilhar\"\r\n"
                     "   3) Selecione a opção \"Copiar para Quadrivo\"\r\n"
                     "\r\n"
                     "Você também pode utiizar a opção \"compartilhar\" do seu aplicativo de planilhas."));
  // Two columns of names (FormCreate: one column only on a phone).
  // Listar_Arquivos gives the names sorted without regard to letter case.
  ui->Lista_Arquivos->setSortingEnabled(false);
  ui->Lista_Arquivos->setFlow(QListView::LeftToRight);
  ui->Lista_Arquivos->setWrapping(true);
  ui->Lista_Arquivos->setResizeMode(QListView::Adjust);
  // Gives the list its cell width again on every resize; eventFilter catches the resize.
  ui->Lista_Arquivos->installEventFilter(this);
  connect(ui->bt_Voltar, &QToolButton::clicked, this, &TkvArquivos::bt_VoltarClick);
  connect(ui->btApagar, &QToolButton::clicked, this, &TkvArquivos::btApagarClick);
  connect(ui->btSelecionar, &QToolButton::clicked, this, &TkvArquivos::btSelecionarClick);
  connect(ui->btSalvar, &QToolButton::clicked, this, &TkvArquivos::btSalvarClick);
  connect(ui->btShare, &QToolButton::clicked, this, &TkvArquivos::btShareClick);
  connect(ui->Lista_Arquivos, &QListWidget::itemClicked, this, &TkvArquivos::Lista_ArquivosItemClick);
  connect(ui->Lista_Arquivos, &QListWidget::itemDoubleClicked, this, &TkvArquivos::Lista_ArquivosItemDoubleClick);
}

TkvArquivos::~TkvArquivos() = default;

QWidget *TkvArquivos::Layout_Tela() const { return ui->Layout_Tela; }

QString TkvArquivos::Pasta_Documentos() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QStringList TkvArquivos::Entradas() const {
  QStringList l;
  for (int i = 0; i < ui->Lista_Arquivos->count(); ++i) l << ui->Lista_Arquivos->item(i)->text();
  return l;
}

bool TkvArquivos::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  if (wObjeto == ui->Lista_Arquivos && wEvento->type() == QEvent::Resize)
    Ajustar_Colunas(static_cast<QResizeEvent *>(wEvento)->size().width());
  return QWidget::eventFilter(wObjeto, wEvento);
}

// Two columns: each name takes half of the list's width (less its frame and a scroll bar).
void TkvArquivos::Ajustar_Colunas(int wLargura) {
  // The default argument -1 means the list's current width is used, as Listar does after filling.
  if (wLargura < 0) wLargura = ui->Lista_Arquivos->width();
  const int wUtil = wLargura - 2 * ui->Lista_Arquivos->frameWidth() -
                    ui->Lista_Arquivos->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
  // Example: width 500, frame 1 and scroll bar 16 give 500-2-16-2 = 480, so cells are 240 wide. A
  // width of 200 gives 90, which is raised to the 120 minimum.
  const QSize wCelula(std::max(120, wUtil / 2), 30);
  ui->Lista_Arquivos->setGridSize(wCelula);
  // Each item gets the same hint, because items added after setGridSize would otherwise keep their
  // own size.
  for (int i = 0; i < ui->Lista_Arquivos->count(); ++i) ui->Lista_Arquivos->item(i)->setSizeHint(wCelula);
}

bool TkvArquivos::Inicializa_Grid_XLS() { return Listar(1); }
bool TkvArquivos::Inicializa_Grid_XLS_Salvar() { return Listar(2); }
// A wrong mode returns false before Listar runs, so the current mode and list stay as they were.
bool TkvArquivos::Inicializa_Grid_TXT(int pModo) { return (pModo == 3 || pModo == 10) && Listar(pModo); }
bool TkvArquivos::Inicializa_Grid_Salvar_TXT(int pModo) { return (pModo == 4 || pModo == 11) && Listar(pModo); }
bool TkvArquivos::Inicializa_Grid_Exportar(int wModo_Sel) {
  if (wModo_Sel < 5 || wModo_Sel > 8) {
    // Unlike the other routines, a wrong export mode still empties the list.
    ui->Lista_Arquivos->clear();
    return false;
  }
  return Listar(wModo_Sel);
}
bool TkvArquivos::Inicializa_Grid_Arquivos() { return Listar(9); }

bool TkvArquivos::Listar(int wModo) {
  const TModo_Arquivos &m = *Modo_Arquivos(wModo);
  ui->Lista_Arquivos->clear();
  wModo_Arquivos = wModo;
  // The typed name survives between visits of the same text or export save mode.
  if (wModo == 4 || wModo == 11 || (wModo >= 5 && wModo <= 8)) {
    // Switching to another save mode clears the name field; coming back to the same one keeps what
    // was typed.
    if (wModo_Salvar_Anterior != wModo) {
      ui->edNOME->clear();
      wModo_Salvar_Anterior = wModo;
    }
  }
  // The title and controls follow the mode even when the right check below refuses the listing.
  ui->cb_Criar->setText(m.wTitulo);
  ui->Label1->setVisible(m.wAjuda);
  ui->Ly_Salvar->setVisible(m.wNome);
  ui->btSelecionar->setVisible(m.wSelecionar);
  ui->btSalvar->setVisible(m.wSalvar);
  ui->btApagar->setVisible(m.wApagar);
  ui->btShare->setVisible(m.wShare);
  auto *wLayout = static_cast<QBoxLayout *>(ui->Layout_Tela->layout());
  // Removed first so the insert only moves Layout2: to the end when footer buttons are chosen,
  // else to the top.
  wLayout->removeWidget(ui->Layout2);
  wLayout->insertWidget(wServicos.Estado().wMascaras.wBotoes_Rodape ? wLayout->count() : 0, ui->Layout2);
  // Without the right, the function returns false with the list empty and no message, unlike a
  // listing error.
  if (!Possui_Direito(wServicos.Estado().wDireitos, m.wDireito)) return false;
  const TResultado<QStringList> wNomes = Listar_Arquivos(Pasta_Documentos(), m);
  if (!wNomes) {
    wServicos.Erro(m.wErro_Lista + wNomes.wErro);
    return false;
  }
  const QMimeDatabase wTipos;
  const QIcon wGenerico = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  for (const QString &wNome : *wNomes) {
    // The type is matched by the name alone, so the relative names in the list need no file
    // access.
    const QMimeType wTipo = wTipos.mimeTypeForFile(wNome, QMimeDatabase::MatchExtension);
    auto *wItem = new QListWidgetItem(QIcon::fromTheme(wTipo.iconName(), wGenerico), wNome);
    wItem->setData(Qt::AccessibleTextRole, wNome);
    ui->Lista_Arquivos->addItem(wItem);
  }
  Ajustar_Colunas();
  return true;
}

bool TkvArquivos::Permitido() const {
  // Each command checks the right again, since the handlers are public and can run without a
  // successful listing.
  return Possui_Direito(wServicos.Estado().wDireitos, Modo_Arquivos(wModo_Arquivos)->wDireito);
}

QString TkvArquivos::Selecionada() const {
  const QListWidgetItem *i = ui->Lista_Arquivos->currentItem();
  // The current item can remain after it has been deselected, so it only counts while it is
  // selected.
  return i && i->isSelected() ? i->text() : QString();
}

void TkvArquivos::Voltar(TRetorno_Arquivos wRetorno) {
  if (wAcoes.Mostrar)
    wAcoes.Mostrar(wRetorno);
  else
    wServicos.Voltar_Menu();
}

void TkvArquivos::bt_VoltarClick() { Voltar(Modo_Arquivos(wModo_Arquivos)->wRetorno); }

void TkvArquivos::Lista_ArquivosItemClick(QListWidgetItem *wItem) {
  // Only save modes show the name row; clicking a file there copies its name, subfolder included,
  // so the save targets that file.
  if (wItem && ui->Ly_Salvar->isVisible()) ui->edNOME->setText(wItem->text());
}

// A double click does what the mode's main button does with that file: use it, or save under its name
// (asking before it is replaced); where files can only be deleted, it says how.
void TkvArquivos::Lista_ArquivosItemDoubleClick(QListWidgetItem *wItem) {
  if (!wItem) return;
  const TModo_Arquivos &m = *Modo_Arquivos(wModo_Arquivos);
  // Making the item current and selected lets Selecionada return it to the handler called next.
  ui->Lista_Arquivos->setCurrentItem(wItem);
  wItem->setSelected(true);
  if (m.wSelecionar) {
    btSelecionarClick();
  } else if (m.wSalvar) {
    ui->edNOME->setText(wItem->text());
    btSalvarClick();
  } else {
    wServicos.Informacao(
        QStringLiteral("Nesta tela os arquivos podem apenas ser eliminados: selecione o arquivo e pressione o botão "
                       "\"Apagar\"."));
  }
}

namespace {
const QString cSem_Acao = QStringLiteral("A tela que usa este arquivo não está disponível.");
// An unset callback becomes a failure with cSem_Acao instead of an empty call.
TStatus Executar(const std::function<TStatus(const QString &)> &wAcao, const QString &wArquivo) {
  return wAcao ? wAcao(wArquivo) : TStatus::Falha(cSem_Acao, TTipo_Erro::Interno);
}
}  // namespace

void TkvArquivos::btSelecionarClick() {
  const TModo_Arquivos &m = *Modo_Arquivos(wModo_Arquivos);
  if (!m.wSelecionar || !Permitido()) return;
  const QString wEntrada = Selecionada();
  if (wEntrada.isEmpty()) {
    wServicos.Alerta(
        wModo_Arquivos == 1
            ? QStringLiteral("Primeiro você deve selecionar a planilha que deverá ser utilizada (toque em "
                             "cima da planilha e depois pressione o botão de seleção)")
            : QStringLiteral("Primeiro você deve selecionar o arquivo desejado (toque em cima do arquivo e "
                             "depois pressione o botão de seleção)"));
    return;
  }
  // Mode 1 passes both the full path and the entry as listed; modes 3 and 10 pass the path alone,
  // to the console's loader for 3 and the definition editor's loader for 10.
  const QString wArquivo = Caminho_Documento(Pasta_Documentos(), wEntrada);
  TStatus wErro;
  if (wArquivo.isEmpty())
    wErro = TStatus::Falha(QStringLiteral("O nome %1 não está na pasta de documentos.").arg(wEntrada));
  else if (wModo_Arquivos == 1)
    wErro = wAcoes.Usar_Template ? wAcoes.Usar_Template(wArquivo, wEntrada)
                                 : TStatus::Falha(cSem_Acao, TTipo_Erro::Interno);
  else if (QFileInfo::exists(wArquivo))
    wErro = Executar(wModo_Arquivos == 3 ? wAcoes.Carregar_Script_SQL : wAcoes.Carregar_Script_Definicao, wArquivo);
  // A failed template also calls Limpar_Template when it is set; the caller's screen is shown
  // again after success or failure alike.
  if (!wErro) {
    if (wModo_Arquivos == 1) {
      wServicos.Erro(QStringLiteral("A planilha selecionada não é compatível com o Quadrivo (A02):\r\n\r\n") +
                     wErro.wErro);
      if (wAcoes.Limpar_Template) wAcoes.Limpar_Template();
    } else {
      wServicos.Erro(QStringLiteral("O arquivo selecionado não é compatível com o Quadrivo (A03):\r\n\r\n") +
                     wErro.wErro);
    }
  }
  Voltar(m.wRetorno);
}

void TkvArquivos::btSalvarClick() {
  const TModo_Arquivos &m = *Modo_Arquivos(wModo_Arquivos);
  if (!m.wSalvar || !Permitido()) return;
  // The trimmed name is written back, so the field shows exactly what is checked and saved.
  ui->edNOME->setText(ui->edNOME->text().trimmed());
  const QString wNome = ui->edNOME->text();
  // Only the last segment needs a base name: "  .sql" and "pasta/" are both refused.
  if (QFileInfo(wNome.mid(wNome.lastIndexOf(u'/') + 1)).completeBaseName().isEmpty()) {
    wServicos.Alerta(QStringLiteral("Você precisa informar um nome para o arquivo"));
    return;
  }
  if (!Nome_Permitido(wNome, Entradas())) {
    wServicos.Alerta(QStringLiteral(
        "O nome do arquivo não pode conter pastas (\"/\" ou \"\\\") nem \"..\": o arquivo é gravado na pasta de "
        "documentos."));
    return;
  }
  // A mode 2 name ending in .XLS is refused here, where Nome_Salvar would otherwise rename it
  // silently.
  if (wModo_Arquivos == 2 && Extensao(wNome) == QLatin1String(".XLS")) {
    wServicos.Alerta(
        QStringLiteral("Os modelos são gravados apenas no formato .XLSX: informe o nome com a extensão "
                       ".XLSX ou sem extensão."));
    return;
  }
  const QString wFinal = Nome_Salvar(wModo_Arquivos, wNome);
  // The field shows the final name, with the extension Nome_Salvar may have added.
  ui->edNOME->setText(wFinal);
  Salvar_Arquivo(wFinal);
}

bool TkvArquivos::Salvar_Arquivo(const QString &wNome) {
  const TModo_Arquivos &m = *Modo_Arquivos(wModo_Arquivos);
  const QString wArquivo = Caminho_Documento(Pasta_Documentos(), wNome);
  TStatus wErro;
  // An existing file is replaced only when the user says so (the export names its file by the mode).
  const bool wExportacao = wModo_Arquivos >= 5 && wModo_Arquivos <= 8;
  // For an export the existence check uses the file the export will write, from
  // Arquivo_Exportacao, instead of the typed name.
  const QString wFinal = wExportacao && !wArquivo.isEmpty() ? Arquivo_Exportacao(wArquivo, wModo_Arquivos) : wArquivo;
  if (!wFinal.isEmpty() && QFileInfo::exists(wFinal) &&
      !wServicos.Confirma(QStringLiteral("O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n") + wFinal))
    return false;
  if (wArquivo.isEmpty()) {
    wErro = TStatus::Falha(QStringLiteral("O nome %1 não está na pasta de documentos.").arg(wNome));
  } else if (wExportacao) {
    // The caller's screen is shown before the export runs, and the export reports its own result;
    // true is returned in any case.
    Voltar(m.wRetorno);
    if (wAcoes.Gera_Arquivo)
      wAcoes.Gera_Arquivo(wArquivo, wModo_Arquivos);
    else
      wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação do arquivo (A01):\r\n\r\n") + cSem_Acao);
    return true;
  } else {
    // Mode 2 saves the template, mode 4 the console's script and mode 11 the definition's query.
    const auto &wAcao = wModo_Arquivos == 2   ? wAcoes.Salvar_Template
                        : wModo_Arquivos == 4 ? wAcoes.Salvar_Script_SQL
                                              : wAcoes.Salvar_Script_Definicao;
    wErro = Executar(wAcao, wArquivo);
  }
  if (!wErro) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação do arquivo (A01):\r\n\r\n") + wErro.wErro);
    return false;
  }
  // The screen is left only after a successful save; after an error the user stays on it with the
  // name still in the field.
  Voltar(m.wRetorno);
  if (wModo_Arquivos == 4) wServicos.Informacao(QStringLiteral("Script salvo com o nome \"") + wNome + u'"');
  return true;
}

void TkvArquivos::btApagarClick() {
  const TModo_Arquivos &m = *Modo_Arquivos(wModo_Arquivos);
  if (!m.wApagar || !Permitido()) return;
  const QString wEntrada = Selecionada();
  if (wEntrada.isEmpty()) {
    wServicos.Alerta(
        QStringLiteral("Primeiro você deve selecionar o arquivo que deverá ser eliminado (\"toque\" em "
                       "cima do arquivo e depois pressione o botão \"Apagar\")"));
    return;
  }
  // The user confirms with the name as listed, before the path is checked.
  if (!wServicos.Confirma(QStringLiteral("Confirma a eliminação do arquivo \"") + wEntrada + QStringLiteral("\"?")))
    return;
  const QString wArquivo = Caminho_Documento(Pasta_Documentos(), wEntrada);
  QFile f(wArquivo);
  if (wArquivo.isEmpty() || !f.remove())
    wServicos.Erro(QStringLiteral("Não foi possível eliminar o arquivo \"") + wEntrada + QStringLiteral("\":\r\n\r\n") +
                   (wArquivo.isEmpty() ? QStringLiteral("o nome não está na pasta de documentos") : f.errorString()));
  // The list is rebuilt whether or not the removal worked, so it shows the folder as it now is.
  Listar(wModo_Arquivos);
}
