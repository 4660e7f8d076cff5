/*
 * Plays the two kinds of lungs together with the heart they serve. Type 0 inhales, drains the
 * player's gauge and sends particles that charge it on arrival; type 1 attracts orbs through the
 * global OrbCollector. Charges above a threshold become attack requests on the heart, green orbs
 * become healing, and a collapse of the lungs asks for the heart's exposure. Room() builds and
 * starts all three sets, and a test may leave the heart out of the fight so that the requests stay
 * in its fields to be read.
 */
#include "game/stage/organ/CStageSetLungs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "game/stage/organ/CHeartShl02.h"
#include "game/stage/organ/CStageSetHeart.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

// Model 0: the lungs (n joints, eight motions of 10 frames); model 1: the heart (nine joints,
// exposure and attack 80 frames long).
std::vector<uint8_t> Models(int lungJoints = 6) {
  return rigs::SetModelPackage(
      {{0, rigs::SetModel(lungJoints), rigs::SetMotions(std::vector<float>(8, 10.0f))},
       {1, rigs::SetModel(9), rigs::SetMotions({10.0f, 80.0f, 10.0f, 10.0f, 80.0f, 10.0f})}});
}

// Keeps the order in which the sets are listed; Room() depends on it to tell type 0 from type 1.
std::vector<CStageSetLungs*> AllLungs() {
  std::vector<CStageSetLungs*> out;
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* lungs = dynamic_cast<CStageSetLungs*>(set)) out.push_back(lungs);
  }
  return out;
}

int Particles() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) n += dynamic_cast<CHeartShl02*>(w) != nullptr;
  return n;
}

// Adds up what the dropped orbs are worth, not how many there are, so the result does not depend
// on how the amount is split into orbs.
int DroppedOrbs() {
  int worth = 0;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CItemOrb*>(w)) worth += ItemRedOrbWorth(orb->mEntry.kind);
  }
  return worth;
}

SAttackStatus Hit(float damage) {
  SAttackStatus s{};
  s.damage = damage;
  return s;
}

