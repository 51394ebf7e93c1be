#pragma once
// The printed pages of a workbook: every visible sheet laid out by its page setup, page numbers restarting
// on each sheet. One renderer draws a page onto any QPainter: the previewer's images and the PDF writer.
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Formato_Numero.h"
#include "workbook/render/wb_Paginacao.h"

class QPainter;

namespace wb::render {

class TFolha_Render;

struct TOpcoes_Render {
  TRegional_Formato Regional;  // separators and names of the number formats
  QString Nome_Arquivo;        // &F of headers and footers
  QString Caminho;             // &Z
  QDateTime Momento;           // &D and &T; invalid: the time the document is built
};

class TDocumento_Render {
 public:
  // Lays out every visible sheet; drawing happens page by page, on demand.
  // REQUIRES: wPasta outlives the document and does not change while it lives.
  explicit TDocumento_Render(const TPasta_Trabalho &wPasta, TOpcoes_Render wOpcoes = {});
  ~TDocumento_Render();
  // A document of the same workbook and options for drawing on another thread: its own fonts and formats;
  // the sheets' layout and the results of their conditional formats, which do not change, shared with wOutro.
  // REQUIRES: wOutro outlives the new document.
  struct TOutro_Fio {};
  TDocumento_Render(const TDocumento_Render &wOutro, TOutro_Fio);
  TDocumento_Render(const TDocumento_Render &) = delete;
  TDocumento_Render &operator=(const TDocumento_Render &) = delete;

  // Pages of all visible sheets; a sheet with nothing to print has none.
  int Quantidade_Paginas() const { return wTotal; }

  struct TPosicao {
    int Planilha = -1;  // sheet index in the workbook
    int Pagina = 0;     // 0-based page within the sheet
    int Total = 0;      // pages of that sheet
  };
  // REQUIRES: 0 <= wPagina < Quantidade_Paginas() (for every page argument below).
  TPosicao Posicao(int wPagina) const;
  // Paper size in points, as printed (landscape pages are wider than tall).
  QSizeF Tamanho_Pagina(int wPagina) const;
  // Draws the page in points with (0, 0) at its top-left corner. The painter's device must have a
  // logical resolution of 72 dpi (so that a 10-point font is 10 units); scale the painter to zoom.
  void Desenhar(QPainter &wPintor, int wPagina) const;
  // The page as an image of wPixels_Por_Ponto pixels per point, white background.
  QImage Imagem(int wPagina, double wPixels_Por_Ponto) const;

  // Layout of each visible sheet, in order (for tests and diagnostics).
  struct TFolha_Paginada {
    std::unique_ptr<TFolha_Render> Folha;
    TLayout_Folha Layout;
    int Primeira = 0;  // document index of its first page
  };
  const std::vector<TFolha_Paginada> &Folhas() const { return *wFolhas; }
  const TOpcoes_Render &Opcoes() const { return wOpcoes; }  // Momento fixed at construction
  const TPasta_Trabalho &Pasta() const { return wPasta; }

  class TEstilos_Render;  // resolved fonts, colours and formats by cell format index

 private:
  const TFolha_Paginada &Folha_Da_Pagina(int wPagina, int &wLocal) const;
  // The cells of area a of sheet f (s its sheet) with their top left at (x0, y0): gridlines, fills, data
  // bars and icons, texts, borders and pictures, each clipped to the area.
  void Desenhar_Regiao(QPainter &wP, const TFolha_Render &f, const TPlanilha &s, TArea a, double x0, double y0) const;
  // The header and footer of page k of sheet fp, in page coordinates.
  void Desenhar_Cabecalho_E_Rodape(QPainter &wP, const TFolha_Paginada &fp, int k) const;
  void Montar();  // lays out the sheets

  const TPasta_Trabalho &wPasta;
  TOpcoes_Render wOpcoes;
  std::vector<TFolha_Paginada> wProprias;                    // the sheets laid out by this document
  const std::vector<TFolha_Paginada> *wFolhas = &wProprias;  // these, or those of the document it draws for
  int wTotal = 0;
  std::unique_ptr<TEstilos_Render> wEstilos;
  mutable QHash<const void *, QImage> wImagens;  // pictures decoded once
  QString wData, wHora;                          // &D and &T of headers and footers
};

}  // namespace wb::render
