#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/effect/CEfcShadow.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

struct Em035Attack : Em035 {
  CEm035* MakeAt(int fight, int rank = 0, FVECTOR player = FVECTOR{0.0f, 0.0f, 2000.0f, 1.0f}) {
    return MakeStill(fight, rank, player);
  }
  static void Start(CEm035* e, int think) {
    e->mThinkNo = think;
    e->mThinkStep = 0;
    e->RunThink();
  }
  // The current action ends and the think runs once.
  static void EndAction(CEm035* e) {
    e->mActionNo = EM035_ACT_END;
    e->RunThink();
  }
  static float Distance(const FVECTOR& a, const FVECTOR& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
};

TEST_F(Em035Attack, DashesArriveWithinFiftyOrEndOnTheirTimeAndHideTheBoss) {
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  // A fixed point 1000 away: 50 a call, arrived on the 20th.
  const FVECTOR point{0.0f, 0.0f, 1000.0f, 1.0f};
  e->mThinkTimer = 30.0f;
  int calls = 1;
  while (!e->DashToPoint(point, 2, 50.0f) && calls < 100) ++calls;
  EXPECT_EQ(calls, 20);
  EXPECT_LT(Distance(e->mPos, point), 50.0f);
  EXPECT_EQ(e->mShowBody, 0);
  EXPECT_EQ(e->mLockOnActive, 0);

  // Too far for its 30 frames: it ends when the time runs out.
  e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  e->mThinkTimer = 30.0f;
  calls = 1;
  while (!e->DashToPoint(FVECTOR{0.0f, 0.0f, 9000.0f, 1.0f}, 2, 50.0f) && calls < 100) ++calls;
  EXPECT_EQ(calls, 31);

  // Kind 1: the offset turned by the player's yaw around the player, the height over the ground
  // found under the player; the player faces -X here, so "500 ahead of it" lies at x - 500.
  room.player->Rotation().y = -1.5707964f;
  e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  e->mTargetY = 20.0f;
  e->mThinkTimer = 100.0f;
  while (!e->DashToPoint(FVECTOR{0.0f, 500.0f, 500.0f, 0.0f}, 1, 50.0f)) {
  }
  EXPECT_LT(Distance(e->mPos, FVECTOR{-500.0f, 520.0f, 2000.0f, 1.0f}), 50.0f);
}

TEST_F(Em035Attack, RepeatedDivesDescendFromAThousandToThreeHundredFifty) {
  CEm035* e = MakeAt(2, 0);
  ASSERT_NE(e, nullptr);
  Start(e, 60);
  EXPECT_EQ(e->mActionNo, 84);
  std::vector<float> heights = {e->mThinkSpeed};
  for (int dive = 0; dive < 4; ++dive) {
    e->mThinkStep = 4;  // landed
    EndAction(e);
    if (e->mActionNo == 84) heights.push_back(e->mThinkSpeed);
  }
  ASSERT_EQ(heights.size(), 4u);
  const float expected[4] = {1000.0f, 783.3333f, 566.6667f, 350.0f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(heights[i], expected[i], 0.01f) << i;
  EXPECT_EQ(e->mActionNo, 113);
  EndAction(e);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);

  // The dash of a dive goes to that height over the player's ground, 100 past the player.
  Start(e, 60);
  EndAction(e);
  e->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
  for (int i = 0; i < 40 && e->mActionNo != 111; ++i) e->RunThink();
  EXPECT_EQ(e->mActionNo, 111);
  EXPECT_LT(Distance(e->mPos, FVECTOR{0.0f, 1000.0f, 2100.0f, 1.0f}), 50.0f);
}

TEST_F(Em035Attack, TheBarrageAtRankZeroFiresThreeVolleysOfSixClosingIn) {
  CEm035* e = MakeAt(2, 0);
  ASSERT_NE(e, nullptr);
  Start(e, 63);
  EXPECT_EQ(e->mActionNo, 106);
  EXPECT_EQ(e->mFormState, EM035_FORM_DREAD0);  // the barrage toggled the form
  EndAction(e);
  EXPECT_EQ(e->mActionNo, 107);
  EndAction(e);
  // Each new summoned sword stands where its shot came from.
  std::vector<float> distances;
  std::vector<const CWork*> seen;
  for (int frame = 0; frame < 1000 && e->mThinkStep != 6; ++frame) {
    e->RunThink();
    for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) {
      auto* sword = dynamic_cast<CEm035Shl01*>(w);
      if (sword == nullptr || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
      seen.push_back(w);
      const FVECTOR bone = e->PlayerBonePoint();
      distances.push_back(std::hypot(sword->mPos.x - bone.x, sword->mPos.z - bone.z));
    }
  }
  const std::vector<float> volley = {790.0f, 700.0f, 610.0f, 520.0f, 430.0f, 340.0f};
  ASSERT_EQ(distances.size(), 18u);
  for (size_t i = 0; i < distances.size(); ++i) EXPECT_NEAR(distances[i], volley[i % 6], 0.1f) << i;
  EXPECT_EQ(e->mActionNo, 108);
  EndAction(e);
  EXPECT_EQ(e->mActionNo, 110);
  EXPECT_EQ(e->mFormState, EM035_FORM_LOOK0);  // and toggled it back
}

TEST_F(Em035Attack, ThePowerChargePushesThePlayerAndStartsTheSpecialMode) {
  struct Push {
    float distance;
    float push;
  } pushes[] = {{50.0f, 100.0f}, {100.0f, 100.0f}, {1000.0f, 1.0f}};
  for (const Push& p : pushes) {
    CEm035* e = MakeAt(2, 0, FVECTOR{0.0f, 0.0f, p.distance, 1.0f});
    ASSERT_NE(e, nullptr);
    Start(e, EM035_THINK_CHARGE);
    EXPECT_EQ(e->mActionNo, 86);
    EXPECT_NEAR(room.player->mPos.z - p.distance, p.push, 1e-3f) << p.distance;
  }
  const float special[5] = {600.0f, 600.0f, 900.0f, 1200.0f, 1200.0f};
  for (int rank = 0; rank < 5; ++rank) {
    CEm035* e = MakeAt(2, rank);
    ASSERT_NE(e, nullptr);
    Start(e, EM035_THINK_CHARGE);
    EndAction(e);
    EXPECT_EQ(e->mActionNo, 87);
    int frames = 0;
    while (e->mThinkNo == EM035_THINK_CHARGE && frames < 200) {
      e->RunThink();
      ++frames;
    }
    EXPECT_EQ(frames, 61) << rank;
    EXPECT_EQ(e->mSpecialMode, 1);
    EXPECT_FLOAT_EQ(e->mSpecialTime, special[rank]) << rank;
    EXPECT_TRUE(RowsAre(e, {30, 31, 32})) << rank;
  }
}

// The collision test kind of his body: the usual 5, and 12 (the player's body cannot shove him)
// from the start of his power charge, super move and phase change to their end. Every action of
// this package's tables switches his body volume on, which takes the kind of that moment.
TEST_F(Em035Attack, ChargeSuperMoveAndPhaseChangeHoldHisBodyFirm) {
  CharTableSpec table;
  for (int g = 0; g < 4; ++g) {
    std::vector<CharProgram> entries;
    for (int n = 0; n < 100; ++n) {
      entries.push_back(CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    }
    table.groups.push_back(entries);
  }
  table.motionSets = {{BothLayers(0)}};
  Em035PackageSpec spec;
  spec.overrides = {{11, WriteCharTable(table)},
                    {12, {COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0}},
                    {13, ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 80.0f, 0.0f, 1.0f, 60.0f})}};
  package = Em035Package(spec);
  const auto body = [](const CEm035* e) {
    const CCollision* volume = e->mCollision.GetVolume(0);
    return volume != nullptr ? static_cast<int>(volume->mPushWeight) : -1;
  };
  struct Case {
    const char* name;
    int think;
    int fight;
    int rank;
  } cases[] = {{"charge", EM035_THINK_CHARGE, 2, 0},
               {"super move", EM035_THINK_SUPER, 2, 4},
               {"phase change", EM035_THINK_SECOND_HALF, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEm035* e = MakeAt(c.fight, c.rank);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mCollision.mPushWeight, 5);
    e->mPos = FVECTOR{2500.0f, 100.0f, 2500.0f, 1.0f};  // the phase change's own point
    Start(e, c.think);
    EXPECT_EQ(body(e), 12) << "the first action's body";
    bool firm = true;
    int calls = 0;
    while (e->mThinkNo == c.think && calls < 400) {
      firm = firm && e->mCollision.mPushWeight == 12 && body(e) == 12;
      EndAction(e);
      ++calls;
    }
    EXPECT_TRUE(firm) << "12 all through";
    EXPECT_NE(e->mThinkNo, c.think) << "the think ended";
    EXPECT_EQ(e->mCollision.mPushWeight, 5);
  }
}

