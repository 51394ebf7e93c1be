#pragma once
// The rows of a query on the local test database (SQLite), stepped from the statement as they are
// read, so the console's grid opens with its first rows whatever the result's size. The statement
// runs once: every row read is kept in a compact form (the values as SQLite holds them), so that
// Recomecar gives the first row again for an export and Retomar takes the grid back to where it was.
#include <array>
#include <string>
#include <vector>

#include "sql/nucleo/kv_Cursor.h"

struct sqlite3;
struct sqlite3_stmt;

class TCursor_SQLite : public TCursor_Linhas {
 public:
  // Runs the statements of wTexto (exactly as written, nothing bound) before its last one, and
  // prepares the last one, whose rows are read. Raises TErro_Dados with SQLite's message.
  // wBanco must outlive the cursor.
  TCursor_SQLite(sqlite3 *wBanco, const QString &wTexto);
  ~TCursor_SQLite() override;
  TCursor_SQLite(const TCursor_SQLite &) = delete;
  TCursor_SQLite &operator=(const TCursor_SQLite &) = delete;

  // A field without a declared type takes its type from its first value that is not NULL.
  const QList<TCampo> &Campos() const override { return wCampos_; }
  bool Proxima(QList<QVariant> &wLinha) override;
  bool Recomecar() override;
  void Retomar(int wLinha) override;
  // Reads and keeps the rows not read yet and ends the statement, so the session's next statement
  // (a DROP TABLE, a ROLLBACK) finds none of it pending.
  void Soltar_Sessao() override;

  // The rows from where the cursor stands as the text of their values, in the forms of PostgreSQL's
  // types, by the field's class: text (UTF-8), int8 (digits), bool ("t", "f"), float8 (the double's
  // shortest text), date "YYYY-MM-DD", time "HH:MM:SS[.fff]", timestamp "YYYY-MM-DD HH:MM:SS[.fff]",
  // bytea for a field of no class (its bytes, which no writer reads). A row with a value that has no
  // such text of the value Proxima gives (a text or a blob in an INTEGER column, a date text that is
  // not a date, a date with a time in a DATE column, invalid UTF-8, a field whose type was taken
  // after the reading began) comes as Linha_Geral. Recomecar and Retomar end the reading.
  bool Texto_Servidor(QList<unsigned> &wTipos) const override;
  bool Abrir_Texto() override;
  bool Campos_Diretos() const override { return wTexto_; }
  bool Campos_Texto(QList<std::pair<const char *, int>> &wValores) override;
  bool Linha_Geral(QList<QVariant> &wLinha) override;

 private:
  void Preparar(const QByteArray &wTexto);
  void Ler_Campos();
  bool Passo();
  void Guardar_Linha();
  void Ler_Guardada(qsizetype wLinha, QList<QVariant> &wValores) const;
  bool Texto_Guardada(qsizetype wLinha, QList<std::pair<const char *, int>> &wValores);
  void Terminar();

  sqlite3 *wBanco_;
  sqlite3_stmt *wComando_ = nullptr;  // null once the statement has given its last row
  QList<TCampo> wCampos_;
  // The kept rows: their values one after the other in blocks, and where each row begins.
  struct TLugar {
    quint32 wBloco, wPosicao;
  };
  std::vector<std::string> wBlocos_;
  std::vector<TLugar> wLinhas_;
  qsizetype wProxima_ = 0;  // the row the next Proxima gives
  int wTipos_Tomados_ = 0;  // fields without a declared type that took their type from a value
  // Reading as text: each field's form and wTipos_Tomados_ when it began, room for the texts made for
  // a row, and the row of Linha_Geral (-1: none).
  bool wTexto_ = false;
  std::vector<unsigned char> wFormas_;
  int wTipos_Tomados_Texto_ = 0;
  std::vector<std::array<char, 32>> wMontados_;
  qsizetype wLinha_Geral_ = -1;
};
