#pragma once
// The server side of TLS, through OpenSSL on the connection's own descriptor: the context made once
// from the PEM files, and the session of one connection. Unlike a socket class that closes both
// directions when the peer's input ends, a session here goes on sending after the client has closed
// its sending side, so what it sent before is still answered.
#include <QString>
#include <memory>

#include "base/kv_Resultado.h"

struct ssl_ctx_st;
struct ssl_st;

namespace rdb {

class TContexto_TLS {
 public:
  // The certificate chain and its private key, in PEM; TLS 1.2 or later, no client certificate.
  static TResultado<std::shared_ptr<const TContexto_TLS>> Ler(const QString &wCertificado, const QString &wChave);
  ~TContexto_TLS();
  TContexto_TLS(const TContexto_TLS &) = delete;
  TContexto_TLS &operator=(const TContexto_TLS &) = delete;
  // A new server session on descriptor wFd (which stays the caller's); nullptr when OpenSSL fails.
  ssl_st *Nova_Sessao(int wFd) const;

 private:
  explicit TContexto_TLS(ssl_ctx_st *wContexto) : wContexto_(wContexto) {}
  ssl_ctx_st *wContexto_;
};

}  // namespace rdb
