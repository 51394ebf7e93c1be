// Records from the lines of PostgreSQL's COPY in text format. The forms read here are the ones the
// server writes with the driver's settings (DateStyle ISO, UTF-8): integers "-123", booleans
// "t"/"f", numbers as the server prints them (read into a double as the driver does), dates
// "YYYY-MM-DD", times "HH:MM:SS[.ffffff]", timestamps "YYYY-MM-DD HH:MM:SS[.ffffff]".
#include "sql/nucleo/kv_Exportacao_PG.h"

#include <QDateTime>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Regional.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Mascara_Data.h"

namespace {

// Server type OIDs (pg_type).
constexpr unsigned cBool = 16, cBytea = 17, cName = 19, cInt8 = 20, cInt2 = 21, cInt4 = 23, cText = 25, cFloat4 = 700,
                   cFloat8 = 701, cBpchar = 1042, cVarchar = 1043, cDate = 1082, cTime = 1083, cTimestamp = 1114,
                   cNumeric = 1700;

enum class TForma { Nada, Texto, Inteiro, Booleano, Numero, Data, Hora, Data_Hora };

bool Forma_Texto(unsigned o) { return o == cText || o == cVarchar || o == cBpchar || o == cName; }
bool Forma_Inteiro(unsigned o) { return o == cInt2 || o == cInt4 || o == cInt8; }
bool Forma_Numero(unsigned o) { return o == cFloat4 || o == cFloat8 || o == cNumeric; }

// The form read for a column of class k and server type wOID; false when it is none read here. A
// column of class none has no piece in the text formats; the page writes an empty cell for bytes.
bool Forma(TClasse_Campo k, unsigned wOID, TFormato_PG wFormato, TForma &f) {
  f = TForma::Nada;
  switch (k) {
    case TClasse_Campo::Nenhuma:
      return wFormato != TFormato_PG::HTML || wOID == cBytea;
    case TClasse_Campo::Texto:
      f = TForma::Texto;
      return Forma_Texto(wOID);
    case TClasse_Campo::Inteiro:
      f = TForma::Inteiro;
      return Forma_Inteiro(wOID);
    case TClasse_Campo::Booleano:
      f = TForma::Booleano;
      return wOID == cBool;
    case TClasse_Campo::Numero:
      f = TForma::Numero;
      return Forma_Numero(wOID);
    case TClasse_Campo::Data:
      f = TForma::Data;
      return wOID == cDate;
    case TClasse_Campo::Hora:
      f = TForma::Hora;
      return wOID == cTime;
    case TClasse_Campo::Data_Hora:
      f = TForma::Data_Hora;
      return wOID == cTimestamp;
  }
  return false;
}

// Text that goes to Windows-1252 and back unchanged.
bool Exato(const QString &s) { return De_Ansi(Para_Ansi(s)) == s; }

// The value the driver gives for the text of a field of the form, through Valor_Do_Campo as the
// cursor hands it on.
QVariant Valor_Driver(TForma f, TTipo_Campo wTipo, unsigned wOID, const char *t, int n) {
  const QString s = QString::fromUtf8(t, n);
  QVariant v;
  switch (f) {
    case TForma::Nada:
      v = wOID == cBytea ? QVariant(QByteArray(t, n)) : QVariant(s);
      break;
    case TForma::Texto:
      v = s;
      break;
    case TForma::Inteiro:
      v = s.toLongLong();
      break;
    case TForma::Booleano:
      v = n > 0 && t[0] == 't';
      break;
    case TForma::Numero:
      v = Decimal_Do_Texto(s);  // as the driver's decimals: a double where it holds them, else the digits
      break;
    case TForma::Data:
    case TForma::Data_Hora: {
      // a text no date holds (infinity, a BC date, a year past 9999) goes on as it is
      const QDateTime d = Ler_Data_Hora(s);
      v = d.isValid() ? QVariant(d) : QVariant(s);
      break;
    }
    case TForma::Hora: {
      const QDateTime d = Ler_Data_Hora(QStringLiteral("1899-12-30 ") + s);
      v = d.isValid() && d.date() == QDate(1899, 12, 30) ? QVariant(d) : QVariant(s);  // 24:00:00 as written
      break;
    }
  }
  return Valor_Do_Campo(v, wTipo);
}

// The record being written.
class TLinha {
 public:
  explicit TLinha(std::string &b) : b_(b) {}
  void Bytes(const char *p, qsizetype n) { b_.append(p, size_t(n)); }
  void Bytes(const QByteArray &p) { b_.append(p.constData(), size_t(p.size())); }
  void Bytes(const std::string &p) { b_.append(p); }
  void Byte(char c) { b_.push_back(c); }
  void Brancos(int n) {
    if (n > 0) b_.append(size_t(n), ' ');
  }

