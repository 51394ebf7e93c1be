// Export of a query result: field classes, date masks, the fixed-width text, CSV and HTML writers,
// and the choice of writer by mode.
#include "sql/nucleo/kv_Exportacao.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <functional>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Regional.h"
#include "formatos/kv_Texto.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao_PG.h"
#include "sql/nucleo/kv_Mascara_Data.h"

namespace {

// A file written through a temporary file, in pieces gathered into blocks.
class TSaida {
 public:
  explicit TSaida(const QString &wArquivo) : wArquivo_(wArquivo) {}
  TStatus Abrir() {
    if (!wArquivo_.open(QIODevice::WriteOnly)) return TStatus::Falha(wArquivo_.errorString(), TTipo_Erro::Arquivo);
    wBloco_.reserve(1 << 20);
    return {};
  }
  void Escrever(const QByteArray &b) { Escrever(b.constData(), b.size()); }
  // A text in Windows-1252 or in UTF-8, converted straight into the block.
  void Escrever_Ansi(const QString &s) {
    Anexar_Ansi(s, wBloco_);
    Talvez_Descarregar();
  }
  void Escrever_Utf8(const QString &s) {
    wBloco_.append(s.toUtf8());
    Talvez_Descarregar();
  }
  void Escrever(const char *p, qsizetype n) {
    if (n >= (1 << 16)) {  // a large piece goes straight to the file, after what was gathered
      Descarregar();
      if (wErro_.Ok() && wArquivo_.write(p, n) != n)
        wErro_ = TStatus::Falha(Causa_Da_Falha(wArquivo_), TTipo_Erro::Arquivo);
      return;
    }
    wBloco_.append(p, n);
    Talvez_Descarregar();
  }
  TStatus Fechar() {
    Descarregar();
    if (!wErro_) {
      wArquivo_.cancelWriting();
      return wErro_;
    }
    if (!wArquivo_.commit()) return TStatus::Falha(wArquivo_.errorString(), TTipo_Erro::Arquivo);
    return {};
  }
  // Drops the temporary file; an existing target stays as it was.
  void Cancelar() { wArquivo_.cancelWriting(); }

 private:
  void Descarregar() {
    if (wBloco_.isEmpty() || !wErro_) return;
    if (wArquivo_.write(wBloco_) != wBloco_.size())
      wErro_ = TStatus::Falha(Causa_Da_Falha(wArquivo_), TTipo_Erro::Arquivo);
    wBloco_.resize(0);  // keeps the block's memory for the next one (clear() would free it)
  }
  void Talvez_Descarregar() {
    if (wBloco_.size() >= (1 << 20)) Descarregar();
  }
  QSaveFile wArquivo_;
  QByteArray wBloco_;
  TStatus wErro_;
};

QString Maiusculas(const QString &s) { return s.toUpper(); }

}  // namespace

bool Inteiro_Cabe(const QVariant &v) {
  if (v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float) return true;
  const double d = std::nearbyint(v.toDouble());
  return d >= -9223372036854775808.0 && d < 9223372036854775808.0;  // false for NaN too
}

QDateTime Valor_Data_Hora(const QVariant &v) {
  if (v.metaType().id() != QMetaType::QString) return Como_Civil(v);
  {
    const QString t = v.toString();
    const QDateTime d = Ler_Data_Hora(t);
    if (d.isValid()) return d;
    // a time alone, as the test database keeps a TIME column
    for (const char *f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
      const QTime h = QTime::fromString(t.trimmed(), QLatin1String(f));
      if (h.isValid()) return Data_Hora_Civil(Data_Hora_Zero().date(), h);
    }
  }
  return {};
}

namespace {

QDateTime Como_Data(const QVariant &v) { return Valor_Data_Hora(v); }

// The civil fields of a date, time or date-time value, as Valor_Data_Hora gives them: a value that is
// already civil (a date, a time, a local or UTC date-time) is read as its fields, without the local
// zone's rules, which a local date-time would consult on every copy; any other goes the general way.
bool Campos_Civis(const QVariant &v, QDate &d, QTime &t) {
  switch (v.metaType().id()) {
    case QMetaType::QDate:
      d = v.toDate();
      t = QTime(0, 0);
      return d.isValid();
    case QMetaType::QTime:
      d = QDate(1899, 12, 30);
      t = v.toTime();
      return t.isValid();
    case QMetaType::QDateTime: {
      const QDateTime &x = *static_cast<const QDateTime *>(v.constData());
      if (x.timeSpec() != Qt::LocalTime && x.timeSpec() != Qt::UTC) break;
      d = x.date();
      t = x.time().isValid() ? x.time() : QTime(0, 0);
      return d.isValid();
    }
    default:
      break;
  }
  const QDateTime x = Como_Data(v);
  d = x.date();
  t = x.time();
  return x.isValid();
}

// A double as a mask of optional decimals ("0.###", "###0.###") writes it, when its shortest text has at
// most wDecimais decimals and it is not 0 (a value that must be rounded, or a zero, goes through the
// mask): that text itself, the decimal point the regional one.
bool Numero_Curto(double x, int wDecimais, QChar wDecimal, QString &s) {
  if (!std::isfinite(x) || x == 0 || std::fabs(x) >= 1e15) return false;
  char b[40];
  const auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  const char *wPonto = std::find(b, r.ptr, '.');
  if (wPonto != r.ptr && r.ptr - wPonto - 1 > wDecimais) return false;
  s.resize(0);
  for (const char *p = b; p < r.ptr; ++p) s += p == wPonto ? wDecimal : QChar(QLatin1Char(*p));
  return true;
}

// An integer's decimal digits.
QString Texto_Inteiro(qint64 x) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, x);
  return QString::fromLatin1(b, r.ptr - b);
}

