/*
 * Runs a report: Prepara_Tela reads a definition (a template workbook, query and parameter
 * archives, and instruction text) and builds a form with one editor and one description line per
 * parameter. btExecutarClick then reads the values (Valores), checks them (Validar_Entradas) and
 * fills the workbook (Gera_Planilha), which is shown in the previewer and can be exported as PDF
 * or XLSx. wDados_Grid and wEditores are parallel lists: parameter n owns entries 2n (value) and
 * 2n+1 (description), and every reader walks them by the same index. The template opened during
 * preparation is handed to the first run only, and later runs reopen Template_Excel. Any edit or
 * click on the panel hides btParam_Next until the next successful run.
 */
#include "reports/kv_Relatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "data/kv_Versao.h"
#include "formatos/kv_Ansi.h"
#include "reports/kv_Editor_Data.h"
#include "reports/kv_Previsualizador.h"
#include "servicos/kv_Mensagens.h"
#include "servicos/kv_Servicos.h"
#include "telas/kv_Dialogo_Salvar.h"
#include "telas/kv_Digitar_Data.h"
#include "ui_kv_Relatorio.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"

namespace {

// Message prefixes by stage: R02 reading the definition, R03 describing the fields, R04 a lookup
// query, R05 building the editors, and R01 the run, counting and generation; each ends in CRLF so
// the detail starts on its own line.
const QString cErro_R01 = QStringLiteral("Ocorreu o erro abaixo durante o processamento (R01):\r\n");
const QString cErro_R02 = QStringLiteral("Ocorreu o erro abaixo durante inicialização da consulta (R02):\r\n");
const QString cErro_R03 = QStringLiteral("Ocorreu o erro abaixo durante a preparação dos parâmetros (R03):\r\n");
const QString cErro_R04 = QStringLiteral("Ocorreu o erro abaixo durante a incialização dos parâmetros (R04):\r\n");
const QString cErro_R05 = QStringLiteral("Ocorreu o erro abaixo durante a obtenção dos dados da consulta (R05):\r\n");
const QString cSalvo = QStringLiteral("Consulta salva com sucesso.\r\n\r\nNome do arquivo gerado:\r\n\r\n");
// The parameter page builds two editors per parameter in one pass: a definition with more parameters
// than this is refused instead of building an unusable screen.
constexpr int cMaximo_Parametros = 1000;
const QColor cGhost_White(0xF8, 0xF8, 0xFF);  // the parameter panel's read-only colour

// The text of an archive entry or blob: ANSI bytes, a NUL byte ends it.
QString Texto_Ansi(const QByteArray &b) {
  // indexOf gives -1 when there is no NUL, and then the whole buffer is converted; "abc\0xyz"
  // gives "abc".
  const qsizetype n = b.indexOf('\0');
  return De_Ansi(n < 0 ? b : b.left(n));
}

}  // namespace

QString Trocar_Extensao(const QString &wNome, const QString &wExtensao) {
  const QFileInfo f(wNome);
  // completeSuffix is everything after the first dot, so it is empty only for a name with no dot
  // or a trailing one; otherwise completeBaseName drops only the last suffix, so "rel.v2.txt"
  // keeps "rel.v2" and becomes "rel.v2.PDF".
  QString wBase = f.completeSuffix().isEmpty() ? f.fileName() : f.completeBaseName();
  // "relatorio." has an empty extension: the dot goes with it.
  while (wBase.endsWith(QLatin1Char('.'))) wBase.chop(1);
  // The new name is joined to the chosen name's own folder, so the extension change never moves
  // the file.
  return QDir(f.path()).filePath(wBase + wExtensao);
}

QString Pasta_Proposta(const QString &wPasta_Anterior) {
  if (!wPasta_Anterior.isEmpty() && QFileInfo(wPasta_Anterior).isDir()) return wPasta_Anterior;
  const QString wDocumentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!wDocumentos.isEmpty() && QFileInfo(wDocumentos).isDir()) return wDocumentos;
  return QDir::homePath();
}

