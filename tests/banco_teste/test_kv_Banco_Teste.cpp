// The local test database: the KZ4 schema, declared types and sizes, several statements in one text.
#include <gtest/gtest.h>

#include "dados_apoio.h"

using namespace teste_dados;

namespace {

// Fixture for each test: test mode on schema KZ4, a product table holding one row, and wFonte_
// bound to the data layer by Definir_Destino. wEstado_ is declared first because wDados_ and
// wServicos_ take it in their constructors, and members are built in declaration order.
class BancoTeste : public testing::Test {
 protected:
  void SetUp() override {
    wEstado_.wModo_Testes = true;
    wEstado_.wSchema = QStringLiteral("KZ4");
    // Both statements go in one text, separated by a semicolon. The product row holds a 5000000000
    // value that does not fit in 32 bits.
    wDados_.vt_Banco.Executar_Script(
        QStringLiteral("CREATE TABLE KZ4.KZ4_PRODUTOS (codPROD VARCHAR(15), DESCRICAO VARCHAR(60), cstMP DOUBLE, "
                       "dtX TIMESTAMP, qtd DECIMAL(12,2), ok BOOLEAN, n BIGINT);"
                       "INSERT INTO KZ4.KZ4_PRODUTOS VALUES ('C-0002', 'Capacitor', 1.22, '2024-01-02 03:04:05', 2.5, "
                       "1, 5000000000);"));
    // Every test below relies on this binding; if it fails, the ASSERT stops the test before its
    // body runs.
    ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
  }
  TEstado_Login wEstado_;
  TDados wDados_{wEstado_};
  TServicos_Roteiro wServicos_{wEstado_};
  TFonte_Dados wFonte_;
};

TEST_F(BancoTeste, SchemaKZ4PorTodasAsFormas) {
  // The same table is named qualified, quoted, in lower case and without the schema. Each form
  // must reach the one inserted row.
  for (const char *wSQL : {"SELECT * FROM KZ4.KZ4_PRODUTOS", "SELECT * FROM \"KZ4\".\"KZ4_PRODUTOS\"",
                           "select * from kz4.kz4_produtos", "SELECT * FROM KZ4_PRODUTOS"}) {
    // With false the text is only prepared, so Abrir must run it before the rows can be counted.
    Preparar_Consulta(wFonte_, {QString::fromLatin1(wSQL)}, {}, {}, false);
    wFonte_.Consulta()->Abrir();
    EXPECT_EQ(wFonte_.Consulta()->Qtde_Registros(), 1) << wSQL;
  }
}

TEST_F(BancoTeste, TiposETamanhosDeclarados) {
  // DOBRO is a computed expression and DIA comes from an SQLite date function, so neither column
  // has a declared type.
  Preparar_Consulta(wFonte_, {"SELECT P.*, cstMP * 2 DOBRO, DATE(dtX) DIA FROM KZ4.KZ4_PRODUTOS P"}, {}, {}, false);
  TConsulta &c = *wFonte_.Consulta();
  c.Abrir();
  struct {
    const char *wCampo;
    TTipo_Campo wTipo;
    int wTamanho;
  } const wEsperados[] = {
      {"codPROD", TTipo_Campo::Texto, 15},   {"DESCRICAO", TTipo_Campo::Texto, 60}, {"cstMP", TTipo_Campo::Real, 0},
      {"dtX", TTipo_Campo::Data_Hora, 0},    {"qtd", TTipo_Campo::Decimal, 12},     {"ok", TTipo_Campo::Booleano, 0},
      {"n", TTipo_Campo::Inteiro_Grande, 0}, {"DOBRO", TTipo_Campo::Real, 0},       {"DIA", TTipo_Campo::Texto, 0}};
  for (const auto &e : wEsperados) {
    const TCampo &f = c.Campo(QString::fromLatin1(e.wCampo));
    EXPECT_EQ(f.wTipo, e.wTipo) << e.wCampo;
    EXPECT_EQ(f.wTamanho, e.wTamanho) << e.wCampo;
  }
  EXPECT_EQ(c.Campo("qtd").wDecimais, 2);
  EXPECT_EQ(c.Como_Data_Hora("dtX"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
  // A value above the 32-bit range must be read back whole through Como_Inteiro64.
  EXPECT_EQ(c.Como_Inteiro64("n"), 5000000000LL);
  EXPECT_TRUE(c.Como_Booleano("ok"));
  EXPECT_EQ(c.Como_Texto("DIA"), QStringLiteral("2024-01-02"));
}

TEST_F(BancoTeste, MilissegundosEFuncoesDeDataDoSQLite) {
  // With true the update runs at once, so the count of affected rows can be read straight after.
  // The bound date-time carries 123 milliseconds.
  Preparar_Consulta(wFonte_, {"UPDATE KZ4.KZ4_PRODUTOS SET dtX = :D"}, {"D"},
                    {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 123))}, true);
  EXPECT_EQ(wFonte_.Consulta()->Linhas_Afetadas(), 1);
  // dtINICIAL is a QDate and dtFINAL a QDateTime at midnight. Both are wrapped in DATE(), so the
  // row stored at 23:59:59.123 on 2023-12-31 still falls between them.
  Preparar_Consulta(
      wFonte_, {"SELECT dtX FROM KZ4.KZ4_PRODUTOS WHERE DATE(dtX) BETWEEN DATE(:dtINICIAL) AND DATE(:dtFINAL)"},
      {"dtINICIAL", "dtFINAL"}, {QDate(2023, 12, 31), QDateTime(QDate(2023, 12, 31), QTime(0, 0))}, false);
  wFonte_.Consulta()->Abrir();
  ASSERT_EQ(wFonte_.Consulta()->Qtde_Registros(), 1);
  // The milliseconds written by the update must survive the round trip.
  EXPECT_EQ(wFonte_.Consulta()->Como_Data_Hora("dtX"), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 123)));
}

