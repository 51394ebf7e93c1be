#pragma once
// What the tests comparing an export's fast road (the rows' own text) with its general one (the
// rows' values) share: a cursor seen only through its rows, the masks and regional settings they run
// under, and the first line where two files differ.
#include <QByteArray>
#include <QList>
#include <string>

#include "formatos/kv_Regional.h"
#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"

namespace teste {

// The rows of a cursor as a plain reader gets them: the export takes its general road.
class TSo_Linhas : public TCursor_Linhas {
 public:
  explicit TSo_Linhas(TCursor_Linhas &c) : c_(c) {}
  const QList<TCampo> &Campos() const override { return c_.Campos(); }
  bool Proxima(QList<QVariant> &wLinha) override { return c_.Proxima(wLinha); }

 private:
  TCursor_Linhas &c_;
};

struct TCaso_Mascaras {
  const char *wNome;
  TMascaras wMascaras;
  TRegional wRegional;
};

// The default masks under pt-BR; masks of the users' own with separators of several characters; and
// names of months and days, a mask of sections, a point as the decimal separator.
inline QList<TCaso_Mascaras> Casos_Mascaras() {
  TMascaras wProprias;
  wProprias.wTXT_Inteiro = QStringLiteral("000000");
  wProprias.wTXT_Float = QStringLiteral("#,##0.00");
  wProprias.wTXT_Milhar = QString();
  wProprias.wTXT_Decimal = QStringLiteral(".");
  wProprias.wTXT_Sep_Campos = QStringLiteral(" | ");
  wProprias.wTXT_Data = QStringLiteral("YYYY-MM-DD");
  wProprias.wTXT_Hora = QStringLiteral("HH:MM");
  wProprias.wTXT_Data_Hora = QStringLiteral("DD/MM/YY HH:NN:SS.ZZZ");
  wProprias.wCSV_Data = QStringLiteral("DD/MM/YY");
  wProprias.wCSV_Hora = QStringLiteral("HH:MM:SS.ZZZ \"h\"");
  wProprias.wCSV_Sep_Textos = QStringLiteral("<'>");
  wProprias.wCSV_Sep_Campos = QStringLiteral(" - ");
  TMascaras wNomes;
  wNomes.wTXT_Data = QStringLiteral("DDDD, D MMMM YYYY");
  wNomes.wTXT_Float = QStringLiteral("0.0;(0.0)");  // sections: the general formatter writes them all
  wNomes.wTXT_Inteiro = QStringLiteral(".##");
  wNomes.wCSV_Data = QStringLiteral("DDDD, D MMMM YYYY");
  wNomes.wCSV_Sep_Textos = QString();
  wNomes.wCSV_Sep_Campos = QStringLiteral(";");
  TRegional wPonto = TRegional::Pt_BR();
  wPonto.wSeparador_Decimal = u'.';
  wPonto.wSeparador_Data = u'-';
  wPonto.wSeparador_Hora = u'.';
  return {{"defaults, pt-BR", TMascaras(), TRegional::Pt_BR()},
          {"own masks, several-character separators", wProprias, TRegional::Pt_BR()},
          {"names of months and days, a mask of sections, point as decimal", wNomes, wPonto}};
}

// The first line where the fast road's file r and the general road's g differ (wGeral names the
// general road), for a failure's message.
inline std::string Diferenca(const QByteArray &r, const QByteArray &g, const char *wGeral) {
  const QList<QByteArray> lr = r.split('\n'), lg = g.split('\n');
  for (qsizetype i = 0; i < qMin(lr.size(), lg.size()); ++i)
    if (lr[i] != lg[i])
      return "line " + std::to_string(i + 1) + "\n  text:   " + lr[i].toStdString() + "\n  " + wGeral + " " +
             lg[i].toStdString();
  return "line counts " + std::to_string(lr.size()) + " and " + std::to_string(lg.size());
}

}  // namespace teste
