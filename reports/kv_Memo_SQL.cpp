/*
 * A line-numbered editor that marks the cursor line and colours SQL.
 */
#include "reports/kv_Memo_SQL.h"

#include "sql/kv_Realce_SQL.h"

TMemo_SQL::TMemo_SQL(QWidget *wPai) : TEditor_Linhas(wPai) {
  Definir_Marcar_Linha(true);
  new TRealce_SQL(document());
}
