#pragma once
// Helpers of the renderer tests: fixtures of tests/fixtures/render opened into the model, fixed regional
// settings, and a tolerant image comparison.
#include <QImage>
#include <QString>
#include <memory>

#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"

namespace teste_render {

// Opens tests/fixtures/render/<wNome>; fails the current test (and answers nullptr) when it cannot.
std::unique_ptr<wb::TPasta_Trabalho> Abrir_Fixture(const QString &wNome);

// Options with the separators and names of pt-BR and a fixed date, so that pages are reproducible.
wb::render::TOpcoes_Render Opcoes_Brasil();

struct TDiferenca {
  bool Mesmo_Tamanho = false;
  double Fracao_Diferente = 1;  // share of pixels whose channels differ by more than the tolerance
};
// Compares two images pixel by pixel: a pixel differs when any channel differs by more than wTolerancia.
TDiferenca Comparar(const QImage &a, const QImage &b, int wTolerancia);

// Path of a reference PNG in tests/fixtures/render.
QString Referencia(const QString &wNome);

}  // namespace teste_render
