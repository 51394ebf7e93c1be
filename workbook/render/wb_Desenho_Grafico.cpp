// Chart drawing: the chart area (white, a light border), the title at the top, the legend on its side,
// then the plot: gridlines and axes with their labels, and the series as bars, lines with markers, areas
// or slices, in the colours of the part or of the theme.
#include "workbook/render/wb_Desenho_Grafico.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"

namespace wb::render {

namespace {

constexpr double cMargem = 7;  // points between the chart's edge and its contents

bool Circular(const TGrafico &g) { return g.wTipo == TTipo_Grafico::Pizza || g.wTipo == TTipo_Grafico::Rosca; }

QColor Qcor(uint32_t a) { return QColor::fromRgba(a); }

// Value of series s at point i after the percent stack turns it into a share of its category.
std::optional<double> Valor(const TGrafico &g, size_t s, size_t i) {
  const auto &v = g.wSeries[s].wValores;
  if (i >= v.size() || !v[i]) return std::nullopt;
  if (g.wAgrupamento != TAgrupamento_Grafico::Cem_Por_Cento) return v[i];
  double t = 0;
  for (const TSerie_Grafico &x : g.wSeries)
    if (i < x.wValores.size() && x.wValores[i]) t += std::abs(*x.wValores[i]);
  return t > 0 ? std::optional<double>(*v[i] / t) : std::optional<double>(0);
}

bool Empilhado(const TGrafico &g) { return g.wAgrupamento != TAgrupamento_Grafico::Lado_A_Lado; }

// Where the stack of point i of series s starts and ends: on the previous series' same-sign values. An empty
// point of a stack is a zero on top of the positive ones (a stacked area pinches there).
std::pair<double, double> Pilha(const TGrafico &g, size_t s, size_t i) {
  const std::optional<double> v = Valor(g, s, i);
  if (!v && !Empilhado(g)) return {0, 0};
  if (!Empilhado(g)) return {0, *v};
  const double x = v.value_or(0);
  double b = 0;
  for (size_t k = 0; k < s; ++k)
    if (auto w = Valor(g, k, i); w && ((*w >= 0) == (x >= 0))) b += *w;
  return {b, b + x};
}

}  // namespace

size_t Quantidade_Categorias(const TGrafico &g) {
  size_t n = 0;
  for (const TSerie_Grafico &s : g.wSeries) n = std::max({n, s.wValores.size(), s.wCategorias.size()});
  return n;
}

std::pair<double, double> Extremos_Valores(const TGrafico &g) {
  double a = 0, b = 0;
  bool wAlgum = false;
  const size_t n = Quantidade_Categorias(g);
  for (size_t s = 0; s < g.wSeries.size(); ++s)
    for (size_t i = 0; i < n; ++i) {
      if (!Valor(g, s, i)) continue;
      const auto [x, y] = Pilha(g, s, i);
      // a stack starts on zero; plain values need not show it (the scale decides)
      const double wDe = Empilhado(g) ? std::min(x, y) : y, wAte = Empilhado(g) ? std::max(x, y) : y;
      a = wAlgum ? std::min(a, wDe) : wDe;
      b = wAlgum ? std::max(b, wAte) : wAte;
      wAlgum = true;
    }
  if (g.wAgrupamento == TAgrupamento_Grafico::Cem_Por_Cento) return {a < 0 ? -1.0 : 0.0, b > 0 ? 1.0 : 0.0};
  return {a, b};
}

TEscala_Eixo Escala_Eixo(double wMenor, double wMaior, const TEixo_Grafico &e, int wMax) {
  if (wMenor > wMaior) std::swap(wMenor, wMaior);
  if (e.wMinimo) wMenor = *e.wMinimo;
  if (e.wMaximo) wMaior = *e.wMaximo;
  // zero is shown unless all values lie within the last sixth of the way from it
  if (!e.wMinimo && wMenor > 0 && wMenor < wMaior * 5 / 6) wMenor = 0;
  if (!e.wMaximo && wMaior < 0 && wMaior > wMenor * 5 / 6) wMaior = 0;
  if (!e.wMinimo && !e.wMaximo && wMenor == 0 && wMaior == 0) wMaior = 1;
  if (wMaior <= wMenor) {
    if (e.wMaximo && !e.wMinimo)
      wMenor = wMaior - 1;
    else
      wMaior = wMenor + (wMenor == 0 ? 1 : std::abs(wMenor));
  }
  double u = e.wUnidade.value_or(0);
  if (u <= 0 || (wMaior - wMenor) / u > 1000) {
    const double wBruta = (wMaior - wMenor) / std::max(1, wMax);
    const double p = std::pow(10.0, std::floor(std::log10(wBruta)));
    u = 10 * p;
    for (double m : {1.0, 2.0, 5.0})
      if (m * p >= wBruta * (1 - 1e-9)) {
        u = m * p;
        break;
      }
  }
  TEscala_Eixo r;
  r.Unidade = u;
  const double f = 1e-9 * u;
  r.Minimo = e.wMinimo ? *e.wMinimo : std::floor(wMenor / u + f) * u;
  r.Maximo = e.wMaximo ? *e.wMaximo : std::ceil(wMaior / u - f) * u;
  if (r.Maximo <= r.Minimo) r.Maximo = r.Minimo + u;
  // clean the sums of binary fractions (0.30000000000000004)
  auto wLimpo = [](double x) {
    return std::abs(x) < 1e-12 ? 0.0 : std::stod(QString::number(x, 'g', 12).toStdString());
  };
  r.Minimo = wLimpo(r.Minimo);
  r.Maximo = wLimpo(r.Maximo);
  r.Unidade = wLimpo(r.Unidade);
  return r;
}

std::vector<std::vector<QRectF>> Retangulos_Barras(const TGrafico &g, const TEscala_Eixo &e, const QRectF &a) {
  const size_t n = Quantidade_Categorias(g), m = g.wSeries.size();
  std::vector<std::vector<QRectF>> r(m, std::vector<QRectF>(n));
  if (n == 0 || m == 0) return r;
  const bool h = g.wHorizontal;
  const double wComprimento = h ? a.height() : a.width();  // along the categories
  const double wFaixa = wComprimento / double(n);
  const double o = Empilhado(g) ? 1.0 : g.wSobreposicao / 100, k = g.wEspaco / 100;
  const double wColunas = Empilhado(g) ? 1.0 : double(m) - double(m - 1) * o;
  const double wBarra = wFaixa / (wColunas + k);
  const double wPasso = wBarra * (1 - o);
  const double wAmplitude = e.Maximo - e.Minimo;
  // position along the value axis: bottom (left) is the minimum
  auto wPos = [&](double v) {
    const double t = std::clamp((v - e.Minimo) / wAmplitude, 0.0, 1.0);
    return h ? a.left() + t * a.width() : a.bottom() - t * a.height();
  };
  const double wBase = std::clamp(0.0, e.Minimo, e.Maximo);
  for (size_t s = 0; s < m; ++s)
    for (size_t i = 0; i < n; ++i) {
      if (!Valor(g, s, i)) continue;
      auto [x, y] = Pilha(g, s, i);
      if (!Empilhado(g)) x = wBase;
      // categories run down the plot for horizontal bars, as the first category sits at the axis's origin
      const size_t j = h ? n - 1 - i : i;
      double c = (h ? a.top() : a.left()) + wFaixa * double(j) + wBarra * k / 2;
      if (!Empilhado(g)) c += h ? wPasso * double(m - 1 - s) : wPasso * double(s);
      const double p1 = wPos(x), p2 = wPos(y);
      r[s][i] = h ? QRectF(QPointF(std::min(p1, p2), c), QPointF(std::max(p1, p2), c + wBarra))
                  : QRectF(QPointF(c, std::min(p1, p2)), QPointF(c + wBarra, std::max(p1, p2)));
    }
  return r;
}

std::vector<TFatia> Fatias_Pizza(const std::vector<std::optional<double>> &v, double wPrimeiro) {
  double t = 0;
  for (const auto &x : v)
    if (x && *x > 0) t += *x;
  std::vector<TFatia> r(v.size());
  double a = wPrimeiro;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i] || *v[i] <= 0 || t <= 0) {
      r[i] = {a, 0};
      continue;
    }
    r[i] = {a, *v[i] / t * 360};
    a += r[i].Extensao;
  }
  return r;
}

