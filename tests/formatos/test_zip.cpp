// ZIP archives in memory, checked against unzip and Python's zipfile both ways.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include "formatos/kv_Zip.h"
#include "test_support.h"

namespace {

// Interpreter used for every zipfile script below; the tests expect it at this fixed path.
const char *cPython = "/usr/bin/python3";

// Writes wBytes to a file named wNome inside the temporary folder and returns its full path; a
// failed open is only recorded by EXPECT_TRUE, so the test goes on and the later step that reads
// the file reports the real failure.
QString Gravar(const QTemporaryDir &wPasta, const QString &wNome, const QByteArray &wBytes) {
  const QString wCaminho = QDir(wPasta.path()).filePath(wNome);
  QFile f(wCaminho);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wBytes);
  return wCaminho;
}

// Builds 20000 numbers, each followed by a space, from i * 7919 % 1000: i = 1 gives "919 " and i =
// 2 gives 15838 % 1000, that is "838 ". The sequence repeats every 1000 numbers, so the text runs
// to tens of kilobytes and still deflates well.
QByteArray Conteudo_Grande() {
  QByteArray b;
  for (int i = 0; i < 20000; ++i) b.append(QByteArray::number(i * 7919 % 1000)).append(' ');
  return b;
}

}  // namespace

// Our writer's output must pass two outside readers: unzip's own integrity test and extraction,
// and Python's view of each entry's header fields.
TEST(Zip, OurArchivesReadByUnzipAndPython) {
  QTemporaryDir wPasta;
  const QByteArray wGrande = Conteudo_Grande();
  // Entries go in as name and content pairs, in order; the third is empty, so the writer must also
  // handle zero-length data.
  const auto wArquivo = Gravar_Zip({{QStringLiteral("Consultas"), QByteArray("2")},
                                    {QStringLiteral("C_000"), wGrande},
                                    {QStringLiteral("VAZIO"), QByteArray()}});
  ASSERT_TRUE(wArquivo.Ok()) << wArquivo.wErro.toStdString();
  const QString wCaminho = Gravar(wPasta, QStringLiteral("a.zip"), *wArquivo);

  QByteArray wSaida;
  // "-tq" tests every entry quietly, and exit status 0 means each CRC matched; the captured output
  // is printed only on failure.
  ASSERT_EQ(teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-tq"), wCaminho}, &wSaida), 0) << wSaida.data();
  ASSERT_EQ(
      teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-p"), wCaminho, QStringLiteral("C_000")}, &wSaida), 0);
  EXPECT_EQ(wSaida, wGrande);

  // Names in order, deflate for the non-empty entries, no extra fields, content intact.
  const QString wScript = QStringLiteral(
      "import sys, zipfile, hashlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    print(i.filename, i.compress_type, len(i.extra), i.file_size, hashlib.md5(z.read(i)).hexdigest())\n");
  // The script prints, per entry, the name, compress_type (8 is deflate), the length of the extra
  // field, the uncompressed size and the MD5 of the extracted data.
  ASSERT_EQ(teste::Executar(cPython, {QStringLiteral("-c"), wScript, wCaminho}, &wSaida), 0) << wSaida.data();
  const QList<QByteArray> wLinhas = wSaida.trimmed().split('\n');
  ASSERT_EQ(wLinhas.size(), 3);
  // "Consultas" holds the single byte "2", so the expected size is 1; its hash is left unchecked.
  EXPECT_TRUE(wLinhas[0].startsWith("Consultas 8 0 1 ")) << wLinhas[0].data();
  EXPECT_EQ(wLinhas[1], "C_000 8 0 " + QByteArray::number(wGrande.size()) + ' ' +
                            QCryptographicHash::hash(wGrande, QCryptographicHash::Md5).toHex());
  // Only the name of the empty entry is checked, so its method and size fields may be anything
  // Python accepts.
  EXPECT_TRUE(wLinhas[2].startsWith("VAZIO ")) << wLinhas[2].data();
}

// The other direction: archives made by Python's zipfile, and by the zip program when it is
// installed, must read back byte for byte.
TEST(Zip, ArchivesWrittenByPythonAndZipAreRead) {
  QTemporaryDir wPasta;
  const QByteArray wGrande = Conteudo_Grande();
  Gravar(wPasta, QStringLiteral("grande.txt"), wGrande);
  const QString wSaida_Py = QDir(wPasta.path()).filePath(QStringLiteral("py.zip"));
  // EXCEL is written through a bare ZipInfo and deflated, and STORED is written uncompressed, so
  // the reader meets both methods in one archive.
  const QString wScript = QStringLiteral(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.writestr(zipfile.ZipInfo('EXCEL'), open(sys.argv[2], 'rb').read(), zipfile.ZIP_DEFLATED)\n"
      "    z.writestr('STORED', b'sem compressao', zipfile.ZIP_STORED)\n");
  QByteArray wLog;
  ASSERT_EQ(teste::Executar(
                cPython,
                {QStringLiteral("-c"), wScript, wSaida_Py, QDir(wPasta.path()).filePath(QStringLiteral("grande.txt"))},
                &wLog),
            0)
      << wLog.data();
  QFile f(wSaida_Py);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Ler_Zip returns the entries in archive order, each with wNome and wDados.
  const auto wEntradas = Ler_Zip(f.readAll());
  ASSERT_TRUE(wEntradas.Ok()) << wEntradas.wErro.toStdString();
  ASSERT_EQ(wEntradas->size(), 2);
  EXPECT_EQ((*wEntradas)[0].wNome, QStringLiteral("EXCEL"));
  EXPECT_EQ((*wEntradas)[0].wDados, wGrande);
  EXPECT_EQ((*wEntradas)[1].wNome, QStringLiteral("STORED"));
  EXPECT_EQ((*wEntradas)[1].wDados, QByteArray("sem compressao"));

  // The zip program is optional; without it, this half of the test is skipped and the test still
  // passes.
  if (teste::Existe_Programa(QStringLiteral("zip"))) {
    const QString wSaida_Zip = QDir(wPasta.path()).filePath(QStringLiteral("zip.zip"));
    QProcess p;
    // Running in the temporary folder makes zip store the bare name "grande.txt", which is the
    // name that Ler looks up below.
    p.setWorkingDirectory(wPasta.path());
    // "-0" stores the file without compression, so this archive exercises the stored path of
    // TLeitor_Zip.
    p.start(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-0"), wSaida_Zip, QStringLiteral("grande.txt")});
    // Only completion is checked, not the exit code; a missing or broken archive fails at the open
    // or at Abrir instead.
    ASSERT_TRUE(p.waitForFinished());
    QFile z(wSaida_Zip);
    ASSERT_TRUE(z.open(QIODevice::ReadOnly));
    const auto wLeitor = TLeitor_Zip::Abrir(z.readAll());
    ASSERT_TRUE(wLeitor.Ok()) << wLeitor.wErro.toStdString();
    EXPECT_EQ((*wLeitor)->Ler(QStringLiteral("grande.txt")).wValor, wGrande);
  }
}

// Each broken input must come back as a failure with a non-empty message, never as entries.
TEST(Zip, DamagedAndHostileArchivesAreErrors) {
  const auto wBom = Gravar_Zip({{QStringLiteral("EXCEL"), Conteudo_Grande()}});
  ASSERT_TRUE(wBom.Ok());
  const QByteArray b = *wBom;
  // Central directory entry: sizes at offsets 20 (compressed) and 24 (uncompressed).
  const qsizetype wCentral = b.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GT(wCentral, 0);
  // Copies the good archive and overwrites the uncompressed size, a little-endian 32-bit field 24
  // bytes into the central directory entry.
  auto wCom_Tamanho = [&](quint32 wTamanho) {
    QByteArray c = b;
    qToLittleEndian<quint32>(wTamanho, c.data() + wCentral + 24);
    return c;
  };
  const struct {
    const char *wNome;
    QByteArray wBytes;
  } wCasos[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("not a zip archive at all")},
      {"truncated", b.left(b.size() / 2)},
      {"inflated size above the limit", wCom_Tamanho(0xFFFFFFF0u)},
      {"inflated size the data cannot hold", wCom_Tamanho(quint32(b.size()) * 2000)},
      {"smaller declared size", wCom_Tamanho(100)},
  };
  // SCOPED_TRACE names the case in any failure message, since all six share the same two checks.
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    const auto r = Ler_Zip(c.wBytes);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.wErro.isEmpty());
  }
  // A damaged byte inside the deflated data fails the checksum.
  QByteArray wDanificado = b;
  // Our local header is 30 bytes plus the 5-byte name "EXCEL", with no extra field, as the first
  // test checks, so offset 60 lies 25 bytes into the deflated data; flipping its bits changes the
  // inflated output or breaks the stream.
  wDanificado[60] = char(wDanificado[60] ^ 0x55);
  EXPECT_FALSE(Ler_Zip(wDanificado).Ok());
}

