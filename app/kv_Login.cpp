// The second half of the login: connect, make sure the tables exist, identify the user, load the
// rights, check the account, log the login and show the menu. The connection screen starts it
// through the one-shot timer Timer1.
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include "app/kv_Menu.h"
#include "app/kv_Menu_Direitos.h"
#include "banco_teste/kv_Teste.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "login/kv_Autenticacao.h"
#include "login/kv_Senhas.h"
#include "servicos/kv_Mensagens.h"
#include "sql/kv_SQL.h"
#include "ui_kv_Menu.h"

namespace {

// Rich-text warning placed in Texto_Aviso after a test-mode login; Identificar_Usuario clears it
// after a server login.
const char *const cAviso_Teste =
    "<FONT color=\"#ff0000\" Size=\"18\"><B>Atenção: </B></FONT><FONT color=\"#ff0000\" Size=\"16\">Você está "
    "conectado a um banco de dados criado neste dispositivo apenas para facilitar seus testes. Utilize o módulo de "
    "configuração da conexão (na tela de login),  para definir os parâmetros de acesso ao seu SGBD.</FONT>";

// Maps the provider name from the connection settings to the system enum; any name not listed here
// falls through to PostgreSQL.
TSistema_BD Sistema_Do_Provedor(const QString &wProvedor) {
  if (wProvedor == QLatin1String("MySQL")) return TSistema_BD::MySQL;
  if (wProvedor == QLatin1String("Oracle")) return TSistema_BD::Oracle;
  if (wProvedor == QLatin1String("SQL Server")) return TSistema_BD::SQL_Server;
  return TSistema_BD::PostgreSQL;
}

}  // namespace

// Configures whichever backend the destination names, then starts Timer1, so the connection work
// runs in Timer1Timer after control returns to the event loop. The test backend needs no
// parameters at this point.
void TkvMenu::Iniciar_Login(const TDestino_Conexao &wDestino) {
  switch (wDestino.wBackend) {
    case TBackend::Testes:
      break;
    case TBackend::Direta: {
      TParametros_Conexao wParametros;
      wParametros.wSistema = Sistema_Do_Provedor(wDestino.wProvedor);
      wParametros.wServidor = wDestino.wServidor;
      wParametros.wPorta = wDestino.wPorta;
      wParametros.wUsuario = wDestino.wUsuario;
      wParametros.wSenha = wDestino.wSenha;
      wParametros.wBanco = wDestino.wDatabase;
      wParametros.wTimeout_ms = wDestino.wTimeout_ms;
      // SCHEMA= makes that schema current after connecting; every other option of the settings'
      // "Configurações adicionais" goes to the driver as typed.
      Separar_Opcoes(wDestino.wOpcoes, wParametros);
      wDados.un_Corvantine.Configurar(wParametros);
      break;
    }
    // The remote backend takes the server field as its address; the port, database and extra
    // options are not passed to it.
    case TBackend::Remota: {
      TParametros_Remotos wParametros;
      wParametros.wEndereco = wDestino.wServidor;
      wParametros.wUsuario = wDestino.wUsuario;
      wParametros.wSenha = wDestino.wSenha;
      wParametros.wTimeout_ms = wDestino.wTimeout_ms;
      wDados.rm_Corvantine.Configurar(wParametros);
      break;
    }
  }
  // Timer1 is single-shot with a 100 ms interval, both set in FormCreate, so the rest of the login
  // starts from the event loop and not inside this call.
  Timer1->start();
}

// Closes both connections regardless of which one this login used.
void TkvMenu::Desconectar_Servidores() {
  wDados.rm_Corvantine.Desconectar();
  wDados.un_Corvantine.Desconectar();
}

// Hides the overlay and flushes pending events before the error is shown, so the dialog does not
// appear under the wait picture. An empty text only ends the wait.
void TkvMenu::Parar_Login(const QString &wTexto) {
  Aguarde(false);
  QCoreApplication::processEvents();
  if (!wTexto.isEmpty()) Erro(wTexto);
}

// Test mode: makes sure the local tables exist for this installation's key, loads them from the
// product folder, then seeds the demo data. A failure in either of the first two steps aborts the
// login. A seeding failure is only reported, and the login goes on with administrator rights.
bool TkvMenu::Entrar_Testes() {
  if (const TStatus wErro = Garantir_Tabelas_Teste(wDados.vt_Banco, wChave_Instalacao); !wErro) {
    Parar_Login(wErro.wErro);
    return false;
  }
  if (const TStatus wErro = Carregar_Tabelas_Teste(wDados.vt_Banco, wPasta_Produto); !wErro) {
    Parar_Login(Texto_Mensagem(TMensagem_Dados::M07, wErro.wErro));
    return false;
  }
  if (const TStatus wErro = Criar_Dados_Teste(wDados); !wErro) Erro(Texto_Mensagem(TMensagem_Dados::M30, wErro.wErro));
  wEstado.wDireitos = cDireito_Administrador;
  ui->Texto_Aviso->setText(QString::fromUtf8(cAviso_Teste));
  return true;
}

