#include "workbook/report/wb_Valor_Relatorio.h"

#include <QLocale>
#include <cmath>

namespace wb {

QString TValor_Relatorio::Como_Texto() const {
  switch (wTipo) {
    case TTipo::Nulo:
      return {};
    case TTipo::Numero:
      // whole numbers in full (a 16-digit code stays a code), others in the shortest form that reads back
      if (std::isfinite(wNumero) && wNumero == std::trunc(wNumero) && std::fabs(wNumero) < 1e21)
        return wNumero == 0 ? QStringLiteral("0") : QString::number(wNumero, 'f', 0);
      return QString::number(wNumero, 'g', QLocale::FloatingPointShortest);
    case TTipo::Data_Hora:
      if (wData_Hora.time() == QTime(0, 0)) return wData_Hora.date().toString(QStringLiteral("dd/MM/yyyy"));
      return wData_Hora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case TTipo::Booleano:
      return wNumero != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case TTipo::Texto:
      return wTexto;
  }
  return {};
}

bool TValor_Relatorio::Igual(const TValor_Relatorio &o) const {
  if (wTipo != o.wTipo) {
    // Numbers and Booleans from different drivers compare by value.
    bool a = wTipo == TTipo::Numero || wTipo == TTipo::Booleano,
         b = o.wTipo == TTipo::Numero || o.wTipo == TTipo::Booleano;
    return a && b && wNumero == o.wNumero;
  }
  switch (wTipo) {
    case TTipo::Nulo:
      return true;
    case TTipo::Numero:
    case TTipo::Booleano:
      return wNumero == o.wNumero;
    case TTipo::Data_Hora:
      return wData_Hora == o.wData_Hora;
    case TTipo::Texto:
      return wTexto == o.wTexto;
  }
  return false;
}

}  // namespace wb
