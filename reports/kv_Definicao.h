#pragma once
// Module screen TkvDefinicao: the list of report definitions (maintenance list or the report
// catalogue), the start of a run from it, and the definition editor (page 1 of pg_Rels: the
// definition's fields, its query tabs and its parameter grid). Its root widget Layout_Tela is
// embedded in the main window's container Layout_Definicao. The list statement and the read of a
// definition live in kv_Catalogo.h, the editor's checks in kv_Definicao_Regras.h, the row in
// kv_Definicao_Tabela.h; this class wires widgets (the editor's half is kv_Definicao_Editor.cpp).
#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/kv_Consulta.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "reports/kv_Catalogo.h"
#include "reports/kv_Definicao_Regras.h"

class TServicos;
class TDados;
class TCifra;
class TModelo_Parametros;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QBoxLayout;
namespace Ui {
class TkvDefinicao;
}

// A run from the list as the main window performs it: free and re-create the runner screen, embed it
// in Layout_Relatorio, hand it the parts with the id -1 and, when it is ready, show Layout_Relatorio in
// place of Layout_Definicao (its back button returns here). wErro: the runner could not be created.
struct TInicio_Relatorio {
  bool wIniciado = false;
  QString wErro;
};
using TIniciar_Relatorio = std::function<TInicio_Relatorio(const TPartes_Relatorio &)>;

// The error of a definition that cannot be loaded: an imported file, or a stored row past what the
// screens hold (the editor and the catalogue refuse it before its long values are fetched).
inline const QString cErro_Carregar_Definicao =
    QStringLiteral("Ocorreu o erro abaixo ao carregar a consulta (d03):\r\n\r\n");

// The placeholder of a missing icon ("Vazio"): a transparent 256 x 256 PNG.
const QByteArray &Icone_Vazio();

// Icons: a picture of more pixels than this is not decoded (4096 x 4096 costs 64 MiB while it is read);
// one chosen from a file is kept at most cLado_Icone pixels on its longer side.
inline constexpr qint64 cMaximo_Pixels_Icone = qint64(4096) * 4096;
inline constexpr int cLado_Icone = 256;
// The PNG wPng decoded to fit wTamanho (aspect kept, never enlarged), so that what is kept is what is
// drawn. Null when it is no PNG, or its picture is larger than cMaximo_Pixels_Icone.
QImage Icone_Reduzido(const QByteArray &wPng, QSize wTamanho);

