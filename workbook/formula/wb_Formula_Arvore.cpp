// Recursive-descent parser over the tokens, with bounded nesting and tree height.
#include "workbook/formula/wb_Formula_Arvore.h"

#include "workbook/formula/wb_Formula_Lexico.h"

namespace wb::formula {

namespace {

// Carries the error message out of the parser; thrown by Falhar and caught only in
// Analisar_Formula, which stores it in TArvore::wErro.
struct TFalha {
  QString wTexto;
};

using PNo = std::unique_ptr<TNo>;

class TAnalisador {
 public:
  // wTamanho, the length of the formula text, lets an error at the end report the position just
  // past the last character.
  explicit TAnalisador(const std::vector<TToken> &wTokens, int wTamanho) : t(wTokens), tamanho(wTamanho) {}

  PNo Executar() {
    // A formula with no tokens is reported before any parsing starts.
    if (t.empty()) Falhar(QStringLiteral("fórmula vazia"));
    PNo r = Expressao();
    // Tokens left after a full expression mean two operands side by side, as in "1 2".
    if (p < t.size()) Falhar(QStringLiteral("operador esperado"));
    return r;
  }

 private:
  const std::vector<TToken> &t;
  const int tamanho;
  size_t p = 0;
  int profundidade = 0;

  [[noreturn]] void Falhar(const QString &w) const {
    // Positions are 1-based: an error on a token starting at offset 4 reports 5, and running out
    // of tokens reports the text length plus one.
    const int wPos = p < t.size() ? t[p].wInicio + 1 : tamanho + 1;
    throw TFalha{QStringLiteral("Fórmula inválida: %1 na posição %2").arg(w).arg(wPos)};
  }

  const TToken *Atual() const { return p < t.size() ? &t[p] : nullptr; }
  bool E(TTipo_Token wTipo) const { return p < t.size() && t[p].wTipo == wTipo; }
  bool E_Operador(std::initializer_list<const char16_t *> ws) const {
    if (!E(TTipo_Token::Operador)) return false;
    for (const char16_t *w : ws)
      if (t[p].wTexto == QStringView(w)) return true;
    return false;
  }

  PNo Novo(TNo::TTipo wTipo) {
    auto n = std::make_unique<TNo>();
    n->wTipo = wTipo;
    return n;
  }

  // Height is checked as well as nesting because the left-associative loops build tall trees
  // without deep recursion. "1+1+...+1" enters Expressao once, yet its tree grows one level per
  // "+", and Imprimir walks that tree recursively.
  PNo Com_Filhos(PNo n) {
    int h = 0;
    for (const PNo &f : n->wFilhos) h = std::max(h, f->wAltura);
    n->wAltura = h + 1;
    if (n->wAltura > cMax_Altura) Falhar(QStringLiteral("fórmula complexa demais"));
    return n;
  }

  PNo Binario(const QString &wOp, PNo a, PNo b) {
    PNo n = Novo(TNo::TTipo::Binario);
    n->wTexto = wOp;
    n->wFilhos.push_back(std::move(a));
    n->wFilhos.push_back(std::move(b));
    return Com_Filhos(std::move(n));
  }

  struct TAninhado {
    int &wProfundidade;
    // Counted at each recursive entry (Expressao, a unary sign, parentheses, a function), which
    // keeps the parser's own call depth within cMax_Profundidade. The destructor restores the
    // count on the way out.
    TAninhado(const TAnalisador &a, int &w) : wProfundidade(w) {
      if (++wProfundidade > cMax_Profundidade) a.Falhar(QStringLiteral("aninhamento profundo demais"));
    }
    ~TAninhado() { --wProfundidade; }
  };

  // Precedence from loosest to tightest: comparison, &, + and -, * and /, ^, %, unary sign, then
  // ":". Each binary level is left-associative, so "1=2=3" reads as (1=2)=3.
  PNo Expressao() {
    TAninhado g(*this, profundidade);
    PNo a = Concatenacao();
    while (E_Operador({u"=", u"<>", u"<", u"<=", u">", u">="})) {
      QString op = t[p++].wTexto;
      a = Binario(op, std::move(a), Concatenacao());
    }
    return a;
  }

