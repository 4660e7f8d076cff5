/*
 * Checks the heart's homing orbs, from the volley the heart fires down to the flight and end of a
 * single orb. Orbs come into being in three ways here: through an attack request on a fighting
 * heart, through CreateVolley with a hand-made muzzle matrix, or one at a time through Create.
 * Each orb spends its first frame on set-up, then rises, hovers for its delay and homes on the
 * player. Contact ends one orb, while the heart's death or removal ends those still flying.
 */
#include "game/stage/organ/CHeartShl01.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/stage/organ/CHeartShl00.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/game/stage/organ/HeartRoom.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

// Keeps the order of the work list, which the volley test relies on when it matches position i
// with orb index i.
std::vector<CHeartShl01*> Orbs() {
  std::vector<CHeartShl01*> out;
  for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CHeartShl01*>(w)) out.push_back(orb);
  }
  return out;
}

class CHeartShl01Test : public ::testing::Test {
 protected:
  CHeartShl01Test() : rig(100, false) { world.RegisterEffects({{3, 837}, {3, 29}}); }
  // The one-hit flag is global and outlives the fixture, so it is cleared here for the tests that
  // follow. The difficulty pointer is dropped because its target is destroyed before the rig.
  ~CHeartShl01Test() override {
    rig.room->world.mpDifficult = nullptr;
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    if (heart != nullptr) rig.room->enemySets.RemoveEnemy(heart);
  }
  CStageSetHeart* Fighting() { return heart = test::FightingHeart(rig); }
  // Does not clear the recorder, so the count runs from the start of the test.
  int Sounds(int entry) {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == 8 && p.entry == entry;
    return n;
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CStageSetHeart* heart = nullptr;
};

TEST_F(CHeartShl01Test, TheHeartsOrbAttackFiresTheVolleyOfItsRow) {
  struct Case {
    float difficulty;
    float vitality;
    size_t orbs;
  } cases[] = {{0.0f, 6500.0f, 3}, {0.0f, 3000.0f, 5}, {529.0f, 6500.0f, 5}, {769.0f, 3000.0f, 9}};
  rig.room->world.mpDifficult = &difficult;
  for (const Case& c : cases) {
    rig.Reset();
    // Set before the heart starts, since it takes its level at the start of the battle.
    difficult.value = c.difficulty;
    ASSERT_NE(Fighting(), nullptr);
    heart->SetVitality(c.vitality);
    heart->mAttackRequest[1] = 1;
    // Ends at the first frame that shows an orb, so the count below holds only if the whole volley
    // is made in one frame.
    for (int frames = 0; frames < 400 && Orbs().empty(); ++frames) rig.Frame();
    EXPECT_EQ(Orbs().size(), c.orbs) << c.difficulty << " " << c.vitality;
    rig.room->enemySets.RemoveEnemy(heart);
  }
}

TEST_F(CHeartShl01Test, AVolleyComesOutOfTheMuzzleWithDelaysFiveFramesApart) {
  FMATRIX joint;
  Vu0UnitMatrix(&joint);
  EXPECT_FALSE(CHeartShl01::CreateVolley(nullptr, &joint, 9));
  EXPECT_TRUE(Orbs().empty());

  ASSERT_NE(Fighting(), nullptr);
  // A muzzle at (100, 200, 300) facing +x: the volley starts 250 ahead of it.
  Vu0UnitMatrix(&joint);
  // Row 2 is the forward axis, now (1, 0, 0), and row 3 the position. 250 along forward gives x =
  // 100 + 250 = 350 and leaves y and z alone.
  joint.m[0][0] = 0.0f;
  joint.m[0][2] = -1.0f;
  joint.m[2][0] = 1.0f;
  joint.m[2][2] = 0.0f;
  joint.m[3][0] = 100.0f;
  joint.m[3][1] = 200.0f;
  joint.m[3][2] = 300.0f;
  ASSERT_TRUE(CHeartShl01::CreateVolley(heart, &joint, 9));
  const std::vector<CHeartShl01*> orbs = Orbs();
  ASSERT_EQ(orbs.size(), 9u);
  // The delay is 20 + 5 * i, so the ninth orb waits 60 frames.
  const float delays[9] = {20, 25, 30, 35, 40, 45, 50, 55, 60};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(orbs[i]->GetIndex(), i);
    EXPECT_EQ(orbs[i]->GetDelay(), delays[i]) << i;
    EXPECT_FLOAT_EQ(orbs[i]->mPos.x, 350.0f);
    EXPECT_FLOAT_EQ(orbs[i]->mPos.y, 200.0f);
    EXPECT_FLOAT_EQ(orbs[i]->mPos.z, 300.0f);
  }
  rig.Frame();
  // Launch points in world axes: orb 1 goes 250 to the side, orb 5 200 up.
  EXPECT_FLOAT_EQ(orbs[1]->GetLaunchPoint().x, 600.0f);
  EXPECT_FLOAT_EQ(orbs[5]->GetLaunchPoint().y, 400.0f);
  EXPECT_FLOAT_EQ(orbs[5]->GetLaunchPoint().z, 350.0f);
}

