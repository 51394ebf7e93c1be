// Writes a worksheet part: the skeleton kept from reading, in the element order of the format, with the
// modelled elements written from the model. Sheet data is streamed by hand, without a DOM.
#include <algorithm>
#include <map>

#include "workbook/base/wb_Xml.h"
#include "workbook/model/wb_Textos.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

namespace {

// Bytes of XML gathered before a streamed part hands them on.
constexpr size_t cPedaco = 256 * 1024;

// Element order of CT_Worksheet.
const char *const cOrdem[] = {"sheetPr",        "dimension",        "sheetViews",    "sheetFormatPr",
                              "cols",           "sheetData",        "sheetCalcPr",   "sheetProtection",
                              "protectedRanges", "scenarios",       "autoFilter",    "sortState",
                              "dataConsolidate", "customSheetViews", "mergeCells",   "phoneticPr",
                              "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
                              "pageMargins",    "pageSetup",        "headerFooter",  "rowBreaks",
                              "colBreaks",      "customProperties", "cellWatches",   "ignoredErrors",
                              "smartTags",      "drawing",          "legacyDrawing", "legacyDrawingHF",
                              "drawingHF",      "picture",          "oleObjects",    "controls",
                              "webPublishItems", "tableParts",      "extLst"};

// Used when the kept skeleton does not parse: just the two namespaces and an empty sheetData.
const char *const cCabecalho_Padrao =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData/></worksheet>";

// Writes each modelled worksheet element into x. b aliases x's buffer, so sheetData rows are
// appended as raw text, and x.Descarregar hands them on after each row.
class TEscritor_Planilha {
 public:
  TEscritor_Planilha(const TPlanilha &p, TEscritor_Xml &x) : p(p), x(x), b(x.Buffer()) {}

  // Rows are taken in the order Linhas gives them: the first row with cells sets the top and the
  // last sets the bottom. Each row's first and last cell give the column bounds. When no row has
  // cells, l1 stays 0 and the reference is "A1".
  void Dimensao() {
    uint32_t l1 = 0, l2 = 0, c1 = UINT32_MAX, c2 = 0;
    for (const TLinha &l : p.Linhas()) {
      if (l.wCelulas.empty()) continue;
      if (!l1) l1 = l.wNumero;
      l2 = l.wNumero;
      c1 = std::min(c1, l.wCelulas.front().wColuna);
      c2 = std::max(c2, l.wCelulas.back().wColuna);
    }
    x.Abrir("dimension");
    x.Atributo("ref", l1 ? Escrever_Area(TArea{l1, c1, l2, c2}) : QStringLiteral("A1"));
    x.Fechar();
  }

  void Colunas() {
    if (p.wColunas.empty()) return;
    x.Abrir("cols");
    for (const TColuna &c : p.wColunas) {
      x.Abrir("col");
      x.Atributo("min", c.wMin);
      x.Atributo("max", c.wMax);
      // A negative width means none is written; the other attributes appear only when set.
      if (c.wLargura >= 0) x.Atributo_Real("width", c.wLargura);
      if (c.wEstilo) x.Atributo("style", c.wEstilo);
      if (c.wOculta) x.Atributo_Bruto("hidden", "1");
      if (c.wMelhor_Ajuste) x.Atributo_Bruto("bestFit", "1");
      if (c.wLargura_Propria) x.Atributo_Bruto("customWidth", "1");
      if (c.wNivel) x.Atributo("outlineLevel", int(c.wNivel));
      if (c.wRecolhida) x.Atributo_Bruto("collapsed", "1");
      x.Fechar();
    }
    x.Fechar();
  }

  // Column letters are computed once per column index and cached; the cache grows to the largest
  // index seen.
  const std::string &Letras(uint32_t c) {
    if (c >= wLetras.size()) wLetras.resize(c + 1);
    if (wLetras[c].empty()) wLetras[c] = Letras_Da_Coluna(c).toStdString();
    return wLetras[c];
  }

