#pragma once
// Tags of the template language inside a text: "<#Name>" (a named value) and "<#Table.Field>" (a field of
// the current record of a table). A text is parsed once into literal pieces and resolved tags.
#include <QString>
#include <functional>
#include <vector>

#include "base/kv_Resultado.h"
#include "workbook/report/wb_Relatorio.h"

namespace wb {

struct TParte_Texto {
  QString wLiteral;             // text before the tag (or the whole piece when no tag)
  int wTabela = -1, wCampo = -1;  // a table tag
  const TValor_Relatorio *wValor = nullptr;  // a value tag
  bool E_Marca() const { return wValor || wTabela >= 0; }
};

struct TModelo_Texto {
  std::vector<TParte_Texto> wPartes;
  bool wTem_Marcas = false;
  bool wUnica = false;  // the text is exactly one tag: the cell takes the value with its type
  std::vector<int> wTabelas;  // tables it names
};

// Record of a table in the current context, -1 when the table has no current record (empty table).
using TRegistro_De = std::function<qsizetype(int wTabela)>;

class TResolvedor_Marcas {
 public:
  TResolvedor_Marcas(const std::vector<TMotor_Relatorio::TTabela> &wTabelas,
                     const QHash<QString, TValor_Relatorio> &wValores)
      : wTabelas(wTabelas), wValores(wValores) {}

  // wOnde names the place for the error ("na célula 'Folha'!B5").
  TResultado<TModelo_Texto> Analisar(const QString &wTexto, const QString &wOnde) const;
  int Indice_Tabela(const QString &wNome) const;
  TValor_Relatorio Valor(const TParte_Texto &wParte, const TRegistro_De &wRegistro) const;
  // The text with every tag replaced by its value's text; wEscapar_E doubles "&" (header and footer codes).
  QString Montar(const TModelo_Texto &wModelo, const TRegistro_De &wRegistro, bool wEscapar_E = false) const;

  const std::vector<TMotor_Relatorio::TTabela> &Tabelas() const { return wTabelas; }

 private:
  const std::vector<TMotor_Relatorio::TTabela> &wTabelas;
  const QHash<QString, TValor_Relatorio> &wValores;
};

}  // namespace wb
