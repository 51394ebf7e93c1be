// PDF 1.4 written directly: page contents in a y-down space (one flip at the top of each page), the
// painter's transform applied to coordinates here, clips as q/Q groups re-emitted only when the clip
// changes, fill and stroke state emitted only when it changes. Fonts and the resource dictionary are
// written at the end, when every glyph used is known.
#include "workbook/render/wb_Escritor_Pdf.h"

#include <libdeflate.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QTextItem>
#include <QThreadPool>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace wb::render {

namespace {

// Reads a big-endian 16-bit value at byte i, as TrueType tables store it. Any read that would pass
// the end gives 0, so a short or damaged table yields zeros instead of reading out of bounds.
quint16 U16(const QByteArray &b, qsizetype i) {
  if (i < 0 || i + 2 > b.size()) return 0;
  return quint16((uchar(b[i]) << 8) | uchar(b[i + 1]));
}
// Two big-endian halves. A read past the end gives zeros in the missing half.
quint32 U32(const QByteArray &b, qsizetype i) { return (quint32(U16(b, i)) << 16) | U16(b, i + 2); }
// Appends v big-endian, high byte first, the order the font file's header and directory need.
void Por_U16(QByteArray &b, quint16 v) {
  b += char(v >> 8);
  b += char(v & 0xFF);
}
void Por_U32(QByteArray &b, quint32 v) {
  Por_U16(b, quint16(v >> 16));
  Por_U16(b, quint16(v & 0xFFFF));
}

// Appends v in decimal with no padding or blank; 24 characters hold any long long with its sign.
template <class B>
void Inteiro(B &b, long long v) {
  char s[24];
  auto r = std::to_chars(s, s + sizeof s, v);
  b.append(s, r.ptr - s);
}

// Appends the low 16 bits of v as exactly four uppercase hex digits, zero-padded: 0xE9 gives
// "00E9".
template <class B>
void Hex4(B &b, quint32 v) {
  static const char h[] = "0123456789ABCDEF";
  char s[4] = {h[(v >> 12) & 15], h[(v >> 8) & 15], h[(v >> 4) & 15], h[v & 15]};
  b.append(s, 4);
}

// Writes v with at most three decimals and a blank after it at p (26 characters at most); answers the end.
char *Escrever_Numero(char *p, double v) {
  // NaN and infinities would make invalid content-stream numbers, so they are written as 0.
  if (!std::isfinite(v)) v = 0;
  const double wMil = v * 1000;
  // std::llround, without its call where the fraction is exact (below 2^52)
  long long k;
  if (std::fabs(wMil) < 4503599627370496.0) {
    k = static_cast<long long>(wMil);
    const double d = wMil - double(k);
    // Rounds half away from zero: 2.0625 gives 2062.5, so k = 2062 and d = 0.5, which makes k
    // 2063.
    if (d >= 0.5)
      ++k;
    else if (d <= -0.5)
      --k;
  } else {
    k = std::llround(wMil);
  }
  // The sign is written once and the magnitude used from here on, so k / 1000 and k % 1000 are
  // never negative.
  if (k < 0) {
    *p++ = '-';
    k = -k;
  }
  // The whole part: 2063 / 1000 gives "2". A value such as -0.0004 rounds to k = 0 and prints as
  // "0 " with no sign.
  p = std::to_chars(p, p + 20, k / 1000).ptr;
  // the thousandths from a table: ".125", ".5", nothing for none
  static constexpr struct TFracoes {
    char Texto[1000][4] = {};
    unsigned char Tamanho[1000] = {};
    constexpr TFracoes() {
      for (int f = 1; f < 1000; ++f) {
        Texto[f][0] = '.';
        Texto[f][1] = char('0' + f / 100);
        Texto[f][2] = char('0' + f / 10 % 10);
        Texto[f][3] = char('0' + f % 10);
        int n = 4;
        while (Texto[f][n - 1] == '0') --n;
        Tamanho[f] = static_cast<unsigned char>(n);
      }
    }
  } cFracoes;
  // Always copies four bytes but advances only by the trimmed length: 63 gives ".063", 500 gives
  // ".5", 0 advances nothing. So 2063 ends as "2.063 ".
  const int f = int(k % 1000);
  std::memcpy(p, cFracoes.Texto[f], 4);
  p += cFracoes.Tamanho[f];
  *p++ = ' ';
  return p;
}

// Copies a string literal without its terminating zero and returns the end. No bounds are checked;
// the caller must have room.
template <size_t N>
char *Copiar(char *p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + N - 1;
}

// Writes one glyph id as four hex digits, the two-byte code that Identity-H text strings use.
char *Hex4_Em(char *p, quint32 v) {
  static const char h[] = "0123456789ABCDEF";
  p[0] = h[(v >> 12) & 15];
  p[1] = h[(v >> 8) & 15];
  p[2] = h[(v >> 4) & 15];
  p[3] = h[v & 15];
  return p + 4;
}

// One hex quad per UTF-16 unit. Characters outside the BMP already arrive as surrogate pairs: "é"
// gives <FEFF00E9>.
QByteArray Texto_Pdf(const QString &s) {  // UTF-16BE with its byte-order mark, as a hex string
  QByteArray b("<FEFF");
  for (QChar c : s) Hex4(b, c.unicode());
  return b + '>';
}

// A zlib stream at libdeflate's fastest level: about twice zlib's level 1, as small. Each thread keeps its
// own compressor (libdeflate's are not shared).
QByteArray Comprimir(const char *d, size_t wTamanho) {
  struct TLiberar {
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
  };
  // Allocated on a thread's first call and freed when that thread ends. Compression then runs in
  // parallel on pool threads with no locking.
  thread_local std::unique_ptr<libdeflate_compressor, TLiberar> c(libdeflate_alloc_compressor(1));
  if (!c) return {};
  // The worst-case output size, so a single compress call always fits.
  const size_t n = libdeflate_zlib_compress_bound(c.get(), wTamanho);
  QByteArray r(qsizetype(n), Qt::Uninitialized);
  const size_t k = libdeflate_zlib_compress(c.get(), d, wTamanho, r.data(), n);
  // Zero means failure. Every caller treats an empty result as "write the data raw, without
  // /FlateDecode".
  if (k == 0) return {};
  r.truncate(qsizetype(k));
  return r;
}

// A TrueType file holding only the glyphs in wUsados (and the components they are made of); glyph ids
// stay as they are, unused ones become empty. Empty when the font has no TrueType outlines.
QByteArray Subconjunto_TrueType(const QHash<QByteArray, QByteArray> &f, std::vector<bool> wUsados) {
  // Missing tables come back empty. CFF fonts have no glyf or loca, so they yield an empty subset.
  QByteArray head = f.value("head"), maxp = f.value("maxp"), loca = f.value("loca"), glyf = f.value("glyf"),
             hhea = f.value("hhea"), hmtx = f.value("hmtx");
  // head must reach byte 54, which covers indexToLocFormat at offset 50.
  if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty() || hhea.isEmpty() || hmtx.isEmpty())
    return {};
  // maxp's numGlyphs at offset 4; loca holds n + 1 offsets.
  const int n = U16(maxp, 4);
  // indexToLocFormat: 1 means 32-bit loca offsets; 0 means 16-bit offsets stored halved.
  const bool wLongo = U16(head, 50) == 1;
  // The start of glyph g in glyf. Short offsets are doubled: a stored 12 means byte 24.
  auto wInicio = [&](int g) -> qsizetype {
    return wLongo ? qsizetype(U32(loca, g * 4)) : qsizetype(U16(loca, g * 2)) * 2;
  };
  // A loca too short for n + 1 entries makes the font unusable, and nothing is embedded.
  if (loca.size() < (wLongo ? 4 : 2) * (n + 1)) return {};
  // wUsados may be shorter than n (only glyphs seen so far) or longer. It is sized to exactly n.
  // Glyph 0, the missing-glyph outline, is always kept.
  wUsados.resize(size_t(n), false);
  if (n > 0) wUsados[0] = true;
  // composite glyphs pull in their components
  std::vector<int> wPendentes;
  for (int g = 0; g < n; ++g)
    if (wUsados[size_t(g)]) wPendentes.push_back(g);
  while (!wPendentes.empty()) {
    const int g = wPendentes.back();
    wPendentes.pop_back();
    const qsizetype a = wInicio(g), b = wInicio(g + 1);
    // A negative numberOfContours marks a composite glyph. Simple glyphs, empty ones (fewer than
    // 10 bytes of header) and entries past glyf's end pull in nothing.
    if (b - a < 10 || b > glyf.size() || qint16(U16(glyf, a)) >= 0) continue;
    qsizetype p = a + 10;
    // Walks the component records after the 10-byte glyph header. The 1000 cap bounds the loop on
    // a malformed glyph.
    for (int wLimite = 0; wLimite < 1000 && p + 4 <= b; ++wLimite) {
      const quint16 wFlags = U16(glyf, p), c = U16(glyf, p + 2);
      if (c < n && !wUsados[c]) {
        wUsados[c] = true;
        wPendentes.push_back(c);
      }
      // A record is flags and glyph index (4 bytes), then its arguments: words with flag 1, bytes
      // otherwise. Then an optional scale: 2 bytes (flag 8), x and y (0x40, 4 bytes) or a 2×2
      // matrix (0x80, 8 bytes).
      p += 4 + ((wFlags & 1) ? 4 : 2) + ((wFlags & 8) ? 2 : (wFlags & 0x40) ? 4 : (wFlags & 0x80) ? 8 : 0);
      // Flag 0x20 means another component follows.
      if (!(wFlags & 0x20)) break;
    }
  }
  // Rebuilds glyf and a long-format loca. Unused glyphs get two equal offsets, that is zero
  // length, so every glyph id keeps its number.
  QByteArray wGlyf, wLoca;
  for (int g = 0; g < n; ++g) {
    // Entry g is the glyph's start in the new glyf. Each kept glyph is padded to 4 bytes, so every
    // offset stays 4-aligned.
    Por_U32(wLoca, quint32(wGlyf.size()));
    const qsizetype a = wInicio(g), b = std::min(wInicio(g + 1), glyf.size());
    if (wUsados[size_t(g)] && b > a && a >= 0) {
      wGlyf.append(glyf.constData() + a, b - a);
      while (wGlyf.size() % 4) wGlyf += '\0';
    }
  }
  Por_U32(wLoca, quint32(wGlyf.size()));
  // The new loca is long, so head's indexToLocFormat is set to 1.
  head[50] = 0;
  head[51] = 1;  // long offsets
  // Bytes 8–11 of head are checkSumAdjustment. They are zeroed, so the checksum below is summed
  // over zeros there.
  head[8] = head[9] = head[10] = head[11] = 0;
  struct TTabela {
    const char *Nome;
    QByteArray Dados;
  };
  // Listed in ascending tag order, which the sfnt table directory requires. cvt, fpgm and prep are
  // kept when the font has them, for hinting.
  std::vector<TTabela> t = {{"cvt ", f.value("cvt ")},
                            {"fpgm", f.value("fpgm")},
                            {"glyf", wGlyf},
                            {"head", head},
                            {"hhea", hhea},
                            {"hmtx", hmtx},
                            {"loca", wLoca},
                            {"maxp", maxp},
                            {"prep", f.value("prep")}};
  // Absent optional tables get no directory entry.
  t.erase(std::remove_if(t.begin(), t.end(), [](const TTabela &k) { return k.Dados.isEmpty(); }), t.end());
  QByteArray r;
  // Header fields for k tables: e = floor(log2 k), searchRange = 16·2^e, rangeShift = 16k −
  // searchRange. With 9 tables: e = 3, 128 and 16.
  const quint16 k = quint16(t.size());
  quint16 e = 0;
  while ((2u << e) <= k) ++e;
  Por_U32(r, 0x00010000);
  Por_U16(r, k);
  Por_U16(r, quint16(16u << e));
  Por_U16(r, e);
  Por_U16(r, quint16(k * 16 - (16u << e)));
  // Table data starts after the 12-byte header and the 16-byte directory records. Each table
  // starts 4-aligned.
  qsizetype wPos = 12 + 16 * k;
  for (const TTabela &x : t) {
    // Table checksum: the sum of big-endian 32-bit words, with the last word zero-padded, wrapping
    // modulo 2^32.
    quint32 s = 0;
    for (qsizetype i = 0; i < x.Dados.size(); i += 4) {
      quint32 v = 0;
      for (int j = 0; j < 4; ++j) v = (v << 8) | (i + j < x.Dados.size() ? uchar(x.Dados[i + j]) : 0);
      s += v;
    }
    r.append(x.Nome, 4);
    Por_U32(r, s);
    Por_U32(r, quint32(wPos));
    Por_U32(r, quint32(x.Dados.size()));
    wPos += (x.Dados.size() + 3) / 4 * 4;
  }
  // The data follow in directory order, each padded to 4 bytes, matching the offsets computed
  // above.
  for (const TTabela &x : t) {
    r += x.Dados;
    while (r.size() % 4) r += '\0';
  }
  return r;
}

}  // namespace

