// CPlNewKesrin in a room: made by the player factory from a mounted main package and driven by
// the pad through an attack table: the sword combo, and the ring of blades summoned and released
// one by one through the framework's shell commands (the blades themselves are recorders here).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/chara/CPlNewKesrin.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/player/SAttackData.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/chara/CPlNewKesrinFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/DrawRig.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/PackWriter.h"
#include "tests/support/ScriptedPad.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

enum : int { BTN_SQUARE = 0, BTN_TRIANGLE = 1 };

constexpr int kMainFile = 8;  // the first main file of character type 3
constexpr float kFloor = 100.0f;

// Both keys of the one channel are 0, so the motion lasts `end` frames without moving bone 0. The
// key time is a uint16_t, so `end` has to be a whole, non-negative number.
std::vector<uint8_t> Motion(float end, bool loop) {
  test::MotionSpec spec;
  spec.end = spec.loopEnd = end;
  spec.loop = loop;
  spec.boneFlags.assign(24, 0);
  spec.boneFlags[0] = test::MOTION_TX;
  spec.channels = {test::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return test::WriteMotion(spec);
}

// The main package of character type 3: the base model, motion bank 0, the character table (the
// sword combo's motions 3/3 to 3/5 open window slot 0 as they start) and the three data entries.
std::vector<uint8_t> MainPackage() {
  test::MdlSpec model;
  // The 24 joints match the 24 bone flags that Motion writes; change both together.
  model.joints.assign(24, test::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(11, test::MdlPartSpec{});
  std::vector<std::optional<test::PackageBytes>> items(23);
  items[1] = test::WriteModel(model).bytes;
  items[2] = fixtures::Package({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false)});
  test::CharTableSpec table = fake::PlayerTables::Spec(34, 56);
  for (int n = 3; n <= 5; ++n) {
    table.groups[3][static_cast<size_t>(n)] =
        test::CharProgram().Motion(0, 0).Triggers(1, {0x10, 0, 0, 0, 0}).End(fake::OWN, 1);
  }
  items[5] = test::WriteCharTable(table);
  items[9] = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry9Size);
  items[10] = fake::KesrinOffsetFloats(0x40);
  items[11] = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry11Size);
  items[22] = std::vector<uint8_t>{1};
  return test::WriteDataPackage(items);
}

// Fields not set here stay zero. A chain word of 0 names nothing, so a row built without chains
// has no attack it must follow.
SAttackData Row(uint8_t kind, uint8_t id, uint8_t level, uint32_t flags, uint32_t chain = 0, uint32_t chain2 = 0) {
  SAttackData row{};
  row.kind = kind;
  row.form = -1;
  row.id = id;
  row.level = level;
  row.flags = flags;
  row.weapon = 255;
  row.air = ATTACK_GROUND;
  row.chain[0] = chain;
  row.chain[1] = chain2;
  return row;
}

