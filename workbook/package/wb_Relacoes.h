#pragma once
// Relationship parts (_rels/.rels, xl/_rels/workbook.xml.rels, ...): what each part points at.
#include <QByteArray>
#include <QString>
#include <vector>

#include "base/kv_Resultado.h"

namespace wb {

struct TRelacao {
  QString wId, wTipo, wAlvo;
  bool wExterna = false;  // TargetMode="External"
};

struct TRelacoes {
  std::vector<TRelacao> wItens;

  const TRelacao *Por_Id(const QString &wId) const;
  const TRelacao *Por_Tipo(const QString &wFim_Tipo) const;  // first whose type ends with wFim_Tipo
  void Remover_Id(const QString &wId);
  QString Novo_Id() const;  // "rIdN" not in use
};

TResultado<TRelacoes> Ler_Relacoes(const QByteArray &wXml);
QByteArray Escrever_Relacoes(const TRelacoes &wRelacoes);

// Part path of a relationship target relative to the part wOrigem ("xl/workbook.xml" + "worksheets/sheet1.xml"
// -> "xl/worksheets/sheet1.xml"; absolute targets "/xl/..." lose the slash).
QString Resolver_Alvo(const QString &wOrigem, const QString &wAlvo);
// Path of the relationship part of wParte ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
QString Caminho_Relacoes(const QString &wParte);

}  // namespace wb
