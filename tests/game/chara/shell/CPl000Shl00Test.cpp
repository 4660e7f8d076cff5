/*
 * Checks of the single-segment gun shot, from its creation to its spark or style key. Most tests
 * create a shot, run a frame so that its row and collision volume can be read, then run on to see
 * which effect it leaves. Contacts come either from real scenery and bodies or from Inject, which
 * picks the exact flags. The style test skips the frames and calls HitFeedback directly. Tests
 * that loop over cases end all works after each one, since the effect counts would otherwise
 * include the previous shot's spark.
 */
#include "game/chara/shell/CPl000Shl00.h"

#include <gtest/gtest.h>

#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using test::ShellTest;

// Start and end differ only in z, so a single coordinate tells the two ends of the segment apart
// and the expected yaw is 0.
const FVECTOR kStart{500, 100, 100, 1};
const FVECTOR kEnd{500, 100, 900, 1};

// The type's row (0..6, 7 for 7..9) with the level's damage factor (1.0, 1.2, 1.5).
TEST_F(ShellTest, TheShotCopiesItsTypesRowWithTheGunLevelsDamage) {
  struct Case {
    uint8_t type;
    int32_t level;
    float damage;
    bool reported;
  };
  // The expected damage shows which row was taken: type 8 at level 1 uses row 7, so 107 * 1.2.
  // Level 3 is out of range: it is reported, yet the shot still gets its row with the factor 1.0,
  // hence a plain 104.
  const Case cases[] = {
      {0, 0, 100.0f, false}, {2, 1, 102.0f * 1.2f, false}, {6, 2, 106.0f * 1.5f, false},
      {8, 1, 107.0f * 1.2f, false}, {9, 0, 107.0f, false}, {4, 3, 104.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " level " << c.level);
    AssertRecorder asserts;
    CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &kStart, &kEnd, c.type, c.level);
    Frame();
    EXPECT_FLOAT_EQ(shot->mRow.damage, c.damage);
    EXPECT_EQ(asserts.Said("Pl000Shl00 GunLevel Err."), c.reported);
    rigs::EffectEnv::EndAllWorks();
  }
}

// One segment from the aim point back to the muzzle, reporting one body, never pushed out of the
// scenery; at time rate 1 it takes part in exactly one collision pass.
TEST_F(ShellTest, TheShotIsOneSegmentForOnePassThenSparksWhereItMetTheScenery) {
  CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &kStart, &kEnd, 0, 0);
  Frame();
  const std::vector<CCollision*> volumes = Volumes(shot);
  ASSERT_EQ(volumes.size(), 1u);
  const CCollision* segment = volumes[0];
  EXPECT_EQ(segment->mpShape[0], COLLISION_KIND_LINE);
  EXPECT_EQ(segment->mSingleTarget, 1);
  EXPECT_EQ(segment->mHitMask, 0x30700u);
  EXPECT_EQ(segment->mPushWeight, 0);
  EXPECT_EQ(segment->mState, COLLISION_STATE_REGISTERED) << "in this frame's collision pass";
  EXPECT_FLOAT_EQ(segment->mWorld.line.start.z, 900.0f) << "first point: the aim point";
  EXPECT_FLOAT_EQ(segment->mWorld.line.end.z, 100.0f);
  EXPECT_EQ(shot->mYaw, 0) << "facing +z";

  // The contact lies at z 600, between the two ends, and its flag 0x20000 is one of the bits in
  // the mask 0x30700 checked above.
  Inject(shot, 0, 0x20000, FVECTOR{500, 100, 600, 1});
  Frame();
  EXPECT_FALSE(Running(shot));
  EXPECT_EQ(Effects(10), 1) << "the small spark where the segment ended";
  EXPECT_EQ(Effects(50), 0);
}

// Shot down into a real floor: the collision frame cuts the segment where it crosses the floor,
// and the spark stands there, not at a point the segment never reached.
TEST_F(ShellTest, AShotIntoTheFloorSparksWhereItCrossedTheFloor) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  const FVECTOR down{500, -100, 500, 1};
  CPl000Shl00::Create(owner.get(), &kStart, &down, 0, 0);
  Frames(2);
  ASSERT_EQ(Effects(10), 1);
  const CEffectBase* spark = EffectsOf(10)[0];
  EXPECT_NEAR(spark->mMatrix[3][0], 500.0f, 1e-2f);
  EXPECT_NEAR(spark->mMatrix[3][1], 10.0f, 1e-2f);
  // The shot drops 200 over 400 of z and meets the floor after dropping 90, so at 90 / 200 = 0.45
  // of the way: z = 100 + 180 = 280.
  EXPECT_NEAR(spark->mMatrix[3][2], 100.0f + 400.0f * 90.0f / 200.0f, 1e-2f);
}

