// The template engine on small templates (tests/fixtures/workbook, made by gerar_modelos.py): each filled
// workbook is read back by openpyxl, and LibreOffice opens it and recalculates it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "apoio_workbook.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

// Marker for Conferir: an expected value of Undefined means the cell must be missing from the
// dump, which is not the same as a cell holding an empty string.
const QJsonValue Vazia(QJsonValue::Undefined);

struct TEsperado {
  const char *wCelula;
  QJsonValue wValor;  // Undefined: the cell must be empty
};

// Checks cells of one dumped sheet against expected values; each failure prints the cell and
// either its stray value or the whole cell map.
void Conferir(const QJsonObject &wFolha, std::initializer_list<TEsperado> wCasos) {
  const QJsonObject c = wFolha.value(QStringLiteral("celulas")).toObject();
  for (const TEsperado &e : wCasos) {
    const QString k = QString::fromLatin1(e.wCelula);
    if (e.wValor.isUndefined())
      EXPECT_FALSE(c.contains(k)) << e.wCelula << " = " << QJsonDocument(QJsonArray{c.value(k)}).toJson().toStdString();
    else
      EXPECT_EQ(c.value(k), e.wValor) << e.wCelula << " in " << QJsonDocument(c).toJson().toStdString();
  }
}

// Reads a JSON array of strings under key k; a missing key gives an empty list.
QStringList Lista(const QJsonObject &o, const char *k) {
  QStringList l;
  for (const QJsonValue &v : o.value(QString::fromLatin1(k)).toArray()) l << v.toString();
  return l;
}

// A plain text expectation; formulas also appear in the dump as text starting with '=', such as
// "=B5*C5".
QJsonValue J(const char *s) { return QJsonValue(QString::fromUtf8(s)); }
// How the dump shows a text cell whose content begins with '=': wrapped in an object under
// "texto", which sets literal text apart from a real formula.
QJsonValue Texto_Formula(const char *s) { return QJsonObject{{QStringLiteral("texto"), QString::fromUtf8(s)}}; }

// Shorthands for report values built from UTF-8 text and from numbers.
TValor_Relatorio T(const char *s) { return TValor_Relatorio::Texto(QString::fromUtf8(s)); }
TValor_Relatorio N(double v) { return TValor_Relatorio::Numero(v); }

// Opens the template, fills it and saves it; empty bytes (and a test failure) when the run fails.
QByteArray Preencher(const char *wModelo, const TMotor_Relatorio &m, QString *wErro = nullptr) {
  auto p = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
  if (!p) return {};
  TStatus s = m.Executar(*p);
  if (wErro) *wErro = s.wErro;
  if (!s.Ok()) {
    if (!wErro) ADD_FAILURE() << s.wErro.toStdString();
    return {};
  }
  return teste_wb::Salvar(*p);
}

// Records P1 to Pn with Qtde i and Preco i*100.5; for n=3 the prices are 100.5, 201 and 301.5, the
// line totals are 100.5, 402 and 904.5, and they sum to 1407.
TFonte_Memoria Itens(int n) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (int i = 1; i <= n; ++i) f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), N(i), N(i * 100.5)});
  return f;
}

// TITULO is given in capitals, while Gerar_Dados_Como_Formula fills the same cell A1 through
// "Titulo", so value names ignore case. The date-time shows up as text in A2 and as a date in A3.
void Valores_Venda(TMotor_Relatorio &m) {
  m.Definir_Valor(QStringLiteral("TITULO"), T("Relatório"));
  m.Definir_Valor(QStringLiteral("data"), TValor_Relatorio::Data_Hora(QDateTime(QDate(2024, 3, 5), QTime(10, 30))));
}

// --- The filled workbooks, one producer per rule: the tests below read them with openpyxl, and the last
// test has LibreOffice open and recalculate all of them at once.

QByteArray Gerar_Vendas(int n) {
  TFonte_Memoria f = Itens(n);
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("itens"), f);  // names compare without regard to case
  Valores_Venda(m);
  return Preencher("banda_simples.xlsx", m);
}