// One per font key (family, style, weight, slant), shared by every size of that font. It gathers
// the glyphs used across all pages for the subset and the widths array written at the end.
struct TEscritor_Pdf::TFonte {
  QRawFont Bruta;      // at a pixel size of its units per em: advances in font units
  QString Nome;        // PostScript-like name without blanks
  // Gives the subset tag in Gravar_Fonte. Absorver renumbers it when it adopts a part's font.
  int Numero = 0;      // order of first use (the subset's tag)
  QString Chave;       // family, style, weight and slant
  // Derived only from Chave, so pages drawn by separate part writers name a font identically. That
  // lets the merged file share one resources dictionary.
  QByteArray Recurso;  // its name in the page resources, the same in every writer
  // what the file needs of the font, read at once: a part's fonts end with its thread
  QHash<QByteArray, QByteArray> Tabelas;
  int Unidades = 1000;
  double Mil_Por_Unidade = 1;  // 1000 / the raw font's units per em
  double Ascendente = 0, Descendente = 0, Capital = 0;
  bool Italico = false;
  bool Embutivel = false;
  // Indexed by glyph id and grown as higher ids appear. It tells the subsetter which outlines to
  // keep.
  std::vector<bool> Usados;
  // Glyph id to the text it was drawn for, first occurrence only. It feeds the ToUnicode map, so
  // text copied from the PDF reads correctly.
  QHash<quint32, QString> Unicode;
  std::vector<double> Larguras;  // by glyph, in thousandths of the em
};

// Font tables cached by font key and shared, through a shared_ptr, between the main writer and its
// parts, so each font's tables are read once. The mutex guards the hash because parts draw on
// other threads.
struct TEscritor_Pdf::TTabelas_Lidas {
  std::mutex Trava;
  QHash<QString, QHash<QByteArray, QByteArray>> Por_Chave;

  // What the file needs of font f (key wChave): its tables, read from the font the first time.
  QHash<QByteArray, QByteArray> De(const QString &wChave, const QRawFont &f) {
    // The lock is held across the read too, so two threads asking for the same new key do not both
    // insert.
    std::lock_guard<std::mutex> g(Trava);
    auto it = Por_Chave.constFind(wChave);
    if (it != Por_Chave.constEnd()) return *it;
    QHash<QByteArray, QByteArray> t;
    for (const char *k : {"head", "maxp", "loca", "glyf", "hhea", "hmtx", "cvt ", "fpgm", "prep"})
      t.insert(k, f.fontTable(k));
    Por_Chave.insert(wChave, t);
    return t;
  }
};

