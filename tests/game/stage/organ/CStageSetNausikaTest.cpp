/*
 * Checks a stage set that crawls along a route and fights as an enemy, from reading its text block
 * to its death or removal. The fixture builds a small room, reads a route and a generated model
 * into it, and keeps a borrowed pointer to the crawler that results. Tests then call Damage or
 * ApplyDamage directly and advance the rig frame by frame, because flinch and death are only
 * requested by a blow and take effect in the crawler's next frame. Difficulty and the one-hit
 * switch live in global system data, so a test that changes them midway sets them back before its
 * next normal-damage step.
 */
#include "game/stage/organ/CStageSetNausika.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

// Model 0 of n joints with the crawler's six motions: rest, strike, flinch and death 20 frames
// long, crawl 400, the quick strike 60.
std::vector<uint8_t> Models(int joints) {
  return rigs::SetModelPackage(
      {{0, rigs::SetModel(joints), rigs::SetMotions({20.0f, 100.0f, 20.0f, 20.0f, 400.0f, 60.0f}, joints)}});
}

// Gives null when the room holds no such set, which is how the joint count test recognises a
// refused model.
CStageSetNausika* Crawler() { return StageSetRig::First<CStageSetNausika>(); }

// Fields not set here stay zero. Kind 1 is the ranged hit and kind 0 the melee one, so a test that
// names no kind never triggers the melee stop.
SAttackStatus Hit(float damage, uint8_t kind = 1, uint8_t keepAlive = 0) {
  SAttackStatus s{};
  s.damage = damage;
  s.hitType = kind;
  s.nonLethal = keepAlive;
  return s;
}

// "num" 5 along +z, 300 apart.
const char kFiveText[] = "# GAME # SET 7 NAUSIKA model 0 num 5 root 0 0 0 0 0 300 0 0 600 0 0 900 0 0 1200 #";

class CStageSetNausikaTest : public ::testing::Test {
 protected:
  // Difficulty 1 with the one-hit switch off is the neutral baseline: with an attacker rate of 1,
  // a hit takes off exactly its own damage. Both values are global and may be left over from an
  // earlier test, so they are written here every time.
  CStageSetNausikaTest() : rig(100, false) {
    rig.room->world.mpDifficult = &difficult;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    Away();
  }
  // Members are destroyed in reverse order, so difficult goes before rig. Clearing the world's
  // pointer first keeps the room from holding a dead object while it is torn down. The crawler
  // must still be alive here if the pointer is set, so a test that resets the rig last has to null
  // it.
  ~CStageSetNausikaTest() override {
    if (crawler != nullptr) rig.room->enemySets.RemoveEnemy(crawler);
    rig.room->world.mpDifficult = nullptr;
  }
  // Keeps the player 5000 to the side of the route, so that the crawler walks on instead of
  // attacking.
  void Away() { rig.room->player->mPos = FVECTOR{5000.0f, 0.0f, 0.0f, 1.0f}; }
  // The reset ends the previous crawler, so pointers from an earlier call are dead afterwards.
  // Reading is expected to succeed even when the model is refused; only the returned null tells
  // the difference.
  CStageSetNausika* Make(const std::string& text = kFiveText, int joints = NAUSIKA_BONE_NUM) {
    rig.Reset();
    EXPECT_TRUE(rig.Read(text, Models(joints)));
    crawler = Crawler();
    return crawler;
  }
  // Made and started: enemy 59 in the live list, one frame run.
  CStageSetNausika* Started() {
    if (Make() == nullptr) return nullptr;
    crawler->Start(0);
    rig.Frame();
    return crawler;
  }
  // Hands over what was heard since the last call and starts afresh, so a call with its result
  // ignored serves to discard earlier sounds.
  std::vector<int> Sounds() { return rigs::TakeRoomSounds(&sounds); }
  static bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

  rigs::SoundCapture sounds;
  StageSetRig rig;
  test::FixedDifficult difficult;
  // Not owned: the set belongs to the room and dies with rig.Reset().
  CStageSetNausika* crawler = nullptr;
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
};

