// The runner screen: the three sample reports typed into their editors and run on the local test
// database, checked against the same queries run directly; saves under the rights with their log rows
// (PostgreSQL); validation warnings and focus; R01; archive errors; nothing of one report in the next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/kv_Dicionario.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Versao.h"
#include "datas_digitadas.h"
#include "formatos/kv_Zip.h"
#include "relatorio_apoio.h"
#include "reports/kv_Editor_Data.h"
#include "reports/kv_Previsualizador.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"

using namespace teste_relatorio;

namespace {

QPushButton *Botao(TkvRelatorio &t, const char *wNome) {
  return t.findChild<QPushButton *>(QString::fromLatin1(wNome));
}

void Clicar(TkvRelatorio &t, const char *wNome) {
  QPushButton *b = Botao(t, wNome);
  ASSERT_NE(b, nullptr) << wNome;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Types into a field as a user does; a date picker is typed over from its first section, and an empty
// text empties it (Delete).
void Digitar(TkvRelatorio &t, const QString &wCampo, const QString &wTexto) {
  QWidget *e = t.Editor(wCampo);
  ASSERT_NE(e, nullptr) << wCampo.toStdString();
  if (auto *l = qobject_cast<QLineEdit *>(e)) l->clear();
  e->setFocus();
  if (auto *d = qobject_cast<QDateEdit *>(e)) {
    d->setSelectedSection(d->sectionAt(0));
    if (wTexto.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  }
  QTest::keyClicks(e, wTexto);
}

// The date a date picker holds; invalid when it is empty or the field is no date picker.
QDate Data_Editor(TkvRelatorio &t, const QString &wCampo) {
  auto *d = qobject_cast<TEditor_Data *>(t.Editor(wCampo));
  return d ? d->Data() : QDate();
}

// A date as typed into the runner's date fields, and as the report writes it in a text.
QString Data(QDate d) { return teste::Data_Digitada(d); }
QString Data_Curta(QDate d) { return d.toString(Regional().wFormato_Data_Curta); }

bool Preparar(TAmbiente &a, const TPartes &p, int wID = -1) {
  a.wTela->show();
  a.wTela->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(a.wTela.get()));
  const bool r = a.wTela->Prepara_Tela(p.wTemplate, p.wQuerys, p.wParametros, p.wComentarios, wID);
  QApplication::processEvents();  // the new editors are shown by the event loop
  return r;
}

double Serial(const wb::TPasta_Trabalho &w, const QVariant &v) {
  const QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : Ler_Data_Hora(v.toString());
  return w.Serial_Data(d);
}

// Saves the result through btPDFClick and btXLSClick as wBase.PDF and wBase.XLSx, then reads them
// back with independent readers: every value openpyxl finds on each sheet of the workbook is the
// value of that cell in the result, and the PDF has as many pages as the preview.
void Salvar_E_Conferir(TAmbiente &a, const QString &wBase) {
  a.wArquivos_Escolhidos << wBase << wBase;
  a.wTela->btPDFClick();
  a.wTela->btXLSClick();
  ASSERT_TRUE(QFileInfo::exists(wBase + ".PDF"));
  ASSERT_TRUE(QFileInfo::exists(wBase + ".XLSx"));
  const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar("/usr/bin/python3",
                            {"-c",
                             "import openpyxl, sys, datetime\n"
                             "w = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                             "for i, s in enumerate(w.worksheets):\n"
                             "  for r in s.iter_rows():\n"
                             "    for c in r:\n"
                             "      v = c.value\n"
                             "      if v is None: continue\n"
                             "      if isinstance(v, datetime.datetime): v = (v - datetime.datetime(1899, 12, 30))"
                             ".total_seconds() / 86400\n"
                             "      k = 'b' if isinstance(v, bool) else 'n' if isinstance(v, (int, float)) else 's'\n"
                             "      print(i, c.row, c.column, k, repr(v) if k != 's' else v.replace('\\n', ' '), "
                             "sep='\\t')\n",
                             wBase + ".XLSx"},
                            &wSaida),
            0)
      << wSaida.toStdString();
  int wCelulas = 0;
  for (const QString &l : QString::fromUtf8(wSaida).split('\n', Qt::SkipEmptyParts)) {
    const QStringList x = l.split('\t');
    ASSERT_EQ(x.size(), 5) << l.toStdString();
    const QVariant v = Celula(w, x[0].toInt(), x[1].toUInt(), x[2].toUInt());
    if (x[3] == "n")
      EXPECT_NEAR(v.toDouble(), x[4].toDouble(), 1e-6) << l.toStdString();
    else if (x[3] == "b")
      EXPECT_EQ(v.toBool(), x[4] == "True") << l.toStdString();
    else
      EXPECT_EQ(v.toString().replace('\n', ' '), x[4]) << l.toStdString();
    ++wCelulas;
  }
  EXPECT_GT(wCelulas, 10);
  QByteArray wInfo;
  ASSERT_EQ(teste::Executar("pdfinfo", {wBase + ".PDF"}, &wInfo), 0) << wInfo.toStdString();
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(wInfo);
  ASSERT_TRUE(m.hasMatch()) << wInfo.toStdString();
  EXPECT_EQ(m.captured(1).toInt(), a.wTela->Previsualizador()->Quantidade_Paginas());
}

// Pins the regional settings when the fixture is made: the runner takes them when it is built, so a
// pin in SetUp, after the screen, left it on the system's (month first under en_US) and the test on pt-BR.
struct TRegional_Fixo {
  TRegional_Fixo() { Definir_Regional(TRegional::Pt_BR()); }
};

class Relatorio : public ::testing::Test {
 protected:
  TRegional_Fixo wRegional;  // before the screen
  TAmbiente a;
  QTemporaryDir wPasta;
};

}  // namespace

TEST_F(Relatorio, CustoDeProdutos) {
  const TRelatorio_Teste &r = Relatorios_Teste()[0];
  ASSERT_TRUE(Preparar(a, Partes(r)));
  EXPECT_EQ(a.wTela->Pagina(), 0);
  ASSERT_EQ(a.wTela->wDados_Grid_().size(), 2);
  auto *c = qobject_cast<QComboBox *>(a.wTela->Editor("Campo_0"));
  ASSERT_NE(c, nullptr);
  const auto wProdutos = Executar(a.wDados.vt_Banco, "SELECT codPROD FROM KZ4_PRODUTOS ORDER BY DESCRICAO");
  ASSERT_EQ(c->count(), wProdutos.size());
  EXPECT_EQ(c->currentIndex(), -1);
  // Mandatory and empty: a warning, the focus on the field, nothing run.
  Clicar(*a.wTela, "btExecutar");
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta),
            QStringList{"Você precisa selecionar um valor para o parâmetro \"Código do produto\""});
  EXPECT_EQ(QApplication::focusWidget(), c)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "null") << " "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
  EXPECT_EQ(a.wTela->Resultado(), nullptr);
  const QString wCodigo = wProdutos[3][0].toString();
  c->setFocus();
  QTest::keyClicks(c, wCodigo);
  ASSERT_EQ(c->currentText(), wCodigo);
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr) << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(a.wTela->Pagina(), 1);
  EXPECT_FALSE(Botao(*a.wTela, "btParam_Next")->isHidden());
  const auto e = Executar(a.wDados.vt_Banco,
                          "SELECT codPROD, DESCRICAO, cstMP, cstPS, cstSP, cstMP + cstPS + cstSP FROM KZ4_PRODUTOS "
                          "WHERE codPROD = :C",
                          {wCodigo});
  ASSERT_EQ(e.size(), 1);
  const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
  EXPECT_EQ(Celula(w, 0, 5, 3).toString(), e[0][0].toString());
  EXPECT_EQ(Celula(w, 0, 6, 3).toString(), e[0][1].toString());
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Celula(w, 0, 9 + i, 3).toDouble(), e[0][2 + i].toDouble());
  EXPECT_NEAR(Celula(w, 0, 14, 3).toDouble(), e[0][5].toDouble(), 1e-9);
  EXPECT_NEAR(Celula(w, 0, 12, 3).toDouble(), e[0][5].toDouble(), 1e-9);  // the template's SUM, evaluated
  EXPECT_GT(a.wTela->Previsualizador()->Quantidade_Paginas(), 0);
  Salvar_E_Conferir(a, wPasta.filePath("custo"));
  // A second run over the same preparation fills the template as it was, not the first result.
  const QString wOutro = wProdutos[5][0].toString();
  Clicar(*a.wTela, "btConsulta_Back");
  c->setCurrentIndex(c->findText(wOutro));
  ASSERT_EQ(c->currentText(), wOutro);
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr) << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(Celula(*a.wTela->Resultado(), 0, 5, 3).toString(), wOutro);
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro), QStringList{});
}

