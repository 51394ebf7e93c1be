#include "sql/nucleo/kv_Cursor.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include "data/kv_Conexao_Direta.h"
#include "remotedb/kv_Script_SQL.h"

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
  if (Mais_De_Um_Comando(t, TDialeto_Script::PostgreSQL)) return false;
  const QString p = t.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0).toUpper();
  return p == u"SELECT" || p == u"WITH" || p == u"VALUES" || p == u"TABLE";
}

}  // namespace

TCursor_Qt_SQL::TCursor_Qt_SQL(const QSqlDatabase &wBanco, const QString &wTexto, TSessao wSessao)
    : wBanco_(wBanco), wQuery_(wBanco), wSessao_(wSessao) {
  wQuery_.setNumericalPrecisionPolicy(QSql::HighPrecision);  // decimals as the server's digits
  const bool wPG = wBanco.driver() && wBanco.driver()->dbmsType() == QSqlDriver::PostgreSQL;
  if (wPG && E_Consulta(wTexto) &&
      (wSessao == TSessao::Partilhada ? Declarar_Partilhado(wTexto) : Declarar(wTexto)))
    return;
  // kept by the driver when the session goes on serving other statements
  wQuery_.setForwardOnly(wSessao == TSessao::Propria);
  if (!wQuery_.exec(wTexto)) throw TErro_Dados(Texto_Erro_Qt_SQL(wQuery_.lastError()));
  if (!wQuery_.isSelect()) {
    wFim_ = true;
    return;
  }
  Ler_Campos(wBanco.driver() && wBanco.driver()->dbmsType() == QSqlDriver::MySqlServer);
}

void TCursor_Qt_SQL::Ler_Campos(bool wMySQL) { wCampos_ += Campos_Qt_SQL(wQuery_, wMySQL); }

TCursor_Qt_SQL::~TCursor_Qt_SQL() {
  Descartar_Pendente();
  if (wBloco_PG_) PQclear(wBloco_PG_);
  if (wCopiando_) Terminar_Copia(0);
  if (wCursor_) {
    wQuery_.clear();
    if (wTransacao_Propria_) {
      QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));
      return;
    }
    // The session's ROLLBACK may have dropped it: a CLOSE that failed would abort the session's
    // transaction.
    QSqlQuery q(wBanco_);
    if (q.exec(QStringLiteral("SELECT 1 FROM pg_cursors WHERE name = 'quadrivo_leitura'")) && q.next())
      QSqlQuery(wBanco_).exec(QStringLiteral("CLOSE quadrivo_leitura"));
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
  Ler_Campos(false);
  return true;
}

namespace {
PGconn *Conexao_PG(const QSqlDatabase &b);
}

// The cursor WITH HOLD of the shared session; false (the session as it was) when the server does not
// take the text as a cursor's query (a data-modifying WITH, FOR UPDATE...), so it runs as it is. Such
// a refusal comes before the query runs; any other failure is the query's own and is raised.
bool TCursor_Qt_SQL::Declarar_Partilhado(const QString &wTexto) {
  QString t = wTexto.trimmed();
  while (t.endsWith(u';')) t.chop(1);
  PGconn *c = Conexao_PG(wBanco_);
  const bool wNa_Transacao = c && PQtransactionStatus(c) != PQTRANS_IDLE;
  QSqlQuery q(wBanco_);
  if (wNa_Transacao && !q.exec(QStringLiteral("SAVEPOINT quadrivo_leitura"))) return false;
  if (!q.exec(QStringLiteral("DECLARE quadrivo_leitura SCROLL CURSOR WITH HOLD FOR ") + t)) {
    const QSqlError e = q.lastError();
    if (wNa_Transacao) {
      QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK TO SAVEPOINT quadrivo_leitura"));
      QSqlQuery(wBanco_).exec(QStringLiteral("RELEASE SAVEPOINT quadrivo_leitura"));
    }
    const QString wEstado = e.nativeErrorCode();
    if (wEstado == u"0A000" || wEstado == u"42601") return false;
    throw TErro_Dados(Texto_Erro_Qt_SQL(e));
  }
  if (wNa_Transacao) q.exec(QStringLiteral("RELEASE SAVEPOINT quadrivo_leitura"));
  wCursor_ = true;
  wTransacao_Propria_ = false;
  wTexto_ = t;
  wQuery_.setForwardOnly(false);
  Buscar(0);
  wNo_Bloco_ = wBloco;
  Ler_Campos(false);
  return true;
}

