#pragma once
// The program's tables ("dicionário de dados"): the creation script with its column types per
// database system, the check whether the tables exist, and their creation after the user agrees.
#include <QString>

#include "base/kv_Resultado.h"
#include "data/kv_Sistema_BD.h"

class TDados;

// Column types of one database system.
struct TTipos_Colunas {
  QString fdINT, fdSTR, fdBLOB, fdBOL, fdDT, fdDEC, VARCHAR;
  QString fdFALSE;  // the false default of a Boolean column
};
TTipos_Colunas Tipos_Colunas(TSistema_BD wSistema);

// The creation script with its placeholders ({schma}, {fdINT}, ..., {VARCHAR}, {fdFALSE}): eleven
// statements, each ended by ";" and a line break. Index statements carry {ischma} before the index
// name and {tschma} before the table name: the schema goes on the table everywhere but in SQLite's
// dialect (RemoteDB), which names an index's schema on the index.
QString Script_Dicionario();
// Replaces the placeholders (without regard to case) by the system's types and the schema prefix
// wSchema + ".", then removes every remaining brace.
QString Expandir_Script(const QString &wScript, TSistema_BD wSistema, const QString &wSchema);
// The script ready to run on the system.
QString Script_Criacao(TSistema_BD wSistema, const QString &wSchema);

// The metadata query that counts a table by name and schema without regard to case, with the
// parameters :TABELA and :SCHEMA (direct connection).
QString SQL_Existe_Tabela(TSistema_BD wSistema);

// Whether the configuration table exists in the schema of the connection in force (always true in
// test mode); a failed check carries the back-end's message. The question, the warning of the host
// product and the messages M02/M03 are the screens' (servicos/kv_Mensagens.h).
TResultado<bool> Existe_Dicionario(TDados &wDados);
// Runs the creation script on the back-end in force, statement by statement (the remote database
// gets it as one script request, in the dialect of the system its server serves); a failure carries
// the back-end's message, and the statements already run stay.
TStatus Criar_Dicionario(TDados &wDados);
