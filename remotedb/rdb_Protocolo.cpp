// Encoding of the remote-database protocol's requests, answers and values (remotedb/PROTOCOL.md).
#include "remotedb/rdb_Protocolo.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <utility>

#include "remotedb/kv_Script_SQL.h"

namespace rdb {

namespace {

// The splitting rules of the system a server serves.
TDialeto_Script Dialeto(TSistema wSistema) {
  // SQLite and an unknown system both fall through to the default splitting rules.
  switch (wSistema) {
    case TSistema::PostgreSQL:
      return TDialeto_Script::PostgreSQL;
    case TSistema::MySQL:
      return TDialeto_Script::MySQL;
    case TSistema::SQLite:
    case TSistema::Desconhecido:
      break;
  }
  return TDialeto_Script::Padrao;
}

// Pairs a kind with its wire name. cNomes_Tipos is the one table that both Nome_Tipo and
// Tipo_De_Nome search, so a kind missing from it is written as "nulo" and cannot be read back.
struct TNome_Tipo {
  TTipo wTipo;
  const char *wNome;
};
constexpr TNome_Tipo cNomes_Tipos[] = {
    {TTipo::Nulo, "nulo"},           {TTipo::Inteiro, "inteiro"}, {TTipo::Real, "real"}, {TTipo::Decimal, "decimal"},
    {TTipo::Booleano, "booleano"},   {TTipo::Texto, "texto"},     {TTipo::Data, "data"}, {TTipo::Hora, "hora"},
    {TTipo::Data_Hora, "data_hora"}, {TTipo::Blob, "blob"},
};

// Integers travel as JSON numbers while a double holds them exactly, else as decimal text.
constexpr qint64 cMaior_Inteiro_Exato = 9007199254740992LL;  // 2^53

// Milliseconds are always written, for example "2024-03-31", "14:05:09.250" and
// "2024-03-31T14:05:09.250".
const QString wFormato_Data = QStringLiteral("yyyy-MM-dd");
const QString wFormato_Hora = QStringLiteral("HH:mm:ss.zzz");
const QString wFormato_Data_Hora = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// The limits are exclusive. 9007199254740991 goes as a number, while 9007199254740992 and beyond
// go as decimal text, which Inteiro_De_Json reads back exactly.
QJsonValue Inteiro_Para_Json(qlonglong wValor) {
  if (wValor > -cMaior_Inteiro_Exato && wValor < cMaior_Inteiro_Exato) return QJsonValue(wValor);
  return QJsonValue(QString::number(wValor));
}

// JSON has no NaN or infinities, so these travel as the three strings that Real_De_Json
// recognises.
QJsonValue Real_Para_Json(double wValor) {
  if (std::isnan(wValor)) return QStringLiteral("NaN");
  if (std::isinf(wValor)) return wValor > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  return QJsonValue(wValor);
}

// A QByteArray or QString that is empty but not null, so that Qt SQL binds it as a value, not NULL.
QByteArray Bytes_Nao_Nulos(QByteArray wBytes) { return wBytes.isNull() ? QByteArray("") : wBytes; }
QString Texto_Nao_Nulo(QString wTexto) { return wTexto.isNull() ? QString(QLatin1String("")) : wTexto; }

// The bare JSON form of a value already converted to the kind.
QJsonValue Bruto_Para_Json(const QVariant &wValor, TTipo wTipo) {
  switch (wTipo) {
    case TTipo::Nulo:
      return QJsonValue(QJsonValue::Null);
    case TTipo::Inteiro:
      return Inteiro_Para_Json(wValor.toLongLong());
    case TTipo::Real:
    case TTipo::Decimal:
      return Real_Para_Json(wValor.toDouble());
    case TTipo::Booleano:
      return wValor.toBool();
    case TTipo::Texto:
      return wValor.toString();
    case TTipo::Data:
      return wValor.toDate().toString(wFormato_Data);
    case TTipo::Hora:
      return wValor.toTime().toString(wFormato_Hora);
    case TTipo::Data_Hora: {
      // the fields as they stand: a local date-time inside a gap is invalid to Qt but keeps them
      const QDateTime wDH = wValor.toDateTime();
      // The date and the time are written separately, so the fields survive even when the
      // QDateTime as a whole is invalid.
      return wDH.date().toString(wFormato_Data) + QLatin1Char('T') + wDH.time().toString(wFormato_Hora);
    }
    case TTipo::Blob:
      // Base64 output is ASCII, so fromLatin1 converts it without change.
      return QString::fromLatin1(wValor.toByteArray().toBase64());
  }
  return QJsonValue(QJsonValue::Null);
}

// A number must be integral and strictly within ±2^53, so 3.5 and 9007199254740992.0 are refused
// because the double may already have rounded. Larger integers arrive as decimal text and are
// parsed with QString::toLongLong, which fails on overflow or on anything but an optional sign and
// digits.
std::optional<qlonglong> Inteiro_De_Json(const QJsonValue &wJson) {
  if (wJson.isDouble()) {
    const double wD = wJson.toDouble();
    if (std::trunc(wD) != wD || wD <= -double(cMaior_Inteiro_Exato) || wD >= double(cMaior_Inteiro_Exato))
      return std::nullopt;
    return qlonglong(wD);
  }
  if (wJson.isString()) {
    bool wOk = false;
    const qlonglong wV = wJson.toString().toLongLong(&wOk);
    if (wOk) return wV;
  }
  return std::nullopt;
}

std::optional<double> Real_De_Json(const QJsonValue &wJson) {
  if (wJson.isDouble()) return wJson.toDouble();
  if (!wJson.isString()) return std::nullopt;
  const QString wTexto = wJson.toString();
  if (wTexto == QLatin1String("NaN")) return std::nan("");
  if (wTexto == QLatin1String("Infinity")) return HUGE_VAL;
  if (wTexto == QLatin1String("-Infinity")) return -HUGE_VAL;
  bool wOk = false;
  const double wV = wTexto.toDouble(&wOk);
  if (wOk) return wV;
  return std::nullopt;
}

// Date-times are naive (no zone) on the wire; a blank instead of the "T" is accepted too.
QDateTime Data_Hora_De_Texto(QString wTexto) {
  // "2024-03-31 14:05:09.250" becomes "2024-03-31T14:05:09.250" before parsing. The ISO fallback
  // also reads forms without milliseconds.
  if (wTexto.size() > 10 && wTexto.at(10) == QLatin1Char(' ')) wTexto[10] = QLatin1Char('T');
  QDateTime wDH = QDateTime::fromString(wTexto, wFormato_Data_Hora);
  if (!wDH.isValid()) wDH = QDateTime::fromString(wTexto, Qt::ISODateWithMs);
  // the fields are the value: local where the zone has that wall time, else (inside a
  // daylight-saving gap, which Qt marks invalid) the same fields in UTC
  if (!wDH.date().isValid() || !wDH.time().isValid()) return QDateTime();
  const QDateTime wLocal(wDH.date(), wDH.time());
  return wLocal.isValid() ? wLocal : QDateTime(wDH.date(), wDH.time(), Qt::UTC);
}

// Milliseconds are optional: "14:05:09" fails the first format and is read by the ISO fallback.
QTime Hora_De_Texto(const QString &wTexto) {
  QTime wH = QTime::fromString(wTexto, wFormato_Hora);
  if (!wH.isValid()) wH = QTime::fromString(wTexto, Qt::ISODateWithMs);
  return wH;
}

// Reads the bare form of a value of the given kind.
std::optional<QVariant> Bruto_De_Json(const QJsonValue &wJson, TTipo wTipo, QString *wErro) {
  // Every refusal names the expected kind, for example "Valor inválido para o tipo data: ...", and
  // writes through wErro, so the caller must pass a real string.
  const auto Falha = [&](const char *wO_Que) -> std::optional<QVariant> {
    *wErro = QStringLiteral("Valor inválido para o tipo %1: %2").arg(Nome_Tipo(wTipo), QString::fromUtf8(wO_Que));
    return std::nullopt;
  };
  // JSON null is accepted for every kind, including Nulo, and gives a null QVariant of that kind's
  // meta type, so a typed NULL is bound.
  if (wJson.isNull()) return Nulo_Do_Tipo(wTipo);
  switch (wTipo) {
    case TTipo::Nulo:
      return Falha("esperado null");
    case TTipo::Inteiro:
      if (auto wV = Inteiro_De_Json(wJson)) return QVariant(*wV);
      return Falha("esperado um inteiro de 64 bits");
    case TTipo::Real:
    case TTipo::Decimal:
      if (auto wV = Real_De_Json(wJson)) return QVariant(*wV);
      return Falha("esperado um número");
    case TTipo::Booleano:
      if (wJson.isBool()) return QVariant(wJson.toBool());
      return Falha("esperado true ou false");
    case TTipo::Texto:
      // Texto_Nao_Nulo makes an empty text "" bind as an empty string instead of NULL.
      if (wJson.isString()) return QVariant(Texto_Nao_Nulo(wJson.toString()));
      return Falha("esperado um texto");
    case TTipo::Data: {
      const QDate wD = QDate::fromString(wJson.toString(), wFormato_Data);
      // The isString test keeps a non-string, whose toString is empty, from passing.
      if (wJson.isString() && wD.isValid()) return QVariant(wD);
      return Falha("esperada uma data AAAA-MM-DD");
    }
    case TTipo::Hora: {
      const QTime wH = Hora_De_Texto(wJson.toString());
      if (wJson.isString() && wH.isValid()) return QVariant(wH);
      return Falha("esperada uma hora HH:MM:SS.mmm");
    }
    case TTipo::Data_Hora: {
      const QDateTime wDH = Data_Hora_De_Texto(wJson.toString());
      if (wJson.isString() && wDH.isValid()) return QVariant(wDH);
      return Falha("esperada uma data e hora AAAA-MM-DDTHH:MM:SS.mmm");
    }
    // Decoding is strict, so any character outside Base64 refuses the value instead of being
    // skipped. An empty text decodes to empty bytes, which are kept non-null.
    case TTipo::Blob: {
      if (!wJson.isString()) return Falha("esperado um texto Base64");
      auto wBytes =
          QByteArray::fromBase64Encoding(wJson.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!wBytes) return Falha("Base64 inválido");
      return QVariant(Bytes_Nao_Nulos(*wBytes));
    }
  }
  return Falha("tipo desconhecido");
}

// Every object written by this code starts from this, carrying the protocol version.
QJsonObject Objeto_Base() { return QJsonObject{{QStringLiteral("versao"), cVersao_Protocolo}}; }

QByteArray Compacto(const QJsonObject &wObjeto) { return QJsonDocument(wObjeto).toJson(QJsonDocument::Compact); }

// Parses an answer body: the object, or the error (the server's own "erro" text when it sent one).
template <class T>
std::optional<QJsonObject> Objeto_Resposta(const QByteArray &wCorpo, TResultado<T> &wResultado) {
  // The order of checks matters. An "erro" key is reported before the version is checked, so a
  // server's error text reaches the caller whatever version it carries. A missing version reads as
  // 0 and is refused.
  QJsonParseError wFalha;
  const QJsonDocument wDoc = QJsonDocument::fromJson(wCorpo, &wFalha);
  if (wFalha.error != QJsonParseError::NoError || !wDoc.isObject()) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: %1").arg(wFalha.errorString());
    return std::nullopt;
  }
  QJsonObject wObjeto = wDoc.object();
  if (wObjeto.contains(QStringLiteral("erro"))) {
    wResultado.wErro = wObjeto.value(QStringLiteral("erro")).toString();
    if (wResultado.wErro.isEmpty()) wResultado.wErro = QStringLiteral("Erro sem descrição no servidor");
    return std::nullopt;
  }
  if (wObjeto.value(QStringLiteral("versao")).toInt() != cVersao_Protocolo) {
    wResultado.wErro = QStringLiteral("Versão do protocolo não suportada na resposta do servidor");
    return std::nullopt;
  }
  return wObjeto;
}

}  // namespace

