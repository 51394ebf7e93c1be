// Test main: a Qt application object for the whole run, offscreen where there is a GUI.
#include <gtest/gtest.h>

#ifdef QUADRIVO_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include "base/kv_Numeros_C.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
#ifdef QUADRIVO_TEST_GUI
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication wApp(argc, argv);
#else
  QCoreApplication wApp(argc, argv);
#endif
  Numeros_Em_C();  // as the program does
  return RUN_ALL_TESTS();
}
