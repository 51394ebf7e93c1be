// Reads a worksheet part (sheetN.xml) into the model: rows and cells, columns, merged cells, conditional
// formats, data validations, hyperlinks, page setup, header and footer. What is left of the part, without
// those elements, is kept as the sheet's skeleton and written back around them.
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>

#include "workbook/base/wb_Xml.h"
#include "workbook/formula/wb_Formula.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

namespace {

bool Ler_Real(std::string_view s, double &v) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && std::isfinite(v);
}

double Serial_Iso(const QString &wTexto, bool wDatas_1904) {
  QDateTime t = QDateTime::fromString(wTexto, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime(QDate::fromString(wTexto, Qt::ISODate), QTime(0, 0));
  if (!t.isValid()) return 0;
  return Serial_Pasta(t, wDatas_1904);
}

struct TCompartilhada {
  uint32_t wLinha, wColuna;
  QString wTexto;
};

// A cell reference ("B12") read without building a QString for ASCII text.
std::optional<std::pair<uint32_t, uint32_t>> Referencia_Celula(std::string_view s) {
  char16_t b[24];
  if (s.size() > std::size(b)) return Ler_Celula(QString::fromUtf8(s.data(), qsizetype(s.size())));
  for (size_t n = 0; n < s.size(); ++n) {
    if (uchar(s[n]) >= 0x80) return Ler_Celula(QString::fromUtf8(s.data(), qsizetype(s.size())));
    b[n] = char16_t(uchar(s[n]));
  }
  return Ler_Celula(QStringView(b, qsizetype(s.size())));
}

// An attribute's value or an element's text as the reading uses it: absent, or its characters (entities
// already replaced).
struct TValor {
  const char *p = nullptr;
  size_t n = 0;
  explicit operator bool() const { return p != nullptr; }
  std::string_view Texto() const { return p ? std::string_view(p, n) : std::string_view(); }
  QString Qt() const { return QString::fromUtf8(p, qsizetype(n)); }
};
TValor Valor_De(const pugi::xml_attribute &a) { return a ? TValor{a.value(), std::strlen(a.value())} : TValor{}; }
TValor Texto_De(const pugi::xml_node &n) {
  if (!n) return {};
  const char *t = n.text().get();
  return {t, std::strlen(t)};
}

long long Inteiro_De(TValor v, long long wPadrao) {
  if (!v) return wPadrao;
  long long r = wPadrao;
  return std::from_chars(v.p, v.p + v.n, r).ec == std::errc() ? r : wPadrao;
}
double Real_De(TValor v, double wPadrao) {
  if (!v) return wPadrao;
  double r = wPadrao;
  return std::from_chars(v.p, v.p + v.n, r).ec == std::errc() && std::isfinite(r) ? r : wPadrao;
}
bool Logico_De(TValor v, bool wPadrao) { return v ? v.Texto() == "1" || v.Texto() == "true" : wPadrao; }

// What the reading takes from a <row> start tag and from a <c> element, from the tree or from the
// direct reading below.
struct TAtributos_Linha {
  TValor r, ht, customHeight, hidden, collapsed, outlineLevel, customFormat, s;
};
struct TDados_Celula {
  TValor r, s, t;           // the first attribute of each of these names
  TValor v, f;              // the texts of the first <v> and <f>
  TValor f_t, f_si, f_ref;  // <f>'s attributes
  pugi::xml_node is;        // the first <is> (tree only)
  TValor is_texto;          // the text of the first <is>, its <t> joined (direct reading only)
};

// Rows of a run of <row> elements, read apart from the sheet so that runs can be read on several threads.
// What needs the sheet's shared tables (texts added while reading, formulas, shared formulas) waits, in
// document order, for Juntar_Lotes.
struct TPendente {
  bool wFormula;  // else a text to add to the sheet's texts
  QString wTexto;
  std::string wTipo;  // t of <f>
  long long wSi = -1;
  QString wRef;
  QByteArray wRico;  // the runs of an inline rich text, kept as they are
};

// What waits for a cell, in document order: a text of plain ASCII without escapes, as its bytes in
// TLote::wAscii, or anything else as an entry of TLote::wPendentes (most cells of a report take the first).
struct TEspera {
  uint32_t wLinha, wCelula;    // indexes into TLote::wLinhas and its cells
  uint32_t wInicio, wTamanho;  // the bytes in wAscii; wTamanho == cOutra: wInicio is an index of wPendentes
};
constexpr uint32_t cOutra = UINT32_MAX;

struct TLote {
  std::vector<TLinha> wLinhas;
  std::vector<TEspera> wEsperas;
  std::vector<TPendente> wPendentes;
  std::string wAscii;              // the bytes of the texts kept as ASCII, one after another
  bool wLinha_Sem_Numero = false;  // a row without r (its number follows the one before)
  void Pendente(uint32_t wLinha, uint32_t wCelula, TPendente q) {
    wEsperas.push_back({wLinha, wCelula, uint32_t(wPendentes.size()), cOutra});
    wPendentes.push_back(std::move(q));
  }
};

// A row's start: false when it is dropped (out of order or out of range).
bool Comecar_Linha(const TAtributos_Linha &a, uint32_t &wNum_Linha, TLote &wLote, TLinha &l) {
  if (!a.r) wLote.wLinha_Sem_Numero = true;
  long long n = Inteiro_De(a.r, wNum_Linha + 1);
  if (n <= wNum_Linha || n > cLimite_Linhas) return false;
  wNum_Linha = uint32_t(n);
  l.wNumero = wNum_Linha;
  l.wAltura = Real_De(a.ht, -1);
  l.wAltura_Propria = Logico_De(a.customHeight, false);
  l.wOculta = Logico_De(a.hidden, false);
  l.wRecolhida = Logico_De(a.collapsed, false);
  l.wNivel = uint8_t(std::clamp<long long>(Inteiro_De(a.outlineLevel, 0), 0, 7));
  if (Logico_De(a.customFormat, false)) l.wEstilo = int32_t(std::max<long long>(0, Inteiro_De(a.s, 0)));
  return true;
}

// A cell of row l (wIndice_Linha in the run); wCol is the column of the cell before it.
void Ler_Celula(const TDados_Celula &d, uint32_t wIndice_Linha, uint32_t &wCol, TLinha &l, TLote &wLote,
                const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  TCelula k;
  if (d.r) {
    auto rc = Referencia_Celula(d.r.Texto());
    if (!rc || rc->first != l.wNumero) return;
    k.wColuna = rc->second;
  } else {
    k.wColuna = wCol + 1;
  }
  if (k.wColuna <= wCol || k.wColuna > cLimite_Colunas) return;
  wCol = k.wColuna;
  if (d.s) {
    long long e = 0;
    if (std::from_chars(d.s.p, d.s.p + d.s.n, e).ec == std::errc()) k.wEstilo = uint32_t(std::max(0LL, e));
  }
  const std::string_view t = d.t.Texto();
  const std::string_view vt = d.v.Texto();
  auto wPendente_Texto = [&](QString x, QByteArray wRico = {}) {
    wLote.Pendente(wIndice_Linha, uint32_t(l.wCelulas.size()), {false, std::move(x), {}, -1, {}, std::move(wRico)});
  };
  // A text read as it stands, less its "_xHHHH_" escapes: plain ASCII without any is kept as its bytes,
  // which the text table takes without a round trip through UTF-16.
  auto wPendente_Lido = [&](TValor v) {
    const std::string_view b = v.Texto();
    bool wAscii = b.size() < (size_t(1) << 31) && wLote.wAscii.size() < (size_t(1) << 31);
    for (size_t i = 0; wAscii && i < b.size(); ++i)
      if (uchar(b[i]) >= 0x80 || (b[i] == '_' && i + 1 < b.size() && b[i + 1] == 'x')) wAscii = false;
    if (!wAscii) return wPendente_Texto(Decodificar_Escapes(v.Qt()));
    wLote.wEsperas.push_back(
        {wIndice_Linha, uint32_t(l.wCelulas.size()), uint32_t(wLote.wAscii.size()), uint32_t(b.size())});
    wLote.wAscii.append(b);
  };
  if (t == "s") {
    long long i = -1;
    std::from_chars(vt.data(), vt.data() + vt.size(), i);
    if (i >= 0 && size_t(i) < wMapa.size()) {
      k.wTipo = TTipo_Celula::Texto;
      k.wTexto = wMapa[size_t(i)];
    }
  } else if (t == "str") {
    if (d.v) {
      k.wTipo = TTipo_Celula::Texto;
      wPendente_Lido(d.v);
    }
  } else if (t == "inlineStr") {
    k.wTipo = TTipo_Celula::Texto;
    if (d.is_texto) {
      wPendente_Lido(d.is_texto);
    } else {
      // an inline text with runs keeps them as a rich text of the table (saved as a shared text)
      QByteArray wConteudo;
      if (Filho(d.is, "r"))
        for (pugi::xml_node r : d.is.children()) wConteudo += Xml_Do_No(r);
      wPendente_Texto(Texto_Rico(d.is), std::move(wConteudo));
    }
  } else if (t == "b") {
    if (d.v) {
      k.wTipo = TTipo_Celula::Booleano;
      k.wNumero = vt == "1" || vt == "true" ? 1 : 0;
    }
  } else if (t == "e") {
    if (d.v) {
      k.wTipo = TTipo_Celula::Erro;
      wPendente_Texto(d.v.Qt());
    }
  } else if (t == "d") {
    if (d.v) {
      k.wTipo = TTipo_Celula::Numero;
      k.wNumero = Serial_Iso(d.v.Qt(), wDatas_1904);
    }
  } else if (d.v) {
    double x;
    if (Ler_Real(vt, x)) {
      k.wTipo = TTipo_Celula::Numero;
      k.wNumero = x;
    }
  }
  if (d.f) {
    TPendente q{true, d.f.Qt(), std::string(d.f_t.Texto()), -1, {}, {}};
    if (q.wTipo == "shared")
      q.wSi = Inteiro_De(d.f_si, -1);
    else if (q.wTipo == "array")
      q.wRef = d.f_ref.Qt();
    wLote.Pendente(wIndice_Linha, uint32_t(l.wCelulas.size()), std::move(q));
  }
  l.wCelulas.push_back(k);
}

void Ler_Linhas(pugi::xml_node wDados, const std::vector<uint32_t> &wMapa, bool wDatas_1904, TLote &wLote) {
  uint32_t wNum_Linha = 0;
  for (pugi::xml_node r : wDados.children()) {
    if (Nome_Local(r) != "row") continue;
    const TAtributos_Linha a{Valor_De(r.attribute("r")),
                             Valor_De(r.attribute("ht")),
                             Valor_De(r.attribute("customHeight")),
                             Valor_De(r.attribute("hidden")),
                             Valor_De(r.attribute("collapsed")),
                             Valor_De(r.attribute("outlineLevel")),
                             Valor_De(r.attribute("customFormat")),
                             Valor_De(r.attribute("s"))};
    TLinha l;
    if (!Comecar_Linha(a, wNum_Linha, wLote, l)) continue;
    const uint32_t wIndice_Linha = uint32_t(wLote.wLinhas.size());
    uint32_t wCol = 0;
    for (pugi::xml_node c : r.children()) {
      if (Nome_Local(c) != "c") continue;
      TDados_Celula d;
      // one pass over the attributes; the first of each name counts
      for (pugi::xml_attribute a : c.attributes()) {
        const char *m = a.name();
        if (m[0] && !m[1]) {
          if (*m == 'r' && !d.r)
            d.r = Valor_De(a);
          else if (*m == 's' && !d.s)
            d.s = Valor_De(a);
          else if (*m == 't' && !d.t)
            d.t = Valor_De(a);
        }
      }
      pugi::xml_node v, f;
      for (pugi::xml_node h : c.children()) {
        if (h.type() != pugi::node_element) continue;
        const std::string_view m = Nome_Local(h);
        if (m == "v" && !v)
          v = h;
        else if (m == "f" && !f)
          f = h;
        else if (m == "is" && !d.is)
          d.is = h;
      }
      d.v = Texto_De(v);
      d.f = Texto_De(f);
      d.f_t = Valor_De(f.attribute("t"));
      d.f_si = Valor_De(f.attribute("si"));
      d.f_ref = Valor_De(f.attribute("ref"));
      Ler_Celula(d, wIndice_Linha, wCol, l, wLote, wMapa, wDatas_1904);
    }
    wLote.wLinhas.push_back(std::move(l));
  }
}

// The same rows read straight from the text, without building a tree: the plain forms that sheets are
// written in (elements row, c, v and f, inline texts of <t> alone, the five named entities and character
// references, quotes of either kind). False, with the run to be read through the tree, at anything else:
// an inline text with runs, an unknown element, a carriage return in a text or a line break or tab in an
// attribute, markup that does not close as it opened.
class TLeitor_Direto {
 public:
  TLeitor_Direto(std::string_view x) : p(x.data()), f(x.data() + x.size()) {}

  bool Ler(const std::vector<uint32_t> &wMapa, bool wDatas_1904, TLote &wLote) {
    uint32_t wNum_Linha = 0;
    size_t wCelulas_Antes = 0;
    TEtiqueta wLinha, e;
    for (;;) {
      Pular_Texto();
      if (p == f) return true;
      if (!Abrir(wLinha) || wLinha.wLocal != "row") return false;
      TAtributos_Linha a;
      for (const TAtributo &x : wLinha.wAtributos) {
        const std::string_view n = x.wNome;
        TValor *d = n == "r"              ? &a.r
                    : n == "ht"           ? &a.ht
                    : n == "customHeight" ? &a.customHeight
                    : n == "hidden"       ? &a.hidden
                    : n == "collapsed"    ? &a.collapsed
                    : n == "outlineLevel" ? &a.outlineLevel
                    : n == "customFormat" ? &a.customFormat
                    : n == "s"            ? &a.s
                                          : nullptr;
        if (d && !*d) *d = x.wValor;
      }
      TLinha l;
      l.wCelulas.reserve(wCelulas_Antes);  // rows of a report have the same cells
      const bool wFica = Comecar_Linha(a, wNum_Linha, wLote, l);
      const uint32_t wIndice_Linha = uint32_t(wLote.wLinhas.size());
      uint32_t wCol = 0;
      const std::string_view wNome_Linha = wLinha.wNome;
      if (!wLinha.wVazia)
        for (;;) {
          Pular_Texto();
          if (p == f) return false;
          if (p + 1 < f && p[1] == '/') {
            if (!Fechar(wNome_Linha)) return false;
            break;
          }
          if (!Abrir(e) || e.wLocal != "c") return false;
          TDados_Celula d;
          for (const TAtributo &x : e.wAtributos) {
            if (x.wNome.size() != 1) continue;
            TValor *v = x.wNome[0] == 'r' ? &d.r : x.wNome[0] == 's' ? &d.s : x.wNome[0] == 't' ? &d.t : nullptr;
            if (v && !*v) *v = x.wValor;
          }
          if (!e.wVazia && !Conteudo_Celula(e.wNome, d)) return false;
          if (wFica) Ler_Celula(d, wIndice_Linha, wCol, l, wLote, wMapa, wDatas_1904);
        }
      if (wFica) {
        wCelulas_Antes = l.wCelulas.size();
        wLote.wLinhas.push_back(std::move(l));
      }
    }
  }

 private:
  struct TAtributo {
    std::string_view wNome;
    TValor wValor;
  };
  struct TEtiqueta {
    std::string_view wNome, wLocal;
    std::vector<TAtributo> wAtributos;
    bool wVazia = false;  // <x/>
  };

  static bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void Pular_Brancos() {
    while (p < f && Branco(*p)) ++p;
  }
  // Text between elements, which the rows and cells do not use.
  void Pular_Texto() {
    const void *k = std::memchr(p, '<', size_t(f - p));
    p = k ? static_cast<const char *>(k) : f;
  }

  // A start tag at p ('<'); false where it is not a plain one.
  bool Abrir(TEtiqueta &e) {
    if (p >= f || *p != '<' || p + 1 >= f || p[1] == '/' || p[1] == '?' || p[1] == '!') return false;
    const char *n = ++p;
    while (p < f && !Branco(*p) && *p != '/' && *p != '>') ++p;
    if (p == n || p == f) return false;
    e.wNome = std::string_view(n, size_t(p - n));
    const size_t wDois = e.wNome.find(':');
    e.wLocal = wDois == std::string_view::npos ? e.wNome : e.wNome.substr(wDois + 1);
    e.wAtributos.clear();
    e.wVazia = false;
    for (;;) {
      Pular_Brancos();
      if (p == f) return false;
      if (*p == '>') {
        ++p;
        return true;
      }
      if (*p == '/') {
        if (p + 1 >= f || p[1] != '>') return false;
        p += 2;
        e.wVazia = true;
        return true;
      }
      const char *a = p;
      while (p < f && !Branco(*p) && *p != '=' && *p != '>' && *p != '/') ++p;
      if (p == a) return false;
      TAtributo x;
      x.wNome = std::string_view(a, size_t(p - a));
      Pular_Brancos();
      if (p == f || *p != '=') return false;
      ++p;
      Pular_Brancos();
      if (p == f || (*p != '"' && *p != '\'')) return false;
      const char q = *p++;
      const char *v = p;
      const void *k = std::memchr(p, q, size_t(f - p));
      if (!k) return false;
      p = static_cast<const char *>(k);
      if (!Valor(v, p, x.wValor)) return false;
      ++p;
      if (p < f && !Branco(*p) && *p != '/' && *p != '>') return false;  // attributes apart, as the format has them
      e.wAtributos.push_back(x);
    }
  }

  // An end tag for wNome at p.
  bool Fechar(std::string_view wNome) {
    if (size_t(f - p) < wNome.size() + 3 || p[0] != '<' || p[1] != '/' ||
        std::string_view(p + 2, wNome.size()) != wNome)
      return false;
    p += 2 + wNome.size();
    Pular_Brancos();
    if (p == f || *p != '>') return false;
    ++p;
    return true;
  }

  // The text of an element just opened (e) up to its end tag.
  bool Texto_Elemento(const TEtiqueta &e, TValor &t) {
    t = TValor{p, 0};
    if (e.wVazia) return true;
    const char *a = p;
    Pular_Texto();
    return Valor(a, p, t, true) && Fechar(e.wNome);
  }

  // The children of an <is> just opened: its <t> elements, their texts joined into v, up to its end tag.
  // False at anything else (runs, phonetic text): the tree reads those.
  bool Texto_Em_Linha(const TEtiqueta &wIs, TValor &v) {
    v = TValor{p, 0};
    if (wIs.wVazia) return true;
    TEtiqueta e;
    std::string *wJunto = nullptr;
    for (bool wPrimeiro = true;; wPrimeiro = false) {
      Pular_Texto();
      if (p == f) return false;
      if (p + 1 < f && p[1] == '/') return Fechar(wIs.wNome);
      TValor t;
      if (!Abrir(e) || e.wLocal != "t" || !Texto_Elemento(e, t)) return false;
      if (wPrimeiro) {
        v = t;
        continue;
      }
      if (!wJunto) wJunto = &wDecodificados.emplace_back(v.Texto());
      wJunto->append(t.Texto());
      v = {wJunto->data(), wJunto->size()};
    }
  }

  // The children of a <c>: <v>, <f> and <is> with their texts, up to the cell's end tag.
  bool Conteudo_Celula(std::string_view wNome, TDados_Celula &d) {
    TEtiqueta e;
    for (;;) {
      Pular_Texto();
      if (p == f) return false;
      if (p + 1 < f && p[1] == '/') return Fechar(wNome);
      if (!Abrir(e)) return false;
      if (e.wLocal == "is") {
        // the first one counts; a second one is left to the tree
        if (d.is_texto || !Texto_Em_Linha(e, d.is_texto)) return false;
        continue;
      }
      const bool wV = e.wLocal == "v", wF = e.wLocal == "f";
      if (!wV && !wF) return false;  // anything else: the tree reads it
      TValor t;
      if (!Texto_Elemento(e, t)) return false;
      if (wV && !d.v) {
        d.v = t;
      } else if (wF && !d.f) {
        d.f = t;
        for (const TAtributo &x : e.wAtributos) {
          TValor *v = x.wNome == "t" ? &d.f_t : x.wNome == "si" ? &d.f_si : x.wNome == "ref" ? &d.f_ref : nullptr;
          if (v && !*v) *v = x.wValor;
        }
      }
    }
  }

  // The characters of [a, b) with entities replaced (into storage of this reader when there are any);
  // false at a character the tree would change (a carriage return; in an attribute (not wTexto) also a
  // line break or a tab) or an entity it would not read the same way.
  bool Valor(const char *a, const char *b, TValor &v, bool wTexto = false) {
    // one pass: 1 marks what the tree would change (2 in attributes only), 4 an entity
    static constexpr struct TMarcas {
      unsigned char m[256] = {};
      constexpr TMarcas() {
        m[uchar('\r')] = m[uchar('<')] = 1;
        m[uchar('\n')] = m[uchar('\t')] = 2;
        m[uchar('&')] = 4;
      }
    } cMarcas;
    const unsigned wRecusa = wTexto ? 1 : 3;
    unsigned wVistas = 0;
    for (const char *k = a; k < b; ++k) wVistas |= cMarcas.m[uchar(*k)];
    if (wVistas & wRecusa) return false;
    if (!(wVistas & 4)) {
      v = {a, size_t(b - a)};
      return true;
    }
    std::string &s = wDecodificados.emplace_back();
    for (const char *k = a; k < b;) {
      if (*k != '&') {
        s.push_back(*k++);
        continue;
      }
      const char *e = static_cast<const char *>(std::memchr(k, ';', size_t(b - k)));
      if (!e) return false;
      const std::string_view n(k + 1, size_t(e - k - 1));
      if (n == "lt")
        s.push_back('<');
      else if (n == "gt")
        s.push_back('>');
      else if (n == "amp")
        s.push_back('&');
      else if (n == "quot")
        s.push_back('"');
      else if (n == "apos")
        s.push_back('\'');
      else if (n.size() >= 2 && n[0] == '#') {
        const bool wHex = n[1] == 'x';
        uint32_t c = 0;
        const auto r = std::from_chars(n.data() + 1 + wHex, n.data() + n.size(), c, wHex ? 16 : 10);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size() || c == 0 || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF) || n.size() == size_t(1 + wHex))
          return false;
        if (c < 0x80) {
          s.push_back(char(c));
        } else if (c < 0x800) {
          s.push_back(char(0xC0 | (c >> 6)));
          s.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
          s.push_back(char(0xE0 | (c >> 12)));
          s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
          s.push_back(char(0x80 | (c & 0x3F)));
        } else {
          s.push_back(char(0xF0 | (c >> 18)));
          s.push_back(char(0x80 | ((c >> 12) & 0x3F)));
          s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
          s.push_back(char(0x80 | (c & 0x3F)));
        }
      } else {
        return false;
      }
      k = e + 1;
    }
    v = {s.data(), s.size()};
    return true;
  }

  const char *p, *f;
  std::deque<std::string> wDecodificados;  // values with entities, kept while the run is read
};

