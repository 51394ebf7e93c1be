// The run without a window: validation per type, binding by type, fixed lists, same-named parameters,
// the configuration sheet and the generation from an unchanged template.
#include <gtest/gtest.h>

#include "data/kv_Dados.h"
#include "data/kv_Versao.h"
#include "relatorio_apoio.h"
#include "reports/kv_Geracao.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"

using namespace teste_relatorio;

namespace {

// Builds a field of the given type with optional limits, a mandatory flag and upper-case
// conversion; the description "Valor" is what every expected warning quotes, and the name "V" is
// never bound here.
TDados_Grid Campo(int wTipo, QString wMin = {}, QString wMax = {}, bool wObrig = false, bool wMaiusculas = false) {
  TDados_Grid g;
  g.Tipo = wTipo;
  g.Minimo = wMin;
  g.Maximo = wMax;
  g.Obrigatorio = wObrig;
  g.Maiusculas = wMaiusculas;
  g.Descricao = QStringLiteral("Valor");
  g.Nome = QStringLiteral("V");
  return g;
}

// One validation case; an empty wAviso means Validar_Parametros must report no failure.
struct TCaso_Validacao {
  const char *wNome;
  TDados_Grid wCampo;
  QVariant wValor;
  QString wAviso;  // empty: passes
};

// The quoted description and the two limit prefixes; each case appends the limit as the warning
// shows it, so a date limit "2023/01/15" reads "15/01/2023" and a number "2,5" keeps the pt-BR
// decimal comma.
const QString D = QStringLiteral("\"Valor\"");
const QString cMaior = QStringLiteral("O parâmetro ") + D + QStringLiteral(" deve ser maior ou igual a ");
const QString cMenor = QStringLiteral("O parâmetro ") + D + QStringLiteral(" deve ser menor ou igual a ");

}  // namespace

// The regional settings are pinned to pt-BR before any case, since the warnings format dates and
// numbers through them.
TEST(Validacao, CadaTipoComSeusAvisos) {
  Definir_Regional(TRegional::Pt_BR());
  const TRegional r = TRegional::Pt_BR();
  // Types run 0 text, 1 date, 2 integer, 3 number, 4 checkbox, 5 list, 6 lookup list. With
  // upper-case on, "abc" is checked as "ABC", which passes the maximum "B" but falls below the
  // minimum "b". Zero counts as a given integer or number, and a checkbox is never checked even
  // with limits and the mandatory flag.
  const QList<TCaso_Validacao> wCasos = {
      {"texto sem limite nem obrigatorio", Campo(0), QString(), {}},
      {"texto obrigatorio vazio", Campo(0, {}, {}, true), QStringLiteral("  "),
       QStringLiteral("Você deve informar um valor para o parâmetro ") + D},
      {"texto vazio abaixo do minimo", Campo(0, "b"), QString(), cMaior + "b"},
      {"maiusculas aceitas pelo maximo B", Campo(0, {}, "B", false, true), QStringLiteral("abc"), {}},
      {"maiusculas recusadas pelo minimo b", Campo(0, "b", {}, false, true), QStringLiteral("abc"), cMaior + "b"},
      {"texto acima do maximo", Campo(0, {}, "M"), QStringLiteral("Z"), cMenor + "M"},
      {"data igual ao maximo", Campo(1, {}, "2023/01/15"), QDate(2023, 1, 15), {}},
      {"data no dia seguinte", Campo(1, {}, "2023/01/15"), QDate(2023, 1, 16), cMenor + "15/01/2023"},
      {"data antes do minimo", Campo(1, "2023/01/15"), QDate(2023, 1, 14), cMaior + "15/01/2023"},
      {"data obrigatoria vazia", Campo(1, {}, {}, true), QDate(),
       QStringLiteral("Você deve informar um valor para o parâmetro ") + D},
      {"inteiro obrigatorio em zero passa", Campo(2, {}, {}, true), 0, {}},
      {"inteiro abaixo do minimo", Campo(2, "1", "10"), 0, cMaior + "1"},
      {"inteiro acima do maximo", Campo(2, "1", "10"), 11, cMenor + "10"},
      {"numero acima do maximo", Campo(3, {}, "2,5"), 2.6, cMenor + "2,5"},
      {"numero obrigatorio em zero passa", Campo(3, {}, {}, true), 0.0, {}},
      {"caixa nunca validada", Campo(4, "x", "y", true), false, {}},
      {"lista obrigatoria vazia", Campo(5, {}, {}, true), QString(),
       QStringLiteral("Você precisa selecionar um valor para o parâmetro ") + D},
      {"lista de consulta obrigatoria vazia", Campo(6, {}, {}, true), QString(),
       QStringLiteral("Você precisa selecionar um valor para o parâmetro ") + D},
      {"lista escolhida", Campo(5, {}, {}, true), QStringLiteral("Sim"), {}},
  };
  // Each case validates a single field, so any failure must name field 0.
  for (const TCaso_Validacao &c : wCasos) {
    const auto f = Validar_Parametros({c.wCampo}, {c.wValor}, r);
    if (c.wAviso.isEmpty()) {
      EXPECT_FALSE(f.has_value()) << c.wNome << ": " << (f ? f->wTexto.toStdString() : "");
    } else {
      ASSERT_TRUE(f.has_value()) << c.wNome;
      EXPECT_EQ(f->wTexto, c.wAviso) << c.wNome;
      EXPECT_EQ(f->wCampo, 0) << c.wNome;
    }
  }
}

