// The protocol's encoding and the client's handling of answers, without the real server: requests
// written and read back, malformed bodies, script splitting, and a canned HTTP peer on loopback.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

#include "remotedb/rdb_Cliente.h"

namespace {

using namespace rdb;

// Every parameter type goes through Gravar_Pedido and back through Ler_Pedido. Edge cases: the
// lowest 64-bit integer, 9007199254740993 (2^53 + 1, which a double cannot hold), a leap day,
// milliseconds, and blobs holding zero and 0xff bytes.
TEST(Protocolo, PedidoEscritoELidoDeVoltaGuardaCadaValor) {
  const QVariantList wValores = {
      QVariant(),
      QVariant(false),
      QVariant(true),
      QVariant(qlonglong(0)),
      QVariant(std::numeric_limits<qlonglong>::min()),
      QVariant(9007199254740993LL),
      QVariant(-0.25),
      QVariant(QString(QLatin1String(""))),
      QVariant(QStringLiteral("ação \"; --")),
      QVariant(QDate(2000, 2, 29)),
      QVariant(QTime(23, 59, 59, 999)),
      QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 5))),
      QVariant(QByteArray("")),
      QVariant(QByteArray("\0\0\xff", 3)),
  };
  const TPedido wPedido{TOperacao::Executar, QStringLiteral("INSERT INTO t VALUES (?)"), wValores, {}, {}};
  const auto wLido = Ler_Pedido(Gravar_Pedido(wPedido));
  ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
  EXPECT_EQ(wLido.wValor->wOperacao, TOperacao::Executar);
  EXPECT_EQ(wLido.wValor->wSQL, wPedido.wSQL);
  ASSERT_EQ(wLido.wValor->wParametros.size(), wValores.size());
  for (qsizetype i = 0; i < wValores.size(); ++i) {
    SCOPED_TRACE(i);
    const QVariant &wEsperado = wValores.at(i);
    const QVariant &wObtido = wLido.wValor->wParametros.at(i);
    // The protocol type must survive for every value, null included.
    EXPECT_EQ(Tipo_De_Variante(wObtido), Tipo_De_Variante(wEsperado));
    // Integers are compared by value, so the test does not depend on which integer metatype comes
    // back.
    if (Tipo_De_Variante(wEsperado) == TTipo::Inteiro) {
      EXPECT_EQ(wObtido.toLongLong(), wEsperado.toLongLong());
    } else if (Tipo_De_Variante(wEsperado) != TTipo::Nulo) {
      EXPECT_EQ(wObtido, wEsperado);
    }
  }
  // Empty texts and blobs stay values, not NULL.
  EXPECT_FALSE(wLido.wValor->wParametros.at(7).toString().isNull());
  EXPECT_FALSE(wLido.wValor->wParametros.at(12).toByteArray().isNull());
}

// A session's token goes with every kind of request and comes back from the opening's answer; a
// request without one is written as before sessions.
TEST(Protocolo, SessaoVaiEmCadaPedidoEVoltaNaResposta) {
  const QString t(64, u'f');
  // Every operation that can run inside a session. TOperacao::Sessao, the one that opens a
  // session, is tried on its own below.
  for (const TOperacao o : {TOperacao::Abrir, TOperacao::Executar, TOperacao::Tabelas, TOperacao::Script,
                            TOperacao::Fechar_Sessao, TOperacao::Cancelar}) {
    SCOPED_TRACE(int(o));
    const auto wLido = Ler_Pedido(Gravar_Pedido(TPedido{o, QStringLiteral("SELECT 1"), {}, {}, t}));
    ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
    EXPECT_EQ(wLido.wValor->wOperacao, o);
    EXPECT_EQ(wLido.wValor->wSessao, t);
  }
  // With no token the body has no "sessao" key at all.
  EXPECT_FALSE(Gravar_Pedido(TPedido{TOperacao::Abrir, QStringLiteral("SELECT 1"), {}, {}, {}}).contains("sessao"));
  const auto wAbertura = Ler_Pedido(Gravar_Pedido(TPedido{TOperacao::Sessao, {}, {}, {}, {}}));
  ASSERT_TRUE(wAbertura.Ok()) << wAbertura.wErro.toStdString();
  EXPECT_EQ(wAbertura.wValor->wOperacao, TOperacao::Sessao);
  // Gravar_Sessao writes the server's answer to an opening, and Ler_Sessao takes the token back
  // out.
  const auto wToken = Ler_Sessao(Gravar_Sessao(t.toLatin1(), 600));
  ASSERT_TRUE(wToken.Ok()) << wToken.wErro.toStdString();
  EXPECT_EQ(*wToken.wValor, t);
  // The answer that closes a session carries no token, and neither does one whose "sessao" is a
  // number, so Ler_Sessao fails on both.
  EXPECT_FALSE(Ler_Sessao(Gravar_Sessao_Fechada()).Ok());
  EXPECT_FALSE(Ler_Sessao(R"({"versao":1,"sessao":5})").Ok());
}

