// Parts anchored to cells that the model does not hold: drawings (pictures, charts), comments and the VML
// of comments. On save their anchors follow the rows and columns that the sheet inserted or deleted; after a
// band expansion they follow the copies of their rows and columns.
#include <QRegularExpression>

#include "workbook/base/wb_Xml.h"
#include "workbook/package/wb_Relacoes.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

// Positions are 1-based. The shifts are applied in vector order, and each one sees the position
// already moved by the ones before it. A shift on the other axis, or one that starts after the
// position, is skipped. For example, inserting 2 at row 5 moves row 5 to 7 and leaves row 4 alone.
uint32_t Deslocar_Posicao(uint32_t wPos, bool wLinhas, const std::vector<TDeslocamento> &v) {
  for (const TDeslocamento &d : v) {
    if (d.wLinhas != wLinhas || wPos < d.wPosicao) continue;
    if (d.wQuantidade >= 0) {
      wPos += uint32_t(d.wQuantidade);
    } else {
      // Deleting 3 at row 5 removes rows 5, 6 and 7. Row 6 is below 5 + 3, so it becomes 5. Row 10
      // becomes 7.
      uint32_t n = uint32_t(-d.wQuantidade);
      wPos = wPos < d.wPosicao + n ? d.wPosicao : wPos - n;  // inside the deleted span: its first survivor
    }
  }
  // The clamp keeps a row pushed past the sheet's last row or column at that limit, and keeps the
  // result at least 1.
  return std::clamp<uint32_t>(wPos, 1, wLinhas ? cLimite_Linhas : cLimite_Colunas);
}

namespace {

// Rewrites a 0-based row or column held as the text of an element.
void Deslocar_Texto(pugi::xml_node n, bool wLinhas, const std::vector<TDeslocamento> &v) {
  if (!n) return;
  // When the text is missing or not a number, as_llong gives -1 and the element is left alone. A
  // value at or beyond the sheet limit is also left as written.
  long long i = n.text().as_llong(-1);
  if (i < 0 || i >= (wLinhas ? cLimite_Linhas : cLimite_Colunas)) return;
  // The text is 0-based, so it is moved to 1-based for the shift and back afterwards. For example,
  // text 4 (row 5) with 2 rows inserted at row 3 becomes 6.
  n.text().set((unsigned long long)(Deslocar_Posicao(uint32_t(i) + 1, wLinhas, v) - 1));
}

// The serialized root element comes after a fixed UTF-8 standalone declaration.
QByteArray Documento(const pugi::xml_document &d) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         Xml_Do_No(d.document_element());
}

}  // namespace

// Each child of the root is taken as an anchor, and the row and col of its from and to corners are
// shifted. With no shifts the input comes back as it was, and XML that cannot be parsed also comes
// back unchanged.
QByteArray Deslocar_Ancoras_Desenho(const QByteArray &wXml, const std::vector<TDeslocamento> &v) {
  if (v.empty()) return wXml;
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return wXml;
  for (pugi::xml_node a : d.document_element().children()) {
    for (const char *k : {"from", "to"}) {
      pugi::xml_node p = Filho(a, k);
      Deslocar_Texto(Filho(p, "row"), true, v);
      Deslocar_Texto(Filho(p, "col"), false, v);
    }
  }
  return Documento(d);
}

QByteArray Deslocar_Comentarios(const QByteArray &wXml, const std::vector<TDeslocamento> &v) {
  if (v.empty()) return wXml;
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return wXml;
  // Ler_Celula gives (row, column), both 1-based, so first is shifted as a row and second as a
  // column. A ref that cannot be read is kept as written.
  for (pugi::xml_node c : Filho(d.document_element(), "commentList").children()) {
    auto rc = Ler_Celula(Atributo(c, "ref"));
    if (!rc) continue;
    QString r = Nome_Celula(Deslocar_Posicao(rc->first, true, v), Deslocar_Posicao(rc->second, false, v));
    c.attribute("ref").set_value(r.toUtf8().constData());
  }
  return Documento(d);
}

