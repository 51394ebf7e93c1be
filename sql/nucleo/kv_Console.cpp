/*
 * Rules of the SQL console without widgets. It checks whether a text may run and maps a database
 * system to its script dialect. It runs a split script statement by statement through a callback
 * that stops at the first TErro_Dados. It also covers script file names, zoom limits and the
 * result-button states.
 */
#include "sql/nucleo/kv_Console.h"

// For example, " x\n" trims to one character, so it does not run.
bool Texto_SQL_Suficiente(const QString &wTexto) { return wTexto.trimmed().size() >= 2; }

bool Texto_SQL_Com_Conteudo(const QString &wTexto) { return !wTexto.trimmed().isEmpty(); }

TDialeto_Script Dialeto_Script(TSistema_BD wSistema) {
  switch (wSistema) {
    case TSistema_BD::PostgreSQL:
      return TDialeto_Script::PostgreSQL;
    case TSistema_BD::MySQL:
      return TDialeto_Script::MySQL;
    case TSistema_BD::SQL_Server:
      return TDialeto_Script::SQL_Server;
    case TSistema_BD::Oracle:
    // Oracle and RemoteDB fall through to the Padrao dialect.
    case TSistema_BD::RemoteDB:
      break;
  }
  return TDialeto_Script::Padrao;
}

TStatus Executar_Script(TConexao &wConexao, const QString &wScript, TDialeto_Script wDialeto) {
  // Each statement runs on a fresh dataset from Nova_Consulta.
  return Executar_Script([&wConexao](const QString &t) { wConexao.Nova_Consulta()->Executar_Texto(t); }, wScript,
                         wDialeto);
}

TStatus Executar_Script(const std::function<void(const QString &)> &wExecutar, const QString &wScript,
                        TDialeto_Script wDialeto) {
  const QList<TComando_Script> wComandos = Dividir_Script(wScript, wDialeto);
  for (qsizetype i = 0; i < wComandos.size(); ++i) {
    const TComando_Script &c = wComandos[i];
    try {
      wExecutar(c.wTexto);
    } catch (const TErro_Dados &e) {
      QString wTexto = c.wTexto;
      // The quoted statement is cut to 500 characters plus " ...". Its number is 1-based and
      // counted out of all the statements.
      if (wTexto.size() > 500) wTexto = wTexto.left(500) + QStringLiteral(" ...");
      return TStatus::Falha(e.Mensagem() +
                                QStringLiteral("\r\n\r\nComando %1 de %2 (linha %3):\r\n")
                                    .arg(i + 1)
                                    .arg(wComandos.size())
                                    .arg(c.wLinha) +
                                wTexto,
                            TTipo_Erro::Banco);
    }
  }
  return {};
}

namespace {
QString Extensao(const QString &wArquivo) {
  // A dot counts only after the last slash or backslash: "d.v/f" has no extension. The result is
  // uppercased and keeps the dot.
  const qsizetype wBarra = qMax(wArquivo.lastIndexOf(u'/'), wArquivo.lastIndexOf(u'\\'));
  const qsizetype wPonto = wArquivo.lastIndexOf(u'.');
  return wPonto > wBarra ? wArquivo.mid(wPonto).toUpper() : QString();
}
}  // namespace

bool Extensao_Script_Valida(const QString &wArquivo) {
  const QString e = Extensao(wArquivo);
  return e == u".SQL" || e == u".TXT";
}

QString Nome_Script_Salvo(const QString &wArquivo) {
  if (Extensao_Script_Valida(wArquivo)) return wArquivo;
  const QString e = Extensao(wArquivo);
  // For example, "a.csv" becomes "a.SQL", and "a" becomes "a.SQL".
  return (e.isEmpty() ? wArquivo : wArquivo.left(wArquivo.size() - e.size())) + QStringLiteral(".SQL");
}

// For example, 39 goes to 40, and 40 stays at 40.
int Zoom_Mais(int wTamanho) { return qMin(wTamanho + 2, 40); }
int Zoom_Menos(int wTamanho) { return qMax(wTamanho - 2, 10); }

TBotoes_Grade Botoes_Grade(bool wAtivo, bool wVazio, bool wInicio, bool wFim, bool wDireito) {
  TBotoes_Grade b;
  // For a closed result, all buttons stay off.
  if (!wAtivo) return b;
  b.wExportar = wDireito && !wVazio;
  b.wAnteriores = !wInicio && !wVazio;
  b.wSeguintes = !wFim && !wVazio;
  return b;
}