  void Dados() {
    x.Abrir("sheetData");
    // An empty raw write makes x close the sheetData start tag, so the rows below can be appended
    // directly to b.
    x.Bruto(std::string_view());  // closes the start tag
    const TTextos &t = p.Textos();
    for (const TLinha &l : p.Linhas()) {
      b += "<row r=\"";
      Anexar_Inteiro(b, l.wNumero);
      b += '"';
      // A negative style means none; a row style is always paired with customFormat.
      if (l.wEstilo >= 0) {
        b += " s=\"";
        Anexar_Inteiro(b, l.wEstilo);
        b += "\" customFormat=\"1\"";
      }
      if (l.wAltura >= 0) {
        b += " ht=\"";
        Anexar_Real(b, l.wAltura);
        b += '"';
      }
      if (l.wOculta) b += " hidden=\"1\"";
      if (l.wAltura_Propria) b += " customHeight=\"1\"";
      if (l.wNivel) {
        b += " outlineLevel=\"";
        Anexar_Inteiro(b, l.wNivel);
        b += '"';
      }
      if (l.wRecolhida) b += " collapsed=\"1\"";
      // Rows without cells are still written, self-closed, so their height, hiding and outline
      // attributes survive.
      if (l.wCelulas.empty()) {
        b += "/>";
        x.Descarregar();
        continue;
      }
      b += '>';
      for (const TCelula &c : l.wCelulas) {
        // A formula index outside wFormulas is treated as no formula.
        const bool wFormula = c.wFormula >= 0 && size_t(c.wFormula) < p.wFormulas.size();
        // Only cells with no value, no valid formula and style 0 are left out.
        if (c.wTipo == TTipo_Celula::Vazia && !wFormula && c.wEstilo == 0) continue;
        b += "<c r=\"";
        b += Letras(c.wColuna);
        Anexar_Inteiro(b, l.wNumero);
        b += '"';
        if (c.wEstilo) {
          b += " s=\"";
          Anexar_Inteiro(b, c.wEstilo);
          b += '"';
        }
        switch (c.wTipo) {
          // Text with a formula is written inline as t="str"; text without one is a shared-string
          // index with t="s".
          case TTipo_Celula::Texto: b += wFormula ? " t=\"str\"" : " t=\"s\""; break;
          case TTipo_Celula::Booleano: b += " t=\"b\""; break;
          case TTipo_Celula::Erro: b += " t=\"e\""; break;
          default: break;
        }
        // An empty cell that has a style is written self-closed.
        if (c.wTipo == TTipo_Celula::Vazia && !wFormula) {
          b += "/>";
          continue;
        }
        b += '>';
        if (wFormula) {
          const TFormula &f = p.wFormulas[size_t(c.wFormula)];
          // A non-empty wArea_Matriz makes an array formula with that ref; every other formula is
          // a plain f.
          if (!f.wArea_Matriz.isEmpty()) {
            b += "<f t=\"array\" ref=\"";
            Anexar_Escapado(b, f.wArea_Matriz, true);
            b += "\">";
          } else {
            b += "<f>";
          }
          Anexar_Escapado(b, f.wTexto, false);
          b += "</f>";
        }
        switch (c.wTipo) {
          case TTipo_Celula::Numero:
            b += "<v>";
            Anexar_Real(b, c.wNumero);
            b += "</v>";
            break;
          // A boolean is written as 1 when wNumero is nonzero, otherwise 0.
          case TTipo_Celula::Booleano: b += c.wNumero != 0 ? "<v>1</v>" : "<v>0</v>"; break;
          case TTipo_Celula::Texto:
            b += "<v>";
            if (wFormula) {
              // A text index beyond the string table writes an empty v.
              if (c.wTexto < t.Quantidade()) Anexar_Escapado_Utf8(b, t.Utf8(c.wTexto));
            } else {
              Anexar_Inteiro(b, c.wTexto);
            }
            b += "</v>";
            break;
          case TTipo_Celula::Erro:
            b += "<v>";
            if (c.wTexto < t.Quantidade()) Anexar_Escapado_Utf8(b, t.Utf8(c.wTexto));
            b += "</v>";
            break;
          default: break;
        }
        b += "</c>";
      }
      b += "</row>";
      x.Descarregar();
    }
    x.Fechar();
  }

  void Mescladas() {
    if (p.wMescladas.empty()) return;
    x.Abrir("mergeCells");
    x.Atributo("count", (long long)p.wMescladas.size());
    for (const TArea &a : p.wMescladas) {
      x.Abrir("mergeCell");
      x.Atributo("ref", Escrever_Area(a));
      x.Fechar();
    }
    x.Fechar();
  }

  // The element as read with its areas attribute rewritten.
  void Elemento(const TElemento_Areas &e, const char *wAtributo) {
    // Elements whose kept XML does not parse, or whose area list is empty, are dropped from the
    // output.
    pugi::xml_document d;
    if (!Carregar_Xml(d, e.wXml) || e.wAreas.empty()) return;
    pugi::xml_node n = d.document_element();
    pugi::xml_attribute a = n.attribute(wAtributo);
    if (!a) a = n.append_attribute(wAtributo);
    a.set_value(Escrever_Sqref(e.wAreas).toUtf8().constData());
    x.Bruto(Xml_Do_No(n));
  }

  void Condicionais() {
    for (const TElemento_Areas &e : p.wCondicionais) Elemento(e, "sqref");
  }

