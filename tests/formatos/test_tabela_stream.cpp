// Stream format of the in-memory table: binary (read and written) and XML (read).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include "formatos/kv_Regional.h"
#include "formatos/kv_Tabela_Stream.h"

namespace {

// Builds streams by hand, little-endian.
struct TBytes {
  // Holds the bytes appended so far. Each helper returns the builder, so calls chain, as in
  // s.U16(4).U16(0).
  QByteArray b;
  // Appends v as two little-endian bytes. The stream uses this width for the version, the counts,
  // name lengths, kinds, type codes and sizes in the layouts built below.
  TBytes &U16(quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
    return *this;
  }
  TBytes &U32(quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
    return *this;
  }
  // Appends a name as a 16-bit byte count followed by its bytes, so "Nome" becomes 04 00 4e 6f 6d
  // 65.
  TBytes &Nome(const QByteArray &n) {
    U16(quint16(n.size()));
    b.append(n);
    return *this;
  }
  // Appends a value as its length followed by its bytes. The length is 32 bits by default and 16
  // bits for any other width; the version 1 layout below uses the 16-bit form.
  TBytes &Valor(const QByteArray &v, int wTamanho_Comprimento = 4) {
    wTamanho_Comprimento == 4 ? U32(quint32(v.size())) : U16(quint16(v.size()));
    b.append(v);
    return *this;
  }
};

// Removes the spaces, then decodes the hex, so expected streams can be written in groups: "0400
// 0100" gives the four bytes 04 00 01 00.
QByteArray Hex(const char *h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// Builds the parameter table with one record. Minimo, Maximo and Consulta are never set, and
// Resultado_Lista gets a null string. Tests that load into this table check that it still has one
// record, to see whether a failed load changed it.
TTabela_Memoria Tabela_Parametros_Exemplo() {
  TTabela_Memoria t;
  Definir_Tabela_Parametros(t);
  const int r = t.Adicionar_Registro();
  t.Definir_Valor(r, QStringLiteral("Sequencia"), 1);
  t.Definir_Valor(r, QStringLiteral("Nome"), QStringLiteral("DATA_INI"));
  t.Definir_Valor(r, QStringLiteral("Descricao"), QStringLiteral("Data inicial — período"));
  t.Definir_Valor(r, QStringLiteral("Tipo"), 1);
  t.Definir_Valor(r, QStringLiteral("Tamanho"), 10);
  t.Definir_Valor(r, QStringLiteral("Obrig"), true);
  t.Definir_Valor(r, QStringLiteral("Maiusculas"), false);
  t.Definir_Valor(r, QStringLiteral("Valores_Lista"), QStringLiteral("A\r\nB"));
  t.Definir_Valor(r, QStringLiteral("Resultado_Lista"), QString());
  t.Definir_Valor(r, QStringLiteral("Valor_Inicial"), QStringLiteral("#HOJE"));
  return t;
}

}  // namespace

TEST(Tabela_Stream, ExampleByteForByteAndBack) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("Nome"), ftString, 20);
  t.Definir_Valor(t.Adicionar_Registro(), 0, QStringLiteral("Ana"));
  // Saved with true, the one defined field goes in the first list and the declared list is empty.
  // The expected bytes are: version 4; one definition (name Nome, type 1, size 0x14 = 20, a zero
  // 32-bit word); no declared fields; one record; then the value as length 3 and Ana. That is
  // 2+2+2+4+2+2+4+2+4+4+3 = 31 bytes.
  const QByteArray wStream = Salvar_Tabela(t, true);
  EXPECT_EQ(wStream.toHex(' '),
            Hex("0400 0100 0400 4e6f6d65 0100 1400 00000000 0000 01000000 03000000 416e61").toHex(' '));
  EXPECT_EQ(wStream.size(), 31);

  TTabela_Memoria wLida;
  ASSERT_EQ(Carregar_Tabela(wLida, wStream, true).wErro, QString());
  ASSERT_EQ(wLida.Quantidade_Campos(), 1);
  EXPECT_EQ(wLida.Definicoes()[0].wTamanho, 20);
  // The field is found under NOME, so lookup by name ignores case.
  EXPECT_EQ(wLida.Valor(0, QStringLiteral("NOME")), QVariant(QStringLiteral("Ana")));
  // Saving the loaded table gives the same bytes, so loading loses nothing of this layout.
  EXPECT_EQ(Salvar_Tabela(wLida, true), wStream);

  TTabela_Memoria wVazia;
  // An empty table is the version plus three zero counts (definitions, declared fields, records):
  // 10 bytes in all.
  EXPECT_EQ(Salvar_Tabela(wVazia, true), Hex("0400 0000 0000 00000000"));
  ASSERT_EQ(Carregar_Tabela(wVazia, Hex("0400 0000 0000 00000000"), true).wErro, QString());
}

