#pragma once
// Writes a zip archive onto a seekable device as a stream: each entry is deflated as its bytes arrive,
// in pieces of 1 MiB, so no entry is held whole in memory; its CRC and sizes are written back into its local header when
// it ends. Entries carry a fixed date, so the same content gives the same bytes. No ZIP64: an entry
// or an archive past 4 GiB, or more than 65,535 entries, is an error.
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace wb {

class TGravador_Zip {
 public:
  // wSaida must be open for writing and seekable; it must outlive this object. wNivel: deflate 1..9.
  TGravador_Zip(QIODevice &wSaida, int wNivel);
  ~TGravador_Zip();
  TGravador_Zip(const TGravador_Zip &) = delete;
  TGravador_Zip &operator=(const TGravador_Zip &) = delete;

  // Starts an entry (the previous one must have ended). Paths are UTF-8, without a leading "/".
  bool Iniciar(const QString &wCaminho);
  bool Escrever(std::string_view wDados);
  bool Terminar();
  // Writes the central directory. Nothing may be written after it.
  bool Fechar();

  // What went wrong first; empty while everything succeeded.
  const QString &Erro() const { return wErro; }

 private:
  struct TEntrada;
  struct TDeflate;
  bool Falhar(const QString &wTexto);
  bool Gravar(const void *d, qint64 n);
  bool Enviar_Peca(bool wUltima);  // the gathered piece to be deflated; the last one waits for them all
  bool Gravar_Peca();  // the oldest piece, once deflated

  QIODevice &wSaida;
  int wNivel;
  std::unique_ptr<TDeflate> wZ;
  std::vector<TEntrada> wEntradas;
  bool wAberta = false;
  QString wErro;
};

}  // namespace wb
