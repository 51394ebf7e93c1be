// Conditional formats evaluated over a sheet without painting: which cells each value rule marks, the
// colour of colour scales, the length of data bars and the icon of icon sets, for tables of values.
#include <gtest/gtest.h>

#include <variant>

#include "workbook/model/wb_Formatos_Condicionais.h"

using namespace wb;

namespace {

using TEntrada = std::variant<double, const char *>;

// A sheet "Dados" with the values in A1, A2, ... and B1 = 4; the rules (cfRule elements) over wSqref.
// dxf 0 sets a red bold font, dxf 1 a yellow fill, dxf 2 a blue font and the number format "0.0".
struct TFolha_Teste {
  // The workbook holding the one sheet "Dados" that every rule is evaluated on.
  TPasta_Trabalho p;
  // Value i goes to row i+1 of column A. The rules are wrapped in a conditionalFormatting element
  // whose sqref is also parsed into areas.
  TFolha_Teste(const std::vector<TEntrada> &v, const QString &wRegras, const QString &wSqref = QString()) {
    p.wPlanilhas.push_back(std::make_unique<TPlanilha>(p.Textos()));
    TPlanilha &s = p.Planilha(0);
    s.wNome = QStringLiteral("Dados");
    for (size_t i = 0; i < v.size(); ++i) {
      if (const double *x = std::get_if<double>(&v[i]))
        s.Definir_Numero(uint32_t(i + 1), 1, *x);
      else
        s.Definir_Texto(uint32_t(i + 1), 1, QString::fromUtf8(std::get<const char *>(v[i])));
    }
    // B1 = 4 is the cell read by the $B$1 case.
    s.Definir_Numero(1, 2, 4);
    TEstilos &e = p.Estilos();
    TFormato_Diferencial d0, d1, d2;
    d0.wTem_Cor_Fonte = true;
    d0.wCor_Fonte = {TCor::Rgb, 0xFFFF0000, 0, 0};
    d0.wNegrito = 1;
    d1.wTem_Preenchimento = true;
    d1.wPreenchimento.wPadrao = QStringLiteral("solid");
    d1.wPreenchimento.wFrente = {TCor::Rgb, 0xFFFFFF00, 0, 0};
    d2.wTem_Cor_Fonte = true;
    d2.wCor_Fonte = {TCor::Rgb, 0xFF0000FF, 0, 0};
    d2.wCodigo_Numero = QStringLiteral("0.0");
    // The order of this list sets dxfId 0, 1 and 2.
    e.wDiferenciais = {d0, d1, d2};
    const QString q = wSqref.isEmpty() ? QStringLiteral("A1:A%1").arg(v.size()) : wSqref;
    // Ler_Sqref's result is dereferenced, so the sqref must parse; the element keeps both the
    // areas and the raw XML of the rules.
    s.wCondicionais.push_back(
        TElemento_Areas{*Ler_Sqref(q), (QStringLiteral("<conditionalFormatting sqref=\"") + q + QStringLiteral("\">") +
                                        wRegras + QStringLiteral("</conditionalFormatting>"))
                                           .toUtf8()});
  }
  // Evaluates sheet 0 with default options; the date test builds its own evaluation to pass a
  // clock.
  TFormatos_Condicionais Avaliar() const { return TFormatos_Condicionais(p, 0); }
};

// Numbers from wInicio to n, one per row: De_Um_A(10, 0) puts 0..10 in A1..A11.
std::vector<TEntrada> De_Um_A(int n, int wInicio = 1) {
  std::vector<TEntrada> v;
  for (int i = wInicio; i <= n; ++i) v.push_back(double(i));
  return v;
}

// One character per cell of A1..An: "1" where a differential format applies, "0" where none.
std::string Marcadas(const TFormatos_Condicionais &f, size_t n) {
  std::string r;
  for (uint32_t l = 1; l <= n; ++l) {
    // Null means no rule produced a result for the cell; a result with a negative Formato carries
    // no differential format and counts as unmarked.
    const TResultado_Condicional *k = f.Resultado(l, 1);
    r += k && k->Formato >= 0 ? '1' : '0';
  }
  return r;
}

// A rule list, the values for A1.., and the expected marks as Marcadas renders them.
struct TCaso_Regra {
  const char *Nome;
  std::vector<TEntrada> Valores;
  const char *Regras;
  const char *Esperado;
};

}  // namespace

