// The swarm boss's rubble (CEm032Shl00) and homing chains (CEm032Shl01).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em032/CEm032Shl00.h"
#include "game/enemy/em032/CEm032Shl01.h"
#include "tests/game/enemy/em032/Em032Fixture.h"
#include "high/effect/CEffectBase.h"
#include "tests/support/AssertRecorder.h"

namespace {

using namespace test;
using namespace rigs;

// Effects of earlier steps are counted too, so a test takes the count before an action and looks
// for one more after it.
int CountEffects(int kind, int no) {
  int n = 0;
  for (const MadeEffect& e : EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
  return n;
}

// Rubble and chains are looked up in the same work list, so the cast picks out one type. Works
// already asked to end are skipped even while still linked. The pointers are borrowed: a later
// frame may free what they point to.
template <class T>
std::vector<T*> Shells() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(EM032_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* s = dynamic_cast<T*>(w); s != nullptr && !w->IsGone()) out.push_back(s);
  }
  return out;
}

struct Em032ShellTest : Em032Fixture {
  void SetUp() override {
    Em032Fixture::SetUp();
    // Added to the base fixture's effects. Among them are the rubble's burst (3, 326), the chain's
    // burst (3, 448) and the effect a chain carries (2, 118).
    world.RegisterEffects({{1, 472}, {3, 326}, {2, 118}, {3, 49}, {3, 448}, {3, 572}});
  }
  // An unrotated matrix with the position in its fourth row, where the shells read their starting
  // point.
  static FMATRIX At(float x, float y, float z) {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
  }
};

TEST_F(Em032ShellTest, RubbleFliesAndBurstsBelowTheFloor) {
  const FMATRIX start = At(2500.0f, 0.0f, 2500.0f);
  CEm032Shl00::CreateN(&start, 0);
  EXPECT_TRUE(Shells<CEm032Shl00>().empty());
  CEm032Shl00::CreateN(&start, 4);
  ASSERT_EQ(Shells<CEm032Shl00>().size(), 4u);
  world.Frames(2);
  for (CEm032Shl00* r : Shells<CEm032Shl00>()) {
    // A pitch from 60 up to 90 degrees is steep, so pieces started at height 0 must be above it
    // after two frames.
    EXPECT_GE(r->mPitch, 60.0f);
    EXPECT_LT(r->mPitch, 90.0f);
    EXPECT_GT(r->mPos.y, 0.0f);  // thrown upwards
  }
  // Rubble that starts below -50 bursts in its first run frame.
  const int bursts = CountEffects(3, 326);
  // A start at -60 is already under the -50 limit, so this piece is gone after two frames and the
  // four earlier ones are still counted.
  const FMATRIX low = At(2500.0f, -60.0f, 2500.0f);
  CEm032Shl00::CreateN(&low, 1);
  world.Frames(2);
  EXPECT_EQ(Shells<CEm032Shl00>().size(), 4u);
  EXPECT_EQ(CountEffects(3, 326), bursts + 1);
  // Every piece comes down within its life.
  world.Frames(200);
  EXPECT_TRUE(Shells<CEm032Shl00>().empty());
}

TEST_F(Em032ShellTest, ChainsDriftOneAfterAnotherThenDash) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_FLINCH);
  // Long enough that the boss's action should not run out during the 200 frames watched below.
  boss->mActionTimer = 10000.0f;
  const FMATRIX hand = At(2500.0f, 400.0f, 2500.0f);
  ASSERT_TRUE(CEm032Shl01::CreateN(boss, &hand, 3, &boss->mItems));
  // Without a boss nothing is made, which the count of three below confirms.
  EXPECT_FALSE(CEm032Shl01::CreateN(nullptr, &hand, 3, &boss->mItems));
  std::vector<CEm032Shl01*> chains = Shells<CEm032Shl01>();
  ASSERT_EQ(chains.size(), 3u);
  // The first chain starts 100 above the hand: 400 + 100 = 500.
  EXPECT_FLOAT_EQ(chains[0]->mPos.y, 500.0f);
  // -1 means not seen yet. Frames count from 1, so a recorded frame cannot be mistaken for it.
  int driftStart[3] = {-1, -1, -1};
  int dashStart[3] = {-1, -1, -1};
  for (int f = 1; f <= 200; ++f) {
    world.Frames(1);
    const std::vector<CEm032Shl01*> live = Shells<CEm032Shl01>();
    // The rig's generator ends after 100 frames where the game's loops: renew it.
    if (f % 50 == 0) {
      for (CEm032Shl01* c : live) {
        c->mEffect.Kill();
        c->mEffect = CEffectBase::Create(2, 118, nullptr, 16);
      }
    }
    for (int i = 0; i < 3; ++i) {
      // A chain may have ended and been freed, so its pointer is only compared with the live ones
      // before anything is read through it.
      if (std::find(live.begin(), live.end(), chains[i]) == live.end()) continue;
      if (driftStart[i] < 0 && chains[i]->Stage() == 1) driftStart[i] = f;
      if (dashStart[i] < 0 && chains[i]->Stage() == 2) dashStart[i] = f;
    }
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_GE(driftStart[i], 0) << i;
    ASSERT_GE(dashStart[i], 0) << i;
    EXPECT_LE(driftStart[i], 61) << i;
    // Each chain drifts 30 frames longer than the one before: 45, 75 and 105 frames. With a drift
    // starting by frame 61, the last dash comes by about 61 + 105 + 1 = 167, inside the 200 frames
    // of the loop.
    EXPECT_NEAR(dashStart[i] - driftStart[i], (i + 1) * 30 + 15, 1) << i;
  }
}

