// The icon commands of the editor's description page: the icon from a PNG file, from the gallery or
// from the clipboard, cleared to the placeholder, or copied to the clipboard.
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "formatos/kv_Zip.h"
#include "reports/kv_Definicao.h"
#include "servicos/kv_Servicos.h"
#include "ui_kv_Definicao.h"

namespace {

}  // namespace

// Reads only the PNG header first, so an empty, unreadable or oversized picture (width times
// height above cMaximo_Pixels_Icone) returns a null image without being decoded. Only a picture
// wider or taller than wTamanho is shrunk, keeping its proportions; anything else is decoded at
// its own size.
QImage Icone_Reduzido(const QByteArray &wPng, QSize wTamanho) {
  QBuffer b;
  b.setData(wPng);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b, "PNG");
  const QSize s = r.size();  // from the header, nothing decoded yet
  if (!s.isValid() || s.isEmpty() || qint64(s.width()) * s.height() > cMaximo_Pixels_Icone) return {};
  if (s.width() > wTamanho.width() || s.height() > wTamanho.height())
    r.setScaledSize(s.scaled(wTamanho, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return r.read();
}

namespace {

// The image as PNG bytes; empty when it cannot be encoded.
QByteArray Como_Png(const QImage &wImagem) {
  QByteArray b;
  QBuffer f(&b);
  // The QBuffer writes into b, so b holds the encoded bytes once save returns true.
  if (!f.open(QIODevice::WriteOnly) || !wImagem.save(&f, "PNG")) return QByteArray();
  return b;
}

}  // namespace

// The five buttons beside edIMAGEM, from the left; icons only, so each carries its name for screen
// readers.
void TkvDefinicao::Criar_Botoes_Icone() {
  // Each row pairs a button's object name, theme icon and text with the handler it calls. The text
  // serves as both the tooltip and the accessible name.
  struct {
    const char *wNome, *wIcone;
    QString wTexto;
    void (TkvDefinicao::*wAcao)();
  } const wBotoes[] = {
      {"btAbrir", "document-open", QStringLiteral("Carregar o ícone de um arquivo PNG"), &TkvDefinicao::btAbrirClick},
      {"btBiblioteca", "folder-pictures", QStringLiteral("Escolher o ícone na galeria de imagens"),
       &TkvDefinicao::btBibliotecaClick},
      {"btLer_Clip", "edit-paste", QStringLiteral("Colar o ícone da área de transferência"),
       &TkvDefinicao::btLer_ClipClick},
      {"btLixo", "edit-delete", QStringLiteral("Remover o ícone"), &TkvDefinicao::btLixoClick},
      {"btSalvar_Clip", "edit-copy", QStringLiteral("Copiar o ícone para a área de transferência"),
       &TkvDefinicao::btSalvar_ClipClick},
  };
  // When LayImagem's layout is not a horizontal box, the buttons are still created as its children
  // but are not placed in any layout.
  auto *wLinha = qobject_cast<QHBoxLayout *>(ui->LayImagem->layout());
  // indexOf gives -1 when edIMAGEM is not in the row, so the buttons then start at position 0.
  int wPosicao = wLinha ? wLinha->indexOf(ui->edIMAGEM) + 1 : 0;
  for (const auto &b : wBotoes) {
    auto *w = new QPushButton(ui->LayImagem);
    w->setObjectName(QString::fromLatin1(b.wNome));
    w->setIcon(QIcon::fromTheme(QString::fromLatin1(b.wIcone)));
    w->setIconSize(QSize(24, 24));
    w->setToolTip(b.wTexto);
    w->setAccessibleName(b.wTexto);
    // Increasing the position after each insert keeps the buttons in the table's order.
    if (wLinha) wLinha->insertWidget(wPosicao++, w, 0, Qt::AlignBottom);
    // The member pointer is copied into the lambda because wBotoes is a local array that ends with
    // this call.
    connect(w, &QPushButton::clicked, this, [this, wAcao = b.wAcao] { (this->*wAcao)(); });
  }
}

// Each check that fails shows its own error and leaves the icon unchanged. The file must have a
// .PNG extension in any case, be a regular file, be no larger than cLimite_Zip, and have a PNG
// header that is valid and within the pixel limit. Only then is it shrunk or fully decoded.
void TkvDefinicao::btAbrirClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  const QString f = Escolher_Abrir(QString(), QStringLiteral("Imagens (*.PNG *.png)"), QStringLiteral("PNG"));
  if (f.isEmpty()) return;
  if (QFileInfo(f).suffix().toUpper() != QLatin1String("PNG")) {
    wServicos.Erro(QStringLiteral("A imagem deve estar no formato PNG (a extensão do arquivo também deve ser .PNG)"));
    return;
  }
  if (!QFileInfo(f).isFile()) {
    wServicos.Erro(QStringLiteral("Não foi possível localizar o arquivo de imagem selecionado"));
    return;
  }
  QFile a(f);
  QString wFalha;
  QByteArray wBytes;
  QSize wTamanho;
  if (!a.open(QIODevice::ReadOnly)) {
    wFalha = a.errorString();
  } else if (a.size() > cLimite_Zip) {
    wFalha = QStringLiteral("O arquivo excede 256 MiB");
  } else {
    wBytes = a.readAll();
    QBuffer b(&wBytes);
    b.open(QIODevice::ReadOnly);
    // Only the header is read here; the dimensions feed both the pixel limit and the choice to
    // shrink.
    wTamanho = QImageReader(&b, "PNG").size();
    if (!wTamanho.isValid() || wTamanho.isEmpty())
      wFalha = QStringLiteral("O arquivo não contém uma imagem PNG válida");
    else if (qint64(wTamanho.width()) * wTamanho.height() > cMaximo_Pixels_Icone)
      wFalha = QStringLiteral("A imagem tem %1 x %2 pixels; um ícone pode ter no máximo 4096 x 4096 pixels (o "
                              "ícone é mostrado com %3 x %3 pixels ou menos)")
                   .arg(wTamanho.width())
                   .arg(wTamanho.height())
                   .arg(cLado_Icone);
  }
  // A picture larger than an icon is kept at the icon's size, and the user is told.
  QString wReduzida;
  // A picture larger than cLado_Icone on either side is decoded again at the reduced size and
  // re-encoded as PNG. A null image or a failed encode ends in the invalid-PNG error.
  if (wFalha.isEmpty() && (wTamanho.width() > cLado_Icone || wTamanho.height() > cLado_Icone)) {
    const QImage i = Icone_Reduzido(wBytes, QSize(cLado_Icone, cLado_Icone));
    wBytes = i.isNull() ? QByteArray() : Como_Png(i);
    if (wBytes.isEmpty())
      wFalha = QStringLiteral("O arquivo não contém uma imagem PNG válida");
    else
      wReduzida = QStringLiteral("A imagem de %1 x %2 pixels foi reduzida para %3 x %4 pixels, o tamanho de um ícone.")
                      .arg(wTamanho.width())
                      .arg(wTamanho.height())
                      .arg(i.width())
                      .arg(i.height());
  } else if (wFalha.isEmpty() && QImage::fromData(wBytes, "PNG").isNull()) {
    // A picture already small enough is stored as the exact bytes read. A full decode is still
    // needed to prove the data past the header is readable.
    wFalha = QStringLiteral("O arquivo não contém uma imagem PNG válida");
  }
  if (!wFalha.isEmpty()) {
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo de imagem (d01):\r\n\r\n") +
                   wFalha);
    return;
  }
  // The reduction notice comes only after the icon is set and marked changed, so the user sees it
  // once the change is in place.
  Definir_Icone(wBytes);
  Marcar_Alterado();
  if (!wReduzida.isEmpty()) wServicos.Informacao(wReduzida);
}

