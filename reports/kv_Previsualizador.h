#pragma once
// Previewer of a workbook's printed pages: pages one below the other, zoom (1.0 is the paper's real size
// on the screen), whole-page and page-width fitting, page navigation. Only the pages in view are drawn,
// and a few drawn pages are kept, so a document of thousands of pages opens at once. A screen widget over
// the renderer of workbook/render.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <memory>
#include <vector>

#include "workbook/render/wb_Documento_Render.h"

enum class TAjuste { Nenhum, Pagina_Inteira, Largura };

class TPrevisualizador : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr double cZoom_Minimo = 0.1, cZoom_Maximo = 1.8, cPasso_Zoom = 0.1;

  explicit TPrevisualizador(QWidget *wPai = nullptr);
  ~TPrevisualizador() override;

  // Shows the pages of wDocumento (nullptr: shows nothing) from the first page, keeping the zoom.
  // REQUIRES: the workbook under wDocumento outlives it; replace or clear the document before changing
  // or freeing that workbook.
  void Definir_Documento(std::unique_ptr<wb::render::TDocumento_Render> wDocumento);
  const wb::render::TDocumento_Render *Documento() const { return wDocumento.get(); }

  double Zoom() const { return wZoom; }
  // Sets the zoom (clamped to 0.1 .. 1.8) and ends any fitting.
  void Definir_Zoom(double wZoom);
  // Zoom plus (minus) 0.1, at most 1.8 (at least 0.1).
  void Aumentar_Zoom();
  void Diminuir_Zoom();
  // Fits the whole page, or the page width, into the view; kept while the view is resized.
  void Ajustar(TAjuste wAjuste);
  TAjuste Ajuste() const { return wAjuste; }

  int Quantidade_Paginas() const;
  // Page at the top of the view (0-based); -1 without pages.
  int Pagina_Atual() const;
  void Ir_Para_Pagina(int wPagina);
  void Proxima_Pagina() { Ir_Para_Pagina(Pagina_Atual() + 1); }
  void Pagina_Anterior() { Ir_Para_Pagina(Pagina_Atual() - 1); }

  // Pages drawn since the document was set (for tests: only pages in view are drawn).
  int Paginas_Desenhadas() const { return wDesenhadas; }

 signals:
  void Pagina_Mudou(int wPagina, int wTotal);
  void Zoom_Mudou(double wZoom);

 protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void wheelEvent(QWheelEvent *) override;
  void keyPressEvent(QKeyEvent *) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  double Pixels_Por_Ponto() const;  // at the current zoom
  void Recalcular();                // page positions and scroll ranges
  void Aplicar_Ajuste();
  void Mudar_Zoom(double wZoom, bool wManter_Ajuste);
  QImage Imagem(int wPagina);

  std::unique_ptr<wb::render::TDocumento_Render> wDocumento;
  double wZoom = 1.0;
  TAjuste wAjuste = TAjuste::Nenhum;
  std::vector<int> wTopos;  // top of each page in content pixels
  int wLargura_Conteudo = 0, wAltura_Conteudo = 0;
  QHash<int, QImage> wImagens;  // drawn pages at the current zoom
  std::vector<int> wOrdem;      // least recently used first
  int wDesenhadas = 0;
  int wUltima_Pagina = -2;
};
