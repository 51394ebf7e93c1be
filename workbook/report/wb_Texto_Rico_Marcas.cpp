/*
 * Replaces the tags of a rich text run by run: each run is parsed on its own, its tags replaced,
 * and its properties kept, and the rebuilt runs are added as a new text.
 */
#include "workbook/report/wb_Texto_Rico_Marcas.h"

#include <algorithm>

#include "workbook/base/wb_Xml.h"

namespace wb {

std::optional<uint32_t> Preencher_Texto_Rico(TPasta_Trabalho &wPasta, uint32_t wTexto, const TModelo_Texto &m,
                                             const TResolvedor_Marcas &r, const TRegistro_De &wRegistro) {
  TTextos &x = wPasta.Textos();
  if (wTexto >= x.Quantidade()) return std::nullopt;
  const QByteArray wRico = x.Rico(wTexto);
  if (wRico.isEmpty()) return std::nullopt;
  pugi::xml_document d;
  // The runs are wrapped in "<si>" so they load as children of one root.
  if (!Carregar_Xml(d, QByteArrayLiteral("<si>") + wRico + QByteArrayLiteral("</si>"))) return std::nullopt;
  const auto wMarcas =
      std::count_if(m.wPartes.begin(), m.wPartes.end(), [](const TParte_Texto &p) { return p.E_Marca(); });
  qsizetype wAchadas = 0;
  QString wPlano;
  std::string wConteudo;
  for (pugi::xml_node c : d.document_element().children()) {
    const std::string_view n = Nome_Local(c);
    // A bare "t" is its own text; a run "r" gives its "t" child; other nodes are copied as they
    // are and add nothing to the plain text.
    const pugi::xml_node t = n == "t" ? c : n == "r" ? Filho(c, "t") : pugi::xml_node();
    const QByteArray wOriginal = Xml_Do_No(c);
    if (!t) {
      wConteudo.append(wOriginal.constData(), size_t(wOriginal.size()));
      continue;
    }
    const QString wAntes = Decodificar_Escapes(QString::fromUtf8(t.text().get()));
    auto a = r.Analisar(wAntes, QString());
    // Any run that fails to parse gives nothing, and the caller writes the plain text.
    if (!a.Ok()) return std::nullopt;
    if (!a.wValor->wTem_Marcas) {
      wPlano += wAntes;
      wConteudo.append(wOriginal.constData(), size_t(wOriginal.size()));
      continue;
    }
    wAchadas += std::count_if(a.wValor->wPartes.begin(), a.wValor->wPartes.end(),
                              [](const TParte_Texto &p) { return p.E_Marca(); });
    const QString wDepois = r.Montar(*a.wValor, wRegistro);
    wPlano += wDepois;
    // the run again, its properties as they were and its text with the values
    wConteudo += "<r>";
    if (pugi::xml_node p = Filho(c, "rPr")) {
      const QByteArray k = Xml_Do_No(p);
      wConteudo.append(k.constData(), size_t(k.size()));
    }
    wConteudo += "<t xml:space=\"preserve\">";
    Anexar_Escapado(wConteudo, wDepois, false);
    wConteudo += "</t></r>";
  }
  // A tag spanning two runs is found whole in neither, so the count falls short: two tags in m but
  // one found gives nothing.
  if (wAchadas != wMarcas) return std::nullopt;
  return x.Adicionar_Rico(wPlano, QByteArray::fromStdString(wConteudo));
}

}  // namespace wb
