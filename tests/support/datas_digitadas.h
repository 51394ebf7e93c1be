#pragma once
// A date as a user types it in full into the program's date fields under the regional settings in
// force: its day, month and year in their order, with their separator (or none). The day need not
// exist, so that tests can type impossible ones under any locale.
#include <QDate>
#include <QString>

#include "formatos/kv_Regional.h"

namespace teste {

inline QString Data_Digitada(int wDia, int wMes, int wAno, bool wSeparada = true) {
  const TRegional &r = Regional();
  const QString d = QStringLiteral("%1").arg(wDia, 2, 10, QLatin1Char('0'));
  const QString m = QStringLiteral("%1").arg(wMes, 2, 10, QLatin1Char('0'));
  const QString a = QStringLiteral("%1").arg(wAno, 4, 10, QLatin1Char('0'));
  const QString s = wSeparada ? QString(r.wSeparador_Data) : QString();
  switch (r.wOrdem_Data) {
    case TOrdem_Data::MDA:
      return m + s + d + s + a;
    case TOrdem_Data::AMD:
      return a + s + m + s + d;
    case TOrdem_Data::DMA:
      break;
  }
  return d + s + m + s + a;
}

inline QString Data_Digitada(QDate wData) { return Data_Digitada(wData.day(), wData.month(), wData.year()); }

// A day written "dd/mm/yyyy", or "ddmmyyyy" without separators, typed as the settings in force take it.
inline QString Data_Digitada(const QString &wDia_Mes_Ano) {
  const bool wSeparada = wDia_Mes_Ano.size() == 10;
  const QString t = wSeparada ? wDia_Mes_Ano.left(2) + wDia_Mes_Ano.mid(3, 2) + wDia_Mes_Ano.mid(6) : wDia_Mes_Ano;
  return Data_Digitada(t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4).toInt(), wSeparada);
}

}  // namespace teste