// A number that came as the database's digits (a decimal a double would change, an unsigned past
// 2^63 - 1): written as they stand, the decimal point the regional one.
bool Digitos_Do_Banco(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }
QString Com_Decimal(QString s, QChar wDecimal) {
  if (wDecimal != u'.') s.replace(u'.', wDecimal);
  return s;
}

qint64 Como_Inteiro(const QVariant &v) {
  if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
    const double d = v.toDouble();
    return qint64(std::nearbyint(d));
  }
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  return v.toLongLong();
}

// Texts declared longer than this go out as memos.
constexpr int cLimite_Memo = 8000;

// The field's width in the fixed-width text (0 for a text whose length is not declared: a memo).
int Largura(const TCampo &c, TClasse_Campo k, const TMascaras &m, const QDateTime &wAgora) {
  switch (k) {
    case TClasse_Campo::Texto:
      // a text declared wider than a memo's threshold (TEXT, MEDIUMTEXT) is a memo: written whole
      return c.wTamanho > 0 && c.wTamanho <= cLimite_Memo ? c.wTamanho + 1 : 0;
    case TClasse_Campo::Inteiro:
      return int(m.wTXT_Inteiro.size());
    case TClasse_Campo::Booleano:
      return 5;
    case TClasse_Campo::Numero:
      return int(m.wTXT_Float.size());
    case TClasse_Campo::Data:
      return int(Formatar_Data_Hora(wAgora, m.wTXT_Data).size());
    case TClasse_Campo::Hora:
      return int(Formatar_Data_Hora(wAgora, m.wTXT_Hora).size());
    case TClasse_Campo::Data_Hora:
      return int(Formatar_Data_Hora(wAgora, m.wTXT_Data_Hora).size());
    case TClasse_Campo::Nenhuma:
      break;
  }
  return 0;
}

// A memo goes out whole, on the record's own line.
QString Em_Uma_Linha(QString s) {
  s.replace(QLatin1String("\r\n"), QLatin1String(" "));
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}

// A text as the fixed-width record writes it: on one line, and a character Windows-1252 lacks that
// takes two UTF-16 units (an emoji) as the one "?" it is written as, so widths count what is written.
QString Como_Escrito(const QString &s) {
  bool wMudar = false;
  for (QChar c : s)
    if (c.isSurrogate() || c == u'\r' || c == u'\n') {
      wMudar = true;
      break;
    }
  if (!wMudar) return s;
  QString r = Em_Uma_Linha(s);
  for (qsizetype i = 0; i + 1 < r.size(); ++i)
    if (r[i].isHighSurrogate() && r[i + 1].isLowSurrogate()) r.replace(i, 2, u'?');
  return r;
}

struct TColuna {
  TClasse_Campo wClasse;
  int wLargura;
};

class TEscritor_Texto {
 public:
  TEscritor_Texto(const QList<TCampo> &wCampos, bool wCSV, const TMascaras &m, const QDateTime &wAgora)
      : wCSV_(wCSV), m_(m), wDecimal_Regional_(Regional().wSeparador_Decimal) {
    for (const TCampo &c : wCampos) {
      const TClasse_Campo k = Classe_Campo(c);
      wColunas_.append({k, Largura(c, k, m, wAgora)});
    }
    wAspas_Dobradas_ = m.wCSV_Sep_Textos + m.wCSV_Sep_Textos;
  }

  QString Cabecalho(const QList<TCampo> &wCampos) const {
    QString wLinha;
    for (int i = 0; i < wColunas_.size(); ++i) {
      const TColuna &k = wColunas_[i];
      if (k.wClasse == TClasse_Campo::Nenhuma) continue;
      if (i > 0) wLinha += Separador();
      if (wCSV_)
        wLinha += Entre_Aspas(wCampos[i].wNome);
      else
        wLinha += k.wLargura > 0 ? Ajustar_Texto(wCampos[i].wNome, k.wLargura) : wCampos[i].wNome;
    }
    return wLinha;
  }

