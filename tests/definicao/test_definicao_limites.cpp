// The long columns of a stored definition are bounded before the driver fetches them: a value past
// what the screens hold is refused with its reason, having never left the database, on every back-end
// (the test database's record tables, PostgreSQL, MariaDB and the remote server); a value at its limit
// is read whole. The SQL Server and Oracle texts are checked as text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <iostream>

#include "banco_teste/kv_Teste.h"
#include "dados_apoio.h"
#include "data/kv_Dicionario.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "definicao_apoio.h"
#include "test_support.h"

using namespace teste_dados;

namespace {

const QString cChave = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");

class Definicao_Limites : public TTeste_Backend {
 protected:
  void SetUp() override {
    TTeste_Backend::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (wEstado_.wModo_Testes) {
      // The program's tables as the test database keeps them: tables of records in the files' form.
      const TStatus s = Criar_Tabelas_Teste(wDados_.vt_Banco, cChave);
      ASSERT_TRUE(s) << s.wErro.toStdString();
    } else {
      const TStatus s = Criar_Dicionario(wDados_);
      ASSERT_TRUE(s) << s.wErro.toStdString();
    }
    ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
    wID_ = Gravar_Definicao(wFonte_, wEstado_, teste_definicao::Definicao_Exemplo(), QDateTime::currentDateTime());
  }

  QString Tabela() const { return wEstado_.wSchema + QStringLiteral(".KZ4_REPORTS"); }
  bool Servidor_SQLite() const {
    return wEstado_.wModo_Testes ||
           (!wEstado_.wModo_UniDAC && wDados_.rm_Corvantine.Sistema() == TSistema_BD::RemoteDB);
  }

  // Stores wBytes in the column of the row, as a blob or as text.
  void Trocar(const QString &wColuna, const QByteArray &wBytes, bool wBinaria) {
    Preparar_Consulta(wFonte_, {"UPDATE " + Tabela() + " SET " + wColuna + " = :V WHERE csID = :csID"}, {"csID"},
                      {TValor(wID_)}, false);
    if (wBinaria) {
      QByteArray b = wBytes;
      QBuffer f(&b);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      ASSERT_TRUE(Carregar_Parametro_Blob(wFonte_, "V", f, true));
    } else {
      Definir_Parametros(wFonte_, {"V"}, {TValor(QString::fromLatin1(wBytes))}, true);
    }
  }

