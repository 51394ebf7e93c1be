/*
 * Stores and loads report definitions in the reports table through one bound source, using the
 * data-layer routines. Gravar_Definicao either updates the row of csID or takes a new number,
 * prepares the insert and retries when that number was taken. Both paths share Definir_Valores for
 * the remaining parameters and end by binding csIMAGEM with execution, which is the step that
 * actually runs the statement. Because every query reuses the same source, each helper replaces
 * the previous SQL text, and helpers that open the dataset close it before returning.
 */
#include "data/kv_Definicao_Tabela.h"

#include <QBuffer>

#include "data/kv_Ansi.h"
#include "data/kv_Dados.h"
#include "data/kv_Definicao_Modelo.h"
#include "data/kv_Tabelas.h"

namespace {

// Lower bound of stored validity: a start on or before it is stored as it, and an end on or before
// it counts as unset.
const QDate wPrimeiro_Dia(2000, 1, 1);
// Upper bound of stored validity: an end that is unset or lies beyond it is stored as it.
const QDate wUltimo_Dia(2100, 12, 31);

// The name is built at each call, so a schema change in the login state applies to the next
// statement.
QString Tabela(const TEstado_Login &wEstado) { return wEstado.wSchema + Tabela_Relatorios(wEstado, true); }

// Dates are stored at midnight, and any time of day is dropped.
QDateTime Meia_Noite(QDate wData) { return QDateTime(wData, QTime(0, 0)); }

// Texts are bound as texts, never as NULL: an empty password is stored as the empty text.
TValor Texto(const QString &wTexto) { return TValor(wTexto.isNull() ? QStringLiteral("") : wTexto); }

// The copy is needed because QBuffer works on a non-const array. The parameter is bound without
// execution, and a false return becomes TErro_Dados so the save has a single failure path.
void Carregar_Blob(TFonte_Dados &wFonte, const QString &wNome, const QByteArray &wBytes) {
  QByteArray wCopia = wBytes;
  QBuffer wFluxo(&wCopia);
  wFluxo.open(QIODevice::ReadOnly);
  if (!Carregar_Parametro_Blob(wFonte, wNome, wFluxo, false))
    throw TErro_Dados(QStringLiteral("Não foi possível carregar o parâmetro ") + wNome);
}

// Total insert attempts, the first one included: at most four retries.
constexpr int cTentativas_Insercao = 5;

// MAX(csID) + 1; 1 in an empty table.
int Proximo_ID(TFonte_Dados &wFonte, const TEstado_Login &wEstado) {
  // The source is reused, so any prepared statement on it is discarded. On an empty table MAX
  // gives NULL, the invalid value counts as 0, and the result is 1; a maximum of 41 gives 42.
  Preparar_Consulta(wFonte, {"SELECT MAX(csID) FROM " + Tabela(wEstado)}, {}, {}, false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  const QVariant wMaximo = c.Eof() ? QVariant() : c.Valor(0);
  c.Fechar();
  return (wMaximo.isValid() ? wMaximo.toInt() : 0) + 1;
}

// Existe_ID overwrites the source's SQL text, so a caller must prepare its statement again
// afterwards, as the retry loop does.
bool Existe_ID(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int wID) {
  Preparar_Consulta(wFonte, {"SELECT csID FROM " + Tabela(wEstado) + " WHERE csID = :csID"}, {"csID"}, {TValor(wID)},
                    false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  const bool wExiste = !c.Eof();
  c.Fechar();
  return wExiste;
}

void Preparar_Insercao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int wID, const QDateTime &wAgora) {
  // Only csID and csDATA_CRIACAO are bound here; csVERSAO 1, csQTDE_EXEC 0 and csMENU 0 are
  // literals, and Definir_Valores binds the rest. Nothing is executed yet.
  Preparar_Consulta(
      wFonte,
      {"INSERT INTO " + Tabela(wEstado) +
           " (csID, csDATA_CRIACAO, csVERSAO, csQTDE_EXEC, csDESCRICAO, csRESUMO, csCOMENTARIOS, csDIREITO_USO,",
       "csSENHA, csNOME, csMOBILE, csDATA_INICIAL, csDATA_FINAL, csTEMPLATE, csQUERYS, csPARAMETROS, csMENU, "
       "csTESTE_OK, csIMAGEM, csSTATUS)",
       "VALUES (:csID, :csDATA_CRIACAO, 1, 0, :csDESCRICAO, :csRESUMO, :csCOMENTARIOS, :csDIREITO_USO,",
       ":csSENHA, :csNOME, :csMOBILE, :csDATA_INICIAL, :csDATA_FINAL, :csTEMPLATE, :csQUERYS, :csPARAMETROS, 0, "
       ":csTESTE_OK, :csIMAGEM, :csSTATUS)"},
      {"csID", "csDATA_CRIACAO"}, {TValor(wID), TValor(wAgora)}, false);
}

// The value parameters and blobs of both statements. A definition without a template is never
// active, whatever the caller says.
void Definir_Valores(TFonte_Dados &wFonte, const TDefinicao &d) {
  const bool wAtivo = d.csSTATUS && Arquivo_Presente(d.csTEMPLATE);
  // Every one of these names appears in both the INSERT and the UPDATE text, so one call serves
  // both paths.
  Definir_Parametros(
      wFonte,
      {"csDESCRICAO", "csRESUMO", "csDIREITO_USO", "csNOME", "csMOBILE", "csSTATUS", "csTESTE_OK", "csSENHA",
       "csDATA_INICIAL", "csDATA_FINAL"},
      {Texto(d.csDESCRICAO), Texto(d.csRESUMO), TValor(d.csDIREITO_USO), Texto(d.csNOME), TValor(true), TValor(wAtivo),
       TValor(d.csTESTE_OK), Texto(d.csSENHA), TValor(Meia_Noite(Data_Inicial_Gravada(d.csDATA_INICIAL.date()))),
       TValor(Meia_Noite(Data_Final_Gravada(d.csDATA_FINAL.date())))},
      false);
  // Only the instructions pass through Texto_Gravado before binding; the three archives are bound
  // as their raw bytes.
  Carregar_Blob(wFonte, "csCOMENTARIOS", Texto_Gravado(d.csCOMENTARIOS));
  Carregar_Blob(wFonte, "csTEMPLATE", d.csTEMPLATE);
  Carregar_Blob(wFonte, "csQUERYS", d.csQUERYS);
  Carregar_Blob(wFonte, "csPARAMETROS", d.csPARAMETROS);
}

}  // namespace

// Examples: 1999-05-01 and an invalid date both become 2000-01-01, while 2024-03-10 is kept.
QDate Data_Inicial_Gravada(QDate wData) { return !wData.isValid() || wData <= wPrimeiro_Dia ? wPrimeiro_Dia : wData; }

// Examples: 2000-01-01 itself, an invalid date and 2101-01-01 all become 2100-12-31, while
// 2100-12-31 is kept.
QDate Data_Final_Gravada(QDate wData) {
  return !wData.isValid() || wData <= wPrimeiro_Dia || wData > wUltimo_Dia ? wUltimo_Dia : wData;
}

int Gravar_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, const TDefinicao &d, const QDateTime &wAgora) {
  int wID = d.csID;
  if (wID != 0) {
    Preparar_Consulta(
        wFonte,
        {"UPDATE " + Tabela(wEstado) +
             " SET csDATA_ALTERACAO = :csDATA_ALTERACAO, csVERSAO = csVERSAO + 1, csDESCRICAO = :csDESCRICAO,",
         "csRESUMO = :csRESUMO, csCOMENTARIOS = :csCOMENTARIOS, csDIREITO_USO = :csDIREITO_USO, csSENHA = :csSENHA, "
         "csNOME = :csNOME,",
         "csMOBILE = :csMOBILE, csDATA_INICIAL = :csDATA_INICIAL, csDATA_FINAL = :csDATA_FINAL, csTEMPLATE = "
         ":csTEMPLATE, csQUERYS = :csQUERYS,",
         "csPARAMETROS = :csPARAMETROS, csTESTE_OK = :csTESTE_OK, csIMAGEM = :csIMAGEM, csSTATUS = :csSTATUS WHERE "
         "csID = :csID"},
        {"csDATA_ALTERACAO", "csID"}, {TValor(wAgora), TValor(wID)}, false);
    Definir_Valores(wFonte, d);
    // Binding the icon with execution runs the update; it has to come last because every other
    // parameter must already be set.
    Atribuir_Parametro(wFonte, "csIMAGEM", d.csIMAGEM, true);
  } else {
    wID = Proximo_ID(wFonte, wEstado);
    Preparar_Insercao(wFonte, wEstado, wID, wAgora);
    Definir_Valores(wFonte, d);
    // Another save may take the same number between the read of MAX and the insert; its row then
    // holds the number and this insert fails on the key: take the next number and try again.
    for (int wTentativa = 1;; ++wTentativa) {
      try {
        // Executes the insert; a key violation or any other database failure arrives here as
        // TErro_Dados.
        Atribuir_Parametro(wFonte, "csIMAGEM", d.csIMAGEM, true);
        break;
      } catch (const TErro_Dados &) {
        // The error is raised again when attempts are used up or when no row holds the number,
        // which means the failure has another cause.
        if (wTentativa >= cTentativas_Insercao || !Existe_ID(wFonte, wEstado, wID)) throw;
      }
      // Existe_ID replaced the insert text, so the insert is rebuilt with a fresh number: if 42
      // failed and a row 42 exists, MAX + 1 now gives 43 or more.
      wID = Proximo_ID(wFonte, wEstado);
      Preparar_Insercao(wFonte, wEstado, wID, wAgora);
      Definir_Valores(wFonte, d);
    }
  }
  // A save that touched no row did not happen.
  if (wFonte.Consulta()->Linhas_Afetadas() == 0)
    throw TErro_Dados(QStringLiteral("A definição %1 não foi encontrada na tabela de relatórios").arg(wID));
  return wID;
}