uint32_t Cor_Paleta(size_t i, const std::vector<uint32_t> &wTema) {
  static const uint32_t cAcentos[] = {0xFF4F81BD, 0xFFC0504D, 0xFF9BBB59, 0xFF8064A2, 0xFF4BACC6, 0xFFF79646};
  const size_t k = i % 6;
  const uint32_t c = wTema.size() >= 10 ? wTema[4 + k] : cAcentos[k];
  const size_t wVolta = (i / 6) % 3;  // 0 itself, 1 darker, 2 lighter
  if (wVolta == 0) return c | 0xFF000000u;
  QColor q = Qcor(c | 0xFF000000u);
  return (wVolta == 1 ? q.darker(140) : q.lighter(140)).rgba();
}

namespace {

const QColor cTexto(0x40, 0x40, 0x40);
const QColor cGrade(0xD9, 0xD9, 0xD9);
const QColor cEixo(0xB3, 0xB3, 0xB3);

QFont Fonte(double wTamanho, bool wNegrito) {
  QFont f(Familia_Render(QStringLiteral("Calibri")));
  f.setPointSizeF(wTamanho);
  f.setBold(wNegrito);
  return f;
}

struct TTexto_Grafico {
  QFont Fonte;
  QFontMetricsF M;
  explicit TTexto_Grafico(const QFont &f) : Fonte(f), M(f, &Dispositivo_Medida()) {}
  double Largura(const QString &t) const { return M.horizontalAdvance(t); }
  double Altura() const { return M.height(); }
};

// The colour of a series (fill for bars, areas and slices, line for lines).
QColor Cor_Serie(const TGrafico &g, size_t s, const std::vector<uint32_t> &wTema) {
  const TSerie_Grafico &x = g.wSeries[s];
  const std::optional<uint32_t> c = g.wTipo == TTipo_Grafico::Linhas ? (x.wLinha ? x.wLinha : x.wPreenchimento)
                                                                     : (x.wPreenchimento ? x.wPreenchimento : x.wLinha);
  return Qcor(c.value_or(Cor_Paleta(s, wTema)));
}

QColor Cor_Ponto(const TGrafico &g, size_t s, size_t i, const std::vector<uint32_t> &wTema) {
  for (const auto &[k, c] : g.wSeries[s].wCores_Pontos)
    if (k == i) return Qcor(c);
  if (g.wVariar_Cores && (g.wSeries.size() == 1 || Circular(g))) return Qcor(Cor_Paleta(i, wTema));
  return Cor_Serie(g, s, wTema);
}

// The marker drawn at a line's points: the part's symbol, or the cycle spreadsheet programs use.
TMarcador_Grafico Marcador(const TGrafico &g, size_t s) {
  const TMarcador_Grafico m = g.wSeries[s].wMarcador;
  if (m != TMarcador_Grafico::Automatico) return m;
  if (!g.wMarcadores) return TMarcador_Grafico::Nenhum;
  static const TMarcador_Grafico cCiclo[] = {
      TMarcador_Grafico::Losango, TMarcador_Grafico::Quadrado, TMarcador_Grafico::Triangulo, TMarcador_Grafico::X,
      TMarcador_Grafico::Estrela, TMarcador_Grafico::Circulo,  TMarcador_Grafico::Mais,      TMarcador_Grafico::Traco};
  return cCiclo[s % 8];
}

void Desenhar_Marcador(QPainter &p, TMarcador_Grafico m, QPointF c, double t, const QColor &wCor) {
  if (m == TMarcador_Grafico::Nenhum) return;
  const double r = t / 2;
  p.setPen(QPen(wCor, 0.75));
  p.setBrush(wCor);
  switch (m) {
    case TMarcador_Grafico::Circulo:
      p.drawEllipse(c, r, r);
      break;
    case TMarcador_Grafico::Quadrado:
      p.drawRect(QRectF(c.x() - r, c.y() - r, t, t));
      break;
    case TMarcador_Grafico::Losango:
      p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
      break;
    case TMarcador_Grafico::Triangulo:
      p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, r), c + QPointF(-r, r)}));
      break;
    case TMarcador_Grafico::Traco:
      p.drawRect(QRectF(c.x() - r, c.y() - t / 10, t, t / 5));
      break;
    default: {  // x, star, plus: strokes
      p.setPen(QPen(wCor, 1.25));
      if (m != TMarcador_Grafico::Mais) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
      }
      if (m != TMarcador_Grafico::X) {
        p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
      }
    }
  }
}

