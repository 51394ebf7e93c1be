#pragma once
// Evaluator core shared by the operators and the functions.
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "workbook/formula/wb_Formula.h"
#include "workbook/formula/wb_Formula_Arvore.h"
#include "workbook/formula/wb_Formula_Valor.h"

namespace wb::formula {

inline constexpr int cMax_Nomes_Aninhados = 10;
inline constexpr int cMax_Profundidade_Avaliacao = cMax_Altura + 200;

// A rectangle of one sheet, corners in order; the sheet as the formula names it.
struct TArea {
  QString wPlanilha;
  int wLinha1 = 1, wColuna1 = 1, wLinha2 = 1, wColuna2 = 1;
};

// What a node gives: a value, an area, or an array of constants.
struct TResultado_No {
  enum class TTipo { Valor, Area, Matriz } wTipo = TTipo::Valor;
  TValor_Formula wValor;
  TArea wArea;
  std::shared_ptr<const std::vector<TValor_Formula>> wMatriz;
  int wColunas_Matriz = 0;

  static TResultado_No De(const TValor_Formula &v) {
    TResultado_No r;
    r.wValor = v;
    return r;
  }
};

// Formula cells evaluated on demand while a whole workbook is evaluated.
class TCelulas_Pendentes {
 public:
  virtual ~TCelulas_Pendentes() = default;
  // The value of a listed formula cell, or nullopt when the cell is not listed (then the stored one counts).
  // Sets wPendente when the cell is listed but not evaluated yet, wCiclo when it is being evaluated.
  virtual std::optional<TValor_Formula> Valor(const QString &wPlanilha, int wLinha, int wColuna, bool &wPendente,
                                              bool &wCiclo) = 0;
  virtual std::optional<QString> Formula(const QString &wPlanilha, int wLinha, int wColuna) = 0;
};

struct TFalha_Avaliacao {
  TAvaliacao_Formula::TEstado wEstado;
  QString wMensagem;
};

class TAvaliador {
 public:
  TAvaliador(TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes, const QString &wPlanilha, int wLinha,
             int wColuna, TCelulas_Pendentes *wPendentes = nullptr);

  // Whole evaluation of a parsed formula; never throws.
  TAvaliacao_Formula Avaliar_Raiz(const TNo &wRaiz);

  bool Pendente() const { return pendente; }
  bool Ciclo() const { return ciclo; }

  // For the functions.
  TResultado_No Avaliar(const TNo &n);
  TValor_Formula Escalar(const TNo &n);  // a value; an area by implicit intersection
  TValor_Formula Escalar(const TResultado_No &r);
  TValor_Formula Numero(const TNo &n);  // Escalar then Para_Numero
  TValor_Formula Ler_Celula(const QString &wPlanilha, int wLinha, int wColuna);
  // Visits the non-empty cells of an area within the sheet's used part, row by row; returns the number of cells
  // of the area left out (all empty). wVisita returns false to stop.
  qint64 Percorrer(const TArea &a, const std::function<bool(const TValor_Formula &, int, int)> &wVisita);
  // Every value of an argument: an area's cells (empty ones left out), an array's items, or the single value.
  // wDe_Referencia tells the visitor the value came from cells (SUM ignores text there, not in direct args).
  void Valores(const TNo &n, const std::function<bool(const TValor_Formula &, bool wDe_Referencia)> &wVisita);
  bool Existe_Planilha(const QString &wPlanilha) { return acesso.Existe_Planilha(wPlanilha); }
  TAcesso_Celulas &Acesso() { return acesso; }
  QString Formula_Da_Celula(const QString &wPlanilha, int wLinha, int wColuna);
  QDateTime Agora() const;
  void Gastar(qint64 wPassos);
  const QString &Planilha() const { return planilha; }
  int Linha() const { return linha; }
  int Coluna() const { return coluna; }

 private:
  TAcesso_Celulas &acesso;
  const TOpcoes_Formula &opcoes;
  QString planilha;
  int linha, coluna;
  TCelulas_Pendentes *pendentes;
  qint64 passos = 0;
  int nomes = 0;
  int profundidade = 0;                                      // of Avaliar calls, names included
  QHash<QString, std::shared_ptr<const TNo>> arvores_nomes;  // parsed defined names; null: #NAME?
  bool pendente = false;
  bool ciclo = false;

  TResultado_No Nome(const TNo &n);
  TResultado_No Binario(const TNo &n);
  TResultado_No Intervalo(const TResultado_No &a, const TResultado_No &b);
};

// The functions: checks names and argument counts of a tree (throws TFalha_Avaliacao), and calls one.
void Verificar_Funcoes(const TNo &wRaiz);
TResultado_No Chamar_Funcao(TAvaliador &a, const TNo &wChamada);

}  // namespace wb::formula
