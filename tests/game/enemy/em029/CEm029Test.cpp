#include "game/enemy/em029/CEm029.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/camera/CCameraBoss.h"
#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em029/CEm029Shl00.h"
#include "game/enemy/em029/CEm029Shl01.h"
#include "game/enemy/em029/CEm029Shl02.h"
#include "game/enemy/em029/CEm029Shl03.h"
#include "game/enemy/em029/CEm029Shl04.h"
#include "game/enemy/em029/CEm029Shl05.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "high/model/CModel.h"
#include "high/effect/CValueMgr.h"
#include "high/model/MdlFile.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkMove.h"
#include "tests/game/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/Em029Package.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/FakePlayer.h"

namespace {

using test::Em029Package;
using test::Em029PackageSpec;

constexpr float kTwoPi = 6.2831855f;

SEnemyCreateData Record(int32_t word40 = 0) {
  SEnemyCreateData record = test::EnemyRecord(EM029_ENEMY_ID, 100.0f, 20.0f, 300.0f);
  record.RotY = 0x1234;
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + 40, &word40, 4);
  return record;
}

template <class T>
std::vector<T*> Live(int list = EM029_SHELL_WORK_LIST) {
  std::vector<T*> out;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) {
    if (auto* t = dynamic_cast<T*>(work); t != nullptr && !work->IsGone()) out.push_back(t);
  }
  return out;
}

// The difficulty value the AI reads (its level then follows).
void SetDifficulty(CDifficult* difficult, float value) {
  MissionRankRecord record{};
  record.start = value;
  record.maximum = value;
  difficult->Set(&record);
}

// The height of a box volume's highest corner.
float TopOf(const CCollision& box) {
  float top = box.mCentre.y;
  for (const FVECTOR& corner : box.mWorld.box.corner) top = std::max(top, corner.y);
  return top;
}

int16_t YawOf(const IActor* actor) { return static_cast<int16_t>(GetEnemyYaw(actor)); }

struct Em029 : ::testing::Test {
  test::EnemyWorld world;
  fake::Room room;
  CDifficult difficult;

  void SetUp() override {
    CEm029::ResetCarry();
    world.RegisterEffects({{2, 402}, {3, 327}, {3, 821}, {3, 234}, {3, 641}, {2, 353}, {3, 879}, {3, 252},
                           {3, 820}, {3, 822}, {3, 585}, {3, 796}, {3, 797}, {3, 802}, {2, 533}, {3, 735},
                           {3, 206}, {3, 207}, {3, 208}, {3, 209}, {2, 413}, {3, 467}, {2, 414}, {3, 280}});
    SetDifficulty(&difficult, 0.0f);
    room.world.mpDifficult = &difficult;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    room.world.mpDifficult = nullptr;
    gWorkMove.KillAll();
    world.Frames(2);
    CEm029::ResetCarry();
    // The bosses asked for the boss camera on themselves.
    gBossCameraRequest = BossCameraRequest{};
    gCameraHintWord = 0;
  }

  // Created and set up by its first frame (the cart sets itself up in the same pass).
  CEm029* Spawn(SEnemyCreateData record, Em029Package& package) {
    auto* boss = static_cast<CEm029*>(CEm029::Create(&record, package.data()));
    if (boss == nullptr) return nullptr;
    boss->mPackageSize = package.Size();
    world.Frames(1);
    return boss->IsGone() ? nullptr : boss;
  }
  // Frames until the condition holds (at most `limit`); the frames it took.
  template <class F>
  int Until(F done, int limit = 2000) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return f;
      world.Frames(1);
    }
    return -1;
  }
  // A second-fight boss set up and run a frame; its ram and its cart's ram.
  std::array<CCollisionMgr*, 2> Rams() {
    CEm029* boss = Spawn(Record(1), package);
    if (boss == nullptr) return {};
    world.Frames(1);
    return {&boss->mRam, &boss->Cart()->mRam};
  }
  // The boss asked to go; its cart follows it in the next frame.
  void Remove(CEm029* boss) {
    boss->RequestKill();
    world.Frames(2);
  }
  // The boss at process n from its first sub-step.
  static void Force(CEm029* boss, int n) {
    boss->CWork::mStep[1] = static_cast<uint8_t>(n);
    boss->CWork::mStep[2] = 0;
    boss->mMotionNo = 255;
  }

  Em029Package package;
};

// ---- Creation ----

TEST_F(Em029, CreatesInListThreeWithItsCartAndLevelsByDifficulty) {
  struct Case {
    float difficulty;
    int level;
  } cases[] = {{0.0f, 0}, {299.0f, 0}, {300.0f, 1}, {499.0f, 1}, {500.0f, 2}, {799.0f, 2}, {800.0f, 3}};
  for (const Case& c : cases) {
    SetDifficulty(&difficult, c.difficulty);
    CEm029* boss = Spawn(Record(), package);
    ASSERT_NE(boss, nullptr) << c.difficulty;
    EXPECT_EQ(boss->GetListIndex(), 3);
    EXPECT_EQ(boss->mLevel, c.level) << c.difficulty;
    ASSERT_NE(boss->Cart(), nullptr);
    EXPECT_EQ(boss->Cart()->GetListIndex(), 3);
    EXPECT_EQ(boss->Cart()->Boss(), boss);
    EXPECT_EQ(boss->Cart()->mLevel, c.level) << "the cart takes its boss's level";
    EXPECT_EQ(boss->Cart()->mClass, EM029_CART_CLASS_CODE);
    EXPECT_FLOAT_EQ(boss->mHpMax, 9000.0f);
    EXPECT_TRUE(boss->mGauge.IsEmpty()) << "no gauge file loaded: no gauge";
    Remove(boss);
  }
}

TEST_F(Em029, SkeletonsLargerThanTheirBonesAreRefused) {
  AssertRecorder asserts;
  struct Case {
    const char* name;
    Em029PackageSpec spec;
  } cases[] = {
      {"body 34", [] { Em029PackageSpec s; s.bodyJoints = 34; return s; }()},
      {"extra 10", [] { Em029PackageSpec s; s.extraJoints[1] = 10; return s; }()},
      {"fifth 6", [] { Em029PackageSpec s; s.fifthJoints = 6; return s; }()},
      {"no shadow", [] { Em029PackageSpec s; s.missing = 10; return s; }()},
  };
  for (Case& c : cases) {
    Em029Package bad(c.spec);
    SEnemyCreateData record = Record();
    auto* boss = static_cast<CEm029*>(CEm029::Create(&record, bad.data()));
    ASSERT_NE(boss, nullptr) << c.name;
    boss->mPackageSize = bad.Size();
    world.Frames(1);
    EXPECT_TRUE(boss->IsGone()) << c.name << ": the set-up removes the boss";
  }
  EXPECT_GE(asserts.Count(), 4);
  world.Frames(1);
  EXPECT_EQ(test::EnemyWorld::EnemyWorks(), 0);
  EXPECT_TRUE(Live<CEm029>(3).empty());
}