// Appends the runs' rows to the sheet in order, a row only after those with lower numbers (as one run
// would drop it), and settles their texts and formulas.
void Juntar_Lotes(std::vector<TLote> &wLotes, TPlanilha &p) {
  TTextos &wTextos = p.Textos();
  std::vector<TLinha> &wLinhas = p.Linhas_Editaveis();
  std::vector<TCompartilhada> wCompartilhadas;  // master of each shared formula by si
  uint32_t wUltima = wLinhas.empty() ? 0 : wLinhas.back().wNumero;
  size_t wTotal = wLinhas.size();  // the rows grow once, not by doubling over a large sheet
  for (const TLote &wLote : wLotes) wTotal += wLote.wLinhas.size();
  wLinhas.reserve(wTotal);
  for (TLote &wLote : wLotes) {
    size_t j = 0;
    for (uint32_t i = 0; i < wLote.wLinhas.size(); ++i) {
      TLinha &l = wLote.wLinhas[i];
      const bool wFica = l.wNumero > wUltima;
      for (; j < wLote.wEsperas.size() && wLote.wEsperas[j].wLinha == i; ++j) {
        if (!wFica) continue;
        const TEspera &x = wLote.wEsperas[j];
        TCelula &k = l.wCelulas[x.wCelula];
        if (x.wTamanho != cOutra) {
          k.wTexto = wTextos.Indice_Utf8(std::string_view(wLote.wAscii).substr(x.wInicio, x.wTamanho));
          continue;
        }
        TPendente &q = wLote.wPendentes[x.wInicio];
        if (!q.wFormula) {
          k.wTexto = q.wRico.isEmpty() ? wTextos.Indice(q.wTexto) : wTextos.Adicionar_Rico(q.wTexto, q.wRico);
          continue;
        }
        QString &wTexto = q.wTexto;
        TFormula wF;
        if (q.wTipo == "shared") {
          if (q.wSi >= 0 && q.wSi < 65536) {
            if (size_t(q.wSi) >= wCompartilhadas.size()) wCompartilhadas.resize(size_t(q.wSi) + 1, {0, 0, {}});
            TCompartilhada &m = wCompartilhadas[size_t(q.wSi)];
            if (!wTexto.isEmpty()) {
              m = {l.wNumero, k.wColuna, wTexto};
            } else if (!m.wTexto.isEmpty()) {
              wTexto = Copiar_Formula(m.wTexto, int(l.wNumero) - int(m.wLinha), int(k.wColuna) - int(m.wColuna));
            }
          }
        } else if (q.wTipo == "array") {
          wF.wArea_Matriz = q.wRef;
        } else if (q.wTipo == "dataTable") {
          wTexto.clear();  // what-if tables: the cached values stay, the table is not kept
        }
        if (!wTexto.isEmpty()) {
          wF.wTexto = wTexto;
          k.wFormula = int32_t(p.wFormulas.size());
          p.wFormulas.push_back(std::move(wF));
        }
      }
      if (!wFica) continue;
      wUltima = l.wNumero;
      wLinhas.push_back(std::move(l));
    }
  }
}

