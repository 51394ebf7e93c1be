/*
 * Gives the test programs their fixture files, a way to run outside programs under a fixed locale
 * and a time limit, a search of PATH, readings of this process's peak memory from Linux's /proc
 * files, and a scoped swap of HOME and XDG_CONFIG_HOME. The functions share no state.
 * TCasa_Temporaria keeps the two variables it replaces in its constructor and puts them back in
 * its destructor.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace teste {

QString Pasta_Fixtures() {
  const QByteArray wPasta = qgetenv("QUADRIVO_TEST_DATA");
  // A set QUADRIVO_TEST_DATA wins over the compiled-in default, so a run can point at fixtures
  // elsewhere without a rebuild.
  if (!wPasta.isEmpty()) return QString::fromLocal8Bit(wPasta);
  return QStringLiteral(QUADRIVO_TEST_DATA_DEFAULT);
}

QByteArray Ler_Fixture(const QString &wNome) {
  QFile wArquivo(QDir(Pasta_Fixtures()).filePath(wNome));
  // An unreadable fixture adds a non-fatal failure and yields an empty array, so the calling test
  // goes on and fails on its own checks as well.
  if (!wArquivo.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "fixture not readable: " << wArquivo.fileName().toStdString();
    return {};
  }
  return wArquivo.readAll();
}

int Executar(const QString &wPrograma, const QStringList &wArgumentos, QByteArray *wSaida, int wLimite_ms) {
  QProcess wProcesso;
  // Merged channels put stdout and stderr into wSaida interleaved as the program wrote them.
  wProcesso.setProcessChannelMode(QProcess::MergedChannels);
  // The readers and converters write their numbers and dates in one locale whatever the run's (a
  // test run under pt_BR would have LibreOffice write "3,3" where a test reads 3.3).
  QProcessEnvironment wAmbiente = QProcessEnvironment::systemEnvironment();
  wAmbiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  wAmbiente.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  wAmbiente.remove(QStringLiteral("LANGUAGE"));
  wProcesso.setProcessEnvironment(wAmbiente);
  wProcesso.start(wPrograma, wArgumentos);
  if (!wProcesso.waitForStarted()) return -1;
  // Closing stdin lets a program that reads input see end of file at once instead of waiting out
  // the limit.
  wProcesso.closeWriteChannel();
  if (!wProcesso.waitForFinished(wLimite_ms)) {
    // A program past the limit is killed and reaped, and its output is dropped.
    wProcesso.kill();
    wProcesso.waitForFinished();
    return -1;
  }
  if (wSaida) *wSaida = wProcesso.readAll();
  // A crash gives -1, as a failed start or a timeout does.
  return wProcesso.exitStatus() == QProcess::NormalExit ? wProcesso.exitCode() : -1;
}

bool Existe_Programa(const QString &wPrograma) { return !QStandardPaths::findExecutable(wPrograma).isEmpty(); }

}  // namespace teste

qint64 teste::Pico_Memoria_KiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

bool teste::Zerar_Pico_Memoria() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  // Writing "5" to clear_refs resets the peak resident size. Success needs the one byte written.
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

teste::TCasa_Temporaria::TCasa_Temporaria(const QString &wPasta)
    : wHome(qgetenv("HOME")), wConfig(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("HOME", wPasta.toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", QDir(wPasta).filePath(QStringLiteral("config")).toLocal8Bit());
}

teste::TCasa_Temporaria::~TCasa_Temporaria() {
  qputenv("HOME", wHome);
  // A null saved value stands for a variable that was unset, so it is unset again rather than set
  // to an empty text.
  if (wConfig.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", wConfig);
}