// The reader lists names in archive order, Possui matches names case-sensitively, and Ler of an
// absent name fails.
TEST(Zip, NamedEntries) {
  const auto wArquivo = Gravar_Zip({{QStringLiteral("A"), QByteArray("1")}, {QStringLiteral("B"), QByteArray("22")}});
  ASSERT_TRUE(wArquivo.Ok());
  const auto wLeitor = TLeitor_Zip::Abrir(*wArquivo);
  ASSERT_TRUE(wLeitor.Ok());
  EXPECT_EQ((*wLeitor)->Nomes(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_TRUE((*wLeitor)->Possui(QStringLiteral("B")));
  EXPECT_FALSE((*wLeitor)->Possui(QStringLiteral("b")));
  EXPECT_EQ((*wLeitor)->Ler(QStringLiteral("B")).wValor, QByteArray("22"));
  EXPECT_FALSE((*wLeitor)->Ler(QStringLiteral("C")).Ok());
  // Zero entries is still a valid archive, and it reads back as an empty list rather than as an
  // error.
  const auto wVazio = Gravar_Zip({});
  ASSERT_TRUE(wVazio.Ok());
  EXPECT_TRUE(Ler_Zip(*wVazio).Ok());
  EXPECT_TRUE(Ler_Zip(*wVazio)->isEmpty());
}

// The causes libzip gives reach the user's dialogs: they are said in Portuguese.
TEST(Zip, CausasEmPortugues) {
  const auto wBom = Gravar_Zip({{QStringLiteral("A"), QByteArray("conteúdo de teste, conteúdo de teste")}});
  ASSERT_TRUE(wBom.Ok());
  // The method field of the local header (offset 8) and of the central entry (offset 10): 7, unknown here.
  QByteArray wMetodo = *wBom;
  // The method is set to 7 in both headers so that they agree with each other and only the
  // unsupported method can explain the failure.
  qToLittleEndian<quint16>(7, wMetodo.data() + wMetodo.indexOf(QByteArray("PK\x03\x04", 4)) + 8);
  qToLittleEndian<quint16>(7, wMetodo.data() + wMetodo.indexOf(QByteArray("PK\x01\x02", 4)) + 10);
  // Writing two entries with one name must fail; only its error text is kept, as UTF-8, and it is
  // turned back into a QString in the case table.
  QByteArray wDuplicado = Gravar_Zip({{QStringLiteral("A"), QByteArray("1")}, {QStringLiteral("A"), QByteArray("2")}})
                              .wErro.toUtf8();
  const struct {
    const char *wNome;
    QString wErro;
    QString wCausa;
  } wCasos[] = {
      {"not a zip", TLeitor_Zip::Abrir(QByteArray(64, 'x')).wErro, "os dados não formam um arquivo ZIP"},
      {"method", Ler_Zip(wMetodo).wErro, "o método de compressão de uma entrada não é suportado"},
      {"two of one name written", QString::fromUtf8(wDuplicado), "há duas entradas com o mesmo nome"},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    // Every cause, whether it comes from Abrir, Ler_Zip or Gravar_Zip, is reported after the same
    // fixed prefix.
    EXPECT_EQ(c.wErro, QStringLiteral("Arquivo compactado inválido: ") + c.wCausa);
  }
}

// Two entries of one name (written by another tool): entries are found by name, the first is read.
TEST(Zip, DuasEntradasDoMesmoNomeLeAPrimeira) {
  QTemporaryDir wPasta;
  const QString wCaminho = QDir(wPasta.path()).filePath(QStringLiteral("dup.zip"));
  QByteArray wSaida;
  // Python's zipfile warns when a name is written twice; "-W ignore" keeps that warning out of the
  // captured output.
  ASSERT_EQ(teste::Executar(cPython,
                            {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                             QStringLiteral("import zipfile, sys\n"
                                            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                            "  z.writestr('DESCRICAO', 'primeira')\n"
                                            "  z.writestr('NOME', 'n')\n"
                                            "  z.writestr('DESCRICAO', 'segunda')\n"),
                             wCaminho},
                            &wSaida),
            0)
      << wSaida.data();
  QFile f(wCaminho);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto wLeitor = TLeitor_Zip::Abrir(f.readAll());
  ASSERT_TRUE(wLeitor.Ok()) << wLeitor.wErro.toStdString();
  // Nomes keeps both "DESCRICAO" entries, in their archive order, instead of merging them.
  EXPECT_EQ((*wLeitor)->Nomes(), (QStringList{"DESCRICAO", "NOME", "DESCRICAO"}));
  // The lookup by name stops at the first match, so the first content, "primeira", is the one
  // read.
  EXPECT_EQ((*wLeitor)->Ler(QStringLiteral("DESCRICAO")).wValor, QByteArray("primeira"));
  EXPECT_EQ((*wLeitor)->Ler(QStringLiteral("NOME")).wValor, QByteArray("n"));
}

// A limit of the caller refuses an entry by its declared size, before anything is inflated.
TEST(Zip, LimiteDoLeitorAntesDeDescompactar) {
  const auto z = Gravar_Zip({{QStringLiteral("T"), QByteArray(5000, 'x')}});
  ASSERT_TRUE(z.Ok());
  const auto wLeitor = TLeitor_Zip::Abrir(*z);
  ASSERT_TRUE(wLeitor.Ok());
  // Tamanho reports the declared uncompressed size without inflating, and -1 for a name the
  // archive lacks.
  EXPECT_EQ((*wLeitor)->Tamanho(QStringLiteral("T")), 5000);
  EXPECT_EQ((*wLeitor)->Tamanho(QStringLiteral("U")), -1);
  // The limit is inclusive: a limit equal to the declared size, 5000, still reads.
  EXPECT_TRUE((*wLeitor)->Ler(QStringLiteral("T"), 5000).Ok());
  const auto r = (*wLeitor)->Ler(QStringLiteral("T"), 4096);
  ASSERT_FALSE(r.Ok());
  // 5000 / 1024 = 4.88, shown as "4,9 KiB" with a decimal comma; the limit 4096 is shown as "4
  // KiB".
  EXPECT_EQ(r.wErro, "Arquivo compactado inválido: a entrada \"T\" tem 4,9 KiB e excede o limite de 4 KiB");
}
