/*
 * Implements the user-administration screen as three pages: the user list, one user's data with a
 * rights tree, and the change of the logged-in user's own password. wTag_Gravar holds the edit
 * state: 0 means not editing, cNovo_Usuario means an insert, and a user id means a change. The
 * buttons shown follow the 350.US, 350.UI, 350.UA and 350.UE rights codes. The list comes from
 * bd_Usuarios, while single-row reads and writes use bd_Work_User. Inicializa_Modulo or
 * Inicializa_Alteracao must run first because they point both queries at their destination. A save
 * runs Conferir_Tela, then Linha_A_Gravar, then Gravar_Linha, then writes the log and refreshes
 * the list.
 */
#include "login/kv_Usuarios.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Regional.h"
#include "login/kv_Senhas.h"
#include "login/kv_Usuarios_Regras.h"
#include "servicos/kv_Servicos.h"
#include "telas/kv_Digitar_Data.h"
#include "ui_kv_Usuarios.h"

namespace {

// Gravar_Usuario treats any negative tag as an insert, and Editando treats 0 as not editing, so
// this value must stay negative.
constexpr int cNovo_Usuario = -123;
// These indices must match the order of the pages of pg_Usuarios in the form.
enum { cPagina_Lista = 0, cPagina_Dados = 1, cPagina_Senha = 2 };

void Icone(QAbstractButton *wBotao, const char *wNome) { wBotao->setIcon(QIcon::fromTheme(QLatin1String(wNome))); }

QString Mensagem(const std::exception &e) {
  // A data-layer error supplies its own message; any other exception gives its what() text.
  if (const auto *d = dynamic_cast<const TErro_Dados *>(&e)) return d->Mensagem();
  return QString::fromUtf8(e.what());
}

// The short date format of the regional settings, always with four-digit years.
QString Formato_Data() {
  QString f = Regional().wFormato_Data_Curta;
  // For example, dd/MM/yy becomes dd/MM/yyyy, while a format that already has yyyy is left
  // unchanged.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

}  // namespace

// The services, data and cipher are held by reference, so they must outlive the widget.
TkvUsuarios::TkvUsuarios(TServicos &wServicos, TDados &wDados, const TCifra &wCifra, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), wDados(wDados), wCifra(wCifra), ui(std::make_unique<Ui::TkvUsuarios>()) {
  ui->setupUi(this);
  FormCreate();
}

TkvUsuarios::~TkvUsuarios() = default;

QWidget *TkvUsuarios::Layout_Tela() const { return ui->Layout_Tela; }

// Tabela_Lista reads the whole list for the grid; Tabela_Trabalho reads, writes and deletes single
// rows.
TTabela_Usuarios TkvUsuarios::Tabela_Lista() { return TTabela_Usuarios(wDados.bd_Usuarios, wServicos.Estado()); }
TTabela_Usuarios TkvUsuarios::Tabela_Trabalho() { return TTabela_Usuarios(bd_Work_User, wServicos.Estado()); }

void TkvUsuarios::FormCreate() {
  Icone(ui->bt_Menu, "go-previous");
  Icone(ui->btIncluir, "list-add");
  Icone(ui->btAlterar, "document-edit");
  Icone(ui->btExcluir, "edit-delete");
  Icone(ui->btGravar, "document-save");
  Icone(ui->btCancelar, "dialog-cancel");
  Icone(ui->btAvancar, "go-next");
  connect(ui->bt_Menu, &QToolButton::clicked, this, &TkvUsuarios::bt_MenuClick);
  connect(ui->btIncluir, &QToolButton::clicked, this, &TkvUsuarios::btIncluirClick);
  connect(ui->btAlterar, &QToolButton::clicked, this, &TkvUsuarios::btAlterarClick);
  connect(ui->btExcluir, &QToolButton::clicked, this, &TkvUsuarios::btExcluirClick);
  connect(ui->btGravar, &QToolButton::clicked, this, &TkvUsuarios::btGravarClick);
  connect(ui->btCancelar, &QToolButton::clicked, this, &TkvUsuarios::btCancelarClick);
  connect(ui->btAvancar, &QToolButton::clicked, this, &TkvUsuarios::btAvancarClick);
  connect(ui->usBLOQUEAR, &QCheckBox::toggled, this, &TkvUsuarios::usBLOQUEARChange);
  connect(ui->usSENHA, &QLineEdit::textChanged, this, &TkvUsuarios::usSENHAChange);
  connect(ui->usSENHA_CONF, &QLineEdit::textChanged, this, &TkvUsuarios::usSENHA_CONFChange);
  connect(ui->usSENHA_ALT, &QLineEdit::textChanged, this, &TkvUsuarios::usSENHA_ALTChange);
  // Typing the current password also re-evaluates the indicator of the new password.
  connect(ui->usSENHA_ATUAL, &QLineEdit::textChanged, this, &TkvUsuarios::usSENHA_ALTChange);
  connect(ui->usSENHA_CONF_ALT, &QLineEdit::textChanged, this, &TkvUsuarios::usSENHA_CONF_ALTChange);
  // The login name is entered in upper case.
  connect(ui->usNOME, &QLineEdit::textChanged, this, [this](const QString &t) {
    const QString m = t.toUpper();
    // setText below fires textChanged again; this early return stops that second call.
    if (m == t) return;
    // The cursor is saved and restored because setText moves it to the end.
    const int p = ui->usNOME->cursorPosition();
    ui->usNOME->setText(m);
    ui->usNOME->setCursorPosition(p);
  });
  // A double click on a user opens the data page, as the forward button does.
  connect(ui->gdUSUARIOS, &QTableWidget::cellDoubleClicked, this, [this] {
    // The button is visible only on the list page while not editing, so a double click does
    // nothing during an edit.
    if (ui->btAvancar->isVisible()) btAvancarClick();
  });

  ui->gdUSUARIOS->setColumnCount(3);
  ui->gdUSUARIOS->setHorizontalHeaderLabels(
      {QStringLiteral("ID"), QStringLiteral("Usuário"), QStringLiteral("Identificação complementar")});
  ui->gdUSUARIOS->horizontalHeader()->setStretchLastSection(true);
  ui->gdUSUARIOS->setColumnWidth(0, 60);
  ui->gdUSUARIOS->setColumnWidth(1, 150);

  ui->usVALIDO_ATE->setDisplayFormat(Formato_Data());
  Digitar_Data_Por_Inteiro(ui->usVALIDO_ATE);

  // The rights tree: one item per node, children under the last top-level node.
  QTreeWidgetItem *wPai = nullptr;
  // wNos[i] must match Arvore_Direitos()[i], because Marcar_Arvore, Direitos_Da_Arvore and
  // Travar_Arvore rely on this parallel indexing.
  for (const TNo_Direito &n : Arvore_Direitos()) {
    auto *wItem = n.wNivel == 1 ? new QTreeWidgetItem(ui->usDIREITOS) : new QTreeWidgetItem(wPai);
    if (n.wNivel == 1) wPai = wItem;
    wItem->setText(0, n.wTexto);
    wItem->setData(0, Qt::AccessibleTextRole, n.wTexto);
    wItem->setFlags(Qt::ItemIsEnabled);
    // Only nodes with a code get a check box; nodes without one act as headings.
    if (!n.wCodigo.isEmpty()) wItem->setCheckState(0, Qt::Unchecked);
    wNos << wItem;
  }
  ui->usDIREITOS->expandAll();
  Travar_Arvore(false);

  // Start in browsing state: list page, no save or cancel buttons, data fields disabled, and all
  // indicators red.
  ui->btGravar->hide();
  ui->btCancelar->hide();
  ui->pg_Usuarios->setCurrentIndex(cPagina_Lista);
  ui->Layout4->setEnabled(false);
  Indicador(ui->imSENHA, false);
  Indicador(ui->imCONF, false);
  Indicador(ui->imSenha_ALT, false);
  Indicador(ui->imCONF_ALT, false);
  usBLOQUEARChange();
}

// Resetting wLista_Aberta makes the next Inicializa_Modulo reload the list.
void TkvUsuarios::Fechar_Consultas() {
  Fechar_Consulta(bd_Work_User);
  Fechar_Consulta(wDados.bd_Usuarios);
  wLista_Aberta = false;
  wLista.clear();
  ui->gdUSUARIOS->setRowCount(0);
  wCarregado.reset();
}

void TkvUsuarios::Alinhar_Botoes() {
  auto *wLayout = static_cast<QVBoxLayout *>(ui->Layout_Tela->layout());
  // The widget is removed first, so the insert moves it instead of adding a second entry: to the
  // end when buttons go in the footer, otherwise to the top.
  wLayout->removeWidget(ui->Layout1);
  wLayout->insertWidget(wServicos.Estado().wMascaras.wBotoes_Rodape ? wLayout->count() : 0, ui->Layout1);
}

namespace {

// The two pictures of a password indicator, drawn here so that they differ by colour and shape and
// not by text alone: a green disc with a tick, a red disc with a cross.
QPixmap Figura_Indicador(bool wOk, qreal wEscala) {
  // The pixmap is sized for the label's pixel ratio, so the drawing below can use 20×20 logical
  // coordinates.
  QPixmap p(QSize(20, 20) * wEscala);
  p.setDevicePixelRatio(wEscala);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(wOk ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28));
  g.drawEllipse(QRectF(1, 1, 18, 18));
  g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (wOk) {
    g.drawPolyline(QPolygonF({QPointF(5.5, 10.5), QPointF(8.7, 13.6), QPointF(14.5, 6.8)}));
  } else {
    g.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
    g.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
  }
  return p;
}

}  // namespace

