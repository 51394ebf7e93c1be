// Character filter and the number-format mask language of the text export.
#include "formatos/kv_Texto.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <cmath>

#include "formatos/kv_Regional.h"

namespace {

// Shifts only ASCII a to z by 32 code points, so accented letters pass unchanged and never match a
// capital.
QChar Maiuscula_Az(QChar wC) { return (wC >= u'a' && wC <= u'z') ? QChar(wC.unicode() - 32) : wC; }

QString Maiusculas_Az(const QString &wTexto) {
  QString wResultado = wTexto;
  for (QChar &wC : wResultado) wC = Maiuscula_Az(wC);
  return wResultado;
}

// One section of a mask, split around its decimal point into placeholders and literal texts.
struct TParte {
  bool wDigito;    // a "0" or "#" placeholder
  bool wZero;      // "0"
  QString wTexto;  // literal text
};
struct TSecao {
  QList<TParte> wInteira, wFracao;
  bool wPonto = false, wMilhar = false;
  int Digitos_Inteiros() const {
    int n = 0;
    for (const TParte &p : wInteira) n += p.wDigito;
    return n;
  }
  int Digitos_Fracao() const {
    int n = 0;
    for (const TParte &p : wFracao) n += p.wDigito;
    return n;
  }
};

// Splits at each ';' that is outside a quoted run and keeps the quotes in the section texts, so
// 0;"a;b" gives 0 and "a;b". An unclosed quote swallows the rest of the mask. At least one section
// always comes back, even for an empty mask, which is what lets callers index section 0.
QStringList Separar_Secoes(const QString &wMascara) {
  QStringList wSecoes;
  QString wAtual;
  QChar wAspas;
  for (QChar wC : wMascara) {
    if (!wAspas.isNull()) {
      if (wC == wAspas) wAspas = QChar();
    } else if (wC == u'"' || wC == u'\'') {
      wAspas = wC;
    } else if (wC == u';') {
      wSecoes.append(wAtual);
      wAtual.clear();
      continue;
    }
    wAtual.append(wC);
  }
  wSecoes.append(wAtual);
  return wSecoes;
}

// Placeholders and literals go to the integer list until the first '.', then to the fraction list.
// A second '.' is dropped. A ',' before the point only turns on grouping, and one after it
// vanishes. A quote without a closing partner takes the rest of the text as one literal.
TSecao Ler_Secao(const QString &wTexto) {
  TSecao s;
  auto wLiteral = [&](const QString &wLit) {
    QList<TParte> &wPartes = s.wPonto ? s.wFracao : s.wInteira;
    wPartes.append({false, false, wLit});
  };
  for (qsizetype i = 0; i < wTexto.size(); ++i) {
    const QChar wC = wTexto[i];
    if (wC == u'0' || wC == u'#') {
      (s.wPonto ? s.wFracao : s.wInteira).append({true, wC == u'0', QString()});
    } else if (wC == u'.') {
      if (!s.wPonto) s.wPonto = true;
    } else if (wC == u',') {
      if (!s.wPonto) s.wMilhar = true;
    } else if (wC == u'"' || wC == u'\'') {
      const qsizetype wFim = wTexto.indexOf(wC, i + 1);
      const qsizetype wAte = wFim < 0 ? wTexto.size() : wFim;
      wLiteral(wTexto.mid(i + 1, wAte - i - 1));
      i = wAte;
    } else {
      wLiteral(QString(wC));
    }
  }
  return s;
}

// The digits of a decimal text without sign ("123.4567"), rounded half away from zero to wDecimais
// fraction digits, as integer and fraction digits (no leading zeros in the integer part).
void Digitos_Texto(QStringView t, int wDecimais, QString &wInteiros, QString &wFracao) {
  const qsizetype wPonto = t.indexOf(u'.');
  wInteiros = (wPonto < 0 ? t : t.left(wPonto)).toString();
  wFracao = wPonto < 0 ? QString() : t.mid(wPonto + 1).toString();
  // Rounding looks only at the first dropped digit: "1.245" at 2 decimals drops '5', keeps "24"
  // and carries it to "25".
  const bool wSobe = wFracao.size() > wDecimais && wFracao[wDecimais] >= u'5';
  if (wFracao.size() > wDecimais) wFracao.truncate(wDecimais);
  while (wFracao.size() < wDecimais) wFracao.append(u'0');
  if (wSobe) {
    // carry from the last kept digit leftwards
    bool wVai = true;
    for (qsizetype i = wFracao.size() - 1; wVai && i >= 0; --i) {
      if (wFracao[i] == u'9') {
        wFracao[i] = u'0';
      } else {
        wFracao[i] = QChar(wFracao[i].unicode() + 1);
        wVai = false;
      }
    }
    for (qsizetype i = wInteiros.size() - 1; wVai && i >= 0; --i) {
      if (wInteiros[i] == u'9') {
        wInteiros[i] = u'0';
      } else {
        wInteiros[i] = QChar(wInteiros[i].unicode() + 1);
        wVai = false;
      }
    }
    // A carry out of every digit adds a new leading one: "9.996" at 2 decimals becomes "10" and
    // "00".
    if (wVai) wInteiros.prepend(u'1');
  }
  // A zero integer part becomes an empty string, so only the mask's '0' placeholders decide
  // whether a "0" is printed.
  qsizetype wZeros = 0;
  while (wZeros < wInteiros.size() && wInteiros[wZeros] == u'0') ++wZeros;
  wInteiros.remove(0, wZeros);
}

// |wValor| rounded to the section's decimals, as integer and fraction digits. A double whose shortest
// text that reads back to it fits the decimals is that text (11.11 at 15 decimals is 11.11, not the
// binary value's 11.109999999999999); one that must be rounded is rounded from its binary value.
void Digitos(double wAbsoluto, int wDecimais, QString &wInteiros, QString &wFracao) {
  const QString wCurto = QString::number(wAbsoluto, 'f', QLocale::FloatingPointShortest);
  const qsizetype wPonto = wCurto.indexOf(u'.');
  const qsizetype wCasas = wPonto < 0 ? 0 : wCurto.size() - wPonto - 1;
  // When the shortest text has more places than wDecimais, the fixed-decimals text is used
  // instead. It already has exactly wDecimais places, so Digitos_Texto finds no dropped digit and
  // only splits it.
  Digitos_Texto(wCasas <= wDecimais ? wCurto : QString::number(wAbsoluto, 'f', wDecimais), wDecimais, wInteiros,
                wFracao);
}

// Also true for empty strings, which is how a value that rounds away entirely is recognised.
bool E_Zero(const QString &wInteiros, const QString &wFracao) {
  for (QChar wC : wInteiros + wFracao)
    if (wC != u'0') return false;
  return true;
}

QString Aplicar_Secao(const TSecao &s, const QString &wDigitos_Inteiros, QString wFracao, QChar wDecimal,
                      QChar wMilhar) {
  // wMinimo counts the placeholders from the first '0' to the end. "#,##0" has P 4 and its first
  // '0' at k 3, so wMinimo is 1 and empty digits print as "0", while under "#" they print nothing.
  const int P = s.Digitos_Inteiros();
  int wMinimo = 0;
  {
    int k = 0;
    for (const TParte &p : s.wInteira)
      if (p.wDigito) {
        if (p.wZero) {
          wMinimo = P - k;
          break;
        }
        ++k;
      }
  }
  QString wDigitos = wDigitos_Inteiros;
  if (wDigitos.size() < wMinimo) wDigitos.prepend(QString(wMinimo - wDigitos.size(), u'0'));
  const int N = int(wDigitos.size());
  QString wSaida;
  auto wEmitir = [&](int j) {
    wSaida.append(wDigitos[j]);
    const int wRestantes = N - 1 - j;
    // A separator follows a digit when a positive multiple of three digits comes after it, so
    // 1234567 under "#,##0" gives 1,234,567. A null wMilhar disables grouping.
    if (s.wMilhar && !wMilhar.isNull() && wRestantes > 0 && wRestantes % 3 == 0) wSaida.append(wMilhar);
  };
  int k = 0;
  for (const TParte &p : s.wInteira) {
    if (!p.wDigito) {
      wSaida.append(p.wTexto);
      continue;
    }
    // Digits are right-aligned: placeholder k shows digit k-(P-N), and the first placeholder also
    // takes every extra digit. For 123 under "00", N is 3 and j is 1 at k 0, printing "12", then
    // "3" at k 1.
    const int j = k - (P - N);
    if (k == 0)
      for (int i = 0; i <= j; ++i) wEmitir(i);
    else if (j >= 0 && j < N)
      wEmitir(j);
    ++k;
  }
  // A section without integer placeholders still shows the digits, after all of its integer
  // literals.
  if (P == 0)
    for (int i = 0; i < N; ++i) wEmitir(i);

  // Fraction: "0" places always, "#" places only while significant.
  int wUltimo_Zero = 0, i = 0;
  for (const TParte &p : s.wFracao)
    if (p.wDigito) {
      ++i;
      if (p.wZero) wUltimo_Zero = i;
    }
  while (wFracao.size() > wUltimo_Zero && wFracao.endsWith(u'0')) wFracao.chop(1);
  if (!wFracao.isEmpty()) wSaida.append(wDecimal);
  int f = 0;
  // Fraction literals are always written; '#' places beyond the kept digits print nothing.
  for (const TParte &p : s.wFracao) {
    if (!p.wDigito)
      wSaida.append(p.wTexto);
    else if (f < wFracao.size())
      wSaida.append(wFracao[f++]);
  }
  return wSaida;
}

// A mask read once: its sections' texts and their parts (masks repeat for every value of a column).
struct TMascara_Lida {
  QStringList wTextos;
  QList<TSecao> wSecoes;
};

// The cache is per thread, so it needs no locking, and it is emptied whole once it reaches 64
// masks. A returned reference must be used before this thread parses another mask, because
// inserting or clearing can move or free it.
const TMascara_Lida &Mascara_Lida(const QString &wMascara) {
  static thread_local QHash<QString, TMascara_Lida> wCache;
  const auto i = wCache.constFind(wMascara);
  if (i != wCache.constEnd()) return *i;
  if (wCache.size() >= 64) wCache.clear();
  TMascara_Lida m;
  m.wTextos = Separar_Secoes(wMascara);
  for (const QString &t : std::as_const(m.wTextos)) m.wSecoes.append(Ler_Secao(t));
  return *wCache.insert(wMascara, m);
}

// Pads to the full mask text, quotes and ';' sections included, so "0.00;(0.00)" pads to 11.
QString Preencher(const QString &wTexto, const QString &wMascara) {
  if (wTexto.size() >= wMascara.size()) return wTexto;
  return QString(wMascara.size() - wTexto.size(), u' ') + wTexto;
}

}  // namespace

