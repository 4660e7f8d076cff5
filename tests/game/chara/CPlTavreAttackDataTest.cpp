/*
 * Checks the built-in attack table that TavreAttackData returns, and the function that turns
 * ability words into learned attacks. The table tests visit the rows before the last one, which
 * only marks the end. RowsById and MayChain restate the selection's lookup and chaining rules, so
 * a change to those rules has to be repeated here. No state is shared between the tests.
 */
#include "game/chara/CPlTavreAttackData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The rows by attack id; the selection finds the current row as the first one with its id.
std::map<int, const SAttackData*> RowsById() {
  std::map<int, const SAttackData*> rows;
  const SAttackData* table = TavreAttackData();
  // emplace keeps the first row of a repeated id, as the selection does. Writing i + 1 < count
  // also copes with a count of 0, where count - 1 would wrap around.
  for (size_t i = 0; i + 1 < TavreAttackDataCount(); ++i) rows.emplace(table[i].id, &table[i]);
  return rows;
}

// Whether `row` may follow `current` while an attack runs, by the chaining rules of the selection.
bool MayChain(const SAttackData& current, const SAttackData& row) {
  if ((row.flags & ATTACK_FLAG_CHAIN) == 0) return false;
  const bool free = (row.flags & ATTACK_FLAG_FREE) != 0;
  // Within one kind and weapon the level must rise: 2 to 3 passes, 3 to 3 does not, unless the row
  // is free and the current level is 9.
  return current.kind == ATTACK_KIND_COMMAND || current.kind != row.kind ||
         (current.level < row.level && current.weapon == row.weapon) || (free && current.weapon != row.weapon) ||
         (free && current.level == 9);
}

TEST(TavreAttackDataTest, EveryRowHasItsOwnIdAndTheTableEndsWithTheEndRow) {
  const SAttackData* table = TavreAttackData();
  const size_t count = TavreAttackDataCount();
  ASSERT_GT(count, 1u);
  EXPECT_EQ(table[count - 1].kind, ATTACK_KIND_END);
  std::set<int> seen;
  for (size_t i = 0; i + 1 < count; ++i) {
    const SAttackData& row = table[i];
    SCOPED_TRACE(testing::Message() << "attack " << int{row.id});
    EXPECT_NE(row.kind, ATTACK_KIND_END) << "only the last row ends the table";
    EXPECT_TRUE(seen.insert(row.id).second) << "a second row of the id would never be the current row";
    EXPECT_NE(row.level, 10) << "no row is disabled";
    EXPECT_TRUE(row.air == ATTACK_GROUND || row.air == ATTACK_AIR || row.air == ATTACK_EITHER ||
                row.air == ATTACK_HANGING);
    if (row.kind == ATTACK_KIND_STYLE) {
      EXPECT_LE(row.style, 3) << "styles 4 and 5 act through the style button";
    }
  }
}

// A row that names attacks it follows must be able to follow each of them; otherwise the branch
// could never be played.
TEST(TavreAttackDataTest, EveryNamedChainCanBeTaken) {
  const std::map<int, const SAttackData*> rows = RowsById();
  for (const auto& [id, row] : rows) {
    for (const uint32_t word : row->chain) {
      if (word == 0 || (word & COND_SLOT) != 0) continue;
      ASSERT_NE(word & COND_ATTACK, 0u);
      // The low byte holds the id, so COND_ATTACK | 2 names attack 2.
      const int from = static_cast<int>(word & 0xFF);
      SCOPED_TRACE(testing::Message() << "attack " << id << " after " << from);
      const auto found = rows.find(from);
      ASSERT_NE(found, rows.end()) << "it follows an attack that has no row";
      EXPECT_TRUE(MayChain(*found->second, *row));
      EXPECT_EQ(found->second->air, row->air) << "both on the ground or both in the air";
    }
  }
}

TEST(TavreAttackDataTest, TheLearnedSetIsTheAbilityWordsWithTheHeldChargeGivingWayToTheReleasedOne) {
  uint32_t ability[8] = {};
  uint32_t learned[8] = {};
  // Word 0 gets bits 0, 8, 16 and 24, which leaves 13 and 25 clear for the steps below. Bit 25
  // alone must pass through; once bit 13 joins it, bit 25 drops out of the learned word.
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
