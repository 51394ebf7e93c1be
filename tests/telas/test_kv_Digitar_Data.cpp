// A date field with the typing helper, typed into as a user does (the whole date over the selected
// field): a real day is the one kept, a day no calendar has is known as typed (the field itself shows
// the nearest day), and a date the screen sets or the user steps to afterwards is no longer "typed".
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "telas/kv_Digitar_Data.h"

namespace {

struct TCampo {
  explicit TCampo(const QString &wFormato, QDate wInicio) {
    d.setDisplayFormat(wFormato);
    d.setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));
    d.setDate(wInicio);
    Digitar_Data_Por_Inteiro(&d);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.setFocus();
  }
  void Digitar(const QString &t) {
    QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&d, t);
  }
  QDateEdit d;
};

TEST(Digitar_Data, DiaImpossivelConhecidoComoDigitado) {
  const struct {
    const char *wFormato, *wDigitado;
    QDate wInicio, wMostrada;  // wMostrada invalid: not looked at
    const char *wImpossivel;   // empty: a real day, the one shown
  } wCasos[] = {
      {"dd/MM/yyyy", "31/02/2026", QDate(2025, 5, 10), QDate(2026, 2, 28), "31/02/2026"},
      {"dd/MM/yyyy", "29/02/2027", QDate(2025, 5, 10), QDate(2027, 2, 28), "29/02/2027"},
      {"dd/MM/yyyy", "31/04/2026", QDate(2025, 5, 10), QDate(2026, 4, 30), "31/04/2026"},
      {"dd/MM/yyyy", "31022026", QDate(2025, 5, 10), QDate(2026, 2, 28), "31022026"},
      // The day typed after the month: what the field shows of it is its own.
      {"yyyy/MM/dd", "2026/02/31", QDate(2025, 5, 10), QDate(), "2026/02/31"},
      {"MM/dd/yyyy", "02/30/2026", QDate(2025, 5, 10), QDate(), "02/30/2026"},
      // A leap day over a date of a common year: kept, not the 28th the field made of it on the way.
      {"dd/MM/yyyy", "29/02/2028", QDate(2027, 3, 15), QDate(2028, 2, 29), ""},
      {"dd/MM/yyyy", "16/01/2026", QDate(2025, 5, 10), QDate(2026, 1, 16), ""},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wDigitado);
    TCampo f(QString::fromLatin1(c.wFormato), c.wInicio);
    f.Digitar(QString::fromLatin1(c.wDigitado));
    if (c.wMostrada.isValid()) {
      EXPECT_EQ(f.d.date(), c.wMostrada) << f.d.text().toStdString();
    }
    EXPECT_EQ(Data_Impossivel(&f.d), QString::fromLatin1(c.wImpossivel));
    // Leaving the field keeps it; the refusal is the screen's.
    QTest::keyClick(&f.d, Qt::Key_Tab);
    EXPECT_EQ(Data_Impossivel(&f.d), QString::fromLatin1(c.wImpossivel));
  }
}

TEST(Digitar_Data, DataPostaOuEscolhidaDepoisNaoEDigitada) {
  TCampo f(QStringLiteral("dd/MM/yyyy"), QDate(2025, 5, 10));
  f.Digitar(QStringLiteral("31/02/2026"));
  ASSERT_EQ(Data_Impossivel(&f.d), "31/02/2026");
  f.d.setDate(QDate(2024, 1, 1));  // the screen loads another record
  EXPECT_TRUE(Data_Impossivel(&f.d).isEmpty());
  f.Digitar(QStringLiteral("31/02/2026"));
  ASSERT_FALSE(Data_Impossivel(&f.d).isEmpty());
  QTest::keyClick(&f.d, Qt::Key_Up);  // the user steps to a day of their own
  EXPECT_TRUE(Data_Impossivel(&f.d).isEmpty());
  // A field without the helper has nothing typed to say.
  QDateEdit wSem;
  EXPECT_TRUE(Data_Impossivel(&wSem).isEmpty());
  EXPECT_EQ(Texto_Data_Impossivel(QStringLiteral("31/02/2026"), QStringLiteral("\"Até o dia\"")),
            "Informe uma data\r\n\r\n\"31/02/2026\" não é uma data válida para \"Até o dia\"");
}

}  // namespace