  PNo Concatenacao() {
    PNo a = Aditiva();
    while (E_Operador({u"&"})) {
      ++p;
      a = Binario(QStringLiteral("&"), std::move(a), Aditiva());
    }
    return a;
  }

  PNo Aditiva() {
    PNo a = Multiplicativa();
    while (E_Operador({u"+", u"-"})) {
      QString op = t[p++].wTexto;
      a = Binario(op, std::move(a), Multiplicativa());
    }
    return a;
  }

  PNo Multiplicativa() {
    PNo a = Potencia();
    while (E_Operador({u"*", u"/"})) {
      QString op = t[p++].wTexto;
      a = Binario(op, std::move(a), Potencia());
    }
    return a;
  }

  // Because Percentual sits below ^ and Unario below Percentual, "-2^2" parses as (-2)^2 and "-5%"
  // as (-5)%.
  PNo Potencia() {
    PNo a = Percentual();
    while (E_Operador({u"^"})) {
      ++p;
      a = Binario(QStringLiteral("^"), std::move(a), Percentual());
    }
    return a;
  }

  PNo Percentual() {
    PNo a = Unario();
    while (E_Operador({u"%"})) {
      ++p;
      PNo n = Novo(TNo::TTipo::Percentual);
      n->wFilhos.push_back(std::move(a));
      a = Com_Filhos(std::move(n));
    }
    return a;
  }

  PNo Unario() {
    if (E_Operador({u"+", u"-"})) {
      TAninhado g(*this, profundidade);
      PNo n = Novo(TNo::TTipo::Unario);
      n->wTexto = t[p++].wTexto;
      // Recursing lets signs stack: "--1" becomes two Unario nodes.
      n->wFilhos.push_back(Unario());
      return Com_Filhos(std::move(n));
    }
    return Intervalo();
  }

  PNo Intervalo() {
    PNo a = Primario();
    // ':' binds tightest of all operators, and a chain of them groups from the left.
    while (E_Operador({u":"})) {
      ++p;
      a = Binario(QStringLiteral(":"), std::move(a), Primario());
    }
    return a;
  }

  // Maps a single-token operand to its node, copying every token field. Any other token type gives
  // nullptr, so Primario can go on to the bracketed forms.
  PNo Folha(const TToken &k) {
    PNo n;
    switch (k.wTipo) {
      case TTipo_Token::Numero:
        n = Novo(TNo::TTipo::Numero);
        break;
      case TTipo_Token::Texto:
        n = Novo(TNo::TTipo::Texto);
        break;
      case TTipo_Token::Logico:
        n = Novo(TNo::TTipo::Logico);
        break;
      case TTipo_Token::Erro:
        n = Novo(TNo::TTipo::Erro);
        break;
      case TTipo_Token::Referencia:
        n = Novo(TNo::TTipo::Referencia);
        break;
      case TTipo_Token::Nome:
        n = Novo(TNo::TTipo::Nome);
        break;
      default:
        return nullptr;
    }
    n->wNumero = k.wNumero;
    n->wTexto = k.wTexto;
    n->wErro = k.wErro;
    n->wRef = k.wRef;
    n->wTem_Planilha = k.wTem_Planilha;
    return n;
  }

  PNo Primario() {
    const TToken *k = Atual();
    if (!k) Falhar(QStringLiteral("fim inesperado"));
    if (PNo n = Folha(*k)) {
      ++p;
      return n;
    }
    switch (k->wTipo) {
      case TTipo_Token::Funcao:
        return Funcao();
      case TTipo_Token::Abre: {
        TAninhado g(*this, profundidade);
        ++p;
        PNo n = Novo(TNo::TTipo::Parenteses);
        n->wFilhos.push_back(Expressao());
        // A missing ")" is reported at the token found instead, or past the end.
        if (!E(TTipo_Token::Fecha)) Falhar(QStringLiteral("\")\" esperado"));
        ++p;
        return Com_Filhos(std::move(n));
      }
      case TTipo_Token::Abre_Chave:
        return Matriz();
      default:
        Falhar(QStringLiteral("operando esperado"));
    }
  }

