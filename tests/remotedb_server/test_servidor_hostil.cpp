// The real quadrivo-remotedb program under hostile clients: requests judged from their head, time
// limits, the connection limit, the TLS handshake limit, pipelined requests, running out of file
// descriptors, bad escapes, locked and attached SQLite files, passwords in the database URL, a crowd
// of slow heads, half-closed connections, strict heads, the memory of large answers and of bodies in
// flight. Raw connections of our own write the bytes as given and read the answers as they come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "rdb_servidor_teste.h"
#include "remotedb/rdb_Protocolo.h"
#include "test_support.h"

namespace {

QByteArray Basic(const teste::TServidor_Remoto &s, const QString &wSenha) {
  return "Basic " + (s.Usuario() + QLatin1Char(':') + wSenha).toUtf8().toBase64();
}

QByteArray Cabecalho(const QByteArray &wAutorizacao, qint64 wTamanho, const QByteArray &wMetodo = "POST",
                     const QByteArray &wExtra = {}) {
  QByteArray h = wMetodo + " /main HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!wAutorizacao.isEmpty()) h += "Authorization: " + wAutorizacao + "\r\n";
  if (wTamanho >= 0) h += "Content-Length: " + QByteArray::number(wTamanho) + "\r\n";
  return h + wExtra + "\r\n";
}

QByteArray Pedido_HTTP(const QByteArray &wAutorizacao, const QByteArray &wCorpo) {
  return Cabecalho(wAutorizacao, wCorpo.size()) + wCorpo;
}

QByteArray Corpo(rdb::TOperacao wOperacao, const QString &wSQL, const QVariantList &wParametros = {}) {
  return rdb::Gravar_Pedido(rdb::TPedido{wOperacao, wSQL, wParametros, {}, {}});
}

struct TResposta_Lida {
  int wStatus = 0;
  QByteArray wCorpo;
};

// One client connection that writes what it is given and reads HTTP answers.
class TConexao_Crua {
 public:
  explicit TConexao_Crua(quint16 wPorta, bool wTLS = false, const QList<QSslCertificate> &wConfiaveis = {}) {
    if (wTLS) {
      auto *s = new QSslSocket;
      QSslConfiguration c = QSslConfiguration::defaultConfiguration();
      c.addCaCertificates(wConfiaveis);
      s->setSslConfiguration(c);
      wSocket.reset(s);
      s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), wPorta);
      wConectada = s->waitForEncrypted(15000);
    } else {
      wSocket = std::make_unique<QTcpSocket>();
      wSocket->connectToHost(QStringLiteral("127.0.0.1"), wPorta);
      wConectada = wSocket->waitForConnected(15000);
    }
  }
  bool Conectada() const { return wConectada; }
  void Enviar(const QByteArray &b) {
    wSocket->write(b);
    while (wSocket->bytesToWrite() > 0 && wSocket->waitForBytesWritten(5000)) {
    }
  }
  // The next whole answer, or nullopt when none came within wEspera_ms (or the connection closed first).
  std::optional<TResposta_Lida> Ler(int wEspera_ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (true) {
      const qsizetype wFim = wEntrada.indexOf("\r\n\r\n");
      if (wFim >= 0) {
        const QByteArray h = wEntrada.left(wFim);
        const qsizetype i = h.toLower().indexOf("content-length:");
        const qint64 n = i < 0 ? 0 : h.mid(i + 15, h.indexOf('\r', i) - i - 15).trimmed().toLongLong();
        if (wEntrada.size() >= wFim + 4 + n) {
          TResposta_Lida r{h.mid(9, 3).toInt(), wEntrada.mid(wFim + 4, n)};
          wEntrada.remove(0, wFim + 4 + n);
          return r;
        }
      }
      const int wResta = wEspera_ms - int(t.elapsed());
      if (wResta <= 0) return std::nullopt;
      if (!wSocket->waitForReadyRead(wResta) && wSocket->bytesAvailable() == 0) {
        if (wSocket->state() != QAbstractSocket::ConnectedState) return std::nullopt;
        continue;
      }
      wEntrada += wSocket->readAll();
    }
  }
  // Closes the sending side only (the peer reads an end of input) and goes on reading.
  void Fechar_Escrita() { ::shutdown(int(wSocket->socketDescriptor()), SHUT_WR); }
  // True when the server closes the connection within wEspera_ms (what it sends meanwhile is read).
  bool Fechada_Pelo_Servidor(int wEspera_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < wEspera_ms) {
      if (wSocket->state() == QAbstractSocket::UnconnectedState) return true;
      wSocket->waitForReadyRead(100);
      wEntrada += wSocket->readAll();
      if (wSocket->state() != QAbstractSocket::ConnectedState) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<QTcpSocket> wSocket;
  QByteArray wEntrada;
  bool wConectada = false;
};