QByteArray Deslocar_Vml(const QByteArray &wXml, const std::vector<TDeslocamento> &v) {
  if (v.empty()) return wXml;
  // VML is often not well-formed XML: only the <x:Row> and <x:Column> texts are rewritten.
  QString s = QString::fromUtf8(wXml);
  static const QRegularExpression re(QStringLiteral("<x:(Row|Column)>(\\d+)</x:\\1>"));
  QString r;
  qsizetype wFim = 0;
  for (auto it = re.globalMatch(s); it.hasNext();) {
    auto m = it.next();
    bool wLinhas = m.captured(1) == u"Row";
    uint32_t n = m.captured(2).toUInt();
    r += QStringView(s).mid(wFim, m.capturedStart() - wFim);
    // With 2 rows inserted at row 3, <x:Row>4</x:Row> (row 5) is written back as <x:Row>6</x:Row>.
    r += QStringLiteral("<x:%1>%2</x:%1>").arg(m.captured(1)).arg(Deslocar_Posicao(n + 1, wLinhas, v) - 1);
    wFim = m.capturedEnd();
  }
  r += QStringView(s).mid(wFim);
  return r.toUtf8();
}

namespace {

// The anchor's objects that are repeated with a band's copies: pictures and shapes.
bool Repetivel(pugi::xml_node a) {
  // Only the anchor's direct children are looked at, so a chart frame alone does not count here.
  for (pugi::xml_node c : a.children()) {
    const std::string_view k = Nome_Local(c);
    if (k == "pic" || k == "sp" || k == "cxnSp" || k == "grpSp") return true;
  }
  return false;
}

// The c:chart element of a chart frame anchored there (none for other objects).
pugi::xml_node Referencia_Grafico(pugi::xml_node a) {
  // This is a null node when any step of the graphicFrame, graphic, graphicData, chart chain is
  // missing.
  return Filho(Filho(Filho(Filho(a, "graphicFrame"), "graphic"), "graphicData"), "chart");
}

void Definir_Id_Grafico(pugi::xml_node c, const QString &wId) {
  // Both a plain id attribute and any prefixed one such as r:id are set to the new relationship
  // id.
  for (pugi::xml_attribute x : c.attributes()) {
    const std::string_view n = x.name();
    if (n == "id" || (n.size() > 3 && n.substr(n.size() - 3) == ":id")) x.set_value(wId.toUtf8().constData());
  }
}

// Gives every cNvPr under n a fresh id from wProximo.
void Renumerar(pugi::xml_node n, long long &wProximo) {
  // The walk is depth-first in document order. wProximo is a reference, so ids stay unique across
  // every copy made in one document.
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (Nome_Local(c) == "cNvPr") c.attribute("id").set_value(wProximo++);
    Renumerar(c, wProximo);
  }
}

// The result is 0 when the subtree has no cNvPr or no id that can be read.
long long Maior_Id(pugi::xml_node n) {
  long long m = 0;
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (Nome_Local(c) == "cNvPr") m = std::max(m, c.attribute("id").as_llong(0));
    m = std::max(m, Maior_Id(c));
  }
  return m;
}

}  // namespace

