#pragma once
// The dataset of the data layer: one statement with its SQL lines, named parameters taken from the
// ":NAME" markers of the text, and, once run, the fields and records of its result with a current
// record. Three back-ends implement it (kv_Banco_Teste.h, kv_Conexao_Direta.h, kv_Conexao_Remota.h);
// a bind source (TFonte_Dados) holds the one chosen by Definir_Destino (kv_Dados.h).
// Every failure raises TErro_Dados (kv_Valor.h). Main thread only.
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "data/kv_Parametros_SQL.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Valor.h"

enum class TTipo_Campo { Desconhecido, Inteiro, Inteiro_Grande, Real, Decimal, Texto, Booleano, Data_Hora, Blob };

// A field of a result as the database declares it.
struct TCampo {
  QString wNome;
  TTipo_Campo wTipo = TTipo_Campo::Desconhecido;
  int wTamanho = 0;         // characters of a text field, precision of a decimal; 0 when unknown
  int wDecimais = 0;        // scale of a decimal
  QString wTipo_Declarado;  // the database's own name of the type, when it gives one
  int wTipo_Banco = 0;      // the server's code of the type (PostgreSQL's OID, MySQL's field type); 0 unknown
};

// A parameter as it will be bound. An invalid wValor is NULL. Field values of a result use the same
// payloads: int or qint64, double, QString, bool, QDateTime, QByteArray. A decimal a double would
// change, and an unsigned integer past 2^63 - 1, are the database's digits in a QString. A date, time or date-time is a
// civil QDateTime (Data_Hora_Civil in kv_Valor.h: its fields are the value); a time alone stands on
// 30 December 1899.
struct TParametro {
  QString wNome;
  TTipo_Campo wTipo = TTipo_Campo::Desconhecido;
  QVariant wValor;
};

// What a back-end gives back for one run of a statement text.
struct TResultado_Comando {
  bool wTem_Linhas = false;  // the statement returns rows (even none)
  QList<TCampo> wCampos;
  QList<QList<QVariant>> wLinhas;  // one payload per field; invalid = NULL
  qint64 wLinhas_Afetadas = -1;
};

// The SQL a dataset's statements are written in, for the few texts that differ between systems:
// Banco_Teste is the local test database (SQLite over its record tables, kv_Tabela_Dat.h), SQLite an
// SQLite file served by the remote server.
enum class TDialeto_SQL { Desconhecido, Banco_Teste, SQLite, PostgreSQL, MySQL, SQL_Server, Oracle };

inline TDialeto_SQL Dialeto_Do_Sistema(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::PostgreSQL:
      return TDialeto_SQL::PostgreSQL;
    case TSistema_BD::MySQL:
      return TDialeto_SQL::MySQL;
    case TSistema_BD::SQL_Server:
      return TDialeto_SQL::SQL_Server;
    case TSistema_BD::Oracle:
      return TDialeto_SQL::Oracle;
    case TSistema_BD::RemoteDB:
      break;
  }
  return TDialeto_SQL::SQLite;
}

class TConsulta {
 public:
  virtual ~TConsulta() = default;

  // The dialect of the back-end that made the dataset; Desconhecido for one made elsewhere.
  virtual TDialeto_SQL Dialeto() const { return TDialeto_SQL::Desconhecido; }

  // SQL text as lines; a change keeps the values of parameters whose names stay in the text.
  const QStringList &SQL() const { return wSQL_; }
  void Definir_SQL(const QStringList &wLinhas);
  void Adicionar_SQL(const QString &wLinha);
  void Limpar_SQL() { Definir_SQL({}); }

  // Names of the parameters in order of first appearance.
  QStringList Nomes_Parametros() const;
  // The named parameter (case-insensitive); raises when the text has no such marker.
  TParametro &Parametro(const QString &wNome);
  // Sets a parameter from a value by the typing rule: integer kinds 2, 3, 18, 19, 20 as a 32-bit
  // integer (a value outside that range raises), 4 and 5 as a double, 7 as a date-time, 11 as a
  // Boolean, 256 as text; every other kind as its payload, the type following the payload.
  void Atribuir_Valor(const QString &wNome, const TValor &wValor);
  // Sets a parameter to a blob (a null array is NULL, an empty one an empty blob).
  void Atribuir_Blob(const QString &wNome, const QByteArray &wBytes);

