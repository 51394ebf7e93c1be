#pragma once
// Errors as values: a result carries either a value or the text of what went wrong.
#include <QString>
#include <optional>
#include <utility>

namespace wb {

template <class T>
struct TResultado {
  std::optional<T> wValor;
  QString wErro;  // empty on success

  bool Ok() const { return wValor.has_value(); }
  static TResultado Sucesso(T wV) { return TResultado{std::optional<T>(std::move(wV)), {}}; }
  static TResultado Falha(QString wE) { return TResultado{std::nullopt, std::move(wE)}; }
};

// Outcome of an operation that returns nothing.
struct TStatus {
  QString wErro;  // empty on success
  bool Ok() const { return wErro.isEmpty(); }
  static TStatus Sucesso() { return {}; }
  static TStatus Falha(QString wE) { return TStatus{std::move(wE)}; }
};

}  // namespace wb
