#pragma once
// Number formats of a spreadsheet: turns a cell value and a format code ("#,##0.00", "dd/mm/yyyy",
// "[Red]0;(0)", ...) into the text the cell shows and an optional colour. Separators and names come
// from the caller's regional conventions, so the same workbook reads as the user's settings say.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace wb::render {

// Regional conventions used while formatting. Empty name lists mean English names.
struct TRegional_Formato {
  QChar Decimal = u'.';
  QChar Milhar = u',';
  QChar Data = u'/';                                // shown for "/" in date formats
  QChar Hora = u':';                                // shown for ":" in time formats
  QString Data_Curta = QStringLiteral("m/d/yyyy");  // built-in format 14 (and the date part of 22)
  QString Hora_Curta = QStringLiteral("h:mm");      // the time of "&T" in headers and footers
  QString Moeda = QStringLiteral("$");              // currency of the built-in formats 5 to 8, 42 and 44
  QStringList Meses, Meses_Abreviados;              // 12 names each
  QStringList Dias, Dias_Abreviados;                // 7 names each, Sunday first
  QString Verdadeiro = QStringLiteral("TRUE"), Falso = QStringLiteral("FALSE");
  bool Data_1904 = false;  // the workbook counts days from 1904-01-01
};

enum class TTipo_Valor { Vazio, Numero, Texto, Booleano, Erro };

// A cell value as the formats see it. Erro carries its text ("#N/A") in Texto.
struct TValor_Formato {
  TTipo_Valor Tipo = TTipo_Valor::Vazio;
  double Numero = 0;
  QString Texto;
  bool Booleano = false;

  static TValor_Formato De_Numero(double w) { return {TTipo_Valor::Numero, w, {}, false}; }
  static TValor_Formato De_Texto(const QString &w) { return {TTipo_Valor::Texto, 0, w, false}; }
  static TValor_Formato De_Booleano(bool w) { return {TTipo_Valor::Booleano, 0, {}, w}; }
  static TValor_Formato De_Erro(const QString &w) { return {TTipo_Valor::Erro, 0, w, false}; }
};

struct TTexto_Formatado {
  QString Texto;
  std::optional<unsigned> Cor;     // 0xRRGGBB of a [Red] or [Color N] section
  int Posicao_Preenchimento = -1;  // "*x": index in Texto where x repeats to fill the cell width
  QChar Preenchimento;
  bool Cerquilhas = false;  // the value cannot be shown (a date out of range): fill with "#"
};

// A format code parsed once and applied many times. Immutable after construction; share freely.
class TFormato_Numero {
 public:
  explicit TFormato_Numero(const QString &wCodigo);
  ~TFormato_Numero();
  TFormato_Numero(const TFormato_Numero &) = delete;
  TFormato_Numero &operator=(const TFormato_Numero &) = delete;

  TTexto_Formatado Formatar(const TValor_Formato &wValor, const TRegional_Formato &wRegional) const;
  bool E_Geral() const;  // the first section is "General" (the renderer may shorten it to fit)
  bool E_Data() const;   // the first section shows a date or a time

  struct TSecao;

 private:
  std::vector<TSecao> wSecoes;
};

// Format code of a built-in numFmtId (0 to 49); empty for an id without one.
QString Codigo_Formato_Interno(int wId, const TRegional_Formato &wRegional);

// The "General" text of a number: at most wMax_Digitos characters besides the sign, scientific
// notation for numbers that are too large or too small for that.
QString Formatar_Geral(double wNumero, const TRegional_Formato &wRegional, int wMax_Digitos = 11);

// Compiled formats by code, for formatting many cells. Not thread-safe.
class TCache_Formatos {
 public:
  const TFormato_Numero &Obter(const QString &wCodigo);

 private:
  QHash<QString, std::shared_ptr<TFormato_Numero>> wFormatos;
};

// Colour of palette index 0 to 63 (the [Color N] of formats is index N + 7), 0xRRGGBB.
unsigned Cor_Paleta(int wIndice);

}  // namespace wb::render
