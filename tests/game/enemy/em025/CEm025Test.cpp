// The chained boss: creation and set-up from the loader's package, its frame, decisions, damage,
// death, and its fireball, rocks and fragments.
#include "game/enemy/em025/CEm025.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em025/CEm025Shl00.h"
#include "game/enemy/em025/CEm025Shl01.h"
#include "game/enemy/em025/CEm025Shl02.h"
#include "game/event/CEventMission.h"
#include "game/item/CItem.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em025Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

using rigs::Em025Spec;

// Make both installs the package under this load group and asks for it back by the same number, so
// the two uses must agree.
constexpr int kGroup = 16;

// The status is zeroed first, so fields not set here reach the damage code as 0. The tests below
// all leave kind at its default and vary only the hit type and the damage.
SAttackStatus Blow(uint8_t hitType, float damage, uint8_t kind = 0) {
  SAttackStatus s{};
  s.attackClass = kind;
  s.hitType = hitType;
  s.damage = damage;
  s.sparkDirection = 0;
  return s;
}

// A work that has asked to be removed can still be linked in its list, so the walk skips those
// marked gone and counts only the living ones.
int CountWorks(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) n += w->IsGone() ? 0 : 1;
  return n;
}

// Filters the shared shell list by dynamic type, because fireballs, rocks and fragments are told
// apart only by their class there. Works marked gone are left out, so a fireball that has just
// split does not show up.
template <class T>
std::vector<T*> Shells() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(EM025_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* s = dynamic_cast<T*>(w); s != nullptr && !w->IsGone()) out.push_back(s);
  }
  return out;
}

// Kinds come back in list order. The fireball test relies on this: it takes the last entry as the
// item its own hit has just dropped.
std::vector<int> ItemKinds() {
  std::vector<int> kinds;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* item = dynamic_cast<CItem*>(w); item != nullptr && !w->IsGone()) kinds.push_back(item->mEntry.kind);
  }
  return kinds;
}

// Builds a room with a floor and a boss made from a package, then lets each test drive single
// works by hand. The members are destroyed in reverse order, so groups goes before the room it
// points to. TearDown ends the works before any member is destroyed.
struct Em025Test : ::testing::Test {
  void SetUp() override {
    // A floor grid over the arena: the fragments' bounds.
    formats::GridSpec grid;
    // Four cells of 10000 from -20000 reach +20000 on each axis, so the grid spans exactly the
    // floor quad added to it.
    grid.min[0] = grid.min[1] = grid.min[2] = -20000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 10000;
    grid.count[0] = grid.count[1] = grid.count[2] = 4;
    for (const formats::PolySpec& poly : formats::FloorQuad(-20000, -20000, 20000, 20000, 0.0f)) grid.polygons.push_back(poly);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
    // System data is global and some tests change it, so every test starts from difficulty 1,
    // where player damage has factor 1.0, and with the one-hit flag off.
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    // Each pair is an effect's kind and number, the same two values the tests look for in
    // Effects(). Tests that run further attacks register their additional pairs themselves.
    world.RegisterEffects({{2, 21}, {2, 23}, {3, 6}, {3, 126}, {3, 128}, {3, 127}, {3, 237}, {3, 89}, {3, 117}, {3, 48}, {3, 171}});
    // Straight in front of the boss, 1250 from its place at z 3250, so no turn is due when it
    // first thinks.
    PlacePlayer(2500.0f, 0.0f, 2000.0f);
  }
  void TearDown() override { rigs::EffectEnv::EndAllWorks(); }

  void PlacePlayer(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }

  // Created from the package the loader holds and set up (its first frame); null when refused.
  CEm025* Make(const Em025Spec& spec = {}, uint16_t deathWord = 0) {
    // Assigning the new object alone would build it while the old one was still installed, so the
    // old one is destroyed first. A second Make in a test therefore also takes away the package of
    // the boss made before.
    groups.reset();  // one installation at a time
    groups = std::make_unique<rigs::LoadedEnemyGroups>(
        std::vector<std::pair<int, std::vector<uint8_t>>>{{kGroup, rigs::Em025Items(spec)}}, &room);
    if (!groups->Ready()) return nullptr;
    SEnemyCreateData record = rigs::EnemyRecord(EM025_ENEMY_ID, 100.0f, 0.0f, 100.0f);
    // The death tests choose how the boss leaves through this field: 0 stays for the event, 1
    // plays the death motion and fades, and 2 fades without that motion.
    record.AppearType = deathWord;
    auto* boss = static_cast<CEm025*>(CEm025::Create(&record, groups->Package(kGroup)));
    if (boss != nullptr) {
      // Set-up happens in the first Move, so its reports are caught by this inner recorder and
      // copied out before it goes out of scope. Reports made during Create go to a recorder held
      // by the test, if there is one.
      AssertRecorder recorder;
      boss->Move();
      setupReports = recorder.reports;
    }
    return boss;
  }
  // Advances this one work and nothing else: no collision pass runs and no other work moves, so
  // hits in these tests are delivered by direct calls. A work that removes itself here is only
  // marked gone, and the tests can still read it afterwards.
  static void Step(CWork* w, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      w->Move();
      w->PostMove();
    }
  }
  // Killed as the game kills it: a blow through its damage entry that takes the body and every part
  // to nothing.
  static void Kill(CEm025* boss) {
    // ApplyDamage reaches the hit points even with all armour in place, unlike OnPartHit, so a
    // freshly made boss can be killed without stripping it first.
    const SAttackStatus lethal = Blow(0, 2.0f * EM025_HP_MAX);
    boss->ApplyDamage(&lethal, nullptr);
    // A fatal assertion returns only from this helper; the calling test carries on after it.
    ASSERT_NE(boss->mDead, 0) << "the blow was lethal";
  }
  // Every armour piece of every set broken.
  static void Strip(CEm025* boss) {
    // Only the counters are set: 4 pieces for each side of the body and 13 for each part are the
    // full sets. The armour models keep showing their pieces, so a test that looks at visibility
    // has to hide them itself.
    boss->mArmorBroken[EM025_ARMOR_LEFT] = boss->mArmorBroken[EM025_ARMOR_RIGHT] = 4;
    for (int k = 0; k < 3; ++k) boss->mArmorBroken[EM025_ARMOR_PART + k] = 13;
  }
  // A point on the body's left (x < 0 in the body's frame: the world's +x side, the body turned half round).
  static FVECTOR LeftOfBody() { return FVECTOR{2600.0f, 100.0f, 3250.0f, 1.0f}; }

  rigs::EnemyWorld world;
  rigs::Room room;
  std::unique_ptr<rigs::LoadedEnemyGroups> groups;
  // Make fills this only when Create succeeded, so after a refused create it still holds the
  // reports of an earlier set-up.
  std::vector<AssertReport> setupReports;  // what the last set-up reported
};

// ---- Creation and set-up ----

TEST_F(Em025Test, SetsItselfUpAtTheArenaCentreWhateverTheRecord) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  EXPECT_FLOAT_EQ(boss->mPos.x, 2500.0f);
  EXPECT_FLOAT_EQ(boss->mPos.y, 0.0f);
  EXPECT_FLOAT_EQ(boss->mPos.z, 3250.0f);
  // The total is the body's 2400 plus the three parts' 1650, 1600 and 1550, which makes 7200.
  // Other tests use these shares one by one.
  float hp = 0.0f;
  boss->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, 7200.0f);
  boss->GetHpMax(&hp);
  EXPECT_FLOAT_EQ(hp, 7200.0f);
  // Joint 40 lies beyond the body's joint array, which takes 40 bones at most (indices 0 to 39),
  // so the lookup must answer null and not read past the end.
  EXPECT_NE(boss->GetJointWork(23), nullptr);
  EXPECT_EQ(boss->GetJointWork(40), nullptr);
  EXPECT_EQ(boss->mGauge.Get(), nullptr) << "no gauge without its loaded record";
  EXPECT_FLOAT_EQ(boss->mRegrowTimer, 4000.0f) << "level index 0";
  // The think draws between these two actions at random in phase 0, so either one is correct here.
  EXPECT_TRUE(boss->CWork::mStep[1] == EM025_ACT_IDLE || boss->CWork::mStep[1] == EM025_ACT_RATTLE)
      << "the player stands in front: no turn";
  // The player's link to the boss lives until the boss goes.
  ASSERT_EQ(room.player->mpChainedBoss, boss);
  EXPECT_EQ(room.player->mpChainedBoss->IsPartAlive(1), 1);
  FVECTOR point{};
  EXPECT_TRUE(room.player->mpChainedBoss->GetPartPoint(2, &point));
  // The link must be cleared by the request itself. No frame runs between this call and the check,
  // so the player can't look through a pointer to a boss that is leaving.
  boss->RequestKill();
  EXPECT_EQ(room.player->mpChainedBoss, nullptr);
}