// Records n1 to nn valued 10, 20 and so on; for n=3 the sum is 60.
QByteArray Gerar_X(int n) {
  TFonte_Memoria f({QStringLiteral("Nome"), QStringLiteral("Valor")});
  for (int i = 1; i <= n; ++i) f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("n%1").arg(i)), N(i * 10)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  return Preencher("banda_x.xlsx", m);
}

// Three records laid out across columns B to D, whose values 1, 2 and 4 total 7.
QByteArray Gerar_Colunas() {
  TFonte_Memoria f({QStringLiteral("Nome"), QStringLiteral("Valor")});
  f.Adicionar({T("Jan"), N(1)});
  f.Adicionar({T("Fev"), N(2)});
  f.Adicionar({T("Mar"), N(4)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Meses"), f);
  return Preencher("banda_coluna.xlsx", m);
}

// Clientes has Codigo and Pedidos has CODIGO. This shared field, which differs only in case, links
// each order to its customer: Ana (1) gets p1 and then p2 in source order, 10+20=30, and Bruno (2)
// gets p3, 5, for a grand total of 35. With q there is no shared field, so each customer gets x
// and y, 1+2=3, and the total is 6.
QByteArray Gerar_Detalhe(bool wCampo_Comum) {
  TFonte_Memoria c({QStringLiteral("Codigo"), QStringLiteral("Nome")});
  c.Adicionar({N(1), T("Ana")});
  c.Adicionar({N(2), T("Bruno")});
  TFonte_Memoria p({QStringLiteral("CODIGO"), QStringLiteral("Produto"), QStringLiteral("Valor")});
  p.Adicionar({N(1), T("p1"), N(10)});
  p.Adicionar({N(2), T("p3"), N(5)});
  p.Adicionar({N(1), T("p2"), N(20)});
  TFonte_Memoria q({QStringLiteral("Produto"), QStringLiteral("Valor")});
  q.Adicionar({T("x"), N(1)});
  q.Adicionar({T("y"), N(2)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Clientes"), c);
  m.Adicionar_Tabela(QStringLiteral("Pedidos"), wCampo_Comum ? p : q);
  return Preencher("banda_aninhada.xlsx", m);
}

// Two records over a band that holds merged cells; each record's copy gets its own merges.
QByteArray Gerar_Mescladas() {
  TFonte_Memoria f({QStringLiteral("Nome"), QStringLiteral("Cidade"), QStringLiteral("Valor")});
  f.Adicionar({T("a"), T("Recife"), N(1)});
  f.Adicionar({T("b"), T("Natal"), N(2)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Fichas"), f);
  return Preencher("mescladas.xlsx", m);
}

// One table filled into bands on two sheets; the values 1, 2 and 3 total 6.
QByteArray Gerar_Duas_Planilhas() {
  TFonte_Memoria f({QStringLiteral("Nome"), QStringLiteral("Valor")});
  for (int i = 1; i <= 3; ++i) f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("n%1").arg(i)), N(i)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  return Preencher("duas_folhas.xlsx", m);
}

// Applies the configuration sheet. When wConfig is asked for, the fill and the save are skipped
// and empty bytes are returned, so the caller sees the configuration sheet just as
// Aplicar_Folha_Configuracao left it. That pointer aims into the workbook, which the caller keeps
// alive through wGuardar.
QByteArray Gerar_Configuracao(std::vector<QString> *wExcluidas = nullptr, const TPlanilha **wConfig = nullptr,
                              std::unique_ptr<TPasta_Trabalho> *wGuardar = nullptr) {
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("configuracao.xlsx"));
  if (!p) return {};
  // Returns the names of the sheets it deleted.
  std::vector<QString> e = Aplicar_Folha_Configuracao(*p);
  if (wExcluidas) *wExcluidas = e;
  // The configuration sheet is still present after being applied and is found by its tag name.
  if (wConfig) *wConfig = &p->Planilha(p->Indice_Planilha(QStringLiteral("<#CONFIG>")));
  TMotor_Relatorio m;
  m.Definir_Valor(QStringLiteral("Titulo"), T("T"));
  QByteArray s;
  if (!wConfig) {
    EXPECT_TRUE(m.Executar(*p).Ok());
    s = teste_wb::Salvar(*p);
  }
  if (wGuardar) *wGuardar = std::move(p);
  return s;
}

// '&' in a value is written as '&&' in the header, where '&' starts a code; the '/' in the month
// is not allowed in a sheet name and shows as '_'.
QByteArray Gerar_Cabecalho() {
  TMotor_Relatorio m;
  m.Definir_Valor(QStringLiteral("Empresa"), T("Silva & Filhos"));
  m.Definir_Valor(QStringLiteral("Mes"), T("Março/2024"));
  return Preencher("cabecalho_nome.xlsx", m);
}

// Data and values that look like formulas or tags; the fill must write them as plain text and
// never expand them, and Nulo leaves its cell empty.
QByteArray Gerar_Dados_Como_Formula() {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  f.Adicionar({T("=1+1"), T("<#Titulo>"), T("=SUM(A1:A3)")});
  f.Adicionar({T("@x"), TValor_Relatorio::Booleano(true), TValor_Relatorio::Nulo()});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  m.Definir_Valor(QStringLiteral("Titulo"), T("=HYPERLINK(\"http://x\")"));
  m.Definir_Valor(QStringLiteral("Data"), T("<#Data>"));
  return Preencher("banda_simples.xlsx", m);
}

// The band is row 5 of the template. Three records take rows 5 to 7, and everything below moves
// down two, so Total goes to 8 and Fim de Relatório to 10. Formulas in the band are rewritten for
// each copy, and the totals widen to D5:D7.
TEST(Relatorio, Banda_Com_Tres_Registros) {
  QJsonObject d = teste_wb::Despejar(Gerar_Vendas(3));
  QJsonObject v = teste_wb::Folha(d, QStringLiteral("Vendas"));
  Conferir(v, {{"A1", J("Relatório")},
               {"A2", J("Emitido em 05/03/2024 10:30:00")},
               {"A3", QJsonObject{{QStringLiteral("data"), QStringLiteral("2024-03-05T10:30:00")}}},
               {"A4", J("Produto")},
               {"A5", J("P1")},
               {"B5", 1},
               {"C5", 100.5},
               {"D5", J("=B5*C5")},
               {"A7", J("P3")},
               {"C7", 301.5},
               {"D7", J("=B7*C7")},
               {"A8", J("Total")},
               {"B8", J("=COUNT(B5:B7)")},
               {"D8", J("=SUM(D5:D7)")},
               {"A9", Vazia},
               {"A10", J("Fim de Relatório")},
               {"A12", J("Observação")}});
  // The band's number format is carried by each copy.
  EXPECT_EQ(v.value(QStringLiteral("formatos")).toObject().value(QStringLiteral("C7")).toString(), u"#,##0.00");
  // The band's row height is repeated for each copy, and only those rows have one.
  EXPECT_EQ(v.value(QStringLiteral("alturas")).toObject(),
            (QJsonObject{{QStringLiteral("5"), 20.0}, {QStringLiteral("6"), 20.0}, {QStringLiteral("7"), 20.0}}));
  EXPECT_EQ(Lista(v, "mescladas"), QStringList{QStringLiteral("A1:D1")});
  EXPECT_EQ(Lista(v, "condicionais"), QStringList{QStringLiteral("C5:C7")});
  EXPECT_EQ(Lista(v, "validacoes"), QStringList{QStringLiteral("B5:B7")});
  EXPECT_EQ(v.value(QStringLiteral("comentarios")).toObject(),
            (QJsonObject{{QStringLiteral("A12"), QStringLiteral("Nota abaixo da banda")}}));
  // The page break is at row 10, and the print area now ends on that row; the print titles above
  // the band stay at row 4.
  EXPECT_EQ(v.value(QStringLiteral("quebras")).toArray(), QJsonArray{10});
  EXPECT_EQ(v.value(QStringLiteral("area_impressao")).toArray(), QJsonArray{QStringLiteral("$A$1:$D$10")});
  EXPECT_EQ(v.value(QStringLiteral("titulos")).toString(), u"4:4");
  EXPECT_EQ(v.value(QStringLiteral("cabecalho")).toArray()[1].toString(), u"Relatório");
  QJsonObject nomes = d.value(QStringLiteral("nomes")).toObject();
  EXPECT_EQ(nomes.value(QStringLiteral("Rodape")).toString(), u"Vendas!$A$10:$D$10");
  // The name that marked the band is gone from the output.
  EXPECT_FALSE(nomes.contains(QStringLiteral("__Itens__")));
}

// One record leaves the layout as it is in the template, with the total at row 6.
TEST(Relatorio, Banda_Com_Um_Registro_E_Sem_Registros) {
  QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Gerar_Vendas(1)), QStringLiteral("Vendas"));
  Conferir(v, {{"A5", J("P1")},
               {"D5", J("=B5*C5")},
               {"A6", J("Total")},
               {"D6", J("=SUM(D5:D5)")},
               {"A8", J("Fim de Relatório")}});
  EXPECT_EQ(Lista(v, "condicionais"), QStringList{QStringLiteral("C5")});
  // The band leaves no rows; what pointed only into it points at empty cells (the sheet's last row),
  // so the total is 0 and the formula stays valid.
  v = teste_wb::Folha(teste_wb::Despejar(Gerar_Vendas(0)), QStringLiteral("Vendas"));
  // Zero records: everything below the band moves up one row, so Total goes to 5.
  Conferir(v, {{"A4", J("Produto")},
               {"A5", J("Total")},
               {"D5", J("=SUM(D1048576:D1048576)")},
               {"A6", Vazia},
               {"A7", J("Fim de Relatório")},
               {"A9", J("Observação")}});
  EXPECT_TRUE(Lista(v, "condicionais").isEmpty());
  EXPECT_TRUE(Lista(v, "validacoes").isEmpty());
  // The print area shrinks by the one removed row.
  EXPECT_EQ(v.value(QStringLiteral("area_impressao")).toArray(), QJsonArray{QStringLiteral("$A$1:$D$7")});
  EXPECT_EQ(v.value(QStringLiteral("comentarios")).toObject().keys(), QStringList{QStringLiteral("A9")});
}

// The X band ends at the last record: the Soma row lands at row 3+n, which is 6, 4 and 3 for the
// cases below.
TEST(Relatorio, Banda_X_Termina_No_Ultimo_Registro) {
  struct {
    int n;
    std::initializer_list<TEsperado> e;
  } casos[] = {
      {3, {{"A3", J("n1")}, {"B5", 30}, {"A6", J("Soma")}, {"B6", J("=SUM(B3:B5)")}, {"A7", Vazia}}},
      {1, {{"A3", J("n1")}, {"A4", J("Soma")}, {"B4", J("=SUM(B3:B3)")}}},
      {0, {{"A1", J("Nome")}, {"A3", J("Soma")}, {"B3", J("=SUM(B1048576:B1048576)")}}},
  };
  for (const auto &c : casos) {
    // Adds the record count to any failure inside the loop.
    SCOPED_TRACE(c.n);
    Conferir(teste_wb::Folha(teste_wb::Despejar(Gerar_X(c.n)), QStringLiteral("Folha")), c.e);
  }
}

// Jan to Mar fill B to D; Total follows the last copy in E, and Fim comes after it in F.
TEST(Relatorio, Banda_De_Colunas) {
  QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Gerar_Colunas()), QStringLiteral("Meses"));
  Conferir(v, {{"A1", J("Mês")},
               {"B1", J("Jan")},
               {"C1", J("Fev")},
               {"D1", J("Mar")},
               {"B2", 1},
               {"D2", 4},
               {"E1", J("Total")},
               {"E2", J("=SUM(B2:D2)")},
               {"F1", J("Fim")}});
  // Each copy's column gets the band's width of 14, and E has 20.
  QJsonObject l = v.value(QStringLiteral("larguras")).toObject();
  EXPECT_EQ(l.value(QStringLiteral("B")).toDouble(), 14);
  EXPECT_EQ(l.value(QStringLiteral("D")).toDouble(), 14);
  EXPECT_EQ(l.value(QStringLiteral("E")).toDouble(), 20);
}