TEST_F(Em035Attack, TheThrustSpeedsUpToFortyFiveAndStopsAtAThousandOrNearThePlayer) {
  // The player far behind: it runs its 1000.
  CEm035* e = MakeAt(0, 0, FVECTOR{0.0f, 0.0f, -5000.0f, 1.0f});
  ASSERT_NE(e, nullptr);
  Start(e, 46);
  EXPECT_EQ(e->mActionNo, 102);
  EndAction(e);
  EXPECT_EQ(e->mActionNo, 103);
  std::vector<float> steps;
  while (e->mActionNo == 103 && steps.size() < 100) {
    const float z = e->mPos.z;
    e->RunThink();
    steps.push_back(e->mPos.z - z);
  }
  const std::vector<float> start = {37.0f, 39.0f, 41.0f, 43.0f, 45.0f, 45.0f};
  ASSERT_GE(steps.size(), start.size());
  for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(steps[i], start[i], 1e-3f) << i;
  float run = 0.0f;
  for (float s : steps) run += s;
  EXPECT_GE(run, 1000.0f);
  EXPECT_LT(run - steps.back(), 1000.0f);
  EXPECT_EQ(e->mActionNo, 104);

  // The player 600 ahead: it stops once nearer than 150.
  CEm035* near = MakeAt(0, 0, FVECTOR{0.0f, 0.0f, 600.0f, 1.0f});
  ASSERT_NE(near, nullptr);
  Start(near, 46);
  EndAction(near);
  int frames = 0;
  while (near->mActionNo == 103 && frames < 100) {
    near->RunThink();
    ++frames;
  }
  EXPECT_EQ(near->mActionNo, 104);
  EXPECT_LT(600.0f - near->mPos.z, 150.0f);
  EXPECT_GE(600.0f - near->mPos.z + 45.0f, 150.0f);
}

