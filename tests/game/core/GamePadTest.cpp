/*
 * A scripted pad feeds port zero to show that the menu checks react to a new press: a change on
 * the pad counts from the next UpdatePadState, and one more update with the button or stick still
 * held ends it.
 */
#include "game/core/GamePad.h"

#include "host/Keyboard.h"
#include "low/CPad.h"
#include "rigs/ScriptedPad.h"
#include "win32/WinPad.h"

#include <gtest/gtest.h>

namespace {

TEST(GamePad, MenuButtonsOfPortZero) {
  rigs::ScriptedPad pad;
  UpdatePadState();
  EXPECT_FALSE(IsDecidePressed());
  EXPECT_FALSE(IsCancelPressed());
  EXPECT_FALSE(IsDirectionPressed());

  // Language 1: decide is CROSS, cancel TRIANGLE.
  ASSERT_EQ(gPadDecideMask, PAD_CROSS);
  ASSERT_EQ(gPadCancelMask, PAD_TRIANGLE);
  EXPECT_EQ(gPadThirdMask, PAD_SQUARE);
  pad.Button(2, true);  // CROSS
  UpdatePadState();
  EXPECT_TRUE(IsDecidePressed());
  EXPECT_FALSE(IsCancelPressed());
  UpdatePadState();
  EXPECT_FALSE(IsDecidePressed());  // only the new press counts

  pad.Release();
  pad.Button(1, true);  // TRIANGLE
  UpdatePadState();
  EXPECT_TRUE(IsCancelPressed());
  EXPECT_FALSE(IsDecidePressed());

  pad.Release();
  pad.Hat(18000);
  UpdatePadState();
  EXPECT_TRUE(IsDirectionPressed());
  // The release gets an update of its own; otherwise the stick would continue the direction held
  // by the hat and not be a new press.
  pad.Release();
  UpdatePadState();
  pad.LeftStick(0, -127);
  UpdatePadState();
  EXPECT_TRUE(IsDirectionPressed());
  UpdatePadState();
  EXPECT_FALSE(IsDirectionPressed());
}

}  // namespace