TEST_F(Em029, ACartThatCannotSetUpLeavesTheBossAlone) {
  AssertRecorder asserts;
  Em029PackageSpec spec;
  spec.cartJoints = 34;
  Em029Package bad(spec);
  CEm029* boss = Spawn(Record(), bad);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  EXPECT_EQ(boss->Cart(), nullptr);
  EXPECT_FALSE(boss->IsGone());
  // Without a cart the runs are faster.
  Force(boss, 4);
  world.Frames(1);
  EXPECT_FLOAT_EQ(boss->Velocity().z, 26.249998f);
}

TEST_F(Em029, TheFightComesFromTheRecordAndTheRoom) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 900);
  CEm029* shown = Spawn(Record(0), package);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->mFightMode, EM029_FIGHT_DISPLAY);
  EXPECT_FLOAT_EQ(shown->mPos.x, 100.0f);
  EXPECT_FLOAT_EQ(shown->mPos.z, 300.0f);
  EXPECT_EQ(YawOf(shown), 0x1234);
  world.Frames(30);
  EXPECT_FLOAT_EQ(shown->mPos.x, 100.0f) << "no process runs";
  EXPECT_EQ(shown->Process(), 1);

  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
  CEm029* first = Spawn(Record(0), package);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mFightMode, EM029_FIGHT_FIRST);
  EXPECT_EQ(gBossCameraRequest.mode, 1);
  EXPECT_EQ(YawOf(first), static_cast<int16_t>(0xA000)) << "facing B";
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 9000.0f) << "only room 228 carries";

  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  CEm029* second = Spawn(Record(1), package);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mFightMode, EM029_FIGHT_SECOND);
  EXPECT_EQ(gBossCameraRequest.mode, 2);
  EXPECT_EQ(second->Process(), 2);
  EXPECT_NEAR(second->mPos.x, 2500.0f, 0.01f);
  EXPECT_NEAR(second->mPos.z, 2500.0f, 0.01f);
  EXPECT_EQ(YawOf(second), 0) << "turned to the player";
}

TEST_F(Em029, StartsTheFirstFightAtTheStartPoint) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->Process(), 1);
  world.Frames(1);
  EXPECT_EQ(boss->Process(), 3) << "process 1 leads on at once";
  EXPECT_NEAR(boss->mPos.x, 2950.0f, 0.01f);
  EXPECT_NEAR(boss->mPos.y, 7016.0f, 0.01f);
  EXPECT_NEAR(boss->mPos.z, 2950.0f, 0.01f);
  EXPECT_EQ(boss->mFlag & (EM029_FLAG_BRAKED | EM029_FLAG_TO_B), EM029_FLAG_BRAKED | EM029_FLAG_TO_B);
}

// ---- Room 228 ----

TEST_F(Em029, TheCorridorCarriesTheFirstFightsVitality) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM029_ROOM_CORRIDOR);
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  room.enemySets.AddEnemy(boss);
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 9000.0f);
  boss->mDamageResult.hp = 8000.0f;
  world.Frames(1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 8000.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1);
  boss->mDamageResult.hp = 7100.0f;
  world.Frames(3);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1) << "a boss out of the list is left unchanged";
  EXPECT_FALSE(boss->IsGone()) << "it keeps moving";

  // A death there still leaves 7200.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  world.Frames(1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);

  // The second fight: from the carry, or 7000 from none.
  CEm029* next = Spawn(Record(1), package);
  ASSERT_NE(next, nullptr);
  EXPECT_FLOAT_EQ(next->Hp(), 7200.0f);
  EXPECT_FLOAT_EQ(next->mGaugeHp, 7200.0f);
  // The dying first fight keeps writing its share while it fades: let it go first.
  Remove(boss);
  CEm029::sCarryHp = 0.0f;
  CEm029* fresh = Spawn(Record(1), package);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FLOAT_EQ(fresh->Hp(), 7000.0f);
}

TEST_F(Em029, HitStopHoldsTheProcessesButNotTheFrame) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  ASSERT_EQ(boss->Process(), 2);
  const float timer = boss->mTimer;
  boss->mHitStop = 5.0f;
  boss->mFlag |= 0x10000000;
  world.MovePass();
  EXPECT_EQ(boss->mFlag & 0x10000000, 0u) << "the high bits are this frame's";
  EXPECT_FLOAT_EQ(boss->mTimer, timer) << "no process during hit-stop";
  EXPECT_TRUE(boss->IsDrawRequested()) << "drawing goes on";
  world.PostMoveAndDraw();
  world.Frames(5);
  EXPECT_LT(boss->mTimer, timer);
}

// ---- First fight ----

TEST_F(Em029, TheFirstChargePassesTheMiddleAndLeavesPastB) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  ASSERT_GE(Until([&] { return boss->Process() == 4; }), 0);
  world.Frames(1);
  EXPECT_FLOAT_EQ(boss->Velocity().z, 25.0f);
  std::vector<int> seen;
  Until([&] {
    if (seen.empty() || seen.back() != boss->Process()) seen.push_back(boss->Process());
    return boss->Process() == 8;
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 8})) << "no brake on the first run";
  EXPECT_LT(boss->mPos.x, 400.0f);
  EXPECT_LT(boss->mPos.z, 400.0f);
}

TEST_F(Em029, ReentersAtTheEndFartherFromThePlayerAndAtAOnATie) {
  struct Case {
    FVECTOR player;
    float x;
    bool toB;
  } cases[] = {
      {{3000.0f, 7016.0f, 3000.0f, 1.0f}, 5600.0f, true},  // equal distances
      {{500.0f, 7016.0f, 500.0f, 1.0f}, 5600.0f, true},
      {{5000.0f, 7016.0f, 5000.0f, 1.0f}, 400.0f, false},
  };
  for (const Case& c : cases) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    room.player->mPos = c.player;
    Force(boss, 8);
    ASSERT_GE(Until([&] { return boss->Process() == 9; }, 400), 0);
    EXPECT_NEAR(boss->mPos.x, c.x, 60.0f);
    EXPECT_EQ((boss->mFlag & EM029_FLAG_TO_B) != 0, c.toB);
    const int16_t expected = c.toB ? static_cast<int16_t>(0xA000) : static_cast<int16_t>(0x2000);
    EXPECT_NEAR(YawOf(boss), expected, 2);
    Remove(boss);
  }
}