TEST(Protocolo, PedidoMalFormadoDaUmErroClaro) {
  struct TCaso {
    const char *wNome;
    QByteArray wCorpo;
  };
  // Each body breaks one rule: shape, version, operation, SQL, parameter list, parameter object,
  // type name, value kind or range. There is also a date that does not exist (2023 is not a leap
  // year) and an integer given as text that overflows 64 bits.
  const TCaso wCasos[] = {
      {"vazio", ""},
      {"não é JSON", "versao=1"},
      {"JSON cortado", R"({"versao":1,"operacao":"abrir","sql":"SELECT 1")"},
      {"lista em vez de objeto", "[]"},
      {"sem versão", R"({"operacao":"abrir","sql":"SELECT 1"})"},
      {"versão futura", R"({"versao":2,"operacao":"abrir","sql":"SELECT 1"})"},
      {"operação desconhecida", R"({"versao":1,"operacao":"apagar","sql":"x"})"},
      {"sem SQL", R"({"versao":1,"operacao":"executar"})"},
      {"SQL que não é texto", R"({"versao":1,"operacao":"executar","sql":5})"},
      {"parâmetros que não são lista", R"({"versao":1,"operacao":"abrir","sql":"x","parametros":{}})"},
      {"parâmetro bruto", R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[5]})"},
      {"tipo desconhecido", R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"uuid","valor":"a"}]})"},
      {"valor ausente", R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"inteiro"}]})"},
      {"inteiro fracionário",
       R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"inteiro","valor":1.5}]})"},
      {"inteiro grande demais",
       R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"inteiro","valor":"99999999999999999999"}]})"},
      {"Base64 inválido", R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"blob","valor":"@@@"}]})"},
      {"data inválida",
       R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"data","valor":"2023-02-29"}]})"},
      {"booleano como texto",
       R"({"versao":1,"operacao":"abrir","sql":"x","parametros":[{"tipo":"booleano","valor":"false"}]})"},
      {"esquema que não é texto", R"({"versao":1,"operacao":"tabelas","esquema":[1]})"},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const auto wLido = Ler_Pedido(wCaso.wCorpo);
    EXPECT_FALSE(wLido.Ok());
    // Every failure must carry a non-empty message.
    EXPECT_FALSE(wLido.wErro.isEmpty());
  }
}

// Separar_Comandos splits at semicolons outside quotes, brackets, backticks and comments, trims
// each command and drops empty ones.
TEST(Protocolo, ScriptSeparadoNosPontoEVirgulaForaDeAspasEComentarios) {
  struct TCaso {
    const char *wNome;
    QString wTexto;
    QStringList wComandos;
  };
  // A line comment ends at the newline, so the following ";" splits there. An unclosed quote or
  // comment keeps the rest of the text as one command.
  const TCaso wCasos[] = {
      {"dois comandos",
       QStringLiteral("CREATE TABLE a (x INT);\nCREATE TABLE b (y INT);\n"),
       {QStringLiteral("CREATE TABLE a (x INT)"), QStringLiteral("CREATE TABLE b (y INT)")}},
      {"sem ponto e vírgula final", QStringLiteral("SELECT 1"), {QStringLiteral("SELECT 1")}},
      {"vazios descartados", QStringLiteral(";; \n ;SELECT 1;;"), {QStringLiteral("SELECT 1")}},
      {"aspas simples com aspas dobradas",
       QStringLiteral("INSERT INTO a VALUES ('it''s; ok');SELECT 2"),
       {QStringLiteral("INSERT INTO a VALUES ('it''s; ok')"), QStringLiteral("SELECT 2")}},
      {"identificadores entre aspas e colchetes",
       QStringLiteral("SELECT \"a;b\", [c;d], `e;f` FROM t"),
       {QStringLiteral("SELECT \"a;b\", [c;d], `e;f` FROM t")}},
      {"comentário de linha",
       QStringLiteral("SELECT 1 -- x; y\n;SELECT 2"),
       {QStringLiteral("SELECT 1 -- x; y"), QStringLiteral("SELECT 2")}},
      {"comentário de bloco",
       QStringLiteral("SELECT /* ; */ 1;SELECT 2"),
       {QStringLiteral("SELECT /* ; */ 1"), QStringLiteral("SELECT 2")}},
      {"aspas sem fim", QStringLiteral("SELECT 'a;b"), {QStringLiteral("SELECT 'a;b")}},
      {"comentário sem fim", QStringLiteral("SELECT 1 /* ;"), {QStringLiteral("SELECT 1 /* ;")}},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    EXPECT_EQ(Separar_Comandos(wCaso.wTexto), wCaso.wComandos);
  }
}

