/*
 * Checks and normalises the editor's parameter rows and query tabs, and holds the small text rules
 * of its fields and files. Validar_Parametros trims and filters each row in place, then hands it
 * to Conferir_Parametro together with the keys built from earlier rows, so the duplicate checks
 * depend on row order. The date checks use Data_Escrita_Impossivel and the unshown readers of
 * limits. TAbas_Consultas keeps one id per tab in tab order, drawing ids from a counter that only
 * grows. The remaining functions are independent string helpers.
 */
#include "reports/kv_Definicao_Regras.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "definicao/kv_Parametros_Valores.h"
#include "formatos/kv_Texto.h"
#include "telas/kv_Digitar_Data.h"

namespace {

// The message shared by every limit check whose minimum is not below its maximum.
QString Maximo_Menor(const QString &wNome) {
  return QStringLiteral("O valor máximo do parâmetro \"") + wNome +
         QStringLiteral("\" deve ser maior que o valor mínimo");
}

// Three groups of digits split by the date separator (or "/", "-", "."), with a year of four digits
// first or last, that name no day of the calendar: "2026/02/31", "31/02/2026".
bool Data_Escrita_Impossivel(const QString &wTexto, const TRegional &wRegional) {
  // Each group allows up to four digits so both year-first and year-last forms match; which group
  // is the year is decided below by length.
  static const QRegularExpression wPartes(QStringLiteral("^(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})$"));
  QString t = wTexto.trimmed();
  // The user's separator is turned into "/", so the pattern only needs "/", "-" and ".".
  t.replace(wRegional.wSeparador_Data, QLatin1Char('/'));
  const QRegularExpressionMatch m = wPartes.match(t);
  if (!m.hasMatch()) return false;
  const QString a = m.captured(1), c = m.captured(3);
  const int b = m.captured(2).toInt();
  // Year first is read as year, month, day. The last group must have two digits or fewer, so four
  // digits on both sides match neither branch.
  if (a.size() == 4 && c.size() <= 2) return !QDate::isValid(a.toInt(), b, c.toInt());
  if (c.size() == 4 && a.size() <= 2) {
    // The day and month in the user's order.
    const bool wMes_Primeiro = wRegional.wOrdem_Data == TOrdem_Data::MDA;
    return !QDate::isValid(c.toInt(), wMes_Primeiro ? a.toInt() : b, wMes_Primeiro ? b : a.toInt());
  }
  // Any other shape, such as a two-digit year or a three-digit group at either end, is not judged
  // here.
  return false;
}

// The first check a normalised row fails, or nullopt. wChaves holds the keys of the rows before it.
std::optional<QString> Conferir_Parametro(const TParametro_Relatorio &p, QStringList &wChaves,
                                          const TRegional &wRegional) {
  if (p.Nome.isEmpty()) return QStringLiteral("Existe um ou mais parâmetros sem nome");
  // The key joins the upper-cased name and query with marker characters. "Data" for query "Vendas"
  // and "DATA" for "vendas" collide, but the same name under two different queries does not.
  const QString wInicio = QStringLiteral("±") + p.Nome.toUpper() + QStringLiteral("²");
  const QString wChave = wInicio + p.Consulta.toUpper() + QStringLiteral("³");
  if (wChaves.contains(wChave))
    return QStringLiteral("Cada parâmetro deve possuir um nome único (para a mesma consulta)");
  // A global row (empty query) also collides with any earlier row of that name, whatever its
  // query. A query row that comes after a global of the same name is not checked against it,
  // because only the global's own key is stored.
  if (p.Consulta.isEmpty()) {
    for (const QString &k : wChaves)
      if (k.startsWith(wInicio))
        return QStringLiteral(
            "Os parâmetros globais não podem se repetir ou ter o mesmo nome de parametros específicos para as "
            "consultas.");
  }
  wChaves << wChave;
  if (p.Descricao.isEmpty()) return QStringLiteral("Existe um ou mais parâmetros sem descrição");
  // A type outside 0..7 counts as missing.
  if (p.Tipo < 0 || p.Tipo > 7) return QStringLiteral("Existe um ou mais parâmetros sem tipo");
  const bool wLimites = !p.Minimo.isEmpty() || !p.Maximo.isEmpty();
  switch (p.Tipo) {
    // Example: minimum "B" with maximum "A" fails. An empty minimum sorts before any maximum, and
    // with no maximum nothing is compared.
    case wTipo_Texto:
      // An ordinal comparison, code by code.
      if (!p.Maximo.isEmpty() && QString::compare(p.Minimo, p.Maximo, Qt::CaseSensitive) >= 0)
        return Maximo_Menor(p.Nome);
      break;
    case wTipo_Data:
      // A date written in full whose day no calendar has is refused as written, as the date fields do.
      for (const auto &[t, wQual] : {std::pair{p.Minimo, "o limite mínimo"}, std::pair{p.Maximo, "o limite máximo"},
                                     std::pair{p.Valor_Inicial, "o valor inicial"}})
        if (Data_Escrita_Impossivel(t, wRegional))
          return Texto_Data_Impossivel(
              t.trimmed(), QStringLiteral("%1 do parâmetro \"%2\"").arg(QString::fromUtf8(wQual), p.Descricao));
      // Limits are read only when at least one is filled. An empty side takes a default far below
      // or far above any usual limit, so it never trips the order check.
      if (wLimites) {
        const auto Ler = [&](const QString &t, QDate wVazio) {
          // A limit that does not read as a date becomes the earliest fallback day, which the next
          // test catches.
          return t.isEmpty() ? wVazio : Ler_Data_Limite(t, wRegional).value_or(QDate(1900, 1, 1));
        };
        const QDate a = Ler(p.Minimo, QDate(1900, 12, 9)), b = Ler(p.Maximo, QDate(2964, 12, 9));
        // Example: a minimum that Ler_Data_Limite rejects reads as the fallback day, which is not
        // after the threshold. The row then fails with the ISO-format message rather than the
        // order message.
        if (a <= QDate(1900, 1, 2) || b <= QDate(1900, 1, 2))
          return QStringLiteral(
              "Os limites mínimos e máximos dos parêmtros do tipo data devem ser informados no formato ISO "
              "(YYYY/MM/DD)");
        if (a >= b) return Maximo_Menor(p.Nome);
      }
      break;
    case wTipo_Inteiro:
      // An empty or unreadable side takes a value near the int limits, so a single limit is
      // compared with the opposite extreme. Minimum "10" with no maximum passes, since 10 is below
      // 2147483646.
      if (wLimites && Ler_Inteiro(p.Minimo).value_or(-2147483640) >= Ler_Inteiro(p.Maximo).value_or(2147483646))
        return Maximo_Menor(p.Nome);
      break;
    case wTipo_Numero:
      // Here an empty or unreadable side reads as 0. Minimum "-5" with no maximum compares -5 with
      // 0 and passes.
      if (wLimites && Ler_Numero(p.Minimo, wRegional).value_or(0.0) >= Ler_Numero(p.Maximo, wRegional).value_or(0.0))
        return Maximo_Menor(p.Nome);
      break;
    case wTipo_Lista:
      if (p.Valores_Lista.isEmpty() || p.Resultado_Lista.isEmpty())
        return QStringLiteral("Você precisa informar as \"Valores de lista\" e os \"Resultados Lista\"");
      // Lines are counted as Linhas_Texto splits them, so each list entry has a result in the same
      // position.
      if (Linhas_Texto(p.Valores_Lista).size() != Linhas_Texto(p.Resultado_Lista).size())
        return QStringLiteral(
            "O número de linhas dos \"Valores de lista\" deve ser o mesmo que o número de linhas do \"Resultados "
            "lista\"");
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TFalha_Parametro> Validar_Parametros(QList<TParametro_Relatorio> &wParametros,
                                                   const TRegional &wRegional) {
  QStringList wChaves;
  for (int i = 0; i < wParametros.size(); ++i) {
    TParametro_Relatorio &p = wParametros[i];
    // Nome is trimmed before it is filtered. These changes stay in the caller's list even when a
    // later row fails.
    p.Nome = Filtrar_Caracteres(p.Nome.trimmed(), QStringLiteral("_"), QString(), false);
    p.Descricao = p.Descricao.trimmed();
    p.Consulta = p.Consulta.trimmed();
    // Example: 600 becomes 512 and -3 becomes 0 before the checks see the row.
    p.Tamanho = std::clamp(p.Tamanho, 0, 512);
    // The failure carries i, the row's position in wParametros.
    if (auto m = Conferir_Parametro(p, wChaves, wRegional)) return TFalha_Parametro{i, *m};
  }
  return std::nullopt;
}

std::optional<TFalha_Consultas_Editor> Validar_Consultas(const QList<TConsultas> &wConsultas) {
  // Unnamed queries are sought over the whole list before any duplicate, so a missing name is
  // reported even when a duplicate pair comes earlier.
  for (int i = 0; i < wConsultas.size(); ++i)
    if (wConsultas[i].Nome.isEmpty()) return TFalha_Consultas_Editor{i, false, cSem_Nome_Consulta};
  // Every pair is compared once; the first i with a later match names the query in the message.
  // The index is -1 because two tabs are involved.
  for (int i = 0; i < wConsultas.size(); ++i)
    for (int j = i + 1; j < wConsultas.size(); ++j)
      if (wConsultas[i].Nome == wConsultas[j].Nome)
        return TFalha_Consultas_Editor{
            -1, true,
            QStringLiteral("Existem duas ou mais consultas com o nome \"") + wConsultas[i].Nome +
                QStringLiteral("\"\r\n\r\nCada consulta deve ter um nome único para que seja possível referenciar "
                               "seus dados dentro do template")};
  return std::nullopt;
}

int TAbas_Consultas::Inserir(int wIndice) {
  // Ids start at 1 and only grow, and Limpar leaves the counter as it is, so no id is handed out
  // twice. Example: with tabs [1, 2], Inserir(5) puts id 3 at position 2.
  const int wId = wProximo++;
  wIds.insert(std::clamp(wIndice, 0, int(wIds.size())), wId);
  return wId;
}

bool TAbas_Consultas::Remover(int wIndice) {
  // Removing a tab shifts later tabs down one position while their ids stay the same.
  if (wIndice < 0 || wIndice >= wIds.size()) return false;
  wIds.removeAt(wIndice);
  return true;
}

// Example: index 3 gives "_3_" followed by fifteen digits taken from the moment.
QString Sufixo_Componentes(int wIndice, const QDateTime &wMomento) {
  // DD MM NN HH NN SS ZZZ: day, month, minutes, hours, minutes, seconds, milliseconds.
  return QStringLiteral("_%1_").arg(wIndice) + wMomento.toString(QStringLiteral("ddMMmmHHmmsszzz"));
}

QString Referencia_Ajustada(const QString &wTexto) {
  const QString t = wTexto.trimmed();
  // Examples: "A1" becomes "=A1", "x" stays "x", "=B2" is unchanged and a blank text becomes
  // empty.
  return t.size() >= 2 && !t.startsWith(u'=') ? QStringLiteral("=") + t : t;
}

std::optional<QString> Conferir_Cabecalho(const TCampos_Editor &c) {
  // The name is checked first, so a page failing both checks reports the name.
  if (c.wNome.trimmed().isEmpty()) return cSem_Nome_Definicao;
  if (c.wSenha.trimmed() != c.wConfirmacao.trimmed()) return cSenhas_Diferentes;
  return std::nullopt;
}

bool Aviso_Sem_Template(const TCampos_Editor &c) { return c.wAtivo && c.wNome_Template.isEmpty(); }

QString Extensao_Maiuscula(const QString &wArquivo) {
  // QFileInfo takes the text after the last dot: "rel.modelo.xlsx" gives ".XLSX", and "arquivo"
  // gives an empty text.
  const QString s = QFileInfo(wArquivo).suffix();
  return s.isEmpty() ? QString() : QStringLiteral(".") + s.toUpper();
}

QString Trocar_Extensao_Arquivo(const QString &wArquivo, const QString &wExtensao) {
  const QFileInfo f(wArquivo);
  const QString s = f.suffix();
  // Example: "a.b.xls" with ".xlsx" drops the suffix and its dot, keeping 7 - 3 - 1 = 3
  // characters, to give "a.b.xlsx". "modelo" gives "modelo.xlsx".
  return (s.isEmpty() ? wArquivo : wArquivo.left(wArquivo.size() - s.size() - 1)) + wExtensao;
}
