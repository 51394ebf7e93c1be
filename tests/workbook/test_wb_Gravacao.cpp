// Saving a workbook as a stream: the archive that the streaming zip writer makes is read by independent
// readers, a save into a file gives the same bytes as a save into memory, a failed save leaves the old
// file, and the text table keeps every text (interned, rich, and characters the part cannot hold).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <csignal>

#include <sys/resource.h>

#include "apoio_workbook.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/model/wb_Textos.h"
#include "workbook/package/wb_Zip_Escrita.h"

using namespace wb;

namespace {

// Python's zipfile checks every entry's CRC and sizes against the local and central records.
QString Ler_Com_Zipfile(const QString &wArquivo) {
  QByteArray wSaida;
  const int rc = teste::Executar(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "bad = z.testzip()\n"
                      "assert bad is None, bad\n"
                      "for i in z.infolist(): print(i.filename, i.file_size, i.compress_type, len(z.read(i)))\n"),
       wArquivo},
      &wSaida);
  return rc == 0 ? QString::fromUtf8(wSaida) : QStringLiteral("FAILED: ") + QString::fromUtf8(wSaida);
}

TEST(Zip_Escrita, EntradasLidasPorLeitoresIndependentes) {
  QTemporaryDir d;
  const QString a = d.filePath(QStringLiteral("t.zip"));
  std::string wTexto_Grande;
  for (long long i = 0; i < 300000; ++i) wTexto_Grande += std::to_string(i * 7919 % 1000003) + ';';
  const QByteArray wGrande = QByteArray::fromStdString(wTexto_Grande);
  {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    TGravador_Zip z(f, 6);
    ASSERT_TRUE(z.Iniciar(QStringLiteral("vazia.txt")));
    ASSERT_TRUE(z.Iniciar(QStringLiteral("pasta/açúcar.xml")));  // the previous entry ends by itself
    ASSERT_TRUE(z.Escrever("<a>"));
    ASSERT_TRUE(z.Escrever("</a>"));
    ASSERT_TRUE(z.Iniciar(QStringLiteral("grande.bin")));
    // In pieces larger and smaller than the writer's own buffer.
    for (qsizetype p = 0; p < wGrande.size();) {
      const qsizetype n = std::min<qsizetype>(wGrande.size() - p, p % 2 ? 200000 : 777);
      ASSERT_TRUE(z.Escrever(std::string_view(wGrande.constData() + p, size_t(n))));
      p += n;
    }
    ASSERT_TRUE(z.Fechar()) << z.Erro().toStdString();
  }
  const QString wLista = Ler_Com_Zipfile(a);
  EXPECT_EQ(wLista, QStringLiteral("vazia.txt 0 8 0\npasta/açúcar.xml 7 8 7\ngrande.bin %1 8 %1\n").arg(wGrande.size()));
  QByteArray wTeste;
  EXPECT_EQ(teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-tq"), a}, &wTeste), 0) << wTeste.toStdString();
  QByteArray wConteudo;
  EXPECT_EQ(teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-p"), a, QStringLiteral("grande.bin")}, &wConteudo), 0);
  EXPECT_EQ(wConteudo, wGrande);
}

TEST(Zip_Escrita, FalhaDoDispositivoRelatadaENaoEscondida) {
  QBuffer b;  // not open: every write fails
  TGravador_Zip z(b, 6);
  EXPECT_FALSE(z.Iniciar(QStringLiteral("a.xml")));
  EXPECT_FALSE(z.Fechar());
  EXPECT_FALSE(z.Erro().isEmpty());
}

// A workbook with many distinct texts, repeated ones, blanks at the ends and characters the part cannot
// hold, written into a file and into memory.
std::unique_ptr<TPasta_Trabalho> Pasta_De_Textos() {
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("banda_simples.xlsx"));
  if (!p) return p;
  TPlanilha &f = p->Planilha(0);
  for (uint32_t r = 1; r <= 5000; ++r) {
    f.Definir_Texto(r, 1, QStringLiteral("Cliente número %1").arg(r));
    f.Definir_Texto(r, 2, r % 2 ? QStringLiteral("Recife") : QStringLiteral("Goiânia"));
    f.Definir_Numero(r, 3, r * 1.5);
  }
  f.Definir_Texto(5001, 1, QStringLiteral("  com brancos  "));
  f.Definir_Texto(5002, 1, QStringLiteral("a<b>&c _x0041_ \"d\"\r\n"));
  f.Definir_Texto(5003, 1, QString(QChar(0xD800)) + QStringLiteral("só") + QChar(0x01) + QStringLiteral("😀"));
  return p;
}

TEST(Gravacao, ArquivoIgualAMemoriaELidoPeloOpenpyxl) {
  auto p = Pasta_De_Textos();
  ASSERT_TRUE(p);
  QTemporaryDir d;
  const QString a = d.filePath(QStringLiteral("r.xlsx"));
  ASSERT_TRUE(p->Salvar_Arquivo(a).Ok());
  const auto m = p->Salvar();
  ASSERT_TRUE(m.Ok());
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray wArquivo = f.readAll();
  EXPECT_EQ(wArquivo, *m.wValor);
  EXPECT_FALSE(Ler_Com_Zipfile(a).startsWith(u"FAILED")) << Ler_Com_Zipfile(a).toStdString();

  const QJsonObject wFolha = teste_wb::Folha(teste_wb::Despejar(wArquivo), p->Planilha(0).wNome);
  const QJsonObject wCelulas = wFolha.value(QStringLiteral("celulas")).toObject();
  ASSERT_FALSE(wCelulas.isEmpty()) << "no cells in the dump";
  EXPECT_EQ(wCelulas.value(QStringLiteral("A4999")).toString(), u"Cliente número 4999");
  EXPECT_EQ(wCelulas.value(QStringLiteral("B5000")).toString(), u"Goiânia");
  EXPECT_EQ(wCelulas.value(QStringLiteral("A5001")).toString(), u"  com brancos  ");
  EXPECT_EQ(wCelulas.value(QStringLiteral("A5002")).toString(), u"a<b>&c _x0041_ \"d\"\r\n");
  // openpyxl leaves the _x0001_ escape of the control character as it is; the model decodes it below.
  EXPECT_TRUE(wCelulas.value(QStringLiteral("A5003")).toString().startsWith(QString(QChar(0xFFFD)) + QStringLiteral("só")));
  EXPECT_TRUE(wCelulas.value(QStringLiteral("A5003")).toString().endsWith(QStringLiteral("😀")));

  // Opened again by the model itself.
  auto r = TPasta_Trabalho::Abrir(wArquivo);
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  const TPlanilha &g = (*r.wValor)->Planilha(0);
  EXPECT_EQ(g.Texto(*g.Celula(5002, 1)), u"a<b>&c _x0041_ \"d\"\r\n");
  EXPECT_EQ(g.Texto(*g.Celula(17, 1)), u"Cliente número 17");
  EXPECT_EQ(g.Texto(*g.Celula(5003, 1)), QString(QChar(0xFFFD)) + QStringLiteral("só") + QChar(0x01) + QStringLiteral("😀"));
}

TEST(Gravacao, FalhaDeixaOArquivoAnteriorEDizACausa) {
  auto p = Pasta_De_Textos();
  ASSERT_TRUE(p);
  QTemporaryDir d;
  const QString a = d.filePath(QStringLiteral("r.xlsx"));
  {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("anterior");
  }
  // Files may not grow past 16 KiB (as on a full disk): the save fails midway with the system's cause.
  rlimit wAntes{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &wAntes), 0);
  const auto wSinal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit wLimite = wAntes;
  wLimite.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &wLimite), 0);
  const TStatus s = p->Salvar_Arquivo(a);
  setrlimit(RLIMIT_FSIZE, &wAntes);
  std::signal(SIGXFSZ, wSinal);
  EXPECT_FALSE(s.Ok());
  EXPECT_TRUE(s.wErro.contains(u"large") || s.wErro.contains(u"grande")) << s.wErro.toStdString();
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "anterior");
  EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.xlsx")});  // no temporary left
}

