/*
 * Replaces the "§" tokens of report texts with an installation's own words. Substituir_Labels
 * scans the text, and Substituto classifies each five-character token as a tax, mark-up, currency
 * or numbered-label token. Rotulo_Numerado, the currency arrays or Forma_Label then pick the word.
 * The words come from a TLabels_Host: the built-in table of Labels_Padrao, overlaid by the rows
 * that Carregar_Labels reads, plus the parameters from Ler_Parametros_Host. TTradutor_Labels ties
 * these together: on the first text that needs them it loads the parameters before the labels, and
 * it records success in the shared login state.
 */
#include "data/kv_Labels.h"

#include <QList>
#include <memory>
#include <optional>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

namespace {

// The scan looks only for this character; a token is this character followed by four more.
const QChar cSecao(0x00A7);  // "§"

// Builds one row from UTF-8 literals, so the accented words of Montar_Padrao reach the QString as
// written; the arguments follow the field order of TNomes_Labels.
TNomes_Labels L(const char *wSingular, const char *wPlural, const char *wGenero, const char *wResumido,
                const char *wAbreviacao) {
  return {QString::fromUtf8(wSingular), QString::fromUtf8(wPlural), QString::fromUtf8(wGenero),
          QString::fromUtf8(wResumido), QString::fromUtf8(wAbreviacao)};
}

// Each entry's position is its label number. The array holds exactly cQtde_Labels entries, so an
// extra entry fails to compile, and a missing one leaves an empty label at the end.
TTabela_Labels Montar_Padrao() {
  return {{
      L("Matéria-prima", "Matérias-primas", "F", "Mat.prima", "MAT."),                      // 0
      L("Setor produtivo", "Setores produtivos", "M", "Setor prod.", "SETR"),               // 1
      L("Prestador de serviços", "Prestadores de serviços", "M", "Prest.serv.", "PRES"),    // 2
      L("Mark-up", "Mark-ups", "M", "Mark-up", "MKUP"),                                     // 3
      L("Plano de contas", "Planos de contas", "M", "Pl.contas", "PLCT"),                   // 4
      L("Grupo/subgrupo", "Grupos/subgrupos", "M", "Grupo/sub.", "GRSB"),                   // 5
      L("Derivação", "Derivações", "F", "Derivação", "DERV"),                               // 6
      L("Moeda / Indexador", "Moedas / Indexadores", "F", "Moeda/Ind.", "MOED"),            // 7
      L("Cliente", "Clientes", "M", "Cliente", "CLI."),                                     // 8
      L("Fornecedor", "Fornecedores", "M", "Fornecedor", "FORN"),                           // 9
      L("Vendedor", "Vendedores", "M", "Vendedor", "VEND"),                                 // 10
      L("Semiacabado", "Semiacabados", "M", "Semiacab.", "SEMI"),                           // 11
      L("Produto", "Produtos", "M", "Produto", "PROD"),                                     // 12
      L("Condição comercial", "Condições comerciais", "F", "Cond.com.", "CCOM"),            // 13
      L("Cotação", "Cotações", "F", "Cotação", "COTA"),                                     // 14
      L("Fórmula", "Fórmulas", "F", "Fórmula", "FORM"),                                     // 15
      L("Lançamento de despesa", "Lançamentos de despesa", "M", "Lanç.desp.", "LDES"),      // 16
      L("Fase de fabricação", "Fases de fabricação", "F", "Fase fabr.", "FASE"),            // 17
      L("Grupo", "Grupos", "M", "Grupo", "GRUP"),                                           // 18
      L("Subgrupo", "Subgrupos", "M", "Subgrupo", "SUBG"),                                  // 19
      L("Comercialização normal", "Comercialização normal", "F", "Com.norm.", "CNOR"),      // 20
      L("Não deve ser vendido", "Não devem ser vendidos", "M", "Não vender", "NVEN"),       // 21
      L("Produção suspensa", "Produção suspensa", "F", "Prod.susp.", "PSUS"),               // 22
      L("Não é mais produzido", "Não são mais produzidos", "M", "Não produz.", "NPRO"),     // 23
      L("Desenvolvimento/estudo", "Desenvolvimentos/estudos", "M", "Desenv.", "DESE"),      // 24
      L("Funcionário", "Funcionários", "M", "Funcionário", "FUNC"),                         // 25
      L("Equipamento", "Equipamentos", "M", "Equipam.", "EQUI"),                            // 26
      L("Mão de obra direta", "Mão de obra direta", "F", "M.O.D.", "MOD"),                  // 27
      L("Máquina e equipamento", "Máquinas e equipamentos", "F", "Máq.equip.", "MAQE"),     // 28
      L("Gasto geral de fabricação", "Gastos gerais de fabricação", "M", "G.G.F.", "GGF"),  // 29
      L("Taxa hora", "Taxas hora", "F", "Taxa hora", "TXHR"),                               // 30
      L("Ordem de fabricação", "Ordens de fabricação", "F", "O.F.", "ORDF"),                // 31
      L("Custo real", "Custos reais", "M", "Custo real", "CusR"),                           // 32
      L("Refugo", "Refugos", "M", "Refugo", "REFG"),                                        // 33
      L("Fabricação", "Fabricações", "F", "Fabricação", "FABR"),                            // 34
      L("Indústria", "Indústrias", "F", "Indústria", "INDU"),                               // 35
      L("Atacado", "Atacados", "M", "Atacado", "ATAC"),                                     // 36
      L("Consumidor", "Consumidores", "M", "Consumidor", "CONS"),                           // 37
      L("Outro", "Outros", "M", "Outro", "OUTR"),                                           // 38
      L("Setup (prep.equipamento)", "Setup (prep.equipamentos)", "M", "Setup", "PREP"),     // 39
      L("Taxa horária", "Taxas horárias", "F", "Taxa hor.", "TXHO"),                        // 40
      L("Fabricado", "Fabricados", "M", "Fabricado", "FABO"),                               // 41
      L("Fabricada", "Fabricadas", "F", "Fabricada", "FABA"),                               // 42
      L("Conta", "Contas", "F", "Conta", "CONT"),                                           // 43
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 44
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 45
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 46
      L("Ativa", "Ativas", "F", "Ativa", "ATIV"),                                           // 47
      L("Suspensa", "Suspensas", "F", "Suspensa", "SUSP"),                                  // 48
      L("Inativa", "Inativas", "F", "Inativa", "INAT"),                                     // 49
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 50
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 51
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 52
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 53
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 54
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 55
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 56
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 57
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 58
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 59
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 60
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 61
      L("Ativo", "Ativos", "M", "Ativo", "ATIV"),                                           // 62
      L("Suspenso", "Suspensos", "M", "Suspenso", "SUSP"),                                  // 63
      L("Inativo", "Inativos", "M", "Inativo", "INAT"),                                     // 64
      L("Transportadora", "Transportadoras", "F", "Transport.", "TRAN"),                    // 65
      L("Ativa", "Ativas", "F", "Ativa", "ATIV"),                                           // 66
      L("Suspensa", "Suspensas", "F", "Suspensa", "SUSP"),                                  // 67
      L("Inativa", "Inativas", "F", "Inativa", "INAT"),                                     // 68
      L("Ativo", "Ativos", "F", "Ativo", "ATIV"),                                           // 69
      L("Suspenso", "Suspensos", "F", "Suspenso", "SUSP"),                                  // 70
      L("Inativo", "Inativos", "F", "Inativo", "INAT"),                                     // 71
      L("Produção (fabricação)", "Produções (fabricação)", "M", "Produção", "PRDC"),        // 72
  }};
}

// The digit at wPosicao of the token, or nullopt when there is none.
std::optional<int> Digito(const QString &wToken, qsizetype wPosicao) {
  // Near the end of the text a token can be shorter than five characters; an out-of-range position
  // gives nullopt instead of reading past it.
  if (wPosicao >= wToken.size()) return std::nullopt;
  const char16_t wCaracter = wToken[wPosicao].unicode();
  if (wCaracter < u'0' || wCaracter > u'9') return std::nullopt;
  return int(wCaracter - u'0');
}

// Tax and mark-up labels numbered from 1 to the array's size; "????" for any other character.
template <std::size_t N>
QString Rotulo_Numerado(const std::array<QString, N> &wRotulos, const QString &wToken) {
  const std::optional<int> wDigito = Digito(wToken, 3);
  if (!wDigito || *wDigito < 1 || *wDigito > int(N)) return QStringLiteral("????");
  return wRotulos[*wDigito - 1];
}

// The replacement of a label token by its fifth character.
QString Forma_Label(const TNomes_Labels &wLabel, QChar wForma) {
  // Only the exact text "M" is masculine; "m", blank or anything else takes the feminine forms.
  const bool wMasculino = wLabel.AGenero == QLatin1String("M");
  auto G = [wMasculino](const char *wM, const char *wF) { return QString::fromUtf8(wMasculino ? wM : wF); };
  // Letters that name a field give it as stored or lower-cased; the rest give gendered articles
  // and possessives. For label 8 (Cliente, "M") "x" gives "os" and "Z" "Aos"; for label 15
  // (Fórmula, "F") they give "as" and "Às".
  switch (wForma.unicode()) {
    case 'S':
      return wLabel.ASingular;
    case 's':
      return wLabel.ASingular.toLower();
    case 'P':
      return wLabel.APlural;
    case 'p':
      return wLabel.APlural.toLower();
    case 'R':
      return wLabel.AResumido;
    case 'r':
      return wLabel.AResumido.toLower();
    case 'A':
      return wLabel.AAbreviacao;
    case 'a':
      return wLabel.AAbreviacao.toLower();
    case 'E':
    case 'e':
      return G("e", "a");
    case 'G':
      return G("O", "A");
    case 'g':
      return G("o", "a");
    case 'O':
      return G("AO", "A");
    case 'o':
      return G("ao", "a");
    case 'K':
    case 'k':
      return G("seu", "sua");
    case 'L':
    case 'l':
      return G("seus", "suas");
    case 'N':
    case 'n':
      return G("ns", "mas");
    case 'U':
    case 'u':
      return G("um", "uma");
    case 'X':
      return G("Os", "As");
    case 'x':
      return G("os", "as");
    case 'Z':
      return G("Aos", "Às");
    case 'z':
      return G("aos", "às");
    default:
      // An unknown fifth character still counts as a replacement, so the scan goes on past it.
      return QStringLiteral("?????");
  }
}

// The replacement of one token; nullopt when the token stops the scan.
std::optional<QString> Substituto(const QString &wToken, const TLabels_Host &wLabels) {
  // The second and third characters name the class. Tax, mark-up and currency classes are tested
  // before the length check, so they are replaced even in a token cut short by the end of the
  // text.
  const QString wClasse = wToken.mid(1, 2);
  const TParametros_Host &wP = wLabels.wParametros;
  if (wClasse == QLatin1String("IE")) return Rotulo_Numerado(wP.wIMP_ENTRADA, wToken);
  if (wClasse == QLatin1String("IS")) return Rotulo_Numerado(wP.wIMP_SAIDA, wToken);
  if (wClasse == QLatin1String("IM")) return Rotulo_Numerado(wP.wIMP_MK, wToken);
  if (wClasse == QLatin1String("SM")) return wP.wSIMBOLO[Digito(wToken, 3).value_or(0)];
  if (wClasse == QLatin1String("NM")) return wP.wMOEDA[Digito(wToken, 3).value_or(0)];
  if (wToken.size() < 5) return std::nullopt;
  bool wOk = false;
  // Characters two to four are the decimal label number: "§012P" is label 12 in its plural form.
  const int wNumero = wToken.mid(1, 3).toInt(&wOk, 10);
  if (!wOk || wNumero < 0 || wNumero >= cQtde_Labels) return std::nullopt;
  return Forma_Label(wLabels.wNomes_Labels[wNumero], wToken[4]);
}

}  // namespace

