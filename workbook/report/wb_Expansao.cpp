#include "workbook/report/wb_Expansao.h"

#include <algorithm>
#include <unordered_map>

#include "workbook/base/wb_Xml.h"
#include "workbook/formula/wb_Formula.h"
#include "workbook/parts/wb_Partes.h"
#include "workbook/report/wb_Graficos.h"
#include "workbook/report/wb_Texto_Rico_Marcas.h"

namespace wb {

namespace {

QString Local(const TPlanilha &p, uint32_t l, uint32_t c) {
  return QStringLiteral("na célula %1!%2").arg(Citar_Planilha(p.wNome), Nome_Celula(l, c));
}

// Tags of each text of the sheet, parsed once per text.
class TCache_Modelos {
 public:
  TCache_Modelos(const TResolvedor_Marcas &r) : r(r) {}
  // nullptr with wErro set on an unknown tag; a model without tags for texts that hold none.
  const TModelo_Texto *Modelo(const TPlanilha &p, const TCelula &c, uint32_t l, QString &wErro) {
    auto it = wCache.find(c.wTexto);
    if (it != wCache.end()) return &it->second;
    const QString &t = p.Texto(c);
    TModelo_Texto m;
    if (t.contains(QStringLiteral("<#"))) {
      auto a = r.Analisar(t, Local(p, l, c.wColuna));
      if (!a.Ok()) {
        wErro = a.wErro;
        return nullptr;
      }
      m = std::move(*a.wValor);
    }
    return &wCache.emplace(c.wTexto, std::move(m)).first->second;
  }

