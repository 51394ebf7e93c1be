#pragma once
// Module screen TkvArquivos: the in-program file browser of the user's documents folder. A caller
// opens it with one of the listing routines (which sets the mode, 1 to 11, and fills the list),
// then hides its own container and shows Layout_Arquivos; the commands select, save or delete a
// file and go back to the caller through wAcoes.Mostrar. Its root widget Layout_Tela is embedded
// in the main window.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "base/kv_Resultado.h"

class TServicos;
class QListWidgetItem;
namespace Ui {
class TkvArquivos;
}

// Where the browser goes back to.
enum class TRetorno_Arquivos { Definicao, SQL, Menu };

// What a mode shows and does.
struct TModo_Arquivos {
  int wModo = 0;
  QString wTitulo;
  QStringList wExtensoes;  // upper case, with the dot; empty: every file but .ZXF and .USR
  bool wAjuda = false, wNome = false, wSelecionar = false, wSalvar = false, wApagar = false, wShare = false;
  TRetorno_Arquivos wRetorno = TRetorno_Arquivos::Menu;
  QString wDireito;     // the right the mode's commands need
  QString wErro_Lista;  // the start of the listing's error text (with its code)
};

// The mode's description; null for a number outside 1 to 11.
const TModo_Arquivos *Modo_Arquivos(int wModo);

// The files of the folder and of its subfolders whose extension (compared in upper case) belongs
// to the mode, as paths relative to the folder with "/" between names, sorted. Hidden files and
// links to folders are not followed. The folder is created when it is missing; erro when it
// cannot be, or cannot be read.
TResultado<QStringList> Listar_Arquivos(const QString &wPasta, const TModo_Arquivos &wModo);

// The full path of an entry of the list inside wPasta; empty when the entry would leave it
// (absolute, "..", an empty part).
QString Caminho_Documento(const QString &wPasta, const QString &wEntrada);

// A name typed for a save: refused when it holds "/", "\" or "..", unless it is an entry of the
// list (a file already in a subfolder, picked from the list).
bool Nome_Permitido(const QString &wNome, const QStringList &wEntradas);

// The name a save in the mode uses: mode 2 keeps .XLSX and gives any other name that extension
// (.XLS is refused before, see Salvar_Arquivo); mode 4 keeps .TXT or .SQL and gives any other
// name .SQL; other modes keep the name as typed.
QString Nome_Salvar(int wModo, const QString &wNome);

// What the callers do with the chosen file. An action returns an empty text on success, else the
// error's text. Unset actions fail with a message of their own.
struct TAcoes_Arquivos {
  // Mode 1: open the file as the definition editor's template (edTEMPLATE := wNome, test state
  // "Testar", unsaved changes); Limpar_Template, after a failure: a new empty workbook, edTEMPLATE cleared.
  std::function<TStatus(const QString &wArquivo, const QString &wNome)> Usar_Template;
  std::function<void()> Limpar_Template;
  // Mode 2: save the editor's template workbook to the file (written whole, then renamed over it).
  std::function<TStatus(const QString &wArquivo)> Salvar_Template;
  // Mode 3 and 10: load the script into the console's editor / the active query of the definition editor.
  std::function<TStatus(const QString &wArquivo)> Carregar_Script_SQL;
  std::function<TStatus(const QString &wArquivo)> Carregar_Script_Definicao;
  // Mode 4 and 11: save the console's script / the active query's SQL to the file (written whole).
  std::function<TStatus(const QString &wArquivo)> Salvar_Script_SQL;
  std::function<TStatus(const QString &wArquivo)> Salvar_Script_Definicao;
  // Modes 5 to 8: the console's export (TkvSQL::Gera_Arquivo), which reports by itself.
  std::function<void(const QString &wArquivo, int wModo)> Gera_Arquivo;
  // Shows the caller's container and hides Layout_Arquivos. Unset: back to the menu.
  std::function<void(TRetorno_Arquivos)> Mostrar;
};

class TkvArquivos : public QWidget {
  Q_OBJECT
 public:
  explicit TkvArquivos(TServicos &wServicos, QWidget *parent = nullptr);
  ~TkvArquivos() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

  // The listing routines: set the mode, its title and controls, fill the list; true when listed
  // (the listing's error shown otherwise, the list empty).
  bool Inicializa_Grid_XLS();                    // 1
  bool Inicializa_Grid_XLS_Salvar();             // 2
  bool Inicializa_Grid_TXT(int pModo);           // 3 or 10
  bool Inicializa_Grid_Salvar_TXT(int pModo);    // 4 or 11
  bool Inicializa_Grid_Exportar(int wModo_Sel);  // 5 to 8; other values: false, mode unchanged
  bool Inicializa_Grid_Arquivos();               // 9

  int Modo() const { return wModo_Arquivos; }
  // The user's documents folder (the platform's documents location).
  static QString Pasta_Documentos();
  // The entries listed, in order.
  QStringList Entradas() const;

  TAcoes_Arquivos wAcoes;

  // --- Handlers (public so that callers and tests can drive them like clicks)
  void btSelecionarClick();
  void btSalvarClick();
  void btApagarClick();
  void bt_VoltarClick();
  void btShareClick() {}
  void Lista_ArquivosItemClick(QListWidgetItem *wItem);
  void Lista_ArquivosItemDoubleClick(QListWidgetItem *wItem);

 protected:
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;

 private:
  bool Listar(int wModo);
  void Ajustar_Colunas(int wLargura = -1);
  void Voltar(TRetorno_Arquivos wRetorno);
  QString Selecionada() const;
  bool Permitido() const;
  bool Salvar_Arquivo(const QString &wNome);

  TServicos &wServicos;
  std::unique_ptr<Ui::TkvArquivos> ui;
  int wModo_Arquivos = 1;
  int wModo_Salvar_Anterior = -1;
};
