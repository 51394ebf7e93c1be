/*
 * Turns a report's parameter rows, and the values entered for them, into a filled spreadsheet.
 * Montar_Dados_Grid expands each parameter into a value field and a label field, and the value
 * list is read in the same positions. Validar_Parametros checks those values against their limits.
 * Gerar_Planilha opens each query after Ligar_Parametros has bound its parameters from the grid,
 * and hands the open results to the report engine through TFonte_Consulta. It also adds every
 * parameter as a text value and each query reference as a workbook name, then runs the engine.
 * Contar_Execucao then increments the report's run counter and logs the run.
 */
#include "reports/kv_Geracao.h"

#include <QElapsedTimer>
#include <QLocale>

#include "data/kv_Consulta.h"
#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"
#include "data/kv_Valor.h"
#include "data/kv_Versao.h"
#include "servicos/kv_Mensagens.h"
#include "workbook/report/wb_Relatorio.h"

const QString wTitulo_Documento = QStringLiteral("Quadrivo");
// The author line carries the program version and the build platform.
const QString cAutor_Documento = QStringLiteral("Gerado pelo Quadrivo - versão ") + Versao_Programa() +
                                 QStringLiteral(" (") + Plataforma_Compilacao() + QLatin1Char(')');

#ifndef QUADRIVO_ENDERECO_FABRICANTE
// A build may define its own manufacturer address and name; these defaults apply otherwise.
#define QUADRIVO_ENDERECO_FABRICANTE "https://quadrivo.example"
#endif
#ifndef QUADRIVO_NOME_FABRICANTE
#define QUADRIVO_NOME_FABRICANTE "Quadrivo"
#endif

// The document comments join the fixed text with the manufacturer address and name chosen at build
// time.
QString Comentarios_Documento() {
  return QStringLiteral("Gerado pelo Quadrivo.\r\nPara maiores informações sobre o Quadrivo acesse o endereço: ") +
         QStringLiteral(QUADRIVO_ENDERECO_FABRICANTE) + QStringLiteral("\r\nby ") +
         QStringLiteral(QUADRIVO_NOME_FABRICANTE);
}

// Field names follow the parameter's position: the third parameter is "Campo_2".
QString Nome_Campo(int n) { return QStringLiteral("Campo_") + QString::number(n); }

bool Em_Branco(const QString &wTexto) {
  // Every character at or below a space counts as blank, so tabs or line breaks alone are blank,
  // and so is an empty string.
  for (QChar c : wTexto)
    if (c > QLatin1Char(' ')) return false;
  return true;
}

namespace {

QString Texto_Tipo(int wTipo) {
  // Checkbox, list and table hints are worded for choosing a value. Text and any unknown type get
  // the typing hint.
  switch (wTipo) {
    case wTipo_Data:
      return QStringLiteral("Informe uma data");
    case wTipo_Inteiro:
      return QStringLiteral("Digite um número inteiro");
    case wTipo_Numero:
      return QStringLiteral("Digite um número");
    case wTipo_Caixa:
      return QStringLiteral("Marque para ativar");
    case wTipo_Lista:
    case wTipo_Tabela:
      return QStringLiteral("Selecione um valor da lista");
    default:
      return QStringLiteral("Digite um texto");
  }
}

QString Data_Texto(QDate wData, const TRegional &wFormato) {
  const QString s(wFormato.wSeparador_Data);
  // The day comes first and the year has four digits, joined by the user's separator, whatever the
  // user's date order; "/" gives "dd/MM/yyyy".
  return wData.toString(QStringLiteral("dd") + s + QStringLiteral("MM") + s + QStringLiteral("yyyy"));
}

// An empty date field reads as day 0 of the date system.
const QDate cData_Vazia{1899, 12, 30};

QString Citado(const QString &wTexto) { return QLatin1Char('"') + wTexto + QLatin1Char('"'); }

}  // namespace