TEST_F(Relatorio, ProdutosPorCliente) {
  const TRelatorio_Teste &r = Relatorios_Teste()[1];
  ASSERT_TRUE(Preparar(a, Partes(r)));
  ASSERT_EQ(a.wTela->wDados_Grid_().size(), 6);
  // Initial values: D.DIA-D030 and D.DIA.
  const QDate h = QDate::currentDate();
  EXPECT_EQ(Data_Editor(*a.wTela, "Campo_1"), h.addDays(-30));
  EXPECT_EQ(Data_Editor(*a.wTela, "Campo_2"), h);
  const QDate i = h.addDays(-20), f = h.addDays(-5);
  Digitar(*a.wTela, "Campo_1", Data(i));
  Digitar(*a.wTela, "Campo_2", Data(f));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr) << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
  const QString wDe = Data_Curta(i), wAte = Data_Curta(f);
  EXPECT_EQ(Celula(w, 0, 2, 2).toString(), "Período de " + wDe + " a " + wAte);
  // Every product (no code given), each followed by its sales in the period.
  const auto p = Executar(a.wDados.vt_Banco, "SELECT codPROD, DESCRICAO FROM KZ4_PRODUTOS ORDER BY DESCRICAO");
  const auto v = Executar(a.wDados.vt_Banco, Linhas_Texto(r.Consultas[1].Comandos).join("\r\n"),
                          {QDateTime(i, {}), QDateTime(f, {})}, {"dtINICIAL", "dtFINAL"});
  QStringList wEsperado, wObtido;
  for (const auto &x : p) {
    wEsperado << "P " + x[0].toString() + " " + x[1].toString();
    for (const auto &y : v)
      if (y[0] == x[0])
        wEsperado << QStringLiteral("V %1 %2 %3 %4")
                         .arg(y[1].toInt())
                         .arg(y[2].toString())
                         .arg(y[3].toDouble())
                         .arg(y[4].toDouble(), 0, 'f', 4);
  }
  const wb::TPlanilha &s = w.Planilha(0);
  for (uint32_t l = 5; l <= s.Ultima_Linha(); ++l) {
    const QVariant b = Celula(w, 0, l, 2), c = Celula(w, 0, l, 3);
    if (b.typeId() == QMetaType::Double)
      wObtido << QStringLiteral("V %1 %2 %3 %4")
                     .arg(b.toInt())
                     .arg(c.toString())
                     .arg(Celula(w, 0, l, 4).toDouble())
                     .arg(Celula(w, 0, l, 5).toDouble(), 0, 'f', 4);
    else if (b.typeId() == QMetaType::QString && b.toString() != "Cliente" && c.typeId() == QMetaType::QString)
      wObtido << "P " + b.toString() + " " + c.toString();
  }
  EXPECT_EQ(wObtido, wEsperado);
  EXPECT_GT(v.size(), 3);
  Salvar_E_Conferir(a, wPasta.filePath("vendas"));
}

TEST_F(Relatorio, ResumoDiarioEDuasExecucoes) {
  const TRelatorio_Teste &r = Relatorios_Teste()[2];
  ASSERT_TRUE(Preparar(a, Partes(r)));
  EXPECT_TRUE(a.wTela->findChild<QWidget *>("csCOMENTARIOS")->isVisible());
  const QDate h = QDate::currentDate();
  for (int k : {10, 4}) {
    const QDate i = h.addDays(-k), f = h.addDays(-1);
    Digitar(*a.wTela, "Campo_0", Data(i));
    Digitar(*a.wTela, "Campo_1", Data(f));
    EXPECT_TRUE(Botao(*a.wTela, "btParam_Next")->isHidden());
    Clicar(*a.wTela, "btExecutar");
    ASSERT_NE(a.wTela->Resultado(), nullptr);
    const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
    const auto e = Executar(a.wDados.vt_Banco, Linhas_Texto(r.Consultas[0].Comandos).join("\r\n"),
                            {QDateTime(i, {}), QDateTime(f, {})}, {"dtINICIAL", "dtFINAL"});
    ASSERT_GT(e.size(), 1);
    double wTotal = 0;
    for (int j = 0; j < e.size(); ++j) {
      EXPECT_DOUBLE_EQ(Celula(w, 0, 5 + j, 2).toDouble(), Serial(w, e[j][0])) << j;
      EXPECT_NEAR(Celula(w, 0, 5 + j, 3).toDouble(), e[j][1].toDouble(), 1e-9) << j;
      wTotal += e[j][1].toDouble();
    }
    // The band's last row is eliminated: the total follows the records at once, from this run alone.
    EXPECT_EQ(Celula(w, 0, 5 + e.size(), 2).toString(), "Total do período");
    EXPECT_NEAR(Celula(w, 0, 5 + e.size(), 3).toDouble(), wTotal, 1e-6);
    // Back to the parameters and forward to the same result without a new run.
    const wb::TPasta_Trabalho *wAntes = a.wTela->Resultado();
    Clicar(*a.wTela, "btConsulta_Back");
    EXPECT_EQ(a.wTela->Pagina(), 0);
    Clicar(*a.wTela, "btParam_Next");
    EXPECT_EQ(a.wTela->Pagina(), 1);
    EXPECT_EQ(a.wTela->Resultado(), wAntes);
    Salvar_E_Conferir(a, wPasta.filePath(QStringLiteral("resumo_%1").arg(k)));
    Clicar(*a.wTela, "btConsulta_Back");
  }
}

TEST_F(Relatorio, ValidacaoNaTelaFocaOCampo) {
  TParametro_Relatorio n;
  n.Sequencia = 1, n.Nome = "N", n.Descricao = "Quantidade", n.Tipo = 2, n.Minimo = "1", n.Maximo = "10";
  TParametro_Relatorio d;
  d.Sequencia = 2, d.Nome = "D", d.Descricao = "Dia", d.Tipo = 1, d.Maximo = "2023/01/15";
  TParametro_Relatorio t;
  t.Sequencia = 3, t.Nome = "T", t.Descricao = "Nome", t.Tipo = 0, t.Tamanho = 5, t.Obrig = true;
  TParametro_Relatorio c;
  c.Sequencia = 4, c.Nome = "C", c.Descricao = "Ativo", c.Tipo = 4, c.Valor_Inicial = "verdadeiro";
  TParametro_Relatorio l;
  l.Sequencia = 5, l.Nome = "L", l.Descricao = "Opção", l.Tipo = 5, l.Valores_Lista = "Sim\r\nNão",
  l.Resultado_Lista = "S\r\nN", l.Valor_Inicial = "N";
  TConsultas q{"Q", {}, "SELECT :N N, :T T, :C C, :L L", true, false, "=$3:$3"};
  // The template names Titulo and Q.N/Q.T only.
  TParametro_Relatorio ti;
  ti.Sequencia = 6, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, {n, d, t, c, l, ti})));
  EXPECT_TRUE(qobject_cast<QCheckBox *>(a.wTela->Editor("Campo_3"))->isChecked());
  EXPECT_EQ(qobject_cast<QComboBox *>(a.wTela->Editor("Campo_4"))->currentText(), "Não");
  EXPECT_EQ(qobject_cast<QLineEdit *>(a.wTela->Editor("Campo_2"))->maxLength(), 5);
  struct TPasso {
    const char *wCampo;
    QString wTexto;
    QString wAviso;  // empty: passes
  };
  const QList<TPasso> wPassos = {
      {"Campo_0", "0", "O parâmetro \"Quantidade\" deve ser maior ou igual a 1"},
      {"Campo_0", "11", "O parâmetro \"Quantidade\" deve ser menor ou igual a 10"},
      {"Campo_0", "10", "Você deve informar um valor para o parâmetro \"Nome\""},
      {"Campo_1", teste::Data_Digitada("16/01/2023"), "O parâmetro \"Dia\" deve ser menor ou igual a 15/01/2023"},
      // The picker holds only real dates; emptied, the optional date passes its upper limit.
      {"Campo_1", "", "Você deve informar um valor para o parâmetro \"Nome\""},
      {"Campo_1", teste::Data_Digitada("15/01/2023"), "Você deve informar um valor para o parâmetro \"Nome\""},
      {"Campo_2", "abcdefgh", {}},
  };
  for (const TPasso &p : wPassos) {
    a.wServicos.wDialogos.wVistos.clear();
    Digitar(*a.wTela, p.wCampo, p.wTexto);
    Clicar(*a.wTela, "btExecutar");
    const QStringList wAvisos = a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta);
    if (p.wAviso.isEmpty()) {
      EXPECT_TRUE(wAvisos.isEmpty()) << wAvisos.join("|").toStdString();
      continue;
    }
    EXPECT_EQ(wAvisos, QStringList{p.wAviso}) << p.wCampo;
    EXPECT_EQ(a.wTela->Resultado(), nullptr);
    const QString wFoco = p.wAviso.contains("Nome") ? "Campo_2" : p.wCampo;
    EXPECT_EQ(QApplication::focusWidget(), a.wTela->Editor(wFoco)) << p.wCampo;
  }
  ASSERT_NE(a.wTela->Resultado(), nullptr) << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
  EXPECT_EQ(Celula(w, 0, 3, 1).toDouble(), 10);
  EXPECT_EQ(Celula(w, 0, 3, 2).toString(), "abcde");  // cut to Tamanho
}