  QList<int> Larguras() const {
    QList<int> l;
    for (const TColuna &k : wColunas_) l << k.wLargura;
    return l;
  }

  // The piece of column i for a value.
  QString Peca(int i, const QVariant &v) const { return wCSV_ ? Peca_CSV(wColunas_[i], v) : Peca_TXT(wColunas_[i], v); }

  // The line of a row into wLinha (its memory kept from row to row).
  void Linha(const QList<QVariant> &wValores, QString &wLinha) const {
    wLinha.resize(0);
    for (int i = 0; i < wColunas_.size(); ++i) {
      const TColuna &k = wColunas_[i];
      if (k.wClasse == TClasse_Campo::Nenhuma) continue;
      if (i > 0) wLinha += Separador();
      const QVariant &v = wValores[i];
      wLinha += wCSV_ ? Peca_CSV(k, v) : Peca_TXT(k, v);
    }
    wLinha += QLatin1String("\r\n");
  }

 private:
  const QString &Separador() const { return wCSV_ ? m_.wCSV_Sep_Campos : m_.wTXT_Sep_Campos; }

  QString Entre_Aspas(QString s) const {
    if (m_.wCSV_Sep_Textos.isEmpty()) return s;
    s.replace(m_.wCSV_Sep_Textos, wAspas_Dobradas_);
    return m_.wCSV_Sep_Textos + s + m_.wCSV_Sep_Textos;
  }
  // A number or date whose text holds the field separator is enclosed, so the line keeps its fields.
  QString Protegido(const QString &s) const {
    if (!m_.wCSV_Sep_Campos.isEmpty() && s.contains(m_.wCSV_Sep_Campos)) return Entre_Aspas(s);
    return s;
  }

  QString Data(const TColuna &k, const QVariant &v, const QString &wMascara) const {
    QDate d;
    QTime t;
    if (!Campos_Civis(v, d, t)) return wCSV_ ? v.toString() : Ajustar_Texto(v.toString(), k.wLargura);
    return Formatar_Campos(d, t, wMascara);
  }

  QString Real_CSV(double x) const {
    QString s;
    if (Numero_Curto(x, 11, wDecimal_Regional_, s)) return s;
    return Formatar_Numero(x, QStringLiteral("###############0.###########"), wDecimal_Regional_, QChar());
  }

  QString Peca_TXT(const TColuna &k, const QVariant &v) const {
    if (!v.isValid()) return QString(k.wLargura, u' ');
    switch (k.wClasse) {
      case TClasse_Campo::Texto:
        return k.wLargura > 0 ? Ajustar_Texto(Como_Escrito(v.toString()), k.wLargura) : Em_Uma_Linha(v.toString());
      case TClasse_Campo::Inteiro:
        if (Digitos_Do_Banco(v))
          return Formatar_Real_Texto(v.toString(), m_.wTXT_Inteiro, m_.wTXT_Decimal, m_.wTXT_Milhar);
        if (!Inteiro_Cabe(v)) return Formatar_Real(v.toDouble(), m_.wTXT_Float, m_.wTXT_Decimal, m_.wTXT_Milhar);
        return Formatar_Inteiro(Como_Inteiro(v), m_.wTXT_Inteiro, m_.wTXT_Decimal, m_.wTXT_Milhar);
      case TClasse_Campo::Booleano:
        return v.toBool() ? QStringLiteral("TRUE ") : QStringLiteral("FALSE");
      case TClasse_Campo::Numero:
        if (Digitos_Do_Banco(v))
          return Formatar_Real_Texto(v.toString(), m_.wTXT_Float, m_.wTXT_Decimal, m_.wTXT_Milhar);
        return Formatar_Real(v.toDouble(), m_.wTXT_Float, m_.wTXT_Decimal, m_.wTXT_Milhar);
      case TClasse_Campo::Data:
        return Data(k, v, m_.wTXT_Data);
      case TClasse_Campo::Hora:
        return Data(k, v, m_.wTXT_Hora);
      case TClasse_Campo::Data_Hora:
        return Data(k, v, m_.wTXT_Data_Hora);
      case TClasse_Campo::Nenhuma:
        break;
    }
    return {};
  }

  QString Peca_CSV(const TColuna &k, const QVariant &v) const {
    if (!v.isValid()) return {};
    switch (k.wClasse) {
      case TClasse_Campo::Texto:
        return Entre_Aspas(v.toString());
      case TClasse_Campo::Inteiro:
        if (Digitos_Do_Banco(v)) return Protegido(v.toString());
        if (!Inteiro_Cabe(v)) return Protegido(Real_CSV(v.toDouble()));
        return Protegido(Texto_Inteiro(Como_Inteiro(v)));
      case TClasse_Campo::Booleano:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      case TClasse_Campo::Numero:
        if (Digitos_Do_Banco(v)) return Protegido(Com_Decimal(v.toString(), wDecimal_Regional_));
        return Protegido(Real_CSV(v.toDouble()));
      case TClasse_Campo::Data:
        return Protegido(Data(k, v, m_.wCSV_Data));
      case TClasse_Campo::Hora:
        return Protegido(Data(k, v, m_.wCSV_Hora));
      case TClasse_Campo::Data_Hora:
        return Protegido(Data(k, v, m_.wCSV_Data_Hora));
      case TClasse_Campo::Nenhuma:
        break;
    }
    return {};
  }

