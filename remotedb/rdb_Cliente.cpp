// Synchronous client of the remote-database protocol: one POST per call, answered in a local event loop.
#include "remotedb/rdb_Cliente.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace rdb {

TCliente::TCliente(TConfiguracao_Cliente wConfiguracao)
    : wConfig(std::move(wConfiguracao)), wRede(std::make_unique<QNetworkAccessManager>()) {
  // Credentials go on every request; nothing is cached between calls.
  wRede->setCookieJar(nullptr);
}

TCliente::~TCliente() = default;

// Validates the address, posts the body with Basic credentials, waits until the reply finishes,
// then classifies the outcome in this order: timeout, oversized answer, success (HTTP 200 with no
// network error), any other HTTP status, and finally a failure with no HTTP answer.
TResultado<QByteArray> TCliente::Enviar(const QByteArray &wCorpo) {
  TResultado<QByteArray> wResultado;
  const QString wEsquema = wConfig.wEndereco.scheme().toLower();
  // Only http and https pass. The error text drops the user info, so a user:password written into
  // the URL is not shown.
  if (!wConfig.wEndereco.isValid() || (wEsquema != QLatin1String("http") && wEsquema != QLatin1String("https"))) {
    wResultado.wTipo = TTipo_Erro::Entrada;
    wResultado.wErro =
        QStringLiteral("Endereço do servidor inválido: \"%1\"").arg(wConfig.wEndereco.toString(QUrl::RemoveUserInfo));
    return wResultado;
  }
  QNetworkRequest wPedido(wConfig.wEndereco);
  wPedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  wPedido.setRawHeader("Accept", "application/json");
  // The value is base64 of UTF-8 "user:password". For user "a" and password "b", "a:b" becomes
  // "YTpi".
  const QByteArray wCredenciais = (wConfig.wUsuario + QLatin1Char(':') + wConfig.wSenha).toUtf8().toBase64();
  wPedido.setRawHeader("Authorization", "Basic " + wCredenciais);
  // A redirect answer is not followed. Its 3xx status is not 200, so it ends in the HTTP-status
  // error branch below.
  wPedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  wPedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  wPedido.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  if (wEsquema == QLatin1String("https")) {
    // Starting from the default configuration keeps the system's trusted CAs; the configured
    // certificates are added to them, not put in their place.
    QSslConfiguration wTLS = QSslConfiguration::defaultConfiguration();
    wTLS.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!wConfig.wCertificados_Confiaveis.isEmpty()) wTLS.addCaCertificates(wConfig.wCertificados_Confiaveis);
    wPedido.setSslConfiguration(wTLS);
  }

  QNetworkReply *wResposta = wRede->post(wPedido, wCorpo);
  QEventLoop wLaco;
  QTimer wRelogio;
  wRelogio.setSingleShot(true);
  bool wEsgotado = false;
  bool wGrande_Demais = false;
  // Both aborts below also make the reply emit finished, which quits the loop. The two flags
  // record which abort happened, so the result is not read as a plain network failure.
  QObject::connect(wResposta, &QNetworkReply::finished, &wLaco, &QEventLoop::quit);
  QObject::connect(&wRelogio, &QTimer::timeout, &wLaco, [&]() {
    wEsgotado = true;
    wResposta->abort();
  });
  // The announced total is checked as well, so an oversized Content-Length aborts before the body
  // arrives. An unknown total (-1) never trips the check.
  QObject::connect(wResposta, &QNetworkReply::downloadProgress, &wLaco, [&](qint64 wRecebido, qint64 wTotal) {
    if (wRecebido > wConfig.wLimite_Resposta || wTotal > wConfig.wLimite_Resposta) {
      wGrande_Demais = true;
      wResposta->abort();
    }
  });
  // With a timeout of 0 no timer starts, and the loops below wait until the reply finishes.
  if (wConfig.wTimeout_ms > 0) wRelogio.start(wConfig.wTimeout_ms);
  if (wEspera_ && !wResposta->isFinished()) {
    // taken for the request: a wait that sets another one changes no request under way
    const TEspera wEspera = wEspera_;
    // Each step runs the loop until either the step timer or the reply's finished signal quits it.
    // qMax makes a step of 0 or less still wait 1 ms rather than return without waiting.
    wEspera([&](int wMs) {
      if (wResposta->isFinished()) return true;
      QTimer wPasso;
      wPasso.setSingleShot(true);
      QObject::connect(&wPasso, &QTimer::timeout, &wLaco, &QEventLoop::quit);
      wPasso.start(qMax(wMs, 1));
      wLaco.exec(QEventLoop::ExcludeUserInputEvents);
      return wResposta->isFinished();
    });
  }
  while (!wResposta->isFinished()) wLaco.exec(QEventLoop::ExcludeUserInputEvents);
  // Stopped here so the timeout cannot abort a reply that has already finished.
  wRelogio.stop();

  const int wStatus = wResposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply this code aborted yields no body, so partial data never reaches the caller.
  const QByteArray wBytes = wGrande_Demais || wEsgotado ? QByteArray() : wResposta->readAll();
  const QNetworkReply::NetworkError wFalha = wResposta->error();
  const QString wTexto_Falha = wResposta->errorString();
  // The reply is deleted once control returns to an event loop, after its status, body and error
  // have been copied out.
  wResposta->deleteLater();

  wResultado.wCodigo = wStatus;
  // A server's error answer for a statement (422) is the database's refusal; the rest is the network's.
  wResultado.wTipo = wStatus == 422 ? TTipo_Erro::Banco : TTipo_Erro::Rede;
  // The flags are tested first: an abort leaves a cancel error and possibly status 0, which would
  // otherwise land in the last branch.
  if (wEsgotado) {
    wResultado.wErro = QStringLiteral("Tempo esgotado aguardando o servidor (%1 ms)").arg(wConfig.wTimeout_ms);
  } else if (wGrande_Demais) {
    wResultado.wErro =
        QStringLiteral("A resposta do servidor excede o limite de %1 bytes").arg(wConfig.wLimite_Resposta);
  } else if (wStatus == 200 && wFalha == QNetworkReply::NoError) {
    wResultado.wValor = wBytes;
  } else if (wStatus != 0) {
    // The server's own text when it sent one, else the status.
    wResultado.wErro = Ler_Erro(wBytes);
    if (wResultado.wErro.isEmpty())
      wResultado.wErro = QStringLiteral("O servidor respondeu com o estado HTTP %1").arg(wStatus);
  } else {
    // Status 0 means no HTTP answer arrived at all, so the only text available is the network
    // layer's error string.
    wResultado.wErro = QStringLiteral("Falha de comunicação com o servidor: %1").arg(wTexto_Falha);
  }
  return wResultado;
}

