// Limits and initial values of report parameters, date macros and list choices.
#include <gtest/gtest.h>

#include "definicao/kv_Parametros_Valores.h"

namespace {

// Starts from the Pt_BR settings and replaces only the date and decimal separators. wPontos uses
// '.' for both, so date and number parsing can be told apart from wBrasil.
TRegional Regional_Teste(QChar wData, QChar wDecimal) {
  TRegional r = TRegional::Pt_BR();
  r.wSeparador_Data = wData;
  r.wSeparador_Decimal = wDecimal;
  return r;
}
const TRegional wBrasil = Regional_Teste(u'/', u',');
const TRegional wPontos = Regional_Teste(u'.', u'.');

// One Retorna_Limite row. Dates are written year/month/day with the regional separator and shown
// day first, so with wBrasil "2023/01/15" shows as "15/01/2023". A date written with the wrong
// separator, or in day-first order, cannot be read.
struct TCaso_Limite {
  const char *wNome;
  qint32 wTipo;
  QString wValor;
  TRegional wFormato;
  QString wTexto;     // expected text
  QVariant wRetorno;  // expected value; invalid = left unchanged
};
// gtest prints only the case name on failure, not the raw bytes of the struct.
void PrintTo(const TCaso_Limite &c, std::ostream *wSaida) { *wSaida << c.wNome; }

class Limites : public testing::TestWithParam<TCaso_Limite> {};

// The output variant starts as the string "antes". A case with an invalid wRetorno requires it to
// stay that way; otherwise both the meta type and the value must match, so qint32 10 and double
// 10.0 count as different.
TEST_P(Limites, TextoEValor) {
  const TCaso_Limite &c = GetParam();
  const QVariant wAntes(QStringLiteral("antes"));
  QVariant wRetorno = wAntes;
  EXPECT_EQ(Retorna_Limite(c.wTipo, c.wValor, wRetorno, c.wFormato), c.wTexto);
  if (!c.wRetorno.isValid()) {
    EXPECT_EQ(wRetorno, wAntes);
  } else {
    EXPECT_EQ(wRetorno.metaType(), c.wRetorno.metaType());
    EXPECT_EQ(wRetorno, c.wRetorno);
  }
}

// Integer -2147483640 and date 1900/01/01 act as sentinels. Unreadable or overflowing input stores
// the sentinel, and any value at or below it (-2147483648, 1899/12/31) is stored but shown as
// empty text. Numbers must use the regional decimal separator, so "2.5" fails under wBrasil, and
// exponents are shown in upper case ("1,5E-7"). Blank input, check box (4), list (5) and unknown
// types (7) leave the value unchanged and give empty text.
INSTANTIATE_TEST_SUITE_P(
    Retorna_Limite, Limites,
    testing::Values(
        TCaso_Limite{"BlankText", 0, "   ", wBrasil, "", {}}, TCaso_Limite{"BlankDate", 1, " \t ", wBrasil, "", {}},
        TCaso_Limite{"TextKeepsBlanks", 0, "  abc ", wBrasil, "  abc ", QVariant(QStringLiteral("  abc "))},
        TCaso_Limite{"IntegerUnreadable", 2, "abc", wBrasil, "", QVariant(qint32(-2147483640))},
        TCaso_Limite{"IntegerSentinel", 2, "-2147483640", wBrasil, "", QVariant(qint32(-2147483640))},
        TCaso_Limite{"IntegerMinimum", 2, "-2147483648", wBrasil, "", QVariant(qint32(-2147483648))},
        TCaso_Limite{"IntegerAboveSentinel", 2, "-2147483639", wBrasil, "-2147483639", QVariant(qint32(-2147483639))},
        TCaso_Limite{"IntegerPlain", 2, " 10 ", wBrasil, "10", QVariant(qint32(10))},
        TCaso_Limite{"IntegerOverflow", 2, "2147483648", wBrasil, "", QVariant(qint32(-2147483640))},
        TCaso_Limite{"NumberSentinel", 3, "-2147483640", wBrasil, "", QVariant(-2147483640.0)},
        TCaso_Limite{"NumberComma", 3, "2,5", wBrasil, "2,5", QVariant(2.5)},
        TCaso_Limite{"NumberDotWithComma", 3, "2.5", wBrasil, "", QVariant(-2147483640.0)},
        TCaso_Limite{"NumberDot", 3, "2.5", wPontos, "2.5", QVariant(2.5)},
        TCaso_Limite{"NumberWhole", 3, "1000", wBrasil, "1000", QVariant(1000.0)},
        TCaso_Limite{"NumberSmall", 3, "0,00001", wBrasil, "0,00001", QVariant(0.00001)},
        TCaso_Limite{"NumberTiny", 3, "1,5e-7", wBrasil, "1,5E-7", QVariant(1.5e-7)},
        TCaso_Limite{"NumberHuge", 3, "1e20", wBrasil, "1E20", QVariant(1e20)},
        TCaso_Limite{"NumberNegative", 3, "-0,25", wBrasil, "-0,25", QVariant(-0.25)},
        TCaso_Limite{"DateShownDayFirst", 1, "2023/01/15", wBrasil, "15/01/2023", QVariant(QDate(2023, 1, 15))},
        TCaso_Limite{"DateRegionalSeparator", 1, "2023.01.15", wPontos, "15.01.2023", QVariant(QDate(2023, 1, 15))},
        TCaso_Limite{"DateWrongSeparator", 1, "2023/01/15", wPontos, "", QVariant(QDate(1900, 1, 1))},
        TCaso_Limite{"DateSentinel", 1, "1900/01/01", wBrasil, "", QVariant(QDate(1900, 1, 1))},
        TCaso_Limite{"DateBeforeSentinel", 1, "1899/12/31", wBrasil, "", QVariant(QDate(1899, 12, 31))},
        TCaso_Limite{"DateUnreadable", 1, "15/01/2023", wBrasil, "", QVariant(QDate(1900, 1, 1))},
        TCaso_Limite{"DateInvalidDay", 1, "2023/02/30", wBrasil, "", QVariant(QDate(1900, 1, 1))},
        TCaso_Limite{"CheckBoxHasNoLimit", 4, "1", wBrasil, "", {}},
        TCaso_Limite{"ListHasNoLimit", 5, "A", wBrasil, "", {}}, TCaso_Limite{"UnknownType", 7, "1", wBrasil, "", {}}),
    [](const testing::TestParamInfo<TCaso_Limite> &i) { return std::string(i.param.wNome); });

// Expected date, or nullopt when Macro_Data rejects the macro.
struct TCaso_Macro {
  const char *wNome;
  QString wMacro;
  QDate wHoje;
  std::optional<QDate> wData;
};
void PrintTo(const TCaso_Macro &c, std::ostream *wSaida) { *wSaida << c.wNome; }

class Macros : public testing::TestWithParam<TCaso_Macro> {};

// Each macro is checked twice: once directly, and once as the initial value of a date field (type
// 1), where a rejected macro must give no value at all.
TEST_P(Macros, DataCalculada) {
  const TCaso_Macro &c = GetParam();
  EXPECT_EQ(Macro_Data(c.wMacro, c.wHoje), c.wData);
  // As an initial value of a date field the macro gives the same date, or leaves the field.
  const std::optional<QVariant> wInicial = Valor_Inicial(1, c.wMacro, {}, {}, c.wHoje, wBrasil, {});
  if (c.wData) {
    ASSERT_TRUE(wInicial.has_value());
    EXPECT_EQ(wInicial->toDate(), *c.wData);
  } else {
    EXPECT_FALSE(wInicial.has_value());
  }
}

// 15 March 2024 falls in a leap year; 30 April 2023 is the end of a 30-day month.
const QDate w15Mar(2024, 3, 15);
const QDate w30Abr(2023, 4, 30);

// A base D (today), P (first of month) or U/Ú (last of month) is followed by ".DIA", in any case.
// An optional + or -, a unit D, M or A, and a positive count can follow. Only the first ten count
// characters are read. Month and year shifts clip the day to the target month, and the base is
// taken before the shift, so U.DIA+M1 from 30 April gives 30 May. Zero, negative, unreadable or
// out-of-range counts reject the macro.
INSTANTIATE_TEST_SUITE_P(
    Macro_Data, Macros,
    testing::Values(TCaso_Macro{"Today", "D.DIA", w15Mar, w15Mar},
                    TCaso_Macro{"TodayLowerCase", "d.dia", w15Mar, w15Mar},
                    TCaso_Macro{"FirstDay", "P.DIA", w15Mar, QDate(2024, 3, 1)},
                    TCaso_Macro{"LastDay", "U.DIA", w15Mar, QDate(2024, 3, 31)},
                    TCaso_Macro{"LastDayAccent", "Ú.DIA", w15Mar, QDate(2024, 3, 31)},
                    TCaso_Macro{"LastDayAccentLower", "ú.dia", w15Mar, QDate(2024, 3, 31)},
                    TCaso_Macro{"LastDayLeapFebruary", "U.DIA", QDate(2024, 2, 10), QDate(2024, 2, 29)},
                    TCaso_Macro{"WeekAhead", "D.DIA+D7", w15Mar, QDate(2024, 3, 22)},
                    TCaso_Macro{"DaysBackAcrossYear", "D.DIA-D20", QDate(2024, 1, 5), QDate(2023, 12, 16)},
                    TCaso_Macro{"PreviousMonthFirst", "P.DIA-M1", w15Mar, QDate(2024, 2, 1)},
                    TCaso_Macro{"LastDayYearAgo", "U.DIA-A1", QDate(2024, 2, 10), QDate(2023, 2, 28)},
                    TCaso_Macro{"MonthEndClipped", "U.DIA+M1", w30Abr, QDate(2023, 5, 30)},
                    TCaso_Macro{"DayClippedToShortMonth", "D.DIA+M1", QDate(2023, 1, 31), QDate(2023, 2, 28)},
                    TCaso_Macro{"DayClippedLeapYear", "D.DIA-A1", QDate(2024, 2, 29), QDate(2023, 2, 28)},
                    TCaso_Macro{"MonthsAcrossYears", "D.DIA+M14", w15Mar, QDate(2025, 5, 15)},
                    TCaso_Macro{"MonthsBackAcrossYears", "D.DIA-M15", w15Mar, QDate(2022, 12, 15)},
                    TCaso_Macro{"YearsAhead", "P.DIA+A2", w15Mar, QDate(2026, 3, 1)},
                    TCaso_Macro{"AccentBaseShift", "Ú.DIA-D1", w15Mar, QDate(2024, 3, 30)},
                    TCaso_Macro{"CountOfTenCharacters", "D.DIA+D0000000007", w15Mar, QDate(2024, 3, 22)},
                    TCaso_Macro{"AfterTenCharactersIgnored", "D.DIA+D0000000007XYZ", w15Mar, QDate(2024, 3, 22)},
                    TCaso_Macro{"ZeroCount", "D.DIA+D0", w15Mar, std::nullopt},
                    TCaso_Macro{"NegativeCount", "D.DIA+D-3", w15Mar, std::nullopt},
                    TCaso_Macro{"BadUnit", "D.DIA+X1", w15Mar, std::nullopt},
                    TCaso_Macro{"BadSign", "D.DIA*D1", w15Mar, std::nullopt},
                    TCaso_Macro{"BadBase", "X.DIA+D1", w15Mar, std::nullopt},
                    TCaso_Macro{"BadWord", "D.DAY+D1", w15Mar, std::nullopt},
                    TCaso_Macro{"NoCount", "D.DIA+D", w15Mar, std::nullopt},
                    TCaso_Macro{"UnreadableCount", "D.DIA+D7X", w15Mar, std::nullopt},
                    TCaso_Macro{"PlainDate", "2023/01/15", w15Mar, std::nullopt},
                    TCaso_Macro{"YearsOutOfRange", "D.DIA+A2000000000", w15Mar, std::nullopt},
                    TCaso_Macro{"DaysOutOfRange", "D.DIA-D2000000000", w15Mar, std::nullopt}),
    [](const testing::TestParamInfo<TCaso_Macro> &i) { return std::string(i.param.wNome); });

// Wraps the chosen list text in brackets, so the list cases show that Valor_Inicial passes its
// result through the function given as its last argument.
QString Marcar(const QString &wTexto) { return "[" + wTexto + "]"; }

// Shown and returned list lines are passed as whole texts split by line breaks; wEsperado is
// nullopt when the field must be left alone.
struct TCaso_Inicial {
  const char *wNome;
  qint32 wTipo;
  QString wValor;
  QString wValores_Lista;
  QString wResultado_Lista;
  std::optional<QVariant> wEsperado;
};
void PrintTo(const TCaso_Inicial &c, std::ostream *wSaida) { *wSaida << c.wNome; }

class Iniciais : public testing::TestWithParam<TCaso_Inicial> {};

// Presence must agree before anything else; then the meta type is compared, so qint32 0 and double
// 0.0 count as different answers.
TEST_P(Iniciais, ValorDoCampo) {
  const TCaso_Inicial &c = GetParam();
  const std::optional<QVariant> wValor =
      Valor_Inicial(c.wTipo, c.wValor, c.wValores_Lista, c.wResultado_Lista, w15Mar, wBrasil, Marcar);
  ASSERT_EQ(wValor.has_value(), c.wEsperado.has_value());
  if (wValor) {
    EXPECT_EQ(wValor->metaType(), c.wEsperado->metaType());
    EXPECT_EQ(*wValor, *c.wEsperado);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Valor_Inicial, Iniciais,
    testing::Values(
        TCaso_Inicial{"EmptyLeavesField", 0, "   ", "", "", std::nullopt},
        TCaso_Inicial{"TextTrimmedCaseKept", 0, "  abc Def ", "", "", QVariant(QStringLiteral("abc Def"))},
        TCaso_Inicial{"DateMacro", 1, "d.dia+d1", "", "", QVariant(QDate(2024, 3, 16))},
        TCaso_Inicial{"DatePlainStoresNothing", 1, "2023/01/15", "", "", std::nullopt},
        TCaso_Inicial{"Integer", 2, " 42 ", "", "", QVariant(qint32(42))},
        TCaso_Inicial{"IntegerUnreadableIsZero", 2, "4x", "", "", QVariant(qint32(0))},
        TCaso_Inicial{"NumberRegional", 3, "2,75", "", "", QVariant(2.75)},
        TCaso_Inicial{"NumberUnreadableIsZero", 3, "2.75", "", "", QVariant(0.0)},
        TCaso_Inicial{"CheckSim", 4, "sim", "", "", QVariant(false)},
        TCaso_Inicial{"CheckVerdadeiro", 4, "verdadeiro", "", "", QVariant(true)},
        TCaso_Inicial{"CheckOn", 4, "On", "", "", QVariant(true)},
        TCaso_Inicial{"CheckCheck", 4, "check", "", "", QVariant(true)},
        TCaso_Inicial{"CheckOne", 4, "1", "", "", QVariant(true)},
        TCaso_Inicial{"CheckV", 4, "v", "", "", QVariant(true)},
        TCaso_Inicial{"CheckZero", 4, "0", "", "", QVariant(false)},
        TCaso_Inicial{"ListByPosition", 5, "1", "Sim\r\nNão", "S\r\nN", QVariant(QStringLiteral("[Não]"))},
        TCaso_Inicial{"ListByReturned", 5, "N", "Sim\r\nNão", "S\r\nN", QVariant(QStringLiteral("[Não]"))},
        TCaso_Inicial{"ListReturnedWins", 5, "A", "A\r\nB", "B\r\nA", QVariant(QStringLiteral("[B]"))},
        TCaso_Inicial{"ListByShown", 5, "Não", "Sim\r\nNão", "S\r\nN", QVariant(QStringLiteral("[Não]"))},
        TCaso_Inicial{"ListCaseSensitive", 5, "não", "Sim\r\nNão", "S\r\nN", std::nullopt},
        TCaso_Inicial{"ListPositionPastResults", 5, "2", "A\r\nB\r\nC", "1\r\n2", QVariant(QStringLiteral("[B]"))},
        TCaso_Inicial{"ListShortResultsShownLine", 5, "C", "A\r\nB\r\nC", "1\r\n2", QVariant(QStringLiteral("[C]"))},
        TCaso_Inicial{"ListNotFound", 5, "Z", "A\r\nB", "1\r\n2", std::nullopt},
        TCaso_Inicial{"ListLfLines", 5, "y", "X\nY\n", "x\ny\n", QVariant(QStringLiteral("[Y]"))},
        TCaso_Inicial{"UnknownType", 7, "abc", "", "", std::nullopt}),
    [](const testing::TestParamInfo<TCaso_Inicial> &i) { return std::string(i.param.wNome); });

// On a plain list, "<" gives the first line and ">" the last; any other value gives the first line
// it prefixes, case-sensitively. An empty list gives a null QString for both.
TEST(Lista_Consulta, EscolheAPrimeiraColuna) {
  const QStringList wLinhas = {"Ana", "Joana", "João", "José", "Zé"};
  struct {
    QString wValor;
    QString wEsperado;
  } const wCasos[] = {
      {"<", "Ana"}, {">", "Zé"}, {"Jo", "Joana"}, {"Jos", "José"}, {"jo", ""}, {"Xavier", ""}, {"João", "João"},
  };
  for (const auto &c : wCasos)
    EXPECT_EQ(Resolver_Lista_Consulta(c.wValor, wLinhas), c.wEsperado) << c.wValor.toStdString();
  EXPECT_EQ(Resolver_Lista_Consulta("<", {}), QString());
  EXPECT_EQ(Resolver_Lista_Consulta(">", {}), QString());
}

// Lines split on \r\n, a lone \r or a lone \n. One trailing break adds no empty line, so "\r\n"
// gives one empty line and "" gives none.
TEST(Linhas_Texto, SeparaComoUmaListaDeTextos) {
  EXPECT_EQ(Linhas_Texto(""), QStringList());
  EXPECT_EQ(Linhas_Texto("a"), QStringList({"a"}));
  EXPECT_EQ(Linhas_Texto("a\r\nb\r\n"), QStringList({"a", "b"}));
  EXPECT_EQ(Linhas_Texto("a\rb\nc"), QStringList({"a", "b", "c"}));
  EXPECT_EQ(Linhas_Texto("a\r\n\r\nb"), QStringList({"a", "", "b"}));
  EXPECT_EQ(Linhas_Texto("\r\n"), QStringList({""}));
}

}  // namespace
