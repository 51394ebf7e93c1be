// Quadrivo: starts the application and its one window.
#include <QApplication>

#include "app/kv_Idioma.h"
#include "app/kv_Menu.h"
#include "base/kv_Numeros_C.h"
#include "formatos/kv_Regional.h"

int main(int argc, char *argv[]) {
  Fixar_Fuso_Horario();
  QApplication wApp(argc, argv);
  Numeros_Em_C();
  QApplication::setApplicationName(QStringLiteral("Quadrivo"));
  const auto wTraducao = Instalar_Traducao_Qt();  // the file dialogs' buttons in Portuguese
  TkvMenu wMenu;
  if (wMenu.Pasta_Em_Uso()) return 1;  // it has said so
  wMenu.show();
  return wApp.exec();
}
