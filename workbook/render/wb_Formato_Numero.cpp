// Number format codes: a code holds up to four sections separated by ";" (positive, negative, zero,
// text), each a list of tokens: digit placeholders (0 # ?), decimal point, thousands and scaling
// commas, percent, exponent, fraction bar, date and time fields, "@", literal text, "_x" spaces,
// "*x" fills, [colour] and [condition] prefixes. Parsing happens once per code; formatting walks
// the tokens of the chosen section.
#include "workbook/render/wb_Formato_Numero.h"

#include <QDate>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wb::render {

namespace {

// Kinds of token a section holds. Some live only between parsing and resolving: in number sections
// Virgula becomes Escala or Literal, and an Expoente or Barra that cannot act becomes a Literal;
// in date sections Mes_Ou_Minuto becomes Mes or Minuto.
enum class TTok {
  Literal,
  Digito,   // C: '0', '#' or '?'
  Ponto,    // decimal point
  Virgula,  // comma, resolved after parsing
  Escala,   // comma that divides by 1000
  Percentual,
  Expoente,     // C: 'E' or 'e'; N: 1 when the sign is always shown
  Barra,        // "/" (fraction bar in numbers, date separator in dates)
  Dois_Pontos,  // ":" unquoted (time separator in dates)
  Texto,        // "@"
  Geral,        // "General"
  Preencher,    // "*x"
  Ano,
  Mes,
  Dia,
  Hora,
  Minuto,
  Segundo,
  Fracao_Segundo,
  AMPM,
  Decorrido_H,
  Decorrido_M,
  Decorrido_S,
  Mes_Ou_Minuto,  // "m" before it is resolved
};

// Texto holds literal text, or the AM/PM marker as written. N depends on the kind: the letters of
// a date field (capped), the places of a seconds fraction, 1 for a scaling comma and 0 for a
// grouping one, 1 for an exponent whose sign is always shown. C is the placeholder character, the
// fill character or the exponent letter.
struct TToken {
  TToken(TTok wTipo, QString wTexto = {}, int wN = 0, QChar wC = {}) : Tipo(wTipo), Texto(wTexto), N(wN), C(wC) {}
  TTok Tipo;
  QString Texto;
  int N = 0;
  QChar C;
};

// The formatting routines put this character where a fill belongs. Resolver_Preenchimento records
// the index of its first occurrence and removes every occurrence, so that index is counted in the
// final text.
constexpr QChar cMarca_Preenchimento(0xFFFF);  // where a "*x" fill goes, removed at the end

// A section with any of these is formatted as a date. Resolver_Data also uses this test to find
// the fields on either side of an "m".
bool E_Data_Tok(TTok w) {
  switch (w) {
    case TTok::Ano:
    case TTok::Mes:
    case TTok::Dia:
    case TTok::Hora:
    case TTok::Minuto:
    case TTok::Segundo:
    case TTok::Fracao_Segundo:
    case TTok::AMPM:
    case TTok::Decorrido_H:
    case TTok::Decorrido_M:
    case TTok::Decorrido_S:
    case TTok::Mes_Ou_Minuto:
      return true;
    default:
      return false;
  }
}

// Read two ways: Cor_Nomeada maps [ColorN], N from 1 to 56, to entry N + 7, and Cor_Paleta returns
// any entry from 0 to 63 by index.
const unsigned cPaleta[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
    0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
    0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
    0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
    0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Used when the regional settings lack a full list; abbreviations take the first three letters.
// cDias starts at index 0, the same indexing as TPartes_Data::wSemana.
const char *const cMeses[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
const char *const cDias[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Decimal digits of w >= 0 rounded half up to wCasas decimals, from its 15 significant digits
// (so 2.675 rounds to 2.68 as the reader sees it). wInteiro has no leading zeros ("" for zero).
// w with 15 significant digits as printf's %.14e writes it (to_chars: the same digits, far faster)
void Quinze_Digitos(double w, char (&wBuf)[48]) {
  // Precision 14 in scientific form writes one digit, the point, 14 digits and the exponent; the
  // last byte of the buffer is kept for the terminator written next.
  const auto r = std::to_chars(wBuf, wBuf + sizeof wBuf - 1, w, std::chars_format::scientific, 14);
  *r.ptr = '\0';
}

void Digitos(double w, int wCasas, QString &wInteiro, QString &wFracao) {
  char wBuf[48];
  Quinze_Digitos(w, wBuf);
  std::string d;
  d += wBuf[0];
  d.append(wBuf + 2, 14);
  // For wBuf "2.67500000000000e+00", d becomes the 15 digits "267500000000000" and wExp the
  // exponent after the 'e'.
  const int wExp = std::atoi(std::strchr(wBuf, 'e') + 1);
  int wPos = wExp + 1;  // digits before the point
  const int wManter = wPos + wCasas;
  // When even the first digit lies past the kept places, the value rounds to zero. For example,
  // 0.0004 with two places gives wPos -3 and wManter -1.
  if (wManter < 0) {
    wInteiro.clear();
    wFracao = QString(wCasas, u'0');
    return;
  }
  // 2.675 with two places keeps "267"; d[3] is '5', so it becomes "268". 9.996 keeps "999", and
  // the carry runs past the first digit: a '1' is prepended and wPos grows, giving "10" and "00".
  // With wManter 0, as for 0.6 with no places, d empties and a digit of 5 or more yields "1".
  if (wManter < int(d.size())) {
    const bool wSobe = d[wManter] >= '5';
    d.resize(wManter);
    if (wSobe) {
      int i = wManter - 1;
      while (i >= 0 && d[i] == '9') d[i--] = '0';
      if (i >= 0) {
        ++d[i];
      } else {
        d.insert(d.begin(), '1');
        ++wPos;
      }
    }
  } else {
    // When there are fewer significant digits than places, zeros pad d so the fraction still gets
    // wCasas digits.
    d.append(wManter - d.size(), '0');
  }
  std::string wI, wF;
  // A value below one puts -wPos zeros between the point and its digits: 0.000012345 with nine
  // places gives wF "000012345".
  if (wPos <= 0) {
    wF = std::string(-wPos, '0') + d;
  } else {
    wI = d.substr(0, wPos);
    wF = d.substr(wPos);
  }
  // Leading zeros of the integer part are dropped, so zero and values below one give an empty
  // wInteiro, and each format's placeholders decide what shows there.
  size_t z = 0;
  while (z < wI.size() && wI[z] == '0') ++z;
  wInteiro = QString::fromLatin1(wI.c_str() + z);
  wFracao = QString::fromLatin1(wF.c_str(), int(wF.size()));
  if (wFracao.size() > wCasas) wFracao.truncate(wCasas);
}

// Uses the same 15-digit form as Digitos, so the exponent agrees with the digits later drawn:
// 99999.99999999999 reports 5, not 4.
int Expoente_Decimal(double w) {  // w > 0; exponent of its 15-digit decimal form
  char wBuf[48];
  Quinze_Digitos(w, wBuf);
  return std::atoi(std::strchr(wBuf, 'e') + 1);
}

// A regional list is used only when it holds all 12 names; m runs from 1 to 12.
QString Nome_Mes(const TRegional_Formato &r, int m, bool wAbrev) {
  const QStringList &l = wAbrev ? r.Meses_Abreviados : r.Meses;
  if (l.size() == 12) return l[m - 1];
  QString n = QString::fromLatin1(cMeses[m - 1]);
  return wAbrev ? n.left(3) : n;
}

// d runs from 0 to 6 in the order of cDias, as Partes_Data computes wSemana.
QString Nome_Dia(const TRegional_Formato &r, int d, bool wAbrev) {
  const QStringList &l = wAbrev ? r.Dias_Abreviados : r.Dias;
  if (l.size() == 7) return l[d];
  QString n = QString::fromLatin1(cDias[d]);
  return wAbrev ? n.left(3) : n;
}

// A number wider than wLargura is kept whole, so elapsed hours of 125 under "[hh]" stay "125".
QString Zeros(qint64 w, int wLargura) { return QString::number(w).rightJustified(wLargura, u'0'); }

}  // namespace

// The flags summarise the tokens so Formatar can pick a path without walking them again.
// Percentuais and Escalas give the power of ten applied before formatting. Casas is the number of
// places after the point, and Casas_Segundo the number of places of a seconds fraction.
struct TFormato_Numero::TSecao {
  std::vector<TToken> Tokens;
  // The [colour] of the section; empty when it names none.
  std::optional<unsigned> Cor;
  bool Tem_Condicao = false;
  QString Operador;
  double Limite = 0;
  bool E_Data = false, Tem_Texto = false, Tem_Geral = false, Tem_Digitos = false;
  bool Agrupar = false, Cientifico = false, Fracao = false, Doze_Horas = false;
  int Percentuais = 0, Escalas = 0, Casas = 0, Casas_Segundo = 0;

  // Operador is the run of '<', '>' and '=' read from a [condition]. Without a condition it is
  // empty and every value is accepted.
  bool Aceita(double v) const {
    if (Operador == u"<") return v < Limite;
    if (Operador == u"<=") return v <= Limite;
    if (Operador == u">") return v > Limite;
    if (Operador == u">=") return v >= Limite;
    if (Operador == u"=") return v == Limite;
    if (Operador == u"<>") return v != Limite;
    return true;
  }
};

namespace {

using TSecao = TFormato_Numero::TSecao;

// Names compare case-insensitively. "ColorN" takes N from 1 to 56, so [Color10] reads entry 17 of
// cPaleta. Any other text is not a colour, and the caller tries it as a condition.
bool Cor_Nomeada(const QString &w, unsigned &wCor) {
  static const struct {
    const char *Nome;
    unsigned Cor;
  } cCores[] = {{"black", 0x000000},   {"blue", 0x0000FF}, {"cyan", 0x00FFFF},  {"green", 0x00FF00},
                {"magenta", 0xFF00FF}, {"red", 0xFF0000},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00}};
  const QString l = w.toLower();
  for (const auto &c : cCores)
    if (l == QLatin1String(c.Nome)) {
      wCor = c.Cor;
      return true;
    }
  if (l.startsWith(u"color")) {
    bool ok = false;
    const int n = l.mid(5).toInt(&ok);
    if (ok && n >= 1 && n <= 56) {
      wCor = cPaleta[n + 7];
      return true;
    }
  }
  return false;
}

// The tests run in order: colour, then condition, then currency, then elapsed-time fields.
// "[>=100]" sets Operador ">=" and Limite 100. A limit that does not parse leaves the section
// without a condition.
void Ler_Colchete(const QString &b, TSecao &s) {
  unsigned wCor = 0;
  if (b.isEmpty()) return;
  if (Cor_Nomeada(b, wCor)) {
    s.Cor = wCor;
    return;
  }
  const QChar c0 = b[0];
  if (c0 == u'<' || c0 == u'>' || c0 == u'=') {
    int i = 1;
    while (i < b.size() && (b[i] == u'<' || b[i] == u'>' || b[i] == u'=')) ++i;
    bool ok = false;
    const double v = b.mid(i).trimmed().toDouble(&ok);
    if (ok) {
      s.Tem_Condicao = true;
      s.Operador = b.left(i);
      s.Limite = v;
    }
    return;
  }
  if (c0 == u'$') {  // [$R$-416]: currency text, then an optional locale id
    // h is the first '-' after the '$'. Without one, the whole rest is currency text, so
    // "[$R$-416]" adds "R$" and "[$R$]" adds the same.
    const int h = b.indexOf(u'-', 1);
    const QString t = b.mid(1, h < 0 ? -1 : h - 1);
    if (!t.isEmpty()) s.Tokens.push_back({TTok::Literal, t});
    return;
  }
  const QString l = b.toLower();
  const QChar c = l[0];
  // Only brackets made of one repeated letter are elapsed fields: "[hh]" gives Decorrido_H with N
  // 2, while "[hm]" adds nothing.
  if ((c == u'h' || c == u'm' || c == u's') && l.count(c) == l.size()) {
    const TTok t = c == u'h' ? TTok::Decorrido_H : c == u'm' ? TTok::Decorrido_M : TTok::Decorrido_S;
    s.Tokens.push_back({t, {}, int(l.size())});
  }
  // anything else ([DBNum1], [natnum], ...) changes nothing we draw
}

// Returns Literal when there is no date token yet. A "." right after a seconds field starts a
// fraction of seconds rather than a decimal point.
TTok Ultimo_Tok_Data(const std::vector<TToken> &t) {
  for (auto i = t.rbegin(); i != t.rend(); ++i)
    if (E_Data_Tok(i->Tipo)) return i->Tipo;
  return TTok::Literal;
}

// The tokens of one section of the format, its brackets read into the section as they come.
void Ler_Tokens(const QString &f, TSecao &s) {
  auto &t = s.Tokens;
  const int n = f.size();
  // Each branch consumes its own characters and leaves i on the last one it used, so the loop's
  // ++i moves past them.
  for (int i = 0; i < n; ++i) {
    const QChar c = f[i];
    const QChar l = c.toLower();
    // An unclosed quote runs to the end of the section.
    if (c == u'"') {
      const int j = f.indexOf(u'"', i + 1);
      t.push_back({TTok::Literal, f.mid(i + 1, j < 0 ? -1 : j - i - 1)});
      i = j < 0 ? n : j;
    } else if (c == u'\\') {
      if (i + 1 < n) t.push_back({TTok::Literal, QString(f[++i])});
    } else if (c == u'_') {
      if (i + 1 < n) ++i;
      t.push_back({TTok::Literal, QStringLiteral(" ")});
    } else if (c == u'*') {
      if (i + 1 < n) t.push_back({TTok::Preencher, {}, 0, f[++i]});
    } else if (c == u'[') {
      // An unclosed bracket ends the section: nothing after it is read.
      const int j = f.indexOf(u']', i + 1);
      if (j < 0) break;
      Ler_Colchete(f.mid(i + 1, j - i - 1), s);
      i = j;
    } else if (f.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
      t.push_back({TTok::Geral});
      s.Tem_Geral = true;
      // Skips the rest of "General". It is matched in any case before the single letters, so its
      // 'e' and 'r' never become tokens of their own.
      i += 6;
    } else if (c == u'0' || c == u'#' || c == u'?') {
      t.push_back({TTok::Digito, {}, 0, c});
    } else if (c == u'.') {
      const TTok u = Ultimo_Tok_Data(t);
      // "ss.00" gives a Fracao_Segundo with N 2 that swallows the zeros; anywhere else the point
      // is a decimal point.
      if ((u == TTok::Segundo || u == TTok::Decorrido_S) && i + 1 < n && f[i + 1] == u'0') {
        int k = 0;
        while (i + 1 < n && f[i + 1] == u'0') ++k, ++i;
        t.push_back({TTok::Fracao_Segundo, {}, k});
      } else {
        t.push_back({TTok::Ponto});
      }
    } else if (c == u',') {
      t.push_back({TTok::Virgula});
    } else if (c == u'%') {
      t.push_back({TTok::Percentual});
    } else if ((c == u'E' || c == u'e') && i + 1 < n && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
      // Only "E+" or "E-" starts an exponent. A lone 'e' falls through to the literal branch at
      // the end.
      t.push_back({TTok::Expoente, {}, f[i + 1] == u'+' ? 1 : 0, c});
      ++i;
    } else if (c == u'/') {
      t.push_back({TTok::Barra});
    } else if (c == u':') {
      t.push_back({TTok::Dois_Pontos});
    } else if (c == u'@') {
      t.push_back({TTok::Texto});
      s.Tem_Texto = true;
    } else if (f.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
      // Texto keeps the marker as written so that the A/P form can reuse its letters' case; N
      // records its length.
      t.push_back({TTok::AMPM, f.mid(i, 5), 5});
      i += 4;
    } else if (f.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
      t.push_back({TTok::AMPM, f.mid(i, 3), 3});
      i += 2;
    } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
      // A run of one date letter makes one field. "yyyy" gives Ano with N 4, while a run of one or
      // two 'y' gives 2. Month or minute runs are capped at 5, days at 4, and hours and seconds at
      // 2.
      int k = 1;
      while (i + 1 < n && f[i + 1].toLower() == l) ++k, ++i;
      if (l == u'y') t.push_back({TTok::Ano, {}, k <= 2 ? 2 : 4});
      if (l == u'm') t.push_back({TTok::Mes_Ou_Minuto, {}, qMin(k, 5)});
      if (l == u'd') t.push_back({TTok::Dia, {}, qMin(k, 4)});
      if (l == u'h') t.push_back({TTok::Hora, {}, qMin(k, 2)});
      if (l == u's') t.push_back({TTok::Segundo, {}, qMin(k, 2)});
    } else if ((l == u'b') && i + 1 < n && (f[i + 1] == u'1' || f[i + 1] == u'2')) {
      ++i;  // calendar switch: ignored
    } else {
      // Any other character, including the digits 1 to 9, is literal text; Formatar_Fracao reads
      // such digits as a fixed denominator.
      t.push_back({TTok::Literal, QString(c)});
    }
  }
}

// A date section: "m" is minutes right after an hour field or right before a seconds field, else the
// month; a 12-hour clock and the places of the seconds' fraction.
void Resolver_Data(TSecao &s) {
  auto &t = s.Tokens;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Tipo != TTok::Mes_Ou_Minuto) continue;
    TTok wAntes = TTok::Literal, wDepois = TTok::Literal;
    // Searches outwards from the "m" for the nearest date token on each side, skipping literals
    // and separators. "h:mm" and "mm:ss" give minutes. "d-mmm-yy" gives a month, since the nearest
    // field before it is a day.
    for (size_t j = i; j-- > 0;)
      if (E_Data_Tok(t[j].Tipo)) {
        wAntes = t[j].Tipo;
        break;
      }
    for (size_t j = i + 1; j < t.size(); ++j)
      if (E_Data_Tok(t[j].Tipo)) {
        wDepois = t[j].Tipo;
        break;
      }
    const bool wMinuto =
        wAntes == TTok::Hora || wAntes == TTok::Decorrido_H || wDepois == TTok::Segundo || wDepois == TTok::Decorrido_S;
    t[i].Tipo = wMinuto ? TTok::Minuto : TTok::Mes;
    // Minutes show at most two digits, while a month keeps N up to 5 for its name forms.
    if (wMinuto) t[i].N = qMin(t[i].N, 2);
  }
  // Any AM/PM token switches every hour field of the section to a 12-hour clock. The last seconds
  // fraction sets the precision, at most three places, that Partes_Data rounds to.
  for (auto &k : t) {
    if (k.Tipo == TTok::AMPM) s.Doze_Horas = true;
    if (k.Tipo == TTok::Fracao_Segundo) s.Casas_Segundo = qMin(k.N, 3);
  }
}