void TkvUsuarios::Indicador(QWidget *wImagem, bool wOk) {
  // This cast assumes that every indicator passed in is a QLabel.
  auto *wRotulo = static_cast<QLabel *>(wImagem);
  const QString wNome = wOk ? QStringLiteral("Ok") : QStringLiteral("Erro");
  wRotulo->setProperty("imagem", wNome);
  wRotulo->setPixmap(Figura_Indicador(wOk, wRotulo->devicePixelRatioF()));
  wRotulo->setToolTip(wNome);
  // The form's name is the accepted one ("Senha aceita"); a screen reader hears the state it shows.
  if (!wRotulo->property("nome_aceito").isValid()) wRotulo->setProperty("nome_aceito", wRotulo->accessibleName());
  const QString wAceito = wRotulo->property("nome_aceito").toString();
  wRotulo->setAccessibleName(wOk ? wAceito
                                 : QString(wAceito).replace(QStringLiteral(" aceita"), QStringLiteral(" não aceita")));
  wRotulo->setAccessibleDescription(wNome);
}

// The own-password page shows btGravar but keeps the tag at 0, so that page never counts as
// editing.
bool TkvUsuarios::Editando() const { return ui->btGravar->isVisibleTo(ui->Layout1) && wTag_Gravar != 0; }

