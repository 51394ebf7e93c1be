/*
 * Builds and drives the list page of the definition screen: a bar of maintenance buttons and a run
 * button, and a list whose rows a custom delegate draws as icon, name and summary.
 * Inicializa_Modulo binds bd_Consulta and bd_Work, opens the list dataset in the mode asked, and
 * Carregar_Itens copies every row into a list item, keeping the id, names and icon in item roles.
 * The handlers read the id from the current item. A run reads the parts through bd_Work and hands
 * them to wIniciar_Relatorio. wPreview_Atual, set by Inicializa_Modulo, is the mode that refresh,
 * run and double click all follow.
 */
#include "reports/kv_Definicao.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "servicos/kv_Mensagens.h"
#include "servicos/kv_Servicos.h"
#include "ui_kv_Definicao.h"

namespace {

// Roles above Qt::UserRole. cPapel_Nome holds the shown name, which may be translated or replaced
// by "Relatório n"; cPapel_Nome_Gravado keeps the stored name unchanged for the log of a removal.
enum TPapel { cPapel_ID = Qt::UserRole, cPapel_Nome, cPapel_Resumo, cPapel_Nome_Gravado };
// The summary band is what remains of the row: 90 minus 4 + 4 of inset minus the 42 of the name
// band leaves 40 pixels.
constexpr int cAltura_Linha = 90, cLargura_Icone = 60, cAltura_Nome = 42;

// One row of the list: the icon at the left, the name on top (dark blue, bold), the summary below it,
// aligned to the bottom of the row.
class TDesenho_Linha : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style paints only the row's background, selection and alternating colour; the icon and
  // both texts are then drawn by hand.
  void paint(QPainter *p, const QStyleOptionViewItem &wOpcao, const QModelIndex &i) const override {
    QStyleOptionViewItem o = wOpcao;
    initStyleOption(&o, i);
    // Text and icon are cleared so that the style's own drawing of them does not show under the
    // custom layout.
    o.text.clear();
    o.icon = QIcon();
    const QWidget *w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);

    p->save();
    // A 4-pixel inset on every side leaves a box 82 pixels high in a 90-pixel row.
    const QRect r = o.rect.adjusted(4, 4, -4, -4);
    const QPixmap wIcone = i.data(Qt::DecorationRole).value<QPixmap>();
    const QRect wArea_Icone(r.left(), r.top(), cLargura_Icone, r.height());
    if (!wIcone.isNull()) {
      // Fitted to the 60 x 82 column with aspect kept: a 256 x 256 icon becomes 60 x 60 and is
      // centred with (82 - 60) / 2 = 11 pixels above it.
      const QPixmap x = wIcone.scaled(wArea_Icone.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      p->drawPixmap(wArea_Icone.left() + (wArea_Icone.width() - x.width()) / 2,
                    wArea_Icone.top() + (wArea_Icone.height() - x.height()) / 2, x);
    }
    // The texts start 8 pixels right of the icon column.
    const QRect wTexto = r.adjusted(cLargura_Icone + 8, 0, 0, 0);
    QFont f = o.font;
    f.setBold(true);
    f.setPixelSize(22);
    p->setFont(f);
    // 0xFF00008B is an opaque ARGB dark blue.
    p->setPen(QColor(0xFF00008B));
    p->drawText(QRect(wTexto.left(), wTexto.top(), wTexto.width(), cAltura_Nome),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, i.data(cPapel_Nome).toString());
    p->setFont(o.font);
    // On the selected row the summary takes HighlightedText, which the constructor sets to black.
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The summary rectangle starts below the 42-pixel name band and is bottom-aligned, so a short
    // summary sits at the row's foot.
    p->drawText(QRect(wTexto.left(), wTexto.top() + cAltura_Nome, wTexto.width(), wTexto.height() - cAltura_Nome),
                Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, i.data(cPapel_Resumo).toString());
    p->restore();
  }

  // Width is the option's width, or 400 when the option has none yet. Height is always the fixed
  // row height, which matches setUniformItemSizes.
  QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &) const override {
    return {o.rect.width() > 0 ? o.rect.width() : 400, cAltura_Linha};
  }
};