void Ler_Celulas(pugi::xml_node wDados, TPlanilha &p, const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  std::vector<TLote> wLotes(1);
  Ler_Linhas(wDados, wMapa, wDatas_1904, wLotes[0]);
  Juntar_Lotes(wLotes, p);
}

// The content of <sheetData> in the part's bytes, between the end of its start tag and its end tag; none
// when the part has none, an empty one, or markup that could hide a tag from this plain search (comments,
// CDATA, declarations).
struct TCorte {
  size_t wInicio = 0, wFim = 0;
  std::string wPrefixo;      // "x:" when the elements carry a namespace prefix
  bool wInstrucoes = false;  // the content holds a processing instruction, which may hold any text
};

bool Caractere_Nome(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || uchar(c) >= 0x80;
}

std::optional<TCorte> Corte_Dados(std::string_view x) {
  // "<!" anywhere gives up, "<?" is noted (the declaration at the top aside); both found from their second
  // character, which is rare in a sheet, rather than from every '<'
  for (size_t i = x.find('!', 2); i != std::string_view::npos; i = x.find('!', i + 1))
    if (x[i - 1] == '<') return std::nullopt;
  size_t wInstrucao = std::string_view::npos;
  for (size_t i = x.find('?', 2); i != std::string_view::npos; i = x.find('?', i + 1))
    if (x[i - 1] == '<') {
      wInstrucao = i - 1;
      break;
    }
  for (size_t i = x.find("sheetData"); i != std::string_view::npos; i = x.find("sheetData", i + 1)) {
    size_t a = i;
    while (a > 0 && Caractere_Nome(x[a - 1])) --a;
    std::string wPrefixo;
    if (a > 0 && x[a - 1] == ':') {  // a prefix: name characters, then '<'
      size_t b = a - 1;
      while (b > 0 && Caractere_Nome(x[b - 1])) --b;
      if (b == 0 || x[b - 1] != '<' || b == a - 1) continue;
      wPrefixo = std::string(x.substr(b, a - b));
      a = b;
    } else if (a != i) {
      continue;
    }
    if (a == 0 || x[a - 1] != '<') continue;
    const size_t e = i + 9;
    if (e >= x.size() || !(x[e] == '>' || x[e] == '/' || x[e] == ' ' || x[e] == '\t' || x[e] == '\r' || x[e] == '\n'))
      continue;
    // the end of the start tag, past quoted values
    size_t k = e;
    char q = 0;
    for (; k < x.size(); ++k) {
      if (q) {
        if (x[k] == q) q = 0;
      } else if (x[k] == '"' || x[k] == '\'') {
        q = x[k];
      } else if (x[k] == '>') {
        break;
      }
    }
    if (k >= x.size() || x[k - 1] == '/') return std::nullopt;  // unterminated, or <sheetData/>
    const std::string wFecho = "</" + wPrefixo + "sheetData";
    const size_t f = x.rfind(wFecho);
    if (f == std::string_view::npos || f < k + 1) return std::nullopt;
    return TCorte{k + 1, f, std::move(wPrefixo), wInstrucao != std::string_view::npos && wInstrucao > k};
  }
  return std::nullopt;
}

