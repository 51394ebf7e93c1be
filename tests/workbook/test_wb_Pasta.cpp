// The workbook model: opening and saving keeps a template's content, the operations the runner uses,
// and refusal of what is not an .xlsx.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "apoio_workbook.h"
#include "workbook/model/wb_Pasta.h"

using namespace wb;
using teste_wb::Abrir_Modelo;
using teste_wb::Despejar;
using teste_wb::Salvar;

namespace {

// Parameterised by the template's file name among the fixtures.
class Ida_E_Volta : public testing::TestWithParam<const char *> {};

// Saving an unfilled template gives back the same content, as read by openpyxl.
TEST_P(Ida_E_Volta, Mesmo_Conteudo) {
  // The raw fixture bytes, used only for their openpyxl dump.
  const QByteArray wOriginal = teste_wb::Modelo(QString::fromLatin1(GetParam()));
  auto p = Abrir_Modelo(QString::fromLatin1(GetParam()));
  ASSERT_TRUE(p);
  const QByteArray wSalvo = Salvar(*p);
  // Comparing openpyxl dumps rather than bytes means differences in zip layout, compression or XML
  // spelling that leave the content alone are not failures.
  QJsonObject a = Despejar(wOriginal), b = Despejar(wSalvo);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a, b) << QJsonDocument(a).toJson().toStdString() << "\n---\n" << QJsonDocument(b).toJson().toStdString();
  // And reopening what we wrote gives the same again.
  auto r = TPasta_Trabalho::Abrir(wSalvo);
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  EXPECT_EQ(Despejar(Salvar(**r.wValor)), a);
}

// Five templates, each checked on its own.
INSTANTIATE_TEST_SUITE_P(Modelos, Ida_E_Volta,
                         testing::Values("completo.xlsx", "banda_simples.xlsx", "configuracao.xlsx",
                                         "cabecalho_nome.xlsx", "duas_folhas.xlsx"));

