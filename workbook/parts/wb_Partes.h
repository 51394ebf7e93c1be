#pragma once
// Readers and writers of the xlsx parts, one file each; used by the packager (wb_Empacotador.cpp).
#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "workbook/model/wb_Pasta.h"

namespace pugi {
class xml_node;
}

namespace wb {

// workbook.xml: sheets (names, ids, relationship ids, visibility), defined names, active tab, date system.
struct TFolha_Lida {
  QString wNome, wId_Relacao;
  uint32_t wId = 0;
  TVisibilidade wVisibilidade = TVisibilidade::Visivel;
};
TStatus Ler_Parte_Pasta(const QByteArray &wXml, TPasta_Trabalho &wPasta, std::vector<TFolha_Lida> &wFolhas);
QByteArray Escrever_Parte_Pasta(const TPasta_Trabalho &wPasta);

// sharedStrings.xml. wMapa gets, for each index of the part, the index in wTextos.
TStatus Ler_Parte_Textos(const QByteArray &wXml, TTextos &wTextos, std::vector<uint32_t> &wMapa);
QByteArray Escrever_Parte_Textos(const TTextos &wTextos);
// The same part handed to wDestino in pieces as it is written.
void Escrever_Parte_Textos(const TTextos &wTextos, const std::function<void(std::string_view)> &wDestino);

// sheetN.xml. wMapa_Textos from Ler_Parte_Textos.
TStatus Ler_Parte_Planilha(const QByteArray &wXml, TPlanilha &wPlanilha, const std::vector<uint32_t> &wMapa_Textos,
                           bool wDatas_1904);
// wAtiva: the sheet is the active tab (its first view gets tabSelected).
QByteArray Escrever_Parte_Planilha(const TPlanilha &wPlanilha, bool wAtiva);
// The same part handed to wDestino in pieces as it is written: the sheet data is never held whole.
void Escrever_Parte_Planilha(const TPlanilha &wPlanilha, bool wAtiva,
                             const std::function<void(std::string_view)> &wDestino);

// styles.xml and the theme's colors.
TStatus Ler_Parte_Estilos(const QByteArray &wXml, TEstilos &wEstilos);
void Ler_Cores_Tema(const QByteArray &wXml, TEstilos &wEstilos);
QByteArray Escrever_Parte_Estilos(const TEstilos &wEstilos);

// docProps/core.xml, app.xml, custom.xml.
void Ler_Propriedades_Core(const QByteArray &wXml, TPropriedades &wP);
void Ler_Propriedades_App(const QByteArray &wXml, TPropriedades &wP);
void Ler_Propriedades_Custom(const QByteArray &wXml, TPropriedades &wP);
QByteArray Escrever_Propriedades_Core(const TPropriedades &wP);
QByteArray Escrever_Propriedades_App(const TPropriedades &wP, const std::vector<QString> &wPlanilhas);
QByteArray Escrever_Propriedades_Custom(const TPropriedades &wP);

// Drawings, comments and their VML: cell anchors moved by the sheet's row and column shifts.
QByteArray Deslocar_Ancoras_Desenho(const QByteArray &wXml, const std::vector<TDeslocamento> &wDeslocamentos);
QByteArray Deslocar_Comentarios(const QByteArray &wXml, const std::vector<TDeslocamento> &wDeslocamentos);
QByteArray Deslocar_Vml(const QByteArray &wXml, const std::vector<TDeslocamento> &wDeslocamentos);
// A 1-based row or column after the shifts.
uint32_t Deslocar_Posicao(uint32_t wPos, bool wLinhas, const std::vector<TDeslocamento> &wDeslocamentos);

// Where a template row (column) is written by a band expansion: each copy in order, none when it is written
// nowhere (a band without records). wBanda: a copy of a band's record, whose objects are repeated with it;
// otherwise the one place the position moved to.
struct TCopia {
  uint32_t wPos;
  bool wBanda;
  int32_t wInstancia = 0;  // the band instance of that copy (0: none)
};
using TCopias = std::function<void(uint32_t wPos, std::vector<TCopia> &wSaida)>;
// A chart frame of a drawing repeated with a band: answers the relationship id of the chart part the copy
// shows (for wCopia false the frame's own, kept on the first copy; else a copy of the part made for it), or
// an empty text when there is none and the copy is left out.
using TCopiar_Grafico = std::function<QString(const QString &wId_Relacao, const TCopia &wOnde, bool wCopia)>;
// Anchors of a drawing after the expansion along one axis: an object at one place moves (both corners follow
// their cells, so it stretches over a band it spans); a picture or shape inside a band is repeated in every
// copy at the same place and size, with the same image; a chart there too when wGraficos is given, each copy
// on a chart part of its own, else it stays on the first copy; an object whose cells are written nowhere is
// removed.
QByteArray Copiar_Ancoras_Desenho(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias,
                                  const TCopiar_Grafico &wGraficos = {});
// Comments and their VML shapes: repeated on every copy of a band, moved elsewhere.
QByteArray Copiar_Comentarios(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias);
QByteArray Copiar_Vml(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias);
// The three above on the drawing, comments and VML parts of the sheet, in the workbook's package. A chart in a
// band is repeated on copies of its chart part; wGraficos gets, for each chart part in a band, its path and the
// instance of the copy it shows, so that its series can follow that copy's cells.
void Copiar_Ancoras_Planilha(TPasta_Trabalho &wPasta, const TPlanilha &wPlanilha, bool wLinhas, const TCopias &wCopias,
                             std::vector<std::pair<QString, int32_t>> *wGraficos = nullptr);

// A corner of a picture anchored to a cell: the 1-based cell and the offsets into it, in EMU.
struct TCanto_Desenho {
  uint32_t wColuna = 1, wLinha = 1;
  double wDeslocamento_X = 0, wDeslocamento_Y = 0;
};
// Where an object of a drawing part sits: twoCellAnchor (wDe, wAte), oneCellAnchor (wDe and the size) or
// absoluteAnchor (wX, wY and the size), sizes and positions in EMU.
struct TAncora_Desenho {
  enum class TAncora { Duas_Celulas, Uma_Celula, Absoluta } wAncora = TAncora::Duas_Celulas;
  TCanto_Desenho wDe, wAte;
  double wX = 0, wY = 0, wLargura = 0, wAltura = 0;
};
// A picture of a drawing part with its bytes and its crop (a:srcRect): the share of the image cut from
// each edge, 0 to 1.
struct TImagem_Desenho : TAncora_Desenho {
  QByteArray wBytes;
  double wCorte_Esquerda = 0, wCorte_Superior = 0, wCorte_Direita = 0, wCorte_Inferior = 0;
};
// Reads an anchor element of a drawing part (twoCellAnchor, oneCellAnchor, absoluteAnchor); false for any
// other element.
bool Ler_Ancora_Desenho(const pugi::xml_node &wAncora, TAncora_Desenho &wSaida);
// The pictures of the drawings that the sheet part wCaminho_Planilha relates to, in the order of the
// drawing parts: anchors that are not pictures, pictures stored outside the package and parts that
// cannot be read are passed over.
std::vector<TImagem_Desenho> Ler_Imagens_Desenho(const TPacote &wPacote, const QString &wCaminho_Planilha);

}  // namespace wb
