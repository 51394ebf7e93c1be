// Header and footer texts: "&L", "&C" and "&R" open the left, centre and right sections; "&P" page number,
// "&N" page count, "&D" date, "&T" time, "&A" sheet name, "&F" file name, "&Z" path, "&&" an ampersand;
// "&B", "&I", "&U", "&E", "&S", "&X", "&Y" toggle bold, italic, underline, double underline, strike-through,
// superscript and subscript; "&"font,style"" and "&nn" set the font and its size, "&Krrggbb" the colour.
// Each section starts in the default font. "&G" draws the section's picture (TImagem_Cabecalho_Render) in the
// line, its foot on the baseline.
#include <QPainter>
#include <vector>

#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"

namespace wb::render {

namespace {

struct TTrecho {
  QString Texto;
  QFont Fonte;  // as the codes set it, at full size, without lines
  QColor Cor;
  TDecoracao Decoracao;
  const TImagem_Cabecalho_Render *Imagem = nullptr;  // a picture instead of text
};
using TLinha_Cab = std::vector<TTrecho>;
using TSecao_Cab = std::vector<TLinha_Cab>;

// Reads a header or footer text into its three sections, code by code, keeping the font, colour and
// decoration the codes have set so far in the current section.
class TLeitor_Cabecalho {
 public:
  TLeitor_Cabecalho(const TContexto_Cabecalho &c, bool wRodape, TSecao_Cab wSecoes[3])
      : c(c), wRodape(wRodape), wSecoes(wSecoes), f(Fonte_Desenho(c.Fonte, TPosicao_Texto::Normal)) {}

  void Ler(const QString &t) {
    for (int i = 0; i < t.size(); ++i) {
      if (t[i] != u'&' || i + 1 >= t.size()) {
        Anexar(QString(t[i]));
        continue;
      }
      const QChar k = t[++i];
      if (k == u'L' || k == u'C' || k == u'R')
        Nova_Secao(k == u'L' ? 0 : k == u'C' ? 1 : 2);
      else if (Campo(k) || Estilo(k))
        continue;
      else if (k == u'G')
        Imagem();
      else if (k == u'K')
        i = Cor(t, i);
      else if (k == u'"')
        i = Fonte(t, i);
      else if (k.isDigit())
        i = Tamanho(t, i);
      // &O, &H and unknown codes draw nothing
    }
  }

 private:
  // Text in the current section, each line break starting a line of it.
  void Anexar(const QString &x) {
    TSecao_Cab &s = wSecoes[wSecao];
    if (!x.contains(u'\n')) {  // most calls: one character of the text
      if (s.empty()) s.emplace_back();
      if (!x.isEmpty()) s.back().push_back({x, f, wCor, d});
      return;
    }
    const QStringList l = x.split(u'\n');
    for (int i = 0; i < l.size(); ++i) {
      if (s.empty() || i > 0) s.emplace_back();
      if (!l[i].isEmpty()) s.back().push_back({l[i], f, wCor, d});
    }
  }

  // &L, &C, &R: each section starts in the default font.
  void Nova_Secao(int n) {
    wSecao = n;
    f = Fonte_Desenho(c.Fonte, TPosicao_Texto::Normal);
    wCor = Qt::black;
    d = TDecoracao();
  }

  // The fields: page number and count, date, time, sheet, file, path, and "&&" an ampersand; false when
  // k is none of them.
  bool Campo(QChar k) {
    switch (k.unicode()) {
      case 'P':
        Anexar(QString::number(c.Pagina));
        return true;
      case 'N':
        Anexar(QString::number(c.Total));
        return true;
      case 'D':
        Anexar(c.Data);
        return true;
      case 'T':
        Anexar(c.Hora);
        return true;
      case 'A':
        Anexar(c.Planilha);
        return true;
      case 'F':
        Anexar(c.Arquivo);
        return true;
      case 'Z':
        Anexar(c.Caminho);
        return true;
      case '&':
        Anexar(QStringLiteral("&"));
        return true;
      default:
        return false;
    }
  }

