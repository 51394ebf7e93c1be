#pragma once
// Spreadsheet formulas in their stored form (the text of <f>, without the leading "="): evaluation over an
// abstract view of the cells, and the edits that a row or column insertion or deletion, a copy, a sheet rename
// or a sheet deletion make to the references of a formula. Knows nothing of the workbook model.
// Rows and columns are 1-based; sheet names compare without regard to case.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace wb {

inline constexpr int cMax_Linhas = 1048576;
inline constexpr int cMax_Colunas = 16384;

// Error values: #NULL! #DIV/0! #VALUE! #REF! #NAME? #NUM! #N/A
enum class TErro_Formula { Nulo, Div0, Valor, Ref, Nome, Num, NA };
QString Texto_Erro(TErro_Formula wErro);
std::optional<TErro_Formula> Erro_De_Texto(QStringView wTexto);  // exact upper-case literal

// A cell value. Dates and times are serial numbers of the 1900 date system.
struct TValor_Formula {
  enum class TTipo { Vazio, Numero, Texto, Logico, Erro };
  TTipo wTipo = TTipo::Vazio;
  double wNumero = 0;  // Numero; Logico: 1 or 0
  QString wTexto;      // Texto
  TErro_Formula wErro = TErro_Formula::Valor;

  static TValor_Formula Vazio() { return {}; }
  static TValor_Formula Numero(double w) { return {TTipo::Numero, w, {}, TErro_Formula::Valor}; }
  static TValor_Formula Texto(const QString &w) { return {TTipo::Texto, 0, w, TErro_Formula::Valor}; }
  static TValor_Formula Logico(bool w) { return {TTipo::Logico, w ? 1.0 : 0.0, {}, TErro_Formula::Valor}; }
  static TValor_Formula Erro(TErro_Formula w) { return {TTipo::Erro, 0, {}, w}; }
  bool operator==(const TValor_Formula &) const = default;
};

// What the evaluator reads. The sheet name is passed as the formula writes it (any letter case); "" never
// reaches these calls (a reference without a sheet is passed the formula's own sheet).
class TAcesso_Celulas {
 public:
  virtual ~TAcesso_Celulas() = default;
  // Stored value of a cell; a formula cell gives its cached value. Cells outside the sheet are empty.
  virtual TValor_Formula Valor(const QString &wPlanilha, int wLinha, int wColuna) = 0;
  virtual bool Existe_Planilha(const QString &wPlanilha) = 0;
  // Last used row and column: whole rows and columns (and larger ranges) are read only up to there.
  virtual int Ultima_Linha(const QString &wPlanilha) = 0;
  virtual int Ultima_Coluna(const QString &wPlanilha) = 0;
  // Formula text of a defined name seen from wPlanilha (sheet-local first, then workbook-wide); nullopt if none.
  virtual std::optional<QString> Nome_Definido(const QString &wNome, const QString &wPlanilha);
  // Formula text of a cell, "" when it holds none: SUBTOTAL skips cells whose formula holds SUBTOTAL.
  virtual QString Formula(const QString &wPlanilha, int wLinha, int wColuna);
  // SUBTOTAL 101-111 skip hidden rows.
  virtual bool Linha_Oculta(const QString &wPlanilha, int wLinha);
};

struct TOpcoes_Formula {
  std::function<QDateTime()> wRelogio;  // TODAY and NOW; empty: the local clock
  qint64 wMax_Passos = 10'000'000;      // work limit of one formula (nodes and cells read): past it, Invalida
};

struct TAvaliacao_Formula {
  enum class TEstado {
    Ok,             // wValor is the result (possibly an error value such as #DIV/0!)
    Ciclo,          // the cell reads itself through other cells, or reads such a cell: wValor is #REF!
    Nao_Suportado,  // a function outside the supported list: keep the cached value
    Invalida        // the text does not parse, or the evaluation went past its work limit: keep the cached value
  };
  TEstado wEstado = TEstado::Ok;
  TValor_Formula wValor;  // never Vazio when Ok: a formula that reads an empty cell gives 0
  QString wMensagem;      // why, when not Ok
};

// Evaluates one formula as if it stood in the given cell; other formula cells are read through their
// cached values.
TAvaliacao_Formula Avaliar_Formula(const QString &wFormula, const QString &wPlanilha, int wLinha, int wColuna,
                                   TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes = {});

