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
#include <string>

#include "data/kv_Consulta.h"

// libpq's connection behind a Qt SQL connection to PostgreSQL; null for other drivers.
struct pg_conn *Conexao_Libpq(const QSqlDatabase &wBanco);

class TCursor_Linhas {
 public:
  virtual ~TCursor_Linhas() = default;
  virtual const QList<TCampo> &Campos() const = 0;
  // The next row into wLinha (one payload per field, invalid = NULL, the payloads of TParametro);
  // false after the last. Raises TErro_Dados when the source fails.
  virtual bool Proxima(QList<QVariant> &wLinha) = 0;
  // Readers of one session (the console's grid and its exports): the next Proxima gives the first
  // row again, without running the statement again; false when this cursor cannot.
  virtual bool Recomecar() { return false; }
  // After Recomecar: the next Proxima gives row wLinha (from 0), where another reader left off.
  virtual void Retomar(int wLinha) { (void)wLinha; }
  // Before the session runs another statement: the cursor holds nothing open in it that the
  // statement could wait on or disturb (rows not read yet are read and kept first, where needed).
  virtual void Soltar_Sessao() {}

  // The rows as text, for the writers that format it themselves (kv_Exportacao_PG.h, kv_Xlsx_PG.h),
  // in the forms those writers read, PostgreSQL's: true, with each field's type as a PostgreSQL type
  // OID in wTipos, when this cursor can give them so; false (the default) when they are read with
  // Proxima only.
  virtual bool Texto_Servidor(QList<unsigned> &wTipos) const {
    (void)wTipos;
    return false;
  }
  // Starts reading the rows as that text; false, the cursor as it was, when it cannot.
  virtual bool Abrir_Texto() { return false; }
  // The next row as a line of COPY's text format (fields split by tabs, \N for NULL, backslash
  // escapes), without its line end; false after the last row. REQUIRES: Abrir_Texto.
  virtual bool Linha_Texto(const char *&wDados, int &wTamanho) {
    (void)wDados, (void)wTamanho;
    return false;
  }
  // After Abrir_Texto: true when the rows come as their fields through Campos_Texto.
  virtual bool Campos_Diretos() const { return false; }
  // The next row into wValores, each field its text without COPY's escapes (nullptr for NULL),
  // valid until the next call; false after the last row.
  virtual bool Campos_Texto(QList<std::pair<const char *, int>> &wValores) {
    (void)wValores;
    return false;
  }
  // After Campos_Texto gave a row: true when a value of it has no text in its field's form; the
  // row's values (those of Proxima) are then in wLinha for the general writer, and the fields of
  // Campos_Texto are not to be read.
  virtual bool Linha_Geral(QList<QVariant> &wLinha) {
    (void)wLinha;
    return false;
  }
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

// Runs wTexto (no parameters) on wBanco and reads its rows. Raises TErro_Dados with the driver's
// message. Two ways to hold the session:
// - TSessao::Propria: the connection is the cursor's alone. On PostgreSQL a query (SELECT, WITH,
//   VALUES, TABLE) is read through a server-side cursor in blocks of wBloco rows, inside a
//   transaction of its own that ends with the cursor; any other text, and other systems, run as a
//   forward-only query (PostgreSQL then sends the rows one by one). While it is being read the
//   connection serves no other statement.
// - TSessao::Partilhada: the connection also runs the caller's other statements between reads (the
//   console's one session), and the rows can be read again from the first with Recomecar. On
//   PostgreSQL a query is read through a scrollable cursor WITH HOLD: outside a transaction it is
//   computed once when opened and holds no lock afterwards; inside the session's own transaction it
//   joins it (behind a savepoint, so a query the server refuses as a cursor leaves the transaction
//   as it was). Any other text, and other systems, run once and their rows are kept by the driver.
//   The text runs exactly once either way.
enum class TSessao { Propria, Partilhada };

class TCursor_Qt_SQL : public TCursor_Linhas {
 public:
  static constexpr int wBloco = 4096;

  TCursor_Qt_SQL(const QSqlDatabase &wBanco, const QString &wTexto, TSessao wSessao = TSessao::Propria);
  ~TCursor_Qt_SQL() override;
  TCursor_Qt_SQL(const TCursor_Qt_SQL &) = delete;
  TCursor_Qt_SQL &operator=(const TCursor_Qt_SQL &) = delete;
  const QList<TCampo> &Campos() const override { return wCampos_; }
  bool Proxima(QList<QVariant> &wLinha) override;

  // TSessao::Partilhada: the next Proxima gives the first row again (false when the rows cannot be
  // read again); Retomar(n) makes it give row n (from 0), where a reader left off.
  bool Recomecar() override;
  void Retomar(int wLinha) override;
  // The answer of the text's FETCH sent ahead is read first; the text then reads on from where it stood.
  void Soltar_Sessao() override;

  // The rows as the server's own text, for readers that format it themselves: on a PostgreSQL
  // server-side cursor over a UTF-8 connection from which no row was read yet (since Recomecar, for
  // TSessao::Partilhada), the server's type (OID) of each field into wTipos and true; false
  // otherwise (then read with Proxima).
  bool Texto_Servidor(QList<unsigned> &wTipos) const override;
  // Starts reading the rows as that text; false, the cursor as it was, when Texto_Servidor is
  // false or the server will not stream the query. Proxima is not called after it (until Recomecar).
  // TSessao::Propria streams the query by COPY in the cursor's transaction (no row of it was
  // computed yet); TSessao::Partilhada fetches the cursor's own rows, so they are the rows read before.
  bool Abrir_Texto() override;
  // The next row as a line of COPY's text format (fields split by tabs, \N for NULL, backslash
  // escapes), without its line end; valid until the next call. False after the last row. Raises
  // TErro_Dados when the server fails. REQUIRES: Abrir_Texto.
  bool Linha_Texto(const char *&wDados, int &wTamanho) override;
  // After Abrir_Texto on TSessao::Partilhada, the rows can also come as their fields: the next row
  // into wValores, each field the server's text without COPY's escapes (nullptr for NULL), valid
  // until the next call; false after the last row, and on TSessao::Propria (read with Linha_Texto).
  bool Campos_Diretos() const override { return wBuscando_; }
  bool Campos_Texto(QList<std::pair<const char *, int>> &wValores) override;

 private:
  bool Declarar(const QString &wTexto);
  bool Declarar_Partilhado(const QString &wTexto);
  void Ler_Campos(bool wMySQL);
  bool Bloco_Buscado();
  bool Linha_Buscada(const char *&wDados, int &wTamanho);
  void Descartar_Pendente();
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
  TSessao wSessao_;
  bool wTransacao_Propria_ = true;  // the cursor's transaction is its own (ended with it)
  bool wBuscando_ = false;          // Linha_Texto over the cursor's FETCH blocks
  struct pg_result *wBloco_PG_ = nullptr;
  int wNo_Bloco_PG_ = 0, wLinha_PG_ = 0;
  bool wPendente_ = false;    // a FETCH of Linha_Texto sent, its answer not read
  qint64 wBuscadas_ = 0;      // rows of the FETCH blocks taken since Abrir_Texto
  bool wDescartado_ = false;  // a FETCH's answer dropped: the cursor stands past the rows taken
  std::string wLinha_Montada_;
};