// Why a long column of the current row was left unread (past its bound); empty when it was read.
QString Excedido(const TConsulta &c, const char *wColuna) {
  // Conferir_Limites raises TErro_Definicao_Excede for a column that was bounded out; its message
  // becomes the result. Any other exception passes on to the caller.
  try {
    Conferir_Limites(c, {QLatin1String(wColuna)});
  } catch (const TErro_Definicao_Excede &x) {
    return x.Mensagem();
  }
  return {};
}

QPushButton *Novo_Botao(QWidget *wPai, const char *wNome, const QString &wTexto) {
  auto *b = new QPushButton(wTexto, wPai);
  // The object name is what Botao() looks up with findChild.
  b->setObjectName(QString::fromLatin1(wNome));
  return b;
}

}  // namespace

TkvDefinicao::TkvDefinicao(TServicos &wServicos, TDados &wDados, TIniciar_Relatorio wIniciar_Relatorio, QWidget *parent)
    : QWidget(parent),
      wServicos(wServicos),
      wDados(wDados),
      wIniciar_Relatorio(std::move(wIniciar_Relatorio)),
      ui(std::make_unique<Ui::TkvDefinicao>()) {
  // setupUi must run first: the page pointers below come from the generated form.
  ui->setupUi(this);

  // Two pages without tab headers: the list and the editor.
  pg_Rels = ui->pg_Rels;
  pg_Relatorios = ui->pg_Relatorios;
  pg_Definicoes = ui->pg_Definicoes;
  // The editor page starts disabled, and the list page starts as the current page.
  pg_Definicoes->setEnabled(false);
  pg_Rels->setCurrentWidget(pg_Relatorios);

  // The list page holds the bar at index 0 and the content at index 1; Alinhar_Botoes may swap
  // them later.
  wPagina_Lista = new QVBoxLayout(pg_Relatorios);
  wPagina_Lista->setContentsMargins(0, 0, 0, 0);
  Layout1 = new QWidget(pg_Relatorios);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  Layout1->setFixedHeight(50);
  Layout1->setProperty("papel", QStringLiteral("barra"));
  // WA_StyledBackground lets a style sheet paint the bar's background, matched on the "papel"
  // property.
  Layout1->setAttribute(Qt::WA_StyledBackground);
  auto *wBarra = new QHBoxLayout(Layout1);
  bt_Menu = Novo_Botao(Layout1, "bt_Menu", QStringLiteral("Menu"));
  wBarra->addWidget(bt_Menu);
  // The maintenance buttons share one container, so that catalogue mode hides them all with one
  // call.
  Layout3 = new QWidget(Layout1);
  Layout3->setObjectName(QStringLiteral("Layout3"));
  auto *wManutencao = new QHBoxLayout(Layout3);
  wManutencao->setContentsMargins(0, 0, 0, 0);
  btIncluir = Novo_Botao(Layout3, "btIncluir", QStringLiteral("Incluir"));
  btAlterar = Novo_Botao(Layout3, "btAlterar", QStringLiteral("Alterar"));
  btExcluir = Novo_Botao(Layout3, "btExcluir", QStringLiteral("Excluir"));
  btExportar = Novo_Botao(Layout3, "btExportar", QStringLiteral("Exportar"));
  btImportar = Novo_Botao(Layout3, "btImportar", QStringLiteral("Importar"));
  for (QPushButton *b : {btIncluir, btAlterar, btExcluir, btExportar, btImportar}) wManutencao->addWidget(b);
  wBarra->addWidget(Layout3);
  wBarra->addStretch();
  btPreview = Novo_Botao(Layout1, "btPreview", QStringLiteral("Visualizar"));
  wBarra->addWidget(btPreview);

  wwLayoutGrid1 = new QListWidget(pg_Relatorios);
  wwLayoutGrid1->setObjectName(QStringLiteral("wwLayoutGrid1"));
  wwLayoutGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwLayoutGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwLayoutGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwLayoutGrid1->setAlternatingRowColors(true);
  wwLayoutGrid1->setUniformItemSizes(true);
  // The delegate is parented to the list and is deleted with it.
  wwLayoutGrid1->setItemDelegate(new TDesenho_Linha(wwLayoutGrid1));
  // A light selection keeps the dark-blue name readable on the current row.
  QPalette wCores = wwLayoutGrid1->palette();
  wCores.setColor(QPalette::Highlight, QColor(0xFFCCE0F5));
  wCores.setColor(QPalette::HighlightedText, QColor(Qt::black));
  wwLayoutGrid1->setPalette(wCores);
  bt_Menu->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
  btPreview->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
  btPreview->setToolTip(QStringLiteral("Visualizar o relatório"));
  // Below (or above) the bar: the page's heading over the list, inset like the other screens' pages.
  pg_Relatorios->setProperty("papel", QStringLiteral("pagina"));
  auto *wConteudo = new QWidget(pg_Relatorios);
  wConteudo->setObjectName(QStringLiteral("ly_Lista"));
  auto *wLista = new QVBoxLayout(wConteudo);
  wLista->setContentsMargins(16, 8, 16, 8);
  // The heading text is the page's window title from the form, and the same text names the list
  // for accessibility.
  auto *wTitulo = new QLabel(pg_Relatorios->windowTitle(), wConteudo);
  wTitulo->setObjectName(QStringLiteral("lbTitulo_Lista"));
  wTitulo->setProperty("papel", QStringLiteral("titulo"));
  wTitulo->setBuddy(wwLayoutGrid1);
  // The list is moved from the page into the inset content widget, under the heading.
  wwLayoutGrid1->setParent(wConteudo);
  wwLayoutGrid1->setAccessibleName(pg_Relatorios->windowTitle());
  wLista->addWidget(wTitulo);
  wLista->addWidget(wwLayoutGrid1, 1);
  wPagina_Lista->addWidget(Layout1);
  wPagina_Lista->addWidget(wConteudo, 1);

  // The lambdas drop the signals' arguments. The double-click handler uses the current item, not
  // the item that was clicked.
  connect(btPreview, &QPushButton::clicked, this, [this] { btPreviewClick(); });
  connect(bt_Menu, &QPushButton::clicked, this, [this] { bt_MenuClick(); });
  connect(wwLayoutGrid1, &QListWidget::itemDoubleClicked, this, [this] { wwLayoutGrid1DblClick(); });
  connect(btIncluir, &QPushButton::clicked, this, [this] { btIncluirClick(); });
  connect(btAlterar, &QPushButton::clicked, this, [this] { btAlterarClick(); });
  connect(btExcluir, &QPushButton::clicked, this, [this] { btExcluirClick(); });
  connect(btExportar, &QPushButton::clicked, this, [this] { btExportarClick(); });
  connect(btImportar, &QPushButton::clicked, this, [this] { btImportarClick(); });
  // The editor and the icon buttons are built after the list page exists.
  Criar_Editor();
  Criar_Botoes_Icone();
}

