// Rules of the users screen without a window: the rights tree and its codes, the save checks in
// their order, the validity date, grants by a user who is not administrator, the own-password checks.
#include <gtest/gtest.h>

#include "data/kv_Direitos.h"
#include "login/kv_Usuarios_Regras.h"
#include "test_support.h"

namespace {

// The rights boxes as the users screen must show them: level, caption, code (groups added below).
struct TNo_Esperado {
  // Depth of the box in the tree: 1 or 2 in this table.
  int wNivel;
  const char *wTexto;
  // Code that the rights text carries when the box is checked. It is empty only for the "Opções
  // especiais" heading, which holds no right of its own.
  const char *wCodigo;
};
// The 22 fixed boxes. Arvore_Direitos must start with exactly these, in this order, before the
// group boxes.
const TNo_Esperado cNos[] = {
    {1, "Administrador do sistema (pode acessar todos os módulos)", "RPT.AD-"},
    {1, "Criar ou alterar relatórios", "350.CG-"},
    {2, "Criar relatórios", "350.CI-"},
    {2, "Alterar relatórios", "350.CA-"},
    {2, "Excluir relatórios", "350.CE-"},
    {2, "Exportar modelos de relatórios", "350.C1-"},
    {2, "Importar modelos de relatórios", "350.C2-"},
    {1, "Visualizar relatórios", "350.CH-"},
    {2, "Exportar relatórios em PDF", "350.CP-"},
    {2, "Exportar relatórios em XLS", "350.CX-"},
    {1, "Processar comandos SQL", "350.SQ-"},
    {2, "Exportar dados das consultas", "350.SE-"},
    {1, "Opções especiais", ""},
    {2, "Acesso ao módulo de arquivos", "350.AR-"},
    {2, "Não registrar utilização (desativa o LOG de uso para este usuário)", "RPT.RO-"},
    {1, "Cadastro de usuários", "350.US-"},
    {2, "Incluir usuários", "350.UI-"},
    {2, "Alterar usuários", "350.UA-"},
    {2, "Excluir usuários", "350.UE-"},
    {1, "Configuração do sistema", "500.CF-"},
    {2, "Exportar configurações de conexão", "500.CE-"},
    {1, "Acesso a todos os relatorios", "600.00-"},
};

// Compares the fixed part field by field, then checks only the two ends of the group run that
// follows it.
TEST(Arvore_Direitos, NodesInTreeOrderWithTheirCaptionsAndCodes) {
  const QList<TNo_Direito> &a = Arvore_Direitos();
  const int n = int(std::size(cNos));
  // 22 fixed boxes, then one box for each group from 1 to 50, so 72 nodes in all.
  ASSERT_EQ(a.size(), n + 50);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cNos[i].wTexto);
    EXPECT_EQ(a[i].wNivel, cNos[i].wNivel);
    // Captions carry accents and are read as UTF-8. Codes are plain ASCII, so Latin-1 reads them
    // the same.
    EXPECT_EQ(a[i].wTexto, QString::fromUtf8(cNos[i].wTexto));
    EXPECT_EQ(a[i].wCodigo, QString::fromLatin1(cNos[i].wCodigo));
  }
  // As the two ends show, group k is coded "600." plus k in two digits and a dash: group 1 is
  // "600.01-" and group 50 is "600.50-".
  EXPECT_EQ(a[n].wTexto, QStringLiteral("Acesso aos relatórios do grupo 1"));
  EXPECT_EQ(a[n].wCodigo, QStringLiteral("600.01-"));
  EXPECT_EQ(a[n + 49].wTexto, QStringLiteral("Acesso aos relatórios do grupo 50"));
  EXPECT_EQ(a[n + 49].wCodigo, QStringLiteral("600.50-"));
  EXPECT_EQ(a[n + 49].wNivel, 2);
}

