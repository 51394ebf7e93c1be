#pragma once
// PDF of a workbook's printed pages: vector text with the fonts embedded, one page per printed page of
// every visible sheet, and the document information (title, author, subject, keywords, creator).
#include <QByteArray>
#include <QString>

#include "base/kv_Resultado.h"
#include "workbook/render/wb_Documento_Render.h"

namespace wb::render {

struct TPropriedades_Pdf {
  QString Titulo, Autor, Assunto, Palavras_Chave, Criador;
};

// The PDF as bytes. A document without pages gives one blank A4 page.
TResultado<QByteArray> Gerar_Pdf(const TDocumento_Render &wDocumento, const TPropriedades_Pdf &wPropriedades);

// Writes the PDF to wArquivo through a temporary file renamed over it: a failed write leaves an
// existing file as it was. The error text names the file and the cause.
TStatus Salvar_Pdf(const TDocumento_Render &wDocumento, const TPropriedades_Pdf &wPropriedades,
                   const QString &wArquivo);

}  // namespace wb::render
