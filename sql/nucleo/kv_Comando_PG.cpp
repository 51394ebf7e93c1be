/*
 * Runs a console statement so that the caller can wait in short steps and cancel it. TComando_PG
 * sends the text with libpq's asynchronous calls on the Qt connection's own PGconn and polls its
 * socket. TComando_Paralelo runs a job on a std::async thread and waits on its future.
 * Cancelamento builds the cancel function for that thread path before the statement starts. Both
 * destructors cancel and wait for a statement still running, so the session is free afterwards.
 */
#include "sql/nucleo/kv_Comando_PG.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <chrono>

#include "data/kv_Conexao_Direta.h"
#include "data/kv_Valor.h"
#include "sql/nucleo/kv_Cursor.h"

std::unique_ptr<TComando_PG> TComando_PG::Enviar(const QSqlDatabase &wBanco, const QString &wTexto) {
  PGconn *c = Conexao_Libpq(wBanco);
  if (!c) return nullptr;
  // PQsendQuery gives 0 when the text cannot be sent; libpq's message becomes the TErro_Dados.
  if (!PQsendQuery(c, wTexto.toUtf8().constData())) throw TErro_Dados(QString::fromUtf8(PQerrorMessage(c)).trimmed());
  return std::unique_ptr<TComando_PG>(new TComando_PG(c));
}

// A statement left running is cancelled and its results read, so the session is free again.
TComando_PG::~TComando_PG() {
  if (wFim_) return;
  Cancelar();
  // Waits in one-second steps, with no limit, until every result of the cancelled statement is
  // read.
  while (!Esperar(1000)) {
  }
}

bool TComando_PG::Ler_Resultados() {
  // A result is taken only when PQisBusy says it is complete, so this never blocks. A null
  // PQgetResult marks the end of all statements. Only the first error's message is kept.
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
  // With nothing complete yet, poll waits up to wMs for the socket to become readable.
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
  // Input may have completed further results.
  return Ler_Resultados();
}

void TComando_PG::Cancelar() {
  if (wFim_) return;
  if (PGcancel *k = PQgetCancel(c_)) {
    char wErro[256];
    // The cancel request's own outcome is ignored. The statement then ends, either with the
    // server's error or normally.
    PQcancel(k, wErro, int(sizeof wErro));
    PQfreeCancel(k);
  }
}

void TComando_PG::Concluir() {
  if (!wErro_.isEmpty()) throw TErro_Dados(wErro_);
}

namespace {

// libpq's cancel request, made now: the worker's connection is not read from another thread.
std::function<void()> Cancelamento_PG(PGconn *c) {
  // The lambda's copies share the PGcancel, which is freed with the last copy.
  std::shared_ptr<PGcancel> k(PQgetCancel(c), PQfreeCancel);
  if (!k) return {};
  return [k] {
    char wErro[256];
    PQcancel(k.get(), wErro, int(sizeof wErro));
  };
}

// KILL QUERY from a connection of its own: the session that waits cannot take a statement.
std::function<void()> Cancelamento_MySQL(const QSqlDatabase &wBanco, const TParametros_Conexao &wParametros) {
  QSqlQuery q(wBanco);
  // The id is read now, on the caller's thread. If that query fails, there is no cancel function.
  if (!q.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !q.next()) return {};
  const qulonglong wId = q.value(0).toULongLong();
  return [wParametros, wId] {
    try {
      TConexao_Direta c;
      c.Configurar(wParametros);
      c.Conectar();
      QSqlQuery(c.Banco()).exec(QStringLiteral("KILL QUERY %1").arg(wId));
    } catch (const TErro_Dados &) {  // the statement then runs on to its end
    }
  };
}

}  // namespace

std::function<void()> Cancelamento(const QSqlDatabase &wBanco, const TParametros_Conexao &wParametros) {
  if (PGconn *c = Conexao_Libpq(wBanco)) return Cancelamento_PG(c);
  if (wBanco.driver() && wBanco.driver()->dbmsType() == QSqlDriver::MySqlServer)
    return Cancelamento_MySQL(wBanco, wParametros);
  return {};
}

TComando_Paralelo::TComando_Paralelo(std::function<void()> wTrabalho, std::function<void()> wCancelar)
    : wCancelar_(std::move(wCancelar)), wFuturo_(std::async(std::launch::async, std::move(wTrabalho))) {}

TComando_Paralelo::~TComando_Paralelo() {
  if (!wFuturo_.valid()) return;
  Cancelar();
  wFuturo_.wait();
}

bool TComando_Paralelo::Esperar(int wMs) {
  // An invalid future, one already consumed by Concluir, counts as ended.
  return !wFuturo_.valid() || wFuturo_.wait_for(std::chrono::milliseconds(wMs)) == std::future_status::ready;
}

void TComando_Paralelo::Cancelar() {
  // A cancel is sent only while the job has not finished.
  if (wCancelar_ && !Esperar(0)) wCancelar_();
}

void TComando_Paralelo::Concluir() {
  // get() rethrows what the job raised and invalidates the future, so the destructor then neither
  // cancels nor waits.
  if (wFuturo_.valid()) wFuturo_.get();
}
