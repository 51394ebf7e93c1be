#pragma once
// Cells held in memory behind TAcesso_Celulas: for tests, fuzzing and small computations.
#include <QHash>
#include <QSet>
#include <vector>

#include "workbook/formula/wb_Formula.h"

namespace wb {

class TCelulas_Memoria : public TAcesso_Celulas {
 public:
  void Adicionar_Planilha(const QString &wPlanilha);
  // Each adds the sheet when missing. wEndereco is an A1 address such as "B3".
  void Definir(const QString &wPlanilha, const QString &wEndereco, const TValor_Formula &wValor);
  // A formula cell (text without "="), with its cached value.
  void Definir_Formula(const QString &wPlanilha, const QString &wEndereco, const QString &wFormula,
                       const TValor_Formula &wCache = {});
  // wPlanilha "" : workbook-wide; else local to that sheet.
  void Definir_Nome(const QString &wNome, const QString &wTexto, const QString &wPlanilha = {});
  void Ocultar_Linha(const QString &wPlanilha, int wLinha);
  // The formula cells in the order they were first defined.
  const std::vector<TCelula_Formula> &Formulas() const { return formulas; }

  TValor_Formula Valor(const QString &wPlanilha, int wLinha, int wColuna) override;
  bool Existe_Planilha(const QString &wPlanilha) override;
  int Ultima_Linha(const QString &wPlanilha) override;
  int Ultima_Coluna(const QString &wPlanilha) override;
  std::optional<QString> Nome_Definido(const QString &wNome, const QString &wPlanilha) override;
  QString Formula(const QString &wPlanilha, int wLinha, int wColuna) override;
  bool Linha_Oculta(const QString &wPlanilha, int wLinha) override;

 private:
  struct TPlanilha {
    QHash<quint64, TValor_Formula> wValores;
    QHash<quint64, QString> wFormulas;
    QSet<int> wOcultas;
    int wUltima_Linha = 0, wUltima_Coluna = 0;
  };
  QHash<QString, TPlanilha> planilhas;  // by case-folded name
  QHash<QString, QString> nomes;        // "sheet|NAME" case-folded -> text
  std::vector<TCelula_Formula> formulas;

  TPlanilha &Planilha(const QString &wPlanilha);
  const TPlanilha *Achar(const QString &wPlanilha) const;
};

}  // namespace wb
