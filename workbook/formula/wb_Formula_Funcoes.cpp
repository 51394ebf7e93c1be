// The supported functions. A name outside this table makes the formula "not supported".
#include <QHash>
#include <cmath>

#include "workbook/formula/wb_Formula_Avaliador.h"

namespace wb::formula {

namespace {

using TFuncao = TResultado_No (*)(TAvaliador &, const TNo &);

TResultado_No De(const TValor_Formula &v) { return TResultado_No::De(v); }
TValor_Formula Erro(TErro_Formula e) { return TValor_Formula::Erro(e); }
bool E_Erro(const TValor_Formula &v) { return v.wTipo == TTipo_Valor::Erro; }
const TNo &Arg(const TNo &n, size_t i) { return *n.wFilhos[i]; }
size_t Args(const TNo &n) { return n.wFilhos.size(); }

// PROPAGA returns from the enclosing function with the error value as the node's result. The
// do/while(0) wrapper makes it one statement, so it can follow an unbraced if.
#define PROPAGA(v)               \
  do {                           \
    if (E_Erro(v)) return De(v); \
  } while (0)

// ---- aggregates (SUM, AVERAGE, COUNT, COUNTA, MIN, MAX and the SUBTOTAL family)

enum class TAgregacao {
  // The order is fixed: Subtotal casts (function number - 1) to this enum, so 1 is Media, 9 is
  // Soma and 11 is Var_P. Reordering the values changes what each SUBTOTAL number computes.
  Media,
  Contagem,
  Contagem_Valores,
  Maximo,
  Minimo,
  Produto,
  Desvio,
  Desvio_P,
  Soma,
  Var,
  Var_P
};

// Collects values one at a time through Alimentar and computes the chosen aggregate once, in
// Resultado. Every statistic is updated for each accepted number, whatever the tipo, and only the
// requested one is read at the end.
class TAgregado {
 public:
  explicit TAgregado(TAgregacao w) : tipo(w) {}

  // false once an error stops the aggregate.
  bool Alimentar(const TValor_Formula &v, bool wDe_Referencia) {
    // COUNTA counts every directly given value, empty ones included. From references it counts
    // only cells that are not empty.
    if (tipo == TAgregacao::Contagem_Valores) {
      if (!wDe_Referencia || v.wTipo != TTipo_Valor::Vazio) ++nao_vazios;
      return true;
    }
    // COUNT always counts numbers. Logical values and text that parses as a number count only when
    // given directly, not when they come from cells.
    if (tipo == TAgregacao::Contagem) {
      if (v.wTipo == TTipo_Valor::Numero)
        ++n;
      else if (!wDe_Referencia &&
               (v.wTipo == TTipo_Valor::Logico || (v.wTipo == TTipo_Valor::Texto && Numero_De_Texto(v.wTexto))))
        ++n;
      return true;
    }
    double x = 0;
    // For the other aggregates, an error stops the feed. Empty, logical and text cells from
    // references are skipped. Direct text that does not parse as a number becomes #VALUE!.
    switch (v.wTipo) {
      case TTipo_Valor::Erro:
        erro = v;
        return false;
      case TTipo_Valor::Numero:
        x = v.wNumero;
        break;
      case TTipo_Valor::Vazio:
      case TTipo_Valor::Logico:
        if (wDe_Referencia) return true;
        x = v.wNumero;
        break;
      case TTipo_Valor::Texto: {
        if (wDe_Referencia) return true;
        auto t = Numero_De_Texto(v.wTexto);
        if (!t) {
          erro = Erro(TErro_Formula::Valor);
          return false;
        }
        x = *t;
        break;
      }
    }
    ++n;
    soma += x;
    produto *= x;
    minimo = std::min(minimo, x);
    maximo = std::max(maximo, x);
    // Running mean and m2 (sum of squared deviations) use Welford's update. Example for values 2
    // then 4: after 2, media=2 and m2=0. After 4, d=2, media=3 and m2=2*(4-3)=2, so VAR=2/1=2 and
    // VARP=2/2=1.
    const double d = x - media;
    media += d / double(n);
    m2 += d * (x - media);
    return true;
  }

