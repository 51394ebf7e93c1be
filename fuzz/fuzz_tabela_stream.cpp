// Binary table stream: loaded with and without fields; what loads saves and loads again. The test
// database's own walk of a .DAT file agrees with the stream reader: the same error, or the same
// records.
#include <QByteArray>

#include "banco_teste/kv_Teste_Linhas.h"
#include "formatos/kv_Tabela_Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wStream = QByteArray::fromRawData(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  TTabela_Memoria wParametros;
  Definir_Tabela_Parametros(wParametros);
  Carregar_Tabela(wParametros, wStream, false);
  TTabela_Memoria wDeclarada;
  Definir_Tabela_Parametros(wDeclarada);
  Carregar_Tabela(wDeclarada, wStream, true);
  TTabela_Memoria wLivre;
  const TStatus wErro = Carregar_Tabela(wLivre, wStream, true);
  if (wErro) {
    TTabela_Memoria wDe_Novo;
    if (!Carregar_Tabela(wDe_Novo, Salvar_Tabela(wLivre, true), true)) __builtin_trap();
    if (wDe_Novo.Quantidade_Registros() != wLivre.Quantidade_Registros()) __builtin_trap();
  }
  TArquivo_Dat wDat;
  if (Ler_Dat(wStream, wDat).wErro != wErro.wErro) __builtin_trap();
  if (wErro) {
    if (qsizetype(wDat.wRegistros.size()) != wLivre.Quantidade_Registros()) __builtin_trap();
    if (wDat.wCampos.size() != wLivre.Quantidade_Campos()) __builtin_trap();
  }
  return 0;
}