// With the rival as the player, every sword light of the normal form takes the rival's colour:
// the trick's light (824) as well as the wind-up's of the thrust (808).
TEST_F(Em035Attack, TheTrickAndThrustSwordLightsTakeTheRivalsColour) {
  world.RegisterEffects({{3, 808}, {3, 824}});
  FakePlayer rival(3);
  struct Case {
    CPlayer* player;
    bool tinted;
  } cases[] = {{&rival, true}, {room.player.get(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tinted ? "rival" : "other");
    CEm035* e = MakeAt(0);
    ASSERT_NE(e, nullptr);
    c.player->mPos = FVECTOR{0.0f, 0.0f, 2000.0f, 1.0f};
    room.mediator.mpPlayer[PL_MAIN] = c.player;
    const auto check = [&](const CWork* work, int number) {
      const auto* light = static_cast<const CEffectBase*>(work);
      ASSERT_NE(light, nullptr) << number;
      EXPECT_EQ(light->mDataNo, number);
      EXPECT_EQ(light->mOverrideMode, c.tinted ? 2 : 0) << number;
      const uint8_t want[3] = {28, 5, 0};
      for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int>(light->mOverrideColour[i]), c.tinted ? want[i] : 0) << number << " " << i;
    };
    Start(e, 40);  // the trick behind: its vanishing start ends, the light comes before the dash
    EndAction(e);
    EXPECT_EQ(e->mActionNo, 85);
    check(e->mEffect[1].Get(), 824);
    Start(e, 46);  // the thrust's wind-up
    EXPECT_EQ(e->mActionNo, 102);
    check(e->mEffect[EM035_EFFECT_ACTION_A].Get(), 808);
  }
}

}  // namespace

namespace {

using namespace test;

TEST_F(Em035Attack, AVanishLastsOneFrameAndLookOneCarriesItsFourTrails) {
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  e->mHitStop = 1e9f;  // the AI does not vanish again
  e->Vanish();
  EXPECT_EQ(e->GetStateFlags(), 0u);
  EXPECT_EQ(e->mLockOnActive, 0);
  world.Frames(1);
  EXPECT_EQ(e->GetStateFlags(), 1u);
  EXPECT_EQ(e->mLockOnActive, 1);

  CEm035* second = MakeAt(1);
  ASSERT_NE(second, nullptr);
  for (int t = 0; t < 4; ++t) {
    EXPECT_FALSE(second->mAfterImage[t].IsEmpty()) << t;
    EXPECT_EQ(second->TrailBone(t), second->Bones(EM035_BONES_EXTRA)[kEm035TrailBones[t]]->mpWorld);
  }
  for (const TWorkRef<CAfterImage>& trail : e->mAfterImage) EXPECT_TRUE(trail.IsEmpty());
}

TEST_F(Em035Attack, AVanishHidesTheBlobShadowForItsFrameAndWritesNothingElseOfIt) {
  room.mediator.mNoShadow = 0;
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  auto* shadow = e->mShadow.Get();
  ASSERT_NE(shadow, nullptr);
  e->mHitStop = 1e9f;  // the AI does not vanish again
  const FMATRIX matrix = shadow->mMatrix;
  e->Vanish();
  EXPECT_EQ(shadow->mVisible, 0);
  EXPECT_EQ(std::memcmp(&matrix, &shadow->mMatrix, sizeof matrix), 0);
  world.Frames(1);
  EXPECT_EQ(shadow->mVisible, 1);
}

}  // namespace
