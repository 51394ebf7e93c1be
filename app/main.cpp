// Quadrivo: starts the application and its one window.
#include <QApplication>

#include "app/kv_Menu.h"

int main(int argc, char *argv[]) {
  QApplication wApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quadrivo"));
  TkvMenu wMenu;
  wMenu.show();
  return wApp.exec();
}
