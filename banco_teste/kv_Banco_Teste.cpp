/*
 * Runs the test back-end's SQL on an in-memory SQLite database, binding TParametro values and
 * returning rows as typed QVariants. TBanco_Teste opens the database, attaches the KZ4 schema and
 * hands out TConsulta_Teste queries that share its handle. Executar_Comando prepares each
 * statement of a text in turn. Rodar binds the parameters in order and gathers the rows. Each
 * column value passes through Valor_Coluna_SQLite and then Valor_SQLite, and the fields are typed
 * by Campo_Do_Tipo_Declarado.
 */
#include "banco_teste/kv_Banco_Teste.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <cmath>

#include "banco_teste/kv_Tabela_Dat.h"
#include "data/kv_Consulta.h"

// A Julian day starts at noon, so adding 0.5 makes the whole part the civil day. For example,
// 2451545.25 gives 2451545.75: day 2451545 (2000-01-01) and 0.75 × 86400000 = 64800000 ms, which
// is 18:00.
QDateTime Data_Juliana(double wDia) {
  const double wInteiro = std::floor(wDia + 0.5);
  const qint64 wMs = qRound64((wDia + 0.5 - wInteiro) * 86400000.0);
  // the fields, not local time plus milliseconds, which a daylight-saving gap would shift
  const QDate wData = QDate::fromJulianDay(qint64(wInteiro) + wMs / 86400000);
  // Rounding can give exactly 86400000 ms. The division above then moves to the next day, and the
  // remainder leaves 00:00.
  return Data_Hora_Civil(wData, QTime::fromMSecsSinceStartOfDay(int(wMs % 86400000)));
}

