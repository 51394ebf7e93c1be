#pragma once
// The three sample report definitions of the local test database, which work on the sample tables:
// their texts, queries, parameters and the embedded template and icon of each.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "base/kv_Resultado.h"
#include "definicao/kv_Definicao_Modelo.h"

struct TRelatorio_Teste {
  int csID = 0;
  QString csDESCRICAO;
  QString csRESUMO;
  QString Comentarios;  // instructions, lines joined by CR LF
  QList<TConsultas> Consultas;  // Comandos: SQL lines joined by CR LF
  QList<TParametro_Relatorio> Parametros;
  QString csNOME;            // template file name
  QString Recurso_Template;  // Qt resource path of the template workbook (.xlsx)
  QString Recurso_Icone;     // Qt resource path of the 256 x 256 PNG icon
};

// The sample definitions with csID 1, 2 and 3, in that order.
const QList<TRelatorio_Teste> &Relatorios_Teste();

// Bytes of an embedded resource (template or icon); empty when the path names none.
QByteArray Ler_Recurso_Teste(const QString &wCaminho);

// A column of a row and its value: int, bool, double, QString, QDateTime or QByteArray (a blob);
// an invalid QVariant is NULL.
struct TColuna_Valor {
  QString wNome;
  QVariant wValor;
};

// The KZ4_REPORTS row of a sample definition, every column in table order: active, tested, group 0,
// valid from 2000-01-01 to 2100-12-31, no password, never run, with its template archive, query
// archive, parameter archive and icon. Fails when an embedded resource is missing.
TResultado<QList<TColuna_Valor>> Linha_Relatorio_Teste(const TRelatorio_Teste &wRelatorio);
