/*
 * Parses and formats the free-text limits and initial values of report parameters. Retorna_Limite
 * and Valor_Inicial switch on the type code and call the readers Ler_Data_Limite, Ler_Inteiro,
 * Ler_Numero, Macro_Data, Valor_Caixa and Resolver_Lista_Fixa. The readers return nullopt for text
 * they cannot read, and each caller turns that into a sentinel, a zero or an untouched field.
 * Formatar_Numero_Geral and Texto_Regional turn values back into regional text. The query overload
 * of Resolver_Lista_Consulta is the only code here with a side effect: it moves the query's
 * current record.
 */
#include "definicao/kv_Parametros_Valores.h"

#include <cmath>

#include "data/kv_Consulta.h"

namespace {

// Only ASCII 0-9 count, so digits from other scripts are refused.
bool Digito(QChar wCaracter) { return wCaracter >= u'0' && wCaracter <= u'9'; }

// Empty text is refused, so a lone sign such as "+" never reads as a number.
bool Somente_Digitos(QStringView wTexto) {
  if (wTexto.isEmpty()) return false;
  for (QChar wCaracter : wTexto)
    if (!Digito(wCaracter)) return false;
  return true;
}

// Moves a date by calendar months, keeping the day unless the target month is shorter.
std::optional<QDate> Somar_Meses(QDate wData, qint64 wMeses) {
  // The date becomes a count of months since year 0. For 2024-01-31 plus 1 this is 2024*12 + 0 + 1
  // = 24289, which gives year 2024 and month 2. February 2024 has 29 days, so the result is
  // 2024-02-29.
  const qint64 wTotal = qint64(wData.year()) * 12 + (wData.month() - 1) + wMeses;
  // Floor division, so that a negative total still yields a month from 1 to 12.
  const qint64 wAno = wTotal >= 0 ? wTotal / 12 : (wTotal - 11) / 12;
  const int wMes = int(wTotal - wAno * 12) + 1;
  // A year outside 1 to 9999 gives nullopt instead of an invalid QDate.
  if (wAno < 1 || wAno > 9999) return std::nullopt;
  const int wDias_Mes = QDate(int(wAno), wMes, 1).daysInMonth();
  return QDate(int(wAno), wMes, std::min(wData.day(), wDias_Mes));
}

QDate Ultimo_Dia(QDate wHoje) { return QDate(wHoje.year(), wHoje.month(), wHoje.daysInMonth()); }

}  // namespace

std::optional<qint32> Ler_Inteiro(const QString &wValor) {
  QStringView wTexto = QStringView(wValor).trimmed();
  bool wNegativo = false;
  // The sign is stripped once, so "+-5" then fails the digit test.
  if (!wTexto.isEmpty() && (wTexto.front() == u'+' || wTexto.front() == u'-')) {
    wNegativo = wTexto.front() == u'-';
    wTexto = wTexto.mid(1);
  }
  if (!Somente_Digitos(wTexto)) return std::nullopt;
  while (wTexto.size() > 1 && wTexto.front() == u'0') wTexto = wTexto.mid(1);
  // Ten digits always fit in qint64, so the range test below catches "2147483648" without
  // overflow; "-2147483648" is accepted.
  if (wTexto.size() > 10) return std::nullopt;
  qint64 wNumero = 0;
  for (QChar wCaracter : wTexto) wNumero = wNumero * 10 + (wCaracter.unicode() - u'0');
  if (wNegativo) wNumero = -wNumero;
  if (wNumero < INT32_MIN || wNumero > INT32_MAX) return std::nullopt;
  return qint32(wNumero);
}

std::optional<double> Ler_Numero(const QString &wValor, const TRegional &wFormato) {
  const QStringView wTexto = QStringView(wValor).trimmed();
  // Sign, digits with at most one regional decimal separator, optional exponent.
  QString wC;
  qsizetype i = 0;
  if (i < wTexto.size() && (wTexto[i] == u'+' || wTexto[i] == u'-')) wC += wTexto[i++];
  int wDigitos = 0;
  bool wSeparador = false;
  for (; i < wTexto.size(); ++i) {
    if (Digito(wTexto[i])) {
      wC += wTexto[i];
      ++wDigitos;
    } else if (wTexto[i] == wFormato.wSeparador_Decimal && !wSeparador) {
      wC += u'.';
      wSeparador = true;
    } else {
      break;
    }
  }
  // At least one mantissa digit is needed, so "," or "-" alone is refused.
  if (wDigitos == 0) return std::nullopt;
  if (i < wTexto.size() && (wTexto[i] == u'e' || wTexto[i] == u'E')) {
    wC += u'e';
    ++i;
    if (i < wTexto.size() && (wTexto[i] == u'+' || wTexto[i] == u'-')) wC += wTexto[i++];
    // An exponent needs digits, so "1e" and "1e+" are refused.
    if (i >= wTexto.size() || !Somente_Digitos(wTexto.mid(i))) return std::nullopt;
    wC += wTexto.mid(i);
    i = wTexto.size();
  }
  // Any leftover character refuses the whole text, including a second decimal separator, as in
  // "1,5,0" or "1,5x".
  if (i != wTexto.size()) return std::nullopt;
  bool wOk = false;
  const double wNumero = wC.toDouble(&wOk);
  // An overflow such as "1e999" is refused rather than returned as infinity.
  if (!wOk || !std::isfinite(wNumero)) return std::nullopt;
  return wNumero;
}