bool TCursor_Qt_SQL::Recomecar() {
  if (wSessao_ != TSessao::Partilhada) return false;
  Descartar_Pendente();
  if (wBloco_PG_) PQclear(wBloco_PG_);
  wBloco_PG_ = nullptr;
  wBuscando_ = false;
  if (wCursor_) {
    if (!wQuery_.exec(QStringLiteral("MOVE ABSOLUTE 0 IN quadrivo_leitura")))
      throw TErro_Dados(Texto_Erro_Qt_SQL(wQuery_.lastError()));
    Buscar(0);  // the fields' types again, for Texto_Servidor
    wNo_Bloco_ = wBloco;
    wFim_ = wLidas_ = false;
    return true;
  }
  if (!wQuery_.isActive() || !wQuery_.isSelect()) return true;  // no rows
  wQuery_.seek(QSql::BeforeFirstRow);
  wFim_ = false;
  return true;
}

void TCursor_Qt_SQL::Retomar(int wLinha) {
  if (wSessao_ != TSessao::Partilhada) return;
  Descartar_Pendente();
  if (wBloco_PG_) PQclear(wBloco_PG_);
  wBloco_PG_ = nullptr;
  wBuscando_ = false;
  if (wCursor_) {
    if (!wQuery_.exec(QStringLiteral("MOVE ABSOLUTE %1 IN quadrivo_leitura").arg(wLinha)))
      throw TErro_Dados(Texto_Erro_Qt_SQL(wQuery_.lastError()));
    wNo_Bloco_ = wBloco;
    wFim_ = false;
    wLidas_ = true;
    return;
  }
  if (!wQuery_.isActive() || !wQuery_.isSelect()) return;
  wQuery_.seek(wLinha > 0 ? wLinha - 1 : int(QSql::BeforeFirstRow));
  wFim_ = false;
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
  if (!wCursor_ || !wTransacao_Propria_) return;  // the shared session's cursor stays for Recomecar
  wCursor_ = false;
  QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));  // a cursor that only read: nothing to keep
}

bool TCursor_Qt_SQL::Proxima(QList<QVariant> &wLinha) {
  Descartar_Pendente();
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
    wLinha[i] = Valor_Qt_SQL(wQuery_, i, wCampos_.at(i));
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
}  // namespace

PGconn *Conexao_Libpq(const QSqlDatabase &wBanco) { return Conexao_PG(wBanco); }

