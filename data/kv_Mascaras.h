#pragma once
// The masks file Quadrivo.MSK: plain "key=value" lines (CR LF, ANSI code page) holding the export
// masks of the fixed-width text and CSV exports and the position of the button bars.
#include <QByteArray>
#include <QStringList>

#include "data/kv_Estado.h"

// Applies every known key found in wLinhas to wMascaras (keys in any order and letter case; the
// value is everything after the first "="); keys not found keep their current values.
void Aplicar_Mascaras(const QStringList &wLinhas, TMascaras &wMascaras);

// The file's lines in their fixed order; cfg_Botoes_Rodape=S only when the bars are at the bottom.
QStringList Linhas_Mascaras(const TMascaras &wMascaras);
