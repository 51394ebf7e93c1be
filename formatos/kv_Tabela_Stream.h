#pragma once
// Stream format of the in-memory table (the parameter archive's "PARAMS" entry, the test
// database's .DAT files). Little-endian binary:
//   version (2; 4 when written, 1 to 4 read) · definition count D (2) · D × [name length (2),
//   name (ANSI), type code (2), size (2), precision (4, from version 3)] · declared count F (2) ·
//   F × [name length (2), name, kind (2), type code (2), (555: flag (2), current, initial,
//   increment (4 each)), size (2)] · record count R (4) · R × D × [length n (4; 2 in version 1),
//   n bytes; 0 = null].
// Readers also accept the XML form of ADO recordsets (read only). Errors carry the texts of the
// format ("Stream read error", "Invalid XML document", the declared-field checks, ...).
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

#include "base/kv_Resultado.h"
#include "formatos/kv_Tabela.h"

// The format's limits, codes and error texts, and its little-endian writers: shared with the test
// database's own walk over the same bytes (kv_Teste_Linhas), which must give the same errors.
inline constexpr qint64 cLimite_Stream = qint64(256) * 1024 * 1024;
inline constexpr qint64 cMs_Dia_Stream = 86400000;
inline constexpr qint64 cDia_Juliano_Stream = 1721425;  // Julian day of 0000-12-31: 0001-01-01 is day 1
inline constexpr quint16 cAuto_Incremento_Stream = 555;
inline const QString cErro_Leitura_Stream = QStringLiteral("Stream read error");
inline const QString cErro_Tamanho_Stream = QStringLiteral("Invalid value size in the stream");
inline const QString cErro_Data_Stream = QStringLiteral("Invalid date-time value in the stream");

template <class T>
void Anexar_Le(QByteArray &wSaida, T v) {
  const T wLe = qToLittleEndian(v);
  wSaida.append(reinterpret_cast<const char *>(&wLe), sizeof(T));
}

inline void Anexar_Double(QByteArray &wSaida, double v) {
  quint64 wBits;
  std::memcpy(&wBits, &v, 8);
  Anexar_Le(wSaida, wBits);
}

// wStoreFields: write the table's declared fields (otherwise F is 0).
QByteArray Salvar_Tabela(const TTabela_Memoria &wTabela, bool wStoreFields);

// Replaces the table's records by the stream's (always read from its first byte). With
// wLoadFields the stream's definitions and declared fields become the table's (after the
// declared-field checks when the table had declared fields); without, the table keeps its fields
// and values are matched by name (without regard to case) and read by the table's field types.
// wDecodeHTMLEntities applies to the XML form. A load that fails leaves the table as it was before
// it, fields and records: nothing read so far replaces them.
// Bounded: a count or length the stream cannot hold, or a stream over 256 MiB, is an error.
TStatus Carregar_Tabela(TTabela_Memoria &wTabela, const QByteArray &wStream, bool wLoadFields,
                        bool wDecodeHTMLEntities = true);

// Files: written through a temporary file renamed over the old one.
TStatus Salvar_Tabela_Arquivo(const TTabela_Memoria &wTabela, const QString &wArquivo, bool wStoreFields);
TStatus Carregar_Tabela_Arquivo(TTabela_Memoria &wTabela, const QString &wArquivo, bool wLoadFields,
                                bool wDecodeHTMLEntities = true);

// Appends one value as a record holds it: its length (4 bytes) and bytes for the field type; a null,
// an empty memo or blob have the length 0. wValor in the form of kv_Tabela.h.
void Anexar_Valor_Stream(QByteArray &wSaida, quint16 wTipo, const QVariant &wValor);

// The stream's double for a date-time: milliseconds from 0001-01-01 00:00 counted as day 1.
double Data_Para_Stream(const QDateTime &wData);
QDateTime Data_De_Stream(double wValor);  // invalid QDateTime when out of range

// The parameter table of a report definition: its 13 declared fields, in order.
void Definir_Tabela_Parametros(TTabela_Memoria &wTabela);
