#pragma once
// Result of an operation that may fail: the value, or the error text to show the user.
#include <QString>
#include <optional>
#include <utility>

template <class T>
struct TResultado {
  std::optional<T> valor;
  QString erro;  // empty exactly when valor holds a value

  static TResultado Ok(T wValor) { return TResultado{std::move(wValor), QString()}; }
  static TResultado Falha(QString wErro) { return TResultado{std::nullopt, std::move(wErro)}; }
  bool ok() const { return valor.has_value(); }
  explicit operator bool() const { return ok(); }
  const T &operator*() const { return *valor; }
  T &operator*() { return *valor; }
  const T *operator->() const { return &*valor; }
  T *operator->() { return &*valor; }
};

// A failure without a value to return: an empty text means success.
using TErro = QString;