 private:
  std::string &b_;
};

// Digits of a non-negative number, padded with zeros to wDigitos.
char *Digitos(char *p, int v, int wDigitos) {
  if (wDigitos == 2 && v >= 0 && v < 100) {  // the usual fields of a date, at once
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
    return p + 2;
  }
  char b[12];
  int n = 0;
  do {
    b[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int k = n; k < wDigitos; ++k) *p++ = '0';
  while (n > 0) *p++ = b[--n];
  return p;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }
int Ler2(const char *t) { return (t[0] - '0') * 10 + (t[1] - '0'); }

struct TCampos_Data {
  int wAno = 0, wMes = 0, wDia = 0, wHora = 0, wMinuto = 0, wSegundo = 0, wMilis = 0;
};

// "YYYY-MM-DD".
bool Ler_Data(const char *t, int n, TCampos_Data &d) {
  if (n < 10 || !Digito(t[0]) || !Digito(t[1]) || !Digito(t[2]) || !Digito(t[3]) || t[4] != '-' || !Digito(t[5]) ||
      !Digito(t[6]) || t[7] != '-' || !Digito(t[8]) || !Digito(t[9]))
    return false;
  d.wAno = Ler2(t) * 100 + Ler2(t + 2);
  d.wMes = Ler2(t + 5);
  d.wDia = Ler2(t + 8);
  return d.wAno > 0 && QDate::isValid(d.wAno, d.wMes, d.wDia);
}

// "HH:MM:SS[.ffffff]", the whole text; the fraction cut to milliseconds, as the driver's reading
// does, so a fraction stays in its second.
bool Ler_Hora(const char *t, int n, TCampos_Data &d) {
  if (n < 8 || !Digito(t[0]) || !Digito(t[1]) || t[2] != ':' || !Digito(t[3]) || !Digito(t[4]) || t[5] != ':' ||
      !Digito(t[6]) || !Digito(t[7]))
    return false;
  d.wHora = Ler2(t);
  d.wMinuto = Ler2(t + 3);
  d.wSegundo = Ler2(t + 6);
  if (d.wHora > 23 || d.wMinuto > 59 || d.wSegundo > 59) return false;
  d.wMilis = 0;
  if (n == 8) return true;
  if (t[8] != '.' || n == 9 || n > 15) return false;
  int wMicro = 0, k = 9;
  for (; k < n; ++k) {
    if (!Digito(t[k])) return false;
    wMicro = wMicro * 10 + (t[k] - '0');
  }
  for (; k < 15; ++k) wMicro *= 10;
  d.wMilis = wMicro / 1000;
  return true;
}

// The fields of a value of a date form (a time alone on wZero's day).
bool Ler_Campos_Data(TForma f, const char *t, int n, const TCampos_Data &wZero, TCampos_Data &d) {
  switch (f) {
    case TForma::Data:
      return n == 10 && Ler_Data(t, n, d);
    case TForma::Hora:
      d = wZero;
      return Ler_Hora(t, n, d);
    default:
      return n >= 19 && t[10] == ' ' && Ler_Data(t, 10, d) && Ler_Hora(t + 11, n - 11, d);
  }
}

// The characters of Windows-1252's bytes 0x80 to 0x9F, the five it leaves undefined as themselves.
struct TAnsi_Alto {
  std::array<char16_t, 32> wCaracteres{};
  TAnsi_Alto() {
    for (int b = 0; b < 32; ++b) {
      const char c = char(0x80 + b);
      wCaracteres[size_t(b)] = De_Ansi(&c, 1).at(0).unicode();
    }
  }
  // The byte of cp, or 0 when Windows-1252 has none.
  char Byte(char32_t cp) const {
    if (cp >= 0xA0 && cp <= 0xFF) return char(cp);
    for (int b = 0; b < 32; ++b)
      if (wCaracteres[size_t(b)] == cp) return char(0x80 + b);
    return 0;
  }
};

// One character of UTF-8 at t[k] (not ASCII): its code point and length; false when the bytes are
// not a character of the Basic Multilingual Plane in its shortest form.
bool Ler_Utf8(const char *t, qsizetype k, qsizetype n, char32_t &cp, int &wMais) {
  const unsigned char b = static_cast<unsigned char>(t[k]);
  if (b >= 0xC2 && b <= 0xDF) {
    cp = b & 0x1F;
    wMais = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    cp = b & 0x0F;
    wMais = 2;
  } else {
    return false;
  }
  if (k + wMais >= n) return false;
  for (int j = 1; j <= wMais; ++j) {
    const unsigned char c = static_cast<unsigned char>(t[k + j]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  return !(wMais == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)));
}

// UTF-8 into Windows-1252 bytes; false, at the first character Windows-1252 lacks, when there is one.
bool Para_1252(const char *t, qsizetype n, std::string &s) {
  static const TAnsi_Alto cAlto;
  s.clear();
  qsizetype k = 0;
  while (k < n) {
    if (static_cast<unsigned char>(t[k]) < 0x80) {
      s.push_back(t[k++]);
      continue;
    }
    char32_t cp;
    int wMais;
    if (!Ler_Utf8(t, k, n, cp, wMais)) return false;
    const char b = cAlto.Byte(cp);
    if (!b) return false;
    s.push_back(b);
    k += wMais + 1;
  }
  return true;
}

bool So_Ascii(const char *t, qsizetype n) {
  for (qsizetype k = 0; k < n; ++k)
    if (static_cast<unsigned char>(t[k]) >= 0x80) return false;
  return true;
}

// A number mask of one section made only of "#", "0", "," and "." (the masks the text export
// usually has), read as Formatar_Real reads it: the least integer digits, the thousands groups, the
// fraction places and the last "0" among them, the length the result is padded to.
struct TMascara_Numero {
  int wMinimo = 0;
  bool wMilhar = false;
  int wCasas = 0, wCasas_Fixas = 0;
  int wLargura = 0;
};

bool Ler_Mascara_Numero(const QString &m, TMascara_Numero &r) {
  bool wPonto = false, wZero = false;
  int wDepois_Zero = 0;
  for (QChar c : m) {
    switch (c.unicode()) {
      case '0':
      case '#':
        if (wPonto) {
          ++r.wCasas;
          if (c == u'0') r.wCasas_Fixas = r.wCasas;
        } else {
          wZero = wZero || c == u'0';
          if (wZero) ++wDepois_Zero;
        }
        break;
      case '.':
        wPonto = true;
        break;
      case ',':
        r.wMilhar = r.wMilhar || !wPonto;
        break;
      default:
        return false;
    }
  }
  r.wMinimo = wDepois_Zero;
  r.wLargura = int(m.size());
  return true;
}

// The separators a formatter writes: one byte each (0: none).
struct TSeparadores {
  char wDecimal = ',', wMilhar = 0;
};

// A number given by its sign, integer digits (no leading zeros) and fraction digits (as many as
// the mask's places) in the mask: Formatar_Real's text, padded with blanks in front.
void Escrever_Numero(bool wNegativo, std::string_view wInteiros, std::string_view wFracao, const TMascara_Numero &m,
                     TSeparadores s, TLinha &o) {
  char c[64];  // the fraction at least to the last "0" of the mask, without the zeros after it
  size_t f = std::min(wFracao.size(), sizeof c);
  if (f > 0) std::memcpy(c, wFracao.data(), f);
  while (f < size_t(m.wCasas_Fixas)) c[f++] = '0';
  while (f > size_t(m.wCasas_Fixas) && c[f - 1] == '0') --f;
  const bool wZero = wInteiros.empty() && std::string_view(c, f).find_first_not_of('0') == std::string_view::npos;
  char b[160];
  char *w = b;
  const int N = int(std::max<size_t>(wInteiros.size(), size_t(m.wMinimo)));
  const int wZeros = N - int(wInteiros.size());
  if (wNegativo && !wZero) *w++ = '-';
  for (int j = 0; j < N; ++j) {
    *w++ = j < wZeros ? '0' : wInteiros[size_t(j - wZeros)];
    const int wRestantes = N - 1 - j;
    if (m.wMilhar && s.wMilhar && wRestantes > 0 && wRestantes % 3 == 0) *w++ = s.wMilhar;
  }
  if (f > 0) {
    *w++ = s.wDecimal;
    std::memcpy(w, c, f);
    w += f;
  }
  o.Brancos(m.wLargura - int(w - b));
  o.Bytes(b, w - b);
}

// A plain decimal "[-]digits[.digits]" split into sign, integer digits without leading zeros and
// fraction digits without trailing zeros; false for any other text.
bool Ler_Decimal(const char *t, int n, bool &wNegativo, std::string_view &wInteiros, std::string_view &wFracao) {
  wNegativo = n > 0 && t[0] == '-';
  int p = wNegativo ? 1 : 0;
  const int i0 = p;
  while (p < n && Digito(t[p])) ++p;
  if (p == i0 || p - i0 > 40) return false;
  int i = i0;
  while (i < p && t[i] == '0') ++i;
  wInteiros = std::string_view(t + i, size_t(p - i));
  wFracao = {};
  if (p == n) return true;
  if (t[p] != '.' || p + 1 == n) return false;
  int f = n;
  for (int j = p + 1; j < n; ++j)
    if (!Digito(t[j])) return false;
  while (f > p + 1 && t[f - 1] == '0') --f;
  wFracao = std::string_view(t + p + 1, size_t(f - p - 1));
  return true;
}

// |d| as Formatar_Numero's digits at wCasas places: the shortest text that reads back to it when it
// fits the places, else rounded from the binary value. False where the general formatter decides:
// 15 or more integer digits, and a value exactly half-way between two roundings.
bool Digitos_Double(double a, int wCasas, char (&b)[48], std::string_view &wInteiros, std::string_view &wFracao) {
  if (!(a < 1e15)) return false;
  auto e = std::to_chars(b, b + sizeof b, a, std::chars_format::fixed);
  if (e.ec != std::errc()) return false;
  const char *p = static_cast<const char *>(std::memchr(b, '.', size_t(e.ptr - b)));
  if (p && e.ptr - p - 1 > wCasas) {
    if (wCasas > 60) return false;
    const double q = std::ldexp(a, wCasas + 1);  // an odd whole number: exactly half-way
    if (q == std::floor(q) && std::fmod(q, 2.0) == 1.0) return false;
    e = std::to_chars(b, b + sizeof b, a, std::chars_format::fixed, wCasas);
    if (e.ec != std::errc()) return false;
    p = static_cast<const char *>(std::memchr(b, '.', size_t(e.ptr - b)));
  }
  const char *f = p ? p : e.ptr;
  const char *i = b;
  while (i < f && *i == '0') ++i;
  wInteiros = std::string_view(i, size_t(f - i));
  wFracao = p ? std::string_view(p + 1, size_t(e.ptr - p - 1)) : std::string_view();
  return true;
}

// Decimal_Normal's text of a plain decimal: no sign, no trailing fraction zeros, no leading zeros.
std::string_view Normal(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.find('.') != std::string_view::npos) {
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  }
  size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0' && s[i + 1] != '.') ++i;
  return s.substr(i);
}

// Whether the driver's reading of a numeric's plain digits gives a double (Decimal_Do_Texto: the
// double's shortest text is the same decimal) rather than the digits; false also where that is not
// decided here (past 15 integer digits).
bool Decimal_E_Double(const char *t, int n, double &d, bool &wDecidido) {
  wDecidido = false;
  const auto r = std::from_chars(t, t + n, d);
  if (r.ec != std::errc() || r.ptr != t + n || !(std::fabs(d) < 1e15)) return false;
  char b[48];
  const auto e = std::to_chars(b, b + sizeof b, std::fabs(d), std::chars_format::fixed);
  if (e.ec != std::errc()) return false;
  wDecidido = true;
  return Normal(std::string_view(b, size_t(e.ptr - b))) == Normal(std::string_view(t, size_t(n)));
}

// The date mask of a column as bytes: literals and separators already in Windows-1252.
struct TPeca_Bytes {
  TCodigo wCodigo;
  int wDigitos;
  QByteArray wTexto;
};

struct TColuna_PG {
  TForma wForma = TForma::Nada;
  TClasse_Campo wClasse = TClasse_Campo::Nenhuma;
  TTipo_Campo wTipo = TTipo_Campo::Desconhecido;
  unsigned wOID = 0;
  QString wNome;
  QString wMascara;           // date classes
  QList<TPeca_Bytes> wPecas;  // its pieces
  bool wNumerica = true;      // no month or day names: written here
  int wLargura = 0;           // TXT
  TMascara_Numero wNumero;    // TXT integers and numbers
};

}  // namespace