TEST(Protocolo, ConjuntoComCelulaDeOutroTipoEValoresNulos) {
  TConjunto wConjunto;
  wConjunto.wCampos = {TCampo{QStringLiteral("n"), TTipo::Inteiro, QStringLiteral("INTEGER"), -1, -1, -1},
                       TCampo{QStringLiteral("t"), TTipo::Texto, QStringLiteral("NVARCHAR(30)"), 30, -1, -1}};
  // The second row puts text in the integer column and a typed null in the text column.
  wConjunto.wLinhas = {{QVariant(qlonglong(7)), QVariant(QStringLiteral("a"))},
                       {QVariant(QStringLiteral("não é número")), Nulo_Do_Tipo(TTipo::Texto)}};
  const auto wLido = Ler_Conjunto(Gravar_Conjunto(wConjunto));
  ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
  EXPECT_EQ(wLido.wValor->wCampos, wConjunto.wCampos);
  ASSERT_EQ(wLido.wValor->wLinhas.size(), 2);
  EXPECT_EQ(wLido.wValor->wLinhas.at(0).at(0).toLongLong(), 7);
  // The mismatched cell comes back as the text it was, without conversion or rejection.
  EXPECT_EQ(wLido.wValor->wLinhas.at(1).at(0), QVariant(QStringLiteral("não é número")));
  EXPECT_TRUE(wLido.wValor->wLinhas.at(1).at(1).isNull());
  // The null keeps its QString metatype, so the column type survives even in an empty cell.
  EXPECT_EQ(wLido.wValor->wLinhas.at(1).at(1).metaType(), QMetaType::fromType<QString>());

  // A row with two cells for one field is refused.
  const auto wErrado = Ler_Conjunto(R"({"versao":1,"campos":[{"nome":"a","tipo":"inteiro"}],"linhas":[[1,2]]})");
  EXPECT_FALSE(wErrado.Ok());
  // An error body read as a result set gives the server's own text as the error.
  const auto wDo_Servidor = Ler_Conjunto(Gravar_Erro(QStringLiteral("tabela X não existe")));
  EXPECT_EQ(wDo_Servidor.wErro, QStringLiteral("tabela X não existe"));
}

// A loopback peer that answers every request with fixed bytes (or never answers).
class TPar_Enlatado {
 public:
  // Listens on a free loopback port chosen by the system. Each time data arrives it drains it and
  // writes the fixed answer. An empty answer means the peer never replies.
  explicit TPar_Enlatado(QByteArray wResposta) : wResposta_(std::move(wResposta)) {
    wServidor.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&wServidor, &QTcpServer::newConnection, [this]() {
      // Accepted sockets are children of the QTcpServer, so they are destroyed with this object.
      QTcpSocket *wSocket = wServidor.nextPendingConnection();
      QObject::connect(wSocket, &QTcpSocket::readyRead, wSocket, [this, wSocket]() {
        wSocket->readAll();
        if (!wResposta_.isEmpty()) wSocket->write(wResposta_);
      });
    });
  }
  // Points the client at this peer's port, with fixed credentials and a timeout of wTimeout_ms
  // milliseconds.
  TConfiguracao_Cliente Configuracao(int wTimeout_ms = 5000) const {
    TConfiguracao_Cliente wConfig;
    wConfig.wEndereco = QUrl(QStringLiteral("http://127.0.0.1:%1/KZ4").arg(wServidor.serverPort()));
    wConfig.wUsuario = QStringLiteral("u");
    wConfig.wSenha = QStringLiteral("s");
    wConfig.wTimeout_ms = wTimeout_ms;
    return wConfig;
  }

 private:
  QTcpServer wServidor;
  QByteArray wResposta_;
};