// Commas between placeholders before the point group the digits, commas after the last placeholder
// scale by a thousand each, the others are text; counts the percent signs on the way.
void Resolver_Virgulas(TSecao &s, int wPonto) {
  auto &t = s.Tokens;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Tipo == TTok::Percentual) ++s.Percentuais;
    if (t[i].Tipo != TTok::Virgula) continue;
    bool wAntes = false;
    // wAntes means any placeholder comes earlier in the section. wDepois means the first token
    // after this run of commas is a placeholder.
    for (size_t j = 0; j < i; ++j) wAntes |= t[j].Tipo == TTok::Digito;
    size_t k = i + 1;
    while (k < t.size() && t[k].Tipo == TTok::Virgula) ++k;
    const bool wDepois = k < t.size() && t[k].Tipo == TTok::Digito;
    // In "#,##0.00" the comma lies between placeholders before the point, so it groups. In "0,,"
    // both commas follow the last placeholder, so Escalas becomes 2 and the value is divided by a
    // million. A comma after the point with digits on both sides becomes text.
    if (wAntes && wDepois && (wPonto < 0 || int(i) < wPonto)) {
      s.Agrupar = true;
      t[i] = {TTok::Escala, {}, 0};  // N 0: grouping, draws nothing
    } else if (wAntes && !wDepois) {
      ++s.Escalas;
      t[i] = {TTok::Escala, {}, 1};
    } else {
      t[i] = {TTok::Literal, QStringLiteral(",")};
    }
  }
}