void Sem_Escapes_Copia(const char *t, int n, std::string &s) {
  s.clear();
  for (int i = 0; i < n; ++i) {
    if (t[i] != '\\' || i + 1 == n) {
      s.push_back(t[i]);
      continue;
    }
    const char c = t[++i];
    switch (c) {
      case 'b':
        s.push_back('\b');
        break;
      case 'f':
        s.push_back('\f');
        break;
      case 'n':
        s.push_back('\n');
        break;
      case 'r':
        s.push_back('\r');
        break;
      case 't':
        s.push_back('\t');
        break;
      case 'v':
        s.push_back('\v');
        break;
      case 'x':
        if (i + 1 < n && std::isxdigit(static_cast<unsigned char>(t[i + 1]))) {
          int v = 0;
          for (int k = 0; k < 2 && i + 1 < n && std::isxdigit(static_cast<unsigned char>(t[i + 1])); ++k) {
            const char h = t[++i];
            v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          s.push_back(char(v));
        } else {
          s.push_back(c);
        }
        break;
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0';
          for (int k = 0; k < 2 && i + 1 < n && t[i + 1] >= '0' && t[i + 1] <= '7'; ++k) v = v * 8 + (t[++i] - '0');
          s.push_back(char(v));
        } else {
          s.push_back(c);
        }
    }
  }
}