TEST_F(CStageSetNausikaTest, ModelsOtherThanSixteenJointsAreRefusedWithAReport) {
  struct Case {
    int joints;
    bool made;
  } cases[] = {{15, false}, {16, true}, {17, false}};
  for (const Case& c : cases) {
    AssertRecorder asserts;
    Make(kFiveText, c.joints);
    EXPECT_EQ(crawler != nullptr, c.made) << c.joints;
    // The report must appear exactly when the set is refused, so a valid model that raises one
    // fails too.
    EXPECT_EQ(asserts.From("game/CStageSetNausika"), !c.made) << c.joints;
  }
  crawler = nullptr;
}

TEST_F(CStageSetNausikaTest, ARouteOfMoreThanSixtyFourPointsIsCutThereWithAReport) {
  std::string text = "# GAME # SET 7 NAUSIKA num 70 root";
  // The text promises 70 points but supplies only 64, with z from 0 to 630. Reading has to stop
  // after the 64th triple, because the next word is already the model key, and that key must still
  // be understood for the set to be made.
  for (int i = 0; i < 64; ++i) text += " 0 0 " + std::to_string(i * 10);
  text += " model 0 #";
  AssertRecorder asserts;
  ASSERT_NE(Make(text), nullptr);
  EXPECT_TRUE(asserts.From("game/CStageSetNausika"));
  EXPECT_EQ(crawler->GetRouteCount(), 64);
  EXPECT_FLOAT_EQ(crawler->GetRoutePoint(63).z, 630.0f);
}

TEST_F(CStageSetNausikaTest, StartMakesItEnemy59OfTheLiveListAndRemovalTakesItOut) {
  ASSERT_NE(Make(), nullptr);
  // Until Start runs it is an ordinary stage object, absent from the live list.
  EXPECT_EQ(crawler->mKind, ACTOR_KIND_STAGE);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
  EXPECT_EQ(crawler->GetJointWork(15) != nullptr, true);
  EXPECT_EQ(crawler->GetJointWork(16), nullptr);
  crawler->Start(0);
  EXPECT_EQ(crawler->mKind, ACTOR_KIND_ENEMY);
  EXPECT_EQ(crawler->mId, 59);
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 1);
  rig.Reset();
  // The reset has already ended the crawler; without this the fixture's destructor would pass a
  // dead pointer to RemoveEnemy.
  crawler = nullptr;
  EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
}

TEST_F(CStageSetNausikaTest, FivePointsAreWalkedOneToThreeWithSmallShakesThenABigOne) {
  ASSERT_NE(Make(), nullptr);
  CView& view = gAppli.GetView();
  std::vector<std::pair<int, int>> shakes;  // (route index after the shake, amplitude)
  for (int i = 0; i < 800 && !crawler->IsRouteEnded(); ++i) {
    // Wiping the vibration before each frame means that whatever is found afterwards was raised by
    // that frame alone, so one long shake is not counted twice.
    view.SetVib(0, 0, 0, 0);
    rig.Frame();
    if (view.GetVibFrames() > 0.0f) shakes.emplace_back(crawler->GetRouteIndex(), view.GetVibTarget());
  }
  ASSERT_TRUE(crawler->IsRouteEnded());
  // The big shake comes with the index still at 3, so the fifth point, index 4 at z 1200, is never
  // reached and the walk ends near z 900.
  const std::vector<std::pair<int, int>> expected = {{1, 15}, {2, 15}, {3, 15}, {3, 50}};
  EXPECT_EQ(shakes, expected);
  EXPECT_NEAR(crawler->mPos.z, 900.0f, 100.0f);
  const float z = crawler->mPos.z;
  rig.Frames(40);
  // Exact equality is intended: once the route has ended, not even a small drift is allowed.
  EXPECT_EQ(crawler->mPos.z, z);
}