 private:
  const TResolvedor_Marcas &r;
  std::unordered_map<uint32_t, TModelo_Texto> wCache;
};

// Record of a table seen from an instance: the band's record, else the table's first record.
TRegistro_De Registro_De(const TLayout &L, int32_t wInst, const TResolvedor_Marcas &r) {
  return [&L, wInst, &r](int t) -> qsizetype {
    qsizetype k = L.Registro(wInst, t);
    if (k >= 0) return k;
    return r.Tabelas()[size_t(t)].wFonte->Quantidade_Registros() > 0 ? 0 : -1;
  };
}

// Record of a table seen from a cell of the column pass: the column band's record, else the row band's of the
// cell's row (a crossing band's copy translated into the record it shows), else the table's first record.
TRegistro_De Registro_Da_Celula(const TLayout &Lc, int32_t wInst_C, const TLayout &Ll, int32_t wInst_L,
                                const TResolvedor_Marcas &r) {
  return [&Lc, wInst_C, &Ll, wInst_L, &r](int t) -> qsizetype {
    if (qsizetype k = Lc.Registro(wInst_C, t); k >= 0) {
      if (const TBanda *b = Lc.Banda_Cruzada(t))
        return Lc.Registro_Cruzado(*b, k, Ll.Registro(wInst_L, b->wCruzada), r);
      return k;
    }
    if (qsizetype k = Ll.Registro(wInst_L, t); k >= 0) {
      if (const TBanda *b = Ll.Banda_Cruzada(t))
        return Ll.Registro_Cruzado(*b, k, Lc.Registro(wInst_C, b->wCruzada), r);
      return k;
    }
    return r.Tabelas()[size_t(t)].wFonte->Quantidade_Registros() > 0 ? 0 : -1;
  };
}

uint32_t &Ini(TArea &a, bool wLinhas) { return wLinhas ? a.wLinha1 : a.wColuna1; }
uint32_t &Fim(TArea &a, bool wLinhas) { return wLinhas ? a.wLinha2 : a.wColuna2; }
uint32_t Ini(const TArea &a, bool wLinhas) { return wLinhas ? a.wLinha1 : a.wColuna1; }
uint32_t Fim(const TArea &a, bool wLinhas) { return wLinhas ? a.wLinha2 : a.wColuna2; }

// Areas after the expansion: one per written copy of an area's first position, its end mapped from there.
// wOrigem, when given, receives for each area answered its index in wAreas and the instance of its copy.
struct TOrigem_Area {
  size_t wIndice;
  int32_t wInstancia;
};
std::vector<TArea> Mapear_Areas(const std::vector<TArea> &wAreas, const std::vector<TEmissao> &wEm, const TLayout &L,
                                bool wLinhas, uint32_t wUltima, std::vector<TOrigem_Area> *wOrigem = nullptr) {
  std::unordered_map<uint32_t, std::vector<size_t>> wPor_Inicio;
  std::vector<TArea> v;
  for (size_t i = 0; i < wAreas.size(); ++i) {
    TArea a = wAreas[i];
    if (Ini(a, wLinhas) > wUltima) {  // past everything written: moves with the last rows
      auto x = L.Mapear(Ini(a, wLinhas), 0, TPapel::Inicio), y = L.Mapear(Fim(a, wLinhas), 0, TPapel::Fim);
      if (x && y && *x <= *y) {
        Ini(a, wLinhas) = *x;
        Fim(a, wLinhas) = *y;
        v.push_back(a);
        if (wOrigem) wOrigem->push_back({i, 0});
      }
      continue;
    }
    wPor_Inicio[Ini(a, wLinhas)].push_back(i);
  }
  if (wPor_Inicio.empty()) return v;
  for (const TEmissao &e : wEm) {
    auto it = wPor_Inicio.find(e.wModelo);
    if (it == wPor_Inicio.end()) continue;
    for (size_t i : it->second) {
      TArea a = wAreas[i];
      auto f = L.Mapear(Fim(a, wLinhas), e.wInstancia, TPapel::Fim);
      if (!f || *f < e.wSaida) continue;
      Ini(a, wLinhas) = e.wSaida;
      Fim(a, wLinhas) = *f;
      v.push_back(a);
      if (wOrigem) wOrigem->push_back({i, e.wInstancia});
    }
  }
  return v;
}

bool Cruzam(const TArea &a, const TArea &b) {
  return a.wLinha1 <= b.wLinha2 && b.wLinha1 <= a.wLinha2 && a.wColuna1 <= b.wColuna2 && b.wColuna1 <= a.wColuna2;
}

// Merged cells after the expansion. A merge inside a band is copied with each copy; one that leaves the band
// (its copies would overlap, each running to where its last row moved) stretches once, from its first copy to
// there. Merges of copies that a stretched merge crosses are left out: no cell belongs to two merges.
std::vector<TArea> Mapear_Mescladas(const std::vector<TArea> &wAreas, const std::vector<TEmissao> &wEm,
                                    const TLayout &L, bool wLinhas, uint32_t wUltima) {
  std::vector<TOrigem_Area> wOrigem;
  std::vector<TArea> v = Mapear_Areas(wAreas, wEm, L, wLinhas, wUltima, &wOrigem);
  // Copies of each template merge in the order written; a run of copies that overlap becomes their union
  // (one per copy of an outer band, when the merge leaves a band nested in it).
  std::vector<std::vector<TArea>> wCopias(wAreas.size());
  for (size_t i = 0; i < v.size(); ++i) wCopias[wOrigem[i].wIndice].push_back(v[i]);
  std::vector<TArea> r, wEsticadas;
  for (std::vector<TArea> &c : wCopias) {
    for (size_t i = 0; i < c.size();) {
      TArea u = c[i];
      size_t j = i + 1;
      for (; j < c.size() && Cruzam(u, c[j]); ++j) {
        Ini(u, wLinhas) = std::min(Ini(u, wLinhas), Ini(c[j], wLinhas));
        Fim(u, wLinhas) = std::max(Fim(u, wLinhas), Fim(c[j], wLinhas));
      }
      (j == i + 1 ? r : wEsticadas).push_back(u);
      i = j;
    }
  }
  if (wEsticadas.empty()) {
    std::erase_if(r, [](const TArea &a) { return a.wLinha1 == a.wLinha2 && a.wColuna1 == a.wColuna2; });
    return r;
  }
  // Stretched merges by their start along the axis; one crossing a stretched merge kept before it goes.
  std::sort(wEsticadas.begin(), wEsticadas.end(),
            [&](const TArea &a, const TArea &b) { return Ini(a, wLinhas) < Ini(b, wLinhas); });
  std::vector<TArea> k;
  uint32_t wMaior = 0;  // the longest stretched merge along the axis bounds the look back
  auto Cruza_Mantida = [&](const TArea &a) {
    auto it = std::upper_bound(k.begin(), k.end(), Fim(a, wLinhas),
                               [&](uint32_t f, const TArea &b) { return f < Ini(b, wLinhas); });
    while (it != k.begin()) {
      --it;
      if (uint64_t(Ini(*it, wLinhas)) + wMaior < Ini(a, wLinhas)) break;
      if (Cruzam(a, *it)) return true;
    }
    return false;
  };
  for (const TArea &a : wEsticadas) {
    if (Cruza_Mantida(a)) continue;
    k.push_back(a);
    wMaior = std::max(wMaior, Fim(a, wLinhas) - Ini(a, wLinhas));
  }
  std::erase_if(r, [&](const TArea &a) {
    return (a.wLinha1 == a.wLinha2 && a.wColuna1 == a.wColuna2) || Cruza_Mantida(a);
  });
  r.insert(r.end(), k.begin(), k.end());
  return r;
}

// Joins areas of the same span across the axis that touch or overlap along it.
std::vector<TArea> Juntar(std::vector<TArea> v, bool wLinhas) {
  auto Outro1 = [&](const TArea &a) { return wLinhas ? a.wColuna1 : a.wLinha1; };
  auto Outro2 = [&](const TArea &a) { return wLinhas ? a.wColuna2 : a.wLinha2; };
  std::sort(v.begin(), v.end(), [&](TArea a, TArea b) {
    if (Outro1(a) != Outro1(b)) return Outro1(a) < Outro1(b);
    if (Outro2(a) != Outro2(b)) return Outro2(a) < Outro2(b);
    return Ini(a, wLinhas) < Ini(b, wLinhas);
  });
  std::vector<TArea> r;
  for (TArea a : v) {
    if (!r.empty()) {
      TArea &u = r.back();
      if (Outro1(u) == Outro1(a) && Outro2(u) == Outro2(a) && Ini(a, wLinhas) <= Fim(u, wLinhas) + 1) {
        Fim(u, wLinhas) = std::max(Fim(u, wLinhas), Fim(a, wLinhas));
        continue;
      }
    }
    r.push_back(a);
  }
  return r;
}

// Instance of the first copy of template position wPos: 0 when it lies past everything written or is
// written nowhere.
int32_t Instancia_Primeira_Copia(uint32_t wPos, const std::vector<TEmissao> &wEm, uint32_t wUltima) {
  if (wPos > wUltima) return 0;
  for (const TEmissao &e : wEm)
    if (e.wModelo == wPos) return e.wInstancia;
  return 0;
}

// The newer programs' half of conditional formats (x14:conditionalFormatting in the sheet's extension list, kept
// in the skeleton: a data bar's or icon set's newer settings, under the main rule's id) mapped as the main
// rules are, so both halves keep covering the same cells; one whose cells were all left out goes.
void Mapear_Condicionais_Extensao(TPlanilha &p, const std::vector<TEmissao> &wEm, const TLayout &L, bool wLinhas,
                                  uint32_t wUltima) {
  if (!p.wEsqueleto.contains("conditionalFormattings")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, p.wEsqueleto)) return;
  bool wMudou = false;
  for (pugi::xml_node x : d.document_element().children()) {
    if (Nome_Local(x) != "extLst") continue;
    for (pugi::xml_node e : x.children())
      for (pugi::xml_node g : e.children()) {
        if (Nome_Local(g) != "conditionalFormattings") continue;
        std::vector<pugi::xml_node> wSem;
        for (pugi::xml_node c : g.children()) {
          if (Nome_Local(c) != "conditionalFormatting") continue;
          pugi::xml_node q;
          for (pugi::xml_node k : c.children())
            if (Nome_Local(k) == "sqref") q = k;
          auto a = q ? Ler_Sqref(QString::fromUtf8(q.text().get())) : std::nullopt;
          if (!a) continue;
          const std::vector<TArea> m = Juntar(Mapear_Areas(*a, wEm, L, wLinhas, wUltima), wLinhas);
          if (m.empty())
            wSem.push_back(c);
          else
            q.text().set(Escrever_Sqref(m).toUtf8().constData());
          wMudou = true;
        }
        for (pugi::xml_node c : wSem) g.remove_child(c);
      }
  }
  if (wMudou) p.wEsqueleto = Xml_Do_No(d);
}

// Merged cells, conditional formats, data validations, hyperlinks and page breaks after an expansion.
void Mapear_Anexos(TPlanilha &p, TExpansao_Planilha &x, const std::vector<TEmissao> &wEm, bool wLinhas,
                   uint32_t wUltima) {
  const TLayout &L = x.wLayout;
  p.wMescladas = Mapear_Mescladas(p.wMescladas, wEm, L, wLinhas, wUltima);
  for (auto [v, k] :
       {std::pair{&p.wCondicionais, &x.wInstancia_Condicional}, {&p.wValidacoes, &x.wInstancia_Validacao}}) {
    std::vector<TElemento_Areas> wFicam;
    k->clear();
    for (TElemento_Areas &e : *v) {
      // Formulas are read from the first cell of the first area, wherever its first copy lands.
      const int32_t wInst = e.wAreas.empty() ? 0 : Instancia_Primeira_Copia(Ini(e.wAreas[0], wLinhas), wEm, wUltima);
      e.wAreas = Juntar(Mapear_Areas(e.wAreas, wEm, L, wLinhas, wUltima), wLinhas);
      if (e.wAreas.empty()) continue;
      wFicam.push_back(std::move(e));
      k->push_back(wInst);
    }
    *v = std::move(wFicam);
  }
  Mapear_Condicionais_Extensao(p, wEm, L, wLinhas, wUltima);
  // A link's copy keeps the instance it was written for: its location follows the cells it names from there.
  std::vector<TElemento_Areas> wLinks;
  x.wInstancia_Link.clear();
  std::vector<TOrigem_Area> wOrigem;
  for (const TElemento_Areas &e : p.wLinks) {
    wOrigem.clear();
    const std::vector<TArea> v = Mapear_Areas(e.wAreas, wEm, L, wLinhas, wUltima, &wOrigem);
    for (size_t i = 0; i < v.size(); ++i) {
      wLinks.push_back(TElemento_Areas{{v[i]}, e.wXml});
      x.wInstancia_Link.push_back(wOrigem[i].wInstancia);
    }
  }
  p.wLinks = std::move(wLinks);
  std::vector<TQuebra> &q = wLinhas ? p.wQuebras_Linhas : p.wQuebras_Colunas;
  std::vector<TQuebra> n;
  for (const TQuebra &b : q) {
    if (b.wId > wUltima) {
      if (auto o = L.Mapear(b.wId, 0, TPapel::Fim)) n.push_back(TQuebra{*o, b.wMin, b.wMax, b.wManual});
      continue;
    }
    for (const TEmissao &e : wEm)
      if (e.wModelo == b.wId) n.push_back(TQuebra{e.wSaida, b.wMin, b.wMax, b.wManual});
  }
  q = std::move(n);
}

// Where each template position of the pass is written, for the anchors of drawings and comments.
TCopias Copias_Da_Expansao(const std::vector<TEmissao> &wEm, const TLayout &L, uint32_t wUltima) {
  uint32_t wMaior = wUltima;
  for (const TEmissao &e : wEm) wMaior = std::max(wMaior, e.wModelo);
  auto wInicio = std::make_shared<std::vector<uint32_t>>(size_t(wMaior) + 2, 0);
  for (const TEmissao &e : wEm) ++(*wInicio)[e.wModelo + 1];
  for (size_t i = 1; i < wInicio->size(); ++i) (*wInicio)[i] += (*wInicio)[i - 1];
  auto wSaidas = std::make_shared<std::vector<TCopia>>(wEm.size());
  {
    std::vector<uint32_t> wPos(wInicio->begin(), wInicio->end() - 1);
    for (const TEmissao &e : wEm) (*wSaidas)[wPos[e.wModelo]++] = TCopia{e.wSaida, e.wInstancia != 0, e.wInstancia};
  }
  return [wInicio, wSaidas, wMaior, &L](uint32_t wPos, std::vector<TCopia> &v) {
    if (wPos <= wMaior) {
      for (uint32_t i = (*wInicio)[wPos]; i < (*wInicio)[wPos + 1]; ++i) v.push_back((*wSaidas)[i]);
      return;
    }
    if (auto o = L.Mapear(wPos, 0, TPapel::Celula)) v.push_back(TCopia{*o, false, 0});
  };
}

}  // namespace

