// Menu entries by rights.
#include <gtest/gtest.h>

#include "app/kv_Menu_Direitos.h"

namespace {

// Direitos_Menu turns the rights string, the user ID, host mode and the typed user name into the
// entries to show. In every case shown, Trocar_Senha is hidden only for ID -1, and host mode hides
// Usuarios even when the US code is present. In host mode, a "{...}" marker grants administrator
// entries when it holds the typed name reversed, compared without case: "ANAM" reversed is "MANA",
// which matches "mAnA". "{MANA}" with "mana" does not match, and outside host mode the marker
// grants nothing.
TEST(Menu_Direitos, EntriesByRights) {
  struct TCaso {
    const char *wNome;
    QString wDireitos;
    int wID;
    bool wHost;
    QString wNome_Digitado;
    // Criar, Visualizar, SQL, Usuarios, Configuracao, Trocar_Senha, Arquivos
    bool e[7];
  } wCasos[] = {
      {"administrator", QStringLiteral("RPT.AD-"), 3, false, {}, {1, 1, 1, 1, 1, 1, 1}},
      {"administrator without a user", QStringLiteral("RPT.AD-"), -1, false, {}, {1, 1, 1, 1, 1, 0, 1}},
      {"view and group 3", QStringLiteral("350.CH-600.03-"), 7, false, {}, {0, 1, 0, 0, 0, 1, 0}},
      {"empty rights", QString(), 0, false, {}, {0, 0, 0, 0, 0, 1, 0}},
      {"each code", QStringLiteral("350.CG-350.SQ-350.US-500.CF-"), 1, false, {}, {1, 0, 1, 1, 1, 1, 0}},
      {"host hides users", QStringLiteral("350.US-350.CG-"), 1, true, QStringLiteral("ana"), {1, 0, 0, 0, 0, 1, 0}},
      {"host administrator marker", QStringLiteral("{ANAM}"), 1, true, QStringLiteral("mAnA"), {1, 1, 1, 0, 1, 1, 1}},
      {"marker not reversed", QStringLiteral("{MANA}"), 1, true, QStringLiteral("mana"), {0, 0, 0, 0, 0, 1, 0}},
      {"file browser", QStringLiteral("350.AR-"), 1, false, {}, {0, 0, 0, 0, 0, 1, 1}},
      {"marker outside host mode", QStringLiteral("{ANAM}"), 1, false, QStringLiteral("mana"), {0, 0, 0, 0, 0, 1, 0}},
  };
  for (const TCaso &wCaso : wCasos) {
    SCOPED_TRACE(wCaso.wNome);
    const TMenu_Direitos m = Direitos_Menu(wCaso.wDireitos, wCaso.wID, wCaso.wHost, wCaso.wNome_Digitado);
    const bool wVisto[7] = {m.wCriar,        m.wVisualizar,   m.wSQL,     m.wUsuarios,
                            m.wConfiguracao, m.wTrocar_Senha, m.wArquivos};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(wVisto[i], wCaso.e[i]) << "entry " << i;
  }
  // A matching marker is also replaced by the administrator rights in the returned wDireitos.
  EXPECT_EQ(Direitos_Menu(QStringLiteral("{ANAM}"), 1, true, QStringLiteral("mana")).wDireitos,
            QStringLiteral("RPT.AD-"));
}

}  // namespace
