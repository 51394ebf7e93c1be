// HTTP(S) front of quadrivo-remotedb. Qt HttpServer reads a whole request into memory before it calls
// the handler, so a gate on each connection watches the bytes as they arrive (before the HTTP server
// reads them) and answers 413 as soon as a request announces a body above the limit.
#include "remotedb/server/rdb_Servidor.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace rdb {

namespace {

constexpr qsizetype wLimite_Cabecalho = 64 * 1024;
constexpr int wEspera_Descarte_ms = 10000;

const char *Frase_Status(int wStatus) {
  switch (wStatus) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 422:
      return "Unprocessable Entity";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Internal Server Error";
  }
}

// Watches one connection's requests as their bytes arrive. Its slot runs before the HTTP server's
// (it is connected first) and only peeks, so the HTTP server still reads every byte itself.
// The HTTP server keeps each request in a read transaction until it is complete: when no transaction is
// open, the buffer starts at a request's first byte; while one is open, everything before the bytes now
// available has already been read (and seen here).
class TPortao : public QObject {
 public:
  TPortao(QTcpSocket *wSocket_, qint64 wLimite_) : QObject(wSocket_), wSocket(wSocket_), wLimite(wLimite_) {
    connect(wSocket, &QIODevice::readyRead, this, &TPortao::Chegou);
  }

 private:
  enum class TEstado { Inicio, Cabecalho, Corpo, Descartando };

  void Chegou() {
    if (wEstado == TEstado::Descartando) {
      wDescartados += wSocket->skip(wSocket->bytesAvailable());
      if (wDescartados > wLimite_Descarte) wSocket->abort();
      return;
    }
    if (!wSocket->isTransactionStarted()) {
      wEstado = TEstado::Inicio;
      wCabecalho.clear();
    }
    Examinar(wSocket->peek(wSocket->bytesAvailable()));
  }

