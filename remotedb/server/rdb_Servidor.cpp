// HTTP(S) front of quadrivo-remotedb. Each connection reads a request head, judges it (credentials,
// method, size) before reading any body, reads the body, hands it to a database worker and answers;
// only then does it read the next request, so pipelined requests are answered in order and a
// connection never holds more than one body. Refusals are answered at once and close the connection.
#include "remotedb/server/rdb_Servidor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>

#include "remotedb/rdb_HTTP.h"

namespace rdb {

namespace {

constexpr int cEspera_Descarte_ms = 5000;       // how long a refused request's body is read and dropped
constexpr qint64 cBuffer_Leitura = 256 * 1024;  // what Qt may hold of a connection's unread input
constexpr int cMaximo_Aceitos_Por_Vez = 64;

QByteArray Resumo(const QByteArray &wTexto) { return QCryptographicHash::hash(wTexto, QCryptographicHash::Sha256); }

// User and password of a "Basic" Authorization header.
std::optional<std::pair<QByteArray, QByteArray>> Ler_Basic(const QByteArray &wCabecalho) {
  const QByteArray wTexto = wCabecalho.trimmed();
  if (wTexto.size() < 6 || wTexto.left(6).toLower() != "basic ") return std::nullopt;
  auto wDecodificado = QByteArray::fromBase64Encoding(wTexto.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!wDecodificado) return std::nullopt;
  const QByteArray &wPar = *wDecodificado;
  const qsizetype wDois_Pontos = wPar.indexOf(':');
  if (wDois_Pontos < 0) return std::nullopt;
  return std::make_pair(wPar.left(wDois_Pontos), wPar.mid(wDois_Pontos + 1));
}

}  // namespace

bool Iguais_Tempo_Constante(const QByteArray &wA, const QByteArray &wB) {
  // Equal-length digests first, so the comparison does not depend on the lengths either.
  const QByteArray wX = Resumo(wA);
  const QByteArray wY = Resumo(wB);
  unsigned char wDiferenca = 0;
  for (qsizetype i = 0; i < wX.size(); ++i) wDiferenca |= static_cast<unsigned char>(wX.at(i) ^ wY.at(i));
  return wDiferenca == 0;
}

// One client connection. States: the TLS handshake; waiting for a request head; reading its body;
// waiting for the database; sending the answer; dropping what a refused request still sends.
class TConexao : public QObject {
 public:
  TConexao(TServidor *wServidor_, QTcpSocket *wSocket_, bool wTLS)
      : QObject(wServidor_), wServidor(wServidor_), wSocket(wSocket_), wConfig(wServidor_->wConfig) {
    wSocket->setParent(this);
    wSocket->setReadBufferSize(cBuffer_Leitura);
    wRelogio.setSingleShot(true);
    connect(&wRelogio, &QTimer::timeout, this, &TConexao::Esgotou);
    connect(wSocket, &QIODevice::readyRead, this, &TConexao::Processar);
    connect(wSocket, &QIODevice::bytesWritten, this, &TConexao::Escreveu);
    connect(wSocket, &QAbstractSocket::disconnected, this, &TConexao::Fechar);
    connect(wSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
      // The peer closed its side: what it sent before still gets answered.
      if (wSocket->state() != QAbstractSocket::ConnectedState) Fechar();
    });
    if (wTLS) {
      auto *wSSL = static_cast<QSslSocket *>(wSocket);
      wEstado = TEstado::Handshake;
      connect(wSSL, &QSslSocket::encrypted, this, [this]() {
        wEstado = TEstado::Cabecalho;
        wRelogio.start(wConfig.wLimite_Ocioso_ms);
        Processar();
      });
      connect(wSSL, &QSslSocket::sslErrors, this, &TConexao::Fechar);
      wRelogio.start(wConfig.wLimite_TLS_ms);
      wSSL->startServerEncryption();
    } else {
      wRelogio.start(wConfig.wLimite_Ocioso_ms);
    }
  }

  // The socket (a child) may still signal while it is destroyed: nothing of it reaches this object then.
  ~TConexao() override { wSocket->disconnect(this); }

  // Handshaking, or waiting without having sent a byte of a request: the first to go when the server
  // is full.
  bool Ociosa() const {
    return wEstado == TEstado::Handshake || (wEstado == TEstado::Cabecalho && !wIniciado && wEntrada.isEmpty());
  }

