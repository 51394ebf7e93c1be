#pragma once
// Starts the real quadrivo-remotedb program on 127.0.0.1, port 0, in front of a database URL, and
// reads the port it prints. The server stops when the object is destroyed.
// Tests that use it link quadrivo_remotedb (quadrivo_data does).
#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUuid>
#include <memory>

#include "remotedb/rdb_Cliente.h"

namespace teste {

class TServidor_Remoto {
 public:
  // wExtras: more command-line options (--max-request, --tls-cert, --tls-key...). wMaximo_Descritores:
  // when above 0, the server process may open at most that many file descriptors. wMedido: a test
  // measures the server's own memory or descriptors; in a sanitizer build it then runs the copy of the
  // program built without them.
  explicit TServidor_Remoto(const QString &wURL_Banco, const QStringList &wExtras = {}, int wMaximo_Descritores = 0,
                            bool wMedido = false)
      : wSenha(QUuid::createUuid().toString(QUuid::Id128)) {
#ifdef QUADRIVO_REMOTEDB_PROGRAMA
#ifdef QUADRIVO_REMOTEDB_PROGRAMA_MEDIDA
    const QString wPrograma = QString::fromUtf8(wMedido ? QUADRIVO_REMOTEDB_PROGRAMA_MEDIDA : QUADRIVO_REMOTEDB_PROGRAMA);
#else
    (void)wMedido;
    const QString wPrograma = QStringLiteral(QUADRIVO_REMOTEDB_PROGRAMA);
#endif
    QProcessEnvironment wAmbiente = QProcessEnvironment::systemEnvironment();
    wAmbiente.insert(QStringLiteral("QUADRIVO_REMOTEDB_PASSWORD"), wSenha);
    wProcesso.setProcessEnvironment(wAmbiente);
    if (wMaximo_Descritores > 0)
      wProcesso.setChildProcessModifier([wMaximo_Descritores]() {
        const rlimit wLimite{rlim_t(wMaximo_Descritores), rlim_t(wMaximo_Descritores)};
        setrlimit(RLIMIT_NOFILE, &wLimite);
      });
    wProcesso.start(wPrograma,
                    QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--database"),
                                wURL_Banco, QStringLiteral("--user"), wUsuario} +
                        wExtras);
    static const QRegularExpression wPadrao(QStringLiteral("listening on (https?)://127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray wSaida;
    while (wProcesso.waitForReadyRead(15000)) {
      wSaida += wProcesso.readAllStandardOutput();
      const QRegularExpressionMatch wM = wPadrao.match(QString::fromUtf8(wSaida));
      if (wM.hasMatch()) {
        wEsquema = wM.captured(1);
        wPorta = wM.captured(2).toUShort();
        return;
      }
    }
    wProcesso.waitForFinished(2000);
    wErro = QString::fromUtf8(wSaida + wProcesso.readAllStandardError());
    if (wErro.isEmpty()) wErro = QStringLiteral("quadrivo-remotedb did not start");
#else
    wErro = QStringLiteral("quadrivo-remotedb is not built (Qt HttpServer missing)");
#endif
  }
  ~TServidor_Remoto() {
    if (wProcesso.state() == QProcess::NotRunning) return;
    wProcesso.terminate();
    if (!wProcesso.waitForFinished(5000)) {
      wProcesso.kill();
      wProcesso.waitForFinished(2000);
    }
  }
  TServidor_Remoto(const TServidor_Remoto &) = delete;
  TServidor_Remoto &operator=(const TServidor_Remoto &) = delete;

  bool Iniciado() const { return wPorta != 0; }
  qint64 Pid() const { return wProcesso.processId(); }
  // What the server has written to its standard error so far.
  QByteArray Erros() {
    wErros += wProcesso.readAllStandardError();
    return wErros;
  }
  const QString &Erro() const { return wErro; }
  quint16 Porta() const { return wPorta; }
  const QString &Usuario() const { return wUsuario; }
  const QString &Senha() const { return wSenha; }

  // The address a client uses, with the database name as its last path segment.
  QUrl Endereco(const QString &wBanco = QStringLiteral("main")) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/%3").arg(wEsquema).arg(wPorta).arg(wBanco));
  }
  rdb::TConfiguracao_Cliente Configuracao() const {
    rdb::TConfiguracao_Cliente wConfig;
    wConfig.wEndereco = Endereco();
    wConfig.wUsuario = wUsuario;
    wConfig.wSenha = wSenha;
    wConfig.wTimeout_ms = 60000;
    return wConfig;
  }
  std::unique_ptr<rdb::TCliente> Cliente() const { return std::make_unique<rdb::TCliente>(Configuracao()); }

 private:
  QProcess wProcesso;
  QString wUsuario = QStringLiteral("teste");
  QString wSenha;
  QString wEsquema = QStringLiteral("http");
  quint16 wPorta = 0;
  QString wErro;
  QByteArray wErros;
};

}  // namespace teste
