#pragma once
// Typed values of report parameters, whose limits (Minimo, Maximo) and initial value (Valor_Inicial)
// are stored as free text: the limit text and value of Retorna_Limite, the value each field of the
// parameter screen starts with, the date macros and the choice in a fixed list or a lookup query.
// Types: 0 text, 1 date, 2 integer, 3 number, 4 check box, 5 fixed list, 6 query list.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "formatos/kv_Regional.h"

// The regional settings read here: the date separator (the "/" of "YYYY/MM/DD" and "DD/MM/YYYY")
// and the decimal separator.

// Values of a limit that cannot be read.
inline const QDate cData_Sem_Limite{1900, 1, 1};
constexpr qint32 cInteiro_Sem_Limite = -2147483640;
constexpr double cNumero_Sem_Limite = -2147483640.0;

// Label substitution applied to the lines of a fixed list (Traduzir_Labels).
using TTradutor = std::function<QString(const QString &)>;

// The text shown after " - Minimo: " or " - Máximo: " in a parameter's hint, and the limit as a value
// in wRetorno: QString (type 0), QDate (1), qint32 (2) or double (3). Blank wValor, and any other type,
// give the empty text and leave wRetorno unchanged. Never fails: unreadable limits give the sentinel.
QString Retorna_Limite(qint32 wTipo, const QString &wValor, QVariant &wRetorno, const TRegional &wFormato);

// wValor (trimmed) read as "YYYY/MM/DD" with the regional separator; nullopt when unreadable.
std::optional<QDate> Ler_Data_Limite(const QString &wValor, const TRegional &wFormato);
// A decimal 32-bit integer, surrounding blanks allowed; nullopt when unreadable.
std::optional<qint32> Ler_Inteiro(const QString &wValor);
// A floating-point number with the regional decimal separator; nullopt when unreadable.
std::optional<double> Ler_Numero(const QString &wValor, const TRegional &wFormato);
// The shortest general form of a number (15 significant digits) with the regional decimal separator.
QString Formatar_Numero_Geral(double wValor, const TRegional &wFormato);

// Lines of a list text as a string list splits them: CR LF, LF or CR end a line; a final line
// break adds no empty line.
QStringList Linhas_Texto(const QString &wTexto);

// A date macro (D.DIA, P.DIA, U.DIA, with an optional shift such as D.DIA+D7, P.DIA-M1, U.DIA-A1) read
// against wHoje; nullopt when the text is not a macro or its count is not above 0.
std::optional<QDate> Macro_Data(const QString &wValor, QDate wHoje);

// Check-box initial value: true for T, V, 1, TRUE, VERDADEIRO, ON, CHECK in any case.
bool Valor_Caixa(const QString &wValor);

// The shown line of a fixed list that the initial value wValor selects, passed through wTraduzir:
// by position, then by shown line, then by returned line (the last match wins); nullopt when none.
std::optional<QString> Resolver_Lista_Fixa(const QString &wValor, const QString &wValores_Lista,
                                           const QString &wResultado_Lista, const TTradutor &wTraduzir);

// A field value as the user sees it: a date in the short date format (with the time when it has one),
// a number with the regional decimal separator, a Boolean "True"/"False"; wTipo tells a date or a
// number that the driver gave as text. NULL gives the empty text.
enum class TTipo_Campo;  // data/kv_Consulta.h
QString Texto_Regional(const QVariant &wValor, TTipo_Campo wTipo, const TRegional &wFormato);

// The first-column text that the initial value of a query list selects among the lookup rows, in
// their order: "<" the first, ">" the last, else the first starting with wValor (case-sensitive).
// Empty when no row matches or there are no rows.
QString Resolver_Lista_Consulta(const QString &wValor, const QStringList &wPrimeira_Coluna);
// The same on the open lookup query itself, whose current record is left on the row chosen. A query
// that is not open raises TErro_Dados (the parameter screen reports it).
class TConsulta;  // data/kv_Consulta.h
QString Resolver_Lista_Consulta(const QString &wValor, TConsulta &wConsulta);

// The value a value field of types 0 to 5 starts with; nullopt leaves the field untouched (an empty
// initial value, an unknown type, a date that is no macro, a list value not found). Type 6 is
// resolved by Resolver_Lista_Consulta when its lookup query opens; description lines get their hint.
std::optional<QVariant> Valor_Inicial(qint32 wTipo, const QString &wValor_Inicial, const QString &wValores_Lista,
                                      const QString &wResultado_Lista, QDate wHoje, const TRegional &wFormato,
                                      const TTradutor &wTraduzir);
