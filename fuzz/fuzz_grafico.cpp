// Chart parts (drawingml charts) as the renderer reads them.
#include <QByteArray>

#include "workbook/parts/wb_Parte_Grafico.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wXml = QByteArray::fromRawData(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  const std::vector<uint32_t> wTema(12, 0xFF336699u);
  if (auto g = wb::Ler_Grafico(wXml, wTema))
    for (const wb::TSerie_Grafico &s : g->wSeries) (void)s.wValores.size();
  (void)wb::Ler_Grafico(wXml, {});  // a workbook without a theme
  return 0;
}
