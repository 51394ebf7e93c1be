// Query and parameter archives of report definitions, checked with an independent ZIP reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Tabela_Stream.h"
#include "formatos/kv_Zip.h"
#include "test_support.h"

namespace {

// The interpreter path is fixed, and a missing interpreter shows up as a failed exit code rather
// than a skip.
const QString wPython = QStringLiteral("/usr/bin/python3");

// Runs a Python snippet with the archive as its argument and returns what it printed.
QString Python(const QString &wScript, const QByteArray &wArquivo) {
  // The snippet opens the archive by path from sys.argv[1], so the bytes go to a file; the folder
  // and file are removed when wPasta leaves scope.
  QTemporaryDir wPasta;
  const QString wZip = wPasta.filePath("a.zip");
  QFile f(wZip);
  // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wArquivo);
  f.close();
  QByteArray wSaida;
  EXPECT_EQ(teste::Executar(wPython, {"-c", wScript, wZip}, &wSaida), 0) << wSaida.toStdString();
  return QString::fromUtf8(wSaida);
}

// Entry names, compression methods and contents (hex) as Python's zipfile sees them.
const char *wListar = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(i.filename, i.compress_type, z.read(i).hex())
)";

QByteArray Zip(const QList<TEntrada_Zip> &wEntradas) {
  const auto wZip = Gravar_Zip(wEntradas);
  EXPECT_TRUE(wZip.Ok()) << wZip.wErro.toStdString();
  return wZip.wValor.value_or(QByteArray());
}

// The flags cycle with i: the first is true for even i, the second for multiples of 3. Example:
// Consulta(3) is "Q3", "SELECT 3", false, true, "=$A$4".
TConsultas Consulta(int i) {
  return {QStringLiteral("Q%1").arg(i),       QString(), QStringLiteral("SELECT %1").arg(i), i % 2 == 0, i % 3 == 0,
          QStringLiteral("=$A$%1").arg(i + 1)};
}

TEST(Arquivo_Consultas, SufixosDasEntradas) {
  struct {
    int wQuantidade;
    QStringList wEsperadas;  // some of the names that must be there
    QString wAusente;
  } const wCasos[] = {
      {0, {"Consultas"}, "C_000"},
      {11, {"C_000", "R_009", "C_010", "M_010", "L_010", "R_010"}, "C_011"},
      {1001, {"C_999", "Q_1000", "R_1000"}, "C_1001"},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wQuantidade);
    QList<TConsultas> wConsultas;
    for (int i = 0; i < c.wQuantidade; ++i) wConsultas.append(Consulta(i));
    const auto wArquivo = Gravar_Arquivo_Consultas(wConsultas);
    ASSERT_TRUE(wArquivo.Ok());

    QStringList wNomes;
    // Each printed line is "name method hex". Names hold no spaces, so splitting on spaces gives
    // the fields.
    for (const QString &wLinha : Python(wListar, *wArquivo).split('\n', Qt::SkipEmptyParts)) {
      const QStringList p = wLinha.split(' ');
      wNomes << p[0];
      EXPECT_EQ(p[1], "8") << p[0].toStdString();  // deflate
    }
    // One count entry plus six per query: 0 queries leave only "Consultas", and 11 give 67
    // entries.
    EXPECT_EQ(wNomes.size(), 1 + 6 * c.wQuantidade);
    EXPECT_EQ(wNomes.first(), "Consultas");
    for (const QString &n : c.wEsperadas) EXPECT_TRUE(wNomes.contains(n)) << n.toStdString();
    EXPECT_FALSE(wNomes.contains(c.wAusente));
    if (c.wQuantidade > 0) {
      // The count entry comes first, then each query's six entries in the order C, D, Q, M, L, R.
      // The suffix is padded to three digits, and wider indexes stay unpadded ("C_999", "Q_1000").
      EXPECT_EQ(wNomes.mid(1, 6), QStringList({"C_000", "D_000", "Q_000", "M_000", "L_000", "R_000"}));
    }

    // For archives where every entry is present, both readers must return exactly the list that
    // was written.
    for (TLeitor_Consultas wLeitor : {TLeitor_Consultas::Editor, TLeitor_Consultas::Relatorio}) {
      const TLeitura_Consultas wLidas = Ler_Arquivo_Consultas(*wArquivo, wLeitor);
      ASSERT_TRUE(wLidas.Ok()) << wLidas.wErro.toStdString();
      EXPECT_EQ(wLidas.wConsultas, wConsultas);
    }
  }
}

