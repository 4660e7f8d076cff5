// The light-station boss's thrown objects and eruptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/player/CStylishCount.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/Em031Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "tests/support/PlayerPad.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/player/PlayerDataIndex.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/TestActor.h"

#include "tests/game/enemy/em031/Em031Fixture.h"

namespace {

using rigs::Em031Package;
using rigs::Em031Spec;
using test::Em031;
using test::kCentre;
using test::StationDouble;

// ---- The shell ----

TEST_F(Em031, TheShockColumnRisesTo200500And800) {
  CEm031* boss = Make();
  CEm031Shl00* column = CEm031Shl00::Create(boss, EM031_SHELL_COLUMN, 0, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_NE(column, nullptr);
  column->Move();  // set-up
  for (int f = 0; f < 3; ++f) column->Move();
  ASSERT_EQ(column->Step(), 1);
  ASSERT_EQ(column->mSphereCount, 3);
  for (int f = 0; f < 20; ++f) column->Move();
  const float expect[3] = {200.0f, 500.0f, 800.0f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(column->mSphereMatrix[i].m[3][1] + 160.0f, expect[i], 0.01f) << i;
}

TEST_F(Em031, TheEruptionBurstsAfterItsWarningAndNeedsItsBurstEffect) {
  CEm031* boss = Make();
  for (int difficulty : {0, 4}) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
    CEm031Shl00* eruption = CEm031Shl00::CreateAt(boss, EM031_SHELL_ERUPTION);
    eruption->Move();
    int frames = 0;
    while (eruption->Step() < 2 && frames < 200) {
      eruption->Move();
      ++frames;
    }
    EXPECT_EQ(frames, 3 + (difficulty == 0 ? 72 : 32)) << difficulty;
    EXPECT_EQ(eruption->mSphereCount, 4);
    for (int f = 0; f < 20; ++f) eruption->Move();
    const float expect[4] = {220.0f, 460.0f, 600.0f, 700.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(eruption->mSphereMatrix[i].m[3][1] - (2.0f - 180.0f), expect[i], 0.02f);
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
}

struct Em031NoBurst : Em031 {
  Em031NoBurst() { withBurst = false; }
};

// Without its burst effect the eruption bursts into nothing: no spheres rise.
TEST_F(Em031NoBurst, AnEruptionWithoutItsBurstEffectHasNoSpheres) {
  CEm031* boss = Make();
  CEm031Shl00* eruption = CEm031Shl00::CreateAt(boss, EM031_SHELL_ERUPTION);
  eruption->Move();
  for (int f = 0; f < 200 && eruption->Step() < 2; ++f) eruption->Move();
  ASSERT_EQ(eruption->Step(), 2);
  EXPECT_EQ(eruption->mSphereCount, 0);
  EXPECT_EQ(eruption->mCollision.GetActiveCount(), 0);
}

// An eruption ends once its effects have ended, also without its burst, when the warning (657) is
// the last one it waits for. The effects are held by weak reference: once the warning ended, the
// next effect made in its memory is neither waited for nor ended by the eruption.
TEST_F(Em031NoBurst, AnEruptionEndsOnceItsEffectsEndAndNotWithAStrangerInTheirMemory) {
  const test::ReuseAtOnce reuse;
  CEm031Shl00* eruption = CEm031Shl00::CreateAt(nullptr, EM031_SHELL_ERUPTION);
  ASSERT_NE(eruption, nullptr);
  eruption->Move();
  for (int f = 0; f < 200 && eruption->Step() < 3; ++f) eruption->Move();
  ASSERT_EQ(eruption->Step(), 3);
  EXPECT_EQ(eruption->mEffect[0].Get(), nullptr) << "no burst; the marker was ended at the burst";
  CWork* warning = eruption->mEffect[1].Get();
  ASSERT_NE(warning, nullptr) << "the warning runs";
  for (int f = 0; f < 5; ++f) eruption->Move();
  EXPECT_FALSE(eruption->IsGone()) << "it waits while the warning runs";
  const int list = warning->GetListIndex();
  warning->RequestKill();
  gWorkMove.MoveList(list);  // the ended warning dies,
  gWorkMove.MoveList(list);  // leaves its list and frees its memory
  // New effects fill the freed memory (the marker's first) until one takes the warning's.
  CEffectBase* stranger = nullptr;
  for (int n = 0; n < 8 && static_cast<CWork*>(stranger) != warning; ++n) {
    stranger = CEffectBase::Create(3, 657, nullptr, 0x10);
  }
  ASSERT_EQ(static_cast<CWork*>(stranger), warning) << "an effect made later takes the warning's memory";
  eruption->Move();
  EXPECT_TRUE(eruption->IsGone());
  EXPECT_FALSE(stranger->IsGone()) << "its end leaves the other effect running";
}

TEST_F(Em031, AThrownObjectStruckBackTurnsSpeedsUpAndShattersUnderARangedHit) {
  CEm031* boss = Make();
  boss->mThrowLink = 1;
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  thrown->Move();
  EXPECT_FLOAT_EQ(thrown->mSpeedFwd, 20.0f);
  SAttackStatus blow{};
  blow.hitType = 0;
  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  EXPECT_EQ(thrown->Step(), 1);
  EXPECT_FLOAT_EQ(thrown->mSpeedFwd, 21.0f);
  EXPECT_EQ(boss->mThrowLink, 2);
  EXPECT_EQ(static_cast<uint16_t>(thrown->mYaw), 0x8000);

  CEm031Shl00* spit = CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  PlacePlayer(kCentre, kCentre + 100.0f, 2000.0f);
  spit->Move();
  EXPECT_EQ(spit->mPitch, -0x3000) << "steep: clamped";
  PlacePlayer(kCentre, kCentre + 5000.0f, 0.0f);
  CEm031Shl00* flat = CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  flat->Move();
  EXPECT_EQ(flat->mPitch, -0x1000);

  CEm031Shl00* shattered = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  shattered->Move();
  SAttackStatus shot{};
  shot.hitType = 1;
  shot.element = 12;
  shattered->Damage(&shot, room.player.get(), nullptr);
  shattered->Move();
  EXPECT_TRUE(shattered->IsGone());
  EXPECT_EQ(boss->mThrowLink, 0);
}

// The thrown object ends while a mission's pause holds the boss but not its shells, and another
// object takes its memory: the boss must not take that one for its throw.
TEST_F(Em031, AThrownObjectWhoseMemoryAnotherTookIsNoLongerTheBosssThrow) {
  CEm031* boss = Make();
  const FVECTOR at{kCentre, 180.0f, kCentre, 1.0f};
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, at);
  ASSERT_NE(thrown, nullptr);
  boss->mThrowShell = CWorkRef::Of(thrown);
  boss->mThrowLink = 1;
  ASSERT_TRUE(boss->ThrowFlying());
  const uintptr_t was = test::Address(thrown);
  CEm031Shl00* stranger = nullptr;
  {
    test::PauseEnemiesOnly pause;
    stranger = test::EndAndReplace(thrown, [&] { world.Frames(1); },
                                   [&] { return CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, at); });
  }
  ASSERT_NE(stranger, nullptr) << "the thrown object was not freed";
  ASSERT_EQ(test::Address(stranger), was) << "the next object took the thrown object's memory";
  boss->mThrowLink = 1;  // an object ended from outside leaves the link as it was
  Tick(boss);
  EXPECT_FALSE(boss->ThrowFlying()) << "the boss follows another object as its throw";
}

// The object the player batted back (link 2) meets the boss's return blow: it turns again toward
// the player, 5 percent faster, with the outgoing collision (group 3, entry 5, attribute 0x30443)
// and the link 1; only a turn toward the boss pays the player style points. On its way back a
// ranged hit (attribute 12) turns it as well instead of shattering it.
TEST_F(Em031, TheBosssReturnBlowTurnsTheObjectBackAtThePlayer) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mThrowLink = 1;
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  ASSERT_NE(thrown, nullptr);
  thrown->Move();
  const CStylishCount* style = room.player->GetStylishCount();
  auto styleNow = [style] { return std::pair{style->mRank, style->mPoints}; };
  const auto before = styleNow();
  SAttackStatus blow{};
  blow.hitType = 0;
  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  ASSERT_EQ(boss->mThrowLink, 2);
  ASSERT_EQ(thrown->Step(), 1);
  EXPECT_NE(styleNow(), before) << "the turn toward the boss pays style points";
  EXPECT_EQ(thrown->mCollision.mGroup, 4);
  ASSERT_NE(thrown->mCollision.GetVolume(0), nullptr);
  EXPECT_EQ(thrown->mCollision.GetVolume(0)->mHitMask, 0x30104u) << "sent back, it meets the boss's side";
  const auto batted = styleNow();

  thrown->Damage(&blow, boss, nullptr);  // the return blow
  const float z = thrown->mPos.z;
  thrown->Move();
  EXPECT_EQ(thrown->Step(), 0);
  EXPECT_EQ(boss->mThrowLink, 1);
  EXPECT_EQ(static_cast<uint16_t>(thrown->mYaw), 0) << "heading away from the boss again";
  EXPECT_NEAR(thrown->mSpeedFwd, 20.0f * 1.05f * 1.05f, 1e-4f);
  EXPECT_NEAR(thrown->mPos.z - z, thrown->mSpeedFwd, 1e-3f) << "moves toward the player";
  EXPECT_EQ(thrown->mId, boss->mId) << "the striker's id";
  EXPECT_EQ(thrown->mCollision.mGroup, 3);
  EXPECT_EQ(thrown->mCollision.GetAttackStatus(), &kEm031Attacks[5]);
  ASSERT_NE(thrown->mCollision.GetVolume(0), nullptr);
  EXPECT_EQ(thrown->mCollision.GetVolume(0)->mHitMask, 0x30443u) << "flying out, it meets the player's side";
  EXPECT_EQ(styleNow(), batted) << "no points for a turn toward the player";

  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  ASSERT_EQ(thrown->Step(), 1);
  SAttackStatus shot{};
  shot.hitType = 0;
  shot.element = 12;
  thrown->Damage(&shot, room.player.get(), nullptr);
  thrown->Move();
  EXPECT_FALSE(thrown->IsGone()) << "a ranged hit on the way back does not shatter it";
  EXPECT_EQ(thrown->Step(), 0) << "it turns it";
}

// ---- Through the factory ----

TEST_F(Em031, TheFactoryBuildsId52FromTheLoadedPackage) {
  // The arena's floor under the stations; the room frame resolves the collision frame.
  ASSERT_TRUE(test::SetArenaFloor(room, 0, 5000));
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  auto frames = [&](int n) {
    for (int k = 0; k < n; ++k) test::EnemyRoomFrame(room, world, player);
  };
  const int group = CFactoryEnemy::GetLoadGroup(EM031_ENEMY_ID);
  rigs::Em031Spec spec;
  spec.body = true;
  spec.frames[22] = 50.0f;  // the landing's motion reaches its strike (35) and its putting out (40)
  rigs::LoadedEnemyGroups groups({{group, formats::PackageOfItems(rigs::Em031Items(spec))}}, &room);
  ASSERT_TRUE(groups.Ready());
  SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID, kCentre, 0.0f, kCentre);
  CNonPlayer* made = CFactoryEnemy().Create(&record, groups.Package(group));
  auto* boss = dynamic_cast<CEm031*>(made);
  ASSERT_NE(boss, nullptr);
  frames(2);
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  ASSERT_FALSE(boss->IsGone());
  EXPECT_EQ(station[3]->mBoss.Get(), boss);