TEST_F(CStageSetNausikaTest, VitalityFlinchAndTheMeleeStop) {
  ASSERT_NE(Started(), nullptr);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  // 751 in two hits raises one flinch and restarts the count; 750 does not.
  SAttackStatus hit = Hit(375.0f);
  crawler->Damage(&hit, &attacker, &at);
  crawler->Damage(&hit, &attacker, &at);
  EXPECT_FALSE(crawler->IsFlinchRequested());
  EXPECT_FLOAT_EQ(crawler->GetDamageSinceFlinch(), 750.0f);
  hit.damage = 1.0f;
  crawler->Damage(&hit, &attacker, &at);
  EXPECT_TRUE(crawler->IsFlinchRequested());
  // The count restarts at zero; the 1 point above 750 is not carried over.
  EXPECT_EQ(crawler->GetDamageSinceFlinch(), 0.0f);
  EXPECT_EQ(attacker.Count("HitFeedback"), 3);
  EXPECT_EQ(attacker.Count("OnDamageGiven"), 3);
  rig.Frame();
  EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_FLINCH);
  EXPECT_TRUE(Has(Sounds(), 113));

  // Difficulty 0 doubles, the attacker's rate scales.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  attacker.damageRate = 0.5f;
  crawler->SetVitality(1000.0f);
  hit.damage = 100.0f;
  crawler->Damage(&hit, &attacker, &at);
  // The two factors cancel: 100 doubled by difficulty 0 and halved by the attacker's rate is 100
  // again, leaving 900 of 1000.
  EXPECT_FLOAT_EQ(crawler->GetVitality(), 900.0f);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  attacker.damageRate = 1.0f;

  // Exactly 0 is survived; anything more kills.
  crawler->SetVitality(100.0f);
  crawler->Damage(&hit, &attacker, &at);
  EXPECT_EQ(crawler->GetVitality(), 0.0f);
  EXPECT_FALSE(crawler->IsDeathRequested());
  hit.damage = 0.5f;
  crawler->Damage(&hit, &attacker, &at);
  // The remainder would be -0.5, but a dead crawler's vitality is stored as exactly -1.
  EXPECT_EQ(crawler->GetVitality(), -1.0f);
  EXPECT_TRUE(crawler->IsDeathRequested());
}

TEST_F(CStageSetNausikaTest, AFlinchAndADeathInTheSameFrameLeaveItDead) {
  ASSERT_NE(Started(), nullptr);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  // The first blow raises a flinch, the second kills before the crawler's next frame: the death
  // is served first and the flinch may not raise it again.
  SAttackStatus hit = Hit(800.0f);
  crawler->Damage(&hit, &attacker, &at);
  hit.damage = 5000.0f;
  crawler->Damage(&hit, &attacker, &at);
  ASSERT_TRUE(crawler->IsFlinchRequested());
  ASSERT_TRUE(crawler->IsDeathRequested());
  // Long enough for the pending flinch to show itself if it could still replace the death.
  rig.Frames(30);
  EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH);
  EXPECT_EQ(crawler->GetVitality(), -1.0f);
}

TEST_F(CStageSetNausikaTest, KeepAliveOneHitAndAppliedDamage) {
  ASSERT_NE(Make(), nullptr);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  crawler->SetVitality(50.0f);
  // The blow would leave -50, but the keep-alive mark holds the vitality at 1 and no death is
  // requested.
  const SAttackStatus keep = Hit(100.0f, 1, 1);
  crawler->Damage(&keep, &attacker, &at);
  EXPECT_EQ(crawler->GetVitality(), 1.0f);
  EXPECT_FALSE(crawler->IsDeathRequested());

  // An applied damage flinches at once, without factors; the last of it kills.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  crawler->SetVitality(500.0f);
  const SAttackStatus applied = Hit(200.0f);
  crawler->ApplyDamage(&applied, &attacker);
  // Difficulty 0 would double an ordinary hit to 400 and leave 100; here the plain 200 is taken.
  // It also flinches although 200 is far below the 750 an ordinary hit has to exceed.
  EXPECT_EQ(crawler->GetVitality(), 300.0f);
  EXPECT_TRUE(crawler->IsFlinchRequested());
  EXPECT_TRUE(Has(Sounds(), 101));
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  // Taking 200 from 300 would be survived, so this death can come only from the one-hit switch.
  crawler->ApplyDamage(&applied, &attacker);
  EXPECT_TRUE(crawler->IsDeathRequested());
  EXPECT_EQ(crawler->GetVitality(), -1.0f);
}

