#pragma once
// The template report engine: fills a workbook in place with named values and tables, following the
// template language of docs/templates.md (tags <#Name> and <#Table.Field>, row bands __Table__, column
// bands II_Table_II, "X" bands with a spare row or column, detail bands, the "<#CONFIG>" sheet).
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Fonte_Registros.h"
#include "workbook/report/wb_Valor_Relatorio.h"

namespace wb {

class TMotor_Relatorio {
 public:
  // The engine reads the source during Executar and never frees it.
  // REQUIRES: wFonte outlives every Executar that follows (until Limpar_Tabelas).
  void Adicionar_Tabela(const QString &wNome, const TFonte_Registros &wFonte);
  // Adds or replaces the value of that name (case-insensitive).
  void Definir_Valor(const QString &wNome, const TValor_Relatorio &wValor);
  void Limpar_Tabelas();
  // TODAY and NOW of the formulas evaluated after the fill; the local clock when not set.
  void Definir_Relogio(std::function<QDateTime()> wRelogio) { wRelogio_ = std::move(wRelogio); }

  // Fills wPasta: the "<#CONFIG>" sheet removed, bands expanded, tags replaced in cells, headers,
  // footers and sheet names, formulas shifted and evaluated, and the workbook marked for recalculation.
  // On error (an unknown tag, bands that overlap, ...) the text names the tag or band and the cell;
  // the workbook is then left half filled and must be discarded.
  TStatus Executar(TPasta_Trabalho &wPasta) const;

  struct TTabela {
    QString wNome;
    const TFonte_Registros *wFonte;
  };

 private:
  std::vector<TTabela> wTabelas;
  QHash<QString, TValor_Relatorio> wValores;  // by upper-cased name
  std::function<QDateTime()> wRelogio_;
};

// The run's configuration sheet: the first sheet named "<#CONFIG>" in any letter case; from row 10 down, a
// cell of column A reading "DELETESHEET" (trimmed, any case) is emptied, and when column B holds a number n,
// the n-th sheet (1-based, by the positions before any deletion) is deleted and that cell emptied. Nothing
// happens when there is no such sheet or its last row is above 10. Returns the names of the deleted sheets.
std::vector<QString> Aplicar_Folha_Configuracao(TPasta_Trabalho &wPasta);

}  // namespace wb
