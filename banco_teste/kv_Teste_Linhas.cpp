#include "banco_teste/kv_Teste_Linhas.h"

#include <sqlite3.h>

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "banco_teste/kv_Banco_Teste.h"
#include "data/kv_Consulta.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"

namespace {

double Double_Le(const uchar *p) {
  const quint64 wBits = qFromLittleEndian<quint64>(p);
  double v;
  std::memcpy(&v, &wBits, 8);
  return v;
}

// Whether the double is a stream date-time: rounded to the millisecond, 0001-01-01 to 9999-12-31
// (false for NaN and the infinities).
bool Data_Valida(double v) { return v >= double(cMs_Dia_Stream) - 0.5 && v < double(3652060) * cMs_Dia_Stream - 0.5; }

// Milliseconds of a stream date-time, when it is one (0001-01-01 to 9999-12-31).
bool Ms_Data(double wValor, qint64 &wMs) {
  if (!std::isfinite(wValor)) return false;
  const double r = std::round(wValor);
  if (r < double(cMs_Dia_Stream) || r >= double(3652060) * cMs_Dia_Stream) return false;
  wMs = qint64(r);
  return true;
}

// Streams the binary walk below does not take (the XML form, version 1, unknown versions) are read
// by the stream reader and written again as version 4, or give its error.
TStatus Ler_Pelo_Leitor(const QByteArray &wBytes, TArquivo_Dat &wDat) {
  TTabela_Memoria t;
  if (const TStatus e = Carregar_Tabela(t, wBytes, true); !e) return e;
  const QByteArray wV4 = Salvar_Tabela(t, false);
  if (wV4.size() < 2 || qFromLittleEndian<quint16>(wV4.constData()) != 4)
    return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
  return Ler_Dat(wV4, wDat);
}

// ---- values into SQLite

// Writes "yyyy-MM-dd HH:mm:ss[.zzz]" for the stream's milliseconds into w (24 bytes); returns the length.
int Texto_Data(qint64 wMs, char *w) {
  int a, m, d;
  QDate::fromJulianDay(wMs / cMs_Dia_Stream + cDia_Juliano_Stream).getDate(&a, &m, &d);
  const int wDia = int(wMs % cMs_Dia_Stream);
  const int h = wDia / 3600000, mi = wDia / 60000 % 60, s = wDia / 1000 % 60, ms = wDia % 1000;
  auto Dois = [](char *p, int v) { p[0] = char('0' + v / 10), p[1] = char('0' + v % 10); };
  w[0] = char('0' + a / 1000), w[1] = char('0' + a / 100 % 10), w[2] = char('0' + a / 10 % 10);
  w[3] = char('0' + a % 10);
  w[4] = '-', Dois(w + 5, m), w[7] = '-', Dois(w + 8, d), w[10] = ' ';
  Dois(w + 11, h), w[13] = ':', Dois(w + 14, mi), w[16] = ':', Dois(w + 17, s);
  if (ms == 0) return 19;
  w[19] = '.', w[20] = char('0' + ms / 100), Dois(w + 21, ms % 100);
  return 23;
}

bool Ascii(const char *p, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

// Room for the texts of one column that are not the stream's own bytes.
struct TMemoria_Coluna {
  QByteArray wTexto;
  char wData[24];
};

// Hands a stream value (n bytes at p, already checked) to wDestino by the field type: Nulo(),
// Inteiro(qint64), Real(double), Texto(p, n) in UTF-8 or Blob(p, n). A text is either the stream's
// own bytes or wMemoria's, valid until the next value of the same column.
template <class D>
int Decodificar_Valor(quint16 wTipo, const char *p, quint32 n, TMemoria_Coluna &wMemoria, D &&wDestino) {
  if (n == 0) return wDestino.Nulo();
  const auto *d = reinterpret_cast<const uchar *>(p);
  switch (wTipo) {
    case ftString:
    case ftMemo: {
      const void *wNulo = std::memchr(p, 0, n);
      const qsizetype wTamanho = wNulo ? static_cast<const char *>(wNulo) - p : qsizetype(n);
      if (Ascii(p, wTamanho)) return wDestino.Texto(p, int(wTamanho));
      wMemoria.wTexto.clear();
      Ansi_Para_Utf8(p, wTamanho, wMemoria.wTexto);
      return wDestino.Texto(wMemoria.wTexto.constData(), int(wMemoria.wTexto.size()));
    }
    case ftWideString: {
      QString s(n / 2, Qt::Uninitialized);
      qFromLittleEndian<quint16>(d, s.size(), s.data());
      const qsizetype wNulo = s.indexOf(QChar(0));
      if (wNulo >= 0) s.truncate(wNulo);
      wMemoria.wTexto = s.toUtf8();
      return wDestino.Texto(wMemoria.wTexto.constData(), int(wMemoria.wTexto.size()));
    }
    case ftInteger:
      return wDestino.Inteiro(qFromLittleEndian<qint32>(d));
    case ftLargeint:
      return wDestino.Inteiro(qFromLittleEndian<qint64>(d));
    case ftByte:
      return wDestino.Inteiro(d[0]);
    case ftBoolean:
      return wDestino.Inteiro(qFromLittleEndian<quint16>(d) != 0 ? 1 : 0);
    case ftFloat:
      return wDestino.Real(Double_Le(d));
    case ftDateTime: {
      qint64 wMs = 0;
      if (!Ms_Data(Double_Le(d), wMs)) return wDestino.Nulo();  // checked when the stream was read
      return wDestino.Texto(wMemoria.wData, Texto_Data(wMs, wMemoria.wData));
    }
    default:  // ftBlob and the bytes of types the test database does not name
      return wDestino.Blob(p, int(n));
  }
}

// The value of a column of a table that keeps the record form.
struct TResultado_Coluna {
  sqlite3_context *c;
  int Nulo() const { return sqlite3_result_null(c), 0; }
  int Inteiro(qint64 v) const { return sqlite3_result_int64(c, v), 0; }
  int Real(double v) const { return sqlite3_result_double(c, v), 0; }
  int Texto(const char *p, int n) const { return sqlite3_result_text(c, p, n, SQLITE_TRANSIENT), 0; }
  int Blob(const char *p, int n) const { return sqlite3_result_blob(c, p, n, SQLITE_TRANSIENT), 0; }
};

// ---- values out of SQLite

// One column of the current row of a statement.
struct TColuna_Comando {
  sqlite3_stmt *c;
  int i;
  int Classe() const { return sqlite3_column_type(c, i); }
  qint64 Inteiro() const { return sqlite3_column_int64(c, i); }
  double Real() const { return sqlite3_column_double(c, i); }
  // The text (SQLite's own form of a number) or the blob's bytes.
  QByteArrayView Texto() const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(c, i));
    return {p, sqlite3_column_bytes(c, i)};
  }
  QByteArrayView Blob() const {
    const auto *p = static_cast<const char *>(sqlite3_column_blob(c, i));
    return {p, sqlite3_column_bytes(c, i)};
  }
};