TEST_F(BancoTeste, VariosComandosComParametros) {
  // Trace: delete all rows, insert x, insert y, then select the rows other than x. Only y is left,
  // and the final SELECT supplies the active result. :A appears twice and both places take the
  // value x.
  Preparar_Consulta(wFonte_,
                    {"DELETE FROM KZ4.KZ4_PRODUTOS;", "INSERT INTO KZ4.KZ4_PRODUTOS (codPROD) VALUES (:A);",
                     "INSERT INTO KZ4.KZ4_PRODUTOS (codPROD) VALUES (:B);",
                     "SELECT codPROD FROM KZ4.KZ4_PRODUTOS "
                     "WHERE codPROD <> :A"},
                    {"A", "B"}, {"x", "y"}, true);
  // Running the text at once with true leaves the last statement's rows open, so no Abrir call is
  // needed.
  ASSERT_TRUE(Consulta_Ativa(wFonte_));
  ASSERT_EQ(wFonte_.Consulta()->Qtde_Registros(), 1);
  EXPECT_EQ(wFonte_.Consulta()->Como_Texto("codPROD"), QStringLiteral("y"));
}

TEST_F(BancoTeste, DefinirDestinoSegueAsChaves) {
  // The test database wins over the direct flag; otherwise the direct connection, then the remote one.
  wEstado_.wModo_UniDAC = true;
  ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
  Preparar_Consulta(wFonte_, {"SELECT 1 UM"}, {}, {}, true);
  EXPECT_TRUE(Consulta_Ativa(wFonte_));
  // Test mode off with the direct flag set: the source is rebound to a connection that is not
  // open, so there is no active query and preparation raises.
  wEstado_.wModo_Testes = false;
  ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
  EXPECT_FALSE(Consulta_Ativa(wFonte_));
  EXPECT_THROW(Preparar_Consulta(wFonte_, {"SELECT 1"}, {}, {}, true), TErro_Dados);  // not connected
  // Both flags off selects the remote connection, and preparing on it also raises here.
  wEstado_.wModo_UniDAC = false;
  ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
  EXPECT_THROW(Preparar_Consulta(wFonte_, {"SELECT 1"}, {}, {}, true), TErro_Dados);
  // A bind source that was never bound: the routines raise, the helpers give false.
  TFonte_Dados wSolta;
  EXPECT_THROW(Preparar_Consulta(wSolta, {"SELECT 1"}, {}, {}, false), TErro_Dados);
  EXPECT_FALSE(Consulta_Ativa(wSolta));
  Fechar_Consulta(wSolta);
  // Neither the raised errors nor the calls on the unbound source may leave entries in the
  // services' error list.
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
}

}  // namespace

namespace {

// One insert text run row after row keeps its statement prepared: every run binds its own values, and
// the table changed between two runs (a column added) still takes the next row.
TEST_F(BancoTeste, MesmoTextoRepetidoComValoresDeCadaVez) {
  // One query object is reused for every run below, including the final SELECT.
  TConsulta &c = *wFonte_.Consulta();
  const QStringList wInsercao{QStringLiteral("INSERT INTO KZ4.KZ4_PRODUTOS (codPROD, cstMP) VALUES (:C, :V)")};
  for (int i = 1; i <= 3; ++i) {
    // The text is set again before each run, with the same string every time.
    c.Definir_SQL(wInsercao);
    c.Atribuir_Valor(QStringLiteral("C"), TValor(QStringLiteral("P-%1").arg(i)));
    if (i != 2) c.Atribuir_Valor(QStringLiteral("V"), TValor(i * 1.5));  // the 2nd keeps the 1st's value
    c.Executar();
    EXPECT_EQ(c.Linhas_Afetadas(), 1);
  }
  // The column is added through the database directly, between two runs of the insert that stays
  // prepared.
  wDados_.vt_Banco.Executar_Script(QStringLiteral("ALTER TABLE KZ4.KZ4_PRODUTOS ADD COLUMN extra INTEGER"));
  c.Definir_SQL(wInsercao);
  // Only C is bound, so V keeps 4.5 from the third run (3 × 1.5). That is why P-4 reads back as
  // 4.5.
  c.Atribuir_Valor(QStringLiteral("C"), TValor(QStringLiteral("P-4")));
  c.Executar();
  c.Definir_SQL({QStringLiteral("SELECT codPROD, cstMP FROM KZ4.KZ4_PRODUTOS WHERE codPROD LIKE 'P-%' ORDER BY 1")});
  c.Abrir();
  QStringList wLido;
  // Eof and Proximo walk the rows in codPROD order. The real value is printed with
  // QString::number, so 1.5 reads as "1.5".
  for (; !c.Eof(); c.Proximo()) wLido << c.Como_Texto(QStringLiteral("codPROD")) + '=' + QString::number(c.Como_Real(QStringLiteral("cstMP")));
  EXPECT_EQ(wLido, (QStringList{"P-1=1.5", "P-2=1.5", "P-3=4.5", "P-4=4.5"}));
}

}  // namespace