// The pages are drawn with the user's separators, short date and short time: day and month with
// two digits when the user's short date has them ("dd/MM/yyyy" gives 05/12/2026).
wb::render::TOpcoes_Render Opcoes_Render(const TRegional &r) {
  wb::render::TOpcoes_Render o;
  o.Regional.Decimal = r.wSeparador_Decimal;
  o.Regional.Milhar = r.wSeparador_Milhar;
  o.Regional.Data = r.wSeparador_Data;
  o.Regional.Hora = r.wSeparador_Hora;
  // Only whether the Qt pattern has two-digit day and month is taken from it; the separator
  // written here is always '/', the year always four digits, and the order comes from wOrdem_Data,
  // so "d.M.yy" under DMA gives "d/m/yyyy".
  const QString d = r.wFormato_Data_Curta.contains(QLatin1String("dd")) ? QStringLiteral("dd") : QStringLiteral("d");
  const QString m = r.wFormato_Data_Curta.contains(QLatin1String("MM")) ? QStringLiteral("mm") : QStringLiteral("m");
  // DMA gives day/month/year, AMD gives year/month/day, and any other order falls to
  // month/day/year.
  o.Regional.Data_Curta = r.wOrdem_Data == TOrdem_Data::DMA   ? d + u'/' + m + QStringLiteral("/yyyy")
                          : r.wOrdem_Data == TOrdem_Data::AMD ? QStringLiteral("yyyy/") + m + u'/' + d
                                                              : m + u'/' + d + QStringLiteral("/yyyy");
  // Any 'a' or 'A' in the Qt time format selects the 12-hour form; otherwise only a leading "HH"
  // gives a two-digit hour, so "H:mm:ss" gives "h:mm". Seconds are never drawn.
  const bool wAm_Pm = r.wFormato_Hora.contains(u'a', Qt::CaseInsensitive);
  o.Regional.Hora_Curta = wAm_Pm                                            ? QStringLiteral("h:mm AM/PM")
                          : r.wFormato_Hora.startsWith(QLatin1String("HH")) ? QStringLiteral("hh:mm")
                                                                            : QStringLiteral("h:mm");
  return o;
}

TkvRelatorio::TkvRelatorio(TServicos &wServicos, TDados &wDados, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), wDados(wDados), ui(std::make_unique<Ui::TkvRelatorio>()) {
  // setupUi must run first: FormCreate reads the widgets it creates.
  ui->setupUi(this);
  FormCreate();
}

TkvRelatorio::~TkvRelatorio() {
  // The previewer's document reads wXLS: let it go first.
  if (FlexCelPreviewer1) FlexCelPreviewer1->Definir_Documento(nullptr);
}

QWidget *TkvRelatorio::Layout_Tela() const { return ui->Layout_Tela; }

void TkvRelatorio::FormCreate() {
  // Date limits are read year/month/day with the regional separator.
  wFormato_Limites = Regional();
  // The layout and the widgets are the form's (kv_Relatorio.ui); here only what a form cannot say.
  pg_Consultas = ui->pg_Consultas;
  // The form's widgets are copied into members so the rest of the class does not go through ui.
  pg_Parametros = ui->pg_Parametros;
  pg_Visualiza = ui->pg_Visualiza;
  wPagina_Param = ui->wPagina_Param;
  wPagina_Visualiza = ui->wPagina_Visualiza;
  Layout1 = ui->Layout1;
  Layout2 = ui->Layout2;
  Layout3 = ui->Layout3;
  btParam_Back = ui->btParam_Back;
  btExecutar = ui->btExecutar;
  btParam_Next = ui->btParam_Next;
  gd_DigitaParametros = ui->gd_DigitaParametros;
  wForm = ui->wForm;
  lbCOMENTARIOS = ui->lbCOMENTARIOS;
  csCOMENTARIOS = ui->csCOMENTARIOS;
  btConsulta_Back = ui->btConsulta_Back;
  btToFit = ui->btToFit;
  btToWidth = ui->btToWidth;
  bt100 = ui->bt100;
  btZoomIn = ui->btZoomIn;
  btZoomOut = ui->btZoomOut;
  btPDF = ui->btPDF;
  btXLS = ui->btXLS;
  FlexCelPreviewer1 = ui->FlexCelPreviewer1;
  // Without this attribute a plain QWidget does not paint a style-sheet background.
  for (QWidget *w : std::initializer_list<QWidget *>{pg_Consultas, Layout1, Layout2})
    w->setAttribute(Qt::WA_StyledBackground);
  // Presses on the panel reach eventFilter, which hides btParam_Next.
  gd_DigitaParametros->installEventFilter(this);

  pg_Consultas->setCurrentIndex(0);
  // btParam_Next appears only after a successful run and returns to that result.
  btParam_Next->setVisible(false);
  // The "Tag" property holds the test flag; Sair resets it to 0 as well.
  btParam_Back->setProperty("Tag", 0);

  connect(btExecutar, &QPushButton::clicked, this, [this] { btExecutarClick(); });
  connect(btParam_Back, &QPushButton::clicked, this, [this] { btParam_BackClick(); });
  connect(btParam_Next, &QPushButton::clicked, this, [this] { btParam_NextClick(); });
  connect(btConsulta_Back, &QPushButton::clicked, this, [this] { btConsulta_BackClick(); });
  connect(btToFit, &QPushButton::clicked, this, [this] { btToFitClick(); });
  connect(btToWidth, &QPushButton::clicked, this, [this] { btToWidthClick(); });
  connect(bt100, &QPushButton::clicked, this, [this] { bt100Click(); });
  connect(btZoomIn, &QPushButton::clicked, this, [this] { btZoomInClick(); });
  connect(btZoomOut, &QPushButton::clicked, this, [this] { btZoomOutClick(); });
  connect(btPDF, &QPushButton::clicked, this, [this] { btPDFClick(); });
  connect(btXLS, &QPushButton::clicked, this, [this] { btXLSClick(); });
}