TEST_F(Em025Test, EveryChainHangsFromItsWallAnchorFromTheSettlingOn) {
  // Chain 0 hangs on the middle line behind the boss. The other four form mirrored pairs about x
  // 2500: chains 1 and 2 lie 700 to each side, chains 3 and 4 lie 500.
  const FVECTOR anchors[5] = {{2500.0f, 1035.0f, 3420.0f, 1.0f}, {3200.0f, 900.0f, 2900.0f, 1.0f},
                              {1800.0f, 900.0f, 2900.0f, 1.0f}, {3000.0f, 900.0f, 3250.0f, 1.0f},
                              {2000.0f, 900.0f, 3250.0f, 1.0f}};
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // Right after the set-up's settling, and after frames of whatever the boss chooses to do.
  for (int frames : {0, 30}) {
    // On the first pass this runs no frame at all, so the checks see the chains exactly as set-up
    // settled them.
    Step(boss, frames);
    for (int k = 0; k < 5; ++k) {
      const CClothSim1D& chain = boss->mChain[k];
      // The chains differ in how many of their points are in use and the number changes during the
      // fight, so the anchored end is found from the active count and not at a fixed index.
      const int last = boss->mChainActive[k] - 1;
      const FVECTOR& end = chain.GetPos(last);
      EXPECT_NEAR(end.x, anchors[k].x, 0.01f) << "chain " << k << " after " << frames;
      EXPECT_NEAR(end.y, anchors[k].y, 0.01f) << "chain " << k << " after " << frames;
      EXPECT_NEAR(end.z, anchors[k].z, 0.01f) << "chain " << k << " after " << frames;
      EXPECT_EQ(chain.mpPoints[last].pinned, 1) << "chain " << k;
      // The settled links run up to the wall: the point before the anchor hangs within reach of it.
      EXPECT_LT(Vu0Distance(&chain.GetPos(last - 1), &end), 2.0f * 150.0f) << "chain " << k << " after " << frames;
    }
  }
}

TEST_F(Em025Test, RefusesSkeletonsLargerThanTheirArraysOrTheSlots) {
  // The first two cases exceed one array: 41 bones where the body holds 40, and 61 in a part. The
  // third stays within both, with 40 and 58, so it gets past the boss's own checks and fails on
  // the shared joint slots; that is why its report comes from another file.
  struct Case {
    const char* name;
    int body, part, anchor;
    const char* file;
  } cases[] = {
      {"a 41-bone body", 41, 6, 4, "game/CEm025"},
      {"a part over its array", 24, 61, 4, "game/CEm025"},
      {"408 bones in all", 40, 58, 20, "high/CWorkPull"},
  };
  for (const Case& c : cases) {
    Em025Spec spec;
    spec.bodyJoints = c.body;
    spec.partJoints[0] = spec.partJoints[1] = spec.partJoints[2] = c.part;
    spec.anchorJoints = c.anchor;
    // The count before and after shows that a refusal leaves no half-built enemy in the work list.
    const int before = rigs::EnemyWorld::EnemyWorks();
    AssertRecorder recorder;
    EXPECT_EQ(Make(spec), nullptr) << c.name;
    EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), before) << c.name << ": nothing linked";
    bool reported = false;
    for (const AssertReport& r : recorder.reports) reported = reported || r.file == c.file;
    EXPECT_TRUE(reported) << c.name;
  }
}

TEST_F(Em025Test, ADamagedPackageIsRefusedAndTheBossRemovesItself) {
  // The omit value is the index of the package item left out, and -1 leaves out none. Damage is
  // found at two points: a missing body model stops Create, while the other faults pass it and are
  // found in the first frame, where the boss reports them and asks for its own removal.
  struct Case {
    const char* name;
    int omit;
    bool shortKeys;
  } cases[] = {{"no body model", 1, false}, {"no key curve", 24, false}, {"no collision list", 29, false},
               {"no chain shapes", 32, false}, {"one key channel", -1, true}};
  for (const Case& c : cases) {
    Em025Spec spec;
    spec.omit = c.omit;
    spec.shortKeys = c.shortKeys;
    AssertRecorder recorder;
    CEm025* boss = Make(spec);
    if (boss == nullptr) {
      EXPECT_EQ(c.omit, 1) << c.name << ": only a missing model stops the create";
      continue;
    }
    EXPECT_TRUE(boss->IsGone()) << c.name;
    bool reported = false;
    // Make's own recorder caught the set-up reports, so they are read from setupReports; the
    // recorder above sees only what Create reported.
    for (const AssertReport& r : setupReports) reported = reported || r.file == "game/CEm025";
    EXPECT_TRUE(reported) << c.name;
  }
}

// ---- Frame ----

TEST_F(Em025Test, KeepsThePlayerInsideTheArenaDepth) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // Each pair is the player's z before and after one boss frame. The depth is clamped to 1400 to
  // 3000: 1000 is pushed up, 3500 is pulled back and 2000 stays. The boss's frame does this, so
  // stepping the boss alone is enough.
  const float cases[][2] = {{1000.0f, 1400.0f}, {3500.0f, 3000.0f}, {2000.0f, 2000.0f}};
  for (const auto& c : cases) {
    PlacePlayer(2500.0f, 0.0f, c[0]);
    Step(boss);
    EXPECT_FLOAT_EQ(room.player->mPos.z, c[1]) << c[0];
  }
}

TEST_F(Em025Test, HitStopHoldsTheTablesButNotTheCounters) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  Step(boss, 3);
  const float frame = boss->mBodyTbl.GetFrame();
  // With the stop active, one frame must leave the motion table where it was and still raise the
  // damage window from 0 by its rate of 0.6. Once the stop is back at 0, the table moves on.
  boss->mHitStop = 5.0f;
  boss->mDamageWindow = 0.0f;
  Step(boss);
  EXPECT_FLOAT_EQ(boss->mBodyTbl.GetFrame(), frame);
  EXPECT_FLOAT_EQ(boss->mDamageWindow, 0.6f) << "window rate of row 0";
  boss->mHitStop = 0.0f;
  Step(boss);
  EXPECT_GT(boss->mBodyTbl.GetFrame(), frame);
}

TEST_F(Em025Test, APartReactionTableRepeatedPlaysTable28) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The table asked for is compared with the one last played, and what is stored is the one really
  // played. The second 25 equals the last and becomes 28; 26 then differs from 28 and plays as
  // itself; the next 26 repeats and becomes 28 again.
  const int tables[] = {25, 25, 26, 26, 13};
  const int played[] = {25, 28, 26, 28, 13};
  for (int i = 0; i < 5; ++i) {
    // Putting the state back to 0 makes each request start afresh, so only the last table played
    // carries over between rounds.
    boss->mPartMotionState[1] = 0;
    boss->mPartMotionTable[1] = tables[i];
    boss->mPartMotionRequest[1] = 1;
    Step(boss);
    EXPECT_EQ(boss->mPartMotionLast[1], played[i]) << i;
  }
}

// ---- Decisions ----

