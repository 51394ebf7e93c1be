/*
 * The SQL console screen runs the editor's text, or its selection, either as a script or as a
 * query whose rows fill a grid read on demand, with paging, file open and save, and export of the
 * result. The login state picks the back end: a direct connection (un_Corvantine), the remote
 * server through a session the console opens for itself (rm_Corvantine), or the local test
 * database (vt_Banco). Long statements go through Esperar_Comando, which pumps events, pauses the
 * grid and shows a cancellable dialog after half a second. wAtual_, wBof_ and wEof_ hold the
 * current row and the edge flags, and Ativar_Botoes_Grid turns them into enabled buttons.
 */
#include "sql/kv_SQL.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <limits>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Conexao_Remota.h"
#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Script.h"
#include "remotedb/rdb_Cliente.h"
#include "servicos/kv_Mensagens.h"
#include "servicos/kv_Servicos.h"
#include "sql/nucleo/kv_Comando_PG.h"
#include "sql/nucleo/kv_Console.h"
#include "sql/nucleo/kv_Cursor_SQLite.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "telas/kv_Dialogo_Salvar.h"
#include "ui_kv_SQL.h"

namespace {

// A request of the console's remote session under way: its steps are the client's, its cancel goes
// to the server on a client of its own. The request's answer, or its error, is read by its caller.
class TComando_Remoto : public TComando_Em_Curso {
 public:
  // Holds the client's wait step by reference, so an instance lives only inside the wait callback
  // that hands it the step.
  TComando_Remoto(const rdb::TCliente::TPasso_Espera &wPasso, TSessao_Remota &wSessao)
      : wPasso_(wPasso), wSessao_(wSessao) {}
  bool Esperar(int wMs) override { return wPasso_(wMs); }
  // A cancel that cannot reach the server leaves the statement running; its dialog stays.
  void Cancelar() override { (void)wSessao_.Cancelar(); }
  void Concluir() override {}

 private:
  const rdb::TCliente::TPasso_Espera &wPasso_;
  TSessao_Remota &wSessao_;
};

// Runs the script's statements through wExecutar, which says whether the user cancelled the one it
// ran. A statement that ended before its cancel reached the server (a SLEEP the server cuts short
// without an error) still stops the script: the statements after it are not sent.
TStatus Executar_Cancelavel(const std::function<bool(const QString &)> &wExecutar, const QString &wScript,
                            TDialeto_Script wDialeto) {
  // wCancelado is shared by every call of the lambda. Once a statement reports a cancel, the next
  // statement throws instead of running. If the cancelled statement was the last one, nothing
  // throws.
  bool wCancelado = false;
  return Executar_Script(
      [&](const QString &t) {
        if (wCancelado) throw TErro_Dados(QStringLiteral("Script cancelado pelo usuário antes deste comando"));
        wCancelado = wExecutar(t);
      },
      wScript, wDialeto);
}

const QString cTexto_Curto =
    QStringLiteral("Digite o código SQL que deverá ser enviado ao servidor de banco de dados.");
const QString cS01 = QStringLiteral("Ocorreu o erro abaixo durante o processamento do script (s01):");
const QString cS02 = QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo selecionado (s02):");
const QString cS03 = QStringLiteral("Ocorreu o erro abaixo durante a exportação dos dados (s03):");
// s04 names the query: it is a query that failed, not a script.
const QString cS04 = QStringLiteral("Ocorreu o erro abaixo durante o processamento da consulta (s04):");
const QString cS05 = QStringLiteral("Ocorreu o erro abaixo durante esta operação (s05):");
const QString cS06 = QStringLiteral("Ocorreu o erro abaixo durante a inicialização do módulo de consultas SQL (s06):");
// Separates each coded heading from the detail under it.
const QString cDuas_Linhas = QStringLiteral("\r\n\r\n");

}  // namespace

