/*
 * Builds the three sample report definitions once and turns any one of them into the column values
 * of its report row. Montar fills each TRelatorio_Teste with its texts, queries and parameters,
 * and Relatorios_Teste keeps them in a function-local static. Ler_Recurso_Teste reads embedded
 * template and icon bytes and registers the compiled resources on its first call.
 * Linha_Relatorio_Teste reads both resources, then encodes the template, queries and parameters
 * with the format helpers, stopping at the first failure and passing its message on.
 */
#include "banco_teste/kv_Relatorios_Teste.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Template.h"

// The templates and icons are compiled into this library (resources/quadrivo.qrc); a static library
// must register them itself.
static void Registrar_Recursos() { Q_INIT_RESOURCE(quadrivo); }

namespace {

// Each piece is decoded as UTF-8 so accented text survives. The pieces are joined with CR LF and
// no trailing separator, so a single line comes back unchanged.
QString Linhas(std::initializer_list<const char *> wLinhas) {
  QStringList wTexto;
  for (const char *l : wLinhas) wTexto << QString::fromUtf8(l);
  return wTexto.join(QStringLiteral("\r\n"));
}

// Later parameters are built as copies of earlier ones, so every field not overwritten below
// carries over from the copy it started from.
QList<TRelatorio_Teste> Montar() {
  TRelatorio_Teste r1;
  r1.csID = 1;
  r1.csDESCRICAO = QStringLiteral("Custo de produtos - Teste");
  r1.csRESUMO = QStringLiteral("Exibe o custo de fabricação de um produto");
  r1.Comentarios = Linhas({"Esse relatório exibe o custo de fabricação do produto selecionado.",
                           "O custo será separado por:", "   - Custos com matérias-primas",
                           "   - Custos com prestadores produtivos", "   - Custos com setores produtivos."});
  // The braces fill TConsultas fields in declaration order, so the position of each value here
  // must follow that struct.
  r1.Consultas = {{QStringLiteral("Produto"), QString(),
                   Linhas({"SELECT codPROD, DESCRICAO, cstMP, cstPS, cstSP, cstMP + cstPS + cstSP cstTOTAL",
                           "FROM KZ4_PRODUTOS", "WHERE codPROD = :CODIGO"}),
                   true, false, QStringLiteral("=$1:$28")}};
  // Filled field by field; fields not set keep the defaults of TParametro_Relatorio.
  TParametro_Relatorio p;
  p.Sequencia = 1;
  p.Nome = QStringLiteral("Codigo");
  p.Descricao = QStringLiteral("Código do produto");
  p.Tipo = 6;
  p.Tamanho = 15;
  p.Obrig = true;
  p.Valores_Lista = Linhas({"SELECT codPROD CODIGO, DESCRICAO", "FROM KZ4_PRODUTOS", "ORDER BY DESCRICAO"});
  r1.Parametros = {p};
  r1.csNOME = QStringLiteral("Custo_Produtos.xlsx");
  r1.Recurso_Template = QStringLiteral(":/samples/Custo_Produtos.xlsx");
  r1.Recurso_Icone = QStringLiteral(":/samples/custo_produtos.png");

  TRelatorio_Teste r2;
  r2.csID = 2;
  r2.csDESCRICAO = QStringLiteral("Produtos x cliente - Teste");
  r2.csRESUMO = QStringLiteral("Totaliza as vendas dos produtos por cliente");
  r2.Comentarios = Linhas({"Totaliza as vendas dos produtos por cliente no período indicado.",
                           "O primeiro campo desta tela é opcional, ou seja, se você não informar o produto "
                           "desejado, serão listadas as vendas de todos os produtos comercializados no período."});
  r2.Consultas = {{QStringLiteral("Produto"), QString(),
                   Linhas({"SELECT codPROD, DESCRICAO FROM KZ4_PRODUTOS", "WHERE codPROD = :CODIGO OR :CODIGO = ''",
                           "ORDER BY DESCRICAO"}),
                   true, false, QStringLiteral("=$5:$11")},
                  {QStringLiteral("Vendas"), QString(),
                   Linhas({"SELECT I.codPROD, V.codCLIENTE, C.NOME,",
                           "SUM(qtdVENDA) qtdTOTAL, SUM(qtdVENDA * vlrUNITARIO) vlrTOTAL", "FROM KZ4_ITENS I",
                           "JOIN KZ4_NOTAS V ON V.nNF = I.nNF", "JOIN KZ4_CLIENTES C ON C.codCLIENTE = V.codCLIENTE",
                           "WHERE DATE(dtNF) BETWEEN DATE(:dtINICIAL) AND DATE(:dtFINAL)",
                           "GROUP BY I.codPROD, V.codCLIENTE, C.NOME", "ORDER BY I.codPROD, C.NOME"}),
                   true, false, QStringLiteral("=$8:$8")}};
  // Copies p, keeping Sequencia, Nome, Tipo and Tamanho. It is not required, which matches the
  // ':CODIGO = ''' branch of the Produto query that lists every product when the code is blank.
  TParametro_Relatorio p1 = p;
  p1.Descricao = QStringLiteral("Código do produto (branco = todos):");
  p1.Obrig = false;
  p1.Consulta = QStringLiteral("PRODUTO");
  p1.Valores_Lista = Linhas({"SELECT codPROD, DESCRICAO", "FROM KZ4_PRODUTOS", "ORDER BY DESCRICAO"});
  // Started fresh rather than copied, so Tamanho keeps its default.
  TParametro_Relatorio p2;
  p2.Sequencia = 2;
  p2.Nome = QStringLiteral("dtINICIAL");
  p2.Descricao = QStringLiteral("Data inicial");
  p2.Tipo = 1;
  p2.Obrig = true;
  p2.Valor_Inicial = QStringLiteral("D.DIA-D030");
  // Copies p2, so Tipo and Obrig carry over and only sequence, name, text and initial value
  // change.
  TParametro_Relatorio p3 = p2;
  p3.Sequencia = 3;
  p3.Nome = QStringLiteral("dtFINAL");
  p3.Descricao = QStringLiteral("DAta final");
  p3.Valor_Inicial = QStringLiteral("D.DIA");
  // Listed in Sequencia order 1, 2, 3.
  r2.Parametros = {p1, p2, p3};
  r2.csNOME = QStringLiteral("Produtos_Cliente.xlsx");
  r2.Recurso_Template = QStringLiteral(":/samples/Produtos_Cliente.xlsx");
  r2.Recurso_Icone = QStringLiteral(":/samples/produtos_cliente.png");

  TRelatorio_Teste r3;
  r3.csID = 3;
  r3.csDESCRICAO = QStringLiteral("Resumo diário de vendas - Teste");
  r3.csRESUMO = QStringLiteral("Totaliza as vendas por dia");
  r3.Comentarios = QStringLiteral("Totaliza as vendas diárias do período informado acima. ");
  // Only report whose query passes true for both flags.
  r3.Consultas = {
      {QStringLiteral("Resumo"), QString(),
       Linhas({"SELECT dtNF, SUM(vlrTOTAL) VENDAS", "FROM KZ4_NOTAS",
               "WHERE DATE(dtNF) BETWEEN DATE(:dtINICIAL) AND DATE(:dtFINAL)", "GROUP BY dtNF", "ORDER BY dtNF"}),
       true, true, QStringLiteral("=$5:$5")}};
  // Keeps the name dtINICIAL from p2, which the Resumo query binds as :dtINICIAL.
  TParametro_Relatorio q1 = p2;
  q1.Sequencia = 1;
  q1.Descricao = QStringLiteral("Totalizar do dia");
  // Keeps the name dtFINAL from p3, which the query binds as :dtFINAL.
  TParametro_Relatorio q2 = p3;
  q2.Sequencia = 2;
  q2.Descricao = QStringLiteral("Totalizar até o dia");
  q2.Valor_Inicial = QStringLiteral("D.DiA");
  r3.Parametros = {q1, q2};
  r3.csNOME = QStringLiteral("Resumo_Vendas.xlsx");
  r3.Recurso_Template = QStringLiteral(":/samples/Resumo_Vendas.xlsx");
  r3.Recurso_Icone = QStringLiteral(":/samples/resumo_vendas.png");
  // Returned in csID order, as the header promises.
  return {r1, r2, r3};
}

}  // namespace