void Preencher_Celula(TCelula &c, TPasta_Trabalho &wPasta, const TModelo_Texto &m, const TResolvedor_Marcas &r,
                      const TRegistro_De &wRegistro) {
  if (!m.wUnica) {
    const auto wRico =
        c.wTipo == TTipo_Celula::Texto ? Preencher_Texto_Rico(wPasta, c.wTexto, m, r, wRegistro) : std::nullopt;
    c.wTipo = TTipo_Celula::Texto;
    c.wTexto = wRico ? *wRico : wPasta.Textos().Indice(r.Montar(m, wRegistro));
    return;
  }
  const TValor_Relatorio v = r.Valor(m.wPartes[0], wRegistro);
  switch (v.wTipo) {
    case TValor_Relatorio::TTipo::Nulo:
      c.wTipo = TTipo_Celula::Vazia;
      c.wNumero = 0;
      break;
    case TValor_Relatorio::TTipo::Numero:
      c.wTipo = TTipo_Celula::Numero;
      c.wNumero = v.wNumero;
      break;
    case TValor_Relatorio::TTipo::Booleano:
      c.wTipo = TTipo_Celula::Booleano;
      c.wNumero = v.wNumero != 0 ? 1 : 0;
      break;
    case TValor_Relatorio::TTipo::Data_Hora: {
      c.wTipo = TTipo_Celula::Numero;
      c.wNumero = wPasta.Serial_Data(v.wData_Hora);
      TEstilos &e = wPasta.Estilos();
      const uint32_t wBase = c.wEstilo < e.Quantidade() ? c.wEstilo : 0;
      if (e.Quantidade() == 0 || e.wFormatos[wBase].wId_Formato_Numero == 0)
        c.wEstilo = e.Estilo_Com_Formato(wBase, v.wData_Hora.time() == QTime(0, 0) ? 14 : 22);
      break;
    }
    case TValor_Relatorio::TTipo::Texto:
      c.wTipo = TTipo_Celula::Texto;
      c.wTexto = wPasta.Textos().Indice(v.wTexto);
      break;
  }
}