// With no translator set, the text is used as it stands.
QString TkvRelatorio::Traduzir(const QString &wTexto) const { return wTraduzir ? wTraduzir(wTexto) : wTexto; }

void TkvRelatorio::showEvent(QShowEvent *wEvento) {
  QWidget::showEvent(wEvento);
  // Rights are re-read each time the screen is shown, so a change of user is honoured.
  FormShow();
}

void TkvRelatorio::FormShow() {
  const QString &d = wServicos.Estado().wDireitos;
  // Hiding is not the only check: btPDFClick and btXLSClick test the same right again, since they
  // can be called directly.
  btPDF->setVisible(Possui_Direito(d, QStringLiteral("350.CP")));
  btXLS->setVisible(Possui_Direito(d, QStringLiteral("350.CX")));
}

int TkvRelatorio::Pagina() const { return pg_Consultas->currentIndex(); }

void TkvRelatorio::Alinhar_Botoes() {
  const bool wRodape = wServicos.Estado().wMascaras.wBotoes_Rodape;
  wPagina_Param->removeWidget(Layout1);
  // The bar is removed before it is inserted, so count() is taken without it: the footer setting
  // puts it last, otherwise it goes at index 0, above the page.
  wPagina_Param->insertWidget(wRodape ? wPagina_Param->count() : 0, Layout1);
  wPagina_Visualiza->removeWidget(Layout2);
  wPagina_Visualiza->insertWidget(wRodape ? wPagina_Visualiza->count() : 0, Layout2);
}

void TkvRelatorio::Fechar_Consultas() {
  // Null entries are skipped; the vector is emptied so no query is closed twice.
  for (auto &q : wqrbLK)
    if (q) q->Fechar();
  wqrbLK.clear();
}

// Everything of the previous report goes: fields, lookups, queries, parameters, result.
void TkvRelatorio::Limpar_Tela() {
  Fechar_Consultas();
  while (wForm->rowCount() > 0) wForm->removeRow(0);
  wEditores.clear();
  wDados_Grid.clear();
  wConsultas.clear();
  vtParametros.clear();
  Template_Excel.clear();
  wModelo_Aberto.reset();
  // The previewer's document is detached before wXLS is released, in the same order as the
  // destructor.
  FlexCelPreviewer1->Definir_Documento(nullptr);
  FlexCelPreviewer1->Definir_Zoom(1.0);  // each report opens at 100 %
  wXLS.reset();
  btParam_Next->setVisible(false);
  csCOMENTARIOS->clear();
  lbCOMENTARIOS->setVisible(false);
  csCOMENTARIOS->setVisible(false);
  Layout3->setVisible(false);
  wTem_Parametros = false;
}

