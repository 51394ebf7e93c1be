// styles.xml: fonts, fills, borders, number formats and cellXfs are read for lookup; the part is written
// back as read, with the cell formats added since appended to cellXfs. Also the theme's color scheme.
#include "workbook/base/wb_Xml.h"
#include "workbook/parts/wb_Partes.h"
#include "workbook/parts/wb_Trechos_Ricos.h"

namespace wb {

// The checks run in order: auto, then rgb, then theme, then indexed. A null node gives the default
// TCor. The tint is read in every case except a null node.
TCor Ler_Cor(const pugi::xml_node &n) {
  TCor c;
  if (!n) return c;
  if (Atributo_Logico(n, "auto", false)) {
    c.wTipo = TCor::Automatica;
  } else if (pugi::xml_attribute a = n.attribute("rgb")) {
    c.wTipo = TCor::Rgb;
    bool ok = false;
    QString s = QString::fromUtf8(a.value());
    // A 6-digit rgb gets an opaque alpha. The OR also forces alpha to FF, so "00FF0000" and
    // "FF0000" both give 0xFFFF0000. Hex that cannot be read gives Nenhuma.
    if (s.size() == 6) s.prepend(QStringLiteral("FF"));
    c.wArgb = s.toUInt(&ok, 16) | 0xFF000000;  // the alpha byte is not used by spreadsheet programs
    if (!ok) c.wTipo = TCor::Nenhuma;
  } else if (n.attribute("theme")) {
    c.wTipo = TCor::Tema;
    c.wIndice = int(std::clamp<long long>(Atributo_Inteiro(n, "theme", 0), 0, 64));
  } else if (n.attribute("indexed")) {
    c.wTipo = TCor::Indexada;
    c.wIndice = int(std::clamp<long long>(Atributo_Inteiro(n, "indexed", 0), 0, 255));
  }
  c.wTom = std::clamp(Atributo_Real(n, "tint", 0), -1.0, 1.0);
  return c;
}

namespace {

TFonte Ler_Fonte(const pugi::xml_node &n) {
  TFonte f;
  if (pugi::xml_node e = Filho(n, "name")) f.wNome = Atributo(e, "val");
  // A size element without val gives 11. Any size is clamped to 1–409.
  if (pugi::xml_node e = Filho(n, "sz")) f.wTamanho = std::clamp(Atributo_Real(e, "val", 11), 1.0, 409.0);
  // A present element without val counts as on. val="0" counts as off.
  auto Ligado = [&](const char *k) {
    pugi::xml_node e = Filho(n, k);
    return e && Atributo_Logico(e, "val", true);
  };
  f.wNegrito = Ligado("b");
  f.wItalico = Ligado("i");
  f.wTachado = Ligado("strike");
  if (pugi::xml_node e = Filho(n, "u")) {
    f.wSublinhado = Atributo(e, "val");
    // A u element without val means single underline. "none" is stored as empty, so empty means no
    // underline.
    if (f.wSublinhado.isEmpty()) f.wSublinhado = QStringLiteral("single");
    if (f.wSublinhado == u"none") f.wSublinhado.clear();
  }
  if (pugi::xml_node e = Filho(n, "vertAlign")) f.wPosicao_Vertical = Atributo(e, "val");
  f.wCor = Ler_Cor(Filho(n, "color"));
  return f;
}

TPreenchimento Ler_Preenchimento(const pugi::xml_node &n) {
  TPreenchimento p;
  if (pugi::xml_node e = Filho(n, "patternFill")) {
    p.wPadrao = Atributo(e, "patternType");
    // When patternType is missing, the fill is solid if there is an fgColor and none otherwise.
    if (p.wPadrao.isEmpty()) p.wPadrao = Filho(e, "fgColor") ? QStringLiteral("solid") : QStringLiteral("none");
    p.wFrente = Ler_Cor(Filho(e, "fgColor"));
    p.wFundo = Ler_Cor(Filho(e, "bgColor"));
  } else if (pugi::xml_node g = Filho(n, "gradientFill")) {
    p.wPadrao = QStringLiteral("gradient");
    p.wCaminho = Atributo(g, "type") == u"path";
    p.wGrau = Atributo_Real(g, "degree", 0);
    p.wEsquerda = std::clamp(Atributo_Real(g, "left", 0), 0.0, 1.0);
    p.wDireita = std::clamp(Atributo_Real(g, "right", 0), 0.0, 1.0);
    p.wSuperior = std::clamp(Atributo_Real(g, "top", 0), 0.0, 1.0);
    p.wInferior = std::clamp(Atributo_Real(g, "bottom", 0), 0.0, 1.0);
    for (pugi::xml_node s : g.children())
      if (Nome_Local(s) == "stop")
        p.wParadas.push_back({std::clamp(Atributo_Real(s, "position", 0), 0.0, 1.0), Ler_Cor(Filho(s, "color"))});
    // The stops are sorted stably by position, so stops at the same position keep their document
    // order. The first and last stops then become the front and back colours.
    std::stable_sort(p.wParadas.begin(), p.wParadas.end(),
                     [](const TParada_Gradiente &a, const TParada_Gradiente &b) { return a.wPosicao < b.wPosicao; });
    if (!p.wParadas.empty()) {
      p.wFrente = p.wParadas.front().wCor;
      p.wFundo = p.wParadas.back().wCor;
    }
  }
  return p;
}

TLado_Borda Ler_Lado(const pugi::xml_node &n) {
  TLado_Borda l;
  if (!n) return l;
  l.wEstilo = Atributo(n, "style");
  // A style of "none" is stored as empty, which is the same as a missing side.
  if (l.wEstilo == u"none") l.wEstilo.clear();
  l.wCor = Ler_Cor(Filho(n, "color"));
  return l;
}

TBorda Ler_Borda(const pugi::xml_node &n) {
  TBorda b;
  // left falls back to start and right to end when the first is absent.
  b.wEsquerda = Ler_Lado(Filho(n, "left") ? Filho(n, "left") : Filho(n, "start"));
  b.wDireita = Ler_Lado(Filho(n, "right") ? Filho(n, "right") : Filho(n, "end"));
  b.wSuperior = Ler_Lado(Filho(n, "top"));
  b.wInferior = Ler_Lado(Filho(n, "bottom"));
  b.wDiagonal = Ler_Lado(Filho(n, "diagonal"));
  b.wDiagonal_Acima = Atributo_Logico(n, "diagonalUp", false);
  b.wDiagonal_Abaixo = Atributo_Logico(n, "diagonalDown", false);
  return b;
}

uint32_t Indice(const pugi::xml_node &n, const char *k) {
  // The index is clamped to 0..1 << 20 (1048576). A missing attribute gives 0.
  return uint32_t(std::clamp<long long>(Atributo_Inteiro(n, k, 0), 0, 1 << 20));
}

// A dxf sets only what it names. Its solid fill keeps the colour in bgColor (fgColor when that is absent).
TFormato_Diferencial Ler_Diferencial(const pugi::xml_node &n) {
  TFormato_Diferencial d;
  if (pugi::xml_node f = Filho(n, "font")) {
    if (pugi::xml_node c = Filho(f, "color")) {
      d.wTem_Cor_Fonte = true;
      d.wCor_Fonte = Ler_Cor(c);
    }
    // The result is -1 when the element is absent, so the dxf leaves the cell's own setting in
    // place. Otherwise it is 0 or 1.
    auto Ligado = [&](const char *k) -> int8_t {
      pugi::xml_node e = Filho(f, k);
      return e ? int8_t(Atributo_Logico(e, "val", true)) : int8_t(-1);
    };
    d.wNegrito = Ligado("b");
    d.wItalico = Ligado("i");
    d.wTachado = Ligado("strike");
  }
  if (pugi::xml_node f = Filho(n, "fill")) {
    d.wTem_Preenchimento = true;
    d.wPreenchimento = Ler_Preenchimento(f);
    pugi::xml_node e = Filho(f, "patternFill");
    if (e && (Atributo(e, "patternType").isEmpty() || Atributo(e, "patternType") == u"solid")) {
      d.wPreenchimento.wPadrao = QStringLiteral("solid");
      // For example, <patternFill><bgColor rgb="FFFFFF00"/></patternFill> becomes a solid fill
      // with yellow in wFrente.
      if (Filho(e, "bgColor")) d.wPreenchimento.wFrente = d.wPreenchimento.wFundo;
    }
    // A pattern of none, or a fill with no front colour, is dropped. A gradient is the exception
    // and keeps the flag.
    if (d.wPreenchimento.wPadrao == u"none" || d.wPreenchimento.wFrente.wTipo == TCor::Nenhuma)
      d.wTem_Preenchimento = d.wPreenchimento.wPadrao == u"gradient";
  }
  if (pugi::xml_node b = Filho(n, "border")) d.wBorda = Ler_Borda(b);
  if (pugi::xml_node f = Filho(n, "numFmt")) {
    d.wCodigo_Numero = Atributo(f, "formatCode");
    // An empty formatCode falls back to the built-in code for numFmtId.
    if (d.wCodigo_Numero.isEmpty()) d.wCodigo_Numero = TEstilos::Codigo_Embutido(Indice(f, "numFmtId"));
  }
  return d;
}

}  // namespace

TStatus Ler_Parte_Estilos(const QByteArray &wXml, TEstilos &e) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TStatus::Falha(QStringLiteral("Os estilos da pasta estão danificados."));
  // The raw XML is kept so that Escrever_Parte_Estilos can give it back unchanged. Each list keeps
  // document order, so a position in it is the id that cellXfs uses.
  e.wXml = wXml;
  pugi::xml_node r = d.document_element();
  for (pugi::xml_node n : Filho(r, "numFmts").children())
    if (Nome_Local(n) == "numFmt") e.wCodigos.insert(Indice(n, "numFmtId"), Atributo(n, "formatCode"));
  for (pugi::xml_node n : Filho(r, "fonts").children())
    if (Nome_Local(n) == "font") e.wFontes.push_back(Ler_Fonte(n));
  for (pugi::xml_node n : Filho(r, "fills").children())
    if (Nome_Local(n) == "fill") e.wPreenchimentos.push_back(Ler_Preenchimento(n));
  for (pugi::xml_node n : Filho(r, "borders").children())
    if (Nome_Local(n) == "border") e.wBordas.push_back(Ler_Borda(n));
  for (pugi::xml_node n : Filho(r, "cellXfs").children()) {
    if (Nome_Local(n) != "xf") continue;
    TEstilos::TXf x;
    x.wId_Formato_Numero = Indice(n, "numFmtId");
    x.wId_Fonte = Indice(n, "fontId");
    x.wId_Preenchimento = Indice(n, "fillId");
    x.wId_Borda = Indice(n, "borderId");
    if (pugi::xml_node a = Filho(n, "alignment")) {
      x.wAlinhamento.wHorizontal = Atributo(a, "horizontal");
      x.wAlinhamento.wVertical = Atributo(a, "vertical");
      x.wAlinhamento.wQuebrar_Texto = Atributo_Logico(a, "wrapText", false);
      x.wAlinhamento.wReduzir = Atributo_Logico(a, "shrinkToFit", false);
      x.wAlinhamento.wRecuo = int(std::clamp<long long>(Atributo_Inteiro(a, "indent", 0), 0, 250));
      x.wAlinhamento.wRotacao = int(std::clamp<long long>(Atributo_Inteiro(a, "textRotation", 0), 0, 255));
    }
    if (pugi::xml_node p = Filho(n, "protection")) {
      // locked defaults to true only when a protection element is present. Without one, the TXf
      // default stands.
      x.wTravada = Atributo_Logico(p, "locked", true);
      x.wOculta = Atributo_Logico(p, "hidden", false);
    }
    e.wFormatos.push_back(x);
  }
  for (pugi::xml_node n : Filho(r, "dxfs").children())
    if (Nome_Local(n) == "dxf") e.wDiferenciais.push_back(Ler_Diferencial(n));
  if (pugi::xml_node ic = Filho(Filho(r, "colors"), "indexedColors")) {
    std::vector<uint32_t> v;
    for (pugi::xml_node n : ic.children())
      if (Nome_Local(n) == "rgbColor") v.push_back(Ler_Cor(n).wArgb);
    // indexedColors replaces the palette only when at least one rgbColor was read.
    if (!v.empty()) e.wPaleta = v;
  }
  // This records how many formats were read. The writer compares that count to spot formats added
  // since.
  e.Marcar_Lidos();
  return TStatus::Sucesso();
}

