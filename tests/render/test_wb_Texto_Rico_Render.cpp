// How text is dressed on the page: runs of a rich text in their own fonts and colours, single and double
// underlines (the accounting ones drawn alike), strike-through, superscript and subscript, and headers that
// scale with the page. The templates come from tests/fixtures/workbook/gerar_modelos_texto.py (openpyxl), filled
// by the template engine; pages are read back as pixels and our PDF's text by pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "render_support.h"
#include "reports/kv_Previsualizador.h"
#include "test_support.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/render/wb_Fonte_Rapida.h"
#include "workbook/render/wb_Texto_Rico_Render.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;
using namespace wb::render;

namespace {

std::unique_ptr<TPasta_Trabalho> Preenchida(const char *wModelo) {
  auto r = TPasta_Trabalho::Abrir(teste::Ler_Fixture(QStringLiteral("workbook/") + QString::fromLatin1(wModelo)));
  if (!r.Ok()) {
    ADD_FAILURE() << r.wErro.toStdString();
    return nullptr;
  }
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (auto [p, q, v] : {std::tuple{"Parafuso", 120, 0.35}, {"Porca M8", 80, 0.2}, {"Arruela lisa", 200, 0.08}})
    f.Adicionar(
        {TValor_Relatorio::Texto(QString::fromUtf8(p)), TValor_Relatorio::Numero(q), TValor_Relatorio::Numero(v)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  m.Definir_Valor(QStringLiteral("Total"), TValor_Relatorio::Numero(3));
  const TStatus s = m.Executar(**r.wValor);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return std::move(*r.wValor);
}

// The cell's box on the first page, in page points.
QRectF Caixa(const TDocumento_Render &d, const char *wCelula) {
  const auto &f = d.Folhas().front();
  const auto rc = Ler_Celula(QString::fromLatin1(wCelula));
  const TPagina_Folha g = f.Layout.Pagina(0);
  const TFolha_Render &r = *f.Folha;
  const double k = f.Layout.Escala;
  return QRectF(g.X + k * (r.X_Coluna(rc->second) - r.X_Coluna(g.Area.wColuna1)),
                g.Y + k * (r.Y_Linha(rc->first) - r.Y_Linha(g.Area.wLinha1)), k * r.Largura_Coluna(rc->second),
                k * r.Altura_Linha(rc->first));
}

// Part of a page drawn at wEscala pixels per point on white.
QImage Recorte(const TDocumento_Render &d, int wPagina, const QRectF &wPontos, double wEscala) {
  QImage i(int(wPontos.width() * wEscala), int(wPontos.height() * wEscala), QImage::Format_RGB32);
  i.setDotsPerMeterX(2835);
  i.setDotsPerMeterY(2835);
  i.fill(Qt::white);
  QPainter p(&i);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(wEscala, wEscala);
  p.translate(-wPontos.topLeft());
  d.Desenhar(p, wPagina);
  p.end();
  return i;
}

bool Tinta(QRgb c) { return qGray(c) < 170; }

struct TTinta {
  QRect Caixa;     // of every inked pixel
  int Linhas = 0;  // groups of rows crossed by one run of ink nearly as wide as the inked box
  int Topo_Ultima_Linha = -1;
};

TTinta Ler_Tinta(const QImage &i) {
  TTinta t;
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x)
      if (Tinta(i.pixel(x, y))) t.Caixa |= QRect(x, y, 1, 1);
  bool wEm_Linha = false;
  for (int y = t.Caixa.top(); y <= t.Caixa.bottom() && !t.Caixa.isEmpty(); ++y) {
    int wMaior = 0, n = 0;
    for (int x = t.Caixa.left(); x <= t.Caixa.right(); ++x) {
      n = Tinta(i.pixel(x, y)) ? n + 1 : 0;
      wMaior = std::max(wMaior, n);
    }
    const bool l = wMaior >= 0.9 * t.Caixa.width();
    if (l && !wEm_Linha) {
      ++t.Linhas;
      t.Topo_Ultima_Linha = y;
    }
    wEm_Linha = l;
  }
  return t;
}

TEST(Texto_Decorado, LinesUnderAndThroughCellTextsAsTheirFontsSay) {
  auto p = Preenchida("autor_texto_rico.xlsx");
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  const struct {
    const char *wCelula, *wFonte;
    int wLinhas;
    bool wRiscado;  // the line crosses the text (ink below it), else it lies under the text
  } casos[] = {
      {"A4", "single", 1, false},           {"B4", "double", 2, false}, {"C4", "singleAccounting", 1, false},
      {"D4", "doubleAccounting", 2, false}, {"E4", "strike", 1, true},  {"C6", "double, a number", 2, false},
      {"D7", "strike, a number", 1, true},  {"A6", "none", 0, false},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(std::string(c.wCelula) + " " + c.wFonte);
    const TTinta t = Ler_Tinta(Recorte(d, 0, Caixa(d, c.wCelula), 12));
    ASSERT_FALSE(t.Caixa.isEmpty());
    EXPECT_EQ(t.Linhas, c.wLinhas);
    if (c.wLinhas == 0) continue;
    // where the last line lies in the height of the ink: a strike in the middle, an underline at the foot
    const double wAltura = double(t.Topo_Ultima_Linha - t.Caixa.top()) / t.Caixa.height();
    if (c.wRiscado) {
      EXPECT_GT(wAltura, 0.3);
      EXPECT_LT(wAltura, 0.75);
    } else {
      EXPECT_GT(wAltura, 0.75);
    }
  }
}

TEST(Texto_Decorado, SuperscriptAndSubscriptSmallerAndOffTheBaseline) {
  auto p = Preenchida("autor_texto_rico.xlsx");
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  // row 5: "x" in B5 on the baseline, a superscript "2" in C5, a subscript "i" in D5
  const QRectF wLinha = Caixa(d, "B5").united(Caixa(d, "D5"));
  auto wTinta = [&](const char *c) {
    const QRectF k = Caixa(d, c);
    TTinta t = Ler_Tinta(Recorte(d, 0, QRectF(k.left(), wLinha.top(), k.width(), wLinha.height()), 12));
    return t.Caixa;
  };
  const QRect x = wTinta("B5"), wSobre = wTinta("C5"), wSob = wTinta("D5");
  const QRect wNormal = Ler_Tinta(Recorte(d, 0, Caixa(d, "B6"), 12)).Caixa;  // "120", full-size digits
  ASSERT_FALSE(x.isEmpty() || wSobre.isEmpty() || wSob.isEmpty() || wNormal.isEmpty());
  EXPECT_LT(wSobre.height(), 0.75 * wNormal.height());
  EXPECT_LT(wSobre.bottom(), x.bottom() - 24);  // raised by more than 2 points
  EXPECT_GT(wSob.bottom(), x.bottom() + 6);     // lowered by more than half a point
}

TEST(Texto_Decorado, RichRunsInTheirOwnColoursAndFonts) {
  auto p = Preenchida("autor_texto_rico.xlsx");
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  // A1: "Relatório " bold blue 14 and "de vendas" italic red double-underlined; E6: "Item " black, the value blue
  auto wCores = [&](const QRectF &r) {
    const QImage i = Recorte(d, 0, r, 6);
    int wAzul = 0, wVermelho = 0, wPreto = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) {
        const QColor c = QColor::fromRgb(i.pixel(x, y));
        if (c.red() > 150 && c.green() < 60 && c.blue() < 60) ++wVermelho;
        if (c.blue() > 90 && c.red() < 60 && c.blue() > c.red() + 40) ++wAzul;
        if (c.red() < 40 && c.green() < 40 && c.blue() < 40) ++wPreto;
      }
    return std::tuple{wAzul, wVermelho, wPreto};
  };
  const QRectF a1 = Caixa(d, "A1");
  const auto [a, v, k] = wCores(QRectF(a1.left(), a1.top(), 200, a1.height()));
  EXPECT_GT(a, 50);
  EXPECT_GT(v, 50);
  const auto [a6, v6, k6] = wCores(Caixa(d, "E7"));
  EXPECT_GT(a6, 20);
  EXPECT_GT(k6, 20);
  EXPECT_EQ(v6, 0);
  // the run "de vendas" starts right of "Relatório ": the red ink begins where the blue ends
  const QImage i = Recorte(d, 0, QRectF(a1.left(), a1.top(), 200, a1.height()), 6);
  int wFim_Azul = -1, wInicio_Vermelho = i.width();
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x) {
      const QColor c = QColor::fromRgb(i.pixel(x, y));
      if (c.blue() > 90 && c.red() < 60) wFim_Azul = std::max(wFim_Azul, x);
      if (c.red() > 150 && c.green() < 60) wInicio_Vermelho = std::min(wInicio_Vermelho, x);
    }
  EXPECT_GT(wInicio_Vermelho, wFim_Azul);
}