// A kind that is not in the table gives "nulo".
QString Nome_Tipo(TTipo wTipo) {
  for (const auto &wN : cNomes_Tipos)
    if (wN.wTipo == wTipo) return QLatin1String(wN.wNome);
  return QStringLiteral("nulo");
}

// Matches the wire names exactly and is case-sensitive, so "Texto" is unknown.
std::optional<TTipo> Tipo_De_Nome(const QString &wNome) {
  for (const auto &wN : cNomes_Tipos)
    if (wNome == QLatin1String(wN.wNome)) return wN.wTipo;
  return std::nullopt;
}

// Every integer type, signed or not and of any width, maps to Inteiro. Any type not listed,
// QString among them, maps to Texto.
TTipo Tipo_De_Meta(const QMetaType &wTipo) {
  switch (wTipo.id()) {
    case QMetaType::Bool:
      return TTipo::Booleano;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return TTipo::Inteiro;
    case QMetaType::Float:
    case QMetaType::Double:
      return TTipo::Real;
    case QMetaType::QDate:
      return TTipo::Data;
    case QMetaType::QTime:
      return TTipo::Hora;
    case QMetaType::QDateTime:
      return TTipo::Data_Hora;
    case QMetaType::QByteArray:
      return TTipo::Blob;
    default:
      return TTipo::Texto;
  }
}

