/*
 * Reads and writes the users table for the users screen through one shared bind source, wFonte_,
 * which every routine prepares, uses and closes before it returns, so calls must not overlap.
 * Tabela supplies the table name for each statement, and Contar runs the count and maximum queries
 * that Nome_Em_Uso, Existe_ID and Proximo_ID build on. Incluir combines those helpers to retry an
 * insert when another program takes the same id. Alterar and Gravar_Senha confirm a missing row
 * with Existe_ID before raising Usuario_Ausente.
 */
#include "login/kv_Usuarios_Dados.h"

#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"
#include "login/kv_Senhas.h"

namespace {

// Attempts at an id before a refused insert is taken for a real failure.
constexpr int cTentativas_ID = 20;

// Builds the error that Alterar and Gravar_Senha raise when the row for wID is not in the table.
TErro_Dados Usuario_Ausente(int wID) {
  return TErro_Dados(QStringLiteral("O usuário de ID %1 não foi encontrado na tabela de usuários").arg(wID));
}

}  // namespace

QString TTabela_Usuarios::Tabela() const {
  // The schema is checked before it is pasted into the statement text, so a schema that fails
  // Schema_Valido raises before any statement is built.
  if (!Schema_Valido(wEstado_.wSchema)) throw TErro_Dados(QStringLiteral("Schema inválido: %1").arg(wEstado_.wSchema));
  return wEstado_.wSchema + Tabela_Usuarios(wEstado_, true);
}

// Returns the first column of the first row as an int, or 0 when the query returns no row, and
// closes the source before returning.
int TTabela_Usuarios::Contar(const QStringList &wLinhas, const QStringList &wNomes, const QList<TValor> &wValores) {
  Preparar_Consulta(wFonte_, wLinhas, wNomes, wValores, false);
  TConsulta &c = *wFonte_.Consulta();
  c.Abrir();
  const int n = c.Eof() ? 0 : c.Valor(0).toInt();
  Fechar_Consulta(wFonte_);
  return n;
}

QList<TItem_Usuario> TTabela_Usuarios::Listar() {
  Preparar_Consulta(wFonte_,
                    {QStringLiteral("SELECT usID_USUARIO, usNOME, usCOMPLEMENTO FROM ") + Tabela() +
                     QStringLiteral(" ORDER BY usNOME")},
                    {}, {}, false);
  TConsulta &c = *wFonte_.Consulta();
  c.Abrir();
  QList<TItem_Usuario> wItens;
  for (; !c.Eof(); c.Proximo())
    wItens.append({c.Como_Inteiro(QStringLiteral("usID_USUARIO")), c.Como_Texto(QStringLiteral("usNOME")),
                   c.Como_Texto(QStringLiteral("usCOMPLEMENTO"))});
  Fechar_Consulta(wFonte_);
  return wItens;
}

// Maps one row, read with SELECT *, into a TLinha_Usuario, and returns an empty optional when wID
// matches no row.
std::optional<TLinha_Usuario> TTabela_Usuarios::Ler(int wID) {
  Preparar_Consulta(wFonte_,
                    {QStringLiteral("SELECT * FROM ") + Tabela() + QStringLiteral(" WHERE usID_USUARIO = :ID")},
                    {QStringLiteral("ID")}, {TValor(wID)}, false);
  TConsulta &c = *wFonte_.Consulta();
  c.Abrir();
  std::optional<TLinha_Usuario> r;
  if (!c.Eof()) {
    TLinha_Usuario l;
    l.wID = c.Como_Inteiro(QStringLiteral("usID_USUARIO"));
    l.wNome = c.Como_Texto(QStringLiteral("usNOME"));
    l.wComplemento = c.Como_Texto(QStringLiteral("usCOMPLEMENTO"));
    l.wSenha_Armazenada = c.Como_Texto(QStringLiteral("usSENHA"));
    l.wValido_Ate = c.Como_Data_Hora(QStringLiteral("usVALIDO_ATE"));
    l.wForcar_Troca = c.Como_Booleano(QStringLiteral("usFORCAR_TROCA"));
    l.wDireitos_Armazenados = c.Como_Texto(QStringLiteral("usDIREITOS"));
    r = l;
  }
  Fechar_Consulta(wFonte_);
  return r;
}