// A value handed to a table that keeps the record form.
struct TValor_Dado {
  sqlite3_value *v;
  int Classe() const { return sqlite3_value_type(v); }
  qint64 Inteiro() const { return sqlite3_value_int64(v); }
  double Real() const { return sqlite3_value_double(v); }
  QByteArrayView Texto() const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return {p, sqlite3_value_bytes(v)};
  }
  QByteArrayView Blob() const {
    const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
    return {p, sqlite3_value_bytes(v)};
  }
};

// The column read as the dataset layer reads a column of that declared type (the rare kinds of
// value that the fast forms below leave to it).
template <class A>
QVariant Variante(const A &a, quint16 wTipo) {
  const int wClasse = a.Classe();
  auto Texto = [&] {
    const QByteArrayView t = a.Texto();
    return QString::fromUtf8(t.data(), t.size());
  };
  auto Bytes = [&] {
    const QByteArrayView b = a.Blob();
    return b.isEmpty() ? QByteArray("", 0) : b.toByteArray();
  };
  if (wTipo == ftBoolean) {
    if (wClasse == SQLITE_TEXT) {
      const QString s = Texto().trimmed().toUpper();
      return s == u"TRUE" || s == u"T" || s == u"1" || s == u"S";
    }
    return a.Real() != 0.0;
  }
  if (wTipo == ftDateTime) {
    if (wClasse == SQLITE_TEXT) {
      const QString s = Texto();
      const QDateTime d = Ler_Data_Hora(s);
      return d.isValid() ? QVariant(d) : QVariant(s);
    }
    if (wClasse == SQLITE_BLOB) return Bytes();
    return Data_Juliana(a.Real());
  }
  switch (wClasse) {
    case SQLITE_INTEGER: {
      const qint64 v = a.Inteiro();
      if ((wTipo == ftInteger || wTipo == ftByte) && v >= std::numeric_limits<int>::min() &&
          v <= std::numeric_limits<int>::max())
        return int(v);
      return v;
    }
    case SQLITE_FLOAT:
      return a.Real();
    case SQLITE_BLOB:
      return Bytes();
    default:
      return Texto();
  }
}