// The QPaintEngine behind the writer. QPainter calls land here, the current painter state is read,
// and PDF operators are appended to the writer's page content in device coordinates.
class TMotor_Pdf : public QPaintEngine {
 public:
  static constexpr Type cTipo = Type(QPaintEngine::User + 17);  // tells this engine from any other
  // Declaring every feature makes QPainter pass calls here instead of emulating them.
  explicit TMotor_Pdf(TEscritor_Pdf &e) : QPaintEngine(QPaintEngine::AllFeatures), E(e) {}
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return cTipo; }
  TEscritor_Pdf &Escritor() const { return E; }
  // State is never tracked here. Each draw call reads the current pen, brush, transform and clip
  // afresh from state and the painter.
  void updateState(const QPaintEngineState &) override {}

  // Each rectangle is painted separately, with the fill/stroke operator chosen by pen and brush: B
  // both, f fill, S stroke.
  void drawRects(const QRectF *r, int n) override {
    const QTransform &m = state->transform();
    const bool wPreencher = Preenche(), wTracar = Traca();
    if (!wPreencher && !wTracar) return;
    E.Recorte(painter());
    if (wPreencher) E.Cor_Preenchimento(state->brush().color());
    if (wTracar) Preparar_Traco();
    for (int i = 0; i < n; ++i) {
      // Translation and scale keep a rectangle axis-aligned, so "re" suffices. Rotation or shear
      // turns it into a closed four-point polygon.
      if (m.type() <= QTransform::TxScale) {
        const QRectF k = m.mapRect(r[i]);
        E.Numero(k.x());
        E.Numero(k.y());
        E.Numero(k.width());
        E.Numero(k.height());
        E.wConteudo += "re ";
      } else {
        Poligono(m.map(QPolygonF(r[i])), true);
      }
      // Stroking never changes the path here, so the operator is appended once per rectangle after
      // its path.
      E.wConteudo += wPreencher && wTracar ? "B\n" : wPreencher ? "f\n" : "S\n";
    }
  }
  // One move-line-stroke per segment. A line without a visible pen draws nothing, since lines are
  // never filled.
  void drawLines(const QLineF *l, int n) override {
    if (!Traca()) return;
    E.Recorte(painter());
    Preparar_Traco();
    const QTransform &m = state->transform();
    for (int i = 0; i < n; ++i) {
      E.Ponto(m.map(l[i].p1()));
      E.wConteudo += "m ";
      E.Ponto(m.map(l[i].p2()));
      E.wConteudo += "l S\n";
    }
  }
  // Fewer than two points make no drawable shape. PolylineMode is never filled and never closed.
  void drawPolygon(const QPointF *p, int n, PolygonDrawMode wModo) override {
    if (n < 2) return;
    const bool wPreencher = wModo != PolylineMode && Preenche(), wTracar = Traca();
    if (!wPreencher && !wTracar) return;
    E.Recorte(painter());
    if (wPreencher) E.Cor_Preenchimento(state->brush().color());
    if (wTracar) Preparar_Traco();
    // The points are mapped here, because the content stream carries device coordinates, not
    // painter ones.
    Poligono(state->transform().map(QPolygonF(QList<QPointF>(p, p + n))), wModo != PolylineMode);
    const bool wPar = wModo == OddEvenMode;
    E.wConteudo += wPreencher && wTracar ? (wPar ? "B*\n" : "B\n") : wPreencher ? (wPar ? "f*\n" : "f\n") : "S\n";
  }
  // Qt stores a cubic as a CurveToElement followed by two CurveToDataElements. The three points
  // make one PDF "c". Every other element becomes a move (m) or a line (l).
  void drawPath(const QPainterPath &wCaminho) override {
    const bool wPreencher = Preenche(), wTracar = Traca();
    if ((!wPreencher && !wTracar) || wCaminho.isEmpty()) return;
    E.Recorte(painter());
    if (wPreencher) E.Cor_Preenchimento(state->brush().color());
    if (wTracar) Preparar_Traco();
    const QTransform &m = state->transform();
    for (int i = 0; i < wCaminho.elementCount(); ++i) {
      const QPainterPath::Element &e = wCaminho.elementAt(i);
      // A curve missing its two data elements falls through and is written as a line to its
      // control point.
      if (e.type == QPainterPath::CurveToElement && i + 2 < wCaminho.elementCount()) {
        E.Ponto(m.map(QPointF(e)));
        E.Ponto(m.map(QPointF(wCaminho.elementAt(i + 1))));
        E.Ponto(m.map(QPointF(wCaminho.elementAt(i + 2))));
        E.wConteudo += "c ";
        i += 2;
        continue;
      }
      E.Ponto(m.map(QPointF(e)));
      E.wConteudo += e.type == QPainterPath::MoveToElement ? "m " : "l ";
    }
    const bool wPar = wCaminho.fillRule() == Qt::OddEvenFill;
    E.wConteudo += wPreencher && wTracar ? (wPar ? "B*\n" : "B\n") : wPreencher ? (wPar ? "f*\n" : "f\n") : "S\n";
  }
  // Pixmaps are converted to images and share the image path and its cache.
  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }
  // Each image becomes an image XObject, drawn by mapping PDF's unit image square onto r through
  // the painter transform, inside q/Q so the cm does not leak.
  void drawImage(const QRectF &r, const QImage &wImagem, const QRectF &sr, Qt::ImageConversionFlags) override {
    if (wImagem.isNull()) return;
    // Only the source rectangle sr is embedded. A copy is made when sr is not the whole image, so
    // a sprite cut from a larger image is cached and embedded as its own object.
    const QImage i = sr == QRectF(wImagem.rect()) ? wImagem : wImagem.copy(sr.toAlignedRect());
    const int k = E.Imagem_De(i);
    if (k < 0) return;
    E.Recorte(painter());
    // Maps the unit square onto r with y flipped. (0,0) goes to r's bottom-left and (0,1) to its
    // top, because image rows run top-down from y = 1 while the page is y-down. Then the painter
    // transform is applied.
    const QTransform m = QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * state->transform();
    E.wConteudo += "q ";
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) E.Numero(v);
    E.wConteudo += "cm /Im";
    Inteiro(E.wConteudo, k);
    E.wConteudo += " Do Q\n";
  }
  // The fast path writes the run as real text in an embedded font. Any run the font cannot express
  // exactly falls back to Qt's outline drawing.
  void drawTextItem(const QPointF &p, const QTextItem &ti) override {
    const QString t = ti.text();
    QFont f = ti.font();
    QRawFont r = QRawFont::fromFont(f);
    bool ok = r.isValid() && !t.isEmpty();
    // Every character must pass Glifo_Proprio, or the whole run goes to outlines.
    for (QChar c : t)
      if (!Glifo_Proprio(c.unicode())) ok = false;
    QList<quint32> g;
    if (ok) {
      // The device is 72 dpi, so a point size serves as the pixel size: a 10-pt font gives glyphs
      // 10 units tall.
      r.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF());
      g = r.glyphIndexesForString(t);
      // One glyph per UTF-16 unit keeps the glyph-to-text pairing one-to-one. Surrogate pairs,
      // ligatures or glyph 0 (missing) break it and force outlines.
      ok = g.size() == t.size() && !g.contains(0u);
    }
    std::vector<double> x;
    if (ok) {
      // Positions are running sums of the design advances: advances 5 and 6 give x = 0, 5.
      QList<QPointF> a = r.advancesForGlyphIndexes(g, QRawFont::UseDesignMetrics);
      double s = 0;
      for (const QPointF &k : a) {
        x.push_back(s);
        s += k.x();
      }
      ok = E.Texto_Em(painter(), state->transform(), state->pen().color(), r, p, g.constData(), x.data(), int(g.size()),
                      t);
    }
    if (!ok) QPaintEngine::drawTextItem(p, ti);  // outlines as paths
  }

 private:
  // A transparent brush or pen counts as none, so invisible shapes emit nothing. Alpha above zero
  // is otherwise ignored; colours are written opaque.
  bool Preenche() const { return state->brush().style() != Qt::NoBrush && state->brush().color().alpha() > 0; }
  bool Traca() const { return state->pen().style() != Qt::NoPen && state->pen().color().alpha() > 0; }
  void Preparar_Traco() {
    const QPen &p = state->pen();
    E.Cor_Traco(p.color());
    const QTransform &m = state->transform();
    // Non-cosmetic pens scale with the transform's area factor: a uniform scale of 2 has
    // determinant 4, so a 0.5-wide pen strokes 1 unit. Cosmetic pens keep their width.
    const double s = p.isCosmetic() ? 1 : std::sqrt(std::fabs(m.determinant()));
    const double w = p.widthF() * s;
    std::vector<double> d;
    if (p.style() != Qt::SolidLine) {
      // Qt dash patterns are in pen widths. A hairline uses 1, so the dashes do not collapse to
      // zero.
      const double u = w < 0.001 ? 1 : w;
      for (qreal k : p.dashPattern()) d.push_back(k * u);
    }
    // PDF line cap codes: 0 butt, 1 round, 2 projecting square.
    E.Traco(w, d, p.capStyle() == Qt::SquareCap ? 2 : p.capStyle() == Qt::RoundCap ? 1 : 0);
  }
  // Points must already be in device coordinates. Closing adds "h" before the paint operator.
  void Poligono(const QPolygonF &p, bool wFechar) {
    for (int i = 0; i < p.size(); ++i) {
      E.Ponto(p[i]);
      E.wConteudo += i == 0 ? "m " : "l ";
    }
    if (wFechar) E.wConteudo += "h ";
  }

  TEscritor_Pdf &E;
};