// "Key: N kB" of the server's /proc status, in MB (VmRSS: resident now; VmHWM: its peak).
double Status_MB(qint64 wPid, const QByteArray &wChave) {
  QFile f(QStringLiteral("/proc/%1/status").arg(wPid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith(wChave + ':')) return l.mid(wChave.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// The server's processor time so far (user and system), in seconds.
double Tempo_CPU(qint64 wPid) {
  QFile s(QStringLiteral("/proc/%1/stat").arg(wPid));
  if (!s.open(QIODevice::ReadOnly)) return -1.0;
  const QList<QByteArray> c = s.readAll().split(')').value(1).trimmed().split(' ');
  return (c.value(11).toDouble() + c.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Starts the server's peak resident size (VmHWM) again from what it holds now.
bool Zerar_Pico(qint64 wPid) {
  QFile f(QStringLiteral("/proc/%1/clear_refs").arg(wPid));
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A plain non-blocking socket to 127.0.0.1, for crowds of connections driven from another thread.
int Conectar_Cru(quint16 wPorta) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(wPorta);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  const int wSim = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &wSim, sizeof wSim);
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
  return s;
}

// False when the peer has closed or reset the connection (what it sent is read and dropped).
bool Ainda_Aberta(int s) {
  char b[4096];
  while (true) {
    const ssize_t r = ::recv(s, b, sizeof b, 0);
    if (r > 0) continue;
    return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

class Hostil : public testing::Test {
 protected:
  // wMedido: the test measures the server's own memory or descriptors (see TServidor_Remoto).
  void Iniciar(const QStringList &wExtras = {}, int wDescritores = 0, bool wMedido = false) {
    ASSERT_TRUE(wPasta.isValid());
    wArquivo = wPasta.filePath(QStringLiteral("hostil.sqlite"));
    wServidor =
        std::make_unique<teste::TServidor_Remoto>(QStringLiteral("sqlite:") + wArquivo, wExtras, wDescritores, wMedido);
    ASSERT_TRUE(wServidor->Iniciado()) << wServidor->Erro().toStdString();
    wCerto = Basic(*wServidor, wServidor->Senha());
    const auto wCriada =
        Cliente()->Executar(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, texto NVARCHAR(40))"));
    ASSERT_TRUE(wCriada.Ok()) << wCriada.wErro.toStdString();
  }
  std::unique_ptr<rdb::TCliente> Cliente() const {
    rdb::TConfiguracao_Cliente c = wServidor->Configuracao();
    c.wCertificados_Confiaveis = wConfiaveis;
    return std::make_unique<rdb::TCliente>(c);
  }
  qint64 Contar() {
    const auto r = Cliente()->Abrir(QStringLiteral("SELECT COUNT(*) FROM t"));
    EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
    return r.Ok() ? r.wValor->wLinhas.value(0).value(0).toLongLong() : -1;
  }
  // A normal request on a new connection works.
  void Servidor_Atende() {
    TConexao_Crua c(wServidor->Porta(), !wConfiaveis.isEmpty(), wConfiaveis);
    ASSERT_TRUE(c.Conectada());
    c.Enviar(Pedido_HTTP(wCerto, Corpo(rdb::TOperacao::Abrir, QStringLiteral("SELECT 1"))));
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 200) << r->wCorpo.toStdString();
  }
  // A self-signed certificate for 127.0.0.1, trusted by this test's clients; the server's options
  // that serve it. Empty when openssl is missing.
  QStringList Opcoes_TLS() {
    if (!teste::Existe_Programa(QStringLiteral("openssl"))) return {};
    const QString wCertificado = wPasta.filePath(QStringLiteral("cert.pem"));
    const QString wChave = wPasta.filePath(QStringLiteral("key.pem"));
    if (teste::Executar(QStringLiteral("openssl"),
                        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", wChave, "-out", wCertificado, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"}) != 0)
      return {};
    QFile f(wCertificado);
    if (!f.open(QIODevice::ReadOnly)) return {};
    wConfiaveis = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    return {QStringLiteral("--tls-cert"), wCertificado, QStringLiteral("--tls-key"), wChave};
  }
  // Pairs of requests, each pair on a connection whose client then closes its sending side: every
  // answer comes, each statement ran once, and the server closes the connection after them.
  void Conferir_Meio_Fechado() {
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      TConexao_Crua c(wServidor->Porta(), !wConfiaveis.isEmpty(), wConfiaveis);
      ASSERT_TRUE(c.Conectada());
      QByteArray wPedidos;
      for (int k = 0; k < 2; ++k)
        wPedidos += Pedido_HTTP(
            wCerto, Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (?)"), {2 * i + k + 1}));
      c.Enviar(wPedidos);
      c.Fechar_Escrita();
      for (int k = 0; k < 2; ++k) {
        const auto r = c.Ler();
        ASSERT_TRUE(r.has_value()) << k;
        EXPECT_EQ(r->wStatus, 200) << r->wCorpo.toStdString();
      }
      EXPECT_TRUE(c.Fechada_Pelo_Servidor(5000));
    }
    EXPECT_EQ(Contar(), 20);
  }
  QTemporaryDir wPasta;
  QString wArquivo;
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  QByteArray wCerto;
  QList<QSslCertificate> wConfiaveis;  // set before Iniciar for a server with TLS
};

// Each head is answered before any byte of its body is sent, and the connection is closed after it.
TEST_F(Hostil, PedidoJulgadoPeloCabecalhoAntesDoCorpo) {
  // A refused body is dropped for as long as the request's time limit.
  Iniciar({QStringLiteral("--max-request"), QStringLiteral("1048576"), QStringLiteral("--request-timeout"),
           QStringLiteral("1")});
  struct TCaso {
    const char *wNome;
    QByteArray wCabecalho;
    int wStatus;
  };
  const TCaso wCasos[] = {
      {"sem credenciais", Cabecalho({}, 900000), 401},
      {"senha errada", Cabecalho(Basic(*wServidor, QStringLiteral("errada")), 900000), 401},
      {"grande demais", Cabecalho(wCerto, 2 * 1048576), 413},
      {"grande demais sem credenciais", Cabecalho({}, 60LL << 20), 413},
      {"em partes", Cabecalho(wCerto, -1, "POST", "Transfer-Encoding: chunked\r\n"), 411},
      {"tamanhos em conflito", Cabecalho(wCerto, 10, "POST", "Content-Length: 11\r\n"), 400},
      {"tamanho que não é número", Cabecalho(wCerto, -1, "POST", "Content-Length: 1e3\r\n"), 400},
      {"método GET", Cabecalho(wCerto, 0, "GET"), 405},
      {"linha de pedido quebrada", "POST\r\n\r\n", 400},
      {"cabeçalho enorme", "POST / HTTP/1.1\r\nX: " + QByteArray(70000, 'a') + "\r\n\r\n", 431},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(wCaso.wCabecalho);
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, wCaso.wStatus) << r->wCorpo.toStdString();
    EXPECT_FALSE(rdb::Ler_Erro(r->wCorpo).isEmpty());
    EXPECT_TRUE(c.Fechada_Pelo_Servidor(15000));
  }
  Servidor_Atende();
}

// A request that does not arrive whole in time, and a connection that sends nothing, are closed;
// half-sent bodies without credentials too.
TEST_F(Hostil, PedidoIncompletoEConexaoOciosaSaoFechados) {
  Iniciar({QStringLiteral("--request-timeout"), QStringLiteral("1"), QStringLiteral("--idle-timeout"),
           QStringLiteral("1")});
  const QByteArray wCorpo = Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (1)"));
  struct TCaso {
    const char *wNome;
    QByteArray wEnviado;
    bool wAntes_Resposta;  // the server answers (401) before it closes
  };
  const TCaso wCasos[] = {
      {"nada enviado", {}, false},
      {"meio cabeçalho", "POST /main HTTP/1.1\r\nAuthori", false},
      {"meio corpo com credenciais", Cabecalho(wCerto, wCorpo.size()) + wCorpo.left(10), false},
      {"meio corpo sem credenciais", Cabecalho({}, 60LL << 20) + QByteArray(100000, '{'), true},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    if (!wCaso.wEnviado.isEmpty()) c.Enviar(wCaso.wEnviado);
    if (wCaso.wAntes_Resposta) {
      const auto r = c.Ler();
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(r->wStatus, 401);
    }
    EXPECT_TRUE(c.Fechada_Pelo_Servidor(15000));
  }
  EXPECT_EQ(Contar(), 0);
  Servidor_Atende();
}

// With every place taken by connections that have not started a request, the oldest makes room; with
// every place taken by requests under way, a newcomer is turned away and those requests still finish.
TEST_F(Hostil, LimiteDeConexoes) {
  Iniciar({QStringLiteral("--max-connections"), QStringLiteral("6")});
  std::vector<std::unique_ptr<TConexao_Crua>> wOciosas;
  for (int i = 0; i < 6; ++i) {
    wOciosas.push_back(std::make_unique<TConexao_Crua>(wServidor->Porta()));
    ASSERT_TRUE(wOciosas.back()->Conectada());
  }
  QThread::msleep(300);  // the server has taken them all
  Servidor_Atende();
  EXPECT_TRUE(wOciosas.front()->Fechada_Pelo_Servidor(5000));
  wOciosas.clear();

  const QByteArray wCorpo = Corpo(rdb::TOperacao::Abrir, QStringLiteral("SELECT 2"));
  std::vector<std::unique_ptr<TConexao_Crua>> wOcupadas;
  for (int i = 0; i < 6; ++i) {
    wOcupadas.push_back(std::make_unique<TConexao_Crua>(wServidor->Porta()));
    ASSERT_TRUE(wOcupadas.back()->Conectada());
    wOcupadas.back()->Enviar(Cabecalho(wCerto, wCorpo.size(), "POST", "Expect: 100-continue\r\n") + wCorpo.left(5));
    // The interim answer comes once the server has judged the head: from then on the request is
    // an authenticated one under way, however loaded the machine is.
    const auto wContinue = wOcupadas.back()->Ler();
    ASSERT_TRUE(wContinue.has_value());
    ASSERT_EQ(wContinue->wStatus, 100);
  }
  TConexao_Crua wRecusada(wServidor->Porta());
  EXPECT_TRUE(wRecusada.Fechada_Pelo_Servidor(5000));
  for (auto &c : wOcupadas) {
    c->Enviar(wCorpo.mid(5));
    const auto r = c->Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 200);
  }
}

// A valid request followed in the same write by others: each is answered in order, the oversized one
// last with 413, and nothing after it is read.
TEST_F(Hostil, PedidosNaMesmaEscritaRespondidosEmOrdem) {
  Iniciar({QStringLiteral("--max-request"), QStringLiteral("4096")});
  TConexao_Crua c(wServidor->Porta());
  ASSERT_TRUE(c.Conectada());
  const QByteArray wInsere1 = Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (1)"));
  const QByteArray wInsere2 = Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (2)"));
  const QByteArray wDepois = Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (3)"));
  c.Enviar(Pedido_HTTP(wCerto, wInsere1) + Pedido_HTTP(wCerto, wInsere2) + Cabecalho(wCerto, 100000) +
           QByteArray(5000, ' ') + Pedido_HTTP(wCerto, wDepois));
  for (const int wStatus : {200, 200, 413}) {
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value()) << wStatus;
    EXPECT_EQ(r->wStatus, wStatus) << r->wCorpo.toStdString();
  }
  EXPECT_EQ(Contar(), 2);

  // A client that waits for "100 Continue" gets it before it sends the body, then the answer.
  TConexao_Crua wEspera(wServidor->Porta());
  ASSERT_TRUE(wEspera.Conectada());
  wEspera.Enviar(Cabecalho(wCerto, wDepois.size(), "POST", "Expect: 100-continue\r\n"));
  const auto wContinue = wEspera.Ler();
  ASSERT_TRUE(wContinue.has_value());
  EXPECT_EQ(wContinue->wStatus, 100);
  wEspera.Enviar(wDepois);
  const auto wFinal = wEspera.Ler();
  ASSERT_TRUE(wFinal.has_value());
  EXPECT_EQ(wFinal->wStatus, 200);
  EXPECT_EQ(Contar(), 3);
}

// The TLS handshake has its own short limit; a crowd of connections that never start TLS does not
// keep a real client out.
TEST_F(Hostil, ConexoesQueNaoIniciamTLSNaoBarramClientes) {
  const QStringList wTLS = Opcoes_TLS();
  if (wTLS.isEmpty()) GTEST_SKIP() << "openssl not installed";
  Iniciar(wTLS + QStringList{QStringLiteral("--tls-handshake-timeout"), QStringLiteral("1"),
                             QStringLiteral("--max-connections"), QStringLiteral("10")});
  TConexao_Crua wMuda(wServidor->Porta());
  ASSERT_TRUE(wMuda.Conectada());
  EXPECT_TRUE(wMuda.Fechada_Pelo_Servidor(15000));

  std::vector<std::unique_ptr<TConexao_Crua>> wMultidao;
  for (int i = 0; i < 40; ++i) {
    wMultidao.push_back(std::make_unique<TConexao_Crua>(wServidor->Porta()));
    ASSERT_TRUE(wMultidao.back()->Conectada());
  }
  Servidor_Atende();
  EXPECT_EQ(Contar(), 0);
}

// Out of file descriptors the server backs off instead of spinning, keeps serving the connection it
// has, and takes new clients again once descriptors are free.
TEST_F(Hostil, SemDescritoresEsperaESegueAtendendo) {
  Iniciar(
      {QStringLiteral("--max-connections"), QStringLiteral("1000"), QStringLiteral("--workers"), QStringLiteral("1")},
      40, true);
  TConexao_Crua wAntiga(wServidor->Porta());
  ASSERT_TRUE(wAntiga.Conectada());
  const QByteArray wSelect = Pedido_HTTP(wCerto, Corpo(rdb::TOperacao::Abrir, QStringLiteral("SELECT 1")));
  wAntiga.Enviar(wSelect);
  ASSERT_TRUE(wAntiga.Ler().has_value());
  // Far more connections than the server has descriptors: the kernel queues those it does not take.
  std::vector<std::unique_ptr<TConexao_Crua>> wMultidao;
  for (int i = 0; i < 80; ++i) wMultidao.push_back(std::make_unique<TConexao_Crua>(wServidor->Porta()));
  QThread::msleep(300);
  const double wAntes = Tempo_CPU(wServidor->Pid());
  QThread::msleep(2000);
  const double wDepois = Tempo_CPU(wServidor->Pid());
  ASSERT_GE(wAntes, 0);
  EXPECT_LT(wDepois - wAntes, 0.5) << "the server spins while it has no descriptors";
  wAntiga.Enviar(wSelect);
  const auto r = wAntiga.Ler();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->wStatus, 200);
  wMultidao.clear();
  Servidor_Atende();
}