// Milliseconds of "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss.zzz", the form in which the test
// database keeps date-times; false for any other text.
bool Ms_Do_Texto(QByteArrayView t, qint64 &wMs) {
  const qsizetype n = t.size();
  if (n != 19 && n != 23) return false;
  const char *s = t.data();
  int v[7] = {};
  static constexpr int cInicio[7] = {0, 5, 8, 11, 14, 17, 20}, cDigitos[7] = {4, 2, 2, 2, 2, 2, 3};
  for (int k = 0; k < (n == 23 ? 7 : 6); ++k)
    for (int j = 0; j < cDigitos[k]; ++j) {
      const char ch = s[cInicio[k] + j];
      if (ch < '0' || ch > '9') return false;
      v[k] = v[k] * 10 + (ch - '0');
    }
  if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':' || (n == 23 && s[19] != '.'))
    return false;
  const QDate wDia(v[0], v[1], v[2]);
  if (!wDia.isValid() || v[0] < 1 || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
  wMs = (wDia.toJulianDay() - cDia_Juliano_Stream) * cMs_Dia_Stream + ((v[3] * 60 + v[4]) * 60 + v[5]) * 1000 + v[6];
  return true;
}

// Appends the column's value (length and bytes) for the field type, as the dataset layer's value of
// that column converted to the field type and written by the stream writer would be.
template <class A>
void Anexar_Coluna(QByteArray &s, quint16 wTipo, const A &a) {
  const int wClasse = a.Classe();
  const qsizetype wInicio = s.size();
  auto Comprimento = [&] { qToLittleEndian<quint32>(quint32(s.size() - wInicio - 4), s.data() + wInicio); };
  if (wClasse == SQLITE_NULL) {
    Anexar_Le<quint32>(s, 0);
    return;
  }
  switch (wTipo) {
    case ftString:
    case ftMemo: {
      const QByteArrayView t = wClasse == SQLITE_BLOB ? a.Blob() : a.Texto();
      Anexar_Le<quint32>(s, 0);
      if (t.isEmpty()) {
        if (wTipo == ftString) s.append('\0');
      } else {
        Utf8_Para_Ansi(t.data(), t.size(), s);
      }
      return Comprimento();
    }
    case ftInteger:
      if (wClasse == SQLITE_INTEGER) {
        const qint64 v = a.Inteiro();
        if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
          Anexar_Le<quint32>(s, 4);
          return Anexar_Le<qint32>(s, qint32(v));
        }
      }
      break;
    case ftLargeint:
      if (wClasse == SQLITE_INTEGER) {
        Anexar_Le<quint32>(s, 8);
        return Anexar_Le<qint64>(s, a.Inteiro());
      }
      break;
    case ftByte:
      if (wClasse == SQLITE_INTEGER && a.Inteiro() >= 0 && a.Inteiro() <= 255) {
        Anexar_Le<quint32>(s, 2);
        return Anexar_Le<quint16>(s, quint16(a.Inteiro()));
      }
      break;
    case ftBoolean:
      if (wClasse != SQLITE_TEXT) {
        Anexar_Le<quint32>(s, 2);
        return Anexar_Le<quint16>(s, a.Real() != 0.0 ? 1 : 0);
      }
      break;
    case ftFloat:
      if (wClasse == SQLITE_INTEGER || wClasse == SQLITE_FLOAT) {
        Anexar_Le<quint32>(s, 8);
        return Anexar_Double(s, a.Real());
      }
      break;
    case ftDateTime:
      if (qint64 wMs; wClasse == SQLITE_TEXT && Ms_Do_Texto(a.Texto(), wMs)) {
        Anexar_Le<quint32>(s, 8);
        return Anexar_Double(s, double(wMs));
      }
      break;
    case ftBlob:
      if (wClasse == SQLITE_BLOB) {
        const QByteArrayView b = a.Blob();
        Anexar_Le<quint32>(s, quint32(b.size()));
        return s.append(b.data(), b.size()), void();
      }
      if (wClasse == SQLITE_TEXT) {  // a text bound by a writer that passes text (the log detail)
        const QByteArrayView t = a.Texto();
        Anexar_Le<quint32>(s, 0);
        Utf8_Para_Ansi(t.data(), t.size(), s);
        return Comprimento();
      }
      break;
    default:
      break;
  }
  const QVariant v = Converter_Valor(wTipo, Variante(a, wTipo));
  // A date-time the stream cannot hold (before the year 1) would make the file unreadable: null.
  if (wTipo == ftDateTime && v.isValid() && !Data_De_Stream(Data_Para_Stream(v.toDateTime())).isValid())
    return Anexar_Le<quint32>(s, 0);
  Anexar_Valor_Stream(s, wTipo, v);
}