// wCopias fills a vector with the places a 1-based row or column is written to. wPos is 1-based,
// and wBanda marks copies made for a band. The wGraficos callback is used only when it is set.
QByteArray Copiar_Ancoras_Desenho(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias,
                                  const TCopiar_Grafico &wGraficos) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return wXml;
  const char *wEixo = wLinhas ? "row" : "col";
  // New drawing object ids start above the largest one already in the part.
  long long wProximo = Maior_Id(d.document_element()) + 1;
  std::vector<TCopia> v, w;
  std::vector<pugi::xml_node> wAncoras;
  // The anchors are gathered first because the loop removes anchors and inserts copies among the
  // root's children.
  for (pugi::xml_node a : d.document_element().children())
    if (a.type() == pugi::node_element) wAncoras.push_back(a);
  for (pugi::xml_node a : wAncoras) {
    pugi::xml_node de = Filho(Filho(a, "from"), wEixo), ate = Filho(Filho(a, "to"), wEixo);
    if (!de) continue;  // absolute anchors do not follow cells
    // A missing to corner counts as a one-cell span. A negative or reversed span is skipped.
    const long long f = de.text().as_llong(-1), t = ate ? ate.text().as_llong(-1) : f;
    if (f < 0 || t < f) continue;
    v.clear();
    wCopias(uint32_t(f + 1), v);
    // An anchor whose cells have no copy at all is removed from the drawing.
    if (v.empty()) {  // its cells are written nowhere (a band without records)
      d.document_element().remove_child(a);
      continue;
    }
    if (!v.front().wBanda) {  // one place: both corners follow their own cells, the object stretches with a band
      de.text().set((unsigned long long)(v.front().wPos - 1));
      if (ate) {
        w.clear();
        wCopias(uint32_t(t + 1), w);
        // The to corner goes to the last copy of its own row. When that row has no copy, the
        // original span is kept from the new from. For example, from 3 to 5 with v.front().wPos 10
        // and w empty gives u = 12, which is written as 11.
        const long long u = w.empty() ? (long long)v.front().wPos + (t - f) : (long long)w.back().wPos;
        ate.text().set((unsigned long long)(u - 1));
      }
      continue;
    }
    // In a band: the object keeps its size in every copy of the band.
    const pugi::xml_node wGrafico = wGraficos ? Referencia_Grafico(a) : pugi::xml_node();
    const QString wId_Grafico = wGrafico ? Atributo_Local(wGrafico, "id") : QString();
    const bool wRepetir = Repetivel(a) || wGrafico;
    // The first instance keeps the original chart part. The call with false only records it and
    // returns the same id.
    if (wGrafico) wGraficos(wId_Grafico, v.front(), false);
    pugi::xml_node wAnterior = a;
    // Entry 0 reuses the original anchor. Each later copy is inserted after the previous copy, so
    // the copies keep the band's order. A non-repeatable object stays at the first place only. A
    // chart copy whose callback gives an empty id is skipped.
    for (size_t i = 0; i < v.size(); ++i) {
      pugi::xml_node n = a;
      if (i > 0) {
        if (!wRepetir) break;
        QString wNovo_Id;
        if (wGrafico && (wNovo_Id = wGraficos(wId_Grafico, v[i], true)).isEmpty()) continue;
        n = d.document_element().insert_copy_after(a, wAnterior);
        Renumerar(n, wProximo);
        if (wGrafico) Definir_Id_Grafico(Referencia_Grafico(n), wNovo_Id);
        wAnterior = n;
      }
      // Every copy keeps the span t - f. For example, f = 2 and t = 3 with copies at 4 and 7 give
      // from/to 3–4 and 6–7.
      Filho(Filho(n, "from"), wEixo).text().set((unsigned long long)(v[i].wPos - 1));
      if (ate) Filho(Filho(n, "to"), wEixo).text().set((unsigned long long)(v[i].wPos - 1 + (t - f)));
    }
  }
  return Documento(d);
}

// Each comment is repeated once for each band copy of its row or column. It stops after the first
// entry that is not a band copy. A comment with no copies is removed.
QByteArray Copiar_Comentarios(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return wXml;
  pugi::xml_node wLista = Filho(d.document_element(), "commentList");
  std::vector<pugi::xml_node> wItens;
  for (pugi::xml_node c : wLista.children())
    if (c.type() == pugi::node_element) wItens.push_back(c);
  std::vector<TCopia> v;
  for (pugi::xml_node c : wItens) {
    auto rc = Ler_Celula(Atributo(c, "ref"));
    if (!rc) continue;
    v.clear();
    // The ref is already 1-based, so it goes to wCopias without the +1 that anchor texts need.
    wCopias(wLinhas ? rc->first : rc->second, v);
    pugi::xml_node wAnterior = c;
    for (size_t i = 0; i < v.size(); ++i) {
      pugi::xml_node n = i == 0 ? c : wLista.insert_copy_after(c, wAnterior);
      wAnterior = n;
      const QString r = wLinhas ? Nome_Celula(v[i].wPos, rc->second) : Nome_Celula(rc->first, v[i].wPos);
      n.attribute("ref").set_value(r.toUtf8().constData());
      if (!v[i].wBanda) break;
    }
    if (v.empty()) wLista.remove_child(c);
  }
  return Documento(d);
}