TEST(Tabela_Stream, DateTimeValues) {
  // Moments go out as milliseconds counted so that 0001-01-01 is exactly one day, 86 400 000. For
  // 2000-01-01 that is 730 120 days, and 730 120 × 86 400 000 = 63 082 368 000 000.
  EXPECT_EQ(Data_Para_Stream(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), 63082368000000.0);
  EXPECT_EQ(Data_Para_Stream(QDateTime(QDate(2100, 12, 31), QTime(0, 0))), 66269577600000.0);
  EXPECT_EQ(Data_Para_Stream(QDateTime(QDate(1, 1, 1), QTime(0, 0))), 86400000.0);
  EXPECT_EQ(Data_De_Stream(63082368000000.0), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  // Zero and NaN give an invalid moment rather than a date.
  EXPECT_FALSE(Data_De_Stream(0).isValid());
  EXPECT_FALSE(Data_De_Stream(std::nan("")).isValid());

  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("lgDATA_OPERACAO"), ftDateTime);
  const QDateTime wMomento(QDate(2024, 2, 29), QTime(13, 45, 30, 123));
  t.Definir_Valor(t.Adicionar_Registro(), 0, wMomento);
  // The second record is left empty, so the stream ends with its null value, a zero 32-bit length.
  t.Adicionar_Registro();
  const QByteArray s = Salvar_Tabela(t, false);
  double wGravado;
  // The double starts 12 bytes from the end: 8 for the value, then 4 for the null record's length.
  memcpy(&wGravado, s.constData() + s.size() - 4 - 8, 8);  // first record's value, before the null one
  EXPECT_EQ(wGravado, Data_Para_Stream(wMomento));
  TTabela_Memoria l;
  ASSERT_EQ(Carregar_Tabela(l, s, true).wErro, QString());
  // The millisecond part survives the round trip, and the empty record reads back as null.
  EXPECT_EQ(l.Valor(0, 0).toDateTime(), wMomento);
  EXPECT_TRUE(l.Valor(1, 0).isNull());
}

// Version 1 uses 16-bit value lengths and later versions 32-bit ones. Versions 3 and 4 add a
// 32-bit word after each definition. Before version 4 the declared list has one entry; in version
// 4 it has two, the first of type 555.
TEST(Tabela_Stream, ReadsVersionsOneToFour) {
  // The same table (Codigo integer, Nome string 10; one record 7, "Zé") in each version's layout.
  for (int v = 1; v <= 4; ++v) {
    SCOPED_TRACE(v);
    const int wComprimento = v >= 2 ? 4 : 2;
    TBytes s;
    s.U16(quint16(v)).U16(2);
    s.Nome("Codigo").U16(ftInteger).U16(0);
    if (v >= 3) s.U32(0);
    s.Nome("Nome").U16(ftString).U16(10);
    if (v >= 3) s.U32(0);
    // This is the count of declared fields: 2 in version 4, 1 before it.
    s.U16(v == 4 ? 2 : 1);
    // Version 4 only: a declared Codigo of type 555. It carries more words than a plain entry and
    // loads as an auto-increment field whose current value is 8.
    if (v == 4) s.Nome("Codigo").U16(fkData).U16(555).U16(1).U32(8).U32(1).U32(1).U16(0);
    s.Nome(v == 4 ? "Nome" : "Codigo").U16(fkData).U16(v == 4 ? ftString : ftInteger).U16(v == 4 ? 10 : 0);
    // One record. The 7 is four little-endian bytes, and Zé is two bytes, é being the single
    // code-page byte 0xE9.
    s.U32(1).Valor(Hex("07000000"), wComprimento).Valor("Z\xe9", wComprimento);
    TTabela_Memoria t;
    ASSERT_EQ(Carregar_Tabela(t, s.b, true).wErro, QString());
    ASSERT_EQ(t.Quantidade_Registros(), 1);
    EXPECT_EQ(t.Valor(0, QStringLiteral("Codigo")), QVariant(7));
    EXPECT_EQ(t.Valor(0, QStringLiteral("Nome")), QVariant(QStringLiteral("Zé")));
    if (v == 4) {
      ASSERT_EQ(t.Declarados().size(), 2);
      EXPECT_TRUE(t.Declarados()[0].wAuto_Incremento);
      EXPECT_EQ(t.Declarados()[0].wValor_Atual, 8);
    }
  }
  // Versions outside 1 to 4 are refused and the message names the number, 0 as well as 5.
  TTabela_Memoria t;
  EXPECT_EQ(Carregar_Tabela(t, Hex("0500 0000 0000 00000000"), true).wErro,
            QStringLiteral("Unsupported stream version 5"));
  EXPECT_EQ(Carregar_Tabela(t, Hex("0000 0000 0000 00000000"), true).wErro,
            QStringLiteral("Unsupported stream version 0"));
}

