// Token substitution of the host-product labels, on the default vocabulary and on host words.
#include <gtest/gtest.h>

#include "data/kv_Labels.h"

namespace {

TLabels_Host Labels_Teste() {
  TLabels_Host wLabels{Labels_Padrao(), {}};
  TParametros_Host &p = wLabels.wParametros;
  p.wIMP_ENTRADA = {"ICMS", "IPI", "PIS", "COFINS", "ISS"};
  p.wIMP_SAIDA = {"ICMS-S", "IPI-S", "PIS-S"};
  for (int i = 0; i < 9; ++i) p.wIMP_MK[i] = QStringLiteral("MK%1").arg(i + 1);
  for (int i = 0; i < 10; ++i) {
    p.wMOEDA[i] = QStringLiteral("Moeda%1").arg(i);
    p.wSIMBOLO[i] = QStringLiteral("S%1").arg(i);
  }
  return wLabels;
}

struct TCaso {
  const char *wNome;
  QString wTexto;
  QString wEsperado;
};
void PrintTo(const TCaso &c, std::ostream *wSaida) { *wSaida << c.wNome; }

class Substituicao : public testing::TestWithParam<TCaso> {};

TEST_P(Substituicao, TextoTraduzido) {
  EXPECT_EQ(Substituir_Labels(GetParam().wTexto, Labels_Teste()).toStdString(), GetParam().wEsperado.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Labels, Substituicao,
    testing::Values(
        TCaso{"NoToken", "Relatório de vendas", "Relatório de vendas"}, TCaso{"Singular", "§001S", "Setor produtivo"},
        TCaso{"SingularLower", "§000s", "matéria-prima"}, TCaso{"PluralLower", "§008p", "clientes"},
        TCaso{"PluralAccentLower", "§072p", "produções (fabricação)"}, TCaso{"Abbreviation", "§000A", "MAT."},
        TCaso{"AbbreviationLower", "§032a", "cusr"}, TCaso{"Short", "§027R", "M.O.D."},
        TCaso{"ShortLower", "§039r", "setup"}, TCaso{"ArticleMasculine", "d§001g", "do"},
        TCaso{"ArticleFeminine", "d§000g", "da"}, TCaso{"ArticleUpper", "§008G §000G", "O A"},
        TCaso{"SomeMasculine", "algu§008n", "alguns"}, TCaso{"SomeFeminine", "algu§000n", "algumas"},
        TCaso{"Ending", "§008e §000E", "e a"}, TCaso{"Contraction", "§008O/§000o", "AO/a"},
        TCaso{"Possessive", "§008k §000K §008l §000L", "seu sua seus suas"},
        TCaso{"Indefinite", "§008u §000U", "um uma"}, TCaso{"PluralArticles", "§008X §000x", "Os as"},
        TCaso{"PluralContractions", "§008Z §000Z §008z §000z", "Aos Às aos às"}, TCaso{"GenderOfRow69", "§069g", "a"},
        TCaso{"UnknownForm", "§001Q", "?????"}, TCaso{"InputTax", "§IE1 do mês", "ICMSdo mês"},
        TCaso{"InputTaxFifth", "§IE5x", "ISS"}, TCaso{"InputTaxOutOfRange", "§IE7x", "????"},
        TCaso{"InputTaxAtEnd", "Imposto §IE", "Imposto ????"}, TCaso{"OutputTax", "§IS3x", "PIS-S"},
        TCaso{"OutputTaxOutOfRange", "§IS4x", "????"}, TCaso{"MarkUp", "§IM9x", "MK9"},
        TCaso{"MarkUpZero", "§IM0x", "????"}, TCaso{"Symbol", "§SM3x", "S3"}, TCaso{"SymbolNoDigit", "§SMxx", "S0"},
        TCaso{"CurrencyName", "§NM9x", "Moeda9"}, TCaso{"CurrencyAtEnd", "em §NM", "em Moeda0"},
        TCaso{"SameTokenTwice", "§001S e §001S", "Setor produtivo e Setor produtivo"},
        TCaso{"SingularBothCases", "§001S / §001s", "Setor produtivo / setor produtivo"},
        TCaso{"NotANumberStops", "§ABCD e §001S", "§ABCD e §001S"},
        TCaso{"EarlierTokensKept", "§001S, §ABCD, §001s", "Setor produtivo, §ABCD, §001s"},
        TCaso{"EndsTooShort", "Total §00", "Total §00"}, TCaso{"OutOfRangeStops", "§073S §001S", "§073S §001S"},
        TCaso{"NegativeStops", "§-01S", "§-01S"}, TCaso{"LoneSign", "§", "§"},
        TCaso{"ThreeTokensMixed", "Lista d§008x §008p por §SM1x", "Lista dos clientes por S1"}),
    [](const testing::TestParamInfo<TCaso> &i) { return std::string(i.param.wNome); });

TEST(Labels, RotuloComSecaoNaoRepete) {
  TLabels_Host wLabels = Labels_Teste();
  wLabels.wNomes_Labels[1].ASingular = QStringLiteral("§001S!");
  wLabels.wNomes_Labels[2].ASingular = QStringLiteral("x§003S");
  wLabels.wParametros.wIMP_ENTRADA[0] = QStringLiteral("§IE1x");
  // The inserted text is not scanned again, but later tokens still are.
  EXPECT_EQ(Substituir_Labels("§001S e §001S, §008S", wLabels), "§001S! e §001S!, Cliente");
  EXPECT_EQ(Substituir_Labels("§002S", wLabels), "x§003S");
  EXPECT_EQ(Substituir_Labels("§IE1x§IE1x", wLabels), "§IE1x§IE1x");
}

TEST(Labels, RotuloVazioRemoveOToken) {
  TLabels_Host wLabels = Labels_Teste();
  wLabels.wNomes_Labels[5].ASingular.clear();
  EXPECT_EQ(Substituir_Labels("[§005S][§005S]§008S", wLabels), "[][]Cliente");
}

TEST(Labels, TabelaPadrao) {
  const TTabela_Labels &p = Labels_Padrao();
  struct {
    int n;
    TNomes_Labels l;
  } const wLinhas[] = {
      {0, {"Matéria-prima", "Matérias-primas", "F", "Mat.prima", "MAT."}},
      {3, {"Mark-up", "Mark-ups", "M", "Mark-up", "MKUP"}},
      {7, {"Moeda / Indexador", "Moedas / Indexadores", "F", "Moeda/Ind.", "MOED"}},
      {8, {"Cliente", "Clientes", "M", "Cliente", "CLI."}},
      {20, {"Comercialização normal", "Comercialização normal", "F", "Com.norm.", "CNOR"}},
      {27, {"Mão de obra direta", "Mão de obra direta", "F", "M.O.D.", "MOD"}},
      {32, {"Custo real", "Custos reais", "M", "Custo real", "CusR"}},
      {39, {"Setup (prep.equipamento)", "Setup (prep.equipamentos)", "M", "Setup", "PREP"}},
      {69, {"Ativo", "Ativos", "F", "Ativo", "ATIV"}},
      {72, {"Produção (fabricação)", "Produções (fabricação)", "M", "Produção", "PRDC"}},
  };
  for (const auto &w : wLinhas) {
    SCOPED_TRACE(w.n);
    EXPECT_EQ(p[w.n].ASingular, w.l.ASingular);
    EXPECT_EQ(p[w.n].APlural, w.l.APlural);
    EXPECT_EQ(p[w.n].AGenero, w.l.AGenero);
    EXPECT_EQ(p[w.n].AResumido, w.l.AResumido);
    EXPECT_EQ(p[w.n].AAbreviacao, w.l.AAbreviacao);
  }
  const std::pair<int, const char *> wSingulares[] = {{1, "Setor produtivo"},        {2, "Prestador de serviços"},
                                                      {16, "Lançamento de despesa"}, {43, "Conta"},
                                                      {65, "Transportadora"},        {71, "Inativo"}};
  for (const auto &[n, wSingular] : wSingulares) EXPECT_EQ(p[n].ASingular, wSingular);
  for (const TNomes_Labels &l : p) {
    EXPECT_FALSE(l.ASingular.isEmpty());
    EXPECT_FALSE(l.APlural.isEmpty());
    EXPECT_TRUE(l.AGenero == "M" || l.AGenero == "F");
  }
}

TEST(Labels, Auxiliares) {
  EXPECT_EQ(Simbolo_Moeda("   "), "$");
  EXPECT_EQ(Simbolo_Moeda(""), "$");
  EXPECT_EQ(Simbolo_Moeda(" R$ "), " R$ ");
  EXPECT_EQ(Primeiro_Caracter("", u'x', true), u'x');
  EXPECT_EQ(Primeiro_Caracter("masc", u'x', true), u'M');
  EXPECT_EQ(Primeiro_Caracter("masc", u'x', false), u'm');
  EXPECT_EQ(Primeiro_Caracter("ção", u'x', true), QChar(0x00C7));
  EXPECT_EQ(Se_Texto(true, "a", "b"), "a");
  EXPECT_EQ(Se_Texto(false, "a", "b"), "b");
}

}  // namespace
