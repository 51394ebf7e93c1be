// A large sheet read from its part: rows read in runs on several threads give the same cells, texts and
// formulas (shared ones running across the runs) as the rows written, whatever markup the part holds;
// and rows in every form the direct reading of the text takes give what the tree gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "workbook/model/wb_Pasta.h"
#include "workbook/package/wb_Pacote.h"

using namespace wb;

namespace {

constexpr uint32_t cLinhas = 30000;  // about 8 MB of rows: several runs

QByteArray Pacote_Com_Planilha(const QByteArray &wPlanilha) {
  TPacote p;
  p.Definir(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  p.Definir(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>");
  p.Definir(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"F\" "
            "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  p.Definir(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  p.Definir(QStringLiteral("xl/worksheets/sheet1.xml"), wPlanilha);
  auto r = p.Gravar(1);
  EXPECT_TRUE(r.Ok());
  return r.Ok() ? *r.wValor : QByteArray();
}

struct TVariante {
  const char *Nome;
  std::string Prefixo;                         // of every element
  std::function<std::string(uint32_t)> Antes;  // markup written before row n
  bool Sem_Numero_Em_10001 = false;            // row 10001 without its r
  bool Sem_Texto_Em_Linha = false;             // C as a text of the cell (t="str"), not an inline text
};

// Row n: A a number, B a shared formula (its master in row 1), C an inline text, D a formula's text,
// E an error every 1000 rows. After row 15000 comes a row 7 again, which must be dropped.
QByteArray Planilha(const TVariante &v) {
  const std::string &x = v.Prefixo;
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + x + "worksheet xmlns" +
                  (x.empty() ? "" : ":" + x.substr(0, x.size() - 1)) +
                  "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + x + "dimension ref=\"A1:E" +
                  std::to_string(cLinhas) + "\"/><" + x + "sheetData>";
  s.reserve(size_t(cLinhas) * 300);
  auto c = [&](const std::string &wRef, const std::string &wResto) { s += "<" + x + "c r=\"" + wRef + "\"" + wResto; };
  for (uint32_t n = 1; n <= cLinhas; ++n) {
    const std::string k = std::to_string(n);
    if (v.Antes) s += v.Antes(n);
    s += "<" + x + "row" + (v.Sem_Numero_Em_10001 && n == 10001 ? "" : " r=\"" + k + "\"") + " spans=\"1:5\">";
    c("A" + k, "><" + x + "v>" + k + "</" + x + "v></" + x + "c>");
    if (n == 1)
      c("B1", "><" + x + "f t=\"shared\" ref=\"B1:B" + std::to_string(cLinhas) + "\" si=\"0\">A1*2</" + x + "f><" + x +
                  "v>2</" + x + "v></" + x + "c>");
    else
      c("B" + k,
        "><" + x + "f t=\"shared\" si=\"0\"/><" + x + "v>" + std::to_string(2 * n) + "</" + x + "v></" + x + "c>");
    if (v.Sem_Texto_Em_Linha)
      c("C" + k, " t=\"str\"><" + x + "v>t" + std::to_string(n % 97) + " &amp; u</" + x + "v></" + x + "c>");
    else
      c("C" + k, " t=\"inlineStr\"><" + x + "is><" + x + "t>t" + std::to_string(n % 97) + " &amp; u</" + x + "t></" +
                     x + "is></" + x + "c>");
    c("D" + k,
      " t=\"str\"><" + x + "f>\"s\"&amp;A" + k + "</" + x + "f><" + x + "v>s" + k + "</" + x + "v></" + x + "c>");
    if (n % 1000 == 0) c("E" + k, " t=\"e\"><" + x + "v>#N/A</" + x + "v></" + x + "c>");
    s += "</" + x + "row>";
    if (n == 15000)
      s += "<" + x + "row r=\"7\"><" + x + "c r=\"A7\"><" + x + "v>-1</" + x + "v></" + x + "c></" + x + "row>";
  }
  s += "</" + x + "sheetData><" + x +
       "pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.3\" "
       "footer=\"0.3\"/></" +
       x + "worksheet>";
  return QByteArray::fromStdString(s);
}

void PrintTo(const TVariante &v, std::ostream *o) { *o << v.Nome; }

class Leitura_Planilha : public testing::TestWithParam<TVariante> {};

TEST_P(Leitura_Planilha, EveryRowAsWritten) {
  const TVariante &v = GetParam();
  auto r = TPasta_Trabalho::Abrir(Pacote_Com_Planilha(Planilha(v)));
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  const TPlanilha &f = (*r.wValor)->Planilha(0);
  EXPECT_NEAR(f.wMargens.wEsquerda, 0.5, 1e-12);  // what follows the rows is read too
  uint32_t wErros = 0;
  for (uint32_t n = 1; n <= cLinhas; ++n) {
    SCOPED_TRACE(n);
    const QString k = QString::number(n);
    const TCelula *a = f.Celula(n, 1), *b = f.Celula(n, 2), *c = f.Celula(n, 3), *d = f.Celula(n, 4);
    ASSERT_TRUE(a && b && c && d);
    ASSERT_EQ(a->wTipo, TTipo_Celula::Numero);
    ASSERT_EQ(a->wNumero, n);  // row 7 again after row 15000 is dropped
    ASSERT_EQ(f.Formula(*b), QStringLiteral("A%1*2").arg(n));
    ASSERT_EQ(f.Texto(*c), QStringLiteral("t%1 & u").arg(n % 97));
    ASSERT_EQ(f.Texto(*d), u's' + k);
    ASSERT_EQ(f.Formula(*d), QStringLiteral("\"s\"&A") + k);
    if (const TCelula *e = f.Celula(n, 5)) {
      EXPECT_EQ(n % 1000, 0u);
      EXPECT_EQ(e->wTipo, TTipo_Celula::Erro);
      EXPECT_EQ(f.Texto(*e), u"#N/A");
      ++wErros;
    }
  }
  EXPECT_EQ(wErros, cLinhas / 1000);
  EXPECT_EQ(f.Celula(cLinhas + 1, 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Marcacoes, Leitura_Planilha,
    testing::Values(TVariante{"Plain", "", {}}, TVariante{"WithAPrefix", "x:", {}},
                    // markup a plain search could take for a row: read without cutting at rows
                    TVariante{"ProcessingInstruction", "",
                              [](uint32_t n) { return n == 12000 ? std::string("<?marca <row r=\"9\"> ?>") : ""; }},
                    TVariante{"Comment", "",
                              [](uint32_t n) {
                                return n == 12000 ? std::string("<!-- <row r=\"9\"><c r=\"A9\"/></row> -->") : "";
                              }},
                    TVariante{"ARowWithoutItsNumber", "", {}, true},
                    // an element the rows do not use: that run is read through the tree, the others straight
                    TVariante{"AnUnknownElement", "",
                              [](uint32_t n) { return n == 12000 ? std::string("<ignorado/>") : ""; }},
                    // texts of the cells instead of inline texts
                    TVariante{"Direct", "", {}, false, true}, TVariante{"DirectWithAPrefix", "x:", {}, false, true},
                    TVariante{"DirectARowWithoutItsNumber", "", {}, true, true}),
    [](const auto &i) { return std::string(i.param.Nome); });

// A run of rows that is not well-formed fails the sheet, as a part that is not well-formed always did.
TEST(Leitura_Planilha_Danificada, ABrokenRunFailsTheSheet) {
  QByteArray x = Planilha(TVariante{"Plain", "", {}});
  const qsizetype i = x.indexOf("<row r=\"20000\"");
  ASSERT_GT(i, 0);
  x.insert(i, "<c>");
  auto r = TPasta_Trabalho::Abrir(Pacote_Com_Planilha(x));
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.wErro, QStringLiteral("A planilha \"F\" está danificada."));
}

// A small sheet whose <sheetData> holds wDados; the elements with the prefix wPrefixo ("x:" or empty).
QByteArray Planilha_Pequena(const std::string &wDados, const std::string &x = "") {
  return QByteArray::fromStdString("<" + x + "worksheet xmlns" + (x.empty() ? "" : ":" + x.substr(0, x.size() - 1)) +
                                   "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + x +
                                   "sheetData>" + wDados + "</" + x + "sheetData></" + x + "worksheet>");
}

// Everything the reading takes from the rows, texts and formulas included.
std::string Descrever(const TPlanilha &f) {
  std::string s;
  for (const TLinha &l : f.Linhas()) {
    s += "row " + std::to_string(l.wNumero) + " h" + std::to_string(l.wAltura) + (l.wAltura_Propria ? " custom" : "") +
         (l.wOculta ? " hidden" : "") + (l.wRecolhida ? " collapsed" : "") + " level" + std::to_string(l.wNivel) +
         " s" + std::to_string(l.wEstilo) + "\n";
    for (const TCelula &c : l.wCelulas) {
      s += "  col " + std::to_string(c.wColuna) + " type" + std::to_string(int(c.wTipo)) + " s" +
           std::to_string(c.wEstilo);
      if (c.wTipo == TTipo_Celula::Numero || c.wTipo == TTipo_Celula::Booleano) s += " n" + std::to_string(c.wNumero);
      if (c.wTipo == TTipo_Celula::Texto || c.wTipo == TTipo_Celula::Erro) s += " t[" + f.Texto(c).toStdString() + "]";
      if (c.wFormula >= 0) s += " f[" + f.Formula(c).toStdString() + "]";
      s += "\n";
    }
  }
  return s;
}

struct TForma_Linhas {
  const char *Nome;
  std::string Dados, Prefixo;
  std::string Esperado;  // a piece of the description the reading must give
};

class Leitura_Direta : public testing::TestWithParam<TForma_Linhas> {};

// An element the rows do not use ahead of them makes the tree read the run; without it the run is read
// straight from the text. Both give the same rows.
TEST_P(Leitura_Direta, GivesWhatTheTreeGives) {
  const TForma_Linhas &k = GetParam();
  auto d = TPasta_Trabalho::Abrir(Pacote_Com_Planilha(Planilha_Pequena(k.Dados, k.Prefixo)));
  auto t = TPasta_Trabalho::Abrir(
      Pacote_Com_Planilha(Planilha_Pequena("<" + k.Prefixo + "ignorado/>" + k.Dados, k.Prefixo)));
  ASSERT_TRUE(d.Ok()) << d.wErro.toStdString();
  ASSERT_TRUE(t.Ok()) << t.wErro.toStdString();
  const std::string a = Descrever((*d.wValor)->Planilha(0)), b = Descrever((*t.wValor)->Planilha(0));
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find(k.Esperado), std::string::npos) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Formas, Leitura_Direta,
    testing::Values(
        TForma_Linhas{"Entities",
                      "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>IF(B1=&quot;a&quot;,&apos;x&apos;&amp;\"y\",&lt;&gt;)</f>"
                      "<v>a&amp;b &#233; &#x1F600;</v></c></row>",
                      "", "t[a&b \xC3\xA9 \xF0\x9F\x98\x80] f[IF(B1=\"a\",'x'&\"y\",<>)]"},
        TForma_Linhas{"QuotesAndSpaces",
                      "<row r='2' ht = \"20.5\" customHeight='1' spans=\"1:2\"><c r='B2' s='3' x14ac:dy=\"1\">"
                      "<v>1.5e3</v></c></row>",
                      "", "row 2 h20.500000 custom"},
        TForma_Linhas{
            "EmptyElements",
            "<row r=\"3\"/><row r=\"4\"><c r=\"A4\"/><c r=\"B4\" t=\"b\"><v>1</v></c><c r=\"C4\" t=\"b\"><v/></c>"
            "<c r=\"D4\"><v></v></c><c r=\"E4\" t=\"str\"><v/></c></row>",
            "", "col 2 type"},
        TForma_Linhas{"WithoutNumbers",
                      "<row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"e\"><v>#DIV/0!</v></c></row>", "", "row 2"},
        TForma_Linhas{"OutOfOrder",
                      "<row r=\"10\"><c r=\"A10\"><v>1</v></c><c r=\"A10\"><v>2</v></c><c r=\"B9\"><v>3</v></c>"
                      "<c r=\"C10\" r=\"D10\"><v>4</v></c></row><row r=\"8\"><c r=\"A8\"><v>9</v></c></row>",
                      "", "col 3"},
        TForma_Linhas{"SharedAndArrayFormulas",
                      "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1+1</f><v>1</v></c>"
                      "<c r=\"C1\"><f t=\"array\" ref=\"C1:C2\">SUM(D1:D2*E1:E2)</f><v>0</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>",
                      "", "f[B2+1]"},
        TForma_Linhas{"DatesAndFormats",
                      "<row r=\"5\" s=\"2\" customFormat=\"1\" hidden=\"true\" collapsed=\"1\" outlineLevel=\"9\">"
                      "<c r=\"A5\" t=\"d\"><v>2024-02-29T12:30:00</v></c><c r=\"B5\"><v>  42</v></c>"
                      "<c r=\"C5\" t=\"s\"><v>0</v></c></row>",
                      "", "hidden collapsed level7 s2"},
        TForma_Linhas{"Prefixed", "<x:row r=\"1\"><x:c r=\"A1\" t=\"e\"><x:v>#N/A</x:v></x:c></x:row>",
                      "x:", "t[#N/A]"},
        TForma_Linhas{"WhiteSpaceAndBreaks",
                      "\n  <row r=\"1\">\n    <c r=\"A1\">\n      <v>1</v>\n    </c>\n  </row>\n"
                      "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>duas\nlinhas</v></c></row>",
                      "", "t[duas\nlinhas]"},
        TForma_Linhas{"InlineText", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>em linha</t></is></c></row>", "",
                      "t[em linha]"},
        TForma_Linhas{"InlineTexts",
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a &amp; b </t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is/></c><c r=\"C1\" t=\"inlineStr\"><is><t/></is></c>"
                      "<c r=\"D1\" t=\"inlineStr\"/><c r=\"E1\" t=\"inlineStr\"><v>9</v></c>"
                      "<c r=\"F1\" t=\"inlineStr\">\n <is>\n  <t>um</t>\n  <t>dois</t>\n </is>\n</c>"
                      "<c r=\"G1\" t=\"inlineStr\"><is><t>linha_x000D_\nnova\tcom &#233;</t></is></c>"
                      "<c r=\"H1\" s=\"2\"><is><t>sem tipo</t></is><v>3</v></c>"
                      "<c r=\"I1\" t=\"inlineStr\"><is><t> </t></is></c></row>",
                      "", "col 7 type2 s0 t[linha\r\nnova\tcom \xC3\xA9]"},
        TForma_Linhas{"InlineTextsPrefixed",
                      "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>com prefixo</x:t></x:is></x:c></x:row>",
                      "x:", "t[com prefixo]"},
        TForma_Linhas{
            "InlineTextsWithRunsOrPhonetics",
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>forte</t></r><r><t> fraco</t></r>"
            "</is></c><c r=\"B1\" t=\"inlineStr\"><is><t>kanji</t><rPh sb=\"0\" eb=\"1\"><t>kana</t></rPh></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>primeiro</t></is><is><t>segundo</t></is></c></row>",
            "", "t[forte fraco]"},
        TForma_Linhas{"CarriageReturnInAText",
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c></row>", "", "t[a\nb]"}),
    [](const auto &i) { return std::string(i.param.Nome); });

// A text read as plain ASCII goes to the text table as its bytes, any other through its decoding: equal texts
// share one entry whichever way each came (plain, with an escape, as a formula's value, with an entity).
TEST(Leitura_Planilha, EqualTextsShareOneEntryHoweverWritten) {
  auto p = TPasta_Trabalho::Abrir(Pacote_Com_Planilha(
      Planilha_Pequena("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>aBc</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>a_x0042_c</t></is></c><c r=\"C1\" t=\"str\"><v>aBc</v></c>"
                       "<c r=\"D1\" t=\"inlineStr\"><is><t>caf\xC3\xA9</t></is></c>"
                       "<c r=\"E1\" t=\"inlineStr\"><is><t>caf&#233;</t></is></c>"
                       "<c r=\"F1\" t=\"inlineStr\"><is><t>a_xyz_</t></is></c></row>")));
  ASSERT_TRUE(p.Ok()) << p.wErro.toStdString();
  const TPlanilha &f = (*p.wValor)->Planilha(0);
  auto wIndice = [&](uint32_t c) { return f.Celula(1, c)->wTexto; };
  EXPECT_EQ(f.Texto(*f.Celula(1, 2)), QStringLiteral("aBc"));
  EXPECT_EQ(wIndice(1), wIndice(2));
  EXPECT_EQ(wIndice(1), wIndice(3));
  EXPECT_EQ(f.Texto(*f.Celula(1, 4)), QStringLiteral("caf\u00E9"));
  EXPECT_EQ(wIndice(4), wIndice(5));
  EXPECT_EQ(f.Texto(*f.Celula(1, 6)), QStringLiteral("a_xyz_"));
  EXPECT_EQ(f.Textos().Quantidade(), 3u);
}

}  // namespace