bool TkvUsuarios::Lista_Vazia() const { return wLista.isEmpty(); }

std::optional<int> TkvUsuarios::ID_Selecionado() const {
  if (wLista.isEmpty()) return std::nullopt;
  const int r = ui->gdUSUARIOS->currentRow();
  // An out-of-range row, such as -1 after the grid is reset, falls back to the first user.
  return wLista.at(r >= 0 && r < wLista.size() ? r : 0).wID;
}

// wSelecionar is the id to select; 0 or an unknown id selects row 0. Exceptions from the table
// reach the caller.
void TkvUsuarios::Atualizar_Lista(int wSelecionar) {
  wLista = Tabela_Lista().Listar();
  wLista_Aberta = true;
  QTableWidget *g = ui->gdUSUARIOS;
  g->setRowCount(int(wLista.size()));
  int wLinha = 0;
  for (int i = 0; i < wLista.size(); ++i) {
    const TItem_Usuario &u = wLista[i];
    const QString wTextos[] = {QString::number(u.wID), u.wNome, u.wComplemento};
    for (int c = 0; c < 3; ++c) {
      auto *wCelula = new QTableWidgetItem(wTextos[c]);
      wCelula->setData(Qt::AccessibleTextRole, wTextos[c]);
      g->setItem(i, c, wCelula);
    }
    if (u.wID == wSelecionar) wLinha = i;
  }
  if (!wLista.isEmpty()) g->setCurrentCell(wLinha, 1);
}

// pg_UsuariosChangePage is not connected to a signal, so only this path runs the page-change
// logic. Direct setCurrentIndex calls, as in btIncluirClick, skip the read of the record.
void TkvUsuarios::Selecionar_Pagina(int wPagina) {
  const int wAnterior = ui->pg_Usuarios->currentIndex();
  ui->pg_Usuarios->setCurrentIndex(wPagina);
  pg_UsuariosChangePage(wAnterior, wPagina);
}

void TkvUsuarios::pg_UsuariosChangePage(int wAnterior, int wAtual) {
  // Leaving the list page loads the selected user into the data page.
  if (wAnterior == cPagina_Lista && wAtual != cPagina_Lista) Leia_Registro();
  ui->btAvancar->setVisible(wAtual == cPagina_Lista);
}

bool TkvUsuarios::Inicializa_Modulo() {
  try {
    const TEstado_Login &e = wServicos.Estado();
    // The host product administers its users itself; the entry needs the users right.
    if (e.wModo_Corvantine || !Possui_Direito(e.wDireitos, QStringLiteral("350.US"))) return false;
    if (!Definir_Destino(wDados.bd_Usuarios, wDados, wServicos) || !Definir_Destino(bd_Work_User, wDados, wServicos))
      return false;
    wCarregado.reset();
    // The list is loaded only the first time, or after Fechar_Consultas.
    if (!wLista_Aberta) Atualizar_Lista(0);
    ui->gdUSUARIOS->setColumnWidth(0, 60);
    ui->gdUSUARIOS->setColumnWidth(1, 150);
    ui->pg_Usuarios->setCurrentIndex(cPagina_Lista);
    ui->btIncluir->show();
    ui->btAlterar->show();
    ui->btExcluir->show();
    ui->btAvancar->show();
    ui->btGravar->hide();
    ui->btCancelar->hide();
    ui->Layout4->setEnabled(false);
    Travar_Arvore(false);
    wTag_Gravar = 0;
    Ativar_botoes();
    Alinhar_Botoes();
    return true;
  } catch (const std::exception &x) {
    // The busy indicator is turned off and pending events are run before the U02 error is shown.
    wServicos.Aguarde(false);
    QCoreApplication::processEvents();
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a inicialização do cadastro de usuários (U02):\r\n") +
                   Mensagem(x));
    return false;
  }
}

