#pragma once
// What the MySQL/MariaDB driver of Qt SQL leaves out of its values, read from the client library's
// result behind a query (QSqlResult::handle()): the bytes the server sent for a field of the current
// row, and a field's character set.
#include <QByteArray>

class QSqlQuery;

namespace rdb {

// The character set number of a binary column (BLOB, VARBINARY); any other is a text's.
inline constexpr int cMySQL_Binario = 63;

// The bytes of field wIndice of q's current row as the server wrote them (of a prepared statement: a
// date, date-time or time written out as the server writes it, a text's or BIT's bytes); false for
// another driver, a number of a prepared statement, no current row or NULL.
bool Texto_MySQL(const QSqlQuery &q, int wIndice, QByteArray &wTexto);
// The character set number of field wIndice of q's result; -1 for another driver.
int Conjunto_Caracteres_MySQL(const QSqlQuery &q, int wIndice);

}  // namespace rdb