TkvDefinicao::~TkvDefinicao() = default;

QWidget *TkvDefinicao::Layout_Tela() const { return ui->Layout_Tela; }

void TkvDefinicao::Fechar_Consultas() {
  // Closing bd_Consulta makes Consulta_Ativa false, so the next Inicializa_Modulo reloads instead
  // of returning early.
  Fechar_Consulta(bd_Consulta);
  Fechar_Consulta(bd_Work);
  wwLayoutGrid1->clear();
}

bool TkvDefinicao::Inicializa_Modulo(bool wPreview) {
  const TEstado_Login &e = wServicos.Estado();
  // The catalogue needs right 350.CH and the maintenance list needs 350.CG.
  if (!Possui_Direito(e.wDireitos, wPreview ? QStringLiteral("350.CH") : QStringLiteral("350.CG"))) return false;
  // The list is reused only when it is open in the same mode; a change of mode reopens it with the
  // other statement.
  if (Consulta_Ativa(bd_Consulta) && wPreview == wPreview_Atual) return true;
  // The mode is stored before the open, so after a failure wPreview_Atual already holds the new
  // mode while both datasets are closed.
  wPreview_Atual = wPreview;
  try {
    // Both the list source and the work source must bind; if either fails, everything is closed
    // and the list emptied.
    if (!Definir_Destino(bd_Consulta, wDados, wServicos) || !Definir_Destino(bd_Work, wDados, wServicos)) {
      Fechar_Consultas();
      return false;
    }
    Abrir_Lista(bd_Consulta, e, wPreview);
    Carregar_Itens();
  } catch (const std::exception &x) {
    Fechar_Consultas();
    wServicos.Aguarde(false);
    // Pending events are processed so that the cleared wait state is shown before the modal error.
    QCoreApplication::processEvents();
    wServicos.Erro(
        QStringLiteral(
            "Ocorreu o erro abaixo durante a inicialização do módulo de manutenção dos relatórios (d07):\r\n") +
        QString::fromUtf8(x.what()));
    return false;
  }
  // The add, change, remove, export and import buttons show only in maintenance mode.
  Layout3->setVisible(!wPreview);
  Ativar_Botoes();
  Alinhar_Botoes();
  return true;
}