// A query that fails on a later run of the same report: R01, the parameter page stays, btParam_Next
// and the test state as they were, the previous result untouched (nothing half-filled replaces it).
TEST_F(Relatorio, R01DeixaOResultadoAnterior) {
  TConsultas q{"Q", {}, "SELECT nNF N, :Titulo T FROM KZ4.KZ4_NOTAS", true, false, "=$3:$3"};
  TParametro_Relatorio ti;
  ti.Sequencia = 1, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Tamanho = 20;
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, {ti})));
  int wTestes_Ok = 0;
  a.wTela->wAo_Teste_Ok = [&] { ++wTestes_Ok; };
  a.wTela->Definir_Tag_Teste(1);
  Digitar(*a.wTela, "Campo_0", "primeiro");
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  EXPECT_EQ(wTestes_Ok, 1);
  const wb::TPasta_Trabalho *wAntes = a.wTela->Resultado();
  const QVariant wTitulo = Celula(*wAntes, 0, 1, 1);
  a.wDados.vt_Banco.Executar_Script("DROP TABLE KZ4.KZ4_NOTAS");
  struct TCaso {
    const char *wNome;
    bool wEditar;  // an edited value hides btParam_Next before the run
  };
  int wEsperados_Ok = 1;  // btParam_Next of a test run marks the test "Ok" again
  for (const TCaso &c : {TCaso{"sem editar", false}, TCaso{"editando", true}}) {
    a.wServicos.wDialogos.wVistos.clear();
    Clicar(*a.wTela, "btConsulta_Back");
    if (c.wEditar) Digitar(*a.wTela, "Campo_0", "segundo");
    const bool wProximo = !Botao(*a.wTela, "btParam_Next")->isHidden();
    EXPECT_EQ(wProximo, !c.wEditar) << c.wNome;
    Clicar(*a.wTela, "btExecutar");
    const QStringList wErros = a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
    ASSERT_EQ(wErros.size(), 1) << c.wNome;
    EXPECT_TRUE(wErros[0].startsWith("Ocorreu o erro abaixo durante o processamento (R01):\r\n")) << c.wNome;
    EXPECT_EQ(a.wTela->Pagina(), 0) << c.wNome;
    EXPECT_EQ(!Botao(*a.wTela, "btParam_Next")->isHidden(), wProximo) << c.wNome;
    EXPECT_EQ(wTestes_Ok, wEsperados_Ok) << c.wNome;
    EXPECT_TRUE(Botao(*a.wTela, "btExecutar")->isEnabled()) << c.wNome;
    ASSERT_EQ(a.wTela->Resultado(), wAntes) << c.wNome;
    EXPECT_EQ(Celula(*wAntes, 0, 1, 1), wTitulo) << c.wNome;
    if (wProximo) {
      Clicar(*a.wTela, "btParam_Next");  // the last good result, again
      EXPECT_EQ(a.wTela->Pagina(), 1);
      ++wEsperados_Ok;
    }
  }
  // A report whose first run fails has no result, and nothing is offered for saving.
  TConsultas ruim{"Q", {}, "SELECT * FROM TABELA_INEXISTENTE", true, false, "=$3:$3"};
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {ruim}, {ti})));
  EXPECT_EQ(a.wTela->Resultado(), nullptr);  // nothing of the previous report survives
  Digitar(*a.wTela, "Campo_0", "terceiro");
  Clicar(*a.wTela, "btExecutar");
  EXPECT_EQ(a.wTela->Resultado(), nullptr);
  EXPECT_EQ(a.wTela->Pagina(), 0);
  a.wArquivos_Escolhidos << wPasta.filePath("x") << wPasta.filePath("x");
  a.wTela->btXLSClick();
  a.wTela->btPDFClick();
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath("x.XLSx")));
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath("x.PDF")));
}

TEST_F(Relatorio, ArquivosIlegiveisParamComSeuCodigo) {
  const TPartes p = Partes(Relatorios_Teste()[2]);
  ASSERT_TRUE(Preparar(a, p));
  struct TCaso {
    const char *wNome;
    TPartes wPartes;
  };
  TPartes t = p, q = p, r = p, s = p;
  t.wTemplate = "isto não é uma planilha";
  q.wQuerys = "PK\x03\x04 quebrado";
  r.wParametros = "PK\x05\x06 quebrado";
  s.wQuerys = *Gravar_Zip({{"C_000", "Q"}});  // no "Consultas"
  for (const TCaso &c :
       {TCaso{"template", t}, TCaso{"consultas", q}, TCaso{"parametros", r}, TCaso{"sem contagem", s}}) {
    a.wServicos.wDialogos.wVistos.clear();
    EXPECT_FALSE(a.wTela->Prepara_Tela(c.wPartes.wTemplate, c.wPartes.wQuerys, c.wPartes.wParametros,
                                       c.wPartes.wComentarios, -1))
        << c.wNome;
    const QStringList e = a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
    ASSERT_EQ(e.size(), 1) << c.wNome;
    EXPECT_TRUE(e[0].startsWith("Ocorreu o erro abaixo durante inicialização da consulta (R02):\r\n")) << c.wNome;
    EXPECT_TRUE(a.wTela->wConsultas_().isEmpty()) << c.wNome;
    EXPECT_TRUE(a.wTela->wDados_Grid_().isEmpty()) << c.wNome;
    EXPECT_EQ(a.wTela->Resultado(), nullptr) << c.wNome;
    EXPECT_EQ(a.wTela->Editor("Campo_0"), nullptr) << c.wNome;
  }
  // An empty template: false and no message.
  a.wServicos.wDialogos.wVistos.clear();
  EXPECT_FALSE(a.wTela->Prepara_Tela({}, p.wQuerys, p.wParametros, p.wComentarios, -1));
  EXPECT_TRUE(a.wServicos.wDialogos.wVistos.isEmpty());
}

// The later stages of the preparation, each with its own message: too many parameters (R03); a lookup
// list that cannot open while its initial value must be found in it (R04, then R05). Nothing is run
// and nothing of the previous report stays.
TEST_F(Relatorio, EtapasDaPreparacaoComSeusCodigos) {
  const QString R03 = "Ocorreu o erro abaixo durante a preparação dos parâmetros (R03):\r\n",
                R04 = "Ocorreu o erro abaixo durante a incialização dos parâmetros (R04):\r\n",
                R05 = "Ocorreu o erro abaixo durante a obtenção dos dados da consulta (R05):\r\n";
  TConsultas q{"Q", {}, "SELECT :P0 N", true, false, "=$3:$3"};
  QList<TParametro_Relatorio> wMuitos;
  for (int i = 0; i < 1001; ++i) {
    TParametro_Relatorio p;
    p.Sequencia = i + 1, p.Nome = QStringLiteral("P%1").arg(i), p.Descricao = p.Nome, p.Tamanho = 5;
    wMuitos << p;
  }
  TParametro_Relatorio t;
  t.Sequencia = 1, t.Nome = "P0", t.Descricao = "Texto", t.Tamanho = 5;
  TParametro_Relatorio l = t;
  l.Sequencia = 2, l.Nome = "L", l.Descricao = "Cliente", l.Tipo = 6, l.Valor_Inicial = "<",
  l.Valores_Lista = "SELECT NOME FROM KZ4.TABELA_INEXISTENTE";
  TParametro_Relatorio u = t;
  u.Sequencia = 3, u.Nome = "U", u.Descricao = "Último";
  struct TCaso {
    const char *wNome;
    TPartes wPartes;
    QStringList wInicios;
    QString wTrecho;  // in the last message
  };
  const QByteArray x = Fixture("quatro_folhas.xlsx");
  for (const TCaso &c : {TCaso{"1001 parâmetros", Partes(x, {q}, wMuitos), {R03}, "1001 parâmetros"},
                         TCaso{"lista sem consulta", Partes(x, {q}, {t, l, u}), {R04, R05}, "\"Cliente\""}}) {
    ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
    a.wServicos.wDialogos.wVistos.clear();
    EXPECT_FALSE(a.wTela->Prepara_Tela(c.wPartes.wTemplate, c.wPartes.wQuerys, c.wPartes.wParametros,
                                       c.wPartes.wComentarios, -1))
        << c.wNome;
    const QStringList e = a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro);
    ASSERT_EQ(e.size(), c.wInicios.size()) << c.wNome << " " << e.join("|").toStdString();
    for (int i = 0; i < e.size(); ++i) EXPECT_TRUE(e[i].startsWith(c.wInicios[i])) << c.wNome << " " << i;
    EXPECT_TRUE(e.last().contains(c.wTrecho)) << e.last().toStdString();
    EXPECT_TRUE(a.wTela->wConsultas_().isEmpty()) << c.wNome;
    EXPECT_TRUE(a.wTela->wDados_Grid_().isEmpty()) << c.wNome;
    EXPECT_EQ(a.wTela->Editor("Campo_0"), nullptr) << c.wNome;
    a.wTela->btExecutarClick();
    EXPECT_EQ(a.wTela->Resultado(), nullptr) << c.wNome;
  }
  // The same list without an initial value: a plain text editor, no message.
  l.Valor_Inicial.clear();
  a.wServicos.wDialogos.wVistos.clear();
  ASSERT_TRUE(Preparar(a, Partes(x, {q}, {t, l, u})));
  EXPECT_TRUE(a.wServicos.wDialogos.wVistos.isEmpty());
  EXPECT_NE(qobject_cast<QLineEdit *>(a.wTela->Editor("Campo_1")), nullptr);
  EXPECT_NE(a.wTela->Editor("Campo_2"), nullptr);
}

