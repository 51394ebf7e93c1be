// The framework's own texts in the program's language: the save dialog's buttons read in Portuguese.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include "app/kv_Idioma.h"

TEST(Idioma, DialogoDeArquivosEmPortugues) {
  auto Botoes = [] {
    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    auto *b = d.findChild<QDialogButtonBox *>();
    EXPECT_NE(b, nullptr);
    QStringList t;
    if (!b) return t;
    for (QAbstractButton *x : b->buttons()) t << x->text().remove(u'&');
    t.sort();
    return t;
  };
  EXPECT_EQ(Botoes(), (QStringList{"Cancel", "Save"}));
  {
    const auto wTraducao = Instalar_Traducao_Qt();
    ASSERT_NE(wTraducao, nullptr) << "qtbase_pt_BR not installed (scripts/setup installs qt6-translations-l10n)";
    EXPECT_EQ(Botoes(), (QStringList{"Cancelar", "Salvar"}));
  }
  EXPECT_EQ(Botoes(), (QStringList{"Cancel", "Save"}));  // gone with the translator
}
