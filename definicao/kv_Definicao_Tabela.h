#pragma once
// The report definition row: one row of the reports table (KZ4_REPORTS, RAZI920V in host-product
// mode) with its three archives in blob columns, written by the editor's save statements and read
// back whole. The statements go through a bind source of the data layer bound to the back-end in
// force, on the table wSchema + Tabela_Relatorios with its dot.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

struct TDefinicao {
  int csID = 0;                // 0 for a definition not yet stored
  QString csDESCRICAO;         // the report's name, never empty
  QString csRESUMO;            // summary shown under the name
  QString csCOMENTARIOS;       // instructions; stored as Windows-1252 bytes, lines ended by CR LF
  QDateTime csDATA_CRIACAO;    // invalid = NULL
  QDateTime csDATA_ALTERACAO;  // NULL after an insert
  QDateTime csDATA_EXECUCAO;   // not written by the editor
  int csQTDE_EXEC = 0;
  int csVERSAO = 0;
  int csDIREITO_USO = 0;    // 0 every user, 1 to 50 a group
  QByteArray csTEMPLATE;    // template archive; empty without a template
  QString csNOME;           // template file name as picked
  QByteArray csPARAMETROS;  // parameter archive
  QByteArray csQUERYS;      // query archive
  bool csSTATUS = false;    // active
  bool csMOBILE = true;
  QString csSENHA;      // protection password in its encrypted text form; empty when none
  QByteArray csIMAGEM;  // PNG icon; a null array is NULL (no icon, never in the catalogue)
  int csMENU = 0;
  bool csTESTE_OK = false;
  QDateTime csDATA_INICIAL;  // first day of validity
  QDateTime csDATA_FINAL;    // last day of validity
};

// The validity bounds as the editor stores them: a start on or before 2000-01-01 becomes 2000-01-01;
// an end on or before 2000-01-01 or after 2100-12-31 becomes 2100-12-31.
QDate Data_Inicial_Gravada(QDate wData);
QDate Data_Final_Gravada(QDate wData);

// The editor's save. With csID 0: csID := MAX(csID) + 1 (1 in an empty table), then the insert
// (csVERSAO 1, csQTDE_EXEC 0, csMENU 0, csDATA_CRIACAO wAgora); otherwise the update of that row
// (csVERSAO + 1 in the statement, csDATA_ALTERACAO wAgora; csID, csDATA_CRIACAO and csQTDE_EXEC kept).
// csMOBILE is always true, csSTATUS is false whenever csTEMPLATE is absent (10 bytes or less), and the
// validity bounds are stored as above. An insert whose number another save took meanwhile (the insert
// fails and a row of that number exists) takes the next number and tries again, a few times at most.
// Returns the row's csID.
// REQUIRES: wFonte bound by Definir_Destino. Raises TErro_Dados on failure, also when the statement
// touched no row (an update of a row that is gone).
int Gravar_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, const TDefinicao &wDefinicao,
                     const QDateTime &wAgora);

// A long column of the reports table and the bytes its screens hold: a read takes its value only
// when it holds at most wLimite bytes, asking the database for its size first (Colunas_Limitadas).
struct TColuna_Limitada {
  QString wNome;
  qint64 wLimite;
  bool wBinaria;      // a blob column; else a text column
  QString wConteudo;  // what it holds, for the reason of a refusal ("O nome do relatório")
};

// The texts (name, summary, template name, password: 4096 bytes), the instructions (1 MiB), the
// archives and the icon (256 MiB).
const QList<TColuna_Limitada> &Colunas_Limitadas();
const TColuna_Limitada &Coluna_Limitada(const QString &wNome);

// The select items of a long column: "CASE WHEN size <= limit THEN col END AS col, size AS col_TAM",
// the size in the dialect's own function (the test database's kz4_tamanho, LENGTH, OCTET_LENGTH,
// DATALENGTH, DBMS_LOB.GETLENGTH or LENGTHB), so a longer value never leaves the database. wTabela is
// the table's name without its schema. For Desconhecido the column alone.
QString SQL_Coluna_Limitada(TDialeto_SQL wDialeto, const QString &wTabela, const TColuna_Limitada &wColuna);

// "O nome do relatório tem N bytes e excede o limite de M bytes" (the instructions' own text for them).
QString Texto_Excede(const TColuna_Limitada &wColuna, qint64 wTamanho);

// Raised when a column of a definition holds more than its screens hold; the text is the reason.
class TErro_Definicao_Excede : public TErro_Dados {
 public:
  using TErro_Dados::TErro_Dados;
};

// After a read of items made by SQL_Coluna_Limitada: raises TErro_Definicao_Excede for the first of
// wColunas past its limit (by the size read, or by the value itself on a Desconhecido dataset).
void Conferir_Limites(const TConsulta &wConsulta, const QStringList &wColunas);

// The row statement of Ler_Definicao in the dialect.
QStringList SQL_Ler_Definicao(TDialeto_SQL wDialeto, const TEstado_Login &wEstado);

// The whole row of csID; nullopt when there is none. Blob columns that are NULL read as null arrays.
// The long columns are bounded as above: a row past a limit raises TErro_Definicao_Excede, having
// fetched none of that value. The dataset is closed afterwards. Raises TErro_Dados on failure.
std::optional<TDefinicao> Ler_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID);
