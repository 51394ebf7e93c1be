/*
 * Implements the dataset shared by every back-end, along with the value conversions the back-ends
 * share. Definir_SQL turns the SQL lines into a positional text with named parameters and carries
 * over values for names that remain. Atribuir_Valor and Atribuir_Blob type and store each value.
 * Abrir and Executar go through Rodar, which lines up one parameter per marker, calls the
 * back-end's Executar_Comando and keeps its fields and rows with record 0 current. The Valor and
 * Como_ readers convert the current record's payloads, while Valor_Para_Enviar and Valor_Do_Campo
 * convert payloads on their way to and from a driver.
 */
#include "data/kv_Consulta.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "remotedb/rdb_Protocolo.h"

namespace {

// The type a payload gives a parameter assigned as it is.
TTipo_Campo Tipo_Do_Valor(const QVariant &wValor) {
  // An invalid variant is NULL and gives Desconhecido. Every integer kind, signed or not and of
  // any width, is typed Inteiro_Grande. Any type not listed, QString and QTime among them, falls
  // to Texto.
  if (!wValor.isValid()) return TTipo_Campo::Desconhecido;
  switch (wValor.metaType().id()) {
    case QMetaType::Bool:
      return TTipo_Campo::Booleano;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return TTipo_Campo::Inteiro_Grande;
    case QMetaType::Double:
    case QMetaType::Float:
      return TTipo_Campo::Real;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return TTipo_Campo::Data_Hora;
    case QMetaType::QByteArray:
      return TTipo_Campo::Blob;
    default:
      return TTipo_Campo::Texto;
  }
}

// Raises TErro_Dados naming the value's text, the parameter and the target kind, and never
// returns, so callers need no code after it.
[[noreturn]] void Falha_Conversao(const QString &wNome, const QVariant &wValor, const char *wDestino) {
  throw TErro_Dados(QStringLiteral("Não foi possível converter o valor '%1' do parâmetro '%2' em %3")
                        .arg(wValor.toString(), wNome, QString::fromLatin1(wDestino)));
}

}  // namespace

void TConsulta::Definir_SQL(const QStringList &wLinhas) {
  Fechar();
  // The dataset is closed even when the text is unchanged; the same non-empty lines return early,
  // with no reparse, so parameters and values stay as they are.
  if (wLinhas == wSQL_ && !wLinhas.isEmpty()) return;  // the same text: same parameters, values kept
  wSQL_ = wLinhas;
  wPosicional_ = Converter_Parametros(wSQL_.join(u'\n'));
  QList<TParametro> wNovos;
  for (const QString &wNome : std::as_const(wPosicional_.wParametros)) {
    TParametro wParametro;
    wParametro.wNome = wNome;
    // A new name matching an old one takes its type and value. Going from a text with :ID to one
    // with :ID and :NOME keeps ID's value and leaves NOME NULL; names no longer in the text are
    // dropped.
    for (const TParametro &wAntigo : std::as_const(wParametros_))
      if (Mesmo_Parametro(wAntigo.wNome, wNome)) {
        wParametro.wTipo = wAntigo.wTipo;
        wParametro.wValor = wAntigo.wValor;
        break;
      }
    wNovos.append(wParametro);
  }
  wParametros_ = wNovos;
}

void TConsulta::Adicionar_SQL(const QString &wLinha) {
  QStringList wLinhas = wSQL_;
  wLinhas.append(wLinha);
  // Going through Definir_SQL closes the dataset and keeps the values of names already in the
  // text.
  Definir_SQL(wLinhas);
}

QStringList TConsulta::Nomes_Parametros() const { return wPosicional_.wParametros; }

// Returns a reference into the list that the next Definir_SQL replaces, so it must not be held
// across a change of text.
TParametro &TConsulta::Parametro(const QString &wNome) {
  for (TParametro &wParametro : wParametros_)
    if (Mesmo_Parametro(wParametro.wNome, wNome)) return wParametro;
  throw TErro_Dados(QStringLiteral("Parâmetro '%1' não encontrado").arg(wNome));
}