// Celula takes the row and then the column, both one-based, so (2,1) is A2; Planilha takes a
// zero-based sheet index.
TEST(Pasta, Le_O_Que_O_Renderizador_Precisa) {
  auto p = Abrir_Modelo(QStringLiteral("completo.xlsx"));
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Quantidade_Planilhas(), 2);
  const TPlanilha &f = p->Planilha(0);
  EXPECT_EQ(f.wNome, u"Completo");
  const TCelula *a2 = f.Celula(2, 1);
  ASSERT_TRUE(a2);
  EXPECT_EQ(a2->wTipo, TTipo_Celula::Numero);
  EXPECT_DOUBLE_EQ(a2->wNumero, 3.25);
  // The cell keeps only a style index; its number format code is looked up through Estilos.
  EXPECT_EQ(p->Estilos().Codigo_Numero(a2->wEstilo), u"0.00%");
  const TCelula *c2 = f.Celula(2, 3);
  ASSERT_TRUE(c2);
  // Formula returns the text without the leading '='.
  EXPECT_EQ(f.Formula(*c2), u"A2*2");
  EXPECT_EQ(f.Celula(2, 2)->wTipo, TTipo_Celula::Booleano);
  // The double inner space and the trailing space are kept exactly as stored.
  EXPECT_EQ(f.Texto(*f.Celula(3, 1)), u"texto com  espaços ");
  TFormato_Celula t = p->Estilos().Formato(f.Celula(1, 1)->wEstilo);
  EXPECT_EQ(t.wFonte.wNome, u"Arial");
  EXPECT_TRUE(t.wFonte.wNegrito);
  EXPECT_TRUE(t.wFonte.wItalico);
  EXPECT_DOUBLE_EQ(t.wFonte.wTamanho, 16);
  // Resolver_Cor gives a 32-bit value with the alpha in the top byte, here FF.
  EXPECT_EQ(p->Estilos().Resolver_Cor(t.wFonte.wCor), 0xFF1F4E79u);
  EXPECT_EQ(t.wAlinhamento.wHorizontal, u"center");
  EXPECT_TRUE(t.wAlinhamento.wQuebrar_Texto);
  TFormato_Celula b3 = p->Estilos().Formato(f.Celula(3, 2)->wEstilo);
  EXPECT_EQ(b3.wPreenchimento.wPadrao, u"solid");
  EXPECT_EQ(p->Estilos().Resolver_Cor(b3.wPreenchimento.wFrente), 0xFFFFFF00u);
  EXPECT_EQ(b3.wBorda.wEsquerda.wEstilo, u"thick");
  EXPECT_EQ(b3.wBorda.wSuperior.wEstilo, u"dashed");
  EXPECT_DOUBLE_EQ(f.Largura_Coluna(2), 22);
  EXPECT_TRUE(f.Coluna_Oculta(4));
  EXPECT_DOUBLE_EQ(f.Altura_Linha(3), 30);
  EXPECT_TRUE(f.Linha_Oculta(4));
  EXPECT_EQ(f.wPainel_Linhas, 1u);
  EXPECT_EQ(f.wPainel_Colunas, 1u);
  ASSERT_EQ(f.wMescladas.size(), 1u);
  EXPECT_EQ(f.wMescladas[0], (TArea{1, 1, 1, 3}));
  // Area_Mesclada finds the merge that holds a cell and returns a pointer into wMescladas, so the
  // check is by address; (1,2) is B1, which lies inside that merge.
  EXPECT_EQ(f.Area_Mesclada(1, 2), &f.wMescladas[0]);
  EXPECT_TRUE(f.wConfig_Pagina.Paisagem());
  EXPECT_EQ(f.wConfig_Pagina.Tamanho_Papel(), 9);
  EXPECT_EQ(f.wConfig_Pagina.Escala(), 80);
  EXPECT_DOUBLE_EQ(f.wMargens.wEsquerda, 0.5);
  EXPECT_TRUE(f.wOpcoes_Impressao.wLinhas_Grade);
  EXPECT_TRUE(f.wOpcoes_Impressao.wCentralizar_Horizontal);
  EXPECT_EQ(f.wCabecalho_Rodape.wCabecalho_Impar, u"&CCabeçalho");
  EXPECT_EQ(f.wCabecalho_Rodape.wRodape_Impar, u"&R&P de &N");
  ASSERT_EQ(f.wQuebras_Linhas.size(), 1u);
  EXPECT_EQ(f.wQuebras_Linhas[0].wId, 5u);
  // The print area and print titles are asked for by sheet index, the same index Planilha uses.
  auto a = p->Area_Impressao(0);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], (TArea{1, 1, 10, 3}));
  TTitulos_Impressao ti = p->Titulos_Impressao(0);
  EXPECT_EQ(ti.wLinha1, 1u);
  EXPECT_EQ(ti.wLinha2, 2u);
  // The last row that holds a cell.
  EXPECT_EQ(f.Ultima_Linha(), 7u);
  EXPECT_EQ(p->Propriedades().wTitulo, u"Modelo");
}

