#pragma once
// The file side of the local test database: a program table as its .DAT file holds it (the in-memory
// table stream format, kv_Tabela_Stream.h), and how a field's stream type reads as the declared type
// of a column of the test database and back:
//   ftString VARCHAR(n) · ftWideString NVARCHAR(n) · ftMemo TEXT · ftInteger INTEGER ·
//   ftLargeint BIGINT · ftByte TINYINT · ftBoolean BOOLEAN · ftFloat DOUBLE · ftDateTime DATETIME ·
//   ftBlob BLOB
// so that a file's field definitions survive a load and a save. The precision of a definition is 0
// for every field of the program and is written as 0.
#include <QList>
#include <QString>
#include <QVariant>

#include "base/kv_Resultado.h"

struct TCampo_Arquivo {
  QString wNome;
  quint16 wTipo = 0;     // stream type code
  quint16 wTamanho = 0;  // characters of a text field
};

struct TTabela_Arquivo {
  QList<TCampo_Arquivo> wCampos;
  QList<QVariantList> wRegistros;  // one value per field, in the form of kv_Tabela.h; invalid = null
};

// The declared type of a field; empty when the stream type is not one of the list above.
QString Tipo_Declarado_Arquivo(const TCampo_Arquivo &wCampo);
// The field of a declared type: the forms above exactly, any other type name by its words (INT, CHAR,
// BOOL, DATE, DOUB ...), a blob when none fits.
TCampo_Arquivo Campo_Do_Tipo_Arquivo(const QString &wNome, const QString &wTipo_Declarado);
bool Campo_Blob(const TCampo_Arquivo &wCampo);
// wValor in the form the field's type keeps (a QString for texts, int, bool, double, QDateTime,
// QByteArray); null when it does not convert.
QVariant Valor_Do_Campo(const TCampo_Arquivo &wCampo, const QVariant &wValor);

// Reads a whole .DAT file, field definitions included (bounded: kv_Tabela_Stream.h).
TStatus Ler_Arquivo_Tabela(const QString &wArquivo, TTabela_Arquivo &wTabela);
// Writes the table with its field definitions and no declared fields, through a temporary file
// renamed over the old one: a failed write leaves the old file.
TStatus Gravar_Arquivo_Tabela(const QString &wArquivo, const TTabela_Arquivo &wTabela);
// The bytes Gravar_Arquivo_Tabela writes.
QByteArray Bytes_Arquivo_Tabela(const TTabela_Arquivo &wTabela);
