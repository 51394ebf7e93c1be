// The definition editor's commands on the offscreen platform: the checks before a save (one table of
// cases, run on the rules alone and through the save), saves that insert, update and fail on the
// local test database and on PostgreSQL, a definition made from nothing and read back, the template
// page's files, SQL script files, delete, leave and the test run in the runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "editor_apoio.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Regional.h"
#include "formatos/kv_Script.h"
#include "relatorio_apoio.h"
#include "reports/kv_Definicao_Parametros.h"
#include "reports/kv_Relatorio.h"

namespace {

using teste_base::Linha;
using teste_editor::Sem_CR;
using teste_editor::TEditor;

// Builds a parameter with the given name, type, query and limits; the description is "Parâmetro "
// plus the name and the size is 10, so only the fields a case sets differ.
TParametro_Relatorio P(const char *wNome, int wTipo, const char *wConsulta = "", const char *wMinimo = "",
                       const char *wMaximo = "") {
  TParametro_Relatorio p;
  p.Nome = QString::fromUtf8(wNome);
  p.Descricao = QStringLiteral("Parâmetro ") + p.Nome;
  p.Tipo = wTipo;
  p.Tamanho = 10;
  p.Consulta = QString::fromUtf8(wConsulta);
  p.Minimo = QString::fromUtf8(wMinimo);
  p.Maximo = QString::fromUtf8(wMaximo);
  return p;
}

// A list parameter named L whose values and results are given one per line.
TParametro_Relatorio Lista(const char *wValores, const char *wResultados) {
  TParametro_Relatorio p = P("L", wTipo_Lista);
  p.Valores_Lista = QString::fromUtf8(wValores);
  p.Resultado_Lista = QString::fromUtf8(wResultados);
  return p;
}

// Messages the save rules are expected to give, compared exactly.
const QString cUnico = QStringLiteral("Cada parâmetro deve possuir um nome único (para a mesma consulta)");
const QString cGlobal = QStringLiteral(
    "Os parâmetros globais não podem se repetir ou ter o mesmo nome de parametros específicos para as consultas.");
const QString cISO = QStringLiteral(
    "Os limites mínimos e máximos dos parêmtros do tipo data devem ser informados no formato ISO (YYYY/MM/DD)");
// The message for limits in the wrong order, naming the parameter.
QString Maximo(const char *n) {
  return QStringLiteral("O valor máximo do parâmetro \"%1\" deve ser maior que o valor mínimo").arg(n);
}

// --- The checks before a save

struct TCaso_Validacao {
  const char *wNome;
  // Parameters placed in the grid, in this order.
  QList<TParametro_Relatorio> wParametros;
  QList<QString> wConsultas;  // names of the query tabs
  QString wMensagem;          // empty: the save goes through
  QString wNome_Gravado;      // the first parameter's name after the save, when given
};
void PrintTo(const TCaso_Validacao &c, std::ostream *os) { *os << c.wNome; }

// One row per rule, used twice: on the rule functions alone and through the editor's save.
QList<TCaso_Validacao> Casos_Validacao() {
  // The name " cod-cliente " is stored as "codcliente": blanks trimmed and the hyphen removed.
  TParametro_Relatorio wHifen = P(" cod-cliente ", wTipo_Texto);
  TParametro_Relatorio wGrande = P("G", wTipo_Texto);
  // Size 900 passes the checks and is stored as 512 or less.
  wGrande.Tamanho = 900;
  TParametro_Relatorio wSem_Descricao = P("D", wTipo_Texto);
  // Blanks alone count as no description.
  wSem_Descricao.Descricao = QStringLiteral("   ");
  // Only an exact repeat of a query name is refused; "Vendas" beside "VENDAS" passes.
  const QString cDuplicada = QStringLiteral(
      "Existem duas ou mais consultas com o nome \"Vendas\"\r\n\r\nCada consulta deve ter um nome único para que seja "
      "possível referenciar seus dados dentro do template");
  // Reading the table: one name in two queries passes, but "cliente" and "CLIENTE" in one query
  // are refused, as is a global parameter after a specific one of that name; type 9 has no type
  // and 7 passes; text limits "a" to "B" are refused, as are equal limits; a number needs both
  // limits while an integer passes with a minimum only; dates need year/month/day with slashes; a
  // list needs as many results as values. An unnamed parameter beside an unnamed query shows the
  // parameter message, since parameters are checked first.
  return {
      {"NomeComHifenEBrancos", {wHifen}, {"Q1"}, {}, "codcliente"},
      {"SemNome", {P(" -- ", wTipo_Texto)}, {"Q1"}, "Existe um ou mais parâmetros sem nome", {}},
      {"MesmoNomeEmConsultasDiferentes", {P("CLIENTE", 0, "Q1"), P("CLIENTE", 0, "Q2")}, {"Q1", "Q2"}, {}, {}},
      {"MesmoNomeNaMesmaConsulta", {P("cliente", 0, "Q1"), P("CLIENTE", 0, "Q1")}, {"Q1"}, cUnico, {}},
      {"GlobalDepoisDeEspecifico", {P("CLIENTE", 0, "Q1"), P("CLIENTE", 0)}, {"Q1"}, cGlobal, {}},
      {"SemDescricao", {wSem_Descricao}, {"Q1"}, "Existe um ou mais parâmetros sem descrição", {}},
      {"Tipo9", {P("T", 9)}, {"Q1"}, "Existe um ou mais parâmetros sem tipo", {}},
      {"Tipo7", {P("T", 7)}, {"Q1"}, {}, {}},
      {"TextoMinusculaAntesDeMaiuscula", {P("T", 0, "", "a", "B")}, {"Q1"}, Maximo("T"), {}},
      {"TextoAeB", {P("T", 0, "", "A", "B")}, {"Q1"}, {}, {}},
      {"TextoLimitesIguais", {P("T", 0, "", "A", "A")}, {"Q1"}, Maximo("T"), {}},
      {"NumeroSoComMinimo", {P("N", wTipo_Numero, "", "5")}, {"Q1"}, Maximo("N"), {}},
      {"InteiroSoComMinimo", {P("I", wTipo_Inteiro, "", "5")}, {"Q1"}, {}, {}},
      {"InteiroInvertido", {P("I", wTipo_Inteiro, "", "9", "5")}, {"Q1"}, Maximo("I"), {}},
      {"DataISO", {P("D", wTipo_Data, "", "2023/01/31")}, {"Q1"}, {}, {}},
      {"DataDiaMesAno", {P("D", wTipo_Data, "", "31/01/2023")}, {"Q1"}, cISO, {}},
      {"DatasInvertidas", {P("D", wTipo_Data, "", "2023/02/01", "2023/01/31")}, {"Q1"}, Maximo("D"), {}},
      {"ListaTresLinhasDuasRespostas",
       {Lista("a\nb\nc", "1\n2")},
       {"Q1"},
       "O número de linhas dos \"Valores de lista\" deve ser o mesmo que o número de linhas do \"Resultados lista\"",
       {}},
      {"ListaSemRespostas",
       {Lista("a", "")},
       {"Q1"},
       "Você precisa informar as \"Valores de lista\" e os \"Resultados Lista\"",
       {}},
      {"TamanhoAcimaDe512", {wGrande}, {"Q1"}, {}, "G"},
      {"ConsultasVendasEVENDAS", {}, {"Vendas", "VENDAS"}, {}, {}},
      {"ConsultasVendasDuasVezes", {}, {"Vendas", "Vendas"}, cDuplicada, {}},
      {"ConsultaSemNome", {}, {"A", ""}, "Você precisa informar o nome da consulta", {}},
      {"ParametroAntesDeConsulta", {P("", 0)}, {""}, "Existe um ou mais parâmetros sem nome", {}},
  };
}

class Validacao_Editor : public ::testing::TestWithParam<TCaso_Validacao> {
 protected:
  void SetUp() override { Definir_Regional(TRegional::Pt_BR()); }
};

// Checks the rules alone and then through a save, expecting the same message from both.
TEST_P(Validacao_Editor, RegraETelaDeGravacao) {
  const TCaso_Validacao &k = GetParam();
  // The rules alone.
  QList<TParametro_Relatorio> w = k.wParametros;
  // The rule gets the copy w, leaving k.wParametros as written for the grid below.
  const auto f = Validar_Parametros(w, Regional());
  QList<TConsultas> c;
  for (const QString &n : k.wConsultas) c << TConsultas{n, {}, {}, true, false, {}};
  // Queries are checked only when the parameters pass, the order the save is expected to follow.
  const auto g = f ? std::nullopt : Validar_Consultas(c);
  EXPECT_EQ(f ? f->wMensagem : g ? g->wMensagem : QString(), k.wMensagem);

  // Through the save of the editor, on the local test database.
  TEditor e(false);
  ASSERT_TRUE(e.Abrir_Lista());
  e.wTela->btIncluirClick();
  e.W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Validação"));
  // The new definition has one tab; one insert per further name gives one tab per name.
  for (int i = 1; i < k.wConsultas.size(); ++i) e.wTela->pg_SQLsInsertPage(i);
  for (int i = 0; i < k.wConsultas.size(); ++i) e.wTela->Aba(i).edConsulta->setText(k.wConsultas[i]);
  // Definir_Linhas places the case's parameters in the grid as they are, before any rule runs.
  e.wTela->Modelo_Parametros()->Definir_Linhas(k.wParametros);
  e.wTela->btGravarClick();
  const QStringList wAvisos = e.Textos(TTipo_Dialogo::Alerta) + e.Textos(TTipo_Dialogo::Erro);
  if (k.wMensagem.isEmpty()) {
    EXPECT_TRUE(wAvisos.isEmpty()) << wAvisos.join("|").toStdString();
    // On the empty local database the first save gets number 1.
    EXPECT_EQ(e.wTela->wID_Definicao_(), 1);
    EXPECT_EQ(e.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao});
    if (!k.wNome_Gravado.isEmpty()) {
      const auto p = Ler_Arquivo_Parametros(Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csPARAMETROS);
      ASSERT_TRUE(p.Ok());
      EXPECT_EQ(p->at(0).Nome, k.wNome_Gravado);
      // The stored size is at most 512, whatever was typed.
      EXPECT_LE(p->at(0).Tamanho, 512);
    }
  } else {
    EXPECT_EQ(wAvisos, QStringList{k.wMensagem});
    // A refused save stores nothing: the number stays 0 and the unsaved flag stays set.
    EXPECT_EQ(e.wTela->wID_Definicao_(), 0);
    EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
    EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
    // A parameter fails on the parameters page; an unnamed query on its own tab.
    const int wPagina = e.W<QTabWidget>("pg_Template")->currentIndex();
    if (f) {
      EXPECT_EQ(wPagina, 2);
    }
    // Duplicated names are left out of the tab check.
    if (g && !g->wDuplicada) {
      EXPECT_EQ(wPagina, 1);
      EXPECT_EQ(e.wTela->pg_SQLs_()->currentIndex(), g->wIndice);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, Validacao_Editor, ::testing::ValuesIn(Casos_Validacao()),
                         [](const auto &i) { return std::string(i.param.wNome); });

// The description and the passwords are checked before everything else: the unnamed query would
// fail later, but the description message comes first. Both checks write the trimmed text back: "
// Nome  " becomes "Nome" and "abc " becomes "abc".
TEST(Validacao_Editor_Cabecalho, NomeESenhasAntesDeTudo) {
  TEditor e(false);
  ASSERT_TRUE(e.Abrir_Lista());
  e.wTela->btIncluirClick();
  e.wTela->Aba(0).edConsulta->setText(QString());  // would fail later
  e.W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("   "));
  e.wTela->btGravarClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), QStringList{cSem_Nome_Definicao});
  EXPECT_EQ(e.Texto("edDESCRICAO"), "");  // written back trimmed
  e.Limpar_Dialogos();
  e.W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("  Nome  "));
  e.W<QLineEdit>("edSENHA")->setText(QStringLiteral("abc "));
  e.W<QLineEdit>("edSENHA_CONF")->setText(QStringLiteral("abd"));
  e.wTela->btGravarClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), QStringList{cSenhas_Diferentes});
  EXPECT_EQ(e.Texto("edDESCRICAO"), "Nome");
  EXPECT_EQ(e.Texto("edSENHA"), "abc");
}

