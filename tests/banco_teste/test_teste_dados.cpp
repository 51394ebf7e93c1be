// The sample rows of the local test database and the embedded sample templates and icons.
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "banco_teste/kv_Dados_Teste.h"
#include "banco_teste/kv_Relatorios_Teste.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"
#include "formatos/kv_Template.h"
#include "formatos/kv_Zip.h"
#include "test_support.h"

namespace {

// Every expected date below is derived from this fixed day with addDays, so the checks do not
// depend on the day the tests run.
const QDate cHoje(2024, 3, 31);  // the day after a daylight-saving change in much of Europe

// There are 446 items over 100 invoices, about 4.5 each, which fits the range of 2 to 9 items per
// invoice checked in InvariantesDeTodasAsLinhas.
TEST(Dados_Teste, TabelasFixasEContagens) {
  const TDados_Teste d = Gerar_Dados_Teste(cHoje);
  ASSERT_EQ(d.Clientes.size(), 12);
  ASSERT_EQ(d.Produtos.size(), 12);
  ASSERT_EQ(d.Notas.size(), 100);
  EXPECT_EQ(d.Itens.size(), 446);
  // Client codes run from 1 to 12 in list order, so a client's code is its index plus one.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(d.Clientes[i].codCLIENTE, i + 1);
    EXPECT_FALSE(d.Clientes[i].NOME.isEmpty());
    EXPECT_LE(d.Clientes[i].NOME.size(), 45);
  }
  EXPECT_EQ(d.Produtos[0].codPROD, "C-0002");
  EXPECT_EQ(d.Produtos[2].DESCRICAO, QString::fromUtf8("Régua Acrílico"));
  EXPECT_EQ(d.Produtos[11].codPROD, "L-9441");
  EXPECT_DOUBLE_EQ(d.Produtos[11].cstPS, 2.95);
  EXPECT_EQ(d.Notas.first().nNF, 2001);
  EXPECT_EQ(d.Notas.last().nNF, 2100);
}

// Invoice 2001 pins down the generator's output: any change to the unit-price formula or to the
// product or quantity sequence moves this total or these items.
TEST(Dados_Teste, PrimeiraNota) {
  const TDados_Teste d = Gerar_Dados_Teste(cHoje);
  const TNota_Teste &n = d.Notas.first();
  EXPECT_NEAR(n.vlrTOTAL, 973.0557, 1e-9);
  EXPECT_EQ(n.codCLIENTE, 6);
  // Its five items come from the first five slots.
  const QStringList wCodigos{"L-0391", "E-1964", "F-0293", "T-1230", "E-8201"};
  const QList<double> wQuantidades{11, 12, 23, 4, 15};
  // Items are stored grouped by invoice in invoice order, and nITEM restarts at 1 for each
  // invoice, so indexes 0 to 4 are the items of invoice 2001.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(d.Itens[k].nNF, 2001);
    EXPECT_EQ(d.Itens[k].nITEM, k + 1);
    EXPECT_EQ(d.Itens[k].codPROD, wCodigos[k]);
    EXPECT_EQ(d.Itens[k].qtdVENDA, wQuantidades[k]);
  }
  EXPECT_NEAR(d.Itens[0].vlrUNITARIO, 4.697, 1e-12);  // (2.45 + 0.45 + 0.95) x 1.22, not rounded
  // Index 5 already belongs to invoice 2002, which shows that invoice 2001 has exactly five items.
  EXPECT_EQ(d.Itens[5].nNF, 2002);
}

TEST(Dados_Teste, DatasRelativasAoDiaAZeroHora) {
  const TDados_Teste d = Gerar_Dados_Teste(cHoje);
  for (const TNota_Teste &n : d.Notas) {
    // i runs from 1 to 100 and each group of three i values shares a day: i = 1 and 2 give -1, i =
    // 3 gives -2, and i = 100 gives 33 + 1 = -34, matching the spot checks below.
    const int i = n.nNF - 2000;
    EXPECT_EQ(n.dtNF.date(), cHoje.addDays(-((i / 3) + 1))) << n.nNF;
    // Every invoice time is exactly midnight; only the day varies.
    EXPECT_EQ(n.dtNF.time(), QTime(0, 0)) << n.nNF;
  }
  EXPECT_EQ(d.Notas[0].dtNF.date(), cHoje.addDays(-1));
  EXPECT_EQ(d.Notas[1].dtNF.date(), cHoje.addDays(-1));
  EXPECT_EQ(d.Notas[2].dtNF.date(), cHoje.addDays(-2));
  EXPECT_EQ(d.Notas.last().dtNF.date(), cHoje.addDays(-34));
}