TEST(Arquivo_Consultas, ConteudoDasEntradas) {
  const TConsultas c{"Vendas", "", "SELECT 'Preço'\nFROM T\r\nWHERE 1", false, true, "=Plan1!$B$5"};
  const auto wArquivo = Gravar_Arquivo_Consultas({c});
  ASSERT_TRUE(wArquivo.Ok());
  QMap<QString, QString> wConteudo;
  for (const QString &wLinha : Python(wListar, *wArquivo).split('\n', Qt::SkipEmptyParts)) {
    const QStringList p = wLinha.split(' ');
    // p.value(2) gives an empty string when an entry's hex is empty, so a 0-byte entry still gets
    // a key.
    wConteudo[p[0]] = p.value(2);
  }
  // The count is stored as decimal text.
  EXPECT_EQ(wConteudo["Consultas"], QByteArray("1").toHex());
  EXPECT_EQ(wConteudo["C_000"], QByteArray("Vendas").toHex());
  EXPECT_EQ(wConteudo["D_000"], "");  // an empty text is an entry of 0 bytes
  // Windows-1252 text, every line ended by CR LF.
  EXPECT_EQ(wConteudo["Q_000"], QByteArray("SELECT 'Pre\xe7o'\r\nFROM T\r\nWHERE 1").toHex());
  // First flag false is written as "C" and second flag true as "A". The second archive below
  // inverts both flags and gets "L" and "N".
  EXPECT_EQ(wConteudo["M_000"], QByteArray("C").toHex());
  EXPECT_EQ(wConteudo["L_000"], QByteArray("A").toHex());
  EXPECT_EQ(wConteudo["R_000"], QByteArray("=Plan1!$B$5").toHex());

  const TConsultas n{"X", "d", "S", true, false, ""};
  const auto wNovo = Gravar_Arquivo_Consultas({n});
  const QString wTexto = Python(wListar, *wNovo);
  EXPECT_TRUE(wTexto.contains("M_000 8 " + QByteArray("L").toHex()));
  EXPECT_TRUE(wTexto.contains("L_000 8 " + QByteArray("N").toHex()));
}

// An archive made by Python with stored entries, as another tool may write it.
TEST(Arquivo_Consultas, LidoDeOutroProgramaDeZip) {
  // Python writes stored (uncompressed) entries, unlike the program's deflate, and the description
  // is given as single-byte text that must read as "Descrição".
  QTemporaryDir wPasta;
  const QString wZip = wPasta.filePath("b.zip");
  const char *wScript = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for n, v in [('Consultas', b'1'), ('C_000', b'Itens'), ('D_000', b'Descri\xe7\xe3o'), ('Q_000', b'SELECT 1'),
                 ('M_000', b'C'), ('L_000', b'A'), ('R_000', b'=A1')]:
        z.writestr(n, v)
)";
  ASSERT_EQ(teste::Executar(wPython, {"-c", wScript, wZip}), 0);
  QFile f(wZip);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const TLeitura_Consultas wLidas = Ler_Arquivo_Consultas(f.readAll(), TLeitor_Consultas::Relatorio);
  ASSERT_TRUE(wLidas.Ok()) << wLidas.wErro.toStdString();
  ASSERT_EQ(wLidas.wConsultas.size(), 1);
  EXPECT_EQ(wLidas.wConsultas[0], (TConsultas{"Itens", "Descrição", "SELECT 1", false, true, "=A1"}));
}

// One reading case: the archive's entries, which reader runs, the failure expected and the queries
// expected.
struct TCaso_Leitura {
  const char *wNome;
  QList<TEntrada_Zip> wEntradas;
  TLeitor_Consultas wLeitor;
  TFalha_Consultas wFalha;
  QList<TConsultas> wEsperadas;
};
// Lets gtest print the case's name instead of its raw bytes when a case fails.
void PrintTo(const TCaso_Leitura &c, std::ostream *wSaida) { *wSaida << c.wNome; }

// The count entry goes first with the given text, which need not be a number, followed by the
// other entries in order.
QList<TEntrada_Zip> Entradas(const QString &wContagem, const QList<QPair<QString, QByteArray>> &wOutras) {
  QList<TEntrada_Zip> e = {{"Consultas", wContagem.toLatin1()}};
  for (const auto &[n, v] : wOutras) e.append({n, v});
  return e;
}

