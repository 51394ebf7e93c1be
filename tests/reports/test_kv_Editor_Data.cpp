// The parameter page's date editor typed into as a user does: the whole date typed over the selected
// field, or into an empty one, in either date order, always with four-digit years.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "formatos/kv_Regional.h"
#include "reports/kv_Editor_Data.h"

namespace {

TRegional En_US() {
  TRegional r = TRegional::Pt_BR();
  r.wOrdem_Data = TOrdem_Data::MDA;
  r.wFormato_Data_Curta = QStringLiteral("M/d/yy");
  r.wSeparador_Decimal = QLatin1Char('.');
  return r;
}

struct TCaso {
  const char *wNome;
  TRegional wRegional;
  QDate wAntes;  // invalid: the editor starts empty
  QString wDigitado;
  QDate wData;
  QString wTexto;
};

TEST(Editor_Data, DataDigitadaPorInteiro) {
  const std::vector<TCaso> wCasos = {
      {"pt-BR over a date", TRegional::Pt_BR(), QDate(2026, 11, 16), QStringLiteral("04/07/2025"), QDate(2025, 7, 4),
       QStringLiteral("04/07/2025")},
      {"en-US over a date", En_US(), QDate(2026, 11, 16), QStringLiteral("12/01/2026"), QDate(2026, 12, 1),
       QStringLiteral("12/01/2026")},
      {"en-US, empty", En_US(), QDate(), QStringLiteral("07/04/2025"), QDate(2025, 7, 4), QStringLiteral("07/04/2025")},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    TEditor_Data d(c.wRegional);
    d.Definir_Data(c.wAntes);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.setFocus();
    QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&d, c.wDigitado);
    EXPECT_EQ(d.Data(), c.wData) << d.text().toStdString();
    EXPECT_EQ(d.text(), c.wTexto);
  }
}

}  // namespace
