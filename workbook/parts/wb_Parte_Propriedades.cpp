// Document properties: docProps/core.xml (Dublin Core), docProps/app.xml (application texts and the sheet
// list, rewritten from the model) and docProps/custom.xml (named typed values).
#include "workbook/base/wb_Xml.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

// Each child of the root is matched on its Nome_Local name, so "title" here stands for dc:title in
// the part, and children with any other name are ignored. If the part fails to load, p is left as
// it was.
void Ler_Propriedades_Core(const QByteArray &wXml, TPropriedades &p) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return;
  for (pugi::xml_node n : d.document_element().children()) {
    std::string_view k = Nome_Local(n);
    // An element with no text gives an empty string, which later stops Escrever_Propriedades_Core
    // from writing that field.
    QString v = QString::fromUtf8(n.text().get());
    if (k == "title") p.wTitulo = v;
    else if (k == "subject") p.wAssunto = v;
    else if (k == "creator") p.wAutor = v;
    else if (k == "keywords") p.wPalavras_Chave = v;
    else if (k == "description") p.wComentarios = v;
    else if (k == "lastModifiedBy") p.wUltimo_Autor = v;
    else if (k == "category") p.wCategoria = v;
    else if (k == "contentStatus") p.wStatus = v;
    else if (k == "created") p.wCriado = QDateTime::fromString(v, Qt::ISODate);
    else if (k == "modified") p.wModificado = QDateTime::fromString(v, Qt::ISODate);
  }
}

// Appends to wAplicativo without clearing it, so calling this twice on the same p keeps the
// earlier pairs.
void Ler_Propriedades_App(const QByteArray &wXml, TPropriedades &p) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return;
  for (pugi::xml_node n : d.document_element().children()) {
    if (n.type() != pugi::node_element) continue;
    // Elements with element children, such as vector-valued entries, are skipped, so only
    // single-text pairs reach wAplicativo.
    if (n.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; })) continue;  // vectors
    std::string_view k = Nome_Local(n);
    // These two are rebuilt from the sheet list by Escrever_Propriedades_App, so keeping them
    // would write them twice.
    if (k == "HeadingPairs" || k == "TitlesOfParts") continue;
    p.wAplicativo.emplace_back(QString::fromUtf8(k.data(), qsizetype(k.size())), QString::fromUtf8(n.text().get()));
  }
}

// Entries are appended to wPersonalizadas in the order they appear in the part.
void Ler_Propriedades_Custom(const QByteArray &wXml, TPropriedades &p) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return;
  for (pugi::xml_node n : d.document_element().children()) {
    if (Nome_Local(n) != "property") continue;
    pugi::xml_node v = n.first_child();
    // A property whose first child is missing or is not an element is skipped.
    if (v.type() != pugi::node_element) continue;
    std::string_view t = Nome_Local(v);
    p.wPersonalizadas.push_back(TPropriedade_Personalizada{
        Atributo(n, "name"), QString::fromUtf8(t.data(), qsizetype(t.size())), QString::fromUtf8(v.text().get())});
  }
}