struct TEntrada_Legenda {
  QString Texto;
  QColor Cor;
  TMarcador_Grafico Marcador = TMarcador_Grafico::Nenhum;
  bool Linha = false;
};

std::vector<TEntrada_Legenda> Entradas_Legenda(const TGrafico &g, const std::vector<uint32_t> &wTema) {
  std::vector<TEntrada_Legenda> v;
  if (g.wSeries.empty()) return v;
  if (Circular(g) || (g.wVariar_Cores && g.wSeries.size() == 1 && g.wTipo == TTipo_Grafico::Barras)) {
    const TSerie_Grafico &s = g.wSeries[0];
    const size_t n = std::max(s.wCategorias.size(), s.wValores.size());
    for (size_t i = 0; i < n; ++i)
      v.push_back({i < s.wCategorias.size() ? s.wCategorias[i] : QString::number(i + 1), Cor_Ponto(g, 0, i, wTema)});
    return v;
  }
  for (size_t s = 0; s < g.wSeries.size(); ++s) {
    TEntrada_Legenda e{g.wSeries[s].wNome.isEmpty() ? QStringLiteral("Série%1").arg(s + 1) : g.wSeries[s].wNome,
                       Cor_Serie(g, s, wTema)};
    if (g.wTipo == TTipo_Grafico::Linhas) {
      e.Linha = true;
      e.Marcador = Marcador(g, s);
    }
    v.push_back(e);
  }
  // stacked columns list their series from the top of the stack down, beside it
  const bool wAo_Lado = g.wLegenda == TPosicao_Legenda::Direita || g.wLegenda == TPosicao_Legenda::Esquerda;
  if (wAo_Lado && g.wTipo == TTipo_Grafico::Barras && !g.wHorizontal &&
      g.wAgrupamento != TAgrupamento_Grafico::Lado_A_Lado)
    std::reverse(v.begin(), v.end());
  return v;
}

// Draws the legend inside wEspaco on its side and answers the room it took from the plot.
QRectF Legenda(QPainter &p, const TGrafico &g, QRectF wResto, const std::vector<uint32_t> &wTema, bool wDesenhar) {
  if (g.wLegenda == TPosicao_Legenda::Nenhuma) return wResto;
  const std::vector<TEntrada_Legenda> v = Entradas_Legenda(g, wTema);
  if (v.empty()) return wResto;
  const TTexto_Grafico t(Fonte(10, false));
  const double wChave = 12, wAlt = t.Altura() + 1;
  double wMaior = 0;
  for (const TEntrada_Legenda &e : v) wMaior = std::max(wMaior, t.Largura(e.Texto));
  const double wItem = wChave + 4 + wMaior;
  const bool wVertical = g.wLegenda == TPosicao_Legenda::Direita || g.wLegenda == TPosicao_Legenda::Esquerda;
  std::vector<QPointF> wPos;
  if (wVertical) {
    const double w = std::min(wItem, wResto.width() / 3), h = wAlt * double(v.size());
    const double x = g.wLegenda == TPosicao_Legenda::Direita ? wResto.right() - w : wResto.left();
    const double y = wResto.center().y() - h / 2;
    for (size_t i = 0; i < v.size(); ++i) wPos.emplace_back(x, y + wAlt * double(i));
    if (g.wLegenda == TPosicao_Legenda::Direita)
      wResto.setRight(x - 6);
    else
      wResto.setLeft(x + w + 6);
  } else {
    // a row per as many entries as fit across
    const double wLargura = wItem + 10;
    const size_t wPor_Linha = std::max<size_t>(1, size_t(wResto.width() / wLargura));
    const size_t wLinhas = (v.size() + wPor_Linha - 1) / wPor_Linha;
    const double h = wAlt * double(wLinhas);
    const double y = g.wLegenda == TPosicao_Legenda::Abaixo ? wResto.bottom() - h : wResto.top();
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t l = i / wPor_Linha, n = std::min(wPor_Linha, v.size() - l * wPor_Linha);
      const double x0 = wResto.center().x() - wLargura * double(n) / 2 + 5;
      wPos.emplace_back(x0 + wLargura * double(i % wPor_Linha), y + wAlt * double(l));
    }
    if (g.wLegenda == TPosicao_Legenda::Abaixo)
      wResto.setBottom(y - 4);
    else
      wResto.setTop(y + h + 4);
  }
  if (!wDesenhar) return wResto;
  p.setFont(t.Fonte);
  for (size_t i = 0; i < v.size(); ++i) {
    const TEntrada_Legenda &e = v[i];
    const QPointF o = wPos[i];
    const double cy = o.y() + wAlt / 2;
    if (e.Linha) {
      p.setPen(QPen(e.Cor, 2));
      p.drawLine(QPointF(o.x(), cy), QPointF(o.x() + wChave, cy));
      Desenhar_Marcador(p, e.Marcador, QPointF(o.x() + wChave / 2, cy), 5, e.Cor);
    } else {
      p.fillRect(QRectF(o.x() + 3, cy - 3, 6, 6), e.Cor);
    }
    p.setPen(cTexto);
    p.drawText(QRectF(o.x() + wChave + 4, o.y(), wMaior + 2, wAlt), Qt::AlignLeft | Qt::AlignVCenter, e.Texto);
  }
  return wResto;
}