TEST_F(Em025Test, AForcedRegrowthWithAllArmourIntactIsCancelled) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // A forced regrowth whose timer has already run out would start at once, but with no piece
  // missing there is nothing to regrow. The think must then clear the flag and reload the timer to
  // 4000, or the request would stay due.
  boss->mRegrowForced = 1;
  boss->mRegrowTimer = -3.0f;
  boss->Think(255);
  EXPECT_NE(boss->CWork::mStep[1], EM025_ACT_REGROW);
  EXPECT_EQ(boss->mRegrowForced, 0);
  EXPECT_FLOAT_EQ(boss->mRegrowTimer, 4000.0f);
  // With a part's armour gone the regrowth runs.
  boss->mArmorBroken[EM025_ARMOR_PART + 1] = 13;
  boss->mRegrowForced = 1;
  boss->Think(255);
  EXPECT_EQ(boss->CWork::mStep[1], EM025_ACT_REGROW);
}

TEST_F(Em025Test, Phase0AtLevel0RattlesHalfTheTimeUnlessATurnIsDue) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The fixed seed makes the counts repeatable. An even draw gives about 100 rattles in 200
  // thinks; the accepted range of 71 to 129 is some four standard deviations wide on each side.
  rigs::EnemyWorld::Seed(7);
  int rattles = 0;
  for (int i = 0; i < 200; ++i) {
    boss->Think(255);
    rattles += boss->CWork::mStep[1] == EM025_ACT_RATTLE ? 1 : 0;
  }
  EXPECT_GT(rattles, 70);
  EXPECT_LT(rattles, 130);
  // The player far to the body's side: a turn, every time.
  PlacePlayer(500.0f, 0.0f, 2500.0f);
  // From the body at (2500, 3250) facing -z, the player is now 2000 to the side and 750 ahead,
  // about 69 degrees off. The turn takes precedence over the random choice, so every single think
  // must pick it.
  for (int i = 0; i < 20; ++i) {
    boss->Think(255);
    ASSERT_EQ(boss->CWork::mStep[1], EM025_ACT_TURN);
  }
}

TEST_F(Em025Test, SectorsByDistanceAndSideWithTheRowOneFrameLate) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The body faces -z: its left is +x.
  struct Case {
    float x, z;
    int sector;
  } cases[] = {
      {2500, 3250 - 899, 2}, {2500, 3250 - 900, 5}, {2500, 3250 - 1199, 5}, {2500, 3250 - 1200, 6},
      {2500, 3250 - 1399, 6}, {2500, 3250 - 1400, 7}, {3000, 2750, 0}, {2000, 2750, 1}, {3300, 2450, 3},
  };
  // Straight ahead, each limit belongs to the farther band: 899 is still sector 2, while 900 is 5,
  // 1200 is 6 and 1400 is 7. Off the axis the side decides: (3000, 2750) is 707 away on the left
  // and gives 0, its mirror image gives 1, and (3300, 2450) is 1131 away on the left and gives 3.
  for (const Case& c : cases) {
    PlacePlayer(c.x, 0.0f, c.z);
    EXPECT_EQ(boss->GetSector(), c.sector) << c.x << ", " << c.z;
  }
  // Maps a sector to its attack row. GetSector stores the row of the sector found by the call
  // before it, so after moving from distance 1400 (sector 7) to 100 (sector 2), the next call
  // still gives row 5 and only the one after gives row 1.
  static constexpr int kRow[8] = {3, 2, 1, 3, 2, 1, 4, 5};
  PlacePlayer(2500.0f, 0.0f, 3250.0f - 1400.0f);
  boss->GetSector();
  PlacePlayer(2500.0f, 0.0f, 3250.0f - 100.0f);
  boss->GetSector();
  EXPECT_EQ(boss->mSectorRow, kRow[7]) << "the row of the frame before";
  boss->GetSector();
  EXPECT_EQ(boss->mSectorRow, kRow[2]);
}

TEST_F(Em025Test, SectorRow1AtLevel0Phase0CombosOnItsLastTenPercent) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  rigs::EnemyWorld::Seed(11);
  int combos = 0;
  const int trials = 400;
  for (int i = 0; i < trials; ++i) {
    boss->Think(255);
    // Set after the think, which may start an attack of its own, so that SelectAttack always
    // begins with no combo running and in row 1.
    boss->mComboActive = 0;
    boss->mSectorRow = 1;
    boss->SelectAttack();
    if (boss->mComboActive == 0) continue;
    ++combos;
    ASSERT_EQ(boss->mComboRow, 7);
    // Two attacks of part position 2, then the combo ends in the think.
    EXPECT_EQ(boss->mAttackPosition, 2);
    // The combo spans several selections. The second call takes its second attack, again for part
    // 2, and leaves the combo active. The third finds no further entry, clears the flag and falls
    // back into the think, so an idle or rattle action is expected.
    boss->SelectAttack();
    EXPECT_EQ(boss->mAttackPosition, 2);
    EXPECT_EQ(boss->mComboActive, 1);
    boss->SelectAttack();
    EXPECT_EQ(boss->mComboActive, 0);
    const int next = boss->CWork::mStep[1];
    EXPECT_TRUE(next == EM025_ACT_IDLE || next == EM025_ACT_RATTLE) << "back in the think: " << next;
  }
  // A tenth of 400 trials is 40 combos; 21 to 59 are accepted, about three standard deviations to
  // each side.
  EXPECT_GT(combos, trials * 5 / 100);
  EXPECT_LT(combos, trials * 15 / 100);
  // Phase 1 at level index 0 has no combo entries.
  boss->mPhase = 1;
  for (int i = 0; i < 200; ++i) {
    boss->Think(255);
    boss->mComboActive = 0;
    // Runs through rows 1 to 5 in turn, which are all the rows the sector table can give.
    boss->mSectorRow = 1 + i % 5;
    boss->SelectAttack();
    ASSERT_EQ(boss->mComboActive, 0);
  }
}

TEST_F(Em025Test, APartAttackPassesToTheNextLivingPartAndGivesUpAfterThree) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // Codes 6, 7 and 8 stand for parts 0, 1 and 2. A dead part passes the attack on in a circle:
  // code 8 with parts 1 and 2 dead wraps from part 2 to part 0. After three dead parts the search
  // stops and the boss thinks again, so it can't loop for ever.
  struct Case {
    const char* name;
    uint8_t alive[3];
    int code;
    int position;  // -1: back to the think
  } cases[] = {
      {"its own part", {1, 1, 1}, 7, 1},
      {"6 passes to 7", {0, 1, 1}, 6, 1},
      {"8 passes to 6", {1, 0, 0}, 8, 0},
      {"none lives", {0, 0, 0}, 6, -1},
  };
  for (const Case& c : cases) {
    boss->Think(255);
    std::copy(std::begin(c.alive), std::end(c.alive), boss->mPartAlive);
    // Cleared so that a position left by the previous case can't pass for the result of this one.
    boss->mAttackPosition = -1;
    boss->StartAttackCode(c.code);
    const int action = boss->CWork::mStep[1];
    if (c.position < 0) {
      EXPECT_TRUE(action == EM025_ACT_IDLE || action == EM025_ACT_RATTLE) << c.name << ": " << action;
    } else {
      EXPECT_EQ(boss->mAttackPosition, c.position) << c.name;
    }
  }
}

// ---- Damage ----

