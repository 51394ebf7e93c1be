// Chart parts (drawingml charts) after the fill: series references rewritten, cached values rebuilt.
#include "workbook/report/wb_Graficos.h"

#include <QHash>
#include <algorithm>

#include "workbook/base/wb_Xml.h"

namespace wb {

namespace {

const QString cTipo_Grafico = QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml");

// Applies wFazer to every chart part, writing back those it changed.
void Cada_Grafico(TPasta_Trabalho &wPasta,
                  const std::function<bool(const QString &wParte, pugi::xml_document &)> &wFazer) {
  std::vector<QString> wPartes;
  for (const TEntrada_Pacote &e : wPasta.wPacote.Entradas())
    if (wPasta.wTipos.Tipo(e.wCaminho) == cTipo_Grafico) wPartes.push_back(e.wCaminho);
  for (const QString &c : wPartes) {
    const QByteArray *d = wPasta.wPacote.Dados(c);
    pugi::xml_document x;
    if (!d || !Carregar_Xml(x, *d)) continue;
    if (!wFazer(c, x)) continue;
    wPasta.wPacote.Definir(c, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                                  Xml_Do_No(x.document_element()));
  }
}

// Every numRef and strRef of the part, with whether it names a series' values or categories (not a title).
void Referencias(pugi::xml_node n, std::vector<std::pair<pugi::xml_node, bool>> &v) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view k = Nome_Local(c);
    if (k == "numRef" || k == "strRef") {
      v.emplace_back(c, Nome_Local(n) != "tx");
      continue;
    }
    Referencias(c, v);
  }
}

// Prefix of the element's name ("c:" for "c:numRef").
std::string Prefixo(pugi::xml_node n) {
  const std::string_view s = n.name();
  const size_t p = s.find(':');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + 1));
}

}  // namespace

void Reescrever_Graficos(TPasta_Trabalho &wPasta,
                         const std::function<TMapa_Referencias(const QString &)> &wMapa_Da_Parte) {
  using T = TReferencia_Formula::TTipo;
  Cada_Grafico(wPasta, [&](const QString &wParte, pugi::xml_document &x) {
    const TMapa_Referencias wMapa = wMapa_Da_Parte(wParte);
    std::vector<std::pair<pugi::xml_node, bool>> v;
    Referencias(x.document_element(), v);
    bool wMudou = false;
    for (const auto &[r, wE_Serie] : v) {
      const bool wSerie = wE_Serie;  // a lambda may not capture a structured binding (clang 14)
      pugi::xml_node f = Filho(r, "f");
      if (!f) continue;
      const QString t = QString::fromUtf8(f.text().get());
      auto n =
          Reescrever_Referencias(t, [&, wSerie](const TReferencia_Formula &a) -> std::optional<TReferencia_Formula> {
            if (!wSerie || a.wTipo != T::Celula) return wMapa(a);
            TReferencia_Formula b = a;
            b.wTipo = T::Area;
            b.wLinha2_Abs = b.wLinha1_Abs;
            b.wColuna2_Abs = b.wColuna1_Abs;
            auto m = wMapa(b);
            if (m && m->wTipo == T::Area && m->wLinha1 == m->wLinha2 && m->wColuna1 == m->wColuna2)
              m->wTipo = T::Celula;
            if (m && *m == b) return a;
            return m;
          });
      if (!n || *n == t) continue;
      f.text().set(n->toUtf8().constData());
      wMudou = true;
    }
    return wMudou;
  });
}

