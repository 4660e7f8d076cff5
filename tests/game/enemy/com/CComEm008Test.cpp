#include "game/enemy/com/CComEm008.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/PlayerDefs.h"
#include "high/motion/CBone.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "game/enemy/CFactoryEnemy.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"
#include "rigs/FakeEnemyBody.h"

namespace {

// A boss at the origin facing +z after its appearance, its player in front of it.
struct Em008Test : ::testing::Test {
  Em008Test() {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    body.record.AppearType = 23;
    com.Init(&body.record, &kComParamEm008, &body, &body, nullptr, nullptr, &speed);
    PlacePlayer(0.0f, 300.0f, 0x8000);
    body.calls.clear();
  }
  void PlacePlayer(float x, float z, uint16_t yaw) {
    room.player->mPos = FVECTOR{x, 0.0f, z, 1.0f};
    room.player->mVector[0].y = static_cast<float>(yaw) / ENEMY_YAW16_PER_RAD;
    room.player->mYaw = static_cast<int16_t>(yaw);
  }
  // Runs `frames` frames of think and body move.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      com.Think();
      com.MoveBody();
    }
  }
  // The actions the think routine starts from think state `think` while each action it starts
  // is ended by the test right after it began.
  std::vector<int32_t> ComboActions(int32_t think) {
    com.SetAction(think);
    std::vector<int32_t> started;
    for (int i = 0; i < 8 && com.mThink == think; ++i) {
      com.Think();
      if (com.mThink != think) break;
      started.push_back(com.GetAction());
      com.ChangeAction(14);
    }
    return started;
  }

  rigs::Room room;
  rigs::FakeEnemyBody body{26};
  float speed = 1.0f;
  CComEm008 com;
};

TEST_F(Em008Test, FifthStaggerSinceWatchingStartsTheLongCounterAndWatchingAgainResetsTheCount) {
  com.SetAction(24);
  com.Think();
  for (int i = 1; i <= 4; ++i) {
    com.OnStagger(nullptr, nullptr);  // no source to hand the deflect record to
    EXPECT_EQ(com.mThink, 54) << "stagger " << i;
  }
  com.OnStagger(nullptr, nullptr);
  EXPECT_EQ(com.mThink, 17);
  com.SetAction(24);
  com.Think();
  com.OnStagger(nullptr, nullptr);
  EXPECT_EQ(com.mThink, 54);
}

TEST_F(Em008Test, DeathByAirFlagAndLaterHitsIgnored) {
  struct Case {
    int32_t air;
    int32_t think;
  };
  for (const Case c : {Case{0, 20}, Case{1, 21}}) {
    CComEm008 boss;
    boss.Init(&body.record, &kComParamEm008, &body, &body, nullptr, nullptr, &speed);
    boss.mAir = c.air;
    SAttackStatus record{};
    boss.OnDeath(&record, nullptr);
    EXPECT_EQ(boss.mThink, c.think) << "air " << c.air;
    EXPECT_EQ(boss.mState, COM_STATE_FINAL);
    boss.OnDamageMode1(&record, nullptr);
    boss.OnStagger(&record, nullptr);
    EXPECT_EQ(boss.mThink, c.think);
  }
}

TEST_F(Em008Test, LeavingAnyActionButTheSwellRestoresTheScaleEvenForItself) {
  com.ChangeAction(16);
  body.calls.clear();
  com.ChangeAction(16);
  ASSERT_FALSE(body.calls.empty());
  EXPECT_EQ(body.calls.front().name, "R");
  EXPECT_EQ(body.calls.front().value, 2);
  EXPECT_EQ(body.calls.front().arg.x, 1.0f);
  EXPECT_EQ(body.calls.front().arg.y, 1.0f);
  EXPECT_EQ(body.calls.front().arg.z, 1.0f);

  com.ChangeAction(31);
  body.calls.clear();
  com.ChangeAction(14);
  EXPECT_EQ(body.Calls("R"), std::vector<int32_t>{-1});
}

