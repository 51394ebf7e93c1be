#pragma once
// The report run without a window: the field descriptions of the parameter screen (TDados_Grid), the
// validation of the typed values, the binding of the values to a query's SQL parameters and the
// generation of the filled workbook from the template, the queries and the values.
//
// Field j of the parameter screen is entry j of the grid; its value is a QVariant: QString (text and
// lists), QDate (date; invalid when empty), qint32 (integer), double (number), bool (check box).
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "base/kv_Resultado.h"
#include "data/kv_Estado.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "definicao/kv_Parametros_Valores.h"
#include "formatos/kv_Regional.h"
#include "workbook/model/wb_Pasta.h"

class TConexao;
class TConsulta;

// One field of the parameter screen: entry 2n is the value line of parameter n, entry 2n+1 its
// description line (Tipo -1).
struct TDados_Grid {
  int Sequencia = 0;
  int Tipo = -1;
  int Tamanho = 0;
  QString Minimo;
  QString Maximo;
  bool Obrigatorio = false;
  bool Maiusculas = false;
  QString Nome;
  QString Consulta;
  QString Valores_Lista;
  QString Resultado_Lista;
  QString Descricao;
  QString Hint;
  QString Valor_Inicial;
  QString FieldName;
};

// "Campo_" + n and "lb_Campo_" + n.
QString Nome_Campo(int n);

// The hint of a parameter: the text of its type, its limits, whether it must be filled in.
QString Hint_Parametro(const TParametro_Relatorio &wParametro, const TRegional &wFormato);
// Two entries per parameter, in the given order (Sequencia order).
QList<TDados_Grid> Montar_Dados_Grid(const QList<TParametro_Relatorio> &wParametros, const TRegional &wFormato);

// Blank: empty after removing leading and trailing spaces and control characters.
bool Em_Branco(const QString &wTexto);

// The first failing check of the typed values: the field and the warning (not yet translated).
struct TFalha_Validacao {
  int wCampo = -1;
  QString wTexto;
};
// Checks field j (wCampo, its value wValor) against its limits and mandatory flag in the order of its
// type's checks; the first that fails, nullopt when all pass.
std::optional<TFalha_Validacao> Validar_Campo(const TDados_Grid &wCampo, const QVariant &wValor, int j,
                                              const TRegional &wFormato);
// Checks every field in order against its limits and mandatory flag; nullopt when all pass.
// REQUIRES: wValores has one entry per grid entry.
std::optional<TFalha_Validacao> Validar_Parametros(const QList<TDados_Grid> &wGrid, const QList<QVariant> &wValores,
                                                   const TRegional &wFormato);

// The value a field of a fixed list gives a query: the returned line of the shown line wTexto (the
// first returned line when wTexto is not among the shown lines). Fails when there is no returned line.
TResultado<QString> Retorno_Lista(const QString &wTexto, const QString &wValores_Lista,
                                  const QString &wResultado_Lista);
// The same for the shown line at wPosicao (0-based; outside the lines: the first returned line).
TResultado<QString> Retorno_Lista(qsizetype wPosicao, const QString &wValores_Lista, const QString &wResultado_Lista);

// The value of a fixed-list field as the runner gives it: the shown text and its position, so that two
// lines of one caption give their own returned lines. Reads as its text wherever a text is asked for.
struct TEscolha_Lista {
  QString wTexto;
  qsizetype wPosicao = -1;
};
QVariant Valor_Escolha_Lista(const QString &wTexto, qsizetype wPosicao);

// Binds every SQL parameter of wConsulta from the fields whose Nome matches (upper-cased), in two
// passes over the fields in screen order: first those whose Consulta is wNome_Consulta, then every one
// of that name; the last binding wins. An empty date binds the zero date 30/12/1899. Raises TErro_Dados for a value
// that does not convert, and for a fixed list without returned lines.
void Ligar_Parametros(TConsulta &wConsulta, const QString &wNome_Consulta, const QList<TDados_Grid> &wGrid,
                      const QList<QVariant> &wValores);

// The text a field hands to the template: a date in the short date format, numbers in decimal, a check
// box "True"/"False", lists the text shown.
QString Texto_Campo(const TDados_Grid &wCampo, const QVariant &wValor, const TRegional &wFormato);

// Document properties of every filled workbook.
extern const QString wTitulo_Documento;  // "Quadrivo"
extern const QString cAutor_Documento;   // "Gerado pelo Quadrivo - versão 1.1.15 (Linux)": this build's platform
QString Comentarios_Documento();         // three lines joined by CR LF

struct TEntrada_Geracao {
  QList<TConsultas> wConsultas;
  QList<TDados_Grid> wGrid;
  QList<QVariant> wValores;  // one per grid entry
  TRegional wFormato = TRegional::Pt_BR();
};

struct TTempos_Geracao {  // milliseconds, for the benchmark
  qint64 wConsultas = 0, wPreenchimento = 0;
};

// Fills wModelo, the template as opened (its caller opened it once, to check it and for this run):
// runs each query with a blank-free name and text on wConexao with
// its parameters bound, hands its rows to the engine under its name, the values under their names, the
// band names from the references, the sheet deletions of "<#CONFIG>", then runs the engine. Any
// failure gives its message (the caller prefixes its R01 text); nothing half-filled is returned.
// REQUIRES: wModelo is not null; it is the workbook returned, filled.
TResultado<std::shared_ptr<wb::TPasta_Trabalho>> Gerar_Planilha(std::unique_ptr<wb::TPasta_Trabalho> wModelo,
                                                                const TEntrada_Geracao &wEntrada, TConexao &wConexao,
                                                                TTempos_Geracao *wTempos = nullptr);

class TDados;
class TFonte_Dados;
class TServicos;

// Whether a successful run of report wID is counted: a stored report (wID 0 or more), off the local
// test database, for a user whose rights lack "RPT.RO-".
bool Conta_Execucao(const TEstado_Login &wEstado, int wID);
// Counts a successful run of report wID when Conta_Execucao: csQTDE_EXEC + 1 and csDATA_EXECUCAO now
// on its row, through wFonte (bound by Definir_Destino), the id bound; then the log row "R"
// "Execução relatório (ID:" + id + ")". An UPDATE that fails or touches no row gives its text and
// writes no log row; empty otherwise.
TStatus Contar_Execucao(TFonte_Dados &wFonte, TDados &wDados, TServicos &wServicos, int wID);
