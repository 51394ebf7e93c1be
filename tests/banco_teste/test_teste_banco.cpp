// The local test database: design rows, sample data through the data layer, the sample reports'
// SQL, and the .DAT files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "banco_teste/kv_Teste.h"
#include "banco_teste/kv_Teste_Arquivos.h"
#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "definicao/kv_Parametros_Valores.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Zip.h"
#include "servicos/kv_Mensagens.h"
#include "test_servicos.h"

namespace {

// Key passed to every table build in this file and used to decrypt the stored passwords. One test
// builds with another key on purpose.
const QString cChave = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNMQWERTY");

// Returns the whole contents of a file, or an empty array when it cannot be opened. A missing file
// therefore shows up as a failed comparison rather than an error.
QByteArray Ler(const QString &wArquivo) {
  QFile f(wArquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites a file with raw bytes. The ASSERT returns only from this helper, so when the open
// fails the calling test goes on.
void Escrever(const QString &wArquivo, const QByteArray &wBytes) {
  QFile f(wArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(wBytes);
}

// Fixture for each test: a new temporary folder and a test-mode state on schema KZ4, with the
// design tables already built using cChave. wDados is declared after wServicos because it takes
// wServicos.wEstado in its constructor.
class Banco_Teste : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wPasta.isValid());
    wServicos.wEstado.wModo_Testes = true;
    wServicos.wEstado.wSchema = QStringLiteral("KZ4");
    ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, cChave).wErro, "");
  }

  // Every row of a query on the test database, each value as the data layer reads it.
  QList<QVariantList> Linhas(const QString &wSQL, const QStringList &wNomes = {}, const QList<TValor> &wValores = {}) {
    // Each call takes a fresh query from vt_Banco, so the helpers never disturb a query a test
    // keeps open.
    TFonte_Dados f;
    f.Definir_Consulta(wDados.vt_Banco.Nova_Consulta());
    // With false the text is only prepared, and Abrir then runs it.
    Preparar_Consulta(f, {wSQL}, wNomes, wValores, false);
    f.Consulta()->Abrir();
    return teste::Ler_Linhas(*f.Consulta());
  }
  // On an empty result, value(0) yields a null QVariant, and its toInt() gives 0.
  int Contar(const QString &wTabela) { return Linhas("SELECT COUNT(*) FROM KZ4." + wTabela).value(0).value(0).toInt(); }
  void Executar(const QString &wSQL, const QStringList &wNomes = {}, const QList<TValor> &wValores = {}) {
    TFonte_Dados f;
    f.Definir_Consulta(wDados.vt_Banco.Nova_Consulta());
    // With true the statement runs at once, and no rows are read.
    Preparar_Consulta(f, {wSQL}, wNomes, wValores, true);
  }
  QString Arquivo(const QString &wNome) const { return QDir(wPasta.path()).filePath(wNome); }

  // QTemporaryDir deletes the folder and everything written into it when the fixture is destroyed.
  QTemporaryDir wPasta;
  TServicos_Teste wServicos;
  TDados wDados{wServicos.wEstado};
};

// A fresh build has three empty tables, one administrator and three sample reports.
TEST_F(Banco_Teste, LinhasDoDesenho) {
  EXPECT_EQ(Contar("KZ4_CONFIG"), 0);
  EXPECT_EQ(Contar("KZ4_LOGS"), 0);
  EXPECT_EQ(Contar("KZ4_NOTAS"), 0);
  const QList<QVariantList> u = Linhas(
      "SELECT usNOME, usSENHA, usCOMPLEMENTO, usID_USUARIO, usCRIADO_EM, usVALIDO_ATE, usFORCAR_TROCA, usDIREITOS "
      "FROM KZ4.KZ4_USERS");
  ASSERT_EQ(u.size(), 1);
  EXPECT_EQ(u[0][0].toString(), "ADMIN");
  EXPECT_NE(u[0][1].toString(), "Teste123");  // never in the clear
  // The stored password decrypts with the key used for the build.
  EXPECT_EQ(*TCifra(cChave).Decrypt(u[0][1].toString()), "Teste123");
  EXPECT_EQ(u[0][2].toString(), "Administrador do sistema");
  EXPECT_EQ(u[0][3].toInt(), 1);
  EXPECT_EQ(u[0][4].toDateTime(), QDateTime(QDate(2018, 7, 9), QTime(0, 0)));
  EXPECT_EQ(u[0][5].toDateTime(), QDateTime(QDate(2100, 12, 31), QTime(0, 0)));
  EXPECT_FALSE(u[0][6].toBool());
  // The rights are stored as ANSI bytes, so they are decoded before being expanded.
  EXPECT_EQ(*Expandir_Direitos(De_Ansi(u[0][7].toByteArray())), "RPT.AD-");

  const QList<QVariantList> r = Linhas(
      "SELECT csID, csDESCRICAO, csSTATUS, csTESTE_OK, csMOBILE, csDIREITO_USO, csDATA_INICIAL, csDATA_FINAL, "
      "csSENHA, csDATA_EXECUCAO, csQTDE_EXEC, length(csIMAGEM), length(csTEMPLATE) FROM KZ4.KZ4_REPORTS ORDER BY csID");
  ASSERT_EQ(r.size(), 3);
  // The rows come in csID order, so report i + 1 matches entry i of Relatorios_Teste.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i][0].toInt(), i + 1);
    EXPECT_EQ(r[i][1].toString(), Relatorios_Teste()[i].csDESCRICAO);
    EXPECT_TRUE(r[i][2].toBool());
    EXPECT_TRUE(r[i][3].toBool());
    EXPECT_TRUE(r[i][4].toBool());
    EXPECT_EQ(r[i][5].toInt(), 0);
    EXPECT_EQ(r[i][6].toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(r[i][7].toDateTime(), QDateTime(QDate(2100, 12, 31), QTime(0, 0)));
    // The password is an empty text that is not null, while the last run date is null.
    EXPECT_TRUE(r[i][8].isValid());
    EXPECT_EQ(r[i][8].toString(), "");
    EXPECT_FALSE(r[i][9].isValid());
    EXPECT_EQ(r[i][10].toInt(), 0);
    // The image and the template must each hold more than 1000 bytes, not just be present.
    EXPECT_GT(r[i][11].toInt(), 1000);
    EXPECT_GT(r[i][12].toInt(), 1000);
  }
}

