// Report definitions written and read as rows of the reports table, with their template, query and
// parameter archives, on every back-end of the data layer (each case in a schema of its own).
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "dados_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Dicionario.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "definicao_apoio.h"

using namespace teste_dados;

namespace {

const QDateTime wAgora(QDate(2024, 3, 15), QTime(10, 20, 30));
const QDateTime wDepois(QDate(2024, 3, 16), QTime(8, 0, 0));

class Definicao_Tabela : public testing::TestWithParam<TFabrica_Backend> {
 protected:
  void SetUp() override {
    wBackend_ = GetParam().wCriar();
    const QString wMotivo = wBackend_->Motivo_Pular();
    if (!wMotivo.isEmpty()) GTEST_SKIP() << wMotivo.toStdString();
    wBackend_->Preparar(wDados_);
    if (wEstado_.wModo_Testes) {
      // The test database's tables, with the column types the remote database gets.
      for (const QString &c : Script_Criacao(TSistema_BD::RemoteDB, wEstado_.wSchema).split(u';'))
        if (!c.trimmed().isEmpty()) wDados_.vt_Banco.Executar_Script(c);
    } else {
      const TStatus wCriado = Criar_Dicionario(wDados_);
      ASSERT_TRUE(wCriado) << wCriado.wErro.toStdString();
    }
    ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
  }
  void TearDown() override {
    if (wBackend_) wBackend_->Limpar(wDados_);
  }
  // The number of rows a condition on the reports table selects.
  int Contar(const QString &wCondicao) {
    Preparar_Consulta(wFonte_, {"SELECT COUNT(*) FROM " + wEstado_.wSchema + ".KZ4_REPORTS WHERE " + wCondicao}, {}, {},
                      false);
    wFonte_.Consulta()->Abrir();
    const int n = wFonte_.Consulta()->Valor(0).toInt();
    wFonte_.Consulta()->Fechar();
    return n;
  }
  TDefinicao Ler(int csID) {
    const std::optional<TDefinicao> d = Ler_Definicao(wFonte_, wEstado_, csID);
    EXPECT_TRUE(d.has_value()) << csID;
    return d.value_or(TDefinicao{});
  }

  TEstado_Login wEstado_;
  TDados wDados_{wEstado_};
  TServicos_Roteiro wServicos_{wEstado_};
  TFonte_Dados wFonte_;
  std::unique_ptr<TBackend> wBackend_;
};

TEST_P(Definicao_Tabela, GravadaELidaComSeusArquivos) {
  const TDefinicao wNova = teste_definicao::Definicao_Exemplo();
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, wNova, wAgora), 1);  // an empty table starts at 1
  const TDefinicao d = Ler(1);
  EXPECT_EQ(d.csID, 1);
  EXPECT_EQ(d.csDESCRICAO, wNova.csDESCRICAO);
  EXPECT_EQ(d.csRESUMO, wNova.csRESUMO);
  EXPECT_EQ(d.csCOMENTARIOS, "Informe o período.\r\nDepois execute.");  // CR LF line ends
  EXPECT_EQ(d.csDATA_CRIACAO, wAgora);
  EXPECT_FALSE(d.csDATA_ALTERACAO.isValid());
  EXPECT_FALSE(d.csDATA_EXECUCAO.isValid());
  EXPECT_EQ(d.csQTDE_EXEC, 0);
  EXPECT_EQ(d.csVERSAO, 1);
  EXPECT_EQ(d.csDIREITO_USO, 7);
  EXPECT_EQ(d.csNOME, wNova.csNOME);
  EXPECT_TRUE(d.csSTATUS);
  EXPECT_TRUE(d.csMOBILE);
  EXPECT_TRUE(d.csTESTE_OK);
  EXPECT_EQ(d.csSENHA, wNova.csSENHA);
  EXPECT_EQ(d.csMENU, 0);
  EXPECT_EQ(d.csIMAGEM, wNova.csIMAGEM);
  EXPECT_EQ(d.csDATA_INICIAL, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
  EXPECT_EQ(d.csDATA_FINAL, QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
  // The archives come back byte for byte, and read back as what was written.
  EXPECT_EQ(d.csTEMPLATE, wNova.csTEMPLATE);
  EXPECT_EQ(d.csQUERYS, wNova.csQUERYS);
  EXPECT_EQ(d.csPARAMETROS, wNova.csPARAMETROS);
  teste_definicao::Conferir_Arquivos(d);
}

TEST_P(Definicao_Tabela, AtualizacaoSobeAVersao) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csID = Gravar_Definicao(wFonte_, wEstado_, d, wAgora);
  d.csDESCRICAO = QStringLiteral("Outro nome");
  d.csQUERYS = teste_definicao::Arquivo_Consultas(3);
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, d, wDepois), 1);
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, d, wDepois), 1);
  const TDefinicao l = Ler(1);
  EXPECT_EQ(l.csVERSAO, 3);
  EXPECT_EQ(l.csDESCRICAO, "Outro nome");
  EXPECT_EQ(l.csDATA_CRIACAO, wAgora);
  EXPECT_EQ(l.csDATA_ALTERACAO, wDepois);
  EXPECT_EQ(l.csQTDE_EXEC, 0);
  EXPECT_EQ(l.csQUERYS, d.csQUERYS);

  TDefinicao wSegunda = teste_definicao::Definicao_Exemplo();
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, wSegunda, wAgora), 2);
  EXPECT_EQ(Contar("csID > 0"), 2);
  EXPECT_FALSE(Ler_Definicao(wFonte_, wEstado_, 3).has_value());
}