  void Fechar() {
    if (wFechada) return;
    wFechada = true;
    wRelogio.stop();
    wSocket->abort();
    wServidor->Fechada(this);
    deleteLater();
  }

 private:
  enum class TEstado { Handshake, Cabecalho, Corpo, Banco, Enviando, Descartando };

  void Processar() {
    while (!wFechada) {
      switch (wEstado) {
        case TEstado::Handshake:
        case TEstado::Banco:
        case TEstado::Enviando:
          return;
        case TEstado::Descartando:
          wDescartados += wSocket->skip(wSocket->bytesAvailable());
          if (wDescartados >= wDescartar) Fechar_Depois_De_Enviar();
          return;
        case TEstado::Cabecalho:
          if (!Ler_Cabecalho_Do_Pedido()) return;
          break;
        case TEstado::Corpo:
          if (!Ler_Corpo()) return;
          break;
      }
    }
  }

  // True when a head was read and judged (the state moved on).
  bool Ler_Cabecalho_Do_Pedido() {
    const qint64 wCabe = cLimite_Cabecalho_HTTP + 1 - wEntrada.size();
    if (wCabe > 0 && wSocket->bytesAvailable() > 0) wEntrada += wSocket->read(wCabe);
    if (wEntrada.isEmpty()) return false;
    if (!wIniciado) {
      // The whole request, body included, must arrive within its own limit from its first byte.
      wIniciado = true;
      wRelogio.start(wConfig.wLimite_Pedido_ms);
    }
    qsizetype wInicio = 0;
    const qsizetype n = Tamanho_Cabecalho(wEntrada, &wInicio);
    if (n == 0) {
      if (wEntrada.size() > cLimite_Cabecalho_HTTP) Recusar(431, QStringLiteral("Cabeçalho HTTP grande demais"), 0);
      return false;
    }
    const TLeitura_Cabecalho wLido = rdb::Ler_Cabecalho(wEntrada.mid(wInicio, n));
    wEntrada.remove(0, wInicio + n);
    if (!wLido.wCabecalho) {
      Recusar(wLido.wStatus, wLido.wErro, 0);
      return false;
    }
    wAtual = *wLido.wCabecalho;
    // Judged from the head alone: the size, then the credentials, then the method. No body is read for
    // a refused request.
    if (wAtual.wTamanho_Corpo > wConfig.wLimite_Pedido) {
      Recusar(413, QStringLiteral("O pedido excede o limite de %1 bytes do servidor").arg(wConfig.wLimite_Pedido),
              wAtual.wTamanho_Corpo);
      return false;
    }
    if (!wServidor->Autorizado(wAtual.Campo("authorization"))) {
      Recusar(401, QStringLiteral("Usuário ou senha do servidor inválidos"), wAtual.wTamanho_Corpo);
      return false;
    }
    if (wAtual.wMetodo != "POST") {
      Recusar(405, QStringLiteral("Use o método POST"), wAtual.wTamanho_Corpo);
      return false;
    }
    // A client that waits to be told before sending its body (curl does) is told at once.
    if (wAtual.wHTTP_1_1 && wAtual.Campo("expect").toLower() == "100-continue" && wAtual.wTamanho_Corpo > 0)
      wSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    wEstado = TEstado::Corpo;
    return true;
  }

  bool Ler_Corpo() {
    const qint64 wFalta = wAtual.wTamanho_Corpo - wEntrada.size();
    if (wFalta > 0 && wSocket->bytesAvailable() > 0) wEntrada += wSocket->read(wFalta);
    if (wEntrada.size() < wAtual.wTamanho_Corpo) return false;
    QByteArray wCorpo = wEntrada.left(wAtual.wTamanho_Corpo);
    wEntrada.remove(0, wAtual.wTamanho_Corpo);
    wEstado = TEstado::Banco;
    wRelogio.stop();
    QPointer<TConexao> wEu(this);
    wServidor->wPiscina->Atender(std::move(wCorpo), [wEu](TResposta_HTTP r) {
      if (wEu && !wEu->wFechada) wEu->Responder(r.wStatus, r.wCorpo);
    });
    return false;
  }

