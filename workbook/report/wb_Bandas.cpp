/*
 * Finds repeating bands of rows or columns in a report template from defined names, arranges them
 * as a containment tree, and expands the tree into the output positions written for each record.
 * Descobrir_Bandas builds the TLayout with band 0 spanning the whole sheet and instance 0 as its
 * root; Cruzar_Bandas may then turn top-level leaf bands into crossed ones against the other
 * direction's layout. Expandir walks the tree through Emitir, creating one instance per band and
 * record and numbering output positions in order; Mapear and Registro then answer questions about
 * a given instance. Records of detail and crossed bands are looked up by a key built from shared
 * field values.
 */
#include "workbook/report/wb_Bandas.h"

#include <QRegularExpression>
#include <algorithm>

namespace wb {

namespace {

// Row bands are named two underscores, a table name, two underscores, and an optional X,
// case-insensitive; capture 1 is the table name and a non-empty capture 2 asks for a spare line
// after the band. Compiled once through the static.
const QRegularExpression &Padrao_Linhas() {
  static const QRegularExpression r(QStringLiteral("^__(.+)__(X?)$"), QRegularExpression::CaseInsensitiveOption);
  return r;
}
const QRegularExpression &Padrao_Colunas() {
  static const QRegularExpression r(QStringLiteral("^II_(.+)_II(X?)$"), QRegularExpression::CaseInsensitiveOption);
  return r;
}

// True when a cell of the rows (columns) wIni..wFim of the sheet holds a tag of table wTabela.
bool Tem_Marca_Da_Tabela(const TPlanilha &p, uint32_t wIni, uint32_t wFim, bool wLinhas, const QString &wTabela) {
  const QString wPrefixo = QStringLiteral("<#") + wTabela + u'.';
  for (const TLinha &l : p.Linhas()) {
    if (wLinhas && (l.wNumero < wIni || l.wNumero > wFim)) continue;
    for (const TCelula &c : l.wCelulas) {
      if (!wLinhas && (c.wColuna < wIni || c.wColuna > wFim)) continue;
      if (c.wTipo == TTipo_Celula::Texto && p.Texto(c).contains(wPrefixo, Qt::CaseInsensitive)) return true;
    }
  }
  return false;
}

// Each value contributes its type number, a colon, its text and a 0x1F separator; booleans take
// the number type's tag and date-times use ISO text with milliseconds.
QString Chave(const std::vector<TValor_Relatorio> &v) {
  QString k;
  for (const TValor_Relatorio &x : v) {
    k += QString::number(int(x.wTipo == TValor_Relatorio::TTipo::Booleano ? TValor_Relatorio::TTipo::Numero : x.wTipo));
    k += u':';
    k += x.wTipo == TValor_Relatorio::TTipo::Data_Hora ? x.wData_Hora.toString(Qt::ISODateWithMs) : x.Como_Texto();
    k += QChar(0x1F);
  }
  return k;
}

}  // namespace

// True when the name matches either the row or the column pattern.
bool E_Nome_De_Banda(const QString &wNome) {
  return Padrao_Linhas().match(wNome).hasMatch() || Padrao_Colunas().match(wNome).hasMatch();
}

// Each defined name that matches, is global or scoped to this sheet, and names a table the
// resolver knows must be a single area of whole rows (or columns). Each failed check returns an
// error message and no layout.
TResultado<TLayout> Descobrir_Bandas(const TPasta_Trabalho &wPasta, int wPlanilha, bool wLinhas,
                                     const TResolvedor_Marcas &wResolvedor) {
  using R = TResultado<TLayout>;
  const TPlanilha &p = wPasta.Planilha(wPlanilha);
  const uint32_t wLimite = wLinhas ? cLimite_Linhas : cLimite_Colunas;
  TLayout L;
  TBanda wRaiz;
  wRaiz.wIni = 1;
  wRaiz.wFim = wLimite;
  L.wBandas.push_back(wRaiz);
  for (const TNome_Definido &n : wPasta.Nomes()) {
    if (n.wPlanilha >= 0 && n.wPlanilha != wPlanilha) continue;
    auto m = (wLinhas ? Padrao_Linhas() : Padrao_Colunas()).match(n.wNome);
    if (!m.hasMatch()) continue;
    int t = wResolvedor.Indice_Tabela(m.captured(1));
    if (t < 0) continue;  // a band of a table that the run does not have
    auto a = Ler_Lista_Areas(n.wTexto);
    if (!a || a->size() != 1 || (wLinhas ? !(*a)[0].wArea.Linhas_Inteiras() : !(*a)[0].wArea.Colunas_Inteiras()))
      return R::Falha(QStringLiteral("A banda %1 deve cobrir %2 inteiras (=%3).")
                          .arg(n.wNome, wLinhas ? QStringLiteral("linhas") : QStringLiteral("colunas"), n.wTexto));
    const TArea_Planilha &ap = (*a)[0];
    // An area naming another sheet is skipped; an unsheeted area of a sheet-scoped name applies to
    // this sheet as is.
    if (!ap.wPlanilha.isEmpty()) {
      if (ap.wPlanilha.compare(p.wNome, Qt::CaseInsensitive) != 0) continue;
    } else if (n.wPlanilha < 0) {
      // Without a sheet: every sheet whose band rows hold tags of the table.
      const uint32_t i = wLinhas ? ap.wArea.wLinha1 : ap.wArea.wColuna1,
                     f = wLinhas ? ap.wArea.wLinha2 : ap.wArea.wColuna2;
      if (!Tem_Marca_Da_Tabela(p, i, f, wLinhas, wResolvedor.Tabelas()[size_t(t)].wNome)) continue;
    }
    TBanda b;
    b.wNome = n.wNome;
    b.wTabela = t;
    b.wIni = wLinhas ? ap.wArea.wLinha1 : ap.wArea.wColuna1;
    b.wFim = wLinhas ? ap.wArea.wLinha2 : ap.wArea.wColuna2;
    b.wX = !m.captured(2).isEmpty();
    // A band with X needs its spare line inside the sheet, so a band ending at the limit fails.
    if (b.wX && b.wFim >= wLimite)
      return R::Falha(QStringLiteral("A banda %1 não tem espaço para a linha extra.").arg(n.wNome));
    L.wBandas.push_back(std::move(b));
  }
  // Tree by containment: each band's parent is the smallest band that contains it.
  std::vector<TBanda> &v = L.wBandas;
  // Sorted by start, the longer band first on equal starts, so a band always comes after every
  // band that contains it; the root stays at index 0.
  std::sort(v.begin() + 1, v.end(),
            [](const TBanda &a, const TBanda &b) { return a.wIni != b.wIni ? a.wIni < b.wIni : a.wFim > b.wFim; });
  for (size_t i = 1; i < v.size(); ++i) {
    int wPai = 0;
    for (size_t j = 1; j < i; ++j) {
      const TBanda &o = v[j];
      if (o.wIni == v[i].wIni && o.wFim == v[i].wFim)
        return R::Falha(QStringLiteral("As bandas %1 e %2 cobrem o mesmo intervalo.").arg(o.wNome, v[i].wNome));
      // Each earlier band either has the same range (error), contains this one (a parent
      // candidate), or must end before it starts. Example: 1..10, 3..5, 4..8: 4..8 lies in 1..10
      // but not in 3..5, and 4 <= 5, so it overlaps.
      if (o.wIni <= v[i].wIni && v[i].wFim <= o.wFim) {
        wPai = int(j);  // the last containing one in this order is the smallest
      } else if (v[i].wIni <= o.wFim) {
        return R::Falha(QStringLiteral("As bandas %1 e %2 se sobrepõem.").arg(o.wNome, v[i].wNome));
      }
    }
    v[i].wPai = wPai;
    // Children are appended in sorted order, so each wFilhos list runs by start; Emitir, Segmento
    // and Mapear rely on that order.
    v[size_t(wPai)].wFilhos.push_back(int(i));
  }
  // A spare row must be a plain row of the block that holds the band.
  for (size_t i = 1; i < v.size(); ++i) {
    if (!v[i].wX) continue;
    const TBanda &pai = v[size_t(v[i].wPai)];
    // The spare is the line after the band; it must lie inside the parent and in none of the
    // parent's children.
    const uint32_t wReserva = v[i].wFim + 1;
    bool wLivre = wReserva <= pai.wFim;
    for (int f : pai.wFilhos)
      if (v[size_t(f)].wIni <= wReserva && wReserva <= v[size_t(f)].wFim) wLivre = false;
    if (!wLivre)
      return R::Falha(QStringLiteral("A banda %1 precisa de uma %2 extra livre logo depois dela.")
                          .arg(v[i].wNome, wLinhas ? QStringLiteral("linha") : QStringLiteral("coluna")));
  }
  // Detail bands: fields shared with the outer band's table.
  for (size_t i = 1; i < v.size(); ++i) {
    // Only bands nested below another band get shared fields: pairs of the parent table's field
    // index and this table's field index, for each field name both tables have.
    if (v[i].wPai <= 0) continue;
    const TFonte_Registros *e = wResolvedor.Tabelas()[size_t(v[size_t(v[i].wPai)].wTabela)].wFonte;
    const TFonte_Registros *d = wResolvedor.Tabelas()[size_t(v[i].wTabela)].wFonte;
    for (int c = 0; c < d->Quantidade_Campos(); ++c) {
      int k = e->Indice_Campo(d->Nome_Campo(c));
      if (k >= 0) v[i].wComuns.emplace_back(k, c);
    }
  }
  // Instance 0 is the root, default-constructed.
  TInstancia wRaiz_Inst;
  L.wInstancias.push_back(wRaiz_Inst);
  return R::Sucesso(std::move(L));
}

// Records of band wBanda under parent instance wPai. A crossed band yields copy numbers
// 0..wCopias-1; a band without shared fields yields every record; otherwise the records whose
// shared values equal the parent record's. The index is built on the first call and kept in the
// band; no match gives an empty list.
std::vector<qsizetype> TLayout::Registros(int wBanda, int32_t wPai, const TResolvedor_Marcas &wResolvedor) {
  TBanda &b = wBandas[size_t(wBanda)];
  const TFonte_Registros *f = wResolvedor.Tabelas()[size_t(b.wTabela)].wFonte;
  const qsizetype n = f->Quantidade_Registros();
  std::vector<qsizetype> r;
  if (b.wCruzada >= 0) {  // copy numbers: the crossed record picks its own records per copy
    for (qsizetype i = 0; i < b.wCopias; ++i) r.push_back(i);
    return r;
  }
  if (b.wComuns.empty()) {
    r.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) r[size_t(i)] = i;
    return r;
  }
  const TInstancia &pi = wInstancias[size_t(wPai)];
  const TFonte_Registros *e = wResolvedor.Tabelas()[size_t(wBandas[size_t(pi.wBanda)].wTabela)].wFonte;
  if (b.wIndice.empty()) {
    for (qsizetype i = 0; i < n; ++i) {
      std::vector<TValor_Relatorio> k;
      for (auto [c_e, c_d] : b.wComuns) k.push_back(f->Valor(i, c_d));
      b.wIndice[Chave(k)].push_back(i);
    }
  }
  std::vector<TValor_Relatorio> k;
  for (auto [c_e, c_d] : b.wComuns) k.push_back(e->Valor(pi.wRegistro, c_e));
  auto it = b.wIndice.find(Chave(k));
  return it == b.wIndice.end() ? r : it->second;
}