QString Filtrar_Caracteres(const QString &wTexto, const QString &wExtras, const QString &wSubstituto,
                           bool wMaiusculas) {
  const QString wTrabalho = wMaiusculas ? Maiusculas_Az(wTexto) : wTexto;
  // Extras are upper-cased as well, so a lower-case extra also admits its capital. The test uses
  // the upper-cased character, while the character from wTrabalho is the one kept.
  const QString wAceitos = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ") + Maiusculas_Az(wExtras);
  QString wResultado;
  for (QChar wC : wTrabalho) {
    if (wAceitos.contains(Maiuscula_Az(wC)))
      wResultado.append(wC);
    else
      wResultado.append(wSubstituto);
  }
  return wResultado;
}

namespace {

// The mask over a value given by its sign and a maker of its digits at a number of decimals.
template <class F>
QString Formatar_Com_Digitos(bool wNegativo, F &&Fazer_Digitos, const QString &wMascara, QChar wDecimal,
                             QChar wMilhar) {
  const TMascara_Lida &m = Mascara_Lida(wMascara);
  const QStringList &wSecoes = m.wTextos;
  const TSecao &wPositiva = m.wSecoes[0];
  QString wInteiros, wFracao;
  if (wNegativo) {
    // An empty negative section, as in "0;;0", falls back to the positive section with '-' in
    // front.
    const bool wPropria = wSecoes.size() >= 2 && !wSecoes[1].isEmpty();
    const TSecao &wNegativa = wPropria ? m.wSecoes[1] : wPositiva;
    Fazer_Digitos(wNegativa.Digitos_Fracao(), wInteiros, wFracao);
    // A negative value that rounds to zero loses its sign: -0.001 under "0.00" goes to the zero
    // section and prints "0.00".
    if (!E_Zero(wInteiros, wFracao)) {
      const QString wTexto = Aplicar_Secao(wNegativa, wInteiros, wFracao, wDecimal, wMilhar);
      return wPropria ? wTexto : u'-' + wTexto;
    }
  } else {
    Fazer_Digitos(wPositiva.Digitos_Fracao(), wInteiros, wFracao);
    if (!E_Zero(wInteiros, wFracao)) return Aplicar_Secao(wPositiva, wInteiros, wFracao, wDecimal, wMilhar);
  }
  // Zero is built as empty integer digits and an all-zero fraction of the chosen section's width.
  const TSecao &wZero = (wSecoes.size() >= 3 && !wSecoes[2].isEmpty()) ? m.wSecoes[2] : wPositiva;
  Digitos(0, wZero.Digitos_Fracao(), wInteiros, wFracao);
  return Aplicar_Secao(wZero, wInteiros, wFracao, wDecimal, wMilhar);
}

}  // namespace