TEST_F(Em029, LapGroupsChooseChargeOrSprintAndTheBrakeExits) {
  struct Case {
    int level;
    int lapsBefore;
    int next;
  } reentries[] = {{0, 0, 18}, {0, 1, 18}, {0, 2, 4}, {0, 5, 4}, {0, 6, 4}, {1, 2, 18}, {1, 3, 4}, {3, 7, 4}, {3, 8, 4}};
  for (const Case& c : reentries) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mLapCount = static_cast<uint8_t>(c.lapsBefore);
    Force(boss, 9);
    ASSERT_GE(Until([&] { return boss->Process() != 9; }, 100), 0);
    EXPECT_EQ(boss->Process(), c.next) << "level " << c.level << " laps " << c.lapsBefore;
    EXPECT_EQ(boss->mLapCount, c.lapsBefore + 1);
    EXPECT_EQ(boss->mFlag & EM029_FLAG_BRAKED, 0u) << "the next run may brake";
    Remove(boss);
  }
  struct Brake {
    int level;
    int laps;
    int next;
  } brakes[] = {{0, 6, 0}, {0, 7, 15}, {1, 8, 0}, {1, 9, 15}};
  for (const Brake& b : brakes) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(b.level);
    boss->mLapCount = static_cast<uint8_t>(b.laps);
    Force(boss, 7);
    ASSERT_GE(Until([&] { return boss->Process() != 7; }, 100), 0);
    EXPECT_EQ(boss->Process(), b.next) << "level " << b.level << " laps " << b.laps;
    Remove(boss);
  }
}

TEST_F(Em029, LaterChargesBrakeOnceNearTheStart) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  boss->mFlag &= ~EM029_FLAG_BRAKED;
  boss->mPos = EM029_END_POS_A;
  boss->mFlag |= EM029_FLAG_TO_B;
  boss->SetYaw16(static_cast<int16_t>(0xA000));
  Force(boss, 4);
  ASSERT_GE(Until([&] { return boss->Process() == 7; }, 400), 0);
  const float dx = boss->mPos.x - EM029_START_POS.x, dz = boss->mPos.z - EM029_START_POS.z;
  EXPECT_LT(std::sqrt(dx * dx + dz * dz), 1000.0f);
  EXPECT_GT(std::sqrt(dx * dx + dz * dz), 950.0f) << "at the first frame within 1000";
  EXPECT_NE(boss->mFlag & EM029_FLAG_BRAKED, 0u);
  // After the wait the charge goes on and does not brake again.
  boss->mPos = EM029_START_POS;
  Force(boss, 4);
  std::vector<int> seen;
  Until([&] {
    if (seen.empty() || seen.back() != boss->Process()) seen.push_back(boss->Process());
    return boss->Process() == 8;
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 8}));
}

// ---- Second fight ----

TEST_F(Em029, CirclingSwitchesOffsetsAndTurnRatesByDistance) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  struct Case {
    float distance;
    int16_t before;
    int16_t offset;
    int turn;
  } cases[] = {
      {2000.0f, 0, static_cast<int16_t>(0xBD29), 728},
      {1850.0f, 0, static_cast<int16_t>(0xBD29), 182},
      {1750.0f, 123, 123, 182},
      {1600.0f, 0, static_cast<int16_t>(0xC16D), 182},
  };
  for (const Case& c : cases) {
    Force(boss, 16);
    boss->mOrbitCount = 40;
    boss->mPos = FVECTOR{EM029_CENTER_POS.x, 0.0f, EM029_CENTER_POS.z - c.distance, 1.0f};
    boss->mOrbitOffset = c.before;
    boss->SetYaw16(0);  // far from the wanted heading
    boss->RunProcessSecond();
    EXPECT_EQ(boss->mOrbitOffset, c.offset) << c.distance;
    EXPECT_EQ(std::abs(YawOf(boss)), c.turn) << c.distance;
  }
}

TEST_F(Em029, EmergencesBeforeTheCallByLevel) {
  struct Case {
    int level;
    int count;
    int next;
  } cases[] = {{0, 1, 18}, {0, 2, 7}, {1, 2, 18}, {1, 3, 7}};
  for (const Case& c : cases) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mEmergeCount = static_cast<uint8_t>(c.count);
    Force(boss, 9);
    ASSERT_GE(Until([&] { return boss->Process() != 9; }, 100), 0);
    EXPECT_EQ(boss->Process(), c.next) << c.level << "/" << c.count;
    Remove(boss);
  }
}

