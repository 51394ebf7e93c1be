// The SQL console on PostgreSQL: a result of 1,000,000 rows x 10 mixed columns opened in the grid
// (time until its first rows are painted) and exported in each format (time and peak memory of the
// export, each in a child process of its own, at 100,000 and 1,000,000 rows to show memory stays
// flat); the CSV export timed beside psql's \copy of the same query to CSV in the same run, each
// side's peak memory its own process's (psql's read just before it exits). Each side's CPU time is
// printed too: its client process's and its server session's, so the comparison holds on a loaded
// machine ("csv-export-cpu-ratio").
// Prints "name: value unit", "csv-export-ratio: X" (our time over psql's, medians of 5 runs; the two
// sides take turns round by round, so a change in the machine's load falls on both) and, for each
// other format, its time over the CSV export's ("txt-export-ratio: X").
// With formats' names as the arguments ("csv", "txt", "html", "xlsx", "xls") only those exports run
// (and psql's \copy beside the CSV one).
#include <sys/resource.h>

#include <QApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "base/kv_Numeros_C.h"
#include "bench/bench_apoio.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Sistema_BD.h"
#include "formatos/kv_Regional.h"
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

// CPU seconds (user and system) of this process's children that have ended.
double Cpu_Filhos() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The fields of /proc/PID/stat from the process state on (the state is [0]).
QList<QByteArray> Campos_Stat(qint64 wPid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(wPid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray t = f.readAll();
  return t.mid(t.lastIndexOf(')') + 2).split(' ');
}

// The server's main process (the parent of the benchmark's own session), on a server of this
// machine; 0 when it cannot be read.
qint64 wServidor = 0;
void Achar_Servidor(QSqlDatabase b) {
  QSqlQuery q(b);
  if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next()) return;
  const QList<QByteArray> c = Campos_Stat(q.value(0).toLongLong());
  if (c.size() > 1) wServidor = c[1].toLongLong();
}

