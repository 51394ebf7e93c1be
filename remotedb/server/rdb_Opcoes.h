#pragma once
// Command line of quadrivo-remotedb:
//   quadrivo-remotedb --listen HOST:PORT --database URL --user NAME [--tls-cert FILE --tls-key FILE]
//                     [--max-request BYTES] [--max-connections N] [--workers N] [--request-timeout S]
//                     [--idle-timeout S] [--tls-handshake-timeout S] [--max-sessions N] [--session-timeout S]
// The password comes only from the environment variable QUADRIVO_REMOTEDB_PASSWORD; --user may be given
// again for more users, the second's password in QUADRIVO_REMOTEDB_PASSWORD_2, the third's in _3...
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "remotedb/rdb_Protocolo.h"

namespace rdb {

inline constexpr const char *cVariavel_Senha = "QUADRIVO_REMOTEDB_PASSWORD";
inline constexpr const char *cVariavel_Senha_Banco = "QUADRIVO_REMOTEDB_DATABASE_PASSWORD";

struct TOpcoes {
  QHostAddress wEndereco = QHostAddress(QHostAddress::LocalHost);
  quint16 wPorta = 8680;
  QString wBanco;  // database URL
  QString wUsuario;
  QString wSenha;
  QList<std::pair<QString, QString>> wOutros_Usuarios;  // --user given again: name and password
  QString wSenha_Banco;                                 // for a server URL that carries no password
  QString wCertificado;                                 // PEM files; both or neither
  QString wChave;
  qint64 wLimite_Pedido = cLimite_Pedido_Padrao;
  int wMaximo_Conexoes = 256;
  int wTrabalhadores = 4;  // database connections, each on its own thread
  int wLimite_Pedido_ms = 30000;
  int wLimite_Ocioso_ms = 60000;
  int wLimite_TLS_ms = 5000;
  int wMaximo_Sessoes = 8;
  int wLimite_Sessao_ms = 10 * 60 * 1000;  // a session idle this long is closed
};

// The environment variable of the password of the wIndice-th --user (from 1).
QString Variavel_Senha(int wIndice);

// True when a database URL carries a password ("postgresql://user:secret@host/db").
bool URL_Tem_Senha(const QString &wURL);

// HOST:PORT, [IPv6]:PORT or PORT alone (on 127.0.0.1); "localhost" is the loopback address; other
// hosts must be IP addresses (0.0.0.0 or :: for every interface).
TResultado<std::pair<QHostAddress, quint16>> Ler_Endereco(const QString &wTexto);

// Reads the arguments (without the program name) and the environment; the error says what is wrong.
TResultado<TOpcoes> Ler_Opcoes(const QStringList &wArgumentos, const QProcessEnvironment &wAmbiente);

// The usage text printed for --help and after an error.
QString Uso();

}  // namespace rdb