  // The codes that toggle bold, italic, underline, double underline, strike-through, superscript and
  // subscript; false when k is none of them.
  bool Estilo(QChar k) {
    auto wPosicao = [&](TPosicao_Texto p) { d.Posicao = d.Posicao == p ? TPosicao_Texto::Normal : p; };
    auto wSublinhado = [&](TSublinhado u) { d.Sublinhado = d.Sublinhado == u ? TSublinhado::Nenhum : u; };
    switch (k.unicode()) {
      case 'B':
        f.setBold(!f.bold());
        return true;
      case 'I':
        f.setItalic(!f.italic());
        return true;
      case 'U':
        wSublinhado(TSublinhado::Simples);
        return true;
      case 'E':
        wSublinhado(TSublinhado::Duplo);
        return true;
      case 'S':
        d.Tachado = !d.Tachado;
        return true;
      case 'X':
        wPosicao(TPosicao_Texto::Sobrescrito);
        return true;
      case 'Y':
        wPosicao(TPosicao_Texto::Subscrito);
        return true;
      default:
        return false;
    }
  }

  // &G: the section's picture, in the current line.
  void Imagem() {
    if (!c.Imagens) return;
    const QString wLugar = QString(QLatin1Char("LCR"[wSecao])) + (wRodape ? u'F' : u'H') + c.Variante;
    for (const TImagem_Cabecalho_Render &m : *c.Imagens)
      if (m.Lugar == wLugar) {
        TSecao_Cab &s = wSecoes[wSecao];
        if (s.empty()) s.emplace_back();
        s.back().push_back({QString(), f, wCor, d, &m});
        return;
      }
  }

  // &Krrggbb at t[i] (the K): the colour; gives the index of the code's last character.
  int Cor(const QString &t, int i) {
    if (i + 6 < t.size()) {
      const QColor q(u'#' + t.mid(i + 1, 6));
      if (q.isValid()) wCor = q;
      i += 6;
    }
    return i;
  }

  // &"font,style" at t[i] (the opening quote): the font, at the size it had, and its bold and italic;
  // gives the index of the closing quote, or the end of the text when there is none.
  int Fonte(const QString &t, int i) {
    const int j = t.indexOf(u'"', i + 1);
    if (j < 0) return int(t.size());
    const QString wSpec = t.mid(i + 1, j - i - 1);
    const QString wNome = wSpec.section(u',', 0, 0).trimmed();
    const QString wEstilo = wSpec.section(u',', 1).toLower();
    if (!wNome.isEmpty() && wNome != u"-") {
      TFonte m;
      m.wNome = wNome;
      const double wTamanho = f.pointSizeF();
      f = Fonte_Desenho(Fonte_Render(m), TPosicao_Texto::Normal);
      f.setPointSizeF(wTamanho);
    }
    f.setBold(wEstilo.contains(u"bold"));
    f.setItalic(wEstilo.contains(u"italic"));
    return j;
  }

  // &nn at t[i] (its first digit): the font size, up to three digits; gives the index of the last one.
  int Tamanho(const QString &t, int i) {
    int j = i;
    while (j < t.size() && j < i + 3 && t[j].isDigit()) ++j;
    const int n = t.mid(i, j - i).toInt();
    if (n > 0 && n < 410) f.setPointSizeF(n);
    return j - 1;
  }

