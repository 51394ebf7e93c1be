// Settings in force, the database list and the connect button's checks and settings.
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "login/kv_HTTP.h"
#include "login/kv_Resolucao.h"
#include "test_support.h"

namespace {

const TCifra &Cifra() {
  // The function-local static builds the cipher once. Every sealing helper and every call to
  // Resolver_Configuracao in this file goes through it, so text sealed here can be opened there. A
  // different key for either side would turn every success case into a decode error.
  static const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
  return wCifra;
}

TLista_Parametros Lista(const QStringList &wLinhas) { return TLista_Parametros(wLinhas); }

// Seals a whole parameter list with Selar_Envelope and dereferences the result, so each test
// assumes sealing succeeds. This sealed text is what a key, an HTTP body or a file holds in the
// success cases.
QString Selar(const TLista_Parametros &wLista) { return *Selar_Envelope(Cifra(), wLista); }

// Encrypts raw text with no envelope around it. This lets a case put arbitrary plain text, such as
// a different leading tag, under valid cipher text and reach the "not a valid file" messages
// instead of the decode ones.
QString Cifrar(const QString &wTexto) { return *Cifra().Encrypt(wTexto); }

// A fetcher that must not be called.
TResultado<QByteArray> Sem_Rede(const QString &wEndereco) {
  // ADD_FAILURE records a non-fatal failure, so any resolution that should stay local fails its
  // test if it calls the fetcher. The call still returns a failed result, so the code under test
  // receives a well-formed value and the test runs to its end.
  ADD_FAILURE() << "unexpected fetch of " << wEndereco.toStdString();
  return TResultado<QByteArray>::Falha(QStringLiteral("sem rede"));
}

// The settings every successful resolution must yield. Choice 5 with a server differs from each
// edited input, so EXPECT_EQ can tell a resolved list from the input handed back unchanged.
const TLista_Parametros wDestino_Final = Lista({QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Servidor=db")});

TEST(Resolucao, PlainCopyUnlessChoiceEightToTen) {
  // The choices tried are 0, 5, a non-number and 11, all outside 8 to 10. Each carries a valid
  // sealed key, yet the result must equal the edited input, so the key is not read for these
  // choices and Sem_Rede proves nothing is fetched.
  for (const QString &wTipo : {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("11")}) {
    const TLista_Parametros wEdicao = Lista({QStringLiteral("cf_Tipo_BD=") + wTipo,
                                             QStringLiteral("cf_Config_Key=") + Selar(wDestino_Final)});
    const auto wResultado = Resolver_Configuracao(wEdicao, Cifra(), Sem_Rede);
    ASSERT_TRUE(wResultado.Ok());
    EXPECT_EQ(*wResultado, wEdicao);
  }
  // A list with no cf_Tipo_BD at all resolves to an empty list rather than to an error.
  const auto wVazia = Resolver_Configuracao(TLista_Parametros(), Cifra(), Sem_Rede);
  ASSERT_TRUE(wVazia.Ok());
  EXPECT_TRUE(wVazia->Linhas().isEmpty());
}

TEST(Resolucao, KeyWinsOverAddressAndFile) {
  const QString wChave = Selar(wDestino_Final);
  // Pasted over several lines: the comma form keeps the lines, joined they are the key.
  const QString wQuebrada = Texto_Virgulas({wChave.left(10), wChave.mid(10, 7), wChave.mid(17)});
  // Both the plain key and its comma-joined fragments (10, 7 and the remaining characters) must
  // give the same list. The address points at port 1 and the file path does not exist, and
  // Sem_Rede is the fetcher, so the key is taken first and the other sources are never tried once
  // it resolves.
  for (const QString &wValor : {wChave, wQuebrada}) {
    const TLista_Parametros wEdicao =
        Lista({QStringLiteral("cf_Tipo_BD=10"), QStringLiteral("cf_Config_Key=") + wValor,
               QStringLiteral("cf_Config_HTTP=http://127.0.0.1:1/x"), QStringLiteral("cf_Config_Disk=/nao/existe")});
    const auto wResultado = Resolver_Configuracao(wEdicao, Cifra(), Sem_Rede);
    ASSERT_TRUE(wResultado.Ok()) << wResultado.wErro.toStdString();
    EXPECT_EQ(*wResultado, wDestino_Final);
  }
}

TEST(Resolucao, KeyErrors) {
  // One case per key failure, holding its trace name, the key text and the start of the expected
  // message.
  struct TCaso {
    const char *wNome;
    QString wChave;
    QString wInicio;
  } wCasos[] = {
      {"not cipher text", QStringLiteral("QUJDRA=="),
       QStringLiteral("Ocorreu o erro abaixo durante decodificação dos parâmetros de acesso (c10):\r\n")},
      {"other tag", Cifrar(QStringLiteral("XXXXXXcf_Tipo_BD=0\r\n")),
       QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c11).")},
      {"tag alone", Cifrar(QStringLiteral("QDV#01")),
       QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c11).")},
  };
  // Each case runs under choice 9 with only a key. Key failures carry c10 for decoding and c11 for
  // a wrong content, while the address tests expect c12 to c15 and the file tests c16 and c17, so
  // the code tells which source failed.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const auto wResultado = Resolver_Configuracao(
        Lista({QStringLiteral("cf_Tipo_BD=9"), QStringLiteral("cf_Config_Key=") + wCaso.wChave}), Cifra(), Sem_Rede);
    ASSERT_FALSE(wResultado.Ok());
    // Only the start is compared: the decode message goes on after its "\r\n" with the underlying
    // error text.
    EXPECT_TRUE(wResultado.wErro.startsWith(wCaso.wInicio)) << wResultado.wErro.toStdString();
  }
}

TEST(Resolucao, KeyWhoseLengthIsNotBase64IsSkipped) {
  // Neither a multiple of 4: passed over without a message, the address is tried next.
  int wBuscas = 0;
  // ABCDE is five characters, not a multiple of 4, so the key is passed over without a message and
  // the address is fetched instead. The lambda counts its calls and answers with the sealed
  // settings as Latin-1 bytes.
  const auto wResultado =
      Resolver_Configuracao(Lista({QStringLiteral("cf_Tipo_BD=9"), QStringLiteral("cf_Config_Key=ABCDE"),
                                   QStringLiteral("cf_Config_HTTP=http://exemplo/cfg")}),
                            Cifra(), [&](const QString &) {
                              ++wBuscas;
                              return TResultado<QByteArray>::Sucesso(Selar(wDestino_Final).toLatin1());
                            });
  ASSERT_TRUE(wResultado.Ok());
  // Exactly one fetch: the skipped key does not lead to a retry or to a second source.
  EXPECT_EQ(wBuscas, 1);
  EXPECT_EQ(*wResultado, wDestino_Final);
}

TEST(Resolucao, AddressRules) {
  const QString wSelado = Selar(wDestino_Final);
  // One case per address outcome. wResposta is the canned fetch result, wOk whether resolution
  // should succeed, and wInicio the expected start of the error.
  struct TCaso {
    const char *wNome;
    QString wEndereco;
    TResultado<QByteArray> wResposta;
    bool wOk;
    QString wInicio;  // error text start, or empty
  } wCasos[] = {
      {"wrapped body",
       QStringLiteral("http://srv/c"),
       TResultado<QByteArray>::Sucesso(
           (wSelado.left(20) + QStringLiteral("\r\n") + wSelado.mid(20) + QStringLiteral("\n")).toLatin1()),
       true,
       {}},
      {"request fails", QStringLiteral("http://srv/c"), TResultado<QByteArray>::Falha(QStringLiteral("recusado")),
       false,
       QStringLiteral("Ocorreu o erro abaixo durante conexão ao servidor para obter as configurações de acesso "
                      "(c12):\r\nrecusado")},
      {"empty body", QStringLiteral("http://srv/c"), TResultado<QByteArray>::Sucesso(QByteArray()), false,
       QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c15).")},
      {"not cipher", QStringLiteral("http://srv/c"), TResultado<QByteArray>::Sucesso("QUJDRA=="), false,
       QStringLiteral("Ocorreu o erro abaixo durante a decodificação dos parâmetros de acesso (c14):\r\n")},
      {"other tag", QStringLiteral("http://srv/c"),
       TResultado<QByteArray>::Sucesso(Cifrar(QStringLiteral("ZZZZZZa=b")).toLatin1()), false,
       QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c15).")},
      // A body past the limit is refused before it is decoded.
      {"body too large", QStringLiteral("http://srv/c"),
       TResultado<QByteArray>::Sucesso(QByteArray(16 * 1024 * 1024 + 4, 'A')), false,
       QStringLiteral("Ocorreu o erro abaixo durante a preparação dos parâmetros para descompressão (c13):\r\n")},
  };
  // Each case runs under choice 8 with only an address, and the fetcher ignores the URL and
  // returns the case's response. In "wrapped body" the sealed text is split after 20 characters by
  // CRLF and ends in LF, yet it must still decode, so line breaks in the body are dropped before
  // decoding. "body too large" is 16 MiB plus 4 bytes, a multiple of 4, so it is the size limit
  // (c13) that refuses it, not the length rule.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const auto wResultado = Resolver_Configuracao(
        Lista({QStringLiteral("cf_Tipo_BD=8"), QStringLiteral("cf_Config_HTTP=") + wCaso.wEndereco}), Cifra(),
        [&](const QString &) { return wCaso.wResposta; });
    // Streaming wErro shows the actual message when the outcome differs from the case.
    EXPECT_EQ(wResultado.Ok(), wCaso.wOk) << wResultado.wErro.toStdString();
    if (wCaso.wOk) {
      EXPECT_EQ(*wResultado, wDestino_Final);
    } else {
      EXPECT_TRUE(wResultado.wErro.startsWith(wCaso.wInicio)) << wResultado.wErro.toStdString();
    }
  }
  // Six characters or fewer: not fetched.
  const auto wCurto = Resolver_Configuracao(
      Lista({QStringLiteral("cf_Tipo_BD=8"), QStringLiteral("cf_Config_HTTP=http:/")}), Cifra(), Sem_Rede);
  // "http:/" is six characters, so it is not fetched. Sem_Rede would fail the test otherwise, and
  // the resolution still reports success.
  EXPECT_TRUE(wCurto.Ok());
}