struct TComando {
  sqlite3_stmt *c = nullptr;
  ~TComando() { sqlite3_finalize(c); }
};

[[noreturn]] void Falhar(sqlite3 *wBanco) { throw TErro_Dados(QString::fromUtf8(sqlite3_errmsg(wBanco))); }

QByteArray Nome_Coluna(const QString &wNome) { return '"' + wNome.toUtf8() + '"'; }

}  // namespace

void Resultado_Valor_Dat(sqlite3_context *c, quint16 wTipo, const char *p, quint32 n) {
  TMemoria_Coluna wMemoria;
  Decodificar_Valor(wTipo, p, n, wMemoria, TResultado_Coluna{c});
}

void Anexar_Valor_Dat(QByteArray &s, quint16 wTipo, sqlite3_value *v) { Anexar_Coluna(s, wTipo, TValor_Dado{v}); }

namespace {

constexpr qsizetype cParte = 128 * 1024;

// The walk of a stream of n bytes at p, of which the first wPronto are there; wMais(k) brings at least
// the first k and gives how many there are. Sets wCurto when the stream did not give the n bytes it
// was said to hold; the caller then reads what there is as a whole.
template <class M>
struct TPercurso {
  const uchar *p;
  qsizetype n;
  M &wMais;
  bool &wCurto;
  qsizetype i = 0, wPronto = 0;

  // The first k bytes are there.
  bool Ter(qsizetype k) {
    if (k <= wPronto) return true;
    wPronto = wMais(std::min(n, std::max(k, wPronto + cParte)));
    if (wPronto >= k) return true;
    wCurto = true;
    return false;
  }
  bool U16(quint16 &v) {
    if (n - i < 2 || !Ter(i + 2)) return false;
    v = qFromLittleEndian<quint16>(p + i);
    i += 2;
    return true;
  }
  bool U32(quint32 &v) {
    if (n - i < 4 || !Ter(i + 4)) return false;
    v = qFromLittleEndian<quint32>(p + i);
    i += 4;
    return true;
  }
  bool Pular(qsizetype k) {
    if (n - i < k || !Ter(i + k)) return false;
    i += k;
    return true;
  }
};

TStatus Falha_Leitura() { return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada); }

// The field definitions: their count, then each one's name, type and size.
template <class M>
TStatus Ler_Campos_Stream(TPercurso<M> &t, quint16 wVersao, QList<TCampo_Arquivo> &wCampos) {
  quint16 D;
  if (!t.U16(D)) return Falha_Leitura();
  wCampos.reserve(D);
  for (int k = 0; k < D; ++k) {
    TCampo_Arquivo c;
    quint16 L;
    if (!t.U16(L) || t.n - t.i < L || !t.Ter(t.i + L)) return Falha_Leitura();
    c.wNome = De_Ansi(reinterpret_cast<const char *>(t.p + t.i), L);
    t.i += L;
    if (!t.U16(c.wTipo) || !t.U16(c.wTamanho) || (wVersao >= 3 && !t.Pular(4))) return Falha_Leitura();
    wCampos.append(c);
  }
  return {};
}

// The index definitions, which the table does not keep: checked and passed over.
template <class M>
TStatus Pular_Indices_Stream(TPercurso<M> &t, quint16 wVersao) {
  quint16 F;
  if (!t.U16(F)) return Falha_Leitura();
  for (int k = 0; k < F; ++k) {
    quint16 L, wEspecie, wTipo, wTamanho;
    if (!t.U16(L) || !t.Pular(L) || !t.U16(wEspecie) || !t.U16(wTipo)) return Falha_Leitura();
    if (wTipo == cAuto_Incremento_Stream) {
      // Before version 4 the code names no type.
      if (wVersao < 4)
        return TStatus::Falha(QStringLiteral("Invalid declared field type in the stream"), TTipo_Erro::Entrada);
      if (!t.Pular(2 + 3 * 4)) return Falha_Leitura();
    }
    if (!t.U16(wTamanho)) return Falha_Leitura();
  }
  return {};
}

