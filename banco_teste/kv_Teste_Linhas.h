#pragma once
// The program tables of the test database between their .DAT bytes and SQLite, value by value and
// without a table of QVariants in between: a load walks the stream once and checks every value as the
// stream reader does (kv_Tabela_Stream.h, same errors); the tables then keep the records in that form
// (kv_Tabela_Dat.h).
//
// A value reads into SQLite as the dataset layer binds it: texts as UTF-8 text (an ANSI text ends at
// its first NUL byte), integers and bytes as integers, Booleans as 0 and 1, floats as reals, blobs as
// blobs, date-times as the text "yyyy-MM-dd HH:mm:ss" with ".zzz" when the milliseconds are not 0.
// A column's value is written back by the field's type, whatever SQLite kept in it: a text in a blob
// column in the ANSI code page, a text that names no number or date in a number or date column null.
#include <QByteArray>
#include <QList>
#include <vector>

#include "banco_teste/kv_Teste_Arquivos.h"
#include "base/kv_Resultado.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

struct TLinha_Dat {
  qint64 wId;
  const char *p;  // the record's values as the stream writes them: in the file's bytes or the table's own
  quint32 n;
  bool wApagada = false;
  QByteArrayView Bytes() const { return {p, qsizetype(n)}; }
};

// A .DAT file that passed every check of the stream reader.
struct TArquivo_Dat {
  QList<TCampo_Arquivo> wCampos;
  QByteArray wBytes;  // a binary stream of version 2 to 4: other forms are rewritten as version 4
  // Each record's bytes in wBytes, rowids 1, 2, ... in order.
  std::vector<TLinha_Dat> wRegistros;
};

// Checks the whole stream and notes where its records lie; the stream reader's error otherwise
// ("Stream read error", "Invalid value size in the stream", ...). Bounded as the reader is.
TStatus Ler_Dat(const QByteArray &wBytes, TArquivo_Dat &wDat);
// The same for a file; the system's error when it cannot be opened.
TStatus Ler_Arquivo_Dat(const QString &wArquivo, TArquivo_Dat &wDat);

// The start of a .DAT stream up to its record count: version 4, the definitions, no declared fields.
QByteArray Cabecalho_Dat(const QList<TCampo_Arquivo> &wCampos);

// The .DAT bytes of a table of KZ4 that is an ordinary SQLite table (one that SQL made in place of a
// program table): fields wCampos, records in rowid order. Raises TErro_Dados.
QByteArray Bytes_Tabela_Dat(sqlite3 *wBanco, const QString &wTabela, const QList<TCampo_Arquivo> &wCampos);

// One value of the record form (n bytes at p, checked) as the result of a column, in the form a load
// binds it; and one value given to SQLite appended in the record form (length and bytes), as a save
// writes it.
void Resultado_Valor_Dat(sqlite3_context *wContexto, quint16 wTipo, const char *p, quint32 n);
void Anexar_Valor_Dat(QByteArray &wSaida, quint16 wTipo, sqlite3_value *wValor);
