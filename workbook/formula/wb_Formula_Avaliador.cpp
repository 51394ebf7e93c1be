// Evaluation of formula trees over TAcesso_Celulas, and of a whole list of formula cells in dependency order
// with an explicit stack (no recursion per dependency) and cycle detection.
#include "workbook/formula/wb_Formula_Avaliador.h"

#include <cmath>

namespace wb::formula {

namespace {

TValor_Formula Erro(TErro_Formula e) { return TValor_Formula::Erro(e); }
bool E_Erro(const TValor_Formula &v) { return v.wTipo == TTipo_Valor::Erro; }

// Increments the counter on construction and decrements it in the destructor, so every exit
// restores the level, including a thrown TFalha_Avaliacao.
struct TNivel {  // counts a nesting level while alive
  int &n;
  explicit TNivel(int &w) : n(++w) {}
  ~TNivel() { --n; }
};

}  // namespace

TAvaliador::TAvaliador(TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes, const QString &wPlanilha, int wLinha,
                       int wColuna, TCelulas_Pendentes *wPendentes)
    : acesso(wAcesso), opcoes(wOpcoes), planilha(wPlanilha), linha(wLinha), coluna(wColuna), pendentes(wPendentes) {}

// Verificar_Funcoes runs first, so an unknown function or a bad argument count fails before any
// cell is read. Any TFalha_Avaliacao from the step budget, the depth limit or that check becomes
// the returned state and message, and the value is left at its default.
TAvaliacao_Formula TAvaliador::Avaliar_Raiz(const TNo &wRaiz) {
  TAvaliacao_Formula r;
  try {
    Verificar_Funcoes(wRaiz);
    TValor_Formula v = Escalar(Avaliar(wRaiz));
    // An empty result, e.g. "A1" with A1 blank, reads as the number 0.
    if (v.wTipo == TTipo_Valor::Vazio) v = TValor_Formula::Numero(0);
    r.wValor = v;
    // ciclo is set by Ler_Celula whenever a pending source reported a cycle anywhere during the
    // evaluation. It then replaces whatever value was computed with #REF!.
    if (ciclo) {
      r.wEstado = TAvaliacao_Formula::TEstado::Ciclo;
      r.wValor = Erro(TErro_Formula::Ref);
      r.wMensagem = QStringLiteral("Referência circular");
    }
  } catch (const TFalha_Avaliacao &f) {
    r.wEstado = f.wEstado;
    r.wMensagem = f.wMensagem;
  }
  return r;
}

// Steps add up over the whole evaluation: nodes, cell reads and the text length of parsed names.
// Going past wMax_Passos throws, and Avaliar_Raiz catches it.
void TAvaliador::Gastar(qint64 wPassos) {
  passos += wPassos;
  if (passos > opcoes.wMax_Passos)
    throw TFalha_Avaliacao{TAvaliacao_Formula::TEstado::Invalida,
                           QStringLiteral("Fórmula trabalhosa demais para calcular")};
}

QDateTime TAvaliador::Agora() const { return opcoes.wRelogio ? opcoes.wRelogio() : QDateTime::currentDateTime(); }

TValor_Formula TAvaliador::Ler_Celula(const QString &wPlanilha, int wLinha, int wColuna) {
  Gastar(1);
  // A listed cell that is not evaluated yet gives an empty placeholder and marks the attempt
  // pending. Avaliar_Formulas discards that attempt and retries it once the cell is done.
  if (pendentes) {
    bool wPendente = false, wCiclo = false;
    std::optional<TValor_Formula> v = pendentes->Valor(wPlanilha, wLinha, wColuna, wPendente, wCiclo);
    if (wPendente) {
      pendente = true;
      return TValor_Formula::Vazio();
    }
    if (wCiclo) ciclo = true;
    // A nullopt, meaning the cell is unlisted or listed but failed, falls through to the stored
    // value from acesso.
    if (v) return *v;
  }
  return acesso.Valor(wPlanilha, wLinha, wColuna);
}

QString TAvaliador::Formula_Da_Celula(const QString &wPlanilha, int wLinha, int wColuna) {
  if (pendentes)
    if (auto f = pendentes->Formula(wPlanilha, wLinha, wColuna)) return *f;
  return acesso.Formula(wPlanilha, wLinha, wColuna);
}

// The end corner is clamped to the sheet's used part. Example: A1:A1000000 with last used row 10
// gives l2=10, visits 10 cells and returns 999990. On an empty sheet the last row is 0, so nothing
// is visited and the full count is returned. Stopping early does not change the returned count.
qint64 TAvaliador::Percorrer(const TArea &a, const std::function<bool(const TValor_Formula &, int, int)> &wVisita) {
  const int l2 = std::min(a.wLinha2, std::max(0, acesso.Ultima_Linha(a.wPlanilha)));
  const int c2 = std::min(a.wColuna2, std::max(0, acesso.Ultima_Coluna(a.wPlanilha)));
  const qint64 wTotal = qint64(a.wLinha2 - a.wLinha1 + 1) * (a.wColuna2 - a.wColuna1 + 1);
  qint64 wVistas = 0;
  if (l2 >= a.wLinha1 && c2 >= a.wColuna1) {
    wVistas = qint64(l2 - a.wLinha1 + 1) * (c2 - a.wColuna1 + 1);
    for (int l = a.wLinha1; l <= l2; ++l)
      for (int c = a.wColuna1; c <= c2; ++c)
        if (!wVisita(Ler_Celula(a.wPlanilha, l, c), l, c)) return wTotal - wVistas;
  }
  return wTotal - wVistas;
}

void TAvaliador::Valores(const TNo &n, const std::function<bool(const TValor_Formula &, bool)> &wVisita) {
  const TResultado_No r = Avaliar(n);
  switch (r.wTipo) {
    case TResultado_No::TTipo::Area:
      Percorrer(r.wArea,
                [&](const TValor_Formula &v, int, int) { return v.wTipo == TTipo_Valor::Vazio || wVisita(v, true); });
      break;
    case TResultado_No::TTipo::Matriz:
      for (const TValor_Formula &v : *r.wMatriz)
        if (!wVisita(v, true)) break;
      break;
    case TResultado_No::TTipo::Valor:
      wVisita(r.wValor, false);
      break;
  }
}

// Implicit intersection example: from a formula in row 5, B1:B10 reads B5, but from row 12 it
// gives #VALUE!. From column E, C3:H3 reads E3. An array gives its first item, or an empty value
// when it has none.
TValor_Formula TAvaliador::Escalar(const TResultado_No &r) {
  switch (r.wTipo) {
    case TResultado_No::TTipo::Valor:
      return r.wValor;
    case TResultado_No::TTipo::Matriz:
      return r.wMatriz->empty() ? TValor_Formula::Vazio() : r.wMatriz->front();
    case TResultado_No::TTipo::Area: {
      const TArea &a = r.wArea;
      if (a.wLinha1 == a.wLinha2 && a.wColuna1 == a.wColuna2) return Ler_Celula(a.wPlanilha, a.wLinha1, a.wColuna1);
      // Implicit intersection with the formula's own row or column.
      if (a.wColuna1 == a.wColuna2 && linha >= a.wLinha1 && linha <= a.wLinha2)
        return Ler_Celula(a.wPlanilha, linha, a.wColuna1);
      if (a.wLinha1 == a.wLinha2 && coluna >= a.wColuna1 && coluna <= a.wColuna2)
        return Ler_Celula(a.wPlanilha, a.wLinha1, coluna);
      return Erro(TErro_Formula::Valor);
    }
  }
  return Erro(TErro_Formula::Valor);
}

TValor_Formula TAvaliador::Escalar(const TNo &n) { return Escalar(Avaliar(n)); }

TValor_Formula TAvaliador::Numero(const TNo &n) { return Para_Numero(Escalar(n)); }

TResultado_No TAvaliador::Avaliar(const TNo &n) {
  // The depth test comes before TNivel, so the counter never exceeds the limit. That limit is
  // cMax_Altura plus 200, leaving room for the depth added by defined names.
  Gastar(1);
  if (profundidade >= cMax_Profundidade_Avaliacao)
    throw TFalha_Avaliacao{TAvaliacao_Formula::TEstado::Invalida,
                           QStringLiteral("Fórmula aninhada demais para calcular")};
  TNivel g(profundidade);
  switch (n.wTipo) {
    case TNo::TTipo::Numero:
      return TResultado_No::De(TValor_Formula::Numero(n.wNumero));
    case TNo::TTipo::Texto:
      return TResultado_No::De(TValor_Formula::Texto(n.wTexto));
    case TNo::TTipo::Logico:
      return TResultado_No::De(TValor_Formula::Logico(n.wNumero != 0));
    case TNo::TTipo::Erro:
      return TResultado_No::De(Erro(n.wErro));
    case TNo::TTipo::Vazio:
      return TResultado_No::De(TValor_Formula::Vazio());
    case TNo::TTipo::Referencia: {
      const TReferencia_Formula &f = n.wRef;
      // A named sheet that does not exist gives #REF!, and no sheet means the formula's own sheet.
      // The corners are put in order, so B5:A1 becomes A1:B5.
      if (!f.wPlanilha.isEmpty() && !acesso.Existe_Planilha(f.wPlanilha))
        return TResultado_No::De(Erro(TErro_Formula::Ref));
      TResultado_No r;
      r.wTipo = TResultado_No::TTipo::Area;
      r.wArea.wPlanilha = f.wPlanilha.isEmpty() ? planilha : f.wPlanilha;
      r.wArea.wLinha1 = std::min(f.wLinha1, f.wLinha2);
      r.wArea.wLinha2 = std::max(f.wLinha1, f.wLinha2);
      r.wArea.wColuna1 = std::min(f.wColuna1, f.wColuna2);
      r.wArea.wColuna2 = std::max(f.wColuna1, f.wColuna2);
      return r;
    }
    case TNo::TTipo::Nome:
      return Nome(n);
    case TNo::TTipo::Funcao:
      return Chamar_Funcao(*this, n);
    case TNo::TTipo::Parenteses:
      return Avaliar(*n.wFilhos[0]);
    case TNo::TTipo::Unario: {
      const TValor_Formula v = Numero(*n.wFilhos[0]);
      // The operand still goes through Numero, so unary plus yields the converted number rather
      // than the operand as written.
      if (E_Erro(v) || n.wTexto == u"+") return TResultado_No::De(v);
      return TResultado_No::De(Numero_Ou_Erro(-v.wNumero));
    }
    case TNo::TTipo::Percentual: {
      const TValor_Formula v = Numero(*n.wFilhos[0]);
      if (E_Erro(v)) return TResultado_No::De(v);
      // For example, 50% gives 0.5.
      return TResultado_No::De(Numero_Ou_Erro(v.wNumero / 100));
    }
    case TNo::TTipo::Binario:
      return Binario(n);
    // Items are reduced by Escalar and stored flat, row by row. For example, {1,2;3,4} gives four
    // values with wColunas 2.
    case TNo::TTipo::Matriz: {
      auto v = std::make_shared<std::vector<TValor_Formula>>();
      v->reserve(n.wFilhos.size());
      for (const auto &f : n.wFilhos) v->push_back(Escalar(*f));
      TResultado_No r;
      r.wTipo = TResultado_No::TTipo::Matriz;
      r.wMatriz = v;
      r.wColunas_Matriz = n.wColunas;
      return r;
    }
  }
  return TResultado_No::De(Erro(TErro_Formula::Valor));
}

TResultado_No TAvaliador::Nome(const TNo &n) {
  // More than cMax_Nomes_Aninhados names evaluated inside one another give #NAME? rather than
  // recursing further.
  if (nomes >= cMax_Nomes_Aninhados) return TResultado_No::De(Erro(TErro_Formula::Nome));
  const QString wContexto = n.wTem_Planilha ? n.wRef.wPlanilha : planilha;
  // The key joins the context sheet and the name, case-folded, so the same name looked up from
  // different sheets is cached separately.
  const QString wChave = (wContexto + u'|' + n.wTexto).toCaseFolded();
  auto it = arvores_nomes.constFind(wChave);
  if (it == arvores_nomes.constEnd()) {
    std::shared_ptr<const TNo> wArvore;
    if (std::optional<QString> wTexto = acesso.Nome_Definido(n.wTexto, wContexto)) {
      QString w = wTexto->trimmed();
      if (w.startsWith(u'=')) w.remove(0, 1);
      Gastar(w.size());
      TArvore a = Analisar_Formula(w);
      if (a.wRaiz) {
        Verificar_Funcoes(*a.wRaiz);
        wArvore = std::move(a.wRaiz);
      }
    }
    // Failures are cached as null too, so a missing or unparsable name is looked up and parsed
    // only once per evaluator.
    it = arvores_nomes.insert(wChave, wArvore);
  }
  if (!it.value()) return TResultado_No::De(Erro(TErro_Formula::Nome));
  // The tree is copied out of the hash before evaluation, because a nested name inserted meanwhile
  // may invalidate the iterator.
  const std::shared_ptr<const TNo> wArvore = it.value();
  TNivel g(nomes);
  return Avaliar(*wArvore);
}

TResultado_No TAvaliador::Intervalo(const TResultado_No &a, const TResultado_No &b) {
  // Errors pass through, the left one first. Otherwise both sides must be areas of one sheet,
  // compared case-insensitively. The result is their bounding rectangle on a's sheet, e.g. A1:B2
  // and D4 give A1:D4.
  if (a.wTipo == TResultado_No::TTipo::Valor && E_Erro(a.wValor)) return a;
  if (b.wTipo == TResultado_No::TTipo::Valor && E_Erro(b.wValor)) return b;
  if (a.wTipo != TResultado_No::TTipo::Area || b.wTipo != TResultado_No::TTipo::Area ||
      a.wArea.wPlanilha.compare(b.wArea.wPlanilha, Qt::CaseInsensitive) != 0)
    return TResultado_No::De(Erro(TErro_Formula::Valor));
  TResultado_No r = a;
  r.wArea.wLinha1 = std::min(a.wArea.wLinha1, b.wArea.wLinha1);
  r.wArea.wColuna1 = std::min(a.wArea.wColuna1, b.wArea.wColuna1);
  r.wArea.wLinha2 = std::max(a.wArea.wLinha2, b.wArea.wLinha2);
  r.wArea.wColuna2 = std::max(a.wArea.wColuna2, b.wArea.wColuna2);
  return r;
}

TResultado_No TAvaliador::Binario(const TNo &n) {
  const QString &op = n.wTexto;
  // Only ":" keeps its operands as areas; every other operator reduces them to single values
  // first, by implicit intersection.
  if (op == u":") return Intervalo(Avaliar(*n.wFilhos[0]), Avaliar(*n.wFilhos[1]));
  const TValor_Formula a = Escalar(*n.wFilhos[0]);
  const TValor_Formula b = Escalar(*n.wFilhos[1]);
  auto De = [](const TValor_Formula &v) { return TResultado_No::De(v); };
  if (op == u"&") {
    const TValor_Formula x = Para_Texto(a), y = Para_Texto(b);
    if (E_Erro(x)) return De(x);
    if (E_Erro(y)) return De(y);
    // A joined text longer than cMax_Texto gives #VALUE! instead of growing without bound.
    if (x.wTexto.size() + y.wTexto.size() > cMax_Texto) return De(Erro(TErro_Formula::Valor));
    return De(TValor_Formula::Texto(x.wTexto + y.wTexto));
  }
  if (op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=") {
    // An error in either operand wins over the comparison, the left one first. The sign of
    // Comparar then picks the result.
    if (E_Erro(a)) return De(a);
    if (E_Erro(b)) return De(b);
    const int c = Comparar(a, b);
    bool r = false;
    if (op == u"=")
      r = c == 0;
    else if (op == u"<>")
      r = c != 0;
    else if (op == u"<")
      r = c < 0;
    else if (op == u"<=")
      r = c <= 0;
    else if (op == u">")
      r = c > 0;
    else
      r = c >= 0;
    return De(TValor_Formula::Logico(r));
  }
  const TValor_Formula x = Para_Numero(a), y = Para_Numero(b);
  if (E_Erro(x)) return De(x);
  if (E_Erro(y)) return De(y);
  const double p = x.wNumero, q = y.wNumero;
  if (op == u"+") return De(Numero_Ou_Erro(p + q));
  if (op == u"-") return De(Numero_Ou_Erro(p - q));
  if (op == u"*") return De(Numero_Ou_Erro(p * q));
  if (op == u"/") return De(q == 0 ? Erro(TErro_Formula::Div0) : Numero_Ou_Erro(p / q));
  // ^
  if (p == 0 && q == 0) return De(Erro(TErro_Formula::Num));
  if (p == 0 && q < 0) return De(Erro(TErro_Formula::Div0));
  if (p < 0 && q != std::floor(q)) return De(Erro(TErro_Formula::Num));
  return De(Numero_Ou_Erro(std::pow(p, q)));
}

namespace {

// The listed formula cells of a workbook evaluation.
class TPasta final : public TCelulas_Pendentes {
 public:
  // Em_Curso marks a cell that is on the stack and has been attempted. A read of it therefore
  // closes a cycle. Na_Fila marks a cell pushed as a dependency but not attempted yet.
  enum class TEstado { Nao_Visitada, Na_Fila, Em_Curso, Feita };

