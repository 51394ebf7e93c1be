#pragma once
// The one result type of the layers below the screens (data/, workbook/, remotedb/): a value, or the
// text of what went wrong with its kind. Functions there never show anything; the screen that calls
// them puts its message code before the text, shows it and writes the "E" log row.
//
//   TResultado<QString> r = Expandir_Direitos(x);
//   if (!r) wServicos.Erro(QStringLiteral("... (M25):\r\n") + r.wErro);
#include <QString>
#include <optional>
#include <utility>

// What kind of failure a result carries; screens choose their message by it where a Part gives one
// text per kind.
enum class TTipo_Erro {
  Nenhum,   // success
  Entrada,  // malformed or refused input: a file, an archive, a stream, a text, an argument
  Arquivo,  // a file that cannot be read or written
  Banco,    // the database refused a statement or a connection
  Rede,     // no answer, or an HTTP error answer (wCodigo holds its status when one came)
  Interno,  // anything else
};

template <class T>
struct TResultado {
  std::optional<T> wValor;
  QString wErro;  // empty exactly on success
  TTipo_Erro wTipo = TTipo_Erro::Nenhum;
  int wCodigo = 0;  // a number that goes with the kind: the HTTP status of a Rede failure; 0 when none

  static TResultado Sucesso(T wV) { return TResultado{std::optional<T>(std::move(wV)), {}}; }
  static TResultado Falha(QString wE, TTipo_Erro wT = TTipo_Erro::Entrada, int wC = 0) {
    return TResultado{std::nullopt, std::move(wE), wT, wC};
  }
  // The failure of another result, carried on unchanged. REQUIRES: !wOutro.Ok().
  template <class R>
  static TResultado Falha_De(const R &wOutro) {
    return TResultado{std::nullopt, wOutro.wErro, wOutro.wTipo, wOutro.wCodigo};
  }

  bool Ok() const { return wValor.has_value(); }
  explicit operator bool() const { return Ok(); }
  // REQUIRES: Ok().
  const T &operator*() const { return *wValor; }
  T &operator*() { return *wValor; }
  const T *operator->() const { return &*wValor; }
  T *operator->() { return &*wValor; }
};

// The result of an operation that returns nothing.
struct TStatus {
  QString wErro;  // empty exactly on success
  TTipo_Erro wTipo = TTipo_Erro::Nenhum;
  int wCodigo = 0;

  static TStatus Sucesso() { return {}; }
  static TStatus Falha(QString wE, TTipo_Erro wT = TTipo_Erro::Entrada, int wC = 0) {
    return TStatus{std::move(wE), wT, wC};
  }
  template <class R>
  static TStatus Falha_De(const R &wOutro) {
    return TStatus{wOutro.wErro, wOutro.wTipo, wOutro.wCodigo};
  }

  bool Ok() const { return wErro.isEmpty(); }
  explicit operator bool() const { return Ok(); }
};