QString Rotulo_Valor(double v, const QString &wFormato, const TRegional_Formato &r) {
  if (wFormato.isEmpty() || wFormato.compare(u"General", Qt::CaseInsensitive) == 0) return Formatar_Geral(v, r, 9);
  return TFormato_Numero(wFormato).Formatar(TValor_Formato::De_Numero(v), r).Texto;
}

// The data label of point i of series s: its category and its value (or share of the pie), as the series
// asks; empty when it shows none.
QString Texto_Rotulo(const TGrafico &g, size_t s, size_t i, std::optional<double> wParte, const TRegional_Formato &r) {
  const TSerie_Grafico &x = g.wSeries[s];
  QStringList t;
  if (x.wRotulo_Categoria && i < x.wCategorias.size()) t << x.wCategorias[i];
  if (x.wRotulo_Valor && i < x.wValores.size() && x.wValores[i])
    t << Rotulo_Valor(*x.wValores[i], x.wFormato_Rotulo.isEmpty() ? x.wFormato : x.wFormato_Rotulo, r);
  if (x.wRotulo_Percentual && wParte) t << Rotulo_Valor(*wParte, QStringLiteral("0%"), r);
  return t.join(QStringLiteral("; "));
}

void Pizza(QPainter &p, const TGrafico &g, const QRectF &wArea, const TRegional_Formato &wRegional,
           const std::vector<uint32_t> &wTema) {
  if (g.wSeries.empty()) return;
  const double d = std::max(0.0, std::min(wArea.width(), wArea.height()) - 4);
  if (d <= 0) return;
  const QRectF c(wArea.center().x() - d / 2, wArea.center().y() - d / 2, d, d);
  const std::vector<TFatia> f = Fatias_Pizza(g.wSeries[0].wValores, g.wPrimeiro_Angulo);
  QPainterPath wFuro;
  if (g.wTipo == TTipo_Grafico::Rosca) {
    const double h = d * g.wFuro / 100;
    wFuro.addEllipse(QRectF(c.center().x() - h / 2, c.center().y() - h / 2, h, h));
  }
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].Extensao <= 0) continue;
    QPainterPath s;
    s.moveTo(c.center());
    // Qt counts degrees counter-clockwise from three o'clock
    s.arcTo(c, 90 - f[i].Inicio, -f[i].Extensao);
    s.closeSubpath();
    if (!wFuro.isEmpty()) s = s.subtracted(wFuro);
    p.setPen(QPen(Qt::white, 0.75));
    p.setBrush(Cor_Ponto(g, 0, i, wTema));
    p.drawPath(s);
  }
  // labels inside each slice, two thirds out (the middle of a doughnut's ring)
  const TTexto_Grafico t(Fonte(9, false));
  p.setFont(t.Fonte);
  p.setPen(cTexto);
  const double wRaio = d / 2 * (g.wTipo == TTipo_Grafico::Rosca ? (1 + g.wFuro / 100) / 2 : 0.65);
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].Extensao <= 0) continue;
    const QString x = Texto_Rotulo(g, 0, i, f[i].Extensao / 360, wRegional);
    if (x.isEmpty()) continue;
    const double a = (f[i].Inicio + f[i].Extensao / 2) * M_PI / 180;
    const QPointF q = c.center() + QPointF(std::sin(a), -std::cos(a)) * wRaio;
    const double w = t.Largura(x) + 2;
    p.drawText(QRectF(q.x() - w / 2, q.y() - t.Altura() / 2, w, t.Altura()), Qt::AlignCenter, x);
  }
}