// A number section: the fraction bar needs placeholders on its left, an exponent a placeholder before
// it; commas group or scale; the places after the point.
void Resolver_Numero(TSecao &s) {
  auto &t = s.Tokens;
  int wBarra = -1, wPonto = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    // Only the first "/" directly after a placeholder can be the fraction bar.
    if (t[i].Tipo == TTok::Barra && wBarra < 0 && i > 0 && t[i - 1].Tipo == TTok::Digito) wBarra = int(i);
    if (t[i].Tipo == TTok::Ponto && wPonto < 0) wPonto = int(i);
    if (t[i].Tipo == TTok::Expoente) {
      bool wAntes = false;
      for (size_t j = 0; j < i; ++j) wAntes |= t[j].Tipo == TTok::Digito;
      // An exponent with no placeholder before it becomes a literal such as "E+" or "e-".
      if (wAntes)
        s.Cientifico = true;
      else
        t[i] = {TTok::Literal, QString(t[i].C) + (t[i].N ? u'+' : u'-')};
    }
  }
  // A scientific section never draws a fraction. When there is no fraction, every "/" becomes
  // text.
  s.Fracao = wBarra >= 0 && !s.Cientifico;
  Resolver_Virgulas(s, wPonto);
  if (!s.Fracao)
    for (auto &k : t)
      if (k.Tipo == TTok::Barra) k = {TTok::Literal, QStringLiteral("/")};
  // Counts placeholders between the point and the exponent or the end: "0.00E+00" gives 2, and so
  // does "0.0#".
  if (wPonto >= 0 && !s.Fracao) {
    const int wFim = [&] {
      for (size_t i = wPonto + 1; i < t.size(); ++i)
        if (t[i].Tipo == TTok::Expoente) return int(i);
      return int(t.size());
    }();
    for (int i = wPonto + 1; i < wFim; ++i) s.Casas += t[i].Tipo == TTok::Digito;
  }
}

// A section with any date token is never resolved as a number, so its commas, bars and
// placeholders are drawn as written by Acrescentar_Token_Fixo.
TSecao Ler_Secao(const QString &f) {
  TSecao s;
  Ler_Tokens(f, s);
  for (const auto &k : s.Tokens) {
    if (E_Data_Tok(k.Tipo)) s.E_Data = true;
    if (k.Tipo == TTok::Digito) s.Tem_Digitos = true;
  }
  if (s.E_Data)
    Resolver_Data(s);
  else
    Resolver_Numero(s);
  return s;
}

