// The package written: xl/worksheets/sheetN.xml as the rows come, then xl/workbook.xml naming the
// sheets, a fixed xl/styles.xml (the default format and the date-time, date and time formats), the
// relationships and [Content_Types].xml. Texts are inline strings: a CR goes as the character reference
// &#13; (an XML parser turns a literal CR into LF, and readers of inline strings leave the escape
// _x000D_ as written); the other control characters, which XML cannot hold at all, as _xHHHH_.
#include "sql/nucleo/kv_Xlsx.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "workbook/package/wb_Zip_Escrita.h"

using namespace std::string_view_literals;

namespace {

// libdeflate's fastest level: on a console's result level 3 saves 6 % of the size for half as much
// time again, level 6 25 % for more than twice the time.
constexpr int cNivel = 1;

constexpr char cCabecalho_Folha[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
constexpr char cFim_Folha[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// cellXfs index 0 is the default format and indexes 1 to 3 apply the custom number formats 164,
// 165 and 166, which are the values of TFormato_Data and the s attributes Data writes. Custom
// format ids start at 164 because lower ids are the built-in formats; the two fills, none and
// gray125, are the pair a stylesheet starts with.
constexpr char cEstilos[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/></numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "</font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";

constexpr char cRelacoes_Raiz[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// Relacoes_Pasta appends "worksheet" or "styles" to this prefix.
constexpr char cTipo_Relacao[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Numero_Texto(int n) { return std::to_string(n); }

// Sheet i is named "Sheet" plus i and has sheetId i and r:id "rId" plus i, so Relacoes_Pasta must
// give that same id to worksheets/sheet i.xml.
std::string Pasta(int wFolhas) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<bookViews><workbookView/></bookViews><sheets>";
  for (int i = 1; i <= wFolhas; ++i)
    s += "<sheet name=\"Sheet" + Numero_Texto(i) + "\" sheetId=\"" + Numero_Texto(i) + "\" r:id=\"rId" +
         Numero_Texto(i) + "\"/>";
  return s + "</sheets></workbook>";
}

// rId1 to rIdN are the sheets and rId N+1 is the styles part; with 2 sheets, styles is rId3.
std::string Relacoes_Pasta(int wFolhas) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 1; i <= wFolhas; ++i)
    s += "<Relationship Id=\"rId" + Numero_Texto(i) + "\" Type=\"" + cTipo_Relacao +
         "worksheet\" Target=\"worksheets/sheet" + Numero_Texto(i) + ".xml\"/>";
  return s + "<Relationship Id=\"rId" + Numero_Texto(wFolhas + 1) + "\" Type=\"" + cTipo_Relacao +
         "styles\" Target=\"styles.xml\"/></Relationships>";
}

std::string Tipos_Conteudo(int wFolhas) {
  constexpr char cOffice[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"";
  s += std::string(cOffice) + "sheet.main+xml\"/>";
  s += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + std::string(cOffice) + "styles+xml\"/>";
  for (int i = 1; i <= wFolhas; ++i)
    s += "<Override PartName=\"/xl/worksheets/sheet" + Numero_Texto(i) + ".xml\" ContentType=\"" + cOffice +
         "worksheet+xml\"/>";
  return s + "</Types>";
}

// Column letters: A..Z, AA..ZZ, AAA...
std::string Letras(int wColuna) {
  std::string s;
  // Bijective base 26, with the letters prepended. Example: column 27 gives n 28, so (28-1)%26 is
  // 1 and gives B; then n becomes 1, (1-1)%26 gives A, and the result is "AB".
  for (int n = wColuna + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
  return s;
}

void Escape_Controle(std::string &b, unsigned c) {
  static const char cHex[] = "0123456789ABCDEF";
  // Four uppercase hex digits of the low 16 bits of c; for example, 0x1 gives _x0001_.
  const char e[] = {'_', 'x', cHex[(c >> 12) & 15], cHex[(c >> 8) & 15], cHex[(c >> 4) & 15], cHex[c & 15], '_'};
  b.append(e, sizeof e);
}

// The text in UTF-8, escaped for an XML element's content.
void Texto_Xml(std::string &b, QStringView s) {
  // Walks the UTF-16 units and encodes UTF-8 by hand, escaping as it goes.
  const char16_t *p = s.utf16(), *fim = p + s.size();
  while (p < fim) {
    const char16_t c = *p++;
    if (c < 0x80) {
      // Printable ASCII other than the three markup characters is copied at once, and everything
      // else goes to the switch.
      if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>') {
        b += char(c);
        continue;
      }
      switch (c) {
        case u'&':
          b.append("&amp;", 5);
          break;
        case u'<':
          b.append("&lt;", 4);
          break;
        case u'>':
          b.append("&gt;", 4);
          break;
        case u'\t':
          b += '\t';
          break;
        case u'\n':
          b += '\n';
          break;
        case u'\r':
          b.append("&#13;", 5);
          break;
        // The remaining units below 0x20 cannot appear in XML at all, even as references.
        default:
          Escape_Controle(b, c);
      }
    } else if (c < 0x800) {
      b += char(0xC0 | (c >> 6));
      b += char(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && p < fim && *p >= 0xDC00 && *p <= 0xDFFF) {
      // A high surrogate followed by a low one makes one code point. For example, D83D DE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes.
      const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
      b += char(0xF0 | (u >> 18));
      b += char(0x80 | ((u >> 12) & 0x3F));
      b += char(0x80 | ((u >> 6) & 0x3F));
      b += char(0x80 | (u & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      b.append("\xEF\xBF\xBD", 3);  // a surrogate without its pair: no character to write
    } else if (c == 0xFFFE || c == 0xFFFF) {
      Escape_Controle(b, c);  // not characters of XML either
    } else {
      // Every other BMP unit from 0x800 up takes three bytes.
      b += char(0xE0 | (c >> 12));
      b += char(0x80 | ((c >> 6) & 0x3F));
      b += char(0x80 | (c & 0x3F));
    }
  }
}

// The four characters XML counts as white space, which readers may trim at a text's ends without
// xml:space.
bool Espaco(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Bytes of UTF-8 that go into the XML as they stand.
bool Byte_Simples(unsigned char c) { return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != 0xEF; }

// A UTF-8 text escaped as Texto_Xml escapes its UTF-16 form. REQUIRES: valid UTF-8.
void Texto_Xml_Utf8(std::string &b, std::string_view s) {
  // Runs of bytes that need no change are copied with one append each. Bytes of 0x80 and above
  // stand as they are because valid UTF-8 is already the output encoding, except 0xEF, which can
  // start U+FFFE or U+FFFF.
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data()), *fim = p + s.size();
  while (p < fim) {
    const unsigned char *q = p;
    while (q < fim && Byte_Simples(*q)) ++q;
    b.append(reinterpret_cast<const char *>(p), size_t(q - p));
    if (q == fim) break;
    // This consumes the one byte that stopped the run; the 0xEF case may consume two more.
    p = q + 1;
    switch (*q) {
      case '&':
        b.append("&amp;", 5);
        break;
      case '<':
        b.append("&lt;", 4);
        break;
      case '>':
        b.append("&gt;", 4);
        break;
      case '\t':
        b += '\t';
        break;
      case '\n':
        b += '\n';
        break;
      case '\r':
        b.append("&#13;", 5);
        break;
      case 0xEF:  // U+FFFE and U+FFFF are no characters of XML
        if (fim - q >= 3 && q[1] == 0xBF && (q[2] == 0xBE || q[2] == 0xBF)) {
          // EF BF BE and EF BF BF are U+FFFE and U+FFFF: 0xFF00 | 0xBE | 0x40 gives 0xFFFE, the
          // same escape Texto_Xml writes for that unit.
          Escape_Controle(b, 0xFF00u | q[2] | 0x40u);
          p = q + 3;
        } else {
          // Any other sequence led by 0xEF is an ordinary character. Only its lead byte is written
          // here, and its continuation bytes pass in the next run.
          b += char(0xEF);
        }
        break;
      default:
        // These are the control bytes below 0x20 other than tab, LF and CR.
        Escape_Controle(b, *q);
    }
  }
}

// How many bytes of a UTF-8 text make at most 32,767 UTF-16 units, ending before a character rather
// than inside it.
size_t Corte_Utf8(std::string_view s) {
  constexpr size_t cMaximo = 32767;
  // A text of at most 32,767 bytes has at most that many UTF-16 units, so it needs no counting.
  if (s.size() <= cMaximo) return s.size();
  size_t wUnidades = 0, i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length, and only four-byte sequences take two UTF-16 units.
    // Example: 32,766 ASCII bytes and then an emoji make 32,770 bytes, and the emoji would reach
    // 32,768 units, so the cut is at 32,766.
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const size_t u = n == 4 ? 2 : 1;
    if (wUnidades + u > cMaximo) break;
    wUnidades += u;
    i += n;
  }
  // The count is kept within the text should the last lead byte claim more bytes than remain.
  return std::min(i, s.size());
}

}  // namespace

// A zero or negative row count falls back to cMaximo_Linhas.
TEscritor_Xlsx::TEscritor_Xlsx(const QString &wArquivo, int wLinhas_Por_Folha)
    : wArquivo_(wArquivo), wLinhas_Por_Folha_(wLinhas_Por_Folha < 1 ? cMaximo_Linhas : wLinhas_Por_Folha) {}

TEscritor_Xlsx::~TEscritor_Xlsx() {
  // The zip writer was given wArquivo_, so it goes first; then a QSaveFile still open is
  // cancelled, dropping its temporary file.
  wZip_.reset();
  if (wArquivo_.isOpen()) wArquivo_.cancelWriting();
}

TStatus TEscritor_Xlsx::Iniciar() {
  // unbuffered: a failed write reports the system's cause at once, where it happened
  if (!wArquivo_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return TStatus::Falha(wArquivo_.errorString(), TTipo_Erro::Arquivo);
  wZip_ = std::make_unique<wb::TGravador_Zip>(wArquivo_, cNivel);
  // Room for the 1 MiB threshold of Descarregar_Se_Cheio plus what is appended past it before the
  // next check, so appends seldom reallocate.
  wXml_.reserve((1u << 20) + (1u << 17));
  Abrir_Folha();
  return {};
}

void TEscritor_Xlsx::Abrir_Folha() {
  ++wFolhas_;
  wZip_->Iniciar(QStringLiteral("xl/worksheets/sheet%1.xml").arg(wFolhas_));
  wXml_.append(cCabecalho_Folha, sizeof cCabecalho_Folha - 1);
  // Row numbers restart at 1 in each sheet.
  wLinha_Folha_ = 0;
}

void TEscritor_Xlsx::Fechar_Folha() {
  // The open row, the footer and the flush must all reach the entry before Terminar ends it.
  Fechar_Linha();
  wXml_.append(cFim_Folha, sizeof cFim_Folha - 1);
  Descarregar();
  wZip_->Terminar();
}

void TEscritor_Xlsx::Fechar_Linha() {
  // There is no row to close before the first Nova_Linha, and a sheet without rows keeps an empty
  // sheetData.
  if (!wLinha_Aberta_) return;
  wXml_.append("</row>", 6);
  wLinha_Aberta_ = false;
  Descarregar_Se_Cheio();
}

void TEscritor_Xlsx::Descarregar() {
  if (!wXml_.empty()) wZip_->Escrever(wXml_);
  wXml_.clear();  // keeps its memory
}

bool TEscritor_Xlsx::Nova_Linha() {
  Fechar_Linha();
  // The error is checked after Fechar_Linha, whose flush may itself have failed.
  if (!wZip_->Erro().isEmpty()) return false;
  // The sheet is split when the count already equals the limit. With a limit of 2, the third call
  // ends sheet1, opens sheet2 and numbers the row 1.
  if (wLinha_Folha_ >= wLinhas_Por_Folha_) {
    Fechar_Folha();
    Abrir_Folha();
  }
  ++wLinha_Folha_;
  // The row number is formatted once per row and reused in every cell reference; 12 characters
  // hold any int.
  wTamanho_Numero_ =
      size_t(std::to_chars(wNumero_Linha_, wNumero_Linha_ + sizeof wNumero_Linha_, wLinha_Folha_).ptr - wNumero_Linha_);
  wXml_.append("<row r=\"", 8);
  wXml_.append(wNumero_Linha_, wTamanho_Numero_);
  wXml_.append("\">", 2);
  wLinha_Aberta_ = true;
  return true;
}

// <c r="B7" + the attributes + >
void TEscritor_Xlsx::Inicio_Celula(int wColuna, std::string_view wAtributos) {
  while (int(wLetras_.size()) <= wColuna) wLetras_.push_back(Letras(int(wLetras_.size())));
  wXml_.append("<c r=\"", 6);
  // wLetras_ has just grown to reach wColuna, so each column's letters are built once for the
  // whole file.
  wXml_.append(wLetras_[size_t(wColuna)]);
  wXml_.append(wNumero_Linha_, wTamanho_Numero_);
  // Each caller's attribute text starts with the quote that closes r and then opens the value.
  wXml_.append(wAtributos);
}

void TEscritor_Xlsx::Numero(int wColuna, double wValor) {
  Inicio_Celula(wColuna, "\"><v>"sv);
  char b[32];
  wXml_.append(b, size_t(std::to_chars(b, b + sizeof b, wValor).ptr - b));  // the shortest that reads back the same
  wXml_.append("</v></c>", 8);
}

void TEscritor_Xlsx::Inteiro(int wColuna, int64_t wValor) {
  Inicio_Celula(wColuna, "\"><v>"sv);
  char b[24];
  // Any int64 with its sign fits in 20 characters.
  wXml_.append(b, size_t(std::to_chars(b, b + sizeof b, wValor).ptr - b));
  wXml_.append("</v></c>", 8);
}

void TEscritor_Xlsx::Data(int wColuna, double wSerial, TFormato_Data wFormato) {
  // Entry 0 is never used, so the enum values 1 to 3 index this table directly and equal the s
  // attribute.
  static constexpr std::string_view cAtributos[] = {{}, "\" s=\"1\"><v>"sv, "\" s=\"2\"><v>"sv, "\" s=\"3\"><v>"sv};
  Inicio_Celula(wColuna, cAtributos[wFormato]);
  char b[32];
  wXml_.append(b, size_t(std::to_chars(b, b + sizeof b, wSerial).ptr - b));
  wXml_.append("</v></c>", 8);
}

void TEscritor_Xlsx::Booleano(int wColuna, bool wValor) {
  Inicio_Celula(wColuna, "\" t=\"b\"><v>"sv);
  // Both strings are 9 characters long.
  wXml_.append(wValor ? "1</v></c>" : "0</v></c>", 9);
}

// Blanks at either end are kept only where the text says so.
void TEscritor_Xlsx::Inicio_Texto(int wColuna, bool wPreservar) {
  if (wPreservar)
    Inicio_Celula(wColuna, "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"sv);
  else
    Inicio_Celula(wColuna, "\" t=\"inlineStr\"><is><t>"sv);
}

void TEscritor_Xlsx::Texto(int wColuna, QStringView wValor) {
  // An empty text gets a plain, empty t element.
  Inicio_Texto(wColuna, !wValor.isEmpty() && (Espaco(wValor.front().unicode()) || Espaco(wValor.back().unicode())));
  Texto_Xml(wXml_, wValor);
  wXml_.append("</t></is></c>", 13);
  Descarregar_Se_Cheio();  // a long text does not wait for its row's end
}

bool TEscritor_Xlsx::Texto_Utf8(int wColuna, std::string_view wValor) {
  const size_t n = Corte_Utf8(wValor);
  const std::string_view t = wValor.substr(0, n);
  // Each end is checked as a single byte: a byte of a multibyte sequence is at least 0x80 and so
  // is never one of the white-space characters.
  Inicio_Texto(wColuna, !t.empty() && (Espaco(char16_t(t.front())) || Espaco(char16_t(t.back()))));
  Texto_Xml_Utf8(wXml_, t);
  wXml_.append("</t></is></c>", 13);
  Descarregar_Se_Cheio();
  return n < wValor.size();
}

TStatus TEscritor_Xlsx::Gravar() {
  // The last sheet is closed first, so wFolhas_ is final for the parts that list the sheets.
  Fechar_Folha();
  auto Parte = [&](const char *wCaminho, const std::string &wDados) {
    // Once a step fails, the rest of that part is skipped; the zip writer keeps the error, which
    // is read once after Fechar.
    if (wZip_->Iniciar(QString::fromLatin1(wCaminho)) && wZip_->Escrever(wDados)) wZip_->Terminar();
  };
  Parte("xl/workbook.xml", Pasta(wFolhas_));
  Parte("xl/_rels/workbook.xml.rels", Relacoes_Pasta(wFolhas_));
  Parte("xl/styles.xml", cEstilos);
  Parte("_rels/.rels", cRelacoes_Raiz);
  Parte("[Content_Types].xml", Tipos_Conteudo(wFolhas_));
  wZip_->Fechar();
  const QString wErro = wZip_->Erro();
  // The zip writer is finished and released before the file is renamed or dropped.
  wZip_.reset();
  if (!wErro.isEmpty()) {
    // On any write error the temporary file is discarded and the target stays as it was.
    wArquivo_.cancelWriting();
    return TStatus::Falha(wErro, TTipo_Erro::Arquivo);
  }
  // commit closes the temporary file and renames it over the target; a failure there is reported
  // with the file's own error text.
  if (!wArquivo_.commit()) return TStatus::Falha(wArquivo_.errorString(), TTipo_Erro::Arquivo);
  return {};
}