void TkvUsuarios::Ativar_botoes() {
  const QString &d = wServicos.Estado().wDireitos;
  const bool wVazia = Lista_Vazia();
  // An empty list allows the include button even without 350.UI, so the first user can be created.
  ui->btIncluir->setVisible(Possui_Direito(d, QStringLiteral("350.UI")) || wVazia);
  ui->btAlterar->setVisible(!wVazia && Possui_Direito(d, QStringLiteral("350.UA")));
  ui->btExcluir->setVisible(!wVazia && Possui_Direito(d, QStringLiteral("350.UE")));
  ui->btAvancar->setVisible((!ui->gdUSUARIOS->isEnabled() || !wVazia) &&
                            ui->pg_Usuarios->currentIndex() == cPagina_Lista);
  ui->btGravar->hide();
  ui->btCancelar->hide();
  ui->gdUSUARIOS->setEnabled(true);
  wTag_Gravar = 0;
  Travar_Arvore(false);
}

void TkvUsuarios::btAvancarClick() {
  // Pressing forward off the list page does nothing. An empty list while browsing only shows a
  // message.
  if (ui->pg_Usuarios->currentIndex() != cPagina_Lista) return;
  if (Lista_Vazia() && ui->gdUSUARIOS->isEnabled()) {
    wServicos.Informacao(QStringLiteral("Não existem usuários cadastrados"));
    return;
  }
  Selecionar_Pagina(cPagina_Dados);
}

void TkvUsuarios::bt_MenuClick() {
  // From the data page this goes back to the list; from the list or the password page it returns
  // to the menu.
  if (ui->pg_Usuarios->currentIndex() == cPagina_Dados) {
    Selecionar_Pagina(cPagina_Lista);
    return;
  }
  wServicos.Voltar_Menu();
}

void TkvUsuarios::Leia_Registro() {
  // While editing, the typed values are not overwritten.
  if (Editando()) return;
  const std::optional<int> wID = ID_Selecionado();
  if (!wID) {
    Limpar_Campos();
    return;
  }
  std::optional<TLinha_Usuario> l;
  try {
    l = Tabela_Trabalho().Ler(*wID);
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do usuário (U03):\r\n") + Mensagem(x));
  }
  if (!l) {
    Limpar_Campos();
    return;
  }
  wCarregado = l;
  ui->usNOME->setText(l->wNome);
  ui->usCOMPLEMENTO->setText(l->wComplemento);
  ui->idUSUARIO->setText(QString::number(l->wID));
  ui->lyID->show();
  ui->usSENHA->clear();
  ui->usSENHA_CONF->clear();
  Indicador(ui->imSENHA, true);
  Indicador(ui->imCONF, true);
  const TValidade v = Validade_Lida(l->wValido_Ate);
  ui->usVALIDO_ATE->setDate(v.wData);
  ui->usBLOQUEAR->setChecked(v.wBloquear);
  // Called explicitly because toggled fires only when the checked state actually changes.
  usBLOQUEARChange();
  ui->usFORCAR_TROCA->setChecked(l->wForcar_Troca);
  const TResultado<QString> wDireitos = Expandir_Direitos(l->wDireitos_Armazenados);
  // When the rights cannot be expanded, the error is shown and all boxes are left clear.
  if (!wDireitos) wServicos.Erro(wDireitos.wErro);
  Marcar_Arvore(wDireitos.Ok() ? *wDireitos : QString());
}

// Sets the defaults of a new user: no expiry date, forced password change on, no rights, and red
// indicators.
void TkvUsuarios::Limpar_Campos() {
  wCarregado.reset();
  ui->usNOME->clear();
  ui->usCOMPLEMENTO->clear();
  ui->usSENHA->clear();
  ui->usSENHA_CONF->clear();
  ui->idUSUARIO->clear();
  ui->lyID->hide();
  ui->usVALIDO_ATE->setDate(Data_Sem_Validade());
  ui->usBLOQUEAR->setChecked(false);
  usBLOQUEARChange();
  ui->usFORCAR_TROCA->setChecked(true);
  Marcar_Arvore(QString());
  Indicador(ui->imSENHA, false);
  Indicador(ui->imCONF, false);
}