TStatus Expandir_Linhas(TPasta_Trabalho &wPasta, int wPlanilha, TExpansao_Planilha &x, const TResolvedor_Marcas &r,
                        const std::vector<int> &wAdiar, TAdiadas &wAdiadas) {
  TPlanilha &p = wPasta.Planilha(wPlanilha);
  const uint32_t wUltima = p.Ultima_Linha();
  TLayout &L = x.wLayout;
  const auto wEm_ = L.Expandir(r, wUltima);
  if (!wEm_)
    return TStatus::Falha(
        QStringLiteral("O relatório excede o limite de linhas da planilha %1.").arg(Citar_Planilha(p.wNome)));
  const std::vector<TEmissao> &wEm = *wEm_;
  std::vector<TLinha> wAntigas = std::move(p.Linhas_Editaveis());
  std::vector<TFormula> wFormulas = std::move(p.wFormulas);
  p.Linhas_Editaveis().clear();
  p.wFormulas.clear();
  x.wInstancia_Formula.clear();
  uint32_t wMaior = wUltima;  // bands may reach past the last row that holds anything
  for (const TEmissao &e : wEm) wMaior = std::max(wMaior, e.wModelo);
  std::vector<int32_t> wIndice(size_t(wMaior) + 1, -1);
  for (size_t i = 0; i < wAntigas.size(); ++i) wIndice[wAntigas[i].wNumero] = int32_t(i);
  std::vector<TLinha> &wNovas = p.Linhas_Editaveis();
  wNovas.reserve(wEm.size());
  x.wInstancia_Saida.clear();
  if (!wAdiar.empty()) {
    x.wInstancia_Saida.assign(wEm.empty() ? 1 : size_t(wEm.back().wSaida) + 1, 0);
    for (const TEmissao &e : wEm) x.wInstancia_Saida[e.wSaida] = e.wInstancia;
  }
  TCache_Modelos wCache(r);
  QString wErro;
  for (const TEmissao &e : wEm) {
    const int32_t k = wIndice[e.wModelo];
    if (k < 0) continue;
    const TLinha &a = wAntigas[size_t(k)];
    TLinha &n = wNovas.emplace_back();
    n.wNumero = e.wSaida;
    n.wAltura = a.wAltura;
    n.wAltura_Propria = a.wAltura_Propria;
    n.wOculta = a.wOculta;
    n.wRecolhida = a.wRecolhida;
    n.wNivel = a.wNivel;
    n.wEstilo = a.wEstilo;
    n.wCelulas = a.wCelulas;
    TRegistro_De wRegistro;
    for (TCelula &c : n.wCelulas) {
      if (c.wFormula >= 0) {
        if (size_t(c.wFormula) >= wFormulas.size()) {
          c.wFormula = -1;
          continue;
        }
        p.wFormulas.push_back(wFormulas[size_t(c.wFormula)]);
        x.wInstancia_Formula.push_back(e.wInstancia);
        c.wFormula = int32_t(p.wFormulas.size() - 1);
        continue;
      }
      if (c.wTipo != TTipo_Celula::Texto) continue;
      const TModelo_Texto *m = wCache.Modelo(p, c, e.wModelo, wErro);
      if (!m) return TStatus::Falha(wErro);
      if (!m->wTem_Marcas) continue;
      if (std::any_of(m->wTabelas.begin(), m->wTabelas.end(),
                      [&](int t) { return std::find(wAdiar.begin(), wAdiar.end(), t) != wAdiar.end(); })) {
        wAdiadas.insert(Chave_Celula(e.wSaida, c.wColuna));
        continue;
      }
      if (!wRegistro) wRegistro = Registro_De(L, e.wInstancia, r);
      Preencher_Celula(c, wPasta, *m, r, wRegistro);
    }
  }
  if (!L.Vazio()) {
    Mapear_Anexos(p, x, wEm, true, wUltima);
    x.wInstancia_Grafico.clear();
    Copiar_Ancoras_Planilha(wPasta, p, true, Copias_Da_Expansao(wEm, L, wUltima), &x.wInstancia_Grafico);
  }
  return TStatus::Sucesso();
}

