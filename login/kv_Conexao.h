#pragma once
// The connection screen: the login panel (name, password, database, "Conectar") and the editor of
// the stored connection settings.
#include <QWidget>
#include <memory>

#include "formatos/kv_Cifra.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "login/kv_Resolucao.h"

class TServicos;
namespace Ui {
class TkvConexao;
}

// What the connection screen asks of the main window beyond the common services.
class TAcoes_Conexao {
 public:
  virtual ~TAcoes_Conexao() = default;
  virtual TLista_Parametros &Parametros_Edicao() = 0;
  virtual TLista_Parametros &Parametros_Conexao() = 0;
  virtual QString Pasta_Configuracao() const = 0;  // full path of Quadrivo.ZXF
  virtual const TCifra &Cifra() const = 0;
  virtual void Mostrar_Ajuda() = 0;  // the help panel
  virtual void Abrir_Manual() = 0;   // what "Manual de uso" does
  virtual bool Manual_Visivel() const = 0;
  virtual void Mostrar_Fundo(bool wMostrar) = 0;  // the menu screen's background picture
  // The inputs passed: put the destination in force and start the login sequence.
  virtual void Iniciar_Login(const TDestino_Conexao &wDestino) = 0;
};

class TkvConexao : public QWidget {
  Q_OBJECT
 public:
  // wBuscar: the HTTP GET used for configuration addresses (null: the real one).
  TkvConexao(TServicos &wServicos, TAcoes_Conexao &wAcoes, TBuscar_HTTP wBuscar = nullptr, QWidget *parent = nullptr);
  ~TkvConexao() override;

  QWidget *Layout_Tela() const;

  // Builds the screen: choices, login panel, settings in force, remembered login.
  void FormCreate();
  // True shows the settings editor, false the login panel (and resolves the settings again).
  void Digita_Config(bool wModo);
  // The settings in force from the stored ones; false after an error it has shown.
  bool Aplicar_Configuracao();
  void Monta_Bancos();
  void Carrega_Configuracao(const TLista_Parametros &wParametros);
  // The button bar at the top or the bottom of the screen.
  void Alinhar_Botoes(bool wRodape);

  void btConectarClick();
  void btConfiguracoesClick() { Digita_Config(true); }
  void btCancelarClick() { Digita_Config(false); }
  void btConfirmarClick();
  void cf_Tipo_BDChange();
  void btAbrirClick();
  void btClipboardClick();

  // At log-out: the password typed for the session leaves the screen unless the remembered-login
  // file keeps it for the next start.
  void Esquecer_Senha_Nao_Memorizada();

  // The login panel's inputs, read by the login sequence.
  QString Nome_Usuario() const;
  QString Senha_Usuario() const;
  QString Arquivo_Login() const { return wConfig; }

 private:
  TConfiguracao_Conexao Valores_Editor() const;
  void Ler_Login_Memorizado();
  void Gravar_Login_Memorizado();

  TServicos &wServicos;
  TAcoes_Conexao &wAcoes;
  TBuscar_HTTP wBuscar;
  std::unique_ptr<Ui::TkvConexao> ui;
  QString wConfig;  // path of the remembered-login file
};
