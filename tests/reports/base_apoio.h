#pragma once
// Report tests on a back-end: a data layer with an empty reports table on the local test database or
// in a schema of its own on PostgreSQL, and rows of the reports table made from a sample definition.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Tabelas.h"
#include "test_servicos.h"

namespace teste_base {

inline QString Nome_Unico() {
  return QStringLiteral("cat_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 0, 16);
}

inline TValor Como_Valor(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return TValor(v.toBool());
    case QMetaType::Int:
      return TValor(v.toInt());
    case QMetaType::Double:
      return TValor(v.toDouble());
    case QMetaType::QString:
      return TValor(v.toString());
    case QMetaType::QDateTime:
      return TValor(v.toDateTime());
    case QMetaType::QByteArray:
      return TValor(v.toByteArray());
    default:
      return TValor::Nulo();
  }
}

// A data layer on one back-end with an empty reports table: the local test database, or a schema of
// its own on PostgreSQL (dropped at the end).
class TBase {
 public:
  explicit TBase(bool wPostgreSQL) : wPG(wPostgreSQL) {
    TEstado_Login &e = wServicos.wEstado;
    e.wDireitos = QStringLiteral("350.CH-350.CG-");
    if (!wPG) {
      e.wModo_Testes = true;
      e.wSchema = QStringLiteral("KZ4");
      wDados.vt_Banco.Executar_Script(Script_Criacao(TSistema_BD::RemoteDB, e.wSchema));
      return;
    }
    const auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    if (!p) throw TErro_Dados(QStringLiteral("bad QUADRIVO_TEST_PG"));
    wDados.un_Corvantine.Configurar(*p);
    wDados.un_Corvantine.Conectar();
    wSchema = Nome_Unico();
    QSqlQuery q(wDados.un_Corvantine.Banco());
    if (!q.exec(QStringLiteral("CREATE SCHEMA ") + wSchema)) throw TErro_Dados(QStringLiteral("CREATE SCHEMA failed"));
    e.wModo_UniDAC = true;
    e.wSchema = wSchema;
    if (!Criar_Dicionario(wDados, wServicos))
      throw TErro_Dados(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|"));
  }
  ~TBase() {
    if (wPG && !wSchema.isEmpty() && wDados.un_Corvantine.Conectado())
      QSqlQuery(wDados.un_Corvantine.Banco()).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
  }

  // Inserts a row of the reports table.
  void Inserir(const QList<TColuna_Valor> &wLinha) {
    TFonte_Dados f;
    ASSERT_TRUE(Definir_Destino(f, wDados, wServicos));
    QStringList wNomes, wMarcas;
    QList<TValor> wValores;
    for (const TColuna_Valor &c : wLinha) {
      wNomes << c.wNome;
      wMarcas << QLatin1Char(':') + c.wNome;
      wValores << Como_Valor(c.wValor);
    }
    Preparar_Consulta(
        f,
        {QStringLiteral("INSERT INTO ") + wServicos.wEstado.wSchema + Tabela_Relatorios(wServicos.wEstado, true) +
         " (" + wNomes.join(", ") + ") VALUES (" + wMarcas.join(", ") + ")"},
        wNomes, wValores, true);
  }

  bool wPG;
  QString wSchema;
  TServicos_Teste wServicos;
  TDados wDados{wServicos.wEstado};

  // A bind source of the back-end in force, bound at the first use.
  TFonte_Dados &Fonte() {
    if (!wFonte.Consulta()) {
      EXPECT_TRUE(Definir_Destino(wFonte, wDados, wServicos));
    }
    return wFonte;
  }
  TFonte_Dados wFonte;
};

// The row of a sample definition with some columns replaced.
inline QList<TColuna_Valor> Linha(int csID, const QString &wNome, const QList<TColuna_Valor> &wTrocas) {
  TResultado<QList<TColuna_Valor>> r = Linha_Relatorio_Teste(Relatorios_Teste().at(0));
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  QList<TColuna_Valor> wLinha = r.Ok() ? *r : QList<TColuna_Valor>{};
  QList<TColuna_Valor> t = wTrocas;
  t << TColuna_Valor{QStringLiteral("csID"), csID} << TColuna_Valor{QStringLiteral("csDESCRICAO"), wNome};
  for (TColuna_Valor &c : wLinha)
    for (const TColuna_Valor &x : t)
      if (c.wNome == x.wNome) c.wValor = x.wValor;
  return wLinha;
}

}  // namespace teste_base
