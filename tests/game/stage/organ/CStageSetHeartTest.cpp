/*
 * Takes the heart through its battle: start, attacks, exposure, damage, healing and death. The
 * heart needs two starts with a frame after each, Start(1) for the battle and Start(2) for the
 * fight, and the fixture's Fighting() does both. Tests then set request fields or call Damage and
 * ApplyDamage, and run a frame so that the heart acts on them. Difficulty comes from two separate
 * places: the world's difficulty object fixes the level at battle start, while the system data
 * setting scales the damage of a hit.
 */
#include "game/stage/organ/CStageSetHeart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/game/stage/organ/HeartRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;

CStageSetHeart* Heart() { return StageSetRig::First<CStageSetHeart>(); }

// The keepAlive argument marks a hit that may not kill: it leaves at least 1 vitality.
SAttackStatus Hit(float damage, uint8_t kind = 0, uint8_t keepAlive = 0) {
  SAttackStatus s{};
  s.damage = damage;
  s.hitType = kind;
  s.nonLethal = keepAlive;
  return s;
}

class CStageSetHeartTest : public ::testing::Test {
 protected:
  CStageSetHeartTest() : rig(100, false) {
    rig.room->world.mpDifficult = &difficult;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  }
  // The heart leaves the live list first, while the room is still whole; then the world lets go of
  // the difficulty object, which is destroyed before the rig.
  ~CStageSetHeartTest() override {
    if (heart != nullptr) rig.room->enemySets.RemoveEnemy(heart);
    rig.room->world.mpDifficult = nullptr;
  }
  // The heart in a room of that number, its battle and fight begun.
  CStageSetHeart* Fighting(int room = 100) {
    rig.Reset(room);
    // The room number is set in the system data as well as in the rig, since the heart's death
    // behaves differently in room 302.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, room);
    EXPECT_TRUE(rig.Read("# GAME # SET 1000 HEART model 0 pos 0 0 0 #", test::HeartModels(9)));
    heart = Heart();
    if (heart == nullptr) return nullptr;
    heart->Start(1);
    rig.Frame();
    heart->Start(2);
    rig.Frame();
    return heart;
  }
  std::vector<int> Sounds() { return rigs::TakeRoomSounds(&sounds); }
  static bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
  // Runs until the heart is weak or strong; false after n frames.
  bool RunToHurtable(int n) {
    // Looks before it steps, so a heart that can already be hurt costs no frame, and looks once
    // more after the last one.
    for (int i = 0; i < n; ++i) {
      if (heart->IsWeak() || heart->IsStrong()) return true;
      rig.Frame();
    }
    return heart->IsWeak() || heart->IsStrong();
  }

  rigs::SoundCapture sounds;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CStageSetHeart* heart = nullptr;
};

TEST_F(CStageSetHeartTest, ModelsOutsideSixToNineBonesAreRefusedWithAReport) {
  struct Case {
    int joints;
    bool made;
  } cases[] = {{5, false}, {6, true}, {9, true}, {10, false}};
  for (const Case& c : cases) {
    rig.Reset();
    AssertRecorder asserts;
    ASSERT_TRUE(rig.Read("# GAME # SET 1000 HEART model 0 #", test::HeartModels(c.joints)));
    EXPECT_EQ(Heart() != nullptr, c.made) << c.joints;
    EXPECT_EQ(asserts.From("game/CStageSetHeart"), !c.made) << c.joints;
  }
}

TEST_F(CStageSetHeartTest, TheLevelFollowsTheDifficultyAtBattleStart) {
  struct Case {
    float value;
    int level;
  } cases[] = {{0.0f, 0}, {288.0f, 0}, {289.0f, 1}, {528.0f, 1}, {529.0f, 2}, {609.0f, 3}, {768.0f, 3}, {769.0f, 4}};
  for (const Case& c : cases) {
    difficult.value = c.value;
    ASSERT_NE(Fighting(), nullptr);
    EXPECT_EQ(heart->GetLevel(), c.level) << c.value;
    // Takes this heart off the live list before the next round resets the room and makes a new
    // one.
    rig.room->enemySets.RemoveEnemy(heart);
  }
}

