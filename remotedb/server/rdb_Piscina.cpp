// A fixed set of database workers fed from one queue, and the sessions, each on a thread and a
// connection of its own (or on the one shared connection of an in-memory database).
#include "remotedb/server/rdb_Piscina.h"

#include <malloc.h>
#include <openssl/rand.h>

#include <QCryptographicHash>
#include <QMetaObject>

namespace rdb {

namespace {
constexpr qsizetype cCorpo_Grande = 8 << 20;
constexpr int cBytes_Token = 32;

// A new session token: random bytes from OpenSSL, in hexadecimal; empty when none could be drawn.
QByteArray Novo_Token() {
  unsigned char wBytes[cBytes_Token];
  if (RAND_bytes(wBytes, sizeof wBytes) != 1) return {};
  QByteArray t = QByteArray(reinterpret_cast<const char *>(wBytes), sizeof wBytes).toHex();
  std::fill(std::begin(wBytes), std::end(wBytes), 0);
  return t;
}

QByteArray Chave_Do_Token(const QByteArray &wToken) {
  return QCryptographicHash::hash(wToken, QCryptographicHash::Sha256);
}

TResposta_HTTP Sessao_Desconhecida() {
  return {cStatus_Sessao_Desconhecida,
          Gravar_Erro(QStringLiteral("A sessão com o servidor remoto terminou: foi fechada, ficou ociosa por tempo "
                                     "demais ou não é conhecida"))};
}

}  // namespace

TResultado<std::unique_ptr<TPiscina>> TPiscina::Abrir(const TDestino &wDestino, int wTrabalhadores,
                                                      qint64 wLimite_Resposta, QObject *wRespostas,
                                                      TLimites_Sessao wLimites) {
  TResultado<std::unique_ptr<TPiscina>> wResultado;
  const bool wMemoria = wDestino.SQLite() && (wDestino.wCaminho == QLatin1String(":memory:") ||
                                              wDestino.wCaminho.contains(QLatin1String("mode=memory")));
  const int n = wMemoria ? 1 : qMax(1, wTrabalhadores);
  std::unique_ptr<TPiscina> p(new TPiscina);
  p->wRespostas = wRespostas;
  p->wDestino = wDestino;
  p->wLimite_Resposta = wLimite_Resposta;
  p->wLimites = wLimites;
  p->wCompartilhada = wMemoria;
  TPiscina *wPiscina = p.get();
  for (int i = 0; i < n; ++i)
    p->wTrabalhadores.emplace_back(
        [wPiscina, wDestino, wLimite_Resposta] { wPiscina->Trabalhar(wDestino, wLimite_Resposta); });
  {
    std::unique_lock wL(p->wTrava);
    p->wSinal.wait(wL, [&] { return p->wAbertos == n || !p->wErro_Abertura.isEmpty(); });
    if (!p->wErro_Abertura.isEmpty()) {
      wResultado.wErro = p->wErro_Abertura;
      return wResultado;  // the destructor stops the workers that did open
    }
  }
  wResultado.wValor = std::move(p);
  return wResultado;
}

TPiscina::~TPiscina() {
  {
    std::lock_guard wL(wTrava);
    wParar = true;
    for (auto &[k, s] : wSessoes) s->wSinal.notify_all();
  }
  wSinal.notify_all();
  for (std::thread &t : wTrabalhadores) t.join();
  // No worker opens a session any more: each session thread ends its request, rolls back and closes.
  std::vector<std::thread> wFios;
  {
    std::unique_lock wL(wTrava);
    if (!wCompartilhada) wSinal.wait(wL, [&] { return wSessoes_Vivas == 0; });
    wFios = std::move(wFios_Terminados);
  }
  for (std::thread &t : wFios) t.join();
}

void TPiscina::Atender(QByteArray wCorpo, QString wUsuario, std::function<void(TResposta_HTTP)> wResposta) {
  {
    std::lock_guard wL(wTrava);
    wFila.push_back(TTarefa{std::move(wCorpo), std::move(wUsuario), std::move(wResposta)});
  }
  wSinal.notify_one();
}

void TPiscina::Responder(TResponder wResposta, TResposta_HTTP r) {
  QMetaObject::invokeMethod(
      wRespostas, [f = std::move(wResposta), r = std::move(r)]() mutable { f(std::move(r)); }, Qt::QueuedConnection);
}

bool TPiscina::Esquecer_Ociosas_Compartilhadas() {
  if (!wCompartilhada) return false;
  const auto wAgora = std::chrono::steady_clock::now();
  bool wAlguma = false;
  for (auto it = wSessoes.begin(); it != wSessoes.end();) {
    if (wAgora - it->second->wUltimo_Uso >= std::chrono::milliseconds(wLimites.wOcioso_ms)) {
      it = wSessoes.erase(it);
      --wSessoes_Vivas;
      wAlguma = true;
    } else {
      ++it;
    }
  }
  return wAlguma;
}

void TPiscina::Atender_Sessao(TPedido wPedido, const QString &wUsuario, TResponder wResposta, TBanco &wBanco) {
  using std::chrono::steady_clock;
  if (wPedido.wOperacao == TOperacao::Sessao) {
    std::vector<std::thread> wFios;
    std::unique_lock wL(wTrava);
    wFios = std::move(wFios_Terminados);  // joined below, outside the lock
    wFios_Terminados.clear();
    const bool wCheio = wSessoes_Vivas >= wLimites.wMaximo;
    QByteArray wToken = wCheio ? QByteArray() : Novo_Token();
    if (wToken.isEmpty()) {
      wL.unlock();
      for (std::thread &t : wFios) t.join();
      Responder(std::move(wResposta),
                {503, Gravar_Erro(!wCheio ? QStringLiteral("O servidor remoto não conseguiu gerar a chave da sessão")
                                          : QStringLiteral("O servidor remoto já tem %1 sessões abertas, o máximo que "
                                                           "aceita; tente de novo mais tarde")
                                                .arg(wLimites.wMaximo))});
      return;
    }
    auto s = std::make_shared<TSessao>();
    s->wUsuario = wUsuario;
    s->wUltimo_Uso = steady_clock::now();
    const TChave wChave = Chave_Do_Token(wToken);
    wSessoes[wChave] = s;
    ++wSessoes_Vivas;
    if (wCompartilhada) {
      wL.unlock();
      for (std::thread &t : wFios) t.join();
      Responder(std::move(wResposta), {200, Gravar_Sessao(wToken, (wLimites.wOcioso_ms + 999) / 1000)});
      return;
    }
    // Started under the lock, so the thread finds its own handle in place when it takes the lock.
    s->wFio = std::thread([this, s, wChave, t = std::move(wToken), r = std::move(wResposta)]() mutable {
      Fio_Sessao(std::move(s), wChave, std::move(t), std::move(r));
    });
    wL.unlock();
    for (std::thread &t : wFios) t.join();
    return;
  }

  std::unique_lock wL(wTrava);
  const auto it = wSessoes.find(Chave_Do_Token(wPedido.wSessao.toLatin1()));
  // Another user's request with the token is told what a stranger is told.
  if (it == wSessoes.end() || it->second->wUsuario != wUsuario) {
    wL.unlock();
    Responder(std::move(wResposta), Sessao_Desconhecida());
    return;
  }
  const std::shared_ptr<TSessao> s = it->second;
  if (!wCompartilhada) {
    // A request that comes after the limit finds the session closed, even when its thread has not yet
    // woken to close it.
    if (!s->wOcupada && s->wFila.empty() &&
        steady_clock::now() - s->wUltimo_Uso >= std::chrono::milliseconds(wLimites.wOcioso_ms)) {
      s->wExpirada = true;
      wSessoes.erase(it);
      s->wSinal.notify_one();
      wL.unlock();
      Responder(std::move(wResposta), Sessao_Desconhecida());
      return;
    }
    if (wPedido.wOperacao == TOperacao::Cancelar) {
      // Answered here, not queued behind the request it cancels.
      wL.unlock();
      bool wEnviado = false;
      {
        std::lock_guard wC(s->wTrava_Cancelar);
        TBanco *b = nullptr;
        {
          std::lock_guard wG(wTrava);
          if (s->wOcupada) b = s->wBanco;
        }
        if (b) wEnviado = b->Cancelar();
      }
      Responder(std::move(wResposta), {200, Gravar_Cancelado(wEnviado)});
      return;
    }
    s->wFila.push_back(TTarefa_Sessao{std::move(wPedido), std::move(wResposta)});
    s->wSinal.notify_one();
    return;
  }
  // The shared connection has one worker, this one: nothing of the session runs while it answers.
  if (wPedido.wOperacao == TOperacao::Cancelar) {
    wL.unlock();
    Responder(std::move(wResposta), {200, Gravar_Cancelado(false)});
    return;
  }
  // The shared connection: run here, on the only worker, in the order the requests came.
  if (wPedido.wOperacao == TOperacao::Fechar_Sessao) {
    wSessoes.erase(it);
    --wSessoes_Vivas;
    wL.unlock();
    wBanco.Desfazer();
    Responder(std::move(wResposta), {200, Gravar_Sessao_Fechada()});
    return;
  }
  wL.unlock();
  TResposta_HTTP r = wBanco.Atender(wPedido);
  wL.lock();
  s->wUltimo_Uso = steady_clock::now();
  wL.unlock();
  Responder(std::move(wResposta), std::move(r));
}

void TPiscina::Fio_Sessao(std::shared_ptr<TSessao> s, TChave wChave, QByteArray wToken, TResponder wAbertura) {
  auto wAberto = TBanco::Abrir(wDestino);
  if (!wAberto.Ok()) {
    {
      std::lock_guard wL(wTrava);
      wSessoes.erase(wChave);
      --wSessoes_Vivas;
      wFios_Terminados.push_back(std::move(s->wFio));
    }
    wSinal.notify_all();
    Responder(std::move(wAbertura),
              {503, Gravar_Erro(
                        QStringLiteral("O servidor não conseguiu abrir a conexão da sessão: %1").arg(wAberto.wErro))});
    return;
  }
  std::shared_ptr<TBanco> wBanco = *wAberto.wValor;
  wBanco->wLimite_Resposta = wLimite_Resposta;
  {
    std::lock_guard wL(wTrava);
    s->wUltimo_Uso = std::chrono::steady_clock::now();
    s->wBanco = wBanco.get();
  }
  Responder(std::move(wAbertura), {200, Gravar_Sessao(wToken, (wLimites.wOcioso_ms + 999) / 1000)});
  wToken.fill('0');
  wToken.clear();

  TResponder wFechamento;  // the closing request's answer, sent once the connection is closed
  std::unique_lock wL(wTrava);
  while (!wParar && !s->wExpirada) {
    if (s->wFila.empty()) {
      const auto wLimite = s->wUltimo_Uso + std::chrono::milliseconds(wLimites.wOcioso_ms);
      if (!s->wSinal.wait_until(wL, wLimite, [&] { return wParar || s->wExpirada || !s->wFila.empty(); }))
        break;  // idle past its limit
      continue;
    }
    TTarefa_Sessao t = std::move(s->wFila.front());
    s->wFila.pop_front();
    if (t.wPedido.wOperacao == TOperacao::Fechar_Sessao) {
      wFechamento = std::move(t.wResposta);
      break;
    }
    s->wOcupada = true;
    wL.unlock();
    const int wAntes = wBanco->Reaberturas();
    TResposta_HTTP r = wBanco->Atender(t.wPedido);
    // A lost connection was opened again: what the session kept (its temporary tables, its
    // transaction) is gone, so the session ends rather than go on as if nothing had happened.
    const bool wPerdida = wBanco->Reaberturas() != wAntes;
    t.wPedido = TPedido();
    // Idle from now, before the client can have the answer: its idle time is never counted short. A
    // cancel under way ends first: it cannot reach the next request.
    {
      std::lock_guard wC(s->wTrava_Cancelar);
      wL.lock();
      s->wOcupada = false;
      s->wUltimo_Uso = std::chrono::steady_clock::now();
      wL.unlock();
    }
    Responder(std::move(t.wResposta), std::move(r));
    wL.lock();
    if (wPerdida) break;
  }
  // No request reaches the session any more; those still queued are told it ended.
  wSessoes.erase(wChave);
  s->wBanco = nullptr;
  std::deque<TTarefa_Sessao> wResto = std::move(s->wFila);
  s->wFila.clear();
  wL.unlock();
  for (TTarefa_Sessao &t : wResto) Responder(std::move(t.wResposta), Sessao_Desconhecida());
  wBanco->Desfazer();
  wBanco.reset();  // the connection is closed here, on the thread that used it
  {
    std::lock_guard wG(wTrava);
    --wSessoes_Vivas;
    wFios_Terminados.push_back(std::move(s->wFio));
  }
  wSinal.notify_all();
  if (wFechamento) Responder(std::move(wFechamento), {200, Gravar_Sessao_Fechada()});
}

void TPiscina::Trabalhar(const TDestino &wDestino, qint64 wLimite_Resposta) {
  // The connection belongs to this thread: opened, used and closed here.
  auto wAberto = TBanco::Abrir(wDestino);
  {
    std::lock_guard wL(wTrava);
    if (wAberto.Ok())
      ++wAbertos;
    else if (wErro_Abertura.isEmpty())
      wErro_Abertura = wAberto.wErro;
  }
  wSinal.notify_all();
  if (!wAberto.Ok()) return;
  std::shared_ptr<TBanco> wBanco = *wAberto.wValor;
  wBanco->wLimite_Resposta = wLimite_Resposta;
  while (true) {
    TTarefa t;
    bool wDesfazer = false;
    {
      std::unique_lock wL(wTrava);
      wSinal.wait(wL, [&] { return wParar || !wFila.empty(); });
      if (wParar) return;
      t = std::move(wFila.front());
      wFila.pop_front();
      wDesfazer = Esquecer_Ociosas_Compartilhadas();
    }
    // A session of the shared connection that was idle too long leaves no transaction open.
    if (wDesfazer) wBanco->Desfazer();
    // A large body is read here, not on the thread that serves every connection.
    const qsizetype wTamanho_Corpo = t.wCorpo.size();
    {
      TResultado<TPedido> wPedido = Ler_Pedido(t.wCorpo, wDestino.Sistema());
      t.wCorpo = QByteArray();
      if (!wPedido.Ok()) {
        Responder(std::move(t.wResposta), {400, Gravar_Erro(wPedido.wErro)});
      } else if (wPedido.wValor->wOperacao == TOperacao::Sessao || !wPedido.wValor->wSessao.isEmpty()) {
        Atender_Sessao(std::move(*wPedido.wValor), t.wUsuario, std::move(t.wResposta), *wBanco);
      } else {
        Responder(std::move(t.wResposta), wBanco->Atender(*wPedido.wValor));
      }
    }
    // A large request leaves its parsed copies behind: their memory goes back to the system.
    if (wTamanho_Corpo >= cCorpo_Grande) malloc_trim(0);
  }
}

}  // namespace rdb
