#include "game/chara/shell/CPl000ShlThrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>
#include <cmath>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "game/world/CCollisionScr.h"
#include "high/motion/CBone.h"
#include "low/LittleEndian.h"
#include "rigs/FakeRoom.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/TestEnemy.h"

namespace {

constexpr int kSword = 0;
constexpr int kHook = 9;

// An enemy with a world matrix for each of its parts 0..3, standing at the point.
class CarriedEnemy : public rigs::TestEnemy {
 public:
  CarriedEnemy(uint8_t id, FVECTOR at) : rigs::TestEnemy(id) {
    mPos = at;
    for (int i = 0; i < 4; ++i) {
      Vu0UnitMatrix(&worlds[i]);
      worlds[i][3][0] = at.x;
      worlds[i][3][1] = at.y + 50.0f * static_cast<float>(i);
      worlds[i][3][2] = at.z;
      bones[i].mpWorld = &worlds[i];
    }
  }
  CBone* GetJointWork(int index) override { return index >= 0 && index < 4 && withParts ? &bones[index] : nullptr; }
  void GetHp(float* out) override { *out = hp; }

  FMATRIX worlds[4];
  CBone bones[4];
  float hp = 100.0f;
  bool withParts = true;
};

class ThrownTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    gLoadCtrl.Init();
    Register(EFFECT_KIND_VALUE, {5, 139, 184, 195, 551});
    owner->mWeaponId[0] = kSword;
    owner->mWeaponId[3] = kHook;
    owner->mWeaponState[0] = 1;
    owner->mWeaponState[3] = 1;
  }
  void TearDown() override {
    rigs::SetEnemies({});
    rigs::EffectEnv::EndAllWorks();
    gLoadCtrl.Init();
    ShellTest::TearDown();
  }
  // An enemy listed in the room's enemy sets (the only one), kept until the test ends.
  CarriedEnemy& Enemy(uint8_t id) {
    CarriedEnemy& enemy = enemies_.emplace_back(id, FVECTOR{kHere.x, kHere.y, kHere.z + 300.0f, 1.0f});
    rigs::SetEnemies({&enemy});
    return enemy;
  }
  CPl000Shl09* ThrowHook() {
    auto* hook = static_cast<CPl000Shl09*>(CPl000Shl09::Create(owner.get(), &bone, 0));
    EXPECT_NE(hook, nullptr);
    Frame();
    return hook;
  }
  // A fixture copy of the weapon file of weapon 0 with the rig model as its item 1.
  void InstallSwordModel() {
    std::vector<uint8_t> model = formats::WriteModel(rigs::RigSpec()).bytes;
    std::vector<uint8_t> pack(16, 0);
    std::memcpy(pack.data(), "PAC", 4);
    WriteU32LE(&pack[4], 2);
    pack.resize(16, 0);
    WriteU32LE(&pack[12], 16);
    pack.insert(pack.end(), model.begin(), model.end());
    SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, 0);
    ASSERT_NE(record, nullptr);
    void* memory = MemAlloc(&record->memory, static_cast<unsigned>(pack.size()), 0);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, pack.data(), pack.size());
    record->data = memory;
    record->state = LD_STATE_LOADED;
    PackageFixUp(memory, record->GetDataSize());
  }

  std::deque<CarriedEnemy> enemies_;
};

TEST_F(ThrownTest, TheHookFliesFromTheChestAlongTheOwnersYawAndGrowsItsStep) {
  owner->mYaw = 0x4000;  // facing +x
  CPl000Shl09* hook = ThrowHook();
  ASSERT_TRUE(Running(hook));
  // Start: owner + (-15, 140, 80) turned by the yaw: x + 80, z + 15; aimed at the point 800 ahead
  // of the owner at the start's height; the first frame moves v = 10 (start 5 + 5), the step
  // min(v squared, 40) = 40.
  const float length = std::sqrt(720.0f * 720.0f + 15.0f * 15.0f);
  const float dx = 720.0f / length;
  const float dz = -15.0f / length;
  EXPECT_NEAR(hook->mPos.x, kHere.x + 80.0f + 40.0f * dx, 1e-2f);
  EXPECT_NEAR(hook->mPos.y, kHere.y + 140.0f, 1e-2f);
  EXPECT_NEAR(hook->mPos.z, kHere.z + 15.0f + 40.0f * dz, 1e-2f);
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_FLY);
  EXPECT_EQ(Volumes(hook).size(), 2u) << "the contact and the attack sphere";
  Frame();
  EXPECT_NEAR(hook->mPos.x, kHere.x + 80.0f + 80.0f * dx, 1e-2f);
  // Beyond 1500 from the owner it turns back.
  Frames(40);
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
}