TEST_F(Relatorio, SemParametrosRodaDeImediato) {
  TConsultas q{"Q", {}, "SELECT 5 N, 'cinco' T", true, false, "=$3:$3"};
  auto p = Partes(Fixture("quatro_folhas.xlsx"), {q}, {});
  p.wComentarios = "\r\n\r\n";  // line breaks only: no instructions
  // The template names <#Titulo>, which no parameter gives: the run fails with R01 on the result page.
  ASSERT_TRUE(Preparar(a, p));
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
  EXPECT_FALSE(a.wTela->Pagina_Parametros_Visivel());
  EXPECT_EQ(a.wTela->Pagina(), 1);
  Clicar(*a.wTela, "btConsulta_Back");
  EXPECT_EQ(a.wSaidas, 1);
}

TEST_F(Relatorio, ZoomDoPrevisualizador) {
  auto *v = a.wTela->Previsualizador();
  for (int i = 0; i < 8; ++i) a.wTela->btZoomInClick();
  EXPECT_DOUBLE_EQ(v->Zoom(), 1.8);
  a.wTela->btZoomInClick();
  EXPECT_DOUBLE_EQ(v->Zoom(), 1.8);
  a.wTela->bt100Click();
  for (int i = 0; i < 9; ++i) a.wTela->btZoomOutClick();
  EXPECT_DOUBLE_EQ(v->Zoom(), 0.1);
  a.wTela->btZoomOutClick();
  EXPECT_DOUBLE_EQ(v->Zoom(), 0.1);
  a.wTela->btToWidthClick();
  EXPECT_EQ(v->Ajuste(), TAjuste::Largura);
  a.wTela->bt100Click();
  EXPECT_DOUBLE_EQ(v->Zoom(), 1.0);
  // Steps of exactly a tenth from a fitted zoom, not rounded to the tenths.
  v->Definir_Zoom(0.73);
  a.wTela->btZoomInClick();
  EXPECT_NEAR(v->Zoom(), 0.83, 1e-12);
  a.wTela->btZoomOutClick();
  a.wTela->btZoomOutClick();
  EXPECT_NEAR(v->Zoom(), 0.63, 1e-12);
  // The next report opens at 100 %, whatever the last one was left at.
  a.wTela->btZoomInClick();
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
  EXPECT_DOUBLE_EQ(v->Zoom(), 1.0);
}

// Dates of the built-in short format and the time of "&T" follow the user's settings.
TEST(Relatorio_Regional, DataCurtaEHoraDoUsuario) {
  struct TCaso {
    const char *nome;
    TOrdem_Data wOrdem;
    const char *wData, *wHora, *wData_Esperada, *wHora_Esperada;
  };
  const TCaso wCasos[] = {
      {"pt-BR", TOrdem_Data::DMA, "dd/MM/yyyy", "HH:mm:ss", "05/03/2026", "06:07"},
      {"en-US", TOrdem_Data::MDA, "M/d/yyyy", "h:mm:ss AP", "3/5/2026", "6:07 AM"},
      {"sem zeros", TOrdem_Data::DMA, "d/M/yyyy", "H:mm:ss", "5/3/2026", "6:07"},
      {"ano primeiro", TOrdem_Data::AMD, "yyyy-MM-dd", "HH:mm:ss", "2026/03/05", "06:07"},
  };
  // 2026-03-05 06:07 as a spreadsheet serial.
  const double wSerial = 46086 + (6 * 60 + 7) / 1440.0;
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.nome);
    TRegional r;
    r.wOrdem_Data = c.wOrdem;
    r.wFormato_Data_Curta = QString::fromUtf8(c.wData);
    r.wFormato_Hora = QString::fromUtf8(c.wHora);
    const wb::render::TOpcoes_Render o = Opcoes_Render(r);
    const auto v = wb::render::TValor_Formato::De_Numero(wSerial);
    EXPECT_EQ(wb::render::TFormato_Numero(o.Regional.Data_Curta).Formatar(v, o.Regional).Texto,
              QString::fromUtf8(c.wData_Esperada));
    EXPECT_EQ(wb::render::TFormato_Numero(o.Regional.Hora_Curta).Formatar(v, o.Regional).Texto,
              QString::fromUtf8(c.wHora_Esperada));
  }
}

TEST_F(Relatorio, BotoesDeSalvarPorDireito) {
  struct TCaso {
    const char *wDireitos;
    bool wPdf, wXls;
  };
  for (const TCaso &c : {TCaso{"RPT.AD-", true, true}, TCaso{"350.CX-", false, true}, TCaso{"350.CP-", true, false},
                         TCaso{"350.CH-", false, false}}) {
    a.wServicos.wEstado.wDireitos = QString::fromLatin1(c.wDireitos);
    ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
    EXPECT_EQ(!Botao(*a.wTela, "btPDF")->isHidden(), c.wPdf) << c.wDireitos;
    EXPECT_EQ(!Botao(*a.wTela, "btXLS")->isHidden(), c.wXls) << c.wDireitos;
  }
}

TEST_F(Relatorio, SalvarPdfEPlanilha) {
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  // relatorio.pdf is written as relatorio.PDF; relatorio.xls as relatorio.XLSx.
  a.wArquivos_Escolhidos << wPasta.filePath("relatorio.pdf") << wPasta.filePath("relatorio.xls");
  a.wTela->btPDFClick();
  a.wTela->btXLSClick();
  const QString wPdf = wPasta.filePath("relatorio.PDF"), wXls = wPasta.filePath("relatorio.XLSx");
  ASSERT_TRUE(QFileInfo::exists(wPdf));
  ASSERT_TRUE(QFileInfo::exists(wXls));
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Informacao),
            (QStringList{"Consulta salva com sucesso.\r\n\r\nNome do arquivo gerado:\r\n\r\n" + wPdf,
                         "Consulta salva com sucesso.\r\n\r\nNome do arquivo gerado:\r\n\r\n" + wXls}));
  QByteArray wSaida;
  ASSERT_EQ(teste::Executar("/usr/bin/python3",
                            {"-c",
                             "import openpyxl,sys; w=openpyxl.load_workbook(sys.argv[1]); s=w.worksheets[0]; "
                             "print(w.sheetnames, [c.value for c in s['B']])",
                             wXls},
                            &wSaida),
            0)
      << wSaida.toStdString();
  EXPECT_TRUE(wSaida.contains("Total do per")) << wSaida.toStdString();
  QFile f(wPdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
  // An existing file: the user is asked; No leaves it as it was, Yes replaces it.
  const qint64 wTamanho = QFileInfo(wXls).size();
  QFile x(wXls);
  ASSERT_TRUE(x.open(QIODevice::WriteOnly));
  x.write("antigo");
  x.close();
  a.wServicos.wDialogos.wVistos.clear();
  a.wArquivos_Escolhidos << wXls;
  a.wServicos.wDialogos.wRespostas = {false};
  a.wTela->btXLSClick();
  EXPECT_EQ(QFileInfo(wXls).size(), 6);
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_TRUE(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Informacao).isEmpty());
  a.wArquivos_Escolhidos << wXls;
  a.wServicos.wDialogos.wRespostas = {true};
  a.wTela->btXLSClick();
  EXPECT_EQ(QFileInfo(wXls).size(), wTamanho);
  // A cancelled dialog does nothing; a user without the right saves nothing even by the handler.
  a.wServicos.wDialogos.wVistos.clear();
  a.wTela->btPDFClick();
  EXPECT_TRUE(a.wServicos.wDialogos.wVistos.isEmpty());
  a.wServicos.wEstado.wDireitos = "350.CH-";
  a.wArquivos_Escolhidos << wPasta.filePath("sem_direito");
  a.wTela->btPDFClick();
  a.wTela->btXLSClick();
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath("sem_direito.PDF")));
  EXPECT_FALSE(QFileInfo::exists(wPasta.filePath("sem_direito.XLSx")));
}