struct TCelula_Formula {
  QString wPlanilha;
  int wLinha = 1;
  int wColuna = 1;
  QString wFormula;
};

// Evaluates every cell of the list, each after the listed cells it reads (on demand, each once). A cell whose
// result is Nao_Suportado or Invalida is read by the others through its cached value (wAcesso.Valor); the cells
// of a cycle give #REF!. A cell of the list must not appear twice. wAo_Avaliar, when set, is called once per cell as
// soon as its result is final. Returns the results in the order of the list. Never recurses per dependency: long chains
// are fine.
std::vector<TAvaliacao_Formula> Avaliar_Formulas(
    const std::vector<TCelula_Formula> &wCelulas, TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes = {},
    const std::function<void(std::size_t wIndice, const TAvaliacao_Formula &)> &wAo_Avaliar = {});

// Empty when the text parses, else the reason.
QString Verificar_Formula(const QString &wFormula);

// A reference as written in a formula: one cell (A1), an area (A1:B5), whole rows (5:11), whole columns (A:C).
struct TReferencia_Formula {
  enum class TTipo { Celula, Area, Linhas, Colunas };
  TTipo wTipo = TTipo::Celula;
  QString wPlanilha;                                         // "" = the formula's own sheet
  int wLinha1 = 1, wColuna1 = 1, wLinha2 = 1, wColuna2 = 1;  // Celula: corner 2 = corner 1; Linhas: columns
                                                             // 1..cMax_Colunas; Colunas: rows 1..cMax_Linhas
  bool wLinha1_Abs = false, wColuna1_Abs = false, wLinha2_Abs = false, wColuna2_Abs = false;
  bool operator==(const TReferencia_Formula &) const = default;
};

// One reference alone (an optional leading "=" allowed, e.g. a defined name's text); nullopt otherwise.
std::optional<TReferencia_Formula> Analisar_Referencia(const QString &wTexto);
// The reference's text; the sheet is quoted when its name needs it. A Celula prints corner 1 only.
QString Texto_Referencia(const TReferencia_Formula &wRef);
QString Nome_Coluna(int wColuna);        // 1 -> "A", 28 -> "AB"
int Numero_Coluna(QStringView wLetras);  // "AB" -> 28, 0 when not letters of a column up to XFD

// Calls wMapa for every reference of the formula (strings, names and functions are left alone) and writes
// what it returns in the reference's place; nullopt writes #REF!. A reference returned unchanged keeps its
// text byte for byte, and so does everything between references. nullopt when the text cannot be tokenised.
std::optional<QString> Reescrever_Referencias(
    const QString &wFormula,
    const std::function<std::optional<TReferencia_Formula>(const TReferencia_Formula &)> &wMapa);

// The formula after wQuantidade rows (wLinhas) or columns were inserted before wPosicao on sheet wPlanilha_Alvo
// (wQuantidade < 0: -wQuantidade deleted from wPosicao), as a spreadsheet program rewrites it: references at or
// past wPosicao move, absolute ones too; a range with start < wPosicao <= end grows (shrinks); a reference
// wholly deleted becomes #REF!. Only references on wPlanilha_Alvo change: qualified with it, or unqualified in
// a formula that lives on it (wPlanilha_Formula). wInicio_Banda > 0 (insertion only) says the new rows follow
// the band wInicio_Banda..wPosicao-1 as its copies, so a range that covers the whole band and ends at its last
// row grows too: SUM(C5:C5) over the band 5..5, 99 rows inserted at 6 with band start 5, gives SUM(C5:C104).
// Gives the text unchanged when it cannot be tokenised.
QString Deslocar_Formula(const QString &wFormula, const QString &wPlanilha_Formula, const QString &wPlanilha_Alvo,
                         bool wLinhas, int wPosicao, int wQuantidade, int wInicio_Banda = 0);

// The formula a cell gets when copied wLinhas down and wColunas right (negative: up, left): relative rows and
// columns move, $-anchored ones do not; one pushed off the sheet becomes #REF!.
QString Copiar_Formula(const QString &wFormula, int wLinhas, int wColunas);

// References qualified with sheet wAntigo name wNovo instead (quoted as needed).
QString Renomear_Planilha(const QString &wFormula, const QString &wAntigo, const QString &wNovo);

// References qualified with a deleted sheet become #REF!.
QString Invalidar_Planilha(const QString &wFormula, const QString &wPlanilha);

}  // namespace wb
