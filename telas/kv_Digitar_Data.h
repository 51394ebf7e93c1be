#pragma once
// Typing a date in full into a date field. Typed over while all its text is selected, the whole text
// would be replaced by the first digit and fail the format, so the digit goes into the first section;
// a section filled by its last digit moves on by itself, so the separator typed after it does not skip
// the next section too; and the field keeps what was typed: a real day is the one shown (29/02 of a
// leap year, not the 28/02 the field made of it while the year was still the old one), and a day no
// calendar has ("31/02/2026") is known as typed, so the screen refuses it instead of taking the nearest
// day the field shows.
#include <QDateEdit>

// Installs the behaviour on the field; the filter belongs to the field.
void Digitar_Data_Por_Inteiro(QDateEdit *wCampo);

// The date typed in full since the field was entered, as it was typed, when no day of the calendar has
// it; empty otherwise (nothing typed in full, a date set or stepped since, or a field without the
// behaviour).
QString Data_Impossivel(const QDateEdit *wCampo);

// The refusal of such a date: "Informe uma data" and why, for wPara ("o parâmetro \"Dia\"").
QString Texto_Data_Impossivel(const QString &wDigitado, const QString &wPara);