  TValor_Formula Resultado() const {
    // A recorded error wins over any partial result.
    if (erro) return *erro;
    switch (tipo) {
      case TAgregacao::Soma:
        return Numero_Ou_Erro(soma);
      case TAgregacao::Media:
        return n ? Numero_Ou_Erro(soma / double(n)) : Erro(TErro_Formula::Div0);
      case TAgregacao::Contagem:
        return TValor_Formula::Numero(double(n));
      case TAgregacao::Contagem_Valores:
        return TValor_Formula::Numero(double(nao_vazios));
      case TAgregacao::Maximo:
        // With no numbers fed, MAX and MIN give 0 instead of the ±HUGE_VAL starting values, and
        // PRODUCT gives 0 instead of its starting 1.
        return TValor_Formula::Numero(n ? maximo : 0);
      case TAgregacao::Minimo:
        return TValor_Formula::Numero(n ? minimo : 0);
      case TAgregacao::Produto:
        return Numero_Ou_Erro(n ? produto : 0);
      case TAgregacao::Desvio:
        // The sample forms (STDEV, VAR) need at least two values and the population forms at least
        // one; otherwise the result is #DIV/0!.
        return n > 1 ? Numero_Ou_Erro(std::sqrt(m2 / double(n - 1))) : Erro(TErro_Formula::Div0);
      case TAgregacao::Desvio_P:
        return n > 0 ? Numero_Ou_Erro(std::sqrt(m2 / double(n))) : Erro(TErro_Formula::Div0);
      case TAgregacao::Var:
        return n > 1 ? Numero_Ou_Erro(m2 / double(n - 1)) : Erro(TErro_Formula::Div0);
      case TAgregacao::Var_P:
        return n > 0 ? Numero_Ou_Erro(m2 / double(n)) : Erro(TErro_Formula::Div0);
    }
    // Reached only if tipo holds a value outside the enum.
    return Erro(TErro_Formula::Valor);
  }

 private:
  TAgregacao tipo;
  qint64 n = 0, nao_vazios = 0;
  double soma = 0, produto = 1, media = 0, m2 = 0;
  // The infinities make the first fed value replace both bounds.
  double minimo = HUGE_VAL, maximo = -HUGE_VAL;
  std::optional<TValor_Formula> erro;
};

// Feeds the values of each argument in turn. The callback's false ends only the current argument's
// walk, so wSegue carries it out to break the outer loop as well. The first error therefore ends
// the whole aggregate.
TResultado_No Agregar(TAvaliador &a, const TNo &n, TAgregacao t) {
  TAgregado g(t);
  for (const auto &f : n.wFilhos) {
    bool wSegue = true;
    a.Valores(*f, [&](const TValor_Formula &v, bool r) { return wSegue = g.Alimentar(v, r); });
    if (!wSegue) break;
  }
  return De(g.Resultado());
}

TResultado_No Sum(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Soma); }
TResultado_No Average(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Media); }
TResultado_No Count(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Contagem); }
TResultado_No Counta(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Contagem_Valores); }
TResultado_No Min(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Minimo); }
TResultado_No Max(TAvaliador &a, const TNo &n) { return Agregar(a, n, TAgregacao::Maximo); }

// Plain text search, case-insensitive, anywhere in the formula. Subtotal uses it to leave out
// cells that hold a SUBTOTAL or AGGREGATE, so nested subtotals are not counted twice.
bool Tem_Subtotal(const QString &wFormula) {
  return wFormula.contains(u"SUBTOTAL(", Qt::CaseInsensitive) || wFormula.contains(u"AGGREGATE(", Qt::CaseInsensitive);
}

