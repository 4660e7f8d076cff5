/*
 * Lets the blast fly until range, contact, an enemy or the end of its effect makes it burst, then
 * checks the wait before it goes. The first step value moves from 1 in flight to 2 after the
 * burst, and the tests use it to find the moment. The level picks both the range and the attack
 * row.
 */
#include "game/chara/shell/CPl000Shl0b.h"

#include <gtest/gtest.h>

#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using test::ShellTest;

// Untouched, the blast bursts once it is farther from its start than its level's range; a
// level outside 0..2 is reported and taken as 2.
TEST_F(ShellTest, TheBlastBurstsAtItsLevelsRange) {
  struct Case {
    int8_t level;
    float range;
    int row;
    bool reported;
  };
  for (const Case& c : {Case{0, 300, 32, false}, Case{1, 500, 33, false}, Case{2, 800, 34, false},
                        Case{5, 800, 34, true}}) {
    SCOPED_TRACE(int(c.level));
    AssertRecorder asserts;
    CPl000Shl0b* blast = CPl000Shl0b::Create(owner.get(), &bone, 0, c.level);
    // The report is checked before any frame runs, so Create is where a level out of range is
    // noticed and replaced.
    EXPECT_EQ(asserts.Count() > 0, c.reported);
    Frame();
    EXPECT_EQ(Volumes(blast, 1)[0]->mpAttackStatus, &rows[c.row]);
    EXPECT_FLOAT_EQ(blast->mStart.z, 150.0f) << "50 ahead of the bone";
    float last = 0.0f;
    int frames = 0;
    while (blast->mStep[0] == 1 && frames < 600) {
      // Taken before the frame runs, so after the loop it holds the distance at which the bursting
      // frame found the blast.
      last = Vu0Distance(&blast->mPos, &blast->mStart);
      Frame();
      ++frames;
    }
    EXPECT_GT(last, c.range) << "the distance that made it burst";
    EXPECT_EQ(Effects(606), 1);
    EXPECT_TRUE(Running(blast));
    Frames(3);
    EXPECT_TRUE(Running(blast));
    Frame();
    EXPECT_FALSE(Running(blast)) << "it removes itself after its wait of 3";
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(ShellTest, TheBlastBurstsOnAContactAnEnemyOrTheEndOfItsEffect) {
  struct Case {
    const char* name;
    int entry;  // -1: its effect ends
    uint32_t result;
    // A solid contact leaves two of these effects, while an enemy or an ended effect leaves one.
    int bursts;  // effects 606
  };
  const Case cases[] = {
      {"a solid contact", 0, 0x10000, 2},
      {"an enemy", 1, 0x100, 1},
      {"its effect ended", -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPl000Shl0b* blast = CPl000Shl0b::Create(owner.get(), &bone, 0, 2);
    Frame();
    // Entry 0 stands for the contact volume and entry 1 for the attack volume; the case with -1
    // touches neither and ends the effect instead.
    if (c.entry >= 0) Inject(blast, c.entry, c.result);
    else blast->mEffect.Get()->RequestKill();
    Frame();
    EXPECT_EQ(blast->mStep[0], 2);
    EXPECT_EQ(Effects(606), c.bursts);
    rigs::EffectEnv::EndAllWorks();
  }
}

}  // namespace
