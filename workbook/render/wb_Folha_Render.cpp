// Sheet sizes for printing. Column widths follow the spreadsheet rule: a width of w characters is
// trunc(((256 w + trunc(128 / d)) / 256) d) pixels, d being the widest digit of the default font at 96 dpi;
// a sheet without a default width uses its base width plus 5 pixels, rounded up to 8 pixels. Pictures
// come from the sheet's drawing part (two-cell, one-cell and absolute anchors).
#include "workbook/render/wb_Folha_Render.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "workbook/parts/wb_Imagens_Cabecalho.h"
#include "workbook/parts/wb_Partes.h"
#include "workbook/render/wb_Cabecalhos_Impressao.h"
#include "workbook/render/wb_Estilos_Render.h"

namespace wb::render {

namespace {

// Drawing offsets and sizes are in English Metric Units, 914400 to the inch, so 12700 to the
// point; dividing by this turns them into the renderer's points.
constexpr double cEmu_Por_Ponto = 12700;

// Whether a format draws something even in an empty cell: a fill pattern other than "none" or
// empty, or a style on the left, right, top or bottom border. Answers are kept in wCache by format
// index as -1 (not yet asked), 0 or 1, and the cache grows to the index asked for.
bool Estilo_Visivel(const TEstilos &e, uint32_t wEstilo, std::vector<int8_t> &wCache) {
  if (wEstilo >= wCache.size()) wCache.resize(wEstilo + 1, -1);
  int8_t &c = wCache[wEstilo];
  if (c < 0) {
    const TFormato_Celula f = e.Formato(wEstilo);
    const TBorda &b = f.wBorda;
    c = (f.wPreenchimento.wPadrao != u"none" && !f.wPreenchimento.wPadrao.isEmpty()) ||
        !b.wEsquerda.wEstilo.isEmpty() || !b.wDireita.wEstilo.isEmpty() || !b.wSuperior.wEstilo.isEmpty() ||
        !b.wInferior.wEstilo.isEmpty();
  }
  return c > 0;
}

}  // namespace

// Maps a workbook font name to an installed family. It tries the name itself, then the table's
// substitute for the trimmed, lower-case name, then Liberation Sans. For example, "Calibri" gives
// Carlito when Carlito is listed, or else Liberation Sans. Answers are kept by the name exactly as
// given.
QString Familia_Render(const QString &wNome) {
  static QHash<QString, QString> wCache;
  auto i = wCache.constFind(wNome);
  if (i != wCache.constEnd()) return *i;
  static const struct {
    const char *De, *Para, *Alternativa;
  } cMapa[] = {{"calibri", "Carlito", "Liberation Sans"},
               {"calibri light", "Carlito", "Liberation Sans"},
               {"cambria", "Caladea", "Liberation Serif"},
               {"arial", "Liberation Sans", "DejaVu Sans"},
               {"helvetica", "Liberation Sans", "DejaVu Sans"},
               {"arial narrow", "Liberation Sans Narrow", "Liberation Sans"},
               {"times new roman", "Liberation Serif", "DejaVu Serif"},
               {"times", "Liberation Serif", "DejaVu Serif"},
               {"courier new", "Liberation Mono", "DejaVu Sans Mono"},
               {"courier", "Liberation Mono", "DejaVu Sans Mono"},
               {"consolas", "Liberation Mono", "DejaVu Sans Mono"},
               {"verdana", "DejaVu Sans", "Liberation Sans"},
               {"tahoma", "DejaVu Sans", "Liberation Sans"},
               {"segoe ui", "DejaVu Sans", "Liberation Sans"}};
  const QString l = wNome.trimmed().toLower();
  QString r;
  // A name that is blank after trimming skips the direct lookup. hasFamily alone is not enough:
  // the name must also appear in the list of families.
  if (QFontDatabase::hasFamily(wNome) && !l.isEmpty()) {
    // fontconfig may answer any name with a substitute; trust only families it really lists
    if (QFontDatabase::families().contains(wNome, Qt::CaseInsensitive)) r = wNome;
  }
  if (r.isEmpty())
    for (const auto &m : cMapa)
      if (l == QLatin1String(m.De)) {
        // Only the first choice is checked against the installed families, and case-sensitively;
        // the alternative is taken without checking.
        r = QFontDatabase::families().contains(QLatin1String(m.Para)) ? QString::fromLatin1(m.Para)
                                                                      : QString::fromLatin1(m.Alternativa);
        break;
      }
  if (r.isEmpty()) r = QStringLiteral("Liberation Sans");
  wCache.insert(wNome, r);
  return r;
}

// A size outside (0, 500) becomes 11 points, so 0 or 600 both give 11. Hinting and kerning are
// turned off, so each glyph's advance is the font's own advance, unadjusted.
QFont Fonte_Render(const TFonte &f) {
  QFont q(Familia_Render(f.wNome));
  q.setPointSizeF(f.wTamanho > 0 && f.wTamanho < 500 ? f.wTamanho : 11);
  q.setBold(f.wNegrito);
  q.setItalic(f.wItalico);
  q.setStrikeOut(f.wTachado);
  q.setUnderline(!f.wSublinhado.isEmpty() && f.wSublinhado != u"none");
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(false);
  return q;
}

// The widest of the digits 0 to 9, measured in points on the 72 dpi device and turned into 96 dpi
// pixels. A widest digit of 5.25 points gives 7 pixels, and the answer is never below 1.
int Largura_Digito(const TFonte &f) {
  const QFontMetricsF m(Fonte_Render(f), &Dispositivo_Medida());
  double w = 0;
  for (char c = '0'; c <= '9'; ++c) w = std::max(w, m.horizontalAdvance(QLatin1Char(c)));
  return std::max(1, int(std::lround(w * 96.0 / 72.0)));
}

TFolha_Render::TFolha_Render(const TPasta_Trabalho &p, int i) : wPasta(&p), wIndice(i) {
  const TPlanilha &s = Planilha();
  const TEstilos &e = p.Estilos();
  const TFonte wPadrao = e.Formato(0).wFonte;
  const int d = Largura_Digito(wPadrao);
  // With d = 7 and a width of 8.43 characters: floor(128 / 7) = 18, (2158.08 + 18) / 256 = 8.5003,
  // times 7 is 59.5, which floors to 59 pixels.
  auto wPixels = [d](double w) { return std::floor(((256 * w + std::floor(128.0 / d)) / 256) * d); };
  const double wPx_Padrao =
      s.wLargura_Padrao >= 0 ? wPixels(s.wLargura_Padrao) : std::ceil((s.wLargura_Base * d + 5) / 8.0) * 8;
  // 0.75 turns 96 dpi pixels into points.
  wLargura_Padrao = wPx_Padrao * 0.75;

  // Extent: cells with a value or a visible format, merged areas, pictures.
  std::vector<int8_t> wVisiveis;
  // Each row is scanned from its last cell backwards. The first cell found with a value or a
  // visible format sets the row's contribution to the extent.
  for (const TLinha &l : s.Linhas()) {
    for (auto c = l.wCelulas.rbegin(); c != l.wCelulas.rend(); ++c)
      if (c->wTipo != TTipo_Celula::Vazia || Estilo_Visivel(e, c->wEstilo, wVisiveis)) {
        wUltima_Linha = std::max(wUltima_Linha, l.wNumero);
        wUltima_Coluna = std::max(wUltima_Coluna, c->wColuna);
        break;
      }
  }
  wMescladas = s.wMescladas;
  // Sorting by first row lets Mescladas search by binary search. wMaior_Mesclagem keeps the
  // tallest span for that search.
  std::sort(wMescladas.begin(), wMescladas.end(), [](const TArea &a, const TArea &b) { return a.wLinha1 < b.wLinha1; });
  for (const TArea &a : wMescladas) {
    wMaior_Mesclagem = std::max(wMaior_Mesclagem, a.wLinha2 - a.wLinha1);
    wUltima_Linha = std::max(wUltima_Linha, std::min(a.wLinha2, cLimite_Linhas));
    wUltima_Coluna = std::max(wUltima_Coluna, std::min(a.wColuna2, cLimite_Colunas));
  }

  // Column widths up to the extent (and a little beyond for pictures and print areas).
  uint32_t wColunas = wUltima_Coluna;
  // Column definitions may reach up to 256 columns past the extent, so pictures and print areas
  // beyond the last used cell still get their real widths.
  for (const TColuna &c : s.wColunas) wColunas = std::max(wColunas, std::min(c.wMax, wUltima_Coluna + 256));
  // Columns count from 1, so index 0 is an unused slot of width 0.
  wLarguras.assign(wColunas + 1, wLargura_Padrao);
  wLarguras[0] = 0;
  for (const TColuna &c : s.wColunas)
    for (uint32_t k = c.wMin; k <= c.wMax && k <= wColunas; ++k)
      wLarguras[k] = c.wOculta ? 0 : (c.wLargura >= 0 ? wPixels(c.wLargura) * 0.75 : wLargura_Padrao);

  // Row heights; rows of default height grow with their largest font, as a spreadsheet program does on load.
  const QFontMetricsF wMetrica_Padrao(Fonte_Render(wPadrao), &Dispositivo_Medida());
  // height of each format's font, by format index (indexes past the table read as format 0, all alike)
  std::vector<double> wAltura_Estilo(e.Quantidade() + 1, -1);
  const uint32_t wLinhas = std::max(wUltima_Linha, s.Ultima_Linha());
  // Rows not listed take the sheet's default height, or 0 when rows are hidden by default.
  wAlturas.assign(wLinhas + 1, s.wLinhas_Ocultas_Padrao ? 0 : s.wAltura_Padrao);
  wAlturas[0] = 0;
  for (const TLinha &l : s.Linhas()) {
    // Scanning stops at the first row past wLinhas.
    if (l.wNumero > wLinhas) break;
    double h = l.wAltura >= 0 ? l.wAltura : s.wAltura_Padrao;
    if (l.wAltura < 0)
      for (const TCelula &c : l.wCelulas) {
        if (c.wTipo == TTipo_Celula::Vazia) continue;
        double &k = wAltura_Estilo[std::min<size_t>(c.wEstilo, e.Quantidade())];
        if (k < 0) {
          const QFontMetricsF m(Fonte_Render(e.Formato(c.wEstilo).wFonte), &Dispositivo_Medida());
          // The default height is scaled by the ratio of this font's height to the default font's
          // height. That is then rounded to whole 96 dpi pixels: a 15-point default with a ratio
          // of 1.5 gives 22.5, which is 30 pixels, which is 22.5 points.
          k = s.wAltura_Padrao * m.height() / wMetrica_Padrao.height();
        }
        h = std::max(h, std::round(k / 0.75) * 0.75);
      }
    wAlturas[l.wNumero] = l.wOculta ? 0 : h;
  }
  // wX[k] is the sum of the widths of columns 0 to k-1, so it is the left edge of column k. There
  // is one extra entry, so wX.back() is the right edge of the last stored column. wY works the
  // same way for rows.
  wX.assign(wLarguras.size() + 1, 0);
  for (size_t k = 1; k < wX.size(); ++k) wX[k] = wX[k - 1] + (k - 1 < wLarguras.size() ? wLarguras[k - 1] : 0);
  wY.assign(wAlturas.size() + 1, 0);
  for (size_t k = 1; k < wY.size(); ++k) wY[k] = wY[k - 1] + (k - 1 < wAlturas.size() ? wAlturas[k - 1] : 0);

  // This must run after wX and wY are filled, because anchors are placed through X_Coluna and
  // Y_Linha.
  Ler_Imagens();
  if (s.wTem_Cabecalho_Rodape && !s.wCaminho_Parte.isEmpty())
    for (const TImagem_Cabecalho &m : Ler_Imagens_Cabecalho(p.wPacote, s.wCaminho_Parte)) {
      QImage q = QImage::fromData(m.wBytes);
      if (!q.isNull()) wImagens_Cabecalho.push_back({m.wLugar, QSizeF(m.wLargura, m.wAltura), std::move(q)});
    }
  if (!s.wCondicionais.empty()) {
    auto c = std::make_unique<const TFormatos_Condicionais>(p, i);
    if (!c->Vazio()) wCondicionais = std::move(c);
  }
  // The walk moves forward one column and one row at a time from 1 until the next edge reaches the
  // object's right or bottom side, stopping at the sheet limits.
  auto wEstender = [&](const QRectF &wRet) {
    // the extent grows to the cell that holds the object's bottom-right corner
    uint32_t c = 1, r = 1;
    while (X_Coluna(c + 1) < wRet.right() && c < cLimite_Colunas) ++c;
    while (Y_Linha(r + 1) < wRet.bottom() && r < cLimite_Linhas) ++r;
    wUltima_Coluna = std::max(wUltima_Coluna, c);
    wUltima_Linha = std::max(wUltima_Linha, r);
  };
  for (const TImagem_Folha &m : wImagens) wEstender(m.Retangulo);
  for (const TGrafico_Folha &g : wGraficos) wEstender(g.Retangulo);
}

double TFolha_Render::Largura_Coluna(uint32_t c) const { return c < wLarguras.size() ? wLarguras[c] : wLargura_Padrao; }

double TFolha_Render::Altura_Linha(uint32_t r) const {
  if (r < wAlturas.size()) return wAlturas[r];
  return Planilha().wLinhas_Ocultas_Padrao ? 0 : Planilha().wAltura_Padrao;
}

double TFolha_Render::X_Coluna(uint32_t c) const {
  if (c < wX.size()) return wX[c];
  // Past the table, columns are taken at the default width. With wX of size 11 and c = 13, the
  // answer is wX[10] plus three default widths.
  return wX.back() + double(c - (wX.size() - 1)) * wLargura_Padrao;
}

double TFolha_Render::Y_Linha(uint32_t r) const {
  if (r < wY.size()) return wY[r];
  // Past the table, rows take the height Altura_Linha gives for the first row beyond wAlturas: the
  // default height, or 0 when rows are hidden by default.
  return wY.back() + double(r - (wY.size() - 1)) * Altura_Linha(uint32_t(wY.size()));
}

// Returns the merged areas that cross rows l1 to l2. No area starting more than wMaior_Mesclagem
// rows above l1 can reach l1, so the search starts there. With l1 = 100 and a tallest span of 5,
// it starts at 95. The scan ends at the first area starting below l2.
std::vector<const TArea *> TFolha_Render::Mescladas(uint32_t l1, uint32_t l2) const {
  std::vector<const TArea *> r;
  const uint32_t wDe = l1 > wMaior_Mesclagem ? l1 - wMaior_Mesclagem : 1;
  auto i = std::lower_bound(wMescladas.begin(), wMescladas.end(), wDe,
                            [](const TArea &a, uint32_t n) { return a.wLinha1 < n; });
  for (; i != wMescladas.end() && i->wLinha1 <= l2; ++i)
    if (i->wLinha2 >= l1) r.push_back(&*i);
  return r;
}

TParametros_Pagina TFolha_Render::Parametros() const {
  const TPlanilha &s = Planilha();
  TParametros_Pagina p;
  const TConfig_Pagina &c = s.wConfig_Pagina;
  Tamanho_Papel(c.Tamanho_Papel(), p.Largura_Papel, p.Altura_Papel);
  if (c.Paisagem()) std::swap(p.Largura_Papel, p.Altura_Papel);
  const TMargens &m = s.wMargens;
  // Margins in inches are clamped to 0 to 20 and then multiplied by 72 to give points.
  auto wPt = [](double wPolegadas) { return std::clamp(wPolegadas, 0.0, 20.0) * 72; };
  p.Margem_Esquerda = wPt(m.wEsquerda);
  p.Margem_Direita = wPt(m.wDireita);
  p.Margem_Superior = wPt(m.wSuperior);
  p.Margem_Inferior = wPt(m.wInferior);
  p.Margem_Cabecalho = wPt(m.wCabecalho);
  p.Margem_Rodape = wPt(m.wRodape);
  // margins that leave no room are ignored rather than producing endless pages
  if (p.Margem_Esquerda + p.Margem_Direita > p.Largura_Papel - 36) p.Margem_Esquerda = p.Margem_Direita = 18;
  if (p.Margem_Superior + p.Margem_Inferior > p.Altura_Papel - 36) p.Margem_Superior = p.Margem_Inferior = 18;
  p.Escala = c.Escala();
  p.Ajustar = s.wAjustar_Pagina;
  // Negative fit-to-page counts read as 0.
  p.Ajustar_Largura = std::max(0, c.Ajustar_Largura());
  p.Ajustar_Altura = std::max(0, c.Ajustar_Altura());
  p.Centralizar_Horizontal = s.wOpcoes_Impressao.wCentralizar_Horizontal;
  p.Centralizar_Vertical = s.wOpcoes_Impressao.wCentralizar_Vertical;
  p.Abaixo_Depois_Acima = c.Abaixo_Depois_Acima();
  p.Areas = wPasta->Area_Impressao(wIndice);
  const TTitulos_Impressao t = wPasta->Titulos_Impressao(wIndice);
  p.Titulo_Linha1 = t.wLinha1;
  p.Titulo_Linha2 = t.wLinha2;
  p.Titulo_Coluna1 = t.wColuna1;
  p.Titulo_Coluna2 = t.wColuna2;
  // Only manual breaks are passed on.
  for (const TQuebra &q : s.wQuebras_Linhas)
    if (q.wManual) p.Quebras_Linhas.push_back(q.wId);
  for (const TQuebra &q : s.wQuebras_Colunas)
    if (q.wManual) p.Quebras_Colunas.push_back(q.wId);
  if (s.wOpcoes_Impressao.wTitulos) Tamanho_Cabecalhos_Impressao(*this, p.Largura_Cabecalhos, p.Altura_Cabecalhos);
  return p;
}

void TFolha_Render::Ler_Imagens() {
  const TPlanilha &s = Planilha();
  if (s.wCaminho_Parte.isEmpty()) return;
  auto wPonto = [&](const TCanto_Desenho &c) {
    return QPointF(X_Coluna(c.wColuna) + c.wDeslocamento_X / cEmu_Por_Ponto,
                   Y_Linha(c.wLinha) + c.wDeslocamento_Y / cEmu_Por_Ponto);
  };
  auto wRetangulo = [&](const TAncora_Desenho &m) {
    // A two-cell anchor spans its two corners. A one-cell anchor starts at its corner with its own
    // size. An absolute anchor uses its own position and size.
    const QSizeF wTam(m.wLargura / cEmu_Por_Ponto, m.wAltura / cEmu_Por_Ponto);
    QRectF wRet;
    switch (m.wAncora) {
      case TAncora_Desenho::TAncora::Duas_Celulas:
        wRet = QRectF(wPonto(m.wDe), wPonto(m.wAte));
        break;
      case TAncora_Desenho::TAncora::Uma_Celula:
        wRet = QRectF(wPonto(m.wDe), wTam);
        break;
      case TAncora_Desenho::TAncora::Absoluta:
        wRet = QRectF(QPointF(m.wX / cEmu_Por_Ponto, m.wY / cEmu_Por_Ponto), wTam);
        break;
    }
    return wRet;
  };
  for (TImagem_Desenho &m : Ler_Imagens_Desenho(wPasta->wPacote, s.wCaminho_Parte)) {
    const QRectF wRet = wRetangulo(m);
    // Crops are fractions cut from each side. With 0.1 cut on the left and 0.2 on the right, the
    // kept source is x = 0.1, width 0.7. Only a rectangle with positive width and height, and a
    // crop that leaves some of the picture, is kept.
    const double w = 1 - m.wCorte_Esquerda - m.wCorte_Direita, h = 1 - m.wCorte_Superior - m.wCorte_Inferior;
    if (wRet.isValid() && w > 0 && h > 0)
      wImagens.push_back({wRet.normalized(), std::move(m.wBytes), QRectF(m.wCorte_Esquerda, m.wCorte_Superior, w, h)});
  }
  for (TGrafico_Desenho &g : Ler_Graficos_Desenho(wPasta->wPacote, s.wCaminho_Parte, wPasta->Estilos().wCores_Tema)) {
    const QRectF wRet = wRetangulo(g);
    if (wRet.isValid())
      wGraficos.push_back({wRet.normalized(), std::make_shared<const TGrafico>(std::move(g.wGrafico))});
  }
}

}  // namespace wb::render