// A lone surrogate escape is refused and stores nothing; a proper pair goes through unchanged.
TEST_F(Hostil, EscapeComSurrogateIsoladoRecusado) {
  Iniciar();
  struct TCaso {
    const char *wNome;
    QByteArray wTexto;  // JSON text of the value, escapes as sent
    int wStatus;
  };
  const TCaso wCasos[] = {
      {"alto isolado antes de texto", "\\ud800ABC", 400},
      {"alto no fim", "ABC\\uD800", 400},
      {"baixo isolado", "\\udc00", 400},
      {"alto seguido de outro escape", "\\ud800\\u0041", 400},
      {"dois altos", "\\ud800\\ud800", 400},
      {"barra invertida escapada", "\\\\ud800", 200},
      {"par correto", "\\ud83d\\ude00", 200},
  };
  int wId = 0;
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    ++wId;
    const QByteArray wCorpo =
        "{\"versao\":1,\"operacao\":\"executar\",\"sql\":\"INSERT INTO t (id, texto) VALUES (?, ?)\","
        "\"parametros\":[{\"tipo\":\"inteiro\",\"valor\":" +
        QByteArray::number(wId) + "},{\"tipo\":\"texto\",\"valor\":\"" + wCaso.wTexto + "\"}]}";
    TConexao_Crua c(wServidor->Porta());
    c.Enviar(Pedido_HTTP(wCerto, wCorpo));
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, wCaso.wStatus) << r->wCorpo.toStdString();
    const auto wLido = Cliente()->Abrir(QStringLiteral("SELECT texto FROM t WHERE id = ?"), {wId});
    ASSERT_TRUE(wLido.Ok());
    EXPECT_EQ(wLido.wValor->wLinhas.size(), wCaso.wStatus == 200 ? 1 : 0);
  }
  const auto wPar = Cliente()->Abrir(QStringLiteral("SELECT texto FROM t WHERE id = 7"));
  ASSERT_TRUE(wPar.Ok());
  EXPECT_EQ(wPar.wValor->wLinhas.value(0).value(0).toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

// Error texts keep their accents from the server's own messages and from the database's.
TEST_F(Hostil, TextosDeErroNumaSoCodificacao) {
  Iniciar();
  auto c = Cliente();
  const auto wBase64 =
      c->Executar(QStringLiteral("INSERT INTO t (id, texto) VALUES (?, ?)"), {1, QVariant()});  // control: works
  ASSERT_TRUE(wBase64.Ok()) << wBase64.wErro.toStdString();
  TConexao_Crua wCru(wServidor->Porta());
  wCru.Enviar(Pedido_HTTP(wCerto,
                          "{\"versao\":1,\"operacao\":\"abrir\",\"sql\":\"SELECT ?\",\"parametros\":"
                          "[{\"tipo\":\"blob\",\"valor\":\"@@\"}]}"));
  const auto r = wCru.Ler();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->wStatus, 400);
  EXPECT_TRUE(rdb::Ler_Erro(r->wCorpo).contains(QString::fromUtf8("Base64 inválido"))) << r->wCorpo.toStdString();
  const auto wTabela = c->Abrir(QString::fromUtf8("SELECT * FROM preço_ação"));
  EXPECT_EQ(wTabela.wCodigo, 422);
  EXPECT_TRUE(wTabela.wErro.contains(QString::fromUtf8("preço_ação"))) << wTabela.wErro.toStdString();
}

