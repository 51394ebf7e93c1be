#pragma once
// Cell formats resolved for drawing (fonts, colours, pens, alignment, compiled number format), built
// once per format index and kept for the life of a document. Internal to the renderer.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "workbook/model/wb_Formatos_Condicionais.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/render/wb_Fonte_Rapida.h"
#include "workbook/render/wb_Formato_Numero.h"
#include "workbook/render/wb_Fundos.h"
#include "workbook/render/wb_Texto_Rico_Render.h"

namespace wb::render {

enum class TLinha_Borda : uint8_t {
  Nenhuma,
  Fina,
  Media,
  Grossa,
  Dupla,
  Cabelo,
  Tracejada,
  Pontilhada,
  Media_Tracejada,
  Traco_Ponto,
  Media_Traco_Ponto,
  Traco_Ponto_Ponto,
  Media_Traco_Ponto_Ponto
};

struct TLado_Render {
  TLinha_Borda Estilo = TLinha_Borda::Nenhuma;
  QColor Cor;
};

enum class THorizontal : uint8_t {
  Geral,
  Esquerda,
  Centro,
  Direita,
  Preencher,
  Justificar,
  Centro_Continuo,
  Distribuido
};
enum class TVertical : uint8_t { Inferior, Centro, Superior, Justificar, Distribuido };

// A font's vertical measures in points, read once: QFontMetricsF looks its font engine up on every call.
struct TMedidas_Fonte {
  double Ascendente = 0, Descendente = 0, Altura = 0, Entrelinha = 0;
  static TMedidas_Fonte De(const QFontMetricsF &m) { return {m.ascent(), m.descent(), m.height(), m.lineSpacing()}; }
};

struct TEstilo_Render {
  QFont Fonte;
  QFontMetricsF Metricas{QFont()};
  TMedidas_Fonte Medidas;           // of Metricas
  TFonte_Rapida *Rapida = nullptr;  // shared by the formats with the same font
  QColor Cor_Fonte;
  TDecoracao Decoracao;            // lines drawn apart from Fonte, which carries none
  double Deslocamento = 0;         // baseline shift of superscript and subscript text
  TFonte_Rapida *Cheia = nullptr;  // the font at its full size (underline position)
  bool Tem_Fundo = false;
  QColor Fundo;
  std::shared_ptr<const TFundo_Render> Fundo_Desenhado;  // a pattern or gradient; none: Fundo alone
  TLado_Render Esquerda, Direita, Superior, Inferior, Diagonal;
  bool Diagonal_Acima = false, Diagonal_Abaixo = false;
  THorizontal Horizontal = THorizontal::Geral;
  TVertical Vertical = TVertical::Inferior;
  bool Quebrar = false, Reduzir = false;
  int Recuo = 0, Rotacao = 0;
  const TFormato_Numero *Formato = nullptr;
  // The text of a number in Formato, remembered: pages repeat dates, quantities and prices. Styles live on
  // one thread, and every call passes the document's regional settings.
  // A slot per hash of the number's bits. A number keeps its text in its slot from its second time in a
  // row there, so that a column of numbers seen once (amounts, record numbers) passes through without
  // pushing out the texts that repeat.
  TTexto_Formatado Formatar_Numero(double wNumero, const TRegional_Formato &wRegional) const {
    quint64 k;
    std::memcpy(&k, &wNumero, sizeof k);
    if (wChaves.empty()) {
      const size_t n = size_t(1) << cBits_Numeros;
      wChaves.resize(n);
      wVistos.resize(n);
      wEstados.resize(n);
      wTextos_Numeros.resize(n);
    }
    const size_t i = size_t((k * 0x9E3779B97F4A7C15ull) >> (64 - cBits_Numeros));
    quint8 &e = wEstados[i];
    if ((e & cTem_Texto) && wChaves[i] == k) return wTextos_Numeros[i];
    TTexto_Formatado t = Formato->Formatar(TValor_Formato::De_Numero(wNumero), wRegional);
    if ((e & cTem_Visto) && wVistos[i] == k) {
      wTextos_Numeros[i] = t;
      wChaves[i] = k;
      e |= cTem_Texto;
    } else {
      wVistos[i] = k;
      e |= cTem_Visto;
    }
    return t;
  }
  bool Tem_Borda() const {
    return Esquerda.Estilo != TLinha_Borda::Nenhuma || Direita.Estilo != TLinha_Borda::Nenhuma ||
           Superior.Estilo != TLinha_Borda::Nenhuma || Inferior.Estilo != TLinha_Borda::Nenhuma || Diagonal_Acima ||
           Diagonal_Abaixo;
  }

