#include "workbook/model/wb_Textos.h"

namespace wb {

uint32_t TTextos::Indice(const QString &wTexto) {
  auto it = wIndices.constFind(wTexto);
  if (it != wIndices.constEnd()) return it.value();
  uint32_t i = uint32_t(wTextos.size());
  wTextos.push_back(wTexto);
  wIndices.insert(wTexto, i);
  return i;
}

uint32_t TTextos::Adicionar_Rico(const QString &wTexto, const QByteArray &wConteudo) {
  uint32_t i = uint32_t(wTextos.size());
  wTextos.push_back(wTexto);
  wRicos.insert(i, wConteudo);
  return i;
}

void TTextos::Reservar(size_t wQuantidade) {
  wTextos.reserve(wQuantidade);
  wIndices.reserve(qsizetype(wQuantidade));
}

}  // namespace wb