// Objects 1–3 are numbered first so every page can name its parent (2) and resources (3) before
// they are written at the end. The buffer starts at 1 MiB to limit regrowth.
TEscritor_Pdf::TEscritor_Pdf()
    : wMotor(std::make_unique<TMotor_Pdf>(*this)), wTabelas(std::make_shared<TTabelas_Lidas>()) {
  wArquivo.reserve(1 << 20);
  wArquivo += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  Novo_Objeto();                  // 1: catalogue
  wRaiz_Paginas = Novo_Objeto();  // 2: page tree
  wRecursos = Novo_Objeto();      // 3: resources
}

// A part draws pages on another thread for Absorver to collect. It shares the main writer's table
// cache so fonts are not read again.
TEscritor_Pdf::TEscritor_Pdf(TParte p) : TEscritor_Pdf() {
  wParte = true;
  if (p.Principal) wTabelas = p.Principal->wTabelas;
}

TEscritor_Pdf::~TEscritor_Pdf() = default;

// Must run on the part's own thread before Absorver. After it, the part's fonts keep only their
// tables, widths and used glyphs.
void TEscritor_Pdf::Terminar_Parte() {
  Fechar_Pagina();
  // the raw fonts belong to this thread's font cache: let go of them here
  wFontes_Vistas.clear();
  for (auto &f : wFontes) f->Bruta = QRawFont();
}

// Moves a finished part's pages and fonts into this writer, in order, after pages already written.
// The part's own file is not carried over, so a part holding image objects or an open page is
// refused, returning false.
bool TEscritor_Pdf::Absorver(TEscritor_Pdf &p) {
  if (!p.wParte || !p.wImagens.empty() || p.wPagina_Aberta) return false;
  for (const TPagina_Pronta &k : p.wProntas) {
    const int c = Novo_Objeto(), g = Novo_Objeto();
    Iniciar_Objeto(g);
    wArquivo += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    // Numero writes into wConteudo. The page content is swapped out so the buffer can format the
    // MediaBox, then swapped back.
    std::string m;
    std::swap(m, wConteudo);
    Numero(k.Tamanho.width());
    Numero(k.Tamanho.height());
    wArquivo.append(wConteudo.data(), qsizetype(wConteudo.size()));
    std::swap(m, wConteudo);
    wArquivo += "] /Resources 3 0 R /Contents ";
    Inteiro(wArquivo, c);
    wArquivo += " 0 R >>\nendobj\n";
    wPaginas.push_back(g);
    // A page whose compression failed is written raw.
    if (k.Comprimida.isEmpty())
      Escrever_Fluxo(c, k.Crua, {}, false);
    else
      Escrever_Fluxo(c, k.Comprimida, {}, true);
  }
  p.wProntas.clear();
  // Fonts merge by key. A new key is adopted and numbered after this writer's fonts. A known one
  // gains the part's used glyphs, their widths and their texts; entries it already has stay.
  for (auto &f : p.wFontes) {
    TFonte *&m = wFontes_Por_Nome[f->Chave];
    if (!m) {
      f->Numero = int(wFontes.size()) + 1;
      m = f.get();
      wFontes.push_back(std::move(f));
      continue;
    }
    // The longer glyph list wins, so glyph ids from either writer stay valid indexes.
    if (m->Usados.size() < f->Usados.size()) {
      m->Usados.resize(f->Usados.size(), false);
      m->Larguras.resize(f->Usados.size(), 0);
    }
    for (size_t g = 0; g < f->Usados.size(); ++g)
      if (f->Usados[g] && !m->Usados[g]) {
        m->Usados[g] = true;
        m->Larguras[g] = f->Larguras[g];
      }
    for (auto it = f->Unicode.cbegin(); it != f->Unicode.cend(); ++it)
      if (!m->Unicode.contains(it.key())) m->Unicode.insert(it.key(), it.value());
  }
  p.wFontes.clear();
  p.wFontes_Por_Nome.clear();
  p.wFontes_Vistas.clear();
  return true;
}

QPaintEngine *TEscritor_Pdf::paintEngine() const { return wMotor.get(); }

// Rendering code uses this to reach PDF-only calls such as Texto, Cortar or Fixar_Recorte. It
// returns null for any painter not drawing into a writer.
TEscritor_Pdf *TEscritor_Pdf::De(QPainter &p) {
  QPaintEngine *e = p.paintEngine();
  return e && e->type() == TMotor_Pdf::cTipo ? &static_cast<TMotor_Pdf *>(e)->Escritor() : nullptr;
}

// Reports a 72 dpi device the size of the current page, so one device unit is one point.
int TEscritor_Pdf::metric(PaintDeviceMetric m) const {
  switch (m) {
    case PdmWidth:
      return int(std::lround(wTamanho.width()));
    case PdmHeight:
      return int(std::lround(wTamanho.height()));
    case PdmWidthMM:
      // Points to millimetres: 595.28 pt × 25.4 / 72 gives 210 mm.
      return int(std::lround(wTamanho.width() * 25.4 / 72));
    case PdmHeightMM:
      return int(std::lround(wTamanho.height() * 25.4 / 72));
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 72;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return 0;
  }
}

// Object numbers are 1-based and equal the vector's size after the push. The offset stays -1 until
// Iniciar_Objeto writes the object.
int TEscritor_Pdf::Novo_Objeto() {
  wPosicoes.push_back(-1);
  return int(wPosicoes.size());
}