TEST(Dados_Teste, InvariantesDeTodasAsLinhas) {
  const TDados_Teste d = Gerar_Dados_Teste(cHoje);
  QSet<QString> wCodigos;
  for (const TProduto_Teste &p : d.Produtos) wCodigos.insert(p.codPROD);
  // One cursor j is shared across all invoices, so this walk only works if items are contiguous
  // per invoice and in the same order as Notas.
  int j = 0;
  for (const TNota_Teste &n : d.Notas) {
    EXPECT_GE(n.codCLIENTE, 1);
    EXPECT_LE(n.codCLIENTE, 12);
    double wTotal = 0;
    int wItens = 0;
    // The inner loop stops at the first item of the next invoice; wItens counts the items consumed
    // and checks that nITEM numbers them 1, 2, 3 and so on.
    for (; j < d.Itens.size() && d.Itens[j].nNF == n.nNF; ++j, ++wItens) {
      const TItem_Teste &it = d.Itens[j];
      EXPECT_EQ(it.nITEM, wItens + 1);
      EXPECT_TRUE(wCodigos.contains(it.codPROD));
      EXPECT_GE(it.qtdVENDA, 1);
      EXPECT_LE(it.qtdVENDA, 96);
      // Quantities are whole numbers from 1 to 96, even though they are held as double.
      EXPECT_EQ(it.qtdVENDA, std::floor(it.qtdVENDA));
      wTotal += it.vlrUNITARIO * it.qtdVENDA;
    }
    EXPECT_GE(wItens, 2) << n.nNF;
    EXPECT_LE(wItens, 9) << n.nNF;
    // The comparison is exact, not within a tolerance, so vlrTOTAL must equal this sum of unit
    // price times quantity, added in item order, bit for bit.
    EXPECT_EQ(wTotal, n.vlrTOTAL) << n.nNF;
  }
  // j reaching the end proves that no item belongs to an invoice number absent from Notas.
  EXPECT_EQ(j, d.Itens.size());
}

// Two builds for the same day must agree field by field on dates, totals, clients, products and
// unit prices.
TEST(Dados_Teste, MesmasLinhasDuasVezes) {
  const TDados_Teste a = Gerar_Dados_Teste(cHoje), b = Gerar_Dados_Teste(cHoje);
  ASSERT_EQ(a.Itens.size(), b.Itens.size());
  for (int i = 0; i < a.Notas.size(); ++i) {
    EXPECT_EQ(a.Notas[i].dtNF, b.Notas[i].dtNF);
    EXPECT_EQ(a.Notas[i].vlrTOTAL, b.Notas[i].vlrTOTAL);
    EXPECT_EQ(a.Notas[i].codCLIENTE, b.Notas[i].codCLIENTE);
  }
  for (int i = 0; i < a.Itens.size(); ++i) {
    EXPECT_EQ(a.Itens[i].codPROD, b.Itens[i].codPROD);
    EXPECT_EQ(a.Itens[i].vlrUNITARIO, b.Itens[i].vlrUNITARIO);
  }
}

// Descriptions and texts are compared exactly, including odd capitals such as "D.DiA" and "DAta
// final", so they must be kept as stored.
TEST(Relatorios_Teste, DefinicoesDasTres) {
  const QList<TRelatorio_Teste> &r = Relatorios_Teste();
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].csDESCRICAO, "Custo de produtos - Teste");
  EXPECT_EQ(r[1].csDESCRICAO, "Produtos x cliente - Teste");
  EXPECT_EQ(r[2].csDESCRICAO, QString::fromUtf8("Resumo diário de vendas - Teste"));
  EXPECT_EQ(r[1].Consultas[1].Referencia, "=$8:$8");
  EXPECT_TRUE(r[2].Consultas[0].Apagar);
  EXPECT_EQ(r[2].Parametros[1].Valor_Inicial, "D.DiA");
  EXPECT_EQ(r[1].Parametros[2].Descricao, "DAta final");
  // The comments use CRLF line breaks and the last one ends in a trailing space; both are part of
  // the expected text.
  EXPECT_TRUE(r[0].Comentarios.contains("\r\n   - Custos com setores produtivos."));
  EXPECT_TRUE(r[2].Comentarios.endsWith("acima. "));
}

