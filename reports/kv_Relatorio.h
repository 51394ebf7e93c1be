#pragma once
// Module screen TkvRelatorio, the report runner: the parameter page built from a report definition
// (Prepara_Tela), the run (btExecutarClick: validation, then Gera_Planilha), and the result page with
// the previewer and the saves as PDF and workbook. Its root widget Layout_Tela is embedded in the main
// window's container Layout_Relatorio. The logic lives in kv_Geracao.h; this class wires widgets.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "data/kv_Consulta.h"
#include "definicao/kv_Parametros_Valores.h"
#include "reports/kv_Geracao.h"
#include "workbook/render/wb_Documento_Render.h"

class TServicos;
class TDados;
class TConsulta;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QFormLayout;
class QBoxLayout;
class TPrevisualizador;
namespace Ui {
class TkvRelatorio;
}

// A chosen file name with its extension replaced by wExtensao (".PDF"), or appended when it has none;
// a name ending in a dot loses it ("relatorio." gives "relatorio.PDF").
QString Trocar_Extensao(const QString &wNome, const QString &wExtensao);
// The folder a save dialog opens in: wPasta_Anterior when it still exists, else the documents folder
// when it exists, else the home folder.
QString Pasta_Proposta(const QString &wPasta_Anterior);

// How the preview and the PDF draw dates, times and numbers under the user's regional settings.
wb::render::TOpcoes_Render Opcoes_Render(const TRegional &wFormato);

class TkvRelatorio : public QWidget {
  Q_OBJECT
 public:
  // wDados: the main window's data layer; it must outlive the screen.
  TkvRelatorio(TServicos &wServicos, TDados &wDados, QWidget *parent = nullptr);
  ~TkvRelatorio() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;

  // Turns a definition into the parameter page: pcsTEMPLATE the template workbook (the "EXCEL" entry
  // already unpacked), pcsQUERYS and pcsPARAMETROS the archives as stored (may be empty),
  // pcsCOMENTARIOS the instructions as ANSI bytes. Everything of the previous report is dropped first.
  // A definition that asks nothing is run at once (result page). False, with nothing to run, when the
  // template is empty (no message), an archive or the template cannot be read (R02), the definition
  // has more parameters than the page holds (R03), or an editor cannot be built (R04, then R05); the
  // screen is then left empty and the caller leaves the screens as they are.
  bool Prepara_Tela(const QByteArray &pcsTEMPLATE, const QByteArray &pcsQUERYS, const QByteArray &pcsPARAMETROS,
                    const QByteArray &pcsCOMENTARIOS, int wID);
  // Closes the lookup datasets (log-out).
  void Fechar_Consultas();
  // Shows btPDF and btXLS by the user's rights; Prepara_Tela calls it, and so does showing the screen.
  void FormShow();

  // Test-run flag (the Tag of btParam_Back): 1 while the definition editor's test run uses the runner.
  int Tag_Teste() const { return wTag_Teste; }
  void Definir_Tag_Teste(int wTag) { wTag_Teste = wTag; }

  // What the screen asks of its callers. wAo_Sair leaves the runner for the definition module (show
  // Layout_Definicao, hide Layout_Relatorio); unset, it goes back to the menu. wAo_Teste_Ok marks the
  // editor's test button "Ok" after a successful test run.
  std::function<void()> wAo_Sair;
  std::function<void()> wAo_Teste_Ok;
  // Stands in for the user in the save dialog: title, filter ("Name (*.EXT)" entries joined by ";;")
  // and default extension; returns the name chosen, empty for a cancel. The name goes through the
  // dialog's own checks (extension, folder, replacing). Unset: the dialog (telas/kv_Dialogo_Salvar.h).
  std::function<QString(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao)> wDialogo_Salvar;
  // Label substitution of prompts and fixed-list lines (Traduzir_Labels); identity when unset.
  TTradutor wTraduzir;

  // --- Handlers (public so that callers and tests can drive them like clicks)
  void btExecutarClick();
  bool Gera_Planilha();
  void btPDFClick();
  void btXLSClick();
  void bt100Click();
  void btToFitClick();
  void btToWidthClick();
  void btZoomInClick();
  void btZoomOutClick();
  void btConsulta_BackClick();
  void btParam_BackClick();
  void btParam_NextClick();