TkvSQL::TkvSQL(TServicos &wServicos, TDados &wDados, QWidget *parent)
    : QWidget(parent),
      wServicos(wServicos),
      wDados(wDados),
      ui(std::make_unique<Ui::TkvSQL>()),
      Timer1(new QTimer(this)) {
  ui->setupUi(this);
  // The heading stands under the editor's bar and clear of the edges, as on the other screens.
  ui->layoutTela->removeWidget(ui->lbTitulo);
  ui->lbTitulo->setParent(ui->Metade_Editor);
  ui->layoutEditor->insertWidget(1, ui->lbTitulo);
  ui->lbTitulo->setContentsMargins(16, 8, 16, 4);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Buttons are re-checked 250 ms after the first key of a burst, not after each key, because
  // edSQLKeyDown only starts a stopped timer.
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, &TkvSQL::Timer1Timer);

  const struct {
    QToolButton *b;
    const char *wIcone;
    void (TkvSQL::*wAcao)();
  } wBotoes[] = {
      {ui->bSQL_Back, "go-previous", &TkvSQL::bSQL_BackClick},
      {ui->btOpen_SQL, "system-search", &TkvSQL::btOpen_SQLClick},
      {ui->btExec_SQL, "media-playback-start", &TkvSQL::btExec_SQLClick},
      {ui->btOpen, "document-open", &TkvSQL::btOpenClick},
      {ui->btSave, "document-save", &TkvSQL::btSaveClick},
      {ui->btClear, "edit-clear", &TkvSQL::btClearClick},
      {ui->btZoomIn, "zoom-in", &TkvSQL::btZoomInClick},
      {ui->btZoomOut, "zoom-out", &TkvSQL::btZoomOutClick},
      {ui->btFirst, "go-first", &TkvSQL::btFirstClick},
      {ui->btPrior, "go-previous", &TkvSQL::btPriorClick},
      {ui->btNext, "go-next", &TkvSQL::btNextClick},
      {ui->btLast, "go-last", &TkvSQL::btLastClick},
  };
  // Every tool button on the screen gets this height, including those missing from both tables.
  for (QToolButton *b : findChildren<QToolButton *>()) b->setMinimumHeight(40);
  for (const auto &b : wBotoes) {
    b.b->setIcon(QIcon::fromTheme(QString::fromLatin1(b.wIcone)));
    connect(b.b, &QToolButton::clicked, this, b.wAcao);
  }
  const struct {
    QToolButton *b;
    const char *wIcone;
    int wModo;
  } wExportacoes[] = {{ui->btXLS, "x-office-spreadsheet", mdPlanilha},
                      {ui->btTXT, "text-x-generic", mdTexto},
                      {ui->btCSV, "text-csv", mdCSV},
                      {ui->btHTML, "text-html", mdHTML}};
  for (const auto &b : wExportacoes) {
    b.b->setIcon(QIcon::fromTheme(QString::fromLatin1(b.wIcone)));
    // The mode is copied into the lambda by value; the loop's reference would not outlive the
    // loop.
    const int wModo = b.wModo;
    connect(b.b, &QToolButton::clicked, this, [this, wModo] { Exportar(wModo); });
  }
  connect(ui->edSQL, &TEditor_SQL::Tecla_Pressionada, this, &TkvSQL::edSQLKeyDown);

  ui->wwDataGrid1->setModel(&wModelo_);
  ui->wwDataGrid1->horizontalHeader()->setSectionsMovable(true);
  ui->wwDataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Row height is the font's line height plus 8 pixels.
  ui->wwDataGrid1->verticalHeader()->setDefaultSectionSize(ui->wwDataGrid1->fontMetrics().height() + 8);
  // The grid's corner button (it selects every cell) has no caption: screen readers get its name.
  if (auto *wCanto = ui->wwDataGrid1->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
    wCanto->setAccessibleName(QStringLiteral("Selecionar todas as células"));
  connect(ui->wwDataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &wNovo) {
            // The row already current is ignored. Ir_Para sets wAtual_ before moving the grid, so
            // this handler leaves the edge flags that Ir_Para's callers set untouched.
            if (!wNovo.isValid() || wNovo.row() == wAtual_) return;
            wAtual_ = wNovo.row();  // a row picked in the grid is the current record
            // A row picked by hand clears both edges and enables every paging button until the
            // next move decides otherwise.
            wBof_ = wEof_ = false;
            Ativar_Botoes_Grid();
          });
  connect(&wModelo_, &TModelo_Resultado::Falha_Leitura, this,
          [this](const QString &m) { this->wServicos.Erro(cS04 + cDuas_Linhas + m); });
  Ativar_Botoes_SQL();
  Ativar_Botoes_Grid();
}

// The grid's cursor goes before the connection it reads, and the grid's dataset before the session.
TkvSQL::~TkvSQL() {
  wModelo_.Fechar();
  Fechar_Sessao_Remota();
}

QWidget *TkvSQL::Layout_Tela() const { return ui->Layout_Tela; }

bool TkvSQL::Direito(const char *wCodigo) const {
  // The right's code is compared as Latin-1 text against the login's rights.
  return Possui_Direito(wServicos.Estado().wDireitos, QString::fromLatin1(wCodigo));
}

bool TkvSQL::Modo_Direto() const {
  const TEstado_Login &e = wServicos.Estado();
  // Test mode makes both Modo_Direto and Modo_Remoto false, which leaves the local test database.
  return !e.wModo_Testes && e.wModo_UniDAC;
}

bool TkvSQL::Modo_Remoto() const {
  const TEstado_Login &e = wServicos.Estado();
  return !e.wModo_Testes && !e.wModo_UniDAC;
}

