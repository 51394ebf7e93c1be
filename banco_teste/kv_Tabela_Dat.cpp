/*
 * An SQLite virtual-table module named kz4_dat serves tables held in memory as packed records, and
 * a kz4_tamanho SQL function reports value sizes. TTabela_Dat keeps records sorted by rowid, each
 * one a pointer and length into either the original file bytes or arena parts that SQL writes
 * fill; deletions only flag records until commit. Every change pushes an undo entry that rollback
 * and savepoints replay backwards. wGeracao counts moves of record positions so cursors can find
 * their place again. TTabelas_Dat registers the module and function, and Criar hands each table to
 * xCreate through wPendente inside a savepoint.
 */
#include "banco_teste/kv_Tabela_Dat.h"

#include <sqlite3.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "data/kv_Valor.h"

// ---- the records

std::unique_ptr<TTabela_Dat> TTabela_Dat::Do_Arquivo(TArquivo_Dat wDat) {
  // Takes over fields, bytes and records of the parsed file; the source object is left moved-from.
  auto t = std::make_unique<TTabela_Dat>();
  t->wCampos = std::move(wDat.wCampos);
  t->wOrigem = std::move(wDat.wBytes);  // the records point into these bytes, which stay where they are
  t->wLinhas = std::move(wDat.wRegistros);
  // New rows without a rowid get the one after the record count: with ten records, the first such
  // insert gets rowid 11.
  t->wProximo_Id = qint64(t->wLinhas.size()) + 1;
  return t;
}

// Writes the header from Cabecalho_Dat, then a little-endian 32-bit count, then the bytes of each
// live record in rowid order, skipping flagged ones. The exact size is reserved first so the
// append never reallocates.
QByteArray TTabela_Dat::Bytes() const {
  QByteArray s = Cabecalho_Dat(wCampos);
  qsizetype wTotal = s.size() + 4;
  for (const TLinha_Dat &l : wLinhas)
    if (!l.wApagada) wTotal += l.n;
  s.reserve(wTotal);
  // With no fields the count written is 0 and no record bytes follow.
  const quint32 R = wCampos.isEmpty() ? 0 : quint32(Quantidade());
  const quint32 wLe = qToLittleEndian(R);
  s.append(reinterpret_cast<const char *>(&wLe), 4);
  if (R == 0) return s;
  for (const TLinha_Dat &l : wLinhas)
    if (!l.wApagada) s.append(l.p, l.n);
  return s;
}

// A binary search that relies on wLinhas staying sorted by rowid; it gives -1 for an absent rowid
// and for a record flagged as deleted.
qsizetype TTabela_Dat::Indice(qint64 wId) const {
  const auto i =
      std::lower_bound(wLinhas.begin(), wLinhas.end(), wId, [](const TLinha_Dat &l, qint64 v) { return l.wId < v; });
  if (i == wLinhas.end() || i->wId != wId || i->wApagada) return -1;
  return i - wLinhas.begin();
}

// A bump allocator over 64 KiB parts. A value that does not fit in what is left of the last part
// opens a new part, and a value larger than 64 KiB gets a part of its own size. Parts are never
// moved or shrunk before Confirmar, so the returned pointers stay valid. For example, a 200-byte
// record with 100 bytes left starts a new part and the 100 bytes stay unused.
const char *TTabela_Dat::Guardar(QByteArrayView b) {
  constexpr size_t cParte = 64 * 1024;
  if (wPartes.empty() || wPartes.back().wTamanho - wPartes.back().wUsado < size_t(b.size())) {
    const size_t wTamanho = std::max(cParte, size_t(b.size()));
    wPartes.push_back({std::make_unique<char[]>(wTamanho), 0, wTamanho});
  }
  TParte &u = wPartes.back();
  char *p = u.d.get() + u.wUsado;
  if (!b.isEmpty()) std::memcpy(p, b.data(), size_t(b.size()));
  u.wUsado += size_t(b.size());
  // Counts every byte placed; Confirmar compares it with wLimite_Partes to decide when to copy
  // live records into fresh parts.
  wGuardados += size_t(b.size());
  return p;
}

