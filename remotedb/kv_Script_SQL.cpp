#include "remotedb/kv_Script_SQL.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool Letra_Nome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool Inicio_Nome(QChar c) { return c.isLetter() || c == u'_'; }
bool Igual(QStringView a, const char16_t *b) { return a.compare(QStringView(b), Qt::CaseInsensitive) == 0; }

class TDivisor {
 public:
  // wBarra: a backslash escapes inside '..' (MySQL's default; PostgreSQL's E'..' always).
  TDivisor(const QString &s, TDialeto_Script d, bool wBarra) : s_(s), n_(s.size()), d_(d), wBarra_(wBarra) {}

  QList<TComando_Script> Dividir() {
    qsizetype i = 0;
    bool wInicio_Linha = true;
    while (i < n_) {
      if (wInicio_Linha) {
        wInicio_Linha = false;
        const qsizetype f = Linha_De_Comando(i);
        if (f != i) {
          i = f;
          continue;
        }
      }
      const QChar c = s_[i];
      const QChar p = i + 1 < n_ ? s_[i + 1] : QChar();
      if (c == u'\n') {
        ++wLinha_;
        ++i;
        wInicio_Linha = true;
      } else if (Delimitador(i)) {
        Fechar(i);
        i += wDelimitador_.size();
      } else if (c == u'\'') {
        Marcar(i);
        i = Fim_Texto(i + 1, c, wBarra_);
      } else if (c == u'"') {
        Marcar(i);
        i = Fim_Texto(i + 1, c, d_ == TDialeto_Script::MySQL && wBarra_);
      } else if (c == u'`' && (d_ == TDialeto_Script::MySQL || d_ == TDialeto_Script::Padrao)) {
        Marcar(i);
        i = Fim_Texto(i + 1, c, false);
      } else if (c == u'[' && (d_ == TDialeto_Script::SQL_Server || d_ == TDialeto_Script::Padrao)) {
        Marcar(i);
        i = Fim_Texto(i + 1, u']', false);
      } else if (c == u'-' && p == u'-' && Traco_Comenta(i)) {
        i = Fim_Linha(i);
      } else if (c == u'#' && d_ == TDialeto_Script::MySQL) {
        i = Fim_Linha(i);
      } else if (c == u'/' && p == u'*' && d_ == TDialeto_Script::MySQL && Executavel(i) > 0) {
        // an executable comment is SQL: read on as the statement's text, its end mark skipped
        Marcar(i);
        i += Executavel(i);
        ++wExecutavel_;
      } else if (c == u'*' && p == u'/' && wExecutavel_ > 0) {
        --wExecutavel_;
        i += 2;
      } else if (c == u'/' && p == u'*') {
        i = Fim_Comentario(i);
      } else if (c == u'$' && d_ == TDialeto_Script::PostgreSQL && (i == 0 || !Letra_Nome(s_[i - 1])) && Dolar(i) > 0) {
        Marcar(i);
        i = Fim_Dolar(i, Dolar(i));
      } else if (Inicio_Nome(c) && (i == 0 || !Letra_Nome(s_[i - 1]))) {
        Marcar(i);
        qsizetype f = i;
        while (f < n_ && Letra_Nome(s_[f])) ++f;
        if (d_ == TDialeto_Script::PostgreSQL && (c == u'E' || c == u'e') && f == i + 1 && f < n_ && s_[f] == u'\'') {
          i = Fim_Texto(f + 1, u'\'', true);  // E'..' escape string
          continue;
        }
        i = Palavra(QStringView(s_).mid(i, f - i), f);
      } else {
        if (c == u'(') {
          wProcura_Rotina_ = false;  // past the name: a routine says so before its arguments
          ++wParenteses_;
        } else if (c == u')' && wParenteses_ > 0) {
          --wParenteses_;
        }
        if (!c.isSpace()) Marcar(i);
        ++i;
      }
    }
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
    wProfundidade_ = 0;
    wPalavras_ = 0;
    wPrimeira_.clear();
    wRotina_ = false;
    wProcura_Rotina_ = false;
    wExecutavel_ = 0;
    wParenteses_ = 0;
  }
  bool Delimitador(qsizetype i) const {
    if (d_ == TDialeto_Script::SQL_Server || wProfundidade_ > 0) return false;
    if (wDelimitador_.size() == 1) return s_[i] == wDelimitador_[0];
    return QStringView(s_).mid(i).startsWith(wDelimitador_, Qt::CaseInsensitive);
  }
  // "--" starts a comment; on MySQL only when a blank or a control character follows it.
  bool Traco_Comenta(qsizetype i) const {
    if (d_ != TDialeto_Script::MySQL) return true;
    return i + 2 >= n_ || s_[i + 2].isSpace() || s_[i + 2].unicode() < 32;
  }
  // Length of the opening of an executable comment at i ("/*!" or "/*M!" and the version), 0 when
  // the comment is an ordinary one.
  qsizetype Executavel(qsizetype i) const {
    qsizetype k = i + 2;
    if (k < n_ && s_[k] == u'M' && k + 1 < n_ && s_[k + 1] == u'!') ++k;
    if (k >= n_ || s_[k] != u'!') return 0;
    ++k;
    while (k < n_ && s_[k].isDigit()) ++k;
    return k - i;
  }
  // A line that is a command of the client, not SQL: MySQL's DELIMITER outside a statement, SQL
  // Server's GO. Returns where the line ends (its break left to the main loop), or i.
  qsizetype Linha_De_Comando(qsizetype i) {
    if (d_ != TDialeto_Script::MySQL && d_ != TDialeto_Script::SQL_Server) return i;
    qsizetype k = i;
    while (k < n_ && (s_[k] == u' ' || s_[k] == u'\t')) ++k;
    qsizetype e = k;
    while (e < n_ && s_[e].isLetter()) ++e;
    const QStringView w = QStringView(s_).mid(k, e - k);
    const qsizetype wFim = Fim_Linha(e);
    if (d_ == TDialeto_Script::MySQL) {
      if (wInicio_ >= 0 || !Igual(w, u"DELIMITER") || e >= n_ || (s_[e] != u' ' && s_[e] != u'\t')) return i;
      const QString t = s_.mid(e, wFim - e).trimmed();
      const QString wNovo = t.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
      if (!wNovo.isEmpty()) wDelimitador_ = wNovo;
      return wFim;
    }
    if (!Igual(w, u"GO")) return i;
    QString t = s_.mid(e, wFim - e);
    const qsizetype c = t.indexOf(QLatin1String("--"));
    if (c >= 0) t.truncate(c);
    t = t.trimmed();
    for (QChar d : t)
      if (!d.isDigit()) return i;
    Fechar(i);
    return wFim;
  }
  void Contar_Linhas(qsizetype de, qsizetype ate) {
    for (qsizetype k = de; k < ate && k < n_; ++k)
      if (s_[k] == u'\n') ++wLinha_;
  }
  qsizetype Fim_Texto(qsizetype i, QChar q, bool wBarra) {
    const qsizetype wDe = i;
    while (i < n_) {
      if (wBarra && s_[i] == u'\\') {
        i += 2;
        continue;
      }
      if (s_[i] == q) {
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
  qsizetype Fim_Linha(qsizetype i) const {
    while (i < n_ && s_[i] != u'\n') ++i;
    return i;  // the line break itself is counted by the main loop
  }
  // PostgreSQL and SQL Server nest block comments; MySQL and SQLite end them at the first "*/".
  qsizetype Fim_Comentario(qsizetype i) {
    const qsizetype wDe = i;
    const bool wAninha = d_ == TDialeto_Script::PostgreSQL || d_ == TDialeto_Script::SQL_Server;
    int wNivel = 0;
    while (i < n_) {
      if (s_[i] == u'/' && i + 1 < n_ && s_[i + 1] == u'*' && (wAninha || wNivel == 0)) {
        ++wNivel;
        i += 2;
      } else if (s_[i] == u'*' && i + 1 < n_ && s_[i + 1] == u'/') {
        i += 2;
        if (--wNivel == 0) break;
      } else {
        ++i;
      }
    }
    i = qMin(i, n_);
    Contar_Linhas(wDe, i);
    return i;
  }
  // Length of the dollar-quote tag at i ("$$" or "$name$"), 0 when there is none.
  qsizetype Dolar(qsizetype i) const {
    qsizetype k = i + 1;
    if (k < n_ && s_[k] == u'$') return 2;
    if (k >= n_ || !Inicio_Nome(s_[k])) return 0;
    while (k < n_ && (s_[k].isLetterOrNumber() || s_[k] == u'_')) ++k;
    return (k < n_ && s_[k] == u'$') ? k - i + 1 : 0;
  }
  qsizetype Fim_Dolar(qsizetype i, qsizetype wTamanho) {
    const QStringView wTag = QStringView(s_).mid(i, wTamanho);
    const qsizetype f = s_.indexOf(wTag, i + wTamanho);
    const qsizetype wFim = f < 0 ? n_ : f + wTamanho;
    Contar_Linhas(i, wFim);
    return wFim;
  }
  // The next word after f, skipping blanks and comments; empty at a sign or the end. wFim: where it ends.
  QString Proxima_Palavra(qsizetype f, qsizetype *wFim = nullptr) const {
    for (;;) {
      while (f < n_ && s_[f].isSpace()) ++f;
      if (f + 1 < n_ && s_[f] == u'-' && s_[f + 1] == u'-' && Traco_Comenta(f)) {
        f = Fim_Linha(f);
      } else if (f < n_ && s_[f] == u'#' && d_ == TDialeto_Script::MySQL) {
        f = Fim_Linha(f);
      } else if (f + 1 < n_ && s_[f] == u'/' && s_[f + 1] == u'*' && Executavel(f) == 0) {
        const qsizetype e = s_.indexOf(QLatin1String("*/"), f + 2);
        f = e < 0 ? n_ : e + 2;
      } else {
        break;
      }
    }
    qsizetype e = f;
    while (e < n_ && Letra_Nome(s_[e])) ++e;
    if (wFim) *wFim = e;
    return s_.mid(f, e - f).toUpper();
  }
  // Does this BEGIN open a block whose ";" stay inside the statement?
  bool Abre_Bloco(qsizetype f) const {
    switch (d_) {
      case TDialeto_Script::PostgreSQL:  // one body, outside the arguments; BEGIN inside it is a name
        return wRotina_ && wProfundidade_ == 0 && wParenteses_ == 0 && Proxima_Palavra(f) == u"ATOMIC";
      case TDialeto_Script::MySQL:
        if (wDelimitador_ != u";") return false;  // the script's own delimiter decides
        return wRotina_ || (wPalavras_ == 1 && Proxima_Palavra(f) == u"NOT");
      case TDialeto_Script::Padrao: {
        if (wRotina_) return true;
        if (wPalavras_ != 1) return false;
        static const QStringList wTransacao{QStringLiteral("TRANSACTION"), QStringLiteral("WORK"),
                                            QStringLiteral("TRAN"),        QStringLiteral("DEFERRED"),
                                            QStringLiteral("IMMEDIATE"),   QStringLiteral("EXCLUSIVE"),
                                            QStringLiteral("ISOLATION"),   QStringLiteral("READ")};
        const QString p = Proxima_Palavra(f);
        return !p.isEmpty() && !wTransacao.contains(p);
      }
      case TDialeto_Script::SQL_Server:
        break;
    }
    return false;
  }
  // The word from i to f is a name, not a keyword: after "." or AS, or (a CASE, which an operand
  // or WHEN always follows) followed by ",", ")", "." or FROM: SELECT t.end, 1 AS case, 1 case FROM t.
  bool Rotulo(qsizetype i, qsizetype f, bool wCase) const {
    qsizetype k = i - 1;
    while (k >= 0 && s_[k].isSpace()) --k;
    if (k >= 0 && s_[k] == u'.') return true;
    if (k >= 1 && (s_[k] == u's' || s_[k] == u'S') && (s_[k - 1] == u'a' || s_[k - 1] == u'A') &&
        (k < 2 || !Letra_Nome(s_[k - 2])))
      return true;
    if (!wCase) return false;
    qsizetype e = f;
    while (e < n_ && s_[e].isSpace()) ++e;
    if (e < n_ && (s_[e] == u',' || s_[e] == u')' || s_[e] == u'.')) return true;
    return Proxima_Palavra(f) == u"FROM";
  }
  // A word of the statement ending at f; returns where to go on.
  qsizetype Palavra(QStringView w, qsizetype f) {
    ++wPalavras_;
    if (wPalavras_ == 1) {
      wPrimeira_ = w.toString().toUpper();
      wProcura_Rotina_ = wPrimeira_ == u"CREATE";
    } else if (wProcura_Rotina_) {
      static const QStringList wRotinas_PG{QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE")};
      static const QStringList wRotinas_MySQL{QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"),
                                              QStringLiteral("TRIGGER"), QStringLiteral("EVENT")};
      static const QStringList wRotinas{QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE"),
                                        QStringLiteral("TRIGGER"), QStringLiteral("PACKAGE")};
      const QStringList &r = d_ == TDialeto_Script::PostgreSQL ? wRotinas_PG
                             : d_ == TDialeto_Script::MySQL    ? wRotinas_MySQL
                                                               : wRotinas;
      if (r.contains(w.toString().toUpper())) {
        wRotina_ = true;
        wProcura_Rotina_ = false;
      } else if (wPalavras_ > 8) {
        wProcura_Rotina_ = false;
      }
    }
    if (d_ == TDialeto_Script::SQL_Server) return f;
    const bool wRotulo = Rotulo(f - w.size(), f, Igual(w, u"CASE"));
    if (wRotulo) {
    } else if (Igual(w, u"BEGIN")) {
      if ((wProfundidade_ > 0 && d_ != TDialeto_Script::PostgreSQL) || Abre_Bloco(f)) ++wProfundidade_;
    } else if (wProfundidade_ > 0 && Igual(w, u"CASE")) {
      ++wProfundidade_;
    } else if (wProfundidade_ > 0 && Igual(w, u"END")) {
      static const QStringList wOutros{QStringLiteral("IF"), QStringLiteral("LOOP"), QStringLiteral("WHILE"),
                                       QStringLiteral("REPEAT"), QStringLiteral("FOR")};
      qsizetype e = f;
      const QString p = Proxima_Palavra(f, &e);
      if (d_ != TDialeto_Script::PostgreSQL && wOutros.contains(p)) {
        Contar_Linhas(f, e);
        return e;  // END IF and the like close what this does not count
      }
      --wProfundidade_;
      if (d_ != TDialeto_Script::PostgreSQL && p == u"CASE") {
        Contar_Linhas(f, e);
        return e;  // END CASE: the CASE is not a new one
      }
    }
    return f;
  }

  const QString &s_;
  const qsizetype n_;
  const TDialeto_Script d_;
  const bool wBarra_;
  QString wDelimitador_ = QStringLiteral(";");
  int wLinha_ = 1;
  qsizetype wInicio_ = -1;
  int wLinha_Inicio_ = 1;
  int wProfundidade_ = 0;
  int wPalavras_ = 0;          // words of the statement so far
  QString wPrimeira_;          // its first word, upper case
  bool wProcura_Rotina_ = false;  // CREATE: its object's kind not seen yet
  bool wRotina_ = false;       // CREATE of a routine with a body
  int wExecutavel_ = 0;        // inside an executable comment
  int wParenteses_ = 0;        // open parentheses
  QList<TComando_Script> wComandos_;
};

bool Barra_Padrao(TDialeto_Script d) { return d == TDialeto_Script::MySQL; }

}  // namespace

QList<TComando_Script> Dividir_Script(const QString &wScript, TDialeto_Script wDialeto) {
  return TDivisor(wScript, wDialeto, Barra_Padrao(wDialeto)).Dividir();
}

bool Mais_De_Um_Comando(const QString &wTexto, TDialeto_Script wDialeto) {
  if (TDivisor(wTexto, wDialeto, Barra_Padrao(wDialeto)).Dividir().size() > 1) return true;
  if (wDialeto != TDialeto_Script::PostgreSQL && wDialeto != TDialeto_Script::MySQL) return false;
  return TDivisor(wTexto, wDialeto, !Barra_Padrao(wDialeto)).Dividir().size() > 1;
}