// The table is built on the first call and kept in a function-local static, which C++ initializes
// once even with concurrent callers.
const TTabela_Labels &Labels_Padrao() {
  static const TTabela_Labels wPadrao = Montar_Padrao();
  return wPadrao;
}

QString Substituir_Labels(const QString &wTexto, const TLabels_Host &wLabels) {
  // wInserido marks the characters put in by a replacement: they are never scanned again.
  QString wResultado = wTexto;
  // Stays index-for-index with wResultado, because each rebuild below appends exactly one flag for
  // each character it appends.
  QList<bool> wInserido(wResultado.size(), false);
  auto Proximo_Token = [&](qsizetype wDe) {
    for (qsizetype i = wDe; i < wResultado.size(); ++i)
      if (wResultado[i] == cSecao && !wInserido[i]) return i;
    return qsizetype(-1);
  };
  // Restarting at wPosicao is enough. Each earlier original "§" has already been replaced, and the
  // words now at wPosicao are flagged. After an empty replacement, the character that follows is
  // examined.
  for (qsizetype wPosicao = Proximo_Token(0); wPosicao >= 0; wPosicao = Proximo_Token(wPosicao)) {
    const QString wToken = wResultado.mid(wPosicao, 5);
    const std::optional<QString> wNovo = Substituto(wToken, wLabels);
    if (!wNovo) break;
    // Every occurrence of the token, in one pass (the first one is at wPosicao).
    QString wTrocado = wResultado.left(wPosicao);
    QList<bool> wMarcas = wInserido.mid(0, wPosicao);
    qsizetype i = wPosicao;
    while (i < wResultado.size()) {
      // Example with the default table: in "A §012S e §012S" both tokens become "Produto" in this
      // one pass, and the next search finds no original "§".
      if (!wInserido[i] && QStringView(wResultado).mid(i).startsWith(wToken)) {
        wTrocado += *wNovo;
        // Flagging the inserted words keeps a "§" inside a host label from being read as a token.
        wMarcas.append(QList<bool>(wNovo->size(), true));
        i += wToken.size();
      } else {
        wTrocado += wResultado[i];
        wMarcas.append(wInserido[i]);
        ++i;
      }
    }
    wResultado = wTrocado;
    wInserido = wMarcas;
  }
  return wResultado;
}

