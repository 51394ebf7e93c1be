// HTTP(S) front of quadrivo-remotedb. Each connection reads a request head, judges it (credentials,
// method, size, room for its body) before reading any body, reads the body, hands it to a database
// worker and answers; only then does it read the next request, so pipelined requests are answered in
// order and a connection never holds more than one body. Refusals are answered at once and close the
// connection. A peer that has closed its sending side still gets the answers to what it sent.
#include "remotedb/server/rdb_Servidor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <tuple>

#include "remotedb/rdb_HTTP.h"
#include "remotedb/server/rdb_TLS.h"

namespace rdb {

namespace {

constexpr int cEspera_Descarte_ms = 5000;      // how long a refused request's body is read and dropped
constexpr qint64 cBloco_Leitura = 256 * 1024;  // read from a socket at a time
constexpr int cMaximo_Aceitos_Por_Vez = 64;
// A newcomer has this long to send its head before it may be taken for a slow one and make room.
constexpr qint64 cCarencia_ms = 1000;
// After an answer this large has gone, its memory is given back to the system.
constexpr qint64 cResposta_Grande = 8LL << 20;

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

// The bytes of one connection over its own descriptor, plain or TLS, which go on being sent after the
// peer has closed its sending side. Callbacks come from the event loop, never from inside a call.
class TCanal {
 public:
  virtual ~TCanal() = default;
  // Reads up to wMaximo bytes that have arrived; 0 when none is there now.
  virtual qint64 Ler(char *wDestino, qint64 wMaximo) = 0;
  virtual void Escrever(const QByteArray &wBytes) = 0;  // a large block is kept shared, not copied
  virtual qint64 Por_Enviar() const = 0;
  // Whether arriving bytes are reported (off while a request is with the database: the peer's further
  // bytes wait in the system, not here).
  virtual void Ouvir(bool wSim) = 0;
  virtual bool Fim_Da_Entrada() const = 0;  // the peer has closed its sending side
  virtual void Encerrar() = 0;              // closes once what was written has gone
  virtual void Abortar() = 0;
  std::function<void()> wPronto;  // the TLS handshake ended (a plain channel is ready from the start)
  std::function<void()> wChegou;  // bytes arrived, or their end
  std::function<void()> wEnviou;  // written bytes went out
  std::function<void()> wCaiu;    // the connection is gone (closed by either side, reset, failed)
};

class TCanal_Descritor : public TCanal {
 public:
  TCanal_Descritor(int wDescritor, QObject *wDono)
      : wFd(wDescritor),
        wLeitura(wDescritor, QSocketNotifier::Read),
        wEscrita(wDescritor, QSocketNotifier::Write),
        wDono(wDono) {
    wEscrita.setEnabled(false);
    // An answer goes out as soon as it is written, not held back waiting for the client's
    // acknowledgement of the bytes before it.
    const int wSim = 1;
    ::setsockopt(wFd, IPPROTO_TCP, TCP_NODELAY, &wSim, sizeof wSim);
    QObject::connect(&wLeitura, &QSocketNotifier::activated, wDono, [this]() { Legivel(); });
    QObject::connect(&wEscrita, &QSocketNotifier::activated, wDono, [this]() { Gravavel(); });
  }
  ~TCanal_Descritor() override { Fechar_Descritor(); }

  qint64 Ler(char *wDestino, qint64 wMaximo) override {
    if (wFd < 0 || wFim || wMaximo <= 0) return 0;
    const TPasso r = Receber_Bytes(wDestino, wMaximo);
    switch (r.wFluxo) {
      case TFluxo::Bytes:
        return r.wBytes;
      case TFluxo::Espera:
        break;
      case TFluxo::Fim:
        wFim = true;
        wLeitura.setEnabled(false);
        break;
      case TFluxo::Falha:
        Falhou();
        break;
    }
    return 0;
  }
  void Escrever(const QByteArray &wBytes) override {
    if (wFd < 0 || wBytes.isEmpty()) return;
    wSaida.push_back(wBytes);
    wPor_Enviar += wBytes.size();
    Enviar();
  }
  qint64 Por_Enviar() const override { return wPor_Enviar; }
  void Ouvir(bool wSim) override { wLeitura.setEnabled((wSim && wFd >= 0 && !wFim) || Leitura_Propria()); }
  bool Fim_Da_Entrada() const override { return wFim; }
  void Encerrar() override {
    wEncerrando = true;
    if (wSaida.empty()) Terminou();
  }
  void Abortar() override { Fechar_Descritor(); }