// --- Saves on a back-end

class Gravacao_Editor : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter chooses the back-end: false for the local test database, true for PostgreSQL,
  // which runs only when its environment variable is set. Each test starts with the list open and
  // a temporary folder.
  void SetUp() override {
    if (GetParam() && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    Definir_Regional(TRegional::Pt_BR());
    // Built here rather than as a member initializer because the back-end is known only from
    // GetParam.
    e = std::make_unique<TEditor>(GetParam());
    ASSERT_TRUE(e->Abrir_Lista());
    ASSERT_TRUE(wPasta.isValid());
  }
  // The log rows the program wrote (none on the local test database).
  QStringList Logs() {
    // Only PostgreSQL holds log rows here, so the local database returns none.
    if (!GetParam()) return {};
    QStringList w;
    QSqlQuery q(e->wBase.wDados.un_Corvantine.Banco());
    EXPECT_TRUE(
        q.exec("SELECT lgDESCRICAO, lgHISTORICO FROM " + e->wBase.wSchema + ".KZ4_LOGS ORDER BY lgDATA_OPERACAO"));
    while (q.next()) w << q.value(0).toString().trimmed() + QLatin1Char('|') + q.value(1).toString().trimmed();
    return w;
  }
  // Renames a table in the editor's schema, used to make saves and deletes fail and to undo that
  // afterwards.
  void Renomear_Tabela(const char *wDe, const char *wPara) {
    TFonte_Dados f;
    // A fatal assertion here returns from this helper only.
    ASSERT_TRUE(Definir_Destino(f, e->wBase.wDados, e->Servicos()));
    Preparar_Consulta(f,
                      {QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                           .arg(e->Servicos().wEstado.wSchema, QString::fromLatin1(wDe), QString::fromLatin1(wPara))},
                      {}, {}, true);
  }
  // Writes the first sample's template to Modelo.xlsx in the temporary folder and returns the path
  // for a template open to read.
  QString Template_Em_Arquivo() {
    const QString f = wPasta.filePath(QStringLiteral("Modelo.xlsx"));
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(Ler_Recurso_Teste(Relatorios_Teste()[0].Recurso_Template));
    return f;
  }
  // The stored row for csID, or no value when it does not exist.
  std::optional<TDefinicao> Linha_Gravada(int csID) {
    return Ler_Definicao(e->wBase.Fonte(), e->Servicos().wEstado, csID);
  }

  std::unique_ptr<TEditor> e;
  QTemporaryDir wPasta;
};