void Ler_Cores_Tema(const QByteArray &wXml, TEstilos &e) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return;
  pugi::xml_node s = Filho(Filho(d.document_element(), "themeElements"), "clrScheme");
  std::vector<uint32_t> v;
  for (pugi::xml_node c : s.children()) {
    if (c.type() != pugi::node_element) continue;
    pugi::xml_node k = c.first_child();
    // A system colour uses its lastClr value, and any other colour uses val. A colour that cannot
    // be read becomes opaque black but keeps its slot.
    QString t = Nome_Local(k) == "sysClr" ? Atributo(k, "lastClr") : Atributo(k, "val");
    bool ok = false;
    uint32_t rgb = t.toUInt(&ok, 16);
    v.push_back(ok ? 0xFF000000 | rgb : 0xFF000000);
  }
  // With fewer than 4 colours, the theme colours already in e are kept.
  if (v.size() < 4) return;
  std::swap(v[0], v[1]);  // theme="0" is lt1, "1" dk1, "2" lt2, "3" dk2
  std::swap(v[2], v[3]);
  e.wCores_Tema = v;
}

QByteArray Escrever_Parte_Estilos(const TEstilos &e) {
  // When no cell formats were added, the bytes read are returned as they were.
  if (!e.wXml.isEmpty() && e.Quantidade() == e.Quantidade_Lidos()) return e.wXml;
  pugi::xml_document d;
  // With no XML, or XML that cannot be parsed, the output starts from a minimal stylesheet with
  // one font, two fills, one border and one cell format.
  if (e.wXml.isEmpty() || !Carregar_Xml(d, e.wXml)) {
    static const char cMinimo[] =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
        "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles></styleSheet>";
    d.load_string(cMinimo);
  }
  pugi::xml_node r = d.document_element();
  pugi::xml_node xfs = Filho(r, "cellXfs");
  std::vector<pugi::xml_node> wLidos;
  for (pugi::xml_node n : xfs.children())
    if (Nome_Local(n) == "xf") wLidos.push_back(n);
  // Only the formats beyond those already in cellXfs are appended. wBase indexes those xf
  // elements.
  for (size_t i = wLidos.size(); i < e.wFormatos.size(); ++i) {
    const TEstilos::TXf &x = e.wFormatos[i];
    pugi::xml_node n;
    if (x.wBase >= 0 && size_t(x.wBase) < wLidos.size()) {
      // Copying the base xf keeps its alignment, protection and other attributes. Only the number
      // format is set over them.
      n = xfs.append_copy(wLidos[size_t(x.wBase)]);
    } else {
      n = xfs.append_child("xf");
      n.append_attribute("fontId").set_value(x.wId_Fonte);
      n.append_attribute("fillId").set_value(x.wId_Preenchimento);
      n.append_attribute("borderId").set_value(x.wId_Borda);
      n.append_attribute("xfId").set_value(0);
    }
    (n.attribute("numFmtId") ? n.attribute("numFmtId") : n.prepend_attribute("numFmtId"))
        .set_value(x.wId_Formato_Numero);
    (n.attribute("applyNumberFormat") ? n.attribute("applyNumberFormat") : n.append_attribute("applyNumberFormat"))
        .set_value(1);
  }
  // count is recounted from the xf elements actually present, not taken from wFormatos.
  size_t n = 0;
  for (pugi::xml_node k : xfs.children())
    if (Nome_Local(k) == "xf") ++n;
  (xfs.attribute("count") ? xfs.attribute("count") : xfs.prepend_attribute("count")).set_value(n);
  QByteArray s("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  return s + Xml_Do_No(r);
}

}  // namespace wb
