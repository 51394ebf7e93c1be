/*
 * Reads and writes the XML of workbook parts. On the reading side, pugixml nodes and attributes
 * are matched by local name, so any namespace prefix is accepted. Attributes are converted with a
 * fallback default, and rich text is flattened with its _xHHHH_ escapes decoded. On the writing
 * side, TEscritor_Xml appends straight into one std::string: Abrir leaves the start tag open so
 * attributes can follow, the first content or Fechar closes it, and a stack of names supplies the
 * end tags. The Anexar_ helpers do the escaping, UTF-8 encoding and number formatting for the
 * writer and for other callers.
 */
#include "workbook/base/wb_Xml.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace wb {

bool Carregar_Xml(pugi::xml_document &wDoc, const QByteArray &wXml) {
  // parse_ws_pcdata_single keeps a whitespace-only text node when it is the element's sole child,
  // so "<t> </t>" keeps its blank.
  auto r = wDoc.load_buffer(wXml.constData(), size_t(wXml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single,
                            pugi::encoding_utf8);
  // A parse that succeeds but yields no root element also counts as failure.
  return bool(r) && wDoc.document_element();
}

std::string_view Nome_Local(const pugi::xml_node &wNo) {
  std::string_view n = wNo.name();
  size_t p = n.find(':');
  // "x:sheet" gives "sheet"; a name without ':' comes back whole.
  return p == std::string_view::npos ? n : n.substr(p + 1);
}

pugi::xml_node Filho(const pugi::xml_node &wNo, std::string_view wNome_Local) {
  for (pugi::xml_node c : wNo.children())
    if (c.type() == pugi::node_element && Nome_Local(c) == wNome_Local) return c;
  return {};
}

QString Atributo(const pugi::xml_node &wNo, const char *wNome) {
  return QString::fromUtf8(wNo.attribute(wNome).value());
}

QString Atributo_Local(const pugi::xml_node &wNo, std::string_view wNome_Local) {
  for (pugi::xml_attribute a : wNo.attributes()) {
    std::string_view n = a.name();
    size_t p = n.find(':');
    // Strips the prefix the same way as Nome_Local, but on the attribute name; no match gives an
    // empty QString.
    if ((p == std::string_view::npos ? n : n.substr(p + 1)) == wNome_Local) return QString::fromUtf8(a.value());
  }
  return {};
}

// from_chars reads the longest numeric prefix, so "12px" gives 12. Text such as " 5", "+5",
// out-of-range values, "inf" or "nan" falls back to wPadrao.
double Atributo_Real(const pugi::xml_node &wNo, const char *wNome, double wPadrao) {
  pugi::xml_attribute a = wNo.attribute(wNome);
  if (!a) return wPadrao;
  double v = wPadrao;
  const char *s = a.value();
  auto r = std::from_chars(s, s + std::strlen(s), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : wPadrao;
}

// Parses the same way as Atributo_Real but for integers: "1.5" gives 1, and a value past the long
// long range gives wPadrao.
long long Atributo_Inteiro(const pugi::xml_node &wNo, const char *wNome, long long wPadrao) {
  pugi::xml_attribute a = wNo.attribute(wNome);
  if (!a) return wPadrao;
  long long v = wPadrao;
  const char *s = a.value();
  auto r = std::from_chars(s, s + std::strlen(s), v);
  return r.ec == std::errc() ? v : wPadrao;
}

bool Atributo_Logico(const pugi::xml_node &wNo, const char *wNome, bool wPadrao) {
  pugi::xml_attribute a = wNo.attribute(wNome);
  if (!a) return wPadrao;
  std::string_view v = a.value();
  // Any value other than "1" or "true" reads as false, including "TRUE". wPadrao applies only when
  // the attribute is missing.
  return v == "1" || v == "true";
}

QByteArray Xml_Do_No(const pugi::xml_node &wNo) {
  std::ostringstream s;
  // format_raw writes no indentation or newlines, so the node's bytes come out exactly as its
  // content.
  wNo.print(s, "", pugi::format_raw | pugi::format_no_declaration);
  const std::string t = s.str();
  return QByteArray(t.data(), qsizetype(t.size()));
}

QString Decodificar_Escapes(const QString &wTexto) {
  // Text without "_x" cannot hold an escape and is returned unchanged.
  if (!wTexto.contains(QStringLiteral("_x"))) return wTexto;
  QString r;
  r.reserve(wTexto.size());
  for (qsizetype i = 0; i < wTexto.size(); ++i) {
    // An escape is exactly 7 characters: '_', 'x', four hex digits, '_'. For example, "_x000D_"
    // becomes a carriage return. When the four characters are not hex, the '_' is copied and
    // scanning goes on from the next character.
    if (wTexto[i] == u'_' && i + 6 < wTexto.size() && wTexto[i + 1] == u'x' && wTexto[i + 6] == u'_') {
      bool ok = false;
      uint v = wTexto.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        // Each escape yields a single UTF-16 unit, so a character outside the BMP needs two
        // consecutive escapes.
        r += QChar(char16_t(v));
        // Skips the rest of the escape; the loop's ++i then moves past its closing '_'.
        i += 6;
        continue;
      }
    }
    r += wTexto[i];
  }
  return r;
}

void Anexar_Utf8(std::string &b, QStringView wTexto) {
  const char16_t *p = wTexto.utf16();
  const qsizetype n = wTexto.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      b += char(c);
    } else if (c < 0x800) {
      // Two-byte form for U+0080..U+07FF: 'é' (0xE9) gives 0xC3 0xA9.
      b += char(0xC0 | (c >> 6));
      b += char(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is one code point. D83D DE00 gives 0x10000 + (0x3D
      // << 10) + 0x200 = 0x1F600, written as four bytes.
      const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
      ++i;
      b += char(0xF0 | (u >> 18));
      b += char(0x80 | ((u >> 12) & 0x3F));
      b += char(0x80 | ((u >> 6) & 0x3F));
      b += char(0x80 | (u & 0x3F));
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
      b += "\xEF\xBF\xBD";
    } else {
      // Every other BMP character takes three bytes.
      b += char(0xE0 | (c >> 12));
      b += char(0x80 | ((c >> 6) & 0x3F));
      b += char(0x80 | (c & 0x3F));
    }
  }
}

// Only direct <t> children and the first <t> of each <r> contribute, in document order; other
// child elements are skipped. Escapes are decoded once, after all pieces are joined.
QString Texto_Rico(const pugi::xml_node &wNo) {
  QString s;
  for (pugi::xml_node c : wNo.children()) {
    if (c.type() != pugi::node_element) continue;
    if (Nome_Local(c) == "t") {
      s += QString::fromUtf8(c.text().get());
    } else if (Nome_Local(c) == "r") {
      if (pugi::xml_node t = Filho(c, "t")) s += QString::fromUtf8(t.text().get());
    }
  }
  return Decodificar_Escapes(s);
}

void Anexar_Escapado(std::string &b, QStringView wTexto, bool wAtributo) {
  const char16_t *p = wTexto.utf16();
  const qsizetype n = wTexto.size();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '&':
          b += "&amp;";
          break;
        case '<':
          b += "&lt;";
          break;
        case '>':
          b += "&gt;";
          break;
        // A quote is escaped only inside attributes, because Atributo always delimits values with
        // '"'.
        case '"':
          if (wAtributo)
            b += "&quot;";
          else
            b += '"';
          break;
        case '\t':
        case '\n':
          // Attribute-value normalisation would turn a raw tab or line feed into a space, so
          // attributes use character references, while element text keeps them raw.
          if (wAtributo)
            b += c == '\t' ? "&#9;" : "&#10;";
          else
            b += char(c);
          break;
        case '\r':
          b += "&#13;";
          break;  // a raw CR would be read back as a line feed
        case '_':
          // A literal "_xHHHH_" must itself be escaped so that readers do not decode it.
          if (i + 6 < n && p[i + 1] == 'x' && p[i + 6] == '_')
            b += "_x005F_";
          else
            b += '_';
          break;
        default:
          // Other C0 controls are not allowed in XML 1.0, so they are written as OOXML escapes:
          // 0x01 becomes "_x0001_".
          if (c < 0x20) {
            char t[8];
            std::snprintf(t, sizeof t, "_x%04X_", unsigned(c));
            b += t;
          } else {
            b += char(c);
          }
      }
    } else {
      // A run of non-ASCII characters, as UTF-8 (lone surrogates become U+FFFD).
      qsizetype k = i + 1;
      while (k < n && p[k] >= 0x80) ++k;
      Anexar_Utf8(b, wTexto.mid(i, k - i));
      // Resumes after the run; the loop's ++i lands on k.
      i = k - 1;
    }
  }
}

