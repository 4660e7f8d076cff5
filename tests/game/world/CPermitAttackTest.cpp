#include "game/world/CPermitAttack.h"

#include <gtest/gtest.h>

namespace {

TEST(PermitAttack, SlotCountsAndTaking) {
  struct Case {
    const char* name;
    int set;
    int usable;
  };
  const Case cases[] = {{"at most ten", 15, 10}, {"three", 3, 3}, {"none", 0, 0}, {"below zero: none", -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPermitAttack permit;
    permit.SetAttackNum(c.set);
    for (int i = 0; i < c.usable; ++i) {
      EXPECT_TRUE(permit.IsFree());
      EXPECT_EQ(permit.Take(1.0f), i);
    }
    EXPECT_FALSE(permit.IsFree());
    // Full (or no slot): the answer is the count and nothing is taken.
    EXPECT_EQ(permit.Take(1.0f), c.set > 10 ? 10 : c.set);
    EXPECT_FALSE(permit.IsBusy(c.usable));
  }
}

TEST(PermitAttack, ASlotFreesOnlyOnceItsTimeIsBelowZero) {
  CPermitAttack permit;
  permit.SetAttackNum(1);
  // Two updates' worth of seconds at the normal rate: exactly 0 after two, below after three.
  const float update = 1.0f / 60.0f;
  ASSERT_EQ(permit.Take(2.0f * update), 0);
  permit.Update();
  permit.Update();
  EXPECT_FALSE(permit.IsFree()) << "exactly 0 is still busy";
  permit.Update();
  EXPECT_TRUE(permit.IsFree());
}

TEST(PermitAttack, SettingTheCountFreesBusySlotsEvenWhenItIsUnchanged) {
  CPermitAttack permit;
  permit.SetAttackNum(2);
  permit.Take(100.0f);
  permit.Take(100.0f);
  ASSERT_FALSE(permit.IsFree());
  permit.SetAttackNum(2);
  EXPECT_FALSE(permit.IsBusy(0));
  EXPECT_FALSE(permit.IsBusy(1));
}

}  // namespace