TEST_P(Gravacao_Editor, InsereDepoisAtualiza) {
  e->wTela->btIncluirClick();
  // Stored trimmed: "  Vendas do mês " becomes "Vendas do mês".
  e->W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("  Vendas do mês "));
  e->W<QLineEdit>("edSENHA")->setText(QStringLiteral("segredo"));
  e->W<QLineEdit>("edSENHA_CONF")->setText(QStringLiteral("segredo"));
  e->W<QRadioButton>("edAtivo")->setChecked(true);
  // wAbrir queues the path the open dialog answers with.
  e->wAbrir = {Template_Em_Arquivo()};
  e->wTela->btpAbrirClick();
  e->wTela->Aba(0).edConsulta->setText(QStringLiteral("Vendas"));
  e->wTela->Definir_Estado_Teste(QStringLiteral("Ok"));  // as after a test run
  e->wTela->btGravarClick();
  ASSERT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao})
      << e->Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(e->wTela->wID_Definicao_(), 1);
  EXPECT_EQ(e->wTela->Tag_Gravar(), 0);
  EXPECT_EQ(e->wTela->Estado_Teste().toUpper(), "OK");
  EXPECT_EQ(e->wTela->Ids_Listados(), QList<int>{1});  // the list is read again
  auto d = Linha_Gravada(1);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->csDESCRICAO, "Vendas do mês");
  // First save: version 1, active and tested.
  EXPECT_EQ(d->csVERSAO, 1);
  EXPECT_TRUE(d->csSTATUS);
  EXPECT_TRUE(d->csTESTE_OK);
  EXPECT_NE(d->csSENHA, "segredo");  // never in the clear
  // The stored password decrypts with the editor's cipher to what was typed.
  EXPECT_EQ(*e->wCifra.Decrypt(d->csSENHA), "segredo");
  const QDateTime wCriacao = d->csDATA_CRIACAO;
  // One log row per save on PostgreSQL, naming the number and the description.
  EXPECT_EQ(Logs(), GetParam() ? QStringList{"Salvar relatório (ID:1)|Vendas do mês"} : QStringList());

  // The second save updates the same row; a change to a query makes it untested.
  e->Limpar_Dialogos();
  e->wTela->Aba(0).edSQL->setPlainText(QStringLiteral("SELECT 1"));
  e->wTela->btGravarClick();
  ASSERT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao});
  d = Linha_Gravada(1);
  ASSERT_TRUE(d);
  // The second save updates row 1: version 2, creation date kept, alteration date set and no row
  // 2.
  EXPECT_EQ(d->csVERSAO, 2);
  EXPECT_EQ(d->csDATA_CRIACAO, wCriacao);
  EXPECT_TRUE(d->csDATA_ALTERACAO.isValid());
  EXPECT_FALSE(d->csTESTE_OK);
  EXPECT_FALSE(Linha_Gravada(2));
  EXPECT_EQ(Logs().size(), GetParam() ? 2 : 0);
}

// A failed insert leaves the editor as a new definition: error d11, number 0, unsaved flag set,
// editor still open, no log.
TEST_P(Gravacao_Editor, InsercaoQueFalhaVoltaADefinicaoNova) {
  e->wTela->btIncluirClick();
  e->W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Nova"));
  e->wTela->Aba(0).edConsulta->setText(QStringLiteral("Q"));
  // With the table renamed away the insert cannot find it.
  Renomear_Tabela("KZ4_REPORTS", "KZ4_REPORTS_FORA");
  e->wTela->btGravarClick();
  const QStringList wErros = e->Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_TRUE(wErros[0].startsWith("Ocorreu o erro abaixo durante a gravação da consulta (d11):\r\n\r\n"));
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
  EXPECT_EQ(e->wTela->wID_Definicao_(), 0);
  EXPECT_EQ(e->wTela->Tag_Gravar(), 1);
  EXPECT_TRUE(e->wTela->Editor_Visivel());
  EXPECT_TRUE(Logs().isEmpty());
  // With the table back the next save inserts.
  Renomear_Tabela("KZ4_REPORTS_FORA", "KZ4_REPORTS");
  e->Limpar_Dialogos();
  // The retry inserts with number 1 and version 1, so the failed attempt used no number.
  e->wTela->btGravarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao});
  EXPECT_EQ(e->wTela->wID_Definicao_(), 1);
  ASSERT_TRUE(Linha_Gravada(1));
  EXPECT_EQ(Linha_Gravada(1)->csVERSAO, 1);
}

TEST_P(Gravacao_Editor, AtualizacaoQueFalhaNadaAfirma) {
  e->wBase.Inserir(Linha(5, QStringLiteral("Antiga"), {}));
  // The list is closed and read again so row 5 appears in it.
  e->wTela->Fechar_Consultas();
  ASSERT_TRUE(e->Abrir_Lista());
  ASSERT_TRUE(e->Alterar(5));
  e->W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Nova"));
  // Removed meanwhile by someone else: the update touches no row.
  TFonte_Dados f;
  ASSERT_TRUE(Definir_Destino(f, e->wBase.wDados, e->Servicos()));
  Preparar_Consulta(f, {"DELETE FROM " + e->Servicos().wEstado.wSchema + ".KZ4_REPORTS"}, {}, {}, true);
  e->wTela->btGravarClick();
  // The error is d11 as for a failed insert, number 5 is kept, and no row 5 is written in its
  // place.
  const QStringList wErros = e->Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_TRUE(wErros[0].startsWith("Ocorreu o erro abaixo durante a gravação da consulta (d11):"));
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
  EXPECT_EQ(e->wTela->Tag_Gravar(), 1);
  EXPECT_EQ(e->wTela->wID_Definicao_(), 5);
  EXPECT_FALSE(Linha_Gravada(5));
  EXPECT_TRUE(Logs().isEmpty());
}

// An active definition without a template is saved, but inactive, after the alert; the radio
// button follows the stored status.
TEST_P(Gravacao_Editor, AtivaSemModeloGravadaInativa) {
  e->wTela->btIncluirClick();
  e->W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Sem modelo"));
  e->wTela->Aba(0).edConsulta->setText(QStringLiteral("Q"));
  e->W<QRadioButton>("edAtivo")->setChecked(true);
  e->wTela->btGravarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Alerta), QStringList{cSem_Template_Inativa});
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao});
  EXPECT_TRUE(e->W<QRadioButton>("edINATIVO")->isChecked());
  ASSERT_TRUE(Linha_Gravada(1));
  EXPECT_FALSE(Linha_Gravada(1)->csSTATUS);
  EXPECT_TRUE(Linha_Gravada(1)->csTEMPLATE.isEmpty());
}

