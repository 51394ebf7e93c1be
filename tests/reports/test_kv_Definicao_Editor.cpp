// The definition editor on the offscreen platform: loading stored definitions into the fields, the
// query tabs and the parameter grid; emptying for a new one; closing tabs; the reference field; the
// protection password; and a picture of each page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "editor_apoio.h"
#include "formatos/kv_Regional.h"
#include "formatos/kv_Zip.h"
#include "reports/kv_Definicao_Parametros.h"
#include "reports/kv_Definicao_Regras.h"
#include "telas/kv_Digitar_Data.h"
#include "test_support.h"

namespace {

using teste_base::Linha;
using teste_editor::Sem_CR;
using teste_editor::TEditor;

// Checks the query tabs against wEsperadas: the count first, then for each position the caption
// "Consulta n" numbered from 1, the query the editor reads back, and the column option, which must
// be checked exactly when Modo_Linha is false. The expected commands lose their CR first, so a
// stored "SELECT *\r\nFROM" is matched against the field's "SELECT *\nFROM".
void Conferir_Abas(TEditor &e, const QList<TConsultas> &wEsperadas) {
  QTabWidget *t = e.wTela->pg_SQLs_();
  // A fatal assertion in a void helper returns from the helper only: on a wrong count the loop
  // below, which indexes wLidas by the expected size, is skipped while the calling test goes on.
  ASSERT_EQ(t->count(), wEsperadas.size());
  const QList<TConsultas> wLidas = e.wTela->Consultas();
  for (int i = 0; i < wEsperadas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t->tabText(i), QStringLiteral("Consulta %1").arg(i + 1));
    TConsultas c = wEsperadas[i];
    c.Comandos = Sem_CR(c.Comandos);
    EXPECT_EQ(wLidas[i], c);
    const TkvDefinicao::TControles_Aba a = e.wTela->Aba(i);
    EXPECT_EQ(a.edColuna->isChecked(), !c.Modo_Linha);
  }
}

// Each test gets an editor on the local test database (false; the save tests pass true for
// PostgreSQL) and the Pt_BR regional. The member is built with the fixture, before SetUp runs, so
// tests that need a regional in place at construction build their own TEditor after
// Definir_Regional.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override { Definir_Regional(TRegional::Pt_BR()); }
  TEditor e{false};
};

// Opens every sample in turn, checks each field against the sample's stored values, then cancels
// so the next Alterar starts from the list again.
TEST_F(Editor, CadaAmostraCarregadaNosCampos) {
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    SCOPED_TRACE(r.csDESCRICAO.toStdString());
    ASSERT_TRUE(e.Alterar(r.csID));
    EXPECT_EQ(e.wTela->wID_Definicao_(), r.csID);
    EXPECT_EQ(e.Texto("edDESCRICAO"), r.csDESCRICAO);
    EXPECT_EQ(e.Texto("edRESUMO"), r.csRESUMO);
    EXPECT_EQ(e.W<QPlainTextEdit>("edCOMENTARIOS")->toPlainText(), Sem_CR(r.Comentarios));
    EXPECT_EQ(e.Texto("edTEMPLATE"), r.csNOME);
    // The template and the icon are compared byte for byte with the test resources the sample
    // names.
    EXPECT_EQ(e.wTela->Template_Excel_(), Ler_Recurso_Teste(r.Recurso_Template));
    // Save is enabled because a template is loaded; the Carga_Editor cases show it disabled
    // exactly when none is.
    EXPECT_TRUE(e.W<QPushButton>("btpSalvar")->isEnabled());
    EXPECT_EQ(e.wTela->Icone(), Ler_Recurso_Teste(r.Recurso_Icone));
    EXPECT_TRUE(e.W<QRadioButton>("edAtivo")->isChecked());
    // Every sample is expected to carry the validity 1 January 2000 to 31 December 2100 and the
    // first usage entry, which lets anyone run it.
    EXPECT_EQ(e.W<QDateEdit>("edDATA_INICIAL")->date(), QDate(2000, 1, 1));
    EXPECT_EQ(e.W<QDateEdit>("edDATA_FINAL")->date(), QDate(2100, 12, 31));
    EXPECT_EQ(e.W<QComboBox>("edDIREITO_USO")->currentText(), "Pode ser executado por qualquer usuário");
    // Samples have no password, so the field stays empty and no question is asked.
    EXPECT_EQ(e.Texto("edSENHA"), "");
    Conferir_Abas(e, r.Consultas);
    EXPECT_EQ(e.wTela->Parametros(), r.Parametros);
    // Loading a tested definition shows it tested and unchanged, also once the SQL colours are drawn.
    QApplication::processEvents();
    EXPECT_EQ(e.wTela->Estado_Teste(), "Ok");
    EXPECT_EQ(e.wTela->Tag_Gravar(), 0);
    // Loading a sample shows no dialog at all.
    EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty());
    // With nothing changed, cancel closes the editor without a question.
    e.wTela->btCancelarClick();
    EXPECT_FALSE(e.wTela->Editor_Visivel());
  }
}

