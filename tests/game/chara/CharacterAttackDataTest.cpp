// The four characters' built-in attack tables, row by row: what the selection needs of any table.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/chara/kesrin/CPlKesrinAttackData.h"
#include "game/chara/newkesrin/CPlNewKesrinAttackData.h"
#include "game/chara/tavre/CPlTavreAttackData.h"
#include "game/chara/vexa/CPlVexaAttackData.h"

namespace {

struct Table {
  const char* name;
  const SAttackData* rows;
  size_t count;
};
const Table kTables[] = {
    {"type 0", TavreAttackData(), TavreAttackDataCount()},
    {"type 1", KesrinAttackData(), KesrinAttackDataCount()},
    {"type 2", VexaAttackData(), VexaAttackDataCount()},
    {"type 3", NewKesrinAttackData(), NewKesrinAttackDataCount()},
};

// The rows by attack id; the selection finds the current row as the first one with its id.
std::map<int, const SAttackData*> RowsById(const Table& table) {
  std::map<int, const SAttackData*> rows;
  for (size_t i = 0; i + 1 < table.count; ++i) rows.emplace(table.rows[i].id, &table.rows[i]);
  return rows;
}

// Whether `row` may follow `current` while an attack runs, by the chaining rules of the selection.
bool MayChain(const SAttackData& current, const SAttackData& row) {
  if ((row.flags & ATTACK_FLAG_CHAIN) == 0) return false;
  const bool free = (row.flags & ATTACK_FLAG_FREE) != 0;
  return current.kind == ATTACK_KIND_COMMAND || current.kind != row.kind ||
         (current.level < row.level && current.weapon == row.weapon) || (free && current.weapon != row.weapon) ||
         (free && current.level == 9);
}

TEST(CharacterAttackDataTest, EveryRowHasItsOwnIdAndEachTableEndsWithTheEndRow) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.name);
    ASSERT_GT(table.count, 1u);
    EXPECT_EQ(table.rows[table.count - 1].kind, ATTACK_KIND_END);
    std::set<int> seen;
    for (size_t i = 0; i + 1 < table.count; ++i) {
      const SAttackData& row = table.rows[i];
      SCOPED_TRACE(testing::Message() << "attack " << int{row.id});
      EXPECT_NE(row.kind, ATTACK_KIND_END) << "only the last row ends the table";
      EXPECT_TRUE(seen.insert(row.id).second) << "a second row of the id would never be the current row";
      EXPECT_NE(row.level, 10) << "no row is disabled";
      EXPECT_TRUE(row.air == ATTACK_GROUND || row.air == ATTACK_AIR || row.air == ATTACK_EITHER ||
                  row.air == ATTACK_HANGING);
      EXPECT_NE(row.flags & (ATTACK_FLAG_FREE | ATTACK_FLAG_CHAIN), 0u) << "a row that can never start";
      if (row.kind == ATTACK_KIND_STYLE) {
        EXPECT_LE(row.style, 3) << "styles 4 and 5 act through the style button";
      }
    }
  }
}

// A row that names attacks it follows must be able to follow each of them; otherwise the branch
// could never be played.
TEST(CharacterAttackDataTest, EveryNamedChainCanBeTaken) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.name);
    const std::map<int, const SAttackData*> rows = RowsById(table);
    for (const auto& [id, row] : rows) {
      for (const uint32_t word : row->chain) {
        if (word == 0 || (word & COND_SLOT) != 0) continue;
        ASSERT_NE(word & COND_ATTACK, 0u);
        const int from = static_cast<int>(word & 0xFF);
        SCOPED_TRACE(testing::Message() << "attack " << id << " after " << from);
        const auto found = rows.find(from);
        ASSERT_NE(found, rows.end()) << "it follows an attack that has no row";
        EXPECT_TRUE(MayChain(*found->second, *row));
        EXPECT_EQ(found->second->air, row->air) << "both on the ground or both in the air";
        EXPECT_EQ(found->second->form, row->form) << "both of one form";
      }
    }
  }
}

}  // namespace
