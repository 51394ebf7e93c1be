// The contract of the data layer, run on every back-end: the typing rule, blobs, parameter names,
// markers, errors and Complementar_Consulta.
#include <gtest/gtest.h>

#include <QBuffer>
#include <limits>

#include "dados_apoio.h"
#include "data/kv_Dicionario.h"

using namespace teste_dados;

namespace {

// Runs the same contract tests once per back-end. Each test gets a fresh T_CONTRATO table with one
// column per field type.
class Contrato : public TTeste_Backend {
 protected:
  void SetUp() override {
    TTeste_Backend::SetUp();
    // The base SetUp may skip the test when the back-end is unavailable, or fail. Going on would
    // then touch a database that is not there.
    if (IsSkipped() || HasFatalFailure()) return;
    // The query source has to be bound to the data module before any SQL runs through it.
    ASSERT_TRUE(Definir_Destino(wFonte_, wDados_));
    // The {schma} marker expands to the schema followed by a dot. The fd markers expand to each
    // system's column types.
    Executar(Expandir_Script(QStringLiteral("CREATE TABLE {schma}T_CONTRATO (ID {fdINT}, TXT {fdSTR}(100), "
                                            "NUM {fdDEC}(12,2), BOL {fdBOL}, DT {fdDT}, BIN {fdBLOB})"),
                             wBackend_->Sistema(), Schema()));
  }
  QString Schema() const { return wEstado_.wSchema; }
  QString Tabela() const { return Schema() + QStringLiteral(".T_CONTRATO"); }
  TConsulta &C() { return *wFonte_.Consulta(); }
  // A trailing true on Preparar_Consulta runs the statement now. Ler passes false and opens the
  // query itself.
  void Executar(const QString &wSQL) { Preparar_Consulta(wFonte_, {wSQL}, {}, {}, true); }
  void Inserir(const QStringList &wNomes, const QList<TValor> &wValores) {
    QStringList wMarcas;
    // Builds one ":NAME" marker per column, so {"ID","TXT"} becomes "VALUES (:ID,:TXT)".
    for (const QString &n : wNomes) wMarcas << u':' + n;
    Preparar_Consulta(wFonte_,
                      {QStringLiteral("INSERT INTO %1 (%2)").arg(Tabela(), wNomes.join(u',')),
                       QStringLiteral("VALUES (%1)").arg(wMarcas.join(u','))},
                      wNomes, wValores, true);
  }
  // Opens "SELECT * FROM T_CONTRATO ORDER BY ID".
  void Ler() {
    Preparar_Consulta(wFonte_, {QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(Tabela())}, {}, {}, false);
    C().Abrir();
  }

