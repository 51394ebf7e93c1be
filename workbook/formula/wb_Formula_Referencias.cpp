// Reference edits on formula texts: only the references' own characters change, everything between them
// is copied as it stands (spacing, letter case, quoting of untouched references).
#include <algorithm>

#include "workbook/formula/wb_Formula.h"
#include "workbook/formula/wb_Formula_Lexico.h"

namespace wb {

namespace {

using TTipo_Ref = TReferencia_Formula::TTipo;
using TMapa_Ref = std::function<std::optional<TReferencia_Formula>(const TReferencia_Formula &)>;
// New sheet name of a qualified defined name or Sheet!#REF!; nullopt writes #REF!.
using TMapa_Planilha = std::function<std::optional<QString>(const QString &)>;

// Tokenizes the text and rebuilds it in one pass: for each token that changes, the untouched span
// since the last change is copied verbatim, the new text is written, and the copy cursor jumps to
// the token's end. A token changes only if it is a reference the map alters or drops, or, when a
// sheet map is given, a sheet-prefixed name or error whose sheet is renamed or dropped. Example:
// in "A1+B2" with B2 mapped to B3, "A1+" is copied, "B3" is written, and the tail is empty.
std::optional<QString> Reescrever(const QString &wFormula, const TMapa_Ref &wMapa,
                                  const TMapa_Planilha &wMapa_Planilha) {
  const formula::TTokens t = formula::Tokenizar(wFormula);
  // A text the tokenizer cannot split yields nullopt, and the public edits below then return the
  // formula unedited.
  if (!t.wErro.isEmpty()) return std::nullopt;
  QString w;
  w.reserve(wFormula.size() + 16);
  int wCopiado = 0;
  for (const formula::TToken &k : t.wTokens) {
    std::optional<QString> wNovo;
    if (k.wTipo == formula::TTipo_Token::Referencia) {
      std::optional<TReferencia_Formula> r = wMapa(k.wRef);
      if (!r)
        wNovo = Texto_Erro(TErro_Formula::Ref);
      else if (!(*r == k.wRef))
        wNovo = Texto_Referencia(*r);
    } else if (k.wTem_Planilha && wMapa_Planilha) {
      std::optional<QString> p = wMapa_Planilha(k.wRef.wPlanilha);
      if (!p)
        wNovo = Texto_Erro(TErro_Formula::Ref);
      else if (*p != k.wRef.wPlanilha)
        wNovo = formula::Texto_Planilha(*p) +
                (k.wTipo == formula::TTipo_Token::Nome ? k.wTexto : Texto_Erro(TErro_Formula::Ref));
    }
    // Unchanged tokens leave wCopiado where it is, so their characters are copied later along with
    // the span around them.
    if (!wNovo) continue;
    w += QStringView(wFormula).mid(wCopiado, k.wInicio - wCopiado);
    w += *wNovo;
    wCopiado = k.wFim;
  }
  w += QStringView(wFormula).mid(wCopiado);
  return w;
}

bool Mesma_Planilha(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Corners in order (start <= end), each corner keeping its $ flags.
TReferencia_Formula Ordenada(TReferencia_Formula r) {
  // Each $ flag is swapped together with its number, so it stays on its value: B5:$A1 becomes
  // $A1:B5.
  if (r.wLinha1 > r.wLinha2) {
    std::swap(r.wLinha1, r.wLinha2);
    std::swap(r.wLinha1_Abs, r.wLinha2_Abs);
  }
  if (r.wColuna1 > r.wColuna2) {
    std::swap(r.wColuna1, r.wColuna2);
    std::swap(r.wColuna1_Abs, r.wColuna2_Abs);
  }
  return r;
}

// Moves the interval [a, b] of one axis for an insertion or deletion; false when wholly deleted.
bool Deslocar_Intervalo(int &a, int &b, bool wUnico, int wPosicao, int wQuantidade, int wInicio_Banda, int wMax) {
  if (wQuantidade > 0) {
    // A multi-cell range that starts at or above wInicio_Banda and ends on the line just before
    // the insertion point grows with it. Example: rows 2..5 with three rows inserted at 6 and a
    // band start of 2 become 2..8.
    const bool wCresce_Banda = !wUnico && wInicio_Banda > 0 && a <= wInicio_Banda && b == wPosicao - 1;
    if (a >= wPosicao) a += wQuantidade;
    if (b >= wPosicao || wCresce_Banda) b += wQuantidade;
    // If the start is pushed past the last line, the range has left the sheet. If only the end is
    // pushed past it, the end is cut back to the last line.
    if (a > wMax) return false;
    b = std::min(b, wMax);
    return true;
  }
  const int wFim_Apagado = wPosicao - wQuantidade - 1;
  if (a >= wPosicao && b <= wFim_Apagado) return false;
  auto Novo = [&](int x, bool wInicio) {
    if (x < wPosicao) return x;
    if (x > wFim_Apagado) return x + wQuantidade;
    // A start inside the deleted block moves to the first line after it, and an end moves to the
    // line before it. So 3..7 becomes 3..5, 4..8 becomes 4..6, and 2..4 becomes 2..3.
    return wInicio ? wPosicao : wPosicao - 1;
  };
  a = Novo(a, true);
  b = Novo(b, false);
  return true;
}

}  // namespace

std::optional<QString> Reescrever_Referencias(const QString &wFormula, const TMapa_Ref &wMapa) {
  return Reescrever(wFormula, wMapa, {});
}

QString Deslocar_Formula(const QString &wFormula, const QString &wPlanilha_Formula, const QString &wPlanilha_Alvo,
                         bool wLinhas, int wPosicao, int wQuantidade, int wInicio_Banda) {
  if (wQuantidade == 0 || wPosicao < 1) return wFormula;
  if (wQuantidade < 0) wInicio_Banda = 0;
  auto wMapa = [&](const TReferencia_Formula &wOriginal) -> std::optional<TReferencia_Formula> {
    // Unqualified references belong to the formula's own sheet. References to other sheets pass
    // through unchanged, as do whole columns under a row edit and whole rows under a column edit.
    const QString &wPlanilha = wOriginal.wPlanilha.isEmpty() ? wPlanilha_Formula : wOriginal.wPlanilha;
    if (!Mesma_Planilha(wPlanilha, wPlanilha_Alvo)) return wOriginal;
    if (wLinhas && wOriginal.wTipo == TTipo_Ref::Colunas) return wOriginal;
    if (!wLinhas && wOriginal.wTipo == TTipo_Ref::Linhas) return wOriginal;
    TReferencia_Formula r = Ordenada(wOriginal);
    const bool wUnico = r.wTipo == TTipo_Ref::Celula;
    const bool ok =
        wLinhas
            ? Deslocar_Intervalo(r.wLinha1, r.wLinha2, wUnico, wPosicao, wQuantidade, wInicio_Banda, cMax_Linhas)
            : Deslocar_Intervalo(r.wColuna1, r.wColuna2, wUnico, wPosicao, wQuantidade, wInicio_Banda, cMax_Colunas);
    // A range lying wholly inside the deleted lines is written as #REF!.
    if (!ok) return std::nullopt;
    // If the edit left the corners where they were, the original is returned, so its written
    // corner order stays.
    return Ordenada(r) == Ordenada(wOriginal) ? wOriginal : r;
  };
  return Reescrever(wFormula, wMapa, {}).value_or(wFormula);
}

QString Copiar_Formula(const QString &wFormula, int wLinhas, int wColunas) {
  if (wLinhas == 0 && wColunas == 0) return wFormula;
  auto wMapa = [&](const TReferencia_Formula &wOriginal) -> std::optional<TReferencia_Formula> {
    TReferencia_Formula r = wOriginal;
    auto Mover = [](int &x, bool wAbs, int d, int wMax) {
      // Absolute parts stay put but are still range-checked. A relative part moved below 1 or past
      // the maximum makes the reference #REF!; for example, A1 copied one row up.
      if (!wAbs) x += d;
      return x >= 1 && x <= wMax;
    };
    bool ok = true;
    if (r.wTipo != TTipo_Ref::Colunas) {
      ok = Mover(r.wLinha1, r.wLinha1_Abs, wLinhas, cMax_Linhas) && ok;
      ok = Mover(r.wLinha2, r.wLinha2_Abs, wLinhas, cMax_Linhas) && ok;
    }
    if (r.wTipo != TTipo_Ref::Linhas) {
      ok = Mover(r.wColuna1, r.wColuna1_Abs, wColunas, cMax_Colunas) && ok;
      ok = Mover(r.wColuna2, r.wColuna2_Abs, wColunas, cMax_Colunas) && ok;
    }
    if (!ok) return std::nullopt;
    return r;
  };
  return Reescrever(wFormula, wMapa, {}).value_or(wFormula);
}

QString Renomear_Planilha(const QString &wFormula, const QString &wAntigo, const QString &wNovo) {
  auto wMapa = [&](const TReferencia_Formula &wOriginal) -> std::optional<TReferencia_Formula> {
    TReferencia_Formula r = wOriginal;
    // Only references that name a sheet are renamed. Unqualified ones stay bound to the formula's
    // own sheet.
    if (!r.wPlanilha.isEmpty() && Mesma_Planilha(r.wPlanilha, wAntigo)) r.wPlanilha = wNovo;
    return r;
  };
  auto wMapa_Planilha = [&](const QString &p) -> std::optional<QString> {
    return Mesma_Planilha(p, wAntigo) ? wNovo : p;
  };
  return Reescrever(wFormula, wMapa, wMapa_Planilha).value_or(wFormula);
}

QString Invalidar_Planilha(const QString &wFormula, const QString &wPlanilha) {
  auto wMapa = [&](const TReferencia_Formula &r) -> std::optional<TReferencia_Formula> {
    // References qualified with the removed sheet become #REF!, and a name or error prefixed with
    // that sheet becomes a bare #REF!.
    if (!r.wPlanilha.isEmpty() && Mesma_Planilha(r.wPlanilha, wPlanilha)) return std::nullopt;
    return r;
  };
  auto wMapa_Planilha = [&](const QString &p) -> std::optional<QString> {
    if (Mesma_Planilha(p, wPlanilha)) return std::nullopt;
    return p;
  };
  return Reescrever(wFormula, wMapa, wMapa_Planilha).value_or(wFormula);
}

}  // namespace wb