QString Hint_Parametro(const TParametro_Relatorio &p, const TRegional &wFormato) {
  // Each limit appears only when it is not blank after trimming. v only receives Retorna_Limite's
  // parsed value, which the hint does not use. Example: an integer with minimum "1" that is
  // required gives "Digite um número inteiro - Minimo: ", the limit text, then " - Preenchimento
  // obrigatório".
  QString h = Texto_Tipo(p.Tipo);
  QVariant v;
  if (!p.Minimo.trimmed().isEmpty()) h += QStringLiteral(" - Minimo: ") + Retorna_Limite(p.Tipo, p.Minimo, v, wFormato);
  if (!p.Maximo.trimmed().isEmpty()) h += QStringLiteral(" - Máximo: ") + Retorna_Limite(p.Tipo, p.Maximo, v, wFormato);
  h += p.Obrig ? QStringLiteral(" - Preenchimento obrigatório") : QStringLiteral(" - Preenchimento opcional");
  return h;
}

// Each parameter yields two entries in a row. Its value field sits at 2n. The entry at 2n + 1 is a
// label with Tipo -1, carrying the hint under a tree branch and the name "lb_" plus the field
// name. Every reader skips Tipo -1, and wValores must follow the same positions.
QList<TDados_Grid> Montar_Dados_Grid(const QList<TParametro_Relatorio> &wParametros, const TRegional &wFormato) {
  QList<TDados_Grid> g;
  g.reserve(wParametros.size() * 2);
  for (int n = 0; n < wParametros.size(); ++n) {
    const TParametro_Relatorio &p = wParametros[n];
    TDados_Grid v;
    v.Sequencia = p.Sequencia;
    v.Tipo = p.Tipo;
    v.Tamanho = p.Tamanho;
    v.Minimo = p.Minimo;
    v.Maximo = p.Maximo;
    v.Obrigatorio = p.Obrig;
    v.Maiusculas = p.Maiusculas;
    v.Nome = p.Nome;
    v.Consulta = p.Consulta;
    v.Valores_Lista = p.Valores_Lista;
    v.Resultado_Lista = p.Resultado_Lista;
    v.Descricao = p.Descricao;
    v.Hint = Hint_Parametro(p, wFormato);
    v.Valor_Inicial = p.Valor_Inicial.trimmed();
    v.FieldName = Nome_Campo(n);
    TDados_Grid d;
    d.Sequencia = p.Sequencia;
    d.Tipo = -1;
    d.Hint = QStringLiteral(" └── ") + v.Hint;
    d.FieldName = QStringLiteral("lb_") + v.FieldName;
    g << v << d;
  }
  return g;
}

