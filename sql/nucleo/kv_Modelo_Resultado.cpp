/*
 * Feeds a Qt table view from a row cursor by pulling rows only when needed. Abrir resets the model
 * and reads one block. Garantir reads whole blocks until a wanted row exists and tells the view
 * about the new rows as one insertion; fetchMore and Ler_Tudo both go through it. wFim_ means the
 * cursor is exhausted or has failed, and it stops every later read; wPausa_ stops only the reads
 * driven by the view. Texto_Celula turns each cell into text by its field class, for both the
 * display and the accessible role.
 */
#include "sql/nucleo/kv_Modelo_Resultado.h"

#include "formatos/kv_Regional.h"
#include "formatos/kv_Texto.h"
#include "sql/nucleo/kv_Exportacao.h"

TModelo_Resultado::TModelo_Resultado(QObject *wPai) : QAbstractTableModel(wPai) {}
TModelo_Resultado::~TModelo_Resultado() = default;

void TModelo_Resultado::Abrir(std::unique_ptr<TCursor_Linhas> wCursor) {
  beginResetModel();
  wLinhas_.clear();
  wCursor_ = std::move(wCursor);
  wFim_ = false;
  // If the first read fails, the model is left closed (no cursor, no rows, wFim_ set) and the
  // reset is still ended before the rethrow, so beginResetModel is never left unbalanced.
  try {
    Ler(wBloco);
  } catch (...) {
    wCursor_.reset();
    wLinhas_.clear();
    wFim_ = true;
    endResetModel();
    throw;
  }
  endResetModel();
}

void TModelo_Resultado::Fechar() {
  beginResetModel();
  wCursor_.reset();
  wLinhas_.clear();
  wFim_ = true;
  endResetModel();
}

const QList<TCampo> &TModelo_Resultado::Campos() const {
  // A closed model still returns a valid reference, to an empty list, so it has zero columns.
  static const QList<TCampo> wNenhum;
  return wCursor_ ? wCursor_->Campos() : wNenhum;
}

void TModelo_Resultado::Ler(int wQuantas) {
  QList<QVariant> l;
  // Stops at the first false from Proxima and sets wFim_. The list l is reused for every row. Ler
  // tells the view nothing; its callers do.
  for (int i = 0; i < wQuantas && !wFim_; ++i) {
    if (!wCursor_->Proxima(l))
      wFim_ = true;
    else
      wLinhas_.append(l);
  }
}

bool TModelo_Resultado::Garantir(int wLinha) {
  if (!wCursor_) return false;
  if (wLinha >= wLinhas_.size() && !wFim_) {
    const int wAntes = int(wLinhas_.size());
    // whole blocks, so the view is told once
    const int wFaltam = wLinha + 1 - wAntes;
    // Rounds the shortfall up to whole blocks. With 300 rows read and row 310 wanted, wFaltam is
    // 11 and wQuantas is 256, so rows 300..555 are read.
    const int wQuantas = ((wFaltam + wBloco - 1) / wBloco) * wBloco;
    try {
      Ler(wQuantas);
    } catch (...) {
      // Rows read before the failure are still announced, so rowCount and the view agree; wFim_
      // then ends reading from this cursor.
      if (wLinhas_.size() > wAntes) {
        beginInsertRows({}, wAntes, int(wLinhas_.size()) - 1);
        endInsertRows();
      }
      wFim_ = true;
      throw;
    }
    if (wLinhas_.size() > wAntes) {
      beginInsertRows({}, wAntes, int(wLinhas_.size()) - 1);
      endInsertRows();
    }
  }
  // True without touching the cursor when the row was already read; false past the last row or
  // when closed.
  return wLinha < wLinhas_.size();
}

// Reads in steps of 64 blocks (16,384 rows), each told to the view as one insertion, until the
// cursor ends; an error from Garantir leaves this method.
void TModelo_Resultado::Ler_Tudo() {
  while (!wFim_ && wCursor_) Garantir(int(wLinhas_.size()) + 64 * wBloco - 1);
}

int TModelo_Resultado::rowCount(const QModelIndex &p) const { return p.isValid() ? 0 : int(wLinhas_.size()); }

