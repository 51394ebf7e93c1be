/*
 * Saves a report definition row and reads it back with its long columns bounded. Gravar_Definicao
 * either updates the row of a nonzero csID or inserts a new row numbered MAX(csID) + 1, retrying
 * on a number clash. Both statements share Definir_Valores for the values and blobs, and end with
 * the csIMAGEM assignment whose last argument is true. Reading goes from SQL_Ler_Definicao, which
 * wraps each column of Colunas_Limitadas in a size test, to Conferir_Limites, which refuses an
 * oversized row before Ler_Definicao converts any field. The order is always prepare, bind, the
 * final csIMAGEM call, then Linhas_Afetadas.
 */
#include "definicao/kv_Definicao_Tabela.h"

#include <QBuffer>

#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Zip.h"

namespace {

// The lowest stored start; Data_Final_Gravada also treats an end on or before it as open.
const QDate wPrimeiro_Dia(2000, 1, 1);
// The open end that Data_Final_Gravada stores for a missing or out-of-range end.
const QDate wUltimo_Dia(2100, 12, 31);

// Schema plus table name with its dot, for FROM, INSERT and UPDATE; the size functions take the
// name without the schema.
QString Tabela(const TEstado_Login &wEstado) { return wEstado.wSchema + Tabela_Relatorios(wEstado, true); }

QDateTime Meia_Noite(QDate wData) { return QDateTime(wData, QTime(0, 0)); }

// Texts are bound as texts, never as NULL: an empty password is stored as the empty text.
TValor Texto(const QString &wTexto) { return TValor(wTexto.isNull() ? QStringLiteral("") : wTexto); }

// QBuffer needs a non-const array, so the bytes are copied first. A failed load raises TErro_Dados
// naming the parameter.
void Carregar_Blob(TFonte_Dados &wFonte, const QString &wNome, const QByteArray &wBytes) {
  QByteArray wCopia = wBytes;
  QBuffer wFluxo(&wCopia);
  wFluxo.open(QIODevice::ReadOnly);
  if (!Carregar_Parametro_Blob(wFonte, wNome, wFluxo, false))
    throw TErro_Dados(QStringLiteral("Não foi possível carregar o parâmetro ") + wNome);
}

// Counts the first insert too, so at most four further numbers are tried.
constexpr int cTentativas_Insercao = 5;

// MAX(csID) + 1; 1 in an empty table.
int Proximo_ID(TFonte_Dados &wFonte, const TEstado_Login &wEstado) {
  Preparar_Consulta(wFonte, {"SELECT MAX(csID) FROM " + Tabela(wEstado)}, {}, {}, false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  // No row and a missing value both fall back to 0; a maximum of 41 gives 42.
  const QVariant wMaximo = c.Eof() ? QVariant() : c.Valor(0);
  c.Fechar();
  return (wMaximo.isValid() ? wMaximo.toInt() : 0) + 1;
}

bool Existe_ID(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int wID) {
  Preparar_Consulta(wFonte, {"SELECT csID FROM " + Tabela(wEstado) + " WHERE csID = :csID"}, {"csID"}, {TValor(wID)},
                    false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  const bool wExiste = !c.Eof();
  c.Fechar();
  return wExiste;
}

// Only csID and csDATA_CRIACAO are bound here. csVERSAO 1, csQTDE_EXEC 0 and csMENU 0 are
// literals, and everything else waits for Definir_Valores and the csIMAGEM call.
void Preparar_Insercao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int wID, const QDateTime &wAgora) {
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
  // A template of 10 bytes or less forces csSTATUS false: a requested active definition with an
  // empty csTEMPLATE is stored inactive.
  const bool wAtivo = d.csSTATUS && Arquivo_Presente(d.csTEMPLATE);
  // The dates are clamped and bound at midnight, so their time part is dropped. csMOBILE is bound
  // true whatever the definition holds.
  Definir_Parametros(
      wFonte,
      {"csDESCRICAO", "csRESUMO", "csDIREITO_USO", "csNOME", "csMOBILE", "csSTATUS", "csTESTE_OK", "csSENHA",
       "csDATA_INICIAL", "csDATA_FINAL"},
      {Texto(d.csDESCRICAO), Texto(d.csRESUMO), TValor(d.csDIREITO_USO), Texto(d.csNOME), TValor(true), TValor(wAtivo),
       TValor(d.csTESTE_OK), Texto(d.csSENHA), TValor(Meia_Noite(Data_Inicial_Gravada(d.csDATA_INICIAL.date()))),
       TValor(Meia_Noite(Data_Final_Gravada(d.csDATA_FINAL.date())))},
      false);
  // The instructions go in as Windows-1252 bytes with CR LF line ends, not as a bound text.
  Carregar_Blob(wFonte, "csCOMENTARIOS", Texto_Gravado(d.csCOMENTARIOS));
  Carregar_Blob(wFonte, "csTEMPLATE", d.csTEMPLATE);
  Carregar_Blob(wFonte, "csQUERYS", d.csQUERYS);
  Carregar_Blob(wFonte, "csPARAMETROS", d.csPARAMETROS);
}

}  // namespace

// An invalid date, as read from a NULL column, also becomes the first day.
QDate Data_Inicial_Gravada(QDate wData) { return !wData.isValid() || wData <= wPrimeiro_Dia ? wPrimeiro_Dia : wData; }

// An end on 2000-01-01 counts as open and becomes 2100-12-31, like a missing end.
QDate Data_Final_Gravada(QDate wData) {
  return !wData.isValid() || wData <= wPrimeiro_Dia || wData > wUltimo_Dia ? wUltimo_Dia : wData;
}

int Gravar_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, const TDefinicao &d, const QDateTime &wAgora) {
  int wID = d.csID;
  if (wID != 0) {
    // The version is raised inside the statement. csID, csDATA_CRIACAO, csQTDE_EXEC and csMENU are
    // not in the SET list, so they keep their stored values.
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
    // Bound last, with true. In the insert path the retry wraps only this call, so the statement's
    // failure surfaces here.
    Atribuir_Parametro(wFonte, "csIMAGEM", d.csIMAGEM, true);
  } else {
    // MAX is read before the insert, so another save can take the same number in between.
    wID = Proximo_ID(wFonte, wEstado);
    Preparar_Insercao(wFonte, wEstado, wID, wAgora);
    Definir_Valores(wFonte, d);
    // Another save may take the same number between the read of MAX and the insert; its row then
    // holds the number and this insert fails on the key: take the next number and try again.
    for (int wTentativa = 1;; ++wTentativa) {
      try {
        Atribuir_Parametro(wFonte, "csIMAGEM", d.csIMAGEM, true);
        break;
      } catch (const TErro_Dados &) {
        // Rethrows after the fifth attempt, or when no row holds wID: then the failure was not a
        // number clash.
        if (wTentativa >= cTentativas_Insercao || !Existe_ID(wFonte, wEstado, wID)) throw;
      }
      // The statement is prepared again, so every value and blob must be bound again before the
      // next attempt.
      wID = Proximo_ID(wFonte, wEstado);
      Preparar_Insercao(wFonte, wEstado, wID, wAgora);
      Definir_Valores(wFonte, d);
    }
  }
  // A save that touched no row did not happen.
  if (wFonte.Consulta()->Linhas_Afetadas() == 0)
    throw TErro_Dados(QStringLiteral("A definição %1 não foi encontrada na tabela de relatórios").arg(wID));
  // The number actually used, which may differ from the first MAX + 1 after a retry.
  return wID;
}

