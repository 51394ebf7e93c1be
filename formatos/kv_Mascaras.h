#pragma once
// The masks file Quadrivo.MSK: plain "key=value" lines (CR LF, Windows-1252) holding the export
// masks of the fixed-width text and CSV exports and the position of the button bars. Written in a
// fixed order, 13 lines plus "cfg_Botoes_Rodape=S" when the bars are at the bottom; read with the
// keys in any order and letter case, the value being everything after the first "=" (one blank
// is a value). A key missing from the file keeps the value it had.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "base/kv_Resultado.h"

// Export masks of the fixed-width text and CSV exports (file Quadrivo.MSK).
struct TMascaras {
  QString wTXT_Data = QStringLiteral("DD/MM/YYYY");
  QString wTXT_Hora = QStringLiteral("HH:NN:SS");
  QString wTXT_Inteiro = QStringLiteral("###,###,###,##0");
  QString wTXT_Data_Hora = QStringLiteral("DD/MM/YYYY HH:NN:SS");
  QString wTXT_Float = QStringLiteral("###,###,###,##0.#####");
  QString wTXT_Milhar = QStringLiteral(".");
  QString wTXT_Decimal = QStringLiteral(",");
  QString wTXT_Sep_Campos = QStringLiteral(" ");
  QString wCSV_Data = QStringLiteral("YYYYMMDD");
  QString wCSV_Hora = QStringLiteral("HHNNSS");
  QString wCSV_Data_Hora = QStringLiteral("YYYYMMDD HHNNSS");
  QString wCSV_Sep_Textos = QStringLiteral("\"");
  QString wCSV_Sep_Campos = QStringLiteral(",");
  bool wBotoes_Rodape = false;  // cfg_Botoes_Rodape: button bars at the bottom of the screens
};

// Applies every known key found in wLinhas to wMascaras (keys in any order and letter case; the
// value is everything after the first "="); keys not found keep their current values.
void Aplicar_Mascaras(const QStringList &wLinhas, TMascaras &wMascaras);

// The file's lines in their fixed order; cfg_Botoes_Rodape=S only when the bars are at the bottom.
QStringList Linhas_Mascaras(const TMascaras &wMascaras);

// The file's bytes: the lines in Windows-1252, each ended by CR LF.
QByteArray Bytes_Mascaras(const TMascaras &wMascaras);
// wBase with the keys found in the bytes applied (lines ended by CR LF, LF or CR).
TMascaras Ler_Mascaras(const QByteArray &wBytes, TMascaras wBase = TMascaras{});

// Writes the file whole (temporary file renamed over the old one). Empty on success.
TStatus Gravar_Arquivo_Mascaras(const QString &wCaminho, const TMascaras &wMascaras);
// Reads the file over wBase; a missing file gives wBase. A file that cannot be read, or of more
// than 1 MiB, is an error.
TResultado<TMascaras> Ler_Arquivo_Mascaras(const QString &wCaminho, TMascaras wBase = TMascaras{});