  void Lista(const std::vector<TElemento_Areas> &v, const char *wGrupo, const char *wAtributo) {
    // The group is written only when at least one element has areas. The count on dataValidations
    // counts just those elements, matching what Elemento writes.
    size_t n = std::count_if(v.begin(), v.end(), [](const TElemento_Areas &e) { return !e.wAreas.empty(); });
    if (!n) return;
    x.Abrir(wGrupo);
    if (std::string_view(wGrupo) == "dataValidations") x.Atributo("count", (long long)n);
    for (const TElemento_Areas &e : v) Elemento(e, wAtributo);
    x.Fechar();
  }

  void Opcoes_Impressao() {
    if (!p.wTem_Opcoes_Impressao) return;
    const TOpcoes_Impressao &o = p.wOpcoes_Impressao;
    x.Abrir("printOptions");
    if (o.wCentralizar_Horizontal) x.Atributo_Bruto("horizontalCentered", "1");
    if (o.wCentralizar_Vertical) x.Atributo_Bruto("verticalCentered", "1");
    if (o.wTitulos) x.Atributo_Bruto("headings", "1");
    if (o.wLinhas_Grade) x.Atributo_Bruto("gridLines", "1");
    x.Fechar();
  }

  void Margens() {
    if (!p.wTem_Margens) return;
    const TMargens &m = p.wMargens;
    x.Abrir("pageMargins");
    x.Atributo_Real("left", m.wEsquerda);
    x.Atributo_Real("right", m.wDireita);
    x.Atributo_Real("top", m.wSuperior);
    x.Atributo_Real("bottom", m.wInferior);
    x.Atributo_Real("header", m.wCabecalho);
    x.Atributo_Real("footer", m.wRodape);
    x.Fechar();
  }

  void Config_Pagina() {
    if (!p.wTem_Config_Pagina) return;
    x.Abrir("pageSetup");
    // pageSetup attributes are written as kept pairs, in their stored order.
    for (const auto &[n, v] : p.wConfig_Pagina.wAtributos) {
      const QByteArray k = n.toUtf8();
      x.Atributo(std::string_view(k.constData(), size_t(k.size())), v);
    }
    x.Fechar();
  }

  void Cabecalho_Rodape() {
    if (!p.wTem_Cabecalho_Rodape) return;
    const TCabecalho_Rodape &h = p.wCabecalho_Rodape;
    x.Abrir("headerFooter");
    if (h.wPares_Diferentes) x.Atributo_Bruto("differentOddEven", "1");
    if (h.wPrimeira_Diferente) x.Atributo_Bruto("differentFirst", "1");
    // scaleWithDoc and alignWithMargins are written only when false, since the format defaults
    // them to true.
    if (!h.wEscalar) x.Atributo_Bruto("scaleWithDoc", "0");
    if (!h.wAlinhar_Margens) x.Atributo_Bruto("alignWithMargins", "0");
    auto T = [&](const char *e, const QString &s) {
      if (!s.isEmpty()) x.Elemento(e, s);
    };
    T("oddHeader", h.wCabecalho_Impar);
    T("oddFooter", h.wRodape_Impar);
    T("evenHeader", h.wCabecalho_Par);
    T("evenFooter", h.wRodape_Par);
    T("firstHeader", h.wCabecalho_Primeira);
    T("firstFooter", h.wRodape_Primeira);
    x.Fechar();
  }

  void Quebras(const std::vector<TQuebra> &v, const char *wNome) {
    if (v.empty()) return;
    x.Abrir(wNome);
    x.Atributo("count", (long long)v.size());
    // count covers every break, while manualBreakCount counts only those marked manual. A min or
    // max of 0 is omitted.
    x.Atributo("manualBreakCount",
               (long long)std::count_if(v.begin(), v.end(), [](const TQuebra &q) { return q.wManual; }));
    for (const TQuebra &q : v) {
      x.Abrir("brk");
      x.Atributo("id", q.wId);
      if (q.wMin) x.Atributo("min", q.wMin);
      if (q.wMax) x.Atributo("max", q.wMax);
      if (q.wManual) x.Atributo_Bruto("man", "1");
      x.Fechar();
    }
    x.Fechar();
  }

  // Writes the modelled element of that name; false when the name is not modelled.
  bool Modelado(std::string_view k) {
    // Modelled elements are written from the model even when the skeleton lacks them. When this
    // answers true, the caller writes no kept copy of that element.
    if (k == "dimension") Dimensao();
    else if (k == "cols") Colunas();
    else if (k == "sheetData") Dados();
    else if (k == "mergeCells") Mescladas();
    else if (k == "conditionalFormatting") Condicionais();
    else if (k == "dataValidations") Lista(p.wValidacoes, "dataValidations", "sqref");
    else if (k == "hyperlinks") Lista(p.wLinks, "hyperlinks", "ref");
    else if (k == "printOptions") Opcoes_Impressao();
    else if (k == "pageMargins") Margens();
    else if (k == "pageSetup") Config_Pagina();
    else if (k == "headerFooter") Cabecalho_Rodape();
    else if (k == "rowBreaks") Quebras(p.wQuebras_Linhas, "rowBreaks");
    else if (k == "colBreaks") Quebras(p.wQuebras_Colunas, "colBreaks");
    else return false;
    return true;
  }