// Records the byte offset of "n 0 obj" for the cross-reference table, which Gravar_Referencias
// reads back.
void TEscritor_Pdf::Iniciar_Objeto(int n) {
  wPosicoes[size_t(n - 1)] = wArquivo.size();
  Inteiro(wArquivo, n);
  wArquivo += " 0 obj\n";
}

// When compression fails or is not asked for, the raw bytes are written with no filter, so /Filter
// only ever describes compressed data.
void TEscritor_Pdf::Fluxo(int n, const QByteArray &d, const QByteArray &wDicionario, bool wComprimir) {
  QByteArray z;
  if (wComprimir) z = Comprimir(d.constData(), size_t(d.size()));
  Escrever_Fluxo(n, wComprimir && !z.isEmpty() ? z : d, wDicionario, wComprimir && !z.isEmpty());
}

// /Length is the byte count of x as written, compressed or not. wDicionario is appended inside the
// same dictionary and must start with a blank.
void TEscritor_Pdf::Escrever_Fluxo(int n, const QByteArray &x, const QByteArray &wDicionario, bool c) {
  Iniciar_Objeto(n);
  wArquivo += "<< /Length ";
  Inteiro(wArquivo, x.size());
  if (c) wArquivo += " /Filter /FlateDecode";
  wArquivo += wDicionario;
  wArquivo += " >>\nstream\n";
  wArquivo += x;
  wArquivo += "\nendstream\nendobj\n";
}

// Formats into a stack buffer: at most 26 characters, per Escrever_Numero.
void TEscritor_Pdf::Numero(double v) {
  char b[32];
  wConteudo.append(b, size_t(Escrever_Numero(b, v) - b));
}

void TEscritor_Pdf::Ponto(QPointF p) {
  Numero(p.x());
  Numero(p.y());
}

// Any open page is finished first. The new content stream opens with a y-flip so drawing
// coordinates match Qt's y-down page: with height 842, (0,0) lands at the PDF page's top-left.
void TEscritor_Pdf::Nova_Pagina(QSizeF t) {
  Fechar_Pagina();
  wTamanho = t;
  wPagina_Aberta = true;
  wConteudo.clear();
  wConteudo += "1 0 0 -1 0 ";
  Numero(t.height());
  wConteudo += "cm\n";
  // A new content stream starts from the default graphics state, so every cached clip, colour,
  // stroke and text state is forgotten and will be emitted again.
  wCom_Recorte = false;
  wEm_Texto = false;
  wFonte_Texto = nullptr;
  wTem_Preenchimento = wTem_Traco_Cor = wTem_Traco = false;
}

// Closes the text object and any clip group so q/Q and BT/ET are balanced in each stream.
void TEscritor_Pdf::Fechar_Pagina() {
  if (!wPagina_Aberta) return;
  Fechar_Texto();
  wPagina_Aberta = false;
  if (wCom_Recorte) wConteudo += "Q\n";
  if (wParte) {  // kept for the writer that absorbs this one
    // Compressed at once on the part's thread. Crua holds raw bytes only when compression failed.
    wProntas.push_back({wTamanho, Comprimir(wConteudo.data(), wConteudo.size()), {}});
    if (wProntas.back().Comprimida.isEmpty())
      wProntas.back().Crua = QByteArray(wConteudo.data(), qsizetype(wConteudo.size()));
    wConteudo.clear();
    return;
  }
  // The content object is numbered before its page, so each page can cite it. The page object is
  // written now, and its content when compression ends.
  const int c = Novo_Objeto(), p = Novo_Objeto();
  Iniciar_Objeto(p);
  wArquivo += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  // The content is moved out, and wConteudo is borrowed to format the MediaBox numbers, then
  // cleared.
  std::string m;
  std::swap(m, wConteudo);
  Numero(wTamanho.width());
  Numero(wTamanho.height());
  wArquivo.append(wConteudo.data(), qsizetype(wConteudo.size()));
  wConteudo.clear();
  wArquivo += "] /Resources 3 0 R /Contents ";
  Inteiro(wArquivo, c);
  wArquivo += " 0 R >>\nendobj\n";
  wPaginas.push_back(p);
  // pages are deflated on other threads while the next ones are drawn, and written in order
  auto wDados = std::make_shared<std::string>(std::move(m));
  auto wPromessa = std::make_shared<std::promise<QByteArray>>();
  wCompressoes.push_back({c, wDados, wPromessa->get_future()});
  QThreadPool::globalInstance()->start(
      [wDados, wPromessa] { wPromessa->set_value(Comprimir(wDados->data(), wDados->size())); });
  // At most twice the pool's threads of pages wait for compression; older ones are written first.
  // This bounds memory while keeping stream order.
  const size_t wMaximo = size_t(std::max(2, 2 * QThreadPool::globalInstance()->maxThreadCount()));
  while (wCompressoes.size() > wMaximo) Gravar_Comprimida();
  // The next page likely needs as much room as this one.
  wConteudo.reserve(wDados->capacity());
}

// Blocks until the oldest page is compressed, then writes its stream. This keeps content objects
// in the order pages were closed.
void TEscritor_Pdf::Gravar_Comprimida() {
  TCompressao &k = wCompressoes.front();
  const QByteArray z = k.Futuro.get();
  if (z.isEmpty())
    Escrever_Fluxo(k.Objeto, QByteArray(k.Dados->data(), qsizetype(k.Dados->size())), {}, false);
  else
    Escrever_Fluxo(k.Objeto, z, {}, true);
  wCompressoes.pop_front();
}

// The current text font is forgotten too, so the next text object sets it again.
void TEscritor_Pdf::Fechar_Texto() {
  if (!wEm_Texto) return;
  wConteudo += "ET\n";
  wEm_Texto = false;
  wFonte_Texto = nullptr;
}

// The clip and transform fixed by Fixar_Recorte stand only for the same painter under the very
// same world transform. Any change makes callers ask the painter again.
bool TEscritor_Pdf::Fixo_Vale(const QPainter *p) const {
  if (!wFixo || p != wPintor_Fixo) return false;
  const QTransform &m = p->worldTransform(), &k = wMundo_Fixo;
  // compared exactly: the clip is the same only under the very same transform
  return m.m11() == k.m11() && m.m12() == k.m12() && m.m13() == k.m13() && m.m21() == k.m21() && m.m22() == k.m22() &&
         m.m23() == k.m23() && m.m31() == k.m31() && m.m32() == k.m32() && m.m33() == k.m33();
}

// Caches the painter's combined transform and its clip's bounding rectangle in device coordinates,
// for reuse while Fixo_Vale holds.
void TEscritor_Pdf::Fixar_Recorte(QPainter &p) {
  wFixo = true;
  wPintor_Fixo = &p;
  wMundo_Fixo = p.worldTransform();
  wCombinada_Fixa = p.combinedTransform();
  wTem_Recorte_Fixo = p.hasClipping();
  wRecorte_Fixo = wTem_Recorte_Fixo ? wCombinada_Fixa.mapRect(p.clipBoundingRect()) : QRectF();
}