 protected:
  enum class TFluxo { Bytes, Espera, Fim, Falha };
  struct TPasso {
    TFluxo wFluxo;
    qint64 wBytes = 0;
  };
  // One read or write on the descriptor, and what came of it.
  virtual TPasso Receber_Bytes(char *wDestino, qint64 wMaximo) = 0;
  virtual TPasso Enviar_Bytes(const char *wDados, qint64 wTamanho) = 0;
  // The descriptor is readable or writable. By default: bytes arrived, or room to send.
  virtual void Legivel() {
    if (wChegou) wChegou();
  }
  virtual void Gravavel() {
    if (Enviar() && wEnviou) wEnviou();
  }
  // Whether the channel itself needs to hear of arriving bytes, whatever its connection asks.
  virtual bool Leitura_Propria() const { return false; }
  // Said to the peer just before the descriptor closes after everything was sent.
  virtual void Despedir() {}

  // Sends what it can; true when something went out.
  bool Enviar() {
    bool wAlgo = false;
    while (wFd >= 0 && !wSaida.empty()) {
      const QByteArray &b = wSaida.front();
      const TPasso r = Enviar_Bytes(b.constData() + wEnviado, b.size() - wEnviado);
      if (r.wFluxo == TFluxo::Espera) break;
      if (r.wFluxo != TFluxo::Bytes) {
        Falhou();
        return false;
      }
      wAlgo = true;
      wEnviado += r.wBytes;
      wPor_Enviar -= r.wBytes;
      if (wEnviado == b.size()) {
        wSaida.pop_front();
        wEnviado = 0;
      }
    }
    if (wFd < 0) return false;
    Esperar_Escrita(!wSaida.empty());
    if (wSaida.empty() && wEncerrando) Terminou();
    return wAlgo;
  }
  void Esperar_Escrita(bool wSim) {
    if (wFd >= 0) wEscrita.setEnabled(wSim);
  }
  void Esperar_Leitura(bool wSim) {
    if (wFd >= 0) wLeitura.setEnabled(wSim);
  }
  void Falhou() {
    Fechar_Descritor();
    Avisar_Queda();
  }
  // Tells the connection later (from the event loop), never from inside one of its calls.
  void Avisar(const std::function<void()> &wAviso) {
    QMetaObject::invokeMethod(
        wDono,
        [wAviso]() {  // a copy: the call comes after this one has returned
          if (wAviso) wAviso();
        },
        Qt::QueuedConnection);
  }
  bool Aberto() const { return wFd >= 0; }
  int Descritor() const { return wFd; }

 private:
  void Terminou() {
    Despedir();
    Fechar_Descritor();
    Avisar_Queda();
  }
  void Avisar_Queda() { Avisar(wCaiu); }
  void Fechar_Descritor() {
    if (wFd < 0) return;
    wLeitura.setEnabled(false);
    wEscrita.setEnabled(false);
    ::close(wFd);
    wFd = -1;
    wSaida.clear();
    wPor_Enviar = 0;
  }

  int wFd;
  QSocketNotifier wLeitura;
  QSocketNotifier wEscrita;
  QObject *wDono;
  std::deque<QByteArray> wSaida;
  qint64 wEnviado = 0;  // of the first block
  qint64 wPor_Enviar = 0;
  bool wFim = false;
  bool wEncerrando = false;
};

class TCanal_TCP final : public TCanal_Descritor {
 public:
  using TCanal_Descritor::TCanal_Descritor;