  TFonte_Dados wFonte_;
};

TEST_P(Contrato, InteirosNosLimitesDe32Bits) {
  const int wMin = std::numeric_limits<int>::min(), wMax = std::numeric_limits<int>::max();
  Inserir({"ID"}, {wMin});
  // A qint64 that fits in 32 bits is accepted. The rows read back by ID in the order min, -7, max.
  Inserir({"ID"}, {TValor(qint64(wMax))});  // a 64-bit value is set as a 32-bit integer
  Inserir({"ID"}, {TValor(varSmallint, QVariant(int(-7)))});
  Ler();
  ASSERT_EQ(C().Qtde_Registros(), 3);
  EXPECT_EQ(C().Como_Inteiro("ID"), wMin);
  // Field names are looked up without regard to case, so "id" finds ID.
  EXPECT_EQ(C().Campo("id").wTipo, TTipo_Campo::Inteiro);
  C().Proximo();
  EXPECT_EQ(C().Como_Inteiro("ID"), -7);
  C().Proximo();
  EXPECT_EQ(C().Como_Inteiro("ID"), wMax);
  C().Proximo();
  EXPECT_TRUE(C().Eof());
  // Beyond 32 bits the value is refused before anything runs.
  EXPECT_THROW(Inserir({"ID"}, {TValor(qint64(wMax) + 1)}), TErro_Dados);
  EXPECT_THROW(Inserir({"ID"}, {TValor(varLongWord, QVariant(uint(4000000000u)))}), TErro_Dados);
  Ler();
  EXPECT_EQ(C().Qtde_Registros(), 3);
}

TEST_P(Contrato, BooleanoFalsoVerdadeiroENulo) {
  Inserir({"ID", "BOL"}, {1, false});
  Inserir({"ID", "BOL"}, {2, true});
  Inserir({"ID", "BOL"}, {3, TValor::Nulo()});
  // A default-constructed TValor binds as NULL, the same as TValor::Nulo().
  Inserir({"ID", "BOL"}, {4, TValor()});  // empty is NULL as well
  Ler();
  EXPECT_EQ(C().Campo("BOL").wTipo, TTipo_Campo::Booleano);
  EXPECT_FALSE(C().Nulo("BOL"));
  EXPECT_FALSE(C().Como_Booleano("BOL"));
  C().Proximo();
  EXPECT_TRUE(C().Como_Booleano("BOL"));
  C().Proximo();
  EXPECT_TRUE(C().Nulo("BOL"));
  // Reading a NULL boolean gives false. Only Nulo tells it apart from a stored false.
  EXPECT_FALSE(C().Como_Booleano("BOL"));
  C().Proximo();
  EXPECT_TRUE(C().Nulo("BOL"));
}

TEST_P(Contrato, DataHoraIdaEVolta) {
  const QDateTime wData(QDate(2024, 2, 29), QTime(23, 59, 58));
  const QDateTime wInverno(QDate(1999, 7, 1), QTime(0, 0, 1));
  Inserir({"ID", "DT"}, {1, wData});
  Inserir({"ID", "DT"}, {2, wInverno});
  Inserir({"ID", "DT"}, {3, TValor::Nulo()});
  Ler();
  EXPECT_EQ(C().Campo("DT").wTipo, TTipo_Campo::Data_Hora);
  EXPECT_EQ(C().Como_Data_Hora("DT"), wData);
  C().Proximo();
  EXPECT_EQ(C().Como_Data_Hora("DT"), wInverno);
  C().Proximo();
  EXPECT_TRUE(C().Nulo("DT"));
  // A NULL date-time reads as 1899-12-30 00:00, not as an invalid QDateTime.
  EXPECT_EQ(C().Como_Data_Hora("DT"), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  // The date-time parameter compares as a date-time.
  Preparar_Consulta(wFonte_, {QStringLiteral("SELECT ID FROM %1 WHERE DT > :D").arg(Tabela())}, {"D"},
                    {wInverno.addSecs(1)}, false);
  C().Abrir();
  ASSERT_EQ(C().Qtde_Registros(), 1);
  EXPECT_EQ(C().Como_Inteiro("ID"), 1);
}

TEST_P(Contrato, TextosDecimaisETiposDosCampos) {
  const QString wUnicode = QStringLiteral("Ação \u00e9 \u20ac \u4e2d");
  Inserir({"ID", "TXT", "NUM"}, {1, wUnicode, 12.5});
  // Texto_Ansi and a varSingle both store and read back. 0.25 is exact in a float, so the double
  // comparison holds.
  Inserir({"ID", "TXT", "NUM"}, {2, TValor::Texto_Ansi(QStringLiteral("Joao")), TValor(varSingle, 0.25f)});
  // Row 3 stores an empty text and leaves NUM out. TXT therefore reads as empty but not NULL, and
  // NUM reads as NULL.
  Inserir({"ID", "TXT"}, {3, QString(QStringLiteral(""))});
  Ler();
  const TCampo &wTexto = C().Campo("txt");
  EXPECT_EQ(wTexto.wTipo, TTipo_Campo::Texto);
  EXPECT_EQ(wTexto.wTamanho, 100);
  EXPECT_EQ(C().Como_Texto("TXT"), wUnicode);
  EXPECT_DOUBLE_EQ(C().Como_Real("NUM"), 12.5);
  C().Proximo();
  EXPECT_EQ(C().Como_Texto("TXT"), QStringLiteral("Joao"));
  EXPECT_DOUBLE_EQ(C().Como_Real("NUM"), 0.25);
  C().Proximo();
  EXPECT_FALSE(C().Nulo("TXT"));
  EXPECT_EQ(C().Como_Texto("TXT"), QString());
  EXPECT_TRUE(C().Nulo("NUM"));
}

// An empty field's text (a null QString) is bound as an empty text, never as NULL.
TEST_P(Contrato, TextoVazioNaoENulo) {
  // Row 1 has TXT = '' and row 2 has TXT NULL. If the parameter were bound as NULL, "TXT = :T"
  // would match no row and the count would be 0.
  Inserir({"ID", "TXT"}, {1, QString(QStringLiteral(""))});
  Inserir({"ID"}, {2});
  for (const QString &wTexto : {QString(), QString(QStringLiteral(""))}) {
    // The marker T appears twice, so one value feeds two positions. Both the null and the empty
    // QString must find row 1.
    C().Definir_SQL({QStringLiteral("SELECT ID FROM %1 WHERE TXT = :T OR :T = 'x'").arg(Tabela())});
    C().Atribuir_Valor(QStringLiteral("T"), TValor(wTexto));
    C().Abrir();
    ASSERT_EQ(C().Qtde_Registros(), 1) << wTexto.isNull();
    EXPECT_EQ(C().Como_Inteiro("ID"), 1);
  }
}

TEST_P(Contrato, BlobsVazioNuloComZerosEGrande) {
  // About 1 MiB plus 17 bytes of varied values (i*7919 mod 251) gives a large blob whose
  // corruption would show.
  QByteArray wGrande(1024 * 1024 + 17, '\0');
  for (int i = 0; i < wGrande.size(); ++i) wGrande[i] = char((qint64(i) * 7919) % 251);
  // The explicit length keeps the embedded NUL bytes. Otherwise the literal would stop at the
  // first '\0'.
  const QByteArray wZeros("\0a\0\0b\0", 6);
  const QList<QByteArray> wCasos = {QByteArray("", 0), wZeros, wGrande};
  for (int i = 0; i < wCasos.size(); ++i) {
    QByteArray wOrigem = wCasos.at(i);
    QBuffer wFluxo(&wOrigem);
    wFluxo.open(QIODevice::ReadOnly);
    wFluxo.seek(wFluxo.size());  // the routine rewinds the stream itself
    // Only ID is bound by name here. BIN is filled from the stream, and the trailing true runs the
    // insert once it is set.
    Preparar_Consulta(wFonte_, {QStringLiteral("INSERT INTO %1 (ID, BIN) VALUES (:ID, :BIN)").arg(Tabela())}, {"ID"},
                      {i + 1}, false);
    ASSERT_TRUE(Carregar_Parametro_Blob(wFonte_, "BIN", wFluxo, true)) << i;
  }
  // Row 4 holds a NULL blob. Rows 1 to 3 hold the cases in order: empty, zeros, large.
  Inserir({"ID", "BIN"}, {4, TValor::Nulo()});
  Ler();
  EXPECT_EQ(C().Campo("BIN").wTipo, TTipo_Campo::Blob);
  for (int i = 0; i < wCasos.size(); ++i) {
    QByteArray wLido;
    QBuffer wDestino(&wLido);
    wDestino.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Ler_Campo_Blob(wFonte_, "bin", wDestino)) << i;
    EXPECT_EQ(wLido.size(), wCasos.at(i).size()) << i;
    EXPECT_TRUE(wLido == wCasos.at(i)) << i;
    // The empty blob of row 1 is stored as an empty value, not as NULL.
    EXPECT_FALSE(C().Nulo("BIN")) << i;
    C().Proximo();
  }
  // A NULL blob writes nothing and succeeds.
  EXPECT_TRUE(C().Nulo("BIN"));
  QByteArray wNada;
  QBuffer wDestino(&wNada);
  wDestino.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Ler_Campo_Blob(wFonte_, "BIN", wDestino));
  EXPECT_TRUE(wNada.isEmpty());
  // Failures are a false result without any message.
  EXPECT_FALSE(Ler_Campo_Blob(wFonte_, "NAO_EXISTE", wDestino));
  QByteArray b("x");
  QBuffer wFluxo(&b);
  wFluxo.open(QIODevice::ReadOnly);
  EXPECT_FALSE(Carregar_Parametro_Texto(wFonte_, "NAO_EXISTE", wFluxo, false));
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
}

