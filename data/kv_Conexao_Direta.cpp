#include "data/kv_Conexao_Direta.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include "data/kv_Tabelas.h"

namespace {

QAtomicInt wSequencia;

QString Texto_Erro(const QSqlError &wErro) { return Texto_Erro_Qt_SQL(wErro); }

TCampo Campo_Qt(const QSqlField &f, bool wMySQL) { return Campo_Qt_SQL(f, wMySQL); }

}  // namespace

QString Texto_Erro_Qt_SQL(const QSqlError &wErro) {
  QString s = wErro.databaseText().trimmed();
  const QString d = wErro.driverText().trimmed();
  if (s.isEmpty()) return d;
  if (!d.isEmpty() && !s.contains(d)) s = d + QStringLiteral(": ") + s;
  return s;
}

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
  if (c.wTipo == TTipo_Campo::Texto || c.wTipo == TTipo_Campo::Decimal) c.wTamanho = qMax(0, f.length());
  // MySQL gives a text's length in bytes of the connection's character set (utf8mb4: 4 per character)
  if (wMySQL && c.wTipo == TTipo_Campo::Texto) c.wTamanho /= 4;
  if (c.wTipo == TTipo_Campo::Decimal) c.wDecimais = qMax(0, f.precision());
  return c;
}

namespace {

class TConsulta_Direta : public TConsulta {
 public:
  explicit TConsulta_Direta(TConexao_Direta &wConexao) : wConexao_(wConexao) {}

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
  if (wValores.isEmpty()) {
    if (!q.exec(wTexto)) throw TErro_Dados(Texto_Erro(q.lastError()));
  } else {
    if (!q.prepare(wTexto)) throw TErro_Dados(Texto_Erro(q.lastError()));
    for (const TParametro &p : wValores) q.addBindValue(Valor_Para_Enviar(p));
    if (!q.exec()) throw TErro_Dados(Texto_Erro(q.lastError()));
  }
  TResultado_Comando r;
  r.wLinhas_Afetadas = q.numRowsAffected();
  if (q.isSelect()) {
    r.wTem_Linhas = true;
    const QSqlRecord wRegistro = q.record();
    const bool wMySQL = wBanco.driver()->dbmsType() == QSqlDriver::MySqlServer;
    for (int i = 0; i < wRegistro.count(); ++i) r.wCampos.append(Campo_Qt(wRegistro.field(i), wMySQL));
    while (q.next()) {
      QList<QVariant> wLinha;
      wLinha.reserve(r.wCampos.size());
      for (int i = 0; i < r.wCampos.size(); ++i)
        wLinha.append(q.isNull(i) ? QVariant() : Valor_Do_Campo(q.value(i), r.wCampos.at(i).wTipo));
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
