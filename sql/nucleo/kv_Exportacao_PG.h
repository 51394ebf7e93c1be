#pragma once
// Records written straight from PostgreSQL's text form of a result's values (the lines of COPY's
// text format): CSV and fixed-width text in Windows-1252, the rows of the HTML page in UTF-8. They
// are the bytes the general writers make from the driver's values, with no QVariant or QString per
// value. Each column's formatter is chosen once from its export class and its server type; a value
// whose text is not in the form that formatter reads (an infinite date, a fraction of a second that
// rounds up to the next second, a number to be rounded, a character outside Windows-1252) is
// converted as the driver converts it and goes through the general writer.
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

class TAvisos_Exportacao;

enum class TFormato_PG { CSV, TXT, HTML };

class TTexto_PG {
 public:
  // The general writer's bytes for column wColuna's value as the cursor gives it: the CSV or TXT
  // piece in Windows-1252, the HTML cell ("<td>...</td>") in UTF-8.
  using TPeca_Geral = std::function<QByteArray(int wColuna, const QVariant &wValor)>;
  struct TOpcoes {
    TFormato_PG wFormato = TFormato_PG::CSV;
    TMascaras wMascaras;
    QList<int> wLarguras;                   // TXT: the width of each column
    TAvisos_Exportacao *wAvisos = nullptr;  // CSV, TXT: texts with characters Windows-1252 lacks
  };

  // nullptr when a column's server type (OID, wTipos) is not one read here, or when the masks or
  // separators are not ones written here: the general writer then does the whole export. Takes the
  // regional settings as they are now.
  static std::unique_ptr<TTexto_PG> Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos,
                                          const TOpcoes &wOpcoes, TPeca_Geral wGeral);
  ~TTexto_PG();
  TTexto_PG(const TTexto_PG &) = delete;
  TTexto_PG &operator=(const TTexto_PG &) = delete;

  // Appends the record of a row given as a line of COPY's text format (the columns given to Criar):
  // CSV and TXT without the line end, HTML "<tr>" and its cells without "</tr>". False, with nothing
  // appended, when the line has not one field per column.
  bool Linha(const char *wDados, int wTamanho, std::string &wSaida) const;
  // The same for a row given as its fields, each the server's text (nullptr for NULL) without COPY's escapes.
  bool Campos(const QList<std::pair<const char *, int>> &wValores, std::string &wSaida) const;

  struct TDados;

 private:
  explicit TTexto_PG(std::unique_ptr<TDados> d);
  std::unique_ptr<TDados> d_;
};

// The CSV lines alone, with the general writer's piece given as text.
class TCSV_PG {
 public:
  using TPeca_Geral = std::function<QString(int wColuna, const QVariant &wValor)>;
  static std::unique_ptr<TCSV_PG> Criar(const QList<TCampo> &wCampos, const QList<unsigned> &wTipos, const TMascaras &m,
                                        TPeca_Geral wGeral, TAvisos_Exportacao *wAvisos = nullptr);
  bool Linha(const char *wDados, int wTamanho, std::string &wSaida) const {
    return t_->Linha(wDados, wTamanho, wSaida);
  }

 private:
  explicit TCSV_PG(std::unique_ptr<TTexto_PG> t) : t_(std::move(t)) {}
  std::unique_ptr<TTexto_PG> t_;
};

// A field of COPY's text format with its escapes undone (\b \f \n \r \t \v, \ooo, \xhh, and a
// backslash before any other character) into s.
void Sem_Escapes_Copia(const char *t, int n, std::string &s);
