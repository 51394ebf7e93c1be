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

namespace {

// A date parameter's limits and initial value written in full with a day no calendar has are refused
// with the date message, as the date fields refuse them; real dates and the date macros pass.
TEST(Regras_Editor, DataImpossivelNosLimitesENoValorInicial) {
  const struct {
    const char *wMinimo, *wMaximo, *wInicial;
    const char *wMensagem;  // empty: the row passes
  } wCasos[] = {
      {"2026/02/31", "", "",
       "Informe uma data\r\n\r\n\"2026/02/31\" não é uma data válida para o limite mínimo do "
       "parâmetro \"Dia do fechamento\""},
      {"", " 2027/02/29 ", "",
       "Informe uma data\r\n\r\n\"2027/02/29\" não é uma data válida para o limite máximo do "
       "parâmetro \"Dia do fechamento\""},
      {"", "", "31/04/2026",
       "Informe uma data\r\n\r\n\"31/04/2026\" não é uma data válida para o valor inicial do "
       "parâmetro \"Dia do fechamento\""},
      {"", "", "2026/13/01",
       "Informe uma data\r\n\r\n\"2026/13/01\" não é uma data válida para o valor inicial do "
       "parâmetro \"Dia do fechamento\""},
      {"2028/02/29", "2028/03/31", "", ""},
      {"", "", "D.DIA+M1", ""},
      {"", "", "29/02/2028", ""},  // a real day written as a date: the runner stores nothing for it
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(std::string(c.wMinimo) + "|" + c.wMaximo + "|" + c.wInicial);
    TParametro_Relatorio p;
    p.Sequencia = 1, p.Nome = "D", p.Descricao = "Dia do fechamento", p.Tipo = 1;
    p.Minimo = QString::fromLatin1(c.wMinimo), p.Maximo = QString::fromLatin1(c.wMaximo);
    p.Valor_Inicial = QString::fromLatin1(c.wInicial);
    QList<TParametro_Relatorio> l{p};
    const auto f = Validar_Parametros(l, TRegional::Pt_BR());
    EXPECT_EQ(f ? f->wMensagem : QString(), QString::fromUtf8(c.wMensagem));
  }
}

}  // namespace
