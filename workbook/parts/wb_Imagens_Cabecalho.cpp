// The VML of header and footer pictures: <v:shape id="LH" style="...;width:72pt;height:36pt;...">
// <v:imagedata o:relid="rId1"/></v:shape>, the picture by the VML part's own relationships. Sizes may be
// in pt, px (96 a inch), in, cm or mm.
#include "workbook/parts/wb_Imagens_Cabecalho.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "workbook/base/wb_Xml.h"
#include "workbook/package/wb_Relacoes.h"

namespace wb {

namespace {

// A length of a VML style in points; 0 when absent or not understood.
double Medida(const QString &wEstilo, const char *wNome) {
  static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*([a-z-]+)\\s*:\\s*([0-9.]+)\\s*(pt|px|in|cm|mm)?"));
  for (auto it = re.globalMatch(wEstilo); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(1) != QLatin1String(wNome)) continue;
    const double v = m.captured(2).toDouble();
    const QString u = m.captured(3);
    const double k = u == u"px" ? 0.75 : u == u"in" ? 72 : u == u"cm" ? 72 / 2.54 : u == u"mm" ? 72 / 25.4 : 1;
    return std::clamp(v * k, 0.0, 2000.0);
  }
  return 0;
}

bool Lugar_Valido(const QString &l) {
  static const QRegularExpression re(QStringLiteral("^[LCR][HF](FIRST|EVEN)?$"));
  return re.match(l).hasMatch();
}

}  // namespace

std::vector<TImagem_Cabecalho> Ler_Imagens_Cabecalho(const TPacote &k, const QString &wCaminho_Planilha) {
  std::vector<TImagem_Cabecalho> r;
  const QByteArray *x = k.Dados(Caminho_Relacoes(wCaminho_Planilha));
  if (!x) return r;
  const auto wRel = Ler_Relacoes(*x);
  if (!wRel.Ok()) return r;
  QSet<QString> wVistos;
  for (const TRelacao &d : wRel.wValor->wItens) {
    if (!d.wTipo.endsWith(u"/vmlDrawing") || d.wExterna) continue;
    const QString wVml = Resolver_Alvo(wCaminho_Planilha, d.wAlvo);
    const QByteArray *v = k.Dados(wVml);
    if (!v || wVistos.contains(wVml)) continue;
    wVistos.insert(wVml);
    pugi::xml_document wDoc;
    if (!Carregar_Xml(wDoc, *v)) continue;
    TRelacoes wImagens;
    if (const QByteArray *y = k.Dados(Caminho_Relacoes(wVml)))
      if (auto q = Ler_Relacoes(*y); q.Ok()) wImagens = *q.wValor;
    for (pugi::xml_node s : wDoc.document_element().children()) {
      if (Nome_Local(s) != "shape") continue;
      TImagem_Cabecalho m;
      m.wLugar = Atributo(s, "id").toUpper();
      if (!Lugar_Valido(m.wLugar)) continue;  // comment boxes and other shapes
      const QString e = Atributo(s, "style").toLower();
      m.wLargura = Medida(e, "width");
      m.wAltura = Medida(e, "height");
      const TRelacao *i = wImagens.Por_Id(Atributo_Local(Filho(s, "imagedata"), "relid"));
      if (m.wLargura <= 0 || m.wAltura <= 0 || !i || i->wExterna) continue;
      const QByteArray *b = k.Dados(Resolver_Alvo(wVml, i->wAlvo));
      if (!b) continue;
      m.wBytes = *b;
      r.push_back(std::move(m));
    }
  }
  return r;
}

}  // namespace wb