TEST(Tabela_Stream, NullAgainstEmptyAndEmptyMemoAsNull) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("S"), ftString, 10);
  t.Definir_Campo(QStringLiteral("W"), ftWideString, 10);
  t.Definir_Campo(QStringLiteral("M"), ftMemo);
  t.Definir_Campo(QStringLiteral("B"), ftBlob);
  const int wNulo = t.Adicionar_Registro();
  const int wVazio = t.Adicionar_Registro();
  // Columns 0 to 2 get an empty string and the blob gets an empty byte array. Record wNulo is
  // never given a value.
  for (int c = 0; c < 3; ++c) t.Definir_Valor(wVazio, c, QString(""));
  t.Definir_Valor(wVazio, 3, QByteArray(""));
  (void)wNulo;
  const QByteArray s = Salvar_Tabela(t, false);
  // Records: null record = 4 zero lengths; empty record = 1 byte 0, 2 bytes 0 0, memo and blob null.
  EXPECT_TRUE(
      s.endsWith(Hex("02000000 00000000 00000000 00000000 00000000"
                     "01000000 00 02000000 0000 00000000 00000000")))
      << s.toHex(' ').toStdString();
  TTabela_Memoria l;
  ASSERT_EQ(Carregar_Tabela(l, s, true).wErro, QString());
  // Every zero length reads back as null.
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(l.Valor(0, c).isNull()) << c;
  // S and W keep their empty values: a nonzero length that holds only zero bytes is an empty
  // string, not a null.
  EXPECT_FALSE(l.Valor(1, 0).isNull());
  EXPECT_EQ(l.Valor(1, 0).toString(), QString());
  EXPECT_FALSE(l.Valor(1, 1).isNull());
  EXPECT_EQ(l.Valor(1, 1).toString(), QString());
  // An empty memo or blob was written with length 0, so it comes back null; for these types the
  // stream does not tell empty from null.
  EXPECT_TRUE(l.Valor(1, 2).isNull());
  EXPECT_TRUE(l.Valor(1, 3).isNull());
}

TEST(Tabela_Stream, FixedSizeTypesRoundTrip) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("I"), ftInteger);
  t.Definir_Campo(QStringLiteral("L"), ftBoolean);
  t.Definir_Campo(QStringLiteral("F"), ftFloat);
  t.Definir_Campo(QStringLiteral("Y"), ftByte);
  t.Definir_Campo(QStringLiteral("B"), ftBlob);
  t.Definir_Campo(QStringLiteral("M"), ftMemo);
  const int r = t.Adicionar_Registro();
  // This is the smallest 32-bit integer, written as -2147483647 - 1 so that the literal itself
  // stays in range.
  t.Definir_Valor(r, 0, -2147483647 - 1);
  t.Definir_Valor(r, 1, false);
  t.Definir_Valor(r, 2, -973.0557);
  t.Definir_Valor(r, 3, 255);
  t.Definir_Valor(r, 4, QByteArray("\x00\x01\xff", 3));
  t.Definir_Valor(r, 5, QStringLiteral("linha 1\r\nlinha 2 ação"));
  const QByteArray s = Salvar_Tabela(t, false);
  EXPECT_NE(s.indexOf(Hex("02000000 0000")), -1);  // false is 2 bytes 0
  EXPECT_NE(s.indexOf(Hex("02000000 ff00")), -1);  // byte 255 then 0
  // Memo text is stored in the single-byte code page, ç as 0xE7 and ã as 0xE3.
  EXPECT_NE(s.indexOf(QByteArray("linha 2 a\xe7\xe3o")), -1);
  TTabela_Memoria l;
  ASSERT_EQ(Carregar_Tabela(l, s, true).wErro, QString());
  EXPECT_EQ(l.Valor(0, 0), QVariant(-2147483647 - 1));
  EXPECT_EQ(l.Valor(0, 1), QVariant(false));
  EXPECT_EQ(l.Valor(0, 2), QVariant(-973.0557));
  EXPECT_EQ(l.Valor(0, 3), QVariant(255));
  EXPECT_EQ(l.Valor(0, 4), QVariant(QByteArray("\x00\x01\xff", 3)));
  EXPECT_EQ(l.Valor(0, 5), QVariant(QStringLiteral("linha 1\r\nlinha 2 ação")));
  // Saving the loaded table reproduces the stream exactly, blob and memo included.
  EXPECT_EQ(Salvar_Tabela(l, false), s);
}

