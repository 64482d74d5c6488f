/*
 * Hides the cursor twice and shows it once, so hides must not add up.
 */
#include "runtime/cursor.h"

#include <gtest/gtest.h>

#include "platform/script/script.h"

namespace {

TEST(CursorTest, HideAndShowSwitchTheCursor) {
  hideMouse();
  EXPECT_FALSE(scriptCursorVisible());
  hideMouse();
  EXPECT_FALSE(scriptCursorVisible());
  showMouse();
  EXPECT_TRUE(scriptCursorVisible());
}

}  // namespace