TEST_F(Em025Test, ArmourBreaksPieceByPieceBeforePartHitsDamageTheBody) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  const SAttackStatus blow = Blow(0, 100.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  for (int i = 0; i < 13; ++i) {
    // This flag lets only one damaging part hit through per frame. No frame runs between these
    // calls, so the test clears it by hand to make each blow count as a new frame's.
    boss->mPartHitThisFrame = 0;
    boss->OnPartHit(&blow, room.player.get(), &at, 0);
  }
  EXPECT_EQ(boss->mArmorBroken[EM025_ARMOR_PART], 13);
  EXPECT_FLOAT_EQ(boss->mBodyHp, 2400.0f) << "armour takes the blows";
  boss->mPartHitThisFrame = 0;
  boss->OnPartHit(&blow, room.player.get(), &at, 0);
  // In phase 0 a hit on a bare part is charged to the body and not to the part. The fourteenth
  // blow therefore takes 100 x 1.1 = 110 from 2400 and leaves 2290, while the total falls to 2290
  // + 4800 = 7090.
  EXPECT_FLOAT_EQ(boss->mBodyHp, 2400.0f - 110.0f) << "100 x the type-0 rate 110 %";
  EXPECT_FLOAT_EQ(boss->mHp, boss->mBodyHp + 1650.0f + 1600.0f + 1550.0f);
  // A second damaging part hit in the same frame is ignored.
  boss->mArmorBroken[EM025_ARMOR_PART + 1] = 13;
  const float once = boss->mBodyHp;
  // The flag is still set from the hit above and part 1 has just been stripped, so the flag is the
  // only thing left that can stop this blow.
  boss->OnPartHit(&blow, room.player.get(), &at, 1);
  EXPECT_FLOAT_EQ(boss->mBodyHp, once);
}

TEST_F(Em025Test, AType1HitOnArmourSparksWithoutDamage) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The damage is set high so that any leak through the intact armour would show clearly in the
  // body's hit points.
  const SAttackStatus blow = Blow(1, 500.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  boss->OnPartHit(&blow, room.player.get(), &at, 2);
  EXPECT_FLOAT_EQ(boss->mBodyHp, 2400.0f);
  bool spark = false;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) spark = spark || (e.kind == 3 && e.no == 6);
  EXPECT_TRUE(spark);
}

// A damaging type-1 hit leaves its mark at the hit, its Z axis along the blow from the attacker.
TEST_F(Em025Test, AType1HitMarkFacesFromTheAttackerToTheHit) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  Strip(boss);
  PlacePlayer(2500.0f, 0.0f, 2000.0f);
  const SAttackStatus blow = Blow(1, 500.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  boss->OnPartHit(&blow, room.player.get(), &at, 0);
  ASSERT_LT(boss->mBodyHp, 2400.0f) << "the hit dealt damage";
  const CEffectBase* mark = nullptr;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
    if (e.kind == 3 && e.no == 127) mark = e.work;
  }
  ASSERT_NE(mark, nullptr);
  // From the player to the hit the offset is (0, 100, 1000), about 1005 long, so the Z axis should
  // be close to (0, 0.0995, 0.995). Rows 0 and 2 of the matrix hold the X and Z axes and row 3 the
  // position.
  const float len = std::sqrt(100.0f * 100.0f + 1000.0f * 1000.0f);
  EXPECT_NEAR(mark->mMatrix[2][0], 0.0f, 1e-5f);
  EXPECT_NEAR(mark->mMatrix[2][1], 100.0f / len, 1e-5f);
  EXPECT_NEAR(mark->mMatrix[2][2], 1000.0f / len, 1e-5f);
  EXPECT_NEAR(mark->mMatrix[0][1], 0.0f, 1e-5f) << "the X axis stays level under the hint (0, 1, 0)";
  EXPECT_FLOAT_EQ(mark->mMatrix[3][0], 2500.0f);
  EXPECT_FLOAT_EQ(mark->mMatrix[3][1], 100.0f);
  EXPECT_FLOAT_EQ(mark->mMatrix[3][2], 3000.0f);
}

TEST_F(Em025Test, APhase1BodyHitOnABareSideTakesATenthFromEveryLivingPart) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The state is set directly to what a spent body leaves behind: phase 1 with no body hit points.
  // From then on the damage goes to the parts.
  boss->mPhase = 1;
  boss->mBodyHp = 0.0f;
  boss->mArmorBroken[EM025_ARMOR_LEFT] = 4;
  boss->mPartAlive[2] = 0;
  const SAttackStatus blow = Blow(0, 100.0f);
  const FVECTOR left = LeftOfBody();
  boss->OnPartHit(&blow, room.player.get(), &left, 3);
  // Part index 3 means the body, and the contact point decides which side's armour counts. The
  // blow is worth 110 after the type-0 rate, so each living part loses 11: part 0 falls to 1639
  // and part 1 to 1589.
  const float tenth = 0.1f * 100.0f * 1.1f;
  EXPECT_NEAR(boss->mPartHp[0], 1650.0f - tenth, 1e-3f);
  EXPECT_NEAR(boss->mPartHp[1], 1600.0f - tenth, 1e-3f);
  EXPECT_FLOAT_EQ(boss->mPartHp[2], 1550.0f) << "a dead part is spared";
}

TEST_F(Em025Test, PlayerDamageScalesByDifficultyAndPowerUp) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  const SAttackStatus blow = Blow(0, 100.0f);
  // Indexed by difficulty, from 0 to 4. At difficulty 1 CalcDamage returns a plain 100, although
  // the same blow costs the body 110 through OnPartHit: the rate of the hit type is not part of
  // this result.
  const float factors[5] = {2.0f, 1.0f, 0.9f, 0.7f, 0.5f};
  for (int d = 0; d < 5; ++d) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(d));
    EXPECT_FLOAT_EQ(boss->CalcDamage(&blow, room.player.get()), 100.0f * factors[d]) << d;
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  boss->mPowerUp = 1;
  // The power-up multiplies by 0.3 on top of the difficulty factor, which is 1.0 here, so 100
  // becomes 30.
  EXPECT_FLOAT_EQ(boss->CalcDamage(&blow, room.player.get()), 30.0f);
}

TEST_F(Em025Test, TheOneHitFlagKillsOnAnyDamagingHit) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  Strip(boss);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  // One point of damage could not kill by itself. The armour is off because a blow that only
  // breaks a piece deals no damage, and the flag acts only on a damaging hit.
  const SAttackStatus blow = Blow(0, 1.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  boss->OnPartHit(&blow, room.player.get(), &at, 0);
  EXPECT_EQ(boss->mDead, 1);
}

TEST_F(Em025Test, TheThirdDestroyedPartKeepsItsAliveByteAndTheBossDiesInThatHit) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  Strip(boss);
  boss->mPhase = 2;
  boss->mBodyHp = 0.0f;
  // Parts 0 and 1 go first; part 2's blow takes the sum to 0.
  boss->mPartHp[0] = boss->mPartHp[1] = 10.0f;
  // Each blow is worth 110, so one is enough for any of the parts, even this one. The body is
  // already at 0, so the boss's total reaches 0 with the third blow and not before.
  boss->mPartHp[2] = 105.0f;
  const SAttackStatus blow = Blow(0, 100.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    boss->mPartHitThisFrame = 0;
    boss->OnPartHit(&blow, room.player.get(), &at, k);
  }
  EXPECT_EQ(boss->mPartAlive[0], 0);
  EXPECT_EQ(boss->mPartAlive[1], 0);
  // The boss's death takes the place of the last part's own destruction, so one alive byte stays
  // set. Code that looks for a living part after the death relies on finding one.
  EXPECT_EQ(boss->mPartAlive[2], 1) << "the last part keeps its byte";
  EXPECT_EQ(boss->mDead, 1);
}

