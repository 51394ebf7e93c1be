#pragma once
// What a chart part (drawingml chart) says about how it looks: its kind, its series with the values the
// part caches for them, colours, axes, title and legend. The renderer draws from this alone; the cells
// are not read again (the fill has already written their values into the caches).
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "workbook/package/wb_Pacote.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

enum class TTipo_Grafico { Barras, Linhas, Area, Pizza, Rosca };
// clustered / standard, stacked, percentStacked
enum class TAgrupamento_Grafico { Lado_A_Lado, Empilhado, Cem_Por_Cento };
enum class TMarcador_Grafico { Nenhum, Automatico, Circulo, Quadrado, Losango, Triangulo, X, Estrela, Mais, Traco };
enum class TPosicao_Legenda { Nenhuma, Direita, Esquerda, Acima, Abaixo };

struct TSerie_Grafico {
  QString wNome;
  std::vector<QString> wCategorias;             // the series' categories as text, by point
  std::vector<std::optional<double>> wValores;  // by point; empty points have none
  QString wFormato;                             // the values' number format as cached
  std::optional<uint32_t> wPreenchimento;       // ARGB of spPr's solidFill; none: the palette's
  std::optional<uint32_t> wLinha;               // ARGB of spPr's a:ln solidFill
  bool wSem_Preenchimento = false, wSem_Linha = false;
  double wLargura_Linha = 0;  // points; 0: the default
  TMarcador_Grafico wMarcador = TMarcador_Grafico::Automatico;
  double wTamanho_Marcador = 5;                            // points
  std::vector<std::pair<size_t, uint32_t>> wCores_Pontos;  // dPt: point index, ARGB
  // data labels (dLbls of the series, else of the chart kind): the value, a slice's percent, the category
  bool wRotulo_Valor = false, wRotulo_Percentual = false, wRotulo_Categoria = false;
  QString wFormato_Rotulo;  // the labels' own number format, when not linked to the values
};

struct TEixo_Grafico {
  bool wExiste = false, wOculto = false;
  bool wGrade_Principal = false;
  bool wSem_Rotulos = false;  // tickLblPos none
  bool wInvertido = false;    // orientation maxMin
  std::optional<double> wMinimo, wMaximo, wUnidade;
  QString wFormato;  // numFmt when not linked to the source
  QString wTitulo;
};

struct TGrafico {
  TTipo_Grafico wTipo = TTipo_Grafico::Barras;
  bool wHorizontal = false;  // barDir bar
  TAgrupamento_Grafico wAgrupamento = TAgrupamento_Grafico::Lado_A_Lado;
  double wEspaco = 150;      // gapWidth, percent of a bar
  double wSobreposicao = 0;  // overlap, percent of a bar
  bool wVariar_Cores = false;
  bool wMarcadores = true;                // lineChart's marker flag
  std::optional<bool> wEntre_Categorias;  // crossBetween: between (true) or midCat (false), when given
  double wFuro = 50;                      // doughnut holeSize, percent
  double wPrimeiro_Angulo = 0;            // firstSliceAng, degrees clockwise from the top
  std::vector<TSerie_Grafico> wSeries;
  QString wTitulo;
  bool wTem_Titulo = false;
  TPosicao_Legenda wLegenda = TPosicao_Legenda::Nenhuma;
  TEixo_Grafico wEixo_Categorias, wEixo_Valores;
};

// Reads a chart part. wCores_Tema: the workbook's theme colours (as TEstilos keeps them), for schemeClr.
// Answers nothing for a part that is not a chart of a kind drawn here or is not well-formed.
std::optional<TGrafico> Ler_Grafico(const QByteArray &wXml, const std::vector<uint32_t> &wCores_Tema);

struct TGrafico_Desenho : TAncora_Desenho {
  TGrafico wGrafico;
};
// The charts of the drawings that the sheet part wCaminho_Planilha relates to, in the order of the drawing
// parts; frames whose chart part is missing or not drawn here are passed over.
std::vector<TGrafico_Desenho> Ler_Graficos_Desenho(const TPacote &wPacote, const QString &wCaminho_Planilha,
                                                   const std::vector<uint32_t> &wCores_Tema);

}  // namespace wb
