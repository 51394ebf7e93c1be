/*
 * Builds the fixtures the report runner tests share: four sample tables filled from generated
 * data, the four byte parts a runner screen is prepared from, a query that returns every row, a
 * runner screen with scripted save answers and an exit counter, and a reader of one workbook cell.
 * TAmbiente creates the tables on its data layer's database before it constructs the screen over
 * that same data layer. Rodar only executes statements; Executar opens a query and reads its rows
 * from the first one.
 */
#include "relatorio_apoio.h"

#include <QFile>

#include "banco_teste/kv_Dados_Teste.h"
#include "formatos/kv_Ansi.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"

namespace teste_relatorio {

namespace {

// Each name in wNomes is bound to the value at the same index, so wValores must hold at least as
// many entries as wNomes.
void Rodar(TConexao &c, const QString &wSQL, const QStringList &wNomes = {}, const QList<TValor> &wValores = {}) {
  std::unique_ptr<TConsulta> q = c.Nova_Consulta();
  q->Definir_SQL({wSQL});
  for (int i = 0; i < wNomes.size(); ++i) q->Atribuir_Valor(wNomes[i], wValores[i]);
  q->Executar();
}

}  // namespace

void Criar_Tabelas_Amostra(TConexao &c, const QString &s) {
  // An empty schema leaves the names unqualified; with "KZ4" the first table becomes
  // "KZ4.KZ4_CLIENTES".
  const QString p = s.isEmpty() ? QString() : s + QLatin1Char('.');
  Rodar(c, "CREATE TABLE " + p + "KZ4_CLIENTES (codCLIENTE INTEGER PRIMARY KEY, NOME VARCHAR(45))");
  Rodar(c, "CREATE TABLE " + p +
               "KZ4_PRODUTOS (codPROD VARCHAR(15) PRIMARY KEY, DESCRICAO VARCHAR(60), cstMP DECIMAL(12,2), "
               "cstPS DECIMAL(12,2), cstSP DECIMAL(12,2))");
  Rodar(c, "CREATE TABLE " + p +
               "KZ4_NOTAS (nNF INTEGER PRIMARY KEY, dtNF TIMESTAMP, codCLIENTE INTEGER, vlrTOTAL DECIMAL(12,2))");
  Rodar(c, "CREATE TABLE " + p +
               "KZ4_ITENS (nNF INTEGER, nITEM INTEGER, codPROD VARCHAR(15), vlrUNITARIO DECIMAL(12,2), "
               "qtdVENDA DECIMAL(12,2), PRIMARY KEY (nNF, nITEM))");
  // The rows are generated from today's date, so the dates stored differ from one day to the next.
  const TDados_Teste d = Gerar_Dados_Teste(QDate::currentDate());
  for (const TCliente_Teste &x : d.Clientes)
    Rodar(c, "INSERT INTO " + p + "KZ4_CLIENTES VALUES (:A, :B)", {"A", "B"}, {x.codCLIENTE, x.NOME});
  for (const TProduto_Teste &x : d.Produtos)
    Rodar(c, "INSERT INTO " + p + "KZ4_PRODUTOS VALUES (:A, :B, :C, :D, :E)", {"A", "B", "C", "D", "E"},
          {x.codPROD, x.DESCRICAO, x.cstMP, x.cstPS, x.cstSP});
  // Money values are rounded to cents before binding: 12.345 gives round(1234.5) = 1235, then
  // 12.35, since std::round takes halves away from zero.
  for (const TNota_Teste &x : d.Notas)
    Rodar(c, "INSERT INTO " + p + "KZ4_NOTAS VALUES (:A, :B, :C, :D)", {"A", "B", "C", "D"},
          {x.nNF, x.dtNF, x.codCLIENTE, std::round(x.vlrTOTAL * 100) / 100});
  for (const TItem_Teste &x : d.Itens)
    Rodar(c, "INSERT INTO " + p + "KZ4_ITENS VALUES (:A, :B, :C, :D, :E)", {"A", "B", "C", "D", "E"},
          {x.nNF, x.nITEM, x.codPROD, std::round(x.vlrUNITARIO * 100) / 100, x.qtdVENDA});
}

// Reads the template resource the test report names and hands it, with the report's queries,
// parameters and comments, to the overload below.
TPartes Partes(const TRelatorio_Teste &r) {
  return Partes(Ler_Recurso_Teste(r.Recurso_Template), r.Consultas, r.Parametros, r.Comentarios);
}

TPartes Partes(const QByteArray &wTemplate, const QList<TConsultas> &wConsultas,
               const QList<TParametro_Relatorio> &wParametros, const QString &wComentarios) {
  TPartes p;
  p.wTemplate = wTemplate;
  // The query and parameter lists become the byte forms the runner takes; the comments pass
  // through Para_Ansi.
  p.wQuerys = *Gravar_Arquivo_Consultas(wConsultas);
  p.wParametros = *Gravar_Arquivo_Parametros(wParametros);
  p.wComentarios = Para_Ansi(wComentarios);
  return p;
}

QList<QList<QVariant>> Executar(TConexao &c, const QString &wSQL, const QList<TValor> &wValores,
                                const QStringList &wNomes) {
  std::unique_ptr<TConsulta> q = c.Nova_Consulta();
  // Splitting on CRLF gives Definir_SQL one entry per line, so text that breaks lines with LF
  // alone stays one line.
  q->Definir_SQL(wSQL.split(QStringLiteral("\r\n")));
  // Without explicit names the values bind, in order, to the names the query reports; whichever of
  // the two lists is longer has its extra entries ignored.
  const QStringList n = wNomes.isEmpty() ? q->Nomes_Parametros() : wNomes;
  for (int i = 0; i < n.size() && i < wValores.size(); ++i) q->Atribuir_Valor(n[i], wValores[i]);
  q->Abrir();
  q->Primeiro();
  return teste::Ler_Linhas(*q);
}

// Test mode, schema KZ4 and the rights string are set before the tables and the screen are
// created, so both see them.
TAmbiente::TAmbiente() {
  wServicos.wEstado.wModo_Testes = true;
  wServicos.wEstado.wSchema = QStringLiteral("KZ4");
  wServicos.wEstado.wDireitos = QStringLiteral("RPT.AD-");
  Criar_Tabelas_Amostra(wDados.vt_Banco, QStringLiteral("KZ4"));
  wTela = std::make_unique<TkvRelatorio>(wServicos, wDados);
  wTela->resize(900, 700);
  // Each save dialog call takes the next name queued in wArquivos_Escolhidos; once the queue is
  // empty it answers an empty string.
  wTela->wDialogo_Salvar = [this](const QString &, const QString &, const QString &) {
    return wArquivos_Escolhidos.isEmpty() ? QString() : wArquivos_Escolhidos.takeFirst();
  };
  wTela->wAo_Sair = [this] { ++wSaidas; };
}

// An absent cell or an unhandled type gives an invalid QVariant; a Boolean is read from wNumero as
// nonzero; an error's text gets "#ERR:" in front, so it never equals a plain text cell.
QVariant Celula(const wb::TPasta_Trabalho &w, int s, uint32_t l, uint32_t c) {
  const wb::TPlanilha &p = w.Planilha(s);
  const wb::TCelula *x = p.Celula(l, c);
  if (!x) return {};
  switch (x->wTipo) {
    case wb::TTipo_Celula::Numero:
      return x->wNumero;
    case wb::TTipo_Celula::Texto:
      return p.Texto(*x);
    case wb::TTipo_Celula::Booleano:
      return x->wNumero != 0;
    case wb::TTipo_Celula::Erro:
      return QStringLiteral("#ERR:") + p.Texto(*x);
    default:
      return {};
  }
}

// Fixture names are resolved under "reports/", e.g. "quatro_folhas.xlsx" becomes
// "reports/quatro_folhas.xlsx".
QByteArray Fixture(const QString &wNome) { return teste::Ler_Fixture(QStringLiteral("reports/") + wNome); }

}  // namespace teste_relatorio