// Delete asks with the name passed through wTraduzir and asks for no password.
TEST_P(Gravacao_Editor, ExclusaoPerguntaComONomeTraduzido) {
  const auto s = e->wCifra.Encrypt(QStringLiteral("x"));
  e->wBase.Inserir(Linha(3, QStringLiteral("Vendas"), {{QStringLiteral("csSENHA"), *s}}));
  e->wBase.Inserir(Linha(4, QStringLiteral("Compras"), {}));
  // The uppercase translation shows that the question used wTraduzir: "Vendas" appears as
  // "VENDAS".
  e->wTela->wTraduzir = [](const QString &t) { return t.toUpper(); };
  e->wTela->Fechar_Consultas();
  ASSERT_TRUE(e->Abrir_Lista());
  // Selecionar picks row 3 in the list; delete acts on the selected row.
  ASSERT_TRUE(e->wTela->Selecionar(3));
  e->wTela->btExcluirClick();  // No: nothing happens
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Confirmacao), QStringList{"Confirma a eliminação do relatório \"VENDAS\"?"});
  EXPECT_EQ(e->wTela->Ids_Listados(), (QList<int>{4, 3}));
  // Yes for the next question.
  e->Servicos().wDialogos.wRespostas = {true};
  e->wTela->btExcluirClick();
  EXPECT_TRUE(e->wPerguntas.isEmpty());  // a protected definition is deleted without its password
  EXPECT_EQ(e->wTela->Ids_Listados(), QList<int>{4});
  EXPECT_FALSE(Linha_Gravada(3));
  EXPECT_EQ(Logs(), GetParam() ? QStringList{"Eliminação relatório|Vendas"} : QStringList());
  // A delete that fails is reported, and neither the list nor the log changes.
  Renomear_Tabela("KZ4_REPORTS", "KZ4_REPORTS_FORA");
  e->Servicos().wDialogos.wRespostas = {true};
  e->wTela->btExcluirClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_EQ(e->wTela->Ids_Listados(), QList<int>{4});
  EXPECT_EQ(Logs().size(), GetParam() ? 1 : 0);
  Renomear_Tabela("KZ4_REPORTS_FORA", "KZ4_REPORTS");
}

// A stored group the list cannot show (an imported -3 or 51 lists the report for nobody) is saved
// unchanged when the user leaves it; a listed group picked instead replaces it.
TEST_P(Gravacao_Editor, GrupoDeUsoForaDaListaFicaAoSalvar) {
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  int wID = 10;
  // Groups -3 and 51 are outside the list, 0, 7 and 50 inside; ids run from 11 because wID is
  // incremented before use.
  for (const int wGrupo : {-3, 51, 0, 7, 50}) {
    SCOPED_TRACE(wGrupo);
    e->wBase.Inserir(Linha(++wID, QStringLiteral("Grupo %1").arg(wGrupo), {c("csDIREITO_USO", wGrupo)}));
    e->Limpar_Dialogos();
    e->wTela->Fechar_Consultas();  // the list is read again
    ASSERT_TRUE(e->wTela->Inicializa_Modulo(false));
    ASSERT_TRUE(e->Alterar(wID));
    auto *g = e->W<QComboBox>("edDIREITO_USO");
    // The combo's current data is the stored group even when no listed entry has it, and loading
    // it does not set the unsaved flag.
    EXPECT_EQ(g->currentData().toInt(), wGrupo);
    EXPECT_EQ(e->wTela->Tag_Gravar(), 0);
    e->wTela->btGravarClick();
    ASSERT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao})
        << e->Textos(TTipo_Dialogo::Erro).join("|").toStdString();
    // Saving without touching the combo stores the group unchanged, -3 and 51 included.
    EXPECT_EQ(Linha_Gravada(wID)->csDIREITO_USO, wGrupo);
    // Picking a listed group replaces it; the stored group's own entry is gone from the next load.
    g->setCurrentIndex(3);
    e->wTela->btGravarClick();
    // Index 3 is stored as group 3, since entries line up with groups.
    EXPECT_EQ(Linha_Gravada(wID)->csDIREITO_USO, 3);
    e->wTela->btCancelarClick();
    e->wTela->btIncluirClick();
    // A new definition afterwards shows the 51 listed entries and group 0 again.
    EXPECT_EQ(g->count(), 51);
    EXPECT_EQ(g->currentData().toInt(), 0);
    e->wTela->btCancelarClick();
  }
}

// Instructions past what the editor holds: a stored row with them is not opened (d03 with the reason,
// the instructions left in the database), and the editor does not store them.
TEST_P(Gravacao_Editor, InstrucoesAlemDoLimiteRecusadas) {
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  // A stored row with one more instruction byte than cLimite_Instrucoes.
  e->wBase.Inserir(Linha(6, QStringLiteral("Longa"), {c("csCOMENTARIOS", QByteArray(cLimite_Instrucoes + 1, 'x'))}));
  e->wTela->Fechar_Consultas();
  ASSERT_TRUE(e->wTela->Inicializa_Modulo(false));
  // The load fails with error d03 and the limit's text, and the editor stays closed.
  EXPECT_FALSE(e->Alterar(6));
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Erro),
            QStringList{QStringLiteral("Ocorreu o erro abaixo ao carregar a consulta (d03):\r\n\r\n") +
                        Texto_Excede_Instrucoes(cLimite_Instrucoes + 1)});
  EXPECT_FALSE(e->wTela->Editor_Visivel());
  e->Limpar_Dialogos();
  e->wTela->btIncluirClick();
  e->W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Nova"));
  // One character over the limit in a new definition gets the alert at save, and no save message.
  e->W<QPlainTextEdit>("edCOMENTARIOS")->setPlainText(QString(cLimite_Instrucoes + 1, u'y'));
  e->wTela->btGravarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Alerta), QStringList{Texto_Excede_Instrucoes(cLimite_Instrucoes + 1)});
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
}

// A parameter archive that cannot be read is said on opening; a save does not replace it with the
// empty grid unless the user says yes.
TEST_P(Gravacao_Editor, ParametrosDanificadosAvisadosENaoSubstituidos) {
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  // Bytes that do not form a readable parameter archive.
  const QByteArray wDanificado = QByteArray("PK\x03\x04 danificado, nada de um arquivo ZIP");
  e->wBase.Inserir(Linha(5, QStringLiteral("Danificada"), {c("csPARAMETROS", wDanificado)}));
  e->wTela->Fechar_Consultas();  // the list is read again
  ASSERT_TRUE(e->wTela->Inicializa_Modulo(false));
  // The row still opens, with one alert and an empty grid.
  ASSERT_TRUE(e->Alterar(5));
  const QStringList a = e->Textos(TTipo_Dialogo::Alerta);
  ASSERT_EQ(a.size(), 1);
  // Only the start of the alert's text is compared.
  EXPECT_TRUE(a[0].startsWith("A relação de parâmetros gravada nesta definição está danificada")) << a[0].toStdString();
  EXPECT_TRUE(e->wTela->Parametros().isEmpty());
  // "Não": nothing written.
  e->Limpar_Dialogos();
  e->Servicos().wDialogos.wRespostas = {false};
  e->wTela->btGravarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
  EXPECT_EQ(Linha_Gravada(5)->csPARAMETROS, wDanificado);
  // "Sim": the grid's parameters replace it, and the next save asks no more.
  e->Limpar_Dialogos();
  e->Servicos().wDialogos.wRespostas = {true};
  e->wTela->btGravarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao});
  EXPECT_NE(Linha_Gravada(5)->csPARAMETROS, wDanificado);
  EXPECT_TRUE(Ler_Arquivo_Parametros(Linha_Gravada(5)->csPARAMETROS).Ok());
  e->Limpar_Dialogos();
  e->wTela->btGravarClick();
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Confirmacao).isEmpty());
}

