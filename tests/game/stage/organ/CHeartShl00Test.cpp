/*
 * Steps the heart's beam frame by frame in a rigged room and checks its swing, its hum, the way it
 * throws a player and what ends it. The fixture brings up a fighting heart and hangs a beam on its
 * joint 5; the tests then alternate rig.Frame() with reads of the beam. The last test takes the
 * longer path: it puts an attack request on the heart and counts the beams that turn up in work
 * list 9. The difficulty object has no effect until a test hooks it into the world, and it must be
 * hooked before the heart starts.
 */
#include "game/stage/organ/CHeartShl00.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/player/CPlayer.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/game/stage/organ/HeartRoom.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;


class CHeartShl00Test : public ::testing::Test {
 protected:
  CHeartShl00Test() : rig(100, false) { world.RegisterEffects({{3, 726}}); }
  // Members die in reverse order, so difficult goes before rig; the world must drop its pointer to
  // it here, while both still exist. The heart likewise has to leave the enemy sets before the
  // room is torn down.
  ~CHeartShl00Test() override {
    rig.room->world.mpDifficult = nullptr;
    if (heart != nullptr) rig.room->enemySets.RemoveEnemy(heart);
  }
  CStageSetHeart* Fighting() { return heart = test::FightingHeart(rig); }
  // Fighting() assigns heart inside the condition, so heart is already set when the beam is
  // created from it.
  CHeartShl00* Beam(int side) {
    return Fighting() != nullptr ? CHeartShl00::Create(heart, heart->JointMatrix(5), side) : nullptr;
  }
  // Frames until the sweep leaves the state; how many.
  int FramesIn(CHeartShl00* beam, uint8_t state) {
    // Gives 0 if the beam is not in the state to begin with; the cap of 200 and the IsGone() check
    // keep a stuck or ended beam from looping forever.
    int n = 0;
    while (beam->GetSweepState() == state && n < 200 && !beam->IsGone()) {
      rig.Frame();
      ++n;
    }
    return n;
  }
  // Clears the recorder after counting, so each call reports the hums since the one before.
  int Hums() {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == 8 && p.entry == 135;
    sounds.played.clear();
    return n;
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CStageSetHeart* heart = nullptr;
};

TEST_F(CHeartShl00Test, EachSideSweepsOneHundredTwentyDegreesAndBackWithPauses) {
  // Level 1: a beam of 270 frames, long enough for the whole swing.
  difficult.value = 289.0f;
  rig.room->world.mpDifficult = &difficult;
  for (int side : {0, 1}) {
    rig.Reset();
    CHeartShl00* beam = Beam(side);
    ASSERT_NE(beam, nullptr);
    rig.Frame();
    ASSERT_FALSE(beam->IsGone()) << "the beam lives while its effect does";
    const float from = side == 0 ? -60.0f : 60.0f;
    EXPECT_EQ(beam->GetAngle(), from);
    EXPECT_EQ(beam->GetSweepState(), 1);
    EXPECT_EQ(Hums(), 1);
    // The pause of 30 frames fires when its timer drops below 0: the 31st step.
    EXPECT_EQ(FramesIn(beam, 1), 31);
    // 120 degrees in 60 frames is 2 degrees a frame: side 0 goes from -60 to -60 + 60 * 2 = 60.
    EXPECT_EQ(FramesIn(beam, 2), 60);
    EXPECT_EQ(beam->GetAngle(), -from);
    FramesIn(beam, 3);
    EXPECT_EQ(FramesIn(beam, 4), 31);
    EXPECT_EQ(FramesIn(beam, 5), 60);
    EXPECT_EQ(beam->GetAngle(), from);
    EXPECT_FALSE(beam->IsGone());
    EXPECT_EQ(Hums(), 3);  // frames 1, 61 and 121 of 184
  }
}

// The beam's first record throws a hit player along the attacker's facing, which is the beam's
// sweep: at the start of each side's swing, 60 degrees to one side.
TEST_F(CHeartShl00Test, APlayerTheBeamHitsIsThrownAlongItsSweep) {
  difficult.value = 289.0f;
  rig.room->world.mpDifficult = &difficult;
  const struct Case {
    int side;
    // A full turn is 65536, so 60 degrees is 10922.67; the two expected values are the whole
    // numbers on either side of that size.
    int16_t sweep;  // the sweep angle as a 16-bit angle
  } cases[] = {{0, -10922}, {1, 10923}};
  for (const Case& c : cases) {
    rig.Reset();
    CHeartShl00* beam = Beam(c.side);
    ASSERT_NE(beam, nullptr);
    rig.Frame();
    const SAttackStatus* hit = beam->GetCollisionMgr(0).GetAttackStatus();
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->hitYaw, 1) << "along the attacker's facing";
    CPlayer* player = rig.room->player.get();
    player->mAttacker = beam;
    player->SetHitDirection(hit);
    // Subtracting 0x8000 turns the angle by half a circle, and the cast wraps it back into 16
    // bits: -10922 - 32768 = -43690, which becomes 21846.
    EXPECT_EQ(player->mHitYaw, static_cast<int16_t>(c.sweep - 0x8000)) << c.side;
  }
}