// Each box alone: its code is the rights text, which survives the stored form and checks that box only.
TEST(Arvore_Direitos, EachBoxAloneRoundTripsThroughTheStoredForm) {
  // Every node of the tree is tried alone, the heading and all 50 groups included.
  const QList<TNo_Direito> &a = Arvore_Direitos();
  for (int i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].wTexto.toStdString());
    QList<bool> m(a.size(), false);
    m[i] = true;
    // Direitos_Marcados joins the codes of the checked boxes, so one checked box gives just its
    // code, and the heading gives empty text.
    const QString t = Direitos_Marcados(m);
    EXPECT_EQ(t, a[i].wCodigo);
    // Compressing must succeed even for the heading's empty text.
    const TResultado<QString> wArmazenado = Comprimir_Direitos(t);
    ASSERT_TRUE(wArmazenado.Ok());
    const TResultado<QString> wLido = Expandir_Direitos(*wArmazenado);
    ASSERT_TRUE(wLido.Ok()) << wLido.wErro.toStdString();
    // Reading back must check the same single box. The heading is the exception: its empty code
    // leaves every box unchecked.
    EXPECT_EQ(Marcar_Direitos(*wLido), a[i].wCodigo.isEmpty() ? QList<bool>(m.size(), false) : m);
  }
}

TEST(Arvore_Direitos, EveryBoxCheckedWritesTheCodesInTreeOrder) {
  QString wEsperado;
  // The expected text for every box checked is all the codes joined in tree order. The heading
  // adds nothing.
  for (const TNo_Direito &n : Arvore_Direitos()) wEsperado += n.wCodigo;
  const QList<bool> wTodos(Arvore_Direitos().size(), true);
  EXPECT_EQ(Direitos_Marcados(wTodos), wEsperado);
  // Read back in any order: the boxes follow the codes the text holds, never the heading.
  QList<bool> wMarcas = Marcar_Direitos(QStringLiteral("600.50-350.CH-RPT.AD-"));
  for (int i = 0; i < wMarcas.size(); ++i) {
    const QString &c = Arvore_Direitos()[i].wCodigo;
    EXPECT_EQ(wMarcas[i],
              c == QLatin1String("600.50-") || c == QLatin1String("350.CH-") || c == QLatin1String("RPT.AD-"))
        << c.toStdString();
  }
  // Checking every box and writing again gives the same text, so no code is lost or doubled on the
  // way.
  EXPECT_EQ(Direitos_Marcados(Marcar_Direitos(wEsperado)), wEsperado);
}

// 31/12/2100 at midnight is the stored mark for no limit. Every other stored moment, earlier or
// later, reads as blocked on that date.
TEST(Validade, NoLimitIsOnlyTheLastDayOf2100) {
  struct TCaso {
    const char *wNome;
    QDateTime wArmazenada;
    bool wBloquear;
    QDate wData;
  } wCasos[] = {
      {"no limit", QDateTime(QDate(2100, 12, 31), QTime(0, 0)), false, QDate(2100, 12, 31)},
      {"a day of 2024", QDateTime(QDate(2024, 3, 10), QTime(0, 0)), true, QDate(2024, 3, 10)},
      {"the day before no limit", QDateTime(QDate(2100, 12, 30), QTime(0, 0)), true, QDate(2100, 12, 30)},
      {"after 2100 keeps its date", QDateTime(QDate(2150, 6, 1), QTime(0, 0)), true, QDate(2150, 6, 1)},
      {"empty reads as 30/12/1899", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), true, QDate(1899, 12, 30)},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    // Validade_Lida splits the stored moment into the block flag and the date shown.
    const TValidade v = Validade_Lida(c.wArmazenada);
    EXPECT_EQ(v.wBloquear, c.wBloquear);
    EXPECT_EQ(v.wData, c.wData);
    // Saved again unchanged, the stored value is the same.
    EXPECT_EQ(Validade_Gravada(v.wBloquear, v.wData), c.wArmazenada);
  }
  // Without a block, the date given is ignored and the no-limit mark is stored. Here 10/03/2024
  // becomes 31/12/2100.
  EXPECT_EQ(Validade_Gravada(false, QDate(2024, 3, 10)), QDateTime(QDate(2100, 12, 31), QTime(0, 0)));
}