bool TkvRelatorio::Prepara_Tela(const QByteArray &pcsTEMPLATE, const QByteArray &pcsQUERYS,
                                const QByteArray &pcsPARAMETROS, const QByteArray &pcsCOMENTARIOS, int wID) {
  wID_Relatorio = wID;
  Definir_Destino(bd_Work, wDados, wServicos);  // reports its own failure
  // Clearing comes before any reading, so every failure below leaves no trace of the previous
  // report.
  Limpar_Tela();
  FormShow();
  // An empty template fails without a message, after the screen has already been cleared.
  if (pcsTEMPLATE.size() < 1) return false;
  // Stage 1: the definition. A template or archive that cannot be read stops the preparation.
  const TResultado<TArquivos_Relatorio> a = Ler_Arquivos_Relatorio(pcsQUERYS, pcsPARAMETROS);
  // The instruction size is checked only when the archives were read, so only the first failure is
  // reported.
  QString wFalha = a ? QString() : a.wErro;
  if (wFalha.isEmpty() && pcsCOMENTARIOS.size() > cLimite_Instrucoes)
    wFalha = Texto_Excede_Instrucoes(pcsCOMENTARIOS.size());
  std::unique_ptr<wb::TPasta_Trabalho> wModelo;
  if (wFalha.isEmpty()) {
    // The template is opened here only to prove it reads; the opened copy is kept for the first
    // run.
    auto t = wb::TPasta_Trabalho::Abrir(pcsTEMPLATE);
    if (t.Ok())
      wModelo = std::move(*t.wValor);
    else
      wFalha = t.wErro;
  }
  // Any stage-1 failure gives one R02 message, and no member has been assigned yet.
  if (!wFalha.isEmpty()) {
    wServicos.Erro(cErro_R02 + wFalha);
    return false;
  }
  // The definition is stored only once all of stage 1 has succeeded.
  Template_Excel = pcsTEMPLATE;
  wModelo_Aberto = std::move(wModelo);
  wConsultas = a->wConsultas;
  vtParametros = a->wParametros;
  const QString wInstrucoes = Texto_Ansi(pcsCOMENTARIOS);
  csCOMENTARIOS->setPlainText(wInstrucoes);
  // Instructions made only of line breaks count as none: "\r\n\r\n" hides the panel, while a
  // single space keeps it visible.
  QString wSem_Quebras = wInstrucoes;
  wSem_Quebras.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const bool wTem_Instrucoes = !wSem_Quebras.isEmpty();
  lbCOMENTARIOS->setVisible(wTem_Instrucoes);
  csCOMENTARIOS->setVisible(wTem_Instrucoes);
  Layout3->setVisible(wTem_Instrucoes);

  // Stage 2: the field descriptions of the new screen (the previous one is already gone).
  try {
    // The limit is thrown as an exception so it is reported under R03 together with the errors
    // from Montar_Dados_Grid.
    if (vtParametros.size() > cMaximo_Parametros)
      throw std::length_error(QStringLiteral("A definição possui %1 parâmetros; a tela de parâmetros comporta no "
                                             "máximo %2.")
                                  .arg(vtParametros.size())
                                  .arg(cMaximo_Parametros)
                                  .toStdString());
    // Construir_Campos reads this list as two entries per parameter, at 2n and 2n+1.
    wDados_Grid = Montar_Dados_Grid(vtParametros, wFormato_Limites);
  } catch (const std::exception &x) {
    wServicos.Erro(cErro_R03 + QString::fromStdString(x.what()));
    Limpar_Tela();
    return false;
  }
  // Stage 3: the editors. A parameter whose editor cannot be built (R04) leaves the screen without
  // its values, so stage 4 fails in turn (R05) and nothing is run.
  int wFalho = -1;
  // wFalho receives the index of the parameter whose lookup failed; if the third parameter fails
  // it is 2, the message names that parameter, and the rows already added for the first two are
  // removed by Limpar_Tela.
  if (!Construir_Campos(wFalho)) {
    wServicos.Erro(cErro_R05 + QStringLiteral("Os campos do parâmetro \"") + vtParametros[wFalho].Descricao +
                   QStringLiteral("\" e dos seguintes não foram criados."));
    Limpar_Tela();
    return false;
  }

  // Stage 4: the page.
  wTem_Parametros = wTem_Instrucoes || !vtParametros.isEmpty();
  Alinhar_Botoes();
  if (wTem_Parametros) {
    pg_Consultas->setCurrentIndex(0);
  } else {
    pg_Consultas->setCurrentIndex(1);
    // Prepara_Tela still returns true when this immediate run fails; Gera_Planilha reports that
    // failure itself.
    btExecutarClick();
  }
  return true;
}

namespace {

// A drop-down list of fixed lines: only a line can be chosen, 20 in view.
QComboBox *Nova_Lista(const QStringList &wLinhas) {
  auto *c = new QComboBox;
  c->setEditable(false);
  c->addItems(wLinhas);
  c->setMaxVisibleItems(20);
  c->setMinimumWidth(400);
  return c;
}

}  // namespace

QWidget *TkvRelatorio::Novo_Editor_Caixa(const std::optional<QVariant> &wInicial) {
  auto *c = new QCheckBox;
  // With no initial value the box starts unchecked.
  if (wInicial) c->setChecked(wInicial->toBool());
  connect(c, &QCheckBox::toggled, this, [this] { Apaga_Botao(); });
  return c;
}

QWidget *TkvRelatorio::Novo_Editor_Lista(const TParametro_Relatorio &p, const std::optional<QVariant> &wInicial) {
  QStringList wLinhas;
  // Each line of Valores_Lista is translated before it is shown.
  for (const QString &l : Linhas_Texto(p.Valores_Lista)) wLinhas << Traduzir(l);
  QComboBox *c = Nova_Lista(wLinhas);
  // findText gives -1 for a value that is not among the lines, so the list starts with no choice,
  // just as it does with no initial value.
  c->setCurrentIndex(wInicial ? c->findText(wInicial->toString()) : -1);
  connect(c, &QComboBox::currentIndexChanged, this, [this] { Apaga_Botao(); });
  return c;
}

