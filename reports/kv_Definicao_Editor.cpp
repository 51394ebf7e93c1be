// The definition editor of TkvDefinicao: its fields, the query tabs built at run time, the parameter
// grid, the template page, loading, emptying, saving, the SQL script files and the test run. The
// checks and the row live in kv_Definicao_Regras.h and kv_Definicao_Tabela.h.
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Chave.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Script.h"
#include "formatos/kv_Template.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Definicao_Parametros.h"
#include "reports/kv_Memo_SQL.h"
#include "reports/kv_Relatorio.h"
#include "servicos/kv_Servicos.h"
#include "telas/kv_Dialogo_Salvar.h"
#include "telas/kv_Digitar_Data.h"
#include "ui_kv_Definicao.h"
#include "workbook/model/wb_Pasta.h"

namespace {

// "Ok" passes the case-insensitive "OK" test in Definir_Estado_Teste and shows the tested look.
// cTestar is the untested value that Marcar_Nao_Testado compares against.
const QString cTestado = QStringLiteral("Ok");
const QString cTestar = QStringLiteral("Testar");
const QString cXLS_Recusado =
    QStringLiteral("Templates no formato .XLS não são suportados; salve a planilha no formato .XLSX.");
const QString cParametros_Danificados =
    QStringLiteral("A relação de parâmetros gravada nesta definição está danificada e não pôde ser lida.");
// This cap is checked against the file's size before a chosen workbook is read into memory.
constexpr qint64 cLimite_Template = qint64(256) * 1024 * 1024;

// The exception text goes after a blank line (two CR LF pairs), the layout every error message in
// this file uses.
QString Com_Mensagem(const QString &wTexto, const std::exception &x) {
  return wTexto + QStringLiteral("\r\n\r\n") + QString::fromUtf8(x.what());
}

// The file name of a path written with either separator (a name stored on another system).
QString Nome_Sem_Pasta(const QString &wCaminho) {
  // Takes the later of the two separators. With neither, both lastIndexOf calls give -1 and mid(0)
  // returns the whole string. Example: "C:\a/b\mod.xlsx" has '/' at 4 and '\' at 6, so mid(7)
  // gives "mod.xlsx".
  return wCaminho.mid(std::max(wCaminho.lastIndexOf(u'/'), wCaminho.lastIndexOf(u'\\')) + 1);
}

// A stored text (lines ended by CR LF) as the editor's memos hold it.
QString Texto_Memo(QString t) { return t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'); }

}  // namespace

// Stored as the icon of a new definition until one is chosen.
const QByteArray &Icone_Vazio() {
  // Built once, on the first call, as a function-local static, so every caller gets the same
  // bytes. Definir_Icone compares against this buffer to tell "no icon chosen" from a real icon.
  static const QByteArray wPng = [] {
    QImage i(256, 256, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    QByteArray b;
    QBuffer f(&b);
    f.open(QIODevice::WriteOnly);
    i.save(&f, "PNG");
    return b;
  }();
  return wPng;
}

// The widgets and the parameter model must exist before the icon and test state are written to
// them. A freshly built editor starts with tag 0 and state "Ok", so it counts as saved and tested.
// The last call sets the button row for whichever template page is current.
void TkvDefinicao::Criar_Editor() {
  Preparar_Campos_Definicao();
  Criar_Insercao_Consultas();
  Preparar_Grade_Parametros();
  Ligar_Comandos_Editor();
  Definir_Icone(Icone_Vazio());
  Definir_Estado_Teste(cTestado);
  Definir_Tag_Gravar(0);
  pg_TemplateChangePage();
}

// The definition's own fields: the usage groups, the validity dates typed in full, the fonts and icons.
void TkvDefinicao::Preparar_Campos_Definicao() {
  Ui::TkvDefinicao &u = *ui;
  // Item data is the group number: index 0 holds 0 and index n holds n. That gives 51 fixed items,
  // a count Definir_Grupo_Uso depends on.
  u.edDIREITO_USO->addItem(QStringLiteral("Pode ser executado por qualquer usuário"), 0);
  for (int n = 1; n <= 50; ++n) u.edDIREITO_USO->addItem(QStringLiteral("Usuários do grupo %1").arg(n), n);
  for (QDateEdit *d : {u.edDATA_INICIAL, u.edDATA_FINAL}) {
    // The user's short date, always with four-digit years (validity runs to 2100).
    QString f = Regional().wFormato_Data_Curta;
    // Example: "dd/MM/yy" becomes "dd/MM/yyyy". A format that already contains "yyyy" is left as
    // it is.
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    d->setDisplayFormat(f);
    // Any typed date outside 1900..2999 is out of the editor's range.
    d->setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));
    Digitar_Data_Por_Inteiro(d);
  }
  u.edCOMENTARIOS->setFont(QFont(QStringLiteral("Courier New")));
  u.btTest->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
  u.btGravar->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
  u.btCancelar->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
  u.btpAbrir->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  u.btpSalvar->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
  u.btOpen->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  u.btSave->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
  // The export button is both hidden and disabled, so it can't be reached either way.
  u.btpExportar->hide();
  u.btpExportar->setEnabled(false);
}

// The query tabs: closed by their buttons, added by the insert button's menu; the pages' handlers.
void TkvDefinicao::Criar_Insercao_Consultas() {
  Ui::TkvDefinicao &u = *ui;
  // Parenting the corner button to pg_SQLs ties its lifetime to the tab widget.
  auto *wInserir = new QToolButton(u.pg_SQLs);
  wInserir->setObjectName(QStringLiteral("btInserir_Consulta"));
  wInserir->setText(QStringLiteral("+ Consulta"));
  wInserir->setAccessibleName(QStringLiteral("Incluir consulta"));
  wInserir->setToolTip(QStringLiteral("Incluir uma consulta"));
  wInserir->setPopupMode(QToolButton::MenuButtonPopup);
  auto *wMenu = new QMenu(wInserir);
  // Both a plain click and "Incluir no final" append at count(). "Antes da consulta atual" inserts
  // at currentIndex, clamped to 0 because the index is -1 when there are no tabs.
  wMenu->addAction(QStringLiteral("Incluir no final"), this, [this] { pg_SQLsInsertPage(ui->pg_SQLs->count()); });
  wMenu->addAction(QStringLiteral("Incluir antes da consulta atual"), this,
                   [this] { pg_SQLsInsertPage(std::max(0, ui->pg_SQLs->currentIndex())); });
  wInserir->setMenu(wMenu);
  connect(wInserir, &QToolButton::clicked, this, [this] { pg_SQLsInsertPage(ui->pg_SQLs->count()); });
  u.pg_SQLs->setCornerWidget(wInserir, Qt::BottomRightCorner);
  // Closing a tab goes through pg_SQLsClosePage so that wAbas and wControles stay in step with the
  // tab widget.
  connect(u.pg_SQLs, &QTabWidget::tabCloseRequested, this, [this](int i) { pg_SQLsClosePage(i); });
  connect(u.pg_Template, &QTabWidget::currentChanged, this, [this] { pg_TemplateChangePage(); });
  // Both the inner tab widget and the outer stacked pages rerun pg_TemplateChangePage, so the
  // button row follows whichever page becomes visible.
  connect(u.pg_Rels, &QStackedWidget::currentChanged, this, [this] { pg_TemplateChangePage(); });
}