  TPasta(const std::vector<TCelula_Formula> &wCelulas) : celulas(wCelulas) {
    estados.assign(wCelulas.size(), TEstado::Nao_Visitada);
    resultados.resize(wCelulas.size());
    carimbos.assign(wCelulas.size(), 0);
    for (size_t i = 0; i < wCelulas.size(); ++i) {
      const TCelula_Formula &c = wCelulas[i];
      // QHash::insert replaces an existing key, so when two listed cells share a position, the
      // later index is the one found.
      mapa[c.wPlanilha.toCaseFolded()].insert(Chave(c.wLinha, c.wColuna), int(i));
    }
  }

  std::optional<TValor_Formula> Valor(const QString &wPlanilha, int wLinha, int wColuna, bool &wPendente,
                                      bool &wCiclo) override {
    const int i = Indice(wPlanilha, wLinha, wColuna);
    if (i < 0) return std::nullopt;
    switch (estados[size_t(i)]) {
      case TEstado::Feita: {
        const TAvaliacao_Formula &r = resultados[size_t(i)];
        // Propagating the Ciclo state marks every reader of a cycle cell as part of a cycle too.
        if (r.wEstado == TAvaliacao_Formula::TEstado::Ciclo) wCiclo = true;
        if (r.wEstado == TAvaliacao_Formula::TEstado::Ok || r.wEstado == TAvaliacao_Formula::TEstado::Ciclo)
          return r.wValor;
        return std::nullopt;  // its cached value stands
      }
      case TEstado::Em_Curso:
        wCiclo = true;
        return TValor_Formula::Erro(TErro_Formula::Ref);
      default:
        wPendente = true;
        // The stamp is the current attempt number, so a cell read several times in one attempt is
        // requested only once.
        if (carimbos[size_t(i)] != carimbo) {
          carimbos[size_t(i)] = carimbo;
          pedidos.push_back(i);
        }
        return TValor_Formula::Vazio();
    }
  }