QWidget *TkvRelatorio::Novo_Editor_Lista_Consulta(const TParametro_Relatorio &p, const QString &wInicial) {
  // The query is run on the connection in use when the screen is built.
  std::unique_ptr<TConsulta> q = wDados.Conexao_Em_Uso().Nova_Consulta();
  QStringList wColuna;
  bool wAberta = false;
  try {
    q->Definir_SQL(Linhas_Texto(p.Valores_Lista));
    q->Abrir();
    // The query counts as open only when it returned columns.
    wAberta = !q->Campos().isEmpty();
    // The first column as the user sees it: dates and numbers in the regional forms.
    for (q->Primeiro(); wAberta && !q->Eof(); q->Proximo())
      wColuna << Texto_Regional(q->Valor(0), q->Campos().front().wTipo, wFormato_Limites);
  } catch (const std::exception &) {
    // Any exception closes the query and falls back to the same path as a query with no columns.
    q->Fechar();
    wAberta = false;
  }
  if (!wAberta) {
    if (!wInicial.isEmpty()) {
      // The initial value cannot be looked up in a query that did not open.
      wServicos.Erro(cErro_R04 + QStringLiteral("A consulta da lista do parâmetro \"") + p.Descricao +
                     QStringLiteral("\" não pôde ser aberta"));
      return nullptr;
    }
    // The fallback editor has no validator; the value is read as plain text.
    auto *l = new QLineEdit;
    connect(l, &QLineEdit::textEdited, this, [this] { Apaga_Botao(); });
    return l;
  }
  QComboBox *c = Nova_Lista(wColuna);
  // Resolver_Lista_Consulta maps the stored initial value to a line of the column; a value with no
  // match leaves no choice.
  c->setCurrentIndex(wInicial.isEmpty() ? -1 : c->findText(Resolver_Lista_Consulta(wInicial, wColuna)));
  connect(c, &QComboBox::currentIndexChanged, this, [this] { Apaga_Botao(); });
  // Only a query behind a list is kept, and it stays open until Fechar_Consultas; a failed query
  // is released when this method returns.
  wqrbLK.push_back(std::move(q));
  return c;
}

QWidget *TkvRelatorio::Novo_Editor_Data(const std::optional<QVariant> &wInicial) {
  auto *d = new TEditor_Data(wFormato_Limites);
  d->setFixedWidth(140);
  if (wInicial) d->Definir_Data(wInicial->toDate());
  connect(d, &QDateEdit::dateChanged, this, [this] { Apaga_Botao(); });
  return d;
}

QWidget *TkvRelatorio::Novo_Editor_Texto(const TParametro_Relatorio &p, const std::optional<QVariant> &wInicial) {
  auto *l = new QLineEdit;
  // QIntValidator blocks non-digit input as it is typed; the number kind has no validator and is
  // checked in Validar_Entradas.
  if (p.Tipo == wTipo_Inteiro) {
    l->setValidator(new QIntValidator(l));
    l->setFixedWidth(100);
    if (wInicial) l->setText(QString::number(wInicial->toInt()));
  } else if (p.Tipo == wTipo_Numero) {
    l->setFixedWidth(120);
    if (wInicial) l->setText(Formatar_Numero_Geral(wInicial->toDouble(), wFormato_Limites));
  } else {
    // Tamanho is taken as at least 1; the width is 10 pixels per character plus 16, at most 600.
    // Tamanho 20 gives 216, Tamanho 0 gives 26, Tamanho 80 is capped at 600.
    const int t = std::max(1, p.Tamanho);
    l->setMaxLength(t);
    l->setFixedWidth(std::min(600, std::max(10, 10 * t) + 16));
    // Only the text kind takes an initial value here, cut to the maximum length; other kinds
    // reaching this branch start empty.
    if (wInicial && p.Tipo == wTipo_Texto) l->setText(wInicial->toString().left(t));
  }
  connect(l, &QLineEdit::textEdited, this, [this] { Apaga_Botao(); });
  return l;
}

void TkvRelatorio::Adicionar_Campo(const TParametro_Relatorio &p, QWidget *e, const TDados_Grid &wValor,
                                   const TDados_Grid &wDescricao) {
  // The grid's FieldName becomes the object name, which is what Editor searches for.
  e->setObjectName(wValor.FieldName);
  e->setToolTip(wValor.Hint);
  e->installEventFilter(this);
  auto *d = new QLabel(wDescricao.Hint);
  d->setObjectName(wDescricao.FieldName);
  d->setWordWrap(true);
  d->setMinimumWidth(400);
  d->setMaximumWidth(512);
  QFont f = d->font();
  // The description is two points smaller than the form font, but never below 6.
  f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
  d->setFont(f);
  // the read-only line in the panel's read-only colour
  QPalette wCores = d->palette();
  wCores.setColor(QPalette::Window, cGhost_White);
  d->setPalette(wCores);
  d->setAutoFillBackground(true);
  d->installEventFilter(this);
  // Two rows per parameter: the caption with its editor, then the description with no caption.
  // Appending e before d keeps wEditores aligned with wDados_Grid.
  wForm->addRow(Traduzir(p.Descricao), e);
  wForm->addRow(QString(), d);
  wEditores << e << d;
}

