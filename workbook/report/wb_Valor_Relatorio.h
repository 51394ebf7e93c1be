#pragma once
// A typed value handed to the template engine: a named value or a field of a record.
#include <QDateTime>
#include <QString>

namespace wb {

struct TValor_Relatorio {
  enum class TTipo { Nulo, Numero, Data_Hora, Booleano, Texto };
  TTipo wTipo = TTipo::Nulo;
  double wNumero = 0;    // Numero; Booleano as 1 or 0
  QDateTime wData_Hora;  // Data_Hora, taken as written (no time zone conversion)
  QString wTexto;        // Texto

  static TValor_Relatorio Nulo() { return {}; }
  static TValor_Relatorio Numero(double v) { return {TTipo::Numero, v, {}, {}}; }
  static TValor_Relatorio Data_Hora(const QDateTime &v) { return {TTipo::Data_Hora, 0, v, {}}; }
  static TValor_Relatorio Booleano(bool v) { return {TTipo::Booleano, v ? 1.0 : 0.0, {}, {}}; }
  static TValor_Relatorio Texto(const QString &v) { return {TTipo::Texto, 0, {}, v}; }

  // The value inside a longer text: numbers in shortest decimal form with ".", dates "dd/MM/yyyy" (with
  // " hh:mm:ss" when the time is not midnight), Booleans "True"/"False", null "".
  QString Como_Texto() const;
  // Equality of detail matching: same kind and value; a number and a Boolean never match a text.
  bool Igual(const TValor_Relatorio &wOutro) const;
};

}  // namespace wb