// The parameter grid and its navigator.
void TkvDefinicao::Preparar_Grade_Parametros() {
  Ui::TkvDefinicao &u = *ui;
  // The model is parented to the editor and shares its lifetime. The grid reads the rows through
  // it.
  wModelo = new TModelo_Parametros(this);
  u.gdParametros->setModel(wModelo);
  u.gdParametros->setItemDelegate(new TDelegado_Parametros(u.gdParametros));
  u.gdParametros->verticalHeader()->setDefaultSectionSize(70);
  u.gdParametros->verticalHeader()->hide();
  u.gdParametros->setSelectionBehavior(QAbstractItemView::SelectItems);
  u.gdParametros->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
  // There are 13 widths. The loop indexes this array up to cColunas - 1, so cColunas may not
  // exceed its length.
  const int wLarguras[] = {40, 130, 240, 140, 70, 110, 110, 90, 100, 150, 200, 160, 130};
  for (int c = 0; c < TModelo_Parametros::cColunas; ++c) u.gdParametros->setColumnWidth(c, wLarguras[c]);
  u.gdParametros->horizontalHeader()->setStretchLastSection(true);
  // Posting or deleting a parameter row counts as a change that needs a new test run.
  connect(wModelo, &TModelo_Parametros::Gravado, this, [this] { Marcar_Nao_Testado(); });
  connect(wModelo, &TModelo_Parametros::Excluido, this, [this] { Marcar_Nao_Testado(); });
  QTableView *g = u.gdParametros;
  // Linha ignores out-of-range rows, so Anterior on row 0 (asking for -1) or Proximo on the last
  // row does nothing. It keeps the current column, or uses column 0 when there is no current
  // index. Example: from row 3, column 2, Proximo selects row 4, column 2.
  const auto Linha = [g](int r) {
    if (r >= 0 && r < g->model()->rowCount())
      g->setCurrentIndex(g->model()->index(r, std::max(0, g->currentIndex().column())));
  };
  connect(u.btNav_Primeiro, &QToolButton::clicked, this, [Linha] { Linha(0); });
  connect(u.btNav_Anterior, &QToolButton::clicked, this, [g, Linha] { Linha(g->currentIndex().row() - 1); });
  connect(u.btNav_Proximo, &QToolButton::clicked, this, [g, Linha] { Linha(g->currentIndex().row() + 1); });
  connect(u.btNav_Ultimo, &QToolButton::clicked, this, [g, Linha] { Linha(g->model()->rowCount() - 1); });
  connect(u.btNav_Inserir, &QToolButton::clicked, this, [this, g] {
    // Incluir returns the new row's index, and the name cell of that row opens for typing
    // immediately.
    const int r = wModelo->Incluir();
    g->setCurrentIndex(wModelo->index(r, TModelo_Parametros::cNome));
    g->edit(g->currentIndex());
  });
  connect(u.btNav_Excluir, &QToolButton::clicked, this, [this, g] {
    // Only the current row is removed. The model's Excluido signal then marks the definition
    // untested.
    if (g->currentIndex().isValid()) wModelo->removeRows(g->currentIndex().row(), 1);
  });
  connect(u.btNav_Editar, &QToolButton::clicked, this, [g] {
    if (g->currentIndex().isValid()) g->edit(g->currentIndex());
  });
  // Post and cancel end the cell's editing, keeping or dropping what was typed.
  connect(u.btNav_Gravar, &QToolButton::clicked, this, [g] {
    if (QWidget *e = g->indexWidget(g->currentIndex()); e) e->clearFocus();
    g->setFocus();
  });
  connect(u.btNav_Cancelar, &QToolButton::clicked, this, [g] {
    // reset closes any open editor without committing its text and returns focus to the grid.
    g->reset();
    g->setFocus();
  });
}