// The name is upper-cased the same way Incluir and Alterar write it, so the equality test matches
// stored names. Passing wID = -1, as Incluir does, counts the name against every row.
bool TTabela_Usuarios::Nome_Em_Uso(const QString &wNome, int wID) {
  return Contar({QStringLiteral("SELECT COUNT(*) FROM ") + Tabela() +
                 QStringLiteral(" WHERE usNOME = :NOME AND usID_USUARIO <> :ID")},
                {QStringLiteral("NOME"), QStringLiteral("ID")}, {TValor(Maiusculas_Ascii(wNome)), TValor(wID)}) >= 1;
}

bool TTabela_Usuarios::Existe_ID(int wID) {
  return Contar({QStringLiteral("SELECT COUNT(*) FROM ") + Tabela() + QStringLiteral(" WHERE usID_USUARIO = :ID")},
                {QStringLiteral("ID")}, {TValor(wID)}) >= 1;
}

int TTabela_Usuarios::Proximo_ID() {
  // An empty table is answered from the count alone, without asking for the maximum. Otherwise ids
  // 1, 2 and 5 give MAX 5, so the next id is 6.
  if (Contar({QStringLiteral("SELECT COUNT(*) FROM ") + Tabela()}) == 0) return 1;
  return Contar({QStringLiteral("SELECT MAX(usID_USUARIO) FROM ") + Tabela()}) + 1;
}

TTabela_Usuarios::TInclusao TTabela_Usuarios::Incluir(const TLinha_Usuario &l, const QDateTime &wCriado_Em) {
  const QString wNome = Maiusculas_Ascii(l.wNome);
  for (int wTentativa = 1;; ++wTentativa) {
    // The id is computed again on every attempt, so a retry picks up an id that another program
    // inserted in the meantime.
    const int wID = Proximo_ID();
    try {
      Preparar_Consulta(wFonte_,
                        {QStringLiteral("INSERT INTO ") + Tabela() +
                             QStringLiteral(" (usNOME, usSENHA, usCOMPLEMENTO, usID_USUARIO, usCRIADO_EM, "
                                            "usVALIDO_ATE, usFORCAR_TROCA, usDIREITOS)"),
                         QStringLiteral("VALUES (:usNOME, :usSENHA, :usCOMPLEMENTO, :usID_USUARIO, :usCRIADO_EM, "
                                        ":usVALIDO_ATE, :usFORCAR_TROCA, :usDIREITOS);")},
                        {QStringLiteral("usNOME"), QStringLiteral("usSENHA"), QStringLiteral("usCOMPLEMENTO"),
                         QStringLiteral("usID_USUARIO"), QStringLiteral("usCRIADO_EM"), QStringLiteral("usVALIDO_ATE"),
                         QStringLiteral("usFORCAR_TROCA")},
                        {TValor(wNome), TValor(l.wSenha_Armazenada), TValor(l.wComplemento), TValor(wID),
                         TValor(wCriado_Em), TValor(l.wValido_Ate), TValor(l.wForcar_Troca)},
                        false);
      // The rights are passed as Latin-1 bytes in a separate call, after the other parameters. The
      // try block covers this call too, so a refusal raised here also reaches the catch below.
      Atribuir_Parametro(wFonte_, QStringLiteral("usDIREITOS"), l.wDireitos_Armazenados.toLatin1(), true);
      return {wID, false};
    } catch (const TErro_Dados &) {
      // Refused by the unique name or by the key: which one decides whether to try again.
      Fechar_Consulta(wFonte_);
      // A name held by any row means the insert lost to a duplicate name. Nothing was written, so
      // the caller gets wNome_Existente instead of an error.
      if (Nome_Em_Uso(wNome, -1)) return {0, true};
      // Retries only when the id now exists and fewer than cTentativas_ID attempts have been made.
      // On the twentieth failure, or on a refusal with neither cause, the original error is
      // rethrown.
      if (wTentativa < cTentativas_ID && Existe_ID(wID)) continue;
      throw;
    }
  }
}