  // Its own station lit but more than 400 from the point: it escapes the light.
  boss->mPos = FVECTOR{kCentre, 0.0f, kCentre - 500.0f, 1.0f};
  Light({6});
  std::vector<int> actions;
  for (int f = 0; f < 5 && (boss->mAction < 30 || boss->mAction > 34); ++f) {
    frames(1);
    actions.push_back(boss->mAction);
  }
  EXPECT_GE(boss->mAction, 30) << "escaping";
  EXPECT_LE(boss->mAction, 34);
  // Every station lit: the stun, then the leap back to the centre.
  Light({0, 1, 2, 3, 4, 5, 6});
  int f = 0;
  for (; f < 30 && boss->mAction != EM031_ACT_STUN_LIGHT; ++f) frames(1);
  EXPECT_EQ(boss->mAction, EM031_ACT_STUN_LIGHT);
  for (f = 0; f < 700 && boss->mAction == EM031_ACT_STUN_LIGHT; ++f) frames(1);
  EXPECT_TRUE(boss->mAction >= 16 && boss->mAction <= 18) << boss->mAction;
  // It lands at the centre and puts it out.
  for (f = 0; f < 300 && boss->mAction >= 16 && boss->mAction <= 18; ++f) {
    frames(1);
  }
  EXPECT_FALSE(boss->mAction >= 16 && boss->mAction <= 18) << "landed";
  EXPECT_NEAR(boss->mPos.x, kCentre, 50.0f);
  EXPECT_NEAR(boss->mPos.z, kCentre, 50.0f);
  EXPECT_EQ(station[6]->mLit, 0) << "the centre put out";
  // As the room it leaves: its enemies end before their package is let go.
  gWorkMove.KillAll();
  world.Frames(2);
}