TEST(Formatos_Condicionais, ValueRulesMarkTheCellsTheyHoldFor) {
  const TCaso_Regra c[] = {
      {"greater than", De_Um_A(10),
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>5</formula></cfRule>)",
       "0000011111"},
      {"between", De_Um_A(10),
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="between"><formula>3</formula><formula>6</formula></cfRule>)",
       "0011110000"},
      {"not between, bounds reversed", De_Um_A(10),
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="notBetween"><formula>6</formula><formula>3</formula></cfRule>)",
       "1100001111"},
      {"less than or equal to an absolute cell", De_Um_A(10),
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="lessThanOrEqual"><formula>$B$1</formula></cfRule>)",
       "1111000000"},
      {"equal text, any case",
       {"a", "B", "c", 2.0},
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="equal"><formula>"b"</formula></cfRule>)",
       "0100"},
      {"not equal",
       {1.0, 2.0, 1.0},
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="notEqual"><formula>1</formula></cfRule>)",
       "010"},
      {"expression, relative to each cell", De_Um_A(10),
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>INT(A1/2)*2=A1</formula></cfRule>)", "0101010101"},
      {"expression over an absolute range", De_Um_A(10),
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>A1&gt;=AVERAGE($A$1:$A$10)+2</formula></cfRule>)",
       "0000000111"},
      {"expression with a function not supported holds for none", De_Um_A(3),
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>NOSUCHFUNCTION(A1)</formula></cfRule>)", "000"},
      {"expression reading the cell below",
       {3.0, 1.0, 4.0, 1.0, 5.0},
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>A1&gt;A2</formula></cfRule>)",
       "10101"},
      {"expression giving text holds for none", De_Um_A(3),
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>"x"</formula></cfRule>)", "000"},
      {"top 3", De_Um_A(10), R"(<cfRule type="top10" dxfId="0" priority="1" rank="3"/>)", "0000000111"},
      {"bottom 20 percent", De_Um_A(10),
       R"(<cfRule type="top10" dxfId="0" priority="1" rank="20" percent="1" bottom="1"/>)", "1100000000"},
      {"top ignores texts", {5.0, "zz", 9.0, 1.0}, R"(<cfRule type="top10" dxfId="0" priority="1" rank="1"/>)", "0010"},
      {"above average", De_Um_A(10), R"(<cfRule type="aboveAverage" dxfId="0" priority="1"/>)", "0000011111"},
      {"below average", De_Um_A(10), R"(<cfRule type="aboveAverage" dxfId="0" priority="1" aboveAverage="0"/>)",
       "1111100000"},
      {"equal or above average",
       {1.0, 2.0, 3.0},
       R"(<cfRule type="aboveAverage" dxfId="0" priority="1" equalAverage="1"/>)",
       "011"},
      {"one standard deviation above", De_Um_A(10),
       R"(<cfRule type="aboveAverage" dxfId="0" priority="1" stdDev="1"/>)", "0000000011"},
      {"duplicates, texts any case",
       {1.0, 2.0, 2.0, 3.0, "x", "X"},
       R"(<cfRule type="duplicateValues" dxfId="0" priority="1"/>)",
       "011011"},
      {"unique", {1.0, 2.0, 2.0, 3.0, "x", "X"}, R"(<cfRule type="uniqueValues" dxfId="0" priority="1"/>)", "100100"},
      {"contains text",
       {"banana", "Ana", "uva"},
       R"(<cfRule type="containsText" dxfId="0" priority="1" operator="containsText" text="an"/>)",
       "110"},
      {"does not contain",
       {"banana", "Ana", "uva"},
       R"(<cfRule type="notContainsText" dxfId="0" priority="1" operator="notContains" text="an"/>)",
       "001"},
      {"begins with",
       {"banana", "Ana", "uva"},
       R"(<cfRule type="beginsWith" dxfId="0" priority="1" text="a"/>)",
       "010"},
      {"ends with", {"banana", "Ana", "uvas"}, R"(<cfRule type="endsWith" dxfId="0" priority="1" text="A"/>)", "110"},
  };
  for (const TCaso_Regra &k : c) {
    SCOPED_TRACE(k.Nome);
    const TFolha_Teste t(k.Valores, QString::fromUtf8(k.Regras));
    EXPECT_EQ(Marcadas(t.Avaliar(), k.Valores.size()), k.Esperado);
  }
}