class CStageSetLungsTest : public ::testing::Test {
 protected:
  CStageSetLungsTest() : rig(100, false) {
    world.RegisterEffects({{3, 921}, {1, 185}, {3, 880}});
    rig.room->world.mpDifficult = &difficult;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    OrbCollector = SOrbCollector{};
  }
  // The works are ended while the world still has its difficulty object, and the collector is
  // reset last, as lungs that end may still touch it.
  ~CStageSetLungsTest() override {
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    StageSetRig::EndWorks();
    rig.room->world.mpDifficult = nullptr;
    OrbCollector = SOrbCollector{};
  }
  // The heart and lungs of types 0 and 1, all started; the fight begun for the heart when asked.
  bool Room(bool heartFights = true, const std::string& text =
                "# GAME # SET 1 LUNGS model 0 type 0 pos 0 0 0 # SET 2 LUNGS model 0 type 1 # "
                "SET 1000 HEART model 1 #") {
    rig.Reset();
    if (!rig.Read(text, Models())) return false;
    // May be null: a script without a heart is a valid room here. Only a number of lungs other
    // than two makes the room fail.
    heart = CStageSetHeart::Find();
    const std::vector<CStageSetLungs*> all = AllLungs();
    if (all.size() != 2) return false;
    drain = all[0];
    orbs = all[1];
    // All the sets get the battle start and a frame before any gets the fight start, so the order
    // in which they were read makes no difference.
    for (CStageSet* set : StageSetRig::Sets()) set->Start(1);
    rig.Frame();
    for (CStageSetLungs* lungs : all) lungs->Start(2);
    if (heart != nullptr && heartFights) heart->Start(2);
    rig.Frame();
    return true;
  }
  // Runs until the predicate holds; false after n frames.
  template <class F>
  bool RunUntil(F done, int n) {
    // Tests the condition before each frame, so nothing is run if it already holds, and at most n
    // frames pass.
    for (int i = 0; i < n && !done(); ++i) rig.Frame();
    return done();
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig;
  test::FixedDifficult difficult;
  CStageSetHeart* heart = nullptr;
  CStageSetLungs* drain = nullptr;
  CStageSetLungs* orbs = nullptr;
};

TEST_F(CStageSetLungsTest, ModelsOutsideFiveToSixBonesAndUnknownTypesAreRefusedWithAReport) {
  struct Case {
    int joints;
    int type;
    // 5 and 6 joints are allowed, for types 0 and 1; the last case has a good model and fails on
    // its type alone.
    bool made;
  } cases[] = {{4, 0, false}, {5, 0, true}, {6, 1, true}, {7, 0, false}, {6, 2, false}};
  for (const Case& c : cases) {
    rig.Reset();
    AssertRecorder asserts;
    const std::string text = "# GAME # SET 1 LUNGS model 0 type " + std::to_string(c.type) + " #";
    ASSERT_TRUE(rig.Read(text, Models(c.joints)));
    EXPECT_EQ(AllLungs().size(), c.made ? 1u : 0u) << c.joints << " " << c.type;
    EXPECT_EQ(asserts.From("game/CStageSetLungs"), !c.made) << c.joints << " " << c.type;
  }
}

TEST_F(CStageSetLungsTest, TheyTakeOnlyAHeartAsTheirPartnerAndStayIdleWithoutOne) {
  // Set 1000 of another type is no heart: the lungs never inhale.
  ASSERT_TRUE(Room(true, "# GAME # SET 1 LUNGS model 0 type 0 # SET 2 LUNGS model 0 type 1 # SET 1000 STAY #"));
  EXPECT_EQ(drain->GetHeart(), nullptr);
  // The timer would run out at once with a partner, so 30 quiet frames show that the missing heart
  // is what holds the lungs back.
  drain->SetTimer(1.0f);
  rig.Frames(30);
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_REST);
  EXPECT_EQ(OrbCollector.active, 0) << "idle type 1 lungs attract nothing";

  // A heart read after the lungs is found all the same.
  ASSERT_TRUE(Room());
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(drain->GetHeart(), heart);
  // The type 1 lungs take the collector for orb kind 1 and draw the orbs to their joint 4.
  EXPECT_EQ(OrbCollector.active, 1);
  EXPECT_EQ(OrbCollector.kind, 1);
  EXPECT_EQ(OrbCollector.actor, orbs);
  EXPECT_EQ(OrbCollector.matrix, orbs->JointMatrix(4));
  EXPECT_FLOAT_EQ(OrbCollector.effectScale, 0.1f);

  // The heart removed with the lungs still there: they let go of it and stand idle.
  heart->RequestKill();
  // The lungs notice the loss in their own update, so they need frames to let go of the heart.
  rig.Frames(2);
  EXPECT_EQ(drain->GetHeart(), nullptr);
  drain->SetTimer(1.0f);
  rig.Frames(5);
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_REST);
  EXPECT_EQ(OrbCollector.active, 0) << "no orbs drawn for a heart that is gone";
}

