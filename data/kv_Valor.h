#pragma once
// Values handed to the data layer: a payload with the kind code of the variant it stands for.
// The kind decides how a parameter is set (the typing rule of Atribuir_Valor in kv_Consulta.h).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "formatos/kv_Data_Civil.h"

// Kind codes: those of the COM VARIANT type, plus 256 (8-bit string) and 258 (Unicode string).
enum TTipo_Valor : int {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varBoolean = 11,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varString = 256,
  varUString = 258,
  varArray = 0x2000,
  varByRef = 0x4000,
};
inline constexpr int varTypeMask = 0x0FFF;

class TValor {
 public:
  TValor() = default;  // empty (kind 0): set as a null parameter
  TValor(int wTipo, QVariant wValor) : wTipo_(wTipo), wValor_(std::move(wValor)) {}
  TValor(int wValor) : wTipo_(varInteger), wValor_(wValor) {}
  TValor(long long wValor) : wTipo_(varInt64), wValor_(static_cast<qint64>(wValor)) {}
  TValor(long wValor) : wTipo_(varInt64), wValor_(static_cast<qint64>(wValor)) {}
  TValor(double wValor) : wTipo_(varDouble), wValor_(wValor) {}
  TValor(bool wValor) : wTipo_(varBoolean), wValor_(wValor) {}
  TValor(const QString &wValor) : wTipo_(varUString), wValor_(wValor) {}
  TValor(const char *wValor) : wTipo_(varUString), wValor_(QString::fromUtf8(wValor)) {}
  TValor(const QDateTime &wValor) : wTipo_(varDate), wValor_(Civil(wValor)) {}
  TValor(const QDate &wValor) : wTipo_(varDate), wValor_(Data_Hora_Civil(wValor)) {}
  // A byte array is an array of bytes (kind 0x2011): assigned as it is, so it binds as a blob.
  TValor(const QByteArray &wValor) : wTipo_(varArray | varByte), wValor_(wValor) {}

  static TValor Nulo() { return TValor(varNull, QVariant()); }
  // An 8-bit (ANSI) string: set as a text parameter.
  static TValor Texto_Ansi(const QString &wValor) { return TValor(varString, wValor); }

  int Tipo() const { return wTipo_; }
  int Tipo_Base() const { return wTipo_ & varTypeMask; }
  const QVariant &Valor() const { return wValor_; }

 private:
  int wTipo_ = varEmpty;
  QVariant wValor_;
};

// The error every data-layer failure raises: the caller reports its message with its own code.
class TErro_Dados : public std::runtime_error {
 public:
  explicit TErro_Dados(const QString &wMensagem) : std::runtime_error(wMensagem.toStdString()), wMensagem_(wMensagem) {}
  const QString &Mensagem() const { return wMensagem_; }

 private:
  QString wMensagem_;
};