void TkvUsuarios::Marcar_Arvore(const QString &wDireitos) {
  const QList<bool> m = Marcar_Direitos(wDireitos);
  // The previous lock state is saved and restored, so the caller's editing state is unchanged. m
  // needs one entry per node of wNos.
  const bool wLivre = wArvore_Livre;
  Travar_Arvore(true);
  for (int i = 0; i < wNos.size(); ++i)
    if (!Arvore_Direitos()[i].wCodigo.isEmpty()) wNos[i]->setCheckState(0, m[i] ? Qt::Checked : Qt::Unchecked);
  Travar_Arvore(wLivre);
}

QString TkvUsuarios::Direitos_Da_Arvore() const {
  QList<bool> m;
  for (int i = 0; i < wNos.size(); ++i)
    m << (!Arvore_Direitos()[i].wCodigo.isEmpty() && wNos[i]->checkState(0) == Qt::Checked);
  return Direitos_Marcados(m);
}

// Boxes change only while a user is added or changed.
void TkvUsuarios::Travar_Arvore(bool wLivre) {
  wArvore_Livre = wLivre;
  for (int i = 0; i < wNos.size(); ++i) {
    if (Arvore_Direitos()[i].wCodigo.isEmpty()) continue;
    wNos[i]->setFlags(wLivre ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
  }
}

void TkvUsuarios::btIncluirClick() {
  // Ignored while editing or on the password page; without 350.UI, only an empty list allows an
  // insert.
  if (Editando() || ui->pg_Usuarios->currentIndex() == cPagina_Senha) return;
  if (!Possui_Direito(wServicos.Estado().wDireitos, QStringLiteral("350.UI")) && !Lista_Vazia()) return;
  ui->btIncluir->hide();
  ui->btAlterar->hide();
  ui->btExcluir->hide();
  ui->btCancelar->show();
  ui->btGravar->show();
  wTag_Gravar = cNovo_Usuario;
  Limpar_Campos();
  ui->Layout4->setEnabled(true);
  Travar_Arvore(true);
  // setCurrentIndex is called directly, so Leia_Registro does not run over the fields just
  // cleared.
  ui->pg_Usuarios->setCurrentIndex(cPagina_Dados);
  ui->gdUSUARIOS->setEnabled(false);
  ui->btAvancar->hide();
  ui->usNOME->setFocus();
}

void TkvUsuarios::btAlterarClick() {
  if (Editando() || ui->pg_Usuarios->currentIndex() == cPagina_Senha) return;
  const std::optional<int> wID = ID_Selecionado();
  if (!wID || !Possui_Direito(wServicos.Estado().wDireitos, QStringLiteral("350.UA"))) return;
  ui->btIncluir->hide();
  ui->btAlterar->hide();
  ui->btExcluir->hide();
  ui->btCancelar->show();
  // The data page shows the selected user before editing starts.
  if (ui->pg_Usuarios->currentIndex() == cPagina_Lista)
    Selecionar_Pagina(cPagina_Dados);
  else if (!wCarregado || wCarregado->wID != *wID)
    Leia_Registro();
  // The read failed or loaded another user, so the edit is abandoned and browsing resumes.
  if (!wCarregado || wCarregado->wID != *wID) {
    Ativar_botoes();
    return;
  }
  wTag_Gravar = *wID;
  ui->Layout4->setEnabled(true);
  Travar_Arvore(true);
  ui->gdUSUARIOS->setEnabled(false);
  ui->btAvancar->hide();
  ui->btGravar->show();
}

void TkvUsuarios::btCancelarClick() {
  if (ui->pg_Usuarios->currentIndex() == cPagina_Senha) {
    // On the password page, Cancel leaves for the menu.
    Sair_Alteracao(true);
    return;
  }
  ui->Layout4->setEnabled(false);
  // Ativar_botoes sets the tag to 0 first; otherwise Leia_Registro would skip the read and keep
  // the edited values on screen.
  Ativar_botoes();
  Leia_Registro();
}

void TkvUsuarios::btExcluirClick() {
  if (Editando() || ui->pg_Usuarios->currentIndex() == cPagina_Senha) return;
  const std::optional<int> wID = ID_Selecionado();
  if (!wID || !Possui_Direito(wServicos.Estado().wDireitos, QStringLiteral("350.UE"))) return;
  const int r = ui->gdUSUARIOS->currentRow();
  const QString wNome = wLista.at(r >= 0 && r < wLista.size() ? r : 0).wNome;
  // The account that is logged in cannot be deleted.
  if (*wID == wServicos.Estado().wID_Usuario) {
    wServicos.Alerta(
        QStringLiteral("Não é possível excluir o usuário que está conectado ao banco de dados.\r\n\r\n"
                       "Entre no sistema utilizando outra conta de usuário e depois solicite a "
                       "exclusão deste usuário"));
    return;
  }
  if (!wServicos.Confirma(QStringLiteral("Confirma a exclusão do usuário \"") + wNome + QStringLiteral("\"?"))) return;
  try {
    // The work query is closed before the delete.
    Fechar_Consulta(bd_Work_User);
    Tabela_Trabalho().Excluir(*wID);
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a exclusão do usuário (U03):\r\n") + Mensagem(x));
    return;
  }
  Grava_Log(wDados, wServicos, QStringLiteral("U"), QStringLiteral("Exclusão usuário"),
            QStringLiteral("Nome: ") + wNome + QStringLiteral(" (ID:") + QString::number(*wID) + QLatin1Char(')'),
            true);
  try {
    // Passing 0 selects the first row of the refreshed list.
    Atualizar_Lista(0);
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do usuário (U03):\r\n") + Mensagem(x));
  }
  // Resetting wCarregado makes Leia_Registro load the new selection instead of keeping the deleted
  // user.
  wCarregado.reset();
  Ativar_botoes();
  Leia_Registro();
}

void TkvUsuarios::btGravarClick() {
  // On the password page, Save changes the user's own password; otherwise it saves only during an
  // edit.
  if (ui->pg_Usuarios->currentIndex() == cPagina_Senha) {
    Gravar_Senha_Propria();
    return;
  }
  if (Editando()) Gravar_Usuario();
}

// The save of the user being edited: its rights checked again here, not only by the buttons shown,
// then the screen's checks, the stored row, the table, the log and the list.
void TkvUsuarios::Gravar_Usuario() {
  const TEstado_Login &e = wServicos.Estado();
  const bool wNovo = wTag_Gravar < 0;
  // An insert needs 350.UI or an empty list; a change needs 350.UA.
  if (wNovo ? !(Possui_Direito(e.wDireitos, QStringLiteral("350.UI")) || Lista_Vazia())
            : !Possui_Direito(e.wDireitos, QStringLiteral("350.UA")))
    return;
  TDados_Usuario d;
  TConferencia c;
  if (!Conferir_Tela(wNovo, d, c)) return;
  const std::optional<TLinha_Usuario> l = Linha_A_Gravar(d, c);
  if (!l) return;
  const std::optional<int> wID = Gravar_Linha(*l, wNovo);
  if (!wID) return;
  Grava_Log(wDados, wServicos, QStringLiteral("U"), QStringLiteral("Inclusão/alteração usuário"), l->wNome, true);
  // Ativar_botoes sets the tag to 0 before Leia_Registro, so the saved row is read back from the
  // table.
  ui->Layout4->setEnabled(false);
  try {
    Atualizar_Lista(*wID);
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do usuário (U03):\r\n") + Mensagem(x));
  }
  Ativar_botoes();
  Leia_Registro();
}

// The data page's values into d, checked as a save checks them (the trimmed texts go back to the
// page); false, with the warning shown, when the save stops.
bool TkvUsuarios::Conferir_Tela(bool wNovo, TDados_Usuario &d, TConferencia &c) {
  const TEstado_Login &e = wServicos.Estado();
  // A day no calendar has, typed in full, is refused as typed: never the nearest day the field shows.
  if (const QString x = Data_Impossivel(ui->usVALIDO_ATE); ui->usBLOQUEAR->isChecked() && !x.isEmpty()) {
    ui->usVALIDO_ATE->setFocus(Qt::OtherFocusReason);
    wServicos.Alerta(Texto_Data_Impossivel(x, QStringLiteral("\"Bloquear acesso após\"")));
    return false;
  }
  d.wNome = ui->usNOME->text();
  d.wComplemento = ui->usCOMPLEMENTO->text();
  d.wSenha = ui->usSENHA->text();
  d.wConfirmacao = ui->usSENHA_CONF->text();
  d.wForcar_Troca = ui->usFORCAR_TROCA->isChecked();
  d.wBloquear = ui->usBLOQUEAR->isChecked();
  d.wValido_Ate = ui->usVALIDO_ATE->date();
  d.wDireitos = Direitos_Da_Arvore();
  // Conferir_Usuario may change the texts in d, such as by trimming them, and they are written
  // back to the page.
  c = Conferir_Usuario(d, wNovo, e.wRegras, e.wModo_Corvantine);
  ui->usNOME->setText(d.wNome);
  ui->usCOMPLEMENTO->setText(d.wComplemento);
  ui->usSENHA->setText(d.wSenha);
  ui->usSENHA_CONF->setText(d.wConfirmacao);
  if (!c.wAlerta.isEmpty()) {
    wServicos.Alerta(c.wAlerta);
    return false;
  }
  // What the user held before: a granter who is not administrator may keep it but not add to it.
  QString wAnteriores;
  // The previous rights are counted only for the user actually loaded; for a new user wAnteriores
  // stays empty.
  if (!wNovo && wCarregado && wCarregado->wID == wTag_Gravar) {
    const TResultado<QString> a = Expandir_Direitos(wCarregado->wDireitos_Armazenados);
    if (a) wAnteriores = *a;
  }
  if (const QStringList n = Direitos_Nao_Concedidos(e.wDireitos, d.wDireitos, wAnteriores); !n.isEmpty()) {
    wServicos.Alerta(Alerta_Direitos_Nao_Concedidos(n));
    return false;
  }
  // Setting a new password for another user needs a further check; the user's own account, or a
  // kept password, skips it.
  if (!wNovo && !c.wManter_Senha && wTag_Gravar != e.wID_Usuario) {
    if (const QString t = Conferir_Troca_Senha_Terceiro(e.wDireitos, wAnteriores); !t.isEmpty()) {
      wServicos.Alerta(t);
      return false;
    }
  }
  return true;
}

// The row to store for the checked values: the rights compressed, the password encrypted (or the
// stored one kept); nothing, with the error shown, when either fails.
std::optional<TLinha_Usuario> TkvUsuarios::Linha_A_Gravar(const TDados_Usuario &d, const TConferencia &c) {
  const TResultado<QString> wArmazenados = Comprimir_Direitos(d.wDireitos);
  if (!wArmazenados) {
    wServicos.Erro(wArmazenados.wErro);
    return std::nullopt;
  }
  TLinha_Usuario l;
  l.wID = wTag_Gravar;
  // Names are stored with a to z upper-cased, whatever the field holds.
  l.wNome = Maiusculas_Ascii(d.wNome);
  l.wComplemento = d.wComplemento;
  l.wValido_Ate = Validade_Gravada(d.wBloquear, d.wValido_Ate);
  l.wForcar_Troca = d.wForcar_Troca;
  l.wDireitos_Armazenados = *wArmazenados;
  // The stored password is kept only when a row is loaded; for a new user Limpar_Campos has reset
  // wCarregado, so the typed password is always encrypted.
  if (c.wManter_Senha && wCarregado) {
    l.wSenha_Armazenada = wCarregado->wSenha_Armazenada;
    return l;
  }
  const TResultado<QString> s = wCifra.Encrypt(d.wSenha);
  if (!s) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação do usuário (U03):\r\n") + s.wErro);
    return std::nullopt;
  }
  l.wSenha_Armazenada = *s;
  return l;
}