struct TTexto_PG::TDados {
  TFormato_PG wFormato = TFormato_PG::CSV;
  QList<TColuna_PG> wColunas;
  TPeca_Geral wGeral;
  TAvisos_Exportacao *wAvisos = nullptr;
  QByteArray wSep, wAspas;
  char wDecimal = ',';                                  // the regional decimal separator
  TSeparadores wSep_TXT;                                // the text export's number separators
  TCampos_Data wZero;                                   // the day a time alone is given
  mutable std::string wTemp;                            // a piece being put together
  mutable std::string wCampo;                           // a field without COPY's escapes
  mutable QList<std::pair<const char *, int>> wCampos;  // the fields of a line (nullptr: NULL)

  // The general writer's bytes for the value; a text Windows-1252 lacks is named to the user.
  void Geral(int i, const char *t, int n, TLinha &o) const {
    const TColuna_PG &c = wColunas[i];
    const QVariant v = Valor_Driver(c.wForma, c.wTipo, c.wOID, t, n);
    if (wAvisos && c.wForma == TForma::Texto && !Exato(v.toString()))
      wAvisos->Anotar(TAvisos_Exportacao::Fora_Do_Windows_1252, c.wNome);
    o.Bytes(wGeral(i, v));
  }

  // ---- CSV

  void Entre_Aspas(const char *t, qsizetype n, TLinha &o) const {
    if (wAspas.isEmpty()) {
      o.Bytes(t, n);
      return;
    }
    o.Bytes(wAspas);
    const qsizetype q = wAspas.size();
    const char *f = t + n;
    while (t < f) {
      const char *a = q == 1 ? static_cast<const char *>(std::memchr(t, wAspas[0], size_t(f - t)))
                             : static_cast<const char *>(memmem(t, size_t(f - t), wAspas.constData(), size_t(q)));
      if (!a) break;
      o.Bytes(t, a + q - t);
      o.Bytes(wAspas);
      t = a + q;
    }
    o.Bytes(t, f - t);
    o.Bytes(wAspas);
  }

  // A number or date whose text holds the field separator is enclosed.
  void Protegido(const char *t, qsizetype n, TLinha &o) const {
    if (!wSep.isEmpty() && memmem(t, size_t(n), wSep.constData(), size_t(wSep.size())))
      Entre_Aspas(t, n, o);
    else
      o.Bytes(t, n);
  }

  void Texto_CSV(int i, const char *t, int n, TLinha &o) const {
    if (So_Ascii(t, n)) return Entre_Aspas(t, n, o);
    // a character outside Windows-1252 goes through the general writer, which writes "?" for it
    if (!Para_1252(t, n, wTemp)) return Geral(i, t, n, o);
    Entre_Aspas(wTemp.data(), qsizetype(wTemp.size()), o);
  }

  static bool E_Inteiro(const char *t, int n) {
    const int k = n > 0 && t[0] == '-' ? 1 : 0;
    if (n == k || n > 20) return false;
    for (int j = k; j < n; ++j)
      if (!Digito(t[j])) return false;
    return true;
  }

  void Inteiro_CSV(int i, const char *t, int n, TLinha &o) const {
    if (!E_Inteiro(t, n)) return Geral(i, t, n, o);
    Protegido(t, n, o);
  }

  // The server's own digits, where the double read from them prints back as the same digits at 11
  // places: a plain decimal of at most 11 places whose integer part is below 2^16 (the double is
  // then within 2^-38 of it), or one that the double holds exactly.
  bool Digitos_Diretos(const char *t, int n, TLinha &o) const {
    const int k = n > 0 && t[0] == '-' ? 1 : 0;
    int p = k;
    quint64 wInteiro = 0;
    while (p < n && Digito(t[p])) wInteiro = wInteiro * 10 + quint64(t[p++] - '0');
    const int wDigitos = p - k;
    if (wDigitos == 0 || wDigitos > 15 || (wDigitos > 1 && t[k] == '0')) return false;
    int wCasas = 0;
    quint64 wFracao = 0;
    if (p < n) {
      if (t[p] != '.') return false;
      wCasas = n - p - 1;
      if (wCasas == 0 || wCasas > 11) return false;
      for (int j = p + 1; j < n; ++j) {
        if (!Digito(t[j])) return false;
        wFracao = wFracao * 10 + quint64(t[j] - '0');
      }
    }
    if (wInteiro >= 65536) {
      // exact when wFracao / 10^wCasas = (wFracao / 5^wCasas) / 2^wCasas fits the 53 bits
      quint64 wCinco = 1;
      for (int j = 0; j < wCasas; ++j) wCinco *= 5;
      if (wFracao % wCinco != 0) return false;
      if ((wInteiro << wCasas) + wFracao / wCinco >= (quint64(1) << 53)) return false;
    }
    int f = n;
    if (wCasas > 0)
      while (f > p + 1 && t[f - 1] == '0') --f;
    const bool wTem_Fracao = wCasas > 0 && f > p + 1;
    char s[48];
    char *w = s;
    if (k && (wInteiro != 0 || wTem_Fracao)) *w++ = '-';
    std::memcpy(w, t + k, size_t(wDigitos));
    w += wDigitos;
    if (wTem_Fracao) {
      *w++ = wDecimal;
      std::memcpy(w, t + p + 1, size_t(f - p - 1));
      w += f - p - 1;
    }
    Protegido(s, w - s, o);
    return true;
  }