TEST_F(Em008Test, IntegrationMovesBeforeItAccelerates) {
  FVECTOR velocity{0.0f, 10.0f, 0.0f, 0.0f};
  const FVECTOR accel{0.0f, -1.0f, 0.0f, 0.0f};
  FVECTOR move{}, change{};
  com.IntegrateVelocity(&velocity, &accel, &move, &change);
  EXPECT_FLOAT_EQ(move.y, 10.0f);
  EXPECT_FLOAT_EQ(change.y, -1.0f);
  com.IntegrateVelocity(&velocity, &accel, &move, &change);
  EXPECT_FLOAT_EQ(move.y, 9.0f);
}

TEST_F(Em008Test, PlayerBehindChoosesTheTeleportByLevelWithoutWaitingForDesire) {
  struct Case {
    float level;
    int32_t think;
  };
  const Case cases[] = {{0.0f, 57}, {250.0f, 57}, {350.0f, 56}, {500.0f, 56}, {700.0f, 60}, {900.0f, 61}, {1199.0f, 61}};
  PlacePlayer(0.0f, -300.0f, 0);
  for (const Case& c : cases) {
    com.mBaseLevel = c.level;
    com.mAttackDesire = 0.0f;
    com.SetAction(24);
    com.Think();
    EXPECT_EQ(com.mThink, c.think) << "level " << c.level;
  }
}

TEST_F(Em008Test, CombinationsRepeatOrDrawTheirAttacks) {
  // 60: prelude, one drawn attack, the same again, the return.
  rigs::ScriptRandom({rigs::FloatWord(0.7)});
  EXPECT_EQ(ComboActions(60), (std::vector<int32_t>{72, 70, 70, 73}));
  EXPECT_EQ(com.mThink, 23);
  // 61: three independent draws.
  rigs::ScriptRandom({rigs::FloatWord(0.2), rigs::FloatWord(0.7), rigs::FloatWord(0.1)});
  EXPECT_EQ(ComboActions(61), (std::vector<int32_t>{72, 69, 70, 69, 73}));
  // 67: one attack drawn at once, no prelude.
  rigs::ScriptRandom({rigs::FloatWord(0.4)});
  EXPECT_EQ(ComboActions(67), (std::vector<int32_t>{69, 73}));
  // 68: the same attack twice.
  rigs::ScriptRandom({rigs::FloatWord(0.4)});
  EXPECT_EQ(ComboActions(68), (std::vector<int32_t>{69, 69, 73}));
}

TEST_F(Em008Test, CloseAttackOpensItsWindowFrom35To65AndFollowsUpAt77) {
  com.ChangeAction(16);
  struct Step {
    float frame;
    int32_t count;
    uint32_t step;
  };
  const Step steps[] = {{34, 0, 0}, {35, 4, 0}, {64, 4, 0}, {65, 0, 0}, {76, 0, 0}, {77, 0, 1}};
  for (const Step& s : steps) {
    body.frame = s.frame;
    body.calls.clear();
    body.rootCount = 0;
    com.UpdateAction();
    EXPECT_EQ(com.mActionCount1, s.count) << "frame " << s.frame;
    EXPECT_EQ(com.mStep, s.step) << "frame " << s.frame;
  }
  EXPECT_EQ(body.Count("MA", 101), 1);
  EXPECT_EQ(body.rootCount, 0);  // the body stops moving on its own in the follow-up frame
}

