// The console's side of the file browser: the script taken from, or written to, a file of the
// documents folder.
#include <QTimer>

#include "data/kv_Script.h"
#include "sql/kv_SQL.h"
#include "ui_kv_SQL.h"

TErro TkvSQL::Carregar_Script(const QString &wArquivo) {
  const TResultado<QString> r = Ler_Script(wArquivo);
  if (!r) return r.wErro;
  ui->edSQL->setPlainText(*r);
  if (!Timer1->isActive()) Timer1->start();
  return {};
}

TErro TkvSQL::Salvar_Script(const QString &wArquivo) const { return Gravar_Script(wArquivo, ui->edSQL->toPlainText()); }
