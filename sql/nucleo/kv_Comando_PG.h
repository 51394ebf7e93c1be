#pragma once
// A statement sent to PostgreSQL without waiting for it (libpq's asynchronous calls on the Qt SQL
// connection's own session): the caller waits in short steps, serving its window between them, and
// may ask the server to cancel the statement meanwhile (a lock wait, a long update).
#include <QSqlDatabase>
#include <QString>
#include <memory>

class TComando_PG {
 public:
  // Sends the text (one or more statements, run as the simple query protocol runs them); null when
  // the connection is not PostgreSQL's. Raises TErro_Dados when it cannot be sent.
  static std::unique_ptr<TComando_PG> Enviar(const QSqlDatabase &wBanco, const QString &wTexto);
  ~TComando_PG();
  TComando_PG(const TComando_PG &) = delete;
  TComando_PG &operator=(const TComando_PG &) = delete;

  // Waits at most wMs for the server; true once every result has come (then Erro).
  bool Esperar(int wMs);
  // Asks the server to cancel the statement; it then ends with the server's error.
  void Cancelar();
  // The first failing result's message; empty when every statement succeeded.
  const QString &Erro() const { return wErro_; }

 private:
  explicit TComando_PG(struct pg_conn *c) : c_(c) {}
  bool Ler_Resultados();
  struct pg_conn *c_;
  bool wFim_ = false;
  QString wErro_;
};
