/*
 * Maps each supported database system to what a connection needs: display name, Qt driver, default
 * port, timeout option and, for ODBC systems, the full connection text. Separar_Opcoes and
 * Opcao_Valida prepare user-given "name=value" options, which Opcoes_Conexao then joins with the
 * timeout option. Parametros_Da_URL fills the same parameters from a PostgreSQL or MySQL URL.
 */
#include "data/kv_Sistema_BD.h"

#include <QUrl>

namespace {

// ODBC braces with a doubled "}": "p}w" becomes "{p}}w}", so ";" or "=" inside the value cannot
// end it.
QString Chaves(const QString &wValor) {
  QString wTexto = wValor;
  wTexto.replace(u'}', QStringLiteral("}}"));
  return u'{' + wTexto + u'}';
}

// Rounds up to whole seconds: 1500 ms gives 2, 1 ms gives 1; 0 or negative gives 0, meaning no
// timeout option.
int Segundos(int wMs) { return wMs <= 0 ? 0 : (wMs + 999) / 1000; }

}  // namespace

QString Nome_Sistema(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::MySQL:
      return QStringLiteral("MySQL");
    case TSistema_BD::Oracle:
      return QStringLiteral("Oracle");
    case TSistema_BD::PostgreSQL:
      return QStringLiteral("PostgreSQL");
    case TSistema_BD::SQL_Server:
      return QStringLiteral("SQL Server");
    case TSistema_BD::RemoteDB:
      return QStringLiteral("RemoteDB");
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

QString Driver_Qt(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::MySQL:
      return QStringLiteral("QMYSQL");
    case TSistema_BD::PostgreSQL:
      return QStringLiteral("QPSQL");
    case TSistema_BD::Oracle:
    case TSistema_BD::SQL_Server:
      return QStringLiteral("QODBC");
    case TSistema_BD::RemoteDB:
      // RemoteDB has no Qt driver, so the empty text is returned.
      break;
  }
  return {};
}

int Porta_Padrao(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::MySQL:
      return 3306;
    case TSistema_BD::PostgreSQL:
      return 5432;
    case TSistema_BD::Oracle:
      return 1521;
    case TSistema_BD::SQL_Server:
      return 1433;
    case TSistema_BD::RemoteDB:
      break;
  }
  return 0;
}

int Porta_Efetiva(const TParametros_Conexao &wParametros) {
  // A port of 0 or below falls back to the system's default; for RemoteDB that is 0.
  return wParametros.wPorta > 0 ? wParametros.wPorta : Porta_Padrao(wParametros.wSistema);
}

namespace {

QString Opcao_Tempo(const TParametros_Conexao &wParametros) {
  const int s = Segundos(wParametros.wTimeout_ms);
  if (s == 0) return {};
  switch (wParametros.wSistema) {
    case TSistema_BD::PostgreSQL:
      return QStringLiteral("connect_timeout=%1").arg(s);
    case TSistema_BD::MySQL:
      return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(s);
    case TSistema_BD::Oracle:
    case TSistema_BD::SQL_Server:
      return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(s);
    case TSistema_BD::RemoteDB:
      break;
  }
  return {};
}

}  // namespace

void Separar_Opcoes(const QStringList &wOpcoes, TParametros_Conexao &p) {
  // Clearing first keeps repeated calls from piling up options; wSchema changes only when a SCHEMA
  // option exists.
  p.wOpcoes.clear();
  for (const QString &wOpcao : wOpcoes) {
    const QString wNome = wOpcao.section(u'=', 0, 0).trimmed();
    // SCHEMA is taken out of the list; its value is everything after the first "=".
    // ProtocolVersion and blank options are dropped.
    if (wNome.compare(QLatin1String("SCHEMA"), Qt::CaseInsensitive) == 0)
      p.wSchema = wOpcao.section(u'=', 1);
    else if (wNome.compare(QLatin1String("ProtocolVersion"), Qt::CaseInsensitive) != 0 && !wOpcao.trimmed().isEmpty())
      p.wOpcoes << wOpcao;
  }
}