// Starts of runs of rows for wPartes threads: each at a row's start tag that carries its number.
std::vector<size_t> Inicios_Lotes(std::string_view c, const std::string &wPrefixo, int wPartes) {
  std::vector<size_t> r{0};
  const std::string wTag = "<" + wPrefixo + "row";
  for (int k = 1; k < wPartes; ++k) {
    size_t i = std::max(r.back() + 1, c.size() * size_t(k) / size_t(wPartes));
    for (i = c.find(wTag, i); i != std::string_view::npos; i = c.find(wTag, i + 1)) {
      const size_t e = i + wTag.size();
      if (e >= c.size() || !(c[e] == ' ' || c[e] == '\t' || c[e] == '\r' || c[e] == '\n')) continue;
      const size_t g = c.find('>', e);
      if (g == std::string_view::npos) break;
      const std::string_view wAbertura = c.substr(e, g - e);
      if (wAbertura.find(" r=") != std::string_view::npos || wAbertura.find("\tr=") != std::string_view::npos ||
          wAbertura.find("\nr=") != std::string_view::npos)
        break;
    }
    if (i == std::string_view::npos) break;
    r.push_back(i);
  }
  return r;
}

// Reads the rows in wConteudo (the content of <sheetData>) on several threads when it is large. False when
// a run is not well-formed XML.
bool Ler_Dados_Cortados(std::string_view wConteudo, const TCorte &wCorte, TPlanilha &p,
                        const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  constexpr size_t cPor_Lote = 1 << 20;  // below a megabyte a thread does not pay
  const int wFios = int(std::clamp<size_t>(wConteudo.size() / cPor_Lote, 1,
                                           std::max(1u, std::min(16u, std::thread::hardware_concurrency()))));
  const std::vector<size_t> wInicios = Inicios_Lotes(wConteudo, wCorte.wPrefixo, wCorte.wInstrucoes ? 1 : wFios);
  std::vector<TLote> wLotes(wInicios.size());
  std::vector<char> wOk(wInicios.size(), 0);
  auto wLer = [&](size_t k) {
    const size_t a = wInicios[k], b = k + 1 < wInicios.size() ? wInicios[k + 1] : wConteudo.size();
    if (TLeitor_Direto(wConteudo.substr(a, b - a)).Ler(wMapa, wDatas_1904, wLotes[k])) {
      wOk[k] = 1;
      return;
    }
    wLotes[k] = TLote{};
    pugi::xml_document d;
    const auto r =
        d.load_buffer(wConteudo.data() + a, b - a,
                      pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment, pugi::encoding_utf8);
    if (!r) return;
    Ler_Linhas(d, wMapa, wDatas_1904, wLotes[k]);
    wOk[k] = 1;
  };
  std::vector<std::thread> wTrabalhos;
  for (size_t k = 1; k < wInicios.size(); ++k) wTrabalhos.emplace_back(wLer, k);
  wLer(0);
  for (std::thread &t : wTrabalhos) t.join();
  for (size_t k = 0; k < wLotes.size(); ++k) {
    if (!wOk[k]) return false;
    // a row without its number continues the one before it, which another run read: read it all in one
    if (k > 0 && wLotes[k].wLinha_Sem_Numero) {
      wLotes.assign(1, {});
      pugi::xml_document d;
      if (!d.load_buffer(wConteudo.data(), wConteudo.size(),
                         pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment,
                         pugi::encoding_utf8))
        return false;
      Ler_Linhas(d, wMapa, wDatas_1904, wLotes[0]);
      break;
    }
  }
  Juntar_Lotes(wLotes, p);
  return true;
}

