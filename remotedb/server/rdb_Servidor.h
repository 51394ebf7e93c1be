#pragma once
// The HTTP(S) side of quadrivo-remotedb on Qt HttpServer: checks each request's size while it arrives,
// its credentials and its body, then hands it to the database. Everything runs on the thread that owns
// the server, one request at a time.
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>
#include <memory>

#include "remotedb/server/rdb_Banco.h"

namespace rdb {

struct TConfiguracao_Servidor {
  QString wUsuario;
  QString wSenha;
  qint64 wLimite_Pedido = wLimite_Pedido_Padrao;  // larger bodies are answered 413 before they are read
  std::optional<QSslConfiguration> wTLS;           // https when set
};

// True when both texts are equal; the time taken does not depend on where they differ nor on their lengths.
bool Iguais_Tempo_Constante(const QByteArray &wA, const QByteArray &wB);

class TServidor : public QAbstractHttpServer {
 public:
  TServidor(std::shared_ptr<TBanco> wBanco, TConfiguracao_Servidor wConfiguracao, QObject *wPai = nullptr);

  // Starts listening; returns the port (the one chosen by the system when wPorta is 0), or the error.
  TResultado<quint16> Escutar(const QHostAddress &wEndereco, quint16 wPorta);

  // The answer to one complete request: method, the Authorization header and the body.
  TResposta_HTTP Responder(bool wPost, const QByteArray &wAutorizacao, const QByteArray &wCorpo);

 protected:
  bool handleRequest(const QHttpServerRequest &wPedido, QTcpSocket *wSocket) override;
  void missingHandler(const QHttpServerRequest &wPedido, QTcpSocket *wSocket) override;

 private:
  std::shared_ptr<TBanco> wBanco;
  TConfiguracao_Servidor wConfig;
  QByteArray wResumo_Usuario;
  QByteArray wResumo_Senha;
};

}  // namespace rdb
