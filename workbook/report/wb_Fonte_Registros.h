#pragma once
// What the template engine reads of a table: its field names and its records by position. The runner
// implements it over a query result without copying it; TFonte_Memoria holds records for tests.
#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/report/wb_Valor_Relatorio.h"

namespace wb {

class TFonte_Registros {
 public:
  virtual ~TFonte_Registros() = default;
  virtual int Quantidade_Campos() const = 0;
  virtual QString Nome_Campo(int wCampo) const = 0;
  virtual qsizetype Quantidade_Registros() const = 0;
  // REQUIRES: 0 <= wRegistro < Quantidade_Registros(), 0 <= wCampo < Quantidade_Campos().
  virtual TValor_Relatorio Valor(qsizetype wRegistro, int wCampo) const = 0;

  // Position of the field of that name (case-insensitive), -1 when none.
  int Indice_Campo(const QString &wNome) const;
};

class TFonte_Memoria : public TFonte_Registros {
 public:
  explicit TFonte_Memoria(QStringList wCampos) : wCampos(std::move(wCampos)) {}
  // REQUIRES: wValores has one value per field.
  void Adicionar(std::vector<TValor_Relatorio> wValores) { wRegistros.push_back(std::move(wValores)); }

  int Quantidade_Campos() const override { return int(wCampos.size()); }
  QString Nome_Campo(int wCampo) const override { return wCampos.value(wCampo); }
  qsizetype Quantidade_Registros() const override { return qsizetype(wRegistros.size()); }
  TValor_Relatorio Valor(qsizetype wRegistro, int wCampo) const override {
    const auto &r = wRegistros[size_t(wRegistro)];
    return size_t(wCampo) < r.size() ? r[size_t(wCampo)] : TValor_Relatorio{};
  }

 private:
  QStringList wCampos;
  std::vector<std::vector<TValor_Relatorio>> wRegistros;
};

}  // namespace wb
