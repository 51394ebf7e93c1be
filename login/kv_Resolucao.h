#pragma once
// The settings in force: resolved from the stored settings, a configuration key, an address or
// a file; the list of databases of the login panel; and what the connect button puts on the
// back-end in force. Plain logic: the screen wires it to its controls.
#include <QByteArray>
#include <QStringList>
#include <functional>

#include "base/kv_Resultado.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Parametros_Conexao.h"

// Fetches a text by HTTP GET; erro is the request's failure.
using TBuscar_HTTP = std::function<TResultado<QByteArray>(const QString &wEndereco)>;

// Derives the settings in force from the stored ones. With cf_Tipo_BD 8, 9 or 10 the key, then
// the address, then the file is tried; the first that applies decides. erro is the c10 to c17
// text; the caller then keeps its former settings in force.
TResultado<TLista_Parametros> Resolver_Configuracao(const TLista_Parametros &wEdicao, const TCifra &wCifra,
                                                    const TBuscar_HTTP &wBuscar);

// The login panel's database list.
struct TBancos {
  QStringList wEntradas;
  int wSelecionado = -1;
  bool wModo_Testes = false;
};
// wAnterior: the entry selected before (-1 counts as 0).
TBancos Monta_Bancos(const TLista_Parametros &wConexao, int wAnterior);

// The number of cf_Tipo_BD: nullopt when absent, 0 when not a number.
std::optional<int> Tipo_BD(const TLista_Parametros &wLista);

// Back-end kinds the connect button chooses.
enum class TBackend { Testes, Direta, Remota };

// What the connect button sets, step by step.
struct TDestino_Conexao {
  TBackend wBackend = TBackend::Testes;
  bool wModo_Corvantine = false;
  QString wProvedor;   // "MySQL", "Oracle", "PostgreSQL" or "SQL Server" for a direct connection
  QString wServidor;   // host (direct) or the remote address with "/" and the database name
  QString wUsuario, wSenha;
  int wPorta = 0;
  QString wDatabase;   // database of a direct connection
  QStringList wOpcoes; // the provider's specific options, Name=Value
  QString wSchema;     // wSchema of the login state
  int wTimeout_ms = 30000;
  int wBanco_Selecionado = -1;  // the database entry, after the single-entry rule
};

// The connect button's checks and settings (c01 to c05 as erro). wBancos/wSelecionado: the combo.
TResultado<TDestino_Conexao> Preparar_Conexao(const TLista_Parametros &wConexao, const QString &wNome,
                                              const QString &wSenha, const QStringList &wBancos, int wSelecionado);