class TkvDefinicao : public QWidget {
  Q_OBJECT
 public:
  TkvDefinicao(TServicos &wServicos, TDados &wDados, TIniciar_Relatorio wIniciar_Relatorio, QWidget *parent = nullptr);
  ~TkvDefinicao() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out): the next entry reloads.
  void Fechar_Consultas();

  // Opens the list: every definition (false) or the catalogue (true). Nothing is reloaded when the
  // list is open in the same mode. False after an error (d07, shown) or without the entry's right.
  bool Inicializa_Modulo(bool wPreview);
  // Shows the list buttons by the rights and whether a row is at hand.
  void Ativar_Botoes();

  // Label substitution of names and summaries (Traduzir_Labels); identity when unset.
  std::function<QString(const QString &)> wTraduzir;

  // --- Handlers (public so that callers and tests can drive them like clicks)
  void btPreviewClick();
  void wwLayoutGrid1DblClick();
  void bt_MenuClick();

  // --- State, read by callers and tests
  QListWidget *Lista() const { return wwLayoutGrid1; }
  bool Modo_Catalogo() const { return wPreview_Atual; }
  // Ids of the listed definitions, in list order.
  QList<int> Ids_Listados() const;
  // The name and the summary row n shows (after the label substitution).
  QStringList Textos_Linha(int n) const;
  // Selects the row of the definition; false when it is not listed.
  bool Selecionar(int csID);
  QPushButton *Botao(const QString &wNome) const;

  // ---- Editor
  // The cipher of protection passwords (the main window's); without it a password can be neither
  // stored nor checked. REQUIRES: outlives this screen.
  void Definir_Cifra(const TCifra *wCifra) { wCifra_ = wCifra; }
  // Stand-ins for the user in the editor's dialogs. Open: title, filter ("Name (*.EXT *.EXT)" entries
  // joined by ";;") and default extension; the chosen file or empty when cancelled. Save: the same plus
  // the proposed file name; the name returned goes through the save dialog's own checks (extension,
  // refusal, folder, replacing). Password: title and prompt, masked; nullopt when cancelled. Unset: the
  // dialogs themselves.
  std::function<QString(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao)> wDialogo_Abrir;
  std::function<QString(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao,
                        const QString &wProposto)>
      wDialogo_Salvar;
  std::function<std::optional<QString>(const QString &wTitulo, const QString &wPergunta)> wPedir_Senha;
  // The test run: hands the parts to the runner (test flag 1) and, when it is ready, shows it in place
  // of Layout_Definicao. The runner sets the test state "Ok" (Definir_Estado_Teste) after a run.
  TIniciar_Relatorio wIniciar_Teste;

  // Loads definition wConsulta into the editor (asking its protection password); false when it is not
  // found, the password is not given right, or it cannot be read (each reported).
  bool Carrega_Consulta(int wConsulta);
  bool Valida_Senha_Relatorio(const QString &wSenha_Gravada);
  // Empties the editor for a new definition: one empty query, no parameter, tested.
  void Limpar_Campos();
  bool Valida_Parametros(bool wExibir_Erro);
  // The query archive of the tabs into wBuffer (emptied first).
  bool Valida_Querys(QByteArray &wBuffer, bool wExibir_Erro);
  // The parameter archive of the grid into wBuffer (emptied first).
  bool Retorna_Parametros(QByteArray &wBuffer);
  void pg_SQLsInsertPage(int ANewPageIndex);
  void pg_SQLsClosePage(int wIndice);
  void pg_TemplateChangePage();
  void btpAbrirClick();
  void btpSalvarClick();
  void btpExportarClick() {}
  void btGravarClick();
  void btIncluirClick();
  void btAlterarClick();
  void btExcluirClick();
  void btCancelarClick();
  void btOpenClick();
  void btSaveClick();
  void btTestClick();
  // The list's exchange-file commands (kv_Definicao_MKZ.cpp).
  void btExportarClick();
  void btImportarClick();
  // The icon commands of the description page (kv_Definicao_Icones.cpp): PNG file, gallery, paste,
  // clear, copy. Each but the copy sets the unsaved-changes flag.
  void btAbrirClick();
  void btBibliotecaClick();
  void btLer_ClipClick();
  void btLixoClick();
  void btSalvar_ClipClick();
  // The gallery's entry: hide Layout_Definicao, show Layout_Imagens (the main window's). The gallery
  // hands its picture back through Definir_Icone.
  std::function<void()> wAbrir_Galeria;

  // Editor state
  int wID_Definicao_() const { return wID_Definicao; }
  bool Editor_Visivel() const;
  // "Ok" or "Testar": the image name of btTest.
  QString Estado_Teste() const;
  void Definir_Estado_Teste(const QString &wEstado);
  // The unsaved-changes flag (the Tag of btGravar): 1 after a change.
  int Tag_Gravar() const;
  void Definir_Tag_Gravar(int wTag);
  // Every change of the definition calls it: the icon commands too.
  void Marcar_Alterado() { Definir_Tag_Gravar(1); }
  // Queries, parameters and template changed: test state "Testar" and the flag set.
  void Marcar_Nao_Testado();
  // The icon (PNG bytes; null for none) and the picture that shows it.
  QByteArray Icone() const { return wIcone; }
  void Definir_Icone(const QByteArray &wPng);
  // What the file browser hands to the editor (kv_Arquivos.h). Errors as text, empty on success.
  // The workbook wArquivo becomes the template, shown as wNome; the template is emptied.
  TStatus Usar_Template(const QString &wArquivo, const QString &wNome);
  void Limpar_Template();
  // The template workbook, or the active query's SQL, written whole to wArquivo.
  TStatus Salvar_Template(const QString &wArquivo) const;
  TStatus Salvar_Script_Consulta(const QString &wArquivo) const;
  // The script file into the active query's SQL.
  TStatus Carregar_Script_Consulta(const QString &wArquivo);
  QLabel *edIMAGEM_() const;
  // The queries as the tabs hold them, in tab order.
  QList<TConsultas> Consultas() const;
  const QList<TParametro_Relatorio> &Parametros() const;
  TModelo_Parametros *Modelo_Parametros() const { return wModelo; }
  // The template workbook's bytes; empty when there is none.
  const QByteArray &Template_Excel_() const { return Template_Excel; }
  QTabWidget *pg_SQLs_() const;
  // The controls of the query tab at wIndice; nullptr members when there is no such tab.
  struct TControles_Aba {
    QWidget *wPagina = nullptr;
    QLineEdit *edConsulta = nullptr, *edDescricao_Consulta = nullptr, *edReferencia = nullptr;
    QRadioButton *edLinha = nullptr, *edColuna = nullptr;
    QCheckBox *edEliminar = nullptr;
    QPlainTextEdit *edSQL = nullptr;
  };
  TControles_Aba Aba(int wIndice) const;

 private:
  void Carregar_Itens();
  void Alinhar_Botoes();
  void Criar_Editor();
  void Preparar_Campos_Definicao();
  void Criar_Insercao_Consultas();
  void Preparar_Grade_Parametros();
  void Ligar_Comandos_Editor();
  // The controls of a query tab built from wConsulta_Aba (suffix s of their names): the SQL memo, the
  // fields below it with the layout choice, and their change handlers.
  void Criar_Memo_SQL(TControles_Aba &a, const QString &s);
  void Criar_Campos_Consulta(TControles_Aba &a, const QString &s);
  QWidget *Criar_Modo_Consulta(TControles_Aba &a, const QString &s);
  void Ligar_Aba(const TControles_Aba &a);
  void Mostrar_Editor();
  void Mostrar_Lista();
  void Definir_Grupo_Uso(int wGrupo);
  void Remover_Abas();
  void edReferenciaExit(QLineEdit *wCampo);
  bool Carregar_Campos(int wConsulta);
  void Atualizar_Lista(int csID);
  QString Escolher_Abrir(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao);
  // The file to write, chosen in the save dialog (telas/kv_Dialogo_Salvar.h): wNome_Final fixes the
  // extension, wAceitar may refuse the final name, an existing file is asked about while it is open.
  // Empty when cancelled.
  QString Escolher_Salvar(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao,
                          const QString &wProposto,
                          const std::function<QString(const QString &wEscolhido)> &wNome_Final,
                          const std::function<bool(const QString &wArquivo)> &wAceitar = {});
  void Criar_Botoes_Icone();
  bool Direito(const char *wCodigo) const;

  TServicos &wServicos;
  TDados &wDados;
  TIniciar_Relatorio wIniciar_Relatorio;
  std::unique_ptr<Ui::TkvDefinicao> ui;

  TFonte_Dados bd_Consulta, bd_Work;
  bool wPreview_Atual = false;

  QStackedWidget *pg_Rels = nullptr;
  QWidget *pg_Relatorios = nullptr, *pg_Definicoes = nullptr;
  QWidget *Layout1 = nullptr, *Layout3 = nullptr;
  QBoxLayout *wPagina_Lista = nullptr;
  QPushButton *bt_Menu = nullptr, *btIncluir = nullptr, *btAlterar = nullptr, *btExcluir = nullptr,
              *btExportar = nullptr, *btImportar = nullptr, *btPreview = nullptr;
  QListWidget *wwLayoutGrid1 = nullptr;

  // Editor state
  const TCifra *wCifra_ = nullptr;
  int wID_Definicao = 0;
  TConsultas wConsulta_Aba;  // what the next tab is built from
  QByteArray Template_Excel;
  QByteArray wIcone;
  TAbas_Consultas wAbas;
  QHash<int, TControles_Aba> wControles;  // by tab id
  TModelo_Parametros *wModelo = nullptr;
  bool wCarregando = false;
  bool wParametros_Danificados = false;  // the stored parameter archive could not be read
};
