// Character filter and fixed-width formatters of the text export.
#include <gtest/gtest.h>

#include <limits>

#include "formatos/kv_Regional.h"
#include "formatos/kv_Texto.h"

namespace {
// The integer mask is 15 characters, so a padded result is 15 wide when it fits.
const QString cInteiro = QStringLiteral("###,###,###,##0");
// The real mask is 21 characters and allows up to five decimals.
const QString cReal = QStringLiteral("###,###,###,##0.#####");
const QString cPonto = QStringLiteral(".");
const QString cVirgula = QStringLiteral(",");
}  // namespace

TEST(Texto, FiltrarCaracteres) {
  const struct {
    QString wTexto, wExtras, wSubstituto;
    bool wMaiusculas;
    QString wResultado;
  } wCasos[] = {
      {QStringLiteral("Valor total"), QStringLiteral("_"), QStringLiteral("_"), true, QStringLiteral("VALOR_TOTAL")},
      {QStringLiteral("Valor total"), QStringLiteral("_"), QString(), true, QStringLiteral("VALORTOTAL")},
      {QStringLiteral("Valor total"), QStringLiteral("_"), QString(), false, QStringLiteral("Valortotal")},
      {QStringLiteral("Preço"), QString(), QString(), false, QStringLiteral("Preo")},
      {QStringLiteral("Preço"), QStringLiteral("ç"), QString(), false, QStringLiteral("Preço")},
      {QStringLiteral("Preço"), QStringLiteral("Ç"), QString(), false, QStringLiteral("Preo")},
      {QStringLiteral("a-b c"), QStringLiteral("-"), QStringLiteral("<>"), false, QStringLiteral("a-b<>c")},
      {QStringLiteral("data_1"), QStringLiteral("_"), QString(), true, QStringLiteral("DATA_1")},
  };
  // Characters other than ASCII letters, digits and those in wExtras are replaced by wSubstituto,
  // or dropped when it is empty. ç survives only when it is listed itself, since Ç does not cover
  // it. A multi-character substitute is inserted whole.
  for (const auto &c : wCasos)
    EXPECT_EQ(Filtrar_Caracteres(c.wTexto, c.wExtras, c.wSubstituto, c.wMaiusculas), c.wResultado)
        << c.wTexto.toStdString() << " / " << c.wExtras.toStdString();
}

TEST(Texto, FormatarInteiroEReal) {
  // The third argument is the decimal separator and the fourth the thousands one. 1.234.567 is 9
  // characters, padded on the left with 6 spaces to the mask's 15.
  EXPECT_EQ(Formatar_Inteiro(1234567, cInteiro, cVirgula, cPonto), QString(6, u' ') + QStringLiteral("1.234.567"));
  EXPECT_EQ(Formatar_Real(1234.5, cReal, cVirgula, cPonto), QString(14, u' ') + QStringLiteral("1.234,5"));
  // Zero keeps the 0 place and drops the optional decimals: 1 character plus 20 spaces.
  EXPECT_EQ(Formatar_Real(0, cReal, cVirgula, cPonto), QString(20, u' ') + QStringLiteral("0"));
  EXPECT_EQ(Formatar_Real(1234.5, cReal, cVirgula, cPonto).size(), 21);
  // More digits than the mask has places: longer than the mask, never cut.
  EXPECT_EQ(Formatar_Inteiro(Q_INT64_C(12345678901234567), QStringLiteral("#0"), cVirgula, cPonto),
            QStringLiteral("12345678901234567"));  // exact: not through a double
  // Both qint64 extremes format exactly, including the minimum, which is one more in magnitude
  // than the maximum.
  EXPECT_EQ(Formatar_Inteiro(std::numeric_limits<qint64>::max(), cInteiro, cVirgula, cPonto),
            QStringLiteral("9.223.372.036.854.775.807"));
  EXPECT_EQ(Formatar_Inteiro(std::numeric_limits<qint64>::min(), cInteiro, cVirgula, cPonto),
            QStringLiteral("-9.223.372.036.854.775.808"));
  // The result is 6 characters against a 4-character mask, so there is no padding.
  EXPECT_EQ(Formatar_Inteiro(-42, QStringLiteral("0.00"), cVirgula, cPonto), QStringLiteral("-42,00"));
  // The third section is used for zero: "zero" is 4 characters, padded to the mask's 12.
  EXPECT_EQ(Formatar_Inteiro(0, QStringLiteral("#;(#);\"zero\""), cVirgula, cPonto),
            QString(8, u' ') + QStringLiteral("zero"));
  // The second section formats negatives, with the parentheses in place of the minus: 3 characters
  // padded to the mask's 5.
  EXPECT_EQ(Formatar_Inteiro(-5, QStringLiteral("#;(#)"), cVirgula, cPonto), QStringLiteral("  (5)"));
  EXPECT_EQ(Formatar_Inteiro(1234567890123456, cInteiro, cVirgula, cPonto), QStringLiteral("1.234.567.890.123.456"));
  // Only the first character of a separator counts.
  EXPECT_EQ(Formatar_Real(1234.5, QStringLiteral("#,##0.00"), QStringLiteral(",x"), QStringLiteral(" y")),
            QStringLiteral("1 234,50"));
}