TEST_F(Em008Test, StrikeBesideWaitsByLevelColumn) {
  struct Case {
    float level;
    int frames;
  };
  for (const Case c : {Case{1199.0f, 31 + 11 + 6 + 31}, Case{0.0f, 31 + 26 + 16 + 31}}) {
    com.mBaseLevel = c.level;
    com.ChangeAction(69);
    body.calls.clear();
    int frames = 0;
    while (body.Count("MA", 1000) == 0 && frames < 400) {
      com.UpdateAction();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << "level " << c.level;
    // Without stage collision the boss stands 400 from the player at its height.
    const float dx = com.mpActor->mPos.x - room.player->mPos.x;
    const float dz = com.mpActor->mPos.z - room.player->mPos.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 400.0f, 0.01f);
    EXPECT_EQ(com.mpActor->mPos.y, room.player->mPos.y);
  }
}

TEST_F(Em008Test, StrikeFromAboveRisesBeforeSlowingAndFallsSlowlyAfterTheTop) {
  com.ChangeAction(70);
  std::vector<float> rise;
  for (int i = 0; i < 200 && rise.size() < 14; ++i) {
    const float before = com.mpActor->mPos.y;
    com.UpdateAction();
    com.MoveBody();
    if (com.mStep == 4 || com.mStep == 5) rise.push_back(com.mpActor->mPos.y - before);
  }
  ASSERT_EQ(rise.size(), 14u);
  EXPECT_FLOAT_EQ(rise[0], 80.0f);
  float total = 0.0f;
  for (int i = 0; i < 10; ++i) total += rise[i];
  EXPECT_FLOAT_EQ(total, 440.0f);
  // 72 .. 8, then 0, then the frame that would fall 8 switches to the slow fall.
  EXPECT_FLOAT_EQ(rise[10], 0.0f);
  EXPECT_FLOAT_EQ(rise[11], 0.0f);
  EXPECT_FLOAT_EQ(rise[12], -0.5f);
  EXPECT_FLOAT_EQ(rise[13], -1.0f);
}

TEST_F(Em008Test, LevelColumnOutsideTheTableIsReportedAndChangesNothing) {
  static constexpr float kManyBands[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 0.0f};
  SComParam param = kComParamEm008;
  param.pLevelBand = kManyBands;
  com.mpParam = &param;
  com.mBaseLevel = 100.0f;  // column 7
  struct Case {
    int32_t think;
    int32_t action;
    int line;
  };
  for (const Case c : {Case{0, 0, 1287}, Case{1, 1, 1367}, Case{17, 30, 2385}}) {
    AssertRecorder asserts;
    com.SetAction(c.think);
    com.Think();  // starts the action
    com.ChangeAction(14);
    com.Think();
    EXPECT_EQ(com.mThink, c.think);
    ASSERT_EQ(asserts.Count(), 1u) << "think " << c.think;
    EXPECT_EQ(asserts.reports[0].line, c.line);
    EXPECT_EQ(asserts.reports[0].file, "game/CComEm008");
  }
  AssertRecorder asserts;
  PlacePlayer(0.0f, -300.0f, 0);
  com.SetAction(24);
  com.Think();
  EXPECT_EQ(com.mThink, 24);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1803);
}

TEST_F(Em008Test, MeleeAttackNoticedBelow400InFrontWhenFacingTheBoss) {
  struct Case {
    const char* name;
    float z;
    uint16_t playerYaw;
    uint8_t kind;
    bool guards;
  };
  const Case cases[] = {
      {"399 in front facing", 399.0f, 0x8000, 0, true},
      {"400 ignored", 400.0f, 0x8000, 0, false},
      {"gun ignored", 300.0f, 0x8000, 1, false},
      {"facing away", 300.0f, 0, 0, false},
      {"behind", -300.0f, 0, 0, false},
  };
  com.mBaseLevel = 700.0f;  // column 4: the guard every time
  for (const Case& c : cases) {
    com.SetAction(23);
    com.mAction = 15;
    PlacePlayer(0.0f, c.z, c.playerYaw);
    com.OnPlayerAttack(c.kind, nullptr);
    EXPECT_EQ(com.mThink, c.guards ? 15 : 23) << c.name;
  }
  // Without a first player nothing is noticed.
  PlacePlayer(0.0f, 300.0f, 0x8000);
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  com.SetAction(23);
  com.OnPlayerAttack(0, nullptr);
  EXPECT_EQ(com.mThink, 23);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
}

