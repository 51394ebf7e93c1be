// Settings lists, comma form, envelope and the files Quadrivo.ZXF and Quadrivo.USR.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formatos/kv_Parametros_Conexao.h"

namespace {

// A 32-character key for every envelope in this file.
const QString cChave = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

QByteArray Ler(const QString &wCaminho) {
  QFile f(wCaminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper: on a failed open the test goes on and
// then reads whatever the file holds.
void Gravar(const QString &wCaminho, const QByteArray &b) {
  QFile f(wCaminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b);
}

}  // namespace

// Each case runs both ways: Texto_Virgulas must give the text, and Linhas_Virgulas must give the
// same list back. An item is quoted when it holds a blank, quote, comma or control character, or
// when it is a lone empty item, so that "" differs from the empty list. Inner quotes are doubled,
// and '=', '+' and '/' stay bare.
TEST(Parametros_Conexao, CommaFormWriting) {
  const struct {
    const char *wNome;
    QStringList wLinhas;
    QString wTexto;
  } wCasos[] = {
      {"no line", {}, QString()},
      {"one empty line", {QString()}, QStringLiteral("\"\"")},
      {"plain lines", {QStringLiteral("vendas"), QStringLiteral("estoque")}, QStringLiteral("vendas,estoque")},
      {"blank", {QStringLiteral("Banco Um"), QStringLiteral("b")}, QStringLiteral("\"Banco Um\",b")},
      {"quote and comma", {QStringLiteral("a\"b"), QStringLiteral("c,d")}, QStringLiteral("\"a\"\"b\",\"c,d\"")},
      {"control character", {QStringLiteral("a\tb")}, QStringLiteral("\"a\tb\"")},
      {"empty among others", {QStringLiteral("a"), QString()}, QStringLiteral("a,")},
      {"option lines",
       {QStringLiteral("Charset=UTF8"), QStringLiteral("UseUnicode=True")},
       QStringLiteral("Charset=UTF8,UseUnicode=True")},
      {"base64 key", {QStringLiteral("AAECAwQF+/==")}, QStringLiteral("AAECAwQF+/==")},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    EXPECT_EQ(Texto_Virgulas(c.wLinhas), c.wTexto);
    EXPECT_EQ(Linhas_Virgulas(c.wTexto), c.wLinhas);
  }
}

// Reading only, for text not made by Texto_Virgulas: blanks split unquoted items without adding
// empty ones, while each comma does; an unclosed quote runs to the end, a closing quote ends its
// item, CR and LF separate items, and a NUL stops the reading.
TEST(Parametros_Conexao, CommaFormReading) {
  const struct {
    const char *wNome;
    QString wTexto;
    QStringList wLinhas;
  } wCasos[] = {
      {"typed by hand without quotes", QStringLiteral("Banco Um"), {QStringLiteral("Banco"), QStringLiteral("Um")}},
      {"blanks around items", QStringLiteral("  a ,  b  "), {QStringLiteral("a"), QStringLiteral("b")}},
      {"final comma adds an empty item", QStringLiteral("a,b,"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
      {"leading comma", QStringLiteral(",a"), {QString(), QStringLiteral("a")}},
      {"unclosed quote runs to the end", QStringLiteral("\"a,b"), {QStringLiteral("a,b")}},
      {"text after a closing quote", QStringLiteral("\"a\"b"), {QStringLiteral("a"), QStringLiteral("b")}},
      {"line breaks between items", QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {"nul ends the text",
       QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c"),
       {QStringLiteral("a"), QStringLiteral("b")}},
      {"only blanks", QStringLiteral("   "), {}},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    EXPECT_EQ(Linhas_Virgulas(c.wTexto), c.wLinhas);
  }
}

// De_Texto breaks at CRLF, LF and a lone CR, giving 4 lines, and keeps the duplicate key. Valor
// matches keys in any case and returns the first match, "a,b". A line without '=' has an empty but
// present value, a value keeps every '=' after the first, a missing key gives nullopt, and Texto
// writes every line back with CRLF.
TEST(Parametros_Conexao, ListLookupIgnoresCase) {
  const TLista_Parametros l =
      TLista_Parametros::De_Texto(QStringLiteral("cf_Bancos=a,b\r\ncf_BANCOS=segundo\nsem_igual\rcf_Senha=x=y\r\n"));
  EXPECT_EQ(l.Linhas().size(), 4);
  EXPECT_EQ(l.Valor(QStringLiteral("CF_bancos")), QStringLiteral("a,b"));
  EXPECT_EQ(l.Valor(QStringLiteral("sem_igual")), QString());
  EXPECT_EQ(l.Valor(QStringLiteral("cf_Senha")), QStringLiteral("x=y"));
  EXPECT_FALSE(l.Valor(QStringLiteral("cf_Porta")).has_value());
  EXPECT_EQ(l.Texto(), QStringLiteral("cf_Bancos=a,b\r\ncf_BANCOS=segundo\r\nsem_igual\r\ncf_Senha=x=y\r\n"));
}

// Lista_Configuracao writes 15 lines in a fixed order: values as they are, with blanks and the
// password's comma and quotes untouched; list fields in comma form; and the three boxes as S or F.
// Reading the list back must give an equal struct.
TEST(Parametros_Conexao, EditorListWrittenAndShown) {
  TConfiguracao_Conexao c;
  c.wTipo_BD = 5;
  c.wServidor = QStringLiteral(" db.example ");
  c.wPorta = QStringLiteral("5432");
  c.wUsuario = QStringLiteral("quadrivo");
  c.wSenha = QStringLiteral("s3nh@, \"forte\"");
  c.wSchema = QStringLiteral("public");
  c.wBancos = {QStringLiteral("Banco Um"), QStringLiteral("vendas")};
  c.wConfiguracoes = {QStringLiteral("sslmode=require")};
  c.wTimeout = QStringLiteral("30");
  c.wMem_Senha = false;
  const TLista_Parametros l = Lista_Configuracao(c);
  const QStringList wEsperado = {QStringLiteral("cf_Tipo_BD=5"),
                                 QStringLiteral("cf_Servidor= db.example "),
                                 QStringLiteral("cf_Porta=5432"),
                                 QStringLiteral("cf_Usuario=quadrivo"),
                                 QStringLiteral("cf_Senha=s3nh@, \"forte\""),
                                 QStringLiteral("cf_Schema=public"),
                                 QStringLiteral("cf_Bancos=\"Banco Um\",vendas"),
                                 QStringLiteral("cf_Configuracoes=sslmode=require"),
                                 QStringLiteral("cf_Timeout=30"),
                                 QStringLiteral("cf_Mem_Nome=S"),
                                 QStringLiteral("cf_Mem_Senha=F"),
                                 QStringLiteral("cf_Mem_Banco=S"),
                                 QStringLiteral("cf_Config_HTTP="),
                                 QStringLiteral("cf_Config_Disk="),
                                 QStringLiteral("cf_Config_Key=")};
  EXPECT_EQ(l.Linhas(), wEsperado);
  EXPECT_EQ(Configuracao_De_Lista(l), c);

  // Out of range and foreign values fall back to the defaults.
  TLista_Parametros f;
  // A port of 70000 and a timeout of 1000 are read as "0"; the missing Mem_Senha reads as true,
  // and "N" for Mem_Banco as false.
  f.Adicionar(cf::Tipo_BD, QStringLiteral("2"));
  f.Adicionar(cf::Porta, QStringLiteral("70000"));
  f.Adicionar(cf::Timeout, QStringLiteral("1000"));
  f.Adicionar(cf::Mem_Nome, QStringLiteral("s"));
  f.Adicionar(cf::Mem_Banco, QStringLiteral("N"));
  f.Adicionar(cf::Config_HTTP, QStringLiteral("http://x"));
  const TConfiguracao_Conexao g = Configuracao_De_Lista(f);
  EXPECT_EQ(g.wPorta, QStringLiteral("0"));
  EXPECT_EQ(g.wTimeout, QStringLiteral("0"));
  EXPECT_TRUE(g.wMem_Nome);
  EXPECT_TRUE(g.wMem_Senha);
  EXPECT_FALSE(g.wMem_Banco);
  EXPECT_EQ(g.wConfig_HTTP, QString());  // a key of another entry is not shown
  // An empty, non-numeric, negative or 11 type each gives 0.
  for (const char *t : {"", "x", "-1", "11"}) {
    TLista_Parametros e;
    e.Adicionar(cf::Tipo_BD, QString::fromLatin1(t));
    EXPECT_EQ(Configuracao_De_Lista(e).wTipo_BD, 0) << t;
  }
  // The option list has cQuantidade_Tipos_BD entries; entry 9 is the configuration-key type, the
  // one ConfigurationKeyKeepsItsLines sets.
  EXPECT_EQ(Opcoes_Tipo_BD().size(), cQuantidade_Tipos_BD);
  EXPECT_EQ(Opcoes_Tipo_BD()[9], QStringLiteral("Usar chave de configuração"));
}

TEST(Parametros_Conexao, ConfigurationKeyKeepsItsLines) {
  // A key of one Base64 line and a key of two lines both come back whole through
  // Lista_Configuracao and Configuracao_De_Lista.
  for (const QStringList &wChave : {QStringList{QStringLiteral("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=")},
                                    QStringList{QStringLiteral("QUJDREVG"), QStringLiteral("R0hJSktM")}}) {
    TConfiguracao_Conexao c;
    c.wTipo_BD = 9;
    c.wConfig_Key = wChave;
    const TLista_Parametros l = Lista_Configuracao(c);
    if (wChave.size() == 1) {
      EXPECT_EQ(l.Valor(cf::Config_Key), wChave[0]);  // one Base64 line is its own comma form
    }
    EXPECT_EQ(Configuracao_De_Lista(l).wConfig_Key, wChave);
  }
}

TEST(Parametros_Conexao, EnvelopeTagCheck) {
  const TCifra wCifra(cChave);
  TLista_Parametros l;
  l.Adicionar(cf::Tipo_BD, QStringLiteral("0"));
  // Selar_Envelope encrypts cEtiqueta_Envelope followed by the list's text with CRLF ends, and
  // Abrir_Envelope gives back an equal list.
  const auto wSelado = Selar_Envelope(wCifra, l);
  ASSERT_TRUE(wSelado.Ok());
  EXPECT_EQ(*wCifra.Decrypt(*wSelado), cEtiqueta_Envelope + QStringLiteral("cf_Tipo_BD=0\r\n"));
  const auto wAberto = Abrir_Envelope(wCifra, *wSelado);
  ASSERT_TRUE(wAberto.Ok());
  ASSERT_TRUE(wAberto->has_value());
  EXPECT_EQ(**wAberto, l);

  const struct {
    const char *wNome;
    QString wClaro;
  } wIgnorados[] = {
      {"foreign tag", QStringLiteral("XXXXXXcf_Tipo_BD=0\r\n")},
      {"only the tag", cEtiqueta_Envelope},
      {"shorter than the tag", QStringLiteral("QDV")},
      {"empty", QString()},
  };
  // A plain text that is only the tag, is shorter than it, is empty or starts with another tag is
  // no error: the result is Ok with no list, so callers can tell "nothing" from "broken".
  for (const auto &c : wIgnorados) {
    SCOPED_TRACE(c.wNome);
    const auto r = Abrir_Envelope(wCifra, *wCifra.Encrypt(c.wClaro));
    ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
    EXPECT_FALSE(r->has_value());
  }
  // Text that is not Base64 keeps the cipher's own message.
  const auto wQuebrado = Abrir_Envelope(wCifra, QStringLiteral("n\u00e3o \u00e9 base64"));
  EXPECT_EQ(wQuebrado.wErro, QStringLiteral("error : the string is not a base64 string"));
  // Another key must not yield the list: the result is either an error or empty.
  const auto wOutra = Abrir_Envelope(TCifra(QString(32, u'Q')), *wSelado);
  EXPECT_TRUE(!wOutra.Ok() || !wOutra->has_value());
}

TEST(Parametros_Conexao, SettingsAndLoginFiles) {
  QTemporaryDir wPasta;
  const TCifra wCifra(cChave);
  const QString wZxf = QDir(wPasta.path()).filePath(QString::fromLatin1(cArquivo_Configuracao));
  const QString wUsr = QDir(wPasta.path()).filePath(QString::fromLatin1(cArquivo_Login));

  EXPECT_FALSE(Ler_Arquivo_Envelope(wZxf, wCifra)->has_value());  // absent: nothing, no error

  TConfiguracao_Conexao c;
  c.wTipo_BD = 7;
  c.wServidor = QStringLiteral("sql.example");
  const TLista_Parametros l = Lista_Configuracao(c);
  ASSERT_EQ(Gravar_Arquivo_Envelope(wZxf, wCifra, l).wErro, QString());
  // The file is one line of Base64 ended by CRLF, with no UTF-8 byte order mark.
  const QByteArray wConteudo = Ler(wZxf);
  EXPECT_TRUE(wConteudo.endsWith("\r\n"));
  EXPECT_EQ(wConteudo.count('\n'), 1);
  EXPECT_FALSE(wConteudo.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(**Ler_Arquivo_Envelope(wZxf, wCifra), l);

  // Base64 wrapped over lines still opens.
  QByteArray wQuebrado;
  // Rewraps the Base64 at 64 characters per CRLF line; Ler_Arquivo_Envelope must still open it,
  // although Decrypt alone refuses breaks.
  const QByteArray wLinha = wConteudo.trimmed();
  for (qsizetype i = 0; i < wLinha.size(); i += 64) wQuebrado += wLinha.mid(i, 64) + "\r\n";
  Gravar(wZxf, wQuebrado);
  EXPECT_EQ(**Ler_Arquivo_Envelope(wZxf, wCifra), l);
  // Damaged: the cipher's message.
  Gravar(wZxf, "####\r\n");
  EXPECT_EQ(Ler_Arquivo_Envelope(wZxf, wCifra).wErro, QStringLiteral("error : the string is not a base64 string"));

  // Remembered login: unchecked boxes write "N" and leave their value out.
  TLogin_Memorizado m;
  m.wMem_Usuario = true;
  m.wUsuario = QStringLiteral("maria");
  m.wSenha = QStringLiteral("segredo");  // box not ticked: not written
  m.wMem_Banco = true;
  m.wBanco = 2;
  // Lista_Login writes the three boxes first, as S or N, then USUARIO and BANCO only for ticked
  // boxes; SENHA is left out because its box is not ticked.
  const TLista_Parametros lm = Lista_Login(m);
  EXPECT_EQ(lm.Linhas(),
            (QStringList{QStringLiteral("MEM_USUARIO=S"), QStringLiteral("MEM_SENHA=N"), QStringLiteral("MEM_BANCO=S"),
                         QStringLiteral("USUARIO=maria"), QStringLiteral("BANCO=2")}));
  ASSERT_EQ(Gravar_Arquivo_Envelope(wUsr, wCifra, lm).wErro, QString());
  // Reading back, the unticked password box gives an empty password.
  const TLogin_Memorizado wLido = Login_De_Lista(**Ler_Arquivo_Envelope(wUsr, wCifra));
  EXPECT_TRUE(wLido.wMem_Usuario);
  EXPECT_EQ(wLido.wUsuario, QStringLiteral("maria"));
  EXPECT_FALSE(wLido.wMem_Senha);
  EXPECT_EQ(wLido.wSenha, QString());
  EXPECT_EQ(wLido.wBanco, 2);

  // MEM_SENHA "N" does not fill the password even when SENHA is there; "s" is not "S".
  const TLogin_Memorizado x = Login_De_Lista(
      TLista_Parametros({QStringLiteral("MEM_USUARIO=s"), QStringLiteral("MEM_SENHA=N"), QStringLiteral("MEM_BANCO=S"),
                         QStringLiteral("USUARIO=a"), QStringLiteral("SENHA=b"), QStringLiteral("BANCO=x")}));
  // The name is empty because its box reads as unticked, and the BANCO of "x", not a number, gives
  // -1.
  EXPECT_FALSE(x.wMem_Usuario);
  EXPECT_EQ(x.wUsuario, QString());
  EXPECT_EQ(x.wSenha, QString());
  EXPECT_EQ(x.wBanco, -1);

  // A write into a missing folder fails and leaves nothing behind.
  EXPECT_FALSE(
      Gravar_Arquivo_Envelope(QDir(wPasta.path()).filePath(QStringLiteral("no/Quadrivo.ZXF")), wCifra, l).Ok());
}
