// The drawing reader: the pictures a sheet's drawings hold, with each kind of anchor, and what it
// passes over (shapes, pictures stored outside the package, missing parts).
#include <gtest/gtest.h>

#include "workbook/parts/wb_Partes.h"

using namespace wb;

namespace {

// Path of the sheet whose drawings are read; the reader finds the sheet's relationships in the
// _rels folder beside it, which is where Pacote puts them.
const char *const cPlanilha = "xl/worksheets/sheet1.xml";

// Wraps relationship elements in a Relationships root with the package namespace, so each caller
// writes only the items.
QByteArray Relacoes(const char *wItens) {
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
         wItens + "</Relationships>";
}

// Wraps anchors in a wsDr root that declares the xdr, a and r prefixes the anchor and picture
// snippets use; without these declarations the snippets would not be namespace-valid XML.
QByteArray Desenho(const char *wAncoras) {
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xdr:wsDr "
             "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
         wAncoras + "</xdr:wsDr>";
}

// A picture whose blip names, through r:embed, a relationship id of the drawing part; the reader
// follows that id to the image bytes.
QByteArray Figura(const char *wId) {
  return QByteArray("<xdr:pic><xdr:blipFill><a:blip r:embed=\"") + wId + "\"/></xdr:blipFill></xdr:pic>";
}

// A sheet with two drawing relationships, where rId2 aims at a part that is never defined; the one
// real drawing mixes three readable pictures with a shape and an external picture that must be
// passed over.
TPacote Pacote() {
  TPacote k;
  k.Definir(QString::fromLatin1(cPlanilha), "<worksheet/>");
  k.Definir(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
            Relacoes("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>"
                     "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/drawing\" Target=\"../drawings/falta.xml\"/>"));
  // The XML is zero-based: from col 1, row 2 to col 3, row 5. The test expects 2, 3, 4 and 6, so
  // the reader adds one to each, while the EMU offsets pass through unchanged.
  const QByteArray wDuas =
      "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>12700</xdr:colOff>"
      "<xdr:row>2</xdr:row><xdr:rowOff>25400</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>"
      "<xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
      Figura("rIdA") + "</xdr:twoCellAnchor>";
  // Column 99999 lies past the sheet's last column; cx and cy become the picture's width and
  // height.
  const QByteArray wUma =
      "<xdr:oneCellAnchor><xdr:from><xdr:col>99999</xdr:col><xdr:colOff>0</xdr:colOff>"
      "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"254000\" "
      "cy=\"127000\"/>" +
      Figura("rIdB") + "</xdr:oneCellAnchor>";
  // No cell here: pos gives the position and ext the size. It reuses rIdA, so it carries the same
  // bytes as the first picture.
  const QByteArray wAbsoluta =
      "<xdr:absoluteAnchor><xdr:pos x=\"63500\" y=\"76200\"/><xdr:ext cx=\"12700\" "
      "cy=\"25400\"/>" +
      Figura("rIdA") + "</xdr:absoluteAnchor>";
  // A shape (sp) rather than a pic, with no offsets; it yields no picture.
  const QByteArray wForma =
      "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>0</xdr:row></xdr:from>"
      "<xdr:to><xdr:col>1</xdr:col><xdr:row>1</xdr:row></xdr:to><xdr:sp/></xdr:twoCellAnchor>";
  // rIdC is marked TargetMode External, so no bytes for it are in the package and this picture is
  // dropped.
  const QByteArray wExterna =
      "<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>0</xdr:row></xdr:from>"
      "<xdr:ext cx=\"1\" cy=\"1\"/>" +
      Figura("rIdC") + "</xdr:oneCellAnchor>";
  // The order here is two-cell, shape, one-cell, external, absolute; once the two skipped anchors
  // are gone, the result keeps the order of the rest.
  k.Definir(QStringLiteral("xl/drawings/drawing1.xml"),
            Desenho((wDuas + wForma + wUma + wExterna + wAbsoluta).constData()));
  // Targets are relative to xl/drawings, so ../media resolves to xl/media.
  k.Definir(QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
            Relacoes("<Relationship Id=\"rIdA\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/image\" Target=\"../media/image1.png\"/>"
                     "<Relationship Id=\"rIdB\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/image\" Target=\"../media/image2.png\"/>"
                     "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/image\" Target=\"http://example.invalid/x.png\" TargetMode=\"External\"/>"));
  // Short strings rather than real images: the test expects them back byte for byte.
  k.Definir(QStringLiteral("xl/media/image1.png"), "um");
  k.Definir(QStringLiteral("xl/media/image2.png"), "dois");
  return k;
}

// Five anchors go in and three pictures come out; the shape, the external picture and the missing
// drawing part add nothing.
TEST(Parte_Desenho, PicturesWithTheirAnchorsInDocumentOrder) {
  const std::vector<TImagem_Desenho> v = Ler_Imagens_Desenho(Pacote(), QString::fromLatin1(cPlanilha));
  ASSERT_EQ(v.size(), 3u);

  EXPECT_EQ(v[0].wAncora, TImagem_Desenho::TAncora::Duas_Celulas);
  EXPECT_EQ(v[0].wDe.wColuna, 2u);
  EXPECT_EQ(v[0].wDe.wLinha, 3u);
  EXPECT_DOUBLE_EQ(v[0].wDe.wDeslocamento_X, 12700);
  EXPECT_DOUBLE_EQ(v[0].wDe.wDeslocamento_Y, 25400);
  EXPECT_EQ(v[0].wAte.wColuna, 4u);
  EXPECT_EQ(v[0].wAte.wLinha, 6u);
  EXPECT_EQ(v[0].wBytes, QByteArray("um"));

  // A column beyond the sheet's last is held at the last.
  EXPECT_EQ(v[1].wAncora, TImagem_Desenho::TAncora::Uma_Celula);
  EXPECT_EQ(v[1].wDe.wColuna, cLimite_Colunas);
  EXPECT_EQ(v[1].wDe.wLinha, 1u);
  EXPECT_DOUBLE_EQ(v[1].wLargura, 254000);
  EXPECT_DOUBLE_EQ(v[1].wAltura, 127000);
  EXPECT_EQ(v[1].wBytes, QByteArray("dois"));

  EXPECT_EQ(v[2].wAncora, TImagem_Desenho::TAncora::Absoluta);
  EXPECT_DOUBLE_EQ(v[2].wX, 63500);
  EXPECT_DOUBLE_EQ(v[2].wY, 76200);
  EXPECT_DOUBLE_EQ(v[2].wLargura, 12700);
  EXPECT_DOUBLE_EQ(v[2].wAltura, 25400);
  EXPECT_EQ(v[2].wBytes, QByteArray("um"));
}

// Each case must give an empty list, not an error or a partial result.
TEST(Parte_Desenho, NothingWithoutRelationshipsOrWithBrokenParts) {
  // A sheet with no relationships file at all.
  TPacote k;
  k.Definir(QString::fromLatin1(cPlanilha), "<worksheet/>");
  EXPECT_TRUE(Ler_Imagens_Desenho(k, QString::fromLatin1(cPlanilha)).empty());
  // The full package is rebuilt before each break, so only one part is wrong at a time; here the
  // drawing is cut off in the middle of a tag.
  k = Pacote();
  k.Definir(QStringLiteral("xl/drawings/drawing1.xml"), "<xdr:wsDr");
  EXPECT_TRUE(Ler_Imagens_Desenho(k, QString::fromLatin1(cPlanilha)).empty());
  k = Pacote();
  // The sheet's own relationships are not XML, so no drawing can be reached.
  k.Definir(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), "não é XML");
  EXPECT_TRUE(Ler_Imagens_Desenho(k, QString::fromLatin1(cPlanilha)).empty());
}

}  // namespace