TEST(Resolucao, FileRules) {
  QTemporaryDir wPasta;
  // QTemporaryDir removes the folder and the file when the test ends.
  const QString wArquivo = QDir(wPasta.path()).filePath(QStringLiteral("remoto.ZXF"));
  const QString wSelado = Selar(wDestino_Final);
  // Each call reopens the file WriteOnly, which truncates it, so every write replaces the previous
  // content. The QFile closes at the end of the lambda, flushing the bytes before
  // Resolver_Configuracao reads them. An ASSERT here returns from the lambda only, not from the
  // test.
  auto Escrever = [&](const QByteArray &wConteudo) {
    QFile wSaida(wArquivo);
    ASSERT_TRUE(wSaida.open(QIODevice::WriteOnly));
    wSaida.write(wConteudo);
  };
  const TLista_Parametros wEdicao =
      Lista({QStringLiteral("cf_Tipo_BD=10"), QStringLiteral("cf_Config_Disk=") + wArquivo});
  // The sealed text is broken after 30 characters with CRLF and ends in CRLF. The file source,
  // like the address, must read across those line breaks.
  Escrever((wSelado.left(30) + QStringLiteral("\r\n") + wSelado.mid(30) + QStringLiteral("\r\n")).toLatin1());
  auto wResultado = Resolver_Configuracao(wEdicao, Cifra(), Sem_Rede);
  ASSERT_TRUE(wResultado.Ok()) << wResultado.wErro.toStdString();
  EXPECT_EQ(*wResultado, wDestino_Final);

  // Text that is not base64 gives the file's decode message, c16, followed by the decoder's
  // detail.
  Escrever("isto nao e base64");
  wResultado = Resolver_Configuracao(wEdicao, Cifra(), Sem_Rede);
  ASSERT_FALSE(wResultado.Ok());
  EXPECT_TRUE(wResultado.wErro.startsWith(
      QStringLiteral("Ocorreu o erro abaixo durante a decodificação dos parâmetros de acesso (c16):\r\n")));

  // Valid cipher text with a different six-character start gives the file's "not a valid file"
  // message, c17. It is compared whole because that message has no detail after it.
  Escrever(Cifrar(QStringLiteral("OUTRA!x=y")).toLatin1());
  wResultado = Resolver_Configuracao(wEdicao, Cifra(), Sem_Rede);
  ASSERT_FALSE(wResultado.Ok());
  EXPECT_EQ(wResultado.wErro,
            QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c17)."));

  // A file that does not exist: the stored settings stay in force.
  wResultado = Resolver_Configuracao(
      Lista({QStringLiteral("cf_Tipo_BD=10"), QStringLiteral("cf_Config_Disk=") + wArquivo + QStringLiteral(".x")}),
      Cifra(), Sem_Rede);
  // A file that cannot be found is not an error: the edited settings are returned as they are, so
  // cf_Tipo_BD is still 10.
  ASSERT_TRUE(wResultado.Ok());
  EXPECT_EQ(Tipo_BD(*wResultado), 10);
}