// The first argument picks the aggregate: 1 to 11, or 101 to 111 to also skip hidden rows. Ranges
// are walked cell by cell and filtered; any other argument is fed as a direct value, so text in it
// must be numeric.
TResultado_No Subtotal(TAvaliador &a, const TNo &n) {
  const TValor_Formula f = a.Numero(Arg(n, 0));
  PROPAGA(f);
  // The bound check comes before the int conversion, so truncating a huge double cannot overflow
  // int.
  if (std::fabs(f.wNumero) > 1000) return De(Erro(TErro_Formula::Valor));
  // Example: 109.7 truncates to 109, sets wSem_Ocultas, becomes 9, and casts to index 8, which is
  // Soma.
  int k = int(std::trunc(f.wNumero));
  const bool wSem_Ocultas = k > 100;
  if (wSem_Ocultas) k -= 100;
  if (k < 1 || k > 11) return De(Erro(TErro_Formula::Valor));
  TAgregado g(static_cast<TAgregacao>(k - 1));
  for (size_t i = 1; i < Args(n); ++i) {
    const TResultado_No r = a.Avaliar(Arg(n, i));
    bool wSegue = true;
    if (r.wTipo == TResultado_No::TTipo::Area) {
      a.Percorrer(r.wArea, [&](const TValor_Formula &v, int l, int c) {
        // Empty cells are skipped before feeding, so COUNTA through SUBTOTAL counts only filled
        // cells.
        if (v.wTipo == TTipo_Valor::Vazio) return true;
        if (wSem_Ocultas && a.Acesso().Linha_Oculta(r.wArea.wPlanilha, l)) return true;
        if (Tem_Subtotal(a.Formula_Da_Celula(r.wArea.wPlanilha, l, c))) return true;
        return wSegue = g.Alimentar(v, true);
      });
    } else {
      wSegue = g.Alimentar(a.Escalar(r), false);
    }
    if (!wSegue) break;
  }
  return De(g.Resultado());
}

// ---- numbers

TResultado_No Arredondar_Com(TAvaliador &a, const TNo &n, TArredondamento m) {
  // Both arguments are converted in order, and the first error is returned before rounding.
  const TValor_Formula x = a.Numero(Arg(n, 0));
  PROPAGA(x);
  const TValor_Formula d = a.Numero(Arg(n, 1));
  PROPAGA(d);
  return De(Numero_Ou_Erro(Arredondar(x.wNumero, d.wNumero, m)));
}
// ROUND, ROUNDUP and ROUNDDOWN differ only in the mode handed to Arredondar.
TResultado_No Round(TAvaliador &a, const TNo &n) { return Arredondar_Com(a, n, TArredondamento::Meio_Longe_Do_Zero); }
TResultado_No Roundup(TAvaliador &a, const TNo &n) { return Arredondar_Com(a, n, TArredondamento::Longe_Do_Zero); }
TResultado_No Rounddown(TAvaliador &a, const TNo &n) { return Arredondar_Com(a, n, TArredondamento::Para_O_Zero); }

TResultado_No Int(TAvaliador &a, const TNo &n) {
  const TValor_Formula x = a.Numero(Arg(n, 0));
  PROPAGA(x);
  // floor goes toward negative infinity, so INT(-2.5) is -3, not -2.
  return De(Numero_Ou_Erro(std::floor(x.wNumero)));
}

TResultado_No Abs(TAvaliador &a, const TNo &n) {
  const TValor_Formula x = a.Numero(Arg(n, 0));
  PROPAGA(x);
  return De(Numero_Ou_Erro(std::fabs(x.wNumero)));
}

// ---- logic

TResultado_No If(TAvaliador &a, const TNo &n) {
  // Only the chosen branch is evaluated, so an error in the other branch never surfaces. Its
  // result is returned as is and may be a range. With no else argument, a false condition gives
  // FALSE.
  const TValor_Formula c = Para_Logico(a.Escalar(Arg(n, 0)));
  PROPAGA(c);
  if (c.wNumero != 0) return a.Avaliar(Arg(n, 1));
  if (Args(n) > 2) return a.Avaliar(Arg(n, 2));
  return De(TValor_Formula::Logico(false));
}

// The first argument is evaluated once. If its scalar form is not an error, the original result
// (possibly a range) is returned; the fallback is evaluated only on error.
TResultado_No Iferror(TAvaliador &a, const TNo &n) {
  TResultado_No r = a.Avaliar(Arg(n, 0));
  if (E_Erro(a.Escalar(r))) return a.Avaliar(Arg(n, 1));
  return r;
}

