// The numbered player effects: the request bits, the keep-alive conditions, the event-hidden word,
// the aura's style colour and flash, timed stops, and rows read from the data file.
#include "game/effect/CEfcPub.h"

#include <gtest/gtest.h>

#include "tests/game/effect/EfcWorld.h"
#include "game/world/IBossState.h"
#include "high/work/CWorkRef.h"
#include "rigs/TempInstall.h"
#include "rigs/TestActor.h"

namespace {

class CEfcPubTest : public test::EfcWorld {
 protected:
  CEfcPub* Make(int number) {
    CWork* work = EfcCreate(number, &parent, Player());
    return dynamic_cast<CEfcPub*>(work);
  }
  // The player in an attack of the id (a byte).
  void Attack(int id) {
    Player()->mAction = eActAttack;
    Player()->mAttackId = static_cast<int8_t>(id);
  }
};

TEST_F(CEfcPubTest, ARemovalBitBeforeTheFirstFrameIsClearedAfterItRemovesAtOnce) {
  Register(EFFECT_KIND_VALUE, {199});
  Attack(18);
  gEfcPubRemoval.Raise(17);
  gEfcPubStop.Raise(17);
  CEfcPub* pub = Make(17);
  ASSERT_NE(pub, nullptr);
  env->Frame();
  EXPECT_FALSE(gEfcPubRemoval.IsRaised(17));
  EXPECT_FALSE(gEfcPubStop.IsRaised(17));
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_RUNNING);
  CEffectBase* effect = pub->mEffect[0].GetLinked();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->mpParentMatrix, &parent);
  EXPECT_NE(effect->mRateMask & EFC_RATE_PLAYER, 0u);
  gEfcPubRemoval.Raise(17);
  // The removal bit is served before the number's own update: the attack it waits for is still on.
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_FALSE(gEfcPubRemoval.IsRaised(17));
  // Its kill request ended the effect with the end-mode flag.
  EXPECT_EQ(effect->mEndState, EFFECT_KILLED_ENDING);
}

TEST_F(CEfcPubTest, AnAttackIdLeavingTheListEndsTheNumberNormally) {
  Register(EFFECT_KIND_GENERATOR, {178});
  Attack(144);
  CEfcPub* pub = Make(27);
  env->Frames(2);
  Attack(145);
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_RUNNING);
  CEffectBase* effect = pub->mEffect[0].GetLinked();
  Attack(3);
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(effect->mEndState, EFFECT_KILLED_ENDING);
}

TEST_F(CEfcPubTest, TheStopBitEndsSoftly) {
  Register(EFFECT_KIND_GENERATOR, {178});
  Attack(144);
  CEfcPub* pub = Make(27);
  env->Frames(2);
  CEffectBase* effect = pub->mEffect[0].GetLinked();
  gEfcPubStop.Raise(27);
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  // Slot 0 without the end-mode flag: what it spawned may finish.
  EXPECT_EQ(effect->mEndState, EFFECT_KILLED);
}

TEST_F(CEfcPubTest, TheEventHiddenWordHidesThenRemoves) {
  Register(EFFECT_KIND_VALUE, {614});
  CEfcPub* pub = Make(31);
  env->Frames(2);
  Player()->mEventHidden = 1;
  env->Frame();
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mHide, 1);
  Player()->mEventHidden = 0;
  env->Frame();
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mHide, 0);
  Player()->mEventHidden = 2;
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEfcPubTest, TheTrailOf31PlacesItsEndingAndGoesTenFramesLater) {
  Register(EFFECT_KIND_VALUE, {614, 616});
  CEfcPub* pub = Make(31);
  env->Frames(2);
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mOverrideMode, 2);
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mOverrideColour[0], 143);
  gEfcPubStop.Raise(31);
  env->Frame();
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 616), 1);
  env->Frames(9);
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_RUNNING);
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEfcPubTest, AnAuraTakesItsStyleColourAndEndsWithAFlash) {
  Register(EFFECT_KIND_EFFECT, {320});
  Register(EFFECT_KIND_VALUE, {220, 60});
  Register(EFFECT_KIND_VALUE, {233}, true);
  CEfcPub* pub = Make(33);
  env->Frames(2);
  // The burst was made but is not held; the aura and value 60 are.
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 220), 1);
  CEffectBase* aura = pub->mEffect[0].GetLinked();
  ASSERT_NE(aura, nullptr);
  EXPECT_EQ(aura->mDataNo, 320);
  EXPECT_EQ(aura->mOverrideColour[0], 96);  // colour type 1
  EXPECT_EQ(aura->mpParentMatrix, &pub->mMatrix);
  EXPECT_EQ(aura->mLinkMode, EFFECT_LINK_POSITION);
  Player()->mStyle = 2;
  env->Frame();
  EXPECT_EQ(aura->mOverrideColour[0], 160);  // colour type 2
  // Hidden while the player is not drawn.
  Player()->mDrawMode = 0;
  env->Frame();
  EXPECT_EQ(aura->mHide, 1);
  Player()->mDrawMode = 1;

  gEfcPubStop.Raise(33);
  env->Frame();
  EXPECT_EQ(aura->mEndState, EFFECT_KILLED_ENDING);
  ASSERT_EQ(CountData(EFFECT_LIST_VALUE, 233), 1);
  CEffectBase* flash = pub->mEffect[0].GetLinked();
  EXPECT_EQ(flash->mDataNo, 233);
  EXPECT_EQ(flash->mOverrideColour[0], 160);
  // The work waits for the flash, a value of one five-frame effect.
  int frames = 0;
  while (pub->GetLifeState() == WORK_STATE_RUNNING && frames < 30) {
    env->Frame();
    ++frames;
  }
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_GT(frames, 4);
}