// Inserts at the sorted place. Only an insert before the end shifts later indices, so only then is
// wGeracao bumped to make open cursors search again.
void TTabela_Dat::Inserir(qint64 wId, QByteArrayView wBytes) {
  const auto i =
      std::lower_bound(wLinhas.begin(), wLinhas.end(), wId, [](const TLinha_Dat &l, qint64 v) { return l.wId < v; });
  const size_t k = size_t(i - wLinhas.begin());
  if (k < wLinhas.size()) ++wGeracao;  // records after it move
  const char *p = Guardar(wBytes);
  wLinhas.insert(i, TLinha_Dat{wId, p, quint32(wBytes.size()), false});
  // An explicit rowid at or beyond wProximo_Id moves it past that rowid.
  if (wId >= wProximo_Id) wProximo_Id = wId + 1;
  wDesfazer.push_back({TDesfazer::Insercao, k, {}});
}

// Only flags the record, so its index, the indices of later records and those kept in undo entries
// stay valid until Confirmar.
void TTabela_Dat::Apagar(qsizetype i) {
  wLinhas[size_t(i)].wApagada = true;
  ++wApagadas;
  wDesfazer.push_back({TDesfazer::Remocao, size_t(i), {}});
}

// The old pointer and length go into the undo entry and the new bytes into the arena; the old
// bytes are not released here.
void TTabela_Dat::Alterar(qsizetype i, QByteArrayView wBytes) {
  TLinha_Dat &l = wLinhas[size_t(i)];
  wDesfazer.push_back({TDesfazer::Alteracao, size_t(i), l.p, l.n});
  l.p = Guardar(wBytes);
  l.n = quint32(wBytes.size());
}

// Pops entries newest first, so the index kept in each entry matches the vector as it was when
// that change was made. Undoing an insertion erases the record and bumps wGeracao unless it was
// the last one.
void TTabela_Dat::Desfazer_Ate(size_t wMarca) {
  while (wDesfazer.size() > wMarca) {
    TDesfazer &d = wDesfazer.back();
    switch (d.wTipo) {
      case TDesfazer::Insercao:
        if (d.wIndice + 1 < wLinhas.size()) ++wGeracao;
        wLinhas.erase(wLinhas.begin() + qsizetype(d.wIndice));
        break;
      case TDesfazer::Remocao:
        wLinhas[d.wIndice].wApagada = false;
        --wApagadas;
        break;
      case TDesfazer::Alteracao:
        wLinhas[d.wIndice].p = d.p;
        wLinhas[d.wIndice].n = d.n;
        break;
    }
    wDesfazer.pop_back();
  }
}

// Clears the undo log and savepoints, then erases flagged records and bumps wGeracao because
// positions move. When arena bytes exceed the limit, records that do not point into wOrigem are
// copied into new parts, dropping the bytes of replaced and erased records. The new limit is the
// larger of 1 MiB and twice the bytes copied: 300 KiB copied gives 1 MiB, 800 KiB gives 1600 KiB.
void TTabela_Dat::Confirmar() {
  wDesfazer.clear();
  wPontos.clear();
  if (wApagadas != 0) {
    std::erase_if(wLinhas, [](const TLinha_Dat &l) { return l.wApagada; });
    wApagadas = 0;
    ++wGeracao;
  }
  if (wGuardados <= wLimite_Partes) return;
  // The live records written by SQL move into new parts; the old parts go.
  const char *const wInicio = wOrigem.constData(), *const wFim = wInicio + wOrigem.size();
  // The old parts stay alive in wAntigas while records are copied out of them and are freed when
  // the function returns.
  std::vector<TParte> wAntigas;
  std::swap(wAntigas, wPartes);
  wGuardados = 0;
  for (TLinha_Dat &l : wLinhas)
    if (l.p < wInicio || l.p >= wFim) l.p = Guardar(l.Bytes());
  wLimite_Partes = std::max(size_t(1) << 20, 2 * wGuardados);
}

// ---- the module

