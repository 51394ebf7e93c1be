#pragma once
// A date mask of the text exports read into its pieces (see Formatar_Data_Hora), for the writers
// that format many values with one mask.
#include <QList>
#include <QString>

enum class TCodigo {
  Literal,
  Ano2,
  Ano4,
  Mes,
  Mes_Curto,
  Mes_Longo,
  Dia,
  Dia_Curto,
  Dia_Longo,
  Hora,
  Minuto,
  Segundo,
  Milissegundo,
  Sep_Data,
  Sep_Hora
};
struct TPeca_Data {
  TCodigo wCodigo;
  int wDigitos;    // 1: no leading zero; 2 (3 for milliseconds): padded; separators: how many
  QString wTexto;  // a literal
};

// The pieces of wMascara, read once per thread and cached; the reference may not outlive the next
// call with another mask (copy the list to keep it).
const QList<TPeca_Data> &Mascara_Data(const QString &wMascara);
