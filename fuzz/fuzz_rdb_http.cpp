// Fuzzes the remote-database server's reader of HTTP request heads: pipelined heads one after the
// other, as the server reads them from a connection.
#include <cstddef>
#include <cstdint>

#include "remotedb/rdb_HTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  QByteArray wEntrada(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  for (int wPedidos = 0; wPedidos < 64 && !wEntrada.isEmpty(); ++wPedidos) {
    qsizetype wInicio = 0;
    const qsizetype n = rdb::Tamanho_Cabecalho(wEntrada, &wInicio);
    if (n == 0) break;
    const rdb::TLeitura_Cabecalho r = rdb::Ler_Cabecalho(wEntrada.mid(wInicio, n));
    if (!r.wCabecalho) break;
    if (r.wCabecalho->wTamanho_Corpo < 0) __builtin_trap();
    wEntrada.remove(0, wInicio + n + qMin<qint64>(r.wCabecalho->wTamanho_Corpo, wEntrada.size()));
  }
  return 0;
}
