/*
 * Implements the value rules the formula functions share. Text is parsed into numbers and numbers
 * are printed back as text, and values are coerced to number, text or logical. Values are ordered
 * with a numeric tolerance. Calendar dates are converted to and from 1900-system serials, and
 * numbers are rounded on their 15-digit decimal form. Numero_De_Texto feeds the coercions and the
 * criteria, and Comparar serves both sorting-style comparison and TCriterio. A TCriterio parses
 * its criterion once in the constructor, after which Aceita tests each cell value against it,
 * using Casa_Curinga for patterns with wildcards.
 */
#include "workbook/formula/wb_Formula_Valor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace wb::formula {

std::optional<double> Numero_De_Texto(const QString &wTexto) {
  QString w = wTexto.trimmed();
  double wFator = 1;
  if (w.endsWith(u'%')) {
    w.chop(1);
    w = w.trimmed();
    wFator = 0.01;
  }
  // The character whitelist runs before strtod, so strtod never sees letters like those of "inf",
  // "nan" or hex forms. At least one digit is required, which rejects "." and "e".
  if (w.isEmpty() || w.size() > 400) return std::nullopt;
  bool wDigito = false;
  for (QChar c : w) {
    if (c >= u'0' && c <= u'9')
      wDigito = true;
    else if (c != u'.' && c != u'e' && c != u'E' && c != u'+' && c != u'-')
      return std::nullopt;
  }
  if (!wDigito) return std::nullopt;
  const QByteArray b = w.toLatin1();
  char *wFim = nullptr;
  const double v = std::strtod(b.constData(), &wFim);
  // strtod must consume the whole text: "1e" or "1-2" stop early and yield nullopt. As an example
  // of the percent path, "50%" gives 50 * 0.01 = 0.5.
  if (wFim != b.constData() + b.size() || !std::isfinite(v)) return std::nullopt;
  return v * wFator;
}

QString Texto_De_Numero(double v) {
  if (v == 0) return QStringLiteral("0");
  char b[64];
  // Whole numbers below 1e15 are printed without an exponent. Everything else uses %.15g, so
  // 0.1+0.2 prints "0.3" and 1e20 prints "1e+20", which is then upper-cased to "1E+20".
  if (std::fabs(v) < 1e15 && v == std::floor(v)) {
    std::snprintf(b, sizeof b, "%.0f", v);
    return QString::fromLatin1(b);
  }
  std::snprintf(b, sizeof b, "%.15g", v);
  QString w = QString::fromLatin1(b);
  const qsizetype e = w.indexOf(u'e');
  if (e >= 0) w[e] = u'E';
  return w;
}

TValor_Formula Para_Numero(const TValor_Formula &v) {
  switch (v.wTipo) {
    case TTipo_Valor::Vazio:
      return TValor_Formula::Numero(0);
    case TTipo_Valor::Numero:
      // This passes through Numero_Ou_Erro, so a stored NaN or infinity becomes #NUM! and -0
      // becomes 0.
      return Numero_Ou_Erro(v.wNumero);
    case TTipo_Valor::Logico:
      return TValor_Formula::Numero(v.wNumero);
    case TTipo_Valor::Texto:
      if (auto n = Numero_De_Texto(v.wTexto)) return TValor_Formula::Numero(*n);
      return TValor_Formula::Erro(TErro_Formula::Valor);
    case TTipo_Valor::Erro:
      return v;
  }
  return v;
}