QByteArray Copiar_Vml(const QByteArray &wXml, bool wLinhas, const TCopias &wCopias) {
  // VML is often not well-formed XML: each shape is handled as text, its <x:Row> or <x:Column> (any prefix)
  // and the matching numbers of its <x:Anchor> rewritten, and its id renumbered in the copies.
  const QString s = QString::fromUtf8(wXml);
  static const QRegularExpression wForma(QStringLiteral("<(\\w+:)?shape\\b.*?</\\1shape>"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression wId(QStringLiteral("_x0000_s(\\d+)"));
  const QRegularExpression wPos(wLinhas ? QStringLiteral("<(\\w+:)?Row>(\\d+)</\\1Row>")
                                        : QStringLiteral("<(\\w+:)?Column>(\\d+)</\\1Column>"));
  static const QRegularExpression wAncora(QStringLiteral("<(\\w+:)?Anchor>([^<]*)</\\1Anchor>"));
  long long wProximo = 0;
  // New shape ids go past the largest _x0000_s number anywhere in the part.
  for (auto it = wId.globalMatch(s); it.hasNext();) wProximo = std::max(wProximo, it.next().captured(1).toLongLong());
  ++wProximo;
  QString r;
  qsizetype wFim = 0;
  std::vector<TCopia> v;
  for (auto it = wForma.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    const QString f = m.captured(0);
    const auto p = wPos.match(f);
    // A shape without the Row or Column element is not given a match, and wFim is not moved. Its
    // text is therefore copied unchanged with the next gap.
    if (!p.hasMatch()) continue;
    r += QStringView(s).mid(wFim, m.capturedStart() - wFim);
    // wFim moves past the shape before its copies are written. A shape whose position has no
    // copies therefore leaves the output.
    wFim = m.capturedEnd();
    const long long wAntes = p.captured(2).toLongLong();
    v.clear();
    wCopias(uint32_t(wAntes + 1), v);
    for (size_t i = 0; i < v.size(); ++i) {
      // wDelta is how far this copy moves from the original 0-based position. For example, Row 4
      // copied to wPos 8 gives a delta of 3.
      const long long wDelta = (long long)v[i].wPos - 1 - wAntes;
      QString c = f;
      c.replace(p.capturedStart(2), p.capturedLength(2), QString::number(v[i].wPos - 1));
      // The Anchor is matched on c after the Row or Column number has been replaced, so its
      // offsets hold even when that number changed length.
      if (auto a = wAncora.match(c); a.hasMatch()) {
        QStringList n = a.captured(2).split(u',');
        // The eight numbers read as column, offset, row, offset for each corner. With a delta of
        // 3, rows 3 and 7 become 6 and 10. Results below 0 are held at 0. An anchor of any other
        // length is written back unchanged.
        if (n.size() == 8)
          for (int k = wLinhas ? 2 : 0; k < 8; k += 4)  // the first and last cell's row (column)
            n[k] = QString::number(std::max(0LL, n[k].trimmed().toLongLong() + wDelta));
        c.replace(a.capturedStart(2), a.capturedLength(2), n.join(u','));
      }
      // Only the copies get new ids. Every _x0000_s reference inside one copy gets the same new
      // number.
      if (i > 0) c.replace(wId, QStringLiteral("_x0000_s%1").arg(wProximo++));
      r += c;
      if (!v[i].wBanda) break;
    }
  }
  r += QStringView(s).mid(wFim);
  return r.toUtf8();
}

namespace {

// wParte as a target relative to the part wOrigem ("xl/drawings/drawing1.xml", "xl/charts/chart2.xml" ->
// "../charts/chart2.xml").
QString Alvo_Relativo(const QString &wOrigem, const QString &wParte) {
  QStringList o = wOrigem.split(u'/'), p = wParte.split(u'/');
  o.removeLast();
  qsizetype i = 0;
  while (i < o.size() && i + 1 < p.size() && o[i] == p[i]) ++i;
  QStringList r;
  for (qsizetype k = i; k < o.size(); ++k) r << QStringLiteral("..");
  for (qsizetype k = i; k < p.size(); ++k) r << p[k];
  return r.join(u'/');
}

const QString cTipo_Parte_Grafico = QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml");

// Copies the chart parts of a drawing for the copies of their frames in a band: each copy a new part
// xl/charts/chartN.xml beside the first, with the same relationships of its own, related from the drawing.
class TCopiador_Graficos {
 public:
  // The drawing's relationships are read once. When they are missing or cannot be read, no id is
  // found and every call returns an empty string.
  TCopiador_Graficos(TPasta_Trabalho &wPasta, const QString &wDesenho, std::vector<std::pair<QString, int32_t>> &v)
      : wPasta(wPasta), wDesenho(wDesenho), wSaida(v) {
    if (const QByteArray *r = wPasta.wPacote.Dados(Caminho_Relacoes(wDesenho)))
      if (auto x = Ler_Relacoes(*r); x.Ok()) wRelacoes = *x.wValor;
  }

  // With wCopia false, the existing chart part is recorded for the instance and its id is
  // returned. With wCopia true, a new chart part is made and related from the drawing, and its new
  // relationship id is returned. An empty result means no copy was made.
  QString operator()(const QString &wId, const TCopia &c, bool wCopia) {
    const TRelacao *r = wRelacoes.Por_Id(wId);
    if (!r || r->wExterna) return {};
    const QString wParte = Resolver_Alvo(wDesenho, r->wAlvo);
    const QByteArray *x = wPasta.wPacote.Dados(wParte);
    if (!x) return {};
    if (!wCopia) {
      wSaida.emplace_back(wParte, c.wInstancia);
      return wId;
    }
    // The chart's bytes are taken before Definir changes the package.
    const QByteArray wDados = *x;
    QString wNova;
    // wNumero lives on in the member, so later calls continue from the last number tried. A number
    // is used only when both the part and its relationships path are free.
    do wNova = QStringLiteral("xl/charts/chart%1.xml").arg(++wNumero);
    while (wPasta.wPacote.Dados(wNova) || wPasta.wPacote.Dados(Caminho_Relacoes(wNova)));
    wPasta.wPacote.Definir(wNova, wDados);
    wPasta.wTipos.Definir(wNova, cTipo_Parte_Grafico);
    // its own relationships (style, colours, shapes) point at the same parts
    if (const QByteArray *y = wPasta.wPacote.Dados(Caminho_Relacoes(wParte)))
      if (auto q = Ler_Relacoes(*y); q.Ok()) {
        TRelacoes n = *q.wValor;
        for (TRelacao &k : n.wItens)
          if (!k.wExterna) k.wAlvo = Alvo_Relativo(wNova, Resolver_Alvo(wParte, k.wAlvo));
        wPasta.wPacote.Definir(Caminho_Relacoes(wNova), Escrever_Relacoes(n));
      }
    TRelacao k = *r;
    // The new relationship copies the original's type and other fields. The drawing's
    // relationships are written back on every copy, so later Novo_Id calls see the ids given
    // before.
    k.wId = wRelacoes.Novo_Id();
    k.wAlvo = Alvo_Relativo(wDesenho, wNova);
    wRelacoes.wItens.push_back(k);
    wPasta.wPacote.Definir(Caminho_Relacoes(wDesenho), Escrever_Relacoes(wRelacoes));
    wSaida.emplace_back(wNova, c.wInstancia);
    return k.wId;
  }

 private:
  TPasta_Trabalho &wPasta;
  QString wDesenho;
  std::vector<std::pair<QString, int32_t>> &wSaida;
  TRelacoes wRelacoes;
  int wNumero = 0;
};

}  // namespace

// Each internal relationship of the sheet is handled by the suffix of its type. When wGraficos is
// null, chart frames move with their cells but no chart parts are copied.
void Copiar_Ancoras_Planilha(TPasta_Trabalho &wPasta, const TPlanilha &p, bool wLinhas, const TCopias &wCopias,
                             std::vector<std::pair<QString, int32_t>> *wGraficos) {
  const QByteArray *rd = wPasta.wPacote.Dados(Caminho_Relacoes(p.wCaminho_Parte));
  if (!rd) return;
  auto rr = Ler_Relacoes(*rd);
  if (!rr.Ok()) return;
  for (const TRelacao &r : rr.wValor->wItens) {
    if (r.wExterna) continue;
    const QString c = Resolver_Alvo(p.wCaminho_Parte, r.wAlvo);
    const QByteArray *d = wPasta.wPacote.Dados(c);
    if (!d) continue;
    if (r.wTipo.endsWith(u"/drawing")) {
      if (!wGraficos) {
        wPasta.wPacote.Definir(c, Copiar_Ancoras_Desenho(*d, wLinhas, wCopias));
        continue;
      }
      TCopiador_Graficos k(wPasta, c, *wGraficos);
      const QByteArray x = *d;  // the copier may add parts to the package
      wPasta.wPacote.Definir(c, Copiar_Ancoras_Desenho(x, wLinhas, wCopias, std::ref(k)));
    } else if (r.wTipo.endsWith(u"/comments"))
      wPasta.wPacote.Definir(c, Copiar_Comentarios(*d, wLinhas, wCopias));
    else if (r.wTipo.endsWith(u"/vmlDrawing"))
      wPasta.wPacote.Definir(c, Copiar_Vml(*d, wLinhas, wCopias));
  }
}

// A missing row or col counts as 0. The 0-based values are clamped to the sheet and stored
// 1-based. The offsets are kept as read. An anchor of any other element name returns false.
bool Ler_Ancora_Desenho(const pugi::xml_node &a, TAncora_Desenho &m) {
  auto wCanto = [](const pugi::xml_node &n) {
    auto v = [&](std::string_view wNome) { return Filho(n, wNome).text().as_llong(0); };
    TCanto_Desenho c;
    c.wColuna = uint32_t(std::clamp<long long>(v("col"), 0, cLimite_Colunas - 1)) + 1;
    c.wLinha = uint32_t(std::clamp<long long>(v("row"), 0, cLimite_Linhas - 1)) + 1;
    c.wDeslocamento_X = double(v("colOff"));
    c.wDeslocamento_Y = double(v("rowOff"));
    return c;
  };
  const std::string_view wTipo = Nome_Local(a);
  const pugi::xml_node wExt = Filho(a, "ext");
  m.wLargura = Atributo_Real(wExt, "cx", 0);
  m.wAltura = Atributo_Real(wExt, "cy", 0);
  if (wTipo == "twoCellAnchor") {
    m.wAncora = TAncora_Desenho::TAncora::Duas_Celulas;
    m.wDe = wCanto(Filho(a, "from"));
    m.wAte = wCanto(Filho(a, "to"));
  } else if (wTipo == "oneCellAnchor") {
    m.wAncora = TAncora_Desenho::TAncora::Uma_Celula;
    m.wDe = wCanto(Filho(a, "from"));
  } else if (wTipo == "absoluteAnchor") {
    m.wAncora = TAncora_Desenho::TAncora::Absoluta;
    const pugi::xml_node wPos = Filho(a, "pos");
    m.wX = Atributo_Real(wPos, "x", 0);
    m.wY = Atributo_Real(wPos, "y", 0);
  } else {
    return false;
  }
  return true;
}

// Only anchors with a pic whose blip embed names an internal relationship to a part in the package
// give an image. Chart frames and shapes are passed over.
std::vector<TImagem_Desenho> Ler_Imagens_Desenho(const TPacote &k, const QString &wCaminho_Planilha) {
  std::vector<TImagem_Desenho> wImagens;
  const QByteArray *r = k.Dados(Caminho_Relacoes(wCaminho_Planilha));
  if (!r) return wImagens;
  const auto wRel = Ler_Relacoes(*r);
  if (!wRel.Ok()) return wImagens;
  for (const TRelacao &d : wRel.wValor->wItens) {
    if (!d.wTipo.endsWith(u"/drawing") || d.wExterna) continue;
    const QString wDesenho = Resolver_Alvo(wCaminho_Planilha, d.wAlvo);
    const QByteArray *x = k.Dados(wDesenho);
    if (!x) continue;
    TRelacoes wImagens_Rel;
    if (const QByteArray *y = k.Dados(Caminho_Relacoes(wDesenho)))
      if (auto q = Ler_Relacoes(*y); q.Ok()) wImagens_Rel = *q.wValor;
    pugi::xml_document wDoc;
    if (!Carregar_Xml(wDoc, *x)) continue;
    for (pugi::xml_node a : wDoc.document_element().children()) {
      TImagem_Desenho m;
      if (!Ler_Ancora_Desenho(a, m)) continue;
      const pugi::xml_node wBlip = Filho(Filho(Filho(a, "pic"), "blipFill"), "blip");
      const TRelacao *wImagem = wImagens_Rel.Por_Id(Atributo_Local(wBlip, "embed"));
      if (!wImagem || wImagem->wExterna) continue;
      const QByteArray *b = k.Dados(Resolver_Alvo(wDesenho, wImagem->wAlvo));
      if (!b) continue;
      m.wBytes = *b;
      // the crop, in thousandths of a percent of the image per edge; a negative one (a margin) is left out
      const pugi::xml_node wCorte = Filho(Filho(Filho(a, "pic"), "blipFill"), "srcRect");
      // For example, l = "25000" gives a crop of 0.25 on the left.
      auto wParte = [&](const char *wLado) { return std::clamp(Atributo_Real(wCorte, wLado, 0) / 100000, 0.0, 1.0); };
      m.wCorte_Esquerda = wParte("l");
      m.wCorte_Superior = wParte("t");
      m.wCorte_Direita = wParte("r");
      m.wCorte_Inferior = wParte("b");
      wImagens.push_back(std::move(m));
    }
  }
  return wImagens;
}

}  // namespace wb
