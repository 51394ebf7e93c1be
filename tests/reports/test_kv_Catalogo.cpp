// The definition module's list: the usage groups of a rights text, the catalogue's filters on the
// local test database and on PostgreSQL, the drawing of the list, and the start of a run from it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "base_apoio.h"
#include "data/kv_Dados.h"
#include "data/kv_Dicionario.h"
#include "data/kv_Sistema_BD.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Zip.h"
#include "reports/kv_Definicao.h"
#include "test_servicos.h"

namespace {

using teste_base::Linha;
using teste_base::TBase;

// --- Usage groups of a rights text

struct TCaso_Grupos {
  // wNome names the case in test output, wDireitos is the rights text handed to Grupos_Uso, and
  // wEsperado is the exact SQL list it must return.
  const char *wNome;
  QString wDireitos;
  QString wEsperado;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TCaso_Grupos &c, std::ostream *os) { *os << c.wNome; }

// Builds the list expected when every group applies: "(0 " followed by ", 1" through ", 50" and a
// closing parenthesis, giving 51 groups in the same spacing as "(0 , 5, 12)".
QString Todos_Grupos() {
  QString s = QStringLiteral("(0 ");
  for (int n = 1; n <= 50; ++n) s += QStringLiteral(", %1").arg(n);
  return s + QLatin1Char(')');
}

class Grupos : public ::testing::TestWithParam<TCaso_Grupos> {};

// The cases pin the parsing: an empty or group-free text gives group 0 alone; "600.7-" and
// "600.07-" yield 7 once; "600.51-" is dropped while 50 is kept; "600.00-" or "RPT.AD-" give every
// group.
TEST_P(Grupos, ListaDoTextoDeDireitos) { EXPECT_EQ(Grupos_Uso(GetParam().wDireitos), GetParam().wEsperado); }

// The name generator turns each wNome into the instance suffix, e.g.
// Direitos/Grupos.ListaDoTextoDeDireitos/Grupos5e12.
INSTANTIATE_TEST_SUITE_P(
    Direitos, Grupos,
    ::testing::Values(TCaso_Grupos{"SemGrupo", QStringLiteral("350.CH-350.CG-"), QStringLiteral("(0 )")},
                      TCaso_Grupos{"Vazio", QString(), QStringLiteral("(0 )")},
                      TCaso_Grupos{"Grupos5e12", QStringLiteral("350.CH-600.12-600.05-"),
                                   QStringLiteral("(0 , 5, 12)")},
                      TCaso_Grupos{"Grupo7DoisDigitos", QStringLiteral("600.7-600.07-"), QStringLiteral("(0 , 7)")},
                      TCaso_Grupos{"Grupo50", QStringLiteral("600.50-600.51-"), QStringLiteral("(0 , 50)")},
                      TCaso_Grupos{"TodosOsGrupos", QStringLiteral("600.00-"), Todos_Grupos()},
                      TCaso_Grupos{"Administrador", QStringLiteral("RPT.AD-"), Todos_Grupos()}),
    [](const auto &i) { return std::string(i.param.wNome); });

// Filtro_Catalogo returns four pieces: the third ends in "AND " so the fourth, the group clause,
// completes the condition. "600.03-" becomes "(0 , 3)".
TEST(Catalogo, TextoDoFiltroEmLinhas) {
  TEstado_Login e;
  e.wSchema = QStringLiteral("KZ4");
  // The schema prefixes both the schema and the table name, so "KZ4" yields KZ4.KZ4_REPORTS.
  EXPECT_EQ(SQL_Lista(e), QStringList{"SELECT csID, csDESCRICAO, csRESUMO, csIMAGEM FROM KZ4.KZ4_REPORTS"});
  const QStringList f = Filtro_Catalogo(QStringLiteral("600.03-"));
  ASSERT_EQ(f.size(), 4);
  EXPECT_EQ(f[2], "csTESTE_OK = :csTESTE_OK AND csSTATUS = :csSTATUS AND csIMAGEM IS NOT NULL AND ");
  EXPECT_EQ(f[3], "csDIREITO_USO IN (0 , 3)");
}

// --- The list on a back-end

// One definition of the filter table: which column differs from a runnable sample row, and whether the
// catalogue of a user holding groups 5 and 12 lists it.
struct TDefinicao_Caso {
  // csID is the row key, and the expected lists are built in this order, so ids must stay
  // ascending.
  int csID;
  const char *wNome;
  // Columns overwritten in the sample row; an empty list keeps the row runnable.
  QList<TColuna_Valor> wTrocas;
  bool wNo_Catalogo;
};

// Rebuilt on each call from the current clock. Only the date columns move between calls, and
// wNo_Catalogo does not depend on them.
QList<TDefinicao_Caso> Definicoes() {
  const QDateTime wAgora = QDateTime::currentDateTime();
  // Midnight at the start of today, so the +1 and -1 day cases fall on whole-day boundaries.
  const QDateTime wHoje(wAgora.date(), QTime(0, 0));
  // A null QVariant is stored as SQL NULL.
  const QVariant wNulo;
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  return {
      {1, "A pronto, grupo 0", {}, true},
      {2, "B inativo", {c("csSTATUS", false)}, false},
      {3, "C não testado", {c("csTESTE_OK", false)}, false},
      {4, "D sem ícone", {c("csIMAGEM", wNulo)}, false},
      {5, "E grupo 5", {c("csDIREITO_USO", 5)}, true},
      {6, "F grupo 12", {c("csDIREITO_USO", 12)}, true},
      {7, "G grupo 7", {c("csDIREITO_USO", 7)}, false},
      {8, "H datas nulas", {c("csDATA_INICIAL", wNulo), c("csDATA_FINAL", wNulo)}, true},
      // The dates are compared with the current moment: one ending today at midnight is over.
      {9, "I termina hoje à meia-noite", {c("csDATA_FINAL", wHoje)}, false},
      {10, "J terminou ontem", {c("csDATA_FINAL", wHoje.addDays(-1))}, false},
      {11, "K começa hoje", {c("csDATA_INICIAL", wHoje)}, true},
      {12, "L começa amanhã", {c("csDATA_INICIAL", wHoje.addDays(1))}, false},
      {13, "M grupo 50", {c("csDIREITO_USO", 50)}, false},
      {14, "N termina daqui a uma hora", {c("csDATA_FINAL", wAgora.addSecs(3600))}, true},
      {15, "O terminou há um minuto", {c("csDATA_FINAL", wAgora.addSecs(-60))}, false},
  };
}

// The parameter picks the back-end: false is the local test database, true is PostgreSQL.
class Lista : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The PostgreSQL instance runs only when QUADRIVO_TEST_PG is set; otherwise it is skipped
    // before any connection is made.
    if (GetParam() && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    wBase = std::make_unique<TBase>(GetParam());
    // The runner callback records every TPartes_Relatorio it receives and answers with wInicio. A
    // test can assign wInicio to make the next run fail.
    wTela = std::make_unique<TkvDefinicao>(wBase->wServicos, wBase->wDados, [this](const TPartes_Relatorio &p) {
      wPartes << p;
      return wInicio;
    });
  }
  void Inserir_Tabela() {
    for (const TDefinicao_Caso &d : Definicoes()) wBase->Inserir(Linha(d.csID, QString::fromUtf8(d.wNome), d.wTrocas));
  }
  TServicos_Teste &Servicos() { return wBase->wServicos; }