// All six entries for one suffix, with flags "L" and "N", so each reads as Esperada(wNome): first
// flag true, second false.
QList<QPair<QString, QByteArray>> Completa(const QString &s, const QByteArray &wNome) {
  return {{"C_" + s, wNome}, {"D_" + s, "d" + wNome}, {"Q_" + s, "SELECT " + wNome},
          {"M_" + s, "L"},   {"L_" + s, "N"},         {"R_" + s, "=" + wNome}};
}

TConsultas Esperada(const QString &wNome) { return {wNome, "d" + wNome, "SELECT " + wNome, true, false, "=" + wNome}; }

class Leitura_Consultas : public testing::TestWithParam<TCaso_Leitura> {};

// Both the failure kind and the list are checked, and any failure must carry a message.
TEST_P(Leitura_Consultas, Regras) {
  const TCaso_Leitura &c = GetParam();
  const TLeitura_Consultas wLidas = Ler_Arquivo_Consultas(Zip(c.wEntradas), c.wLeitor);
  EXPECT_EQ(wLidas.wFalha, c.wFalha) << wLidas.wErro.toStdString();
  EXPECT_EQ(wLidas.wConsultas, c.wEsperadas);
  if (!wLidas.Ok()) {
    EXPECT_FALSE(wLidas.wErro.isEmpty());
  }
}

// Short aliases keep each case of the table below on a few lines.
const auto E = TLeitor_Consultas::Editor;
const auto R = TLeitor_Consultas::Relatorio;
// A missing count fails for both readers. A count that is not a number, negative or zero reads as
// no queries and no failure. A count above the entries gives Contagem_Invalida, and a count below
// them reads only that many. M is false only for exactly "C" (lowercase or absent give true); L is
// true only for exactly "A" ("a" or "AA" give false).
const auto Ok = TFalha_Consultas::Nenhuma;

INSTANTIATE_TEST_SUITE_P(
    Arquivo_Consultas, Leitura_Consultas,
    testing::Values(
        TCaso_Leitura{"NoCountEditor", {{"C_000", "A"}}, E, TFalha_Consultas::Sem_Contagem, {}},
        TCaso_Leitura{"NoCountRunner", {{"C_000", "A"}}, R, TFalha_Consultas::Sem_Contagem, {}},
        TCaso_Leitura{"CountNotANumber", Entradas("um", Completa("000", "A")), R, Ok, {}},
        TCaso_Leitura{"CountNotANumberEditor", Entradas("1x", Completa("000", "A")), E, Ok, {}},
        TCaso_Leitura{"CountNegative", Entradas("-1", Completa("000", "A")), E, Ok, {}},
        TCaso_Leitura{"CountZero", Entradas("0", {}), E, Ok, {}},
        TCaso_Leitura{
            "CountAboveEntries", Entradas("1000000", Completa("000", "A")), R, TFalha_Consultas::Contagem_Invalida, {}},
        TCaso_Leitura{"CountFewerThanEntries",
                      Entradas("1", Completa("000", "A") + Completa("001", "B")),
                      R,
                      Ok,
                      {Esperada("A")}},
        TCaso_Leitura{
            "ColumnsExactC",
            Entradas("3", {{"C_000", "A"},
                           {"D_000", ""},
                           {"Q_000", ""},
                           {"M_000", "C"},
                           {"C_001", "B"},
                           {"D_001", ""},
                           {"Q_001", ""},
                           {"M_001", "c"},
                           {"C_002", "C"},
                           {"D_002", ""},
                           {"Q_002", ""}}),
            R,
            Ok,
            {{"A", "", "", false, false, ""}, {"B", "", "", true, false, ""}, {"C", "", "", true, false, ""}}},
        TCaso_Leitura{"EliminateExactA",
                      Entradas("3", {{"C_000", "A"},
                                     {"D_000", ""},
                                     {"Q_000", ""},
                                     {"L_000", "A"},
                                     {"C_001", "B"},
                                     {"D_001", ""},
                                     {"Q_001", ""},
                                     {"L_001", "a"},
                                     {"C_002", "C"},
                                     {"D_002", ""},
                                     {"Q_002", ""},
                                     {"L_002", "AA"}}),
                      R,
                      Ok,
                      {{"A", "", "", true, true, ""}, {"B", "", "", true, false, ""}, {"C", "", "", true, false, ""}}},
        TCaso_Leitura{"RunnerSkipsWithoutDescription",
                      [] {
                        // With D_001 removed, the report reader drops query B altogether.
                        auto e = Entradas("3", Completa("000", "A") + Completa("001", "B") + Completa("002", "C"));
                        e.removeIf([](const TEntrada_Zip &z) { return z.wNome == "D_001"; });
                        return e;
                      }(),
                      R,
                      Ok,
                      {Esperada("A"), Esperada("C")}},
        TCaso_Leitura{"EditorKeepsWithoutDescription",
                      [] {
                        // The editor keeps B, with an empty description, in its place.
                        auto e = Entradas("3", Completa("000", "A") + Completa("001", "B") + Completa("002", "C"));
                        e.removeIf([](const TEntrada_Zip &z) { return z.wNome == "D_001"; });
                        return e;
                      }(),
                      E,
                      Ok,
                      {Esperada("A"), {"B", "", "SELECT B", true, false, "=B"}, Esperada("C")}},
        TCaso_Leitura{
            "EditorIndexWithoutEntries", Entradas("2", Completa("001", "B")), E, Ok, {TConsultas{}, Esperada("B")}},
        TCaso_Leitura{
            "EmptyEntriesAreAbsentInEditor",
            Entradas("1", {{"C_000", ""}, {"D_000", ""}, {"Q_000", ""}, {"M_000", ""}, {"L_000", ""}, {"R_000", ""}}),
            E,
            Ok,
            {TConsultas{}}},
        TCaso_Leitura{"NulEndsText",
                      Entradas("1", {{"C_000", QByteArray("Nome\0lixo", 9)}, {"D_000", "\xc9"}, {"Q_000", "S"}}),
                      R,
                      Ok,
                      {{"Nome", "É", "S", true, false, ""}}}),
    [](const testing::TestParamInfo<TCaso_Leitura> &i) { return std::string(i.param.wNome); });