// For each customer there is a header row, its orders and a Subtotal whose SUBTOTAL(9,...) range
// fits that copy. The grand total spans every copy, B3:B11, and SUBTOTAL(9) leaves nested SUBTOTAL
// results out, so it gives 35 rather than 70.
TEST(Relatorio, Banda_De_Detalhe) {
  Conferir(teste_wb::Folha(teste_wb::Despejar(Gerar_Detalhe(true)), QStringLiteral("Pedidos")),
           {{"A3", J("Cliente: Ana")},
            {"A4", J("p1")},
            {"A5", J("p2")},
            {"B5", 20},
            {"A6", J("Subtotal")},
            {"B6", J("=SUBTOTAL(9,B4:B5)")},
            {"A8", J("Cliente: Bruno")},
            {"A9", J("p3")},
            {"B10", J("=SUBTOTAL(9,B9:B9)")},
            {"A11", Vazia},
            {"A13", J("Total geral")},
            {"B13", J("=SUBTOTAL(9,B3:B11)")}});
  // Without a field of the same name every outer record gets all the detail records.
  Conferir(teste_wb::Folha(teste_wb::Despejar(Gerar_Detalhe(false)), QStringLiteral("Pedidos")),
           {{"A4", J("x")},
            {"A5", J("y")},
            {"A8", J("Cliente: Bruno")},
            {"A9", J("x")},
            {"A10", J("y")},
            {"B11", J("=SUBTOTAL(9,B9:B10)")}});
}

