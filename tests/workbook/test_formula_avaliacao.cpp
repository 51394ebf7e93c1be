// Evaluation of formulas: operators, type rules, references, names and every supported function.
#include <gtest/gtest.h>

#include <cmath>

#include "workbook/formula/wb_Celulas_Memoria.h"
#include "workbook/formula/wb_Formula.h"

using namespace wb;

namespace {

using TTipo = TValor_Formula::TTipo;
using TEstado = TAvaliacao_Formula::TEstado;

TValor_Formula N(double v) { return TValor_Formula::Numero(v); }
TValor_Formula T(const char16_t *w) { return TValor_Formula::Texto(QString::fromUtf16(w)); }
TValor_Formula L(bool v) { return TValor_Formula::Logico(v); }
TValor_Formula E(TErro_Formula e) { return TValor_Formula::Erro(e); }

// Renders a value only for failure messages: numbers use 17 significant digits so two doubles that
// differ in the last bit print differently, and text is quoted so an empty text is not confused
// with an empty value.
std::string Texto(const TValor_Formula &v) {
  switch (v.wTipo) {
    case TTipo::Vazio:
      return "(vazio)";
    case TTipo::Numero:
      return QString::number(v.wNumero, 'g', 17).toStdString();
    case TTipo::Texto:
      return '"' + v.wTexto.toStdString() + '"';
    case TTipo::Logico:
      // A logical keeps its flag in wNumero, where any nonzero value reads as TRUE.
      return v.wNumero != 0 ? "TRUE" : "FALSE";
    case TTipo::Erro:
      return Texto_Erro(v.wErro).toStdString();
  }
  return {};
}

// Numbers match exactly or within 1e-12 of the expected value b; for example, b = 2.5 accepts
// 2.5000000000001 because the gap of 1e-13 is under 2.5e-12. The exact test comes first so that an
// expected 0, which leaves no tolerance, still matches a computed 0; every other kind uses
// operator==.
bool Iguais(const TValor_Formula &a, const TValor_Formula &b) {
  if (a.wTipo == TTipo::Numero && b.wTipo == TTipo::Numero)
    return a.wNumero == b.wNumero || std::fabs(a.wNumero - b.wNumero) <= 1e-12 * std::fabs(b.wNumero);
  return a == b;
}

// One formula and the value it must give when evaluated on the fixture's sheet.
struct TCaso {
  const char16_t *wFormula;
  TValor_Formula wEsperado;
};

// The sheet every case reads: numbers, text, empties, a logical, an error, criteria data and SUBTOTAL rows.
class Formula_Avaliacao : public ::testing::Test {
 protected:
  // c is the in-memory store that formulas read, o holds the clock and the step limit, and f is
  // the sheet each formula is evaluated on.
  TCelulas_Memoria c;
  TOpcoes_Formula o;
  const QString f = QStringLiteral("Folha");

  // A5 is left unset, so A1:A7 mixes numbers, text, an empty cell, a logical and numeric text,
  // which is the mix the aggregate and criteria cases rely on.
  void SetUp() override {
    c.Definir(f, "A1", N(1));
    c.Definir(f, "A2", N(2));
    c.Definir(f, "A3", N(3));
    c.Definir(f, "A4", T(u"texto"));
    c.Definir(f, "A6", L(true));
    c.Definir(f, "A7", T(u"5"));
    c.Definir(f, "B1", T(u"abc"));
    c.Definir(f, "B2", T(u"ABD"));
    c.Definir(f, "B3", T(u"xyz"));
    c.Definir(f, "B4", T(u"a*c"));
    for (int i = 1; i <= 4; ++i) c.Definir(f, QStringLiteral("C%1").arg(i), N(10 * i));
    c.Definir(f, "F5", E(TErro_Formula::NA));
    c.Definir(f, "G1", N(1));
    c.Definir(f, "G2", N(2));
    // G3 is stored as a formula with cached value 3, so SUBTOTAL over G1:G4 skips it:
    // SUBTOTAL(9,G1:G4) is 1+2+4=7, not 10.
    c.Definir_Formula(f, "G3", QStringLiteral("SUBTOTAL(9,G1:G2)"), N(3));
    c.Definir(f, "G4", N(4));
    // Hiding row 4 hides G4, so the 1xx codes drop it: SUBTOTAL(109,G1:G4) is 1+2=3.
    c.Ocultar_Linha(f, 4);
    c.Definir(QStringLiteral("Outra Folha"), "A1", N(100));
    c.Definir_Nome(QStringLiteral("Valores"), QStringLiteral("Folha!$A$1:$A$3"));
    // The definition starts with '=' and holds a constant, so Taxa*2 gives 1.
    c.Definir_Nome(QStringLiteral("Taxa"), QStringLiteral("=0.5"));
    // Local is scoped to Outra Folha, so it resolves only through 'Outra Folha'!Local; a bare
    // Local on Folha gives #NAME?.
    c.Definir_Nome(QStringLiteral("Local"), QStringLiteral("'Outra Folha'!$A$1"), QStringLiteral("Outra Folha"));
    // Laco refers to itself, and its case expects #NAME? rather than endless recursion.
    c.Definir_Nome(QStringLiteral("Laco"), QStringLiteral("Laco+1"));
    // The fixed clock makes TODAY() give 45306, the same serial as DATE(2024,1,15), and NOW() add
    // 0.75 for 18:00.
    o.wRelogio = [] { return QDateTime(QDate(2024, 1, 15), QTime(18, 0)); };
  }

