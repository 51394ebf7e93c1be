#pragma once
// Splits an SQL script into its statements by the rules of the system that runs it, as that
// system's own client and server read them. Shared by the SQL console (scripts) and the remote
// server (its one-statement check and its script operation).
//
// PostgreSQL: '..' ('' inside, no backslash escapes), E'..' (backslash escapes), ".." names,
//   $$..$$ and $tag$..$tag$, "--" to the end of the line, /* */ nested; a ";" inside the
//   BEGIN ATOMIC .. END body of CREATE FUNCTION or PROCEDURE does not end the statement (CASE ..
//   END pairs inside count). A column named begin is a name like any other.
// MySQL/MariaDB: '..' and ".." with backslash escapes, `..` names, "#" and "-- " (the dashes
//   followed by a blank or a control character: 1--1 is arithmetic) to the end of the line, /* */
//   flat; /*! */ and /*M! */ are executable comments, read as SQL and kept in the statement; a line
//   "DELIMITER xx" outside a statement sets the text that ends statements (";" again with
//   "DELIMITER ;"); with ";" as delimiter, the BEGIN .. END body of CREATE PROCEDURE, FUNCTION,
//   TRIGGER or EVENT and a BEGIN NOT ATOMIC block keep their ";" (END IF, END LOOP, END WHILE,
//   END REPEAT, END FOR and END CASE close what the count does not open).
// SQL Server: batches end at a line holding GO alone (a count and a comment may follow it); ";"
//   does not split a batch; '..', "..", [..] with doubled closing marks; /* */ nested.
// Padrao (the local test database, SQLite, Oracle): '..', "..", `..`, [..], "--", /* */ flat; the
//   BEGIN .. END body of CREATE TRIGGER, PROCEDURE, FUNCTION or PACKAGE and a statement that is a
//   BEGIN .. END block keep their ";" (BEGIN followed by ";", TRANSACTION, WORK, TRAN, DEFERRED,
//   IMMEDIATE, EXCLUSIVE, ISOLATION or READ is a transaction).
// Unterminated quotes and comments run to the end of the text. Linear in the length of the text.
#include <QList>
#include <QString>

struct TComando_Script {
  QString wTexto;  // the statement as written, without its delimiter, trimmed
  int wLinha = 1;  // line of the script (from 1) where the statement begins
};

enum class TDialeto_Script { Padrao, PostgreSQL, MySQL, SQL_Server };

// The statements in order; statements holding nothing but blanks and comments are dropped.
QList<TComando_Script> Dividir_Script(const QString &wScript, TDialeto_Script wDialeto = TDialeto_Script::Padrao);

// True when the text holds more than one statement for the system, however a session of it reads
// quoted text: on PostgreSQL and MySQL a backslash in '..' escapes or not by a session setting
// (standard_conforming_strings, NO_BACKSLASH_ESCAPES), so both readings must find one statement.
bool Mais_De_Um_Comando(const QString &wTexto, TDialeto_Script wDialeto);