// Validation stops at the first failing field in grid order, and the index it reports counts the
// description lines too.
TEST(Validacao, PrimeiroCampoQueFalhaEncerra) {
  const TRegional r = TRegional::Pt_BR();
  TDados_Grid a = Campo(2, "5"), b = Campo(0, {}, {}, true);
  a.Descricao = QStringLiteral("A");
  b.Descricao = QStringLiteral("B");
  // A default field is a description line; its empty value never fails.
  TDados_Grid d;  // description line
  // "x" passes b, and 1 is below a's minimum 5, so the failure is at index 2.
  const auto f = Validar_Parametros({b, d, a, d}, {QStringLiteral("x"), QString(), 1, QString()}, r);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->wCampo, 2);
  // With b empty it fails first at index 0, although a would fail as well.
  const auto g = Validar_Parametros({b, d, a, d}, {QString(), QString(), 1, QString()}, r);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->wCampo, 0);
}

TEST(Ligacao, ListaFixa) {
  // A caption maps to the returned line at its own position: "Não" is the second caption, so it
  // returns "N".
  EXPECT_EQ(*Retorno_Lista("Não", "Sim\r\nNão", "S\r\nN"), "N");
  EXPECT_EQ(*Retorno_Lista("Talvez", "Sim\r\nNão", "S\r\nN"), "S");  // not a line: the first returned line
  EXPECT_EQ(*Retorno_Lista("Não", "Sim\r\nNão", "S"), "S");          // past the last returned line
  // With no returned lines there is no value at all.
  EXPECT_FALSE(Retorno_Lista("Sim", "Sim\r\nNão", ""));
}

namespace {

// Runs one statement with the fields bound as the query named wNome_Consulta would bind them, and
// returns every column of its first row.
QList<QVariant> Linha(TConexao &c, const QString &wSQL, const QString &wNome_Consulta, const QList<TDados_Grid> &g,
                      const QList<QVariant> &v) {
  std::unique_ptr<TConsulta> q = c.Nova_Consulta();
  q->Definir_SQL({wSQL});
  Ligar_Parametros(*q, wNome_Consulta, g, v);
  q->Abrir();
  QList<QVariant> r;
  for (int i = 0; i < q->Campos().size(); ++i) r << q->Valor(i);
  return r;
}

// A field with a name and, when wConsulta is given, the query it belongs to; an empty wConsulta
// makes it global.
TDados_Grid Nomeado(int wTipo, const QString &wNome, const QString &wConsulta = {}) {
  TDados_Grid g = Campo(wTipo);
  g.Nome = wNome;
  g.Consulta = wConsulta;
  return g;
}

}  // namespace

