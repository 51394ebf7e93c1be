/*
 * Lays the properties a run sets over the cell's font. A run whose name is set but empty keeps the
 * base name, while every other set property replaces the base value.
 */
#include "workbook/model/wb_Texto_Rico.h"

namespace wb {

TFonte Fonte_Do_Trecho(const TFonte &b, const TTrecho_Rico &t) {
  TFonte f = b;
  if (t.wNome && !t.wNome->isEmpty()) f.wNome = *t.wNome;
  if (t.wTamanho) f.wTamanho = *t.wTamanho;
  if (t.wNegrito) f.wNegrito = *t.wNegrito;
  if (t.wItalico) f.wItalico = *t.wItalico;
  if (t.wTachado) f.wTachado = *t.wTachado;
  if (t.wSublinhado) f.wSublinhado = *t.wSublinhado;
  if (t.wPosicao_Vertical) f.wPosicao_Vertical = *t.wPosicao_Vertical;
  if (t.wCor) f.wCor = *t.wCor;
  return f;
}

}  // namespace wb