TEST_F(Em029, TheAimedBurstChoosesItsBranchAndCooldown) {
  struct Case {
    int level;
    int difficulty;
    float cooldown;
    int subStep;
    float cooldownAfter;
  } cases[] = {
      {0, 2, 0.0f, 3, 1200.0f},  // level 0: always branch B
      {2, 2, 0.0f, 1, 1200.0f},
      {2, 2, 10.0f, 3, 1200.0f},
      {2, 4, 0.0f, 1, 0.0f},  // difficulty 4 keeps no cooldown
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mShotCooldown = c.cooldown;
    boss->mPos = EM029_CENTER_POS;  // within 600 of the centre
    Force(boss, 14);
    boss->RunProcessSecond();
    EXPECT_EQ(boss->SubStep(), c.subStep) << c.level << "/" << c.difficulty;
    EXPECT_FLOAT_EQ(boss->mShotCooldown, c.cooldownAfter == 0.0f ? c.cooldown : c.cooldownAfter);
    if (c.subStep == 3) {
      ASSERT_EQ(Live<CEm029Shl04>().size(), 1u) << "the chasing orb";
      EXPECT_EQ(Live<CEm029Shl04>()[0]->mType, 2);
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, DiveShellsByDifficultyLevelAndVitality) {
  struct Case {
    int difficulty;
    int level;
    float hp;
    int count;
    int type;
  } cases[] = {
      {4, 0, 9000.0f, 3, 0}, {2, 2, 1700.0f, 5, 0}, {2, 1, 1700.0f, 5, 3},
      {2, 0, 5000.0f, 3, 3}, {2, 3, 5500.0f, 0, -1},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mDamageResult.hp = c.hp;
    world.Frames(1);  // the rate follows the vitality
    Force(boss, 8);
    boss->RunProcessSecond();
    const auto orbs = Live<CEm029Shl04>();
    EXPECT_EQ(static_cast<int>(orbs.size()), c.count) << c.difficulty << "/" << c.level << "/" << c.hp;
    for (const CEm029Shl04* orb : orbs) EXPECT_EQ(orb->mType, c.type);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, VolleysFireNothingAtLevelZero) {
  for (int level : {0, 1}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(level);
    Force(boss, 12);
    int waves = 0;
    for (int f = 0; f < 9 && boss->Process() == 12; ++f) {
      boss->mShotTimer = 0.5f;
      boss->RunProcessSecond();
      waves = static_cast<int>(Live<CEm029Shl05>().size());
    }
    EXPECT_EQ(waves > 0, level > 0) << level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, TheTimeTrickStopsTimeAndBrightensTheBoss) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 3500.0f, 1.0f};
  Force(boss, 19);
  world.Frames(1);
  EXPECT_EQ(gFadeControl.GetColor(), 0x80FFFFFFu) << "the white flash";
  gFadeControl.Reset();
  EXPECT_NEAR(boss->mPos.z, 500.0f, 1.0f) << "behind the centre, away from the player";
  EXPECT_NEAR(boss->mPos.y, 470.0f, 0.01f);
  world.Frames(1);
  EXPECT_EQ(room.player->mTimeControl.GetType(), TIME_CONTROL_STOP);
  EXPECT_EQ(room.player->mTimeControl.GetState(), TIME_STATE_SPREAD);
  EXPECT_EQ(boss->mBrightDraw, 1);
  EXPECT_EQ(gFadeControl.GetColor(), 0x80FFFFFFu) << "the bright draw's own flash";
  EXPECT_EQ(boss->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
  EXPECT_EQ(boss->Cart()->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
  ASSERT_GE(Until([&] { return boss->Process() == 9; }, 100), 0);
  EXPECT_NE(boss->mFlag & EM029_FLAG_TRICK_EMERGE, 0u);
  boss->SetBrightDraw(0);
  EXPECT_EQ(boss->mBrightDraw, 0);
  EXPECT_NE(boss->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
}

// ---- Hits and death ----

TEST_F(Em029, LightReactionsFlinchThenStaggerAndAttacksBlockThem) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->SetAction(0);
  EXPECT_EQ(boss->Process(), 20);
  boss->SetAction(1);
  EXPECT_EQ(boss->Process(), 13);
  boss->SetAction(6);
  EXPECT_EQ(boss->Process(), 20) << "the count starts again";
  Force(boss, 4);
  boss->SetAction(3);
  EXPECT_EQ(boss->Process(), 13);
  Force(boss, 8);
  boss->mFlag |= EM029_FLAG_NO_STAGGER;
  boss->SetAction(3);
  boss->SetAction(0);
  EXPECT_EQ(boss->Process(), 8);
}

TEST_F(Em029, HitsStaggerOnlyOnJointSixAndAlwaysDamage) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.hitType = 0;
  hit.damage = 100.0f;
  hit.critical = 0.0f;
  struct Case {
    uint8_t attackClass;
    int joint;
    bool busy;
    bool stagger;
  } cases[] = {{3, 6, false, true}, {4, 6, false, true}, {5, 6, false, true}, {7, 6, false, true},
               {3, 2, false, false}, {1, 6, false, false}, {6, 6, false, false}, {3, 6, true, false}};
  for (const Case& c : cases) {
    Force(boss, 4);
    boss->mFlag = c.busy ? EM029_FLAG_NO_STAGGER : 0u;
    hit.attackClass = c.attackClass;
    const float before = boss->Hp();
    boss->OnHit(&hit, nullptr, &boss->mPos, c.joint);
    EXPECT_EQ(boss->Process() == 13, c.stagger) << int{c.attackClass} << "/" << c.joint << "/" << c.busy;
    EXPECT_LT(boss->Hp(), before) << "the hit still damages";
    EXPECT_FLOAT_EQ(boss->mLookTimer, 60.0f);
  }
  boss->mDamageResult.hp = 0.0f;
  boss->SetProcess(3);
  EXPECT_NE(boss->Process(), 3) << "no process change at vitality 0";
}

TEST_F(Em029, DeathPlaysItsMotionFadesAndPaysByRoom) {
  struct Case {
    int room;
    int32_t word40;
    bool atStart;
    bool atEnd;
  } cases[] = {{EM029_ROOM_CORRIDOR, 1, true, false}, {417, 1, false, true}, {438, 0, false, true},
               {100, 1, false, false}, {EM029_ROOM_CORRIDOR, 0, false, false}};
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    room.event.mRewardOrb = 0;
    room.event.mRewardStyle = 0.0f;
    CEm029* boss = Spawn(Record(c.word40), package);
    ASSERT_NE(boss, nullptr);
    boss->SetAction(COM_ACT_DEATH_GROUND);
    EXPECT_EQ(boss->CWork::mStep[0], 2);
    EXPECT_FLOAT_EQ(boss->Hp(), 0.0f);
    const int expected = static_cast<int>(boss->ScaleOrbAmount(9000));
    EXPECT_EQ(room.event.mRewardOrb, c.atStart ? expected : 0) << c.room;
    world.Frames(1);
    EXPECT_EQ(boss->mMotionNo, 13);
    const int frames = Until([&] { return boss->IsGone(); }, 200);
    ASSERT_GE(frames, 60) << "the fade takes 60 frames";
    EXPECT_EQ(room.event.mRewardOrb, c.atStart || c.atEnd ? expected : 0) << c.room;
    EXPECT_FLOAT_EQ(room.event.mRewardStyle, c.atStart || c.atEnd ? 7000.0f : 0.0f);
    world.Frames(2);
    EXPECT_TRUE(Live<CEm029Cart>(3).empty()) << "the cart ends with its boss";
  }
}

// The recovery's value (802, on joint 6) and the death's (735, on joint 1) follow the boss's bones;
// made to outlast its fade, they let go of the bones when the boss goes and its bones with it.
struct Em029LastingValues : Em029 {
  void SetUp() override {
    // Registered before the rig's short ones; child 899 is the rig's value child.
    for (int16_t no : {802, 735}) {
      gValueMgr.Register(lasting.data(), static_cast<uint32_t>(lasting.size()), no);
    }
    Em029::SetUp();
  }
  std::vector<uint8_t> lasting = test::WriteValue({test::ValueEntry{1, 899, 2000}});
};

TEST_F(Em029LastingValues, ItsValuesLetGoOfItsBonesWhenItGoes) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 417);
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  const auto count = [](int no) {
    int n = 0;
    for (const test::MadeEffect& e : test::EnemyWorld::Effects()) n += e.kind == 3 && e.no == no ? 1 : 0;
    return n;
  };
  Force(boss, 14);
  world.Frames(1);
  ASSERT_EQ(count(802), 1) << "the recovery's value";
  boss->SetAction(COM_ACT_DEATH_GROUND);
  ASSERT_GE(Until([&] { return count(735) == 1; }, 200), 0) << "the death's value";
  ASSERT_GE(Until([&] { return boss->IsGone(); }, 200), 0);
  world.Frames(2);
  EXPECT_TRUE(Live<CEm029Cart>(3).empty());
  EXPECT_EQ(count(802) + count(735), 2) << "they outlast the boss";
  EXPECT_EQ(test::EffectEnv::FollowingReleased(), 0);
}

