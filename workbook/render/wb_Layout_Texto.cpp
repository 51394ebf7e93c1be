#include "workbook/render/wb_Layout_Texto.h"

#include <QPainter>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <optional>

#include "workbook/render/wb_Escritor_Pdf.h"
#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Fonte_Rapida.h"
#include "workbook/render/wb_Texto_Rico_Render.h"

namespace wb::render {

namespace {

// Greedy word wrap into lines no wider than w.
template <class L>
QStringList Quebrar_Linhas(const QString &t, L &&wLargura, double w) {
  QStringList r;
  for (const QString &wParagrafo : t.split(u'\n')) {
    QString wLinha;
    for (const QString &wPalavra : wParagrafo.split(u' ')) {
      const QString c = wLinha.isEmpty() ? wPalavra : wLinha + u' ' + wPalavra;
      if (wLinha.isEmpty() || wLargura(c) <= w) {
        wLinha = c;
        continue;
      }
      r << wLinha;
      wLinha = wPalavra;
    }
    // a single word wider than the cell is cut by characters
    if (wLinha.size() > 1 && wLargura(wLinha) > w) {
      qsizetype wInicio = 0;
      double a = 0;
      for (qsizetype n = 0; n < wLinha.size(); ++n) {
        const double c = wLargura(QString(wLinha[n]));
        if (n > wInicio && a + c > w) {
          r << wLinha.mid(wInicio, n - wInicio);
          wInicio = n;
          a = 0;
        }
        a += c;
      }
      wLinha = wLinha.mid(wInicio);
    }
    r << wLinha;
  }
  return r;
}

template <class L>
QString Juntar(const L &wLinhas, QStringView wSeparador) {
  if (wLinhas.size() == 1) return wLinhas[0];
  QString r;
  for (qsizetype i = 0; i < wLinhas.size(); ++i) {
    if (i) r += wSeparador;
    r += wLinhas[i];
  }
  return r;
}

}  // namespace

QRectF Limite_Transbordo(const TVizinhos &z, THorizontal h, const QRectF &wCelula, double wLargura,
                         double wDisponivel) {
  QRectF wLimite = wCelula;
  auto wEstender = [&](int wPasso) {
    uint32_t k = z.Coluna;
    double wGanho = 0;
    while (wLargura > wDisponivel + wGanho) {
      const uint32_t n = k + wPasso;
      if (n < z.Primeira || n > z.Ultima || !z.Vazia(n)) break;
      k = n;
      wGanho += z.Largura(n);
    }
    return k;
  };
  if (h == THorizontal::Esquerda || h == THorizontal::Justificar) {
    wLimite.setRight(z.X(wEstender(+1) + 1));
  } else if (h == THorizontal::Direita) {
    wLimite.setLeft(z.X(wEstender(-1)));
  } else {
    const double wFalta = (wLargura - wDisponivel) / 2;
    uint32_t e = z.Coluna, d = z.Coluna;
    double ge = 0, gd = 0;
    while (ge < wFalta && e > z.Primeira && z.Vazia(e - 1)) ge += z.Largura(--e);
    while (gd < wFalta && d < z.Ultima && z.Vazia(d + 1)) gd += z.Largura(++d);
    wLimite.setLeft(z.X(e));
    wLimite.setRight(z.X(d + 1));
  }
  return wLimite;
}

TLayout_Texto Dispor_Texto(const TValor_Formato &v, const TEstilo_Render &s, const QRectF &wCelula, bool wMesclada,
                           const TVizinhos *wVizinhos, const TRegional_Formato &wRegional) {
  TLayout_Texto wLayout;
  Dispor_Texto(v, s, wCelula, wMesclada, wVizinhos, wRegional, wLayout);
  return wLayout;
}

namespace {

// Widths in the cell's font, or in that font shrunk to fit the cell.
struct TMedida_Texto {
  const TEstilo_Render &S;
  QFont Fonte;
  TFonte_Rapida *Rapida;
  TMedidas_Fonte M;
  std::optional<QFontMetricsF> Reduzida;

  // a text measured by Lembrar (its characters, shared by its copies) and its width: a number is measured
  // to see whether it fits, then again as the line it makes
  mutable QString wLembrado;
  mutable double wLargura_Lembrada = 0;