  std::optional<QString> Formula(const QString &wPlanilha, int wLinha, int wColuna) override {
    const int i = Indice(wPlanilha, wLinha, wColuna);
    if (i < 0) return std::nullopt;
    return celulas[size_t(i)].wFormula;
  }

  const std::vector<TCelula_Formula> &celulas;
  std::vector<TEstado> estados;
  std::vector<TAvaliacao_Formula> resultados;
  std::vector<int> pedidos;  // listed cells the current attempt read before they were evaluated
  // For each cell, the attempt number in which it was last added to pedidos.
  std::vector<quint32> carimbos;
  quint32 carimbo = 0;

 private:
  QHash<QString, QHash<quint64, int>> mapa;
  QString ultima_planilha;
  const QHash<quint64, int> *ultimo_mapa = nullptr;

  // The row goes in the high 32 bits and the column in the low 32. For example, row 2, column 3
  // gives (2<<32)|3.
  static quint64 Chave(int l, int c) { return (quint64(quint32(l)) << 32) | quint32(c); }

  // The map of the last sheet asked for is kept, so repeated reads of one sheet skip the
  // case-folding and the outer lookup. An unknown sheet points to vazio, so the lookup gives -1.
  // The exact-text comparison only triggers extra lookups for other spellings, and the result is
  // the same.
  int Indice(const QString &wPlanilha, int wLinha, int wColuna) {
    if (!ultimo_mapa || wPlanilha != ultima_planilha) {
      auto it = mapa.constFind(wPlanilha.toCaseFolded());
      ultimo_mapa = it == mapa.constEnd() ? &vazio : &it.value();
      ultima_planilha = wPlanilha;
    }
    return ultimo_mapa->value(Chave(wLinha, wColuna), -1);
  }
  const QHash<quint64, int> vazio;
};

}  // namespace

}  // namespace wb::formula