// A value is read by the type of the first definition of its name (names without regard to case):
// the bytes it needs at least, and whether they must be a date-time.
void Exigencias_Dos_Campos(const QList<TCampo_Arquivo> &wCampos, std::vector<quint8> &wMinimo,
                           std::vector<quint8> &wData) {
  const qsizetype D = wCampos.size();
  wMinimo.assign(D, 0);
  wData.assign(D, 0);
  for (qsizetype k = 0; k < D; ++k) {
    qsizetype j = 0;
    while (wCampos[j].wNome.compare(wCampos[k].wNome, Qt::CaseInsensitive) != 0) ++j;
    switch (wCampos[j].wTipo) {
      case ftBoolean:
        wMinimo[k] = 2;
        break;
      case ftInteger:
        wMinimo[k] = 4;
        break;
      case ftDateTime:
        wData[k] = 1;
        [[fallthrough]];
      case ftLargeint:
      case ftFloat:
        wMinimo[k] = 8;
        break;
      default:
        break;
    }
  }
}

// R records of D values each (a length, then its bytes), kept as the places of their bytes.
template <class M>
TStatus Ler_Registros_Stream(TPercurso<M> &t, quint32 R, int D, const std::vector<quint8> &wMinimo,
                             const std::vector<quint8> &wData, const QByteArray &wBytes,
                             std::vector<TLinha_Dat> &wRegistros) {
  wRegistros.reserve(R);
  for (quint32 r = 0; r < R; ++r) {
    const qsizetype wInicio = t.i;
    for (int k = 0; k < D; ++k) {
      if (t.n - t.i < 4 || (t.i + 4 > t.wPronto && !t.Ter(t.i + 4))) return Falha_Leitura();
      const quint32 wTamanho = qFromLittleEndian<quint32>(t.p + t.i);
      t.i += 4;
      if (wTamanho > quint64(t.n - t.i) || (t.i + wTamanho > t.wPronto && !t.Ter(t.i + wTamanho)))
        return Falha_Leitura();
      if (wTamanho != 0 && wMinimo[k] != 0) {
        if (wTamanho < wMinimo[k]) return TStatus::Falha(cErro_Tamanho_Stream, TTipo_Erro::Entrada);
        if (wData[k] && !Data_Valida(Double_Le(t.p + t.i)))
          return TStatus::Falha(cErro_Data_Stream, TTipo_Erro::Entrada);
      }
      t.i += wTamanho;
    }
    wRegistros.push_back({qint64(r) + 1, wBytes.constData() + wInicio, quint32(t.i - wInicio), false});
  }
  return {};
}

template <class M>
TStatus Percorrer(const QByteArray &wBytes, qsizetype n, M &&wMais, TArquivo_Dat &wDat, bool &wCurto) {
  wCurto = false;
  TPercurso<M> t{reinterpret_cast<const uchar *>(wBytes.constData()), n, wMais, wCurto};
  const auto Todo = [&] {
    t.wPronto = wMais(n);
    wCurto = t.wPronto < n;
    return wCurto ? TStatus() : Ler_Pelo_Leitor(wBytes, wDat);
  };
  quint16 wVersao;
  if (n > 0 && t.Ter(1) && (t.p[0] == '<' || t.p[0] == 0xEF)) return Todo();  // the XML form
  if (!t.U16(wVersao)) return Falha_Leitura();
  if (wVersao < 2 || wVersao > 4) return Todo();
  QList<TCampo_Arquivo> wCampos;
  if (const TStatus e = Ler_Campos_Stream(t, wVersao, wCampos); !e) return e;
  if (const TStatus e = Pular_Indices_Stream(t, wVersao); !e) return e;
  const int D = int(wCampos.size());
  quint32 R;
  if (!t.U32(R)) return Falha_Leitura();
  if (R > 0 && D == 0) return TStatus::Falha(QStringLiteral("Invalid record count in the stream"), TTipo_Erro::Entrada);
  if (qint64(R) * D * 4 > n - t.i) return Falha_Leitura();
  std::vector<quint8> wMinimo, wData;
  Exigencias_Dos_Campos(wCampos, wMinimo, wData);
  std::vector<TLinha_Dat> wRegistros;
  if (const TStatus e = Ler_Registros_Stream(t, R, D, wMinimo, wData, wBytes, wRegistros); !e) return e;
  if (!t.Ter(n)) return Falha_Leitura();  // the trailing bytes the stream may have
  wDat.wCampos = std::move(wCampos);
  wDat.wBytes = wBytes;
  wDat.wRegistros = std::move(wRegistros);
  return {};
}

}  // namespace

