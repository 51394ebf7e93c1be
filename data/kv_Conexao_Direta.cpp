#include "data/kv_Conexao_Direta.h"

#include <libpq-fe.h>

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>
#include <optional>

#include "data/kv_Tabelas.h"
#include "remotedb/rdb_MySQL.h"

namespace {

QAtomicInt wSequencia;

QString Texto_Erro(const QSqlError &wErro) { return Texto_Erro_Qt_SQL(wErro); }

}  // namespace

QString Texto_Erro_Qt_SQL(const QSqlError &wErro) {
  QString s = wErro.databaseText().trimmed();
  const QString d = wErro.driverText().trimmed();
  if (s.isEmpty()) return d;
  if (!d.isEmpty() && !s.contains(d)) s = d + QStringLiteral(": ") + s;
  return s;
}

namespace {
constexpr int cMySQL_Bit = 16, cMySQL_Time = 11;
constexpr int cMySQL_Timestamp = 7, cMySQL_Date = 10, cMySQL_Datetime = 12, cMySQL_Newdate = 14;
constexpr int cOid_Money = 790, cOid_Uuid = 2950, cOid_Interval = 1186;
}  // namespace

TCampo Campo_Qt_SQL(const QSqlField &f, bool wMySQL) {
  TCampo c;
  c.wNome = f.name();
  c.wTipo_Declarado = QString::fromLatin1(f.metaType().name() ? f.metaType().name() : "");
  switch (f.metaType().id()) {
    case QMetaType::Bool:
      c.wTipo = TTipo_Campo::Booleano;
      break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      // MySQL keeps BOOLEAN as TINYINT(1)
      c.wTipo = f.length() == 1 ? TTipo_Campo::Booleano : TTipo_Campo::Inteiro;
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
      c.wTipo = TTipo_Campo::Inteiro;
      break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      c.wTipo = TTipo_Campo::Inteiro_Grande;
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      c.wTipo = f.precision() > 0 ? TTipo_Campo::Decimal : TTipo_Campo::Real;
      break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
      c.wTipo = TTipo_Campo::Data_Hora;
      break;
    case QMetaType::QByteArray:
      c.wTipo = TTipo_Campo::Blob;
      break;
    default:
      c.wTipo = TTipo_Campo::Texto;
      break;
  }
  // MySQL's BIT(n), which the driver gives as the raw bytes in a text, is a number, BIT(1) too
  if (wMySQL && f.typeID() == cMySQL_Bit) c.wTipo = TTipo_Campo::Inteiro_Grande;
  if (c.wTipo == TTipo_Campo::Texto || c.wTipo == TTipo_Campo::Decimal) c.wTamanho = qMax(0, f.length());
  // MySQL gives a text's length in bytes of the connection's character set (utf8mb4: 4 per character);
  // a TIME that comes as text ("-838:59:59") has its length in characters already
  if (wMySQL && c.wTipo == TTipo_Campo::Texto && f.typeID() != cMySQL_Time) c.wTamanho /= 4;
  // PostgreSQL types whose driver length is their binary size: the length of their longest text
  if (!wMySQL && c.wTipo == TTipo_Campo::Texto) {
    if (f.typeID() == cOid_Money) c.wTamanho = 27;     // -$92,233,720,368,547,758.08
    if (f.typeID() == cOid_Uuid) c.wTamanho = 36;      // 8-4-4-4-12 hexadecimal digits
    if (f.typeID() == cOid_Interval) c.wTamanho = 66;  // -178956970 years -8 mons ... :54.775808
  }
  if (c.wTipo == TTipo_Campo::Decimal) c.wDecimais = qMax(0, f.precision());
  c.wTipo_Banco = f.typeID() > 0 ? f.typeID() : 0;
  return c;
}