// No ATTACH (it creates files where the server's account can write), no DETACH, no copy elsewhere;
// through a single statement or a script.
TEST_F(Hostil, SQLiteNaoAnexaNemCriaOutrosArquivos) {
  Iniciar();
  const QString wFora = wPasta.filePath(QStringLiteral("fora.sqlite"));
  auto c = Cliente();
  const QStringList wComandos{QStringLiteral("ATTACH DATABASE '%1' AS x").arg(wFora),
                              QStringLiteral("ATTACH '%1' AS x").arg(wFora), QStringLiteral("DETACH DATABASE main"),
                              QStringLiteral("VACUUM INTO '%1'").arg(wFora)};
  for (const QString &wSQL : wComandos) {
    SCOPED_TRACE(wSQL.toStdString());
    const auto e = c->Executar(wSQL);
    EXPECT_FALSE(e.Ok());
    EXPECT_EQ(e.wCodigo, 422);
    EXPECT_TRUE(e.wErro.contains(QStringLiteral("não permite ATTACH")) || wSQL.startsWith(QStringLiteral("DETACH")))
        << e.wErro.toStdString();
    const auto s = c->Script(QStringLiteral("SELECT 1;\n") + wSQL + QStringLiteral(";"));
    EXPECT_FALSE(s.Ok());
    EXPECT_FALSE(QFile::exists(wFora));
  }
  Servidor_Atende();
}