TEST_F(Em025Test, PhaseZeroEndsInTheChainBreakWhichReleasesChainsOneToFour) {
  Em025Spec spec;
  // Body entry 32 raises its trigger at frame 5 and entry 33 raises trigger 2 at frame 3. The
  // loops below allow ten and six frames for them.
  spec.bodyTriggers[32] = {{5, 0, {0, 1, 0, 0, 0}}};
  spec.bodyTriggers[33] = {{3, 0, {2, 0, 0, 0, 0}}};
  CEm025* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  Strip(boss);
  boss->mBodyHp = 50.0f;
  const SAttackStatus blow = Blow(0, 100.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  // The blow of 110 more than spends the 50 left on the body. The phase changes within the hit,
  // but the chain break is only requested; the next think turns the request into the action.
  boss->OnPartHit(&blow, room.player.get(), &at, 0);
  EXPECT_EQ(boss->mPhase, 1);
  EXPECT_EQ(boss->mReqChainBreak, 1);
  boss->Think(255);
  EXPECT_EQ(boss->CWork::mStep[1], EM025_ACT_CHAIN_BREAK);
  for (int i = 0; i < 10 && boss->CWork::mStep[1] == EM025_ACT_CHAIN_BREAK; ++i) Step(boss);
  ASSERT_EQ(boss->CWork::mStep[1], EM025_ACT_CHAIN_BREAK_RUN);
  // Chain 0 is the one that stays on its wall. The released chains go to 10 active points, more
  // than the 6 to 9 an anchored chain uses during a lunge.
  EXPECT_EQ(boss->mChainAnchored[0], 1);
  for (int k = 1; k < 5; ++k) {
    EXPECT_EQ(boss->mChainAnchored[k], 0) << k;
    EXPECT_EQ(boss->mChainActive[k], 10) << k;
  }
  // The released chain hangs in two pieces: its breaking link is hidden.
  Step(boss);
  CModel* chain = boss->mDraw[EM025_DRAW_CHAIN + 1].GetModel();
  ASSERT_NE(chain, nullptr);
  EXPECT_FALSE(chain->IsPartVisible(5));
  EXPECT_TRUE(chain->IsPartVisible(4));
  // The flash of trigger 2 switches the colour animation on for good.
  for (int i = 0; i < 6 && boss->mColorOn == 0; ++i) Step(boss);
  EXPECT_EQ(boss->mColorOn, 1);
}

TEST_F(Em025Test, StaggerIsRequestedOnlyFromItsActions) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  Strip(boss);
  const SAttackStatus blow = Blow(0, 100.0f);
  const FVECTOR at{2500.0f, 100.0f, 3000.0f, 1.0f};
  // The action is forced into the step directly, so all 39 are covered, including those the boss
  // would rarely choose. The gauge is one point from empty and every hit uses it up, but outside
  // the listed actions no request follows: that stagger is lost and not kept for later.
  for (int action = 0; action <= 38; ++action) {
    const bool allowed = action <= 6 || action == 10 || action == 13 || action == 14 || (action >= 17 && action <= 19);
    boss->CWork::mStep[1] = static_cast<uint8_t>(action);
    boss->mStaggerGauge = 1.0f;
    boss->mReqStagger = 0;
    boss->mPartHitThisFrame = 0;
    // Refilled for each action because 39 blows of 110 would otherwise spend the 2400 by the 22nd
    // and change the phase in the middle of the test.
    boss->mBodyHp = 2400.0f;
    boss->OnPartHit(&blow, room.player.get(), &at, 0);
    EXPECT_EQ(boss->mReqStagger != 0, allowed) << action;
    EXPECT_FLOAT_EQ(boss->mStaggerGauge, 0.0f) << action;
  }
}

TEST_F(Em025Test, ColourWordsFollowTheirCurves) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  // The resting pair is 100 and 150. Curve 1 has both words raised, to 110 and 170, at time 50 and
  // is back at rest at 270; curve 22 shows half that rise at time 40. Number 0 stays at the
  // resting pair.
  struct Case {
    int number;
    float time;  // before the step of 1
    uint32_t wordA, wordB;
  } cases[] = {{1, 49.0f, 110, 170}, {1, 269.0f, 100, 150}, {22, 39.0f, 105, 160}, {0, 10.0f, 100, 150}};
  for (const Case& c : cases) {
    boss->mColorNo = static_cast<uint8_t>(c.number);
    boss->mColorTime = c.time;
    boss->UpdateColorAnim();
    EXPECT_EQ(boss->mColorWordA, c.wordA) << c.number << " at " << c.time;
    EXPECT_EQ(boss->mColorWordB, c.wordB) << c.number << " at " << c.time;
  }
}

TEST_F(Em025Test, ALungeCoversTheDistanceUpToItsLimitWithAnchoredChainsOfSixToNine) {
  Em025Spec spec = rigs::Em025FightSpec();
  spec.motionFrames = 40.0f;
  // The step out ends with the 17th frame of motion 47, the return at frame 30.
  spec.bodyTriggers[47] = {{16, 0, {1, 0, 0, 0, 0}}, {30, 0, {1, 0, 0, 0, 0}}};
  CEm025* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  // The distance covered is not simply cut at a limit. A player 450 away is reached in full, but
  // one 600 away makes the body go only 200, less than in the nearer case.
  struct Case {
    float distance;
    float covered;
  } cases[] = {{450.0f, 450.0f}, {600.0f, 200.0f}};
  for (const Case& c : cases) {
    // Only the phase is set and no chain break runs, so all five chains are still anchored and the
    // range of 6 to 9 active points applies to each.
    boss->mPhase = 1;
    boss->Think(255);
    PlacePlayer(2500.0f, 0.0f, 3250.0f - c.distance);
    boss->StartAction(EM025_ACT_LUNGE);
    int frames = 0;
    // Action 9 is the return. Stopping as it begins lets the body matrix be read at the far end of
    // the lunge, measured from the home position at z 3250.
    while (boss->CWork::mStep[1] != 9 && frames < 200) {
      Step(boss);
      ++frames;
      for (int k = 0; k < 5; ++k) {
        ASSERT_GE(boss->mChainActive[k], 6) << k;
        ASSERT_LE(boss->mChainActive[k], 9) << k;
      }
    }
    ASSERT_EQ(boss->CWork::mStep[1], 9) << c.distance;
    EXPECT_NEAR(3250.0f - boss->mBodyMtx[3][2], c.covered, 1.0f) << c.distance;
  }
}

// The lunge's return pulls taut the chains still anchored to their walls (their links forced to
// 10); the chains the chain break has released keep their own link length and hang.
TEST_F(Em025Test, TheLungesReturnForcesTheLinksOfTheAnchoredChainsOnly) {
  Em025Spec spec = rigs::Em025FightSpec();
  spec.motionFrames = 40.0f;
  spec.bodyTriggers[47] = {{16, 0, {1, 0, 0, 0, 0}}, {30, 0, {1, 0, 0, 0, 0}}};
  CEm025* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  // As the chain break leaves them: chains 1 to 4 released, then every forced link off at its end.
  for (int k = 1; k < 5; ++k) boss->ReleaseChain(k, false);
  boss->SetForcedLinks(false);
  boss->mPhase = 1;
  PlacePlayer(2500.0f, 0.0f, 3250.0f - 450.0f);
  boss->StartAction(EM025_ACT_LUNGE);
  for (int frames = 0; frames < 200 && boss->CWork::mStep[1] != 9; ++frames) Step(boss);
  ASSERT_EQ(boss->CWork::mStep[1], 9) << "the return";
  // The loop stops as soon as the return is chosen. This step runs its first frame, in which the
  // links are forced.
  Step(boss);
  EXPECT_EQ(boss->mChain[0].mFixedLength, 1) << "anchored: taut";
  EXPECT_FLOAT_EQ(boss->mChain[0].mSpacing, 10.0f);
  for (int k = 1; k < 5; ++k) {
    EXPECT_EQ(boss->mChain[k].mFixedLength, 0) << "released chain " << k;
    EXPECT_FLOAT_EQ(boss->mChain[k].mSpacing, 150.0f) << "released chain " << k;
  }
}

