// Opening an envelope: a settings list, nothing, or the cipher's error.
#include <QString>

#include "formatos/kv_Parametros_Conexao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  static const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  const QString wTexto = QString::fromLatin1(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const auto r = Abrir_Envelope(wCifra, wTexto);
  if (r.Ok() && r->has_value()) {
    const TConfiguracao_Conexao c = Configuracao_De_Lista(**r);
    Login_De_Lista(**r);
    if (c.wTipo_BD < 0 || c.wTipo_BD >= cQuantidade_Tipos_BD) __builtin_trap();
  }
  // The plain text itself as a settings list.
  Configuracao_De_Lista(TLista_Parametros::De_Texto(wTexto));
  return 0;
}
