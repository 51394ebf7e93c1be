// The sample reports filled as a run fills them: their SQL on the test database with the default
// parameters, the template engine over their templates, the result read back by openpyxl.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "banco_teste/kv_Teste.h"
#include "data/kv_Dados.h"
#include "definicao/kv_Parametros_Valores.h"
#include "test_servicos.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

wb::TValor_Relatorio Valor_Motor(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return wb::TValor_Relatorio::Nulo();
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
      return wb::TValor_Relatorio::Numero(v.toDouble());
    case QMetaType::Bool:
      return wb::TValor_Relatorio::Booleano(v.toBool());
    case QMetaType::QDateTime:
      return wb::TValor_Relatorio::Data_Hora(v.toDateTime());
    default:
      return wb::TValor_Relatorio::Texto(v.toString());
  }
}

// The parameter is an index into Relatorios_Teste(). The suite is instantiated below with 0, 1 and
// 2, and the tests use the same index to pick the total column and the expected title.
class Templates_Teste : public testing::TestWithParam<int> {
 protected:
  // Test mode and schema are set on the shared state before the tables are created. Each test then
  // gets fresh tables and data built around wHoje. An ASSERT_EQ on a non-empty wErro ends SetUp,
  // so the test body does not run.
  void SetUp() override {
    wServicos.wEstado.wModo_Testes = true;
    wServicos.wEstado.wSchema = QStringLiteral("KZ4");
    ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, QStringLiteral("POIUYTREWQLKJHGFDSAMNBVCXZPOIUYT")).wErro, "");
    ASSERT_EQ(Criar_Dados_Teste(wDados, wHoje).wErro, "");
  }

  // Prepares CRLF-separated SQL on the test database and copies every row into an in-memory
  // source. Each marker the prepared query reports is matched case-insensitively against wNomes
  // and given the value at the same index in wValores. A marker with no match stays unassigned. If
  // a name repeats, the later index wins because it is assigned last. Empty lists bind nothing.
  std::unique_ptr<wb::TFonte_Memoria> Executar(const QString &wSQL, const QStringList &wNomes,
                                               const QList<TValor> &wValores) {
    TFonte_Dados f;
    f.Definir_Consulta(wDados.vt_Banco.Nova_Consulta());
    // The text is split only on "\r\n", so SQL with bare "\n" line ends reaches Preparar_Consulta
    // as a single line.
    Preparar_Consulta(f, wSQL.split("\r\n"), {}, {}, false);
    TConsulta &c = *f.Consulta();
    for (const QString &wMarca : c.Nomes_Parametros())
      for (int k = 0; k < wNomes.size(); ++k)
        if (wNomes[k].compare(wMarca, Qt::CaseInsensitive) == 0) c.Atribuir_Valor(wMarca, wValores[k]);
    c.Abrir();
    QStringList wCampos;
    // Field names keep the query's column order, so value i of each row below lands under
    // wCampos[i].
    for (const TCampo &d : c.Campos()) wCampos << d.wNome;
    auto wFonte = std::make_unique<wb::TFonte_Memoria>(wCampos);
    for (; !c.Eof(); c.Proximo()) {
      std::vector<wb::TValor_Relatorio> wLinha;
      for (int i = 0; i < wCampos.size(); ++i) wLinha.push_back(Valor_Motor(c.Valor(i)));
      wFonte->Adicionar(std::move(wLinha));
    }
    return wFonte;
  }

  // Fills the sample report GetParam() with the test data at its default parameters: the saved workbook
  // and the sum of its total column (wTotal).
  void Preencher(QByteArray &wBytes, double &wTotal) {
    const TRelatorio_Teste &r = Relatorios_Teste()[GetParam()];
    wb::TMotor_Relatorio wMotor;

    // Parameters at their defaults; a query list takes its first row.
    QStringList wNomes;
    QList<TValor> wValores;
    for (const TParametro_Relatorio &p : r.Parametros) {
      wNomes << p.Nome;
      QString wTexto;
      // A type-1 parameter is a date that Macro_Data derives from Valor_Inicial and wHoje. The
      // query gets the QDate, while the engine gets the same date as dd/MM/yyyy text. A required
      // non-date takes the first column of the first row of its list query. Anything else is empty
      // text.
      if (p.Tipo == 1) {
        const QDate d = *Macro_Data(p.Valor_Inicial, wHoje);
        wValores << TValor(d);
        wTexto = d.toString("dd/MM/yyyy");
      } else if (p.Obrig) {
        wTexto = Executar(p.Valores_Lista, {}, {})->Valor(0, 0).wTexto;
        wValores << TValor(wTexto);
      } else {
        wValores << TValor(QString(""));
      }
      // The engine name is the plain parameter name when Consulta is empty, otherwise Consulta +
      // "_" + Nome. For example, Consulta "C1" and Nome "Data" give "C1_Data".
      wMotor.Definir_Valor(p.Consulta.isEmpty() ? p.Nome : p.Consulta + "_" + p.Nome,
                           wb::TValor_Relatorio::Texto(wTexto));
    }

    // An ASSERT failing here returns from Preencher only. The caller's ASSERT_NO_FATAL_FAILURE is
    // what stops the test.
    auto wAberta = wb::TPasta_Trabalho::Abrir(Ler_Recurso_Teste(r.Recurso_Template));
    ASSERT_TRUE(wAberta.Ok()) << wAberta.wErro.toStdString();
    wb::TPasta_Trabalho &wPasta = **wAberta.wValor;
    // The sources stay alive in wFontes until after wMotor.Executar. Holding unique_ptrs keeps
    // each source at one address while the vector grows.
    std::vector<std::unique_ptr<wb::TFonte_Memoria>> wFontes;
    wTotal = 0;
    for (const TConsultas &q : r.Consultas) {
      wFontes.push_back(Executar(q.Comandos, wNomes, wValores));
      ASSERT_GT(wFontes.back()->Quantidade_Registros(), 0) << q.Nome.toStdString();
      wMotor.Adicionar_Tabela(q.Nome, *wFontes.back());
      // Defines "__" + name + "__", with "X" appended when Apagar is set, at q.Referencia. For
      // example, query "Vendas" with Apagar gives "__Vendas__X".
      wPasta.Definir_Nome("__" + q.Nome + "__" + (q.Apagar ? "X" : ""), q.Referencia);
    }
    // The first figure of each report's total row: the product's cost, the quantity sold, the sales.
    const wb::TFonte_Memoria &wUltima = *wFontes.back();
    // The expected total comes from the last query only. Its chosen column is summed over every
    // row through wNumero.
    const int wCampo_Total = wUltima.Indice_Campo(GetParam() == 0   ? "cstTOTAL"
                                                  : GetParam() == 1 ? "qtdTOTAL"
                                                                    : "VENDAS");
    for (qsizetype i = 0; i < wUltima.Quantidade_Registros(); ++i) wTotal += wUltima.Valor(i, wCampo_Total).wNumero;

    // The engine runs only after every table and defined name is in place. The workbook is then
    // saved, and its bytes are handed back.
    const TStatus s = wMotor.Executar(wPasta);
    ASSERT_TRUE(s.Ok()) << s.wErro.toStdString();
    const auto wSaida = wPasta.Salvar();
    ASSERT_TRUE(wSaida.Ok()) << wSaida.wErro.toStdString();
    wBytes = *wSaida.wValor;
  }

  const QDate wHoje = QDate::currentDate();
  TServicos_Teste wServicos;
  TDados wDados{wServicos.wEstado};
};

