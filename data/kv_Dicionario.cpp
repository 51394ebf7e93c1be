/*
 * Builds the creation script of the program's tables from one template by filling in each system's
 * column types and the schema prefix. It also checks whether the configuration table exists and
 * runs the script. The direct connection is used when wModo_UniDAC is set and the remote database
 * otherwise, while test mode skips the check. Back-end exceptions are caught as std::exception and
 * returned as Banco failures with their message.
 */
#include "data/kv_Dicionario.h"

#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"

namespace {

// Program tables, their indexes, then sample tables. Every placeholder keeps its braces, so the
// later brace removal strips only what was not replaced.
const char *const cScript =
    "CREATE TABLE {schma}KZ4_REPORTS (\n"
    "  csID {fdINT} NOT NULL,\n"
    "  csDESCRICAO {fdSTR}(128) NOT NULL,\n"
    "  csRESUMO {fdSTR}(256),\n"
    "  csCOMENTARIOS {fdBLOB},\n"
    "  csDATA_CRIACAO {fdDT},\n"
    "  csDATA_ALTERACAO {fdDT},\n"
    "  csDATA_EXECUCAO {fdDT},\n"
    "  csQTDE_EXEC {fdINT} DEFAULT 0,\n"
    "  csVERSAO {fdINT} DEFAULT 0,\n"
    "  csDIREITO_USO {fdINT} DEFAULT 0,\n"
    "  csTEMPLATE {fdBLOB},\n"
    "  csNOME {fdSTR}(512),\n"
    "  csPARAMETROS {fdBLOB},\n"
    "  csQUERYS {fdBLOB},\n"
    "  csSTATUS {fdBOL},\n"
    "  csMOBILE {fdBOL},\n"
    "  csSENHA {fdSTR}(128),\n"
    "  csIMAGEM {fdBLOB},\n"
    "  csIMAGEM_CLS {fdBLOB},\n"
    "  csMENU {fdINT} DEFAULT 0,\n"
    "  csTESTE_OK {fdBOL} DEFAULT {fdFALSE},\n"
    "  csDATA_INICIAL {fdDT},\n"
    "  csDATA_FINAL {fdDT},\n"
    "  CONSTRAINT KZ4_PK_RPT PRIMARY KEY (csID)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_LOGS (\n"
    "  lgDATA_OPERACAO {fdDT},\n"
    "  usID_USUARIO {fdINT},\n"
    "  lgOPERACAO {VARCHAR}(1),\n"
    "  lgDESCRICAO {fdSTR}(60),\n"
    "  lgHISTORICO {fdSTR}(250)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_CONFIG (\n"
    "  cfID {fdINT} NOT NULL,\n"
    "  cfVERSAO {fdINT},\n"
    "  cfDATA_CRIACAO {fdDT},\n"
    "  cfCONFIG {fdBLOB},\n"
    "  CONSTRAINT KZ4_PK_CFG PRIMARY KEY (cfID)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_USERS (\n"
    "  usNOME {fdSTR}(30) NOT NULL,\n"
    "  usSENHA {fdSTR}(150) NOT NULL,\n"
    "  usCOMPLEMENTO {fdSTR}(60),\n"
    "  usID_USUARIO {fdINT} NOT NULL,\n"
    "  usCRIADO_EM {fdDT},\n"
    "  usULTIMA_CONEXAO {fdDT},\n"
    "  usVALIDO_ATE {fdDT},\n"
    "  usFORCAR_TROCA {fdBOL},\n"
    "  usDIREITOS {fdBLOB},\n"
    "  CONSTRAINT KZ4_PK_USR PRIMARY KEY (usID_USUARIO)\n"
    ");\n"
    "CREATE INDEX {ischma}KZ4_KEY_LOGS ON {tschma}KZ4_LOGS (lgDATA_OPERACAO);\n"
    "CREATE INDEX {ischma}KZ4_KEY_DESCRICAO ON {tschma}KZ4_REPORTS (csDESCRICAO);\n"
    "CREATE UNIQUE INDEX {ischma}KZ4_KEY_USR ON {tschma}KZ4_USERS (usNOME);\n"
    "CREATE TABLE {schma}KZ4_NOTAS (\n"
    "  nNF {fdINT},\n"
    "  dtNF {fdDT},\n"
    "  codCLIENTE {fdINT},\n"
    "  vlrTOTAL {fdDEC}(12,2),\n"
    "  CONSTRAINT KZ4_PK_TST_NOTAS PRIMARY KEY (nNF)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_ITENS (\n"
    "  nNF {fdINT},\n"
    "  nITEM {fdINT},\n"
    "  codPROD {fdSTR}(15),\n"
    "  vlrUNITARIO {fdDEC}(12,2),\n"
    "  qtdVENDA {fdDEC}(12,2),\n"
    "  CONSTRAINT KZ4_PK_TST_ITENS PRIMARY KEY (nNF, nITEM)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_CLIENTES (\n"
    "  codCLIENTE {fdINT},\n"
    "  NOME {fdSTR}(45),\n"
    "  CONSTRAINT TST_PK_TST_CLIENTES PRIMARY KEY (codCLIENTE)\n"
    ");\n"
    "CREATE TABLE {schma}KZ4_PRODUTOS (\n"
    "  codPROD {fdSTR}(15),\n"
    "  DESCRICAO {fdSTR}(60),\n"
    "  cstMP {fdDEC}(12,2),\n"
    "  cstPS {fdDEC}(12,2),\n"
    "  cstSP {fdDEC}(12,2),\n"
    "  CONSTRAINT TST_PK_TST_PRODUTOS PRIMARY KEY (codPROD)\n"
    ");\n";

bool Tabela_Existe(TDados &wDados) {
  const TEstado_Login &e = wDados.Estado();
  if (e.wModo_UniDAC) {
    // A standalone dataset rather than a bind source; the unique_ptr frees it on return and on an
    // exception.
    const std::unique_ptr<TConsulta> p = wDados.un_Corvantine.Nova_Consulta();
    TConsulta &c = *p;
    c.Definir_SQL({SQL_Existe_Tabela(wDados.un_Corvantine.Sistema())});
    // The table name is taken without the schema dot, and both values are bound as ANSI text.
    c.Atribuir_Valor(QStringLiteral("TABELA"), TValor::Texto_Ansi(Tabela_Configuracao(e, false)));
    c.Atribuir_Valor(QStringLiteral("SCHEMA"), TValor::Texto_Ansi(e.wSchema));
    c.Abrir();
    // The row count is checked before reading the COUNT in column 0.
    const bool wExiste = c.Qtde_Registros() > 0 && c.Valor(0).toLongLong() > 0;
    c.Fechar();
    return wExiste;
  }
  // The remote database lists its tables through the protocol. An SQLite file is one database, listed
  // whole; a PostgreSQL or MySQL server holds many schemas (databases), and the tables are looked for
  // in the one the program writes to, the schema its creation uses.
  TConexao_Remota &r = wDados.rm_Corvantine;
  const QString wTabela = Tabela_Configuracao(e, false);
  // The comparison ignores case, so "kz4_config" matches "KZ4_CONFIG".
  for (const QString &t : r.Tabelas(r.Sistema() == TSistema_BD::RemoteDB ? QString() : e.wSchema))
    if (t.compare(wTabela, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// Values are listed in the field order of TTipos_Colunas; RemoteDB and any value not listed fall
// through to the set after the switch.
TTipos_Colunas Tipos_Colunas(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::MySQL:
      return {"INTEGER", "VARCHAR", "LONGBLOB", "BOOLEAN", "DATETIME", "DECIMAL", "VARCHAR", "FALSE"};
    case TSistema_BD::PostgreSQL:
      return {"INTEGER", "VARCHAR", "BYTEA", "BOOLEAN", "TIMESTAMP", "DECIMAL", "VARCHAR", "FALSE"};
    case TSistema_BD::Oracle:
      // Oracle has no Boolean column type here, so it uses NUMBER(1) with the false default 0.
      return {"NUMBER(12)", "NVARCHAR2", "BLOB", "NUMBER(1)", "DATE", "DECIMAL", "VARCHAR2", "0"};
    case TSistema_BD::SQL_Server:
      return {"INT", "NVARCHAR", "VARBINARY(MAX)", "BIT", "DATETIME2", "DECIMAL", "VARCHAR", "0"};
    case TSistema_BD::RemoteDB:
      break;
  }
  return {"INTEGER", "NVARCHAR", "BLOB", "BOOLEAN", "TIMESTAMP", "DECIMAL", "VARCHAR", "FALSE"};
}

QString Script_Dicionario() { return QString::fromLatin1(cScript); }

QString Expandir_Script(const QString &wScript, TSistema_BD wSistema, const QString &wSchema) {
  const TTipos_Colunas t = Tipos_Colunas(wSistema);
  // The schema is not checked here; Criar_Dicionario validates it with Schema_Valido before
  // reaching this code.
  const QString wPrefixo = wSchema + u'.';
  const bool wRemoto = wSistema == TSistema_BD::RemoteDB;
  // Each key includes its braces, so "{schma}" never matches inside "{ischma}" or "{tschma}". With
  // schema S, "{ischma}K ON {tschma}T" becomes "K ON S.T" on MySQL and "S.K ON T" on RemoteDB.
  const std::pair<const char *, QString> wTrocas[] = {{"{schma}", wPrefixo},
                                                      {"{ischma}", wRemoto ? wPrefixo : QString()},
                                                      {"{tschma}", wRemoto ? QString() : wPrefixo},
                                                      {"{fdINT}", t.fdINT},
                                                      {"{fdSTR}", t.fdSTR},
                                                      {"{fdBLOB}", t.fdBLOB},
                                                      {"{fdBOL}", t.fdBOL},
                                                      {"{fdDT}", t.fdDT},
                                                      {"{fdDEC}", t.fdDEC},
                                                      {"{fdFALSE}", t.fdFALSE},
                                                      {"{VARCHAR}", t.VARCHAR}};
  QString s = wScript;
  // Replacement ignores case, so "{FDINT}" is replaced as well.
  for (const auto &[wDe, wPara] : wTrocas) s.replace(QString::fromLatin1(wDe), wPara, Qt::CaseInsensitive);
  // Any unknown placeholder keeps its inner word: "{foo}" becomes "foo".
  s.remove(u'{');
  s.remove(u'}');
  return s;
}

QString Script_Criacao(TSistema_BD wSistema, const QString &wSchema) {
  return Expandir_Script(Script_Dicionario(), wSistema, wSchema);
}

// Both forms return one COUNT column named QTDE, which Tabela_Existe reads at index 0.
QString SQL_Existe_Tabela(TSistema_BD wSistema) {
  if (wSistema == TSistema_BD::Oracle)
    return QStringLiteral(
        "SELECT COUNT(*) QTDE FROM ALL_TABLES WHERE UPPER(TABLE_NAME) = UPPER(:TABELA) AND UPPER(OWNER) = "
        "UPPER(:SCHEMA)");
  return QStringLiteral(
      "SELECT COUNT(*) QTDE FROM INFORMATION_SCHEMA.TABLES WHERE UPPER(TABLE_NAME) = UPPER(:TABELA) AND "
      "UPPER(TABLE_SCHEMA) = UPPER(:SCHEMA)");
}

TResultado<bool> Existe_Dicionario(TDados &wDados) {
  // In test mode the result is true without touching any back-end.
  if (wDados.Estado().wModo_Testes) return TResultado<bool>::Sucesso(true);
  try {
    return TResultado<bool>::Sucesso(Tabela_Existe(wDados));
  } catch (const std::exception &x) {
    return TResultado<bool>::Falha(QString::fromUtf8(x.what()), TTipo_Erro::Banco);
  }
}

TStatus Criar_Dicionario(TDados &wDados) {
  const TEstado_Login &e = wDados.Estado();
  // The schema is checked before any statement runs; a bad one is an input failure, not a database
  // one.
  if (!Schema_Valido(e.wSchema))
    return TStatus::Falha(QStringLiteral("Schema inválido: %1").arg(e.wSchema), TTipo_Erro::Entrada);
  try {
    if (!e.wModo_UniDAC) {
      // The remote database runs the script as one request, statement after statement, in the dialect
      // of the system its server serves.
      wDados.rm_Corvantine.Executar_Script(Script_Criacao(wDados.rm_Corvantine.Sistema(), e.wSchema));
      return TStatus::Sucesso();
    }
    std::unique_ptr<TConsulta> c = wDados.un_Corvantine.Nova_Consulta();
    // One dataset is reused for every statement; the first failure throws out of the loop, and the
    // statements already run are left in place.
    for (const QString &wComando : Dividir_Comandos(Script_Criacao(wDados.un_Corvantine.Sistema(), e.wSchema))) {
      c->Definir_SQL({wComando});
      c->Executar();
    }
    return TStatus::Sucesso();
  } catch (const std::exception &x) {
    return TStatus::Falha(QString::fromUtf8(x.what()), TTipo_Erro::Banco);
  }
}