TEST_F(ThrownTest, AHookThatMeetsAWallSticksForAFrameAndAFlatContactReturns) {
  CPl000Shl09* hook = ThrowHook();
  Inject(hook, 0, 0x20000);
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_STUCK);
  EXPECT_EQ(Effects(5), 1) << "the stick effect";
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN) << "the hook's stuck phase lasts one frame";
  EXPECT_TRUE(Volumes(hook).empty());

  CPl000Shl09* other = ThrowHook();
  Inject(other, 0, 0x30000);
  Frame();
  EXPECT_EQ(other->mPhase, CPl000ShlThrown::PHASE_RETURN);
}

TEST_F(ThrownTest, TheWeaponStateDecidesRemovalAndRecall) {
  // State 0 (caught by the owner) removes the shell in any phase, without a return flight.
  for (uint8_t phase : {CPl000ShlThrown::PHASE_FLY, CPl000ShlThrown::PHASE_STUCK, CPl000ShlThrown::PHASE_RETURN}) {
    owner->mWeaponState[3] = 1;
    CPl000Shl09* hook = ThrowHook();
    hook->mPhase = phase;
    hook->mCarryTimer = 100.0f;
    owner->mWeaponState[3] = 0;
    Frame();
    EXPECT_FALSE(Running(hook)) << int{phase};
    EXPECT_EQ(owner->mWeaponState[3], 0) << "state 0 stays";
  }
  // State 2 recalls; back at the owner the shell goes and writes 3.
  owner->mWeaponState[3] = 1;
  CPl000Shl09* hook = ThrowHook();
  owner->mWeaponState[3] = 2;
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
  Frames(60);
  EXPECT_FALSE(Running(hook));
  EXPECT_EQ(owner->mWeaponState[3], 3);
}

TEST_F(ThrownTest, TheHookCarriesACaughtEnemyAndLetsItGoWithABlastOnRecall) {
  CPl000Shl09* hook = ThrowHook();
  CarriedEnemy& enemy = Enemy(0);
  hook->AttackHit(&rows[60], &enemy, nullptr);
  EXPECT_EQ(hook->mCaught, 1);
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_CARRY);
  EXPECT_TRUE(hook->mPart == 2 || hook->mPart == 3);
  Frame();
  // The shell sits at the part's matrix applied to the carry offset (z 60).
  EXPECT_NEAR(hook->mPos.z, enemy.worlds[hook->mPart][3][2] + 60.0f, 1e-3f);
  EXPECT_NEAR(hook->mPos.y, enemy.worlds[hook->mPart][3][1] + hook->mCarryOffset.y, 1e-3f);
  EXPECT_GE(hook->mCarryOffset.x, -15.0f);
  EXPECT_LE(hook->mCarryOffset.x, 14.0f);
  owner->mWeaponState[3] = 2;
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
  ASSERT_EQ(Volumes(hook).size(), 1u) << "the release blast";
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_TRUE(Volumes(hook).empty()) << "the blast lasts five frames";
}

TEST_F(ThrownTest, AnEnemyThatMayNotBeCarriedOnlyTurnsTheHookBack) {
  CPl000Shl09* hook = ThrowHook();
  CarriedEnemy& enemy = Enemy(27);
  hook->AttackHit(&rows[60], &enemy, nullptr);
  EXPECT_EQ(hook->mCaught, 0);
  EXPECT_EQ(hook->mCatchFailed, 1);
  Frame();
  EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
  EXPECT_EQ(hook->mCatchFailed, 0);
}

TEST_F(ThrownTest, ACarryWhoseEnemyIsGoneOrDownOrPartlessEndsWithTheReturn) {
  struct Case {
    const char* what;
    bool remove;
    float hp;
    bool parts;
    bool reported;
  } cases[] = {{"gone", true, 100.0f, true, false},
               {"down", false, 0.0f, true, false},
               {"no part", false, 100.0f, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner->mWeaponState[3] = 1;
    CPl000Shl09* hook = ThrowHook();
    CarriedEnemy& enemy = Enemy(0);
    hook->AttackHit(&rows[60], &enemy, nullptr);
    Frame();
    ASSERT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_CARRY);
    if (c.remove) rigs::SetEnemies({});
    enemy.hp = c.hp;
    enemy.withParts = c.parts;
    AssertRecorder asserts;
    Frame();
    EXPECT_EQ(hook->mPhase, CPl000ShlThrown::PHASE_RETURN);
    EXPECT_EQ(hook->mpCarried, nullptr);
    EXPECT_EQ(asserts.Count() > 0, c.reported);
    rigs::SetEnemies({});
    owner->mWeaponState[3] = 0;
    Frame();
  }
}

TEST_F(ThrownTest, ANullOwnerMakesNoHook) { EXPECT_EQ(CPl000Shl09::Create(nullptr, &bone, 0), nullptr); }

TEST_F(ThrownTest, ASwordWithoutItsModelIsReportedAndGoneWithTheStateBack) {
  AssertRecorder asserts;
  CWork* sword = CPl000Shl03::Create(owner.get(), &bone, 0);
  ASSERT_NE(sword, nullptr);
  Frame();
  EXPECT_FALSE(Running(sword));
  EXPECT_TRUE(asserts.From("game/CPl000Shl03"));
  EXPECT_EQ(owner->mWeaponState[0], 3) << "the removal hands the sword back";
}

