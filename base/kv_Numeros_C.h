#pragma once
// Qt's application object sets the C library's locale from the environment when it starts, so under
// a Brazilian locale strtod would read "2.5" as 2 and printf would write "2,5" into XML, PDF and JSON.
// Those texts are never the user's: after the application object is made, the C library's numbers go
// back to the C locale. The user's regional settings come from QLocale, which this leaves as it is.
#include <clocale>

inline void Numeros_Em_C() { std::setlocale(LC_NUMERIC, "C"); }
