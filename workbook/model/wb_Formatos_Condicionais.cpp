// Conditional formats: each rule is read from the element kept as read, its areas from the model (they
// follow the fill), and evaluated over the cells that exist in its areas. Formulas are written for the
// top-left cell of the first area and copied to each cell as a formula copied there would be; values
// for scales, bars and icons are the numbers of all the rule's areas.
#include "workbook/model/wb_Formatos_Condicionais.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_set>

#include "workbook/base/wb_Xml.h"
#include "workbook/model/wb_Acesso_Pasta.h"

namespace wb {

namespace {

// One threshold (cfvo) of a colour scale, data bar or icon set. Limite turns Tipo and Valor into a
// number. Maior_Igual matters only to Aplicar_Icone, where it chooses between reaching the limit
// with >= or with >.
struct TLimite {                         // cfvo
  QString Tipo = QStringLiteral("min");  // min, max, num, percent, percentile, formula
  QString Valor;
  bool Maior_Igual = true;  // gte
};

// One cfRule as parsed by Ler_Regras, together with a copy of its element's areas. Ordem is unique
// across the whole sheet, so it also serves as the key of the evaluator's per-rule caches.
struct TRegra {
  QString Tipo, Operador, Texto, Periodo;
  QStringList Formulas;
  int Prioridade = 0;
  // -1 when the rule names no dxfId. Aplicar_Diferencial also ignores any index beyond the styles'
  // list of differential formats.
  int Dxf = -1;
  bool Parar = false;
  // top10 / aboveAverage
  int Posicao = 10;
  bool Percentual = false, Abaixo = false, Acima_Media = true, Igual_Media = false;
  int Desvios = 0;
  // colorScale / dataBar / iconSet
  std::vector<TLimite> Limites;
  std::vector<uint32_t> Cores;
  // Percent of the full bar length. Aplicar_Barra divides by 100, so the defaults map a number's
  // place between the limits onto 0.10..0.90.
  double Minimo = 10, Maximo = 90;  // data bar length limits (percent)
  bool Mostrar_Valor = true, Inverter = false;
  TConjunto_Icones Conjunto = TConjunto_Icones::Semaforos3;
  bool Gradiente = true;  // data bars
  QString Id_Extensao;    // x14:id: the rule's settings of newer programs in the sheet's extension list
  std::vector<TArea> Areas;
  // Taken from a counter shared by every element of the sheet, so two rules never share an Ordem
  // even when their priorities are equal.
  size_t Ordem = 0;  // place in the sheet, for rules of equal priority
};

// Maps the iconSet attribute to the enum. Any name not in the table, like a missing one, falls
// back to Semaforos3.
TConjunto_Icones Conjunto_De(const QString &n) {
  static const QHash<QString, TConjunto_Icones> c = {{"3Arrows", TConjunto_Icones::Setas3},
                                                     {"3ArrowsGray", TConjunto_Icones::Setas3_Cinza},
                                                     {"3Flags", TConjunto_Icones::Bandeiras3},
                                                     {"3TrafficLights1", TConjunto_Icones::Semaforos3},
                                                     {"3TrafficLights2", TConjunto_Icones::Semaforos3_Aro},
                                                     {"3Signs", TConjunto_Icones::Sinais3},
                                                     {"3Symbols", TConjunto_Icones::Simbolos3},
                                                     {"3Symbols2", TConjunto_Icones::Simbolos3_Simples},
                                                     {"3Stars", TConjunto_Icones::Estrelas3},
                                                     {"3Triangles", TConjunto_Icones::Triangulos3},
                                                     {"4Arrows", TConjunto_Icones::Setas4},
                                                     {"4ArrowsGray", TConjunto_Icones::Setas4_Cinza},
                                                     {"4RedToBlack", TConjunto_Icones::Vermelho_Preto4},
                                                     {"4Rating", TConjunto_Icones::Nota4},
                                                     {"4TrafficLights", TConjunto_Icones::Semaforos4},
                                                     {"5Arrows", TConjunto_Icones::Setas5},
                                                     {"5ArrowsGray", TConjunto_Icones::Setas5_Cinza},
                                                     {"5Rating", TConjunto_Icones::Nota5},
                                                     {"5Quarters", TConjunto_Icones::Quartos5},
                                                     {"5Boxes", TConjunto_Icones::Caixas5}};
  return c.value(n, TConjunto_Icones::Semaforos3);
}

// Parses the element kept as read and returns its cfRule children in document order. It returns
// nothing when the XML does not load. wOrdem is advanced once per rule, so successive calls for
// several elements keep numbering across the sheet.
std::vector<TRegra> Ler_Regras(const TElemento_Areas &e, const TEstilos &wEstilos, size_t &wOrdem) {
  std::vector<TRegra> r;
  pugi::xml_document d;
  if (!Carregar_Xml(d, e.wXml)) return r;
  for (pugi::xml_node n : d.document_element().children()) {
    if (Nome_Local(n) != "cfRule") continue;
    TRegra g;
    // Every rule of an element covers the same areas, so each keeps its own copy.
    g.Areas = e.wAreas;
    g.Ordem = wOrdem++;
    g.Tipo = Atributo(n, "type");
    g.Operador = Atributo(n, "operator");
    g.Texto = Atributo(n, "text");
    g.Periodo = Atributo(n, "timePeriod");
    g.Prioridade = int(Atributo_Inteiro(n, "priority", 0));
    g.Dxf = int(Atributo_Inteiro(n, "dxfId", -1));
    g.Parar = Atributo_Logico(n, "stopIfTrue", false);
    // rank defaults to 10 and is clamped to 0..1048576. Vale later clamps the effective count to
    // 1..number of values.
    g.Posicao = int(std::clamp<long long>(Atributo_Inteiro(n, "rank", 10), 0, 1 << 20));
    g.Percentual = Atributo_Logico(n, "percent", false);
    g.Abaixo = Atributo_Logico(n, "bottom", false);
    g.Acima_Media = Atributo_Logico(n, "aboveAverage", true);
    g.Igual_Media = Atributo_Logico(n, "equalAverage", false);
    // stdDev is kept within 0..3. With 0, an aboveAverage rule compares against the plain mean.
    g.Desvios = int(std::clamp<long long>(Atributo_Inteiro(n, "stdDev", 0), 0, 3));
    // Formulas keep document order. cellIs uses the first as its value, or the first two as its
    // bounds for between and notBetween.
    for (pugi::xml_node f : n.children())
      if (Nome_Local(f) == "formula") g.Formulas << QString::fromUtf8(f.text().get()).trimmed();
    pugi::xml_node wCorpo;
    // The body is the first of these three children that exists. When there is none, the node is
    // null and the loop below has nothing to walk.
    for (const char *k : {"colorScale", "dataBar", "iconSet"})
      if ((wCorpo = Filho(n, k))) break;
    for (pugi::xml_node k : wCorpo.children()) {
      if (Nome_Local(k) == "cfvo") {
        // The order of cfvo children is kept, since limit i pairs with colour i of a scale and
        // with icon i of a set.
        g.Limites.push_back({Atributo(k, "type"), Atributo(k, "val"), Atributo_Logico(k, "gte", true)});
      } else if (Nome_Local(k) == "color") {
        TCor c;
        if (pugi::xml_attribute a = k.attribute("rgb")) {
          c.wTipo = TCor::Rgb;
          QString s = QString::fromUtf8(a.value());
          // A six-digit RGB gets an opaque alpha. For example, "4472C4" becomes "FF4472C4", parsed
          // as 0xFF4472C4. The OR below forces full alpha in every case.
          if (s.size() == 6) s.prepend(QStringLiteral("FF"));
          c.wArgb = s.toUInt(nullptr, 16) | 0xFF000000;
        } else if (k.attribute("theme")) {
          c.wTipo = TCor::Tema;
          c.wIndice = int(Atributo_Inteiro(k, "theme", 0));
        } else if (k.attribute("indexed")) {
          c.wTipo = TCor::Indexada;
          c.wIndice = int(Atributo_Inteiro(k, "indexed", 0));
        }
        c.wTom = std::clamp(Atributo_Real(k, "tint", 0), -1.0, 1.0);
        // Colours are resolved to ARGB once, at read time. A colour that is automatic or carries
        // none of rgb, theme and indexed gets the fallback passed here.
        g.Cores.push_back(wEstilos.Resolver_Cor(c, 0xFF638EC6));
      }
    }
    if (g.Tipo == u"dataBar") {
      // maxLength is clamped to at least minLength. So minLength 50 with maxLength 30 leaves both
      // at 50, and every bar has the same length.
      g.Minimo = std::clamp(Atributo_Real(wCorpo, "minLength", 10), 0.0, 100.0);
      g.Maximo = std::clamp(Atributo_Real(wCorpo, "maxLength", 90), g.Minimo, 100.0);
    }
    // When several extLst entries carry an id, the last one read wins. This id is what
    // Ler_Extensoes matches later.
    for (pugi::xml_node x : Filho(n, "extLst").children())
      if (pugi::xml_node i = Filho(x, "id")) g.Id_Extensao = QString::fromUtf8(i.text().get()).trimmed();
    if (g.Tipo == u"dataBar" || g.Tipo == u"iconSet") g.Mostrar_Valor = Atributo_Logico(wCorpo, "showValue", true);
    if (g.Tipo == u"iconSet") {
      const QString s = Atributo(wCorpo, "iconSet");
      // A missing iconSet attribute is read as 3TrafficLights1, the same set as the enum default.
      g.Conjunto = Conjunto_De(s.isEmpty() ? QStringLiteral("3TrafficLights1") : s);
      g.Inverter = Atributo_Logico(wCorpo, "reverse", false);
    }
    r.push_back(std::move(g));
  }
  return r;
}

// Data bars of newer programs keep their lengths, fill and border in the sheet's extension list, by the id
// their rule names (the extension's own areas do not follow the fill: the rule's do).
void Ler_Extensoes(const QByteArray &wEsqueleto, std::vector<TRegra> &wRegras) {
  // Pointers into wRegras stay valid because the vector is not resized while they are held. The
  // function runs after sorting, so the pointers reach the sorted rules.
  QHash<QString, TRegra *> wPorId;
  for (TRegra &g : wRegras)
    if (!g.Id_Extensao.isEmpty() && g.Tipo == u"dataBar") wPorId.insert(g.Id_Extensao, &g);
  // No parse happens when no data bar rule has an id, or when the sheet's text never mentions
  // dataBar.
  if (wPorId.isEmpty() || !wEsqueleto.contains("dataBar")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, wEsqueleto)) return;
  // The path walked is extLst, then each ext, then conditionalFormattings, then each
  // conditionalFormatting, then its cfRule children.
  for (pugi::xml_node x : Filho(d.document_element(), "extLst").children())
    for (pugi::xml_node c : Filho(x, "conditionalFormattings").children())
      for (pugi::xml_node r : c.children()) {
        if (Nome_Local(r) != "cfRule") continue;
        // An id that no rule names gives a null pointer, and that cfRule is skipped.
        TRegra *g = wPorId.value(Atributo(r, "id"));
        pugi::xml_node b = Filho(r, "dataBar");
        if (!g || !b) continue;
        // These values replace the ones read from the rule itself, with the same defaults and the
        // same clamping.
        g->Minimo = std::clamp(Atributo_Real(b, "minLength", 10), 0.0, 100.0);
        g->Maximo = std::clamp(Atributo_Real(b, "maxLength", 90), g->Minimo, 100.0);
        g->Gradiente = Atributo_Logico(b, "gradient", true);
      }
}

// A cell's value as the rules compare it.
TValor_Formula Valor_Celula(const TPlanilha &p, const TCelula &c) {
  // A boolean is stored in wNumero as nonzero or zero. Error text that Erro_De_Texto does not know
  // becomes a Valor error. Any other cell type counts as empty.
  switch (c.wTipo) {
    case TTipo_Celula::Numero:
      return TValor_Formula::Numero(c.wNumero);
    case TTipo_Celula::Texto:
      return TValor_Formula::Texto(p.Texto(c));
    case TTipo_Celula::Booleano:
      return TValor_Formula::Logico(c.wNumero != 0);
    case TTipo_Celula::Erro:
      return TValor_Formula::Erro(Erro_De_Texto(p.Texto(c)).value_or(TErro_Formula::Valor));
    default:
      return TValor_Formula::Vazio();
  }
}

// Order of two values as the comparison operators see them: numbers before texts before logicals; texts
// without regard to case; an empty cell is 0 (or "" beside a text).
int Comparar(const TValor_Formula &a, const TValor_Formula &b) {
  using T = TValor_Formula::TTipo;
  // Ranks a value's kind: 0 for numbers (and empty beside a non-text), 1 for texts, 2 for
  // logicals, 3 for errors. Logicals and errors are then ordered by wNumero.
  auto wClasse = [](const TValor_Formula &v, const TValor_Formula &o) {
    if (v.wTipo == T::Vazio) return o.wTipo == T::Texto ? 1 : 0;
    return v.wTipo == T::Texto ? 1 : v.wTipo == T::Logico ? 2 : v.wTipo == T::Erro ? 3 : 0;
  };
  // Different kinds never compare equal. For example, number 5 against text "a" gives class 0
  // against 1, so -1.
  const int ca = wClasse(a, b), cb = wClasse(b, a);
  if (ca != cb) return ca < cb ? -1 : 1;
  // QString::compare may return any negative or positive number, not only -1 and 1. Callers test
  // only its sign.
  if (ca == 1) return QString::compare(a.wTexto, b.wTexto, Qt::CaseInsensitive);
  const double x = a.wNumero, y = b.wNumero;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Only a nonzero number or logical counts as true. Texts, empties and errors do not, even text
// such as "TRUE".
bool Verdadeiro(const TValor_Formula &v) {
  return (v.wTipo == TValor_Formula::TTipo::Numero || v.wTipo == TValor_Formula::TTipo::Logico) && v.wNumero != 0;
}

QString Texto_Valor(const TValor_Formula &v) {
  switch (v.wTipo) {
    case TValor_Formula::TTipo::Texto:
      return v.wTexto;
    case TValor_Formula::TTipo::Numero:
      // Up to 15 significant digits. For example, 0.1+0.2 prints as "0.3", so text rules see the
      // number as a user would.
      return QString::number(v.wNumero, 'g', 15);
    case TValor_Formula::TTipo::Logico:
      return v.wNumero != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TValor_Formula::TTipo::Erro:
      return Texto_Erro(v.wErro);
    default:
      return {};
  }
}

// Moves each RGB channel from a to b in the proportion t, and forces alpha to FF. t=0 gives a, t=1
// gives b. A channel going from 0 to 255 at t=0.5 rounds 127.5 to 128.
uint32_t Misturar(uint32_t a, uint32_t b, double t) {
  auto k = [&](int s) {
    const double x = double((a >> s) & 0xFF), y = double((b >> s) & 0xFF);
    return uint32_t(std::lround(x + (y - x) * t)) << s;
  };
  return 0xFF000000 | k(16) | k(8) | k(0);
}

// PERCENTILE.INC over sorted values.
double Percentil(const std::vector<double> &v, double p) {
  if (v.empty()) return 0;
  // Rank h = p × (n−1), interpolated between neighbours. For {10,20,30,40} and p=0.5: h=1.5 and
  // i=1, giving 20+0.5×10=25. p=1 lands on the last value through the v.back() branch.
  const double h = std::clamp(p, 0.0, 1.0) * double(v.size() - 1);
  const size_t i = size_t(std::floor(h));
  return i + 1 < v.size() ? v[i] + (h - double(i)) * (v[i + 1] - v[i]) : v.back();
}

// Evaluates rules over one sheet. It holds the sheet, formula access and options, plus caches
// keyed by the rule's Ordem (numbers, mean and deviation, value counts). wCache is keyed by
// formula text and shared by all rules.
class TAvaliador {
 public:
  TAvaliador(const TPasta_Trabalho &wPasta, int wIndice, const TOpcoes_Formula &o)
      : wPasta(wPasta), p(wPasta.Planilha(wIndice)), wAcesso(wPasta), wOpcoes(o) {
    // Gives each cell a dense number: the running count at its row plus its place in the row. For
    // rows of 3 and 2 cells, the starts are 0 and 3 and wCelulas is 5.
    wInicio_Linha.reserve(p.Linhas().size());
    for (const TLinha &l : p.Linhas()) {
      wInicio_Linha.push_back(wCelulas);
      wCelulas += l.wCelulas.size();
    }
  }

  // Cells of the rule's areas that exist, each once, up to the sheet's last cell.
  template <class F>
  void Para_Celulas(const TRegra &g, F &&f) const {
    // Only needed when areas can overlap. A single area's walk can never reach a cell twice, so
    // the set is skipped then.
    std::unordered_set<size_t> wVistas;
    const bool wVarias = g.Areas.size() > 1;
    const std::vector<TLinha> &wLinhas = p.Linhas();
    // The binary searches rely on rows being sorted by wNumero and each row's cells by wColuna.
    // Cells absent from the sheet are never visited.
    for (const TArea &a : g.Areas)
      for (auto i = std::lower_bound(wLinhas.begin(), wLinhas.end(), a.wLinha1,
                                     [](const TLinha &k, uint32_t n) { return k.wNumero < n; });
           i != wLinhas.end() && i->wNumero <= a.wLinha2; ++i) {
        const TLinha &l = *i;
        auto it = std::lower_bound(l.wCelulas.begin(), l.wCelulas.end(), a.wColuna1,
                                   [](const TCelula &k, uint32_t n) { return k.wColuna < n; });
        const size_t wBase = wInicio_Linha[size_t(i - wLinhas.begin())];
        for (; it != l.wCelulas.end() && it->wColuna <= a.wColuna2; ++it) {
          const size_t k = wBase + size_t(it - l.wCelulas.begin());
          if (wVarias && !wVistas.insert(k).second) continue;
          // Callbacks taking three arguments also receive the cell's dense number, which the
          // constructor uses to index its state table.
          if constexpr (std::is_invocable_v<F, uint32_t, const TCelula &, size_t>)
            f(l.wNumero, *it, k);
          else
            f(l.wNumero, *it);
        }
      }
  }

  // The numbers of the rule's cells, sorted.
  std::vector<double> Numeros(const TRegra &g) const {
    // Only numeric cells count. Texts, booleans and errors in the areas are left out of every
    // scale, bar, icon, top10 and average.
    std::vector<double> v;
    Para_Celulas(g, [&](uint32_t, const TCelula &c) {
      if (c.wTipo == TTipo_Celula::Numero) v.push_back(c.wNumero);
    });
    std::sort(v.begin(), v.end());
    return v;
  }

  // The formula as if written in (l, c): copied from the top-left cell of the rule's first area.
  TValor_Formula Formula(const TRegra &g, const QString &f, uint32_t l, uint32_t c) {
    const TArea &a = g.Areas.front();
    // The shift is the cell's distance from the first area's top-left. For area B2:B10 and cell
    // B5, Copiar_Formula gets row offset 3 and column offset 0.
    const QString k = Copiar_Formula(f, int(l) - int(a.wLinha1), int(c) - int(a.wColuna1));
    // a formula that does not read its own position gives one value wherever it is copied
    const bool wPosicao = f.contains(QLatin1String("ROW"), Qt::CaseInsensitive) ||
                          f.contains(QLatin1String("COLUMN"), Qt::CaseInsensitive) ||
                          f.contains(QLatin1String("INDIRECT"), Qt::CaseInsensitive) ||
                          f.contains(QLatin1String("OFFSET"), Qt::CaseInsensitive);
    // A formula that does not read its position gives one value per copied text, so its result is
    // reused across cells and rules. Position-reading formulas are evaluated every time and never
    // stored.
    if (!wPosicao) {
      auto i = wCache.constFind(k);
      if (i != wCache.constEnd()) return *i;
    }
    const TAvaliacao_Formula r = Avaliar_Formula(k, p.wNome, int(l), int(c), wAcesso, wOpcoes);
    // Any evaluation that does not end Ok becomes a Valor error. No comparison or expression can
    // then hold on it.
    const TValor_Formula v =
        r.wEstado == TAvaliacao_Formula::TEstado::Ok ? r.wValor : TValor_Formula::Erro(TErro_Formula::Valor);
    if (!wPosicao) wCache.insert(k, v);
    return v;
  }

  // Value of a threshold (cfvo) over the sorted numbers of the rule.
  std::optional<double> Limite(const TRegra &g, const TLimite &t, const std::vector<double> &v) {
    // With no numbers in the areas, there is no limit. Limites_Grafica then drops the whole rule.
    if (v.empty()) return std::nullopt;
    const double mn = v.front(), mx = v.back();
    auto wNumero = [&]() -> std::optional<double> {
      bool ok = false;
      // A plain number is used as written. Only otherwise is Valor treated as a formula, without a
      // leading '=', and evaluated at the top-left of the first area.
      const double x = t.Valor.toDouble(&ok);
      if (ok) return x;
      QString f = t.Valor;
      if (f.startsWith(u'=')) f.remove(0, 1);
      const TArea &a = g.Areas.front();
      const TValor_Formula r = Formula(g, f, a.wLinha1, a.wColuna1);
      if (r.wTipo == TValor_Formula::TTipo::Numero) return r.wNumero;
      return std::nullopt;
    };
    // min and max ignore Valor entirely and take the smallest and largest number of the areas.
    if (t.Tipo == u"min" || t.Tipo == u"autoMin") return mn;
    if (t.Tipo == u"max" || t.Tipo == u"autoMax") return mx;
    const std::optional<double> x = wNumero();
    if (!x) return std::nullopt;
    // For example, with numbers from 0 to 200, percent 25 gives 0 + 200×25/100 = 50.
    if (t.Tipo == u"percent") return mn + (mx - mn) * *x / 100;
    if (t.Tipo == u"percentile") return Percentil(v, *x / 100);
    // For num and formula types, and any other type, the number is returned as is.
    return x;  // num, formula
  }

  // Whether a rule with a differential format holds for the cell.
  bool Vale(const TRegra &g, uint32_t l, const TCelula &c, const TValor_Formula &v) {
    const QString &t = g.Tipo;
    // Compares the cell's value with the first formula as copied to the cell. An error on either
    // side never matches, whatever the operator.
    if (t == u"cellIs") {
      if (g.Formulas.isEmpty()) return false;
      const TValor_Formula a = Formula(g, g.Formulas[0], l, c.wColuna);
      if (a.wTipo == TValor_Formula::TTipo::Erro || v.wTipo == TValor_Formula::TTipo::Erro) return false;
      const int k = Comparar(v, a);
      const QString &o = g.Operador;
      if (o == u"between" || o == u"notBetween") {
        if (g.Formulas.size() < 2) return false;
        const TValor_Formula b = Formula(g, g.Formulas[1], l, c.wColuna);
        // The bounds are put in order first, so "between 10 and 5" covers the same values as
        // "between 5 and 10".
        const TValor_Formula &lo = Comparar(a, b) <= 0 ? a : b, &hi = Comparar(a, b) <= 0 ? b : a;
        const bool d = Comparar(v, lo) >= 0 && Comparar(v, hi) <= 0;
        return o == u"between" ? d : !d;
      }
      if (o == u"lessThan") return k < 0;
      if (o == u"lessThanOrEqual") return k <= 0;
      if (o == u"equal") return k == 0;
      if (o == u"notEqual") return k != 0;
      if (o == u"greaterThanOrEqual") return k >= 0;
      if (o == u"greaterThan") return k > 0;
      return false;
    }
    // The rule holds only when the copied formula gives a nonzero number or logical.
    if (t == u"expression") return !g.Formulas.isEmpty() && Verdadeiro(Formula(g, g.Formulas[0], l, c.wColuna));
    if (t == u"containsText" || t == u"notContainsText" || t == u"beginsWith" || t == u"endsWith") {
      // Text tests look at the value's text form and ignore case. So the number 123 contains "2",
      // and an empty cell contains only the empty text.
      const QString s = Texto_Valor(v);
      if (t == u"containsText") return s.contains(g.Texto, Qt::CaseInsensitive);
      if (t == u"notContainsText") return !s.contains(g.Texto, Qt::CaseInsensitive);
      if (t == u"beginsWith") return s.startsWith(g.Texto, Qt::CaseInsensitive);
      return s.endsWith(g.Texto, Qt::CaseInsensitive);
    }
    // Whitespace-only text counts as blank, as an empty cell does.
    const bool wBranco = v.wTipo == TValor_Formula::TTipo::Vazio ||
                         (v.wTipo == TValor_Formula::TTipo::Texto && v.wTexto.trimmed().isEmpty());
    if (t == u"containsBlanks") return wBranco;
    if (t == u"notContainsBlanks") return !wBranco;
    if (t == u"containsErrors") return v.wTipo == TValor_Formula::TTipo::Erro;
    if (t == u"notContainsErrors") return v.wTipo != TValor_Formula::TTipo::Erro;
    if (t == u"top10" || t == u"aboveAverage") {
      if (v.wTipo != TValor_Formula::TTipo::Numero) return false;
      const std::vector<double> &n = Numeros_Cache(g);
      if (n.empty()) return false;
      const double x = v.wNumero;
      if (t == u"top10") {
        // Ranks come from the sorted numbers of every area of the rule. Ties with the rank's value
        // are included, so more than k cells may match.
        size_t k = size_t(g.Posicao);
        // With percent, the count is floor(values × rank / 100). For 10 values and rank 25 that
        // gives 2. The clamp then keeps at least one value.
        if (g.Percentual) k = size_t(std::floor(double(n.size()) * g.Posicao / 100));
        k = std::clamp<size_t>(k, 1, n.size());
        // For 1..10 with rank 3, top compares with n[7]=8 and matches 8, 9 and 10. Bottom compares
        // with n[2]=3.
        return g.Abaixo ? x <= n[k - 1] : x >= n[n.size() - k];
      }
      const auto [wMedia, wDesvio] = Media_Cache(g);
      // The limit moves away from the mean by Desvios deviations in the rule's direction. With
      // mean 50, deviation 10 and stdDev 1, "above" needs more than 60 and "below" less than 40.
      const double wLimite = wMedia + (g.Acima_Media ? 1 : -1) * g.Desvios * wDesvio;
      if (g.Acima_Media) return g.Igual_Media ? x >= wLimite : x > wLimite;
      return g.Igual_Media ? x <= wLimite : x < wLimite;
    }
    if (t == u"timePeriod") {
      if (v.wTipo != TValor_Formula::TTipo::Numero) return false;
      // The serial is floored to its day and converted by the workbook. Today comes from the
      // option's clock when one is set, so results can be fixed in tests.
      const QDate h = Hoje(), d = wPasta.Data_Do_Serial(std::floor(v.wNumero)).date();
      if (!d.isValid()) return false;
      const QString &k = g.Periodo;
      const qint64 n = h.daysTo(d);
      // weeks run from Sunday to Saturday
      const QDate wDomingo = h.addDays(-(h.dayOfWeek() % 7));
      const qint64 s = wDomingo.daysTo(d);
      // True when the date falls in the calendar month m months from today's, comparing year and
      // month only.
      auto wMes = [&](int m) {
        const QDate x = h.addMonths(m);
        return d.year() == x.year() && d.month() == x.month();
      };
      if (k == u"today") return n == 0;
      if (k == u"yesterday") return n == -1;
      if (k == u"tomorrow") return n == 1;
      // Today and the six days before it. Future dates never count.
      if (k == u"last7Days") return n <= 0 && n > -7;
      if (k == u"thisWeek") return s >= 0 && s < 7;
      if (k == u"lastWeek") return s >= -7 && s < 0;
      if (k == u"nextWeek") return s >= 7 && s < 14;
      if (k == u"thisMonth") return wMes(0);
      if (k == u"lastMonth") return wMes(-1);
      if (k == u"nextMonth") return wMes(1);
      return false;
    }
    if (t == u"duplicateValues" || t == u"uniqueValues") {
      // Empty cells are neither duplicates nor unique, and they are not counted in Contagem_Cache
      // either.
      if (v.wTipo == TValor_Formula::TTipo::Vazio) return false;
      const QHash<QString, int> &h = Contagem_Cache(g);
      // Counts are per rule over all its areas. A value seen once is unique; a value seen more
      // than once marks every one of its cells as duplicate.
      const int k = h.value(Chave_Valor(v), 0);
      return t == u"duplicateValues" ? k > 1 : k == 1;
    }
    return false;
  }

  // Only the date of the clock is used. Periods change at midnight of the local clock in use.
  QDate Hoje() const { return (wOpcoes.wRelogio ? wOpcoes.wRelogio() : QDateTime::currentDateTime()).date(); }

  // Average and sample standard deviation of the rule's numbers, once per rule.
  std::pair<double, double> Media_Cache(const TRegra &g) {
    // Computed once per rule on first use. Later cells read the stored pair.
    auto i = wMedias.find(g.Ordem);
    if (i != wMedias.end()) return i->second;
    const std::vector<double> &n = Numeros_Cache(g);
    double m = 0, d = 0;
    for (double y : n) m += y;
    // With no numbers, the division is by 1 and the mean stays 0.
    m /= double(std::max<size_t>(1, n.size()));
    // The sample deviation divides by n−1. With a single number, it stays 0 and the limit equals
    // the mean.
    if (n.size() > 1) {
      for (double y : n) d += (y - m) * (y - m);
      d = std::sqrt(d / double(n.size() - 1));
    }
    // The returned reference stays valid, since std::map never moves its elements on later
    // inserts.
    return wMedias.emplace(g.Ordem, std::pair{m, d}).first->second;
  }

  // Built once per rule from Numeros. The reference stays valid across later inserts into the map.
  const std::vector<double> &Numeros_Cache(const TRegra &g) {
    auto i = wNumeros.find(g.Ordem);
    if (i == wNumeros.end()) i = wNumeros.emplace(g.Ordem, Numeros(g)).first;
    return i->second;
  }

  // The kind is part of the key, so number 1 and text "1" differ. Lowering the case makes "Abc"
  // and "abc" the same.
  static QString Chave_Valor(const TValor_Formula &v) {
    return QString::number(int(v.wTipo)) + u':' + Texto_Valor(v).toLower();
  }

  // Counts every non-empty value of the rule's cells once per rule. Para_Celulas makes sure
  // overlapping areas count a cell only once.
  const QHash<QString, int> &Contagem_Cache(const TRegra &g) {
    auto i = wContagens.find(g.Ordem);
    if (i != wContagens.end()) return i->second;
    QHash<QString, int> h;
    Para_Celulas(g, [&](uint32_t, const TCelula &c) {
      const TValor_Formula v = Valor_Celula(p, c);
      if (v.wTipo != TValor_Formula::TTipo::Vazio) ++h[Chave_Valor(v)];
    });
    return wContagens.emplace(g.Ordem, std::move(h)).first->second;
  }

  // The workbook must outlive the evaluator, which keeps references to it and to its sheet.
  const TPasta_Trabalho &wPasta;
  const TPlanilha &p;
  // each cell of the sheet numbered in row order: the first cell of each row, and how many there are
  std::vector<size_t> wInicio_Linha;
  // Total cells of the sheet. The constructor of TFormatos_Condicionais sizes its position table
  // by it.
  size_t wCelulas = 0;
  TAcesso_Pasta wAcesso;
  TOpcoes_Formula wOpcoes;
  // Shared by every rule. The key is the formula text after copying, so equal texts from different
  // rules share one evaluation.
  QHash<QString, TValor_Formula> wCache;
  // Keyed by the rule's Ordem.
  std::map<size_t, std::vector<double>> wNumeros;
  std::map<size_t, std::pair<double, double>> wMedias;
  std::map<size_t, QHash<QString, int>> wContagens;
};

// What one rule set on a cell so far, in priority order.
struct TEstado_Celula {
  // Indexes in the order their rules held, so the first belongs to the highest priority.
  std::vector<int> Dxfs;
  // Parado makes every later rule skip the cell. Tem_Preenchimento, set by a colour scale or by a
  // differential format with a fill, keeps later colour scales from painting it.
  bool Parado = false, Tem_Preenchimento = false;
  TResultado_Condicional R;
};

// The sheet's rules, in priority order (rules of equal priority in the order they are written).
std::vector<TRegra> Regras_Ordenadas(const TPlanilha &p, const TEstilos &e) {
  // Elements without areas are skipped before parsing, so their rules take no Ordem.
  std::vector<TRegra> wRegras;
  size_t wOrdem = 0;
  for (const TElemento_Areas &k : p.wCondicionais) {
    if (k.wAreas.empty()) continue;
    for (TRegra &g : Ler_Regras(k, e, wOrdem)) wRegras.push_back(std::move(g));
  }
  // A lower priority number comes first. stable_sort keeps written order among rules with equal
  // numbers.
  std::stable_sort(wRegras.begin(), wRegras.end(),
                   [](const TRegra &a, const TRegra &b) { return a.Prioridade < b.Prioridade; });
  return wRegras;
}

bool E_Grafica(const TRegra &g) { return g.Tipo == u"colorScale" || g.Tipo == u"dataBar" || g.Tipo == u"iconSet"; }

// The limits of a colour scale, data bar or icon set over the numbers of its areas; nothing when the
// rule shows nothing (no numbers, a limit that cannot be computed, too few limits or colours).
std::optional<std::vector<double>> Limites_Grafica(TAvaliador &a, const TRegra &g) {
  // Each limit is computed even after one has failed. Missing ones count as 0 but mark the whole
  // rule as failed.
  const std::vector<double> wNumeros = a.Numeros(g);
  if (wNumeros.empty()) return std::nullopt;
  std::vector<double> wLimites;
  bool ok = true;
  for (const TLimite &t : g.Limites) {
    const std::optional<double> x = a.Limite(g, t, wNumeros);
    if (!x) ok = false;
    wLimites.push_back(x.value_or(0));
  }
  if (!ok) return std::nullopt;
  // A colour scale needs at least two limits and a colour for each. A data bar needs two limits
  // and one colour.
  if (g.Tipo == u"colorScale" && (wLimites.size() < 2 || g.Cores.size() < wLimites.size())) return std::nullopt;
  if (g.Tipo == u"dataBar" && (wLimites.size() < 2 || g.Cores.empty())) return std::nullopt;
  // An icon set needs at least as many limits as icons. Extra limits are ignored by Aplicar_Icone.
  if (g.Tipo == u"iconSet" && wLimites.size() < size_t(Quantidade_Icones(g.Conjunto))) return std::nullopt;
  return wLimites;
}

// The fill of a colour scale: between the colours of the two limits around the number.
void Aplicar_Escala(TEstado_Celula &s, const TRegra &g, const std::vector<double> &wLimites, double x) {
  // Finds the segment: the first limit above which x does not lie, or the last one.
  size_t k = 1;
  while (k + 1 < wLimites.size() && x > wLimites[k]) ++k;
  const double lo = wLimites[k - 1], hi = wLimites[k];
  // Values outside the scale take its end colours. Equal limits also avoid dividing by zero, since
  // either the first or the second test then holds.
  const double t = x <= lo ? 0 : x >= hi ? 1 : (x - lo) / (hi - lo);
  s.R.Tem_Escala = true;
  // With limits {0,50,100} and x=75, k is 2 and t is 0.5, so the fill lies halfway between the
  // second and third colours.
  s.R.Cor_Escala = Misturar(g.Cores[k - 1], g.Cores[k], t);
  s.Tem_Preenchimento = true;
}

// A data bar: its length between the rule's shortest and longest, as the number lies between the limits.
void Aplicar_Barra(TEstado_Celula &s, const TRegra &g, const std::vector<double> &wLimites, double x) {
  // Only the first two limits are used, in either order. Numbers outside them give the shortest or
  // longest bar.
  const double lo = std::min(wLimites[0], wLimites[1]), hi = std::max(wLimites[0], wLimites[1]);
  const double t = x <= lo ? 0 : x >= hi ? 1 : (x - lo) / (hi - lo);
  s.R.Tem_Barra = true;
  // With Minimo 10, Maximo 90 and x halfway between the limits: (10 + 0.5×80)/100 = 0.5.
  s.R.Barra = (g.Minimo + t * (g.Maximo - g.Minimo)) / 100;
  s.R.Cor_Barra = g.Cores.front();
  s.R.Barra_Gradiente = g.Gradiente;
  // Once any applied rule hides the value, it stays hidden.
  s.R.Ocultar_Valor = s.R.Ocultar_Valor || !g.Mostrar_Valor;
}

// An icon: the last limit the number reaches picks it (in reverse order when the rule says so).
void Aplicar_Icone(TEstado_Celula &s, const TRegra &g, const std::vector<double> &wLimites, double x) {
  int k = 0;
  // Limit 0 only sets the floor. The highest limit reached picks the icon. With gte limits
  // {0,33,67} and x=50, k is 1; with x=80, it is 2.
  for (size_t i = 1; i < wLimites.size() && i < size_t(Quantidade_Icones(g.Conjunto)); ++i)
    if (g.Limites[i].Maior_Igual ? x >= wLimites[i] : x > wLimites[i]) k = int(i);
  // Reversed, 3 icons map k=2 to 0 and k=0 to 2, while 1 stays 1.
  if (g.Inverter) k = Quantidade_Icones(g.Conjunto) - 1 - k;
  s.R.Icone = int8_t(k);
  s.R.Conjunto = g.Conjunto;
  s.R.Ocultar_Valor = s.R.Ocultar_Valor || !g.Mostrar_Valor;
}

// A colour scale, data bar or icon set on a number: each kind only where no rule before it set one.
void Aplicar_Grafica(TEstado_Celula &s, const TRegra &g, const std::vector<double> &wLimites, double x) {
  // A colour scale is also skipped when a higher differential format has already set a fill.
  if (g.Tipo == u"colorScale" && !s.Tem_Preenchimento)
    Aplicar_Escala(s, g, wLimites, x);
  else if (g.Tipo == u"dataBar" && !s.R.Tem_Barra)
    Aplicar_Barra(s, g, wLimites, x);
  else if (g.Tipo == u"iconSet" && s.R.Icone < 0)
    Aplicar_Icone(s, g, wLimites, x);
}

// A rule whose condition holds: its differential format joins the cell's list; "stop if true" ends it.
void Aplicar_Diferencial(TEstado_Celula &s, const TRegra &g, const TEstilos &e) {
  // An out-of-range dxfId adds no format, but stopIfTrue still takes effect below.
  if (g.Dxf >= 0 && size_t(g.Dxf) < e.wDiferenciais.size()) {
    s.Dxfs.push_back(g.Dxf);
    if (e.wDiferenciais[size_t(g.Dxf)].wTem_Preenchimento) s.Tem_Preenchimento = true;
  }
  // Stopping applies whether or not the rule had a format to add.
  if (g.Parar) s.Parado = true;
}

// The differential formats of one cell merged: the first (highest) rule's settings win.
TFormato_Diferencial Mesclar_Diferenciais(const std::vector<int> &wDxfs, const TEstilos &e) {
  TFormato_Diferencial f;
  // Walks from the lowest-priority match up to the highest, so higher rules overwrite what lower
  // ones set.
  for (auto d = wDxfs.rbegin(); d != wDxfs.rend(); ++d) {
    const TFormato_Diferencial &x = e.wDiferenciais[size_t(*d)];
    if (x.wTem_Cor_Fonte) {
      f.wTem_Cor_Fonte = true;
      f.wCor_Fonte = x.wCor_Fonte;
    }
    if (x.wNegrito >= 0) f.wNegrito = x.wNegrito;
    if (x.wItalico >= 0) f.wItalico = x.wItalico;
    if (x.wTachado >= 0) f.wTachado = x.wTachado;
    if (x.wTem_Preenchimento) {
      f.wTem_Preenchimento = true;
      f.wPreenchimento = x.wPreenchimento;
    }
    if (!x.wCodigo_Numero.isEmpty()) f.wCodigo_Numero = x.wCodigo_Numero;
    // Only the four sides are merged, each kept only when its style is set. Diagonals are not
    // carried over.
    for (auto [de, para] : {std::pair{&x.wBorda.wEsquerda, &f.wBorda.wEsquerda},
                            {&x.wBorda.wDireita, &f.wBorda.wDireita},
                            {&x.wBorda.wSuperior, &f.wBorda.wSuperior},
                            {&x.wBorda.wInferior, &f.wBorda.wInferior}})
      if (!de->wEstilo.isEmpty()) *para = *de;
  }
  return f;
}

}  // namespace

// Counts depend on the enum's order: every set from Setas5 on has 5 icons, from Setas4 on 4, and
// all before has 3.
int Quantidade_Icones(TConjunto_Icones c) {
  if (c >= TConjunto_Icones::Setas5) return 5;
  if (c >= TConjunto_Icones::Setas4) return 4;
  return 3;
}

// Each cell's state is built rule by rule, in priority order. The states are then turned into
// results keyed by cell, and only cells with something to show are kept.
TFormatos_Condicionais::TFormatos_Condicionais(const TPasta_Trabalho &wPasta, int wIndice, const TOpcoes_Formula &o) {
  const TPlanilha &p = wPasta.Planilha(wIndice);
  const TEstilos &e = wPasta.Estilos();
  // Rules are sorted before extensions are read. Ler_Extensoes holds pointers into this vector, so
  // it must not change size afterwards.
  std::vector<TRegra> wRegras = Regras_Ordenadas(p, e);
  if (wRegras.empty()) return;
  Ler_Extensoes(p.wEsqueleto, wRegras);
  // The evaluator numbers the cells, so it must exist before the position table can be sized from
  // a.wCelulas.
  TAvaliador a(wPasta, wIndice, o);
  // the states of the cells some rule covers, by the cell's number in row order
  std::vector<int32_t> wPosicao(a.wCelulas, -1);
  // One state per covered cell, created on first touch. wChaves holds each state's cell key at the
  // same index.
  std::vector<TEstado_Celula> wEstados;
  std::vector<quint64> wChaves;
  // A graphic rule whose limits cannot be computed is skipped whole, without touching any cell.
  for (const TRegra &g : wRegras) {
    const bool wGrafica = E_Grafica(g);
    std::vector<double> wLimites;
    if (wGrafica) {
      std::optional<std::vector<double>> l = Limites_Grafica(a, g);
      if (!l) continue;
      wLimites = std::move(*l);
    }
    a.Para_Celulas(g, [&](uint32_t l, const TCelula &c, size_t n) {
      // The first rule to reach a cell creates its state, so cells no rule covers take no memory.
      if (wPosicao[n] < 0) {
        wPosicao[n] = int32_t(wEstados.size());
        wEstados.emplace_back();
        wChaves.push_back(Chave(l, c.wColuna));
      }
      TEstado_Celula &s = wEstados[size_t(wPosicao[n])];
      // A higher rule with stopIfTrue that held blocks this rule, graphic rules included.
      if (s.Parado) return;
      const TValor_Formula v = Valor_Celula(p, c);
      // Scales, bars and icons apply only to numeric values. Their limits were computed once per
      // rule above.
      if (wGrafica) {
        if (v.wTipo == TValor_Formula::TTipo::Numero) Aplicar_Grafica(s, g, wLimites, v.wNumero);
        return;
      }
      // Conditions are tested only while the cell is not stopped, and differential formats
      // accumulate in priority order.
      if (a.Vale(g, l, c, v)) Aplicar_Diferencial(s, g, e);
    });
  }

  // one merged format per distinct list of differential formats
  std::map<std::vector<int>, int32_t> wMesclas;
  // Reserves enough room for the case where every state has something to show.
  wResultados.reserve(qsizetype(wEstados.size()));
  for (size_t i = 0; i < wEstados.size(); ++i) {
    TEstado_Celula &s = wEstados[i];
    if (!s.Dxfs.empty()) {
      // Identical lists of differential formats share one merged format. The map hands back the
      // existing index when the list was seen before.
      auto [m, wNova] = wMesclas.emplace(s.Dxfs, int32_t(wFormatos.size()));
      if (wNova) wFormatos.push_back(Mesclar_Diferenciais(s.Dxfs, e));
      s.R.Formato = m->second;
    }
    // A cell whose rules set nothing visible gets no entry at all.
    if (s.R.Formato >= 0 || s.R.Tem_Escala || s.R.Tem_Barra || s.R.Icone >= 0) wResultados.insert(wChaves[i], s.R);
  }
}

}  // namespace wb
