/*
 * Keeps one process-wide set of regional settings. Atual holds an empty optional that Regional
 * fills from Do_Sistema on first use, and Definir_Regional overwrites it at any time. Do_Sistema
 * starts from the pt-BR defaults and overrides only what the locale supplies in usable form.
 * Formato_Data_Editor turns the order and separator into an editor mask.
 */
#include "formatos/kv_Regional.h"

#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

std::optional<TRegional> &Atual() {
  static std::optional<TRegional> wAtual;
  return wAtual;
}

// Order and separator of a date format such as "dd/MM/yyyy" or "M/d/yy".
void Ler_Formato_Data(const QString &wFormato, TRegional &wRegional) {
  const qsizetype wDia = wFormato.indexOf(QLatin1Char('d'));
  const qsizetype wMes = wFormato.indexOf(QLatin1Char('M'));
  const qsizetype wAno = wFormato.indexOf(QLatin1Char('y'));
  // If any of d, M or y is missing, the order, separator and short format all keep their previous
  // values.
  if (wDia < 0 || wMes < 0 || wAno < 0) return;
  // Order follows first positions. For "M/d/yy", M at 0 comes before d at 2, giving MDA. For
  // "yyyy-MM-dd", y comes first, giving AMD.
  if (wAno < wMes && wAno < wDia)
    wRegional.wOrdem_Data = TOrdem_Data::AMD;
  else if (wMes < wDia)
    wRegional.wOrdem_Data = TOrdem_Data::MDA;
  else
    wRegional.wOrdem_Data = TOrdem_Data::DMA;
  // The separator is the first non-letter, so "dd.MM.yyyy" gives ".".
  for (QChar wC : wFormato)
    if (!wC.isLetter()) {
      wRegional.wSeparador_Data = wC;
      break;
    }
  wRegional.wFormato_Data_Curta = wFormato;
}

}  // namespace

TRegional TRegional::Pt_BR() { return TRegional(); }

TRegional TRegional::Do_Sistema() {
  QLocale wLocal = QLocale::system();
  if (wLocal.language() == QLocale::C) return Pt_BR();
  TRegional wRegional;
  const QString wDecimal = wLocal.decimalPoint();
  const QString wMilhar = wLocal.groupSeparator();
  // A separator longer than one character cannot fit a QChar, so the pt-BR default is kept.
  if (wDecimal.size() == 1) wRegional.wSeparador_Decimal = wDecimal.at(0);
  if (wMilhar.size() == 1) wRegional.wSeparador_Milhar = wMilhar.at(0);
  Ler_Formato_Data(wLocal.dateFormat(QLocale::ShortFormat), wRegional);
  // Only the time separator is taken from the locale; wFormato_Hora keeps its default.
  const QString wHora = wLocal.timeFormat(QLocale::LongFormat);
  for (QChar wC : wHora)
    if (!wC.isLetter()) {
      wRegional.wSeparador_Hora = wC;
      break;
    }
  return wRegional;
}

QString Formato_Data_Editor(const TRegional &r) {
  const QString s(r.wSeparador_Data);
  switch (r.wOrdem_Data) {
    case TOrdem_Data::MDA:
      return QStringLiteral("MM") + s + QStringLiteral("dd") + s + QStringLiteral("yyyy");
    case TOrdem_Data::AMD:
      return QStringLiteral("yyyy") + s + QStringLiteral("MM") + s + QStringLiteral("dd");
    case TOrdem_Data::DMA:
      break;
  }
  // DMA leaves the switch and ends here, as does any other value.
  return QStringLiteral("dd") + s + QStringLiteral("MM") + s + QStringLiteral("yyyy");
}

const TRegional &Regional() {
  if (!Atual()) Atual() = TRegional::Do_Sistema();
  return *Atual();
}

void Definir_Regional(const TRegional &wRegional) { Atual() = wRegional; }

void Fixar_Fuso_Horario() {
  // An existing TZ is left alone, and nothing is set when /etc/localtime is absent.
  if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
    qputenv("TZ", ":/etc/localtime");
}