  PNo Funcao() {
    TAninhado g(*this, profundidade);
    PNo n = Novo(TNo::TTipo::Funcao);
    n->wTexto = t[p++].wTexto;
    if (!E(TTipo_Token::Abre)) Falhar(QStringLiteral("\"(\" esperado"));
    ++p;
    // "F()" has no arguments at all, whereas "F(,)" gets two Vazio children.
    if (E(TTipo_Token::Fecha)) {
      ++p;
      return n;
    }
    while (true) {
      // Checked before each argument, so 255 arguments pass and a 256th fails.
      if (n->wFilhos.size() >= 255) Falhar(QStringLiteral("argumentos demais"));
      // An omitted argument, as in "IF(A1,,2)", becomes a Vazio node so that argument positions
      // are kept.
      if (E(TTipo_Token::Separador) || E(TTipo_Token::Fecha))
        n->wFilhos.push_back(Novo(TNo::TTipo::Vazio));
      else
        n->wFilhos.push_back(Expressao());
      if (E(TTipo_Token::Separador)) {
        ++p;
        continue;
      }
      if (E(TTipo_Token::Fecha)) {
        ++p;
        break;
      }
      Falhar(QStringLiteral("\",\" ou \")\" esperado"));
    }
    return Com_Filhos(std::move(n));
  }

  // An array element may only be a literal number, text, logical, or an error without a sheet
  // prefix; a sign is allowed only before a number.
  PNo Constante() {
    QString wSinal;
    if (E_Operador({u"-", u"+"})) wSinal = t[p++].wTexto;
    const TToken *k = Atual();
    if (!k) Falhar(QStringLiteral("fim inesperado"));
    if (!wSinal.isEmpty() && k->wTipo != TTipo_Token::Numero) Falhar(QStringLiteral("número esperado"));
    if (k->wTipo != TTipo_Token::Numero && k->wTipo != TTipo_Token::Texto && k->wTipo != TTipo_Token::Logico &&
        (k->wTipo != TTipo_Token::Erro || k->wTem_Planilha))
      Falhar(QStringLiteral("constante esperada na matriz"));
    // Folha cannot give nullptr here, because the checks above admit only leaf token types.
    PNo n = Folha(*k);
    ++p;
    // The sign is folded into the value and kept in the text, so "{-1}" prints back as "-1".
    if (wSinal == u"-") n->wNumero = -n->wNumero;
    n->wTexto = wSinal + n->wTexto;
    return n;
  }