namespace wb {

using namespace formula;

// These defaults mean no defined names, no formula text and no hidden rows.
std::optional<QString> TAcesso_Celulas::Nome_Definido(const QString &, const QString &) { return std::nullopt; }
QString TAcesso_Celulas::Formula(const QString &, int, int) { return {}; }
bool TAcesso_Celulas::Linha_Oculta(const QString &, int) { return false; }

// A parse error gives the Invalida state with the parser's message. There is no pending source, so
// cell reads go straight to wAcesso.
TAvaliacao_Formula Avaliar_Formula(const QString &wFormula, const QString &wPlanilha, int wLinha, int wColuna,
                                   TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes) {
  const TArvore a = Analisar_Formula(wFormula);
  if (!a.wRaiz) return {TAvaliacao_Formula::TEstado::Invalida, {}, a.wErro};
  return TAvaliador(wAcesso, wOpcoes, wPlanilha, wLinha, wColuna).Avaliar_Raiz(*a.wRaiz);
}

// Depth-first walk with an explicit stack. Example: A1 is "B1+1" and B1 is "2", listed in that
// order. A1 reads B1, which is pending, so B1 is pushed, evaluated and popped. A1 is then retried
// and gives 3. With A1 "B1" and B1 "A1", B1 reads A1 while A1 is Em_Curso, so B1 ends in Ciclo,
// and A1's retry inherits it.
std::vector<TAvaliacao_Formula> Avaliar_Formulas(
    const std::vector<TCelula_Formula> &wCelulas, TAcesso_Celulas &wAcesso, const TOpcoes_Formula &wOpcoes,
    const std::function<void(std::size_t, const TAvaliacao_Formula &)> &wAo_Avaliar) {
  TPasta p(wCelulas);
  std::vector<std::unique_ptr<TNo>> wArvores(wCelulas.size());
  std::vector<int> wPilha;
  // Stores the result, frees the tree and reports it with the cell's index. Once a cell is Feita,
  // later stack entries for it are simply popped.
  auto Concluir = [&](size_t i, TAvaliacao_Formula r) {
    p.resultados[i] = std::move(r);
    p.estados[i] = TPasta::TEstado::Feita;
    wArvores[i].reset();
    if (wAo_Avaliar) wAo_Avaliar(i, p.resultados[i]);
  };
  for (size_t i0 = 0; i0 < wCelulas.size(); ++i0) {
    if (p.estados[i0] != TPasta::TEstado::Nao_Visitada) continue;
    wPilha.push_back(int(i0));
    while (!wPilha.empty()) {
      const size_t i = size_t(wPilha.back());
      if (p.estados[i] == TPasta::TEstado::Feita) {
        wPilha.pop_back();
        continue;
      }
      p.estados[i] = TPasta::TEstado::Em_Curso;
      const TCelula_Formula &c = wCelulas[i];
      // Each formula is parsed once and its tree kept across retries until the cell is done.
      if (!wArvores[i]) {
        TArvore a = Analisar_Formula(c.wFormula);
        if (!a.wRaiz) {
          Concluir(i, {TAvaliacao_Formula::TEstado::Invalida, {}, a.wErro});
          wPilha.pop_back();
          continue;
        }
        wArvores[i] = std::move(a.wRaiz);
      }
      // pedidos is cleared and the stamp is moved on for each attempt, so cells read in an earlier
      // attempt can be requested again.
      p.pedidos.clear();
      ++p.carimbo;
      TAvaliador av(wAcesso, wOpcoes, c.wPlanilha, c.wLinha, c.wColuna, &p);
      TAvaliacao_Formula r = av.Avaliar_Raiz(*wArvores[i]);
      if (av.Pendente() && !p.pedidos.empty()) {
        // Evaluate what it read first, then try it again. The cells pushed now end above it on the stack.
        for (int k : p.pedidos)
          if (p.estados[size_t(k)] != TPasta::TEstado::Em_Curso && p.estados[size_t(k)] != TPasta::TEstado::Feita) {
            p.estados[size_t(k)] = TPasta::TEstado::Na_Fila;
            wPilha.push_back(k);
          }
        continue;
      }
      Concluir(i, std::move(r));
      wPilha.pop_back();
    }
  }
  // The results line up with wCelulas by index.
  return std::move(p.resultados);
}

}  // namespace wb