// Built once. SQL_Ler_Definicao emits the columns in this order and Ler_Definicao checks them in
// it, so the first oversized column in this order is the one reported.
const QList<TColuna_Limitada> &Colunas_Limitadas() {
  static const QList<TColuna_Limitada> c = {
      {QStringLiteral("csDESCRICAO"), cLimite_Texto_Curto, false, QStringLiteral("O nome do relatório")},
      {QStringLiteral("csRESUMO"), cLimite_Texto_Curto, false, QStringLiteral("O resumo do relatório")},
      {QStringLiteral("csNOME"), cLimite_Texto_Curto, false, QStringLiteral("O nome da planilha modelo")},
      {QStringLiteral("csSENHA"), cLimite_Texto_Curto, false, QStringLiteral("A senha de proteção")},
      {QStringLiteral("csCOMENTARIOS"), cLimite_Instrucoes, true, QStringLiteral("As instruções do relatório")},
      {QStringLiteral("csTEMPLATE"), cLimite_Zip, true, QStringLiteral("A planilha modelo")},
      {QStringLiteral("csQUERYS"), cLimite_Zip, true, QStringLiteral("O arquivo das consultas")},
      {QStringLiteral("csPARAMETROS"), cLimite_Zip, true, QStringLiteral("O arquivo dos parâmetros")},
      {QStringLiteral("csIMAGEM"), cLimite_Zip, true, QStringLiteral("O ícone")},
  };
  return c;
}

