// The screen half of the data routines: the message each failure is shown with, shown once, the
// wait overlay hidden first.
#include <gtest/gtest.h>

#include "servicos/kv_Mensagens.h"
#include "test_servicos.h"

namespace {

// One case of the message table: the message code, and the exact text that must come before the
// failure's own text when that code is shown.
struct TCaso_Mensagem {
  const char *wNome;
  TMensagem_Dados wMensagem;
  const char *wPrefixo;  // what comes before the failure's text
};
// Google Test prints a failing parameter through this overload, so a failure names the case by its
// code instead of dumping the struct's bytes.
void PrintTo(const TCaso_Mensagem &c, std::ostream *os) { *os << c.wNome; }

class Mensagem : public testing::TestWithParam<TCaso_Mensagem> {};

TEST_P(Mensagem, FalhaMostradaUmaVezComSeuCodigoEOverlayEscondido) {
  const TCaso_Mensagem &c = GetParam();
  // The prefixes differ in small ways: M10 has a space before the line break, M28 ends with a
  // blank line, and M30 has no space before the parenthesis. Comparing the whole string catches
  // any drift in them.
  const QString wEsperado = QString::fromUtf8(c.wPrefixo) + QStringLiteral("relation \"x\" does not exist");
  EXPECT_EQ(Texto_Mensagem(c.wMensagem, QStringLiteral("relation \"x\" does not exist")), wEsperado);

  TServicos_Teste s;
  s.wAguardando = true;
  // A success shows nothing and returns true, and it leaves wAguardando as it was: the overlay is
  // only touched when there is a failure to show.
  EXPECT_TRUE(Mostrar_Falha(s, c.wMensagem, TStatus::Sucesso()));
  EXPECT_TRUE(s.wDialogos.wVistos.isEmpty());
  EXPECT_TRUE(s.wAguardando);

  // A failure returns false, hides the overlay before showing anything, and shows exactly one
  // error dialog whose text is what Texto_Mensagem builds for the same code.
  EXPECT_FALSE(Mostrar_Falha(s, c.wMensagem,
                             TStatus::Falha(QStringLiteral("relation \"x\" does not exist"), TTipo_Erro::Banco)));
  EXPECT_FALSE(s.wAguardando);
  ASSERT_EQ(s.wDialogos.wVistos.size(), 1);
  EXPECT_EQ(s.wDialogos.wVistos.at(0).wTipo, TTipo_Dialogo::Erro);
  EXPECT_EQ(s.wDialogos.wVistos.at(0).wTexto, wEsperado);
}

INSTANTIATE_TEST_SUITE_P(
    Codigos, Mensagem,
    testing::Values(TCaso_Mensagem{"M02", TMensagem_Dados::M02,
                                   "Ocorreu o erro abaixo durante a criação do dicionário de dados (M02):\r\n"},
                    TCaso_Mensagem{"M03", TMensagem_Dados::M03,
                                   "Ocorreu o erro abaixo durante validação do banco de dados (M03):\r\n"},
                    TCaso_Mensagem{"M07", TMensagem_Dados::M07,
                                   "Ocorreu o erro abaixo durante a inicialização das tabelas de testes (M07):\r\n"},
                    TCaso_Mensagem{"M10", TMensagem_Dados::M10,
                                   "Ocorreu o erro abaixo ao salvar os dados de testes (M10): \r\n"},
                    TCaso_Mensagem{"M28", TMensagem_Dados::M28,
                                   "Ocorreu o erro abaixo durante a definição do destino dos dados (M28):\r\n\r\n"},
                    TCaso_Mensagem{"M30", TMensagem_Dados::M30,
                                   "Ocorreu o erro abaixo durante a criação dos dados para testes(M30):\r\n"},
                    TCaso_Mensagem{"M31", TMensagem_Dados::M31,
                                   "Ocorreu o erro abaixo durante a atualização do arquivo de LOG (M31):\r\n"}),
    [](const auto &i) { return std::string(i.param.wNome); });

// Mostrar_Erro_Teste takes a text that already carries its M30 prefix. The dialog must equal it
// exactly, so no second prefix may be added.
TEST(Mensagem_Teste, ErroDosDadosDeTesteMostradoComoVeio) {
  TServicos_Teste s;
  // A success returns true with no dialog.
  EXPECT_TRUE(Mostrar_Erro_Teste(TStatus::Sucesso(), s));
  EXPECT_TRUE(s.wDialogos.wVistos.isEmpty());
  s.wAguardando = true;
  const QString e = QStringLiteral("Ocorreu o erro abaixo durante a criação dos dados para testes(M30):\r\nx");
  EXPECT_FALSE(Mostrar_Erro_Teste(TStatus::Falha(e), s));
  EXPECT_FALSE(s.wAguardando);
  EXPECT_EQ(s.wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{e});
}

}  // namespace