// Each copy gets its own merges, A3:A4 and B3:C3 and then A5:A6 and B5:C5, and the merge below the
// band moves with its row; the expected list is in string order.
TEST(Relatorio, Celulas_Mescladas_Na_Banda) {
  QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Gerar_Mescladas()), QStringLiteral("Fichas"));
  Conferir(v, {{"A3", J("a")}, {"B3", J("Recife")}, {"B4", 1}, {"A5", J("b")}, {"B6", 2}, {"A8", J("Depois")}});
  QStringList e = {QStringLiteral("A3:A4"), QStringLiteral("A5:A6"), QStringLiteral("A8:C8"), QStringLiteral("B3:C3"),
                   QStringLiteral("B5:C5")};
  EXPECT_EQ(Lista(v, "mescladas"), e);
}

// The same table is filled on Resumo and on Detalhe, each from the first record.
TEST(Relatorio, Uma_Banda_Em_Duas_Planilhas) {
  QJsonObject d = teste_wb::Despejar(Gerar_Duas_Planilhas());
  Conferir(teste_wb::Folha(d, QStringLiteral("Resumo")), {{"A2", J("n1")}, {"A4", J("n3")}, {"B5", J("=SUM(B2:B4)")}});
  Conferir(teste_wb::Folha(d, QStringLiteral("Detalhe")), {{"A2", J("n1")}, {"B4", 3}, {"A5", Vazia}});
  // The sheet without tags of the table keeps its rows; its formula follows the other sheet's band.
  Conferir(teste_wb::Folha(d, QStringLiteral("Outra")),
           {{"A1", J("=SUM(Detalhe!B2:B4)")}, {"A2", J("sem banda")}, {"B2", 7}, {"A3", Vazia}});
}

