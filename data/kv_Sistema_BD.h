#pragma once
// Database systems, and the settings of a direct connection (PostgreSQL, MySQL/MariaDB, SQL Server, Oracle) and what Qt
// SQL needs from them: the driver, the connect options, and for SQL Server (FreeTDS) and Oracle the ODBC connection
// string. Nothing here opens a connection (kv_Conexao_Direta.h does).
#include <QString>
#include <QStringList>
#include <optional>

// The database systems with a column-type table of their own; RemoteDB is the remote database.
enum class TSistema_BD { MySQL, Oracle, PostgreSQL, SQL_Server, RemoteDB };

struct TParametros_Conexao {
  TSistema_BD wSistema = TSistema_BD::PostgreSQL;
  QString wServidor;
  int wPorta = 0;  // 0 = the system's default port
  QString wUsuario;
  QString wSenha;
  QString wBanco;           // database (service name on Oracle)
  QString wSchema;          // schema made current after connecting; empty = the database's default
  int wTimeout_ms = 30000;  // connect time limit; 0 = none
  QString wDriver_ODBC;     // ODBC driver name; empty = "FreeTDS" (SQL Server) or "Oracle"
  QStringList wOpcoes;      // the driver's own options, one Name=Value each, handed over as typed
};

// "MySQL", "Oracle", "PostgreSQL", "SQL Server", "RemoteDB".
QString Nome_Sistema(TSistema_BD wSistema);
// Qt SQL driver: QPSQL, QMYSQL, or QODBC for SQL Server and Oracle; empty for RemoteDB.
QString Driver_Qt(TSistema_BD wSistema);
int Porta_Padrao(TSistema_BD wSistema);
int Porta_Efetiva(const TParametros_Conexao &wParametros);
// The connect options for QSqlDatabase::setConnectOptions: the time limit, in whole seconds, then
// each of wOpcoes (on PostgreSQL its value quoted for the client library, so blanks and quotes in it
// stay inside the value). REQUIRES: Opcao_Valida for each of wOpcoes.
QString Opcoes_Conexao(const TParametros_Conexao &wParametros);
// The options of the connection settings split for the direct connection: "SCHEMA=x" makes x the
// schema made current (wSchema), "ProtocolVersion" is the other settings' way of choosing the
// PostgreSQL protocol, which the client library chooses itself; every other entry goes to the driver
// as it stands (wOpcoes).
void Separar_Opcoes(const QStringList &wOpcoes, TParametros_Conexao &wParametros);
// An option a driver can be handed: Name=Value with a name of letters, digits and "_" and no ";"
// (which would start another option).
bool Opcao_Valida(const QString &wOpcao);
// ODBC connection string for SQL Server through FreeTDS and for Oracle; each value is enclosed in
// braces (a "}" inside is doubled), so no value can add an attribute. Empty for other systems.
QString Texto_Conexao_ODBC(const TParametros_Conexao &wParametros);

// Reads postgresql://USER:PASSWORD@HOST:PORT/DATABASE and mysql://... (user and password
// percent-decoded); nothing for another text.
std::optional<TParametros_Conexao> Parametros_Da_URL(const QString &wURL);
