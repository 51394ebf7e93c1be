#pragma once
// Rules of the users screen and of the own-password change that need no window: the rights tree
// and the code of each box, the checks of a save in their order with their warnings, the validity
// date, and which rights a user who is not administrator may grant.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/kv_Estado.h"

// One node of the rights tree.
struct TNo_Direito {
  int wNivel;       // 1 top level, 2 child of the last top-level node before it
  QString wTexto;   // the caption
  QString wCodigo;  // the code the box stands for; empty for a heading without a box
};
// Every node in tree order: each top-level node followed by its children; the groups 1 to 50 last.
const QList<TNo_Direito> &Arvore_Direitos();

// The rights text of the checked boxes: the codes of the nodes whose wMarcados entry is true, in tree
// order. REQUIRES: wMarcados has one entry per node of Arvore_Direitos() (missing entries: unchecked).
QString Direitos_Marcados(const QList<bool> &wMarcados);
// Which boxes a rights text checks: a box whose code the text contains (headings never).
QList<bool> Marcar_Direitos(const QString &wDireitos);
// The caption of a code's box; the code itself when no box has it.
QString Texto_Direito(const QString &wCodigo);

// The validity column: the last day at 00:00, 31/12/2100 for no limit.
QDate Data_Sem_Validade();
struct TValidade {
  bool wBloquear = false;  // the box "Bloquear acesso após:" is checked
  QDate wData;             // the date shown
};
// What the data page shows for a stored validity: "Sem data de validade" only for 31/12/2100 itself,
// so a later date keeps its value when the user is saved again.
TValidade Validade_Lida(const QDateTime &wArmazenada);
// What is stored: the day at 00:00 when blocked, else 31/12/2100.
QDateTime Validade_Gravada(bool wBloquear, const QDate &wData);

// The data page's contents when saving.
struct TDados_Usuario {
  QString wNome, wComplemento, wSenha, wConfirmacao;
  bool wForcar_Troca = true;
  bool wBloquear = false;
  QDate wValido_Ate;
  QString wDireitos;  // the rights text of the checked boxes
};

struct TConferencia {
  QString wAlerta;             // the warning that stops the save; empty: the checks passed
  bool wManter_Senha = false;  // an existing user with both password fields empty keeps the stored one
};
// The checks of a user's save, in order: trims the four texts in place (the screen puts them back),
// then name, complement, password (skipped for an existing user whose two fields are empty),
// confirmation, password rules, at least one right.
TConferencia Conferir_Usuario(TDados_Usuario &wDados, bool wNovo, const TRegras_Senha &wRegras, bool wHost);

// The codes of wNovos that a granter holding wConcedente may not grant: none for an administrator;
// otherwise those the granter lacks and the user did not hold before (wAnteriores).
QStringList Direitos_Nao_Concedidos(const QString &wConcedente, const QString &wNovos, const QString &wAnteriores);
// The warning for those codes, naming each box.
QString Alerta_Direitos_Nao_Concedidos(const QStringList &wCodigos);
// A user who is not administrator may not set the password of a user who holds rights the changer
// lacks: that would let the changer log in with those rights. Empty when allowed.
QString Conferir_Troca_Senha_Terceiro(const QString &wConcedente, const QString &wDireitos_Usuario);

// The checks of the own-password change before the stored password is read, in order: trims the
// three texts in place, then current password, new password, confirmation, rules, new equal to
// current. Returns the warning, or empty when they pass.
QString Conferir_Troca_Senha(QString &wAtual, QString &wNova, QString &wConfirmacao, const TRegras_Senha &wRegras,
                             bool wHost);
