/*
 * Runs the six outer stations and the centre with recording sets in place of their lights and,
 * where a test needs it, a fake boss. Build fixes the difficulty, reads the blocks and spends one
 * frame so the silent first state is out of the way; Attach then links the boss to all seven
 * stations. Blows change a station at once, while draining, shaking, the centre and the boss link
 * are worked out in the frames. Lit times are floats that lose 1 or 0.9 a frame, so the expected
 * values depend on how many frames each helper runs.
 */
#include "game/stage/arena/CStageSetVurazed.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/world/SAttackStatus.h"
#include "rigs/StageSetRig.h"
#include "rigs/ArenaSetModels.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "tests/support/FakeStationBoss.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;

class CStageSetVurazedTest : public ::testing::Test {
 protected:
  CStageSetVurazedTest() {
    world.RegisterEffects({{3, 28}, {3, 29}});
    // The world keeps a pointer to a member of this fixture, and the destructor has to take it
    // back.
    rig.room->world.mpDifficult = &difficult;
  }
  ~CStageSetVurazedTest() override {
    // A test that ends the boss itself must set the pointer to null, or it would be ended a second
    // time here.
    if (boss != nullptr) boss->End();
    lights.clear();
    // The difficulty object is declared after the rig and so is destroyed before it; the pointer
    // is cleared while both still exist.
    rig.room->world.mpDifficult = nullptr;
  }

  // The seven stations (and the LIGHT sets 10 to 15 standing for the stations' lights).
  void Build(float difficulty = 0.0f) {
    // Set before the read, because the stations take their level from it.
    difficult.value = difficulty;
    for (int t = 0; t < VURAZED_CENTRE; ++t) lights.push_back(std::make_unique<rigs::RecordingSet>(10 + t, SSTYPE_LIGHT));
    ASSERT_TRUE(rig.Read("# GAME " + rigs::PillarBlocks() + "#", rigs::SetModelPackage(rigs::PillarArenaModels())));
    for (int n = 0; n < 7; ++n) {
      pillar[n] = dynamic_cast<CStageSetVurazed*>(CStageSet::SearchStageSet(n, SSTYPE_VURAZED));
      ASSERT_NE(pillar[n], nullptr) << n;
    }
    rig.Frame();  // the first frame applies the lit state silently
    // Whatever the first frame did to the lights and sounds is dropped, so the tests count only
    // what their own blows cause.
    for (auto& light : lights) light->calls.clear();
    sounds.played.clear();
  }
  void Attach() {
    boss = test::FakeStationBoss::Make();
    for (CStageSetVurazed* p : pillar) p->mBoss = boss;
  }
  void PlayerAt(int station) {
    // A negative station puts the player at the origin, away from the outer stations; otherwise at
    // the outer point of that station in the table.
    const FVECTOR at = station < 0 ? FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}
                                   : FVECTOR{kEm031Stations[station].outerX, 0.0f, kEm031Stations[station].outerZ, 1.0f};
    rig.room->player->mPos = at;
  }
  // A blow in a frame of its own.
  void Strike(int n, IActor* by, uint8_t flagged = 0) {
    // The flag travels as the record's hit type. The frame that follows lets the next blow count,
    // since a station takes only one a frame, and also drains a lit station once.
    SAttackStatus s{};
    s.hitType = flagged;
    const FVECTOR at = pillar[n]->mPos;
    pillar[n]->Damage(&s, by, &at);
    rig.Frame();
  }
  // Strikes until the station is lit, so it needs a station that player blows can light; otherwise
  // the loop does not end. Each blow costs a frame, which drains the stations already lit.
  void Light(int n) {
    while (pillar[n]->mLit == 0) Strike(n, &player);
  }
  // Returns the room bank's entries in the order they were played and empties the whole record,
  // those of other banks included.
  std::vector<int> Sounds() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  // Unlike Sounds, this leaves the record as it is, so the count covers the earlier blows of the
  // test too.
  static int CountEffects(int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == 3 && e.no == no ? 1 : 0;
    return n;
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
  test::FixedDifficult difficult;
  std::vector<std::unique_ptr<rigs::RecordingSet>> lights;
  CStageSetVurazed* pillar[7] = {};
  test::FakeStationBoss* boss = nullptr;
  rigs::TestActor player{ACTOR_KIND_PLAYER};
  rigs::TestActor shell{ACTOR_KIND_ENEMY_SHELL};
};