  bool wCSV_;
  const TMascaras &m_;
  QChar wDecimal_Regional_;
  QString wAspas_Dobradas_;
  QList<TColuna> wColunas_;
};

QString Escapar_HTML(const QString &s) {
  QString r;
  r.reserve(s.size() + 8);
  for (QChar c : s) {
    switch (c.unicode()) {
      case '&':
        r += QLatin1String("&amp;");
        break;
      case '<':
        r += QLatin1String("&lt;");
        break;
      case '>':
        r += QLatin1String("&gt;");
        break;
      case '"':
        r += QLatin1String("&quot;");
        break;
      case '\'':
        r += QLatin1String("&#39;");
        break;
      case '\n':
        r += QLatin1String("<br>");
        break;
      case '\r':
        break;
      default:
        r += c;
    }
  }
  return r;
}

QString Real_HTML(double x) {
  QString s;
  if (Numero_Curto(x, 10, Regional().wSeparador_Decimal, s)) return s;
  return Formatar_Numero(x, QStringLiteral("0.##########"), Regional().wSeparador_Decimal, QChar());
}

// Two digits of a day, month, hour, minute or second.
void Dois_Digitos(QString &s, int v) {
  s += QLatin1Char(char('0' + v / 10));
  s += QLatin1Char(char('0' + v % 10));
}

// A date of the page as "dd/MM/yyyy", a time as "HH:mm:ss", a date-time as "dd/MM/yyyy HH:mm"; a
// year outside 1 to 9999 as Qt writes it.
QString Data_HTML(TClasse_Campo k, const QDate &d, const QTime &t) {
  if (k != TClasse_Campo::Hora && (d.year() < 1 || d.year() > 9999)) {
    const char *f = k == TClasse_Campo::Data ? "dd/MM/yyyy" : "dd/MM/yyyy HH:mm";
    return QDateTime(d, t, Qt::UTC).toString(QLatin1String(f));
  }
  QString s;
  s.reserve(16);
  if (k != TClasse_Campo::Hora) {
    Dois_Digitos(s, d.day());
    s += u'/';
    Dois_Digitos(s, d.month());
    s += u'/';
    Dois_Digitos(s, d.year() / 100);
    Dois_Digitos(s, d.year() % 100);
    if (k == TClasse_Campo::Data) return s;
    s += u' ';
  }
  Dois_Digitos(s, t.hour());
  s += u':';
  Dois_Digitos(s, t.minute());
  if (k == TClasse_Campo::Hora) {
    s += u':';
    Dois_Digitos(s, t.second());
  }
  return s;
}

// A cell of the page: the value as the workbook would show it, and whether it is aligned right.
QString Celula_HTML(TClasse_Campo k, const QVariant &v, bool &wDireita) {
  wDireita = false;
  if (!v.isValid()) return {};
  switch (k) {
    case TClasse_Campo::Inteiro:
      wDireita = true;
      if (Digitos_Do_Banco(v)) return Escapar_HTML(v.toString());
      if (!Inteiro_Cabe(v)) return Real_HTML(v.toDouble());
      return Texto_Inteiro(Como_Inteiro(v));
    case TClasse_Campo::Numero:
      wDireita = true;
      if (Digitos_Do_Banco(v)) return Escapar_HTML(Com_Decimal(v.toString(), Regional().wSeparador_Decimal));
      return Real_HTML(v.toDouble());
    case TClasse_Campo::Booleano:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TClasse_Campo::Data:
    case TClasse_Campo::Hora:
    case TClasse_Campo::Data_Hora: {
      QDate d;
      QTime t;
      if (!Campos_Civis(v, d, t)) return Escapar_HTML(v.toString());
      wDireita = true;
      return Data_HTML(k, d, t);
    }
    case TClasse_Campo::Nenhuma:
      if (v.metaType().id() == QMetaType::QByteArray) return {};
      return Escapar_HTML(v.toString());
    case TClasse_Campo::Texto:
      break;
  }
  return Escapar_HTML(v.toString());
}

}  // namespace