// Stored archives the editor meets: what the tabs and the grid show, and the warning, if any.
struct TCaso_Carga {
  // Case name, used for the instance name and by PrintTo in failure output.
  const char *wNome;
  // Column values passed to Linha for stored row 7.
  QList<TColuna_Valor> wTrocas;
  // Tabs expected after the load; an empty list expects no tab at all.
  QList<TConsultas> wAbas;
  // The one alert expected during the load, or empty for none.
  QString wAviso;
  // Expected number of rows in the parameter grid.
  int wParametros;
  // Whether a template is expected, which also decides whether the template save button is
  // enabled.
  bool wTemplate;
};
void PrintTo(const TCaso_Carga &c, std::ostream *os) { *os << c.wNome; }

// Builds an archive from the entries; a failure is recorded without stopping the case, which then
// gets an empty array in the column.
QByteArray Zip(const QList<TEntrada_Zip> &wEntradas) {
  const auto z = Gravar_Zip(wEntradas);
  EXPECT_TRUE(z.Ok());
  return z.Ok() ? *z : QByteArray();
}

// Cases that pass only csQUERYS expect the first sample's parameter count n and a template; the
// cases that replace all three archives expect neither.
QList<TCaso_Carga> Casos_Carga() {
  const TRelatorio_Teste &r = Relatorios_Teste().at(0);
  // Three queries with differing flags and references; the first command uses CR LF, which
  // Conferir_Abas strips from the expectation.
  QList<TConsultas> wTres = {{"Clientes", "Todos", "SELECT *\r\nFROM KZ4.TST_CLIENTES", true, false, "=A2"},
                             {"Notas", "", "SELECT 1", false, true, "=Plan2!B5"},
                             {"Itens", "Itens da nota", "", true, true, ""}};
  // Written with the program's own archive writer, so this case is a round trip through writer and
  // loader.
  const auto q = Gravar_Arquivo_Consultas(wTres);
  // An archive with a count of 1 but no M_000 or L_000 entry; the expected tab shows the flag
  // values the loader falls back to.
  const QByteArray wSem_Modo =
      Zip({{"Consultas", "1"}, {"C_000", "Vendas"}, {"D_000", ""}, {"Q_000", "SELECT 2"}, {"R_000", "=C3"}});
  // Lowercase values in M_000 and L_000 are expected to load as the same flag values as missing
  // entries.
  const QByteArray wModo_Estranho = Zip({{"Consultas", "1"}, {"C_000", "V"}, {"M_000", "c"}, {"L_000", "a"}});
  // Only the archive without any count entry gives this alert.
  const QString wSem_Contagem = QStringLiteral("Não foi possível identificar o número de consultas no template");
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  const int n = int(r.Parametros.size());
  // Reading the table: "SemContagem" holds only C_000, so no tab is made and the alert appears;
  // "ContagemNaoNumerica" has "dois" as its count and ends with no tab and no alert; ten bytes of
  // 'x' or a null value in all three archive columns leave no tabs, an empty grid, no template and
  // no alert.
  return {
      {"TresConsultas", {c("csQUERYS", *q)}, wTres, {}, n, true},
      {"SemMeL", {c("csQUERYS", wSem_Modo)}, {{"Vendas", "", "SELECT 2", true, false, "=C3"}}, {}, n, true},
      {"ModoEmMinusculas", {c("csQUERYS", wModo_Estranho)}, {{"V", "", "", true, false, ""}}, {}, n, true},
      {"SemContagem", {c("csQUERYS", Zip({{"C_000", "X"}}))}, {}, wSem_Contagem, n, true},
      {"ContagemNaoNumerica", {c("csQUERYS", Zip({{"Consultas", "dois"}, {"C_000", "X"}}))}, {}, {}, n, true},
      {"ArquivosDeDezBytes",
       {c("csQUERYS", QByteArray(10, 'x')), c("csPARAMETROS", QByteArray(10, 'x')),
        c("csTEMPLATE", QByteArray(10, 'x'))},
       {},
       {},
       0,
       false},
      {"ArquivosNulos",
       {c("csQUERYS", QVariant()), c("csPARAMETROS", QVariant()), c("csTEMPLATE", QVariant())},
       {},
       {},
       0,
       false},
  };
}

class Carga_Editor : public ::testing::TestWithParam<TCaso_Carga> {
 protected:
  TEditor e{false};
};

// Loads stored row 7 built from the case, after a new definition whose grid held one parameter,
// and compares alerts, tabs, grid and template with the case.
TEST_P(Carga_Editor, AbasEGradeDoArquivoGravado) {
  const TCaso_Carga &k = GetParam();
  e.wBase.Inserir(Linha(7, QStringLiteral("Incomum"), k.wTrocas));
  ASSERT_TRUE(e.Abrir_Lista());
  // A definition with parameters first: loading the next one shows only its own.
  e.wTela->btIncluirClick();
  e.wTela->Modelo_Parametros()->Incluir();
  // Adding the parameter set the unsaved flag, so cancel asks; this Yes lets it close.
  e.Servicos().wDialogos.wRespostas = {true};
  e.wTela->btCancelarClick();
  // Fatal: without the load the checks below would read the new definition's state.
  ASSERT_TRUE(e.Alterar(7));
  // The alert list must match exactly, so any extra alert fails the case.
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), k.wAviso.isEmpty() ? QStringList() : QStringList{k.wAviso});
  Conferir_Abas(e, k.wAbas);
  // Only the loaded row's parameters remain; the one added before does not carry over.
  EXPECT_EQ(e.wTela->Parametros().size(), k.wParametros);
  EXPECT_EQ(e.W<QPushButton>("btpSalvar")->isEnabled(), k.wTemplate);
  EXPECT_EQ(e.wTela->Template_Excel_().isEmpty(), !k.wTemplate);
}

