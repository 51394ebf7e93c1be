#pragma once
// Tokens of a formula text, each with its place in the text, so that reference edits can rewrite the
// references alone and copy every other byte.
#include <QString>
#include <vector>

#include "workbook/formula/wb_Formula.h"

namespace wb::formula {

inline constexpr int cMax_Tamanho_Formula = 65536;  // characters; a stored formula holds at most 8192

enum class TTipo_Token {
  Numero,      // wNumero, wTexto the digits as written
  Texto,       // wTexto without quotes, doubled quotes undone
  Logico,      // TRUE / FALSE, wNumero 1 or 0
  Erro,        // wErro; wTem_Planilha when written Sheet!#REF!
  Referencia,  // wRef (sheet included)
  Nome,        // defined name wTexto; wTem_Planilha when written Sheet!Name
  Funcao,      // function name wTexto; the "(" is the next token
  Operador,    // wTexto: + - * / ^ & = <> < <= > >= % :
  Abre,
  Fecha,
  Separador,
  Linha_Matriz,
  Abre_Chave,
  Fecha_Chave,  // ( ) , ; { }
};

struct TToken {
  TTipo_Token wTipo = TTipo_Token::Operador;
  int wInicio = 0;  // [wInicio, wFim) in the formula text
  int wFim = 0;
  QString wTexto;
  double wNumero = 0;
  TErro_Formula wErro = TErro_Formula::Valor;
  TReferencia_Formula wRef;
  bool wTem_Planilha = false;  // Nome and Erro: written with a sheet prefix (name in wRef.wPlanilha)
  bool wEspaco_Antes = false;  // white space right before the token
};

struct TTokens {
  std::vector<TToken> wTokens;
  QString wErro;  // empty when the whole text was tokenised
};

// Splits the formula text (without "="). Bounded by cMax_Tamanho_Formula.
TTokens Tokenizar(const QString &wFormula);

// True when the sheet name must be written between quotes.
bool Planilha_Precisa_Aspas(const QString &wNome);
QString Texto_Planilha(const QString &wNome);  // with "!"

}  // namespace wb::formula