TEST(Relatorio, Planilha_De_Configuracao_E_Planilha_Excluida) {
  std::vector<QString> wExcluidas;
  const TPlanilha *c = nullptr;
  std::unique_ptr<TPasta_Trabalho> p;
  // Only the state after applying the configuration sheet is read here; nothing is filled.
  Gerar_Configuracao(&wExcluidas, &c, &p);
  ASSERT_TRUE(c);
  EXPECT_EQ(wExcluidas, std::vector<QString>{QStringLiteral("Apagar")});
  // Rows 10 and 11 of the configuration sheet held keyword cells, which are emptied once applied;
  // the content in row 12 stays.
  EXPECT_EQ(c->Celula(10, 1)->wTipo, TTipo_Celula::Vazia);
  EXPECT_EQ(c->Celula(10, 2)->wTipo, TTipo_Celula::Vazia);
  EXPECT_EQ(c->Celula(11, 1)->wTipo, TTipo_Celula::Vazia);  // keyword emptied even without a number
  EXPECT_EQ(c->Texto(*c->Celula(11, 2)), u"texto");         // a text in column B stays
  EXPECT_EQ(c->Texto(*c->Celula(12, 1)), u"outra coisa");
  // A second run, this time filled and saved.
  QJsonObject d = teste_wb::Despejar(Gerar_Configuracao());
  QStringList wFolhas;
  for (const QJsonValue &f : d.value(QStringLiteral("folhas")).toArray())
    wFolhas << f.toObject().value(QStringLiteral("nome")).toString();
  // The configuration sheet and Apagar are gone from the output.
  EXPECT_EQ(wFolhas, (QStringList{QStringLiteral("Dados"), QStringLiteral("Manter")}));
  // The name that pointed at the deleted sheet, and its print area, went with it.
  EXPECT_EQ(d.value(QStringLiteral("nomes")).toObject(),
            (QJsonObject{{QStringLiteral("Mantido"), QStringLiteral("Manter!$A$1")}}));
  EXPECT_EQ(d.value(QStringLiteral("ativa")).toString(), u"Manter");
  Conferir(teste_wb::Folha(d, QStringLiteral("Dados")), {{"A1", J("T")}});
  Conferir(teste_wb::Folha(d, QStringLiteral("Manter")), {{"A2", J("=Dados!A1")}});
}

