#pragma once
// The local test database: the design of its eight tables (field definitions and initial rows),
// the files of its four program tables, and the sample data written on the back-end in force.
//
// The program tables KZ4_REPORTS, KZ4_USERS, KZ4_CONFIG and KZ4_LOGS are kept in the product folder,
// one file each (KZ4_REPORTS.DAT ...), in the in-memory table stream format (kv_Tabela_Stream.h).
// The sample tables KZ4_CLIENTES, KZ4_PRODUTOS, KZ4_NOTAS and KZ4_ITENS are never stored: they are
// filled again by Criar_Dados_Teste at every test login and after a table creation.
//
// A column's declared type in the test database carries its field type and size:
// VARCHAR(n) text of n, NVARCHAR(n) wide text, TEXT memo, INTEGER, BIGINT, TINYINT byte, BOOLEAN,
// DOUBLE, DATETIME, BLOB; so a file's field definitions survive a load and a save.
// Main thread only.
#include <QDate>
#include <QString>
#include <QStringList>

#include "base/kv_Resultado.h"

class TBanco_Teste;
class TDados;

// Login of the administrator row: $QUADRIVO_ADMIN_USER and $QUADRIVO_ADMIN_PASSWORD when set and
// not empty, else "ADMIN" and "Teste123". The name is stored with a to z raised to upper case.
struct TAdministrador_Teste {
  QString wNome;
  QString wSenha;
};
TAdministrador_Teste Administrador_Teste();

// Names of the four files, in the order in which they are loaded.
const QStringList &Arquivos_Tabelas_Teste();

// Replaces the eight tables of the test database (schema KZ4) by their design: the field
// definitions, the administrator row (password encrypted with wChave, the installation key) and
// the three sample reports; configuration, log and sample tables empty. Error: the failure's text.
TStatus Criar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wChave,
                            const TAdministrador_Teste &wAdministrador = Administrador_Teste());
// Creates the design tables unless the test database already holds them (Criar_Tabelas_Teste).
TStatus Garantir_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wChave,
                               const TAdministrador_Teste &wAdministrador = Administrador_Teste());

// For each file present in wPasta (KZ4_LOGS, KZ4_USERS, KZ4_REPORTS, KZ4_CONFIG, in that order) the
// table takes the file's field definitions and records; a missing file leaves its table as it is.
// A file that cannot be read leaves its own table unchanged and stops the load (tables loaded before
// keep their new content). The error names the file ("KZ4_USERS.DAT: " + cause); the screen shows it
// as M07. REQUIRES: the tables exist (Garantir_Tabelas_Teste).
TStatus Carregar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wPasta);

// Writes the four program tables to their files in wPasta (KZ4_USERS, KZ4_LOGS, KZ4_REPORTS,
// KZ4_CONFIG), each through a temporary file renamed over the old one. All four are read before any
// file is written, so a table that cannot be read writes nothing; a file that cannot be written
// keeps its old content and stops the save. The error is the cause; the screen shows it as M10.
TStatus Salvar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wPasta);

// Empties the four sample tables and fills them with Gerar_Dados_Teste(wHoje) through the bind
// sources db_Teste and db_Teste_i of wDados, on the back-end that the login state chooses (the test
// database, or a real one after its tables were created). Statements name the tables as
// wSchema + "." + name. The error is the cause (also that of a failing Definir_Destino); the screen
// shows it as M30. Rows written before the failure stay.
TStatus Criar_Dados_Teste(TDados &wDados, const QDate &wHoje = QDate::currentDate());
