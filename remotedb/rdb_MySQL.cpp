#include "remotedb/rdb_MySQL.h"

#include <mysql.h>

#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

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

}  // namespace

bool Texto_MySQL(const QSqlQuery &q, int wIndice, QByteArray &wTexto) {
  MYSQL_RES *r = Resultado_MySQL(q);
  if (!r || r->is_ps || !r->current_row || wIndice < 0 || unsigned(wIndice) >= mysql_num_fields(r)) return false;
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