// Matches case-insensitively. A name outside the list raises, so Conferir_Limites accepts only
// these columns.
const TColuna_Limitada &Coluna_Limitada(const QString &wNome) {
  for (const TColuna_Limitada &c : Colunas_Limitadas())
    if (c.wNome.compare(wNome, Qt::CaseInsensitive) == 0) return c;
  throw TErro_Dados(QStringLiteral("A coluna %1 não é uma coluna longa da tabela de relatórios").arg(wNome));
}

namespace {

// SQLite: the length of a blob is read without its bytes; a text's bytes are counted as a blob.
QString SQL_Tamanho_SQLite(const QString &n) {
  // SQLite's LENGTH counts characters for text, so the text is cast to a blob to count bytes.
  return QStringLiteral("CASE WHEN typeof(%1) = 'blob' THEN LENGTH(%1) ELSE LENGTH(CAST(%1 AS BLOB)) END").arg(n);
}

// The bytes a column holds, in the dialect's own function, without fetching the value. The test
// database reads the length from its record (a table recreated by SQL is an ordinary one: SQLite's).
QString SQL_Tamanho(TDialeto_SQL wDialeto, const QString &wTabela, const TColuna_Limitada &c) {
  const QString &n = c.wNome;
  switch (wDialeto) {
    case TDialeto_SQL::Banco_Teste:
      // When kz4_tamanho gives NULL, the plain SQLite expression measures the value instead.
      return QStringLiteral("COALESCE(kz4_tamanho('%1', rowid, '%2'), %3)").arg(wTabela, n, SQL_Tamanho_SQLite(n));
    case TDialeto_SQL::SQLite:
      return SQL_Tamanho_SQLite(n);
    case TDialeto_SQL::PostgreSQL:
    case TDialeto_SQL::MySQL:
      return QStringLiteral("OCTET_LENGTH(%1)").arg(n);
    case TDialeto_SQL::SQL_Server:
      return QStringLiteral("DATALENGTH(%1)").arg(n);
    case TDialeto_SQL::Oracle:
      // Oracle measures a blob with DBMS_LOB.GETLENGTH and a text column's bytes with LENGTHB.
      return (c.wBinaria ? QStringLiteral("DBMS_LOB.GETLENGTH(%1)") : QStringLiteral("LENGTHB(%1)")).arg(n);
    case TDialeto_SQL::Desconhecido:
      break;
  }
  // No size expression is known for Desconhecido; SQL_Coluna_Limitada then selects the bare
  // column.
  return {};
}

// csQUERYS gives csQUERYS_TAM, the item Conferir_Limites looks for.
QString Nome_Tamanho(const QString &wColuna) { return wColuna + QStringLiteral("_TAM"); }

}  // namespace

QString SQL_Coluna_Limitada(TDialeto_SQL wDialeto, const QString &wTabela, const TColuna_Limitada &c) {
  const QString t = SQL_Tamanho(wDialeto, wTabela, c);
  if (t.isEmpty()) return c.wNome;
  // For csSENHA this yields "CASE WHEN size <= 4096 THEN csSENHA END AS csSENHA, size AS
  // csSENHA_TAM". An oversized value reads as NULL, and only the _TAM item tells it apart from a
  // real NULL.
  return QStringLiteral("CASE WHEN %1 <= %2 THEN %3 END AS %3, %1 AS %4")
      .arg(t)
      .arg(c.wLimite)
      .arg(c.wNome, Nome_Tamanho(c.wNome));
}

