#include "workbook/formula/wb_Formula.h"

namespace wb {

QString Texto_Erro(TErro_Formula) { return QStringLiteral("#VALUE!"); }
std::optional<TErro_Formula> Erro_De_Texto(QStringView) { return std::nullopt; }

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

QString Verificar_Formula(const QString &) { return {}; }
std::optional<TReferencia_Formula> Analisar_Referencia(const QString &) { return std::nullopt; }
QString Texto_Referencia(const TReferencia_Formula &) { return {}; }
QString Nome_Coluna(int) { return {}; }
int Numero_Coluna(QStringView) { return 0; }
std::optional<QString> Reescrever_Referencias(
    const QString &wFormula, const std::function<std::optional<TReferencia_Formula>(const TReferencia_Formula &)> &) {
  return wFormula;
}
QString Deslocar_Formula(const QString &wFormula, const QString &, const QString &, bool, int, int, int) {
  return wFormula;
}
QString Copiar_Formula(const QString &wFormula, int, int) { return wFormula; }
QString Renomear_Planilha(const QString &wFormula, const QString &, const QString &) { return wFormula; }
QString Invalidar_Planilha(const QString &wFormula, const QString &) { return wFormula; }

}  // namespace wb