 private:
  const TPlanilha &p;
  TEscritor_Xml &x;
  std::string &b;
  std::vector<std::string> wLetras;
};

}  // namespace

namespace {

void Escrever_Planilha(const TPlanilha &p, bool wAtiva, TEscritor_Xml &x) {
  pugi::xml_document d;
  // When the kept skeleton fails to parse, the default header is used instead.
  if (!Carregar_Xml(d, p.wEsqueleto)) Carregar_Xml(d, QByteArray(cCabecalho_Padrao));
  pugi::xml_node w = d.document_element();
  // Kept elements by the known element they follow ("" for those before any).
  std::map<std::string, std::vector<pugi::xml_node>, std::less<>> wMantidos;
  std::string wAnterior;
  // Groups kept elements by the last known element seen: known ones under their own name, and
  // unknown ones under that name plus "+". For example, sheetPr, foo, sheetData puts foo under
  // "sheetPr+". Unknown elements before any known one go under "+".
  for (pugi::xml_node n : w.children()) {
    if (n.type() != pugi::node_element) continue;
    std::string_view k = Nome_Local(n);
    bool wConhecido = std::find_if(std::begin(cOrdem), std::end(cOrdem), [&](const char *o) { return k == o; }) !=
                      std::end(cOrdem);
    if (wConhecido) {
      wAnterior = std::string(k);
      wMantidos[wAnterior].push_back(n);
    } else {
      wMantidos[wAnterior + "+"].push_back(n);
    }
  }
  // Only the active sheet shows as selected.
  if (pugi::xml_node v = Filho(Filho(w, "sheetViews"), "sheetView")) {
    v.remove_attribute("tabSelected");
    if (wAtiva) v.append_attribute("tabSelected").set_value("1");
  }
  // A streamed write reserves one chunk plus slack. Otherwise the reserve is estimated at 4096
  // bytes plus 40 per cell, so 1000 cells reserve 44096.
  if (x.Em_Fluxo()) {
    x.Reservar(cPedaco + 65536);
  } else {
    size_t wCelulas = 0;
    for (const TLinha &l : p.Linhas()) wCelulas += l.wCelulas.size();
    x.Reservar(4096 + wCelulas * 40);
  }
  x.Declaracao();
  std::string &b = x.Buffer();
  // The root start tag is written by hand with all its attributes as read, including namespace
  // declarations, so the elements can follow inside it.
  b += '<';
  b += w.name();
  for (pugi::xml_attribute a : w.attributes()) {
    b += ' ';
    b += a.name();
    b += "=\"";
    Anexar_Escapado(b, QString::fromUtf8(a.value()), true);
    b += '"';
  }
  b += '>';
  TEscritor_Planilha e(p, x);
  auto Mantidos = [&](const std::string &k) {
    auto it = wMantidos.find(k);
    if (it != wMantidos.end())
      for (pugi::xml_node n : it->second) x.Bruto(Xml_Do_No(n));
  };
  // Unknown elements that came before any known one are written first. Then, in cOrdem order, each
  // element is written from the model or as kept, followed by the unknown elements that followed
  // it.
  Mantidos("+");
  for (const char *k : cOrdem) {
    if (!e.Modelado(k)) Mantidos(k);
    Mantidos(std::string(k) + "+");
  }
  b += "</";
  b += w.name();
  b += '>';
  // Passing true makes this the final flush of whatever the buffer still holds.
  x.Descarregar(true);
}

}  // namespace

QByteArray Escrever_Parte_Planilha(const TPlanilha &p, bool wAtiva) {
  // A part kept as a whole is returned byte for byte, without parsing.
  if (p.wParte_Mantida) return p.wEsqueleto;
  TEscritor_Xml x;
  Escrever_Planilha(p, wAtiva, x);
  return x.Dados();
}

// Writes the same output as above, but hands it to wDestino in chunks of about cPedaco bytes; a
// kept part goes out in a single call.
void Escrever_Parte_Planilha(const TPlanilha &p, bool wAtiva, const std::function<void(std::string_view)> &wDestino) {
  if (p.wParte_Mantida) {
    wDestino(std::string_view(p.wEsqueleto.constData(), size_t(p.wEsqueleto.size())));
    return;
  }
  TEscritor_Xml x;
  x.Definir_Destino(wDestino, cPedaco);
  Escrever_Planilha(p, wAtiva, x);
}

}  // namespace wb
