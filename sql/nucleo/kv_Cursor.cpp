#include "sql/nucleo/kv_Cursor.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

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
  if (wCursor_) {
    wQuery_.clear();
    QSqlQuery(wBanco_).exec(QStringLiteral("ROLLBACK"));
  }
}

// Opens the server-side cursor and reads its first block; false (nothing left open) when the
// server refuses the text as a cursor's query, so it runs as it is.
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
  wQuery_.setForwardOnly(false);  // a whole block per request
  Buscar();
  const QSqlRecord r = wQuery_.record();
  for (int i = 0; i < r.count(); ++i) wCampos_.append(Campo_Qt_SQL(r.field(i), false));
  return true;
}

void TCursor_Qt_SQL::Buscar() {
  if (!wQuery_.exec(QStringLiteral("FETCH %1 FROM quadrivo_leitura").arg(wBloco))) {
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
    Buscar();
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
