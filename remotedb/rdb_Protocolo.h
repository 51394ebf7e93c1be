#pragma once
// The remote-database protocol: JSON over HTTP(S), one POST per request. See remotedb/PROTOCOL.md.
// This unit holds what client and server share: the value kinds, field definitions, result values and
// the encoding of requests and answers. Every reader here takes outside input and is bounds-checked.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "base/kv_Resultado.h"

namespace rdb {

inline constexpr int cVersao_Protocolo = 1;

// Largest request body the server accepts by default (its --max-request option changes it).
inline constexpr qint64 cLimite_Pedido_Padrao = 64LL * 1024 * 1024;
// Largest answer body the client accepts by default.
inline constexpr qint64 cLimite_Resposta_Padrao = 256LL * 1024 * 1024;

// Kind of a value or a field on the wire.
enum class TTipo { Nulo, Inteiro, Real, Decimal, Booleano, Texto, Data, Hora, Data_Hora, Blob };

// Wire name of a kind ("nulo", "inteiro", "real", "decimal", "booleano", "texto", "data", "hora",
// "data_hora", "blob") and back; Tipo_De_Nome gives nullopt for an unknown name.
QString Nome_Tipo(TTipo wTipo);
std::optional<TTipo> Tipo_De_Nome(const QString &wNome);

// Kind of a QVariant as a parameter: invalid or null -> Nulo, bool -> Booleano, integers -> Inteiro,
// float/double -> Real, QString/QChar -> Texto, QDate -> Data, QTime -> Hora, QDateTime -> Data_Hora,
// QByteArray -> Blob; anything else is sent as its text (Texto).
TTipo Tipo_De_Variante(const QVariant &wValor);
// Kind of a Qt type, as Tipo_De_Variante takes it for a non-null value.
TTipo Tipo_De_Meta(const QMetaType &wTipo);

// A null QVariant of the Qt type that stands for the kind (null int for Inteiro, null QString for Texto...).
QVariant Nulo_Do_Tipo(TTipo wTipo);

// One field of an "abrir" answer.
struct TCampo {
  QString wNome;
  TTipo wTipo = TTipo::Texto;
  QString wTipo_BD;    // the type as the database declares it ("NVARCHAR(128)", "int4"); may be empty
  int wTamanho = -1;   // characters of a text field, when known; -1 unknown
  int wPrecisao = -1;  // digits of a decimal field, when known; -1 unknown
  int wEscala = -1;    // digits after the point of a decimal field, when known; -1 unknown
  bool operator==(const TCampo &) const = default;
};

// Rows of an "abrir" answer. Each row has one value per field, in field order. Values are QVariants of
// Qt types: qlonglong (Inteiro), double (Real and Decimal), bool, QString, QDate, QTime, QDateTime,
// QByteArray (Blob). A NULL is a null QVariant of the field's type (Nulo_Do_Tipo).
struct TConjunto {
  QList<TCampo> wCampos;
  QList<QVariantList> wLinhas;
  // Index of the field with that name (case-insensitive), -1 when absent.
  int Indice(const QString &wNome) const;
};

// Calls return the shared TResultado: a Rede failure carries the HTTP status in wCodigo when the
// server answered (0: network, TLS, timeout).
using ::TResultado;

// The database system a server serves, named in its "tabelas" answers ("sqlite", "postgresql", "mysql"):
// the client writes its DDL in that system's dialect. Desconhecido: a server that does not say, or a
// name this version does not know.
enum class TSistema { Desconhecido, SQLite, PostgreSQL, MySQL };
QString Nome_Do_Sistema(TSistema wSistema);  // empty for Desconhecido
TSistema Sistema_De_Nome(const QString &wNome);

// A "tabelas" answer.
struct TLista_Tabelas {
  QStringList wTabelas;
  TSistema wSistema = TSistema::Desconhecido;
};

// Sessao opens a session (its answer carries the token); Fechar_Sessao closes the one the request names;
// Cancelar asks the database to cancel the statement the named session is running, at once.
enum class TOperacao { Abrir, Executar, Tabelas, Script, Sessao, Fechar_Sessao, Cancelar };

// HTTP status of the answer to a request whose session the server does not know (never opened, closed,
// idle past its limit, or opened by another user).
inline constexpr int cStatus_Sessao_Desconhecida = 404;

// One request as the server reads it.
struct TPedido {
  TOperacao wOperacao = TOperacao::Abrir;
  QString wSQL;              // abrir/executar: one statement with ? placeholders; script: the whole text
  QVariantList wParametros;  // abrir/executar: one value per ?, in order
  QString wEsquema;          // tabelas: the schema (or database) to list; empty = the connection's default
  QString wSessao;           // the session's token: the request runs on that session; empty = none
};

// Request body for a request (client side).
QByteArray Gravar_Pedido(const TPedido &wPedido);
// Reads a request body (server side): a clear error for malformed JSON, a wrong version, an unknown
// operation, a badly typed parameter, or more than one statement (as wSistema reads them) where one
// is allowed. Never throws; bounded by the body's size.
TResultado<TPedido> Ler_Pedido(const QByteArray &wCorpo, TSistema wSistema = TSistema::Desconhecido);

// Whether the double d is the decimal written as wTexto (digits, a point, a sign): its shortest text
// has the same digits, so d stands for that decimal without changing it.
bool Decimal_Exato(double d, const QString &wTexto);

// Value <-> JSON, as parameters ({"tipo": ..., "valor": ...}) and as row cells (a bare value read by
// the field's kind, or a tagged object when the value's own kind differs from the field's).
QJsonValue Valor_Para_Json(const QVariant &wValor);
QJsonValue Celula_Para_Json(const QVariant &wValor, TTipo wTipo_Campo);
// Reads a tagged value or a cell; nullopt with wErro set when malformed.
std::optional<QVariant> Valor_De_Json(const QJsonValue &wJson, TTipo wTipo_Padrao, QString *wErro);

// Answer bodies (server side) and their readers (client side).
QByteArray Gravar_Conjunto(const TConjunto &wConjunto);
// Writes an "abrir" answer a few rows at a time, the same bytes as Gravar_Conjunto: a large result is
// held once, as the text being written, instead of as values and JSON objects as well.
class TGravador_Conjunto {
 public:
  explicit TGravador_Conjunto(const QList<TCampo> &wCampos);
  void Linha(const QVariantList &wLinha);           // one value per field, as in TConjunto
  void Descarregar();                               // writes the rows taken so far
  qint64 Tamanho() const { return wTexto.size(); }  // what is written, without the rows not yet written
  QByteArray Terminar();                            // the whole body; the writer is left empty
 private:
  QList<TCampo> wCampos;
  QByteArray wTexto;
  QJsonArray wPendentes;
  bool wTem_Linha = false;
};
QByteArray Gravar_Afetadas(qint64 wLinhas);
QByteArray Gravar_Tabelas(const QStringList &wTabelas, TSistema wSistema = TSistema::Desconhecido);
QByteArray Gravar_Script(int wExecutados);
QByteArray Gravar_Erro(const QString &wMensagem, int wComando = 0);
// A "sessao" answer: the token, and the seconds the session may stay idle before the server closes it.
QByteArray Gravar_Sessao(const QByteArray &wToken, int wLimite_Ocioso_s);
QByteArray Gravar_Sessao_Fechada();
// A "cancelar" answer: whether a statement was running and its cancel was sent to the database.
QByteArray Gravar_Cancelado(bool wEnviado);
TResultado<TConjunto> Ler_Conjunto(const QByteArray &wCorpo);
TResultado<qint64> Ler_Afetadas(const QByteArray &wCorpo);
TResultado<TLista_Tabelas> Ler_Lista_Tabelas(const QByteArray &wCorpo);
TResultado<QStringList> Ler_Tabelas(const QByteArray &wCorpo);  // the names of Ler_Lista_Tabelas
TResultado<int> Ler_Script(const QByteArray &wCorpo);
// The token of a "sessao" answer.
TResultado<QString> Ler_Sessao(const QByteArray &wCorpo);
TResultado<bool> Ler_Cancelado(const QByteArray &wCorpo);
// The "erro" text of an error answer, or an empty string when the body is not one.
QString Ler_Erro(const QByteArray &wCorpo);

// Splits a script into its statements by the rules of the system (remotedb/kv_Script_SQL.h, the
// console's own splitter; SQLite's for Desconhecido). Statements are trimmed; empty ones are dropped.
QStringList Separar_Comandos(const QString &wTexto, TSistema wSistema = TSistema::Desconhecido);

}  // namespace rdb
