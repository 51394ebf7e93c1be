#include "sql/nucleo/kv_Cursor.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include "data/kv_Conexao_Direta.h"

TCursor_Consulta::TCursor_Consulta(TConsulta &wConsulta) : wConsulta_(wConsulta) {}

bool TCursor_Consulta::Proxima(QList<QVariant> &wLinha) {
  if (!wConsulta_.Ativa() || wProximo_ >= wConsulta_.Qtde_Registros()) {
    if (wConsulta_.Ativa()) wConsulta_.Ultimo();
    return false;
  }
  wConsulta_.Ir_Para(wProximo_++);
  const int n = int(wConsulta_.Campos().size());
  wLinha.resize(n);
  for (int i = 0; i < n; ++i) wLinha[i] = wConsulta_.Valor(i);
  return true;
}

namespace {

bool E_Consulta(const QString &wTexto) {
  QString t = wTexto.trimmed();
  while (t.endsWith(u';')) t.chop(1);
  if (t.contains(u';')) return false;  // more than one statement
  const QString p = t.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0).toUpper();
  return p == u"SELECT" || p == u"WITH" || p == u"VALUES" || p == u"TABLE";
}

}  // namespace

TCursor_Qt_SQL::TCursor_Qt_SQL(const QSqlDatabase &wBanco, const QString &wTexto) : wBanco_(wBanco), wQuery_(wBanco) {
  if (wBanco.driver() && wBanco.driver()->dbmsType() == QSqlDriver::PostgreSQL && E_Consulta(wTexto) &&
      Declarar(wTexto))
    return;
  wQuery_.setForwardOnly(true);
  if (!wQuery_.exec(wTexto)) throw TErro_Dados(Texto_Erro_Qt_SQL(wQuery_.lastError()));
  if (!wQuery_.isSelect()) {
    wFim_ = true;
    return;
  }
  const QSqlRecord r = wQuery_.record();
  const bool wMySQL = wBanco.driver() && wBanco.driver()->dbmsType() == QSqlDriver::MySqlServer;
  for (int i = 0; i < r.count(); ++i) wCampos_.append(Campo_Qt_SQL(r.field(i), wMySQL));
}

TCursor_Qt_SQL::~TCursor_Qt_SQL() {
  if (wCopiando_) Terminar_Copia(0);
  if (wCursor_) {
    wQuery_.clear();
    QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));
  }
}

// Opens the server-side cursor and reads its fields, no row yet (the first read fetches the first
// block); false (nothing left open) when the server refuses the text as a cursor's query, so it
// runs as it is.
bool TCursor_Qt_SQL::Declarar(const QString &wTexto) {
  QString t = wTexto.trimmed();
  while (t.endsWith(u';')) t.chop(1);
  QSqlQuery q(wBanco_);
  if (!q.exec(QStringLiteral("BEGIN"))) return false;
  if (!q.exec(QStringLiteral("DECLARE quadrivo_leitura NO SCROLL CURSOR FOR ") + t)) {
    QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  wCursor_ = true;
  wTexto_ = t;
  wQuery_.setForwardOnly(false);  // a whole block per request
  Buscar(0);                      // the fields only: the server computes no row for it
  wNo_Bloco_ = wBloco;
  const QSqlRecord r = wQuery_.record();
  for (int i = 0; i < r.count(); ++i) wCampos_.append(Campo_Qt_SQL(r.field(i), false));
  return true;
}

void TCursor_Qt_SQL::Buscar(int wQuantas) {
  if (wQuantas > 0) wLidas_ = true;
  if (!wQuery_.exec(QStringLiteral("FETCH %1 FROM quadrivo_leitura").arg(wQuantas))) {
    const QString e = Texto_Erro_Qt_SQL(wQuery_.lastError());
    Encerrar();
    throw TErro_Dados(e);
  }
  wNo_Bloco_ = wQuery_.size();
}

void TCursor_Qt_SQL::Encerrar() {
  wFim_ = true;
  if (!wCursor_) return;
  wCursor_ = false;
  QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));  // a cursor that only read: nothing to keep
}

bool TCursor_Qt_SQL::Proxima(QList<QVariant> &wLinha) {
  if (wFim_) return false;
  if (!wQuery_.next()) {
    if (wQuery_.lastError().isValid()) {
      const QString e = Texto_Erro_Qt_SQL(wQuery_.lastError());
      Encerrar();
      throw TErro_Dados(e);
    }
    if (!wCursor_ || wNo_Bloco_ < wBloco) {
      Encerrar();
      return false;
    }
    Buscar(wBloco);
    if (!wQuery_.next()) {
      Encerrar();
      return false;
    }
  }
  const int n = int(wCampos_.size());
  wLinha.resize(n);
  for (int i = 0; i < n; ++i)
    wLinha[i] = wQuery_.isNull(i) ? QVariant() : Valor_Do_Campo(wQuery_.value(i), wCampos_.at(i).wTipo);
  return true;
}