TEST_F(Banco_Teste, AdministradorDasConfiguracoes) {
  // These environment variables replace the default administrator name and password. They are
  // removed right after the build so the other tests get the defaults.
  qputenv("QUADRIVO_ADMIN_USER", "gestor.ção");
  qputenv("QUADRIVO_ADMIN_PASSWORD", "Outra#Senha9");
  ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, cChave).wErro, "");
  qunsetenv("QUADRIVO_ADMIN_USER");
  qunsetenv("QUADRIVO_ADMIN_PASSWORD");
  const QList<QVariantList> u = Linhas("SELECT usNOME, usSENHA FROM KZ4.KZ4_USERS");
  ASSERT_EQ(u.size(), 1);
  EXPECT_EQ(u[0][0].toString(), QString::fromUtf8("GESTOR.çãO"));  // only a to z are raised
  EXPECT_EQ(*TCifra(cChave).Decrypt(u[0][1].toString()), "Outra#Senha9");
  // A key of the wrong length builds nothing.
  EXPECT_NE(Criar_Tabelas_Teste(wDados.vt_Banco, "CURTA").wErro, "");
  // The failed build with the short key must leave the previous build's three reports in place.
  EXPECT_EQ(Contar("KZ4_REPORTS"), 3);
}

TEST_F(Banco_Teste, DadosDeTesteNaBaseDeTestes) {
  const QDate wHoje = QDate::currentDate();
  // Dates in the sample data are counted back from wHoje, which is why the test passes it in.
  ASSERT_EQ(Criar_Dados_Teste(wDados, wHoje).wErro, "");
  EXPECT_EQ(Contar("KZ4_CLIENTES"), 12);
  EXPECT_EQ(Contar("KZ4_PRODUTOS"), 12);
  EXPECT_EQ(Contar("KZ4_NOTAS"), 100);
  EXPECT_EQ(Contar("KZ4_ITENS"), 446);
  const QList<QVariantList> n =
      Linhas("SELECT nNF, dtNF, codCLIENTE, vlrTOTAL FROM KZ4.KZ4_NOTAS WHERE nNF = :N", {"N"}, {2001});
  ASSERT_EQ(n.size(), 1);
  EXPECT_NEAR(n[0][3].toDouble(), 973.0557, 1e-9);
  EXPECT_EQ(n[0][2].toInt(), 6);
  // Invoice 2001 is dated the day before wHoje, at midnight.
  EXPECT_EQ(n[0][1].toDateTime(), QDateTime(wHoje.addDays(-1), QTime(0, 0)));
  const QList<QVariantList> d = Linhas("SELECT MIN(dtNF), MAX(dtNF) FROM KZ4.KZ4_NOTAS");
  // The aggregate is read as text and parsed with Ler_Data_Hora. The oldest invoice is 34 days
  // before wHoje.
  EXPECT_EQ(Ler_Data_Hora(d[0][0].toString()), QDateTime(wHoje.addDays(-34), QTime(0, 0)));
  // No invoice date may carry a time of day.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KZ4.KZ4_NOTAS WHERE time(dtNF) <> '00:00:00'")[0][0].toInt(), 0);
  // Every invoice's client exists, and its total is the sum of its items.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KZ4.KZ4_NOTAS V JOIN KZ4.KZ4_CLIENTES C ON C.codCLIENTE = V.codCLIENTE")[0][0]
                .toInt(),
            100);
  // An invoice fails this check when its stored total differs from the sum of unit price ×
  // quantity over its items by more than 1e-9.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KZ4.KZ4_NOTAS V WHERE abs(vlrTOTAL - (SELECT SUM(vlrUNITARIO * qtdVENDA) "
                   "FROM KZ4.KZ4_ITENS I WHERE I.nNF = V.nNF)) > 1e-9")[0][0]
                .toInt(),
            0);
  // Building the sample data must open no dialog.
  EXPECT_TRUE(wServicos.wDialogos.wVistos.isEmpty());
}