// wE selects AND (true) or OR (false). From references, only numbers and logical values take part,
// and text or empty cells are skipped. Direct values go through Para_Logico and may fail. If
// nothing took part, for example AND over a range of text only, the result is #VALUE!.
TResultado_No Logica(TAvaliador &a, const TNo &n, bool wE) {
  bool wAlgum = false;
  bool r = wE;
  std::optional<TValor_Formula> wErro;
  for (const auto &f : n.wFilhos) {
    a.Valores(*f, [&](const TValor_Formula &v, bool wDe_Referencia) {
      if (E_Erro(v)) {
        wErro = v;
        return false;
      }
      if (wDe_Referencia && v.wTipo != TTipo_Valor::Numero && v.wTipo != TTipo_Valor::Logico) return true;
      const TValor_Formula l = Para_Logico(v);
      if (E_Erro(l)) {
        wErro = l;
        return false;
      }
      wAlgum = true;
      r = wE ? (r && l.wNumero != 0) : (r || l.wNumero != 0);
      return true;
    });
    // The callback stopped only this argument's walk, so the error is returned here, before later
    // arguments are read.
    if (wErro) return De(*wErro);
  }
  if (!wAlgum) return De(Erro(TErro_Formula::Valor));
  return De(TValor_Formula::Logico(r));
}
TResultado_No And(TAvaliador &a, const TNo &n) { return Logica(a, n, true); }
TResultado_No Or(TAvaliador &a, const TNo &n) { return Logica(a, n, false); }

TResultado_No Not(TAvaliador &a, const TNo &n) {
  const TValor_Formula c = Para_Logico(a.Escalar(Arg(n, 0)));
  PROPAGA(c);
  return De(TValor_Formula::Logico(c.wNumero == 0));
}

TResultado_No True(TAvaliador &, const TNo &) { return De(TValor_Formula::Logico(true)); }
TResultado_No False(TAvaliador &, const TNo &) { return De(TValor_Formula::Logico(false)); }

// ---- text

TValor_Formula Texto_Arg(TAvaliador &a, const TNo &n, size_t i) { return Para_Texto(a.Escalar(Arg(n, i))); }

// Results longer than cMax_Texto become #VALUE!.
TResultado_No Texto_Ou_Erro(const QString &w) {
  if (w.size() > cMax_Texto) return De(Erro(TErro_Formula::Valor));
  return De(TValor_Formula::Texto(w));
}

TResultado_No Concatenate(TAvaliador &a, const TNo &n) {
  QString w;
  for (size_t i = 0; i < Args(n); ++i) {
    const TValor_Formula t = Texto_Arg(a, n, i);
    PROPAGA(t);
    // The length is checked before appending, so w never grows past the cap, even for a moment.
    if (w.size() + t.wTexto.size() > cMax_Texto) return De(Erro(TErro_Formula::Valor));
    w += t.wTexto;
  }
  return Texto_Ou_Erro(w);
}

// A count argument: truncated, negative is #VALUE!; wPadrao when omitted.
std::optional<TValor_Formula> Contagem_Arg(TAvaliador &a, const TNo &n, size_t i, double wPadrao, double &wValor) {
  // An omitted argument takes the default and reports no error.
  if (i >= Args(n)) {
    wValor = wPadrao;
    return std::nullopt;
  }
  const TValor_Formula v = a.Numero(Arg(n, i));
  if (E_Erro(v)) return v;
  if (v.wNumero < 0) return Erro(TErro_Formula::Valor);
  // Clamping to one past the cap keeps the qsizetype conversion bounded. Any larger count still
  // takes the whole text, because no text is longer than cMax_Texto.
  wValor = std::min(std::trunc(v.wNumero), double(cMax_Texto) + 1);
  return std::nullopt;
}

// The count defaults to 1, so LEFT("abc") is "a". QString::left/right return the whole string when
// the count exceeds its length, so RIGHT("abc",5) is "abc".
TResultado_No Lado(TAvaliador &a, const TNo &n, bool wEsquerda) {
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  double k = 0;
  if (auto e = Contagem_Arg(a, n, 1, 1, k)) return De(*e);
  const qsizetype q = qsizetype(k);
  return De(TValor_Formula::Texto(wEsquerda ? t.wTexto.left(q) : t.wTexto.right(q)));
}
TResultado_No Left(TAvaliador &a, const TNo &n) { return Lado(a, n, true); }
TResultado_No Right(TAvaliador &a, const TNo &n) { return Lado(a, n, false); }

