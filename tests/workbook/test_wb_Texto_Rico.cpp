// Rich texts and font lines through reading, the fill and the save: runs read into their properties, kept in
// shared and inline texts, tags replaced inside their run; the saved runs read back by an independent reader
// (tests/fixtures/workbook/trechos.py) and by LibreOffice. Template: autor_texto_rico.xlsx (gerar_modelos_texto.py).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "apoio_workbook.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/package/wb_Pacote.h"
#include "workbook/parts/wb_Imagens_Cabecalho.h"
#include "workbook/parts/wb_Trechos_Ricos.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

// "text|props" per run, props as trechos.py spells them.
QString Trechos(const std::vector<TTrecho_Rico> &v) {
  QStringList r;
  for (const TTrecho_Rico &t : v) {
    QStringList p;
    if (t.wNegrito) p << (*t.wNegrito ? "b" : "b=0");
    if (t.wItalico) p << (*t.wItalico ? "i" : "i=0");
    if (t.wTachado) p << (*t.wTachado ? "strike" : "strike=0");
    if (t.wSublinhado) p << "u=" + *t.wSublinhado;
    if (t.wPosicao_Vertical) p << "vert=" + *t.wPosicao_Vertical;
    if (t.wTamanho) p << "sz=" + QString::number(*t.wTamanho);
    if (t.wCor) p << QStringLiteral("cor=%1/%2").arg(t.wCor->wTipo).arg(t.wCor->wArgb & 0xFFFFFF, 6, 16, QChar(u'0'));
    if (t.wNome) p << "fonte=" + *t.wNome;
    r << t.wTexto + u'|' + p.join(u' ');
  }
  return r.join(QStringLiteral(" / "));
}

TEST(Trechos_Ricos, RunsReadIntoWhatEachSets) {
  const struct {
    const char *wNome, *wXml, *wEsperado;
  } casos[] = {
      {"plain text element", "<t>abc</t>", "abc|"},
      {"run without properties", "<r><t>a</t></r><r><rPr><b/></rPr><t>b</t></r>", "a| / b|b"},
      {"switches off", "<r><rPr><b val=\"0\"/><i val=\"false\"/><strike val=\"1\"/></rPr><t>x</t></r>",
       "x|b=0 i=0 strike"},
      {"underlines",
       "<r><rPr><u/></rPr><t>s</t></r><r><rPr><u val=\"double\"/></rPr><t>d</t></r>"
       "<r><rPr><u val=\"none\"/></rPr><t>n</t></r>",
       "s|u=single / d|u=double / n|u="},
      {"positions",
       "<r><rPr><vertAlign val=\"superscript\"/></rPr><t>2</t></r>"
       "<r><rPr><vertAlign val=\"baseline\"/></rPr><t>b</t></r>",
       "2|vert=superscript / b|vert="},
      {"size, colour and font",
       "<r><rPr><sz val=\"14\"/><color rgb=\"FFC00000\"/><rFont val=\"Arial\"/></rPr>"
       "<t>t</t></r>",
       "t|sz=14 cor=2/c00000 fonte=Arial"},
      {"theme colour", "<r><rPr><color theme=\"1\"/></rPr><t>t</t></r>", "t|cor=3/000000"},
      {"escapes and blanks kept", "<r><t xml:space=\"preserve\"> a_x0009_b </t></r>", " a\tb |"},
      {"phonetic runs skipped", "<r><t>k</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh><phoneticPr fontId=\"1\"/>", "k|"},
      {"empty runs dropped", "<r><rPr><b/></rPr><t></t></r><r><t>z</t></r>", "z|"},
      {"malformed", "<r><t>a</r>", ""},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wNome);
    EXPECT_EQ(Trechos(Ler_Trechos_Ricos(QByteArray(c.wXml))).toStdString(), c.wEsperado);
  }
}