TEST_F(Em025Test, RegrowthShowsOnePieceOfEachStartedSetEverySecondFrame) {
  Em025Spec spec;
  spec.motionFrames = 40.0f;
  spec.bodyTriggers[57] = {{2, 0, {3, 0, 0, 0, 0}}};
  CEm025* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  CModel* armour = boss->mDraw[EM025_DRAW_PART_ARMOR].GetModel();
  ASSERT_NE(armour, nullptr);
  // The pieces are hidden by hand because setting the broken counter alone does not change the
  // model, and the test counts what the model shows.
  for (int piece = 0; piece < 13; ++piece) armour->HidePart(piece);
  boss->mArmorBroken[EM025_ARMOR_PART] = 13;
  boss->StartAction(EM025_ACT_REGROW);
  std::vector<int> shown;
  for (int f = 0; f < 36 && boss->CWork::mStep[1] == EM025_ACT_REGROW; ++f) {
    Step(boss);
    int visible = 0;
    for (int piece = 0; piece < 13; ++piece) visible += armour->IsPartVisible(piece) ? 1 : 0;
    shown.push_back(visible);
  }
  // From the trigger on, one more piece every second frame until all 13 show.
  int first = 0;
  while (first < static_cast<int>(shown.size()) && shown[first] == 0) ++first;
  // Thirteen pieces at two frames each need 25 samples from the first visible one to the last.
  // This check keeps the index in the next loop inside the vector.
  ASSERT_LT(first + 25, static_cast<int>(shown.size()));
  // Integer division gives the pace: samples 0 and 1 expect one piece, 2 and 3 expect two, and
  // sample 24 expects 1 + 12 = 13.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(shown[first + i], 1 + i / 2) << i;
  EXPECT_EQ(boss->mArmorBroken[EM025_ARMOR_PART], 0);
}

// ---- Death ----

TEST_F(Em025Test, DeathWord1FadesSixtyFramesThenRewardsAndLeaves) {
  CEm025* boss = Make({}, 1);
  ASSERT_NE(boss, nullptr);
  Kill(boss);
  int frames = 0;
  // Step 0 at 3 is the last stage of the death. The frame limit makes a boss that never gets there
  // fail the next check instead of hanging the test.
  while (boss->CWork::mStep[0] != 3 && frames < 100) {
    Step(boss);
    ++frames;
  }
  ASSERT_EQ(boss->CWork::mStep[0], 3);
  EXPECT_EQ(room.event.mRewardOrb, 0) << "not yet";
  int fade = 0;
  while (!boss->IsGone() && fade < 100) {
    Step(boss);
    ++fade;
  }
  EXPECT_EQ(fade, 61) << "60 frames of fade, removal on the next";
  // The reward is paid as the boss leaves and not when it dies: 7200 x 0.05 = 360. A dying boss
  // that has not yet faded has paid nothing.
  EXPECT_EQ(room.event.mRewardOrb, 360) << "7200 x 5 % at rank 0, difficulty 1";
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
}

// Only word 0 leaves the boss to the event after its death; any other word fades it out and removes
// it, even where its death start takes the word-0 form (word 1 alone plays the death motion).
TEST_F(Em025Test, DeathWordsOtherThan0And1FadeAndLeaveToo) {
  CEm025* boss = Make({}, 2);
  ASSERT_NE(boss, nullptr);
  Kill(boss);
  Step(boss);
  ASSERT_EQ(boss->CWork::mStep[0], 2) << "the death step waits for the body table";
  EXPECT_NE(boss->mMotionNo, 14) << "no death motion";
  EXPECT_EQ(room.event.mRewardOrb, 0) << "not yet";
  for (int i = 0; i < 100 && boss->CWork::mStep[0] != 3; ++i) Step(boss);
  ASSERT_EQ(boss->CWork::mStep[0], 3);
  // Read in the frame the last stage begins, so the timer still holds its full 60.
  EXPECT_FLOAT_EQ(boss->mFadeTimer, 60.0f) << "it fades";
  for (int i = 0; i < 100 && !boss->IsGone(); ++i) Step(boss);
  EXPECT_TRUE(boss->IsGone());
  EXPECT_EQ(room.event.mRewardOrb, 360);
}

// The body effect follows the body matrix and the part-0 attack's effects its bones: when the boss
// is removed after its death, those it holds end with it and no effect follows the memory it gave
// back.
TEST_F(Em025Test, ItsRemovalLeavesNoEffectOnItsMemory) {
  rigs::Em025Spec spec;
  // Part 0's attack (body entry 40) raises triggers 1, 2 and 5: the flame, the glow, the spray.
  spec.bodyTriggers[40] = {{2, 0, {1, 0, 0, 0, 0}}, {4, 0, {2, 0, 0, 0, 0}}, {6, 0, {5, 0, 0, 0, 0}}};
  world.RegisterEffects({{3, 173}, {2, 44}, {2, 23}, {3, 66}, {2, 45}, {3, 320}, {3, 177}, {3, 691}});
  CEm025* boss = Make(spec, 1);
  ASSERT_NE(boss, nullptr);
  boss->StartAttackCode(4);
  Step(boss);
  // The attack by code 4 above may have left a position behind; clearing it lets code 6 start from
  // no position and go to part 0.
  boss->mAttackPosition = -1;
  boss->StartAttackCode(6);
  for (int i = 0; i < 60 && boss->CWork::mStep[1] != 23; ++i) Step(boss);
  ASSERT_EQ(boss->CWork::mStep[1], 23) << "part 0 attacks";
  // Eight frames take the attack past its triggers at frames 2, 4 and 6, so the effects of all
  // three are running when the boss is killed.
  Step(boss, 8);
  // Copied out because the boss's own array goes with its memory. Each reference answers null once
  // its effect has ended, which is what the check after the removal looks for.
  std::vector<CEffectRef> attack(std::begin(boss->mAttackEffect), std::end(boss->mAttackEffect));
  const auto held = std::count_if(attack.begin(), attack.end(), [](const CEffectRef& e) { return e.Get() != nullptr; });
  ASSERT_GE(held, 3) << "the flame, the spray and the glow run";

  Kill(boss);
  for (int i = 0; i < 200 && !boss->IsGone(); ++i) Step(boss);
  ASSERT_TRUE(boss->IsGone());
  for (const CEffectRef& e : attack) EXPECT_EQ(e.Get(), nullptr) << "the attack's effects end with the boss";
  // Until here the boss was only marked gone. These frames let the world unlink it and release its
  // memory, the moment at which an effect still following one of its matrices would be left
  // pointing at nothing.
  world.Frames(2);
  EXPECT_EQ(CountWorks(ENEMY_WORK_LIST), 0) << "the boss went";
  EXPECT_EQ(rigs::EffectEnv::FollowingReleased(), 0);
}

// Part 0's breath arms ten spheres of radius 100 and, once the body is spent, a box 400 wide, 50
// high and 800 deep beside it; the box the set-up gave manager B is larger.
TEST_F(Em025Test, ThePart0BreathOfTheLaterPhasesArmsItsOwnBox) {
  rigs::Em025Spec spec;
  spec.bodyTriggers[40] = {{6, 0, {5, 0, 0, 0, 0}}};  // the spray
  world.RegisterEffects({{3, 66}, {3, 320}, {3, 321}});
  CEm025* boss = Make(spec);
  ASSERT_NE(boss, nullptr);
  // Exactly the body's 2400, so the phase moves on to 1 with the three parts untouched. The box
  // exists only from that phase on; in phase 0 the breath has just its spheres.
  const SAttackStatus spent = Blow(0, 2400.0f);
  boss->ApplyDamage(&spent, nullptr);
  ASSERT_EQ(boss->mPhase, 1) << "the body is spent";
  boss->mAttackPosition = -1;
  boss->StartAttackCode(6);
  for (int i = 0; i < 30 && boss->mSprayOn == 0; ++i) Step(boss);
  ASSERT_EQ(boss->CWork::mStep[1], 23) << "part 0 attacks";
  ASSERT_EQ(boss->mSprayOn, 1) << "the breath started";
  const CCollision* sphere = boss->mFreeCollision[0].GetVolume(0);
  const CCollision* box = boss->mFreeCollision[1].GetVolume(0);
  ASSERT_NE(sphere, nullptr);
  ASSERT_NE(box, nullptr) << "the later phases add the box";
  // The sizes are read from the raw shape records as little-endian floats: the sphere's radius at
  // byte 32, and the box's width, height and depth at 40, 44 and 48. The sizes matter because a
  // box left from the set-up would pass the null check as well.
  EXPECT_FLOAT_EQ(ReadF32LE(sphere->mpShape + 32), 100.0f);
  EXPECT_EQ(box->mpShape[0], COLLISION_KIND_BOX);
  EXPECT_FLOAT_EQ(ReadF32LE(box->mpShape + 40), 400.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(box->mpShape + 44), 50.0f);
  EXPECT_FLOAT_EQ(ReadF32LE(box->mpShape + 48), 800.0f);
}

