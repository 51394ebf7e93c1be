// Reads a worksheet part (sheetN.xml) into the model: rows and cells, columns, merged cells, conditional
// formats, data validations, hyperlinks, page setup, header and footer. What is left of the part, without
// those elements, is kept as the sheet's skeleton and written back around them.
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "workbook/base/wb_Xml.h"
#include "workbook/formula/wb_Formula.h"
#include "workbook/parts/wb_Partes.h"

namespace wb {

namespace {

bool Ler_Real(const char *s, double &v) {
  while (*s == ' ') ++s;
  size_t n = std::strlen(s);
  auto r = std::from_chars(s, s + n, v);
  return r.ec == std::errc() && std::isfinite(v);
}

double Serial_Iso(const QString &wTexto, bool wDatas_1904) {
  QDateTime t = QDateTime::fromString(wTexto, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime(QDate::fromString(wTexto, Qt::ISODate), QTime(0, 0));
  if (!t.isValid()) return 0;
  const QDate wBase = wDatas_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  double d = double(wBase.daysTo(t.date()));
  if (!wDatas_1904 && d < 61) d -= 1;
  return d + t.time().msecsSinceStartOfDay() / 86400000.0;
}

struct TCompartilhada {
  uint32_t wLinha, wColuna;
  QString wTexto;
};

void Ler_Celulas(pugi::xml_node wDados, TPlanilha &p, const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  TTextos &wTextos = p.Textos();
  std::vector<TLinha> &wLinhas = p.Linhas_Editaveis();
  std::vector<TCompartilhada> wCompartilhadas;  // master of each shared formula by si
  uint32_t wNum_Linha = 0;
  for (pugi::xml_node r : wDados.children()) {
    if (Nome_Local(r) != "row") continue;
    long long n = Atributo_Inteiro(r, "r", wNum_Linha + 1);
    if (n <= wNum_Linha || n > cLimite_Linhas) continue;  // out of order or out of range: dropped
    wNum_Linha = uint32_t(n);
    TLinha l;
    l.wNumero = wNum_Linha;
    l.wAltura = Atributo_Real(r, "ht", -1);
    l.wAltura_Propria = Atributo_Logico(r, "customHeight", false);
    l.wOculta = Atributo_Logico(r, "hidden", false);
    l.wRecolhida = Atributo_Logico(r, "collapsed", false);
    l.wNivel = uint8_t(std::clamp<long long>(Atributo_Inteiro(r, "outlineLevel", 0), 0, 7));
    if (Atributo_Logico(r, "customFormat", false))
      l.wEstilo = int32_t(std::max<long long>(0, Atributo_Inteiro(r, "s", 0)));
    uint32_t wCol = 0;
    for (pugi::xml_node c : r.children()) {
      if (Nome_Local(c) != "c") continue;
      TCelula k;
      if (pugi::xml_attribute ra = c.attribute("r")) {
        auto rc = Ler_Celula(QString::fromUtf8(ra.value()));
        if (!rc || rc->first != wNum_Linha) continue;
        k.wColuna = rc->second;
      } else {
        k.wColuna = wCol + 1;
      }
      if (k.wColuna <= wCol || k.wColuna > cLimite_Colunas) continue;
      wCol = k.wColuna;
      k.wEstilo = uint32_t(std::max<long long>(0, Atributo_Inteiro(c, "s", 0)));
      std::string_view t = c.attribute("t").value();
      pugi::xml_node v = Filho(c, "v");
      const char *vt = v.text().get();
      if (t == "s") {
        long long i = -1;
        std::from_chars(vt, vt + std::strlen(vt), i);
        if (i >= 0 && size_t(i) < wMapa.size()) {
          k.wTipo = TTipo_Celula::Texto;
          k.wTexto = wMapa[size_t(i)];
        }
      } else if (t == "str") {
        if (v) {
          k.wTipo = TTipo_Celula::Texto;
          k.wTexto = wTextos.Indice(Decodificar_Escapes(QString::fromUtf8(vt)));
        }
      } else if (t == "inlineStr") {
        k.wTipo = TTipo_Celula::Texto;
        // an inline text with runs keeps them as a rich text of the table (saved as a shared text)
        const pugi::xml_node wIs = Filho(c, "is");
        if (Filho(wIs, "r")) {
          QByteArray wConteudo;
          for (pugi::xml_node r : wIs.children()) wConteudo += Xml_Do_No(r);
          k.wTexto = wTextos.Adicionar_Rico(Texto_Rico(wIs), wConteudo);
        } else {
          k.wTexto = wTextos.Indice(Texto_Rico(wIs));
        }
      } else if (t == "b") {
        if (v) {
          k.wTipo = TTipo_Celula::Booleano;
          k.wNumero = std::strcmp(vt, "1") == 0 || std::strcmp(vt, "true") == 0 ? 1 : 0;
        }
      } else if (t == "e") {
        if (v) {
          k.wTipo = TTipo_Celula::Erro;
          k.wTexto = wTextos.Indice(QString::fromUtf8(vt));
        }
      } else if (t == "d") {
        if (v) {
          k.wTipo = TTipo_Celula::Numero;
          k.wNumero = Serial_Iso(QString::fromUtf8(vt), wDatas_1904);
        }
      } else if (v) {
        double d;
        if (Ler_Real(vt, d)) {
          k.wTipo = TTipo_Celula::Numero;
          k.wNumero = d;
        }
      }
      if (pugi::xml_node f = Filho(c, "f")) {
        std::string_view ft = f.attribute("t").value();
        QString wTexto = QString::fromUtf8(f.text().get());
        TFormula wF;
        if (ft == "shared") {
          long long si = Atributo_Inteiro(f, "si", -1);
          if (si >= 0 && si < 65536) {
            if (size_t(si) >= wCompartilhadas.size()) wCompartilhadas.resize(size_t(si) + 1, {0, 0, {}});
            TCompartilhada &m = wCompartilhadas[size_t(si)];
            if (!wTexto.isEmpty()) {
              m = {wNum_Linha, k.wColuna, wTexto};
            } else if (!m.wTexto.isEmpty()) {
              wTexto = Copiar_Formula(m.wTexto, int(wNum_Linha) - int(m.wLinha), int(k.wColuna) - int(m.wColuna));
            }
          }
        } else if (ft == "array") {
          wF.wArea_Matriz = Atributo(f, "ref");
        } else if (ft == "dataTable") {
          wTexto.clear();  // what-if tables: the cached values stay, the table is not kept
        }
        if (!wTexto.isEmpty()) {
          wF.wTexto = wTexto;
          k.wFormula = int32_t(p.wFormulas.size());
          p.wFormulas.push_back(std::move(wF));
        }
      }
      l.wCelulas.push_back(k);
    }
    wLinhas.push_back(std::move(l));
  }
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

}  // namespace

TStatus Ler_Parte_Planilha(const QByteArray &wXml, TPlanilha &p, const std::vector<uint32_t> &wMapa, bool wDatas_1904) {
  pugi::xml_document d;
  if (!Carregar_Xml(d, wXml)) return TStatus::Falha(QStringLiteral("A planilha \"%1\" está danificada.").arg(p.wNome));
  pugi::xml_node w = d.document_element();
  if (Nome_Local(w) != "worksheet") {  // chart or dialog sheet: kept as it is
    p.wParte_Mantida = true;
    p.wEsqueleto = wXml;
    return TStatus::Sucesso();
  }
  std::vector<pugi::xml_node> wRemover;
  for (pugi::xml_node n : w.children()) {
    if (n.type() != pugi::node_element) continue;
    std::string_view k = Nome_Local(n);
    bool wModelado = true;
    if (k == "sheetPr") {
      wModelado = false;
      p.wAjustar_Pagina = Atributo_Logico(Filho(n, "pageSetUpPr"), "fitToPage", false);
    } else if (k == "sheetViews") {
      wModelado = false;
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
    } else if (k == "sheetFormatPr") {
      wModelado = false;
      p.wAltura_Padrao = Atributo_Real(n, "defaultRowHeight", 15);
      p.wLargura_Padrao = Atributo_Real(n, "defaultColWidth", -1);
      p.wLargura_Base = int(std::clamp<long long>(Atributo_Inteiro(n, "baseColWidth", 8), 0, 255));
      p.wLinhas_Ocultas_Padrao = Atributo_Logico(n, "zeroHeight", false);
    } else if (k == "dimension") {
      // regenerated on save
    } else if (k == "cols") {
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
    } else if (k == "sheetData") {
      Ler_Celulas(n, p, wMapa, wDatas_1904);
      n.remove_children();
      wModelado = false;  // the empty element marks its place
    } else if (k == "mergeCells") {
      for (pugi::xml_node m : n.children())
        if (Nome_Local(m) == "mergeCell")
          if (auto a = Ler_Area(Atributo(m, "ref")); a && !(a->wLinha1 == a->wLinha2 && a->wColuna1 == a->wColuna2))
            p.wMescladas.push_back(*a);
    } else if (k == "conditionalFormatting") {
      p.wCondicionais.push_back(TElemento_Areas{Areas_De(n, "sqref"), Xml_Do_No(n)});
    } else if (k == "dataValidations") {
      for (pugi::xml_node v : n.children())
        if (Nome_Local(v) == "dataValidation")
          p.wValidacoes.push_back(TElemento_Areas{Areas_De(v, "sqref"), Xml_Do_No(v)});
    } else if (k == "hyperlinks") {
      for (pugi::xml_node v : n.children())
        if (Nome_Local(v) == "hyperlink") p.wLinks.push_back(TElemento_Areas{Areas_De(v, "ref"), Xml_Do_No(v)});
    } else if (k == "printOptions") {
      p.wTem_Opcoes_Impressao = true;
      p.wOpcoes_Impressao.wLinhas_Grade = Atributo_Logico(n, "gridLines", false);
      p.wOpcoes_Impressao.wTitulos = Atributo_Logico(n, "headings", false);
      p.wOpcoes_Impressao.wCentralizar_Horizontal = Atributo_Logico(n, "horizontalCentered", false);
      p.wOpcoes_Impressao.wCentralizar_Vertical = Atributo_Logico(n, "verticalCentered", false);
    } else if (k == "pageMargins") {
      p.wTem_Margens = true;
      TMargens &m = p.wMargens;
      m.wEsquerda = Atributo_Real(n, "left", m.wEsquerda);
      m.wDireita = Atributo_Real(n, "right", m.wDireita);
      m.wSuperior = Atributo_Real(n, "top", m.wSuperior);
      m.wInferior = Atributo_Real(n, "bottom", m.wInferior);
      m.wCabecalho = Atributo_Real(n, "header", m.wCabecalho);
      m.wRodape = Atributo_Real(n, "footer", m.wRodape);
    } else if (k == "pageSetup") {
      p.wTem_Config_Pagina = true;
      for (pugi::xml_attribute a : n.attributes())
        p.wConfig_Pagina.wAtributos.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    } else if (k == "headerFooter") {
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
