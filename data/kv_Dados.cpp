/*
 * Binds a bind source to a dataset of the back-end in force and drives that dataset: it sets the
 * SQL text, binds parameters, loads and reads blobs through Qt streams, and executes. Each routine
 * first reaches the dataset through Consulta_De, which raises when Definir_Destino never bound the
 * source. The SQL routines let that error and any dataset error propagate, while Carregar and
 * Ler_Campo_Blob catch every exception and return false. Conexao_Em_Uso reads the login flags at
 * each call, so a binding follows the state at that moment.
 */
#include "data/kv_Dados.h"

namespace {

// Gives the bound dataset by reference, or raises TErro_Dados when the source has none, so the
// routines below need no null check of their own.
TConsulta &Consulta_De(TFonte_Dados &wFonte) {
  TConsulta *c = wFonte.Consulta();
  if (!c) throw TErro_Dados(QStringLiteral("A fonte de dados não tem destino definido"));
  return *c;
}

// Pairs names and values by index. A shorter value list raises before any parameter is set: 3
// names and 2 values raise with "3 nomes, 2 valores", while 2 names and 3 values set two
// parameters and ignore the third.
void Atribuir(TConsulta &c, const QStringList &wNomes, const QList<TValor> &wValores) {
  if (wValores.size() < wNomes.size())
    throw TErro_Dados(QStringLiteral("Faltam valores para os parâmetros (%1 nomes, %2 valores)")
                          .arg(wNomes.size())
                          .arg(wValores.size()));
  for (qsizetype i = 0; i < wNomes.size(); ++i) c.Atribuir_Valor(wNomes.at(i), wValores.at(i));
}

bool Carregar(TFonte_Dados &wFonte, const QString &wNome, QIODevice &wFluxo, bool wExecutar, TTipo_Blob wTipo) {
  try {
    TConsulta &c = Consulta_De(wFonte);
    // Rewinding makes the whole content load wherever the caller left the position; a device that
    // cannot seek gives false.
    if (!wFluxo.isReadable() || !wFluxo.seek(0)) return false;
    QByteArray wBytes = wFluxo.readAll();
    // An empty device can give a null array; it is replaced by an empty, non-null one so the bound
    // value is zero bytes.
    if (wBytes.isNull()) wBytes = QByteArray("", 0);
    // Memo decodes the bytes as UTF-8 and binds a text value; Blob binds the bytes unchanged.
    if (wTipo == TTipo_Blob::Memo)
      c.Atribuir_Valor(wNome, TValor(QString::fromUtf8(wBytes)));
    else
      c.Atribuir_Blob(wNome, wBytes);
    if (wExecutar) c.Executar();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TConexao &TDados::Conexao_Em_Uso() {
  if (wEstado_.wModo_Testes) return vt_Banco;
  if (wEstado_.wModo_UniDAC) return un_Corvantine;
  return rm_Corvantine;
}

TStatus Definir_Destino(TFonte_Dados &wFonte, TDados &wDados) {
  try {
    // The new dataset from the chosen connection is handed to the source; an exception from the
    // back-end becomes a Banco failure carrying its what() text.
    wFonte.Definir_Consulta(wDados.Conexao_Em_Uso().Nova_Consulta());
    return TStatus::Sucesso();
  } catch (const std::exception &e) {
    return TStatus::Falha(QString::fromUtf8(e.what()), TTipo_Erro::Banco);
  }
}

bool Preparar_Consulta(TFonte_Dados &wFonte, const QStringList &wLinhas, const QStringList &wNomes,
                       const QList<TValor> &wValores, bool wExecutar) {
  TConsulta &c = Consulta_De(wFonte);
  // The dataset is closed before its text is replaced, since it may still hold the result of an
  // earlier statement.
  c.Fechar();
  c.Definir_SQL(wLinhas);
  Atribuir(c, wNomes, wValores);
  if (wExecutar) c.Executar();
  return true;
}

bool Complementar_Consulta(TFonte_Dados &wFonte, const QStringList &wLinhas, const QStringList &wNomes,
                           const QList<TValor> &wValores, bool wExecutar) {
  TConsulta &c = Consulta_De(wFonte);
  // An empty list leaves the text as it is; otherwise the new lines go after the existing ones,
  // e.g. a SELECT followed by an extra "AND x = :x" line.
  if (!wLinhas.isEmpty()) c.Definir_SQL(c.SQL() + wLinhas);
  Atribuir(c, wNomes, wValores);
  if (wExecutar) c.Executar();
  return true;
}

bool Definir_Parametros(TFonte_Dados &wFonte, const QStringList &wNomes, const QList<TValor> &wValores,
                        bool wExecutar) {
  TConsulta &c = Consulta_De(wFonte);
  Atribuir(c, wNomes, wValores);
  if (wExecutar) c.Executar();
  return true;
}

bool Carregar_Parametro_Texto(TFonte_Dados &wFonte, const QString &wNome, QIODevice &wFluxo, bool wExecutar,
                              TTipo_Blob wTipo) {
  return Carregar(wFonte, wNome, wFluxo, wExecutar, wTipo);
}

bool Carregar_Parametro_Blob(TFonte_Dados &wFonte, const QString &wNome, QIODevice &wFluxo, bool wExecutar,
                             TTipo_Blob wTipo) {
  return Carregar(wFonte, wNome, wFluxo, wExecutar, wTipo);
}

bool Ler_Campo_Blob(TFonte_Dados &wFonte, const QString &wCampo, QIODevice &wFluxo) {
  try {
    TConsulta &c = Consulta_De(wFonte);
    if (!wFluxo.isWritable() || !wFluxo.seek(0)) return false;
    const QVariant v = c.Valor(wCampo);
    if (!v.isValid()) return true;
    // A text value is written as its UTF-8 bytes; any other type goes through toByteArray.
    const QByteArray wBytes = v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
    // True only when every byte was written; a short write or -1 gives false.
    return wFluxo.write(wBytes) == wBytes.size();
  } catch (...) {
    return false;
  }
}

bool Atribuir_Parametro(TFonte_Dados &wFonte, const QString &wNome, const QByteArray &wOrigem, bool wExecutar) {
  TConsulta &c = Consulta_De(wFonte);
  c.Atribuir_Blob(wNome, wOrigem);
  if (wExecutar) c.Executar();
  return true;
}

// The dataset pointer is checked first, so an unbound source counts as not active rather than
// being dereferenced.
bool Consulta_Ativa(const TFonte_Dados &wFonte) { return wFonte.Consulta() && wFonte.Consulta()->Ativa(); }

void Fechar_Consulta(TFonte_Dados &wFonte) {
  if (wFonte.Consulta()) wFonte.Consulta()->Fechar();
}
