/*
 * Flies rockets with a model taken from a hand-built weapon package and checks speed, range,
 * explosion, blast and removal. The fixture fills a load record, fixes up the package and fetches
 * the model before any rocket is fired. A rocket then flies until contact, a hit or distance sets
 * off the explosion, and the blast volume follows after a pause. Volume entry 0 takes the
 * contacts, entry 1 the attack hits and entry 2 the blast.
 */
#include "game/chara/shell/CPl000Shl07.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "low/LittleEndian.h"

#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/DrawRig.h"

namespace {

class RocketTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    gLoadCtrl.Init();
    Register(EFFECT_KIND_VALUE, {543, 544});
    // The launcher's file (weapon 9 of character type 0) with the rig model as its item 4.
    std::vector<uint8_t> bytes = formats::WriteModel(rigs::RigSpec()).bytes;
    // A 32-byte header: the tag, the item count 5 at byte 4, then offsets from byte 8. Item 4's
    // offset sits at 8 + 4 * 4 = 24 and holds 32, because the model follows the header directly.
    std::vector<uint8_t> pack(32, 0);
    std::memcpy(pack.data(), "PAC", 4);
    WriteU32LE(&pack[4], 5);
    WriteU32LE(&pack[8 + 4 * 4], 32);
    pack.insert(pack.end(), bytes.begin(), bytes.end());
    SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, 9);
    ASSERT_NE(record, nullptr);
    void* memory = MemAlloc(&record->memory, static_cast<unsigned>(pack.size()), 0);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, pack.data(), pack.size());
    record->data = memory;
    record->state = LD_STATE_LOADED;
    // The fix-up runs on the copy in the record's memory, and has to come before the chunk is
    // fetched from it.
    PackageFixUp(memory, record->GetDataSize());
    model.model = record->GetChunk(4);
    ASSERT_NE(model.model, nullptr);
  }
  void TearDown() override {
    // The works end before the load records are reset, because the rockets were given a model that
    // lies in a record's memory.
    rigs::EffectEnv::EndAllWorks();
    gLoadCtrl.Init();
    ShellTest::TearDown();
  }
  CPl000Shl07* Fire(float targetDistance, uint8_t type) {
    const FVECTOR start{kHere.x, kHere.y + 100.0f, kHere.z, 1.0f};
    const FVECTOR target{kHere.x, kHere.y + 100.0f, kHere.z + targetDistance, 1.0f};
    CPl000Shl07* rocket = CPl000Shl07::Create(owner.get(), &start, &target, type, model);
    EXPECT_NE(rocket, nullptr);
    // The first frame does the set-up without moving the rocket, so callers measure flight from
    // the launch point.
    Frame();
    return rocket;
  }
  // Frames until the explosion effect shows, at most `limit`; -1 when it never did.
  int FramesUntilExplosion(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (Effects(543) > 0) return frame;
    }
    return -1;
  }

  SPl000RocketModel model;
};

TEST_F(RocketTest, ARocketFliesItsTypesSpeedUntilItHasCoveredThreeHundred) {
  struct Case {
    uint8_t type;
    float speed;
  } cases[] = {{0, 13.0f}, {1, 20.0f}, {2, 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.type});
    // The target lies only 100 away: the rocket flies on past it.
    CPl000Shl07* rocket = Fire(100.0f, c.type);
    ASSERT_TRUE(Running(rocket));
    EXPECT_EQ(RunningEffects(544), 1) << "the trail";
    const float z0 = rocket->mPos.z;
    Frame();
    EXPECT_NEAR(rocket->mPos.z - z0, c.speed, 1e-3f);
    // It explodes on the first flight frame that finds it farther than 300 from its launch point.
    const int moves = static_cast<int>(300.0f / c.speed) + 1;  // the first distance above 300
    // At speed 13 this is 23 + 1 = 24, since 24 * 13 = 312 is the first distance above 300; at 20
    // it is 16, as 15 * 20 is exactly 300 and not enough. One move was already made above, and one
    // more frame is needed to notice the distance, so the two cancel out.
    EXPECT_EQ(FramesUntilExplosion(60), moves);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(RocketTest, TheBlastFollowsTwoFramesAfterTheExplosionAndThenTheRocketGoes) {
  CPl000Shl07* rocket = Fire(1000.0f, 0);
  Inject(rocket, 0, 0x20000);
  Frame();
  EXPECT_EQ(Effects(543), 1) << "a contact explodes at once";
  EXPECT_TRUE(Volumes(rocket).empty());
  Frame();
  EXPECT_TRUE(Volumes(rocket, 2).empty()) << "one frame's pause";
  Frame();
  ASSERT_EQ(Volumes(rocket, 2).size(), 1u) << "the blast";
  // Starts at 1 because the frame just checked already showed the blast.
  int blastFrames = 1;
  while (!Volumes(rocket, 2).empty() && blastFrames < 10) {
    Frame();
    if (!Volumes(rocket, 2).empty()) ++blastFrames;
  }
  // Blast timer 3, counted down each frame after the one it starts on; released below 0.
  EXPECT_EQ(blastFrames, 4);
  Frame();
  EXPECT_FALSE(Running(rocket));
}

TEST_F(RocketTest, AnAttackThatReachedABodyExplodesTheRocket) {
  for (uint32_t result : {0x100u, 0x4000u}) {
    CPl000Shl07* rocket = Fire(1000.0f, 0);
    Inject(rocket, 1, result);
    Frame();
    EXPECT_EQ(Effects(543), 1) << result;
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(RocketTest, AnUnknownTypeFliesAtTypeZerosSpeedAndAMissingModelRemovesTheRocket) {
  AssertRecorder asserts;
  CPl000Shl07* rocket = Fire(1000.0f, 3);
  EXPECT_TRUE(asserts.From("game/CPl000Shl07"));
  const float z0 = rocket->mPos.z;
  Frame();
  EXPECT_NEAR(rocket->mPos.z - z0, 13.0f, 1e-3f);

  // The first rocket's report comes from the same source, so without clearing it the later check
  // would pass by itself.
  asserts.Clear();
  model.model = nullptr;
  CPl000Shl07* bare = Fire(1000.0f, 0);
  // Create still returns a rocket when the model is null; it is the first frame that removes it. A
  // null owner, below, already fails in Create.
  EXPECT_FALSE(Running(bare));
  EXPECT_TRUE(asserts.From("game/CPl000Shl07"));
  const FVECTOR at{};
  EXPECT_EQ(CPl000Shl07::Create(nullptr, &at, &at, 0, model), nullptr);
}

}  // namespace
