// The console's side of the file browser: the script taken from, or written to, a file of the
// documents folder.
#include <QTimer>

#include "formatos/kv_Script.h"
#include "sql/kv_SQL.h"
#include "ui_kv_SQL.h"

TStatus TkvSQL::Carregar_Script(const QString &wArquivo) {
  const TResultado<QString> r = Ler_Script(wArquivo);
  if (!r) return TStatus::Falha_De(r);
  ui->edSQL->setPlainText(*r);
  if (!Timer1->isActive()) Timer1->start();
  return {};
}

TStatus TkvSQL::Salvar_Script(const QString &wArquivo) const {
  return Gravar_Script(wArquivo, ui->edSQL->toPlainText());
}