// Empty bytes, a ZIP signature followed by garbage, and 40 bytes of filler must all give
// Arquivo_Invalido with a message.
TEST(Arquivo_Consultas, ArquivoInvalido) {
  for (const QByteArray &wBytes : {QByteArray(), QByteArray("PK\x03\x04 not a zip"), QByteArray(40, 'x')}) {
    const TLeitura_Consultas wLidas = Ler_Arquivo_Consultas(wBytes, TLeitor_Consultas::Relatorio);
    EXPECT_EQ(wLidas.wFalha, TFalha_Consultas::Arquivo_Invalido);
    EXPECT_FALSE(wLidas.wErro.isEmpty());
  }
}

// An archive counts as present only above 10 bytes. Suffixes are padded to three digits, and type
// 7 has no name.
TEST(Arquivos, PresentesAcimaDeDezBytes) {
  EXPECT_FALSE(Arquivo_Presente(QByteArray()));
  EXPECT_FALSE(Arquivo_Presente(QByteArray(10, 'x')));
  EXPECT_TRUE(Arquivo_Presente(QByteArray(11, 'x')));
  EXPECT_EQ(Sufixo_Consulta(0), "000");
  EXPECT_EQ(Sufixo_Consulta(10), "010");
  EXPECT_EQ(Sufixo_Consulta(1000), "1000");
  EXPECT_EQ(Nome_Tipo_Parametro(3), "Numérico");
  EXPECT_EQ(Nome_Tipo_Parametro(6), "De uma tabela");
  EXPECT_EQ(Nome_Tipo_Parametro(7), "");
}

// Declared in sequence order 2, 1, 3, so a round trip shows whether reading sorts by Sequencia.
QList<TParametro_Relatorio> Parametros_Exemplo() {
  TParametro_Relatorio a{2,
                         "Cliente",
                         "Código do cliente ☺",
                         wTipo_Tabela,
                         0,
                         "",
                         "",
                         true,
                         false,
                         "Vendas",
                         "SELECT codCLIENTE, NOME\r\nFROM KZ4_CLIENTES",
                         "",
                         ">"};
  TParametro_Relatorio b{1,  "Inicio", "Data inicial", wTipo_Data, 0, "2000/01/01", "2100/12/31", true, false, "",
                         "", "",       "P.DIA-M1"};
  TParametro_Relatorio c{3,     "Situacao", "Situação", wTipo_Lista,        0,        "", "",
                         false, true,       "",         "Ativo\r\nInativo", "A\r\nI", "0"};
  return {a, b, c};
}