// A null QByteArray or QString held in a valid variant also counts as NULL. An empty but non-null
// one is a value, which is why Bytes_Nao_Nulos and Texto_Nao_Nulo exist.
TTipo Tipo_De_Variante(const QVariant &wValor) {
  if (!wValor.isValid() || wValor.isNull()) return TTipo::Nulo;
  const TTipo wTipo = Tipo_De_Meta(wValor.metaType());
  if (wTipo == TTipo::Blob && wValor.toByteArray().isNull()) return TTipo::Nulo;
  if (wValor.metaType().id() == QMetaType::QString && wValor.toString().isNull()) return TTipo::Nulo;
  return wTipo;
}

// Each kind's null is a QVariant built from a meta type only: it is null, yet it carries the type
// that Qt SQL binds.
QVariant Nulo_Do_Tipo(TTipo wTipo) {
  switch (wTipo) {
    case TTipo::Nulo:
      return QVariant();
    case TTipo::Inteiro:
      return QVariant(QMetaType::fromType<qlonglong>());
    case TTipo::Real:
    case TTipo::Decimal:
      return QVariant(QMetaType::fromType<double>());
    case TTipo::Booleano:
      return QVariant(QMetaType::fromType<bool>());
    case TTipo::Texto:
      return QVariant(QMetaType::fromType<QString>());
    case TTipo::Data:
      return QVariant(QMetaType::fromType<QDate>());
    case TTipo::Hora:
      return QVariant(QMetaType::fromType<QTime>());
    case TTipo::Data_Hora:
      return QVariant(QMetaType::fromType<QDateTime>());
    case TTipo::Blob:
      return QVariant(QMetaType::fromType<QByteArray>());
  }
  return QVariant();
}