void TkvDefinicao::btBibliotecaClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  // Counts as a change at once, whether or not a picture is then taken.
  Marcar_Alterado();
  // The gallery opens only when a callback has been set. With no callback, the editor is still
  // marked changed.
  if (wAbrir_Galeria) wAbrir_Galeria();
}

// A clipboard holding no image returns silently. Any image found is re-encoded as PNG, whatever
// format the clipboard offered it in.
void TkvDefinicao::btLer_ClipClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  const QMimeData *m = QGuiApplication::clipboard()->mimeData();
  if (!m || !m->hasImage()) return;  // text or nothing: no change
  const QImage i = qvariant_cast<QImage>(m->imageData());
  const QByteArray wPng = i.isNull() ? QByteArray() : Como_Png(i);
  if (wPng.isEmpty()) {
    wServicos.Erro(
        QStringLiteral("Não existe imagem na área de transferência (clipboard) ou a imagem não está no padrão PNG "
                       "(d04):\r\n\r\n") +
        QStringLiteral("A imagem da área de transferência não pôde ser lida"));
    return;
  }
  Definir_Icone(wPng);
  Marcar_Alterado();
}

void TkvDefinicao::btLixoClick() {
  if (!Editor_Visivel() || !Direito("350.CG")) return;
  // Icone_Vazio supplies the placeholder bytes that stand for no icon.
  Definir_Icone(Icone_Vazio());
  Marcar_Alterado();
}

// Only a visible editor is required, with no permission check. Stored bytes that do not decode as
// PNG are reported as a report with no icon.
void TkvDefinicao::btSalvar_ClipClick() {
  if (!Editor_Visivel()) return;
  const QImage i = QImage::fromData(Icone(), "PNG");
  if (i.isNull()) {
    wServicos.Erro(QStringLiteral("Não foi possível salvar a imagem na área de transferência (d06):\r\n\r\n") +
                   QStringLiteral("O relatório não possui ícone"));
    return;
  }
  QGuiApplication::clipboard()->setImage(i);
}
