/*
 * Rewrites SQL for back-ends that take positional parameters, and splits scripts into statements.
 * Converter_Parametros and Dividir_Comandos both walk the text one character at a time. They use
 * the same helpers to skip quoted text and comments, so a ":" or ";" inside them is never a marker
 * or separator.
 */
#include "data/kv_Parametros_SQL.h"

namespace {

bool Inicio_Nome(QChar c) { return c == u'_' || c.isLetter(); }
bool Parte_Nome(QChar c) { return c == u'_' || c.isLetterOrNumber(); }

// Index just past the quoted text that starts at i (the closing quote included; a doubled quote
// stays inside), or the end of the text when the quote is not closed.
qsizetype Fim_Aspas(const QString &s, qsizetype i) {
  const QChar wAspa = s.at(i);
  const qsizetype n = s.size();
  for (qsizetype j = i + 1; j < n; ++j) {
    if (s.at(j) == wAspa) {
      // A doubled quote is an escaped one: in 'it''s' the scan steps over the pair, so the literal
      // ends only at the final quote.
      if (j + 1 < n && s.at(j + 1) == wAspa) {
        ++j;
        continue;
      }
      return j + 1;
    }
  }
  return n;
}

qsizetype Fim_Linha(const QString &s, qsizetype i) {
  const qsizetype wFim = s.indexOf(u'\n', i);
  return wFim < 0 ? s.size() : wFim;  // the line break itself stays in the text
}

qsizetype Fim_Bloco(const QString &s, qsizetype i) {
  const qsizetype wFim = s.indexOf(QStringLiteral("*/"), i + 2);
  return wFim < 0 ? s.size() : wFim + 2;
}

bool Eh_Aspa(QChar c) { return c == u'\'' || c == u'"' || c == u'`'; }

}  // namespace

bool Mesmo_Parametro(const QString &wNome1, const QString &wNome2) {
  return wNome1.compare(wNome2, Qt::CaseInsensitive) == 0;
}

TSQL_Posicional Converter_Parametros(const QString &wSQL) {
  TSQL_Posicional wSaida;
  wSaida.wTexto.reserve(wSQL.size());
  const qsizetype n = wSQL.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = wSQL.at(i);
    if (Eh_Aspa(c)) {
      const qsizetype wFim = Fim_Aspas(wSQL, i);
      wSaida.wTexto += QStringView(wSQL).mid(i, wFim - i);
      i = wFim;
    } else if (c == u'-' && i + 1 < n && wSQL.at(i + 1) == u'-') {
      i = Fim_Linha(wSQL, i);
    } else if (c == u'/' && i + 1 < n && wSQL.at(i + 1) == u'*') {
      const qsizetype wFim = Fim_Bloco(wSQL, i);
      if (i + 2 < n && (wSQL.at(i + 2) == u'+' || wSQL.at(i + 2) == u'!'))
        wSaida.wTexto += QStringView(wSQL).mid(i, wFim - i);
      else
        wSaida.wTexto += u' ';
      i = wFim;
    } else if (c == u':' && i + 1 < n && wSQL.at(i + 1) == u':') {
      // a cast such as ::INTEGER; the name after it is a type, not a marker
      qsizetype j = i + 2;
      while (j < n && Parte_Nome(wSQL.at(j))) ++j;
      wSaida.wTexto += QStringView(wSQL).mid(i, j - i);
      i = j;
    } else if (c == u':' && i + 1 < n && Inicio_Nome(wSQL.at(i + 1))) {
      qsizetype j = i + 1;
      while (j < n && Parte_Nome(wSQL.at(j))) ++j;
      const QString wNome = wSQL.mid(i + 1, j - i - 1);
      wSaida.wMarcadores.append(wNome);
      bool wNovo = true;
      for (const QString &wExistente : std::as_const(wSaida.wParametros))
        if (Mesmo_Parametro(wExistente, wNome)) {
          wNovo = false;
          break;
        }
      if (wNovo) wSaida.wParametros.append(wNome);
      wSaida.wTexto += u'?';
      i = j;
    } else {
      wSaida.wTexto += c;
      ++i;
    }
  }
  return wSaida;
}

QStringList Dividir_Comandos(const QString &wScript) {
  QStringList wComandos;
  const qsizetype n = wScript.size();
  qsizetype wInicio = 0;
  qsizetype i = 0;
  auto Fechar = [&](qsizetype wFim) {
    const QString wComando = wScript.mid(wInicio, wFim - wInicio).trimmed();
    if (!wComando.isEmpty()) wComandos.append(wComando);
  };
  while (i < n) {
    const QChar c = wScript.at(i);
    if (Eh_Aspa(c)) {
      i = Fim_Aspas(wScript, i);
    } else if (c == u'-' && i + 1 < n && wScript.at(i + 1) == u'-') {
      i = Fim_Linha(wScript, i);
    } else if (c == u'/' && i + 1 < n && wScript.at(i + 1) == u'*') {
      i = Fim_Bloco(wScript, i);
    } else if (c == u';') {
      Fechar(i);
      // Empty statements are dropped: "a; ;b" gives "a" and "b".
      wInicio = ++i;
    } else {
      ++i;
    }
  }
  // The text after the last ";" is the final statement, even without a closing ";".
  Fechar(n);
  return wComandos;
}
