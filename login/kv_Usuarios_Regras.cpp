/*
 * Holds the fixed tree of access rights and converts between a rights text, which is a run of
 * concatenated codes, and one check mark per tree node. It also encodes the validity date, using
 * 2100-12-31 as the "no expiry" marker. It checks the user form and the own-password form in a
 * fixed order and returns the first alert. It limits a grantor to granting, or resetting passwords
 * over, only the rights the grantor holds, unless the grantor is an administrator.
 */
#include "login/kv_Usuarios_Regras.h"

#include "data/kv_Direitos.h"
#include "login/kv_Senhas.h"

namespace {

// The list holds 22 fixed nodes at level 1 or 2, plus 50 group nodes, for 72 in all. A node with
// an empty code is a heading only: it is never written to a rights text and never comes back
// marked.
QList<TNo_Direito> Montar_Arvore() {
  QList<TNo_Direito> a = {
      {1, QStringLiteral("Administrador do sistema (pode acessar todos os módulos)"), QStringLiteral("RPT.AD-")},
      {1, QStringLiteral("Criar ou alterar relatórios"), QStringLiteral("350.CG-")},
      {2, QStringLiteral("Criar relatórios"), QStringLiteral("350.CI-")},
      {2, QStringLiteral("Alterar relatórios"), QStringLiteral("350.CA-")},
      {2, QStringLiteral("Excluir relatórios"), QStringLiteral("350.CE-")},
      {2, QStringLiteral("Exportar modelos de relatórios"), QStringLiteral("350.C1-")},
      {2, QStringLiteral("Importar modelos de relatórios"), QStringLiteral("350.C2-")},
      {1, QStringLiteral("Visualizar relatórios"), QStringLiteral("350.CH-")},
      {2, QStringLiteral("Exportar relatórios em PDF"), QStringLiteral("350.CP-")},
      {2, QStringLiteral("Exportar relatórios em XLS"), QStringLiteral("350.CX-")},
      {1, QStringLiteral("Processar comandos SQL"), QStringLiteral("350.SQ-")},
      {2, QStringLiteral("Exportar dados das consultas"), QStringLiteral("350.SE-")},
      {1, QStringLiteral("Opções especiais"), QString()},
      {2, QStringLiteral("Acesso ao módulo de arquivos"), QStringLiteral("350.AR-")},
      {2, QStringLiteral("Não registrar utilização (desativa o LOG de uso para este usuário)"),
       QStringLiteral("RPT.RO-")},
      {1, QStringLiteral("Cadastro de usuários"), QStringLiteral("350.US-")},
      {2, QStringLiteral("Incluir usuários"), QStringLiteral("350.UI-")},
      {2, QStringLiteral("Alterar usuários"), QStringLiteral("350.UA-")},
      {2, QStringLiteral("Excluir usuários"), QStringLiteral("350.UE-")},
      {1, QStringLiteral("Configuração do sistema"), QStringLiteral("500.CF-")},
      {2, QStringLiteral("Exportar configurações de conexão"), QStringLiteral("500.CE-")},
      {1, QStringLiteral("Acesso a todos os relatorios"), QStringLiteral("600.00-")},
  };
  // The group number is padded to two digits, so g = 7 gives "600.07-" and g = 50 gives "600.50-".
  for (int g = 1; g <= 50; ++g)
    a.append({2, QStringLiteral("Acesso aos relatórios do grupo %1").arg(g),
              QStringLiteral("600.%1-").arg(g, 2, 10, QLatin1Char('0'))});
  return a;
}

bool Detem(const QString &wDireitos, const QString &wCodigo) {
  // Holding the administrator code counts as holding every code. Codes are matched as substrings
  // of the rights text.
  return wDireitos.contains(cDireito_Administrador) || wDireitos.contains(wCodigo);
}

// Every box code a rights text holds, in tree order.
QStringList Codigos(const QString &wDireitos) {
  // Each tree code is tested by substring against wDireitos. For example, "350.SQ-RPT.RO-" gives
  // ["350.SQ-", "RPT.RO-"], listed in tree order.
  QStringList c;
  for (const TNo_Direito &n : Arvore_Direitos())
    if (!n.wCodigo.isEmpty() && wDireitos.contains(n.wCodigo)) c << n.wCodigo;
  return c;
}

}  // namespace

const QList<TNo_Direito> &Arvore_Direitos() {
  // The tree is built once, on the first call, as a function-local static. Later calls return the
  // same list, so indexes stay stable between Marcar_Direitos and Direitos_Marcados.
  static const QList<TNo_Direito> wArvore = Montar_Arvore();
  return wArvore;
}

QString Direitos_Marcados(const QList<bool> &wMarcados) {
  QString t;
  const QList<TNo_Direito> &a = Arvore_Direitos();
  // wMarcados is read by position, parallel to the tree, and the loop stops at the shorter of the
  // two lists. Marks at indexes 0 and 2 give "RPT.AD-350.CI-", with no separator.
  for (qsizetype i = 0; i < a.size() && i < wMarcados.size(); ++i)
    if (wMarcados[i] && !a[i].wCodigo.isEmpty()) t += a[i].wCodigo;
  return t;
}

QList<bool> Marcar_Direitos(const QString &wDireitos) {
  QList<bool> m;
  // Yields exactly one flag per tree node, so the result always has the tree's length, 72.
  for (const TNo_Direito &n : Arvore_Direitos()) m << (!n.wCodigo.isEmpty() && wDireitos.contains(n.wCodigo));
  return m;
}

