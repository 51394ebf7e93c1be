// A large sheet read from its part: rows read in runs on several threads give the same cells, texts and
// formulas (shared ones running across the runs) as the rows written, whatever markup the part holds.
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
    c("C" + k, " t=\"inlineStr\"><" + x + "is><" + x + "t>t" + std::to_string(n % 97) + " &amp; u</" + x + "t></" + x +
                   "is></" + x + "c>");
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
                    TVariante{"ARowWithoutItsNumber", "", {}, true}),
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

}  // namespace
