#pragma once
// The main window: it holds the login state, the containers in which every module screen is
// embedded, the menu column, the help panel, the program-wide dialogs and the wait overlay.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/kv_Dados.h"
#include "data/kv_Labels.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "login/kv_Conexao.h"
#include "servicos/kv_Dialogos.h"
#include "servicos/kv_Servicos.h"

class TkvConexao;
class TkvUsuarios;
class TkvConfiguracao;
class TkvImagens;
class TkvArquivos;
class TkvSQL;
class TkvDefinicao;
class TkvRelatorio;
class TAguarde;
class QLockFile;
namespace Ui {
class TkvMenu;
}

class TkvMenu : public QWidget, public TServicos, public TAcoes_Conexao {
  Q_OBJECT
 public:
  // wDialogos: the dialog service; null installs the message-box one. Not owned.
  explicit TkvMenu(TServico_Dialogos *wDialogos = nullptr, QWidget *parent = nullptr);
  ~TkvMenu() override;

  // TServicos
  TEstado_Login &Estado() override { return wEstado; }
  void Erro(const QString &wTexto) override;
  void Alerta(const QString &wTexto) override;
  void Informacao(const QString &wTexto) override;
  bool Confirma(const QString &wTexto) override;
  void Aguarde(bool wMostrar) override;
  void Voltar_Menu() override;
  // The back-ends and the main window's bind sources.
  TDados &Dados() { return wDados; }
  // The host product's words in a report text (catalogue names and summaries, runner prompts and
  // list lines); the text unchanged outside host-product mode.
  QString Traduzir_Labels(const QString &wTexto) { return wTradutor.Traduzir_Labels(wTexto); }

  // Hides every module container and the connection container.
  void Ocultar_Layouts(bool wOcultar_Menu);

  // One module entry of the menu: hides the containers, calls wEntrada and, when it returns true,
  // hides the menu and shows wContainer. An exception is reported with wTexto_Erro (the entry's
  // text with its code) followed by CR LF and the message.
  void Abrir_Modulo(const std::function<bool()> &wEntrada, QWidget *wContainer, const QString &wTexto_Erro);

  // Menu handlers.
  void st_CriarClick();
  void st_VisualizarClick();
  void st_SQLClick();
  void st_ArquivosClick();
  void rt_UsuariosClick();
  void st_ConfiguracaoClick();
  void rt_Trocar_SenhaClick();
  void st_ManualClick();
  void rt_SairClick();
  void btContinuarClick();

  // After a login: the connection container is hidden and the menu shown.
  void Mostrar_Menu();

  // The login sequence, run by the one-shot timer the connection screen starts.
  void Timer1Timer();
  // Loads the password rules in force from the configuration table.
  void Carregar_Definicoes_Senha();
  // Shows the menu entries the rights allow.
  void Aplicar_Direitos_Menu();
  // A forced password change is pending: the menu offers only "Alterar senha" and "Sair".
  bool Troca_Pendente() const { return wTroca_Pendente; }
  void Troca_Senha_Concluida();
  QTimer *Timer1 = nullptr;

  QString Pasta_Produto() const { return wPasta_Produto; }
  // The product folder cannot be used (another program holds it, or its disk refuses the lock): this
  // window opened nothing and must not be shown.
  bool Pasta_Em_Uso() const { return wPasta_Em_Uso; }
  QString Pasta_Definicoes_Mascara() const { return wPasta_Definicoes_Mascara; }
  // TAcoes_Conexao
  TLista_Parametros &Parametros_Edicao() override { return wParametros_Edicao; }
  TLista_Parametros &Parametros_Conexao() override { return wParametros_Conexao; }
  QString Pasta_Configuracao() const override { return wPasta_Configuracao; }
  const TCifra &Cifra() const override { return rmCrypt; }
  void Mostrar_Ajuda() override;
  void Abrir_Manual() override { st_ManualClick(); }
  bool Manual_Visivel() const override;
  void Mostrar_Fundo(bool wMostrar) override;
  void Iniciar_Login(const TDestino_Conexao &wDestino) override;

  TkvConexao *kvConexao() const { return wConexao.get(); }
  TkvUsuarios *kvUsuarios() const { return wUsuarios.get(); }
  TkvConfiguracao *kvConfiguracao() const { return wConfiguracao.get(); }
  TkvArquivos *kvArquivos() const { return wArquivos.get(); }
  TkvSQL *kvSQL() const { return wSQL.get(); }
  TkvDefinicao *kvDefinicao() const { return wDefinicao.get(); }
  TkvRelatorio *kvRelatorio() const { return wRelatorio.get(); }

 protected:
  void closeEvent(QCloseEvent *wEvento) override;
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;
  void resizeEvent(QResizeEvent *wEvento) override;

 private:
  void FormCreate();
  void Ler_Arquivo_Configuracao();
  void Definir_Chave();
  void Ler_Arquivo_Mascaras();
  void Compor_Ajuda();
  void Desenhar_Fundo();
  void Preparar_Itens_Menu();
  void Criar_Modulos();
  void Criar_Saida_Modulo(QWidget *wContainer);
  bool Algum_Modulo_Visivel() const;
  void Desconectar_Servidores();
  // The steps of the login after the connection screen (Timer1Timer); each false when the login stops.
  void Parar_Login(const QString &wTexto);
  bool Entrar_Testes();
  bool Conectar_Servidor();
  bool Identificar_Usuario(bool &wForcar_Troca);
  void Abrir_Menu(bool wForcar_Troca);
  // A right the entry needs (checked when it runs, not only by hiding it); empty: none.
  bool Entrada_Permitida(const QString &wDireito) const;
  QList<QWidget *> Containers() const;

  std::unique_ptr<Ui::TkvMenu> ui;
  std::unique_ptr<TServico_Dialogos> wDialogos_Proprios;
  TServico_Dialogos *wDialogos = nullptr;
  TAguarde *imgAguarde = nullptr;
  TEstado_Login wEstado;
  TDados wDados{wEstado};
  TTradutor_Labels wTradutor{wEstado, wDados.rm_Corvantine};  // host mode always uses the remote database
  QString wChave_Instalacao;
  bool wTroca_Pendente = false;
  QString wUsuario_Anterior;  // the name of the last login, in ASCII upper case

  // Build platform (the help text names the other platforms).
  bool wWindows = false, wmacOS = false, wiOS = false, wQuarta_Plataforma = false;

  QString wPasta_Produto;
  std::unique_ptr<QLockFile> wTrava_Pasta;
  bool wPasta_Em_Uso = false;
  QString wPasta_Configuracao;
  QString wPasta_Definicoes_Mascara;
  QString wPasta_Manual;
  TLista_Parametros wParametros_Edicao;
  TLista_Parametros wParametros_Conexao;
  TCifra rmCrypt;

  std::unique_ptr<TkvConexao> wConexao;
  std::unique_ptr<TkvUsuarios> wUsuarios;
  std::unique_ptr<TkvConfiguracao> wConfiguracao;
  std::unique_ptr<TkvImagens> wImagens;
  std::unique_ptr<TkvArquivos> wArquivos;
  std::unique_ptr<TkvSQL> wSQL;
  std::unique_ptr<TkvDefinicao> wDefinicao;
  std::unique_ptr<TkvRelatorio> wRelatorio;
};
