// The text layout of a cell without a painter: formats resolved from a workbook's styles as the renderer
// resolves them, a row of 50-point columns whose filled ones are named by each case.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Layout_Texto.h"

using namespace wb;
using namespace wb::render;

namespace {

// Every column is 50 points wide, and the text keeps cMargem on each side, so one column leaves 50
// - 2 × 1.5 = 47 points of room (see Disponivel).
constexpr double cColuna = 50, cMargem = 1.5;
// Column 2 starts at 2 × 50 = 100 points, which is the left edge of every laid-out box and the
// default for both ends of the expected limit.
constexpr uint32_t cCelula = 2;  // the cell laid out sits in column 2 of columns 0 to 5

// A row of six 50-point columns; wCheias lists the filled ones as digits ("04": columns 0 and 4).
struct TLinha_Teste final : TVizinhos {
  // The digits of the filled columns, checked one character at a time, so only single-digit
  // columns 0 to 9 can be named.
  QString wCheias;
  // Sets the inherited neighbour range: the laid-out cell is column cCelula, and columns 0 to 5
  // may be looked at for spilling.
  explicit TLinha_Teste(const char *c) : wCheias(QString::fromLatin1(c)) {
    Coluna = cCelula;
    Primeira = 0;
    Ultima = 5;
  }
  double X(uint32_t c) const override { return c * cColuna; }
  double Largura(uint32_t) const override { return cColuna; }
  // A column is empty unless its digit appears in wCheias: with "04", Vazia(4) is false and
  // Vazia(3) is true.
  bool Vazia(uint32_t c) const override { return !wCheias.contains(QChar(u'0' + c)); }
};

// Qualquer skips the horizontal position check; the other three choose which edge or centre each
// piece must line up with.
enum class TLado { Qualquer, Esquerda, Centro, Direita };

using TVerificar = std::function<void(const TLayout_Texto &, const TEstilo_Render &)>;

// A case: the cell (alignment, value, format, size, filled neighbours) and what its layout must show.
struct TCaso {
  const char *Nome = "";
  TAlinhamento Alinhamento;
  TValor_Formato Valor;
  QString Codigo;            // number format; empty: General
  uint32_t Colunas = 1;      // more than one: a merged area from column 2
  const char *Cheias_ = "";  // filled neighbours
  double Altura_ = 15;
  QStringList Textos_;  // the pieces' texts; empty: not checked
  TLado Lado_ = TLado::Qualquer;
  // Recuar sets this to 9 points per indent level, so two levels put left text at 100 + 1.5 + 18 =
  // 119.5.
  double Recuo = 0;                               // points between the margin and left or right text
  uint32_t Limite1 = cCelula, Limite2 = cCelula;  // columns the text takes
  bool Cortar_ = false;
  TVerificar Mais_;  // further checks