void TConsulta::Atribuir_Valor(const QString &wNome, const TValor &wValor) {
  TParametro &wParametro = Parametro(wNome);
  const QVariant &v = wValor.Valor();
  bool ok = false;
  // Each kind handled here stores both type and value and returns; every other kind falls through
  // to the payload rule below.
  switch (wValor.Tipo_Base()) {
    case varSmallint:
    case varInteger:
    case varWord:
    case varLongWord:
    case varInt64: {
      qint64 wInteiro = 0;
      // A real payload is range-checked and then rounded by qRound64, so 2.5 becomes 3 and -2.5
      // becomes -3. Any other payload must convert to a whole number or the call raises.
      if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        ok = d >= double(std::numeric_limits<qint64>::min()) && d <= double(std::numeric_limits<qint64>::max());
        wInteiro = ok ? qRound64(d) : 0;
      } else {
        wInteiro = v.toLongLong(&ok);
      }
      if (!ok) Falha_Conversao(wNome, v, "inteiro");
      // The result must also fit 32 bits: 3000000000 raises, while -2147483648 is kept.
      if (wInteiro < std::numeric_limits<int>::min() || wInteiro > std::numeric_limits<int>::max())
        throw TErro_Dados(
            QStringLiteral("O valor %1 do parâmetro '%2' não cabe em um inteiro de 32 bits").arg(wInteiro).arg(wNome));
      wParametro.wTipo = TTipo_Campo::Inteiro;
      wParametro.wValor = int(wInteiro);
      return;
    }
    case varSingle:
    case varDouble: {
      const double d = v.toDouble(&ok);
      if (!ok) Falha_Conversao(wNome, v, "número real");
      wParametro.wTipo = TTipo_Campo::Real;
      wParametro.wValor = d;
      return;
    }
    case varDate: {
      // A text is parsed by Ler_Data_Hora and any other payload goes through Como_Civil; either
      // way, an invalid result raises.
      const QDateTime wData = v.metaType().id() == QMetaType::QString ? Ler_Data_Hora(v.toString()) : Como_Civil(v);
      if (!wData.isValid()) Falha_Conversao(wNome, v, "data e hora");
      wParametro.wTipo = TTipo_Campo::Data_Hora;
      wParametro.wValor = wData;
      return;
    }
    case varBoolean:
      wParametro.wTipo = TTipo_Campo::Booleano;
      wParametro.wValor = v.toBool();
      return;
    case varString:
      wParametro.wTipo = TTipo_Campo::Texto;
      // A NULL value is stored as empty text, so this kind never binds as NULL.
      wParametro.wValor = v.isValid() ? v.toString() : QStringLiteral("");
      return;
    case varCurrency:
      // Only this kind keeps NULL for an invalid value; a valid one is stored as a double typed
      // Decimal.
      wParametro.wTipo = v.isValid() ? TTipo_Campo::Decimal : TTipo_Campo::Desconhecido;
      wParametro.wValor = v.isValid() ? QVariant(v.toDouble()) : QVariant();
      return;
    default:
      break;
  }
  // Every other kind: the payload as it is.
  wParametro.wTipo = Tipo_Do_Valor(v);
  // The value is normalized to the payload its type implies; Blob and Booleano keep the variant as
  // given.
  switch (wParametro.wTipo) {
    case TTipo_Campo::Desconhecido:
      wParametro.wValor = QVariant();
      break;
    case TTipo_Campo::Inteiro_Grande:
      // An unsigned value above 2^63 - 1, such as 2^63, raises instead of turning into a negative
      // qint64.
      if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
          throw TErro_Dados(QStringLiteral("O valor %1 do parâmetro '%2' não cabe em um inteiro de 64 bits")
                                .arg(v.toULongLong())
                                .arg(wNome));
      }
      wParametro.wValor = v.toLongLong();
      break;
    case TTipo_Campo::Real:
      wParametro.wValor = v.toDouble();
      break;
    case TTipo_Campo::Data_Hora:
      wParametro.wValor = Como_Civil(v);
      break;
    case TTipo_Campo::Texto:
      wParametro.wValor = v.toString();
      break;
    default:
      wParametro.wValor = v;
      break;
  }
}

void TConsulta::Atribuir_Blob(const QString &wNome, const QByteArray &wBytes) {
  TParametro &wParametro = Parametro(wNome);
  wParametro.wTipo = TTipo_Campo::Blob;
  // An empty array is replaced by a non-null empty one, so it binds as an empty blob rather than
  // as NULL.
  if (wBytes.isNull())
    wParametro.wValor = QVariant();
  else
    wParametro.wValor = wBytes.isEmpty() ? QByteArray("", 0) : wBytes;
}