TEST_F(Banco_Teste, MesmasLinhasDuasVezes) {
  // Every row of the four sample tables is tagged N, I, C or P and sorted by tag and its first two
  // values. The two lists can then be compared whole.
  const QString wTodas =
      "SELECT 'N', nNF, dtNF, codCLIENTE, vlrTOTAL, NULL FROM KZ4.KZ4_NOTAS UNION ALL "
      "SELECT 'I', nNF, nITEM, codPROD, vlrUNITARIO, qtdVENDA FROM KZ4.KZ4_ITENS UNION ALL "
      "SELECT 'C', codCLIENTE, NOME, NULL, NULL, NULL FROM KZ4.KZ4_CLIENTES UNION ALL "
      "SELECT 'P', codPROD, DESCRICAO, cstMP, cstPS, cstSP FROM KZ4.KZ4_PRODUTOS ORDER BY 1, 2, 3";
  ASSERT_EQ(Criar_Dados_Teste(wDados).wErro, "");
  const QList<QVariantList> a = Linhas(wTodas);
  // A change made through the SQL console is undone by the next build.
  Executar("DELETE FROM KZ4.KZ4_ITENS WHERE nNF > 2050");
  Executar("UPDATE KZ4.KZ4_NOTAS SET vlrTOTAL = 0");
  ASSERT_EQ(Criar_Dados_Teste(wDados).wErro, "");
  const QList<QVariantList> b = Linhas(wTodas);
  // 12 clients + 12 products + 100 invoices + 446 items give 570 rows.
  EXPECT_EQ(a.size(), 12 + 12 + 100 + 446);
  EXPECT_EQ(a, b);
}

TEST_F(Banco_Teste, ErroAoCriarDadosM30) {
  // The items table without its last columns: the first item fails.
  Executar("DROP TABLE KZ4.KZ4_ITENS");
  Executar("CREATE TABLE KZ4.KZ4_ITENS (nNF INTEGER, nITEM INTEGER)");
  // Criar_Dados_Teste's error text is wrapped in the M30 message.
  const QString e = Texto_Mensagem(TMensagem_Dados::M30, Criar_Dados_Teste(wDados).wErro);
  EXPECT_TRUE(e.startsWith("Ocorreu o erro abaixo durante a criação dos dados para testes(M30):\r\n"))
      << e.toStdString();
  // The prefix alone is 69 characters, so a size above 70 means some error detail follows it.
  EXPECT_GT(e.size(), 70);
  // The rows written before the failure stay.
  EXPECT_EQ(Contar("KZ4_CLIENTES"), 12);
  // Showing the failure must return false, clear the waiting flag and open exactly one error
  // dialog with the message text.
  wServicos.wAguardando = true;
  EXPECT_FALSE(Mostrar_Erro_Teste(TStatus::Falha(e), wServicos));
  EXPECT_FALSE(wServicos.wAguardando);
  EXPECT_EQ(wServicos.wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{e});
  // A schema that is not a plain identifier never reaches SQL text.
  wServicos.wEstado.wSchema = QStringLiteral("KZ4; DROP TABLE KZ4.KZ4_USERS; --");
  EXPECT_TRUE(Criar_Dados_Teste(wDados).wErro.contains("não é um identificador simples"));
  // The rejected schema must leave the users table and its one row untouched.
  EXPECT_EQ(Contar("KZ4_USERS"), 1);
}

// The sample reports, read back from their stored archives, run on the sample data with their
// default parameters and return rows.
TEST_F(Banco_Teste, RelatoriosDeAmostraRetornamLinhas) {
  const QDate wHoje = QDate::currentDate();
  ASSERT_EQ(Criar_Dados_Teste(wDados, wHoje).wErro, "");
  const QList<QVariantList> r = Linhas("SELECT csID, csQUERYS FROM KZ4.KZ4_REPORTS ORDER BY csID");
  ASSERT_EQ(r.size(), 3);
  for (const QVariantList &wLinha : r) {
    SCOPED_TRACE(wLinha[0].toInt());
    // Parameters: their default values, a query list taking its first row.
    const TRelatorio_Teste &wDefinicao = Relatorios_Teste()[wLinha[0].toInt() - 1];
    QStringList wNomes;
    QList<TValor> wValores;
    for (const TParametro_Relatorio &p : wDefinicao.Parametros) {
      wNomes << p.Nome;
      // A parameter of type 1 takes its initial value as a date macro resolved against wHoje. A
      // required one takes the first row of its list query, and any other gets an empty text.
      if (p.Tipo == 1) {
        const std::optional<QDate> d = Macro_Data(p.Valor_Inicial, wHoje);
        ASSERT_TRUE(d.has_value()) << p.Valor_Inicial.toStdString();
        wValores << TValor(*d);
      } else if (p.Obrig) {
        const QList<QVariantList> wLista = Linhas(p.Valores_Lista);
        ASSERT_FALSE(wLista.isEmpty());
        wValores << TValor(wLista[0][0].toString());
      } else {
        wValores << TValor(QString(""));
      }
    }
    // Queries: each with the parameters that its text names.
    const TResultado<std::shared_ptr<TLeitor_Zip>> z = TLeitor_Zip::Abrir(wLinha[1].toByteArray());
    ASSERT_TRUE(z.Ok());
    // The archive's Consultas entry holds the number of queries, and each query text is stored
    // under its own numbered entry.
    const int n = (*z)->Ler("Consultas")->toInt();
    ASSERT_GE(n, 1);
    for (int q = 0; q < n; ++q) {
      // Query numbers are padded to three digits, so query 0 is read from Q_000 and query 12 from
      // Q_012.
      const QString s = QStringLiteral("%1").arg(q, 3, 10, QLatin1Char('0'));
      const QString wSQL = De_Ansi(*(*z)->Ler("Q_" + s));
      TFonte_Dados f;
      f.Definir_Consulta(wDados.vt_Banco.Nova_Consulta());
      // The stored text is split at CR LF into the list of lines that Preparar_Consulta takes.
      Preparar_Consulta(f, wSQL.split("\r\n"), {}, {}, false);
      for (const QString &wMarca : f.Consulta()->Nomes_Parametros()) {
        // Names are matched case-insensitively from the last parameter back. If two parameters
        // share a name, the later one's value is bound.
        int k = int(wNomes.size()) - 1;
        while (k >= 0 && wNomes[k].compare(wMarca, Qt::CaseInsensitive) != 0) --k;
        ASSERT_GE(k, 0) << wMarca.toStdString();
        f.Consulta()->Atribuir_Valor(wMarca, wValores[k]);
      }
      f.Consulta()->Abrir();
      EXPECT_GT(f.Consulta()->Qtde_Registros(), 0) << wSQL.toStdString();
    }
  }
}

