#include "sql/nucleo/kv_Cursor.h"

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

TCursor_Qt_SQL::TCursor_Qt_SQL(const QSqlDatabase &wBanco, const QString &wTexto) : wQuery_(wBanco) {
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

bool TCursor_Qt_SQL::Proxima(QList<QVariant> &wLinha) {
  if (wFim_) return false;
  if (!wQuery_.next()) {
    wFim_ = true;
    if (wQuery_.lastError().isValid()) throw TErro_Dados(Texto_Erro_Qt_SQL(wQuery_.lastError()));
    return false;
  }
  const int n = int(wCampos_.size());
  wLinha.resize(n);
  for (int i = 0; i < n; ++i)
    wLinha[i] = wQuery_.isNull(i) ? QVariant() : Valor_Do_Campo(wQuery_.value(i), wCampos_.at(i).wTipo);
  return true;
}
