#pragma once
// A sheet of the model prepared for printing: column widths and row heights in points (as a spreadsheet
// program turns characters into pixels with the default font's widest digit), the extent that prints,
// the page parameters of its page setup, its merged areas and its pictures.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "workbook/model/wb_Formatos_Condicionais.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/parts/wb_Parte_Grafico.h"
#include "workbook/render/wb_Paginacao.h"

namespace wb::render {

// A picture anchored on the sheet; position in sheet points from the top-left of A1.
struct TImagem_Folha {
  QRectF Retangulo;
  QByteArray Dados;                     // the image file as stored (PNG, JPEG, ...)
  QRectF Recorte = QRectF(0, 0, 1, 1);  // the part of the image shown, as shares of its width and height
};
// A chart anchored on the sheet, as its part describes it.
struct TGrafico_Folha {
  QRectF Retangulo;
  std::shared_ptr<const TGrafico> Grafico;
};

// A picture of a header or footer (&G): where it prints ("LH", "RF", "CHFIRST", ...) and its size in points.
struct TImagem_Cabecalho_Render {
  QString Lugar;
  QSizeF Tamanho;
  QImage Imagem;
};

// Family that draws a spreadsheet font: the metric-compatible one when the named font is absent.
QString Familia_Render(const QString &wNome);
// QFont of a model font (size in points; the painter's device must be at 72 dpi for 1 unit = 1 point).
QFont Fonte_Render(const TFonte &wFonte);
// Widest digit of the font in pixels at 96 dpi, as used for column widths.
int Largura_Digito(const TFonte &wFonte);

class TFolha_Render : public IFolha_Paginas {
 public:
  // REQUIRES: wPasta outlives this object and does not change meanwhile.
  // Nothing changes it after it is built: several threads may draw from it at once.
  TFolha_Render(const TPasta_Trabalho &wPasta, int wIndice);

  uint32_t Ultima_Linha() const override { return wUltima_Linha; }
  uint32_t Ultima_Coluna() const override { return wUltima_Coluna; }
  double Largura_Coluna(uint32_t wColuna) const override;
  double Altura_Linha(uint32_t wLinha) const override;
  // Left (top) edge of a column (row) in sheet points from A1.
  double X_Coluna(uint32_t wColuna) const;
  double Y_Linha(uint32_t wLinha) const;

  TParametros_Pagina Parametros() const;
  const TPasta_Trabalho &Pasta() const { return *wPasta; }
  const TPlanilha &Planilha() const { return wPasta->Planilha(wIndice); }
  int Indice() const { return wIndice; }
  // Merged areas that meet the rows wLinha1..wLinha2.
  std::vector<const TArea *> Mescladas(uint32_t wLinha1, uint32_t wLinha2) const;
  const std::vector<TImagem_Folha> &Imagens() const { return wImagens; }
  const std::vector<TImagem_Cabecalho_Render> &Imagens_Cabecalho() const { return wImagens_Cabecalho; }
  // The sheet's conditional formats evaluated; nullptr when it has none.
  const TFormatos_Condicionais *Condicionais() const { return wCondicionais.get(); }
  const std::vector<TGrafico_Folha> &Graficos() const { return wGraficos; }

 private:
  void Ler_Imagens();

  const TPasta_Trabalho *wPasta;
  int wIndice;
  uint32_t wUltima_Linha = 0, wUltima_Coluna = 0;
  double wLargura_Padrao = 48;
  std::vector<double> wLarguras, wAlturas;  // [0] unused; beyond the end: default
  std::vector<double> wX, wY;               // prefix sums: wX[c] = left edge of column c
  std::vector<TArea> wMescladas;            // sorted by first row
  uint32_t wMaior_Mesclagem = 0;            // rows spanned by the tallest merged area
  std::vector<TImagem_Folha> wImagens;
  std::vector<TImagem_Cabecalho_Render> wImagens_Cabecalho;
  std::unique_ptr<const TFormatos_Condicionais> wCondicionais;  // read by several threads, never changed
  std::vector<TGrafico_Folha> wGraficos;
};

}  // namespace wb::render