TEST(Tabela_Stream, ParameterTableThirteenDeclaredFields) {
  const TTabela_Memoria t = Tabela_Parametros_Exemplo();
  const QByteArray s = Salvar_Tabela(t, true);
  // After the 13 definitions comes F = 13.
  TBytes d;
  // Version 4, then 13 definitions, each a name, type, size and zero word.
  d.U16(4).U16(13);
  const char *wNomes[] = {"Sequencia",    "Nome",  "Descricao",  "Tipo",     "Tamanho",       "Minimo",
                          "Maximo",       "Obrig", "Maiusculas", "Consulta", "Valores_Lista", "Resultado_Lista",
                          "Valor_Inicial"};
  // These are the type codes and sizes of the 13 fields, in order. Sequencia's 3 and Nome's 1 with
  // size 20 match the ftInteger and ftString fields declared later in this test.
  const quint16 wTipos[] = {3, 1, 24, 44, 3, 1, 1, 5, 5, 1, 16, 16, 1};
  const quint16 wTamanhos[] = {0, 20, 128, 0, 0, 40, 40, 0, 0, 15, 0, 0, 200};
  for (int i = 0; i < 13; ++i) d.Nome(wNomes[i]).U16(wTipos[i]).U16(wTamanhos[i]).U32(0);
  d.U16(13);
  // The declared list repeats each field with kind fkData, followed by the record count 1. Only
  // this prefix is compared, not the values after it.
  for (int i = 0; i < 13; ++i) d.Nome(wNomes[i]).U16(fkData).U16(wTipos[i]).U16(wTamanhos[i]);
  d.U32(1);
  ASSERT_TRUE(s.startsWith(d.b));

  // Loaded without fields into the declared table: values back; into a table lacking
  // Valor_Inicial: that value is skipped.
  TTabela_Memoria wMesma;
  Definir_Tabela_Parametros(wMesma);
  // With false, the values go into the table's own declared fields.
  ASSERT_EQ(Carregar_Tabela(wMesma, s, false).wErro, QString());
  EXPECT_EQ(wMesma.Valor(0, QStringLiteral("Descricao")), QVariant(QStringLiteral("Data inicial — período")));
  EXPECT_EQ(wMesma.Valor(0, QStringLiteral("Obrig")), QVariant(true));
  EXPECT_TRUE(wMesma.Valor(0, QStringLiteral("Resultado_Lista")).isNull());
  // Saving the loaded table gives the same bytes, nulls included.
  EXPECT_EQ(Salvar_Tabela(wMesma, true), s);

  TTabela_Memoria wSem;
  wSem.Declarar_Campo(QStringLiteral("Sequencia"), ftInteger);
  wSem.Declarar_Campo(QStringLiteral("Nome"), ftString, 20);
  // Only the two declared fields are kept, and the values of the other eleven are skipped.
  ASSERT_EQ(Carregar_Tabela(wSem, s, false).wErro, QString());
  EXPECT_EQ(wSem.Quantidade_Campos(), 2);
  EXPECT_EQ(wSem.Valor(0, 1), QVariant(QStringLiteral("DATA_INI")));

  // A stream without Valor_Inicial leaves that field null.
  TTabela_Memoria wAntiga;
  // An older table with the first twelve fields and no Valor_Inicial, holding one record with
  // Sequencia 5.
  for (int i = 0; i < 12; ++i) wAntiga.Declarar_Campo(QString::fromLatin1(wNomes[i]), wTipos[i], wTamanhos[i]);
  wAntiga.Definir_Valor(wAntiga.Adicionar_Registro(), 0, 5);
  TTabela_Memoria wNova;
  Definir_Tabela_Parametros(wNova);
  ASSERT_EQ(Carregar_Tabela(wNova, Salvar_Tabela(wAntiga, true), false).wErro, QString());
  EXPECT_EQ(wNova.Valor(0, 0), QVariant(5));
  EXPECT_TRUE(wNova.Valor(0, QStringLiteral("Valor_Inicial")).isNull());
}

