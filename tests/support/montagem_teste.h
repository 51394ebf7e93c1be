#pragma once
// A small tmpfs mounted on a temporary folder of its own, for tests of a full or read-only disk;
// unmounted when the object goes. Mounting needs the right to (root); Montada() says whether it worked.
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace teste {

class TMontagem {
 public:
  // wOpcoes: tmpfs options ("size=64k,nr_inodes=64,mode=0700").
  explicit TMontagem(const QString &wOpcoes) {
    wPonto = wPasta.filePath(QStringLiteral("disco"));
    QDir().mkpath(wPonto);
    wMontada = ::mount("tmpfs", QFile::encodeName(wPonto).constData(), "tmpfs", 0, wOpcoes.toLatin1().constData()) == 0;
  }
  ~TMontagem() {
    if (wMontada) ::umount2(QFile::encodeName(wPonto).constData(), MNT_DETACH);
  }
  TMontagem(const TMontagem &) = delete;
  TMontagem &operator=(const TMontagem &) = delete;

  bool Montada() const { return wMontada; }
  const QString &Ponto() const { return wPonto; }
  // Fills the disk to its last block.
  bool Encher() {
    QFile f(QDir(wPonto).filePath(QStringLiteral("enche")));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray wBloco(4096, 'x');
    while (f.write(wBloco) == wBloco.size() && f.flush()) {
    }
    return true;
  }
  bool Somente_Leitura() {
    return ::mount("tmpfs", QFile::encodeName(wPonto).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QTemporaryDir wPasta;
  QString wPonto;
  bool wMontada = false;
};

}  // namespace teste