// The change handlers of the definition's own fields (the unsaved-changes flag) and the editor's buttons.
void TkvDefinicao::Ligar_Comandos_Editor() {
  Ui::TkvDefinicao &u = *ui;
  // Header fields mark the definition as unsaved only. Query and parameter changes also mark it
  // untested.
  const auto wAlterado = [this] { Marcar_Alterado(); };
  for (QLineEdit *e : {u.edDESCRICAO, u.edRESUMO, u.edSENHA, u.edSENHA_CONF})
    connect(e, &QLineEdit::textChanged, this, wAlterado);
  for (QDateEdit *d : {u.edDATA_INICIAL, u.edDATA_FINAL}) connect(d, &QDateEdit::dateChanged, this, wAlterado);
  connect(u.edDIREITO_USO, &QComboBox::currentIndexChanged, this, wAlterado);
  // Watching one radio of the pair is enough, because toggled fires on edAtivo whether it turns on
  // or off.
  connect(u.edAtivo, &QRadioButton::toggled, this, wAlterado);
  connect(u.edCOMENTARIOS, &QPlainTextEdit::textChanged, this, wAlterado);

  connect(u.btpAbrir, &QPushButton::clicked, this, [this] { btpAbrirClick(); });
  connect(u.btpSalvar, &QPushButton::clicked, this, [this] { btpSalvarClick(); });
  connect(u.btGravar, &QPushButton::clicked, this, [this] { btGravarClick(); });
  connect(u.btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
  connect(u.btTest, &QPushButton::clicked, this, [this] { btTestClick(); });
  connect(u.btOpen, &QPushButton::clicked, this, [this] { btOpenClick(); });
  connect(u.btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
}

// ---- State

bool TkvDefinicao::Editor_Visivel() const { return pg_Rels->currentWidget() == pg_Definicoes; }

// The test state is kept in the button's "Imagem" dynamic property. It reads as an empty string
// until it is first set.
QString TkvDefinicao::Estado_Teste() const { return ui->btTest->property("Imagem").toString(); }

void TkvDefinicao::Definir_Estado_Teste(const QString &wEstado) {
  // The comparison ignores case, so "Ok", "OK" and "ok" all count as tested. Any other text,
  // including cTestar, shows the run button.
  const bool wOk = wEstado.toUpper() == QLatin1String("OK");
  ui->btTest->setProperty("Imagem", wEstado);
  ui->btTest->setText(wOk ? QStringLiteral("Testado") : QStringLiteral("Testar"));
  ui->btTest->setIcon(
      QIcon::fromTheme(wOk ? QStringLiteral("emblem-checked") : QStringLiteral("media-playback-start")));
  ui->btTest->setToolTip(
      wOk ? QStringLiteral("As definições atuais já passaram por um teste; clique para testar de novo")
          : QStringLiteral("Executar o relatório com as definições atuais"));
}

// The unsaved flag is kept in the save button's "Tag" property. btCancelarClick asks for
// confirmation only when it is 1, and a successful save or a cancel resets it to 0.
int TkvDefinicao::Tag_Gravar() const { return ui->btGravar->property("Tag").toInt(); }
void TkvDefinicao::Definir_Tag_Gravar(int wTag) { ui->btGravar->setProperty("Tag", wTag); }

void TkvDefinicao::Marcar_Nao_Testado() {
  // The state is only reset when it isn't already cTestar, but the definition is marked changed on
  // every call.
  if (Estado_Teste() != cTestar) Definir_Estado_Teste(cTestar);
  Marcar_Alterado();
}

// A stored group outside 0..50 (an imported file's) gets an item of its own at the end of the list,
// so that it is saved unchanged unless the user picks one of the listed groups.
void TkvDefinicao::Definir_Grupo_Uso(int wGrupo) {
  QComboBox *c = ui->edDIREITO_USO;
  while (c->count() > 51) c->removeItem(c->count() - 1);
  if (wGrupo < 0 || wGrupo > 50)
    c->addItem(QStringLiteral("Grupo %1 (fora da lista: nenhum usuário pode executar)").arg(wGrupo), wGrupo);
  // findData locates the item whose data equals the group, whether it is one of the fixed items or
  // the one just appended.
  c->setCurrentIndex(c->findData(wGrupo));
}

QLabel *TkvDefinicao::edIMAGEM_() const { return ui->edIMAGEM; }

void TkvDefinicao::Definir_Icone(const QByteArray &wPng) {
  // The raw bytes are kept even when they can't be shown, so a save writes back exactly what was
  // loaded.
  wIcone = wPng;
  QPixmap p;
  // Null bytes and the empty icon skip decoding, which leaves p null so the label shows text
  // instead.
  if (!wPng.isNull() && wPng != Icone_Vazio())
    p = QPixmap::fromImage(Icone_Reduzido(wPng, ui->edIMAGEM->size().expandedTo(QSize(cLado_Icone, cLado_Icone))));
  if (p.isNull()) {
    ui->edIMAGEM->setPixmap(QPixmap());
    // The two texts separate cases: bytes larger than cLimite_Arquivo_Ausente that aren't the
    // empty icon yet didn't decode get the "too large or damaged" text. Everything else reads as
    // "no icon".
    ui->edIMAGEM->setText(wPng.size() > cLimite_Arquivo_Ausente && wPng != Icone_Vazio()
                              ? QStringLiteral("(ícone grande demais ou danificado)")
                              : QStringLiteral("(sem ícone)"));
  } else {
    ui->edIMAGEM->setPixmap(p.scaled(ui->edIMAGEM->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

QTabWidget *TkvDefinicao::pg_SQLs_() const { return ui->pg_SQLs; }
const QList<TParametro_Relatorio> &TkvDefinicao::Parametros() const { return wModelo->Linhas(); }

// wAbas maps the visible tab index to a stable id, and wControles maps that id to the tab's
// controls. An index without a tab yields default-constructed controls.
TkvDefinicao::TControles_Aba TkvDefinicao::Aba(int wIndice) const { return wControles.value(wAbas.Id(wIndice)); }

QList<TConsultas> TkvDefinicao::Consultas() const {
  QList<TConsultas> w;
  // The loop walks the tabs in visible order and skips entries without a page. The list therefore
  // holds only built tabs, in tab order.
  for (int i = 0; i < wAbas.Quantidade(); ++i) {
    const TControles_Aba a = Aba(i);
    if (!a.wPagina) continue;
    TConsultas c;
    c.Nome = a.edConsulta->text();
    c.Descricao = a.edDescricao_Consulta->text();
    c.Comandos = a.edSQL->toPlainText();
    // Only edLinha is read. edColuna is its exclusive partner in the button group, so "not line"
    // means column.
    c.Modo_Linha = a.edLinha->isChecked();
    c.Apagar = a.edEliminar->isChecked();
    c.Referencia = a.edReferencia->text();
    w << c;
  }
  return w;
}

// ---- Pages

void TkvDefinicao::Mostrar_Editor() {
  pg_Definicoes->setEnabled(true);
  pg_Rels->setCurrentWidget(pg_Definicoes);
  pg_Relatorios->setEnabled(false);
  // setCurrentIndex emits no signal when the index is already 0, so the button row is refreshed
  // explicitly on the next line.
  ui->pg_Template->setCurrentIndex(0);
  pg_TemplateChangePage();
}

void TkvDefinicao::Mostrar_Lista() {
  // Each page is enabled before it is shown and the other is disabled, so a hidden page takes no
  // input.
  pg_Relatorios->setEnabled(true);
  pg_Rels->setCurrentWidget(pg_Relatorios);
  pg_Definicoes->setEnabled(false);
}

// LayBotoes is visible only on page 1 of pg_Template, the page Valida_Querys switches to when it
// shows a query error.
void TkvDefinicao::pg_TemplateChangePage() { ui->LayBotoes->setVisible(ui->pg_Template->currentIndex() == 1); }

// ---- Query tabs

namespace {

// A control of a query tab, named by its prefix and the tab's suffix.
template <class W>
W *Com_Nome(W *w, const char *wPrefixo, const QString &wSufixo) {
  // Object name = prefix + the tab's suffix, for example "edSQL" + s. The per-tab suffix keeps
  // names distinct when several query tabs exist.
  w->setObjectName(QString::fromLatin1(wPrefixo) + wSufixo);
  return w;
}

QLabel *Novo_Rotulo(const char *wPrefixo, const QString &wTexto, const QString &wSufixo, QWidget *wBuddy = nullptr) {
  auto *l = Com_Nome(new QLabel(wTexto), wPrefixo, wSufixo);
  // The buddy makes the label's mnemonic move focus to the control.
  if (wBuddy) l->setBuddy(wBuddy);
  return l;
}

}  // namespace

// The initial SQL comes from wConsulta_Aba, which must hold the query before pg_SQLsInsertPage
// runs. This method creates the page's layout, which Criar_Campos_Consulta later reaches through
// layout(), so it must run first.
void TkvDefinicao::Criar_Memo_SQL(TControles_Aba &a, const QString &s) {
  auto *wLayout = new QVBoxLayout(a.wPagina);
  a.edSQL = Com_Nome(new TMemo_SQL, "edSQL", s);
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(18);
  a.edSQL->setFont(f);
  a.edSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab stops are four space widths of this font.
  a.edSQL->setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
  a.edSQL->setAccessibleName(QStringLiteral("Código SQL desta consulta"));
  // Stored CR LF and lone CR line ends become LF, the form a QPlainTextEdit holds.
  a.edSQL->setPlainText(Texto_Memo(wConsulta_Aba.Comandos));
  wLayout->addWidget(Novo_Rotulo("LbSQL", QStringLiteral("Código SQL desta consulta:"), s, a.edSQL));
  // Stretch factor 1 gives the memo the page's spare height.
  wLayout->addWidget(a.edSQL, 1);
}

QWidget *TkvDefinicao::Criar_Modo_Consulta(TControles_Aba &a, const QString &s) {
  auto *LyModo = Com_Nome(new QWidget, "LyModo", s);
  auto *wModo = new QHBoxLayout(LyModo);
  wModo->setContentsMargins(0, 0, 0, 0);
  a.edLinha = Com_Nome(new QRadioButton(QStringLiteral("Linha(s)")), "edLinha", s);
  a.edColuna = Com_Nome(new QRadioButton(QStringLiteral("Coluna(s)")), "edColuna", s);
  // The group is parented to the page, so deleting the page deletes it too. It makes edLinha and
  // edColuna exclusive, and the next line checks exactly one of them.
  auto *wGrupo = new QButtonGroup(a.wPagina);
  wGrupo->setObjectName(QStringLiteral("Reg") + s);
  wGrupo->addButton(a.edLinha);
  wGrupo->addButton(a.edColuna);
  (wConsulta_Aba.Modo_Linha ? a.edLinha : a.edColuna)->setChecked(true);
  // The "Eliminar" box starts from the stored Apagar flag of wConsulta_Aba.
  a.edEliminar = Com_Nome(new QCheckBox(QStringLiteral("Eliminar última linha/coluna")), "edEliminar", s);
  a.edEliminar->setChecked(wConsulta_Aba.Apagar);
  wModo->addWidget(a.edLinha);
  wModo->addWidget(a.edColuna);
  wModo->addWidget(a.edEliminar);
  wModo->addStretch();
  return LyModo;
}

// Must run after Criar_Memo_SQL, because it appends LyBaixo to the layout that method created on
// the page.
void TkvDefinicao::Criar_Campos_Consulta(TControles_Aba &a, const QString &s) {
  auto *LyBaixo = Com_Nome(new QWidget, "LyBaixo", s);
  auto *wBaixo = new QGridLayout(LyBaixo);
  wBaixo->setContentsMargins(0, 0, 0, 0);
  a.edConsulta = Com_Nome(new QLineEdit(wConsulta_Aba.Nome), "edConsulta", s);
  // The maximum lengths (30 for the name, 250 for the reference, 128 for the description) cap what
  // can be typed into each field.
  a.edConsulta->setMaxLength(30);
  a.edConsulta->setToolTip(QStringLiteral("Nome da tabela com que a planilha modelo recebe os dados desta consulta"));
  wBaixo->addWidget(Novo_Rotulo("LbNome", QStringLiteral("Nome da consulta:"), s, a.edConsulta), 0, 0);
  wBaixo->addWidget(a.edConsulta, 0, 1);
  auto *wObs = Novo_Rotulo("LbObs",
                           QStringLiteral("(nome que deve ser utilizado na planilha modelo para acessar os dados "
                                          "retornados pelo código SQL acima)"),
                           s);
  wObs->setWordWrap(true);
  wBaixo->addWidget(wObs, 0, 2, 1, 3);

  QWidget *LyModo = Criar_Modo_Consulta(a, s);
  // The label's buddy is edLinha, the first of the mode controls.
  auto *wLocal = Novo_Rotulo("LbLocal", QStringLiteral("Localização e modo de uso na planilha modelo:"), s, a.edLinha);
  wBaixo->addWidget(wLocal, 1, 0);
  wBaixo->addWidget(LyModo, 1, 1, 1, 2);
  a.edReferencia = Com_Nome(new QLineEdit(wConsulta_Aba.Referencia), "edReferencia", s);
  a.edReferencia->setMaxLength(250);
  a.edReferencia->setToolTip(QStringLiteral("Onde os dados começam na planilha modelo, por exemplo =B5"));
  wBaixo->addWidget(Novo_Rotulo("LbInicio", QStringLiteral("Referência:"), s, a.edReferencia), 1, 3);
  wBaixo->addWidget(a.edReferencia, 1, 4);
  a.edDescricao_Consulta = Com_Nome(new QLineEdit(wConsulta_Aba.Descricao), "edDescricao_Consulta", s);
  a.edDescricao_Consulta->setMaxLength(128);
  wBaixo->addWidget(
      Novo_Rotulo("LbDescricao", QStringLiteral("Descrição da consulta (opcional):"), s, a.edDescricao_Consulta), 2, 0);
  wBaixo->addWidget(a.edDescricao_Consulta, 2, 1, 1, 4);
  // Columns 1 and 4 hold the name and reference edits, so those edits take the extra width.
  wBaixo->setColumnStretch(1, 1);
  wBaixo->setColumnStretch(4, 1);
  a.wPagina->layout()->addWidget(LyBaixo);
}

// Every change of a query makes the definition untested; its description only changes it.
void TkvDefinicao::Ligar_Aba(const TControles_Aba &a) {
  const auto wNao_Testado = [this] { Marcar_Nao_Testado(); };
  connect(a.edConsulta, &QLineEdit::textChanged, this, wNao_Testado);
  connect(a.edReferencia, &QLineEdit::textChanged, this, wNao_Testado);
  // editingFinished fires on Enter or focus loss and normalises this tab's reference through
  // edReferenciaExit. The field pointer is captured per tab.
  connect(a.edReferencia, &QLineEdit::editingFinished, this, [this, e = a.edReferencia] { edReferenciaExit(e); });
  connect(a.edDescricao_Consulta, &QLineEdit::textChanged, this, [this] { Marcar_Alterado(); });
  connect(a.edSQL, &QPlainTextEdit::textChanged, this, wNao_Testado);
  connect(a.edLinha, &QRadioButton::toggled, this, wNao_Testado);
  connect(a.edEliminar, &QCheckBox::toggled, this, wNao_Testado);
}

void TkvDefinicao::pg_SQLsInsertPage(int ANewPageIndex) {
  QTabWidget *t = ui->pg_SQLs;
  // The position is clamped to 0..count. Example: 7 with 3 tabs gives 3, an append.
  const int wIndice = std::clamp(ANewPageIndex, 0, t->count());
  // The suffix for this tab's object names is built from its position and the current time.
  const QString s = Sufixo_Componentes(wIndice, QDateTime::currentDateTime());
  TControles_Aba a;
  a.wPagina = new QWidget;
  a.wPagina->setObjectName(QStringLiteral("tsConsulta") + s);
  a.wPagina->setAutoFillBackground(true);
  QPalette wCor = a.wPagina->palette();
  wCor.setColor(QPalette::Window, QColor(0xFFF0FFFF));  // azure
  a.wPagina->setPalette(wCor);
  Criar_Memo_SQL(a, s);
  Criar_Campos_Consulta(a, s);
  Ligar_Aba(a);

  // wAbas registers the tab at wIndice and returns its id. wControles is keyed by that id, so
  // entries stay valid when later tabs shift position.
  const int wId = wAbas.Inserir(wIndice);
  wControles.insert(wId, a);
  t->insertTab(wIndice, a.wPagina, TAbas_Consultas::Legenda(wIndice));
  // Every caption is recomputed because an insert shifts the positions of the tabs after it, and
  // each legend comes from its position.
  for (int i = 0; i < t->count(); ++i) t->setTabText(i, TAbas_Consultas::Legenda(i));
  t->setCurrentIndex(wIndice);
  // Adding a tab is an untested change. While loading, Carregar_Campos later overwrites this with
  // the stored test flag.
  Marcar_Nao_Testado();
}

void TkvDefinicao::pg_SQLsClosePage(int wIndice) {
  QTabWidget *t = ui->pg_SQLs;
  // An id below 0 means wAbas doesn't know the index, so nothing is removed.
  const int wId = wAbas.Id(wIndice);
  if (wId < 0) return;
  QWidget *p = t->widget(wIndice);
  t->removeTab(wIndice);
  // Deleting the page also deletes its child controls and button group. Its entry in wControles is
  // dropped next so no stale pointers remain.
  delete p;
  wControles.remove(wId);
  wAbas.Remover(wIndice);
  for (int i = 0; i < t->count(); ++i) t->setTabText(i, TAbas_Consultas::Legenda(i));
  // After a close, the last tab is selected, not the closed tab's neighbour.
  if (t->count() > 0) t->setCurrentIndex(t->count() - 1);
  Marcar_Nao_Testado();
}

void TkvDefinicao::Remover_Abas() {
  QTabWidget *t = ui->pg_SQLs;
  // Removing from the end keeps the indices of the remaining tabs unchanged. Unlike
  // pg_SQLsClosePage, this marks nothing as untested.
  for (int i = t->count() - 1; i >= 0; --i) {
    QWidget *p = t->widget(i);
    t->removeTab(i);
    delete p;
  }
  wAbas.Limpar();
  wControles.clear();
}

void TkvDefinicao::edReferenciaExit(QLineEdit *wCampo) {
  const QString t = Referencia_Ajustada(wCampo->text());
  // setText is called only on a real change, so an unchanged reference doesn't fire textChanged
  // and mark the definition untested.
  if (t != wCampo->text()) wCampo->setText(t);
}

// ---- Emptying and loading

void TkvDefinicao::Limpar_Campos() {
  Ui::TkvDefinicao &u = *ui;
  // Reset first, because pg_SQLsInsertPage(0) below builds the single blank tab from
  // wConsulta_Aba.
  wConsulta_Aba = TConsultas();
  u.edDESCRICAO->clear();
  u.edRESUMO->clear();
  // The defaults 2000-01-01 to 2100-12-31 are the same values Carregar_Campos uses for invalid
  // stored dates.
  u.edDATA_INICIAL->setDate(QDate(2000, 1, 1));
  u.edDATA_FINAL->setDate(QDate(2100, 12, 31));
  Definir_Grupo_Uso(0);
  u.edSENHA->clear();
  u.edSENHA_CONF->clear();
  Definir_Icone(Icone_Vazio());
  // A new definition starts inactive.
  u.edINATIVO->setChecked(true);
  u.edTEMPLATE->clear();
  Template_Excel.clear();
  u.edCOMENTARIOS->clear();
  Remover_Abas();
  pg_SQLsInsertPage(0);
  // Set after the tab insert, which marks the definition untested, so an empty editor shows as
  // tested. The change signals fired above leave the tag to the callers; btCancelarClick resets it
  // to 0.
  Definir_Estado_Teste(cTestado);
  u.btpSalvar->setEnabled(false);
  wModelo->Definir_Linhas({});
  wParametros_Danificados = false;
}

bool TkvDefinicao::Valida_Senha_Relatorio(const QString &wSenha_Gravada) {
  // An empty stored password means no prompt and no check.
  if (wSenha_Gravada.isEmpty()) return true;
  const QString wTitulo = QStringLiteral("Este relatório está protegido");
  const QString wPergunta = QStringLiteral("Senha definida no relatório:");
  std::optional<QString> r;
  // When the wPedir_Senha hook is set, it replaces the input dialog.
  if (wPedir_Senha) {
    r = wPedir_Senha(wTitulo, wPergunta);
  } else {
    bool wOk = false;
    const QString t = QInputDialog::getText(this, wTitulo, wPergunta, QLineEdit::Password, QString(), &wOk);
    if (wOk) r = t;
  }
  // A cancelled or empty answer refuses access with no message.
  if (!r || r->isEmpty()) return false;
  // Without wCifra_, the result is a failure with an empty message.
  const TResultado<QString> wPlano =
      wCifra_ ? wCifra_->Decrypt(Remover_Quebras(wSenha_Gravada)) : TResultado<QString>::Falha(QString());
  // The decrypted stored password must equal the typed one exactly, including case.
  if (wPlano && *wPlano == *r) return true;
  // Set on an installation of another key (an imported file): no password can match here.
  if (!wPlano && Falha_De_Chave(wPlano.wErro)) {
    wServicos.Alerta(Texto_Chave_Diferente());
    return false;
  }
  wServicos.Alerta(QStringLiteral("A senha informada não está correta"));
  return false;
}

// Carregar_Campos may throw. Both handlers reset wConsulta_Aba so that a tab built later doesn't
// start from a half-loaded query. TErro_Definicao_Excede is caught first so that its own message
// is shown.
bool TkvDefinicao::Carrega_Consulta(int wConsulta) {
  try {
    return Carregar_Campos(wConsulta);
  } catch (const TErro_Definicao_Excede &x) {
    wConsulta_Aba = TConsultas();
    wServicos.Erro(cErro_Carregar_Definicao + x.Mensagem());
    return false;
  } catch (const std::exception &x) {
    wConsulta_Aba = TConsultas();
    wServicos.Erro(Com_Mensagem(QStringLiteral("Ocorreu o erro abaixo durante a preparação dos dados (d12):"), x));
    return false;
  }
}

bool TkvDefinicao::Carregar_Campos(int wConsulta) {
  Ui::TkvDefinicao &u = *ui;
  const TEstado_Login &e = wServicos.Estado();
  // The session's schema is checked before anything is read.
  if (!Schema_Valido(e.wSchema)) throw TErro_Dados(QStringLiteral("Schema inválido: ") + e.wSchema);
  // The work connection is opened on demand. If that fails, loading stops without a message of its
  // own.
  if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return false;
  const std::optional<TDefinicao> d = Ler_Definicao(bd_Work, e, wConsulta);
  if (!d) {
    wServicos.Alerta(QStringLiteral("Não foi possível abrir a consulta selecionada"));
    return false;
  }
  // The password is asked before any field is filled, so a refusal leaves the editor as it was.
  if (!Valida_Senha_Relatorio(d->csSENHA)) return false;

  u.edDESCRICAO->setText(d->csDESCRICAO);
  u.edRESUMO->setText(d->csRESUMO);
  u.edCOMENTARIOS->setPlainText(Texto_Memo(d->csCOMENTARIOS));
  Definir_Grupo_Uso(d->csDIREITO_USO);
  QString wSenha;
  if (!d->csSENHA.isEmpty()) {
    // The decrypted password fills both fields, so saving without changes encrypts the same text
    // again.
    const TResultado<QString> p = wCifra_->Decrypt(Remover_Quebras(d->csSENHA));
    if (!p) throw TErro_Dados(Erro_Decifrar(p.wErro));
    wSenha = *p;
  }
  u.edSENHA->setText(wSenha);
  u.edSENHA_CONF->setText(wSenha);
  u.edTEMPLATE->setText(d->csNOME);
  (d->csSTATUS ? u.edAtivo : u.edINATIVO)->setChecked(true);
  // Invalid stored dates fall back to the new-definition defaults.
  u.edDATA_INICIAL->setDate(d->csDATA_INICIAL.isValid() ? d->csDATA_INICIAL.date() : QDate(2000, 1, 1));
  u.edDATA_FINAL->setDate(d->csDATA_FINAL.isValid() ? d->csDATA_FINAL.date() : QDate(2100, 12, 31));

  // The button and the buffer are reset first, so a definition without a stored template opens
  // with none.
  u.btpSalvar->setEnabled(false);
  Template_Excel.clear();
  if (Arquivo_Presente(d->csTEMPLATE)) {
    const TTemplate_Expandido t = Expandir_Template(d->csTEMPLATE);
    // An empty error text is replaced by cModelo_Fora_Padrao. Loading stops here with the header
    // fields already filled in.
    if (!t.wOk) {
      wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do template:\r\n\r\n") +
                     (t.wErro.isEmpty() ? cModelo_Fora_Padrao : t.wErro));
      return false;
    }
    Template_Excel = t.wPlanilha;
    u.btpSalvar->setEnabled(true);
  }

  // Existing tabs are removed before the stored queries are rebuilt as tabs.
  Remover_Abas();
  if (Arquivo_Presente(d->csQUERYS)) {
    const TLeitura_Consultas q = Ler_Arquivo_Consultas(d->csQUERYS, TLeitor_Consultas::Editor);
    const QString wSem_Contagem = QStringLiteral("Não foi possível identificar o número de consultas no template");
    // Nenhuma builds the tabs. Sem_Contagem alerts and continues with whatever wConsultas holds.
    // Arquivo_Invalido throws to Carrega_Consulta. Any other failure alerts and stops loading.
    switch (q.wFalha) {
      case TFalha_Consultas::Nenhuma:
        break;
      case TFalha_Consultas::Sem_Contagem:
        // Nothing can be read without the count: the definition opens without queries.
        wServicos.Alerta(wSem_Contagem);
        break;
      case TFalha_Consultas::Arquivo_Invalido:
        throw TErro_Dados(q.wErro);
      default:
        wServicos.Alerta(wSem_Contagem);
        return false;
    }
    // Each query is placed in wConsulta_Aba before its tab is appended, because the tab builders
    // read their initial values from it.
    for (const TConsultas &c : q.wConsultas) {
      wConsulta_Aba = c;
      pg_SQLsInsertPage(ui->pg_SQLs->count());
    }
  }
  // Reset so that tabs the user adds later start blank. The first query tab is then selected.
  wConsulta_Aba = TConsultas();
  if (ui->pg_SQLs->count() > 0) ui->pg_SQLs->setCurrentIndex(0);

  QList<TParametro_Relatorio> wParametros;
  wParametros_Danificados = false;
  if (Arquivo_Presente(d->csPARAMETROS)) {
    // The result converts to true only when the archive was read. In that case its rows fill the
    // grid.
    if (auto p = Ler_Arquivo_Parametros(d->csPARAMETROS)) {
      wParametros = *p;
    } else {
      // The grid opens empty; a save asks before the stored archive is replaced.
      wParametros_Danificados = true;
      wServicos.Alerta(cParametros_Danificados + QStringLiteral("\r\n\r\n") + p.wErro +
                       QStringLiteral("\r\n\r\nA grade de parâmetros foi aberta vazia; a relação gravada só será "
                                      "substituída ao salvar com a sua confirmação."));
    }
  }
  wModelo->Definir_Linhas(wParametros);
  // With rows present, the first cell is selected.
  if (!wParametros.isEmpty()) u.gdParametros->setCurrentIndex(wModelo->index(0, 0));

  Definir_Icone(d->csIMAGEM);
  // The stored test flag replaces the untested state set by each tab insertion above.
  Definir_Estado_Teste(d->csTESTE_OK ? cTestado : cTestar);
  // The id is recorded last, only after everything loaded. btGravarClick treats 0 as "insert new".
  wID_Definicao = wConsulta;
  return true;
}

// ---- Checks and archives

bool TkvDefinicao::Valida_Parametros(bool wExibir_Erro) {
  // Rows are sorted first, so f->wLinha refers to the sorted order the grid then shows.
  wModelo->Ordenar();
  QList<TParametro_Relatorio> w = wModelo->Linhas();
  // Limits are read as "YYYY/MM/DD" with the regional separators.
  const std::optional<TFalha_Parametro> f = Validar_Parametros(w, Regional());
  // The rows are written back whether or not the check passed.
  wModelo->Gravar_Linhas(w);  // the normalised rows are posted
  if (!f) return true;
  if (wExibir_Erro) {
    wServicos.Alerta(f->wMensagem);
    // Page 2 holds the parameter grid.
    ui->pg_Template->setCurrentIndex(2);
  }
  // The failing row's name cell is selected even when no message is shown.
  ui->gdParametros->setCurrentIndex(wModelo->index(f->wLinha, TModelo_Parametros::cNome));
  return false;
}

bool TkvDefinicao::Valida_Querys(QByteArray &wBuffer, bool wExibir_Erro) {
  // Cleared first, so the buffer is empty after any failure.
  wBuffer.clear();
  const QList<TConsultas> c = Consultas();
  if (const auto f = Validar_Consultas(c)) {
    // A duplicate query name is reported as an error even when wExibir_Erro is false.
    if (f->wDuplicada) {
      wServicos.Erro(f->wMensagem);
      return false;
    }
    if (wExibir_Erro) {
      ui->pg_Template->setCurrentIndex(1);
      // Switches to the query page and the failing tab, then focuses that tab's name field.
      ui->pg_SQLs->setCurrentIndex(f->wIndice);
      wServicos.Alerta(f->wMensagem);
      if (QLineEdit *e = Aba(f->wIndice).edConsulta) e->setFocus();
    }
    return false;
  }
  // The queries are serialised only after they pass the checks.
  const TResultado<QByteArray> a = Gravar_Arquivo_Consultas(c);
  if (!a) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a preparação das consultas (d09):\r\n\r\n") + a.wErro);
    return false;
  }
  wBuffer = *a;
  return true;
}

bool TkvDefinicao::Retorna_Parametros(QByteArray &wBuffer) {
  wBuffer.clear();
  // The rows are serialised as the model now holds them, after Valida_Parametros sorted and
  // normalised them.
  const TResultado<QByteArray> a = Gravar_Arquivo_Parametros(wModelo->Linhas());
  if (!a) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a compressão dos parâmetros (d10):\r\n\r\n") +
                   a.wErro);
    return false;
  }
  wBuffer = *a;
  return true;
}

// ---- Save

void TkvDefinicao::btGravarClick() {
  // Right "350.CI" applies to a new definition (id 0) and "350.CA" to an existing one.
  if (!Direito(wID_Definicao == 0 ? "350.CI" : "350.CA")) return;
  Ui::TkvDefinicao &u = *ui;
  // Read first: the posts of the parameter check make the definition untested.
  const bool wTestado = Estado_Teste().toUpper() == QLatin1String("OK");
  for (QLineEdit *e : {u.edDESCRICAO, u.edSENHA, u.edSENHA_CONF})
    if (e->text() != e->text().trimmed()) e->setText(e->text().trimmed());
  TCampos_Editor c;
  c.wNome = u.edDESCRICAO->text();
  c.wSenha = u.edSENHA->text();
  c.wConfirmacao = u.edSENHA_CONF->text();
  c.wAtivo = u.edAtivo->isChecked();
  // A template name without its workbook is no template.
  c.wNome_Template = Template_Excel.isEmpty() ? QString() : u.edTEMPLATE->text();
  if (const auto wAviso = Conferir_Cabecalho(c)) {
    wServicos.Alerta(*wAviso);
    return;
  }
  // A day no calendar has, typed in full, is refused as typed: never the nearest day the field shows.
  for (const auto &[wCampo, wNome] :
       {std::pair{u.edDATA_INICIAL, "\"Válida do dia\""}, {u.edDATA_FINAL, "\"Até o dia\""}})
    if (const QString x = Data_Impossivel(wCampo); !x.isEmpty()) {
      u.pg_Template->setCurrentIndex(0);
      wCampo->setFocus(Qt::OtherFocusReason);
      wServicos.Alerta(Texto_Data_Impossivel(x, QString::fromUtf8(wNome)));
      return;
    }
  // Instructions the editor could not open again are not stored.
  if (const qsizetype n = Texto_Gravado(u.edCOMENTARIOS->toPlainText()).size(); n > cLimite_Instrucoes) {
    wServicos.Alerta(Texto_Excede_Instrucoes(n));
    return;
  }
  // A definition saved without a template is forced inactive.
  if (Aviso_Sem_Template(c)) wServicos.Alerta(cSem_Template_Inativa);
  if (c.wNome_Template.isEmpty()) u.edINATIVO->setChecked(true);

  TDefinicao d;
  if (!c.wNome_Template.isEmpty()) {
    // The workbook is compressed before the other checks, and a failure stops the save.
    const TResultado<QByteArray> t = Comprimir_Template(Template_Excel);
    if (!t) {
      wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a compressão da planilha selecionada:\r\n\r\n") +
                     t.wErro);
      return;
    }
    d.csTEMPLATE = *t;
  }
  // Parameters are checked and posted first, then the queries are checked and serialised, then the
  // parameters are serialised. The save stops at the first failure.
  if (!Valida_Parametros(true) || !Valida_Querys(d.csQUERYS, true) || !Retorna_Parametros(d.csPARAMETROS)) return;
  // Confirmation is asked only when the stored parameter archive couldn't be read at load.
  if (wParametros_Danificados &&
      !wServicos.Confirma(cParametros_Danificados +
                          QStringLiteral("\r\n\r\nDeseja substituí-la pelos parâmetros que estão na grade?")))
    return;

  try {
    d.csID = wID_Definicao;
    d.csDESCRICAO = c.wNome;
    d.csRESUMO = u.edRESUMO->text();
    d.csCOMENTARIOS = u.edCOMENTARIOS->toPlainText();
    // The combo's data may be the out-of-list group kept by Definir_Grupo_Uso, which is saved
    // unchanged.
    d.csDIREITO_USO = u.edDIREITO_USO->currentData().toInt();
    d.csNOME = u.edTEMPLATE->text();
    d.csSTATUS = u.edAtivo->isChecked();
    d.csTESTE_OK = wTestado;
    // An empty password is stored as an empty csSENHA, which Valida_Senha_Relatorio treats as
    // unprotected.
    if (!c.wSenha.isEmpty()) {
      if (!wCifra_) throw TErro_Dados(QStringLiteral("A chave de criptografia da instalação não está disponível"));
      const TResultado<QString> s = wCifra_->Encrypt(c.wSenha);
      if (!s) throw TErro_Dados(s.wErro);
      d.csSENHA = *s;
    }
    // Both dates are stored at midnight.
    d.csDATA_INICIAL = QDateTime(u.edDATA_INICIAL->date(), QTime(0, 0));
    d.csDATA_FINAL = QDateTime(u.edDATA_FINAL->date(), QTime(0, 0));
    d.csIMAGEM = wIcone;
    // If the connection can't be opened, the save stops without a message of its own.
    if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return;
    // A failed insert leaves the editor on a new definition (id 0), so the next save inserts again.
    wID_Definicao = Gravar_Definicao(bd_Work, wServicos.Estado(), d, QDateTime::currentDateTime());
  } catch (const std::exception &x) {
    wServicos.Erro(Com_Mensagem(QStringLiteral("Ocorreu o erro abaixo durante a gravação da consulta (d11):"), x));
    return;
  }
  wParametros_Danificados = false;
  // Restores "OK" because the posts during the parameter check marked the definition untested.
  // wTestado was read before those posts.
  if (wTestado) Definir_Estado_Teste(QStringLiteral("OK"));
  // Tag 0 marks the editor as saved.
  Definir_Tag_Gravar(0);
  try {
    // A failed list refresh is reported but doesn't undo the save. The log entry and the success
    // message still follow.
    Atualizar_Lista(wID_Definicao);
  } catch (const std::exception &x) {
    wServicos.Erro(
        Com_Mensagem(QStringLiteral("Ocorreu o erro abaixo durante a atualização da lista de relatórios:"), x));
  }
  Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Salvar relatório (ID:%1)").arg(wID_Definicao),
            c.wNome, true);
  wServicos.Informacao(cSalvo_Definicao);
}

