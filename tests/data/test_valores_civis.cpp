// Dates and date-times without a zone are civil values: under zones whose daylight-saving gaps
// void a local midnight (America/Sao_Paulo, 4 November 2018) or a local hour (Europe/Berlin,
// 31 March 2024 02:30), they pass the text readers, PostgreSQL's server text, parameters, the local
// test database, the .DAT stream and the remote protocol's values with their fields as they stand;
// a fraction is cut, never carried into the next second; an instant keeps its instant.
#include <gtest/gtest.h>

#include <QJsonValue>
#include <cmath>

#include "dados_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Conexao_Remota.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"
#include "formatos/kv_Texto.h"
#include "rdb_servidor_teste.h"
#include "remotedb/rdb_Protocolo.h"
#include "test_support.h"

using namespace teste_dados;

namespace {

QString Campos(const QDateTime &d) {
  return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                           d.time().toString(QStringLiteral("HH:mm:ss.zzz"))
                     : QStringLiteral("(inválida)");
}

class Valores_Civis : public testing::TestWithParam<const char *> {
 protected:
  teste::TFuso_Local wFuso_{GetParam()};
};

TEST_P(Valores_Civis, TheTextFormsReadEveryDayAndHourOfTheZoneAndCutFractions) {
  const struct {
    const char *wTexto, *wEsperado;
  } wCasos[] = {
      {"2018-11-04", "2018-11-04 00:00:00.000"},
      {"2018-11-04 00:00", "2018-11-04 00:00:00.000"},
      {"2018-11-04T00:00:00", "2018-11-04 00:00:00.000"},
      {"2024-03-31 02:30:00", "2024-03-31 02:30:00.000"},
      {"2024-03-31 02:30:00.5", "2024-03-31 02:30:00.500"},
      {"9999-12-31 23:59:59.999999", "9999-12-31 23:59:59.999"},
      {"2020-01-01 00:00:00.9995", "2020-01-01 00:00:00.999"},
      {"0001-01-01 00:00:00", "0001-01-01 00:00:00.000"},
      {"10000-01-01", "(inválida)"},
      {"infinity", "(inválida)"},
  };
  for (const auto &c : wCasos)
    EXPECT_EQ(Campos(Ler_Data_Hora(QString::fromLatin1(c.wTexto))), QString::fromUtf8(c.wEsperado)) << c.wTexto;
}

TEST_P(Valores_Civis, PostgreSQLServerTextGivesCivilValuesOrTheTextItself) {
  const struct {
    const char *wTexto;
    unsigned wOid;
    const char *wEsperado;  // the fields, or null: the text itself
  } wCasos[] = {
      {"2018-11-04", 1082, "2018-11-04 00:00:00.000"},
      {"0044-03-15 BC", 1082, nullptr},
      {"infinity", 1082, nullptr},
      {"-infinity", 1114, nullptr},
      {"12000-01-01", 1082, nullptr},
      {"2024-03-31 02:30:00", 1114, "2024-03-31 02:30:00.000"},
      {"9999-12-31 23:59:59.999999", 1114, "9999-12-31 23:59:59.999"},
      {"23:59:59.9999", 1083, "1899-12-30 23:59:59.999"},
      {"24:00:00", 1083, nullptr},
  };
  for (const auto &c : wCasos) {
    const QVariant v = Valor_Texto_PG(QByteArray(c.wTexto), c.wOid);
    if (c.wEsperado) {
      ASSERT_EQ(v.typeId(), QMetaType::QDateTime) << c.wTexto;
      EXPECT_EQ(Campos(v.toDateTime()), QString::fromLatin1(c.wEsperado)) << c.wTexto;
    } else {
      EXPECT_EQ(v, QVariant(QString::fromLatin1(c.wTexto))) << c.wTexto;
    }
  }
  // With a zone: the instant, as the local wall time of this zone.
  const QDateTime wInstante(QDate(2024, 3, 31), QTime(1, 30, 0, 250), Qt::UTC);
  const QVariant z = Valor_Texto_PG(QByteArray("2024-03-31 03:30:00.250999+02"), 1184);
  EXPECT_EQ(Campos(z.toDateTime()), Campos(wInstante.toLocalTime()));
  EXPECT_EQ(Campos(Valor_Texto_PG(QByteArray("1890-01-01 00:00:00+00:53:28"), 1184).toDateTime()),
            Campos(QDateTime(QDate(1890, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 3208).toLocalTime()))
      << "an offset with seconds";
  EXPECT_FALSE(Valor_Texto_PG(QByteArray("x"), 25).isValid()) << "other types are not read here";
}

TEST_P(Valores_Civis, ParametersAndDriverValuesKeepTheFields) {
  const QDate wDia(2018, 11, 4);
  EXPECT_EQ(Campos(TValor(wDia).Valor().toDateTime()), QStringLiteral("2018-11-04 00:00:00.000"));
  // A local date-time the driver built inside a gap is invalid to Qt but keeps its fields.
  const QDateTime wLocal(QDate(2024, 3, 31), QTime(2, 30));
  EXPECT_EQ(Campos(TValor(wLocal).Valor().toDateTime()), QStringLiteral("2024-03-31 02:30:00.000"));
  for (const QVariant &v :
       {QVariant(wDia), QVariant(QDateTime(wDia, QTime(0, 0))), QVariant(QStringLiteral("2018-11-04"))})
    EXPECT_EQ(Campos(Valor_Do_Campo(v, TTipo_Campo::Data_Hora).toDateTime()), QStringLiteral("2018-11-04 00:00:00.000"))
        << v.toString().toStdString();
  EXPECT_EQ(Campos(Valor_Do_Campo(QVariant(QTime(6, 7, 8)), TTipo_Campo::Data_Hora).toDateTime()),
            QStringLiteral("1899-12-30 06:07:08.000"));
  // Drivers bind a civil value as its text, which the server reads in the column's type.
  TParametro p{QStringLiteral("D"), TTipo_Campo::Data_Hora, Data_Hora_Civil(wDia)};
  EXPECT_EQ(Valor_Para_Qt_SQL(p, false), QVariant(QStringLiteral("2018-11-04 00:00:00")));
}

TEST_P(Valores_Civis, TheDatStreamSavesAndLoadsTheDay) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("DIA"), ftDateTime);
  t.Definir_Campo(QStringLiteral("MOMENTO"), ftDateTime);
  const int r = t.Adicionar_Registro();
  t.Definir_Valor(r, 0, QVariant(QDate(2018, 11, 4)));
  t.Definir_Valor(r, 1, QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 125))));
  ASSERT_TRUE(t.Valor(r, 0).isValid());
  ASSERT_TRUE(t.Valor(r, 1).isValid());
  TTabela_Memoria l;
  ASSERT_TRUE(Carregar_Tabela(l, Salvar_Tabela(t, false), true));
  ASSERT_EQ(l.Quantidade_Registros(), 1);
  EXPECT_EQ(Campos(l.Valor(0, 0).toDateTime()), QStringLiteral("2018-11-04 00:00:00.000"));
  EXPECT_EQ(Campos(l.Valor(0, 1).toDateTime()), QStringLiteral("2024-03-31 02:30:15.125"));
}

