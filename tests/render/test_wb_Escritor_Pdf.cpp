// The PDF paint device: the same drawing made on it and on an image, the PDF rasterised by poppler's
// pdftoppm and compared with the image; its text read back by pdftotext, its fonts listed by pdffonts.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "render_support.h"
#include "test_support.h"
#include "workbook/render/wb_Escritor_Pdf.h"
#include "workbook/render/wb_Fonte_Rapida.h"

using namespace wb::render;

namespace {

QFont Fonte(const char *wFamilia, double wTamanho, bool wNegrito = false) {
  QFont f(QString::fromLatin1(wFamilia));
  f.setPointSizeF(wTamanho);
  f.setBold(wNegrito);
  return f;
}

struct TCaso_Desenho {
  const char *Nome;
  QSizeF Pagina;
  std::function<void(QPainter &)> Desenhar;
  QStringList Textos;  // what pdftotext must read, in this order
};

const std::vector<TCaso_Desenho> &Casos() {
  static const std::vector<TCaso_Desenho> c = {
      {"clipped_text_fills_and_dashes",
       {300, 200},
       [](QPainter &p) {
         TFonte_Rapida f(Fonte("Carlito", 11));
         p.fillRect(QRectF(20, 20, 120, 20), QColor(0xD9, 0xE2, 0xF3));
         p.setPen(QPen(Qt::black, 0.75));
         p.drawLine(QPointF(20, 40), QPointF(280, 40));
         p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 1.5, Qt::DashLine, Qt::FlatCap));
         p.drawLine(QPointF(20, 60), QPointF(280, 60));
         p.setPen(Qt::black);
         p.save();
         p.setClipRect(QRectF(20, 20, 60, 20));  // cuts the text after "Ação"
         f.Desenhar(p, QPointF(22, 35), QStringLiteral("Ação cortada aqui"));
         p.restore();
         TFonte_Rapida s(Fonte("Liberation Serif", 14, true));
         p.setPen(QColor(0x1F, 0x38, 0x64));
         s.Desenhar(p, QPointF(22, 90), QStringLiteral("Relatório 1.234,56"));
         QFont u = Fonte("DejaVu Sans", 10);
         u.setUnderline(true);
         TFonte_Rapida k(u);
         k.Desenhar(p, QPointF(22, 120), QStringLiteral("sublinhado"));
       },
       {"Ação", "Relatório 1.234,56", "sublinhado"}},
      {"scaled_rotated_text_and_painter_text",
       {200, 300},
       [](QPainter &p) {
         p.scale(0.8, 0.8);
         TFonte_Rapida f(Fonte("Carlito", 12));
         p.save();
         p.translate(60, 250);
         p.rotate(-90);
         f.Desenhar(p, QPointF(0, 0), QStringLiteral("Vertical"));
         p.restore();
         p.save();
         p.translate(100, 200);
         p.rotate(-45);
         f.Desenhar(p, QPointF(0, 0), QStringLiteral("Diagonal"));
         p.restore();
         p.setFont(Fonte("Carlito", 10));
         p.drawText(QPointF(20, 340), QStringLiteral("Página 1 de 2"));
       },
       {"Página 1 de 2"}},
      {"pictures_paths_and_unembedded_script",
       {250, 250},
       [](QPainter &p) {
         QImage i(16, 16, QImage::Format_ARGB32);
         i.fill(Qt::transparent);
         for (int y = 0; y < 16; ++y)
           for (int x = 0; x < 16; ++x)
             if ((x / 4 + y / 4) % 2) i.setPixelColor(x, y, QColor(0, 128, 0, 200));
         p.drawImage(QRectF(20, 20, 64, 64), i);
         QImage j(8, 4, QImage::Format_RGB32);
         j.fill(QColor(200, 30, 30));
         p.drawImage(QRectF(100, 20, 80, 40), j);
         QPainterPath c;
         c.addEllipse(QRectF(120, 120, 80, 50));
         p.setPen(QPen(Qt::blue, 2));
         p.setBrush(QColor(255, 230, 0));
         p.drawPath(c);
         p.setPen(Qt::black);
         p.setFont(Fonte("DejaVu Sans", 14));
         p.drawText(QPointF(20, 200), QStringLiteral("שלום"));  // right to left: drawn as outlines
       },
       {}},
      {"texts_under_a_fixed_clip",
       {300, 200},
       [](QPainter &p) {
         // an area's clip taken once by the writer, as a page region takes it for its texts: a text turned
         // under a clip of its own, a text cut to its cell and the texts after them keep their own clips
         TFonte_Rapida f(Fonte("Carlito", 12));
         p.save();
         p.setClipRect(QRectF(10, 10, 250, 150));
         TEscritor_Pdf *e = TEscritor_Pdf::De(p);
         if (e) e->Fixar_Recorte(p);
         f.Desenhar(p, QPointF(20, 40), QStringLiteral("Antes"));
         p.save();
         p.setClipRect(QRectF(120, 50, 40, 40), Qt::IntersectClip);
         p.translate(140, 70);
         p.rotate(-90);  // a quarter turn: the writer's clip, a rectangle on the page, is the painter's
         f.Desenhar(p, QPointF(-70, 4), QStringLiteral("Girado e cortado pela sua caixa"));
         p.restore();
         const QRectF wCelula(20, 100, 50, 20);
         if (e) {
           e->Cortar(p, wCelula);
           f.Desenhar(p, QPointF(22, 115), QStringLiteral("Cortado na célula"));
           e->Soltar_Corte();
         } else {
           p.save();
           p.setClipRect(wCelula, Qt::IntersectClip);
           f.Desenhar(p, QPointF(22, 115), QStringLiteral("Cortado na célula"));
           p.restore();
         }
         f.Desenhar(p, QPointF(200, 140), QStringLiteral("Depois da borda"));
         if (e) e->Soltar_Recorte_Fixo();
         p.restore();
       },
       {"Antes", "Depois"}},
  };
  return c;
}

