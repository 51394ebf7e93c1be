// The HTTP request head reader of the remote-database server: the end of a head found the same when
// its bytes come a few at a time, each searched once.
#include <gtest/gtest.h>

#include "remotedb/rdb_HTTP.h"

namespace {

// Feeds wDados in pieces of wPasso bytes, searching only from where the last search stopped: the
// length and the start found are those of a search over the whole text, and no byte before the
// resume point is searched again.
TEST(CabecalhoHTTP, FimAchadoAosPedacosComoNoTodo) {
  const QByteArray wCorpo = "{}";
  const QByteArray wCasos[] = {
      "POST / HTTP/1.1\r\nHost: a\r\n\r\n",
      "\r\n\r\nPOST / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(3000, 'b') + "\r\n\r\n",
      "POST / HTTP/1.1\nHost: a\n\n",
      "POST / HTTP/1.1\r\nHost: a\n\r\n",
  };
  for (const QByteArray &wCabecalho : wCasos) {
    const QByteArray wTudo = wCabecalho + wCorpo;
    qsizetype wInicio_Todo = 0;
    const qsizetype wTamanho_Todo = rdb::Tamanho_Cabecalho(wTudo, &wInicio_Todo);
    ASSERT_GT(wTamanho_Todo, 0);
    for (const qsizetype wPasso : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE(wPasso);
      QByteArray wChegou;
      qsizetype wBusca = 0;
      qsizetype wInicio = 0;
      qsizetype wTamanho = 0;
      for (qsizetype i = 0; i < wTudo.size() && wTamanho == 0; i += wPasso) {
        wChegou += wTudo.mid(i, wPasso);
        const qsizetype wAntes = wBusca;
        wTamanho = rdb::Tamanho_Cabecalho(wChegou, &wInicio, &wBusca);
        if (wTamanho == 0) {
          // The search goes on at most two bytes back from the end, never before where it was.
          EXPECT_GE(wBusca, wAntes);
          EXPECT_GE(wBusca, wChegou.size() - 2);
        }
      }
      EXPECT_EQ(wTamanho, wTamanho_Todo);
      EXPECT_EQ(wInicio, wInicio_Todo);
    }
  }
}

}  // namespace