TConexao &TkvSQL::Conexao_Remota_Console() {
  // A session that lost its connection is dropped so that a new one is tried.
  if (wSessao_Remota_ && !wSessao_Remota_->Conectado()) wSessao_Remota_.reset();
  // wSem_Sessao_ remembers a failed open so it is not retried for every statement. Until
  // Fechar_Sessao_Remota clears the flag, the shared rm_Corvantine connection is used instead.
  if (!wSessao_Remota_ && !wSem_Sessao_) {
    wSessao_Remota_ = wDados.rm_Corvantine.Abrir_Sessao();
    wSem_Sessao_ = !wSessao_Remota_;
  }
  if (wSessao_Remota_) return *wSessao_Remota_;
  return wDados.rm_Corvantine;
}

void TkvSQL::Fechar_Sessao_Remota() {
  // The query bound to bd_SQL came from this session, so it is unbound before the session goes.
  if (bd_SQL.Consulta() && wSessao_Remota_) bd_SQL.Definir_Consulta(nullptr);
  wSessao_Remota_.reset();
  wSem_Sessao_ = false;  // the next login may reach another server
}

bool TkvSQL::Inicializa_Modulo() {
  try {
    // Without right 350.SQ the module does not open.
    if (!Direito("350.SQ")) return false;
    Fechar_Resultado();
    // A failure here is shown as M28, but its result is ignored and the module still opens.
    Definir_Destino(bd_SQL, wDados, wServicos);
    Ativar_Botoes_SQL();
    Ativar_Botoes_Grid();
    Alinhar_Botoes();
    return true;
  } catch (const std::exception &e) {
    wServicos.Erro(cS06 + cDuas_Linhas + QString::fromUtf8(e.what()));
    return false;
  }
}

void TkvSQL::Alinhar_Botoes() {
  // With footer buttons set, the Layout1 and Layout4 frames go to the end of their parent's box
  // layout; otherwise they go to its start.
  const bool wRodape = wServicos.Estado().wMascaras.wBotoes_Rodape;
  for (QFrame *b : {ui->Layout1, ui->Layout4}) {
    auto *l = qobject_cast<QBoxLayout *>(b->parentWidget()->layout());
    l->removeWidget(b);
    // Removing before inserting makes count() the last position.
    l->insertWidget(wRodape ? l->count() : 0, b);
  }
}

void TkvSQL::Fechar_Consultas() {
  Fechar_Resultado();
  Fechar_Sessao_Remota();
}

void TkvSQL::Esvaziar_Editor() {
  ui->edSQL->clear();
  Ativar_Botoes_SQL();
}

// The model closes before the query it reads. The screen is left with no current row and both
// edges set.
void TkvSQL::Fechar_Resultado() {
  wModelo_.Fechar();
  Fechar_Consulta(bd_SQL);
  wAtual_ = -1;
  wBof_ = wEof_ = true;
}

void TkvSQL::Soltar_Resultado() {
  TCursor_Linhas *c = wModelo_.Cursor();
  if (!c) return;
  // A failure is only shown and the caller goes on.
  try {
    c->Soltar_Sessao();
  } catch (const TErro_Dados &e) {  // the rows read so far stay in the grid
    wServicos.Erro(cS04 + cDuas_Linhas + e.Mensagem());
  }
}

void TkvSQL::Ativar_Botoes_SQL() {
  Timer1->stop();
  const bool wConteudo = Texto_SQL_Com_Conteudo(ui->edSQL->toPlainText());
  // The four buttons are always set together, so btClear stands for all of them, and nothing is
  // touched when the state is unchanged.
  if (ui->btClear->isEnabled() == wConteudo) return;
  for (QToolButton *b : {ui->btClear, ui->btSave, ui->btOpen_SQL, ui->btExec_SQL}) b->setEnabled(wConteudo);
}

void TkvSQL::Ativar_Botoes_Grid() {
  // Emptiness counts the rows read so far, not the query's total.
  const bool wVazio = wModelo_.Linhas_Lidas() == 0;
  const TBotoes_Grade g = Botoes_Grade(wModelo_.Ativo(), wVazio, wBof_, wEof_, Direito("350.SE"));
  for (QToolButton *b : {ui->btXLS, ui->btTXT, ui->btCSV, ui->btHTML}) b->setEnabled(g.wExportar);
  ui->btFirst->setEnabled(g.wAnteriores);
  ui->btPrior->setEnabled(g.wAnteriores);
  ui->btNext->setEnabled(g.wSeguintes);
  ui->btLast->setEnabled(g.wSeguintes);
}

QString TkvSQL::Texto_A_Executar() const {
  const QString s = ui->edSQL->Selecao();
  // A selection runs alone; with no selection the whole editor runs.
  return s.isEmpty() ? ui->edSQL->toPlainText() : s;
}

