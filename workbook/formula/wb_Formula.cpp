/*
 * Gives TAcesso_Celulas default answers for its optional queries, so a cell view need only
 * implement the pure virtual ones: no name is defined, no cell holds a formula and no row is
 * hidden.
 */
#include "workbook/formula/wb_Formula.h"

namespace wb {

std::optional<QString> TAcesso_Celulas::Nome_Definido(const QString &, const QString &) { return std::nullopt; }
QString TAcesso_Celulas::Formula(const QString &, int, int) { return {}; }
bool TAcesso_Celulas::Linha_Oculta(const QString &, int) { return false; }

TAvaliacao_Formula Avaliar_Formula(const QString &, const QString &, int, int, TAcesso_Celulas &,
                                   const TOpcoes_Formula &) {
  return {TAvaliacao_Formula::TEstado::Nao_Suportado, {}, QStringLiteral("em construção")};
}

std::vector<TAvaliacao_Formula> Avaliar_Formulas(const std::vector<TCelula_Formula> &wCelulas, TAcesso_Celulas &,
                                                 const TOpcoes_Formula &,
                                                 const std::function<void(std::size_t, const TAvaliacao_Formula &)> &) {
  return std::vector<TAvaliacao_Formula>(wCelulas.size(), {TAvaliacao_Formula::TEstado::Nao_Suportado, {}, {}});
}

}  // namespace wb