TStatus Ler_Dat(const QByteArray &wBytes, TArquivo_Dat &wDat) {
  if (wBytes.size() > cLimite_Stream)
    return TStatus::Falha(QStringLiteral("The stream exceeds 256 MiB"), TTipo_Erro::Entrada);
  bool wCurto;
  return Percorrer(
      wBytes, wBytes.size(), [&](qsizetype) { return wBytes.size(); }, wDat, wCurto);
}

TStatus Ler_Arquivo_Dat(const QString &wArquivo, TArquivo_Dat &wDat) {
  QFile wEntrada(wArquivo);
  if (!wEntrada.open(QIODevice::ReadOnly)) return TStatus::Falha(wEntrada.errorString(), TTipo_Erro::Arquivo);
  const qint64 n = wEntrada.size();
  if (n > cLimite_Stream) return TStatus::Falha(QStringLiteral("The stream exceeds 256 MiB"), TTipo_Erro::Entrada);
  // Read a part at a time and walked while the part is still in the cache.
  QByteArray wBytes(n, Qt::Uninitialized);
  qsizetype wLidos = 0;
  bool wCurto;
  const TStatus e = Percorrer(
      wBytes, n,
      [&](qsizetype k) {
        while (wLidos < k) {
          const qint64 r = wEntrada.read(wBytes.data() + wLidos, k - wLidos);
          if (r <= 0) break;
          wLidos += r;
        }
        return wLidos;
      },
      wDat, wCurto);
  if (!wCurto) return e;
  // The file was shorter than its size said: what it held, read as a whole.
  wBytes.truncate(wLidos);
  return Ler_Dat(wBytes + wEntrada.readAll(), wDat);
}

QByteArray Cabecalho_Dat(const QList<TCampo_Arquivo> &wCampos) {
  QByteArray s;
  Anexar_Le<quint16>(s, 4);
  Anexar_Le<quint16>(s, quint16(wCampos.size()));
  for (const TCampo_Arquivo &d : wCampos) {
    const QByteArray wNome = Para_Ansi(d.wNome).left(65535);
    Anexar_Le<quint16>(s, quint16(wNome.size()));
    s.append(wNome);
    Anexar_Le<quint16>(s, d.wTipo);
    Anexar_Le<quint16>(s, d.wTamanho);
    Anexar_Le<quint32>(s, 0);  // precision
  }
  Anexar_Le<quint16>(s, 0);  // no declared fields
  return s;
}

QByteArray Bytes_Tabela_Dat(sqlite3 *wBanco, const QString &wTabela, const QList<TCampo_Arquivo> &wCampos) {
  QByteArray s = Cabecalho_Dat(wCampos);
  QByteArray wColunas;
  for (const TCampo_Arquivo &d : wCampos) wColunas += (wColunas.isEmpty() ? "" : ", ") + Nome_Coluna(d.wNome);
  const qsizetype wPosicao_Quantidade = s.size();
  Anexar_Le<quint32>(s, 0);
  if (wCampos.isEmpty()) return s;

  const QByteArray wTexto = "SELECT " + wColunas + " FROM KZ4." + Nome_Coluna(wTabela) + " ORDER BY rowid";
  TComando c;
  if (sqlite3_prepare_v2(wBanco, wTexto.constData(), int(wTexto.size()), &c.c, nullptr) != SQLITE_OK) Falhar(wBanco);
  quint32 R = 0;
  int rc;
  while ((rc = sqlite3_step(c.c)) == SQLITE_ROW) {
    const qsizetype wAntes = s.size();
    for (int k = 0; k < wCampos.size(); ++k) Anexar_Coluna(s, wCampos[k].wTipo, TColuna_Comando{c.c, k});
    if (++R == 1) {
      // Room for the rest, from the first record and the table's row count.
      TComando q;
      const QByteArray wContar = "SELECT COUNT(*) FROM KZ4." + Nome_Coluna(wTabela);
      if (sqlite3_prepare_v2(wBanco, wContar.constData(), int(wContar.size()), &q.c, nullptr) == SQLITE_OK &&
          sqlite3_step(q.c) == SQLITE_ROW)
        s.reserve(s.size() + qMin<qint64>((s.size() - wAntes) * 5 / 4 * sqlite3_column_int64(q.c, 0), cLimite_Stream));
    }
  }
  if (rc != SQLITE_DONE) Falhar(wBanco);
  qToLittleEndian<quint32>(R, s.data() + wPosicao_Quantidade);
  return s;
}