TResultado_No Mid(TAvaliador &a, const TNo &n) {
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  const TValor_Formula s = a.Numero(Arg(n, 1));
  PROPAGA(s);
  // Start is checked before the count is read, so MID("x",0,-1) reports #VALUE! from the start.
  if (s.wNumero < 1) return De(Erro(TErro_Formula::Valor));
  double k = 0;
  if (auto e = Contagem_Arg(a, n, 2, 0, k)) return De(*e);
  const double wInicio = std::trunc(s.wNumero);
  // A start past the end gives empty text, and this test also keeps a huge start from being
  // converted to qsizetype. Example: MID("abcdef",2,3) takes mid(1,3), which is "bcd".
  if (wInicio > double(t.wTexto.size())) return De(TValor_Formula::Texto(QString()));
  return De(TValor_Formula::Texto(t.wTexto.mid(qsizetype(wInicio) - 1, qsizetype(k))));
}

TResultado_No Len(TAvaliador &a, const TNo &n) {
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  // The length is in UTF-16 code units, as QString::size counts them.
  return De(TValor_Formula::Numero(double(t.wTexto.size())));
}

TResultado_No Upper(TAvaliador &a, const TNo &n) {
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  return Texto_Ou_Erro(t.wTexto.toUpper());
}

TResultado_No Lower(TAvaliador &a, const TNo &n) {
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  return Texto_Ou_Erro(t.wTexto.toLower());
}

TResultado_No Trim(TAvaliador &a, const TNo &n) {
  // Spaces at both ends go, runs of spaces inside become one; other white space stays.
  const TValor_Formula t = Texto_Arg(a, n, 0);
  PROPAGA(t);
  QString w;
  w.reserve(t.wTexto.size());
  for (QChar c : t.wTexto) {
    // A space is dropped when nothing has been written yet (leading) or the last written char is a
    // space (a run). That leaves at most one trailing space. Example: "  a   b  " becomes "a b ",
    // and the chop then gives "a b".
    if (c == u' ' && (w.isEmpty() || w.back() == u' ')) continue;
    w += c;
  }
  if (w.endsWith(u' ')) w.chop(1);
  return De(TValor_Formula::Texto(w));
}

// ---- dates

TResultado_No Today(TAvaliador &a, const TNo &) {
  // floor drops the fraction of the serial, which holds the time of day; NOW keeps it.
  return De(TValor_Formula::Numero(std::floor(Serial_De_Data_Hora(a.Agora()))));
}
TResultado_No Now(TAvaliador &a, const TNo &) { return De(TValor_Formula::Numero(Serial_De_Data_Hora(a.Agora()))); }

TResultado_No Date(TAvaliador &a, const TNo &n) {
  TValor_Formula v[3];
  // Year, month and day are converted in order, and the first error wins. An empty optional from
  // Serial_De_Data becomes #NUM!.
  for (size_t i = 0; i < 3; ++i) {
    v[i] = a.Numero(Arg(n, i));
    PROPAGA(v[i]);
  }
  auto s = Serial_De_Data(v[0].wNumero, v[1].wNumero, v[2].wNumero);
  return De(s ? TValor_Formula::Numero(*s) : Erro(TErro_Formula::Num));
}

TResultado_No Parte_Data(TAvaliador &a, const TNo &n, int wParte) {
  const TValor_Formula s = a.Numero(Arg(n, 0));
  PROPAGA(s);
  int y = 0, m = 0, d = 0;
  if (!Data_De_Serial(s.wNumero, y, m, d)) return De(Erro(TErro_Formula::Num));
  // wParte 0 is year, 1 is month and 2 is day. A serial that Data_De_Serial rejects becomes #NUM!.
  return De(TValor_Formula::Numero(wParte == 0 ? y : wParte == 1 ? m : d));
}
TResultado_No Year(TAvaliador &a, const TNo &n) { return Parte_Data(a, n, 0); }
TResultado_No Month(TAvaliador &a, const TNo &n) { return Parte_Data(a, n, 1); }
TResultado_No Day(TAvaliador &a, const TNo &n) { return Parte_Data(a, n, 2); }

// ---- criteria

