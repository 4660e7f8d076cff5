/*
 * Checks the item rules at two levels: the plain table functions (category, carry limit, orb
 * colour, orb split), then orbs and key items run frame by frame in the fake world. A test places
 * works through ItemCreateAt, ItemDropOrbsEx, ItemSetRoom or a Create call, steps them with
 * env->Frame(), and reads the result from the works, the CGameW counts and the item-get queue. A
 * work spends its first frame on set-up, so its behaviour shows from the second. OrbCollector,
 * ItemHeldKind and gWorkRate are globals that outlive a test and must be put back, and loops that
 * create works end them between cases.
 */
#include "game/item/CItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/effect/EfcWorld.h"
#include "tests/game/item/ItemGetQueue.h"
#include "tests/game/item/ItemWorks.h"
#include "game/core/CGameW.h"
#include "game/item/CItemGet.h"
#include "game/core/CSystemData.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TestActor.h"

namespace {

// The kinds are picked on both sides of each change in the tables: 4 and 5, 9 and 10, 15 and 16,
// 21 and 22, then 57, 58 and 59, where category 1 returns for a single kind. A limit of -1 means
// that the kind has no carry limit, which holds for some kinds of category 1 too, such as 9 and
// 21.
TEST(ItemTables, CategoriesLimitsAndColours) {
  const struct {
    int kind, category, limit;
  } cases[] = {{0, 0, -1},  {4, 0, -1},  {5, 1, 3},   {6, 1, 99},  {9, 1, -1},  {10, 0, -1}, {15, 0, -1},
               {16, 1, 30}, {17, 1, 30}, {18, 1, 10}, {19, 1, 30}, {21, 1, -1}, {22, 2, -1}, {57, 2, -1},
               {58, 1, -1}, {59, 2, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ItemGetCategory(c.kind), c.category) << c.kind;
    EXPECT_EQ(ItemIsNotOrb(c.kind), c.category != 0) << c.kind;
    EXPECT_EQ(ItemCarryLimit(c.kind), c.limit) << c.kind;
  }
  const struct {
    int kind;
    uint8_t rgb[3];
  } colours[] = {{0, {0x50, 0x00, 0x00}}, {8, {0x50, 0x00, 0x00}}, {5, {0x80, 0x6E, 0x3E}},
                 {6, {0x80, 0x80, 0x00}}, {7, {0x00, 0x00, 0x80}}, {9, {0x00, 0x00, 0x80}},
                 {11, {0x00, 0x80, 0x00}}, {14, {0x80, 0x80, 0x80}}};
  for (const auto& c : colours) EXPECT_EQ(std::memcmp(ItemOrbColour(c.kind), c.rgb, 3), 0) << c.kind;
}

// The counts must add up to the amount whichever way it is split. Without spread the largest orbs
// go first: 1126 is 1000 + 100 + 20 + 5 + 1. With spread the same amount gives more, smaller orbs:
// 7 becomes seven ones instead of 5 + 1 + 1, 50 becomes six fives and a twenty, and 1000 becomes
// ten hundreds.
TEST(ItemTables, RedOrbSplit) {
  const struct {
    int amount;
    bool spread;
    int counts[5];  // of 1, 5, 20, 100, 1000
  } cases[] = {{0, false, {0, 0, 0, 0, 0}},  {7, false, {2, 1, 0, 0, 0}},   {7, true, {7, 0, 0, 0, 0}},
               {1000, true, {0, 0, 0, 10, 0}}, {1000, false, {0, 0, 0, 0, 1}}, {1126, false, {1, 1, 1, 1, 1}},
               {50, true, {0, 6, 1, 0, 0}},    {3, true, {3, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    int counts[5];
    ItemSplitOrbs(c.amount, c.spread, counts);
    EXPECT_EQ(std::vector<int>(counts, counts + 5), std::vector<int>(c.counts, c.counts + 5))
        << c.amount << (c.spread ? " spread" : "");
  }
}

// Items in a room of the fake world with the effect engine, its player at the origin and the
// item effects registered.
class ItemTest : public test::EfcWorld {
 protected:
  void SetUp() override {
    effect = formats::EffectRecord().Life(100000);  // the item effects outlast every test
    test::EfcWorld::SetUp();
    Register(EFFECT_KIND_VALUE, {45, 186, 187, 188, 189, 586, 160});
    Register(EFFECT_KIND_EFFECT, {185});
    // The sequencer belongs to the fixture, so notices stay queued here for Notices() to count.
    // TearDown takes the pointer out again before the base class takes the world down.
    room->mediator.mpItemGet = &itemGet;
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 1);
    OrbCollector = SOrbCollector{};
    ItemHeldKind = 255;
    PlayerAt(0.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    room->mediator.mpItemGet = nullptr;
    // A test may have left a pointer to the player or to its own local actor in this global
    // record, and neither outlives the test.
    OrbCollector = SOrbCollector{};
    test::EfcWorld::TearDown();
  }
  void PlayerAt(float x, float y, float z) { Player()->mPos = FVECTOR{x, y, z, 1.0f}; }
  CGameW& World() { return room->world; }
  static CItemOrb* OrbAt(int kind, float x, float y = 0.0f, float z = 0.0f, bool falling = false) {
    FVECTOR at{x, y, z, 1.0f};
    return ItemCreateAt(kind, &at, falling);
  }
  int Notices(int item, int kind) const { return test::CountQueued(itemGet, item, kind); }
  // Looks for the address among the works still in the list and reads the state from the list's
  // own entry, not through the argument. The question can therefore be asked of an orb that has
  // already been destroyed.
  static bool Alive(const CWork* work) {
    for (CItem* item : test::ItemWorks()) {
      if (item == work && item->GetLifeState() == WORK_STATE_RUNNING) return true;
    }
    return false;
  }

  CItemGet itemGet;
};

TEST_F(ItemTest, DropMakesTimedFallingOrbsWithShortDelays) {
  // Positions and delays are drawn from the global generator; a fixed seed makes the run
  // repeatable.
  gMtRandom.SetSeed(11);
  FVECTOR at{100.0f, 50.0f, 0.0f, 1.0f};
  // 7 without spread is one orb of 5 and two of 1, hence three works.
  ASSERT_TRUE(ItemDropOrbsEx(7, &at, 80.0f, false));
  const auto orbs = test::OrbWorks();
  ASSERT_EQ(orbs.size(), 3u);
  EXPECT_EQ(orbs[0]->mEntry.kind, 1);  // largest first, exactly at the position
  EXPECT_EQ(orbs[0]->mEntry.position.x, 100.0f);
  EXPECT_EQ(orbs[0]->mEntry.position.z, 0.0f);
  for (CItemOrb* orb : orbs) {
    EXPECT_EQ(orb->mFalling, 1);
    EXPECT_EQ(orb->mTimed, 1);
    EXPECT_EQ(orb->mLife, 1200.0f);
    EXPECT_EQ(orb->mLandingKnown, 1);
    EXPECT_EQ(orb->mLandingHeight, 50.0f);  // no ground below: the position's own height
    EXPECT_GE(orb->mTimer, 0.0f);
    EXPECT_LT(orb->mTimer, 10.0f);
    // The round trip through int shows that the delay is a whole number of frames, 0 to 9. The x
    // and z offsets below are checked the same way and lie between 0 and 79 for a range of 80.
    EXPECT_EQ(orb->mTimer, static_cast<float>(static_cast<int>(orb->mTimer)));
    for (int axis : {0, 2}) {
      const float offset = orb->mEntry.position[axis] - at[axis];
      EXPECT_TRUE(offset >= 0.0f && offset < 80.0f && offset == static_cast<float>(static_cast<int>(offset)));
    }
    EXPECT_LT(orb->mEntry.position.y - at.y, 20.0f);  // range / 4
  }
  EXPECT_EQ(test::RedOrbsInRoom(), 7);
  // An amount of 0 still counts as success but adds no orb, so the three from before remain.
  ASSERT_TRUE(ItemDropOrbs(0, &at, 80.0f));
  EXPECT_EQ(test::OrbWorks().size(), 3u);
}

TEST_F(ItemTest, EffectBySizeClassAndKind) {
  const struct {
    int kind, effect;
  } cases[] = {{0, 45}, {1, 186}, {2, 187}, {3, 188}, {4, 189}, {10, 186}, {11, 187}, {12, 188},
               {5, 187}, {7, 187}, {9, 586}, {16, 160}, {21, 160}};
  for (const auto& c : cases) {
    // Far beyond the reach of attraction, so the orb stays where it is and is not collected while
    // its effect is examined.
    PlayerAt(5000.0f, 0.0f, 0.0f);
    CItemOrb* orb = OrbAt(c.kind, 0.0f);
    env->Frame();
    ASSERT_NE(orb->mEffect.Get(), nullptr) << c.kind;
    EXPECT_EQ(orb->mEffect.Get()->mDataNo, c.effect) << c.kind;
    // Among these kinds, the orbs below 16 take their colour through override mode 2. Kind 9 and
    // the kinds from 16 up show their effect in its own colours, with mode 0.
    const bool coloured = c.kind != 9 && c.kind < 16;
    EXPECT_EQ(orb->mEffect.Get()->mOverrideMode, coloured ? 2 : 0) << c.kind;
    rigs::EffectEnv::EndAllWorks();
  }
}

// The less life is left, the more often the effect is hidden. Starting at 150, the orb is hidden
// on every third frame; starting at 300, once in the nine frames watched; starting at 500, not at
// all in that time.
TEST_F(ItemTest, TimedOrbBlinksFasterNearItsEnd) {
  const struct {
    float life;
    std::vector<int> hiddenFrames;  // timer values 1..9
  } cases[] = {{150.0f, {3, 6, 9}}, {300.0f, {8}}, {500.0f, {}}};
  for (const auto& c : cases) {
    PlayerAt(5000.0f, 0.0f, 0.0f);
    CItemOrb* orb = OrbAt(0, 0.0f);
    orb->SetLife(c.life);
    // Set-up creates the effect but takes nothing from the life. The nine frames that follow
    // therefore leave exactly the starting life less 9.
    env->Frame();  // set-up
    std::vector<int> hidden;
    for (int frame = 1; frame <= 9; ++frame) {
      env->Frame();
      ASSERT_NE(orb->mEffect.Get(), nullptr);
      if (orb->mEffect.Get()->mHide != 0) hidden.push_back(frame);
    }
    EXPECT_EQ(hidden, c.hiddenFrames) << c.life;
    EXPECT_EQ(orb->mLife, c.life - 9.0f);
    rigs::EffectEnv::EndAllWorks();
  }
  CItemOrb* orb = OrbAt(0, 0.0f);
  PlayerAt(5000.0f, 0.0f, 0.0f);
  // The orb ends when its life falls below 0, not when it reaches 0. From 2 it goes to 1 and 0, is
  // still alive there, and ends on the next frame at -1.
  orb->SetLife(2.0f);
  env->Frames(3);  // set-up, life 1, life 0
  EXPECT_TRUE(Alive(orb));
  env->Frame();
  EXPECT_FALSE(Alive(orb));  // expired below 0
}

TEST_F(ItemTest, AnOrbsDelayAndLifeRunAtItsWorkRate) {
  PlayerAt(5000.0f, 0.0f, 0.0f);
  SItemEntry entry;
  entry.kind = 0;
  // The last argument is the starting delay. The orb stays in step 0 until the delay has run out.
  CItemOrb* orb = CItemOrb::Create(nullptr, entry, false, 2.0f);
  ASSERT_NE(orb, nullptr);
  orb->SetLife(100.0f);
  // Group 1 of the items' rate mask at half speed: the delay of 2 lasts 4 frames.
  gWorkRate.mRate[1] = 0.5f;
  env->Frames(3);
  EXPECT_EQ(orb->mStep[0], 0);
  env->Frame();
  EXPECT_EQ(orb->mStep[0], 1);
  // Four frames at half speed take 2 from the life, 100 to 98. The full 98 also shows that the
  // frames spent waiting out the delay cost no life.
  env->Frames(4);
  EXPECT_EQ(orb->mLife, 98.0f);
  // The rates are global, so the half speed would otherwise carry over into later tests.
  gWorkRate = CWorkRate();
}

// A green orb heals up to the maximum of 20000 and pays red orbs only when the vitality is already
// there. At 19999 kind 12 heals the one missing point and pays nothing; at 20000 it pays 300. A
// value slightly above the maximum, 20000.4, counts as full and is not cut back. Kind 10 heals
// 1000, from 12000 to 13000.
TEST_F(ItemTest, GreenOrbHealsOrPaysAtFullVitality) {
  Player()->mStatusBlock.calc.hp = 20000.0f;
  const struct {
    int kind;
    float hp;
    float hpAfter;
    int redOrbs;
  } cases[] = {{10, 20000.0f, 20000.0f, 100}, {11, 20000.4f, 20000.4f, 200}, {12, 20000.0f, 20000.0f, 300},
               {12, 19999.0f, 20000.0f, 0},     {10, 12000.0f, 13000.0f, 0}};
  for (const auto& c : cases) {
    World().mRedOrb = 0;
    World().mOrbTotal = 0;
    Player()->mDamageResult.hp = c.hp;
    CItemOrb* orb = OrbAt(c.kind, 0.0f);
    EXPECT_TRUE(orb->Collect(false));
    EXPECT_EQ(Player()->mDamageResult.hp, c.hpAfter) << c.kind << " " << c.hp;
    EXPECT_EQ(World().mRedOrb, c.redOrbs);
    EXPECT_EQ(World().mOrbTotal, c.redOrbs);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(ItemTest, FourthGoldOrbIsRefusedWithOneNoticeUntilLeftBehind) {
  // Three is the carry limit of kind 5, so the orb has to refuse the pickup and stay in the room.
  World().mItemNum[5] = 3;
  CItemOrb* orb = OrbAt(5, 0.0f);
  env->Frames(4);  // set-up, then three frames at the player
  EXPECT_TRUE(Alive(orb));
  EXPECT_EQ(World().mItemNum[5], 3);
  // Notice kind 2 is the refusal. It is queued once although the player stood on the orb for three
  // frames; stepping away to 60 and returning makes the orb give it again.
  EXPECT_EQ(Notices(5, 2), 1);
  PlayerAt(60.0f, 0.0f, 0.0f);
  env->Frame();
  PlayerAt(0.0f, 0.0f, 0.0f);
  env->Frame();
  EXPECT_EQ(Notices(5, 2), 2);
  // With room for one more, the waiting orb is taken on the next frame. A refusal does not use the
  // orb up.
  World().mItemNum[5] = 2;
  env->Frame();
  EXPECT_FALSE(Alive(orb));
  EXPECT_EQ(World().mItemNum[5], 3);
  EXPECT_EQ(Notices(5, 1), 1);  // taken: the first-time popup
}

// Collect() reports whether the item was taken, and the count must agree: one below the limit goes
// up to it, and at the limit nothing changes. Kinds 20 and 9 go up from 200 and 1 and are not
// stopped here.
TEST_F(ItemTest, PickupCountsUpToTheirLimits) {
  const struct {
    int kind, before, after;
    bool taken;
  } cases[] = {{6, 98, 99, true}, {6, 99, 99, false}, {16, 29, 30, true}, {16, 30, 30, false},
               {18, 9, 10, true}, {18, 10, 10, false}, {20, 200, 201, true}, {9, 1, 2, true}};
  for (const auto& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 0);  // kind 6 stays yellow
    World().mItemNum[c.kind] = static_cast<uint8_t>(c.before);
    CItemOrb* orb = OrbAt(c.kind, 0.0f);
    EXPECT_EQ(orb->Collect(false), c.taken) << c.kind;
    EXPECT_EQ(World().mItemNum[c.kind], c.after) << c.kind;
    rigs::EffectEnv::EndAllWorks();
  }
}

// Each pair of distances encloses a radius: between 290 and 310 in an ordinary room, 2900 and 3100
// with a collector of kind 0, 3900 and 4100 with one of kind 1. Rooms 216 and 608 still attract at
// 9900 without a collector, while the neighbouring number 217 does not.
TEST_F(ItemTest, AttractionRadius) {
  const struct {
    int room;
    int collector;  // -1 none
    float distance;
    bool attracted;
  } cases[] = {{1, -1, 290.0f, true},   {1, -1, 310.0f, false},  {216, -1, 9900.0f, true},
               {608, -1, 9900.0f, true}, {217, -1, 9900.0f, false}, {1, 0, 2900.0f, true},
               {1, 0, 3100.0f, false},  {1, 1, 3900.0f, true},   {1, 1, 4100.0f, false}};
  for (const auto& c : cases) {
    SetRoom(c.room);
    OrbCollector = SOrbCollector{};
    if (c.collector >= 0) {
      OrbCollector.active = 1;
      OrbCollector.kind = c.collector;
      OrbCollector.actor = Player();  // the collector stands where the player does
    }
    PlayerAt(c.distance, 0.0f, 0.0f);
    CItemOrb* orb = OrbAt(0, 0.0f);
    // One frame for set-up and one in which the orb measures its distance.
    env->Frames(2);
    EXPECT_EQ(orb->mAttracted, c.attracted ? 1 : 0) << c.room << " " << c.collector << " " << c.distance;
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(ItemTest, AttractedOrbReachesThePlayerAndPays) {
  CItemOrb* orb = OrbAt(3, 250.0f);
  env->Frames(2);
  ASSERT_EQ(orb->mAttracted, 1);
  // The frame limit keeps the loop finite if the orb never arrives. Alive() is asked before every
  // step, so the orb's pointer is not used once it has gone.
  for (int frame = 0; frame < 60 && Alive(orb); ++frame) env->Frame();
  EXPECT_FALSE(Alive(orb));
  EXPECT_EQ(World().mRedOrb, 100);
  EXPECT_EQ(World().mOrbTotal, 100);
}

// Two separate conditions stop a pickup and are tried one after the other: the hold flag, then
// step 1 with action 45 at action step 2. The hold flag is cleared before the second is set up, so
// the orb's survival there is due to the action alone. At action step 1 the same orb is taken at
// once.
TEST_F(ItemTest, PickupBlockStopsTaking) {
  Player()->mHoldFlag = 1;
  CItemOrb* orb = OrbAt(0, 0.0f);
  env->Frames(3);
  EXPECT_TRUE(Alive(orb));
  Player()->mHoldFlag = 0;
  Player()->mStep[0] = 1;
  Player()->mAction = 45;
  Player()->mActStep = 2;
  env->Frame();
  EXPECT_TRUE(Alive(orb));
  Player()->mActStep = 1;
  env->Frame();
  EXPECT_FALSE(Alive(orb));
  EXPECT_EQ(World().mRedOrb, 1);
}

// The reach is not a sphere of 200. The first case stands about 234 away in a straight line, yet
// is taken: its horizontal distance is about 180 and its height 150, both below 200. The bound
// itself is outside, as 199 is taken and 200 is not, sideways or upwards. The remaining cases
// stand on the key and fail for lack of the button, for the hold flag, or because the kind is
// held.
TEST_F(ItemTest, KeyItemIsTakenNearByWithInteract) {
  const struct {
    float x, y, z;
    bool interact, hold, heldKind, taken;
  } cases[] = {{150, 150, 100, true, false, false, true},   {199, 0, 0, true, false, false, true},
               {200, 0, 0, true, false, false, false},     {0, 200, 0, true, false, false, false},
               {0, 0, 0, false, false, false, false},      {0, 0, 0, true, true, false, false},
               {0, 0, 0, true, false, true, false}};
  // The interact button is the pad's Circle (button 3), pressed in the frame the key runs.
  rigs::ScriptedPad pad;
  for (const auto& c : cases) {
    World().mItemNum[40] = 0;
    // A fresh queue for each case, so that the count of notices below starts from none.
    CItemGet keyItemGet;
    room->mediator.mpItemGet = &keyItemGet;
    SItemEntry entry;
    entry.kind = 40;
    CItemKey* key = CItemKey::Create(nullptr, entry);
    ASSERT_NE(key, nullptr);
    ItemHeldKind = c.heldKind ? 40 : 255;
    PlayerAt(c.x, c.y, c.z);
    Player()->mHoldFlag = c.hold ? 1 : 0;
    Player()->mInteractUsed = 0;
    // Set in every case, so that a refusal comes from the condition under test and not from the
    // player being off the ground.
    Player()->mStateFlags |= PL_STATE_GROUND;
    pad.Button(3, c.interact);
    // The pad has to take in the button state before the world runs; the two frames after it are
    // the key's set-up and its first check.
    pad.Frame();
    env->Frames(2);
    EXPECT_EQ(Alive(key), !c.taken) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(World().mItemNum[40], c.taken ? 1 : 0);
    EXPECT_EQ(test::CountQueued(keyItemGet, 40, 1), c.taken ? 1 : 0);
    EXPECT_EQ(Player()->mInteractUsed, c.taken ? 1 : 0);
    // A key left lying shows its glow. One whose kind is held did not run, not even its set-up, so
    // no glow is expected of it.
    if (Alive(key) && !c.heldKind) {
      EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 160), 1);
    }
    pad.Release();
    pad.Frame();
    Player()->mHoldFlag = 0;
    ItemHeldKind = 255;
    rigs::EffectEnv::EndAllWorks();
    // The local queue ends with this pass of the loop, so the room must point at the fixture's
    // again.
    room->mediator.mpItemGet = &itemGet;
  }
}

// A key item that does not run (its kind held by the event, or the item list paused by an event)
// while its glow ends and goes, ends itself when it runs again, without reading the glow.
TEST_F(ItemTest, AKeyWhoseGlowWentWhileItWasHeldEndsWithoutReadingIt) {
  for (const bool paused : {false, true}) {
    SItemEntry entry;
    entry.kind = 40;
    CItemKey* key = CItemKey::Create(nullptr, entry);
    ASSERT_NE(key, nullptr);
    env->Frame();
    // The glow has to exist before the key is stopped; otherwise its removal below would prove
    // nothing.
    ASSERT_EQ(CountData(EFFECT_LIST_VALUE, 160), 1);
    if (paused) {
      gWorkMove.SetPause(ITEM_WORK_LIST, false);
    } else {
      ItemHeldKind = 40;
    }
    for (CWork* w = gWorkMove.GetHead(EFFECT_LIST_VALUE); w != nullptr; w = w->GetNext()) w->RequestKill();
    env->Frames(3);  // the glow is destroyed
    // Both ways of stopping the key are undone in both passes, which does nothing for the one not
    // in use.
    gWorkMove.ClearPause(ITEM_WORK_LIST);
    ItemHeldKind = 255;
    env->Frames(3);
    EXPECT_FALSE(Alive(key)) << paused;
    EXPECT_EQ(test::ItemWorks().size(), 0u) << paused;
    rigs::EffectEnv::EndAllWorks();
  }
}

// A floor at height 0 under the whole room, the scenery switched on.
class ItemFloorTest : public ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    formats::GridSpec spec;
    spec.min[0] = spec.min[2] = -500.0f;
    spec.min[1] = -500.0f;
    // The quad reaches from -500 to 500 in x and z, so the far player position of 480 used by
    // these tests is still above the floor.
    spec.polygons = formats::FloorQuad(-500, -500, 500, 500, 0.0f);
    ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  }
};

TEST_F(ItemFloorTest, FallingOrbLandsAndBouncesOnce) {
  PlayerAt(480.0f, 0.0f, 480.0f);  // out of reach
  CItemOrb* orb = OrbAt(11, 0.0f, 100.0f, 0.0f, true);
  int landings = 0;
  float highest = 0.0f;
  bool wasDown = false;
  for (int frame = 0; frame < 200; ++frame) {
    env->Frame();
    // An exact comparison works because landing places the orb at the floor's height. Landings are
    // counted on the change from above the floor to on it, so an orb lying still is not counted
    // again.
    const bool down = orb->mPos.y == 0.0f;
    if (down && !wasDown) ++landings;
    wasDown = down;
    if (orb->mBounced != 0) highest = std::max(highest, orb->mPos.y);
    ASSERT_GE(orb->mPos.y, 0.0f);
  }
  EXPECT_EQ(landings, 2);  // once, then after the one bounce
  EXPECT_EQ(orb->mFalling, 0);
  EXPECT_EQ(orb->mLandingHeight, 0.0f);
  EXPECT_GT(highest, 30.0f);  // 3.0 up, slowed by 0.1 a frame: about 45
  EXPECT_LT(highest, 50.0f);
}

TEST_F(ItemFloorTest, DroppedRedOrbsLandAreAttractedAndPay) {
  gMtRandom.SetSeed(5);
  World().mRedOrb = 40;
  PlayerAt(480.0f, 0.0f, 480.0f);
  FVECTOR at{0.0f, 150.0f, 0.0f, 1.0f};
  // 126 without spread gives one orb each of 100, 20, 5 and 1. The player is out of reach, so they
  // can all land and come to rest before attraction begins.
  ASSERT_TRUE(ItemDropOrbsEx(126, &at, 100.0f, false));
  env->Frames(150);
  const auto orbs = test::OrbWorks();
  ASSERT_EQ(orbs.size(), 4u);  // 100, 20, 5, 1
  for (CItemOrb* orb : orbs) {
    EXPECT_EQ(orb->mPos.y, 0.0f);
    EXPECT_EQ(orb->mBounced, 1);
    EXPECT_EQ(orb->mFalling, 0);
  }
  EXPECT_EQ(World().mRedOrb, 40);
  // Close enough for all four orbs. They were scattered by less than 100 in x and z, so the
  // farthest is about 269 away, inside the radius of roughly 300.
  PlayerAt(250.0f, 0.0f, 0.0f);
  for (int frame = 0; frame < 100 && !test::OrbWorks().empty(); ++frame) env->Frame();
  EXPECT_EQ(test::RedOrbsInRoom(), 0);
  EXPECT_EQ(World().mRedOrb, 40 + 126);
  // The total counts what was collected, 126, without the 40 the player already had.
  EXPECT_EQ(World().mOrbTotal, 126);
}

TEST_F(ItemTest, CollectorTakesOrbsWhileGoldCountsForThePlayer) {
  rigs::TestActor collector;
  const FVECTOR spot{1000.0f, 0.0f, 0.0f, 1.0f};
  collector.SetPos(&spot);
  OrbCollector.active = 1;
  OrbCollector.kind = 0;
  OrbCollector.effectScale = 3.5f;
  OrbCollector.actor = &collector;
  // 1480 or more from both orbs, so the collector is the one that takes them and not the player.
  PlayerAt(-480.0f, 0.0f, 0.0f);
  CItemOrb* red = OrbAt(3, 1000.0f);
  CItemOrb* gold = OrbAt(5, 1010.0f);
  env->Frames(2);
  EXPECT_FALSE(Alive(red));
  EXPECT_FALSE(Alive(gold));
  EXPECT_EQ(World().mRedOrb, 0);  // the collector has it
  EXPECT_EQ(World().mItemNum[5], 1);
  EXPECT_EQ(Notices(5, 1), 0);  // not marked taken
  const auto pickups = Works<CEffectBase>();
  int atCollector = 0;
  for (CEffectBase* effect : pickups) {
    // Row 3 of the matrix holds the position. The collector's effect scale applies to x and y
    // while z stays at 1. Two matches are expected, one for each orb taken.
    if (effect->mDataNo == 185 && effect->mMatrix[3][0] == 1000.0f && effect->mMatrix[0][0] == 3.5f &&
        effect->mMatrix[1][1] == 3.5f && effect->mMatrix[2][2] == 1.0f) {
      ++atCollector;
    }
  }
  EXPECT_EQ(atCollector, 2);
}

// An item set of the entries, with the stored count (the real one unless told).
std::vector<uint8_t> ItemSet(const std::vector<std::pair<int, float>>& entries, int storedCount = -1) {
  // A 16-byte header with the entry count at offset 6, then 20 bytes for each entry: the kind at
  // 0, x at 4 and the yaw at 16. The rest stays zero, so the items lie at height 0.
  std::vector<uint8_t> set(16 + 20 * entries.size(), 0);
  WriteU16LE(set.data() + 6, static_cast<uint16_t>(storedCount < 0 ? static_cast<int>(entries.size()) : storedCount));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = set.data() + 16 + 20 * i;
    e[0] = static_cast<uint8_t>(entries[i].first);
    WriteF32LE(e + 4, entries[i].second);
    WriteF32LE(e + 16, 90.0f);
  }
  return set;
}

// Kind 40 is marked as got and is left out, and kind 20 is not placed either, though it was never
// marked. The other three keep the order of the set, which is why the second work is the key of
// kind 41.
TEST_F(ItemTest, RoomSetPlacesWhatWasNotTaken) {
  room->event.BeginRoom(100);
  room->event.SetItemGot(40, true);
  const auto set = ItemSet({{0, 10.0f}, {40, 20.0f}, {41, 30.0f}, {20, 40.0f}, {12, 50.0f}});
  ItemSetRoom(set.data(), static_cast<uint32_t>(set.size()));
  std::vector<std::pair<int, float>> placed;
  for (CItem* item : test::ItemWorks()) placed.emplace_back(item->mEntry.kind, item->mEntry.position.x);
  EXPECT_EQ(placed, (std::vector<std::pair<int, float>>{{0, 10.0f}, {41, 30.0f}, {12, 50.0f}}));
  EXPECT_NE(dynamic_cast<CItemKey*>(test::ItemWorks()[1]), nullptr);
  EXPECT_EQ(test::ItemWorks()[1]->mEntry.yaw, 90.0f);
  EXPECT_TRUE(ItemIsOrbPresent());
}

// The header claims 500 entries, but the 56 bytes have room for (56 - 16) / 20 = 2. Those two are
// placed, and the wrong count is reported once, not once for each surplus entry.
TEST_F(ItemTest, RoomSetCountIsClampedToItsItem) {
  room->event.BeginRoom(100);
  const auto set = ItemSet({{0, 10.0f}, {1, 20.0f}}, 500);
  AssertRecorder asserts;
  ItemSetRoom(set.data(), static_cast<uint32_t>(set.size()));
  EXPECT_EQ(test::ItemWorks().size(), 2u);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(asserts.From("game/CItem"));
}

}  // namespace