  // As Formatar_Numero with "###############0.###########": all the integer digits, the fraction
  // to 11 places without its trailing zeros, "-" unless it rounds to zero.
  void Numero_CSV(int i, const char *t, int n, TLinha &o) const {
    if (Digitos_Diretos(t, n, o)) return;
    double d;
    const auto r = std::from_chars(t, t + n, d);
    if (r.ec != std::errc() || r.ptr != t + n) return Geral(i, t, n, o);
    if (std::isnan(d)) return Protegido("NAN", 3, o);
    if (std::isinf(d)) return d < 0 ? Protegido("-INF", 4, o) : Protegido("INF", 3, o);
    // a decimal whose digits a double would change: the general formatter decides
    if (wColunas[i].wOID == cNumeric) return Geral(i, t, n, o);
    char b[48];
    std::string_view wInteiros, wFracao;
    if (!Digitos_Double(std::fabs(d), 11, b, wInteiros, wFracao)) return Geral(i, t, n, o);
    static const TMascara_Numero cMascara{1, false, 11, 0, 0};
    std::string &s = wTemp;
    s.clear();
    TLinha x(s);
    Escrever_Numero(d < 0, wInteiros, wFracao, cMascara, {wDecimal, 0}, x);
    Protegido(s.data(), qsizetype(s.size()), o);
  }

  // ---- dates, in a column's mask

  // The value in the column's mask into wTemp; false where the general writer decides.
  bool Data_Na_Mascara(const TColuna_PG &c, const char *t, int n) const {
    TCampos_Data d;
    if (!Ler_Campos_Data(c.wForma, t, n, wZero, d)) return false;
    wTemp.clear();
    if (!c.wNumerica) {
      const QDateTime x =
          Data_Hora_Civil(QDate(d.wAno, d.wMes, d.wDia), QTime(d.wHora, d.wMinuto, d.wSegundo, d.wMilis));
      const QByteArray b = Para_Ansi(Formatar_Data_Hora(x, c.wMascara));
      wTemp.append(b.constData(), size_t(b.size()));
      return true;
    }
    for (const TPeca_Bytes &p : c.wPecas) Peca_Data(p, d);
    return true;
  }

  void Peca_Data(const TPeca_Bytes &p, const TCampos_Data &d) const {
    char b[16];
    char *w = b;
    switch (p.wCodigo) {
      case TCodigo::Literal:
      case TCodigo::Sep_Data:
      case TCodigo::Sep_Hora:
        wTemp.append(p.wTexto.constData(), size_t(p.wTexto.size()));
        return;
      case TCodigo::Ano2:
        w = Digitos(b, d.wAno % 100, 2);
        break;
      case TCodigo::Ano4:
        w = Digitos(b, d.wAno, 4);
        break;
      case TCodigo::Mes:
        w = Digitos(b, d.wMes, p.wDigitos);
        break;
      case TCodigo::Dia:
        w = Digitos(b, d.wDia, p.wDigitos);
        break;
      case TCodigo::Hora:
        w = Digitos(b, d.wHora, p.wDigitos);
        break;
      case TCodigo::Minuto:
        w = Digitos(b, d.wMinuto, p.wDigitos);
        break;
      case TCodigo::Segundo:
        w = Digitos(b, d.wSegundo, p.wDigitos);
        break;
      case TCodigo::Milissegundo:
        w = Digitos(b, d.wMilis, p.wDigitos);
        break;
      case TCodigo::Mes_Curto:
      case TCodigo::Mes_Longo:
      case TCodigo::Dia_Curto:
      case TCodigo::Dia_Longo:
        break;  // not in a numeric mask
    }
    wTemp.append(b, size_t(w - b));
  }

  void Data_CSV(int i, const char *t, int n, TLinha &o) const {
    if (!Data_Na_Mascara(wColunas[i], t, n)) return Geral(i, t, n, o);
    Protegido(wTemp.data(), qsizetype(wTemp.size()), o);
  }

  void Peca_CSV(int i, const char *t, int n, TLinha &o) const {
    switch (wColunas[i].wForma) {
      case TForma::Texto:
        return Texto_CSV(i, t, n, o);
      case TForma::Inteiro:
        return Inteiro_CSV(i, t, n, o);
      case TForma::Booleano:
        return n > 0 && t[0] == 't' ? o.Bytes("TRUE", 4) : o.Bytes("FALSE", 5);
      case TForma::Numero:
        return Numero_CSV(i, t, n, o);
      case TForma::Data:
      case TForma::Hora:
      case TForma::Data_Hora:
        return Data_CSV(i, t, n, o);
      case TForma::Nada:
        break;
    }
  }

  // ---- fixed-width text

  // A text on its record's line (CR LF, CR and LF one blank each), cut or padded to the width; a
  // memo (width 0) whole.
  void Texto_TXT(int i, const char *t, int n, TLinha &o) const {
    const int wLargura = wColunas[i].wLargura;
    if (So_Ascii(t, n) && !std::memchr(t, '\r', size_t(n)) && !std::memchr(t, '\n', size_t(n))) {
      const int k = wLargura == 0 ? n : std::min(n, wLargura);  // already on one line and one byte a character
      o.Bytes(t, k);
      if (wLargura > 0) o.Brancos(wLargura - k);
      return;
    }
    if (!Para_1252(t, n, wTemp)) return Geral(i, t, n, o);
    int wEscritos = 0;
    for (size_t k = 0; k < wTemp.size() && (wLargura == 0 || wEscritos < wLargura); ++k, ++wEscritos) {
      const char c = wTemp[k];
      if (c == '\r' && k + 1 < wTemp.size() && wTemp[k + 1] == '\n') ++k;
      o.Byte(c == '\r' || c == '\n' ? ' ' : c);
    }
    if (wLargura > 0) o.Brancos(wLargura - wEscritos);
  }

  void Inteiro_TXT(int i, const char *t, int n, TLinha &o) const {
    bool wNegativo;
    std::string_view wInteiros, wFracao;
    if (!E_Inteiro(t, n) || !Ler_Decimal(t, n, wNegativo, wInteiros, wFracao)) return Geral(i, t, n, o);
    Escrever_Numero(wNegativo, wInteiros, {}, wColunas[i].wNumero, wSep_TXT, o);
  }

