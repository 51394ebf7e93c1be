// Reference edits: row/column insertion and deletion, band growth, copies, sheet rename and deletion.
#include <gtest/gtest.h>

#include "workbook/formula/wb_Formula.h"

using namespace wb;

namespace {

// wLinhas picks rows or columns; wPosicao is the first row or column edited; a positive
// wQuantidade inserts and a negative one deletes; wPlanilha_Formula is the sheet holding the
// formula, while the edit happens on Folha.
struct TCaso_Deslocar {
  const char *wNome;
  const char16_t *wFormula;
  const char16_t *wPlanilha_Formula;
  bool wLinhas;
  int wPosicao, wQuantidade, wInicio_Banda;
  const char16_t *wEsperada;
};

}  // namespace

// Insertions move references at or past wPosicao and grow ranges that span it. A range ending just
// above it grows only when it covers the band start, so C5:C5 becomes C5:C104 but C6:C6 stays.
// References on another sheet are kept, a reference pushed past the last row becomes #REF!, and a
// range already ending at the last row stays. Deleted references become #REF!, ranges cut by a
// deletion shrink, and a range that is deleted whole turns into #REF! together with its sheet
// prefix.
TEST(Formula_Referencias, Deslocar) {
  const TCaso_Deslocar cCasos[] = {
      // Insertion of rows on Folha.
      {"abaixo_move", u"A5+A4", u"Folha", true, 5, 3, 0, u"A8+A4"},
      {"absoluta_move", u"$A$5*A$6", u"Folha", true, 5, 3, 0, u"$A$8*A$9"},
      {"intervalo_cresce", u"SUM(C2:C5)", u"Folha", true, 5, 10, 0, u"SUM(C2:C15)"},
      {"intervalo_abaixo_move", u"SUM(C5:C6)", u"Folha", true, 5, 10, 0, u"SUM(C15:C16)"},
      {"logo_abaixo_nao_cresce", u"SUM(C5:C5)", u"Folha", true, 6, 99, 0, u"SUM(C5:C5)"},
      {"banda_cresce", u"SUM(C5:C5)", u"Folha", true, 6, 99, 5, u"SUM(C5:C104)"},
      {"banda_cobre_mais", u"SUM(C2:C6)/C7", u"Folha", true, 7, 10, 5, u"SUM(C2:C16)/C17"},
      {"banda_parcial_nao_cresce", u"SUM(C6:C6)+C6", u"Folha", true, 7, 10, 5, u"SUM(C6:C6)+C6"},
      {"banda_linhas_inteiras", u"SUM($5:$5)", u"Folha", true, 6, 4, 5, u"SUM($5:$9)"},
      {"linhas_inteiras", u"SUM(5:11)+SUM(A:A)", u"Folha", true, 3, 2, 0, u"SUM(7:13)+SUM(A:A)"},
      {"outra_planilha_intocada", u"Outra!A9+A9", u"Folha", true, 5, 1, 0, u"Outra!A9+A10"},
      {"qualificada_com_alvo", u"folha!A9+A9", u"Outra", true, 5, 1, 0, u"folha!A10+A9"},
      {"aspas_mantidas", u"'Folha'!A1+'Folha'!A9", u"X", true, 5, 1, 0, u"'Folha'!A1+Folha!A10"},
      {"texto_e_espacos_intactos", u"IF( a9 >0, \"A9\" ,Total )", u"Folha", true, 5, 1, 0,
       u"IF( A10 >0, \"A9\" ,Total )"},
      {"fim_da_planilha", u"A1048576+A1:A1048576", u"Folha", true, 5, 1, 0, u"#REF!+A1:A1048576"},
      // Deletion of rows 5..7.
      {"apagada_ref", u"A5+A7+A8+A4", u"Folha", true, 5, -3, 0, u"#REF!+#REF!+A5+A4"},
      {"intervalo_encolhe", u"SUM(A2:A10)", u"Folha", true, 5, -3, 0, u"SUM(A2:A7)"},
      {"intervalo_corta_inicio", u"SUM(A6:A10)", u"Folha", true, 5, -3, 0, u"SUM(A5:A7)"},
      {"intervalo_corta_fim", u"SUM(A2:A6)", u"Folha", true, 5, -3, 0, u"SUM(A2:A4)"},
      {"intervalo_todo_apagado", u"SUM(Folha!A5:B7)", u"X", true, 5, -3, 0, u"SUM(#REF!)"},
      // Columns.
      {"colunas_inserir", u"B1+A1+SUM(A:C)+SUM(1:2)", u"Folha", false, 2, 2, 0, u"D1+A1+SUM(A:E)+SUM(1:2)"},
      {"colunas_banda", u"SUM(B3:B3)", u"Folha", false, 3, 4, 2, u"SUM(B3:F3)"},
      {"colunas_apagar", u"C1+SUM(A1:D1)+B1", u"Folha", false, 2, -1, 0, u"B1+SUM(A1:C1)+#REF!"},
      {"colunas_fim", u"XFD1", u"Folha", false, 1, 1, 0, u"#REF!"},
      // Not tokenisable: unchanged.
      {"invalida", u"A9+\"", u"Folha", true, 1, 1, 0, u"A9+\""},
  };
  // Folha is the edited sheet in every case; the formula's own sheet decides what unqualified
  // references point to.
  for (const TCaso_Deslocar &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    const QString w = Deslocar_Formula(QString::fromUtf16(c.wFormula), QString::fromUtf16(c.wPlanilha_Formula),
                                       QStringLiteral("Folha"), c.wLinhas, c.wPosicao, c.wQuantidade, c.wInicio_Banda);
    EXPECT_EQ(w.toStdString(), QString::fromUtf16(c.wEsperada).toStdString());
  }
}