std::optional<TFalha_Validacao> Validar_Campo(const TDados_Grid &g, const QVariant &v, int j,
                                              const TRegional &wFormato) {
  // Label rows, checkboxes and types past wTipo_Tabela are never checked. An optional field with
  // no limits passes at once.
  if (g.Tipo < 0 || g.Tipo == wTipo_Caixa || g.Tipo > wTipo_Tabela) return std::nullopt;
  const bool wTem_Min = !Em_Branco(g.Minimo), wTem_Max = !Em_Branco(g.Maximo);
  if (!wTem_Min && !wTem_Max && !g.Obrigatorio) return std::nullopt;
  QVariant wMin, wMax;
  // Limits are parsed into wMin and wMax by type. A blank limit leaves its variant empty and is
  // never compared.
  if (wTem_Min) Retorna_Limite(g.Tipo, g.Minimo, wMin, wFormato);
  if (wTem_Max) Retorna_Limite(g.Tipo, g.Maximo, wMax, wFormato);
  const QString D = Citado(g.Descricao);
  const QString wMaior = QStringLiteral("O parâmetro ") + D + QStringLiteral(" deve ser maior ou igual a ");
  const QString wMenor = QStringLiteral("O parâmetro ") + D + QStringLiteral(" deve ser menor ou igual a ");
  const QString wInformar = QStringLiteral("Você deve informar um valor para o parâmetro ") + D;
  auto Falha = [j](QString t) { return std::optional<TFalha_Validacao>(TFalha_Validacao{j, std::move(t)}); };
  switch (g.Tipo) {
    case wTipo_Texto: {
      QString t = v.toString();
      // Text is upper-cased first when the field forces capitals, then compared code unit by code
      // unit with the parsed limits. The message shows the limit as it was written.
      if (g.Maiusculas) t = QLocale().toUpper(t);
      if (wTem_Min && t < wMin.toString()) return Falha(wMaior + g.Minimo);
      if (wTem_Max && t > wMax.toString()) return Falha(wMenor + g.Maximo);
      if (g.Obrigatorio && Em_Branco(t)) return Falha(wInformar);
      break;
    }
    case wTipo_Data: {
      // An invalid date reads as the zero date. An empty field under a minimum therefore fails the
      // minimum check before the required one. A required empty field fails because the zero date
      // lies before 1900.
      const QDate d = v.toDate().isValid() ? v.toDate() : cData_Vazia;
      if (wTem_Min && d < wMin.toDate()) return Falha(wMaior + Data_Texto(wMin.toDate(), wFormato));
      if (wTem_Max && d > wMax.toDate()) return Falha(wMenor + Data_Texto(wMax.toDate(), wFormato));
      if (g.Obrigatorio && d < QDate(1900, 1, 1)) return Falha(wInformar);
      break;
    }
    case wTipo_Inteiro: {
      // Integers and numbers are checked against their limits only; their required flag is not
      // consulted.
      const qint32 i = v.toInt();
      if (wTem_Min && i < wMin.toInt()) return Falha(wMaior + QString::number(wMin.toInt()));
      if (wTem_Max && i > wMax.toInt()) return Falha(wMenor + QString::number(wMax.toInt()));
      break;
    }
    case wTipo_Numero: {
      const double x = v.toDouble();
      if (wTem_Min && x < wMin.toDouble()) return Falha(wMaior + Formatar_Numero_Geral(wMin.toDouble(), wFormato));
      if (wTem_Max && x > wMax.toDouble()) return Falha(wMenor + Formatar_Numero_Geral(wMax.toDouble(), wFormato));
      break;
    }
    case wTipo_Lista:
    case wTipo_Tabela:
      // A list value held as TEscolha_Lista reaches toString through the converter registered in
      // Valor_Escolha_Lista.
      if (g.Obrigatorio && Em_Branco(v.toString()))
        return Falha(QStringLiteral("Você precisa selecionar um valor para o parâmetro ") + D);
      break;
  }
  return std::nullopt;
}

std::optional<TFalha_Validacao> Validar_Parametros(const QList<TDados_Grid> &wGrid, const QList<QVariant> &wValores,
                                                   const TRegional &wFormato) {
  // Only positions present in both lists are checked, in grid order. The first failure is returned
  // with its grid index.
  for (int j = 0; j < wGrid.size() && j < wValores.size(); ++j)
    if (auto f = Validar_Campo(wGrid[j], wValores[j], j, wFormato)) return f;
  return std::nullopt;
}

TResultado<QString> Retorno_Lista(const QString &wTexto, const QString &wValores_Lista,
                                  const QString &wResultado_Lista) {
  // Example: values A, B with results 1, 2, 3. "B" gives "2"; "C" is not found, takes index 2 and
  // gives "3". With results 1, 2, "C" gives "1", the first, since index 2 is past the end.
  const QStringList L = Linhas_Texto(wValores_Lista), R = Linhas_Texto(wResultado_Lista);
  if (R.isEmpty()) return TResultado<QString>::Falha(QStringLiteral("A lista de retorno do parâmetro está vazia"));
  qsizetype k = L.indexOf(wTexto);
  if (k < 0) k = L.size();
  return TResultado<QString>::Sucesso(k < R.size() ? R[k] : R.first());
}

TResultado<QString> Retorno_Lista(qsizetype wPosicao, const QString &wValores_Lista, const QString &wResultado_Lista) {
  const QStringList L = Linhas_Texto(wValores_Lista), R = Linhas_Texto(wResultado_Lista);
  // A position outside the values, or one with no result line, gives the first result.
  if (R.isEmpty()) return TResultado<QString>::Falha(QStringLiteral("A lista de retorno do parâmetro está vazia"));
  const bool wNa_Lista = wPosicao >= 0 && wPosicao < L.size();
  return TResultado<QString>::Sucesso(wNa_Lista && wPosicao < R.size() ? R[wPosicao] : R.first());
}