// A destroyed part breaks apart from bone 3 of its skeleton for 120 frames, then its broken part
// is hidden.
TEST_F(Em025Test, ADestroyedPartBreaksApartFromItsBone3) {
  CEm025* boss = Make();
  ASSERT_NE(boss, nullptr);
  const SAttackStatus spent = Blow(0, 2400.0f);
  boss->ApplyDamage(&spent, nullptr);
  ASSERT_EQ(boss->mPhase, 1);
  Strip(boss);
  // More than part 0's 1650, so one blow destroys it. The body has to be spent first, since in
  // phase 0 a part hit is charged to the body.
  const SAttackStatus blow = Blow(0, 5000.0f);
  boss->OnPartHit(&blow, nullptr, &boss->mPos, 0);
  ASSERT_EQ(boss->mPartAlive[0], 0) << "part 0 is destroyed";
  Step(boss);
  // The hit only marks the part as destroyed; the break-apart starts in the boss's next frame.
  // State 2 means it is running and 4 that it has ended, at which point the broken part is hidden.
  ASSERT_EQ(boss->mCrushState[0], 2) << "its break-apart started";
  CModel* model = boss->mDraw[EM025_DRAW_PART].GetModel();
  EXPECT_EQ(model->GetPart(1)->crushJoint, 3);
  for (int i = 0; i < 130 && boss->mCrushState[0] != 4; ++i) Step(boss);
  EXPECT_EQ(boss->mCrushState[0], 4) << "the break-apart ended";
}

TEST_F(Em025Test, DeathWord0StaysAndHandsTheFirstLivingPartToTheCutscene) {
  CEm025* boss = Make({}, 0);
  ASSERT_NE(boss, nullptr);
  // Part 0 is destroyed after the body is spent, then blows on the body's left take the other two
  // parts to nothing: the boss dies with parts 1 and 2 still standing.
  const SAttackStatus spent = Blow(0, 2400.0f);
  boss->ApplyDamage(&spent, nullptr);
  const SAttackStatus blow = Blow(0, 5000.0f);
  // The first thirteen blows only break armour, whatever their damage, and the fourteenth destroys
  // the part. The limit of 20 leaves some room above that.
  for (int i = 0; i < 20 && boss->mPartAlive[0] != 0; ++i) boss->OnPartHit(&blow, nullptr, &boss->mPos, 0);
  ASSERT_EQ(boss->mPartAlive[0], 0) << "part 0 is destroyed once its armour is off";
  const FVECTOR left = LeftOfBody();
  // The blows first have to break the four pieces on the left side. After that each one costs a
  // living part only a tenth of its damage, so several are needed. Both parts reach nothing this
  // way and still keep their alive bytes.
  for (int i = 0; i < 20 && boss->mDead == 0; ++i) boss->OnPartHit(&blow, nullptr, &left, 3);
  ASSERT_NE(boss->mDead, 0);
  ASSERT_NE(boss->mPartAlive[1], 0);
  ASSERT_NE(boss->mPartAlive[2], 0);
  Step(boss, 200);
  EXPECT_FALSE(boss->IsGone());
  EXPECT_EQ(boss->CWork::mStep[0], 3);
  // The value is the index of the first part still standing. Part 0 is destroyed, so the search
  // passes over it and finds part 1.
  EXPECT_EQ(gAppli.mPartState, 1);
  EXPECT_EQ(room.event.mRewardOrb, 360);
  // gAppli is global and outlives the fixture, so the value is put back for the tests that follow.
  gAppli.mPartState = 0;
}

// ---- Fireball ----

struct Em025ShellTest : Em025Test {
  // The base set-up has to run first, as Make needs the room, the floor and the registered
  // effects. A fatal failure here makes gtest skip the test body, so the tests can use boss
  // without checking it.
  void SetUp() override {
    Em025Test::SetUp();
    boss = Make();
    ASSERT_NE(boss, nullptr);
  }
  // A fireball launched and lifted to y 20000.
  CEm025Shl00* Launched(int split) {
    // Mode 0 is the charge and mode 1 the flight. The limit of 400 steps leaves room above the 271
    // that a charge takes. At height 20000 the ball is far above the floor at 0, so the flight
    // ends by its time and not by the ground.
    CEm025Shl00* ball = CEm025Shl00::Create(boss, split);
    if (ball == nullptr) return nullptr;
    Step(ball);  // set-up
    for (int i = 0; i < 400 && ball->mMode == 0; ++i) Step(ball);
    ball->mMatrix[3][1] = 20000.0f;
    return ball;
  }
  CEm025* boss = nullptr;
};

TEST_F(Em025ShellTest, TheFireballLaunchesAt270OverTheChargeRate) {
  CEm025Shl00* ball = CEm025Shl00::Create(boss, 0);
  ASSERT_NE(ball, nullptr);
  Step(ball);
  // The set-up step does not count toward the charge. After 270 charging steps the ball is still
  // held, and the 271st launches it.
  Step(ball, 270);
  EXPECT_EQ(ball->mMode, 0);
  Step(ball);
  EXPECT_EQ(ball->mMode, 1) << "charge rate 1.0 at row 0";
}

TEST_F(Em025ShellTest, Phase0FliesThreeHundredFramesTowardMinusZSteeringInXAndY) {
  PlacePlayer(3000.0f, 0.0f, 1500.0f);
  CEm025Shl00* ball = Launched(0);
  ASSERT_NE(ball, nullptr);
  float lastZ = ball->mMatrix[3][2];
  const float startX = ball->mMatrix[3][0];
  int frames = 0;
  while (!ball->IsGone() && frames < 400) {
    Step(ball);
    ++frames;
    if (!ball->IsGone()) {
      ASSERT_LT(ball->mMatrix[3][2], lastZ);
      lastZ = ball->mMatrix[3][2];
    }
  }
  // The flight lasts 300 frames and the ball is removed on the next. Its z has to fall in every
  // one of them, even beyond the player's depth, because it steers only in x and y.
  EXPECT_EQ(frames, 301);
  EXPECT_GT(ball->mMatrix[3][0], startX) << "steered toward the player's x";
  EXPECT_TRUE(Shells<CEm025Shl02>().empty()) << "no split in phase 0";
}

TEST_F(Em025ShellTest, LaterPhasesFlyTenFramesAndSplitIntoFour) {
  // The phase must be set before the fireball is made and launched, since it decides the flight
  // time. The eleven steps below are the 10 frames of flight and the one in which it splits and
  // goes.
  boss->mPhase = 1;
  CEm025Shl00* ball = Launched(1);
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(ball->mFlightTimeStart, 10.0f);
  Step(ball, 11);
  EXPECT_TRUE(ball->IsGone());
  EXPECT_EQ(Shells<CEm025Shl02>().size(), 4u);
}

TEST_F(Em025ShellTest, APlayerHitOnTheFireballRewardsByDistanceAndDamage) {
  // The better item needs both conditions: at least 100 damage and a contact close to the player.
  // The first case lies exactly on the damage limit at distance 100. One point less, or a distance
  // of 500 even with 500 damage, gives item 3. Hit type 1 gives nothing and leaves the ball alive.
  struct Case {
    const char* name;
    uint8_t hitType;
    float damage;
    float contactZ;  // the player stands at z 2000
    int item;        // -1 no reward
  } cases[] = {
      {"exactly 100 from close", 0, 100.0f, 2100.0f, 10},
      {"weak", 0, 99.0f, 2100.0f, 3},
      {"far", 0, 500.0f, 2500.0f, 3},
      {"hit type 1 passes", 1, 500.0f, 2100.0f, -1},
  };
  for (const Case& c : cases) {
    CEm025Shl00* ball = CEm025Shl00::Create(boss, 0);
    ASSERT_NE(ball, nullptr);
    Step(ball);
    // Items dropped by earlier cases are still in the list, so each case compares with its own
    // starting count.
    const std::vector<int> before = ItemKinds();
    const SAttackStatus blow = Blow(c.hitType, c.damage);
    const FVECTOR contact{2500.0f, 0.0f, c.contactZ, 1.0f};
    ball->DamagePart(&blow, room.player.get(), &contact, 0);
    const std::vector<int> after = ItemKinds();
    if (c.item < 0) {
      EXPECT_EQ(after.size(), before.size()) << c.name;
      EXPECT_FALSE(ball->IsGone()) << c.name;
      ball->RequestKill();
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + 1) << c.name;
    EXPECT_EQ(after.back(), c.item) << c.name;
    EXPECT_TRUE(ball->IsGone()) << c.name;
  }
}