TEST_F(CStageSetVurazedTest, TheDifficultyFixesTheLevelItsLitTimeAndItsHits) {
  // Each pair of values stands on both sides of a limit: levels 1 to 4 begin at exactly 300, 470,
  // 700 and 879.
  const std::vector<std::pair<float, int>> levels = {{299.0f, 0}, {300.0f, 1}, {469.0f, 1}, {470.0f, 2},
                                                     {699.0f, 2}, {700.0f, 3}, {878.0f, 3}, {879.0f, 4}};
  for (const auto& [value, level] : levels) EXPECT_EQ(CStageSetVurazed::LevelFor(value), level) << value;
  // Each level takes 60 frames off the lit time: 720 - 4 * 60 = 480 at the highest.
  const float litTime[5] = {720.0f, 660.0f, 600.0f, 540.0f, 480.0f};
  const int hits[5] = {1, 3, 5, 6, 7};
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(CStageSetVurazed::LitTimeOf(level), litTime[level]);
    EXPECT_EQ(CStageSetVurazed::HitsToLightOf(level), hits[level]);
  }
  Build(470.0f);
  EXPECT_EQ(pillar[0]->GetLevel(), 2);
}

TEST_F(CStageSetVurazedTest, WithoutABossOneBlowLightsAndSwitchesItsLight) {
  Build();
  EXPECT_EQ(pillar[2]->GetCollisionMgr().GetActiveCount(), 1);
  EXPECT_EQ(pillar[6]->GetCollisionMgr().GetActiveCount(), 0) << "the centre is a plain model";
  Strike(2, &player);
  EXPECT_EQ(pillar[2]->mLit, 1);
  EXPECT_EQ(lights[2]->calls, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(Sounds(), std::vector<int>{98});
  EXPECT_EQ(CountEffects(29), 1);
  // Strike ran one frame after the blow, and with the player away from a lit station a frame costs
  // 0.9, which leaves 719.1.
  EXPECT_FLOAT_EQ(pillar[2]->GetLitTime(), 720.0f - 1.0f * 0.9f) << "lit, then one frame drained";
  EXPECT_EQ(pillar[2]->GetShakeY().mode, VURAZED_SHAKE_DECAY);
  EXPECT_EQ(pillar[2]->GetShakeY().amplitude, 18.0f);

  // A flagged blow of the player, or a blow of an enemy, does not count on a dark station.
  SAttackStatus flagged{};
  // The same flag that lets an enemy shell put out a lit station makes neither blow count on a
  // dark one.
  flagged.hitType = 1;
  pillar[3]->Damage(&flagged, &player, &pillar[3]->mPos);
  pillar[3]->Damage(&flagged, &shell, &pillar[3]->mPos);
  EXPECT_EQ(pillar[3]->mLit, 0);
}

TEST_F(CStageSetVurazedTest, AtLevelTwoWithABossFiveBlowsLightItOneBlowAFrame) {
  // 470 is the lowest difficulty of level 2, where a station with a boss needs five blows.
  Build(470.0f);
  Attach();
  for (int hit = 1; hit <= 4; ++hit) {
    Strike(1, &player);
    EXPECT_EQ(pillar[1]->mLit, 0) << hit;
    EXPECT_EQ(pillar[1]->GetHitCount(), hit);
  }
  // A blow that only counts plays 97 and makes effect 28; the one that lights plays 98.
  EXPECT_EQ(Sounds(), (std::vector<int>{97, 97, 97, 97}));
  EXPECT_EQ(CountEffects(28), 4);
  // A second blow in the same frame is ignored.
  SAttackStatus s{};
  pillar[1]->Damage(&s, &player, &pillar[1]->mPos);
  // Were it counted, this blow would meet a station already lit by the fifth; the single 98 below
  // shows it made no sound.
  pillar[1]->Damage(&s, &player, &pillar[1]->mPos);
  EXPECT_EQ(pillar[1]->mLit, 1);
  EXPECT_EQ(pillar[1]->GetHitCount(), 0);
  // Still the full 600 of level 2, because the station lit inside Damage and no frame has run
  // since.
  EXPECT_EQ(pillar[1]->GetLitTime(), 600.0f);
  EXPECT_EQ(Sounds(), std::vector<int>{98});
}

TEST_F(CStageSetVurazedTest, ALitStationDrainsFasterWhereThePlayerStandsInTheLight) {
  Build();
  Light(0);
  Light(1);
  // Lighting station 1 took a frame that already drained station 0, so the drain is measured from
  // here and not from 720.
  const float start0 = pillar[0]->GetLitTime();
  const float start1 = pillar[1]->GetLitTime();
  PlayerAt(0);  // on a lit station
  rig.Frames(10);
  // With the player on a lit station each lit station loses 1.0 a frame, the one he is not
  // standing on as well.
  EXPECT_FLOAT_EQ(start0 - pillar[0]->GetLitTime(), 10.0f);
  EXPECT_FLOAT_EQ(start1 - pillar[1]->GetLitTime(), 10.0f);
  PlayerAt(3);  // on a dark station
  rig.Frames(10);
  // On a dark station the rate is 0.9, so the total is 10 + 9 = 19; ten frames in the open bring
  // it to 28. The tolerance allows for rounding in the repeated subtraction.
  EXPECT_NEAR(start0 - pillar[0]->GetLitTime(), 19.0f, 1e-3f);
  PlayerAt(-1);  // nowhere near one
  rig.Frames(10);
  EXPECT_NEAR(start0 - pillar[0]->GetLitTime(), 28.0f, 1e-3f);
}

TEST_F(CStageSetVurazedTest, ItShakesHarderAsTheTimeRunsOutAndGoesOutAtTheEnd) {
  Build(879.0f);  // 480 frames
  // Standing on the lit station makes the drain a whole 1.0 a frame, which the limits checked
  // below rely on.
  PlayerAt(0);
  Light(0);
  lights[0]->calls.clear();
  Sounds();
  std::vector<std::pair<float, float>> seen;  // (time left, amplitude) at each change
  // No amplitude is negative, so the first frame is recorded as a change and gives the leading 0
  // in the list.
  float last = -1.0f;
  while (pillar[0]->mLit != 0) {
    rig.Frame();
    // A shake that is off counts as 0, whatever amplitude it still holds.
    const float amp = pillar[0]->GetShakeX().mode == VURAZED_SHAKE_OFF ? 0.0f : pillar[0]->GetShakeX().amplitude;
    if (amp != last) seen.emplace_back(pillar[0]->GetLitTime(), amp);
    last = amp;
  }
  const std::vector<float> amps = {0.0f, 3.0f, 6.0f, 9.0f, 12.0f, 18.0f, 0.0f};
  // Must stop the test on a mismatch, since the loops below index by the expected count.
  ASSERT_EQ(seen.size(), amps.size());
  const float limits[5] = {300.0f, 240.0f, 180.0f, 120.0f, 60.0f};
  for (size_t i = 0; i < amps.size(); ++i) EXPECT_EQ(seen[i].second, amps[i]) << i;
  for (int i = 0; i < 5; ++i) {
    EXPECT_LE(seen[static_cast<size_t>(i) + 1].first, limits[i]);
    // At 1.0 a frame the change has to fall on the first frame at or under its limit, for example
    // above 299 and at most 300 for amplitude 3.
    EXPECT_GT(seen[static_cast<size_t>(i) + 1].first, limits[i] - 1.0f);
  }
  EXPECT_EQ(lights[0]->calls, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(Sounds(), std::vector<int>{119}) << "time up, without the dark sound";
  EXPECT_EQ(pillar[0]->GetHitCount(), 0);
}

TEST_F(CStageSetVurazedTest, OnlyAFlaggedEnemyShellPutsALitStationOutAndNotWhileTheCentreIsLit) {
  Build();
  Light(4);
  Sounds();
  Strike(4, &player);
  EXPECT_EQ(pillar[4]->mLit, 1) << "a player blow on a lit station does nothing";
  EXPECT_EQ(Sounds(), std::vector<int>{});
  Strike(4, &shell, 0);
  EXPECT_EQ(pillar[4]->mLit, 1) << "an unflagged record";
  // The centre is lit by hand here, with no boss and without the other stations.
  pillar[6]->mLit = 1;
  Strike(4, &shell, 1);
  EXPECT_EQ(pillar[4]->mLit, 1) << "the centre is lit";
  pillar[6]->mLit = 0;
  Strike(4, &shell, 1);
  EXPECT_EQ(pillar[4]->mLit, 0);
  // Being put out by a blow plays 99; running out of time plays 119 instead.
  EXPECT_EQ(Sounds(), std::vector<int>{99});
  EXPECT_EQ(lights[4]->calls.back(), (std::pair<int, int>{2, 0}));
}

TEST_F(CStageSetVurazedTest, AllSixLitLightTheCentreAndNothingDrainsUntilItGoesOut) {
  Build();
  Attach();
  boss->SetLitCounts(0, 0);
  // At difficulty 0 a station needs only one blow even with a boss, so the six are lit in six
  // frames and none runs out meanwhile.
  for (int n = 0; n < 6; ++n) Light(n);
  rig.Frame();
  EXPECT_EQ(pillar[6]->mLit, 1);
  rig.Frame();
  // Read only after the frame following the centre's lighting, when the stations have reached the
  // step in which their time stands still.
  const float held = pillar[0]->GetLitTime();
  rig.Frames(20);
  EXPECT_EQ(pillar[0]->GetLitTime(), held) << "every station lit: no draining";
  EXPECT_EQ(pillar[0]->GetStep(), 2);

  Sounds();
  pillar[6]->mLit = 0;  // the boss puts the centre out
  // One frame puts out all six, and a single 119 is heard rather than one for each station.
  rig.Frame();
  for (int n = 0; n < 6; ++n) EXPECT_EQ(pillar[n]->mLit, 0) << n;
  EXPECT_EQ(Sounds(), std::vector<int>{119}) << "the centre's sound only";
}

TEST_F(CStageSetVurazedTest, ARiseInTheBossesLitCountRestartsTheLitTime) {
  Build();
  Attach();
  Light(0);
  rig.Frames(30);
  // 31 frames at 0.9 leave about 692, well below the full time, so the restart below cannot be
  // mistaken for a small drain.
  EXPECT_LT(pillar[0]->GetLitTime(), 720.0f - 20.0f);
  boss->SetLitCounts(2, 1);
  rig.Frame();
  // The restart comes before that frame's own drain, hence 720 - 0.9 and not 720.
  EXPECT_FLOAT_EQ(pillar[0]->GetLitTime(), 720.0f - 0.9f);
}

TEST_F(CStageSetVurazedTest, TheBossLinkIsDroppedOnceTheBossIsGone) {
  Build(470.0f);
  Attach();
  EXPECT_EQ(pillar[0]->AttachedBoss(), boss);
  boss->RequestKill();
  EXPECT_EQ(pillar[0]->AttachedBoss(), nullptr) << "kill requested";
  // Asking for the boss also clears the stored link once a kill has been requested.
  EXPECT_TRUE(pillar[0]->mBoss.IsEmpty());
  Strike(1, &player);
  // At level 2 a boss would demand five blows, so lighting at the first shows that station 1 has
  // let go of it too.
  EXPECT_EQ(pillar[1]->mLit, 1) << "without a boss one blow lights";
  boss->End();
  boss = nullptr;
}

// The boss's list frees it before the stations run again: each lets go of it unread.
TEST_F(CStageSetVurazedTest, ABossFreedBeforeTheStationsLookAgainIsLetGo) {
  Build(470.0f);
  Attach();
  // A reference of the test's own, used to see that the boss is really gone; holding it does not
  // keep the boss alive.
  const TWorkRef<CEm031> held = boss;
  boss->End();
  boss = nullptr;
  ASSERT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  // Nothing asks for the boss here: the stations' own frame has to notice the freed work and empty
  // the link.
  rig.Frame();
  for (CStageSetVurazed* p : pillar) EXPECT_TRUE(p->mBoss.IsEmpty());
  Strike(1, &player);
  EXPECT_EQ(pillar[1]->mLit, 1) << "without a boss one blow lights";
}

TEST_F(CStageSetVurazedTest, ATypeOutsideTheSevenStationsIsRefusedAndReported) {
  AssertRecorder asserts;
  // The read itself succeeds: a refused block makes no set and leaves a report, and the next block
  // is still read. The two types lie just outside the range 0 to 6.
  ASSERT_TRUE(rig.Read("# GAME # SET 7 VURAZED model 10 model2 11 type 7 # SET 8 VURAZED model 10 model2 11 type -1 #",
                       rigs::SetModelPackage(rigs::PillarArenaModels())));
  EXPECT_EQ(StageSetRig::Sets().size(), 0u);
  size_t typeErrors = 0;
  for (const AssertReport& r : asserts.reports) typeErrors += r.message == "type error." ? 1 : 0;
  EXPECT_EQ(typeErrors, 2u);
  asserts.Clear();
  ASSERT_TRUE(rig.Read("# GAME # SET 1 VURAZED model 10 type 1 #", rigs::SetModelPackage(rigs::PillarArenaModels())));
  EXPECT_EQ(StageSetRig::Sets().size(), 0u) << "a moving station without its second model";
  EXPECT_TRUE(asserts.Saw("pMod1 != NULL"));
  asserts.Clear();
  ASSERT_TRUE(rig.Read("# GAME # SET 6 VURAZED model 13 type 6 #", rigs::SetModelPackage(rigs::PillarArenaModels())));
  EXPECT_EQ(StageSetRig::Sets().size(), 0u) << "a centre without its model";
  EXPECT_TRUE(asserts.Saw("pMod != NULL"));
}

TEST_F(CStageSetVurazedTest, AStationWithoutItsLightStillLightsCountsDownAndGoesOut) {
  Build(879.0f);
  // Destroying the recording set takes number 15 out of the list, so the station finds no light to
  // switch.
  lights[5].reset();  // no LIGHT set 15
  Strike(5, &player);
  EXPECT_EQ(pillar[5]->mLit, 1);
  EXPECT_EQ(Sounds(), std::vector<int>{98});
  EXPECT_GT(pillar[5]->GetLitTime(), 470.0f) << "its lit time runs as any other";
  // One frame has left 479.1, and at 0.9 a frame that lasts 533 more; 480 frames would take only
  // 432 and leave it lit.
  rig.Frames(540);
  EXPECT_EQ(pillar[5]->mLit, 0);
  EXPECT_EQ(Sounds(), std::vector<int>{119});
}

}  // namespace