// A TEscolha_Lista keeps both the text and the position. The converter is registered once, when
// the static local is first initialised.
QVariant Valor_Escolha_Lista(const QString &wTexto, qsizetype wPosicao) {
  // Read as its text by toString(), as the checks and the template read a list's value.
  static const bool wRegistrado =
      QMetaType::registerConverter<TEscolha_Lista, QString>([](const TEscolha_Lista &e) { return e.wTexto; });
  Q_UNUSED(wRegistrado);
  return QVariant::fromValue(TEscolha_Lista{wTexto, wPosicao});
}

namespace {

// The value a field binds by its type.
TValor Valor_Ligacao(const TDados_Grid &g, const QVariant &v, const TParametro &P) {
  switch (g.Tipo) {
    case wTipo_Data:
      // An empty date is the zero date, as the definitions shared with the host product expect
      // (WHERE dt >= :INI lists every row when INI is left empty).
      return TValor(v.toDate().isValid() ? v.toDate() : cData_Vazia);
    case wTipo_Inteiro:
      return TValor(v.toInt());
    case wTipo_Numero:
      return TValor(v.toDouble());
    case wTipo_Caixa:
      return TValor(v.toBool());
    case wTipo_Lista: {
      // A choice held by position is looked up by position, so repeated texts in the list still
      // give the chosen line. A plain string is looked up by its text.
      const TResultado<QString> r =
          v.metaType() == QMetaType::fromType<TEscolha_Lista>()
              ? Retorno_Lista(v.value<TEscolha_Lista>().wPosicao, g.Valores_Lista, g.Resultado_Lista)
              : Retorno_Lista(v.toString(), g.Valores_Lista, g.Resultado_Lista);
      // An empty result list throws TErro_Dados, which Gerar_Planilha turns into a failure with
      // that message.
      if (!r) throw TErro_Dados(r.wErro);
      // When the query declares the parameter as an integer, the result line is parsed after
      // trimming. Anything not numeric binds -1.
      if (P.wTipo == TTipo_Campo::Inteiro) {
        bool ok = false;
        const int i = r->trimmed().toInt(&ok);
        return TValor(ok ? i : -1);
      }
      return TValor(*r);
    }
    default:
      // Text, tables and any other type bind the value's text.
      return TValor(v.toString());
  }
}

}  // namespace

void Ligar_Parametros(TConsulta &wConsulta, const QString &wNome_Consulta, const QList<TDados_Grid> &wGrid,
                      const QList<QVariant> &wValores) {
  const QLocale l;
  // Names are compared after upper-casing with the default locale. A parameter with no matching
  // field is left unassigned.
  const QString wConsulta_Maiuscula = l.toUpper(wNome_Consulta.trimmed());
  for (const QString &P : wConsulta.Nomes_Parametros()) {
    const QString wP = l.toUpper(P);
    // A field of this query beats a global one, which beats one of another query (the way older
    // definitions shared a value); among fields of one rank the last in screen order gives it.
    int wMelhor = -1, wNivel = -1;
    for (int j = 0; j < wGrid.size() && j < wValores.size(); ++j) {
      const TDados_Grid &g = wGrid[j];
      if (g.Tipo < 0 || Em_Branco(g.Nome) || l.toUpper(g.Nome) != wP) continue;
      const int n = Em_Branco(g.Consulta) ? 1 : (l.toUpper(g.Consulta.trimmed()) == wConsulta_Maiuscula ? 2 : 0);
      // Using >= lets a later field of equal rank replace an earlier one. Example: "INI" fields at
      // 0 (global), 2 (this query) and 4 (another query) pick 2, ranked 1, then 2, then 0, which
      // is lower.
      if (n >= wNivel) wMelhor = j, wNivel = n;
    }
    if (wMelhor < 0) continue;
    // The chosen field's value is converted by the type the query gives that parameter.
    wConsulta.Atribuir_Valor(P, Valor_Ligacao(wGrid[wMelhor], wValores[wMelhor], wConsulta.Parametro(P)));
  }
}

QString Texto_Campo(const TDados_Grid &g, const QVariant &v, const TRegional &wFormato) {
  switch (g.Tipo) {
    case wTipo_Data:
      // An invalid date gives an empty text; other dates use the user's short format.
      return v.toDate().isValid() ? v.toDate().toString(wFormato.wFormato_Data_Curta) : QString();
    case wTipo_Inteiro:
      return QString::number(v.toInt());
    case wTipo_Numero:
      return Formatar_Numero_Geral(v.toDouble(), wFormato);
    case wTipo_Caixa:
      // Checkboxes become the words "True" and "False".
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return v.toString();
  }
}