TEST_F(Em032ShellTest, AChainBurstsOnContactAndAllEndWithTheBossDeath) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_FLINCH);
  boss->mActionTimer = 10000.0f;
  const FMATRIX hand = At(2500.0f, 400.0f, 2500.0f);
  ASSERT_TRUE(CEm032Shl01::CreateN(boss, &hand, 3, &boss->mItems));
  // Lets the chains set themselves up, so that their collision volumes exist when they are
  // fetched.
  world.Frames(2);
  std::vector<CEm032Shl01*> chains = Shells<CEm032Shl01>();
  ASSERT_EQ(chains.size(), 3u);
  CCollision* tip = chains[0]->mCollision.GetVolume(0);
  ASSERT_NE(tip, nullptr);
  // The contact bit is written by hand and Move is called directly, so no collision pass runs in
  // between to change it.
  tip->mResult = 0x40;
  const int before = CountEffects(3, 448);
  chains[0]->Move();
  EXPECT_TRUE(chains[0]->IsGone());
  EXPECT_EQ(CountEffects(3, 448), before + 1);
  // Any other status bit is no contact.
  CCollision* other = chains[1]->mCollision.GetVolume(0);
  ASSERT_NE(other, nullptr);
  other->mResult = 0x1;
  chains[1]->Move();
  EXPECT_FALSE(chains[1]->IsGone());
  // Two chains are still flying here, and one frame after the boss enters its death action both
  // must be gone.
  boss->ChangeAction(EM032_ACT_DEATH);
  world.Frames(1);
  EXPECT_TRUE(Shells<CEm032Shl01>().empty());
}

// The chain's head is drawn at the chain's position facing its flight, with its attack sphere on it:
// the model, its trailing bones, its effect and the volume all follow the tip matrix.
TEST_F(Em032ShellTest, TheTipMatrixAndTheAttackSphereFollowTheChainHead) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_FLINCH);
  const FMATRIX hand = At(2500.0f, 400.0f, 2500.0f);
  ASSERT_TRUE(CEm032Shl01::CreateN(boss, &hand, 2, &boss->mItems));
  // A whole room frame with collision, not just the work lists, so that the volume's world sphere
  // is up to date when compared with the chain.
  for (int f = 0; f < 3; ++f) world.RoomFrame(room.collisionGame);
  const std::vector<CEm032Shl01*> chains = Shells<CEm032Shl01>();
  ASSERT_EQ(chains.size(), 2u);
  for (const CEm032Shl01* c : chains) {
    // Row 3 holds the position, and rows 0, 1 and 2 hold the X, Y and Z axes.
    const FMATRIX& tip = c->mTip;
    EXPECT_NEAR(tip.m[3][0], c->mPos.x, 0.01f);
    EXPECT_NEAR(tip.m[3][1], c->mPos.y, 0.01f);
    EXPECT_NEAR(tip.m[3][2], c->mPos.z, 0.01f);
    EXPECT_FLOAT_EQ(tip.m[3][3], 1.0f);
    // Z along the flight, Y towards up.
    EXPECT_NEAR(tip.m[2][0], c->mDirection.x, 1e-5f);
    EXPECT_NEAR(tip.m[2][1], c->mDirection.y, 1e-5f);
    EXPECT_NEAR(tip.m[2][2], c->mDirection.z, 1e-5f);
    EXPECT_GT(tip.m[1][1], 0.0f);
    // No height in the X axis means the head does not roll about its flight.
    EXPECT_NEAR(tip.m[0][1], 0.0f, 1e-5f) << "X stays level";
    const CCollision* volume = c->mCollision.GetVolume(0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mWorldKind, COLLISION_KIND_SPHERE);
    EXPECT_NEAR(volume->mCentre.x, c->mPos.x, 0.01f);
    EXPECT_NEAR(volume->mCentre.y, c->mPos.y, 0.01f);
    EXPECT_NEAR(volume->mCentre.z, c->mPos.z, 0.01f);
    EXPECT_FLOAT_EQ(volume->mWorld.sphere.radius, 20.0f);
  }
}

// The boss is asked to end in the frame it throws its chains, and its list frees it before the
// chains' first run: they end without reading it.
TEST_F(Em032ShellTest, ChainsOfABossFreedBeforeTheirFirstRunEndWithoutIt) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_FLINCH);
  const FMATRIX hand = At(2500.0f, 400.0f, 2500.0f);
  ASSERT_TRUE(CEm032Shl01::CreateN(boss, &hand, 3, &boss->mItems));
  // The plain pointer must not be read once the boss is freed, so this reference is what tells
  // whether it is still linked.
  const TWorkRef<CEm032> held = boss;
  Drop(boss);  // the chains set up in this frame
  world.Frames(1);
  EXPECT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  world.Frames(2);
  EXPECT_TRUE(Shells<CEm032Shl01>().empty());
}

// Eight joints is one over the limit. CreateN still returns true, so its result does not tell
// whether chains live: the refusal shows in the empty list and the assert.
TEST_F(Em032ShellTest, AChainModelOfMoreThanSevenJointsIsRefused) {
  Em032PackageSpec spec;
  spec.chainJoints = 8;
  CEm032* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  const FMATRIX hand = At(2500.0f, 0.0f, 2500.0f);
  // Must exist before CreateN, or the assert raised during the call would not be recorded.
  AssertRecorder asserts;
  EXPECT_TRUE(CEm032Shl01::CreateN(boss, &hand, 2, &boss->mItems));
  EXPECT_TRUE(Shells<CEm032Shl01>().empty());
  EXPECT_TRUE(asserts.Saw("FALSE"));
}

}  // namespace
