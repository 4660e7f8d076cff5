/*
 * Drives port 0 through a scripted pad and checks that the menu queries report new input and not
 * held input. Each step sets the pad, calls UpdatePadState and then asks, because the queries
 * answer from the last update.
 */
#include "game/GamePad.h"

#include "host/Keyboard.h"
#include "low/CPad.h"
#include "support/ScriptedPad.h"
#include "win32/WinPad.h"

#include <gtest/gtest.h>

namespace {

TEST(GamePad, MenuButtonsOfPortZero) {
  test::ScriptedPad pad;
  UpdatePadState();
  EXPECT_FALSE(IsMenuDecide());
  EXPECT_FALSE(IsMenuCancel());
  EXPECT_FALSE(IsMenuCursorMoved());

  // Language 1: decide is CROSS, cancel TRIANGLE.
  ASSERT_EQ(gPadDecideMask, PAD_CROSS);
  ASSERT_EQ(gPadCancelMask, PAD_TRIANGLE);
  EXPECT_EQ(gPadThirdMask, PAD_SQUARE);
  pad.Button(2, true);  // CROSS
  UpdatePadState();
  EXPECT_TRUE(IsMenuDecide());
  EXPECT_FALSE(IsMenuCancel());
  UpdatePadState();
  EXPECT_FALSE(IsMenuDecide());  // only the new press counts

  pad.Release();
  pad.Button(1, true);  // TRIANGLE
  UpdatePadState();
  EXPECT_TRUE(IsMenuCancel());
  EXPECT_FALSE(IsMenuDecide());

  pad.Release();
  pad.Hat(18000);
  UpdatePadState();
  EXPECT_TRUE(IsMenuCursorMoved());
  pad.Release();
  // This update with everything released separates the hat from the stick, so the stick's move
  // counts as new.
  UpdatePadState();
  pad.LeftStick(0, -127);
  UpdatePadState();
  EXPECT_TRUE(IsMenuCursorMoved());
  UpdatePadState();
  EXPECT_FALSE(IsMenuCursorMoved());
}

}  // namespace