namespace {

// base must stay the first member so the sqlite3_vtab pointer SQLite passes back can be cast to
// TVirtual. The table is shared with wTabelas.
struct TVirtual {
  sqlite3_vtab base{};
  TTabelas_Dat *wDono;
  std::shared_ptr<TTabela_Dat> t;
};

// base must stay first for the same cast. i is an index into wLinhas, and wId lets the cursor find
// it again after a move.
struct TCursor {
  sqlite3_vtab_cursor base{};
  TTabela_Dat *t = nullptr;
  size_t i = 0;
  qint64 wId = 0;       // rowid of the current record
  qint64 wUltimo = -1;  // rowid of the last record the scan visits (records added later are not)
  quint64 wGeracao = 0;
  std::vector<quint32> wPosicoes;  // offset of each value's length in the current record
  bool wPosicoes_Lidas = false;
};

// Valid only because base is the first member of TVirtual.
TTabela_Dat &Tabela(sqlite3_vtab *v) { return *reinterpret_cast<TVirtual *>(v)->t; }

// Frees any earlier message, since SQLite frees zErrMsg with sqlite3_free and expects it from
// sqlite3_mprintf.
int Erro(sqlite3_vtab *v, const QString &wMensagem) {
  sqlite3_free(v->zErrMsg);
  v->zErrMsg = sqlite3_mprintf("%s", wMensagem.toUtf8().constData());
  return SQLITE_ERROR;
}

// The statement given to sqlite3_declare_vtab, which ignores the table name. Two fields A and B
// give CREATE TABLE x("A" typeA, "B" typeB), the types coming from Tipo_Declarado_Arquivo.
QByteArray Declaracao(const TTabela_Dat &t) {
  QByteArray s = "CREATE TABLE x(";
  for (qsizetype k = 0; k < t.wCampos.size(); ++k)
    s += (k ? ", \"" : "\"") + t.wCampos[k].wNome.toUtf8() + "\" " + Tipo_Declarado_Arquivo(t.wCampos[k]).toUtf8();
  return s + ')';
}

// argv[2] is the table name in SQLite's module arguments, upper-cased to key wTabelas. Creating
// takes the table from wPendente, which only Criar sets, so a CREATE VIRTUAL TABLE written by hand
// fails. Connecting looks up a table already held.
int Ligar(sqlite3 *wBanco, void *wAux, int argc, const char *const *argv, sqlite3_vtab **wSaida, char **wErro,
          bool wCriar) {
  auto *wDono = static_cast<TTabelas_Dat *>(wAux);
  if (argc < 3) return SQLITE_ERROR;
  const QString wNome = QString::fromUtf8(argv[2]).toUpper();
  std::shared_ptr<TTabela_Dat> t;
  if (wCriar) {
    if (!wDono->wPendente) {
      *wErro = sqlite3_mprintf("kz4_dat: tables of this module are created by the program");
      return SQLITE_ERROR;
    }
    t = std::shared_ptr<TTabela_Dat>(wDono->wPendente.release());
  } else {
    t = wDono->wTabelas.value(wNome);
    if (!t) {
      *wErro = sqlite3_mprintf("kz4_dat: no records for table %s", argv[2]);
      return SQLITE_ERROR;
    }
  }
  const QByteArray wDeclaracao = Declaracao(*t);
  if (const int rc = sqlite3_declare_vtab(wBanco, wDeclaracao.constData()); rc != SQLITE_OK) {
    // On a failed declaration the contents move back into wPendente instead of being freed with
    // the shared pointer.
    if (wCriar) wDono->wPendente.reset(new TTabela_Dat(std::move(*t)));
    return rc;
  }
  // Marks the table attached again; xDestroy sets wSolta and Tabela then hides it.
  t->wSolta = false;
  wDono->wTabelas.insert(wNome, t);
  auto *v = new TVirtual;
  v->wDono = wDono;
  v->t = std::move(t);
  *wSaida = &v->base;
  return SQLITE_OK;
}

int xCreate(sqlite3 *b, void *a, int n, const char *const *v, sqlite3_vtab **s, char **e) {
  return Ligar(b, a, n, v, s, e, true);
}
int xConnect(sqlite3 *b, void *a, int n, const char *const *v, sqlite3_vtab **s, char **e) {
  return Ligar(b, a, n, v, s, e, false);
}

int xDisconnect(sqlite3_vtab *v) {
  delete reinterpret_cast<TVirtual *>(v);
  return SQLITE_OK;
}

// DROP TABLE: the table stays in wTabelas but is flagged as loose, so Tabela and kz4_tamanho stop
// seeing it.
int xDestroy(sqlite3_vtab *v) {
  Tabela(v).wSolta = true;
  return xDisconnect(v);
}

// A scan of every record, or the record of one rowid (idxNum 1).
int xBestIndex(sqlite3_vtab *v, sqlite3_index_info *wInfo) {
  // The first usable rowid equality (iColumn -1) is taken. argvIndex 1 hands its value to xFilter
  // as argv[0], and omit spares SQLite a second check.
  for (int k = 0; k < wInfo->nConstraint; ++k) {
    const auto &c = wInfo->aConstraint[k];
    if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
      wInfo->aConstraintUsage[k].argvIndex = 1;
      wInfo->aConstraintUsage[k].omit = 1;
      wInfo->idxNum = 1;
      wInfo->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
      wInfo->estimatedCost = 1;
      wInfo->estimatedRows = 1;
      return SQLITE_OK;
    }
  }
  // A full scan costs the record count, at least 1 so an empty table never reports zero cost.
  const double n = double(std::max<qsizetype>(Tabela(v).Quantidade(), 1));
  wInfo->estimatedCost = n;
  wInfo->estimatedRows = sqlite3_int64(n);
  return SQLITE_OK;
}