// ---- The cart ----

TEST_F(Em029, CartHitsFallOnTheOwnersVitalityOnly) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.damage = 300.0f;
  hit.critical = 0.0f;
  hit.gauge1Damage = 50.0f;
  hit.gauge2Damage = 50.0f;
  const float gauges[2] = {boss->mDamageResult.gauge1, boss->mDamageResult.gauge2};
  cart->Damage(&hit, nullptr, &cart->mPos);
  EXPECT_LT(boss->Hp(), 9000.0f);
  EXPECT_FLOAT_EQ(cart->Hp(), 99999.0f);
  EXPECT_FLOAT_EQ(boss->mDamageResult.gauge1, gauges[0]);
  EXPECT_FLOAT_EQ(boss->mDamageResult.gauge2, gauges[1]);
  boss->mDamageResult.hp = 0.0f;
  cart->Damage(&hit, nullptr, &cart->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), 0.0f);
}

TEST_F(Em029, MotionChangesKeepTheWheelAngles) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  world.Frames(3);
  cart->mWheelAngle[0] = 1000;
  cart->mWheelRef[0] = 555;
  boss->SetMotion(7);
  EXPECT_EQ(cart->mWheelAngle[0], 1000);
  world.Frames(1);
  EXPECT_EQ(cart->mWheelAngle[0], 1000) << "a still wheel motion adds nothing after the re-base";
}

TEST_F(Em029, AFactoryCartRemovesItselfAndLeavesTheLiveList) {
  SEnemyCreateData record = test::EnemyRecord(EM029_CART_ENEMY_ID);
  CEm029Cart* cart = static_cast<CEm029Cart*>(CEm029Cart::Create(&record, package.data(), 0));
  ASSERT_NE(cart, nullptr);
  room.enemySets.AddEnemy(cart);
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  world.Frames(1);
  EXPECT_TRUE(cart->IsGone());
  world.Frames(1);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
}

// ---- Attack requests ----

TEST_F(Em029, TheRowLobsSixAndEndsNearThePlayer) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);  // bombs fly off screen too
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  room.player->mPos = FVECTOR{boss->mPos.x + 2000.0f, boss->mPos.y, boss->mPos.z, 1.0f};
  boss->mFlag |= EM029_FLAG_BUSY;
  cart->mLevel = 0;
  cart->RequestAttack(1);
  std::vector<int> launches;
  for (int f = 0; f < 160; ++f) {
    const size_t before = Live<CEm029Shl02>().size();
    world.Frames(1);
    if (Live<CEm029Shl02>().size() > before) launches.push_back(f);
    boss->mPos = cart->mPos;  // keep the distance
  }
  ASSERT_EQ(launches.size(), 6u);
  for (size_t i = 1; i < launches.size(); ++i) EXPECT_EQ(launches[i] - launches[i - 1], 15) << i;
  cart->RequestAttack(1);
  world.Frames(1);
  room.player->mPos = cart->mPos;
  world.Frames(1);
  EXPECT_EQ(cart->mAttackReq & 2u, 0u) << "within 600 the row ends";
}

TEST_F(Em029, FirstFightRequestsOnlyFromLevelTwo) {
  room.player->mPos = FVECTOR{0.0f, 7016.0f, 6000.0f, 1.0f};
  for (int level : {0, 1, 3}) {
    SetDifficulty(&difficult, level == 3 ? 900.0f : level * 300.0f);
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    world.Frames(2);
    EXPECT_EQ((boss->Cart()->mAttackReq & 2u) != 0, level == 3) << level;
    Remove(boss);
  }
}

TEST_F(Em029, TriggersRequestVolleysAndLargeValuesAreIgnored) {
  // Process 0 (the wait) is free; process 2 (the start) is busy (0x20000000).
  struct Case {
    uint8_t trigger;
    int process;
    uint32_t ownerFlags;
    uint32_t requests;
    bool reported;
  } cases[] = {
      {255, 0, EM029_FLAG_CART_DROP, 1u << 5, false}, {255, 0, 0, 1u << 2, false}, {255, 2, 0, 0, false},
      {4, 0, 0, 1u << 4, false},                     {15, 0, 0, 1u << 15, false}, {40, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Em029PackageSpec spec;
    spec.cartTrigger[c.process] = c.trigger;  // the cart plays the process's motion
    Em029Package triggered(spec);
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 9000.0f, 1.0f};
    CEm029* boss = Spawn(Record(1), triggered);
    ASSERT_NE(boss, nullptr);
    AssertRecorder asserts;
    Force(boss, c.process);
    for (int f = 0; f < 6; ++f) {
      boss->mFlag |= c.ownerFlags;
      world.Frames(1);
      if (boss->Cart()->mAttackReq != 0) break;
    }
    EXPECT_EQ(boss->Cart()->mAttackReq & ~(1u << 1), c.requests) << int{c.trigger};
    EXPECT_EQ(asserts.Count() > 0, c.reported) << int{c.trigger};
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, BurstLeadsWithAnOrbOnlyWhenWeak) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  for (float hp : {2700.0f, 2610.0f}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mDamageResult.hp = hp;
    Force(boss, 0);
    boss->mTimer = 1000.0f;
    world.Frames(1);
    boss->Cart()->RequestAttack(2);
    world.Frames(1);
    const auto orbs = Live<CEm029Shl04>();
    EXPECT_EQ(orbs.size(), hp <= 2610.0f ? 1u : 0u) << hp << " (" << int{boss->mHpRate} << " %)";
    if (!orbs.empty()) {
      EXPECT_EQ(orbs[0]->Owner(), boss->Cart()) << "the cart owns it";
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, SpreadDropsBallsInOneOfFourPatterns) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  std::vector<int> patterns;
  for (int round = 0; round < 12; ++round) {
    boss->Cart()->EndAttack(3);
    boss->Cart()->RequestAttack(3);
    ASSERT_GE(Until([&] { return Live<CEm029Shl01>().size() == 3; }, 40), 0);
    int pattern = 0;
    for (const CEm029Shl01* ball : Live<CEm029Shl01>()) {
      if ((ball->mType & 0x80) != 0) pattern |= 1 << ball->mIndex;
    }
    patterns.push_back(pattern);
    for (CEm029Shl01* ball : Live<CEm029Shl01>()) ball->RequestKill();
    world.Frames(1);
  }
  for (int p : patterns) EXPECT_TRUE(p == 0 || p == 7 || p == 1 || p == 6) << p;
}

TEST_F(Em029, DropPlacesSixOrbsThenRests) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  cart->RequestAttack(5);
  std::vector<int> drops;
  int made = 0;
  for (int f = 0; f < 1600; ++f) {
    world.Frames(1);
    const int now = static_cast<int>(Live<CEm029Shl04>().size());
    if (now > 0) {
      drops.push_back(f);
      ++made;
      for (CEm029Shl04* orb : Live<CEm029Shl04>()) orb->RequestKill();
    }
    boss->mTimer = 1000.0f;
    if ((cart->mAttackReq & (1u << 5)) == 0) break;
  }
  ASSERT_EQ(made, 6);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_EQ(drops[i] - drops[i - 1], 180) << i;
  EXPECT_EQ(cart->mAttackReq & (1u << 5), 0u);
}