void TkvDefinicao::Carregar_Itens() {
  wwLayoutGrid1->clear();
  TConsulta &c = *bd_Consulta.Consulta();
  // Without wTraduzir the texts pass through unchanged.
  const auto wTraduzido = [this](const QString &t) { return wTraduzir ? wTraduzir(t) : t; };
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    auto *i = new QListWidgetItem(wwLayoutGrid1);
    i->setData(cPapel_ID, c.Como_Inteiro(QStringLiteral("csID")));
    i->setData(cPapel_Nome_Gravado, c.Como_Texto(QStringLiteral("csDESCRICAO")));
    // A name or summary past what the list holds was not read: the row says so in its place.
    const QString wNome_Longo = Excedido(c, "csDESCRICAO"), wResumo_Longo = Excedido(c, "csRESUMO");
    // A name past its bound shows as "Relatório 12" for id 12.
    i->setData(cPapel_Nome, wNome_Longo.isEmpty() ? wTraduzido(c.Como_Texto(QStringLiteral("csDESCRICAO")))
                                                  : QStringLiteral("Relatório %1").arg(i->data(cPapel_ID).toInt()));
    // The summary is translated only when both columns were read. Otherwise it shows the bound
    // messages joined: a readable name with an oversized summary shows only the summary's message.
    i->setData(cPapel_Resumo, wNome_Longo.isEmpty() && wResumo_Longo.isEmpty()
                                  ? wTraduzido(c.Como_Texto(QStringLiteral("csRESUMO")))
                                  : wNome_Longo + wResumo_Longo);
    i->setToolTip(i->data(cPapel_Nome).toString());
    // The rows are drawn: screen readers get the name and the summary shown.
    i->setData(Qt::AccessibleTextRole, i->data(cPapel_Nome));
    i->setData(Qt::AccessibleDescriptionRole, i->data(cPapel_Resumo));
    // Kept at the size it is drawn (the list may hold many rows); a picture too large to decode shows
    // the missing-picture icon, not an empty space.
    QPixmap wIcone;
    // A picture left unread for its size shows a 48 x 48 missing-picture icon, falling back to the
    // style's warning icon.
    if (!Excedido(c, "csIMAGEM").isEmpty()) {
      wIcone = QIcon::fromTheme(QStringLiteral("image-missing"),
                                wwLayoutGrid1->style()->standardIcon(QStyle::SP_MessageBoxWarning))
                   .pixmap(QSize(48, 48));
    } else if (!c.Nulo(QStringLiteral("csIMAGEM"))) {
      const QByteArray b = c.Como_Blob(QStringLiteral("csIMAGEM"));
      // The target is in device pixels: at ratio 2 the area is 120 x 164, so the drawn icon stays
      // sharp.
      const QSize wArea(cLargura_Icone * wwLayoutGrid1->devicePixelRatioF(),
                        (cAltura_Linha - 8) * wwLayoutGrid1->devicePixelRatioF());
      wIcone = QPixmap::fromImage(Icone_Reduzido(b, wArea));
      // A failed decode shows the missing-picture icon only for data larger than
      // cLimite_Arquivo_Ausente that is not the placeholder. Other failures leave a null pixmap,
      // which paint skips.
      if (wIcone.isNull() && b.size() > cLimite_Arquivo_Ausente && b != Icone_Vazio())
        wIcone = QIcon::fromTheme(QStringLiteral("image-missing"),
                                  wwLayoutGrid1->style()->standardIcon(QStyle::SP_MessageBoxWarning))
                     .pixmap(QSize(48, 48));
    }
    i->setData(Qt::DecorationRole, wIcone);
    // Only the height matters here; sizeHint in the delegate supplies the width.
    i->setSizeHint(QSize(0, cAltura_Linha));
  }
  // The dataset cursor is rewound to the first row after the walk.
  c.Primeiro();
  // The first row is made current, so the run and change commands have an item at once.
  if (wwLayoutGrid1->count() > 0) wwLayoutGrid1->setCurrentRow(0);
}