// ---- Leaving

void TkvDefinicao::btCancelarClick() {
  // Confirmation is asked only when the tag says there are unsaved changes.
  if (Tag_Gravar() == 1 &&
      !wServicos.Confirma(QStringLiteral("Você ainda não salvou as alterações efetuadas.\r\n\r\nTem certeza que deseja "
                                         "sair da tela de definição do relatório?")))
    return;
  Limpar_Campos();
  // Clearing the fields fires their change handlers, so the tag is reset afterwards.
  Definir_Tag_Gravar(0);
  Mostrar_Lista();
}

// ---- Files

QString TkvDefinicao::Escolher_Abrir(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao) {
  // When wDialogo_Abrir is set, it replaces the file dialog and its result is returned as is.
  if (wDialogo_Abrir) return wDialogo_Abrir(wTitulo, wFiltro, wExtensao);
  // The documents folder when there is one, else the home folder: never a folder's name as the file name.
  QFileDialog d(this, wTitulo, Pasta_Proposta(QString()), wFiltro);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setDefaultSuffix(wExtensao);
  // Cancel or an empty selection gives an empty string, which callers treat as "nothing chosen".
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
  return d.selectedFiles().first();
}

QString TkvDefinicao::Escolher_Salvar(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao,
                                      const QString &wProposto,
                                      const std::function<QString(const QString &wEscolhido)> &wNome_Final,
                                      const std::function<bool(const QString &wArquivo)> &wAceitar) {
  // The documents folder when there is one, else the home folder; the questions about the final name
  // are asked while the dialog is open.
  TDialogo_Salvar d(this, wTitulo, Pasta_Proposta(QString()));
  d.setNameFilter(wFiltro);
  d.setDefaultSuffix(wExtensao);
  if (!wProposto.isEmpty()) d.selectFile(wProposto);
  d.wNome_Final = wNome_Final;
  d.wAceitar = wAceitar;
  d.wConfirmar_Substituir = [this](const QString &f) {
    return wServicos.Confirma(QStringLiteral("O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n") + f);
  };
  d.wAvisar = [this](const QString &t) { wServicos.Alerta(t); };
  // With the wDialogo_Salvar hook set, Escolher takes the chosen name from the hook instead of the
  // dialog.
  if (wDialogo_Salvar) return d.Escolher([&] { return wDialogo_Salvar(wTitulo, wFiltro, wExtensao, wProposto); });
  return d.Escolher();
}