TEST_P(Definicao_Tabela, SemModeloSenhaOuIcone) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csTEMPLATE.clear();
  d.csSENHA.clear();
  d.csIMAGEM = QByteArray();
  d.csCOMENTARIOS.clear();
  d.csQUERYS = teste_definicao::Arquivo_Consultas(0);
  d.csDATA_INICIAL = QDateTime(QDate(1999, 5, 10), QTime(0, 0));
  d.csDATA_FINAL = QDateTime(QDate(2150, 1, 1), QTime(0, 0));
  Gravar_Definicao(wFonte_, wEstado_, d, wAgora);
  const TDefinicao l = Ler(1);
  EXPECT_FALSE(Arquivo_Presente(l.csTEMPLATE));
  EXPECT_TRUE(l.csIMAGEM.isNull());
  EXPECT_EQ(Contar("csIMAGEM IS NULL"), 1);
  EXPECT_EQ(Contar("csSENHA IS NULL"), 0);  // the empty text, not NULL
  EXPECT_EQ(l.csSENHA, "");
  EXPECT_EQ(Contar("csCOMENTARIOS IS NULL"), 0);  // an empty blob
  EXPECT_EQ(l.csDATA_INICIAL.date(), QDate(2000, 1, 1));
  EXPECT_EQ(l.csDATA_FINAL.date(), QDate(2100, 12, 31));
  const TLeitura_Consultas q = Ler_Arquivo_Consultas(l.csQUERYS, TLeitor_Consultas::Editor);
  EXPECT_TRUE(q.Ok());
  EXPECT_TRUE(q.wConsultas.isEmpty());
}

// Blobs of 10 bytes or less count as absent; one byte more is read, and fails as no archive.
TEST_P(Definicao_Tabela, ArquivosDeDezBytesOuMenosAusentes) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csQUERYS = QByteArray(10, 'x');
  d.csPARAMETROS = QByteArray("PK\x03\x04xxxxxx", 10);
  d.csTEMPLATE = QByteArray(11, 'x');
  Gravar_Definicao(wFonte_, wEstado_, d, wAgora);
  const TDefinicao l = Ler(1);
  EXPECT_FALSE(Arquivo_Presente(l.csQUERYS));
  EXPECT_FALSE(Arquivo_Presente(l.csPARAMETROS));
  ASSERT_TRUE(Arquivo_Presente(l.csTEMPLATE));
  EXPECT_EQ(Ler_Arquivo_Consultas(l.csTEMPLATE, TLeitor_Consultas::Editor).wFalha, TFalha_Consultas::Arquivo_Invalido);
}

TEST_P(Definicao_Tabela, AtualizarLinhaInexistenteFalha) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csID = 42;
  EXPECT_THROW(Gravar_Definicao(wFonte_, wEstado_, d, wAgora), TErro_Dados);
  EXPECT_EQ(Contar("csID > 0"), 0);
}

// Whatever the caller says, a definition without a template is stored inactive, on insert and update.
TEST_P(Definicao_Tabela, SemModeloNuncaAtiva) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csSTATUS = true;
  d.csTEMPLATE = QByteArray(10, 'x');  // 10 bytes count as no template
  d.csID = Gravar_Definicao(wFonte_, wEstado_, d, wAgora);
  EXPECT_FALSE(Ler(d.csID).csSTATUS);
  d.csTEMPLATE.clear();
  Gravar_Definicao(wFonte_, wEstado_, d, wDepois);
  EXPECT_FALSE(Ler(d.csID).csSTATUS);
  d.csTEMPLATE = teste_definicao::Definicao_Exemplo().csTEMPLATE;
  Gravar_Definicao(wFonte_, wEstado_, d, wDepois);
  EXPECT_TRUE(Ler(d.csID).csSTATUS);
}

