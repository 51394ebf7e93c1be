// Number formats: tables of (code, value, text shown) as a spreadsheet program shows them.
#include <gtest/gtest.h>

#include "workbook/render/wb_Formato_Numero.h"

using namespace wb::render;

namespace {

// One row of a format table: format code, number to format, and the exact text expected.
struct TCaso {
  const char *Codigo;
  double Valor;
  const char *Esperado;
};

// The default regional settings, which the cases show use a decimal point, comma thousands and
// English month, day and boolean names.
TRegional_Formato Regional_Ingles() { return {}; }

TRegional_Formato Regional_Brasil() {
  TRegional_Formato r;
  r.Decimal = u',';
  r.Milhar = u'.';
  r.Data_Curta = QStringLiteral("dd/mm/yyyy");
  r.Moeda = QStringLiteral("R$");
  r.Meses = QStringList{"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  r.Meses_Abreviados = QStringList{"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
  r.Dias =
      QStringList{"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"};
  r.Dias_Abreviados = QStringList{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  r.Verdadeiro = QStringLiteral("VERDADEIRO");
  r.Falso = QStringLiteral("FALSO");
  return r;
}

// Compiles each code, formats its number and compares as std::string so a failure prints both
// texts. The message names the code and the value.
void Conferir(const TCaso *wCasos, size_t n, const TRegional_Formato &r) {
  for (size_t i = 0; i < n; ++i) {
    const TCaso &c = wCasos[i];
    const TFormato_Numero f(QString::fromUtf8(c.Codigo));
    const TTexto_Formatado t = f.Formatar(TValor_Formato::De_Numero(c.Valor), r);
    EXPECT_EQ(t.Texto.toStdString(), std::string(c.Esperado)) << "code " << c.Codigo << " value " << c.Valor;
  }
}

}  // namespace

TEST(Formato_Numero, General) {
  // Up to 11 characters fit: 12345678901 stays whole while a twelfth digit switches to six
  // significant digits in scientific form. 99999999999.5 rounds up to 1E+11. An empty code behaves
  // as General.
  const TCaso c[] = {
      {"General", 0, "0"},
      {"General", 1, "1"},
      {"General", -1.5, "-1.5"},
      {"General", 1.0 / 3, "0.333333333"},
      {"General", 2.0 / 3, "0.666666667"},
      {"General", 123456.789012345, "123456.789"},
      {"General", 12345678901, "12345678901"},
      {"General", 123456789012, "1.23457E+11"},
      {"General", 1e20, "1E+20"},
      {"General", 0.0001234567891, "0.000123457"},
      {"General", 0.00001, "0.00001"},
      {"General", 0.000012345678, "1.23457E-05"},
      {"General", 1.5e-10, "1.5E-10"},
      {"General", 1e-300, "1E-300"},
      {"General", 0.1 + 0.2, "0.3"},
      {"General", 99999999999.5, "1E+11"},
      {"", 42, "42"},
  };
  Conferir(c, std::size(c), Regional_Ingles());
}

TEST(Formato_Numero, FixedDecimalsThousandsPercentScientific) {
  // Halves round away from zero (2.5 to 3, -2.5 to -3). 2.675 and 1.005 also round up even though
  // their doubles lie just below. A trailing comma divides by 1000: 1234567 becomes 1234.567,
  // shown as 1,235. "_)" adds a space, "?" pads with spaces, "##0.0E+0" keeps exponents multiple
  // of 3, and "E-" omits the plus sign.
  const TCaso c[] = {
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", -0.001, "-0.00"},
      {"#,##0", 1234567.4, "1,234,567"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0", 999.5, "1,000"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1."},
      {"0.0#", 1.25, "1.25"},
      {"0.0#", 1.2, "1.2"},
      {"#", 0, ""},
      {"000", 7, "007"},
      {"00000", 1234567, "1234567"},
      {"???.??", 1.5, "  1.5 "},
      {"#,##0,", 1234567, "1,235"},
      {"0.0,,", 1234567, "1.2"},
      {"0%", 0.256, "26%"},
      {"0.00%", -0.0125, "-1.25%"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E-00", 12345, "1.23E04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 0.012345, "12.3E-3"},
      {"00.00E+00", 12345, "12.35E+03"},
      {"000-000", 123456, "123-456"},
      {"\"Total: \"0.00", 3, "Total: 3.00"},
      {"0\" kg\"", 12, "12 kg"},
      {"\\$0.00", 5, "$5.00"},
      {"$#,##0.00", -1234.5, "-$1,234.50"},
      {"[$R$-416] #,##0.00", 10, "R$ 10.00"},
      {"0.00_)", 1, "1.00 "},
  };
  Conferir(c, std::size(c), Regional_Ingles());
}

TEST(Formato_Numero, Fractions) {
  const TCaso c[] = {
      {"# ?/?", 1.5, "1 1/2"},
      {"# ?/?", 0.75, " 3/4"},
      {"# ?\?/?\?", 3.14159, "3 14/99"},
      {"# ?\?/?\?", 0.333333333, "  1/3 "},
      {"?/?", 1.5, "3/2"},
      {"# ?/8", 2.3, "2 2/8"},
      {"# ?/?", 3, "3    "},
      {"# ?/?", 2.99, "3    "},
  };
  Conferir(c, std::size(c), Regional_Ingles());
}

TEST(Formato_Numero, SectionsConditionsAndColours) {
  // A second section formats negatives without a minus of its own. A third formats zero, and an
  // empty section shows nothing. A value failing a section's condition falls to the next section,
  // which here keeps the minus for -5.
  const TCaso c[] = {
      {"0.00;(0.00)", -3, "(3.00)"},
      {"0.00;(0.00)", 0, "0.00"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"0;-0;\"zero\"", -4, "-4"},
      {"0;;", -4, ""},
      {"[>100]\"big\";[<=100]\"small\"", 150, "big"},
      {"[>100]\"big\";[<=100]\"small\"", 50, "small"},
      {"[<=9999999]###-####;(###) ###-####", 5551234, "555-1234"},
      {"[<=9999999]###-####;(###) ###-####", 8005551234, "(800) 555-1234"},
      {"[>=1000]#,##0;0", -5, "-5"},
      {"#,##0 ;(#,##0)", -1234, "(1,234)"},
  };
  Conferir(c, std::size(c), Regional_Ingles());

  // The colour applies only when its section is chosen: -2 gets red, 2 gets none.
  const TFormato_Numero f(QStringLiteral("0.00;[Red]-0.00"));
  const TTexto_Formatado n = f.Formatar(TValor_Formato::De_Numero(-2), Regional_Ingles());
  EXPECT_EQ(n.Texto, QStringLiteral("-2.00"));
  ASSERT_TRUE(n.Cor.has_value());
  EXPECT_EQ(*n.Cor, 0xFF0000u);
  EXPECT_FALSE(f.Formatar(TValor_Formato::De_Numero(2), Regional_Ingles()).Cor.has_value());

  const TTexto_Formatado p = TFormato_Numero(QStringLiteral("[Color10]0")).Formatar(TValor_Formato::De_Numero(1), {});
  ASSERT_TRUE(p.Cor.has_value());
  EXPECT_EQ(*p.Cor, 0x008000u);
  const TTexto_Formatado b = TFormato_Numero(QStringLiteral("[BLUE]0")).Formatar(TValor_Formato::De_Numero(1), {});
  EXPECT_EQ(b.Cor.value_or(0), 0x0000FFu);
}

TEST(Formato_Numero, DatesAndTimes) {
  // 45000.75 is 2023-03-15 18:00; 1 is 1900-01-01; 60 is the fictitious 1900-02-29; 0 is 1899-12-31 and the
  // serials below it count back from 1899-12-30, as openpyxl and LibreOffice read them.
  const TCaso c[] = {
      {"yyyy-mm-dd", 45000.75, "2023-03-15"},
      {"d/m/yy", 45000.75, "15/3/23"},
      {"dd/mm/yyyy hh:mm", 45000.75, "15/03/2023 18:00"},
      {"ddd, mmm d", 45000, "Wed, Mar 15"},
      {"dddd, mmmm dd, yyyy", 45000, "Wednesday, March 15, 2023"},
      {"mmmmm", 45000, "M"},
      {"yyyy-mm-dd", 1, "1900-01-01"},
      {"yyyy-mm-dd", 60, "1900-02-29"},
      {"yyyy-mm-dd", 61, "1900-03-01"},
      {"dd/mm/yyyy", 0, "31/12/1899"},
      {"dd/mm/yyyy", -1, "29/12/1899"},
      {"dd/mm/yyyy hh:mm", -18095 + 0.75, "15/06/1850 18:00"},
      {"dddd, d mmmm yyyy", -18095, "Saturday, 15 June 1850"},
      {"dddd", 0, "Sunday"},
      {"yyyy-mm-dd", -693593, "0001-01-01"},
      {"yyyy-mm-dd", -693594, "#"},
      {"[h]:mm", -0.5, "#"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm:ss am/pm", 0.25, "6:00:00 AM"},
      {"h:mm A/P", 0.5, "12:00 P"},
      {"hh:mm:ss", 0.999999, "00:00:00"},
      {"hh:mm", 0.5 + 1.0 / 1440 * 0.6, "12:00"},
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[mm]:ss", 0.0625, "90:00"},
      {"[ss]", 0.001, "86"},
      {"mm:ss.00", 1.0 / 86400 * 61.257, "01:01.26"},
      {"h:mm:ss.000", 0.5 + 0.0006 / 86400, "12:00:00.001"},
      {"m", 45000, "3"},
      {"h\"h\"m", 0.5 + 5.0 / 1440, "12h5"},
      {"mm:ss", 0.5 + 7.0 / 1440, "07:00"},
      {"d-mmm-yy", 45000, "15-Mar-23"},
  };
  Conferir(c, std::size(c), Regional_Ingles());
  const TFormato_Numero f(QStringLiteral("yyyy"));
  // A date out of range is reported through the Cerquilhas flag as well as the text.
  EXPECT_TRUE(f.Formatar(TValor_Formato::De_Numero(-1e7), {}).Cerquilhas);
  EXPECT_TRUE(f.E_Data());
  EXPECT_FALSE(TFormato_Numero(QStringLiteral("0.00")).E_Data());

  TRegional_Formato r1904;
  // With the 1904 date system, serial 0 is 1904-01-01.
  r1904.Data_1904 = true;
  EXPECT_EQ(TFormato_Numero(QStringLiteral("yyyy-mm-dd")).Formatar(TValor_Formato::De_Numero(0), r1904).Texto,
            QStringLiteral("1904-01-01"));
}

TEST(Formato_Numero, RegionalSeparatorsAndNames) {
  // The regional settings supply the separators, the month and day names, and the decimal comma in
  // fractions of a second ("12:00:00,0").
  const TCaso c[] = {
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"0.00%", 0.5, "50,00%"},
      {"General", 1.25, "1,25"},
      {"General", 1.5e20, "1,5E+20"},
      {"dd/mm/yyyy", 45000, "15/03/2023"},
      {"dddd, d \"de\" mmmm \"de\" yyyy", 45000, "quarta-feira, 15 de março de 2023"},
      {"mmm/yy", 45000, "mar/23"},
      {"hh:mm:ss.0", 0.5, "12:00:00,0"},
  };
  Conferir(c, std::size(c), Regional_Brasil());
  TRegional_Formato r = Regional_Brasil();
  // The regional date and time separators replace "/" and ":" from the code: 45000.5 becomes
  // "15-03-2023 12.00".
  r.Data = u'-';
  r.Hora = u'.';
  EXPECT_EQ(TFormato_Numero(QStringLiteral("dd/mm/yyyy hh:mm")).Formatar(TValor_Formato::De_Numero(45000.5), r).Texto,
            QStringLiteral("15-03-2023 12.00"));
}

// Text uses the fourth section when there is one and otherwise passes through unchanged. Booleans
// take the regional TRUE and FALSE, errors pass unchanged, "@" shows a number as General, and an
// empty value gives an empty text.
TEST(Formato_Numero, TextBooleansAndErrors) {
  const TRegional_Formato r = Regional_Ingles();
  struct {
    const char *Codigo;
    TValor_Formato Valor;
    const char *Esperado;
  } c[] = {
      {"@", TValor_Formato::De_Texto("abc"), "abc"},
      {"\"Name: \"@", TValor_Formato::De_Texto("Ana"), "Name: Ana"},
      {"0.00", TValor_Formato::De_Texto("12x"), "12x"},
      {"0;-0;0;\"<\"@\">\"", TValor_Formato::De_Texto("t"), "<t>"},
      {"General", TValor_Formato::De_Booleano(true), "TRUE"},
      {"0.00", TValor_Formato::De_Booleano(false), "FALSE"},
      {"0.00", TValor_Formato::De_Erro("#DIV/0!"), "#DIV/0!"},
      {"@", TValor_Formato::De_Numero(12.5), "12.5"},
      {"General", TValor_Formato(), ""},
  };
  for (const auto &k : c)
    EXPECT_EQ(TFormato_Numero(QString::fromUtf8(k.Codigo)).Formatar(k.Valor, r).Texto.toStdString(),
              std::string(k.Esperado))
        << k.Codigo;
  // The numeric code "0" still shows a boolean as its regional name.
  EXPECT_EQ(TFormato_Numero(QStringLiteral("0")).Formatar(TValor_Formato::De_Booleano(true), Regional_Brasil()).Texto,
            QStringLiteral("VERDADEIRO"));
}

TEST(Formato_Numero, FillCharacter) {
  // The "*" fill character is kept out of Texto: its position is recorded instead. In " 1,234.50 "
  // that position is 1, after the space from "_(". In "7" it is 1, after the digit.
  const TTexto_Formatado t =
      TFormato_Numero(QStringLiteral("_(* #,##0.00_)")).Formatar(TValor_Formato::De_Numero(1234.5), Regional_Ingles());
  EXPECT_EQ(t.Texto, QStringLiteral(" 1,234.50 "));
  EXPECT_EQ(t.Posicao_Preenchimento, 1);
  EXPECT_EQ(t.Preenchimento, QChar(u' '));
  const TTexto_Formatado d = TFormato_Numero(QStringLiteral("0*-")).Formatar(TValor_Formato::De_Numero(7), {});
  EXPECT_EQ(d.Texto, QStringLiteral("7"));
  EXPECT_EQ(d.Posicao_Preenchimento, 1);
  EXPECT_EQ(d.Preenchimento, QChar(u'-'));
}

TEST(Formato_Numero, BuiltInTable) {
  // Built-in ids turn into codes that use the regional currency and separators. Id 47 shows 61.5
  // seconds as minutes, seconds and tenths: "0101,5".
  const TRegional_Formato r = Regional_Brasil();
  struct {
    int Id;
    double Valor;
    const char *Esperado;
  } c[] = {
      {0, 1.5, "1,5"},
      {1, 1.5, "2"},
      {2, 1.5, "1,50"},
      {3, 1234, "1.234"},
      {4, 1234, "1.234,00"},
      {5, -12, "(R$12)"},
      {7, 12, "R$12,00 "},
      {9, 0.5, "50%"},
      {10, 0.5, "50,00%"},
      {11, 1234, "1,23E+03"},
      {12, 1.25, "1 1/4"},
      {14, 45000, "15/03/2023"},
      {15, 45000, "15-mar-23"},
      {16, 45000, "15-mar"},
      {17, 45000, "mar-23"},
      {18, 0.5, "12:00 PM"},
      {20, 0.5, "12:00"},
      {21, 0.5, "12:00:00"},
      {22, 45000.5, "15/03/2023 12:00"},
      {37, -5, "(5)"},
      {38, 5, "5 "},
      {39, -5, "(5,00)"},
      {45, 0.5 + 61.0 / 86400, "01:01"},
      {46, 2, "48:00:00"},
      {47, 61.5 / 86400, "0101,5"},
      {48, 1234, "1,2E+3"},
      {49, 3, "3"},
  };
  for (const auto &k : c) {
    const QString wCodigo = Codigo_Formato_Interno(k.Id, r);
    ASSERT_FALSE(wCodigo.isEmpty()) << k.Id;
    EXPECT_EQ(TFormato_Numero(wCodigo).Formatar(TValor_Formato::De_Numero(k.Valor), r).Texto.toStdString(),
              std::string(k.Esperado))
        << "id " << k.Id << " code " << wCodigo.toStdString();
  }
  // Id 23 and id 50 have no built-in code.
  EXPECT_TRUE(Codigo_Formato_Interno(23, r).isEmpty());
  EXPECT_TRUE(Codigo_Formato_Interno(50, r).isEmpty());
  // Id 44 shows zero with a dash rather than digits.
  const TTexto_Formatado a = TFormato_Numero(Codigo_Formato_Interno(44, r)).Formatar(TValor_Formato::De_Numero(0), r);
  EXPECT_TRUE(a.Texto.contains(u'-')) << a.Texto.toStdString();
}

TEST(Formato_Numero, GeneralShortensToWidth) {
  const TRegional_Formato r;
  // Decimals are cut to the width (1/3 in 5 characters gives "0.333"). A whole number too wide for
  // its width goes scientific.
  EXPECT_EQ(Formatar_Geral(1.0 / 3, r, 5), QStringLiteral("0.333"));
  EXPECT_EQ(Formatar_Geral(123456789, r, 6), QStringLiteral("1E+08"));
  EXPECT_EQ(Formatar_Geral(-1234.5678, r, 6), QStringLiteral("-1234.6"));
  // whole numbers: their digits up to the width, then the scientific form
  const struct {
    double Valor;
    int Largura;
    const char *Esperado;
  } c[] = {{7, 1, "7"},
           {10, 1, "1E+01"},
           {-12345, 5, "-12345"},
           {123456, 5, "1E+05"},
           {99999999999, 11, "99999999999"},
           {100000000000, 11, "1E+11"},
           {999999999999999, 15, "999999999999999"},
           {1e15, 15, "1E+15"},
           {4503599627370497, 16, "4503599627370500"},
           {-0.0, 3, "0"}};
  for (const auto &k : c)
    EXPECT_EQ(Formatar_Geral(k.Valor, r, k.Largura).toStdString(), k.Esperado) << k.Valor << " in " << k.Largura;
}

TEST(Formato_Numero, MalformedCodesDoNotCrash) {
  // Unclosed brackets and quotes, stray escapes, too many sections and bad conditions, each
  // formatted with extreme numbers and a text. Only the absence of a crash is checked.
  const char *c[] = {"[",  "\"open", "0.00;;;;;;;", "\\", "*",      "_",          "[Color99]0",  "[<abc]0",
                     "E+", "0/",     "/0",          "[h", "yyyy\"", "#,##0.00E+", "?/?????????", "[>1]0;[<2]0"};
  for (const char *k : c) {
    const TFormato_Numero f(QString::fromUtf8(k));
    for (double v : {0.0, 1.5, -2.25, 1e300, -1e-300}) (void)f.Formatar(TValor_Formato::De_Numero(v), {});
    (void)f.Formatar(TValor_Formato::De_Texto("x"), {});
  }
  SUCCEED();
}

TEST(Formato_Numero, CacheReturnsTheSameCompiledFormat) {
  TCache_Formatos c;
  // The cache hands back a reference to the same compiled format for an equal code and a different
  // one for another code.
  const TFormato_Numero &a = c.Obter(QStringLiteral("0.00"));
  EXPECT_EQ(&a, &c.Obter(QStringLiteral("0.00")));
  EXPECT_NE(&a, &c.Obter(QStringLiteral("0.0")));
  EXPECT_EQ(Cor_Paleta(10), 0xFF0000u);
  // A palette index past the table gives 0.
  EXPECT_EQ(Cor_Paleta(99), 0u);
}