TEST_F(CStageSetLungsTest, ChargesTriggerTheHeartOnlyAboveTheirThresholds) {
  ASSERT_TRUE(Room(false));  // the heart never takes its requests: they stay to be seen
  // Level 0, first half: beams above 500 red, the volley above 300 drain.
  orbs->AbsorbOrb(0, 500);
  drain->OnDrainArrived();
  // Ten arrivals in all at 30 each make 300, again exactly the threshold.
  for (int i = 0; i < 9; ++i) drain->OnDrainArrived();
  EXPECT_EQ(drain->GetDrainCharge(), 300u);
  rig.Frame();
  EXPECT_EQ(heart->mAttackRequest[0], 0);
  EXPECT_EQ(heart->mAttackRequest[1], 0);
  // One more orb makes 501 and one more arrival 330: both are now above, and one frame passes both
  // requests to the heart.
  orbs->AbsorbOrb(0, 1);
  drain->OnDrainArrived();
  rig.Frame();
  EXPECT_EQ(heart->mAttackRequest[0], 1);
  EXPECT_EQ(heart->mAttackRequest[1], 1);
  // Triggering uses up the whole charge, with nothing carried over for the next attack.
  EXPECT_EQ(orbs->GetRedCharge(), 0u);
  EXPECT_EQ(drain->GetDrainCharge(), 0u);

  // White orbs charge nothing; green ones heal the heart by the level's rate: 2.5 % at level 4.
  difficult.value = 769.0f;
  ASSERT_TRUE(Room(false));
  ASSERT_EQ(orbs->GetLevel(), 4);
  heart->SetVitality(3000.0f);
  // Kind 13 is white and kind 10 green; only the second call leaves a charge.
  orbs->AbsorbOrb(13, 1000);
  orbs->AbsorbOrb(10, 1000);
  EXPECT_EQ(orbs->GetGreenCharge(), 1000u);
  rig.Frame();
  // 1000 green orbs at 2.5 % heal 25, so 3000 becomes 3025.
  EXPECT_FLOAT_EQ(heart->GetVitality(), 3025.0f);
  EXPECT_EQ(orbs->GetGreenCharge(), 0u);
}

TEST_F(CStageSetLungsTest, ACollapsePaysExposesTheHeartAndASecondOneAsksALongerExposure) {
  difficult.value = 769.0f;  // level 4: 1200 orbs, a collapse of 360 frames
  // The heart stays out of the fight, so its exposure requests are not taken and can be read
  // below.
  ASSERT_TRUE(Room(false));
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const SAttackStatus hit = Hit(100.0f);
  drain->Damage(&hit, &attacker, nullptr);
  EXPECT_FLOAT_EQ(drain->GetVitality(), 1400.0f);  // difficulty 1: x 1
  rig.Frame();
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_FLINCH);
  // The flinch has to be over first, so that the big hit meets lungs at rest.
  ASSERT_TRUE(RunUntil([&] { return drain->GetMode() == LUNGS_MODE_REST; }, 30));

  const float style = rig.room->player->mStyleExp;
  const SAttackStatus big = Hit(5000.0f);
  drain->Damage(&big, &attacker, nullptr);
  orbs->Damage(&big, &attacker, nullptr);
  // 5000 is more than either of the lungs has, but the vitality stops at 1: they collapse and do
  // not die.
  EXPECT_FLOAT_EQ(drain->GetVitality(), 1.0f);
  rig.Frame();
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_COLLAPSE);
  EXPECT_EQ(OrbCollector.active, 0) << "collapsed lungs attract nothing";
  // Each collapse pays 210 style and 1200 orbs, and both lungs went down in the same frame.
  EXPECT_FLOAT_EQ(rig.room->player->mStyleExp - style, 2 * 210.0f);
  EXPECT_EQ(DroppedOrbs(), 2 * 1200);
  // The request comes some frames after the collapse begins, not together with it.
  ASSERT_TRUE(RunUntil([&] { return heart->mExposureRequest != 0; }, 30));
  EXPECT_EQ(heart->mLongExposureRequest, 1) << "the second collapse finds the exposure pending";
  // Hits while down are ignored; full vitality after the collapse time.
  drain->Damage(&hit, &attacker, nullptr);
  EXPECT_FLOAT_EQ(drain->GetVitality(), 1.0f);
  // The collapse lasts 360 frames at this level; 400 leaves some room.
  ASSERT_TRUE(RunUntil([&] { return drain->GetMode() == LUNGS_MODE_RECOVER; }, 400));
  rig.Frame();
  // The two types have different full vitalities, 1500 for the draining lungs and 2000 for the orb
  // lungs.
  EXPECT_FLOAT_EQ(drain->GetVitality(), 1500.0f);
  EXPECT_FLOAT_EQ(orbs->GetVitality(), 2000.0f);
}