// Splits on ';' outside quotes and brackets; '\\', '_' and '*' carry the next character along, so
// an escaped ';' stays in its section. There is always at least one part: "0;" gives "0" and an
// empty section.
std::vector<QString> Dividir_Secoes(const QString &c) {
  std::vector<QString> r;
  QString wAtual;
  bool wAspas = false, wColchete = false;
  for (int i = 0; i < c.size(); ++i) {
    const QChar ch = c[i];
    if (wAspas) {
      wAspas = ch != u'"';
    } else if (wColchete) {
      wColchete = ch != u']';
    } else if (ch == u'"') {
      wAspas = true;
    } else if (ch == u'[') {
      wColchete = true;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      wAtual += ch;
      if (i + 1 < c.size()) wAtual += c[++i];
      continue;
    } else if (ch == u';') {
      r.push_back(wAtual);
      wAtual.clear();
      continue;
    }
    wAtual += ch;
  }
  r.push_back(wAtual);
  return r;
}

// Fills the placeholders of t[ini, fim) right to left with the digits d ("" for zero); the leftmost
// placeholder takes the digits left over. Literals stay where they are.
QString Preencher_Inteiro(const std::vector<TToken> &t, int ini, int fim, const QString &d, bool wAgrupar,
                          const TRegional_Formato &r) {
  // wTotal tells the loop which placeholder is the leftmost, the one that takes every leftover
  // digit.
  int wTotal = 0;
  for (int i = ini; i < fim; ++i) wTotal += t[i].Tipo == TTok::Digito;
  QString o;
  int di = int(d.size()) - 1, k = 0, p = 0;
  // k counts digits already written, padding zeros included, and a group separator goes in before
  // every third. For "#,##0" with "1234567", the three rightmost placeholders take 7, 6 and 5, and
  // the leftmost takes the rest, giving "1,234,567" when the separator is a comma.
  auto wDigito = [&](QChar ch) {
    if (wAgrupar && k > 0 && k % 3 == 0) o.prepend(r.Milhar);
    o.prepend(ch);
    ++k;
  };
  // A placeholder with no digit left writes a zero for '0' (counted for grouping), a space for '?'
  // and nothing for '#'. So zero draws "0" under "#,##0" and nothing under "#".
  auto wVazio = [&](QChar wTipo) {
    if (wTipo == u'0')
      wDigito(u'0');
    else if (wTipo == u'?')
      o.prepend(u' ');
  };
  for (int i = fim - 1; i >= ini; --i) {
    const TToken &k1 = t[i];
    switch (k1.Tipo) {
      case TTok::Digito:
        ++p;
        if (p == wTotal) {
          if (di < 0) wVazio(k1.C);
          while (di >= 0) wDigito(d[di--]);
        } else if (di >= 0) {
          wDigito(d[di--]);
        } else {
          wVazio(k1.C);
        }
        break;
      case TTok::Literal:
        o.prepend(k1.Texto);
        break;
      case TTok::Percentual:
        o.prepend(u'%');
        break;
      case TTok::Preencher:
        o.prepend(cMarca_Preenchimento);
        break;
      case TTok::Ponto:
        o.prepend(u'.');
        break;
      case TTok::Barra:
        o.prepend(u'/');
        break;
      case TTok::Dois_Pontos:
        o.prepend(u':');
        break;
      // Grouping and scaling commas (Escala) draw nothing here.
      default:
        break;
    }
  }
  return o;
}

// Decimal placeholders of t[ini, fim) left to right with the digits f (one per placeholder);
// trailing zeros under "#" vanish and under "?" become spaces.
QString Preencher_Decimais(const std::vector<TToken> &t, int ini, int fim, const QString &f) {
  QVarLengthArray<int, 16> wPos;  // a few placeholders: no allocation
  for (int i = ini; i < fim; ++i)
    if (t[i].Tipo == TTok::Digito) wPos.push_back(i);
  // wSaida[j] is the character for the j-th placeholder; a null QChar means nothing is drawn.
  QVarLengthArray<QChar, 16> wSaida(wPos.size());
  bool wCortando = true;
  for (int j = int(wPos.size()) - 1; j >= 0; --j) {
    // Placeholders beyond the digits given read as '0'.
    const QChar d = j < f.size() ? f[j] : u'0';
    const QChar wTipo = t[wPos[j]].C;
    if (wCortando && d == u'0' && wTipo != u'0') {
      wSaida[j] = wTipo == u'?' ? u' ' : QChar();
    } else {
      wCortando = false;
      wSaida[j] = d;
    }
  }
  QString o;
  o.reserve(fim - ini);
  qsizetype j = 0;
  for (int i = ini; i < fim; ++i) {
    const TToken &k = t[i];
    switch (k.Tipo) {
      case TTok::Digito:
        if (!wSaida[j].isNull()) o += wSaida[j];
        ++j;
        break;
      case TTok::Literal:
        o += k.Texto;
        break;
      case TTok::Percentual:
        o += u'%';
        break;
      case TTok::Preencher:
        o += cMarca_Preenchimento;
        break;
      case TTok::Barra:
        o += u'/';
        break;
      case TTok::Dois_Pontos:
        o += u':';
        break;
      default:
        break;
    }
  }
  return o;
}

double Potencia10(int e) {  // whole powers from a table (exact, as pow gives them), the rest by pow
  static constexpr double t[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return e >= 0 && e <= 22 ? t[e] : std::pow(10.0, e);
}

QString Formatar_Cientifico(const TSecao &s, double v, const TRegional_Formato &r) {
  const auto &t = s.Tokens;
  int wPonto = -1, wExp = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    // Only a point before the exponent counts; wFim_Int is where the integer placeholders end.
    if (t[i].Tipo == TTok::Ponto && wPonto < 0 && wExp < 0) wPonto = int(i);
    if (t[i].Tipo == TTok::Expoente && wExp < 0) wExp = int(i);
  }
  const int wFim_Int = wPonto >= 0 ? wPonto : wExp;
  int wInteiros = 0;
  bool wCerquilha = false;
  for (int i = 0; i < wFim_Int; ++i)
    if (t[i].Tipo == TTok::Digito) {
      ++wInteiros;
      wCerquilha |= t[i].C == u'#';
    }
  const int wCasas = s.Casas;
  int e = 0;
  QString wI, wF;
  if (v != 0) {
    const int e10 = Expoente_Decimal(v);
    // g is the number of integer placeholders. With a '#' among several, the exponent is a
    // multiple of g; otherwise the mantissa fills all g integer places. Traces: "##0.0E+0" with
    // 12345 gives e10 4, e 3, mantissa 12.345, drawn "12.3E+3"; "0.00E+00" gives e 4, drawn
    // "1.23E+04".
    const int g = qMax(1, wInteiros);
    if (wCerquilha && wInteiros > 1)
      e = int(std::floor(double(e10) / g)) * g;
    else
      e = e10 - (g - 1);
    Digitos(v / Potencia10(e), wCasas, wI, wF);
    // rounding may carry into one more integer digit (9.99 -> 10.0): move the exponent
    if (wI.size() > g) {
      e += wCerquilha && wInteiros > 1 ? g : 1;
      Digitos(v / Potencia10(e), wCasas, wI, wF);
    }
  } else {
    // Zero keeps exponent 0 and an empty integer part, so "0.00E+00" draws "0.00E+00".
    wF = QString(wCasas, u'0');
  }
  QString o = Preencher_Inteiro(t, 0, wFim_Int, wI, s.Agrupar, r);
  if (wPonto >= 0) o += r.Decimal + Preencher_Decimais(t, wPonto + 1, wExp, wF);
  // The exponent letter keeps the case as written. The sign is '-' for a negative exponent, and
  // '+' only when the code says "E+".
  o += t[wExp].C;
  if (e < 0)
    o += u'-';
  else if (t[wExp].N)
    o += u'+';
  // Exponent digits fill the placeholders after the letter like an integer, so "E+00" pads 4 to
  // "04".
  o += Preencher_Inteiro(t, wExp + 1, int(t.size()), QString::number(std::abs(e)), false, r);
  return o;
}