// The cases fix the order of the checks: name, complement, password, confirmation, password rules,
// rights. The first one that fails sets the only warning.
TEST(Conferir_Usuario, ChecksInOrderWithTheirWarnings) {
  const QString wNome = QStringLiteral("Você precisa informar um nome para o usuário");
  const QString wComplemento = QStringLiteral("Você precisa informar a identificação complementar para este usuário");
  const QString wSenha = QStringLiteral("Você precisa informar uma senha para este usuário");
  const QString wConfirmacao =
      QStringLiteral("Você a senha de confirmação não é igual a senha que foi digitada para o usuário");
  // The rule lines are joined by CR LF. This is the full text for "abc", which is too short and
  // has neither an uppercase letter nor a digit under the default TRegras_Senha.
  const QString wRegras = QStringLiteral(
      "A senha digitada deve atender aos seguintes requisitos:\r\nDeve ter no mínimo 6 caracteres.\r\nDeve ter pelo "
      "menos uma letra maiúscula.\r\nDeve ter pelo menos um número.");
  const QString wDireitos = QStringLiteral("Você precisa definir ao menos um direito de acesso para o usuário");
  // A single group right, enough to pass the rights check.
  const QString G7 = QStringLiteral("600.07-");
  struct TCaso {
    const char *wNome;
    bool wNovo, wHost;
    TDados_Usuario d;
    QString wAlerta;
    // Expected wManter_Senha. It is compared only when no warning is expected.
    bool wManter;
  } wCasos[] = {
      {"blank name first", true, false, {"  ", "", "", "", true, false, {}, ""}, wNome, false},
      {"blank complement", true, false, {"ANA", " ", "", "", true, false, {}, ""}, wComplemento, false},
      {"new user without password", true, false, {"ANA", "X", "", "", true, false, {}, G7}, wSenha, false},
      {"existing user, both password fields empty: kept, no rules",
       false,
       false,
       {"ANA", "X", " ", "", true, false, {}, G7},
       {},
       true},
      {"existing user, only the confirmation typed",
       false,
       false,
       {"ANA", "X", "", "Abc123", true, false, {}, G7},
       wSenha,
       false},
      {"confirmation differs", true, false, {"ANA", "X", "Abc123", "Abc124", true, false, {}, G7}, wConfirmacao, false},
      {"rules, every broken one", true, false, {"ANA", "X", "abc", "abc", true, false, {}, G7}, wRegras, false},
      {"password before rights", true, false, {"ANA", "X", "", "", true, false, {}, ""}, wSenha, false},
      {"no box checked", true, false, {"ANA", "X", "Abc123", "Abc123", true, false, {}, ""}, wDireitos, false},
      {"blanks around the passwords are removed",
       true,
       false,
       {" ANA ", " X ", " Abc123", "Abc123 ", true, false, {}, G7},
       {},
       false},
      {"only group 7", false, false, {"ANA", "X", "Abc123", "Abc123", true, false, {}, G7}, {}, false},
      {"host mode: any password that is not empty", true, true, {"ANA", "X", "a", "a", true, false, {}, G7}, {}, false},
  };
  // TCaso is taken by non-const reference because Conferir_Usuario trims the fields of d in place.
  for (TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    // Default password rules. The last argument is host mode, where the rules are skipped and any
    // non-empty password is accepted, as the last case shows.
    const TConferencia r = Conferir_Usuario(c.d, c.wNovo, TRegras_Senha{}, c.wHost);
    EXPECT_EQ(r.wAlerta, c.wAlerta);
    if (c.wAlerta.isEmpty()) {
      EXPECT_EQ(r.wManter_Senha, c.wManter);
    }
    // After the call, name, complement, password and confirmation hold no surrounding blanks,
    // whether the check passed or failed.
    for (const QString *t : {&c.d.wNome, &c.d.wComplemento, &c.d.wSenha, &c.d.wConfirmacao})
      EXPECT_EQ(*t, t->trimmed());
  }
}