TEST(Relatorio, Marcas_No_Cabecalho_E_No_Nome_Da_Planilha) {
  QJsonObject d = teste_wb::Despejar(Gerar_Cabecalho());
  QJsonObject f = teste_wb::Folha(d, QStringLiteral("Março_2024"));
  // The header's sections, with the middle one absent (null).
  EXPECT_EQ(f.value(QStringLiteral("cabecalho")).toArray(),
            (QJsonArray{QStringLiteral("Silva && Filhos"), QJsonValue(), QStringLiteral("Março/2024")}));
  EXPECT_EQ(f.value(QStringLiteral("rodape")).toArray()[1].toString(), u"Relatório de Março/2024");
  Conferir(f, {{"A1", J("Silva & Filhos")}, {"A2", J("=A1")}});
  // The reference on the other sheet follows the new sheet name, in quotes.
  Conferir(teste_wb::Folha(d, QStringLiteral("Outra")), {{"A1", J("='Março_2024'!A1")}});
}

TEST(Relatorio, Dados_Nunca_Viram_Formula_Nem_Marca) {
  Conferir(teste_wb::Folha(teste_wb::Despejar(Gerar_Dados_Como_Formula()), QStringLiteral("Vendas")),
           {{"A1", Texto_Formula("=HYPERLINK(\"http://x\")")},
            {"A2", J("Emitido em <#Data>")},
            {"A3", J("<#Data>")},
            {"A5", Texto_Formula("=1+1")},
            {"B5", J("<#Titulo>")},
            {"C5", Texto_Formula("=SUM(A1:A3)")},
            {"A6", J("@x")},
            {"B6", true},
            {"C6", Vazia}});
}