// Builds a complete response with a Content-Length equal to the body's size. For example,
// Http(503, "") sends "Content-Length: 0" and no body.
QByteArray Http(int wStatus, const QByteArray &wCorpo) {
  return "HTTP/1.1 " + QByteArray::number(wStatus) +
         " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(wCorpo.size()) + "\r\n\r\n" +
         wCorpo;
}

// The "tabelas" answer names the served system; a server that does not, or names one unknown here,
// reads as Desconhecido, and the names still come through.
TEST(Protocolo, ListaDeTabelasNomeiaOSistemaServido) {
  struct TCaso {
    const char *wNome;
    QByteArray wCorpo;
    TSistema wSistema;
  };
  const TCaso wCasos[] = {
      {"sqlite", Gravar_Tabelas({QStringLiteral("A")}, TSistema::SQLite), TSistema::SQLite},
      {"postgresql", Gravar_Tabelas({QStringLiteral("A")}, TSistema::PostgreSQL), TSistema::PostgreSQL},
      {"mysql", Gravar_Tabelas({QStringLiteral("A")}, TSistema::MySQL), TSistema::MySQL},
      {"sem sistema", Gravar_Tabelas({QStringLiteral("A")}), TSistema::Desconhecido},
      {"sistema desconhecido", R"({"versao":1,"tabelas":["A"],"sistema":"oracle"})", TSistema::Desconhecido},
      {"sistema que não é texto", R"({"versao":1,"tabelas":["A"],"sistema":3})", TSistema::Desconhecido},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const auto wLista = Ler_Lista_Tabelas(wCaso.wCorpo);
    ASSERT_TRUE(wLista.Ok()) << wLista.wErro.toStdString();
    EXPECT_EQ(wLista.wValor->wSistema, wCaso.wSistema);
    EXPECT_EQ(wLista.wValor->wTabelas, QStringList({QStringLiteral("A")}));
    // Ler_Tabelas gives the same names without the system.
    EXPECT_EQ(Ler_Tabelas(wCaso.wCorpo).wValor, QStringList({QStringLiteral("A")}));
  }
  // The system is written in lowercase, and left out entirely when not given.
  EXPECT_TRUE(Gravar_Tabelas({}, TSistema::PostgreSQL).contains("\"sistema\":\"postgresql\""));
  EXPECT_FALSE(Gravar_Tabelas({}).contains("sistema"));
  // A body without "tabelas" is an error even when it names a system.
  EXPECT_FALSE(Ler_Lista_Tabelas(R"({"versao":1,"sistema":"sqlite"})").Ok());
}

TEST(Cliente, RespostasRuinsViramErrosComTexto) {
  struct TCaso {
    const char *wNome;
    QByteArray wResposta;
    int wStatus;
    const char *wTrecho;
  };
  // Each bad answer must fail with the HTTP status in wCodigo and a message containing the given
  // fragment. An error without a body still names its status, "503".
  const TCaso wCasos[] = {
      {"corpo que não é JSON", Http(200, "<html>"), 200, "Resposta inválida"},
      {"versão diferente", Http(200, R"({"versao":9,"linhas_afetadas":1})"), 200, "Versão do protocolo"},
      {"erro do servidor com texto", Http(422, Gravar_Erro(QStringLiteral("sem tabela"))), 422, "sem tabela"},
      {"erro sem corpo", Http(503, ""), 503, "503"},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TPar_Enlatado wPar(wCaso.wResposta);
    TCliente wCliente(wPar.Configuracao());
    const auto wR = wCliente.Executar(QStringLiteral("DELETE FROM t"));
    EXPECT_FALSE(wR.Ok());
    EXPECT_EQ(wR.wCodigo, wCaso.wStatus);
    EXPECT_TRUE(wR.wErro.contains(QString::fromUtf8(wCaso.wTrecho))) << wR.wErro.toStdString();
  }
}

