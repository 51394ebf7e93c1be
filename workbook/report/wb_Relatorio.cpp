// The fill of a template: configuration sheet, row pass, column pass, headers, footers and sheet names,
// then the evaluation of the formulas.
#include "workbook/report/wb_Relatorio.h"

#include <QSet>
#include <optional>

#include "workbook/report/wb_Avaliacao.h"
#include "workbook/report/wb_Expansao.h"
#include "workbook/report/wb_Graficos.h"

namespace wb {

void TMotor_Relatorio::Adicionar_Tabela(const QString &wNome, const TFonte_Registros &wFonte) {
  for (TTabela &t : wTabelas)
    if (t.wNome.compare(wNome, Qt::CaseInsensitive) == 0) {
      t.wFonte = &wFonte;
      return;
    }
  wTabelas.push_back(TTabela{wNome, &wFonte});
}

void TMotor_Relatorio::Definir_Valor(const QString &wNome, const TValor_Relatorio &wValor) {
  wValores.insert(wNome.toUpper(), wValor);
}

void TMotor_Relatorio::Limpar_Tabelas() { wTabelas.clear(); }

namespace {

TStatus Trocar_Cabecalhos(TPlanilha &p, const TResolvedor_Marcas &r) {
  TCabecalho_Rodape &h = p.wCabecalho_Rodape;
  const TRegistro_De wPrimeiro = [&r](int t) -> qsizetype {
    return r.Tabelas()[size_t(t)].wFonte->Quantidade_Registros() > 0 ? 0 : -1;
  };
  for (QString *s : {&h.wCabecalho_Impar, &h.wRodape_Impar, &h.wCabecalho_Par, &h.wRodape_Par, &h.wCabecalho_Primeira,
                     &h.wRodape_Primeira}) {
    if (!s->contains(QStringLiteral("<#"))) continue;
    auto m = r.Analisar(*s, QStringLiteral("no cabeçalho ou rodapé da planilha %1").arg(Citar_Planilha(p.wNome)));
    if (!m.Ok()) return TStatus::Falha(m.wErro);
    *s = r.Montar(*m.wValor, wPrimeiro, true);
  }
  return TStatus::Sucesso();
}

// Every tag of the cells must name a value or a field, also in bands that get no records.
TStatus Validar_Marcas(const TPasta_Trabalho &wPasta, const TResolvedor_Marcas &r) {
  for (int s = 0; s < wPasta.Quantidade_Planilhas(); ++s) {
    const TPlanilha &p = wPasta.Planilha(s);
    QSet<uint32_t> wVistos;
    for (const TLinha &l : p.Linhas())
      for (const TCelula &c : l.wCelulas) {
        if (c.wTipo != TTipo_Celula::Texto || c.wFormula >= 0 || wVistos.contains(c.wTexto)) continue;
        wVistos.insert(c.wTexto);
        if (!p.Texto(c).contains(QStringLiteral("<#"))) continue;
        auto m = r.Analisar(
            p.Texto(c),
            QStringLiteral("na célula %1!%2").arg(Citar_Planilha(p.wNome), Nome_Celula(l.wNumero, c.wColuna)));
        if (!m.Ok()) return TStatus::Falha(m.wErro);
      }
  }
  return TStatus::Sucesso();
}

}  // namespace

TStatus TMotor_Relatorio::Executar(TPasta_Trabalho &wPasta) const {
  const TResolvedor_Marcas r(wTabelas, wValores);
  // The configuration sheet has done its work before the fill.
  for (int i = wPasta.Quantidade_Planilhas() - 1; i >= 0; --i)
    if (wPasta.Planilha(i).wNome.toUpper() == u"<#CONFIG>" && wPasta.Quantidade_Planilhas() > 1)
      wPasta.Excluir_Planilha(i);

  if (TStatus e = Validar_Marcas(wPasta, r); !e.Ok()) return e;
  const int n = wPasta.Quantidade_Planilhas();
  std::vector<std::optional<TExpansao_Planilha>> wLinhas(static_cast<size_t>(n)), wColunas(static_cast<size_t>(n));
  for (int s = 0; s < n; ++s) {
    auto l = Descobrir_Bandas(wPasta, s, true, r);
    if (!l.Ok()) return TStatus::Falha(l.wErro);
    wLinhas[size_t(s)].emplace(TExpansao_Planilha{std::move(*l.wValor), {}, {}, {}, {}, {}, {}});
    auto c = Descobrir_Bandas(wPasta, s, false, r);
    if (!c.Ok()) return TStatus::Falha(c.wErro);
    if (!c.wValor->Vazio()) {
      // Bands that cross a band of the other axis and show, per record of it, their own records.
      Cruzar_Bandas(*c.wValor, wLinhas[size_t(s)]->wLayout, wPasta.Planilha(s), false, r);
      Cruzar_Bandas(wLinhas[size_t(s)]->wLayout, *c.wValor, wPasta.Planilha(s), true, r);
      wColunas[size_t(s)].emplace(TExpansao_Planilha{std::move(*c.wValor), {}, {}, {}, {}, {}, {}});
    }
  }
  // Rows: every sheet goes through it (its tags are replaced there); bands grow where there are any.
  std::vector<TAdiadas> wAdiadas(static_cast<size_t>(n));
  std::vector<const TExpansao_Planilha *> wPor_Linhas(static_cast<size_t>(n), nullptr),
      wPor_Colunas(static_cast<size_t>(n), nullptr);
  for (int s = 0; s < n; ++s) {
    std::vector<int> wAdiar;
    if (wColunas[size_t(s)])
      for (const TBanda &b : wColunas[size_t(s)]->wLayout.wBandas)
        if (b.wTabela >= 0) wAdiar.push_back(b.wTabela);
    // A row band crossing a column band is filled by the column pass, which knows the column's record.
    if (!wAdiar.empty())
      for (const TBanda &b : wLinhas[size_t(s)]->wLayout.wBandas)
        if (b.wCruzada >= 0) wAdiar.push_back(b.wTabela);
    TStatus e = Expandir_Linhas(wPasta, s, *wLinhas[size_t(s)], r, wAdiar, wAdiadas[size_t(s)]);
    if (!e.Ok()) return e;
    if (!wLinhas[size_t(s)]->wLayout.Vazio()) wPor_Linhas[size_t(s)] = &*wLinhas[size_t(s)];
  }
  Reescrever_Referencias_Pasta(wPasta, true, wPor_Linhas);
  for (int s = 0; s < n; ++s) {
    if (!wColunas[size_t(s)]) continue;
    TStatus e = Expandir_Colunas(wPasta, s, *wColunas[size_t(s)], r, wAdiadas[size_t(s)], *wLinhas[size_t(s)]);
    if (!e.Ok()) return e;
    wPor_Colunas[size_t(s)] = &*wColunas[size_t(s)];
  }
  Reescrever_Referencias_Pasta(wPasta, false, wPor_Colunas);

  for (int s = 0; s < n; ++s) {
    TStatus e = Trocar_Cabecalhos(wPasta.Planilha(s), r);
    if (!e.Ok()) return e;
  }
  // Sheet names last: the passes find sheets by the names the formulas use.
  for (int s = 0; s < n; ++s) {
    const QString wNome = wPasta.Planilha(s).wNome;
    if (!wNome.contains(QStringLiteral("<#"))) continue;
    auto m = r.Analisar(wNome, QStringLiteral("no nome da planilha %1").arg(Citar_Planilha(wNome)));
    if (!m.Ok()) return TStatus::Falha(m.wErro);
    const QString wNovo = r.Montar(*m.wValor, [&r](int t) -> qsizetype {
      return r.Tabelas()[size_t(t)].wFonte->Quantidade_Registros() > 0 ? 0 : -1;
    });
    TStatus e = wPasta.Renomear_Planilha(s, wNovo);
    if (!e.Ok()) return e;
  }
  std::erase_if(wPasta.wNomes, [](const TNome_Definido &k) { return E_Nome_De_Banda(k.wNome); });
  Avaliar_Pasta(wPasta, wRelogio_);
  Atualizar_Caches_Graficos(wPasta);
  wPasta.Pedir_Recalculo(true);
  return TStatus::Sucesso();
}

}  // namespace wb
