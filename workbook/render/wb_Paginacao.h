#pragma once
// Page layout of one sheet: which rows and columns go on which printed page, at which scale. Works on
// sizes alone (IFolha_Paginas), so it runs without fonts or a workbook. Rows and columns are 1-based;
// lengths are in points (1/72 inch).
#include <cstdint>
#include <vector>

#include "workbook/model/wb_Referencia.h"

namespace wb::render {

class IFolha_Paginas {
 public:
  virtual ~IFolha_Paginas() = default;
  // Last row and column that print anything (0 for an empty sheet).
  virtual uint32_t Ultima_Linha() const = 0;
  virtual uint32_t Ultima_Coluna() const = 0;
  // Sizes in points; 0 for a hidden row or column.
  virtual double Largura_Coluna(uint32_t wColuna) const = 0;
  virtual double Altura_Linha(uint32_t wLinha) const = 0;
};

struct TParametros_Pagina {
  double Largura_Papel = 612, Altura_Papel = 792;  // as printed (landscape already swapped)
  double Margem_Esquerda = 50.4, Margem_Direita = 50.4, Margem_Superior = 54, Margem_Inferior = 54;
  double Margem_Cabecalho = 21.6, Margem_Rodape = 21.6;
  int Escala = 100;      // percent, 10..400
  bool Ajustar = false;  // fit to Ajustar_Largura pages wide by Ajustar_Altura tall (0: no limit)
  int Ajustar_Largura = 1, Ajustar_Altura = 1;
  bool Centralizar_Horizontal = false, Centralizar_Vertical = false;
  bool Abaixo_Depois_Acima = true;                  // page order: down the rows first, then across
  std::vector<TArea> Areas;                         // print areas; empty: the whole used range from A1
  uint32_t Titulo_Linha1 = 0, Titulo_Linha2 = 0;    // rows repeated at the top (0: none)
  uint32_t Titulo_Coluna1 = 0, Titulo_Coluna2 = 0;  // columns repeated at the left
  std::vector<uint32_t> Quebras_Linhas;             // a page ends after each of these rows
  std::vector<uint32_t> Quebras_Colunas;            // and after each of these columns
  // Row numbers and column letters printed left of and above every page's cells (0: not printed), in
  // sheet points: they scale with the sheet.
  double Largura_Cabecalhos = 0, Altura_Cabecalhos = 0;
};

struct TFaixa {
  uint32_t Inicio = 1, Fim = 0;  // inclusive
  double Tamanho = 0;            // height (or width) in sheet points
};

// One printed page of a sheet.
struct TPagina_Folha {
  TArea Area;                      // rows and columns of the body
  bool Titulos_Linhas = false;     // the title rows are drawn above the body
  bool Titulos_Colunas = false;    // the title columns are drawn left of the body
  double X = 0, Y = 0;             // top-left of the printed block on the paper, points
  double Largura = 0, Altura = 0;  // size of the printed block (titles and headings included) in sheet points
                                   // (before scaling)
};

class TLayout_Folha {
 public:
  double Escala = 1;  // factor applied to the sheet's sizes
  TParametros_Pagina Parametros;

  int Quantidade_Paginas() const;
  // REQUIRES: 0 <= wIndice < Quantidade_Paginas(). Pages are numbered in the page order.
  TPagina_Folha Pagina(int wIndice) const;

  struct TBloco {  // one print area cut into bands
    TArea Area;
    std::vector<TFaixa> Linhas, Colunas;
  };
  std::vector<TBloco> Blocos;
  double Altura_Titulos = 0, Largura_Titulos = 0;  // of the repeated rows and columns
};

// Lays the sheet out; the result keeps no reference to wFolha.
TLayout_Folha Paginar(const IFolha_Paginas &wFolha, const TParametros_Pagina &wParametros);

// Paper size in points (portrait) of a paperSize code; Letter for unknown codes.
void Tamanho_Papel(int wCodigo, double &wLargura, double &wAltura);

}  // namespace wb::render