// A dataset of the direct connection that lets another save take the new number just before the
// INSERT runs, as a second user saving at the same moment would.
class TConsulta_Com_Rival : public TConsulta {
 public:
  TConsulta_Com_Rival(QSqlDatabase wBanco, QString wTabela, int wRivais)
      : wBanco(std::move(wBanco)), wTabela(std::move(wTabela)), wRivais(wRivais) {}
  int wInsercoes = 0;

 protected:
  TResultado_Comando Executar_Comando(const TSQL_Posicional &wSQL, const QList<TParametro> &wValores,
                                      bool wAbrir) override {
    (void)wAbrir;
    if (wSQL.wTexto.startsWith(QLatin1String("INSERT")) && wInsercoes++ < wRivais) {
      QSqlQuery q(wBanco);
      q.prepare("INSERT INTO " + wTabela + " (csID, csDESCRICAO) VALUES (?, ?)");
      q.addBindValue(wValores.at(0).wValor);
      q.addBindValue(QStringLiteral("Rival"));
      if (!q.exec()) throw TErro_Dados(q.lastError().text());
    }
    return Executar_Qt_SQL(wBanco, wSQL.wTexto, wValores);
  }

 private:
  QSqlDatabase wBanco;
  QString wTabela;
  int wRivais;
};

TEST_P(Definicao_Tabela, NumeroTomadoPorOutraGravacao) {
  if (!wBackend_->Direto()) GTEST_SKIP() << "a rival save needs the direct connection";
  const QString wTabela = wEstado_.wSchema + ".KZ4_REPORTS";
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, d, wAgora), 1);
  // Two rivals in a row: numbers 2 and 3 are taken, the save gets 4.
  auto wRival = std::make_unique<TConsulta_Com_Rival>(wDados_.un_Corvantine.Banco(), wTabela, 2);
  TConsulta_Com_Rival *r = wRival.get();
  wFonte_.Definir_Consulta(std::move(wRival));
  EXPECT_EQ(Gravar_Definicao(wFonte_, wEstado_, d, wAgora), 4);
  EXPECT_EQ(r->wInsercoes, 3);
  EXPECT_EQ(Contar("csDESCRICAO = 'Rival'"), 2);
  EXPECT_EQ(Ler(4).csDESCRICAO, d.csDESCRICAO);
  // A rival at every attempt: after a few the save gives up with the key error, storing nothing.
  wFonte_.Definir_Consulta(std::make_unique<TConsulta_Com_Rival>(wDados_.un_Corvantine.Banco(), wTabela, 1000));
  EXPECT_THROW(Gravar_Definicao(wFonte_, wEstado_, d, wAgora), TErro_Dados);
  EXPECT_EQ(Contar("csID > 4"), Contar("csID > 4 AND csDESCRICAO = 'Rival'"));
  EXPECT_GT(Contar("csID > 4"), 1);
  EXPECT_EQ(Contar("csDESCRICAO <> 'Rival'"), 2);
}

// An insert that fails for another reason than a taken number is not tried again.
TEST_P(Definicao_Tabela, FalhaDeInsercaoNaoRepete) {
  TDefinicao d = teste_definicao::Definicao_Exemplo();
  d.csDESCRICAO = QString(200, u'x');  // longer than the column (the test database does not check)
  if (wEstado_.wModo_Testes) GTEST_SKIP() << "the test database keeps any text length";
  EXPECT_THROW(Gravar_Definicao(wFonte_, wEstado_, d, wAgora), TErro_Dados);
  EXPECT_EQ(Contar("csID > 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Definicao_Tabela, testing::ValuesIn(Backends()),
                         [](const testing::TestParamInfo<TFabrica_Backend> &i) { return std::string(i.param.wNome); });

TEST(Definicao_Tabela, LimitesDaValidade) {
  struct {
    QDate wData, wInicial, wFinal;
  } const wCasos[] = {
      {QDate(1999, 5, 10), QDate(2000, 1, 1), QDate(2100, 12, 31)},
      {QDate(2000, 1, 1), QDate(2000, 1, 1), QDate(2100, 12, 31)},
      {QDate(2000, 1, 2), QDate(2000, 1, 2), QDate(2000, 1, 2)},
      {QDate(2100, 12, 31), QDate(2100, 12, 31), QDate(2100, 12, 31)},
      {QDate(2150, 1, 1), QDate(2150, 1, 1), QDate(2100, 12, 31)},
      {QDate(), QDate(2000, 1, 1), QDate(2100, 12, 31)},
  };
  for (const auto &c : wCasos) {
    EXPECT_EQ(Data_Inicial_Gravada(c.wData), c.wInicial) << c.wData.toString().toStdString();
    EXPECT_EQ(Data_Final_Gravada(c.wData), c.wFinal) << c.wData.toString().toStdString();
  }
}

}  // namespace