// While another program holds the SQLite file's write lock, a write answers 503 with the cause after a
// short wait, and a read on another connection is answered meanwhile, not held behind it.
TEST_F(Hostil, ArquivoSQLiteBloqueadoResponde503SemSegurarOsOutros) {
  Iniciar();
  sqlite3 *wOutro = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(wArquivo).constData(), &wOutro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(wOutro, "BEGIN IMMEDIATE; INSERT INTO t (id) VALUES (100);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::atomic<int> wOrdem{0};
  int wOrdem_Escrita = 0;
  TResultado<qint64> wEscrita;
  const rdb::TConfiguracao_Cliente wConfig = wServidor->Configuracao();
  std::unique_ptr<QThread> wEscritor(QThread::create([&]() {
    rdb::TCliente c(wConfig);
    wEscrita = c.Executar(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    wOrdem_Escrita = ++wOrdem;
  }));
  wEscritor->start();
  QThread::msleep(100);
  const auto wLeitura = Cliente()->Abrir(QStringLiteral("SELECT COUNT(*) FROM t"));
  const int wOrdem_Leitura = ++wOrdem;
  ASSERT_TRUE(wEscritor->wait(30000));
  sqlite3_exec(wOutro, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(wOutro);
  ASSERT_TRUE(wLeitura.Ok()) << wLeitura.wErro.toStdString();
  EXPECT_EQ(wOrdem_Leitura, 1) << "the read waited behind the locked write";
  EXPECT_EQ(wOrdem_Escrita, 2);
  EXPECT_EQ(wEscrita.wCodigo, 503);
  EXPECT_TRUE(wEscrita.wErro.contains(QStringLiteral("locked"))) << wEscrita.wErro.toStdString();
  EXPECT_EQ(Contar(), 0);
  // Once the lock is gone the same write goes through.
  EXPECT_TRUE(Cliente()->Executar(QStringLiteral("INSERT INTO t (id) VALUES (1)")).Ok());
}

// A password inside --database is warned about, blanked from the process list and never printed, also
// when the URL is malformed.
TEST(ServidorSenhaNaURL, AvisaENuncaMostraASenha) {
#ifndef QUADRIVO_REMOTEDB_PROGRAMA
  GTEST_SKIP() << "quadrivo-remotedb not built";
#else
  const QString wSegredo = QStringLiteral("Segredo%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  const QStringList wURLs{QStringLiteral("postgresql://u:%1@[nao-e-endereco/db").arg(wSegredo),
                          QStringLiteral("postgresql://u:%1@127.0.0.1:1/db").arg(wSegredo),
                          QStringLiteral("mysql://u:%1@127.0.0.1:1/db?x=1;y").arg(wSegredo)};
  for (const QString &wURL : wURLs) {
    SCOPED_TRACE(wURL.toStdString());
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QUADRIVO_REMOTEDB_PASSWORD"), QStringLiteral("s"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(QUADRIVO_REMOTEDB_PROGRAMA),
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--database"), wURL,
             QStringLiteral("--user"), QStringLiteral("u")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QByteArray wSaida = p.readAllStandardOutput() + p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 2) << wSaida.toStdString();
    EXPECT_TRUE(wSaida.contains("carries a password")) << wSaida.toStdString();
    EXPECT_FALSE(wSaida.contains(wSegredo.toUtf8())) << wSaida.toStdString();
  }
  // A running server does not show it in its command line.
  const QString wPG = qEnvironmentVariable("QUADRIVO_TEST_PG");
  QUrl wUrl(wPG);
  if (wPG.isEmpty() || wUrl.password().isEmpty()) GTEST_SKIP() << "QUADRIVO_TEST_PG with a password is not set";
  teste::TServidor_Remoto wServidor(wPG);
  ASSERT_TRUE(wServidor.Iniciado()) << wServidor.Erro().toStdString();
  QFile wLinha(QStringLiteral("/proc/%1/cmdline").arg(wServidor.Pid()));
  ASSERT_TRUE(wLinha.open(QIODevice::ReadOnly));
  EXPECT_FALSE(wLinha.readAll().contains(wUrl.password().toUtf8()));
  EXPECT_TRUE(wServidor.Erros().contains("carries a password"));
#endif
}

// A crowd that holds every place with heads sent a byte at a time, and reopens what the server closes,
// does not keep an authenticated client out: each of its requests, on a new connection, is answered
// within a second.
TEST_F(Hostil, CabecalhosLentosNaoBarramQuemSeAutentica) {
  constexpr int cLugares = 256;  // the server's default
  Iniciar();
  std::atomic<bool> wParar{false};
  std::atomic<int> wFechadas{0};
  std::atomic<int> wAbertas{0};
  const quint16 wPorta = wServidor->Porta();
  std::thread wMultidao([&]() {
    const QByteArray wLento = "POST /main HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lento: " + QByteArray(4000, 'a');
    std::vector<std::pair<int, qsizetype>> wSockets;  // descriptor, bytes of wLento sent
    const auto wFim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wParar && std::chrono::steady_clock::now() < wFim) {
      while (wSockets.size() < cLugares + 24) {
        const int s = Conectar_Cru(wPorta);
        if (s < 0) break;
        wSockets.emplace_back(s, 0);
      }
      wAbertas = int(wSockets.size());
      for (auto &[s, wEnviados] : wSockets) {
        if (!Ainda_Aberta(s) || ::send(s, wLento.constData() + wEnviados % wLento.size(), 1, MSG_NOSIGNAL) != 1) {
          ::close(s);
          s = Conectar_Cru(wPorta);  // reopened at once
          wEnviados = 0;
          ++wFechadas;
          continue;
        }
        ++wEnviados;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a byte every 200 ms on each
    }
    for (auto &[s, n] : wSockets)
      if (s >= 0) ::close(s);
  });
  // The server is full once it starts closing connections of the crowd.
  QElapsedTimer t;
  t.start();
  while (wFechadas == 0 && t.elapsed() < 20000) QThread::msleep(20);
  EXPECT_GT(wFechadas, 0) << "the crowd never filled the server";
  const QByteArray wPedido = Pedido_HTTP(wCerto, Corpo(rdb::TOperacao::Abrir, QStringLiteral("SELECT 1")));
  int wAtendidos = 0;
  for (int i = 0; i < 12; ++i) {
    TConexao_Crua c(wServidor->Porta());
    if (!c.Conectada()) continue;
    c.Enviar(wPedido);
    const auto r = c.Ler(1000);
    wAtendidos += r.has_value() && r->wStatus == 200;
  }
  wParar = true;
  wMultidao.join();
  EXPECT_EQ(wAtendidos, 12);
  Servidor_Atende();
}

// A client that closes its sending side after its requests still gets every answer, and each
// statement ran once: over a plain connection, and over TLS, where the client's end of input comes
// without TLS's closing alert.
TEST_F(Hostil, MeioFechadoRecebeAsRespostas) {
  Iniciar();
  Conferir_Meio_Fechado();
}

TEST_F(Hostil, MeioFechadoRecebeAsRespostasComTLS) {
  const QStringList wTLS = Opcoes_TLS();
  if (wTLS.isEmpty()) GTEST_SKIP() << "openssl not installed";
  Iniciar(wTLS);
  Conferir_Meio_Fechado();
}

// A refused request whose whole body came with its head is answered and its connection closed at
// once, not after the seconds a body still on its way is given.
TEST_F(Hostil, RecusadoComCorpoInteiroFechaJa) {
  Iniciar({QStringLiteral("--max-request"), QStringLiteral("4096")});
  const QByteArray wCorpo(3000, ' ');
  struct TCaso {
    const char *wNome;
    QByteArray wPedido;
    int wStatus;
  };
  const TCaso wCasos[] = {
      {"sem credenciais", Cabecalho({}, wCorpo.size()) + wCorpo, 401},
      {"método GET", Cabecalho(wCerto, wCorpo.size(), "GET") + wCorpo, 405},
      {"grande demais", Cabecalho(wCerto, 6000) + QByteArray(6000, ' '), 413},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(wCaso.wPedido);
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, wCaso.wStatus);
    EXPECT_TRUE(c.Fechada_Pelo_Servidor(2500)) << "held open after its body was all read";
  }
}

// A plain VACUUM runs on SQLite (alone and in a script); an ATTACH of a temporary database of the
// client's own is still refused.
TEST_F(Hostil, SQLiteRodaVacuum) {
  Iniciar();
  auto c = Cliente();
  ASSERT_TRUE(c->Executar(QStringLiteral("INSERT INTO t (id, texto) VALUES (1, 'um')")).Ok());
  for (const QString &wSQL : {QStringLiteral("VACUUM"), QStringLiteral("vacuum main;")}) {
    const auto e = c->Executar(wSQL);
    EXPECT_TRUE(e.Ok()) << e.wErro.toStdString();
  }
  const auto s = c->Script(QStringLiteral("DELETE FROM t WHERE id = 2;\nVACUUM;"));
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  EXPECT_EQ(Contar(), 1);
  for (const QString &wSQL : {QStringLiteral("ATTACH '' AS x"), QStringLiteral("ATTACH ':memory:' AS x")}) {
    const auto e = c->Executar(wSQL);
    EXPECT_EQ(e.wCodigo, 422) << wSQL.toStdString();
    EXPECT_TRUE(e.wErro.contains(QStringLiteral("não permite ATTACH"))) << e.wErro.toStdString();
  }
}

// Heads that RFC 9112 makes invalid are refused with 400 before anything runs.
TEST_F(Hostil, CabecalhosInvalidosRecusados) {
  Iniciar();
  const QByteArray wCorpo = Corpo(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO t (id) VALUES (1)"));
  const QByteArray wComum = "Authorization: " + wCerto + "\r\nContent-Type: application/json\r\n";
  const QByteArray wTamanho = "Content-Length: " + QByteArray::number(wCorpo.size());
  struct TCaso {
    const char *wNome;
    QByteArray wCabecalho;
    int wStatus;
  };
  const TCaso wCasos[] = {
      {"tab vertical após o tamanho", "POST /main HTTP/1.1\r\nHost: a\r\n" + wComum + wTamanho + "\v\r\n\r\n", 400},
      {"NUL num valor",
       "POST /main HTTP/1.1\r\nHost: a\r\nX-A: a" + QByteArray(1, '\0') + "b\r\n" + wComum + wTamanho + "\r\n\r\n",
       400},
      {"NUL no alvo", "POST /ma" + QByteArray(1, '\0') + "in HTTP/1.1\r\nHost: a\r\n" + wComum + wTamanho + "\r\n\r\n",
       400},
      {"sem Host", "POST /main HTTP/1.1\r\n" + wComum + wTamanho + "\r\n\r\n", 400},
      {"dois Host", "POST /main HTTP/1.1\r\nHost: a\r\nHost: b\r\n" + wComum + wTamanho + "\r\n\r\n", 400},
      {"HTTP/1.0 sem Host", "POST /main HTTP/1.0\r\n" + wComum + wTamanho + "\r\n\r\n", 200},
      {"tab no valor", "POST /main HTTP/1.1\r\nHost: a\r\nX-A: a\tb\r\n" + wComum + wTamanho + " \t\r\n\r\n", 200},
  };
  int wAceitos = 0;
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(wCaso.wCabecalho + wCorpo);
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, wCaso.wStatus) << r->wCorpo.toStdString();
    if (wCaso.wStatus == 200) {
      ++wAceitos;
      ASSERT_TRUE(Cliente()->Executar(QStringLiteral("DELETE FROM t")).Ok());
    } else {
      EXPECT_TRUE(c.Fechada_Pelo_Servidor(5000));
    }
  }
  EXPECT_EQ(wAceitos, 2);
  EXPECT_EQ(Contar(), 0);
}

