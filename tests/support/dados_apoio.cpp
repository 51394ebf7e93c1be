/*
 * Builds the back-ends that a parameterized data-layer test suite runs against: a local test
 * database, PostgreSQL and MariaDB reached directly, and the remote-database program placed in
 * front of SQLite, PostgreSQL or MariaDB. TTeste_Backend::SetUp makes one back-end from its
 * factory parameter and skips the test when the back-end gives a reason. Otherwise it calls
 * Preparar, which sets the login state in TDados, connects, and makes a schema or database of its
 * own. TearDown calls Limpar to drop that schema or database, and Executar_SQL and Abrir_SQL go
 * through whichever connection TDados then has in use.
 */
#include "dados_apoio.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include "data/kv_Sistema_BD.h"
#include "rdb_servidor_teste.h"

namespace teste_dados {

QString Nome_Unico(const char *wPrefixo) {
  // The name is the prefix, the process id and the low 40 bits of a random value in lower-case
  // hex, for example "qt_4211_a3f09c12be".
  return QStringLiteral("%1_%2_%3")
      .arg(QString::fromLatin1(wPrefixo))
      .arg(QCoreApplication::applicationPid())
      .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 0, 16);
}

namespace {

class TBackend_Teste : public TBackend {
 public:
  // Makes no schema of its own, so it keeps the base Limpar, which does nothing.
  void Preparar(TDados &d) override {
    d.Estado().wModo_Testes = true;
    d.Estado().wModo_UniDAC = true;  // the test database wins over the direct flag
    d.Estado().wSchema = QStringLiteral("KZ4");
  }
  TSistema_BD Sistema() const override { return TSistema_BD::RemoteDB; }
};

class TBackend_Servidor : public TBackend {
 public:
  TBackend_Servidor(const char *wVariavel, TSistema_BD wSistema) : wVariavel_(wVariavel), wSistema_(wSistema) {}
  QString Motivo_Pular() const override {
    if (qEnvironmentVariableIsEmpty(wVariavel_))
      return QStringLiteral("%1 not set: source scripts/servers.sh and run servidores_iniciar")
          .arg(QString::fromLatin1(wVariavel_));
    return {};
  }
  // The name is stored before the CREATE runs, so Limpar still attempts a drop after a failed
  // creation; the drop's result is not checked.
  void Preparar(TDados &d) override {
    auto p = Parametros_Da_URL(qEnvironmentVariable(wVariavel_));
    if (!p) throw TErro_Dados(QStringLiteral("bad URL in %1").arg(QString::fromLatin1(wVariavel_)));
    wNome_ = Nome_Unico("qt");
    d.un_Corvantine.Configurar(*p);
    d.un_Corvantine.Conectar();
    QSqlQuery q(d.un_Corvantine.Banco());
    const QString wCriar = wSistema_ == TSistema_BD::PostgreSQL ? QStringLiteral("CREATE SCHEMA %1")
                                                                : QStringLiteral("CREATE DATABASE %1");
    if (!q.exec(wCriar.arg(wNome_))) throw TErro_Dados(QStringLiteral("cannot create ") + wNome_);
    d.Estado().wModo_Testes = false;
    d.Estado().wModo_UniDAC = true;
    d.Estado().wSchema = wNome_;
  }
  void Limpar(TDados &d) override {
    // Nothing to drop when Preparar never got as far as naming the schema, or when a test case
    // left the connection closed.
    if (wNome_.isEmpty() || !d.un_Corvantine.Conectado()) return;
    QSqlQuery q(d.un_Corvantine.Banco());
    q.exec((wSistema_ == TSistema_BD::PostgreSQL ? QStringLiteral("DROP SCHEMA %1 CASCADE")
                                                 : QStringLiteral("DROP DATABASE %1"))
               .arg(wNome_));
  }
  TSistema_BD Sistema() const override { return wSistema_; }
  bool Direto() const override { return true; }