// Returns the first field whose name matches ignoring case, or -1 when none does.
int TConjunto::Indice(const QString &wNome) const {
  for (int i = 0; i < wCampos.size(); ++i)
    if (wCampos.at(i).wNome.compare(wNome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Writes the tagged form {"tipo":…,"valor":…}. A NULL is {"tipo":"nulo"} with no "valor", which
// Valor_De_Json accepts.
QJsonValue Valor_Para_Json(const QVariant &wValor) {
  const TTipo wTipo = Tipo_De_Variante(wValor);
  QJsonObject wObjeto{{QStringLiteral("tipo"), Nome_Tipo(wTipo)}};
  if (wTipo != TTipo::Nulo) wObjeto.insert(QStringLiteral("valor"), Bruto_Para_Json(wValor, wTipo));
  return wObjeto;
}

// A cell of the column's own kind goes bare, such as 42 in an inteiro column, and a double in a
// decimal column counts as the same kind. Any other value, such as a QDate in a texto column, goes
// tagged so the reader does not take it as the column's kind. NULL is a bare null in any column.
QJsonValue Celula_Para_Json(const QVariant &wValor, TTipo wTipo_Campo) {
  const TTipo wTipo = Tipo_De_Variante(wValor);
  if (wTipo == TTipo::Nulo) return QJsonValue(QJsonValue::Null);
  const bool wMesmo = wTipo == wTipo_Campo || (wTipo == TTipo::Real && wTipo_Campo == TTipo::Decimal);
  if (wMesmo) return Bruto_Para_Json(wValor, wTipo_Campo);
  return Valor_Para_Json(wValor);
}

// A non-object is read as the bare form of wTipo_Padrao, the column's kind, and an object as the
// tagged form with its own kind. Texts travel as strings, so a bare value is never an object.
std::optional<QVariant> Valor_De_Json(const QJsonValue &wJson, TTipo wTipo_Padrao, QString *wErro) {
  if (!wJson.isObject()) return Bruto_De_Json(wJson, wTipo_Padrao, wErro);
  const QJsonObject wObjeto = wJson.toObject();
  const auto wTipo = Tipo_De_Nome(wObjeto.value(QStringLiteral("tipo")).toString());
  if (!wTipo) {
    *wErro = QStringLiteral("Tipo de valor desconhecido: \"%1\"").arg(wObjeto.value(QStringLiteral("tipo")).toString());
    return std::nullopt;
  }
  if (*wTipo == TTipo::Nulo) return QVariant();
  if (!wObjeto.contains(QStringLiteral("valor"))) {
    *wErro = QStringLiteral("Valor ausente para o tipo %1").arg(Nome_Tipo(*wTipo));
    return std::nullopt;
  }
  return Bruto_De_Json(wObjeto.value(QStringLiteral("valor")), *wTipo, wErro);
}

// The names are indexed by the operation's numeric value, so their order must follow the order of
// TOperacao's values.
QByteArray Gravar_Pedido(const TPedido &wPedido) {
  static const char *const wOperacoes[] = {"abrir",  "executar",      "tabelas", "script",
                                           "sessao", "fechar_sessao", "cancelar"};
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("operacao"), QLatin1String(wOperacoes[int(wPedido.wOperacao)]));
  // An empty session leaves the key out, and Ler_Pedido reads the absent key as no session.
  if (!wPedido.wSessao.isEmpty()) wObjeto.insert(QStringLiteral("sessao"), wPedido.wSessao);
  switch (wPedido.wOperacao) {
    case TOperacao::Abrir:
    case TOperacao::Executar: {
      QJsonArray wParametros;
      // Parameters are always tagged, since Ler_Pedido refuses bare ones.
      for (const QVariant &wValor : wPedido.wParametros) wParametros.append(Valor_Para_Json(wValor));
      wObjeto.insert(QStringLiteral("sql"), wPedido.wSQL);
      wObjeto.insert(QStringLiteral("parametros"), wParametros);
      break;
    }
    case TOperacao::Tabelas:
      if (!wPedido.wEsquema.isEmpty()) wObjeto.insert(QStringLiteral("esquema"), wPedido.wEsquema);
      break;
    case TOperacao::Script:
      wObjeto.insert(QStringLiteral("sql"), wPedido.wSQL);
      break;
    case TOperacao::Sessao:
    case TOperacao::Fechar_Sessao:
    case TOperacao::Cancelar:
      break;
  }
  return Compacto(wObjeto);
}

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int Hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The position of the first "\\u" escape of a surrogate without its pair ("\\ud800ABC"), or -1. The
// JSON reader takes such an escape and changes the text around it.
qsizetype Surrogate_Isolado(const QByteArray &wJson) {
  const auto Codigo = [&](qsizetype i) -> int {  // the escape "\\uXXXX" at i, or -1
    if (i + 6 > wJson.size() || wJson.at(i) != '\\' || wJson.at(i + 1) != 'u') return -1;
    int c = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
      const int h = Hexa(wJson.at(k));
      if (h < 0) return -1;
      c = c * 16 + h;
    }
    return c;
  };
  for (qsizetype i = 0; i < wJson.size(); ++i) {
    if (wJson.at(i) != '\\') continue;
    const int c = Codigo(i);
    if (c < 0) {
      ++i;  // another escape: skip the character it escapes
      continue;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return i;
    // A high surrogate counts as paired only when the next six bytes are a low-surrogate escape;
    // otherwise its position is returned.
    if (c >= 0xD800 && c <= 0xDBFF) {
      const int d = Codigo(i + 6);
      if (d < 0xDC00 || d > 0xDFFF) return i;
      i += 6;
    }
    i += 5;
  }
  return -1;
}

}  // namespace

// Checks run in this order: lone surrogates, JSON syntax, object, version, operation, session,
// then the keys each operation needs. The first failure's text is returned and wValor stays empty.
TResultado<TPedido> Ler_Pedido(const QByteArray &wCorpo, TSistema wSistema) {
  TResultado<TPedido> wResultado;
  if (const qsizetype wPosicao = Surrogate_Isolado(wCorpo); wPosicao >= 0) {
    wResultado.wErro = QStringLiteral("JSON inválido na posição %1: surrogate UTF-16 sem par").arg(wPosicao);
    return wResultado;
  }
  QJsonParseError wFalha;
  const QJsonDocument wDoc = QJsonDocument::fromJson(wCorpo, &wFalha);
  if (wFalha.error != QJsonParseError::NoError) {
    wResultado.wErro = QStringLiteral("JSON inválido na posição %1: %2").arg(wFalha.offset).arg(wFalha.errorString());
    return wResultado;
  }
  if (!wDoc.isObject()) {
    wResultado.wErro = QStringLiteral("O pedido deve ser um objeto JSON");
    return wResultado;
  }
  const QJsonObject wObjeto = wDoc.object();
  const QJsonValue wVersao = wObjeto.value(QStringLiteral("versao"));
  // The version must be a JSON number equal to cVersao_Protocolo; a string with the same digits is
  // refused.
  if (!wVersao.isDouble() || wVersao.toDouble() != cVersao_Protocolo) {
    wResultado.wErro =
        QStringLiteral("Versão do protocolo não suportada (o servidor fala a versão %1)").arg(cVersao_Protocolo);
    return wResultado;
  }
  TPedido wPedido;
  const QString wOperacao = wObjeto.value(QStringLiteral("operacao")).toString();
  if (wOperacao == QLatin1String("abrir")) {
    wPedido.wOperacao = TOperacao::Abrir;
  } else if (wOperacao == QLatin1String("executar")) {
    wPedido.wOperacao = TOperacao::Executar;
  } else if (wOperacao == QLatin1String("tabelas")) {
    wPedido.wOperacao = TOperacao::Tabelas;
  } else if (wOperacao == QLatin1String("script")) {
    wPedido.wOperacao = TOperacao::Script;
  } else if (wOperacao == QLatin1String("sessao")) {
    wPedido.wOperacao = TOperacao::Sessao;
  } else if (wOperacao == QLatin1String("fechar_sessao")) {
    wPedido.wOperacao = TOperacao::Fechar_Sessao;
  } else if (wOperacao == QLatin1String("cancelar")) {
    wPedido.wOperacao = TOperacao::Cancelar;
  } else {
    // Only the first 40 characters of an unknown operation are echoed back.
    wResultado.wErro = QStringLiteral("Operação desconhecida: \"%1\"").arg(wOperacao.left(40));
    return wResultado;
  }
  const QJsonValue wSessao = wObjeto.value(QStringLiteral("sessao"));
  // An absent or null session means no session, and toString then gives an empty text.
  if (!wSessao.isUndefined() && !wSessao.isNull() && !wSessao.isString()) {
    wResultado.wErro = QStringLiteral("A sessão deve ser um texto");
    return wResultado;
  }
  // Bounded: a token is 64 characters; a longer text is no session's and is never kept whole.
  wPedido.wSessao = wSessao.toString().left(128);
  if (wPedido.wOperacao == TOperacao::Sessao && !wPedido.wSessao.isEmpty()) {
    wResultado.wErro = QStringLiteral("Um pedido de sessão não pode vir dentro de outra sessão");
    return wResultado;
  }
  if (wPedido.wOperacao == TOperacao::Fechar_Sessao && wPedido.wSessao.isEmpty()) {
    wResultado.wErro = QStringLiteral("O pedido de fechar a sessão não diz qual sessão");
    return wResultado;
  }
  if (wPedido.wOperacao == TOperacao::Cancelar && wPedido.wSessao.isEmpty()) {
    wResultado.wErro = QStringLiteral("O pedido de cancelar não diz qual sessão");
    return wResultado;
  }
  // These three operations need no SQL, so any "sql" or "parametros" keys they carry are ignored.
  if (wPedido.wOperacao == TOperacao::Sessao || wPedido.wOperacao == TOperacao::Fechar_Sessao ||
      wPedido.wOperacao == TOperacao::Cancelar) {
    wResultado.wValor = std::move(wPedido);
    return wResultado;
  }
  if (wPedido.wOperacao == TOperacao::Tabelas) {
    const QJsonValue wEsquema = wObjeto.value(QStringLiteral("esquema"));
    if (!wEsquema.isUndefined() && !wEsquema.isNull() && !wEsquema.isString()) {
      wResultado.wErro = QStringLiteral("O esquema deve ser um texto");
      return wResultado;
    }
    wPedido.wEsquema = wEsquema.toString();
  } else {
    const QJsonValue wSQL = wObjeto.value(QStringLiteral("sql"));
    // Blank SQL, such as "  \n", is refused the same way as absent SQL.
    if (!wSQL.isString() || wSQL.toString().trimmed().isEmpty()) {
      wResultado.wErro = QStringLiteral("O pedido não tem o texto SQL");
      return wResultado;
    }
    wPedido.wSQL = wSQL.toString();
    // One statement a request: a text such as "SELECT 1; DROP TABLE t" would run both on some systems.
    if (wPedido.wOperacao != TOperacao::Script && Mais_De_Um_Comando(wPedido.wSQL, Dialeto(wSistema))) {
      wResultado.wErro =
          QStringLiteral("O pedido traz mais de um comando SQL: envie um por pedido, ou use a operação script");
      return wResultado;
    }
  }
  if (wPedido.wOperacao == TOperacao::Abrir || wPedido.wOperacao == TOperacao::Executar) {
    const QJsonValue wParametros = wObjeto.value(QStringLiteral("parametros"));
    // A missing list means no parameters; anything other than an array is refused.
    if (!wParametros.isUndefined() && !wParametros.isArray()) {
      wResultado.wErro = QStringLiteral("Os parâmetros devem ser uma lista");
      return wResultado;
    }
    const QJsonArray wLista = wParametros.toArray();
    wPedido.wParametros.reserve(wLista.size());
    for (qsizetype i = 0; i < wLista.size(); ++i) {
      QString wErro;
      // Parameters must be tagged objects, so the Nulo default passed to Valor_De_Json is never
      // used for them. Error texts number parameters from 1.
      if (!wLista.at(i).isObject()) {
        wResultado.wErro = QStringLiteral("Parâmetro %1: esperado um objeto com tipo e valor").arg(i + 1);
        return wResultado;
      }
      auto wValor = Valor_De_Json(wLista.at(i), TTipo::Nulo, &wErro);
      if (!wValor) {
        wResultado.wErro = QStringLiteral("Parâmetro %1: %2").arg(i + 1).arg(wErro);
        return wResultado;
      }
      wPedido.wParametros.append(*wValor);
    }
  }
  wResultado.wValor = std::move(wPedido);
  return wResultado;
}

// Writes a result set as a stream. The constructor writes the head with the field list, Linha
// buffers rows as JSON, Descarregar moves the buffered rows into the text, and Terminar closes the
// text and hands it back. The bytes match what QJsonDocument would write for the whole object.
TGravador_Conjunto::TGravador_Conjunto(const QList<TCampo> &wCampos_) : wCampos(wCampos_) {
  QJsonArray wLista;
  for (const TCampo &wCampo : wCampos) {
    QJsonObject wC{{QStringLiteral("nome"), wCampo.wNome}, {QStringLiteral("tipo"), Nome_Tipo(wCampo.wTipo)}};
    if (!wCampo.wTipo_BD.isEmpty()) wC.insert(QStringLiteral("tipo_bd"), wCampo.wTipo_BD);
    // Size, precision and scale are written only when not negative, and Ler_Conjunto reads a
    // missing one as -1.
    if (wCampo.wTamanho >= 0) wC.insert(QStringLiteral("tamanho"), wCampo.wTamanho);
    if (wCampo.wPrecisao >= 0) wC.insert(QStringLiteral("precisao"), wCampo.wPrecisao);
    if (wCampo.wEscala >= 0) wC.insert(QStringLiteral("escala"), wCampo.wEscala);
    wLista.append(wC);
  }
  // The keys in the order QJsonDocument writes them: campos, linhas, versao.
  wTexto = "{\"campos\":" + QJsonDocument(wLista).toJson(QJsonDocument::Compact) + ",\"linhas\":[";
}

// Cells beyond the field list are typed as Texto, so a non-text value there goes tagged.
void TGravador_Conjunto::Linha(const QVariantList &wLinha) {
  QJsonArray wL;
  for (qsizetype i = 0; i < wLinha.size(); ++i)
    wL.append(Celula_Para_Json(wLinha.at(i), i < wCampos.size() ? wCampos.at(i).wTipo : TTipo::Texto));
  wPendentes.append(wL);
}

void TGravador_Conjunto::Descarregar() {
  if (wPendentes.isEmpty()) return;
  // For example, two rows give "[[1,\"a\"],[2,\"b\"]]". Dropping the first and last byte leaves
  // "[1,\"a\"],[2,\"b\"]", which gets a comma in front when rows were already written.
  const QByteArray wBloco = QJsonDocument(wPendentes).toJson(QJsonDocument::Compact);  // "[[...],[...]]"
  if (wTem_Linha) wTexto += ',';
  wTexto.append(wBloco.constData() + 1, wBloco.size() - 2);
  wTem_Linha = true;
  // Emptied so the same rows are not written twice.
  wPendentes = QJsonArray();
}

// Flushes the pending rows first. std::exchange returns the text and leaves wTexto empty.
QByteArray TGravador_Conjunto::Terminar() {
  Descarregar();
  wTexto += "],\"versao\":" + QByteArray::number(cVersao_Protocolo) + '}';
  return std::exchange(wTexto, QByteArray());
}

QByteArray Gravar_Conjunto(const TConjunto &wConjunto) {
  TGravador_Conjunto wGravador(wConjunto.wCampos);
  for (const QVariantList &wLinha : wConjunto.wLinhas) wGravador.Linha(wLinha);
  return wGravador.Terminar();
}

QByteArray Gravar_Afetadas(qint64 wLinhas) {
  QJsonObject wObjeto = Objeto_Base();
  // A count of 2^53 or more goes as text, through Inteiro_Para_Json.
  wObjeto.insert(QStringLiteral("linhas_afetadas"), Inteiro_Para_Json(wLinhas));
  return Compacto(wObjeto);
}

QString Nome_Do_Sistema(TSistema wSistema) {
  switch (wSistema) {
    case TSistema::SQLite:
      return QStringLiteral("sqlite");
    case TSistema::PostgreSQL:
      return QStringLiteral("postgresql");
    case TSistema::MySQL:
      return QStringLiteral("mysql");
    // Desconhecido has no name and gives an empty text.
    case TSistema::Desconhecido:
      break;
  }
  return {};
}

TSistema Sistema_De_Nome(const QString &wNome) {
  // Only the three named systems match; empty or other text gives Desconhecido.
  for (const TSistema s : {TSistema::SQLite, TSistema::PostgreSQL, TSistema::MySQL})
    if (wNome == Nome_Do_Sistema(s)) return s;
  return TSistema::Desconhecido;
}

QByteArray Gravar_Tabelas(const QStringList &wTabelas, TSistema wSistema) {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("tabelas"), QJsonArray::fromStringList(wTabelas));
  // The system is left out when unknown, and Ler_Lista_Tabelas reads its absence as Desconhecido.
  if (wSistema != TSistema::Desconhecido) wObjeto.insert(QStringLiteral("sistema"), Nome_Do_Sistema(wSistema));
  return Compacto(wObjeto);
}

