// The SQL console on the local test database against PostgreSQL, for the same 200,000 rows x 10 mixed
// columns: the grid's first rows (opened and painted) and each export, each read as the console reads
// its result (the grid's first block, then the export from the first row of the same result). Both
// sides run in this process, one after the other in each round; medians of 5 rounds.
// Prints "name: value unit" for each side, each export's file size on both sides (and whether the
// two files hold the same bytes), and
// "test-db-grid-ratio: X", "test-db-csv-ratio: X", ... (the test database's time over PostgreSQL's).
// The grid is also timed as it was read before the stepping cursor, the whole result taken into the
// test database's dataset first ("test-db-dataset-grid-first-rows").
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "banco_teste/kv_Banco_Teste.h"
#include "bench/bench_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "formatos/kv_Regional.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Cursor_SQLite.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Modelo_Resultado.h"

namespace {

int wLinhas = 200000;
QString wSchema;

// The same columns and values on both sides: the test database keeps dates as its text and
// Booleans as 0 and 1 under the declared types.
QString Tabela_PG() {
  return QStringLiteral(
             "CREATE TABLE %1.bench AS SELECT g::int8 AS id, (g % 100000)::int4 AS inteiro, "
             "(g * 1.25)::float8 AS real, ((g % 1000000) / 100.0)::numeric(12,2) AS valor, "
             "('texto ' || g)::varchar(30) AS texto, repeat('m', g % 40) AS memo, (g % 2 = 0) AS ativo, "
             "DATE '2000-01-01' + (g % 9000) AS dia, TIMESTAMP '2020-01-01' + g * INTERVAL '1 second' "
             "AS momento, TIME '00:00' + (g % 86400) * INTERVAL '1 second' AS hora "
             "FROM generate_series(1, %2) AS g")
      .arg(wSchema)
      .arg(wLinhas);
}

QString Tabela_Teste() {
  return QStringLiteral(
             "CREATE TABLE bench (id BIGINT, inteiro INTEGER, real DOUBLE PRECISION, valor DECIMAL(12,2), "
             "texto VARCHAR(30), memo TEXT, ativo BOOLEAN, dia DATE, momento TIMESTAMP, hora TIME);\n"
             "INSERT INTO bench WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
             "SELECT g, g % 100000, g * 1.25, (g % 1000000) / 100.0, 'texto ' || g, "
             "substr('mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm', 1, g % 40), g % 2 = 0, "
             "date('2000-01-01', '+' || (g % 9000) || ' days'), datetime('2020-01-01', '+' || g || ' seconds'), "
             "'1899-12-30 ' || time(g % 86400, 'unixepoch') FROM s")
      .arg(wLinhas);
}

const QString cConsulta_Teste = QStringLiteral("SELECT * FROM bench");
QString Consulta_PG() { return QStringLiteral("SELECT * FROM %1.bench").arg(wSchema); }

using TAbrir = std::function<std::unique_ptr<TCursor_Linhas>()>;

// Milliseconds until the grid is painted with its first rows.
double Grade(const TAbrir &wAbrir) {
  TModelo_Resultado m;
  QTableView v;
  v.resize(1000, 600);
  const double t0 = bench::Agora();
  m.Abrir(wAbrir());
  v.setModel(&m);
  v.show();
  v.grab();
  return (bench::Agora() - t0) * 1000;
}

// Milliseconds of the grid's first block and then the export of the whole result from its first row.
double Exportar(const TAbrir &wAbrir, int wModo, const QString &wArquivo) {
  const double t0 = bench::Agora();
  TModelo_Resultado m;
  m.Abrir(wAbrir());
  TCursor_Linhas &c = *m.Cursor();
  if (!c.Recomecar()) return -1;
  const TStatus e = Exportar_Resultado(c, wArquivo, wModo, TMascaras());
  if (!e) {
    std::fprintf(stderr, "export: %s\n", qPrintable(e.wErro));
    return -1;
  }
  return (bench::Agora() - t0) * 1000;
}

// Milliseconds to read every row of the result through Proxima, as the exports other than
// PostgreSQL's CSV read it.
double Ler_Tudo(const TAbrir &wAbrir) {
  const double t0 = bench::Agora();
  std::unique_ptr<TCursor_Linhas> c = wAbrir();
  QList<QVariant> l;
  while (c->Proxima(l)) {
  }
  return (bench::Agora() - t0) * 1000;
}

QByteArray Conteudo(const QString &wArquivo) {
  QFile f(wArquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Comparar(const char *wNome, const std::function<double(const TAbrir &, const QString &)> &wMedir,
              const TAbrir &wTeste, const TAbrir &wPG, const QString &wArquivo_Teste, const QString &wArquivo_PG,
              int &wFalhas) {
  bench::TAmostras t, p;
  for (int i = 0; i < bench::Rodadas(); ++i) {
    const double a = wMedir(wTeste, wArquivo_Teste), b = wMedir(wPG, wArquivo_PG);
    if (a < 0 || b < 0) {
      ++wFalhas;
      return;
    }
    t.wValores.push_back(a);
    p.wValores.push_back(b);
  }
  bench::Imprimir(QByteArray("test-db-").append(wNome).constData(), t, "ms");
  bench::Imprimir(QByteArray("postgresql-").append(wNome).constData(), p, "ms");
  if (!wArquivo_Teste.isEmpty())
    std::printf("%s-size: test database %lld bytes, PostgreSQL %lld bytes (%s)\n", wNome,
                qint64(QFileInfo(wArquivo_Teste).size()), qint64(QFileInfo(wArquivo_PG).size()),
                Conteudo(wArquivo_Teste) == Conteudo(wArquivo_PG) ? "the same bytes" : "different bytes");
  bench::Imprimir_Razao(QByteArray("test-db-").append(wNome).constData(), t.Mediana() / p.Mediana());
}

}  // namespace

int main(int argc, char **argv) {
  Fixar_Fuso_Horario();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Definir_Regional(TRegional::Pt_BR());
  const auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  if (!p) {
    std::fprintf(stderr, "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar\n");
    return 1;
  }
  if (bench::Curto()) wLinhas = 5000;
  TBanco_Teste wTeste;
  TConexao_Direta wPG;
  wPG.Configurar(*p);
  wPG.Conectar();
  wSchema = QStringLiteral("bench_teste_%1").arg(QCoreApplication::applicationPid());
  try {
    wTeste.Executar_Script(Tabela_Teste());
  } catch (const TErro_Dados &e) {
    std::fprintf(stderr, "test database: %s\n", qPrintable(e.Mensagem()));
    return 1;
  }
  QSqlQuery q(wPG.Banco());
  if (!q.exec(QStringLiteral("CREATE SCHEMA ") + wSchema) || !q.exec(Tabela_PG())) {
    std::fprintf(stderr, "postgresql: cannot make the table\n");
    return 1;
  }
  std::printf("sql-test-db-rows: %d rows x 10 columns on each side\n", wLinhas);
  const TAbrir wAbrir_Teste = [&] { return std::make_unique<TCursor_SQLite>(wTeste.Handle(), cConsulta_Teste); };
  const TAbrir wAbrir_PG = [&] {
    return std::make_unique<TCursor_Qt_SQL>(wPG.Banco(), Consulta_PG(), TSessao::Partilhada);
  };
  int wFalhas = 0;
  const auto wGrade = [](const TAbrir &a, const QString &) { return Grade(a); };
  Comparar("grid-first-rows", wGrade, wAbrir_Teste, wAbrir_PG, {}, {}, wFalhas);
  const auto wLer = [](const TAbrir &a, const QString &) { return Ler_Tudo(a); };
  Comparar("read-all-rows", wLer, wAbrir_Teste, wAbrir_PG, {}, {}, wFalhas);
  {  // the test database's dataset, as the console read it before
    std::unique_ptr<TConsulta> c = wTeste.Nova_Consulta();
    bench::TAmostras a;
    for (int i = 0; i < bench::Rodadas(); ++i)
      a.wValores.push_back(Grade([&] {
        c->Abrir_Texto(cConsulta_Teste);
        return std::make_unique<TCursor_Consulta>(*c);
      }));
    bench::Imprimir("test-db-dataset-grid-first-rows", a, "ms");
  }
  QTemporaryDir wPasta;
  const struct {
    const char *wNome, *wExtensao;
    int wModo;
  } wFormatos[] = {{"csv", "CSV", mdCSV},
                   {"txt", "TXT", mdTexto},
                   {"html", "HTML", mdHTML},
                   {"xlsx", "xlsx", mdPlanilha},
                   {"xls", "xls", mdPlanilha}};
  for (const auto &f : wFormatos) {
    if (argc > 1 && qstrcmp(argv[1], f.wNome) != 0) continue;
    const int wModo = f.wModo;
    const auto wMedir = [wModo](const TAbrir &a, const QString &wArquivo) { return Exportar(a, wModo, wArquivo); };
    Comparar(QByteArray(f.wNome).append("-export").constData(), wMedir, wAbrir_Teste, wAbrir_PG,
             wPasta.filePath(QStringLiteral("teste.%1").arg(QLatin1String(f.wExtensao))),
             wPasta.filePath(QStringLiteral("pg.%1").arg(QLatin1String(f.wExtensao))), wFalhas);
  }
  q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
  return wFalhas ? 1 : 0;
}
