/*
 * Checks that a newly built menu window shows the caption Quadrivo.
 */
#include <gtest/gtest.h>

#include "app/kv_Menu.h"

TEST(Menu, WindowCaption) {
  TkvMenu wMenu;
  EXPECT_EQ(wMenu.windowTitle(), QStringLiteral("Quadrivo"));
}