// Weeks run from Sunday to Saturday, so thisWeek is indexes 14..20. last7Days runs from six days
// back through today, thisMonth covers 1..31 May (3..33), and lastMonth holds only the three April
// cells shown.
TEST(Formatos_Condicionais, DatePeriodsFollowTheClock) {
  // Wednesday 2024-05-15; the cells hold the days from Sunday 2024-04-28 to Saturday 2024-06-01 (serial 45410..)
  TOpcoes_Formula o;
  o.wRelogio = [] { return QDateTime(QDate(2024, 5, 15), QTime(10, 0)); };
  std::vector<TEntrada> v;
  // Each value sits at noon, so the time of day never moves a cell into another day.
  for (int d = 0; d < 35; ++d) v.push_back(45410.0 + d + 0.5);
  // the day of each cell from Sunday 2024-04-28: today is the 17th cell (index 17)
  const struct {
    const char *Periodo;
    int De, Ate;  // the cells marked, by index
  } c[] = {{"today", 17, 17},    {"yesterday", 16, 16}, {"tomorrow", 18, 18}, {"last7Days", 11, 17},
           {"thisWeek", 14, 20}, {"lastWeek", 7, 13},   {"nextWeek", 21, 27}, {"thisMonth", 3, 33},
           {"lastMonth", 0, 2},  {"nextMonth", 34, 34}};
  for (const auto &k : c) {
    SCOPED_TRACE(k.Periodo);
    const TFolha_Teste t(v, QStringLiteral(R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod="%1"/>)")
                                .arg(QLatin1String(k.Periodo)));
    std::string e(v.size(), '0');
    for (int i = k.De; i <= k.Ate; ++i) e[size_t(i)] = '1';
    // The options carry the clock; Avaliar() would use the default one.
    EXPECT_EQ(Marcadas(TFormatos_Condicionais(t.p, 0, o), v.size()), e);
  }
}

// Priority, not the order in the XML, sets precedence, and formats from every rule that holds are
// merged. Value 4 gets yellow fill from priority 2 and blue font with "0.0" from priority 3, while
// value 7 stops at priority 1 with red bold only. A Negrito of -1 means bold is not set.
TEST(Formatos_Condicionais, HigherPriorityWinsAndStopIfTrueEndsTheList) {
  // priority 1: > 5 stops, red bold; priority 2: > 3, yellow fill; priority 3: > 1, blue font
  const TFolha_Teste t(
      De_Um_A(8),
      QStringLiteral(
          R"(<cfRule type="cellIs" dxfId="2" priority="3" operator="greaterThan"><formula>1</formula></cfRule>)"
          R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan" stopIfTrue="1"><formula>5</formula></cfRule>)"
          R"(<cfRule type="cellIs" dxfId="1" priority="2" operator="greaterThan"><formula>3</formula></cfRule>)"));
  const TFormatos_Condicionais f = t.Avaliar();
  EXPECT_EQ(f.Resultado(1, 1), nullptr);
  struct {
    uint32_t Linha;
    uint32_t Cor_Fonte;
    int Negrito;
    bool Preenche;
    const char *Codigo;
  } c[] = {{2, 0xFF0000FF, -1, false, "0.0"}, {4, 0xFF0000FF, -1, true, "0.0"}, {7, 0xFFFF0000, 1, false, ""}};
  for (const auto &k : c) {
    SCOPED_TRACE(k.Linha);
    const TResultado_Condicional *r = f.Resultado(k.Linha, 1);
    ASSERT_TRUE(r && r->Formato >= 0);
    // Formato indexes formats held by the result, not the workbook's dxf list, since row 4's mix
    // of fill and blue font is none of the three defined.
    const TFormato_Diferencial &d = f.Formato(r->Formato);
    EXPECT_TRUE(d.wTem_Cor_Fonte);
    EXPECT_EQ(d.wCor_Fonte.wArgb, k.Cor_Fonte);
    EXPECT_EQ(d.wNegrito, k.Negrito);
    EXPECT_EQ(d.wTem_Preenchimento, k.Preenche);
    EXPECT_EQ(d.wCodigo_Numero.toStdString(), k.Codigo);
  }
}