  // The default position, row 100 and column 26, lies outside every data range, so a bare range
  // like A1:A3 finds no row to intersect and gives #VALUE!. Formula errors are values, so every
  // case must still report state Ok.
  void Verificar(std::initializer_list<TCaso> wCasos, int wLinha = 100, int wColuna = 26) {
    for (const TCaso &k : wCasos) {
      const QString w = QString::fromUtf16(k.wFormula);
      SCOPED_TRACE(w.toStdString());
      // The sheet, row and column are passed because implicit intersection and unqualified
      // references depend on where the formula sits.
      const TAvaliacao_Formula r = Avaliar_Formula(w, f, wLinha, wColuna, c, o);
      EXPECT_EQ(r.wEstado, TEstado::Ok) << r.wMensagem.toStdString();
      EXPECT_TRUE(Iguais(r.wValor, k.wEsperado)) << Texto(r.wValor) << " em vez de " << Texto(k.wEsperado);
    }
  }
};

}  // namespace

// The expected values fix these rules: unary minus binds before ^ (-2^2 is 4), text such as "inf"
// is not a number, the leftmost error wins (1/0+F5 gives #DIV/0!), and numbers become text with 15
// significant digits (1/3 gives 0.333333333333333) or in E+ form when large.
TEST_F(Formula_Avaliacao, Operadores_E_Tipos) {
  Verificar({
      {u"1+2*3", N(7)},
      {u"-2^2", N(4)},
      {u"2^-1", N(0.5)},
      {u"50%", N(0.5)},
      {u"10/4", N(2.5)},
      {u"1/0", E(TErro_Formula::Div0)},
      {u"\"3\"+1", N(4)},
      {u"\" 2.5 \"*2", N(5)},
      {u"\"a\"+1", E(TErro_Formula::Valor)},
      {u"\"inf\"+1", E(TErro_Formula::Valor)},
      {u"A5+1", N(1)},
      {u"A6+1", N(2)},
      {u"A4*1", E(TErro_Formula::Valor)},
      {u"F5+1", E(TErro_Formula::NA)},
      {u"1/0+F5", E(TErro_Formula::Div0)},
      {u"0^0", E(TErro_Formula::Num)},
      {u"(-8)^(1/3)", E(TErro_Formula::Num)},
      {u"1E308*10", E(TErro_Formula::Num)},
      {u"#N/A", E(TErro_Formula::NA)},
      // Comparison: text without case, numbers < text < logicals, empty as the other side's kind.
      {u"\"abc\"=\"ABC\"", L(true)},
      {u"1<\"a\"", L(true)},
      {u"\"z\"<TRUE", L(true)},
      {u"A5=0", L(true)},
      {u"A5=\"\"", L(true)},
      {u"0.1+0.2=0.3", L(true)},
      {u"F5=1", E(TErro_Formula::NA)},
      {u"2>=2", L(true)},
      {u"1<>1", L(false)},
      {u"\"b\">\"A\"", L(true)},
      // Concatenation and number text.
      {u"\"a\"&1&TRUE", T(u"a1TRUE")},
      {u"1/3&\"\"", T(u"0.333333333333333")},
      {u"A5&\"x\"", T(u"x")},
      {u"1E20&\"\"", T(u"1E+20")},
      {u"-0.5&\"\"", T(u"-0.5")},
      {u"123456789&\"\"", T(u"123456789")},
  });
}