TEST(Texto, MasksNegativeValuesAndSections) {
  const struct {
    double wValor;
    const char *wMascara;
    const char *wResultado;  // without the padding
  } wCasos[] = {
      {-1234567, "###,###,###,##0", "-1.234.567"},
      {-0.5, "0.00", "-0,50"},
      {-0.001, "0.00", "0,00"},  // rounds to zero: no minus
      {1.005, "0.##", "1"},      // 1.005 is 1.00499... in binary
      {2.5, "0.#####", "2,5"},
      {0.25, "#.##", ",25"},
      {7, "000", "007"},
      {1234, "00-00", "12-34"},
      {12, "\"R$ \"#,##0.00", "R$ 12,00"},
      {5, "0;(0);zero", "5"},
      {-5, "0;(0);zero", "(5)"},
      {0, "0;(0);zero", "zero"},
      {-5, "0;;zero", "-5"},  // empty negative section: the first, with a minus
      {0, "0;(0);", "0"},     // empty zero section: the first
      {-5, "0;-0 'neg'", "-5 neg"},
      {0.4, "#", ""},
      {123456.789, "#,##0.0", "123.456,8"},
  };
  for (const auto &c : wCasos) {
    const QString wMascara = QString::fromUtf8(c.wMascara);
    EXPECT_EQ(Formatar_Numero(c.wValor, wMascara, u',', u'.'), QString::fromUtf8(c.wResultado))
        << c.wValor << " " << c.wMascara;
    // The padded form is right-aligned in the mask's length when it fits.
    const QString wPreenchido = Formatar_Real(c.wValor, wMascara, cVirgula, cPonto);
    // The width is the mask's length, or the result's when that is longer; for example "0.00" with
    // -0,50 gives 5 against 4, so 5.
    EXPECT_EQ(wPreenchido.size(), std::max<qsizetype>(wMascara.size(), qstrlen(c.wResultado)));
    EXPECT_TRUE(wPreenchido.endsWith(QString::fromUtf8(c.wResultado)));
  }
}

TEST(Texto, EmptySeparatorArguments) {
  TRegional r = TRegional::Pt_BR();
  // The regional decimal separator is set to a dot so the fallback shows in the output.
  r.wSeparador_Decimal = u'.';
  Definir_Regional(r);
  // Empty thousands separator: none; empty decimal separator: the regional one.
  EXPECT_EQ(Formatar_Real(1234.5, cReal, QString(), QString()).trimmed(), QStringLiteral("1234.5"));
}

TEST(Texto, AjustarTexto) {
  // Ajustar_Texto pads with spaces on the right or cuts to the width. A width of zero or less
  // gives an empty string, and a null text gives spaces only.
  EXPECT_EQ(Ajustar_Texto(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
  EXPECT_EQ(Ajustar_Texto(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
  EXPECT_EQ(Ajustar_Texto(QStringLiteral("abc"), 0), QString());
  EXPECT_EQ(Ajustar_Texto(QStringLiteral("abc"), -2), QString());
  EXPECT_EQ(Ajustar_Texto(QString(), 2), QStringLiteral("  "));
}