  // Each setter uses the comma operator to assign and then return *this, so a case is built as one
  // chained expression in Casos.
  TCaso &H(const char *h) { return Alinhamento.wHorizontal = QString::fromLatin1(h), *this; }
  TCaso &V(const char *v) { return Alinhamento.wVertical = QString::fromLatin1(v), *this; }
  TCaso &Quebrar() { return Alinhamento.wQuebrar_Texto = true, *this; }
  TCaso &Reduzir() { return Alinhamento.wReduzir = true, *this; }
  TCaso &Recuar(int n) { return Alinhamento.wRecuo = n, Recuo = 9.0 * n, *this; }
  TCaso &Girar(int g) { return Alinhamento.wRotacao = g, *this; }
  TCaso &Formato(const char *c) { return Codigo = QString::fromLatin1(c), *this; }
  TCaso &Mesclar(uint32_t n) { return Colunas = n, *this; }
  TCaso &Cheias(const char *c) { return Cheias_ = c, *this; }
  TCaso &Altura(double a) { return Altura_ = a, *this; }
  TCaso &Textos(QStringList t) { return Textos_ = std::move(t), *this; }
  TCaso &Lado(TLado l) { return Lado_ = l, *this; }
  TCaso &Limite(uint32_t a, uint32_t b) { return Limite1 = a, Limite2 = b, *this; }
  TCaso &Cortado() { return Cortar_ = true, *this; }
  TCaso &Mais(TVerificar f) { return Mais_ = std::move(f), *this; }
};

// Lets gtest print only the case's name for the parameter, instead of dumping the bytes of the
// struct.
void PrintTo(const TCaso &c, std::ostream *o) { *o << c.Nome; }

TCaso Caso(const char *wNome, TValor_Formato v) {
  TCaso c;
  c.Nome = wNome;
  c.Valor = std::move(v);
  return c;
}

TValor_Formato Texto(const char *t) { return TValor_Formato::De_Texto(QString::fromUtf8(t)); }
TValor_Formato Numero(double n) { return TValor_Formato::De_Numero(n); }

// Room for text across wColunas columns after both margins: one column gives 47 points and two
// give 97.
double Disponivel(uint32_t wColunas = 1) { return wColunas * cColuna - 2 * cMargem; }

// Every piece within the room of the cell, lines in order, joined back into the text.
void Linhas_Dentro(const TLayout_Texto &l, const QString &wOriginal, double wRoom) {
  // A single piece would mean nothing was wrapped, so the layout must split the text into at least
  // two lines.
  ASSERT_GT(l.Pecas.size(), 1u);
  QStringList t;
  for (size_t i = 0; i < l.Pecas.size(); ++i) {
    EXPECT_LE(l.Pecas[i].Largura, wRoom + 0.01) << l.Pecas[i].Texto.toStdString();
    // Each piece must be its own line, numbered in order from 0.
    EXPECT_EQ(l.Pecas[i].Linha, int(i));
    if (i > 0) {
      EXPECT_GT(l.Pecas[i].Origem.y(), l.Pecas[i - 1].Origem.y());
    }
    t << l.Pecas[i].Texto;
  }
  // Lines broken at spaces drop the space, so they are joined back with one; a word cut by
  // characters is joined with nothing, as with the alphabet case.
  EXPECT_EQ(t.join(wOriginal.contains(u' ') ? QStringLiteral(" ") : QString()), wOriginal);
}

// Must match l in Casos, because wLinhas compares the rejoined lines with this text.
const QString cLongo = QStringLiteral("a text far longer than its cell");

std::vector<TCaso> Casos() {
  const char *const l = "a text far longer than its cell";
  // Builds a check bound to the text t, measuring it against the room of one column (47 points).
  auto wLinhas = [](const QString &t) {
    return [t](const TLayout_Texto &k, const TEstilo_Render &) { Linhas_Dentro(k, t, Disponivel()); };
  };
  return {
      Caso("General text goes left", Texto("abc")).Textos({"abc"}).Lado(TLado::Esquerda),
      Caso("General number goes right", Numero(42)).Textos({"42"}).Lado(TLado::Direita),
      Caso("General boolean is centred", TValor_Formato::De_Booleano(true)).Textos({"TRUE"}).Lado(TLado::Centro),
      Caso("Left", Numero(7)).H("left").Textos({"7"}).Lado(TLado::Esquerda),
      Caso("Centre", Texto("abc")).H("center").Textos({"abc"}).Lado(TLado::Centro),
      Caso("Right", Texto("abc")).H("right").Textos({"abc"}).Lado(TLado::Direita),
      Caso("Left indent of two levels", Texto("abc")).H("left").Recuar(2).Lado(TLado::Esquerda),
      Caso("Right indent of one level", Texto("abc")).H("right").Recuar(1).Lado(TLado::Direita),
      Caso("Fill repeats the text over the cell", Texto("ab"))
          .H("fill")
          .Lado(TLado::Esquerda)
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &s) {
            ASSERT_EQ(k.Pecas.size(), 1u);
            const QString &t = k.Pecas[0].Texto;
            // t.size() / 2 counts the whole copies of "ab", so an odd-length text or any other
            // character fails the comparison.
            EXPECT_EQ(t, QStringLiteral("ab").repeated(t.size() / 2));
            EXPECT_LE(k.Pecas[0].Largura, Disponivel());
            // Adding one more "ab" would go past the room, so the fill stopped only when no
            // further copy fit.
            EXPECT_GT(k.Pecas[0].Largura + s.Rapida->Largura(QStringLiteral("ab")), Disponivel());  // no room for more
          }),
      Caso("Justify wraps at spaces", Texto(l)).H("justify").Altura(80).Lado(TLado::Esquerda).Mais(wLinhas(cLongo)),
      Caso("Wrap breaks at spaces and never spills", Texto(l))
          .Quebrar()
          .Altura(80)
          .Lado(TLado::Esquerda)
          .Mais(wLinhas(cLongo)),
      Caso("Wrap cuts a word wider than the cell by characters", Texto("abcdefghijklmnopqrstuvwxyz"))
          .Quebrar()
          .Altura(80)
          .Lado(TLado::Esquerda)
          .Mais(wLinhas(QStringLiteral("abcdefghijklmnopqrstuvwxyz"))),
      Caso("Wrapped lines below the cell are left out", Texto("one two three four five six seven"))
          .V("top")
          .Quebrar()
          .Altura(30)
          .Lado(TLado::Esquerda)
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &s) {
            // the lines that start inside the 30-point row, and not the next one
            ASSERT_GE(k.Pecas.size(), 2u);
            // Fewer than seven pieces for the seven words, so the whole text is not kept in a
            // 30-point row.
            EXPECT_LT(k.Pecas.size(), 7u);
            // A line's top is its baseline minus the ascent, and each kept line must start within
            // the row's 30 points.
            for (const TPeca_Texto &p : k.Pecas) EXPECT_LE(p.Origem.y() - s.Metricas.ascent(), 30);
            // Where the next line would start (baseline + line spacing - ascent) lies past 30, so
            // no line that starts inside the row was dropped.
            EXPECT_GT(k.Pecas.back().Origem.y() + s.Metricas.lineSpacing() - s.Metricas.ascent(), 30);
          }),
      Caso("Left text spills right up to a filled column", Texto("a text far longer than the three cells it may take"))
          .Cheias("5")
          .Lado(TLado::Esquerda)
          .Limite(cCelula, 4)
          .Cortado(),
      Caso("Left text spills over as many columns as it needs", Texto("a bit longer"))
          .Lado(TLado::Esquerda)
          .Limite(cCelula, 3),
      Caso("Right text spills left up to a filled column", Texto(l))
          .H("right")
          .Cheias("0")
          .Lado(TLado::Direita)
          .Limite(1, cCelula)
          .Cortado(),
      Caso("Centred text spills to both sides", Texto("centred and longer"))
          .H("center")
          .Lado(TLado::Centro)
          .Limite(1, 3),
      Caso("A filled neighbour clips the text to its cell", Texto(l))
          .Cheias("3")
          .Lado(TLado::Esquerda)
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) { EXPECT_EQ(k.Corte, k.Celula); }),
      Caso("A merged area keeps its text inside", Texto(l))
          .H("left")
          .Mesclar(2)
          .Lado(TLado::Esquerda)
          .Limite(cCelula, 3)
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) {
            // Two merged columns from column 2 give a box at x 100 that is 100 points wide, with
            // the default height of 15.
            EXPECT_EQ(k.Celula, QRectF(100, 0, 100, 15));
            EXPECT_EQ(k.Corte, k.Celula);
          }),
      Caso("A merged area centres its text over all its columns", Texto("abc"))
          .H("center")
          .Mesclar(3)
          .Lado(TLado::Centro)
          .Limite(cCelula, 4),
      Caso("General shows fewer digits of a number too wide and never spills", Numero(1234567.891))
          .Lado(TLado::Direita)
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) {
            ASSERT_EQ(k.Pecas.size(), 1u);
            // The shown number keeps its leading digits and is shorter than the 11 characters of
            // 1234567.891, so fewer decimals are shown instead of spilling.
            EXPECT_TRUE(k.Pecas[0].Texto.startsWith(QStringLiteral("123456"))) << k.Pecas[0].Texto.toStdString();
            EXPECT_LT(k.Pecas[0].Texto.size(), 11);
            EXPECT_LE(k.Pecas[0].Largura, Disponivel() + 0.01);
          }),
      Caso("A fixed format too wide shows hashes", Numero(1234567.891))
          .Formato("#,##0.00")
          .Lado(TLado::Direita)
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) {
            ASSERT_EQ(k.Pecas.size(), 1u);
            // The whole piece is made of '#' characters, with as many as fit in the room.
            EXPECT_EQ(k.Pecas[0].Texto, QString(k.Pecas[0].Texto.size(), u'#'));
            EXPECT_LE(k.Pecas[0].Largura, Disponivel() + 0.01);
          }),
      Caso("Shrink to fit makes the font smaller", Texto(l))
          .Reduzir()
          .Textos({l})
          .Lado(TLado::Esquerda)
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &s) {
            ASSERT_EQ(k.Pecas.size(), 1u);
            // The piece's font is smaller than the style's font, which is how the long text fits
            // into 47 points on one line.
            EXPECT_LT(k.Pecas[0].Fonte.pointSizeF(), s.Fonte.pointSizeF());
            EXPECT_EQ(k.Pecas[0].Rapida, nullptr);  // the shrunk font is not one of the styles' fast fonts
            EXPECT_LE(k.Pecas[0].Largura, Disponivel() + 0.01);
          }),
      Caso("A section colour colours the text", Numero(-5))
          .Formato("0;[Red]-0")
          .Textos({"-5"})
          .Lado(TLado::Direita)
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) { EXPECT_EQ(k.Pecas[0].Cor, QColor(255, 0, 0)); }),
      Caso("An empty section shows nothing", Numero(5)).Formato(";;;").Mais([](const TLayout_Texto &k, const auto &) {
        // With all three sections empty, a positive number has nothing to show, so the layout has
        // no pieces.
        EXPECT_TRUE(k.Pecas.empty());
      }),
      Caso("Rotated 90 degrees turns around a centre inside the cell", Texto("up"))
          .Girar(90)
          .Altura(60)
          .Textos({"up"})
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &s) {
            EXPECT_EQ(k.Angulo, 90);
            // Rotated text is clipped to its own cell and never spills into neighbours.
            EXPECT_EQ(k.Corte, k.Celula);
            // bottom-aligned: the turned text's far end sits one point above the bottom edge
            EXPECT_NEAR(k.Centro.y() + k.Pecas[0].Largura / 2, 60 - 1, 1e-9);
            // left-aligned: turned, the text is as wide as its line is high
            EXPECT_NEAR(k.Centro.x(), 100 + cMargem + s.Metricas.height() / 2, 1e-9);
          }),
      Caso("Rotated 135 turns 45 degrees clockwise", Texto("down"))
          .H("center")
          .Girar(135)
          .Altura(60)
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &) {
            // The test expects 135 to become 90 - 135 = -45, which is a clockwise turn.
            EXPECT_EQ(k.Angulo, -45);
            // Centred over column 2, which runs from 100 to 150, puts the turning centre at 125.
            EXPECT_NEAR(k.Centro.x(), 125, 1e-9);
          }),
      Caso("Stacked letters run down the cell", Texto("abc"))
          .Girar(255)
          .Altura(60)
          .Textos({"a", "b", "c"})
          .Lado(TLado::Centro)
          .Cortado()
          .Mais([](const TLayout_Texto &k, const TEstilo_Render &s) {
            // Stacked text is not rotated; instead each letter becomes its own piece, one per
            // line.
            EXPECT_EQ(k.Angulo, 0);
            // The first letter's baseline is 1 point below the top of the row plus the ascent, so
            // the stack starts at the top.
            EXPECT_NEAR(k.Pecas[0].Origem.y(), 1 + s.Metricas.ascent(), 1e-9);
            // The third letter sits two line spacings below the first, so the letters are spaced
            // exactly one line apart.
            EXPECT_NEAR(k.Pecas[2].Origem.y() - k.Pecas[0].Origem.y(), 2 * s.Metricas.lineSpacing(), 1e-9);
          }),
  };
}