// Inserts or updates the row; its id, or nothing (the warning or error shown) when the name is
// taken or the table refuses it. Nothing was saved then: editing goes on and no log row is written.
std::optional<int> TkvUsuarios::Gravar_Linha(const TLinha_Usuario &l, bool wNovo) {
  const QString wJa_Existe = QStringLiteral("Já existe um usuário com o nome ") + l.wNome;
  try {
    TTabela_Usuarios t = Tabela_Trabalho();
    // wTag_Gravar is passed as the row to ignore, so a changed user may keep its own name.
    if (t.Nome_Em_Uso(l.wNome, wTag_Gravar)) {
      wServicos.Alerta(wJa_Existe);
      return std::nullopt;
    }
    if (!wNovo) {
      t.Alterar(l);
      return l.wID;
    }
    const TTabela_Usuarios::TInclusao i = t.Incluir(l, QDateTime::currentDateTime());
    // The insert can still report a name that is taken, which gives the same warning.
    if (i.wNome_Existente) {
      wServicos.Alerta(wJa_Existe);
      return std::nullopt;
    }
    return i.wID;
  } catch (const std::exception &x) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a gravação do usuário (U03):\r\n") + Mensagem(x));
    return std::nullopt;
  }
}

void TkvUsuarios::usBLOQUEARChange() {
  const bool b = ui->usBLOQUEAR->isChecked();
  ui->usBLOQUEAR->setText(b ? QStringLiteral("Bloquear acesso após:") : QStringLiteral("Sem data de validade"));
  // The date field is shown only when blocking is on.
  ui->usVALIDO_ATE->setVisible(b);
}

