#pragma once
// Readers and writers of the xlsx parts, one file each; used by the packager (wb_Empacotador.cpp).
#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "workbook/model/wb_Pasta.h"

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
};
using TCopias = std::function<void(uint32_t wPos, std::vector<TCopia> &wSaida)>;
// Anchors of a drawing after the expansion along one axis: an object at one place moves (both corners follow
// their cells, so it stretches over a band it spans); a picture or shape inside a band is repeated in every
// copy at the same place and size, with the same image; a chart there stays on the first copy; an object
// whose cells are written nowhere is removed.
QByteArray Copiar_Ancoras_Desenho(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias);
// Comments and their VML shapes: repeated on every copy of a band, moved elsewhere.
QByteArray Copiar_Comentarios(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias);
QByteArray Copiar_Vml(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias);
// The three above on the drawing, comments and VML parts of the sheet, in the workbook's package.
void Copiar_Ancoras_Planilha(TPasta_Trabalho &wPasta, const TPlanilha &wPlanilha, bool wLinhas, const TCopias &wCopias);

// A corner of a picture anchored to a cell: the 1-based cell and the offsets into it, in EMU.
struct TCanto_Desenho {
  uint32_t wColuna = 1, wLinha = 1;
  double wDeslocamento_X = 0, wDeslocamento_Y = 0;
};
// A picture of a drawing part: twoCellAnchor (wDe, wAte), oneCellAnchor (wDe and the size) or
// absoluteAnchor (wX, wY and the size), sizes and positions in EMU, with the picture's bytes.
struct TImagem_Desenho {
  enum class TAncora { Duas_Celulas, Uma_Celula, Absoluta } wAncora = TAncora::Duas_Celulas;
  TCanto_Desenho wDe, wAte;
  double wX = 0, wY = 0, wLargura = 0, wAltura = 0;
  QByteArray wBytes;
};
// The pictures of the drawings that the sheet part wCaminho_Planilha relates to, in the order of the
// drawing parts: anchors that are not pictures, pictures stored outside the package and parts that
// cannot be read are passed over.
std::vector<TImagem_Desenho> Ler_Imagens_Desenho(const TPacote &wPacote, const QString &wCaminho_Planilha);

}  // namespace wb
