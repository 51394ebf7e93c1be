#pragma once
// The SQL console TkvSQL: an SQL editor whose text runs as a script or opens as a query into a
// result grid that reads rows as it scrolls; the result is exported by Gera_Arquivo. Works on the
// back-end the login chose: the local test database, the direct connection or the remote database.
// Scripts and the grid work on one session of it, so a query sees what a script made (temporary
// tables, an open transaction), and an export writes the rows of the grid's own result.
// Its root widget Layout_Tela is embedded in the main window.
#include <QWidget>
#include <functional>
#include <memory>

#include "base/kv_Resultado.h"
#include "data/kv_Consulta.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Modelo_Resultado.h"

class TServicos;
class TComando_Em_Curso;
class TSessao_Remota;
class TDados;
class QTimer;
class QFileDialog;
namespace Ui {
class TkvSQL;
}

class TkvSQL : public QWidget {
  Q_OBJECT
 public:
  // wServicos and wDados belong to the main window and outlive the screen.
  TkvSQL(TServicos &wServicos, TDados &wDados, QWidget *parent = nullptr);
  ~TkvSQL() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();
  // Empties the SQL editor and its undo history (another user logs in).
  void Esvaziar_Editor();

  // Prepares the screen; true when it is ready to be shown.
  bool Inicializa_Modulo();

  // Writes every row of the open result to wArquivo in the mode (5 workbook, 6 fixed-width text,
  // 7 CSV, 8 HTML; any other does nothing), the extension made to fit the mode, and reports to the
  // user. Also the file browser's entry point. The file is replaced without a question: callers ask.
  void Gera_Arquivo(const QString &wArquivo, int wModo);
  // The file browser's script commands: the file's script into the editor (Timer1 then refreshes
  // the buttons), the editor's text written whole to the file. The error text, empty on success.
  TStatus Carregar_Script(const QString &wArquivo);
  TStatus Salvar_Script(const QString &wArquivo) const;

  // The current record of the result (-1 without one) and the result's beginning and end flags.
  int Registro_Atual() const { return wAtual_; }
  bool Bof() const { return wBof_; }
  bool Eof() const { return wEof_; }
  const TModelo_Resultado &Modelo() const { return wModelo_; }

 private:
  void Ativar_Botoes_SQL();
  void Ativar_Botoes_Grid();
  void btExec_SQLClick();
  void btOpen_SQLClick();
  void btOpenClick();
  void btSaveClick();
  void btClearClick();
  void btZoomInClick();
  void btZoomOutClick();
  void btFirstClick();
  void btPriorClick();
  void btNextClick();
  void btLastClick();
  void Exportar(int wModo);
  void edSQLKeyDown();
  void Timer1Timer();
  void bSQL_BackClick();

  // Whether the direct connection's statements run while the window is served (PostgreSQL, MySQL).
  bool Espera_Cancelavel() const;
  // A script's statement, run while the window is served; wCancelar comes from Cancelamento
  // (kv_Comando_PG.h). Raises TErro_Dados with the server's message. REQUIRES: Espera_Cancelavel.
  // True when the user asked to cancel it, also when it ended before the server could act on that.
  bool Executar_Esperando(const QString &wTexto, const std::function<void()> &wCancelar);
  // The grid's query opened in the scripts' session the same way.
  std::unique_ptr<TCursor_Linhas> Abrir_Esperando(const QString &wTexto);
  // Waits for the statement while the window is served: after half a second of waiting (a lock
  // another session holds, a long statement) a dialog offers to cancel it. Raises TErro_Dados with
  // the server's message when it failed; true when the user asked to cancel it.
  bool Esperar_Comando(TComando_Em_Curso &c, const QString &wTitulo);
  // Runs wTrabalho, whose requests go to the console's remote session, with each request waiting as
  // Esperar_Comando waits: the dialog after half a second, its Cancelar sent to the server for the
  // session. True when the user asked to cancel. Without a session wTrabalho just runs.
  bool Esperando_Remoto(const QString &wTitulo, const std::function<void()> &wTrabalho);
  bool Direito(const char *wCodigo) const;
  bool Modo_Direto() const;
  bool Modo_Remoto() const;
  // On the remote database: the console's session of the server, opened when first needed and again
  // after the server ended it; the plain connection when the server does not know sessions. Raises
  // TErro_Dados when no session can be opened.
  TConexao &Conexao_Remota_Console();
  // Closes the console's session on the server (what it left open is rolled back).
  void Fechar_Sessao_Remota();
  // The editor's selection when there is one, else its whole text.
  QString Texto_A_Executar() const;
  void Fechar_Resultado();
  // Before a script runs: the grid's result holds nothing open in the session (its cursor's
  // Soltar_Sessao).
  void Soltar_Resultado();
  void Ir_Para(int wLinha);
  // A file dialog of the screen; empty when cancelled. Asks before an existing file is replaced.
  QString Escolher_Arquivo(bool wSalvar, const QString &wTitulo, const QStringList &wFiltros, const QString &wExtensao,
                           const std::function<QString(const QString &)> &wNome_Final = {});
  void Alinhar_Botoes();
  // Writes every row of the open result to the file; raises TErro_Dados when there is none. wAvisos
  // gathers what went out in another form than the value's own.
  TStatus Exportar_Aberto(const QString &wArquivo, int wModo, TAvisos_Exportacao *wAvisos);

  TServicos &wServicos;
  TDados &wDados;
  std::unique_ptr<Ui::TkvSQL> ui;
  // Before bd_SQL: the remote dataset of the grid refers to the session.
  std::unique_ptr<TSessao_Remota> wSessao_Remota_;
  bool wSem_Sessao_ = false;  // the remote server does not know sessions
  TFonte_Dados bd_SQL;
  TModelo_Resultado wModelo_;
  QTimer *Timer1;
  int wAtual_ = -1;
  bool wBof_ = true, wEof_ = true;
};
