/*
 * Implements the dialog service with QMessageBox boxes run modally by exec(), each titled with the
 * program name. The parent is the main window held in a QPointer, which becomes null if that
 * window is destroyed.
 */
#include "app/kv_Dialogos_Qt.h"

#include <QAbstractButton>
#include <QMessageBox>

void TDialogos_Qt::Mostrar(TTipo_Dialogo wTipo, const QString &wTexto) {
  QMessageBox::Icon wIcone = QMessageBox::Information;
  if (wTipo == TTipo_Dialogo::Erro) wIcone = QMessageBox::Critical;
  if (wTipo == TTipo_Dialogo::Alerta) wIcone = QMessageBox::Warning;
  QMessageBox wCaixa(wIcone, QStringLiteral("Quadrivo"), wTexto, QMessageBox::Ok, wJanela);
  wCaixa.setDefaultButton(QMessageBox::Ok);
  wCaixa.exec();
}

bool TDialogos_Qt::Perguntar(const QString &wTexto) {
  QMessageBox wCaixa(QMessageBox::Question, QStringLiteral("Quadrivo"), wTexto, QMessageBox::Yes | QMessageBox::No,
                     wJanela);
  // The Yes and No buttons are relabelled in Portuguese, so the question reads the same whether or
  // not the framework translation is installed.
  wCaixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
  wCaixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
  // No is the default; Esc and the close button answer No as well.
  wCaixa.setDefaultButton(QMessageBox::No);
  wCaixa.setEscapeButton(QMessageBox::No);
  return wCaixa.exec() == QMessageBox::Yes;
}