// CPU seconds of the server's sessions that have ended: its main process counts them when it reaps
// them. Waits first for every other session to end.
double Cpu_Servidor(QSqlDatabase b) {
  if (wServidor <= 0) return 0;
  QSqlQuery q(b);
  for (int i = 0; i < 100; ++i) {
    if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                               "AND pid <> pg_backend_pid()")) ||
        !q.next() || q.value(0).toInt() == 0)
      break;
    QThread::msleep(50);
  }
  QThread::msleep(100);  // the session's entry goes a moment before its process is reaped
  const QList<QByteArray> c = Campos_Stat(wServidor);
  if (c.size() < 15) return 0;
  return double(c[13].toLongLong() + c[14].toLongLong()) / double(sysconf(_SC_CLK_TCK));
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
  Numeros_Em_C();
  Definir_Regional(TRegional::Pt_BR());
  const auto p = Parametros_Da_URL(qEnvironmentVariable("QUADRIVO_TEST_PG"));
  if (!p) {
    std::fprintf(stderr, "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar\n");
    return 1;
  }
  wParametros = *p;
  QStringList wFormatos_Pedidos;  // some formats alone
  for (int i = 1; i < argc; ++i) wFormatos_Pedidos << QString::fromLocal8Bit(argv[i]);
  const bool wSo = !wFormatos_Pedidos.isEmpty();
  const int wTotal = bench::Curto() ? 20000 : 1000000;
  const int wMenor = bench::Curto() ? 2000 : 100000;
  TConexao_Direta wPrincipal;
  wPrincipal.Configurar(wParametros);
  wPrincipal.Conectar();
  wSchema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
  QSqlDatabase b = wPrincipal.Banco();
  Achar_Servidor(b);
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
  double wCSV_Mediana = 0, wCSV_Cpu = 0;
  qint64 wCSV_Tamanho = 0;
  // psql's \copy of the same query, its rounds between the full CSV export's
  const bool wPsql = !wSo || wFormatos_Pedidos.contains(QStringLiteral("csv"));
  const QString wArquivo_Psql = wPasta.filePath(QStringLiteral("psql.csv"));
  bench::TAmostras pt, pm, pu, puc;
  bool wPsql_Falhou = false;
  const auto Rodada_Psql = [&] {
    if (wPsql_Falhou) return;
    double pico = 0;
    const double c0 = Cpu_Filhos(), s0 = Cpu_Servidor(b);
    const double s = Psql(wArquivo_Psql, wTotal, pico);
    const double c1 = Cpu_Filhos(), s1 = Cpu_Servidor(b);
    if (s < 0) {
      std::fprintf(stderr, "bench: psql \\copy failed\n");
      ++wFalhas;
      wPsql_Falhou = true;
      return;
    }
    pu.wValores.push_back((c1 - c0 + s1 - s0) * 1000);
    puc.wValores.push_back((c1 - c0) * 1000);
    pt.wValores.push_back(s * 1000);
    pm.wValores.push_back(pico);
  };
  for (const auto &f : wFormatos) {
    if (wSo && !wFormatos_Pedidos.contains(QLatin1String(f.wNome))) continue;
    for (int wLinhas : {wMenor, wTotal}) {
      const QString wArquivo = wPasta.filePath(QStringLiteral("export.%1").arg(QLatin1String(f.wExtensao)));
      bench::TAmostras t, m, g, u, uc;
      for (int i = 0; i < bench::Rodadas(); ++i) {
        double s = 0, wCrescimento = 0, pico = 0;
        const double c0 = Cpu_Filhos(), s0 = Cpu_Servidor(b);
        const bool ok =
            bench::Medir_Processo([&] { return Exportar(f.wModo, wArquivo, wLinhas); }, s, wCrescimento, &pico);
        const double c1 = Cpu_Filhos(), s1 = Cpu_Servidor(b);
        u.wValores.push_back((c1 - c0 + s1 - s0) * 1000);
        uc.wValores.push_back((c1 - c0) * 1000);
        if (!ok) {
          std::fprintf(stderr, "bench: export %s failed\n", f.wNome);
          ++wFalhas;
          break;
        }
        t.wValores.push_back(s * 1000);
        m.wValores.push_back(pico);
        g.wValores.push_back(wCrescimento);
        if (wPsql && f.wModo == mdCSV && wLinhas == wTotal) Rodada_Psql();
      }
      const QByteArray n = QStringLiteral("sql-export-%1-%2").arg(QLatin1String(f.wNome)).arg(wLinhas).toUtf8();
      bench::Imprimir(n.constData(), t, "ms");
      // CPU of the client and the server session together, and of the client alone
      bench::Imprimir((n + "-cpu").constData(), u, "ms");
      bench::Imprimir((n + "-cpu-client").constData(), uc, "ms");
      // The whole process's peak, as psql's below; and what the export added to what it started with.
      bench::Imprimir((n + "-peak").constData(), m, "MB");
      bench::Imprimir((n + "-growth").constData(), g, "MB");
      std::printf("%s-size: %lld bytes\n", n.constData(), qint64(QFileInfo(wArquivo).size()));
      if (wLinhas == wTotal) {
        if (f.wModo == mdCSV)
          wCSV_Mediana = t.Mediana(), wCSV_Cpu = u.Mediana(), wCSV_Tamanho = QFileInfo(wArquivo).size();
        // each other format against the CSV export of the same rows in this run
        else if (wCSV_Mediana > 0)
          std::printf("%s-export-ratio: %.2f (%lld bytes against the CSV's %lld)\n", f.wNome,
                      t.Mediana() / wCSV_Mediana, qint64(QFileInfo(wArquivo).size()), wCSV_Tamanho);
      }
    }
  }

  // psql's side, its rounds taken beside the CSV export's (alone when that export failed at once).
  if (wPsql) {
    while (!wPsql_Falhou && int(pt.wValores.size()) < bench::Rodadas()) Rodada_Psql();
    bench::Imprimir("psql-copy-csv", pt, "ms");
    bench::Imprimir("psql-copy-csv-cpu", pu, "ms");
    bench::Imprimir("psql-copy-csv-cpu-client", puc, "ms");
    bench::Imprimir("psql-copy-csv-peak", pm, "MB");
    std::printf("psql-copy-csv-size: %lld bytes\n", qint64(QFileInfo(wArquivo_Psql).size()));
    if (pt.Mediana() > 0) bench::Imprimir_Razao("csv-export", wCSV_Mediana / pt.Mediana());
    if (pu.Mediana() > 0 && wCSV_Cpu > 0) bench::Imprimir_Razao("csv-export-cpu", wCSV_Cpu / pu.Mediana());
  }
  Executar(b, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wSchema));
  return wFalhas ? 1 : 0;
}