QByteArray Gravar_Script(int wExecutados) {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("executados"), wExecutados);
  return Compacto(wObjeto);
}

QByteArray Gravar_Sessao(const QByteArray &wToken, int wLimite_Ocioso_s) {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("sessao"), QString::fromLatin1(wToken));
  wObjeto.insert(QStringLiteral("limite_ocioso"), wLimite_Ocioso_s);
  return Compacto(wObjeto);
}

QByteArray Gravar_Sessao_Fechada() {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("sessao_fechada"), true);
  return Compacto(wObjeto);
}

QByteArray Gravar_Cancelado(bool wEnviado) {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("cancelado"), wEnviado);
  return Compacto(wObjeto);
}

QByteArray Gravar_Erro(const QString &wMensagem, int wComando) {
  QJsonObject wObjeto = Objeto_Base();
  wObjeto.insert(QStringLiteral("erro"), wMensagem);
  // The command number is written only when it is positive.
  if (wComando > 0) wObjeto.insert(QStringLiteral("comando"), wComando);
  return Compacto(wObjeto);
}

// Every field must be an object with a string name and a known kind. Every row must be an array
// with one cell per field, each cell read with its field's kind as the default. The first bad
// field, row or cell fails the whole answer.
TResultado<TConjunto> Ler_Conjunto(const QByteArray &wCorpo) {
  TResultado<TConjunto> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const auto Falha = [&](const QString &wTexto) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: %1").arg(wTexto);
    return wResultado;
  };
  TConjunto wConjunto;
  const QJsonValue wCampos = wObjeto->value(QStringLiteral("campos"));
  const QJsonValue wLinhas = wObjeto->value(QStringLiteral("linhas"));
  if (!wCampos.isArray() || !wLinhas.isArray()) return Falha(QStringLiteral("campos ou linhas ausentes"));
  for (const QJsonValue &wC : wCampos.toArray()) {
    const QJsonObject wO = wC.toObject();
    const auto wTipo = Tipo_De_Nome(wO.value(QStringLiteral("tipo")).toString());
    // A non-object entry becomes an empty object and fails here on its missing kind and name.
    if (!wC.isObject() || !wTipo || !wO.value(QStringLiteral("nome")).isString())
      return Falha(QStringLiteral("campo mal formado"));
    TCampo wCampo;
    wCampo.wNome = wO.value(QStringLiteral("nome")).toString();
    wCampo.wTipo = *wTipo;
    wCampo.wTipo_BD = wO.value(QStringLiteral("tipo_bd")).toString();
    wCampo.wTamanho = wO.value(QStringLiteral("tamanho")).toInt(-1);
    wCampo.wPrecisao = wO.value(QStringLiteral("precisao")).toInt(-1);
    wCampo.wEscala = wO.value(QStringLiteral("escala")).toInt(-1);
    wConjunto.wCampos.append(wCampo);
  }
  const QJsonArray wLista = wLinhas.toArray();
  wConjunto.wLinhas.reserve(wLista.size());
  for (const QJsonValue &wL : wLista) {
    const QJsonArray wCelulas = wL.toArray();
    // A non-array row reads as an empty array, and is refused here even when there are no fields.
    if (!wL.isArray() || wCelulas.size() != wConjunto.wCampos.size())
      return Falha(QStringLiteral("linha com número de valores diferente do de campos"));
    QVariantList wLinha;
    wLinha.reserve(wCelulas.size());
    for (qsizetype i = 0; i < wCelulas.size(); ++i) {
      QString wErro;
      auto wValor = Valor_De_Json(wCelulas.at(i), wConjunto.wCampos.at(i).wTipo, &wErro);
      if (!wValor) return Falha(wErro);
      wLinha.append(*wValor);
    }
    wConjunto.wLinhas.append(std::move(wLinha));
  }
  wResultado.wValor = std::move(wConjunto);
  return wResultado;
}