// Each error must name the tag and the cell it sits in.
TEST(Relatorio, Erros_Nomeiam_A_Marca_E_A_Celula) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde")});
  struct {
    const char *wCaso;
    bool wData, wTabela;
    const char *wTrechos[2];
  } casos[] = {
      {"valor desconhecido", false, true, {"<#Data>", "Vendas!A2"}},
      {"campo desconhecido, banda vazia", true, true, {"<#Itens.Preco>", "Vendas!C5"}},
      {"tabela ausente", true, false, {"<#Itens.Produto>", "Vendas!A5"}},
  };
  // A fresh engine for each case; Titulo is always set, so each case fails only on its own cause.
  // The second case fails because the table has no Preco, even though it holds no records.
  for (const auto &c : casos) {
    TMotor_Relatorio m;
    m.Definir_Valor(QStringLiteral("Titulo"), T("x"));
    if (c.wData) m.Definir_Valor(QStringLiteral("Data"), T("d"));
    if (c.wTabela) m.Adicionar_Tabela(QStringLiteral("Itens"), f);
    QString e;
    // Preencher returns empty bytes on failure and hands the message back through e.
    EXPECT_TRUE(Preencher("banda_simples.xlsx", m, &e).isEmpty()) << c.wCaso;
    for (const char *t : c.wTrechos)
      EXPECT_TRUE(e.contains(QString::fromUtf8(t))) << c.wCaso << ": " << e.toStdString();
  }
  // Bands that overlap without one holding the other.
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("banda_x.xlsx"));
  ASSERT_TRUE(p);
  // __Outra__ covers rows 3 to 4 and __Itens__ rows 2 to 3; they share row 3, but neither holds
  // the other, which the engine refuses.
  p->Definir_Nome(QStringLiteral("__Outra__"), QStringLiteral("=Folha!$3:$4"));
  p->Definir_Nome(QStringLiteral("__Itens__"), QStringLiteral("=Folha!$2:$3"));
  TFonte_Memoria g({QStringLiteral("Nome"), QStringLiteral("Valor")});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), g);
  m.Adicionar_Tabela(QStringLiteral("Outra"), g);
  TStatus s = m.Executar(*p);
  EXPECT_FALSE(s.Ok());
  EXPECT_TRUE(s.wErro.contains(QStringLiteral("sobrepõem"))) << s.wErro.toStdString();
}

// After the fill the formulas are evaluated: their results are the cached values, and the file asks for a
// recalculation on opening. A function outside the supported list keeps the template's cached value.
TEST(Relatorio, Formulas_Avaliadas_Depois_Do_Preenchimento) {
  // banda_simples before the fill, with two formulas added on row 9.
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("banda_simples.xlsx"));
  ASSERT_TRUE(p);
  TPlanilha &f = p->Planilha(0);
  // The cached value 42 set next for this VLOOKUP must come through the fill unchanged.
  f.Definir_Formula(9, 2, QStringLiteral("VLOOKUP(1,A1:B2,2,FALSE)"));
  f.Celula_Editavel(9, 2).wTipo = TTipo_Celula::Numero;
  f.Celula_Editavel(9, 2).wNumero = 42;
  // Points at D6, the template's total row, to check that the reference moves and that the result
  // is computed again.
  f.Definir_Formula(9, 3, QStringLiteral("IF(D6>1000,\"alto\",\"baixo\")&\"!\""));
  TFonte_Memoria i = Itens(3);
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), i);
  Valores_Venda(m);
  ASSERT_TRUE(m.Executar(*p).Ok());
  // The row of the total moved from 6 to 8, the extra row from 9 to 11.
  EXPECT_DOUBLE_EQ(f.Celula(8, 4)->wNumero, 1407);
  EXPECT_DOUBLE_EQ(f.Celula(8, 2)->wNumero, 3);
  // D6 is in the second copy: 2 × 201 = 402.
  EXPECT_DOUBLE_EQ(f.Celula(6, 4)->wNumero, 402);
  EXPECT_EQ(f.Formula(*f.Celula(11, 3)), u"IF(D8>1000,\"alto\",\"baixo\")&\"!\"");
  // 1407 > 1000 gives "alto", and "!" is appended.
  EXPECT_EQ(f.Texto(*f.Celula(11, 3)), u"alto!");
  EXPECT_DOUBLE_EQ(f.Celula(11, 2)->wNumero, 42);
  // With the second argument the dump gives cached values, so here formula cells compare as
  // numbers.
  QJsonObject v = teste_wb::Folha(teste_wb::Despejar(teste_wb::Salvar(*p), true), QStringLiteral("Vendas"));
  Conferir(v, {{"D8", 1407}, {"B8", 3}, {"D5", 100.5}, {"C11", J("alto!")}, {"B11", 42}});
  auto k = TPacote::Ler(teste_wb::Salvar(*p));
  ASSERT_TRUE(k.Ok());
  // fullCalcOnLoad asks the application that opens the file to recalculate it.
  EXPECT_TRUE(k.wValor->Dados(QStringLiteral("xl/workbook.xml"))->contains("fullCalcOnLoad=\"1\""));
}