  explicit TMedida_Texto(const TEstilo_Render &s) : S(s), Fonte(s.Fonte), Rapida(s.Rapida), M(s.Medidas) {}
  double operator()(const QString &x) const {
    if (!x.isEmpty() && x.constData() == wLembrado.constData() && x.size() == wLembrado.size())
      return wLargura_Lembrada;
    return Rapida ? Rapida->Largura(x) : (Reduzida ? *Reduzida : S.Metricas).horizontalAdvance(x);
  }
  // The width of x, remembered for x and its copies.
  double Lembrar(const QString &x) const {
    const double w = (*this)(x);
    wLembrado = x;
    wLargura_Lembrada = w;
    return w;
  }
  double operator()(QChar c) const { return (*this)(QString(c)); }
  // The font shrunk so that a text of wLargura fits wDisponivel.
  void Reduzir(double wLargura, double wDisponivel) {
    Fonte.setPointSizeF(std::max(1.0, Fonte.pointSizeF() * wDisponivel / wLargura));
    Reduzida.emplace(Fonte, &Dispositivo_Medida());
    M = TMedidas_Fonte::De(*Reduzida);
    Rapida = nullptr;
    wLembrado.clear();
  }
};

// The alignment a value takes: General by its type, centred across and distributed as centred.
THorizontal Alinhamento(THorizontal h, TTipo_Valor wTipo) {
  if (h == THorizontal::Geral)
    h = wTipo == TTipo_Valor::Numero  ? THorizontal::Direita
        : wTipo == TTipo_Valor::Texto ? THorizontal::Esquerda
                                      : THorizontal::Centro;
  if (h == THorizontal::Centro_Continuo || h == THorizontal::Distribuido) h = THorizontal::Centro;
  return h;
}

// A number on one line never spills over: General shows fewer digits, other formats (and General when no
// digits fit) show "#" across the cell.
QString Numero_Na_Celula(const TValor_Formato &v, const TEstilo_Render &s, TTexto_Formatado &t,
                         const TMedida_Texto &wLarg, double wDisponivel, const TRegional_Formato &wRegional) {
  QString x = t.Texto;
  if (!t.Cerquilhas && wLarg.Lembrar(x) > wDisponivel + 0.01 && s.Formato->E_Geral() && !s.Reduzir) {
    t.Cerquilhas = true;
    for (int d = 10; d >= 1; --d) {
      const QString g = Formatar_Geral(v.Numero, wRegional, d);
      if (wLarg(g) <= wDisponivel + 0.01) {
        x = g;
        t.Cerquilhas = false;
        break;
      }
    }
  } else if (!t.Cerquilhas && !s.Reduzir && wLarg(x) > wDisponivel + 0.01) {
    t.Cerquilhas = true;
  }
  if (t.Cerquilhas) {
    const int n = std::max(1, int(wDisponivel / wLarg(u'#')));
    x = QString(n, u'#');
    t.Posicao_Preenchimento = -1;
  }
  return x;
}

// The one line of a text that does not wrap: shrunk to fit, filled with the "*x" character or repeated
// across the cell ("fill" alignment, which then reads as left-aligned).
QString Linha_Unica(const TValor_Formato &v, const TEstilo_Render &s, TTexto_Formatado &t, TMedida_Texto &wLarg,
                    double wDisponivel, THorizontal &h, const TRegional_Formato &wRegional) {
  QString x = t.Texto;
  if (v.Tipo == TTipo_Valor::Numero && s.Rotacao == 0)
    x = Numero_Na_Celula(v, s, t, wLarg, wDisponivel, wRegional);
  else if (t.Cerquilhas)
    x = QString(std::max(1, int(wDisponivel / wLarg(u'#'))), u'#');
  if (s.Reduzir && wLarg(x) > wDisponivel && wDisponivel > 0) wLarg.Reduzir(wLarg(x), wDisponivel);
  if (t.Posicao_Preenchimento >= 0 && !t.Preenchimento.isNull()) {
    // "*x" repeats x over the room the text leaves
    const double wSobra = wDisponivel - wLarg(x);
    const double a = wLarg(t.Preenchimento);
    if (wSobra > 0 && a > 0) x.insert(t.Posicao_Preenchimento, QString(int(wSobra / a), t.Preenchimento));
    h = THorizontal::Esquerda;
  }
  if (h == THorizontal::Preencher) {
    const double a = wLarg(x);
    if (a > 0 && a < wDisponivel) x = x.repeated(int(wDisponivel / a));
    h = THorizontal::Esquerda;
  }
  return x;
}

using TLinhas = QVarLengthArray<QString, 1>;  // most cells have one line: no list to allocate
using TLarguras = QVarLengthArray<double, 1>;

// Rotated text, clipped to its cell: stacked letters (255) one piece each, or the lines joined and turned
// around the centre of the room they take.
template <class P>
void Dispor_Girado(const TEstilo_Render &s, const TLinhas &wLinhas, double wLargura, const TMedida_Texto &wLarg,
                   THorizontal h, const QRectF &wCelula, TLayout_Texto &wLayout, P &&wPeca) {
  const TMedidas_Fonte &wM = wLarg.M;
  wLayout.Cortar = true;
  wLayout.Corte = wCelula;
  if (s.Rotacao == 255) {
    const QString x = Juntar(wLinhas, {});
    double y = wCelula.top() + cMargem_Vertical + wM.Ascendente;
    int n = 0;
    for (QChar ch : x) {
      const double w = wLarg(ch);
      wPeca(QString(ch), QPointF(wCelula.center().x() - w / 2, y), w, n++);
      y += wM.Entrelinha;
    }
    return;
  }
  const double wAngulo = s.Rotacao <= 90 ? s.Rotacao : -(s.Rotacao - 90);
  const double rad = wAngulo * M_PI / 180;
  const double wAltura_Rot = std::fabs(std::sin(rad)) * wLargura + std::fabs(std::cos(rad)) * wM.Altura;
  double cy = wCelula.bottom() - cMargem_Vertical - wAltura_Rot / 2;
  if (s.Vertical == TVertical::Superior) cy = wCelula.top() + cMargem_Vertical + wAltura_Rot / 2;
  if (s.Vertical == TVertical::Centro) cy = wCelula.center().y();
  const double wLargura_Rot = std::fabs(std::cos(rad)) * wLargura + std::fabs(std::sin(rad)) * wM.Altura;
  double cx = wCelula.center().x();
  if (h == THorizontal::Esquerda) cx = wCelula.left() + cMargem_Texto + wLargura_Rot / 2;
  if (h == THorizontal::Direita) cx = wCelula.right() - cMargem_Texto - wLargura_Rot / 2;
  wLayout.Angulo = wAngulo;
  wLayout.Centro = QPointF(cx, cy);
  wPeca(Juntar(wLinhas, u" "), QPointF(-wLargura / 2, (wM.Ascendente - wM.Descendente) / 2), wLargura, 0);
}

// Baseline of the first of lines that take wBloco points of height, by the vertical alignment.
double Primeira_Base(TVertical wVertical, const QRectF &wCelula, double wBloco, const TMedidas_Fonte &wM) {
  switch (wVertical) {
    case TVertical::Superior:
      return wCelula.top() + cMargem_Vertical + wM.Ascendente;
    case TVertical::Centro:
    case TVertical::Justificar:
    case TVertical::Distribuido:
      return wCelula.center().y() - wBloco / 2 + wM.Ascendente;
    default:
      return wCelula.bottom() - cMargem_Vertical - wBloco + wM.Ascendente;
  }
}

// Upright lines placed one under the other by the alignments; those below the cell are left out, as the
// clip would hide them.
template <class P>
void Dispor_Linhas(const TEstilo_Render &s, const TLinhas &wLinhas, const TLarguras &wLarguras, double wLargura,
                   const TMedida_Texto &wLarg, THorizontal h, const QRectF &wCelula, double wRecuo,
                   TLayout_Texto &wLayout, P &&wPeca) {
  const TMedidas_Fonte &wM = wLarg.M;
  const QRectF &wLimite = wLayout.Limite;
  const double wBloco = wM.Altura + (wLinhas.size() - 1) * wM.Entrelinha;
  double y = Primeira_Base(s.Vertical, wCelula, wBloco, wM);
  wLayout.Cortar = wLargura > wLimite.width() - 2 * cMargem_Texto || wBloco > wCelula.height();
  if (wLayout.Cortar)
    wLayout.Corte = wLimite.intersected(QRectF(wLimite.left(), wCelula.top(), wLimite.width(), wCelula.height()));
  int n = 0;
  for (qsizetype i = 0; i < wLinhas.size(); ++i) {
    if (y - wM.Ascendente > wCelula.bottom()) break;
    const double w = wLarguras[i];
    double x;
    if (h == THorizontal::Direita)
      x = wCelula.right() - cMargem_Texto - wRecuo - w;
    else if (h == THorizontal::Centro)
      x = wCelula.center().x() - w / 2;
    else
      x = wCelula.left() + cMargem_Texto + wRecuo;
    wPeca(wLinhas[i], QPointF(x, y), w, n++);
    y += wM.Entrelinha;
  }
}

}  // namespace

void Dispor_Texto(const TValor_Formato &v, const TEstilo_Render &s, const QRectF &wCelula, bool wMesclada,
                  const TVizinhos *wVizinhos, const TRegional_Formato &wRegional, TLayout_Texto &wLayout) {
  wLayout.Pecas.clear();
  wLayout.Celula = wLayout.Limite = wCelula;
  wLayout.Cortar = false;
  wLayout.Corte = QRectF();
  wLayout.Angulo = 0;
  wLayout.Centro = QPointF();
  if (v.Tipo == TTipo_Valor::Vazio) return;
  const bool wNumero = v.Tipo == TTipo_Valor::Numero;
  TTexto_Formatado t = wNumero ? s.Formatar_Numero(v.Numero, wRegional) : s.Formato->Formatar(v, wRegional);
  if (t.Texto.isEmpty() && !t.Cerquilhas) return;
  THorizontal h = Alinhamento(s.Horizontal, v.Tipo);
  TMedida_Texto wLarg(s);
  const double wRecuo = s.Recuo * cRecuo;
  const double wDisponivel = wCelula.width() - 2 * cMargem_Texto - wRecuo;

  TLinhas wLinhas;
  if (s.Quebrar && !wNumero && s.Rotacao == 0) {
    for (QString &k : Quebrar_Linhas(t.Texto, wLarg, std::max(1.0, wDisponivel))) wLinhas.append(std::move(k));
  } else {
    wLinhas.append(Linha_Unica(v, s, t, wLarg, wDisponivel, h, wRegional));
  }
  double wLargura = 0;
  TLarguras wLarguras;  // of each line, measured once
  for (const QString &k : wLinhas) {
    wLarguras.append(wLarg(k));
    wLargura = std::max(wLargura, wLarguras.back());
  }

  const QColor wCor = t.Cor ? QColor::fromRgb(*t.Cor) : s.Cor_Fonte;
  auto wPeca = [&](const QString &x, QPointF o, double w, int wLinha) {
    wLayout.Pecas.push_back({x, o, w, wLarg.Fonte, wLarg.Rapida, wCor, s.Decoracao.Sublinhado, s.Decoracao.Tachado,
                             s.Decoracao.Posicao, wLinha, s.Deslocamento, s.Cheia});
  };
  if (s.Rotacao != 0) return Dispor_Girado(s, wLinhas, wLargura, wLarg, h, wCelula, wLayout, wPeca);
  // room for text that spills into empty neighbours (left-aligned to the right, right-aligned to the left)
  if (wVizinhos && !wMesclada && !wNumero && !s.Quebrar && wLargura > wDisponivel)
    wLayout.Limite = Limite_Transbordo(*wVizinhos, h, wCelula, wLargura, wDisponivel);
  Dispor_Linhas(s, wLinhas, wLarguras, wLargura, wLarg, h, wCelula, wRecuo, wLayout, wPeca);
}

void Desenhar_Texto(QPainter &P, const TLayout_Texto &l) {
  if (l.Pecas.empty()) return;
  auto wCaneta = [&](const QColor &c) {
    const QPen &k = P.pen();
    if (k.style() != Qt::SolidLine || k.color() != c || k.widthF() != 1) P.setPen(c);
  };
  wCaneta(l.Pecas.front().Cor);
  // upright text cut to its cell on the PDF: the writer clips it, without the painter's state saved and restored
  TEscritor_Pdf *wPdf = l.Cortar && l.Angulo == 0 ? TEscritor_Pdf::De(P) : nullptr;
  if (wPdf) wPdf->Cortar(P, l.Corte);
  const bool wGuardar = (l.Cortar && !wPdf) || l.Angulo != 0;
  if (wGuardar) P.save();
  if (l.Cortar && !wPdf) P.setClipRect(l.Corte, Qt::IntersectClip);
  if (l.Angulo != 0) {
    P.translate(l.Centro);
    P.rotate(-l.Angulo);
  }
  for (const TPeca_Texto &p : l.Pecas) {
    wCaneta(p.Cor);
    const QPointF o = p.Origem + QPointF(0, p.Deslocamento);
    if (p.Rapida) {
      p.Rapida->Desenhar(P, o, p.Texto);
    } else {
      P.setFont(p.Fonte);
      P.drawText(o, p.Texto);
    }
    if (p.Cheia && (p.Sublinhado != TSublinhado::Nenhum || p.Riscado))
      Decorar(P, p.Origem, p.Largura, {p.Sublinhado, p.Riscado, p.Posicao}, p.Cheia->Metricas(),
              p.Rapida ? p.Rapida->Metricas() : QFontMetricsF(p.Fonte, &Dispositivo_Medida()), p.Deslocamento, p.Cor);
  }
  if (wGuardar) P.restore();
  if (wPdf) wPdf->Soltar_Corte();
}

}  // namespace wb::render