QString Texto_Excede(const TColuna_Limitada &c, qint64 wTamanho) {
  // The instructions use their own message, stated in MiB.
  if (c.wNome == QLatin1String("csCOMENTARIOS")) return Texto_Excede_Instrucoes(wTamanho);
  return QStringLiteral("%1 tem %2 bytes e excede o limite de %3 bytes").arg(c.wConteudo).arg(wTamanho).arg(c.wLimite);
}

void Conferir_Limites(const TConsulta &wConsulta, const QStringList &wColunas) {
  for (const QString &n : wColunas) {
    const TColuna_Limitada &c = Coluna_Limitada(n);
    const bool wMedida = wConsulta.Indice_Campo(Nome_Tamanho(n)) >= 0;
    // Uses the _TAM item when the dataset has one. Without it the value itself is measured: NULL
    // is 0, a blob by its size, and a text by its UTF-8 bytes. A 5000-byte csDESCRICAO exceeds
    // 4096 and raises.
    const qint64 wTamanho = wMedida             ? wConsulta.Como_Inteiro64(Nome_Tamanho(n))
                            : wConsulta.Nulo(n) ? 0
                            : c.wBinaria        ? wConsulta.Como_Blob(n).size()
                                                : wConsulta.Como_Texto(n).toUtf8().size();
    if (wTamanho > c.wLimite) throw TErro_Definicao_Excede(Texto_Excede(c, wTamanho));
  }
}

// The fixed columns come first, then each long column as ", " plus its limited items.
QStringList SQL_Ler_Definicao(TDialeto_SQL wDialeto, const TEstado_Login &wEstado) {
  const QString wTabela = Tabela_Relatorios(wEstado, false);
  QStringList l = {QStringLiteral(
      "SELECT csID, csDATA_CRIACAO, csDATA_ALTERACAO, csDATA_EXECUCAO, csQTDE_EXEC, csVERSAO, csDIREITO_USO, "
      "csSTATUS, csMOBILE, csMENU, csTESTE_OK, csDATA_INICIAL, csDATA_FINAL")};
  for (const TColuna_Limitada &c : Colunas_Limitadas())
    l << QStringLiteral(", ") + SQL_Coluna_Limitada(wDialeto, wTabela, c);
  l << QStringLiteral("FROM ") + Tabela(wEstado) + QStringLiteral(" WHERE csID = :csID");
  return l;
}

std::optional<TDefinicao> Ler_Definicao(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID) {
  if (!wFonte.Consulta()) throw TErro_Dados(QStringLiteral("A fonte de dados não está ligada a uma consulta"));
  // The dialect comes from the bound query, so the size functions match the database in use.
  Preparar_Consulta(wFonte, SQL_Ler_Definicao(wFonte.Consulta()->Dialeto(), wEstado), {"csID"}, {TValor(csID)}, false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  // Closes the dataset on every exit: the nullopt return, a limit refusal, or a failing
  // conversion.
  struct TFechar {
    TConsulta &c;
    ~TFechar() { c.Fechar(); }
  } wFechar{c};
  if (c.Eof()) return std::nullopt;
  QStringList wLongas;
  for (const TColuna_Limitada &l : Colunas_Limitadas()) wLongas << l.wNome;
  // Runs before any value is converted, so an oversized row raises without the value having been
  // fetched.
  Conferir_Limites(c, wLongas);
  auto Data = [&](const char *wCampo) { return c.Nulo(wCampo) ? QDateTime() : c.Como_Data_Hora(wCampo); };
  auto Blob = [&](const char *wCampo) {
    if (c.Nulo(wCampo)) return QByteArray();
    const QByteArray wBytes = c.Como_Blob(wCampo);
    // A non-NULL value read as a null array becomes an empty non-null one, so an empty blob stays
    // distinct from NULL.
    return wBytes.isNull() ? QByteArray("", 0) : wBytes;
  };
  TDefinicao d;
  d.csID = c.Como_Inteiro("csID");
  d.csDESCRICAO = c.Como_Texto("csDESCRICAO");
  d.csRESUMO = c.Como_Texto("csRESUMO");
  // Read directly as a blob and converted from Windows-1252, not through the Blob lambda.
  d.csCOMENTARIOS = De_Ansi(c.Como_Blob("csCOMENTARIOS"));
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
  return d;
}