TEST_F(CHeartShl00Test, TheBeamEndsWithItsLifeAndWithTheHeart) {
  CHeartShl00* beam = Beam(0);
  ASSERT_NE(beam, nullptr);
  rig.Frame();
  ASSERT_FALSE(beam->IsGone());
  CEffectBase* effect = beam->GetEffect();
  ASSERT_NE(effect, nullptr);
  SAttackStatus hit{};
  hit.damage = 1.0f;
  // With this flag set a hit of 1 is enough to kill the heart, whatever its vitality.
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  heart->ApplyDamage(&hit, heart);
  rig.Frame();
  EXPECT_TRUE(beam->IsGone());
  EXPECT_TRUE(effect->IsGone());

  rig.Reset();
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  beam = Beam(1);
  ASSERT_NE(beam, nullptr);
  rig.Frame();
  EXPECT_EQ(beam->GetLife(), heart->GetBeamTime() - 1.0f);
  // Starts at 1 because a frame has already run. The life is 0 after frame 180, which is not yet
  // below 0, so the beam ends on frame 181.
  int frames = 1;
  while (!beam->IsGone() && frames < 1000) {
    rig.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 181);  // level 0: 180 frames, ended when the life drops below 0
}

// The beam's effect ends while an event holds the enemies' shells and another effect takes its
// memory: the beam ends with its effect and leaves that one alone.
TEST_F(CHeartShl00Test, AnEffectWhoseMemoryAnotherTookIsNotTheBeams) {
  CHeartShl00* beam = Beam(0);
  ASSERT_NE(beam, nullptr);
  rig.Frame();
  CEffectBase* effect = beam->GetEffect();
  ASSERT_NE(effect, nullptr);
  // Kept as a number, and the list index read now, because the effect is about to be freed and may
  // not be touched afterwards.
  const uintptr_t at = test::Address(effect);
  const int effects = effect->GetListIndex();
  CEffectBase* stranger = nullptr;
  {
    // Holds the beam still while its effect is freed and replaced, so it first looks at the effect
    // again when the address already belongs to the stranger.
    test::PauseEnemies pause;
    stranger = test::EndAndTakeOver(effect, [&] {
      rig.Frame();
      gWorkMove.MoveList(effects);
    });
  }
  ASSERT_NE(stranger, nullptr) << "the effect was not freed";
  ASSERT_EQ(test::Address(stranger), at) << "the effect heap gave the effect's blocks to the next";
  rig.Frame();
  EXPECT_TRUE(beam->IsGone()) << "the beam runs on with another effect as its own";
  // A second end of the beam must not reach through the old effect pointer either.
  beam->RequestKill();
  EXPECT_FALSE(stranger->IsGone()) << "the beam's end ended another effect";
}

}  // namespace

namespace {

// List 9 holds the heart's other shells as well, so the cast picks out the beams.
int Beams() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) n += dynamic_cast<CHeartShl00*>(w) != nullptr;
  return n;
}

TEST_F(CHeartShl00Test, TheHeartFiresTwoBeamsOnlyWhereItsRowSaysSo) {
  struct Case {
    float difficulty;
    float vitality;
    int beams;
  } cases[] = {{0.0f, 6500.0f, 1}, {0.0f, 3000.0f, 2}, {289.0f, 6500.0f, 1}, {289.0f, 3000.0f, 2}, {769.0f, 6500.0f, 2}};
  rig.room->world.mpDifficult = &difficult;
  for (const Case& c : cases) {
    rig.Reset();
    difficult.value = c.difficulty;
    ASSERT_NE(Fighting(), nullptr);
    heart->SetVitality(c.vitality);
    heart->mAttackRequest[0] = 1;
    // Stops at the first frame with a beam in the list, so a pair is counted as two only if both
    // are made in the same frame.
    for (int frames = 0; frames < 400 && Beams() == 0; ++frames) rig.Frame();
    EXPECT_EQ(Beams(), c.beams) << c.difficulty << " " << c.vitality;
  }
}

}  // namespace