bool Texto_Decimal(QStringView t) {
  // Accepts "1.", ".5" and "+7". Rejects "", "+", "." and a second point, because at least one
  // digit is required.
  qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  bool wDigito = false, wPonto = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9')
      wDigito = true;
    else if (t[i] == u'.' && !wPonto)
      wPonto = true;
    else
      return false;
  }
  return wDigito;
}

QString Formatar_Numero_Texto(const QString &wTexto, const QString &wMascara, QChar wDecimal, QChar wMilhar) {
  if (!Texto_Decimal(wTexto)) return wTexto;
  const bool wNegativo = wTexto.startsWith(u'-');
  const QStringView wAbsoluto = QStringView(wTexto).mid(wNegativo || wTexto.startsWith(u'+') ? 1 : 0);
  return Formatar_Com_Digitos(
      wNegativo, [&](int n, QString &i, QString &f) { Digitos_Texto(wAbsoluto, n, i, f); }, wMascara, wDecimal,
      wMilhar);
}

QString Formatar_Real_Texto(const QString &wTexto, const QString &wMascara, const QString &wDecimal,
                            const QString &wMilhar) {
  // Only the first character of each argument counts. An empty thousands argument gives a null
  // QChar, which Aplicar_Secao takes as no grouping.
  const QChar wSep_Decimal = wDecimal.isEmpty() ? Regional().wSeparador_Decimal : wDecimal[0];
  const QChar wSep_Milhar = wMilhar.isEmpty() ? QChar() : wMilhar[0];
  return Preencher(Formatar_Numero_Texto(wTexto, wMascara, wSep_Decimal, wSep_Milhar), wMascara);
}