TEST_F(CStageSetLungsTest, AFlinchDuringSupportWaitsAndTheOrbLungsLetGoWhileFlinching) {
  ASSERT_TRUE(Room());
  // Set directly on the heart, so the lungs' charges play no part in this attack.
  heart->mAttackRequest[0] = 1;
  rig.Frames(2);
  ASSERT_EQ(heart->GetMode(), HEART_MODE_ATTACK);
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_SUPPORT);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const SAttackStatus hit = Hit(10.0f);
  drain->Damage(&hit, &attacker, nullptr);
  rig.Frames(20);
  EXPECT_EQ(drain->GetMode(), LUNGS_MODE_SUPPORT);
  // A flinch would last far less than these 20 frames; the request is still there because support
  // holds it back.
  EXPECT_EQ(drain->mFlinchRequest, 1);
  ASSERT_TRUE(RunUntil([&] { return drain->GetMode() != LUNGS_MODE_SUPPORT; }, 1200));
  EXPECT_NE(heart->GetMode(), HEART_MODE_ATTACK);
  // The waiting flinch follows within three frames of the end of support.
  ASSERT_TRUE(RunUntil([&] { return drain->GetMode() == LUNGS_MODE_FLINCH; }, 3));

  ASSERT_TRUE(RunUntil([&] { return orbs->GetMode() == LUNGS_MODE_REST; }, 30));
  rig.Frame();
  // Checked first, so that the empty collector below is the work of the flinch.
  EXPECT_EQ(OrbCollector.actor, orbs);
  orbs->Damage(&hit, &attacker, nullptr);
  rig.Frame();
  EXPECT_EQ(orbs->GetMode(), LUNGS_MODE_FLINCH);
  EXPECT_EQ(OrbCollector.active, 0);
  EXPECT_EQ(OrbCollector.actor, nullptr);
}

TEST_F(CStageSetLungsTest, InhalingDrainsTheGaugeEveryPulseAndArrivedParticlesCharge) {
  ASSERT_TRUE(Room(false));
  CPlayer* player = rig.room->player.get();
  // Puts the player in front of the lungs with a gauge of 1000, enough for five pulses of 200.
  player->mPos = FVECTOR{0.0f, 0.0f, 600.0f, 1.0f};
  player->mDtGauge = 1000.0f;
  // The timer fires when it drops below 0, so 0 makes the next frame start the inhaling.
  drain->SetTimer(0.0f);
  rig.Frame();
  ASSERT_EQ(drain->GetMode(), LUNGS_MODE_INHALE);
  // Level 0: 200 a pulse, the pulse timer of 20 firing when it drops below 0.
  std::vector<int> drops;
  // With a pulse each 21 frames, 80 frames hold at least three of them.
  for (int frame = 0; frame < 80; ++frame) {
    const float before = player->mDtGauge;
    rig.Frame();
    if (player->mDtGauge < before) {
      EXPECT_FLOAT_EQ(before - player->mDtGauge, 200.0f);
      drops.push_back(frame);
    }
  }
  ASSERT_GE(drops.size(), 3u);
  // A timer of 20 passes 0 on the 20th frame and drops below it on the 21st.
  EXPECT_EQ(drops[1] - drops[0], 21);
  EXPECT_EQ(drops[2] - drops[1], 21);
  ASSERT_TRUE(RunUntil([&] { return drain->GetDrainCharge() > 0; }, 60));
  // Particles charge 30 each, so any other remainder would mean a charge from elsewhere.
  EXPECT_EQ(drain->GetDrainCharge() % 30, 0u);
  // An empty gauge sends nothing.
  player->mDtGauge = 0.0f;
  // Those already on their way have to land first; after that, 60 frames, more than two pulses,
  // must bring no new one.
  ASSERT_TRUE(RunUntil([&] { return Particles() == 0; }, 100));
  rig.Frames(60);
  EXPECT_EQ(Particles(), 0);
}