// Row k holds k-1. White to blue at 5 of 0..10 blends halfway, so red and green go from FF to 80.
// Value 2 is 40% from 0 to the median 5, giving F8→FB, 69→9D and 6B→75. With num 2 and percent 80
// (8 on 0..10), values beyond the points are clamped and 5 lands halfway, at 808080.
TEST(Formatos_Condicionais, ColourScalesBlendBetweenTheirPoints) {
  const QString wDuas = QStringLiteral(
      R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FFFFFFFF"/><color rgb="FF0000FF"/></colorScale></cfRule>)");
  const QString wTres = QStringLiteral(
      R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)"
      R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)");
  const QString wNumeros = QStringLiteral(
      R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="num" val="2"/><cfvo type="percent" val="80"/><color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)");
  struct {
    const char *Nome;
    const QString &Regra;
    uint32_t Linha;  // A1..A11 hold 0..10
    uint32_t Cor;
  } c[] = {
      {"2 colours, min", wDuas, 1, 0xFFFFFFFF},
      {"2 colours, max", wDuas, 11, 0xFF0000FF},
      {"2 colours, middle", wDuas, 6, 0xFF8080FF},
      {"3 colours, min", wTres, 1, 0xFFF8696B},
      {"3 colours, median", wTres, 6, 0xFFFFEB84},
      {"3 colours, max", wTres, 11, 0xFF63BE7B},
      {"3 colours, 2 of 0..5", wTres, 3, 0xFFFB9D75},  // 40 % from red to yellow
      {"num below its point", wNumeros, 2, 0xFF000000},
      {"percent point 8, above it", wNumeros, 10, 0xFFFFFFFF},
      {"between num 2 and percent 80", wNumeros, 6, 0xFF808080},
  };
  for (const auto &k : c) {
    SCOPED_TRACE(k.Nome);
    const TFolha_Teste t(De_Um_A(10, 0), k.Regra);
    const TFormatos_Condicionais f = t.Avaliar();
    const TResultado_Condicional *r = f.Resultado(k.Linha, 1);
    ASSERT_TRUE(r && r->Tem_Escala);
    // Compared as hex text so a failure prints readable colours.
    EXPECT_EQ(QString::number(r->Cor_Escala, 16), QString::number(k.Cor, 16));
  }
}

// The default lengths run from 0.1 at the minimum to 0.9 at the maximum. With 0..100, num 2 and
// num 6, value 4 gives 0.5, values outside are clamped to 0 and 1, and showValue="0" sets
// Ocultar_Valor.
TEST(Formatos_Condicionais, DataBarsGrowWithTheValueBetweenTheirLimits) {
  const QString wPadrao = QStringLiteral(
      R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule>)");
  const QString wCheia = QStringLiteral(
      R"(<cfRule type="dataBar" priority="1"><dataBar minLength="0" maxLength="100" showValue="0"><cfvo type="num" val="2"/><cfvo type="num" val="6"/><color rgb="FF00FF00"/></dataBar></cfRule>)");
  struct {
    const char *Nome;
    const QString &Regra;
    uint32_t Linha;  // A1..A11 hold 0..10
    double Barra;
    bool Oculta;
  } c[] = {{"min", wPadrao, 1, 0.1, false},    {"max", wPadrao, 11, 0.9, false},
           {"middle", wPadrao, 6, 0.5, false}, {"below num", wCheia, 2, 0.0, true},
           {"between", wCheia, 5, 0.5, true},  {"above num", wCheia, 10, 1.0, true}};
  for (const auto &k : c) {
    SCOPED_TRACE(k.Nome);
    const TFolha_Teste t(De_Um_A(10, 0), k.Regra);
    const TFormatos_Condicionais f = t.Avaliar();
    const TResultado_Condicional *r = f.Resultado(k.Linha, 1);
    ASSERT_TRUE(r && r->Tem_Barra);
    EXPECT_NEAR(r->Barra, k.Barra, 1e-9);
    EXPECT_EQ(r->Ocultar_Valor, k.Oculta);
  }
  // a bar of a newer program: its lengths and solid fill in the sheet's extension list, found by its id
  TFolha_Teste x(
      De_Um_A(10, 0),
      QStringLiteral(
          R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>)"
          R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="x14"><x14:id>{B1}</x14:id></ext></extLst></cfRule>)"));
  // The x14 rule with the same id {B1} brings lengths 0..100 and gradient="0", so bars span 0 to 1
  // and are solid.
  x.p.Planilha(0).wEsqueleto = QByteArrayLiteral(
      R"(<worksheet xmlns:x14="x14" xmlns:xm="xm"><sheetData/><extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings>)"
      R"(<x14:conditionalFormatting><x14:cfRule type="dataBar" id="{B1}"><x14:dataBar minLength="0" maxLength="100" gradient="0"/></x14:cfRule>)"
      R"(<xm:sqref>A1</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst></worksheet>)");
  const TFormatos_Condicionais fx = x.Avaliar();
  ASSERT_TRUE(fx.Resultado(1, 1) && fx.Resultado(11, 1) && fx.Resultado(6, 1));
  EXPECT_EQ(fx.Resultado(1, 1)->Barra, 0);
  EXPECT_EQ(fx.Resultado(11, 1)->Barra, 1);
  EXPECT_EQ(fx.Resultado(6, 1)->Barra, 0.5);
  EXPECT_FALSE(fx.Resultado(6, 1)->Barra_Gradiente);
  // a text among the numbers gets no bar
  const TFolha_Teste t({1.0, "x", 3.0}, wPadrao);
  // Row 2 holds the text, so the cell gets no result at all.
  EXPECT_EQ(t.Avaliar().Resultado(2, 1), nullptr);
}