void TkvSQL::btExec_SQLClick() {
  if (!Direito("350.SQ")) return;
  // Sufficiency is judged on the whole editor, not on the selection that will run.
  if (!Texto_SQL_Suficiente(ui->edSQL->toPlainText())) {
    wServicos.Alerta(cTexto_Curto);
    return;
  }
  wServicos.Aguarde(true);
  const QString wTexto = Texto_A_Executar();
  const TEstado_Login &e = wServicos.Estado();
  // Test mode uses the default dialect; otherwise the dialect follows the system of the connection
  // in use.
  const TDialeto_Script wDialeto =
      e.wModo_Testes ? TDialeto_Script::Padrao
                     : Dialeto_Script(e.wModo_UniDAC ? wDados.un_Corvantine.Sistema() : wDados.rm_Corvantine.Sistema());
  Soltar_Resultado();
  TStatus wErro;
  try {
    if (Modo_Remoto()) {
      // the console's session of the server: the grid's query sees what the script made
      TConexao &c = Conexao_Remota_Console();
      // Each statement gets a new query from the console's session, and the lambda reports whether
      // the user cancelled it.
      wErro = Executar_Cancelavel(
          [&](const QString &t) {
            return Esperando_Remoto(QStringLiteral("Executar SQL"), [&] { c.Nova_Consulta()->Executar_Texto(t); });
          },
          wTexto, wDialeto);
    } else if (Espera_Cancelavel()) {
      // one for the whole script: the session stays the same
      const std::function<void()> wCancelar =
          Cancelamento(wDados.un_Corvantine.Banco(), wDados.un_Corvantine.Parametros());
      // One cancel function is built for the whole script and reused by each statement.
      wErro = Executar_Cancelavel([&](const QString &t) { return Executar_Esperando(t, wCancelar); }, wTexto, wDialeto);
    } else
      wErro = Executar_Script(wDados.Conexao_Em_Uso(), wTexto, wDialeto);
  } catch (const std::exception &x) {
    // An exception from any path becomes a Banco failure and is shown with the s01 heading, like
    // the script's own errors.
    wErro = TStatus::Falha(QString::fromUtf8(x.what()), TTipo_Erro::Banco);
  }
  if (wErro.Ok()) {
    // The "S" row holds the whole text that ran and is written only on success.
    Grava_Log(wDados, wServicos, QStringLiteral("S"), QStringLiteral("Executar SQL"), wTexto, true);
    wServicos.Informacao(QStringLiteral("Script enviado ao servidor com sucesso"));
  } else {
    wServicos.Erro(cS01 + cDuas_Linhas + wErro.wErro);
  }
  wServicos.Aguarde(false);
}

bool TkvSQL::Espera_Cancelavel() const {
  if (!Modo_Direto()) return false;
  const TSistema_BD s = wDados.un_Corvantine.Sistema();
  // Only PostgreSQL and MySQL direct connections get the cancellable wait; other systems run the
  // script without a dialog.
  return s == TSistema_BD::PostgreSQL || s == TSistema_BD::MySQL;
}

bool TkvSQL::Executar_Esperando(const QString &wTexto, const std::function<void()> &wCancelar) {
  // When Enviar gives no command, the statement runs on a worker through Qt SQL instead.
  if (std::unique_ptr<TComando_PG> c = TComando_PG::Enviar(wDados.un_Corvantine.Banco(), wTexto))
    return Esperar_Comando(*c, QStringLiteral("Executar SQL"));
  // the connection's handle is taken here: the worker reaches no connection by its name
  QSqlDatabase b = wDados.un_Corvantine.Banco();
  if (!b.isOpen()) throw TErro_Dados(QStringLiteral("A conexão com o banco de dados não está aberta"));
  // The lambda holds b and wTexto by reference; Esperar_Comando returns only after the work ends,
  // while both are still alive.
  TComando_Paralelo c([&b, &wTexto] { Executar_Qt_SQL(b, wTexto, {}); }, wCancelar);
  return Esperar_Comando(c, QStringLiteral("Executar SQL"));
}

std::unique_ptr<TCursor_Linhas> TkvSQL::Abrir_Esperando(const QString &wTexto) {
  const QSqlDatabase b = wDados.un_Corvantine.Banco();
  std::unique_ptr<TCursor_Linhas> wCursor;
  // the cursor is made, and the query computed or kept, on the worker
  TComando_Paralelo c([&] { wCursor = std::make_unique<TCursor_Qt_SQL>(b, wTexto, TSessao::Partilhada); },
                      Cancelamento(b, wDados.un_Corvantine.Parametros()));
  Esperar_Comando(c, QStringLiteral("Abrir SQL"));
  // The cursor is whatever the worker made by the time the wait ended.
  return wCursor;
}