namespace {

// libpq's handles behind the Qt driver's connection and query (null for other drivers); the
// driver names their types by libpq's struct names.
bool Tipo(const QVariant &v, const char *wStruct, const char *wTypedef) {
  return v.isValid() && (qstrcmp(v.typeName(), wStruct) == 0 || qstrcmp(v.typeName(), wTypedef) == 0);
}
PGconn *Conexao_PG(const QSqlDatabase &b) {
  if (!b.driver()) return nullptr;
  const QVariant v = b.driver()->handle();
  if (!Tipo(v, "pg_conn*", "PGconn*")) return nullptr;
  return *static_cast<PGconn *const *>(v.constData());
}
const PGresult *Resultado_PG(const QSqlQuery &q) {
  const QSqlResult *r = q.result();
  if (!r) return nullptr;
  const QVariant v = r->handle();
  if (!Tipo(v, "pg_result*", "PGresult*")) return nullptr;
  return *static_cast<const PGresult *const *>(v.constData());
}

QString Erro_PG(const char *wMensagem) {
  const QString e = QString::fromUtf8(wMensagem).trimmed();
  return e.isEmpty() ? QStringLiteral("Falha ao ler o resultado da consulta") : e;
}

}  // namespace

bool TCursor_Qt_SQL::Texto_Servidor(QList<unsigned> &wTipos) const {
  if (!wCursor_ || wFim_ || wLidas_ || wCopiando_) return false;
  PGconn *c = Conexao_PG(wBanco_);
  const PGresult *r = Resultado_PG(wQuery_);
  if (!c || !r || PQresultStatus(r) != PGRES_TUPLES_OK || PQnfields(r) != wCampos_.size()) return false;
  // the driver reads the text as UTF-8; any other client encoding goes through the driver
  if (qstrcmp(pg_encoding_to_char(PQclientEncoding(c)), "UTF8") != 0) return false;
  wTipos.clear();
  for (int i = 0; i < PQnfields(r); ++i) wTipos.append(PQftype(r, i));
  return true;
}

bool TCursor_Qt_SQL::Abrir_Texto() {
  QList<unsigned> wTipos;
  if (!Texto_Servidor(wTipos)) return false;
  // The same query, whose rows no fetch has computed yet, streamed by COPY in the transaction of
  // the cursor. The query goes on lines of its own, so a comment at its end stays inside. Behind a
  // savepoint: should the server refuse it as COPY's query, the cursor stays as it was.
  PGconn *c = Conexao_PG(wBanco_);
  PGresult *r = PQexec(c, "SAVEPOINT quadrivo_copia");
  const bool wSalvo = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  if (!wSalvo) return false;
  r = PQexec(c, ("COPY (\n" + wTexto_ + "\n) TO STDOUT").toUtf8().constData());
  const bool ok = PQresultStatus(r) == PGRES_COPY_OUT;
  PQclear(r);
  if (!ok) {
    PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT quadrivo_copia"));
    return false;
  }
  wLidas_ = wCopiando_ = true;
  return true;
}

bool TCursor_Qt_SQL::Linha_Texto(const char *&wDados, int &wTamanho) {
  if (!wCopiando_) return false;
  PGconn *c = Conexao_PG(wBanco_);
  if (wLinha_Copia_) {
    PQfreemem(wLinha_Copia_);
    wLinha_Copia_ = nullptr;
  }
  const int n = PQgetCopyData(c, &wLinha_Copia_, 0);
  if (n > 0) {
    wDados = wLinha_Copia_;
    wTamanho = wLinha_Copia_[n - 1] == '\n' ? n - 1 : n;
    return true;
  }
  const QString e = Terminar_Copia(n);
  Encerrar();
  if (!e.isEmpty()) throw TErro_Dados(e);
  return false;
}

// Reads what is left of the COPY (wUltimo: what PQgetCopyData gave last, 0 when it was not called
// or gave a row) and its final result; the error text of a COPY that failed.
QString TCursor_Qt_SQL::Terminar_Copia(int wUltimo) {
  PGconn *c = Conexao_PG(wBanco_);
  if (wLinha_Copia_) {
    PQfreemem(wLinha_Copia_);
    wLinha_Copia_ = nullptr;
  }
  char *b = nullptr;
  int n = wUltimo;
  if (n >= 0)
    while ((n = PQgetCopyData(c, &b, 0)) > 0) PQfreemem(b);
  QString e = n == -2 ? Erro_PG(PQerrorMessage(c)) : QString();
  while (PGresult *r = PQgetResult(c)) {
    if (e.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK) e = Erro_PG(PQresultErrorMessage(r));
    PQclear(r);
  }
  wCopiando_ = false;
  return e;
}