QString Formatar_Numero_Geral(double wValor, const TRegional &wFormato) {
  if (!std::isfinite(wValor)) return QString::number(wValor);
  // Zero, including -0, is handled apart because its scientific form gives no useful exponent.
  if (wValor == 0) return QStringLiteral("0");
  // Fifteen significant digits: "d.dddddddddddddde+XX".
  const QString wCientifico = QString::number(std::fabs(wValor), 'e', 14);
  const qsizetype wE = wCientifico.indexOf(u'e');
  QString wDigitos = wCientifico.left(wE).remove(u'.');
  const int wExpoente = wCientifico.mid(wE + 1).toInt();
  while (wDigitos.size() > 1 && wDigitos.endsWith(u'0')) wDigitos.chop(1);

  QString wTexto;
  // Scientific form is used outside 1e-5 up to 1e15, as in "1,5E20". Otherwise, 1234.5 gives the
  // digits "12345" with exponent 3, which becomes "1234" + separator + "5".
  if (wExpoente >= 15 || wExpoente < -5) {
    wTexto = wDigitos.left(1);
    if (wDigitos.size() > 1) wTexto += wFormato.wSeparador_Decimal + wDigitos.mid(1);
    wTexto += u'E' + QString::number(wExpoente);
  } else if (wExpoente >= 0) {
    // An integer shorter than its exponent is padded with zeros: 1e14 gives "1" followed by 14
    // zeros.
    if (wDigitos.size() <= wExpoente + 1) {
      wTexto = wDigitos + QString(wExpoente + 1 - wDigitos.size(), u'0');
    } else {
      wTexto = wDigitos.left(wExpoente + 1) + wFormato.wSeparador_Decimal + wDigitos.mid(wExpoente + 1);
    }
  } else {
    // Small numbers get leading zeros: 0.00012 has digits "12" and exponent -4, which gives
    // "0,00012".
    wTexto = u'0' + QString(wFormato.wSeparador_Decimal) + QString(-wExpoente - 1, u'0') + wDigitos;
  }
  return wValor < 0 ? u'-' + wTexto : wTexto;
}

std::optional<QDate> Ler_Data_Limite(const QString &wValor, const TRegional &wFormato) {
  // The year comes first. Each part holds at most 4 digits, and a day the month lacks, as in
  // "2024/02/30", is refused by QDate.
  const QStringList wPartes = wValor.trimmed().split(wFormato.wSeparador_Data);
  if (wPartes.size() != 3) return std::nullopt;
  for (const QString &wParte : wPartes)
    if (!Somente_Digitos(wParte) || wParte.size() > 4) return std::nullopt;
  // Years are written in full: two-digit years are not guessed.
  if (wPartes[0].size() < 3) return std::nullopt;
  const QDate wData(wPartes[0].toInt(), wPartes[1].toInt(), wPartes[2].toInt());
  if (!wData.isValid() || wData.year() < 1) return std::nullopt;
  return wData;
}

QString Retorna_Limite(qint32 wTipo, const QString &wValor, QVariant &wRetorno, const TRegional &wFormato) {
  if (wValor.trimmed().isEmpty()) return {};
  switch (wTipo) {
    case 0:
      wRetorno = wValor;
      return wValor;
    case 1: {
      // An unreadable date becomes 1900-01-01. Any date on or before it still sets wRetorno but
      // shows no text.
      const QDate wData = Ler_Data_Limite(wValor, wFormato).value_or(cData_Sem_Limite);
      wRetorno = wData;
      if (wData <= cData_Sem_Limite) return {};
      const QString wSeparador(wFormato.wSeparador_Data);
      return wData.toString(QStringLiteral("dd") + wSeparador + QStringLiteral("MM") + wSeparador +
                            QStringLiteral("yyyy"));
    }
    case 2: {
      const qint32 wNumero = Ler_Inteiro(wValor).value_or(cInteiro_Sem_Limite);
      wRetorno = wNumero;
      // Readable integers at or below the sentinel also show empty text.
      return wNumero > cInteiro_Sem_Limite ? QString::number(wNumero) : QString();
    }
    case 3: {
      const double wNumero = Ler_Numero(wValor, wFormato).value_or(cNumero_Sem_Limite);
      wRetorno = wNumero;
      // Only a value exactly equal to the sentinel hides the text.
      return wNumero != cNumero_Sem_Limite ? Formatar_Numero_Geral(wNumero, wFormato) : QString();
    }
    default:
      return {};
  }
}