TEST(Tabela_Stream, DeclaredFieldChecksKeepTheTable) {
  // Builds a parameter-table stream whose declared list wAjuste has changed, so each case differs
  // from the loading table in one way.
  auto wStream = [](auto wAjuste) {
    TTabela_Memoria t;
    Definir_Tabela_Parametros(t);
    QList<TCampo_Declarado> wDeclarados = t.Declarados();
    wAjuste(wDeclarados);
    t.Substituir_Campos(t.Definicoes(), wDeclarados);
    return Salvar_Tabela(t, true);
  };
  const struct {
    const char *wNome;
    QByteArray wBytes;
    QString wErro;
  } wCasos[] = {
      {"fewer fields", wStream([](auto &d) { d.removeLast(); }),
       QStringLiteral("The number of persistent fields is greater than the number of fields in the file")},
      {"name differs in case", wStream([](auto &d) { d[1].wNome = QStringLiteral("NOME"); }),
       QStringLiteral("The persistent field FieldName does not match the FieldName of the field in the file")},
      {"type differs", wStream([](auto &d) { d[2].wTipo = ftString; }),
       QStringLiteral("The persistent field Type does not match the Type of the field in the file")},
      {"size larger", wStream([](auto &d) { d[1].wTamanho = 21; }),
       QStringLiteral("The persistent field Size smaller then the Size of the field in the file")},
      {"size smaller passes", wStream([](auto &d) { d[1].wTamanho = 19; }), QString()},
      {"one more field passes", wStream([](auto &d) {
         // Copies the last declared entry under a new name, giving the file 14 declared fields
         // against the table's 13.
         d.append(d.last());
         d.last().wNome = QStringLiteral("Extra");
       }),
       QString()},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    TTabela_Memoria t = Tabela_Parametros_Exemplo();
    // Loading with true into the 13-field table checks its declared fields against the file's. A
    // missing field, a name that differs even only in case, another type, or a file size above the
    // table's fails. A smaller file size or an extra file field passes.
    EXPECT_EQ(Carregar_Tabela(t, c.wBytes, true).wErro, c.wErro);
    if (!c.wErro.isEmpty()) {
      // A failed load leaves the table as it was.
      EXPECT_EQ(t.Quantidade_Registros(), 1);
      EXPECT_EQ(t.Declarados().size(), 13);
    }
  }
}

TEST(Tabela_Stream, DamagedStreamsAreErrors) {
  TTabela_Memoria t = Tabela_Parametros_Exemplo();
  const QByteArray s = Salvar_Tabela(t, true);
  // Cuts at 0, 1, 3 and 40 bytes, and one byte short of the end, all give the same read error. The
  // table keeps its one record.
  for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(40), s.size() - 1}) {
    TTabela_Memoria l = Tabela_Parametros_Exemplo();
    EXPECT_EQ(Carregar_Tabela(l, s.left(n), false).wErro, QStringLiteral("Stream read error")) << n;
    EXPECT_EQ(l.Quantidade_Registros(), 1);
  }
  // A record count the stream cannot hold fails at once, without allocating.
  TBytes h;
  // One integer field and 0xFFFFFFFF records. Each record needs at least its 4-byte length, and no
  // bytes follow the count.
  h.U16(4).U16(1).Nome("A").U16(ftInteger).U16(0).U32(0).U16(0).U32(0xFFFFFFFF);
  TTabela_Memoria l;
  EXPECT_EQ(Carregar_Tabela(l, h.b, true).wErro, QStringLiteral("Stream read error"));
  TBytes z;
  // With no fields, a record takes no bytes, yet the huge count still fails; only the failure is
  // checked.
  z.U16(4).U16(0).U16(0).U32(0xFFFFFFFF);
  EXPECT_FALSE(Carregar_Tabela(l, z.b, true).Ok());
  // A fixed-size value shorter than its type.
  TBytes c;
  // An integer field whose one value claims 1 byte instead of 4.
  c.U16(4).U16(1).Nome("A").U16(ftInteger).U16(0).U32(0).U16(0).U32(1).Valor("\x01");
  EXPECT_EQ(Carregar_Tabela(l, c.b, true).wErro, QStringLiteral("Invalid value size in the stream"));
  // The auto-increment code in a stream older than version 4, which could not be written back.
  for (quint16 v : {1, 3}) {
    TBytes a;
    // Versions 1 and 3, no definitions, and one declared field of type 555: this is refused, since
    // only version 4 carries that type.
    a.U16(v).U16(0).U16(1).Nome("A").U16(fkData).U16(555).U16(1).U32(0);
    EXPECT_EQ(Carregar_Tabela(l, a.b, true).wErro, QStringLiteral("Invalid declared field type in the stream")) << v;
  }
}

