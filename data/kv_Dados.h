#pragma once
// The main window's data and the data-layer routines every screen calls.
//
// TDados holds the three back-ends (the local test database vt_Banco, the direct connection
// un_Corvantine, the remote database rm_Corvantine) and the bind sources the main window owns.
// The back-end of a bind source is chosen by the login state's flags when Definir_Destino binds
// it: wModo_Testes (the test database, whatever wModo_UniDAC says), else wModo_UniDAC (direct),
// else the remote database. Screens bind in their entry routine, so a new login is picked up.
//
// Preparar_Consulta, Complementar_Consulta, Definir_Parametros and Atribuir_Parametro raise
// TErro_Dados (kv_Valor.h) on every failure (a name the text lacks, a value that does not convert,
// a database error); callers catch it and report with their own code. The blob routines catch
// everything and return false without a message. Main thread only.
#include <QIODevice>
#include <QList>
#include <QStringList>

#include "banco_teste/kv_Banco_Teste.h"
#include "base/kv_Resultado.h"
#include "data/kv_Conexao_Direta.h"
#include "data/kv_Conexao_Remota.h"
#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

class TDados {
 public:
  // wEstado is the main window's login state; it must outlive this object.
  explicit TDados(TEstado_Login &wEstado) : wEstado_(wEstado) {}

  TEstado_Login &Estado() const { return wEstado_; }

  TBanco_Teste vt_Banco;
  TConexao_Direta un_Corvantine;
  TConexao_Remota rm_Corvantine;

  // The main window's bind sources: users list, one-off work, password rules, log writer, sample data.
  TFonte_Dados bd_Usuarios, bd_Work, bd_Rec_Senha, db_LOG, db_Teste, db_Teste_i;

  // The connection the flags choose; for the remote database and the direct connection, whether it
  // is open decides whether anything is logged.
  TConexao &Conexao_Em_Uso();

 private:
  TEstado_Login &wEstado_;
};

// Binds the bind source to a new dataset of the back-end in force; a failure carries the back-end's
// message (the screens show it with M28, servicos/kv_Mensagens.h).
TStatus Definir_Destino(TFonte_Dados &wFonte, TDados &wDados);

// Closes the dataset, replaces its SQL text by the lines, sets the i-th name from the i-th value
// by the typing rule and executes when asked. REQUIRES: wValores has at least as many entries as
// wNomes (raises otherwise); extra values are ignored. Returns true.
bool Preparar_Consulta(TFonte_Dados &wFonte, const QStringList &wLinhas, const QStringList &wNomes,
                       const QList<TValor> &wValores, bool wExecutar);
// As Preparar_Consulta, but appends the lines to the text already there (parameters already set
// keep their values).
bool Complementar_Consulta(TFonte_Dados &wFonte, const QStringList &wLinhas, const QStringList &wNomes,
                           const QList<TValor> &wValores, bool wExecutar);
// Sets parameters on the text already there and executes when asked (one row of a repeated insert).
bool Definir_Parametros(TFonte_Dados &wFonte, const QStringList &wNomes, const QList<TValor> &wValores, bool wExecutar);

enum class TTipo_Blob { Blob, Memo };  // Memo binds the bytes as UTF-8 text

// Load the whole stream (from position 0) into the named parameter as a blob and execute when
// asked; false on any failure, with no message. The stream must be open for reading.
bool Carregar_Parametro_Texto(TFonte_Dados &wFonte, const QString &wNome, QIODevice &wFluxo, bool wExecutar,
                              TTipo_Blob wTipo = TTipo_Blob::Blob);
bool Carregar_Parametro_Blob(TFonte_Dados &wFonte, const QString &wNome, QIODevice &wFluxo, bool wExecutar,
                             TTipo_Blob wTipo = TTipo_Blob::Blob);
// Writes the named blob field of the current record into the stream from position 0 (the stream
// is not truncated: pass an empty one). A NULL field writes nothing and returns true. False on any
// failure, with no message. The stream must be open for writing.
bool Ler_Campo_Blob(TFonte_Dados &wFonte, const QString &wCampo, QIODevice &wFluxo);
// Sets the named parameter to the bytes of an object (the report icon as PNG) and executes when
// asked. Returns true; raises on failure.
bool Atribuir_Parametro(TFonte_Dados &wFonte, const QString &wNome, const QByteArray &wOrigem, bool wExecutar);
// True when the bind source has a dataset and it is open.
bool Consulta_Ativa(const TFonte_Dados &wFonte);
// Closes the dataset, when there is one.
void Fechar_Consulta(TFonte_Dados &wFonte);
