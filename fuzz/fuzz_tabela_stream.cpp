// Binary table stream: loaded with and without fields; what loads saves and loads again.
#include <QByteArray>

#include "data/kv_Tabela_Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wStream = QByteArray::fromRawData(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  TTabela_Memoria wParametros;
  Definir_Tabela_Parametros(wParametros);
  Carregar_Tabela(wParametros, wStream, false);
  TTabela_Memoria wDeclarada;
  Definir_Tabela_Parametros(wDeclarada);
  Carregar_Tabela(wDeclarada, wStream, true);
  TTabela_Memoria wLivre;
  if (Carregar_Tabela(wLivre, wStream, true).isEmpty()) {
    TTabela_Memoria wDe_Novo;
    if (!Carregar_Tabela(wDe_Novo, Salvar_Tabela(wLivre, true), true).isEmpty()) __builtin_trap();
    if (wDe_Novo.Quantidade_Registros() != wLivre.Quantidade_Registros()) __builtin_trap();
  }
  return 0;
}