std::vector<TArea> Areas_De(const pugi::xml_node &n, const char *wAtributo) {
  auto v = Ler_Sqref(Atributo(n, wAtributo));
  return v ? *v : std::vector<TArea>{};
}

void Ler_Quebras(pugi::xml_node n, std::vector<TQuebra> &v) {
  for (pugi::xml_node b : n.children()) {
    if (Nome_Local(b) != "brk") continue;
    TQuebra q;
    q.wId = uint32_t(std::clamp<long long>(Atributo_Inteiro(b, "id", 0), 0, cLimite_Linhas));
    q.wMin = uint32_t(std::clamp<long long>(Atributo_Inteiro(b, "min", 0), 0, cLimite_Linhas));
    q.wMax = uint32_t(std::clamp<long long>(Atributo_Inteiro(b, "max", 0), 0, cLimite_Linhas));
    q.wManual = Atributo_Logico(b, "man", false);
    v.push_back(q);
  }
}

// <sheetView> (the first in <sheetViews> n): the grid, direction, zoom and frozen panes.
void Ler_Vista(pugi::xml_node n, TPlanilha &p) {
  pugi::xml_node v = Filho(n, "sheetView");
  p.wMostrar_Grade = Atributo_Logico(v, "showGridLines", true);
  p.wDireita_Esquerda = Atributo_Logico(v, "rightToLeft", false);
  p.wZoom = int(std::clamp<long long>(Atributo_Inteiro(v, "zoomScale", 100), 10, 400));
  pugi::xml_node pn = Filho(v, "pane");
  std::string_view st = pn.attribute("state").value();
  if (st == "frozen" || st == "frozenSplit") {
    p.wPainel_Colunas = uint32_t(std::clamp(Atributo_Real(pn, "xSplit", 0), 0.0, double(cLimite_Colunas)));
    p.wPainel_Linhas = uint32_t(std::clamp(Atributo_Real(pn, "ySplit", 0), 0.0, double(cLimite_Linhas)));
  }
}