// ---- files

TEST_F(Banco_Teste, ArquivosSalvosECarregadosIdenticos) {
  // Rows of every kind in the tables that are saved: texts with accents, a text in the blob of the
  // log detail, nulls, empty texts, Booleans, date-times with milliseconds.
  Executar("INSERT INTO KZ4.KZ4_LOGS VALUES (:D, -1, 'L', :T, :H, 1)", {"D", "T", "H"},
           {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)), QString::fromUtf8("Login (ID:-1) ação"),
            QString::fromUtf8("Detalhe com acentuação")});
  Executar("INSERT INTO KZ4.KZ4_LOGS VALUES (NULL, NULL, NULL, '', NULL, 2)");
  // The config row holds a blob that includes a zero byte and a 0xFF byte.
  Executar("INSERT INTO KZ4.KZ4_CONFIG VALUES (1, 3, :D, :B)", {"D", "B"},
           {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QByteArray("\x00\x01\xff", 3)});
  ASSERT_EQ(Criar_Dados_Teste(wDados).wErro, "");
  // Only the tables that Arquivos_Tabelas_Teste lists get a file, and each must exist after the
  // save.
  ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  for (const QString &a : Arquivos_Tabelas_Teste()) ASSERT_TRUE(QFile::exists(Arquivo(a))) << a.toStdString();

  // A program start on another day: design rows, then the files.
  TEstado_Login wEstado;
  TDados wOutro(wEstado);
  // The design is rebuilt with another key; loading the files then replaces the users table.
  ASSERT_EQ(Criar_Tabelas_Teste(wOutro.vt_Banco, QStringLiteral("ZXCVBNMASDFGHJKLQWERTYUIOPZXCVBN")).wErro, "");
  ASSERT_EQ(Carregar_Tabelas_Teste(wOutro.vt_Banco, wPasta.path()).wErro, "");
  QTemporaryDir wSegunda;
  // Saving the loaded tables again must give files identical byte for byte to the first ones.
  ASSERT_EQ(Salvar_Tabelas_Teste(wOutro.vt_Banco, wSegunda.path()).wErro, "");
  for (const QString &a : Arquivos_Tabelas_Teste()) {
    const QByteArray wPrimeiro = Ler(Arquivo(a));
    EXPECT_GT(wPrimeiro.size(), 12);
    EXPECT_EQ(wPrimeiro, Ler(QDir(wSegunda.path()).filePath(a))) << a.toStdString();
  }
  // The stream holds what the Part's format says: version 4, no declared fields, ANSI texts.
  const QByteArray wLogs = Ler(Arquivo("KZ4_LOGS.DAT"));
  EXPECT_TRUE(wLogs.startsWith(QByteArray("\x04\x00\x06\x00\x0f\x00lgDATA_OPERACAO\x0b\x00", 21)));
  EXPECT_TRUE(wLogs.contains(Para_Ansi(QString::fromUtf8("Detalhe com acentuação"))));
  EXPECT_EQ(wLogs.mid(wLogs.indexOf("lgID") + 4 + 2 + 2 + 4, 2), QByteArray(2, '\0')) << "no declared fields";
  TTabela_Arquivo t;
  ASSERT_EQ(Ler_Arquivo_Tabela(Arquivo("KZ4_LOGS.DAT"), t).wErro, "");
  ASSERT_EQ(t.wRegistros.size(), 2);
  EXPECT_EQ(t.wRegistros[0][0].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
  // The log detail comes back from the file as ANSI bytes, not as a text.
  EXPECT_EQ(t.wRegistros[0][4].toByteArray(), Para_Ansi(QString::fromUtf8("Detalhe com acentuação")));
  // Column 3 holds the empty text and column 2 the NULL, so the two must stay apart in the file.
  EXPECT_FALSE(t.wRegistros[1][3].isNull());  // the empty text
  EXPECT_TRUE(t.wRegistros[1][2].isNull());
  // The loaded tables are the saved ones; the administrator's password still opens with the key it
  // was written with.
  const QList<QVariantList> u = Linhas("SELECT usSENHA FROM KZ4.KZ4_USERS");
  // The password still decrypts with cChave, not with the key used for this second build.
  EXPECT_EQ(*TCifra(cChave).Decrypt(u[0][0].toString()), "Teste123");
}