QString Simbolo_Moeda(const QString &wSimbolo) { return wSimbolo.trimmed().isEmpty() ? QStringLiteral("$") : wSimbolo; }

QChar Primeiro_Caracter(const QString &wTexto, QChar wPadrao, bool wMaiuscula) {
  if (wTexto.isEmpty()) return wPadrao;
  return wMaiuscula ? wTexto[0].toUpper() : wTexto[0];
}

TParametros_Host Ler_Parametros_Host(TConexao &wConexao, const QString &wSchema) {
  // The host's statement reads its first row; it is sent without "TOP 1", which only some of the
  // database systems behind the remote server understand.
  const std::unique_ptr<TConsulta> c = wConexao.Nova_Consulta();
  c->Definir_SQL(
      {QStringLiteral("SELECT PrIMP_ENTRADA1, PrIMP_ENTRADA2, PrIMP_ENTRADA3, PrIMP_ENTRADA4, "
                      "PrIMP_ENTRADA5, PrIMP_MK1, PrIMP_MK2, PrIMP_MK3, PrIMP_MK4,"),
       QStringLiteral("PrIMP_MK5, PrIMP_MK6, PrIMP_MK7, PrIMP_MK8, PrIMP_MK9, PrIMP_SAIDA1, PrIMP_SAIDA2, "
                      "PrIMP_SAIDA3, PrMOEDA0, PrMOEDA1, PrMOEDA2, PrMOEDA3,"),
       QStringLiteral("PrMOEDA4, PrMOEDA5, PrMOEDA6, PrMOEDA7, PrMOEDA8, PrMOEDA9, PrSIMBOLO0, PrSIMBOLO1, "
                      "PrSIMBOLO2, PrSIMBOLO3, PrSIMBOLO4, PrSIMBOLO5,"),
       QStringLiteral("PrSIMBOLO6, prSIMBOLO7, prSIMBOLO8, prSIMBOLO9 FROM ") + wSchema + QStringLiteral(".CRV0000A")});
  c->Abrir();
  TParametros_Host p;
  // When the table has no row, each column reads as empty, so each symbol becomes "$". Proximo is
  // never called, so later rows are ignored.
  auto Coluna = [&](const QString &wNome) { return c->Eof() ? QString() : c->Como_Texto(wNome); };
  // One-based column suffixes map to zero-based slots: PrIMP_ENTRADA1 goes to wIMP_ENTRADA[0].
  // Currency columns start at 0 and map straight across.
  for (int i = 0; i < 5; ++i) p.wIMP_ENTRADA[i] = Coluna(QStringLiteral("PrIMP_ENTRADA%1").arg(i + 1));
  for (int i = 0; i < 3; ++i) p.wIMP_SAIDA[i] = Coluna(QStringLiteral("PrIMP_SAIDA%1").arg(i + 1));
  for (int i = 0; i < 9; ++i) p.wIMP_MK[i] = Coluna(QStringLiteral("PrIMP_MK%1").arg(i + 1));
  for (int i = 0; i < 10; ++i) {
    p.wMOEDA[i] = Coluna(QStringLiteral("prMOEDA%1").arg(i));
    p.wSIMBOLO[i] = Simbolo_Moeda(Coluna(QStringLiteral("prSIMBOLO%1").arg(i)));
  }
  c->Fechar();
  return p;
}

