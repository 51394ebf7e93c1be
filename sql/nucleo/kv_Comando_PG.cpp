#include "sql/nucleo/kv_Comando_PG.h"

#include <libpq-fe.h>
#include <poll.h>

#include "data/kv_Valor.h"
#include "sql/nucleo/kv_Cursor.h"

std::unique_ptr<TComando_PG> TComando_PG::Enviar(const QSqlDatabase &wBanco, const QString &wTexto) {
  PGconn *c = Conexao_Libpq(wBanco);
  if (!c) return nullptr;
  if (!PQsendQuery(c, wTexto.toUtf8().constData()))
    throw TErro_Dados(QString::fromUtf8(PQerrorMessage(c)).trimmed());
  return std::unique_ptr<TComando_PG>(new TComando_PG(c));
}

// A statement left running is cancelled and its results read, so the session is free again.
TComando_PG::~TComando_PG() {
  if (wFim_) return;
  Cancelar();
  while (!Esperar(1000)) {
  }
}

bool TComando_PG::Ler_Resultados() {
  while (!PQisBusy(c_)) {
    PGresult *r = PQgetResult(c_);
    if (!r) {
      wFim_ = true;
      return true;
    }
    const ExecStatusType e = PQresultStatus(r);
    if (wErro_.isEmpty() && (e == PGRES_BAD_RESPONSE || e == PGRES_FATAL_ERROR))
      wErro_ = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
  }
  return false;
}

bool TComando_PG::Esperar(int wMs) {
  if (wFim_) return true;
  if (Ler_Resultados()) return true;
  pollfd p{PQsocket(c_), POLLIN, 0};
  if (p.fd < 0) {
    wErro_ = QString::fromUtf8(PQerrorMessage(c_)).trimmed();
    wFim_ = true;
    return true;
  }
  if (poll(&p, 1, wMs) > 0 && !PQconsumeInput(c_)) {  // the connection is gone
    if (wErro_.isEmpty()) wErro_ = QString::fromUtf8(PQerrorMessage(c_)).trimmed();
    wFim_ = true;
    return true;
  }
  return Ler_Resultados();
}

void TComando_PG::Cancelar() {
  if (wFim_) return;
  if (PGcancel *k = PQgetCancel(c_)) {
    char wErro[256];
    PQcancel(k, wErro, int(sizeof wErro));
    PQfreeCancel(k);
  }
}
