// The SQL console on PostgreSQL: a result of 1,000,000 rows x 10 mixed columns opened in the grid
// (time until its first rows are painted) and exported in each format (time and peak memory of the
// export, each in a child process of its own, at 100,000 and 1,000,000 rows to show memory stays
// flat); the CSV export timed beside psql's \copy of the same query to CSV in the same run, each
// side's peak memory its own process's (psql's read just before it exits).
// Prints "name: value unit", "csv-export-ratio: X" (our time over psql's, medians of 5 runs) and, for
// each other format, its time over the CSV export's ("txt-export-ratio: X").
// With a format's name as the argument ("csv", "txt", "html", "xlsx", "xls") only that export runs
// (and psql's \copy beside the CSV one).
#include <QApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "bench/bench_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Regional.h"
#include "data/kv_Sistema_BD.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Modelo_Resultado.h"

namespace {

TParametros_Conexao wParametros;
QString wSchema;

QString Consulta(int wLinhas) {
  return QStringLiteral("SELECT * FROM %1.bench WHERE id <= %2").arg(wSchema).arg(wLinhas);
}

bool Executar(QSqlDatabase b, const QString &s) {
  QSqlQuery q(b);
  if (q.exec(s)) return true;
  std::fprintf(stderr, "%s\n", qPrintable(Texto_Erro_Qt_SQL(q.lastError())));
  return false;
}

// One export in this process: connects, reads the query, writes the file; seconds, or -1.
double Exportar(int wModo, const QString &wArquivo, int wLinhas) {
  const double t0 = bench::Agora();
  try {
    TConexao_Direta c;
    c.Configurar(wParametros);
    c.Conectar();
    // as the console reads its result: in the session its scripts use
    TCursor_Qt_SQL wCursor(c.Banco(), Consulta(wLinhas), TSessao::Partilhada);
    const QString e = Exportar_Resultado(wCursor, wArquivo, wModo, TMascaras()).wErro;
    if (!e.isEmpty()) {
      std::fprintf(stderr, "export: %s\n", qPrintable(e));
      return -1;
    }
  } catch (const TErro_Dados &e) {
    std::fprintf(stderr, "export: %s\n", qPrintable(e.Mensagem()));
    return -1;
  }
  return bench::Agora() - t0;
}

// psql's \copy of the same query to CSV; seconds and psql's own peak memory, or -1.
double Psql(const QString &wArquivo, int wLinhas, double &wPico_MB) {
  const QString wURL = qEnvironmentVariable("QUADRIVO_TEST_PG");
  const QByteArray wComando =
      QStringLiteral("\\copy (%1) TO '%2' WITH (FORMAT csv, HEADER)").arg(Consulta(wLinhas), wArquivo).toUtf8();
  const QByteArray u = wURL.toUtf8();
  char *const wArgs[] = {const_cast<char *>("psql"),
                         const_cast<char *>("-q"),
                         const_cast<char *>("-X"),
                         const_cast<char *>(u.constData()),
                         const_cast<char *>("-c"),
                         const_cast<char *>(wComando.constData()),
                         nullptr};
  return bench::Executar_Medindo(wArgs, wPico_MB);
}

}  // namespace