  QByteArray Resposta(int wStatus, const QByteArray &wCorpo, bool wManter) const {
    QByteArray r = "HTTP/1.1 " + QByteArray::number(wStatus) + ' ' + Frase_Status(wStatus) +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(wCorpo.size()) +
                   "\r\n";
    if (wStatus == 401) r += "WWW-Authenticate: Basic realm=\"quadrivo-remotedb\"\r\n";
    if (wStatus == 405) r += "Allow: POST\r\n";
    if (!wManter)
      r += "Connection: close\r\n";
    else if (!wAtual.wHTTP_1_1)
      r += "Connection: keep-alive\r\n";
    return r + "\r\n" + wCorpo;
  }

  void Responder(int wStatus, const QByteArray &wCorpo) {
    wManter = wAtual.wManter;
    wSocket->write(Resposta(wStatus, wCorpo, wManter));
    wEstado = TEstado::Enviando;
    wRelogio.start(wConfig.wLimite_Ocioso_ms);
    Escreveu();
  }

  // Answers at once and closes; what the client still sends of the announced body is read and dropped
  // for a while, so that it reads the answer instead of a reset connection.
  void Recusar(int wStatus, const QString &wTexto, qint64 wCorpo_Anunciado) {
    wSocket->write(Resposta(wStatus, Gravar_Erro(wTexto), false));
    wEstado = TEstado::Descartando;
    wEntrada.clear();
    wDescartar = qMin<qint64>(wCorpo_Anunciado, 4 * wConfig.wLimite_Pedido);
    wDescartados = 0;
    wRelogio.start(qMin(cEspera_Descarte_ms, wConfig.wLimite_Pedido_ms));
    Processar();
  }

  void Fechar_Depois_De_Enviar() {
    if (wSocket->bytesToWrite() == 0) wSocket->disconnectFromHost();
  }

  void Escreveu() {
    if (wFechada) return;
    if (wEstado == TEstado::Descartando && wDescartados >= wDescartar) {
      Fechar_Depois_De_Enviar();
      return;
    }
    if (wEstado != TEstado::Enviando) return;
    if (wSocket->bytesToWrite() > 0) {
      wRelogio.start(wConfig.wLimite_Ocioso_ms);  // the client is reading: more time
      return;
    }
    if (!wManter) {
      wSocket->disconnectFromHost();
      return;
    }
    // Sent: the next request, perhaps already here.
    wEstado = TEstado::Cabecalho;
    wIniciado = false;
    wRelogio.start(wConfig.wLimite_Ocioso_ms);
    Processar();
  }

  // A handshake, a request or an idle wait that took too long; a client that does not read its answer.
  void Esgotou() { Fechar(); }

  TServidor *wServidor;
  QTcpSocket *wSocket;
  const TConfiguracao_Servidor &wConfig;
  TEstado wEstado = TEstado::Cabecalho;
  QTimer wRelogio;
  QByteArray wEntrada;  // read from the socket and not yet used: at most one head or one body
  TCabecalho_HTTP wAtual;
  bool wIniciado = false;  // a byte of the current request has arrived
  bool wManter = true;
  bool wFechada = false;
  qint64 wDescartar = 0;
  qint64 wDescartados = 0;
};

TServidor::TServidor(TConfiguracao_Servidor wConfiguracao, QObject *wPai)
    : QObject(wPai), wConfig(std::move(wConfiguracao)) {
  wEspera_Descritores.setSingleShot(true);
  connect(&wEspera_Descritores, &QTimer::timeout, this, &TServidor::Retomar_Aceitacao);
}

TServidor::~TServidor() {
  wPiscina.reset();  // no worker answers any more
  for (TConexao *c : std::list<TConexao *>(wConexoes)) delete c;
  if (wEscuta >= 0) ::close(wEscuta);
}

bool TServidor::Autorizado(const QByteArray &wAutorizacao) const {
  const auto wCredenciais = Ler_Basic(wAutorizacao);
  // Both comparisons always run, so a wrong user takes as long as a wrong password.
  const bool wUsuario_Ok =
      Iguais_Tempo_Constante(wCredenciais ? wCredenciais->first : QByteArray(), wConfig.wUsuario.toUtf8());
  const bool wSenha_Ok =
      Iguais_Tempo_Constante(wCredenciais ? wCredenciais->second : QByteArray(), wConfig.wSenha.toUtf8());
  return wCredenciais && (wUsuario_Ok & wSenha_Ok);
}

