// Header and footer texts: "&L", "&C" and "&R" open the left, centre and right sections; "&P" page number,
// "&N" page count, "&D" date, "&T" time, "&A" sheet name, "&F" file name, "&Z" path, "&&" an ampersand;
// "&B", "&I", "&U", "&E", "&S" toggle bold, italic, underline, double underline and strike-through;
// "&"font,style"" and "&nn" set the font and its size, "&Krrggbb" the colour, until the next section.
// Pictures ("&G") are skipped.
#include <QPainter>
#include <vector>

#include "workbook/render/wb_Estilos_Render.h"
#include "workbook/render/wb_Folha_Render.h"

namespace wb::render {

namespace {

struct TTrecho {
  QString Texto;
  QFont Fonte;
  QColor Cor;
};
using TLinha_Cab = std::vector<TTrecho>;
using TSecao_Cab = std::vector<TLinha_Cab>;

void Ler(const QString &t, const TContexto_Cabecalho &c, TSecao_Cab wSecoes[3]) {
  int wSecao = 1;  // text before any code goes to the centre
  QFont f = c.Fonte;
  QColor wCor = Qt::black;
  auto wAnexar = [&](const QString &x) {
    TSecao_Cab &s = wSecoes[wSecao];
    const QStringList l = x.split(u'\n');
    for (int i = 0; i < l.size(); ++i) {
      if (s.empty() || i > 0) s.emplace_back();
      if (!l[i].isEmpty()) s.back().push_back({l[i], f, wCor});
    }
  };
  for (int i = 0; i < t.size(); ++i) {
    if (t[i] != u'&' || i + 1 >= t.size()) {
      wAnexar(QString(t[i]));
      continue;
    }
    const QChar k = t[++i];
    switch (k.unicode()) {
      case 'L':
      case 'C':
      case 'R':
        // each section starts in the default font and colour, whatever the one before it set
        wSecao = k == u'L' ? 0 : k == u'C' ? 1 : 2;
        f = c.Fonte;
        wCor = Qt::black;
        break;
      case 'P':
        wAnexar(QString::number(c.Pagina));
        break;
      case 'N':
        wAnexar(QString::number(c.Total));
        break;
      case 'D':
        wAnexar(c.Data);
        break;
      case 'T':
        wAnexar(c.Hora);
        break;
      case 'A':
        wAnexar(c.Planilha);
        break;
      case 'F':
        wAnexar(c.Arquivo);
        break;
      case 'Z':
        wAnexar(c.Caminho);
        break;
      case '&':
        wAnexar(QStringLiteral("&"));
        break;
      case 'B':
        f.setBold(!f.bold());
        break;
      case 'I':
        f.setItalic(!f.italic());
        break;
      case 'U':
      case 'E':
        f.setUnderline(!f.underline());
        break;
      case 'S':
        f.setStrikeOut(!f.strikeOut());
        break;
      case 'K':
        if (i + 6 < t.size()) {
          const QColor q(u'#' + t.mid(i + 1, 6));
          if (q.isValid()) wCor = q;
          i += 6;
        }
        break;
      case '"': {
        const int j = t.indexOf(u'"', i + 1);
        if (j < 0) {
          i = int(t.size());
          break;
        }
        const QString wSpec = t.mid(i + 1, j - i - 1);
        const QString wNome = wSpec.section(u',', 0, 0).trimmed();
        const QString wEstilo = wSpec.section(u',', 1).toLower();
        if (!wNome.isEmpty() && wNome != u"-") {
          TFonte m;
          m.wNome = wNome;
          const double wTamanho = f.pointSizeF();
          f = Fonte_Render(m);
          f.setPointSizeF(wTamanho);
        }
        f.setBold(wEstilo.contains(u"bold"));
        f.setItalic(wEstilo.contains(u"italic"));
        i = j;
        break;
      }
      default:
        if (k.isDigit()) {
          int j = i;
          while (j < t.size() && j < i + 3 && t[j].isDigit()) ++j;
          const int n = t.mid(i, j - i).toInt();
          if (n > 0 && n < 410) f.setPointSizeF(n);
          i = j - 1;
        }
        break;  // &G, &X, &Y, &O, &H and unknown codes draw nothing
    }
  }
}

}  // namespace

void Desenhar_Cabecalho_Rodape(QPainter &p, const QString &wTexto, const TContexto_Cabecalho &c, double wEsquerda,
                               double wDireita, double wBorda, bool wRodape) {
  TSecao_Cab wSecoes[3];
  Ler(wTexto, c, wSecoes);
  auto wLargura = [&](const TTrecho &t) {
    return c.Estilos ? c.Estilos->Rapida(t.Fonte)->Largura(t.Texto)
                     : QFontMetricsF(t.Fonte, &Dispositivo_Medida()).horizontalAdvance(t.Texto);
  };
  for (int s = 0; s < 3; ++s) {
    const TSecao_Cab &wLinhas = wSecoes[s];
    std::vector<double> wLarguras, wAscendentes, wAlturas;
    double wTotal = 0;
    for (const TLinha_Cab &l : wLinhas) {
      double w = 0, a = QFontMetricsF(c.Fonte, &Dispositivo_Medida()).ascent(),
             h = QFontMetricsF(c.Fonte, &Dispositivo_Medida()).lineSpacing();
      if (!l.empty()) a = h = 0;
      for (const TTrecho &t : l) {
        const QFontMetricsF m(t.Fonte, &Dispositivo_Medida());
        w += wLargura(t);
        a = std::max(a, m.ascent());
        h = std::max(h, m.lineSpacing());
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
        p.setPen(t.Cor);
        if (c.Estilos) {
          c.Estilos->Rapida(t.Fonte)->Desenhar(p, QPointF(x, wBase), t.Texto);
        } else {
          p.setFont(t.Fonte);
          p.drawText(QPointF(x, wBase), t.Texto);
        }
        x += wLargura(t);
      }
      y += wAlturas[i];
    }
  }
}

}  // namespace wb::render
