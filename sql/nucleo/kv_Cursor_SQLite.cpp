#include "sql/nucleo/kv_Cursor_SQLite.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "banco_teste/kv_Banco_Teste.h"
#include "sql/nucleo/kv_Exportacao.h"

namespace {

// Rows are kept in blocks of this size (a longer row gets a block of its own).
constexpr size_t cBloco = size_t(1) << 20;

QString Mensagem(sqlite3 *wBanco) { return QString::fromUtf8(sqlite3_errmsg(wBanco)); }

// The console's text binds nothing: a statement that asks for values cannot run.
void Sem_Parametros(sqlite3_stmt *c) {
  if (sqlite3_bind_parameter_count(c) > 0) {
    sqlite3_finalize(c);
    throw TErro_Dados(QStringLiteral("O comando tem mais parâmetros do que os marcadores do texto"));
  }
}

// True when only blanks and comments are left from p to wFim. A statement there that cannot be
// prepared yet (its table is made by the one before) counts as a statement.
bool Sem_Comando(sqlite3 *b, const char *p, const char *wFim) {
  while (p < wFim) {
    sqlite3_stmt *c = nullptr;
    const char *wResto = nullptr;
    const int rc = sqlite3_prepare_v2(b, p, int(wFim - p), &c, &wResto);
    sqlite3_finalize(c);
    if (rc != SQLITE_OK || c || wResto <= p) return false;
    p = wResto;
  }
  return true;
}

// Runs a statement to its end (its rows are not read) and finalizes it.
void Rodar_Inteiro(sqlite3 *b, sqlite3_stmt *c) {
  Sem_Parametros(c);
  int rc;
  while ((rc = sqlite3_step(c)) == SQLITE_ROW) {
  }
  const QString e = rc == SQLITE_DONE ? QString() : Mensagem(b);
  sqlite3_finalize(c);
  if (!e.isEmpty()) throw TErro_Dados(e);
}

template <class T>
void Anexar(std::string &s, const T &v) {
  s.append(reinterpret_cast<const char *>(&v), sizeof v);
}

template <class T>
T Tirar(const char *&p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

// A value as Guardar_Linha keeps it, from p on; p moves past it.
TValor_SQLite Tirar_Valor(const char *&p) {
  TValor_SQLite v;
  v.wClasse = static_cast<unsigned char>(*p++);
  if (v.wClasse == SQLITE_INTEGER) {
    v.wInteiro = Tirar<qint64>(p);
    v.wReal = double(v.wInteiro);
  } else if (v.wClasse == SQLITE_FLOAT) {
    v.wReal = Tirar<double>(p);
    v.wInteiro = std::fabs(v.wReal) < 9.2e18 ? qint64(v.wReal) : 0;  // a whole double's number (NaN, past 64 bits: 0)
  } else if (v.wClasse == SQLITE_TEXT || v.wClasse == SQLITE_BLOB) {
    v.wTamanho = Tirar<qint32>(p);
    v.wBytes = p;
    p += v.wTamanho;
  }
  return v;
}

// ---- the rows as text

// PostgreSQL's type OIDs of the forms the server-text writers read.
constexpr unsigned cBool = 16, cBytea = 17, cInt8 = 20, cText = 25, cFloat8 = 701, cDate = 1082, cTime = 1083,
                   cTimestamp = 1114;

enum TForma : unsigned char { fmNada, fmTexto, fmInteiro, fmBooleano, fmNumero, fmData, fmHora, fmData_Hora };

TForma Forma_Do_Campo(const TCampo &c) {
  switch (Classe_Campo(c)) {
    case TClasse_Campo::Texto:
      return fmTexto;
    case TClasse_Campo::Inteiro:
      return fmInteiro;
    case TClasse_Campo::Booleano:
      return fmBooleano;
    case TClasse_Campo::Numero:
      return fmNumero;
    case TClasse_Campo::Data:
      return fmData;
    case TClasse_Campo::Hora:
      return fmHora;
    case TClasse_Campo::Data_Hora:
      return fmData_Hora;
    case TClasse_Campo::Nenhuma:
      break;
  }
  return fmNada;
}

unsigned Tipo_Da_Forma(TForma f) {
  static constexpr unsigned cTipos[] = {cBytea, cText, cInt8, cBool, cFloat8, cDate, cTime, cTimestamp};
  return cTipos[f];
}

// Bytes that QString::fromUtf8 reads character for character, with no character a writer treats
// apart (a byte-order mark, a noncharacter): UTF-8 in its shortest form, without surrogates.
bool Utf8_Simples(const char *t, int n) {
  const auto *p = reinterpret_cast<const unsigned char *>(t), *f = p + n;
  for (quint64 w; f - p >= 8; p += 8) {  // ASCII eight bytes at a time
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080u) break;
  }
  while (p < f) {
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    char32_t cp;
    int k;
    if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      k = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      k = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      k = 3;
    } else {
      return false;
    }
    if (f - p <= k) return false;
    for (int j = 1; j <= k; ++j) {
      if ((p[j] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[j] & 0x3F);
    }
    if ((k == 2 && cp < 0x800) || (k == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
      return false;
    p += k + 1;
  }
  return true;
}

// The Boolean the test database reads from a text (TRUE, T, 1 or S, blanks around and any letter
// case); false when the text is not ASCII, whose upper case is not decided here.
bool Booleano_Do_Texto(const char *t, int n, bool &wValor) {
  const auto Branco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  for (int k = 0; k < n; ++k)
    if (static_cast<unsigned char>(t[k]) >= 0x80) return false;
  int i = 0, f = n;
  while (i < f && Branco(t[i])) ++i;
  while (f > i && Branco(t[f - 1])) --f;
  wValor = false;
  if (f - i > 4) return true;
  char u[4];
  for (int k = i; k < f; ++k) u[k - i] = char(t[k] >= 'a' && t[k] <= 'z' ? t[k] - 'a' + 'A' : t[k]);
  const std::string_view s(u, size_t(f - i));
  wValor = s == "TRUE" || s == "T" || s == "1" || s == "S";
  return true;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }
int Numero(const char *t, int k) {
  int v = 0;
  for (int j = 0; j < k; ++j) {
    if (!Digito(t[j])) return -1;
    v = v * 10 + (t[j] - '0');
  }
  return v;
}

struct TCampos_Data {
  int wAno = 0, wMes = 0, wDia = 0, wHora = 0, wMinuto = 0, wSegundo = 0, wMilis = 0;
};

// The date-time forms Ler_Data_Hora reads digit by digit ("yyyy-MM-dd", "yyyy-MM-dd HH:mm",
// "yyyy-MM-dd[ T]HH:mm:ss", that with a fraction of 1 to 9 digits, cut to milliseconds), without
// blanks around; false for any other text, which the general reader decides.
bool Ler_Data_Texto(const char *t, int n, TCampos_Data &d) {
  d.wMilis = 0;
  if (n >= 21 && n <= 29 && t[19] == '.') {
    for (int i = 20; i < n; ++i) {
      if (!Digito(t[i])) return false;
      if (i < 23) d.wMilis = d.wMilis * 10 + (t[i] - '0');
    }
    for (int i = n; i < 23; ++i) d.wMilis *= 10;
    n = 19;
  }
  if ((n != 10 && n != 16 && n != 19) || t[4] != '-' || t[7] != '-') return false;
  d.wAno = Numero(t, 4);
  d.wMes = Numero(t + 5, 2);
  d.wDia = Numero(t + 8, 2);
  d.wHora = d.wMinuto = d.wSegundo = 0;
  if (n > 10) {
    if ((t[10] != ' ' && t[10] != 'T') || t[13] != ':' || (n == 16 && t[10] == 'T')) return false;
    d.wHora = Numero(t + 11, 2);
    d.wMinuto = Numero(t + 14, 2);
    if (n == 19) {
      if (t[16] != ':') return false;
      d.wSegundo = Numero(t + 17, 2);
    }
  }
  if (d.wAno <= 0 || d.wMes < 1 || d.wMes > 12 || d.wDia < 1) return false;
  static constexpr int cDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool wBissexto = d.wAno % 4 == 0 && (d.wAno % 100 != 0 || d.wAno % 400 == 0);
  if (d.wDia > cDias[d.wMes - 1] + (d.wMes == 2 && wBissexto)) return false;
  return d.wHora >= 0 && d.wHora < 24 && d.wMinuto >= 0 && d.wMinuto < 60 && d.wSegundo >= 0 && d.wSegundo < 60;
}

char *Dois(char *p, int v) {
  p[0] = char('0' + v / 10);
  p[1] = char('0' + v % 10);
  return p + 2;
}

// "YYYY-MM-DD " (wData) and "HH:MM:SS[.fff]" into b; its end.
char *Escrever_Data(char *b, const TCampos_Data &d, bool wData) {
  char *w = b;
  if (wData) {
    w = Dois(Dois(w, d.wAno / 100), d.wAno % 100);
    *w++ = '-';
    w = Dois(w, d.wMes);
    *w++ = '-';
    w = Dois(w, d.wDia);
    *w++ = ' ';
  }
  w = Dois(w, d.wHora);
  *w++ = ':';
  w = Dois(w, d.wMinuto);
  *w++ = ':';
  w = Dois(w, d.wSegundo);
  if (d.wMilis != 0) {
    *w++ = '.';
    *w++ = char('0' + d.wMilis / 100);
    w = Dois(w, d.wMilis % 100);
  }
  return w;
}

// The text of a kept value in the form f, for a field of the type wTipo: its own bytes or the text
// made in b; false when it has none that gives the value Valor_SQLite gives.
bool Texto_Do_Valor(TForma f, TTipo_Campo wTipo, const TValor_SQLite &v, std::array<char, 32> &b,
                    std::pair<const char *, int> &r) {
  const int c = v.wClasse;
  if (c == SQLITE_NULL) {
    r = {nullptr, 0};
    return true;
  }
  const auto Feito = [&](const char *e) {
    r = {b.data(), int(e - b.data())};
    return true;
  };
  switch (f) {
    case fmNada:  // a blob, which no writer reads; any other value is written by the general writer
      r = {"", 0};
      return c == SQLITE_BLOB || (c == SQLITE_TEXT && wTipo == TTipo_Campo::Blob);
    case fmTexto:
      if ((c != SQLITE_TEXT && c != SQLITE_BLOB) || !Utf8_Simples(v.wBytes, v.wTamanho)) return false;
      r = {v.wBytes ? v.wBytes : "", v.wTamanho};
      return true;
    case fmInteiro:
      if (c != SQLITE_INTEGER) return false;
      return Feito(std::to_chars(b.data(), b.data() + b.size(), v.wInteiro).ptr);
    case fmBooleano: {
      bool x = v.wReal != 0.0;  // a number, and a blob (false)
      if (c == SQLITE_TEXT && !Booleano_Do_Texto(v.wBytes, v.wTamanho, x)) return false;
      r = x ? std::pair<const char *, int>{"t", 1} : std::pair<const char *, int>{"f", 1};
      return true;
    }
    case fmNumero: {
      // the double's shortest text reads back to it; the infinities and -0 the general writer decides.
      // A large one in the exponent form: its plain digits would be read as a decimal's
      const double x = v.wReal;
      if ((c != SQLITE_INTEGER && c != SQLITE_FLOAT) || !std::isfinite(x) || (x == 0 && std::signbit(x))) return false;
      char *const wInicio = b.data(), *const wFim = wInicio + b.size();
      return Feito(std::fabs(x) < 1e15 ? std::to_chars(wInicio, wFim, x).ptr
                                       : std::to_chars(wInicio, wFim, x, std::chars_format::scientific).ptr);
    }
    case fmData:
    case fmHora:
    case fmData_Hora: {
      TCampos_Data d;
      if (c != SQLITE_TEXT || !Ler_Data_Texto(v.wBytes, v.wTamanho, d)) return false;
      const bool wSo_Dia = d.wHora == 0 && d.wMinuto == 0 && d.wSegundo == 0 && d.wMilis == 0;
      // a date's time and a time's day are written by the general writer (in a mask, in a workbook's serial)
      if (f == fmData) {
        if (!wSo_Dia) return false;
        r = {v.wBytes, 10};
        return true;
      }
      if (f == fmHora && !(d.wAno == 1899 && d.wMes == 12 && d.wDia == 30)) return false;
      if (v.wTamanho == 19 && v.wBytes[10] == ' ') {  // as the test database stores it
        r = f == fmHora ? std::pair<const char *, int>{v.wBytes + 11, 8} : std::pair<const char *, int>{v.wBytes, 19};
        return true;
      }
      return Feito(Escrever_Data(b.data(), d, f == fmData_Hora));
    }
  }
  return false;
}

}  // namespace

TCursor_SQLite::TCursor_SQLite(sqlite3 *wBanco, const QString &wTexto) : wBanco_(wBanco) {
  Preparar(wTexto.toUtf8());
  Ler_Campos();
}

TCursor_SQLite::~TCursor_SQLite() { Terminar(); }

void TCursor_SQLite::Preparar(const QByteArray &wTexto) {
  const char *p = wTexto.constData();
  const char *const wFim = p + wTexto.size();
  while (p < wFim) {
    sqlite3_stmt *c = nullptr;
    const char *wResto = nullptr;
    if (sqlite3_prepare_v2(wBanco_, p, int(wFim - p), &c, &wResto) != SQLITE_OK) {
      const QString e = Mensagem(wBanco_);
      sqlite3_finalize(c);
      throw TErro_Dados(e);
    }
    if (wResto <= p) wResto = wFim;
    p = wResto;
    if (!c) continue;  // blanks or a comment
    if (Sem_Comando(wBanco_, p, wFim)) {
      Sem_Parametros(c);
      wComando_ = c;
      return;
    }
    Rodar_Inteiro(wBanco_, c);
  }
}

// The fields of a statement that gives rows; any other runs now.
void TCursor_SQLite::Ler_Campos() {
  if (!wComando_) return;
  const int n = sqlite3_column_count(wComando_);
  if (n == 0) {
    sqlite3_stmt *c = wComando_;
    wComando_ = nullptr;
    Rodar_Inteiro(wBanco_, c);
    return;
  }
  for (int i = 0; i < n; ++i) wCampos_.append(Campo_SQLite(wComando_, i));
}

void TCursor_SQLite::Terminar() {
  sqlite3_finalize(wComando_);
  wComando_ = nullptr;
}

// Steps the statement and keeps its row; false after its last.
bool TCursor_SQLite::Passo() {
  if (!wComando_) return false;
  const int rc = sqlite3_step(wComando_);
  if (rc == SQLITE_ROW) {
    Guardar_Linha();
    return true;
  }
  const QString e = rc == SQLITE_DONE ? QString() : Mensagem(wBanco_);
  Terminar();
  if (!e.isEmpty()) throw TErro_Dados(e);
  return false;
}

// The current row's values as SQLite holds them: a class byte, then 8 bytes of a number or the
// length and bytes of a text or blob.
void TCursor_SQLite::Guardar_Linha() {
  thread_local std::string wLinha;
  wLinha.clear();
  for (int i = 0; i < wCampos_.size(); ++i) {
    TCampo &f = wCampos_[i];
    if (f.wTipo == TTipo_Campo::Desconhecido && f.wTipo_Declarado.isEmpty()) {
      f.wTipo = Tipo_Da_Classe_SQLite(sqlite3_column_type(wComando_, i));
      if (f.wTipo != TTipo_Campo::Desconhecido) ++wTipos_Tomados_;
    }
    const TValor_SQLite v = Valor_Coluna_SQLite(wComando_, i, f.wTipo);
    wLinha += char(v.wClasse);
    if (v.wClasse == SQLITE_INTEGER) Anexar(wLinha, v.wInteiro);
    if (v.wClasse == SQLITE_FLOAT) Anexar(wLinha, v.wReal);
    if (v.wClasse == SQLITE_TEXT || v.wClasse == SQLITE_BLOB) {
      Anexar(wLinha, qint32(v.wTamanho));
      wLinha.append(v.wBytes ? v.wBytes : "", size_t(v.wTamanho));
    }
  }
  if (wBlocos_.empty() || wBlocos_.back().size() + wLinha.size() > wBlocos_.back().capacity()) {
    wBlocos_.emplace_back();
    wBlocos_.back().reserve(std::max(cBloco, wLinha.size()));
  }
  std::string &b = wBlocos_.back();
  wLinhas_.push_back({quint32(wBlocos_.size() - 1), quint32(b.size())});
  b += wLinha;
}

void TCursor_SQLite::Ler_Guardada(qsizetype wLinha, QList<QVariant> &wValores) const {
  const TLugar l = wLinhas_[size_t(wLinha)];
  const char *p = wBlocos_[l.wBloco].data() + l.wPosicao;
  const int n = int(wCampos_.size());
  wValores.resize(n);
  for (int i = 0; i < n; ++i) wValores[i] = Valor_SQLite(Tirar_Valor(p), wCampos_[i].wTipo);
}

// The kept row's values as text into wValores; false when one of them has none.
bool TCursor_SQLite::Texto_Guardada(qsizetype wLinha, QList<std::pair<const char *, int>> &wValores) {
  if (wTipos_Tomados_ != wTipos_Tomados_Texto_) return false;  // the forms were chosen for the old types
  const int n = int(wCampos_.size());
  const TLugar l = wLinhas_[size_t(wLinha)];
  const char *p = wBlocos_[l.wBloco].data() + l.wPosicao;
  wValores.resize(n);
  std::pair<const char *, int> *r = wValores.data();
  const TCampo *c = wCampos_.constData();
  for (int i = 0; i < n; ++i)
    if (!Texto_Do_Valor(TForma(wFormas_[size_t(i)]), c[i].wTipo, Tirar_Valor(p), wMontados_[size_t(i)], r[i]))
      return false;
  return true;
}

bool TCursor_SQLite::Proxima(QList<QVariant> &wLinha) {
  if (wProxima_ >= qsizetype(wLinhas_.size()) && !Passo()) return false;
  Ler_Guardada(wProxima_++, wLinha);
  return true;
}

bool TCursor_SQLite::Recomecar() {
  wProxima_ = 0;
  wTexto_ = false;
  return true;
}

void TCursor_SQLite::Retomar(int wLinha) {
  wTexto_ = false;
  while (qsizetype(wLinhas_.size()) < wLinha && Passo()) {
  }
  wProxima_ = qMin(qsizetype(wLinha), qsizetype(wLinhas_.size()));
}

void TCursor_SQLite::Soltar_Sessao() {
  while (Passo()) {
  }
}

bool TCursor_SQLite::Texto_Servidor(QList<unsigned> &wTipos) const {
  if (wCampos_.isEmpty()) return false;
  wTipos.clear();
  for (const TCampo &c : wCampos_) wTipos.append(Tipo_Da_Forma(Forma_Do_Campo(c)));
  return true;
}

bool TCursor_SQLite::Abrir_Texto() {
  if (wCampos_.isEmpty()) return false;
  wFormas_.clear();
  for (const TCampo &c : wCampos_) wFormas_.push_back(Forma_Do_Campo(c));
  wTipos_Tomados_Texto_ = wTipos_Tomados_;
  wMontados_.resize(size_t(wCampos_.size()));
  wLinha_Geral_ = -1;
  wTexto_ = true;
  return true;
}

bool TCursor_SQLite::Campos_Texto(QList<std::pair<const char *, int>> &wValores) {
  wLinha_Geral_ = -1;
  if (!wTexto_) return false;
  if (wProxima_ >= qsizetype(wLinhas_.size()) && !Passo()) return false;
  const qsizetype r = wProxima_++;
  if (!Texto_Guardada(r, wValores)) wLinha_Geral_ = r;
  return true;
}

bool TCursor_SQLite::Linha_Geral(QList<QVariant> &wLinha) {
  if (wLinha_Geral_ < 0) return false;
  Ler_Guardada(wLinha_Geral_, wLinha);
  return true;
}