// Sheet names match without regard to case, an unknown sheet gives #REF!, and a chain like
// A1:A2:A3 spans all its parts. The second call runs at row 2, so A1:A3 intersects to A2 (2*10=20)
// and C:C to C2=20.
TEST_F(Formula_Avaliacao, Referencias_E_Nomes) {
  Verificar({
      {u"A1", N(1)},
      {u"A5", N(0)},
      {u"B1", T(u"abc")},
      {u"'Outra Folha'!A1*2", N(200)},
      {u"'OUTRA FOLHA'!A1", N(100)},
      {u"Nada!A1", E(TErro_Formula::Ref)},
      {u"A1:A3", E(TErro_Formula::Valor)},
      {u"SUM(A1:A2:A3)", N(6)},
      {u"#REF!+1", E(TErro_Formula::Ref)},
      {u"SUM(Valores)", N(6)},
      {u"Taxa*2", N(1)},
      {u"Desconhecido", E(TErro_Formula::Nome)},
      {u"'Outra Folha'!Local", N(100)},
      {u"Local", E(TErro_Formula::Nome)},
      {u"Laco", E(TErro_Formula::Nome)},
  });
  // Implicit intersection with the formula's own row.
  Verificar({{u"A1:A3*10", N(20)}, {u"C:C", N(20)}}, 2, 26);
}

// Ranges skip text, logicals and empties, while direct arguments are converted: SUM(A1,"5",TRUE)
// is 1+5+1=7, and AVERAGE(A1:A3,TRUE) is (1+2+3+1)/4=1.75. SUM(1:1) adds A1, C1 and G1
// (1+10+1=12), MAX with no numbers gives 0, and COUNTA(1,,"") counts the empty argument too.
TEST_F(Formula_Avaliacao, Agregados) {
  Verificar({
      {u"SUM(A1:A7)", N(6)},
      {u"SUM(A1,\"5\",TRUE)", N(7)},
      {u"SUM(A:A)", N(6)},
      {u"SUM(1:1)", N(12)},
      {u"SUM(F5)", E(TErro_Formula::NA)},
      {u"SUM(A1:A3,F1:F9)", E(TErro_Formula::NA)},
      {u"SUM(\"x\")", E(TErro_Formula::Valor)},
      {u"SUM({1,2;3,\"4\"})", N(6)},
      {u"SUM(Nada!A1)", E(TErro_Formula::Ref)},
      {u"SUM(A1:XFD1048576)", E(TErro_Formula::NA)},
      {u"AVERAGE(A1:A5)", N(2)},
      {u"AVERAGE(B1:B3)", E(TErro_Formula::Div0)},
      {u"AVERAGE(A1:A3,TRUE)", N(1.75)},
      {u"COUNT(A1:A7)", N(3)},
      {u"COUNT(1,\"2\",\"x\",TRUE,F5)", N(3)},
      {u"COUNTA(A1:A7)", N(6)},
      {u"COUNTA(1,,\"\")", N(3)},
      {u"MIN(A1:A3)", N(1)},
      {u"MAX(A1:A3,-1)", N(3)},
      {u"MAX(B1:B3)", N(0)},
      {u"MIN(A1:A3,F5)", E(TErro_Formula::NA)},
  });
}

TEST_F(Formula_Avaliacao, Subtotal) {
  Verificar({
      {u"SUBTOTAL(9,G1:G4)", N(7)},
      {u"SUBTOTAL(109,G1:G4)", N(3)},
      {u"SUBTOTAL(1,G1:G2)", N(1.5)},
      {u"SUBTOTAL(2,G1:G4)", N(3)},
      {u"SUBTOTAL(3,G1:G4)", N(3)},
      {u"SUBTOTAL(4,G1:G4)", N(4)},
      {u"SUBTOTAL(5,G1:G4)", N(1)},
      {u"SUBTOTAL(6,G1:G4)", N(8)},
      {u"SUBTOTAL(7,G1:G2)", N(std::sqrt(0.5))},
      {u"SUBTOTAL(8,G1:G2)", N(0.5)},
      {u"SUBTOTAL(10,G1:G2)", N(0.5)},
      {u"SUBTOTAL(11,G1:G2)", N(0.25)},
      {u"SUBTOTAL(104,G1:G4)", N(2)},
      {u"SUBTOTAL(12,G1:G2)", E(TErro_Formula::Valor)},
      {u"SUBTOTAL(9,G1:G4,A1:A3)", N(13)},
      {u"SUBTOTAL(1E300,G1)", E(TErro_Formula::Valor)},
  });
}

