#pragma once
// Spreadsheet value rules: coercions, number text, comparison, 1900 date serials, rounding, criteria.
#include <QDate>
#include <QString>
#include <optional>

#include "workbook/formula/wb_Formula.h"

namespace wb::formula {

inline constexpr int cMax_Texto = 32767;  // longer text results are #VALUE!

using TTipo_Valor = TValor_Formula::TTipo;

// "1.5", " 2 ", "1e3", "50%", "-.5" (C locale); nullopt for anything else, "inf" and "nan" included.
std::optional<double> Numero_De_Texto(const QString &wTexto);
// Up to 15 significant digits, no trailing zeros, exponent as "1E+20" / "1E-10".
QString Texto_De_Numero(double wNumero);

// Arithmetic operand: Vazio 0, Logico 1/0, numeric text; other text #VALUE!; errors pass through.
TValor_Formula Para_Numero(const TValor_Formula &v);
// Text operand: numbers in their text, TRUE / FALSE; errors pass through.
TValor_Formula Para_Texto(const TValor_Formula &v);
// Condition: numbers (non-zero), Vazio FALSE, text "TRUE"/"FALSE"; other text #VALUE!.
TValor_Formula Para_Logico(const TValor_Formula &v);
// Order of two non-error values: numbers < text < logicals; text without regard to case; Vazio takes the
// other side's kind. Numbers equal within 15 significant digits.
int Comparar(const TValor_Formula &a, const TValor_Formula &b);
// A finite number, else #NUM!.
TValor_Formula Numero_Ou_Erro(double v);

// 1900 date system with its leap day: serial 1 = 1900-01-01, 60 = 1900-02-29, 61 = 1900-03-01.
inline constexpr double cMax_Serial = 2958465;  // 9999-12-31
// DATE(): months and days past their ends carry over; years 0..1899 add 1900; nullopt for #NUM!.
std::optional<double> Serial_De_Data(double wAno, double wMes, double wDia);
// Year, month and day of a serial's whole part; false below 0 or past 9999-12-31.
bool Data_De_Serial(double wSerial, int &wAno, int &wMes, int &wDia);
double Serial_De_Data_Hora(const QDateTime &w);

enum class TArredondamento { Meio_Longe_Do_Zero, Longe_Do_Zero, Para_O_Zero };
// Rounds the number as its 15-significant-digit decimal form reads: ROUND(2.675, 2) = 2.68.
double Arredondar(double x, double wCasas, TArredondamento wModo);

// Criteria of SUMIF and COUNTIF: ">5", "<>x", "=abc", "a*b?c" ("~" escapes), a number, a logical or an error.
class TCriterio {
 public:
  explicit TCriterio(const TValor_Formula &wCriterio);
  bool Aceita(const TValor_Formula &v) const;
  bool Aceita_Vazio() const { return Aceita(TValor_Formula::Vazio()); }

 private:
  enum class TOp { Igual, Diferente, Menor, Menor_Igual, Maior, Maior_Igual } op = TOp::Igual;
  TValor_Formula operando;  // Numero, Texto, Logico or Erro
  bool curinga = false;
  bool Igual(const TValor_Formula &v) const;
};

// Case-insensitive match with * (any run), ? (one character) and ~ (takes the next literally).
bool Casa_Curinga(QStringView wPadrao, QStringView wTexto);

}  // namespace wb::formula