TEST(Conceder_Direitos, ANonAdministratorGrantsOnlyRightsHeld) {
  // A grantor who is not administrator and holds the user-screen rights, report viewing and group
  // 3.
  const QString wGestor = QStringLiteral("350.US-350.UI-350.UA-350.CH-600.03-");
  struct TCaso {
    const char *wNome;
    // wAnteriores holds the rights the edited user already had before this save.
    QString wConcedente, wNovos, wAnteriores;
    // Refused codes come in tree order, not in the order of the new text: "600.07-RPT.RO-" is
    // refused as RPT.RO- then 600.07-.
    QStringList wRecusados;
  } wCasos[] = {
      {"administrator grants anything", QStringLiteral("RPT.AD-"), QStringLiteral("RPT.AD-350.SQ-600.50-"), {}, {}},
      {"rights held", wGestor, QStringLiteral("350.CH-600.03-350.UI-"), {}, {}},
      {"one right not held", wGestor, QStringLiteral("350.CH-350.SQ-"), {}, {QStringLiteral("350.SQ-")}},
      {"administrator right", wGestor, QStringLiteral("RPT.AD-"), {}, {QStringLiteral("RPT.AD-")}},
      {"another group, and the log switch",
       wGestor,
       QStringLiteral("600.07-RPT.RO-"),
       {},
       {QStringLiteral("RPT.RO-"), QStringLiteral("600.07-")}},
      {"a right the user already held is kept",
       wGestor,
       QStringLiteral("350.SQ-350.CH-"),
       QStringLiteral("350.SQ-"),
       {}},
  };
  for (const TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    // Administrator grantors refuse nothing. A right the target already held is kept even when the
    // grantor lacks it, as 350.SQ- is in the last case.
    EXPECT_EQ(Direitos_Nao_Concedidos(c.wConcedente, c.wNovos, c.wAnteriores), c.wRecusados);
  }
  // The warning names each refused box by its caption, after a header line joined by CR LF.
  EXPECT_EQ(Alerta_Direitos_Nao_Concedidos({QStringLiteral("350.SQ-")}),
            QStringLiteral("Você só pode conceder os direitos de acesso que você possui. Desmarque:\r\n"
                           "Processar comandos SQL"));
  // Setting the password of a user with more rights would hand those rights over.
  EXPECT_FALSE(Conferir_Troca_Senha_Terceiro(wGestor, QStringLiteral("RPT.AD-")).isEmpty());
  EXPECT_FALSE(Conferir_Troca_Senha_Terceiro(wGestor, QStringLiteral("350.CH-350.SQ-")).isEmpty());
  // Every right of the target is also held by the grantor, so no warning. The same holds for an
  // administrator setting an administrator's password.
  EXPECT_TRUE(Conferir_Troca_Senha_Terceiro(wGestor, QStringLiteral("350.CH-600.03-")).isEmpty());
  EXPECT_TRUE(Conferir_Troca_Senha_Terceiro(QStringLiteral("RPT.AD-"), QStringLiteral("RPT.AD-")).isEmpty());
}

TEST(Conferir_Troca_Senha, ChecksInOrderBeforeTheStoredPasswordIsRead) {
  // "velha12" has 7 characters and digits, so only the uppercase rule is listed, under this
  // dialog's own header.
  const QString wRegras =
      QStringLiteral("A nova senha deve atender aos seguintes requisitos:\r\nDeve ter pelo menos uma letra maiúscula.");
  struct TCaso {
    const char *wNome;
    QString wAtual, wNova, wConfirmacao;
    QString wAlerta;
  } wCasos[] = {
      {"no current password", QStringLiteral(" "), QStringLiteral("Nova123"), QStringLiteral("Nova123"),
       QStringLiteral("Você precisa informar sua senha atual")},
      {"no new password", QStringLiteral("Velha1"), QString(), QStringLiteral("Nova123"),
       QStringLiteral("Você precisa informar uma nova senha de acesso")},
      {"confirmation differs", QStringLiteral("Velha1"), QStringLiteral("Nova123"), QStringLiteral("Nova124"),
       QStringLiteral("Você a senha de confirmação não é igual a nova senha digitada")},
      {"rules before equality", QStringLiteral("velha12"), QStringLiteral("velha12"), QStringLiteral("velha12"),
       wRegras},
      {"new equal to current", QStringLiteral("Velha1"), QStringLiteral("Velha1 "), QStringLiteral(" Velha1"),
       QStringLiteral("A nova senha deve ser diferente da senha atual")},
      {"passes, blanks removed", QStringLiteral("Velha1 "), QStringLiteral(" Nova123"), QStringLiteral("Nova123 "), {}},
  };
  // Non-const, because Conferir_Troca_Senha trims its three text arguments in place.
  for (TCaso &c : wCasos) {
    SCOPED_TRACE(c.wNome);
    // Order: current password, new password, confirmation, rules, then difference from the current
    // password. "velha12" fails the rules before it can fail equality.
    EXPECT_EQ(Conferir_Troca_Senha(c.wAtual, c.wNova, c.wConfirmacao, TRegras_Senha{}, false), c.wAlerta);
    for (const QString *t : {&c.wAtual, &c.wNova, &c.wConfirmacao}) EXPECT_EQ(*t, t->trimmed());
  }
}

}  // namespace