// Instance names come from wNome, so each case shows by name in the test list.
INSTANTIATE_TEST_SUITE_P(Arquivos, Carga_Editor, ::testing::ValuesIn(Casos_Carga()),
                         [](const auto &i) { return std::string(i.param.wNome); });

// After a stored definition was open, the new one must show none of it: number 0, one empty tab,
// no parameters, the default validity and group, inactive, no template and no icon, tested and
// unchanged.
TEST_F(Editor, NovaDefinicaoComecaVaziaETestada) {
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  // Loading definition 2 first fills the fields that the new definition must then clear.
  ASSERT_TRUE(e.Alterar(2));
  e.wTela->btCancelarClick();
  e.wTela->btIncluirClick();
  ASSERT_TRUE(e.wTela->Editor_Visivel());
  // Number 0 is a definition not yet stored; the first save gives it a number.
  EXPECT_EQ(e.wTela->wID_Definicao_(), 0);
  EXPECT_EQ(e.wTela->Estado_Teste(), "Ok");
  EXPECT_EQ(e.wTela->Tag_Gravar(), 0);
  ASSERT_EQ(e.wTela->pg_SQLs_()->count(), 1);
  EXPECT_EQ(e.wTela->pg_SQLs_()->tabText(0), "Consulta 1");
  EXPECT_EQ(e.wTela->Consultas(), QList<TConsultas>{TConsultas()});
  EXPECT_TRUE(e.wTela->Parametros().isEmpty());
  EXPECT_EQ(e.W<QDateEdit>("edDATA_INICIAL")->date(), QDate(2000, 1, 1));
  EXPECT_EQ(e.W<QDateEdit>("edDATA_FINAL")->date(), QDate(2100, 12, 31));
  EXPECT_EQ(e.W<QComboBox>("edDIREITO_USO")->currentText(), "Pode ser executado por qualquer usuário");
  // Entry 0 lets anyone run the report and entries 1 to 50 name the groups, so the index equals
  // the group: entry 50 is group 50, 51 entries in all.
  EXPECT_EQ(e.W<QComboBox>("edDIREITO_USO")->count(), 51);
  EXPECT_EQ(e.W<QComboBox>("edDIREITO_USO")->itemText(50), "Usuários do grupo 50");
  EXPECT_TRUE(e.W<QRadioButton>("edINATIVO")->isChecked());
  EXPECT_EQ(e.Texto("edTEMPLATE"), "");
  EXPECT_FALSE(e.W<QPushButton>("btpSalvar")->isEnabled());
  EXPECT_TRUE(e.wTela->Template_Excel_().isEmpty());
  EXPECT_EQ(e.W<QLabel>("edIMAGEM")->text(), "(sem ícone)");
  // Field limits of the page.
  for (const auto &[wNome, wLimite] :
       {std::pair{"edDESCRICAO", 128}, std::pair{"edRESUMO", 256}, std::pair{"edSENHA", 30},
        std::pair{"edSENHA_CONF", 30}, std::pair{"edTEMPLATE", 512}})
    EXPECT_EQ(e.W<QLineEdit>(QString::fromLatin1(wNome))->maxLength(), wLimite) << wNome;
  // Limits of the controls on the first query tab.
  const TkvDefinicao::TControles_Aba a = e.wTela->Aba(0);
  EXPECT_EQ(a.edConsulta->maxLength(), 30);
  EXPECT_EQ(a.edReferencia->maxLength(), 250);
  EXPECT_EQ(a.edDescricao_Consulta->maxLength(), 128);
  // Script buttons only on the queries page.
  QTabWidget *p = e.W<QTabWidget>("pg_Template");
  // isVisibleTo answers from the widget tree, so the check works while the editor is not shown:
  // the button bar must be visible only while page 1 of pg_Template is current.
  EXPECT_FALSE(e.W<QWidget>("LayBotoes")->isVisibleTo(e.wTela.get()));
  p->setCurrentIndex(1);
  EXPECT_TRUE(e.W<QWidget>("LayBotoes")->isVisibleTo(e.wTela.get()));
  p->setCurrentIndex(2);
  EXPECT_FALSE(e.W<QWidget>("LayBotoes")->isVisibleTo(e.wTela.get()));
}