bool TkvRelatorio::Construir_Campos(int &wPrimeiro_Erro) {
  const QDate wHoje = QDate::currentDate();
  for (int n = 0; n < vtParametros.size(); ++n) {
    const TParametro_Relatorio &p = vtParametros[n];
    const TDados_Grid &g = wDados_Grid[2 * n];
    std::optional<QVariant> wInicial;
    // Only kinds from wTipo_Texto to wTipo_Lista get a computed initial value; the lookup editor
    // receives the raw Valor_Inicial text instead.
    if (p.Tipo >= wTipo_Texto && p.Tipo <= wTipo_Lista)
      wInicial = Valor_Inicial(p.Tipo, g.Valor_Inicial, p.Valores_Lista, p.Resultado_Lista, wHoje, wFormato_Limites,
                               wTraduzir);
    QWidget *e = nullptr;
    switch (p.Tipo) {
      case wTipo_Caixa:
        e = Novo_Editor_Caixa(wInicial);
        break;
      case wTipo_Lista:
        e = Novo_Editor_Lista(p, wInicial);
        break;
      case wTipo_Tabela:
        e = Novo_Editor_Lista_Consulta(p, g.Valor_Inicial);
        // Building stops at the first lookup that cannot supply its initial value; the rows built
        // so far stay until the caller clears them.
        if (!e) {
          wPrimeiro_Erro = n;
          return false;
        }
        break;
      case wTipo_Data:
        e = Novo_Editor_Data(wInicial);
        break;
      // Integer, number, text and any other kind get a line editor.
      default:
        e = Novo_Editor_Texto(p, wInicial);
    }
    Adicionar_Campo(p, e, g, wDados_Grid[2 * n + 1]);
  }
  return true;
}

QWidget *TkvRelatorio::Editor(const QString &wFieldName) const {
  // A linear search; the first widget with that name wins.
  for (QWidget *w : wEditores)
    if (w->objectName() == wFieldName) return w;
  return nullptr;
}

QList<QVariant> TkvRelatorio::Valores() const {
  QList<QVariant> v;
  // The walk stops at the shorter list, so a list left empty by btParam_BackClick gives no values.
  for (int j = 0; j < wDados_Grid.size() && j < wEditores.size(); ++j) {
    const TDados_Grid &g = wDados_Grid[j];
    QWidget *e = wEditores[j];
    // A negative Tipo marks a description entry, and its value is the hint text.
    if (g.Tipo < 0) {
      v << g.Hint;
    } else if (auto *c = qobject_cast<QCheckBox *>(e)) {
      v << c->isChecked();
    } else if (auto *c = qobject_cast<QComboBox *>(e)) {
      // A fixed list's line is known by its position: two lines may show one caption.
      if (g.Tipo == wTipo_Lista && c->currentIndex() >= 0)
        v << Valor_Escolha_Lista(c->currentText(), c->currentIndex());
      else
        v << c->currentText();
    } else if (auto *d = qobject_cast<TEditor_Data *>(e)) {
      v << QVariant(d->Data());
    } else if (auto *l = qobject_cast<QLineEdit *>(e)) {
      const QString t = l->text();
      if (g.Tipo == wTipo_Inteiro) {
        // A blank or unreadable integer becomes 0 and a number 0.0; Validar_Entradas is what
        // refuses the unreadable ones.
        v << Ler_Inteiro(t).value_or(0);
      } else if (g.Tipo == wTipo_Numero) {
        v << Ler_Numero(t, wFormato_Limites).value_or(0.0);
      } else {
        v << t;
      }
    } else {
      // A widget of no known kind gives a null QVariant, keeping one value per entry.
      v << QVariant();
    }
  }
  return v;
}

// Field by field, stopping at the first failure: a number that does not read is refused, then the
// field's own checks run, before the next field is looked at.
std::optional<TFalha_Validacao> TkvRelatorio::Validar_Entradas(const QList<QVariant> &wValores) const {
  // The value list comes from Valores, so index j means the same field in all three lists.
  for (int j = 0; j < wDados_Grid.size() && j < wEditores.size() && j < wValores.size(); ++j) {
    const TDados_Grid &g = wDados_Grid[j];
    auto *l = qobject_cast<QLineEdit *>(wEditores[j]);
    // A blank number field is not refused here; "12a" in an integer field is.
    if (l && !Em_Branco(l->text()) &&
        ((g.Tipo == wTipo_Inteiro && !Ler_Inteiro(l->text())) ||
         (g.Tipo == wTipo_Numero && !Ler_Numero(l->text(), wFormato_Limites))))
      return TFalha_Validacao{j, QStringLiteral("O valor informado para o parâmetro \"") + g.Descricao +
                                     QStringLiteral("\" não é um número válido")};
    // A day that does not exist is refused as typed, never moved to another day.
    if (auto *d = qobject_cast<TEditor_Data *>(wEditores[j]); d && !d->Data_Impossivel().isEmpty())
      return TFalha_Validacao{
          j, Texto_Data_Impossivel(d->Data_Impossivel(), QStringLiteral("o parâmetro \"") + g.Descricao + u'"')};
    // Validar_Campo receives the value Valores produced, which is already 0 for a blank number.
    if (auto f = Validar_Campo(g, wValores[j], j, wFormato_Limites)) return f;
  }
  return std::nullopt;
}