// SQLite keeps whatever a statement puts in a column; the file gets the value by the field's type.
TEST_F(Banco_Teste, ValoresSalvosPeloTipoDoCampo) {
  // A config file with these seven fields and no records is written, then loaded, so the table
  // takes these field definitions.
  const TTabela_Arquivo wCampos{{{"cfINT", 3, 0},
                                 {"cfBOOL", 5, 0},
                                 {"cfDATA", 11, 0},
                                 {"cfBLOB", 15, 0},
                                 {"cfTEXTO", 1, 20},
                                 {"cfREAL", 6, 0},
                                 {"cfGRANDE", 25, 0}},
                                {}};
  ASSERT_EQ(Gravar_Arquivo_Tabela(Arquivo("KZ4_CONFIG.DAT"), wCampos).wErro, "");
  // From here on, KZ4_CONFIG has the columns just written, and each case below fills one of them.
  ASSERT_EQ(Carregar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  const struct {
    const char *coluna, *sql;
    QVariant esperado;  // as the saved file reads back; invalid = null
  } wCasos[] = {
      {"cfINT", "'12'", 12},
      {"cfINT", "'doze'", QVariant()},
      {"cfINT", "-2147483648", std::numeric_limits<int>::min()},
      {"cfBOOL", "'S'", true},
      {"cfBOOL", "'não'", false},
      {"cfBOOL", "2", true},
      {"cfBOOL", "0.0", false},
      {"cfDATA", "'2024-02-29 23:59:58.123'", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))},
      {"cfDATA", "'2024-02-29T10:11:12'", QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12))},
      {"cfDATA", "'2024-02-29'", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
      {"cfDATA", "'2024-02-30 10:00:00'", QVariant()},
      {"cfDATA", "'amanhã'", QVariant()},
      {"cfDATA", "2460000.5", QDateTime(QDate::fromJulianDay(2460001), QTime(0, 0))},
      {"cfBLOB", "'ação'", Para_Ansi(QString::fromUtf8("ação"))},
      {"cfBLOB", "X'00FF'", QByteArray("\x00\xff", 2)},
      {"cfBLOB", "42", QByteArray("42")},
      {"cfTEXTO", "42", QStringLiteral("42")},
      {"cfTEXTO", "X'C3A7'", QString::fromUtf8("ç")},
      {"cfTEXTO", "''", QString("")},
      {"cfTEXTO", "'€ e 日'", QString::fromUtf8("€ e ?")},
      {"cfREAL", "'1.5'", 1.5},
      {"cfREAL", "7", 7.0},
      {"cfREAL", "'x'", QVariant()},
      {"cfGRANDE", "9007199254740993", qint64(9007199254740993)},
  };
  // Each case is its own row with only its column set, so record i of the file answers case i.
  for (const auto &c : wCasos)
    Executar(QStringLiteral("INSERT INTO KZ4.KZ4_CONFIG (%1) VALUES (%2)").arg(c.coluna, QString::fromUtf8(c.sql)));
  ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  TTabela_Arquivo t;
  ASSERT_EQ(Ler_Arquivo_Tabela(Arquivo("KZ4_CONFIG.DAT"), t).wErro, "");
  // The file must hold one record per case, in insertion order.
  ASSERT_EQ(t.wRegistros.size(), qsizetype(std::size(wCasos)));
  for (qsizetype i = 0; i < t.wRegistros.size(); ++i) {
    const auto &c = wCasos[i];
    SCOPED_TRACE(std::string(c.coluna) + " " + c.sql);
    int k = 0;
    while (t.wCampos[k].wNome != QLatin1String(c.coluna)) ++k;
    EXPECT_EQ(t.wRegistros[i][k], c.esperado);
    for (int j = 0; j < t.wCampos.size(); ++j)
      if (j != k) {
        // Every other column of the record must read back as null.
        EXPECT_FALSE(t.wRegistros[i][j].isValid()) << j;
      }
  }
}

