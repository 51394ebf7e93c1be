#pragma once
// The screen half of the data routines that report their failures as results: each calls the data
// layer and, on a failure, hides the wait overlay and shows the message with its code through Erro
// (which writes the "E" log row once). Screens call these; tests call the data routines themselves.
#include <QString>
#include <functional>

#include "base/kv_Resultado.h"

class TDados;
class TFonte_Dados;
class TServicos;

// Messages a screen shows for a failed data routine, each followed by the failure's text.
enum class TMensagem_Dados {
  M02,  // the creation of the program's tables
  M03,  // the check whether they exist
  M07,  // loading the local test database's files
  M10,  // saving them
  M28,  // binding a bind source
  M30,  // filling the sample tables
  M31,  // writing a log row
};
// The message's own text (code included) followed by the failure's text, separated as the message
// always was (one or two CR LF).
QString Texto_Mensagem(TMensagem_Dados wMensagem, const QString &wDetalhe);

// On a failure hides the wait overlay and shows the message through Erro; true on success.
bool Mostrar_Falha(TServicos &wServicos, TMensagem_Dados wMensagem, const TStatus &wStatus);
// On a failure (a non-empty text) hides the wait overlay and shows the text as it is; true on success.
//   return Mostrar_Erro_Teste(Carregar_Tabelas_Teste(wDados.vt_Banco, Pasta_Produto()), *this);
bool Mostrar_Erro_Teste(const TStatus &wErro, TServicos &wServicos);

// Definir_Destino, showing M28 on failure.
bool Definir_Destino(TFonte_Dados &wFonte, TDados &wDados, TServicos &wServicos);
// Grava_Log; a failure shows M31 when wMostrar_Erros is set, else is silent.
void Grava_Log(TDados &wDados, TServicos &wServicos, const QString &wOperacao, const QString &wDescricao,
               const QString &wDetalhe, bool wMostrar_Erros);
// Criar_Dicionario, showing M02 on failure.
bool Criar_Dicionario(TDados &wDados, TServicos &wServicos);
// The tables' check and question at login. True when the program may go on: test mode, or the
// configuration table exists, or the user agreed and the tables were created (then a "C" log row is
// written and wCriar_Dados_Teste fills the sample tables). False when they are missing and were not
// created, in host-product mode (with a warning instead of the question), or after a failed check
// (M03).
bool Existe_Dicionario(TDados &wDados, TServicos &wServicos, const std::function<void()> &wCriar_Dados_Teste);