// Best n/d with d <= wMax for f in [0, 1]: the closest, the smaller denominator on ties.
void Aproximar(double f, qint64 wMax, qint64 &n, qint64 &d) {
  n = 0;
  d = 1;
  double wErro = std::fabs(f);
  // A later denominator replaces the best only when it is closer by more than 1e-12, so ties keep
  // the smaller one; an exact match stops the search.
  for (qint64 k = 1; k <= wMax; ++k) {
    const qint64 m = qint64(std::llround(f * k));
    const double e = std::fabs(f - double(m) / k);
    if (e < wErro - 1e-12) {
      wErro = e;
      n = m;
      d = k;
      if (e == 0) break;
    }
  }
}

QString Formatar_Fracao(const TSecao &s, double v, const TRegional_Formato &r) {
  const auto &t = s.Tokens;
  // Fracao is set only when Resolver_Numero found a bar after a placeholder, so this scan stops on
  // it.
  int b = 0;
  while (t[b].Tipo != TTok::Barra) ++b;
  // The numerator is the run of placeholders directly left of the bar; any placeholder further
  // left makes an integer part.
  int wIni_Num = b;
  while (wIni_Num > 0 && t[wIni_Num - 1].Tipo == TTok::Digito) --wIni_Num;
  bool wTem_Inteiro = false;
  for (int i = 0; i < wIni_Num; ++i) wTem_Inteiro |= t[i].Tipo == TTok::Digito;
  int wFim_Den = b + 1;
  QString wFixo;
  int wCasas_Den = 0;
  bool wSo_Digitos = true;
  // The denominator is the run after the bar of placeholders and single literal digits. wFixo
  // records it with '0' for a '0' placeholder and '?' for the other placeholders, so "# ?/8" gives
  // "8".
  while (wFim_Den < int(t.size())) {
    const TToken &k = t[wFim_Den];
    if (k.Tipo == TTok::Digito) {
      ++wCasas_Den;
      wFixo += k.C == u'0' ? u'0' : u'?';
    } else if (k.Tipo == TTok::Literal && k.Texto.size() == 1 && k.Texto[0].isDigit()) {
      wSo_Digitos = false;
      wFixo += k.Texto;
    } else {
      break;
    }
    ++wFim_Den;
  }
  const bool wDen_Fixo = !wSo_Digitos && !wFixo.contains(u'?');
  double w = wTem_Inteiro ? std::floor(v) : 0;
  const double f = v - w;
  qint64 n = 0, d = 1;
  QString wNumerador;  // set when the numerator is past 64 bits
  if (wDen_Fixo) {
    d = qMax<qint64>(1, wFixo.toLongLong());
    n = std::llround(f * d);
  } else {
    const qint64 wMax = qint64(Potencia10(qMin(qMax(wCasas_Den, 1), 5))) - 1;
    if (wTem_Inteiro) {
      Aproximar(f, wMax, n, d);
    } else {
      // Without an integer part, the whole part goes into the numerator: 1.5 under "?/?" draws
      // "3/2".
      const double wInt = std::floor(v);
      Aproximar(v - wInt, wMax, n, d);
      if (std::fabs(wInt) * double(d) < 9e18)
        n += qint64(wInt) * d;
      else  // the whole part of a huge value: its numerator written from the double
        wNumerador = QString::number(wInt * double(d) + double(n), 'f', 0);
    }
  }
  // A fraction that rounds to a whole carries into the integer part. For example, 2.99 under "#
  // ?/?" approximates to 1/1 and becomes 3 with no fraction.
  if (wTem_Inteiro && n == d) {
    w += 1;
    n = 0;
  }
  QString wI;
  if (wTem_Inteiro) {
    QString wFr;
    Digitos(w, 0, wI, wFr);
  }
  QString o;
  if (wTem_Inteiro) {
    QString wDig = wI;
    // "0" is drawn only when both the integer and the fraction are empty; 0.5 under "# ?/?" leaves
    // the '#' blank and draws " 1/2".
    if (wDig.isEmpty() && n == 0) wDig = QStringLiteral("0");
    o = Preencher_Inteiro(t, 0, wIni_Num, wDig, s.Agrupar, r);
  } else {
    o = Preencher_Inteiro(t, 0, wIni_Num, {}, false, r);
  }
  if (wNumerador.isEmpty()) wNumerador = QString::number(n);
  QString wParte = Preencher_Inteiro(t, wIni_Num, b, wNumerador, false, r) + u'/';
  if (wDen_Fixo) {
    wParte += wFixo;
  } else {
    QString wD = QString::number(d);
    for (int i = b + 1; i < wFim_Den && wD.size() < wCasas_Den; ++i) wD += t[i].C == u'?' ? u' ' : QChar();
    while (wD.size() < wCasas_Den) wD += u' ';
    wParte += wD;
  }
  // The blanks have the width of the fraction, so "# ?/?" draws 3 as "3" followed by spaces.
  if (wTem_Inteiro && n == 0) wParte = QString(wParte.size(), u' ');  // a whole number: no fraction
  o += wParte;
  // After the denominator, only literals and fills are kept.
  for (int i = wFim_Den; i < int(t.size()); ++i) {
    if (t[i].Tipo == TTok::Literal) o += t[i].Texto;
    if (t[i].Tipo == TTok::Preencher) o += cMarca_Preenchimento;
  }
  return o;
}

QString Formatar_Numero(const TSecao &s, double v, const TRegional_Formato &r) {
  const auto &t = s.Tokens;
  // A section without placeholders draws its text, with "General" standing for the value; v has no
  // sign here.
  if (!s.Tem_Digitos) {
    QString o;
    for (const auto &k : t) {
      if (k.Tipo == TTok::Literal)
        o += k.Texto;
      else if (k.Tipo == TTok::Geral)
        o += Formatar_Geral(v, r);
      else if (k.Tipo == TTok::Percentual)
        o += u'%';
      else if (k.Tipo == TTok::Preencher)
        o += cMarca_Preenchimento;
      else if (k.Tipo == TTok::Ponto)
        o += u'.';
      else if (k.Tipo == TTok::Barra)
        o += u'/';
      else if (k.Tipo == TTok::Dois_Pontos)
        o += u':';
    }
    return o;
  }
  // Each percent multiplies by 100 and each scaling comma divides by 1000, applied as one power of
  // ten. "0.0%" turns 0.125 into 12.5, and "0," turns 12345 into 12.345.
  v *= Potencia10(2 * s.Percentuais - 3 * s.Escalas);
  if (s.Cientifico) return Formatar_Cientifico(s, v, r);
  if (s.Fracao) return Formatar_Fracao(s, v, r);
  // Only the first point splits integer from decimal placeholders; Preencher_Decimais draws
  // nothing for a later one.
  int wPonto = -1;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].Tipo == TTok::Ponto) {
      wPonto = int(i);
      break;
    }
  QString wI, wF;
  // Casas sets the rounding: "0" draws 2.5 as "3", and "#,##0.00" draws 1234.5 as "1,234.50".
  Digitos(v, s.Casas, wI, wF);
  if (wPonto < 0) return Preencher_Inteiro(t, 0, int(t.size()), wI, s.Agrupar, r);
  return Preencher_Inteiro(t, 0, wPonto, wI, s.Agrupar, r) + r.Decimal +
         Preencher_Decimais(t, wPonto + 1, int(t.size()), wF);
}

