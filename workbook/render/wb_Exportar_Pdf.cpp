// PDF through QPdfWriter at 72 dpi (one unit is one point, as the renderer draws). QPdfWriter writes only
// the title and the creator of the document information, so an incremental update appended at the end
// replaces the information dictionary with every property (a standard PDF revision, read by any reader).
#include "workbook/render/wb_Exportar_Pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace wb::render {

namespace {

QByteArray Texto_Pdf(const QString &s) {  // UTF-16BE with its byte-order mark, as a hex string
  QByteArray b("<FEFF");
  for (QChar c : s) b += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
  return b + '>';
}

// Appends a revision whose information dictionary holds every property.
bool Anexar_Informacoes(QByteArray &pdf, const TPropriedades_Pdf &p) {
  const int wTrailer = pdf.lastIndexOf("trailer");
  const int wStart = pdf.lastIndexOf("startxref");
  if (wTrailer < 0 || wStart < wTrailer) return false;
  const QString t = QString::fromLatin1(pdf.mid(wTrailer, wStart - wTrailer));
  const auto wSize = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(t);
  const auto wRoot = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(t);
  const auto wXref =
      QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(wStart)));
  if (!wSize.hasMatch() || !wRoot.hasMatch() || !wXref.hasMatch()) return false;
  const int wObjeto = wSize.captured(1).toInt();  // a new object number for the dictionary
  if (!pdf.endsWith('\n')) pdf += '\n';
  const qint64 wPosicao = pdf.size();
  pdf += QByteArray::number(wObjeto) + " 0 obj\n<<";
  pdf += "\n/Title " + Texto_Pdf(p.Titulo);
  pdf += "\n/Author " + Texto_Pdf(p.Autor);
  pdf += "\n/Subject " + Texto_Pdf(p.Assunto);
  pdf += "\n/Keywords " + Texto_Pdf(p.Palavras_Chave);
  pdf += "\n/Creator " + Texto_Pdf(p.Criador);
  pdf += "\n/Producer " + Texto_Pdf(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
  pdf += "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         "Z)\n>>\nendobj\n";
  const qint64 wXref_Novo = pdf.size();
  pdf += "xref\n" + QByteArray::number(wObjeto) + " 1\n" + QByteArray::number(wPosicao).rightJustified(10, '0') +
         " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(wObjeto + 1) + " /Root " + wRoot.captured(1).toLatin1() + " /Info " +
         QByteArray::number(wObjeto) + " 0 R /Prev " + wXref.captured(1).toLatin1() + " >>\n";
  pdf += "startxref\n" + QByteArray::number(wXref_Novo) + "\n%%EOF\n";
  return true;
}

}  // namespace

TResultado<QByteArray> Gerar_Pdf(const TDocumento_Render &d, const TPropriedades_Pdf &p) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  {
    QPdfWriter w(&b);
    w.setResolution(72);
    w.setTitle(p.Titulo);
    w.setCreator(p.Criador);
    auto wTamanho = [&](int i) {
      const QSizeF t = d.Quantidade_Paginas() ? d.Tamanho_Pagina(i) : QSizeF(595.28, 841.89);
      w.setPageSize(QPageSize(t, QPageSize::Point, QString(), QPageSize::ExactMatch));
      w.setPageMargins(QMarginsF(0, 0, 0, 0));
    };
    wTamanho(0);
    QPainter wPintor;
    if (!wPintor.begin(&w)) return TResultado<QByteArray>::Falha(QStringLiteral("Não foi possível iniciar o PDF."));
    for (int i = 0; i < d.Quantidade_Paginas(); ++i) {
      if (i > 0) {
        wTamanho(i);
        w.newPage();
      }
      d.Desenhar(wPintor, i);
    }
    wPintor.end();
  }
  QByteArray pdf = b.data();
  if (!Anexar_Informacoes(pdf, p))
    return TResultado<QByteArray>::Falha(QStringLiteral("Não foi possível gravar as propriedades do PDF."));
  return TResultado<QByteArray>::Sucesso(std::move(pdf));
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
