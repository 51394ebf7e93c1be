#pragma once
// The workbook's text table (sharedStrings.xml): every text cell holds an index into it. Plain texts are
// interned, so equal texts share one entry; rich texts keep their runs as read.
//
// Texts are kept as UTF-8 in one block with an offset each, and found again through an open-addressing
// table of indices: about the text's own bytes plus 12 a text, so a report of millions of distinct texts
// stays small. Characters that cannot be written to the part (lone surrogates, U+FFFE, U+FFFF) are kept
// as the replacement character U+FFFD.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class TTextos {
 public:
  TTextos();
  // Index of wTexto, adding it when new.
  uint32_t Indice(const QString &wTexto);
  // The same for a text given as UTF-8 that it keeps as it is.
  // REQUIRES: wUtf8 is what Indice would keep for its text (plain ASCII is).
  uint32_t Indice_Utf8(std::string_view wUtf8);
  // Adds a rich text as read: its plain text and the <si> content (runs) to write back unchanged.
  uint32_t Adicionar_Rico(const QString &wTexto, const QByteArray &wConteudo);
  // REQUIRES: wIndice < Quantidade().
  QString Texto(uint32_t wIndice) const {
    const std::string_view t = Utf8(wIndice);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
  }
  // The text as UTF-8. REQUIRES: wIndice < Quantidade(). Valid until the next text is added.
  std::string_view Utf8(uint32_t wIndice) const {
    return std::string_view(wBloco).substr(size_t(wInicios[wIndice]),
                                           size_t(wInicios[wIndice + 1] - wInicios[wIndice]));
  }
  // Runs of a rich text, empty for a plain one.
  QByteArray Rico(uint32_t wIndice) const { return wRicos.value(wIndice); }
  bool E_Rico(uint32_t wIndice) const { return !wRicos.isEmpty() && wRicos.contains(wIndice); }
  uint32_t Quantidade() const { return uint32_t(wInicios.size() - 1); }
  void Reservar(size_t wQuantidade);

 private:
  uint32_t Acrescentar(std::string_view wUtf8);
  void Crescer_Tabela(size_t wCapacidade);

  std::string wBloco;              // every text's UTF-8, one after another
  std::vector<uint64_t> wInicios;  // offset of text i in wBloco; one more entry for the end
  std::vector<uint32_t> wTabela;   // plain texts by hash: index + 1, 0 = free slot; size a power of 2
  size_t wInternados = 0;          // plain texts in wTabela
  std::string wTemporario;         // the UTF-8 of the text being looked up
  QHash<uint32_t, QByteArray> wRicos;
};

}  // namespace wb