  PNo Matriz() {
    ++p;
    PNo n = Novo(TNo::TTipo::Matriz);
    int wColunas_Linha = 0;
    while (true) {
      // Checked before each push, so an array holds at most 65536 elements.
      if (n->wFilhos.size() >= 65536) Falhar(QStringLiteral("matriz grande demais"));
      n->wFilhos.push_back(Constante());
      ++wColunas_Linha;
      if (E(TTipo_Token::Separador)) {
        ++p;
        continue;
      }
      if (E(TTipo_Token::Linha_Matriz) || E(TTipo_Token::Fecha_Chave)) {
        // The first row fixes the width and every later row must match, so "{1,2;3}" fails, while
        // "{1,2;3,4}" gives four children and wColunas 2.
        if (n->wColunas == 0) n->wColunas = wColunas_Linha;
        if (wColunas_Linha != n->wColunas) Falhar(QStringLiteral("linhas de tamanhos diferentes na matriz"));
        wColunas_Linha = 0;
        // p moves past the ";" or "}" in either case; only "}" ends the array.
        if (t[p++].wTipo == TTipo_Token::Fecha_Chave) break;
        continue;
      }
      Falhar(QStringLiteral("\",\", \";\" ou \"}\" esperado"));
    }
    return Com_Filhos(std::move(n));
  }
};

void Imprimir(const TNo &n, QString &w);

QString Texto_De(const TNo &n) {
  QString w;
  Imprimir(n, w);
  return w;
}

// The last single token of a printed operand (a leaf at its right end), or nullptr when it ends in a
// bracket or "%", which nothing can join.
const TNo *Folha_Direita(const TNo &n) {
  if (n.wTipo == TNo::TTipo::Binario) return Folha_Direita(*n.wFilhos[1]);
  if (n.wTipo == TNo::TTipo::Unario) return Folha_Direita(*n.wFilhos[0]);
  // Parentheses, percent and array nodes have children, so the text ends in a bracket or '%'. A
  // function or an empty argument is never treated as a leaf.
  if (n.wFilhos.empty() && n.wTipo != TNo::TTipo::Vazio && n.wTipo != TNo::TTipo::Funcao) return &n;
  return nullptr;
}

// Mirror of Folha_Direita for the first token. A unary node starts with its sign, so it gives
// nullptr.
const TNo *Folha_Esquerda(const TNo &n) {
  if (n.wTipo == TNo::TTipo::Binario || n.wTipo == TNo::TTipo::Percentual) return Folha_Esquerda(*n.wFilhos[0]);
  return n.wFilhos.empty() && n.wTipo != TNo::TTipo::Vazio && n.wTipo != TNo::TTipo::Funcao ? &n : nullptr;
}

// The first token's text of a printed operand: a leaf, or a function's name with its "(".
QString Inicio_De(const TNo &n) {
  switch (n.wTipo) {
    case TNo::TTipo::Binario:
    case TNo::TTipo::Percentual:
      return Inicio_De(*n.wFilhos[0]);
    case TNo::TTipo::Funcao:
      return n.wTexto + u'(';
    case TNo::TTipo::Numero:
    case TNo::TTipo::Texto:
    case TNo::TTipo::Logico:
    case TNo::TTipo::Erro:
    case TNo::TTipo::Referencia:
    case TNo::TTipo::Nome:
      return Texto_De(n);
    // A sign, parenthesis, array or empty argument gives "", which Intervalo_Precisa_Espaco takes
    // as needing no blank.
    default:
      return {};
  }
}

// True when "a:b" written without a blank reads back as other tokens: "S:t" or "3:C:e" become one
// column range, where the text had a name, ":" and a name. The blank after ":" keeps them apart.
bool Intervalo_Precisa_Espaco(const TNo &a, const TNo &b) {
  const TNo *wFim = Folha_Direita(a);
  const QString wInicio = Inicio_De(b);
  if (!wFim || wInicio.isEmpty()) return false;
  // Two references joined are the same area ("A1 : B2" is "A1:B2").
  const TNo *wComeco = Folha_Esquerda(b);
  if (wFim->wTipo == TNo::TTipo::Referencia && wComeco && wComeco->wTipo == TNo::TTipo::Referencia) return false;
  const QString wAntes = Texto_De(*wFim);
  // Kept apart, the pieces give their own tokens plus one for ':'. If the joined text fails to
  // tokenize or gives another count, the blank is needed.
  const size_t wSeparados = Tokenizar(wAntes).wTokens.size() + 1 + Tokenizar(wInicio).wTokens.size();
  const TTokens wJuntos = Tokenizar(wAntes + u':' + wInicio);
  if (!wJuntos.wErro.isEmpty() || wJuntos.wTokens.size() != wSeparados) return true;
  // The same count is not enough ("Su" ":" "IU:C" reads back as "Su:IU" ":" "C"): the ":" must stand
  // alone where it was written.
  const int k = int(wAntes.size());
  bool wFim_Antes = false, wSo_Dois_Pontos = false, wInicio_Depois = false;
  for (const TToken &t : wJuntos.wTokens) {
    wFim_Antes = wFim_Antes || t.wFim == k;
    wSo_Dois_Pontos = wSo_Dois_Pontos || (t.wInicio == k && t.wFim == k + 1 && t.wTipo == TTipo_Token::Operador);
    wInicio_Depois = wInicio_Depois || t.wInicio == k + 1;
  }
  // The blank can be left out only when some token ends exactly at offset k, the ':' is a
  // one-character operator token at k, and some token starts at k+1.
  return !(wFim_Antes && wSo_Dois_Pontos && wInicio_Depois);
}

void Imprimir(const TNo &n, QString &w) {
  switch (n.wTipo) {
    case TNo::TTipo::Numero:
      w += n.wTexto;
      break;
    case TNo::TTipo::Texto: {
      QString e = n.wTexto;
      // Inner quotes are doubled: a"b prints as "a""b".
      e.replace(u'"', QStringLiteral("\"\""));
      w += u'"' + e + u'"';
      break;
    }
    case TNo::TTipo::Logico:
      w += n.wTexto;
      break;
    case TNo::TTipo::Erro:
      // An error or name qualified with a sheet prints that sheet first, through Texto_Planilha.
      if (n.wTem_Planilha) w += Texto_Planilha(n.wRef.wPlanilha);
      w += Texto_Erro(n.wErro);
      break;
    case TNo::TTipo::Referencia:
      w += Texto_Referencia(n.wRef);
      break;
    case TNo::TTipo::Nome:
      if (n.wTem_Planilha) w += Texto_Planilha(n.wRef.wPlanilha);
      w += n.wTexto;
      break;
    case TNo::TTipo::Funcao:
      w += n.wTexto + u'(';
      for (size_t k = 0; k < n.wFilhos.size(); ++k) {
        if (k) w += u',';
        Imprimir(*n.wFilhos[k], w);
      }
      w += u')';
      break;
    case TNo::TTipo::Unario:
      w += n.wTexto;
      Imprimir(*n.wFilhos[0], w);
      break;
    case TNo::TTipo::Percentual:
      Imprimir(*n.wFilhos[0], w);
      w += u'%';
      break;
    case TNo::TTipo::Binario:
      Imprimir(*n.wFilhos[0], w);
      w += n.wTexto;
      // Operators print with no blanks; only ':' may get one after it, when the joined text would
      // read back as other tokens.
      if (n.wTexto == u":" && Intervalo_Precisa_Espaco(*n.wFilhos[0], *n.wFilhos[1])) w += u' ';
      Imprimir(*n.wFilhos[1], w);
      break;
    case TNo::TTipo::Parenteses:
      w += u'(';
      Imprimir(*n.wFilhos[0], w);
      w += u')';
      break;
    case TNo::TTipo::Vazio:
      break;
    case TNo::TTipo::Matriz:
      w += u'{';
      for (size_t k = 0; k < n.wFilhos.size(); ++k) {
        // In an array, the separator before element k is ";" when k starts a new row: with
        // wColunas 2, {1,2;3,4} puts ";" before index 2.
        if (k) w += (n.wColunas > 0 && k % size_t(n.wColunas) == 0) ? u';' : u',';
        Imprimir(*n.wFilhos[k], w);
      }
      w += u'}';
      break;
  }
}

}  // namespace

TArvore Analisar_Formula(const QString &wFormula) {
  TArvore a;
  TTokens k = Tokenizar(wFormula);
  // A tokenizer error is returned as is and the parser never runs. wRaiz stays empty whenever
  // wErro is set, since a throw skips the assignment.
  if (!k.wErro.isEmpty()) {
    a.wErro = k.wErro;
    return a;
  }
  try {
    a.wRaiz = TAnalisador(k.wTokens, int(wFormula.size())).Executar();
  } catch (const TFalha &f) {
    a.wErro = f.wTexto;
  }
  return a;
}

QString Imprimir_Formula(const TNo &wNo) {
  QString w;
  Imprimir(wNo, w);
  return w;
}

}  // namespace wb::formula

namespace wb {

// Empty exactly when both tokenizing and parsing succeed.
QString Verificar_Formula(const QString &wFormula) { return formula::Analisar_Formula(wFormula).wErro; }

}  // namespace wb