// Three tabs named in order, then the middle one closed: captions renumber by position while each
// remaining tab keeps its own controls and contents.
TEST_F(Editor, FecharASegundaDeTresAbas) {
  e.wTela->btIncluirClick();
  // Inserting at positions 1 and 2 gives three tabs, whose name fields are then filled with
  // Primeira, Segunda and Terceira.
  e.wTela->pg_SQLsInsertPage(1);
  e.wTela->pg_SQLsInsertPage(2);
  for (int i = 0; i < 3; ++i) e.wTela->Aba(i).edConsulta->setText(QStringList{"Primeira", "Segunda", "Terceira"}[i]);
  ASSERT_EQ(e.wTela->pg_SQLs_()->count(), 3);
  // The state is reset after the inserts, which themselves count as changes, so only the close can
  // set it again.
  e.wTela->Definir_Estado_Teste("Ok");
  e.wTela->Definir_Tag_Gravar(0);
  e.wTela->pg_SQLs_()->setCurrentIndex(0);
  // Emitting the signal runs the same handler a click on the tab's close button would.
  emit e.wTela->pg_SQLs_()->tabCloseRequested(1);
  QTabWidget *t = e.wTela->pg_SQLs_();
  ASSERT_EQ(t->count(), 2);
  EXPECT_EQ(t->tabText(0), "Consulta 1");
  EXPECT_EQ(t->tabText(1), "Consulta 2");
  // With tab 0 current when tab 1 is closed, the expected current tab afterwards is 1, the former
  // third tab.
  EXPECT_EQ(t->currentIndex(), 1);
  // The record of each tab stays with it.
  EXPECT_EQ(e.wTela->Aba(0).edConsulta->text(), "Primeira");
  EXPECT_EQ(e.wTela->Aba(1).edConsulta->text(), "Terceira");
  // wPagina is the page widget itself, so the record follows the page when its position changes.
  EXPECT_EQ(e.wTela->Aba(1).wPagina, t->widget(1));
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);  // removing a query is a change to be saved
  // A tab added later gets its own controls, found through its record.
  e.wTela->pg_SQLsInsertPage(1);
  // Inserting at 1 between the two remaining tabs moves the Terceira tab to position 2 and caption
  // "Consulta 3"; the new tab at 1 starts with an empty name.
  EXPECT_EQ(t->tabText(2), "Consulta 3");
  EXPECT_EQ(e.wTela->Aba(2).edConsulta->text(), "Terceira");
  EXPECT_EQ(e.wTela->Aba(1).edConsulta->text(), "");
  // The new control's object name begins with its position, 1.
  EXPECT_TRUE(e.wTela->Aba(1).edConsulta->objectName().startsWith("edConsulta_1_"));
}

// The reference is rewritten when editing ends: trimmed and, for a cell address, prefixed with
// "=". Cases: "  B5 " becomes "=B5" and "Plan1!A1" becomes "=Plan1!A1", while "B" without a row
// and the empty text stay as typed and "=B5" is left alone.
TEST_F(Editor, ReferenciaAoSairDoCampo) {
  e.wTela->btIncluirClick();
  QLineEdit *r = e.wTela->Aba(0).edReferencia;
  for (const auto &[wDigitado, wFica] : {std::pair{"B5", "=B5"}, std::pair{"  B5 ", "=B5"}, std::pair{"=B5", "=B5"},
                                         std::pair{"B", "B"}, std::pair{"", ""}, std::pair{"Plan1!A1", "=Plan1!A1"}}) {
    r->setText(QString::fromLatin1(wDigitado));
    e.wTela->Definir_Estado_Teste("Ok");
    // setText does not emit editingFinished, so the signal is emitted here to run the rewrite.
    emit r->editingFinished();
    EXPECT_EQ(r->text(), QString::fromLatin1(wFica)) << wDigitado;
  }
  // The last rewrite is what Consultas() reads back for the tab.
  EXPECT_EQ(e.wTela->Consultas().at(0).Referencia, "=Plan1!A1");
}

// Every change sets the unsaved flag; changes to queries, parameters or the template also make the
// definition untested.
TEST_F(Editor, AlteracoesMarcamOEstado) {
  // Each case resets the state to tested and unchanged, runs one change and expects the unsaved
  // flag set; only the cases with wTestar true must also set the state to "Testar". The last case
  // is a template open with no file chosen, which also counts as a change.
  e.wTela->btIncluirClick();
  struct {
    const char *wNome;
    std::function<void()> wAlterar;
    bool wTestar;
  } wCasos[] = {
      {"nome", [&] { e.W<QLineEdit>("edDESCRICAO")->setText("x"); }, false},
      {"senha", [&] { e.W<QLineEdit>("edSENHA")->setText("x"); }, false},
      {"data", [&] { e.W<QDateEdit>("edDATA_FINAL")->setDate(QDate(2030, 1, 1)); }, false},
      {"grupo", [&] { e.W<QComboBox>("edDIREITO_USO")->setCurrentIndex(3); }, false},
      {"ativo", [&] { e.W<QRadioButton>("edAtivo")->setChecked(true); }, false},
      {"instrucoes", [&] { e.W<QPlainTextEdit>("edCOMENTARIOS")->insertPlainText("x"); }, false},
      {"descricao da consulta", [&] { e.wTela->Aba(0).edDescricao_Consulta->setText("x"); }, false},
      {"nome da consulta", [&] { e.wTela->Aba(0).edConsulta->setText("x"); }, true},
      {"sql colado", [&] { e.wTela->Aba(0).edSQL->insertPlainText("SELECT 1"); }, true},
      {"colunas", [&] { e.wTela->Aba(0).edColuna->setChecked(true); }, true},
      {"eliminar", [&] { e.wTela->Aba(0).edEliminar->setChecked(true); }, true},
      {"parametro incluido", [&] { e.wTela->Modelo_Parametros()->Incluir(); }, true},
      {"parametro alterado",
       [&] {
         auto *m = e.wTela->Modelo_Parametros();
         m->setData(m->index(0, TModelo_Parametros::cNome), "P", Qt::EditRole);
       },
       true},
      {"parametro excluido", [&] { e.wTela->Modelo_Parametros()->removeRows(0, 1); }, true},
      {"aba incluida", [&] { e.wTela->pg_SQLsInsertPage(1); }, true},
      {"modelo cancelado", [&] { e.wTela->btpAbrirClick(); }, true},
  };
  // The cases run in order on one definition: "parametro alterado" edits row 0, which exists only
  // because "parametro incluido" added it, and "parametro excluido" removes that row again, so
  // reordering breaks them.
  for (const auto &c : wCasos) {
    e.wTela->Definir_Estado_Teste("Ok");
    e.wTela->Definir_Tag_Gravar(0);
    c.wAlterar();
    // Streaming the case name identifies the failing change.
    EXPECT_EQ(e.wTela->Tag_Gravar(), 1) << c.wNome;
    EXPECT_EQ(e.wTela->Estado_Teste(), c.wTestar ? "Testar" : "Ok") << c.wNome;
  }
}

