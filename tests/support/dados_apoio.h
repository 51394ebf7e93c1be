#pragma once
// Helpers of the data-layer tests: a scripted service, the back-ends of the contract suite and
// the servers they reach.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

#include "data/kv_Dados.h"
#include "servicos/kv_Servicos.h"
#include "test_support.h"

namespace teste_dados {

// Records every dialog text and answers the questions from wRespostas (No once they run out).
class TServicos_Roteiro : public TServicos {
 public:
  explicit TServicos_Roteiro(TEstado_Login &wEstado) : wEstado_(wEstado) {}
  TEstado_Login &Estado() override { return wEstado_; }
  void Erro(const QString &wTexto) override { wErros << wTexto; }
  void Alerta(const QString &wTexto) override { wAlertas << wTexto; }
  void Informacao(const QString &wTexto) override { wInformacoes << wTexto; }
  bool Confirma(const QString &wTexto) override {
    wPerguntas << wTexto;
    return wRespostas.isEmpty() ? false : wRespostas.takeFirst();
  }
  void Aguarde(bool wMostrar) override { wAguarde << wMostrar; }
  void Voltar_Menu() override {}

  QStringList wErros, wAlertas, wInformacoes, wPerguntas;
  QList<bool> wRespostas;
  QList<bool> wAguarde;

 private:
  TEstado_Login &wEstado_;
};

// A unique lower-case name for a database or schema of one test case.
QString Nome_Unico(const char *wPrefixo);

// One back-end of the contract suite: prepares the login state and the connection of a TDados and
// makes a database/schema of its own (wSchema), which Limpar drops.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Empty when the back-end can run; else why it is skipped.
  virtual QString Motivo_Pular() const { return {}; }
  virtual void Preparar(TDados &wDados) = 0;
  virtual void Limpar(TDados &wDados) { (void)wDados; }
  virtual TSistema_BD Sistema() const = 0;
  virtual bool Direto() const { return false; }
};

struct TFabrica_Backend {
  const char *wNome;
  std::function<std::unique_ptr<TBackend>()> wCriar;
};
inline void PrintTo(const TFabrica_Backend &b, std::ostream *os) { *os << b.wNome; }

// A test case on one back-end: prepares it (or skips, saying why) and drops what it made.
// Derived fixtures call TTeste_Backend::SetUp() first and return when it skipped or failed.
class TTeste_Backend : public testing::TestWithParam<TFabrica_Backend> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs one statement on the back-end in force; raises on failure.
  void Executar_SQL(const QString &wSQL);
  // Opens one query on the back-end in force.
  std::unique_ptr<TConsulta> Abrir_SQL(const QString &wSQL);

  TEstado_Login wEstado_;
  TDados wDados_{wEstado_};
  TServicos_Roteiro wServicos_{wEstado_};
  std::unique_ptr<TBackend> wBackend_;
};

// Local test database, PostgreSQL and MariaDB (from QUADRIVO_TEST_PG / QUADRIVO_TEST_MYSQL).
std::vector<TFabrica_Backend> Backends();
// The same, then the remote-database server in front of SQLite ("Remota_SQLite", schema "main"),
// of PostgreSQL ("Remota_PostgreSQL", a schema of its own) and of MariaDB ("Remota_MariaDB", a
// database of its own). Sistema() is the dialect the server names.
std::vector<TFabrica_Backend> Backends_Com_Remotos();

}  // namespace teste_dados
