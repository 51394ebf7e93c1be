#include "data/kv_Tabelas.h"

#include <QDateTime>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"

namespace {

QString Nome(bool wCom_Ponto, const char *wNome) {
  const QString s = QString::fromLatin1(wNome);
  return wCom_Ponto ? u'.' + s : s;
}

}  // namespace

QString Tabela_Relatorios(const TEstado_Login &wEstado, bool wCom_Ponto) {
  return Nome(wCom_Ponto, wEstado.wModo_Corvantine ? "RAZI920V" : "KZ4_REPORTS");
}

QString Tabela_Usuarios(const TEstado_Login &wEstado, bool wCom_Ponto) {
  return Nome(wCom_Ponto, wEstado.wModo_Corvantine ? "CRV0070A" : "KZ4_USERS");
}

QString Tabela_Configuracao(const TEstado_Login &wEstado, bool wCom_Ponto) {
  return Nome(wCom_Ponto, wEstado.wModo_Corvantine ? "CRV0000Z" : "KZ4_CONFIG");
}

QString Tabela_Logs(const TEstado_Login &wEstado, bool wCom_Ponto) {
  return Nome(wCom_Ponto, wEstado.wModo_Corvantine ? "CRV0072A" : "KZ4_LOGS");
}

bool Schema_Valido(const QString &wSchema) {
  if (wSchema.isEmpty() || wSchema.size() > 128) return false;
  for (qsizetype i = 0; i < wSchema.size(); ++i) {
    const char16_t c = wSchema.at(i).unicode();
    const bool wLetra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
    const bool wDigito = c >= u'0' && c <= u'9';
    if (!wLetra && !(wDigito && i > 0)) return false;
  }
  return true;
}

TStatus Grava_Log(TDados &wDados, const QString &wOperacao, const QString &wDescricao, const QString &wDetalhe) {
  const TEstado_Login &wEstado = wDados.Estado();
  if (wEstado.wModo_Testes || wEstado.wDireitos.contains(cDireito_Sem_Registro) || wOperacao.isEmpty())
    return TStatus::Sucesso();
  const bool wConectado = wEstado.wModo_UniDAC ? wDados.un_Corvantine.Conectado() : wDados.rm_Corvantine.Conectado();
  if (!wConectado) return TStatus::Sucesso();
  if (!Schema_Valido(wEstado.wSchema))
    return TStatus::Falha(QStringLiteral("Schema inválido: %1").arg(wEstado.wSchema), TTipo_Erro::Entrada);
  try {
    if (!wDados.db_LOG.Consulta()) wDados.db_LOG.Definir_Consulta(wDados.Conexao_Em_Uso().Nova_Consulta());
    const QString wDetalhe_Cortado = wDetalhe.left(249);
    const QStringList wLinhas = {
        QStringLiteral("INSERT INTO ") + wEstado.wSchema + Tabela_Logs(wEstado, true) +
            QStringLiteral(" (lgDATA_OPERACAO, usID_USUARIO, lgOPERACAO, lgDESCRICAO, lgHISTORICO)"),
        QStringLiteral("VALUES (:DATA, :USUARIO, :OPERACAO, :DESCRICAO, :HISTORICO)")};
    const QString wHistorico = wEstado.wModo_UniDAC ? wDetalhe_Cortado.trimmed() : wDetalhe_Cortado;
    Preparar_Consulta(
        wDados.db_LOG, wLinhas, {"DATA", "USUARIO", "OPERACAO", "DESCRICAO", "HISTORICO"},
        {QDateTime::currentDateTime(), wEstado.wID_Usuario, TValor::Texto_Ansi(wOperacao.left(1).toUpper()),
         TValor::Texto_Ansi(wDescricao.left(60)), TValor::Texto_Ansi(wHistorico)},
        true);
  } catch (const std::exception &e) {
    return TStatus::Falha(QString::fromUtf8(e.what()), TTipo_Erro::Banco);
  }
  return TStatus::Sucesso();
}