// Only a clip's bounding rectangle is used. It is intersected with the Cortar rectangle when one
// is set. wTexto lets an open text object survive when the clip does not change.
void TEscritor_Pdf::Recorte(QPainter *wPintor, bool wTexto) {
  if (!wTexto) Fechar_Texto();
  bool wTem;
  QRectF r;
  if (Fixo_Vale(wPintor)) {
    wTem = wTem_Recorte_Fixo;
    r = wRecorte_Fixo;
  } else {
    wTem = wPintor && wPintor->hasClipping();
    if (wTem) r = wPintor->combinedTransform().mapRect(wPintor->clipBoundingRect());
  }
  // With a cut rectangle there is always a clip: the cut alone, or its overlap with the painter's
  // clip.
  if (wTem_Corte) {
    r = wTem ? r.intersected(wCorte) : wCorte;
    wTem = true;
  }
  // No change emits nothing. This keeps runs of cells under one clip in one q group.
  if (wTem == wCom_Recorte && (!wTem || r == wRecorte)) return;
  Fechar_Texto();
  if (wCom_Recorte) {
    wConteudo += "Q\n";
    // Q brings back the state before the clip
    wTem_Preenchimento = wTem_Traco_Cor = wTem_Traco = false;
  }
  wCom_Recorte = wTem;
  wRecorte = r;
  if (!wTem) return;
  // Example: clip (10, 20, 100, 50) writes "q 10 20 100 50 re W n". Moving to no clip writes only
  // "Q".
  wConteudo += "q ";
  Numero(r.x());
  Numero(r.y());
  Numero(r.width());
  Numero(r.height());
  wConteudo += "re W n\n";
}

// Maps c to device coordinates once. Every later clip is intersected with it until a new cut is
// set.
void TEscritor_Pdf::Cortar(QPainter &p, const QRectF &c) {
  wCorte = (Fixo_Vale(&p) ? wCombinada_Fixa : p.combinedTransform()).mapRect(c);
  wTem_Corte = true;
}

// Alpha is dropped. Each channel is written as a fraction: 128 gives 0.502. Nothing is written
// when the fill colour is unchanged.
void TEscritor_Pdf::Cor_Preenchimento(QColor c) {
  const QRgb v = c.rgb();
  if (wTem_Preenchimento && v == wPreenchimento) return;
  wTem_Preenchimento = true;
  wPreenchimento = v;
  Numero(qRed(v) / 255.0);
  Numero(qGreen(v) / 255.0);
  Numero(qBlue(v) / 255.0);
  wConteudo += "rg\n";
}

void TEscritor_Pdf::Cor_Traco(QColor c) {
  const QRgb v = c.rgb();
  if (wTem_Traco_Cor && v == wTraco_Cor) return;
  wTem_Traco_Cor = true;
  wTraco_Cor = v;
  Numero(qRed(v) / 255.0);
  Numero(qGreen(v) / 255.0);
  Numero(qBlue(v) / 255.0);
  wConteudo += "RG\n";
}

// Writes width, dash array with phase 0, cap, and miter join, but only when one of them differs
// from the last stroke state of this clip group.
void TEscritor_Pdf::Traco(double w, const std::vector<double> &d, int wPonta) {
  if (wTem_Traco && w == wLargura_Traco && d == wTracos_Atuais && wPonta == wPonta_Atual) return;
  wTem_Traco = true;
  wLargura_Traco = w;
  wTracos_Atuais = d;
  wPonta_Atual = wPonta;
  Numero(w);
  wConteudo += "w [";
  for (double k : d) Numero(k);
  wConteudo += "] 0 d ";
  Inteiro(wConteudo, wPonta);
  wConteudo += " J 0 j\n";
}

TEscritor_Pdf::TFonte *TEscritor_Pdf::Fonte_De(const QRawFont &f) {
  // the raw fonts seen so far (one per font and size), compared by their font engine
  if (wUltima_Vista < wFontes_Vistas.size() && wFontes_Vistas[wUltima_Vista].first == f)
    return wFontes_Vistas[wUltima_Vista].second;
  for (size_t i = 0; i < wFontes_Vistas.size(); ++i)
    if (wFontes_Vistas[i].first == f) {
      wUltima_Vista = i;
      return wFontes_Vistas[i].second;
    }
  // A raw font not seen before is resolved by key. Sizes of one font therefore share one TFonte
  // and one subset.
  TFonte *t = Fonte_Por_Nome(f);
  wUltima_Vista = wFontes_Vistas.size();
  wFontes_Vistas.emplace_back(f, t);
  return t;
}

// Creates the font's entry on the first use of its key. It returns the same pointer for every
// later raw font with that key.
TEscritor_Pdf::TFonte *TEscritor_Pdf::Fonte_Por_Nome(const QRawFont &f) {
  const QString k = f.familyName() + u'/' + f.styleName() + u'/' + QString::number(int(f.weight())) + u'/' +
                    QString::number(int(f.style()));
  TFonte *&r = wFontes_Por_Nome[k];
  if (r) return r;
  auto n = std::make_unique<TFonte>();
  n->Bruta = f;
  // At a pixel size of unitsPerEm, advances come out in font units. Multiplied by Mil_Por_Unidade
  // they give thousandths of the em.
  n->Bruta.setPixelSize(f.unitsPerEm());
  n->Numero = int(wFontes.size()) + 1;
  n->Chave = k;
  // "F" plus the key's ASCII letters and digits, anything else as '_', so the name is a legal PDF
  // name.
  n->Recurso = "F";
  for (QChar c : k) n->Recurso += c.isLetterOrNumber() && c.unicode() < 0x7F ? char(c.unicode()) : '_';
  // Blanks are removed and PDF delimiters or non-printable characters replaced, to make a valid
  // BaseFont name.
  QString wNome = f.familyName() + (f.styleName().isEmpty() ? QString() : u'-' + f.styleName());
  wNome.remove(u' ');
  for (QChar &c : wNome)
    if (c.unicode() < 0x21 || c.unicode() > 0x7E || QStringLiteral("()<>[]{}/%#").contains(c)) c = u'_';
  n->Nome = wNome;
  n->Tabelas = wTabelas->De(k, f);
  n->Unidades = int(f.unitsPerEm());
  n->Mil_Por_Unidade = 1000.0 / n->Bruta.unitsPerEm();
  n->Ascendente = n->Bruta.ascent();
  n->Descendente = n->Bruta.descent();
  n->Capital = n->Bruta.capHeight();
  n->Italico = f.style() != QFont::StyleNormal;
  // Only fonts with TrueType outlines can be subset here. For others Texto_Em returns false, and
  // their text is drawn as outlines.
  n->Embutivel = !n->Tabelas.value("glyf").isEmpty() && !n->Tabelas.value("loca").isEmpty() && n->Unidades > 0;
  r = n.get();
  wFontes.push_back(std::move(n));
  return r;
}

// Draws glyph run g at origin o with x offsets in pixels. It uses the fixed transform when it
// still holds, so repeated runs skip the painter query.
bool TEscritor_Pdf::Texto(QPainter &wPintor, const QRawFont &wFonte, QPointF o, const quint32 *g, const double *x,
                          int n, QStringView t) {
  return Texto_Em(&wPintor, Fixo_Vale(&wPintor) ? wCombinada_Fixa : wPintor.combinedTransform(), wPintor.pen().color(),
                  wFonte, o, g, x, n, t);
}