TResultado<qint64> Ler_Afetadas(const QByteArray &wCorpo) {
  TResultado<qint64> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const auto wLinhas = Inteiro_De_Json(wObjeto->value(QStringLiteral("linhas_afetadas")));
  if (!wLinhas) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: linhas_afetadas ausente");
    return wResultado;
  }
  wResultado.wValor = *wLinhas;
  return wResultado;
}

TResultado<TLista_Tabelas> Ler_Lista_Tabelas(const QByteArray &wCorpo) {
  TResultado<TLista_Tabelas> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const QJsonValue wTabelas = wObjeto->value(QStringLiteral("tabelas"));
  if (!wTabelas.isArray()) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: tabelas ausente");
    return wResultado;
  }
  TLista_Tabelas wLista;
  // A non-string entry becomes an empty name.
  for (const QJsonValue &wT : wTabelas.toArray()) wLista.wTabelas.append(wT.toString());
  // Absent from a server that does not name its system; any other kind than text reads as unknown.
  wLista.wSistema = Sistema_De_Nome(wObjeto->value(QStringLiteral("sistema")).toString());
  wResultado.wValor = std::move(wLista);
  return wResultado;
}

TResultado<QStringList> Ler_Tabelas(const QByteArray &wCorpo) {
  // Drops the system and carries over only the names or the error.
  TResultado<TLista_Tabelas> wLista = Ler_Lista_Tabelas(wCorpo);
  TResultado<QStringList> wResultado = TResultado<QStringList>::Falha_De(wLista);
  if (wLista.Ok()) wResultado.wValor = std::move(wLista.wValor->wTabelas);
  return wResultado;
}

