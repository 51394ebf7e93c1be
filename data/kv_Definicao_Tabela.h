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

#include "data/kv_Estado.h"

class TFonte_Dados;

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

// The whole row of csID ("SELECT * ... WHERE csID = :csID"); nullopt when there is none. Blob columns
// that are NULL read as null arrays. The dataset is closed afterwards. Raises TErro_Dados on failure.
std::optional<TDefinicao> Ler_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID);
