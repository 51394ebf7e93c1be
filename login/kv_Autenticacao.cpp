/*
 * Runs the login's checks on the open connection and turns each outcome into a TAutenticacao.
 * Autenticar first counts the users table, and an empty one lets anyone in with administrator
 * rights. Otherwise it reads the named user's row through the bd_Work source, checks the password
 * and expands the stored rights. Outside host-product mode it also checks the validity date, the
 * rights' length and the forced change. Each early exit closes the query before returning, an
 * exception becomes an M22 carrying its text, and Mensagem turns the failure into the text the
 * window shows.
 */
#include "login/kv_Autenticacao.h"

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Chave.h"
#include "login/kv_Senhas.h"

// Only M20, M21 and M22 produce text; M22 appends the database's message after a CRLF.
QString TAutenticacao::Mensagem() const {
  switch (wFalha) {
    case TFalha_Login::M20:
      return QStringLiteral("Não existe usuário com o nome informado ou a senha digitada está incorreta (M20)");
    case TFalha_Login::M21:
      return QStringLiteral("Sua conta de usuário está inativa (M21)");
    case TFalha_Login::M22:
      return QStringLiteral("Ocorreu o erro abaixo durante a autenticação no servidor (M22):\r\n") + wDetalhe;
    case TFalha_Login::Nenhuma:
    case TFalha_Login::Sem_Direitos:
    case TFalha_Login::Chave_Diferente:  // said by the M29 in wErros
      break;
  }
  return {};
}

namespace {

// Sets the failure on a copy of the result so far, keeping the errors and fields already filled
// in.
TAutenticacao Falha(TAutenticacao r, TFalha_Login wFalha) {
  r.wFalha = wFalha;
  return r;
}

}  // namespace

TAutenticacao Autenticar(TDados &wDados, const TCifra &wCifra, const TEmbaralhamento &wEmbaralhamento,
                         const QString &wNome, const QString &wSenha, const QDateTime &wAgora) {
  const TEstado_Login &wEstado = wDados.Estado();
  TAutenticacao r;
  TFonte_Dados &wWork = wDados.bd_Work;
  try {
    // Binds bd_Work first; a failing status is thrown so that the catch below reports it as M22.
    if (const TStatus wDestino = Definir_Destino(wWork, wDados); !wDestino) throw TErro_Dados(wDestino.wErro);
    const QString wTabela = wEstado.wSchema + Tabela_Usuarios(wEstado, true);
    // The count decides between the empty-table login and the normal checks; it is closed before
    // the user query is prepared on the same source.
    Preparar_Consulta(wWork, {QStringLiteral("SELECT COUNT(*) QTDE FROM ") + wTabela}, {}, {}, false);
    wWork.Consulta()->Abrir();
    const int wQuantidade = wWork.Consulta()->Valor(0).toInt();
    Fechar_Consulta(wWork);
    // A zero count admits the login with administrator rights and user ID -1, without looking at
    // the name or password.
    if (wQuantidade <= 0) {
      r.wSem_Usuarios = true;
      r.wIdentificado = true;
      r.wDireitos = cDireito_Administrador;
      r.wID_Usuario = -1;
      return r;
    }
    // The host product's table has no validity or forced-change columns, so only three columns are
    // read there.
    const QString wCampos = wEstado.wModo_Corvantine ? QStringLiteral("SELECT usID_USUARIO, usDIREITOS, usSENHA FROM")
                                                     : QStringLiteral(
                                                           "SELECT usID_USUARIO, usDIREITOS, usSENHA, usVALIDO_ATE, "
                                                           "usFORCAR_TROCA FROM");
    // The typed name is bound upper-cased in ASCII as ANSI text.
    Preparar_Consulta(wWork, {wCampos, wTabela + QStringLiteral(" WHERE usNOME = :NOME")}, {QStringLiteral("NOME")},
                      {TValor::Texto_Ansi(Maiusculas_Ascii(wNome))}, false);
    TConsulta &wUsuario = *wWork.Consulta();
    wUsuario.Abrir();
    bool wConfere = false;
    if (!wUsuario.Eof()) {
      const TResultado<bool> wSenha_Confere = Confere_Senha(wCifra, wEstado.wModo_Corvantine, wEmbaralhamento,
                                                            wUsuario.Como_Texto(QStringLiteral("usSENHA")), wSenha);
      // A failed check is kept in wErros. A key mismatch stops here; any other failure falls
      // through to M20 because wConfere stays false.
      if (!wSenha_Confere) {
        r.wErros << wSenha_Confere.wErro;
        // Not the password's fault: the user reads why, and no M20 that blames the password.
        if (wSenha_Confere.wErro.endsWith(Texto_Chave_Diferente())) {
          Fechar_Consulta(wWork);
          return Falha(r, TFalha_Login::Chave_Diferente);
        }
      }
      wConfere = wSenha_Confere.Ok() && *wSenha_Confere;
    }
    if (!wConfere) {
      Fechar_Consulta(wWork);
      return Falha(r, TFalha_Login::M20);
    }
    // Rights that fail to expand are reported in wErros but do not stop the login by themselves;
    // they become an empty text.
    const TResultado<QString> wDireitos = Expandir_Direitos(wUsuario.Como_Texto(QStringLiteral("usDIREITOS")));
    if (!wDireitos) r.wErros << wDireitos.wErro;
    r.wDireitos = wDireitos.Ok() ? *wDireitos : QString();
    r.wID_Usuario = wUsuario.Como_Inteiro(QStringLiteral("usID_USUARIO"));
    r.wIdentificado = true;
    if (!wEstado.wModo_Corvantine) {
      // An empty date reads as an invalid one, which is before any time.
      const QDateTime wValido_Ate = wUsuario.Como_Data_Hora(QStringLiteral("usVALIDO_ATE"));
      // A date equal to wAgora still passes; only one strictly earlier fails.
      if (!wValido_Ate.isValid() || wValido_Ate < wAgora) {
        Fechar_Consulta(wWork);
        return Falha(r, TFalha_Login::M21);
      }
      r.wForcar_Troca = wUsuario.Como_Booleano(QStringLiteral("usFORCAR_TROCA"));
      // Fewer than three characters ends the login with no message; this includes rights that
      // failed to expand. Host-product mode skips this check.
      if (r.wDireitos.size() < 3) {
        Fechar_Consulta(wWork);
        return Falha(r, TFalha_Login::Sem_Direitos);
      }
    }
    Fechar_Consulta(wWork);
    return r;
  } catch (const std::exception &e) {
    r.wDetalhe = QString::fromUtf8(e.what());
    return Falha(r, TFalha_Login::M22);
  }
}
