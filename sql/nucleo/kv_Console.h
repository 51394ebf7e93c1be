#pragma once
// The SQL console's rules without its widgets: which texts may run, running a script statement by
// statement, the script files, the zoom steps and the states of the result buttons.
#include <QString>
#include <QStringList>
#include <functional>

#include "base/kv_Resultado.h"
#include "data/kv_Consulta.h"
#include "data/kv_Sistema_BD.h"
#include "remotedb/kv_Script_SQL.h"

// A text runs when, trimmed of blanks and line breaks, it has at least 2 characters.
bool Texto_SQL_Suficiente(const QString &wTexto);
// The editor has content: the trimmed text is not empty.
bool Texto_SQL_Com_Conteudo(const QString &wTexto);

// The splitting rules of the scripts of a database system (the local test database: Padrao).
TDialeto_Script Dialeto_Script(TSistema_BD wSistema);

// Runs the statements of the script one after the other on new datasets of the connection, each
// exactly as written, and checks each one's outcome. Stops at the first failure and returns the
// server's message followed by the statement that failed: its number, the line it begins on and its
// text; empty on success, which means every statement ran. The statements before the failing one
// stay done; none after it runs.
TStatus Executar_Script(TConexao &wConexao, const QString &wScript, TDialeto_Script wDialeto = TDialeto_Script::Padrao);
// The same with each statement run by wExecutar, which raises TErro_Dados when it fails.
TStatus Executar_Script(const std::function<void(const QString &)> &wExecutar, const QString &wScript,
                        TDialeto_Script wDialeto);

// Script files (read and written by formatos/kv_Script.h): the extension (in any letter case) must be .SQL or .TXT to load.
bool Extensao_Script_Valida(const QString &wArquivo);
// The name a script is saved under: as chosen when it ends in .SQL or .TXT, else with ".SQL" in
// place of its extension (appended when it has none).
QString Nome_Script_Salvo(const QString &wArquivo);
// Editor font sizes: up or down by 2, between 10 and 40.
int Zoom_Mais(int wTamanho);
int Zoom_Menos(int wTamanho);

// The result buttons for a result state.
struct TBotoes_Grade {
  bool wExportar = false;    // btXLS, btTXT, btCSV, btHTML
  bool wAnteriores = false;  // btFirst, btPrior
  bool wSeguintes = false;   // btNext, btLast
};
// wAtivo: the result is open; wVazio: it has no current record; wInicio, wFim: at its beginning,
// at its end; wDireito: the user may export.
TBotoes_Grade Botoes_Grade(bool wAtivo, bool wVazio, bool wInicio, bool wFim, bool wDireito);