// The cursor's position is set later by xFilter.
int xOpen(sqlite3_vtab *v, sqlite3_vtab_cursor **wSaida) {
  auto *c = new TCursor;
  c->t = &Tabela(v);
  *wSaida = &c->base;
  return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *c) {
  delete reinterpret_cast<TCursor *>(c);
  return SQLITE_OK;
}

// Finds the cursor's place again after the records moved; false when its record is gone.
bool Em_Lugar(TCursor &c) {
  // With the same generation the index is still right. Otherwise the search lands on the cursor's
  // rowid, or on the first larger one when its record was erased, and false is returned.
  if (c.wGeracao == c.t->wGeracao) return true;
  const auto &l = c.t->wLinhas;
  c.i = size_t(std::lower_bound(l.begin(), l.end(), c.wId, [](const TLinha_Dat &x, qint64 v) { return x.wId < v; }) -
               l.begin());
  c.wGeracao = c.t->wGeracao;
  return c.i < l.size() && l[c.i].wId == c.wId;
}

// From index c.i on, the first live record the scan visits.
void Ate_Viva(TCursor &c) {
  // Skips flagged records but never goes past wUltimo. A row inserted during the scan with a rowid
  // above the last one at xFilter is not visited: with wUltimo 10, a new rowid 11 is left out.
  const auto &l = c.t->wLinhas;
  while (c.i < l.size() && l[c.i].wApagada && l[c.i].wId <= c.wUltimo) ++c.i;
  // wId moves only to a record inside the scan; otherwise xEof reports the end.
  if (c.i < l.size() && l[c.i].wId <= c.wUltimo) c.wId = l[c.i].wId;
  // The value offsets belong to the previous record and are read again on demand.
  c.wPosicoes_Lidas = false;
}

int xFilter(sqlite3_vtab_cursor *wCursor, int wIndice, const char *, int argc, sqlite3_value **argv) {
  TCursor &c = *reinterpret_cast<TCursor *>(wCursor);
  const auto &l = c.t->wLinhas;
  // Snapshots the generation and the last rowid when the scan starts.
  c.wGeracao = c.t->wGeracao;
  c.wUltimo = l.empty() ? -1 : l.back().wId;
  c.i = 0;
  if (wIndice == 1 && argc == 1) {
    // A rowid value that is not an integer, or one with no live record, leaves c.i at the end, so
    // the scan is empty.
    const qsizetype k = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? c.t->Indice(sqlite3_value_int64(argv[0])) : -1;
    c.i = k < 0 ? l.size() : size_t(k);
    // Limits the scan to that one record.
    if (k >= 0) c.wUltimo = l[c.i].wId;
  }
  Ate_Viva(c);
  return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor *wCursor) {
  TCursor &c = *reinterpret_cast<TCursor *>(wCursor);
  if (Em_Lugar(c)) ++c.i;  // else c.i is already the next record
  Ate_Viva(c);
  return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor *wCursor) {
  TCursor &c = *reinterpret_cast<TCursor *>(wCursor);
  // Resynchronises first, since records may have moved since the last step.
  Em_Lugar(c);
  const auto &l = c.t->wLinhas;
  return c.i >= l.size() || l[c.i].wId > c.wUltimo;
}

