#pragma once
// The workbook's text table (sharedStrings.xml): every text cell holds an index into it. Plain texts are
// interned, so equal texts share one entry; rich texts keep their runs as read.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace wb {

class TTextos {
 public:
  // Index of wTexto, adding it when new.
  uint32_t Indice(const QString &wTexto);
  // Adds a rich text as read: its plain text and the <si> content (runs) to write back unchanged.
  uint32_t Adicionar_Rico(const QString &wTexto, const QByteArray &wConteudo);
  // REQUIRES: wIndice < Quantidade().
  const QString &Texto(uint32_t wIndice) const { return wTextos[wIndice]; }
  // Runs of a rich text, empty for a plain one.
  QByteArray Rico(uint32_t wIndice) const { return wRicos.value(wIndice); }
  uint32_t Quantidade() const { return uint32_t(wTextos.size()); }
  void Reservar(size_t wQuantidade);

 private:
  std::vector<QString> wTextos;
  QHash<QString, uint32_t> wIndices;
  QHash<uint32_t, QByteArray> wRicos;
};

}  // namespace wb