TEST(Trechos_Ricos, RunFontLaysWhatItSetsOverTheCellFont) {
  TFonte wCelula;
  wCelula.wNome = QStringLiteral("Arial");
  wCelula.wTamanho = 12;
  wCelula.wNegrito = true;
  wCelula.wSublinhado = QStringLiteral("single");
  TTrecho_Rico t;
  t.wItalico = true;
  t.wSublinhado = QString();
  t.wPosicao_Vertical = QStringLiteral("subscript");
  const TFonte f = Fonte_Do_Trecho(wCelula, t);
  EXPECT_EQ(f.wNome, u"Arial");
  EXPECT_EQ(f.wTamanho, 12);
  EXPECT_TRUE(f.wNegrito);  // not set by the run: the cell's
  EXPECT_TRUE(f.wItalico);
  EXPECT_TRUE(f.wSublinhado.isEmpty());  // set off by the run
  EXPECT_EQ(f.wPosicao_Vertical, u"subscript");
}

// Runs and cell font lines of the workbook's first sheet as trechos.py reads them.
QJsonObject Ler_Trechos(const QByteArray &wXlsx) {
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("x.xlsx"));
  QFile a(f);
  if (!a.open(QIODevice::WriteOnly) || a.write(wXlsx) != wXlsx.size()) return {};
  a.close();
  QByteArray s;
  const int rc =
      teste::Executar(QStringLiteral("/usr/bin/python3"),
                      {QDir(teste::Pasta_Fixtures()).filePath(QStringLiteral("workbook/trechos.py")), f}, &s);
  EXPECT_EQ(rc, 0) << s.toStdString();
  return QJsonDocument::fromJson(s).object();
}

std::string Json(const QJsonValue &v) {
  const QByteArray j = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return j.mid(1, j.size() - 2).toStdString();
}

QByteArray Preencher_Texto_Rico(int wRegistros) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (int i = 1; i <= wRegistros; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(i * 100.5)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  m.Definir_Valor(QStringLiteral("Total"), TValor_Relatorio::Numero(wRegistros));
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("autor_texto_rico.xlsx"));
  if (!p) return {};
  const TStatus s = m.Executar(*p);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return s.Ok() ? teste_wb::Salvar(*p) : QByteArray();
}

TEST(Texto_Rico_Preenchido, RunsAndFontLinesSurviveTheFillAndTheSave) {
  const QByteArray x = Preencher_Texto_Rico(3);
  ASSERT_FALSE(x.isEmpty());
  // the runs as the template has them, copied with the band and with the tags' values in their run
  const std::vector<QByteArray> wLibre =
      teste_wb::Converter_LibreOffice({x}, QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("xlsx"));
  ASSERT_EQ(wLibre.size(), 1u);
  const struct {
    const char *wCelula, *wTrechos;
  } casos[] = {
      {"A1",
       R"([["Relatório ","b sz=14 cor=1F4E79 fonte=Calibri"],["de vendas","i u=double sz=14 cor=C00000 fonte=Calibri"]])"},
      {"A2",
       R"([["Área em m","sz=11 fonte=Calibri"],["2","vert=superscript sz=11 fonte=Calibri"],)"
       R"([", água H","sz=11 fonte=Calibri"],["2","vert=subscript sz=11 fonte=Calibri"],["O","sz=11 fonte=Calibri"]])"},
      {"E6", R"([["Item ","b sz=11 fonte=Calibri"],["P1","i sz=11 cor=1F4E79 fonte=Calibri"]])"},
      {"E8", R"([["Item ","b sz=11 fonte=Calibri"],["P3","i sz=11 cor=1F4E79 fonte=Calibri"]])"},
      {"F7", R"([["m","sz=11 fonte=Calibri"],["2","vert=superscript sz=11 fonte=Calibri"]])"},
      {"A10",
       R"([["Total: ","b sz=11 fonte=Calibri"],["3","sz=11 cor=C00000 fonte=Calibri"],[" itens","i sz=11 fonte=Calibri"]])"},
  };
  const QJsonObject wNosso = Ler_Trechos(x).value(QStringLiteral("trechos")).toObject();
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCelula);
    EXPECT_EQ(Json(wNosso.value(QString::fromLatin1(c.wCelula))), c.wTrechos);
  }
  // LibreOffice reads the runs too: their texts come back in its own save (it writes every property, so
  // only the texts are compared)
  const QJsonObject wDeles = Ler_Trechos(wLibre[0]).value(QStringLiteral("trechos")).toObject();
  for (const auto &c : casos) {
    SCOPED_TRACE(std::string("LibreOffice ") + c.wCelula);
    QStringList a, b;
    for (const QJsonValue &v : wNosso.value(QString::fromLatin1(c.wCelula)).toArray()) a << v.toArray()[0].toString();
    for (const QJsonValue &v : wDeles.value(QString::fromLatin1(c.wCelula)).toArray()) b << v.toArray()[0].toString();
    EXPECT_EQ(b.join(u'|').toStdString(), a.join(u'|').toStdString());
  }
  // cell fonts keep their lines and positions, in the band's copies too
  EXPECT_EQ(Json(Ler_Trechos(x).value(QStringLiteral("fontes"))),
            R"({"A4":"u=single","B4":"u=double","C4":"u=singleAccounting","C5":"vert=superscript",)"
            R"("C6":"u=double","C7":"u=double","C8":"u=double","D4":"u=doubleAccounting","D5":"vert=subscript",)"
            R"("D6":"strike","D7":"strike","D8":"strike","E4":"strike"})");
  // a tag split over two runs: the cell is filled, as plain text in the cell's font
  EXPECT_FALSE(wNosso.contains(QStringLiteral("G7")));
  // openpyxl reads the plain texts
  const QJsonObject f = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Texto"));
  const QJsonObject k = f.value(QStringLiteral("celulas")).toObject();
  EXPECT_EQ(k.value(QStringLiteral("E7")).toString(), u"Item P2");
  EXPECT_EQ(k.value(QStringLiteral("A10")).toString(), u"Total: 3 itens");
  EXPECT_EQ(k.value(QStringLiteral("A1")).toString(), u"Relatório de vendas");
  EXPECT_EQ(k.value(QStringLiteral("G7")).toString(), u"Ref. 2");
}