TEST(Textos, IguaisInternadosRicosAParte) {
  TTextos t;
  const uint32_t a = t.Indice(QStringLiteral("Recife"));
  const uint32_t b = t.Indice(QStringLiteral("Goiânia"));
  EXPECT_EQ(t.Indice(QStringLiteral("Recife")), a);
  EXPECT_NE(a, b);
  const uint32_t r = t.Adicionar_Rico(QStringLiteral("Recife"), QByteArray("<r><t>Recife</t></r>"));
  EXPECT_NE(r, a);  // a rich text is never merged with a plain one
  EXPECT_EQ(t.Indice(QStringLiteral("Recife")), a);
  EXPECT_EQ(t.Rico(r), QByteArray("<r><t>Recife</t></r>"));
  EXPECT_TRUE(t.Rico(a).isEmpty());
  EXPECT_EQ(t.Texto(b), u"Goiânia");
  EXPECT_EQ(t.Indice(QString()), t.Indice(QStringLiteral("")));
  // Many texts: the table grows and finds every one again.
  std::vector<uint32_t> wIndices;
  for (int i = 0; i < 100000; ++i) wIndices.push_back(t.Indice(QStringLiteral("COD-%1").arg(i)));
  for (int i = 0; i < 100000; i += 997) {
    EXPECT_EQ(t.Indice(QStringLiteral("COD-%1").arg(i)), wIndices[size_t(i)]);
    EXPECT_EQ(t.Texto(wIndices[size_t(i)]), QStringLiteral("COD-%1").arg(i));
  }
  EXPECT_EQ(t.Quantidade(), 100000u + 4u);
}

}  // namespace