// SetUp loads the character's data but makes no player: a test calls MakeKesrin first, may swap
// the attacks with UseTable, then steps the world with Frame or Press.
class NewKesrinRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PackWriter pack;
    for (int i = 0; i < 200; ++i) {
      if (i == kMainFile) {
        pack.AddEntry(MainPackage());
      } else {
        pack.AddEntry(100);
      }
    }
    test::MountGamePack(install_, pack);
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gSystemData = CSystemData();
    gLoadCtrl.Init();
    gLoadCtrl.InitPlayerHeap();
    room_ = std::make_unique<fake::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    for (int i = 0; i < 3; ++i) pad_.Frame();
    ASSERT_TRUE(gLoadCtrl.PlayerReq(3, false, 0));
    // Loading takes several steps, so the file layer and the load control are stepped in turn
    // until the data exists. After ten passes without it the assertion below fails the test.
    for (int i = 0; i < 10 && !gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 3); ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
    }
    ASSERT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 3));
    fake::InstallShellRecorders(&shells_);
  }
  void TearDown() override {
    // The works end while their room still exists, and the room goes before the loaded data. The
    // shell maker is static, so it is put back for later tests.
    test::EffectEnv::EndAllWorks();
    CPlNewKesrin::sShellMaker = CPlNewKesrin::kShellMaker;
    fake::gShellCalls = nullptr;
    room_.reset();
    const auto drain = [] {
      for (int i = 0; i < 100 && !gLoadCtrl.IsAllIdle(); ++i) {
        AfsUpdate();
        gLoadCtrl.Update();
      }
    };
    // The first drain lets running loads finish before ReleaseAll, the second lets the releases
    // complete before the heap goes. Each gives up after 100 passes.
    drain();
    gLoadCtrl.ReleaseAll();
    drain();
    gLoadCtrl.ReleasePlayerHeap();
    gLoad.Init();
    WinAfsReset();
  }

  void MakeKesrin() {
    kesrin_ = dynamic_cast<CPlNewKesrin*>(CPlayer::Create(3, 0, 0));
    ASSERT_NE(kesrin_, nullptr);
    room_->mediator.mpPlayer[PL_MAIN] = kesrin_;
    SPlayerStatus status{};
    status.gunSlot = 2;
    status.hp = status.hpMax = 1000.0f;
    kesrin_->Setup(&status);
    ASSERT_TRUE(kesrin_->IsDataBound());
    // Attack 1 starts freely, 2 follows 1 and 3 follows 2, the last two also naming window slot 0.
    // The levels climb because a chain within one kind and weapon needs a higher level.
    UseTable({Row(ATTACK_KIND_MELEE, 1, 1, ATTACK_FLAG_FREE),
              Row(ATTACK_KIND_MELEE, 2, 2, ATTACK_FLAG_CHAIN, COND_ATTACK | 1, COND_SLOT | 0),
              Row(ATTACK_KIND_MELEE, 3, 3, ATTACK_FLAG_CHAIN, COND_ATTACK | 2, COND_SLOT | 0)});
    // He starts 20 above the floor, at height 120, and gets up to 30 frames to reach neutral, so a
    // test's first press comes from a settled state.
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    kesrin_->SetStartPosition(&start, 0.0f, 0);
    for (int i = 0; i < 30 && kesrin_->mAction != eActNeutral; ++i) Frame();
    ASSERT_EQ(kesrin_->mAction, eActNeutral);
  }
  // mpAttackData points into table_, so change the vector only through this method, which sets the
  // pointer again. The appended end row marks its id 0 as not learned. Ids learned from an earlier
  // table stay learned, but no row offers them any more.
  void UseTable(std::vector<SAttackData> rows) {
    table_ = std::move(rows);
    table_.push_back(Row(ATTACK_KIND_END, 0, 0, 0));
    for (const SAttackData& row : table_) kesrin_->SetLearned(row.id, row.kind != ATTACK_KIND_END);
    kesrin_->mpAttackData = table_.data();
  }
  // The pad advances first so that the move pass sees this frame's input, and the move pass has to
  // fall between the collision frame's begin and end.
  void Frame() {
    pad_.Frame();
    room_->collisionGame.BeginFrame();
    world_.MovePass();
    room_->collisionGame.EndFrame();
    world_.PostMoveAndDraw();
  }
  // Takes two frames, one held and one released, so that the next call is a new press.
  void Press(int button) {
    pad_.Button(button, true);
    Frame();
    pad_.Button(button, false);
    Frame();
  }

  test::SoundCapture sounds_;
  test::EnemyWorld world_;
  TempInstall install_;
  test::ScriptedPad pad_;
  std::unique_ptr<fake::Room> room_;
  fake::ShellCalls shells_;
  CPlNewKesrin* kesrin_ = nullptr;
  std::vector<SAttackData> table_;
};

TEST_F(NewKesrinRoomTest, TrianglePressesWalkTheSwordComboOneTwoThree) {
  MakeKesrin();
  const int8_t weapons[PL_WEAPON_SLOTS] = {11, 12, 13, -1, -1};
  for (int i = 0; i < PL_WEAPON_SLOTS; ++i) EXPECT_EQ(kesrin_->mWeaponId[i], weapons[i]) << i;
  std::vector<int> ids;
  // Press is not used because the action and the attack id are read between the held frame and the
  // released one: the attack must already run on the frame of the press.
  for (int press = 0; press < 3; ++press) {
    pad_.Button(BTN_TRIANGLE, true);
    Frame();
    pad_.Button(BTN_TRIANGLE, false);
    EXPECT_EQ(kesrin_->mAction, eActAttack) << press;
    ids.push_back(static_cast<uint8_t>(kesrin_->mAttackId));
    Frame();
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  for (int i = 0; i < 40 && kesrin_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}

TEST_F(NewKesrinRoomTest, TheRingSummonedAtTwoThousandReleasesItsSixBladesInOrder) {
  MakeKesrin();
  kesrin_->mAbility[1] |= 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  UseTable({Row(ATTACK_KIND_GUN, '5', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  ASSERT_EQ(shells_.blades.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shells_.blades[static_cast<size_t>(i)].kind, 1);
    EXPECT_EQ(shells_.blades[static_cast<size_t>(i)].index, i);
    EXPECT_EQ(shells_.blades[static_cast<size_t>(i)].command, '4');
  }
  EXPECT_EQ(kesrin_->mDtGauge, 0.0f);
  EXPECT_EQ(kesrin_->mRingOn, 1);
  EXPECT_NE(kesrin_->mAction, eActAttack) << "a shell command enters no attack";

  UseTable({Row(ATTACK_KIND_GUN, '6', 1, ATTACK_FLAG_FREE)});
  std::vector<int> released;
  for (int n = 0; n < 6; ++n) {
    // mRingShot counts from 1, so 6 becomes blade 5, matching the zero-based index recorded at the
    // summon.
    Press(BTN_SQUARE);
    released.push_back(kesrin_->mRingShot - 1);
  }
  // Blades three apart go one after the other: 5 and 2, 4 and 1, 3 and 0.
  EXPECT_EQ(released, (std::vector<int>{5, 2, 4, 1, 3, 0}));
  EXPECT_EQ(kesrin_->mRingOn, 0);
}

}  // namespace
