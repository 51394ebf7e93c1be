#include "remotedb/rdb_MySQL.h"

#include <mysql.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <cstdio>

namespace rdb {

namespace {

// The result the driver reads its rows from (a prepared statement's: the one of its fields).
MYSQL_RES *Resultado_MySQL(const QSqlQuery &q) {
  const QSqlResult *r = q.result();
  if (!r) return nullptr;
  const QVariant v = r->handle();
  if (!v.isValid() || (qstrcmp(v.typeName(), "st_mysql_res*") != 0 && qstrcmp(v.typeName(), "MYSQL_RES*") != 0))
    return nullptr;
  return *static_cast<MYSQL_RES *const *>(v.constData());
}

// The buffer the driver bound to column wIndice of the prepared statement whose fields are r's: the
// driver hands out the result of the fields only, and the connection lists its statements.
const MYSQL_BIND *Ligacao_Preparada(const QSqlQuery &q, const MYSQL_RES *r, int wIndice) {
  const QVariant h = q.driver() ? q.driver()->handle() : QVariant();
  if (!h.isValid() || (qstrcmp(h.typeName(), "st_mysql*") != 0 && qstrcmp(h.typeName(), "MYSQL*") != 0)) return nullptr;
  const MYSQL *m = *static_cast<MYSQL *const *>(h.constData());
  for (const LIST *l = m ? m->stmts : nullptr; l; l = l->next) {
    const MYSQL_STMT *s = static_cast<const MYSQL_STMT *>(l->data);
    if (s && s->fields == r->fields && s->bind && unsigned(wIndice) < s->field_count) return &s->bind[wIndice];
  }
  return nullptr;
}

// A date, date-time or time as the server writes it: "2024-03-31 02:30:00.999500", "0000-00-00".
QByteArray Texto_Do_Tempo(const MYSQL_TIME &t, enum_field_types wTipo) {
  char s[64];
  int n = 0;
  if (wTipo == MYSQL_TYPE_TIME)
    n = std::snprintf(s, sizeof s, "%s%02u:%02u:%02u", t.neg ? "-" : "", t.day * 24 + t.hour, t.minute, t.second);
  else
    n = std::snprintf(s, sizeof s, "%04u-%02u-%02u", t.year, t.month, t.day);
  if (wTipo == MYSQL_TYPE_DATETIME || wTipo == MYSQL_TYPE_TIMESTAMP)
    n += std::snprintf(s + n, sizeof s - size_t(n), " %02u:%02u:%02u", t.hour, t.minute, t.second);
  if (wTipo != MYSQL_TYPE_DATE && t.second_part > 0)
    n += std::snprintf(s + n, sizeof s - size_t(n), ".%06lu", t.second_part % 1000000);
  return QByteArray(s, qMin(n, int(sizeof s) - 1));
}

// The value in a bound buffer as the server's text: a date or time written out, the bytes of a text
// or BIT as they came; false for NULL and for a number's binary buffer.
bool Texto_Ligado(const MYSQL_BIND &b, QByteArray &wTexto) {
  if (!b.buffer || (b.is_null && *b.is_null)) return false;
  switch (b.buffer_type) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
      wTexto = Texto_Do_Tempo(*static_cast<const MYSQL_TIME *>(b.buffer), b.buffer_type);
      return true;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_BLOB:
      if (!b.length) return false;
      wTexto = QByteArray(static_cast<const char *>(b.buffer), qsizetype(qMin(*b.length, b.buffer_length)));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool Texto_MySQL(const QSqlQuery &q, int wIndice, QByteArray &wTexto) {
  MYSQL_RES *r = Resultado_MySQL(q);
  if (!r || wIndice < 0 || unsigned(wIndice) >= mysql_num_fields(r)) return false;
  if (!r->current_row) {
    const MYSQL_BIND *b = q.isValid() ? Ligacao_Preparada(q, r, wIndice) : nullptr;
    return b && Texto_Ligado(*b, wTexto);
  }
  const char *t = r->current_row[wIndice];
  const unsigned long *n = t ? mysql_fetch_lengths(r) : nullptr;
  if (!n) return false;
  wTexto = QByteArray(t, qsizetype(n[wIndice]));
  return true;
}

int Conjunto_Caracteres_MySQL(const QSqlQuery &q, int wIndice) {
  MYSQL_RES *r = Resultado_MySQL(q);
  if (!r || wIndice < 0 || unsigned(wIndice) >= mysql_num_fields(r)) return -1;
  const MYSQL_FIELD *f = mysql_fetch_field_direct(r, unsigned(wIndice));
  return f ? int(f->charsetnr) : -1;
}

}  // namespace rdb