TTabela_Labels Carregar_Labels(bool wDo_Host, TConexao *wConexao, const QString &wSchema) {
  // Starting from a copy of the defaults keeps the built-in words for any number the host table
  // lacks.
  TTabela_Labels wLabels = Labels_Padrao();
  // wConexao is dereferenced only past this test.
  if (!wDo_Host || !wConexao) return wLabels;
  try {
    const std::unique_ptr<TConsulta> c = wConexao->Nova_Consulta();
    c->Definir_SQL({QStringLiteral("SELECT prNUMERO, prSINGULAR, prPLURAL, prGENERO, prRESUMIDO, prABREVIACAO FROM ") +
                    wSchema + QStringLiteral(".CRV0000C ORDER BY prNUMERO")});
    c->Abrir();
    for (; !c->Eof(); c->Proximo()) {
      const int n = c->Como_Inteiro(QStringLiteral("prNUMERO"));
      // An out-of-range number skips its row without ending the loop. When two rows share a
      // number, the later one overwrites the slot.
      if (n < 0 || n >= cQtde_Labels) continue;
      // All five fields are replaced together, so an empty column clears that word instead of
      // keeping the default.
      wLabels[n] = {c->Como_Texto(QStringLiteral("prSINGULAR")), c->Como_Texto(QStringLiteral("prPLURAL")),
                    c->Como_Texto(QStringLiteral("prGENERO")), c->Como_Texto(QStringLiteral("prRESUMIDO")),
                    c->Como_Texto(QStringLiteral("prABREVIACAO"))};
    }
    c->Fechar();
  } catch (const std::exception &) {
    // The defaults and the rows read so far stay.
  }
  return wLabels;
}

QString TTradutor_Labels::Traduzir_Labels(const QString &wTexto) {
  if (!wEstado_.wModo_Corvantine || !wTexto.contains(cSecao)) return wTexto;
  if (!wEstado_.wLabels_Carregados) {
    try {
      // On failure wLabels_Carregados stays false, so the next text retries the whole load.
      wLabels_.wParametros = Ler_Parametros_Host(wConexao_, wEstado_.wSchema);
    } catch (const std::exception &) {
      return wTexto;
    }
    // Carregar_Labels catches its own errors, so once the parameters are read the flag is set even
    // if the rows failed; the defaults or partial rows then stay for the run.
    wLabels_.wNomes_Labels = Carregar_Labels(true, &wConexao_, wEstado_.wSchema);
    wEstado_.wLabels_Carregados = true;
  }
  return Substituir_Labels(wTexto, wLabels_);
}