int main(int argc, char **argv) {
  Fixar_Fuso_Horario();  // as the program does at its start
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Definir_Regional(TRegional::Pt_BR());
  const auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  if (!p) {
    std::fprintf(stderr, "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar\n");
    return 1;
  }
  wParametros = *p;
  const char *wSo = argc > 1 ? argv[1] : nullptr;  // one format alone
  const int wTotal = bench::Curto() ? 20000 : 1000000;
  const int wMenor = bench::Curto() ? 2000 : 100000;
  TConexao_Direta wPrincipal;
  wPrincipal.Configurar(wParametros);
  wPrincipal.Conectar();
  wSchema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
  QSqlDatabase b = wPrincipal.Banco();
  if (!Executar(b, QStringLiteral("CREATE SCHEMA ") + wSchema)) return 1;
  const double t0 = bench::Agora();
  if (!Executar(b, QStringLiteral("CREATE TABLE %1.bench AS SELECT g::int8 AS id, (g % 100000)::int4 AS inteiro, "
                                  "(g * 1.25)::float8 AS real, ((g % 1000000) / 100.0)::numeric(12,2) AS valor, "
                                  "('texto ' || g)::varchar(30) AS texto, repeat('m', g % 40) AS memo, "
                                  "(g % 2 = 0) AS ativo, DATE '2000-01-01' + (g % 9000) AS dia, "
                                  "TIMESTAMP '2020-01-01' + g * INTERVAL '1 second' AS momento, "
                                  "TIME '00:00' + (g % 86400) * INTERVAL '1 second' AS hora "
                                  "FROM generate_series(1, %2) AS g")
                       .arg(wSchema)
                       .arg(wTotal)) ||
      !Executar(b, QStringLiteral("ANALYZE %1.bench").arg(wSchema)))
    return 1;
  std::printf("sql-table-rows: %d rows x 10 columns (made in %.1f s)\n", wTotal, bench::Agora() - t0);
  QTemporaryDir wPasta;
  int wFalhas = 0;

  // The grid: the query on the grid's connection, its first block read and painted.
  if (!wSo) {
    TConexao_Direta wLeitura;
    wLeitura.Configurar(wParametros);
    wLeitura.Conectar();
    bench::TAmostras a;
    double wPico = 0;
    for (int i = 0; i < bench::Rodadas(); ++i) {
      TModelo_Resultado m;
      QTableView v;
      v.resize(1000, 600);
      const double s0 = bench::Agora();
      m.Abrir(std::make_unique<TCursor_Qt_SQL>(wLeitura.Banco(), Consulta(wTotal), TSessao::Partilhada));
      v.setModel(&m);
      v.show();
      v.grab();  // painted with its first rows
      a.wValores.push_back((bench::Agora() - s0) * 1000);
      wPico = std::max(wPico, double(m.Linhas_Lidas()));
    }
    bench::Imprimir("sql-grid-first-rows", a, "ms");
    std::printf("sql-grid-rows-read-at-open: %.0f rows of %d\n", wPico, wTotal);
  }

  // Exports: time and peak memory, at the smaller and the full size.
  const struct {
    const char *wNome, *wExtensao;
    int wModo;
  } wFormatos[] = {{"csv", "CSV", mdCSV},
                   {"txt", "TXT", mdTexto},
                   {"html", "HTML", mdHTML},
                   {"xlsx", "xlsx", mdPlanilha},
                   {"xls", "xls", mdPlanilha}};
  double wCSV_Mediana = 0;
  qint64 wCSV_Tamanho = 0;
  for (const auto &f : wFormatos) {
    if (wSo && std::strcmp(wSo, f.wNome) != 0) continue;
    for (int wLinhas : {wMenor, wTotal}) {
      const QString wArquivo = wPasta.filePath(QStringLiteral("export.%1").arg(QLatin1String(f.wExtensao)));
      bench::TAmostras t, m, g;
      for (int i = 0; i < bench::Rodadas(); ++i) {
        double s = 0, wCrescimento = 0, pico = 0;
        if (!bench::Medir_Processo([&] { return Exportar(f.wModo, wArquivo, wLinhas); }, s, wCrescimento, &pico)) {
          std::fprintf(stderr, "bench: export %s failed\n", f.wNome);
          ++wFalhas;
          break;
        }
        t.wValores.push_back(s * 1000);
        m.wValores.push_back(pico);
        g.wValores.push_back(wCrescimento);
      }
      const QByteArray n = QStringLiteral("sql-export-%1-%2").arg(QLatin1String(f.wNome)).arg(wLinhas).toUtf8();
      bench::Imprimir(n.constData(), t, "ms");
      // The whole process's peak, as psql's below; and what the export added to what it started with.
      bench::Imprimir((n + "-peak").constData(), m, "MB");
      bench::Imprimir((n + "-growth").constData(), g, "MB");
      std::printf("%s-size: %lld bytes\n", n.constData(), qint64(QFileInfo(wArquivo).size()));
      if (wLinhas == wTotal) {
        if (f.wModo == mdCSV) wCSV_Mediana = t.Mediana(), wCSV_Tamanho = QFileInfo(wArquivo).size();
        // each other format against the CSV export of the same rows in this run
        else if (wCSV_Mediana > 0)
          std::printf("%s-export-ratio: %.2f (%lld bytes against the CSV's %lld)\n", f.wNome,
                      t.Mediana() / wCSV_Mediana, qint64(QFileInfo(wArquivo).size()), wCSV_Tamanho);
      }
    }
  }

  // psql's \copy of the same query, in the same run.
  if (!wSo || std::strcmp(wSo, "csv") == 0) {
    const QString wArquivo = wPasta.filePath(QStringLiteral("psql.csv"));
    bench::TAmostras t, m;
    for (int i = 0; i < bench::Rodadas(); ++i) {
      double pico = 0;
      const double s = Psql(wArquivo, wTotal, pico);
      if (s < 0) {
        std::fprintf(stderr, "bench: psql \\copy failed\n");
        ++wFalhas;
        break;
      }
      t.wValores.push_back(s * 1000);
      m.wValores.push_back(pico);
    }
    bench::Imprimir("psql-copy-csv", t, "ms");
    bench::Imprimir("psql-copy-csv-peak", m, "MB");
    std::printf("psql-copy-csv-size: %lld bytes\n", qint64(QFileInfo(wArquivo).size()));
    if (t.Mediana() > 0) bench::Imprimir_Razao("csv-export", wCSV_Mediana / t.Mediana());
  }
  Executar(b, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
  return wFalhas ? 1 : 0;
}