void TkvUsuarios::usSENHAChange() {
  QString b;
  const TEstado_Login &e = wServicos.Estado();
  // First-error mode is enough here because only the indicator's pass or fail state is used. The
  // confirmation is then checked again because it depends on this field.
  Indicador(ui->imSENHA, Valida_Senha_Usuario(e.wRegras, e.wModo_Corvantine, ui->usSENHA->text(), b, true));
  usSENHA_CONFChange();
}

void TkvUsuarios::usSENHA_CONFChange() {
  // An empty confirmation is never accepted, even when the password is empty too.
  Indicador(ui->imCONF, !ui->usSENHA_CONF->text().isEmpty() && ui->usSENHA_CONF->text() == ui->usSENHA->text());
}

void TkvUsuarios::usSENHA_ALTChange() {
  QString b;
  const TEstado_Login &e = wServicos.Estado();
  Indicador(ui->imSenha_ALT, Valida_Senha_Usuario(e.wRegras, e.wModo_Corvantine, ui->usSENHA_ALT->text(), b, true));
  usSENHA_CONF_ALTChange();
}

void TkvUsuarios::usSENHA_CONF_ALTChange() {
  Indicador(ui->imCONF_ALT,
            !ui->usSENHA_CONF_ALT->text().isEmpty() && ui->usSENHA_CONF_ALT->text() == ui->usSENHA_ALT->text());
}