TEST_F(Em008Test, GuardHitOpensTheCounterOnTheSecondBlockAtColumnZero) {
  com.ChangeAction(27);
  com.ChangeAction(28);
  EXPECT_EQ(com.mActionCount1, 2);
  com.ChangeAction(28);
  EXPECT_EQ(com.mActionCount1, 4);
}

TEST_F(Em008Test, AppearanceTypes) {
  // 99: motion 0 and action 14 inside the start routine.
  body.record.AppearType = 99;
  com.ChangeAction(13);
  EXPECT_EQ(com.GetAction(), 14);
  EXPECT_EQ(body.Count("R", 3000), 1);
  // 13: after its long motion the boss removes itself; the think state stays at 14.
  body.record.AppearType = 13;
  com.SetAction(14);
  com.Think();
  EXPECT_EQ(com.GetAction(), 13);
  body.frame = 230.0f;
  body.motionEnd = true;
  body.calls.clear();
  Frames(4);
  EXPECT_EQ(com.mThink, 14);
  EXPECT_EQ(com.GetAction(), 13);
  EXPECT_GE(body.Count("R", 904), 2);
}

TEST_F(Em008Test, HeldByThePlayerHangsFromItsBoneFacingEitherWayUntilReleased) {
  ASSERT_EQ(static_cast<int>(eActRide), 34);
  FMATRIX world{};
  world[0][0] = world[1][1] = world[2][2] = world[3][3] = 1.0f;
  world[3][0] = 100.0f;
  world[3][1] = 50.0f;
  world[3][2] = 200.0f;
  CBone bone;
  bone.mpWorld = &world;
  room.player->mpBone[room.player->GetBoneTop() + 18] = &bone;
  room.player->mAction = eActRide;
  PlacePlayer(0.0f, 300.0f, 0);
  struct Case {
    uint16_t ownYaw;
    uint16_t facing;
  };
  for (const Case c : {Case{0x1000, 0}, Case{0x9000, 0x8000}}) {
    SetEnemyYaw(&body, c.ownYaw);
    com.ChangeAction(48);
    com.UpdateAction();
    EXPECT_EQ(GetEnemyYaw(&body), c.facing);
    EXPECT_NEAR(body.mPos.x, 108.0088f, 1e-3f);
    EXPECT_NEAR(body.mPos.y, 50.0f - 28.8183f, 1e-3f);
    EXPECT_NEAR(body.mPos.z, 200.0f - 22.0434f, 1e-3f);
  }
  // Without a first player the hold is skipped for the frame.
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  body.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  com.UpdateAction();
  EXPECT_EQ(body.mPos.x, 0.0f);
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  // Released: motion 29 again, then 21, then the stand.
  room.player->mAction = 0;
  body.calls.clear();
  com.UpdateAction();
  body.motionEnd = true;
  com.UpdateAction();
  com.UpdateAction();
  EXPECT_EQ(body.Calls("MA"), (std::vector<int32_t>{29, 21}));
  EXPECT_EQ(com.GetAction(), 14);
  room.player->mpBone[room.player->GetBoneTop() + 18] = nullptr;
}

}  // namespace

// ---- A boss made by the factory and run by its enemy's frame ----