TStatus Expandir_Colunas(TPasta_Trabalho &wPasta, int wPlanilha, TExpansao_Planilha &x, const TResolvedor_Marcas &r,
                         const TAdiadas &wAdiadas, const TExpansao_Planilha &wLinhas) {
  TPlanilha &p = wPasta.Planilha(wPlanilha);
  const uint32_t wUltima = p.Ultima_Coluna();
  TLayout &L = x.wLayout;
  const auto wEm_ = L.Expandir(r, wUltima);
  if (!wEm_)
    return TStatus::Falha(
        QStringLiteral("O relatório excede o limite de colunas da planilha %1.").arg(Citar_Planilha(p.wNome)));
  const std::vector<TEmissao> &wEm = *wEm_;
  std::vector<TFormula> wFormulas = std::move(p.wFormulas);
  p.wFormulas.clear();
  x.wInstancia_Formula.clear();
  // Where each template column is written: emissions grouped by template column.
  // Bands may reach past the last column that holds a cell.
  uint32_t wMaior = wUltima;
  for (const TEmissao &e : wEm) wMaior = std::max(wMaior, e.wModelo);
  std::vector<uint32_t> wInicio(size_t(wMaior) + 2, 0);
  for (const TEmissao &e : wEm) ++wInicio[e.wModelo + 1];
  for (size_t i = 1; i < wInicio.size(); ++i) wInicio[i] += wInicio[i - 1];
  std::vector<const TEmissao *> wPor_Coluna(wEm.size());
  {
    std::vector<uint32_t> wPos(wInicio.begin(), wInicio.end() - 1);
    for (const TEmissao &e : wEm) wPor_Coluna[wPos[e.wModelo]++] = &e;
  }
  TCache_Modelos wCache(r);
  QString wErro;
  for (TLinha &l : p.Linhas_Editaveis()) {
    std::vector<TCelula> wAntigas = std::move(l.wCelulas);
    l.wCelulas.clear();
    for (const TCelula &a : wAntigas) {
      for (uint32_t i = wInicio[a.wColuna]; i < wInicio[a.wColuna + 1]; ++i) {
        const TEmissao &e = *wPor_Coluna[i];
        TCelula c = a;
        c.wColuna = e.wSaida;
        if (c.wFormula >= 0 && size_t(c.wFormula) < wFormulas.size()) {
          p.wFormulas.push_back(wFormulas[size_t(c.wFormula)]);
          x.wInstancia_Formula.push_back(e.wInstancia);
          c.wFormula = int32_t(p.wFormulas.size() - 1);
        } else if (c.wTipo == TTipo_Celula::Texto && wAdiadas.count(Chave_Celula(l.wNumero, a.wColuna))) {
          c.wFormula = -1;
          const TModelo_Texto *m = wCache.Modelo(p, c, l.wNumero, wErro);
          if (!m) return TStatus::Falha(wErro);
          if (m->wTem_Marcas) {
            const std::vector<int32_t> &wIL = wLinhas.wInstancia_Saida;
            const int32_t wInst_L = l.wNumero < wIL.size() ? wIL[l.wNumero] : 0;
            Preencher_Celula(c, wPasta, *m, r, Registro_Da_Celula(L, e.wInstancia, wLinhas.wLayout, wInst_L, r));
          }
        } else {
          c.wFormula = -1;
        }
        l.wCelulas.push_back(c);
      }
    }
    std::sort(l.wCelulas.begin(), l.wCelulas.end(),
              [](const TCelula &a, const TCelula &b) { return a.wColuna < b.wColuna; });
  }
  // Column formats: each written column takes its template column's; columns past the cells move along.
  std::vector<TColuna> wCols;
  auto Coluna_De = [&](uint32_t c) -> const TColuna * {
    for (const TColuna &k : p.wColunas)
      if (k.wMin <= c && c <= k.wMax) return &k;
    return nullptr;
  };
  auto Anexar = [&](TColuna k, uint32_t wIni, uint32_t wFim) {
    k.wMin = wIni;
    k.wMax = wFim;
    if (!wCols.empty()) {
      TColuna &u = wCols.back();
      if (u.wMax + 1 == wIni && u.wLargura == k.wLargura && u.wOculta == k.wOculta && u.wEstilo == k.wEstilo &&
          u.wLargura_Propria == k.wLargura_Propria && u.wNivel == k.wNivel) {
        u.wMax = wFim;
        return;
      }
    }
    wCols.push_back(k);
  };
  for (const TEmissao &e : wEm)
    if (const TColuna *k = Coluna_De(e.wModelo)) Anexar(*k, e.wSaida, e.wSaida);
  for (const TColuna &k : p.wColunas) {
    if (k.wMax <= wUltima) continue;
    const uint32_t a = std::max(k.wMin, wUltima + 1);
    auto x1 = L.Mapear(a, 0, TPapel::Inicio), x2 = L.Mapear(k.wMax, 0, TPapel::Fim);
    if (x1 && x2 && *x1 <= *x2 && (wCols.empty() || *x1 > wCols.back().wMax)) Anexar(k, *x1, *x2);
  }
  p.wColunas = std::move(wCols);
  Mapear_Anexos(p, x, wEm, false, wUltima);
  x.wInstancia_Grafico.clear();
  Copiar_Ancoras_Planilha(wPasta, p, false, Copias_Da_Expansao(wEm, L, wUltima), &x.wInstancia_Grafico);
  return TStatus::Sucesso();
}