// ---- own password

bool TkvUsuarios::Inicializa_Alteracao() {
  try {
    // Only a user with an account has a password of their own.
    if (wServicos.Estado().wID_Usuario < 0) return false;
    ui->btIncluir->hide();
    ui->btAlterar->hide();
    ui->btExcluir->hide();
    ui->btAvancar->hide();
    ui->btGravar->show();
    ui->btCancelar->show();
    // With the tag at 0 this page never counts as editing, so btGravarClick sends Save to
    // Gravar_Senha_Propria.
    wTag_Gravar = 0;
    ui->pg_Usuarios->setCurrentIndex(cPagina_Senha);
    ui->usSENHA_ATUAL->clear();
    ui->usSENHA_ALT->clear();
    ui->usSENHA_CONF_ALT->clear();
    Indicador(ui->imSenha_ALT, false);
    Indicador(ui->imCONF_ALT, false);
    Alinhar_Botoes();
    if (!Definir_Destino(wDados.bd_Usuarios, wDados, wServicos) || !Definir_Destino(bd_Work_User, wDados, wServicos))
      return false;
    ui->usSENHA_ATUAL->setFocus();
    return true;
  } catch (const std::exception &x) {
    wServicos.Aguarde(false);
    QCoreApplication::processEvents();
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a inicialização do cadastro de usuários (U01):\r\n") +
                   Mensagem(x));
    return false;
  }
}

void TkvUsuarios::Gravar_Senha_Propria() {
  const TEstado_Login &e = wServicos.Estado();
  if (e.wID_Usuario < 0) return;
  QString wAtual = ui->usSENHA_ATUAL->text(), wNova = ui->usSENHA_ALT->text(),
          wConfirmacao = ui->usSENHA_CONF_ALT->text();
  // Conferir_Troca_Senha may change the three texts, and they are written back to the fields.
  const QString wAlerta = Conferir_Troca_Senha(wAtual, wNova, wConfirmacao, e.wRegras, e.wModo_Corvantine);
  ui->usSENHA_ATUAL->setText(wAtual);
  ui->usSENHA_ALT->setText(wNova);
  ui->usSENHA_CONF_ALT->setText(wConfirmacao);
  if (!wAlerta.isEmpty()) {
    wServicos.Alerta(wAlerta);
    return;
  }
  const QString wFalha = QStringLiteral("Ocorreu o erro abaixo durante a alteração da senha (U03):\r\n");
  try {
    TTabela_Usuarios t = Tabela_Trabalho();
    const std::optional<QString> wArmazenada = t.Senha(e.wID_Usuario);
    bool wConfere = false;
    // A missing row or a decryption error counts as a wrong current password; the error is also
    // shown.
    if (wArmazenada) {
      const TResultado<bool> r =
          Confere_Senha(wCifra, e.wModo_Corvantine, TEmbaralhamento::Da_Instalacao(), *wArmazenada, wAtual);
      if (!r) wServicos.Erro(r.wErro);
      wConfere = r.Ok() && *r;
    }
    if (!wConfere) {
      wServicos.Alerta(QStringLiteral("A senha atual fornecida não está correta"));
      return;
    }
    const TResultado<QString> wCifrada = wCifra.Encrypt(wNova);
    if (!wCifrada) {
      wServicos.Erro(wFalha + wCifrada.wErro);
      return;
    }
    // The host-product flag goes to the table together with the new cipher text.
    t.Gravar_Senha(e.wID_Usuario, *wCifrada, e.wModo_Corvantine);
  } catch (const std::exception &x) {
    wServicos.Erro(wFalha + Mensagem(x));
    return;
  }
  Grava_Log(wDados, wServicos, QStringLiteral("U"), QStringLiteral("Alterou a senha"), QString(), true);
  wServicos.Informacao(QStringLiteral(
      "Senha alterada com sucesso.\r\n\r\nNo próximo acesso você deverá digitar a nova senha digitada."));
  // The owner's callback runs only after a successful change and the log entry.
  if (wAo_Alterar_Senha) wAo_Alterar_Senha();
  Sair_Alteracao(true);
}

void TkvUsuarios::Sair_Alteracao(bool wCancelar) {
  // The menu is always shown; the page is reset only when wCancelar is true.
  wServicos.Voltar_Menu();
  if (!wCancelar) return;
  ui->btCancelar->hide();
  ui->btGravar->hide();
  ui->pg_Usuarios->setCurrentIndex(cPagina_Lista);
}