void Atualizar_Caches_Graficos(TPasta_Trabalho &wPasta) {
  using T = TReferencia_Formula::TTipo;
  QHash<QString, int> wIndices;
  for (int i = 0; i < wPasta.Quantidade_Planilhas(); ++i) wIndices.insert(wPasta.Planilha(i).wNome.toUpper(), i);
  Cada_Grafico(wPasta, [&](const QString &, pugi::xml_document &x) {
    std::vector<std::pair<pugi::xml_node, bool>> v;
    Referencias(x.document_element(), v);
    bool wMudou = false;
    for (auto [r, wSerie] : v) {
      (void)wSerie;
      pugi::xml_node f = Filho(r, "f");
      if (!f) continue;
      // The cells named, in order; a reference to another workbook or a sheet not found leaves the cache.
      std::vector<const TCelula *> wCelulas;
      std::vector<const TPlanilha *> wDe;
      bool wValida = true;
      Reescrever_Referencias(QString::fromUtf8(f.text().get()), [&](const TReferencia_Formula &a) {
        const int s = wIndices.value(a.wPlanilha.toUpper(), -1);
        if (s < 0 || a.wTipo == T::Linhas || a.wTipo == T::Colunas) {
          wValida = false;
          return std::optional<TReferencia_Formula>(a);
        }
        const TPlanilha &p = wPasta.Planilha(s);
        const int l1 = std::min(a.wLinha1, a.wLinha2), l2 = std::max(a.wLinha1, a.wLinha2);
        const int c1 = std::min(a.wColuna1, a.wColuna2), c2 = std::max(a.wColuna1, a.wColuna2);
        if (int64_t(l2 - l1 + 1) * (c2 - c1 + 1) > 100000) {  // a chart over a whole band left empty, or worse
          wValida = false;
          return std::optional<TReferencia_Formula>(a);
        }
        for (int l = l1; l <= l2; ++l)
          for (int c = c1; c <= c2; ++c) {
            wCelulas.push_back(p.Celula(uint32_t(l), uint32_t(c)));
            wDe.push_back(&p);
          }
        return std::optional<TReferencia_Formula>(a);
      });
      if (!wValida) continue;
      bool wNumeros = Nome_Local(r) == "numRef";
      const std::string k = Prefixo(r);
      // Categories given as numbers over cells that now hold text become text categories.
      const std::string_view wPai = Nome_Local(r.parent());
      if (wNumeros && (wPai == "cat" || wPai == "xVal") &&
          std::any_of(wCelulas.begin(), wCelulas.end(),
                      [](const TCelula *c) { return c && c->wTipo == TTipo_Celula::Texto; })) {
        r.set_name((k + "strRef").c_str());
        wNumeros = false;
      }
      pugi::xml_node wVelho = Filho(r, "numCache");
      if (!wVelho) wVelho = Filho(r, "strCache");
      QString wFormato = QStringLiteral("General");
      if (wVelho && wNumeros)
        if (pugi::xml_node c = Filho(wVelho, "formatCode")) wFormato = QString::fromUtf8(c.text().get());
      // The points take the number format of the cells they come from (that of the first number among them),
      // as the labels of the axis and of the points show it.
      if (wNumeros)
        for (const TCelula *c : wCelulas)
          if (c && c->wTipo == TTipo_Celula::Numero) {
            const QString f = wPasta.Estilos().Codigo_Numero(c->wEstilo);
            if (f.compare(u"General", Qt::CaseInsensitive) != 0) wFormato = f;
            break;
          }
      if (wVelho) r.remove_child(wVelho);
      pugi::xml_node n = r.insert_child_after((k + (wNumeros ? "numCache" : "strCache")).c_str(), f);
      if (wNumeros) n.append_child((k + "formatCode").c_str()).text().set(wFormato.toUtf8().constData());
      n.append_child((k + "ptCount").c_str()).append_attribute("val").set_value((unsigned long long)wCelulas.size());
      for (size_t i = 0; i < wCelulas.size(); ++i) {
        const TCelula *c = wCelulas[i];
        if (!c) continue;
        QString t;
        if (c->wTipo == TTipo_Celula::Numero || c->wTipo == TTipo_Celula::Booleano)
          t = QString::number(c->wNumero, 'g', QLocale::FloatingPointShortest);
        else if (c->wTipo == TTipo_Celula::Texto && !wNumeros)
          t = wDe[i]->Texto(*c);
        else
          continue;
        pugi::xml_node p = n.append_child((k + "pt").c_str());
        p.append_attribute("idx").set_value((unsigned long long)i);
        p.append_child((k + "v").c_str()).text().set(t.toUtf8().constData());
      }
      wMudou = true;
    }
    return wMudou;
  });
}

}  // namespace wb
