/*
 * Splits a script in one forward pass over its characters. Dividir looks at each character and
 * skips quoted text, comments and dollar-quoted bodies through the Fim_ helpers. Each helper
 * returns the index just past what it skipped and adds the line breaks it crossed to wLinha_.
 * Marcar records where a statement starts at its first character that counts, and Fechar cuts the
 * statement at a ";" outside any block or at the end. Palavra keeps wProfundidade_, the BEGIN ..
 * END nesting, so a ";" inside a block does not end the statement.
 */
#include "sql/nucleo/kv_Script_SQL.h"

namespace {

// '$' counts as part of a name but cannot start one. So in a name like x$1$ the '$' is not read as
// a dollar quote.
bool Letra_Nome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool Inicio_Nome(QChar c) { return c.isLetter() || c == u'_'; }

class TDivisor {
 public:
  // Keeps a reference to the text, so the text must outlive the divider; Dividir_Script builds and
  // uses it within one expression.
  TDivisor(const QString &s, TDialeto_Script d) : s_(s), n_(s.size()), wMySQL_(d == TDialeto_Script::MySQL) {}

  QList<TComando_Script> Dividir() {
    qsizetype i = 0;
    while (i < n_) {
      const QChar c = s_[i];
      if (c == u'\n') {
        ++wLinha_;
        ++i;
      } else if (c == u'\'' || (wMySQL_ && c == u'"')) {
        Marcar(i);
        i = Fim_Texto(i + 1, c, wMySQL_);
      } else if (c == u'"' || c == u'`') {
        Marcar(i);
        i = Fim_Texto(i + 1, c, false);
      } else if (c == u'-' && i + 1 < n_ && s_[i + 1] == u'-') {
        // Fim_Linha stops on the line break so the main loop counts it.
        i = Fim_Linha(i);
      } else if (wMySQL_ && c == u'#') {
        i = Fim_Linha(i);
      } else if (c == u'/' && i + 1 < n_ && s_[i + 1] == u'*') {
        i = Fim_Comentario(i);
      } else if (c == u'$' && (i == 0 || !Letra_Nome(s_[i - 1])) && Dolar(i) > 0) {
        Marcar(i);
        i = Fim_Dolar(i, Dolar(i));
      } else if (c == u';' && wProfundidade_ == 0) {
        Fechar(i);
        ++i;
      } else if (Inicio_Nome(c) && (i == 0 || !Letra_Nome(s_[i - 1]))) {
        Marcar(i);
        qsizetype f = i;
        while (f < n_ && Letra_Nome(s_[f])) ++f;
        // A lone E or e right before a quote opens a string with backslash escapes, as in
        // E'it\'s'. The statement start has already been marked.
        if ((c == u'E' || c == u'e') && f == i + 1 && f < n_ && s_[f] == u'\'') {
          i = Fim_Texto(f + 1, u'\'', true);  // E'..' escape string
          continue;
        }
        i = Palavra(QStringView(s_).mid(i, f - i), f);
      } else {
        // Punctuation and other symbols can start a statement; blanks cannot.
        if (!c.isSpace()) Marcar(i);
        ++i;
      }
    }
    // The last statement needs no ";".
    Fechar(n_);
    return wComandos_;
  }