namespace {

// PostgreSQL's type OIDs read from their text.
constexpr unsigned cOid_Date = 1082, cOid_Time = 1083, cOid_Timestamp = 1114, cOid_Timestamptz = 1184;

bool Tipo_Handle(const QVariant &v, const char *wStruct, const char *wTypedef) {
  return v.isValid() && (qstrcmp(v.typeName(), wStruct) == 0 || qstrcmp(v.typeName(), wTypedef) == 0);
}

// The text of a field of the current row from libpq's result behind the query; null when the
// driver is not PostgreSQL's.
const char *Texto_PG(const QSqlQuery &q, int wIndice, int &wTamanho) {
  const QSqlResult *r = q.result();
  if (!r) return nullptr;
  const QVariant v = r->handle();
  if (!Tipo_Handle(v, "pg_result*", "PGresult*")) return nullptr;
  const PGresult *p = *static_cast<const PGresult *const *>(v.constData());
  if (!p || wIndice >= PQnfields(p) || PQfformat(p, wIndice) != 0) return nullptr;
  // a forward-only query holds one row per result (single-row mode), else the result holds them all
  const int n = PQntuples(p);
  const int wLinha = n == 1 ? 0 : q.at();
  if (wLinha < 0 || wLinha >= n || PQgetisnull(p, wLinha, wIndice)) return nullptr;
  wTamanho = PQgetlength(p, wLinha, wIndice);
  return PQgetvalue(p, wLinha, wIndice);
}

// An offset "+HH", "+HH:MM" or "+HH:MM:SS" in seconds.
std::optional<int> Deslocamento(QStringView s) {
  if (s.size() < 3 || (s[0] != u'+' && s[0] != u'-')) return std::nullopt;
  int wTotal = 0, wPartes = 0;
  for (qsizetype i = 1; i < s.size(); i += 3, ++wPartes) {
    if (i + 2 > s.size() || !s[i].isDigit() || !s[i + 1].isDigit()) return std::nullopt;
    if (i + 2 < s.size() && s[i + 2] != u':') return std::nullopt;
    const int v = s[i].digitValue() * 10 + s[i + 1].digitValue();
    wTotal += wPartes == 0 ? v * 3600 : wPartes == 1 ? v * 60 : v;
  }
  if (wPartes > 3) return std::nullopt;
  return s[0] == u'-' ? -wTotal : wTotal;
}

}  // namespace

QVariant Valor_Texto_PG(const QByteArray &wTexto, unsigned wOid) {
  const QString t = QString::fromUtf8(wTexto);
  switch (wOid) {
    case cOid_Date:
    case cOid_Timestamp: {
      const QDateTime d = t.size() >= 10 && t.size() <= 29 && t[4] == u'-' ? Ler_Data_Hora(t) : QDateTime();
      if (d.isValid()) return d;
      return t;
    }
    case cOid_Time: {
      const QDateTime d = Ler_Data_Hora(QStringLiteral("1899-12-30 ") + t);
      if (d.isValid() && d.date() == QDate(1899, 12, 30) && t.size() >= 8 && t[2] == u':') return d;
      return t;
    }
    case cOid_Timestamptz: {
      // "yyyy-MM-dd HH:mm:ss[.ffffff]" and the offset
      qsizetype k = 19;
      if (t.size() > 19 && t[19] == u'.') {
        k = 20;
        while (k < t.size() && t[k].isDigit()) ++k;
      }
      const QDateTime d = t.size() > k && t[4] == u'-' ? Ler_Data_Hora(t.left(k)) : QDateTime();
      const std::optional<int> o = t.size() > k ? Deslocamento(QStringView(t).mid(k)) : std::nullopt;
      if (!d.isValid() || !o) return t;
      const QDateTime wInstante(d.date(), d.time(), Qt::OffsetFromUTC, *o);
      const QDateTime wLocal = Civil(wInstante);
      if (!wLocal.isValid() || wLocal.date().year() < 1 || wLocal.date().year() > 9999) return t;
      return wLocal;
    }
    default:
      return {};
  }
}

namespace {

// A MySQL text column of a binary collation (JSON, utf8mb4_bin), which the driver takes for bytes, is
// a text: only the binary character set holds bytes.
void Texto_Do_Blob_MySQL(TCampo &c, const QSqlField &f, int wConjunto) {
  if (c.wTipo != TTipo_Campo::Blob || wConjunto < 0 || wConjunto == rdb::cMySQL_Binario) return;
  c.wTipo = TTipo_Campo::Texto;
  c.wTamanho = qMax(0, f.length()) / 4;  // bytes of utf8mb4
}

bool Data_MySQL(const TCampo &c) {
  return c.wTipo == TTipo_Campo::Data_Hora && (c.wTipo_Banco == cMySQL_Timestamp || c.wTipo_Banco == cMySQL_Date ||
                                               c.wTipo_Banco == cMySQL_Datetime || c.wTipo_Banco == cMySQL_Newdate);
}

// A BIT(n)'s bytes, a big-endian number (past 2^63 - 1 its digits, as an unsigned BIGINT's).
QVariant Numero_Bit(const QByteArray &b) {
  quint64 n = 0;
  for (char c : b) n = (n << 8) | quint8(c);
  return Valor_Do_Campo(QVariant(n), TTipo_Campo::Inteiro_Grande);
}

// A MySQL date, date-time or BIT from the server's own text (of a prepared statement, from the buffer
// the driver bound): the driver rounds a fraction into the next second (9999-12-31 23:59:59.999999
// into year 10000), voids a zero date and reads a BIT's bytes as UTF-8. A date no date holds
// (0000-00-00, 2024-00-15) stays as written. Invalid when the text is not at hand (another driver).
QVariant Valor_Texto_MySQL(const QSqlQuery &q, int i, const TCampo &c) {
  const bool wBit = c.wTipo_Banco == cMySQL_Bit && c.wTipo == TTipo_Campo::Inteiro_Grande;
  QByteArray t;
  if ((!wBit && !Data_MySQL(c)) || !rdb::Texto_MySQL(q, i, t)) return {};
  if (wBit) return Numero_Bit(t);
  const QString s = QString::fromLatin1(t);
  const QDateTime d = Ler_Data_Hora(s);
  return d.isValid() ? QVariant(d) : QVariant(s);
}

}  // namespace