TEST_F(Banco_Teste, ArquivoDeApenasAlgumasTabelas) {
  // A users file with a second user, and a log file whose definitions differ from the design.
  ASSERT_EQ(Criar_Dados_Teste(wDados).wErro, "");
  // A second user is added so the users file can be told apart from the design rows.
  Executar("INSERT INTO KZ4.KZ4_USERS (usNOME, usID_USUARIO) VALUES ('MARIA', 2)");
  ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  // Of the saved files, only the users file is kept. A logs file with definitions of its own,
  // different from the design, is then written in its place.
  for (const char *a : {"KZ4_REPORTS.DAT", "KZ4_CONFIG.DAT", "KZ4_LOGS.DAT"}) ASSERT_TRUE(QFile::remove(Arquivo(a)));
  const TTabela_Arquivo l{{{"lgID", 3, 0}, {"lgNOTA", 24, 40}}, {{QVariant(), QString::fromUtf8("só isto €")}}};
  ASSERT_EQ(Gravar_Arquivo_Tabela(Arquivo("KZ4_LOGS.DAT"), l).wErro, "");

  TEstado_Login wEstado;
  TDados wOutro(wEstado);
  ASSERT_EQ(Criar_Tabelas_Teste(wOutro.vt_Banco, cChave).wErro, "");
  // Loading replaces only the tables that have a file; KZ4_REPORTS keeps its design rows.
  ASSERT_EQ(Carregar_Tabelas_Teste(wOutro.vt_Banco, wPasta.path()).wErro, "");
  TFonte_Dados f;
  f.Definir_Consulta(wOutro.vt_Banco.Nova_Consulta());
  Preparar_Consulta(f,
                    {"SELECT (SELECT COUNT(*) FROM KZ4.KZ4_USERS), (SELECT COUNT(*) FROM KZ4.KZ4_REPORTS),",
                     "(SELECT lgNOTA FROM KZ4.KZ4_LOGS), (SELECT COUNT(*) FROM KZ4.KZ4_NOTAS)"},
                    {}, {}, false);
  f.Consulta()->Abrir();
  EXPECT_EQ(f.Consulta()->Valor(0).toInt(), 2);  // from its file
  EXPECT_EQ(f.Consulta()->Valor(1).toInt(), 3);  // design rows
  EXPECT_EQ(f.Consulta()->Valor(2).toString(), QString::fromUtf8("só isto €"));
  EXPECT_EQ(f.Consulta()->Valor(3).toInt(), 0);  // sample tables are never stored
  // The log file's own definitions are what is saved again.
  QTemporaryDir wSegunda;
  ASSERT_EQ(Salvar_Tabelas_Teste(wOutro.vt_Banco, wSegunda.path()).wErro, "");
  // The second save must reproduce the logs file exactly, definitions included.
  EXPECT_EQ(Ler(QDir(wSegunda.path()).filePath("KZ4_LOGS.DAT")), Ler(Arquivo("KZ4_LOGS.DAT")));
}

// A damaged file: M07 naming it; the tables loaded before it keep their new content, its own table
// and those after it stay as they were.
TEST_F(Banco_Teste, ArquivoDanificadoM07) {
  // Each case writes a users file that cannot be loaded.
  struct TCaso {
    const char *nome;
    // Used as they stand. The "tipo sem suporte" bytes are written raw, not through the table
    // writer.
    QByteArray bytes;        // written as they are, unless
    TTabela_Arquivo tabela;  // this table has fields (or the case is "sem campos")
  };
  // The "campo repetido" case names a field twice, differing only in letter case, and must still
  // fail to load.
  const QList<TCaso> wCasos{
      {"truncado", QByteArray("\x04\x00\x09\x00\x06\x00usNO", 10), {}},
      {"vazio", QByteArray(), {}},
      {"sem campos", {}, {}},
      {"nome de campo", {}, {{{"usNOME\"); DROP TABLE KZ4.KZ4_LOGS; --", 1, 10}}, {}}},
      {"campo repetido", {}, {{{"usNOME", 1, 30}, {"USNOME", 1, 30}}, {}}},
      {"tipo sem suporte", QByteArray("\x04\x00\x01\x00\x01\x00X\x07\x00\x00\x00\0\0\0\0\0\0\0\0\0\0", 21), {}}};
  const TTabela_Arquivo l{{{"lgID", 3, 0}}, {{77}}};
  // The reports file is saved with no rows. Seeing 3 reports after a failed load shows that this
  // file, loaded after the users file, was skipped.
  Executar("DELETE FROM KZ4.KZ4_REPORTS");
  ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  // The logs file holds the value 77. Finding it after the failed load shows that the logs file is
  // loaded before the users file.
  ASSERT_EQ(Gravar_Arquivo_Tabela(Arquivo("KZ4_LOGS.DAT"), l).wErro, "");
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.nome);
    // "sem campos" has no fields yet must go through the table writer, unlike the other cases
    // without fields, which write their raw bytes.
    if (!c.tabela.wCampos.isEmpty() || QByteArray(c.nome) == "sem campos")
      ASSERT_EQ(Gravar_Arquivo_Tabela(Arquivo("KZ4_USERS.DAT"), c.tabela).wErro, "");
    else
      Escrever(Arquivo("KZ4_USERS.DAT"), c.bytes);
    TEstado_Login wEstado;
    TDados wOutro(wEstado);
    // Each case starts from a fresh database with the design rows, so a case never sees what the
    // previous one loaded.
    ASSERT_EQ(Criar_Tabelas_Teste(wOutro.vt_Banco, cChave).wErro, "");
    const QString e =
        Texto_Mensagem(TMensagem_Dados::M07, Carregar_Tabelas_Teste(wOutro.vt_Banco, wPasta.path()).wErro);
    EXPECT_TRUE(
        e.startsWith("Ocorreu o erro abaixo durante a inicialização das tabelas de testes (M07):\r\nKZ4_USERS.DAT: "))
        << e.toStdString();
    TFonte_Dados f;
    f.Definir_Consulta(wOutro.vt_Banco.Nova_Consulta());
    Preparar_Consulta(f,
                      {"SELECT (SELECT lgID FROM KZ4.KZ4_LOGS), (SELECT usNOME FROM KZ4.KZ4_USERS),",
                       "(SELECT COUNT(*) FROM KZ4.KZ4_REPORTS)"},
                      {}, {}, false);
    f.Consulta()->Abrir();
    EXPECT_EQ(f.Consulta()->Valor(0).toInt(), 77);
    // The users table keeps its design administrator because its own file failed.
    EXPECT_EQ(f.Consulta()->Valor(1).toString(), "ADMIN");
    EXPECT_EQ(f.Consulta()->Valor(2).toInt(), 3);
  }
}

