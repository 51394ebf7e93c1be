#pragma once
// The SQL memo of a query tab: a plain-text editor with the line-number gutter, which marks the
// line of the cursor, and SQL colours.
#include "telas/kv_Editor_Linhas.h"

class TMemo_SQL : public TEditor_Linhas {
  Q_OBJECT
 public:
  explicit TMemo_SQL(QWidget *wPai = nullptr);
};
