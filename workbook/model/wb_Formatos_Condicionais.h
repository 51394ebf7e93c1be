#pragma once
// Conditional formats of a sheet evaluated over its cells, as a spreadsheet program shows them: rules that
// compare the cell's value (cellIs), formulas (expression), top/bottom ranks, above/below the average,
// duplicate and unique values, text that contains, begins or ends with a text, blanks and errors, dates in
// a period (today, last 7 days, this week, last month, ...; the clock of the formula options), each
// applying its differential format; colour scales of 2 and 3 colours; data bars; icon sets. Rules run in
// priority order: a higher rule's format wins where two set the same thing, stopIfTrue ends the list for
// the cell. Nothing here paints: the renderer reads one result per cell.
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

#include "workbook/formula/wb_Formula.h"
#include "workbook/model/wb_Pasta.h"

namespace wb {

// Icon sets, by the name the rule stores ("3Arrows", "4Rating", ...).
enum class TConjunto_Icones : uint8_t {
  Setas3,
  Setas3_Cinza,
  Bandeiras3,
  Semaforos3,
  Semaforos3_Aro,
  Sinais3,
  Simbolos3,
  Simbolos3_Simples,
  Estrelas3,
  Triangulos3,
  Setas4,
  Setas4_Cinza,
  Vermelho_Preto4,
  Nota4,
  Semaforos4,
  Setas5,
  Setas5_Cinza,
  Nota5,
  Quartos5,
  Caixas5
};
// Number of icons of the set (3, 4 or 5).
int Quantidade_Icones(TConjunto_Icones wConjunto);

struct TResultado_Condicional {
  int32_t Formato = -1;  // the differential formats that hold, merged (TFormatos_Condicionais::Formato); -1: none
  bool Tem_Escala = false;
  uint32_t Cor_Escala = 0;  // ARGB of a colour scale, over the cell's own fill
  bool Tem_Barra = false;
  double Barra = 0;  // data bar length as a share of the cell's width (0..1)
  uint32_t Cor_Barra = 0;
  bool Barra_Gradiente = true;  // fades to white towards its end, as the first data bars did
  int8_t Icone = -1;            // 0 = the set's first (lowest) icon; -1: none
  TConjunto_Icones Conjunto = TConjunto_Icones::Semaforos3;
  bool Ocultar_Valor = false;  // a data bar or icon set that shows no value
};

class TFormatos_Condicionais {
 public:
  // Evaluates every rule of sheet wPlanilha over the cells its areas cover (up to the sheet's last cell).
  // REQUIRES: 0 <= wPlanilha < wPasta.Quantidade_Planilhas().
  TFormatos_Condicionais(const TPasta_Trabalho &wPasta, int wPlanilha, const TOpcoes_Formula &wOpcoes = {});

  // The cell's result; nullptr when no rule shows anything on it.
  const TResultado_Condicional *Resultado(uint32_t wLinha, uint32_t wColuna) const {
    auto i = wResultados.constFind(Chave(wLinha, wColuna));
    return i == wResultados.constEnd() ? nullptr : &*i;
  }
  // REQUIRES: 0 <= wIndice < quantity of merged formats (a Formato of a result).
  const TFormato_Diferencial &Formato(int32_t wIndice) const { return wFormatos[size_t(wIndice)]; }
  bool Vazio() const { return wResultados.isEmpty(); }

 private:
  static quint64 Chave(uint32_t l, uint32_t c) { return (quint64(l) << 32) | c; }

  QHash<quint64, TResultado_Condicional> wResultados;
  std::vector<TFormato_Diferencial> wFormatos;
};

}  // namespace wb