namespace {

QString Mensagem_SQLite(sqlite3 *wBanco) { return QString::fromUtf8(sqlite3_errmsg(wBanco)); }

// Finalizes a statement of a multi-statement text when its run ends, including when Rodar throws.
struct TFinalizar {
  sqlite3_stmt *wComando;
  ~TFinalizar() { sqlite3_finalize(wComando); }
};

// An invalid QVariant binds NULL whatever the field type. With SQLITE_TRANSIENT, SQLite copies the
// bytes, since the local buffers die at the end of each case.
void Vincular(sqlite3 *wBanco, sqlite3_stmt *wComando, int wPosicao, const TParametro &wParametro) {
  const QVariant &v = wParametro.wValor;
  int rc = SQLITE_OK;
  if (!v.isValid()) {
    rc = sqlite3_bind_null(wComando, wPosicao);
  } else {
    switch (wParametro.wTipo) {
      case TTipo_Campo::Inteiro:
      case TTipo_Campo::Inteiro_Grande:
        rc = sqlite3_bind_int64(wComando, wPosicao, v.toLongLong());
        break;
      case TTipo_Campo::Real:
      case TTipo_Campo::Decimal:
        rc = sqlite3_bind_double(wComando, wPosicao, v.toDouble());
        break;
      case TTipo_Campo::Booleano:
        rc = sqlite3_bind_int(wComando, wPosicao, v.toBool() ? 1 : 0);
        break;
      case TTipo_Campo::Data_Hora: {
        const QByteArray wTexto = Texto_Data_Hora(Como_Civil(v)).toUtf8();
        rc = sqlite3_bind_text(wComando, wPosicao, wTexto.constData(), int(wTexto.size()), SQLITE_TRANSIENT);
        break;
      }
      case TTipo_Campo::Blob: {
        const QByteArray wBytes = v.toByteArray();
        // SQLite takes the length as an int, so a larger blob is refused rather than truncated.
        if (wBytes.size() > std::numeric_limits<int>::max())
          throw TErro_Dados(QStringLiteral("Blob grande demais para o parâmetro '%1'").arg(wParametro.wNome));
        // An empty blob is bound as a zero-length zeroblob, so it stays an empty blob and does not
        // become NULL.
        rc = wBytes.isEmpty()
                 ? sqlite3_bind_zeroblob(wComando, wPosicao, 0)
                 : sqlite3_bind_blob(wComando, wPosicao, wBytes.constData(), int(wBytes.size()), SQLITE_TRANSIENT);
        break;
      }
      // Every other field type goes in as UTF-8 text.
      default: {
        const QByteArray wTexto = v.toString().toUtf8();
        rc = sqlite3_bind_text(wComando, wPosicao, wTexto.constData(), int(wTexto.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }
  if (rc != SQLITE_OK) throw TErro_Dados(Mensagem_SQLite(wBanco));
}

// The payload of one column of the current row, read as the field's type asks.
QVariant Ler_Coluna(sqlite3_stmt *wComando, int i, TTipo_Campo wTipo) {
  return Valor_SQLite(Valor_Coluna_SQLite(wComando, i, wTipo), wTipo);
}

// NULL and any unlisted class give Desconhecido.
TTipo_Campo Tipo_Da_Classe(int wClasse) {
  switch (wClasse) {
    case SQLITE_INTEGER:
      return TTipo_Campo::Inteiro_Grande;
    case SQLITE_FLOAT:
      return TTipo_Campo::Real;
    case SQLITE_BLOB:
      return TTipo_Campo::Blob;
    case SQLITE_TEXT:
      return TTipo_Campo::Texto;
    default:
      return TTipo_Campo::Desconhecido;
  }
}

// Does not own the database handle. It owns only the statement it keeps prepared, which the
// destructor finalizes.
class TConsulta_Teste : public TConsulta {
 public:
  explicit TConsulta_Teste(sqlite3 *wBanco) : wBanco_(wBanco) {}
  ~TConsulta_Teste() override { sqlite3_finalize(wGuardado_); }
  TDialeto_SQL Dialeto() const override { return TDialeto_SQL::Banco_Teste; }

 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                      bool wAbrir) override;

 private:
  // Binds, steps and gathers one statement's result into wResultado.
  void Rodar(sqlite3_stmt *wComando, const QList<TParametro> &wValores, qsizetype &wProximo,
             TResultado_Comando &wResultado, qint64 &wAlteradas, bool &wAlterou);

  sqlite3 *wBanco_;
  // A text of one statement stays prepared: the same insert run row after row is parsed once.
  QByteArray wTexto_Guardado_;
  sqlite3_stmt *wGuardado_ = nullptr;
};

// wProximo is shared by all statements of one text, so the markers take the values in order. For
// "INSERT …(?); INSERT …(?, ?)" with three values, the first statement takes value 0 and the
// second takes values 1 and 2.
void TConsulta_Teste::Rodar(sqlite3_stmt *wComando, const QList<TParametro> &wValores, qsizetype &wProximo,
                            TResultado_Comando &wResultado, qint64 &wAlteradas, bool &wAlterou) {
  const int wQtde = sqlite3_bind_parameter_count(wComando);
  for (int k = 1; k <= wQtde; ++k) {
    if (wProximo >= wValores.size())
      throw TErro_Dados(QStringLiteral("O comando tem mais parâmetros do que os marcadores do texto"));
    Vincular(wBanco_, wComando, k, wValores.at(wProximo++));
  }
  const int wColunas = sqlite3_column_count(wComando);
  // Each statement that returns columns replaces the result, so in a script the last such
  // statement gives the rows.
  if (wColunas > 0) {
    wResultado = TResultado_Comando();
    wResultado.wTem_Linhas = true;
    for (int i = 0; i < wColunas; ++i) wResultado.wCampos.append(Campo_SQLite(wComando, i));
  }
  int rc;
  while ((rc = sqlite3_step(wComando)) == SQLITE_ROW) {
    QList<QVariant> wLinha;
    wLinha.reserve(wColunas);
    for (int i = 0; i < wColunas; ++i) {
      TCampo &wCampo = wResultado.wCampos[i];
      // A column without a declared type takes its type from the class of its first non-NULL
      // value, and later rows are read as that type. For example, SELECT 1+1 becomes
      // Inteiro_Grande. A NULL keeps the type Desconhecido, so the next row tries again.
      if (wCampo.wTipo == TTipo_Campo::Desconhecido && wCampo.wTipo_Declarado.isEmpty())
        wCampo.wTipo = Tipo_Da_Classe(sqlite3_column_type(wComando, i));
      wLinha.append(Ler_Coluna(wComando, i, wCampo.wTipo));
    }
    wResultado.wLinhas.append(std::move(wLinha));
  }
  // Any end other than SQLITE_DONE, such as a constraint failure, is raised with SQLite's message.
  if (rc != SQLITE_DONE) throw TErro_Dados(Mensagem_SQLite(wBanco_));
  // Only statements without columns add to the changed-row count. wAlterou makes the caller set
  // wLinhas_Afetadas only when such a statement ran.
  if (wColunas == 0) {
    wAlteradas += sqlite3_changes(wBanco_);
    wAlterou = true;
  }
}

TResultado_Comando TConsulta_Teste::Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                                     bool) {
  const QByteArray wTexto = wSQL.wTexto.toUtf8();
  qsizetype wProximo = 0;
  TResultado_Comando wResultado;
  qint64 wAlteradas = 0;
  bool wAlterou = false;
  // The kept statement is reused only for a byte-identical text. It is reset first because a
  // previous run may have thrown mid-step, and its bindings are cleared so that no old value is
  // carried over.
  if (wGuardado_ && wTexto == wTexto_Guardado_) {
    sqlite3_reset(wGuardado_);
    sqlite3_clear_bindings(wGuardado_);
    Rodar(wGuardado_, wValores, wProximo, wResultado, wAlteradas, wAlterou);
    // The reset ends the statement so it is not left active between calls.
    sqlite3_reset(wGuardado_);
    if (wAlterou) wResultado.wLinhas_Afetadas = wAlteradas;
    return wResultado;
  }
  const char *p = wTexto.constData();
  const char *const wFim = p + wTexto.size();
  while (p < wFim) {
    sqlite3_stmt *wComando = nullptr;
    const char *wResto = nullptr;
    // Prepares only the first statement of the rest of the text. wResto points past it.
    if (sqlite3_prepare_v2(wBanco_, p, int(wFim - p), &wComando, &wResto) != SQLITE_OK) {
      const QString wErro = Mensagem_SQLite(wBanco_);
      sqlite3_finalize(wComando);
      throw TErro_Dados(wErro);
    }
    // A statement is kept only when it starts the text and nothing but blanks follows it. Scripts
    // of several statements are prepared again on each run.
    const bool wUnico = p == wTexto.constData() && QByteArrayView(wResto, wFim - wResto).trimmed().isEmpty();
    p = wResto;
    if (!wComando) continue;  // blanks or a comment
    if (wUnico) {
      // Kept for the next run of the same text.
      sqlite3_finalize(wGuardado_);
      wGuardado_ = wComando;
      wTexto_Guardado_ = wTexto;
      Rodar(wComando, wValores, wProximo, wResultado, wAlteradas, wAlterou);
      sqlite3_reset(wComando);
      break;
    }
    TFinalizar wGuarda{wComando};
    Rodar(wComando, wValores, wProximo, wResultado, wAlteradas, wAlterou);
  }
  if (wAlterou) wResultado.wLinhas_Afetadas = wAlteradas;
  return wResultado;
}

}  // namespace

// A number sets both wInteiro and wReal, so Valor_SQLite can read either one. For a Texto field,
// the number falls through to be read as text.
TValor_SQLite Valor_Coluna_SQLite(sqlite3_stmt *wComando, int i, TTipo_Campo wTipo) {
  // the column's value read once, rather than through a call on the statement for each part of it
  // (the database is used by one thread, so its value may be read directly)
  sqlite3_value *x = sqlite3_column_value(wComando, i);
  TValor_SQLite v;
  v.wClasse = sqlite3_value_type(x);
  switch (v.wClasse) {
    case SQLITE_INTEGER:
      v.wInteiro = sqlite3_value_int64(x);
      v.wReal = double(v.wInteiro);
      if (wTipo != TTipo_Campo::Texto) return v;
      break;  // a number in a text field is read as SQLite's text of it
    case SQLITE_FLOAT:
      v.wReal = sqlite3_value_double(x);
      v.wInteiro = sqlite3_value_int64(x);
      if (wTipo != TTipo_Campo::Texto) return v;
      break;
    case SQLITE_BLOB:
      v.wBytes = static_cast<const char *>(sqlite3_value_blob(x));
      v.wTamanho = sqlite3_value_bytes(x);
      return v;
    case SQLITE_TEXT:
      break;
    default:
      return v;
  }
  // sqlite3_value_text is called before sqlite3_value_bytes so that the length is that of the text
  // form, including a number just converted to text.
  v.wClasse = SQLITE_TEXT;
  v.wBytes = reinterpret_cast<const char *>(sqlite3_value_text(x));
  v.wTamanho = sqlite3_value_bytes(x);
  return v;
}

// The field type is tried first. Cases it does not settle fall back to the storage class.
QVariant Valor_SQLite(const TValor_SQLite &v, TTipo_Campo wTipo) {
  const int wClasse = v.wClasse;
  if (wClasse == SQLITE_NULL) return QVariant();
  auto Texto = [&] { return QString::fromUtf8(v.wBytes, v.wTamanho); };
  auto Bytes = [&] { return v.wTamanho == 0 ? QByteArray("", 0) : QByteArray(v.wBytes, v.wTamanho); };
  switch (wTipo) {
    case TTipo_Campo::Booleano:
      if (wClasse == SQLITE_TEXT) {
        const QString s = Texto().trimmed().toUpper();
        // Text counts as true only for TRUE, T, 1 or S (trimmed, any case). A number counts as
        // true when non-zero, and a blob, whose wReal stays 0, as false.
        return s == u"TRUE" || s == u"T" || s == u"1" || s == u"S";
      }
      return v.wReal != 0.0;
    case TTipo_Campo::Data_Hora:
      if (wClasse == SQLITE_TEXT) {
        const QString s = Texto();
        const QDateTime d = Ler_Data_Hora(s);
        // Text that Ler_Data_Hora cannot parse is kept as the string rather than lost.
        return d.isValid() ? QVariant(d) : QVariant(s);
      }
      if (wClasse == SQLITE_BLOB) return Bytes();
      // A number in a date-time field is read as a Julian day.
      return Data_Juliana(v.wReal);
    case TTipo_Campo::Texto:
      if (wClasse == SQLITE_BLOB) return QString::fromUtf8(Bytes());
      return Texto();
    case TTipo_Campo::Blob:
      if (wClasse == SQLITE_TEXT || wClasse == SQLITE_BLOB) return Bytes();
      break;
    case TTipo_Campo::Real:
    case TTipo_Campo::Decimal:
      if (wClasse == SQLITE_INTEGER || wClasse == SQLITE_FLOAT) return v.wReal;
      break;
    default:
      break;
  }
  switch (wClasse) {
    case SQLITE_INTEGER: {
      const qint64 x = v.wInteiro;
      // An integer that fits in int becomes int only for Inteiro fields. For example, 3000000000
      // stays qint64.
      if (wTipo == TTipo_Campo::Inteiro && x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
        return int(x);
      return x;
    }
    case SQLITE_FLOAT:
      return v.wReal;
    case SQLITE_BLOB:
      return Bytes();
    default:
      return Texto();
  }
}

// An expression column has no declared type. Its type is then empty, giving Desconhecido, which
// Rodar fills from the first value.
TCampo Campo_SQLite(sqlite3_stmt *wComando, int i) {
  const char *wDeclarado = sqlite3_column_decltype(wComando, i);
  return Campo_Do_Tipo_Declarado(QString::fromUtf8(sqlite3_column_name(wComando, i)),
                                 wDeclarado ? QString::fromUtf8(wDeclarado) : QString());
}

TTipo_Campo Tipo_Da_Classe_SQLite(int wClasse) { return Tipo_Da_Classe(wClasse); }

// Size and scale come from the first "(n)" or "(n,m)". A missing scale reads as 0, and both are
// capped at int's maximum. The order of the tests matters: BIGINT is tested before INT, and
// NUMBER(1) before INT. Examples: "VARCHAR(30)" gives Texto with size 30, "DECIMAL(12,2)" gives
// Decimal 12,2, "NUMBER(10)" gives Inteiro and "NUMBER(10,2)" gives Decimal. Names that match
// nothing give Texto.
TCampo Campo_Do_Tipo_Declarado(const QString &wNome, const QString &wTipo_Declarado) {
  TCampo wCampo;
  wCampo.wNome = wNome;
  wCampo.wTipo_Declarado = wTipo_Declarado;
  const QString t = wTipo_Declarado.toUpper();
  static const QRegularExpression wMedidas(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
  const QRegularExpressionMatch m = wMedidas.match(t);
  if (m.hasMatch()) {
    wCampo.wTamanho = qMin(m.captured(1).toLongLong(), qint64(std::numeric_limits<int>::max()));
    wCampo.wDecimais = qMin(m.captured(2).toLongLong(), qint64(std::numeric_limits<int>::max()));
  }
  if (t.isEmpty())
    wCampo.wTipo = TTipo_Campo::Desconhecido;
  else if (t.contains(u"BOOL") || t == u"BIT" || t == u"NUMBER(1)")
    wCampo.wTipo = TTipo_Campo::Booleano;
  else if (t.contains(u"DATE") || t.contains(u"TIME"))
    wCampo.wTipo = TTipo_Campo::Data_Hora;
  else if (t.contains(u"BIGINT") || t.contains(u"INT8") || t.contains(u"LARGEINT"))
    wCampo.wTipo = TTipo_Campo::Inteiro_Grande;
  else if (t.contains(u"INT"))
    wCampo.wTipo = TTipo_Campo::Inteiro;
  else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT") || t.contains(u"STR"))
    wCampo.wTipo = TTipo_Campo::Texto;
  else if (t.contains(u"BLOB") || t.contains(u"BYTEA") || t.contains(u"BINARY"))
    wCampo.wTipo = TTipo_Campo::Blob;
  else if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
    wCampo.wTipo = TTipo_Campo::Real;
  else if (t.startsWith(u"NUMBER") && m.hasMatch() && m.captured(2).isEmpty())
    wCampo.wTipo = TTipo_Campo::Inteiro;
  else if (t.contains(u"DEC") || t.contains(u"NUM") || t.contains(u"MONEY") || t.contains(u"CURRENCY"))
    wCampo.wTipo = TTipo_Campo::Decimal;
  else
    wCampo.wTipo = TTipo_Campo::Texto;
  return wCampo;
}

TBanco_Teste::TBanco_Teste() {
  // one thread at a time: without SQLite's lock around every call, which a value read costs several of
  constexpr int cAbrir = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // SQLite may return a handle even when opening fails, so the handle is closed before raising.
  if (sqlite3_open_v2(":memory:", &wBanco_, cAbrir, nullptr) != SQLITE_OK) {
    const QString wErro = wBanco_ ? Mensagem_SQLite(wBanco_) : QStringLiteral("sem memória");
    sqlite3_close(wBanco_);
    wBanco_ = nullptr;
    throw TErro_Dados(wErro);
  }
  char *wErro = nullptr;
  if (sqlite3_exec(wBanco_, "ATTACH DATABASE ':memory:' AS KZ4", nullptr, nullptr, &wErro) != SQLITE_OK) {
    const QString wMensagem = QString::fromUtf8(wErro ? wErro : "ATTACH");
    sqlite3_free(wErro);
    sqlite3_close(wBanco_);
    wBanco_ = nullptr;
    throw TErro_Dados(wMensagem);
  }
  // A throwing constructor runs no destructor, so the handle is closed here before the exception
  // goes on.
  try {
    wTabelas_Dat_ = std::make_unique<TTabelas_Dat>(wBanco_);
  } catch (...) {
    sqlite3_close(wBanco_);
    wBanco_ = nullptr;
    throw;
  }
}

// sqlite3_close_v2 defers the close until any statements still open are finalized.
TBanco_Teste::~TBanco_Teste() { sqlite3_close_v2(wBanco_); }

std::unique_ptr<TConsulta> TBanco_Teste::Nova_Consulta() { return std::make_unique<TConsulta_Teste>(wBanco_); }

// Statements before a failing one stay run. A single-statement script is kept prepared only by
// this local query and is finalized when the query goes out of scope.
void TBanco_Teste::Executar_Script(const QString &wScript) {
  TConsulta_Teste wConsulta(wBanco_);
  wConsulta.Definir_SQL({wScript});
  wConsulta.Executar();
}