// Resets the output counter to 1, the overflow flag and the nested lists, then emits from the
// root. wUltima is the last template line to copy; no result when output would pass the root's
// end.
std::optional<std::vector<TEmissao>> TLayout::Expandir(const TResolvedor_Marcas &wResolvedor, uint32_t wUltima) {
  std::vector<TEmissao> v;
  wProxima = 1;
  wExcedeu = false;
  wAninhadas.clear();
  Emitir(0, wUltima, wResolvedor, v);
  if (wExcedeu) return std::nullopt;
  return v;
}

// Splits the instance's band into plain segments around its children; each segment is written in
// order, then one instance per record of the next child, each emitted recursively. Segment and
// child starts are saved for Mapear.
void TLayout::Emitir(int32_t wInst, uint32_t wUltima, const TResolvedor_Marcas &wResolvedor, std::vector<TEmissao> &v) {
  const int wB = wInstancias[size_t(wInst)].wBanda;
  const TBanda &b = wBandas[size_t(wB)];
  const size_t m = b.wFilhos.size();
  TInstancia_Aninhada *A = nullptr;
  if (m > 0) {
    wInstancias[size_t(wInst)].wAninhada = int32_t(wAninhadas.size());
    A = &wAninhadas.emplace_back();  // a deque: stays in place while more are added
    A->wSegmentos.assign(m, 0);
    A->wInicios.assign(m, 0);
    A->wFilhos.assign(m, {});
  }
  for (size_t s = 0; s <= m; ++s) {
    // A band 1..20 with children 4..6 and 10..12 has segments 1..3, 7..9 and 13..20.
    uint32_t wIni = s == 0 ? b.wIni : wBandas[size_t(b.wFilhos[s - 1])].wFim + 1;
    uint32_t wFim = s == m ? b.wFim : wBandas[size_t(b.wFilhos[s])].wIni - 1;
    // The root's last segment runs to wUltima instead of the sheet limit, but may be empty: after
    // 13, wUltima 30 gives 13..30, wUltima 5 gives 13..12.
    if (wB == 0 && s == m) wFim = std::max(wUltima, wIni > 0 ? wIni - 1 : 0);
    // A segment after an X band starts with its spare line, which is skipped.
    bool wReserva = s > 0 && wBandas[size_t(b.wFilhos[s - 1])].wX;
    if (s == 0)
      wInstancias[size_t(wInst)].wInicio = wProxima;
    else
      A->wSegmentos[s - 1] = wProxima;
    // The t >= wIni test ends the loop if t wraps at the largest uint32 value.
    for (uint32_t t = wIni; t <= wFim && t >= wIni; ++t) {
      if (wReserva && t == wIni) continue;  // the spare row is written nowhere
      // Passing the root's end aborts the whole expansion.
      if (wProxima > wBandas[0].wFim) {
        wExcedeu = true;
        return;
      }
      v.push_back(TEmissao{t, wProxima++, wInst});
    }
    if (s == m) break;
    const int c = b.wFilhos[s];
    // Saved even when the child has no records, so Mapear can still place its start and end.
    A->wInicios[s] = wProxima;
    for (qsizetype r : Registros(c, wInst, wResolvedor)) {
      TInstancia j;
      j.wBanda = c;
      j.wPai = wInst;
      j.wRegistro = r;
      wInstancias.push_back(std::move(j));
      const uint32_t k = uint32_t(wInstancias.size() - 1);
      A->wFilhos[s].push_back(k);
      Emitir(int32_t(k), wUltima, wResolvedor, v);
      if (wExcedeu) return;
    }
  }
}

