// workbook.xml: the sheet list, defined names, the active tab, the date system and the recalculation flag.
// The rest of the part is kept as read.
#include "workbook/base/wb_Xml.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

// Reads the sheet list and defined names into the model, then removes them from the DOM. The
// skeleton stored in wEsqueleto_Pasta keeps every other element as read, plus an empty sheets
// element, and Escrever_Parte_Pasta rebuilds the removed parts from the model.
TStatus Ler_Parte_Pasta(const QByteArray &wXml, TPasta_Trabalho &wPasta, std::vector<TFolha_Lida> &wFolhas) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TStatus::Falha(QStringLiteral("A pasta de trabalho está danificada (workbook)."));
  pugi::xml_node r = d.document_element();
  if (Nome_Local(r) != "workbook") return TStatus::Falha(QStringLiteral("O arquivo não é uma pasta de trabalho .xlsx."));
  wPasta.wDatas_1904 = Atributo_Logico(Filho(r, "workbookPr"), "date1904", false);
  // A negative activeTab is raised to 0; there is no upper bound here.
  wPasta.wAba_Ativa = int(std::max<long long>(0, Atributo_Inteiro(Filho(Filho(r, "bookViews"), "workbookView"), "activeTab", 0)));
  pugi::xml_node s = Filho(r, "sheets");
  for (pugi::xml_node n : s.children()) {
    if (Nome_Local(n) != "sheet") continue;
    TFolha_Lida f;
    f.wNome = Atributo(n, "name");
    // A missing sheetId gives 0; values outside the uint32 range are clamped into it.
    f.wId = uint32_t(std::clamp<long long>(Atributo_Inteiro(n, "sheetId", 0), 0, UINT32_MAX));
    // The relationship id is matched by local name, so any namespace prefix works.
    f.wId_Relacao = Atributo_Local(n, "id");
    std::string_view st = n.attribute("state").value();
    // Any state other than hidden or veryHidden, including a missing one, means visible.
    f.wVisibilidade = st == "hidden" ? TVisibilidade::Oculta : st == "veryHidden" ? TVisibilidade::Muito_Oculta
                                                                                   : TVisibilidade::Visivel;
    wFolhas.push_back(f);
  }
  s.remove_children();
  if (pugi::xml_node dn = Filho(r, "definedNames")) {
    for (pugi::xml_node n : dn.children()) {
      if (Nome_Local(n) != "definedName") continue;
      TNome_Definido k;
      for (pugi::xml_attribute a : n.attributes()) {
        std::string_view an = a.name();
        if (an == "name")
          k.wNome = QString::fromUtf8(a.value());
        else if (an == "localSheetId")
          k.wPlanilha = int(std::clamp<long long>(a.as_llong(-1), -1, 65535));
        else if (an == "hidden")
          k.wOculto = a.as_bool();
        else
          k.wOutros.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
      }
      k.wTexto = QString::fromUtf8(n.text().get());
      wPasta.wNomes.push_back(std::move(k));
    }
    r.remove_child(dn);
  }
  wPasta.wEsqueleto_Pasta = Xml_Do_No(d);
  return TStatus::Sucesso();
}

namespace {

// Elements that come after definedNames in CT_Workbook.
bool Depois_Dos_Nomes(std::string_view k) {
  // Each of these names is an element that must follow definedNames and calcPr, so new elements of
  // those kinds are inserted before the first of them.
  for (const char *n : {"calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
                        "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"})
    if (k == n) return true;
  return false;
}

// Inserts the new element before the first child element that must follow it, or appends it when
// there is none, keeping the schema's element order.
pugi::xml_node Inserir_Antes_De_Seguintes(pugi::xml_node r, const char *wNome) {
  for (pugi::xml_node n : r.children())
    if (n.type() == pugi::node_element && Depois_Dos_Nomes(Nome_Local(n))) return r.insert_child_before(wNome, n);
  return r.append_child(wNome);
}

}  // namespace

