#include "app/kv_Menu.h"

#include <QMessageBox>

TkvMenu::TkvMenu(QWidget *parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Quadrivo"));
  resize(1024, 823);
}

TkvMenu::~TkvMenu() = default;

void TkvMenu::Erro(const QString &wTexto) { QMessageBox::critical(this, QString(), wTexto); }
void TkvMenu::Alerta(const QString &wTexto) { QMessageBox::warning(this, QString(), wTexto); }
void TkvMenu::Informacao(const QString &wTexto) { QMessageBox::information(this, QString(), wTexto); }
bool TkvMenu::Confirma(const QString &wTexto) {
  return QMessageBox::question(this, QString(), wTexto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}
void TkvMenu::Aguarde(bool) {}
void TkvMenu::Voltar_Menu() {}