// Connects through the backend selected by wModo_UniDAC. A connect that returns without a live
// link (M17 or M18) and a connect that throws (M19) both end as a stopped login.
bool TkvMenu::Conectar_Servidor() {
  try {
    if (wEstado.wModo_UniDAC) {
      wDados.un_Corvantine.Conectar();
      if (!wDados.un_Corvantine.Conectado()) {
        Parar_Login(QStringLiteral("Perda de conexão com o servidor (M17)"));
        return false;
      }
    } else {
      wDados.rm_Corvantine.Conectar();
      if (!wDados.rm_Corvantine.Conectado()) {
        Parar_Login(QStringLiteral("Perda de conexão com o servidor (M18)"));
        return false;
      }
    }
  } catch (const std::exception &wErro) {
    Parar_Login(QStringLiteral("Ocorreu o erro abaixo durante a conexão com o servidor (M19):\r\n") +
                QString::fromStdString(wErro.what()));
    return false;
  }
  return true;
}

// Sets wForcar_Troca only on success. If Existe_Dicionario reports false, the overlay is hidden
// and the login stops without any message from this method.
bool TkvMenu::Identificar_Usuario(bool &wForcar_Troca) {
  if (!Existe_Dicionario(wDados, *this, [this] {
        if (const TStatus wErro = Criar_Dados_Teste(wDados); !wErro)
          Erro(Texto_Mensagem(TMensagem_Dados::M30, wErro.wErro));
      })) {
    Aguarde(false);
    return false;
  }

  const QString wNome = wConexao->Nome_Usuario();
  const TAutenticacao wLogin = Autenticar(wDados, rmCrypt, TEmbaralhamento::Da_Instalacao(), wNome,
                                          wConexao->Senha_Usuario(), QDateTime::currentDateTime());
  // Every error gathered by Autenticar is shown before the outcome is judged, so one attempt can
  // raise several dialogs.
  for (const QString &wErro : wLogin.wErros) Erro(wErro);
  // Rights and ID are stored as soon as the user is identified, even when a failure below then
  // ends the login.
  if (wLogin.wIdentificado) {
    wEstado.wDireitos = wLogin.wDireitos;
    wEstado.wID_Usuario = wLogin.wID_Usuario;
  }
  // The failures differ in cleanup. M20 and M21 disconnect and show the message. Chave_Diferente
  // disconnects silently. Sem_Direitos and M22 keep the connection and only show the message.
  switch (wLogin.wFalha) {
    case TFalha_Login::M20:
    case TFalha_Login::M21:
      Aguarde(false);
      Desconectar_Servidores();
      Erro(wLogin.Mensagem());
      return false;
    case TFalha_Login::Chave_Diferente:
      Aguarde(false);
      Desconectar_Servidores();
      return false;
    case TFalha_Login::Sem_Direitos:
    case TFalha_Login::M22:
      Parar_Login(wLogin.Mensagem());
      return false;
    case TFalha_Login::Nenhuma:
      break;
  }
  if (wLogin.wSem_Usuarios)
    Informacao(
        QStringLiteral("Ainda não existem usuários cadastrados o que permitirá que qualquer pessoa "
                       "utilize este aplicativo.\r\n\r\nAcesse o cadastro de usuários para gerenciar o "
                       "acesso a essa aplicação."));
  wForcar_Troca = wLogin.wForcar_Troca;
  Grava_Log(wDados, *this, QStringLiteral("L"), QStringLiteral("Login usuário ") + QString::number(wEstado.wID_Usuario),
            QStringLiteral("Nome usuário: ") + wNome, true);
  // Clears the test-mode warning that an earlier test session may have left.
  ui->Texto_Aviso->setText(QString());
  return true;
}

// Moves from the connection screen to the menu. When a password change is forced, the menu is cut
// down to the change-password item and that module opens at once.
void TkvMenu::Abrir_Menu(bool wForcar_Troca) {
  // What one user typed into the console is not shown to the next one.
  if (const QString wQuem = Maiusculas_Ascii(wConexao->Nome_Usuario().trimmed()); wQuem != wUsuario_Anterior) {
    wSQL->Esvaziar_Editor();
    wUsuario_Anterior = wQuem;
  }

  try {
    ui->Layout_Conexao->hide();
    Carregar_Definicoes_Senha();
    ui->sbMenu->show();
    Aplicar_Direitos_Menu();
    if (wForcar_Troca) {
      wTroca_Pendente = true;
      // Runs a second time after wTroca_Pendente is set, so that the reduced item set takes
      // effect.
      Aplicar_Direitos_Menu();
      Alerta(QStringLiteral("Você precisa alterar a sua senha de acesso."));
      rt_Trocar_SenhaClick();
    }
  } catch (const std::exception &wErro) {
    Erro(QStringLiteral("Ocorreu o erro abaixo durante a inicialização do menu (M23):\r\n") +
         QString::fromStdString(wErro.what()));
  }
  // The overlay is hidden on both paths, including after a caught exception.
  Aguarde(false);
  ui->Texto_Aviso->setVisible(true);
}

