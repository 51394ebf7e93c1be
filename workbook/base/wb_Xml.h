#pragma once
// XML helpers of the part readers and writers: pugixml loading with local names, and a streaming writer
// that escapes as it appends (used for every part we generate, so huge sheets never build a DOM).
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

// Appends wTexto as UTF-8; lone surrogates, U+FFFE and U+FFFF become U+FFFD.
void Anexar_Utf8(std::string &wDestino, QStringView wTexto);

// Parses wXml into wDoc; false when it is not well-formed XML.
bool Carregar_Xml(pugi::xml_document &wDoc, const QByteArray &wXml);
// Element name without its namespace prefix.
std::string_view Nome_Local(const pugi::xml_node &wNo);
// First child element of that local name.
pugi::xml_node Filho(const pugi::xml_node &wNo, std::string_view wNome_Local);
QString Atributo(const pugi::xml_node &wNo, const char *wNome);
// Attribute by local name (any prefix: "r:id" answers "id").
QString Atributo_Local(const pugi::xml_node &wNo, std::string_view wNome_Local);
double Atributo_Real(const pugi::xml_node &wNo, const char *wNome, double wPadrao);
long long Atributo_Inteiro(const pugi::xml_node &wNo, const char *wNome, long long wPadrao);
bool Atributo_Logico(const pugi::xml_node &wNo, const char *wNome, bool wPadrao);
// The node serialised without indentation or declaration.
QByteArray Xml_Do_No(const pugi::xml_node &wNo);
// Text of an <is> or <si>: <t> directly, or the <t> of each run <r>; OOXML escapes _xHHHH_ decoded.
QString Texto_Rico(const pugi::xml_node &wNo);
// Decodes _xHHHH_ escapes.
QString Decodificar_Escapes(const QString &wTexto);

class TEscritor_Xml {
 public:
  void Reservar(size_t n) { wBuf.reserve(n); }
  void Declaracao() { wBuf += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }
  // Start tag; attributes follow until the first content or Fechar.
  void Abrir(std::string_view wNome);
  void Atributo(std::string_view wNome, QStringView wValor);
  void Atributo(std::string_view wNome, const QString &wValor) { Atributo(wNome, QStringView(wValor)); }
  void Atributo(std::string_view wNome, const char *wValor) { Atributo_Bruto(wNome, wValor); }
  void Atributo(std::string_view wNome, long long wValor);
  void Atributo(std::string_view wNome, int wValor) { Atributo(wNome, (long long)wValor); }
  void Atributo(std::string_view wNome, uint32_t wValor) { Atributo(wNome, (long long)wValor); }
  void Atributo_Real(std::string_view wNome, double wValor);
  // Attribute whose value needs no escaping.
  void Atributo_Bruto(std::string_view wNome, std::string_view wValor);
  void Texto(QStringView wTexto);
  void Real(double wValor);  // shortest round-trip text
  void Inteiro(long long wValor);
  // Already serialised XML content.
  void Bruto(std::string_view wXml);
  void Bruto(const QByteArray &wXml) { Bruto(std::string_view(wXml.constData(), size_t(wXml.size()))); }
  // Closes the innermost open element ("/>" when it got no content).
  void Fechar();
  // Whole element with text content: <n>texto</n>.
  void Elemento(std::string_view wNome, QStringView wTexto);

  QByteArray Dados() const { return QByteArray(wBuf.data(), qsizetype(wBuf.size())); }
  std::string &Buffer() { return wBuf; }

  // Streams the output: from now on Descarregar hands what was written to wDestino and empties the
  // buffer once it holds wLimite bytes or more (always with wTudo). Without a destination the
  // buffer keeps everything.
  void Definir_Destino(std::function<void(std::string_view)> wDestino, size_t wLimite) {
    this->wDestino = std::move(wDestino);
    this->wLimite = wLimite;
  }
  void Descarregar(bool wTudo = false) {
    if (wDestino && !wBuf.empty() && (wTudo || wBuf.size() >= wLimite)) {
      wDestino(wBuf);
      wBuf.clear();
    }
  }
  bool Em_Fluxo() const { return bool(wDestino); }

 private:
  void Fechar_Inicio();
  std::string wBuf;
  std::function<void(std::string_view)> wDestino;
  size_t wLimite = 0;
  std::vector<std::string> wPilha;
  bool wInicio_Aberto = false;
};

// Appends wTexto as UTF-8 with XML escaping (quotes too when wAtributo) and invalid characters as _xHHHH_.
void Anexar_Escapado(std::string &wBuf, QStringView wTexto, bool wAtributo);
// The same for text already in UTF-8 (as the text table keeps it), written as element content.
void Anexar_Escapado_Utf8(std::string &wBuf, std::string_view wTexto);
void Anexar_Real(std::string &wBuf, double wValor);
void Anexar_Inteiro(std::string &wBuf, long long wValor);

}  // namespace wb
