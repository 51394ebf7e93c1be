// Page layout: each print area is cut into bands of rows that fit the printable height and bands of
// columns that fit the printable width (title rows and columns taken off on the pages that repeat them, and
// the printed row and column headings on every page),
// manual breaks end a band, and "fit to N by M pages" picks the largest whole percent that fits.
#include "workbook/render/wb_Paginacao.h"

#include <algorithm>
#include <cmath>

namespace wb::render {

namespace {

// Lets a band take a row whose running total passes the free length by at most 0.01 point, so
// rounding in the sizes does not push a row that exactly fits onto the next page.
constexpr double cFolga = 0.01;  // points of rounding slack when a row just fits

// Direction-neutral view for Cortar: with Linhas set it reads row heights, title rows and row
// breaks, otherwise their column counterparts. It holds references, so it must not outlive the
// sheet or the parameters.
struct TContexto {
  const IFolha_Paginas &Folha;
  const TParametros_Pagina &P;
  bool Linhas;   // cutting rows (else columns)
  bool Quebras;  // manual breaks apply

  double Tamanho(uint32_t i) const { return Linhas ? Folha.Altura_Linha(i) : Folha.Largura_Coluna(i); }
  uint32_t Fim_Titulos() const { return Linhas ? P.Titulo_Linha2 : P.Titulo_Coluna2; }
  bool Tem_Titulos() const { return Linhas ? P.Titulo_Linha1 > 0 : P.Titulo_Coluna1 > 0; }
  // Linear search of the break list; with Quebras false, as in fit-to-page mode, no break applies.
  bool Quebra_Apos(uint32_t i) const {
    if (!Quebras) return false;
    const auto &q = Linhas ? P.Quebras_Linhas : P.Quebras_Colunas;
    return std::find(q.begin(), q.end(), i) != q.end();
  }
};

// Cuts the inclusive range a..b into consecutive bands. A band always takes its first item even
// when that item alone is longer than the free length, so the outer loop always advances. Example:
// sizes 30, 30, 30 with wDisponivel 70 and no titles give bands 1..2 (60) and 3..3 (30).
std::vector<TFaixa> Cortar(const TContexto &c, uint32_t a, uint32_t b, double wDisponivel, double wTitulos) {
  std::vector<TFaixa> r;
  uint32_t i = a;
  while (i <= b) {
    TFaixa f;
    f.Inicio = i;
    // The title length is taken off only for bands that start past the last title row or column,
    // the same condition Pagina uses to draw the titles on that page.
    const double wLivre = wDisponivel - (c.Tem_Titulos() && i > c.Fim_Titulos() ? wTitulos : 0);
    while (i <= b) {
      const double t = c.Tamanho(i);
      if (i > f.Inicio && f.Tamanho + t > wLivre + cFolga) break;
      f.Tamanho += t;
      ++i;
      // Tested after the item is added, so the row or column with the break ends the current band
      // rather than starting the next.
      if (c.Quebra_Apos(i - 1)) break;
    }
    f.Fim = i - 1;
    r.push_back(f);
  }
  return r;
}

// Adds the sizes of a..b; a start of 0 gives 0, and the i > 0 test ends the loop if i wraps past
// the largest uint32 value.
double Soma(const TContexto &c, uint32_t a, uint32_t b) {
  double s = 0;
  for (uint32_t i = a; i <= b && i > 0; ++i) s += c.Tamanho(i);
  return s;
}

// With no print area set, the used range from row 1, column 1 is the only area; a sheet with no
// used row or column gives no area and so no pages.
std::vector<TArea> Areas(const IFolha_Paginas &f, const TParametros_Pagina &p) {
  std::vector<TArea> r;
  const uint32_t ul = f.Ultima_Linha(), uc = f.Ultima_Coluna();
  if (p.Areas.empty()) {
    if (ul > 0 && uc > 0) r.push_back(TArea{1, 1, ul, uc});
    return r;
  }
  for (TArea a : p.Areas) {
    // whole rows or columns stop at the used range
    if (a.Colunas_Inteiras()) a.wLinha2 = std::max(a.wLinha1, std::min(a.wLinha2, ul));
    // Clamped no lower than the area's first column, so an area lying wholly past the used range
    // keeps one column: columns 5..16384 with last used column 3 become 5..5.
    if (a.Linhas_Inteiras()) a.wColuna2 = std::max(a.wColuna1, std::min(a.wColuna2, uc));
    // Areas whose start lies past their end are dropped.
    if (a.wLinha1 <= a.wLinha2 && a.wColuna1 <= a.wColuna2) r.push_back(a);
  }
  return r;
}

// Rebuilds every block at l.Escala. The printable length is divided by the scale so bands are
// measured in sheet points: at 50 % a 700-point printable height holds 1400 points of rows.
// Headings are subtracted after the division because they are already in sheet points; manual
// breaks are ignored when fitting.
void Montar(TLayout_Folha &l, const IFolha_Paginas &f, const std::vector<TArea> &wAreas) {
  const TParametros_Pagina &p = l.Parametros;
  const TContexto wL{f, p, true, !p.Ajustar}, wC{f, p, false, !p.Ajustar};
  const double wLargura = (p.Largura_Papel - p.Margem_Esquerda - p.Margem_Direita) / l.Escala - p.Largura_Cabecalhos;
  const double wAltura = (p.Altura_Papel - p.Margem_Superior - p.Margem_Inferior) / l.Escala - p.Altura_Cabecalhos;
  // Cleared because the fit search calls this several times on the same layout.
  l.Blocos.clear();
  for (const TArea &a : wAreas) {
    TLayout_Folha::TBloco b;
    b.Area = a;
    b.Linhas = Cortar(wL, a.wLinha1, a.wLinha2, wAltura, l.Altura_Titulos);
    b.Colunas = Cortar(wC, a.wColuna1, a.wColuna2, wLargura, l.Largura_Titulos);
    l.Blocos.push_back(std::move(b));
  }
}

// A zero or negative page count in a direction means no limit there; every block must stay within
// both limits.
bool Cabe(const TLayout_Folha &l) {
  for (const auto &b : l.Blocos) {
    if (l.Parametros.Ajustar_Largura > 0 && int(b.Colunas.size()) > l.Parametros.Ajustar_Largura) return false;
    if (l.Parametros.Ajustar_Altura > 0 && int(b.Linhas.size()) > l.Parametros.Ajustar_Altura) return false;
  }
  return true;
}

}  // namespace

// Title sizes are measured once, in sheet points, so they do not depend on the scale. A fixed
// scale is clamped to 10..400 percent, so 500 becomes a factor of 4.
TLayout_Folha Paginar(const IFolha_Paginas &f, const TParametros_Pagina &p) {
  TLayout_Folha l;
  l.Parametros = p;
  const TContexto wL{f, p, true, false}, wC{f, p, false, false};
  if (p.Titulo_Linha1 > 0) l.Altura_Titulos = Soma(wL, p.Titulo_Linha1, p.Titulo_Linha2);
  if (p.Titulo_Coluna1 > 0) l.Largura_Titulos = Soma(wC, p.Titulo_Coluna1, p.Titulo_Coluna2);
  const std::vector<TArea> wAreas = Areas(f, p);
  if (!p.Ajustar) {
    l.Escala = std::clamp(p.Escala, 10, 400) / 100.0;
    Montar(l, f, wAreas);
    return l;
  }
  // The largest whole percent from 10 to 100 at which every area fits; 10 % when none does.
  int wMin = 10, wMax = 100;
  // Full size is tried first; when it fits there is no search, and fitting never enlarges past 100
  // %.
  l.Escala = 1;
  Montar(l, f, wAreas);
  if (Cabe(l)) return l;
  // Binary search over whole percents; every value above wMax has failed, and the midpoint rounds
  // up so setting wMin = m always moves. Example, with fits up to 63: 10..100 gives m 55 (fits),
  // 55..100 m 78 (no), 55..77 m 66 (no), 55..65 m 60 (fits), 60..65 m 63 (fits), 63..65 m 64 (no),
  // ending at 63.
  while (wMin < wMax) {
    const int m = (wMin + wMax + 1) / 2;
    l.Escala = m / 100.0;
    Montar(l, f, wAreas);
    if (Cabe(l))
      wMin = m;
    else
      wMax = m - 1;
  }
  // Rebuilt because the last Montar in the loop may have run at a different scale.
  l.Escala = wMin / 100.0;
  Montar(l, f, wAreas);
  return l;
}

// Each block gives row bands times column bands pages, blocks in print-area order.
int TLayout_Folha::Quantidade_Paginas() const {
  int n = 0;
  for (const auto &b : Blocos) n += int(b.Linhas.size() * b.Colunas.size());
  return n;
}

// Skips whole blocks by subtracting their page counts until the index falls inside one; an index
// past the end returns a default page. With 3 row bands and 2 column bands, index 4 is row band 1,
// column band 1 when going down first, and row band 2, column band 0 when going across first.
TPagina_Folha TLayout_Folha::Pagina(int i) const {
  TPagina_Folha r;
  for (const auto &b : Blocos) {
    const int n = int(b.Linhas.size() * b.Colunas.size());
    if (i >= n) {
      i -= n;
      continue;
    }
    const int nl = int(b.Linhas.size()), nc = int(b.Colunas.size());
    const int il = Parametros.Abaixo_Depois_Acima ? i % nl : i / nc;
    const int ic = Parametros.Abaixo_Depois_Acima ? i / nl : i % nc;
    const TFaixa &fl = b.Linhas[size_t(il)], &fc = b.Colunas[size_t(ic)];
    r.Area = TArea{fl.Inicio, fc.Inicio, fl.Fim, fc.Fim};
    r.Titulos_Linhas = Parametros.Titulo_Linha1 > 0 && fl.Inicio > Parametros.Titulo_Linha2;
    r.Titulos_Colunas = Parametros.Titulo_Coluna1 > 0 && fc.Inicio > Parametros.Titulo_Coluna2;
    const TParametros_Pagina &p = Parametros;
    // Block sizes are in sheet points; centring multiplies by Escala to get paper points, and the
    // offset is never negative, so an oversized block stays at the margin.
    r.Largura = fc.Tamanho + (r.Titulos_Colunas ? Largura_Titulos : 0) + p.Largura_Cabecalhos;
    r.Altura = fl.Tamanho + (r.Titulos_Linhas ? Altura_Titulos : 0) + p.Altura_Cabecalhos;
    r.X = p.Margem_Esquerda;
    r.Y = p.Margem_Superior;
    if (p.Centralizar_Horizontal)
      r.X += std::max(0.0, (p.Largura_Papel - p.Margem_Esquerda - p.Margem_Direita - r.Largura * Escala) / 2);
    if (p.Centralizar_Vertical)
      r.Y += std::max(0.0, (p.Altura_Papel - p.Margem_Superior - p.Margem_Inferior - r.Altura * Escala) / 2);
    return r;
  }
  return r;
}

// Portrait size in points for a paper code; codes not listed get 612 by 792.
void Tamanho_Papel(int c, double &w, double &h) {
  // 72 points per inch over 25.4 mm per inch, so 210 mm becomes about 595.3 points.
  auto mm = [](double v) { return v * 72.0 / 25.4; };
  switch (c) {
    case 3:
    case 17:
      w = 792;
      h = 1224;
      return;
    case 4:
      w = 1224;
      h = 792;
      return;
    case 5:
      w = 612;
      h = 1008;
      return;
    case 6:
      w = 396;
      h = 612;
      return;
    case 7:
      w = 522;
      h = 756;
      return;
    case 8:
      w = mm(297);
      h = mm(420);
      return;
    case 9:
    case 10:
      w = mm(210);
      h = mm(297);
      return;
    case 11:
      w = mm(148);
      h = mm(210);
      return;
    case 12:
      w = mm(257);
      h = mm(364);
      return;
    case 13:
      w = mm(182);
      h = mm(257);
      return;
    case 14:
      w = 612;
      h = 936;
      return;
    case 15:
      w = mm(215);
      h = mm(275);
      return;
    case 16:
      w = 720;
      h = 1008;
      return;
    case 20:
      w = 297;
      h = 684;
      return;
    case 27:
      w = mm(110);
      h = mm(220);
      return;
    case 28:
      w = mm(162);
      h = mm(229);
      return;
    default:
      w = 612;
      h = 792;
      return;
  }
}

}  // namespace wb::render