bool Opcao_Valida(const QString &wOpcao) {
  const qsizetype i = wOpcao.indexOf(u'=');
  // Options are later joined with ";", so a ";" anywhere is rejected. The name must be non-empty
  // after trimming and made only of ASCII letters, digits and "_".
  if (i <= 0 || wOpcao.contains(u';')) return false;
  for (QChar c : QStringView(wOpcao).left(i).trimmed())
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
  return !QStringView(wOpcao).left(i).trimmed().isEmpty();
}

QString Opcoes_Conexao(const TParametros_Conexao &wParametros) {
  QStringList o;
  if (const QString t = Opcao_Tempo(wParametros); !t.isEmpty()) o << t;
  for (const QString &wOpcao : wParametros.wOpcoes) {
    const qsizetype i = wOpcao.indexOf(u'=');
    const QString wNome = wOpcao.left(i).trimmed(), wValor = wOpcao.mid(i + 1);
    if (wParametros.wSistema == TSistema_BD::PostgreSQL) {
      // The client library reads 'value' with \' and \\ inside.
      QString v = wValor;
      v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
      o << wNome + QStringLiteral("='") + v + u'\'';
    } else {
      o << wNome + u'=' + wValor;
    }
  }
  return o.join(u';');
}

QString Texto_Conexao_ODBC(const TParametros_Conexao &wParametros) {
  const int wPorta = Porta_Efetiva(wParametros);
  if (wParametros.wSistema == TSistema_BD::SQL_Server) {
    // FreeTDS is used when no ODBC driver is given.
    const QString wDriver = wParametros.wDriver_ODBC.isEmpty() ? QStringLiteral("FreeTDS") : wParametros.wDriver_ODBC;
    QString s =
        QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;").arg(Chaves(wDriver), Chaves(wParametros.wServidor)).arg(wPorta);
    if (!wParametros.wBanco.isEmpty()) s += QStringLiteral("DATABASE=%1;").arg(Chaves(wParametros.wBanco));
    s += QStringLiteral("UID=%1;PWD=%2;TDS_Version=7.4;ClientCharset=UTF-8;")
             .arg(Chaves(wParametros.wUsuario), Chaves(wParametros.wSenha));
    return s;
  }
  if (wParametros.wSistema == TSistema_BD::Oracle) {
    const QString wDriver = wParametros.wDriver_ODBC.isEmpty() ? QStringLiteral("Oracle") : wParametros.wDriver_ODBC;
    // Host, port and database form a single DBQ value such as //host:1521/base.
    const QString wDestino =
        QStringLiteral("//%1:%2/%3").arg(wParametros.wServidor).arg(wPorta).arg(wParametros.wBanco);
    return QStringLiteral("DRIVER=%1;DBQ=%2;UID=%3;PWD=%4;")
        .arg(Chaves(wDriver), Chaves(wDestino), Chaves(wParametros.wUsuario), Chaves(wParametros.wSenha));
  }
  // Only SQL Server and Oracle go through ODBC; other systems get an empty text.
  return {};
}

std::optional<TParametros_Conexao> Parametros_Da_URL(const QString &wURL) {
  const QUrl u(wURL, QUrl::StrictMode);
  if (!u.isValid()) return std::nullopt;
  TParametros_Conexao p;
  const QString wEsquema = u.scheme().toLower();
  if (wEsquema == u"postgresql" || wEsquema == u"postgres")
    p.wSistema = TSistema_BD::PostgreSQL;
  else if (wEsquema == u"mysql" || wEsquema == u"mariadb")
    p.wSistema = TSistema_BD::MySQL;
  else
    return std::nullopt;
  p.wServidor = u.host();
  p.wPorta = u.port(0);
  p.wUsuario = u.userName(QUrl::FullyDecoded);
  p.wSenha = u.password(QUrl::FullyDecoded);
  // The leading "/" of the path is dropped: "/base" gives "base".
  p.wBanco = u.path(QUrl::FullyDecoded).mid(1);
  return p;
}
