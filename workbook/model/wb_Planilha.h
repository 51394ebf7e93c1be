#pragma once
// One worksheet of the model: rows of cells, column widths, merged cells, page setup, header and footer.
// Rows and columns are 1-based. Parts of the sheet that the model does not know are kept as read
// (wEsqueleto) and written back in their place.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "workbook/model/wb_Celula.h"
#include "workbook/model/wb_Referencia.h"

namespace wb {

class TTextos;

struct TLinha {
  uint32_t wNumero = 0;         // 1-based
  double wAltura = -1;          // points; -1 = the sheet's default
  bool wAltura_Propria = false; // customHeight
  bool wOculta = false;
  bool wRecolhida = false;
  uint8_t wNivel = 0;           // outline level
  int32_t wEstilo = -1;         // row format (customFormat), -1 none
  std::vector<TCelula> wCelulas;  // sorted by column, no two with the same column
};

struct TColuna {
  uint32_t wMin = 1, wMax = 1;  // columns covered, 1-based inclusive
  double wLargura = -1;         // in characters as stored in the part; -1 = default
  bool wLargura_Propria = false, wOculta = false, wMelhor_Ajuste = false, wRecolhida = false;
  uint8_t wNivel = 0;
  uint32_t wEstilo = 0;
};

struct TMargens {  // inches
  double wEsquerda = 0.7, wDireita = 0.7, wSuperior = 0.75, wInferior = 0.75, wCabecalho = 0.3, wRodape = 0.3;
};

// <pageSetup>: every attribute as read, with typed readers for the usual ones.
struct TConfig_Pagina {
  std::vector<std::pair<QString, QString>> wAtributos;
  QString Atributo(const QString &wNome) const;
  void Definir(const QString &wNome, const QString &wValor);
  int Tamanho_Papel() const;       // paperSize, 1 (Letter) when absent; 9 is A4
  bool Paisagem() const;           // orientation="landscape"
  int Escala() const;              // scale in percent, 100 when absent
  int Ajustar_Largura() const;     // fitToWidth, 1 when absent (used only with TPlanilha::wAjustar_Pagina)
  int Ajustar_Altura() const;      // fitToHeight, 1 when absent; 0 = as many pages as needed
  int Primeira_Pagina() const;     // firstPageNumber when useFirstPageNumber, else 1
  bool Abaixo_Depois_Acima() const;  // pageOrder != "overThenDown"
};

struct TOpcoes_Impressao {
  bool wLinhas_Grade = false, wTitulos = false, wCentralizar_Horizontal = false, wCentralizar_Vertical = false;
};

// Texts use the &L &C &R &P &N &D &T &A &F codes of the format.
struct TCabecalho_Rodape {
  QString wCabecalho_Impar, wRodape_Impar, wCabecalho_Par, wRodape_Par, wCabecalho_Primeira, wRodape_Primeira;
  bool wPares_Diferentes = false, wPrimeira_Diferente = false, wEscalar = true, wAlinhar_Margens = true;
};

struct TQuebra {
  uint32_t wId = 0;  // page break after this row (column)
  uint32_t wMin = 0, wMax = 0;
  bool wManual = true;
};

// An element kept as read (conditional format, data validation, hyperlink) whose areas move with the cells.
struct TElemento_Areas {
  std::vector<TArea> wAreas;  // written back as its sqref/ref attribute
  QByteArray wXml;            // the element as read
};

// Row or column insertion (wQuantidade > 0) or deletion (< 0) at wPosicao, replayed on save over the parts
// that anchor to cells without being modelled (drawings, comments).
struct TDeslocamento {
  bool wLinhas = true;
  uint32_t wPosicao = 1;
  int32_t wQuantidade = 0;
};

enum class TVisibilidade : uint8_t { Visivel, Oculta, Muito_Oculta };

class TPlanilha {
 public:
  // REQUIRES: wTextos outlives the sheet (the workbook owns both).
  explicit TPlanilha(TTextos &wTextos) : wTextos_(&wTextos) {}
  TPlanilha(const TPlanilha &) = delete;
  TPlanilha &operator=(const TPlanilha &) = delete;