// With one report per frame a shot through two enemies damages one of them; the owner hears of it.
TEST_F(ShellTest, AShotThroughTwoEnemiesDamagesOne) {
  test::EnemyBody near(500, 100, 400, 50), far(500, 100, 700, 50);
  bodies = {&near, &far};
  CPl000Shl00::Create(owner.get(), &kStart, &kEnd, 2, 0);
  Frames(3);
  // The sum is tested because it does not matter here which of the two bodies takes the hit.
  EXPECT_EQ(near.Hits() + far.Hits(), 1);
  ASSERT_EQ(owner->passed.size(), 0u) << "the test bodies give no feedback of their own";
  // The list holds addresses of local bodies, so it must be emptied before they go out of scope.
  bodies.clear();
}

// Effect 10 is the small spark and 50 the big one. Type 1 changes from one to the other with the
// player's form, while types 5 and 7 give the big one even in form 0.
TEST_F(ShellTest, ABigSparkForTransformedPlayersAndTheStrongTypes) {
  struct Case {
    uint8_t type;
    int form;
    int expected;
  };
  for (const Case& c : {Case{1, 0, 10}, Case{1, 1, 50}, Case{5, 0, 50}, Case{7, 0, 50}}) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " form " << c.form);
    Player()->mCurForm = c.form;
    CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &kStart, &kEnd, c.type, 0);
    Frame();
    Inject(shot, 0, 0x10000);
    Frame();
    EXPECT_EQ(Effects(c.expected), 1);
    rigs::EffectEnv::EndAllWorks();
  }
}

// Type 10 is the first number past the known 0 to 9. Create still hands back a shot, so the
// failure shows only in the report and in the shot no longer running after its first frame.
TEST_F(ShellTest, AShotOfNoKnownTypeIsReportedAndNeverSetUp) {
  AssertRecorder asserts;
  CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &kStart, &kEnd, 10, 0);
  Frame();
  EXPECT_TRUE(asserts.Said("Pl000Shl00 mShellType Err."));
  EXPECT_FALSE(Running(shot));
}

// Limits +0x2f4 (shots), +0x2f8 and +0x2fc (style shots) of the owner's parameters.
TEST_F(ShellTest, AShotsHitEarnsItsStyleKeyWhileTheGunCountersAllow) {
  owner->params = {{0x2F4, 5.0f}, {0x2F8, 3.0f}, {0x2FC, 4.0f}};
  struct Case {
    const char* name;
    uint8_t type;
    SPl000ShellStyle style;
    uint64_t key;    // 0: none booked
    bool forwarded;
  };
  // The arguments pair each count with its stale flag: style(0, 1, 4, 1) is a stale gun count of 0
  // and a stale style count of 4.
  auto style = [](int8_t shots, uint8_t stale, int8_t styleShots, uint8_t styleStale) {
    SPl000ShellStyle s;
    s.gunShotCount = shots;
    s.gunStale = stale;
    s.gunStyleShotCount = styleShots;
    s.gunStyleStale = styleStale;
    return s;
  };
  // Limits are inclusive: with a limit of 5, a count of 5 earns the key and 6 does not. Types 0
  // and 7 book the shared key 500, while 3, 4 and 5 book 500 plus their own number. Type 3 earns
  // its key despite both stale flags, and type 5 ignores the counts as well.
  const Case cases[] = {
      {"type 0 at the limit", 0, style(5, 0, 0, 0), 500, false},
      {"type 1 over the limit", 1, style(6, 0, 0, 0), 0, false},
      {"type 9 stale", 9, style(0, 1, 0, 0), 0, false},
      {"type 7 fresh", 7, style(-3, 0, 0, 0), 500, false},
      {"type 3 at its own limit", 3, style(0, 1, 4, 1), 503, false},
      {"type 3 over", 3, style(0, 0, 5, 0), 0, false},
      {"type 4 under the other limit", 4, style(0, 0, 3, 0), 504, false},
      {"type 4 stale", 4, style(0, 0, 0, 1), 0, false},
      {"type 5 always", 5, style(50, 1, 50, 1), 505, false},
      {"type 2 forwards", 2, style(0, 0, 0, 0), 0, true},
      {"type 6 forwards", 6, style(0, 0, 0, 0), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner outlives the cases, so bookings and forwarded hits left from the last one would
    // spoil the counts below.
    owner->mStylishCount.Reset();
    owner->passed.clear();
    owner->style = c.style;
    CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &kStart, &kEnd, c.type, 0);
    shot->HitFeedback(&rows[2], 20.0f, 1.0f, 1.0f, 0);
    const std::vector<uint64_t> keys = owner->BookedKeys();
    if (c.key != 0) {
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0], c.key);
    } else {
      EXPECT_TRUE(keys.empty());
    }
    // Forwarding and booking exclude each other, and a hit refused for its count or stale flag
    // does neither: it is not handed to the owner instead.
    EXPECT_EQ(owner->passed.size(), c.forwarded ? 1u : 0u);
    rigs::EffectEnv::EndAllWorks();
  }
}

}  // namespace