// A parameterised fixture: each TCaso returned by Casos becomes one instance of
// PlacesTheCellsText.
class Layout_Texto : public ::testing::TestWithParam<TCaso> {};

TEST_P(Layout_Texto, PlacesTheCellsText) {
  const TCaso &k = GetParam();
  TPasta_Trabalho p;
  TEstilos &e = p.Estilos();
  // Starts from the workbook's first format, if there is one, so that only the case's alignment
  // and number format differ from the default style.
  TEstilos::TXf x = e.wFormatos.empty() ? TEstilos::TXf{} : e.wFormatos.front();
  x.wAlinhamento = k.Alinhamento;
  if (!k.Codigo.isEmpty()) {
    // Registers the case's code under number format id 164 and points the new format at it; when
    // Codigo is empty, General stays.
    e.wCodigos.insert(164, k.Codigo);
    x.wId_Formato_Numero = 164;
  }
  e.wFormatos.push_back(x);
  // The render styles are built after the new format is pushed, so its index (size - 1) can be
  // resolved.
  TDocumento_Render::TEstilos_Render r(p, {});
  const TEstilo_Render &s = r.Estilo(uint32_t(e.wFormatos.size() - 1));
  // The checks below measure widths with the fast font, so without it they could not run.
  ASSERT_TRUE(s.Rapida);

  const TLinha_Teste wLinha(k.Cheias_);
  // The cell's box starts at x 100 and covers Colunas × 50 points; for example, Mesclar(3) gives
  // 150 points wide.
  const QRectF wCaixa(cCelula * cColuna, 0, k.Colunas * cColuna, k.Altura_);
  const bool wMesclada = k.Colunas > 1;
  const TLayout_Texto l = Dispor_Texto(k.Valor, s, wCaixa, wMesclada, &wLinha, {});

  EXPECT_EQ(l.Celula, wCaixa);
  if (!k.Textos_.isEmpty()) {
    QStringList t;
    for (const TPeca_Texto &q : l.Pecas) t << q.Texto;
    EXPECT_EQ(t, k.Textos_);
  }
  for (const TPeca_Texto &q : l.Pecas) {
    if (q.Rapida) {
      EXPECT_EQ(q.Fonte, s.Fonte);
      // A piece drawn with a fast font must report the width that this font measures for its text.
      EXPECT_NEAR(q.Largura, q.Rapida->Largura(q.Texto), 1e-9) << q.Texto.toStdString();
    }
    switch (k.Lado_) {
      case TLado::Esquerda:
        // For example, Recuar(2) gives an expected origin of 100 + 1.5 + 18 = 119.5.
        EXPECT_NEAR(q.Origem.x(), wCaixa.left() + cMargem + k.Recuo, 1e-9);
        break;
      case TLado::Direita:
        // The piece's right end sits at the box's right edge minus the margin and indent; with one
        // column and one level, that is 150 - 1.5 - 9 = 139.5.
        EXPECT_NEAR(q.Origem.x() + q.Largura, wCaixa.right() - cMargem - k.Recuo, 1e-9);
        break;
      case TLado::Centro:
        // The middle of the piece meets the box's centre: 125 for one column and 175 for three
        // merged columns.
        EXPECT_NEAR(q.Origem.x() + q.Largura / 2, wCaixa.center().x(), 1e-9);
        break;
      case TLado::Qualquer:
        break;
    }
  }
  // The limit covers columns Limite1 to Limite2 inclusive, so Limite(1, 3) spans 50 to 200 points.
  EXPECT_EQ(l.Limite.left(), k.Limite1 * cColuna);
  EXPECT_EQ(l.Limite.right(), (k.Limite2 + 1) * cColuna);
  EXPECT_EQ(l.Cortar, k.Cortar_);
  if (k.Mais_) k.Mais_(l, s);
}

