// Command line and environment of quadrivo-remotedb.
#include "remotedb/server/rdb_Opcoes.h"

namespace rdb {

QString Uso() {
  return QStringLiteral(
      "usage: quadrivo-remotedb --listen HOST:PORT --database URL --user NAME\n"
      "                         [--tls-cert FILE --tls-key FILE] [--max-request BYTES]\n"
      "                         [--max-connections N] [--workers N] [--request-timeout SECONDS]\n"
      "                         [--idle-timeout SECONDS] [--tls-handshake-timeout SECONDS]\n"
      "                         [--max-sessions N] [--session-timeout SECONDS]\n"
      "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8680; port 0 picks a free one)\n"
      "  --database URL       sqlite:PATH (default kind), postgresql://user:pass@host:port/db,\n"
      "                       mysql://user:pass@host:port/db\n"
      "  --user NAME          the user every request must carry; given again, one more user\n"
      "  --tls-cert FILE      PEM certificate (chain) to serve https\n"
      "  --tls-key FILE       PEM private key of that certificate\n"
      "  --max-request BYTES  largest request body accepted (default 67108864)\n"
      "  --max-connections N  open connections at most (default 256)\n"
      "  --workers N          database connections answering requests at once (default 4)\n"
      "  --request-timeout S  a request must arrive whole within S seconds of its first byte (default 30)\n"
      "  --idle-timeout S     a connection without a request is closed after S seconds (default 60)\n"
      "  --tls-handshake-timeout S  the TLS handshake must end within S seconds (default 5)\n"
      "  --max-sessions N     sessions open at once at most (default 8)\n"
      "  --session-timeout S  a session without a request for S seconds is closed (default 600)\n"
      "The password is read from the environment variable QUADRIVO_REMOTEDB_PASSWORD; that of\n"
      "the second --user from QUADRIVO_REMOTEDB_PASSWORD_2, the third's from _3, and so on.\n"
      "A database URL without a password takes it from QUADRIVO_REMOTEDB_DATABASE_PASSWORD\n"
      "(better than a password in the URL, which other users can see in the process list).\n");
}

QString Variavel_Senha(int wIndice) {
  return wIndice <= 1 ? QLatin1String(cVariavel_Senha)
                      : QLatin1String(cVariavel_Senha) + QStringLiteral("_%1").arg(wIndice);
}

bool URL_Tem_Senha(const QString &wURL) {
  // user:password@ between "://" and the host, the way a URL parser reads it; a malformed URL is
  // looked at by hand so that it is warned about too.
  const qsizetype wInicio = wURL.indexOf(QLatin1String("://"));
  if (wInicio < 0) return false;
  const qsizetype wFim_Autoridade = wURL.indexOf(QLatin1Char('/'), wInicio + 3);
  const QString wAutoridade = wURL.mid(wInicio + 3, wFim_Autoridade < 0 ? -1 : wFim_Autoridade - wInicio - 3);
  const qsizetype wArroba = wAutoridade.lastIndexOf(QLatin1Char('@'));
  if (wArroba < 0) return false;
  const qsizetype wDois_Pontos = wAutoridade.left(wArroba).indexOf(QLatin1Char(':'));
  return wDois_Pontos >= 0 && wDois_Pontos + 1 < wArroba;
}

TResultado<std::pair<QHostAddress, quint16>> Ler_Endereco(const QString &wTexto) {
  TResultado<std::pair<QHostAddress, quint16>> wResultado;
  QString wHost = QStringLiteral("127.0.0.1");
  QString wPorta = wTexto.trimmed();
  if (wPorta.startsWith(QLatin1Char('['))) {
    const qsizetype wFim = wPorta.indexOf(QLatin1String("]:"));
    if (wFim < 0) {
      wResultado.wErro = QStringLiteral("--listen: expected [IPv6]:PORT");
      return wResultado;
    }
    wHost = wPorta.mid(1, wFim - 1);
    wPorta = wPorta.mid(wFim + 2);
  } else if (const qsizetype wDois_Pontos = wPorta.lastIndexOf(QLatin1Char(':')); wDois_Pontos >= 0) {
    wHost = wPorta.left(wDois_Pontos);
    wPorta = wPorta.mid(wDois_Pontos + 1);
  }
  bool wOk = false;
  const uint wNumero = wPorta.toUInt(&wOk);
  if (!wOk || wNumero > 65535) {
    wResultado.wErro = QStringLiteral("--listen: \"%1\" is not a port number").arg(wPorta);
    return wResultado;
  }
  QHostAddress wEndereco;
  if (wHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
    wEndereco = QHostAddress(QHostAddress::LocalHost);
  } else if (!wEndereco.setAddress(wHost)) {
    wResultado.wErro = QStringLiteral("--listen: \"%1\" is not an IP address").arg(wHost);
    return wResultado;
  }
  wResultado.wValor = std::make_pair(wEndereco, quint16(wNumero));
  return wResultado;
}

TResultado<TOpcoes> Ler_Opcoes(const QStringList &wArgumentos, const QProcessEnvironment &wAmbiente) {
  TResultado<TOpcoes> wResultado;
  TOpcoes wOpcoes;
  QStringList wUsuarios;
  const auto Falha = [&](const QString &wTexto) {
    wResultado.wErro = wTexto;
    return wResultado;
  };
  for (qsizetype i = 0; i < wArgumentos.size(); ++i) {
    QString wNome = wArgumentos.at(i);
    QString wValor;
    const qsizetype wIgual = wNome.indexOf(QLatin1Char('='));
    if (wNome.startsWith(QLatin1String("--")) && wIgual > 0) {
      wValor = wNome.mid(wIgual + 1);
      wNome = wNome.left(wIgual);
    } else if (i + 1 < wArgumentos.size()) {
      wValor = wArgumentos.at(++i);
    } else {
      return Falha(QStringLiteral("%1 needs a value").arg(wNome));
    }
    if (wNome == QLatin1String("--listen")) {
      const auto wEndereco = Ler_Endereco(wValor);
      if (!wEndereco.Ok()) return Falha(wEndereco.wErro);
      wOpcoes.wEndereco = wEndereco.wValor->first;
      wOpcoes.wPorta = wEndereco.wValor->second;
    } else if (wNome == QLatin1String("--database")) {
      wOpcoes.wBanco = wValor;
    } else if (wNome == QLatin1String("--user")) {
      if (wValor.isEmpty() || wValor.contains(QLatin1Char(':')))
        return Falha(QStringLiteral("--user: a name, not empty and without \":\""));
      if (wUsuarios.contains(wValor)) return Falha(QStringLiteral("--user %1 is given twice").arg(wValor));
      if (wUsuarios.size() >= 64) return Falha(QStringLiteral("--user: at most 64 users"));
      wUsuarios.append(wValor);
    } else if (wNome == QLatin1String("--tls-cert")) {
      wOpcoes.wCertificado = wValor;
    } else if (wNome == QLatin1String("--tls-key")) {
      wOpcoes.wChave = wValor;
    } else if (wNome == QLatin1String("--max-request")) {
      bool wOk = false;
      wOpcoes.wLimite_Pedido = wValor.toLongLong(&wOk);
      if (!wOk || wOpcoes.wLimite_Pedido < 1024 || wOpcoes.wLimite_Pedido > 1024LL * 1024 * 1024)
        return Falha(QStringLiteral("--max-request: expected a number of bytes from 1024 to 1073741824"));
    } else if (wNome == QLatin1String("--max-connections") || wNome == QLatin1String("--workers")) {
      bool wOk = false;
      const int n = wValor.toInt(&wOk);
      const int wMaximo = wNome == QLatin1String("--workers") ? 64 : 100000;
      if (!wOk || n < 1 || n > wMaximo)
        return Falha(QStringLiteral("%1: expected a number from 1 to %2").arg(wNome).arg(wMaximo));
      (wNome == QLatin1String("--workers") ? wOpcoes.wTrabalhadores : wOpcoes.wMaximo_Conexoes) = n;
    } else if (wNome == QLatin1String("--max-sessions")) {
      bool wOk = false;
      const int n = wValor.toInt(&wOk);
      if (!wOk || n < 1 || n > 1000) return Falha(QStringLiteral("--max-sessions: expected a number from 1 to 1000"));
      wOpcoes.wMaximo_Sessoes = n;
    } else if (wNome == QLatin1String("--request-timeout") || wNome == QLatin1String("--idle-timeout") ||
               wNome == QLatin1String("--tls-handshake-timeout") || wNome == QLatin1String("--session-timeout")) {
      bool wOk = false;
      const double s = wValor.toDouble(&wOk);
      const double wMaximo_s = wNome == QLatin1String("--session-timeout") ? 86400 : 3600;
      if (!wOk || !(s >= 0.1 && s <= wMaximo_s))
        return Falha(QStringLiteral("%1: expected seconds from 0.1 to %2").arg(wNome).arg(wMaximo_s));
      const int ms = int(s * 1000);
      if (wNome == QLatin1String("--session-timeout"))
        wOpcoes.wLimite_Sessao_ms = ms;
      else if (wNome == QLatin1String("--request-timeout"))
        wOpcoes.wLimite_Pedido_ms = ms;
      else if (wNome == QLatin1String("--idle-timeout"))
        wOpcoes.wLimite_Ocioso_ms = ms;
      else
        wOpcoes.wLimite_TLS_ms = ms;
    } else if (wNome == QLatin1String("--password")) {
      return Falha(QStringLiteral("the password is never taken from the command line: set %1")
                       .arg(QLatin1String(cVariavel_Senha)));
    } else {
      return Falha(QStringLiteral("unknown option %1").arg(wNome));
    }
  }
  if (wOpcoes.wBanco.trimmed().isEmpty()) return Falha(QStringLiteral("--database is required"));
  if (wUsuarios.isEmpty()) return Falha(QStringLiteral("--user is required"));
  wOpcoes.wUsuario = wUsuarios.first();
  if (wOpcoes.wCertificado.isEmpty() != wOpcoes.wChave.isEmpty())
    return Falha(QStringLiteral("--tls-cert and --tls-key go together"));
  wOpcoes.wSenha = wAmbiente.value(QLatin1String(cVariavel_Senha));
  if (wOpcoes.wSenha.isEmpty())
    return Falha(QStringLiteral("set the password in the environment variable %1").arg(QLatin1String(cVariavel_Senha)));
  for (qsizetype i = 1; i < wUsuarios.size(); ++i) {
    const QString wVariavel = Variavel_Senha(int(i) + 1);
    const QString wSenha = wAmbiente.value(wVariavel);
    if (wSenha.isEmpty())
      return Falha(
          QStringLiteral("set the password of user %1 in the environment variable %2").arg(wUsuarios.at(i), wVariavel));
    wOpcoes.wOutros_Usuarios.append({wUsuarios.at(i), wSenha});
  }
  wOpcoes.wSenha_Banco = wAmbiente.value(QLatin1String(cVariavel_Senha_Banco));
  wResultado.wValor = wOpcoes;
  return wResultado;
}

}  // namespace rdb