// Gives the plain segment of the band that a position falls in: the number of children ending
// before it, and where that segment starts. In the band 1..20 with children 4..6 and 10..12,
// position 15 gives index 2, start 13.
void TLayout::Segmento(int wBanda, uint32_t wPos, size_t &wIndice, uint32_t &wIni) const {
  const TBanda &b = wBandas[size_t(wBanda)];
  wIndice = 0;
  wIni = b.wIni;
  for (size_t s = 0; s < b.wFilhos.size(); ++s) {
    const TBanda &c = wBandas[size_t(b.wFilhos[s])];
    if (wPos > c.wFim) {
      wIndice = s + 1;
      wIni = c.wFim + 1;
    }
  }
}

// Descends from the root: at each level it finds the child band holding the position and follows
// the formula's own instance of it when that is a child of the current instance, otherwise the
// first record's instance (the last one for Fim). The output position is then the segment's start
// plus the offset inside the template segment.
std::optional<uint32_t> TLayout::Mapear(uint32_t wPos, int32_t wInst_Formula, TPapel wPapel) const {
  // Instances of the formula's chain, by band.
  std::vector<int32_t> wCadeia(wBandas.size(), -1);
  // One entry per band: the formula's instance or ancestor in that band, -1 elsewhere.
  for (int32_t i = wInst_Formula; i >= 0; i = wInstancias[size_t(i)].wPai)
    wCadeia[size_t(wInstancias[size_t(i)].wBanda)] = i;
  int32_t wAtual = 0;
  for (;;) {
    const TInstancia &I = wInstancias[size_t(wAtual)];
    const TBanda &b = wBandas[size_t(I.wBanda)];
    int wFilho = -1;
    size_t s = 0;
    for (; s < b.wFilhos.size(); ++s) {
      const TBanda &c = wBandas[size_t(b.wFilhos[s])];
      if (c.wIni <= wPos && wPos <= c.wFim) {
        wFilho = b.wFilhos[s];
        break;
      }
    }
    if (wFilho < 0) break;
    const int32_t k = wCadeia[size_t(wFilho)];
    if (k >= 0 && wInstancias[size_t(k)].wPai == wAtual) {
      wAtual = k;
      continue;
    }
    const TInstancia_Aninhada &A = wAninhadas[size_t(I.wAninhada)];
    const std::vector<uint32_t> &l = A.wFilhos[s];
    // With no records, a cell maps to nothing, Inicio to where the child would have started, Fim
    // to the position before that (nothing at 1).
    if (l.empty()) {  // a band without records: nothing there
      if (wPapel == TPapel::Celula) return std::nullopt;
      uint32_t wDepois = A.wInicios[s];
      if (wPapel == TPapel::Inicio) return wDepois;
      return wDepois > 1 ? std::optional<uint32_t>(wDepois - 1) : std::nullopt;
    }
    wAtual = int32_t(wPapel == TPapel::Fim ? l.back() : l.front());
  }
  const TInstancia &I = wInstancias[size_t(wAtual)];
  size_t s;
  uint32_t wIni;
  Segmento(I.wBanda, wPos, s, wIni);
  const TBanda &b = wBandas[size_t(I.wBanda)];
  const bool wReserva = s > 0 && wBandas[size_t(b.wFilhos[s - 1])].wX;
  const uint32_t wSegmento = Inicio_Segmento(I, s);
  // 64-bit so the sum cannot wrap before the range check.
  uint64_t o = wSegmento + uint64_t(wPos - wIni);
  // The spare line itself maps like an empty band; later lines of the segment move up one because
  // the spare is never written.
  if (wReserva) {
    if (wPos == wIni) {
      if (wPapel == TPapel::Celula) return std::nullopt;
      if (wPapel == TPapel::Inicio) return wSegmento;
      return wSegmento > 1 ? std::optional<uint32_t>(wSegmento - 1) : std::nullopt;
    }
    --o;
  }
  const uint32_t wLimite = wBandas[0].wFim;
  // Positions outside 1..root end map to nothing.
  if (o < 1 || o > wLimite) return std::nullopt;
  return uint32_t(o);
}