  // --- Cells. Pointers and references are valid until the next change to the rows.
  const TCelula *Celula(uint32_t wLinha, uint32_t wColuna) const;
  const TLinha *Linha(uint32_t wLinha) const;
  // The cell, created empty (with the row's or column's format) when missing.
  TCelula &Celula_Editavel(uint32_t wLinha, uint32_t wColuna);
  TLinha &Linha_Editavel(uint32_t wLinha);
  void Definir_Numero(uint32_t wLinha, uint32_t wColuna, double wValor);
  void Definir_Texto(uint32_t wLinha, uint32_t wColuna, const QString &wValor);
  void Definir_Booleano(uint32_t wLinha, uint32_t wColuna, bool wValor);
  // Formula text without "="; the cached value is left as it is.
  void Definir_Formula(uint32_t wLinha, uint32_t wColuna, const QString &wFormula);
  // Removes value and formula; the cell keeps its format.
  void Limpar_Celula(uint32_t wLinha, uint32_t wColuna);
  // Text of a Texto or Erro cell, else empty.
  QString Texto(const TCelula &wCelula) const;
  // Formula text of the cell, empty when it holds a constant.
  QString Formula(const TCelula &wCelula) const;
  // Last row that holds a cell or row record; 0 for an empty sheet.
  uint32_t Ultima_Linha() const;
  uint32_t Ultima_Coluna() const;

  // Rows sorted by number; the engine rebuilds them wholesale.
  const std::vector<TLinha> &Linhas() const { return wLinhas; }
  std::vector<TLinha> &Linhas_Editaveis() { return wLinhas; }
  TTextos &Textos() const { return *wTextos_; }

  // Width of a column in characters (default when no <col> covers it), and whether it is hidden.
  double Largura_Coluna(uint32_t wColuna) const;
  bool Coluna_Oculta(uint32_t wColuna) const;
  // Height of a row in points (default when not set), and whether it is hidden.
  double Altura_Linha(uint32_t wLinha) const;
  bool Linha_Oculta(uint32_t wLinha) const;
  // Merged area that holds the cell, or nullptr.
  const TArea *Area_Mesclada(uint32_t wLinha, uint32_t wColuna) const;

  // --- Sheet data, public for the readers, writers, engine and renderer.
  QString wNome;
  TVisibilidade wVisibilidade = TVisibilidade::Visivel;
  std::vector<TFormula> wFormulas;
  std::vector<TColuna> wColunas;  // sorted by wMin, not overlapping
  std::vector<TArea> wMescladas;
  std::vector<TElemento_Areas> wCondicionais, wValidacoes, wLinks;
  std::vector<TQuebra> wQuebras_Linhas, wQuebras_Colunas;
  bool wTem_Margens = false;
  TMargens wMargens;
  bool wTem_Config_Pagina = false;
  TConfig_Pagina wConfig_Pagina;
  bool wTem_Opcoes_Impressao = false;
  TOpcoes_Impressao wOpcoes_Impressao;
  bool wTem_Cabecalho_Rodape = false;
  TCabecalho_Rodape wCabecalho_Rodape;
  std::vector<TDeslocamento> wDeslocamentos;

  // Read from sheetFormatPr, which is kept as read on save.
  double wAltura_Padrao = 15;   // points
  double wLargura_Padrao = -1;  // defaultColWidth in characters; -1: from wLargura_Base
  int wLargura_Base = 8;
  bool wLinhas_Ocultas_Padrao = false;

  // Read from sheetPr and sheetView; kept as read on save (read-only for the renderer).
  bool wAjustar_Pagina = false;  // fitToPage: wConfig_Pagina's fitToWidth/fitToHeight apply
  bool wMostrar_Grade = true;
  bool wDireita_Esquerda = false;
  int wZoom = 100;
  uint32_t wPainel_Linhas = 0, wPainel_Colunas = 0;  // frozen rows above and columns to the left

  // Package data: where the part lives and what it was, kept for save.
  QString wCaminho_Parte;  // "xl/worksheets/sheet1.xml"
  QString wId_Relacao;     // its relationship id in workbook.xml.rels
  uint32_t wId_Planilha = 0;  // sheetId
  QByteArray wEsqueleto;   // the part as read without the modelled elements
  bool wParte_Mantida = false;  // a chart or dialog sheet: no cells, its part is written back as read

 private:
  TTextos *wTextos_;
  std::vector<TLinha> wLinhas;
};

}  // namespace wb
