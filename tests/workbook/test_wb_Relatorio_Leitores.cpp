// What another reader must take as the template meant (templates from
// tests/fixtures/workbook/gerar_modelos_leitores.py): merges that leave their band, links to cells inside the
// workbook, the newer half of a data bar, numbers inside texts and dates on both sides of 1 March 1900, and the
// value caches of a chart. Each filled workbook is read back by openpyxl or the zip and XML reader, and
// LibreOffice opens each one.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <functional>

#include "apoio_workbook.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/package/wb_Pacote.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

QByteArray Preencher(const char *wModelo, const std::function<void(TMotor_Relatorio &)> &wDados) {
  TMotor_Relatorio m;
  wDados(m);
  auto p = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
  if (!p) return {};
  TStatus s = m.Executar(*p);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return s.Ok() ? teste_wb::Salvar(*p) : QByteArray();
}

// Records of Itens: P1, P2, ... with Qtde i and Preco i * 100.5.
TFonte_Memoria Itens(int n) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (int i = 1; i <= n; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(i * 100.5)});
  return f;
}

std::string Json(const QJsonValue &v) {
  const QByteArray j = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return j.mid(1, j.size() - 2).toStdString();
}

QByteArray Parte(const QByteArray &wXlsx, const QString &wCaminho) {
  auto p = TPacote::Ler(wXlsx);
  if (!p.Ok()) return {};
  const QByteArray *d = p.wValor->Dados(wCaminho);
  return d ? *d : QByteArray();
}

// The cells of a merge list as read ("K4:K9"), each with every merge that holds it.
QStringList Celulas_Em_Duas(const QJsonArray &wMescladas) {
  QMap<QString, QStringList> wDonos;
  for (const QJsonValue &v : wMescladas) {
    const auto a = Ler_Area(v.toString());
    if (!a) continue;
    for (uint32_t l = a->wLinha1; l <= a->wLinha2; ++l)
      for (uint32_t c = a->wColuna1; c <= a->wColuna2; ++c) wDonos[Nome_Celula(l, c)] << v.toString();
  }
  QStringList r;
  for (auto it = wDonos.begin(); it != wDonos.end(); ++it)
    if (it.value().size() > 1) r << it.key() + u'=' + it.value().join(u',');
  return r;
}

struct TCaso_Mescladas {
  const char *wCaso;
  int wRegistros;
  const char *wClientes, *wCartoes;  // the merges of each sheet as openpyxl lists them
};

// A merge inside the band is copied with each record; one that reaches below the band stretches once, from
// the first record to where the row below moved, and no cell ends up in two merges.
TEST(Relatorio_Leitores, Mescla_Que_Sai_Da_Banda_Estica_Uma_Vez) {
  const TCaso_Mescladas casos[] = {
      {"5 registros", 5, R"(["C4:D4","C5:D5","C6:D6","C7:D7","C8:D8","K4:K9"])", R"(["J4:K4","K5:K14"])"},
      {"1 registro", 1, R"(["C4:D4","K4:K5"])", R"(["J4:K4","K5:K6"])"},
      {"sem registros", 0, R"([])", R"([])"},
  };
  for (const TCaso_Mescladas &c : casos) {
    SCOPED_TRACE(c.wCaso);
    TFonte_Memoria f = Itens(c.wRegistros);
    const QJsonObject d = teste_wb::Despejar(Preencher("leitores_mescladas.xlsx", [&](TMotor_Relatorio &m) {
      m.Adicionar_Tabela(QStringLiteral("Itens"), f);
      m.Adicionar_Tabela(QStringLiteral("Cartoes"), f);
    }));
    for (auto [wFolha, wEsperado] : {std::pair{"Clientes", c.wClientes}, {"Cartoes", c.wCartoes}}) {
      const QJsonArray m = teste_wb::Folha(d, QString::fromLatin1(wFolha)).value(QStringLiteral("mescladas")).toArray();
      EXPECT_EQ(Json(m), std::string(wEsperado)) << wFolha;
      EXPECT_EQ(Celulas_Em_Duas(m).join(u' ').toStdString(), "") << wFolha;
    }
    // a range over the second row of a two-row band runs from the first record's to the last record's
    const QJsonObject k = teste_wb::Folha(d, QStringLiteral("Cartoes")).value(QStringLiteral("celulas")).toObject();
    EXPECT_EQ(k.value(QStringLiteral("A%1").arg(8 + 2 * (c.wRegistros - 1))).toString().toStdString(),
              c.wRegistros == 5   ? "=SUM(A5:A13)"
              : c.wRegistros == 1 ? "=SUM(A5:A5)"
                                  : "=SUM(A1048576:A1048576)");
  }
}