QString Formatar_Numero(double wValor, const QString &wMascara, QChar wDecimal, QChar wMilhar) {
  // NaN and the infinities bypass the mask, though Formatar_Real still pads them to the mask's
  // length.
  if (std::isnan(wValor)) return QStringLiteral("NAN");
  if (std::isinf(wValor)) return wValor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  return Formatar_Com_Digitos(
      wValor < 0, [&](int n, QString &i, QString &f) { Digitos(std::fabs(wValor), n, i, f); }, wMascara, wDecimal,
      wMilhar);
}

QString Formatar_Real(double wValor, const QString &wMascara, const QString &wDecimal, const QString &wMilhar) {
  const QChar wSep_Decimal = wDecimal.isEmpty() ? Regional().wSeparador_Decimal : wDecimal[0];
  const QChar wSep_Milhar = wMilhar.isEmpty() ? QChar() : wMilhar[0];
  return Preencher(Formatar_Numero(wValor, wMascara, wSep_Decimal, wSep_Milhar), wMascara);
}

// A whole number goes through its own digits, not a double, so all 64 bits come out exactly.
QString Formatar_Inteiro(qint64 wValor, const QString &wMascara, const QString &wDecimal, const QString &wMilhar) {
  const QChar wSep_Decimal = wDecimal.isEmpty() ? Regional().wSeparador_Decimal : wDecimal[0];
  const QChar wSep_Milhar = wMilhar.isEmpty() ? QChar() : wMilhar[0];
  const TMascara_Lida &m = Mascara_Lida(wMascara);
  const QStringList &wSecoes = m.wTextos;
  const TSecao &wPositiva = m.wSecoes[0];
  // Negating in unsigned arithmetic keeps the minimum intact: -9223372036854775808 becomes 2^63
  // without signed overflow.
  const quint64 wAbsoluto = wValor < 0 ? 0 - quint64(wValor) : quint64(wValor);
  const QString wInteiros = wAbsoluto == 0 ? QString() : QString::number(wAbsoluto);
  QString wTexto;
  if (wValor < 0) {
    const bool wPropria = wSecoes.size() >= 2 && !wSecoes[1].isEmpty();
    const TSecao &wNegativa = wPropria ? m.wSecoes[1] : wPositiva;
    // Nothing is rounded here, so a nonzero value never reaches the zero section. The fraction is
    // all zeros of the section's width, which '#' places then trim.
    wTexto = Aplicar_Secao(wNegativa, wInteiros, QString(wNegativa.Digitos_Fracao(), u'0'), wSep_Decimal, wSep_Milhar);
    if (!wPropria) wTexto.prepend(u'-');
  } else if (wValor > 0) {
    wTexto = Aplicar_Secao(wPositiva, wInteiros, QString(wPositiva.Digitos_Fracao(), u'0'), wSep_Decimal, wSep_Milhar);
  } else {
    const TSecao &wZero = (wSecoes.size() >= 3 && !wSecoes[2].isEmpty()) ? m.wSecoes[2] : wPositiva;
    wTexto = Aplicar_Secao(wZero, QString(), QString(wZero.Digitos_Fracao(), u'0'), wSep_Decimal, wSep_Milhar);
  }
  return Preencher(wTexto, wMascara);
}

QString Ajustar_Texto(const QString &wTexto, int wLargura) {
  if (wLargura <= 0) return QString();
  QString wResultado = wTexto.left(wLargura);
  if (wResultado.size() < wLargura) wResultado.append(QString(wLargura - wResultado.size(), u' '));
  return wResultado;
}