namespace {

std::optional<TReferencia_Formula> Mapear_Ref(TReferencia_Formula r, const TLayout &L, int32_t k, bool wLinhas) {
  using T = TReferencia_Formula::TTipo;
  if ((wLinhas && r.wTipo == T::Colunas) || (!wLinhas && r.wTipo == T::Linhas)) return r;
  int &a = wLinhas ? r.wLinha1 : r.wColuna1;
  int &b = wLinhas ? r.wLinha2 : r.wColuna2;
  if (a < 1 || b < 1) return r;
  // What a band left no row (column) for, such as the records of a band that came out empty, reads
  // as empty cells: the last row (column) of the sheet, which no report writes. A total over it is 0,
  // a count 0, an average its division error, and the formula stays valid where #REF! would not.
  const int wVazia = wLinhas ? cMax_Linhas : cMax_Colunas;
  if (r.wTipo == T::Celula) {
    auto o = L.Mapear(uint32_t(a), k, TPapel::Celula);
    a = b = o ? int(*o) : wVazia;
    return r;
  }
  auto x = L.Mapear(uint32_t(std::min(a, b)), k, TPapel::Inicio),
       y = L.Mapear(uint32_t(std::max(a, b)), k, TPapel::Fim);
  if (!x || !y || *x > *y) {
    a = b = wVazia;
    return r;
  }
  a = int(*x);
  b = int(*y);
  return r;
}

// The formulas of a conditional format or data validation (<formula>, <formula1>, <formula2>) rewritten, and
// the thresholds of colour scales, data bars and icon sets that a formula gives (<cfvo val="$C$8">).
void Reescrever_Formulas_Elemento(TElemento_Areas &e, const TMapa_Referencias &wMapa) {
  if (!e.wXml.contains("formula") && !e.wXml.contains("cfvo")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, e.wXml)) return;
  bool wMudou = false;
  std::vector<pugi::xml_node> wPilha{d.document_element()};
  while (!wPilha.empty()) {
    pugi::xml_node n = wPilha.back();
    wPilha.pop_back();
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_element) wPilha.push_back(c);
    const std::string_view k = Nome_Local(n);
    if (k == "cfvo") {
      pugi::xml_attribute a = n.attribute("val");
      const QString t = QString::fromUtf8(a.value());
      bool wNumero = false;
      t.toDouble(&wNumero);
      if (!a || wNumero || t.isEmpty()) continue;
      auto r = Reescrever_Referencias(t, wMapa);
      if (!r || *r == t) continue;
      a.set_value(r->toUtf8().constData());
      wMudou = true;
      continue;
    }
    if (k != "formula" && k != "formula1" && k != "formula2") continue;
    const QString t = QString::fromUtf8(n.text().get());
    auto r = Reescrever_Referencias(t, wMapa);
    if (!r || *r == t) continue;
    n.text().set(r->toUtf8().constData());
    wMudou = true;
  }
  if (wMudou) e.wXml = Xml_Do_No(d.document_element());
}