// A link's location inside the workbook follows the cells it names: the total moved below the records, each
// record's link to its own row, the sheet whose name a tag filled.
TEST(Relatorio_Leitores, Local_Do_Link_Segue_As_Celulas) {
  const struct {
    const char *wCaso;
    int wRegistros;
    const char *wClientes, *wResumo;
  } casos[] = {
      {"3 registros", 3, R"({"A1":"Clientes!C8","A4":"Clientes!A4:C4","A5":"Clientes!A5:C5","A6":"Clientes!A6:C6"})",
       R"({"A1":"Clientes!$C$8","A2":"'Mês maio'!A1"})"},
      {"1 registro", 1, R"({"A1":"Clientes!C6","A4":"Clientes!A4:C4"})",
       R"({"A1":"'Clientes'!$C$6","A2":"'Mês maio'!A1"})"},
      {"sem registros", 0, R"({"A1":"Clientes!C5"})", R"({"A1":"Clientes!$C$5","A2":"'Mês maio'!A1"})"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    TFonte_Memoria f = Itens(c.wRegistros);
    const QJsonObject d = teste_wb::Despejar(Preencher("leitores_links.xlsx", [&](TMotor_Relatorio &m) {
      m.Adicionar_Tabela(QStringLiteral("Itens"), f);
      m.Definir_Valor(QStringLiteral("Mes"), TValor_Relatorio::Texto(QStringLiteral("maio")));
    }));
    EXPECT_EQ(Json(teste_wb::Folha(d, QStringLiteral("Clientes")).value(QStringLiteral("locais"))),
              std::string(c.wClientes));
    EXPECT_EQ(Json(teste_wb::Folha(d, QStringLiteral("Resumo")).value(QStringLiteral("locais"))),
              std::string(c.wResumo));
  }
}

// The areas of the x14:conditionalFormatting elements of a sheet part, in order.
QStringList Areas_Extensao(const QByteArray &wParte) {
  static const QRegularExpression re(
      QStringLiteral("<x14:conditionalFormatting\\b.*?<xm:sqref>([^<]*)</xm:sqref>\\s*</x14:conditionalFormatting>"),
      QRegularExpression::DotMatchesEverythingOption);
  QStringList r;
  for (auto it = re.globalMatch(QString::fromUtf8(wParte)); it.hasNext();) r << it.next().captured(1);
  return r;
}

// The newer half of a data bar (same id, in the sheet's extension list) covers the cells the main rule does, and
// its formulas follow their cells.
TEST(Relatorio_Leitores, Extensao_Da_Barra_De_Dados_Cresce_Com_A_Regra) {
  for (auto [n, wArea] : {std::pair{5, "C4:C8"}, {1, "C4"}}) {
    SCOPED_TRACE(n);
    TFonte_Memoria f = Itens(n);
    const QByteArray x = Preencher("leitores_barra_dados.xlsx",
                                   [&](TMotor_Relatorio &m) { m.Adicionar_Tabela(QStringLiteral("Itens"), f); });
    const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Vendas"));
    EXPECT_EQ(Json(v.value(QStringLiteral("condicionais"))), "[\"" + std::string(wArea) + "\"]");
    const QByteArray s = Parte(x, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(Areas_Extensao(s).join(u'|').toStdString(), wArea);
    EXPECT_TRUE(s.contains("{7A3F5C2E-0B1D-4E6F-9A8B-1C2D3E4F5A6B}</x14:id>"));
    // its longest bar is still the total, moved below the records
    EXPECT_TRUE(s.contains(n == 5 ? "<xm:f>$C$10</xm:f>" : "<xm:f>$C$6</xm:f>")) << s.toStdString();
  }
  // No record leaves the rule no cells: both halves go.
  TFonte_Memoria f = Itens(0);
  const QByteArray x = Preencher("leitores_barra_dados.xlsx",
                                 [&](TMotor_Relatorio &m) { m.Adicionar_Tabela(QStringLiteral("Itens"), f); });
  EXPECT_EQ(
      Json(teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Vendas")).value(QStringLiteral("condicionais"))),
      "[]");
  EXPECT_EQ(Areas_Extensao(Parte(x, QStringLiteral("xl/worksheets/sheet1.xml"))).size(), 0);
}

TFonte_Memoria Dias(const std::vector<QDateTime> &v) {
  TFonte_Memoria f({QStringLiteral("Dia")});
  for (const QDateTime &d : v) f.Adicionar({TValor_Relatorio::Data_Hora(d)});
  return f;
}

const std::vector<QDateTime> &Datas_Do_Caso() {
  static const std::vector<QDateTime> v = {
      QDateTime(QDate(1850, 6, 15), QTime(0, 0)),  QDateTime(QDate(1850, 6, 15), QTime(18, 30)),
      QDateTime(QDate(1899, 12, 29), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0)),
      QDateTime(QDate(1900, 1, 1), QTime(0, 0)),   QDateTime(QDate(1900, 2, 28), QTime(6, 0)),
      QDateTime(QDate(1900, 3, 1), QTime(0, 0)),   QDateTime(QDate(2024, 2, 29), QTime(12, 30)),
      QDateTime(QDate(1, 1, 1), QTime(0, 0)),
  };
  return v;
}

QByteArray Valores_Preenchidos() {
  static TFonte_Memoria f = Dias(Datas_Do_Caso());
  return Preencher("leitores_valores.xlsx", [&](TMotor_Relatorio &m) {
    m.Adicionar_Tabela(QStringLiteral("Itens"), f);
    for (auto [wNome, v] : {std::pair{"ID", 1234567890123456.0},
                            {"Grande", 12345678901234567.0},
                            {"Negativo", -1234567890123456789.0},
                            {"Terco", 1.0 / 3},
                            {"Decimo", 0.1},
                            {"Enorme", 1e21},
                            {"Pequeno", 1e-7}})
      m.Definir_Valor(QString::fromLatin1(wNome), TValor_Relatorio::Numero(v));
  });
}

// Whole numbers inside a text print whole, digit by digit (a 16-digit code stays that code); others in the
// shortest form that reads back to the same number.
TEST(Relatorio_Leitores, Numeros_Num_Texto_Inteiros_Por_Extenso) {
  const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Valores_Preenchidos()), QStringLiteral("Valores"));
  EXPECT_EQ(Json(v.value(QStringLiteral("celulas"))),
            R"({"A1":"ID: 1234567890123456","A2":"Grande: 12345678901234568","A3":"Negativo: -1234567890123456768",)"
            R"("A4":"Terco: 0.3333333333333333","A5":"Decimo: 0.1","A6":"Enorme: 1e+21","A7":"Pequeno: 1e-07"})");
}