// The grid's cells: the type list fTipos with the captions of the types, memo cells, field widths.
TEST_F(Editor, GradeEditaTiposEMemos) {
  // Exercises the delegate on one new row: the type combo, a memo cell, the name width, an unknown
  // type and the headers.
  e.wTela->btIncluirClick();
  TModelo_Parametros *m = e.wTela->Modelo_Parametros();
  QTableView *g = e.W<QTableView>("gdParametros");
  // A delegate of its own, with the grid's viewport as parent for its editors; its writes go
  // through the same model the editor reads.
  TDelegado_Parametros d;
  const int r = m->Incluir();
  // Incluir returns the new row; the first row's sequence is 1.
  EXPECT_EQ(m->data(m->index(r, TModelo_Parametros::cSequencia), Qt::DisplayRole).toInt(), 1);
  const QModelIndex t = m->index(r, TModelo_Parametros::cTipo);
  QWidget *w = d.createEditor(g->viewport(), {}, t);
  auto *c = qobject_cast<QComboBox *>(w);
  ASSERT_NE(c, nullptr);
  // The type editor is a combo named fTipos with the seven captions in this order.
  EXPECT_EQ(c->objectName(), "fTipos");
  QStringList wTipos;
  for (int i = 0; i < c->count(); ++i) wTipos << c->itemText(i);
  EXPECT_EQ(wTipos, (QStringList{"Texto", "Data", "Inteiro", "Numérico", "Caixa de seleção", "Opção de seleção",
                                 "De uma tabela"}));
  d.setEditorData(c, t);
  // Index 5, "Opção de seleção", is stored as wTipo_Lista and makes the definition untested.
  c->setCurrentIndex(5);
  e.wTela->Definir_Estado_Teste("Ok");
  d.setModelData(c, m, t);
  EXPECT_EQ(e.wTela->Parametros()[r].Tipo, wTipo_Lista);
  EXPECT_EQ(m->data(t, Qt::DisplayRole).toString(), "Opção de seleção");
  EXPECT_EQ(e.wTela->Estado_Teste(), "Testar");
  // The editors are made outside any view's editing, so the test deletes each one itself.
  delete w;
  const QModelIndex v = m->index(r, TModelo_Parametros::cValores_Lista);
  w = d.createEditor(g->viewport(), {}, v);
  // The list values column opens a multi-line editor, and the newline between Sim and Não is kept
  // in the stored value.
  auto *p = qobject_cast<QPlainTextEdit *>(w);
  ASSERT_NE(p, nullptr);
  p->setPlainText("Sim\nNão");
  d.setModelData(p, m, v);
  EXPECT_EQ(e.wTela->Parametros()[r].Valores_Lista, "Sim\nNão");
  delete w;
  // Texts are cut to their field widths.
  m->setData(m->index(r, TModelo_Parametros::cNome), QString(30, u'N'), Qt::EditRole);
  // A 30-character name is cut to the field width of 20.
  EXPECT_EQ(e.wTela->Parametros()[r].Nome.size(), 20);
  // A type outside the list (an imported 9) shows as its number and stays until changed.
  m->setData(t, 9, Qt::EditRole);
  // An imported type 9 has no caption, so the cell displays "9" and the combo opened on it shows
  // "9" as current text, leaving the value as it was.
  EXPECT_EQ(m->data(t, Qt::DisplayRole).toString(), "9");
  c = qobject_cast<QComboBox *>(d.createEditor(g->viewport(), {}, t));
  d.setEditorData(c, t);
  EXPECT_EQ(c->currentText(), "9");
  delete c;
  // The headers carry the titles of the parameter table.
  EXPECT_EQ(m->headerData(TModelo_Parametros::cValores_Lista, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Opções possívels");
  EXPECT_EQ(m->headerData(TModelo_Parametros::cConsulta, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Válido para a consulta");
}

// The protection password: asked once per load, compared after decryption.
struct TCaso_Senha {
  const char *wNome;
  // The answer given to the password question: std::nullopt cancels it, an empty QString answers
  // with nothing.
  std::optional<QString> wResposta;
  // Whether Alterar is expected to open the protected definition.
  bool wAbre;
  // Alerts expected during that attempt.
  QStringList wAlertas;
};
void PrintTo(const TCaso_Senha &c, std::ostream *os) { *os << c.wNome; }

class Senha_Editor : public ::testing::TestWithParam<TCaso_Senha> {
 protected:
  TEditor e{false};
};

// Row 1 has no password and row 2 stores "Sésamo 1" encrypted; opening row 1 first shows that no
// question is asked without a password and leaves a number for a refused load to keep.
TEST_P(Senha_Editor, SoAbreComASenhaCerta) {
  const TCaso_Senha &k = GetParam();
  // Encrypted with the editor's own cipher so the load can decrypt and compare it.
  const auto s = e.wCifra.Encrypt(QStringLiteral("Sésamo 1"));
  ASSERT_TRUE(s.Ok());
  e.wBase.Inserir(Linha(1, QStringLiteral("Aberto"), {}));
  e.wBase.Inserir(Linha(2, QStringLiteral("Protegido"), {{QStringLiteral("csSENHA"), *s}}));
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(1));
  EXPECT_TRUE(e.wPerguntas.isEmpty());  // no password, no question
  e.wTela->btCancelarClick();
  // wSenhas queues the answers the password question will get, one per question.
  e.wSenhas = {k.wResposta};
  EXPECT_EQ(e.Alterar(2), k.wAbre);
  // Exactly one question per load, whatever the answer.
  EXPECT_EQ(e.wPerguntas, QStringList{"Este relatório está protegido|Senha definida no relatório:"});
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), k.wAlertas);
  EXPECT_EQ(e.wTela->wID_Definicao_(), k.wAbre ? 2 : 1);  // a refused load keeps the number
  if (k.wAbre) {
    // An accepted load fills both password fields with the decrypted text, shown masked.
    EXPECT_EQ(e.Texto("edSENHA"), "Sésamo 1");
    EXPECT_EQ(e.Texto("edSENHA_CONF"), "Sésamo 1");
    EXPECT_EQ(e.W<QLineEdit>("edSENHA")->echoMode(), QLineEdit::Password);
  }
}

// A lowercase first letter alone is refused with the alert, so the comparison respects case; an
// empty answer and a cancelled question refuse the load without any alert.
INSTANTIATE_TEST_SUITE_P(
    Respostas, Senha_Editor,
    ::testing::Values(TCaso_Senha{"Certa", QStringLiteral("Sésamo 1"), true, {}},
                      TCaso_Senha{"Errada", QStringLiteral("sésamo 1"), false, {"A senha informada não está correta"}},
                      TCaso_Senha{"Vazia", QString(), false, {}}, TCaso_Senha{"Cancelada", std::nullopt, false, {}}),
    [](const auto &i) { return std::string(i.param.wNome); });

TEST_F(Editor, DefinicaoInexistenteAvisa) {
  e.wBase.Inserir(Linha(1, QStringLiteral("A"), {}));
  ASSERT_TRUE(e.Abrir_Lista());
  // Number 99 is not stored: the load returns false with the alert.
  EXPECT_FALSE(e.wTela->Carrega_Consulta(99));
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta), QStringList{"Não foi possível abrir a consulta selecionada"});
  // An unreadable template stops the load with its reason.
  e.wBase.Inserir(Linha(2, QStringLiteral("B"), {{QStringLiteral("csTEMPLATE"), QByteArray(40, 'x')}}));
  // Forty bytes of 'x' as template stop the load with the reading error, while the ten-byte junk
  // of the Carga_Editor cases loaded with no template and no message.
  EXPECT_FALSE(e.wTela->Carrega_Consulta(2));
  // Exactly one error, whose text starts with the fixed prefix followed by the reader's own
  // reason.
  ASSERT_EQ(e.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_TRUE(
      e.Textos(TTipo_Dialogo::Erro)[0].startsWith("Ocorreu o erro abaixo durante a leitura do template:\r\n\r\n"));
  EXPECT_FALSE(e.wTela->Editor_Visivel());
}