namespace {

// Sends a request and reads its answer with the reader of that answer kind.
template <class T, class Leitor>
TResultado<T> Chamar(TCliente &wCliente, const TPedido &wPedido, Leitor wLer) {
  // A send failure is passed on with its code and kind. On success the reader's result also gets
  // the HTTP code of the answer.
  const TResultado<QByteArray> wEnvio = wCliente.Enviar(Gravar_Pedido(wPedido));
  if (!wEnvio.Ok()) return TResultado<T>::Falha_De(wEnvio);
  TResultado<T> wResultado = wLer(*wEnvio.wValor);
  wResultado.wCodigo = wEnvio.wCodigo;
  return wResultado;
}

}  // namespace

TResultado<TConjunto> TCliente::Abrir(const QString &wSQL, const QVariantList &wParametros, const QString &wSessao) {
  return Chamar<TConjunto>(*this, TPedido{TOperacao::Abrir, wSQL, wParametros, {}, wSessao}, Ler_Conjunto);
}

TResultado<qint64> TCliente::Executar(const QString &wSQL, const QVariantList &wParametros, const QString &wSessao) {
  return Chamar<qint64>(*this, TPedido{TOperacao::Executar, wSQL, wParametros, {}, wSessao}, Ler_Afetadas);
}

TResultado<QStringList> TCliente::Tabelas(const QString &wEsquema, const QString &wSessao) {
  return Chamar<QStringList>(*this, TPedido{TOperacao::Tabelas, {}, {}, wEsquema, wSessao}, Ler_Tabelas);
}

TResultado<TLista_Tabelas> TCliente::Lista_Tabelas(const QString &wEsquema, const QString &wSessao) {
  return Chamar<TLista_Tabelas>(*this, TPedido{TOperacao::Tabelas, {}, {}, wEsquema, wSessao}, Ler_Lista_Tabelas);
}

TResultado<int> TCliente::Script(const QString &wTexto, const QString &wSessao) {
  return Chamar<int>(*this, TPedido{TOperacao::Script, wTexto, {}, {}, wSessao}, Ler_Script);
}

TResultado<QString> TCliente::Abrir_Sessao() {
  TResultado<QString> r = Chamar<QString>(*this, TPedido{TOperacao::Sessao, {}, {}, {}, {}}, Ler_Sessao);
  // A server of before sessions refuses the operation as unknown: the caller goes on without one.
  if (!r.Ok() && r.wCodigo == 400) return TResultado<QString>::Sucesso(QString());
  return r;
}

TStatus TCliente::Fechar_Sessao(const QString &wSessao) {
  // Closing reads no answer body; only whether the post succeeded matters.
  const TResultado<QByteArray> r = Enviar(Gravar_Pedido(TPedido{TOperacao::Fechar_Sessao, {}, {}, {}, wSessao}));
  return r.Ok() ? TStatus::Sucesso() : TStatus::Falha_De(r);
}

TResultado<bool> TCliente::Cancelar(const QString &wSessao) {
  return Chamar<bool>(*this, TPedido{TOperacao::Cancelar, {}, {}, {}, wSessao}, Ler_Cancelado);
}

}  // namespace rdb
