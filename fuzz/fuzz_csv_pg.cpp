// CSV from PostgreSQL's COPY text: any line, for a column of each export class, under the default
// masks and under masks with names, milliseconds and several-character separators. The line is
// written or refused whole, without crashing or reading past it.
#include <QList>
#include <string>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"
#include "sql/nucleo/kv_Exportacao_PG.h"

namespace {

TCampo Campo(TTipo_Campo wTipo, const char *wDeclarado) {
  TCampo c;
  c.wNome = QStringLiteral("c");
  c.wTipo = wTipo;
  c.wTipo_Declarado = QString::fromLatin1(wDeclarado);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  static const QList<TCampo> cCampos = {
      Campo(TTipo_Campo::Texto, "QString"),       Campo(TTipo_Campo::Inteiro_Grande, "qlonglong"),
      Campo(TTipo_Campo::Booleano, "bool"),       Campo(TTipo_Campo::Real, "double"),
      Campo(TTipo_Campo::Data_Hora, "QDate"),     Campo(TTipo_Campo::Data_Hora, "QTime"),
      Campo(TTipo_Campo::Data_Hora, "QDateTime"), Campo(TTipo_Campo::Blob, "QByteArray"),
      Campo(TTipo_Campo::Real, "double")};
  static const QList<unsigned> cTipos = {25, 20, 16, 701, 1082, 1083, 1114, 17, 1700};
  static const auto cGeral = [](int, const QVariant &v) { return v.toString(); };
  static const std::unique_ptr<TCSV_PG> cPadrao = TCSV_PG::Criar(cCampos, cTipos, TMascaras(), cGeral);
  static const std::unique_ptr<TCSV_PG> cProprias = [] {
    TMascaras m;
    m.wCSV_Data = QStringLiteral("DDDD, D MMM YY");
    m.wCSV_Hora = QStringLiteral("HH:MM:SS.ZZZ");
    m.wCSV_Data_Hora = QStringLiteral("YYYY-MM-DD\"T\"HH:NN:SS.Z");
    m.wCSV_Sep_Textos = QStringLiteral("<'>");
    m.wCSV_Sep_Campos = QStringLiteral(" - ");
    return TCSV_PG::Criar(cCampos, cTipos, m, cGeral);
  }();
  if (!cPadrao || !cProprias) __builtin_trap();
  if (wTamanho == 0) return 0;
  const TCSV_PG &f = (wDados[0] & 1) ? *cProprias : *cPadrao;
  // the line in a buffer of its own size, so a read past its end is caught
  const std::string wLinha(reinterpret_cast<const char *>(wDados) + 1, wTamanho - 1);
  std::string wSaida;
  if (!f.Linha(wLinha.data(), int(wLinha.size()), wSaida) && !wSaida.empty()) __builtin_trap();
  return 0;
}