int xColumn(sqlite3_vtab_cursor *wCursor, sqlite3_context *wContexto, int k) {
  TCursor &c = *reinterpret_cast<TCursor *>(wCursor);
  // An update that leaves the column as it is keeps its bytes (xUpdate).
  if (sqlite3_vtab_nochange(wContexto)) return SQLITE_OK;
  // A record erased or flagged meanwhile, or a column out of range, reads as NULL.
  if (!Em_Lugar(c) || c.t->wLinhas[c.i].wApagada || k < 0 || k >= c.t->wCampos.size()) {
    sqlite3_result_null(wContexto);
    return SQLITE_OK;
  }
  const char *b = c.t->wLinhas[c.i].p;
  // Each value is a 4-byte little-endian length followed by its bytes, and the offsets are
  // computed once per record: a first value of length 3 puts the second at offset 7.
  if (!c.wPosicoes_Lidas) {
    c.wPosicoes.resize(size_t(c.t->wCampos.size()));
    quint32 p = 0;
    for (quint32 &wPosicao : c.wPosicoes) {
      wPosicao = p;
      p += 4 + qFromLittleEndian<quint32>(b + p);
    }
    c.wPosicoes_Lidas = true;
  }
  const quint32 p = c.wPosicoes[size_t(k)];
  // Hands the field type, the bytes after the length and the length itself to Resultado_Valor_Dat.
  Resultado_Valor_Dat(wContexto, c.t->wCampos[k].wTipo, b + p + 4, qFromLittleEndian<quint32>(b + p));
  return SQLITE_OK;
}

// The rowid kept in wId during the scan.
int xRowid(sqlite3_vtab_cursor *wCursor, sqlite3_int64 *wSaida) {
  *wSaida = reinterpret_cast<TCursor *>(wCursor)->wId;
  return SQLITE_OK;
}

// The bytes of value k of a record (its length and bytes).
QByteArrayView Valor_Do_Registro(const char *b, int k) {
  // Walks k length prefixes. The view keeps the 4-byte length, so xUpdate can append it into a new
  // record as it is.
  quint32 p = 0;
  for (int j = 0; j < k; ++j) p += 4 + qFromLittleEndian<quint32>(b + p);
  return QByteArrayView(b + p, 4 + qFromLittleEndian<quint32>(b + p));
}

// Follows SQLite's xUpdate convention: argc 1 deletes the rowid in argv[0]; a NULL argv[0]
// inserts; otherwise it updates, with argv[1] the new rowid and argv[2] onward the column values.
int xUpdate(sqlite3_vtab *v, int argc, sqlite3_value **argv, sqlite3_int64 *wRowid) {
  TTabela_Dat &t = Tabela(v);
  try {
    qsizetype wAntiga = -1;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
      wAntiga = t.Indice(sqlite3_value_int64(argv[0]));
      if (wAntiga < 0) return SQLITE_OK;  // already gone
    }
    if (argc == 1) {
      // Only flags the record; Confirmar erases it at commit.
      t.Apagar(wAntiga);
      return SQLITE_OK;
    }
    const int D = int(t.wCampos.size());
    // D column values plus the old and new rowid.
    if (argc != D + 2) return Erro(v, QStringLiteral("kz4_dat: wrong number of values"));
    QByteArray wBytes;
    for (int k = 0; k < D; ++k) {
      // Columns SQLite marks as unchanged (see xColumn) are copied byte for byte from the old
      // record instead of being read back through SQLite.
      if (wAntiga >= 0 && sqlite3_value_nochange(argv[k + 2]))
        wBytes.append(Valor_Do_Registro(t.wLinhas[size_t(wAntiga)].p, k));
      else
        Anexar_Valor_Dat(wBytes, t.wCampos[k].wTipo, argv[k + 2]);
    }
    const bool wCom_Id = sqlite3_value_type(argv[1]) != SQLITE_NULL;
    // Without a rowid the insert takes wProximo_Id.
    const qint64 wId = wCom_Id ? sqlite3_value_int64(argv[1]) : t.wProximo_Id;
    if (wAntiga >= 0) {
      // An update may not move a record to another rowid.
      if (wId != t.wLinhas[size_t(wAntiga)].wId)
        return Erro(v, QStringLiteral("kz4_dat: the rowid of a record does not change"));
      t.Alterar(wAntiga, wBytes);
      return SQLITE_OK;
    }
    const auto i = std::lower_bound(t.wLinhas.begin(), t.wLinhas.end(), wId,
                                    [](const TLinha_Dat &l, qint64 x) { return l.wId < x; });
    // A live record with the same rowid is a constraint failure. A flagged one still holds its
    // place in wLinhas until Confirmar erases it, so the rowid cannot be reused yet.
    if (i != t.wLinhas.end() && i->wId == wId) {
      if (!i->wApagada) return SQLITE_CONSTRAINT;
      // A deleted record holds its rowid until the transaction ends.
      return Erro(v, QStringLiteral("kz4_dat: rowid %1 was deleted in this transaction").arg(wId));
    }
    t.Inserir(wId, wBytes);
    *wRowid = wId;
    return SQLITE_OK;
  } catch (const std::bad_alloc &) {
    return SQLITE_NOMEM;
  }
}