// A schema of its own on the PostgreSQL server, with the program's tables and the sample tables, a
// user logged in on the direct connection and a runner over it.
class RelatorioPostgreSQL : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    Definir_Regional(TRegional::Pt_BR());
    auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
    ASSERT_TRUE(p);
    d.un_Corvantine.Configurar(*p);
    d.un_Corvantine.Conectar();
    wSchema = QStringLiteral("rel_%1").arg(QCoreApplication::applicationPid());
    q = QSqlQuery(d.un_Corvantine.Banco());
    ASSERT_TRUE(q.exec("CREATE SCHEMA " + wSchema));
    wCriado = true;
    for (const QString &c : Script_Criacao(TSistema_BD::PostgreSQL, wSchema).split(";\n", Qt::SkipEmptyParts)) {
      if (!c.trimmed().isEmpty()) {
        ASSERT_TRUE(q.exec(c)) << c.toStdString();
      }
    }
    ASSERT_TRUE(q.exec("SET search_path TO " + wSchema));
    s.wEstado.wModo_UniDAC = true;
    s.wEstado.wSchema = wSchema;
    s.wEstado.wDireitos = "350.CP-350.CX-";
    s.wEstado.wID_Usuario = 7;
    ASSERT_TRUE(q.exec("INSERT INTO KZ4_NOTAS VALUES (1, CURRENT_DATE - 2, 1, 10.5), (2, CURRENT_DATE - 1, 1, 4.25)"));
    t = std::make_unique<TkvRelatorio>(s, d);
    t->wDialogo_Salvar = [this](const QString &, const QString &, const QString &) {
      return wNomes.isEmpty() ? QString() : wNomes.takeFirst();
    };
  }
  void TearDown() override {
    t.reset();
    if (wCriado) QSqlQuery(d.un_Corvantine.Banco()).exec("DROP SCHEMA " + wSchema + " CASCADE");
  }
  // Prepares the daily summary under the report id and runs it from five days ago.
  void Rodar_Resumo(int wID) {
    const TPartes x = Partes(Relatorios_Teste()[2]);
    ASSERT_TRUE(t->Prepara_Tela(x.wTemplate, x.wQuerys, x.wParametros, x.wComentarios, wID));
    qobject_cast<TEditor_Data *>(t->Editor("Campo_0"))->Definir_Data(QDate::currentDate().addDays(-5));
    t->btExecutarClick();
    ASSERT_NE(t->Resultado(), nullptr);
  }
  QStringList Linhas(const QString &wSQL) {
    QStringList r;
    EXPECT_TRUE(q.exec(wSQL)) << wSQL.toStdString();
    while (q.next()) {
      QStringList l;
      for (int i = 0; i < q.record().count(); ++i) l << q.value(i).toString();
      r << l.join("|");
    }
    return r;
  }
  TServicos_Teste s;
  TDados d{s.wEstado};
  QSqlQuery q;
  QString wSchema;
  bool wCriado = false;
  std::unique_ptr<TkvRelatorio> t;
  QTemporaryDir wPasta;
  QStringList wNomes;
};

TEST_F(RelatorioPostgreSQL, LogDasGravacoes) {
  wNomes = QStringList{wPasta.filePath("r"), wPasta.filePath("r")};
  Rodar_Resumo(-1);
  EXPECT_NEAR(Celula(*t->Resultado(), 0, 7, 3).toDouble(), 14.75, 1e-9);
  t->btPDFClick();
  t->btXLSClick();
  EXPECT_EQ(Linhas("SELECT lgOPERACAO, lgDESCRICAO, lgHISTORICO, usID_USUARIO FROM KZ4_LOGS ORDER BY lgDESCRICAO"),
            (QStringList{"R|Exportar relatório em PDF|Destino: " + wPasta.filePath("r.PDF") + "|7",
                         "R|Exportar relatório em XLS|Destino: " + wPasta.filePath("r.XLSx") + "|7"}));
}

TEST_F(RelatorioPostgreSQL, ContadorDeExecucoes) {
  ASSERT_TRUE(
      q.exec("INSERT INTO KZ4_REPORTS (csID, csDESCRICAO, csQTDE_EXEC) VALUES (41, 'Resumo', 0), "
             "(42, 'Outro', 5)"));
  const QDateTime wAntes = QDateTime::currentDateTime().addSecs(-60);
  // Two successful runs of report 41: counted twice, with the moment and a log row each.
  Rodar_Resumo(41);
  t->btExecutarClick();
  EXPECT_TRUE(s.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty())
      << s.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(Linhas("SELECT csID, csQTDE_EXEC FROM KZ4_REPORTS ORDER BY csID"), (QStringList{"41|2", "42|5"}));
  ASSERT_TRUE(q.exec("SELECT csDATA_EXECUCAO FROM KZ4_REPORTS WHERE csID = 41") && q.next());
  EXPECT_GE(q.value(0).toDateTime(), wAntes);
  EXPECT_EQ(Linhas("SELECT lgOPERACAO, lgDESCRICAO, usID_USUARIO FROM KZ4_LOGS"),
            (QStringList{"R|Execução relatório (ID:41)|7", "R|Execução relatório (ID:41)|7"}));
  // Not counted: the id -1 of the callers, a user whose runs are not logged, a failed run.
  struct TCaso {
    const char *wNome;
    int wID;
    QString wDireitos;
  };
  for (const TCaso &c : {TCaso{"sem id", -1, "350.CP-"}, TCaso{"RPT.RO-", 41, "350.CP-RPT.RO-"}}) {
    s.wEstado.wDireitos = c.wDireitos;
    Rodar_Resumo(c.wID);
    EXPECT_EQ(Linhas("SELECT csQTDE_EXEC FROM KZ4_REPORTS WHERE csID = 41"), QStringList{"2"}) << c.wNome;
  }
  s.wEstado.wDireitos = "350.CP-";
  ASSERT_TRUE(q.exec("DROP TABLE KZ4_NOTAS"));
  const TPartes x = Partes(Relatorios_Teste()[2]);
  ASSERT_TRUE(t->Prepara_Tela(x.wTemplate, x.wQuerys, x.wParametros, x.wComentarios, 41));
  t->btExecutarClick();
  EXPECT_EQ(Linhas("SELECT csQTDE_EXEC FROM KZ4_REPORTS WHERE csID = 41"), QStringList{"2"});
  // A report that is no longer there: the run's error, and no log row claims a count.
  ASSERT_TRUE(
      q.exec("CREATE TABLE KZ4_NOTAS (nNF INTEGER, dtNF TIMESTAMP, codCLIENTE INTEGER, vlrTOTAL DECIMAL(12,2))"));
  s.wDialogos.wVistos.clear();
  Rodar_Resumo(99);
  const QStringList e = s.wDialogos.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(e.size(), 1);
  EXPECT_TRUE(e[0].startsWith("Ocorreu o erro abaixo durante o processamento (R01):\r\n")) << e[0].toStdString();
  EXPECT_EQ(t->Pagina(), 1);  // the report itself was produced
  EXPECT_EQ(Linhas("SELECT count(*) FROM KZ4_LOGS"), QStringList{"2"});
}

TEST_F(Relatorio, ContadorNaoContaNoBancoDeTestes) {
  a.wDados.vt_Banco.Executar_Script(
      "CREATE TABLE KZ4.KZ4_REPORTS (csID INTEGER, csQTDE_EXEC INTEGER, csDATA_EXECUCAO DATETIME);\n"
      "INSERT INTO KZ4.KZ4_REPORTS VALUES (3, 0, NULL)");
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2]), 3));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  EXPECT_TRUE(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).isEmpty());
  EXPECT_EQ(Executar(a.wDados.vt_Banco, "SELECT csQTDE_EXEC, csDATA_EXECUCAO FROM KZ4.KZ4_REPORTS"),
            (QList<QList<QVariant>>{{0, QVariant()}}));
}

