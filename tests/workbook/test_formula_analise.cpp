// Parsing and printing formula texts: round trip, precedence, references, errors and limits.
#include <gtest/gtest.h>

#include "workbook/formula/wb_Formula.h"
#include "workbook/formula/wb_Formula_Arvore.h"

using namespace wb;
using namespace wb::formula;

namespace {

// One case: a name for the trace, the input text and the expected text. Depending on the test, the
// expected text is the printed formula or the fully parenthesised tree.
struct TCaso {
  const char *wNome;
  const char16_t *wEntrada;
  const char16_t *wImpressa;  // canonical print; null: same as the input
};

// Two trees of the same shape give the same text here, whatever spacing or source parentheses the
// input had; for example 1+2*3 gives (1+(2*3)).
QString Arvore_Texto(const TNo &n) {
  // Fully parenthesised form, to check precedence.
  switch (n.wTipo) {
    case TNo::TTipo::Binario:
      // A binary node keeps its operator in wTexto, printed between its two children.
      return u'(' + Arvore_Texto(*n.wFilhos[0]) + n.wTexto + Arvore_Texto(*n.wFilhos[1]) + u')';
    case TNo::TTipo::Unario:
      return u'(' + n.wTexto + Arvore_Texto(*n.wFilhos[0]) + u')';
    case TNo::TTipo::Percentual:
      // The percent sign is postfix, so it follows its operand: 50% gives (50%).
      return u'(' + Arvore_Texto(*n.wFilhos[0]) + QStringLiteral("%)");
    case TNo::TTipo::Parenteses:
      // Source parentheses are dropped because the wrapping already shows the grouping: (1+2)*3
      // gives ((1+2)*3), not (((1+2))*3).
      return Arvore_Texto(*n.wFilhos[0]);
    default:
      // Any other node, function calls included, prints in canonical form, so operators inside a
      // function's arguments are not wrapped.
      return Imprimir_Formula(n);
  }
}

}  // namespace

TEST(Formula_Analise, Ida_E_Volta) {
  // Each input prints back unchanged, or as wImpressa when given. Needless quotes around a sheet
  // name and blanks between tokens go, and cell references are upper-cased while function names
  // keep their case.
  const TCaso cCasos[] = {
      {"numeros", u"1+2.5-.5*1E3/1.5e-3", nullptr},
      {"texto_aspas", u"\"a\"\"b\"&\"\"", nullptr},
      {"logicos", u"IF(TRUE,FALSE,true)", nullptr},
      {"erros", u"IFERROR(#DIV/0!,#N/A)+#VALUE!+#REF!+#NAME?+#NUM!+#NULL!", nullptr},
      {"celulas", u"A1+$B$2+C$3+$D4+XFD1048576", nullptr},
      {"area", u"SUM(A1:B5,$C$1:$C$9)", nullptr},
      {"linhas_colunas", u"SUM(5:11)+SUM($A:$C)+SUM(B:B)", nullptr},
      {"planilhas", u"Sheet1!A1+'My Sheet'!A1:B2+'It''s'!$C$3", nullptr},
      {"planilha_desnecessaria", u"'Folha'!A1", u"Folha!A1"},
      {"nomes", u"Total*Taxa+Sheet1!Local", nullptr},
      {"aninhada", u"ROUND(SUM(A1:A3)/COUNT(A1:A3),2)", nullptr},
      {"argumentos_omitidos", u"IF(A1,,1)+CONCATENATE(,)", nullptr},
      {"unarios", u"-A1+--1+-5%", nullptr},
      {"comparacoes", u"A1<>B1", nullptr},
      {"operador_intervalo", u"SUM(A1:B2:C3)", nullptr},
      {"matriz", u"SUM({1,2;-3,4})", nullptr},
      {"espacos", u" SUM( A1 , 2 ) ", u"SUM(A1,2)"},
      {"espacos_no_intervalo_de_celulas", u"A1 : B2", u"A1:B2"},
      {"minusculas", u"sum(a1:b2)", u"sum(A1:B2)"},
      {"funcao_com_ponto", u"_xlfn.STDEV.S(A1:A5)", nullptr},
      {"funcao_parece_celula", u"LOG10(100)", nullptr},
      {"ref_apagada", u"SUM(#REF!)+Sheet1!#REF!", nullptr},
  };
  for (const TCaso &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    const QString wEntrada = QString::fromUtf16(c.wEntrada);
    TArvore a = Analisar_Formula(wEntrada);
    // An ASSERT inside the loop ends the whole test, so the cases after a failing one are not run.
    ASSERT_TRUE(a.wRaiz) << a.wErro.toStdString();
    const QString wEsperada = c.wImpressa ? QString::fromUtf16(c.wImpressa) : wEntrada;
    EXPECT_EQ(Imprimir_Formula(*a.wRaiz).toStdString(), wEsperada.toStdString());
  }
}

