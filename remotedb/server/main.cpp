// quadrivo-remotedb: serves one database over the remote-database protocol (remotedb/PROTOCOL.md).
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "base/kv_Numeros_C.h"
#include "remotedb/server/rdb_Opcoes.h"
#include "remotedb/server/rdb_Servidor.h"

namespace {

// Prints the message to stderr, with the usage text when asked, and returns 2, which main passes
// on as the exit status of every startup failure.
int Falhar(const QString &wTexto, bool wCom_Uso = false) {
  std::fprintf(stderr, "quadrivo-remotedb: %s\n", qPrintable(wTexto));
  if (wCom_Uso) std::fprintf(stderr, "%s", qPrintable(rdb::Uso()));
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication wApp(argc, argv);
  Numeros_Em_C();
  // Copied before argv is blanked below, so the options are still read with the real --database
  // URL, password included.
  QStringList wArgumentos = wApp.arguments().mid(1);
  if (wArgumentos.contains(QLatin1String("--help")) || wArgumentos.contains(QLatin1String("-h"))) {
    std::printf("%s", qPrintable(rdb::Uso()));
    return 0;
  }
  // A password inside --database is in the process list for every user to read: blank it out of this
  // process's arguments (what /proc shows) and say so.
  for (int i = 1; i < argc; ++i) {
    const QString wArgumento = QString::fromLocal8Bit(argv[i]);
    if (!rdb::URL_Tem_Senha(wArgumento)) continue;
    std::fprintf(stderr,
                 "quadrivo-remotedb: warning: the --database URL carries a password, which other users "
                 "can see in the process list; set %s instead\n",
                 rdb::cVariavel_Senha_Banco);
    // Overwrites the argument in place, byte for byte, so its length and the rest of argv stay as
    // they were.
    std::memset(argv[i], 'x', std::strlen(argv[i]));
  }
  const auto wOpcoes = rdb::Ler_Opcoes(wArgumentos, QProcessEnvironment::systemEnvironment());
  if (!wOpcoes.Ok()) return Falhar(wOpcoes.wErro, true);
  // The password has been read; children and later readers of the environment do not get it.
  qunsetenv(rdb::cVariavel_Senha);
  qunsetenv(rdb::cVariavel_Senha_Banco);
  // Other users' passwords sit in numbered variables starting at 2: with two other users,
  // variables 2 and 3 are cleared.
  for (qsizetype i = 0; i < wOpcoes.wValor->wOutros_Usuarios.size(); ++i)
    qunsetenv(qPrintable(rdb::Variavel_Senha(int(i) + 2)));

  // A URL without a password takes the one read from the environment.
  const auto wDestino = rdb::Ler_Destino(wOpcoes.wValor->wBanco, wOpcoes.wValor->wSenha_Banco);
  if (!wDestino.Ok()) return Falhar(wDestino.wErro);

  rdb::TConfiguracao_Servidor wConfig;
  wConfig.wUsuario = wOpcoes.wValor->wUsuario;
  wConfig.wSenha = wOpcoes.wValor->wSenha;
  wConfig.wOutros_Usuarios = wOpcoes.wValor->wOutros_Usuarios;
  wConfig.wLimite_Pedido = wOpcoes.wValor->wLimite_Pedido;
  // The limit on bodies held at once is four requests' worth: with the 64 MiB default request
  // limit, 256 MiB.
  wConfig.wLimite_Corpos = 4 * wConfig.wLimite_Pedido;
  wConfig.wMaximo_Conexoes = wOpcoes.wValor->wMaximo_Conexoes;
  wConfig.wLimite_Pedido_ms = wOpcoes.wValor->wLimite_Pedido_ms;
  wConfig.wLimite_Ocioso_ms = wOpcoes.wValor->wLimite_Ocioso_ms;
  wConfig.wLimite_TLS_ms = wOpcoes.wValor->wLimite_TLS_ms;
  // TLS is set up only when a certificate was given; without one the server speaks plain HTTP.
  if (!wOpcoes.wValor->wCertificado.isEmpty()) {
    const auto wTLS = rdb::TContexto_TLS::Ler(wOpcoes.wValor->wCertificado, wOpcoes.wValor->wChave);
    if (!wTLS.Ok()) return Falhar(wTLS.wErro);
    wConfig.wTLS = *wTLS.wValor;
  }
  const QHostAddress wEndereco = wOpcoes.wValor->wEndereco;
  // Only a warning: listening beyond loopback without TLS still goes ahead.
  if (!wEndereco.isLoopback() && !wConfig.wTLS)
    std::fprintf(stderr,
                 "quadrivo-remotedb: warning: listening beyond loopback without TLS; "
                 "passwords and data travel in the clear\n");

  rdb::TServidor wServidor(wConfig);
  // Answers may be as large as the largest request.
  auto wPiscina = rdb::TPiscina::Abrir(
      *wDestino.wValor, wOpcoes.wValor->wTrabalhadores, qMax(rdb::cLimite_Resposta_Padrao, wConfig.wLimite_Pedido),
      &wServidor, rdb::TLimites_Sessao{wOpcoes.wValor->wMaximo_Sessoes, wOpcoes.wValor->wLimite_Sessao_ms});
  if (!wPiscina.Ok()) return Falhar(wPiscina.wErro);
  wServidor.Usar_Piscina(std::move(*wPiscina.wValor));
  const auto wPorta = wServidor.Escutar(wEndereco, wOpcoes.wValor->wPorta);
  if (!wPorta.Ok()) return Falhar(QStringLiteral("cannot listen: %1").arg(wPorta.wErro));
  // An IPv6 address is bracketed so the printed URL parses, e.g. ::1 becomes [::1].
  const QString wHost = wEndereco.protocol() == QAbstractSocket::IPv6Protocol
                            ? QLatin1Char('[') + wEndereco.toString() + QLatin1Char(']')
                            : wEndereco.toString();
  // Prints the port Escutar reports, not the one in the options.
  std::printf("quadrivo-remotedb: listening on %s://%s:%u/\n", wConfig.wTLS ? "https" : "http", qPrintable(wHost),
              unsigned(*wPorta.wValor));
  // Flushed so a reader on a pipe sees the line before the event loop starts.
  std::fflush(stdout);
  return wApp.exec();
}