// ---- Shells ----

TEST_F(Em029, SpikesArePlacedAroundThePlayerByLevel) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->SetYaw16(0);
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 1000.0f, 1.0f};
  boss->mLevel = 3;
  CEm029Shl00* top = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 6);
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->mPos.x, 1000.0f, 0.01f);
  EXPECT_NEAR(top->mPos.y, 350.0f, 0.01f);
  EXPECT_NEAR(top->mPos.z, 1000.0f, 0.01f);
  CEm029Shl00* side = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 1);
  ASSERT_NE(side, nullptr);
  EXPECT_NEAR(side->mPos.y, 50.0f, 0.01f);
  boss->mLevel = 0;
  CEm029Shl00* quarter = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 1);
  EXPECT_NEAR(quarter->mPos.x, 1300.0f, 0.5f);
  EXPECT_NEAR(quarter->mPos.y, 200.0f, 0.01f);
  // Index 6 waits 110 + 18 frames, then flies at most 300 frames.
  int waited = Until([&] { return top->Velocity().z > 0.0f; }, 200);
  EXPECT_EQ(waited, 110 + 18);
}

TEST_F(Em029, BallsStartSlowBehindAFastCartAndBurstOnTouch) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->Velocity().z = 10.0f;
  CEm029Shl01* slow = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0, 1);
  ASSERT_NE(slow, nullptr);
  EXPECT_FLOAT_EQ(slow->Velocity().z, 10.0f);
  EXPECT_EQ(YawOf(slow), static_cast<int16_t>(YawOf(boss) - 0x8000));
  boss->Velocity().z = 16.0f;
  CEm029Shl01* fast = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0x80, 2);
  EXPECT_FLOAT_EQ(fast->Velocity().z, 5.0f);
}

TEST_F(Em029, BombsAreRefusedWhenThePlayerCannotBeReached) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);  // the cart's bones in place
  boss->mAboveBits = 0x100;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm029Shl02* above = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  ASSERT_NE(above, nullptr);
  EXPECT_TRUE(above->IsGone()) << "the player stands on the cart";
  boss->mAboveBits = 0;
  room.player->mActionKind = 44;
  CEm029Shl02* hard = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  EXPECT_FALSE(hard->IsGone()) << "difficulty 4 fires anyway";
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  CEm029Shl02* blocked = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  EXPECT_TRUE(blocked->IsGone());
  // The launch speed clamps the distance to 1000..4000 for types 0 and 2, not for type 1.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  room.player->mActionKind = 0;
  room.player->mPos = boss->mPos;
  CEm029Shl02* near = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  EXPECT_FLOAT_EQ(near->Velocity().z, 1000.0f / 85.0f);
  CEm029Shl02* grouped = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 2, 0x21);
  EXPECT_FLOAT_EQ(grouped->Velocity().z, 1000.0f / 73.0f);
}

TEST_F(Em029, TheFanAndTheCrossOfTheChargedShots) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->SetYaw16(0);
  for (int level : {0, 2}) {
    boss->mLevel = static_cast<uint8_t>(level);
    CEm029Shl03* fan = Em029Spawn<CEm029Shl03>(boss, boss->GetBone(15), 1, 0);
    ASSERT_NE(fan, nullptr);
    world.Frames(31);
    std::vector<int> yaws;
    for (CEm029Shl03* s : Live<CEm029Shl03>()) {
      if (s->mType == EM029_SHL03_SPHERE) yaws.push_back(YawOf(s));
    }
    const std::vector<int> expected =
        level == 0 ? std::vector<int>{-0x4000, 0, 0x4000} : std::vector<int>{-0x4000, -0x2000, 0, 0x2000, 0x4000};
    ASSERT_EQ(yaws.size(), expected.size()) << level;
    for (size_t i = 0; i < yaws.size(); ++i) EXPECT_NEAR(yaws[i], expected[i], 200) << level << "/" << i;
    gWorkMove.KillAll();
    world.Frames(1);
    boss = Spawn(Record(1), package);
    boss->SetYaw16(0);
  }
  // The cross closes on where the player stood when it started.
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 1000.0f, 1.0f};
  Em029Spawn<CEm029Shl03>(boss, boss->GetBone(15), 2, 0);
  world.Frames(1);
  room.player->mPos = FVECTOR{-3000.0f, 0.0f, 0.0f, 1.0f};
  world.Frames(30);
  auto spheres = Live<CEm029Shl03>();
  std::erase_if(spheres, [](CEm029Shl03* s) { return s->mType != EM029_SHL03_SPHERE; });
  ASSERT_EQ(spheres.size(), 4u);
  world.Frames(49);
  for (CEm029Shl03* s : spheres) {
    EXPECT_NEAR(s->mPos.x, 1000.0f, 25.0f);
    EXPECT_NEAR(s->mPos.z, 1000.0f, 25.0f);
  }
}

