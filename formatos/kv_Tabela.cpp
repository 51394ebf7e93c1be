/*
 * Holds a table in memory. wDefinicoes lists the fields, wRegistros holds rows of QVariant with
 * one slot per field, and wDeclarados records only the fields added through Declarar_Campo. Every
 * row keeps the same width as wDefinicoes: Definir_Campo widens existing rows, Adicionar_Registro
 * sizes new ones, and Substituir_Campos drops all rows. Every Definir_Valor write passes through
 * Converter_Valor, so a stored value is either null or in its field type's form.
 */
#include "formatos/kv_Tabela.h"

#include "formatos/kv_Data_Civil.h"

// These are the ten types for which Converter_Valor has its own conversion. Any other type is
// stored unchanged.
bool Tipo_Suportado(quint16 wTipo) {
  switch (wTipo) {
    case ftString:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftDateTime:
    case ftBlob:
    case ftMemo:
    case ftWideString:
    case ftLargeint:
    case ftByte:
      return true;
    default:
      return false;
  }
}

QVariant Converter_Valor(quint16 wTipo, const QVariant &wValor) {
  if (wValor.isNull() || !wValor.isValid()) return QVariant();
  bool wOk = true;
  switch (wTipo) {
    case ftString:
    case ftMemo:
    case ftWideString:
      // Bytes are decoded as UTF-8 instead of going through QVariant's own byte-to-text
      // conversion.
      if (wValor.typeId() == QMetaType::QByteArray) return QVariant(QString::fromUtf8(wValor.toByteArray()));
      return QVariant(wValor.toString());
    case ftInteger: {
      const int v = wValor.toInt(&wOk);
      // A failed conversion stores null, so "abc" in an integer field reads back as an empty
      // value.
      return wOk ? QVariant(v) : QVariant();
    }
    case ftLargeint: {
      const qint64 v = wValor.toLongLong(&wOk);
      return wOk ? QVariant(v) : QVariant();
    }
    case ftByte: {
      const int v = wValor.toInt(&wOk);
      // Values outside 0 to 255 become null; for example, 300 is not stored.
      return wOk && v >= 0 && v <= 255 ? QVariant(v) : QVariant();
    }
    case ftBoolean:
      // A boolean never becomes null here; any non-null input is reduced to true or false.
      return QVariant(wValor.toBool());
    case ftFloat: {
      const double v = wValor.toDouble(&wOk);
      return wOk ? QVariant(v) : QVariant();
    }
    case ftDateTime: {
      // Dates go through Como_Civil, and an invalid result is stored as null.
      const QDateTime v = Como_Civil(wValor);
      return v.isValid() ? QVariant(v) : QVariant();
    }
    case ftBlob:
      return QVariant(wValor.toByteArray());
    default:
      return wValor;
  }
}

void TTabela_Memoria::Declarar_Campo(const QString &wNome, quint16 wTipo, quint16 wTamanho) {
  // Definir_Campo alone adds a usable field without recording it in wDeclarados.
  Definir_Campo(wNome, wTipo, wTamanho);
  TCampo_Declarado wCampo;
  wCampo.wNome = wNome;
  wCampo.wTipo = wTipo;
  wCampo.wTamanho = wTamanho;
  wDeclarados.append(wCampo);
}

void TTabela_Memoria::Definir_Campo(const QString &wNome, quint16 wTipo, quint16 wTamanho) {
  TDefinicao_Campo wDefinicao;
  wDefinicao.wNome = wNome;
  wDefinicao.wTipo = wTipo;
  wDefinicao.wTamanho = wTamanho;
  wDefinicoes.append(wDefinicao);
  // Rows already present get a null slot for the new field, keeping every row as wide as the
  // definitions.
  for (auto &wRegistro : wRegistros) wRegistro.append(QVariant());
}

int TTabela_Memoria::Indice_Campo(const QString &wNome) const {
  for (int i = 0; i < wDefinicoes.size(); ++i)
    if (wDefinicoes[i].wNome.compare(wNome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TTabela_Memoria::Adicionar_Registro() {
  // The new row holds one null per current field, and its index is returned.
  wRegistros.append(QVector<QVariant>(wDefinicoes.size()));
  return int(wRegistros.size()) - 1;
}

// wRegistro must be a valid index. Rows after it move down by one.
void TTabela_Memoria::Remover_Registro(int wRegistro) { wRegistros.removeAt(wRegistro); }

void TTabela_Memoria::Limpar() {
  wRegistros.clear();
  wDefinicoes.clear();
  // Fields are removed as well as rows, leaving an empty table.
  wDeclarados.clear();
}

QVariant TTabela_Memoria::Valor(int wRegistro, const QString &wNome) const {
  const int i = Indice_Campo(wNome);
  // An unknown field name reads as a null value.
  return i < 0 ? QVariant() : Valor(wRegistro, i);
}

void TTabela_Memoria::Definir_Valor(int wRegistro, int wCampo, const QVariant &wValor) {
  // Neither index is checked, so both must be in range.
  wRegistros[wRegistro][wCampo] = Converter_Valor(wDefinicoes[wCampo].wTipo, wValor);
}

void TTabela_Memoria::Definir_Valor(int wRegistro, const QString &wNome, const QVariant &wValor) {
  const int i = Indice_Campo(wNome);
  // A value for an unknown field name is dropped without notice.
  if (i >= 0) Definir_Valor(wRegistro, i, wValor);
}

void TTabela_Memoria::Substituir_Campos(QList<TDefinicao_Campo> wNovas, QList<TCampo_Declarado> wNovos_Declarados) {
  // The old rows are dropped because their width would no longer match the new field list.
  wRegistros.clear();
  wDefinicoes = std::move(wNovas);
  wDeclarados = std::move(wNovos_Declarados);
}
