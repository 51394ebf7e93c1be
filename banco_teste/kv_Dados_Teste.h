#pragma once
// The sample data of the local test database: twelve clients, twelve products and one hundred
// invoices with their items, built from fixed tables. Pure data, no database: Criar_Dados_Teste
// (kv_Teste.h) writes these rows on the back-end in force.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

struct TCliente_Teste {
  int codCLIENTE = 0;
  QString NOME;
};

struct TProduto_Teste {
  QString codPROD;
  QString DESCRICAO;
  double cstMP = 0;  // raw materials
  double cstPS = 0;  // service providers
  double cstSP = 0;  // production sectors
  double Markup = 1;
};

struct TNota_Teste {
  int nNF = 0;
  QDateTime dtNF;  // a whole day, local time 00:00
  int codCLIENTE = 0;
  double vlrTOTAL = 0;  // sum of unit price x quantity, not rounded
};

struct TItem_Teste {
  int nNF = 0;
  int nITEM = 0;
  QString codPROD;
  double vlrUNITARIO = 0;  // (cstMP + cstPS + cstSP) x mark-up, not rounded
  double qtdVENDA = 0;
};

struct TDados_Teste {
  QList<TCliente_Teste> Clientes;  // codes 1 to 12, in order
  QList<TProduto_Teste> Produtos;  // fixed order, positions 0 to 11
  QList<TNota_Teste> Notas;        // invoices 2001 to 2100
  QList<TItem_Teste> Itens;        // 446 items, by invoice then item number
};

// The sample rows for a run on the day wHoje: invoice 2000 + i is dated (i div 3) + 1 days before
// wHoje at 00:00. The same day always gives the same rows.
TDados_Teste Gerar_Dados_Teste(const QDate &wHoje);