// Row k holds k-1. Percent thresholds 0, 33 and 67 become 0, 3.3 and 6.7, so 4..6 get icon 1. With
// gte="0" a value must exceed the threshold, so 4 stays at icon 0. Percentiles 25, 50 and 75 are
// 2.5, 5 and 7.5, and reverse swaps the icons of the default set.
TEST(Formatos_Condicionais, IconSetsPickTheIconOfTheThresholdReached) {
  struct {
    const char *Nome;
    const char *Regra;
    const char *Icones;  // per value 0..10
    TConjunto_Icones Conjunto;
  } c[] = {
      {"3 arrows by percent",
       R"(<iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet>)",
       "00001112222", TConjunto_Icones::Setas3},
      {"default set, by number, reversed",
       R"(<iconSet reverse="1"><cfvo type="num" val="0"/><cfvo type="num" val="4"/><cfvo type="num" val="7"/></iconSet>)",
       "22221110000", TConjunto_Icones::Semaforos3},
      {"greater than, not equal",
       R"(<iconSet iconSet="3Flags"><cfvo type="num" val="0"/><cfvo type="num" val="4" gte="0"/><cfvo type="num" val="7" gte="0"/></iconSet>)",
       "00000111222", TConjunto_Icones::Bandeiras3},
      {"4 ratings by percentile",
       R"(<iconSet iconSet="4Rating"><cfvo type="percent" val="0"/><cfvo type="percentile" val="25"/><cfvo type="percentile" val="50"/><cfvo type="percentile" val="75"/></iconSet>)",
       "00011222333", TConjunto_Icones::Nota4},
      {"5 arrows",
       R"(<iconSet iconSet="5Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="20"/><cfvo type="percent" val="40"/><cfvo type="percent" val="60"/><cfvo type="percent" val="80"/></iconSet>)",
       "00112233444", TConjunto_Icones::Setas5},
  };
  for (const auto &k : c) {
    SCOPED_TRACE(k.Nome);
    const TFolha_Teste t(De_Um_A(10, 0), QStringLiteral(R"(<cfRule type="iconSet" priority="1">)") +
                                             QString::fromUtf8(k.Regra) + QStringLiteral("</cfRule>"));
    const TFormatos_Condicionais f = t.Avaliar();
    std::string r;
    for (uint32_t l = 1; l <= 11; ++l) {
      const TResultado_Condicional *x = f.Resultado(l, 1);
      ASSERT_TRUE(x);
      EXPECT_EQ(x->Conjunto, k.Conjunto);
      // The icon index turns into one digit per row.
      r += char('0' + x->Icone);
    }
    EXPECT_EQ(r, k.Icones);
  }
}

TEST(Formatos_Condicionais, BrokenRulesShowNothing) {
  // unparsable element, a formula that does not parse, a dxf that does not exist, a scale without colours
  const char *c[] = {
      "<cfRule type=\"cellIs\"",
      R"(<cfRule type="expression" dxfId="0" priority="1"><formula>((</formula></cfRule>)",
      R"(<cfRule type="cellIs" dxfId="9" priority="1" operator="greaterThan"><formula>0</formula></cfRule>)",
      R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/></colorScale></cfRule>)",
      R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="5Arrows"><cfvo type="min"/></iconSet></cfRule>)",
  };
  // Each broken rule, including an icon set with fewer thresholds than its icons, leaves the whole
  // evaluation empty.
  for (const char *k : c) {
    SCOPED_TRACE(k);
    const TFolha_Teste t(De_Um_A(3), QString::fromUtf8(k));
    EXPECT_TRUE(t.Avaliar().Vazio());
  }
}