TEST_P(Valores_Civis, TheRemoteProtocolCarriesTheFields) {
  for (const QVariant &v :
       {QVariant(Data_Hora_Civil(QDate(2024, 3, 31), QTime(2, 30))),
        QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30))), QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 0)))}) {
    const QJsonValue j = rdb::Valor_Para_Json(v);
    QString wErro;
    const std::optional<QVariant> d = rdb::Valor_De_Json(j, rdb::TTipo::Texto, &wErro);
    ASSERT_TRUE(d) << wErro.toStdString();
    EXPECT_EQ(Campos(d->toDateTime()), Campos(Civil(v.toDateTime())));
    EXPECT_TRUE(d->toDateTime().isValid());
  }
}

TEST_P(Valores_Civis, TheTestDatabaseBindsAndReadsTheDay) {
  TEstado_Login wEstado;
  wEstado.wModo_Testes = true;
  wEstado.wSchema = QStringLiteral("KZ4");
  TDados wDados{wEstado};
  wDados.vt_Banco.Executar_Script(
      QStringLiteral("CREATE TABLE KZ4.DIAS (DIA DATE, MOMENTO TIMESTAMP);"
                     "INSERT INTO KZ4.DIAS VALUES ('2018-11-04', '2024-03-31 02:30:00');"));
  TFonte_Dados wFonte;
  ASSERT_TRUE(Definir_Destino(wFonte, wDados));
  Preparar_Consulta(wFonte, {QStringLiteral("SELECT DIA, MOMENTO FROM KZ4.DIAS WHERE DATE(DIA) = DATE(:D)")}, {}, {},
                    false);
  TConsulta &c = *wFonte.Consulta();
  c.Atribuir_Valor(QStringLiteral("D"), TValor(QDate(2018, 11, 4)));
  c.Abrir();
  ASSERT_EQ(c.Qtde_Registros(), 1);
  EXPECT_EQ(Campos(c.Como_Data_Hora(QStringLiteral("DIA"))), QStringLiteral("2018-11-04 00:00:00.000"));
  EXPECT_EQ(Campos(c.Como_Data_Hora(QStringLiteral("MOMENTO"))), QStringLiteral("2024-03-31 02:30:00.000"));
}

INSTANTIATE_TEST_SUITE_P(Fusos, Valores_Civis, testing::Values("America/Sao_Paulo", "Europe/Berlin", "UTC"),
                         [](const testing::TestParamInfo<const char *> &i) {
                           std::string s = i.param;
                           for (char &c : s)
                             if (c == '/') c = '_';
                           return s;
                         });

}  // namespace

