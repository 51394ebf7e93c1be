#pragma once
// Helpers of the report runner tests: the sample tables on a back-end, a definition's four parts and
// a runner screen over a data layer of its own.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "data/kv_Dados.h"
#include "formatos/kv_Tabela.h"
#include "reports/kv_Relatorio.h"
#include "test_servicos.h"

namespace teste_relatorio {

// Creates the four sample tables under wSchema on the connection and writes the sample rows of today.
void Criar_Tabelas_Amostra(TConexao &wConexao, const QString &wSchema);

// What the catalogue hands to Prepara_Tela for a definition.
struct TPartes {
  QByteArray wTemplate, wQuerys, wParametros, wComentarios;
};
TPartes Partes(const TRelatorio_Teste &wRelatorio);
// Parts of a definition of my own: a template workbook, queries and parameters.
TPartes Partes(const QByteArray &wTemplate, const QList<TConsultas> &wConsultas,
               const QList<TParametro_Relatorio> &wParametros, const QString &wComentarios = {});

// Runs a statement on the connection and gives every row of its result.
QList<QList<QVariant>> Executar(TConexao &wConexao, const QString &wSQL, const QList<TValor> &wValores = {},
                                const QStringList &wNomes = {});

// A runner over the local test database with the sample tables, as an administrator.
struct TAmbiente {
  TAmbiente();
  TServicos_Teste wServicos;
  TDados wDados{wServicos.wEstado};
  std::unique_ptr<TkvRelatorio> wTela;
  QStringList wArquivos_Escolhidos;  // answers of the save dialog, in order
  int wSaidas = 0;
};

// The value of a cell of the result: a number, a text, a Boolean, or invalid when empty.
QVariant Celula(const wb::TPasta_Trabalho &wPasta, int wPlanilha, uint32_t wLinha, uint32_t wColuna);

// A fixture of tests/fixtures/reports.
QByteArray Fixture(const QString &wNome);

}  // namespace teste_relatorio