TClasse_Campo Classe_Campo(const TCampo &c) {
  switch (c.wTipo) {
    case TTipo_Campo::Texto:
      return TClasse_Campo::Texto;
    case TTipo_Campo::Inteiro:
    case TTipo_Campo::Inteiro_Grande:
      return TClasse_Campo::Inteiro;
    case TTipo_Campo::Real:
    case TTipo_Campo::Decimal:
      return TClasse_Campo::Numero;
    case TTipo_Campo::Booleano:
      return TClasse_Campo::Booleano;
    case TTipo_Campo::Data_Hora: {
      const QString t = Maiusculas(c.wTipo_Declarado);
      if (t == u"QDATE") return TClasse_Campo::Data;
      if (t == u"QTIME") return TClasse_Campo::Hora;
      const bool wData = t.contains(u"DATE"), wHora = t.contains(u"TIME");
      if (wData && !wHora) return TClasse_Campo::Data;
      if (wHora && !wData && !t.contains(u"STAMP")) return TClasse_Campo::Hora;
      return TClasse_Campo::Data_Hora;
    }
    case TTipo_Campo::Blob:
    case TTipo_Campo::Desconhecido:
      break;
  }
  return TClasse_Campo::Nenhuma;
}

namespace {

QList<TPeca_Data> Ler_Mascara_Data(const QString &wMascara) {
  QList<TPeca_Data> p;
  bool wDepois_Hora = false;  // an hour code came last: "MM" means minutes
  const qsizetype n = wMascara.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = wMascara[i];
    const QChar u = c.toUpper();
    qsizetype k = 1;
    while (i + k < n && wMascara[i + k].toUpper() == u) ++k;
    if (c == u'"' || c == u'\'') {
      const qsizetype f = wMascara.indexOf(c, i + 1);
      const qsizetype ate = f < 0 ? n : f;
      p.append({TCodigo::Literal, 0, wMascara.mid(i + 1, ate - i - 1)});
      i = ate + 1;
      continue;
    }
    const int d = k >= 2 ? 2 : 1;
    switch (u.unicode()) {
      case 'Y':
        p.append({k <= 2 ? TCodigo::Ano2 : TCodigo::Ano4, 0, {}});
        wDepois_Hora = false;
        break;
      case 'M':
        if (wDepois_Hora && k <= 2)
          p.append({TCodigo::Minuto, d, {}});
        else
          p.append({k >= 4 ? TCodigo::Mes_Longo : k == 3 ? TCodigo::Mes_Curto : TCodigo::Mes, d, {}});
        wDepois_Hora = false;
        break;
      case 'D':
        p.append({k >= 4 ? TCodigo::Dia_Longo : k == 3 ? TCodigo::Dia_Curto : TCodigo::Dia, d, {}});
        wDepois_Hora = false;
        break;
      case 'H':
        p.append({TCodigo::Hora, d, {}});
        wDepois_Hora = true;
        break;
      case 'N':
        p.append({TCodigo::Minuto, d, {}});
        wDepois_Hora = false;
        break;
      case 'S':
        p.append({TCodigo::Segundo, d, {}});
        wDepois_Hora = false;
        break;
      case 'Z':
        p.append({TCodigo::Milissegundo, k >= 3 ? 3 : 1, {}});
        wDepois_Hora = false;
        break;
      case '/':
        p.append({TCodigo::Sep_Data, int(k), {}});
        break;
      case ':':
        p.append({TCodigo::Sep_Hora, int(k), {}});
        break;
      default:
        p.append({TCodigo::Literal, 0, wMascara.mid(i, k)});
        break;
    }
    i += k;
  }
  return p;
}

}  // namespace

const QList<TPeca_Data> &Mascara_Data(const QString &wMascara) {
  static thread_local QHash<QString, QList<TPeca_Data>> wCache;
  const auto i = wCache.constFind(wMascara);
  if (i != wCache.constEnd()) return *i;
  if (wCache.size() >= 64) wCache.clear();
  return *wCache.insert(wMascara, Ler_Mascara_Data(wMascara));
}