TEST_F(CEfcPubTest, AnAurasRemovalBitRemovesItWithoutAFlash) {
  Register(EFFECT_KIND_EFFECT, {320});
  Register(EFFECT_KIND_VALUE, {60, 233});
  CEfcPub* pub = Make(66);
  env->Frames(2);
  gEfcPubRemoval.Raise(66);
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(CountData(EFFECT_LIST_VALUE, 233), 0);
}

TEST_F(CEfcPubTest, SplitPlayerNumbersRepeatTheirRowsAndLeaveWithTheHiddenPlayer) {
  Register(EFFECT_KIND_VALUE, {614});
  CEfcPub* pub = Make(113);
  ASSERT_NE(pub, nullptr);
  env->Frames(2);
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mDataNo, 614);
  Player()->mDrawMode = 0;
  env->Frame();
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

// The rival boss as the splash sees it: an enemy work with its splash matrix.
class SplashingBoss : public rigs::TestActor, public IBossState {
 public:
  SplashingBoss() : TestActor(ACTOR_KIND_ENEMY, 59) { Vu0UnitMatrix(&splash); }
  const FMATRIX* GetSplashMatrix() override { return &splash; }
  FMATRIX splash;
};

TEST_F(CEfcPubTest, TheRivalsSplashEndsOnceItsOwnerWasFreedWithoutReadingIt) {
  Register(EFFECT_KIND_GENERATOR, {568});
  constexpr int kEnemyList = 6;
  auto* boss = CWork::Create<SplashingBoss>(kEnemyList, -1);
  ASSERT_NE(boss, nullptr);
  boss->splash.m[3][0] = 40.0f;
  CEfcPub* pub = EfcPubCreateFor(87, nullptr, boss);
  ASSERT_NE(pub, nullptr);
  env->Frames(2);
  CEffectBase* effect = pub->mEffect[0].GetLinked();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->mpParentMatrix, &pub->mParentCopy);
  EXPECT_EQ(pub->mParentCopy.m[3][0], 40.0f);

  // The boss dies and is deleted while the effect works stand still.
  const CWorkRef bossRef = CWorkRef::Of(boss);
  gWorkMove.SetPause(EFC_WORK_LIST, false);
  boss->RequestKill();
  env->Frames(2);
  ASSERT_EQ(bossRef.GetLinked(), nullptr);
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_RUNNING);

  gWorkMove.ClearPause(EFC_WORK_LIST);
  env->Frame();
  EXPECT_EQ(pub->Owner(), nullptr);
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(effect->mEndState, EFFECT_KILLED_ENDING);
}

TEST_F(CEfcPubTest, TheDataFileAddsRowsButCannotChangeCompiledOnes) {
  rigs::TempInstall install;
  install.WriteText("data2/player_effects.txt",
                    "# number, effects, keep and stop\n"
                    "12 effect V 500 parent rgb:10/20/30 keep attack 3 9 stop soft\n"
                    "13 same 12\n"
                    "17 effect V 501 parent\n"
                    "14 effect Q 1 parent\n"
                    "15 effect V 502 nowhere\n");
  Register(EFFECT_KIND_VALUE, {500});
  Attack(9);
  CEfcPub* pub = Make(12);
  ASSERT_NE(pub, nullptr);
  env->Frames(2);
  EXPECT_EQ(pub->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(pub->mEffect[0].GetLinked()->mOverrideColour[2], 30);
  EXPECT_NE(Make(13), nullptr);
  EXPECT_EQ(Make(14), nullptr);
  EXPECT_EQ(Make(15), nullptr);
  ASSERT_NE(EfcPubFindRow(17), nullptr);
  EXPECT_EQ(EfcPubFindRow(17)->effect[0].no[0], 199);  // the compiled row stays
  const std::string& log = WinDebugLogText();
  EXPECT_NE(log.find("line 4 of data2/player_effects.txt refused"), std::string::npos);
  EXPECT_NE(log.find("line 5 of"), std::string::npos);
  EXPECT_NE(log.find("line 6 of"), std::string::npos);
}

TEST_F(CEfcPubTest, ALineHoldingANulByteIsRefused) {
  rigs::TempInstall install;
  // A NUL as the effect kind, a NUL ending a data number early, then a line that fits.
  using namespace std::string_literals;
  install.WriteText("data2/player_effects.txt",
                    "12 effect \0 500 parent\n"
                    "13 effect V 50\0001 parent\n"
                    "14 effect V 502 parent\n"s);
  EXPECT_EQ(EfcPubFindRow(12), nullptr);
  EXPECT_EQ(EfcPubFindRow(13), nullptr);
  ASSERT_NE(EfcPubFindRow(14), nullptr);
  EXPECT_EQ(EfcPubFindRow(14)->effect[0].no[0], 502);
  const std::string& log = WinDebugLogText();
  EXPECT_NE(log.find("line 1 of data2/player_effects.txt refused"), std::string::npos);
  EXPECT_NE(log.find("line 2 of data2/player_effects.txt refused"), std::string::npos);
}

}  // namespace
