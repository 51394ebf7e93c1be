#pragma once
// .xlsx cells written straight from PostgreSQL's text of a result's values (the lines of COPY's text
// format): the cells the general workbook export writes from the driver's values, with no QVariant
// or QString per value. Each column's form is chosen once from its export class and its server type;
// a value whose text is not in the form read here (an infinite date, a decimal of many digits, a
// time of 24:00) is converted as the driver converts it and written by the general path.
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>

#include "data/kv_Consulta.h"

class TEscritor_Xlsx;
class TAvisos_Exportacao;

class TXlsx_PG {
 public:
  // The general path's cell of column wColuna for a value as the cursor gives it.
  using TCelula_Geral = std::function<void(int wColuna, const QVariant &wValor)>;

  // nullptr when a column's server type (OID, wTipos) is not one read here: the general path then
  // does the whole export. x, wAvisos (may be null) and wCampos must outlive the object.
  static std::unique_ptr<TXlsx_PG> Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos, TEscritor_Xlsx &x,
                                         TAvisos_Exportacao *wAvisos, TCelula_Geral wGeral);
  ~TXlsx_PG();
  TXlsx_PG(const TXlsx_PG &) = delete;
  TXlsx_PG &operator=(const TXlsx_PG &) = delete;

  // The cells of a row given as a line of COPY's text format, into the writer's current row; false,
  // with nothing written, when the line has not one field per column.
  bool Linha(const char *wDados, int wTamanho);
  // The same for a row given as its fields, each the text without COPY's escapes (nullptr for NULL).
  bool Campos(const QList<std::pair<const char *, int>> &wValores);

 private:
  struct TDados;
  explicit TXlsx_PG(std::unique_ptr<TDados> d);
  std::unique_ptr<TDados> d_;
};