  // A numeric's digits as they stand when they fit the mask's places (the driver's double, where it
  // holds them, has the same shortest digits); a double's as Formatar_Real makes them.
  void Numero_TXT(int i, const char *t, int n, TLinha &o) const {
    const TColuna_PG &c = wColunas[i];
    bool wNegativo;
    std::string_view wInteiros, wFracao;
    char b[48];
    if (c.wOID == cNumeric) {
      if (!Ler_Decimal(t, n, wNegativo, wInteiros, wFracao) || int(wFracao.size()) > c.wNumero.wCasas)
        return Geral(i, t, n, o);
    } else {
      double d;
      const auto r = std::from_chars(t, t + n, d);
      if (r.ec != std::errc() || r.ptr != t + n ||
          !Digitos_Double(std::fabs(d), c.wNumero.wCasas, b, wInteiros, wFracao))
        return Geral(i, t, n, o);
      wNegativo = d < 0;
    }
    Escrever_Numero(wNegativo, wInteiros, wFracao, c.wNumero, wSep_TXT, o);
  }

  void Data_TXT(int i, const char *t, int n, TLinha &o) const {
    if (!Data_Na_Mascara(wColunas[i], t, n)) return Geral(i, t, n, o);
    o.Bytes(wTemp);
  }

  void Peca_TXT(int i, const char *t, int n, TLinha &o) const {
    switch (wColunas[i].wForma) {
      case TForma::Texto:
        return Texto_TXT(i, t, n, o);
      case TForma::Inteiro:
        return Inteiro_TXT(i, t, n, o);
      case TForma::Booleano:
        return o.Bytes(n > 0 && t[0] == 't' ? "TRUE " : "FALSE", 5);
      case TForma::Numero:
        return Numero_TXT(i, t, n, o);
      case TForma::Data:
      case TForma::Hora:
      case TForma::Data_Hora:
        return Data_TXT(i, t, n, o);
      case TForma::Nada:
        break;
    }
  }

  // ---- the page

  static constexpr std::string_view cCelula = "<td>", cCelula_Numero = "<td class=\"n\">", cFim = "</td>";

  // A text HTML-escaped, its UTF-8 as the server sent it; false for a byte-order mark, which the
  // driver's text may not keep.
  static bool Escapar(const char *t, int n, TLinha &o) {
    int k0 = 0;
    for (int k = 0; k < n; ++k) {
      const char c = t[k];
      const char *e;
      switch (c) {
        case '&':
          e = "&amp;";
          break;
        case '<':
          e = "&lt;";
          break;
        case '>':
          e = "&gt;";
          break;
        case '"':
          e = "&quot;";
          break;
        case '\'':
          e = "&#39;";
          break;
        case '\n':
          e = "<br>";
          break;
        case '\r':
          e = "";
          break;
        case '\xEF':
          if (k + 2 < n && t[k + 1] == '\xBB' && t[k + 2] == '\xBF') return false;
          continue;
        default:
          continue;
      }
      o.Bytes(t + k0, k - k0);
      o.Bytes(e, qsizetype(std::strlen(e)));
      k0 = k + 1;
    }
    o.Bytes(t + k0, n - k0);
    return true;
  }

  void Celula(std::string_view wAbre, const char *t, qsizetype n, TLinha &o) const {
    o.Bytes(wAbre.data(), qsizetype(wAbre.size()));
    o.Bytes(t, n);
    o.Bytes(cFim.data(), qsizetype(cFim.size()));
  }

  void Texto_HTML(int i, const char *t, int n, TLinha &o) const {
    std::string &s = wTemp;
    s.clear();
    TLinha x(s);
    if (!Escapar(t, n, x)) return Geral(i, t, n, o);
    Celula(cCelula, s.data(), qsizetype(s.size()), o);
  }

  void Inteiro_HTML(int i, const char *t, int n, TLinha &o) const {
    if (!E_Inteiro(t, n) || (n > 1 && t[0] == '0') || (n > 2 && t[0] == '-' && t[1] == '0')) return Geral(i, t, n, o);
    Celula(cCelula_Numero, t, n, o);
  }

  // A numeric the driver keeps as digits goes as they stand; a double as Formatar_Numero writes it
  // with "0.##########".
  // The page's "0.##########" over a number's sign and digits.
  void Numero_Na_Celula(bool wNegativo, std::string_view wInteiros, std::string_view wFracao, TLinha &o) const {
    static const TMascara_Numero cMascara{1, false, 10, 0, 0};
    std::string &s = wTemp;
    s.clear();
    TLinha x(s);
    Escrever_Numero(wNegativo, wInteiros, wFracao, cMascara, {wDecimal, 0}, x);
    Celula(cCelula_Numero, s.data(), qsizetype(s.size()), o);
  }

  // A numeric of at most 15 significant digits, 15 of them whole and 10 places: the driver's double
  // holds it, and that double's shortest text is these digits, within the page's places.
  bool Decimal_Curto_HTML(const char *t, int n, TLinha &o) const {
    bool wNegativo;
    std::string_view wInteiros, wFracao;
    if (!Ler_Decimal(t, n, wNegativo, wInteiros, wFracao) || wInteiros.size() > 15 || wFracao.size() > 10) return false;
    const size_t wSignificativos = wInteiros.empty()
                                       ? wFracao.size() - std::min(wFracao.find_first_not_of('0'), wFracao.size())
                                       : wInteiros.size() + wFracao.size();
    if (wSignificativos > 15) return false;
    Numero_Na_Celula(wNegativo, wInteiros, wFracao, o);
    return true;
  }

  void Numero_HTML(int i, const char *t, int n, TLinha &o) const {
    double d;
    if (wColunas[i].wOID == cNumeric) {
      if (Decimal_Curto_HTML(t, n, o)) return;
      bool wDecidido;
      const bool wDouble = Decimal_E_Double(t, n, d, wDecidido);
      if (!wDecidido) return Geral(i, t, n, o);
      if (!wDouble) return Digitos_HTML(t, n, o);
    } else {
      const auto r = std::from_chars(t, t + n, d);
      if (r.ec != std::errc() || r.ptr != t + n) return Geral(i, t, n, o);
    }
    char b[48];
    std::string_view wInteiros, wFracao;
    if (!Digitos_Double(std::fabs(d), 10, b, wInteiros, wFracao)) return Geral(i, t, n, o);
    Numero_Na_Celula(d < 0, wInteiros, wFracao, o);
  }