TEST_F(CStageSetLungsTest, TheHeartsDeathCollapsesEachLungsOnceForGood) {
  // At this level an ordinary collapse lasts 360 frames, which the wait of 400 further down
  // outlasts.
  difficult.value = 769.0f;
  ASSERT_TRUE(Room());
  const float style = rig.room->player->mStyleExp;
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  const SAttackStatus hit = Hit(1.0f);
  heart->ApplyDamage(&hit, &attacker);
  // Switched off again at once, as only the hit that kills the heart needs it.
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  rig.Frames(2);
  ASSERT_EQ(heart->GetMode(), HEART_MODE_DEATH);
  for (CStageSetLungs* lungs : {drain, orbs}) {
    EXPECT_EQ(lungs->GetMode(), LUNGS_MODE_COLLAPSE);
    EXPECT_FALSE(lungs->IsFighting());
  }
  EXPECT_FLOAT_EQ(rig.room->player->mStyleExp - style, 2 * 210.0f);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
  // Lungs that could recover would be up again by now; still being down, with no second payment of
  // style, shows the collapse is final.
  rig.Frames(400);
  for (CStageSetLungs* lungs : {drain, orbs}) EXPECT_EQ(lungs->GetMode(), LUNGS_MODE_COLLAPSE);
  EXPECT_FLOAT_EQ(rig.room->player->mStyleExp - style, 2 * 210.0f);
  EXPECT_EQ(OrbCollector.active, 0);
}

TEST_F(CStageSetLungsTest, TheDrainParticleLeavesNoEffectOnItsMatricesWhenItGoes) {
  ASSERT_TRUE(Room(false));
  // Far away, so the particle is still in flight when it is looked at and then ended.
  rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 5000.0f, 1.0f};
  const FVECTOR from = rig.room->player->mPos;
  CHeartShl02* particle = CHeartShl02::Create(&from, drain);
  ASSERT_NE(particle, nullptr);
  rig.Frame();
  EXPECT_NEAR(particle->GetPos().y, 100.0f, 1.0f) << "raised by 100";
  EXPECT_LT(particle->GetPos().z, 5000.0f);
  const auto* begin = reinterpret_cast<const uint8_t*>(particle);
  // Tells by address whether a matrix lies within the particle object itself. An effect that kept
  // such a pointer would read freed memory once the particle is gone.
  const auto inside = [&](const FMATRIX* m) {
    const auto* at = reinterpret_cast<const uint8_t*>(m);
    return at >= begin && at < begin + sizeof(CHeartShl02);
  };
  int following = 0;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) following += inside(e.follows);
  // Proves first that two effects do hang on the particle's matrices; otherwise the check after
  // its end would pass with nothing to find.
  EXPECT_EQ(following, 2) << "the glow and the player's marker";
  CEffectBase* own = particle->GetEffect();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(particle->GetPlayerEffect(), nullptr);
  particle->RequestKill();
  rig.Frame();
  EXPECT_TRUE(particle->IsGone());
  // Both links have to be cut, the matrix an effect follows and the one it starts on.
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
    EXPECT_FALSE(inside(e.follows)) << e.no;
    EXPECT_FALSE(inside(e.startsOn)) << e.no;
  }

  // Left alone, a particle flies to its lungs, charges them and goes.
  rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
  // This one starts closer, at 1000, so that it can arrive within the 100 frames.
  particle = CHeartShl02::Create(&rig.room->player->mPos, drain);
  ASSERT_NE(particle, nullptr);
  ASSERT_TRUE(RunUntil([&] { return particle->IsGone(); }, 100));
  // The first particle was ended in flight and charged nothing, so the 30 come from this arrival
  // alone.
  EXPECT_EQ(drain->GetDrainCharge(), 30u);
}

}  // namespace
