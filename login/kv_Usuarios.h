#pragma once
// The users screen TkvUsuarios: the user list (page 0), a user's data with the rights tree
// (page 1), and the logged user's own password change (page 2). Its root widget Layout_Tela is
// embedded in the main window. The checks and the rows live in kv_Usuarios_Regras.h and
// kv_Usuarios_Dados.h; this class wires them to the widgets.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/kv_Consulta.h"
#include "formatos/kv_Cifra.h"
#include "login/kv_Usuarios_Dados.h"
#include "login/kv_Usuarios_Regras.h"

class TServicos;
class TDados;
class QTreeWidgetItem;
namespace Ui {
class TkvUsuarios;
}

class TkvUsuarios : public QWidget {
  Q_OBJECT
 public:
  // wDados and wCifra (the installation's cipher) belong to the main window and outlive the screen.
  TkvUsuarios(TServicos &wServicos, TDados &wDados, const TCifra &wCifra, QWidget *parent = nullptr);
  ~TkvUsuarios() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();

  // Prepares and shows the list page; false (after U02) when it cannot.
  bool Inicializa_Modulo();
  // Prepares and shows the own-password page alone; false (after U01) when it cannot.
  bool Inicializa_Alteracao();

  // Called after the own password was changed (the main window restores a menu held back by a
  // forced change).
  std::function<void()> wAo_Alterar_Senha;

  void btIncluirClick();
  void btAlterarClick();
  void btExcluirClick();
  void btGravarClick();
  void btCancelarClick();
  void btAvancarClick();
  void bt_MenuClick();

  // True while a user is being added or changed.
  bool Editando() const;

 private:
  void FormCreate();
  void Ativar_botoes();
  void Leia_Registro();
  void Limpar_Campos();
  void Atualizar_Lista(int wSelecionar);
  void Selecionar_Pagina(int wPagina);
  void pg_UsuariosChangePage(int wAnterior, int wAtual);
  void usBLOQUEARChange();
  void usSENHAChange();
  void usSENHA_CONFChange();
  void usSENHA_ALTChange();
  void usSENHA_CONF_ALTChange();
  void Alinhar_Botoes();
  void Indicador(QWidget *wImagem, bool wOk);
  void Marcar_Arvore(const QString &wDireitos);
  QString Direitos_Da_Arvore() const;
  void Travar_Arvore(bool wLivre);
  void Gravar_Usuario();
  bool Conferir_Tela(bool wNovo, TDados_Usuario &d, TConferencia &c);
  std::optional<TLinha_Usuario> Linha_A_Gravar(const TDados_Usuario &d, const TConferencia &c);
  std::optional<int> Gravar_Linha(const TLinha_Usuario &l, bool wNovo);
  void Gravar_Senha_Propria();
  void Sair_Alteracao(bool wCancelar);
  bool Lista_Vazia() const;
  // The id of the selected line of the list; nothing when the list is empty.
  std::optional<int> ID_Selecionado() const;
  TTabela_Usuarios Tabela_Lista();
  TTabela_Usuarios Tabela_Trabalho();

  TServicos &wServicos;
  TDados &wDados;
  const TCifra &wCifra;
  std::unique_ptr<Ui::TkvUsuarios> ui;
  TFonte_Dados bd_Work_User;
  QList<TItem_Usuario> wLista;  // what the grid shows
  bool wLista_Aberta = false;
  int wTag_Gravar = 0;                       // id of the user being edited; -123 for a new one
  std::optional<TLinha_Usuario> wCarregado;  // the user the data page shows, as read
  QList<QTreeWidgetItem *> wNos;             // the tree's items, one per node of Arvore_Direitos()
  bool wArvore_Livre = false;
};