// "a\r\nb\n" gives ["a","b"], and "a\n\nb" keeps the empty middle line.
QStringList Linhas_Texto(const QString &wTexto) {
  QStringList wLinhas;
  qsizetype wInicio = 0;
  for (qsizetype i = 0; i < wTexto.size(); ++i) {
    if (wTexto[i] != u'\r' && wTexto[i] != u'\n') continue;
    wLinhas.append(wTexto.mid(wInicio, i - wInicio));
    // CR LF is one line break, not two.
    if (wTexto[i] == u'\r' && i + 1 < wTexto.size() && wTexto[i + 1] == u'\n') ++i;
    wInicio = i + 1;
  }
  if (wInicio < wTexto.size()) wLinhas.append(wTexto.mid(wInicio));
  return wLinhas;
}

std::optional<QDate> Macro_Data(const QString &wValor, QDate wHoje) {
  const QString u = wValor.trimmed().toUpper();
  const QDate wPrimeiro(wHoje.year(), wHoje.month(), 1);
  if (u == QLatin1String("D.DIA")) return wHoje;
  if (u == QLatin1String("P.DIA")) return wPrimeiro;
  // "Ú" is the upper case of "ú", so "ú.dia" is accepted as well.
  if (u == QLatin1String("U.DIA") || u == QStringLiteral("Ú.DIA")) return Ultimo_Dia(wHoje);

  // Shifted form: base, ".DIA", sign, unit, count (at most ten characters, the rest ignored).
  if (u.size() < 8 || u.mid(1, 4) != QLatin1String(".DIA")) return std::nullopt;
  QDate wBase;
  switch (u[0].unicode()) {
    case u'D':
      wBase = wHoje;
      break;
    case u'P':
      wBase = wPrimeiro;
      break;
    case u'U':
    case u'Ú':
      wBase = Ultimo_Dia(wHoje);
      break;
    default:
      return std::nullopt;
  }
  if (u[5] != u'+' && u[5] != u'-') return std::nullopt;
  // A signed count such as "D.DIA+D-3" reads as -3 and is refused below, as is an unreadable
  // count. With wHoje 2024-03-15, "U.DIA-M1" starts from 2024-03-31 and gives 2024-02-29.
  const qint64 wQuantidade = Ler_Inteiro(u.mid(7, 10)).value_or(-1);
  if (wQuantidade <= 0) return std::nullopt;
  const qint64 wSinal = u[5] == u'-' ? -1 : 1;
  switch (u[6].unicode()) {
    case u'D': {
      const QDate wData = wBase.addDays(wSinal * wQuantidade);
      // addDays can leave the 1-9999 range, which Somar_Meses guards on its own.
      if (!wData.isValid() || wData.year() < 1 || wData.year() > 9999) return std::nullopt;
      return wData;
    }
    case u'M':
      return Somar_Meses(wBase, wSinal * wQuantidade);
    case u'A':
      return Somar_Meses(wBase, wSinal * wQuantidade * 12);
    default:
      return std::nullopt;
  }
}

bool Valor_Caixa(const QString &wValor) {
  // The value is compared whole after trimming and upper-casing, so "yes" or "T " with an inner
  // blank gives false.
  static const QStringList wVerdadeiros = {"T", "V", "1", "TRUE", "VERDADEIRO", "ON", "CHECK"};
  return wVerdadeiros.contains(wValor.trimmed().toUpper());
}

std::optional<QString> Resolver_Lista_Fixa(const QString &wValor, const QString &wValores_Lista,
                                           const QString &wResultado_Lista, const TTradutor &wTraduzir) {
  const QStringList L = Linhas_Texto(wValores_Lista);
  const QStringList R = Linhas_Texto(wResultado_Lista);
  auto Mostrada = [&](qsizetype i) { return wTraduzir ? wTraduzir(L[i]) : L[i]; };

  const std::optional<qint32> wPosicao = Ler_Inteiro(wValor);
  // The position is 0-based and must lie within both lists. With shown lines "Sim\nNão" and
  // returned lines "S\nN", the value "1" selects "Não".
  if (wPosicao && *wPosicao >= 0 && *wPosicao < L.size() && *wPosicao < R.size()) return Mostrada(*wPosicao);

  std::optional<QString> wEscolha;
  // Exact, case-sensitive match against the shown lines.
  const qsizetype wLinha = L.indexOf(wValor);
  if (wLinha >= 0) wEscolha = Mostrada(wLinha);
  // A match among the returned values wins over one among the shown lines.
  const qsizetype wComuns = std::min(L.size(), R.size());
  // The first returned line equal to the value overrides a shown-line match, so "N" selects "Não".
  for (qsizetype i = 0; i < wComuns; ++i) {
    if (R[i] == wValor) {
      wEscolha = Mostrada(i);
      break;
    }
  }
  return wEscolha;
}