// A click anywhere on the parameter panel hides btParam_Next, as an edited value does.
bool TkvRelatorio::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  // The event is never consumed, so clicks still reach the editors.
  if (wEvento->type() == QEvent::MouseButtonPress) Apaga_Botao();
  return QWidget::eventFilter(wObjeto, wEvento);
}

void TkvRelatorio::btExecutarClick() {
  // The values are read once, and the same list is validated.
  const QList<QVariant> v = Valores();
  if (const auto f = Validar_Entradas(v)) {
    wServicos.Alerta(Traduzir(f->wTexto));
    // The failing field is focused only when its index falls inside the editor list.
    if (f->wCampo >= 0 && f->wCampo < wEditores.size()) wEditores[f->wCampo]->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The wait indicator is switched off on every path below.
  wServicos.Aguarde(true);
  if (Gera_Planilha()) {
    pg_Consultas->setCurrentIndex(1);
    btParam_Next->setVisible(true);
    if (wTag_Teste == 1 && wAo_Teste_Ok) wAo_Teste_Ok();
    // A run is counted only after it succeeds; a counting failure is reported, but the result
    // stays on screen.
    if (const TStatus e = Contar_Execucao(bd_Work, wDados, wServicos, wID_Relatorio); !e)
      wServicos.Erro(cErro_R01 + e.wErro);
  }
  wServicos.Aguarde(false);
}

bool TkvRelatorio::Gera_Planilha() {
  // The button stays disabled during generation and is re-enabled on every return.
  btExecutar->setEnabled(false);
  TEntrada_Geracao e;
  e.wConsultas = wConsultas;
  e.wGrid = wDados_Grid;
  e.wValores = Valores();
  e.wFormato = wFormato_Limites;
  bool wOk = false;
  try {
    // The opened template is moved out, so wModelo_Aberto is empty after the first run whatever
    // its outcome, and a second run opens Template_Excel again.
    std::unique_ptr<wb::TPasta_Trabalho> wModelo = std::move(wModelo_Aberto);
    if (!wModelo) {
      auto t = wb::TPasta_Trabalho::Abrir(Template_Excel);
      if (!t.Ok()) {
        wServicos.Erro(cErro_R01 + t.wErro);
        btExecutar->setEnabled(true);
        return false;
      }
      wModelo = std::move(*t.wValor);
    }
    // Gerar_Planilha takes ownership of the template it fills.
    auto r = Gerar_Planilha(std::move(wModelo), e, wDados.Conexao_Em_Uso());
    if (r) {
      // The previous result stays until the new one is complete; a failed run leaves it as it was.
      FlexCelPreviewer1->Definir_Documento(nullptr);
      // The previewer draws wXLS, so wXLS is replaced only while no document is attached.
      wXLS = *r;
      FlexCelPreviewer1->Definir_Documento(
          std::make_unique<wb::render::TDocumento_Render>(*wXLS, Opcoes_Render(wFormato_Limites)));
      pg_Consultas->setCurrentIndex(1);
      wOk = true;
    } else {
      wServicos.Erro(cErro_R01 + r.wErro);
    }
  } catch (const std::exception &x) {
    wServicos.Erro(cErro_R01 + QString::fromLocal8Bit(x.what()));
  }
  btExecutar->setEnabled(true);
  return wOk;
}

void TkvRelatorio::bt100Click() { FlexCelPreviewer1->Definir_Zoom(1.0); }
void TkvRelatorio::btToFitClick() { FlexCelPreviewer1->Ajustar(TAjuste::Pagina_Inteira); }
void TkvRelatorio::btToWidthClick() { FlexCelPreviewer1->Ajustar(TAjuste::Largura); }
// Steps of a tenth from the zoom in force (a fitted zoom such as 0.73 goes to 0.83), within 0.1 and 1.8.
void TkvRelatorio::btZoomInClick() {
  const double z = FlexCelPreviewer1->Zoom() + 0.1;
  // The zoom is capped at 1.8; a zoom of 1.75 goes to 1.8, not 1.85.
  FlexCelPreviewer1->Definir_Zoom(z >= 1.8 ? 1.8 : z);
}
void TkvRelatorio::btZoomOutClick() {
  const double z = FlexCelPreviewer1->Zoom() - 0.1;
  // The zoom floor is 0.1; a zoom of 0.15 goes to 0.1, not 0.05.
  FlexCelPreviewer1->Definir_Zoom(z <= 0.1 ? 0.1 : z);
}

QString TkvRelatorio::Escolher_Arquivo(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao) {
  // Opens in the user's documents folder, then where the last file was saved; the name starts empty.
  // The extension is fixed and an existing file asked about while the dialog is open.
  static QString wPasta_Anterior;
  TDialogo_Salvar d(this, wTitulo, Pasta_Proposta(wPasta_Anterior));
  d.setNameFilter(wFiltro);
  d.selectFile(QString());
  // Qt's default suffix takes no dot, so ".PDF" becomes "PDF".
  d.setDefaultSuffix(wExtensao.mid(1));
  // The lambda holds wExtensao by reference; the dialog lives only within this call.
  // "relatorio.pdf" becomes "relatorio.PDF".
  d.wNome_Final = [&](const QString &e) { return Trocar_Extensao(e, wExtensao); };
  d.wConfirmar_Substituir = [this](const QString &f) {
    return wServicos.Confirma(QStringLiteral("O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n") + f);
  };
  d.wAvisar = [this](const QString &t) { wServicos.Alerta(t); };
  const QString f =
      wDialogo_Salvar ? d.Escolher([&] { return wDialogo_Salvar(wTitulo, wFiltro, wExtensao.mid(1)); }) : d.Escolher();
  // Only a name chosen in the real dialog updates the remembered folder.
  if (!f.isEmpty() && !wDialogo_Salvar) wPasta_Anterior = QFileInfo(f).absolutePath();
  return f;
}

void TkvRelatorio::Informar_Salvo(const QString &wArquivo) { wServicos.Informacao(cSalvo + wArquivo); }

void TkvRelatorio::btPDFClick() {
  // The right is checked again because the handler is public; with no result there is nothing to
  // export.
  if (!Possui_Direito(wServicos.Estado().wDireitos, QStringLiteral("350.CP")) || !wXLS) return;
  wb::render::TPropriedades_Pdf p;
  p.Titulo = QStringLiteral("Quadrivo");
  p.Autor = QStringLiteral("Gerado pelo Quadrivo");
  // The PDF keywords carry the workbook's comments property.
  p.Palavras_Chave = wXLS->Propriedades().wComentarios;
  p.Criador = QStringLiteral("Quadrivo - versão ") + Versao_Programa() + QStringLiteral(" (") +
              Plataforma_Compilacao() + QLatin1Char(')');
  const QString f = Escolher_Arquivo(
      QStringLiteral("Exportar a consulta no formato PDF"),
      QStringLiteral("Arquivos Portable Document Format (*.PDF);;Todos os arquivos (*.*)"), QStringLiteral(".PDF"));
  if (f.isEmpty()) return;
  // The PDF is written from the previewer's document, so it uses the same regional options as the
  // preview.
  const TStatus s = wb::render::Salvar_Pdf(*FlexCelPreviewer1->Documento(), p, f);
  if (!s.Ok()) {
    wServicos.Erro(s.wErro);
    return;
  }
  // The export is logged only after the file has been written.
  Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Exportar relatório em PDF"),
            QStringLiteral("Destino: ") + f, true);
  Informar_Salvo(f);
}