// The server's memory stays within the answer limit: for an answer of 1,000,000 rows, for a
// 3,000,000-row query refused at the limit (and it goes back down after), and for 50 authenticated
// 30 MiB bodies arriving slowly at once (bounded in all, the rest refused 503).
TEST_F(Hostil, MemoriaDasRespostasEDosCorposNoLimite) {
  Iniciar({QStringLiteral("--max-request"), QString::number(32 << 20)}, 0, true);
  const qint64 wPid = wServidor->Pid();
  const double wBase = Status_MB(wPid, "VmRSS");
  ASSERT_GT(wBase, 0);
  const auto Consulta = [&](int wLinhas, int wLargura) {
    return Pedido_HTTP(
        wCerto, Corpo(rdb::TOperacao::Abrir,
                      QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ") +
                          QString::number(wLinhas) + QStringLiteral(") SELECT x, printf('%0") +
                          QString::number(wLargura) + QStringLiteral("d', x) AS texto FROM n")));
  };
  {
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(Consulta(1000000, 100));
    const auto r = c.Ler(120000);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 200);
    EXPECT_TRUE(r->wCorpo.endsWith(",\"" + QByteArray::number(1000000).rightJustified(100, '0') + "\"]],\"versao\":1}"))
        << r->wCorpo.right(120).toStdString();
    const double wPico = Status_MB(wPid, "VmHWM");
    std::printf("1,000,000-row answer: %.1f MB; server resident %.1f MB before, peak %.1f MB\n",
                double(r->wCorpo.size()) / 1e6, wBase, wPico);
    EXPECT_LT(wPico, wBase + 2.0 * double(r->wCorpo.size()) / 1048576.0);
  }
  {
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(Consulta(3000000, 300));
    const auto r = c.Ler(120000);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 500);
    EXPECT_TRUE(rdb::Ler_Erro(r->wCorpo).contains(QStringLiteral("excede o limite"))) << r->wCorpo.toStdString();
    const double wPico = Status_MB(wPid, "VmHWM");
    const double wDepois = Status_MB(wPid, "VmRSS");
    ASSERT_TRUE(Zerar_Pico(wPid) || wPico > 0);
    std::printf(
        "3,000,000-row query refused at the 256 MiB answer limit: server peak %.1f MB, resident after %.1f MB\n", wPico,
        wDepois);
    EXPECT_LT(wPico, wBase + 256.0 * 1.25);
    EXPECT_LT(wDepois, wBase + 64.0);
  }
  // 50 slow bodies of 30 MiB: the bodies' room is 4 x 32 MiB, so a few are taken and the others are
  // refused at their head.
  constexpr int cConexoes = 50;
  const qint64 cAnunciado = 30LL << 20;
  const bool wPico_Zerado = Zerar_Pico(wPid);
  std::vector<int> wSockets;
  const QByteArray wCabecalho = Cabecalho(wCerto, cAnunciado);
  for (int i = 0; i < cConexoes; ++i) {
    wSockets.push_back(Conectar_Cru(wServidor->Porta()));
    ASSERT_GE(wSockets.back(), 0);
    ASSERT_EQ(::send(wSockets.back(), wCabecalho.constData(), size_t(wCabecalho.size()), MSG_NOSIGNAL),
              wCabecalho.size());
  }
  const QByteArray wPedaco(1 << 20, '[');
  std::vector<QByteArray> wRespostas(cConexoes);
  for (int wRodada = 0; wRodada < 6; ++wRodada)
    for (int i = 0; i < cConexoes; ++i) {
      qsizetype wEnviado = 0;
      while (wEnviado < wPedaco.size()) {
        pollfd p{wSockets[i], POLLOUT, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        const ssize_t r =
            ::send(wSockets[i], wPedaco.constData() + wEnviado, size_t(wPedaco.size() - wEnviado), MSG_NOSIGNAL);
        if (r <= 0) break;
        wEnviado += r;
      }
      char b[4096];
      ssize_t r = 0;
      while ((r = ::recv(wSockets[i], b, sizeof b, MSG_DONTWAIT)) > 0) wRespostas[i].append(b, r);
    }
  const double wPico = Status_MB(wPid, "VmHWM");
  int wRecusados = 0;
  for (int i = 0; i < cConexoes; ++i) {
    wRecusados += wRespostas[i].startsWith("HTTP/1.1 503");
    ::close(wSockets[i]);
  }
  std::printf("50 authenticated 30 MiB bodies, 6 MiB of each sent: %d refused 503; server peak %.1f MB\n", wRecusados,
              wPico);
  EXPECT_GE(wRecusados, cConexoes - 4);
  EXPECT_LT(Status_MB(wPid, "VmRSS"), wBase + 4 * 32 + 32);
  if (wPico_Zerado) EXPECT_LT(wPico, wBase + 4 * 32 + 32);
  Servidor_Atende();
}

