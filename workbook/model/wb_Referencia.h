#pragma once
// Cell references and areas in A1 notation: column letters, "A1:B2", whole rows "$5:$11", whole columns
// "C:D", sheet-qualified lists "'Folha 1'!$A$1:$B$2,Folha2!$5:$6" and space-separated sqref lists.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace wb {

constexpr uint32_t cLimite_Linhas = 1048576;
constexpr uint32_t cLimite_Colunas = 16384;

// An inclusive rectangle, 1-based. Whole rows span columns 1..cLimite_Colunas, whole columns rows 1..cLimite_Linhas.
struct TArea {
  uint32_t wLinha1 = 1, wColuna1 = 1, wLinha2 = 1, wColuna2 = 1;

  bool Linhas_Inteiras() const { return wColuna1 == 1 && wColuna2 == cLimite_Colunas; }
  bool Colunas_Inteiras() const { return wLinha1 == 1 && wLinha2 == cLimite_Linhas; }
  bool Contem(uint32_t wLinha, uint32_t wColuna) const {
    return wLinha >= wLinha1 && wLinha <= wLinha2 && wColuna >= wColuna1 && wColuna <= wColuna2;
  }
  bool Contem(const TArea &wOutra) const {
    return Contem(wOutra.wLinha1, wOutra.wColuna1) && Contem(wOutra.wLinha2, wOutra.wColuna2);
  }
  bool operator==(const TArea &) const = default;
};

struct TArea_Planilha {
  QString wPlanilha;  // empty when the text named no sheet
  TArea wArea;
};

// "A" -> 1, "XFD" -> 16384; 0 for anything else.
uint32_t Coluna_Das_Letras(QStringView wLetras);
QString Letras_Da_Coluna(uint32_t wColuna);

// "B7" -> row 7, column 2 ("$B$7" too). nullopt when not a cell reference in range.
std::optional<std::pair<uint32_t, uint32_t>> Ler_Celula(QStringView wTexto);
QString Nome_Celula(uint32_t wLinha, uint32_t wColuna);

// One area: "A1", "A1:B2", "$5:$11", "C:D" (dollars allowed anywhere).
std::optional<TArea> Ler_Area(QStringView wTexto);
// "A1:B2" (or "A1" for one cell, "5:11" for whole rows, "C:D" for whole columns); with wAbsoluta every part gets "$".
QString Escrever_Area(const TArea &wArea, bool wAbsoluta = false);

// Space-separated list of areas as in sqref attributes. nullopt when any item is malformed.
std::optional<std::vector<TArea>> Ler_Sqref(QStringView wTexto);
QString Escrever_Sqref(const std::vector<TArea> &wAreas);

// Comma-separated list of optionally sheet-qualified areas, with an optional leading "=".
std::optional<std::vector<TArea_Planilha>> Ler_Lista_Areas(QStringView wTexto);
// Sheet name as written before "!": quoted (with doubled quotes) when it is not a plain identifier.
QString Citar_Planilha(const QString &wNome);
QString Escrever_Lista_Areas(const std::vector<TArea_Planilha> &wAreas);

}  // namespace wb