  void Examinar(const QByteArray &wDados) {
    qsizetype i = 0;
    while (i < wDados.size() && wEstado != TEstado::Descartando) {
      if (wEstado == TEstado::Inicio) {
        const char c = wDados.at(i);
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\v') {
          ++i;
          continue;
        }
        wEstado = TEstado::Cabecalho;
      }
      if (wEstado == TEstado::Cabecalho) {
        const qsizetype wAntes = wCabecalho.size();
        wCabecalho.append(wDados.mid(i, wLimite_Cabecalho + 1 - wAntes));
        const qsizetype wDe = qMax<qsizetype>(0, wAntes - 2);
        qsizetype wFim = -1;
        for (qsizetype j = wDe; j + 1 < wCabecalho.size(); ++j) {
          if (wCabecalho.at(j) != '\n') continue;
          if (wCabecalho.at(j + 1) == '\n') {
            wFim = j + 2;
            break;
          }
          if (wCabecalho.at(j + 1) == '\r' && j + 2 < wCabecalho.size() && wCabecalho.at(j + 2) == '\n') {
            wFim = j + 3;
            break;
          }
        }
        if (wFim < 0) {
          if (wCabecalho.size() > wLimite_Cabecalho)
            return Recusar(431, QStringLiteral("Cabeçalho HTTP grande demais"));
          return;
        }
        i += wFim - wAntes;
        wCabecalho.truncate(wFim);
        if (!Decidir()) return;
        wCabecalho.clear();
        wEstado = wRestante > 0 ? TEstado::Corpo : TEstado::Inicio;
        continue;
      }
      const qsizetype wParte = qMin<qint64>(wRestante, wDados.size() - i);
      i += wParte;
      wRestante -= wParte;
      if (wRestante == 0) wEstado = TEstado::Inicio;
    }
  }

  // Reads the body length of the request whose header block is complete; refuses what cannot pass.
  bool Decidir() {
    const QList<QByteArray> wLinhas = wCabecalho.split('\n');
    std::optional<qint64> wTamanho;
    for (qsizetype k = 1; k < wLinhas.size(); ++k) {
      const QByteArray wLinha = wLinhas.at(k).trimmed();
      const qsizetype wDois_Pontos = wLinha.indexOf(':');
      if (wDois_Pontos <= 0) continue;
      const QByteArray wNome = wLinha.left(wDois_Pontos).trimmed().toLower();
      const QByteArray wValor = wLinha.mid(wDois_Pontos + 1).trimmed();
      if (wNome == "transfer-encoding" && wValor.toLower() != "identity") {
        Recusar(411, QStringLiteral("Corpo em partes não é aceito: envie Content-Length"));
        return false;
      }
      if (wNome == "content-length") {
        bool wOk = false;
        const qint64 wN = wValor.toLongLong(&wOk);
        if (!wOk || wN < 0 || (wTamanho && *wTamanho != wN)) {
          Recusar(400, QStringLiteral("Content-Length inválido"));
          return false;
        }
        wTamanho = wN;
      }
    }
    wRestante = wTamanho.value_or(0);
    if (wRestante > wLimite) {
      // Let the announced body arrive (and be dropped) so that the client gets to read the answer.
      wLimite_Descarte = qMin<qint64>(wRestante, 4 * wLimite) + wLimite_Cabecalho;
      Recusar(413, QStringLiteral("O pedido excede o limite de %1 bytes do servidor").arg(wLimite));
      return false;
    }
    return true;
  }

  // Answers at once and closes: the HTTP server reads nothing more of this connection; what the client
  // still sends is read and dropped (up to the limit, for a while) so that it can read the answer.
  void Recusar(int wStatus, const QString &wTexto) {
    const QByteArray wCorpo = Gravar_Erro(wTexto);
    QByteArray wResposta = "HTTP/1.1 " + QByteArray::number(wStatus) + ' ' + Frase_Status(wStatus) +
                           "\r\nContent-Type: application/json\r\nContent-Length: " +
                           QByteArray::number(wCorpo.size()) + "\r\nConnection: close\r\n\r\n" + wCorpo;
    QObject::disconnect(wSocket, &QIODevice::readyRead, nullptr, nullptr);
    if (wSocket->isTransactionStarted()) wSocket->rollbackTransaction();
    wEstado = TEstado::Descartando;
    connect(wSocket, &QIODevice::readyRead, this, &TPortao::Chegou);
    wSocket->write(wResposta);
    wSocket->flush();
    wDescartados = wSocket->skip(wSocket->bytesAvailable());
    QTimer::singleShot(wEspera_Descarte_ms, wSocket, &QAbstractSocket::abort);
  }

  QTcpSocket *wSocket;
  qint64 wLimite;
  TEstado wEstado = TEstado::Inicio;
  QByteArray wCabecalho;
  qint64 wRestante = 0;
  qint64 wDescartados = 0;
  qint64 wLimite_Descarte = wLimite;
};

// A listening server that puts a gate on every connection before the HTTP server sees it.
template <class TBase>
class TEscuta : public TBase {
 public:
  TEscuta(qint64 wLimite_, QObject *wPai) : TBase(wPai), wLimite(wLimite_) {}
  QTcpSocket *nextPendingConnection() override {
    QTcpSocket *wSocket = TBase::nextPendingConnection();
    if (wSocket) new TPortao(wSocket, wLimite);
    return wSocket;
  }

 private:
  qint64 wLimite;
};

QByteArray Resumo(const QByteArray &wTexto) { return QCryptographicHash::hash(wTexto, QCryptographicHash::Sha256); }

