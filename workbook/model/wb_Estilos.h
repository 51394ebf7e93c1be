#pragma once
// Cell formats of a workbook (styles.xml): number format codes, fonts, fills, borders and alignment of each
// cell format index (cellXfs), as the renderer needs them. The part itself is kept as read; formats that the
// engine adds (a date format on a General cell) are appended on save.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace wb {

struct TCor {
  enum TTipo : uint8_t { Nenhuma, Automatica, Rgb, Tema, Indexada };
  TTipo wTipo = Nenhuma;
  uint32_t wArgb = 0;   // Rgb
  int wIndice = 0;      // Tema or Indexada
  double wTom = 0;      // tint, -1..1
};

// The colour with its HSL luminance l turned into l * wFator + wSoma (clamped): the tints of cell colours and
// the lumMod / lumOff of drawing colours.
uint32_t Mudar_Luminancia(uint32_t wArgb, double wFator, double wSoma);

struct TFonte {
  QString wNome = QStringLiteral("Calibri");
  double wTamanho = 11;
  bool wNegrito = false, wItalico = false, wTachado = false;
  QString wSublinhado;         // "", "single", "double", "singleAccounting", "doubleAccounting"
  QString wPosicao_Vertical;   // "", "superscript", "subscript"
  TCor wCor;
};

struct TParada_Gradiente {
  double wPosicao = 0;  // 0..1 along the gradient
  TCor wCor;
};

struct TPreenchimento {
  QString wPadrao = QStringLiteral("none");  // patternType: none, solid, gray125, ...; "gradient" for gradients
  TCor wFrente, wFundo;                       // fgColor, bgColor (gradient: first and last stop)
  // gradientFill: linear at wGrau degrees (clockwise from left-to-right), or a path from the inner
  // rectangle wEsquerda..wInferior (fractions of the cell) out to the cell's edges; stops sorted by position
  bool wCaminho = false;
  double wGrau = 0, wEsquerda = 0, wDireita = 0, wSuperior = 0, wInferior = 0;
  std::vector<TParada_Gradiente> wParadas;
};

struct TLado_Borda {
  QString wEstilo;  // "" none, thin, medium, thick, dashed, dotted, double, hair, ...
  TCor wCor;
};

struct TBorda {
  TLado_Borda wEsquerda, wDireita, wSuperior, wInferior, wDiagonal;
  bool wDiagonal_Acima = false, wDiagonal_Abaixo = false;
};

struct TAlinhamento {
  QString wHorizontal;  // "", general, left, center, right, fill, justify, centerContinuous, distributed
  QString wVertical;    // "" (= bottom), top, center, bottom, justify, distributed
  bool wQuebrar_Texto = false, wReduzir = false;
  int wRecuo = 0, wRotacao = 0;
};

// A differential format (dxfs), as conditional formats apply it over a cell's own format: only what it sets.
struct TFormato_Diferencial {
  bool wTem_Cor_Fonte = false;
  TCor wCor_Fonte;
  int8_t wNegrito = -1, wItalico = -1, wTachado = -1;  // -1: left as the cell has it
  bool wTem_Preenchimento = false;
  TPreenchimento wPreenchimento;  // a solid fill's colour is wFrente
  TBorda wBorda;                  // sides with an empty style are left as the cell has them
  QString wCodigo_Numero;         // number format code; empty: the cell's own
};

// Everything known of one cell format index.
struct TFormato_Celula {
  uint32_t wId_Formato_Numero = 0;
  QString wCodigo_Numero;  // "General", "0.00", "dd/mm/yyyy", ...
  TFonte wFonte;
  TPreenchimento wPreenchimento;
  TBorda wBorda;
  TAlinhamento wAlinhamento;
  bool wTravada = true, wOculta = false;
};

class TEstilos {
 public:
  // Parsed tables; filled by the styles reader. Indexes of wFormatos are the cell style indexes of cells.
  struct TXf {
    uint32_t wId_Formato_Numero = 0, wId_Fonte = 0, wId_Preenchimento = 0, wId_Borda = 0;
    TAlinhamento wAlinhamento;
    bool wTravada = true, wOculta = false;
    int32_t wBase = -1;  // for formats added after reading: the read format it copies
  };
  std::vector<TXf> wFormatos;  // cellXfs
  std::vector<TFonte> wFontes;
  std::vector<TPreenchimento> wPreenchimentos;
  std::vector<TBorda> wBordas;
  std::vector<TFormato_Diferencial> wDiferenciais;  // dxfs, by the dxfId of conditional formats
  QHash<uint32_t, QString> wCodigos;  // custom numFmts by id
  std::vector<uint32_t> wPaleta;      // indexed colors (ARGB), the default palette unless the part has its own
  // Theme colors (ARGB) by the index that theme="n" uses: lt1 dk1 lt2 dk2 accent1..6 hlink folHlink.
  std::vector<uint32_t> wCores_Tema;
  QByteArray wXml;                    // the part as read; empty when the package had none

  TEstilos();

  size_t Quantidade() const { return wFormatos.size(); }
  // Out-of-range indexes answer format 0 (or the defaults when there is none).
  TFormato_Celula Formato(uint32_t wEstilo) const;
  QString Codigo_Numero(uint32_t wEstilo) const;
  // True when the number format shows a date or a time.
  bool E_Data_Hora(uint32_t wEstilo) const;
  // Index of a format equal to wBase but with the number format wId_Formato (appended when new).
  uint32_t Estilo_Com_Formato(uint32_t wBase, uint32_t wId_Formato);
  // Number of cellXfs the part held when read; the ones after it are written on save.
  size_t Quantidade_Lidos() const { return wQuantidade_Lidos; }
  void Marcar_Lidos() { wQuantidade_Lidos = wFormatos.size(); }

  // ARGB of a color: theme colors with their tint, indexed colors from the palette; wPadrao for automatic/none.
  uint32_t Resolver_Cor(const TCor &wCor, uint32_t wPadrao = 0xFF000000) const;

  static QString Codigo_Embutido(uint32_t wId);  // built-in codes 0..49; empty when unknown
  static bool Codigo_E_Data_Hora(const QString &wCodigo);

 private:
  size_t wQuantidade_Lidos = 0;
};

}  // namespace wb