TEST(Texto_Decorado, PdfTextOfTheRunsReadsAsTheCells) {
  ASSERT_TRUE(teste::Existe_Programa(QStringLiteral("pdftotext")));
  auto p = Preenchida("autor_texto_rico.xlsx");
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  auto r = Gerar_Pdf(d, {});
  ASSERT_TRUE(r.Ok());
  QTemporaryDir t;
  QFile f(t.filePath(QStringLiteral("x.pdf")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*r.wValor);
  f.close();
  QByteArray s;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")}, &s), 0);
  const QString x = QString::fromUtf8(s);
  for (const char *k : {"Relatório de vendas", "Total: 3 itens", "Item Porca M8", "Preços antigos e novos sublinhados",
                        "água H", "Unidade"})
    EXPECT_TRUE(x.contains(QString::fromUtf8(k))) << k << " not in:\n" << s.toStdString();
}

// Words of runs that follow each other without a blank move to the next line together.
TEST(Texto_Decorado, RunsWrapByWordsAcrossRuns) {
  QFont q(Familia_Render(QStringLiteral("Calibri")));
  q.setPointSizeF(11);
  TFonte_Rapida n(q), b([&] {
    QFont k = q;
    k.setBold(true);
    return k;
  }());
  auto wPedaco = [&](const char *t, TFonte_Rapida &f) {
    TPedaco_Texto p;
    p.Texto = QString::fromUtf8(t);
    p.Rapida = p.Cheia = &f;
    p.Largura = f.Largura(p.Texto);
    return p;
  };
  auto wLinhas = [&](const std::vector<TPedaco_Texto> &v, double w) {
    QStringList r;
    for (const TLinha_Texto &l : Dispor_Pedacos(v, w)) {
      QStringList k;
      for (const TPedaco_Texto &p : l.Pedacos) k << p.Texto;
      r << k.join(u'|');
    }
    return r.join(u'/').toStdString();
  };
  const double wAbc = n.Largura(QStringLiteral("abc "));
  EXPECT_EQ(wLinhas({wPedaco("abc ", n), wPedaco("de", b), wPedaco("f gh", n)}, 0), "abc |de|f gh");
  // "def" is one word over two runs: it moves whole
  EXPECT_EQ(wLinhas({wPedaco("abc ", n), wPedaco("de", b), wPedaco("f gh", n)}, wAbc + 4), "abc/de|f/gh");
  // a line break inside a run; an empty line keeps its height
  const auto v = Dispor_Pedacos({wPedaco("a\n\nb", n), wPedaco("c", b)}, 0);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].Pedacos.size(), 0u);
  EXPECT_GT(v[1].Entrelinha, 0);
  EXPECT_EQ(wLinhas({wPedaco("a\n\nb", n), wPedaco("c", b)}, 0), "a//b|c");
  // blanks where a line wraps take no room
  const auto w = Dispor_Pedacos({wPedaco("abc    ", n), wPedaco("xyz", b)}, wAbc);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NEAR(w[0].Largura, n.Largura(QStringLiteral("abc")), 0.01);
}