TEST_F(Em029, ABlastHurtsForTwentyOneFrames) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Shl03* blast = Em029Spawn<CEm029Shl03>(boss, nullptr, EM029_SHL03_BLAST, 0);
  ASSERT_NE(blast, nullptr);
  int hurting = 0;
  for (int f = 0; f < 70 && !blast->IsGone(); ++f) {
    world.MovePass();
    if (blast->mCollision.GetVolume(0) != nullptr && blast->mCollision.GetVolume(0)->mUpdated != 0 &&
        blast->mTimer >= 31.0f && blast->mTimer <= 51.0f) {
      ++hurting;
    }
    world.PostMoveAndDraw();
  }
  EXPECT_EQ(hurting, 21);
}

TEST_F(Em029, TrapOrbs) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  // A homing orb that the time stop refuses goes at once.
  CEm029Shl04* homing = Em029Spawn<CEm029Shl04>(boss, nullptr, 0, 0);
  ASSERT_NE(homing, nullptr);
  room.player->mActionKind = 44;
  world.Frames(1);
  homing->mCollision.GetVolume(0)->mResult = 0x1000;
  homing->Move();
  EXPECT_TRUE(homing->IsGone());
  room.player->mActionKind = 0;
  // Caught: spikes by level while the stop runs.
  struct Case {
    int level;
    int spikes;
  } cases[] = {{0, 4}, {1, 6}, {2, 6}, {3, 7}};
  for (const Case& c : cases) {
    room.player->mTimeControl.Reset();
    boss->mLevel = static_cast<uint8_t>(c.level);
    CEm029Shl04* orb = Em029Spawn<CEm029Shl04>(boss, nullptr, 0, 0);
    world.Frames(1);
    orb->mCollision.GetVolume(0)->mResult = 0x1000;
    orb->Move();
    ASSERT_EQ(orb->mState, 4) << c.level;
    orb->Move();
    EXPECT_EQ(orb->mShotNum, c.spikes);
    gWorkMove.KillAll();
    world.Frames(1);
    boss = Spawn(Record(1), package);
  }
  // The chasing orb closes 8 % a frame.
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 0.0f, 1.0f};
  CEm029Shl04* chase = Em029Spawn<CEm029Shl04>(boss, nullptr, 2, 0);
  chase->mPos = FVECTOR{0.0f, 150.0f, 0.0f, 1.0f};
  chase->Move();
  EXPECT_NEAR(chase->mPos.x, 80.0f, 0.01f);
  chase->Move();
  EXPECT_NEAR(chase->mPos.x, 80.0f + 920.0f * 0.08f, 0.01f);
}

TEST_F(Em029, TheWaveCovers645In60Frames) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Shl05* wave = Em029Spawn<CEm029Shl05>(boss, boss->Cart()->GetBone(1), 0, 0);
  ASSERT_NE(wave, nullptr);
  const FVECTOR start = wave->mPos;
  int frames = 0;
  while (!wave->IsGone() && frames < 100) {
    wave->Move();
    ++frames;
  }
  EXPECT_EQ(frames, 60);
  const float dx = wave->mPos.x - start.x, dz = wave->mPos.z - start.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 645.0f, 0.5f);
}

}  // namespace

namespace {

// ---- Both fights of the corridor through the real factory ----

TEST_F(Em029, TheFactoryPlaysBothCorridorFights) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM029_ROOM_CORRIDOR);
  room.player->mPos = FVECTOR{3000.0f, 7016.0f, 3200.0f, 1.0f};
  CFactoryEnemy factory;
  SEnemyCreateData record = Record(0);
  auto* first = static_cast<CEm029*>(factory.Create(&record, package.data()));
  ASSERT_NE(first, nullptr);
  first->mPackageSize = package.Size();
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  world.Frames(1);
  ASSERT_FALSE(first->IsGone());
  ASSERT_NE(first->Cart(), nullptr);
  // A lap: the charge, the leave past B and the re-entry.
  ASSERT_GE(Until([&] { return first->Process() == 9; }, 600), 0);
  EXPECT_EQ(first->mLapCount, 0);
  ASSERT_GE(Until([&] { return first->Process() != 9; }), 0);
  EXPECT_EQ(first->mLapCount, 1);
  // Down to below four fifths: the fight hands 7200 on and leaves the live list.
  first->mDamageResult.hp = 7000.0f;
  world.Frames(2);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  Remove(first);

  record = Record(1);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  auto* second = static_cast<CEm029*>(factory.Create(&record, package.data()));
  ASSERT_NE(second, nullptr);
  second->mPackageSize = package.Size();
  world.Frames(1);
  EXPECT_FLOAT_EQ(second->Hp(), 7200.0f);
  // Circling after the start and the turn.
  ASSERT_GE(Until([&] { return second->Process() == 16 || second->Process() == 17; }, 200), 0);
  second->mOrbitCount = 1;  // the next lap mark ends the circle
  ASSERT_GE(Until([&] { return second->Process() == 5 || second->Process() == 6; }, 60), 0);
  // The curve, the short run, the volley, the charged shots and the long run into a dive.
  ASSERT_GE(Until([&] { return second->Process() == 8; }, 600), 0);
  ASSERT_GE(Until([&] { return second->SubStep() == 2; }, 60), 0);
  EXPECT_NE(second->mFlag & EM029_FLAG_HIDDEN, 0u) << "out of sight";
  ASSERT_GE(Until([&] { return second->Process() == 9; }, 200), 0);
  const float dx = second->mPos.x - EM029_CENTER_POS.x, dz = second->mPos.z - EM029_CENTER_POS.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2000.0f, 20.0f) << "it emerges away from the player";
  EXPECT_LT(second->mPos.z, EM029_CENTER_POS.z);
  // A stagger in the chase opens the time trick (branch B on level 0); the emergence takes none.
  second->SetAction(2);
  EXPECT_EQ(second->Process(), 9);
  ASSERT_GE(Until([&] { return second->Process() == 18; }, 100), 0);
  world.Frames(1);  // a frame of the chase itself
  second->SetAction(2);
  ASSERT_EQ(second->Process(), 13);
  world.Frames(1);
  second->mTimer = 1.0f;
  ASSERT_GE(Until([&] { return second->Process() == 19; }, 100), 0);
  ASSERT_GE(Until([&] { return second->mBrightDraw != 0; }, 10), 0);
  EXPECT_EQ(room.player->mTimeControl.GetType(), TIME_CONTROL_STOP);
  ASSERT_GE(Until([&] { return second->Process() == 9; }, 100), 0);
}

}  // namespace