namespace {

void Numero(QString &s, int v, int wDigitos) {
  if (v < 0) {
    s += u'-';
    v = -v;
  }
  char b[12];
  int n = 0;
  do {
    b[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int k = n; k < wDigitos; ++k) s += u'0';
  while (n > 0) s += QLatin1Char(b[--n]);
}

}  // namespace

QString Formatar_Data_Hora(const QDateTime &wData, const QString &wMascara) {
  return Formatar_Campos(wData.date(), wData.time(), wMascara);
}

QString Formatar_Campos(const QDate &d, const QTime &t, const QString &wMascara) {
  const TRegional &r = Regional();
  QString s;
  s.reserve(wMascara.size() + 8);
  for (const TPeca_Data &p : Mascara_Data(wMascara)) {
    switch (p.wCodigo) {
      case TCodigo::Literal:
        s += p.wTexto;
        break;
      case TCodigo::Ano2:
        Numero(s, d.year() % 100, 2);
        break;
      case TCodigo::Ano4:
        Numero(s, d.year(), 4);
        break;
      case TCodigo::Mes:
        Numero(s, d.month(), p.wDigitos);
        break;
      case TCodigo::Mes_Curto:
        s += QLocale().monthName(d.month(), QLocale::ShortFormat);
        break;
      case TCodigo::Mes_Longo:
        s += QLocale().monthName(d.month(), QLocale::LongFormat);
        break;
      case TCodigo::Dia:
        Numero(s, d.day(), p.wDigitos);
        break;
      case TCodigo::Dia_Curto:
        s += QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat);
        break;
      case TCodigo::Dia_Longo:
        s += QLocale().dayName(d.dayOfWeek(), QLocale::LongFormat);
        break;
      case TCodigo::Hora:
        Numero(s, t.hour(), p.wDigitos);
        break;
      case TCodigo::Minuto:
        Numero(s, t.minute(), p.wDigitos);
        break;
      case TCodigo::Segundo:
        Numero(s, t.second(), p.wDigitos);
        break;
      case TCodigo::Milissegundo:
        Numero(s, t.msec(), p.wDigitos);
        break;
      case TCodigo::Sep_Data:
        s += QString(p.wDigitos, r.wSeparador_Data);
        break;
      case TCodigo::Sep_Hora:
        s += QString(p.wDigitos, r.wSeparador_Hora);
        break;
    }
  }
  return s;
}

bool Modo_Exportacao_Valido(int wModo) { return wModo >= mdPlanilha && wModo <= mdHTML; }

QString Arquivo_Exportacao(const QString &wArquivo, int wModo) {
  static const char *const wPadrao[] = {".XLSx", ".TXT", ".CSV", ".HTML"};
  const QString wDefault = QLatin1String(wPadrao[wModo - mdPlanilha]);
  QStringList wAceitas{wDefault.toUpper()};
  if (wModo == mdPlanilha) wAceitas << QStringLiteral(".XLS");
  // The extension: from the last dot of the name part, the dot included.
  qsizetype wBarra = qMax(wArquivo.lastIndexOf(u'/'), wArquivo.lastIndexOf(u'\\'));
  const qsizetype wPonto = wArquivo.lastIndexOf(u'.');
  const bool wTem = wPonto > wBarra;
  const QString wExtensao = wTem ? wArquivo.mid(wPonto).toUpper() : QString();
  if (wTem && wAceitas.contains(wExtensao)) return wArquivo;
  return (wTem ? wArquivo.left(wPonto) : wArquivo) + wDefault;
}

