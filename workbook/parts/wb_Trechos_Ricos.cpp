// Runs of rich texts: <r> holds an optional <rPr> (rFont, sz, b, i, strike, u, vertAlign, color; family,
// scheme, charset, outline, shadow, condense and extend are not drawn) and its <t>.
#include "workbook/parts/wb_Trechos_Ricos.h"

#include <algorithm>

#include "workbook/base/wb_Xml.h"

namespace wb {

namespace {

void Ler_Propriedades(const pugi::xml_node &p, TTrecho_Rico &t) {
  for (pugi::xml_node e : p.children()) {
    if (e.type() != pugi::node_element) continue;
    const std::string_view n = Nome_Local(e);
    if (n == "rFont") {
      t.wNome = Atributo(e, "val");
    } else if (n == "sz") {
      const double v = Atributo_Real(e, "val", -1);
      if (v > 0) t.wTamanho = std::clamp(v, 1.0, 409.0);
    } else if (n == "b") {
      t.wNegrito = Atributo_Logico(e, "val", true);
    } else if (n == "i") {
      t.wItalico = Atributo_Logico(e, "val", true);
    } else if (n == "strike") {
      t.wTachado = Atributo_Logico(e, "val", true);
    } else if (n == "u") {
      QString u = Atributo(e, "val");
      if (u.isEmpty()) u = QStringLiteral("single");
      if (u == u"none") u.clear();
      t.wSublinhado = u;
    } else if (n == "vertAlign") {
      QString v = Atributo(e, "val");
      if (v == u"baseline") v.clear();
      t.wPosicao_Vertical = v;
    } else if (n == "color") {
      const TCor c = Ler_Cor(e);
      if (c.wTipo != TCor::Nenhuma) t.wCor = c;
    }
  }
}

}  // namespace

std::vector<TTrecho_Rico> Ler_Trechos_Ricos(const QByteArray &wConteudo) {
  std::vector<TTrecho_Rico> r;
  if (wConteudo.isEmpty()) return r;
  pugi::xml_document d;
  if (!Carregar_Xml(d, QByteArrayLiteral("<si>") + wConteudo + QByteArrayLiteral("</si>"))) return r;
  for (pugi::xml_node c : d.document_element().children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view n = Nome_Local(c);
    TTrecho_Rico t;
    if (n == "t") {
      t.wTexto = Decodificar_Escapes(QString::fromUtf8(c.text().get()));
    } else if (n == "r") {
      if (pugi::xml_node p = Filho(c, "rPr")) Ler_Propriedades(p, t);
      t.wTexto = Decodificar_Escapes(QString::fromUtf8(Filho(c, "t").text().get()));
    } else {
      continue;  // phonetic runs and properties are not drawn
    }
    if (!t.wTexto.isEmpty()) r.push_back(std::move(t));
  }
  return r;
}

}  // namespace wb