// The glow and the aura end while an event holds the enemies and other effects take their
// memory: the boss's next frame and its showing or hiding them must not reach those.
TEST_F(Em031, EndedEffectsWhoseMemoryOthersTookAreNeitherShownNorHidden) {
  CEm031* boss = Make();
  CEffectBase* glow = boss->mGlowEffect.Get();
  CEffectBase* aura = boss->mAuraEffect.Get();
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(aura, nullptr);
  const uintptr_t at[2] = {test::Address(glow), test::Address(aura)};
  CEffectBase* stranger[2] = {};
  {
    test::PauseEnemies pause;
    stranger[0] = test::EndAndTakeOver(glow, [&] { world.Frames(1); });
    stranger[1] = test::EndAndTakeOver(aura, [&] { world.Frames(1); });
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(stranger[i], nullptr) << "effect " << i << " was not freed";
    ASSERT_EQ(test::Address(stranger[i]), at[i]) << "the effect heap gave effect " << i << "'s blocks to the next";
    stranger[i]->mHide = 0;
  }
  Tick(boss);
  boss->ShowGlow(false);
  boss->ShowAura(false);
  EXPECT_EQ(stranger[0]->mHide, 0) << "the glow's hiding reached another effect";
  EXPECT_EQ(stranger[1]->mHide, 0) << "the aura's hiding reached another effect";
}

}  // namespace
