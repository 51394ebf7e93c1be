// Traduzir_Labels against a host-product database: the fixture of tests/fixtures/host served by the
// remote-database server, and the same fixture on the local SQLite database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "banco_teste/kv_Banco_Teste.h"
#include "data/kv_Conexao_Remota.h"
#include "data/kv_Estado.h"
#include "data/kv_Labels.h"
#include "rdb_servidor_teste.h"
#include "test_support.h"

namespace {

// A label whose plural holds a token of its own, to show that the substitution does not loop.
const char *wAjuste = "UPDATE CRV0000C SET prPLURAL = 'Artigos §012p' WHERE prNUMERO = 12";

QStringList Comandos_Fixture() {
  QStringList wLinhas;
  for (const QString &l : QString::fromUtf8(teste::Ler_Fixture("host/host_tables.sql")).split(u'\n'))
    if (!l.trimmed().startsWith(QLatin1String("--"))) wLinhas << l;
  QStringList wComandos;
  for (const QString &c : wLinhas.join(u'\n').split(u';'))
    if (!c.trimmed().isEmpty()) wComandos << c;
  return wComandos << QString::fromUtf8(wAjuste);
}

// An SQLite file holding the fixture, or (wVazio) no table at all.
QString Criar_Banco(const QTemporaryDir &wPasta, const QString &wNome, bool wVazio, const char *wExtra = nullptr) {
  const QString wArquivo = wPasta.filePath(wNome);
  sqlite3 *b = nullptr;
  EXPECT_EQ(sqlite3_open(wArquivo.toUtf8().constData(), &b), SQLITE_OK);
  QStringList wComandos = wVazio ? QStringList{"CREATE TABLE OUTRA (X INTEGER)"} : Comandos_Fixture();
  if (wExtra) wComandos << QString::fromUtf8(wExtra);
  for (const QString &c : wComandos) {
    char *wErro = nullptr;
    EXPECT_EQ(sqlite3_exec(b, c.toUtf8().constData(), nullptr, nullptr, &wErro), SQLITE_OK) << (wErro ? wErro : "");
    sqlite3_free(wErro);
  }
  sqlite3_close(b);
  return wArquivo;
}

struct TCaso {
  const char *wNome;
  QString wTexto;
  QString wEsperado;
};

// Texts and what the fixture's words make of them.
const TCaso wCasos[] = {
    {"RenamedLabel", "Relatório de §000p por §008S", "Relatório de insumos por Freguês"},
    {"RenamedGender", "d§000g §000S", "do Insumo"},
    {"AbsentRowKeepsDefault", "§003S", "Mark-up"},
    {"LabelHoldingToken", "Lista de §012p", "Lista de artigos §012p"},
    {"InputTax", "§IE1 do mês, §IE5x", "ICMSdo mês, ISS"},
    {"OutputTax", "§IS3x", "ST saída"},
    {"MarkUp", "§IM9x", "Markup 9"},
    {"Currency", "Em §NM2x (§SM2x) ou §SM1x", "Em Euro (€) ou US$"},
    {"BlankSymbol", "§SM3x §SM4x", "$ $"},
    {"NullSymbol", "§SM7x", "$"},
    {"StopsAtBadToken", "§ABCD §000S", "§ABCD §000S"},
    {"NoToken", "Sem rótulos", "Sem rótulos"},
};

class Labels_Host : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    wEstado.wModo_Corvantine = true;
    wEstado.wSchema = QStringLiteral("main");
    if (Remoto()) {
      wServidor = std::make_unique<teste::TServidor_Remoto>("sqlite:" + Criar_Banco(wPasta, "host.db", false));
      ASSERT_TRUE(wServidor->Iniciado()) << wServidor->Erro().toStdString();
      TParametros_Remotos p;
      p.wEndereco = wServidor->Endereco().toString();
      p.wUsuario = wServidor->Usuario();
      p.wSenha = wServidor->Senha();
      wRemota.Configurar(p);
      try {
        wRemota.Conectar();
      } catch (const TErro_Dados &e) {
        // The data layer's remote connection before its protocol client is linked in.
        if (e.Mensagem() == QStringLiteral("Banco de dados remoto indisponível"))
          GTEST_SKIP() << "remote connection of the data layer not available yet";
        FAIL() << e.Mensagem().toStdString();
      }
    } else {
      for (const QString &c : Comandos_Fixture()) wLocal.Executar_Script(c);
    }
  }
  bool Remoto() const { return QLatin1String(GetParam()) == QLatin1String("Remoto"); }
  TConexao &Conexao() { return Remoto() ? static_cast<TConexao &>(wRemota) : wLocal; }

  QTemporaryDir wPasta;
  TEstado_Login wEstado;
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  TConexao_Remota wRemota;
  TBanco_Teste wLocal;
};