TEST(Cabecalho_Escala, HeaderScalesWithThePageWhenTheSheetSaysSo) {
  auto p = Preenchida("autor_cabecalho_rodape.xlsx");
  ASSERT_TRUE(p);
  const TDocumento_Render d(*p, teste_render::Opcoes_Brasil());
  ASSERT_EQ(d.Quantidade_Paginas(), 2);
  const double k = d.Folhas()[0].Layout.Escala;
  ASSERT_LT(k, 0.8);  // fourteen wide columns fitted to one page
  // the header's band: from the paper's top to the top margin
  auto wAltura = [&](int n) {
    const QImage i = Recorte(d, n, QRectF(0, 0, d.Tamanho_Pagina(n).width(), 0.75 * 72 - 4), 4);
    return Ler_Tinta(i).Caixa.height();
  };
  const int wEscala = wAltura(0), wFixo = wAltura(1);  // "Escala" scales with the page, "Fixo" does not
  ASSERT_GT(wFixo, 0);
  EXPECT_NEAR(double(wEscala) / wFixo, k, 0.12);
}

// The box of the pixels of one colour (within a tolerance) in an image.
QRect Caixa_Cor(const QImage &i, QColor c) {
  QRect r;
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x) {
      const QColor k = QColor::fromRgb(i.pixel(x, y));
      if (std::abs(k.red() - c.red()) < 24 && std::abs(k.green() - c.green()) < 24 &&
          std::abs(k.blue() - c.blue()) < 24)
        r |= QRect(x, y, 1, 1);
    }
  return r;
}

