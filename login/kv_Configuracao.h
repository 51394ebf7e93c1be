#pragma once
// Module screen TkvConfiguracao: the password rules (row 1 of the configuration table, for every
// device), the export masks and the button-bar position (the masks file, this device only), and
// the export of a copy of the connection-settings file. Its root widget Layout_Tela is embedded
// in the main window.
#include <QWidget>
#include <functional>
#include <memory>

#include "base/kv_Resultado.h"
#include "data/kv_Consulta.h"

class TServicos;
class TDados;
class TCifra;
namespace Ui {
class TkvConfiguracao;
}

// What the screen needs of the main window besides its services. The references must outlive
// the screen.
struct TContexto_Configuracao {
  TDados &wDados;
  const TCifra &wCifra;
  QString wPasta_Configuracao;        // the connection-settings file Quadrivo.ZXF
  QString wPasta_Definicoes_Mascara;  // the masks file Quadrivo.MSK
  // Loads the password rules in force from the database (reports its own errors).
  std::function<void()> Carregar_Definicoes_Senha;
};

// Copies the connection-settings file (at most 16 MiB) to wDestino byte for byte: the copy is
// written whole under a temporary name with mode 0600, then renamed over wDestino, so an existing
// target survives a failed copy. Empty on success.
TStatus Copiar_Configuracao(const QString &wOrigem, const QString &wDestino);

class TkvConfiguracao : public QWidget {
  Q_OBJECT
 public:
  TkvConfiguracao(TServicos &wServicos, TContexto_Configuracao wContexto, QWidget *parent = nullptr);
  ~TkvConfiguracao() override;

  // The screen's root widget; the main window moves it into its container.
  QWidget *Layout_Tela() const;
  // Closes the screen's datasets (log-out).
  void Fechar_Consultas();

  // Prepares the screen; true when it is ready to be shown (F02 reported otherwise).
  bool Inicializa_Modulo();
  // The mask edits and the radio buttons from the login state.
  void Inicializa_Campos();

  // The save dialog of the export: title, filter (entries joined by ";;") and default extension;
  // returns the chosen name, empty when cancelled. Unset: the platform's save dialog, which asks
  // before replacing a file.
  std::function<QString(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao)> wDialogo_Salvar;

  // --- Handlers (public so that callers and tests can drive them like clicks)
  void btSalvarClick();
  void btExportarClick();
  void bt_VoltarClick();

 private:
  void Gravar_Regras(const QByteArray &wBlob);
  QString Escolher_Arquivo(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao);

  TServicos &wServicos;
  TContexto_Configuracao wContexto;
  std::unique_ptr<Ui::TkvConfiguracao> ui;
  TFonte_Dados bd_Work;
};
