#pragma once
// Module screen TkvDefinicao: the list of report definitions (maintenance list or the report
// catalogue) and the start of a run from it. Its root widget Layout_Tela is embedded in the main
// window's container Layout_Definicao. The list statement and the read of a definition live in
// kv_Catalogo.h; this class wires widgets.
#include <QWidget>
#include <functional>
#include <memory>

#include "data/kv_Consulta.h"
#include "reports/kv_Catalogo.h"

class TServicos;
class TDados;
class QListWidget;
class QPushButton;
class QStackedWidget;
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

 private:
  void Carregar_Itens();
  void Alinhar_Botoes();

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
};