// A session opens no way round the limits: its request is judged at its head like any other (413 for
// a body past the limit, nothing run), its answer takes the same answer limit (500 at 256 MiB, the
// server's memory bounded, the session going on), and its requests sent at once on many connections
// each run once, one after the other, on its connection.
TEST_F(Hostil, SessaoSegueOsLimitesDosPedidos) {
  Iniciar({QStringLiteral("--max-request"), QString::number(1 << 20)}, 0, true);
  const qint64 wPid = wServidor->Pid();
  const auto wCliente = Cliente();
  const auto wAberta = wCliente->Abrir_Sessao();
  ASSERT_TRUE(wAberta.Ok() && !wAberta.wValor->isEmpty()) << wAberta.wErro.toStdString();
  const QString wSessao = *wAberta.wValor;
  const auto Na_Sessao = [&](rdb::TOperacao o, const QString &wSQL, const QVariantList &p = {}) {
    return rdb::Gravar_Pedido(rdb::TPedido{o, wSQL, p, {}, wSessao});
  };
  ASSERT_TRUE(wCliente->Script(QStringLiteral("CREATE TEMP TABLE n (x INTEGER); BEGIN"), wSessao).Ok());
  {
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(Pedido_HTTP(wCerto, Na_Sessao(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO n VALUES (?)"),
                                           {QString(2 << 20, u'a')})));
    const auto r = c.Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 413);
  }
  constexpr int cAo_Mesmo_Tempo = 20;
  std::vector<std::unique_ptr<TConexao_Crua>> wConexoes;
  for (int i = 0; i < cAo_Mesmo_Tempo; ++i) {
    wConexoes.push_back(std::make_unique<TConexao_Crua>(wServidor->Porta()));
    ASSERT_TRUE(wConexoes.back()->Conectada());
    wConexoes.back()->Enviar(
        Pedido_HTTP(wCerto, Na_Sessao(rdb::TOperacao::Executar, QStringLiteral("INSERT INTO n VALUES (?)"), {i})));
  }
  for (auto &c : wConexoes) {
    const auto r = c->Ler();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 200) << r->wCorpo.toStdString();
  }
  const auto Contagem = [&]() {
    const auto r = wCliente->Abrir(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT x) FROM n"), {}, wSessao);
    EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
    return r.Ok()
               ? r.wValor->wLinhas.value(0).value(0).toString() + u'/' + r.wValor->wLinhas.value(0).value(1).toString()
               : QString();
  };
  EXPECT_EQ(Contagem(), QStringLiteral("20/20"));

  const double wBase = Status_MB(wPid, "VmRSS");
  ASSERT_TRUE(Zerar_Pico(wPid) || wBase > 0);
  {
    TConexao_Crua c(wServidor->Porta());
    ASSERT_TRUE(c.Conectada());
    c.Enviar(Pedido_HTTP(
        wCerto, Na_Sessao(rdb::TOperacao::Abrir,
                          QStringLiteral("WITH RECURSIVE m(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM m WHERE x < "
                                         "3000000) SELECT x, printf('%0300d', x) AS texto FROM m"))));
    const auto r = c.Ler(120000);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->wStatus, 500);
  }
  const double wPico = Status_MB(wPid, "VmHWM");
  std::printf(
      "3,000,000-row query in a session refused at the 256 MiB answer limit: server peak %.1f MB (%.1f before)\n",
      wPico, wBase);
  EXPECT_LT(wPico, wBase + 256.0 * 1.25);
  EXPECT_EQ(Contagem(), QStringLiteral("20/20")) << "the session and its transaction go on";
  EXPECT_TRUE(wCliente->Fechar_Sessao(wSessao).Ok());
}

}  // namespace
