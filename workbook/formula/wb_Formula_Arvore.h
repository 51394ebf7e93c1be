#pragma once
// Syntax tree of a formula: parser (bounded depth) and printer.
// Precedence, highest first: ":" ; unary + - ; % ; ^ ; * / ; + - ; & ; = <> < <= > >= (all left-associative).
#include <QString>
#include <memory>
#include <vector>

#include "workbook/formula/wb_Formula.h"

namespace wb::formula {

inline constexpr int cMax_Profundidade = 100;  // nesting of parentheses, calls and unary signs
inline constexpr int cMax_Altura = 1000;       // height of the tree (long operator chains)

struct TNo {
  enum class TTipo {
    Numero,      // wNumero, wTexto as written
    Texto,       // wTexto
    Logico,      // wNumero 1 / 0
    Erro,        // wErro
    Referencia,  // wRef
    Nome,        // wTexto; wTem_Planilha: qualified, sheet in wRef.wPlanilha
    Funcao,      // wTexto as written; arguments in wFilhos
    Unario,      // wTexto "+" or "-"; one child
    Percentual,  // one child
    Binario,     // wTexto the operator; two children
    Parenteses,  // one child
    Vazio,       // an omitted argument
    Matriz,      // {..}: constants row by row in wFilhos, wColunas per row
  };
  TTipo wTipo = TTipo::Vazio;
  double wNumero = 0;
  QString wTexto;
  TErro_Formula wErro = TErro_Formula::Valor;
  TReferencia_Formula wRef;
  bool wTem_Planilha = false;
  int wColunas = 0;
  int wAltura = 1;  // 1 + the tallest child
  std::vector<std::unique_ptr<TNo>> wFilhos;
};

struct TArvore {
  std::unique_ptr<TNo> wRaiz;  // null on error
  QString wErro;
};

// Parses formula text without "=".
TArvore Analisar_Formula(const QString &wFormula);

// Canonical text: no white space, everything else as written; a blank stays after a ":" whose
// operands would otherwise read back as one reference ("S: t", not "S:t").
QString Imprimir_Formula(const TNo &wNo);

}  // namespace wb::formula