void Ler_Formato_Padrao(pugi::xml_node n, TPlanilha &p) {
  p.wAltura_Padrao = Atributo_Real(n, "defaultRowHeight", 15);
  p.wLargura_Padrao = Atributo_Real(n, "defaultColWidth", -1);
  p.wLargura_Base = int(std::clamp<long long>(Atributo_Inteiro(n, "baseColWidth", 8), 0, 255));
  p.wLinhas_Ocultas_Padrao = Atributo_Logico(n, "zeroHeight", false);
}

// The <col> elements of <cols>, in order; one that overlaps the one before is dropped.
void Ler_Colunas(pugi::xml_node n, TPlanilha &p) {
  for (pugi::xml_node c : n.children()) {
    if (Nome_Local(c) != "col") continue;
    TColuna k2;
    k2.wMin = uint32_t(std::clamp<long long>(Atributo_Inteiro(c, "min", 1), 1, cLimite_Colunas));
    k2.wMax = uint32_t(std::clamp<long long>(Atributo_Inteiro(c, "max", k2.wMin), k2.wMin, cLimite_Colunas));
    k2.wLargura = Atributo_Real(c, "width", -1);
    k2.wLargura_Propria = Atributo_Logico(c, "customWidth", false);
    k2.wOculta = Atributo_Logico(c, "hidden", false);
    k2.wMelhor_Ajuste = Atributo_Logico(c, "bestFit", false);
    k2.wRecolhida = Atributo_Logico(c, "collapsed", false);
    k2.wNivel = uint8_t(std::clamp<long long>(Atributo_Inteiro(c, "outlineLevel", 0), 0, 7));
    k2.wEstilo = uint32_t(std::max<long long>(0, Atributo_Inteiro(c, "style", 0)));
    if (!p.wColunas.empty() && k2.wMin <= p.wColunas.back().wMax) continue;  // overlapping: dropped
    p.wColunas.push_back(k2);
  }
}