TEST(Resolucao, RealHttpFetch) {
  // A one-shot HTTP server on loopback answering with the sealed settings.
  QTcpServer wServidor;
  // Port 0 lets the system choose a free port, which serverPort later reports.
  ASSERT_TRUE(wServidor.listen(QHostAddress::LocalHost, 0));
  const QByteArray wCorpo = Selar(wDestino_Final).toLatin1() + "\r\n";
  // The handlers run on this thread, so the server can only answer while the fetch lets the event
  // loop run.
  QObject::connect(&wServidor, &QTcpServer::newConnection, [&] {
    QTcpSocket *wSocket = wServidor.nextPendingConnection();
    // Whatever arrives is read and discarded, and one fixed response with an exact Content-Length
    // is written. If a request came in over several reads, the handler would answer more than
    // once.
    QObject::connect(wSocket, &QTcpSocket::readyRead, [wSocket, wCorpo] {
      wSocket->readAll();
      wSocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(wCorpo.size()) + "\r\n\r\n" + wCorpo);
      // disconnectFromHost closes only after pending data has been written, which matches the
      // "Connection: close" header.
      wSocket->disconnectFromHost();
    });
  });
  const QString wEndereco = QStringLiteral("http://127.0.0.1:%1/config.txt").arg(wServidor.serverPort());
  // The real fetcher with a 10000 ms limit takes the place of the stub, so this case goes through
  // the actual HTTP path, including the body's trailing CRLF.
  const auto wResultado =
      Resolver_Configuracao(Lista({QStringLiteral("cf_Tipo_BD=8"), QStringLiteral("cf_Config_HTTP=") + wEndereco}),
                            Cifra(), [](const QString &wUrl) { return Buscar_HTTP(wUrl, 10000); });
  ASSERT_TRUE(wResultado.Ok()) << wResultado.wErro.toStdString();
  EXPECT_EQ(*wResultado, wDestino_Final);

  // Nobody listening: the request's failure.
  wServidor.close();
  // With the server closed, the loopback port refuses the connection and Buscar_HTTP reports a
  // failure instead of hanging until its limit.
  EXPECT_FALSE(Buscar_HTTP(wEndereco, 5000).Ok());
  // A non-HTTP scheme also comes back as a failed result.
  EXPECT_FALSE(Buscar_HTTP(QStringLiteral("ftp://127.0.0.1/x"), 5000).Ok());
}