TEST(Formula_Referencias, Banda_X_Com_Linha_Reserva) {
  // Band 5..5 followed by the spare row 6 that the total includes: 100 records, then the spare row goes.
  QString w = QStringLiteral("SUM(C5:C6)");
  // Row 6 lies inside C5:C6, so inserting 99 rows at 6 moves the end from 6 to 105.
  w = Deslocar_Formula(w, QStringLiteral("F"), QStringLiteral("F"), true, 6, 99, 0);
  EXPECT_EQ(w.toStdString(), "SUM(C5:C105)");
  // The band start is left at its default here, and deleting row 105 shrinks the range back to
  // C5:C104.
  w = Deslocar_Formula(w, QStringLiteral("F"), QStringLiteral("F"), true, 105, -1);
  EXPECT_EQ(w.toStdString(), "SUM(C5:C104)");
}

// Only relative parts move: with 3 rows down, Outra!$A1:A$2 becomes $A4:A$2. A result above row 1
// gives #REF!, and a zero offset leaves the text as written, even the lower-case a1.
TEST(Formula_Referencias, Copiar) {
  const struct {
    const char *wNome;
    const char16_t *wFormula;
    int wLinhas, wColunas;
    const char16_t *wEsperada;
  } cCasos[] = {
      {"relativas_movem", u"A1*$B$1+B$2+$C3", 2, 1, u"B3*$B$1+C$2+$C5"},
      {"intervalo", u"SUM(A1:B2)+SUM(Outra!$A1:A$2)", 3, 0, u"SUM(A4:B5)+SUM(Outra!$A4:A$2)"},
      {"linhas_colunas", u"SUM(5:$6)+SUM(A:$B)", 1, 1, u"SUM(6:$6)+SUM(B:$B)"},
      {"fora_da_planilha", u"A1+B2", -1, 0, u"#REF!+B1"},
      {"nada", u"a1 + 1", 0, 0, u"a1 + 1"},
      {"texto_intacto", u"\"A1\"&A1", 1, 0, u"\"A1\"&A2"},
  };
  for (const auto &c : cCasos) {
    SCOPED_TRACE(c.wNome);
    EXPECT_EQ(Copiar_Formula(QString::fromUtf16(c.wFormula), c.wLinhas, c.wColunas).toStdString(),
              QString::fromUtf16(c.wEsperada).toStdString());
  }
}

// Sheet names match without regard to case. The new name is quoted because of its space, an
// apostrophe is doubled, and prefixes before names and #REF! are renamed too. Invalidar_Planilha
// turns any reference into the deleted sheet, with its prefix, into #REF!.
TEST(Formula_Referencias, Planilhas) {
  EXPECT_EQ(Renomear_Planilha(QStringLiteral("Dados!A1+dados!B2:C3+A1+Outra!A1+Dados!Total+Dados!#REF!"),
                              QStringLiteral("DADOS"), QStringLiteral("Meus dados"))
                .toStdString(),
            "'Meus dados'!A1+'Meus dados'!B2:C3+A1+Outra!A1+'Meus dados'!Total+'Meus dados'!#REF!");
  EXPECT_EQ(Renomear_Planilha(QStringLiteral("'A b'!A1"), QStringLiteral("A b"), QStringLiteral("It's")).toStdString(),
            "'It''s'!A1");
  EXPECT_EQ(Invalidar_Planilha(QStringLiteral("SUM('Velha'!A1:B2)+A1+Velha!Nome+Outra!C1"), QStringLiteral("velha"))
                .toStdString(),
            "SUM(#REF!)+A1+#REF!+Outra!C1");
}

// The callback sees the four references in text order; Nome is not passed. Returning nullopt
// writes #REF!, and a returned reference replaces the old one. Only the Cell type is changed here,
// so A1:B2 and 3:4 come back as written. An unclosed string gives no result.
TEST(Formula_Referencias, Reescrever_Geral) {
  std::vector<TReferencia_Formula> wVistas;
  auto w = Reescrever_Referencias(QStringLiteral("SUM(A1:B2, 3:4) + C:C + 'x y'!D5 + Nome"),
                                  [&](const TReferencia_Formula &r) -> std::optional<TReferencia_Formula> {
                                    wVistas.push_back(r);
                                    if (r.wTipo == TReferencia_Formula::TTipo::Colunas) return std::nullopt;
                                    TReferencia_Formula n = r;
                                    if (r.wTipo == TReferencia_Formula::TTipo::Celula) n.wLinha1 = n.wLinha2 = 7;
                                    return n;
                                  });
  ASSERT_TRUE(w);
  EXPECT_EQ(w->toStdString(), "SUM(A1:B2, 3:4) + #REF! + 'x y'!D7 + Nome");
  ASSERT_EQ(wVistas.size(), 4u);
  EXPECT_EQ(wVistas[1].wTipo, TReferencia_Formula::TTipo::Linhas);
  EXPECT_EQ(wVistas[3].wPlanilha.toStdString(), "x y");
  EXPECT_FALSE(Reescrever_Referencias(QStringLiteral("\"aberto"), [](const TReferencia_Formula &r) { return r; }));
}
