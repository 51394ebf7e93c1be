/*
 * Wraps data-layer routines that return a TStatus or TResultado so a screen gets a plain bool
 * back: success passes through untouched, while a failure hides the wait overlay and goes to
 * TServicos::Erro with the coded text Texto_Mensagem builds. Existe_Dicionario adds the login flow
 * for missing tables. In wModo_Corvantine it only warns and refuses. Otherwise it asks a Yes/No
 * question, creates the tables, writes a "C" log row and runs the optional sample-data callback.
 */
#include "servicos/kv_Mensagens.h"

#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Tabelas.h"
#include "servicos/kv_Servicos.h"

// Each case puts its fixed heading and code before the detail. M28's heading ends in two CR LF and
// the others in one. Example: M02 with detail "x" gives the M02 heading, one CR LF, then "x".
QString Texto_Mensagem(TMensagem_Dados wMensagem, const QString &wDetalhe) {
  switch (wMensagem) {
    case TMensagem_Dados::M02:
      return QStringLiteral("Ocorreu o erro abaixo durante a criação do dicionário de dados (M02):\r\n") + wDetalhe;
    case TMensagem_Dados::M03:
      return QStringLiteral("Ocorreu o erro abaixo durante validação do banco de dados (M03):\r\n") + wDetalhe;
    case TMensagem_Dados::M07:
      return QStringLiteral("Ocorreu o erro abaixo durante a inicialização das tabelas de testes (M07):\r\n") +
             wDetalhe;
    case TMensagem_Dados::M10:
      return QStringLiteral("Ocorreu o erro abaixo ao salvar os dados de testes (M10): \r\n") + wDetalhe;
    case TMensagem_Dados::M28:
      return QStringLiteral("Ocorreu o erro abaixo durante a definição do destino dos dados (M28):\r\n\r\n") + wDetalhe;
    case TMensagem_Dados::M30:
      return QStringLiteral("Ocorreu o erro abaixo durante a criação dos dados para testes(M30):\r\n") + wDetalhe;
    case TMensagem_Dados::M31:
      return QStringLiteral("Ocorreu o erro abaixo durante a atualização do arquivo de LOG (M31):\r\n") + wDetalhe;
  }
  // Reached only for a value outside the listed enumerators; the detail is then returned with no
  // heading.
  return wDetalhe;
}

bool Mostrar_Falha(TServicos &wServicos, TMensagem_Dados wMensagem, const TStatus &wStatus) {
  // Success returns at once, touching neither the overlay nor any dialog.
  if (wStatus) return true;
  wServicos.Aguarde(false);
  wServicos.Erro(Texto_Mensagem(wMensagem, wStatus.wErro));
  return false;
}

bool Mostrar_Erro_Teste(const TStatus &wErro, TServicos &wServicos) {
  // Unlike Mostrar_Falha, the failure text is shown as it stands, with no heading or code.
  if (wErro.Ok()) return true;
  wServicos.Aguarde(false);
  wServicos.Erro(wErro.wErro);
  return false;
}

bool Definir_Destino(TFonte_Dados &wFonte, TDados &wDados, TServicos &wServicos) {
  // The inner call is the data-layer overload without TServicos; this one only adds the M28
  // display.
  return Mostrar_Falha(wServicos, TMensagem_Dados::M28, Definir_Destino(wFonte, wDados));
}

void Grava_Log(TDados &wDados, TServicos &wServicos, const QString &wOperacao, const QString &wDescricao,
               const QString &wDetalhe, bool wMostrar_Erros) {
  // The row is written whatever wMostrar_Erros says; the flag only decides whether a failed write
  // is shown.
  const TStatus wGravado = Grava_Log(wDados, wOperacao, wDescricao, wDetalhe);
  // The bool result is dropped, so a failed log row never changes what the caller does next.
  if (wMostrar_Erros) Mostrar_Falha(wServicos, TMensagem_Dados::M31, wGravado);
}

bool Criar_Dicionario(TDados &wDados, TServicos &wServicos) {
  return Mostrar_Falha(wServicos, TMensagem_Dados::M02, Criar_Dicionario(wDados));
}

bool Existe_Dicionario(TDados &wDados, TServicos &wServicos, const std::function<void()> &wCriar_Dados_Teste) {
  const TResultado<bool> wExiste = Existe_Dicionario(wDados);
  // A failed check is turned into a failed TStatus so it reaches the user as M03 and the login
  // stops.
  if (!wExiste) return Mostrar_Falha(wServicos, TMensagem_Dados::M03, TStatus::Falha_De(wExiste));
  if (*wExiste) return true;
  // In this mode the tables are never created from here: the user is only warned and false is
  // returned.
  if (wDados.Estado().wModo_Corvantine) {
    wServicos.Alerta(QStringLiteral(
        "O banco de dados ao qual você está conectado ainda não foi inicializado.\r\n\r\nCarregue o Corvantine em "
        "um PC da sua rede para inicializar o banco de dados com as tabelas necessárias para esta aplicação."));
    return false;
  }
  // The overlay is hidden before the question and shown again only after a Yes, while the tables
  // are created.
  wServicos.Aguarde(false);
  if (!wServicos.Confirma(QStringLiteral(
          "O banco de dados ainda não possui as tabelas necessárias para a execução desta aplicação.\r\n\r\nDeseja "
          "criar o \"dicionário de dados\" do Quadrivo?")))
    return false;
  wServicos.Aguarde(true);
  // A failed creation has already shown M02 through the nested Mostrar_Falha, so the user then
  // sees the generic message below as a second dialog.
  if (Criar_Dicionario(wDados, wServicos)) {
    Grava_Log(wDados, wServicos, QStringLiteral("C"), QStringLiteral("Criação do dicionário de dados"), QString(),
              true);
    // An empty std::function is skipped, so callers with no sample data to create may pass {}.
    if (wCriar_Dados_Teste) wCriar_Dados_Teste();
    return true;
  }
  wServicos.Erro(QStringLiteral(
      "Não foi possível criar as tabelas necessárias para execução desta aplicação.\r\n\r\nConsulte a área de T.I. "
      "da sua empresa."));
  return false;
}