// For each top-level leaf band, picks the smallest band of the other layout with another table
// whose fields share names with this band's table, and whose crossing rectangle holds a literal
// tag of this band's table. The band then becomes crossed: its records are indexed by the shared
// values and wCopias set.
void Cruzar_Bandas(TLayout &wEste, const TLayout &wOutro, const TPlanilha &p, bool wEste_Linhas,
                   const TResolvedor_Marcas &r) {
  for (size_t i = 1; i < wEste.wBandas.size(); ++i) {
    TBanda &b = wEste.wBandas[i];
    if (b.wPai != 0 || !b.wFilhos.empty()) continue;
    const TFonte_Registros *f = r.Tabelas()[size_t(b.wTabela)].wFonte;
    const QString wPrefixo = QStringLiteral("<#") + r.Tabelas()[size_t(b.wTabela)].wNome + u'.';
    const TBanda *wMenor = nullptr;  // the smallest band crossed
    std::vector<std::pair<int, int>> wComuns;
    for (size_t j = 1; j < wOutro.wBandas.size(); ++j) {
      const TBanda &o = wOutro.wBandas[j];
      if (o.wTabela == b.wTabela || o.wCruzada == b.wTabela) continue;
      // Only a strictly smaller candidate replaces the current one, so ties keep the first found.
      if (wMenor && wMenor->wFim - wMenor->wIni <= o.wFim - o.wIni) continue;
      const TFonte_Registros *e = r.Tabelas()[size_t(o.wTabela)].wFonte;
      std::vector<std::pair<int, int>> c;
      for (int k = 0; k < f->Quantidade_Campos(); ++k)
        if (int x = e->Indice_Campo(f->Nome_Campo(k)); x >= 0) c.emplace_back(x, k);
      if (c.empty()) continue;
      bool wMarca = false;  // a tag of the band's table in the crossing
      // The crossing is this band's rows by the other's columns, or the reverse for column bands.
      const uint32_t l1 = wEste_Linhas ? b.wIni : o.wIni, l2 = wEste_Linhas ? b.wFim : o.wFim;
      const uint32_t c1 = wEste_Linhas ? o.wIni : b.wIni, c2 = wEste_Linhas ? o.wFim : b.wFim;
      for (const TLinha &l : p.Linhas()) {
        if (l.wNumero < l1 || l.wNumero > l2) continue;
        // Only text cells without a formula count as tags.
        for (const TCelula &k : l.wCelulas)
          if (k.wColuna >= c1 && k.wColuna <= c2 && k.wTipo == TTipo_Celula::Texto && k.wFormula < 0 &&
              p.Texto(k).contains(wPrefixo, Qt::CaseInsensitive))
            wMarca = true;
      }
      if (!wMarca) continue;
      wMenor = &o;
      wComuns = std::move(c);
    }
    if (!wMenor) continue;
    const TFonte_Registros *e = r.Tabelas()[size_t(wMenor->wTabela)].wFonte;
    b.wCruzada = wMenor->wTabela;
    b.wComuns = std::move(wComuns);
    b.wIndice.clear();
    for (qsizetype k = 0; k < f->Quantidade_Registros(); ++k) {
      std::vector<TValor_Relatorio> v;
      for (auto [c_e, c_d] : b.wComuns) v.push_back(f->Valor(k, c_d));
      b.wIndice[Chave(v)].push_back(k);
    }
    b.wCopias = 0;
    for (qsizetype k = 0; k < e->Quantidade_Registros(); ++k) {
      std::vector<TValor_Relatorio> v;
      for (auto [c_e, c_d] : b.wComuns) v.push_back(e->Valor(k, c_e));
      auto it = b.wIndice.find(Chave(v));
      // wCopias is the largest group of this table's records matching one record of the other
      // table: keys A and B with three and one matches give 3.
      if (it != b.wIndice.end()) b.wCopias = std::max(b.wCopias, qsizetype(it->second.size()));
    }
  }
}