TEST_F(Formula_Avaliacao, Numeros) {
  Verificar({
      {u"ROUND(2.5,0)", N(3)},
      {u"ROUND(-2.5,0)", N(-3)},
      {u"ROUND(2.675,2)", N(2.68)},
      {u"ROUND(1.005,2)", N(1.01)},
      {u"ROUND(0.285,2)", N(0.29)},
      {u"ROUND(1234.5678,-2)", N(1200)},
      {u"ROUND(5,-1)", N(10)},
      {u"ROUND(4,-1)", N(0)},
      {u"ROUND(0.1+0.2,15)", N(0.3)},
      {u"ROUND(123.456,1.9)", N(123.5)},
      {u"ROUND(\"x\",1)", E(TErro_Formula::Valor)},
      {u"ROUNDUP(3.2,0)", N(4)},
      {u"ROUNDUP(-3.2,0)", N(-4)},
      {u"ROUNDUP(3.14159,3)", N(3.142)},
      {u"ROUNDUP(31415,-2)", N(31500)},
      {u"ROUNDUP(0.0001,-2)", N(100)},
      {u"ROUNDDOWN(3.9,0)", N(3)},
      {u"ROUNDDOWN(-3.9,0)", N(-3)},
      {u"ROUNDDOWN(3.14159,3)", N(3.141)},
      {u"INT(-2.5)", N(-3)},
      {u"INT(2.5)", N(2)},
      {u"ABS(-3)", N(3)},
      {u"ABS(F5)", E(TErro_Formula::NA)},
  });
}

// IF evaluates only the branch it takes (1/0 is never reached), a missing else gives FALSE, an
// empty argument gives 0 and a range result passes through to SUM. AND(A1:A6) sees only 1, 2, 3
// and TRUE because text and empty cells are ignored, but a range of text alone gives #VALUE!.
TEST_F(Formula_Avaliacao, Logica) {
  Verificar({
      {u"IF(A1>0,\"pos\",\"neg\")", T(u"pos")},
      {u"IF(0,1)", L(false)},
      {u"IF(1,A5)", N(0)},
      {u"IF(\"x\",1,2)", E(TErro_Formula::Valor)},
      {u"IF(TRUE,1,1/0)", N(1)},
      {u"IF(1,,2)", N(0)},
      {u"SUM(IF(1,A1:A3,0))", N(6)},
      {u"IF(\"true\",1,2)", N(1)},
      {u"IFERROR(1/0,\"d\")", T(u"d")},
      {u"IFERROR(2,3)", N(2)},
      {u"IFERROR(F5,0)", N(0)},
      {u"AND(1,TRUE)", L(true)},
      {u"AND(1,0)", L(false)},
      {u"OR(0,A6)", L(true)},
      {u"AND(B1:B3)", E(TErro_Formula::Valor)},
      {u"AND(A1:A6)", L(true)},
      {u"NOT(0)", L(true)},
      {u"OR(\"x\")", E(TErro_Formula::Valor)},
      {u"AND(F5)", E(TErro_Formula::NA)},
      {u"TRUE()", L(true)},
  });
}

// LEFT defaults to one character, numbers are turned into text first (1234 gives "12", 12.5 has
// length 4), a MID start past the end gives empty text while a start of 0 gives #VALUE!, and TRIM
// also collapses inner runs of spaces.
TEST_F(Formula_Avaliacao, Textos) {
  Verificar({
      {u"CONCATENATE(\"a\",1,TRUE,A5)", T(u"a1TRUE")},
      {u"CONCATENATE(\"a\",F5)", E(TErro_Formula::NA)},
      {u"LEFT(\"abc\")", T(u"a")},
      {u"LEFT(\"abc\",5)", T(u"abc")},
      {u"RIGHT(\"abc\",2)", T(u"bc")},
      {u"LEFT(1234,2)", T(u"12")},
      {u"MID(\"abcdef\",2,3)", T(u"bcd")},
      {u"MID(\"abc\",5,2)", T(u"")},
      {u"MID(\"abc\",0,1)", E(TErro_Formula::Valor)},
      {u"LEFT(\"abc\",-1)", E(TErro_Formula::Valor)},
      {u"LEN(\"\")", N(0)},
      {u"LEN(12.5)", N(4)},
      {u"UPPER(\"ação\")", T(u"AÇÃO")},
      {u"LOWER(\"ABC\")", T(u"abc")},
      {u"TRIM(\"  a   b  \")", T(u"a b")},
  });
}