  void Digitos_HTML(const char *t, int n, TLinha &o) const {
    wTemp.assign(t, size_t(n));
    for (char &c : wTemp)
      if (c == '.') c = wDecimal;
    Celula(cCelula_Numero, wTemp.data(), qsizetype(wTemp.size()), o);
  }

  // Dates as the workbook shows them: dd/MM/yyyy, HH:mm:ss, dd/MM/yyyy HH:mm.
  void Data_HTML(int i, const char *t, int n, TLinha &o) const {
    const TForma f = wColunas[i].wForma;
    TCampos_Data d;
    if (!Ler_Campos_Data(f, t, n, wZero, d)) return Geral(i, t, n, o);
    char b[24];
    char *w = b;
    if (f != TForma::Hora) {
      w = Digitos(w, d.wDia, 2);
      *w++ = '/';
      w = Digitos(w, d.wMes, 2);
      *w++ = '/';
      w = Digitos(w, d.wAno, 4);
      if (f == TForma::Data_Hora) *w++ = ' ';
    }
    if (f != TForma::Data) {
      w = Digitos(w, d.wHora, 2);
      *w++ = ':';
      w = Digitos(w, d.wMinuto, 2);
      if (f == TForma::Hora) {
        *w++ = ':';
        w = Digitos(w, d.wSegundo, 2);
      }
    }
    Celula(cCelula_Numero, b, w - b, o);
  }

  void Peca_HTML(int i, const char *t, int n, TLinha &o) const {
    switch (wColunas[i].wForma) {
      case TForma::Texto:
        return Texto_HTML(i, t, n, o);
      case TForma::Inteiro:
        return Inteiro_HTML(i, t, n, o);
      case TForma::Booleano:
        return n > 0 && t[0] == 't' ? Celula(cCelula, "TRUE", 4, o) : Celula(cCelula, "FALSE", 5, o);
      case TForma::Numero:
        return Numero_HTML(i, t, n, o);
      case TForma::Data:
      case TForma::Hora:
      case TForma::Data_Hora:
        return Data_HTML(i, t, n, o);
      case TForma::Nada:
        return Celula(cCelula, "", 0, o);  // bytes: an empty cell
    }
  }

  // ---- the record

  // The fields of a COPY line into wCampos; false when they are not one per column.
  bool Separar(const char *wDados, int wTamanho) const {
    wCampos.resize(0);
    const char *p = wDados, *f = wDados + wTamanho;
    for (;;) {
      const char *t = static_cast<const char *>(std::memchr(p, '\t', size_t(f - p)));
      const char *e = t ? t : f;
      if (e - p == 2 && p[0] == '\\' && p[1] == 'N')
        wCampos.append({nullptr, 0});
      else
        wCampos.append({p, int(e - p)});
      if (!t) break;
      p = t + 1;
    }
    return wCampos.size() == wColunas.size();
  }

  // A NULL: an empty piece in the CSV, blanks to the width in the text, an empty cell in the page.
  void Nulo(int i, TLinha &o) const {
    if (wFormato == TFormato_PG::TXT) o.Brancos(wColunas[i].wLargura);
    if (wFormato == TFormato_PG::HTML) Celula(cCelula, "", 0, o);
  }

  void Valor(int i, const char *t, int n, bool wEscapes, TLinha &o) const {
    if (wEscapes && std::memchr(t, '\\', size_t(n))) {
      Sem_Escapes_Copia(t, n, wCampo);
      t = wCampo.data();
      n = int(wCampo.size());
    }
    switch (wFormato) {
      case TFormato_PG::CSV:
        return Peca_CSV(i, t, n, o);
      case TFormato_PG::TXT:
        return Peca_TXT(i, t, n, o);
      case TFormato_PG::HTML:
        return Peca_HTML(i, t, n, o);
    }
  }

  void Linha(const QList<std::pair<const char *, int>> &wValores, bool wEscapes, TLinha &o) const {
    const QByteArray &wSeparador = wSep;
    if (wFormato == TFormato_PG::HTML) o.Bytes("<tr>", 4);
    for (int i = 0; i < wColunas.size(); ++i) {
      // the text formats write no piece, and no separator, for a column of class none
      if (wFormato != TFormato_PG::HTML && wColunas[i].wClasse == TClasse_Campo::Nenhuma) continue;
      if (i > 0 && wFormato != TFormato_PG::HTML) o.Bytes(wSeparador);
      const auto [t, n] = wValores[i];
      if (!t)
        Nulo(i, o);
      else
        Valor(i, t, n, wEscapes, o);
    }
  }
};

