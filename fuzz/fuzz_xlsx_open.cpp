// Opens arbitrary bytes as an .xlsx; what opens is saved, reopened and filled by the template engine with a
// small table and a value. No input may crash, hang or allocate without bound. An input that starts with
// "<" is taken as the XML of the only sheet of a small package, so that mutations reach the part readers
// instead of stopping at the zip's checksums. The runs of rich texts (inline ones come from the sheet) and header pictures are read,
// and the sheets' conditional formats evaluated.
#include <cstddef>
#include <cstdint>

#include "tests/support/fonte_memoria.h"
#include "workbook/model/wb_Formatos_Condicionais.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/parts/wb_Imagens_Cabecalho.h"
#include "workbook/parts/wb_Trechos_Ricos.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

QByteArray Pacote_Com_Planilha(const QByteArray &wPlanilha) {
  wb::TPacote p;
  p.Definir(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  p.Definir(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>");
  p.Definir(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"F\" "
            "sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames><definedName name=\"__T__\">F!$2:$3</definedName>"
            "<definedName name=\"II_T_IIX\">F!$C:$C</definedName></definedNames></workbook>");
  p.Definir(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  p.Definir(QStringLiteral("xl/worksheets/sheet1.xml"), wPlanilha);
  auto r = p.Gravar(1);
  return r.Ok() ? *r.wValor : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  QByteArray wBytes(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  if (wBytes.startsWith('<')) wBytes = Pacote_Com_Planilha(wBytes);
  auto p = wb::TPasta_Trabalho::Abrir(wBytes);
  if (!p.Ok()) return 0;
  auto s = (*p.wValor)->Salvar();
  if (!s.Ok()) return 0;
  auto q = wb::TPasta_Trabalho::Abrir(*s.wValor);
  if (!q.Ok()) __builtin_trap();  // what we write must open again
  // the runs of every rich text, as the renderer reads them
  const wb::TTextos &x = (*q.wValor)->Textos();
  for (uint32_t i = 0; i < x.Quantidade(); ++i)
    if (!x.Rico(i).isEmpty()) (void)wb::Ler_Trechos_Ricos(x.Rico(i));
  // and the pictures of each sheet's headers and footers
  for (int i = 0; i < (*q.wValor)->Quantidade_Planilhas(); ++i)
    (void)wb::Ler_Imagens_Cabecalho((*q.wValor)->wPacote, (*q.wValor)->Planilha(i).wCaminho_Parte);
  wb::TFonte_Memoria t({QStringLiteral("A"), QStringLiteral("B")});
  t.Adicionar({wb::TValor_Relatorio::Numero(1), wb::TValor_Relatorio::Texto(QStringLiteral("x"))});
  t.Adicionar({wb::TValor_Relatorio::Nulo(), wb::TValor_Relatorio::Booleano(true)});
  wb::TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("T"), t);
  m.Definir_Valor(QStringLiteral("V"), wb::TValor_Relatorio::Texto(QStringLiteral("v")));
  wb::Aplicar_Folha_Configuracao(**q.wValor);
  if (m.Executar(**q.wValor).Ok()) (void)(*q.wValor)->Salvar();
  // the conditional formats of every sheet evaluated over the filled cells, as the preview shows them
  wb::TOpcoes_Formula o;
  o.wMax_Passos = 100000;
  for (int i = 0; i < (*q.wValor)->Quantidade_Planilhas(); ++i) (void)wb::TFormatos_Condicionais(**q.wValor, i, o);
  return 0;
}