TEST(Arquivo_Parametros, TabelaNoFormatoDoStream) {
  const auto wArquivo = Gravar_Arquivo_Parametros(Parametros_Exemplo());
  ASSERT_TRUE(wArquivo.Ok());
  // Python reads the entry and parses the stream's header: version, definitions, declared fields.
  const char *wScript = R"(
import sys, zipfile, struct
with zipfile.ZipFile(sys.argv[1]) as z:
    names = [i.filename for i in z.infolist()]
    print('entries', ' '.join(names), z.getinfo('PARAMS').compress_type)
    s = z.read('PARAMS')
p = 0
def u(fmt):
    global p
    v = struct.unpack_from('<' + fmt, s, p); p += struct.calcsize('<' + fmt); return v[0]
print('version', u('H'))
d = u('H')
for _ in range(d):
    n = u('H'); name = s[p:p+n].decode('cp1252'); p += n
    print('def', name, u('H'), u('H'), u('I'))
f = u('H')
for _ in range(f):
    n = u('H'); name = s[p:p+n].decode('cp1252'); p += n
    print('decl', name, u('H'), u('H'), u('H'))
print('records', u('I'))
)";
  // The expected text pins all 13 fields in order, each field's definition and declaration alike,
  // and 3 records.
  const QString wEsperado =
      "entries PARAMS 8\nversion 4\n"
      "def Sequencia 3 0 0\ndef Nome 1 20 0\ndef Descricao 24 128 0\ndef Tipo 44 0 0\ndef Tamanho 3 0 0\n"
      "def Minimo 1 40 0\ndef Maximo 1 40 0\ndef Obrig 5 0 0\ndef Maiusculas 5 0 0\ndef Consulta 1 15 0\n"
      "def Valores_Lista 16 0 0\ndef Resultado_Lista 16 0 0\ndef Valor_Inicial 1 200 0\n"
      "decl Sequencia 0 3 0\ndecl Nome 0 1 20\ndecl Descricao 0 24 128\ndecl Tipo 0 44 0\ndecl Tamanho 0 3 0\n"
      "decl Minimo 0 1 40\ndecl Maximo 0 1 40\ndecl Obrig 0 5 0\ndecl Maiusculas 0 5 0\ndecl Consulta 0 1 15\n"
      "decl Valores_Lista 0 16 0\ndecl Resultado_Lista 0 16 0\ndecl Valor_Inicial 0 1 200\n"
      "records 3\n";
  EXPECT_EQ(Python(wScript, *wArquivo).toStdString(), wEsperado.toStdString());
}

TEST(Arquivo_Parametros, IdaEVoltaEmOrdemDeSequencia) {
  const QList<TParametro_Relatorio> wParametros = Parametros_Exemplo();
  const auto wArquivo = Gravar_Arquivo_Parametros(wParametros);
  ASSERT_TRUE(wArquivo.Ok());
  const auto wLidos = Ler_Arquivo_Parametros(*wArquivo);
  ASSERT_TRUE(wLidos.Ok()) << wLidos.wErro.toStdString();
  // Written as 2, 1, 3, the parameters come back as 1, 2, 3.
  EXPECT_EQ(*wLidos, (QList<TParametro_Relatorio>{wParametros[1], wParametros[0], wParametros[2]}));
}

// A stream written by another installation with other widths and field order, without Valor_Inicial
// and with a field the program does not know.
TEST(Arquivo_Parametros, LidoComOsCamposDaTabela) {
  // The other table has wider columns, a field spelled "TIPO", an unknown "Extra" field and no
  // Valor_Inicial.
  TTabela_Memoria wOutra;
  wOutra.Declarar_Campo("Extra", ftString, 10);
  wOutra.Declarar_Campo("Nome", ftString, 60);
  wOutra.Declarar_Campo("Sequencia", ftInteger);
  wOutra.Declarar_Campo("TIPO", ftByte);
  wOutra.Declarar_Campo("Descricao", ftWideString, 300);
  const int r = wOutra.Adicionar_Registro();
  wOutra.Definir_Valor(r, "Extra", "x");
  wOutra.Definir_Valor(r, "Nome", QString(45, 'n'));
  wOutra.Definir_Valor(r, "Sequencia", 7);
  wOutra.Definir_Valor(r, "TIPO", 2);
  wOutra.Definir_Valor(r, "Descricao", QString(250, u'ç'));
  const QByteArray wArquivo = Zip({{"PARAMS", Salvar_Tabela(wOutra, true)}});

  TTabela_Memoria wTabela = Nova_Tabela_Parametros();
  ASSERT_EQ(Carregar_Arquivo_Parametros(wArquivo, wTabela).wErro, QString());
  // The program's table keeps its own 13 fields, whatever fields the stream brings.
  EXPECT_EQ(wTabela.Quantidade_Campos(), 13);
  const QList<TParametro_Relatorio> wLidos = Parametros_Da_Tabela(wTabela);
  ASSERT_EQ(wLidos.size(), 1);
  EXPECT_EQ(wLidos[0].Sequencia, 7);
  EXPECT_EQ(wLidos[0].Tipo, 2);
  // Nome is 45 characters and Descricao 250, past the program's widths of 20 and 128, yet both are
  // read whole. "TIPO" fills Tipo, and absent fields read as empty or false.
  EXPECT_EQ(wLidos[0].Nome, QString(45, 'n'));
  EXPECT_EQ(wLidos[0].Descricao, QString(250, u'ç'));
  EXPECT_TRUE(wLidos[0].Valor_Inicial.isEmpty());
  EXPECT_FALSE(wLidos[0].Obrig);
}