namespace {

// Numbers: a double's digits are its shortest text that reads back to it; a decimal's own digits are
// rounded as decimals, never through a double.
TEST(Numeros_Exatos, MasksUseTheShortestDigitsAndDecimalsTheirOwn) {
  const QString g = QStringLiteral("0.###############");
  EXPECT_EQ(Formatar_Numero(11.11, g, u',', QChar()), QStringLiteral("11,11"));
  EXPECT_EQ(Formatar_Numero(201998.99, g, u',', QChar()), QStringLiteral("201998,99"));
  EXPECT_EQ(Formatar_Numero(28571.285714285714, g, u',', QChar()), QStringLiteral("28571,285714285714"));
  EXPECT_EQ(Formatar_Numero(12345678.125, QStringLiteral("#,##0.00"), u'.', u' '), QStringLiteral("12 345 678.13"));
  EXPECT_EQ(Formatar_Numero(-0.001, QStringLiteral("0.00"), u',', QChar()), QStringLiteral("0,00"));
  const struct {
    const char *wTexto, *wMascara, *wEsperado;
  } wCasos[] = {
      {"9999999999999999999999999999.9999999999", "0.##########", "9999999999999999999999999999,9999999999"},
      {"9999999999999999999999999999.9999999999", "#,##0.00", "10.000.000.000.000.000.000.000.000.000,00"},
      {"-0.005", "0.00", "-0,01"},
      {"-0.004", "0.00", "0,00"},
      {"18446744073709551615", "#,##0", "18.446.744.073.709.551.615"},
      {"12.5", "0", "13"},
      {"NaN", "0.00", "NaN"},
  };
  for (const auto &c : wCasos)
    EXPECT_EQ(Formatar_Numero_Texto(QString::fromLatin1(c.wTexto), QString::fromLatin1(c.wMascara), u',', u'.'),
              QString::fromLatin1(c.wEsperado))
        << c.wTexto << " " << c.wMascara;
}

TEST(Numeros_Exatos, ADecimalStaysTextWhereADoubleWouldChangeIt) {
  EXPECT_EQ(Decimal_Do_Texto(QStringLiteral("11.10")), QVariant(11.1));
  EXPECT_EQ(Decimal_Do_Texto(QStringLiteral("-0.14285714285714285")), QVariant(-0.14285714285714285));
  EXPECT_EQ(Decimal_Do_Texto(QStringLiteral("1.7976931348623157e+308")), QVariant(1.7976931348623157e308));
  EXPECT_EQ(Decimal_Do_Texto(QStringLiteral("9999999999999999999999999999.9999999999")),
            QVariant(QStringLiteral("9999999999999999999999999999.9999999999")));
  EXPECT_EQ(Decimal_Do_Texto(QStringLiteral("0.1000000000000000055511151231257827")),
            QVariant(QStringLiteral("0.1000000000000000055511151231257827")));
  EXPECT_TRUE(std::isnan(Decimal_Do_Texto(QStringLiteral("NaN")).toDouble()));
  EXPECT_EQ(Valor_Do_Campo(QVariant(quint64(18446744073709551615ULL)), TTipo_Campo::Inteiro_Grande),
            QVariant(QStringLiteral("18446744073709551615")));
}

}  // namespace

namespace {

// The remote server over PostgreSQL carries every value the server holds: the days and hours of a
// gap, the last microsecond of 9999 cut to its millisecond, and as their text the values no date
// holds (infinity, a BC date, a year past 9999, 24:00), without failing the query.
TEST_P(Valores_Civis, TheRemoteServerCarriesEveryDateOfPostgreSQL) {
  if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
    GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
  teste::TServidor_Remoto wServidor(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  ASSERT_TRUE(wServidor.Iniciado()) << wServidor.Erro().toStdString();
  TConexao_Remota c;
  c.Configurar({wServidor.Endereco(QString()).toString(), wServidor.Usuario(), wServidor.Senha(), 60000, {}});
  c.Conectar();
  auto q = c.Nova_Consulta();
  q->Abrir_Texto(QStringLiteral(
      "SELECT DATE '2018-11-04' AS dia, TIMESTAMP '2024-03-31 02:30:00' AS momento, "
      "TIMESTAMP '9999-12-31 23:59:59.999999' AS fim, TIME '23:59:59.999999' AS hora, DATE 'infinity' AS inf, "
      "DATE '0044-03-15 BC' AS bc, DATE '12000-01-01' AS grande, TIME '24:00:00' AS h24"));
  ASSERT_EQ(q->Qtde_Registros(), 1);
  const char *const wCampos[] = {"2018-11-04 00:00:00.000", "2024-03-31 02:30:00.000", "9999-12-31 23:59:59.999",
                                 "1899-12-30 23:59:59.999"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Campos(q->Valor(i).toDateTime()), QString::fromLatin1(wCampos[i])) << i;
  const char *const wTextos[] = {"infinity", "0044-03-15 BC", "12000-01-01", "24:00:00"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->Valor(4 + i), QVariant(QString::fromLatin1(wTextos[i]))) << i;
}

}  // namespace
