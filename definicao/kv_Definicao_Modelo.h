#pragma once
// Report definition model: the queries (TConsultas), the parameters (TParametro_Relatorio, one row of the
// parameter table vtParametros) and the two archives that hold them in the definition row.
//
// Query archive (csQUERYS), a ZIP of deflated entries, texts in Windows-1252 with CR LF line ends:
//   "Consultas" the count n as decimal text, then per query i from 0 the six entries "C_" (Nome),
//   "D_" (Descricao), "Q_" (Comandos), "M_" ("L" rows, "C" columns), "L_" ("A" eliminate the last
//   row or column, "N" keep) and "R_" (Referencia), each followed by i in at least three digits.
// Parameter archive (csPARAMETROS): one entry "PARAMS" holding the parameter table in the table
//   stream format, written with its 13 declared fields.
// The template archive (csTEMPLATE, entry "EXCEL") is kv_Template's.
#include <QByteArray>
#include <QList>
#include <QString>

#include "base/kv_Resultado.h"

class TTabela_Memoria;  // formatos/kv_Tabela.h

// One query of a report. A new one has empty texts, rows and keep.
struct TConsultas {
  QString Nome;       // table name under which the template reaches its data
  QString Descricao;  // optional
  QString Comandos;   // SQL text
  bool Modo_Linha = true;
  bool Apagar = false;  // eliminate the last row or column of the band
  QString Referencia;   // location of the data in the template, a formula text ("=...")
  bool operator==(const TConsultas &) const = default;
};

// Parameter types (Tipo).
enum : int {
  wTipo_Texto = 0,
  wTipo_Data = 1,
  wTipo_Inteiro = 2,
  wTipo_Numero = 3,
  wTipo_Caixa = 4,
  wTipo_Lista = 5,
  wTipo_Tabela = 6,
};

// One row of the parameter table. Null values of the stream read as empty texts, 0 and false.
struct TParametro_Relatorio {
  int Sequencia = 0;       // position on the parameter screen
  QString Nome;            // SQL parameter name, at most 20 characters
  QString Descricao;       // prompt, at most 128 characters (Unicode)
  int Tipo = wTipo_Texto;  // 0..6 (the editor also lets 7 pass)
  int Tamanho = 0;         // maximum length of a text value
  QString Minimo;          // limits as text (dates "YYYY/MM/DD")
  QString Maximo;
  bool Obrig = false;
  bool Maiusculas = false;
  QString Consulta;         // the query it belongs to; empty = every query
  QString Valores_Lista;    // type 5: the lines shown; type 6: the lookup SQL
  QString Resultado_Lista;  // type 5: the value passed for each line
  QString Valor_Inicial;
  bool operator==(const TParametro_Relatorio &) const = default;
};

// The type captions of the editor's type list, by value 0 to 6.
QString Nome_Tipo_Parametro(int wTipo);

// What the definition's screens hold. An archive, exchange file or stored row with a longer text is
// refused before the text is inflated or converted, so no outside file costs more than these.
inline constexpr qint64 cLimite_Instrucoes = qint64(1) << 20;  // the instructions, Windows-1252 bytes
inline constexpr qint64 cLimite_SQL = qint64(4) << 20;         // the SQL of one query
inline constexpr qint64 cLimite_Texto_Curto = 4096;            // names, descriptions, references, flags

// "As instruções do relatório têm N bytes e excedem o limite de 1 MiB" for instructions of wTamanho bytes.
QString Texto_Excede_Instrucoes(qint64 wTamanho);

// An archive blob of this many bytes or less counts as absent (the editor's loader).
inline constexpr qsizetype cLimite_Arquivo_Ausente = 10;
inline bool Arquivo_Presente(const QByteArray &wBlob) { return wBlob.size() > cLimite_Arquivo_Ausente; }

// A text as the definition stores it (archive entries, instructions): Windows-1252, every line
// ended by CR LF.
QByteArray Texto_Gravado(const QString &wTexto);

// The index suffix of a query's entries: "000", "009", "010", "999", "1000".
QString Sufixo_Consulta(int wIndice);

// ---- Query archive

TResultado<QByteArray> Gravar_Arquivo_Consultas(const QList<TConsultas> &wConsultas);

// How an index whose entries are missing is read: the editor reads every index up to the count and
// takes empty entries as absent; the runner leaves out an index without its "C_", "D_" or "Q_".
enum class TLeitor_Consultas { Editor, Relatorio };

enum class TFalha_Consultas {
  Nenhuma,
  Arquivo_Invalido,  // not a readable ZIP archive
  Sem_Contagem,      // no entry "Consultas"
  Entrada_Invalida,  // an entry present but not readable
  Contagem_Invalida  // a count above what the archive's entries can hold
};

struct TLeitura_Consultas {
  QList<TConsultas> wConsultas;  // what was read; empty on a failure
  TFalha_Consultas wFalha = TFalha_Consultas::Nenhuma;
  QString wErro;  // the failure's message
  bool Ok() const { return wFalha == TFalha_Consultas::Nenhuma; }
};

// Reads a query archive. A "Consultas" text that is no number gives no query. "M_" exactly "C" gives
// columns and "L_" exactly "A" eliminate; any other text, or none, rows and keep. A NUL byte ends a text.
TLeitura_Consultas Ler_Arquivo_Consultas(const QByteArray &wArquivo, TLeitor_Consultas wLeitor);

// ---- Parameter archive

// An empty parameter table with the 13 fields (vtParametros).
TTabela_Memoria Nova_Tabela_Parametros();
// The rows of a parameter table in Sequencia order (rows of equal Sequencia keep their order).
QList<TParametro_Relatorio> Parametros_Da_Tabela(const TTabela_Memoria &wTabela);
// Replaces the table's records by the parameters, in the order given.
// REQUIRES: wTabela has the fields of Nova_Tabela_Parametros.
void Preencher_Tabela_Parametros(TTabela_Memoria &wTabela, const QList<TParametro_Relatorio> &wParametros);

// The archive of a parameter table, with its field definitions and all its records.
TResultado<QByteArray> Gravar_Arquivo_Parametros(const TTabela_Memoria &wTabela);
TResultado<QByteArray> Gravar_Arquivo_Parametros(const QList<TParametro_Relatorio> &wParametros);

// Loads the records of "PARAMS" into wTabela, which keeps its own fields (values matched by name,
// whatever widths the stream declares). An archive without "PARAMS" leaves the table empty and is
// no failure; an unreadable archive or a damaged entry is (the records read before it stay).
TStatus Carregar_Arquivo_Parametros(const QByteArray &wArquivo, TTabela_Memoria &wTabela);
// The same into a list in Sequencia order.
TResultado<QList<TParametro_Relatorio>> Ler_Arquivo_Parametros(const QByteArray &wArquivo);

// ---- What a run takes out of a definition

struct TArquivos_Relatorio {
  QList<TConsultas> wConsultas;             // in archive order, read by the runner's rule
  QList<TParametro_Relatorio> wParametros;  // in Sequencia order
};
// An empty archive gives no queries or no parameters. A query archive that cannot be read or has no
// "Consultas", or a parameter archive that cannot be read, fails with a text naming that archive:
// such a definition is not run.
TResultado<TArquivos_Relatorio> Ler_Arquivos_Relatorio(const QByteArray &wQuerys, const QByteArray &wParametros);
