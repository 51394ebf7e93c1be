#include "remotedb/server/rdb_TLS.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <QFile>

namespace rdb {

namespace {

// OpenSSL's reasons for the last failure, one a line, and the queue emptied.
QString Erros_OpenSSL() {
  QStringList wLinhas;
  unsigned long e = 0;
  char wTexto[256];
  while ((e = ERR_get_error()) != 0) {
    ERR_error_string_n(e, wTexto, sizeof wTexto);
    wLinhas << QString::fromLatin1(wTexto);
  }
  return wLinhas.join(QLatin1Char('\n'));
}

}  // namespace

TResultado<std::shared_ptr<const TContexto_TLS>> TContexto_TLS::Ler(const QString &wCertificado,
                                                                    const QString &wChave) {
  using TRes = TResultado<std::shared_ptr<const TContexto_TLS>>;
  if (!QFile(wCertificado).open(QIODevice::ReadOnly) || !QFile(wChave).open(QIODevice::ReadOnly))
    return TRes::Falha(QStringLiteral("cannot read the TLS certificate or key file"), TTipo_Erro::Arquivo);
  ERR_clear_error();
  SSL_CTX *c = SSL_CTX_new(TLS_server_method());
  if (!c) return TRes::Falha(Erros_OpenSSL(), TTipo_Erro::Interno);
  std::shared_ptr<const TContexto_TLS> wContexto(new TContexto_TLS(c));
  SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
  // A peer that closes its side without TLS's closing alert has ended its input, as a plain socket's
  // peer does; requests are framed by their lengths, so nothing can be cut unseen.
  SSL_CTX_set_options(c, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_set_mode(c, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
  const QByteArray wArquivo_Certificado = QFile::encodeName(wCertificado);
  const QByteArray wArquivo_Chave = QFile::encodeName(wChave);
  if (SSL_CTX_use_certificate_chain_file(c, wArquivo_Certificado.constData()) != 1 ||
      SSL_CTX_use_PrivateKey_file(c, wArquivo_Chave.constData(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(c) != 1) {
    ERR_clear_error();
    return TRes::Falha(QStringLiteral("the TLS certificate or key is not valid PEM"), TTipo_Erro::Entrada);
  }
  return TRes::Sucesso(std::move(wContexto));
}

TContexto_TLS::~TContexto_TLS() { SSL_CTX_free(wContexto_); }

ssl_st *TContexto_TLS::Nova_Sessao(int wFd) const {
  SSL *s = SSL_new(wContexto_);
  if (!s) return nullptr;
  if (SSL_set_fd(s, wFd) != 1) {
    SSL_free(s);
    return nullptr;
  }
  SSL_set_accept_state(s);
  return s;
}

}  // namespace rdb
