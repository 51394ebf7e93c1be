#include "sql/nucleo/kv_Cursor_SQLite.h"

#include <sqlite3.h>

#include <cstring>

#include "banco_teste/kv_Banco_Teste.h"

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
    if (f.wTipo == TTipo_Campo::Desconhecido && f.wTipo_Declarado.isEmpty())
      f.wTipo = Tipo_Da_Classe_SQLite(sqlite3_column_type(wComando_, i));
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
  for (int i = 0; i < n; ++i) {
    TValor_SQLite v;
    v.wClasse = static_cast<unsigned char>(*p++);
    if (v.wClasse == SQLITE_INTEGER) {
      v.wInteiro = Tirar<qint64>(p);
      v.wReal = double(v.wInteiro);
    } else if (v.wClasse == SQLITE_FLOAT) {
      v.wReal = Tirar<double>(p);
      v.wInteiro = qint64(v.wReal);
    } else if (v.wClasse == SQLITE_TEXT || v.wClasse == SQLITE_BLOB) {
      v.wTamanho = Tirar<qint32>(p);
      v.wBytes = p;
      p += v.wTamanho;
    }
    wValores[i] = Valor_SQLite(v, wCampos_[i].wTipo);
  }
}

bool TCursor_SQLite::Proxima(QList<QVariant> &wLinha) {
  if (wProxima_ >= qsizetype(wLinhas_.size()) && !Passo()) return false;
  Ler_Guardada(wProxima_++, wLinha);
  return true;
}

bool TCursor_SQLite::Recomecar() {
  wProxima_ = 0;
  return true;
}

void TCursor_SQLite::Retomar(int wLinha) {
  while (qsizetype(wLinhas_.size()) < wLinha && Passo()) {
  }
  wProxima_ = qMin(qsizetype(wLinha), qsizetype(wLinhas_.size()));
}

void TCursor_SQLite::Soltar_Sessao() {
  while (Passo()) {
  }
}