namespace {

rigs::EnemyPackage* gBossPackage = nullptr;
SEnemyCreateData gBossRecord{};
CComEm008* gBoss = nullptr;
// Motion tables in which every motion A and B number of the boss plays the package's first motion
// from its first frame (null: the rig's own short tables).
constexpr int kBossMotionCount = 110;
const uint8_t kLongMotionTables[2 * kBossMotionCount] = {};
const uint8_t* gBossMotions = nullptr;

// The rig's body standing on a floor at height 0: a body that sinks below it is put back on it,
// and the floor's push-back is what the controller's ground pull reads.
class FlooredEnemy : public rigs::RigEnemy {
 public:
  void PostMove() override {
    rigs::RigEnemy::PostMove();
    if (mPos.y < 0.0f) {
      mPushBackOffset.y = -mPos.y;
      mPos.y = 0.0f;
    }
  }
};

// The room's packages: the boss's package for every load group.
class BossSource : public CEnemySource {
 public:
  void* FindPackage(CGameLoader*, int) override { return gBossPackage != nullptr ? gBossPackage->data() : nullptr; }
};

rigs::EnemyPackageSpec LongMotionPackage() {
  rigs::EnemyPackageSpec spec;
  spec.motions = {formats::EnemyMotion(spec.joints, 200.0f)};
  spec.table.motionSets = {{formats::BothLayers(0)}};
  return spec;
}

// The model list the boss's character tables keep (the rig's own list does not outlive its
// create).

class Em008LifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    gBossPackage = &package;
    gBoss = &boss;
    classes.create[8] = [](SEnemyCreateData* r, void*) -> CNonPlayer* {
      rigs::RigEnemy* enemy = gBossMotions != nullptr ? rigs::RigEnemy::CreateAs<FlooredEnemy>(r, gBossPackage)
                                                       : rigs::RigEnemy::Create(r, gBossPackage);
      if (enemy == nullptr) return nullptr;
      gBossRecord = *r;
      if (gBossMotions != nullptr) enemy->SetMotionTables(gBossMotions, kBossMotionCount, gBossMotions, kBossMotionCount);
      gBoss->Init(&gBossRecord, &kComParamEm008, enemy, enemy, enemy->mpJointWork, &enemy->mCollision, &enemy->mSpeed);
      enemy->mpCom = gBoss;
      return enemy;
    };
  }
  void TearDown() override {
    gBossPackage = nullptr;
    gBoss = nullptr;
    gBossMotions = nullptr;
  }
  // One frame of the room: the enemy-set script, then the work lists inside a collision frame.
  void RoomFrame() {
    room.enemySets.Move();
    room.collisionGame.BeginFrame();
    world.MovePass();
    room.collisionGame.EndFrame();
    world.PostMoveAndDraw();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage package;
  SEnemyClassTable classes{};
  rigs::EnemyClassScope scope{classes};
  CComEm008 boss;
  rigs::EnemyPackage longPackage{LongMotionPackage()};
  BossSource source;
  std::vector<uint8_t> block;
};

// The player stands behind the boss at aggression level 0: once woken the boss watches, vanishes
// and comes back 400 from the player facing it, and watches again.
TEST_F(Em008LifeTest, WokenBossVanishesFromAPlayerBehindItAndReturnsBesideIt) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, -600.0f, 1.0f};
  SEnemyCreateData record = rigs::EnemyRecord(26, 0.0f, 0.0f, 0.0f);
  record.AppearType = 99;
  CNonPlayer* enemy = CFactoryEnemy().Create(&record, package.data());
  ASSERT_NE(enemy, nullptr);
  ASSERT_EQ(enemy->mpCom, &boss);
  enemy->SetAppearMode1();

  std::vector<int32_t> thinks;
  float returnDistance = -1.0f;
  uint16_t returnYaw = 0;
  uint16_t angleToPlayer = 0;
  for (int frame = 0; frame < 300; ++frame) {
    const int32_t before = boss.mAction;
    world.Frames(1);
    if (thinks.empty() || thinks.back() != boss.mThink) thinks.push_back(boss.mThink);
    if (before == 71 && boss.mAction != 71 && returnDistance < 0.0f) {
      const float dx = room.player->mPos.x - enemy->mPos.x;
      const float dz = room.player->mPos.z - enemy->mPos.z;
      returnDistance = std::sqrt(dx * dx + dz * dz);
      returnYaw = GetEnemyYaw(enemy);
      angleToPlayer = static_cast<uint16_t>(Vu0Atan2Angle16(dx, dz));
    }
  }
  ASSERT_GE(thinks.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(thinks.begin(), thinks.begin() + 6), (std::vector<int32_t>{22, 23, 24, 57, 23, 24}));
  EXPECT_NEAR(returnDistance, 400.0f, 1.0f);
  EXPECT_NEAR(static_cast<int16_t>(static_cast<uint16_t>(returnYaw - angleToPlayer)), 0, 2);
}