// gtest accepts only letters, digits and underscores in parameter names, so everything else is
// removed from each case's name.
INSTANTIATE_TEST_SUITE_P(Casos, Layout_Texto, ::testing::ValuesIn(Casos()), [](const auto &i) {
  QString n = QString::fromLatin1(i.param.Nome);
  n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
  return n.toStdString();
});

// Vertical alignment places the baseline so that the text's top or bottom keeps its margin.
TEST(Layout_Texto_Vertical, TopCentreAndBottom) {
  TPasta_Trabalho p;
  TEstilos &e = p.Estilos();
  struct {
    const char *Vertical;
    // The row spans y 10 to 50: top-aligned text sits 1 point below 10, centred text is centred on
    // 30, and bottom-aligned text sits 1 point above 50.
    std::function<double(const QFontMetricsF &)> Base;  // expected baseline in a 40-point row at y 10
  } c[] = {
      {"top", [](const QFontMetricsF &m) { return 10 + 1 + m.ascent(); }},
      {"center", [](const QFontMetricsF &m) { return 30 - m.height() / 2 + m.ascent(); }},
      {"", [](const QFontMetricsF &m) { return 50 - 1 - m.descent(); }},
  };
  for (const auto &k : c) {
    SCOPED_TRACE(k.Vertical);
    // Each pass pushes another format, so size - 1 always names this pass's format, and the render
    // styles are rebuilt to include it.
    TEstilos::TXf x = e.wFormatos.empty() ? TEstilos::TXf{} : e.wFormatos.front();
    x.wAlinhamento.wVertical = QString::fromLatin1(k.Vertical);
    e.wFormatos.push_back(x);
    TDocumento_Render::TEstilos_Render r(p, {});
    const TEstilo_Render &s = r.Estilo(uint32_t(e.wFormatos.size() - 1));
    // No neighbours are passed, so the text has no columns to spill into and is not expected to be
    // clipped.
    const TLayout_Texto l = Dispor_Texto(Texto("abc"), s, QRectF(0, 10, 50, 40), false, nullptr, {});
    ASSERT_EQ(l.Pecas.size(), 1u);
    EXPECT_NEAR(l.Pecas[0].Origem.y(), k.Base(s.Metricas), 1e-6);
    EXPECT_FALSE(l.Cortar);
  }
}

