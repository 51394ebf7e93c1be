#pragma once
// ZIP archives in memory (libzip): the report definition archives, the rights text, .MKZ files.
// Entries are written with deflate and no extra fields; readers accept stored and deflated
// entries. Reading is bounded: an entry whose declared or inflated size exceeds cLimite_Zip, or
// that its compressed bytes cannot hold, is an error, never an allocation of that size.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "base/kv_Resultado.h"

inline constexpr qint64 cLimite_Zip = qint64(256) * 1024 * 1024;

struct TEntrada_Zip {
  QString wNome;  // ASCII names; stored as given
  QByteArray wDados;
};

// A new archive with the entries in the given order, each deflated.
TResultado<QByteArray> Gravar_Zip(const QList<TEntrada_Zip> &wEntradas);

// An archive opened for reading. Keeps its own copy of the bytes.
class TLeitor_Zip {
 public:
  // Fails with a text naming the problem when wBytes is not a readable ZIP archive.
  static TResultado<std::shared_ptr<TLeitor_Zip>> Abrir(const QByteArray &wBytes);
  ~TLeitor_Zip();

  QStringList Nomes() const;
  // Exact (case-sensitive) name, as the archives of the program are written.
  bool Possui(const QString &wNome) const;
  // The inflated bytes of the named entry; fails for a missing, damaged or oversized entry. An entry
  // declared larger than wLimite fails before anything is inflated.
  TResultado<QByteArray> Ler(const QString &wNome, qint64 wLimite = cLimite_Zip) const;
  // The declared (inflated) size of the named entry; -1 when it has none.
  qint64 Tamanho(const QString &wNome) const;

  TLeitor_Zip(const TLeitor_Zip &) = delete;
  TLeitor_Zip &operator=(const TLeitor_Zip &) = delete;

 private:
  TLeitor_Zip() = default;
  QByteArray wBytes;
  struct zip *wArquivo = nullptr;
  QStringList wNomes;
};

// Every entry of an archive, in archive order.
TResultado<QList<TEntrada_Zip>> Ler_Zip(const QByteArray &wBytes);
