/*
 * Builds the SQL of the report catalog and reads the stored parts of one report. Abrir_Lista
 * prepares the list query, adds the validity and access filter when wPreview is set, appends the
 * ordering and opens it. Ler_Partes_Relatorio fetches one row by csID, reads its blobs in order
 * and checks their sizes. It closes the query on every way out.
 */
#include "reports/kv_Catalogo.h"

#include <QBuffer>

#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "formatos/kv_Template.h"

QString Grupos_Uso(const QString &wDireitos) {
  // Either of these two rights grants every group from 1 to 50.
  const bool wTodos = wDireitos.contains(QStringLiteral("RPT.AD-")) || wDireitos.contains(QStringLiteral("600.00-"));
  QString wLista = QStringLiteral("(0 ");
  // Example: rights holding "600.03-" and "600.12-" give "(0 , 3, 12)". Group 0 is always in the
  // list.
  for (int n = 1; n <= 50; ++n) {
    if (wTodos || wDireitos.contains(QStringLiteral("600.%1-").arg(n, 2, 10, QLatin1Char('0'))))
      wLista += QStringLiteral(", %1").arg(n);
  }
  return wLista + QLatin1Char(')');
}

QStringList SQL_Lista(const TEstado_Login &wEstado, TDialeto_SQL wDialeto) {
  const QString t = Tabela_Relatorios(wEstado, false);
  QStringList wItens;
  for (const char *c : {"csDESCRICAO", "csRESUMO", "csIMAGEM"})
    wItens << SQL_Coluna_Limitada(wDialeto, t, Coluna_Limitada(QLatin1String(c)));
  // The three limited columns are built for the query's dialect, and the statement is returned as
  // a one-line list.
  return {QStringLiteral("SELECT csID, ") + wItens.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
          wEstado.wSchema + Tabela_Relatorios(wEstado, true)};
}

QStringList Filtro_Catalogo(const QString &wDireitos) {
  // Every line but the last ends in AND, so the lines join into one condition. The three
  // parameters are bound in Abrir_Lista with the current time and true for both flags.
  return {QStringLiteral("WHERE (csDATA_INICIAL IS NULL OR csDATA_INICIAL <= :wAGORA) AND"),
          QStringLiteral("(csDATA_FINAL IS NULL OR csDATA_FINAL >= :wAGORA) AND"),
          QStringLiteral("csTESTE_OK = :csTESTE_OK AND csSTATUS = :csSTATUS AND csIMAGEM IS NOT NULL AND "),
          QStringLiteral("csDIREITO_USO IN ") + Grupos_Uso(wDireitos)};
}

void Abrir_Lista(TFonte_Dados &wFonte, const TEstado_Login &wEstado, bool wPreview, const QDateTime &wAgora) {
  if (!Schema_Valido(wEstado.wSchema)) throw TErro_Dados(QStringLiteral("Schema inválido: ") + wEstado.wSchema);
  if (!wFonte.Consulta()) throw TErro_Dados(QStringLiteral("A fonte de dados não está ligada a uma consulta"));
  Preparar_Consulta(wFonte, SQL_Lista(wEstado, wFonte.Consulta()->Dialeto()), {}, {}, false);
  if (wPreview) {
    Complementar_Consulta(wFonte, Filtro_Catalogo(wEstado.wDireitos),
                          {QStringLiteral("wAGORA"), QStringLiteral("csTESTE_OK"), QStringLiteral("csSTATUS")},
                          {TValor(wAgora), TValor(true), TValor(true)}, false);
  }
  // Added last, so ORDER BY follows the optional WHERE.
  Complementar_Consulta(wFonte, {QStringLiteral("ORDER BY csDESCRICAO")}, {}, {}, false);
  wFonte.Consulta()->Abrir();
}

namespace {

bool Ler_Blob(TFonte_Dados &wFonte, const QString &wCampo, QByteArray &wBytes) {
  // The buffer writes into the caller's wBytes, so the blob ends up there.
  QBuffer wFluxo(&wBytes);
  return wFluxo.open(QIODevice::WriteOnly) && Ler_Campo_Blob(wFonte, wCampo, wFluxo);
}

}  // namespace

TResultado<TPartes_Relatorio> Ler_Partes_Relatorio(TFonte_Dados &wFonte, const TEstado_Login &wEstado, int csID) {
  using R = TResultado<TPartes_Relatorio>;
  if (!Schema_Valido(wEstado.wSchema)) throw TErro_Dados(QStringLiteral("Schema inválido: ") + wEstado.wSchema);
  // Closes the query on each return and on any exception thrown from here on; the schema check
  // above throws before anything is opened.
  struct TFechar {
    TFonte_Dados &f;
    ~TFechar() { Fechar_Consulta(f); }
  } wFechar{wFonte};
  if (!wFonte.Consulta()) throw TErro_Dados(QStringLiteral("A fonte de dados não está ligada a uma consulta"));
  const QStringList wColunas = {QStringLiteral("csTEMPLATE"), QStringLiteral("csPARAMETROS"),
                                QStringLiteral("csQUERYS"), QStringLiteral("csCOMENTARIOS")};
  QStringList wItens;
  for (const QString &c : wColunas)
    wItens << SQL_Coluna_Limitada(wFonte.Consulta()->Dialeto(), Tabela_Relatorios(wEstado, false), Coluna_Limitada(c));
  Preparar_Consulta(wFonte,
                    {QStringLiteral("SELECT ") + wItens.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                     wEstado.wSchema + Tabela_Relatorios(wEstado, true) + QStringLiteral(" WHERE csID = :csID")},
                    {QStringLiteral("csID")}, {TValor(csID)}, false);
  wFonte.Consulta()->Abrir();
  if (wFonte.Consulta()->Eof()) return R::Falha(cSem_Definicao);
  // A part past what the screens hold was not fetched: refused with its reason.
  Conferir_Limites(*wFonte.Consulta(), wColunas);

  TPartes_Relatorio p;
  QByteArray wArquivo;
  // The parts are read in a fixed order, and the first failure decides the error. A stored
  // template of at most 4 bytes counts as missing.
  if (!Ler_Blob(wFonte, QStringLiteral("csTEMPLATE"), wArquivo)) return R::Falha(cModelo_Invalido);
  if (wArquivo.size() <= 4) return R::Falha(cSem_Modelo);
  const TTemplate_Expandido wExpandido = Expandir_Template(wArquivo);
  if (!wExpandido.wOk) return R::Falha(wExpandido.wErro.isEmpty() ? cModelo_Fora_Padrao : wExpandido.wErro);
  p.wTemplate = wExpandido.wPlanilha;
  if (!Ler_Blob(wFonte, QStringLiteral("csPARAMETROS"), p.wParametros)) return R::Falha(cParametros_Invalidos);
  if (!Ler_Blob(wFonte, QStringLiteral("csQUERYS"), p.wQuerys)) return R::Falha(cQuerys_Invalidas);
  // The size of the expanded sheet is checked only after parameters and queries have been read.
  if (p.wTemplate.size() <= 9) return R::Falha(cPlanilha_Vazia);
  // Comments are optional: a failed read leaves them empty instead of failing.
  if (!Ler_Blob(wFonte, QStringLiteral("csCOMENTARIOS"), p.wComentarios)) p.wComentarios.clear();
  return R::Sucesso(std::move(p));
}