TEST_F(CHeartShl01Test, OrbsRiseAtMostFifteenFramesThenHoverTheirDelayThenHome) {
  ASSERT_NE(Fighting(), nullptr);
  rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f};
  const FVECTOR from{0.0f, 0.0f, 0.0f, 1.0f};
  CHeartShl01* first = CHeartShl01::Create(heart, &from, 0, 20.0f);
  CHeartShl01* eighth = CHeartShl01::Create(heart, &from, 7, 55.0f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(eighth, nullptr);
  rig.Frame();  // set-up only
  EXPECT_EQ(first->GetPhase(), HEART_ORB_RISE);
  int rise[2] = {}, hover[2] = {};
  CHeartShl01* both[2] = {first, eighth};
  // Long enough for both orbs to get past their hover: the later one needs at most 15 frames of
  // rise and 56 of hover.
  for (int frame = 0; frame < 120; ++frame) {
    rig.Frame();
    for (int k = 0; k < 2; ++k) {
      ASSERT_FALSE(both[k]->IsGone()) << frame;
      rise[k] += both[k]->GetPhase() == HEART_ORB_RISE;
      hover[k] += both[k]->GetPhase() == HEART_ORB_HOVER;
    }
  }
  for (int k = 0; k < 2; ++k) EXPECT_LE(rise[k], 15) << k;
  // The frame that enters the hover, then the delay, which fires when it drops below 0.
  EXPECT_EQ(hover[0], 1 + 20);
  EXPECT_EQ(hover[1], 1 + 55);
  EXPECT_EQ(first->GetPhase(), HEART_ORB_ATTACK);
  // Homing on the player, raised by 100.
  EXPECT_GT(first->mPos.z, 300.0f);
  EXPECT_GT(first->mMove.velocity.z, 0.0f);
  // Two orbs with two hums each; 121 frames have run, so a third hum, 180 frames after the first,
  // is not yet due.
  EXPECT_EQ(Sounds(132), 4);  // each orb's hum on its first frame and 90 frames later
}

TEST_F(CHeartShl01Test, AContactBurstsTheOrbAndTheHeartsDeathEndsTheRest) {
  ASSERT_NE(Fighting(), nullptr);
  const FVECTOR from{0.0f, 0.0f, 0.0f, 1.0f};
  CHeartShl01* orb = CHeartShl01::Create(heart, &from, 0, 20.0f);
  CHeartShl01* other = CHeartShl01::Create(heart, &from, 1, 25.0f);
  ASSERT_NE(orb, nullptr);
  rig.Frames(3);
  CEffectBase* effect = orb->GetEffect();
  ASSERT_NE(effect, nullptr);
  CCollision* volume = orb->GetCollisionMgr(1).GetVolume(0);
  // The collision result is written by hand, so no real body has to touch the orb.
  ASSERT_NE(volume, nullptr);
  // A bit outside the contact mask does nothing; 0x100 (a body of group 2) bursts it.
  volume->mResult = 0x2;
  rig.Frame();
  ASSERT_FALSE(orb->IsGone());
  EXPECT_EQ(Sounds(136), 0);
  volume->mResult = 0x100;
  rig.Frame();
  EXPECT_TRUE(orb->IsGone());
  EXPECT_TRUE(effect->IsGone());
  EXPECT_EQ(Sounds(136), 1);
  int bursts = 0;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) bursts += e.kind == 3 && e.no == 29;
  EXPECT_EQ(bursts, 1);

  // The burst of one orb leaves its neighbour flying.
  ASSERT_FALSE(other->IsGone());
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  SAttackStatus hit{};
  hit.damage = 1.0f;
  heart->ApplyDamage(&hit, heart);
  rig.Frames(2);
  EXPECT_TRUE(other->IsGone());
}

TEST_F(CHeartShl01Test, ShellsOfARemovedHeartGoWithoutReadingIt) {
  // The fixture registers the orb's effects; the beam needs its own one too, or it would not live
  // through the frames below.
  world.RegisterEffects({{3, 726}});
  ASSERT_NE(Fighting(), nullptr);
  const FVECTOR from{0.0f, 0.0f, 0.0f, 1.0f};
  CHeartShl01* orb = CHeartShl01::Create(heart, &from, 0, 20.0f);
  CHeartShl00* beam = CHeartShl00::Create(heart, heart->JointMatrix(5), 0);
  ASSERT_NE(orb, nullptr);
  ASSERT_NE(beam, nullptr);
  rig.Frames(2);
  ASSERT_FALSE(orb->IsGone());
  ASSERT_FALSE(beam->IsGone());
  // The room's sets end (their memory released) before the shells move again.
  rig.room->enemySets.RemoveEnemy(heart);
  heart->RequestKill();
  // The heart is gone after the list moves below, so the destructor must not try to remove it
  // again.
  heart = nullptr;
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  gWorkMove.MoveList(STAGE_SET_WORK_LIST);
  rig.Frame();
  EXPECT_TRUE(orb->IsGone());
  EXPECT_TRUE(beam->IsGone());
}

}  // namespace