void TkvDefinicao::Ativar_Botoes() {
  const QString &d = wServicos.Estado().wDireitos;
  // Add and import need only their rights; change, remove, export and run also need a row.
  const bool wLinha = wwLayoutGrid1->count() > 0;
  btIncluir->setVisible(Possui_Direito(d, QStringLiteral("350.CI")));
  btAlterar->setVisible(wLinha && Possui_Direito(d, QStringLiteral("350.CA")));
  btExcluir->setVisible(wLinha && Possui_Direito(d, QStringLiteral("350.CE")));
  btExportar->setVisible(wLinha && Possui_Direito(d, QStringLiteral("350.C1")));
  btImportar->setVisible(Possui_Direito(d, QStringLiteral("350.C2")));
  // Run is shown for any row; its right is checked when it is clicked.
  btPreview->setVisible(wLinha);
}

void TkvDefinicao::Alinhar_Botoes() {
  // With footer buttons the bar goes to index 1, below the content, on both the list page and the
  // editor page.
  const bool wRodape = wServicos.Estado().wMascaras.wBotoes_Rodape;
  // Removing before inserting moves the bar instead of adding it twice, so repeated calls keep one
  // copy.
  wPagina_Lista->removeWidget(Layout1);
  wPagina_Lista->insertWidget(wRodape ? 1 : 0, Layout1);
  ui->layEditor->removeWidget(ui->Layout2);
  ui->layEditor->insertWidget(wRodape ? 1 : 0, ui->Layout2);
}

QList<int> TkvDefinicao::Ids_Listados() const {
  QList<int> wIds;
  // The ids come from the item roles, so they follow list order, which is the statement's ORDER BY
  // csDESCRICAO.
  for (int n = 0; n < wwLayoutGrid1->count(); ++n) wIds << wwLayoutGrid1->item(n)->data(cPapel_ID).toInt();
  return wIds;
}

QStringList TkvDefinicao::Textos_Linha(int n) const {
  const QListWidgetItem *i = wwLayoutGrid1->item(n);
  // A row out of range yields an empty list.
  if (!i) return {};
  return {i->data(cPapel_Nome).toString(), i->data(cPapel_Resumo).toString()};
}

bool TkvDefinicao::Selecionar(int csID) {
  // The index in Ids_Listados is the row number, because both walk the items in the same order.
  const int n = int(Ids_Listados().indexOf(csID));
  if (n < 0) return false;
  wwLayoutGrid1->setCurrentRow(n);
  return true;
}

QPushButton *TkvDefinicao::Botao(const QString &wNome) const {
  return ui->Layout_Tela->findChild<QPushButton *>(wNome);
}

// In the maintenance list a double click opens the definition in the editor (for those who may change
// it); in the catalogue it runs the report.
void TkvDefinicao::wwLayoutGrid1DblClick() {
  // A maintenance user without 350.CA gets a run, just as in the catalogue.
  if (!wPreview_Atual && Direito("350.CA"))
    btAlterarClick();
  else
    btPreviewClick();
}

void TkvDefinicao::bt_MenuClick() { wServicos.Voltar_Menu(); }

void TkvDefinicao::btPreviewClick() {
  const TEstado_Login &e = wServicos.Estado();
  // The run needs the right of the mode the list was opened in.
  if (!Possui_Direito(e.wDireitos, wPreview_Atual ? QStringLiteral("350.CH") : QStringLiteral("350.CG"))) return;
  QListWidgetItem *wItem = wwLayoutGrid1->currentItem();
  // Without an open list or a current row there is nothing to run.
  if (!Consulta_Ativa(bd_Consulta) || !wItem) {
    wServicos.Alerta(cSem_Relatorios);
    return;
  }
  wServicos.Aguarde(true);
  TResultado<TPartes_Relatorio> wPartes;
  try {
    // bd_Work is bound here when it has no dataset yet.
    if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return;
    wPartes = Ler_Partes_Relatorio(bd_Work, e, wItem->data(cPapel_ID).toInt());
  } catch (const TErro_Definicao_Excede &x) {
    wServicos.Aguarde(false);
    wServicos.Erro(cErro_Carregar_Definicao + x.Mensagem());
    return;
  } catch (const std::exception &x) {
    wServicos.Aguarde(false);
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo ao acessar as definições do relatório:\r\n\r\n") +
                   QString::fromUtf8(x.what()));
    return;
  }
  // A false result carries the warning text in wErro, such as a missing or invalid template.
  if (!wPartes) {
    wServicos.Alerta(wPartes.wErro);
    return;
  }
  // Without a runner callback the run fails with a fixed message, which then goes through the d16
  // error below.
  const TInicio_Relatorio r =
      wIniciar_Relatorio ? wIniciar_Relatorio(*wPartes)
                         : TInicio_Relatorio{false, QStringLiteral("O módulo de emissão não está disponível.")};
  if (!r.wErro.isEmpty()) {
    wServicos.Erro(
        QStringLiteral("Ocorreu o erro abaixo ao inicializar o módulo de emissão do relatório (d16):\r\n\r\n") +
        r.wErro + QStringLiteral("\r\n\r\nReinicie esta aplicação e tente novamente."));
    return;
  }
  wServicos.Aguarde(false);
}