void TkvDefinicao::btpAbrirClick() {
  // Opening a template requires the editor page to be visible and right "350.CG".
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  Ui::TkvDefinicao &u = *ui;
  const QString f =
      Escolher_Abrir(QString(), QStringLiteral("Planilhas de cálculo (*.XLSx *.xlsx)"), QStringLiteral("XLSx"));
  if (!f.isEmpty()) {
    const QString x = Extensao_Maiuscula(f);
    // Templates are .xlsx workbooks: anything else is refused before it is read.
    if (x == QLatin1String(".XLS")) {
      wServicos.Erro(cXLS_Recusado);
      return;
    }
    if (x != QLatin1String(".XLSX")) {
      wServicos.Erro(QStringLiteral("O arquivo deve ter uma extensão de planilha de cálculo (XLS ou XLSx)"));
      return;
    }
    if (!QFileInfo::exists(f)) {
      wServicos.Erro(QStringLiteral("Não foi possível localizar o arquivo selecionado"));
      return;
    }
    QString wErro;
    QByteArray b;
    QFile a(f);
    // A failed open or an oversized file sets wErro. The workbook is parsed only when reading
    // succeeded.
    if (!a.open(QIODevice::ReadOnly))
      wErro = a.errorString();
    else if (a.size() > cLimite_Template)
      wErro = QStringLiteral("A planilha excede o tamanho de um template (256 MiB)");
    else
      b = a.readAll();
    if (wErro.isEmpty()) {
      const auto p = wb::TPasta_Trabalho::Abrir(b);
      if (!p.Ok()) wErro = p.wErro;
    }
    if (wErro.isEmpty()) {
      Template_Excel = b;
      // The absolute path is shown. btpSalvarClick later strips it down to the file name for its
      // proposal.
      u.edTEMPLATE->setText(QFileInfo(f).absoluteFilePath());
      u.btpSalvar->setEnabled(true);
    } else {
      wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura da planilha selecionada (d05):\r\n\r\n") +
                     wErro);
      // On any failure, the template is dropped entirely and the save button is disabled.
      u.edTEMPLATE->clear();
      Template_Excel.clear();
      u.btpSalvar->setEnabled(false);
    }
  }
  Marcar_Nao_Testado();
}

