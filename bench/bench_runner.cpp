// A report whose query returns 100,000 rows, through the runner: query, fill and the pages laid out
// (the runner lays out the preview's document when the fill ends), first page of the preview drawn,
// PDF written, workbook written. Prints each stage's median time in milliseconds.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "banco_teste/kv_Relatorios_Teste.h"
#include "base/kv_Numeros_C.h"
#include "bench/bench_apoio.h"
#include "data/kv_Dados.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Previsualizador.h"
#include "reports/kv_Relatorio.h"
#include "servicos/kv_Servicos.h"

namespace {

// Service stub for the runner: errors and alerts go to stderr, information, wait and menu calls do
// nothing, and it holds the login state that TDados and TkvRelatorio are built from.
class TServicos_Bench : public TServicos {
 public:
  TEstado_Login &Estado() override { return wEstado; }
  void Erro(const QString &t) override { std::fprintf(stderr, "erro: %s\n", qPrintable(t)); }
  void Alerta(const QString &t) override { std::fprintf(stderr, "alerta: %s\n", qPrintable(t)); }
  void Informacao(const QString &) override {}
  // Every question the runner asks is answered yes, so no dialog can block a run.
  bool Confirma(const QString &) override { return true; }
  void Aguarde(bool) override {}
  void Voltar_Menu() override {}
  TEstado_Login wEstado;
};


}  // namespace

int main(int argc, char **argv) {
  Fixar_Fuso_Horario();  // as the program does at its start
  // Set unconditionally, so the widgets never need a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Numeros_Em_C();
  TServicos_Bench s;
  s.wEstado.wModo_Testes = true;
  s.wEstado.wSchema = QStringLiteral("KZ4");
  s.wEstado.wDireitos = QStringLiteral("RPT.AD-");
  TDados d(s.wEstado);
  // 100,000 daily rows for the daily sales summary's template.
  d.vt_Banco.Executar_Script(QStringLiteral(
      "CREATE TABLE KZ4.KZ4_NOTAS (nNF INTEGER PRIMARY KEY, dtNF TIMESTAMP, codCLIENTE INTEGER, vlrTOTAL "
      "DECIMAL(12,2));"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
      "INSERT INTO KZ4.KZ4_NOTAS SELECT i, datetime('1800-01-01', '+' || i || ' days'), 1, (i % 997) * 1.25 FROM n;")
                                   .replace(QStringLiteral("99999"), QString::number(bench::Curto() ? 1999 : 99999)));
  // A copy of the third test report, with its parameters cleared and its query replaced by one
  // over the generated KZ4_NOTAS rows, sorted by date.
  TRelatorio_Teste r = Relatorios_Teste()[2];
  r.Parametros.clear();
  r.Consultas[0].Comandos = QStringLiteral("SELECT dtNF, vlrTOTAL VENDAS FROM KZ4_NOTAS ORDER BY dtNF");
  r.Comentarios = QStringLiteral("x");
  TkvRelatorio t(s, d);
  t.resize(1000, 800);
  t.show();
  QTemporaryDir wPasta;
  t.wDialogo_Salvar = [&](const QString &, const QString &, const QString &) { return wPasta.filePath("bench"); };
  // The template names the period values: give them as parameters of no query.
  TParametro_Relatorio a, b;
  // Two date parameters: b is copied from a, then renumbered and renamed.
  a.Sequencia = 1, a.Nome = "dtINICIAL", a.Descricao = "De", a.Tipo = 1, a.Valor_Inicial = "D.DIA";
  b = a, b.Sequencia = 2, b.Nome = "dtFINAL";
  r.Parametros = {a, b};
  // Read once, outside the timed rounds.
  const QByteArray wTemplate = Ler_Recurso_Teste(r.Recurso_Template);
  bench::TAmostras wPrepara, wConsulta, wPrimeira, wPdf, wXlsx;
  int wPaginas = 0;
  // Each round runs every stage in order on the same runner. t0 is reset after each stage, so each
  // sample holds that stage alone, in milliseconds.
  for (int i = 0; i < bench::Rodadas(); ++i) {
    double t0 = bench::Agora();
    if (!t.Prepara_Tela(wTemplate, *Gravar_Arquivo_Consultas(r.Consultas), *Gravar_Arquivo_Parametros(r.Parametros),
                        Para_Ansi(r.Comentarios), -1))
      return 1;
    wPrepara.wValores.push_back((bench::Agora() - t0) * 1000), t0 = bench::Agora();
    // Runs the query, the fill and the layout; a false Resultado ends the bench with exit code 1.
    t.btExecutarClick();
    if (!t.Resultado()) return 1;
    wConsulta.wValores.push_back((bench::Agora() - t0) * 1000), t0 = bench::Agora();
    // The repaint plus processEvents makes the first page actually drawn inside the timed stage.
    t.Previsualizador()->repaint();
    app.processEvents();
    wPrimeira.wValores.push_back((bench::Agora() - t0) * 1000), t0 = bench::Agora();
    // Only the last round's page count is printed.
    wPaginas = t.Previsualizador()->Quantidade_Paginas();
    t.btPDFClick();
    wPdf.wValores.push_back((bench::Agora() - t0) * 1000), t0 = bench::Agora();
    t.btXLSClick();
    wXlsx.wValores.push_back((bench::Agora() - t0) * 1000);
  }
  bench::Imprimir("runner-prepare", wPrepara, "ms");
  bench::Imprimir("runner-query-fill-layout", wConsulta, "ms");
  bench::Imprimir("runner-first-page-draw", wPrimeira, "ms");
  bench::Imprimir("runner-pdf", wPdf, "ms");
  bench::Imprimir("runner-xlsx", wXlsx, "ms");
  std::printf("runner-pages: %d\n", wPaginas);
  // The sizes come from the last round's files; a missing file reports 0.
  std::printf("runner-pdf-bytes: %lld\n", static_cast<long long>(QFileInfo(wPasta.filePath("bench.PDF")).size()));
  std::printf("runner-xlsx-bytes: %lld\n", static_cast<long long>(QFileInfo(wPasta.filePath("bench.XLSx")).size()));
  return 0;
}