// Instances named Teste and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bases, Gravacao_Editor, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? "PostgreSQL" : "Teste"; });

// --- A definition made from nothing, saved and opened again

TEST(Gravacao_Editor_Completa, FeitaDoNadaELidaDeVolta) {
  // Fills every field of a new definition through its widgets, saves, leaves, opens it again and
  // compares each field, then checks the stored row's own form.
  Definir_Regional(TRegional::Pt_BR());
  TEditor e(false);
  QTemporaryDir wPasta;
  ASSERT_TRUE(e.Abrir_Lista());
  e.wTela->btIncluirClick();
  e.W<QLineEdit>("edDESCRICAO")->setText(QStringLiteral("Estoque por produto"));
  e.W<QLineEdit>("edRESUMO")->setText(QStringLiteral("Quantidades em estoque, por produto e por mês"));
  e.W<QDateEdit>("edDATA_INICIAL")->setDate(QDate(2024, 2, 1));
  e.W<QDateEdit>("edDATA_FINAL")->setDate(QDate(2030, 6, 30));
  // Index 12 is stored as group 12.
  e.W<QComboBox>("edDIREITO_USO")->setCurrentIndex(12);
  e.W<QLineEdit>("edSENHA")->setText(QStringLiteral("açaí"));
  e.W<QLineEdit>("edSENHA_CONF")->setText(QStringLiteral("açaí"));
  e.W<QRadioButton>("edAtivo")->setChecked(true);
  e.W<QPlainTextEdit>("edCOMENTARIOS")->setPlainText(QStringLiteral("Escolha o mês.\nDepois clique em executar."));
  // An uppercase .XLSX extension is accepted.
  const QString wModelo = wPasta.filePath(QStringLiteral("Estoque.XLSX"));
  QFile a(wModelo);
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write(Ler_Recurso_Teste(Relatorios_Teste()[2].Recurso_Template));
  a.close();
  e.wAbrir = {wModelo};
  // The open command reads the file the wAbrir queue names.
  e.wTela->btpAbrirClick();
  const QList<TConsultas> wConsultas = {
      {"Produtos", "Cadastro", "SELECT codPROD, DESCRICAO\nFROM KZ4_PRODUTOS", true, false, "=A5"},
      {"Meses", "", "SELECT 1 MES", false, true, "=Plan1!C2"}};
  // A second tab for the second query.
  e.wTela->pg_SQLsInsertPage(1);
  for (int i = 0; i < 2; ++i) {
    const TkvDefinicao::TControles_Aba t = e.wTela->Aba(i);
    t.edConsulta->setText(wConsultas[i].Nome);
    t.edDescricao_Consulta->setText(wConsultas[i].Descricao);
    t.edSQL->setPlainText(wConsultas[i].Comandos);
    (wConsultas[i].Modo_Linha ? t.edLinha : t.edColuna)->setChecked(true);
    t.edEliminar->setChecked(wConsultas[i].Apagar);
    t.edReferencia->setText(wConsultas[i].Referencia);
  }
  // Parameters typed into the grid, cell by cell.
  TModelo_Parametros *m = e.wTela->Modelo_Parametros();
  // Writes one cell as the grid would: the mandatory column takes a check state, every other
  // column an edit value; a refused write fails the test.
  const auto Digitar = [m](int r, int c, const QVariant &v) {
    ASSERT_TRUE(m->setData(m->index(r, c), v, c == TModelo_Parametros::cObrig ? Qt::CheckStateRole : Qt::EditRole));
  };
  int r = m->Incluir();
  Digitar(r, TModelo_Parametros::cNome, "MES");
  Digitar(r, TModelo_Parametros::cDescricao, "Mês de referência");
  Digitar(r, TModelo_Parametros::cTipo, wTipo_Lista);
  Digitar(r, TModelo_Parametros::cValores_Lista, "Janeiro\nFevereiro");
  Digitar(r, TModelo_Parametros::cResultado_Lista, "1\n2");
  Digitar(r, TModelo_Parametros::cObrig, Qt::Checked);
  r = m->Incluir();
  Digitar(r, TModelo_Parametros::cNome, "LIMITE");
  Digitar(r, TModelo_Parametros::cDescricao, "Quantidade mínima");
  Digitar(r, TModelo_Parametros::cTipo, wTipo_Inteiro);
  Digitar(r, TModelo_Parametros::cMinimo, "0");
  Digitar(r, TModelo_Parametros::cMaximo, "1000");
  // This parameter applies only to the query Produtos.
  Digitar(r, TModelo_Parametros::cConsulta, "Produtos");
  Digitar(r, TModelo_Parametros::cValor_Inicial, "10");
  const QByteArray wIcone = Ler_Recurso_Teste(Relatorios_Teste()[1].Recurso_Icone);
  e.wTela->Definir_Icone(wIcone);
  // The grid as read before the save, compared after the reload.
  const QList<TParametro_Relatorio> wParametros = e.wTela->Parametros();
  ASSERT_EQ(wParametros.size(), 2);

  e.wTela->btGravarClick();
  ASSERT_EQ(e.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao})
      << (e.Textos(TTipo_Dialogo::Alerta) + e.Textos(TTipo_Dialogo::Erro)).join("|").toStdString();
  e.wTela->btCancelarClick();  // saved: leaves without a question
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_FALSE(e.wTela->Editor_Visivel());
  // The emptied editor holds one default query.
  EXPECT_TRUE(e.wTela->Consultas() == QList<TConsultas>{TConsultas()});

  // The password answer for the reopen, since the definition is now protected.
  e.wSenhas = {QStringLiteral("açaí")};
  ASSERT_TRUE(e.Alterar(1));
  EXPECT_EQ(e.Texto("edDESCRICAO"), "Estoque por produto");
  EXPECT_EQ(e.Texto("edRESUMO"), "Quantidades em estoque, por produto e por mês");
  EXPECT_EQ(e.W<QDateEdit>("edDATA_INICIAL")->date(), QDate(2024, 2, 1));
  EXPECT_EQ(e.W<QDateEdit>("edDATA_FINAL")->date(), QDate(2030, 6, 30));
  EXPECT_EQ(e.W<QComboBox>("edDIREITO_USO")->currentIndex(), 12);
  EXPECT_EQ(e.Texto("edSENHA"), "açaí");
  EXPECT_EQ(e.Texto("edSENHA_CONF"), "açaí");
  EXPECT_TRUE(e.W<QRadioButton>("edAtivo")->isChecked());
  EXPECT_EQ(e.W<QPlainTextEdit>("edCOMENTARIOS")->toPlainText(), "Escolha o mês.\nDepois clique em executar.");
  // The template name is stored as the file's absolute path.
  EXPECT_EQ(e.Texto("edTEMPLATE"), QFileInfo(wModelo).absoluteFilePath());
  EXPECT_EQ(e.wTela->Template_Excel_(), Ler_Recurso_Teste(Relatorios_Teste()[2].Recurso_Template));
  EXPECT_EQ(e.wTela->Consultas(), wConsultas);
  EXPECT_EQ(e.wTela->Parametros(), wParametros);
  EXPECT_EQ(e.wTela->Icone(), wIcone);
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");  // never tested
  // The stored row: texts with CR LF, the instructions in Windows-1252.
  const auto d = Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1);
  ASSERT_TRUE(d);
  // The field showed "\n"; the row stores CR LF.
  EXPECT_EQ(d->csCOMENTARIOS, "Escolha o mês.\r\nDepois clique em executar.");
  EXPECT_EQ(d->csDIREITO_USO, 12);
  // The stored query archive also holds CR LF in the commands.
  const TLeitura_Consultas q = Ler_Arquivo_Consultas(d->csQUERYS, TLeitor_Consultas::Relatorio);
  ASSERT_TRUE(q.Ok());
  EXPECT_EQ(q.wConsultas[0].Comandos, "SELECT codPROD, DESCRICAO\r\nFROM KZ4_PRODUTOS");
}

