// Printed row and column headings: the letters above and the numbers left of each page's cells, read back
// from our PDF by pdftotext, and the room they take from every page.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "render_support.h"
#include "test_support.h"
#include "workbook/render/wb_Exportar_Pdf.h"

using namespace wb;
using namespace wb::render;

namespace {

// The template of the gridlines and headings reference page, unfilled: a title row and a row of tags.
std::unique_ptr<TPasta_Trabalho> Grade() {
  auto r = TPasta_Trabalho::Abrir(teste::Ler_Fixture(QStringLiteral("../referencias/modelos/cabecalho_grade.xlsx")));
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.Ok() ? std::move(*r.wValor) : nullptr;
}

QStringList Linhas_Pdf(const TPasta_Trabalho &p) {
  QTemporaryDir d;
  const QString a = d.filePath(QStringLiteral("p.pdf"));
  EXPECT_TRUE(Salvar_Pdf(TDocumento_Render(p, teste_render::Opcoes_Brasil()), {}, a).Ok());
  QByteArray s;
  EXPECT_EQ(teste::Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), a, QStringLiteral("-")}, &s), 0);
  QStringList r;
  for (const QString &l : QString::fromUtf8(s).split(u'\n'))
    if (!l.trimmed().isEmpty()) r << l.simplified();
  return r;
}

}  // namespace

TEST(Cabecalhos_Impressao, LetrasAcimaENumerosAEsquerda) {
  auto p = Grade();
  ASSERT_TRUE(p);
  const QStringList l = Linhas_Pdf(*p);
  // the letters, then each row after its number
  EXPECT_TRUE(l.contains(QStringLiteral("A B C"))) << l.join(u'\n').toStdString();
  EXPECT_TRUE(l.contains(QStringLiteral("1 Cidade Pedidos Valor"))) << l.join(u'\n').toStdString();
  EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^2 <#Cidades.Cidade>"))).size(), 1)
      << l.join(u'\n').toStdString();

  // without headings the cells move to the top-left corner of the printable area, and no letters print
  p->Planilha(0).wOpcoes_Impressao.wTitulos = false;
  const QStringList k = Linhas_Pdf(*p);
  EXPECT_FALSE(k.contains(QStringLiteral("A B C"))) << k.join(u'\n').toStdString();
  EXPECT_TRUE(k.contains(QStringLiteral("Cidade Pedidos Valor"))) << k.join(u'\n').toStdString();
}