// Serial 60 is 29 Feb 1900, so DATE(1900,3,1) is 61. Months and days overflow into the next unit
// (month 13 is January of the next year) and day 0 is the last day of the month before. Years
// under 1900 are offset, so 99 is 1999. YEAR accepts serials from 0 up to 2958465 and DAY drops
// the time fraction.
TEST_F(Formula_Avaliacao, Datas) {
  Verificar({
      {u"DATE(2024,1,15)", N(45306)},
      {u"DATE(1900,1,1)", N(1)},
      {u"DATE(1900,2,28)", N(59)},
      {u"DATE(1900,2,29)", N(60)},
      {u"DATE(1900,3,1)", N(61)},
      {u"DATE(2024,13,1)", N(45658)},
      {u"DATE(2024,3,0)", N(45351)},
      {u"DATE(2024,0,1)", N(45261)},
      {u"DATE(99,1,1)", N(36161)},
      {u"DATE(1900,1,0)", N(0)},
      {u"DATE(-1,1,1)", E(TErro_Formula::Num)},
      {u"DATE(10000,1,1)", E(TErro_Formula::Num)},
      {u"DATE(1E300,1E300,1)", E(TErro_Formula::Num)},
      {u"DATE(1899,12,31)", N(693962)},
      {u"YEAR(60)", N(1900)},
      {u"MONTH(60)", N(2)},
      {u"DAY(60)", N(29)},
      {u"DAY(61)", N(1)},
      {u"MONTH(61)", N(3)},
      {u"YEAR(0)", N(1900)},
      {u"DAY(0)", N(0)},
      {u"YEAR(-1)", E(TErro_Formula::Num)},
      {u"DAY(45306.75)", N(15)},
      {u"YEAR(\"x\")", E(TErro_Formula::Valor)},
      {u"YEAR(2958465)", N(9999)},
      {u"YEAR(2958466)", E(TErro_Formula::Num)},
      {u"TODAY()", N(45306)},
      {u"NOW()", N(45306.75)},
      {u"YEAR(TODAY())", N(2024)},
  });
}

// Wildcards are ? and *, ~ escapes them, and matching ignores case. A one-cell sum range takes the
// criteria range's size: "a?c" matches abc and a*c, so C1+C4=10+40=50. A numeric criterion 5
// matches the text "5" in A7, ">=2" counts only the numbers 2 and 3, and "" counts empties, so
// A1:A20 gives A5 plus A8..A20, which is 14.
TEST_F(Formula_Avaliacao, Criterios) {
  Verificar({
      {u"SUMIF(C1:C4,\">15\")", N(90)},
      {u"SUMIF(C1:C4,20)", N(20)},
      {u"SUMIF(B1:B4,\"ab*\",C1:C4)", N(30)},
      {u"SUMIF(B1:B4,\"a?c\",C1)", N(50)},
      {u"SUMIF(B1:B4,\"a~*c\",C1:C4)", N(40)},
      {u"SUMIF(B:B,\"<>abc\",C:C)", N(90)},
      {u"SUMIF(A1:A7,\"\",C1:C7)", N(0)},
      {u"SUMIF(B1:B4,\"x*\",F3:F6)", E(TErro_Formula::NA)},
      {u"COUNTIF(C1:C4,\"<>20\")", N(3)},
      {u"COUNTIF(B1:B4,\"=abc\")", N(1)},
      {u"COUNTIF(B1:B4,\"<>abc\")", N(3)},
      {u"COUNTIF(B1:B4,\">b\")", N(1)},
      {u"COUNTIF(A1:A7,5)", N(1)},
      {u"COUNTIF(A1:A7,\">=2\")", N(2)},
      {u"COUNTIF(A1:A7,\"\")", N(1)},
      {u"COUNTIF(A1:A7,\"=\")", N(1)},
      {u"COUNTIF(A1:A7,\"<>\")", N(6)},
      {u"COUNTIF(A1:A7,TRUE)", N(1)},
      {u"COUNTIF(A1:A7,\"true\")", N(1)},
      {u"COUNTIF(A1:A20,\"\")", N(14)},
      {u"COUNTIF(A:A,\"\")", N(cMax_Linhas - 6)},
      {u"COUNTIF(F1:F9,\"#N/A\")", N(1)},
      {u"COUNTIF(B1:B4,\"*\")", N(4)},
      {u"COUNTIF(B1:B4,\"???\")", N(4)},
      {u"COUNTIF(B1:B4,A4)", N(0)},
      {u"COUNTIF(1,1)", E(TErro_Formula::Valor)},
  });
}

