// The ":NAME" parser: markers become "?", quoted text, comments and casts are left alone.
#include <gtest/gtest.h>

#include "dados_apoio.h"
#include "data/kv_Parametros_SQL.h"

namespace {

struct TCaso {
  const char *wNome;
  const char *wSQL;
  // Markers are replaced by "?", while quotes and comments are kept or blanked as each case shows.
  const char *wTexto;       // expected positional text
  // One name per "?" in order, each in its own spelling.
  const char *wMarcadores;  // expected names per "?", comma-separated
  // Distinct names are compared without regard to case and kept in the order and spelling of first
  // appearance.
  const char *wParametros;  // expected distinct names
};

const TCaso wCasos[] = {
    {"Simples", "SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", "A", "A"},
    {"Repetido", "WHERE A = :Nome OR B = :NOME OR C = :nome", "WHERE A = ? OR B = ? OR C = ?", "Nome,NOME,nome",
     "Nome"},
    {"Ordem", ":B, :A, :b", "?, ?, ?", "B,A,b", "B,A"},
    {"AspasSimples", "SELECT ':X', 'a'':Y''b' FROM T WHERE A=:Z", "SELECT ':X', 'a'':Y''b' FROM T WHERE A=?", "Z", "Z"},
    {"AspasDuplas", "SELECT \"C:D\" FROM T WHERE A=:Z", "SELECT \"C:D\" FROM T WHERE A=?", "Z", "Z"},
    {"Crases", "SELECT `C:D` FROM T", "SELECT `C:D` FROM T", "", ""},
    {"Cast", "SELECT :A::INTEGER, B::text FROM T", "SELECT ?::INTEGER, B::text FROM T", "A", "A"},
    {"Atribuicao", "x := :V", "x := ?", "V", "V"},
    {"Horas", "SELECT '10:30', a[1:2], 10:30 FROM T", "SELECT '10:30', a[1:2], 10:30 FROM T", "", ""},
    {"ComentarioLinha", "SELECT 1 -- :NAO\nFROM T WHERE A = :SIM", "SELECT 1 \nFROM T WHERE A = ?", "SIM", "SIM"},
    {"ComentarioBloco", "SELECT /* :NAO */ :SIM", "SELECT   ?", "SIM", "SIM"},
    {"Dica", "SELECT /*+ INDEX(T) */ A FROM T", "SELECT /*+ INDEX(T) */ A FROM T", "", ""},
    {"AspaAberta", "SELECT 'abc :X", "SELECT 'abc :X", "", ""},
    {"ComentarioAberto", "SELECT :A /* :B", "SELECT ?  ", "A", "A"},
    {"DoisPontosNoFim", "SELECT :", "SELECT :", "", ""},
    {"NomesComDigitos", "VALUES (:P1, :P_2, :_x)", "VALUES (?, ?, ?)", "P1,P_2,_x", "P1,P_2,_x"},
    {"Acentos", "WHERE A = :Código", "WHERE A = ?", "Código", "Código"},
    {"Tabelas", "SELECT COUNT(*) QTDE FROM #TABLES WHERE UPPER(TABLE_NAME)=:wTABELA",
     "SELECT COUNT(*) QTDE FROM #TABLES WHERE UPPER(TABLE_NAME)=?", "wTABELA", "wTABELA"},
};

// An empty string becomes an empty list rather than a list with one empty item.
QStringList Lista(const char *s) { return *s ? QString::fromUtf8(s).split(u',') : QStringList(); }

class Parser : public testing::TestWithParam<TCaso> {};

TEST_P(Parser, Converte) {
  const TCaso &c = GetParam();
  const TSQL_Posicional r = Converter_Parametros(QString::fromUtf8(c.wSQL));
  EXPECT_EQ(r.wTexto, QString::fromUtf8(c.wTexto));
  EXPECT_EQ(r.wMarcadores, Lista(c.wMarcadores));
  EXPECT_EQ(r.wParametros, Lista(c.wParametros));
  // The "?" marks already in the source are subtracted, so the count of new ones must equal the
  // number of markers.
  EXPECT_EQ(r.wTexto.count(u'?') - QString::fromUtf8(c.wSQL).count(u'?'), r.wMarcadores.size());
}

INSTANTIATE_TEST_SUITE_P(Casos, Parser, testing::ValuesIn(wCasos),
                         [](const testing::TestParamInfo<TCaso> &i) { return std::string(i.param.wNome); });

TEST(DividirComandos, SeparaForaDeAspasEComentarios) {
  // Semicolons split the text only outside quotes and comments. Each statement is trimmed,
  // comments stay with the statement that follows them, and empty statements are dropped.
  const QStringList r =
      Dividir_Comandos(QStringLiteral("CREATE TABLE A (X INT);\n INSERT INTO A VALUES (';');\n-- a; b\n"
                                      "/* c; */ SELECT 1;;\n  \nSELECT 2"));
  EXPECT_EQ(r, QStringList(
                   {"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (';')", "-- a; b\n/* c; */ SELECT 1", "SELECT 2"}));
  EXPECT_TRUE(Dividir_Comandos(QStringLiteral(" ; ;\n")).isEmpty());
}

}  // namespace
