// XML form of the table stream.
#include <QByteArray>

#include "formatos/kv_Tabela_Stream.h"
#include "formatos/kv_Tabela_Xml.h"

// Loads the same XML twice: once into an empty table and once into a table whose fields are
// defined first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wXml = QByteArray::fromRawData(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  TTabela_Memoria wLivre;
  // The writer only runs on a table the XML reader accepted, so saving is fuzzed through whatever
  // the reader builds.
  if (Carregar_Xml(wLivre, wXml, true, true)) Salvar_Tabela(wLivre, false);
  TTabela_Memoria wParametros;
  Definir_Tabela_Parametros(wParametros);
  // Here both flags are off.
  Carregar_Xml(wParametros, wXml, false, false);
  return 0;
}
