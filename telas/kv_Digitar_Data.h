#pragma once
// Typing a date in full into a date field. Typed over while all its text is selected, the whole text
// would be replaced by the first digit and fail the format, so the digit goes into the first section;
// and a section filled by its last digit moves on by itself, so the separator typed after it does not
// skip the next section too.
#include <QDateEdit>

// Installs the behaviour on the field; the filter belongs to the field.
void Digitar_Data_Por_Inteiro(QDateEdit *wCampo);