TEST_F(Relatorio, Capturas) {
  const QString wDestino = qEnvironmentVariable("QUADRIVO_CAPTURAS");
  if (wDestino.isEmpty()) GTEST_SKIP() << "QUADRIVO_CAPTURAS not set (a folder for the screenshots)";
  QDir().mkpath(wDestino);
  // The icon theme the main window sets at start-up, found where a desktop session finds it (the
  // offscreen platform searches only the resources), on a runner made after it.
  QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
  QIcon::setThemeName(QStringLiteral("Papirus"));
  TAmbiente a;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[i])));
    if (i == 0) {
      auto *c = qobject_cast<QComboBox *>(a.wTela->Editor("Campo_0"));
      c->setCurrentIndex(2);
    }
    QApplication::processEvents();
    a.wTela->grab().save(QStringLiteral("%1/relatorio_%2_parametros.png").arg(wDestino).arg(i + 1));
    Clicar(*a.wTela, "btExecutar");
    QApplication::processEvents();
    a.wTela->grab().save(QStringLiteral("%1/relatorio_%2_resultado.png").arg(wDestino).arg(i + 1));
    // The saved forms of the same result, to be looked at beside the screens.
    const QString wBase = QStringLiteral("%1/relatorio_%2").arg(wDestino).arg(i + 1);
    QFile::remove(wBase + ".PDF");
    QFile::remove(wBase + ".XLSx");
    a.wArquivos_Escolhidos << wBase << wBase;
    a.wTela->btPDFClick();
    a.wTela->btXLSClick();
    EXPECT_TRUE(QFileInfo::exists(wBase + ".PDF") && QFileInfo::exists(wBase + ".XLSx")) << i;
  }
  // Report 2 over a period without sales: its totals read 0.
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[1])));
  const QDate f = QDate::currentDate().addYears(5);
  Digitar(*a.wTela, "Campo_1", Data(f));
  Digitar(*a.wTela, "Campo_2", Data(f.addDays(3)));
  a.wTela->grab().save(wDestino + "/relatorio_2_periodo_vazio_parametros.png");
  Clicar(*a.wTela, "btExecutar");
  QApplication::processEvents();
  a.wTela->grab().save(wDestino + "/relatorio_2_periodo_vazio_resultado.png");
}

namespace {

// Regional settings as a system with that locale gives them.
struct TLocal {
  const char *wNome;
  TOrdem_Data wOrdem;
  QChar wSeparador;
  const char *wData_Curta;
  QChar wDecimal;
};
const TLocal cLocais[] = {
    {"pt_BR", TOrdem_Data::DMA, '/', "dd/MM/yyyy", ','},
    {"en_US", TOrdem_Data::MDA, '/', "M/d/yy", '.'},
    {"de_DE", TOrdem_Data::DMA, '.', "dd.MM.yy", ','},
    {"pt_PT", TOrdem_Data::DMA, '/', "dd/MM/yy", ','},
};
TRegional Regional_De(const TLocal &l) {
  TRegional r;
  r.wOrdem_Data = l.wOrdem;
  r.wSeparador_Data = l.wSeparador;
  r.wFormato_Data_Curta = QString::fromLatin1(l.wData_Curta);
  r.wSeparador_Decimal = l.wDecimal;
  r.wSeparador_Milhar = l.wDecimal == ',' ? QLatin1Char('.') : QLatin1Char(',');
  return r;
}
// A date as a user of that order types it, with four digits of year.
QString Digitada(const TLocal &l, QDate d) {
  const QString s(l.wSeparador);
  switch (l.wOrdem) {
    case TOrdem_Data::MDA:
      return d.toString("MM" + s + "dd" + s + "yyyy");
    case TOrdem_Data::AMD:
      return d.toString("yyyy" + s + "MM" + s + "dd");
    default:
      return d.toString("dd" + s + "MM" + s + "yyyy");
  }
}

class Relatorio_Locais : public ::testing::TestWithParam<TLocal> {
 protected:
  void SetUp() override { Definir_Regional(Regional_De(GetParam())); }
  void TearDown() override { Definir_Regional(TRegional::Pt_BR()); }
};

}  // namespace

// Date parameters are date pickers showing and reading four-digit years under every locale, including
// those whose short date has two (where "12/16/26" read back as 1926); an optional date left empty
// binds the zero date, so "dtNF >= :E" lists every row.
TEST_P(Relatorio_Locais, DatasComQuatroDigitosEDataVazia) {
  TAmbiente a;
  TParametro_Relatorio d;
  const QString s(GetParam().wSeparador);  // the "/" of a stored limit is the regional date separator
  d.Sequencia = 1, d.Nome = "D", d.Descricao = "Dia", d.Tipo = 1, d.Valor_Inicial = "D.DIA",
  d.Maximo = "2100" + s + "01" + s + "01";
  TParametro_Relatorio e;
  e.Sequencia = 2, e.Nome = "E", e.Descricao = "Desde", e.Tipo = 1;
  TConsultas q{"Q",
               {},
               "SELECT CAST(strftime('%Y', :D) AS INTEGER) * 10000 + CAST(strftime('%m%d', :D) AS INTEGER) N, "
               "(SELECT COUNT(*) FROM KZ4.KZ4_NOTAS WHERE dtNF >= :E) T",
               true,
               false,
               "=$3:$3"};
  TParametro_Relatorio ti;
  ti.Sequencia = 3, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, {d, e, ti})));
  auto *wDia = qobject_cast<TEditor_Data *>(a.wTela->Editor("Campo_0"));
  ASSERT_NE(wDia, nullptr);
  const QDate h = QDate::currentDate();
  EXPECT_EQ(wDia->text(), Digitada(GetParam(), h));  // the initial value, four digits of year
  EXPECT_TRUE(qobject_cast<TEditor_Data *>(a.wTela->Editor("Campo_1"))->text().trimmed().isEmpty());
  const QDate wTipo(2026, 12, 16);
  Digitar(*a.wTela, "Campo_0", Digitada(GetParam(), wTipo));
  EXPECT_EQ(Data_Editor(*a.wTela, "Campo_0"), wTipo);
  EXPECT_EQ(wDia->text(), Digitada(GetParam(), wTipo));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr)
      << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString()
      << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta).join("|").toStdString();
  EXPECT_EQ(Celula(*a.wTela->Resultado(), 0, 3, 1).toInt(), 20261216);
  const auto n = Executar(a.wDados.vt_Banco, "SELECT COUNT(*) FROM KZ4.KZ4_NOTAS");
  ASSERT_GT(n[0][0].toInt(), 0);
  EXPECT_EQ(Celula(*a.wTela->Resultado(), 0, 3, 2).toInt(), n[0][0].toInt());
  // Above the upper limit: the warning names the limit with four digits of year too.
  Digitar(*a.wTela, "Campo_0", Digitada(GetParam(), QDate(2100, 1, 2)));
  Clicar(*a.wTela, "btExecutar");
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta),
            QStringList{"O parâmetro \"Dia\" deve ser menor ou igual a 01" + s + "01" + s + "2100"});
}

// The first column of a lookup list as the user sees it: dates in the short date format, numbers
// with the regional decimal separator (not the driver's ISO text and decimal point).
TEST_P(Relatorio_Locais, ListaDeConsultaNaFormaDoUsuario) {
  TAmbiente a;
  TParametro_Relatorio d;
  d.Sequencia = 1, d.Nome = "D", d.Descricao = "Data", d.Tipo = 6,
  d.Valores_Lista = "SELECT DISTINCT dtNF FROM KZ4.KZ4_NOTAS ORDER BY dtNF";
  TParametro_Relatorio v;
  v.Sequencia = 2, v.Nome = "V", v.Descricao = "Valor", v.Tipo = 6,
  v.Valores_Lista = "SELECT 10.5 UNION SELECT 1234.25 UNION SELECT 3";
  TConsultas q{"Q", {}, "SELECT 1 N, :D || ' ' || :V T", true, false, "=$3:$3"};
  TParametro_Relatorio ti;
  ti.Sequencia = 3, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, {d, v, ti})));
  auto *cd = qobject_cast<QComboBox *>(a.wTela->Editor("Campo_0"));
  auto *cv = qobject_cast<QComboBox *>(a.wTela->Editor("Campo_1"));
  ASSERT_TRUE(cd && cv);
  const TRegional r = Regional_De(GetParam());
  QStringList wDatas, wObtidas;
  for (const auto &l : Executar(a.wDados.vt_Banco, d.Valores_Lista))
    wDatas << Ler_Data_Hora(l[0].toString()).date().toString(r.wFormato_Data_Curta);
  for (int i = 0; i < cd->count(); ++i) wObtidas << cd->itemText(i);
  ASSERT_GT(wDatas.size(), 1);
  EXPECT_EQ(wObtidas, wDatas);
  const QString s(GetParam().wDecimal);
  QStringList wValores;
  for (int i = 0; i < cv->count(); ++i) wValores << cv->itemText(i);
  EXPECT_EQ(wValores, (QStringList{"3", "10" + s + "5", "1234" + s + "25"}));
  // The text shown is the text the run hands on.
  cd->setCurrentIndex(0);
  cv->setCurrentIndex(1);
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr) << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(Celula(*a.wTela->Resultado(), 0, 3, 2).toString(), wDatas[0] + " 10" + s + "5");
}