// The fields of a serial date-time at the section's precision of seconds.
struct TPartes_Data {
  // These defaults survive only for serial 60, which Partes_Data leaves untouched; every other
  // serial overwrites the date.
  int wAno = 1900, wMes = 2, wDia = 29, wSemana = 0;
  int wHora = 0, wMin = 0, wSeg = 0;
  qint64 wFrac = 0;       // the fraction of the second, in units of the shown places
  qint64 wSeg_Total = 0;  // whole seconds since serial 0, for elapsed times
};

// Serials before 1900 are the dates they stand for (as the workbook's readers take them), back to year 1;
// an elapsed time is never negative.
bool Data_Fora_Do_Alcance(const TSecao &s, double v, const TRegional_Formato &r) {
  const bool wDecorrido = std::any_of(s.Tokens.begin(), s.Tokens.end(), [](const auto &k) {
    return k.Tipo == TTok::Decorrido_H || k.Tipo == TTok::Decorrido_M || k.Tipo == TTok::Decorrido_S;
  });
  // The test is written negated so that a value comparing false with everything also fails it.
  // Elapsed times start at 0. Other sections accept down to a fixed serial, and both bounds move
  // down by 1462 when r.Data_1904 is set.
  return !(v >= (wDecorrido ? 0.0 : -693593.0 - (r.Data_1904 ? 1462 : 0))) ||
         v >= 2958466.0 + (r.Data_1904 ? -1462 : 0);
}

TPartes_Data Partes_Data(const TSecao &s, double v, const TRegional_Formato &r) {
  TPartes_Data p;
  // 10 to the power of the shown places of seconds: 1, 10, 100 or 1000.
  const qint64 wUnidade = qint64(Potencia10(s.Casas_Segundo));
  // Rounding to the shown precision before splitting makes carries come out right. 0.99999999
  // under "hh:mm:ss" rounds to 86400 seconds, a whole day, and draws 00:00:00 of the next date.
  const qint64 wTotal = std::llround(v * 86400.0 * wUnidade);  // in units of the shown precision
  const qint64 wDia_Unidades = 86400 * wUnidade;
  // This is floor division, so a negative serial lands on an earlier day with a non-negative time:
  // -0.25 gives day -1 and 18:00.
  const qint64 wDias = wTotal >= 0 ? wTotal / wDia_Unidades : -((-wTotal + wDia_Unidades - 1) / wDia_Unidades);
  const qint64 wResto = wTotal - wDias * wDia_Unidades;
  p.wSeg_Total = wTotal / wUnidade;
  p.wFrac = wResto % wUnidade;
  p.wHora = int(wResto / wUnidade / 3600);
  p.wMin = int(wResto / wUnidade / 60 % 60);
  p.wSeg = int(wResto / wUnidade % 60);
  // 1462 is added when r.Data_1904 is set, so both settings share the calendar and weekday code
  // below.
  const qint64 d = wDias + (r.Data_1904 ? 1462 : 0);
  // For positive d the weekday index is (d + 6) % 7, so serial 1 gives 0. At or below zero the C++
  // remainder can be negative, so the index is then taken from the calendar date instead.
  p.wSemana = int((d + 6) % 7);
  if (d != 60) {  // serial 60 is 29 February 1900, which the calendar has not
    // serials 0 to 59 count from 31 December 1899, the others from 30 December 1899
    const QDate q = (d >= 0 && d < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(d);
    p.wAno = q.year();
    p.wMes = q.month();
    p.wDia = q.day();
    // QDate::dayOfWeek runs from 1 (Monday) to 7 (Sunday), so % 7 makes Sunday 0, the indexing of
    // cDias.
    if (d <= 0) p.wSemana = q.dayOfWeek() % 7;
  }
  return p;
}

// Appends a token that is no date or time field (text, separators, placeholders as written); false for
// the fields.
bool Acrescentar_Token_Fixo(QString &o, const TToken &k, const TRegional_Formato &r) {
  // In a date section, '/' and ':' take the regional separators and '.' the regional decimal sign.
  // Commas and placeholders are never resolved in dates, so they draw as written.
  switch (k.Tipo) {
    case TTok::Literal:
      o += k.Texto;
      return true;
    case TTok::Barra:
      o += r.Data;
      return true;
    case TTok::Dois_Pontos:
      o += r.Hora;
      return true;
    case TTok::Ponto:
      o += r.Decimal;
      return true;
    case TTok::Virgula:
    case TTok::Escala:
      o += u',';
      return true;
    case TTok::Digito:
      o += k.C;
      return true;
    case TTok::Percentual:
      o += u'%';
      return true;
    case TTok::Preencher:
      o += cMarca_Preenchimento;
      return true;
    default:
      return false;
  }
}

// Appends a date or time field.
void Acrescentar_Campo_Data(QString &o, const TToken &k, const TSecao &s, const TPartes_Data &p,
                            const TRegional_Formato &r) {
  // For months, N 1 or 2 gives the number padded to N digits, 3 the short name, 4 the full name
  // and 5 its first letter. For days, N 3 or 4 gives the weekday name. For years, N 2 keeps the
  // last two digits.
  switch (k.Tipo) {
    case TTok::Ano:
      o += k.N == 2 ? Zeros(p.wAno % 100, 2) : Zeros(p.wAno, 4);
      break;
    case TTok::Mes:
      if (k.N <= 2)
        o += Zeros(p.wMes, k.N);
      else if (k.N == 3)
        o += Nome_Mes(r, p.wMes, true);
      else if (k.N == 4)
        o += Nome_Mes(r, p.wMes, false);
      else
        o += Nome_Mes(r, p.wMes, false).left(1);
      break;
    case TTok::Dia:
      if (k.N <= 2)
        o += Zeros(p.wDia, k.N);
      else
        o += Nome_Dia(r, p.wSemana, k.N == 3);
      break;
    case TTok::Hora: {
      int h = p.wHora;
      // On the 12-hour clock, hours 0 and 12 draw as 12, and 13 as 1.
      if (s.Doze_Horas) h = h % 12 == 0 ? 12 : h % 12;
      o += Zeros(h, k.N);
      break;
    }
    case TTok::Minuto:
      o += Zeros(p.wMin, k.N);
      break;
    case TTok::Segundo:
      o += Zeros(p.wSeg, k.N);
      break;
    case TTok::Fracao_Segundo:
      // Zeros pads the fraction to the section's places before the field keeps its own count: with
      // Casas_Segundo 2 and wFrac 5, "ss.00" draws ".05".
      o += r.Decimal + Zeros(p.wFrac, s.Casas_Segundo).left(k.N);
      break;
    case TTok::AMPM: {
      const bool wPM = p.wHora >= 12;
      // "AM/PM" always draws upper-case AM or PM, while "A/P" reuses the letters as written, so
      // "a/p" draws "a" or "p".
      if (k.N == 5)
        o += wPM ? QStringLiteral("PM") : QStringLiteral("AM");
      else
        o += wPM ? k.Texto[2] : k.Texto[0];
      break;
    }
    // Elapsed fields are totals, not clock values: 1.5 days under "[h]" draws 36, widening past
    // the letter count as needed.
    case TTok::Decorrido_H:
      o += Zeros(p.wSeg_Total / 3600, k.N);
      break;
    case TTok::Decorrido_M:
      o += Zeros(p.wSeg_Total / 60, k.N);
      break;
    case TTok::Decorrido_S:
      o += Zeros(p.wSeg_Total, k.N);
      break;
    default:
      break;
  }
}

TTexto_Formatado Formatar_Data(const TSecao &s, double v, const TRegional_Formato &r) {
  TTexto_Formatado wR;
  // An out-of-range value gives a single "#" with Cerquilhas set.
  if (Data_Fora_Do_Alcance(s, v, r)) {
    wR.Cerquilhas = true;
    wR.Texto = QStringLiteral("#");
    return wR;
  }
  const TPartes_Data p = Partes_Data(s, v, r);
  QString o;
  for (const auto &k : s.Tokens)
    if (!Acrescentar_Token_Fixo(o, k, r)) Acrescentar_Campo_Data(o, k, s, p, r);
  wR.Texto = o;
  return wR;
}

// Serves text sections, and also wraps a number drawn in General when the only section is "@";
// placeholders and other tokens are ignored.
QString Formatar_Texto(const TSecao &s, const QString &wTexto) {
  QString o;
  for (const auto &k : s.Tokens) {
    if (k.Tipo == TTok::Texto)
      o += wTexto;
    else if (k.Tipo == TTok::Literal)
      o += k.Texto;
    else if (k.Tipo == TTok::Preencher)
      o += cMarca_Preenchimento;
  }
  return o;
}

void Resolver_Preenchimento(TTexto_Formatado &r, const TSecao &s) {
  // The fill character comes from the first "*x" token; text without a marker is left as it is.
  const int p = r.Texto.indexOf(cMarca_Preenchimento);
  if (p >= 0) {
    for (const auto &k : s.Tokens)
      if (k.Tipo == TTok::Preencher) {
        r.Preenchimento = k.C;
        break;
      }
    r.Posicao_Preenchimento = p;
    r.Texto.remove(cMarca_Preenchimento);
  }
}

}  // namespace