// Built on the first call; C++ makes this initialisation run once even under concurrent first
// calls, and the reference stays valid for the life of the program.
const QList<TRelatorio_Teste> &Relatorios_Teste() {
  static const QList<TRelatorio_Teste> wRelatorios = Montar();
  return wRelatorios;
}

QByteArray Ler_Recurso_Teste(const QString &wCaminho) {
  // The comma expression runs Registrar_Recursos exactly once, on the first read, before any ':/'
  // path is opened.
  static const bool wRegistrado = (Registrar_Recursos(), true);
  (void)wRegistrado;
  QFile wArquivo(wCaminho);
  // A path that cannot be opened gives an empty array, and a resource that exists but is empty
  // looks the same to the callers.
  if (!wArquivo.open(QIODevice::ReadOnly)) return {};
  return wArquivo.readAll();
}

TResultado<QList<TColuna_Valor>> Linha_Relatorio_Teste(const TRelatorio_Teste &r) {
  using R = TResultado<QList<TColuna_Valor>>;
  // Both resources are read before either is checked; a missing template is reported ahead of a
  // missing icon.
  const QByteArray wPlanilha = Ler_Recurso_Teste(r.Recurso_Template);
  const QByteArray wIcone = Ler_Recurso_Teste(r.Recurso_Icone);
  if (wPlanilha.isEmpty()) return R::Falha(QStringLiteral("Template não encontrado: ") + r.Recurso_Template);
  if (wIcone.isEmpty()) return R::Falha(QStringLiteral("Ícone não encontrado: ") + r.Recurso_Icone);
  // Each encoding step returns a TResultado whose wErro is passed up unchanged on failure.
  const TResultado<QByteArray> wTemplate = Comprimir_Template(wPlanilha);
  if (!wTemplate) return R::Falha(wTemplate.wErro);
  const TResultado<QByteArray> wConsultas = Gravar_Arquivo_Consultas(r.Consultas);
  if (!wConsultas) return R::Falha(wConsultas.wErro);
  const TResultado<QByteArray> wParametros = Gravar_Arquivo_Parametros(r.Parametros);
  if (!wParametros) return R::Falha(wParametros.wErro);

  // A fixed creation moment, so the row is the same on every run.
  const QDateTime wCriacao(QDate(2018, 7, 9), QTime(0, 0));
  // One entry per column in table order. An invalid QVariant stands for NULL, and only the
  // comments are converted with Para_Ansi while the other texts stay QString.
  return R::Sucesso({
      {QStringLiteral("csID"), r.csID},
      {QStringLiteral("csDESCRICAO"), r.csDESCRICAO},
      {QStringLiteral("csRESUMO"), r.csRESUMO},
      {QStringLiteral("csCOMENTARIOS"), Para_Ansi(r.Comentarios)},
      {QStringLiteral("csDATA_CRIACAO"), wCriacao},
      {QStringLiteral("csDATA_ALTERACAO"), QVariant()},
      {QStringLiteral("csDATA_EXECUCAO"), QVariant()},
      {QStringLiteral("csQTDE_EXEC"), 0},
      {QStringLiteral("csVERSAO"), 1},
      {QStringLiteral("csDIREITO_USO"), 0},
      {QStringLiteral("csTEMPLATE"), *wTemplate},
      {QStringLiteral("csNOME"), r.csNOME},
      {QStringLiteral("csPARAMETROS"), *wParametros},
      {QStringLiteral("csQUERYS"), *wConsultas},
      {QStringLiteral("csSTATUS"), true},
      {QStringLiteral("csMOBILE"), true},
      {QStringLiteral("csSENHA"), QStringLiteral("")},
      {QStringLiteral("csIMAGEM"), wIcone},
      {QStringLiteral("csIMAGEM_CLS"), QVariant()},
      {QStringLiteral("csMENU"), 0},
      {QStringLiteral("csTESTE_OK"), true},
      {QStringLiteral("csDATA_INICIAL"), QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
      {QStringLiteral("csDATA_FINAL"), QDateTime(QDate(2100, 12, 31), QTime(0, 0))},
  });
}