QList<TCampo> Campos_Qt_SQL(const QSqlQuery &q, bool wMySQL) {
  const QSqlRecord r = q.record();
  QList<TCampo> wCampos;
  wCampos.reserve(r.count());
  for (int i = 0; i < r.count(); ++i) {
    wCampos.append(Campo_Qt_SQL(r.field(i), wMySQL));
    if (wMySQL) Texto_Do_Blob_MySQL(wCampos.last(), r.field(i), rdb::Conjunto_Caracteres_MySQL(q, i));
  }
  return wCampos;
}

QVariant Valor_Qt_SQL(const QSqlQuery &q, int i, const TCampo &c) {
  if (q.isNull(i)) return {};
  if (const QVariant v = Valor_Texto_MySQL(q, i, c); v.isValid()) return v;
  if (c.wTipo_Banco == cMySQL_Bit && c.wTipo == TTipo_Campo::Inteiro_Grande) {
    // the server's bytes not at hand: the driver's text, whose bytes past 0x7F are lost
    const QVariant v = q.value(i);
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
      return Valor_Do_Campo(v.typeId() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray(), c.wTipo);
  }
  if (c.wTipo == TTipo_Campo::Data_Hora && c.wTipo_Banco > 0) {
    int n = 0;
    if (const char *t = Texto_PG(q, i, n)) {
      const QVariant v = Valor_Texto_PG(QByteArray::fromRawData(t, n), unsigned(c.wTipo_Banco));
      if (v.isValid()) return v;
    }
  }
  return Valor_Do_Campo(q.value(i), c.wTipo);
}

QVariant Valor_Para_Qt_SQL(const TParametro &p, bool wODBC) {
  QVariant v = Valor_Para_Enviar(p);
  if (!wODBC && v.metaType().id() == QMetaType::QDateTime) return Texto_Data_Hora(v.toDateTime());
  return v;
}

namespace {

class TConsulta_Direta : public TConsulta {
 public:
  explicit TConsulta_Direta(TConexao_Direta &wConexao) : wConexao_(wConexao) {}
  TDialeto_SQL Dialeto() const override { return Dialeto_Do_Sistema(wConexao_.Sistema()); }

 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores, bool) override {
    if (!wConexao_.Conectado()) throw TErro_Dados(QStringLiteral("A conexão com o banco de dados não está aberta"));
    QSqlDatabase wBanco = wConexao_.Banco();
    return Executar_Qt_SQL(wBanco, wSQL.wTexto, wValores);
  }

 private:
  TConexao_Direta &wConexao_;
};

}  // namespace

TResultado_Comando Executar_Qt_SQL(QSqlDatabase &wBanco, const QString &wTexto, const QList<TParametro> &wValores) {
  QSqlQuery q(wBanco);
  q.setForwardOnly(true);
  q.setNumericalPrecisionPolicy(QSql::HighPrecision);  // decimals as the server's digits (Decimal_Do_Texto)
  if (wValores.isEmpty()) {
    if (!q.exec(wTexto)) throw TErro_Dados(Texto_Erro(q.lastError()));
  } else {
    if (!q.prepare(wTexto)) throw TErro_Dados(Texto_Erro(q.lastError()));
    const bool wODBC = wBanco.driverName() == u"QODBC";
    for (const TParametro &p : wValores) q.addBindValue(Valor_Para_Qt_SQL(p, wODBC));
    if (!q.exec()) throw TErro_Dados(Texto_Erro(q.lastError()));
  }
  TResultado_Comando r;
  r.wLinhas_Afetadas = q.numRowsAffected();
  if (q.isSelect()) {
    r.wTem_Linhas = true;
    r.wCampos = Campos_Qt_SQL(q, wBanco.driver()->dbmsType() == QSqlDriver::MySqlServer);
    while (q.next()) {
      QList<QVariant> wLinha;
      wLinha.reserve(r.wCampos.size());
      for (int i = 0; i < r.wCampos.size(); ++i) wLinha.append(Valor_Qt_SQL(q, i, r.wCampos.at(i)));
      r.wLinhas.append(std::move(wLinha));
    }
    if (q.lastError().isValid()) throw TErro_Dados(Texto_Erro(q.lastError()));
  }
  // Every result the server sent: a later one may be a failure (a procedure's statement on MySQL).
  while (q.nextResult()) {
  }
  if (q.lastError().isValid()) throw TErro_Dados(Texto_Erro(q.lastError()));
  return r;
}