 private:
  TPasso Receber_Bytes(char *wDestino, qint64 wMaximo) override {
    ssize_t r = 0;
    do {
      r = ::recv(Descritor(), wDestino, size_t(wMaximo), 0);
    } while (r < 0 && errno == EINTR);
    if (r > 0) return {TFluxo::Bytes, r};
    if (r == 0) return {TFluxo::Fim};
    return {errno == EAGAIN || errno == EWOULDBLOCK ? TFluxo::Espera : TFluxo::Falha};
  }
  TPasso Enviar_Bytes(const char *wDados, qint64 wTamanho) override {
    ssize_t r = 0;
    do {
      r = ::send(Descritor(), wDados, size_t(wTamanho), MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    if (r >= 0) return {TFluxo::Bytes, r};
    return {errno == EAGAIN || errno == EWOULDBLOCK ? TFluxo::Espera : TFluxo::Falha};
  }
};

// TLS through OpenSSL on the same descriptor: the handshake first (wPronto when it ends), then the
// same reading and sending. A read may need the descriptor writable and a write readable (TLS's own
// messages); each waits for what it needs and is tried again then.
class TCanal_TLS final : public TCanal_Descritor {
 public:
  TCanal_TLS(int wDescritor, QObject *wDono, const TContexto_TLS &wContexto)
      : TCanal_Descritor(wDescritor, wDono), wSSL(wContexto.Nova_Sessao(wDescritor)) {
    if (!wSSL) {
      Falhou();
      return;
    }
    Esperar_Leitura(true);
  }
  ~TCanal_TLS() override { SSL_free(wSSL); }
  void Ouvir(bool wSim) override {
    TCanal_Descritor::Ouvir(wSim);
    // Bytes already taken from the descriptor into the session are not announced by it again.
    if (wSim && wPronta && wSSL && SSL_pending(wSSL) > 0) Avisar(wChegou);
  }

 private:
  TPasso Receber_Bytes(char *wDestino, qint64 wMaximo) override {
    size_t n = 0;
    ERR_clear_error();
    const int r = SSL_read_ex(wSSL, wDestino, size_t(wMaximo), &n);
    if (r == 1) return {TFluxo::Bytes, qint64(n)};
    const int e = SSL_get_error(wSSL, r);
    if (e == SSL_ERROR_WANT_WRITE) {
      wLer_Quer_Escrever = true;
      Esperar_Escrita(true);
    }
    return Passo_De(e);
  }
  TPasso Enviar_Bytes(const char *wDados, qint64 wTamanho) override {
    size_t n = 0;
    ERR_clear_error();
    const int r = SSL_write_ex(wSSL, wDados, size_t(wTamanho), &n);
    if (r == 1) return {TFluxo::Bytes, qint64(n)};
    const int e = SSL_get_error(wSSL, r);
    if (e == SSL_ERROR_WANT_READ) {
      wEscrever_Quer_Ler = true;
      Esperar_Leitura(true);
    }
    const TPasso p = Passo_De(e);
    return p.wFluxo == TFluxo::Fim ? TPasso{TFluxo::Falha} : p;
  }
  static TPasso Passo_De(int wErro) {
    switch (wErro) {
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE:
        return {TFluxo::Espera};
      case SSL_ERROR_ZERO_RETURN:  // the peer's input ended, with or without TLS's closing alert
        return {TFluxo::Fim};
      default:
        return {TFluxo::Falha};
    }
  }
  void Legivel() override {
    if (!wPronta) return Apertar_Maos();
    if (std::exchange(wEscrever_Quer_Ler, false) && Enviar() && wEnviou) wEnviou();
    if (Aberto() && wChegou) wChegou();
  }
  void Gravavel() override {
    if (!wPronta) return Apertar_Maos();
    if (std::exchange(wLer_Quer_Escrever, false) && wChegou) wChegou();
    if (Aberto()) TCanal_Descritor::Gravavel();
  }
  bool Leitura_Propria() const override { return !wPronta || wEscrever_Quer_Ler; }
  void Despedir() override {
    // TLS's closing alert, sent without waiting for the peer's.
    ERR_clear_error();
    if (wPronta) SSL_shutdown(wSSL);
  }
  void Apertar_Maos() {
    ERR_clear_error();
    const int r = SSL_do_handshake(wSSL);
    if (r == 1) {
      wPronta = true;
      Esperar_Leitura(false);
      Esperar_Escrita(false);
      if (wPronto) wPronto();
      return;
    }
    switch (SSL_get_error(wSSL, r)) {
      case SSL_ERROR_WANT_READ:
        Esperar_Escrita(false);
        Esperar_Leitura(true);
        break;
      case SSL_ERROR_WANT_WRITE:
        Esperar_Leitura(false);
        Esperar_Escrita(true);
        break;
      default:
        Falhou();
    }
  }

  SSL *wSSL;
  bool wPronta = false;
  bool wLer_Quer_Escrever = false;
  bool wEscrever_Quer_Ler = false;
};

// One client connection. States: the TLS handshake; waiting for a request head; reading its body;
// waiting for the database; sending the answer; dropping what a refused request still sends.
class TConexao : public QObject {
 public:
  // wDescritor: the accepted socket, the connection's from now on; TLS when the server serves it.
  TConexao(TServidor *wServidor_, int wDescritor)
      : QObject(wServidor_), wServidor(wServidor_), wConfig(wServidor_->wConfig) {
    wDesde.start();
    wRelogio.setSingleShot(true);
    connect(&wRelogio, &QTimer::timeout, this, &TConexao::Esgotou);
    if (wConfig.wTLS)
      wCanal = std::make_unique<TCanal_TLS>(wDescritor, this, *wConfig.wTLS);
    else
      wCanal = std::make_unique<TCanal_TCP>(wDescritor, this);
    wCanal->wChegou = [this]() { Processar(); };
    wCanal->wEnviou = [this]() { Escreveu(); };
    wCanal->wCaiu = [this]() { Fechar(); };
    if (wConfig.wTLS) {
      wEstado = TEstado::Handshake;
      wCanal->wPronto = [this]() {
        wEstado = TEstado::Cabecalho;
        wRelogio.start(wConfig.wLimite_Ocioso_ms);
        Processar();
      };
      wRelogio.start(wConfig.wLimite_TLS_ms);
    } else {
      wRelogio.start(wConfig.wLimite_Ocioso_ms);
    }
  }

  ~TConexao() override {
    wCanal.reset();
    if (wReservado > 0) wServidor->Liberar_Corpo(wReservado);
    if (wTamanho_Resposta >= cResposta_Grande) malloc_trim(0);
  }

  // Handshaking, or waiting without having sent a byte of a request.
  bool Ociosa() const {
    return wEstado == TEstado::Handshake || (wEstado == TEstado::Cabecalho && !wIniciado && wEntrada.isEmpty());
  }
  // Has sent a request with the right credentials.
  bool Autenticada() const { return wAutenticada; }
  bool Recusada() const { return wEstado == TEstado::Descartando; }
  qint64 Idade_ms() const { return wDesde.elapsed(); }
  // Bytes a second since the connection came.
  double Ritmo() const { return double(wRecebidos) * 1000.0 / double(qMax<qint64>(1, wDesde.elapsed())); }

  void Fechar() {
    if (wFechada) return;
    wFechada = true;
    wRelogio.stop();
    wCanal->Abortar();
    wServidor->Fechada(this);
    deleteLater();
  }

 private:
  enum class TEstado { Handshake, Cabecalho, Corpo, Banco, Enviando, Descartando };

  void Processar() {
    Avancar();
    if (!wFechada)
      wCanal->Ouvir(wEstado == TEstado::Cabecalho || wEstado == TEstado::Corpo || wEstado == TEstado::Descartando);
  }

  void Avancar() {
    while (!wFechada) {
      switch (wEstado) {
        case TEstado::Handshake:
        case TEstado::Banco:
        case TEstado::Enviando:
          return;
        case TEstado::Descartando: {
          char wLixo[16384];
          qint64 n = 0;
          while (wDescartados < wDescartar && (n = wCanal->Ler(wLixo, sizeof wLixo)) > 0) wDescartados += n;
          if (wDescartados >= wDescartar || wCanal->Fim_Da_Entrada()) Fechar_Depois_De_Enviar();
          return;
        }
        case TEstado::Cabecalho:
          if (!Ler_Cabecalho_Do_Pedido()) return;
          break;
        case TEstado::Corpo:
          if (!Ler_Corpo()) return;
          break;
      }
    }
  }

  // Appends to wEntrada what has arrived, up to wMaximo bytes in all.
  void Receber(qint64 wMaximo) {
    while (wMaximo > 0) {
      const qsizetype wAntes = wEntrada.size();
      const qint64 wPedaco = qMin(wMaximo, cBloco_Leitura);
      wEntrada.resize(wAntes + wPedaco);
      const qint64 n = wCanal->Ler(wEntrada.data() + wAntes, wPedaco);
      wEntrada.resize(wAntes + n);
      if (n <= 0) return;
      wRecebidos += n;
      wMaximo -= n;
    }
  }

  // True when a head was read and judged (the state moved on).
  bool Ler_Cabecalho_Do_Pedido() {
    Receber(cLimite_Cabecalho_HTTP + 1 - wEntrada.size());
    if (wEntrada.isEmpty()) {
      if (wCanal->Fim_Da_Entrada()) Fechar_Depois_De_Enviar();  // nothing more will come
      return false;
    }
    if (!wIniciado) {
      // The whole request, body included, must arrive within its own limit from its first byte.
      wIniciado = true;
      wRelogio.start(wConfig.wLimite_Pedido_ms);
    }
    qsizetype wInicio = 0;
    const qsizetype n = Tamanho_Cabecalho(wEntrada, &wInicio, &wBusca);
    if (n == 0) {
      if (wEntrada.size() > cLimite_Cabecalho_HTTP) {
        Recusar(431, QStringLiteral("Cabeçalho HTTP grande demais"), 0);
      } else if (wCanal->Fim_Da_Entrada()) {
        Fechar_Depois_De_Enviar();  // half a head, and no more to come
      } else if (wInicio > 0) {
        // Empty lines before a request line are dropped as they come, not searched again.
        wEntrada.remove(0, wInicio);
        wBusca = qMax<qsizetype>(0, wBusca - wInicio);
      }
      return false;
    }
    const TLeitura_Cabecalho wLido = rdb::Ler_Cabecalho(wEntrada.mid(wInicio, n));
    wEntrada.remove(0, wInicio + n);
    wBusca = 0;
    if (!wLido.wCabecalho) {
      Recusar(wLido.wStatus, wLido.wErro, 0);
      return false;
    }
    wAtual = *wLido.wCabecalho;
    // Judged from the head alone: the size, then the credentials, then the method, then the room for
    // its body. No body is read for a refused request.
    if (wAtual.wTamanho_Corpo > wConfig.wLimite_Pedido) {
      Recusar(413, QStringLiteral("O pedido excede o limite de %1 bytes do servidor").arg(wConfig.wLimite_Pedido),
              wAtual.wTamanho_Corpo);
      return false;
    }
    std::optional<QString> wUsuario = wServidor->Autorizado(wAtual.Campo("authorization"));
    if (!wUsuario) {
      Recusar(401, QStringLiteral("Usuário ou senha do servidor inválidos"), wAtual.wTamanho_Corpo);
      return false;
    }
    wAutenticada = true;
    wUsuario_Pedido = std::move(*wUsuario);
    if (wAtual.wMetodo != "POST") {
      Recusar(405, QStringLiteral("Use o método POST"), wAtual.wTamanho_Corpo);
      return false;
    }
    if (!wServidor->Reservar_Corpo(wAtual.wTamanho_Corpo)) {
      Recusar(503,
              QStringLiteral("O servidor está recebendo pedidos grandes demais ao mesmo tempo; tente de novo em "
                             "instantes"),
              wAtual.wTamanho_Corpo);
      return false;
    }
    wReservado = wAtual.wTamanho_Corpo;
    wEntrada.reserve(wAtual.wTamanho_Corpo);
    // A client that waits to be told before sending its body (curl does) is told at once.
    if (wAtual.wHTTP_1_1 && wAtual.Campo("expect").toLower() == "100-continue" && wAtual.wTamanho_Corpo > 0)
      wCanal->Escrever("HTTP/1.1 100 Continue\r\n\r\n");
    wEstado = TEstado::Corpo;
    return true;
  }

  bool Ler_Corpo() {
    Receber(wAtual.wTamanho_Corpo - wEntrada.size());
    if (wEntrada.size() < wAtual.wTamanho_Corpo) {
      if (wCanal->Fim_Da_Entrada()) Fechar();  // the rest of the body will never come
      return false;
    }
    QByteArray wCorpo;
    if (wEntrada.size() == wAtual.wTamanho_Corpo) {
      wCorpo = std::exchange(wEntrada, QByteArray());
    } else {
      wCorpo = wEntrada.left(wAtual.wTamanho_Corpo);
      wEntrada.remove(0, wAtual.wTamanho_Corpo);
      wEntrada.squeeze();  // the room taken for the body goes with it
    }
    wEstado = TEstado::Banco;
    wRelogio.stop();
    // The body's place is given back when the worker is done with it, whatever became of the connection.
    const qint64 wReserva = std::exchange(wReservado, 0);
    QPointer<TConexao> wEu(this);
    TServidor *wDono = wServidor;
    wServidor->wPiscina->Atender(std::move(wCorpo), wUsuario_Pedido, [wEu, wDono, wReserva](TResposta_HTTP r) {
      wDono->Liberar_Corpo(wReserva);
      if (wEu && !wEu->wFechada) wEu->Responder(r.wStatus, std::move(r.wCorpo));
    });
    return false;
  }

  QByteArray Cabecalho_Resposta(int wStatus, qint64 wTamanho, bool wManter) const {
    QByteArray r = "HTTP/1.1 " + QByteArray::number(wStatus) + ' ' + Frase_Status(wStatus) +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(wTamanho) + "\r\n";
    if (wStatus == 401) r += "WWW-Authenticate: Basic realm=\"quadrivo-remotedb\"\r\n";
    if (wStatus == 405) r += "Allow: POST\r\n";
    if (wStatus == 503 && wEstado == TEstado::Descartando) r += "Retry-After: 1\r\n";
    if (!wManter)
      r += "Connection: close\r\n";
    else if (!wAtual.wHTTP_1_1)
      r += "Connection: keep-alive\r\n";
    return r + "\r\n";
  }

  void Responder(int wStatus, QByteArray wCorpo) {
    wManter = wAtual.wManter;
    wEstado = TEstado::Enviando;
    // A large body goes out as it is, not copied behind its head; a small one in the same write.
    QByteArray wCabecalho = Cabecalho_Resposta(wStatus, wCorpo.size(), wManter);
    wTamanho_Resposta = wCorpo.size();
    if (wCorpo.size() < cBloco_Leitura) {
      wCanal->Escrever(wCabecalho + wCorpo);
    } else {
      wCanal->Escrever(wCabecalho);
      wCanal->Escrever(wCorpo);
    }
    wCorpo = QByteArray();
    wRelogio.start(wConfig.wLimite_Ocioso_ms);
    Escreveu();
  }

  // Answers at once and closes; what the client still sends of the announced body (counting what came
  // with the head) is read and dropped for a while, so that it reads the answer instead of a reset
  // connection.
  void Recusar(int wStatus, const QString &wTexto, qint64 wCorpo_Anunciado) {
    wEstado = TEstado::Descartando;
    const QByteArray wCorpo = Gravar_Erro(wTexto);
    wCanal->Escrever(Cabecalho_Resposta(wStatus, wCorpo.size(), false) + wCorpo);
    wDescartar = qMin<qint64>(wCorpo_Anunciado, 4 * wConfig.wLimite_Pedido);
    wDescartados = qMin<qint64>(wEntrada.size(), wDescartar);
    wEntrada = QByteArray();
    wRelogio.start(qMin(cEspera_Descarte_ms, wConfig.wLimite_Pedido_ms));
    Avancar();
  }

  void Fechar_Depois_De_Enviar() {
    if (wFechado_Pedido) return;
    wFechado_Pedido = true;
    wCanal->Encerrar();
  }

  void Escreveu() {
    if (wFechada) return;
    if (wEstado == TEstado::Descartando) {
      if (wDescartados >= wDescartar) Fechar_Depois_De_Enviar();
      return;
    }
    if (wEstado != TEstado::Enviando) return;
    if (wCanal->Por_Enviar() > 0) {
      wRelogio.start(wConfig.wLimite_Ocioso_ms);  // the client is reading: more time
      return;
    }
    if (wTamanho_Resposta >= cResposta_Grande) malloc_trim(0);  // the answer is gone: so is its memory
    wTamanho_Resposta = 0;
    if (!wManter) {
      Fechar_Depois_De_Enviar();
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
  std::unique_ptr<TCanal> wCanal;
  const TConfiguracao_Servidor &wConfig;
  TEstado wEstado = TEstado::Cabecalho;
  QTimer wRelogio;
  QElapsedTimer wDesde;
  QByteArray wEntrada;   // read from the socket and not yet used: at most one head or one body
  qsizetype wBusca = 0;  // where the search for the end of the head goes on
  TCabecalho_HTTP wAtual;
  QString wUsuario_Pedido;  // who the current request authenticated as
  qint64 wRecebidos = 0;
  qint64 wReservado = 0;  // of the bodies' room, for the body being read
  qint64 wTamanho_Resposta = 0;
  bool wIniciado = false;  // a byte of the current request has arrived
  bool wAutenticada = false;
  bool wManter = true;
  bool wFechada = false;
  bool wFechado_Pedido = false;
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

std::optional<QString> TServidor::Autorizado(const QByteArray &wAutorizacao) const {
  const auto wCredenciais = Ler_Basic(wAutorizacao);
  const QByteArray wNome = wCredenciais ? wCredenciais->first : QByteArray();
  const QByteArray wSenha = wCredenciais ? wCredenciais->second : QByteArray();
  // Every user is compared, and both comparisons always run, so a wrong user takes as long as a
  // wrong password, and the first user as long as the last.
  int wAchado = -1;
  const auto Comparar = [&](int i, const QString &wUsuario, const QString &wSenha_Usuario) {
    const bool wUsuario_Ok = Iguais_Tempo_Constante(wNome, wUsuario.toUtf8());
    const bool wSenha_Ok = Iguais_Tempo_Constante(wSenha, wSenha_Usuario.toUtf8());
    if (wUsuario_Ok & wSenha_Ok) wAchado = i;
  };
  Comparar(0, wConfig.wUsuario, wConfig.wSenha);
  for (qsizetype i = 0; i < wConfig.wOutros_Usuarios.size(); ++i)
    Comparar(int(i) + 1, wConfig.wOutros_Usuarios.at(i).first, wConfig.wOutros_Usuarios.at(i).second);
  if (!wCredenciais || wAchado < 0) return std::nullopt;
  return wAchado == 0 ? wConfig.wUsuario : wConfig.wOutros_Usuarios.at(wAchado - 1).first;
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
      // Full: someone who has not authenticated makes room, or an authenticated client's idle
      // connection; when every place holds an authenticated request under way, the newcomer is
      // turned away.
      TConexao *wSai = Vitima();
      if (!wSai) {
        ::close(wDescritor);
        continue;
      }
      wSai->Fechar();
    }
    wConexoes.push_back(new TConexao(this, wDescritor));
  }
}

TConexao *TServidor::Vitima() const {
  // In this order: a refused request still being dropped; someone unauthenticated that has had time
  // to send its head, the slowest first (nothing sent yet, or a TLS handshake, is slowest); a
  // newcomer still within that time, the oldest first; an authenticated client's connection waiting
  // for its next request, the oldest first.
  TConexao *wEscolhida = nullptr;
  std::tuple<int, double> wMelhor{4, 0.0};
  for (TConexao *c : wConexoes) {
    std::tuple<int, double> wChave;
    if (c->Recusada())
      wChave = {0, 0.0};
    else if (!c->Autenticada())
      wChave = c->Idade_ms() >= cCarencia_ms ? std::tuple<int, double>{1, c->Ritmo()}
                                             : std::tuple<int, double>{2, -double(c->Idade_ms())};
    else if (c->Ociosa())
      wChave = {3, -double(c->Idade_ms())};
    else
      continue;
    if (wChave < wMelhor) {
      wMelhor = wChave;
      wEscolhida = c;
    }
  }
  return wEscolhida;
}

bool TServidor::Reservar_Corpo(qint64 wTamanho) {
  if (wTamanho <= 0) return true;
  if (wCorpos > 0 && wCorpos + wTamanho > wConfig.wLimite_Corpos) return false;
  wCorpos += wTamanho;
  return true;
}

void TServidor::Retomar_Aceitacao() {
  wAvisos->setEnabled(true);
  Aceitar();
}

void TServidor::Fechada(TConexao *wConexao) { wConexoes.remove(wConexao); }

}  // namespace rdb