TEST_F(Banco_Teste, SalvarComFalhaMantemOArquivoAntigo) {
  ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
  QMap<QString, QByteArray> wAntigos;
  for (const QString &a : Arquivos_Tabelas_Teste()) wAntigos[a] = Ler(Arquivo(a));
  Executar("INSERT INTO KZ4.KZ4_CONFIG (cfID) VALUES (9)");
  Executar("INSERT INTO KZ4.KZ4_LOGS (lgID) VALUES (9)");

  // Writes beyond a small size fail (as on a full disk): the users and log files still fit, the
  // reports file with its templates does not, so no file is replaced.
  signal(SIGXFSZ, SIG_IGN);
  rlimit wAntes{};
  getrlimit(RLIMIT_FSIZE, &wAntes);
  rlimit wLimite = wAntes;
  // The file size limit drops to 4096 bytes for this save only.
  wLimite.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &wLimite), 0);
  const QString e = Texto_Mensagem(TMensagem_Dados::M10, Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro);
  // The old limit is restored before any assertion, so a failed check cannot leave it in force for
  // the other tests.
  setrlimit(RLIMIT_FSIZE, &wAntes);
  EXPECT_TRUE(e.startsWith("Ocorreu o erro abaixo ao salvar os dados de testes (M10): \r\nKZ4_REPORTS.DAT: "))
      << e.toStdString();
  // The message must end with the system's text for EFBIG.
  EXPECT_TRUE(e.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.toStdString();
  for (const QString &a : Arquivos_Tabelas_Teste()) EXPECT_EQ(Ler(Arquivo(a)), wAntigos[a]) << a.toStdString();
  // After the failed save, only the four table files remain in the folder.
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files).size(), 4) << "no temporary file left";

  // A table that cannot be read: nothing is written.
  Executar("DROP TABLE KZ4.KZ4_CONFIG");
  Executar("INSERT INTO KZ4.KZ4_LOGS (lgID) VALUES (10)");
  const QByteArray wLogs = Ler(Arquivo("KZ4_LOGS.DAT"));
  EXPECT_FALSE(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).Ok());
  EXPECT_EQ(Ler(Arquivo("KZ4_LOGS.DAT")), wLogs);
  // A missing folder.
  EXPECT_FALSE(Salvar_Tabelas_Teste(wDados.vt_Banco, Arquivo("nao/existe")).Ok());
}