// https: the server's certificate is verified. A self-signed one is refused until it is trusted.
TEST(Resolucao, HttpsVerifiesTheCertificate) {
  QTemporaryDir wPasta;
  const QString wChave = wPasta.filePath(QStringLiteral("chave.pem"));
  const QString wCertificado = wPasta.filePath(QStringLiteral("cert.pem"));
  QByteArray wSaida;
  // openssl makes a one-day self-signed P-256 certificate whose name and IP subject alternative
  // name are 127.0.0.1. The host check would therefore pass, and trust is the only reason left for
  // a refusal. The tool's output is printed if it exits non-zero.
  ASSERT_EQ(teste::Executar(QStringLiteral("openssl"),
                            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", wChave, "-out", wCertificado, "-days", "1", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1"},
                            &wSaida),
            0)
      << wSaida.toStdString();
  QFile wArquivo_Chave(wChave), wArquivo_Certificado(wCertificado);
  ASSERT_TRUE(wArquivo_Chave.open(QIODevice::ReadOnly) && wArquivo_Certificado.open(QIODevice::ReadOnly));
  const QSslCertificate wCert(wArquivo_Certificado.readAll(), QSsl::Pem);
  QSslConfiguration wTLS = QSslConfiguration::defaultConfiguration();
  wTLS.setLocalCertificate(wCert);
  // The key is read as QSsl::Ec because the certificate was generated with -newkey ec.
  wTLS.setPrivateKey(QSslKey(wArquivo_Chave.readAll(), QSsl::Ec, QSsl::Pem));
  QSslServer wServidor;
  wServidor.setSslConfiguration(wTLS);
  ASSERT_TRUE(wServidor.listen(QHostAddress::LocalHost, 0));
  const QByteArray wCorpo = Selar(wDestino_Final).toLatin1();
  // The handler waits for pendingConnectionAvailable, so nextPendingConnection has a queued socket
  // to return. It then answers once, as the plain HTTP server above does.
  QObject::connect(&wServidor, &QTcpServer::pendingConnectionAvailable, [&] {
    QTcpSocket *wSocket = wServidor.nextPendingConnection();
    QObject::connect(wSocket, &QTcpSocket::readyRead, [wSocket, wCorpo] {
      wSocket->readAll();
      wSocket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(wCorpo.size()) +
                     "\r\n\r\n" + wCorpo);
      wSocket->disconnectFromHost();
    });
  });
  // The URL uses https and the port chosen by the system.
  const TLista_Parametros wEdicao =
      Lista({QStringLiteral("cf_Tipo_BD=8"),
             QStringLiteral("cf_Config_HTTP=https://127.0.0.1:%1/config.txt").arg(wServidor.serverPort())});
  auto Buscar = [](const QString &wUrl) { return Buscar_HTTP(wUrl, 10000); };

  // With the default trust store the self-signed certificate is refused. The refusal surfaces as
  // the request failure, c12, with the TLS detail after it.
  const auto wRecusado = Resolver_Configuracao(wEdicao, Cifra(), Buscar);
  ASSERT_FALSE(wRecusado.Ok());
  EXPECT_TRUE(wRecusado.wErro.startsWith(QStringLiteral(
      "Ocorreu o erro abaixo durante conexão ao servidor para obter as configurações de acesso (c12):\r\n")))
      << wRecusado.wErro.toStdString();

  // The same server once its certificate is among the trusted ones.
  const QSslConfiguration wPadrao = QSslConfiguration::defaultConfiguration();
  // A copy of the process default configuration that also trusts this certificate as a CA.
  QSslConfiguration wConfiante = wPadrao;
  wConfiante.addCaCertificate(wCert);
  // The process-wide default is replaced only for the next resolution.
  QSslConfiguration::setDefaultConfiguration(wConfiante);
  const auto wAceito = Resolver_Configuracao(wEdicao, Cifra(), Buscar);
  // The default is restored before the assertions, so a failing ASSERT cannot leave later tests
  // trusting this certificate.
  QSslConfiguration::setDefaultConfiguration(wPadrao);
  ASSERT_TRUE(wAceito.Ok()) << wAceito.wErro.toStdString();
  EXPECT_EQ(*wAceito, wDestino_Final);
}