void TkvRelatorio::btXLSClick() {
  if (!Possui_Direito(wServicos.Estado().wDireitos, QStringLiteral("350.CX")) || !wXLS) return;
  const QString f = Escolher_Arquivo(QStringLiteral("Exportar a consulta como planilha"),
                                     QStringLiteral("Planilhas de cálculo (*.XLSx);;Todos os arquivos (*.*)"),
                                     QStringLiteral(".XLSx"));
  if (f.isEmpty()) return;
  // Streamed into the file: a large result is never held twice in memory.
  if (const TStatus s = wXLS->Salvar_Arquivo(f); !s.Ok()) {
    wServicos.Erro(QStringLiteral("Não foi possível gravar o arquivo ") + f + QStringLiteral(": ") + s.wErro);
    return;
  }
  // The export is logged only after the file has been written.
  Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Exportar relatório em XLS"),
            QStringLiteral("Destino: ") + f, true);
  Informar_Salvo(f);
}

void TkvRelatorio::Sair() {
  // Leaving always clears the test flag in both places, so a later ordinary run does not signal
  // the editor.
  wTag_Teste = 0;
  btParam_Back->setProperty("Tag", 0);
  if (wAo_Sair)
    wAo_Sair();
  else
    wServicos.Voltar_Menu();
}

void TkvRelatorio::btConsulta_BackClick() {
  // Without a parameter page, going back from the result leaves the screen.
  if (wTem_Parametros)
    pg_Consultas->setCurrentIndex(0);
  else
    Sair();
}

void TkvRelatorio::btParam_BackClick() {
  // Unlike Limpar_Tela, this keeps the definition, the grid and the last result; only the lookups
  // and the form rows go.
  Fechar_Consultas();
  while (wForm->rowCount() > 0) wForm->removeRow(0);
  wEditores.clear();
  Sair();
}

void TkvRelatorio::btParam_NextClick() {
  // Without a result the button does nothing, even if it is visible.
  if (!wXLS) return;
  pg_Consultas->setCurrentIndex(1);
  if (wTag_Teste == 1 && wAo_Teste_Ok) wAo_Teste_Ok();
}

void TkvRelatorio::Apaga_Botao() { btParam_Next->setVisible(false); }