// Writes the run as one TJ inside a BT/ET text object that stays open across runs until a clip
// change or non-text drawing closes it. It returns false only when the font cannot be embedded.
bool TEscritor_Pdf::Texto_Em(QPainter *wPintor, const QTransform &wMatriz, QColor c, const QRawFont &wFonte, QPointF o,
                             const quint32 *g, const double *x, int n, QStringView t) {
  // An empty run succeeds with nothing written. A transparent pen also succeeds, but only after
  // the font is registered.
  if (n <= 0) return true;
  TFonte *f = Fonte_De(wFonte);
  if (!f->Embutivel) return false;
  if (c.alpha() == 0) return true;
  Recorte(wPintor, true);
  Cor_Preenchimento(c);
  const double s = wFonte.pixelSize();
  // Tf is 1 and the size goes into Tm. The -s undoes the page's y-flip, so glyphs stand upright at
  // o.
  const QTransform m = QTransform(s, 0, 0, -s, o.x(), o.y()) * wMatriz;
  // glyphs are placed by their widths; a run is split where our advance differs from the font's
  const double wEscala = f->Mil_Por_Unidade, wMil = 1000 / s;
  // the run is written straight into the page's buffer, grown once to the most it can take
  const size_t wInicio = wConteudo.size();
  // Worst case per glyph: four hex digits plus a break of "> ", a number of at most 26 characters
  // and "<". The 200 covers BT, Tf, Tm and the closing. The buffer is trimmed to its use at the
  // end.
  wConteudo.resize(wInicio + 200 + size_t(f->Recurso.size()) + size_t(n) * 34);
  char *p = wConteudo.data() + wInicio;
  if (!wEm_Texto) {
    p = Copiar(p, "BT ");
    wEm_Texto = true;
  }
  // Tf is written only when the font changes inside the open text object.
  if (wFonte_Texto != f) {
    *p++ = '/';
    std::memcpy(p, f->Recurso.constData(), size_t(f->Recurso.size()));
    p += f->Recurso.size();
    p = Copiar(p, " 1 Tf ");
    wFonte_Texto = f;
  }
  // the scale part of the matrix is the same run after run: its text is kept
  if (m.m11() != wEscala_Texto[0] || m.m12() != wEscala_Texto[1] || m.m21() != wEscala_Texto[2] ||
      m.m22() != wEscala_Texto[3] || !wEscala_Lida) {
    char b[128];
    char *q = b;
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22()}) q = Escrever_Numero(q, v);
    wEscala_Formatada.assign(b, size_t(q - b));
    wEscala_Texto = {m.m11(), m.m12(), m.m21(), m.m22()};
    wEscala_Lida = true;
  }
  std::memcpy(p, wEscala_Formatada.data(), wEscala_Formatada.size());
  p += wEscala_Formatada.size();
  for (double v : {m.dx(), m.dy()}) p = Escrever_Numero(p, v);
  p = Copiar(p, "Tm [<");
  double wEsperado = 0;  // where the font's own advances put the next glyph, in text units
  for (int i = 0; i < n; ++i) {
    const quint32 k = g[i];
    // Glyph ids index Usados and Larguras directly, so both grow to the highest id seen.
    if (k >= f->Usados.size()) {
      f->Usados.resize(k + 1, false);
      f->Larguras.resize(k + 1, 0);
    }
    if (!f->Usados[k]) {
      f->Usados[k] = true;
      const QList<QPointF> a = f->Bruta.advancesForGlyphIndexes(QList<quint32>{k}, QRawFont::UseDesignMetrics);
      // The width of a newly used glyph, in thousandths of the em rounded to 1/100. It goes into
      // the /W array and also drives wEsperado.
      f->Larguras[k] = a.isEmpty() ? 0 : std::round(a[0].x() * wEscala * 100) / 100;
      if (i < t.size()) f->Unicode.insert(k, t.mid(i, 1).toString());
    }
    // x converted to thousandths of the em: with s = 10, x = 5.3 gives 530.
    const double wPosicao = x[i] * wMil;
    const double d = wEsperado - wPosicao;
    // A drift beyond 2 closes the hex string and inserts a TJ adjustment. Example: expected 500,
    // actual 530 gives d = −30, so "> -30 <" moves the next glyph 30 units right.
    if (std::fabs(d) > 2) {  // below that, the rounding of advances to 1/64 pixel
      p = Copiar(p, "> ");
      p = Escrever_Numero(p, d);
      *p++ = '<';
      wEsperado = wPosicao;
    }
    p = Hex4_Em(p, k);
    wEsperado += f->Larguras[k];
  }
  p = Copiar(p, ">] TJ\n");
  wConteudo.resize(size_t(p - wConteudo.data()));
  return true;
}

