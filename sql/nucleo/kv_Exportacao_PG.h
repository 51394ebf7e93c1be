#pragma once
// CSV lines written straight from PostgreSQL's text form of a result's values (the lines of COPY's
// text format) into Windows-1252 bytes: the bytes the general CSV writer makes from the driver's values, with no
// QVariant or QString per value. Each column's formatter is chosen once from its export class and
// its server type; a value whose text is not in the form that formatter reads (an infinite date, a
// fraction of a second that rounds up to the next second, a character outside Windows-1252) is
// converted as the driver converts it and goes through the general writer.
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

class TCSV_PG {
 public:
  // The general writer's CSV piece of column wColuna for a value as the cursor gives it.
  using TPeca_Geral = std::function<QString(int wColuna, const QVariant &wValor)>;

  // nullptr when a column's server type (OID, wTipos) is not one read here, or when the masks or
  // separators hold characters outside Windows-1252: the general writer then does the whole export.
  // Takes the regional settings as they are now.
  static std::unique_ptr<TCSV_PG> Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos, const TMascaras &m,
                                        TPeca_Geral wGeral);
  ~TCSV_PG();
  TCSV_PG(const TCSV_PG &) = delete;
  TCSV_PG &operator=(const TCSV_PG &) = delete;

  // Appends a row given as a line of COPY's text format (the columns given to Criar) as one CSV
  // line, without its line end; false, with nothing appended, when the line has not one field
  // per column.
  bool Linha(const char *wDados, int wTamanho, std::string &wSaida) const;

 private:
  struct TDados;
  explicit TCSV_PG(std::unique_ptr<TDados> d);
  std::unique_ptr<TDados> d_;
};
