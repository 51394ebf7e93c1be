#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ctime>
#include <ostream>

// Readable QString values in GoogleTest messages.
inline void PrintTo(const QString &wTexto, std::ostream *wSaida) { *wSaida << '"' << wTexto.toStdString() << '"'; }
inline void PrintTo(const QStringList &wLista, std::ostream *wSaida) {
  *wSaida << '[';
  for (const QString &wTexto : wLista) *wSaida << '"' << wTexto.toStdString() << "\" ";
  *wSaida << ']';
}

namespace teste {

// Folder of the fixtures kept in the source tree (tests/fixtures).
QString Pasta_Fixtures();

// Whole content of a fixture file; fails the current test when it cannot be read.
QByteArray Ler_Fixture(const QString &wNome);

// Runs a program and returns its exit code (-1 when it could not start); stdout and stderr go to wSaida.
int Executar(const QString &wPrograma, const QStringList &wArgumentos, QByteArray *wSaida = nullptr,
             int wLimite_ms = 120000);

// True when the program is found on PATH.
bool Existe_Programa(const QString &wPrograma);

// HOME and the user-folder settings (XDG_CONFIG_HOME) moved into wPasta while the object lives, put
// back however the test ends: the platform's documents folder is then wPasta/Documents.
class TCasa_Temporaria {
 public:
  explicit TCasa_Temporaria(const QString &wPasta);
  ~TCasa_Temporaria();
  TCasa_Temporaria(const TCasa_Temporaria &) = delete;
  TCasa_Temporaria &operator=(const TCasa_Temporaria &) = delete;

 private:
  QByteArray wHome, wConfig;
};

// Peak resident memory of this process (VmHWM of /proc/self/status) in KiB, -1 when unknown; and its
// reset to the memory resident now (Linux' clear_refs), so that a test measures the peak of its own step.
qint64 Pico_Memoria_KiB();
bool Zerar_Pico_Memoria();

// Every row of an open query of the data layer, from where it stands, each value as the query reads it.
template <class TConsulta_Aberta>
QList<QVariantList> Ler_Linhas(TConsulta_Aberta &c) {
  QList<QVariantList> wLinhas;
  for (; !c.Eof(); c.Proximo()) {
    QVariantList l;
    for (int i = 0; i < c.Campos().size(); ++i) l << c.Valor(i);
    wLinhas << l;
  }
  return wLinhas;
}

// The process's local time zone set to wZona while it lives (TZ and tzset), then put back: the
// zones whose daylight-saving gaps void a local midnight or hour (America/Sao_Paulo, Europe/Berlin).
class TFuso_Local {
 public:
  explicit TFuso_Local(const char *wZona) : wAnterior_(qgetenv("TZ")), wTinha_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", wZona);
    ::tzset();
  }
  ~TFuso_Local() {
    if (wTinha_)
      qputenv("TZ", wAnterior_);
    else
      qunsetenv("TZ");
    ::tzset();
  }
  TFuso_Local(const TFuso_Local &) = delete;
  TFuso_Local &operator=(const TFuso_Local &) = delete;

 private:
  QByteArray wAnterior_;
  bool wTinha_;
};

}  // namespace teste
