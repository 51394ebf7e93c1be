#pragma once
// Regional settings used to format and read numbers, dates and times. One process-wide object,
// taken from the system locale (pt-BR when the system locale is C or POSIX); tests replace it.
#include <QChar>
#include <QString>

enum class TOrdem_Data { DMA, MDA, AMD };  // day-month-year, month-day-year, year-month-day

struct TRegional {
  QChar wSeparador_Decimal = QLatin1Char(',');
  QChar wSeparador_Milhar = QLatin1Char('.');
  TOrdem_Data wOrdem_Data = TOrdem_Data::DMA;
  QChar wSeparador_Data = QLatin1Char('/');
  QChar wSeparador_Hora = QLatin1Char(':');
  // Short date and time formats in QDate/QTime::toString notation ("dd/MM/yyyy", "HH:mm:ss").
  QString wFormato_Data_Curta = QStringLiteral("dd/MM/yyyy");
  QString wFormato_Hora = QStringLiteral("HH:mm:ss");

  static TRegional Pt_BR();
  // From the system locale; pt-BR when that is C or POSIX.
  static TRegional Do_Sistema();
};

// The form of a date editor: the user's date order and separator, day and month with two digits and
// always four-digit years ("MM/dd/yyyy" for "M/d/yy"), so a year is never guessed from two digits.
QString Formato_Data_Editor(const TRegional &wRegional);

// The settings in force: Do_Sistema() until Definir_Regional replaces them. Main thread only.
const TRegional &Regional();
void Definir_Regional(const TRegional &wRegional);

// Names the local time zone for the C library once, at start-up, when TZ is not set: otherwise every
// conversion of a local date and time looks at /etc/localtime again (a system call per date value).
// The zone itself does not change. Call it before any thread starts.
void Fixar_Fuso_Horario();