bool TkvSQL::Esperar_Comando(TComando_Em_Curso &c, const QString &wTitulo) {
  QProgressDialog d(this);
  d.setObjectName(QStringLiteral("Espera_SQL"));
  d.setWindowTitle(wTitulo);
  d.setLabelText(QStringLiteral("Aguardando o servidor de banco de dados..."));
  d.setCancelButtonText(QStringLiteral("Cancelar"));
  // A 0–0 range makes the dialog a busy indicator with no percentage.
  d.setRange(0, 0);
  d.setWindowModality(Qt::ApplicationModal);
  // The huge minimum duration keeps the dialog from showing itself; the loop shows it after 500 ms
  // instead.
  d.setMinimumDuration(std::numeric_limits<int>::max());  // shown below, by the time waited
  // the grid reads nothing while the session runs another statement
  wModelo_.Pausar(true);
  QElapsedTimer t;
  t.start();
  bool wMostrado = false, wCancelado = false;
  // Polls every 50 ms. Example: a 300 ms statement never shows the dialog, while a 2 s one shows
  // it at about half a second.
  while (!c.Esperar(50)) {
    if (!wMostrado && t.elapsed() >= 500) {
      d.show();
      wMostrado = true;
    }
    // until the dialog is up nothing the user does reaches the window; then the dialog is modal
    QCoreApplication::processEvents(wMostrado ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // The cancel is sent once. The loop keeps waiting until the command itself ends, because the
    // server may finish the statement anyway.
    if (wMostrado && d.wasCanceled() && !wCancelado) {
      c.Cancelar();
      wCancelado = true;
    }
  }
  // The grid resumes reading before Concluir, whatever the outcome.
  wModelo_.Pausar(false);
  c.Concluir();
  // True means the user asked to cancel, not that the server stopped the statement.
  return wCancelado;
}

bool TkvSQL::Esperando_Remoto(const QString &wTitulo, const std::function<void()> &wTrabalho) {
  TSessao_Remota *s = wSessao_Remota_.get();
  // With no live session the work runs directly, with no dialog, and is never counted as
  // cancelled.
  if (!s || !s->Conectado()) {
    wTrabalho();
    return false;
  }
  rdb::TCliente &wCliente = wDados.rm_Corvantine.Cliente();
  bool wCancelado = false;
  // The client calls this with its wait step while a request is under way, and each call runs one
  // cancellable wait.
  wCliente.Definir_Espera([&](const rdb::TCliente::TPasso_Espera &p) {
    TComando_Remoto c(p, *s);
    if (Esperar_Comando(c, wTitulo)) wCancelado = true;
  });
  // the main window's other requests wait as before
  struct TRestaurar {
    rdb::TCliente &c;
    // Runs on leaving the scope, so the client's wait is reset even when wTrabalho throws.
    ~TRestaurar() { c.Definir_Espera(nullptr); }
  } wRestaurar{wCliente};
  wTrabalho();
  return wCancelado;
}

void TkvSQL::btOpen_SQLClick() {
  if (!Direito("350.SQ")) return;
  if (!Texto_SQL_Suficiente(ui->edSQL->toPlainText())) {
    wServicos.Alerta(cTexto_Curto);
    return;
  }
  wServicos.Aguarde(true);
  // Grid painting is off while its model is replaced, and both the success and failure paths turn
  // it back on.
  ui->wwDataGrid1->setUpdatesEnabled(false);
  try {
    Fechar_Resultado();
    const QString wTexto = Texto_A_Executar();
    if (Modo_Direto()) {
      // the session of the scripts: what they made, and their open transaction, are seen
      if (!wDados.un_Corvantine.Conectado()) throw TErro_Dados(QStringLiteral("A conexão não está aberta"));
      // The Qt SQL cursor is made on a worker with a cancellable wait for PostgreSQL and MySQL,
      // and directly for other systems.
      wModelo_.Abrir(Espera_Cancelavel()
                         ? Abrir_Esperando(wTexto)
                         : std::make_unique<TCursor_Qt_SQL>(wDados.un_Corvantine.Banco(), wTexto, TSessao::Partilhada));
    } else if (wServicos.Estado().wModo_Testes) {
      // stepped as the grid and the exports read it
      wModelo_.Abrir(std::make_unique<TCursor_SQLite>(wDados.vt_Banco.Handle(), wTexto));
    } else {
      // on the remote database, the scripts' session too
      if (Modo_Remoto()) bd_SQL.Definir_Consulta(Conexao_Remota_Console().Nova_Consulta());
      if (!bd_SQL.Consulta()) throw TErro_Dados(QStringLiteral("O destino dos dados não foi definido"));
      if (Modo_Remoto())
        Esperando_Remoto(QStringLiteral("Abrir SQL"), [&] { bd_SQL.Consulta()->Abrir_Texto(wTexto); });
      else
        bd_SQL.Consulta()->Abrir_Texto(wTexto);
      wModelo_.Abrir(std::make_unique<TCursor_Consulta>(*bd_SQL.Consulta()));
    }
    // After an open the first row is current when any was read. wBof_ is always set, and wEof_
    // only when nothing was read.
    wAtual_ = wModelo_.Linhas_Lidas() > 0 ? 0 : -1;
    wBof_ = true;
    wEof_ = wModelo_.Linhas_Lidas() == 0;
    // This fires currentRowChanged, but the row equals wAtual_, so the grid's handler leaves the
    // flags as set here.
    if (wAtual_ == 0) ui->wwDataGrid1->setCurrentIndex(wModelo_.index(0, 0));
    // Widths fit the rows read so far, not the whole result.
    ui->wwDataGrid1->resizeColumnsToContents();
    Ativar_Botoes_Grid();
    // The log row is written only once the open succeeds.
    Grava_Log(wDados, wServicos, QStringLiteral("S"), QStringLiteral("Abrir SQL"), wTexto, true);
  } catch (const std::exception &e) {
    // The half-opened result is closed so the grid shows nothing of it.
    Fechar_Resultado();
    Ativar_Botoes_Grid();
    ui->wwDataGrid1->setUpdatesEnabled(true);
    wServicos.Erro(cS04 + cDuas_Linhas + QString::fromUtf8(e.what()));
  }
  ui->wwDataGrid1->setUpdatesEnabled(true);
  ui->wwDataGrid1->viewport()->update();
  wServicos.Aguarde(false);
}

QString TkvSQL::Escolher_Arquivo(bool wSalvar, const QString &wTitulo, const QStringList &wFiltros,
                                 const QString &wExtensao, const std::function<QString(const QString &)> &wNome_Final) {
  // A save asks its questions while the dialog is open: "Não" goes back to it with the name typed.
  TDialogo_Salvar d(this, wTitulo, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  d.setNameFilters(wFiltros);
  d.setDefaultSuffix(wExtensao);
  if (!wSalvar) {
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
  }
  d.setSizeGripEnabled(true);
  d.wNome_Final = wNome_Final;
  d.wConfirmar_Substituir = [this](const QString &f) {
    return wServicos.Confirma(
        QStringLiteral("O arquivo %1 já existe.\r\n\r\nDeseja substituí-lo?").arg(QDir::toNativeSeparators(f)));
  };
  d.wAvisar = [this](const QString &t) { wServicos.Alerta(t); };
  // A cancelled dialog gives an empty name, which every caller treats as "do nothing".
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  // A save returns the dialog's final name, shaped by wNome_Final; an open returns the file as
  // picked.
  return wSalvar ? d.Arquivo() : d.selectedFiles().first();
}

void TkvSQL::btOpenClick() {
  const QString f =
      Escolher_Arquivo(false, QStringLiteral("Abrir script SQL"),
                       {QStringLiteral("Scripts SQL (*.SQL *.sql)"), QStringLiteral("Arquivos texto (*.TXT *.txt)")},
                       QStringLiteral("SQL"));
  if (f.isEmpty()) return;
  // The extension is checked before the file's existence, so a wrong extension is reported even
  // for a missing file.
  if (!Extensao_Script_Valida(f)) {
    wServicos.Erro(QStringLiteral("O arquivo deve possuir extensão TXT ou SQL"));
    return;
  }
  if (!QFileInfo::exists(f)) {
    wServicos.Erro(QStringLiteral("Não foi possível localizar o arquivo selecionado"));
    return;
  }
  const TResultado<QString> r = Ler_Script(f);
  if (!r) {
    wServicos.Erro(cS02 + cDuas_Linhas + r.wErro);
    return;
  }
  ui->edSQL->setPlainText(*r);
  // setPlainText does not pass through keyPressEvent, so the timer is started here to re-check the
  // buttons.
  if (!Timer1->isActive()) Timer1->start();
}

void TkvSQL::btSaveClick() {
  // Nome_Script_Salvo shapes the name typed before the dialog checks whether it exists.
  const QString f =
      Escolher_Arquivo(true, QStringLiteral("Salvar script SQL"),
                       {QStringLiteral("Scripts SQL (*.SQL *.sql)"), QStringLiteral("Arquivos Texto (*.TXT *.txt)"),
                        QStringLiteral("Todos os arquivos (*.*)")},
                       QStringLiteral("SQL"), Nome_Script_Salvo);
  if (f.isEmpty()) return;
  const TStatus e = Gravar_Script(f, ui->edSQL->toPlainText());
  if (!e) {
    wServicos.Erro(cS05 + cDuas_Linhas + e.wErro);
    return;
  }
  wServicos.Informacao(QStringLiteral("Arquivo salvo com sucesso.") + cDuas_Linhas +
                       QStringLiteral("Nome e local do arquivo gerado:\r\n") + QDir::toNativeSeparators(f));
}

void TkvSQL::btClearClick() {
  if (!wServicos.Confirma(QStringLiteral("Deseja apagar o código SQL da tela?"))) return;
  ui->edSQL->clear();
  Ativar_Botoes_SQL();
}

// Zoom_Mais and Zoom_Menos give the next size from the current one.
void TkvSQL::btZoomInClick() { ui->edSQL->Definir_Tamanho_Fonte(Zoom_Mais(ui->edSQL->Tamanho_Fonte())); }
void TkvSQL::btZoomOutClick() { ui->edSQL->Definir_Tamanho_Fonte(Zoom_Menos(ui->edSQL->Tamanho_Fonte())); }

// -1 only clears wAtual_; the grid's selection is left as it was. The current column is kept, and
// none (-1) becomes column 0.
void TkvSQL::Ir_Para(int wLinha) {
  wAtual_ = wLinha;
  if (wLinha >= 0) {
    const int wColuna = qMax(0, ui->wwDataGrid1->currentIndex().column());
    ui->wwDataGrid1->setCurrentIndex(wModelo_.index(wLinha, wColuna));
    ui->wwDataGrid1->scrollTo(wModelo_.index(wLinha, wColuna));
  }
}

void TkvSQL::btFirstClick() {
  if (!wModelo_.Ativo()) return;
  wBof_ = true;
  wEof_ = wModelo_.Linhas_Lidas() == 0;
  // Example: an empty result sets wEof_, calls Ir_Para(-1) and leaves both edges set.
  Ir_Para(wEof_ ? -1 : 0);
  Ativar_Botoes_Grid();
}

void TkvSQL::btPriorClick() {
  if (!wModelo_.Ativo()) return;
  wEof_ = false;
  // At the first row, or with none current, only wBof_ is set and nothing moves.
  if (wAtual_ <= 0) {
    wBof_ = true;
  } else {
    wBof_ = false;
    Ir_Para(wAtual_ - 1);
  }
  Ativar_Botoes_Grid();
}

void TkvSQL::btNextClick() {
  if (!wModelo_.Ativo()) return;
  wBof_ = false;
  try {
    // A false result from Garantir sets wEof_ without moving.
    if (wModelo_.Garantir(wAtual_ + 1)) {
      wEof_ = false;
      Ir_Para(wAtual_ + 1);
    } else {
      wEof_ = true;
    }
  } catch (const TErro_Dados &e) {
    // A read error ends forward paging; the rows already read stay.
    wEof_ = true;
    wServicos.Erro(cS04 + cDuas_Linhas + e.Mensagem());
  }
  Ativar_Botoes_Grid();
}

void TkvSQL::btLastClick() {
  if (!wModelo_.Ativo()) return;
  wServicos.Aguarde(true);
  try {
    // On a read error the rows read so far stay, and the last of them still becomes current.
    wModelo_.Ler_Tudo();
  } catch (const TErro_Dados &e) {
    wServicos.Erro(cS04 + cDuas_Linhas + e.Mensagem());
  }
  wBof_ = false;
  wEof_ = true;
  // Example: with 120 rows read, row 119 becomes current; with none read, Ir_Para(-1) clears the
  // current row.
  Ir_Para(wModelo_.Linhas_Lidas() - 1);
  Ativar_Botoes_Grid();
  wServicos.Aguarde(false);
}

void TkvSQL::Exportar(int wModo) {
  QStringList wFiltros;
  QString wExtensao;
  // Each mode sets its file filters and its default suffix; any other mode returns without asking
  // for a file.
  switch (wModo) {
    case mdPlanilha:
      wFiltros = {QStringLiteral("Planilhas de cálculo (*.XLSx *.xlsx)"),
                  QStringLiteral("Planilhas de cálculo (*.XLS *.xls)"), QStringLiteral("Todos os arquivos (*.*)")};
      wExtensao = QStringLiteral("XLSx");
      break;
    case mdTexto:
      wFiltros = {QStringLiteral("Arquivos TXT (*.TXT *.txt)"), QStringLiteral("Todos os arquivos (*.*)")};
      wExtensao = QStringLiteral("TXT");
      break;
    case mdCSV:
      wFiltros = {QStringLiteral("Arquivos CSV (*.CSV *.csv)"), QStringLiteral("Todos os arquivos (*.*)")};
      wExtensao = QStringLiteral("CSV");
      break;
    case mdHTML:
      wFiltros = {QStringLiteral("Arquivos HTML (*.HTML *.html)"), QStringLiteral("Todos os arquivos (*.*)")};
      wExtensao = QStringLiteral("HTML");
      break;
    default:
      return;
  }
  // The chosen name goes through Arquivo_Exportacao for the overwrite check, and Gera_Arquivo
  // applies it again before writing.
  const QString f = Escolher_Arquivo(true, QStringLiteral("Exportar dados da consulta"), wFiltros, wExtensao,
                                     [wModo](const QString &a) { return Arquivo_Exportacao(a, wModo); });
  if (f.isEmpty()) return;
  Gera_Arquivo(f, wModo);
}

TStatus TkvSQL::Exportar_Aberto(const QString &wArquivo, int wModo, TAvisos_Exportacao *wAvisos) {
  // The rows of the grid's own result, read again from its first: the query does not run again.
  if (TCursor_Linhas *c = wModelo_.Cursor(); c && !dynamic_cast<TCursor_Consulta *>(c)) {
    // Cursors other than TCursor_Consulta are rewound and read again. A TCursor_Consulta falls
    // through to a new cursor over bd_SQL's open query.
    if (!c->Recomecar()) throw TErro_Dados(QStringLiteral("O resultado não pode ser lido de novo"));
    const TStatus e =
        Exportar_Resultado(*c, wArquivo, wModo, wServicos.Estado().wMascaras, QDateTime::currentDateTime(), wAvisos);
    try {
      // Restores the cursor to the rows the grid has read, so paging continues from there.
      c->Retomar(wModelo_.Linhas_Lidas());  // the grid reads on where it stood
    } catch (const TErro_Dados &) {
      // A failed export returns its own error and drops the Retomar error; after a good export,
      // the Retomar error propagates.
      if (e.Ok()) throw;  // a failed export names its own error (its transaction may be aborted now)
    }
    return e;
  }
  if (!Consulta_Ativa(bd_SQL)) throw TErro_Dados(QStringLiteral("Não há consulta aberta"));
  TCursor_Consulta c(*bd_SQL.Consulta());
  return Exportar_Resultado(c, wArquivo, wModo, wServicos.Estado().wMascaras, QDateTime::currentDateTime(), wAvisos);
}

void TkvSQL::Gera_Arquivo(const QString &wArquivo, int wModo) {
  // An unknown mode returns silently, before any name check.
  if (!Modo_Exportacao_Valido(wModo)) return;
  if (wArquivo.isEmpty()) {
    wServicos.Alerta(QStringLiteral("Você precisa especificar o nome do arquivo que deve ser gerado"));
    return;
  }
  // Without right 350.SE nothing happens and nothing is shown.
  if (!Direito("350.SE")) return;
  wServicos.Aguarde(true);
  // The name is shaped again here, so callers may pass it unshaped.
  const QString wFinal = Arquivo_Exportacao(wArquivo, wModo);
  TStatus wErro;
  TAvisos_Exportacao wAvisos;
  try {
    wErro = Exportar_Aberto(wFinal, wModo, &wAvisos);
  } catch (const std::exception &e) {
    wErro = TStatus::Falha(QString::fromUtf8(e.what()), TTipo_Erro::Banco);
  }
  if (!wErro) {
    wServicos.Erro(cS03 + cDuas_Linhas + wErro.wErro);
    // The overlay stays up while the error dialog is shown and is hidden after it.
    wServicos.Aguarde(false);
    return;
  }
  Grava_Log(wDados, wServicos, QStringLiteral("S"), QStringLiteral("Exportar dados"),
            QStringLiteral("Arquivo gerado: ") + wFinal, true);
  // what went out in another form than the value's own is named, never changed silently
  const QString wNao_Exatos =
      wAvisos.Vazio() ? QString()
                      : cDuas_Linhas + QStringLiteral("Valores gravados em outra forma:\r\n") + wAvisos.Texto();
  // The success message lists, after the path, any values written in another form.
  wServicos.Informacao(QStringLiteral("Arquivo salvo com sucesso.") + cDuas_Linhas +
                       QStringLiteral("Nome do arquivo gerado:\r\n") + QDir::toNativeSeparators(wFinal) + wNao_Exatos);
  wServicos.Aguarde(false);
}

void TkvSQL::edSQLKeyDown() {
  if (!Timer1->isActive()) Timer1->start();
}

void TkvSQL::Timer1Timer() {
  Timer1->stop();
  Ativar_Botoes_SQL();
}

void TkvSQL::bSQL_BackClick() {
  // Going back closes the result but leaves the editor's text in place.
  Fechar_Resultado();
  Ativar_Botoes_Grid();
  wServicos.Voltar_Menu();
}
