#pragma once
// Records held in memory for the template engine's tests: the engine's table interface over a list
// of rows given by the test.
#include <QString>
#include <QStringList>
#include <vector>

#include "workbook/report/wb_Fonte_Registros.h"

namespace wb {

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