// Nothing to do at begin or sync: changes live in memory and are kept or undone at commit or
// rollback.
int xBegin(sqlite3_vtab *) { return SQLITE_OK; }
int xSync(sqlite3_vtab *) { return SQLITE_OK; }
// Commit drops the undo log and compacts.
int xCommit(sqlite3_vtab *v) {
  Tabela(v).Confirmar();
  return SQLITE_OK;
}
// Undoes every change since the last commit, then Confirmar clears the log and savepoints.
int xRollback(sqlite3_vtab *v) {
  Tabela(v).Desfazer_Ate(0);
  Tabela(v).Confirmar();
  return SQLITE_OK;
}
// Savepoint n records the undo-log length; resize fills any skipped lower levels with the current
// length too.
int xSavepoint(sqlite3_vtab *v, int n) {
  TTabela_Dat &t = Tabela(v);
  t.wPontos.resize(size_t(n) + 1, t.wDesfazer.size());
  t.wPontos[size_t(n)] = t.wDesfazer.size();
  return SQLITE_OK;
}
// Releasing n drops that savepoint and every one above it.
int xRelease(sqlite3_vtab *v, int n) {
  TTabela_Dat &t = Tabela(v);
  if (size_t(n) < t.wPontos.size()) t.wPontos.resize(size_t(n));
  return SQLITE_OK;
}
// Undoes back to savepoint n's mark and keeps savepoint n open, dropping the levels above it.
int xRollbackTo(sqlite3_vtab *v, int n) {
  TTabela_Dat &t = Tabela(v);
  if (size_t(n) < t.wPontos.size()) {
    t.Desfazer_Ate(t.wPontos[size_t(n)]);
    t.wPontos.resize(size_t(n) + 1);
  }
  return SQLITE_OK;
}

// Finds the map entry by its shared pointer and stores the table again under the upper-cased new
// name.
int xRename(sqlite3_vtab *v, const char *wNovo) {
  auto *t = reinterpret_cast<TVirtual *>(v);
  TTabelas_Dat *wDono = t->wDono;
  for (auto i = wDono->wTabelas.begin(); i != wDono->wTabelas.end(); ++i)
    if (i.value() == t->t) {
      wDono->wTabelas.erase(i);
      break;
    }
  wDono->wTabelas.insert(QString::fromUtf8(wNovo).toUpper(), t->t);
  return SQLITE_OK;
}

// iVersion 2 is what makes SQLite call xSavepoint, xRelease and xRollbackTo.
sqlite3_module Modulo() {
  sqlite3_module m{};
  m.iVersion = 2;
  m.xCreate = xCreate;
  m.xConnect = xConnect;
  m.xBestIndex = xBestIndex;
  m.xDisconnect = xDisconnect;
  m.xDestroy = xDestroy;
  m.xOpen = xOpen;
  m.xClose = xClose;
  m.xFilter = xFilter;
  m.xNext = xNext;
  m.xEof = xEof;
  m.xColumn = xColumn;
  m.xRowid = xRowid;
  m.xUpdate = xUpdate;
  m.xBegin = xBegin;
  m.xSync = xSync;
  m.xCommit = xCommit;
  m.xRollback = xRollback;
  m.xRename = xRename;
  m.xSavepoint = xSavepoint;
  m.xRelease = xRelease;
  m.xRollbackTo = xRollbackTo;
  return m;
}

