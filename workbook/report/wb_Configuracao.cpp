// The "<#CONFIG>" sheet of a template: DELETESHEET rows name the sheets to remove before the fill.
#include <cmath>

#include "workbook/report/wb_Relatorio.h"

namespace wb {

std::vector<QString> Aplicar_Folha_Configuracao(TPasta_Trabalho &wPasta) {
  std::vector<QString> wNomes;
  for (int i = 0; i < wPasta.Quantidade_Planilhas(); ++i) wNomes.push_back(wPasta.Planilha(i).wNome);
  int k = -1;
  for (int i = 0; i < wPasta.Quantidade_Planilhas() && k < 0; ++i)
    if (wNomes[size_t(i)].toUpper() == u"<#CONFIG>") k = i;
  if (k < 0) return {};
  TPlanilha &c = wPasta.Planilha(k);
  if (c.Ultima_Linha() < 10) return {};
  std::vector<QString> wExcluir;
  for (uint32_t r = 10; r <= c.Ultima_Linha(); ++r) {
    const TCelula *a = c.Celula(r, 1);
    if (!a || a->wTipo != TTipo_Celula::Texto || c.Texto(*a).trimmed().toUpper() != u"DELETESHEET") continue;
    c.Limpar_Celula(r, 1);
    const TCelula *b = c.Celula(r, 2);
    if (!b || b->wTipo != TTipo_Celula::Numero) continue;
    const double t = std::trunc(b->wNumero);
    if (t >= 1 && t <= double(wNomes.size())) wExcluir.push_back(wNomes[size_t(t) - 1]);
    c.Limpar_Celula(r, 2);
  }
  std::vector<QString> wFeitas;
  for (const QString &n : wExcluir) {
    int i = wPasta.Indice_Planilha(n);
    // The exact name first: two sheets may differ only in letter case.
    for (int j = 0; j < wPasta.Quantidade_Planilhas(); ++j)
      if (wPasta.Planilha(j).wNome == n) i = j;
    if (i >= 0 && wPasta.Excluir_Planilha(i)) wFeitas.push_back(n);
  }
  return wFeitas;
}

}  // namespace wb