TEST_F(Em025ShellTest, AFireballWhoseLeadPartIsLostWhileChargingIsRemoved) {
  CEm025Shl00* ball = CEm025Shl00::Create(boss, 0);
  ASSERT_NE(ball, nullptr);
  Step(ball, 10);
  ASSERT_FALSE(ball->IsGone());
  // The part the ball charges at is asked from the boss and not assumed, as the lead position can
  // differ. The ball checks it while charging and goes in the very next frame.
  boss->mPartAlive[boss->GetLeadPosition()] = 0;
  Step(ball);
  EXPECT_TRUE(ball->IsGone());
}

// ---- Fragments ----

TEST_F(Em025ShellTest, AFragmentFliesTheEntryInTheFireballsFinalFrame) {
  CEm025Shl00* ball = Launched(1);
  ASSERT_NE(ball, nullptr);
  // The fireball turned a quarter round about y: its forward (z) points along world x.
  FMATRIX turned;
  Vu0UnitMatrix(&turned);
  Vu0RotMatrixY(&turned, &turned, 1.5707964f);
  turned[3][0] = 100.0f;
  turned[3][1] = 5000.0f;
  turned[3][2] = 200.0f;
  ball->mMatrix = turned;
  const SEm025FlightEntry entry{0.0f, 0.0f, 15.0f, 20.0f};
  CEm025Shl02* fragment = CEm025Shl02::Create(ball, &entry);
  ASSERT_NE(fragment, nullptr);
  // Ended before the fragment runs its first frame, so the fragment has to get its direction
  // without depending on a fireball that is still alive.
  ball->RequestKill();  // the fireball ends in the frame it splits
  Step(fragment);
  FVECTOR expected;
  // The entry's last two values are the speeds upward and forward. With w at 0 the matrix only
  // turns the vector and does not add its position, so the result is about 20 along x and 15 along
  // y, with almost nothing along z.
  const FVECTOR v{0.0f, 15.0f, 20.0f, 0.0f};
  Vu0ApplyMatrix(&expected, &turned, &v);
  EXPECT_NEAR(fragment->mVelocity.x, expected.x, 1e-3f);
  EXPECT_NEAR(fragment->mVelocity.y, 15.0f, 1e-3f);
  EXPECT_NEAR(fragment->mVelocity.z, expected.z, 1e-3f);
  // Climbing, it never sinks below 1300: its 60 frames end it.
  int frames = 0;
  while (!fragment->IsGone() && frames < 100) {
    Step(fragment);
    ++frames;
  }
  // The step above did the set-up and is not counted, so these are the fragment's full 60 frames
  // of life.
  EXPECT_EQ(frames, 60);
}

TEST_F(Em025ShellTest, AFragmentBornBelow1300BurstsInItsFirstFrame) {
  CEm025Shl00* ball = Launched(1);
  ASSERT_NE(ball, nullptr);
  ball->mMatrix[3][1] = 1000.0f;
  const SEm025FlightEntry entry{0.0f, 0.0f, 15.0f, 20.0f};
  CEm025Shl02* fragment = CEm025Shl02::Create(ball, &entry);
  ASSERT_NE(fragment, nullptr);
  // The height of 1000 is already below the limit, but the set-up frame does not test it. The
  // fragment therefore survives this step and bursts in the first frame it really flies.
  Step(fragment);  // set-up
  EXPECT_FALSE(fragment->IsGone());
  Step(fragment);
  EXPECT_TRUE(fragment->IsGone());
}

// ---- Rocks ----

TEST_F(Em025ShellTest, RainRowCountsByLevelAndPhase) {
  // Indexed by level, from 0 to 3. Phases 1 and 2 share the second set of counts, and the number
  // of rows comes back through the pointer.
  const int phase0[4] = {8, 12, 12, 15};
  const int later[4] = {15, 20, 20, 23};
  for (int level = 0; level < 4; ++level) {
    int count = 0;
    Em025RainRows(level, 0, &count);
    EXPECT_EQ(count, phase0[level]) << level;
    Em025RainRows(level, 1, &count);
    EXPECT_EQ(count, later[level]) << level;
    Em025RainRows(level, 2, &count);
    EXPECT_EQ(count, later[level]) << level;
  }
}

TEST_F(Em025ShellTest, ARockCountsItsDelayInFramesItsAppearBySpeedAndFallsAbovePlayerOnRow0) {
  int count = 0;
  const SEm025RainRow* rows = Em025RainRows(0, 0, &count);
  PlacePlayer(2100.0f, 0.0f, 1800.0f);
  // The appear time follows the rock's own rate, and both counts fit 40 / rate + 1: 41 frames at
  // rate 1.0 and 21 at rate 2.0. The wait is a delay in plain frames, so the rate of 2.0 does not
  // shorten the 9 frames of row 4.
  struct Case {
    int row;
    float ownRate;
    int waitFrames;    // run frames in the wait sub-step
    int appearFrames;  // and in the appear sub-step
  } cases[] = {{0, 1.0f, 1, 41}, {4, 2.0f, 9, 21}};
  for (const Case& c : cases) {
    CEm025Shl01* rock = CEm025Shl01::Create(boss, &rows[c.row], c.row);
    ASSERT_NE(rock, nullptr);
    // Replaced before the set-up step, so the whole life of the rock runs at the rate the expected
    // counts are based on.
    rock->mOwnRate = c.ownRate;
    Step(rock);  // set-up
    int wait = 0;
    while (rock->mSub == EM025_ROCK_WAIT && wait < 100) {
      Step(rock);
      ++wait;
    }
    EXPECT_EQ(wait, c.waitFrames) << c.row;
    int appear = 0;
    while (rock->mSub == EM025_ROCK_APPEAR && appear < 100) {
      Step(rock);
      ++appear;
    }
    EXPECT_EQ(appear, c.appearFrames) << c.row;
    // Only row 0 aims at the player, taking over its x and z; for row 4 just the timing is
    // checked.
    if (c.row == 0) {
      EXPECT_FLOAT_EQ(rock->mMatrix[3][0], 2100.0f);
      EXPECT_FLOAT_EQ(rock->mMatrix[3][2], 1800.0f);
    }
    rock->RequestKill();
  }
}

TEST_F(Em025ShellTest, OddRowsBurstOnTheirFirstFloorFrameEvenRowsLie) {
  int count = 0;
  const SEm025RainRow* rows = Em025RainRows(0, 0, &count);
  PlacePlayer(0.0f, 0.0f, -5000.0f);  // away from the rocks' fall
  // One even and one odd row show the difference. Both reach the floor the same way, then one more
  // frame leaves row 0 lying there while row 1 goes straight on to its fade.
  for (int row : {0, 1}) {
    CEm025Shl01* rock = CEm025Shl01::Create(boss, &rows[row], row);
    ASSERT_NE(rock, nullptr);
    int frames = 0;
    while (rock->mSub != EM025_ROCK_FLOOR && frames < 400) {
      Step(rock);
      ++frames;
    }
    ASSERT_EQ(rock->mSub, EM025_ROCK_FLOOR) << row;
    Step(rock);
    EXPECT_EQ(rock->mSub, row % 2 == 0 ? EM025_ROCK_FLOOR : EM025_ROCK_FADE) << row;
    rock->RequestKill();
  }
}

}  // namespace
