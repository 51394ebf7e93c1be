/*
 * Reads and writes the masks file through one table of 13 key names paired with TMascaras member
 * pointers, plus the separate cfg_Botoes_Rodape flag. Aplicar_Mascaras matches "key=value" lines
 * against the table case-insensitively. Linhas_Mascaras and Bytes_Mascaras write the lines in
 * table order through Para_Ansi. Ler_Mascaras decodes with De_Ansi and splits into lines, and the
 * file functions wrap these with Gravar_Arquivo and a 1 MiB read limit.
 */
#include "formatos/kv_Mascaras.h"

#include <QFile>
#include <QRegularExpression>
#include <array>
#include <utility>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Gravacao.h"

namespace {

using TCampo = QString TMascaras::*;

// Keys in the order the file is written.
const std::array<std::pair<const char *, TCampo>, 13> &Campos() {
  // This order is the file's line order; adding a field also means changing the size 13.
  static const std::array<std::pair<const char *, TCampo>, 13> wCampos{{
      {"cfg_TXT_Data", &TMascaras::wTXT_Data},
      {"cfg_TXT_Hora", &TMascaras::wTXT_Hora},
      {"cfg_TXT_Inteiro", &TMascaras::wTXT_Inteiro},
      {"cfg_TXT_Data_Hora", &TMascaras::wTXT_Data_Hora},
      {"cfg_TXT_Float", &TMascaras::wTXT_Float},
      {"cfg_TXT_Milhar", &TMascaras::wTXT_Milhar},
      {"cfg_TXT_Decimal", &TMascaras::wTXT_Decimal},
      {"cfg_TXT_Sep_Campos", &TMascaras::wTXT_Sep_Campos},
      {"cfg_CSV_Data", &TMascaras::wCSV_Data},
      {"cfg_CSV_Hora", &TMascaras::wCSV_Hora},
      {"cfg_CSV_Data_Hora", &TMascaras::wCSV_Data_Hora},
      {"cfg_CSV_Sep_Textos", &TMascaras::wCSV_Sep_Textos},
      {"cfg_CSV_Sep_Campos", &TMascaras::wCSV_Sep_Campos},
  }};
  return wCampos;
}

}  // namespace

void Aplicar_Mascaras(const QStringList &wLinhas, TMascaras &wMascaras) {
  for (const QString &wLinha : wLinhas) {
    const qsizetype wIgual = wLinha.indexOf(QLatin1Char('='));
    // Lines with no "=" (-1) or an empty key (0), such as "=x", are skipped.
    if (wIgual <= 0) continue;
    const QString wChave = wLinha.left(wIgual);
    // Only the first "=" splits the line, so "cfg_CSV_Sep_Campos==" sets the separator to "=".
    const QString wValor = wLinha.mid(wIgual + 1);
    if (wChave.compare(QLatin1String("cfg_Botoes_Rodape"), Qt::CaseInsensitive) == 0) {
      // "s" or "S" sets true; any other value, including an empty one, sets false.
      wMascaras.wBotoes_Rodape = wValor.toUpper() == QLatin1String("S");
      continue;
    }
    for (const auto &[wNome, wCampo] : Campos()) {
      if (wChave.compare(QLatin1String(wNome), Qt::CaseInsensitive) == 0) {
        // When a key appears more than once, the last one wins.
        wMascaras.*wCampo = wValor;
        break;
      }
    }
  }
}

QStringList Linhas_Mascaras(const TMascaras &wMascaras) {
  QStringList wLinhas;
  for (const auto &[wNome, wCampo] : Campos()) wLinhas << QLatin1String(wNome) + QLatin1Char('=') + wMascaras.*wCampo;
  // A false flag writes no line, so reading the file back leaves whatever value wBase had.
  if (wMascaras.wBotoes_Rodape) wLinhas << QStringLiteral("cfg_Botoes_Rodape=S");
  return wLinhas;
}

QByteArray Bytes_Mascaras(const TMascaras &wMascaras) {
  QByteArray wBytes;
  for (const QString &wLinha : Linhas_Mascaras(wMascaras)) wBytes += Para_Ansi(wLinha) + "\r\n";
  return wBytes;
}

TMascaras Ler_Mascaras(const QByteArray &wBytes, TMascaras wBase) {
  // "\r\n" is tried first so that a CR LF pair counts as one break; the empty pieces this leaves
  // have no "=" and are skipped.
  static const QRegularExpression cQuebra(QStringLiteral("\r\n|\n|\r"));
  Aplicar_Mascaras(De_Ansi(wBytes).split(cQuebra), wBase);
  return wBase;
}

TStatus Gravar_Arquivo_Mascaras(const QString &wCaminho, const TMascaras &wMascaras) {
  return Gravar_Arquivo(wCaminho, Bytes_Mascaras(wMascaras));
}

TResultado<TMascaras> Ler_Arquivo_Mascaras(const QString &wCaminho, TMascaras wBase) {
  using R = TResultado<TMascaras>;
  QFile wArquivo(wCaminho);
  // A missing file is not an error.
  if (!wArquivo.exists()) return R::Sucesso(std::move(wBase));
  if (!wArquivo.open(QIODevice::ReadOnly)) return R::Falha(wArquivo.errorString());
  constexpr qint64 cLimite = 1024 * 1024;
  // Reading one byte past the limit tells a file of exactly 1 MiB apart from a larger one.
  const QByteArray wBytes = wArquivo.read(cLimite + 1);
  if (wBytes.size() > cLimite) return R::Falha(QStringLiteral("O arquivo %1 é grande demais.").arg(wCaminho));
  return R::Sucesso(Ler_Mascaras(wBytes, std::move(wBase)));
}