// Byte-level twin of Anexar_Escapado for element content. Bytes that need no change are copied in
// runs starting at wLivre, and bytes 0x80 and above pass through untouched, so the output is only
// as valid as the input UTF-8.
void Anexar_Escapado_Utf8(std::string &b, std::string_view t) {
  const size_t n = t.size();
  size_t wLivre = 0;  // start of the run of bytes copied as they are
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    // Printable bytes other than & < > _ need nothing, and neither does any byte of 0x80 or more.
    // Quotes stay raw because this writes element content only.
    if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '_') continue;
    if (c == '\t' || c == '\n') continue;
    // Flushes the pending unchanged run before the byte that needs escaping, then restarts the run
    // after it.
    b.append(t.data() + wLivre, i - wLivre);
    wLivre = i + 1;
    switch (c) {
      case '&':
        b += "&amp;";
        break;
      case '<':
        b += "&lt;";
        break;
      case '>':
        b += "&gt;";
        break;
      case '\r':
        b += "&#13;";
        break;
      case '_':
        // "_x0041_" in the text is written as "_x005F_x0041_", so a reader decodes it back to the
        // literal.
        b += i + 6 < n && t[i + 1] == 'x' && t[i + 6] == '_' ? "_x005F_" : "_";
        break;
      default: {
        char e[8];
        std::snprintf(e, sizeof e, "_x%04X_", unsigned(c));
        b += e;
      }
    }
  }
  // Copies the final run; with nothing to escape, this is the whole input in one append.
  b.append(t.data() + wLivre, n - wLivre);
}