TEST_F(CStageSetHeartTest, BattleStartJoinsTheLiveListAndShowsTheCompanions) {
  rig.Reset();
  ASSERT_TRUE(rig.Read("# GAME # SET 1000 HEART model 0 #", test::HeartModels(9)));
  heart = Heart();
  ASSERT_NE(heart, nullptr);
  // These stand in for the companion sets and record the calls the heart makes on them. They must
  // exist before Start(1), or its first calls would go unrecorded.
  rigs::RecordingSet body(1104), variant0(1106), exposure(1108);
  heart->Start(1);
  rig.Frame();
  EXPECT_TRUE(heart->IsStarted());
  EXPECT_FALSE(heart->IsFighting());
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 1);
  EXPECT_TRUE(std::find(body.calls.begin(), body.calls.end(), std::make_pair(1, 0)) != body.calls.end());
  heart->Start(2);
  // Forgets the calls from the battle start, so what is found below was caused by the attack.
  variant0.calls.clear();
  heart->mAttackRequest[0] = 1;
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(heart->GetMode(), HEART_MODE_ATTACK);
  ASSERT_FALSE(variant0.calls.empty());
  EXPECT_EQ(variant0.calls.back(), std::make_pair(1, 0));
  EXPECT_EQ(exposure.calls.back(), std::make_pair(2, 0));
}

TEST_F(CStageSetHeartTest, HitsInRestAreRepelledAndLeaveTheVitality) {
  ASSERT_NE(Fighting(), nullptr);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  // Empties the recorder, so only the sounds of the hits below are looked at.
  Sounds();
  const SAttackStatus plain = Hit(100.0f, 0);
  heart->Damage(&plain, &attacker, &at);
  EXPECT_TRUE(Has(Sounds(), 137));
  EXPECT_EQ(attacker.Count("OnRepel"), 1);
  const SAttackStatus kind = Hit(100.0f, 1);
  heart->Damage(&kind, &attacker, &at);
  EXPECT_TRUE(Has(Sounds(), 138));
  // Still 1: a hit of type 1 makes another sound and does not push the attacker back.
  EXPECT_EQ(attacker.Count("OnRepel"), 1);
  EXPECT_EQ(heart->GetVitality(), HEART_VITALITY_MAX);
}

TEST_F(CStageSetHeartTest, WeakFiftyFiveFramesAfterExposureAndStrongHitsCountThreeTimesAtDifficultyZero) {
  ASSERT_NE(Fighting(), nullptr);
  heart->mExposureRequest = 1;
  rig.Frame();
  ASSERT_EQ(heart->GetMode(), HEART_MODE_EXPOSED);
  // 54 frames is one short of the 55; the two more that follow carry the heart past it.
  rig.Frames(54);
  EXPECT_FALSE(heart->IsWeak());
  rig.Frames(2);
  EXPECT_TRUE(heart->IsWeak());
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  const SAttackStatus hit = Hit(100.0f);
  heart->Damage(&hit, &attacker, &at);
  EXPECT_FLOAT_EQ(heart->GetVitality(), 6400.0f);  // difficulty 1: x 1
  EXPECT_EQ(attacker.Count("HitFeedback"), 1);
  EXPECT_EQ(attacker.Count("OnDamageGiven"), 1);

  ASSERT_NE(Fighting(), nullptr);
  // Set after the fight began and still counted, because this setting is read when the hit lands
  // and not at battle start.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  heart->mAttackRequest[1] = 1;
  rig.Frame();
  ASSERT_EQ(heart->GetMode(), HEART_MODE_ATTACK);
  ASSERT_TRUE(RunToHurtable(60));
  ASSERT_TRUE(heart->IsStrong());
  attacker.damageRate = 0.5f;
  heart->Damage(&hit, &attacker, &at);
  // 100 times 3 for difficulty 0 makes 300, and the attacker's rate of 0.5 halves it: 6500 - 150 =
  // 6350.
  EXPECT_FLOAT_EQ(heart->GetVitality(), 6500.0f - 300.0f * 0.5f);
}

TEST_F(CStageSetHeartTest, KeepAliveOneHitAndTheHalfFlag) {
  ASSERT_NE(Fighting(), nullptr);
  heart->mExposureRequest = 1;
  ASSERT_TRUE(RunToHurtable(60));
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  heart->SetVitality(50.0f);
  const SAttackStatus keep = Hit(100.0f, 0, 1);
  heart->Damage(&keep, &attacker, &at);
  // 50 - 100 would be below 0; the non-lethal hit stops at 1 and leaves no death pending.
  EXPECT_FLOAT_EQ(heart->GetVitality(), 1.0f);
  EXPECT_FALSE(heart->IsDeathPending());

  heart->SetVitality(3250.0f);
  rig.Frame();
  // Exactly half of 6500 does not count as the second half; it takes less than 3250. The flag
  // follows in the next frame, not in SetVitality.
  EXPECT_EQ(heart->GetHalf(), 0);
  heart->SetVitality(3249.0f);
  rig.Frame();
  EXPECT_EQ(heart->GetHalf(), 1);

  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  const SAttackStatus tiny = Hit(1.0f);
  heart->Damage(&tiny, &attacker, &at);
  EXPECT_TRUE(heart->IsDeathPending());
  // A hit of 1 against 3249 would hardly matter; the one-hit flag makes it deadly and sets the
  // vitality to -1.
  EXPECT_EQ(heart->GetVitality(), -1.0f);
}