TEST_P(Labels_Host, TextosTraduzidos) {
  TTradutor_Labels wTradutor(wEstado, Conexao());
  for (const TCaso &c : wCasos) EXPECT_EQ(wTradutor.Traduzir_Labels(c.wTexto), c.wEsperado) << c.wNome;
  EXPECT_TRUE(wEstado.wLabels_Carregados);
  // Rows numbered outside 0 to 72 are ignored; a missing number keeps its default.
  for (const TNomes_Labels &l : wTradutor.Labels().wNomes_Labels) EXPECT_NE(l.ASingular, "Fora da tabela");
  EXPECT_EQ(wTradutor.Labels().wNomes_Labels[3].APlural, "Mark-ups");
  EXPECT_EQ(wTradutor.Labels().wNomes_Labels[8].AAbreviacao, "FREG");
}

TEST_P(Labels_Host, ForaDoModoHospedeiroNadaMuda) {
  wEstado.wModo_Corvantine = false;
  TTradutor_Labels wTradutor(wEstado, Conexao());
  for (const TCaso &c : wCasos) EXPECT_EQ(wTradutor.Traduzir_Labels(c.wTexto), c.wTexto) << c.wNome;
  EXPECT_FALSE(wEstado.wLabels_Carregados);
}

TEST_P(Labels_Host, FalhaDeCargaDevolveOTextoETentaDeNovo) {
  TTradutor_Labels wTradutor(wEstado, Conexao());
  wEstado.wSchema = QStringLiteral("nenhum");  // no host tables there
  EXPECT_EQ(wTradutor.Traduzir_Labels("§000S"), "§000S");
  EXPECT_FALSE(wEstado.wLabels_Carregados);
  wEstado.wSchema = QStringLiteral("main");
  EXPECT_EQ(wTradutor.Traduzir_Labels("§000S"), "Insumo");
  EXPECT_TRUE(wEstado.wLabels_Carregados);
}

TEST_P(Labels_Host, CarregadosUmaVezPorExecucao) {
  TTradutor_Labels wTradutor(wEstado, Conexao());
  EXPECT_EQ(wTradutor.Traduzir_Labels("§008S"), "Freguês");
  // Another host database after a new login: the first one's words stay.
  wEstado.wSchema = QStringLiteral("nenhum");
  EXPECT_EQ(wTradutor.Traduzir_Labels("§008S e §IE1x"), "Freguês e ICMS");
}

INSTANTIATE_TEST_SUITE_P(Traduzir_Labels, Labels_Host, testing::Values("Local", "Remoto"),
                         [](const testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

TEST(Carregar_Labels, PadraoSemHost) {
  TBanco_Teste wLocal;
  const TTabela_Labels l = Carregar_Labels(true, &wLocal, "main");  // no host tables: the defaults
  EXPECT_EQ(l[0].ASingular, "Matéria-prima");
  EXPECT_EQ(Carregar_Labels(false, nullptr, "main")[8].ASingular, "Cliente");
}

}  // namespace
