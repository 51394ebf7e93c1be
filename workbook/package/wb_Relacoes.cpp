// Relationship parts: <Relationships><Relationship Id Type Target [TargetMode]/>...</Relationships>.
#include "workbook/package/wb_Relacoes.h"

#include <QStringList>
#include <pugixml.hpp>

#include "workbook/base/wb_Xml.h"

namespace wb {

// Ids compare exactly, case included.
const TRelacao *TRelacoes::Por_Id(const QString &wId) const {
  for (const TRelacao &r : wItens)
    if (r.wId == wId) return &r;
  return nullptr;
}

// Matches the end of the full type URI, so "/styles" finds ".../relationships/styles"; the first
// match in document order wins.
const TRelacao *TRelacoes::Por_Tipo(const QString &wFim_Tipo) const {
  for (const TRelacao &r : wItens)
    if (r.wTipo.endsWith(wFim_Tipo)) return &r;
  return nullptr;
}

// Removes every relationship with that id, not just the first.
void TRelacoes::Remover_Id(const QString &wId) {
  std::erase_if(wItens, [&](const TRelacao &r) { return r.wId == wId; });
}

// Starts at item count + 1 and climbs past ids in use: with two items, rId1 and rId3, it tries
// rId3, finds it taken, and returns rId4. There are only as many ids as items, so the loop ends.
QString TRelacoes::Novo_Id() const {
  for (int i = int(wItens.size()) + 1;; ++i) {
    QString s = QStringLiteral("rId%1").arg(i);
    if (!Por_Id(s)) return s;
  }
}

TResultado<TRelacoes> Ler_Relacoes(const QByteArray &wXml) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TResultado<TRelacoes>::Falha(QStringLiteral("Relações ilegíveis."));
  TRelacoes rs;
  for (pugi::xml_node n : d.document_element().children()) {
    // Children other than Relationship are skipped.
    if (Nome_Local(n) != "Relationship") continue;
    TRelacao r;
    r.wId = Atributo(n, "Id");
    r.wTipo = Atributo(n, "Type");
    r.wAlvo = Atributo(n, "Target");
    // Only the exact value External marks a target as external; an absent TargetMode means
    // internal.
    r.wExterna = Atributo(n, "TargetMode") == u"External";
    rs.wItens.push_back(std::move(r));
  }
  return TResultado<TRelacoes>::Sucesso(std::move(rs));
}

QByteArray Escrever_Relacoes(const TRelacoes &wRelacoes) {
  TEscritor_Xml x;
  x.Declaracao();
  x.Abrir("Relationships");
  x.Atributo("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
  for (const TRelacao &r : wRelacoes.wItens) {
    x.Abrir("Relationship");
    x.Atributo("Id", r.wId);
    x.Atributo("Type", r.wTipo);
    x.Atributo("Target", r.wAlvo);
    if (r.wExterna) x.Atributo("TargetMode", "External");
    x.Fechar();
  }
  x.Fechar();
  return x.Dados();
}

QString Resolver_Alvo(const QString &wOrigem, const QString &wAlvo) {
  if (wAlvo.startsWith(u'/')) return wAlvo.mid(1);
  QStringList wPartes = wOrigem.split(u'/');
  // Drops the file name to leave the folder. An empty wOrigem splits into one empty segment, so a
  // root-level origin leaves nothing.
  wPartes.removeLast();
  for (const QString &p : wAlvo.split(u'/')) {
    // For "xl/worksheets/sheet1.xml" with "../drawings/drawing1.xml", the folder is xl/worksheets,
    // ".." leaves xl, and the rest gives "xl/drawings/drawing1.xml". A ".." above the root is
    // dropped, and "." and empty segments are skipped.
    if (p == u"..") {
      if (!wPartes.isEmpty()) wPartes.removeLast();
    } else if (p != u"." && !p.isEmpty()) {
      wPartes.append(p);
    }
  }
  return wPartes.join(u'/');
}

QString Caminho_Relacoes(const QString &wParte) {
  // With no slash, i is -1 and the folder is empty, so "" gives "_rels/.rels", the package's root
  // relationships.
  qsizetype i = wParte.lastIndexOf(u'/');
  return wParte.left(i + 1) + QStringLiteral("_rels/") + wParte.mid(i + 1) + QStringLiteral(".rels");
}

}  // namespace wb