// Entry point of the delayed login: it stops the timer, shows the overlay, points the log and
// users datasets at their source, then runs the test steps or the server steps. Every failing step
// has already hidden the overlay before returning false.
void TkvMenu::Timer1Timer() {
  Timer1->stop();
  Aguarde(true);
  bool wForcar_Troca = false;
  Definir_Destino(wDados.db_LOG, wDados, *this);
  Definir_Destino(wDados.bd_Usuarios, wDados, *this);
  if (wEstado.wModo_Testes) {
    if (!Entrar_Testes()) return;
  } else if (!Conectar_Servidor() || !Identificar_Usuario(wForcar_Troca)) {
    return;
  }
  Abrir_Menu(wForcar_Troca);
}

// Resets the password rules to their defaults. Outside the mode marked by wModo_Corvantine, it
// then reads the configuration blob of row cfID = 1 and replaces the rules with the decoded ones.
// No row or no blob leaves the defaults in place.
void TkvMenu::Carregar_Definicoes_Senha() {
  Definir_Destino(wDados.bd_Rec_Senha, wDados, *this);
  wEstado.wRegras = TRegras_Senha{};
  if (wEstado.wModo_Corvantine) return;
  TFonte_Dados &wFonte = wDados.bd_Rec_Senha;
  try {
    Preparar_Consulta(wFonte,
                      {QStringLiteral("SELECT cfCONFIG FROM ") + wEstado.wSchema + Tabela_Configuracao(wEstado, true) +
                       QStringLiteral(" WHERE cfID = 1")},
                      {}, {}, false);
    wFonte.Consulta()->Abrir();
    if (!wFonte.Consulta()->Eof()) {
      QBuffer wBlob;
      wBlob.open(QIODevice::ReadWrite);
      if (Ler_Campo_Blob(wFonte, QStringLiteral("cfCONFIG"), wBlob)) {
        const TResultado<TRegras_Senha> wRegras = Regras_De_Blob(rmCrypt, wBlob.data());
        // A decode failure is rethrown, so the catch below reports it as M01; the defaults set
        // above stay in effect.
        if (!wRegras) throw std::runtime_error(wRegras.wErro.toStdString());
        wEstado.wRegras = *wRegras;
      }
    }
    Fechar_Consulta(wFonte);
  } catch (const std::exception &wErro) {
    Aguarde(false);
    Erro(QStringLiteral("Ocorreu o erro abaixo durante recuperação das definições de senha (M01):\r\n") +
         QString::fromStdString(wErro.what()));
    // The query is also closed on the error path, because the throw skipped the close above.
    Fechar_Consulta(wFonte);
  }
}

void TkvMenu::Aplicar_Direitos_Menu() {
  // Direitos_Menu both decides which items are visible and returns the rights to keep, which
  // replace wEstado.wDireitos.
  const TMenu_Direitos wMenu =
      Direitos_Menu(wEstado.wDireitos, wEstado.wID_Usuario, wEstado.wModo_Corvantine, wConexao->Nome_Usuario());
  wEstado.wDireitos = wMenu.wDireitos;
  ui->mn_Criar->setVisible(wMenu.wCriar);
  ui->mn_Visualizar->setVisible(wMenu.wVisualizar);
  ui->mn_SQL->setVisible(wMenu.wSQL);
  ui->mn_Arquivos->setVisible(wMenu.wArquivos);
  ui->mn_Usuarios->setVisible(wMenu.wUsuarios);
  ui->mn_Configuracao->setVisible(wMenu.wConfiguracao);
  ui->mn_Trocar_Senha->setVisible(wMenu.wTrocar_Senha);
  ui->mn_Sair->setVisible(true);
  // While a password change is pending, the module items are hidden whatever the rights allow;
  // Trocar Senha is forced visible and Sair stays.
  if (wTroca_Pendente) {
    for (QWidget *wItem :
         {ui->mn_Criar, ui->mn_Visualizar, ui->mn_SQL, ui->mn_Arquivos, ui->mn_Usuarios, ui->mn_Configuracao})
      wItem->setVisible(false);
    ui->mn_Trocar_Senha->setVisible(true);
  }
}