void TkvDefinicao::btpSalvarClick() {
  // There is nothing to export without a template.
  if (!Editor_Visivel() || Template_Excel.isEmpty()) return;
  // The proposal is the template's file name alone, never a folder it was once picked from.
  // An .xls name is refused (a template is never saved as .xls); any other extension becomes .XLSx.
  const QString f = Escolher_Salvar(
      QStringLiteral("Exportar a consulta como planilha"),
      QStringLiteral("Planilhas de cálculo (*.XLSx *.xlsx);;Todos os arquivos (*.*)"), QStringLiteral("XLSx"),
      Nome_Sem_Pasta(ui->edTEMPLATE->text()),
      [](const QString &e) {
        const QString x = Extensao_Maiuscula(e);
        return x == QLatin1String(".XLSX") || x == QLatin1String(".XLS")
                   ? e
                   : Trocar_Extensao_Arquivo(e, QStringLiteral(".XLSx"));
      },
      [this](const QString &f) {
        // The acceptance check refuses an .xls name while the dialog is still open, so the user
        // can choose again.
        if (Extensao_Maiuscula(f) != QLatin1String(".XLS")) return true;
        wServicos.Erro(cXLS_Recusado);
        return false;
      });
  if (f.isEmpty()) return;
  if (const TStatus e = Gravar_Arquivo(f, Template_Excel); !e) {
    wServicos.Erro(QStringLiteral("Não foi possível gravar o arquivo ") + f + QStringLiteral(":\r\n\r\n") + e.wErro);
    return;
  }
  wServicos.Informacao(QStringLiteral("Planilha salva com sucesso.\r\n\r\nNome do arquivo gerado:") + f);
}