// The formulas of the newer half of conditional formats (<xm:f> under x14:conditionalFormatting in the sheet's
// extension list, e.g. a data bar's highest value in $C$8), rewritten as formulas read from outside the bands.
void Reescrever_Formulas_Extensao(TPlanilha &p, const TMapa_Referencias &wMapa) {
  if (!p.wEsqueleto.contains("conditionalFormattings") || !p.wEsqueleto.contains(":f>")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, p.wEsqueleto)) return;
  bool wMudou = false;
  std::vector<pugi::xml_node> wPilha;
  for (pugi::xml_node x : d.document_element().children())
    if (Nome_Local(x) == "extLst")
      for (pugi::xml_node e : x.children())
        for (pugi::xml_node g : e.children())
          if (Nome_Local(g) == "conditionalFormattings") wPilha.push_back(g);
  while (!wPilha.empty()) {
    pugi::xml_node n = wPilha.back();
    wPilha.pop_back();
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_element) wPilha.push_back(c);
    if (Nome_Local(n) != "f") continue;
    const QString t = QString::fromUtf8(n.text().get());
    auto r = Reescrever_Referencias(t, wMapa);
    if (!r || *r == t) continue;
    n.text().set(r->toUtf8().constData());
    wMudou = true;
  }
  if (wMudou) p.wEsqueleto = Xml_Do_No(d);
}