// Under a short date with two-digit years the validity still shows and keeps its four digits.
TEST(Editor_Regional, DatasComQuatroDigitosEmQualquerFormato) {
  // A month-first regional with a two-digit year in the short format and a point as decimal
  // separator. The validity field widens the year to four digits, so 31 December 2100 shows as
  // "12/31/2100" rather than "12/31/00".
  TRegional r = TRegional::Pt_BR();
  r.wOrdem_Data = TOrdem_Data::MDA;
  r.wFormato_Data_Curta = QStringLiteral("M/d/yy");
  r.wSeparador_Decimal = QLatin1Char('.');
  Definir_Regional(r);
  TEditor e(false);
  e.wTela->btIncluirClick();
  QDateEdit *f = e.W<QDateEdit>("edDATA_FINAL");
  EXPECT_EQ(f->displayFormat(), "M/d/yyyy");
  EXPECT_EQ(f->text(), "12/31/2100");
  EXPECT_EQ(f->date(), QDate(2100, 12, 31));
  // Definir_Regional sets a shared setting, so Pt_BR is set back for the tests that follow.
  Definir_Regional(TRegional::Pt_BR());
}

// Pictures of the three pages of the editor holding a sample report.
TEST_F(Editor, CapturasDasPaginas) {
  // Shows definition 2 and saves a PNG of each of the three pages, in the folder named by the
  // capture environment variable or else the system temporary folder.
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(2));
  // Shown so the captures hold what a user would see; each image must have the window's size.
  e.wTela->show();
  const QString wPasta =
      qEnvironmentVariableIsEmpty("QUADRIVO_CAPTURAS") ? QDir::tempPath() : qEnvironmentVariable("QUADRIVO_CAPTURAS");
  QTabWidget *p = e.W<QTabWidget>("pg_Template");
  for (int n = 0; n < 3; ++n) {
    p->setCurrentIndex(n);
    // Processing events after the page switch lets the new page lay out and paint before grab.
    QApplication::processEvents();
    const QImage i = e.wTela->grab().toImage();
    // Files are named editor_pagina_0.png to editor_pagina_2.png and replace those of earlier
    // runs.
    EXPECT_TRUE(i.save(wPasta + QStringLiteral("/editor_pagina_%1.png").arg(n)));
    EXPECT_EQ(i.size(), e.wTela->size());
  }
}

}  // namespace