namespace {

bool So_Ascii(QStringView s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// Whether a line may hold a text with characters Windows-1252 lacks: a character past ASCII, or a "?"
// (the fixed-width record writes one for a character of two UTF-16 units, an emoji).
bool Talvez_Fora_Ansi(const QString &wLinha) { return !So_Ascii(wLinha) || wLinha.contains(u'?'); }

// The text fields of a line that hold characters Windows-1252 lacks.
void Anotar_Fora_Ansi(const QList<TCampo> &wCampos, const QList<QVariant> &wLinha, TAvisos_Exportacao &wAvisos) {
  for (int i = 0; i < wCampos.size() && i < wLinha.size(); ++i) {
    if (Classe_Campo(wCampos[i]) != TClasse_Campo::Texto || !wLinha[i].isValid()) continue;
    const QString s = wLinha[i].toString();
    if (So_Ascii(s)) continue;
    if (De_Ansi(Para_Ansi(s)) != s) wAvisos.Anotar(TAvisos_Exportacao::Fora_Do_Windows_1252, wCampos[i].wNome);
  }
}

// A whole record (its end included) from a row's values, as the general writer makes it.
using TLinha_Geral = std::function<void(const QList<QVariant> &wLinha, std::string &wSaida)>;

// A cursor that gives its rows as text (a PostgreSQL query read through a server-side cursor, the
// test database's rows) goes out from that text, without typed values; a row the cursor gives as its
// values goes through wLinha_Geral. False (nothing read) where that cannot be done. wFim ends each
// record written from the text.
bool Do_Servidor(TCursor_Linhas &c, TTexto_PG::TOpcoes wOpcoes, const TTexto_PG::TPeca_Geral &wGeral,
                 const TLinha_Geral &wLinha_Geral, std::string_view wFim, TSaida &wSaida) {
  QList<unsigned> wTipos;
  if (!c.Texto_Servidor(wTipos)) return false;
  const auto f = TTexto_PG::Criar(c.Campos(), wTipos, wOpcoes, wGeral);
  if (!f || !c.Abrir_Texto()) return false;
  std::string wBloco;
  wBloco.reserve(1 << 17);
  const auto wDescarregar = [&] {
    if (wBloco.size() >= (1 << 16)) {
      wSaida.Escrever(wBloco.data(), qsizetype(wBloco.size()));
      wBloco.clear();
    }
  };
  const auto wRegistro = [&](bool wCerto) {
    if (!wCerto) throw TErro_Dados(QStringLiteral("Linha do resultado com campos a mais ou a menos"));
    wBloco.append(wFim);
    wDescarregar();
  };
  try {
    if (c.Campos_Diretos()) {
      QList<std::pair<const char *, int>> wValores;
      QList<QVariant> wLinha;
      while (c.Campos_Texto(wValores)) {
        if (c.Linha_Geral(wLinha)) {
          wLinha_Geral(wLinha, wBloco);
          wDescarregar();
        } else {
          wRegistro(f->Campos(wValores, wBloco));
        }
      }
    } else {
      const char *t;
      int n;
      while (c.Linha_Texto(t, n)) wRegistro(f->Linha(t, n, wBloco));
    }
  } catch (...) {
    c.Soltar_Sessao();  // the FETCH sent ahead is answered before the session serves anything else
    throw;
  }
  wSaida.Escrever(wBloco.data(), qsizetype(wBloco.size()));
  return true;
}

void Anexar(std::string &s, const QByteArray &b) { s.append(b.constData(), size_t(b.size())); }

// The CSV or fixed-width text from the server's text, the general writer's pieces for what it cannot take.
bool Texto_Do_Servidor(TCursor_Linhas &wCursor, const TEscritor_Texto &wEscritor, bool wCSV, const TMascaras &m,
                       TAvisos_Exportacao *wAvisos, TSaida &wSaida) {
  TTexto_PG::TOpcoes o;
  o.wFormato = wCSV ? TFormato_PG::CSV : TFormato_PG::TXT;
  o.wMascaras = m;
  o.wLarguras = wEscritor.Larguras();
  o.wAvisos = wAvisos;
  QString wTexto;
  const QList<TCampo> &wCampos = wCursor.Campos();
  return Do_Servidor(
      wCursor, o, [&wEscritor](int i, const QVariant &v) { return Para_Ansi(wEscritor.Peca(i, v)); },
      [&](const QList<QVariant> &wLinha, std::string &wSaida_Linha) {
        wEscritor.Linha(wLinha, wTexto);
        if (wAvisos && Talvez_Fora_Ansi(wTexto)) Anotar_Fora_Ansi(wCampos, wLinha, *wAvisos);
        Anexar(wSaida_Linha, Para_Ansi(wTexto));
      },
      "\r\n", wSaida);
}

// A cell of the page with its opening tag.
void Anexar_Celula_HTML(TClasse_Campo k, const QVariant &v, QString &s) {
  bool wDireita;
  const QString c = Celula_HTML(k, v, wDireita);
  s += wDireita ? QLatin1String("<td class=\"n\">") : QLatin1String("<td>");
  s += c;
  s += QLatin1String("</td>");
}

// A row of the page, its end included.
void Linha_HTML(const QList<TClasse_Campo> &wClasses, const QList<QVariant> &wLinha, QString &s) {
  s.resize(0);
  s += QLatin1String("<tr>");
  for (int i = 0; i < wClasses.size(); ++i) Anexar_Celula_HTML(wClasses[i], wLinha[i], s);
  s += QLatin1String("</tr>\r\n");
}

// The page's rows from the values of the cursor.
void Linhas_HTML(TCursor_Linhas &wCursor, const QList<TClasse_Campo> &wClasses, TSaida &wSaida) {
  QList<QVariant> wLinha;
  QString s;
  while (wCursor.Proxima(wLinha)) {
    Linha_HTML(wClasses, wLinha, s);
    wSaida.Escrever_Utf8(s);
  }
}

// The page's rows from the server's text, the general cells for what it cannot take.
bool HTML_Do_Servidor(TCursor_Linhas &wCursor, const QList<TClasse_Campo> &wClasses, TSaida &wSaida) {
  TTexto_PG::TOpcoes o;
  o.wFormato = TFormato_PG::HTML;
  QString s;
  return Do_Servidor(
      wCursor, o,
      [&wClasses](int i, const QVariant &v) {
        QString c;
        Anexar_Celula_HTML(wClasses[i], v, c);
        return c.toUtf8();
      },
      [&](const QList<QVariant> &wLinha, std::string &wSaida_Linha) {
        Linha_HTML(wClasses, wLinha, s);
        Anexar(wSaida_Linha, s.toUtf8());
      },
      "</tr>\r\n", wSaida);
}

}  // namespace

TStatus Exportar_Texto(TCursor_Linhas &wCursor, const QString &wArquivo, bool wCSV, const TMascaras &wMascaras,
                       const QDateTime &wAgora, TAvisos_Exportacao *wAvisos) {
  TSaida wSaida(wArquivo);
  if (TStatus e = wSaida.Abrir(); !e) return e;
  try {
    const TEscritor_Texto wEscritor(wCursor.Campos(), wCSV, wMascaras, wAgora);
    static const QByteArray wFim_Linha("\r\n");
    wSaida.Escrever(Para_Ansi(wEscritor.Cabecalho(wCursor.Campos())) + wFim_Linha);
    if (Texto_Do_Servidor(wCursor, wEscritor, wCSV, wMascaras, wAvisos, wSaida)) return wSaida.Fechar();
    QList<QVariant> wLinha;
    QString wTexto;
    const QList<TCampo> &wCampos = wCursor.Campos();
    while (wCursor.Proxima(wLinha)) {
      wEscritor.Linha(wLinha, wTexto);
      if (wAvisos && Talvez_Fora_Ansi(wTexto)) Anotar_Fora_Ansi(wCampos, wLinha, *wAvisos);
      wSaida.Escrever_Ansi(wTexto);
    }
  } catch (const TErro_Dados &e) {
    wSaida.Cancelar();
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  return wSaida.Fechar();
}

TStatus Exportar_HTML(TCursor_Linhas &wCursor, const QString &wArquivo) {
  TSaida wSaida(wArquivo);
  if (TStatus e = wSaida.Abrir(); !e) return e;
  try {
    QList<TClasse_Campo> wClasses;
    for (const TCampo &c : wCursor.Campos()) wClasses << Classe_Campo(c);
    wSaida.Escrever(QByteArrayLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Sheet1</title>\r\n"
        "<style>\r\ntable { border-collapse: collapse; font-family: Calibri, Carlito, sans-serif; font-size: 11pt; "
        "}\r\n"
        "td { border: 1px solid #d0d7e5; padding: 1px 4px; vertical-align: bottom; white-space: nowrap; }\r\n"
        "td.n { text-align: right; }\r\n</style>\r\n</head>\r\n<body>\r\n<table>\r\n"));
    if (!HTML_Do_Servidor(wCursor, wClasses, wSaida)) Linhas_HTML(wCursor, wClasses, wSaida);
    wSaida.Escrever(QByteArrayLiteral("</table>\r\n</body>\r\n</html>\r\n"));
  } catch (const TErro_Dados &e) {
    wSaida.Cancelar();
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  return wSaida.Fechar();
}

double Serial_Planilha(const QDateTime &wData) {
  static const QDate wZero(1899, 12, 30);
  qint64 d = wZero.daysTo(wData.date());
  // the 1900 system's 29 February 1900 (serial 60) never was: 31 December 1899 to 28 February 1900 are 0 to 59
  if (d >= 1 && d <= 60) --d;
  return double(d) + double(wData.time().msecsSinceStartOfDay()) / 86400000.0;
}

void TAvisos_Exportacao::Anotar(TTipo wTipo, const QString &wColuna) {
  for (TItem &i : wItens_)
    if (i.wTipo == wTipo && i.wColuna == wColuna) {
      ++i.wQuantos;
      return;
    }
  wItens_.append({wTipo, wColuna, 1});
}

QString TAvisos_Exportacao::Texto() const {
  QStringList l;
  for (const TItem &i : wItens_) {
    const QString n = QString::number(i.wQuantos);
    switch (i.wTipo) {
      case Texto_Cortado:
        l << QStringLiteral("Coluna \"%1\": %2 texto(s) cortado(s) em 32.767 caracteres, o máximo de uma célula")
                 .arg(i.wColuna, n);
        break;
      case Fora_Do_Windows_1252:
        l << QStringLiteral("Coluna \"%1\": %2 texto(s) com caracteres que o Windows-1252 não tem, gravados como \"?\"")
                 .arg(i.wColuna, n);
        break;
      case Numero_Como_Texto:
        l << QStringLiteral("Coluna \"%1\": %2 número(s) gravado(s) como texto, que um número da planilha mudaria")
                 .arg(i.wColuna, n);
        break;
    }
  }
  return l.join(QStringLiteral("\r\n"));
}

TStatus Exportar_Resultado(TCursor_Linhas &wCursor, const QString &wArquivo, int wModo, const TMascaras &wMascaras,
                           const QDateTime &wAgora, TAvisos_Exportacao *wAvisos) {
  switch (wModo) {
    case mdPlanilha:
      if (QFileInfo(wArquivo).suffix().toUpper() == u"XLS") return Exportar_Xls(wCursor, wArquivo, 65536, wAvisos);
      return Exportar_Xlsx(wCursor, wArquivo, wAvisos);
    case mdTexto:
      return Exportar_Texto(wCursor, wArquivo, false, wMascaras, wAgora, wAvisos);
    case mdCSV:
      return Exportar_Texto(wCursor, wArquivo, true, wMascaras, wAgora, wAvisos);
    case mdHTML:
      return Exportar_HTML(wCursor, wArquivo);
  }
  return TStatus::Falha(QStringLiteral("Modo de exportação desconhecido: %1").arg(wModo), TTipo_Erro::Entrada);
}