TEST_F(CStageSetNausikaTest, AMeleeHitStopsTheCrawlAndARangedOneDoesNot) {
  ASSERT_NE(Make(), nullptr);
  rigs::TestActor attacker(ACTOR_KIND_PLAYER);
  rig.Frames(120);
  ASSERT_EQ(crawler->GetMode(), NAUSIKA_MODE_CRAWL);
  // The crawl must be under way first, or the later check for speed 0 would prove nothing.
  ASSERT_GT(crawler->GetMoveSpeed(), 2.0f);
  const SAttackStatus ranged = Hit(1.0f, 1);
  crawler->Damage(&ranged, &attacker, &at);
  EXPECT_GT(crawler->GetMoveSpeed(), 2.0f);
  EXPECT_EQ(crawler->GetFlashState(), 0);
  EXPECT_TRUE(Has(Sounds(), 101));
  const SAttackStatus melee = Hit(1.0f, 0);
  crawler->Damage(&melee, &attacker, &at);
  EXPECT_EQ(crawler->GetMoveSpeed(), 0.0f);
  EXPECT_EQ(crawler->GetFlashState(), 1);
  EXPECT_TRUE(Has(Sounds(), 100));
  rig.Frame();
  // The flash goes from 1 to 3 within a single frame and reaches 4 after 21 more.
  EXPECT_EQ(crawler->GetFlashState(), 3);
  rig.Frames(21);
  EXPECT_EQ(crawler->GetFlashState(), 4);
}

TEST_F(CStageSetNausikaTest, TheStrikeComesAfter40FramesAtLevel3OrBelow1000Else69) {
  struct Case {
    float difficulty;
    float vitality;
    int frames;
  } cases[] = {{0.0f, 3000.0f, 69}, {800.0f, 3000.0f, 40}, {0.0f, 999.0f, 40}};
  for (const Case& c : cases) {
    difficult.value = c.difficulty;
    ASSERT_NE(Make(), nullptr);
    crawler->SetVitality(c.vitality);
    // Standing on the crawler itself puts the player within reach at the first check.
    rig.room->player->mPos = crawler->mPos;
    // Rest 30 frames, the first check 50 frames into the crawl.
    int frames = 0;
    while (crawler->GetMode() != NAUSIKA_MODE_ATTACK && frames < 200) {
      rig.Frame();
      ++frames;
    }
    ASSERT_EQ(crawler->GetMode(), NAUSIKA_MODE_ATTACK) << c.difficulty;
    // Drops what was heard up to the entry into the attack, including its opening cry, so the
    // counts below cover only the wait and the strike.
    Sounds();
    int strike = 0;
    // The second active collision marks the strike itself; the cap of 200 turns a strike that
    // never comes into a failed comparison instead of an endless loop.
    while (crawler->GetCollisionMgr().GetActiveCount() < 2 && strike < 200) {
      rig.Frame();
      ++strike;
    }
    // The timer fires once it drops below 0: the frame after it reached 0.
    EXPECT_EQ(strike, c.frames + 1) << c.difficulty << " " << c.vitality;
    const std::vector<int> heard = Sounds();
    EXPECT_TRUE(Has(heard, 107));
    if (c.frames == 69) {
      // The entry's cry (111/112) ended with its closing one (109/110) 60 frames later; the
      // strike turns the voice back on where it stood, so only a second closing cry follows.
      const auto count = [&](int a, int b) {
        return std::count(heard.begin(), heard.end(), a) + std::count(heard.begin(), heard.end(), b);
      };
      EXPECT_EQ(count(111, 112), 0);
      EXPECT_EQ(count(109, 110), 2);
    }
    const SAttackStatus* bite = crawler->GetCollisionMgr().GetAttackStatus();
    ASSERT_NE(bite, nullptr);
    EXPECT_EQ(bite->damage, 1000.0f);
    EXPECT_EQ(bite->enemyReaction, 2);
    EXPECT_EQ(bite->guardKind, 255);
    Away();
  }
}

// The crawler's body blocks a plain probe but lets the wall kick's (mask 2048) pass.
TEST_F(CStageSetNausikaTest, TheWallKickFindsNoHoldOnTheCrawler) {
  ASSERT_NE(Started(), nullptr);
  const FVECTOR beside{-1000.0f, 0.0f, 0.0f, 1.0f};
  // Proves that the probe really meets the body; without it the miss with mask 2048 could just
  // mean bad aim.
  EXPECT_TRUE(rig.WallProbeHits(beside, 0)) << "the probe runs through the crawler";
  EXPECT_FALSE(rig.WallProbeHits(beside, 2048));
}