TEST_P(Contrato, NomesSemCaixaEMarcadoresRepetidos) {
  Inserir({"ID", "TXT"}, {1, "a"});
  // Column names in the INSERT are matched without regard to case.
  Inserir({"id", "Txt"}, {2, "b"});
  Inserir({"ID", "TXT"}, {3, "c"});
  // Three markers share two names without regard to case. Rows match as follows: ID=1, ID=1+1=2,
  // and TXT='c' gives ID 3. So all 3 rows come back.
  Preparar_Consulta(wFonte_,
                    {QStringLiteral("SELECT ID FROM %1").arg(Tabela()),
                     QStringLiteral("WHERE ID = :Alvo OR ID = :ALVO + 1 OR TXT = :alvo_txt"), "ORDER BY ID"},
                    {"alvo", "ALVO_TXT"}, {1, "c"}, false);
  // Distinct names keep the spelling of their first appearance.
  EXPECT_EQ(C().Nomes_Parametros(), QStringList({"Alvo", "alvo_txt"}));
  C().Abrir();
  ASSERT_EQ(C().Qtde_Registros(), 3);
  C().Ultimo();
  EXPECT_EQ(C().Como_Inteiro("ID"), 3);
}

TEST_P(Contrato, DoisPontosEmTextosComentariosECasts) {
  Inserir({"ID", "TXT"}, {1, ":NAO"});
  QStringList wLinhas = {
      QStringLiteral("SELECT ID, ':X' AS S1, 'a '':Y'' b' AS S2, TXT AS \"X:Y\" -- :NAO_E_PARAMETRO"),
      QStringLiteral("FROM %1 /* :NEM_ESTE */").arg(Tabela()), QStringLiteral("WHERE TXT = ':NAO' AND ID = :ID")};
  // Only PostgreSQL gets a "::" cast, placed right after a marker, to check the cast is not taken
  // as one.
  if (wBackend_->Sistema() == TSistema_BD::PostgreSQL)
    wLinhas.last() += QStringLiteral(" AND ID::INTEGER = :ID::INTEGER");
  Preparar_Consulta(wFonte_, wLinhas, {"ID"}, {1}, false);
  // The colons inside quotes, the quoted alias and both comments yield no parameter. Only ID
  // remains.
  EXPECT_EQ(C().Nomes_Parametros(), QStringList({"ID"}));
  C().Abrir();
  ASSERT_EQ(C().Qtde_Registros(), 1);
  EXPECT_EQ(C().Como_Texto("S1"), QStringLiteral(":X"));
  EXPECT_EQ(C().Como_Texto("S2"), QStringLiteral("a ':Y' b"));
  EXPECT_EQ(C().Como_Texto("X:Y"), QStringLiteral(":NAO"));
}

