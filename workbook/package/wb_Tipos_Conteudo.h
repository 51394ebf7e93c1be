#pragma once
// [Content_Types].xml: the content type of each part, by extension (Default) or by part name (Override).
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "base/kv_Resultado.h"

namespace wb {

struct TTipos_Conteudo {
  std::vector<std::pair<QString, QString>> wPadroes;     // extension -> type
  std::vector<std::pair<QString, QString>> wSobrepostos;  // "/xl/workbook.xml" -> type

  QString Tipo(const QString &wCaminho) const;  // wCaminho without leading "/"
  void Definir(const QString &wCaminho, const QString &wTipo);
  void Remover(const QString &wCaminho);
};

TResultado<TTipos_Conteudo> Ler_Tipos_Conteudo(const QByteArray &wXml);
QByteArray Escrever_Tipos_Conteudo(const TTipos_Conteudo &wTipos);

}  // namespace wb
