// Formula texts from outside: parse, print and parse again, rewrite references, evaluate alone and as a
// small workbook. Checks that printing is stable and that nothing crashes, hangs or grows without bound.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "workbook/formula/wb_Celulas_Memoria.h"
#include "workbook/formula/wb_Formula.h"
#include "workbook/formula/wb_Formula_Arvore.h"

using namespace wb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  if (wTamanho > 70000) return 0;
  const QString w = QString::fromUtf8(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));

  const formula::TArvore a = formula::Analisar_Formula(w);
  if (a.wRaiz) {
    const QString p = formula::Imprimir_Formula(*a.wRaiz);
    const formula::TArvore b = formula::Analisar_Formula(p);
    if (!b.wRaiz || formula::Imprimir_Formula(*b.wRaiz) != p) std::abort();
  }

  const int k = wTamanho ? wDados[0] : 0;
  const QString f = QStringLiteral("Folha");
  Deslocar_Formula(w, f, f, k & 1, 1 + (k >> 1) % 12, (k & 2) ? 3 : -2, (k & 4) ? 2 : 0);
  Deslocar_Formula(w, QStringLiteral("Outra"), f, true, cMax_Linhas, 5);
  Copiar_Formula(w, (k % 7) - 3, (k % 5) - 2);
  Renomear_Planilha(w, f, QStringLiteral("Nova 'folha'"));
  Invalidar_Planilha(w, f);

  TCelulas_Memoria c;
  c.Definir(f, QStringLiteral("A1"), TValor_Formula::Numero(3));
  c.Definir(f, QStringLiteral("B2"), TValor_Formula::Texto(QStringLiteral("abc")));
  c.Definir(f, QStringLiteral("C3"), TValor_Formula::Erro(TErro_Formula::NA));
  c.Definir(QStringLiteral("Outra"), QStringLiteral("A1"), TValor_Formula::Logico(true));
  c.Definir_Nome(QStringLiteral("Nome"), w);  // a name that may read itself
  c.Definir_Formula(f, QStringLiteral("D1"), w);
  c.Definir_Formula(f, QStringLiteral("D2"), QStringLiteral("D1+SUM(A:D)"));
  c.Definir_Formula(QStringLiteral("Outra"), QStringLiteral("B1"), w);
  TOpcoes_Formula o;
  o.wRelogio = [] { return QDateTime(QDate(2024, 2, 29), QTime(12, 0)); };
  o.wMax_Passos = 200000;
  Avaliar_Formula(w, f, 4, 4, c, o);
  Avaliar_Formulas(c.Formulas(), c, o);
  return 0;
}
