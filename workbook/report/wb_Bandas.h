#pragma once
// Bands of one sheet along one axis (rows or columns) and how they expand: a tree of bands, the instances
// written for the records, and the mapping of a template position to its position in the result.
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Marcas.h"

namespace wb {

struct TBanda {
  QString wNome;                // the defined name, for messages
  int wTabela = -1;             // -1 for the root (the whole sheet)
  uint32_t wIni = 1, wFim = 1;  // template rows (columns), inclusive
  bool wX = false;              // a spare row (column) follows: written nowhere, ranges may end on it
  int wPai = -1;
  std::vector<int> wFilhos;                  // sorted by wIni
  std::vector<std::pair<int, int>> wComuns;  // detail: (field of the outer table, own field) with the same name
  std::unordered_map<QString, std::vector<qsizetype>> wIndice;  // detail records by the outer values
  // A band crossing a band of the other axis whose table shares fields with its own: each record of that
  // table shows its own records here (wComuns and wIndice then pair with that table). The band is written
  // wCopias times, the most records any of them has; its instances hold the copy's number, not a record.
  int wCruzada = -1;  // table of the band crossed, -1 when none
  qsizetype wCopias = 0;
};

// One written copy of a band. A report has one for each record of each band, so it is kept small: what
// only a band with child bands needs is in TLayout::wAninhadas.
struct TInstancia {
  int32_t wBanda = 0;
  int32_t wPai = -1;
  qsizetype wRegistro = -1;
  uint32_t wInicio = 0;    // result position where the first plain segment starts
  int32_t wAninhada = -1;  // index in TLayout::wAninhadas when the band has child bands
};

// The segments of an instance of a band with child bands.
struct TInstancia_Aninhada {
  std::vector<uint32_t> wSegmentos;            // result position where each later plain segment starts (one a child)
  std::vector<uint32_t> wInicios;              // result position where each child band's instances start
  std::vector<std::vector<uint32_t>> wFilhos;  // instances of each child band
};

// One template position written at one result position, inside an instance.
struct TEmissao {
  uint32_t wModelo, wSaida;
  int32_t wInstancia;
};

enum class TPapel { Celula, Inicio, Fim };

class TLayout {
 public:
  std::vector<TBanda> wBandas;         // [0] is the root, covering every position
  std::deque<TInstancia> wInstancias;  // [0] is the root's only instance
  std::deque<TInstancia_Aninhada> wAninhadas;

  // Writes the instances for the records and lists every position written, in order. wUltima: last template
  // position that holds anything. nullopt when the result would pass the sheet's last row (column).
  std::optional<std::vector<TEmissao>> Expandir(const TResolvedor_Marcas &wResolvedor, uint32_t wUltima);
  // Result position of template position wPos seen from a formula of instance wInstancia. Inside a band that
  // does not hold the formula: its first instance (Celula, Inicio) or last (Fim). A spare row, or a band without
  // records, gives the position after it for Inicio, before it for Fim, nothing for Celula.
  std::optional<uint32_t> Mapear(uint32_t wPos, int32_t wInstancia, TPapel wPapel) const;
  // Record of table wTabela in the instance chain of wInstancia; -1 when no band of the chain shows it. For a
  // crossing band: the copy's number.
  qsizetype Registro(int32_t wInstancia, int wTabela) const;
  // Crossing band of table wTabela, nullptr when none.
  const TBanda *Banda_Cruzada(int wTabela) const;
  // Record of the crossing band b shown by its copy wCopia for record wOutro of the crossed table: -1 when that
  // record has fewer; outside the crossed band (wOutro < 0), the table's record wCopia.
  qsizetype Registro_Cruzado(const TBanda &b, qsizetype wCopia, qsizetype wOutro, const TResolvedor_Marcas &r) const;
  bool Vazio() const { return wBandas.size() <= 1; }

 private:
  void Emitir(int32_t wInstancia, uint32_t wUltima, const TResolvedor_Marcas &wResolvedor,
              std::vector<TEmissao> &wSaida);
  std::vector<qsizetype> Registros(int wBanda, int32_t wPai, const TResolvedor_Marcas &wResolvedor);
  // Segment of band wBanda that holds plain position wPos: its index and first position.
  void Segmento(int wBanda, uint32_t wPos, size_t &wIndice, uint32_t &wIni) const;
  // Result position where plain segment s of the instance starts.
  uint32_t Inicio_Segmento(const TInstancia &I, size_t s) const {
    return s == 0 ? I.wInicio : wAninhadas[size_t(I.wAninhada)].wSegmentos[s - 1];
  }
  uint32_t wProxima = 1;
  bool wExcedeu = false;
};

// Finds the bands of the sheet along one axis from the workbook's defined names (__Table__, __Table__X on whole
// rows; II_Table_II, II_Table_IIX on whole columns) and builds their tree. A band without a sheet applies to the
// sheet when its rows (columns) hold a tag of its table. Errors for overlapping bands and misplaced spare rows.
TResultado<TLayout> Descobrir_Bandas(const TPasta_Trabalho &wPasta, int wPlanilha, bool wLinhas,
                                     const TResolvedor_Marcas &wResolvedor);
// Marks the top-level bands of wEste (rows when wEste_Linhas) that cross a band of wOutro whose table shares
// fields with theirs, where a cell of the crossing holds a tag of their table; a band of wOutro already crossing
// one of wEste is not crossed back. See TBanda::wCruzada.
void Cruzar_Bandas(TLayout &wEste, const TLayout &wOutro, const TPlanilha &wPlanilha, bool wEste_Linhas,
                   const TResolvedor_Marcas &wResolvedor);
// True when the defined name is a band name (either axis).
bool E_Nome_De_Banda(const QString &wNome);

}  // namespace wb
