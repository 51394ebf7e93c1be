// The initial value of a query-list parameter, resolved in its open lookup query.
#include <gtest/gtest.h>

#include "banco_teste/kv_Banco_Teste.h"
#include "definicao/kv_Parametros_Valores.h"

namespace {

// The query is never opened before the first call, and that call must throw TErro_Dados. After the
// query is opened, each call also moves the current record, so every case checks the returned name
// and the record it leaves the query on.
TEST(Lista_Consulta, NaConsultaAberta) {
  TBanco_Teste wBanco;
  wBanco.Executar_Script("CREATE TABLE KZ4.NOMES (ID INTEGER, NOME VARCHAR(30))");
  wBanco.Executar_Script(
      "INSERT INTO KZ4.NOMES VALUES (1, 'Ana'), (2, 'Joana'), (3, 'João'), (4, 'José'), (5, NULL), (6, 'Zé')");
  const std::unique_ptr<TConsulta> c = wBanco.Nova_Consulta();
  EXPECT_THROW(Resolver_Lista_Consulta("<", *c), TErro_Dados);

  // NOME is the first column, and ordering by ID makes records 0 to 5 follow IDs 1 to 6; the NULL
  // name sits at record 4.
  c->Definir_SQL({"SELECT NOME, ID FROM KZ4.NOMES ORDER BY ID"});
  c->Abrir();
  struct {
    QString wValor;
    QString wEsperado;
    int wRegistro;  // the current record afterwards
  } const wCasos[] = {
      {">", "Zé", 5}, {"<", "Ana", 0}, {"Jo", "Joana", 1}, {"Jos", "José", 3}, {"jo", "", 6}, {"Xavier", "", 6},
  };
  // The cases share one open cursor. Matching is a case-sensitive prefix match, so "jo" finds
  // nothing and leaves the record at 6, one past the last row.
  for (const auto &w : wCasos) {
    EXPECT_EQ(Resolver_Lista_Consulta(w.wValor, *c), w.wEsperado) << w.wValor.toStdString();
    EXPECT_EQ(c->Registro_Atual(), w.wRegistro) << w.wValor.toStdString();
  }

  // A query that opens with no rows gives empty text for both "<" and ">" rather than throwing.
  c->Definir_SQL({"SELECT NOME FROM KZ4.NOMES WHERE ID > 100"});
  c->Abrir();
  EXPECT_EQ(Resolver_Lista_Consulta("<", *c), "");
  EXPECT_EQ(Resolver_Lista_Consulta(">", *c), "");
}

}  // namespace