// The first band of the table that is crossed, or null.
const TBanda *TLayout::Banda_Cruzada(int wTabela) const {
  for (const TBanda &b : wBandas)
    if (b.wTabela == wTabela && b.wCruzada >= 0) return &b;
  return nullptr;
}

// With wOutro below 0 the copy number is the record itself when below the record count. Otherwise
// the copy indexes the records matching the other table's record wOutro; -1 when there are fewer.
qsizetype TLayout::Registro_Cruzado(const TBanda &b, qsizetype wCopia, qsizetype wOutro,
                                    const TResolvedor_Marcas &r) const {
  if (wOutro < 0) return wCopia < r.Tabelas()[size_t(b.wTabela)].wFonte->Quantidade_Registros() ? wCopia : -1;
  const TFonte_Registros *e = r.Tabelas()[size_t(b.wCruzada)].wFonte;
  std::vector<TValor_Relatorio> v;
  for (auto [c_e, c_d] : b.wComuns) v.push_back(e->Valor(wOutro, c_e));
  auto it = b.wIndice.find(Chave(v));
  if (it == b.wIndice.end() || wCopia >= qsizetype(it->second.size())) return -1;
  return it->second[size_t(wCopia)];
}

// Walks from the instance up to, but not including, the root and returns the record of the nearest
// instance whose band belongs to the table; -1 when none does.
qsizetype TLayout::Registro(int32_t wInst, int wTabela) const {
  for (int32_t i = wInst; i > 0; i = wInstancias[size_t(i)].wPai)
    if (wBandas[size_t(wInstancias[size_t(i)].wBanda)].wTabela == wTabela) return wInstancias[size_t(i)].wRegistro;
  return -1;
}

}  // namespace wb
