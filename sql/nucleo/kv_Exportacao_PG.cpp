// CSV from the lines of PostgreSQL's COPY in text format. The forms read here are the ones the server writes with the
// driver's settings (DateStyle ISO, UTF-8): integers "-123", booleans "t"/"f", numbers as the
// server prints them (read into a double as the driver does), dates "YYYY-MM-DD", times
// "HH:MM:SS[.ffffff]", timestamps "YYYY-MM-DD HH:MM:SS[.ffffff]".
#include "sql/nucleo/kv_Exportacao_PG.h"

#include <QDateTime>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/kv_Ansi.h"
#include "data/kv_Regional.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Mascara_Data.h"

namespace {

// Server type OIDs (pg_type).
constexpr unsigned cBool = 16, cName = 19, cInt8 = 20, cInt2 = 21, cInt4 = 23, cText = 25, cFloat4 = 700, cFloat8 = 701,
                   cBpchar = 1042, cVarchar = 1043, cDate = 1082, cTime = 1083, cTimestamp = 1114, cNumeric = 1700;

enum class TForma { Nada, Texto, Inteiro, Booleano, Numero, Data, Hora, Data_Hora };

TForma Forma(TClasse_Campo k, unsigned wOID, bool &wConhecida) {
  wConhecida = true;
  switch (k) {
    case TClasse_Campo::Nenhuma:
      return TForma::Nada;  // no piece, whatever its type
    case TClasse_Campo::Texto:
      if (wOID == cText || wOID == cVarchar || wOID == cBpchar || wOID == cName) return TForma::Texto;
      break;
    case TClasse_Campo::Inteiro:
      if (wOID == cInt2 || wOID == cInt4 || wOID == cInt8) return TForma::Inteiro;
      break;
    case TClasse_Campo::Booleano:
      if (wOID == cBool) return TForma::Booleano;
      break;
    case TClasse_Campo::Numero:
      if (wOID == cFloat4 || wOID == cFloat8 || wOID == cNumeric) return TForma::Numero;
      break;
    case TClasse_Campo::Data:
      if (wOID == cDate) return TForma::Data;
      break;
    case TClasse_Campo::Hora:
      if (wOID == cTime) return TForma::Hora;
      break;
    case TClasse_Campo::Data_Hora:
      if (wOID == cTimestamp) return TForma::Data_Hora;
      break;
  }
  wConhecida = false;
  return TForma::Nada;
}

// Text that goes to Windows-1252 and back unchanged.
bool Exato(const QString &s) { return De_Ansi(Para_Ansi(s)) == s; }

// The value the driver gives for the text of a field of the form, through Valor_Do_Campo as the
// cursor hands it on.
QVariant Valor_Driver(TForma f, TTipo_Campo wTipo, const char *t, int n) {
  const QString s = QString::fromUtf8(t, n);
  QVariant v;
  switch (f) {
    case TForma::Nada:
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

// The line being written.
class TLinha {
 public:
  explicit TLinha(std::string &b) : b_(b) {}
  void Bytes(const char *p, qsizetype n) { b_.append(p, size_t(n)); }
  void Bytes(const QByteArray &p) { b_.append(p.constData(), size_t(p.size())); }
  void Byte(char c) { b_.push_back(c); }

 private:
  std::string &b_;
};

// Digits of a non-negative number, padded with zeros to wDigitos.
char *Digitos(char *p, int v, int wDigitos) {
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

// "HH:MM:SS[.ffffff]", the whole text. The fraction is rounded to milliseconds as the driver does;
// false where that rounding would carry into the second (the driver's date-time and time differ
// there) or where a fraction sits exactly half-way.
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
  d.wMilis = wMicro / 1000;  // cut, never rounded: a fraction stays in its second
  return true;
}

// The date mask of a column as bytes: literals and separators already in Windows-1252.
struct TPeca_Bytes {
  TCodigo wCodigo;
  int wDigitos;
  QByteArray wTexto;
};

struct TColuna_PG {
  TForma wForma;
  TTipo_Campo wTipo;
  QString wMascara;           // date classes
  QList<TPeca_Bytes> wPecas;  // its pieces
  bool wNumerica = true;      // no month or day names: written here
  bool wDecimal = false;      // numeric: its digits, where a double would change them, as they stand
};

}  // namespace

struct TCSV_PG::TDados {
  QList<TColuna_PG> wColunas;
  TPeca_Geral wGeral;
  QByteArray wSep, wAspas;
  char wDecimal = ',';
  int wZero_Ano = 0, wZero_Mes = 0, wZero_Dia = 0;      // the date a time alone is given
  mutable std::string wTemp;                            // a piece being put together
  mutable std::string wCampo;                           // a field without COPY's escapes
  mutable QList<std::pair<const char *, int>> wCampos;  // the fields of a line (nullptr: NULL)

  void Geral(int i, const char *t, int n, TLinha &o) const {
    const TColuna_PG &c = wColunas[i];
    o.Bytes(Para_Ansi(wGeral(i, Valor_Driver(c.wForma, c.wTipo, t, n))));
  }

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

  void Texto(int i, const char *t, int n, TLinha &o) const {
    qsizetype k = 0;
    while (k < n && static_cast<unsigned char>(t[k]) < 0x80) ++k;
    if (k == n) {
      Entre_Aspas(t, n, o);
      return;
    }
    // UTF-8 to Windows-1252; a character outside it goes through the general writer, which
    // writes "?" for it.
    wTemp.assign(t, size_t(k));
    while (k < n) {
      const unsigned char b = static_cast<unsigned char>(t[k]);
      if (b < 0x80) {
        wTemp.push_back(char(b));
        ++k;
        continue;
      }
      char32_t cp;
      int wMais;
      if (b >= 0xC2 && b <= 0xDF) {
        cp = b & 0x1F;
        wMais = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        cp = b & 0x0F;
        wMais = 2;
      } else {
        Geral(i, t, n, o);
        return;
      }
      if (k + wMais >= n) {
        Geral(i, t, n, o);
        return;
      }
      for (int j = 1; j <= wMais; ++j) {
        const unsigned char c = static_cast<unsigned char>(t[k + j]);
        if ((c & 0xC0) != 0x80) {
          Geral(i, t, n, o);
          return;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
      k += wMais + 1;
      if (cp >= 0xA0 && cp <= 0xFF) {
        wTemp.push_back(char(cp));
        continue;
      }
      const QByteArray a = Para_Ansi(QString(QChar(char16_t(cp))));
      if ((wMais == 2 && cp < 0x800) || a == "?") {  // overlong, or outside Windows-1252
        Geral(i, t, n, o);
        return;
      }
      wTemp.append(a.constData(), size_t(a.size()));
    }
    Entre_Aspas(wTemp.data(), qsizetype(wTemp.size()), o);
  }

  void Inteiro(int i, const char *t, int n, TLinha &o) const {
    const int k = n > 0 && t[0] == '-' ? 1 : 0;
    if (n == k || n > 20) return Geral(i, t, n, o);
    for (int j = k; j < n; ++j)
      if (!Digito(t[j])) return Geral(i, t, n, o);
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
  void Numero(int i, const char *t, int n, TLinha &o) const {
    if (Digitos_Diretos(t, n, o)) return;
    double d;
    const auto r = std::from_chars(t, t + n, d);
    if (r.ec != std::errc() || r.ptr != t + n) return Geral(i, t, n, o);
    if (std::isnan(d)) return Protegido("NAN", 3, o);
    if (std::isinf(d)) return d < 0 ? Protegido("-INF", 4, o) : Protegido("INF", 3, o);
    const double a = std::fabs(d);
    // Past 15 integer digits, a decimal whose digits a double would change, and an exact half in
    // the 12th place: the general formatter decides.
    if (!(a < 1e15) || wColunas[i].wDecimal) return Geral(i, t, n, o);
    char b[40];
    // the shortest digits that read back to the double, when they fit the 11 places
    auto e = std::to_chars(b, b + sizeof b, a, std::chars_format::fixed);
    const char *wPonto_Curto =
        e.ec == std::errc() ? static_cast<const char *>(std::memchr(b, '.', size_t(e.ptr - b))) : nullptr;
    if (e.ec != std::errc() || (wPonto_Curto && e.ptr - wPonto_Curto - 1 > 11)) {
      const double q = a * 4096.0;  // an odd whole number: a half in the 12th place
      if (q == std::floor(q) && (static_cast<qint64>(q) & 1)) return Geral(i, t, n, o);
      e = std::to_chars(b, b + sizeof b, a, std::chars_format::fixed, 11);
      if (e.ec != std::errc()) return Geral(i, t, n, o);
    }
    char *p = static_cast<char *>(std::memchr(b, '.', size_t(e.ptr - b)));
    char *f = e.ptr;
    if (p) {
      while (f > p + 1 && f[-1] == '0') --f;
      if (f == p + 1) f = p;
    } else {
      p = f;
    }
    char s[48];
    char *w = s;
    const bool wZero = p - b == 1 && b[0] == '0' && f == p;
    if (d < 0 && !wZero) *w++ = '-';
    std::memcpy(w, b, size_t(p - b));
    w += p - b;
    if (f > p) {
      *w++ = wDecimal;
      std::memcpy(w, p + 1, size_t(f - p - 1));
      w += f - p - 1;
    }
    Protegido(s, w - s, o);
  }

  void Data(int i, const char *t, int n, TLinha &o) const {
    const TColuna_PG &c = wColunas[i];
    TCampos_Data d;
    bool ok = true;
    switch (c.wForma) {
      case TForma::Data:
        ok = n == 10 && Ler_Data(t, n, d);
        break;
      case TForma::Hora:
        ok = Ler_Hora(t, n, d);
        break;
      default:
        ok = n >= 19 && t[10] == ' ' && Ler_Data(t, 10, d) && Ler_Hora(t + 11, n - 11, d);
        break;
    }
    if (!ok) return Geral(i, t, n, o);
    if (c.wForma == TForma::Hora) {
      d.wAno = wZero_Ano;
      d.wMes = wZero_Mes;
      d.wDia = wZero_Dia;
    }
    if (!c.wNumerica) {
      const QDateTime x =
          Data_Hora_Civil(QDate(d.wAno, d.wMes, d.wDia), QTime(d.wHora, d.wMinuto, d.wSegundo, d.wMilis));
      const QByteArray b = Para_Ansi(Formatar_Data_Hora(x, c.wMascara));
      return Protegido(b.constData(), b.size(), o);
    }
    wTemp.clear();
    char b[16];
    for (const TPeca_Bytes &p : c.wPecas) {
      char *w = b;
      switch (p.wCodigo) {
        case TCodigo::Literal:
        case TCodigo::Sep_Data:
        case TCodigo::Sep_Hora:
          wTemp.append(p.wTexto.constData(), size_t(p.wTexto.size()));
          continue;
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
    Protegido(wTemp.data(), qsizetype(wTemp.size()), o);
  }
};

TCSV_PG::TCSV_PG(std::unique_ptr<TDados> d) : d_(std::move(d)) {}
TCSV_PG::~TCSV_PG() = default;

std::unique_ptr<TCSV_PG> TCSV_PG::Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos, const TMascaras &m,
                                        TPeca_Geral wGeral) {
  if (wCampos.isEmpty() || wCampos.size() != wTipos.size()) return nullptr;
  const TRegional &r = Regional();
  for (const QString &s : {m.wCSV_Sep_Campos, m.wCSV_Sep_Textos, m.wCSV_Data, m.wCSV_Hora, m.wCSV_Data_Hora,
                           QString(r.wSeparador_Decimal), QString(r.wSeparador_Data), QString(r.wSeparador_Hora)})
    if (!Exato(s)) return nullptr;
  auto d = std::make_unique<TDados>();
  d->wGeral = std::move(wGeral);
  d->wSep = Para_Ansi(m.wCSV_Sep_Campos);
  d->wAspas = Para_Ansi(m.wCSV_Sep_Textos);
  d->wDecimal = Para_Ansi(QString(r.wSeparador_Decimal)).at(0);
  const QDate wZero = Data_Hora_Zero().date();
  d->wZero_Ano = wZero.year();
  d->wZero_Mes = wZero.month();
  d->wZero_Dia = wZero.day();
  const QByteArray wSep_Data = Para_Ansi(QString(r.wSeparador_Data)), wSep_Hora = Para_Ansi(QString(r.wSeparador_Hora));
  for (int i = 0; i < wCampos.size(); ++i) {
    const TClasse_Campo k = Classe_Campo(wCampos[i]);
    bool wConhecida;
    TColuna_PG c{Forma(k, wTipos[i], wConhecida), wCampos[i].wTipo, {}, {}, true, wTipos[i] == 1700};
    if (!wConhecida) return nullptr;
    if (c.wForma == TForma::Data || c.wForma == TForma::Hora || c.wForma == TForma::Data_Hora) {
      c.wMascara = c.wForma == TForma::Data ? m.wCSV_Data : c.wForma == TForma::Hora ? m.wCSV_Hora : m.wCSV_Data_Hora;
      const QList<TPeca_Data> p = Mascara_Data(c.wMascara);
      for (const TPeca_Data &x : p) {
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
            c.wNumerica = false;
            break;
          default:
            break;
        }
        c.wPecas.append(b);
      }
    }
    d->wColunas.append(c);
  }
  return std::unique_ptr<TCSV_PG>(new TCSV_PG(std::move(d)));
}

namespace {

// COPY's escapes undone: \b \f \n \r \t \v, octal and hex codes, any other character as itself.
void Sem_Escapes(const char *t, int n, std::string &s) {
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

}  // namespace

bool TCSV_PG::Linha(const char *wDados, int wTamanho, std::string &wSaida) const {
  const TDados &d = *d_;
  // The fields first, so a line of the wrong shape writes nothing.
  d.wCampos.resize(0);
  const char *p = wDados, *f = wDados + wTamanho;
  for (;;) {
    const char *t = static_cast<const char *>(std::memchr(p, '\t', size_t(f - p)));
    const char *e = t ? t : f;
    if (e - p == 2 && p[0] == '\\' && p[1] == 'N')
      d.wCampos.append({nullptr, 0});
    else
      d.wCampos.append({p, int(e - p)});
    if (!t) break;
    p = t + 1;
  }
  if (d.wCampos.size() != d.wColunas.size()) return false;
  TLinha o(wSaida);
  for (int i = 0; i < d.wColunas.size(); ++i) {
    const TColuna_PG &c = d.wColunas[i];
    if (c.wForma == TForma::Nada) continue;
    if (i > 0) o.Bytes(d.wSep);
    const char *t = d.wCampos[i].first;
    int n = d.wCampos[i].second;
    if (!t) continue;  // a NULL is an empty piece
    if (std::memchr(t, '\\', size_t(n))) {
      Sem_Escapes(t, n, d.wCampo);
      t = d.wCampo.data();
      n = int(d.wCampo.size());
    }
    switch (c.wForma) {
      case TForma::Texto:
        d.Texto(i, t, n, o);
        break;
      case TForma::Inteiro:
        d.Inteiro(i, t, n, o);
        break;
      case TForma::Booleano:
        if (n > 0 && t[0] == 't')
          o.Bytes("TRUE", 4);
        else
          o.Bytes("FALSE", 5);
        break;
      case TForma::Numero:
        d.Numero(i, t, n, o);
        break;
      case TForma::Data:
      case TForma::Hora:
      case TForma::Data_Hora:
        d.Data(i, t, n, o);
        break;
      case TForma::Nada:
        break;
    }
  }
  return true;
}