TEST(Bancos, ListOfDatabases) {
  // wAnterior is the remembered selection passed in, wEntradas and wSelecionado the expected list
  // and index, and wTestes whether test mode is expected.
  struct TCaso {
    const char *wNome;
    QStringList wLinhas;
    int wAnterior;
    QStringList wEntradas;
    int wSelecionado;
    bool wTestes;
  } wCasos[] = {
      {"no settings", {}, -1, {QStringLiteral("Banco de teste")}, 0, true},
      {"choice 0", {QStringLiteral("cf_Tipo_BD=0")}, 3, {QStringLiteral("Banco de teste")}, 0, true},
      {"trimmed, empty dropped", {QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("CF_BANCOS= vendas , ,\"rh 2\",estoque,")}, 1,
       {QStringLiteral("vendas"), QStringLiteral("rh 2"), QStringLiteral("estoque")}, 1, false},
      {"remembered beyond the list", {QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Bancos=a,b")}, 5,
       {QStringLiteral("a"), QStringLiteral("b")}, -1, false},
      {"no databases key", {QStringLiteral("cf_Tipo_BD=6")}, 0, {}, -1, false},
      {"unresolved choice 9 is not test mode", {QStringLiteral("cf_Tipo_BD=9")}, 0, {}, -1, false},
  };
  // Read across the cases: no settings or choice 0 give the single test entry, selected at 0
  // whatever was remembered. The key is found even as CF_BANCOS. Entries are trimmed, blanks
  // dropped and quotes removed. A remembered index past the end becomes -1, and choice 9 left
  // unresolved is not test mode.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const TBancos wBancos = Monta_Bancos(Lista(wCaso.wLinhas), wCaso.wAnterior);
    EXPECT_EQ(wBancos.wEntradas, wCaso.wEntradas);
    EXPECT_EQ(wBancos.wSelecionado, wCaso.wSelecionado);
    EXPECT_EQ(wBancos.wModo_Testes, wCaso.wTestes);
  }
}