// Where the axes, their labels and the series go: the value scale, the labels of both axes, the plot
// area left once the titles and labels have their room, and the positions along each axis.
struct TPlano_Eixos {
  bool h = false;  // horizontal bars: the values run across, the categories up
  TTexto_Grafico t{Fonte(10, false)};
  TTexto_Grafico wT_Titulo{Fonte(10, true)};
  size_t n = 0;
  QStringList wCategorias;
  bool wRotulos_Valores = false, wRotulos_Categorias = false;
  TEscala_Eixo e;
  int wPassos = 0;
  QStringList wRotulos;
  double wLargura_Valores = 0, wLargura_Categorias = 0;
  QString wTitulo_Vertical, wTitulo_Horizontal;
  bool wGirar = false;  // category labels turned 45 degrees
  QRectF r0, wArea;     // the area given, and the plot inside it
  bool wArestas = false;
  double wFaixa = 0;
  // the position of a value along the value axis
  double Pos(double v) const {
    const double s = std::clamp((v - e.Minimo) / (e.Maximo - e.Minimo), -0.05, 1.05);
    return h ? wArea.left() + s * wArea.width() : wArea.bottom() - s * wArea.height();
  }
  // the position of a category along the category axis: its centre, or its edge for areas and lines
  // drawn on the edges
  double Centro(size_t i) const {
    const double d = wArestas && n > 1 ? wFaixa * double(i) : wFaixa * (double(i) + 0.5);
    return h ? wArea.bottom() - d : wArea.left() + d;
  }
};

// Category labels: those of the first series that has categories; else 1, 2, 3...
QStringList Rotulos_Categorias(const TGrafico &g, size_t n) {
  QStringList wCategorias;
  for (const TSerie_Grafico &s : g.wSeries)
    if (!s.wCategorias.empty()) {
      for (const QString &c : s.wCategorias) wCategorias << c;
      break;
    }
  while (size_t(wCategorias.size()) < n) wCategorias << QString::number(wCategorias.size() + 1);
  return wCategorias;
}

// The value scale and its labels, with as many intervals as leave room for the labels along the axis.
void Escala_Valores(TPlano_Eixos &x, const TGrafico &g, const TRegional_Formato &wRegional) {
  const TEixo_Grafico &ev = g.wEixo_Valores;
  QString wFormato = ev.wFormato;
  if (wFormato.isEmpty() && g.wAgrupamento == TAgrupamento_Grafico::Cem_Por_Cento) wFormato = QStringLiteral("0%");
  if (wFormato.isEmpty() && !g.wSeries.empty()) wFormato = g.wSeries[0].wFormato;
  auto [wMenor, wMaior] = Extremos_Valores(g);
  // bars and areas rise from zero, so their axis holds it whatever the values (lines need not)
  if (g.wTipo == TTipo_Grafico::Barras || g.wTipo == TTipo_Grafico::Area) {
    wMenor = std::min(wMenor, 0.0);
    wMaior = std::max(wMaior, 0.0);
  }
  const double wEspaco_Valores = x.h ? x.wArea.width() : x.wArea.height();
  const int wMax = std::clamp(int(wEspaco_Valores / (x.h ? x.t.Altura() * 3 : x.t.Altura() * 1.5)), 2, 7);
  x.e = Escala_Eixo(wMenor, wMaior, ev, wMax);
  x.wPassos = int(std::round((x.e.Maximo - x.e.Minimo) / x.e.Unidade));
  for (int k = 0; k <= x.wPassos && k <= 1000; ++k) {
    x.wRotulos << Rotulo_Valor(x.e.Minimo + x.e.Unidade * k, wFormato, wRegional);
    x.wLargura_Valores = std::max(x.wLargura_Valores, x.t.Largura(x.wRotulos.back()));
  }
}

// Takes the room of the axis titles and labels from the plot area.
void Reservar_Margens(TPlano_Eixos &x, const TGrafico &g) {
  QRectF &wArea = x.wArea;
  const TTexto_Grafico &t = x.t;
  if (!x.wTitulo_Vertical.isEmpty()) wArea.setLeft(wArea.left() + x.wT_Titulo.Altura() + 3);
  if (!x.wTitulo_Horizontal.isEmpty()) wArea.setBottom(wArea.bottom() - x.wT_Titulo.Altura() - 3);
  for (const QString &c : x.wCategorias) x.wLargura_Categorias = std::max(x.wLargura_Categorias, t.Largura(c));
  if (x.h) {
    if (x.wRotulos_Categorias) wArea.setLeft(wArea.left() + std::min(x.wLargura_Categorias, wArea.width() / 3) + 4);
    if (x.wRotulos_Valores) wArea.setBottom(wArea.bottom() - t.Altura() - 2);
    wArea.setRight(wArea.right() - t.Largura(x.wRotulos.isEmpty() ? QString() : x.wRotulos.back()) / 2);
    return;
  }
  if (x.wRotulos_Valores) wArea.setLeft(wArea.left() + x.wLargura_Valores + 4);
  if (x.wRotulos_Categorias) {
    // labels wider than their slot are turned 45 degrees
    const bool wNas_Arestas = g.wTipo == TTipo_Grafico::Area && !g.wEntre_Categorias.value_or(false) && x.n > 1;
    const double wFaixa = x.n ? (wArea.width() / double(wNas_Arestas ? x.n - 1 : x.n)) : wArea.width();
    x.wGirar = x.wLargura_Categorias > wFaixa - 2;
    const double a = x.wGirar ? std::min(x.wLargura_Categorias * M_SQRT1_2 + t.Altura() * M_SQRT1_2, wArea.height() / 2)
                              : t.Altura();
    wArea.setBottom(wArea.bottom() - a - 2);
  }
  wArea.setTop(wArea.top() + t.Altura() / 2);
  // labels centred on the plot's edges (areas) need half their width beyond them
  if (x.wRotulos_Categorias && !x.wGirar && g.wTipo == TTipo_Grafico::Area && !g.wEntre_Categorias.value_or(false) &&
      x.n > 1) {
    wArea.setRight(wArea.right() - t.Largura(x.wCategorias.back()) / 2);
    wArea.setLeft(std::max(wArea.left(), x.r0.left() + t.Largura(x.wCategorias.front()) / 2));
  }
}