// The merged areas of <mergeCells>; one of a single cell is dropped.
void Ler_Mescladas(pugi::xml_node n, TPlanilha &p) {
  for (pugi::xml_node m : n.children())
    if (Nome_Local(m) == "mergeCell")
      if (auto a = Ler_Area(Atributo(m, "ref")); a && !(a->wLinha1 == a->wLinha2 && a->wColuna1 == a->wColuna2))
        p.wMescladas.push_back(*a);
}

// The children named wFilho of n, each kept whole with the areas of its attribute wAtributo.
void Ler_Elementos_Areas(pugi::xml_node n, const char *wFilho, const char *wAtributo, std::vector<TElemento_Areas> &v) {
  for (pugi::xml_node e : n.children())
    if (Nome_Local(e) == wFilho) v.push_back(TElemento_Areas{Areas_De(e, wAtributo), Xml_Do_No(e)});
}

void Ler_Opcoes_Impressao(pugi::xml_node n, TPlanilha &p) {
  p.wTem_Opcoes_Impressao = true;
  p.wOpcoes_Impressao.wLinhas_Grade = Atributo_Logico(n, "gridLines", false);
  p.wOpcoes_Impressao.wTitulos = Atributo_Logico(n, "headings", false);
  p.wOpcoes_Impressao.wCentralizar_Horizontal = Atributo_Logico(n, "horizontalCentered", false);
  p.wOpcoes_Impressao.wCentralizar_Vertical = Atributo_Logico(n, "verticalCentered", false);
}

