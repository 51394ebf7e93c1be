// Templates of cell backgrounds and conditional formats (tests/fixtures/workbook/gerar_modelos_fundos.py, made by
// openpyxl) filled over 8 records: openpyxl reads back the fills of each copy of the band and the conditional
// formats' areas and formulas grown over the copies; LibreOffice opens the filled workbook.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "apoio_workbook.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/package/wb_Pacote.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

QByteArray Preencher(const char *wModelo, int wRegistros) {
  TFonte_Memoria f(
      {QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco"), QStringLiteral("Grupo")});
  for (int i = 1; i <= wRegistros; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(i * 10.5), TValor_Relatorio::Texto(QString(QChar(u'A' + i % 3)))});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  auto p = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
  if (!p) return {};
  TStatus s = m.Executar(*p);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return s.Ok() ? teste_wb::Salvar(*p) : QByteArray();
}

// openpyxl's view of the fills of some cells: "patternType fg bg" or "gradient type degree stops".
QJsonObject Fundos_Openpyxl(const QByteArray &wXlsx, const QStringList &wCelulas) {
  QTemporaryDir d;
  QFile a(d.filePath(QStringLiteral("f.xlsx")));
  if (!a.open(QIODevice::WriteOnly)) return {};
  a.write(wXlsx);
  a.close();
  const QString wScript = QStringLiteral(
      "import json, sys\n"
      "from openpyxl import load_workbook\n"
      "ws = load_workbook(sys.argv[1]).active\n"
      "r = {}\n"
      "for c in sys.argv[2:]:\n"
      "    f = ws[c].fill\n"
      "    if f.tagname == 'gradientFill':\n"
      "        r[c] = 'gradient %s %g %d' % (f.type, f.degree, len(f.stop))\n"
      "    else:\n"
      "        r[c] = '%s %s %s' % (f.patternType, f.fgColor.rgb if f.fgColor.type == 'rgb' else 'theme%d' % "
      "f.fgColor.theme,\n"
      "                            f.bgColor.rgb)\n"
      "print(json.dumps(r))\n");
  QByteArray wSaida;
  EXPECT_EQ(teste::Executar(QStringLiteral("/usr/bin/python3"),
                            QStringList{QStringLiteral("-c"), wScript, a.fileName()} + wCelulas, &wSaida),
            0)
      << wSaida.toStdString();
  return QJsonDocument::fromJson(wSaida).object();
}

}  // namespace

TEST(Modelos_Fundos, EachCopyOfTheBandKeepsItsFillAndThePatternsBelowMove) {
  const QByteArray x = Preencher("fundos.xlsx", 3);
  ASSERT_FALSE(x.isEmpty());
  const QJsonObject f = Fundos_Openpyxl(x, {"A4", "A6", "B5", "C6", "A7", "B9", "B10", "C25", "B28", "B32"});
  const std::pair<const char *, const char *> c[] = {
      {"A4", "lightUp theme4 00FFFFFF"},
      {"A6", "lightUp theme4 00FFFFFF"},
      {"B5", "gradient linear 90 2"},
      {"C6", "gray125 00C00000 00FFF2CC"},
      {"A7", "None 00000000 00000000"},  // the row after the band is the blank row
                                         // of the template
      {"B9", "solid theme4 00FFFFFF"},   // the pattern table starts two rows lower
      {"B10", "darkGray theme4 00FFFFFF"},
      {"C25", "lightGrid 00C00000 00FFF2CC"},
      {"B28", "gradient linear 0 2"},
      {"B32", "gradient path 0 2"},
  };
  for (const auto &[k, v] : c) EXPECT_EQ(f.value(QLatin1String(k)).toString().toStdString(), v) << k;
  const std::vector<QString> wCsv = teste_wb::Csv_LibreOffice({x});
  EXPECT_TRUE(wCsv[0].contains(QStringLiteral("P3,3,31")));
}

TEST(Modelos_Fundos, ConditionalFormatsCoverEveryCopyOfTheBand) {
  const QByteArray x = Preencher("condicionais.xlsx", 8);
  ASSERT_FALSE(x.isEmpty());
  const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Vendas"));
  QStringList wAreas;
  for (const QJsonValue &k : v.value(QStringLiteral("condicionais")).toArray()) wAreas << k.toString();
  EXPECT_EQ(wAreas.join(u' ').toStdString(),
            "A5:A12 A5:J12 B5:B12 C5:C12 D14 D5:D12 E5:E12 F5:F12 G5:G12 H5:H12 I5:I12 J5:J12");
  const QByteArray j =
      QJsonDocument(v.value(QStringLiteral("regras_condicionais")).toArray()).toJson(QJsonDocument::Compact);
  EXPECT_TRUE(j.contains(R"(["A5:J12",["$B5>=7"]])")) << j.toStdString();
  EXPECT_TRUE(j.contains(R"(["D14",["$D$5*2"]])")) << j.toStdString();
  // the total below the band sums every copy
  EXPECT_EQ(v.value(QStringLiteral("celulas")).toObject().value(QStringLiteral("D14")).toString(),
            QStringLiteral("=SUM(D5:D12)"));
  // the data bar's top, a cell below the band, is found where that cell went
  auto k = TPacote::Ler(x);
  ASSERT_TRUE(k.Ok());
  const QByteArray *wFolha = k.wValor->Dados(QStringLiteral("xl/worksheets/sheet1.xml"));
  ASSERT_TRUE(wFolha);
  EXPECT_TRUE(wFolha->contains(R"(<cfvo type="num" val="$D$15"/>)")) << wFolha->toStdString();
  EXPECT_EQ(v.value(QStringLiteral("celulas")).toObject().value(QStringLiteral("D15")).toInt(), 1000);
  const std::vector<QString> wCsv = teste_wb::Csv_LibreOffice({x});
  EXPECT_TRUE(wCsv[0].contains(QStringLiteral("P8,8,84,672,8,8,8,8,84,C")));
}
