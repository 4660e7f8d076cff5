/*
 * Checks that TavreLearnedAttacks copies eight ability words, dropping bit 25 of word 0 only when
 * bit 13 is also set, and leaves its input unchanged.
 */
#include "game/chara/tavre/CPlTavreAttackData.h"

#include <gtest/gtest.h>

namespace {

TEST(TavreAttackDataTest, TheLearnedSetIsTheAbilityWordsWithTheHeldChargeGivingWayToTheReleasedOne) {
  // Word 0 starts as 0x01010101 (bits 0, 8, 16 and 24), so bits 25 and 13 come only from the
  // explicit ORs.
  uint32_t ability[8] = {};
  uint32_t learned[8] = {};
  for (int i = 0; i < 8; ++i) ability[i] = 0x01010101u << (i % 4);
  ability[0] |= 1u << 25;
  TavreLearnedAttacks(ability, learned);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(learned[i], ability[i]) << i;
  ability[0] |= 1u << 13;
  TavreLearnedAttacks(ability, learned);
  EXPECT_EQ(learned[0], ability[0] & ~(1u << 25));
  EXPECT_NE(ability[0] & (1u << 25), 0u) << "the ability words keep the bit";
}

}  // namespace