// Opening a session: a server of before sessions refuses the operation as unknown (400), and the
// client goes on without one; a refusal for another reason is an error with the server's text.
TEST(Cliente, AberturaDeSessaoSemSuporteLimiteEToken) {
  const QString t(64, u'0');
  struct TCaso {
    const char *wNome;
    QByteArray wResposta;
    bool wOk;
    QString wToken;
    int wStatus;
  };
  // A 400 about the unknown "sessao" operation counts as success with an empty token. A 200
  // without a token fails, with code 200.
  const TCaso wCasos[] = {
      {"servidor de antes das sessões",
       Http(400, Gravar_Erro(QStringLiteral("Operação desconhecida: \"sessao\""))),
       true,
       {},
       400},
      {"limite de sessões",
       Http(503, Gravar_Erro(QStringLiteral("O servidor remoto já tem 8 sessões abertas"))),
       false,
       {},
       503},
      {"sem credenciais",
       Http(401, Gravar_Erro(QStringLiteral("Usuário ou senha do servidor inválidos"))),
       false,
       {},
       401},
      {"token", Http(200, Gravar_Sessao(t.toLatin1(), 600)), true, t, 200},
      {"resposta sem token", Http(200, R"({"versao":1})"), false, {}, 200},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    TPar_Enlatado wPar(wCaso.wResposta);
    TCliente wCliente(wPar.Configuracao());
    const auto wR = wCliente.Abrir_Sessao();
    EXPECT_EQ(wR.Ok(), wCaso.wOk) << wR.wErro.toStdString();
    if (wR.Ok()) EXPECT_EQ(*wR.wValor, wCaso.wToken);
    if (!wR.Ok()) EXPECT_EQ(wR.wCodigo, wCaso.wStatus);
    // Every refusal carries the server's text, or some message.
    if (!wR.Ok() && wCaso.wStatus != 200) EXPECT_FALSE(wR.wErro.isEmpty());
  }
  // A 404 saying the session ended must be recognised by Sessao_Encerrada on a request sent with a
  // token.
  TPar_Enlatado wEncerrada(Http(404, Gravar_Erro(QStringLiteral("A sessão com o servidor remoto terminou"))));
  TCliente wCliente(wEncerrada.Configuracao());
  const auto wR = wCliente.Abrir(QStringLiteral("SELECT 1"), {}, t);
  EXPECT_TRUE(TCliente::Sessao_Encerrada(wR));
}

TEST(Cliente, TempoEsgotadoEServidorAusente) {
  // A peer that never answers and a timeout of 300 ms: the client must give up with code 0 and
  // "Tempo esgotado".
  TPar_Enlatado wMudo({});
  TCliente wEsperando(wMudo.Configuracao(300));
  const auto wR = wEsperando.Tabelas();
  EXPECT_FALSE(wR.Ok());
  EXPECT_EQ(wR.wCodigo, 0);
  EXPECT_TRUE(wR.wErro.contains(QLatin1String("Tempo esgotado"))) << wR.wErro.toStdString();

  TConfiguracao_Cliente wConfig = wMudo.Configuracao();
  {
    // The server is destroyed at the closing brace, so nothing listens on the port the client then
    // tries.
    QTcpServer wFechado;
    wFechado.listen(QHostAddress::LocalHost, 0);
    wConfig.wEndereco.setPort(wFechado.serverPort());
  }
  TCliente wSem_Servidor(wConfig);
  const auto wRecusado = wSem_Servidor.Tabelas();
  EXPECT_FALSE(wRecusado.Ok());
  EXPECT_EQ(wRecusado.wCodigo, 0);
  EXPECT_FALSE(wRecusado.wErro.isEmpty());

  // A scheme other than http is reported as an invalid server address.
  wConfig.wEndereco = QUrl(QStringLiteral("ftp://127.0.0.1/KZ4"));
  TCliente wEndereco_Errado(wConfig);
  EXPECT_TRUE(wEndereco_Errado.Tabelas().wErro.contains(QStringLiteral("Endereço do servidor inválido")));
}

TEST(Cliente, RespostaAlemDoLimiteERecusada) {
  // 2000 names of 24 characters give a body of over 50 000 bytes, far above the 4096-byte limit
  // set below.
  TPar_Enlatado wPar(Http(200, Gravar_Tabelas(QStringList(2000, QStringLiteral("tabela_com_nome_comprido")))));
  TConfiguracao_Cliente wConfig = wPar.Configuracao();
  wConfig.wLimite_Resposta = 4096;
  TCliente wCliente(wConfig);
  const auto wR = wCliente.Tabelas();
  EXPECT_FALSE(wR.Ok());
  // The refusal's message mentions the limit.
  EXPECT_TRUE(wR.wErro.contains(QLatin1String("limite"))) << wR.wErro.toStdString();
}

}  // namespace