// The plan of a chart with axes in wArea; nothing when too little of the area is left for the plot.
std::optional<TPlano_Eixos> Planejar_Eixos(const TGrafico &g, const QRectF &wArea, const TRegional_Formato &wRegional) {
  TPlano_Eixos x;
  const TEixo_Grafico &ev = g.wEixo_Valores, &ec = g.wEixo_Categorias;
  x.h = g.wHorizontal && g.wTipo == TTipo_Grafico::Barras;
  x.r0 = x.wArea = wArea;
  x.n = Quantidade_Categorias(g);
  x.wCategorias = Rotulos_Categorias(g, x.n);
  x.wRotulos_Valores = !ev.wOculto && !ev.wSem_Rotulos;
  x.wRotulos_Categorias = !ec.wOculto && !ec.wSem_Rotulos;
  Escala_Valores(x, g, wRegional);
  x.wTitulo_Vertical = x.h ? ec.wTitulo : ev.wTitulo;
  x.wTitulo_Horizontal = x.h ? ev.wTitulo : ec.wTitulo;
  Reservar_Margens(x, g);
  if (x.wArea.width() <= 4 || x.wArea.height() <= 4) return std::nullopt;
  x.wArestas = g.wTipo == TTipo_Grafico::Area ? !g.wEntre_Categorias.value_or(false)
                                              : (g.wTipo == TTipo_Grafico::Linhas && g.wEntre_Categorias == false);
  const double wComprimento = x.h ? x.wArea.height() : x.wArea.width();
  x.wFaixa = x.n ? wComprimento / double(x.wArestas && x.n > 1 ? x.n - 1 : x.n) : wComprimento;
  return x;
}

// The gridlines and the value labels.
void Desenhar_Grade_Valores(QPainter &p, const TPlano_Eixos &x, const TEixo_Grafico &ev) {
  const QRectF &wArea = x.wArea;
  const TTexto_Grafico &t = x.t;
  p.setFont(t.Fonte);
  for (int k = 0; k <= x.wPassos && k <= 1000; ++k) {
    const double v = x.Pos(x.e.Minimo + x.e.Unidade * k);
    if (ev.wGrade_Principal && !ev.wOculto) {
      p.setPen(QPen(cGrade, 0.75));
      if (x.h)
        p.drawLine(QPointF(v, wArea.top()), QPointF(v, wArea.bottom()));
      else
        p.drawLine(QPointF(wArea.left(), v), QPointF(wArea.right(), v));
    }
    if (!x.wRotulos_Valores) continue;
    p.setPen(cTexto);
    if (x.h)
      p.drawText(QRectF(v - 40, wArea.bottom() + 2, 80, t.Altura()), Qt::AlignHCenter | Qt::AlignTop, x.wRotulos[k]);
    else
      p.drawText(
          QRectF(wArea.left() - 4 - x.wLargura_Valores - 2, v - t.Altura() / 2, x.wLargura_Valores + 2, t.Altura()),
          Qt::AlignRight | Qt::AlignVCenter, x.wRotulos[k]);
  }
}

// The category labels, turned 45 degrees when wider than their slot.
void Desenhar_Rotulos_Categorias(QPainter &p, const TPlano_Eixos &x) {
  if (!x.wRotulos_Categorias) return;
  const QRectF &wArea = x.wArea;
  const TTexto_Grafico &t = x.t;
  p.setPen(cTexto);
  for (size_t i = 0; i < x.n; ++i) {
    const QString &c = x.wCategorias[qsizetype(i)];
    const double m = x.Centro(i);
    if (x.h) {
      p.drawText(QRectF(wArea.left() - 4 - wArea.width(), m - t.Altura() / 2, wArea.width(), t.Altura()),
                 Qt::AlignRight | Qt::AlignVCenter, c);
    } else if (x.wGirar) {
      p.save();
      p.translate(m + t.Altura() * 0.3, wArea.bottom() + 3);
      p.rotate(-45);
      p.drawText(QRectF(-t.Largura(c) - 2, -t.Altura(), t.Largura(c) + 2, t.Altura()), Qt::AlignRight | Qt::AlignBottom,
                 c);
      p.restore();
    } else {
      p.drawText(QRectF(m - x.wFaixa / 2 - 20, wArea.bottom() + 2, x.wFaixa + 40, t.Altura()),
                 Qt::AlignHCenter | Qt::AlignTop, c);
    }
  }
}

// The axis titles: the vertical one turned, beside the labels; the horizontal one below them.
void Desenhar_Titulos_Eixos(QPainter &p, const TPlano_Eixos &x) {
  const QRectF &wArea = x.wArea;
  const TTexto_Grafico &t = x.t, &wT_Titulo = x.wT_Titulo;
  p.setFont(wT_Titulo.Fonte);
  p.setPen(cTexto);
  if (!x.wTitulo_Vertical.isEmpty()) {
    p.save();
    p.translate(wArea.left() - (x.wRotulos_Valores && !x.h ? x.wLargura_Valores + 6 : 4) -
                    (x.h ? x.wLargura_Categorias + 4 : 0),
                wArea.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-wArea.height() / 2, -wT_Titulo.Altura(), wArea.height(), wT_Titulo.Altura()), Qt::AlignCenter,
               x.wTitulo_Vertical);
    p.restore();
  }
  if (!x.wTitulo_Horizontal.isEmpty())
    p.drawText(QRectF(wArea.left(),
                      wArea.bottom() + (x.wRotulos_Categorias || x.h ? t.Altura() : 0) +
                          (x.wGirar ? x.wLargura_Categorias * M_SQRT1_2 : 0) + 3,
                      wArea.width(), wT_Titulo.Altura()),
               Qt::AlignCenter, x.wTitulo_Horizontal);
}

