// [Content_Types].xml: <Types><Default Extension ContentType/><Override PartName ContentType/></Types>.
#include "workbook/package/wb_Tipos_Conteudo.h"

#include <pugixml.hpp>

#include "workbook/base/wb_Xml.h"

namespace wb {

QString TTipos_Conteudo::Tipo(const QString &wCaminho) const {
  // Override names are stored with a leading slash, as PartName holds them, so the bare path gets
  // one.
  const QString p = u'/' + wCaminho;
  // Overrides are checked before defaults, so an Override wins.
  for (const auto &[n, t] : wSobrepostos)
    if (n.compare(p, Qt::CaseInsensitive) == 0) return t;
  // Takes the text after the last dot; a path with no dot yields the whole path as its extension.
  const QString ext = wCaminho.mid(wCaminho.lastIndexOf(u'.') + 1);
  for (const auto &[e, t] : wPadroes)
    if (e.compare(ext, Qt::CaseInsensitive) == 0) return t;
  // Returns empty when neither table knows the part.
  return {};
}

// Always records an Override, even when a Default would give the same type; an existing Override
// for the path is changed in place.
void TTipos_Conteudo::Definir(const QString &wCaminho, const QString &wTipo) {
  const QString p = u'/' + wCaminho;
  for (auto &[n, t] : wSobrepostos)
    if (n.compare(p, Qt::CaseInsensitive) == 0) {
      t = wTipo;
      return;
    }
  wSobrepostos.emplace_back(p, wTipo);
}

// Only Overrides are removed. Defaults serve every part with that extension and stay.
void TTipos_Conteudo::Remover(const QString &wCaminho) {
  const QString p = u'/' + wCaminho;
  std::erase_if(wSobrepostos, [&](const auto &s) { return s.first.compare(p, Qt::CaseInsensitive) == 0; });
}

TResultado<TTipos_Conteudo> Ler_Tipos_Conteudo(const QByteArray &wXml) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TResultado<TTipos_Conteudo>::Falha(QStringLiteral("Tipos de conteúdo ilegíveis."));
  TTipos_Conteudo t;
  for (pugi::xml_node n : d.document_element().children()) {
    // PartName is kept as read, slash included, which matches how Definir and Tipo build their
    // keys.
    if (Nome_Local(n) == "Default")
      t.wPadroes.emplace_back(Atributo(n, "Extension"), Atributo(n, "ContentType"));
    else if (Nome_Local(n) == "Override")
      t.wSobrepostos.emplace_back(Atributo(n, "PartName"), Atributo(n, "ContentType"));
  }
  return TResultado<TTipos_Conteudo>::Sucesso(std::move(t));
}

QByteArray Escrever_Tipos_Conteudo(const TTipos_Conteudo &wTipos) {
  TEscritor_Xml x;
  x.Declaracao();
  x.Abrir("Types");
  x.Atributo("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
  // Defaults are written before Overrides, each group in stored order.
  for (const auto &[e, t] : wTipos.wPadroes) {
    x.Abrir("Default");
    x.Atributo("Extension", e);
    x.Atributo("ContentType", t);
    x.Fechar();
  }
  for (const auto &[n, t] : wTipos.wSobrepostos) {
    x.Abrir("Override");
    x.Atributo("PartName", n);
    x.Atributo("ContentType", t);
    x.Fechar();
  }
  x.Fechar();
  return x.Dados();
}

}  // namespace wb