TEST_P(Contrato, ErrosChegamAoChamador) {
  // A name the text lacks, a statement the database refuses, a value that does not convert.
  EXPECT_THROW(Preparar_Consulta(wFonte_, {QStringLiteral("SELECT ID FROM %1").arg(Tabela())}, {"NADA"}, {1}, false),
               TErro_Dados);
  try {
    Preparar_Consulta(wFonte_, {QStringLiteral("SELECT * FROM %1.NAO_EXISTE_TABELA").arg(Schema())}, {}, {}, true);
    FAIL() << "no error";
  } catch (const TErro_Dados &e) {
    EXPECT_FALSE(e.Mensagem().isEmpty());
  }
  // The text "doze" cannot be converted to an integer, so binding it throws.
  EXPECT_THROW(Inserir({"ID"}, {TValor(varInteger, QVariant(QStringLiteral("doze")))}), TErro_Dados);
  // The statement has a marker, but the names list and the values list are both empty, and running
  // it throws.
  EXPECT_THROW(
      Preparar_Consulta(wFonte_, {QStringLiteral("INSERT INTO %1 (ID) VALUES (:A)").arg(Tabela())}, {"A"}, {}, true),
      TErro_Dados);
  // After these errors no query is left open, and nothing reaches wServicos_. Errors only come
  // back as exceptions.
  EXPECT_FALSE(Consulta_Ativa(wFonte_));
  EXPECT_TRUE(wServicos_.wErros.isEmpty());
}

