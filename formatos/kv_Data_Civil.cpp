#include "formatos/kv_Data_Civil.h"

#include <optional>

QString Texto_Data_Hora(const QDateTime &wData) {
  if (wData.time().msec() != 0) return wData.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  return wData.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// The forms the databases give, "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" and
// "yyyy-MM-dd HH:mm:ss.zzz" (a "T" may stand for the blank), read digit by digit: a result of a million
// dates reads each one without trying formats. Anything else, or a value out of range, gives nothing
// and goes through the general reader.
std::optional<QDateTime> Data_Hora_Rapida(QStringView s) {
  qsizetype n = s.size();
  // a fraction of 1 to 9 digits is cut to milliseconds, never rounded: .999999 stays in its second
  int wFracao = -1;
  if (n >= 21 && n <= 29 && s[19] == u'.') {
    wFracao = 0;
    for (qsizetype i = 20; i < n; ++i) {
      if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
      if (i < 23) wFracao = wFracao * 10 + int(s[i].unicode() - u'0');
    }
    for (qsizetype i = n; i < 23; ++i) wFracao *= 10;
    n = 19;
  }
  if (n != 10 && n != 16 && n != 19 && n != 23) return std::nullopt;
  auto D = [&](qsizetype i) { return s[i] >= u'0' && s[i] <= u'9' ? int(s[i].unicode() - u'0') : -1; };
  auto Numero = [&](qsizetype i, int k) {
    int v = 0;
    for (int j = 0; j < k; ++j) {
      const int d = D(i + j);
      if (d < 0) return -1;
      v = v * 10 + d;
    }
    return v;
  };
  if (s[4] != u'-' || s[7] != u'-') return std::nullopt;
  const int a = Numero(0, 4), m = Numero(5, 2), d = Numero(8, 2);
  int h = 0, mi = 0, se = 0, ms = 0;
  if (n > 10) {
    if ((s[10] != u' ' && s[10] != u'T') || s[13] != u':') return std::nullopt;
    if (n == 16 && s[10] == u'T') return std::nullopt;  // "yyyy-MM-ddTHH:mm" is not one of the forms
    h = Numero(11, 2), mi = Numero(14, 2);
    if (n >= 19) {
      if (s[16] != u':') return std::nullopt;
      se = Numero(17, 2);
    }
    if (n == 23) {
      if (s[19] != u'.') return std::nullopt;
      ms = Numero(20, 3);
    }
  }
  if (wFracao >= 0) ms = wFracao;
  if (a < 0 || m < 0 || d < 0 || h < 0 || mi < 0 || se < 0 || ms < 0) return std::nullopt;
  const QDate wDia(a, m, d);
  const QTime wHora(h, mi, se, ms);
  if (a == 0 || !wDia.isValid() || !wHora.isValid()) return std::nullopt;
  return Data_Hora_Civil(wDia, wHora);
}

}  // namespace

QDateTime Ler_Data_Hora(const QString &wTexto) {
  const QString s = wTexto.trimmed();
  if (const std::optional<QDateTime> r = Data_Hora_Rapida(s)) return *r;
  static const char *const wFormatos[] = {"yyyy-MM-dd HH:mm:ss.zzz",   "yyyy-MM-dd HH:mm:ss",   "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-dd'T'HH:mm:ss.zzz", "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd"};
  // read as local, a value inside a gap is invalid but keeps its fields: they are the civil value
  for (const char *wFormato : wFormatos) {
    const QDateTime wData = QDateTime::fromString(s, QString::fromLatin1(wFormato));
    if (wData.date().isValid() && wData.time().isValid()) return Civil(wData);
  }
  const QDateTime wData = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!wData.date().isValid() || !wData.time().isValid()) return QDateTime();
  return Civil(wData);
}

QDateTime Data_Hora_Zero() { return Data_Hora_Civil(QDate(1899, 12, 30)); }

QDateTime Como_Civil(const QVariant &v) {
  switch (v.metaType().id()) {
    case QMetaType::QDate:
      return v.toDate().isValid() ? Data_Hora_Civil(v.toDate()) : QDateTime();
    case QMetaType::QTime:
      return v.toTime().isValid() ? Data_Hora_Civil(QDate(1899, 12, 30), v.toTime()) : QDateTime();
    case QMetaType::QDateTime:
      return Civil(v.toDateTime());
    case QMetaType::QString:
      return Ler_Data_Hora(v.toString());
    default:
      return Civil(v.toDateTime());
  }
}
