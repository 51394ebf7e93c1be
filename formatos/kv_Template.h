#pragma once
// Template archive: a ZIP holding one deflated entry "EXCEL" with the template workbook's bytes.
#include <QByteArray>
#include <QString>

#include "base/kv_Resultado.h"

// The archive of a workbook file's bytes; erro is the failure's message.
TResultado<QByteArray> Comprimir_Template(const QByteArray &wPlanilha);

struct TTemplate_Expandido {
  bool wOk = false;      // the workbook was read
  QByteArray wPlanilha;  // its bytes (an .xlsx package)
  QString wErro;         // set only on a failure the user must see: the full M27 text
};
// An archive without the entry "EXCEL" gives wOk false and no wErro. A damaged archive or entry,
// or content that is not an .xlsx workbook (an .xls one is named as such), gives wErro =
// "Ocorreu o erro abaixo durante a leitura do template (M27):" + CR LF + the message.
TTemplate_Expandido Expandir_Template(const QByteArray &wArquivo);