// ---- Commands of the list page that open or remove a definition

bool TkvDefinicao::Direito(const char *wCodigo) const {
  // The rights are read from the login state at every call.
  return Possui_Direito(wServicos.Estado().wDireitos, QString::fromLatin1(wCodigo));
}

void TkvDefinicao::btIncluirClick() {
  if (!Direito("350.CI")) return;
  Limpar_Campos();
  // The id 0 marks a new definition for the editor.
  Mostrar_Editor();
  wID_Definicao = 0;
  // The unsaved-changes flag is reset last, after the fields are emptied and shown.
  Definir_Tag_Gravar(0);
}

void TkvDefinicao::btAlterarClick() {
  if (!Direito("350.CA")) return;
  QListWidgetItem *wItem = wwLayoutGrid1->currentItem();
  if (!wItem) {
    wServicos.Alerta(QStringLiteral("Não existem relatórios para serem alterados"));
    return;
  }
  const int csID = wItem->data(cPapel_ID).toInt();
  // Carrega_Consulta reports each of its own failures, so a failure here returns silently.
  if (!Carrega_Consulta(csID)) return;
  Mostrar_Editor();
  wID_Definicao = csID;
  Definir_Tag_Gravar(0);
}

void TkvDefinicao::btExcluirClick() {
  if (!Direito("350.CE")) return;
  QListWidgetItem *wItem = wwLayoutGrid1->currentItem();
  if (!wItem) {
    wServicos.Alerta(QStringLiteral("Não existem relatórios para serem excluídos"));
    return;
  }
  const int csID = wItem->data(cPapel_ID).toInt();
  // The stored name is copied now, because the refresh below clears the list and deletes this
  // item.
  const QString wGravado = wItem->data(cPapel_Nome_Gravado).toString();
  if (!wServicos.Confirma(QStringLiteral("Confirma a eliminação do relatório \"") +
                          wItem->data(cPapel_Nome).toString() + QStringLiteral("\"?")))
    return;
  const TEstado_Login &e = wServicos.Estado();
  try {
    if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return;
    // The id is bound as a parameter of the DELETE statement.
    Preparar_Consulta(bd_Work,
                      {QStringLiteral("DELETE FROM ") + e.wSchema + Tabela_Relatorios(e, true) +
                       QStringLiteral(" WHERE csID = :csID")},
                      {QStringLiteral("csID")}, {TValor(csID)}, true);
  } catch (const std::exception &x) {
    // Nothing was removed: no refresh and no log row.
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a eliminação do relatório:\r\n\r\n") +
                   QString::fromUtf8(x.what()));
    return;
  }
  try {
    // Refreshing with 0 leaves the first row current.
    Atualizar_Lista(0);
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a atualização da lista de relatórios:\r\n\r\n") +
                   QString::fromUtf8(x.what()));
  }
  // The log row is written once the DELETE succeeded, even when the refresh failed.
  Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Eliminação relatório"), wGravado, true);
  Ativar_Botoes();
}

// Reads the list again in its mode and selects the definition csID when it is listed. Raises
// TErro_Dados.
void TkvDefinicao::Atualizar_Lista(int csID) {
  // Nothing happens before the list is opened or after Fechar_Consultas.
  if (!Consulta_Ativa(bd_Consulta)) return;
  Abrir_Lista(bd_Consulta, wServicos.Estado(), wPreview_Atual);
  Carregar_Itens();
  // With 0, or with an id the list no longer holds (for example filtered out of the catalogue),
  // the first row stays current.
  if (csID != 0) Selecionar(csID);
  Ativar_Botoes();
}
