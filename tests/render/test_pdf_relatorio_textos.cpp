// A filled report drawn to PDF (template tests/fixtures/render/leitores_pdf.xlsx, made by
// tests/fixtures/workbook/gerar_modelos_leitores.py): every text is real text that pdftotext reads back, en
// dashes, the euro sign, typographic quotes, ellipses and letters outside Latin-1 included, with each font
// embedded; dates before 1900 drawn as the dates they are; a bar chart of equal values rises from zero, its
// axis in the cells' number format.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "render_support.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;
using namespace wb::render;

namespace {

struct TRegistro {
  const char *wProduto;
  QDate wDia;
};

const TRegistro cRegistros[] = {
    {"Łódź – ação", QDate(1850, 6, 15)},
    {"Ωμέγα € „x“", QDate(1899, 12, 31)},
    {"Привет… ‘y’ ≥ 5", QDate(2024, 2, 29)},
};

class Pdf_Relatorio : public testing::Test {
 protected:
  void SetUp() override {
    auto p = teste_render::Abrir_Fixture(QStringLiteral("leitores_pdf.xlsx"));
    ASSERT_TRUE(p);
    TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Preco"), QStringLiteral("Dia")});
    for (const TRegistro &r : cRegistros)
      f.Adicionar({TValor_Relatorio::Texto(QString::fromUtf8(r.wProduto)), TValor_Relatorio::Numero(1500),
                   TValor_Relatorio::Data_Hora(QDateTime(r.wDia, QTime(0, 0)))});
    TMotor_Relatorio m;
    m.Adicionar_Tabela(QStringLiteral("Itens"), f);
    const TStatus s = m.Executar(*p);
    ASSERT_TRUE(s.Ok()) << s.wErro.toStdString();
    wArquivo = wPasta.filePath(QStringLiteral("relatorio.pdf"));
    const TStatus g = Salvar_Pdf(TDocumento_Render(*p, teste_render::Opcoes_Brasil()), {}, wArquivo);
    ASSERT_TRUE(g.Ok()) << g.wErro.toStdString();
  }
  QString Executar(const QString &wPrograma, const QStringList &wArgs) {
    QByteArray s;
    EXPECT_EQ(teste::Executar(wPrograma, wArgs, &s), 0) << s.toStdString();
    return QString::fromUtf8(s);
  }

  QTemporaryDir wPasta;
  QString wArquivo;
};

TEST_F(Pdf_Relatorio, Todo_Texto_E_Texto_Com_As_Fontes_Embutidas) {
  const QString t = Executar(QStringLiteral("pdftotext"), {wArquivo, QStringLiteral("-")});
  QStringList wTextos = {QStringLiteral("Acima de 800 – catálogo"), QStringLiteral("Preço em € — “aspas” e ‘simples’…"),
                         QStringLiteral("Página 1 – “fim”")};
  for (const TRegistro &r : cRegistros) wTextos << QString::fromUtf8(r.wProduto);
  // the dates as they are: before 1900 too, and 31 December 1899 is no "day 0 of January 1900"
  wTextos << QStringLiteral("15/06/1850") << QStringLiteral("31/12/1899") << QStringLiteral("29/02/2024");
  for (const QString &k : wTextos) EXPECT_TRUE(t.contains(k)) << k.toStdString() << " not in:\n" << t.toStdString();
  EXPECT_FALSE(t.contains(u'#')) << t.toStdString();

  const QStringList l = Executar(QStringLiteral("pdffonts"), {wArquivo}).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(l.size(), 2 + 3) << l.join(u'\n').toStdString();  // Liberation Serif Bold, DejaVu Sans, the body's
  for (int k = 2; k < l.size(); ++k)
    EXPECT_TRUE(l[k].contains(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes +yes +yes"))))
        << l[k].toStdString();
}

// Three bars of 1,500.00: the axis runs from zero, its labels in the cells' #,##0.00 (in pt-BR).
TEST_F(Pdf_Relatorio, Barras_Iguais_Sobem_Do_Zero_Com_O_Formato_Das_Celulas) {
  const QString t = Executar(QStringLiteral("pdftotext"), {wArquivo, QStringLiteral("-")});
  QSet<QString> wRotulos;
  for (const QString &w : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    if (QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,00$")).match(w).hasMatch()) wRotulos << w;
  EXPECT_TRUE(wRotulos.contains(QStringLiteral("0,00"))) << t.toStdString();
  wRotulos.remove(QStringLiteral("1.500,00"));  // also the cells' text
  EXPECT_GE(wRotulos.size(), 2) << t.toStdString();
  // A look at the page for whoever runs the test by hand: QUADRIVO_PNG=folder keeps it.
  if (const QByteArray d = qgetenv("QUADRIVO_PNG"); !d.isEmpty())
    Executar(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), wArquivo,
                                          QString::fromUtf8(d) + QStringLiteral("/relatorio")});
}

}  // namespace