TValor_Formula Para_Texto(const TValor_Formula &v) {
  switch (v.wTipo) {
    case TTipo_Valor::Vazio:
      return TValor_Formula::Texto(QString());
    case TTipo_Valor::Numero:
      return TValor_Formula::Texto(Texto_De_Numero(v.wNumero));
    case TTipo_Valor::Logico:
      return TValor_Formula::Texto(v.wNumero != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case TTipo_Valor::Texto:
    case TTipo_Valor::Erro:
      return v;
  }
  return v;
}

TValor_Formula Para_Logico(const TValor_Formula &v) {
  switch (v.wTipo) {
    case TTipo_Valor::Vazio:
      return TValor_Formula::Logico(false);
    case TTipo_Valor::Numero:
    case TTipo_Valor::Logico:
      return TValor_Formula::Logico(v.wNumero != 0);
    case TTipo_Valor::Texto:
      if (v.wTexto.compare(u"TRUE", Qt::CaseInsensitive) == 0) return TValor_Formula::Logico(true);
      if (v.wTexto.compare(u"FALSE", Qt::CaseInsensitive) == 0) return TValor_Formula::Logico(false);
      return TValor_Formula::Erro(TErro_Formula::Valor);
    case TTipo_Valor::Erro:
      return v;
  }
  return v;
}

namespace {

int Comparar_Numeros(double a, double b) {
  if (a == b) return 0;
  const double d = std::fabs(a - b);
  // The tolerance is relative to the larger magnitude, so 0.1+0.2 equals 0.3 (difference 5.6e-17,
  // allowance about 1.1e-15). Zero, however, is never equal to a non-zero number, however tiny.
  if (d <= std::max(std::fabs(a), std::fabs(b)) * 3.5527136788005e-15) return 0;  // 2^-48
  return a < b ? -1 : 1;
}

// Gives the rank for values of different kinds: numbers, then text, then everything else, logicals
// included.
int Ordem_Tipo(TTipo_Valor t) { return t == TTipo_Valor::Numero ? 0 : t == TTipo_Valor::Texto ? 1 : 2; }

}  // namespace

int Comparar(const TValor_Formula &a0, const TValor_Formula &b0) {
  TValor_Formula a = a0, b = b0;
  auto Vazio_Como = [](const TValor_Formula &o) {
    if (o.wTipo == TTipo_Valor::Texto) return TValor_Formula::Texto(QString());
    if (o.wTipo == TTipo_Valor::Logico) return TValor_Formula::Logico(false);
    return TValor_Formula::Numero(0);
  };
  if (a.wTipo == TTipo_Valor::Vazio && b.wTipo == TTipo_Valor::Vazio) return 0;
  // A blank side becomes the other side's blank kind: "" against text, FALSE against a logical,
  // and 0 otherwise. Blank against "abc" therefore gives -1.
  if (a.wTipo == TTipo_Valor::Vazio) a = Vazio_Como(b);
  if (b.wTipo == TTipo_Valor::Vazio) b = Vazio_Como(a);
  if (a.wTipo != b.wTipo) return Ordem_Tipo(a.wTipo) < Ordem_Tipo(b.wTipo) ? -1 : 1;
  if (a.wTipo == TTipo_Valor::Texto) {
    const int c = a.wTexto.compare(b.wTexto, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Numbers and logicals are both compared through wNumero.
  return Comparar_Numeros(a.wNumero, b.wNumero);
}

TValor_Formula Numero_Ou_Erro(double v) {
  if (!std::isfinite(v)) return TValor_Formula::Erro(TErro_Formula::Num);
  // v == 0 also catches -0, which is stored as +0.
  return TValor_Formula::Numero(v == 0 ? 0.0 : v);
}

namespace {

const QDate cBase_Real(1899, 12, 31);
const QDate cDia_Bissexto_Falso(1900, 3, 1);

qint64 Serial_Excel(const QDate &d) {
  const qint64 s = cBase_Real.daysTo(d);
  // Day 0 is 1899-12-31, and dates from 1900-03-01 on get one extra day for the fictional
  // 1900-02-29. For example, 1900-02-28 is serial 59 and 1900-03-01 is serial 61.
  return d >= cDia_Bissexto_Falso ? s + 1 : s;
}

}  // namespace

std::optional<double> Serial_De_Data(double wAno, double wMes, double wDia) {
  if (!std::isfinite(wAno) || !std::isfinite(wMes) || !std::isfinite(wDia)) return std::nullopt;
  // The ranges are checked before the casts to qint64, so huge or non-finite doubles never reach
  // the integer conversion.
  if (wAno < 0 || wAno >= 10000 || std::fabs(wMes) > 1e6 || std::fabs(wDia) > 1e8) return std::nullopt;
  qint64 a = qint64(std::trunc(wAno));
  qint64 m = qint64(std::trunc(wMes));
  const qint64 d = qint64(std::trunc(wDia));
  if (a < 0 || a >= 10000) return std::nullopt;
  if (a < 1900) a += 1900;
  // The month carries into the year, rounding toward lower years: month 13 is January of the next
  // year, month 0 is December of the previous year, and month -11 is January of the previous year.
  a += (m - 1 >= 0) ? (m - 1) / 12 : -((12 - m) / 12);
  m = ((m - 1) % 12 + 12) % 12 + 1;
  if (a < 1899 || a > 9999) return std::nullopt;
  // The day offset is added to the first of the month, so days past the month's end carry over and
  // day 0 is the previous month's last day. Example: DATE(1900,1,1) gives serial 1.
  const qint64 s = Serial_Excel(QDate(int(a), int(m), 1)) + d - 1;
  if (s < 0 || s > cMax_Serial) return std::nullopt;
  return double(s);
}

bool Data_De_Serial(double wSerial, int &wAno, int &wMes, int &wDia) {
  if (!std::isfinite(wSerial)) return false;
  const double f = std::floor(wSerial);
  if (f < 0 || f > cMax_Serial) return false;
  const qint64 s = qint64(f);
  // Serial 0 is shown as 1900-01-00, and serial 60 is the fictional leap day. Serials after 60 are
  // one day behind the real calendar.
  if (s == 0) {
    wAno = 1900, wMes = 1, wDia = 0;
    return true;
  }
  if (s == 60) {
    wAno = 1900, wMes = 2, wDia = 29;
    return true;
  }
  const QDate d = s < 60 ? cBase_Real.addDays(s) : cBase_Real.addDays(s - 1);
  wAno = d.year(), wMes = d.month(), wDia = d.day();
  return true;
}

double Serial_De_Data_Hora(const QDateTime &w) {
  // The time of day becomes a fraction of a day: 12:00 adds 0.5.
  return double(Serial_Excel(w.date())) + double(w.time().msecsSinceStartOfDay()) / 86400000.0;
}

double Arredondar(double x, double wCasas, TArredondamento wModo) {
  if (x == 0 || !std::isfinite(x) || !std::isfinite(wCasas)) return x;
  const int n = int(std::clamp(std::trunc(wCasas), -400.0, 400.0));
  // The 15 significant digits the number shows: d0.d1..d14 x 10^e.
  char b[64];
  // The %.14e form gives 15 significant digits. For 2.675 it reads 2.67500000000000e+00, even
  // though the stored double is slightly below 2.675.
  std::snprintf(b, sizeof b, "%.14e", std::fabs(x));
  char wDigitos[15];
  int k = 0;
  const char *p = b;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && k < 15) wDigitos[k++] = *p;
  const int e = *p == 'e' ? std::atoi(p + 1) : 0;
  const int wManter = e + n + 1;  // leading digits kept
  // wManter is the count of leading digits kept. Example ROUND(2.675, 2): e = 0, so wManter = 3,
  // wInteiro = 267, and the next digit '5' raises it to 268, which is read back from "268E-2". If
  // 15 or more digits would be kept, nothing is cut.
  if (wManter >= 15) return x;
  qint64 wInteiro = 0;
  for (int j = 0; j < wManter; ++j) wInteiro = wInteiro * 10 + (wDigitos[j] - '0');
  bool wSobe = false;
  if (wModo == TArredondamento::Meio_Longe_Do_Zero) {
    // With wManter = 0, the first digit alone decides: ROUND(7, -1) gives wInteiro 1 and "1E1" =
    // 10. With a negative wManter, half-up mode gives 0, while away-from-zero mode gives 1 if any
    // digit is non-zero, so ROUNDUP(7, -2) gives 100. Para_O_Zero never raises.
    wSobe = wManter >= 0 && wDigitos[wManter] >= '5';
  } else if (wModo == TArredondamento::Longe_Do_Zero) {
    for (int j = std::max(wManter, 0); j < 15; ++j) wSobe = wSobe || wDigitos[j] != '0';
  }
  if (wSobe) ++wInteiro;
  if (wInteiro == 0) return 0;
  std::snprintf(b, sizeof b, "%lldE%d", static_cast<long long>(wInteiro), -n);
  const double r = std::strtod(b, nullptr);
  return x < 0 ? -r : r;
}

TCriterio::TCriterio(const TValor_Formula &c) {
  if (c.wTipo != TTipo_Valor::Texto) {
    // A non-text criterion is used as it is, except that a blank one becomes empty text, which
    // matches blank cells.
    operando = c.wTipo == TTipo_Valor::Vazio ? TValor_Formula::Texto(QString()) : c;
    return;
  }
  QStringView w = c.wTexto;
  static const struct {
    const char16_t *wTexto;
    TOp wOp;
  } cOps[] = {{u"<=", TOp::Menor_Igual}, {u">=", TOp::Maior_Igual}, {u"<>", TOp::Diferente},
              {u"<", TOp::Menor},        {u">", TOp::Maior},        {u"=", TOp::Igual}};
  // The two-character operators come first in the table, so "<=" is never read as "<" followed by
  // "=".
  for (const auto &o : cOps) {
    if (w.startsWith(QStringView(o.wTexto))) {
      op = o.wOp;
      w = w.mid(QStringView(o.wTexto).size());
      break;
    }
  }
  const QString r = w.toString();
  if (auto n = Numero_De_Texto(r))
    operando = TValor_Formula::Numero(*n);
  else if (r.compare(u"TRUE", Qt::CaseInsensitive) == 0 || r.compare(u"FALSE", Qt::CaseInsensitive) == 0)
    operando = TValor_Formula::Logico(r.size() == 4);
  else if (auto e = Erro_De_Texto(r.toUpper()))
    operando = TValor_Formula::Erro(*e);
  else {
    operando = TValor_Formula::Texto(r);
    // Wildcards apply only under = and <>, so ">a*" compares against the literal text "a*". For
    // example, "<>x*" gives Diferente with the pattern "x*".
    curinga = (op == TOp::Igual || op == TOp::Diferente) && (r.contains(u'*') || r.contains(u'?') || r.contains(u'~'));
  }
}

bool TCriterio::Igual(const TValor_Formula &v) const {
  switch (operando.wTipo) {
    case TTipo_Valor::Numero:
      if (v.wTipo == TTipo_Valor::Numero) return Comparar(v, operando) == 0;
      if (v.wTipo == TTipo_Valor::Texto) {
        auto n = Numero_De_Texto(v.wTexto);
        // A numeric criterion also matches text that reads as a number, so 5 matches a cell
        // holding "5".
        return n && Comparar(TValor_Formula::Numero(*n), operando) == 0;
      }
      return false;
    case TTipo_Valor::Logico:
      return v.wTipo == TTipo_Valor::Logico && v.wNumero == operando.wNumero;
    case TTipo_Valor::Erro:
      return v.wTipo == TTipo_Valor::Erro && v.wErro == operando.wErro;
    case TTipo_Valor::Texto:
      if (operando.wTexto.isEmpty())
        return v.wTipo == TTipo_Valor::Vazio || (v.wTipo == TTipo_Valor::Texto && v.wTexto.isEmpty());
      if (v.wTipo != TTipo_Valor::Texto) return false;
      return curinga ? Casa_Curinga(operando.wTexto, v.wTexto)
                     : v.wTexto.compare(operando.wTexto, Qt::CaseInsensitive) == 0;
    case TTipo_Valor::Vazio:
      return v.wTipo == TTipo_Valor::Vazio;
  }
  return false;
}

bool TCriterio::Aceita(const TValor_Formula &v) const {
  if (op == TOp::Igual) return Igual(v);
  if (op == TOp::Diferente) return !Igual(v);
  if (operando.wTipo == TTipo_Valor::Erro) return false;
  // The ordering operators never coerce: ">5" rejects the text "7" and a blank cell, and an error
  // operand rejects everything.
  if (v.wTipo != operando.wTipo) return false;
  const int c = Comparar(v, operando);
  switch (op) {
    case TOp::Menor:
      return c < 0;
    case TOp::Menor_Igual:
      return c <= 0;
    case TOp::Maior:
      return c > 0;
    case TOp::Maior_Igual:
      return c >= 0;
    default:
      return false;
  }
}

bool Casa_Curinga(QStringView wPadrao, QStringView wTexto) {
  // Pattern items: a character to match (folded), '?' any one, '*' any run.
  struct TItem {
    char16_t c;
    int tipo;  // 0 literal, 1 any one, 2 any run
  };
  std::vector<TItem> p;
  p.reserve(size_t(wPadrao.size()));
  for (qsizetype k = 0; k < wPadrao.size(); ++k) {
    const QChar c = wPadrao[k];
    // A "~" escapes the next character. A "~" at the very end has nothing to escape and becomes a
    // literal "~". Runs of "*" collapse into one item.
    if (c == u'~' && k + 1 < wPadrao.size()) {
      p.push_back({wPadrao[++k].toCaseFolded().unicode(), 0});
    } else if (c == u'*') {
      if (p.empty() || p.back().tipo != 2) p.push_back({0, 2});
    } else if (c == u'?') {
      p.push_back({0, 1});
    } else {
      p.push_back({c.toCaseFolded().unicode(), 0});
    }
  }
  // Greedy match, going back to the last '*' on a mismatch: O(pattern x text) at worst.
  size_t i = 0, j = 0, wEstrela = size_t(-1), wMarca = 0;
  const size_t n = size_t(wTexto.size());
  while (j < n) {
    if (i < p.size() && p[i].tipo != 2 && (p[i].tipo == 1 || p[i].c == wTexto[qsizetype(j)].toCaseFolded().unicode())) {
      ++i, ++j;
    } else if (i < p.size() && p[i].tipo == 2) {
      wEstrela = i++;
      wMarca = j;
    } else if (wEstrela != size_t(-1)) {
      i = wEstrela + 1;
      j = ++wMarca;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i].tipo == 2) ++i;
  return i == p.size();
}

}  // namespace wb::formula