INSTANTIATE_TEST_SUITE_P(Locais, Relatorio_Locais, ::testing::ValuesIn(cLocais),
                         [](const auto &i) { return std::string(i.param.wNome); });

// Validation goes field by field: a field's own checks run before a later field's number is read.
TEST_F(Relatorio, ValidacaoCampoACampo) {
  TParametro_Relatorio i;
  i.Nome = "I", i.Descricao = "Inteiro", i.Tipo = 2, i.Minimo = "5";
  TParametro_Relatorio n;
  n.Nome = "X", n.Descricao = "Número", n.Tipo = 3;
  TConsultas q{"Q", {}, "SELECT :I N, :X T", true, false, "=$3:$3"};
  const QString wLimite = "O parâmetro \"Inteiro\" deve ser maior ou igual a 5";
  const QString wNumero = "O valor informado para o parâmetro \"Número\" não é um número válido";
  struct TCaso {
    const char *wNome;
    bool wInteiro_Primeiro;
    QString wAviso;
  };
  for (const TCaso &c : {TCaso{"inteiro antes", true, wLimite}, TCaso{"número antes", false, wNumero}}) {
    i.Sequencia = c.wInteiro_Primeiro ? 1 : 2;
    n.Sequencia = c.wInteiro_Primeiro ? 2 : 1;
    ASSERT_TRUE(
        Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, c.wInteiro_Primeiro ? QList{i, n} : QList{n, i})));
    a.wServicos.wDialogos.wVistos.clear();
    const char *wCampo_I = c.wInteiro_Primeiro ? "Campo_0" : "Campo_1";
    const char *wCampo_N = c.wInteiro_Primeiro ? "Campo_1" : "Campo_0";
    Digitar(*a.wTela, wCampo_I, "1");
    Digitar(*a.wTela, wCampo_N, "abc");
    Clicar(*a.wTela, "btExecutar");
    EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta), QStringList{c.wAviso}) << c.wNome;
    EXPECT_EQ(QApplication::focusWidget(), a.wTela->Editor(c.wAviso == wLimite ? wCampo_I : wCampo_N)) << c.wNome;
  }
}

// A click on the parameter panel, like an edited value, hides btParam_Next.
TEST_F(Relatorio, CliqueNoPainelApagaOProximo) {
  for (const char *wAlvo : {"gd_DigitaParametros", "lb_Campo_0", "Campo_1"}) {
    ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
    Clicar(*a.wTela, "btExecutar");
    ASSERT_NE(a.wTela->Resultado(), nullptr);
    Clicar(*a.wTela, "btConsulta_Back");
    ASSERT_FALSE(Botao(*a.wTela, "btParam_Next")->isHidden()) << wAlvo;
    QWidget *w = a.wTela->findChild<QWidget *>(QString::fromLatin1(wAlvo));
    ASSERT_NE(w, nullptr) << wAlvo;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(Botao(*a.wTela, "btParam_Next")->isHidden()) << wAlvo;
  }
}

// Each parameter's read-only description line is drawn in the panel's read-only colour, ghost white.
TEST_F(Relatorio, ALinhaDeDescricaoNaCorDeSomenteLeitura) {
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
  auto *d = a.wTela->findChild<QLabel *>(QStringLiteral("lb_Campo_0"));
  ASSERT_NE(d, nullptr);
  const QImage wImagem = d->grab().toImage();
  ASSERT_FALSE(wImagem.isNull());
  EXPECT_EQ(wImagem.pixelColor(1, 1), QColor(0xF8, 0xF8, 0xFF));
}

// The extension of the chosen name is replaced, or appended; a name ending in a dot does not keep it.
TEST_F(Relatorio, NomeDoArquivoComAExtensao) {
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  struct TCaso {
    const char *wEscolhido, *wPdf, *wXls;
  };
  for (const TCaso &c :
       {TCaso{"a.", "a.PDF", "a.XLSx"}, TCaso{"b..", "b.PDF", "b.XLSx"}, TCaso{"c.pdf", "c.PDF", "c.XLSx"},
        TCaso{"d.v2.xls", "d.v2.PDF", "d.v2.XLSx"}, TCaso{"e", "e.PDF", "e.XLSx"}}) {
    a.wArquivos_Escolhidos << wPasta.filePath(c.wEscolhido) << wPasta.filePath(c.wEscolhido);
    a.wTela->btPDFClick();
    a.wTela->btXLSClick();
    EXPECT_TRUE(QFileInfo::exists(wPasta.filePath(c.wPdf))) << c.wEscolhido;
    EXPECT_TRUE(QFileInfo::exists(wPasta.filePath(c.wXls))) << c.wEscolhido;
  }
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files).size(), 10);
  // The PDF names the platform this program was built for, as its version label does.
  QByteArray wInfo;
  ASSERT_EQ(teste::Executar("pdfinfo", {wPasta.filePath("a.PDF")}, &wInfo), 0);
  EXPECT_TRUE(wInfo.contains(("Quadrivo - versão 1.1.15 (" + Plataforma_Compilacao() + ")\n").toUtf8()))
      << wInfo.toStdString();
#if defined(Q_OS_LINUX)
  EXPECT_EQ(Plataforma_Compilacao(), "Linux");
#endif
}

// The save dialog opens in the documents folder when there is one, else in the home folder, with an
// empty name: never a folder's name as the name of the file.
TEST_F(Relatorio, DialogoDeSalvarPropoePastaENomeVazio) {
  ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[2])));
  Clicar(*a.wTela, "btExecutar");
  ASSERT_NE(a.wTela->Resultado(), nullptr);
  a.wTela->wDialogo_Salvar = nullptr;
  // A home of this test's own, put back however the test ends.
  const teste::TCasa_Temporaria wCasa(wPasta.path());
  for (bool wDocumentos : {false, true}) {
    if (wDocumentos) {
      ASSERT_TRUE(QDir(wPasta.path()).mkpath("Documents"));
    }
    QString wPasta_Vista, wNome_Visto = "?";
    QTimer wEspera;
    QObject::connect(&wEspera, &QTimer::timeout, [&] {
      auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      if (!d) return;
      wPasta_Vista = d->directory().absolutePath();
      if (auto *e = d->findChild<QLineEdit *>("fileNameEdit")) wNome_Visto = e->text();
      d->reject();
    });
    wEspera.start(20);
    a.wTela->btPDFClick();
    wEspera.stop();
    EXPECT_EQ(wPasta_Vista, wDocumentos ? wPasta.filePath("Documents") : QDir(wPasta.path()).absolutePath());
    EXPECT_EQ(wNome_Visto, QString()) << wDocumentos;
  }
  EXPECT_TRUE(QDir(wPasta.path()).entryList(QDir::Files).isEmpty());
}

// On a server an empty optional date binds the zero date too: "dtNF >= :E" lists every row.
TEST_F(RelatorioPostgreSQL, DataVaziaListaTodasAsLinhas) {
  TParametro_Relatorio e;
  e.Sequencia = 1, e.Nome = "E", e.Descricao = "Desde", e.Tipo = 1;
  TParametro_Relatorio ti;
  ti.Sequencia = 2, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  TConsultas c{"Q", {}, "SELECT COUNT(*) N, 'x' T FROM KZ4_NOTAS WHERE dtNF >= :E", true, false, "=$3:$3"};
  const TPartes x = Partes(Fixture("quatro_folhas.xlsx"), {c}, {e, ti});
  ASSERT_TRUE(t->Prepara_Tela(x.wTemplate, x.wQuerys, x.wParametros, x.wComentarios, -1));
  t->btExecutarClick();
  ASSERT_NE(t->Resultado(), nullptr) << s.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(Celula(*t->Resultado(), 0, 3, 1).toInt(), 2);
}