  std::unique_ptr<TBase> wBase;
  std::unique_ptr<TkvDefinicao> wTela;
  QList<TPartes_Relatorio> wPartes;
  // Default answer: the runner starts with no message.
  TInicio_Relatorio wInicio{true, {}};
};

TEST_P(Lista, CatalogoSegueCadaFiltro) {
  Inserir_Tabela();
  // Groups 0, 5 and 12, so ids 1, 5, 6, 8, 11 and 14 are expected; 7 and 13 fail on group, the
  // others on status, test, icon or dates.
  Servicos().wEstado.wDireitos = QStringLiteral("350.CH-600.05-600.12-");
  // On failure, the error dialogs are joined into the assertion message.
  ASSERT_TRUE(wTela->Inicializa_Modulo(true))
      << Servicos().wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  QList<int> wEsperados;
  for (const TDefinicao_Caso &d : Definicoes())
    if (d.wNo_Catalogo) wEsperados << d.csID;
  EXPECT_EQ(wTela->Ids_Listados(), wEsperados);
  // Each row carries its visible name for screen readers.
  QAccessibleInterface *wLista = QAccessible::queryAccessibleInterface(wTela->Lista());
  ASSERT_NE(wLista, nullptr);
  QStringList wNomes, wLidos;
  for (const TDefinicao_Caso &d : Definicoes())
    if (d.wNo_Catalogo) wNomes << QString::fromUtf8(d.wNome);
  // Only ListItem children are compared, since the list's accessible interface may expose children
  // of other roles.
  for (int i = 0; i < wLista->childCount(); ++i)
    if (QAccessibleInterface *c = wLista->child(i); c && c->role() == QAccessible::ListItem)
      wLidos << c->text(QAccessible::Name);
  EXPECT_EQ(wLidos, wNomes);
  // Catalogue mode: no maintenance buttons, even for an administrator.
  EXPECT_FALSE(wTela->Botao("btIncluir")->isVisibleTo(wTela.get()));
  EXPECT_TRUE(wTela->Botao("btPreview")->isVisibleTo(wTela.get()));

  // The maintenance list has every definition, sorted by name.
  Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
  ASSERT_TRUE(wTela->Inicializa_Modulo(false));
  EXPECT_EQ(wTela->Ids_Listados(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_TRUE(wTela->Botao("btIncluir")->isVisibleTo(wTela.get()));

  // An administrator's catalogue: every group; "600.00-" the same; no group right: group 0 alone.
  for (const auto &[wDireitos, wIds] :
       {std::pair{QStringLiteral("RPT.AD-"), QList<int>{1, 5, 6, 7, 8, 11, 13, 14}},
        std::pair{QStringLiteral("350.CH-600.00-"), QList<int>{1, 5, 6, 7, 8, 11, 13, 14}},
        std::pair{QStringLiteral("350.CH-"), QList<int>{1, 8, 11, 14}}}) {
    Servicos().wEstado.wDireitos = wDireitos;
    // Closing the queries first is needed because re-initialising in the same mode keeps the
    // earlier list, as the next test shows.
    wTela->Fechar_Consultas();
    ASSERT_TRUE(wTela->Inicializa_Modulo(true));
    EXPECT_EQ(wTela->Ids_Listados(), wIds) << wDireitos.toStdString();
    EXPECT_FALSE(wTela->Botao("btIncluir")->isVisibleTo(wTela.get()));
  }
}

// The table starts empty. The row inserted later appears only after a switch to maintenance mode
// and back.
TEST_P(Lista, MesmoModoNaoReleEOutroModoRele) {
  Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
  ASSERT_TRUE(wTela->Inicializa_Modulo(true));
  EXPECT_TRUE(wTela->Ids_Listados().isEmpty());
  // With no row listed, the run button is hidden.
  EXPECT_FALSE(wTela->Botao("btPreview")->isVisibleTo(wTela.get()));  // nothing to run
  wBase->Inserir(Linha(1, QStringLiteral("A"), {}));
  ASSERT_TRUE(wTela->Inicializa_Modulo(true));
  EXPECT_TRUE(wTela->Ids_Listados().isEmpty());  // the same mode shows what it had
  ASSERT_TRUE(wTela->Inicializa_Modulo(false));
  ASSERT_TRUE(wTela->Inicializa_Modulo(true));
  EXPECT_EQ(wTela->Ids_Listados(), QList<int>{1});
}

TEST_P(Lista, EntradaSemDireitoNaoAbre) {
  // With this rights text the catalogue refuses to open, while the maintenance list still opens.
  Servicos().wEstado.wDireitos = QStringLiteral("350.CG-");
  EXPECT_FALSE(wTela->Inicializa_Modulo(true));
  EXPECT_TRUE(wTela->Inicializa_Modulo(false));
}

TEST_P(Lista, ExecucaoEntregaAsPartesAoExecutor) {
  Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
  // The default sample row carries the first test report's template, which is compared below.
  const TRelatorio_Teste &r = Relatorios_Teste().at(0);
  wBase->Inserir(Linha(1, QStringLiteral("A"), {}));
  // A template archive of 4 bytes, one without "EXCEL", and an inactive runnable one (maintenance list).
  wBase->Inserir(Linha(2, QStringLiteral("B curto"), {{QStringLiteral("csTEMPLATE"), QByteArray("PK\3\4")}}));
  // A well-formed archive whose only entry is "OUTRA", so the template check reaches the missing
  // "EXCEL" entry.
  TResultado<QByteArray> wSem_Excel = Gravar_Zip({TEntrada_Zip{QStringLiteral("OUTRA"), QByteArray("abc")}});
  ASSERT_TRUE(wSem_Excel.Ok());
  wBase->Inserir(Linha(3, QStringLiteral("C sem EXCEL"), {{QStringLiteral("csTEMPLATE"), *wSem_Excel}}));
  wBase->Inserir(Linha(4, QStringLiteral("D inativo"), {{QStringLiteral("csSTATUS"), false}}));
  ASSERT_TRUE(wTela->Inicializa_Modulo(false));

  ASSERT_TRUE(wTela->Selecionar(1));
  wTela->btPreviewClick();
  // The queries and parameters arrive as zip archives, each starting with the "PK" signature.
  ASSERT_EQ(wPartes.size(), 1);
  EXPECT_EQ(wPartes[0].wTemplate, Ler_Recurso_Teste(r.Recurso_Template));
  EXPECT_TRUE(wPartes[0].wQuerys.startsWith("PK"));
  EXPECT_TRUE(wPartes[0].wParametros.startsWith("PK"));
  EXPECT_FALSE(wPartes[0].wComentarios.isEmpty());
  // The waiting state is cleared once the parts are handed over.
  EXPECT_FALSE(Servicos().wAguardando);

  // Earlier alerts are kept aside so only the two new ones are compared.
  const QStringList wAntes = Servicos().wDialogos.Textos(TTipo_Dialogo::Alerta);
  ASSERT_TRUE(wTela->Selecionar(2));
  wTela->btPreviewClick();
  ASSERT_TRUE(wTela->Selecionar(3));
  wTela->btPreviewClick();
  // Row 2 yields cSem_Modelo and row 3 cModelo_Fora_Padrao; neither reaches the runner.
  EXPECT_EQ(Servicos().wDialogos.Textos(TTipo_Dialogo::Alerta),
            (wAntes + QStringList{cSem_Modelo, cModelo_Fora_Padrao}));
  EXPECT_EQ(wPartes.size(), 1);

  ASSERT_TRUE(wTela->Selecionar(4));  // inactive: runs from the maintenance list
  wTela->btPreviewClick();
  EXPECT_EQ(wPartes.size(), 2);

  // The runner cannot be re-created: d16, and the overlay is hidden.
  wInicio = {false, QStringLiteral("sem memória")};
  wTela->btPreviewClick();
  const QStringList wErros = Servicos().wDialogos.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_EQ(wErros[0],
            QStringLiteral("Ocorreu o erro abaixo ao inicializar o módulo de emissão do relatório (d16):\r\n\r\n"
                           "sem memória\r\n\r\nReinicie esta aplicação e tente novamente."));
}

TEST_P(Lista, ExecucaoSemLinhaAvisa) {
  Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
  ASSERT_TRUE(wTela->Inicializa_Modulo(false));
  wTela->btPreviewClick();
  // Running with an empty list gives cSem_Relatorios and calls no runner.
  EXPECT_EQ(Servicos().wDialogos.Textos(TTipo_Dialogo::Alerta), QStringList{cSem_Relatorios});
  // A row deleted since the list was read.
  wBase->Inserir(Linha(1, QStringLiteral("A"), {}));
  wTela->Fechar_Consultas();
  ASSERT_TRUE(wTela->Inicializa_Modulo(false));
  // A data source aimed at the same destination deletes every definition behind the screen's back,
  // so the run finds no row and alerts cSem_Definicao.
  TFonte_Dados f;
  ASSERT_TRUE(Definir_Destino(f, wBase->wDados, Servicos()));
  Preparar_Consulta(f, {"DELETE FROM " + Servicos().wEstado.wSchema + ".KZ4_REPORTS"}, {}, {}, true);
  wTela->btPreviewClick();
  EXPECT_EQ(Servicos().wDialogos.Textos(TTipo_Dialogo::Alerta), (QStringList{cSem_Relatorios, cSem_Definicao}));
  EXPECT_TRUE(wPartes.isEmpty());
}

// A stored row past what the screens hold: the catalogue refuses to run it with d03 and the reason,
// its instructions never fetched; a name past the list's bound (which only SQLite's columns can hold)
// is listed by its number with the reason in place of the summary.
TEST_P(Lista, DefinicaoAlemDosLimites) {
  Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  // One byte over cLimite_Instrucoes; row 2 sits exactly at the bound and must still run.
  wBase->Inserir(Linha(1, QStringLiteral("A longa"), {c("csCOMENTARIOS", QByteArray(cLimite_Instrucoes + 1, 'x'))}));
  wBase->Inserir(Linha(2, QStringLiteral("B no limite"), {c("csCOMENTARIOS", QByteArray(cLimite_Instrucoes, 'x'))}));
  // Only the local database gets the over-long name row; the PostgreSQL instance skips it.
  if (!GetParam()) wBase->Inserir(Linha(3, QString(cLimite_Texto_Curto + 1, u'n'), {}));
  ASSERT_TRUE(wTela->Inicializa_Modulo(true))
      << Servicos().wDialogos.Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  ASSERT_TRUE(wTela->Selecionar(1));
  wTela->btPreviewClick();
  // The d03 error carries the reason text for 1 byte over the limit, and nothing is handed to the
  // runner.
  EXPECT_EQ(Servicos().wDialogos.Textos(TTipo_Dialogo::Erro),
            QStringList{QStringLiteral("Ocorreu o erro abaixo ao carregar a consulta (d03):\r\n\r\n") +
                        Texto_Excede_Instrucoes(cLimite_Instrucoes + 1)});
  EXPECT_TRUE(wPartes.isEmpty());
  EXPECT_FALSE(Servicos().wAguardando);
  ASSERT_TRUE(wTela->Selecionar(2));
  wTela->btPreviewClick();
  ASSERT_EQ(wPartes.size(), 1);
  // At the bound, the instructions reach the runner whole.
  EXPECT_EQ(wPartes[0].wComentarios.size(), cLimite_Instrucoes);
  if (!GetParam()) {
    // indexOf returns a qsizetype; -1 would mean row 3 was not listed.
    const int n = int(wTela->Ids_Listados().indexOf(3));
    ASSERT_GE(n, 0);
    // Each 'n' is one byte, so the length given in the message equals cLimite_Texto_Curto + 1. The
    // row shows "Relatório 3" in place of the name and the reason in place of the summary.
    EXPECT_EQ(wTela->Textos_Linha(n),
              (QStringList{"Relatório 3", "O nome do relatório tem 4097 bytes e excede o limite de 4096 bytes"}));
  }
}

// Instances are named Teste for the local database and PostgreSQL for the server.
INSTANTIATE_TEST_SUITE_P(Bases, Lista, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? "PostgreSQL" : "Teste"; });

// --- The drawing: the three sample reports as the catalogue shows them

TEST(Catalogo, DesenhoDaLista) {
  TBase b(false);
  b.wServicos.wEstado.wDireitos = QStringLiteral("RPT.AD-");
  // Every sample report is inserted; a row that fails to build stops the test with its error.
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    TResultado<QList<TColuna_Valor>> l = Linha_Relatorio_Teste(r);
    ASSERT_TRUE(l.Ok()) << l.wErro.toStdString();
    b.Inserir(*l);
  }
  // An empty runner: the preview further down has no one to hand the parts to.
  TkvDefinicao wTela(b.wServicos, b.wDados, {});
  // The identity translation keeps the drawn text as stored.
  wTela.wTraduzir = [](const QString &t) { return t; };
  ASSERT_TRUE(wTela.Inicializa_Modulo(true));
  ASSERT_EQ(wTela.Lista()->count(), 3);
  wTela.resize(900, 420);
  wTela.show();
  QApplication::processEvents();
  const QImage wImagem = wTela.grab().toImage();
  // Screenshots go to QUADRIVO_CAPTURAS when set, else the temporary folder.
  const QString wPasta =
      qEnvironmentVariableIsEmpty("QUADRIVO_CAPTURAS") ? QDir::tempPath() : qEnvironmentVariable("QUADRIVO_CAPTURAS");
  ASSERT_TRUE(wImagem.save(wPasta + "/catalogo.png"));
  // The names are drawn in dark blue, and each row carries its icon.
  bool wAzul = false;
  for (int y = 0; y < wImagem.height() && !wAzul; ++y)
    for (int x = 0; x < wImagem.width() && !wAzul; ++x) wAzul = wImagem.pixel(x, y) == 0xFF00008B;
  EXPECT_TRUE(wAzul);
  // Each of the three items must carry a non-null pixmap as its decoration.
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(wTela.Lista()->item(n)->data(Qt::DecorationRole).value<QPixmap>().isNull());
  // Without a runner the run reports d16.
  wTela.btPreviewClick();
  // Exactly one error dialog is expected.
  EXPECT_EQ(b.wServicos.wDialogos.Textos(TTipo_Dialogo::Erro).size(), 1);
}

}  // namespace