void Anexar_Real(std::string &b, double v) {
  // Infinity and NaN have no cell representation, so they are written as 0.
  if (!std::isfinite(v)) v = 0;
  char t[32];
  // to_chars without a format gives the shortest text that reads back to the same double, e.g. 0.1
  // as "0.1". 32 bytes hold any such result.
  auto r = std::to_chars(t, t + sizeof t, v);
  b.append(t, r.ptr);
}

// The start tag stays open after Abrir so attributes can still be added; every method that writes
// content calls this first.
void TEscritor_Xml::Fechar_Inicio() {
  if (wInicio_Aberto) {
    wBuf += '>';
    wInicio_Aberto = false;
  }
}

void TEscritor_Xml::Abrir(std::string_view wNome) {
  Fechar_Inicio();
  wBuf += '<';
  wBuf += wNome;
  // The name is copied onto the stack because the caller's view need not outlive the element.
  wPilha.emplace_back(wNome);
  wInicio_Aberto = true;
}

// Attribute methods write straight into the buffer without calling Fechar_Inicio, so they belong
// right after Abrir or another attribute and before any content.
void TEscritor_Xml::Atributo(std::string_view wNome, QStringView wValor) {
  wBuf += ' ';
  wBuf += wNome;
  wBuf += "=\"";
  Anexar_Escapado(wBuf, wValor, true);
  wBuf += '"';
}

void TEscritor_Xml::Atributo(std::string_view wNome, long long wValor) {
  wBuf += ' ';
  wBuf += wNome;
  wBuf += "=\"";
  Anexar_Inteiro(wBuf, wValor);
  wBuf += '"';
}

void TEscritor_Xml::Atributo_Real(std::string_view wNome, double wValor) {
  wBuf += ' ';
  wBuf += wNome;
  wBuf += "=\"";
  Anexar_Real(wBuf, wValor);
  wBuf += '"';
}

// Nothing is escaped here, so wValor must hold no '"', '&' or '<'.
void TEscritor_Xml::Atributo_Bruto(std::string_view wNome, std::string_view wValor) {
  wBuf += ' ';
  wBuf += wNome;
  wBuf += "=\"";
  wBuf += wValor;
  wBuf += '"';
}

// Even an empty text closes the start tag, so Elemento("n", u"") writes "<n></n>" rather than
// "<n/>".
void TEscritor_Xml::Texto(QStringView wTexto) {
  Fechar_Inicio();
  Anexar_Escapado(wBuf, wTexto, false);
}

void TEscritor_Xml::Real(double wValor) {
  Fechar_Inicio();
  Anexar_Real(wBuf, wValor);
}

void TEscritor_Xml::Inteiro(long long wValor) {
  Fechar_Inicio();
  Anexar_Inteiro(wBuf, wValor);
}

void Anexar_Inteiro(std::string &wBuf, long long wValor) {
  char t[24];
  // 24 bytes hold the 20 characters of the longest value, "-9223372036854775808".
  auto r = std::to_chars(t, t + sizeof t, wValor);
  wBuf.append(t, r.ptr);
}

// The content goes in unescaped, so it must already be well-formed XML.
void TEscritor_Xml::Bruto(std::string_view wXml) {
  Fechar_Inicio();
  wBuf += wXml;
}

// With no open element, this does nothing.
void TEscritor_Xml::Fechar() {
  if (wPilha.empty()) return;
  // No content was written since Abrir, so the element closes itself: Abrir("c") then Fechar gives
  // "<c/>".
  if (wInicio_Aberto) {
    wBuf += "/>";
    wInicio_Aberto = false;
  } else {
    wBuf += "</";
    wBuf += wPilha.back();
    wBuf += '>';
  }
  wPilha.pop_back();
}

void TEscritor_Xml::Elemento(std::string_view wNome, QStringView wTexto) {
  Abrir(wNome);
  Texto(wTexto);
  Fechar();
}

}  // namespace wb