// Every template is embedded, opens in an independent reader and holds the tags its queries feed.
TEST(Relatorios_Teste, TemplatesEIconesEmbutidos) {
  QTemporaryDir wPasta;
  ASSERT_TRUE(wPasta.isValid());
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    SCOPED_TRACE(r.csNOME.toStdString());
    // A PNG whose header (IHDR) says 256 x 256.
    const QByteArray wIcone = Ler_Recurso_Teste(r.Recurso_Icone);
    // More than 24 bytes are required so that the reads at offsets 16 and 20 stay in bounds: PNG
    // has an 8-byte signature, a 4-byte chunk length and the 4-byte IHDR tag, then big-endian
    // width and height.
    ASSERT_GT(wIcone.size(), 24);
    EXPECT_TRUE(wIcone.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(qFromBigEndian<quint32>(wIcone.constData() + 16), 256u);
    EXPECT_EQ(qFromBigEndian<quint32>(wIcone.constData() + 20), 256u);
    const QByteArray wTemplate = Ler_Recurso_Teste(r.Recurso_Template);
    // "PK" is the zip signature; the workbook template is a zip archive.
    ASSERT_TRUE(wTemplate.startsWith("PK"));
    const QString wArquivo = wPasta.filePath(r.csNOME);
    QFile f(wArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wTemplate);
    f.close();
    QByteArray wSaida;
    // openpyxl loads the written file outside this program and prints the coordinate and text of
    // every string cell. A non-zero exit means the file did not load, and the output is shown with
    // the failure.
    const int wCodigo = teste::Executar("/usr/bin/python3",
                                        {"-c",
                                         "import sys, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                         "for ws in wb:\n"
                                         "  for row in ws.iter_rows():\n"
                                         "    for c in row:\n"
                                         "      if isinstance(c.value, str): print(c.coordinate, c.value)\n",
                                         wArquivo},
                                        &wSaida);
    ASSERT_EQ(wCodigo, 0) << wSaida.toStdString();
    const QString wTexto = QString::fromUtf8(wSaida);
    // openpyxl returns formulas as strings starting with "=", so a SUM formula shows up in this
    // output.
    EXPECT_TRUE(wTexto.contains("=SUM(")) << "a total row";
    // Each query's name must open a tag of the form "<#Name." in some cell.
    for (const TConsultas &c : r.Consultas) EXPECT_TRUE(wTexto.contains("<#" + c.Nome + ".")) << c.Nome.toStdString();
  }
}