QString Texto_Regional(const QVariant &v, TTipo_Campo wTipo, const TRegional &r) {
  if (!v.isValid() || v.isNull()) return {};
  auto Data_Hora = [&r](const QDateTime &d) {
    const QString t = d.date().toString(r.wFormato_Data_Curta);
    // A time of exactly midnight shows the date alone.
    return d.time() == QTime(0, 0) ? t : t + QLatin1Char(' ') + d.time().toString(r.wFormato_Hora);
  };
  switch (v.typeId()) {
    case QMetaType::Bool:
      // Always the English words, whatever the region.
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
      return v.toDate().toString(r.wFormato_Data_Curta);
    case QMetaType::QDateTime:
      return Data_Hora(v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
      return Formatar_Numero_Geral(v.toDouble(), r);
    case QMetaType::QString:
      if (wTipo == TTipo_Campo::Data_Hora) {
        const QDateTime d = Ler_Data_Hora(v.toString());
        if (d.isValid()) return Data_Hora(d);
      } else if (wTipo == TTipo_Campo::Real || wTipo == TTipo_Campo::Decimal) {
        bool ok = false;
        const double x = v.toString().trimmed().toDouble(&ok);
        if (ok) return Formatar_Numero_Geral(x, r);
      }
      return v.toString();
    default:
      return v.toString();
  }
}

QString Resolver_Lista_Consulta(const QString &wValor, const QStringList &wPrimeira_Coluna) {
  if (wPrimeira_Coluna.isEmpty()) return {};
  // "<" and ">" are compared untrimmed and exactly.
  if (wValor == QLatin1String("<")) return wPrimeira_Coluna.front();
  if (wValor == QLatin1String(">")) return wPrimeira_Coluna.back();
  // An empty wValor matches the first row, since every text starts with the empty string.
  for (const QString &wTexto : wPrimeira_Coluna)
    if (wTexto.startsWith(wValor, Qt::CaseSensitive)) return wTexto;
  return {};
}

QString Resolver_Lista_Consulta(const QString &wValor, TConsulta &c) {
  if (!c.Ativa()) throw TErro_Dados(QStringLiteral("A consulta da lista não está aberta"));
  // With no rows or no fields the current record is not moved.
  if (c.Qtde_Registros() == 0 || c.Campos().isEmpty()) return {};
  const QString wCampo = c.Campos().front().wNome;
  if (wValor == QLatin1String("<") || wValor == QLatin1String(">")) {
    // The conditional is used only for its side effect of positioning the record.
    wValor == QLatin1String("<") ? c.Primeiro() : c.Ultimo();
    return c.Como_Texto(wCampo);
  }
  // Scans from the first record. When nothing matches, the query is left at Eof.
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    const QString wTexto = c.Como_Texto(wCampo);
    if (wTexto.startsWith(wValor, Qt::CaseSensitive)) return wTexto;
  }
  return {};
}

std::optional<QVariant> Valor_Inicial(qint32 wTipo, const QString &wValor_Inicial, const QString &wValores_Lista,
                                      const QString &wResultado_Lista, QDate wHoje, const TRegional &wFormato,
                                      const TTradutor &wTraduzir) {
  const QString v = wValor_Inicial.trimmed();
  if (v.isEmpty()) return std::nullopt;
  switch (wTipo) {
    case 0:
      return QVariant(v);
    case 1: {
      const std::optional<QDate> wData = Macro_Data(v, wHoje);
      if (!wData) return std::nullopt;
      return QVariant(*wData);
    }
    case 2:
      // An unreadable integer or number starts the field at 0, not untouched.
      return QVariant(Ler_Inteiro(v).value_or(0));
    case 3:
      return QVariant(Ler_Numero(v, wFormato).value_or(0.0));
    case 4:
      return QVariant(Valor_Caixa(v));
    case 5: {
      const std::optional<QString> wLinha = Resolver_Lista_Fixa(v, wValores_Lista, wResultado_Lista, wTraduzir);
      if (!wLinha) return std::nullopt;
      return QVariant(*wLinha);
    }
    default:
      return std::nullopt;
  }
}