// --- Template page

class Modelo_Editor : public ::testing::Test {
 protected:
  // Each test starts from a new definition marked tested and unchanged, so Sem_Mudanca can tell
  // whether a command touched the state.
  void SetUp() override {
    ASSERT_TRUE(wPasta.isValid());
    ASSERT_TRUE(e.Abrir_Lista());
    e.wTela->btIncluirClick();
    e.wTela->Definir_Estado_Teste(QStringLiteral("Ok"));
    e.wTela->Definir_Tag_Gravar(0);
  }
  // Writes the bytes to a file in the temporary folder and returns its path.
  QString Arquivo(const QString &wNome, const QByteArray &wBytes) {
    const QString f = wPasta.filePath(wNome);
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(wBytes);
    return f;
  }
  // Nothing changed: still tested, no unsaved flag, no template name.
  void Sem_Mudanca() {
    EXPECT_EQ(e.wTela->Estado_Teste(), "Ok");
    EXPECT_EQ(e.wTela->Tag_Gravar(), 0);
    EXPECT_EQ(e.Texto("edTEMPLATE"), "");
  }
  TEditor e{false};
  QTemporaryDir wPasta;
  // The first sample's template, a readable spreadsheet.
  const QByteArray wPlanilha = Ler_Recurso_Teste(Relatorios_Teste()[0].Recurso_Template);
};

// The extension is checked before the file: a missing .ods gets the extension message, an .XLS the
// format message, and only a missing .xlsx the not-found message.
TEST_F(Modelo_Editor, ExtensoesRecusadasAntesDeLer) {
  const QString wOds = wPasta.filePath(QStringLiteral("modelo.ods"));  // does not even exist
  e.wAbrir = {wOds};
  e.wTela->btpAbrirClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro),
            QStringList{"O arquivo deve ter uma extensão de planilha de cálculo (XLS ou XLSx)"});
  Sem_Mudanca();
  e.Limpar_Dialogos();
  e.wAbrir = {Arquivo(QStringLiteral("antigo.XLS"), QByteArray::fromHex("d0cf11e0a1b11ae1"))};
  e.wTela->btpAbrirClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro),
            QStringList{"Templates no formato .XLS não são suportados; salve a planilha no formato .XLSX."});
  Sem_Mudanca();
  e.Limpar_Dialogos();
  e.wAbrir = {wPasta.filePath(QStringLiteral("falta.xlsx"))};
  e.wTela->btpAbrirClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro), QStringList{"Não foi possível localizar o arquivo selecionado"});
  Sem_Mudanca();
}

// A readable template first, then a file named .xlsx that is not a spreadsheet: error d05 clears
// the template already loaded, disables saving it, and marks the definition changed and untested.
TEST_F(Modelo_Editor, ArquivoQueNaoEPlanilhaDeixaSemModelo) {
  e.wAbrir = {Arquivo(QStringLiteral("bom.xlsx"), wPlanilha)};
  e.wTela->btpAbrirClick();
  ASSERT_TRUE(e.W<QPushButton>("btpSalvar")->isEnabled());
  e.wAbrir = {Arquivo(QStringLiteral("falso.xlsx"), "não é uma planilha")};
  e.wTela->btpAbrirClick();
  const QStringList wErros = e.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_TRUE(wErros[0].startsWith("Ocorreu o erro abaixo durante a leitura da planilha selecionada (d05):\r\n\r\n"));
  EXPECT_EQ(e.Texto("edTEMPLATE"), "");
  EXPECT_TRUE(e.wTela->Template_Excel_().isEmpty());
  EXPECT_FALSE(e.W<QPushButton>("btpSalvar")->isEnabled());
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
}

// No file chosen: no message, yet the state becomes untested and changed; the dialog is given the
// one spreadsheet filter.
TEST_F(Modelo_Editor, CanceladoMarcaParaTestar) {
  e.wTela->btpAbrirClick();
  EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
  EXPECT_EQ(e.wFiltros, QStringList{"Planilhas de cálculo (*.XLSx *.xlsx)"});
}

// Opens a template, then saves it under several names.
TEST_F(Modelo_Editor, AbertoESalvoEmArquivo) {
  const QString wOrigem = Arquivo(QStringLiteral("Vendas Mensais.xlsx"), wPlanilha);
  e.wAbrir = {wOrigem};
  e.wTela->btpAbrirClick();
  EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
  EXPECT_EQ(e.Texto("edTEMPLATE"), QFileInfo(wOrigem).absoluteFilePath());
  EXPECT_EQ(e.wTela->Template_Excel_(), wPlanilha);
  ASSERT_TRUE(e.W<QPushButton>("btpSalvar")->isEnabled());

  // A name without an extension gets ".XLSx"; the proposal is the file name alone.
  const QString wCopia = wPasta.filePath(QStringLiteral("copia"));
  e.wSalvar = {wCopia};
  e.wTela->btpSalvarClick();
  EXPECT_EQ(e.wPropostos, QStringList{"Vendas Mensais.xlsx"});
  // The dialog title is the export one.
  EXPECT_EQ(e.wTitulos, QStringList{"Exportar a consulta como planilha"});
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Informacao),
            QStringList{"Planilha salva com sucesso.\r\n\r\nNome do arquivo gerado:" + wCopia + ".XLSx"});
  QFile s(wCopia + ".XLSx");
  ASSERT_TRUE(s.open(QIODevice::ReadOnly));
  // The saved file holds the template bytes exactly.
  EXPECT_EQ(s.readAll(), wPlanilha);
  s.close();
  // Read by another program.
  if (QFileInfo::exists("/usr/bin/python3")) {
    QByteArray wSaida;
    // Only when python3 is installed: openpyxl must load the saved file and find at least one
    // sheet; the output is shown on failure.
    const int rc = teste::Executar(
        "/usr/bin/python3",
        {"-c", "import openpyxl,sys; print(len(openpyxl.load_workbook(sys.argv[1]).sheetnames))", wCopia + ".XLSx"},
        &wSaida);
    EXPECT_EQ(rc, 0) << wSaida.toStdString();
    EXPECT_GE(wSaida.trimmed().toInt(), 1) << wSaida.toStdString();
  }

  // Over an existing file: asked first; No leaves the file as it was.
  e.Limpar_Dialogos();
  const QString wExistente = Arquivo(QStringLiteral("existe.xlsx"), "antigo");
  e.wSalvar = {wExistente};
  e.wTela->btpSalvarClick();
  // With no answer queued the question is declined.
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
  QFile x(wExistente);
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  EXPECT_EQ(x.readAll(), "antigo");
  x.close();
  // Yes: the file is replaced by the template.
  e.Servicos().wDialogos.wRespostas = {true};
  e.wSalvar = {wExistente};
  e.wTela->btpSalvarClick();
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  EXPECT_EQ(x.readAll(), wPlanilha);
  // Saving as .xls is refused.
  e.Limpar_Dialogos();
  e.wSalvar = {wPasta.filePath(QStringLiteral("velho.xls"))};
  e.wTela->btpSalvarClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro).size(), 1);
  // .xls is refused with one error and nothing is written.
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath(QStringLiteral("velho.xls"))));
}