  const TContexto_Cabecalho &c;
  const bool wRodape;
  TSecao_Cab *wSecoes;
  int wSecao = 1;  // text before any code goes to the centre
  QFont f;
  QColor wCor = Qt::black;
  TDecoracao d;
};

void Ler(const QString &t, const TContexto_Cabecalho &c, bool wRodape, TSecao_Cab wSecoes[3]) {
  TLeitor_Cabecalho(c, wRodape, wSecoes).Ler(t);
}

}  // namespace

void Desenhar_Cabecalho_Rodape(QPainter &p, const QString &wTexto, const TContexto_Cabecalho &c, double wEsquerda,
                               double wDireita, double wBorda, bool wRodape) {
  TSecao_Cab wSecoes[3];
  Ler(wTexto, c, wRodape, wSecoes);
  // a header that scales with the page is drawn at the page's scale from its edge
  const double k = c.Escala > 0 ? c.Escala : 1;
  p.save();
  p.translate(wEsquerda, wBorda);
  p.scale(k, k);
  wDireita = (wDireita - wEsquerda) / k;
  wEsquerda = 0;
  wBorda = 0;
  // the font that draws a piece: its own, or a smaller one for superscript and subscript
  auto wDesenho = [&](const TTrecho &t) {
    return t.Decoracao.Posicao == TPosicao_Texto::Normal ? t.Fonte : Fonte_Desenho(t.Fonte, t.Decoracao.Posicao);
  };
  auto wLargura = [&](const TTrecho &t) {
    if (t.Imagem) return t.Imagem->Tamanho.width();
    const QFont f = wDesenho(t);
    return c.Estilos ? c.Estilos->Rapida(f)->Largura(t.Texto)
                     : QFontMetricsF(f, &Dispositivo_Medida()).horizontalAdvance(t.Texto);
  };
  // a font's measures, kept by the document's styles: a footer is mostly pieces of one character
  auto wMedidas = [&](const QFont &f) {
    return c.Estilos ? c.Estilos->Medidas(f) : TMedidas_Fonte::De(QFontMetricsF(f, &Dispositivo_Medida()));
  };
  for (int s = 0; s < 3; ++s) {
    const TSecao_Cab &wLinhas = wSecoes[s];
    std::vector<double> wLarguras, wAscendentes, wAlturas;
    double wTotal = 0;
    for (const TLinha_Cab &l : wLinhas) {
      double w = 0, a = 0, h = 0;
      if (l.empty()) {
        const TMedidas_Fonte m = wMedidas(c.Fonte);
        a = m.Ascendente;
        h = m.Entrelinha;
      }
      for (const TTrecho &t : l) {
        const TMedidas_Fonte m = wMedidas(t.Fonte);
        w += wLargura(t);
        const double wFigura = t.Imagem ? t.Imagem->Tamanho.height() : 0;
        a = std::max(a, std::max(m.Ascendente, wFigura));
        h = std::max(h, std::max(m.Entrelinha, wFigura + m.Descendente));
      }
      wLarguras.push_back(w);
      wAscendentes.push_back(a);
      wAlturas.push_back(h);
      wTotal += h;
    }
    double y = wRodape ? wBorda - wTotal : wBorda;
    for (size_t i = 0; i < wLinhas.size(); ++i) {
      double x = s == 0 ? wEsquerda : s == 1 ? (wEsquerda + wDireita - wLarguras[i]) / 2 : wDireita - wLarguras[i];
      const double wBase = y + wAscendentes[i];
      for (const TTrecho &t : wLinhas[i]) {
        if (t.Imagem) {
          const QSizeF z = t.Imagem->Tamanho;
          p.drawImage(QRectF(QPointF(x, wBase - z.height()), z), t.Imagem->Imagem);
          x += z.width();
          continue;
        }
        p.setPen(t.Cor);
        const QFont f = wDesenho(t);
        const double w = wLargura(t);
        auto wEscrever = [&](double wDesloca) {
          if (c.Estilos) {
            c.Estilos->Rapida(f)->Desenhar(p, QPointF(x, wBase + wDesloca), t.Texto);
          } else {
            p.setFont(f);
            p.drawText(QPointF(x, wBase + wDesloca), t.Texto);
          }
        };
        if (t.Decoracao.Posicao == TPosicao_Texto::Normal && t.Decoracao.Vazia()) {
          wEscrever(0);
        } else {
          const QFontMetricsF wCheia(t.Fonte, &Dispositivo_Medida()), m(f, &Dispositivo_Medida());
          const double wDesloca = Deslocamento_Base(wCheia, m, t.Decoracao.Posicao);
          wEscrever(wDesloca);
          Decorar(p, QPointF(x, wBase), w, t.Decoracao, wCheia, m, wDesloca, t.Cor);
        }
        x += w;
      }
      y += wAlturas[i];
    }
  }
  p.restore();
}

}  // namespace wb::render