TEST(Tabela_Stream, FilesThroughTemporaryFile) {
  QTemporaryDir wPasta;
  const QString wArquivo = QDir(wPasta.path()).filePath(QStringLiteral("KZ4_USERS.DAT"));
  const TTabela_Memoria t = Tabela_Parametros_Exemplo();
  // Saved with false, the table reloads with its record but without declared fields.
  ASSERT_EQ(Salvar_Tabela_Arquivo(t, wArquivo, false).wErro, QString());
  TTabela_Memoria l;
  ASSERT_EQ(Carregar_Tabela_Arquivo(l, wArquivo, true).wErro, QString());
  EXPECT_EQ(l.Quantidade_Registros(), 1);
  EXPECT_TRUE(l.Declarados().isEmpty());
  EXPECT_FALSE(Carregar_Tabela_Arquivo(l, wArquivo + QStringLiteral(".none"), true).Ok());
  // Saving into a folder that does not exist fails and writes nothing.
  EXPECT_FALSE(Salvar_Tabela_Arquivo(t, QDir(wPasta.path()).filePath(QStringLiteral("x/y.DAT")), false).Ok());
}

namespace {

// A rowset document. The schema maps attribute names to fields (c0 through rs:name to Codigo).
// dt:type, with rs:dbtype and rs:long, picks each type, and rs:maybenull='false' marks a required
// field. Rows are z:row elements, one of them inside rs:insert, and Foto's hex spans a line break.
const char *cXml = R"(<?xml version="1.0"?>
<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
  <s:ElementType name='row' content='eltOnly'>
    <s:AttributeType name='c0' rs:name='Codigo' rs:number='1'>
      <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
    </s:AttributeType>
    <s:AttributeType name='Nome' rs:number='2'>
      <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='30'/>
    </s:AttributeType>
    <s:AttributeType name='Descricao'><s:datatype dt:type='string' dt:maxLength='60'/></s:AttributeType>
    <s:AttributeType name='Obs'><s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='2147483647' rs:long='true'/></s:AttributeType>
    <s:AttributeType name='Preco'><s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8'/></s:AttributeType>
    <s:AttributeType name='Data'><s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16'/></s:AttributeType>
    <s:AttributeType name='Ativo'><s:datatype dt:type='boolean' dt:maxLength='2'/></s:AttributeType>
    <s:AttributeType name='Foto'><s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'/></s:AttributeType>
    <s:extends type='rs:rowbase'/>
  </s:ElementType>
</s:Schema>
<rs:data>
  <z:row c0='1' Nome='Ana &amp; Cia' Descricao='Árvore' Obs='a&#13;&#10;b' Preco='12.5' Data='2024-03-01T08:30:00'
         Ativo='True' Foto='0001
  FF'/>
  <rs:insert><z:row c0='2'/></rs:insert>
</rs:data>
</xml>)";

}  // namespace

