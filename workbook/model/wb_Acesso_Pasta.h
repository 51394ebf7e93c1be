#pragma once
// The cells of a workbook as the formula evaluator reads them: stored values (a formula cell's cached
// value), sheets by name without regard to case, defined names sheet-local first.
#include <QHash>

#include "workbook/formula/wb_Formula.h"
#include "workbook/model/wb_Pasta.h"

namespace wb {

class TAcesso_Pasta : public TAcesso_Celulas {
 public:
  // REQUIRES: wPasta outlives the access; cells may change between calls, sheets may not.
  explicit TAcesso_Pasta(const TPasta_Trabalho &wPasta);
  TValor_Formula Valor(const QString &wPlanilha, int wLinha, int wColuna) override;
  bool Existe_Planilha(const QString &wPlanilha) override { return Folha(wPlanilha) != nullptr; }
  int Ultima_Linha(const QString &wPlanilha) override;
  int Ultima_Coluna(const QString &wPlanilha) override;
  std::optional<QString> Nome_Definido(const QString &wNome, const QString &wPlanilha) override;
  QString Formula(const QString &wPlanilha, int wLinha, int wColuna) override;
  bool Linha_Oculta(const QString &wPlanilha, int wLinha) override;

 private:
  const TPlanilha *Folha(const QString &wNome) const;

  const TPasta_Trabalho &p;
  QHash<QString, int> wIndices;  // by upper-case name
};

}  // namespace wb