// The checks run in a fixed order. Each case fails exactly one and satisfies every earlier one.
// "c02" has cf_Servidor present but empty, so c01 tests whether the key is there, not its value.
TEST(Conectar, ChecksInOrder) {
  const QStringList wDois = {QStringLiteral("vendas"), QStringLiteral("rh")};
  struct TCaso {
    const char *wNome;
    QStringList wLinhas;
    QString wUsuario, wSenha;
    QStringList wBancos;
    int wSelecionado;
    QString wErro;
  } wCasos[] = {
      {"c01 no server key", {QStringLiteral("cf_Tipo_BD=5")}, QStringLiteral("u"), QStringLiteral("p"), wDois, 0,
       QStringLiteral("Ainda não foi cadastrado o endereço do servidor (c01)")},
      {"c02 no databases", {QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Servidor=")}, QStringLiteral("u"),
       QStringLiteral("p"), {}, -1,
       QStringLiteral("Ainda não foram cadastrados os nomes dos bancos de dados que podem ser acessados por essa aplicação (c02)")},
      {"c03 blank name", {QStringLiteral("cf_Tipo_BD=6"), QStringLiteral("cf_Servidor=x")}, QStringLiteral("  "),
       QStringLiteral("p"), wDois, 0, QStringLiteral("Você precisa informar um nome de usuário para a conexão (c03)")},
      {"c04 blank password", {QStringLiteral("cf_Tipo_BD=6"), QStringLiteral("cf_Servidor=x")}, QStringLiteral("u"),
       QStringLiteral(" "), wDois, 0, QStringLiteral("Você precisa informar a senha do usuário (c04)")},
      {"c05 two and none", {QStringLiteral("cf_Tipo_BD=2"), QStringLiteral("cf_Servidor=x")}, QStringLiteral("u"),
       QStringLiteral("p"), wDois, -1, QStringLiteral("Você precisa informar qual banco de dados deseja acessar (c05)")},
      {"schema that is no identifier", {QStringLiteral("cf_Tipo_BD=5"), QStringLiteral("cf_Servidor=x")},
       QStringLiteral("u"), QStringLiteral("p"), {QStringLiteral("x; drop table y")}, 0, QStringLiteral("(c19)")},
  };
  // Every case must fail, with the error equal to the expected text or ending with it. The schema
  // case checks only the "(c19)" ending because its message starts with text of its own.
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const auto wResultado =
        Preparar_Conexao(Lista(wCaso.wLinhas), wCaso.wUsuario, wCaso.wSenha, wCaso.wBancos, wCaso.wSelecionado);
    ASSERT_FALSE(wResultado.Ok());
    EXPECT_TRUE(wResultado.wErro == wCaso.wErro || wResultado.wErro.endsWith(wCaso.wErro))
        << wResultado.wErro.toStdString();
  }
}

