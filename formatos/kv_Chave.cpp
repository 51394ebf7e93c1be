/*
 * Finds this installation's cipher key: from QUADRIVO_KEY, from the key file in the product
 * folder, or by creating that file with a fresh random key. Every path ends in Validar, so only a
 * key of TCifra::cTamanho_Chave characters is returned. Erro_Decifrar turns a Decrypt error that
 * Falha_De_Chave classes as a wrong-key failure into the explanation text.
 */
#include "formatos/kv_Chave.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "formatos/kv_Cifra.h"
#include "formatos/kv_Pastas.h"

namespace {

TResultado<QString> Validar(const QString &wChave, const QString &wOrigem) {
  if (wChave.size() != TCifra::cTamanho_Chave)
    return TResultado<QString>::Falha(QStringLiteral("A chave de criptografia em %1 deve ter %2 caracteres.")
                                          .arg(wOrigem)
                                          .arg(TCifra::cTamanho_Chave));
  return TResultado<QString>::Sucesso(wChave);
}

TResultado<QString> Ler_Arquivo(const QString &wCaminho) {
  QFile wArquivo(wCaminho);
  if (!wArquivo.open(QIODevice::ReadOnly))
    return TResultado<QString>::Falha(
        QStringLiteral("Não foi possível ler o arquivo de chave %1: %2").arg(wCaminho, wArquivo.errorString()));
  // At most 1024 bytes are read, and surrounding blanks and line breaks are trimmed before the
  // length check.
  const QByteArray wConteudo = wArquivo.read(1024);
  return Validar(QString::fromLatin1(wConteudo).trimmed(), wCaminho);
}

}  // namespace

QString Gerar_Chave() {
  QString wChave;
  // Rejected bytes can leave a batch short of 32 letters, so batches of 64 are drawn until the key
  // is full.
  while (wChave.size() < TCifra::cTamanho_Chave) {
    unsigned char wBytes[64];
    if (RAND_bytes(wBytes, sizeof wBytes) != 1) return {};
    // 26 * 9 = 234: bytes from 234 up are dropped so that every letter is equally likely.
    for (unsigned char wByte : wBytes)
      if (wByte < 234 && wChave.size() < TCifra::cTamanho_Chave) wChave.append(QChar('A' + wByte % 26));
  }
  return wChave;
}

TResultado<QString> Chave_Instalacao(const QString &wPasta_Produto) {
  const QByteArray wAmbiente = qgetenv("QUADRIVO_KEY");
  // The variable's value is checked as it stands, without trimming, so stray blanks make it fail.
  if (!wAmbiente.isEmpty()) return Validar(QString::fromLatin1(wAmbiente), QStringLiteral("QUADRIVO_KEY"));

  const QString wCaminho = QDir(wPasta_Produto).filePath(QLatin1String(cArquivo_Chave));
  if (QFile::exists(wCaminho)) return Ler_Arquivo(wCaminho);

  const QString wChave = Gerar_Chave();
  if (wChave.isEmpty())
    return TResultado<QString>::Falha(QStringLiteral("O gerador de números aleatórios do sistema falhou."));
  // Written whole to a temporary file (created 0600), then linked under the final name: a reader
  // never sees a partial key, and a key created meanwhile by another process is kept.
  QTemporaryFile wTemporario(QDir(wPasta_Produto).filePath(QStringLiteral("Quadrivo.KEY.XXXXXX")));
  if (!wTemporario.open())
    return TResultado<QString>::Falha(
        QStringLiteral("Não foi possível criar o arquivo de chave %1: %2").arg(wCaminho, wTemporario.errorString()));
  wTemporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The write must return the key plus its newline; flush and fsync put the bytes on disk before
  // the file gets its final name.
  if (wTemporario.write(wChave.toLatin1() + "\n") != wChave.size() + 1 || !wTemporario.flush() ||
      ::fsync(wTemporario.handle()) != 0)
    return TResultado<QString>::Falha(
        QStringLiteral("Não foi possível gravar o arquivo de chave %1: %2").arg(wCaminho, wTemporario.errorString()));
  // link never replaces an existing name, so if another process created the key file first, that
  // process's file stays.
  const int wLigacao =
      ::link(QFile::encodeName(wTemporario.fileName()).constData(), QFile::encodeName(wCaminho).constData());
  // A failed link is not an error when the file now exists, because another process won the race.
  if (wLigacao != 0 && !QFile::exists(wCaminho))
    return TResultado<QString>::Falha(QStringLiteral("Não foi possível criar o arquivo de chave %1.").arg(wCaminho));
  // The file is read back rather than returning wChave, so racing processes all end up with
  // whichever key was linked.
  return Ler_Arquivo(wCaminho);
}

TResultado<QString> Chave_Instalacao() {
  const QString wPasta = Pasta_Produto();
  if (!Garantir_Pasta(wPasta))
    return TResultado<QString>::Falha(QStringLiteral("Não foi possível criar a pasta %1.").arg(wPasta));
  return Chave_Instalacao(wPasta);
}

QString Texto_Chave_Diferente() {
  return QStringLiteral(
      "Os dados gravados não puderam ser decifrados com a chave de criptografia desta instalação: a chave "
      "desta instalação é diferente da chave da instalação que os gravou.\r\n\r\nAs estações que usam o "
      "mesmo banco de dados ou os mesmos arquivos precisam usar a mesma chave: copie o arquivo Quadrivo.KEY da "
      "pasta do produto da instalação que gravou os dados para a pasta do produto desta estação, ou defina a "
      "mesma chave na variável de ambiente QUADRIVO_KEY.");
}

QString Erro_Decifrar(const QString &wErro) { return Falha_De_Chave(wErro) ? Texto_Chave_Diferente() : wErro; }
