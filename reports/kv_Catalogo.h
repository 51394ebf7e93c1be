#pragma once
// The definition module's list without widgets: the list statement in its two modes (maintenance:
// every definition; catalogue: what the user may run now), the usage groups the rights allow, and
// the read of a definition row into the parts the runner takes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "base/kv_Resultado.h"
#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

// "(0 " then ", n" for every group n of 1..50 the rights text holds ("RPT.AD-" and "600.00-" hold them
// all, else "600." + n on two digits + "-"), then ")". A plain substring test on the text.
QString Grupos_Uso(const QString &wDireitos);

// The list statement: "SELECT csID, csDESCRICAO, csRESUMO, csIMAGEM FROM " + schema + reports table,
// the three long columns bounded in the dialect (SQL_Coluna_Limitada: a longer value is read as NULL,
// with its size in csX_TAM).
QStringList SQL_Lista(const TEstado_Login &wEstado, TDialeto_SQL wDialeto = TDialeto_SQL::Desconhecido);
// The catalogue's filter lines, with the parameters csTESTE_OK, csSTATUS (both true) and wAGORA: both
// dates are compared with the current moment of the program's clock, bound rather than the server's
// CURRENT_TIMESTAMP (UTC on SQLite), so every installation on a database lists the same definitions;
// one ending today at 00:00 is no longer listed during the day. A NULL date never excludes a row.
QStringList Filtro_Catalogo(const QString &wDireitos);

// Closes the list dataset and opens it again in the mode: the list statement, the catalogue filter
// when wPreview, "ORDER BY csDESCRICAO". wAgora is the moment of the comparison. Raises TErro_Dados.
void Abrir_Lista(TFonte_Dados &wFonte, const TEstado_Login &wEstado, bool wPreview,
                 const QDateTime &wAgora = QDateTime::currentDateTime());

// What a run hands to the runner: the template workbook (the "EXCEL" entry unpacked), the query and
// parameter archives as stored, the instructions as stored (ANSI bytes).
struct TPartes_Relatorio {
  QByteArray wTemplate, wQuerys, wParametros, wComentarios;
};

// Reads the definition csID through the work bind source (left closed) and checks its parts in the
// order of a run; erro is the warning to show. Database errors raise TErro_Dados, and a part past what
// the screens hold raises TErro_Definicao_Excede before its bytes are fetched.
TResultado<TPartes_Relatorio> Ler_Partes_Relatorio(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID);

// The warnings of a run from the list.
inline const QString cSem_Relatorios = QStringLiteral("Não existem relatórios cadastrados");
inline const QString cSem_Definicao = QStringLiteral("Não foi possível acessar as definições do relatório selecioando");
inline const QString cModelo_Invalido = QStringLiteral("Essa consulta não possui um modelo de planilha válido");
inline const QString cSem_Modelo =
    QStringLiteral("Não foi definido o modelo que deve ser utilizado na formatação do relatório.");
inline const QString cModelo_Fora_Padrao =
    QStringLiteral("O modelo de planilha registrado nessa consulta não segue o padrão exigido por essa aplicação");
inline const QString cParametros_Invalidos =
    QStringLiteral("As definições dos parâmtros desta consulta não são válidos");
inline const QString cQuerys_Invalidas =
    QStringLiteral("As definições dos comandos de seleção dos dados desta consulta não são válidos");
inline const QString cPlanilha_Vazia = QStringLiteral("Essa consulta não possui um modelo da planilha definido");