TResultado<quint16> TServidor::Escutar(const QHostAddress &wEndereco, quint16 wPorta) {
  TResultado<quint16> wResultado;
  const auto Falha = [&](const char *wPasso) {
    wResultado.wErro =
        QStringLiteral("%1: %2").arg(QLatin1String(wPasso), QString::fromLocal8Bit(std::strerror(errno)));
    if (wEscuta >= 0) ::close(wEscuta);
    wEscuta = -1;
    return wResultado;
  };
  sockaddr_storage wEnd{};
  socklen_t wTamanho = 0;
  const bool wV6 = wEndereco.protocol() == QAbstractSocket::IPv6Protocol;
  if (wV6) {
    auto *a = reinterpret_cast<sockaddr_in6 *>(&wEnd);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(wPorta);
    const Q_IPV6ADDR b = wEndereco.toIPv6Address();
    std::memcpy(&a->sin6_addr, &b, sizeof b);
    wTamanho = sizeof(sockaddr_in6);
  } else {
    auto *a = reinterpret_cast<sockaddr_in *>(&wEnd);
    a->sin_family = AF_INET;
    a->sin_port = htons(wPorta);
    a->sin_addr.s_addr = htonl(wEndereco.toIPv4Address());
    wTamanho = sizeof(sockaddr_in);
  }
  wEscuta = ::socket(wV6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (wEscuta < 0) return Falha("socket");
  const int wSim = 1;
  ::setsockopt(wEscuta, SOL_SOCKET, SO_REUSEADDR, &wSim, sizeof wSim);
  if (::bind(wEscuta, reinterpret_cast<sockaddr *>(&wEnd), wTamanho) != 0) return Falha("bind");
  if (::listen(wEscuta, 511) != 0) return Falha("listen");
  if (::getsockname(wEscuta, reinterpret_cast<sockaddr *>(&wEnd), &wTamanho) != 0) return Falha("getsockname");
  wResultado.wValor = ntohs(wV6 ? reinterpret_cast<sockaddr_in6 *>(&wEnd)->sin6_port
                                : reinterpret_cast<sockaddr_in *>(&wEnd)->sin_port);
  wAvisos = new QSocketNotifier(wEscuta, QSocketNotifier::Read, this);
  connect(wAvisos, &QSocketNotifier::activated, this, &TServidor::Aceitar);
  return wResultado;
}

void TServidor::Aceitar() {
  for (int k = 0; k < cMaximo_Aceitos_Por_Vez; ++k) {
    const int wDescritor = ::accept4(wEscuta, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (wDescritor < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // No descriptor to spare: stop watching the listening socket (it would wake us at once, again
        // and again) and look again later, serving the connections we have meanwhile.
        wAvisos->setEnabled(false);
        wEspera_ms = wEspera_ms ? qMin(wEspera_ms * 2, 1000) : 50;
        wEspera_Descritores.start(wEspera_ms);
      }
      return;
    }
    wEspera_ms = 0;
    if (int(wConexoes.size()) >= wConfig.wMaximo_Conexoes) {
      // Full: the oldest connection that has not started a request makes room; when every one is busy
      // with a request, the newcomer is turned away.
      TConexao *wOciosa = nullptr;
      for (TConexao *c : wConexoes)
        if (c->Ociosa()) {
          wOciosa = c;
          break;
        }
      if (!wOciosa) {
        ::close(wDescritor);
        continue;
      }
      wOciosa->Fechar();
    }
    QTcpSocket *wSocket = wConfig.wTLS ? new QSslSocket : new QTcpSocket;
    if (!wSocket->setSocketDescriptor(wDescritor)) {
      ::close(wDescritor);
      delete wSocket;
      continue;
    }
    if (wConfig.wTLS) static_cast<QSslSocket *>(wSocket)->setSslConfiguration(*wConfig.wTLS);
    wConexoes.push_back(new TConexao(this, wSocket, wConfig.wTLS.has_value()));
  }
}

void TServidor::Retomar_Aceitacao() {
  wAvisos->setEnabled(true);
  Aceitar();
}

void TServidor::Fechada(TConexao *wConexao) { wConexoes.remove(wConexao); }

}  // namespace rdb