// A set script spawns the boss (class 8) through the factory at the origin facing +z; its
// motions run 200 frames. The player stands 269 away, 21.8 degrees off its facing: inside the
// first attack cone (350, 45 degrees, 10 a frame) and in the near band.
TEST_F(Em008LifeTest, SetSpawnedBossWatchesAttacksWithAPermitAndFlinchesFromAHit) {
  gBossPackage = &longPackage;
  gBossMotions = kLongMotionTables;
  room.enemySets.mpSource = &source;
  formats::EnemySetWriter writer;
  writer.Add({formats::SetSpawn(26, 0, 0, 0, 0, 99), formats::SetWaitCount(0, 0), formats::SetEnd()});
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  room.player->mPos = FVECTOR{100.0f, 0.0f, 250.0f, 1.0f};
  const uint16_t toPlayer = static_cast<uint16_t>(Vu0Atan2Angle16(100.0f, 250.0f));
  ASSERT_GT(static_cast<int16_t>(toPlayer), 2816);  // more than the eleven turns below

  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  RoomFrame();
  auto* enemy = static_cast<CNonPlayer*>(room.enemySets.IterateStart());
  ASSERT_NE(enemy, nullptr);
  ASSERT_EQ(enemy->mpCom, &boss);
  // Appear type 99 leaves the appearance at once; the boss idles in think 22.
  EXPECT_EQ(boss.mAction, 14);
  EXPECT_EQ(boss.mThink, 22);

  // Watching: the desire grows 10 a frame from the first frame of think 24 and passes the limit of
  // column 0 (100) on the eleventh; a free permit gives the near band's only attack, think 27.
  std::vector<int32_t> thinks;
  std::vector<int> turns;  // yaw steps of the frames that ran the watching update
  int watchFrames = 0;
  for (int frame = 0; frame < 300 && boss.mAction != 16; ++frame) {
    const int32_t before = boss.mAction;
    const uint16_t yaw = GetEnemyYaw(enemy);
    RoomFrame();
    if (thinks.empty() || thinks.back() != boss.mThink) thinks.push_back(boss.mThink);
    watchFrames += boss.mAction == 15;
    if (before == 15) turns.push_back(static_cast<int16_t>(static_cast<uint16_t>(GetEnemyYaw(enemy) - yaw)));
  }
  EXPECT_EQ(thinks, (std::vector<int32_t>{23, 24, 27}));
  EXPECT_EQ(watchFrames, 11);
  // Turning toward the player by at most 256 a frame (the update of the frame that starts the
  // attack runs before the think).
  EXPECT_EQ(turns, std::vector<int>(11, 256));
  ASSERT_EQ(boss.mAction, 16);
  EXPECT_EQ(boss.mPosture, 4);
  EXPECT_EQ(boss.mAttackDesire, 0.0f);
  EXPECT_TRUE(room.enemySets.mPermitAttack.IsBusy(0));
  EXPECT_FALSE(room.enemySets.mPermitAttack.IsBusy(1));

  // The close attack (its motion runs one frame a frame from 0): the window opens at motion frame
  // 35 and closes at 65; the follow-up motion starts at 77.
  int frames = 0;
  int opened = -1;
  int closed = -1;
  int followUp = -1;
  float lastFrame = enemy->GetMotionFrame();
  while (boss.mAction == 16 && followUp < 0 && frames < 120) {
    RoomFrame();
    ++frames;
    if (opened < 0 && boss.mActionCount1 == 4) opened = frames;
    if (opened >= 0 && closed < 0 && boss.mActionCount1 == 0) closed = frames;
    if (enemy->GetMotionFrame() < lastFrame) followUp = frames;
    lastFrame = enemy->GetMotionFrame();
  }
  EXPECT_EQ(opened, 35);
  EXPECT_EQ(closed, 65);
  EXPECT_EQ(followUp, 77);
  EXPECT_EQ(boss.mAction, 16);

  // The player, now 60 degrees off +z (some 44 off the boss's facing), strikes it from the front
  // during the follow-up:
  // a hit-stop of 3 frames, then the front flinch turning toward him by at most 512 a frame, which
  // ends at its motion frame 30; at column 0 the boss then vanishes (think 57).
  room.player->mPos = FVECTOR{enemy->mPos.x + 260.0f, 0.0f, enemy->mPos.z + 150.0f, 1.0f};
  SAttackStatus hit{};
  hit.enemyReaction = 0;
  hit.hitStop = 3.0f;
  enemy->OnDamageMode0(&hit, room.player.get());
  EXPECT_EQ(boss.mThink, 0);
  EXPECT_EQ(boss.mHoldTime, 3.0f);
  EXPECT_EQ(boss.mPosture, 4) << "the hit-stop holds the attack's flags";
  const uint16_t flinchStartYaw = GetEnemyYaw(enemy);
  std::vector<int> flinchTurns;
  int flinchFrames = 0;
  while (boss.mThink == 0 && flinchFrames < 100) {
    const uint16_t yaw = GetEnemyYaw(enemy);
    RoomFrame();
    ++flinchFrames;
    if (flinchFrames == 1) {
      EXPECT_EQ(boss.mAction, 0) << "the new think starts the flinch while the hit-stop holds";
      EXPECT_EQ(boss.mPosture, 3);
    }
    flinchTurns.push_back(static_cast<int16_t>(static_cast<uint16_t>(GetEnemyYaw(enemy) - yaw)));
  }
  // Three held frames, then thirty flinch updates; the last one ends the action and the column-0
  // answer follows in the same frame.
  EXPECT_EQ(flinchFrames, 33);
  EXPECT_EQ(boss.mThink, 57);
  EXPECT_EQ(boss.mAction, 14);
  ASSERT_EQ(flinchTurns.size(), 33u);
  EXPECT_EQ(std::vector<int>(flinchTurns.begin(), flinchTurns.begin() + 3), std::vector<int>(3, 0));
  const uint16_t aim = static_cast<uint16_t>(Vu0Atan2Angle16(room.player->mPos.x - enemy->mPos.x,
                                                              room.player->mPos.z - enemy->mPos.z));
  int remaining = static_cast<int16_t>(static_cast<uint16_t>(aim - flinchStartYaw));
  ASSERT_GT(remaining, 512 * 5);
  for (size_t i = 3; i < flinchTurns.size(); ++i) {
    const int step = std::min(remaining, 512);
    EXPECT_EQ(flinchTurns[i], step) << "flinch frame " << i + 1;
    remaining -= step;
  }
  EXPECT_EQ(GetEnemyYaw(enemy), aim);

  // The rest of the 300 frames: the boss vanishes (action 71), decides again and watches the
  // player, alive all along.
  std::vector<int32_t> later;
  bool vanished = false;
  for (int frame = 1 + 12 + 77 + 33; frame < 300; ++frame) {
    RoomFrame();
    ASSERT_EQ(room.enemySets.IterateStart(), enemy) << frame;
    if (later.empty() || later.back() != boss.mThink) later.push_back(boss.mThink);
    vanished = vanished || boss.mAction == 71;
  }
  EXPECT_TRUE(vanished);
  ASSERT_GE(later.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(later.begin(), later.begin() + 3), (std::vector<int32_t>{57, 23, 24}));
}

}  // namespace