  // Runs the statement and leaves its result open with the first record current.
  void Abrir();
  // Runs the statement; a statement that returns rows leaves its result open.
  void Executar();
  // Run wTexto exactly as written: ":NAME" markers stay in the text and nothing is bound (the SQL
  // console's own text, where a marker is the user's SQL, not a parameter). The text becomes the
  // dataset's only line and its parameters are dropped.
  void Abrir_Texto(const QString &wTexto);
  void Executar_Texto(const QString &wTexto);
  void Fechar();
  bool Ativa() const { return wAtiva_; }
  qint64 Linhas_Afetadas() const { return wLinhas_Afetadas_; }

  // Result; valid while active.
  const QList<TCampo> &Campos() const { return wCampos_; }
  int Indice_Campo(const QString &wNome) const;     // -1 when absent; case-insensitive
  const TCampo &Campo(const QString &wNome) const;  // raises when absent
  int Qtde_Registros() const { return int(wLinhas_.size()); }
  int Registro_Atual() const { return wAtual_; }  // 0-based
  bool Eof() const { return !wAtiva_ || wAtual_ >= wLinhas_.size(); }
  bool Bof() const { return !wAtiva_ || wAtual_ <= 0; }
  void Primeiro() { wAtual_ = 0; }
  void Proximo();
  void Anterior();
  void Ultimo() { wAtual_ = wLinhas_.isEmpty() ? 0 : int(wLinhas_.size()) - 1; }
  void Ir_Para(int wRegistro);

  // Values of the current record; raise when the field is absent or there is no current record.
  QVariant Valor(int wIndice) const;
  QVariant Valor(const QString &wCampo) const;
  bool Nulo(const QString &wCampo) const { return !Valor(wCampo).isValid(); }
  int Como_Inteiro(const QString &wCampo) const;          // NULL reads 0
  qint64 Como_Inteiro64(const QString &wCampo) const;     // NULL reads 0
  double Como_Real(const QString &wCampo) const;          // NULL reads 0
  QString Como_Texto(const QString &wCampo) const;        // NULL reads ""
  bool Como_Booleano(const QString &wCampo) const;        // NULL reads false
  QDateTime Como_Data_Hora(const QString &wCampo) const;  // NULL reads 30/12/1899 00:00
  QByteArray Como_Blob(const QString &wCampo) const;      // NULL reads an empty array

 protected:
  // Runs one positional text; wValores holds one parameter per "?" of wSQL.wTexto, in order.
  // wAbrir: called by Abrir, so rows are expected.
  virtual TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                              bool wAbrir) = 0;

 private:
  void Rodar(bool wAbrir);
  void Rodar_Texto(const QString &wTexto, bool wAbrir);

  QStringList wSQL_;
  TSQL_Posicional wPosicional_;
  QList<TParametro> wParametros_;
  bool wAtiva_ = false;
  QList<TCampo> wCampos_;
  QList<QList<QVariant>> wLinhas_;
  int wAtual_ = 0;
  qint64 wLinhas_Afetadas_ = -1;
};

// A connection of one back-end, the maker of its datasets.
class TConexao {
 public:
  virtual ~TConexao() = default;
  virtual bool Conectado() const = 0;
  // A new dataset of this connection; the connection must outlive it.
  virtual std::unique_ptr<TConsulta> Nova_Consulta() = 0;
};

// The bind source: holds the dataset of the back-end in force, and tells its viewers when that
// dataset is replaced.
class TFonte_Dados : public QObject {
  Q_OBJECT
 public:
  explicit TFonte_Dados(QObject *wPai = nullptr) : QObject(wPai) {}
  TConsulta *Consulta() const { return wConsulta_.get(); }
  void Definir_Consulta(std::unique_ptr<TConsulta> wConsulta);

 signals:
  void Consulta_Alterada();

 private:
  std::unique_ptr<TConsulta> wConsulta_;
};

// Helpers the back-ends share.
// The payload a driver binds for a parameter: int, qint64, double, bool, QDateTime, a non-null
// QByteArray or QString; invalid for NULL.
QVariant Valor_Para_Enviar(const TParametro &wParametro);
// A value a driver read, as a field of the type holds it (the payloads of TParametro); NULL and
// null variants give an invalid one.
QVariant Valor_Do_Campo(const QVariant &wValor, TTipo_Campo wTipo);
QString Nome_Tipo_Campo(TTipo_Campo wTipo);
// A decimal's digits as the database gives them: a double when the double's shortest text is the
// same number (NaN and infinities too), else the text itself, which no double would hold.
QVariant Decimal_Do_Texto(const QString &wTexto);
