// Runs the requests of the remote-database protocol on a Qt SQL connection and builds the answers.
#include "remotedb/server/rdb_Banco.h"

#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cmath>
#include <limits>

#include "remotedb/rdb_MySQL.h"

namespace rdb {

namespace {

TResposta_HTTP Erro_HTTP(int wStatus, const QString &wTexto, int wComando = 0) {
  return TResposta_HTTP{wStatus, Gravar_Erro(wTexto, wComando)};
}

QString Texto_Erro(const QSqlError &wErro) {
  QString wTexto = wErro.databaseText().trimmed();
  // The PostgreSQL driver puts the state code after the text in parentheses, empty when there is none.
  if (wTexto.endsWith(QLatin1String("()"))) wTexto = wTexto.chopped(2).trimmed();
  return wTexto.isEmpty() ? wErro.text().trimmed() : wTexto;
}

// A schema name pasted into SQL text must be a plain identifier.
bool Identificador_Simples(const QString &wNome) {
  static const QRegularExpression wPadrao(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
  return wPadrao.match(wNome).hasMatch();
}

// Kind, size, precision and scale from a declared column type such as "NVARCHAR(128)" or "DECIMAL(12,2)".
TCampo Campo_De_Declarado(const QString &wNome, const QString &wDeclarado) {
  TCampo wCampo;
  wCampo.wNome = wNome;
  wCampo.wTipo_BD = wDeclarado;
  const QString wTipo = wDeclarado.toUpper();
  static const QRegularExpression wNumeros(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
  const QRegularExpressionMatch wM = wNumeros.match(wTipo);
  const int wPrimeiro = wM.hasMatch() ? wM.captured(1).left(9).toInt() : -1;
  const int wSegundo = wM.hasMatch() && wM.capturedLength(2) > 0 ? wM.captured(2).left(9).toInt() : -1;
  if (wTipo.contains(QLatin1String("BOOL")) || wTipo == QLatin1String("BIT")) {
    wCampo.wTipo = TTipo::Booleano;
  } else if (wTipo.contains(QLatin1String("TIMESTAMP")) || wTipo.contains(QLatin1String("DATETIME"))) {
    wCampo.wTipo = TTipo::Data_Hora;
  } else if (wTipo.startsWith(QLatin1String("DATE"))) {
    wCampo.wTipo = TTipo::Data;
  } else if (wTipo.startsWith(QLatin1String("TIME"))) {
    wCampo.wTipo = TTipo::Hora;
  } else if (wTipo.contains(QLatin1String("INT"))) {
    wCampo.wTipo = TTipo::Inteiro;
  } else if (wTipo.contains(QLatin1String("CHAR")) || wTipo.contains(QLatin1String("CLOB")) ||
             wTipo.contains(QLatin1String("TEXT"))) {
    wCampo.wTipo = TTipo::Texto;
    wCampo.wTamanho = wPrimeiro;
  } else if (wTipo.contains(QLatin1String("BLOB")) || wTipo.contains(QLatin1String("BINARY")) ||
             wTipo.contains(QLatin1String("BYTEA"))) {
    wCampo.wTipo = TTipo::Blob;
  } else if (wTipo.contains(QLatin1String("REAL")) || wTipo.contains(QLatin1String("FLOA")) ||
             wTipo.contains(QLatin1String("DOUB"))) {
    wCampo.wTipo = TTipo::Real;
  } else if (wTipo.contains(QLatin1String("DEC")) || wTipo.contains(QLatin1String("NUMERIC")) ||
             wTipo.contains(QLatin1String("NUMBER"))) {
    wCampo.wTipo = TTipo::Decimal;
    wCampo.wPrecisao = wPrimeiro;
    wCampo.wEscala = wPrimeiro >= 0 ? qMax(wSegundo, 0) : -1;
  } else {
    wCampo.wTipo = TTipo::Nulo;  // no declared type: each value says its own kind
  }
  return wCampo;
}

constexpr int cMySQL_Bit = 16, cMySQL_Time = 11, cMySQL_Timestamp = 7, cMySQL_Date = 10, cMySQL_Datetime = 12,
              cMySQL_Newdate = 14;

// MySQL fields the driver's types misname: BIT(n), which it gives as raw bytes in a text, is a number;
// a text column of a binary collation (JSON, utf8mb4_bin), which it takes for bytes, is a text; a
// TIME, a text ("-838:59:59") too, has its length in characters already.
void Tipo_MySQL(TCampo &c, const QSqlField &f, int wConjunto) {
  if (f.typeID() == cMySQL_Time && c.wTipo == TTipo::Texto) {
    c.wTamanho = f.length();
  } else if (f.typeID() == cMySQL_Bit) {
    c.wTipo = TTipo::Inteiro;
    c.wTamanho = -1;
  } else if (c.wTipo == TTipo::Blob && wConjunto >= 0 && wConjunto != cMySQL_Binario) {
    c.wTipo = TTipo::Texto;
    if (f.length() > 0) c.wTamanho = f.length() / 4;  // bytes of utf8mb4
  }
}

// A server's date or time field names its type, so that the client takes a date for a date and a time
// for a time, not for a date-time.
void Tipo_Declarado_Das_Datas(TCampo &c) {
  if (!c.wTipo_BD.isEmpty()) return;
  if (c.wTipo == TTipo::Data) c.wTipo_BD = QStringLiteral("DATE");
  if (c.wTipo == TTipo::Hora) c.wTipo_BD = QStringLiteral("TIME");
}

// The fields of an open query: from the declared types on SQLite (its driver reports no sizes and
// takes dates for texts), from the driver's record elsewhere.
QList<TCampo> Campos_Da_Consulta(const QSqlQuery &wConsulta, TSistema wSistema) {
  const bool wSQLite = wSistema == TSistema::SQLite;
  const bool wMySQL = wSistema == TSistema::MySQL;
  QList<TCampo> wCampos;
  const QSqlRecord wRegistro = wConsulta.record();
  sqlite3_stmt *wComando = nullptr;
  if (wSQLite) {
    const QVariant wAlca = wConsulta.result()->handle();
    if (wAlca.isValid() && qstrcmp(wAlca.typeName(), "sqlite3_stmt*") == 0)
      wComando = *static_cast<sqlite3_stmt *const *>(wAlca.constData());
  }
  for (int i = 0; i < wRegistro.count(); ++i) {
    const QSqlField wField = wRegistro.field(i);
    if (wComando && i < sqlite3_column_count(wComando)) {
      const char *wDeclarado = sqlite3_column_decltype(wComando, i);
      TCampo wCampo = Campo_De_Declarado(wField.name(), QString::fromUtf8(wDeclarado ? wDeclarado : ""));
      if (wCampo.wTipo == TTipo::Nulo) wCampo.wTipo = Tipo_De_Meta(wField.metaType());
      wCampos.append(wCampo);
      continue;
    }
    TCampo wCampo;
    wCampo.wNome = wField.name();
    wCampo.wTipo = Tipo_De_Meta(wField.metaType());
    const int wId = wField.metaType().id();
    // MySQL keeps BOOLEAN as TINYINT(1).
    if (wMySQL && (wId == QMetaType::Char || wId == QMetaType::SChar || wId == QMetaType::UChar) &&
        wField.length() == 1)
      wCampo.wTipo = TTipo::Booleano;
    if (wCampo.wTipo == TTipo::Texto && wField.length() > 0) {
      // MySQL gives a text's length in bytes of the connection's character set (utf8mb4: 4 a character).
      wCampo.wTamanho = wMySQL ? wField.length() / 4 : wField.length();
    }
    if (wMySQL && wCampo.wTipo == TTipo::Real) {
      // MySQL names its DECIMAL columns by type code (0 old, 246 new); their length is the display
      // width, one more for the sign and one more for the point when there are decimals.
      const int wCodigo = wField.typeID();
      if (wCodigo == 0 || wCodigo == 246) {
        wCampo.wTipo = TTipo::Decimal;
        wCampo.wEscala = qMax(wField.precision(), 0);
        wCampo.wPrecisao = qMax(wField.length() - 1 - (wCampo.wEscala > 0 ? 1 : 0), 0);
      }
    } else if (wCampo.wTipo == TTipo::Real && wField.precision() >= 0 && wField.length() > 0) {
      // A number with a declared precision is a DECIMAL/NUMERIC column.
      wCampo.wTipo = TTipo::Decimal;
      wCampo.wPrecisao = wField.length();
      wCampo.wEscala = wField.precision();
    }
    if (wMySQL) Tipo_MySQL(wCampo, wField, Conjunto_Caracteres_MySQL(wConsulta, i));
    Tipo_Declarado_Das_Datas(wCampo);
    wCampos.append(wCampo);
  }
  return wCampos;
}

// A value read from the database in the field's kind where it converts without loss; otherwise the
// value as it is (sent tagged with its own kind).
// The text of a field of the current row from libpq's result behind the PostgreSQL driver, with its
// type; null for other drivers.
const char *Texto_PG(const QSqlQuery &q, int wIndice, unsigned &wOid) {
  const QSqlResult *r = q.result();
  if (!r) return nullptr;
  const QVariant v = r->handle();
  if (!v.isValid() || (qstrcmp(v.typeName(), "pg_result*") != 0 && qstrcmp(v.typeName(), "PGresult*") != 0))
    return nullptr;
  const PGresult *p = *static_cast<const PGresult *const *>(v.constData());
  if (!p || wIndice >= PQnfields(p) || PQfformat(p, wIndice) != 0) return nullptr;
  // a forward-only query holds one row per result (single-row mode)
  const int n = PQntuples(p);
  const int wLinha = n == 1 ? 0 : q.at();
  if (wLinha < 0 || wLinha >= n || PQgetisnull(p, wLinha, wIndice)) return nullptr;
  wOid = PQftype(p, wIndice);
  return PQgetvalue(p, wLinha, wIndice);
}

// "HH:mm:ss" with a fraction of any length, cut to milliseconds (never carried into the next second).
QTime Hora_PG(QStringView s) {
  if (s.size() < 8 || (s.size() > 8 && s[8] != u'.')) return {};
  const QTime h = QTime::fromString(s.left(8).toString(), QStringLiteral("HH:mm:ss"));
  if (!h.isValid()) return {};
  int ms = 0, k = 0;
  for (qsizetype i = 9; i < s.size(); ++i, ++k) {
    if (!s[i].isDigit()) return {};
    if (k < 3) ms = ms * 10 + s[i].digitValue();
  }
  for (; k < 3; ++k) ms *= 10;
  return h.addMSecs(ms);
}

// A date "yyyy-MM-dd" from a server's text; a text no date holds (a BC date, 0000-00-00) as it is.
QVariant Data_Do_Texto(const QString &s) {
  const QDate d = s.size() == 10 ? QDate::fromString(s, QStringLiteral("yyyy-MM-dd")) : QDate();
  return d.isValid() ? QVariant(d) : QVariant(s);
}

// A date-time "yyyy-MM-dd HH:mm:ss[.ffffff]" without a zone from a server's text: its fields, local
// where the zone has them, else in UTC, the fraction cut to milliseconds; a text no date-time holds
// (infinity, 0000-00-00 00:00:00) as it is.
QVariant Data_Hora_Do_Texto(const QString &s) {
  const QDate d =
      s.size() >= 19 && s[10] == u' ' ? QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
  const QTime h = d.isValid() ? Hora_PG(QStringView(s).mid(11)) : QTime();
  if (!h.isValid()) return s;
  const QDateTime wLocal(d, h);
  return wLocal.isValid() ? wLocal : QDateTime(d, h, Qt::UTC);
}

// A whole number of 64 bits without sign: past the signed range as its digits, which the protocol
// carries as a text (its integers have a sign).
QVariant Inteiro_Sem_Sinal(quint64 n) {
  if (n > quint64(std::numeric_limits<qint64>::max())) return QString::number(n);
  return qlonglong(n);
}

// A BIT(n)'s bytes, a big-endian number.
QVariant Numero_Bit(const QByteArray &b) {
  quint64 n = 0;
  for (char c : b) n = (n << 8) | quint8(c);
  return Inteiro_Sem_Sinal(n);
}

// A MySQL date, date-time or BIT(n) from the server's own text (rdb_MySQL.h): the driver rounds a
// fraction into the next second, voids a zero date and reads a BIT's bytes as UTF-8. Where the text is
// not at hand, a BIT from the driver's text, whose bytes past 0x7F are lost, and the driver's date.
QVariant Valor_MySQL(const QSqlQuery &q, int i, int wCodigo) {
  const bool wData = wCodigo == cMySQL_Date || wCodigo == cMySQL_Newdate;
  const bool wData_Hora = wCodigo == cMySQL_Datetime || wCodigo == cMySQL_Timestamp;
  QByteArray t;
  const bool wTexto = (wData || wData_Hora || wCodigo == cMySQL_Bit) && Texto_MySQL(q, i, t);
  if (wCodigo == cMySQL_Bit) {
    const QVariant v = q.value(i);
    return Numero_Bit(wTexto ? t : v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1());
  }
  if (!wTexto) return {};
  return wData ? Data_Do_Texto(QString::fromLatin1(t)) : Data_Hora_Do_Texto(QString::fromLatin1(t));
}

// A PostgreSQL date, time or date-time from the server's own text: its fields (a fraction cut to
// milliseconds); a value no such type holds (infinity, a BC date, a year past 9999, 24:00) as its
// text. Invalid for other types and drivers: the driver's value then.
QVariant Valor_PostgreSQL(const QSqlQuery &q, int i, TTipo wTipo) {
  if (wTipo != TTipo::Data && wTipo != TTipo::Hora && wTipo != TTipo::Data_Hora) return {};
  unsigned wOid = 0;
  const char *t = Texto_PG(q, i, wOid);
  if (!t) return {};
  const QString s = QString::fromUtf8(t);
  switch (wOid) {
    case 1082:  // date
      return Data_Do_Texto(s);
    case 1083: {  // time
      const QTime h = Hora_PG(s);
      return h.isValid() ? QVariant(h) : QVariant(s);
    }
    case 1114:  // timestamp
      return Data_Hora_Do_Texto(s);
    default: {  // with a zone: the driver's instant, or the text when it has none (infinity)
      const QVariant v = q.value(i);
      if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return {};
      return s;
    }
  }
}

// A DECIMAL's digits as the server gives them: a double when the double is that number, else the
// digits as they stand, carried as a text (numeric(38,10) holds more than a double).
QVariant Decimal_Do_Texto(const QString &t) {
  bool wOk = false;
  const double d = t.toDouble(&wOk);
  if (!wOk) return t;
  if (!std::isfinite(d)) return d;
  return Decimal_Exato(d, t.trimmed()) ? QVariant(d) : QVariant(t.trimmed());
}

QVariant Valor_No_Tipo(const QVariant &wValor, TTipo wTipo) {
  const TTipo wProprio = Tipo_De_Variante(wValor);
  switch (wTipo) {
    case TTipo::Booleano:
      if (wProprio == TTipo::Inteiro) return QVariant(wValor.toLongLong() != 0);
      break;
    case TTipo::Inteiro:
      if (wProprio == TTipo::Booleano) return QVariant(qlonglong(wValor.toBool()));
      if (wValor.typeId() == QMetaType::ULongLong || wValor.typeId() == QMetaType::ULong)
        return Inteiro_Sem_Sinal(wValor.toULongLong());
      if (wProprio == TTipo::Inteiro) return QVariant(wValor.toLongLong());
      break;
    case TTipo::Real:
    case TTipo::Decimal:
      if (wProprio == TTipo::Inteiro) return QVariant(wValor.toDouble());
      if (wProprio == TTipo::Texto && wTipo == TTipo::Decimal) return Decimal_Do_Texto(wValor.toString());
      if (wProprio == TTipo::Texto) {
        bool wOk = false;
        const double wD = wValor.toString().toDouble(&wOk);
        if (wOk) return QVariant(wD);
      }
      break;
    case TTipo::Data_Hora:
      if (wProprio == TTipo::Texto) {
        QString wErro;
        if (auto wDH = Valor_De_Json(QJsonValue(wValor.toString()), TTipo::Data_Hora, &wErro)) return *wDH;
      }
      if (wProprio == TTipo::Data) return QVariant(QDateTime(wValor.toDate(), QTime(0, 0), Qt::UTC));
      break;
    case TTipo::Data:
    case TTipo::Hora:
      if (wProprio == TTipo::Texto) {
        QString wErro;
        if (auto wV = Valor_De_Json(QJsonValue(wValor.toString()), wTipo, &wErro)) return *wV;
      }
      break;
    default:
      break;
  }
  return wValor;
}

// A value that is not SQL NULL, kept apart from one: drivers give an empty blob or text as a null
// QByteArray or QString.
QVariant Nao_Nulo(const QVariant &wValor) {
  if (wValor.metaType().id() == QMetaType::QByteArray && wValor.toByteArray().isNull()) return QByteArray("");
  if (wValor.metaType().id() == QMetaType::QString && wValor.toString().isNull()) return QString(QLatin1String(""));
  return wValor;
}

// A date or time the driver could not build (a zero date whose text is not at hand) has nothing to
// carry: it goes as NULL, as the direct connection reads it, instead of failing the whole answer.
QVariant Sem_Data_Invalida(const QVariant &v, TTipo wTipo) {
  const int wId = v.typeId();
  const bool wInvalida = (wId == QMetaType::QDate && !v.toDate().isValid()) ||
                         (wId == QMetaType::QTime && !v.toTime().isValid()) ||
                         (wId == QMetaType::QDateTime && !v.toDateTime().date().isValid());
  return wInvalida ? Nulo_Do_Tipo(wTipo) : v;
}

// The statement text is a VACUUM of the served database: its first word after blanks and comments.
bool Comando_Vacuum(const char *wSQL) {
  const QString wTexto = QString::fromUtf8(wSQL);
  static const QRegularExpression wPadrao(
      QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*VACUUM(?:\\s+(?:main|\"main\"))?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return wPadrao.match(wTexto).hasMatch();
}

// Gives the memory of a large answer back to the system once it is gone: without it the process
// keeps the peak of its largest answer for good.
void Devolver_Memoria() { malloc_trim(0); }

// A rough size of a value in the answer, to stop before building an answer too large to send.
qint64 Tamanho_Estimado(const QVariant &wValor) {
  switch (wValor.metaType().id()) {
    case QMetaType::QByteArray:
      return wValor.toByteArray().size() * 4 / 3 + 4;
    case QMetaType::QString:
      return wValor.toString().size() * 3 + 2;
    default:
      return 24;
  }
}

// A plain VACUUM attaches a temporary database of its own (an empty name) while it runs; any other
// ATTACH (VACUUM INTO's file included) and every DETACH are refused.
int Autorizar_SQLite(void *wConexao, int wAcao, const char *wArquivo, const char *, const char *, const char *) {
  if (wAcao == SQLITE_DETACH) return SQLITE_DENY;
  if (wAcao != SQLITE_ATTACH) return SQLITE_OK;
  if (wArquivo && *wArquivo == '\0') {
    // The ATTACH of a VACUUM is prepared while the VACUUM runs; a client's own ATTACH '' is prepared
    // before anything of its request runs.
    auto *wBD = static_cast<sqlite3 *>(wConexao);
    for (sqlite3_stmt *s = sqlite3_next_stmt(wBD, nullptr); s; s = sqlite3_next_stmt(wBD, s))
      if (sqlite3_stmt_busy(s) && sqlite3_sql(s) && Comando_Vacuum(sqlite3_sql(s))) return SQLITE_OK;
  }
  return SQLITE_DENY;
}

// The SQLite file is locked by another program (SQLITE_BUSY, SQLITE_LOCKED and their extended codes).
bool SQLite_Ocupado(const QSqlError &wErro) {
  bool wOk = false;
  const int wCodigo = wErro.nativeErrorCode().toInt(&wOk);
  return wOk && ((wCodigo & 0xff) == SQLITE_BUSY || (wCodigo & 0xff) == SQLITE_LOCKED);
}

}  // namespace

TSistema TDestino::Sistema() const {
  if (SQLite()) return TSistema::SQLite;
  if (wDriver == QLatin1String("QPSQL")) return TSistema::PostgreSQL;
  if (wDriver == QLatin1String("QMYSQL")) return TSistema::MySQL;
  return TSistema::Desconhecido;
}

TResultado<TDestino> Ler_Destino(const QString &wURL, const QString &wSenha_Ambiente) {
  TResultado<TDestino> wResultado;
  TDestino wDestino;
  const QString wTexto = wURL.trimmed();
  const qsizetype wDois_Pontos = wTexto.indexOf(QLatin1Char(':'));
  const QString wEsquema = wDois_Pontos > 0 ? wTexto.left(wDois_Pontos).toLower() : QString();
  if (wTexto.isEmpty()) {
    wResultado.wErro = QStringLiteral("database URL is empty");
    return wResultado;
  }
  if (wEsquema == QLatin1String("sqlite") || !wTexto.contains(QLatin1String("://"))) {
    QString wCaminho = wEsquema == QLatin1String("sqlite") ? wTexto.mid(wDois_Pontos + 1) : wTexto;
    if (wCaminho.startsWith(QLatin1String("//"))) wCaminho = wCaminho.mid(2);
    if (wCaminho.isEmpty()) {
      wResultado.wErro = QStringLiteral("sqlite URL without a file path");
      return wResultado;
    }
    wDestino.wDriver = QStringLiteral("QSQLITE");
    wDestino.wCaminho = wCaminho;
    wResultado.wValor = wDestino;
    return wResultado;
  }
  const QUrl wUrl(wTexto, QUrl::StrictMode);
  if (wEsquema == QLatin1String("postgresql") || wEsquema == QLatin1String("postgres")) {
    wDestino.wDriver = QStringLiteral("QPSQL");
  } else if (wEsquema == QLatin1String("mysql") || wEsquema == QLatin1String("mariadb")) {
    wDestino.wDriver = QStringLiteral("QMYSQL");
  } else {
    wResultado.wErro =
        QStringLiteral("unknown database kind \"%1\" (use sqlite:, postgresql:// or mysql://)").arg(wEsquema);
    return wResultado;
  }
  if (!wUrl.isValid() || wUrl.host().isEmpty()) {
    // QUrl's message quotes the URL, password included: name the fault without it.
    wResultado.wErro =
        QStringLiteral("database URL is not valid (expected %1://user@host:port/database)").arg(wEsquema);
    return wResultado;
  }
  wDestino.wHost = wUrl.host();
  wDestino.wPorta = wUrl.port(-1);
  wDestino.wUsuario = wUrl.userName(QUrl::FullyDecoded);
  wDestino.wSenha = wUrl.password(QUrl::FullyDecoded);
  if (wDestino.wSenha.isEmpty()) wDestino.wSenha = wSenha_Ambiente;
  wDestino.wCaminho = wUrl.path(QUrl::FullyDecoded).mid(1);
  if (wDestino.wCaminho.isEmpty() || wDestino.wCaminho.contains(QLatin1Char('/'))) {
    wResultado.wErro = QStringLiteral("database URL must name one database after the host (…/NAME)");
    return wResultado;
  }
  QStringList wOpcoes;
  for (const auto &[wNome, wValor] : QUrlQuery(wUrl).queryItems(QUrl::FullyDecoded)) {
    if (wNome.contains(QLatin1Char(';')) || wValor.contains(QLatin1Char(';'))) {
      wResultado.wErro = QStringLiteral("database URL option with a \";\"");
      return wResultado;
    }
    wOpcoes.append(wNome + QLatin1Char('=') + wValor);
  }
  wDestino.wOpcoes = wOpcoes.join(QLatin1Char(';'));
  wResultado.wValor = wDestino;
  return wResultado;
}

TBanco::TBanco(TDestino wDestino_, QString wNome) : wDestino(std::move(wDestino_)), wNome_Conexao(std::move(wNome)) {}

TBanco::~TBanco() {
  {
    std::lock_guard wL(wTrava_Cancelamento);
    if (wCancelamento_PG) PQfreeCancel(wCancelamento_PG);
    wCancelamento_PG = nullptr;
    wSQLite = nullptr;
  }
  Esquecer_Preparadas();
  wAvulsa.reset();
  { QSqlDatabase::database(wNome_Conexao, false).close(); }
  QSqlDatabase::removeDatabase(wNome_Conexao);
}

TResultado<std::shared_ptr<TBanco>> TBanco::Abrir(const TDestino &wDestino) {
  TResultado<std::shared_ptr<TBanco>> wResultado;
  if (!QSqlDatabase::isDriverAvailable(wDestino.wDriver)) {
    wResultado.wErro = QStringLiteral("the Qt SQL driver %1 is not installed").arg(wDestino.wDriver);
    return wResultado;
  }
  const QString wNome = QStringLiteral("rdb_") + QUuid::createUuid().toString(QUuid::Id128);
  std::shared_ptr<TBanco> wBanco(new TBanco(wDestino, wNome));
  QSqlDatabase wBD = QSqlDatabase::addDatabase(wDestino.wDriver, wNome);
  wBD.setDatabaseName(wDestino.wCaminho);
  if (wDestino.SQLite()) {
    // Another program may hold the file for a moment: wait a little, then answer 503 rather than hold
    // the request (and the connection's worker) for long.
    wBD.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(cEspera_SQLite_ms));
  } else {
    wBD.setHostName(wDestino.wHost);
    if (wDestino.wPorta > 0) wBD.setPort(wDestino.wPorta);
    wBD.setUserName(wDestino.wUsuario);
    wBD.setPassword(wDestino.wSenha);
    wBD.setConnectOptions(wDestino.wOpcoes);
  }
  if (!wBD.open()) {
    wResultado.wErro = QStringLiteral("cannot open the database: %1").arg(Texto_Erro(wBD.lastError()));
    return wResultado;
  }
  if (wDestino.SQLite()) {
    // Write-ahead log: readers do not block the writer, and a commit needs no full-file sync.
    QSqlQuery wPragma(wBD);
    wPragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    wPragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Clients reach no other file than the served one: no ATTACH (which creates files), no DETACH.
    const QVariant wAlca = wBD.driver()->handle();
    if (!wAlca.isValid() || qstrcmp(wAlca.typeName(), "sqlite3*") != 0) {
      wResultado.wErro = QStringLiteral("cannot reach the SQLite connection to restrict it");
      return wResultado;
    }
    sqlite3 *wConexao_SQLite = *static_cast<sqlite3 *const *>(wAlca.constData());
    sqlite3_set_authorizer(wConexao_SQLite, Autorizar_SQLite, wConexao_SQLite);
  }
  wBanco->Preparar_Cancelamento();
  wResultado.wValor = wBanco;
  return wResultado;
}

TResposta_HTTP TBanco::Atender(const TPedido &wPedido) {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  if (!wBD.isOpen()) {
    if (!wBD.open())
      return Erro_HTTP(
          503, QStringLiteral("O servidor não conseguiu abrir o banco de dados: %1").arg(Texto_Erro(wBD.lastError())));
    Preparar_Cancelamento();
  }
  wUltimo_Erro = QSqlError();
  wCancelado = false;
  TResposta_HTTP wResposta;
  switch (wPedido.wOperacao) {
    case TOperacao::Abrir:
      wResposta = Abrir_Consulta(wPedido);
      break;
    case TOperacao::Executar:
      wResposta = Executar(wPedido);
      break;
    case TOperacao::Tabelas:
      wResposta = Tabelas(wPedido);
      break;
    case TOperacao::Script:
      wResposta = Script(wPedido);
      break;
    case TOperacao::Sessao:
    case TOperacao::Fechar_Sessao:  // answered by the pool, which keeps the sessions
    case TOperacao::Cancelar:
      return Erro_HTTP(400, QStringLiteral("Operação de sessão fora de lugar"));
  }
  // A script's answer keeps the number of its failing statement.
  if (wResposta.wStatus == 422 && wDestino.SQLite() && wPedido.wOperacao != TOperacao::Script &&
      (wUltimo_Erro.nativeErrorCode().toInt() & 0xff) == SQLITE_AUTH)
    return Erro_HTTP(422, QStringLiteral("O servidor não permite ATTACH, DETACH nem gravar outro arquivo: %1")
                              .arg(Texto_Erro(wUltimo_Erro)));
  if (wResposta.wStatus == 422 && wDestino.SQLite() && SQLite_Ocupado(wUltimo_Erro))
    return Erro_HTTP(
        503, QStringLiteral("O banco de dados está bloqueado por outro programa: %1").arg(Texto_Erro(wUltimo_Erro)));
  // A failure on a server may be a lost connection: a statement that cannot fail tells. The request
  // gets 503 with the cause, and the connection is opened again at once for the next one.
  // A cancelled statement's error is the cancel's: the probe is not run, lest a late cancel reach it.
  if (wResposta.wStatus == 422 && !wDestino.SQLite() && !wConexao_Perdida && !wCancelado) {
    QSqlQuery wSonda(wBD);
    wConexao_Perdida = !wSonda.exec(QStringLiteral("SELECT 1"));
    if (wConexao_Perdida && Texto_Erro(wUltimo_Erro).isEmpty() && wSonda.lastError().isValid())
      wUltimo_Erro = wSonda.lastError();
  }
  if (wConexao_Perdida) {
    QString wCausa = Texto_Erro(wUltimo_Erro);
    if (wCausa.isEmpty()) wCausa = QStringLiteral("o servidor não responde");
    Esquecer_Preparadas();
    wAvulsa.reset();
    wBD.close();
    wConexao_Perdida = false;
    if (wBD.open()) Preparar_Cancelamento();
    ++wReaberturas;
    return Erro_HTTP(503, QStringLiteral("A conexão com o banco de dados foi perdida: %1").arg(wCausa));
  }
  return wResposta;
}

void TBanco::Desfazer() {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  if (!wBD.isOpen()) return;
  Esquecer_Preparadas();
  wAvulsa.reset();
  // Outside a transaction SQLite refuses it and the servers warn: either way nothing was open.
  QSqlQuery wDesfaz(wBD);
  wDesfaz.exec(QStringLiteral("ROLLBACK"));
}

void TBanco::Preparar_Cancelamento() {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  const QVariant wAlca = wBD.driver() ? wBD.driver()->handle() : QVariant();
  std::lock_guard wL(wTrava_Cancelamento);
  if (wCancelamento_PG) PQfreeCancel(wCancelamento_PG);
  wCancelamento_PG = nullptr;
  wSQLite = nullptr;
  wId_MySQL = 0;
  if (!wBD.isOpen() || !wAlca.isValid()) return;
  if (qstrcmp(wAlca.typeName(), "PGconn*") == 0 || qstrcmp(wAlca.typeName(), "pg_conn*") == 0) {
    PGconn *c = *static_cast<PGconn *const *>(wAlca.constData());
    if (c) wCancelamento_PG = PQgetCancel(c);
  } else if (qstrcmp(wAlca.typeName(), "sqlite3*") == 0) {
    wSQLite = *static_cast<sqlite3 *const *>(wAlca.constData());
  } else if (wDestino.wDriver == QLatin1String("QMYSQL")) {
    QSqlQuery q(wBD);
    if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next()) wId_MySQL = q.value(0).toLongLong();
  }
}

bool TBanco::Cancelar() {
  std::lock_guard wL(wTrava_Cancelamento);
  wCancelado = true;
  if (wCancelamento_PG) {
    char wErro[256];
    return PQcancel(wCancelamento_PG, wErro, sizeof wErro) == 1;
  }
  if (wSQLite) {
    sqlite3_interrupt(wSQLite);
    return true;
  }
  bool wEnviado = false;
  if (wId_MySQL > 0) {
    // The session's connection is busy with the statement: a second one, made here on this thread and
    // closed at once, asks for it to be stopped. The id is a number read from the server.
    const QString wNome = QStringLiteral("rdb_cancelar_") + QUuid::createUuid().toString(QUuid::Id128);
    {
      QSqlDatabase wBD = QSqlDatabase::addDatabase(wDestino.wDriver, wNome);
      wBD.setDatabaseName(wDestino.wCaminho);
      wBD.setHostName(wDestino.wHost);
      if (wDestino.wPorta > 0) wBD.setPort(wDestino.wPorta);
      wBD.setUserName(wDestino.wUsuario);
      wBD.setPassword(wDestino.wSenha);
      wBD.setConnectOptions(wDestino.wOpcoes);
      if (wBD.open()) {
        QSqlQuery q(wBD);
        wEnviado = q.exec(QStringLiteral("KILL QUERY %1").arg(wId_MySQL));
      }
      wBD.close();
    }
    QSqlDatabase::removeDatabase(wNome);
  }
  return wEnviado;
}

void TBanco::Esquecer_Preparadas() {
  wPreparadas.clear();
  wOrdem_Preparadas.clear();
}

QSqlQuery *TBanco::Rodar(const TPedido &wPedido, QString *wErro) {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  const auto Falhou = [&](const QSqlQuery &wConsulta) {
    // A driver that has seen its connection drop refuses every later call without an error of its
    // own: the connection is lost, and the cause is what the call that saw it drop said.
    if (!wConsulta.lastError().isValid() && !wBD.isOpen()) {
      wConexao_Perdida = true;
      if (!wUltimo_Erro.isValid()) *wErro = QStringLiteral("o banco de dados fechou a conexão");
      return;
    }
    wUltimo_Erro = wConsulta.lastError();
    *wErro = Texto_Erro(wConsulta.lastError());
    if (!wDestino.SQLite() && wConsulta.lastError().type() == QSqlError::ConnectionError) wConexao_Perdida = true;
  };
  if (wPedido.wParametros.isEmpty()) {
    // Without values the text runs as it is (PostgreSQL cannot prepare DDL); a DDL statement may change
    // what the kept statements return, so they are prepared again.
    Esquecer_Preparadas();
    wAvulsa = std::make_unique<QSqlQuery>(wBD);
    wAvulsa->setForwardOnly(true);
    if (!wDestino.SQLite()) wAvulsa->setNumericalPrecisionPolicy(QSql::HighPrecision);  // a decimal's digits
    if (wAvulsa->exec(wPedido.wSQL)) return wAvulsa.get();
    Falhou(*wAvulsa);
    return nullptr;
  }
  constexpr size_t wMaximo_Preparadas = 64;
  for (int wTentativa = 0; wTentativa < 2; ++wTentativa) {
    auto wAchada = wPreparadas.find(wPedido.wSQL);
    const bool wNova = wAchada == wPreparadas.end();
    if (wNova) {
      auto wNova_Consulta = std::make_unique<QSqlQuery>(wBD);
      wNova_Consulta->setForwardOnly(true);
      if (!wDestino.SQLite()) wNova_Consulta->setNumericalPrecisionPolicy(QSql::HighPrecision);
      if (!wNova_Consulta->prepare(wPedido.wSQL)) {
        Falhou(*wNova_Consulta);
        return nullptr;
      }
      if (wPreparadas.size() >= wMaximo_Preparadas) wPreparadas.erase(wOrdem_Preparadas.takeFirst());
      wOrdem_Preparadas.append(wPedido.wSQL);
      wAchada = wPreparadas.emplace(wPedido.wSQL, std::move(wNova_Consulta)).first;
    }
    QSqlQuery &wConsulta = *wAchada->second;
    for (qsizetype i = 0; i < wPedido.wParametros.size(); ++i) {
      const QVariant &v = wPedido.wParametros.at(i);
      // a date-time without a zone goes to a server as its fields' text, which it reads in the column's
      // type (the PostgreSQL driver would shift a date-time to the local zone)
      if (!wDestino.SQLite() && v.typeId() == QMetaType::QDateTime && !v.isNull())
        wConsulta.bindValue(int(i), v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd ")) +
                                        v.toDateTime().time().toString(QStringLiteral("HH:mm:ss.zzz")));
      else
        wConsulta.bindValue(int(i), v);
    }
    if (wConsulta.exec()) return &wConsulta;
    Falhou(wConsulta);
    // A statement kept from before may have gone stale (its table changed): prepare it once more. A
    // failed statement changed nothing, so running it again is safe; a lost connection is not retried.
    const bool wDe_Novo = !wNova && !wConexao_Perdida && wBD.isOpen();
    wOrdem_Preparadas.removeOne(wPedido.wSQL);
    wPreparadas.erase(wAchada);
    if (!wDe_Novo) return nullptr;
  }
  return nullptr;
}

TResposta_HTTP TBanco::Abrir_Consulta(const TPedido &wPedido) {
  QString wErro;
  QSqlQuery *wRodada = Rodar(wPedido, &wErro);
  if (!wRodada) return Erro_HTTP(422, wErro);
  QSqlQuery &wConsulta = *wRodada;
  // Done with the statement whatever the outcome: on SQLite an unfinished one keeps a read snapshot.
  const std::unique_ptr<QSqlQuery, void (*)(QSqlQuery *)> wFim(wRodada, [](QSqlQuery *wQ) { wQ->finish(); });
  const QList<TCampo> wCampos =
      wConsulta.isSelect() ? Campos_Da_Consulta(wConsulta, wDestino.Sistema()) : QList<TCampo>();
  // The answer is written as the rows come, a few at a time, and measured by what is written: the
  // memory of an answer is its text, and the limit stops it before it grows past.
  auto wGravador = std::make_unique<TGravador_Conjunto>(wCampos);
  const auto Excede = [&]() {
    wGravador.reset();
    Devolver_Memoria();
    return Erro_HTTP(
        500, QStringLiteral("O resultado da consulta excede o limite de %1 bytes do servidor").arg(wLimite_Resposta));
  };
  constexpr int cLinhas_Por_Bloco = 256;
  constexpr qint64 cBloco_Estimado = 1 << 20;
  int wPendentes = 0;
  qint64 wEstimado = 0;  // of the rows not yet written
  QList<int> wCodigos;   // MySQL's type of each field, for the values read from its text
  if (wDestino.Sistema() == TSistema::MySQL)
    for (int i = 0; i < wCampos.size(); ++i) wCodigos.append(wConsulta.record().field(i).typeID());
  QVariantList wLinha;
  while (wConsulta.isSelect() && wConsulta.next()) {
    wLinha.clear();
    wLinha.reserve(wCampos.size());
    for (int i = 0; i < wCampos.size(); ++i) {
      const TTipo wTipo = wCampos.at(i).wTipo;
      if (wConsulta.isNull(i)) {
        wLinha.append(Nulo_Do_Tipo(wTipo));
      } else {
        QVariant wProprio = Valor_PostgreSQL(wConsulta, i, wTipo);
        if (!wProprio.isValid() && !wCodigos.isEmpty()) wProprio = Valor_MySQL(wConsulta, i, wCodigos.at(i));
        wLinha.append(wProprio.isValid()
                          ? wProprio
                          : Valor_No_Tipo(Sem_Data_Invalida(Nao_Nulo(wConsulta.value(i)), wTipo), wTipo));
      }
      wEstimado += Tamanho_Estimado(wLinha.constLast());
    }
    wGravador->Linha(wLinha);
    if (wGravador->Tamanho() + wEstimado > wLimite_Resposta) return Excede();
    if (++wPendentes >= cLinhas_Por_Bloco || wEstimado >= cBloco_Estimado) {
      wGravador->Descarregar();
      wPendentes = 0;
      wEstimado = 0;
      if (wGravador->Tamanho() > wLimite_Resposta) return Excede();
    }
  }
  if (wConsulta.lastError().isValid()) {
    wUltimo_Erro = wConsulta.lastError();
    return Erro_HTTP(422, Texto_Erro(wConsulta.lastError()));
  }
  QByteArray wCorpo = wGravador->Terminar();
  if (wCorpo.size() > wLimite_Resposta) {
    wCorpo = QByteArray();
    return Excede();
  }
  return TResposta_HTTP{200, std::move(wCorpo)};
}

TResposta_HTTP TBanco::Executar(const TPedido &wPedido) {
  QString wErro;
  QSqlQuery *wConsulta = Rodar(wPedido, &wErro);
  if (!wConsulta) return Erro_HTTP(422, wErro);
  const qint64 wAfetadas = wConsulta->numRowsAffected();
  wConsulta->finish();
  return TResposta_HTTP{200, Gravar_Afetadas(wAfetadas)};
}

TResposta_HTTP TBanco::Tabelas(const TPedido &wPedido) {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  const QString wEsquema = wPedido.wEsquema.trimmed();
  QSqlQuery wConsulta(wBD);
  wConsulta.setForwardOnly(true);
  QString wSQL;
  const bool wCom_Esquema = !wEsquema.isEmpty();
  if (wDestino.SQLite()) {
    if (wCom_Esquema && !Identificador_Simples(wEsquema))
      return Erro_HTTP(400, QStringLiteral("Esquema inválido: \"%1\"").arg(wEsquema.left(64)));
    const QString wMestre = wCom_Esquema ? QLatin1Char('"') + wEsquema + QStringLiteral("\".sqlite_master")
                                         : QStringLiteral("sqlite_master");
    wSQL = QStringLiteral(
               "SELECT name FROM %1 WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
               "ESCAPE '\\' ORDER BY name")
               .arg(wMestre);
  } else {
    const QString wAtual =
        wDestino.wDriver == QLatin1String("QPSQL") ? QStringLiteral("current_schema()") : QStringLiteral("DATABASE()");
    wSQL = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE %1 ORDER BY table_name")
               .arg(wCom_Esquema ? QStringLiteral("LOWER(table_schema) = LOWER(?)")
                                 : QStringLiteral("table_schema = ") + wAtual);
  }
  bool wOk = wConsulta.prepare(wSQL);
  if (wOk && wCom_Esquema && !wDestino.SQLite()) wConsulta.addBindValue(wEsquema);
  wOk = wOk && wConsulta.exec();
  if (!wOk) {
    wUltimo_Erro = wConsulta.lastError();
    return Erro_HTTP(422, Texto_Erro(wConsulta.lastError()));
  }
  QStringList wNomes;
  while (wConsulta.next()) wNomes.append(wConsulta.value(0).toString());
  return TResposta_HTTP{200, Gravar_Tabelas(wNomes, wDestino.Sistema())};
}

TResposta_HTTP TBanco::Script(const TPedido &wPedido) {
  QSqlDatabase wBD = QSqlDatabase::database(wNome_Conexao, false);
  const QStringList wComandos = Separar_Comandos(wPedido.wSQL, wDestino.Sistema());
  Esquecer_Preparadas();
  for (qsizetype i = 0; i < wComandos.size(); ++i) {
    QSqlQuery wConsulta(wBD);
    if (!wConsulta.exec(wComandos.at(i))) {
      wUltimo_Erro = wConsulta.lastError();
      return Erro_HTTP(422,
                       QStringLiteral("Comando %1 do script: %2").arg(i + 1).arg(Texto_Erro(wConsulta.lastError())),
                       int(i + 1));
    }
  }
  return TResposta_HTTP{200, Gravar_Script(int(wComandos.size()))};
}

}  // namespace rdb