TEST_F(CStageSetNausikaTest, DeathPaysStyleLeavesTheListAndDropsTheOrbsAhead) {
  struct Case {
    int routeIndexAtDeath;
    bool ahead;  // the orbs fall 600 in front of it, not on a route point
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    ASSERT_NE(Make(), nullptr);
    crawler->Start(0);
    while (crawler->GetRouteIndex() < c.routeIndexAtDeath) rig.Frame();
    rig.Frames(2);
    CPlayer* player = rig.room->player.get();
    const float exp = player->mStyleExp;
    const int level = player->mStyleLevel;
    rigs::TestActor attacker(ACTOR_KIND_PLAYER);
    // Lets a single point of damage kill, and is switched off again straight after the blow so
    // that the next case starts from normal damage.
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
    const SAttackStatus hit = Hit(1.0f);
    crawler->Damage(&hit, &attacker, &at);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    rig.Frame();
    EXPECT_EQ(crawler->GetMode(), NAUSIKA_MODE_DEATH);
    EXPECT_TRUE(Has(Sounds(), 114));
    EXPECT_EQ(crawler->GetBackEffect(), nullptr);
    EXPECT_EQ(rig.room->enemySets.GetLiveCount(), 0);
    // Either rise counts, so a new level that leaves the experience lower than before still
    // passes.
    EXPECT_TRUE(player->mStyleLevel > level || player->mStyleExp > exp);
    // Taken at the moment of death, before the 25 frames in which the orbs appear, since their
    // place is measured from here.
    const FMATRIX world = crawler->GetWorld();
    EXPECT_EQ(gWorkMove.GetHead(ITEM_WORK_LIST), nullptr);
    rig.Frames(25);
    FVECTOR expected = crawler->GetRoutePoint(c.routeIndexAtDeath + 3);
    if (c.ahead) {
      // Row 3 of the matrix is the position and row 2 the forward axis. An unturned crawler at z
      // 300 gives 900, clearly apart from route point 4 at z 1200.
      expected = FVECTOR{world.m[3][0] + 600.0f * world.m[2][0], world.m[3][1] + 600.0f * world.m[2][1],
                         world.m[3][2] + 600.0f * world.m[2][2], 1.0f};
    }
    int orbs = 0;
    for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
      auto* item = dynamic_cast<CItemOrb*>(w);
      if (item == nullptr) continue;
      ++orbs;
      const float dx = item->mPos.x - expected.x;
      const float dz = item->mPos.z - expected.z;
      // Orbs scatter, so up to 150 in the ground plane is accepted; height is ignored.
      EXPECT_LE(std::sqrt(dx * dx + dz * dz), 150.0f) << c.routeIndexAtDeath;
    }
    // Without this the loop would pass with no orb at all.
    EXPECT_GT(orbs, 0);
  }
}

// With effect data: the back effect rides on joint 15 from the first frame, and ends with the
// death or the removal.
class CStageSetNausikaEffectTest : public CStageSetNausikaTest {
 protected:
  static int BackEffects() {
    int n = 0;
    // Ended effects can still be in the record, so those already gone are left out of the count.
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.no == 850 && !e.work->IsGone() ? 1 : 0;
    return n;
  }
};

TEST_F(CStageSetNausikaEffectTest, TheBackEffectRidesOnJoint15AndEndsWithTheCrawler) {
  rigs::EnemyWorld world;
  world.RegisterEffects({{3, 850}});
  for (bool dies : {true, false}) {
    ASSERT_NE(Make(), nullptr);
    crawler->Start(0);
    rig.Frame();
    ASSERT_NE(crawler->GetBackEffect(), nullptr);
    bool onJoint15 = false;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
      // Compares addresses: the effect must follow joint 15's own world matrix, not a copy. With
      // no early exit the last matching entry decides, which suits the second pass, when the
      // record may still hold the first crawler's effect.
      if (e.no == 850) onJoint15 = e.follows == crawler->GetJointWork(15)->mpWorld;
    }
    EXPECT_TRUE(onJoint15);
    EXPECT_EQ(BackEffects(), 1);
    if (dies) {
      // Exactly 0 is still alive, so the next hit of 1 is enough to kill without the one-hit
      // switch.
      crawler->SetVitality(0.0f);
      rigs::TestActor attacker(ACTOR_KIND_PLAYER);
      const SAttackStatus hit = Hit(1.0f);
      crawler->Damage(&hit, &attacker, &at);
      rig.Frame();
      EXPECT_EQ(crawler->GetBackEffect(), nullptr);
    } else {
      rig.Reset();
      crawler = nullptr;
    }
    world.Frames(2);
    EXPECT_EQ(BackEffects(), 0) << dies;
  }
}

}  // namespace