// Share of pixels of a whose colour lies outside the colours around the same place in b (3 x 3 pixels,
// each channel with a margin of 72): edges that anti-aliasing moves or blends by a pixel, and thin lines
// that poppler widens to whole pixels, pass; a line or letter that one side lacks does not.
double Diferenca_Vizinhanca(const QImage &a0, const QImage &b0) {
  const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
  qint64 n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      int wMin[3] = {255, 255, 255}, wMax[3] = {0, 0, 0};
      for (int j = std::max(0, y - 1); j <= std::min(b.height() - 1, y + 1); ++j)
        for (int i = std::max(0, x - 1); i <= std::min(b.width() - 1, x + 1); ++i) {
          const QRgb q = b.pixel(i, j);
          const int c[3] = {qRed(q), qGreen(q), qBlue(q)};
          for (int k = 0; k < 3; ++k) {
            wMin[k] = std::min(wMin[k], c[k]);
            wMax[k] = std::max(wMax[k], c[k]);
          }
        }
      const QRgb p = a.pixel(x, y);
      const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
      for (int k = 0; k < 3; ++k)
        if (c[k] < wMin[k] - 72 || c[k] > wMax[k] + 72) {
          ++n;
          break;
        }
    }
  return double(n) / (qint64(a.width()) * a.height());
}

}  // namespace

TEST(Escritor_Pdf, EachDrawingLooksAsOnAnImageAndItsTextReadsBack) {
  QTemporaryDir t;
  TEscritor_Pdf w;
  QPainter p;
  for (size_t i = 0; i < Casos().size(); ++i) {
    w.Nova_Pagina(Casos()[i].Pagina);
    if (i == 0) {
      ASSERT_TRUE(p.begin(&w));
    }
    p.save();
    Casos()[i].Desenhar(p);
    p.restore();
  }
  p.end();
  const QString wPdf = t.filePath(QStringLiteral("d.pdf"));
  QFile f(wPdf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(w.Terminar({QStringLiteral("Título"), {}, {}, {}, QStringLiteral("Quadrivo"), QStringLiteral("Quadrivo")}));
  f.close();

  QByteArray s;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "3", wPdf}, &s), 0) << s.toStdString();
  const QString wInfo = QString::fromUtf8(s);
  EXPECT_TRUE(wInfo.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(Casos().size()))));
  EXPECT_TRUE(wInfo.contains(QRegularExpression(QStringLiteral("Title: +Título\n"))));
  EXPECT_TRUE(wInfo.contains(QRegularExpression(QStringLiteral("Page +1 size: +300 x 200 pts"))));
  EXPECT_TRUE(wInfo.contains(QRegularExpression(QStringLiteral("Page +2 size: +200 x 300 pts"))));
  ASSERT_EQ(teste::Executar(QStringLiteral("pdffonts"), {wPdf}, &s), 0);
  const QStringList l = QString::fromUtf8(s).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(l.size(), 2 + 3) << s.toStdString();  // Carlito, Liberation Serif Bold, DejaVu Sans
  for (int k = 2; k < l.size(); ++k)
    EXPECT_TRUE(l[k].contains(QRegularExpression(QStringLiteral("CID TrueType +Identity-H +yes +yes +yes"))))
        << l[k].toStdString();

  for (size_t i = 0; i < Casos().size(); ++i) {
    const TCaso_Desenho &c = Casos()[i];
    SCOPED_TRACE(c.Nome);
    const QString n = QString::number(i + 1);
    ASSERT_EQ(teste::Executar(QStringLiteral("pdftotext"), {"-f", n, "-l", n, wPdf, "-"}, &s), 0);
    const QString x = QString::fromUtf8(s).simplified();
    qsizetype wPos = 0;
    for (const QString &k : c.Textos) {
      const qsizetype j = x.indexOf(k, wPos);
      EXPECT_GE(j, 0) << k.toStdString() << " in " << x.toStdString();
      if (j >= 0) wPos = j + k.size();
    }
    ASSERT_EQ(teste::Executar(QStringLiteral("pdftoppm"),
                              {"-f", n, "-l", n, "-r", "144", "-png", "-singlefile", wPdf, t.filePath("p" + n)}),
              0);
    const QImage a(t.filePath("p" + n + ".png"));
    ASSERT_FALSE(a.isNull());
    QImage b(int(c.Pagina.width() * 2), int(c.Pagina.height() * 2), QImage::Format_ARGB32_Premultiplied);
    b.setDotsPerMeterX(2835);  // 72 dpi: a point size is in painter units, as on the PDF
    b.setDotsPerMeterY(2835);
    b.fill(Qt::white);
    {
      QPainter q(&b);
      q.setRenderHint(QPainter::Antialiasing);
      q.scale(2, 2);
      c.Desenhar(q);
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_LT(Diferenca_Vizinhanca(a, b), 0.0005);
    EXPECT_LT(Diferenca_Vizinhanca(b, a), 0.0005);
  }
}

TEST(Escritor_Pdf, ADocumentWithoutPagesIsOneBlankPage) {
  TEscritor_Pdf w;
  QTemporaryDir t;
  QFile f(t.filePath(QStringLiteral("v.pdf")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(w.Terminar({}));
  f.close();
  QByteArray s;
  ASSERT_EQ(teste::Executar(QStringLiteral("pdfinfo"), {f.fileName()}, &s), 0) << s.toStdString();
  EXPECT_TRUE(s.contains("Pages:           1"));
  EXPECT_FALSE(s.contains("Syntax"));
}