std::optional<TDefinicao> Ler_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID) {
  Preparar_Consulta(wFonte, {"SELECT * FROM " + Tabela(wEstado) + " WHERE csID = :csID"}, {"csID"}, {TValor(csID)},
                    false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  if (c.Eof()) {
    c.Fechar();
    return std::nullopt;
  }
  // A NULL date column reads as an invalid QDateTime.
  auto Data = [&](const char *wCampo) { return c.Nulo(wCampo) ? QDateTime() : c.Como_Data_Hora(wCampo); };
  // A NULL column gives a null array, while an empty value gives an empty, non-null array, so
  // callers can tell the two apart.
  auto Blob = [&](const char *wCampo) {
    if (c.Nulo(wCampo)) return QByteArray();
    const QByteArray wBytes = c.Como_Blob(wCampo);
    return wBytes.isNull() ? QByteArray("", 0) : wBytes;
  };
  TDefinicao d;
  d.csID = c.Como_Inteiro("csID");
  d.csDESCRICAO = c.Como_Texto("csDESCRICAO");
  d.csRESUMO = c.Como_Texto("csRESUMO");
  // The instructions are read without the Blob helper, and their size is checked against
  // cLimite_Instrucoes before conversion; an oversized text raises.
  const QByteArray wInstrucoes = c.Como_Blob("csCOMENTARIOS");
  if (wInstrucoes.size() > cLimite_Instrucoes)
    throw TErro_Dados(Texto_Excede_Instrucoes(wInstrucoes.size()));
  // De_Ansi turns the stored bytes back into text.
  d.csCOMENTARIOS = De_Ansi(wInstrucoes);
  d.csDATA_CRIACAO = Data("csDATA_CRIACAO");
  d.csDATA_ALTERACAO = Data("csDATA_ALTERACAO");
  d.csDATA_EXECUCAO = Data("csDATA_EXECUCAO");
  d.csQTDE_EXEC = c.Como_Inteiro("csQTDE_EXEC");
  d.csVERSAO = c.Como_Inteiro("csVERSAO");
  d.csDIREITO_USO = c.Como_Inteiro("csDIREITO_USO");
  d.csTEMPLATE = Blob("csTEMPLATE");
  d.csNOME = c.Como_Texto("csNOME");
  d.csPARAMETROS = Blob("csPARAMETROS");
  d.csQUERYS = Blob("csQUERYS");
  d.csSTATUS = c.Como_Booleano("csSTATUS");
  d.csMOBILE = c.Como_Booleano("csMOBILE");
  d.csSENHA = c.Como_Texto("csSENHA");
  d.csIMAGEM = Blob("csIMAGEM");
  d.csMENU = c.Como_Inteiro("csMENU");
  d.csTESTE_OK = c.Como_Booleano("csTESTE_OK");
  d.csDATA_INICIAL = Data("csDATA_INICIAL");
  d.csDATA_FINAL = Data("csDATA_FINAL");
  c.Fechar();
  return d;
}