void TTabela_Usuarios::Alterar(const TLinha_Usuario &l) {
  // Every column except usCRIADO_EM is written. The name is upper-cased again, so a lower-case
  // wNome is still stored in upper case.
  Preparar_Consulta(wFonte_,
                    {QStringLiteral("UPDATE ") + Tabela() +
                         QStringLiteral(" SET usNOME=:usNOME, usSENHA=:usSENHA, usCOMPLEMENTO=:usCOMPLEMENTO,"),
                     QStringLiteral("usVALIDO_ATE=:usVALIDO_ATE, usFORCAR_TROCA=:usFORCAR_TROCA, "
                                    "usDIREITOS=:usDIREITOS WHERE usID_USUARIO = :usID_USUARIO;")},
                    {QStringLiteral("usNOME"), QStringLiteral("usSENHA"), QStringLiteral("usCOMPLEMENTO"),
                     QStringLiteral("usVALIDO_ATE"), QStringLiteral("usFORCAR_TROCA"), QStringLiteral("usID_USUARIO")},
                    {TValor(Maiusculas_Ascii(l.wNome)), TValor(l.wSenha_Armazenada), TValor(l.wComplemento),
                     TValor(l.wValido_Ate), TValor(l.wForcar_Troca), TValor(l.wID)},
                    false);
  Atribuir_Parametro(wFonte_, QStringLiteral("usDIREITOS"), l.wDireitos_Armazenados.toLatin1(), true);
  // Some systems count only rows whose values changed: a row that is there was written.
  const qint64 n = wFonte_.Consulta()->Linhas_Afetadas();
  Fechar_Consulta(wFonte_);
  if (n == 0 && !Existe_ID(l.wID)) throw Usuario_Ausente(l.wID);
}

void TTabela_Usuarios::Excluir(int wID) {
  Preparar_Consulta(wFonte_, {QStringLiteral("DELETE FROM ") + Tabela() + QStringLiteral(" WHERE usID_USUARIO = :ID")},
                    {QStringLiteral("ID")}, {TValor(wID)}, true);
  Fechar_Consulta(wFonte_);
}

std::optional<QString> TTabela_Usuarios::Senha(int wID) {
  Preparar_Consulta(wFonte_,
                    {QStringLiteral("SELECT usSENHA FROM ") + Tabela() + QStringLiteral(" WHERE usID_USUARIO = :ID")},
                    {QStringLiteral("ID")}, {TValor(wID)}, false);
  TConsulta &c = *wFonte_.Consulta();
  c.Abrir();
  std::optional<QString> r;
  if (!c.Eof()) r = c.Como_Texto(QStringLiteral("usSENHA"));
  Fechar_Consulta(wFonte_);
  return r;
}

void TTabela_Usuarios::Gravar_Senha(int wID, const QString &wSenha_Cifrada, bool wHost) {
  // In host mode only the password column changes. Otherwise usFORCAR_TROCA is also set to false,
  // which ends a forced change.
  if (wHost)
    Preparar_Consulta(
        wFonte_,
        {QStringLiteral("UPDATE ") + Tabela() + QStringLiteral(" SET usSENHA = :SENHA WHERE usID_USUARIO = :ID")},
        {QStringLiteral("ID"), QStringLiteral("SENHA")}, {TValor(wID), TValor(wSenha_Cifrada)}, true);
  else
    Preparar_Consulta(wFonte_,
                      {QStringLiteral("UPDATE ") + Tabela() +
                       QStringLiteral(" SET usSENHA = :SENHA, usFORCAR_TROCA = :FORCAR WHERE usID_USUARIO = :ID")},
                      {QStringLiteral("ID"), QStringLiteral("SENHA"), QStringLiteral("FORCAR")},
                      {TValor(wID), TValor(wSenha_Cifrada), TValor(false)}, true);
  const qint64 n = wFonte_.Consulta()->Linhas_Afetadas();
  Fechar_Consulta(wFonte_);
  // As in Alterar, zero affected rows raises only when the id is truly absent.
  if (n == 0 && !Existe_ID(wID)) throw Usuario_Ausente(wID);
}
