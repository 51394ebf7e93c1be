#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace teste {

QString Pasta_Fixtures() {
  const QByteArray wPasta = qgetenv("QUADRIVO_TEST_DATA");
  if (!wPasta.isEmpty()) return QString::fromLocal8Bit(wPasta);
  return QStringLiteral(QUADRIVO_TEST_DATA_DEFAULT);
}

QByteArray Ler_Fixture(const QString &wNome) {
  QFile wArquivo(QDir(Pasta_Fixtures()).filePath(wNome));
  if (!wArquivo.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "fixture not readable: " << wArquivo.fileName().toStdString();
    return {};
  }
  return wArquivo.readAll();
}

int Executar(const QString &wPrograma, const QStringList &wArgumentos, QByteArray *wSaida, int wLimite_ms) {
  QProcess wProcesso;
  wProcesso.setProcessChannelMode(QProcess::MergedChannels);
  wProcesso.start(wPrograma, wArgumentos);
  if (!wProcesso.waitForStarted()) return -1;
  wProcesso.closeWriteChannel();
  if (!wProcesso.waitForFinished(wLimite_ms)) {
    wProcesso.kill();
    wProcesso.waitForFinished();
    return -1;
  }
  if (wSaida) *wSaida = wProcesso.readAll();
  return wProcesso.exitStatus() == QProcess::NormalExit ? wProcesso.exitCode() : -1;
}

bool Existe_Programa(const QString &wPrograma) { return !QStandardPaths::findExecutable(wPrograma).isEmpty(); }

}  // namespace teste
