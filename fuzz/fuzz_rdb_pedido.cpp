// Fuzzes the remote-database server's request reader (a request body into a statement) and the
// script splitter, without the network.
#include <cstddef>
#include <cstdint>

#include "remotedb/rdb_Protocolo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wCorpo(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const TResultado<rdb::TPedido> wPedido = rdb::Ler_Pedido(wCorpo);
  if (wPedido.Ok()) {
    // What was read writes back and reads again.
    rdb::Ler_Pedido(rdb::Gravar_Pedido(*wPedido.wValor));
    if (wPedido.wValor->wOperacao == rdb::TOperacao::Script) rdb::Separar_Comandos(wPedido.wValor->wSQL);
  }
  // The same bytes as answers, as the client reads them.
  rdb::Ler_Conjunto(wCorpo);
  rdb::Ler_Sessao(wCorpo);
  rdb::Separar_Comandos(QString::fromUtf8(wCorpo));
  return 0;
}