void Desenhar_Barras(QPainter &p, const TGrafico &g, const TPlano_Eixos &x, const std::vector<uint32_t> &wTema) {
  const auto r = Retangulos_Barras(g, x.e, x.wArea);
  for (size_t s = 0; s < r.size(); ++s)
    for (size_t i = 0; i < r[s].size(); ++i) {
      if (r[s][i].isEmpty() && r[s][i].width() <= 0 && r[s][i].height() <= 0) continue;
      if (g.wSeries[s].wSem_Preenchimento) continue;
      p.fillRect(r[s][i], Cor_Ponto(g, s, i, wTema));
      if (g.wSeries[s].wLinha && !g.wSeries[s].wSem_Linha) {
        p.setPen(QPen(Qcor(*g.wSeries[s].wLinha), std::max(0.5, g.wSeries[s].wLargura_Linha)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r[s][i]);
      }
    }
}

void Desenhar_Areas(QPainter &p, const TGrafico &g, const TPlano_Eixos &x, const std::vector<uint32_t> &wTema) {
  const bool h = x.h;
  // the first series in front, as the spreadsheet programs draw standard areas
  for (size_t s = g.wSeries.size(); s-- > 0;) {
    QPolygonF wTopo, wBase;
    for (size_t i = 0; i < x.n; ++i) {
      const auto [a, b] = Pilha(g, s, i);
      wTopo << (h ? QPointF(x.Pos(b), x.Centro(i)) : QPointF(x.Centro(i), x.Pos(b)));
      wBase << (h ? QPointF(x.Pos(a), x.Centro(i)) : QPointF(x.Centro(i), x.Pos(a)));
    }
    if (Empilhado(g) ? false : true)
      for (QPointF &q : wBase)
        q = h ? QPointF(x.Pos(std::clamp(0.0, x.e.Minimo, x.e.Maximo)), q.y())
              : QPointF(q.x(), x.Pos(std::clamp(0.0, x.e.Minimo, x.e.Maximo)));
    std::reverse(wBase.begin(), wBase.end());
    p.setPen(Qt::NoPen);
    p.setBrush(Cor_Serie(g, s, wTema));
    p.drawPolygon(wTopo + wBase);
  }
}

// Lines with their markers; a point without a value is a gap, as the part's blanks are shown.
void Desenhar_Linhas(QPainter &p, const TGrafico &g, const TPlano_Eixos &x, const std::vector<uint32_t> &wTema) {
  for (size_t s = 0; s < g.wSeries.size(); ++s) {
    const TSerie_Grafico &wSerie = g.wSeries[s];
    const QColor c = Cor_Serie(g, s, wTema);
    QPainterPath l;
    std::vector<QPointF> wPontos;
    bool wNovo = true;
    for (size_t i = 0; i < x.n; ++i) {
      if (!Valor(g, s, i)) {
        wNovo = true;
        continue;
      }
      const QPointF q(x.Centro(i), x.Pos(Pilha(g, s, i).second));
      if (wNovo)
        l.moveTo(q);
      else
        l.lineTo(q);
      wNovo = false;
      wPontos.push_back(q);
    }
    if (!wSerie.wSem_Linha) {
      p.setPen(
          QPen(c, wSerie.wLargura_Linha > 0 ? wSerie.wLargura_Linha : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(l);
    }
    const TMarcador_Grafico m = Marcador(g, s);
    for (const QPointF &q : wPontos) Desenhar_Marcador(p, m, q, wSerie.wTamanho_Marcador, c);
  }
}

// The series, clipped to the plot.
void Desenhar_Series(QPainter &p, const TGrafico &g, const TPlano_Eixos &x, const std::vector<uint32_t> &wTema) {
  p.save();
  // lines and their markers may reach past the plot by half a marker (a point on the axis's maximum)
  double wFolga = 1;
  if (g.wTipo == TTipo_Grafico::Linhas)
    for (const TSerie_Grafico &s : g.wSeries) wFolga = std::max({wFolga, s.wTamanho_Marcador, s.wLargura_Linha});
  p.setClipRect(x.wArea.adjusted(-wFolga, -wFolga, wFolga, wFolga), Qt::IntersectClip);
  if (g.wTipo == TTipo_Grafico::Barras)
    Desenhar_Barras(p, g, x, wTema);
  else if (g.wTipo == TTipo_Grafico::Area)
    Desenhar_Areas(p, g, x, wTema);
  else
    Desenhar_Linhas(p, g, x, wTema);
  p.restore();
}

// Where a bar's data label goes: beyond the end of the bar (inside a stacked one), and just inside the
// end when there is no room beyond it.
QRectF Lugar_Rotulo_Barra(const TGrafico &g, const TPlano_Eixos &x, const QRectF &b, double w, double a,
                          bool wNegativo) {
  QRectF q;
  if (Empilhado(g))
    q = QRectF(b.center().x() - w / 2, b.center().y() - a / 2, w, a);
  else if (x.h)
    q = wNegativo ? QRectF(b.left() - w - 2, b.center().y() - a / 2, w, a)
                  : QRectF(b.right() + 2, b.center().y() - a / 2, w, a);
  else
    q = wNegativo ? QRectF(b.center().x() - w / 2, b.bottom() + 1, w, a)
                  : QRectF(b.center().x() - w / 2, b.top() - a - 1, w, a);
  if (!Empilhado(g) && x.h && (q.left() < x.wArea.left() || q.right() > x.r0.right()))
    q.moveLeft(wNegativo ? b.left() + 2 : b.right() - w - 2);
  if (!Empilhado(g) && !x.h && (q.top() < x.r0.top() || q.bottom() > x.wArea.bottom() + a))
    q.moveTop(wNegativo ? b.bottom() - a - 1 : b.top() + 1);
  return q;
}

// The data labels: at the bars' ends, above a line's points; areas have none.
void Desenhar_Rotulos_Dados(QPainter &p, const TGrafico &g, const TPlano_Eixos &x, const TRegional_Formato &wRegional) {
  const TTexto_Grafico wT_Rotulo(Fonte(9, false));
  p.setFont(wT_Rotulo.Fonte);
  p.setPen(cTexto);
  const auto wBarras =
      g.wTipo == TTipo_Grafico::Barras ? Retangulos_Barras(g, x.e, x.wArea) : std::vector<std::vector<QRectF>>();
  for (size_t s = 0; s < g.wSeries.size() && g.wTipo != TTipo_Grafico::Area; ++s)
    for (size_t i = 0; i < x.n; ++i) {
      if (!Valor(g, s, i)) continue;
      const QString wTexto = Texto_Rotulo(g, s, i, std::nullopt, wRegional);
      if (wTexto.isEmpty()) continue;
      const double w = wT_Rotulo.Largura(wTexto) + 2, a = wT_Rotulo.Altura();
      QRectF q;
      if (g.wTipo == TTipo_Grafico::Barras) {
        q = Lugar_Rotulo_Barra(g, x, wBarras[s][i], w, a, *Valor(g, s, i) < 0);
      } else {
        const QPointF c(x.Centro(i), x.Pos(Pilha(g, s, i).second));
        q = QRectF(c.x() - w / 2, c.y() - g.wSeries[s].wTamanho_Marcador / 2 - a - 1, w, a);
      }
      p.drawText(q, Qt::AlignCenter, wTexto);
    }
}

// The axis lines, over the series: the category axis at zero, the value axis on the plot's edge.
void Desenhar_Linhas_Eixos(QPainter &p, const TGrafico &g, const TPlano_Eixos &x) {
  const QRectF &wArea = x.wArea;
  p.setPen(QPen(cEixo, 0.75));
  if (!g.wEixo_Categorias.wOculto) {
    const double z = x.Pos(std::clamp(0.0, x.e.Minimo, x.e.Maximo));
    if (x.h)
      p.drawLine(QPointF(z, wArea.top()), QPointF(z, wArea.bottom()));
    else
      p.drawLine(QPointF(wArea.left(), z), QPointF(wArea.right(), z));
  }
  if (!g.wEixo_Valores.wOculto) {
    if (x.h)
      p.drawLine(wArea.bottomLeft(), wArea.bottomRight());
    else
      p.drawLine(wArea.topLeft(), wArea.bottomLeft());
  }
}

void Eixos_E_Series(QPainter &p, const TGrafico &g, const QRectF &wArea, const TRegional_Formato &wRegional,
                    const std::vector<uint32_t> &wTema) {
  const std::optional<TPlano_Eixos> x = Planejar_Eixos(g, wArea, wRegional);
  if (!x) return;
  Desenhar_Grade_Valores(p, *x, g.wEixo_Valores);
  Desenhar_Rotulos_Categorias(p, *x);
  Desenhar_Titulos_Eixos(p, *x);
  Desenhar_Series(p, g, *x, wTema);
  Desenhar_Rotulos_Dados(p, g, *x, wRegional);
  Desenhar_Linhas_Eixos(p, g, *x);
}

}  // namespace

void Desenhar_Grafico(QPainter &p, const QRectF &r, const TGrafico &g, const TRegional_Formato &wRegional,
                      const std::vector<uint32_t> &wTema) {
  if (r.width() < 8 || r.height() < 8) return;
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(cGrade, 0.75));
  p.setBrush(Qt::white);
  p.drawRect(r.adjusted(0.375, 0.375, -0.375, -0.375));
  QRectF wResto = r.adjusted(cMargem, cMargem, -cMargem, -cMargem);
  if (g.wTem_Titulo && !g.wTitulo.isEmpty()) {
    const TTexto_Grafico t(Fonte(14, true));
    const int wLinhas = int(g.wTitulo.count(u'\n')) + 1;
    p.setFont(t.Fonte);
    p.setPen(cTexto);
    p.drawText(QRectF(wResto.left(), wResto.top(), wResto.width(), t.Altura() * wLinhas),
               Qt::AlignHCenter | Qt::AlignTop, g.wTitulo);
    wResto.setTop(wResto.top() + t.Altura() * wLinhas + 4);
  }
  wResto = Legenda(p, g, wResto, wTema, true);
  if (wResto.width() > 4 && wResto.height() > 4) {
    if (Circular(g))
      Pizza(p, g, wResto, wRegional, wTema);
    else
      Eixos_E_Series(p, g, wResto, wRegional, wTema);
  }
  p.restore();
}

}  // namespace wb::render