// The archives of a stored definition, read back by our reader and by Python's zipfile.
TEST(Relatorios_Teste, ArquivosDaLinha) {
  QTemporaryDir wPasta;
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    SCOPED_TRACE(r.csID);
    // The stored row has 23 named columns from csID to csDATA_FINAL; map c gives access to them by
    // name.
    const TResultado<QList<TColuna_Valor>> wLinha = Linha_Relatorio_Teste(r);
    ASSERT_TRUE(wLinha.Ok()) << wLinha.wErro.toStdString();
    ASSERT_EQ(wLinha->size(), 23);
    QMap<QString, QVariant> c;
    for (const TColuna_Valor &v : *wLinha) c[v.wNome] = v.wValor;
    EXPECT_EQ(wLinha->first().wNome, "csID");
    EXPECT_EQ(wLinha->last().wNome, "csDATA_FINAL");
    // Comments are stored as ANSI bytes and De_Ansi must turn them back into the original text.
    EXPECT_EQ(De_Ansi(c["csCOMENTARIOS"].toByteArray()), r.Comentarios);

    // Template archive: the embedded workbook as it is.
    const TTemplate_Expandido t = Expandir_Template(c["csTEMPLATE"].toByteArray());
    ASSERT_TRUE(t.wOk) << t.wErro.toStdString();
    EXPECT_EQ(t.wPlanilha, Ler_Recurso_Teste(r.Recurso_Template));

    // Query archive: names in order, deflated, texts as stored.
    const QString wArquivo = wPasta.filePath(QStringLiteral("q%1.zip").arg(r.csID));
    QFile f(wArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c["csQUERYS"].toByteArray());
    f.close();
    QByteArray wSaida;
    // The script fails unless every entry uses compression type 8 (deflate). It then prints
    // name=text for entries starting with C, M, L or R, decoding them as cp1252 and replacing CRLF
    // with '|'.
    ASSERT_EQ(teste::Executar("/usr/bin/python3",
                              {"-c",
                               "import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "assert all(i.compress_type == 8 for i in z.infolist())\n"
                               "print(' '.join(i.filename + '=' + z.read(i).decode('cp1252').replace('\\r\\n', '|') "
                               "for i in z.infolist() if i.filename[0] in 'CMLR'))\n",
                               wArquivo},
                              &wSaida),
              0)
        << wSaida.toStdString();
    // The "Consultas" entry also starts with C and holds the query count. For two queries the
    // expected text reads "Consultas=2 C_000=… M_000=L L_000=N R_000=… C_001=…", with the index
    // padded to three digits.
    QString wEsperado = QStringLiteral("Consultas=%1").arg(r.Consultas.size());
    for (int i = 0; i < r.Consultas.size(); ++i) {
      const TConsultas &q = r.Consultas[i];
      const QString s = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
      // The L_ entry is "A" when the query has Apagar set and "N" otherwise; the M_ entry is
      // always "L".
      wEsperado += QStringLiteral(" C_%1=%2 M_%1=L L_%1=%3 R_%1=%4").arg(s, q.Nome, q.Apagar ? "A" : "N", q.Referencia);
    }
    EXPECT_EQ(QString::fromUtf8(wSaida).trimmed(), wEsperado);
    const TResultado<QList<TEntrada_Zip>> z = Ler_Zip(c["csQUERYS"].toByteArray());
    ASSERT_TRUE(z.Ok());
    // The archive holds the count entry plus six entries per query, so one query gives 7 entries
    // and three queries give 19.
    ASSERT_EQ(z->size(), 1 + 6 * r.Consultas.size());
    EXPECT_EQ(De_Ansi((*z)[3].wDados), r.Consultas[0].Comandos);
    EXPECT_EQ((*z)[2].wDados.size(), 0);  // no description: an entry of 0 bytes

    // Parameter archive: the parameter table with its 13 declared fields.
    const TResultado<QList<TEntrada_Zip>> p = Ler_Zip(c["csPARAMETROS"].toByteArray());
    ASSERT_TRUE(p.Ok());
    ASSERT_EQ(p->size(), 1);
    EXPECT_EQ((*p)[0].wNome, "PARAMS");
    TTabela_Memoria wTabela;
    // An empty wErro means the parameter table loaded.
    ASSERT_EQ(Carregar_Tabela(wTabela, (*p)[0].wDados, true).wErro, "");
    EXPECT_EQ(wTabela.Declarados().size(), 13);
    // The table has one record per parameter, in definition order, so record i is compared with
    // Parametros[i].
    ASSERT_EQ(wTabela.Quantidade_Registros(), r.Parametros.size());
    for (int i = 0; i < r.Parametros.size(); ++i) {
      const TParametro_Relatorio &e = r.Parametros[i];
      EXPECT_EQ(wTabela.Valor(i, "Sequencia").toInt(), e.Sequencia);
      EXPECT_EQ(wTabela.Valor(i, "Nome").toString(), e.Nome);
      EXPECT_EQ(wTabela.Valor(i, "Descricao").toString(), e.Descricao);
      EXPECT_EQ(wTabela.Valor(i, "Tipo").toInt(), e.Tipo);
      EXPECT_EQ(wTabela.Valor(i, "Obrig").toBool(), e.Obrig);
      EXPECT_EQ(wTabela.Valor(i, "Consulta").toString(), e.Consulta);
      EXPECT_EQ(wTabela.Valor(i, "Valores_Lista").toString(), e.Valores_Lista);
      EXPECT_EQ(wTabela.Valor(i, "Valor_Inicial").toString(), e.Valor_Inicial);
    }
  }
}

}  // namespace