namespace {

// The engine reads a query's result in place.
class TFonte_Consulta : public wb::TFonte_Registros {
 public:
  // Only a reference to the query is kept, so the query must stay open until the engine has
  // finished. Gerar_Planilha holds both until after Limpar_Tabelas.
  explicit TFonte_Consulta(TConsulta &c) : c(c) {}
  int Quantidade_Campos() const override { return int(c.Campos().size()); }
  QString Nome_Campo(int i) const override { return c.Campos()[i].wNome; }
  qsizetype Quantidade_Registros() const override { return c.Qtde_Registros(); }
  wb::TValor_Relatorio Valor(qsizetype r, int i) const override {
    // Every read first moves the query's cursor to record r, so values can be fetched by position
    // in any order.
    c.Ir_Para(int(r));
    const QVariant v = c.Valor(i);
    if (!v.isValid() || v.isNull()) return wb::TValor_Relatorio::Nulo();
    // Every integer and floating type reaches the engine as a double; dates and times go through
    // Como_Civil.
    switch (v.typeId()) {
      case QMetaType::Bool:
        return wb::TValor_Relatorio::Booleano(v.toBool());
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Double:
      case QMetaType::Float:
        return wb::TValor_Relatorio::Numero(v.toDouble());
      case QMetaType::QDateTime:
      case QMetaType::QDate:
      case QMetaType::QTime:
        return wb::TValor_Relatorio::Data_Hora(Como_Civil(v));
      default:
        break;
    }
    const QString t = v.toString();
    // Text in a field declared as date-time becomes a date when Ler_Data_Hora reads it; otherwise
    // it stays text.
    if (c.Campos()[i].wTipo == TTipo_Campo::Data_Hora) {
      const QDateTime d = Ler_Data_Hora(t);
      if (d.isValid()) return wb::TValor_Relatorio::Data_Hora(d);
    }
    return wb::TValor_Relatorio::Texto(t);
  }

