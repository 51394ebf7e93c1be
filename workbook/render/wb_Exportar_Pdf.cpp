// PDF through our own paint device (wb_Escritor_Pdf): one unit is one point, as the renderer draws, and
// the document information holds every property.
#include "workbook/render/wb_Exportar_Pdf.h"

#include <QPainter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "workbook/render/wb_Escritor_Pdf.h"

namespace wb::render {

TResultado<QByteArray> Gerar_Pdf(const TDocumento_Render &d, const TPropriedades_Pdf &p) {
  TEscritor_Pdf w;
  w.Nova_Pagina(d.Quantidade_Paginas() ? d.Tamanho_Pagina(0) : QSizeF(595.28, 841.89));
  QPainter wPintor;
  if (!wPintor.begin(&w)) return TResultado<QByteArray>::Falha(QStringLiteral("Não foi possível iniciar o PDF."));
  for (int i = 0; i < d.Quantidade_Paginas(); ++i) {
    if (i > 0) w.Nova_Pagina(d.Tamanho_Pagina(i));
    d.Desenhar(wPintor, i);
  }
  wPintor.end();
  return TResultado<QByteArray>::Sucesso(
      w.Terminar({p.Titulo, p.Autor, p.Assunto, p.Palavras_Chave, p.Criador, QStringLiteral("Quadrivo")}));
}

TStatus Salvar_Pdf(const TDocumento_Render &d, const TPropriedades_Pdf &p, const QString &wArquivo) {
  const TResultado<QByteArray> r = Gerar_Pdf(d, p);
  if (!r.Ok()) return TStatus::Falha(r.wErro);
  QSaveFile f(wArquivo);
  if (!f.open(QIODevice::WriteOnly) || f.write(*r.wValor) != r.wValor->size() || !f.commit()) {
    // After a short write Qt says "Unknown error": the system's cause (a full disk) is in errno.
    const QString wCausa = errno ? QString::fromLocal8Bit(std::strerror(errno)) : f.errorString();
    return TStatus::Falha(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(wArquivo, wCausa));
  }
  return TStatus::Sucesso();
}

}  // namespace wb::render
