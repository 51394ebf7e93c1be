#pragma once
// A paint device that writes PDF operators as QPainter draws: rectangles, lines, paths and pictures go
// through its paint engine; cell texts come straight as glyph ids (Texto), so no text is shaped twice.
// Fonts are embedded as TrueType subsets (FontFile2, Identity-H by glyph id, widths from the font's
// advances, a ToUnicode map so that text can be extracted); page contents are deflated at a fast level.
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <array>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace wb::render {

class TMotor_Pdf;

// True when the character is drawn as one glyph of its own, in its place, without shaping: text made only of
// such characters goes out glyph by glyph (one per UTF-16 unit) as real text. False for controls, the scripts
// that join, reorder or combine (Hebrew to Mongolian and their presentation forms), combining marks past
// U+1DC0, joiners, direction marks, variation selectors and halves of surrogate pairs.
constexpr bool Glifo_Proprio(char16_t u) {
  if (u < 0x20 || (u >= 0x0590 && u < 0x1E00)) return false;
  if ((u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F)) return false;
  if ((u >= 0x20D0 && u <= 0x20FF) || u == 0x3099 || u == 0x309A || (u >= 0xA800 && u <= 0xABFF)) return false;
  if ((u >= 0xD7B0 && u <= 0xDFFF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE00 && u <= 0xFE0F)) return false;
  if ((u >= 0xFE20 && u <= 0xFE2F) || u >= 0xFE70) return false;
  return true;
}

class TEscritor_Pdf : public QPaintDevice {
 public:
  TEscritor_Pdf();
  // A writer of some of the pages, drawn on its own thread, whose pages and fonts another writer takes
  // with Absorver. It may draw no pictures. The parts of one writer (Principal) read each font's tables
  // once for all of them.
  // REQUIRES: Principal, when given, outlives the part.
  struct TParte {
    const TEscritor_Pdf *Principal = nullptr;
  };
  explicit TEscritor_Pdf(TParte wParte);
  ~TEscritor_Pdf() override;
  TEscritor_Pdf(const TEscritor_Pdf &) = delete;
  TEscritor_Pdf &operator=(const TEscritor_Pdf &) = delete;

  // Starts a page of wTamanho points (closing the one before). Call once before QPainter::begin, then
  // between pages while the painter stays active. Units are points, (0, 0) the top-left corner.
  void Nova_Pagina(QSizeF wTamanho);

  // Draws wIndices of wFonte (whose pixel size is the text size in points) at x offsets wX from the
  // baseline point wOrigem, in the painter's transform, clip and pen colour; wTexto is what the glyphs
  // read as (one glyph per UTF-16 unit). False when the font cannot be embedded: draw it another way.
  bool Texto(QPainter &wPintor, const QRawFont &wFonte, QPointF wOrigem, const quint32 *wIndices, const double *wX,
             int n, QStringView wTexto);

  // Until Soltar_Corte, drawing is clipped to wCorte as well as to the painter's clip, as
  // QPainter::setClipRect(wCorte, Qt::IntersectClip) would do, without saving the painter's state.
  void Cortar(QPainter &wPintor, const QRectF &wCorte);
  void Soltar_Corte() { wTem_Corte = false; }

  // Until Soltar_Recorte_Fixo, whatever wPintor draws while its world transform stays as it is now takes
  // the painter's clip as it is now, without asking the painter again (the texts of a region: thousands
  // of runs under one clip). REQUIRES: meanwhile the painter's clip changes only with its transform.
  void Fixar_Recorte(QPainter &wPintor);
  void Soltar_Recorte_Fixo() { wFixo = false; }

  struct TInformacoes {
    QString Titulo, Autor, Assunto, Palavras_Chave, Criador, Produtor;
  };
  // Ends the last page and answers the whole file. A document without pages gets one blank A4 page.
  QByteArray Terminar(const TInformacoes &wInformacoes);

  // Ends a part's last page and lets go of its fonts: call on the part's own thread after the painter ended.
  void Terminar_Parte();
  // Appends the pages of a part (Terminar_Parte called) after this writer's pages and merges its fonts. False
  // when wParte is no part or drew pictures.
  bool Absorver(TEscritor_Pdf &wParte);

  QPaintEngine *paintEngine() const override;
  // The writer wPintor draws on; nullptr when it draws on anything else.
  static TEscritor_Pdf *De(QPainter &wPintor);

 protected:
  int metric(PaintDeviceMetric wMetrica) const override;

 private:
  friend class TMotor_Pdf;
  struct TFonte;

  bool Texto_Em(QPainter *wPintor, const QTransform &wMatriz, QColor wCor, const QRawFont &wFonte, QPointF wOrigem,
                const quint32 *wIndices, const double *wX, int n, QStringView wTexto);
  // Content of the current page.
  // Emits the painter's clip when it changed. Drawing other than text ends the text object first; text
  // ends it only when the clip changes (q and Q may not stand inside one).
  void Recorte(QPainter *wPintor, bool wTexto = false);
  void Fechar_Texto();  // ends the open text object, if any
  void Cor_Preenchimento(QColor c);
  void Cor_Traco(QColor c);
  void Traco(double wLargura, const std::vector<double> &wTracos, int wPonta);
  void Numero(double v);
  void Ponto(QPointF p);
  void Fechar_Pagina();
  int Novo_Objeto();  // reserves an object number
  void Iniciar_Objeto(int n);
  void Fluxo(int n, const QByteArray &wDados, const QByteArray &wDicionario, bool wComprimir);
  TFonte *Fonte_De(const QRawFont &f);
  TFonte *Fonte_Por_Nome(const QRawFont &f);
  int Imagem_De(const QImage &wImagem);
  // The end of the file, in the order Terminar writes it: each embedded font (answers its Type0 object), the
  // resource dictionary, the page tree and the catalog, the document information (answers its object) and
  // the cross-reference table with the trailer.
  int Gravar_Fonte(const TFonte &f);
  void Gravar_Recursos(const QByteArray &wFontes_Dic);
  void Gravar_Paginas_E_Catalogo();
  int Gravar_Informacoes(const TInformacoes &wInformacoes);
  void Gravar_Referencias(int wInfo);

  std::unique_ptr<TMotor_Pdf> wMotor;
  bool wParte = false;
  struct TPagina_Pronta {
    QSizeF Tamanho;
    QByteArray Comprimida, Crua;
  };
  std::vector<TPagina_Pronta> wProntas;  // pages of a part
  QByteArray wArquivo;                   // the file so far
  std::vector<qint64> wPosicoes;         // offset of each object (index = number - 1)
  std::vector<int> wPaginas;             // page object numbers
  std::string wConteudo;                 // operators of the current page
  struct TCompressao {
    int Objeto;
    std::shared_ptr<std::string> Dados;
    std::future<QByteArray> Futuro;
  };
  std::deque<TCompressao> wCompressoes;  // page contents being deflated, oldest first
  void Gravar_Comprimida();
  void Escrever_Fluxo(int n, const QByteArray &wDados, const QByteArray &wDicionario, bool wComprimido);
  QSizeF wTamanho{595.28, 841.89};
  bool wPagina_Aberta = false;
  bool wEm_Texto = false;  // a text object (BT) is open: consecutive runs share it and its font
  // state already emitted on the current page
  bool wCom_Recorte = false;
  QRectF wRecorte;
  bool wTem_Corte = false;  // Cortar: wCorte (page coordinates) clips too
  QRectF wCorte;
  // Fixar_Recorte: the painter, its world and combined transforms, and its clip in page coordinates
  bool wFixo = false;
  const QPainter *wPintor_Fixo = nullptr;
  QTransform wMundo_Fixo, wCombinada_Fixa;
  bool wTem_Recorte_Fixo = false;
  QRectF wRecorte_Fixo;
  bool Fixo_Vale(const QPainter *wPintor) const;  // the fixed clip serves wPintor as it is now
  QRgb wPreenchimento = 0, wTraco_Cor = 0;
  bool wTem_Preenchimento = false, wTem_Traco_Cor = false, wTem_Traco = false;
  double wLargura_Traco = -1;
  std::vector<double> wTracos_Atuais;
  int wPonta_Atual = -1;

  struct TTabelas_Lidas;  // the tables of the fonts used, read once for a writer and its parts
  std::shared_ptr<TTabelas_Lidas> wTabelas;
  std::vector<std::unique_ptr<TFonte>> wFontes;
  QHash<QString, TFonte *> wFontes_Por_Nome;
  std::vector<std::pair<QRawFont, TFonte *>> wFontes_Vistas;
  size_t wUltima_Vista = 0;               // the one asked for last, compared first
  const TFonte *wFonte_Texto = nullptr;   // the font set in the open text object
  std::array<double, 4> wEscala_Texto{};  // the last text matrix's scale part, and its text
  bool wEscala_Lida = false;
  std::string wEscala_Formatada;
  std::vector<int> wImagens;          // XObject numbers, /Im<k>
  QHash<qint64, int> wImagens_Cache;  // image cache key -> index in wImagens
  int wRecursos = 0;                  // the shared resource dictionary
  int wRaiz_Paginas = 0;
};

}  // namespace wb::render