TEST_P(Contrato, ComplementarEDefinirParametros) {
  // A repeated insert: the text once, then one Definir_Parametros per row.
  Preparar_Consulta(wFonte_, {QStringLiteral("INSERT INTO %1 (ID, TXT)").arg(Tabela()), "VALUES (:P1, :P2)"}, {}, {},
                    false);
  // The INSERT text is prepared once. Each Definir_Parametros call with true binds one row and
  // runs it. Linhas_Afetadas then reports the last run, one row.
  for (int i = 1; i <= 5; ++i) Definir_Parametros(wFonte_, {"P1", "P2"}, {i, QStringLiteral("r%1").arg(i)}, true);
  EXPECT_EQ(C().Linhas_Afetadas(), 1);
  Preparar_Consulta(wFonte_, {QStringLiteral("SELECT ID, TXT FROM %1").arg(Tabela())}, {}, {}, false);
  // Each call appends its lines and binds its own values. The text grows from 1 to 2 to 4 lines,
  // and the query stays closed until Abrir.
  Complementar_Consulta(wFonte_, {"WHERE ID > :MINIMO"}, {"MINIMO"}, {2}, false);
  Complementar_Consulta(wFonte_, {"AND ID < :MAXIMO", "ORDER BY ID DESC"}, {"MAXIMO"}, {5}, false);
  EXPECT_FALSE(Consulta_Ativa(wFonte_));
  EXPECT_EQ(C().SQL().size(), 4);
  C().Abrir();
  EXPECT_TRUE(Consulta_Ativa(wFonte_));
  // IDs 1 to 5 are filtered by >2 and <5, which leaves 3 and 4. Descending order makes 4 the first
  // row.
  ASSERT_EQ(C().Qtde_Registros(), 2);
  EXPECT_EQ(C().Como_Inteiro("ID"), 4);
  EXPECT_EQ(C().Como_Texto("TXT"), QStringLiteral("r4"));
  Fechar_Consulta(wFonte_);
  EXPECT_FALSE(Consulta_Ativa(wFonte_));
  // An empty list leaves the text as it is.
  Complementar_Consulta(wFonte_, {}, {}, {}, false);
  EXPECT_EQ(C().SQL().size(), 4);
}

std::string Nome_Caso(const testing::TestParamInfo<TFabrica_Backend> &i) { return i.param.wNome; }

// The suite is instantiated once per back-end, remote ones included. Each instance is named after
// its back-end.
INSTANTIATE_TEST_SUITE_P(Backends, Contrato, testing::ValuesIn(Backends_Com_Remotos()), Nome_Caso);

}  // namespace

namespace {

// The date and time forms the databases give, and the ones that only the general reader knows.
TEST(LerDataHora, FormasDosBancosEOutras) {
  const QDate d(2026, 3, 5);
  const struct {
    const char *wTexto;
    QDateTime wEsperado;  // invalid: not a date
  } wCasos[] = {
      {"2026-03-05", QDateTime(d, QTime(0, 0))},
      {"2026-03-05 06:07", QDateTime(d, QTime(6, 7))},
      {"2026-03-05 06:07:08", QDateTime(d, QTime(6, 7, 8))},
      {"2026-03-05 06:07:08.009", QDateTime(d, QTime(6, 7, 8, 9))},
      {"2026-03-05T06:07:08", QDateTime(d, QTime(6, 7, 8))},
      {"2026-03-05T06:07:08.250", QDateTime(d, QTime(6, 7, 8, 250))},
      {"  2026-03-05 06:07:08  ", QDateTime(d, QTime(6, 7, 8))},
      {"0999-12-31", QDateTime(QDate(999, 12, 31), QTime(0, 0))},
      {"1899-12-30 00:00:00", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
      {"2026-02-30", QDateTime()},
      {"2026-03-05 24:00:00", QDateTime(d.addDays(1), QTime(0, 0))},  // ISO midnight at the end of the day
      {"2026-13-01", QDateTime()},
      {"2026-3-5", QDateTime()},
      {"05/03/2026", QDateTime()},
      {"2026-03-05 06:07:08.5", QDateTime(d, QTime(6, 7, 8, 500))},  // the general reader's forms
      {"2026-03-05T06:07", QDateTime(d, QTime(6, 7))},
      {"", QDateTime()},
  };
  for (const auto &c : wCasos) {
    const QDateTime r = Ler_Data_Hora(QString::fromLatin1(c.wTexto));
    EXPECT_EQ(r.isValid(), c.wEsperado.isValid()) << c.wTexto;
    if (c.wEsperado.isValid()) {
      EXPECT_EQ(r, c.wEsperado) << c.wTexto << " -> " << r.toString(Qt::ISODateWithMs).toStdString();
    }
  }
}

}  // namespace