// No settings, choice 0, the unresolved choice 9 and a non-number all lead to the test database.
// It needs no user, no password and no selection, and the -1 passed in still comes back as index
// 0.
TEST(Conectar, TestDatabaseNeedsNothing) {
  for (const QStringList &wLinhas : {QStringList{}, QStringList{QStringLiteral("cf_Tipo_BD=0")},
                                     QStringList{QStringLiteral("cf_Tipo_BD=9")}, QStringList{QStringLiteral("cf_Tipo_BD=abc")}}) {
    const auto wResultado = Preparar_Conexao(Lista(wLinhas), QString(), QString(), {QStringLiteral("Banco de teste")}, -1);
    ASSERT_TRUE(wResultado.Ok()) << wResultado.wErro.toStdString();
    EXPECT_EQ(wResultado->wBackend, TBackend::Testes);
    EXPECT_EQ(wResultado->wSchema, QStringLiteral("KZ4"));
    EXPECT_EQ(wResultado->wBanco_Selecionado, 0);
  }
}

TEST(Conectar, DirectConnectionSettings) {
  // cf_Porta is put first on purpose, and server, user and password carry blanks, to show that
  // position does not matter and values are trimmed.
  const QStringList wBase = {QStringLiteral("cf_Porta=5433"), QStringLiteral("cf_Tipo_BD=5"),
                             QStringLiteral("cf_Servidor= db.local "), QStringLiteral("cf_Usuario= app "),
                             QStringLiteral("cf_Senha= s3 ")};
  // Empty default schema: the database is the chosen entry.
  auto wResultado = Preparar_Conexao(Lista(wBase), QStringLiteral("u"), QStringLiteral("p"),
                                     {QStringLiteral(" vendas ")}, -1);
  ASSERT_TRUE(wResultado.Ok()) << wResultado.wErro.toStdString();
  // The connection user and password come from cf_Usuario and cf_Senha, not from the "u" and "p"
  // typed at login.
  EXPECT_EQ(wResultado->wBackend, TBackend::Direta);
  EXPECT_EQ(wResultado->wProvedor, QStringLiteral("PostgreSQL"));
  EXPECT_EQ(wResultado->wServidor, QStringLiteral("db.local"));
  EXPECT_EQ(wResultado->wUsuario, QStringLiteral("app"));
  EXPECT_EQ(wResultado->wSenha, QStringLiteral("s3"));
  EXPECT_EQ(wResultado->wPorta, 5433);  // the first line is read like any other
  // With nothing selected and a single entry, that entry, trimmed, is used as the database.
  EXPECT_EQ(wResultado->wDatabase, QStringLiteral("vendas"));
  EXPECT_EQ(wResultado->wSchema, QStringLiteral("vendas"));
  // Without cf_Configuracoes the options hold the default protocol version alone.
  EXPECT_EQ(wResultado->wOpcoes, QStringList{QStringLiteral("ProtocolVersion=pv30")});

  // A default schema: the database is it, the options carry SCHEMA= the chosen entry; an own
  // ProtocolVersion stays as it is.
  wResultado = Preparar_Conexao(
      Lista(wBase + QStringList{QStringLiteral("cf_Schema=empresa"),
                                QStringLiteral("cf_Configuracoes=ProtocolVersion=pv20,UseUnicode=True")}),
      QStringLiteral("u"), QStringLiteral("p"), {QStringLiteral("vendas")}, 0);
  ASSERT_TRUE(wResultado.Ok());
  // The database becomes the default schema, and the chosen entry moves into the options as
  // SCHEMA=vendas.
  EXPECT_EQ(wResultado->wDatabase, QStringLiteral("empresa"));
  // cf_Configuracoes is split at commas and kept in order. Its own ProtocolVersion replaces the
  // default, and SCHEMA= is appended last.
  EXPECT_EQ(wResultado->wOpcoes, (QStringList{QStringLiteral("ProtocolVersion=pv20"), QStringLiteral("UseUnicode=True"),
                                              QStringLiteral("SCHEMA=vendas")}));
}