// A blank after ":" that keeps a name apart from the next one stays in the print: without it the text
// reads back as one column range. Inputs the fuzzer found.
TEST(Formula_Analise, EspacoQueSeparaOperandosDoIntervaloFica) {
  // Each case is checked three ways. The print matches, the print parses back to the same shape,
  // and printing that again gives the same text. For example, in "S: t " the trailing blank goes
  // but the one after ":" stays.
  const TCaso cCasos[] = {
      {"nome_dois_pontos_nome", u"S: t ", u"S: t"},
      {"numero_nome_nome", u"3:C: e", u"3:C: e"},
      {"numero_nome_nome_minusculo", u"3:c: C", u"3:c: C"},
      {"espacos_antes", u"C  :CjC ", u"C: CjC"},
      {"funcao_depois", u"S: C(1)", u"S:C(1)"},
      {"planilha_nome", u"Folha!S: t", u"Folha!S: t"},
      {"nome_depois_intervalo_de_colunas", u"Su:  iu:C", u"Su: IU:C"},
  };
  for (const TCaso &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    const TArvore a = Analisar_Formula(QString::fromUtf16(c.wEntrada));
    ASSERT_TRUE(a.wRaiz) << a.wErro.toStdString();
    const QString wImpressa = Imprimir_Formula(*a.wRaiz);
    EXPECT_EQ(wImpressa.toStdString(), QString::fromUtf16(c.wImpressa).toStdString());
    const TArvore b = Analisar_Formula(wImpressa);
    ASSERT_TRUE(b.wRaiz) << b.wErro.toStdString();
    // Comparing shapes catches a print that reads back with different grouping, which comparing
    // texts alone would miss.
    EXPECT_EQ(Arvore_Texto(*b.wRaiz).toStdString(), Arvore_Texto(*a.wRaiz).toStdString());
    EXPECT_EQ(Imprimir_Formula(*b.wRaiz).toStdString(), wImpressa.toStdString());
  }
}

TEST(Formula_Analise, Precedencia) {
  // Equal ranks group to the left, ^ included, so 2^3^2 is 64. Unary minus binds tighter than ^,
  // so -2^2 is 4, and % binds tighter than ^.
  const TCaso cCasos[] = {
      {"mult_antes_soma", u"1+2*3", u"(1+(2*3))"},           {"esquerda", u"1-2-3", u"((1-2)-3)"},
      {"potencia_esquerda", u"2^3^2", u"((2^3)^2)"},         {"negacao_antes_potencia", u"-2^2", u"((-2)^2)"},
      {"percentual_antes_potencia", u"2^50%", u"(2^(50%))"}, {"concatenacao_depois_soma", u"1+2&3", u"((1+2)&3)"},
      {"comparacao_por_ultimo", u"1&2=3", u"((1&2)=3)"},     {"parenteses", u"(1+2)*3", u"((1+2)*3)"},
  };
  for (const TCaso &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    TArvore a = Analisar_Formula(QString::fromUtf16(c.wEntrada));
    ASSERT_TRUE(a.wRaiz) << a.wErro.toStdString();
    EXPECT_EQ(Arvore_Texto(*a.wRaiz).toStdString(), QString::fromUtf16(c.wImpressa).toStdString());
  }
}