// Bands may reach past the last row or column that holds a cell (found by the fuzzer).
TEST(Relatorio, Banda_Alem_Da_Ultima_Linha_E_Coluna) {
  // Two records, fed to both tables on both templates.
  TFonte_Memoria f({QStringLiteral("Nome"), QStringLiteral("Valor")});
  f.Adicionar({T("a"), N(1)});
  f.Adicionar({T("b"), N(2)});
  for (const char *wModelo : {"banda_x.xlsx", "banda_coluna.xlsx"}) {
    auto p = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
    ASSERT_TRUE(p);
    // With __Itens__X removed, the plain band over rows 3:12 is ten rows high and B:H is seven
    // columns wide, reaching past the cells the templates hold.
    p->Remover_Nome(QStringLiteral("__Itens__X"));
    p->Definir_Nome(QStringLiteral("__Itens__"), QStringLiteral("=$3:$12"));
    p->Definir_Nome(QStringLiteral("II_Meses_II"), QStringLiteral("=$B:$H"));
    TMotor_Relatorio m;
    m.Adicionar_Tabela(QStringLiteral("Itens"), f);
    m.Adicionar_Tabela(QStringLiteral("Meses"), f);
    TStatus s = m.Executar(*p);
    ASSERT_TRUE(s.Ok()) << wModelo << ": " << s.wErro.toStdString();
    // Only the first sheet is checked; its name tells which template is open.
    const TPlanilha &k = p->Planilha(0);
    if (k.wNome == u"Folha") {
      // The second copy of a ten-row band that starts at row 3 begins at row 13.
      EXPECT_EQ(k.Texto(*k.Celula(13, 1)), u"b");               // second copy of the ten-row band
      EXPECT_EQ(k.Formula(*k.Celula(15, 2)), u"SUM(B13:B14)");  // the total inside the band, per copy
    } else {
      // The second copy of the seven-column band B:H begins at column 9, which is I.
      EXPECT_EQ(k.Texto(*k.Celula(1, 9)), u"b");  // second copy of the seven-column band
    }
  }
}

// LibreOffice opens every filled workbook without complaint and recalculates it: the first sheet as CSV.
TEST(Relatorio, LibreOffice_Abre_E_Recalcula) {
  struct {
    const char *wCaso;
    QByteArray wXlsx;
    std::vector<const char *> wLinhas;
  } casos[] = {
      {"3 registros", Gerar_Vendas(3), {"Total,3,,1407"}},  // 1*100.5 + 2*201 + 3*301.5
      {"1 registro", Gerar_Vendas(1), {"Total,1,,100.5"}},
      {"sem registros", Gerar_Vendas(0), {"Fim de Relatório"}},
      {"X", Gerar_X(3), {"Soma,60"}},
      {"X vazia", Gerar_X(0), {"Soma"}},
      {"colunas", Gerar_Colunas(), {"Valor,1,2,4,7"}},
      {"detalhe", Gerar_Detalhe(true), {"Subtotal,30", "Subtotal,5", "Total geral,35"}},
      {"detalhe sem campo comum", Gerar_Detalhe(false), {"Total geral,6"}},
      {"mescladas", Gerar_Mescladas(), {"a,Recife"}},
      {"duas planilhas", Gerar_Duas_Planilhas(), {",6"}},
      {"configuracao", Gerar_Configuracao(), {"T"}},
      {"cabecalho", Gerar_Cabecalho(), {"Silva & Filhos"}},
      {"dados como formula", Gerar_Dados_Como_Formula(), {"=1+1,<#Titulo>,=SUM(A1:A3)"}},
  };
  // The bytes are collected in case order, so each result r[i] matches casos[i].
  std::vector<QByteArray> v;
  for (const auto &c : casos) v.push_back(c.wXlsx);
  std::vector<QString> r = teste_wb::Csv_LibreOffice(v);
  // Each expected line must be a substring of that workbook's first sheet as CSV; for example, the
  // detail without a shared field gives (1+2) × 2 = 6.
  for (size_t i = 0; i < r.size(); ++i)
    for (const char *l : casos[i].wLinhas)
      EXPECT_TRUE(r[i].contains(QString::fromUtf8(l))) << casos[i].wCaso << ":\n" << r[i].toStdString();
}

}  // namespace