QByteArray Escrever_Parte_Pasta(const TPasta_Trabalho &p) {
  pugi::xml_document d;
  // The skeleton comes from Ler_Parte_Pasta, with sheets emptied and definedNames removed.
  Carregar_Xml(d, p.wEsqueleto_Pasta);
  pugi::xml_node r = d.document_element();
  // Prefix of the relationships namespace as the root declares it.
  std::string wPrefixo = "r";
  // Looks for the prefix the root binds to the relationships namespace, so the written r:id
  // attributes match it; the last matching declaration wins. When none is bound and "r" is free,
  // xmlns:r is declared.
  for (pugi::xml_attribute a : r.attributes())
    if (std::string_view(a.value()) == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" &&
        std::string_view(a.name()).starts_with("xmlns:"))
      wPrefixo = std::string(a.name()).substr(6);
  if (wPrefixo == "r" && !r.attribute("xmlns:r"))
    r.append_attribute("xmlns:r").set_value("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  pugi::xml_node s = Filho(r, "sheets");
  if (!s) s = r.append_child("sheets");
  // Sheet entries are written in the order of wPlanilhas.
  for (const auto &f : p.wPlanilhas) {
    pugi::xml_node n = s.append_child("sheet");
    n.append_attribute("name").set_value(f->wNome.toUtf8().constData());
    n.append_attribute("sheetId").set_value(f->wId_Planilha);
    if (f->wVisibilidade == TVisibilidade::Oculta) n.append_attribute("state").set_value("hidden");
    if (f->wVisibilidade == TVisibilidade::Muito_Oculta) n.append_attribute("state").set_value("veryHidden");
    n.append_attribute((wPrefixo + ":id").c_str()).set_value(f->wId_Relacao.toUtf8().constData());
  }
  if (!p.wNomes.empty()) {
    // definedNames was removed on reading, so a fresh element is built. When the model has no
    // names, none is written.
    pugi::xml_node dn = Inserir_Antes_De_Seguintes(r, "definedNames");
    for (const TNome_Definido &k : p.wNomes) {
      pugi::xml_node n = dn.append_child("definedName");
      n.append_attribute("name").set_value(k.wNome.toUtf8().constData());
      // Kept attributes are written before localSheetId and hidden, and the formula text becomes
      // the element text.
      for (const auto &[a, v] : k.wOutros) n.append_attribute(a.toUtf8().constData()).set_value(v.toUtf8().constData());
      if (k.wPlanilha >= 0) n.append_attribute("localSheetId").set_value(k.wPlanilha);
      if (k.wOculto) n.append_attribute("hidden").set_value("1");
      n.text().set(k.wTexto.toUtf8().constData());
    }
  }
  if (pugi::xml_node v = Filho(Filho(r, "bookViews"), "workbookView")) {
    v.remove_attribute("activeTab");
    // activeTab is written only when above 0, the format's default.
    if (p.wAba_Ativa > 0) v.append_attribute("activeTab").set_value(p.wAba_Ativa);
    // A firstSheet that would point past the remaining sheets is dropped. For example, firstSheet
    // 3 with 3 sheets is removed.
    if (Atributo_Inteiro(v, "firstSheet", 0) >= p.Quantidade_Planilhas()) v.remove_attribute("firstSheet");
  }
  if (p.wRecalcular) {
    pugi::xml_node c = Filho(r, "calcPr");
    if (!c) c = Inserir_Antes_De_Seguintes(r, "calcPr");
    c.remove_attribute("fullCalcOnLoad");
    // Removing the attribute first keeps fullCalcOnLoad from appearing twice.
    c.append_attribute("fullCalcOnLoad").set_value("1");
  }
  // The declaration is prepended by hand; only the root element goes through Xml_Do_No.
  QByteArray s2("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  return s2 + Xml_Do_No(r);
}

}  // namespace wb