TEST(Ligacao, PorTipo) {
  TEstado_Login e;
  TDados d(e);
  TDados_Grid l = Nomeado(5, "L");
  l.Valores_Lista = QStringLiteral("Sim\r\nNão");
  l.Resultado_Lista = QStringLiteral("10\r\n20");
  const QList<TDados_Grid> g = {Nomeado(0, "T"),
                                TDados_Grid{},
                                Nomeado(1, "D"),
                                TDados_Grid{},
                                Nomeado(2, "I"),
                                TDados_Grid{},
                                Nomeado(3, "N"),
                                TDados_Grid{},
                                Nomeado(4, "C"),
                                TDados_Grid{},
                                l,
                                TDados_Grid{}};
  const QList<QVariant> v = {QStringLiteral("abc"), {}, QDate(2024, 2, 29), {}, 42, {}, 2.5, {}, true, {},
                             QStringLiteral("Não"), {}};
  // Each type binds in its own form: the date as a date the SQL DATE function reads, 42 + 1 = 43,
  // 2.5 * 2 = 5.0, a checked box as 1, and the list caption "Não" as its returned line "20".
  const auto r = Linha(d.vt_Banco, "SELECT :t, DATE(:d), :i + 1, :n * 2, :c, :l", "Q", g, v);
  ASSERT_EQ(r.size(), 6);
  EXPECT_EQ(r[0].toString(), "abc");
  EXPECT_EQ(r[1].toString(), "2024-02-29");
  EXPECT_EQ(r[2].toInt(), 43);
  EXPECT_DOUBLE_EQ(r[3].toDouble(), 5.0);
  EXPECT_EQ(r[4].toInt(), 1);
  EXPECT_EQ(r[5].toString(), "20");
  // A description line never binds, even under a parameter's name.
  TDados_Grid x;
  x.Nome = QStringLiteral("T");
  // The description line is named T but leaves :t unbound, so COALESCE falls back to 'nulo'.
  const auto s = Linha(d.vt_Banco, "SELECT COALESCE(:t, 'nulo')", "Q", {x}, {QStringLiteral("hint")});
  EXPECT_EQ(s[0].toString(), "nulo");
}

TEST(Ligacao, ParametrosDeMesmoNome) {
  TEstado_Login e;
  TDados d(e);
  // Screen order: a global X, X of query A, X of query B.
  const QList<TDados_Grid> g = {Nomeado(0, "X"), Nomeado(0, "x", "A"), Nomeado(0, "X", "b")};
  const QList<QVariant> v = {QStringLiteral("global"), QStringLiteral("de A"), QStringLiteral("de B")};
  EXPECT_EQ(Linha(d.vt_Banco, "SELECT :X", "a", g, v)[0].toString(), "de A");
  EXPECT_EQ(Linha(d.vt_Banco, "SELECT :X", "B", g, v)[0].toString(), "de B");
  // A query with no field of its own takes the global one, not another query's.
  EXPECT_EQ(Linha(d.vt_Banco, "SELECT :X", "C", g, v)[0].toString(), "global");
  // Without a global field, the last field of that name in screen order (older definitions share it).
  EXPECT_EQ(Linha(d.vt_Banco, "SELECT :X", "C", {g[1], g[2]}, {v[1], v[2]})[0].toString(), "de B");
}