void Ler_Margens(pugi::xml_node n, TPlanilha &p) {
  p.wTem_Margens = true;
  TMargens &m = p.wMargens;
  m.wEsquerda = Atributo_Real(n, "left", m.wEsquerda);
  m.wDireita = Atributo_Real(n, "right", m.wDireita);
  m.wSuperior = Atributo_Real(n, "top", m.wSuperior);
  m.wInferior = Atributo_Real(n, "bottom", m.wInferior);
  m.wCabecalho = Atributo_Real(n, "header", m.wCabecalho);
  m.wRodape = Atributo_Real(n, "footer", m.wRodape);
}

void Ler_Cabecalho_Rodape(pugi::xml_node n, TPlanilha &p) {
  p.wTem_Cabecalho_Rodape = true;
  TCabecalho_Rodape &h = p.wCabecalho_Rodape;
  h.wPares_Diferentes = Atributo_Logico(n, "differentOddEven", false);
  h.wPrimeira_Diferente = Atributo_Logico(n, "differentFirst", false);
  h.wEscalar = Atributo_Logico(n, "scaleWithDoc", true);
  h.wAlinhar_Margens = Atributo_Logico(n, "alignWithMargins", true);
  auto T = [&](const char *e) { return Decodificar_Escapes(QString::fromUtf8(Filho(n, e).text().get())); };
  h.wCabecalho_Impar = T("oddHeader");
  h.wRodape_Impar = T("oddFooter");
  h.wCabecalho_Par = T("evenHeader");
  h.wRodape_Par = T("evenFooter");
  h.wCabecalho_Primeira = T("firstHeader");
  h.wRodape_Primeira = T("firstFooter");
}

}  // namespace

TStatus Ler_Parte_Planilha(const QByteArray &wXml, TPlanilha &p, const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  // The rows, nearly all of the part, are cut out of it and read on their own (on several threads when
  // there are many); the rest is parsed as a whole.
  const std::string_view wTudo(wXml.constData(), size_t(wXml.size()));
  const std::optional<TCorte> wCorte = Corte_Dados(wTudo);
  QByteArray wSem_Dados;
  if (wCorte) {
    wSem_Dados.reserve(qsizetype(wTudo.size() - (wCorte->wFim - wCorte->wInicio)));
    wSem_Dados.append(wXml.constData(), qsizetype(wCorte->wInicio));
    wSem_Dados.append(wXml.constData() + wCorte->wFim, qsizetype(wTudo.size() - wCorte->wFim));
  }
  pugi::xml_document d;
  if (!Carregar_Xml(d, wCorte ? wSem_Dados : wXml))
    return TStatus::Falha(QStringLiteral("A planilha \"%1\" está danificada.").arg(p.wNome));
  pugi::xml_node w = d.document_element();
  if (Nome_Local(w) != "worksheet") {  // chart or dialog sheet: kept as it is
    p.wParte_Mantida = true;
    p.wEsqueleto = wXml;
    return TStatus::Sucesso();
  }
  std::vector<pugi::xml_node> wRemover;
  bool wDados_Lidos = false;
  for (pugi::xml_node n : w.children()) {
    if (n.type() != pugi::node_element) continue;
    std::string_view k = Nome_Local(n);
    bool wModelado = true;
    if (k == "sheetPr") {
      wModelado = false;
      p.wAjustar_Pagina = Atributo_Logico(Filho(n, "pageSetUpPr"), "fitToPage", false);
    } else if (k == "sheetViews") {
      wModelado = false;
      Ler_Vista(n, p);
    } else if (k == "sheetFormatPr") {
      wModelado = false;
      Ler_Formato_Padrao(n, p);
    } else if (k == "dimension") {
      // regenerated on save
    } else if (k == "cols") {
      Ler_Colunas(n, p);
    } else if (k == "sheetData") {
      if (!wCorte) {
        Ler_Celulas(n, p, wMapa, wDatas_1904);
        n.remove_children();
      } else if (!wDados_Lidos) {
        wDados_Lidos = true;
        if (!Ler_Dados_Cortados(wTudo.substr(wCorte->wInicio, wCorte->wFim - wCorte->wInicio), *wCorte, p, wMapa,
                                wDatas_1904))
          return TStatus::Falha(QStringLiteral("A planilha \"%1\" está danificada.").arg(p.wNome));
      }
      wModelado = false;  // the empty element marks its place
    } else if (k == "mergeCells") {
      Ler_Mescladas(n, p);
    } else if (k == "conditionalFormatting") {
      p.wCondicionais.push_back(TElemento_Areas{Areas_De(n, "sqref"), Xml_Do_No(n)});
    } else if (k == "dataValidations") {
      Ler_Elementos_Areas(n, "dataValidation", "sqref", p.wValidacoes);
    } else if (k == "hyperlinks") {
      Ler_Elementos_Areas(n, "hyperlink", "ref", p.wLinks);
    } else if (k == "printOptions") {
      Ler_Opcoes_Impressao(n, p);
    } else if (k == "pageMargins") {
      Ler_Margens(n, p);
    } else if (k == "pageSetup") {
      p.wTem_Config_Pagina = true;
      for (pugi::xml_attribute a : n.attributes())
        p.wConfig_Pagina.wAtributos.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    } else if (k == "headerFooter") {
      Ler_Cabecalho_Rodape(n, p);
    } else if (k == "rowBreaks") {
      Ler_Quebras(n, p.wQuebras_Linhas);
    } else if (k == "colBreaks") {
      Ler_Quebras(n, p.wQuebras_Colunas);
    } else {
      wModelado = false;
    }
    if (wModelado) wRemover.push_back(n);
  }
  for (pugi::xml_node n : wRemover) w.remove_child(n);
  p.wEsqueleto = Xml_Do_No(d);
  return TStatus::Sucesso();
}

}  // namespace wb