// The validity typed over the whole field, as a user does after selecting it, in either date order.
TEST(Editor_Regional, ValidadeDigitadaSobreOCampo) {
  // The validity typed as a user does: Ctrl+A selects the whole field, the date is typed and Tab
  // leaves it. In pt-BR "04/07/2025" is 4 July; month first, "7/4/2025" is the same day, and
  // "11/25/2031" checks a two-digit month.
  TRegional wUS = TRegional::Pt_BR();
  wUS.wOrdem_Data = TOrdem_Data::MDA;
  wUS.wFormato_Data_Curta = QStringLiteral("M/d/yy");
  wUS.wSeparador_Decimal = QLatin1Char('.');
  struct TCaso {
    const char *wNome;
    TRegional wRegional;
    QString wDigitado;
    QDate wData;
  };
  const std::vector<TCaso> wCasos = {
      {"pt-BR", TRegional::Pt_BR(), QStringLiteral("04/07/2025"), QDate(2025, 7, 4)},
      {"en-US, one-digit month", wUS, QStringLiteral("7/4/2025"), QDate(2025, 7, 4)},
      {"en-US, two-digit month", wUS, QStringLiteral("11/25/2031"), QDate(2031, 11, 25)},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    Definir_Regional(c.wRegional);
    // A fresh editor per regional, built after Definir_Regional.
    TEditor e(false);
    e.wTela->btIncluirClick();
    QDateEdit *f = e.W<QDateEdit>("edDATA_INICIAL");
    f->setFocus();
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f, c.wDigitado);
    QTest::keyClick(f, Qt::Key_Tab);
    // The field's text is printed on failure to show how the keys were taken.
    EXPECT_EQ(f->date(), c.wData) << f->text().toStdString();
  }
  // Set back to Pt_BR for the tests that follow.
  Definir_Regional(TRegional::Pt_BR());
}

// Tab and Shift+Tab in the grid's memo cells move to the next and the previous cell, with the text
// typed kept, as in every other cell; no tab character is typed.
TEST(Editor_Grade, TabNasCelulasDeListaMudaDeCelula) {
  Definir_Regional(TRegional::Pt_BR());
  TEditor e(false);
  e.wTela->btIncluirClick();
  e.wTela->show();
  // The parameters page, 2, is made current with the editor shown so the grid opens its editors in
  // place.
  e.W<QTabWidget>("pg_Template")->setCurrentIndex(2);
  QApplication::processEvents();
  TModelo_Parametros *m = e.wTela->Modelo_Parametros();
  QTableView *g = e.W<QTableView>("gdParametros");
  const int r = m->Incluir();
  const QModelIndex v = m->index(r, TModelo_Parametros::cValores_Lista);
  g->setCurrentIndex(v);
  // Editing the list values cell opens its memo editor, which indexWidget then returns.
  g->edit(v);
  auto *wMemo = qobject_cast<QPlainTextEdit *>(g->indexWidget(v));
  ASSERT_NE(wMemo, nullptr);
  QTest::keyClicks(wMemo, "Sim");
  // Return adds a line inside the memo instead of closing the editor.
  QTest::keyClick(wMemo, Qt::Key_Return);
  QTest::keyClicks(wMemo, "Talvez");
  // Tab commits "Sim\nTalvez" and moves to the next column, cResultado_Lista, whose memo editor
  // then opens.
  QTest::keyClick(wMemo, Qt::Key_Tab);
  EXPECT_EQ(e.wTela->Parametros()[r].Valores_Lista, "Sim\nTalvez");
  EXPECT_EQ(g->currentIndex().column(), int(TModelo_Parametros::cResultado_Lista));
  auto *wRetorno = qobject_cast<QPlainTextEdit *>(g->indexWidget(g->currentIndex()));
  ASSERT_NE(wRetorno, nullptr);
  QTest::keyClicks(wRetorno, "S");
  // Shift+Tab commits "S" and moves back to cValores_Lista.
  QTest::keyClick(wRetorno, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(e.wTela->Parametros()[r].Resultado_Lista, "S");
  EXPECT_EQ(g->currentIndex().column(), int(TModelo_Parametros::cValores_Lista));
  // Neither value holds a tab character, so the keys moved between cells rather than typing.
  EXPECT_FALSE(e.wTela->Parametros()[r].Valores_Lista.contains(u'\t'));
  EXPECT_FALSE(e.wTela->Parametros()[r].Resultado_Lista.contains(u'\t'));
}

// The template and script save dialogs open in the documents folder when there is one, else in the
// home folder, with no folder's name proposed as the file name.
TEST(Editor_Regional, DialogosPropoemPastaENaoONomeDela) {
  // Real file dialogs under a temporary home folder: without a Documents folder they open in the
  // home folder, and once one is made, in it; the file name field stays empty in both.
  Definir_Regional(TRegional::Pt_BR());
  QTemporaryDir wCasa_Teste;
  // TCasa_Temporaria makes the temporary folder the home folder for the scope of the test.
  const teste::TCasa_Temporaria wCasa(wCasa_Teste.path());
  TEditor e(false);
  e.wTela->btIncluirClick();
  // Clearing both hooks makes the editor open an actual QFileDialog, which the timer below
  // inspects.
  e.wTela->wDialogo_Salvar = nullptr;
  e.wTela->wDialogo_Abrir = nullptr;
  e.W<QTabWidget>("pg_Template")->setCurrentIndex(1);
  for (bool wDocumentos : {false, true}) {
    if (wDocumentos) {
      ASSERT_TRUE(QDir(wCasa_Teste.path()).mkpath("Documents"));
    }
    const QString wEsperada = wDocumentos ? wCasa_Teste.filePath("Documents") : QDir(wCasa_Teste.path()).absolutePath();
    for (const char *wComando : {"btSave", "btOpen"}) {
      SCOPED_TRACE(std::string(wComando) + (wDocumentos ? " com Documents" : " sem Documents"));
      // wNome_Visto starts as "?" so a dialog that was never seen fails the empty-name check
      // instead of passing it.
      QString wPasta_Vista, wNome_Visto = "?";
      QTimer wEspera;
      // The dialog runs its own event loop and blocks the click call, so a 20 ms timer polls for
      // it as the active modal widget, records its folder and file name, and rejects it.
      QObject::connect(&wEspera, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d) return;
        wPasta_Vista = d->directory().absolutePath();
        // fileNameEdit is the object name of the file name field in Qt's own dialog; if it is not
        // found, "?" stays.
        if (auto *n = d->findChild<QLineEdit *>("fileNameEdit")) wNome_Visto = n->text();
        d->reject();
      });
      wEspera.start(20);
      if (QString(wComando) == "btSave")
        e.wTela->btSaveClick();
      else
        e.wTela->btOpenClick();
      wEspera.stop();
      EXPECT_EQ(wPasta_Vista, wEsperada);
      EXPECT_EQ(wNome_Visto, QString());
    }
  }
  // Every dialog was rejected, so no file may exist in the home folder.
  EXPECT_TRUE(QDir(wCasa_Teste.path()).entryList(QDir::Files).isEmpty());
}