// A date range that matches nothing: the totals over the empty bands read 0, in the result, in the
// saved workbook (its formulas recalculated by LibreOffice and read by openpyxl) and in the PDF text;
// no cell anywhere shows a reference error.
TEST_F(Relatorio, TotaisDeUmPeriodoVazioSaoZero) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Preparar(a, Partes(Relatorios_Teste()[n])));
    const QDate f = QDate::currentDate().addYears(5);
    Digitar(*a.wTela, n == 1 ? "Campo_1" : "Campo_0", Data(f));
    Digitar(*a.wTela, n == 1 ? "Campo_2" : "Campo_1", Data(f.addDays(3)));
    Clicar(*a.wTela, "btExecutar");
    ASSERT_NE(a.wTela->Resultado(), nullptr)
        << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
    const wb::TPasta_Trabalho &w = *a.wTela->Resultado();
    const wb::TPlanilha &s = w.Planilha(0);
    QStringList wCelulas;
    int wTotais = 0;
    for (uint32_t l = 1; l <= s.Ultima_Linha(); ++l)
      for (uint32_t c = 1; c <= 8; ++c) {
        const QVariant v = Celula(w, 0, l, c);
        if (v.isValid()) wCelulas << QStringLiteral("%1:%2=%3").arg(l).arg(c).arg(v.toString());
        const wb::TCelula *x = s.Celula(l, c);
        if (x && x->wFormula >= 0) {
          ++wTotais;
          EXPECT_FALSE(s.wFormulas[size_t(x->wFormula)].wTexto.contains("#REF!"))
              << s.wFormulas[size_t(x->wFormula)].wTexto.toStdString();
          EXPECT_EQ(v.toDouble(), 0) << l << " " << c << " " << s.wFormulas[size_t(x->wFormula)].wTexto.toStdString();
        }
      }
    EXPECT_GT(wTotais, 0) << wCelulas.join(" | ").toStdString();
    EXPECT_FALSE(wCelulas.join(" ").contains("#ERR")) << wCelulas.join(" | ").toStdString();
    const QString wBase = wPasta.filePath(QStringLiteral("vazio_%1").arg(n));
    a.wArquivos_Escolhidos << wBase << wBase;
    a.wTela->btPDFClick();
    a.wTela->btXLSClick();
    QByteArray wTexto;
    ASSERT_EQ(teste::Executar("pdftotext", {wBase + ".PDF", "-"}, &wTexto), 0);
    EXPECT_FALSE(wTexto.contains("#REF")) << wTexto.toStdString();
    // LibreOffice opens the workbook, recalculates it and saves it again; openpyxl reads the values.
    QByteArray wSaida;
    ASSERT_EQ(teste::Executar("soffice",
                              {"--headless", "-env:UserInstallation=file://" + wPasta.filePath("lo"), "--convert-to",
                               "xlsx:Calc MS Excel 2007 XML", "--outdir", wPasta.filePath("lo_saida"), wBase + ".XLSx"},
                              &wSaida),
              0)
        << wSaida.toStdString();
    ASSERT_EQ(teste::Executar("/usr/bin/python3",
                              {"-c",
                               "import openpyxl, sys\n"
                               "f = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "v = openpyxl.load_workbook(sys.argv[2], data_only=True).worksheets[0]\n"
                               "for r in f.iter_rows():\n"
                               "  for c in r:\n"
                               "    if isinstance(c.value, str) and c.value.startswith('='):\n"
                               "      print(c.coordinate, c.value, v[c.coordinate].value, sep='\\t')\n",
                               wBase + ".XLSx", wPasta.filePath(QStringLiteral("lo_saida/vazio_%1.xlsx").arg(n))},
                              &wSaida),
              0)
        << wSaida.toStdString();
    const QStringList wFormulas = QString::fromUtf8(wSaida).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(wFormulas.size(), wTotais) << wSaida.toStdString();
    for (const QString &l : wFormulas) {
      const QStringList x = l.split('\t');
      ASSERT_EQ(x.size(), 3) << l.toStdString();
      EXPECT_FALSE(x[1].contains("#REF")) << l.toStdString();
      EXPECT_EQ(x[2], "0") << l.toStdString();
    }
  }
}

namespace {

// A list whose options repeat a caption, and the query that shows the value bound.
TPartes Partes_Lista_Repetida() {
  TParametro_Relatorio l;
  l.Sequencia = 1, l.Nome = "L", l.Descricao = "Ordem", l.Tipo = 5;
  l.Valores_Lista = "Por número\r\nPor número\r\nPor valor", l.Resultado_Lista = "N\r\nX\r\nV";
  TParametro_Relatorio ti;
  ti.Sequencia = 2, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  TConsultas q{"Q", {}, "SELECT CAST(:L AS VARCHAR(10)) N, 'x' T", true, false, "=$3:$3"};
  return Partes(Fixture("quatro_folhas.xlsx"), {q}, {l, ti});
}

}  // namespace

// Options of one caption: the line picked passes the returned line of its own position.
TEST_F(Relatorio, ListaComLegendaRepetidaPassaALinhaEscolhida) {
  const TPartes x = Partes_Lista_Repetida();
  for (int i : {0, 1, 2}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Preparar(a, x));
    qobject_cast<QComboBox *>(a.wTela->Editor("Campo_0"))->setCurrentIndex(i);
    Clicar(*a.wTela, "btExecutar");
    ASSERT_NE(a.wTela->Resultado(), nullptr)
        << a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
    EXPECT_EQ(Celula(*a.wTela->Resultado(), 0, 3, 1).toString(), QStringList({"N", "X", "V"})[i]);
  }
}

TEST_F(RelatorioPostgreSQL, ListaComLegendaRepetidaPassaALinhaEscolhida) {
  const TPartes x = Partes_Lista_Repetida();
  ASSERT_TRUE(t->Prepara_Tela(x.wTemplate, x.wQuerys, x.wParametros, x.wComentarios, -1));
  qobject_cast<QComboBox *>(t->Editor("Campo_0"))->setCurrentIndex(1);
  t->btExecutarClick();
  ASSERT_NE(t->Resultado(), nullptr) << s.wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  EXPECT_EQ(Celula(*t->Resultado(), 0, 3, 1).toString(), "X");
}

// An impossible day typed in full is refused with the date message and the report does not run;
// the picker's own nearest day is not taken for it. A real day typed then runs.
TEST_F(Relatorio, DataImpossivelDigitadaRecusada) {
  TParametro_Relatorio d;
  d.Sequencia = 1, d.Nome = "D", d.Descricao = "Dia", d.Tipo = 1;
  TParametro_Relatorio ti;
  ti.Sequencia = 2, ti.Nome = "Titulo", ti.Descricao = "Título", ti.Valor_Inicial = "x", ti.Tamanho = 10;
  TConsultas q{"Q", {}, "SELECT 1 N, 'x' T", true, false, "=$3:$3"};
  ASSERT_TRUE(Preparar(a, Partes(Fixture("quatro_folhas.xlsx"), {q}, {d, ti})));
  for (const char *wDia : {"31/02/2026", "29/02/2027", "31/04/2026", "31022026"}) {
    const QString wImpossivel = teste::Data_Digitada(QString::fromLatin1(wDia));
    SCOPED_TRACE(wImpossivel.toStdString());
    a.wServicos.wDialogos.wVistos.clear();
    Digitar(*a.wTela, "Campo_0", wImpossivel);
    Clicar(*a.wTela, "btExecutar");
    const QStringList wAvisos = a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta);
    ASSERT_EQ(wAvisos.size(), 1);
    EXPECT_EQ(wAvisos[0],
              QStringLiteral("Informe uma data\r\n\r\n\"%1\" não é uma data válida para o parâmetro \"Dia\"")
                  .arg(wImpossivel));
    EXPECT_EQ(a.wTela->Resultado(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), a.wTela->Editor("Campo_0"));
  }
  a.wServicos.wDialogos.wVistos.clear();
  Digitar(*a.wTela, "Campo_0", teste::Data_Digitada(29, 2, 2028));
  EXPECT_EQ(Data_Editor(*a.wTela, "Campo_0"), QDate(2028, 2, 29));
  Clicar(*a.wTela, "btExecutar");
  EXPECT_TRUE(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Alerta).isEmpty());
  EXPECT_NE(a.wTela->Resultado(), nullptr);
}

// Instructions past what the screen holds stop the preparation with R02 and the reason.
TEST_F(Relatorio, InstrucoesAlemDoLimiteR02) {
  TPartes x = Partes(Relatorios_Teste()[0]);
  x.wComentarios = QByteArray(cLimite_Instrucoes + 1, 'x');
  EXPECT_FALSE(Preparar(a, x));
  EXPECT_EQ(a.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro),
            QStringList{QStringLiteral("Ocorreu o erro abaixo durante inicialização da consulta (R02):\r\n") +
                        Texto_Excede_Instrucoes(cLimite_Instrucoes + 1)});
}
