#pragma once
// A zip package in memory: its entries by path, in their order. Reading checks sizes before inflating
// (entry count, each entry and the whole at most 256 MiB); writing deflates every entry as a stream
// (wb_Zip_Escrita.h).
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "base/kv_Resultado.h"

namespace wb {

struct TEntrada_Pacote {
  QString wCaminho;  // "xl/workbook.xml", no leading "/"
  QByteArray wDados;
};

class TPacote {
 public:
  static constexpr qint64 cLimite_Bytes = 256LL * 1024 * 1024;
  static constexpr int cLimite_Entradas = 20000;

  // Refuses an .xls (OLE2) file and anything that is not a zip archive with a clear error.
  static TResultado<TPacote> Ler(const QByteArray &wBytes);
  // wNivel: deflate level 1..9.
  TResultado<QByteArray> Gravar(int wNivel = 6) const;
  // Writes the archive onto wSaida (open for writing, seekable). wGerar, when set, is asked for each
  // entry first: it may write the entry's content itself through the function it gets (a part streamed
  // from the model), and returns true when it did; the entry's stored bytes are then not used.
  using TDestino = std::function<void(std::string_view)>;
  using TGerador = std::function<bool(const QString &wCaminho, const TDestino &wDestino)>;
  TStatus Gravar_Em(QIODevice &wSaida, int wNivel, const TGerador &wGerar = {}) const;

  // nullptr when absent. Paths compare without regard to case, as in the package format.
  const QByteArray *Dados(const QString &wCaminho) const;
  void Definir(const QString &wCaminho, QByteArray wDados);
  bool Remover(const QString &wCaminho);
  const std::vector<TEntrada_Pacote> &Entradas() const { return wEntradas; }

 private:
  std::vector<TEntrada_Pacote> wEntradas;
};

}  // namespace wb
