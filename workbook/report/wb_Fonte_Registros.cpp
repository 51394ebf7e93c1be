/*
 * Finds a field's position by its name, ignoring case; -1 when absent.
 */
#include "workbook/report/wb_Fonte_Registros.h"

namespace wb {

int TFonte_Registros::Indice_Campo(const QString &wNome) const {
  for (int i = 0; i < Quantidade_Campos(); ++i)
    if (Nome_Campo(i).compare(wNome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace wb
