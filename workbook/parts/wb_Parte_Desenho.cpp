// Parts anchored to cells that the model does not hold: drawings (pictures, charts), comments and the VML
// of comments. On save their anchors follow the rows and columns that the sheet inserted or deleted.
#include <QRegularExpression>

#include "workbook/parts/wb_Partes.h"
#include "workbook/parts/wb_Xml.h"

namespace wb {

uint32_t Deslocar_Posicao(uint32_t wPos, bool wLinhas, const std::vector<TDeslocamento> &v) {
  for (const TDeslocamento &d : v) {
    if (d.wLinhas != wLinhas || wPos < d.wPosicao) continue;
    if (d.wQuantidade >= 0) {
      wPos += uint32_t(d.wQuantidade);
    } else {
      uint32_t n = uint32_t(-d.wQuantidade);
      wPos = wPos < d.wPosicao + n ? d.wPosicao : wPos - n;  // inside the deleted span: its first survivor
    }
  }
  return std::clamp<uint32_t>(wPos, 1, wLinhas ? cLimite_Linhas : cLimite_Colunas);
}

namespace {

// Rewrites a 0-based row or column held as the text of an element.
void Deslocar_Texto(pugi::xml_node n, bool wLinhas, const std::vector<TDeslocamento> &v) {
  if (!n) return;
  long long i = n.text().as_llong(-1);
  if (i < 0 || i >= (wLinhas ? cLimite_Linhas : cLimite_Colunas)) return;
  n.text().set((unsigned long long)(Deslocar_Posicao(uint32_t(i) + 1, wLinhas, v) - 1));
}

QByteArray Documento(const pugi::xml_document &d) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + Xml_Do_No(d.document_element());
}

}  // namespace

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
    r += QStringLiteral("<x:%1>%2</x:%1>").arg(m.captured(1)).arg(Deslocar_Posicao(n + 1, wLinhas, v) - 1);
    wFim = m.capturedEnd();
  }
  r += QStringView(s).mid(wFim);
  return r.toUtf8();
}

}  // namespace wb
