#pragma once
// The login's checks once the connection is up and the tables exist: the users query, the password,
// the validity date, the rights and the forced change. No dialogs: the result names the failure and
// carries, in order, the messages to show before it; the main window shows them (app/kv_Login.cpp).
#include <QDateTime>
#include <QString>
#include <QStringList>

class TCifra;
class TDados;
struct TEmbaralhamento;

enum class TFalha_Login {
  Nenhuma,
  M20,           // no user of that name, or the password does not match
  M21,           // the account's validity date has passed or is empty
  Sem_Direitos,  // rights shorter than three characters: the login stops without a message
  M22,           // a query failed; wDetalhe holds the database's message
  Chave_Diferente,  // the stored password was encrypted under another installation's key (M29 in wErros)
};

struct TAutenticacao {
  TFalha_Login wFalha = TFalha_Login::Nenhuma;
  QString wDetalhe;            // M22: the database's message
  QStringList wErros;          // errors to show before the outcome, in order (M29, M25)
  bool wIdentificado = false;  // the password matched (or the users table is empty): the fields below hold
  int wID_Usuario = 0;         // -1 when the users table is empty
  QString wDireitos;           // expanded; "RPT.AD-" when the users table is empty
  bool wForcar_Troca = false;
  bool wSem_Usuarios = false;  // the users table is empty: anyone may log in

  bool Ok() const { return wFalha == TFalha_Login::Nenhuma; }
  // The text the window shows for the failure, empty for none and for Sem_Direitos.
  QString Mensagem() const;
};

// The checks for the typed name (compared in ASCII upper case) and password on the connection in
// force, through the bind source bd_Work (bound here). wAgora: the program's clock, against which the
// validity date is compared. Host-product mode reads the host's users table, which has no validity
// nor forced change.
TAutenticacao Autenticar(TDados &wDados, const TCifra &wCifra, const TEmbaralhamento &wEmbaralhamento,
                         const QString &wNome, const QString &wSenha, const QDateTime &wAgora);
