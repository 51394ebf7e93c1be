#pragma once
// The local test database: one SQLite database in memory with the program's tables in an attached
// in-memory schema named "KZ4", so that KZ4.KZ4_USERS, "KZ4"."KZ4_REPORTS" and, where no other
// table has the name, KZ4_NOTAS alone all reach them. Nothing is kept on disk here; the table files
// are written and read by the test-database unit, and the program tables keep their records in the
// files' own form (kv_Tabela_Dat.h).
// Date-times are stored as text ("yyyy-MM-dd HH:mm:ss[.zzz]", local time), Booleans as 0 and 1;
// the declared type of a column (INTEGER, VARCHAR(n), DECIMAL(p,s), BOOLEAN, TIMESTAMP, BLOB...)
// gives its field type and size.
// REQUIRES: one thread at a time uses the database (it is opened without SQLite's own locking).
#include <memory>

#include "data/kv_Consulta.h"

struct sqlite3;
struct sqlite3_stmt;
class TTabelas_Dat;

class TBanco_Teste : public TConexao {
 public:
  // Raises TErro_Dados when SQLite cannot open the database.
  TBanco_Teste();
  ~TBanco_Teste() override;
  TBanco_Teste(const TBanco_Teste &) = delete;
  TBanco_Teste &operator=(const TBanco_Teste &) = delete;

  bool Conectado() const override { return true; }
  std::unique_ptr<TConsulta> Nova_Consulta() override;

  // Runs a script of statements without parameters; raises on the first failing statement.
  void Executar_Script(const QString &wScript);

  // The SQLite handle, owned by this object, for code that works on the tables directly.
  sqlite3 *Handle() const { return wBanco_; }
  // The tables kept in the .DAT record form (kv_Tabela_Dat.h).
  TTabelas_Dat &Tabelas_Dat() { return *wTabelas_Dat_; }

 private:
  sqlite3 *wBanco_ = nullptr;
  std::unique_ptr<TTabelas_Dat> wTabelas_Dat_;
};

// A number in a date-time column: a Julian day, its fraction the time of day.
QDateTime Data_Juliana(double wDia);

// Field type, size and scale read from an SQL type name ("VARCHAR(30)", "DECIMAL(12,2)", ...);
// used by every back-end that reports type names.
TCampo Campo_Do_Tipo_Declarado(const QString &wNome, const QString &wTipo_Declarado);

// A value of an SQLite result as SQLite holds it: its storage class (SQLITE_INTEGER...) and payload;
// a text's or blob's bytes belong to the statement (or to whoever keeps a copy of them).
struct TValor_SQLite {
  int wClasse = 5;  // SQLITE_NULL
  qint64 wInteiro = 0;
  double wReal = 0;  // a whole number's value too
  const char *wBytes = nullptr;
  int wTamanho = 0;
};
// Column i of the statement's current row, for a field of the type wTipo (a number in a text field
// as SQLite's text of it), valid until the statement moves.
TValor_SQLite Valor_Coluna_SQLite(sqlite3_stmt *wComando, int i, TTipo_Campo wTipo);
// The payload of a field of the type wTipo, as the test database's datasets read it.
QVariant Valor_SQLite(const TValor_SQLite &wValor, TTipo_Campo wTipo);
// The field of column i of a prepared statement, typed by its declared type.
TCampo Campo_SQLite(sqlite3_stmt *wComando, int i);
// The field type of a column without a declared type, from the class of its first value.
TTipo_Campo Tipo_Da_Classe_SQLite(int wClasse);