namespace {

TEST_F(Em029, StaggerAndFlinchKeepTheLightAtItsUsualValue) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  for (int process : {13, 20}) {
    boss->mLightValue[0] = 0.5f;
    Force(boss, process);
    boss->RunProcessSecond();
    EXPECT_FLOAT_EQ(boss->mLightValue[0], 1.0f / (1200.0f * 1200.0f)) << process;
  }
}

TEST_F(Em029, ShellsOutliveTheBossesStagger) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  Force(boss, 14);  // level 0: the chasing orb at once, in the stagger
  world.Frames(3);
  EXPECT_NE(boss->mStatusFlags & EM029_STATUS_STAGGER, 0u);
  EXPECT_EQ(Live<CEm029Shl04>().size(), 1u);
  // The boss's death ends them.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  world.Frames(2);
  EXPECT_TRUE(Live<CEm029Shl04>().empty());
}

TEST_F(Em029, ThePlayerAboveTheRamsByTheirHeights) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  struct Case {
    float above;
    uint16_t bits;
  } cases[] = {{250.0f, 0}, {350.0f, 0x0001}, {450.0f, 0x0101}};
  for (const Case& c : cases) {
    boss->mAboveBits = 0;
    room.player->mPos = FVECTOR{boss->mPos.x, boss->mPos.y + c.above, boss->mPos.z, 1.0f};
    boss->mRam.GetVolume(0)->mResult = 0x1000;
    boss->Cart()->mRam.GetVolume(0)->mResult = 0x1000;
    world.MovePass();
    EXPECT_EQ(boss->mAboveBits, c.bits) << c.above;
    world.PostMoveAndDraw();
  }
}

// The rams of the boss and of its cart touch the player's body alone: another enemy's body on the
// same spot is not touched (nor the boss's own body, which its ram would push about).
TEST_F(Em029, TheRamsTouchThePlayerAlone) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(ram->GetVolume(0), nullptr);
    const FVECTOR at = ram->GetVolume(0)->mCentre;
    test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
    test::CollisionActor enemy{2, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_ENEMY};
    for (test::CollisionActor* a : {&player, &enemy}) {
      a->manager.mPushWeight = 0;  // probes: a touch is reported, nobody pushed
      a->Place(0, at.x, at.y, at.z);
      ASSERT_NE(a->Activate(0), nullptr);
    }
    uint32_t touched = 0;
    test::EnemyRoomFrame(room, world, {&player, &enemy}, [&] { touched = ram->GetVolume(0)->mResult; });
    EXPECT_NE(touched & 0x1000u, 0u) << "the player's body";
    EXPECT_EQ(touched & 0x4000u, 0u) << "no enemy's body";
  }
}

// The player's body pressed into a ram gives way alone (the ram's owner is not shoved), and stands
// carried on it; the boss's own volumes are as firm.
TEST_F(Em029, ThePlayersBodyGivesWayToTheRamsAndIsCarriedOnThem) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    const CCollision* volume = ram->GetVolume(0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mCarry, 1) << "it carries the bodies standing on it";
    test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
    player.Place(0, volume->mCentre.x, TopOf(*volume) + 20.0f, volume->mCentre.z);  // sunk 20 into its top
    ASSERT_NE(player.Activate(0), nullptr);
    FVECTOR rammed{};
    test::EnemyRoomFrame(room, world, {&player}, [&] {
      const FMATRIX& m = ram->mCorrection[0];
      rammed = FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
    });
    EXPECT_NEAR(player.Moved().y, 20.0f, 0.01f) << "the player gives way by the whole overlap";
    EXPECT_EQ(std::fabs(rammed.x) + std::fabs(rammed.y) + std::fabs(rammed.z), 0.0f) << "the ram is not shoved";
  }
  int bosses = 0;
  for (const CEm029* boss : Live<CEm029>(3)) {
    if (dynamic_cast<const CEm029Cart*>(boss) != nullptr) continue;
    ++bosses;
    EXPECT_EQ(boss->mCollision.mPushWeight, 12) << "the boss's own volumes are of the same firm kind";
  }
  EXPECT_EQ(bosses, 1);
}

// Standing on a ram, the player's ground probe finds it and reads its surface: material 3, flag 8.
TEST_F(Em029, TheRamsAreGroundOfTheirOwnSurface) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    room.collisionGame.BeginFrame();
    world.MovePass();
    room.collisionGame.EndFrame();
    const CCollision* volume = ram->GetVolume(0);
    ASSERT_NE(volume, nullptr);
    const FVECTOR above{volume->mCentre.x, TopOf(*volume) + 50.0f, volume->mCentre.z, 1.0f};
    FVECTOR ground{};
    SCollisionPoly poly{};
    EXPECT_TRUE(room.stage.GetCollisionScr()->CheckGround(&above, &ground, &poly, 0));
    EXPECT_EQ(poly.attribute, 3);
    EXPECT_EQ(poly.flags, 8);
    world.PostMoveAndDraw();
  }
}

TEST_F(Em029, TheFanEndsAtLevelZero) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 9000.0f, 1.0f};
  for (int level : {0, 1}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->Cart()->mLevel = static_cast<uint8_t>(level);
    boss->Cart()->RequestAttack(1);
    world.Frames(1);
    EXPECT_EQ((boss->Cart()->mAttackReq & 2u) != 0, level > 0) << level;
    EXPECT_EQ(Live<CEm029Shl02>().size(), level > 0 ? 3u : 0u) << level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, BombsExplodeOnlyFallingAndBallsBurstOnTouch) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  CEm029Shl02* bomb = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  ASSERT_NE(bomb, nullptr);
  bomb->Move();  // launched, rising
  ASSERT_GT(bomb->Velocity().y, 0.0f);
  bomb->mCollision.GetVolume(0)->mResult = 0x20000;  // the floor
  bomb->Move();
  EXPECT_EQ(bomb->mState, 1) << "no blast while rising";
  bomb->Velocity().y = -3.0f;
  bomb->mCollision.GetVolume(0)->mResult = 0x20000;
  bomb->Move();
  EXPECT_EQ(bomb->mState, 2);
  CEm029Shl01* ball = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0x80, 0);
  ASSERT_NE(ball, nullptr);
  ball->Move();
  ball->mCollision.GetVolume(0)->mResult = 0x1;  // the player's attack
  ball->Move();
  EXPECT_EQ(ball->mState, 2);
  EXPECT_FLOAT_EQ(ball->mTimer, 29.0f);
}

}  // namespace