TEST_F(ThrownTest, TheSwordSpinsWhileFlyingAndComesBackOnAContact) {
  InstallSwordModel();
  auto* sword = static_cast<CPl000Shl03*>(CPl000Shl03::Create(owner.get(), &bone, 0));
  Frame();
  ASSERT_TRUE(Running(sword));
  EXPECT_EQ(Volumes(sword).size(), 5u);
  EXPECT_EQ(RunningEffects(184), 1);
  const float z0 = sword->mPos.z;
  Frame();
  // v = 2 after the set-up's 1: step 4.
  EXPECT_NEAR(sword->mPos.z - z0, 4.0f, 1e-3f);
  EXPECT_NEAR(sword->mRoll, 70.0f, 1e-3f);
  Frame();
  EXPECT_NEAR(sword->mRoll, 140.0f, 1e-3f);
  Frame();
  EXPECT_NEAR(sword->mRoll, -150.0f, 1e-3f) << "wrapped into -180..180";
  Inject(sword, 2, 0x10000);
  Frame();
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_RETURN);
  EXPECT_EQ(Effects(139), 1);
  EXPECT_EQ(RunningEffects(195), 1) << "the return effect";
  EXPECT_EQ(RunningEffects(184), 0);
}

// A scenery grid over x and z 0..1000 with a level floor at 0 and a wall at z 600 facing -z, the
// wall's polygons carrying the given flags.
std::vector<uint8_t> FloorAndWall(uint16_t wallFlags = 0) {
  formats::GridSpec spec;
  spec.min[1] = -500.0f;
  spec.count[1] = 4;
  spec.polygons = formats::FloorQuad(0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f);
  spec.polygons.push_back(
      formats::PolySpec{{0.0f, -400.0f, 600.0f}, {0.0f, 1400.0f, 600.0f}, {1000.0f, -400.0f, 600.0f}, wallFlags, 0});
  spec.polygons.push_back(
      formats::PolySpec{{0.0f, 1400.0f, 600.0f}, {1000.0f, 1400.0f, 600.0f}, {1000.0f, -400.0f, 600.0f}, wallFlags, 0});
  return formats::WriteCollisionGrid(spec);
}

// Thrown straight at a wall, the sword's own volumes meet it in the collision frame and the
// look-ahead line finds the same wall: the sword sticks. A wall that only the camera passes
// stops the sword's volumes like any other, so it must stop the look-ahead line too.
TEST_F(ThrownTest, ASwordFlyingIntoAWallSticksInIt) {
  InstallSwordModel();
  for (const uint16_t flags : {uint16_t{0}, COLLISION_POLY_CAMERA_PASS}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(room->SetScenery(FloorAndWall(flags)));
    auto* sword = static_cast<CPl000Shl03*>(CPl000Shl03::Create(owner.get(), &bone, 0));
    for (int i = 0; i < 30 && Running(sword) && sword->mPhase == CPl000ShlThrown::PHASE_FLY; ++i) Frame();
    ASSERT_TRUE(Running(sword));
    EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_STUCK);
    EXPECT_LT(sword->mPos.z, 600.0f);
    owner->mWeaponState[0] = 0;
    Frame();
    ASSERT_FALSE(Running(sword));
    owner->mWeaponState[0] = 1;
  }
}

TEST_F(ThrownTest, TheSwordSticksInAWallButComesBackFromAFloor) {
  InstallSwordModel();
  ASSERT_TRUE(room->SetScenery(FloorAndWall()));
  // Into the wall ahead: a contact without 0x10000 and a steep surface on the look-ahead line.
  auto* sword = static_cast<CPl000Shl03*>(CPl000Shl03::Create(owner.get(), &bone, 0));
  Frames(2);
  ASSERT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_FLY);
  sword->mPos.z = 595.0f;
  Inject(sword, 0, 0x20000);
  Frame();
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_STUCK);
  EXPECT_EQ(Effects(139), 1);
  // Stuck until recalled.
  Frames(5);
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_STUCK);
  owner->mWeaponState[0] = 2;
  Frame();
  EXPECT_EQ(sword->mPhase, CPl000ShlThrown::PHASE_RETURN);

  // Down onto the floor (normal straight up): it comes back instead.
  owner->mWeaponState[0] = 1;
  auto* other = static_cast<CPl000Shl03*>(CPl000Shl03::Create(owner.get(), &bone, 0));
  Frames(2);
  other->mPos.y = 5.0f;
  other->mDirection = FVECTOR{0.0f, -1.0f, 0.0f, 0.0f};
  Inject(other, 0, 0x20000);
  Frame();
  EXPECT_EQ(other->mPhase, CPl000ShlThrown::PHASE_RETURN);
}

}  // namespace
