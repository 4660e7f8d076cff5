/*
 * Tests how enemy set scripts are played and how the live enemy list is kept. Move runs a script's
 * commands until a wait or the end stops it; spawn records go to an enemy source, the new enemies
 * enter the live list, and that list in turn releases the count waits. EnemySetCtrlTest replaces
 * the source and makes enemies itself, so that scripts, counters and lookups can be checked
 * without a world. EnemySetLifeTest uses the game's factory with a full frame of movement and
 * collision, following one scripted enemy from its spawn to the arrival of the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/TestEnemy.h"

namespace {

using formats::EnemySetScript;
using formats::SetCmd;

// Spawns test enemies: the load groups of the enemy table for the ids the tests use (0..23 share
// group 0, ids 24 to 32 have groups 1 to 9), a package for every group in `loaded`, and an enemy
// registered with the control for every record, as the factory does.
class TestSource : public CEnemySource {
 public:
  explicit TestSource(CEnemySetCtrl* sets) : sets_(sets) {}
  int GetLoadGroup(int id) override { return id >= 0 && id <= 23 ? 0 : (id >= 24 && id <= 32 ? id - 23 : -1); }
  void* FindPackage(CGameLoader*, int group) override { return loaded.count(group) != 0 ? &package_ : nullptr; }
  CNonPlayer* Create(SEnemyCreateData* record, void*) override {
    records.push_back(*record);
    // The vector owns the enemies and keeps them after they leave the live list, so their raw
    // pointers stay usable to the end of a test.
    enemies.push_back(std::make_unique<rigs::TestEnemy>(static_cast<uint8_t>(record->EnemyID)));
    rigs::TestEnemy* enemy = enemies.back().get();
    enemy->mPos = record->Pos;
    sets_->AddEnemy(enemy);
    return enemy;
  }

  std::set<int> loaded{0};
  std::vector<SEnemyCreateData> records;
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;

 private:
  CEnemySetCtrl* sets_;
  int package_ = 0;
};

class EnemySetCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sets().mpSource = &source_;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  }
  CEnemySetCtrl& sets() { return room_.enemySets; }
  // Binds a block of the sets and starts set 0.
  void Run(const std::vector<EnemySetScript>& scripts) {
    // The scripts become sets 0, 1 and so on in the order given, of which set 0 is started. A
    // failed assertion here ends this helper alone, not the calling test.
    formats::EnemySetWriter writer;
    for (const EnemySetScript& s : scripts) writer.Add(s);
    Bind(writer.Build());
    ASSERT_TRUE(sets().StartSet(0, 0));
  }
  void Bind(std::vector<uint8_t> block) {
    // The bytes move into a member so that they stay in place while later frames run the script.
    block_ = std::move(block);
    sets().SetData(block_.data(), static_cast<uint32_t>(block_.size()));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) sets().Move();
  }
  size_t Spawned() const { return source_.records.size(); }

  rigs::Room room_;
  // Built after room_, whose enemySets it points to, and destroyed before it; the order of these
  // members matters.
  TestSource source_{&room_.enemySets};
  std::vector<uint8_t> block_;
};

TEST_F(EnemySetCtrlTest, APendingRecordSpawnsWhenTheScriptReachesAnotherCommand) {
  room_.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // Command 2 opens a record and 3, 7, 8 and 5 fill it in. The wait belongs to none of them, so
  // the first record is spawned on reaching it; the second is opened behind the wait and is
  // spawned by the end command.
  Run({{SetCmd(2, {5, 3}), SetCmd(3, {100, 20, 0}), SetCmd(7, {1234}), SetCmd(8, {4, 1, 2, 3, 4}), SetCmd(8, {2, 9}),
        SetCmd(8, {7, 99}), formats::SetWaitCount(0, 0), SetCmd(2, {6, 0}), SetCmd(3, {0, 0, 0}), SetCmd(5, {90}),
        formats::SetEnd()}});
  Frames(1);
  ASSERT_EQ(Spawned(), 1u) << "spawned before the wait; the second waits behind it";
  const SEnemyCreateData& r = source_.records[0];
  EXPECT_EQ(r.EnemyID, 5);
  EXPECT_EQ(r.AppearType, 3);
  EXPECT_EQ(r.Pos.x, 100.0f);
  EXPECT_EQ(r.Pos.y, 20.0f);
  EXPECT_EQ(r.Pos.w, 1.0f);
  EXPECT_EQ(r.DropCode, 1234);
  EXPECT_EQ(r.Param[0], 1);
  EXPECT_EQ(r.Param[1], 2);
  EXPECT_EQ(r.Param[2], 9) << "which 2 sets one entry; which 7 nothing";
  EXPECT_EQ(r.Param[3], 4);
  // From x = 100 the player at x = 0 lies along -x, which is 270 of 360 degrees: 0.75 x 65536 =
  // 49152 = 0xC000.
  EXPECT_EQ(r.RotY, 0xC000) << "facing the player at -x";
  // A stopped cursor rests on the command it waits at: code 9 for a wait, and 0 for the end
  // further down.
  EXPECT_EQ(sets().GetScriptCursor()[0], 9);
  // The set started with the appear flag 0: every spawn enters with its appear motion and gets
  // the power-up force.
  EXPECT_EQ(source_.enemies[0]->Count("SetAppearMode1"), 1);
  EXPECT_EQ(source_.enemies[0]->Count("SetPowerUpForce"), 1);
  EXPECT_EQ(sets().GetPopulation(), 1.0f);

  sets().RemoveEnemy(source_.enemies[0].get());
  Frames(1);
  ASSERT_EQ(Spawned(), 2u);
  EXPECT_EQ(source_.records[1].RotY, 16384) << "90 degrees, facing the player off";
  EXPECT_EQ(sets().GetScriptCursor()[0], 0);
}

TEST_F(EnemySetCtrlTest, AFacingInDegreesIsRoundedToTheSixteenBitTurn) {
  struct Case {
    int32_t degrees;
    uint16_t yaw;
  };
  // truncate(degrees x 65536 / 360 + 0.5): the negative quarter truncates toward zero; an angle
  // wound 40,000 times round keeps its direction.
  const Case cases[] = {{90, 0x4000}, {-90, 0xC001}, {450, 0x4000}, {360 * 40000 + 90, 0x4000}};
  // For -90 the sum is -16383.5, cut to -16383, which wraps to 0xC001. The last angle comes to
  // 2621456384 before wrapping, more than a signed 32-bit integer holds, so the result needs a
  // wider type before it is cut to sixteen bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    source_.records.clear();
    Run({{SetCmd(2, {5, 0}), SetCmd(3, {0, 0, 0}), SetCmd(5, {c.degrees}), formats::SetEnd()}});
    Frames(1);
    ASSERT_EQ(Spawned(), 1u);
    EXPECT_EQ(source_.records[0].RotY, c.yaw);
  }
}

TEST_F(EnemySetCtrlTest, ACountWaitWithTimeWaitsForTheLastGrownEnemyThenSixtyFrames) {
  // ENEMY_YOUNG_ID - 4 is 23, the last id of load group 0, so both enemies can spawn from the one
  // loaded package.
  Run({{formats::SetSpawn(0, 0, 0, 0), formats::SetSpawn(ENEMY_YOUNG_ID - 4, 0, 0, 0), formats::SetWaitCount(0, 60),
        formats::SetSpawn(1, 0, 0, 0), formats::SetEnd()}});
  Frames(1);
  ASSERT_EQ(Spawned(), 2u);
  // A young one of a nest (id 27) does not hold the wait open.
  rigs::TestEnemy young(ENEMY_YOUNG_ID);
  sets().AddEnemy(&young);
  EXPECT_EQ(sets().GetLive27Count(), 1);
  sets().RemoveEnemy(source_.enemies[1].get());
  Frames(100);
  EXPECT_EQ(Spawned(), 2u) << "a grown enemy lives";
  sets().RemoveEnemy(source_.enemies[0].get());
  Frames(60);
  EXPECT_EQ(Spawned(), 2u) << "the frame that saw it gone, then 59 of the 60";
  Frames(1);
  EXPECT_EQ(Spawned(), 3u);
  // The list holds the address of this local, so it is taken out before the test returns.
  sets().RemoveEnemy(&young);
}

TEST_F(EnemySetCtrlTest, AJumpBackReplaysFromTheLabelInTheSameFrame) {
  Run({{SetCmd(11, {7}), formats::SetSpawn(0, 0, 0, 0), formats::SetWaitTime(2), SetCmd(10, {7}), formats::SetEnd()}});
  Frames(1);
  EXPECT_EQ(Spawned(), 1u);
  // The wait begun in the first frame ends in this one, then the jump goes back to label 7, and
  // the spawn behind it runs before the same wait stops the script again.
  Frames(1);
  EXPECT_EQ(Spawned(), 2u) << "the wait ended, the jump spawned again at once";
  EXPECT_EQ(sets().GetScriptCursor()[0], 9);
}

TEST_F(EnemySetCtrlTest, DamagedScriptsAreReportedAndNeverStallOrReadOutside) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    bool starts;
    size_t spawnedAfterTwoFrames;
    size_t reports;  // from the start through the two frames
  };
  // The last difficulty's script is the last in the block: damage at the end reaches it.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  auto one = [](const EnemySetScript& s) {
    formats::EnemySetWriter w;
    w.Add(s);
    return w.Build();
  };
  std::vector<uint8_t> tooManySets = one({formats::SetEnd()});
  // Bytes 6 and 7 hold the number of sets, low byte first: this claims 40 where one was written,
  // and 0x80 in the high byte below makes the number negative.
  tooManySets[6] = 40;
  std::vector<uint8_t> negativeSets = one({formats::SetEnd()});
  negativeSets[7] = 0x80;
  std::vector<uint8_t> tableOutside = one({formats::SetEnd()});
  tableOutside[8] = 0xF0;
  std::vector<uint8_t> commandOutside = one({formats::SetEnd()});
  // The offsets of the five difficulties start at byte 12, four bytes each; 4 x 4 = 16 further on
  // lies that of difficulty 4, which is the one chosen above.
  commandOutside[12 + 16] = 0xF0;
  std::vector<uint8_t> cut = one({formats::SetSpawn(0, 0, 0, 0), formats::SetSpawn(0, 0, 0, 0)});
  // Takes bytes off the second spawn, since no end command follows it; the first stays whole.
  cut.resize(cut.size() - 8);
  formats::EnemySetCommand longN = SetCmd(11, {1});
  // The size says 200 for a command with one argument, so stepping over it leads out of the block.
  longN.n = 200;
  const Case cases[] = {
      {"sets beyond the block are not sets", tooManySets, true, 0, 0},
      {"a negative number of sets holds none", negativeSets, false, 0, 1},
      {"a set table outside the block", tableOutside, false, 0, 1},
      {"a command outside the block ends the set", commandOutside, true, 0, 1},
      {"a command cut by the block's end", cut, true, 1, 1},
      {"n past the end", one({formats::SetSpawn(0, 0, 0, 0), longN, formats::SetSpawn(0, 0, 0, 0)}), true, 1, 1},
      {"unknown codes are stepped over, reported once",
       one({SetCmd(14, {1, 2}), SetCmd(200), formats::SetSpawn(0, 0, 0, 0), formats::SetEnd()}), true, 1, 1},
      {"a jump back without a wait ends the frame",
       one({SetCmd(11, {1}), SetCmd(10, {1}), formats::SetEnd()}), true, 0, 2},
      {"a missing label ends the set", one({SetCmd(10, {5}), formats::SetSpawn(0, 0, 0, 0), formats::SetEnd()}), true, 0, 1},
      {"a record without position still spawns", one({SetCmd(2, {0, 0}), formats::SetEnd()}), true, 1, 1},
  };
  // The report counts tell an ended set from an ended frame: a missing label ends the set and is
  // reported once, whereas a jump back without a wait ends the frame and is met again in the
  // second, for a count of two.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_.records.clear();
    AssertRecorder asserts;
    Bind(c.block);
    asserts.Clear();
    EXPECT_EQ(sets().StartSet(0, 0), c.starts);
    Frames(2);
    EXPECT_EQ(Spawned(), c.spawnedAfterTwoFrames);
    EXPECT_EQ(asserts.Count(), c.reports);
    // Goes over the enemies of earlier cases as well; removing one that is no longer listed
    // changes nothing.
    for (auto& enemy : source_.enemies) sets().RemoveEnemy(enemy.get());
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
}

TEST_F(EnemySetCtrlTest, SetNumbersAndDifficultiesOutsideTheTable) {
  std::array<EnemySetScript, 5> perDifficulty;
  // Each difficulty spawns the id equal to its own number, so the spawned id tells which script
  // ran.
  for (int d = 0; d < 5; ++d) perDifficulty[d] = {formats::SetSpawn(d, 0, 0, 0), formats::SetEnd()};
  formats::EnemySetWriter w;
  w.Add(perDifficulty);
  Bind(w.Build());
  AssertRecorder asserts;
  EXPECT_FALSE(sets().StartSet(-1, 0));
  EXPECT_FALSE(sets().StartSet(1, 0));
  EXPECT_TRUE(asserts.Saw("n < pData->DataNum"));
  EXPECT_EQ(sets().GetScriptCursor(), nullptr);
  // Difficulty 9 has no script and is held to 4, the last.
  for (int difficulty : {3, 9}) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
    ASSERT_TRUE(sets().StartSet(0, 0));
    Frames(1);
    EXPECT_EQ(source_.records.back().EnemyID, difficulty > 4 ? 4 : difficulty);
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  CEnemySetCtrl empty;
  EXPECT_FALSE(empty.StartSet(0, 0));
  EXPECT_TRUE(asserts.Saw("mpDataTop != NULL"));
}

TEST_F(EnemySetCtrlTest, StartingASetResetsItsPermitsKillsAndWait) {
  Run({{SetCmd(12, {3}), SetCmd(13, {40}), formats::SetWaitTime(5), formats::SetEnd()}});
  Frames(1);
  EXPECT_EQ(sets().mPermitAttack.GetAttackNum(), 3);
  EXPECT_EQ(sets().mRoomValue, 40.0f);
  // Planted by hand to show what a start does to them: the kill count has to return to 0, while
  // mAppear[0] must stay 0 because flag 1 does not raise it.
  sets().mKillCounter = 7;
  sets().mAppear[0] = 0;
  ASSERT_TRUE(sets().StartSet(0, 1));
  EXPECT_EQ(sets().mPermitAttack.GetAttackNum(), 10);
  EXPECT_EQ(sets().mKillCounter, 0);
  EXPECT_EQ(sets().mAppear[0], 0) << "flag 1: no appear motion";
  EXPECT_EQ(sets().IsStarted(), 1);
  sets().StopSet();
  EXPECT_EQ(sets().GetScriptCursor(), nullptr);
  // In the survival mode the slots follow the floor counter.
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  room_.event.AddPalaceCounter(2500);
  ASSERT_TRUE(sets().StartSet(0, 0));
  Frames(1);
  EXPECT_EQ(sets().mPermitAttack.GetAttackNum(), 3);
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
}

TEST_F(EnemySetCtrlTest, TheLiveListAndItsCounters) {
  AssertRecorder asserts;
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;
  // One enemy more than the list takes. The ids run from 0 to 63 over and over, so both 32-bit
  // words of mEnemyMet fill up and, among 256 listed enemies, id 63 occurs 256 / 64 = 4 times.
  for (int i = 0; i < ENEMY_LIST_MAX + 1; ++i) enemies.push_back(std::make_unique<rigs::TestEnemy>(i % 64));
  for (int i = 0; i < ENEMY_LIST_MAX; ++i) sets().AddEnemy(enemies[i].get());
  EXPECT_EQ(asserts.Count(), 0u);
  sets().AddEnemy(enemies[ENEMY_LIST_MAX].get());
  EXPECT_TRUE(asserts.Said("EnemyList overflow."));
  EXPECT_EQ(sets().GetLiveCount(), ENEMY_LIST_MAX);
  EXPECT_EQ(sets().IterateStart(), enemies[ENEMY_LIST_MAX - 1].get()) << "the latest first, the 257th not listed";
  EXPECT_EQ(room_.world.mEnemyMet[0], 0xFFFFFFFFu);
  EXPECT_EQ(room_.world.mEnemyMet[1], 0xFFFFFFFFu);
  EXPECT_EQ(sets().CountEnemyId(63), 4);
  enemies[3]->mStatusFlags = 4;
  enemies[9]->mStatusFlags = 6;
  EXPECT_EQ(sets().CountEnemyFlag(2 | 4), 2);
  sets().RemoveEnemy(enemies[ENEMY_LIST_MAX].get());
  EXPECT_EQ(sets().GetLiveCount(), ENEMY_LIST_MAX) << "an enemy not listed changes nothing";
  for (int i = 0; i < ENEMY_LIST_MAX; ++i) sets().RemoveEnemy(enemies[i].get());
  EXPECT_EQ(sets().GetKillCount(), ENEMY_LIST_MAX);
  EXPECT_EQ(room_.world.mKillTotal, ENEMY_LIST_MAX);
  EXPECT_EQ(sets().IterateStart(), nullptr);
}

TEST_F(EnemySetCtrlTest, ThePopulationIsExactlyZeroAtTheLastRemovalAndTheTotalKillsStop) {
  Run({{formats::SetSpawn(0, 0, 0, 0), formats::SetSpawn(1, 0, 0, 0), formats::SetSpawn(2, 0, 0, 0), formats::SetEnd()}});
  Frames(1);
  ASSERT_EQ(Spawned(), 3u);
  // Leaves room for one more kill, while four removals follow; the total must stop at the limit.
  room_.world.mKillTotal = ENEMY_KILL_TOTAL_MAX - 1;
  sets().SetEnemy(&source_.records[0]);
  sets().RemoveEnemy(source_.enemies[3].get());
  for (int i = 0; i < 3; ++i) sets().RemoveEnemy(source_.enemies[i].get());
  EXPECT_EQ(sets().GetPopulation(), 0.0f);
  EXPECT_EQ(room_.world.mKillTotal, 9999999);
  // No kill total in the staff-roll room.
  room_.world.mKillTotal = 0;
  room_.mediator.mStaffRollRoom = 1;
  rigs::TestEnemy enemy;
  sets().AddEnemy(&enemy);
  sets().RemoveEnemy(&enemy);
  EXPECT_EQ(room_.world.mKillTotal, 0);
  // The set's own count goes on here: four earlier removals and this one.
  EXPECT_EQ(sets().GetKillCount(), 5);
}

TEST_F(EnemySetCtrlTest, NothingSpawnsWithoutItsPackageOrAnIdInTheTable) {
  SEnemyCreateData record{};
  record.EnemyID = 24;
  EXPECT_EQ(sets().SetEnemy(&record), nullptr) << "group 1 not loaded";
  record.EnemyID = -1;
  EXPECT_EQ(sets().SetEnemy(&record), nullptr);
  EXPECT_EQ(Spawned(), 0u);
  EXPECT_EQ(sets().GetPopulation(), 0.0f);
}

// Each asked enemy leaves the list at once, as a dying enemy may.
class LeavingEnemy : public rigs::TestEnemy {
 public:
  explicit LeavingEnemy(CEnemySetCtrl* sets) : sets_(sets) {}
  void OnKillRequest() override {
    ++asked;
    // Shortens the list while KillAllEnemy is going through it, so a walk that trusts its old
    // position would skip an enemy.
    sets_->RemoveEnemy(this);
  }
  int asked = 0;

 private:
  CEnemySetCtrl* sets_;
};

TEST_F(EnemySetCtrlTest, KillAllEnemyAsksEveryEnemyEvenWhenEachLeavesAtOnce) {
  std::vector<std::unique_ptr<LeavingEnemy>> enemies;
  for (int i = 0; i < 4; ++i) {
    enemies.push_back(std::make_unique<LeavingEnemy>(&sets()));
    ASSERT_TRUE(CWork::LinkCreated(enemies.back().get(), 60));
    sets().AddEnemy(enemies.back().get());
  }
  sets().KillAllEnemy();
  for (auto& enemy : enemies) {
    EXPECT_EQ(enemy->asked, 1);
    // Linked by hand above, so unlinked by hand before the vector frees the enemy.
    gWorkMove.Unlink(enemy.get());
  }
  EXPECT_EQ(sets().GetLiveCount(), 0);
}

TEST_F(EnemySetCtrlTest, AppearAndPowerUpReachTheLiveEnemies) {
  rigs::TestEnemy a, b;
  rigs::SetEnemies({&a, &b});
  sets().SetAppearModeAll();
  sets().SetPowerUpForceAll(1);
  sets().SetPowerUpForceAll(1);
  for (rigs::TestEnemy* e : {&a, &b}) {
    EXPECT_EQ(e->Count("SetAppearMode1"), 1);
    ASSERT_EQ(e->Count("SetPowerUpForce"), 1) << "once: the value did not change the second time";
  }
  EXPECT_EQ(sets().mAppear[0], 1);
  EXPECT_EQ(sets().mAppear[1], 1);
}

TEST_F(EnemySetCtrlTest, TheNearestEnemyWithinTheRadiusTheEarlierOnATie) {
  rigs::TestEnemy a, b, c;
  a.mPos = FVECTOR{100.0f, 0.0f, 0.0f, 1.0f};
  b.mPos = FVECTOR{0.0f, 0.0f, -100.0f, 1.0f};
  c.mPos = FVECTOR{0.0f, 0.0f, 50.0f, 1.0f};
  rigs::SetEnemies({&a, &b});
  const FVECTOR origin{0.0f, 0.0f, 0.0f, 1.0f};
  // Both lie 100 away, so the listed order decides, and the radius of 101 lets them in.
  EXPECT_EQ(sets().GetNearEnemy(&origin, 101.0f), &a);
  EXPECT_EQ(sets().GetNearEnemy(&origin, 100.0f), nullptr) << "exactly on the radius is outside";
  rigs::SetEnemies({&a, &b, &c});
  EXPECT_EQ(sets().GetNearEnemy(&origin, 500.0f), &c);
}

TEST_F(EnemySetCtrlTest, BattleAndBusyByFlags) {
  formats::EnemySetWriter w;
  w.Add({formats::SetWaitTime(100), formats::SetEnd()});
  rigs::TestEnemy grown(3), young(ENEMY_YOUNG_ID);
  struct Case {
    const char* name;
    bool running, grownLives, youngLives, hold, started;
    bool flags0, flags1, flags2, flags4, busy;
  };
  const Case cases[] = {
      {"nothing, a set ran before", false, false, false, false, true, false, false, false, false, false},
      {"a running set", true, false, false, false, true, true, true, true, true, true},
      {"a grown enemy", false, true, false, false, true, true, true, true, true, true},
      {"only the young", false, false, true, false, true, true, false, false, true, true},
      {"the battle lock", false, false, false, true, true, false, false, true, false, false},
      {"no set started yet", false, false, false, false, false, false, false, false, true, false},
  };
  // Read down the columns: 0 counts a running set or a live enemy; 1 does so without the young; 3,
  // held in flags2, adds the battle lock to 1; 4 adds to 0 the state before a set was started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Binding again has to clear the started state of the case before, on which the last case
    // depends.
    Bind(w.Build());
    if (c.started) {
      ASSERT_TRUE(sets().StartSet(0, 0));
    }
    // A stopped set still counts as started, which is what separates the first case from the last.
    if (!c.running) sets().StopSet();
    if (c.grownLives) sets().AddEnemy(&grown);
    if (c.youngLives) sets().AddEnemy(&young);
    sets().mHold = c.hold ? 1 : 0;
    EXPECT_EQ(sets().IsBattleActive(0), c.flags0);
    EXPECT_EQ(sets().IsBattleActive(1), c.flags1);
    EXPECT_EQ(sets().IsBattleActive(3), c.flags2);
    EXPECT_EQ(sets().IsBattleActive(4), c.flags4);
    EXPECT_EQ(sets().IsBusy(), c.busy);
    sets().RemoveEnemy(&grown);
    sets().RemoveEnemy(&young);
  }
}

TEST_F(EnemySetCtrlTest, MakeLoadListCollectsTheGroupsOfASet) {
  formats::EnemySetWriter w;
  w.Add({formats::SetSpawn(0, 0, 0, 0), SetCmd(2, {21, 0}), formats::SetEnd()});
  EnemySetScript nine;
  // Ids 24 to 32 need nine groups, 1 to 9, more than a list has room for; the surplus is reported
  // and left out.
  for (int id = 24; id <= 32; ++id) nine.push_back(formats::SetSpawn(id, 0, 0, 0));
  nine.push_back(formats::SetEnd());
  w.Add(nine);
  w.Add({formats::SetSpawn(24, 0, 0, 0), formats::SetEnd()});
  Bind(w.Build());
  uint8_t list[ENEMY_LOAD_MAX] = {};
  // The last argument is the number of entries already in the list and the result the new number;
  // ids 0 and 21 share a group and take one entry.
  EXPECT_EQ(sets().MakeLoadList(0, list, 0), 1);
  EXPECT_EQ(list[0], 28) << "ids 20 to 23 load group 28 in place of 0";
  // Another set after it: 28 turns back into 0 while the set is read.
  EXPECT_EQ(sets().MakeLoadList(2, list, 1), 2);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 1);
  AssertRecorder asserts;
  EXPECT_EQ(sets().MakeLoadList(1, list, 0), ENEMY_LOAD_MAX);
  EXPECT_TRUE(asserts.Saw("n <= ENEMY_LOAD_MAX"));
  for (int i = 0; i < ENEMY_LOAD_MAX; ++i) EXPECT_EQ(list[i], i + 1);
  // A set that is not there keeps the list.
  EXPECT_EQ(sets().MakeLoadList(9, list, 3), 3);
  EXPECT_EQ(sets().GetScriptCursor(), nullptr) << "reading a list starts no set";
}

// ---- A set script's enemy through the game's factory, headless: spawn, AI, death, removal ----

// A small controller on the common action set: it picks its next action by the player's distance
// every 30 thoughts (a one-row table: always action 31), keeps the body on its tables and turns the
// death action into the burst death.
constexpr SComChoice kWalk[] = {{31, 100.0f}};
constexpr SComRow kWalkRows[] = {kWalk};
constexpr SComRowSet kWalkBands[] = {kWalkRows};
constexpr float kOneBand[] = {0.0f};
const SComParam kSmallParam{kWalkBands, kWalkBands, kWalkBands, kOneBand, {}, {}, {}, nullptr};

class SmallCom : public CCom {
 public:
  void Bind(CNonPlayerDeath* body) {
    body_ = body;
    actionSet_.Init(&body->mEnemyCreateData, body, body);
    Init(&body->mEnemyCreateData, &kSmallParam, &actionSet_, body);
  }
  void Think() override {
    // The state is tested first, so thoughts stops counting once the controller is in its final
    // state. The count is raised after its value is used, which gives choices on thoughts 1, 31,
    // 61.
    if (mState != COM_STATE_FINAL && thoughts++ % 30 == 0) SetAction(SelectAction(0));
  }
  void MoveBody() override {
    ++moves;
    body_->FollowGround();
  }
  void UpdateCollision() override { body_->mCollision.Update(0, body_->mSpeed); }
  void SetAction(int32_t action) override {
    actions.push_back(action);
    // The death actions are recorded like the others, then handed to the body as reaction 999,
    // which starts the burst.
    if (action == COM_ACT_DEATH_GROUND || action == COM_ACT_DEATH_AIR) body_->SetReaction(999, nullptr);
  }

  int thoughts = 0;
  int moves = 0;
  std::vector<int32_t> actions;

 private:
  CNonPlayerDeath* body_ = nullptr;
  CComAction actionSet_;
};

struct SetEnemy : rigs::RigEnemy {
  SmallCom ai;
};

// Global because the class table's create function is a lambda without captures and cannot hold a
// pointer to the fixture's package.
rigs::EnemyPackage* gSetPackage = nullptr;

// The game's enemy source but for the loader: every load group finds the test's package.
class PackageSource : public CEnemySource {
 public:
  void* FindPackage(CGameLoader*, int) override { return gSetPackage->data(); }
};

class EnemySetLifeTest : public ::testing::Test {
 protected:
  static rigs::EnemyPackageSpec WithBody() {
    rigs::EnemyPackageSpec spec;
    spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};  // a defence sphere on joint 0
    spec.shapes = test::Sphere(50.0f);
    return spec;
  }
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
    gSetPackage = &package;
    classes.create[0] = [](SEnemyCreateData* r, void* p) -> CNonPlayer* {
      // The factory must pass on the package the source found; anything else gives no enemy.
      if (p != gSetPackage->data()) return nullptr;
      SetEnemy* enemy = rigs::RigEnemy::CreateAs<SetEnemy>(r, gSetPackage);
      if (enemy == nullptr) return nullptr;
      enemy->ai.Bind(enemy);
      enemy->mpCom = &enemy->ai;
      return enemy;
    };
    room.enemySets.mpSource = &source;
  }
  // The package goes with the fixture, so the global must not keep its address.
  void TearDown() override { gSetPackage = nullptr; }
  // One room frame: the collision frame opens, the player's attack and the works move, it
  // resolves, the works' post-move and draw, then the sets run.
  void Frame() {
    room.collisionGame.BeginFrame();
    player.manager.Update(0, 1.0f);
    world.MovePass();
    room.collisionGame.EndFrame();
    world.PostMoveAndDraw();
    // Last in the frame, so an enemy spawned here is moved for the first time in the next frame.
    room.enemySets.Move();
  }
  SetEnemy* Live() { return dynamic_cast<SetEnemy*>(room.enemySets.IterateStart()); }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage package{WithBody()};
  SEnemyClassTable classes{};
  rigs::EnemyClassScope scope{classes};
  PackageSource source;
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(5.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(EnemySetLifeTest, AScriptedEnemyThinksDiesIsRewardedLeavesAndTheScriptGoesOn) {
  ASSERT_TRUE(test::StartSetScript(
      room, block,
      {formats::SetSpawn(0, 0, 0, 0), formats::SetWaitCount(0, 60), formats::SetSpawn(0, 400, 0, 0), formats::SetEnd()}));
  room.player->mPos = FVECTOR{0.0f, 0.0f, 500.0f, 1.0f};

  Frame();
  SetEnemy* first = Live();
  ASSERT_NE(first, nullptr) << "the factory made the class of id 0";
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1);
  EXPECT_EQ(first->mEnemyCreateData.EnemyID, 0);
  EXPECT_EQ(first->ai.mAppearMode, 1) << "a set started with appear flag 0 enters with its appear motion";
  EXPECT_EQ(first->ai.actions, (std::vector<int32_t>{COM_ACT_NONE})) << "set up, not yet moved";

  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_EQ(first->ai.thoughts, 31);
  EXPECT_EQ(first->ai.moves, 31);
  EXPECT_EQ(first->ai.actions, (std::vector<int32_t>{COM_ACT_NONE, 31, 31})) << "a choice on thoughts 1 and 31";
  EXPECT_FLOAT_EQ(first->ai.mTargetDist, 500.0f);

  player.status.damage = 1000.0f;
  player.Activate(0, 1);
  // The enemy still thinks once in this frame, for the 32nd time, because the works move before
  // the collision is resolved.
  Frame();
  EXPECT_EQ(first->ai.actions.back(), COM_ACT_DEATH_GROUND);
  EXPECT_EQ(first->ai.mState, COM_STATE_FINAL);
  EXPECT_TRUE(first->IsSequenceActive(NPD_SEQ_BURST));

  int reward = 0;
  int removed = 0;
  // n counts from the frame after the fatal one, so 20 and 60 frames of burst show up as 21 and
  // 61; the limit of 100 ends the loop if the enemy stays.
  for (int n = 1; n <= 100 && removed == 0; ++n) {
    Frame();
    if (reward == 0 && !first->drops.empty()) reward = n;
    if (first->GetLifeState() != WORK_STATE_RUNNING) removed = n;
  }
  EXPECT_EQ(reward, 21) << "the burst's reward at 20 frames";
  EXPECT_EQ(removed, 61) << "and its end at 60";
  EXPECT_EQ(first->ai.thoughts, 32) << "no choices after the death";
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);

  // The wait saw it gone on that frame; 60 frames later the script spawns the next.
  for (int i = 0; i < 59; ++i) Frame();
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  Frame();
  SetEnemy* second = Live();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mPos.x, 400.0f);
  EXPECT_EQ(second->ai.actions, (std::vector<int32_t>{COM_ACT_NONE})) << "a new enemy with its own controller";
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1);
}

}  // namespace
