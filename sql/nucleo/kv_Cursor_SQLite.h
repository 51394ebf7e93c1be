#pragma once
// The rows of a query on the local test database (SQLite), stepped from the statement as they are
// read, so the console's grid opens with its first rows whatever the result's size. The statement
// runs once: every row read is kept in a compact form (the values as SQLite holds them), so that
// Recomecar gives the first row again for an export and Retomar takes the grid back to where it was.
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

 private:
  void Preparar(const QByteArray &wTexto);
  void Ler_Campos();
  bool Passo();
  void Guardar_Linha();
  void Ler_Guardada(qsizetype wLinha, QList<QVariant> &wValores) const;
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
};