void TkvDefinicao::btOpenClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  // An open query tab is required, because the script goes into that tab's memo.
  QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return;
  const QString f = Escolher_Abrir(QString(), QStringLiteral("Scripts SQL (*.SQL *.sql);;Arquivos texto (*.TXT *.txt)"),
                                   QStringLiteral("SQL"));
  if (f.isEmpty()) return;
  const QString x = Extensao_Maiuscula(f);
  // The extension is compared in upper case, so ".sql" and ".TXT" both pass.
  if (x != QLatin1String(".SQL") && x != QLatin1String(".TXT")) {
    wServicos.Erro(QStringLiteral("O arquivo deve possuir extensão TXT ou SQL"));
    return;
  }
  if (!QFileInfo::exists(f)) {
    wServicos.Erro(QStringLiteral("Não foi possível localizar o arquivo selecionado"));
    return;
  }
  // The script is read fully before the memo is replaced, so a failed read leaves the SQL as it
  // was.
  const TResultado<QString> t = Ler_Script(f);
  if (!t) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo selecionado (d13):\r\n\r\n") +
                   t.wErro);
    return;
  }
  m->setPlainText(*t);
  Marcar_Nao_Testado();
}

void TkvDefinicao::btSaveClick() {
  if (!Editor_Visivel()) return;
  QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return;
  const QString f = Escolher_Salvar(
      QStringLiteral("Salvar script SQL"),
      QStringLiteral("Scripts SQL (*.SQL *.sql);;Arquivos Texto (*.TXT *.txt);;Todos os arquivos (*.*)"),
      QStringLiteral("SQL"), QString(), [](const QString &e) {
        // .SQL and .TXT names are kept as typed, and any other extension becomes .SQL. Example:
        // "a.sql" reads as ".SQL" and stays "a.sql".
        const QString x = Extensao_Maiuscula(e);
        return x == QLatin1String(".SQL") || x == QLatin1String(".TXT")
                   ? e
                   : Trocar_Extensao_Arquivo(e, QStringLiteral(".SQL"));
      });
  if (f.isEmpty()) return;
  // The old file is replaced only once the new one is whole.
  const TStatus wErro = Gravar_Script(f, m->toPlainText());
  if (!wErro) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante esta operação (d14):\r\n\r\n") + wErro.wErro);
    return;
  }
  wServicos.Informacao(QStringLiteral("Arquivo salvo com sucesso.\r\n\r\nNome e local do arquivo gerado:\r\n") + f);
}

