// Evaluation of every formula of a workbook: dependency order, cached values of unsupported formulas,
// cycles, long chains.
#include <gtest/gtest.h>

#include <map>

#include "workbook/formula/wb_Celulas_Memoria.h"
#include "workbook/formula/wb_Formula.h"

using namespace wb;

namespace {

using TEstado = TAvaliacao_Formula::TEstado;

TValor_Formula N(double v) { return TValor_Formula::Numero(v); }

// Maps an address to the index of its formula in Formulas(), comparing only row and column. The
// address must parse, because the result is dereferenced. On a miss it records a failure and
// returns 0.
size_t Indice(const std::vector<TCelula_Formula> &w, const QString &wEndereco) {
  const auto r = Analisar_Referencia(wEndereco);
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i].wLinha == r->wLinha1 && w[i].wColuna == r->wColuna1) return i;
  ADD_FAILURE() << "sem fórmula em " << wEndereco.toStdString();
  return 0;
}

}  // namespace

// B3 is listed before its inputs yet must run after them. B1's cached -1 is ignored because its
// formula is supported, giving 2, so B3 is 2+3+Outra!A1 (2*10) = 25. D1 (unsupported) and D3
// (unparsable) keep their cached 42 and 5, which D2 and D4 read.
TEST(Formula_Pasta, Ordem_Cache_E_Ciclos) {
  TCelulas_Memoria c;
  const QString f = QStringLiteral("Folha");
  c.Definir(f, "A1", N(1));
  c.Definir_Formula(f, "B3", QStringLiteral("SUM(B1:B2)+Outra!A1"));  // listed before what it reads
  c.Definir_Formula(f, "B1", QStringLiteral("A1*2"), N(-1));
  c.Definir_Formula(f, "B2", QStringLiteral("B1+1"));
  c.Definir_Formula(QStringLiteral("Outra"), "A1", QStringLiteral("Folha!B1*10"));
  c.Definir_Formula(f, "C1", QStringLiteral("C2"));
  c.Definir_Formula(f, "C2", QStringLiteral("C1"));
  c.Definir_Formula(f, "C3", QStringLiteral("C1+1"));
  c.Definir_Formula(f, "C4", QStringLiteral("C4+1"));
  c.Definir_Formula(f, "D1", QStringLiteral("VLOOKUP(1,A1:A2,1)"), N(42));
  c.Definir_Formula(f, "D2", QStringLiteral("D1+1"), N(0));
  c.Definir_Formula(f, "D3", QStringLiteral("SUM(("), N(5));
  c.Definir_Formula(f, "D4", QStringLiteral("D3*2"));
  c.Definir_Formula(f, "E1", QStringLiteral("IF(A1=1,E2,E3)"));
  c.Definir_Formula(f, "E2", QStringLiteral("7"));
  c.Definir_Formula(f, "E3", QStringLiteral("E1"));  // a cycle only through the branch not taken

  const auto &w = c.Formulas();
  std::vector<size_t> wOrdem;
  std::map<size_t, int> wChamadas;
  // The callback runs as each formula finishes, so wOrdem records the evaluation order and
  // wChamadas shows that none is reported twice; {} passes default options.
  const std::vector<TAvaliacao_Formula> r = Avaliar_Formulas(w, c, {}, [&](size_t i, const TAvaliacao_Formula &) {
    wOrdem.push_back(i);
    ++wChamadas[i];
  });
  ASSERT_EQ(r.size(), w.size());
  EXPECT_EQ(wOrdem.size(), w.size());
  for (const auto &[i, n] : wChamadas) EXPECT_EQ(n, 1) << i;
  // The place of a cell's formula in the evaluation order.
  auto Posicao = [&](const char *e) {
    return std::find(wOrdem.begin(), wOrdem.end(), Indice(w, QString::fromLatin1(e))) - wOrdem.begin();
  };
  auto Resultado = [&](const char *e) { return r[Indice(w, QString::fromLatin1(e))]; };

  EXPECT_EQ(Resultado("B1").wValor, N(2));
  EXPECT_EQ(Resultado("B2").wValor, N(3));
  EXPECT_EQ(Resultado("B3").wValor, N(25));
  EXPECT_LT(Posicao("B1"), Posicao("B2"));
  EXPECT_LT(Posicao("B2"), Posicao("B3"));
  for (const char *e : {"C1", "C2", "C3", "C4"}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(Resultado(e).wEstado, TEstado::Ciclo);
    EXPECT_EQ(Resultado(e).wValor, TValor_Formula::Erro(TErro_Formula::Ref));
  }
  EXPECT_EQ(Resultado("D1").wEstado, TEstado::Nao_Suportado);
  EXPECT_EQ(Resultado("D2").wValor, N(43));  // from D1's cached value
  EXPECT_EQ(Resultado("D3").wEstado, TEstado::Invalida);
  EXPECT_EQ(Resultado("D4").wValor, N(10));
  EXPECT_EQ(Resultado("E1").wEstado, TEstado::Ok);
  EXPECT_EQ(Resultado("E1").wValor, N(7));
}

// The test reads r[0] as A20000, the first one defined, expecting 20000, and r.back() as B1,
// expecting 1+2+...+n = n(n+1)/2.
TEST(Formula_Pasta, Cadeia_Longa_Sem_Recursao) {
  // Each cell reads the one above; listed bottom first, so the whole chain waits on the first cell.
  TCelulas_Memoria c;
  const QString f = QStringLiteral("F");
  const int n = 20000;
  for (int i = n; i >= 2; --i) c.Definir_Formula(f, QStringLiteral("A%1").arg(i), QStringLiteral("A%1+1").arg(i - 1));
  c.Definir_Formula(f, "A1", QStringLiteral("1"));
  c.Definir_Formula(f, "B1", QStringLiteral("SUM(A:A)"));
  const auto r = Avaliar_Formulas(c.Formulas(), c);
  EXPECT_EQ(r[0].wValor, N(n));
  EXPECT_EQ(r.back().wValor, N(double(n) * (n + 1) / 2));
  // A long cycle ends too.
  TCelulas_Memoria k;
  // i % n + 1 points A20000 back to A1, closing the ring, so no cell can start it.
  for (int i = 1; i <= n; ++i) k.Definir_Formula(f, QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i % n + 1));
  for (const TAvaliacao_Formula &a : Avaliar_Formulas(k.Formulas(), k)) EXPECT_EQ(a.wEstado, TEstado::Ciclo);
}
