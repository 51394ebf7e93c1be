// sharedStrings.xml: <sst><si><t>text</t></si> or <si><r>runs</r></si> ...</sst>.
#include "workbook/base/wb_Xml.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

// Exactly one wMapa entry is pushed for each si element, so wMapa[i] gives the wTextos index of
// the part's i-th string.
TStatus Ler_Parte_Textos(const QByteArray &wXml, TTextos &wTextos, std::vector<uint32_t> &wMapa) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TStatus::Falha(QStringLiteral("A tabela de textos da pasta está danificada."));
  for (pugi::xml_node si : d.document_element().children()) {
    if (Nome_Local(si) != "si") continue;
    QString t = Texto_Rico(si);
    // An si with r runs keeps the raw XML of all its children, which Escrever_Textos writes back
    // verbatim. Its plain text t is stored alongside.
    if (Filho(si, "r")) {
      QByteArray wConteudo;
      for (pugi::xml_node c : si.children()) wConteudo += Xml_Do_No(c);
      wMapa.push_back(wTextos.Adicionar_Rico(t, wConteudo));
    } else {
      wMapa.push_back(wTextos.Indice(t));
    }
  }
  return TStatus::Sucesso();
}

namespace {

// The blanks that a reader trims from an element's ends unless xml:space says "preserve".
bool Espaco(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return. The
  // cast keeps UTF-8 bytes above 127 from comparing as negative values.
  return u == ' ' || (u >= '\t' && u <= '\r');
}

void Escrever_Textos(const TTextos &wTextos, TEscritor_Xml &x) {
  x.Declaracao();
  x.Abrir("sst");
  x.Atributo("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
  x.Atributo("uniqueCount", wTextos.Quantidade());
  // This is called before the loop appends straight to Buffer().
  x.Bruto(std::string_view());
  std::string &b = x.Buffer();
  for (uint32_t i = 0; i < wTextos.Quantidade(); ++i) {
    const QByteArray r = wTextos.Rico(i);
    if (!r.isEmpty()) {
      b += "<si>";
      b.append(r.constData(), size_t(r.size()));
      b += "</si>";
      continue;
    }
    const std::string_view t = wTextos.Utf8(i);
    // Leading or trailing blanks survive only with xml:space="preserve".
    if (!t.empty() && (Espaco(t.front()) || Espaco(t.back())))
      b += "<si><t xml:space=\"preserve\">";
    else
      b += "<si><t>";
    Anexar_Escapado_Utf8(b, t);
    b += "</t></si>";
    // Flushing after each entry lets a writer with a destination pass the part on in pieces
    // instead of holding it whole.
    x.Descarregar();
  }
  x.Fechar();
  x.Descarregar(true);
}

}  // namespace

QByteArray Escrever_Parte_Textos(const TTextos &wTextos) {
  TEscritor_Xml x;
  // The reserve is a size estimate: 1000 strings reserve 64 + 24000 bytes.
  x.Reservar(64 + size_t(wTextos.Quantidade()) * 24);
  Escrever_Textos(wTextos, x);
  return x.Dados();
}

void Escrever_Parte_Textos(const TTextos &wTextos, const std::function<void(std::string_view)> &wDestino) {
  TEscritor_Xml x;
  // The reserve is 256 KiB plus 64 KiB of headroom over the 256 KiB threshold passed to
  // Definir_Destino.
  x.Reservar(256 * 1024 + 65536);
  x.Definir_Destino(wDestino, 256 * 1024);
  Escrever_Textos(wTextos, x);
}

}  // namespace wb