TEST_P(Templates_Teste, PreenchidoComOsDadosDeTeste) {
  const TRelatorio_Teste &r = Relatorios_Teste()[GetParam()];
  QByteArray wBytes;
  double wTotal = 0;
  ASSERT_NO_FATAL_FAILURE(Preencher(wBytes, wTotal));
  // The temporary directory and the written workbook are removed when wDir leaves scope at the end
  // of the test.
  QTemporaryDir wDir;
  const QString wArquivo = wDir.filePath(r.csNOME);
  QFile f(wArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wBytes);
  f.close();

  // Every cell as the spreadsheet program shows it (cached values), read by openpyxl.
  QByteArray wJson;
  // The script prints a JSON list of [coordinate, value] pairs for every non-empty cell of the
  // first sheet. Values other than int, float or str, such as datetimes, are passed through str().
  ASSERT_EQ(teste::Executar("/usr/bin/python3",
                            {"-c",
                             "import sys, json, datetime, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]\n"
                             "print(json.dumps([[c.coordinate, c.value if isinstance(c.value, (int, float, str)) "
                             "else str(c.value)] for row in ws.iter_rows() for c in row if c.value is not None]))\n",
                             wArquivo},
                            &wJson),
            0)
      << wJson.toStdString();
  // Parsing starts at the first '[', so anything printed before the JSON is skipped.
  const QJsonArray wCelulas = QJsonDocument::fromJson(wJson.mid(wJson.indexOf('['))).array();
  ASSERT_FALSE(wCelulas.isEmpty()) << wJson.toStdString();
  QString wRotulo_Total;
  bool wAchou = false;
  // Cells arrive in row-major order from iter_rows. The number after a caption may therefore be on
  // the same row or a later one. wAchou keeps only the first such number.
  for (int i = 0; i < wCelulas.size(); ++i) {
    const QString wCoord = wCelulas[i][0].toString();
    const QJsonValue v = wCelulas[i][1];
    // This is checked on every cell. For numeric cells, toString() is empty, so they pass.
    EXPECT_FALSE(v.toString().contains("<#")) << wCoord.toStdString() << " " << v.toString().toStdString();
    // The value right of the total row's caption (the first number after it).
    if (v.toString() == "Custo total de fabricação" || v.toString() == "Total geral do período" ||
        v.toString() == "Total do período")
      wRotulo_Total = wCoord;
    else if (!wRotulo_Total.isEmpty() && !wAchou && v.isDouble()) {
      EXPECT_NEAR(v.toDouble(), wTotal, 1e-6) << wCoord.toStdString();
      wAchou = true;
    }
  }
  EXPECT_TRUE(wAchou) << "no total row";
}

