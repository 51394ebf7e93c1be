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
// The mask alone, without the padding: FormatFloat of the number-format language. A double's
// digits are those of its shortest text that reads back to it.
QString Formatar_Numero(double wValor, const QString &wMascara, QChar wDecimal, QChar wMilhar);
// The same over a decimal's own digits ("-123.4500", as a database gives them), rounded half away
// from zero: no digit goes through a double. A text that is not such a number comes back as it is.
QString Formatar_Numero_Texto(const QString &wTexto, const QString &wMascara, QChar wDecimal, QChar wMilhar);
QString Formatar_Real_Texto(const QString &wTexto, const QString &wMascara, const QString &wDecimal,
                            const QString &wMilhar);
// True for an optional sign, digits and at most one ".": the form of a decimal's digits.
bool Texto_Decimal(QStringView wTexto);

// The first wLargura characters of wTexto, padded with blanks; empty for a width of 0 or less.
QString Ajustar_Texto(const QString &wTexto, int wLargura);