TResultado<int> Ler_Script(const QByteArray &wCorpo) {
  TResultado<int> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const QJsonValue wExecutados = wObjeto->value(QStringLiteral("executados"));
  // The count must be a JSON number.
  if (!wExecutados.isDouble()) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: executados ausente");
    return wResultado;
  }
  wResultado.wValor = wExecutados.toInt();
  return wResultado;
}

TResultado<QString> Ler_Sessao(const QByteArray &wCorpo) {
  TResultado<QString> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const QString wToken = wObjeto->value(QStringLiteral("sessao")).toString();
  // A token that is empty or longer than 128 characters is refused; 128 is the same bound
  // Ler_Pedido cuts a session text to.
  if (wToken.isEmpty() || wToken.size() > 128) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: sessao ausente");
    return wResultado;
  }
  wResultado.wValor = wToken;
  return wResultado;
}

TResultado<bool> Ler_Cancelado(const QByteArray &wCorpo) {
  TResultado<bool> wResultado;
  const auto wObjeto = Objeto_Resposta(wCorpo, wResultado);
  if (!wObjeto) return wResultado;
  const QJsonValue v = wObjeto->value(QStringLiteral("cancelado"));
  // The answer must carry a JSON bool; a number or text is refused.
  if (!v.isBool()) {
    wResultado.wErro = QStringLiteral("Resposta inválida do servidor: cancelado ausente");
    return wResultado;
  }
  wResultado.wValor = v.toBool();
  return wResultado;
}

