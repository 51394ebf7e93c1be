#pragma once
// Splits an SQL script into its statements at the ";" that end them. A ";" does not end a
// statement inside quoted text ('..' with '' inside, E'..' and, for MySQL, '..' and ".." with
// backslash escapes), quoted names (".." and `..`), comments ("--" to the end of the line, "/* */"
// nested as PostgreSQL nests them, "#" to the end of the line for MySQL), PostgreSQL dollar
// quoting ($$..$$, $tag$..$tag$), or a BEGIN .. END block (procedure, trigger or anonymous block
// bodies; CASE .. END pairs inside count, END IF / END LOOP / END WHILE / END REPEAT do not close
// it; BEGIN followed by ";", TRANSACTION, WORK, TRAN, DEFERRED, IMMEDIATE, EXCLUSIVE or ISOLATION
// starts a transaction, not a block). Unterminated quotes and comments run to the end of the text.
// Linear in the length of the text.
#include <QList>
#include <QString>

struct TComando_Script {
  QString wTexto;  // the statement as written, without its ";", trimmed
  int wLinha = 1;  // line of the script (from 1) where the statement begins
};

enum class TDialeto_Script { Padrao, MySQL };

// The statements in order; statements holding nothing but blanks and comments are dropped.
QList<TComando_Script> Dividir_Script(const QString &wScript, TDialeto_Script wDialeto = TDialeto_Script::Padrao);