TEST(Formula_Analise, Referencias) {
  // A doubled quote inside a quoted sheet name stands for one quote, and $ fixes the column
  // letters or row digits that follow it.
  TArvore a = Analisar_Formula(QStringLiteral("'My ''x'' Sheet'!$B3:C$10"));
  ASSERT_TRUE(a.wRaiz);
  ASSERT_EQ(a.wRaiz->wTipo, TNo::TTipo::Referencia);
  const TReferencia_Formula &r = a.wRaiz->wRef;
  EXPECT_EQ(r.wTipo, TReferencia_Formula::TTipo::Area);
  EXPECT_EQ(r.wPlanilha.toStdString(), "My 'x' Sheet");
  // Columns are counted from 1, so B is 2 and C is 3.
  EXPECT_EQ(r.wColuna1, 2);
  EXPECT_TRUE(r.wColuna1_Abs);
  EXPECT_EQ(r.wLinha1, 3);
  EXPECT_FALSE(r.wLinha1_Abs);
  EXPECT_EQ(r.wColuna2, 3);
  EXPECT_EQ(r.wLinha2, 10);
  EXPECT_TRUE(r.wLinha2_Abs);

  // Analisar_Referencia accepts a leading "=" and only a text that is a single reference. An
  // expression or a defined name gives nothing.
  auto b = Analisar_Referencia(QStringLiteral("='Folha'!$5:$11"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->wTipo, TReferencia_Formula::TTipo::Linhas);
  EXPECT_EQ(b->wPlanilha.toStdString(), "Folha");
  EXPECT_EQ(b->wLinha1, 5);
  EXPECT_EQ(b->wLinha2, 11);
  EXPECT_FALSE(Analisar_Referencia(QStringLiteral("A1+1")));
  EXPECT_FALSE(Analisar_Referencia(QStringLiteral("Total")));

  // Column numbers are 1-based: 28 is 26 for Z plus 2, hence AB. Numero_Coluna ignores case and
  // answers 0 beyond cMax_Colunas or for anything but letters.
  EXPECT_EQ(Nome_Coluna(1).toStdString(), "A");
  EXPECT_EQ(Nome_Coluna(28).toStdString(), "AB");
  EXPECT_EQ(Nome_Coluna(cMax_Colunas).toStdString(), "XFD");
  EXPECT_EQ(Numero_Coluna(u"xfd"), cMax_Colunas);
  EXPECT_EQ(Numero_Coluna(u"XFE"), 0);
  EXPECT_EQ(Numero_Coluna(u"A1"), 0);
  // Names that look like cells or booleans are quoted.
  TReferencia_Formula q;
  // A default reference prints as cell A1, so only the sheet part varies in these checks.
  q.wPlanilha = QStringLiteral("A1");
  EXPECT_EQ(Texto_Referencia(q).toStdString(), "'A1'!A1");
  q.wPlanilha = QStringLiteral("Folha 2");
  EXPECT_EQ(Texto_Referencia(q).toStdString(), "'Folha 2'!A1");
  // Underscores and digits need no quotes, while the blank in "Folha 2" does.
  q.wPlanilha = QStringLiteral("Dados_2");
  EXPECT_EQ(Texto_Referencia(q).toStdString(), "Dados_2!A1");
}

TEST(Formula_Analise, Erros_Claros) {
  const struct {
    const char *wNome;
    QString wFormula;
  } cCasos[] = {
      {"vazia", QString()},
      {"texto_aberto", QStringLiteral("\"abc")},
      {"parenteses_aberto", QStringLiteral("SUM(1,2")},
      {"parenteses_sobrando", QStringLiteral("1+2)")},
      {"operador_no_fim", QStringLiteral("1+")},
      {"dois_operandos", QStringLiteral("1 2")},
      {"erro_desconhecido", QStringLiteral("#FOO!")},
      {"caractere", QStringLiteral("1@2")},
      {"tabela", QStringLiteral("Tabela1[Coluna]")},
      {"planilha_sem_exclamacao", QStringLiteral("'Folha'A1")},
      {"matriz_irregular", QStringLiteral("{1,2;3}")},
      {"numero_enorme", QStringLiteral("1E999")},
      {"aninhamento", QString(200, u'(') + u'1' + QString(200, u')')},
      {"sinais", QString(500, u'-') + u'1'},
      {"cadeia_longa", QStringLiteral("1") + QStringLiteral("+1").repeated(5000)},
      {"longa_demais", QStringLiteral("1") + QStringLiteral("&1").repeated(40000)},
  };
  // Every malformed or oversized text gives no tree and a non-empty message, and Verificar_Formula
  // must give that very message. Deep nesting, long sign runs and long chains are refused as
  // beyond the limits.
  for (const auto &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    TArvore a = Analisar_Formula(c.wFormula);
    EXPECT_FALSE(a.wRaiz);
    EXPECT_FALSE(a.wErro.isEmpty());
    EXPECT_EQ(Verificar_Formula(c.wFormula), a.wErro);
  }
  // The position counts from 1 and points just past the end: "1+" has two characters, so the
  // unexpected end is at 3.
  EXPECT_EQ(Analisar_Formula(QStringLiteral("1+")).wErro.toStdString(),
            "Fórmula inválida: fim inesperado na posição 3");
  // Within the limits a long chain parses.
  EXPECT_TRUE(Analisar_Formula(QStringLiteral("A1") + QStringLiteral("+A1").repeated(900)).wRaiz);
}