// Runs no checks. A body that is not a JSON object, or has no text "erro", gives an empty text.
QString Ler_Erro(const QByteArray &wCorpo) {
  const QJsonDocument wDoc = QJsonDocument::fromJson(wCorpo);
  return wDoc.object().value(QStringLiteral("erro")).toString();
}

QStringList Separar_Comandos(const QString &wTexto, TSistema wSistema) {
  QStringList wComandos;
  // Keeps each piece's text as Dividir_Script cut it under the rules for the given system.
  for (const TComando_Script &c : Dividir_Script(wTexto, Dialeto(wSistema))) wComandos.append(c.wTexto);
  return wComandos;
}

namespace {

// A decimal text without sign, leading zeros of its integer part or trailing zeros of its fraction.
QString Decimal_Normal(QString s) {
  // For example, "-00012.3400" becomes "12.34", "0.50" becomes "0.5" and "000" becomes "0". The
  // leading-zero loop keeps a zero before a point and always keeps the last character.
  if (s.startsWith(u'+') || s.startsWith(u'-')) s.remove(0, 1);
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  qsizetype i = 0;
  while (i + 1 < s.size() && s[i] == u'0' && s[i + 1] != u'.') ++i;
  return s.mid(i);
}

}  // namespace

// Tells whether the shortest text that names the double is the same decimal as wTexto. 12.34 and
// "12.3400" match, while 0.1 and "0.10000000000000001" do not. Signs are dropped from both sides
// before comparing.
bool Decimal_Exato(double d, const QString &wTexto) {
  return Decimal_Normal(QString::number(std::fabs(d), 'f', QLocale::FloatingPointShortest)) == Decimal_Normal(wTexto);
}

}  // namespace rdb