TFormato_Numero::TFormato_Numero(const QString &wCodigo) {
  if (wCodigo.trimmed().isEmpty()) {  // no code at all reads as "General"
    wSecoes.push_back(Ler_Secao(QStringLiteral("General")));
    return;
  }
  // Sections past the fourth are ignored. Dividir_Secoes returns at least one part, so wSecoes is
  // never empty, and E_Geral and E_Data may read its first section.
  for (const QString &p : Dividir_Secoes(wCodigo)) {
    if (wSecoes.size() == 4) break;
    wSecoes.push_back(Ler_Secao(p));
  }
}

TFormato_Numero::~TFormato_Numero() = default;

// True when the first section names "General" and has no placeholders.
bool TFormato_Numero::E_Geral() const { return wSecoes[0].Tem_Geral && !wSecoes[0].Tem_Digitos; }

bool TFormato_Numero::E_Data() const { return wSecoes[0].E_Data; }

TTexto_Formatado TFormato_Numero::Formatar(const TValor_Formato &wValor, const TRegional_Formato &r) const {
  TTexto_Formatado wR;
  // Non-numbers never reach the numeric sections: booleans take the regional words, and errors
  // keep their own text.
  switch (wValor.Tipo) {
    case TTipo_Valor::Vazio:
      return wR;
    case TTipo_Valor::Booleano:
      wR.Texto = wValor.Booleano ? r.Verdadeiro : r.Falso;
      return wR;
    case TTipo_Valor::Erro:
      wR.Texto = wValor.Texto;
      return wR;
    case TTipo_Valor::Texto: {
      const TSecao *s = nullptr;
      // A text value uses the fourth section when there are four, otherwise the last section
      // holding "@". With neither, it stays as given and has no colour.
      if (wSecoes.size() == 4)
        s = &wSecoes[3];
      else
        for (const auto &k : wSecoes)
          if (k.Tem_Texto) s = &k;
      if (!s) {
        wR.Texto = wValor.Texto;
        return wR;
      }
      wR.Texto = Formatar_Texto(*s, wValor.Texto);
      wR.Cor = s->Cor;
      Resolver_Preenchimento(wR, *s);
      return wR;
    }
    case TTipo_Valor::Numero:
      break;
  }
  const double v = wValor.Numero;
  // Infinities and NaN draw "#NUM!".
  if (!std::isfinite(v)) {
    wR.Texto = QStringLiteral("#NUM!");
    return wR;
  }
  // Numeric sections: the 4th is for text; a lone "@" section is not numeric either.
  int wNumericas = int(qMin<size_t>(wSecoes.size(), 3));
  while (wNumericas > 1 && wSecoes[wNumericas - 1].Tem_Texto && !wSecoes[wNumericas - 1].Tem_Digitos) --wNumericas;
  // Trailing text-only sections are not numeric: "0.00;@" counts one numeric section, so negatives
  // take the first section with a minus sign. A code of only "@" draws numbers in General inside
  // it, so 12.5 draws "12.5".
  if (wNumericas == 0 || (wNumericas == 1 && wSecoes[0].Tem_Texto && !wSecoes[0].Tem_Digitos && !wSecoes[0].E_Data)) {
    wR.Texto = Formatar_Geral(v, r);
    if (wNumericas == 1) wR.Texto = Formatar_Texto(wSecoes[0], wR.Texto);
    return wR;
  }
  const TSecao *s = nullptr;
  bool wSinal = true;  // the minus sign is drawn in front of the section
  const bool wCondicoes = wSecoes[0].Tem_Condicao || (wNumericas > 1 && wSecoes[1].Tem_Condicao);
  // Without conditions, one section serves every value with a minus sign. With two, negatives use
  // the second and get no sign, so "0;(0)" draws -5 as "(5)". With three, zero uses the third.
  if (!wCondicoes) {
    if (wNumericas == 1 || v > 0 || (wNumericas == 2 && v == 0) || (v == 0 && wNumericas < 3)) {
      s = &wSecoes[0];
    } else if (v < 0) {
      s = &wSecoes[1];
      wSinal = false;
    } else {
      s = &wSecoes[2];
    }
  } else {
    // Called only for the first section, which acts as ">= 0" when it has no condition.
    auto wCond = [&](int i, const char *wOp, double wLim) {
      const TSecao &k = wSecoes[i];
      if (k.Tem_Condicao) return k.Aceita(v);
      TSecao q;
      q.Operador = QString::fromLatin1(wOp);
      q.Limite = wLim;
      return q.Aceita(v);
    };
    if (wCond(0, ">=", 0)) {
      s = &wSecoes[0];
    } else if (wNumericas > 1 && (!wSecoes[1].Tem_Condicao || wSecoes[1].Aceita(v))) {
      // Takes what the first section rejected if it has no condition or its own condition holds.
      // The sign is left off for "=" or for a "<" against a limit of zero or below, so
      // "[>=0]0;[<0](0)" draws -5 as "(5)". Without a condition of its own, the sign shows.
      s = &wSecoes[1];
      // the second section of a "less than zero" rule shows the number without its sign
      wSinal = wSecoes[1].Tem_Condicao && !(wSecoes[1].Operador.startsWith(u'<') && wSecoes[1].Limite <= 0) &&
               wSecoes[1].Operador != u"=";
      if (!wSecoes[1].Tem_Condicao && wSecoes[0].Tem_Condicao) wSinal = true;
      if (!wSecoes[1].Tem_Condicao && !wSecoes[0].Tem_Condicao) wSinal = false;
    } else if (wNumericas > 2) {
      // A third section takes whatever neither of the others took.
      s = &wSecoes[2];
    } else {
      // With two sections and no match, the result is "#" with Cerquilhas set.
      wR.Cerquilhas = true;
      wR.Texto = QStringLiteral("#");
      return wR;
    }
  }
  wR.Cor = s->Cor;
  // Date sections get the signed value, and Data_Fora_Do_Alcance decides which negatives can be
  // drawn.
  if (s->E_Data) {
    TTexto_Formatado d = Formatar_Data(*s, v, r);
    d.Cor = s->Cor;
    Resolver_Preenchimento(d, *s);
    return d;
  }
  const bool wNegativo = v < 0 && wSinal;
  // The magnitude is formatted and the sign put in front afterwards, ahead of any literal, so "$0"
  // draws -5 as "-$5".
  wR.Texto = Formatar_Numero(*s, std::fabs(v), r);
  if (wNegativo) wR.Texto.prepend(u'-');
  Resolver_Preenchimento(wR, *s);
  return wR;
}