// The program tables keep their records in the files' form; SQL still works on them as on any table:
// transactions, savepoints, a statement that fails half-way, a scan that inserts into its own table,
// a dropped table brought back by a rollback. The saved file holds what SQL sees.
TEST_F(Banco_Teste, TabelasDoProgramaComoTabelasComuns) {
  const struct {
    const char *nome, *script;
    bool falha;
    // A version that is null shows as empty after the colon, as in "8:".
    const char *linhas;  // cfID:cfVERSAO in record order
  } wCasos[] = {
      {"nada", "SELECT 1", false, "1:10 2:20 3:30"},
      {"insert e update",
       "INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) VALUES (4, 40); "
       "UPDATE KZ4.KZ4_CONFIG SET cfVERSAO = cfVERSAO + 1 WHERE cfID >= 2",
       false, "1:10 2:21 3:31 4:41"},
      {"rollback",
       "BEGIN; INSERT INTO KZ4.KZ4_CONFIG (cfID) VALUES (9); UPDATE KZ4.KZ4_CONFIG SET cfVERSAO = 0; "
       "DELETE FROM KZ4.KZ4_CONFIG WHERE cfID = 1; ROLLBACK",
       false, "1:10 2:20 3:30"},
      {"savepoint",
       "BEGIN; DELETE FROM KZ4.KZ4_CONFIG WHERE cfID = 2; SAVEPOINT s; "
       "INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) VALUES (5, 50); DELETE FROM KZ4.KZ4_CONFIG; "
       "ROLLBACK TO s; INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) VALUES (6, 60); RELEASE s; COMMIT",
       false, "1:10 3:30 6:60"},
      {"apagar e inserir", "DELETE FROM KZ4.KZ4_CONFIG; INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) VALUES (7, 70)",
       false, "7:70"},
      {"por rowid",
       "UPDATE KZ4.KZ4_CONFIG SET cfVERSAO = 99 WHERE rowid = 2; DELETE FROM KZ4.KZ4_CONFIG WHERE rowid = 3", false,
       "1:10 2:99"},
      {"comando que falha no meio",
       "BEGIN; INSERT INTO KZ4.KZ4_CONFIG (cfID) VALUES (8); INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) "
       "SELECT cfID + 10, CASE WHEN cfID = 3 THEN abs(-9223372036854775807 - 1) ELSE 0 END FROM KZ4.KZ4_CONFIG",
       true, "1:10 2:20 3:30 8:"},
      {"varredura que insere na propria tabela",
       "INSERT INTO KZ4.KZ4_CONFIG (cfID, cfVERSAO) SELECT cfID + 10, cfVERSAO FROM KZ4.KZ4_CONFIG", false,
       "1:10 2:20 3:30 11:10 12:20 13:30"},
      {"drop desfeito", "BEGIN; DROP TABLE KZ4.KZ4_CONFIG; ROLLBACK", false, "1:10 2:20 3:30"},
      {"registros grandes reescritos",
       "UPDATE KZ4.KZ4_CONFIG SET cfCONFIG = zeroblob(400000); UPDATE KZ4.KZ4_CONFIG SET cfCONFIG = "
       "randomblob(400000); "
       "UPDATE KZ4.KZ4_CONFIG SET cfVERSAO = cfVERSAO + length(cfCONFIG) / 400000 WHERE cfID > 1",
       false, "1:10 2:21 3:31"},
      {"tabela comum no lugar",
       "DROP TABLE KZ4.KZ4_CONFIG; CREATE TABLE KZ4.KZ4_CONFIG (cfID INTEGER, cfVERSAO INTEGER); "
       "INSERT INTO KZ4.KZ4_CONFIG VALUES (1, 11)",
       false, "1:11"},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.nome);
    // The design is rebuilt before each case, so every script starts from the same three rows.
    ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, cChave).wErro, "");
    Executar(
        "INSERT INTO KZ4.KZ4_CONFIG VALUES (1, 10, '2024-01-02 03:04:05', X'0102'), (2, 20, NULL, 'texto ç'), "
        "(3, 30, '2024-01-02 03:04:05.678', zeroblob(0))");
    bool wFalhou = false;
    try {
      wDados.vt_Banco.Executar_Script(QString::fromUtf8(c.script));
    } catch (const TErro_Dados &) {
      wFalhou = true;
      // A transaction left open by the failed script is committed. When none is open, the error
      // from COMMIT is ignored.
      try {
        wDados.vt_Banco.Executar_Script("COMMIT");
      } catch (const TErro_Dados &) {
      }
    }
    EXPECT_EQ(wFalhou, c.falha);
    // The rows are joined in rowid order as "id:version", giving the same form as the expected
    // text.
    const QString wSQL = Linhas(
                             "SELECT group_concat(cfID || ':' || coalesce(cfVERSAO, ''), ' ') FROM "
                             "(SELECT cfID, cfVERSAO FROM KZ4.KZ4_CONFIG ORDER BY rowid)")[0][0]
                             .toString();
    EXPECT_EQ(wSQL, QLatin1String(c.linhas));
    ASSERT_EQ(Salvar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
    TTabela_Arquivo t;
    ASSERT_EQ(Ler_Arquivo_Tabela(Arquivo("KZ4_CONFIG.DAT"), t).wErro, "");
    QStringList wArquivo;
    for (const QVariantList &r : t.wRegistros)
      wArquivo << QStringLiteral("%1:%2").arg(r[0].toString(), r[1].isValid() ? r[1].toString() : QString());
    EXPECT_EQ(wArquivo.join(' '), QLatin1String(c.linhas));
    // Every value of every record comes back from the file as SQL saw it.
    const QString wTudo = QStringLiteral("SELECT * FROM KZ4.KZ4_CONFIG ORDER BY rowid");
    const QList<QVariantList> wAntes = Linhas(wTudo);
    // Loading back the file just saved must give the same rows, value for value.
    ASSERT_EQ(Carregar_Tabelas_Teste(wDados.vt_Banco, wPasta.path()).wErro, "");
    EXPECT_EQ(Linhas(wTudo), wAntes);
  }
}

TEST_F(Banco_Teste, GarantirNaoRecriaTabelasExistentes) {
  Executar("INSERT INTO KZ4.KZ4_LOGS (lgID) VALUES (5)");
  // Garantir_Tabelas_Teste must keep the existing tables, so the logged row survives.
  ASSERT_EQ(Garantir_Tabelas_Teste(wDados.vt_Banco, cChave).wErro, "");
  EXPECT_EQ(Contar("KZ4_LOGS"), 1);
  TEstado_Login wEstado;
  TDados wNovo(wEstado);
  // On a new, empty database it builds the tables, including the three sample reports.
  ASSERT_EQ(Garantir_Tabelas_Teste(wNovo.vt_Banco, cChave).wErro, "");
  TFonte_Dados f;
  f.Definir_Consulta(wNovo.vt_Banco.Nova_Consulta());
  Preparar_Consulta(f, {"SELECT COUNT(*) FROM KZ4.KZ4_REPORTS"}, {}, {}, false);
  f.Consulta()->Abrir();
  EXPECT_EQ(f.Consulta()->Valor(0).toInt(), 3);
}

}  // namespace
