/*
 * Performs one blocking GET of an http or https address. The address is parsed strictly, and any
 * other scheme is refused before any request is made. Redirects that lower the security, such as
 * https to http, are not followed, and the timeout applies to each stall of the transfer. A local
 * event loop that ignores user input waits for the reply; the body is gathered as data arrives and
 * the request is aborted once the body passes wLimite.
 */
#include "login/kv_HTTP.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

TResultado<QByteArray> Buscar_HTTP(const QString &wEndereco, int wTempo_Limite_ms, qint64 wLimite) {
  using R = TResultado<QByteArray>;
  const QUrl wUrl(wEndereco, QUrl::StrictMode);
  if (!wUrl.isValid() || (wUrl.scheme() != QLatin1String("http") && wUrl.scheme() != QLatin1String("https")))
    return R::Falha(QStringLiteral("endereço inválido: %1").arg(wEndereco));

  QNetworkAccessManager wGerente;
  QNetworkRequest wPedido(wUrl);
  wPedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  wPedido.setTransferTimeout(wTempo_Limite_ms);
  QNetworkReply *wResposta = wGerente.get(wPedido);

  QByteArray wCorpo;
  bool wGrande = false;
  QEventLoop wLaco;
  // Counts bytes as they arrive. A body above wLimite aborts the request, and finished() then ends
  // the loop.
  QObject::connect(wResposta, &QNetworkReply::readyRead, &wLaco, [&] {
    wCorpo += wResposta->readAll();
    if (wCorpo.size() > wLimite) {
      wGrande = true;
      wResposta->abort();
    }
  });
  QObject::connect(wResposta, &QNetworkReply::finished, &wLaco, &QEventLoop::quit);
  wLaco.exec(QEventLoop::ExcludeUserInputEvents);

  if (wGrande) {
    wResposta->deleteLater();
    return R::Falha(QStringLiteral("a resposta do servidor é grande demais"));
  }
  // Collects the bytes still buffered when the reply finished.
  wCorpo += wResposta->readAll();
  const int wStatus = wResposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString wErro = wResposta->errorString();
  const bool wFalhou = wResposta->error() != QNetworkReply::NoError;
  wResposta->deleteLater();
  if (wFalhou) return R::Falha(wErro);
  // A 3xx that was not followed, or a missing status (read as 0), also fails here.
  if (wStatus < 200 || wStatus > 299) return R::Falha(QStringLiteral("HTTP %1").arg(wStatus));
  return R::Sucesso(wCorpo);
}