TEST(Arquivo_Parametros, SemEntradaOuDanificado) {
  // An archive without a PARAMS entry is not an error: it reads as no parameters.
  const auto wSem = Ler_Arquivo_Parametros(Zip({{"OUTRA", "x"}}));
  ASSERT_TRUE(wSem.Ok());
  EXPECT_TRUE(wSem->isEmpty());

  EXPECT_FALSE(Ler_Arquivo_Parametros(QByteArray("not a zip archive")).Ok());
  // A stream cut in the middle of its records.
  const auto wCompleto = Gravar_Arquivo_Parametros(Parametros_Exemplo());
  // The good stream is taken from a valid archive, and its last 20 bytes are dropped.
  const auto wStream = (*TLeitor_Zip::Abrir(*wCompleto))->Ler("PARAMS");
  const auto wCortado = Ler_Arquivo_Parametros(Zip({{"PARAMS", wStream->left(wStream->size() - 20)}}));
  EXPECT_FALSE(wCortado.Ok());
  EXPECT_FALSE(wCortado.wErro.isEmpty());

  // Loading replaces what the table held.
  TTabela_Memoria wTabela = Nova_Tabela_Parametros();
  Preencher_Tabela_Parametros(wTabela, Parametros_Exemplo());
  // Preencher put three rows in the table; loading an archive with no parameters leaves it with
  // none.
  EXPECT_EQ(Carregar_Arquivo_Parametros(Zip({{"OUTRA", "x"}}), wTabela).wErro, QString());
  EXPECT_EQ(wTabela.Quantidade_Registros(), 0);
}

}  // namespace

namespace {

// Each query archive must give two queries and each parameter archive three. A failure's text must
// name the archive that failed, "consultas" or "parâmetros". Two empty archives, or a parameter
// archive without its entry, read as success.
TEST(Arquivos_Relatorio, DefinicaoIlegivelNaoRoda) {
  const QByteArray wQuerys = *Gravar_Arquivo_Consultas({Consulta(0), Consulta(1)});
  const QByteArray wParametros = *Gravar_Arquivo_Parametros(Parametros_Exemplo());
  const QByteArray wSem_Contagem = Zip({{"C_000", "A"}});
  struct {
    const char *wNome;
    QByteArray wQ, wP;
    bool wOk;
    int wConsultas, wParametros;
    QString wTrecho;  // part of the error text
  } const wCasos[] = {
      {"Both", wQuerys, wParametros, true, 2, 3, ""},
      {"NeitherArchive", {}, {}, true, 0, 0, ""},
      {"QueriesNoCount", wSem_Contagem, wParametros, false, 0, 0, "consultas"},
      {"QueriesNotZip", "garbage bytes", wParametros, false, 0, 0, "consultas"},
      {"ParametersNotZip", wQuerys, "garbage bytes", false, 0, 0, "parâmetros"},
      {"ParametersWithoutEntry", wQuerys, Zip({{"X", "y"}}), true, 2, 0, ""},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const auto r = Ler_Arquivos_Relatorio(c.wQ, c.wP);
    ASSERT_EQ(r.Ok(), c.wOk) << r.wErro.toStdString();
    // The result converts to bool as Ok() does, and r-> reaches the queries and parameters that
    // were read.
    if (r) {
      EXPECT_EQ(r->wConsultas.size(), c.wConsultas);
      EXPECT_EQ(r->wParametros.size(), c.wParametros);
    } else {
      EXPECT_TRUE(r.wErro.contains(c.wTrecho)) << r.wErro.toStdString();
    }
  }
}

}  // namespace
