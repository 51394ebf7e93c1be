// A fixed set of database workers fed from one queue.
#include "remotedb/server/rdb_Piscina.h"

#include <malloc.h>

#include <QMetaObject>

namespace rdb {

namespace {
constexpr qsizetype cCorpo_Grande = 8 << 20;
}

TResultado<std::unique_ptr<TPiscina>> TPiscina::Abrir(const TDestino &wDestino, int wTrabalhadores,
                                                      qint64 wLimite_Resposta, QObject *wRespostas) {
  TResultado<std::unique_ptr<TPiscina>> wResultado;
  const bool wMemoria = wDestino.SQLite() && (wDestino.wCaminho == QLatin1String(":memory:") ||
                                              wDestino.wCaminho.contains(QLatin1String("mode=memory")));
  const int n = wMemoria ? 1 : qMax(1, wTrabalhadores);
  std::unique_ptr<TPiscina> p(new TPiscina);
  p->wRespostas = wRespostas;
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
  }
  wSinal.notify_all();
  for (std::thread &t : wTrabalhadores) t.join();
}

void TPiscina::Atender(QByteArray wCorpo, std::function<void(TResposta_HTTP)> wResposta) {
  {
    std::lock_guard wL(wTrava);
    wFila.push_back(TTarefa{std::move(wCorpo), std::move(wResposta)});
  }
  wSinal.notify_one();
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
    {
      std::unique_lock wL(wTrava);
      wSinal.wait(wL, [&] { return wParar || !wFila.empty(); });
      if (wParar) return;
      t = std::move(wFila.front());
      wFila.pop_front();
    }
    // A large body is read here, not on the thread that serves every connection.
    const qsizetype wTamanho_Corpo = t.wCorpo.size();
    TResposta_HTTP r;
    {
      const TResultado<TPedido> wPedido = Ler_Pedido(t.wCorpo, wDestino.Sistema());
      t.wCorpo = QByteArray();
      r = wPedido.Ok() ? wBanco->Atender(*wPedido.wValor) : TResposta_HTTP{400, Gravar_Erro(wPedido.wErro)};
    }
    // A large request leaves its parsed copies behind: their memory goes back to the system.
    if (wTamanho_Corpo >= cCorpo_Grande) malloc_trim(0);
    QMetaObject::invokeMethod(
        wRespostas, [f = std::move(t.wResposta), r = std::move(r)]() mutable { f(std::move(r)); },
        Qt::QueuedConnection);
  }
}

}  // namespace rdb