 private:
  TConsulta &c;
};

QString Mensagem(const std::exception &e) {
  // TErro_Dados keeps its own message; other exceptions give what() decoded as local 8-bit text.
  if (auto d = dynamic_cast<const TErro_Dados *>(&e)) return d->Mensagem();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

TResultado<std::shared_ptr<wb::TPasta_Trabalho>> Gerar_Planilha(std::unique_ptr<wb::TPasta_Trabalho> wModelo,
                                                                const TEntrada_Geracao &e, TConexao &wConexao,
                                                                TTempos_Geracao *wTempos) {
  using R = TResultado<std::shared_ptr<wb::TPasta_Trabalho>>;
  // The template becomes the result workbook. Its document properties are cleared and replaced by
  // the program's title, author and comments.
  std::shared_ptr<wb::TPasta_Trabalho> wXLS(std::move(wModelo));
  wb::TPropriedades &p = wXLS->Propriedades();
  p.Limpar();
  p.wTitulo = wTitulo_Documento;
  p.wAutor = cAutor_Documento;
  p.wComentarios = Comentarios_Documento();

  QElapsedTimer t;
  t.start();
  wb::TMotor_Relatorio wMotor;
  // The queries and their sources are owned here. Each source refers to its query object, which
  // keeps its address when its unique_ptr moves into wDatasets.
  std::vector<std::unique_ptr<TConsulta>> wDatasets;
  std::vector<std::unique_ptr<TFonte_Consulta>> wFontes;
  try {
    for (const TConsultas &q : e.wConsultas) {
      // A query with blank SQL or a blank name is skipped and gives no table.
      if (Em_Branco(q.Comandos) || Em_Branco(q.Nome)) continue;
      std::unique_ptr<TConsulta> c = wConexao.Nova_Consulta();
      c->Definir_SQL(Linhas_Texto(q.Comandos));
      // Parameters are bound from the grid before Abrir opens the query.
      Ligar_Parametros(*c, q.Nome, e.wGrid, e.wValores);
      c->Abrir();
      wFontes.push_back(std::make_unique<TFonte_Consulta>(*c));
      wMotor.Adicionar_Tabela(q.Nome, *wFontes.back());
      wDatasets.push_back(std::move(c));
    }
  } catch (const std::exception &x) {
    // Any failure while binding or opening, such as an empty result list, ends the generation with
    // its message and records no timings.
    return R::Falha(Mensagem(x));
  }
  // restart makes the query time and the fill time separate spans.
  if (wTempos) wTempos->wConsultas = t.restart();

  for (int j = 0; j < e.wGrid.size() && j < e.wValores.size(); ++j) {
    const TDados_Grid &g = e.wGrid[j];
    if (g.Tipo < 0 || Em_Branco(g.Nome)) continue;
    // A value is named by the parameter name, or by the query name, "_" and the parameter name:
    // "INI" for query "Vendas" becomes "Vendas_INI".
    const QString n = Em_Branco(g.Consulta) ? g.Nome : g.Consulta + QLatin1Char('_') + g.Nome;
    wMotor.Definir_Valor(n, wb::TValor_Relatorio::Texto(Texto_Campo(g, e.wValores[j], e.wFormato)));
  }
  for (const TConsultas &q : e.wConsultas) {
    if (Em_Branco(q.Referencia)) continue;
    // Row-mode queries are named "__Nome__" and the others "II_Nome_II", with "X" appended when
    // Apagar is set. "Vendas" in row mode with Apagar gives "__Vendas__X".
    QString n = q.Modo_Linha ? QStringLiteral("__") + q.Nome + QStringLiteral("__")
                             : QStringLiteral("II_") + q.Nome + QStringLiteral("_II");
    if (q.Apagar) n += QLatin1Char('X');
    wXLS->Definir_Nome(n, q.Referencia, -1);
  }
  wb::Aplicar_Folha_Configuracao(*wXLS);
  const TStatus s = wMotor.Executar(*wXLS);
  // The tables are cleared before returning, whether or not the engine succeeded, while the
  // queries they read are still alive.
  wMotor.Limpar_Tabelas();
  if (wTempos) wTempos->wPreenchimento = t.elapsed();
  if (!s.Ok()) return R::Falha(s.wErro);
  return R::Sucesso(std::move(wXLS));
}

bool Conta_Execucao(const TEstado_Login &wEstado, int wID) {
  // A run is counted only for a non-negative id, outside test mode, and when the user's rights
  // lack the "RPT.RO-" entry.
  return wID >= 0 && !wEstado.wModo_Testes && !wEstado.wDireitos.contains(QStringLiteral("RPT.RO-"));
}

TStatus Contar_Execucao(TFonte_Dados &wFonte, TDados &wDados, TServicos &wServicos, int wID) {
  const TEstado_Login &wEstado = wDados.Estado();
  if (!Conta_Execucao(wEstado, wID)) return {};
  try {
    // The schema is joined into the SQL text, so it is checked first; a bad one fails as a
    // database error.
    if (!Schema_Valido(wEstado.wSchema)) throw TErro_Dados(QStringLiteral("Schema inválido: %1").arg(wEstado.wSchema));
    Preparar_Consulta(wFonte,
                      {QStringLiteral("UPDATE ") + wEstado.wSchema + Tabela_Relatorios(wEstado, true) +
                       QStringLiteral(" SET csQTDE_EXEC = csQTDE_EXEC + 1, csDATA_EXECUCAO = CURRENT_TIMESTAMP "
                                      "WHERE csID = :ID")},
                      {QStringLiteral("ID")}, {TValor(wID)}, true);
    // A report deleted since it was opened: nothing was counted.
    if (wFonte.Consulta()->Linhas_Afetadas() == 0)
      return TStatus::Falha(QStringLiteral("O relatório %1 não foi encontrado na tabela de relatórios").arg(wID),
                            TTipo_Erro::Banco);
  } catch (const std::exception &e) {
    // Exceptions become database failures, with what() read as UTF-8.
    return TStatus::Falha(QString::fromUtf8(e.what()), TTipo_Erro::Banco);
  }
  // The log entry is written only after the counter was updated.
  Grava_Log(wDados, wServicos, QStringLiteral("R"),
            QStringLiteral("Execução relatório (ID:") + QString::number(wID) + QLatin1Char(')'), QString(), true);
  return {};
}