void TConsulta::Rodar(bool wAbrir) {
  // Closing first means a back-end failure leaves the dataset closed, while Linhas_Afetadas keeps
  // the previous run's count.
  Fechar();
  QList<TParametro> wValores;
  wValores.reserve(wPosicional_.wMarcadores.size());
  // Values are gathered per marker, not per name, so a text using :ID twice sends ID's parameter
  // at both positions.
  for (const QString &wMarcador : std::as_const(wPosicional_.wMarcadores)) wValores.append(Parametro(wMarcador));
  TResultado_Comando wResultado = Executar_Comando(wPosicional_, wValores, wAbrir);
  wLinhas_Afetadas_ = wResultado.wLinhas_Afetadas;
  // Only a result with rows opens here; Abrir and Abrir_Texto still mark the dataset active when
  // it returned none.
  if (wResultado.wTem_Linhas) {
    wCampos_ = std::move(wResultado.wCampos);
    wLinhas_ = std::move(wResultado.wLinhas);
    wAtual_ = 0;
    wAtiva_ = true;
  }
}

void TConsulta::Rodar_Texto(const QString &wTexto, bool wAbrir) {
  Fechar();
  wSQL_ = QStringList{wTexto};
  // With no markers and no names, Rodar binds nothing and Nomes_Parametros is empty until the next
  // Definir_SQL.
  wPosicional_ = TSQL_Posicional{wTexto, {}, {}};  // no markers: nothing is bound
  wParametros_.clear();
  Rodar(wAbrir);
  if (wAbrir) wAtiva_ = true;
}

void TConsulta::Abrir_Texto(const QString &wTexto) { Rodar_Texto(wTexto, true); }

void TConsulta::Executar_Texto(const QString &wTexto) { Rodar_Texto(wTexto, false); }

void TConsulta::Abrir() {
  Rodar(true);
  wAtiva_ = true;
}

void TConsulta::Executar() { Rodar(false); }

// Linhas_Afetadas is left as the last run set it.
void TConsulta::Fechar() {
  wAtiva_ = false;
  wCampos_.clear();
  wLinhas_.clear();
  wAtual_ = 0;
}