// The location inside the workbook that a hyperlink goes to (location="Clientes!D6"), rewritten like a
// formula's reference; a defined name or a text that is no reference stays.
void Reescrever_Local_Link(TElemento_Areas &e, const TMapa_Referencias &wMapa) {
  if (!e.wXml.contains("location")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, e.wXml)) return;
  pugi::xml_attribute a = d.document_element().attribute("location");
  if (!a) return;
  const QString t = QString::fromUtf8(a.value());
  auto r = Reescrever_Referencias(t, wMapa);
  if (!r || *r == t || r->contains(QStringLiteral("#REF!"))) return;
  a.set_value(r->toUtf8().constData());
  e.wXml = Xml_Do_No(d.document_element());
}

}  // namespace

void Reescrever_Referencias_Pasta(TPasta_Trabalho &wPasta, bool wLinhas,
                                  const std::vector<const TExpansao_Planilha *> &wExp) {
  if (std::none_of(wExp.begin(), wExp.end(), [](auto *e) { return e != nullptr; })) return;
  QHash<QString, int> wIndices;
  for (int i = 0; i < wPasta.Quantidade_Planilhas(); ++i) wIndices.insert(wPasta.Planilha(i).wNome.toUpper(), i);
  auto Mapa = [&](int wPropria, int32_t k) {
    return [&, wPropria, k](const TReferencia_Formula &r) -> std::optional<TReferencia_Formula> {
      const int wAlvo = r.wPlanilha.isEmpty() ? wPropria : wIndices.value(r.wPlanilha.toUpper(), -1);
      if (wAlvo < 0 || size_t(wAlvo) >= wExp.size() || !wExp[size_t(wAlvo)]) return r;
      return Mapear_Ref(r, wExp[size_t(wAlvo)]->wLayout, wAlvo == wPropria ? k : 0, wLinhas);
    };
  };
  for (int s = 0; s < wPasta.Quantidade_Planilhas(); ++s) {
    TPlanilha &p = wPasta.Planilha(s);
    const TExpansao_Planilha *e = size_t(s) < wExp.size() ? wExp[size_t(s)] : nullptr;
    for (size_t i = 0; i < p.wFormulas.size(); ++i) {
      const int32_t k = e && i < e->wInstancia_Formula.size() ? e->wInstancia_Formula[i] : 0;
      TFormula &f = p.wFormulas[i];
      if (auto t = Reescrever_Referencias(f.wTexto, Mapa(s, k))) f.wTexto = *t;
      if (!f.wArea_Matriz.isEmpty())
        if (auto t = Reescrever_Referencias(f.wArea_Matriz, Mapa(s, k))) f.wArea_Matriz = *t;
    }
    for (auto [v, k] : {std::pair{&p.wCondicionais, e ? &e->wInstancia_Condicional : nullptr},
                        {&p.wValidacoes, e ? &e->wInstancia_Validacao : nullptr}})
      for (size_t i = 0; i < v->size(); ++i)
        Reescrever_Formulas_Elemento((*v)[i], Mapa(s, k && i < k->size() ? (*k)[i] : 0));
    for (size_t i = 0; i < p.wLinks.size(); ++i)
      Reescrever_Local_Link(p.wLinks[i], Mapa(s, e && i < e->wInstancia_Link.size() ? e->wInstancia_Link[i] : 0));
    Reescrever_Formulas_Extensao(p, Mapa(s, 0));
  }
  for (TNome_Definido &n : wPasta.wNomes) {
    if (E_Nome_De_Banda(n.wNome)) continue;
    if (auto t = Reescrever_Referencias(n.wTexto, Mapa(n.wPlanilha, 0))) n.wTexto = *t;
  }
  // Charts name the sheet of every reference and see the bands from outside; a chart in a band sees the
  // cells of the copy it sits on, as a formula there would.
  QHash<QString, std::pair<int, int32_t>> wNa_Banda;
  for (int s = 0; s < wPasta.Quantidade_Planilhas(); ++s)
    if (const TExpansao_Planilha *e = size_t(s) < wExp.size() ? wExp[size_t(s)] : nullptr)
      for (const auto &[wParte, k] : e->wInstancia_Grafico) wNa_Banda.insert(wParte, {s, k});
  Reescrever_Graficos(wPasta, [&](const QString &wParte) -> TMapa_Referencias {
    const auto it = wNa_Banda.constFind(wParte);
    return it == wNa_Banda.constEnd() ? Mapa(-1, 0) : Mapa(it->first, it->second);
  });
}

}  // namespace wb