// The filled report printed: as many pages as LibreOffice makes of the same workbook, and its PDF read
// by poppler (fonts embedded, text extractable) looks like the renderer's own picture of the first page.
TEST_P(Templates_Teste, PdfComoLibreOfficeEComoATela) {
  const TRelatorio_Teste &r = Relatorios_Teste()[GetParam()];
  QByteArray wBytes;
  double wTotal = 0;
  ASSERT_NO_FATAL_FAILURE(Preencher(wBytes, wTotal));
  QTemporaryDir wDir;
  const QString wXlsx = wDir.filePath(r.csNOME);
  QFile f(wXlsx);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wBytes);
  f.close();
  // LibreOffice gets its own profile inside the temporary directory and a long timeout. It writes
  // the converted PDF into "lo" under the workbook's base name.
  ASSERT_TRUE(teste::Existe_Programa(QStringLiteral("soffice")));
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar(QStringLiteral("soffice"),
                            {QStringLiteral("-env:UserInstallation=file://") + wDir.filePath("perfil"), "--headless",
                             "--norestore", "--convert-to", "pdf", "--outdir", wDir.filePath("lo"), wXlsx},
                            &wSaida, 300000),
            0)
      << wSaida.toStdString();
  // Reads the page count from pdfinfo's "Pages:" line. It returns -1 when that line is missing.
  auto wPaginas = [&](const QString &wPdf) {
    QByteArray s;
    EXPECT_EQ(teste::Executar(QStringLiteral("pdfinfo"), {wPdf}, &s), 0) << s.toStdString();
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(s));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };

  auto wPasta = wb::TPasta_Trabalho::Abrir(wBytes);
  ASSERT_TRUE(wPasta.Ok()) << wPasta.wErro.toStdString();
  wb::render::TOpcoes_Render o;
  // A fixed moment is used instead of the current time.
  o.Momento = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
  const wb::render::TDocumento_Render d(**wPasta.wValor, o);
  const QString wPdf = wDir.filePath(QStringLiteral("nosso.pdf"));
  ASSERT_TRUE(wb::render::Salvar_Pdf(d, {}, wPdf).Ok());
  // The renderer's page count must equal LibreOffice's count for the same workbook. It must also
  // equal the count pdfinfo reads back from our own PDF.
  EXPECT_EQ(d.Quantidade_Paginas(), wPaginas(wDir.filePath(QStringLiteral("lo/")) +
                                             QFileInfo(wXlsx).completeBaseName() + QStringLiteral(".pdf")));
  EXPECT_EQ(wPaginas(wPdf), d.Quantidade_Paginas());

  QByteArray wFontes;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdffonts"), {wPdf}, &wFontes), 0);
  // pdffonts prints two header lines, then one line per font, so more than two lines means at
  // least one font. The pattern requires emb "yes", sub either value, uni "yes", then an object
  // number.
  const QStringList l = QString::fromUtf8(wFontes).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(l.size(), 2) << wFontes.toStdString();
  for (int k = 2; k < l.size(); ++k)
    EXPECT_TRUE(l[k].contains(QRegularExpression(" yes +(yes|no) +yes +\\d"))) << l[k].toStdString();
  QByteArray wTexto;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", wPdf, "-"}, &wTexto), 0);
  const QString wTitulo = GetParam() == 0 ? "Custo" : GetParam() == 1 ? "Vendas" : "Resumo";
  EXPECT_TRUE(QString::fromUtf8(wTexto).contains(wTitulo, Qt::CaseInsensitive)) << wTexto.toStdString();

  // the first page at 96 dpi, rasterised by poppler and drawn by the renderer
  ASSERT_EQ(teste::Executar(QStringLiteral("pdftoppm"),
                            {"-f", "1", "-l", "1", "-r", "96", "-png", "-singlefile", wPdf, wDir.filePath("p1")}),
            0);
  const QImage a(wDir.filePath(QStringLiteral("p1.png")));
  ASSERT_FALSE(a.isNull());
  // The scale 96/72 turns points into pixels at 96 dpi, matching pdftoppm's -r 96. The two images
  // may differ by at most one pixel per side.
  const QImage b = d.Imagem(0, 96.0 / 72).convertToFormat(QImage::Format_RGB32);
  ASSERT_LE(std::abs(a.width() - b.width()), 1);
  ASSERT_LE(std::abs(a.height() - b.height()), 1);
  const QImage c = a.convertToFormat(QImage::Format_RGB32).copy(0, 0, b.width(), b.height());
  // a pixel differs when its colour lies outside the colours around the same place in the other picture
  // (3 x 3 pixels, a margin of 72 a channel): anti-aliased edges pass, a missing line or letter does not
  qint64 wDiferentes = 0, wTinta = 0;
  // Each channel of a renderer pixel is compared with the range of that channel over the 3 x 3
  // neighbourhood in poppler's image. For example, a red of 100 against a neighbourhood range of
  // 180..255 falls below 108 and counts as different.
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const QRgb p = b.pixel(x, y);
      // Ink is counted on the renderer's image only, as pixels darker than grey level 200.
      if (qGray(p) < 200) ++wTinta;
      int wMin[3] = {255, 255, 255}, wMax[3] = {0, 0, 0};
      for (int j = std::max(0, y - 1); j <= std::min(c.height() - 1, y + 1); ++j)
        for (int i = std::max(0, x - 1); i <= std::min(c.width() - 1, x + 1); ++i) {
          const QRgb q = c.pixel(i, j);
          const int k[3] = {qRed(q), qGreen(q), qBlue(q)};
          for (int m = 0; m < 3; ++m) {
            wMin[m] = std::min(wMin[m], k[m]);
            wMax[m] = std::max(wMax[m], k[m]);
          }
        }
      const int k[3] = {qRed(p), qGreen(p), qBlue(p)};
      for (int m = 0; m < 3; ++m)
        if (k[m] < wMin[m] - 72 || k[m] > wMax[m] + 72) {
          ++wDiferentes;
          break;
        }
    }
  ASSERT_GT(wTinta, 1000);  // the page holds something
  // Fewer than 0.05% of the pixels may differ. On an 816 x 1056 page that allows at most 430
  // pixels.
  EXPECT_LT(double(wDiferentes) / double(b.width() * b.height()), 0.0005) << wDiferentes << " of " << wTinta;
}

// The generated names label the three instances by report, so a failure names the sample.
INSTANTIATE_TEST_SUITE_P(Amostras, Templates_Teste, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int> &i) {
  return std::string(i.param == 0 ? "Custo" : i.param == 1 ? "Produtos_Cliente" : "Resumo");
});

}  // namespace