// Header and footer pictures (&G, a legacy VML drawing) come through the fill and our save.
TEST(Imagens_Cabecalho, PicturesReadByTheirPlaceAndKeptThroughTheFill) {
  auto wLidas = [](const QByteArray &x) {
    QStringList r;
    auto k = TPacote::Ler(x);
    if (!k.Ok()) return r;
    for (const TImagem_Cabecalho &m : Ler_Imagens_Cabecalho(*k.wValor, QStringLiteral("xl/worksheets/sheet1.xml")))
      r << QStringLiteral("%1 %2x%3 %4")
               .arg(m.wLugar)
               .arg(m.wLargura)
               .arg(m.wAltura)
               .arg(m.wBytes.startsWith("\x89PNG"));
    return r;
  };
  const QByteArray wModelo = teste_wb::Modelo(QStringLiteral("autor_cabecalho_imagem.xlsx"));
  EXPECT_EQ(wLidas(wModelo).join(u'|').toStdString(), "LH 72x36 1|RF 24x24 1");
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  f.Adicionar(
      {TValor_Relatorio::Texto(QStringLiteral("P1")), TValor_Relatorio::Numero(1), TValor_Relatorio::Numero(2)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("autor_cabecalho_imagem.xlsx"));
  ASSERT_TRUE(p);
  ASSERT_TRUE(m.Executar(*p).Ok());
  const QByteArray x = teste_wb::Salvar(*p);
  EXPECT_EQ(wLidas(x).join(u'|').toStdString(), "LH 72x36 1|RF 24x24 1");
  // the sheet still names its drawing for the header, and openpyxl reads the header's codes
  auto k = TPacote::Ler(x);
  ASSERT_TRUE(k.Ok());
  EXPECT_TRUE(k.wValor->Dados(QStringLiteral("xl/worksheets/sheet1.xml"))->contains("<legacyDrawingHF"));
  const QJsonObject o = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Logo"));
  EXPECT_TRUE(Json(o).find("&G") != std::string::npos) << Json(o);
}

}  // namespace