// Dates on both sides of 1 March 1900, before 1900 and at the 1900 system's first days, read by openpyxl as
// the dates written: the serial skips only the 29 February 1900 that never was.
TEST(Relatorio_Leitores, Datas_Dos_Dois_Lados_De_Marco_De_1900) {
  const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Valores_Preenchidos()), QStringLiteral("Datas"));
  const QJsonObject c = v.value(QStringLiteral("celulas")).toObject();
  const std::vector<QDateTime> &d = Datas_Do_Caso();
  for (size_t i = 0; i < d.size(); ++i) {
    const QString a = QStringLiteral("A%1").arg(4 + i), b = QStringLiteral("B%1").arg(4 + i);
    // 31 December 1899 is serial 0, which openpyxl takes for a time of day
    if (d[i].date() != QDate(1899, 12, 31))
      EXPECT_EQ(c.value(a).toObject().value(QStringLiteral("data")).toString(), d[i].toString(Qt::ISODate))
          << a.toStdString();
    else
      EXPECT_EQ(c.value(a).toObject().value(QStringLiteral("data")).toString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(c.value(b).toString(),
              QStringLiteral("Em ") + d[i].toString(d[i].time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                                               : QStringLiteral("dd/MM/yyyy hh:mm:ss")))
        << b.toStdString();
  }
}