// configuracao.xlsx holds four sheets, and the active one is at index 1.
TEST(Pasta, Operacoes_Da_Execucao) {
  auto p = Abrir_Modelo(QStringLiteral("configuracao.xlsx"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Quantidade_Planilhas(), 4);
  // The dump names this sheet Manter, so the lookup ignores case; an unknown name gives -1.
  EXPECT_EQ(p->Indice_Planilha(QStringLiteral("MANTER")), 2);
  EXPECT_EQ(p->Indice_Planilha(QStringLiteral("nenhuma")), -1);
  EXPECT_EQ(p->Aba_Ativa(), 1);
  // Properties removed, then the three texts set.
  p->Propriedades().Limpar();
  p->Propriedades().wTitulo = QStringLiteral("Quadrivo");
  p->Propriedades().wAutor = QStringLiteral("Gerado pelo Quadrivo");
  // The CR LF line break must come back unchanged in the dump.
  p->Propriedades().wComentarios = QStringLiteral("linha 1\r\nlinha 2");
  // A cell emptied keeps nothing.
  p->Planilha(0).Limpar_Celula(1, 1);
  // A workbook-wide name replaced, another added.
  p->Definir_Nome(QStringLiteral("mantido"), QStringLiteral("=Manter!$A$2"));
  // A name with no sheet prefix, covering whole rows 5 and 6.
  p->Definir_Nome(QStringLiteral("__Itens__"), QStringLiteral("=$5:$6"));
  // Deleting the active sheet takes its names and print area along; the next sheet becomes active.
  ASSERT_TRUE(p->Excluir_Planilha(1));
  // Index 7 is out of range, so the call returns false and changes nothing, as the count of three
  // shows.
  EXPECT_FALSE(p->Excluir_Planilha(7));
  EXPECT_EQ(p->Quantidade_Planilhas(), 3);
  const QByteArray s = Salvar(*p);
  QJsonObject d = Despejar(s);
  QJsonArray folhas = d.value(QStringLiteral("folhas")).toArray();
  ASSERT_EQ(folhas.size(), 3);
  EXPECT_EQ(folhas[1].toObject().value(QStringLiteral("nome")).toString(), u"Manter");
  QJsonObject nomes = d.value(QStringLiteral("nomes")).toObject();
  // Intervalo is no longer there, and only the two names set above remain.
  EXPECT_FALSE(nomes.contains(QStringLiteral("Intervalo")));
  EXPECT_EQ(nomes.value(QStringLiteral("Mantido")).toString(), u"Manter!$A$2");
  EXPECT_EQ(nomes.value(QStringLiteral("__Itens__")).toString(), u"$5:$6");
  EXPECT_EQ(nomes.size(), 2);
  EXPECT_EQ(d.value(QStringLiteral("ativa")).toString(), u"Manter");
  // Limpar_Celula(1,1) on sheet 0 removed A1 of Dados outright rather than leaving an empty value
  // behind.
  EXPECT_FALSE(teste_wb::Folha(d, QStringLiteral("Dados"))
                   .value(QStringLiteral("celulas"))
                   .toObject()
                   .contains(QStringLiteral("A1")));
  QJsonObject pr = d.value(QStringLiteral("propriedades")).toObject();
  EXPECT_EQ(pr.value(QStringLiteral("titulo")).toString(), u"Quadrivo");
  EXPECT_EQ(pr.value(QStringLiteral("autor")).toString(), u"Gerado pelo Quadrivo");
  EXPECT_EQ(pr.value(QStringLiteral("comentarios")).toString(), u"linha 1\r\nlinha 2");
  // Nothing of the deleted sheet is left in the package.
  auto r = TPasta_Trabalho::Abrir(s);
  ASSERT_TRUE(r.Ok());
  // The deleted sheet's part must not be left in the package.
  for (const TEntrada_Pacote &e : (*r.wValor)->wPacote.Entradas()) EXPECT_NE(e.wCaminho, u"xl/worksheets/sheet2.xml");
  // LibreOffice opens what the operations wrote, and an untouched template saved by us.
  auto wCsv = teste_wb::Csv_LibreOffice({s, Salvar(*Abrir_Modelo(QStringLiteral("completo.xlsx")))});
  // The template's first sheet starts with Título.
  EXPECT_TRUE(wCsv[1].startsWith(QStringLiteral("Título"))) << wCsv[1].toStdString();
}

// The package with one bit changed in an entry's deflated data, or in the CRC its headers give.
QByteArray Entrada_Alterada(const char *wEntrada, bool wCrc) {
  // The bytes of completo.xlsx; wAchou records whether any header named the entry.
  QByteArray b = teste_wb::Modelo(QStringLiteral("completo.xlsx"));
  bool wAchou = false;
  for (const char *wAssinatura : {"PK\x03\x04", "PK\x01\x02"}) {  // local and central headers
    // The third signature byte is 3 in a local header and 1 in a central one.
    const bool wLocal = wAssinatura[2] == 3;
    for (qsizetype k = b.indexOf(wAssinatura); k >= 0; k = b.indexOf(wAssinatura, k + 1)) {
      // Reads a little-endian 16-bit field at offset o from the header at k, the way zip headers
      // store their fields.
      auto u16 = [&](qsizetype o) { return int(uchar(b[k + o])) | int(uchar(b[k + o + 1])) << 8; };
      // Under the zip format the name length sits at 26 and the extra-field length at 28 in a
      // local header, two bytes later in a central one; the name itself starts at 30 or at 46.
      const int n = u16(wLocal ? 26 : 28), x = u16(wLocal ? 28 : 30);
      const qsizetype wNome = k + (wLocal ? 30 : 46);
      // Headers of other entries, and signature bytes that happen to turn up elsewhere, fail this
      // name check and are skipped.
      if (b.mid(wNome, n) != wEntrada) continue;
      wAchou = true;
      // The CRC is at 14 in a local header and at 16 in a central one. Both headers get the same
      // bit flipped, so they agree with each other and the mismatch shows only when the data is
      // checked. Otherwise only the local header is followed by data, and the flip lands on the
      // 21st byte of the deflated stream, after the name and the extra field.
      if (wCrc)
        b[k + (wLocal ? 14 : 16)] = char(b[k + (wLocal ? 14 : 16)] ^ 0x01);
      else if (wLocal)
        b[wNome + n + x + 20] = char(b[wNome + n + x + 20] ^ 0x10);
    }
  }
  // Fails the test if no header named the entry, so a case cannot pass on untouched bytes.
  EXPECT_TRUE(wAchou) << wEntrada;
  return b;
}

// Each case pairs bytes with a fragment that the error text must contain.
TEST(Pasta, Recusa_O_Que_Nao_E_Xlsx) {
  // Case label, input bytes and expected error fragment.
  struct {
    const char *wCaso;
    QByteArray wBytes;
    const char *wErro;
  } casos[] = {
      {"xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'), ".xls"},
      {"texto", QByteArray("Nome;Valor\n1;2\n"), "não é uma pasta de trabalho .xlsx"},
      {"vazio", QByteArray(), "não é uma pasta de trabalho .xlsx"},
      {"zip cortado", teste_wb::Modelo(QStringLiteral("completo.xlsx")).left(700), "não é uma pasta de trabalho"},
      {"planilha alterada", Entrada_Alterada("xl/worksheets/sheet1.xml", false),
       "danificada (xl/worksheets/sheet1.xml)"},
      {"CRC alterado", Entrada_Alterada("xl/worksheets/sheet1.xml", true), "danificada (xl/worksheets/sheet1.xml)"},
  };
  // Every case must fail to open and name its cause; a damaged entry is named by its path.
  for (const auto &c : casos) {
    auto r = TPasta_Trabalho::Abrir(c.wBytes);
    EXPECT_FALSE(r.Ok()) << c.wCaso;
    EXPECT_TRUE(r.wErro.contains(QString::fromUtf8(c.wErro))) << c.wCaso << ": " << r.wErro.toStdString();
  }
  // A zip package of another kind (a text document) is refused too.
  auto p = TPacote::Ler(teste_wb::Modelo(QStringLiteral("completo.xlsx")));
  ASSERT_TRUE(p.Ok());
  TPacote k = *p.wValor;
  auto t = Ler_Tipos_Conteudo(*k.Dados(QStringLiteral("[Content_Types].xml")));
  ASSERT_TRUE(t.Ok());
  t.wValor->Definir(QStringLiteral("xl/workbook.xml"),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
  // The rewritten content types go back into the package before Gravar zips it again.
  k.Definir(QStringLiteral("[Content_Types].xml"), Escrever_Tipos_Conteudo(*t.wValor));
  auto r = TPasta_Trabalho::Abrir(*k.Gravar().wValor);
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(r.wErro.contains(QStringLiteral(".xlsx")));
}

}  // namespace
