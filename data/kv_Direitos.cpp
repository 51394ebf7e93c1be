/*
 * Converts rights text to and from its stored form with the formatos helpers. Storing turns the
 * text into ANSI bytes, zips them under one entry and encodes the archive in Base64. Reading
 * reverses those steps, and Possui_Direito is a plain substring search on the expanded text.
 */
#include "data/kv_Direitos.h"

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Base64.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Zip.h"

namespace {
// The single entry name used in both directions.
const QString cEntrada = QStringLiteral("CODIGO");
}

TResultado<QString> Comprimir_Direitos(const QString &wDireitos) {
  const auto wArquivo = Gravar_Zip({{cEntrada, Para_Ansi(wDireitos)}});
  if (!wArquivo)
    return TResultado<QString>::Falha(
        QStringLiteral("Ocorreu o erro abaixo durante a compressão dos direitos de uso (M24):\r\n") + wArquivo.wErro);
  // Base64 text is broken into lines of 76 characters.
  return TResultado<QString>::Sucesso(Codificar_Base64(*wArquivo, 76));
}

TResultado<QString> Expandir_Direitos(const QString &wArmazenado) {
  using R = TResultado<QString>;
  // The form is rejected by this prefix before any decoding is tried.
  if (!wArmazenado.startsWith(QLatin1String("UEs")))
    return R::Falha(
        QStringLiteral("Os direitos de acesso do usuário estão incorretos ou não são compatíveis com "
                       "essa versão do aplicativo (M25)"));
  const QString cPrefixo =
      QStringLiteral("Ocorreu o erro abaixo a validação (expansão) dos direitos de uso (M26):\r\n");
  // Line breaks are removed and the text is padded to a multiple of 4, so 10 characters get two
  // "=".
  QString wTexto = Remover_Quebras(wArmazenado);
  while (wTexto.size() % 4 != 0) wTexto.append(QLatin1Char('='));
  const auto wBytes = Decodificar_Base64(wTexto);
  if (!wBytes) return R::Falha(cPrefixo + QStringLiteral("O texto não está em Base64."));
  const auto wLeitor = TLeitor_Zip::Abrir(*wBytes);
  if (!wLeitor) return R::Falha(cPrefixo + wLeitor.wErro);
  // An archive without the entry gives empty rights as a success, not an error.
  if (!(*wLeitor)->Possui(cEntrada)) return R::Sucesso(QString());
  const auto wConteudo = (*wLeitor)->Ler(cEntrada);
  if (!wConteudo) return R::Falha(cPrefixo + wConteudo.wErro);
  return R::Sucesso(De_Ansi(*wConteudo));
}

bool Possui_Direito(const QString &wDireitos, const QString &wCodigo) {
  // The administrator code grants every right; otherwise wCodigo is searched as a substring of the
  // text.
  return wDireitos.contains(cDireito_Administrador) || wDireitos.contains(wCodigo);
}
