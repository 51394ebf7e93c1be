// .xlsx cells from the lines of PostgreSQL's COPY in text format. The forms read here are the ones the
// server writes with the driver's settings (DateStyle ISO, UTF-8): integers "-123", booleans "t"/"f",
// floats and decimals as the server prints them, dates "YYYY-MM-DD", times "HH:MM:SS[.ffffff]",
// timestamps "YYYY-MM-DD HH:MM:SS[.ffffff]"; fractions of a second cut to milliseconds, as the driver's
// values are.
#include "sql/nucleo/kv_Xlsx_PG.h"

#include <QDate>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/kv_Conexao_Direta.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Exportacao_PG.h"
#include "sql/nucleo/kv_Xlsx.h"

namespace {

// Server type OIDs (pg_type).
constexpr unsigned cBool = 16, cBytea = 17, cName = 19, cInt8 = 20, cInt2 = 21, cInt4 = 23, cText = 25, cFloat4 = 700,
                   cFloat8 = 701, cBpchar = 1042, cVarchar = 1043, cDate = 1082, cTime = 1083, cTimestamp = 1114,
                   cNumeric = 1700;

enum class TForma { Nada, Texto, Inteiro, Booleano, Real, Decimal, Data, Hora, Data_Hora };

// The form of a column, or Nada with wConhecida false when its type is not read here.
TForma Forma(TClasse_Campo k, unsigned wOID, bool &wConhecida) {
  wConhecida = true;
  switch (k) {
    case TClasse_Campo::Nenhuma:
      if (wOID == cBytea) return TForma::Nada;  // blobs have no cell form
      break;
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
      if (wOID == cFloat4 || wOID == cFloat8) return TForma::Real;
      if (wOID == cNumeric) return TForma::Decimal;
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

bool Digito(char c) { return c >= '0' && c <= '9'; }
int Ler2(const char *t) { return (t[0] - '0') * 10 + (t[1] - '0'); }

// The days of "YYYY-MM-DD" (the first ten characters) as a workbook serial; false when it is not a
// date of years 1 to 9999 in that form.
bool Serial_Dia(const char *t, int n, double &wSerial) {
  if (n < 10 || !Digito(t[0]) || !Digito(t[1]) || !Digito(t[2]) || !Digito(t[3]) || t[4] != '-' || !Digito(t[5]) ||
      !Digito(t[6]) || t[7] != '-' || !Digito(t[8]) || !Digito(t[9]))
    return false;
  const QDate d(Ler2(t) * 100 + Ler2(t + 2), Ler2(t + 5), Ler2(t + 8));
  if (!d.isValid() || d.year() < 1) return false;
  // as Serial_Planilha counts: 31 December 1899 to 28 February 1900 one less, past the 1900 system's
  // 29 February 1900 that never was
  static const qint64 cZero = QDate(1899, 12, 30).toJulianDay();
  qint64 wDias = d.toJulianDay() - cZero;
  if (wDias >= 1 && wDias <= 60) --wDias;
  wSerial = double(wDias);
  return true;
}

// "HH:MM:SS[.ffffff]", the whole text, as milliseconds of the day (the fraction cut); false when it
// is not a time of day in that form.
bool Milissegundos(const char *t, int n, qint64 &wMs) {
  if (n < 8 || !Digito(t[0]) || !Digito(t[1]) || t[2] != ':' || !Digito(t[3]) || !Digito(t[4]) || t[5] != ':' ||
      !Digito(t[6]) || !Digito(t[7]))
    return false;
  const int h = Ler2(t), m = Ler2(t + 3), s = Ler2(t + 6);
  if (h > 23 || m > 59 || s > 59) return false;
  int wMilis = 0;
  if (n > 8) {
    if (t[8] != '.' || n == 9 || n > 15) return false;
    int k = 9;
    for (; k < n; ++k) {
      if (!Digito(t[k])) return false;
      if (k < 12) wMilis = wMilis * 10 + (t[k] - '0');
    }
    for (k = std::min(n, 12); k < 12; ++k) wMilis *= 10;
  }
  wMs = ((h * 60 + m) * 60 + s) * 1000LL + wMilis;
  return true;
}

// A decimal's text that a double holds with the same digits: at most 15 of them after the integer
// part's leading zeros (the fraction's trailing zeros not counted), so the double's shortest text is
// the same number.
bool Decimal_Exato(const char *t, int n) {
  int i = (n > 0 && t[0] == '-') ? 1 : 0;
  while (i < n && t[i] == '0') ++i;
  int f = n;
  if (std::memchr(t, '.', size_t(n)))
    while (f > i && (t[f - 1] == '0' || t[f - 1] == '.')) --f;
  int wDigitos = 0;
  for (int k = i; k < f; ++k) {
    if (Digito(t[k]))
      ++wDigitos;
    else if (t[k] != '.')
      return false;
  }
  return wDigitos <= 15;
}

struct TColuna {
  TForma wForma;
  TTipo_Campo wTipo;
  unsigned wOID;
};

}  // namespace

struct TXlsx_PG::TDados {
  TEscritor_Xlsx &x;
  const QList<TCampo> &wCampos;
  TAvisos_Exportacao *wAvisos;
  TCelula_Geral wGeral;
  QList<TColuna> wColunas;
  std::string wCampo;                           // a field without COPY's escapes
  QList<std::pair<const char *, int>> wPartes;  // the fields of a line (nullptr: NULL)

  void Anotar(TAvisos_Exportacao::TTipo t, int j) {
    if (wAvisos) wAvisos->Anotar(t, wCampos[j].wNome);
  }
  // The value as the driver gives it, through the general path.
  void Geral(int j, const char *t, int n) {
    const TColuna &c = wColunas[j];
    const QByteArray b = QByteArray::fromRawData(t, n);
    QVariant v;
    if (c.wForma == TForma::Data || c.wForma == TForma::Hora || c.wForma == TForma::Data_Hora)
      v = Valor_Texto_PG(b, c.wOID);
    else
      v = Valor_Do_Campo(QString::fromUtf8(b), c.wTipo);
    wGeral(j, v);
  }
  void Inteiro(int j, const char *t, int n) {
    int64_t i = 0;
    const auto r = std::from_chars(t, t + n, i);
    constexpr int64_t cMaior_Exato = int64_t(1) << 53;
    if (r.ec == std::errc() && r.ptr == t + n && i > -cMaior_Exato && i < cMaior_Exato) return x.Inteiro(j, i);
    Geral(j, t, n);
  }
  void Real(int j, const char *t, int n) {
    double d = 0;
    const auto r = std::from_chars(t, t + n, d);
    if (r.ec == std::errc() && r.ptr == t + n && std::isfinite(d)) return x.Numero(j, d);
    Geral(j, t, n);  // NaN, the infinities
  }
  void Decimal(int j, const char *t, int n) {
    if (Decimal_Exato(t, n)) return Real(j, t, n);
    Geral(j, t, n);
  }
  void Data(int j, TForma f, const char *t, int n) {
    double wSerial = 0;
    qint64 wMs = 0;
    switch (f) {
      case TForma::Data:
        if (n == 10 && Serial_Dia(t, n, wSerial)) return x.Data(j, wSerial, TEscritor_Xlsx::fdData);
        break;
      case TForma::Hora:
        if (Milissegundos(t, n, wMs)) return x.Data(j, double(wMs) / 86400000.0, TEscritor_Xlsx::fdHora);
        break;
      default:
        if (n >= 19 && t[10] == ' ' && Serial_Dia(t, 10, wSerial) && Milissegundos(t + 11, n - 11, wMs))
          return x.Data(j, wSerial + double(wMs) / 86400000.0, TEscritor_Xlsx::fdData_Hora);
        break;
    }
    Geral(j, t, n);
  }
  void Texto(int j, const char *t, int n) {
    if (x.Texto_Utf8(j, std::string_view(t, size_t(n)))) Anotar(TAvisos_Exportacao::Texto_Cortado, j);
  }
  // The cells of a row's fields (wEscapes: with COPY's escapes).
  void Celulas(const QList<std::pair<const char *, int>> &wValores, bool wEscapes);
};

TXlsx_PG::TXlsx_PG(std::unique_ptr<TDados> d) : d_(std::move(d)) {}
TXlsx_PG::~TXlsx_PG() = default;

std::unique_ptr<TXlsx_PG> TXlsx_PG::Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos,
                                          TEscritor_Xlsx &x, TAvisos_Exportacao *wAvisos, TCelula_Geral wGeral) {
  if (wTipos.size() != wCampos.size()) return nullptr;
  auto d = std::unique_ptr<TDados>(new TDados{x, wCampos, wAvisos, std::move(wGeral), {}, {}, {}});
  for (int i = 0; i < wCampos.size(); ++i) {
    bool wConhecida = false;
    const TClasse_Campo k = Classe_Campo(wCampos[i]);
    const TForma f = Forma(k, wTipos[i], wConhecida);
    if (!wConhecida) return nullptr;
    d->wColunas.append({f, wCampos[i].wTipo, wTipos[i]});
  }
  return std::unique_ptr<TXlsx_PG>(new TXlsx_PG(std::move(d)));
}

bool TXlsx_PG::Linha(const char *wDados, int wTamanho) {
  TDados &d = *d_;
  // The fields first, so a line of the wrong shape writes nothing.
  d.wPartes.resize(0);
  const char *p = wDados, *f = wDados + wTamanho;
  for (;;) {
    const char *t = static_cast<const char *>(std::memchr(p, '\t', size_t(f - p)));
    const char *e = t ? t : f;
    if (e - p == 2 && p[0] == '\\' && p[1] == 'N')
      d.wPartes.append({nullptr, 0});
    else
      d.wPartes.append({p, int(e - p)});
    if (!t) break;
    p = t + 1;
  }
  if (d.wPartes.size() != d.wColunas.size()) return false;
  d.Celulas(d.wPartes, true);
  return true;
}

bool TXlsx_PG::Campos(const QList<std::pair<const char *, int>> &wValores) {
  if (wValores.size() != d_->wColunas.size()) return false;
  d_->Celulas(wValores, false);
  return true;
}

void TXlsx_PG::TDados::Celulas(const QList<std::pair<const char *, int>> &wValores, bool wEscapes) {
  for (int j = 0; j < wColunas.size(); ++j) {
    const TForma wForma = wColunas[j].wForma;
    const char *t = wValores[j].first;
    int n = wValores[j].second;
    if (!t || wForma == TForma::Nada) continue;  // a NULL is an empty cell; a blob has no cell
    if (wEscapes && std::memchr(t, '\\', size_t(n))) {
      Sem_Escapes_Copia(t, n, wCampo);
      t = wCampo.data();
      n = int(wCampo.size());
    }
    switch (wForma) {
      case TForma::Nada:
        break;
      case TForma::Texto:
        Texto(j, t, n);
        break;
      case TForma::Inteiro:
        Inteiro(j, t, n);
        break;
      case TForma::Booleano:
        x.Booleano(j, n > 0 && t[0] == 't');
        break;
      case TForma::Real:
        Real(j, t, n);
        break;
      case TForma::Decimal:
        Decimal(j, t, n);
        break;
      case TForma::Data:
      case TForma::Hora:
      case TForma::Data_Hora:
        Data(j, wForma, t, n);
        break;
    }
  }
}
