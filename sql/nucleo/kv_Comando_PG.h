#pragma once
// A statement under way on the console's session: the caller waits in short steps, serving its
// window between them, and may ask the server to cancel the statement meanwhile (a lock wait, a
// long update). Two ways to have it under way: libpq's asynchronous calls on the Qt SQL connection's
// own session (TComando_PG, when none of the statement's rows are kept), and a worker thread that
// runs it through the Qt SQL driver (TComando_Paralelo, when the driver keeps the rows or the
// system's client has no asynchronous call here).
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <future>
#include <memory>

#include "data/kv_Sistema_BD.h"

class TComando_Em_Curso {
 public:
  virtual ~TComando_Em_Curso() = default;
  // Waits at most wMs for the server; true once the statement has ended.
  virtual bool Esperar(int wMs) = 0;
  // Asks the server to cancel the statement; it then ends with the server's error.
  virtual void Cancelar() = 0;
  // REQUIRES: Esperar gave true. Raises TErro_Dados with the server's message when it failed.
  virtual void Concluir() = 0;
};

class TComando_PG : public TComando_Em_Curso {
 public:
  // Sends the text (one or more statements, run as the simple query protocol runs them); null when
  // the connection is not PostgreSQL's. Raises TErro_Dados when it cannot be sent.
  static std::unique_ptr<TComando_PG> Enviar(const QSqlDatabase &wBanco, const QString &wTexto);
  ~TComando_PG() override;
  TComando_PG(const TComando_PG &) = delete;
  TComando_PG &operator=(const TComando_PG &) = delete;

  bool Esperar(int wMs) override;
  void Cancelar() override;
  void Concluir() override;
  // The first failing result's message; empty when every statement succeeded.
  const QString &Erro() const { return wErro_; }

 private:
  explicit TComando_PG(struct pg_conn *c) : c_(c) {}
  bool Ler_Resultados();
  struct pg_conn *c_;
  bool wFim_ = false;
  QString wErro_;
};

// How to ask the server to cancel what the connection wBanco runs, callable from any thread while
// another one waits on it: libpq's cancel request on PostgreSQL; on MySQL/MariaDB "KILL QUERY" with
// the connection's id, sent on a second, short-lived connection made with wParametros. Null for
// other systems. Call it on the connection's thread before the statement starts (it reads the
// connection's id); the function holds no reference to wBanco.
std::function<void()> Cancelamento(const QSqlDatabase &wBanco, const TParametros_Conexao &wParametros);

class TComando_Paralelo : public TComando_Em_Curso {
 public:
  // Starts wTrabalho on a worker thread. Until it has ended the connection it uses serves no other
  // statement, and the objects it touches are its own. wCancelar (may be null) comes from Cancelamento.
  TComando_Paralelo(std::function<void()> wTrabalho, std::function<void()> wCancelar);
  // A statement still under way is cancelled and waited for.
  ~TComando_Paralelo() override;
  TComando_Paralelo(const TComando_Paralelo &) = delete;
  TComando_Paralelo &operator=(const TComando_Paralelo &) = delete;

  bool Esperar(int wMs) override;
  void Cancelar() override;
  // Raises what wTrabalho raised.
  void Concluir() override;

 private:
  std::function<void()> wCancelar_;
  std::future<void> wFuturo_;
};
