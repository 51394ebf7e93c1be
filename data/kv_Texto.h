#pragma once
// Text helpers: character filter of parameter names and the fixed-width formatters of the text export.
#include <QString>

// Keeps the characters of wTexto found (tested upper-cased, a-z only) in digits, A-Z and wExtras;
// others become wSubstituto (or vanish when it is empty). wMaiusculas upper-cases a-z in the result.
QString Filtrar_Caracteres(const QString &wTexto, const QString &wExtras, const QString &wSubstituto, bool wMaiusculas);

// The value in a number-format mask ("0", "#", ".", ",", quoted literals, ";" sections for
// positive; negative; zero), with the first character of each separator argument (an empty
// thousands separator: none; an empty decimal separator: the regional one), padded with blanks in
// front to the length of the mask text; never cut.
QString Formatar_Real(double wValor, const QString &wMascara, const QString &wDecimal, const QString &wMilhar);
QString Formatar_Inteiro(qint64 wValor, const QString &wMascara, const QString &wDecimal, const QString &wMilhar);
// The mask alone, without the padding: FormatFloat of the number-format language.
QString Formatar_Numero(double wValor, const QString &wMascara, QChar wDecimal, QChar wMilhar);

// The first wLargura characters of wTexto, padded with blanks; empty for a width of 0 or less.
QString Ajustar_Texto(const QString &wTexto, int wLargura);