namespace {

// The four-sheet template with the given DELETESHEET rows on its "<#Config>" sheet: (row, A, B).
struct TLinha_Config {
  // The row on the configuration sheet and the values for columns A and B; an invalid value leaves
  // its cell untouched.
  uint32_t wLinha;
  QVariant wA, wB;
};

// The four-sheet fixture with rows written on its configuration sheet (the fourth), renamed when
// wNome is given, and wAtiva the active sheet.
QByteArray Template_Config(const QList<TLinha_Config> &wLinhas, const QString &wNome = {}, int wAtiva = 0) {
  // EXPECT rather than ASSERT, since gtest's ASSERT only works in a function returning void.
  auto p = wb::TPasta_Trabalho::Abrir(Fixture("quatro_folhas.xlsx"));
  EXPECT_TRUE(p.Ok()) << p.wErro.toStdString();
  if (!wNome.isEmpty()) {
    // Sheet index 3 is the fourth, the configuration sheet.
    EXPECT_TRUE((*p.wValor)->Renomear_Planilha(3, wNome).Ok());
  }
  (*p.wValor)->Definir_Aba_Ativa(wAtiva);
  wb::TPlanilha &c = (*p.wValor)->Planilha(3);
  for (const TLinha_Config &l : wLinhas) {
    // Strings are written as text and every other value as a number, so a command can test both
    // kinds of cell.
    for (auto [col, val] : {std::pair{1u, l.wA}, std::pair{2u, l.wB}}) {
      if (!val.isValid()) continue;
      if (val.typeId() == QMetaType::QString)
        c.Definir_Texto(l.wLinha, col, val.toString());
      else
        c.Definir_Numero(l.wLinha, col, val.toDouble());
    }
  }
  return *(*p.wValor)->Salvar().wValor;
}

// The template opened as the runner opens it once per run.
std::unique_ptr<wb::TPasta_Trabalho> Aberto(const QByteArray &t) {
  auto p = wb::TPasta_Trabalho::Abrir(t);
  EXPECT_TRUE(p.Ok()) << p.wErro.toStdString();
  // On a failed open an empty workbook is returned, so the caller still gets an object and the
  // failure is already recorded.
  return p.Ok() ? std::move(*p.wValor) : std::make_unique<wb::TPasta_Trabalho>();
}

// One query Q returning rows N = 1, 2 and :K, placed through the row-3 reference; the grid gives
// Titulo and K = 7, each followed by its description line.
TEntrada_Geracao Entrada() {
  TEntrada_Geracao e;
  TConsultas q;
  q.Nome = QStringLiteral("Q");
  q.Comandos = QStringLiteral("SELECT 1 N, 'um' T UNION ALL SELECT 2, 'dois' UNION ALL SELECT :K, 'k'");
  q.Referencia = QStringLiteral("=$3:$3");
  e.wConsultas = {q};
  TDados_Grid t1 = Nomeado(0, "Titulo"), k = Nomeado(2, "K");
  e.wGrid = {t1, TDados_Grid{}, k, TDados_Grid{}};
  e.wValores = {QStringLiteral("Relatório"), QString(), 7, QString()};
  return e;
}

// Sheet names in workbook order, for comparing what generation left.
QStringList Folhas(const wb::TPasta_Trabalho &p) {
  QStringList s;
  for (int i = 0; i < p.Quantidade_Planilhas(); ++i) s << p.Planilha(i).wNome;
  return s;
}

}  // namespace

TEST(Geracao, FolhaDeConfiguracao) {
  struct TCaso {
    const char *wNome;
    QList<TLinha_Config> wLinhas;
    QStringList wFolhas;
    QString wNome_Config = {};  // empty: as in the fixture
    int wAtiva = 0;
  };
  const QString K = QStringLiteral("DELETESHEET");
  // Only rows from 10 on whose A reads DELETESHEET, in any case and with surrounding blanks,
  // remove the sheet whose 1-based number is in B. A sheet named "<#Config>" in any case is always
  // removed, while "CONFIG" stays and its commands are ignored. 2.9 and 2 both remove "Dois",
  // which is removed only once. Zero, -1, 9 and the text "2" remove nothing, and removing the
  // active sheet still succeeds.
  const QList<TCaso> wCasos = {
      {"sem comandos", {}, {"Um", "Dois", "Tres"}},
      {"folhas 2 e 3 em qualquer ordem", {{12, K, 3}, {10, QStringLiteral(" deletesheet "), 2}}, {"Um"}},
      {"a propria folha de configuracao", {{10, K, 4}}, {"Um", "Dois", "Tres"}},
      {"zero, negativo, acima da contagem e texto",
       {{10, K, 0}, {11, K, -1}, {12, K, 9}, {13, K, "2"}},
       {"Um", "Dois", "Tres"}},
      {"acima da linha 10 nada faz", {{9, K, 2}}, {"Um", "Dois", "Tres"}},
      {"a mesma folha duas vezes", {{10, K, 2.9}, {11, K, 2}}, {"Um", "Tres"}},
      {"outra folha ativa", {{10, K, 3}, {11, K, 2}}, {"Um"}, "<#config>", 2},
      {"nome da folha em minusculas", {{10, K, 1}}, {"Dois", "Tres"}, "<#Config>"},
      {"folha sem o nome exato", {{10, K, 1}}, {"Um", "Dois", "Tres", "CONFIG"}, "CONFIG"},
  };
  TEstado_Login e;
  TDados d(e);
  for (const TCaso &c : wCasos) {
    // A fresh template and input per case, so no case sees another's removed sheets.
    auto r = Gerar_Planilha(Aberto(Template_Config(c.wLinhas, c.wNome_Config, c.wAtiva)), Entrada(), d.vt_Banco);
    ASSERT_TRUE(r) << c.wNome << ": " << r.wErro.toStdString();
    EXPECT_EQ(Folhas(**r), c.wFolhas) << c.wNome;
  }
}