int TConsulta::Indice_Campo(const QString &wNome) const {
  for (int i = 0; i < wCampos_.size(); ++i)
    if (wCampos_.at(i).wNome.compare(wNome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const TCampo &TConsulta::Campo(const QString &wNome) const {
  const int i = Indice_Campo(wNome);
  if (i < 0) throw TErro_Dados(QStringLiteral("Campo '%1' não encontrado").arg(wNome));
  return wCampos_.at(i);
}

void TConsulta::Proximo() {
  // The current record may step one past the last, where Eof holds, but no further.
  if (wAtual_ < wLinhas_.size()) ++wAtual_;
}

void TConsulta::Anterior() {
  if (wAtual_ > 0) --wAtual_;
}

void TConsulta::Ir_Para(int wRegistro) {
  // One past the last record is accepted as the Eof position: with 3 records, 3 is kept and 4
  // raises.
  if (wRegistro < 0 || wRegistro > wLinhas_.size())
    throw TErro_Dados(QStringLiteral("Registro %1 fora do resultado").arg(wRegistro));
  wAtual_ = wRegistro;
}

QVariant TConsulta::Valor(int wIndice) const {
  if (!wAtiva_) throw TErro_Dados(QStringLiteral("A consulta não está aberta"));
  if (wIndice < 0 || wIndice >= wCampos_.size())
    throw TErro_Dados(QStringLiteral("Campo %1 fora do resultado").arg(wIndice));
  if (wAtual_ >= wLinhas_.size()) throw TErro_Dados(QStringLiteral("Não há registro atual"));
  // A row shorter than the field list reads NULL for the missing fields, because QList::value
  // returns a default variant.
  return wLinhas_.at(wAtual_).value(wIndice);
}

QVariant TConsulta::Valor(const QString &wCampo) const {
  if (!wAtiva_) throw TErro_Dados(QStringLiteral("A consulta não está aberta"));
  const int i = Indice_Campo(wCampo);
  if (i < 0) throw TErro_Dados(QStringLiteral("Campo '%1' não encontrado").arg(wCampo));
  return Valor(i);
}

int TConsulta::Como_Inteiro(const QString &wCampo) const { return int(Como_Inteiro64(wCampo)); }

qint64 TConsulta::Como_Inteiro64(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  if (!v.isValid()) return 0;
  bool ok = false;
  // A double is rounded. The text "12.7" fails as a whole number, falls back to its double and
  // gives 13; a text with no number raises.
  if (v.metaType().id() == QMetaType::Double) return qRound64(v.toDouble());
  const qint64 wInteiro = v.toLongLong(&ok);
  if (!ok) {
    const double d = v.toDouble(&ok);
    if (ok) return qRound64(d);
    throw TErro_Dados(QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(v.toString(), wCampo));
  }
  return wInteiro;
}

double TConsulta::Como_Real(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  if (!v.isValid()) return 0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) throw TErro_Dados(QStringLiteral("'%1' não é um valor real válido (%2)").arg(v.toString(), wCampo));
  return d;
}

QString TConsulta::Como_Texto(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  if (!v.isValid()) return QStringLiteral("");
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      // Booleans read as True or False, date-times go through Texto_Data_Hora, and bytes are read
      // as UTF-8.
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
      return Texto_Data_Hora(v.toDateTime());
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

bool TConsulta::Como_Booleano(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  if (!v.isValid()) return false;
  // A text is true only when, trimmed and upper-cased, it is TRUE, T, S, Y or 1, so "yes" reads
  // false.
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toUpper();
    return s == u"TRUE" || s == u"T" || s == u"S" || s == u"Y" || s == u"1";
  }
  return v.toBool();
}

QDateTime TConsulta::Como_Data_Hora(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  // A text goes through Ler_Data_Hora and any other payload through Como_Civil; the call raises
  // when neither gives a valid date.
  if (!v.isValid()) return Data_Hora_Zero();
  QDateTime wData = v.metaType().id() == QMetaType::QString ? Ler_Data_Hora(v.toString()) : Como_Civil(v);
  if (!wData.isValid())
    throw TErro_Dados(QStringLiteral("'%1' não é uma data e hora válida (%2)").arg(v.toString(), wCampo));
  return wData;
}

QByteArray TConsulta::Como_Blob(const QString &wCampo) const {
  const QVariant v = Valor(wCampo);
  if (!v.isValid()) return QByteArray();
  if (v.metaType().id() == QMetaType::QString) return v.toString().toUtf8();
  return v.toByteArray();
}

void TFonte_Dados::Definir_Consulta(std::unique_ptr<TConsulta> wConsulta) {
  // The previous dataset is destroyed before viewers hear Consulta_Alterada.
  wConsulta_ = std::move(wConsulta);
  emit Consulta_Alterada();
}

QVariant Valor_Para_Enviar(const TParametro &p) {
  const QVariant &v = p.wValor;
  if (!v.isValid()) return QVariant();
  // The payload follows the declared type, not the variant's own type. Desconhecido binds as text,
  // and a null blob becomes an empty array, so only an invalid value binds as NULL.
  switch (p.wTipo) {
    case TTipo_Campo::Inteiro:
      return v.toInt();
    case TTipo_Campo::Inteiro_Grande:
      return v.toLongLong();
    case TTipo_Campo::Real:
    case TTipo_Campo::Decimal:
      return v.toDouble();
    case TTipo_Campo::Booleano:
      return v.toBool();
    case TTipo_Campo::Data_Hora:
      return Como_Civil(v);
    case TTipo_Campo::Blob: {
      const QByteArray b = v.toByteArray();
      return b.isNull() ? QByteArray("", 0) : b;
    }
    default: {
      // A null QString binds as NULL on the server drivers; a text value is never NULL.
      const QString t = v.toString();
      return t.isNull() ? QStringLiteral("") : t;
    }
  }
}

namespace {

// A whole number's text: 64 bits when they hold it, else its digits as they stand.
QVariant Inteiro_Do_Texto(const QString &t) {
  // "123" gives 123. Digits past 64 bits, such as 18446744073709551615, still parse as a double
  // and stay text; anything else gives 0.
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  if (ok) return n;
  t.toDouble(&ok);  // digits past 64 bits
  return ok ? QVariant(t) : QVariant(qint64(0));
}

}  // namespace

QVariant Valor_Do_Campo(const QVariant &v, TTipo_Campo wTipo) {
  if (!v.isValid() || v.isNull()) return QVariant();
  const int wId = v.metaType().id();
  if (wId == QMetaType::QByteArray &&
      (wTipo == TTipo_Campo::Booleano || wTipo == TTipo_Campo::Inteiro || wTipo == TTipo_Campo::Inteiro_Grande)) {
    // MySQL's BIT(n): the bytes of a big-endian number
    const QByteArray b = v.toByteArray();
    quint64 n = 0;
    // Bytes are folded high byte first, so 0x01 0x02 gives 258. Inteiro goes through the
    // Inteiro_Grande rule and comes back as qint64, or as digits past 2^63 - 1.
    for (char c : b) n = (n << 8) | quint8(c);
    if (wTipo == TTipo_Campo::Booleano) return n != 0;
    return Valor_Do_Campo(QVariant(n), TTipo_Campo::Inteiro_Grande);
  }
  switch (wTipo) {
    case TTipo_Campo::Booleano:
      return v.toBool();
    case TTipo_Campo::Inteiro: {
      if (wId == QMetaType::QString) return Inteiro_Do_Texto(v.toString());
      const qint64 i = v.toLongLong();
      // Values within 32 bits come back as int, wider ones as qint64.
      if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
      return i;
    }
    case TTipo_Campo::Inteiro_Grande:
      // an unsigned value past the signed range keeps its digits (the remote protocol's text of one too)
      if (wId == QMetaType::QString) return Inteiro_Do_Texto(v.toString());
      // 2^64 - 1 held unsigned comes back as the text 18446744073709551615 rather than as a
      // negative qint64.
      if ((wId == QMetaType::ULongLong || wId == QMetaType::ULong) &&
          v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        return QString::number(v.toULongLong());
      return v.toLongLong();
    case TTipo_Campo::Real:
    case TTipo_Campo::Decimal:
      if (wId == QMetaType::QString) return Decimal_Do_Texto(v.toString());
      return v.toDouble();
    case TTipo_Campo::Data_Hora:
      if (wId == QMetaType::QString) {
        // a text the date forms do not cover (infinity, a BC date, a year past 9999) stays as written
        const QDateTime d = Ler_Data_Hora(v.toString());
        // An unparsable text stays as it is, while a non-text payload that Como_Civil cannot turn
        // into a date gives NULL.
        return d.isValid() ? QVariant(d) : v;
      }
      {
        const QDateTime d = Como_Civil(v);
        return d.isValid() ? QVariant(d) : QVariant();
      }
    case TTipo_Campo::Blob: {
      const QByteArray b = wId == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
      // A null array becomes an empty non-null one, so an empty blob stays distinct from NULL.
      return b.isNull() ? QByteArray("", 0) : b;
    }
    case TTipo_Campo::Texto:
      return wId == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    default:
      return v;
  }
}

QString Nome_Tipo_Campo(TTipo_Campo wTipo) {
  switch (wTipo) {
    case TTipo_Campo::Inteiro:
      return QStringLiteral("Inteiro");
    case TTipo_Campo::Inteiro_Grande:
      return QStringLiteral("Inteiro_Grande");
    case TTipo_Campo::Real:
      return QStringLiteral("Real");
    case TTipo_Campo::Decimal:
      return QStringLiteral("Decimal");
    case TTipo_Campo::Texto:
      return QStringLiteral("Texto");
    case TTipo_Campo::Booleano:
      return QStringLiteral("Booleano");
    case TTipo_Campo::Data_Hora:
      return QStringLiteral("Data_Hora");
    case TTipo_Campo::Blob:
      return QStringLiteral("Blob");
    default:
      return QStringLiteral("Desconhecido");
  }
}

QVariant Decimal_Do_Texto(const QString &wTexto) {
  const QString t = wTexto.trimmed();
  // NaN and the infinities are matched by their exact spellings; a text no double parses is
  // returned untrimmed.
  if (t == u"NaN") return std::numeric_limits<double>::quiet_NaN();
  if (t == u"Infinity" || t == u"inf") return std::numeric_limits<double>::infinity();
  if (t == u"-Infinity" || t == u"-inf") return -std::numeric_limits<double>::infinity();
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok) return wTexto;
  // digits only: an exponent form is the database's own double text
  bool wDigitos = true;
  // Any character other than a digit, a point or a sign, as in 1.5e3, means the database's double
  // text, returned as the double 1500.
  for (QChar c : t)
    if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+')) wDigitos = false;
  if (!wDigitos) return d;
  // 0.1 comes back as a double, while digits a double cannot carry, such as
  // 12345678901234567890.12, stay text.
  if (rdb::Decimal_Exato(d, t)) return d;
  return t;
}
