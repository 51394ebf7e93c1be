#pragma once
// What the template engine reads of a table: its field names and its records by position. The runner
// implements it over a query result without copying it.
#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/report/wb_Valor_Relatorio.h"

namespace wb {

class TFonte_Registros {
 public:
  virtual ~TFonte_Registros() = default;
  virtual int Quantidade_Campos() const = 0;
  virtual QString Nome_Campo(int wCampo) const = 0;
  virtual qsizetype Quantidade_Registros() const = 0;
  // REQUIRES: 0 <= wRegistro < Quantidade_Registros(), 0 <= wCampo < Quantidade_Campos().
  virtual TValor_Relatorio Valor(qsizetype wRegistro, int wCampo) const = 0;

  // Position of the field of that name (case-insensitive), -1 when none.
  int Indice_Campo(const QString &wNome) const;
};

}  // namespace wb
