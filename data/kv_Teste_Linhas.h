#pragma once
// The program tables of the test database between their .DAT bytes and SQLite, value by value and
// without a table of QVariants in between: a load walks the stream once, checks every value as the
// stream reader does (kv_Tabela_Stream.h, same errors), and binds each value straight from the bytes
// into one prepared insert; a save steps one select and appends each column's bytes to the file.
//
// A value reads into SQLite as the dataset layer binds it: texts as UTF-8 text (an ANSI text ends at
// its first NUL byte), integers and bytes as integers, Booleans as 0 and 1, floats as reals, blobs as
// blobs, date-times as the text "yyyy-MM-dd HH:mm:ss" with ".zzz" when the milliseconds are not 0.
// A column's value is written back by the field's type, whatever SQLite kept in it: a text in a blob
// column in the ANSI code page, a text that names no number or date in a number or date column null.
#include <QByteArray>
#include <QList>
#include <vector>

#include "base/kv_Resultado.h"
#include "data/kv_Teste_Arquivos.h"

struct sqlite3;

// A .DAT file that passed every check of the stream reader.
struct TArquivo_Dat {
  QList<TCampo_Arquivo> wCampos;
  QByteArray wBytes;  // a binary stream of version 2 to 4: other forms are rewritten as version 4
  // Offset in wBytes of each record's first value; a record ends where the next begins (the last at
  // wFim).
  std::vector<qsizetype> wRegistros;
  qsizetype wFim = 0;
};

// Checks the whole stream and notes where its records lie; the stream reader's error otherwise
// ("Stream read error", "Invalid value size in the stream", ...). Bounded as the reader is.
TErro Ler_Dat(const QByteArray &wBytes, TArquivo_Dat &wDat);
// The same for a file; the system's error when it cannot be opened.
TErro Ler_Arquivo_Dat(const QString &wArquivo, TArquivo_Dat &wDat);

// Appends every record of wDat to KZ4.wTabela, whose columns are the file's fields in order, with one
// prepared insert. Raises TErro_Dados. The caller holds the transaction.
void Inserir_Registros_Dat(sqlite3 *wBanco, const QString &wTabela, const TArquivo_Dat &wDat);

// The .DAT bytes of KZ4.wTabela (fields wCampos, records in rowid order). Raises TErro_Dados.
QByteArray Bytes_Tabela_Dat(sqlite3 *wBanco, const QString &wTabela, const QList<TCampo_Arquivo> &wCampos);