// Built once at static initialisation; it must outlive every connection it is registered on.
const sqlite3_module cModulo = Modulo();

// Runs SQL and throws TErro_Dados with SQLite's message, freeing the message SQLite allocated
// first.
void Executar(sqlite3 *wBanco, const QByteArray &wSQL) {
  char *wErro = nullptr;
  if (sqlite3_exec(wBanco, wSQL.constData(), nullptr, nullptr, &wErro) != SQLITE_OK) {
    const QString wMensagem = QString::fromUtf8(wErro ? wErro : sqlite3_errmsg(wBanco));
    sqlite3_free(wErro);
    throw TErro_Dados(wMensagem);
  }
}

// kz4_tamanho(table, rowid, column): the bytes the record of a module table holds for that value, read
// from its length without handing the value to SQLite (which would copy it); NULL for a NULL value and
// for a table, row or column that is not the module's. A reading asks it before it takes a long value.
void Funcao_Tamanho(sqlite3_context *c, int, sqlite3_value **v) {
  // The user data is the TTabelas_Dat registered in its constructor.
  const auto *d = static_cast<const TTabelas_Dat *>(sqlite3_user_data(c));
  const auto Texto = [](sqlite3_value *x) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(x)), sqlite3_value_bytes(x));
  };
  // Unknown and dropped tables give null, and the lookup is case-insensitive through Tabela.
  const TTabela_Dat *t = d->Tabela(Texto(v[0]));
  const qsizetype i = t ? t->Indice(sqlite3_value_int64(v[1])) : -1;
  const QString wColuna = Texto(v[2]);
  int k = -1;
  // Column names match without regard to case, and the first match wins.
  if (i >= 0)
    for (int j = 0; j < t->wCampos.size() && k < 0; ++j)
      if (t->wCampos[j].wNome.compare(wColuna, Qt::CaseInsensitive) == 0) k = j;
  // Subtracts the 4-byte length prefix that Valor_Do_Registro includes.
  const qsizetype n = k < 0 ? 0 : Valor_Do_Registro(t->wLinhas[size_t(i)].p, k).size() - 4;
  // An empty value also gives NULL, not 0.
  if (n > 0)
    sqlite3_result_int64(c, n);
  else
    sqlite3_result_null(c);
}

}  // namespace

// Registers the module and the function with this object as their user data; SQLite keeps the
// pointer, so the object must stay alive while the connection uses them. Either failure throws.
TTabelas_Dat::TTabelas_Dat(sqlite3 *wBanco) : wBanco_(wBanco) {
  if (sqlite3_create_module_v2(wBanco, "kz4_dat", &cModulo, this, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(wBanco, "kz4_tamanho", 3, SQLITE_UTF8, this, Funcao_Tamanho, nullptr, nullptr,
                                 nullptr) != SQLITE_OK)
    throw TErro_Dados(QString::fromUtf8(sqlite3_errmsg(wBanco)));
}

// The savepoint makes the drop and the create one step, so a failed create brings back the dropped
// table. wPendente is set just before CREATE, and xCreate takes it.
void TTabelas_Dat::Criar(const QString &wNome, std::unique_ptr<TTabela_Dat> wTabela) {
  const QByteArray n = '"' + wNome.toUtf8() + '"';
  Executar(wBanco_, "SAVEPOINT kz4_dat_criar");
  try {
    Executar(wBanco_, "DROP TABLE IF EXISTS KZ4." + n);
    wPendente = std::move(wTabela);
    Executar(wBanco_, "CREATE VIRTUAL TABLE KZ4." + n + " USING kz4_dat");
    // Clears anything xCreate did not take.
    wPendente.reset();
    Executar(wBanco_, "RELEASE kz4_dat_criar");
  } catch (...) {
    wPendente.reset();
    try {
      Executar(wBanco_, "ROLLBACK TO kz4_dat_criar");
      Executar(wBanco_, "RELEASE kz4_dat_criar");
    } catch (...) {
    }
    throw;
  }
}

// Looks up the upper-cased name; null when it is unknown or its table was dropped.
const TTabela_Dat *TTabelas_Dat::Tabela(const QString &wNome) const {
  const auto i = wTabelas.constFind(wNome.toUpper());
  return i == wTabelas.cend() || i.value()->wSolta ? nullptr : i.value().get();
}
