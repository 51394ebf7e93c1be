// Tokeniser of formula texts in the stored form: A1 references only, "," between arguments.
#include "workbook/formula/wb_Formula_Lexico.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace wb::formula {

namespace {

// Name characters include Unicode letters and digits plus "_", ".", "\" and "?"; they decide where
// words, unquoted sheet names and references end.
bool Caractere_Nome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?'; }

// ASCII only, so column letters and references never accept accented letters.
bool Letra_Ascii(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool Digito(QChar c) { return c >= u'0' && c <= u'9'; }

// Scans the text left to right with a single cursor i. Each Proximo call reads one token, or
// stores a message in erro and returns false, which aborts the scan.
class TLexico {
 public:
  explicit TLexico(const QString &wTexto) : s(wTexto), n(int(wTexto.size())) {}

  TTokens Executar() {
    TTokens wSaida;
    // Overlong text is rejected before any scanning, with no tokens.
    if (n > cMax_Tamanho_Formula) {
      wSaida.wErro = QStringLiteral("Fórmula longa demais (%1 caracteres)").arg(n);
      return wSaida;
    }
    while (true) {
      int wAntes = i;
      while (i < n && (s[i] == u' ' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u'\t')) ++i;
      if (i >= n) break;
      TToken t;
      t.wEspaco_Antes = i > wAntes;
      t.wInicio = i;
      if (!Proximo(t)) {
        // The reported position is 1-based and points where scanning stopped. Tokens read so far
        // are discarded, so an error always comes with an empty list.
        wSaida.wErro = QStringLiteral("Fórmula inválida: %1 na posição %2").arg(erro).arg(i + 1);
        wSaida.wTokens.clear();
        return wSaida;
      }
      t.wFim = i;
      wSaida.wTokens.push_back(std::move(t));
    }
    return wSaida;
  }

 private:
  // A reference, not a copy: the text must outlive the lexer, which holds for Tokenizar's
  // temporary.
  const QString &s;
  const int n;
  int i = 0;
  QString erro;

  // Returns a null QChar past the end, so lookahead needs no separate bounds checks.
  QChar Em(int k) const { return k < n ? s[k] : QChar(); }

  bool Falha(const QString &w) {
    erro = w;
    return false;
  }

  bool Proximo(TToken &t) {
    const QChar c = s[i];
    if (c == u'"') return Texto(t);
    if (c == u'#') return Erro(t, false);
    if (c == u'\'') {
      QString wPlanilha;
      if (!Planilha_Entre_Aspas(wPlanilha)) return false;
      return Apos_Planilha(t, wPlanilha);
    }
    // A digit, or "." before a digit, is tried as a row range such as 1:3 first, and only then as
    // a number.
    if (Digito(c) || (c == u'.' && Digito(Em(i + 1)))) {
      if (Referencia(t, QString(), false)) return true;
      return Numero(t);
    }
    if (c == u'$') {
      if (Referencia(t, QString(), false)) return true;
      return Falha(QStringLiteral("referência inválida"));
    }
    // A name followed by "!" is an unquoted sheet prefix. Otherwise an A1 reference is tried
    // before treating it as a word.
    if (Caractere_Nome(c)) {
      int j = i;
      while (j < n && Caractere_Nome(s[j])) ++j;
      if (Em(j) == u'!') {
        QString wPlanilha = s.mid(i, j - i);
        i = j + 1;
        return Apos_Planilha(t, wPlanilha);
      }
      if (Referencia(t, QString(), false)) return true;
      return Palavra(t, j);
    }
    return Operador(t);
  }

  bool Texto(TToken &t) {
    ++i;
    QString w;
    while (true) {
      if (i >= n) return Falha(QStringLiteral("texto sem aspas de fechamento"));
      if (s[i] == u'"') {
        // A doubled quote stands for one quote: "a""b" yields a"b.
        if (Em(i + 1) == u'"') {
          w += u'"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      w += s[i++];
    }
    t.wTipo = TTipo_Token::Texto;
    t.wTexto = w;
    return true;
  }

  // Matches the known error texts case-insensitively at the cursor. wSo_Ref limits the match to
  // #REF!, the only error allowed after a sheet prefix.
  bool Erro(TToken &t, bool wSo_Ref) {
    static const TErro_Formula cErros[] = {TErro_Formula::Nulo, TErro_Formula::Div0, TErro_Formula::Valor,
                                           TErro_Formula::Ref,  TErro_Formula::Nome, TErro_Formula::Num,
                                           TErro_Formula::NA};
    for (TErro_Formula e : cErros) {
      if (wSo_Ref && e != TErro_Formula::Ref) continue;
      const QString w = Texto_Erro(e);
      if (QStringView(s).mid(i).startsWith(w, Qt::CaseInsensitive)) {
        i += int(w.size());
        t.wTipo = TTipo_Token::Erro;
        t.wErro = e;
        t.wTexto = w;
        return true;
      }
    }
    return Falha(QStringLiteral("valor de erro desconhecido"));
  }

  bool Planilha_Entre_Aspas(QString &wPlanilha) {
    ++i;
    while (true) {
      if (i >= n) return Falha(QStringLiteral("nome de planilha sem aspas de fechamento"));
      if (s[i] == u'\'') {
        // Doubled apostrophes escape one: 'It''s'!A1 names the sheet It's. The closing quote must
        // be followed by "!", and the name must not be empty.
        if (Em(i + 1) == u'\'') {
          wPlanilha += u'\'';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      wPlanilha += s[i++];
    }
    if (Em(i) != u'!') return Falha(QStringLiteral("falta \"!\" depois do nome da planilha"));
    ++i;
    if (wPlanilha.isEmpty()) return Falha(QStringLiteral("nome de planilha vazio"));
    return true;
  }

  // What follows "Sheet!": a reference, #REF! or a defined name.
  bool Apos_Planilha(TToken &t, const QString &wPlanilha) {
    if (Referencia(t, wPlanilha, true)) return true;
    if (Em(i) == u'#') {
      if (!Erro(t, true)) return false;
      t.wTem_Planilha = true;
      t.wRef.wPlanilha = wPlanilha;
      return true;
    }
    int j = i;
    while (j < n && Caractere_Nome(s[j])) ++j;
    // After the prefix, a name is rejected if it is empty, starts with a digit, or is followed by
    // "(", so a sheet-qualified function call is refused.
    if (j == i || Digito(s[i]) || Em(j) == u'(')
      return Falha(QStringLiteral("referência inválida depois de \"%1!\"").arg(wPlanilha));
    t.wTipo = TTipo_Token::Nome;
    t.wTexto = s.mid(i, j - i);
    t.wTem_Planilha = true;
    t.wRef.wPlanilha = wPlanilha;
    i = j;
    return true;
  }

  // A reference ends where no name character, "(" or "!" follows.
  bool Fim_Referencia(int k) const {
    QChar c = Em(k);
    // "$" and "[" also block the end, so A1B or A1$ are not read as A1 followed by something else.
    return c.isNull() || !(Caractere_Nome(c) || c == u'(' || c == u'!' || c == u'$' || c == u'[');
  }

  struct TParte {
    int wValor = 0;
    bool wAbs = false;
    int wFim = 0;
  };

  std::optional<TParte> Coluna(int k) const {
    TParte p;
    if (Em(k) == u'$') {
      p.wAbs = true;
      ++k;
    }
    int j = k;
    while (j < n && Letra_Ascii(s[j]) && j - k < 4) ++j;
    if (j == k || j - k > 3 || Letra_Ascii(Em(j))) return std::nullopt;
    p.wValor = Numero_Coluna(QStringView(s).mid(k, j - k));
    if (p.wValor == 0) return std::nullopt;
    p.wFim = j;
    return p;
  }

  std::optional<TParte> Linha(int k) const {
    TParte p;
    if (Em(k) == u'$') {
      p.wAbs = true;
      ++k;
    }
    int j = k;
    qint64 v = 0;
    while (j < n && Digito(s[j]) && j - k < 8) v = v * 10 + (s[j++].unicode() - u'0');
    if (j == k || Digito(Em(j)) || v < 1 || v > cMax_Linhas) return std::nullopt;
    p.wValor = int(v);
    p.wFim = j;
    return p;
  }

  struct TCanto {
    TParte c, l;
  };
  std::optional<TCanto> Celula(int k) const {
    auto c = Coluna(k);
    if (!c) return std::nullopt;
    auto l = Linha(c->wFim);
    if (!l) return std::nullopt;
    return TCanto{*c, *l};
  }

  bool Referencia(TToken &t, const QString &wPlanilha, bool wCom_Planilha) {
    TReferencia_Formula r;
    r.wPlanilha = wPlanilha;
    int wFim = -1;
    // The order of attempts is A1:B2 area, then single cell, then column range A:C, then row range
    // 1:3. In "A1:foo" the second corner fails, so A1 becomes a cell and ":" is lexed next as an
    // operator.
    if (auto a = Celula(i)) {
      if (Em(a->l.wFim) == u':') {
        if (auto b = Celula(a->l.wFim + 1); b && Fim_Referencia(b->l.wFim)) {
          r.wTipo = TReferencia_Formula::TTipo::Area;
          r.wColuna1 = a->c.wValor, r.wColuna1_Abs = a->c.wAbs, r.wLinha1 = a->l.wValor, r.wLinha1_Abs = a->l.wAbs;
          r.wColuna2 = b->c.wValor, r.wColuna2_Abs = b->c.wAbs, r.wLinha2 = b->l.wValor, r.wLinha2_Abs = b->l.wAbs;
          wFim = b->l.wFim;
        }
      }
      if (wFim < 0 && Fim_Referencia(a->l.wFim)) {
        r.wTipo = TReferencia_Formula::TTipo::Celula;
        r.wColuna1 = r.wColuna2 = a->c.wValor, r.wColuna1_Abs = r.wColuna2_Abs = a->c.wAbs;
        r.wLinha1 = r.wLinha2 = a->l.wValor, r.wLinha1_Abs = r.wLinha2_Abs = a->l.wAbs;
        wFim = a->l.wFim;
      }
    } else if (auto a = Coluna(i); a && Em(a->wFim) == u':') {
      if (auto b = Coluna(a->wFim + 1); b && Fim_Referencia(b->wFim) && !Digito(Em(b->wFim))) {
        r.wTipo = TReferencia_Formula::TTipo::Colunas;
        r.wColuna1 = a->wValor, r.wColuna1_Abs = a->wAbs, r.wColuna2 = b->wValor, r.wColuna2_Abs = b->wAbs;
        // Column ranges span every row and row ranges span every column, so both are stored as
        // full-extent areas.
        r.wLinha1 = 1, r.wLinha2 = cMax_Linhas;
        wFim = b->wFim;
      }
    } else if (auto a = Linha(i); a && Em(a->wFim) == u':') {
      if (auto b = Linha(a->wFim + 1); b && Fim_Referencia(b->wFim) && Em(b->wFim) != u'.') {
        r.wTipo = TReferencia_Formula::TTipo::Linhas;
        r.wLinha1 = a->wValor, r.wLinha1_Abs = a->wAbs, r.wLinha2 = b->wValor, r.wLinha2_Abs = b->wAbs;
        r.wColuna1 = 1, r.wColuna2 = cMax_Colunas;
        wFim = b->wFim;
      }
    }
    if (wFim < 0) return false;
    (void)wCom_Planilha;
    t.wTipo = TTipo_Token::Referencia;
    t.wRef = r;
    i = wFim;
    return true;
  }

  bool Numero(TToken &t) {
    int j = i;
    while (j < n && Digito(s[j])) ++j;
    if (Em(j) == u'.') {
      ++j;
      while (j < n && Digito(s[j])) ++j;
    }
    // An exponent is taken only if a digit follows it. In "1e" the e stays, and the name-character
    // check below rejects the number. Example: "1.5e3" reads as 1500.
    if (Em(j) == u'e' || Em(j) == u'E') {
      int k = j + 1;
      if (Em(k) == u'+' || Em(k) == u'-') ++k;
      if (Digito(Em(k))) {
        while (k < n && Digito(s[k])) ++k;
        j = k;
      }
    }
    if (Caractere_Nome(Em(j)) && !Digito(Em(j))) return Falha(QStringLiteral("número inválido"));
    const QByteArray wDigitos = s.mid(i, j - i).toLatin1();
    const double v = std::strtod(wDigitos.constData(), nullptr);
    // Values that overflow, such as 1e999, are rejected instead of stored as infinity.
    if (!std::isfinite(v)) return Falha(QStringLiteral("número grande demais"));
    t.wTipo = TTipo_Token::Numero;
    t.wNumero = v;
    t.wTexto = QString::fromLatin1(wDigitos);
    i = j;
    return true;
  }

  bool Palavra(TToken &t, int j) {
    if (Digito(s[i])) return Falha(QStringLiteral("nome inválido"));
    t.wTexto = s.mid(i, j - i);
    i = j;
    // A word directly followed by "(" is a function name; otherwise TRUE and FALSE are logical,
    // and anything else is a name.
    if (Em(i) == u'(') {
      t.wTipo = TTipo_Token::Funcao;
    } else if (t.wTexto.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
               t.wTexto.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
      t.wTipo = TTipo_Token::Logico;
      // Only TRUE has four characters, so its value becomes 1.
      t.wNumero = t.wTexto.size() == 4 ? 1 : 0;
    } else {
      t.wTipo = TTipo_Token::Nome;
    }
    return true;
  }

  bool Operador(TToken &t) {
    const QChar c = s[i];
    const QChar d = Em(i + 1);
    t.wTipo = TTipo_Token::Operador;
    // The two-character operators <>, <= and >= are matched before single characters, so "<" alone
    // never splits them.
    if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=')) {
      t.wTexto = s.mid(i, 2);
      i += 2;
      return true;
    }
    static const struct {
      char16_t wCaractere;
      TTipo_Token wTipo;
    } cPontuacao[] = {{u'(', TTipo_Token::Abre},       {u')', TTipo_Token::Fecha},
                      {u',', TTipo_Token::Separador},  {u';', TTipo_Token::Linha_Matriz},
                      {u'{', TTipo_Token::Abre_Chave}, {u'}', TTipo_Token::Fecha_Chave}};
    bool wConhecido = QStringView(u"+-*/^&=<>%:").contains(c);
    for (const auto &p : cPontuacao)
      if (c == p.wCaractere) {
        t.wTipo = p.wTipo;
        wConhecido = true;
      }
    // "[" is reported with its own message rather than as an unexpected character.
    if (c == u'[') return Falha(QStringLiteral("referências a tabelas ou a outras pastas não são aceitas"));
    if (!wConhecido) return Falha(QStringLiteral("caractere inesperado \"%1\"").arg(c));
    t.wTexto = QString(c);
    ++i;
    return true;
  }
};

bool Parece_Celula_Ou_RC(const QString &w) {
  // A1-style cell (letters then digits) or R1C1-style (R, C, R1, C1, R1C1, RC...).
  int k = 0;
  while (k < w.size() && Letra_Ascii(w[k])) ++k;
  // Example: "AB12" matches the A1 test. "ABCD1" fails it (four letters) and the R/C test, but
  // "R", "C1" and "R2C3" match the R/C test.
  if (k > 0 && k <= 3 && k < w.size()) {
    int j = k;
    while (j < w.size() && Digito(w[j])) ++j;
    if (j == w.size()) return true;
  }
  const QString u = w.toUpper();
  int p = 0;
  auto Parte = [&](QChar wLetra) {
    if (p < u.size() && u[p] == wLetra) {
      ++p;
      while (p < u.size() && Digito(u[p])) ++p;
      return true;
    }
    return false;
  };
  bool r = Parte(u'R');
  bool c = Parte(u'C');
  return (r || c) && p == u.size();
}

}  // namespace

TTokens Tokenizar(const QString &wFormula) { return TLexico(wFormula).Executar(); }

bool Planilha_Precisa_Aspas(const QString &wNome) {
  // Quotes are required when the name is empty, starts with something other than an ASCII letter
  // or "_", contains any character outside ASCII letters, digits, "_" and ".", is TRUE or FALSE,
  // or could be read as a cell. Example: "Sheet1" needs none; "AB1" does.
  if (wNome.isEmpty()) return true;
  if (!(Letra_Ascii(wNome[0]) || wNome[0] == u'_')) return true;
  for (QChar c : wNome)
    if (!(Letra_Ascii(c) || Digito(c) || c == u'_' || c == u'.')) return true;
  if (wNome.compare(u"TRUE", Qt::CaseInsensitive) == 0 || wNome.compare(u"FALSE", Qt::CaseInsensitive) == 0)
    return true;
  return Parece_Celula_Ou_RC(wNome);
}

QString Texto_Planilha(const QString &wNome) {
  if (!Planilha_Precisa_Aspas(wNome)) return wNome + u'!';
  QString w = wNome;
  // Embedded apostrophes are doubled, the inverse of Planilha_Entre_Aspas: It's becomes 'It''s'!.
  w.replace(u'\'', QStringLiteral("''"));
  return u'\'' + w + QStringLiteral("'!");
}

}  // namespace wb::formula

namespace wb {

QString Texto_Erro(TErro_Formula wErro) {
  switch (wErro) {
    case TErro_Formula::Nulo:
      return QStringLiteral("#NULL!");
    case TErro_Formula::Div0:
      return QStringLiteral("#DIV/0!");
    case TErro_Formula::Valor:
      return QStringLiteral("#VALUE!");
    case TErro_Formula::Ref:
      return QStringLiteral("#REF!");
    case TErro_Formula::Nome:
      return QStringLiteral("#NAME?");
    case TErro_Formula::Num:
      return QStringLiteral("#NUM!");
    case TErro_Formula::NA:
      return QStringLiteral("#N/A");
  }
  // Reached only for a value outside the enum.
  return QStringLiteral("#VALUE!");
}

std::optional<TErro_Formula> Erro_De_Texto(QStringView wTexto) {
  for (TErro_Formula e : {TErro_Formula::Nulo, TErro_Formula::Div0, TErro_Formula::Valor, TErro_Formula::Ref,
                          TErro_Formula::Nome, TErro_Formula::Num, TErro_Formula::NA})
    if (wTexto == Texto_Erro(e)) return e;
  return std::nullopt;
}

QString Nome_Coluna(int wColuna) {
  QString w;
  while (wColuna > 0) {
    // Bijective base 26 with no zero digit. Example: 28 gives r=1, "B", then 1 gives r=0, "A", so
    // the result is "AB". 0 or negative gives empty text.
    const int r = (wColuna - 1) % 26;
    w.prepend(QChar(u'A' + r));
    wColuna = (wColuna - 1) / 26;
  }
  return w;
}

int Numero_Coluna(QStringView wLetras) {
  if (wLetras.isEmpty() || wLetras.size() > 3) return 0;
  int v = 0;
  for (QChar c : wLetras) {
    const char16_t u = c.toUpper().unicode();
    if (u < u'A' || u > u'Z') return 0;
    // Case-insensitive. Example: "ab" is 1*26+2 = 28. 0 means invalid, including any result above
    // cMax_Colunas.
    v = v * 26 + (u - u'A' + 1);
  }
  return v <= cMax_Colunas ? v : 0;
}

QString Texto_Referencia(const TReferencia_Formula &r) {
  // The sheet prefix is written only when a sheet is named, quoted by Texto_Planilha when needed.
  QString w = r.wPlanilha.isEmpty() ? QString() : formula::Texto_Planilha(r.wPlanilha);
  auto Col = [&](int c, bool a) { return (a ? QStringLiteral("$") : QString()) + Nome_Coluna(c); };
  auto Lin = [&](int l, bool a) { return (a ? QStringLiteral("$") : QString()) + QString::number(l); };
  switch (r.wTipo) {
    case TReferencia_Formula::TTipo::Celula:
      return w + Col(r.wColuna1, r.wColuna1_Abs) + Lin(r.wLinha1, r.wLinha1_Abs);
    case TReferencia_Formula::TTipo::Area:
      return w + Col(r.wColuna1, r.wColuna1_Abs) + Lin(r.wLinha1, r.wLinha1_Abs) + u':' +
             Col(r.wColuna2, r.wColuna2_Abs) + Lin(r.wLinha2, r.wLinha2_Abs);
    case TReferencia_Formula::TTipo::Linhas:
      return w + Lin(r.wLinha1, r.wLinha1_Abs) + u':' + Lin(r.wLinha2, r.wLinha2_Abs);
    case TReferencia_Formula::TTipo::Colunas:
      return w + Col(r.wColuna1, r.wColuna1_Abs) + u':' + Col(r.wColuna2, r.wColuna2_Abs);
  }
  return w;
}

std::optional<TReferencia_Formula> Analisar_Referencia(const QString &wTexto) {
  QString w = wTexto.trimmed();
  // A single leading "=" is allowed. The rest must lex to exactly one reference token, so
  // "Sheet1!$A$1" is accepted while "A1+1" is not.
  if (w.startsWith(u'=')) w = w.mid(1).trimmed();
  const formula::TTokens t = formula::Tokenizar(w);
  if (!t.wErro.isEmpty() || t.wTokens.size() != 1 || t.wTokens[0].wTipo != formula::TTipo_Token::Referencia)
    return std::nullopt;
  return t.wTokens[0].wRef;
}

}  // namespace wb
