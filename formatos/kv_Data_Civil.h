#pragma once
// Civil dates and date-times: the fields of a date or date-time without a zone are the value, from
// the driver's value and its text through the stored forms to the fill.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// A date or a date-time without a zone is a civil value: its date() and time() are the value, and
// every reader takes them, never the instant. It is held as a local QDateTime, and where the local
// zone has no such wall time (a midnight or hour inside a daylight-saving gap, which Qt marks
// invalid) as the same fields in Qt::UTC, which no zone can shift or void. A date-time with a zone
// is an instant: it is read as the wall time of the local zone, which an instant always has.
inline QDateTime Data_Hora_Civil(const QDate &wData, const QTime &wHora = QTime(0, 0)) {
  QDateTime wLocal(wData, wHora);
  if (wLocal.isValid() || !wData.isValid() || !wHora.isValid()) return wLocal;
  return QDateTime(wData, wHora, Qt::UTC);
}
// The civil form of a date-time: the fields of a local or UTC one as they stand (also inside a gap,
// where Qt keeps them), an instant with an offset as the local wall time of that instant.
inline QDateTime Civil(const QDateTime &wData) {
  switch (wData.timeSpec()) {
    case Qt::UTC:
    case Qt::LocalTime:
      return wData.date().isValid() ? Data_Hora_Civil(wData.date(), wData.time().isValid() ? wData.time() : QTime(0, 0))
                                    : QDateTime();
    default: {
      const QDateTime wLocal = wData.toLocalTime();
      return Data_Hora_Civil(wLocal.date(), wLocal.time());
    }
  }
}

// "yyyy-MM-dd HH:mm:ss" with ".zzz" when the milliseconds are not 0: the text form of a date-time.
QString Texto_Data_Hora(const QDateTime &wData);
// Reads the text form (also "T" as separator, a date alone, an ISO text with an offset, a fraction
// of up to 9 digits cut to milliseconds) as a civil date-time; an instant with an offset gives its
// local wall time. Invalid when the text is none of these.
QDateTime Ler_Data_Hora(const QString &wTexto);
// The date-time read for NULL (30 December 1899, 00:00).
QDateTime Data_Hora_Zero();
// A date, time, date-time or its text as a civil date-time; invalid when it is none of these.
QDateTime Como_Civil(const QVariant &wValor);