QString Texto_Direito(const QString &wCodigo) {
  for (const TNo_Direito &n : Arvore_Direitos())
    if (n.wCodigo == wCodigo) return n.wTexto;
  // A code that is not in the tree is returned unchanged as its own text.
  return wCodigo;
}

QDate Data_Sem_Validade() { return QDate(2100, 12, 31); }

TValidade Validade_Lida(const QDateTime &wArmazenada) {
  const QDate d = wArmazenada.date();
  // The time part is dropped. The flag is false only when the stored date is the no-expiry marker.
  if (d == Data_Sem_Validade()) return {false, d};
  return {true, d};
}

QDateTime Validade_Gravada(bool wBloquear, const QDate &wData) {
  // When blocking, the result is midnight of wData. When not blocking, the marker is stored
  // instead, whatever wData holds.
  return QDateTime(wBloquear ? wData : Data_Sem_Validade(), QTime(0, 0));
}

TConferencia Conferir_Usuario(TDados_Usuario &d, bool wNovo, const TRegras_Senha &wRegras, bool wHost) {
  // The fields are trimmed in place, so the caller later writes the trimmed values.
  d.wNome = d.wNome.trimmed();
  d.wComplemento = d.wComplemento.trimmed();
  d.wSenha = d.wSenha.trimmed();
  d.wConfirmacao = d.wConfirmacao.trimmed();
  TConferencia c;
  auto Alerta = [&c](const QString &t) {
    c.wAlerta = t;
    return c;
  };
  // The checks run in a fixed order: name, complement, password, rights. Only the first failure is
  // reported, in wAlerta.
  if (d.wNome.isEmpty()) return Alerta(QStringLiteral("Você precisa informar um nome para o usuário"));
  if (d.wComplemento.isEmpty())
    return Alerta(QStringLiteral("Você precisa informar a identificação complementar para este usuário"));
  // The stored password is kept only when editing an existing user and both password boxes are
  // empty. A new user must always get a password.
  c.wManter_Senha = !wNovo && d.wSenha.isEmpty() && d.wConfirmacao.isEmpty();
  if (!c.wManter_Senha) {
    if (d.wSenha.isEmpty()) return Alerta(QStringLiteral("Você precisa informar uma senha para este usuário"));
    if (d.wConfirmacao != d.wSenha)
      return Alerta(QStringLiteral("Você a senha de confirmação não é igual a senha que foi digitada para o usuário"));
    QString wBuffer;
    if (!Valida_Senha_Usuario(wRegras, wHost, d.wSenha, wBuffer, false))
      return Alerta(QStringLiteral("A senha digitada deve atender aos seguintes requisitos:") + wBuffer);
  }
  if (d.wDireitos.isEmpty())
    return Alerta(QStringLiteral("Você precisa definir ao menos um direito de acesso para o usuário"));
  return c;
}

QStringList Direitos_Nao_Concedidos(const QString &wConcedente, const QString &wNovos, const QString &wAnteriores) {
  QStringList r;
  // An administrator grantor may grant anything.
  if (wConcedente.contains(cDireito_Administrador)) return r;
  // A code is refused only if it is newly given and the grantor lacks it. For example, grantor
  // "350.US-", new "350.US-350.SQ-", previous "" gives ["350.SQ-"]. If previous already held
  // "350.SQ-", the list is empty, so rights the user already had are kept.
  for (const QString &c : Codigos(wNovos))
    if (!Detem(wConcedente, c) && !wAnteriores.contains(c)) r << c;
  return r;
}

QString Alerta_Direitos_Nao_Concedidos(const QStringList &wCodigos) {
  QString t = QStringLiteral("Você só pode conceder os direitos de acesso que você possui. Desmarque:");
  // Each refused code is shown on its own CRLF-separated line, as its text from the tree.
  for (const QString &c : wCodigos) t += QStringLiteral("\r\n") + Texto_Direito(c);
  return t;
}

QString Conferir_Troca_Senha_Terceiro(const QString &wConcedente, const QString &wDireitos_Usuario) {
  // An empty result means the change is allowed. The user's password may be changed only when the
  // grantor holds every code that user has.
  if (wConcedente.contains(cDireito_Administrador)) return {};
  for (const QString &c : Codigos(wDireitos_Usuario))
    if (!Detem(wConcedente, c))
      return QStringLiteral(
          "Você não pode alterar a senha de um usuário que possui direitos de acesso que você não possui.");
  return {};
}

QString Conferir_Troca_Senha(QString &wAtual, QString &wNova, QString &wConfirmacao, const TRegras_Senha &wRegras,
                             bool wHost) {
  // The three fields are trimmed in place, before any check.
  wAtual = wAtual.trimmed();
  wNova = wNova.trimmed();
  wConfirmacao = wConfirmacao.trimmed();
  if (wAtual.isEmpty()) return QStringLiteral("Você precisa informar sua senha atual");
  if (wNova.isEmpty()) return QStringLiteral("Você precisa informar uma nova senha de acesso");
  if (wConfirmacao != wNova) return QStringLiteral("Você a senha de confirmação não é igual a nova senha digitada");
  QString wBuffer;
  if (!Valida_Senha_Usuario(wRegras, wHost, wNova, wBuffer, false))
    return QStringLiteral("A nova senha deve atender aos seguintes requisitos:") + wBuffer;
  // The equality test runs after the password rules, so a new password that breaks the rules
  // reports the rules first. An empty result means the change is accepted.
  if (wNova == wAtual) return QStringLiteral("A nova senha deve ser diferente da senha atual");
  return {};
}