// Every filled workbook opens in LibreOffice, which reads the dates and the texts as openpyxl does: its own
// xlsx of the filled workbook, read back by openpyxl, holds the same dates (before 1900 too).
TEST(Relatorio_Leitores, LibreOffice_Le_Os_Modelos_Preenchidos) {
  TFonte_Memoria f = Itens(5);
  auto Com_Itens = [&](TMotor_Relatorio &m) {
    m.Adicionar_Tabela(QStringLiteral("Itens"), f);
    m.Adicionar_Tabela(QStringLiteral("Cartoes"), f);
    m.Definir_Valor(QStringLiteral("Mes"), TValor_Relatorio::Texto(QStringLiteral("maio")));
  };
  TFonte_Memoria k({QStringLiteral("Produto"), QStringLiteral("Preco"), QStringLiteral("Dia")});
  k.Adicionar({TValor_Relatorio::Texto(QStringLiteral("Łódź – ação")), TValor_Relatorio::Numero(1500),
               TValor_Relatorio::Data_Hora(QDateTime(QDate(1850, 6, 15), QTime(0, 0)))});
  const std::vector<QByteArray> wPastas = {
      Preencher("leitores_mescladas.xlsx", Com_Itens), Preencher("leitores_links.xlsx", Com_Itens),
      Preencher("leitores_barra_dados.xlsx", Com_Itens), Valores_Preenchidos(),
      Preencher("../render/leitores_pdf.xlsx",
                [&](TMotor_Relatorio &m) { m.Adicionar_Tabela(QStringLiteral("Itens"), k); })};
  const std::vector<QByteArray> x =
      teste_wb::Converter_LibreOffice(wPastas, QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("xlsx"));
  ASSERT_EQ(x.size(), wPastas.size());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_FALSE(x[i].isEmpty()) << i;
  // the chart's values and their number format as LibreOffice saves them again
  const QJsonObject g = teste_wb::Folha(teste_wb::Despejar(x[4]), QStringLiteral("Catálogo"));
  EXPECT_EQ(Json(g.value(QStringLiteral("graficos"))
                     .toArray()
                     .at(0)[QStringLiteral("series")]
                     .toArray()
                     .at(0)[QStringLiteral("valores")][QStringLiteral("valores")]),
            "[1500]");
  EXPECT_EQ(g.value(QStringLiteral("celulas"))
                .toObject()
                .value(QStringLiteral("C4"))
                .toObject()
                .value(QStringLiteral("data")),
            QJsonValue(QStringLiteral("1850-06-15T00:00:00")));
  const QJsonObject m = teste_wb::Folha(teste_wb::Despejar(x[0]), QStringLiteral("Clientes"));
  EXPECT_EQ(Json(m.value(QStringLiteral("mescladas"))), R"(["C4:D4","C5:D5","C6:D6","C7:D7","C8:D8","K4:K9"])");
  const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x[3]), QStringLiteral("Valores"));
  EXPECT_EQ(v.value(QStringLiteral("celulas")).toObject().value(QStringLiteral("A1")).toString(),
            QStringLiteral("ID: 1234567890123456"));
  const QJsonObject c =
      teste_wb::Folha(teste_wb::Despejar(x[3]), QStringLiteral("Datas")).value(QStringLiteral("celulas")).toObject();
  const std::vector<QDateTime> &d = Datas_Do_Caso();
  for (size_t i = 0; i < d.size(); ++i) {
    // LibreOffice counts January and February 1900 from its own zero, a day off the format's: left out here
    if (d[i].date() >= QDate(1899, 12, 31) && d[i].date() < QDate(1900, 3, 1)) continue;
    const QString a = QStringLiteral("A%1").arg(4 + i);
    EXPECT_EQ(c.value(a).toObject().value(QStringLiteral("data")).toString(), d[i].toString(Qt::ISODate))
        << a.toStdString();
  }
}

// The value caches of a chart over the band carry the number format of the cells they come from.
TEST(Relatorio_Leitores, Cache_Do_Grafico_Leva_O_Formato_Das_Celulas) {
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("../render/leitores_pdf.xlsx"));
  ASSERT_TRUE(p);
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Preco"), QStringLiteral("Dia")});
  f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("Único")), TValor_Relatorio::Numero(1500),
               TValor_Relatorio::Data_Hora(QDateTime(QDate(1850, 6, 15), QTime(0, 0)))});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  ASSERT_TRUE(m.Executar(*p).Ok());
  const QByteArray x = teste_wb::Salvar(*p);
  const QByteArray g = Parte(x, QStringLiteral("xl/charts/chart1.xml"));
  static const QRegularExpression re(QStringLiteral("<(c:)?val>.*?<(c:)?numCache>\\s*<(c:)?formatCode>([^<]*)<"),
                                     QRegularExpression::DotMatchesEverythingOption);
  const auto k = re.match(QString::fromUtf8(g));
  ASSERT_TRUE(k.hasMatch()) << g.left(2000).toStdString();
  EXPECT_EQ(k.captured(4), QStringLiteral("#,##0.00"));
}

}  // namespace
