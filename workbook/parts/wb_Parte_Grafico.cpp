// Reads chart parts (c:chartSpace) into TGrafico: the first chart kind of the plot area with its series,
// their cached values and colours, the axes, title and legend. Anything not understood keeps its default.
#include "workbook/parts/wb_Parte_Grafico.h"

#include <algorithm>
#include <cmath>

#include "workbook/base/wb_Xml.h"
#include "workbook/package/wb_Relacoes.h"

namespace wb {

namespace {

// Packs three channel fractions into an opaque ARGB value. Each fraction is clamped to 0..1,
// scaled by 255 and rounded, so 0.5 becomes lround(127.5) = 128 and -0.2 becomes 0. The alpha byte
// is always 0xFF.
uint32_t Argb(double r, double g, double b) {
  auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// The colour of an element that holds one of srgbClr, schemeClr, sysClr, prstClr, with its modifiers.
std::optional<uint32_t> Cor(const pugi::xml_node &wPai, const std::vector<uint32_t> &wTema) {
  // Only the first child of one of the four colour kinds is used. Other children are skipped, and
  // the function answers as soon as it meets one of those kinds, whether or not that colour
  // resolves.
  for (pugi::xml_node c : wPai.children()) {
    const std::string_view k = Nome_Local(c);
    std::optional<uint32_t> v;
    if (k == "srgbClr") {
      bool ok = false;
      // The val attribute is read as hex and forced opaque, so "00FF00" gives 0xFF00FF00. A value
      // that does not parse leaves v empty.
      const uint32_t x = Atributo(c, "val").toUInt(&ok, 16);
      if (ok) v = 0xFF000000u | x;
    } else if (k == "sysClr") {
      bool ok = false;
      const uint32_t x = Atributo(c, "lastClr").toUInt(&ok, 16);
      // When lastClr parses as hex, it wins. Otherwise only the name "window" maps to white, and
      // every other system name maps to black.
      v = ok ? 0xFF000000u | x : (Atributo(c, "val") == u"window" ? 0xFFFFFFFFu : 0xFF000000u);
    } else if (k == "schemeClr") {
      // Scheme names index into wTema, with bg1/lt1 sharing 0 and tx1/dk1 sharing 1. A name that
      // is not listed, or an index past the end of wTema, leaves v empty.
      static const std::pair<const char *, int> cNomes[] = {
          {"bg1", 0},     {"lt1", 0},     {"tx1", 1},     {"dk1", 1},      {"bg2", 2},     {"lt2", 2},
          {"tx2", 3},     {"dk2", 3},     {"accent1", 4}, {"accent2", 5},  {"accent3", 6}, {"accent4", 7},
          {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};
      const QString n = Atributo(c, "val");
      for (const auto &[wNome, i] : cNomes)
        if (n == QLatin1String(wNome) && size_t(i) < wTema.size()) v = wTema[size_t(i)];
    } else if (k == "prstClr") {
      // Only these eight preset names are known; any other name leaves v empty.
      static const std::pair<const char *, uint32_t> cPredefinidas[] = {
          {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},  {"green", 0x008000},
          {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"orange", 0xFFA500}};
      const QString n = Atributo(c, "val");
      for (const auto &[wNome, x] : cPredefinidas)
        if (n == QLatin1String(wNome)) v = 0xFF000000u | x;
    } else {
      continue;
    }
    // A recognised colour element that could not be resolved ends the search with no colour; later
    // siblings are not tried.
    if (!v) return std::nullopt;
    // The channels become fractions so the modifiers below can work in 0..1.
    double r = ((*v >> 16) & 0xFF) / 255.0, g = ((*v >> 8) & 0xFF) / 255.0, b = (*v & 0xFF) / 255.0;
    for (pugi::xml_node m : c.children()) {
      const std::string_view t = Nome_Local(m);
      // A modifier's val is in hundred-thousandths, so 75000 gives f = 0.75. A missing val
      // defaults to 100000, which is a factor of 1.
      const double f = Atributo_Real(m, "val", 100000) / 100000;
      if (t == "lumMod" || t == "lumOff") {
        // lumMod is passed as a multiplier with offset 0, and lumOff as multiplier 1 with offset
        // f. The result is unpacked again so that later modifiers apply on top of it, in document
        // order.
        const uint32_t x = Mudar_Luminancia(Argb(r, g, b), t == "lumMod" ? f : 1, t == "lumMod" ? 0 : f);
        r = ((x >> 16) & 0xFF) / 255.0, g = ((x >> 8) & 0xFF) / 255.0, b = (x & 0xFF) / 255.0;
      } else if (t == "shade") {
        // shade scales toward black: with f = 0.5, a channel of 1.0 becomes 0.5.
        r *= f, g *= f, b *= f;
      } else if (t == "tint") {
        // tint moves toward white: with f = 0.25, a channel of 0.2 becomes 1 - 0.8 * 0.25 = 0.8.
        r = 1 - (1 - r) * f, g = 1 - (1 - g) * f, b = 1 - (1 - b) * f;
      }
    }
    // Argb clamps each channel, so modifiers that push a channel out of range saturate instead of
    // wrapping.
    return Argb(r, g, b);
  }
  return std::nullopt;
}

// Concatenates the t text of each run (r) and field (fld) in every paragraph (p). Any other child
// of a paragraph adds nothing.
QString Texto_Rico_Grafico(const pugi::xml_node &wRich) {
  QString t;
  for (pugi::xml_node p : wRich.children()) {
    if (Nome_Local(p) != "p") continue;
    // The newline depends on text already gathered, so leading paragraphs without text add no
    // blank lines.
    if (!t.isEmpty()) t += u'\n';
    for (pugi::xml_node r : p.children())
      if (Nome_Local(r) == "r" || Nome_Local(r) == "fld") t += QString::fromUtf8(Filho(r, "t").text().get());
  }
  return t;
}

// The points of a strCache or numCache, by index, ptCount of them (bounded).
std::vector<std::optional<QString>> Pontos(const pugi::xml_node &wCache) {
  std::vector<std::optional<QString>> v;
  if (!wCache) return v;
  // ptCount sizes the result, clamped to 0..100000. A missing ptCount gives an empty vector even
  // when pt elements exist.
  const long long n = std::clamp<long long>(Atributo_Inteiro(Filho(wCache, "ptCount"), "val", 0), 0, 100000);
  v.resize(size_t(n));
  for (pugi::xml_node p : wCache.children()) {
    if (Nome_Local(p) != "pt") continue;
    const long long i = Atributo_Inteiro(p, "idx", -1);
    // Points whose idx is missing, negative or not below ptCount are dropped. A repeated idx keeps
    // the last value, and indexes never given stay empty.
    if (i < 0 || i >= n) continue;
    v[size_t(i)] = QString::fromUtf8(Filho(p, "v").text().get());
  }
  return v;
}

// The cache of a tx, cat or val element: under numRef, strRef, numLit, strLit or multiLvlStrRef.
pugi::xml_node Cache(const pugi::xml_node &n, bool &wNumeros) {
  // The first child of a known reference or literal kind decides. wNumeros reports whether it was
  // numeric. When there is none, the answer is a null node and wNumeros is left untouched.
  for (pugi::xml_node c : n.children()) {
    const std::string_view k = Nome_Local(c);
    if (k == "numRef" || k == "strRef" || k == "multiLvlStrRef") {
      wNumeros = k == "numRef";
      pugi::xml_node x = Filho(c, wNumeros ? "numCache" : (k == "strRef" ? "strCache" : "multiLvlStrCache"));
      // For multi-level categories only the first lvl element is read.
      if (k == "multiLvlStrRef") x = Filho(x, "lvl");
      return x;
    }
    if (k == "numLit" || k == "strLit") {
      wNumeros = k == "numLit";
      return c;
    }
  }
  return {};
}

// Copies fill, line colour, the no-fill flags and the line width into s; a null spPr leaves s
// untouched. Only solidFill yields a colour, so other fills keep the palette's.
void Ler_Forma(const pugi::xml_node &wSp, TSerie_Grafico &s, const std::vector<uint32_t> &wTema) {
  if (!wSp) return;
  // Cor may answer nothing, so a solidFill whose colour cannot be resolved leaves wPreenchimento
  // empty.
  if (pugi::xml_node f = Filho(wSp, "solidFill")) s.wPreenchimento = Cor(f, wTema);
  if (Filho(wSp, "noFill")) s.wSem_Preenchimento = true;
  if (pugi::xml_node l = Filho(wSp, "ln")) {
    if (pugi::xml_node f = Filho(l, "solidFill")) s.wLinha = Cor(f, wTema);
    if (Filho(l, "noFill")) s.wSem_Linha = true;
    // The width is in EMU at 12700 per point, clamped to 0..20 points. For example, w = 28575
    // gives 2.25.
    if (l.attribute("w")) s.wLargura_Linha = std::clamp(Atributo_Real(l, "w", 0) / 12700, 0.0, 20.0);
  }
}

// Unknown or empty symbol names fall back to Automatico. "dot" and "picture" are drawn as a circle
// and a square.
TMarcador_Grafico Marcador(const QString &v) {
  static const std::pair<const char *, TMarcador_Grafico> cMapa[] = {{"none", TMarcador_Grafico::Nenhum},
                                                                     {"auto", TMarcador_Grafico::Automatico},
                                                                     {"circle", TMarcador_Grafico::Circulo},
                                                                     {"square", TMarcador_Grafico::Quadrado},
                                                                     {"diamond", TMarcador_Grafico::Losango},
                                                                     {"triangle", TMarcador_Grafico::Triangulo},
                                                                     {"x", TMarcador_Grafico::X},
                                                                     {"star", TMarcador_Grafico::Estrela},
                                                                     {"plus", TMarcador_Grafico::Mais},
                                                                     {"dash", TMarcador_Grafico::Traco},
                                                                     {"dot", TMarcador_Grafico::Circulo},
                                                                     {"picture", TMarcador_Grafico::Quadrado}};
  for (const auto &[n, m] : cMapa)
    if (v == QLatin1String(n)) return m;
  return TMarcador_Grafico::Automatico;
}

// A missing element gives wPadrao, and a present one without val counts as true. Otherwise only
// "1" or "true" are true, and "0", "false" or anything else is false.
bool Val_Logico(const pugi::xml_node &n, bool wPadrao) {
  if (!n) return wPadrao;
  const QString v = Atributo(n, "val");
  return v.isEmpty() ? true : (v == u"1" || v == u"true");
}

// What a dLbls element shows; one that is deleted shows nothing.
void Ler_Rotulos(const pugi::xml_node &d, TSerie_Grafico &s) {
  if (!d) return;
  // delete overrides every show flag.
  const bool wApagado = Val_Logico(Filho(d, "delete"), false);
  s.wRotulo_Valor = !wApagado && Val_Logico(Filho(d, "showVal"), false);
  s.wRotulo_Percentual = !wApagado && Val_Logico(Filho(d, "showPercent"), false);
  s.wRotulo_Categoria = !wApagado && Val_Logico(Filho(d, "showCatName"), false);
  // A label format is kept only when it is not sourceLinked; otherwise wFormato_Rotulo stays as it
  // was.
  if (pugi::xml_node f = Filho(d, "numFmt")) {
    const QString l = Atributo(f, "sourceLinked");
    if (l != u"1" && l != u"true") s.wFormato_Rotulo = Atributo(f, "formatCode");
  }
}

TSerie_Grafico Ler_Serie(const pugi::xml_node &x, const std::vector<uint32_t> &wTema, const pugi::xml_node &wRotulos) {
  TSerie_Grafico s;
  // When the series has its own dLbls, it replaces the chart kind's entirely; the two are not
  // merged.
  Ler_Rotulos(Filho(x, "dLbls") ? Filho(x, "dLbls") : wRotulos, s);
  // The name is the first cached point of tx. When tx holds no cache, its plain v child is used
  // instead.
  if (pugi::xml_node t = Filho(x, "tx")) {
    bool n = false;
    if (pugi::xml_node c = Cache(t, n)) {
      const auto p = Pontos(c);
      if (!p.empty() && p[0]) s.wNome = *p[0];
    } else if (pugi::xml_node v = Filho(t, "v")) {
      s.wNome = QString::fromUtf8(v.text().get());
    }
  }
  Ler_Forma(Filho(x, "spPr"), s, wTema);
  bool wNumeros = false;
  // Missing category points become empty strings, so categories stay aligned by index with the
  // values. The wNumeros set here is overwritten by the next Cache call.
  for (const auto &p : Pontos(Cache(Filho(x, "cat"), wNumeros))) s.wCategorias.push_back(p.value_or(QString()));
  const pugi::xml_node wCache_Valores = Cache(Filho(x, "val"), wNumeros);
  for (const auto &p : Pontos(wCache_Valores)) {
    bool ok = false;
    // Missing points, text that is not a number, and NaN or infinite values all become empty while
    // keeping their position.
    const double d = p ? p->toDouble(&ok) : 0;
    s.wValores.push_back(ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt);
  }
  s.wFormato = QString::fromUtf8(Filho(wCache_Valores, "formatCode").text().get());
  if (pugi::xml_node m = Filho(x, "marker")) {
    if (pugi::xml_node y = Filho(m, "symbol")) s.wMarcador = Marcador(Atributo(y, "val"));
    if (pugi::xml_node z = Filho(m, "size"))
      s.wTamanho_Marcador = std::clamp<double>(Atributo_Real(z, "val", 5), 2, 72) * 0.75 + 1;
  }
  // Each dPt contributes only its solid fill, paired with its idx, in document order. Points
  // without an idx or without a resolved fill are skipped.
  for (pugi::xml_node d : x.children()) {
    if (Nome_Local(d) != "dPt") continue;
    TSerie_Grafico p;
    Ler_Forma(Filho(d, "spPr"), p, wTema);
    const long long i = Atributo_Inteiro(Filho(d, "idx"), "val", -1);
    if (i >= 0 && p.wPreenchimento) s.wCores_Pontos.emplace_back(size_t(i), *p.wPreenchimento);
  }
  return s;
}

// Any axis element marks the axis as existing, even when delete hides it. Gridlines are on
// whenever majorGridlines is present.
void Ler_Eixo(const pugi::xml_node &a, TEixo_Grafico &e) {
  e.wExiste = true;
  e.wOculto = Val_Logico(Filho(a, "delete"), false);
  e.wGrade_Principal = bool(Filho(a, "majorGridlines"));
  e.wSem_Rotulos = Atributo(Filho(a, "tickLblPos"), "val") == u"none";
  const pugi::xml_node s = Filho(a, "scaling");
  e.wInvertido = Atributo(Filho(s, "orientation"), "val") == u"maxMin";
  // A limit is kept only when val is present and finite; a missing val reads as NaN and is
  // dropped.
  auto wNumero = [](const pugi::xml_node &n) -> std::optional<double> {
    if (!n) return std::nullopt;
    const double d = Atributo_Real(n, "val", std::nan(""));
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
  };
  e.wMinimo = wNumero(Filho(s, "min"));
  e.wMaximo = wNumero(Filho(s, "max"));
  e.wUnidade = wNumero(Filho(a, "majorUnit"));
  // A zero or negative major unit is discarded, leaving the unit unset.
  if (e.wUnidade && *e.wUnidade <= 0) e.wUnidade.reset();
  if (pugi::xml_node f = Filho(a, "numFmt")) {
    const QString l = Atributo(f, "sourceLinked");
    if (l != u"1" && l != u"true") e.wFormato = Atributo(f, "formatCode");
  }
  if (pugi::xml_node t = Filho(a, "title")) e.wTitulo = Texto_Rico_Grafico(Filho(Filho(t, "tx"), "rich"));
}

}  // namespace

// Only the first recognised chart kind in plotArea is read, with its series; other kinds in the
// same plot area are ignored. Answers nothing when the XML does not load, there is no plotArea, or
// no kind is recognised.
std::optional<TGrafico> Ler_Grafico(const QByteArray &wXml, const std::vector<uint32_t> &wTema) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return std::nullopt;
  const pugi::xml_node c = Filho(d.document_element(), "chart");
  const pugi::xml_node p = Filho(c, "plotArea");
  if (!p) return std::nullopt;
  TGrafico g;
  pugi::xml_node k;
  for (pugi::xml_node n : p.children()) {
    const std::string_view t = Nome_Local(n);
    if (t == "barChart" || t == "bar3DChart")
      g.wTipo = TTipo_Grafico::Barras;
    else if (t == "lineChart" || t == "line3DChart")
      g.wTipo = TTipo_Grafico::Linhas;
    else if (t == "areaChart" || t == "area3DChart")
      g.wTipo = TTipo_Grafico::Area;
    else if (t == "pieChart" || t == "pie3DChart" || t == "ofPieChart")
      g.wTipo = TTipo_Grafico::Pizza;
    else if (t == "doughnutChart")
      g.wTipo = TTipo_Grafico::Rosca;
    else
      continue;
    k = n;
    break;
  }
  if (!k) return std::nullopt;
  // barDir appears only on bar charts; for other kinds the attribute is absent, so wHorizontal
  // stays false.
  g.wHorizontal = Atributo(Filho(k, "barDir"), "val") == u"bar";
  const QString a = Atributo(Filho(k, "grouping"), "val");
  g.wAgrupamento = a == u"stacked"          ? TAgrupamento_Grafico::Empilhado
                   : a == u"percentStacked" ? TAgrupamento_Grafico::Cem_Por_Cento
                                            : TAgrupamento_Grafico::Lado_A_Lado;
  // gapWidth defaults to 150 and is clamped to 0..500; overlap defaults to 0 and is clamped to
  // -100..100.
  g.wEspaco = std::clamp<double>(Atributo_Real(Filho(k, "gapWidth"), "val", 150), 0, 500);
  g.wSobreposicao = std::clamp<double>(Atributo_Real(Filho(k, "overlap"), "val", 0), -100, 100);
  if (g.wAgrupamento != TAgrupamento_Grafico::Lado_A_Lado && g.wTipo == TTipo_Grafico::Barras)
    g.wSobreposicao = 100;  // stacked bars always sit on each other
  const bool wCircular = g.wTipo == TTipo_Grafico::Pizza || g.wTipo == TTipo_Grafico::Rosca;
  // When varyColors is missing, it defaults to true for pie and doughnut charts and false for the
  // rest.
  g.wVariar_Cores = Val_Logico(Filho(k, "varyColors"), wCircular);
  g.wMarcadores = Val_Logico(Filho(k, "marker"), true);
  // holeSize defaults to 50 within 10..90, and firstSliceAng to 0 within 0..360.
  g.wFuro = std::clamp<double>(Atributo_Real(Filho(k, "holeSize"), "val", 50), 10, 90);
  g.wPrimeiro_Angulo = std::clamp<double>(Atributo_Real(Filho(k, "firstSliceAng"), "val", 0), 0, 360);
  // the series in their plotting order (c:order)
  std::vector<std::pair<long long, TSerie_Grafico>> wSeries;
  // A series without order gets its position among the ser elements. The stable sort keeps
  // document order for equal orders, so orders 2, 0, 1 on series A, B, C become B, C, A. The chart
  // kind's dLbls is passed as the labels' fallback.
  for (pugi::xml_node s : k.children())
    if (Nome_Local(s) == "ser")
      wSeries.emplace_back(Atributo_Inteiro(Filho(s, "order"), "val", (long long)wSeries.size()),
                           Ler_Serie(s, wTema, Filho(k, "dLbls")));
  std::stable_sort(wSeries.begin(), wSeries.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
  for (auto &s : wSeries) g.wSeries.push_back(std::move(s.second));
  // The first catAx or dateAx and the first valAx fill the two axes; later axes are ignored.
  // crossBetween is read from every valAx, so the last one that gives it wins.
  for (pugi::xml_node n : p.children()) {
    const std::string_view t = Nome_Local(n);
    if ((t == "catAx" || t == "dateAx") && !g.wEixo_Categorias.wExiste)
      Ler_Eixo(n, g.wEixo_Categorias);
    else if (t == "valAx" && !g.wEixo_Valores.wExiste)
      Ler_Eixo(n, g.wEixo_Valores);
    if (t == "valAx")
      if (pugi::xml_node b = Filho(n, "crossBetween")) g.wEntre_Categorias = Atributo(b, "val") != u"midCat";
  }
  // A title element sets wTem_Titulo even when its text turns out empty. The text comes from rich
  // text first, then from the first cached point of tx.
  if (pugi::xml_node t = Filho(c, "title")) {
    g.wTem_Titulo = true;
    g.wTitulo = Texto_Rico_Grafico(Filho(Filho(t, "tx"), "rich"));
    if (g.wTitulo.isEmpty()) {
      bool n = false;
      const auto v = Pontos(Cache(Filho(t, "tx"), n));
      if (!v.empty() && v[0]) g.wTitulo = *v[0];
    }
  }
  // A chart of one series without a title of its own is titled with the series' name, unless told not to.
  if (!g.wTem_Titulo && !Val_Logico(Filho(c, "autoTitleDeleted"), false) && g.wSeries.size() == 1 &&
      !g.wSeries[0].wNome.isEmpty()) {
    // The single series' name stands in as the title.
    g.wTem_Titulo = true;
    g.wTitulo = g.wSeries[0].wNome;
  }
  // Without a legend element, wLegenda stays Nenhuma. With one, "l", "t" and "b" pick a side, and
  // any other or missing position means right.
  if (pugi::xml_node l = Filho(c, "legend")) {
    const QString v = Atributo(Filho(l, "legendPos"), "val");
    g.wLegenda = v == u"l"   ? TPosicao_Legenda::Esquerda
                 : v == u"t" ? TPosicao_Legenda::Acima
                 : v == u"b" ? TPosicao_Legenda::Abaixo
                             : TPosicao_Legenda::Direita;
  }
  return g;
}

// Follows sheet relationships to drawing parts, then each drawing's relationships to its chart
// parts. A drawing missing its part, its relationships or valid XML is skipped.
std::vector<TGrafico_Desenho> Ler_Graficos_Desenho(const TPacote &k, const QString &wCaminho_Planilha,
                                                   const std::vector<uint32_t> &wTema) {
  std::vector<TGrafico_Desenho> v;
  const QByteArray *r = k.Dados(Caminho_Relacoes(wCaminho_Planilha));
  if (!r) return v;
  const auto wRel = Ler_Relacoes(*r);
  if (!wRel.Ok()) return v;
  for (const TRelacao &d : wRel.wValor->wItens) {
    // Only internal relationships whose type ends in "/drawing" are followed.
    if (!d.wTipo.endsWith(u"/drawing") || d.wExterna) continue;
    const QString wDesenho = Resolver_Alvo(wCaminho_Planilha, d.wAlvo);
    const QByteArray *x = k.Dados(wDesenho);
    const QByteArray *y = k.Dados(Caminho_Relacoes(wDesenho));
    if (!x || !y) continue;
    const auto q = Ler_Relacoes(*y);
    if (!q.Ok()) continue;
    pugi::xml_document wDoc;
    if (!Carregar_Xml(wDoc, *x)) continue;
    // Each child of the drawing root that Ler_Ancora_Desenho accepts gives anchor data in m. Its
    // chart is then found through the r:id on the chart element inside
    // graphicFrame/graphic/graphicData.
    for (pugi::xml_node a : wDoc.document_element().children()) {
      TGrafico_Desenho m;
      if (!Ler_Ancora_Desenho(a, m)) continue;
      const pugi::xml_node wRef = Filho(Filho(Filho(Filho(a, "graphicFrame"), "graphic"), "graphicData"), "chart");
      const TRelacao *c = q.wValor->Por_Id(Atributo_Local(wRef, "id"));
      if (!c || c->wExterna) continue;
      // The chart target is resolved relative to the drawing part, not the sheet.
      const QByteArray *b = k.Dados(Resolver_Alvo(wDesenho, c->wAlvo));
      if (!b) continue;
      auto g = Ler_Grafico(*b, wTema);
      if (!g) continue;
      m.wGrafico = std::move(*g);
      v.push_back(std::move(m));
    }
  }
  return v;
}

}  // namespace wb