 private:
  // Something other than blanks and comments: the statement begins here when it has not yet.
  void Marcar(qsizetype i) {
    if (wInicio_ < 0) {
      wInicio_ = i;
      wLinha_Inicio_ = wLinha_;
    }
  }
  void Fechar(qsizetype wFim) {
    if (wInicio_ >= 0) {
      const QString t = s_.mid(wInicio_, wFim - wInicio_).trimmed();
      if (!t.isEmpty()) wComandos_.append({t, wLinha_Inicio_});
    }
    wInicio_ = -1;
    // Depth goes back to 0 at each cut, so an unbalanced block never carries into the next
    // statement.
    wProfundidade_ = 0;
  }
  void Contar_Linhas(qsizetype de, qsizetype ate) {
    for (qsizetype k = de; k < ate && k < n_; ++k)
      if (s_[k] == u'\n') ++wLinha_;
  }
  qsizetype Fim_Texto(qsizetype i, QChar q, bool wBarra) {
    const qsizetype wDe = i;
    while (i < n_) {
      // A backslash skips the next character, so \' does not end the text. The jump may pass the
      // end, which the qMin below clamps.
      if (wBarra && s_[i] == u'\\') {
        i += 2;
        continue;
      }
      if (s_[i] == q) {
        // A doubled quote is part of the text: 'it''s' is one string.
        if (i + 1 < n_ && s_[i + 1] == q) {
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ++i;
    }
    i = qMin(i, n_);
    Contar_Linhas(wDe, i);
    return i;
  }
  qsizetype Fim_Linha(qsizetype i) {
    while (i < n_ && s_[i] != u'\n') ++i;
    return i;  // the line break itself is counted by the main loop
  }
  qsizetype Fim_Comentario(qsizetype i) {
    const qsizetype wDe = i;
    int wNivel = 0;
    while (i < n_) {
      if (s_[i] == u'/' && i + 1 < n_ && s_[i + 1] == u'*') {
        ++wNivel;
        i += 2;
      } else if (s_[i] == u'*' && i + 1 < n_ && s_[i + 1] == u'/') {
        i += 2;
        if (--wNivel == 0) break;
      } else {
        ++i;
      }
    }
    Contar_Linhas(wDe, i);
    return i;
  }
  // Length of the dollar-quote tag at i ("$$" or "$name$"), 0 when there is none.
  qsizetype Dolar(qsizetype i) const {
    // "$$" gives 2 and "$body$" gives 6: k walks past "body" onto the closing '$', and k - i + 1
    // is 6.
    qsizetype k = i + 1;
    if (k < n_ && s_[k] == u'$') return 2;
    if (k >= n_ || !Inicio_Nome(s_[k])) return 0;
    while (k < n_ && (s_[k].isLetterOrNumber() || s_[k] == u'_')) ++k;
    return (k < n_ && s_[k] == u'$') ? k - i + 1 : 0;
  }
  qsizetype Fim_Dolar(qsizetype i, qsizetype wTamanho) {
    const QStringView wTag = QStringView(s_).mid(i, wTamanho);
    // Looks for the same tag after the opener; with no closing tag the body runs to the end.
    const qsizetype f = s_.indexOf(wTag, i + wTamanho);
    const qsizetype wFim = f < 0 ? n_ : f + wTamanho;
    Contar_Linhas(i, wFim);
    return wFim;
  }
  // The next word after f, skipping blanks and comments; empty at ";" or the end. wFim: where it ends.
  QString Proxima_Palavra(qsizetype f, qsizetype *wFim = nullptr) const {
    for (;;) {
      while (f < n_ && s_[f].isSpace()) ++f;
      if (f + 1 < n_ && s_[f] == u'-' && s_[f + 1] == u'-') {
        while (f < n_ && s_[f] != u'\n') ++f;
      } else if (f + 1 < n_ && s_[f] == u'/' && s_[f + 1] == u'*') {
        const qsizetype e = s_.indexOf(QLatin1String("*/"), f + 2);
        f = e < 0 ? n_ : e + 2;
      } else {
        break;
      }
    }
    qsizetype e = f;
    while (e < n_ && Letra_Nome(s_[e])) ++e;
    if (wFim) *wFim = e;
    // Upper-cased so the keyword lists compare exactly. A ";" or any other non-name character
    // yields an empty word.
    return s_.mid(f, e - f).toUpper();
  }
  // A word of the statement ending at f; returns where to go on.
  qsizetype Palavra(QStringView w, qsizetype f) {
    if (w.compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
      static const QStringList wTransacao{QStringLiteral("TRANSACTION"), QStringLiteral("WORK"),
                                          QStringLiteral("TRAN"),        QStringLiteral("DEFERRED"),
                                          QStringLiteral("IMMEDIATE"),   QStringLiteral("EXCLUSIVE"),
                                          QStringLiteral("ISOLATION"),   QStringLiteral("READ")};
      // BEGIN opens a block unless the next word is one of the transaction words. "BEGIN;" or a
      // BEGIN at the end gives an empty word and changes nothing.
      const QString p = Proxima_Palavra(f);
      if (!p.isEmpty() && !wTransacao.contains(p)) ++wProfundidade_;
    } else if (wProfundidade_ > 0 && w.compare(u"CASE", Qt::CaseInsensitive) == 0) {
      ++wProfundidade_;
    } else if (wProfundidade_ > 0 && w.compare(u"END", Qt::CaseInsensitive) == 0) {
      static const QStringList wOutros{QStringLiteral("IF"), QStringLiteral("LOOP"), QStringLiteral("WHILE"),
                                       QStringLiteral("REPEAT"), QStringLiteral("FOR")};
      qsizetype e = f;
      const QString p = Proxima_Palavra(f, &e);
      // The word after END is consumed and its skipped blanks and comments are counted. For BEGIN
      // CASE .. END CASE; END; the depth goes 1, 2, 1, 0, and the CASE after END is not counted
      // again.
      if (wOutros.contains(p)) {
        Contar_Linhas(f, e);
        return e;  // END IF and the like close what this does not count
      }
      --wProfundidade_;
      if (p == u"CASE") {
        Contar_Linhas(f, e);
        return e;  // END CASE: the CASE is not a new one
      }
    }
    // In every other case scanning goes on right after the word, so the next word passes through
    // the main loop.
    return f;
  }

  const QString &s_;
  const qsizetype n_;
  const bool wMySQL_;
  int wLinha_ = 1;
  qsizetype wInicio_ = -1;
  int wLinha_Inicio_ = 1;
  int wProfundidade_ = 0;
  QList<TComando_Script> wComandos_;
};

}  // namespace

QList<TComando_Script> Dividir_Script(const QString &wScript, TDialeto_Script wDialeto) {
  // The divider is a temporary that splits the script once.
  return TDivisor(wScript, wDialeto).Dividir();
}