namespace {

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
  if (wSessao_ == TSessao::Partilhada) {  // the cursor's own rows, block by block
    wLidas_ = wBuscando_ = true;
    wBuscadas_ = 0;
    wDescartado_ = false;
    return true;
  }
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

// Rows a FETCH of Linha_Texto asks for. The next block is asked for as soon as one arrives, so the
// server makes it while this side converts the rows it has.
constexpr int cBloco_Texto = 8192;

void TCursor_Qt_SQL::Descartar_Pendente() {
  if (!wPendente_) return;
  wPendente_ = false;
  wDescartado_ = true;
  PGconn *c = Conexao_PG(wBanco_);
  while (PGresult *r = PQgetResult(c)) PQclear(r);
}

void TCursor_Qt_SQL::Soltar_Sessao() { Descartar_Pendente(); }

namespace {
// The FETCH of Linha_Texto's next block.
const char *Fetch_Texto() {
  static const QByteArray wFetch = "FETCH " + QByteArray::number(cBloco_Texto) + " FROM quadrivo_leitura";
  return wFetch.constData();
}
}  // namespace

// The block holding the next row of the cursor's FETCH blocks; false after the last row.
bool TCursor_Qt_SQL::Bloco_Buscado() {
  if (wBloco_PG_ && wLinha_PG_ < wNo_Bloco_PG_) return true;
  PGconn *c = Conexao_PG(wBanco_);
  while (!wBloco_PG_ || wLinha_PG_ >= wNo_Bloco_PG_) {
    if (wBloco_PG_) {
      const bool wUltimo = wNo_Bloco_PG_ < cBloco_Texto;
      PQclear(wBloco_PG_);
      wBloco_PG_ = nullptr;
      if (wUltimo) {
        wBuscando_ = false;
        wFim_ = true;
        return false;
      }
    }
    if (!wPendente_ && wDescartado_) {
      // the rows of the FETCH whose answer was dropped are fetched again
      PGresult *m =
          PQexec(c, QByteArray("MOVE ABSOLUTE " + QByteArray::number(wBuscadas_) + " IN quadrivo_leitura").constData());
      const bool ok = PQresultStatus(m) == PGRES_COMMAND_OK;
      const QString e = ok ? QString() : Erro_PG(m ? PQresultErrorMessage(m) : PQerrorMessage(c));
      PQclear(m);
      if (!ok) {
        wBuscando_ = false;
        wFim_ = true;
        throw TErro_Dados(e);
      }
      wDescartado_ = false;
    }
    if (!wPendente_ && !PQsendQuery(c, Fetch_Texto())) {
      wBuscando_ = false;
      wFim_ = true;
      throw TErro_Dados(Erro_PG(PQerrorMessage(c)));
    }
    wPendente_ = false;
    PGresult *r = PQgetResult(c);
    while (PGresult *x = PQgetResult(c)) PQclear(x);  // the FETCH's end
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQnfields(r) != wCampos_.size()) {
      const QString e = Erro_PG(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
      PQclear(r);
      wBuscando_ = false;
      wFim_ = true;
      throw TErro_Dados(e);
    }
    wBloco_PG_ = r;
    wNo_Bloco_PG_ = PQntuples(r);
    wLinha_PG_ = 0;
    wBuscadas_ += wNo_Bloco_PG_;
    if (wNo_Bloco_PG_ == cBloco_Texto && PQsendQuery(c, Fetch_Texto())) wPendente_ = true;
  }
  return true;
}

// A row of the cursor's FETCH blocks as a line of COPY's text format.
bool TCursor_Qt_SQL::Linha_Buscada(const char *&wDados, int &wTamanho) {
  if (!Bloco_Buscado()) return false;
  wLinha_Montada_.clear();
  const int n = PQnfields(wBloco_PG_);
  for (int i = 0; i < n; ++i) {
    if (i) wLinha_Montada_ += '\t';
    if (PQgetisnull(wBloco_PG_, wLinha_PG_, i)) {
      wLinha_Montada_ += "\\N";
      continue;
    }
    const char *v = PQgetvalue(wBloco_PG_, wLinha_PG_, i);
    const int t = PQgetlength(wBloco_PG_, wLinha_PG_, i);
    // runs without a character COPY escapes go out whole
    int k0 = 0;
    for (int k = 0; k < t; ++k) {
      const char x = v[k];
      if (x != '\\' && x != '\t' && x != '\n' && x != '\r') continue;
      wLinha_Montada_.append(v + k0, size_t(k - k0));
      wLinha_Montada_ += '\\';
      wLinha_Montada_ += x == '\\' ? '\\' : x == '\t' ? 't' : x == '\n' ? 'n' : 'r';
      k0 = k + 1;
    }
    wLinha_Montada_.append(v + k0, size_t(t - k0));
  }
  ++wLinha_PG_;
  wDados = wLinha_Montada_.data();
  wTamanho = int(wLinha_Montada_.size());
  return true;
}

bool TCursor_Qt_SQL::Campos_Texto(QList<std::pair<const char *, int>> &wValores) {
  if (!wBuscando_ || !Bloco_Buscado()) return false;
  const int n = PQnfields(wBloco_PG_);
  wValores.resize(n);
  for (int i = 0; i < n; ++i) {
    const int t = PQgetlength(wBloco_PG_, wLinha_PG_, i);  // a NULL has no text
    const bool wNulo = t == 0 && PQgetisnull(wBloco_PG_, wLinha_PG_, i);
    wValores[i] = {wNulo ? nullptr : PQgetvalue(wBloco_PG_, wLinha_PG_, i), t};
  }
  ++wLinha_PG_;
  return true;
}

bool TCursor_Qt_SQL::Linha_Texto(const char *&wDados, int &wTamanho) {
  if (wBuscando_) return Linha_Buscada(wDados, wTamanho);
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
