#pragma once
// The HTTP(S) side of quadrivo-remotedb: our own small HTTP/1.1 reader over plain sockets (OpenSSL
// on the same sockets for TLS, rdb_TLS.h), so that a request is judged from its head (credentials,
// method, size) before its body is read, and every connection has a time limit in each state.
// Whoever has not authenticated can be made to give its place to a newcomer; an authenticated
// request under way never is. Sockets live on the thread that owns the server; the statements run
// on the database workers (rdb_Piscina.h), and each connection's answers go out in the order of its
// requests.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <list>
#include <memory>
#include <optional>

#include "remotedb/server/rdb_Piscina.h"
#include "remotedb/server/rdb_TLS.h"

class QSocketNotifier;

namespace rdb {

struct TConfiguracao_Servidor {
  QString wUsuario;
  QString wSenha;
  // Further users, each with its password; a session belongs to the user who opened it.
  QList<std::pair<QString, QString>> wOutros_Usuarios;
  qint64 wLimite_Pedido = cLimite_Pedido_Padrao;  // larger bodies are answered 413 before they are read
  // The bodies of every request being received or answered at once, in all: a head whose body would
  // pass it is answered 503 (a single request of any allowed size is always taken).
  qint64 wLimite_Corpos = 4 * cLimite_Pedido_Padrao;
  std::shared_ptr<const TContexto_TLS> wTLS;  // https when set
  int wMaximo_Conexoes = 256;
  int wLimite_Pedido_ms = 30000;  // from a request's first byte to its last
  int wLimite_Ocioso_ms = 60000;  // a connection without a request, and an answer the client does not read
  int wLimite_TLS_ms = 5000;      // the TLS handshake
};

// True when both texts are equal; the time taken does not depend on where they differ nor on their lengths.
bool Iguais_Tempo_Constante(const QByteArray &wA, const QByteArray &wB);

class TConexao;

class TServidor : public QObject {
 public:
  explicit TServidor(TConfiguracao_Servidor wConfiguracao, QObject *wPai = nullptr);
  ~TServidor() override;
  // The database workers, opened with this server as their answer object (TPiscina::Abrir's wRespostas).
  // REQUIRES: called before Escutar.
  void Usar_Piscina(std::unique_ptr<TPiscina> wPiscina_) { wPiscina = std::move(wPiscina_); }

  // Starts listening; returns the port (the one chosen by the system when wPorta is 0), or the error.
  TResultado<quint16> Escutar(const QHostAddress &wEndereco, quint16 wPorta);

 private:
  friend class TConexao;
  void Aceitar();
  void Retomar_Aceitacao();
  void Fechada(TConexao *wConexao);
  // The user whose credentials the Authorization header carries; nullopt when they match no user.
  std::optional<QString> Autorizado(const QByteArray &wAutorizacao) const;
  // The connection that makes room for a newcomer when every place is taken; nullptr when every one
  // is an authenticated client's request under way.
  TConexao *Vitima() const;
  bool Reservar_Corpo(qint64 wTamanho);
  void Liberar_Corpo(qint64 wTamanho) { wCorpos -= wTamanho; }

  TConfiguracao_Servidor wConfig;
  std::unique_ptr<TPiscina> wPiscina;
  int wEscuta = -1;  // listening socket
  QSocketNotifier *wAvisos = nullptr;
  QTimer wEspera_Descritores;  // backing off while the process has no descriptor to spare
  int wEspera_ms = 0;
  std::list<TConexao *> wConexoes;  // oldest first
  qint64 wCorpos = 0;               // bytes of the bodies taken and not yet answered
};

}  // namespace rdb
