#pragma once
// The direct connection (the main window's un_Corvantine): a Qt SQL connection to PostgreSQL
// (QPSQL), MySQL/MariaDB (QMYSQL) or SQL Server and Oracle (QODBC). Statements are prepared with
// positional placeholders; a statement without parameters runs as it is (PostgreSQL then accepts
// several statements in one text).
#include <QSqlDatabase>

#include "data/kv_Consulta.h"
#include "data/kv_Sistema_BD.h"

class TConexao_Direta : public TConexao {
 public:
  TConexao_Direta();  // each object has a Qt SQL connection of its own
  ~TConexao_Direta() override;
  TConexao_Direta(const TConexao_Direta &) = delete;
  TConexao_Direta &operator=(const TConexao_Direta &) = delete;

  // Disconnects and keeps the settings for the next Conectar.
  void Configurar(const TParametros_Conexao &wParametros);
  const TParametros_Conexao &Parametros() const { return wParametros_; }
  TSistema_BD Sistema() const { return wParametros_.wSistema; }

  // Opens the connection (nothing when it is open); raises TErro_Dados with the driver's message.
  // PostgreSQL sessions get this machine's time zone, so date-times come back as they were sent.
  void Conectar();
  void Desconectar();
  bool Conectado() const override;
  std::unique_ptr<TConsulta> Nova_Consulta() override;

  // The Qt SQL connection, for the table check and scripts.
  QSqlDatabase Banco() const;

 private:
  QString wNome_;
  TParametros_Conexao wParametros_;
};

// Runs one statement text with positional values on a Qt SQL connection (the direct connection's
// datasets, and the remote-database server, which serves through Qt SQL too).
TResultado_Comando Executar_Qt_SQL(QSqlDatabase &wBanco, const QString &wTexto, const QList<TParametro> &wValores);

class QSqlField;
class QSqlError;
// A field of a Qt SQL result as the data layer types it (wMySQL: the driver is MySQL/MariaDB).
TCampo Campo_Qt_SQL(const QSqlField &wCampo, bool wMySQL);
class QSqlQuery;
// The fields of q's result; on MySQL a text column of a binary collation (JSON) is a text, not a blob.
QList<TCampo> Campos_Qt_SQL(const QSqlQuery &q, bool wMySQL);
// The value of field wIndice of the current row of q, as Valor_Do_Campo types it; on PostgreSQL the
// dates, times and date-times are read from the server's own text (Valor_Texto_PG), not from the
// driver's local date-times, which a daylight-saving gap voids and a fraction of .9995 s carries on;
// on MySQL the dates, date-times and BIT(n) from the server's text (rdb_MySQL.h).
QVariant Valor_Qt_SQL(const QSqlQuery &q, int wIndice, const TCampo &wCampo);
// A PostgreSQL value of the type wOid (date, time, timestamp, timestamptz) from its text: a civil
// date-time (kv_Valor.h) cut to milliseconds, an instant with its offset as its local wall time;
// a text no date-time holds (infinity, a BC date, a year past 9999, 24:00) as the text itself.
// Empty (invalid) for other types.
QVariant Valor_Texto_PG(const QByteArray &wTexto, unsigned wOid);
// The payload the Qt SQL drivers bind for a parameter: a civil date-time goes as its text, which the
// server reads in the column's own type (the PostgreSQL driver would shift it to the local zone).
QVariant Valor_Para_Qt_SQL(const TParametro &wParametro, bool wODBC);

// The message of a Qt SQL error: the database's text, with the driver's in front when it adds to it.
QString Texto_Erro_Qt_SQL(const QSqlError &wErro);