TEST(Geracao, DuasExecucoesPartemDoMesmoTemplate) {
  TEstado_Login e;
  TDados d(e);
  const QByteArray wTemplate = Fixture("quatro_folhas.xlsx");
  // Both runs open the same template bytes anew, so the second is filled from the untouched
  // template and not from the first result.
  TEntrada_Geracao x = Entrada();
  auto r1 = Gerar_Planilha(Aberto(wTemplate), x, d.vt_Banco);
  ASSERT_TRUE(r1) << r1.wErro.toStdString();
  x.wValores[2] = 8;
  x.wValores[0] = QStringLiteral("Segundo");
  auto r2 = Gerar_Planilha(Aberto(wTemplate), x, d.vt_Banco);
  ASSERT_TRUE(r2) << r2.wErro.toStdString();
  // Row 1 holds the title, rows 3 to 5 the band from N = 1, 2, k, and row 6 the sum 1 + 2 + k;
  // with k = 8 the total is 11.
  for (auto [p, k, t] : {std::tuple{r1->get(), 7.0, "Relatório"}, std::tuple{r2->get(), 8.0, "Segundo"}}) {
    EXPECT_EQ(Celula(*p, 0, 1, 1).toString(), t);
    EXPECT_EQ(Celula(*p, 0, 3, 1).toDouble(), 1);
    EXPECT_EQ(Celula(*p, 0, 4, 2).toString(), "dois");
    EXPECT_EQ(Celula(*p, 0, 5, 1).toDouble(), k);
    EXPECT_EQ(Celula(*p, 0, 6, 1).toDouble(), 3 + k);  // the total follows the band
    EXPECT_EQ(p->Propriedades().wTitulo, "Quadrivo");
    // The author property carries the program version and the platform it was built for.
    EXPECT_EQ(p->Propriedades().wAutor, "Gerado pelo Quadrivo - versão 1.1.15 (" + Plataforma_Compilacao() + ")");
    EXPECT_TRUE(p->Propriedades().wComentarios.startsWith("Gerado pelo Quadrivo.\r\nPara maiores"));
  }
}

TEST(Geracao, ConsultaQueFalhaNaoDevolvePlanilha) {
  TEstado_Login e;
  TDados d(e);
  const QByteArray wTemplate = Fixture("quatro_folhas.xlsx");
  TEntrada_Geracao x = Entrada();
  // A query that fails gives no workbook, only an error text.
  x.wConsultas[0].Comandos = QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE");
  auto r = Gerar_Planilha(Aberto(wTemplate), x, d.vt_Banco);
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.wErro.isEmpty());
  // A query with a blank name or text is never run and the engine never sees it.
  x.wConsultas[0].Nome = QStringLiteral("  ");
  x.wConsultas[0].Referencia.clear();
  auto s = Gerar_Planilha(Aberto(wTemplate), x, d.vt_Banco);
  EXPECT_FALSE(s);  // the template names table Q, which now is not there
}