 private:
  static constexpr int cBits_Numeros = 10;
  static constexpr quint8 cTem_Texto = 1, cTem_Visto = 2;
  // by slot, each in a table of its own, so that looking a number up reads two small tables
  mutable std::vector<quint64> wChaves;  // the number whose text is kept
  mutable std::vector<quint64> wVistos;  // the number last formatted there
  mutable std::vector<quint8> wEstados;  // cTem_Texto, cTem_Visto
  mutable std::vector<TTexto_Formatado> wTextos_Numeros;
};

class TDocumento_Render::TEstilos_Render {
 public:
  TEstilos_Render(const TPasta_Trabalho &wPasta, const TRegional_Formato &wRegional);
  const TEstilo_Render &Estilo(uint32_t wIndice);
  const TRegional_Formato &Regional() const { return wRegional; }
  const QFont &Fonte_Padrao() { return Estilo(0).Fonte; }
  // The fast text of a font, made once per font.
  TFonte_Rapida *Rapida(const QFont &wFonte);
  // A font's vertical measures, read once per font.
  TMedidas_Fonte Medidas(const QFont &wFonte);
  // Format wIndice with merged differential format wFormato of a sheet's conditional formats over it.
  const TEstilo_Render &Estilo(uint32_t wIndice, const TFormatos_Condicionais &wCondicionais, int32_t wFormato);
  // The runs of the rich text wTexto in a cell of format wEstilo, ready to lay out; empty for a plain text.
  const std::vector<TPedaco_Texto> &Pedacos_Ricos(uint32_t wTexto, uint32_t wEstilo);

 private:
  const TPasta_Trabalho &wPasta;
  TRegional_Formato wRegional;
  TCache_Formatos wFormatos;
  std::vector<std::unique_ptr<TEstilo_Render>> wEstilos;
  QHash<QString, std::shared_ptr<TFonte_Rapida>> wFontes;  // by QFont::key()
  std::vector<std::pair<QFont, TFonte_Rapida *>> wVistas;  // fonts asked for, compared before building a key
  std::vector<std::pair<QFont, TMedidas_Fonte>> wMedidas;  // of the fonts Medidas was asked for
  std::map<std::tuple<const TFormatos_Condicionais *, uint32_t, int32_t>, std::unique_ptr<TEstilo_Render>>
      wCondicionais;
  QHash<quint64, std::vector<TPedaco_Texto>> wRicos;  // by text index << 32 | format index
};

// A painting device of 72 dpi for measuring text in points.
const QPaintDevice &Dispositivo_Medida();

// Draws the left, centre and right sections of a header or footer text ("&L...&C...&R...").
// wTopo: the text's top edge (header) or bottom edge (footer) on the page in points.
struct TContexto_Cabecalho {
  int Pagina = 1, Total = 1;
  QString Planilha, Arquivo, Caminho, Data, Hora;
  QFont Fonte;
  TDocumento_Render::TEstilos_Render *Estilos = nullptr;  // fast text by font; none: QPainter's text
  double Escala = 1;  // the page's scale when the header scales with it (text sizes; edges stay)
  const std::vector<TImagem_Cabecalho_Render> *Imagens = nullptr;  // of the sheet, for &G
  QString Variante;  // "FIRST" or "EVEN" when the page prints the first or even page's texts
};
void Desenhar_Cabecalho_Rodape(QPainter &wPintor, const QString &wTexto, const TContexto_Cabecalho &wContexto,
                               double wEsquerda, double wDireita, double wBorda, bool wRodape);

}  // namespace wb::render