// The drawing of a layout puts its pieces where the layout says: a left and a right piece of the same
// cell drawn onto an image leave ink on their own sides only; a clipped piece leaves none outside.
TEST(Layout_Texto_Desenho, DrawsThePiecesWithinTheClip) {
  TPasta_Trabalho p;
  TDocumento_Render::TEstilos_Render r(p, {});
  // Format 0 is the workbook's default style.
  const TEstilo_Render &s = r.Estilo(0);
  // Column 3 is filled, so text that starts in column 2 cannot spill to the right.
  const TLinha_Teste wCheia("3");
  const TLayout_Texto l = Dispor_Texto(Texto("MMMMMMMMMMMMMMMM"), s, QRectF(100, 0, 50, 15), false, &wCheia, {});
  ASSERT_TRUE(l.Cortar);
  QImage i(300, 15, QImage::Format_ARGB32_Premultiplied);
  // 2835 dots per metre is 72 dots per inch, so one layout point is drawn as about one image
  // pixel, and the cell covers x 100 to 150.
  i.setDotsPerMeterX(2835);
  i.setDotsPerMeterY(2835);
  i.fill(Qt::white);
  {
    // The painter lives in its own block so that painting ends before any pixels are read back.
    QPainter q(&i);
    Desenhar_Texto(q, l);
  }
  auto wTinta = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = x0; x < x1; ++x) n += qGray(i.pixel(x, y)) < 128;
    return n;
  };
  // The cell's own columns, 100 to 150, must show some ink.
  EXPECT_GT(wTinta(100, 150), 20);
  EXPECT_EQ(wTinta(0, 100), 0);
  EXPECT_EQ(wTinta(150, 300), 0);  // clipped by the filled neighbour
}

}  // namespace
