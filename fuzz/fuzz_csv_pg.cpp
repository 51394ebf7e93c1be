// CSV, fixed-width text and HTML rows from PostgreSQL's COPY text: any line, for a column of each
// export class, under the default masks and under masks with names, milliseconds, several-character
// separators and other number masks. The line is written or refused whole, without crashing or
// reading past it.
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
  static const auto cGeral_Bytes = [](int, const QVariant &v) { return v.toString().toUtf8(); };
  const auto Outro = [&](TFormato_PG wFormato, bool wProprias) {
    TTexto_PG::TOpcoes o;
    o.wFormato = wFormato;
    o.wLarguras = {4, 16, 5, 16, 10, 8, 19, 0, 21};
    if (wProprias) {
      o.wMascaras.wTXT_Inteiro = QStringLiteral("000000");
      o.wMascaras.wTXT_Float = QStringLiteral("#,##0.00");
      o.wMascaras.wTXT_Data = QStringLiteral("DDDD, D MMM YY");
      o.wMascaras.wTXT_Sep_Campos = QStringLiteral(" | ");
    }
    return TTexto_PG::Criar(cCampos, cTipos, o, cGeral_Bytes);
  };
  static const std::unique_ptr<TTexto_PG> cTXT = Outro(TFormato_PG::TXT, false),
                                          cTXT_Proprias = Outro(TFormato_PG::TXT, true),
                                          cHTML = Outro(TFormato_PG::HTML, false);
  if (!cPadrao || !cProprias || !cTXT || !cTXT_Proprias || !cHTML) __builtin_trap();
  if (wTamanho == 0) return 0;
  // the line in a buffer of its own size, so a read past its end is caught
  const std::string wLinha(reinterpret_cast<const char *>(wDados) + 1, wTamanho - 1);
  std::string wSaida;
  bool ok;
  switch (wDados[0] % 5) {
    case 0:
      ok = cPadrao->Linha(wLinha.data(), int(wLinha.size()), wSaida);
      break;
    case 1:
      ok = cProprias->Linha(wLinha.data(), int(wLinha.size()), wSaida);
      break;
    case 2:
      ok = cTXT->Linha(wLinha.data(), int(wLinha.size()), wSaida);
      break;
    case 3:
      ok = cTXT_Proprias->Linha(wLinha.data(), int(wLinha.size()), wSaida);
      break;
    default:
      ok = cHTML->Linha(wLinha.data(), int(wLinha.size()), wSaida);
      break;
  }
  if (!ok && !wSaida.empty()) __builtin_trap();
  return 0;
}