QByteArray Escrever_Propriedades_Core(const TPropriedades &p) {
  TEscritor_Xml x;
  x.Declaracao();
  x.Abrir("cp:coreProperties");
  x.Atributo("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
  x.Atributo("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  x.Atributo("xmlns:dcterms", "http://purl.org/dc/terms/");
  x.Atributo("xmlns:dcmitype", "http://purl.org/dc/dcmitype/");
  x.Atributo("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  // Empty fields are left out rather than written as empty elements.
  auto T = [&](const char *k, const QString &v) {
    if (!v.isEmpty()) x.Elemento(k, v);
  };
  T("dc:title", p.wTitulo);
  T("dc:subject", p.wAssunto);
  T("dc:creator", p.wAutor);
  T("cp:keywords", p.wPalavras_Chave);
  T("dc:description", p.wComentarios);
  T("cp:lastModifiedBy", p.wUltimo_Autor);
  T("cp:category", p.wCategoria);
  T("cp:contentStatus", p.wStatus);
  auto D = [&](const char *k, const QDateTime &v) {
    if (!v.isValid()) return;
    x.Abrir(k);
    x.Atributo("xsi:type", "dcterms:W3CDTF");
    // The value is converted to UTC before it is formatted, so the stored text is in UTC whatever
    // the time zone of the model's value.
    x.Texto(v.toUTC().toString(Qt::ISODate));
    x.Fechar();
  };
  D("dcterms:created", p.wCriado);
  D("dcterms:modified", p.wModificado);
  x.Fechar();
  return x.Dados();
}

QByteArray Escrever_Propriedades_App(const TPropriedades &p, const std::vector<QString> &wPlanilhas) {
  TEscritor_Xml x;
  x.Declaracao();
  x.Abrir("Properties");
  x.Atributo("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
  x.Atributo("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
  bool wTem_Aplicativo = false;
  // A user-supplied "Application" entry is written by the Escrever pass after TitlesOfParts,
  // because it is not in cAntes. The default is written only when no such entry exists, and then
  // it comes first.
  for (const auto &[k, v] : p.wAplicativo) wTem_Aplicativo |= k == u"Application";
  if (!wTem_Aplicativo) x.Elemento("Application", u"Quadrivo");
  // CT_Properties order: Template Manager Company Pages ... HeadingPairs TitlesOfParts ... AppVersion.
  static const char *const cAntes[] = {"Template", "Manager", "Company", "Pages", "Words", "Characters",
                                       "PresentationFormat", "Lines", "Paragraphs", "Slides", "Notes",
                                       "TotalTime", "HiddenSlides", "MMClips", "ScaleCrop"};
  // This is an exact, case-sensitive match against cAntes.
  auto E_Antes = [](const QString &k) {
    for (const char *a : cAntes)
      if (k == QLatin1String(a)) return true;
    return false;
  };
  // The two passes keep the schema order: entries named in cAntes go before HeadingPairs, and all
  // others go after TitlesOfParts. Each pass keeps the order of wAplicativo.
  auto Escrever = [&](bool wAntes) {
    for (const auto &[k, v] : p.wAplicativo) {
      if (E_Antes(k) != wAntes) continue;
      const QByteArray n = k.toUtf8();
      x.Elemento(std::string_view(n.constData(), size_t(n.size())), v);
    }
  };
  Escrever(true);
  x.Abrir("HeadingPairs");
  x.Abrir("vt:vector");
  // The size of 2 counts the two vt:variant children below: the label and the sheet count.
  x.Atributo("size", 2);
  x.Atributo("baseType", "variant");
  x.Abrir("vt:variant");
  x.Elemento("vt:lpstr", u"Worksheets");
  x.Fechar();
  x.Abrir("vt:variant");
  // With 3 sheets this writes "3", and TitlesOfParts below then lists the 3 names.
  x.Elemento("vt:i4", QString::number(wPlanilhas.size()));
  x.Fechar();
  x.Fechar();
  x.Fechar();
  x.Abrir("TitlesOfParts");
  x.Abrir("vt:vector");
  x.Atributo("size", (long long)wPlanilhas.size());
  x.Atributo("baseType", "lpstr");
  for (const QString &n : wPlanilhas) x.Elemento("vt:lpstr", n);
  x.Fechar();
  x.Fechar();
  Escrever(false);
  x.Fechar();
  return x.Dados();
}

QByteArray Escrever_Propriedades_Custom(const TPropriedades &p) {
  TEscritor_Xml x;
  x.Declaracao();
  x.Abrir("Properties");
  x.Atributo("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties");
  x.Atributo("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
  // pid numbers are assigned afresh on every write, as 2, 3, 4 and so on in list order, so pids
  // read from the part are not kept.
  int wId = 2;
  for (const TPropriedade_Personalizada &c : p.wPersonalizadas) {
    x.Abrir("property");
    x.Atributo("fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
    x.Atributo("pid", wId++);
    x.Atributo("name", c.wNome);
    const QByteArray t = ("vt:" + c.wTipo).toUtf8();
    x.Elemento(std::string_view(t.constData(), size_t(t.size())), c.wValor);
    x.Fechar();
  }
  x.Fechar();
  return x.Dados();
}

}  // namespace wb