TConexao_Direta::TConexao_Direta()
    : wNome_(QStringLiteral("quadrivo_direta_%1").arg(wSequencia.fetchAndAddRelaxed(1))) {}

TConexao_Direta::~TConexao_Direta() {
  Desconectar();
  if (QSqlDatabase::contains(wNome_)) QSqlDatabase::removeDatabase(wNome_);
}

void TConexao_Direta::Configurar(const TParametros_Conexao &wParametros) {
  Desconectar();
  wParametros_ = wParametros;
}

QSqlDatabase TConexao_Direta::Banco() const {
  return QSqlDatabase::contains(wNome_) ? QSqlDatabase::database(wNome_, false) : QSqlDatabase();
}

bool TConexao_Direta::Conectado() const { return Banco().isOpen(); }

void TConexao_Direta::Conectar() {
  if (Conectado()) return;
  const TParametros_Conexao &p = wParametros_;
  const QString wDriver = Driver_Qt(p.wSistema);
  if (wDriver.isEmpty()) throw TErro_Dados(QStringLiteral("Sistema de banco de dados sem conexão direta"));
  if (QSqlDatabase::contains(wNome_)) QSqlDatabase::removeDatabase(wNome_);
  QSqlDatabase wBanco = QSqlDatabase::addDatabase(wDriver, wNome_);
  if (!wBanco.isValid()) throw TErro_Dados(QStringLiteral("Driver %1 não disponível").arg(wDriver));
  if (wDriver == u"QODBC") {
    wBanco.setDatabaseName(Texto_Conexao_ODBC(p));
  } else {
    wBanco.setHostName(p.wServidor);
    wBanco.setPort(Porta_Efetiva(p));
    wBanco.setDatabaseName(p.wBanco);
    wBanco.setUserName(p.wUsuario);
    wBanco.setPassword(p.wSenha);
  }
  for (const QString &wOpcao : p.wOpcoes)
    if (!Opcao_Valida(wOpcao)) {
      wBanco = QSqlDatabase();
      QSqlDatabase::removeDatabase(wNome_);
      throw TErro_Dados(QStringLiteral("Opção de conexão inválida (esperado Nome=Valor, sem \";\"): ") + wOpcao);
    }
  wBanco.setConnectOptions(Opcoes_Conexao(p));
  if (!wBanco.open()) {
    const QString wErro = Texto_Erro(wBanco.lastError());
    wBanco = QSqlDatabase();
    QSqlDatabase::removeDatabase(wNome_);
    throw TErro_Dados(wErro);
  }
  QStringList wAjustes;
  if (p.wSistema == TSistema_BD::PostgreSQL) {
    const QByteArray wZona = QTimeZone::systemTimeZoneId();
    if (!wZona.isEmpty()) {
      QString z = QString::fromUtf8(wZona);
      z.replace(u'\'', QStringLiteral("''"));
      wAjustes << QStringLiteral("SET TIME ZONE '%1'").arg(z);
    }
  }
  // The schema is a plain identifier (checked by the connection screen), so it can stand in the text.
  if (!p.wSchema.isEmpty()) {
    if (!Schema_Valido(p.wSchema)) {
      wBanco.close();
      throw TErro_Dados(QStringLiteral("Schema inválido: %1").arg(p.wSchema));
    }
    switch (p.wSistema) {
      case TSistema_BD::PostgreSQL:
        wAjustes << QStringLiteral("SET search_path TO %1").arg(p.wSchema);
        break;
      case TSistema_BD::MySQL:
        wAjustes << QStringLiteral("USE %1").arg(p.wSchema);
        break;
      case TSistema_BD::Oracle:
        wAjustes << QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = %1").arg(p.wSchema);
        break;
      default:
        break;
    }
  }
  for (const QString &wAjuste : std::as_const(wAjustes)) {
    QSqlQuery q(wBanco);
    if (!q.exec(wAjuste)) {
      const QString wErro = Texto_Erro(q.lastError());
      q = QSqlQuery();
      wBanco.close();
      throw TErro_Dados(wErro);
    }
  }
}

void TConexao_Direta::Desconectar() {
  if (QSqlDatabase::contains(wNome_)) {
    QSqlDatabase wBanco = QSqlDatabase::database(wNome_, false);
    wBanco.close();
  }
}

std::unique_ptr<TConsulta> TConexao_Direta::Nova_Consulta() { return std::make_unique<TConsulta_Direta>(*this); }