// Returns the image's 1-based index, the N of /ImN. The first use writes its objects into the file
// at once; the same cacheKey later reuses them.
int TEscritor_Pdf::Imagem_De(const QImage &wImagem) {
  auto it = wImagens_Cache.find(wImagem.cacheKey());
  if (it != wImagens_Cache.end()) return *it;
  const bool wAlfa = wImagem.hasAlphaChannel();
  // RGBA8888 keeps straight, non-premultiplied colour in R, G, B, A byte order, so the colour and
  // the soft mask split cleanly.
  const QImage i = wImagem.convertToFormat(wAlfa ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int w = i.width(), h = i.height();
  if (w <= 0 || h <= 0) return -1;
  QByteArray rgb, a;
  rgb.reserve(qsizetype(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uchar *l = i.constScanLine(y);
    if (!wAlfa) {
      // Scanlines can be padded. Only w·3 bytes per row are copied, giving a tightly packed image.
      rgb.append(reinterpret_cast<const char *>(l), qsizetype(w) * 3);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      rgb.append(reinterpret_cast<const char *>(l + 4 * x), 3);
      a += char(l[4 * x + 3]);
    }
  }
  auto wCabeca = [&](const char *wCor) {
    QByteArray d = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height " +
                   QByteArray::number(h) + " /ColorSpace " + wCor + " /BitsPerComponent 8";
    return d;
  };
  // Alpha becomes a separate grey image referenced as /SMask. Opaque images get no mask.
  int wMascara = 0;
  if (wAlfa) {
    wMascara = Novo_Objeto();
    Fluxo(wMascara, a, wCabeca("/DeviceGray"), true);
  }
  const int k = Novo_Objeto();
  Fluxo(k, rgb, wCabeca("/DeviceRGB") + (wAlfa ? " /SMask " + QByteArray::number(wMascara) + " 0 R" : QByteArray()),
        true);
  wImagens.push_back(k);
  // Indexes start at 1 and match the /ImN entries written by Gravar_Recursos.
  const int wIndice = int(wImagens.size());
  wImagens_Cache.insert(wImagem.cacheKey(), wIndice);
  return wIndice;
}

namespace {

// The CID widths array of the used glyphs wGlifos (ascending): runs of consecutive glyphs share one entry.
QByteArray Larguras_Cid(const std::vector<quint32> &wGlifos, const std::vector<double> &wLarguras) {
  // Example: glyphs 3, 4, 5 and 9 give "3 [w3 w4 w5 ] 9 [w9 ] ". Widths must be indexable by each
  // glyph id.
  QByteArray w;
  for (size_t i = 0; i < wGlifos.size();) {
    size_t j = i;
    w += QByteArray::number(wGlifos[i]) + " [";
    do {
      w += QByteArray::number(wLarguras[wGlifos[j]]) + ' ';
      ++j;
    } while (j < wGlifos.size() && wGlifos[j] == wGlifos[j - 1] + 1);
    w += "] ";
    i = j;
  }
  return w;
}

// The ToUnicode CMap of the used glyphs wGlifos that read as some text, in blocks of at most 100.
QByteArray Mapa_Unicode(const std::vector<quint32> &wGlifos, const QHash<quint32, QString> &wUnicode) {
  QByteArray c =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<quint32> wComTexto;
  for (quint32 g : wGlifos)
    if (wUnicode.contains(g)) wComTexto.push_back(g);
  // Blocks of 100 keep each bfchar within PDF's limit: 250 mapped glyphs give blocks of 100, 100
  // and 50. Glyphs with no recorded text are left out.
  for (size_t i = 0; i < wComTexto.size(); i += 100) {
    const size_t n = std::min<size_t>(100, wComTexto.size() - i);
    c += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
    for (size_t j = i; j < i + n; ++j) {
      c += '<';
      Hex4(c, wComTexto[j]);
      c += "> <";
      for (QChar q : wUnicode.value(wComTexto[j])) Hex4(c, q.unicode());
      c += ">\n";
    }
    c += "endbfchar\n";
  }
  c += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return c;
}

}  // namespace

// Writes five objects: the subset font file, its descriptor, the CID font, the ToUnicode map and
// the Type 0 font that pages name. It returns the Type 0 object's number.
int TEscritor_Pdf::Gravar_Fonte(const TFonte &f) {
  // subset tag from the font's number: six capitals
  QByteArray wEtiqueta("QV");
  // Four base-26 letters of Numero, least significant first: font 1 gets "QVBAAA".
  for (int k = f.Numero, i = 0; i < 4; ++i, k /= 26) wEtiqueta += char('A' + k % 26);
  const QByteArray wBase = wEtiqueta + '+' + f.Nome.toLatin1();
  const QByteArray wDados = Subconjunto_TrueType(f.Tabelas, f.Usados);
  const int wArq = Novo_Objeto(), wDesc = Novo_Objeto(), wCid = Novo_Objeto(), wUni = Novo_Objeto(),
            wTipo0 = Novo_Objeto();
  // Length1 is the subset's uncompressed size, as the font-file stream needs.
  Fluxo(wArq, wDados, " /Length1 " + QByteArray::number(wDados.size()), true);
  const QByteArray head = f.Tabelas.value("head");
  const double u = 1000.0 / f.Unidades;
  // head's xMin, yMin, xMax and yMax at 36–42, signed, scaled to thousandths of the em.
  auto wBox = [&](int i) { return QByteArray::number(qRound(qint16(U16(head, i)) * u)); };
  Iniciar_Objeto(wDesc);
  // Flag 32 is nonsymbolic; 96 adds italic (64). QRawFont's descent is positive, so it is negated
  // for PDF.
  wArquivo += "<< /Type /FontDescriptor /FontName /" + wBase + " /Flags " + QByteArray(f.Italico ? "96" : "32") +
              " /FontBBox [" + wBox(36) + ' ' + wBox(38) + ' ' + wBox(40) + ' ' + wBox(42) +
              "] /ItalicAngle 0 /Ascent " + QByteArray::number(qRound(f.Ascendente * u)) + " /Descent " +
              QByteArray::number(-qRound(f.Descendente * u)) + " /CapHeight " +
              QByteArray::number(qRound(f.Capital * u)) + " /StemV 80 /FontFile2 " + QByteArray::number(wArq) +
              " 0 R >>\nendobj\n";
  std::vector<quint32> wGlifos;
  for (size_t g = 0; g < f.Usados.size(); ++g)
    if (f.Usados[g]) wGlifos.push_back(quint32(g));
  Iniciar_Objeto(wCid);
  // Glyph ids stay unchanged in the subset, so an identity CID-to-GID map fits. Widths come from
  // /W; glyphs not listed default to 0.
  wArquivo += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + wBase +
              " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
              QByteArray::number(wDesc) + " 0 R /DW 0 /W [" + Larguras_Cid(wGlifos, f.Larguras) +
              "] /CIDToGIDMap /Identity >>\nendobj\n";
  // The Identity-H codes written by Texto_Em are glyph ids, so the ToUnicode map is keyed by glyph
  // id too.
  Fluxo(wUni, Mapa_Unicode(wGlifos, f.Unicode), {}, true);
  Iniciar_Objeto(wTipo0);
  wArquivo += "<< /Type /Font /Subtype /Type0 /BaseFont /" + wBase + " /Encoding /Identity-H /DescendantFonts [" +
              QByteArray::number(wCid) + " 0 R] /ToUnicode " + QByteArray::number(wUni) + " 0 R >>\nendobj\n";
  return wTipo0;
}

// One resources dictionary, object 3, shared by every page. It holds every embedded font and every
// image.
void TEscritor_Pdf::Gravar_Recursos(const QByteArray &wFontes_Dic) {
  Iniciar_Objeto(wRecursos);
  wArquivo += "<< /ProcSet [/PDF /Text /ImageC] /Font << " + wFontes_Dic + ">> /XObject << ";
  for (size_t i = 0; i < wImagens.size(); ++i)
    wArquivo += "/Im" + QByteArray::number(qulonglong(i + 1)) + ' ' + QByteArray::number(wImagens[i]) + " 0 R ";
  wArquivo += ">> >>\nendobj\n";
}

// Kids follow the order pages were closed or absorbed.
void TEscritor_Pdf::Gravar_Paginas_E_Catalogo() {
  Iniciar_Objeto(wRaiz_Paginas);
  wArquivo += "<< /Type /Pages /Count " + QByteArray::number(qulonglong(wPaginas.size())) + " /Kids [";
  for (int k : wPaginas) {
    Inteiro(wArquivo, k);
    wArquivo += " 0 R ";
  }
  wArquivo += "] >>\nendobj\n";
  Iniciar_Objeto(1);
  wArquivo += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
}

// Empty fields are left out. Text values are written as UTF-16 hex strings, so any character
// survives.
int TEscritor_Pdf::Gravar_Informacoes(const TInformacoes &p) {
  const int wInfo = Novo_Objeto();
  Iniciar_Objeto(wInfo);
  wArquivo += "<<";
  auto wCampo = [&](const char *n, const QString &v) {
    if (!v.isEmpty()) wArquivo += QByteArray("\n/") + n + ' ' + Texto_Pdf(v);
  };
  wCampo("Title", p.Titulo);
  wCampo("Author", p.Autor);
  wCampo("Subject", p.Assunto);
  wCampo("Keywords", p.Palavras_Chave);
  wCampo("Creator", p.Criador);
  wCampo("Producer", p.Produtor);
  // The creation time is taken when the file is finished, in UTC.
  wArquivo +=
      "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
      "Z)\n>>\nendobj\n";
  return wInfo;
}

// Entry 0 is the standard free head. An object numbered but never written still has offset -1 and
// is listed as free at offset 0.
void TEscritor_Pdf::Gravar_Referencias(int wInfo) {
  const qint64 wXref = wArquivo.size();
  wArquivo += "xref\n0 " + QByteArray::number(qulonglong(wPosicoes.size() + 1)) + "\n0000000000 65535 f \n";
  for (qint64 k : wPosicoes) {
    // Offsets are zero-padded to the ten digits each cross-reference entry requires.
    wArquivo += QByteArray::number(std::max<qint64>(k, 0)).rightJustified(10, '0');
    wArquivo += k >= 0 ? " 00000 n \n" : " 00000 f \n";
  }
  wArquivo += "trailer\n<< /Size " + QByteArray::number(qulonglong(wPosicoes.size() + 1)) + " /Root 1 0 R /Info " +
              QByteArray::number(wInfo) + " 0 R >>\nstartxref\n" + QByteArray::number(wXref) + "\n%%EOF\n";
}

QByteArray TEscritor_Pdf::Terminar(const TInformacoes &p) {
  // A document with nothing drawn still gets one blank A4 page (595.28 × 841.89 points), so the
  // page tree is never empty.
  if (!wPagina_Aberta && wPaginas.empty()) Nova_Pagina(QSizeF(595.28, 841.89));
  // Every pending compression is written before the fonts, since font objects need every glyph
  // used across all pages.
  Fechar_Pagina();
  while (!wCompressoes.empty()) Gravar_Comprimida();

  QByteArray wFontes_Dic;
  // Fonts that cannot be embedded are skipped. Their text was drawn as outlines, so no page names
  // them.
  for (const auto &f : wFontes) {
    if (!f->Embutivel) continue;
    const int wTipo0 = Gravar_Fonte(*f);
    wFontes_Dic += '/' + f->Recurso + ' ' + QByteArray::number(wTipo0) + " 0 R ";
  }
  Gravar_Recursos(wFontes_Dic);
  Gravar_Paginas_E_Catalogo();
  Gravar_Referencias(Gravar_Informacoes(p));
  // The finished file is moved out, leaving this writer's buffer empty.
  return std::move(wArquivo);
}

}  // namespace wb::render