// User and password of a "Basic" Authorization header.
std::optional<std::pair<QByteArray, QByteArray>> Ler_Basic(const QByteArray &wCabecalho) {
  const QByteArray wTexto = wCabecalho.trimmed();
  if (wTexto.size() < 6 || wTexto.left(6).toLower() != "basic ") return std::nullopt;
  auto wDecodificado =
      QByteArray::fromBase64Encoding(wTexto.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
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

TServidor::TServidor(std::shared_ptr<TBanco> wBanco_, TConfiguracao_Servidor wConfiguracao, QObject *wPai)
    : QAbstractHttpServer(wPai), wBanco(std::move(wBanco_)), wConfig(std::move(wConfiguracao)) {
  wBanco->wLimite_Resposta = qMax(wBanco->wLimite_Resposta, wConfig.wLimite_Pedido);
}

TResultado<quint16> TServidor::Escutar(const QHostAddress &wEndereco, quint16 wPorta) {
  TResultado<quint16> wResultado;
  QTcpServer *wEscuta = nullptr;
  if (wConfig.wTLS) {
    auto *wSSL = new TEscuta<QSslServer>(wConfig.wLimite_Pedido, this);
    wSSL->setSslConfiguration(*wConfig.wTLS);
    wEscuta = wSSL;
  } else {
    wEscuta = new TEscuta<QTcpServer>(wConfig.wLimite_Pedido, this);
  }
  if (!wEscuta->listen(wEndereco, wPorta)) {
    wResultado.wErro = wEscuta->errorString();
    delete wEscuta;
    return wResultado;
  }
  bind(wEscuta);
  wResultado.wValor = wEscuta->serverPort();
  return wResultado;
}

TResposta_HTTP TServidor::Responder(bool wPost, const QByteArray &wAutorizacao, const QByteArray &wCorpo) {
  const auto wCredenciais = Ler_Basic(wAutorizacao);
  // Both comparisons always run, so a wrong user takes as long as a wrong password.
  const bool wUsuario_Ok = Iguais_Tempo_Constante(wCredenciais ? wCredenciais->first : QByteArray(),
                                                  wConfig.wUsuario.toUtf8());
  const bool wSenha_Ok = Iguais_Tempo_Constante(wCredenciais ? wCredenciais->second : QByteArray(),
                                                wConfig.wSenha.toUtf8());
  if (!wCredenciais || !(wUsuario_Ok & wSenha_Ok))
    return TResposta_HTTP{401, Gravar_Erro(QStringLiteral("Usuário ou senha do servidor inválidos"))};
  if (!wPost) return TResposta_HTTP{405, Gravar_Erro(QStringLiteral("Use o método POST"))};
  const TResultado<TPedido> wPedido = Ler_Pedido(wCorpo);
  if (!wPedido.Ok()) return TResposta_HTTP{400, Gravar_Erro(wPedido.wErro)};
  return wBanco->Atender(*wPedido.wValor);
}

bool TServidor::handleRequest(const QHttpServerRequest &wPedido, QTcpSocket *wSocket) {
  QByteArray wAutorizacao;
  for (const auto &[wNome, wValor] : wPedido.headers())
    if (wNome.compare("authorization", Qt::CaseInsensitive) == 0) wAutorizacao = wValor;
  const TResposta_HTTP wResposta =
      Responder(wPedido.method() == QHttpServerRequest::Method::Post, wAutorizacao, wPedido.body());
  QHttpServerResponder wResponder = makeResponder(wPedido, wSocket);
  const auto wStatus = static_cast<QHttpServerResponder::StatusCode>(wResposta.wStatus);
  if (wResposta.wStatus == 401) {
    wResponder.write(wResposta.wCorpo,
                     {{"Content-Type", "application/json"}, {"WWW-Authenticate", "Basic realm=\"quadrivo-remotedb\""}},
                     wStatus);
  } else if (wResposta.wStatus == 405) {
    wResponder.write(wResposta.wCorpo, {{"Content-Type", "application/json"}, {"Allow", "POST"}}, wStatus);
  } else {
    wResponder.write(wResposta.wCorpo, {{"Content-Type", "application/json"}}, wStatus);
  }
  return true;
}

void TServidor::missingHandler(const QHttpServerRequest &wPedido, QTcpSocket *wSocket) {
  makeResponder(wPedido, wSocket)
      .write(Gravar_Erro(QStringLiteral("Pedido não atendido")), {{"Content-Type", "application/json"}},
             QHttpServerResponder::StatusCode::InternalServerError);
}

}  // namespace rdb