TEST_F(Modelo_Editor, ProprostaSemPastaGuardada) {
  // A template name stored with a folder (as an import brings it) is proposed without the folder.
  e.wBase.Inserir(Linha(9, QStringLiteral("Importado"),
                        {{QStringLiteral("csNOME"), QStringLiteral("C:\\Dados\\Relatórios\\Custo.xlsx")}}));
  // The new definition from SetUp is cancelled and the list read again so row 9 can be opened.
  e.wTela->btCancelarClick();
  e.wTela->Fechar_Consultas();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(9));
  e.wTela->btpSalvarClick();
  ASSERT_EQ(e.wPropostos.size(), 1);
  EXPECT_FALSE(e.wPropostos[0].contains(u'/'));
  EXPECT_FALSE(e.wPropostos[0].contains(u'\\'));
  // Only "Custo.xlsx" is proposed, with no separator of either kind.
  EXPECT_EQ(e.wPropostos[0], "Custo.xlsx");
}

// --- SQL script files of a query

class Script_Editor : public ::testing::Test {
 protected:
  // Each test starts on the queries page, 1, of a new definition marked tested and unchanged.
  void SetUp() override {
    ASSERT_TRUE(wPasta.isValid());
    ASSERT_TRUE(e.Abrir_Lista());
    e.wTela->btIncluirClick();
    e.W<QTabWidget>("pg_Template")->setCurrentIndex(1);
    e.wTela->Definir_Estado_Teste(QStringLiteral("Ok"));
    e.wTela->Definir_Tag_Gravar(0);
  }
  QString Arquivo(const QString &wNome, const QByteArray &wBytes) {
    const QString f = wPasta.filePath(wNome);
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(wBytes);
    return f;
  }
  // Reads a file's bytes; a failed open is reported with the path.
  QByteArray Bytes(const QString &f) {
    QFile a(f);
    EXPECT_TRUE(a.open(QIODevice::ReadOnly)) << f.toStdString();
    return a.readAll();
  }
  TEditor e{false};
  QTemporaryDir wPasta;
};

TEST_F(Script_Editor, CarregadoNaAbaAtual) {
  e.wTela->pg_SQLsInsertPage(1);
  // The second tab is current, so the script goes there and the first tab stays empty.
  e.wTela->pg_SQLs_()->setCurrentIndex(1);
  // Inserting the tab made the definition untested, so the state is reset before the load.
  e.wTela->Definir_Estado_Teste(QStringLiteral("Ok"));
  e.wAbrir = {
      Arquivo(QStringLiteral("consulta.sql"), Para_Ansi(QStringLiteral("SELECT 'ação'\tFROM T\r\nWHERE 1 = 1\r\n")))};
  // Loaded from Para_Ansi bytes: the tab becomes four spaces, CR LF a newline, and the last line
  // break is dropped, so "SELECT 'ação'\tFROM T\r\nWHERE 1 = 1\r\n" shows as "SELECT 'ação'
  // FROM T\nWHERE 1 = 1".
  e.wTela->btOpenClick();
  EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
  EXPECT_EQ(e.wTela->Aba(1).edSQL->toPlainText(), "SELECT 'ação'    FROM T\nWHERE 1 = 1");
  EXPECT_EQ(e.wTela->Aba(0).edSQL->toPlainText(), "");
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
  // A file with a byte-order mark is read in its own encoding.
  e.wAbrir = {
      Arquivo(QStringLiteral("utf8.TXT"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("SELECT 'ação €'").toUtf8())};
  e.wTela->btOpenClick();
  EXPECT_EQ(e.wTela->Aba(1).edSQL->toPlainText(), "SELECT 'ação €'");
  // 20 bytes are the ten UTF-16 code units of "SELECT 'Ω'", without the terminating zero.
  e.wAbrir = {Arquivo(QStringLiteral("utf16.sql"),
                      QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"SELECT 'Ω'"), 20))};
  e.wTela->btOpenClick();
  // Each load replaces the tab's text.
  EXPECT_EQ(e.wTela->Aba(1).edSQL->toPlainText(), "SELECT 'Ω'");
}

// A .log file is refused for its extension and a missing .sql as not found, in that order; nothing
// is loaded and the state stays tested.
TEST_F(Script_Editor, ArquivosRecusados) {
  e.wAbrir = {Arquivo(QStringLiteral("saida.log"), "SELECT 1")};
  e.wTela->btOpenClick();
  e.wAbrir = {wPasta.filePath(QStringLiteral("falta.sql"))};
  e.wTela->btOpenClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro), (QStringList{"O arquivo deve possuir extensão TXT ou SQL",
                                                        "Não foi possível localizar o arquivo selecionado"}));
  EXPECT_EQ(e.wTela->Aba(0).edSQL->toPlainText(), "");
  EXPECT_EQ(e.wTela->Estado_Teste(), "Ok");
}

// The text has trailing blanks and a tab at its line ends.
TEST_F(Script_Editor, SalvoComAExtensaoCerta) {
  e.wTela->Aba(0).edSQL->setPlainText(QStringLiteral("SELECT 'ação'   \nFROM T\t"));
  struct {
    const char *wEscolhido, *wGravado;
  } wCasos[] = {{"a.xls", "a.SQL"}, {"b.txt", "b.txt"}, {"c.Sql", "c.Sql"}, {"d", "d.SQL"}};
  // Any extension other than txt or sql, or none, becomes ".SQL"; "b.txt" and "c.Sql" keep theirs
  // as typed. Each file holds the lines without trailing blanks, each ending in CR LF, as
  // Para_Ansi bytes: "SELECT 'ação'   \nFROM T\t" becomes "SELECT 'ação'\r\nFROM T\r\n".
  for (const auto &c : wCasos) {
    e.Limpar_Dialogos();
    e.wSalvar = {wPasta.filePath(QString::fromLatin1(c.wEscolhido))};
    e.wTela->btSaveClick();
    const QString f = wPasta.filePath(QString::fromLatin1(c.wGravado));
    EXPECT_EQ(e.Textos(TTipo_Dialogo::Informacao),
              QStringList{"Arquivo salvo com sucesso.\r\n\r\nNome e local do arquivo gerado:\r\n" + f})
        << c.wEscolhido;
    EXPECT_EQ(Bytes(f), Para_Ansi(QStringLiteral("SELECT 'ação'\r\nFROM T\r\n"))) << c.wEscolhido;
  }
  // The first save dialog's title.
  EXPECT_EQ(e.wTitulos.first(), "Salvar script SQL");
  // An existing file is replaced only after a Yes.
  e.Limpar_Dialogos();
  e.wSalvar = {wPasta.filePath(QStringLiteral("b.txt"))};
  e.wTela->Aba(0).edSQL->setPlainText(QStringLiteral("SELECT 2"));
  // No answer queued for the overwrite question, so b.txt keeps the earlier text.
  e.wTela->btSaveClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_EQ(Bytes(wPasta.filePath(QStringLiteral("b.txt"))), Para_Ansi(QStringLiteral("SELECT 'ação'\r\nFROM T\r\n")));
  // A folder that does not exist: refused by the save dialog, nothing written or claimed.
  e.Limpar_Dialogos();
  // The missing folder gets an alert naming it in native separators, and neither an error nor a
  // saved message.
  e.wSalvar = {wPasta.filePath(QStringLiteral("nao/existe.sql"))};
  e.wTela->btSaveClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("A pasta %1 não existe.\r\n\r\nEscolha uma pasta existente para o arquivo.")
                            .arg(QDir::toNativeSeparators(wPasta.filePath(QStringLiteral("nao"))))});
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Erro).isEmpty());
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
  // A folder where no file can be written: the error, nothing claimed.
  e.Limpar_Dialogos();
  // /proc takes no new file, so the write fails with error d14.
  e.wSalvar = {QStringLiteral("/proc/quadrivo_teste.sql")};
  e.wTela->btSaveClick();
  ASSERT_EQ(e.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Erro)[0].startsWith("Ocorreu o erro abaixo durante esta operação (d14):"));
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);  // the text was changed above; a script save changes nothing
}

