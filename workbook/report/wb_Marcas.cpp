/*
 * Splits a text into literal pieces and "<#name>" tags, each tag bound to a named value or to a
 * table field, and then builds text or values from those pieces for the current record. Analisar
 * must run first: Valor and Montar only read the parts it produced.
 */
#include "workbook/report/wb_Marcas.h"

namespace wb {

int TResolvedor_Marcas::Indice_Tabela(const QString &wNome) const {
  for (size_t i = 0; i < wTabelas.size(); ++i)
    if (wTabelas[i].wNome.compare(wNome, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TResultado<TModelo_Texto> TResolvedor_Marcas::Analisar(const QString &wTexto, const QString &wOnde) const {
  using R = TResultado<TModelo_Texto>;
  TModelo_Texto m;
  qsizetype i = 0;
  QString wLiteral;
  while (i < wTexto.size()) {
    qsizetype a = wTexto.indexOf(QStringLiteral("<#"), i);
    if (a < 0) break;
    qsizetype f = wTexto.indexOf(u'>', a + 2);
    if (f < 0) break;  // "<#" without an end is plain text
    const QString wMarca = wTexto.mid(a, f - a + 1);
    const QString wNome = wTexto.mid(a + 2, f - a - 2).trimmed();
    TParte_Texto p;
    p.wLiteral = wLiteral + wTexto.mid(i, a - i);
    wLiteral.clear();
    // Named values are looked up first, so a value named "T.F" wins over field F of table T.
    auto v = wValores.constFind(wNome.toUpper());
    if (v != wValores.constEnd()) {
      p.wValor = &v.value();
    } else {
      qsizetype k = wNome.indexOf(u'.');
      // A name with no dot, or one starting with a dot, matches no table and fails.
      int t = k > 0 ? Indice_Tabela(wNome.left(k)) : -1;
      if (t < 0)
        return R::Falha(QStringLiteral("A marca %1 %2 não corresponde a nenhum valor nem tabela.").arg(wMarca, wOnde));
      int c = wTabelas[size_t(t)].wFonte->Indice_Campo(wNome.mid(k + 1).trimmed());
      if (c < 0)
        return R::Falha(QStringLiteral("A marca %1 %2 indica um campo que a tabela %3 não tem.")
                            .arg(wMarca, wOnde, wTabelas[size_t(t)].wNome));
      p.wTabela = t;
      p.wCampo = c;
      // Each table is listed once, in the order its first tag appears.
      if (std::find(m.wTabelas.begin(), m.wTabelas.end(), t) == m.wTabelas.end()) m.wTabelas.push_back(t);
    }
    m.wPartes.push_back(std::move(p));
    m.wTem_Marcas = true;
    i = f + 1;
  }
  // A text with no tags comes back with no parts at all, so callers go by wTem_Marcas.
  if (!m.wTem_Marcas) return R::Sucesso(std::move(m));
  wLiteral += wTexto.mid(i);
  if (!wLiteral.isEmpty()) m.wPartes.push_back(TParte_Texto{wLiteral, -1, -1, nullptr});
  // For "<#T.F>" this is true; for "x<#T.F>" the part's literal is "x", and for "<#T.F> y" a
  // trailing part is added, so both are false.
  m.wUnica = m.wPartes.size() == 1 && m.wPartes[0].wLiteral.isEmpty();
  return R::Sucesso(std::move(m));
}

TValor_Relatorio TResolvedor_Marcas::Valor(const TParte_Texto &p, const TRegistro_De &wRegistro) const {
  if (p.wValor) return *p.wValor;
  if (p.wTabela < 0) return {};
  qsizetype r = wRegistro(p.wTabela);
  // A negative record means no record is current, giving an empty value.
  if (r < 0) return {};
  return wTabelas[size_t(p.wTabela)].wFonte->Valor(r, p.wCampo);
}

QString TResolvedor_Marcas::Montar(const TModelo_Texto &m, const TRegistro_De &wRegistro, bool wEscapar_E) const {
  QString s;
  for (const TParte_Texto &p : m.wPartes) {
    s += p.wLiteral;
    if (!p.E_Marca()) continue;
    QString v = Valor(p, wRegistro).Como_Texto();
    // With wEscapar_E, "A&B" becomes "A&&B".
    if (wEscapar_E) v.replace(u'&', QStringLiteral("&&"));
    s += v;
  }
  return s;
}

}  // namespace wb