TResultado_No Countif(TAvaliador &a, const TNo &n) {
  // The first argument must be a range. An error value passes through unchanged, and any other
  // value is #VALUE!.
  const TResultado_No r = a.Avaliar(Arg(n, 0));
  if (r.wTipo == TResultado_No::TTipo::Valor && E_Erro(r.wValor)) return r;
  if (r.wTipo != TResultado_No::TTipo::Area) return De(Erro(TErro_Formula::Valor));
  const TCriterio c(a.Escalar(Arg(n, 1)));
  double wConta = 0;
  const qint64 wFora = a.Percorrer(r.wArea, [&](const TValor_Formula &v, int, int) {
    if (c.Aceita(v)) ++wConta;
    return true;
  });
  // The count Percorrer returns is added as matches only when the criterion accepts an empty cell,
  // so those cells are treated as empty.
  if (c.Aceita_Vazio()) wConta += double(wFora);
  return De(TValor_Formula::Numero(wConta));
}

TResultado_No Sumif(TAvaliador &a, const TNo &n) {
  const TResultado_No r = a.Avaliar(Arg(n, 0));
  if (r.wTipo == TResultado_No::TTipo::Valor && E_Erro(r.wValor)) return r;
  if (r.wTipo != TResultado_No::TTipo::Area) return De(Erro(TErro_Formula::Valor));
  const TCriterio c(a.Escalar(Arg(n, 1)));
  TArea s = r.wArea;
  // The sum range defaults to the criteria range. An explicitly empty third argument keeps that
  // default.
  if (Args(n) > 2 && Arg(n, 2).wTipo != TNo::TTipo::Vazio) {
    const TResultado_No q = a.Avaliar(Arg(n, 2));
    if (q.wTipo == TResultado_No::TTipo::Valor && E_Erro(q.wValor)) return q;
    if (q.wTipo != TResultado_No::TTipo::Area) return De(Erro(TErro_Formula::Valor));
    s = q.wArea;  // only its top-left corner counts: it takes the criteria range's shape
  }
  const TArea &k = r.wArea;
  // Both sheets' used parts bound the walk; past them every cell is empty.
  const int wLinhas =
      std::min(k.wLinha2 - k.wLinha1 + 1, std::max(a.Acesso().Ultima_Linha(k.wPlanilha) - k.wLinha1 + 1,
                                                   a.Acesso().Ultima_Linha(s.wPlanilha) - s.wLinha1 + 1));
  const int wColunas =
      std::min(k.wColuna2 - k.wColuna1 + 1, std::max(a.Acesso().Ultima_Coluna(k.wPlanilha) - k.wColuna1 + 1,
                                                     a.Acesso().Ultima_Coluna(s.wPlanilha) - s.wColuna1 + 1));
  double wSoma = 0;
  for (int i = 0; i < wLinhas; ++i)
    for (int j = 0; j < wColunas; ++j) {
      // The criterion is tested first, so sum-range cells are read only for matching positions.
      if (!c.Aceita(a.Ler_Celula(k.wPlanilha, k.wLinha1 + i, k.wColuna1 + j))) continue;
      // Shifted sum cells beyond the sheet limits are skipped instead of read.
      if (s.wLinha1 + i > cMax_Linhas || s.wColuna1 + j > cMax_Colunas) continue;
      const TValor_Formula v = a.Ler_Celula(s.wPlanilha, s.wLinha1 + i, s.wColuna1 + j);
      // An error is returned only when it sits in a matched sum cell; text and logical values add
      // nothing.
      PROPAGA(v);
      if (v.wTipo == TTipo_Valor::Numero) wSoma += v.wNumero;
    }
  return De(Numero_Ou_Erro(wSoma));
}

// wMinimo and wMaximo bound the argument count and are enforced by Verificar_Funcoes, not by the
// calls.
struct TDefinicao {
  TFuncao wFuncao;
  int wMinimo, wMaximo;
};