// The cases show that an unsupported function is reported even in an IF branch that is not taken,
// and that a wrong argument count makes the formula Invalida.
TEST_F(Formula_Avaliacao, Nao_Suportadas_E_Invalidas) {
  const struct {
    const char16_t *wFormula;
    TEstado wEstado;
  } cCasos[] = {
      {u"VLOOKUP(1,A1:B2,2,FALSE)", TEstado::Nao_Suportado},
      {u"IF(FALSE,VLOOKUP(1,A1:B2,2),1)", TEstado::Nao_Suportado},
      {u"_xlfn.CONCAT(\"a\")", TEstado::Nao_Suportado},
      {u"SUM(", TEstado::Invalida},
      {u"ROUND(1)", TEstado::Invalida},
      {u"TODAY(1)", TEstado::Invalida},
  };
  for (const auto &k : cCasos) {
    const QString w = QString::fromUtf16(k.wFormula);
    SCOPED_TRACE(w.toStdString());
    const TAvaliacao_Formula r = Avaliar_Formula(w, f, 1, 1, c, o);
    EXPECT_EQ(r.wEstado, k.wEstado);
    EXPECT_FALSE(r.wMensagem.isEmpty());
  }
  // The message keeps the function name exactly as written, here in lower case.
  EXPECT_EQ(Avaliar_Formula(QStringLiteral("vlookup(1,A1,1)"), f, 1, 1, c, o).wMensagem.toStdString(),
            "Função não suportada: vlookup");
  // A defined name that uses an unsupported function makes the formula unsupported too.
  c.Definir_Nome(QStringLiteral("Busca"), QStringLiteral("VLOOKUP(1,Folha!A1:B2,2)"));
  EXPECT_EQ(Avaliar_Formula(QStringLiteral("Busca+1"), f, 1, 1, c, o).wEstado, TEstado::Nao_Suportado);
}

// At 20000 characters per cell, H1&H1 gives 40000 characters and is refused.
TEST_F(Formula_Avaliacao, Limites) {
  // A text result past 32767 characters is #VALUE!; work past the limit keeps the cached value.
  c.Definir(f, "H1", TValor_Formula::Texto(QString(20000, u'x')));
  Verificar({{u"LEN(H1&H1)", E(TErro_Formula::Valor)}, {u"LEN(CONCATENATE(H1,H1))", E(TErro_Formula::Valor)}});
  c.Definir(f, "XFD5000", N(1));
  o.wMax_Passos = 100000;
  // With a budget of 100000 steps, the range starting at A1 finishes Ok, while the one starting at
  // H1 comes back Invalida.
  EXPECT_EQ(Avaliar_Formula(QStringLiteral("SUM(A1:XFD5000)"), f, 1, 1, c, o).wEstado, TEstado::Ok);
  EXPECT_EQ(Avaliar_Formula(QStringLiteral("SUM(H1:XFD5000)"), f, 1, 1, c, o).wEstado, TEstado::Invalida);
  // Names that double at every level stop at the nesting limit instead of running for ever.
  o.wMax_Passos = TOpcoes_Formula().wMax_Passos;
  // Each Nivel i reads Nivel i+1 twice, so a full expansion would need 2^40 evaluations. Nivel40
  // is never defined, so any path that reaches the bottom also yields #NAME?.
  for (int i = 0; i < 40; ++i)
    c.Definir_Nome(QStringLiteral("Nivel%1").arg(i), QStringLiteral("Nivel%1+Nivel%1").arg(i + 1));
  const TAvaliacao_Formula s = Avaliar_Formula(QStringLiteral("Nivel0"), f, 1, 1, c, o);
  EXPECT_EQ(s.wEstado, TEstado::Ok);
  EXPECT_EQ(s.wValor, E(TErro_Formula::Nome));
}