// --- Leaving the editor

TEST(Saida_Editor, PerguntaSoComAlteracoes) {
  // Cancel asks only when something changed; No keeps the editor open with the text, Yes closes
  // and empties it.
  TEditor e(false);
  ASSERT_TRUE(e.Abrir_Lista());
  e.wTela->btIncluirClick();
  e.wTela->btCancelarClick();
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Confirmacao).isEmpty());
  EXPECT_FALSE(e.wTela->Editor_Visivel());
  e.wTela->btIncluirClick();
  e.W<QLineEdit>("edRESUMO")->setText(QStringLiteral("x"));
  e.wTela->btCancelarClick();  // No: stays
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Confirmacao),
            QStringList{"Você ainda não salvou as alterações efetuadas.\r\n\r\nTem certeza que deseja sair da tela de "
                        "definição do relatório?"});
  EXPECT_TRUE(e.wTela->Editor_Visivel());
  EXPECT_EQ(e.Texto("edRESUMO"), "x");
  e.Servicos().wDialogos.wRespostas = {true};
  e.wTela->btCancelarClick();
  EXPECT_FALSE(e.wTela->Editor_Visivel());
  EXPECT_EQ(e.Texto("edRESUMO"), "");
}

// The rights string lacks 350.CI and 350.CE: include opens nothing, and delete neither asks nor
// removes, though a Yes is queued.
TEST(Direitos_Editor, CadaComandoConfereOSeu) {
  TEditor e(false);
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  e.Servicos().wEstado.wDireitos = QStringLiteral("350.CG-350.CA-");
  e.wTela->btIncluirClick();  // no "350.CI"
  EXPECT_FALSE(e.wTela->Editor_Visivel());
  e.Servicos().wDialogos.wRespostas = {true};
  e.wTela->btExcluirClick();  // no "350.CE"
  EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
  EXPECT_EQ(e.wTela->Ids_Listados().size(), 3);
  // The stored version before the save attempt.
  const int wVersao = Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csVERSAO;
  ASSERT_TRUE(e.Alterar(1));
  e.W<QLineEdit>("edRESUMO")->setText(QStringLiteral("x"));
  e.Servicos().wEstado.wDireitos = QStringLiteral("350.CG-350.CI-");  // the right was taken meanwhile
  // With 350.CA gone from the rights, the save shows nothing and stores nothing, leaving the
  // version unchanged.
  e.wTela->btGravarClick();
  EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
  EXPECT_EQ(Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csVERSAO, wVersao);
}

// --- Test run in the runner

TEST(Teste_Editor, ExecucaoNoExecutorMarcaOk) {
  Definir_Regional(TRegional::Pt_BR());
  TEditor e(false);
  // The sample tables with their rows in place of the empty ones of the creation script.
  e.wBase.wDados.vt_Banco.Executar_Script(
      "DROP TABLE KZ4.KZ4_ITENS; DROP TABLE KZ4.KZ4_NOTAS; DROP TABLE KZ4.KZ4_PRODUTOS; DROP TABLE KZ4.KZ4_CLIENTES");
  // Filled sample tables in the KZ4 schema.
  teste_relatorio::Criar_Tabelas_Amostra(e.wBase.wDados.vt_Banco, QStringLiteral("KZ4"));
  e.Inserir_Amostras();
  // A runner on the same services and data as the editor.
  TkvRelatorio wExecutor(e.Servicos(), e.wBase.wDados);
  int wMostrado = 0;
  // The editor's test start hook: marks the runner's tag with 1, prepares its screen with the
  // definition's parts and counts each screen shown.
  e.wTela->wIniciar_Teste = [&](const TPartes_Relatorio &p) {
    wExecutor.Definir_Tag_Teste(1);
    const bool ok = wExecutor.Prepara_Tela(p.wTemplate, p.wQuerys, p.wParametros, p.wComentarios, -1);
    wMostrado += ok;
    return TInicio_Relatorio{ok, {}};
  };
  // A successful run in the runner marks the editor's definition tested.
  wExecutor.wAo_Teste_Ok = [&] { e.wTela->Definir_Estado_Teste(QStringLiteral("Ok")); };
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(1));

  // A query without a name: the warning, and no run.
  e.wTela->Aba(0).edConsulta->setText(QString());
  // The test command refuses an unnamed query before calling the hook.
  e.wTela->btTestClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), QStringList{cSem_Nome_Consulta});
  EXPECT_EQ(wMostrado, 0);
  EXPECT_TRUE(e.wTela->Editor_Visivel());
  e.wTela->Aba(0).edConsulta->setText(Relatorios_Teste()[0].Consultas[0].Nome);
  // Naming the query again is a change, so the state is untested.
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");

  e.Limpar_Dialogos();
  e.wTela->btTestClick();
  ASSERT_EQ(wMostrado, 1) << e.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  // The runner's first field is a combo; its third entry is picked before running.
  auto *c = qobject_cast<QComboBox *>(wExecutor.Editor("Campo_0"));
  ASSERT_NE(c, nullptr);
  c->setCurrentIndex(2);
  wExecutor.btExecutarClick();
  ASSERT_NE(wExecutor.Resultado(), nullptr) << e.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  // The run gave a result, so the hook set the state to Ok.
  EXPECT_EQ(e.wTela->Estado_Teste(), "Ok");
  // Saved now, the definition is stored as tested.
  e.wTela->btGravarClick();
  // Saved after the run, the row is stored as tested.
  EXPECT_TRUE(Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csTESTE_OK);

  // Without a template there is nothing to run.
  e.Limpar_Dialogos();
  e.wTela->btCancelarClick();
  e.wTela->btIncluirClick();
  e.wTela->Aba(0).edConsulta->setText(QStringLiteral("Q"));
  // A new definition without a template: the alert, and the hook is not called again.
  e.wTela->btTestClick();
  EXPECT_EQ(
      e.Textos(TTipo_Dialogo::Alerta),
      QStringList{"Você ainda não definiu o modelo da planilha que deverá ser utilizado na emissão do relatório"});
  EXPECT_EQ(wMostrado, 1);
}

}  // namespace