const QHash<QString, TDefinicao> &Funcoes() {
  // A function-local static, so it is built once, on first use. Keys are uppercase to match
  // Definicao's lookup.
  static const QHash<QString, TDefinicao> cFuncoes = {
      {QStringLiteral("SUM"), {Sum, 1, 255}},
      {QStringLiteral("SUBTOTAL"), {Subtotal, 2, 255}},
      {QStringLiteral("AVERAGE"), {Average, 1, 255}},
      {QStringLiteral("COUNT"), {Count, 1, 255}},
      {QStringLiteral("COUNTA"), {Counta, 1, 255}},
      {QStringLiteral("MIN"), {Min, 1, 255}},
      {QStringLiteral("MAX"), {Max, 1, 255}},
      {QStringLiteral("ROUND"), {Round, 2, 2}},
      {QStringLiteral("ROUNDUP"), {Roundup, 2, 2}},
      {QStringLiteral("ROUNDDOWN"), {Rounddown, 2, 2}},
      {QStringLiteral("INT"), {Int, 1, 1}},
      {QStringLiteral("ABS"), {Abs, 1, 1}},
      {QStringLiteral("IF"), {If, 2, 3}},
      {QStringLiteral("IFERROR"), {Iferror, 2, 2}},
      {QStringLiteral("AND"), {And, 1, 255}},
      {QStringLiteral("OR"), {Or, 1, 255}},
      {QStringLiteral("NOT"), {Not, 1, 1}},
      {QStringLiteral("TRUE"), {True, 0, 0}},
      {QStringLiteral("FALSE"), {False, 0, 0}},
      {QStringLiteral("CONCATENATE"), {Concatenate, 1, 255}},
      {QStringLiteral("LEFT"), {Left, 1, 2}},
      {QStringLiteral("RIGHT"), {Right, 1, 2}},
      {QStringLiteral("MID"), {Mid, 3, 3}},
      {QStringLiteral("LEN"), {Len, 1, 1}},
      {QStringLiteral("UPPER"), {Upper, 1, 1}},
      {QStringLiteral("LOWER"), {Lower, 1, 1}},
      {QStringLiteral("TRIM"), {Trim, 1, 1}},
      {QStringLiteral("TODAY"), {Today, 0, 0}},
      {QStringLiteral("NOW"), {Now, 0, 0}},
      {QStringLiteral("DATE"), {Date, 3, 3}},
      {QStringLiteral("YEAR"), {Year, 1, 1}},
      {QStringLiteral("MONTH"), {Month, 1, 1}},
      {QStringLiteral("DAY"), {Day, 1, 1}},
      {QStringLiteral("SUMIF"), {Sumif, 2, 3}},
      {QStringLiteral("COUNTIF"), {Countif, 2, 2}},
  };
  return cFuncoes;
}

const TDefinicao *Definicao(const QString &wNome) {
  // The name is uppercased before lookup, so function names are case-insensitive. An unknown name
  // gives nullptr.
  auto it = Funcoes().constFind(wNome.toUpper());
  return it == Funcoes().constEnd() ? nullptr : &it.value();
}

}  // namespace

// Pre-order check of the whole tree: each function node is tested before its children. It throws
// on the first unknown name or the first argument count outside the table's range.
void Verificar_Funcoes(const TNo &n) {
  if (n.wTipo == TNo::TTipo::Funcao) {
    const TDefinicao *d = Definicao(n.wTexto);
    if (!d)
      throw TFalha_Avaliacao{TAvaliacao_Formula::TEstado::Nao_Suportado,
                             QStringLiteral("Função não suportada: %1").arg(n.wTexto)};
    const int k = int(n.wFilhos.size());
    if (k < d->wMinimo || k > d->wMaximo)
      throw TFalha_Avaliacao{TAvaliacao_Formula::TEstado::Invalida,
                             QStringLiteral("Número de argumentos inválido em %1").arg(n.wTexto)};
  }
  for (const auto &f : n.wFilhos) Verificar_Funcoes(*f);
}

// The argument count is not checked here, and the functions index their arguments with Arg without
// bounds checks. The tree must therefore pass Verificar_Funcoes first.
TResultado_No Chamar_Funcao(TAvaliador &a, const TNo &n) {
  const TDefinicao *d = Definicao(n.wTexto);
  if (!d)
    throw TFalha_Avaliacao{TAvaliacao_Formula::TEstado::Nao_Suportado,
                           QStringLiteral("Função não suportada: %1").arg(n.wTexto)};
  return d->wFuncao(a, n);
}

}  // namespace wb::formula
