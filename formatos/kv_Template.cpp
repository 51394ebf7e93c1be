/*
 * Packs a template workbook as the single entry "EXCEL" of a ZIP archive through Gravar_Zip, and
 * unpacks it through TLeitor_Zip, checking the entry's first bytes before handing them back. Every
 * failure text starts with the M27 message. A readable archive that lacks the entry returns
 * neither a workbook nor an error.
 */
#include "formatos/kv_Template.h"

#include "formatos/kv_Zip.h"

namespace {
const QString cEntrada = QStringLiteral("EXCEL");
const QString cErro_M27 = QStringLiteral("Ocorreu o erro abaixo durante a leitura do template (M27):\r\n");
}  // namespace

TResultado<QByteArray> Comprimir_Template(const QByteArray &wPlanilha) { return Gravar_Zip({{cEntrada, wPlanilha}}); }

TTemplate_Expandido Expandir_Template(const QByteArray &wArquivo) {
  TTemplate_Expandido wResultado;
  const auto wLeitor = TLeitor_Zip::Abrir(wArquivo);
  if (!wLeitor) {
    wResultado.wErro = cErro_M27 + wLeitor.wErro;
    return wResultado;
  }
  if (!(*wLeitor)->Possui(cEntrada)) return wResultado;
  auto wPlanilha = (*wLeitor)->Ler(cEntrada);
  if (!wPlanilha) {
    wResultado.wErro = cErro_M27 + wPlanilha.wErro;
    return wResultado;
  }
  // Workbooks are .xlsx packages (ZIP); an .xls file (OLE compound document) is refused by name.
  if (wPlanilha->startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
    wResultado.wErro = cErro_M27 + QStringLiteral(
                                       "Templates no formato .XLS não são suportados; salve a planilha "
                                       "no formato .XLSX.");
    return wResultado;
  }
  // Only content that starts with this package signature reaches wOk; any other bytes are refused
  // here.
  if (!wPlanilha->startsWith("PK\x03\x04")) {
    wResultado.wErro = cErro_M27 + QStringLiteral("O conteúdo do template não é uma planilha .XLSX.");
    return wResultado;
  }
  wResultado.wOk = true;
  wResultado.wPlanilha = std::move(*wPlanilha);
  return wResultado;
}