TEST(Cabecalho_Imagem, PicturesOfHeaderAndFooterWhereTheirSectionsPutThem) {
  auto p = Preenchida("autor_cabecalho_imagem.xlsx");
  ASSERT_TRUE(p);
  // drawn from the filled workbook, and from it saved by us and opened again
  auto x = p->Salvar();
  ASSERT_TRUE(x.Ok());
  auto q = TPasta_Trabalho::Abrir(*x.wValor);
  ASSERT_TRUE(q.Ok()) << q.wErro.toStdString();
  for (const TPasta_Trabalho *k : {p.get(), q.wValor->get()}) {
    SCOPED_TRACE(k == p.get() ? "filled" : "saved and opened");
    const TDocumento_Render d(*k, teste_render::Opcoes_Brasil());
    ASSERT_EQ(d.Quantidade_Paginas(), 1);
    const QImage i = d.Imagem(0, 2);
    const double wMargem = 0.7 * 72, wLargura = d.Tamanho_Pagina(0).width();
    // the logo, 72 x 36 points, on the left margin from the header's edge (0.3 inch)
    const QRect a = Caixa_Cor(i, QColor(31, 78, 121));
    EXPECT_NEAR(a.width(), 144, 4);
    EXPECT_NEAR(a.height(), 72, 4);
    EXPECT_NEAR(a.left(), 2 * wMargem, 3);
    EXPECT_NEAR(a.top(), 2 * 0.3 * 72, 3);
    // the seal, 24 x 24 points, ends the right section of the footer, its foot above the footer's edge
    const QRect v = Caixa_Cor(i, QColor(192, 0, 0));
    EXPECT_NEAR(v.width(), 48, 4);
    EXPECT_NEAR(v.right(), 2 * (wLargura - wMargem), 3);
    EXPECT_LT(v.bottom(), 2 * (d.Tamanho_Pagina(0).height() - 0.3 * 72));
    EXPECT_GT(v.top(), i.height() * 0.85);
  }
}

// The previewer shows what the PDF shows: the runs of the title in their colours, the header's logo.
TEST(Texto_Decorado, PreviewerShowsRunsAndHeaderPictures) {
  for (const char *wModelo : {"autor_texto_rico.xlsx", "autor_cabecalho_imagem.xlsx"}) {
    SCOPED_TRACE(wModelo);
    auto p = Preenchida(wModelo);
    ASSERT_TRUE(p);
    TPrevisualizador v;
    v.resize(900, 500);
    v.Definir_Documento(std::make_unique<TDocumento_Render>(*p, teste_render::Opcoes_Brasil()));
    v.Definir_Zoom(1.5);
    v.show();
    QApplication::processEvents();
    const QImage i = v.viewport()->grab().toImage();
    const QColor wAzul(31, 78, 121), wVermelho(192, 0, 0);
    if (QString::fromLatin1(wModelo).contains(u"rico")) {
      EXPECT_GT(Caixa_Cor(i, wAzul).width(), 40);      // "Relatório "
      EXPECT_GT(Caixa_Cor(i, wVermelho).width(), 40);  // "de vendas"
    } else {
      // the logo, 72 points at 150 % of the screen's points
      EXPECT_NEAR(Caixa_Cor(i, wAzul).width(), 72 * 1.5 * v.logicalDpiX() / 72.0 * v.devicePixelRatioF(), 4);
    }
  }
}

}  // namespace
