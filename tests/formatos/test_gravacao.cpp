// The program's own files under a full disk: the cause reaches the caller, old files survive whole,
// several files are replaced all together or not at all, and files and folders get their modes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>

#include "definicao/kv_MKZ.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Parametros_Conexao.h"
#include "formatos/kv_Pastas.h"
#include "formatos/kv_Script.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"

namespace {

QByteArray Ler(const QString &wCaminho) {
  QFile f(wCaminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs wAcao while writes beyond wBytes fail, as on a full disk ("File too large").
template <class F>
auto Com_Limite_De_Arquivo(rlim_t wBytes, F wAcao) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit wAntes{};
  getrlimit(RLIMIT_FSIZE, &wAntes);
  rlimit wLimite = wAntes;
  wLimite.rlim_cur = wBytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &wLimite), 0);
  auto wResultado = wAcao();
  setrlimit(RLIMIT_FSIZE, &wAntes);
  return wResultado;
}

mode_t Modo(const QString &wCaminho) {
  struct stat s {};
  return ::stat(QFile::encodeName(wCaminho).constData(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

}  // namespace

// Each writer of the program's files, made to fail by a full disk: its error is the system's cause, the
// old file is untouched and no temporary file is left.
TEST(Gravacao, DiscoCheioDizACausaEMantemOArquivoAntigo) {
  const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  TLista_Parametros wGrande;
  for (int i = 0; i < 400; ++i) wGrande.Definir(QStringLiteral("CHAVE%1").arg(i), QString(40, u'x'));
  TTabela_Memoria wTabela;
  wTabela.Declarar_Campo(QStringLiteral("Texto"), ftMemo);
  for (int i = 0; i < 50; ++i) wTabela.Definir_Valor(wTabela.Adicionar_Registro(), 0, QString(400, u'y'));
  struct TCaso {
    const char *wNome;
    std::function<TStatus(const QString &)> wGravar;
  };
  const TCaso wCasos[] = {
      {"arquivo avulso", [](const QString &c) { return Gravar_Arquivo(c, QByteArray(64 * 1024, 'z')); }},
      {"configuração cifrada", [&](const QString &c) { return Gravar_Arquivo_Envelope(c, wCifra, wGrande); }},
      {"tabela", [&](const QString &c) { return Salvar_Tabela_Arquivo(wTabela, c, true); }},
      {"script", [](const QString &c) { return Gravar_Script(c, QString(20000, u's')); }},
      {"arquivo .MKZ", [](const QString &c) { return Gravar_Arquivo_MKZ(c, QByteArray(64 * 1024, 'm')); }},
      {"vários arquivos",
       [](const QString &c) {
         return Gravar_Arquivos({{c, QByteArray(64 * 1024, 'z')}});
       }},
  };
  const QString wCausa = QString::fromLocal8Bit(std::strerror(EFBIG));
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    QTemporaryDir wPasta;
    const QString wArquivo = wPasta.filePath(QStringLiteral("Quadrivo.DAT"));
    ASSERT_EQ(Gravar_Arquivo(wArquivo, "antigo").wErro, QString());
    const QString e = Com_Limite_De_Arquivo(4096, [&] { return wCaso.wGravar(wArquivo); }).wErro;
    EXPECT_TRUE(e.contains(wCausa)) << e.toStdString();
    EXPECT_FALSE(e.contains(QStringLiteral("canceled"))) << e.toStdString();
    EXPECT_EQ(Ler(wArquivo), "antigo");
    EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quadrivo.DAT")});
    // Without the limit the same write goes through.
    EXPECT_EQ(wCaso.wGravar(wArquivo).wErro, QString());
    EXPECT_NE(Ler(wArquivo), "antigo");
  }
}

// Several files: the third does not fit, so none of them is replaced; with room, all are.
TEST(Gravacao, VariosArquivosTodosOuNenhum) {
  QTemporaryDir wPasta;
  QList<TArquivo_Gravar> wNovos;
  for (const char *n : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) {
    const QString c = wPasta.filePath(QString::fromLatin1(n));
    ASSERT_EQ(Gravar_Arquivo(c, "antigo").wErro, QString());
    wNovos.append({c, QByteArray(QByteArray(n) == "C.DAT" ? 64 * 1024 : 100, 'n')});
  }
  const QString e = Com_Limite_De_Arquivo(4096, [&] { return Gravar_Arquivos(wNovos); }).wErro;
  EXPECT_TRUE(e.startsWith(QStringLiteral("C.DAT: "))) << e.toStdString();
  for (const TArquivo_Gravar &a : wNovos) EXPECT_EQ(Ler(a.wCaminho), "antigo") << a.wCaminho.toStdString();
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files).size(), 4);
  ASSERT_EQ(Gravar_Arquivos(wNovos).wErro, QString());
  for (const TArquivo_Gravar &a : wNovos) EXPECT_EQ(Ler(a.wCaminho), a.wConteudo);
}

// Settings files hold secrets (0600 even when the old one was wider); other files keep the old
// file's mode; the product folder is made 0700, its parents as usual, whatever the umask.
TEST(Gravacao, ModosDeArquivosEDaPastaDoProduto) {
  QTemporaryDir wPasta;
  const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  const QString wZxf = wPasta.filePath(QStringLiteral("Quadrivo.ZXF"));
  ASSERT_EQ(Gravar_Arquivo(wZxf, "x").wErro, QString());
  ASSERT_EQ(::chmod(QFile::encodeName(wZxf).constData(), 0644), 0);
  ASSERT_EQ(Gravar_Arquivo_Envelope(wZxf, wCifra, TLista_Parametros({QStringLiteral("A=1")})).wErro, QString());
  EXPECT_EQ(Modo(wZxf), 0600u);
  const QString wDat = wPasta.filePath(QStringLiteral("KZ4_LOGS.DAT"));
  ASSERT_EQ(Gravar_Arquivo(wDat, "x").wErro, QString());
  ASSERT_EQ(::chmod(QFile::encodeName(wDat).constData(), 0640), 0);
  ASSERT_EQ(Gravar_Arquivo(wDat, "y").wErro, QString());
  EXPECT_EQ(Modo(wDat), 0640u);

  const mode_t wMascara = ::umask(0);
  const QString wProduto = wPasta.filePath(QStringLiteral("share/Quadrivo"));
  const bool wCriada = Garantir_Pasta(wProduto);
  ::umask(wMascara);
  ASSERT_TRUE(wCriada);
  EXPECT_EQ(Modo(wProduto), 0700u);
  EXPECT_EQ(Modo(wPasta.filePath(QStringLiteral("share"))), 0777u);
  // A folder that is there already is left as it is.
  ASSERT_EQ(::chmod(QFile::encodeName(wProduto).constData(), 0750), 0);
  EXPECT_TRUE(Garantir_Pasta(wProduto));
  EXPECT_EQ(Modo(wProduto), 0750u);
}
