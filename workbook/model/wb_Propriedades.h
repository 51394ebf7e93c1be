#pragma once
// Document properties: docProps/core.xml, the free texts of docProps/app.xml and docProps/custom.xml.
#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

namespace wb {

struct TPropriedade_Personalizada {
  QString wNome;
  QString wTipo;   // vt element: "lpwstr", "i4", "r8", "bool", "filetime", ...
  QString wValor;  // its text as stored
};

struct TPropriedades {
  // core.xml
  QString wTitulo, wAssunto, wAutor, wPalavras_Chave, wComentarios, wUltimo_Autor, wCategoria, wStatus;
  QDateTime wCriado, wModificado;
  // app.xml texts other than the sheet list (Company, Manager, HyperlinkBase, ...), by element name
  std::vector<std::pair<QString, QString>> wAplicativo;
  std::vector<TPropriedade_Personalizada> wPersonalizadas;

  // Removes every property, including the custom ones and the app texts.
  void Limpar() { *this = TPropriedades{}; }
};

}  // namespace wb
