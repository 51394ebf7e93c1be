// The editor's rules without a window: the record of the query tabs, the name suffix of a tab's
// controls, the reference field and the file names of the template and script saves.
#include <gtest/gtest.h>

#include "reports/kv_Definicao_Regras.h"
#include "test_support.h"

namespace {

TEST(Regras_Editor, RegistroDasAbas) {
  TAbas_Consultas a;
  const int x = a.Inserir(0), y = a.Inserir(1), z = a.Inserir(2);
  EXPECT_EQ(a.Quantidade(), 3);
  ASSERT_TRUE(a.Remover(1));
  EXPECT_EQ(a.Quantidade(), 2);
  EXPECT_EQ(a.Id(0), x);
  EXPECT_EQ(a.Id(1), z);  // the third tab keeps its record at its new position
  EXPECT_EQ(a.Indice(y), -1);
  EXPECT_EQ(a.Indice(z), 1);
  const int w = a.Inserir(0);
  EXPECT_NE(w, y);  // a new tab never takes the id of a closed one
  EXPECT_EQ(a.Id(0), w);
  EXPECT_EQ(a.Id(1), x);
  EXPECT_FALSE(a.Remover(5));
  EXPECT_EQ(a.Id(9), -1);
  const int v = a.Inserir(99);  // past the end: appended
  EXPECT_EQ(a.Id(3), v);
  EXPECT_EQ(TAbas_Consultas::Legenda(0), "Consulta 1");
  EXPECT_EQ(TAbas_Consultas::Legenda(9), "Consulta 10");
}

TEST(Regras_Editor, SufixoDosComponentes) {
  // DD MM NN HH NN SS ZZZ: day, month, minutes, hours, minutes, seconds, milliseconds.
  EXPECT_EQ(Sufixo_Componentes(2, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))), "_2_050307140709045");
}

TEST(Regras_Editor, ReferenciaEArquivos) {
  for (const auto &[a, b] : {std::pair{"B5", "=B5"}, std::pair{" B5 ", "=B5"}, std::pair{"=B5", "=B5"},
                             std::pair{"B", "B"}, std::pair{"", ""}, std::pair{"$A$1:$C$9", "=$A$1:$C$9"}})
    EXPECT_EQ(Referencia_Ajustada(QString::fromLatin1(a)), QString::fromLatin1(b)) << a;
  EXPECT_EQ(Extensao_Maiuscula("/t/a.xlsx"), ".XLSX");
  EXPECT_EQ(Extensao_Maiuscula("/t/a"), "");
  EXPECT_EQ(Trocar_Extensao_Arquivo("/t/a.xls", ".SQL"), "/t/a.SQL");
  EXPECT_EQ(Trocar_Extensao_Arquivo("/t.d/a", ".XLSx"), "/t.d/a.XLSx");
}

}  // namespace