 private:
  const char *wVariavel_;
  TSistema_BD wSistema_;
  QString wNome_;
};

// The quadrivo-remotedb program in front of an SQLite file (schema "main"), of PostgreSQL (a schema
// of its own) or of MariaDB (a database of its own, made directly and served as the current one).
class TBackend_Remoto : public TBackend {
 public:
  explicit TBackend_Remoto(TSistema_BD wSistema) : wSistema_(wSistema) {}
  QString Motivo_Pular() const override {
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
    return QStringLiteral("quadrivo-remotedb is not built (Qt HttpServer missing)");
#endif
    const char *wVariavel = Variavel();
    if (wVariavel && qEnvironmentVariableIsEmpty(wVariavel))
      return QStringLiteral("%1 not set: source scripts/servers.sh and run servidores_iniciar")
          .arg(QString::fromLatin1(wVariavel));
    return {};
  }
  void Preparar(TDados &d) override {
    // The name is chosen only once for each back-end object, so repeated Preparar calls reuse the
    // same schema.
    if (wSchema_.isEmpty()) wSchema_ = wSistema_ == TSistema_BD::RemoteDB ? QStringLiteral("main") : Nome_Unico("qr");
    QString wURL;
    switch (wSistema_) {
      case TSistema_BD::PostgreSQL:
        wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
        break;
      case TSistema_BD::MySQL: {
        auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_MYSQL"));
        if (!p) throw TErro_Dados(QStringLiteral("bad URL in QUADRIVO_TEST_MYSQL"));
        // Only the first Preparar opens the direct connection and creates the database; later
        // calls find it connected and skip this.
        if (!wDireta_.Conectado()) {
          wDireta_.Configurar(*p);
          wDireta_.Conectar();
          QSqlQuery q(wDireta_.Banco());
          if (!q.exec(QStringLiteral("CREATE DATABASE ") + wSchema_))
            throw TErro_Dados(QStringLiteral("cannot create ") + wSchema_);
        }
        QUrl u(qEnvironmentVariable("QUADRIVO_TEST_MYSQL"));
        // The URL path is replaced by the new database, so the server uses that database as its
        // current one.
        u.setPath(u'/' + wSchema_);
        wURL = u.toString();
        break;
      }
      default:
        wURL = QStringLiteral("sqlite:") + wPasta_.filePath(QStringLiteral("banco.sqlite"));
    }
    // The server process is started once and kept for the life of this object.
    if (!wServidor_) wServidor_ = std::make_unique<teste::TServidor_Remoto>(wURL);
    if (!wServidor_->Iniciado()) throw TErro_Dados(QStringLiteral("quadrivo-remotedb: ") + wServidor_->Erro());
    d.rm_Corvantine.Configurar(
        {wServidor_->Endereco(wSchema_).toString(), wServidor_->Usuario(), wServidor_->Senha(), 60000, {}});
    d.rm_Corvantine.Conectar();
    // The PostgreSQL schema is created through the remote program itself, and only once.
    if (wSistema_ == TSistema_BD::PostgreSQL && !wSchema_Feito_) {
      d.rm_Corvantine.Executar_Script(QStringLiteral("CREATE SCHEMA ") + wSchema_);
      wSchema_Feito_ = true;
    }
    d.Estado().wModo_Testes = false;
    d.Estado().wModo_UniDAC = false;
    d.Estado().wSchema = wSchema_;
  }
  void Limpar(TDados &d) override {
    // The MariaDB database is dropped through the direct connection that created it, and no other
    // cleanup follows.
    if (wSistema_ == TSistema_BD::MySQL && wDireta_.Conectado()) {
      QSqlQuery q(wDireta_.Banco());
      q.exec(QStringLiteral("DROP DATABASE ") + wSchema_);
      return;
    }
    if (wSistema_ != TSistema_BD::PostgreSQL || !wSchema_Feito_) return;
    try {
      // A test case may have disconnected the program's connection: drop through one of our own.
      d.rm_Corvantine.Conectar();
      d.rm_Corvantine.Executar_Script(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema_));
    } catch (const TErro_Dados &) {
    }
  }
  TSistema_BD Sistema() const override { return wSistema_; }

 private:
  // Returns null for the SQLite case, so Motivo_Pular needs no environment variable there.
  const char *Variavel() const {
    if (wSistema_ == TSistema_BD::PostgreSQL) return "QUADRIVO_TEST_PG";
    if (wSistema_ == TSistema_BD::MySQL) return "QUADRIVO_TEST_MYSQL";
    return nullptr;
  }

  TSistema_BD wSistema_;  // RemoteDB: an SQLite file
  QTemporaryDir wPasta_;
  TConexao_Direta wDireta_;  // MariaDB: makes and drops the served database
  std::unique_ptr<teste::TServidor_Remoto> wServidor_;
  QString wSchema_;
  // Set only after CREATE SCHEMA succeeds, so Limpar drops only a schema that exists.
  bool wSchema_Feito_ = false;
};

}  // namespace

void TTeste_Backend::SetUp() {
  wBackend_ = GetParam().wCriar();
  const QString wMotivo = wBackend_->Motivo_Pular();
  // GTEST_SKIP returns from SetUp, so a skipped back-end is never prepared.
  if (!wMotivo.isEmpty()) GTEST_SKIP() << wMotivo.toStdString();
  wBackend_->Preparar(wDados_);
}

void TTeste_Backend::TearDown() {
  // TearDown also runs after a skip; each Limpar then finds nothing made and returns.
  if (wBackend_) wBackend_->Limpar(wDados_);
}

void TTeste_Backend::Executar_SQL(const QString &wSQL) {
  // Each statement gets a fresh query on the connection TDados has in use, which Preparar chose.
  auto c = wDados_.Conexao_Em_Uso().Nova_Consulta();
  c->Definir_SQL({wSQL});
  c->Executar();
}

// Returns the opened query, so the caller owns it and reads its rows.
std::unique_ptr<TConsulta> TTeste_Backend::Abrir_SQL(const QString &wSQL) {
  auto c = wDados_.Conexao_Em_Uso().Nova_Consulta();
  c->Definir_SQL({wSQL});
  c->Abrir();
  return c;
}

// The names here become the parameter names that PrintTo prints for each case.
std::vector<TFabrica_Backend> Backends() {
  return {
      {"Teste", [] { return std::make_unique<TBackend_Teste>(); }},
      {"PostgreSQL", [] { return std::make_unique<TBackend_Servidor>("QUADRIVO_TEST_PG", TSistema_BD::PostgreSQL); }},
      {"MariaDB", [] { return std::make_unique<TBackend_Servidor>("QUADRIVO_TEST_MYSQL", TSistema_BD::MySQL); }},
  };
}

std::vector<TFabrica_Backend> Backends_Com_Remotos() {
  // The remote back-ends come after the three from Backends, so the suite covers six back-ends in
  // all.
  std::vector<TFabrica_Backend> v = Backends();
  v.push_back({"Remota_SQLite", [] { return std::make_unique<TBackend_Remoto>(TSistema_BD::RemoteDB); }});
  v.push_back({"Remota_PostgreSQL", [] { return std::make_unique<TBackend_Remoto>(TSistema_BD::PostgreSQL); }});
  v.push_back({"Remota_MariaDB", [] { return std::make_unique<TBackend_Remoto>(TSistema_BD::MySQL); }});
  return v;
}

}  // namespace teste_dados