TEST(Tabela_Stream, XmlFormWithFields) {
  TTabela_Memoria t;
  // A UTF-8 byte-order mark before the document is accepted.
  ASSERT_EQ(Carregar_Tabela(t, QByteArray("\xEF\xBB\xBF") + cXml, true).wErro, QString());
  ASSERT_EQ(t.Quantidade_Campos(), 8);
  // A string with dbtype str is ftString, without it ftWideString, and with rs:long ftMemo. The
  // currency number is ftFloat and the long bin.hex is ftBlob.
  const quint16 wTipos[] = {ftInteger, ftString, ftWideString, ftMemo, ftFloat, ftDateTime, ftBoolean, ftBlob};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.Definicoes()[i].wTipo, wTipos[i]) << i;
  EXPECT_EQ(t.Definicoes()[0].wNome, QStringLiteral("Codigo"));
  EXPECT_TRUE(t.Definicoes()[0].wObrigatorio);
  EXPECT_EQ(t.Definicoes()[1].wTamanho, 30);
  ASSERT_EQ(t.Quantidade_Registros(), 2);
  EXPECT_EQ(t.Valor(0, 0), QVariant(1));
  EXPECT_EQ(t.Valor(0, 1), QVariant(QStringLiteral("Ana & Cia")));
  EXPECT_EQ(t.Valor(0, 2), QVariant(QStringLiteral("Árvore")));
  // The character references &#13;&#10; decode to CR LF.
  EXPECT_EQ(t.Valor(0, 3), QVariant(QStringLiteral("a\r\nb")));
  EXPECT_EQ(t.Valor(0, 4), QVariant(12.5));
  EXPECT_EQ(t.Valor(0, 5), QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 30))));
  EXPECT_EQ(t.Valor(0, 6), QVariant(true));
  // The hex digits are read across the line break and spaces, giving 00 01 FF.
  EXPECT_EQ(t.Valor(0, 7), QVariant(QByteArray("\x00\x01\xff", 3)));
  EXPECT_EQ(t.Valor(1, 0), QVariant(2));
  // A field the row leaves out is null.
  EXPECT_TRUE(t.Valor(1, 1).isNull());
  // The binary form of what was read loads back the same.
  TTabela_Memoria b;
  // Saving the XML-loaded table in binary form and loading it again gives the same values.
  ASSERT_EQ(Carregar_Tabela(b, Salvar_Tabela(t, false), true).wErro, QString());
  EXPECT_EQ(b.Valor(0, 1), t.Valor(0, 1));
}

TEST(Tabela_Stream, XmlFormIntoExistingFieldsAndErrors) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("CODIGO"), ftInteger);
  t.Definir_Campo(QStringLiteral("Nome"), ftWideString, 40);
  // Loading into existing fields with false matches columns by name regardless of case, so CODIGO
  // takes Codigo. Columns without a field are dropped, and the table keeps its two fields.
  ASSERT_EQ(Carregar_Tabela(t, cXml, false).wErro, QString());
  EXPECT_EQ(t.Quantidade_Campos(), 2);
  EXPECT_EQ(t.Valor(0, 0), QVariant(1));
  EXPECT_EQ(t.Valor(0, 1), QVariant(QStringLiteral("Ana & Cia")));
  // Without entity decoding the text stays as written.
  ASSERT_EQ(Carregar_Tabela(t, cXml, false, false).wErro, QString());
  EXPECT_EQ(t.Valor(0, 1), QVariant(QStringLiteral("Ana &amp; Cia")));

  const QByteArray x(cXml);
  const struct {
    const char *wNome;
    QByteArray wXml;
    QString wErro;
  } wCasos[] = {
      {"not well formed", x.left(x.size() / 2), QStringLiteral("Invalid XML document")},
      {"no schema", QByteArray("<xml><rs:data/></xml>"), QStringLiteral("Invalid XML document")},
      {"row attribute naming no field", QByteArray(x).replace("<z:row c0='2'/>", "<z:row c9='2'/>"),
       QStringLiteral("Invalid XML document")},
      {"bad number", QByteArray(x).replace("c0='2'", "c0='dois'"), QStringLiteral("Invalid XML document")},
      {"type not supported", QByteArray(x).replace("dt:type='boolean'", "dt:type='vector'"),
       QStringLiteral("Data type is not supported")},
  };
  // Each malformed case gives the one generic message; only an unknown dt:type gets its own.
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    TTabela_Memoria l;
    EXPECT_EQ(Carregar_Tabela(l, c.wXml, true).wErro, c.wErro);
  }
}

TEST(Tabela_Stream, XmlNumbersInTheRegionalFormat) {
  // pt-BR is set as the regional format before loading: dot groups thousands and comma marks
  // decimals, so 1.234,5 reads as 1234.5.
  TRegional r = TRegional::Pt_BR();
  Definir_Regional(r);
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("Preco"), ftFloat);
  ASSERT_EQ(Carregar_Tabela(t, QByteArray(cXml).replace("Preco='12.5'", "Preco='1.234,5'"), false).wErro, QString());
  EXPECT_EQ(t.Valor(0, 0), QVariant(1234.5));
}