  // --- State, read by callers and tests
  const QList<TConsultas> &wConsultas_() const { return wConsultas; }
  const QList<TDados_Grid> &wDados_Grid_() const { return wDados_Grid; }
  // The filled workbook of the last successful run; nullptr before one.
  const wb::TPasta_Trabalho *Resultado() const { return wXLS.get(); }
  // The typed values, one per field (description lines give their hint). An unreadable date or
  // number reads as empty.
  QList<QVariant> Valores() const;
  // The editor of field j (by its field name "Campo_" + n), nullptr when none.
  QWidget *Editor(const QString &wFieldName) const;
  int Pagina() const;  // 0 parameters, 1 result
  bool Pagina_Parametros_Visivel() const { return wTem_Parametros; }
  TPrevisualizador *Previsualizador() const { return FlexCelPreviewer1; }

 protected:
  void showEvent(QShowEvent *wEvento) override;
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;

 private:
  void FormCreate();
  void Limpar_Tela();
  bool Construir_Campos(int &wPrimeiro_Erro);
  // The editor of a parameter's value by its kind, holding its initial value; a change hides btParam_Next.
  QWidget *Novo_Editor_Caixa(const std::optional<QVariant> &wInicial);
  QWidget *Novo_Editor_Lista(const TParametro_Relatorio &p, const std::optional<QVariant> &wInicial);
  // The list of a lookup query's first column (a plain text editor when the query does not open);
  // nullptr, with R04 said, when it does not open and the parameter has an initial value to look up.
  QWidget *Novo_Editor_Lista_Consulta(const TParametro_Relatorio &p, const QString &wInicial);
  QWidget *Novo_Editor_Data(const std::optional<QVariant> &wInicial);
  QWidget *Novo_Editor_Texto(const TParametro_Relatorio &p, const std::optional<QVariant> &wInicial);
  // Puts the value editor e and the description line of the parameter on the form, in that order.
  void Adicionar_Campo(const TParametro_Relatorio &p, QWidget *e, const TDados_Grid &wValor,
                       const TDados_Grid &wDescricao);
  void Apaga_Botao();
  void Alinhar_Botoes();
  void Sair();
  QString Traduzir(const QString &wTexto) const;
  // The file to write, chosen in the save dialog with its extension fixed to wExtensao (".PDF") and an
  // existing file asked about while it is open; empty when cancelled.
  QString Escolher_Arquivo(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao);
  void Informar_Salvo(const QString &wArquivo);
  std::optional<TFalha_Validacao> Validar_Entradas(const QList<QVariant> &wValores) const;

  TServicos &wServicos;
  TDados &wDados;
  std::unique_ptr<Ui::TkvRelatorio> ui;
  TRegional wFormato_Limites;

  // Runner state
  int wID_Relatorio = -1;
  TFonte_Dados bd_Work;  // the execution counter's statement
  int wTag_Teste = 0;
  bool wTem_Parametros = false;
  QByteArray Template_Excel;
  // The template as Prepara_Tela opened it to check it, handed to the run that follows; a run again
  // over the same preparation opens Template_Excel anew (a run fills the workbook it gets).
  std::unique_ptr<wb::TPasta_Trabalho> wModelo_Aberto;
  QList<TConsultas> wConsultas;
  QList<TParametro_Relatorio> vtParametros;
  QList<TDados_Grid> wDados_Grid;
  std::vector<std::unique_ptr<TConsulta>> wqrbLK;  // lookup queries of the back-end in force
  std::shared_ptr<wb::TPasta_Trabalho> wXLS;
  QList<QWidget *> wEditores;  // one per grid entry (description lines: their label)

  // Widgets
  QStackedWidget *pg_Consultas = nullptr;
  QWidget *pg_Parametros = nullptr, *pg_Visualiza = nullptr;
  QWidget *Layout1 = nullptr, *Layout2 = nullptr, *Layout3 = nullptr;
  QPushButton *btParam_Back = nullptr, *btExecutar = nullptr, *btParam_Next = nullptr;
  QWidget *gd_DigitaParametros = nullptr;
  QFormLayout *wForm = nullptr;
  QLabel *lbCOMENTARIOS = nullptr;
  QPlainTextEdit *csCOMENTARIOS = nullptr;
  QPushButton *btConsulta_Back = nullptr, *btToFit = nullptr, *btToWidth = nullptr, *bt100 = nullptr,
              *btZoomIn = nullptr, *btZoomOut = nullptr, *btPDF = nullptr, *btXLS = nullptr;
  TPrevisualizador *FlexCelPreviewer1 = nullptr;
  QBoxLayout *wPagina_Param = nullptr, *wPagina_Visualiza = nullptr;
};