int TModelo_Resultado::columnCount(const QModelIndex &p) const { return p.isValid() ? 0 : int(Campos().size()); }

QString TModelo_Resultado::Texto_Celula(const TCampo &c, const QVariant &v) {
  if (!v.isValid()) return {};
  switch (Classe_Campo(c)) {
    case TClasse_Campo::Inteiro:
      // A string value is shown unchanged. A value that Inteiro_Cabe accepts prints as a 64-bit
      // integer. Any other value falls through to number formatting.
      if (v.metaType().id() == QMetaType::QString) return v.toString();  // an unsigned past 2^63 - 1
      if (Inteiro_Cabe(v)) return QString::number(v.toLongLong());
      [[fallthrough]];
    case TClasse_Campo::Numero:
      if (v.metaType().id() == QMetaType::QString) {  // a decimal's digits, which a double would change
        QString s = v.toString();
        return s.replace(u'.', Regional().wSeparador_Decimal);
      }
      // The mask allows up to 15 decimals, and the empty QChar is passed as the group character.
      return Formatar_Numero(v.toDouble(), QStringLiteral("0.###############"), Regional().wSeparador_Decimal, QChar());
    case TClasse_Campo::Booleano:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TClasse_Campo::Data:
    case TClasse_Campo::Hora:
    case TClasse_Campo::Data_Hora: {
      const QDateTime d = Valor_Data_Hora(v);
      // A value that Valor_Data_Hora cannot read as a date shows its own text.
      if (!d.isValid()) return v.toString();
      const TRegional &r = Regional();
      if (Classe_Campo(c) == TClasse_Campo::Data) return d.date().toString(r.wFormato_Data_Curta);
      if (Classe_Campo(c) == TClasse_Campo::Hora) return d.time().toString(r.wFormato_Hora);
      return d.date().toString(r.wFormato_Data_Curta) + u' ' + d.time().toString(r.wFormato_Hora);
    }
    case TClasse_Campo::Nenhuma:
      // A binary value with no class shows only its size, e.g. "(16 bytes)".
      if (v.metaType().id() == QMetaType::QByteArray) return QStringLiteral("(%1 bytes)").arg(v.toByteArray().size());
      break;
    case TClasse_Campo::Texto:
      break;
  }
  return v.toString();
}

QVariant TModelo_Resultado::data(const QModelIndex &i, int wPapel) const {
  if (!i.isValid() || i.row() >= wLinhas_.size() || i.column() >= Campos().size()) return {};
  const TCampo &c = Campos().at(i.column());
  const QVariant &v = wLinhas_.at(i.row()).at(i.column());
  switch (wPapel) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return Texto_Celula(c, v);
    case Qt::TextAlignmentRole: {
      const TClasse_Campo k = Classe_Campo(c);
      // Numeric columns are right-aligned and all others left-aligned.
      if (k == TClasse_Campo::Inteiro || k == TClasse_Campo::Numero) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant TModelo_Resultado::headerData(int s, Qt::Orientation o, int wPapel) const {
  if (wPapel != Qt::DisplayRole && wPapel != Qt::AccessibleTextRole) return {};
  if (o == Qt::Horizontal) return s < Campos().size() ? QVariant(Campos().at(s).wNome) : QVariant();
  // The vertical header numbers rows from 1.
  return s + 1;
}

bool TModelo_Resultado::canFetchMore(const QModelIndex &p) const {
  // The view may fetch only at the top level, with an open cursor that is neither exhausted nor
  // paused.
  return !p.isValid() && wCursor_ && !wFim_ && !wPausa_;
}

void TModelo_Resultado::fetchMore(const QModelIndex &p) {
  if (p.isValid() || wPausa_) return;
  try {
    // Asks for one more block past the rows read. Only TErro_Dados becomes the Falha_Leitura
    // signal; other exceptions pass through.
    Garantir(int(wLinhas_.size()) + wBloco - 1);
  } catch (const TErro_Dados &e) {
    emit Falha_Leitura(e.Mensagem());
  }
}
