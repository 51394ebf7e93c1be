// The remote-database server under load and under a crowd of unauthenticated clients:
//  - 16 clients at once, 1,000 statements each (inserts, every 50th a count of the client's rows), on
//    SQLite and on PostgreSQL (when QUADRIVO_TEST_PG is set): rows counted, latency p50/p99 printed;
//  - 50 connections that send a head without credentials and half of a 60 MiB body, then stall: the
//    server's memory (VmRSS and its peak VmHWM from /proc) and how long until it has closed them all.
// Exits 1 when a row is lost or duplicated, memory passes 100 MB or a connection outlives the limit.
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/kv_Numeros_C.h"
#include "bench/bench_apoio.h"
#include "rdb_servidor_teste.h"

namespace {

constexpr int wClientes = 16;

// p in [0, 1] of sorted latencies, in milliseconds.
double Percentil(const std::vector<double> &v, double p) {
  // Returns 0 on an empty list, so a load where no statement ran still prints.
  if (v.empty()) return 0;
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))] * 1000.0;
}

// The load on one server; false when a statement failed or the rows are not all there exactly once.
bool Carga(const char *wNome, const teste::TServidor_Remoto &wServidor, const QString &wPrefixo) {
  // In the short mode only s = 49 is a count, so each client makes 49 inserts.
  const int wComandos = bench::Curto() ? 50 : 1000;
  auto wCliente = wServidor.Cliente();
  const QString wLog = wPrefixo + QStringLiteral("bench_carga");
  // The primary key on (cliente, seq) makes a repeated insert fail rather than add a second row.
  // The table is created through the shared client before any thread starts.
  if (!wCliente
           ->Executar(QStringLiteral("CREATE TABLE %1 (cliente INTEGER NOT NULL, seq INTEGER NOT NULL, "
                                     "texto VARCHAR(40), PRIMARY KEY (cliente, seq))")
                          .arg(wLog))
           .Ok()) {
    std::fprintf(stderr, "%s: cannot create the table\n", wNome);
    return false;
  }
  // These are shared by all threads: the error count is atomic, and wTrava guards wPrimeiro_Erro
  // and wLatencias.
  std::atomic<int> wErros{0};
  QMutex wTrava;
  QString wPrimeiro_Erro;
  std::vector<double> wLatencias;
  const rdb::TConfiguracao_Cliente wConfig = wServidor.Configuracao();
  std::vector<std::unique_ptr<QThread>> wLinhas;
  const double wInicio = bench::Agora();
  for (int c = 0; c < wClientes; ++c) {
    // Each thread opens its own TCliente from the copied configuration, so no client object is
    // used by two threads. Only c is captured by value.
    wLinhas.emplace_back(QThread::create([&, c]() {
      rdb::TCliente wProprio(wConfig);
      std::vector<double> wMinhas;
      wMinhas.reserve(size_t(wComandos));
      for (int s = 0; s < wComandos; ++s) {
        const double t0 = bench::Agora();
        bool wOk;
        QString wErro;
        // Every 50th statement counts this client's rows. Before s it has made s − s/50 inserts:
        // at s = 49 that is 49 − 0 = 49, and at s = 99 it is 99 − 1 = 98.
        if (s % 50 == 49) {
          const auto r = wProprio.Abrir(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cliente = ?").arg(wLog), {c});
          // When the result has no rows, value(0) yields an empty variant that reads as 0, which
          // counts as a mismatch.
          wOk = r.Ok() && r.wValor->wLinhas.value(0).value(0).toLongLong() == s - s / 50;
          wErro = r.Ok() ? QStringLiteral("count mismatch") : r.wErro;
        } else {
          const auto r =
              wProprio.Executar(QStringLiteral("INSERT INTO %1 (cliente, seq, texto) VALUES (?, ?, ?)").arg(wLog),
                                {c, s, QStringLiteral("cliente %1 comando %2").arg(c).arg(s)});
          // The insert passes only when it reports exactly one affected row.
          wOk = r.Ok() && *r.wValor == 1;
          wErro = r.wErro;
        }
        // The latency is recorded in seconds and includes failed statements.
        wMinhas.push_back(bench::Agora() - t0);
        if (!wOk && wErros++ == 0) {
          QMutexLocker l(&wTrava);
          wPrimeiro_Erro = wErro;
        }
      }
      // Each thread merges its latencies once, under the lock, at its end.
      QMutexLocker l(&wTrava);
      wLatencias.insert(wLatencias.end(), wMinhas.begin(), wMinhas.end());
    }));
    wLinhas.back()->start();
  }
  for (auto &l : wLinhas) l->wait();
  const double wTotal = bench::Agora() - wInicio;
  std::sort(wLatencias.begin(), wLatencias.end());
  // Expected rows: 16 × (1000 − 20) = 15,680, or 16 × (50 − 1) = 784 in the short mode.
  const qint64 wEsperadas = qint64(wClientes) * (wComandos - wComandos / 50);
  // cliente × 100000 + seq is a distinct number for each (cliente, seq) pair while seq stays below
  // 100000. A lost row lowers both counts, and a duplicate would raise COUNT(*) above the distinct
  // count.
  const auto wContagem =
      wCliente->Abrir(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT cliente * 100000 + seq) FROM %1").arg(wLog));
  // A failed count gives −1, which never equals the expected number.
  const qint64 wLinhas_Lidas = wContagem.Ok() ? wContagem.wValor->wLinhas.value(0).value(0).toLongLong() : -1;
  const qint64 wDistintas = wContagem.Ok() ? wContagem.wValor->wLinhas.value(0).value(1).toLongLong() : -1;
  std::printf(
      "remotedb-load-%s: %d clients x %d statements in %.2f s (%.0f statements/s), p50 %.2f ms, "
      "p99 %.2f ms, rows %lld (expected %lld, %lld distinct), %d errors\n",
      wNome, wClientes, wComandos, wTotal, double(wClientes) * wComandos / wTotal, Percentil(wLatencias, 0.5),
      Percentil(wLatencias, 0.99), wLinhas_Lidas, wEsperadas, wDistintas, wErros.load());
  if (wErros.load() > 0) std::fprintf(stderr, "%s: first error: %s\n", wNome, qPrintable(wPrimeiro_Erro));
  return wErros.load() == 0 && wLinhas_Lidas == wEsperadas && wDistintas == wEsperadas;
}

// "Key: N kB" of another process's /proc status, in MB.
double Status_Processo_MB(qint64 wPid, const char *wChave) {
  // Reads the Linux /proc status of the server process; returns −1 when the file cannot be opened
  // or the key is absent.
  QFile f(QStringLiteral("/proc/%1/status").arg(wPid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // The key must be followed directly by ':' so that it does not match a longer key with the same
  // start. "VmHWM:   51200 kB" gives 51200 / 1024 = 50.
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith(wChave) && l.size() > qsizetype(std::strlen(wChave)) &&
        l.at(qsizetype(std::strlen(wChave))) == ':')
      return l.mid(qsizetype(std::strlen(wChave)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Starts a server of its own with a 5 s request timeout, apart from the load servers.
bool Meios_Corpos(const QString &wPasta) {
  constexpr int wConexoes = 50;
  constexpr int wLimite_s = 5;
  // The announced body is 60 MiB (62,914,560 bytes); half of it, 30 MiB, is sent, or 2 MiB in the
  // short mode.
  const qint64 wAnunciado = 60LL << 20;
  const qint64 wEnviar = bench::Curto() ? (2LL << 20) : wAnunciado / 2;
  teste::TServidor_Remoto wServidor(QStringLiteral("sqlite:") + wPasta + QStringLiteral("/meios.sqlite"),
                                    {QStringLiteral("--request-timeout"), QString::number(wLimite_s)});
  if (!wServidor.Iniciado()) {
    std::fprintf(stderr, "server did not start: %s\n", qPrintable(wServidor.Erro()));
    return false;
  }
  // The head announces the full length but carries no credentials, so the server has to decide
  // without ever receiving a complete body.
  const QByteArray wCabecalho =
      "POST /main HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      QByteArray::number(wAnunciado) + "\r\n\r\n";
  // One-mebibyte chunk of '[', a body that is never valid JSON.
  const QByteArray wPedaco(1 << 20, '[');
  std::vector<std::unique_ptr<QTcpSocket>> wSockets;
  for (int i = 0; i < wConexoes; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QStringLiteral("127.0.0.1"), wServidor.Porta());
    // A single failed connection ends the check as failed.
    if (!s->waitForConnected(10000)) return false;
    s->write(wCabecalho);
    s->waitForBytesWritten(10000);
    wSockets.push_back(std::move(s));
  }
  const double wInicio = bench::Agora();
  // Half of each body, a mebibyte at a time round the connections, as long as the server reads.
  double wPico_RSS = 0;
  qint64 wTotal_Enviado = 0;
  // Each round sends one chunk to every socket that is still open: 30 rounds in the normal mode.
  for (qint64 wEnviado = 0; wEnviado < wEnviar; wEnviado += wPedaco.size()) {
    for (auto &s : wSockets) {
      if (s->state() != QAbstractSocket::ConnectedState) continue;
      s->write(wPedaco);
      // Keeps waiting in 200 ms steps while the server drains the data. It stops once the buffer
      // is empty or a wait fails, meaning the server stopped reading or closed the connection.
      while (s->bytesToWrite() > 0 && s->waitForBytesWritten(200)) {
      }
      // Counts only the bytes that actually left the socket's buffer.
      wTotal_Enviado += wPedaco.size() - s->bytesToWrite();
      s->readAll();
    }
    wPico_RSS = std::max(wPico_RSS, Status_Processo_MB(wServidor.Pid(), "VmRSS"));
  }
  const double wRSS = Status_Processo_MB(wServidor.Pid(), "VmRSS");
  const double wHWM = Status_Processo_MB(wServidor.Pid(), "VmHWM");
  // Then nothing more: every connection must be closed by the server within the request limit.
  double wFechadas_Em = -1;
  // Waits at most the request limit plus 10 s, counted from the start of sending.
  while (bench::Agora() - wInicio < wLimite_s + 10) {
    int wAbertas = 0;
    for (auto &s : wSockets) {
      if (s->state() == QAbstractSocket::ConnectedState) {
        // A short wait lets the socket notice that the server closed it; any reply is discarded.
        s->waitForReadyRead(10);
        s->readAll();
      }
      wAbertas += s->state() == QAbstractSocket::ConnectedState;
    }
    if (wAbertas == 0) {
      wFechadas_Em = bench::Agora() - wInicio;
      break;
    }
  }
  std::printf(
      "remotedb-half-sent-bodies: %d connections without credentials, %.1f MiB of %.0f MiB sent each "
      "(on average, until closed); "
      "server VmRSS %.1f MB (peak %.1f MB, high-water mark %.1f MB); all closed after %.1f s "
      "(request limit %d s)\n",
      wConexoes, double(wTotal_Enviado) / wConexoes / 1048576.0, double(wAnunciado) / 1048576.0, wRSS, wPico_RSS, wHWM,
      wFechadas_Em, wLimite_s);
  // Passes only when the high-water mark was read and is under 100 MB, and every connection closed
  // within the limit plus 2 s. A −1 in either value fails.
  return wHWM >= 0 && wHWM < 100 && wFechadas_Em >= 0 && wFechadas_Em <= wLimite_s + 2;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication wApp(argc, argv);
  Numeros_Em_C();
  QTemporaryDir wPasta;
  bool wOk = true;
  {
    // The server lives in this block, so it is stopped before the PostgreSQL run begins.
    teste::TServidor_Remoto wServidor(QStringLiteral("sqlite:") + wPasta.filePath(QStringLiteral("carga.sqlite")));
    // The load runs only if the server started; the trailing wOk keeps an earlier failure.
    wOk = wServidor.Iniciado() && Carga("sqlite", wServidor, QString()) && wOk;
  }
  const QString wPG = qEnvironmentVariable("QUADRIVO_TEST_PG");
  if (!wPG.isEmpty()) {
    teste::TServidor_Remoto wServidor(wPG);
    // A random schema name keeps the bench tables apart from others in the same database.
    const QString wEsquema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    auto c = wServidor.Cliente();
    const bool wCriado = wServidor.Iniciado() && c->Executar(QStringLiteral("CREATE SCHEMA ") + wEsquema).Ok();
    wOk = wCriado && Carga("postgresql", wServidor, wEsquema + QLatin1Char('.')) && wOk;
    // The schema is dropped whenever it was created, even when the load failed.
    if (wCriado) c->Executar(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(wEsquema));
  } else {
    std::printf("remotedb-load-postgresql: skipped (QUADRIVO_TEST_PG is not set)\n");
  }
  // Placed on the left side, so it runs even after a load has failed.
  wOk = Meios_Corpos(wPasta.path()) && wOk;
  return wOk ? 0 : 1;
}
