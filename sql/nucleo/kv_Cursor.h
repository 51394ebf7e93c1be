#pragma once
// Rows of a query result read one after the other, from the first to the last: what the exports
// and the console's grid read. Two sources: an open dataset of the data layer (every back-end),
// and a forward-only Qt SQL query that fetches from the server as it is read (the direct
// connection), so a result of any size is read in flat memory.
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

#include "data/kv_Consulta.h"

class TCursor_Linhas {
 public:
  virtual ~TCursor_Linhas() = default;
  virtual const QList<TCampo> &Campos() const = 0;
  // The next row into wLinha (one payload per field, invalid = NULL, the payloads of TParametro);
  // false after the last. Raises TErro_Dados when the source fails.
  virtual bool Proxima(QList<QVariant> &wLinha) = 0;
};

// The records of an open dataset from its first; the dataset's current record follows the reading
// and stays on the last record at the end. The dataset must outlive the cursor.
class TCursor_Consulta : public TCursor_Linhas {
 public:
  explicit TCursor_Consulta(TConsulta &wConsulta);
  const QList<TCampo> &Campos() const override { return wConsulta_.Campos(); }
  bool Proxima(QList<QVariant> &wLinha) override;

 private:
  TConsulta &wConsulta_;
  int wProximo_ = 0;
};

// Runs wTexto (no parameters) on wBanco and reads its rows as they come. On PostgreSQL a query
// (SELECT, WITH, VALUES, TABLE) is read through a server-side cursor in blocks of wBloco rows,
// inside a transaction of its own that ends with the cursor; any other text, and other systems,
// run as a forward-only query (PostgreSQL then sends the rows one by one). Raises TErro_Dados with
// the driver's message. While it is being read the connection serves no other statement: give it
// a connection of its own (a second TConexao_Direta with the same settings).
class TCursor_Qt_SQL : public TCursor_Linhas {
 public:
  static constexpr int wBloco = 4096;

  TCursor_Qt_SQL(const QSqlDatabase &wBanco, const QString &wTexto);
  ~TCursor_Qt_SQL() override;
  TCursor_Qt_SQL(const TCursor_Qt_SQL &) = delete;
  TCursor_Qt_SQL &operator=(const TCursor_Qt_SQL &) = delete;
  const QList<TCampo> &Campos() const override { return wCampos_; }
  bool Proxima(QList<QVariant> &wLinha) override;

  // The rows as the server's own text, for readers that format it themselves: on a PostgreSQL
  // server-side cursor over a UTF-8 connection from which no row was read yet, the server's type
  // (OID) of each field into wTipos and true; false otherwise (then read with Proxima).
  bool Texto_Servidor(QList<unsigned> &wTipos) const;
  // Starts reading the rows as that text; false, the cursor as it was, when Texto_Servidor is
  // false or the server will not stream the query. Proxima is not called after it.
  bool Abrir_Texto();
  // The next row as a line of COPY's text format (fields split by tabs, \N for NULL, backslash
  // escapes), without its line end; valid until the next call. False after the last row. Raises
  // TErro_Dados when the server fails. REQUIRES: Abrir_Texto.
  bool Linha_Texto(const char *&wDados, int &wTamanho);

 private:
  bool Declarar(const QString &wTexto);
  void Buscar(int wQuantas);
  QString Terminar_Copia(int wUltimo);
  void Encerrar();

  QSqlDatabase wBanco_;
  QSqlQuery wQuery_;
  QList<TCampo> wCampos_;
  bool wFim_ = false;
  bool wCursor_ = false;    // reading a server-side cursor
  int wNo_Bloco_ = 0;       // rows of the current block
  QString wTexto_;          // the cursor's query
  bool wLidas_ = false;     // rows fetched
  bool wCopiando_ = false;  // in the COPY of Linha_Texto
  char *wLinha_Copia_ = nullptr;
};