TEST(Conectar, TimeoutAndRemoteAddress) {
  struct TCaso {
    QString wTimeout;  // null: absent
    int wEsperado;
  } wCasos[] = {{QString(), 30000}, {QStringLiteral("45"), 45000}, {QStringLiteral("0"), 0}, {QStringLiteral("x"), 30000}};
  // Absent and non-numeric values give 30000. Otherwise the setting is taken as seconds: "45"
  // gives 45000 ms, and "0" stays 0.
  for (const TCaso &wCaso : wCasos) {
    QStringList wLinhas = {QStringLiteral("cf_Tipo_BD=6"), QStringLiteral("cf_Servidor=https://srv:8443/db")};
    if (!wCaso.wTimeout.isNull()) wLinhas << QStringLiteral("cf_Timeout=") + wCaso.wTimeout;
    const auto wResultado = Preparar_Conexao(Lista(wLinhas), QStringLiteral("u"), QStringLiteral("p"),
                                             {QStringLiteral("vendas")}, 0);
    ASSERT_TRUE(wResultado.Ok());
    EXPECT_EQ(wResultado->wTimeout_ms, wCaso.wEsperado);
    // For a remote server the chosen database is joined to the address with one slash.
    EXPECT_EQ(wResultado->wServidor, QStringLiteral("https://srv:8443/db/vendas"));
    // Choice 6 is the remote backend without wModo_Corvantine.
    EXPECT_EQ(wResultado->wBackend, TBackend::Remota);
    EXPECT_FALSE(wResultado->wModo_Corvantine);
  }
  const auto wBarra = Preparar_Conexao(Lista({QStringLiteral("cf_Tipo_BD=1"), QStringLiteral("cf_Servidor=http://h/")}),
                                       QStringLiteral("u"), QStringLiteral("p"), {QStringLiteral("cv")}, 0);
  ASSERT_TRUE(wBarra.Ok());
  EXPECT_EQ(wBarra->wServidor, QStringLiteral("http://h/cv"));
  // Choice 1 turns wModo_Corvantine on.
  EXPECT_TRUE(wBarra->wModo_Corvantine);
}

}  // namespace
