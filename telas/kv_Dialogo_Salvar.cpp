/*
 * Runs every check of a chosen save name while the dialog is still open, so a refusal leaves it
 * open. accept() passes the selected file to Conferir, which applies the caller's callbacks and
 * returns the final name kept for Arquivo(). Escolher either runs the dialog or, with a
 * substitute, sends that one name through Conferir without showing anything.
 */
#include "telas/kv_Dialogo_Salvar.h"

#include <QDir>
#include <QFileInfo>

TDialogo_Salvar::TDialogo_Salvar(QWidget *parent, const QString &wTitulo, const QString &wPasta)
    : QFileDialog(parent, wTitulo, wPasta) {
  setObjectName(QStringLiteral("Dialogo_Arquivo"));
  // The platform's dialog answers by itself; the questions below need ours.
  setOption(QFileDialog::DontUseNativeDialog);
  // The dialog's own overwrite prompt is off; Conferir asks wConfirmar_Substituir instead, once
  // the final name is known.
  setOption(QFileDialog::DontConfirmOverwrite);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setSizeGripEnabled(true);
}

std::optional<QString> TDialogo_Salvar::Conferir(const QString &wEscolhido) {
  const QString f = wNome_Final ? wNome_Final(wEscolhido) : wEscolhido;
  if (wAceitar && !wAceitar(f)) return std::nullopt;
  const QFileInfo i(f);
  if (!i.absoluteDir().exists()) {
    if (wAvisar)
      wAvisar(QStringLiteral("A pasta %1 não existe.\r\n\r\nEscolha uma pasta existente para o arquivo.")
                  .arg(QDir::toNativeSeparators(i.absolutePath())));
    return std::nullopt;
  }
  if (i.exists() && wConfirmar_Substituir && !wConfirmar_Substituir(f)) return std::nullopt;
  return f;
}

QString TDialogo_Salvar::Escolher(const std::function<QString()> &wSubstituto) {
  wArquivo.clear();
  if (wSubstituto) {
    const QString e = wSubstituto();
    // A refused name leaves wArquivo empty, so the caller gets the same result as a cancel.
    if (!e.isEmpty()) wArquivo = Conferir(e).value_or(QString());
    return wArquivo;
  }
  return exec() == QDialog::Accepted ? wArquivo : QString();
}

void TDialogo_Salvar::accept() {
  const QStringList wEscolhidos = selectedFiles();
  // Opening a file, and a folder typed or picked, are the dialog's own.
  if (acceptMode() != QFileDialog::AcceptSave || wEscolhidos.isEmpty() || QFileInfo(wEscolhidos.first()).isDir()) {
    QFileDialog::accept();
    return;
  }
  const std::optional<QString> f = Conferir(wEscolhidos.first());
  if (!f) return;
  wArquivo = *f;
  // QDialog::accept rather than QFileDialog::accept, so the base dialog's own handling of the name
  // does not run after Conferir has approved it.
  QDialog::accept();
}