TEST_F(CStageSetHeartTest, RequestsWaitForRestButDeathDoesNot) {
  ASSERT_NE(Fighting(), nullptr);
  heart->mAttackRequest[0] = 1;
  rig.Frame();
  ASSERT_EQ(heart->GetMode(), HEART_MODE_ATTACK);
  // Asked for in the middle of an attack, the exposure is kept pending until the attack is over.
  heart->mExposureRequest = 1;
  int frames = 0;
  while (heart->GetMode() == HEART_MODE_ATTACK && frames < 2000) {
    rig.Frame();
    ++frames;
  }
  // One more frame, as the heart returns to rest first and takes the waiting request from there.
  rig.Frame();
  EXPECT_EQ(heart->GetMode(), HEART_MODE_EXPOSED);
  EXPECT_EQ(heart->mExposureRequest, 0);

  heart->Heal(100.0f);
  // Healing a full heart does not lift it above its maximum.
  EXPECT_EQ(heart->GetVitality(), HEART_VITALITY_MAX);
  heart->SetVitality(6000.0f);
  heart->Heal(100.0f);
  EXPECT_EQ(heart->GetVitality(), 6100.0f);

  const SAttackStatus hit = Hit(10.0f);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  heart->ApplyDamage(&hit, &attacker);
  ASSERT_TRUE(heart->IsDeathPending());
  heart->Heal(100.0f);
  // Once a death is pending healing has no effect, so a late heal cannot bring the heart back.
  EXPECT_EQ(heart->GetVitality(), -1.0f);
  rig.Frame();
  // The heart was in its exposure, and a single frame was enough: death does not wait for rest.
  EXPECT_EQ(heart->GetMode(), HEART_MODE_DEATH);
}

TEST_F(CStageSetHeartTest, DeathInRoom302LeavesThePendingOrbsAndElsewhereDropsThem) {
  for (int room : {302, 100}) {
    ASSERT_NE(Fighting(room), nullptr);
    heart->SetFlagNo(7);
    // Cleared so that any reward found after the death comes from this heart.
    rig.room->event.mRewardOrb = 0;
    rig.room->event.mRewardStyle = 0.0f;
    const SAttackStatus hit = Hit(10.0f);
    rigs::TestActor attacker(ACTOR_KIND_PLAYER);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
    heart->ApplyDamage(&hit, &attacker);
    // The flag is needed only for the killing hit; the death itself runs without it.
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    Sounds();
    rig.Frame();
    EXPECT_TRUE(Has(Sounds(), 126));
    EXPECT_EQ(heart->GetMode(), HEART_MODE_DEATH);
    EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
    EXPECT_TRUE(rig.room->event.IsFlag(7));
    const bool dropped = gWorkMove.GetHead(ITEM_WORK_LIST) != nullptr;
    if (room == 302) {
      // In room 302 the scaled 6500 orbs stay in the event's reward, and no item is put in the
      // room.
      EXPECT_EQ(rig.room->event.mRewardOrb, static_cast<int32_t>(heart->ScaleOrbAmount(6500)));
      EXPECT_FALSE(dropped);
      EXPECT_EQ(rig.room->event.mRewardStyle, 0.0f);
    } else {
      // Elsewhere the amount has been turned into items and is back to 0, and 4900 of style is
      // credited as well.
      EXPECT_EQ(rig.room->event.mRewardOrb, 0);
      EXPECT_TRUE(dropped);
      EXPECT_EQ(rig.room->event.mRewardStyle, 4900.0f);
    }
    // The event outlives the round, so without this the flag check in the second room would pass
    // by itself.
    rig.room->event.ClearFlag(7);
  }
}

// The heart's body spheres block a plain probe but let the wall kick's (mask 2048) pass: the
// player cannot kick off the heart.
TEST_F(CStageSetHeartTest, TheWallKickFindsNoHoldOnTheHeart) {
  ASSERT_NE(Fighting(), nullptr);
  const FVECTOR beside{-1000.0f, 0.0f, -85.0f, 1.0f};
  // The first probe proves the line does meet the heart; without it, the miss with mask 2048 could
  // just mean a badly placed probe.
  EXPECT_TRUE(rig.WallProbeHits(beside, 0)) << "the probe runs through the heart";
  EXPECT_FALSE(rig.WallProbeHits(beside, 2048));
}

TEST_F(CStageSetHeartTest, LeavingTheRoomTakesTheHeartOutOfTheLiveList) {
  ASSERT_NE(Fighting(), nullptr);
  ASSERT_EQ(rig.room->enemySets.GetLiveCount(), 1);
  rig.Reset();
  // The reset has ended the heart, so the destructor must not remove it through the old pointer.
  heart = nullptr;
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
}

}  // namespace