  TFonte_Dados wFonte_;
  int wID_ = 0;
};

TEST_P(Definicao_Limites, AlemDoLimiteRecusadaNoLimiteLida) {
  struct TCaso {
    const char *wColuna;
    bool wSo_SQLite;  // the servers' VARCHAR columns hold no text this long
  };
  for (const TCaso &k : {TCaso{"csCOMENTARIOS", false}, TCaso{"csDESCRICAO", true}, TCaso{"csRESUMO", true}}) {
    SCOPED_TRACE(k.wColuna);
    if (k.wSo_SQLite && !Servidor_SQLite()) continue;
    const TColuna_Limitada &c = Coluna_Limitada(QLatin1String(k.wColuna));
    Trocar(c.wNome, QByteArray(c.wLimite, 'x'), c.wBinaria);
    const std::optional<TDefinicao> d = Ler_Definicao(wFonte_, wEstado_, wID_);
    ASSERT_TRUE(d.has_value());
    const QString wLido = c.wNome == "csCOMENTARIOS" ? d->csCOMENTARIOS
                          : c.wNome == "csDESCRICAO" ? d->csDESCRICAO
                                                     : d->csRESUMO;
    EXPECT_EQ(wLido.size(), c.wLimite);

    Trocar(c.wNome, QByteArray(c.wLimite + 1, 'x'), c.wBinaria);
    try {
      Ler_Definicao(wFonte_, wEstado_, wID_);
      ADD_FAILURE() << "read past the limit";
    } catch (const TErro_Definicao_Excede &x) {
      EXPECT_EQ(x.Mensagem(), Texto_Excede(c, c.wLimite + 1));
    }
    // The dataset is left closed and serves the next read.
    EXPECT_FALSE(Consulta_Ativa(wFonte_));
    Trocar(c.wNome, QByteArrayLiteral("curto"), c.wBinaria);
    EXPECT_TRUE(Ler_Definicao(wFonte_, wEstado_, wID_).has_value());
  }
  EXPECT_EQ(Texto_Excede(Coluna_Limitada("csDESCRICAO"), 4097),
            "O nome do relatório tem 4097 bytes e excede o limite de 4096 bytes");
  EXPECT_EQ(Texto_Excede(Coluna_Limitada("csCOMENTARIOS"), 2097152),
            "As instruções do relatório têm 2097152 bytes e excedem o limite de 1048576 bytes (1 MiB)");
}

// A NULL long column is no value past a limit: it reads as it did.
TEST_P(Definicao_Limites, ColunasNulasLidasComoNulas) {
  Preparar_Consulta(wFonte_,
                    {"UPDATE " + Tabela() +
                     " SET csCOMENTARIOS = NULL, csIMAGEM = NULL, csQUERYS = NULL, csRESUMO = NULL WHERE csID = :csID"},
                    {"csID"}, {TValor(wID_)}, true);
  const std::optional<TDefinicao> d = Ler_Definicao(wFonte_, wEstado_, wID_);
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(d->csIMAGEM.isNull());
  EXPECT_TRUE(d->csQUERYS.isNull());
  EXPECT_TRUE(d->csCOMENTARIOS.isEmpty());
  EXPECT_TRUE(d->csRESUMO.isEmpty());
  EXPECT_EQ(d->csTEMPLATE, teste_definicao::Definicao_Exemplo().csTEMPLATE);
}

// 200 MiB of instructions in a stored row: the editor's read refuses it at the cost of a few KiB,
// where reading the column whole costs the 200 MiB (and more) in this process. The peak resident
// memory of this process is measured around each read.
TEST_P(Definicao_Limites, InstrucoesDe200MiBNaoChegamAoPrograma) {
  constexpr qint64 n = qint64(200) << 20;
  const QString wGerar = wEstado_.wModo_Testes ? QStringLiteral("zeroblob(%1)").arg(n)
                         : wEstado_.wModo_UniDAC && wDados_.un_Corvantine.Sistema() == TSistema_BD::PostgreSQL
                             ? QStringLiteral("convert_to(repeat('x', %1), 'UTF8')").arg(n)
                             : QString();
  if (wGerar.isEmpty()) GTEST_SKIP() << "measured on the test database and PostgreSQL";
  Executar_SQL("UPDATE " + Tabela() + " SET csCOMENTARIOS = " + wGerar + " WHERE csID = " + QString::number(wID_));

  ASSERT_TRUE(teste::Zerar_Pico_Memoria());
  const qint64 wAntes = teste::Pico_Memoria_KiB();
  QString wErro;
  try {
    Ler_Definicao(wFonte_, wEstado_, wID_);
  } catch (const TErro_Definicao_Excede &x) {
    wErro = x.Mensagem();
  }
  const qint64 wLimitada = teste::Pico_Memoria_KiB() - wAntes;
  EXPECT_EQ(wErro, Texto_Excede_Instrucoes(n));

  // The same column read whole, as the read did before it asked for the size.
  ASSERT_TRUE(teste::Zerar_Pico_Memoria());
  const qint64 wAntes_Inteira = teste::Pico_Memoria_KiB();
  qint64 wLidos = 0;
  {
    std::unique_ptr<TConsulta> c =
        Abrir_SQL("SELECT csCOMENTARIOS FROM " + Tabela() + " WHERE csID = " + QString::number(wID_));
    wLidos = c->Como_Blob("csCOMENTARIOS").size();
  }
  const qint64 wInteira = teste::Pico_Memoria_KiB() - wAntes_Inteira;
  std::cout << "[ instrucoes de 200 MiB, " << GetParam().wNome << " ] leitura limitada: pico +" << wLimitada
            << " KiB; a coluna lida inteira (" << wLidos << " bytes): pico +" << wInteira << " KiB" << std::endl;
  EXPECT_EQ(wLidos, n);
  EXPECT_LT(wLimitada, 16 * 1024);
  EXPECT_GT(wInteira, 200 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Backends, Definicao_Limites, testing::ValuesIn(Backends_Com_Remotos()),
                         [](const auto &i) { return std::string(i.param.wNome); });

// The statements of the systems that cannot run here, as text: each size by the system's own function.
TEST(Definicao_Limites_SQL, TextosPorSistema) {
  const TColuna_Limitada &i = Coluna_Limitada("csCOMENTARIOS");
  const TColuna_Limitada &n = Coluna_Limitada("csDESCRICAO");
  const struct {
    TDialeto_SQL wDialeto;
    const char *wInstrucoes, *wNome;
  } wCasos[] = {
      {TDialeto_SQL::SQL_Server,
       "CASE WHEN DATALENGTH(csCOMENTARIOS) <= 1048576 THEN csCOMENTARIOS END AS csCOMENTARIOS, "
       "DATALENGTH(csCOMENTARIOS) AS csCOMENTARIOS_TAM",
       "CASE WHEN DATALENGTH(csDESCRICAO) <= 4096 THEN csDESCRICAO END AS csDESCRICAO, DATALENGTH(csDESCRICAO) AS "
       "csDESCRICAO_TAM"},
      {TDialeto_SQL::Oracle,
       "CASE WHEN DBMS_LOB.GETLENGTH(csCOMENTARIOS) <= 1048576 THEN csCOMENTARIOS END AS csCOMENTARIOS, "
       "DBMS_LOB.GETLENGTH(csCOMENTARIOS) AS csCOMENTARIOS_TAM",
       "CASE WHEN LENGTHB(csDESCRICAO) <= 4096 THEN csDESCRICAO END AS csDESCRICAO, LENGTHB(csDESCRICAO) AS "
       "csDESCRICAO_TAM"},
      {TDialeto_SQL::PostgreSQL,
       "CASE WHEN OCTET_LENGTH(csCOMENTARIOS) <= 1048576 THEN csCOMENTARIOS END AS csCOMENTARIOS, "
       "OCTET_LENGTH(csCOMENTARIOS) AS csCOMENTARIOS_TAM",
       "CASE WHEN OCTET_LENGTH(csDESCRICAO) <= 4096 THEN csDESCRICAO END AS csDESCRICAO, OCTET_LENGTH(csDESCRICAO) "
       "AS csDESCRICAO_TAM"},
      {TDialeto_SQL::Desconhecido, "csCOMENTARIOS", "csDESCRICAO"},
  };
  for (const auto &c : wCasos) {
    EXPECT_EQ(SQL_Coluna_Limitada(c.wDialeto, "KZ4_REPORTS", i), c.wInstrucoes);
    EXPECT_EQ(SQL_Coluna_Limitada(c.wDialeto, "KZ4_REPORTS", n), c.wNome);
  }
  // The whole row on Oracle: every long column bounded, the archives and the icon at 256 MiB.
  TEstado_Login e;
  e.wSchema = QStringLiteral("RPT");
  const QString s = SQL_Ler_Definicao(TDialeto_SQL::Oracle, e).join(u'\n');
  for (const char *c : {"csDESCRICAO", "csRESUMO", "csNOME", "csSENHA"})
    EXPECT_TRUE(s.contains(QStringLiteral("LENGTHB(%1) <= 4096").arg(QLatin1String(c)))) << c;
  for (const char *c : {"csTEMPLATE", "csQUERYS", "csPARAMETROS", "csIMAGEM"})
    EXPECT_TRUE(s.contains(QStringLiteral("DBMS_LOB.GETLENGTH(%1) <= 268435456").arg(QLatin1String(c)))) << c;
  EXPECT_TRUE(s.endsWith("FROM RPT.KZ4_REPORTS WHERE csID = :csID")) << s.toStdString();
  EXPECT_FALSE(s.contains(u'*'));
  // The test database reads its records' lengths, and an ordinary table's blobs without their bytes.
  EXPECT_EQ(SQL_Coluna_Limitada(TDialeto_SQL::Banco_Teste, "KZ4_REPORTS", i),
            "CASE WHEN COALESCE(kz4_tamanho('KZ4_REPORTS', rowid, 'csCOMENTARIOS'), CASE WHEN typeof(csCOMENTARIOS) "
            "= 'blob' THEN LENGTH(csCOMENTARIOS) ELSE LENGTH(CAST(csCOMENTARIOS AS BLOB)) END) <= 1048576 THEN "
            "csCOMENTARIOS END AS csCOMENTARIOS, COALESCE(kz4_tamanho('KZ4_REPORTS', rowid, 'csCOMENTARIOS'), CASE "
            "WHEN typeof(csCOMENTARIOS) = 'blob' THEN LENGTH(csCOMENTARIOS) ELSE LENGTH(CAST(csCOMENTARIOS AS BLOB)) "
            "END) AS csCOMENTARIOS_TAM");
}

}  // namespace
