/*
 * Turns a cell's rich text into drawable pieces and lines. Pedacos_Ricos reads a text's runs once
 * per text and style pair, resolves each run's font, decoration, colour, baseline shift and width,
 * and caches the result. Dispor_Pedacos splits the runs into word, blank and break atoms and packs
 * them greedily into lines. Dispor_Texto_Rico places those lines in the cell by alignment, indent
 * and vertical alignment and emits one positioned piece per line piece. Decoracao_De,
 * Fonte_Desenho and Deslocamento_Base derive a run's look, and Decorar draws its lines apart from
 * the font; widths come from each piece's Rapida font, line heights from its Cheia font.
 */
#include "workbook/render/wb_Texto_Rico_Render.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "workbook/parts/wb_Trechos_Ricos.h"
#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"
#include "workbook/render/wb_Fonte_Rapida.h"

namespace wb::render {

// Any underline value starting with "double" gives the double line, any other non-empty value
// except "none" the single one; the position stays Normal unless the value is exactly superscript
// or subscript.
TDecoracao Decoracao_De(const TFonte &f) {
  TDecoracao d;
  if (f.wSublinhado.startsWith(u"double"))
    d.Sublinhado = TSublinhado::Duplo;
  else if (!f.wSublinhado.isEmpty() && f.wSublinhado != u"none")
    d.Sublinhado = TSublinhado::Simples;
  d.Tachado = f.wTachado;
  if (f.wPosicao_Vertical == u"superscript")
    d.Posicao = TPosicao_Texto::Sobrescrito;
  else if (f.wPosicao_Vertical == u"subscript")
    d.Posicao = TPosicao_Texto::Subscrito;
  return d;
}

// Underline and strike-out are turned off because Decorar draws them as rectangles. An 11 pt font
// becomes 6.38 pt for superscript or subscript, never below 1 pt.
QFont Fonte_Desenho(const QFont &f, TPosicao_Texto p) {
  QFont q = f;
  q.setUnderline(false);
  q.setStrikeOut(false);
  if (p != TPosicao_Texto::Normal) q.setPointSizeF(std::max(1.0, f.pointSizeF() * cEscala_Posicao));
  return q;
}

// Superscript moves up by the difference of ascents and returns a negative value; subscript moves
// down by the difference of descents. Ascents of 10 and 5.8 give -4.2.
double Deslocamento_Base(const QFontMetricsF &c, const QFontMetricsF &p, TPosicao_Texto k) {
  switch (k) {
    case TPosicao_Texto::Sobrescrito:
      return -(c.ascent() - p.ascent());
    case TPosicao_Texto::Subscrito:
      return c.descent() - p.descent();
    default:
      return 0;
  }
}

// Draws nothing for an empty decoration or a non-positive width. Lines are filled rectangles at
// least 0.5 thick, taken from the font's line width; the underline follows the full font at the
// unshifted baseline.
void Decorar(QPainter &p, QPointF o, double w, const TDecoracao &d, const QFontMetricsF &c, const QFontMetricsF &t,
             double wDeslocamento, const QColor &wCor) {
  if (d.Vazia() || w <= 0) return;
  const double e = std::max(0.5, c.lineWidth());
  if (d.Sublinhado == TSublinhado::Simples) {
    p.fillRect(QRectF(o.x(), o.y() + c.underlinePos() - e / 2, w, e), wCor);
  } else if (d.Sublinhado == TSublinhado::Duplo) {
    // two thinner lines as far apart as they are thick, the upper one where a single underline lies
    const double f = std::max(0.35, e * 0.55);
    const double y = o.y() + c.underlinePos() - f / 2;
    p.fillRect(QRectF(o.x(), y, w, f), wCor);
    p.fillRect(QRectF(o.x(), y + 2 * f, w, f), wCor);
  }
  if (d.Tachado) {
    const double et = std::max(0.5, t.lineWidth());
    // strikeOutPos is measured up from the baseline, so it is subtracted, and wDeslocamento moves
    // the strike with a raised or lowered baseline.
    p.fillRect(QRectF(o.x(), o.y() + wDeslocamento - t.strikeOutPos() - et / 2, w, et), wCor);
  }
}

namespace {

// A word, the blanks between words, or a line break, within one piece.
struct TAtomo {
  // Index into the runs vector; Inicio and Tamanho select characters of that run's Texto.
  size_t Pedaco;
  qsizetype Inicio, Tamanho;
  enum TTipo : uint8_t { Palavra, Espaco, Quebra } Tipo;
  // Width in the run's Rapida font; stays 0 for a break.
  double Largura = 0;
};

// Each newline becomes its own Quebra atom; other characters group into longest stretches of
// spaces or of non-spaces, so "ab  c" gives a word "ab", a blank "  " and a word "c". Atoms never
// cross runs, and only the plain space counts as blank.
std::vector<TAtomo> Atomos(const std::vector<TPedaco_Texto> &v) {
  std::vector<TAtomo> r;
  for (size_t k = 0; k < v.size(); ++k) {
    const QString &t = v[k].Texto;
    qsizetype i = 0;
    while (i < t.size()) {
      if (t[i] == u'\n') {
        r.push_back({k, i, 1, TAtomo::Quebra});
        ++i;
        continue;
      }
      const bool e = t[i] == u' ';
      qsizetype j = i;
      while (j < t.size() && t[j] != u'\n' && (t[j] == u' ') == e) ++j;
      TAtomo a{k, i, j - i, e ? TAtomo::Espaco : TAtomo::Palavra};
      a.Largura = v[k].Rapida->Largura(t.mid(i, j - i));
      r.push_back(a);
      i = j;
    }
  }
  return r;
}

// Merges the atom into the line's last piece when font, full font, colour and decoration all
// match, otherwise starts a new piece; a merged piece's width is the sum of atom widths, not a new
// measurement of the joined text.
void Acrescentar(TLinha_Texto &l, const std::vector<TPedaco_Texto> &v, const TAtomo &a) {
  const TPedaco_Texto &p = v[a.Pedaco];
  const QStringView x = QStringView(p.Texto).mid(a.Inicio, a.Tamanho);
  // atoms of the same piece that follow each other join into one piece
  if (!l.Pedacos.empty() && l.Pedacos.back().Rapida == p.Rapida && l.Pedacos.back().Cor == p.Cor &&
      l.Pedacos.back().Cheia == p.Cheia && l.Pedacos.back().Decoracao.Sublinhado == p.Decoracao.Sublinhado &&
      l.Pedacos.back().Decoracao.Tachado == p.Decoracao.Tachado &&
      l.Pedacos.back().Decoracao.Posicao == p.Decoracao.Posicao) {
    l.Pedacos.back().Texto += x;
    l.Pedacos.back().Largura += a.Largura;
  } else {
    TPedaco_Texto n = p;
    n.Texto = x.toString();
    n.Largura = a.Largura;
    l.Pedacos.push_back(std::move(n));
  }
  l.Largura += a.Largura;
}

// The line takes the largest ascent, descent and line spacing among its pieces' full-size fonts; a
// line without pieces, such as one between two breaks, takes wUltimo's full font.
void Medir(TLinha_Texto &l, const TPedaco_Texto &wUltimo) {
  // an empty line is as tall as the piece it stands in
  if (l.Pedacos.empty()) {
    const QFontMetricsF &m = wUltimo.Cheia->Metricas();
    l.Ascendente = m.ascent();
    l.Descendente = m.descent();
    l.Entrelinha = m.lineSpacing();
    return;
  }
  for (const TPedaco_Texto &p : l.Pedacos) {
    const QFontMetricsF &m = p.Cheia->Metricas();
    l.Ascendente = std::max(l.Ascendente, m.ascent());
    l.Descendente = std::max(l.Descendente, m.descent());
    l.Entrelinha = std::max(l.Entrelinha, m.lineSpacing());
  }
}

}  // namespace

// Greedy wrap over the atoms. wUltimo follows the run of the current atom so an empty line still
// gets a height. wFechar trims trailing blanks, measures the line and, if asked, opens the next;
// non-empty input always yields at least one line.
std::vector<TLinha_Texto> Dispor_Pedacos(const std::vector<TPedaco_Texto> &v, double wLargura) {
  std::vector<TLinha_Texto> r;
  if (v.empty()) return r;
  const std::vector<TAtomo> a = Atomos(v);
  r.emplace_back();
  const TPedaco_Texto *wUltimo = &v.front();
  auto wFechar = [&](bool wNova) {
    TLinha_Texto &l = r.back();
    // blanks at the end of a wrapped line take no room
    while (!l.Pedacos.empty()) {
      TPedaco_Texto &p = l.Pedacos.back();
      qsizetype n = p.Texto.size();
      while (n > 0 && p.Texto[n - 1] == u' ') --n;
      // Nothing trimmed: stop. If the piece was all blanks it is removed and the loop trims the
      // piece before it, since blanks can span pieces.
      if (n == p.Texto.size()) break;
      const double wAntes = p.Largura;
      p.Texto.truncate(n);
      // Remeasured because the stored width was a sum of atom widths; the line width drops by the
      // same amount.
      p.Largura = n ? p.Rapida->Largura(p.Texto) : 0;
      l.Largura -= wAntes - p.Largura;
      if (n) break;
      l.Pedacos.pop_back();
    }
    Medir(l, *wUltimo);
    if (wNova) r.emplace_back();
  };
  size_t i = 0;
  while (i < a.size()) {
    wUltimo = &v[a[i].Pedaco];
    if (a[i].Tipo == TAtomo::Quebra) {
      wFechar(true);
      ++i;
      continue;
    }
    // a word may run over several pieces ("H", "2", "O"): it moves as a whole
    size_t j = i + 1;
    // j ends past the consecutive words, which may come from adjacent runs; a blank or break atom
    // is taken alone.
    double w = a[i].Largura;
    if (a[i].Tipo == TAtomo::Palavra)
      while (j < a.size() && a[j].Tipo == TAtomo::Palavra) w += a[j++].Largura;
    TLinha_Texto &l = r.back();
    // Only words move to a new line: blanks are appended even past the limit and trimmed when the
    // line closes. A line with no pieces never breaks, so a word wider than the limit stays whole
    // on its own line.
    if (wLargura > 0 && a[i].Tipo == TAtomo::Palavra && !l.Pedacos.empty() && l.Largura + w > wLargura + 0.01) {
      wFechar(true);
    }
    for (size_t k = i; k < j; ++k) Acrescentar(r.back(), v, a[k]);
    i = j;
  }
  // Closes the last line without opening another.
  wFechar(false);
  return r;
}

// General, fill and justify align left; centre-continuous and distributed centre. The room
// subtracts both text margins and the indent; when wrapping, the width is at least 1, because 0
// would turn wrapping off.
TLayout_Texto Dispor_Texto_Rico(const std::vector<TPedaco_Texto> &v, const TEstilo_Render &s, const QRectF &wCelula,
                                bool wMesclada, const TVizinhos *wVizinhos) {
  TLayout_Texto L;
  L.Celula = L.Limite = wCelula;
  THorizontal h = s.Horizontal;
  if (h == THorizontal::Geral || h == THorizontal::Preencher || h == THorizontal::Justificar) h = THorizontal::Esquerda;
  if (h == THorizontal::Centro_Continuo || h == THorizontal::Distribuido) h = THorizontal::Centro;
  const double wRecuo = s.Recuo * cRecuo;
  const double wDisponivel = wCelula.width() - 2 * cMargem_Texto - wRecuo;
  const std::vector<TLinha_Texto> wLinhas = Dispor_Pedacos(v, s.Quebrar ? std::max(1.0, wDisponivel) : 0);
  if (wLinhas.empty()) return L;
  double wLargura = 0, wBloco = 0;
  for (size_t i = 0; i < wLinhas.size(); ++i) {
    wLargura = std::max(wLargura, wLinhas[i].Largura);
    // The last line counts ascent plus descent instead of line spacing: two lines with spacing 15,
    // ascent 11 and descent 3 give 15 + 14 = 29.
    wBloco += i + 1 < wLinhas.size() ? wLinhas[i].Entrelinha : wLinhas[i].Ascendente + wLinhas[i].Descendente;
  }
  // Spilling is looked at only for unwrapped, unmerged text wider than its room when neighbours
  // are given; Limite may then be wider than the cell.
  if (wVizinhos && !wMesclada && !s.Quebrar && wLargura > wDisponivel)
    L.Limite = Limite_Transbordo(*wVizinhos, h, wCelula, wLargura, wDisponivel);
  double y;  // top of the first line
  switch (s.Vertical) {
    case TVertical::Superior:
      y = wCelula.top() + cMargem_Vertical;
      break;
    case TVertical::Centro:
    case TVertical::Justificar:
    case TVertical::Distribuido:
      // Justified and distributed vertical alignment are centred; every value not listed goes to
      // the bottom.
      y = wCelula.center().y() - wBloco / 2;
      break;
    default:
      y = wCelula.bottom() - cMargem_Vertical - wBloco;
      break;
  }
  // The clip keeps Limite's horizontal span and the cell's vertical span.
  L.Cortar = wLargura > L.Limite.width() - 2 * cMargem_Texto || wBloco > wCelula.height();
  if (L.Cortar)
    L.Corte = L.Limite.intersected(QRectF(L.Limite.left(), wCelula.top(), L.Limite.width(), wCelula.height()));
  for (size_t i = 0; i < wLinhas.size(); ++i) {
    const TLinha_Texto &k = wLinhas[i];
    // y is the top of the line, so a line that starts inside the cell is still emitted.
    if (y > wCelula.bottom()) break;  // lines below the cell are clipped anyway
    double x;
    // Right alignment subtracts the indent from the right; centring ignores the indent.
    if (h == THorizontal::Direita)
      x = wCelula.right() - cMargem_Texto - wRecuo - k.Largura;
    else if (h == THorizontal::Centro)
      x = wCelula.center().x() - k.Largura / 2;
    else
      x = wCelula.left() + cMargem_Texto + wRecuo;
    // All pieces of a line share its baseline; each piece's own shift is carried in Deslocamento
    // for drawing.
    const double wBase = y + k.Ascendente;
    for (const TPedaco_Texto &d : k.Pedacos) {
      TPeca_Texto p;
      p.Texto = d.Texto;
      p.Origem = QPointF(x, wBase);
      p.Largura = d.Largura;
      p.Fonte = d.Rapida->Fonte();
      p.Rapida = d.Rapida;
      p.Cor = d.Cor;
      p.Sublinhado = d.Decoracao.Sublinhado;
      p.Riscado = d.Decoracao.Tachado;
      p.Posicao = d.Decoracao.Posicao;
      p.Deslocamento = d.Deslocamento;
      p.Cheia = d.Cheia;
      p.Linha = int(i);
      L.Pecas.push_back(std::move(p));
      x += d.Largura;
    }
    y += k.Entrelinha;
  }
  return L;
}

// The key packs the text index in the high 32 bits and the style in the low 32: text 2 with style
// 5 gives 0x0000000200000005. An out-of-range text index caches an empty vector. The result is a
// reference into wRicos.
const std::vector<TPedaco_Texto> &TDocumento_Render::TEstilos_Render::Pedacos_Ricos(uint32_t wTexto, uint32_t wEstilo) {
  const quint64 k = (quint64(wTexto) << 32) | wEstilo;
  auto it = wRicos.find(k);
  if (it != wRicos.end()) return *it;
  std::vector<TPedaco_Texto> v;
  const TTextos &x = wPasta.Textos();
  if (wTexto < x.Quantidade()) {
    const TEstilos &e = wPasta.Estilos();
    const TFonte wBase = e.Formato(wEstilo).wFonte;
    for (const TTrecho_Rico &t : Ler_Trechos_Ricos(x.Rico(wTexto))) {
      const TFonte f = Fonte_Do_Trecho(wBase, t);
      TPedaco_Texto p;
      p.Texto = t.wTexto;
      p.Decoracao = Decoracao_De(f);
      // Cheia is the full-size font with no position; Rapida is the font that draws the run,
      // smaller for superscript and subscript.
      const QFont wCheia = Fonte_Desenho(Fonte_Render(f), TPosicao_Texto::Normal);
      p.Cheia = Rapida(wCheia);
      p.Rapida = Rapida(Fonte_Desenho(wCheia, p.Decoracao.Posicao));
      p.Deslocamento = Deslocamento_Base(p.Cheia->Metricas(), p.Rapida->Metricas(), p.Decoracao.Posicao);
      // 0xFF000000, opaque black in QRgb form, is passed to Resolver_Cor along with the font
      // colour.
      p.Cor = QColor::fromRgba(e.Resolver_Cor(f.wCor, 0xFF000000));
      p.Largura = p.Rapida->Largura(p.Texto);
      v.push_back(std::move(p));
    }
  }
  return *wRicos.insert(k, std::move(v));
}

}  // namespace wb::render