QString Formatar_Geral(double v, const TRegional_Formato &r, int wMax) {
  if (!std::isfinite(v)) return QStringLiteral("#NUM!");
  if (v == 0) return QStringLiteral("0");
  // Whole numbers below 10^min(wMax, 15) draw all their digits; other values choose between the
  // two forms below.
  wMax = qMax(wMax, 1);
  const bool wNeg = v < 0;
  const double a = std::fabs(v);
  // a whole number of at most wMax digits (and 15, which a double holds exactly) shows its digits, as the
  // steps below would give them
  if (a < Potencia10(std::min(wMax, 15)) && a == std::floor(a)) {
    const QString d = QString::number(qint64(a));
    return wNeg ? u'-' + d : d;
  }
  const int e = Expoente_Decimal(a);
  // The fixed form keeps the integer digits and as many decimals as fit in wMax with the point,
  // trailing zeros trimmed. It fails when the integer part is wider than wMax or only zeros would
  // remain.
  auto wFixo = [&](bool &ok) {
    const int wInt = qMax(e + 1, 1);
    const int wCasas = qMax(0, wMax - wInt - 1);
    QString i, f;
    Digitos(a, wCasas, i, f);
    while (f.endsWith(u'0')) f.chop(1);
    ok = i.size() <= wMax && !(i.isEmpty() && f.isEmpty());
    return (i.isEmpty() ? QStringLiteral("0") : i) + (f.isEmpty() ? QString() : r.Decimal + f);
  };
  // The scientific form has a mantissa of wMax - 6 decimals (wMax - 7 for three-digit exponents),
  // trailing zeros and a bare point trimmed, then 'E', a sign and at least two exponent digits.
  // With wMax 11, 1.23e15 draws "1.23E+15".
  auto wCient = [&] {
    int wCasas = qMax(0, wMax - ((e <= -100 || e >= 100) ? 7 : 6));
    char wBuf[48];
    std::snprintf(wBuf, sizeof wBuf, "%.*e", wCasas, a);
    QString m = QString::fromLatin1(wBuf);
    const int p = m.indexOf(u'e');
    QString wMant = m.left(p), wExp = m.mid(p + 1);
    if (wMant.contains(u'.')) {
      while (wMant.endsWith(u'0')) wMant.chop(1);
      if (wMant.endsWith(u'.')) wMant.chop(1);
    }
    wMant.replace(u'.', r.Decimal);
    const QChar wSinal = wExp[0] == u'-' ? u'-' : u'+';
    int n = std::abs(wExp.toInt());
    return wMant + u'E' + wSinal + Zeros(n, 2);
  };
  // Counts significant digits up to the last non-zero one and stops at 'E': "0.000012345" and
  // "1.2345E-05" both count 5.
  auto wSignificativos = [](const QString &s) {
    int n = 0;
    bool wInicio = false;
    int wUltimo = 0;
    for (QChar c : s) {
      if (c == u'E') break;
      if (!c.isDigit()) continue;
      if (c != u'0') wInicio = true;
      if (wInicio) {
        ++n;
        if (c != u'0') wUltimo = n;
      }
    }
    return wUltimo;
  };
  QString o;
  bool ok = false;
  // Values below 10^-4 take whichever form keeps more significant digits, fixed on a tie. With
  // wMax 11, 0.000012345 stays fixed, while 1.2345e-8 keeps only "000000012" in fixed form and
  // draws "1.2345E-08".
  if (e >= wMax) {
    o = wCient();
  } else {
    const QString f = wFixo(ok);
    if (!ok) {
      o = wCient();
    } else if (e >= -4) {
      o = f;
    } else {
      const QString c = wCient();
      o = wSignificativos(f) >= wSignificativos(c) ? f : c;
    }
  }
  return wNeg ? u'-' + o : o;
}

QString Codigo_Formato_Interno(int wId, const TRegional_Formato &r) {
  // The currency text is quoted unless it already holds a quote. Ids 14 and 22 follow the regional
  // short date. Unknown ids give an empty code, which TFormato_Numero reads as General.
  const QString m = r.Moeda.contains(u'"') ? r.Moeda : u'"' + r.Moeda + u'"';
  switch (wId) {
    case 0:
      return QStringLiteral("General");
    case 1:
      return QStringLiteral("0");
    case 2:
      return QStringLiteral("0.00");
    case 3:
      return QStringLiteral("#,##0");
    case 4:
      return QStringLiteral("#,##0.00");
    case 5:
      return m + QStringLiteral("#,##0_);(") + m + QStringLiteral("#,##0)");
    case 6:
      return m + QStringLiteral("#,##0_);[Red](") + m + QStringLiteral("#,##0)");
    case 7:
      return m + QStringLiteral("#,##0.00_);(") + m + QStringLiteral("#,##0.00)");
    case 8:
      return m + QStringLiteral("#,##0.00_);[Red](") + m + QStringLiteral("#,##0.00)");
    case 9:
      return QStringLiteral("0%");
    case 10:
      return QStringLiteral("0.00%");
    case 11:
      return QStringLiteral("0.00E+00");
    case 12:
      return QStringLiteral("# ?/?");
    case 13:
      return QStringLiteral("# ?\?/?\?");
    case 14:
      return r.Data_Curta;
    case 15:
      return QStringLiteral("d-mmm-yy");
    case 16:
      return QStringLiteral("d-mmm");
    case 17:
      return QStringLiteral("mmm-yy");
    case 18:
      return QStringLiteral("h:mm AM/PM");
    case 19:
      return QStringLiteral("h:mm:ss AM/PM");
    case 20:
      return QStringLiteral("h:mm");
    case 21:
      return QStringLiteral("h:mm:ss");
    case 22:
      return r.Data_Curta + QStringLiteral(" h:mm");
    case 37:
      return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
      return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
      return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
      return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41:
      return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42:
      return QStringLiteral("_(") + m + QStringLiteral("* #,##0_);_(") + m + QStringLiteral("* \\(#,##0\\);_(") + m +
             QStringLiteral("* \"-\"_);_(@_)");
    case 43:
      return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
    case 44:
      return QStringLiteral("_(") + m + QStringLiteral("* #,##0.00_);_(") + m + QStringLiteral("* \\(#,##0.00\\);_(") +
             m + QStringLiteral("* \"-\"??_);_(@_)");
    case 45:
      return QStringLiteral("mm:ss");
    case 46:
      return QStringLiteral("[h]:mm:ss");
    case 47:
      return QStringLiteral("mmss.0");
    case 48:
      return QStringLiteral("##0.0E+0");
    case 49:
      return QStringLiteral("@");
    default:
      return {};
  }
}

const TFormato_Numero &TCache_Formatos::Obter(const QString &wCodigo) {
  // Each distinct code is parsed once. The format is held through a shared pointer, so the
  // returned reference points at the format itself rather than into the table's storage.
  auto i = wFormatos.find(wCodigo);
  if (i == wFormatos.end()) i = wFormatos.insert(wCodigo, std::make_shared<TFormato_Numero>(wCodigo));
  return *i.value();
}

// Indices outside 0 to 63 give 0x000000, the value cCores gives black.
unsigned Cor_Paleta(int wIndice) { return wIndice >= 0 && wIndice < 64 ? cPaleta[wIndice] : 0x000000; }

}  // namespace wb::render
