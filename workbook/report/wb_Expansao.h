#pragma once
// The two passes of the fill, rows first and then columns: each writes a sheet's rows (cells) once per
// instance of its bands, with tags replaced, and then rewrites every formula and defined name of the
// workbook so that references follow the cells they pointed at.
#include <unordered_set>
#include <vector>

#include "workbook/report/wb_Bandas.h"

namespace wb {

// Cells left for the column pass: their tags name a table of a column band. Key: row << 20 | column.
using TAdiadas = std::unordered_set<uint64_t>;
inline uint64_t Chave_Celula(uint32_t wLinha, uint32_t wColuna) { return (uint64_t(wLinha) << 20) | wColuna; }

struct TExpansao_Planilha {
  TLayout wLayout;
  std::vector<int32_t> wInstancia_Formula;  // per formula of the sheet: the instance whose copy it is (0 = none)
  // Per conditional format and data validation of the sheet: the instance its formulas are read from (that of
  // its first cell's copy), so they move and grow like the formulas of that cell.
  std::vector<int32_t> wInstancia_Condicional, wInstancia_Validacao;
  // Per hyperlink of the sheet: the instance of the copy it sits on, whose cells its location names.
  std::vector<int32_t> wInstancia_Link;
  // Row pass of a sheet with column bands: the instance of each result row (index = row), for the cells the
  // column pass fills.
  std::vector<int32_t> wInstancia_Saida;
  // Chart parts anchored in a band of the pass (the first copy's and those made for the others), with the
  // instance of the copy each one sits on.
  std::vector<std::pair<QString, int32_t>> wInstancia_Grafico;
};

// Writes the sheet's rows for its row layout; tags of wTabelas_Adiadas are left for the column pass.
TStatus Expandir_Linhas(TPasta_Trabalho &wPasta, int wPlanilha, TExpansao_Planilha &wExp,
                        const TResolvedor_Marcas &wResolvedor, const std::vector<int> &wTabelas_Adiadas,
                        TAdiadas &wAdiadas);
// wLinhas: the sheet's row pass, whose records the cells left for this pass see.
TStatus Expandir_Colunas(TPasta_Trabalho &wPasta, int wPlanilha, TExpansao_Planilha &wExp,
                         const TResolvedor_Marcas &wResolvedor, const TAdiadas &wAdiadas,
                         const TExpansao_Planilha &wLinhas);
// wExpansoes: per sheet, nullptr when the sheet has no bands on that axis.
void Reescrever_Referencias_Pasta(TPasta_Trabalho &wPasta, bool wLinhas,
                                  const std::vector<const TExpansao_Planilha *> &wExpansoes);

// Writes the value of a parsed text into a cell: the value with its type when the text is one tag (a date in a
// General cell gets a date format), else the text with the tags replaced.
void Preencher_Celula(TCelula &wCelula, TPasta_Trabalho &wPasta, const TModelo_Texto &wModelo,
                      const TResolvedor_Marcas &wResolvedor, const TRegistro_De &wRegistro);

}  // namespace wb
