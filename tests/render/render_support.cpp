/*
 * Test helpers for the renderer. Abrir_Fixture reads a workbook from the render fixtures and opens
 * it into the model, and it fails the current test on error. Opcoes_Brasil fixes the separators,
 * names and timestamp so that output can be reproduced. Comparar counts the share of pixels that
 * differ between two images.
 */
#include "render_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "test_support.h"

namespace teste_render {

std::unique_ptr<wb::TPasta_Trabalho> Abrir_Fixture(const QString &wNome) {
  const QByteArray b = teste::Ler_Fixture(QStringLiteral("render/") + wNome);
  auto r = wb::TPasta_Trabalho::Abrir(b);
  if (!r.Ok()) {
    ADD_FAILURE() << "fixture " << wNome.toStdString() << ": " << r.wErro.toStdString();
    return nullptr;
  }
  // wValor is dereferenced only after Ok() has been checked, and the model is moved out of the
  // result.
  return std::move(*r.wValor);
}

wb::render::TOpcoes_Render Opcoes_Brasil() {
  wb::render::TOpcoes_Render o;
  o.Regional.Decimal = u',';
  o.Regional.Milhar = u'.';
  o.Regional.Data_Curta = QStringLiteral("dd/mm/yyyy");
  o.Regional.Moeda = QStringLiteral("R$");
  o.Nome_Arquivo = QStringLiteral("relatorio.xlsx");
  o.Momento = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
  return o;
}

TDiferenca Comparar(const QImage &a0, const QImage &b0, int t) {
  TDiferenca d;
  // Images of different sizes keep the defaults, Mesmo_Tamanho false and Fracao_Diferente 1.
  if (a0.size() != b0.size()) return d;
  d.Mesmo_Tamanho = true;
  // RGB32 lets each scanline be read as QRgb words, whatever the source format.
  const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
  qint64 n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qRed(p[x]) - qRed(q[x])) > t || std::abs(qGreen(p[x]) - qGreen(q[x])) > t ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > t)
        ++n;
  }
  // The qint64 product keeps large sizes from overflowing int. For example, 40 differing pixels in
  // a 100 x 40 image give 0.01.
  d.Fracao_Diferente = double(n) / (qint64(a.width()) * a.height());
  return d;
}

QString Referencia(const QString &wNome) {
  return QDir(teste::Pasta_Fixtures()).filePath(QStringLiteral("render/") + wNome);
}

}  // namespace teste_render