namespace {

// The validity dates typed in full: a day no calendar has is refused at the save with the date message
// and nothing is stored; a real day typed (a leap day over a common year's date) is the one stored.
TEST(Editor_Regional, ValidadeImpossivelRecusadaAoSalvar) {
  Definir_Regional(TRegional::Pt_BR());
  TEditor e(false);
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(1));
  e.wTela->show();
  // Waiting until the window is exposed lets the date fields take keyboard focus.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(e.wTela.get()));
  // Types a full date over a field as a user does, leaves it with Tab and returns the field.
  const auto Digitar = [&](const char *wCampo, const char *wTexto) {
    auto *d = e.W<QDateEdit>(QString::fromLatin1(wCampo));
    d->setFocus();
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d, QString::fromLatin1(wTexto));
    QTest::keyClick(d, Qt::Key_Tab);
    return d;
  };
  // The stored version before the attempts; a refused save must leave it unchanged.
  const int wVersao = Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csVERSAO;
  for (const auto &[wCampo, wNome] :
       {std::pair{"edDATA_INICIAL", "\"Válida do dia\""}, {"edDATA_FINAL", "\"Até o dia\""}}) {
    SCOPED_TRACE(wCampo);
    e.Limpar_Dialogos();
    // 31 February does not exist: the field itself holds 28 February, but the save refuses with
    // the text as typed and the field's caption.
    const QDateEdit *d = Digitar(wCampo, "31/02/2027");
    EXPECT_EQ(d->date(), QDate(2027, 2, 28));  // what the field itself made of it
    e.wTela->btGravarClick();
    EXPECT_EQ(e.Textos(TTipo_Dialogo::Alerta),
              QStringList{Texto_Data_Impossivel(QStringLiteral("31/02/2027"), QString::fromUtf8(wNome))});
    EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
    // Focus returns to the refused field.
    EXPECT_EQ(QApplication::focusWidget(), d);
    EXPECT_EQ(Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1)->csVERSAO, wVersao);
    // A valid date is typed before the next field is tried, so each refusal comes from one field
    // only: the leap day 29/02/2028 for the start and 31/12/2028 for the end.
    Digitar(wCampo, wCampo == std::string("edDATA_INICIAL") ? "29/02/2028" : "31/12/2028");
  }
  EXPECT_EQ(e.W<QDateEdit>("edDATA_INICIAL")->date(), QDate(2028, 2, 29));
  e.Limpar_Dialogos();
  e.wTela->btGravarClick();
  // On failure the number of dialogs shown is printed.
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Informacao), QStringList{cSalvo_Definicao})
      << e.Servicos().wDialogos.wVistos.size();
  const auto d = Ler_Definicao(e.wBase.Fonte(), e.Servicos().wEstado, 1);
  ASSERT_TRUE(d.has_value());
  // Both typed dates are the ones stored.
  EXPECT_EQ(d->csDATA_INICIAL.date(), QDate(2028, 2, 29));
  EXPECT_EQ(d->csDATA_FINAL.date(), QDate(2028, 12, 31));
}

}  // namespace