// ---- Test run

void TkvDefinicao::btTestClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  TPartes_Relatorio p;
  // The instructions are passed in their stored form.
  p.wComentarios = Texto_Gravado(ui->edCOMENTARIOS->toPlainText());
  // The same three checks run as in btGravarClick, in the same order, so a test runs exactly what
  // would be saved.
  if (!Valida_Parametros(true) || !Valida_Querys(p.wQuerys, true) || !Retorna_Parametros(p.wParametros)) return;
  p.wTemplate = Template_Excel;
  // A template of 9 bytes or fewer is treated as no template.
  if (p.wTemplate.size() <= 9) {
    wServicos.Alerta(
        QStringLiteral("Você ainda não definiu o modelo da planilha que deverá ser utilizado na emissão do relatório"));
    return;
  }
  // Without the wIniciar_Teste hook, the run fails with a fixed message.
  const TInicio_Relatorio r =
      wIniciar_Teste ? wIniciar_Teste(p)
                     : TInicio_Relatorio{false, QStringLiteral("O módulo de emissão não está disponível.")};
  // Only a start error is reported here.
  if (!r.wErro.isEmpty())
    wServicos.Erro(
        QStringLiteral("Ocorreu o erro abaixo ao inicializar o módulo de emissão do relatório (d16):\r\n\r\n") +
        r.wErro);
}