namespace {

// The date mask of a column as byte pieces; false (wNumerica) when it names months or days.
QList<TPeca_Bytes> Pecas_Data(const QString &wMascara, const QByteArray &wSep_Data, const QByteArray &wSep_Hora,
                              bool &wNumerica) {
  QList<TPeca_Bytes> r;
  wNumerica = true;
  for (const TPeca_Data &x : Mascara_Data(wMascara)) {
    TPeca_Bytes b{x.wCodigo, x.wDigitos, {}};
    switch (x.wCodigo) {
      case TCodigo::Literal:
        b.wTexto = Para_Ansi(x.wTexto);
        break;
      case TCodigo::Sep_Data:
        b.wTexto = wSep_Data.repeated(x.wDigitos);
        break;
      case TCodigo::Sep_Hora:
        b.wTexto = wSep_Hora.repeated(x.wDigitos);
        break;
      case TCodigo::Mes_Curto:
      case TCodigo::Mes_Longo:
      case TCodigo::Dia_Curto:
      case TCodigo::Dia_Longo:
        wNumerica = false;
        break;
      default:
        break;
    }
    r.append(b);
  }
  return r;
}

const QString &Mascara_Da_Forma(TForma f, TFormato_PG wFormato, const TMascaras &m) {
  const bool c = wFormato == TFormato_PG::CSV;
  if (f == TForma::Data) return c ? m.wCSV_Data : m.wTXT_Data;
  if (f == TForma::Hora) return c ? m.wCSV_Hora : m.wTXT_Hora;
  return c ? m.wCSV_Data_Hora : m.wTXT_Data_Hora;
}

// The texts the format writes in Windows-1252 hold only characters it has; the page's decimal
// separator is one character HTML needs not escape.
bool Separadores_Aceitos(const TTexto_PG::TOpcoes &o) {
  const TMascaras &m = o.wMascaras;
  const TRegional &r = Regional();
  QStringList s{QString(r.wSeparador_Decimal)};
  if (o.wFormato == TFormato_PG::CSV)
    s << m.wCSV_Sep_Campos << m.wCSV_Sep_Textos << m.wCSV_Data << m.wCSV_Hora << m.wCSV_Data_Hora;
  if (o.wFormato == TFormato_PG::TXT)
    s << m.wTXT_Sep_Campos << m.wTXT_Data << m.wTXT_Hora << m.wTXT_Data_Hora << m.wTXT_Decimal.left(1)
      << m.wTXT_Milhar.left(1);
  if (o.wFormato != TFormato_PG::HTML) s << QString(r.wSeparador_Data) << QString(r.wSeparador_Hora);
  for (const QString &x : s)
    if (!Exato(x)) return false;
  const char16_t d = r.wSeparador_Decimal.unicode();
  return o.wFormato != TFormato_PG::HTML || (d >= 0x20 && d < 0x7F && !QStringLiteral("&<>\"'").contains(QChar(d)));
}

char Byte_1252(QChar c) { return c.isNull() ? 0 : Para_Ansi(QString(c)).at(0); }

// The text export's number masks, when they are ones written here.
bool Mascara_TXT(TColuna_PG &c, const TMascaras &m) {
  if (c.wForma != TForma::Inteiro && c.wForma != TForma::Numero) return true;
  if (!Ler_Mascara_Numero(c.wForma == TForma::Inteiro ? m.wTXT_Inteiro : m.wTXT_Float, c.wNumero)) return false;
  return c.wNumero.wCasas <= 20 && c.wNumero.wMinimo <= 40;
}

}  // namespace

TTexto_PG::TTexto_PG(std::unique_ptr<TDados> d) : d_(std::move(d)) {}
TTexto_PG::~TTexto_PG() = default;

std::unique_ptr<TTexto_PG> TTexto_PG::Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos,
                                            const TOpcoes &o, TPeca_Geral wGeral) {
  if (wCampos.isEmpty() || wCampos.size() != wTipos.size() || !Separadores_Aceitos(o)) return nullptr;
  if (o.wFormato == TFormato_PG::TXT && o.wLarguras.size() != wCampos.size()) return nullptr;
  const TMascaras &m = o.wMascaras;
  const TRegional &r = Regional();
  auto d = std::make_unique<TDados>();
  d->wFormato = o.wFormato;
  d->wGeral = std::move(wGeral);
  d->wAvisos = o.wAvisos;
  d->wSep = Para_Ansi(o.wFormato == TFormato_PG::CSV ? m.wCSV_Sep_Campos : m.wTXT_Sep_Campos);
  d->wAspas = Para_Ansi(m.wCSV_Sep_Textos);
  d->wDecimal = Byte_1252(r.wSeparador_Decimal);
  d->wSep_TXT = {m.wTXT_Decimal.isEmpty() ? d->wDecimal : Byte_1252(m.wTXT_Decimal[0]),
                 m.wTXT_Milhar.isEmpty() ? char(0) : Byte_1252(m.wTXT_Milhar[0])};
  const QDate wZero = Data_Hora_Zero().date();
  d->wZero.wAno = wZero.year();
  d->wZero.wMes = wZero.month();
  d->wZero.wDia = wZero.day();
  const QByteArray wSep_Data = Para_Ansi(QString(r.wSeparador_Data)), wSep_Hora = Para_Ansi(QString(r.wSeparador_Hora));
  for (int i = 0; i < wCampos.size(); ++i) {
    TColuna_PG c;
    c.wClasse = Classe_Campo(wCampos[i]);
    c.wTipo = wCampos[i].wTipo;
    c.wOID = wTipos[i];
    c.wNome = wCampos[i].wNome;
    if (!Forma(c.wClasse, c.wOID, o.wFormato, c.wForma)) return nullptr;
    if (o.wFormato == TFormato_PG::TXT) {
      c.wLargura = o.wLarguras[i];
      if (!Mascara_TXT(c, m)) return nullptr;
    }
    if (o.wFormato != TFormato_PG::HTML &&
        (c.wForma == TForma::Data || c.wForma == TForma::Hora || c.wForma == TForma::Data_Hora)) {
      c.wMascara = Mascara_Da_Forma(c.wForma, o.wFormato, m);
      c.wPecas = Pecas_Data(c.wMascara, wSep_Data, wSep_Hora, c.wNumerica);
    }
    d->wColunas.append(c);
  }
  return std::unique_ptr<TTexto_PG>(new TTexto_PG(std::move(d)));
}

bool TTexto_PG::Linha(const char *wDados, int wTamanho, std::string &wSaida) const {
  // The fields first, so a line of the wrong shape writes nothing.
  if (!d_->Separar(wDados, wTamanho)) return false;
  TLinha o(wSaida);
  d_->Linha(d_->wCampos, true, o);
  return true;
}

bool TTexto_PG::Campos(const QList<std::pair<const char *, int>> &wValores, std::string &wSaida) const {
  if (wValores.size() != d_->wColunas.size()) return false;
  TLinha o(wSaida);
  d_->Linha(wValores, false, o);
  return true;
}

std::unique_ptr<TCSV_PG> TCSV_PG::Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos, const TMascaras &m,
                                        TPeca_Geral wGeral, TAvisos_Exportacao *wAvisos) {
  TTexto_PG::TOpcoes o;
  o.wMascaras = m;
  o.wAvisos = wAvisos;
  auto t = TTexto_PG::Criar(wCampos, wTipos, o, [g = std::move(wGeral)](int i, const QVariant &v) {
    return g ? Para_Ansi(g(i, v)) : QByteArray();
  });
  if (!t) return nullptr;
  return std::unique_ptr<TCSV_PG>(new TCSV_PG(std::move(t)));
}
