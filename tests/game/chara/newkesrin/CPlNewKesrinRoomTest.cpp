// CPlNewKesrin in a room: made by the player factory from a mounted main package and driven by
// the pad through an attack table: the sword combo, and the ring of blades summoned and released
// one by one through the framework's shell commands (recorders, or the real shells), the thrown
// blade and the swords striking an enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/chara/newkesrin/CPl021Shl00.h"
#include "game/chara/newkesrin/CPl021Shl01.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "game/core/CSystemData.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/SAttackData.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"
#include "tests/support/CollisionActor.h"
#include "tests/game/chara/newkesrin/CPlNewKesrinFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "formats/PackageWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "formats/ModelWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/ScriptedPad.h"
#include "rigs/SoundCapture.h"
#include "tests/support/SystemDataGuard.h"
#include "rigs/TempInstall.h"

namespace {

enum : int { BTN_SQUARE = 0, BTN_TRIANGLE = 1, BTN_R2 = 7 };

constexpr int kMainFile = 8;  // the first main file of character type 3
constexpr float kFloor = 100.0f;

std::vector<uint8_t> Motion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// A model of `joints` joints (each 1 above the last) with one part.
std::vector<uint8_t> JointModel(int joints) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < spec.joints.size(); ++i) spec.joints[i].translation[1] = 1.0f;
  spec.partTable = {0};
  return formats::WriteModel(spec).bytes;
}

// Entry 11 with every float its own offset, but for the shells' values: the ring stands still
// (+0xF8 = 0) at radius +0xF4 = 244 and a ring sword breaks at its second hit taken (+0x194); the
// single sword takes 10 frames to pull back by 20 and flies at 10 gaining 5 up to 40; the blade
// flies at 20 for 90 / 3 frames, stays stuck 10 frames hitting every 4, and may come back after
// 30 frames; a single sword of command '2' cools down for 5 frames.
std::vector<uint8_t> Entry11() {
  std::vector<uint8_t> bytes = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry11Size);
  const std::pair<uint32_t, float> values[] = {
      {0xF8, 0.0f},  {0x194, 2.0f}, {0xD0, 10.0f}, {0xD4, 10.0f}, {0xD8, 10.0f}, {0xDC, 20.0f}, {0xE0, 0.0f},
      {0xE8, 10.0f}, {0xEC, 5.0f},  {0xF0, 40.0f}, {0xAC, 90.0f}, {0xB0, 30.0f}, {0xB4, 20.0f}, {0xB8, 4.0f},
      {0xBC, 10.0f}, {0xC4, 5.0f}};
  for (const auto& [offset, value] : values) WriteF32LE(&bytes[offset], value);
  return bytes;
}

// Row n of the attack-status table deals 1 and earns 10 style points kept 30 frames.
std::vector<SAttackStatus> StatusRows() {
  std::vector<SAttackStatus> rows(64);
  for (SAttackStatus& row : rows) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&row);
    WriteF32LE(bytes + 4, 1.0f);
    bytes[24] = 255;
    WriteU32LE(bytes + 32, 0xFFFFFFFFu);
    WriteF32LE(bytes + 36, 10.0f);
    WriteF32LE(bytes + 40, 30.0f);
  }
  return rows;
}

// The main package of character type 3: the base model, motion bank 0, the character table (the
// sword combo's motions 3/3 to 3/5 open window slot 0 as they start; the throw 5/12 raises event
// 1 on frames 2 to 4), the three data entries and the shells' models (blade 23 with its shadow 24,
// sword 25).
std::vector<uint8_t> MainPackage() {
  formats::MdlSpec model;
  model.joints.assign(24, formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(11, formats::MdlPartSpec{});
  std::vector<std::optional<formats::PackageBytes>> items(26);
  items[1] = formats::WriteModel(model).bytes;
  items[2] = formats::WritePackage({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false)});
  formats::CharTableSpec table = fake::PlayerTables::Spec(34, 56);
  for (int n = 3; n <= 5; ++n) {
    table.groups[3][static_cast<size_t>(n)] =
        formats::CharProgram().Motion(0, 0).Triggers(1, {0x10, 0, 0, 0, 0}).End(fake::OWN, 1);
  }
  table.groups[5][12] = formats::CharProgram()
                             .Motion(0, 0)
                             .End(2, 0)
                             .Triggers(0, {0, 0, 0x41, 0, 0})
                             .End(5, 0)
                             .Triggers(0, {0, 0, 0x40, 0, 0})
                             .End(fake::OWN, 1);
  // The rising slashes of the blade (5/7) and of the extra bank (7/7) raise event 1 on frame 2.
  for (const auto& [bank, number] : {std::pair{5, 7}, std::pair{7, 7}}) {
    table.groups[static_cast<size_t>(bank)][static_cast<size_t>(number)] = formats::CharProgram()
                                                                               .Motion(0, 0)
                                                                               .End(2, 0)
                                                                               .Triggers(0, {0, 0, 0x41, 0, 0})
                                                                               .End(3, 0)
                                                                               .Triggers(0, {0, 0, 0x40, 0, 0})
                                                                               .End(fake::OWN, 1);
  }
  items[5] = formats::WriteCharTable(table);
  items[9] = fake::KesrinOffsetFloats(CPlNewKesrin::kEntry9Size);
  items[10] = fake::KesrinOffsetFloats(0x40);
  items[11] = Entry11();
  items[23] = JointModel(1);
  items[24] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  items[25] = JointModel(1);
  return formats::WriteDataPackage(items);
}

// The weapon file of weapon `id` of character type 3 with a rig model as its item 1 and shadows as items 2 and 3, as if
// it had been loaded.
void InstallWeaponModel(int id) {
  std::vector<std::optional<formats::PackageBytes>> items(4);
  items[1] = formats::WriteModel(rigs::RigSpec()).bytes;
  items[2] = items[3] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  const formats::PackageBytes pack = formats::WriteDataPackage(items);
  SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_WEAPON, 3 * PLWP_ID_NUM + id);
  ASSERT_NE(record, nullptr);
  void* memory = MemAlloc(&record->memory, static_cast<unsigned>(pack.size()), 0);
  ASSERT_NE(memory, nullptr);
  std::memcpy(memory, pack.data(), pack.size());
  record->data = memory;
  record->state = LD_STATE_LOADED;
  PackageFixUp(memory, record->GetDataSize());
}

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

class NewKesrinRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MountGamePack(install_, {{kMainFile, MainPackage()}});
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    for (int i = 0; i < 3; ++i) pad_.Frame();
    ASSERT_TRUE(gLoadCtrl.PlayerReq(3, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 3));
    fake::InstallShellRecorders(&shells_);
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    CPlNewKesrin::sShellMaker = CPlNewKesrin::kShellMaker;
    fake::gShellCalls = nullptr;
    room_.reset();
    test::EndPlayerLoad();
  }

  // From a record whose final word asks for weapon mode `mode`.
  void MakeKesrin(int32_t mode = 0) {
    kesrin_ = dynamic_cast<CPlNewKesrin*>(CPlayer::Create(3, 0, 0));
    ASSERT_NE(kesrin_, nullptr);
    room_->mediator.mpPlayer[PL_MAIN] = kesrin_;
    SPlayerStatus status{};
    status.reserved = mode;
    status.gunSlot = 2;
    status.hp = status.hpMax = 1000.0f;
    kesrin_->Setup(&status);
    ASSERT_TRUE(kesrin_->IsDataBound());
    UseTable({Row(ATTACK_KIND_MELEE, 1, 1, ATTACK_FLAG_FREE),
              Row(ATTACK_KIND_MELEE, 2, 2, ATTACK_FLAG_CHAIN, COND_ATTACK | 1, COND_SLOT | 0),
              Row(ATTACK_KIND_MELEE, 3, 3, ATTACK_FLAG_CHAIN, COND_ATTACK | 2, COND_SLOT | 0)});
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    kesrin_->SetStartPosition(&start, 0.0f, 0);
    for (int i = 0; i < 30 && kesrin_->mAction != eActNeutral; ++i) Frame();
    ASSERT_EQ(kesrin_->mAction, eActNeutral);
  }
  void UseTable(std::vector<SAttackData> rows) {
    table_ = std::move(rows);
    table_.push_back(Row(ATTACK_KIND_END, 0, 0, 0));
    for (const SAttackData& row : table_) kesrin_->SetLearned(row.id, row.kind != ATTACK_KIND_END);
    kesrin_->mpAttackData = table_.data();
  }
  void Frame() {
    pad_.Frame();
    world_.RoomFrame(room_->collisionGame);
  }
  // The real CPl021 shells in place of the recorders, dealing damage by the rows of `status_`.
  void UseRealShells() {
    CPlNewKesrin::sShellMaker = CPlNewKesrin::kShellMaker;
    for (int bank = 0; bank < PL_MOTION_BANK_NUM; ++bank) {
      kesrin_->mpAttackTable[bank] = status_.data();
      kesrin_->mAttackTableCount[bank] = static_cast<int32_t>(status_.size());
    }
  }
  template <class T>
  static std::vector<T*> Live(int list) {
    std::vector<T*> out;
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
      if (T* t = dynamic_cast<T*>(w); t != nullptr && !t->IsGone()) out.push_back(t);
    }
    return out;
  }
  std::vector<CPl021Shl01*> Swords() {
    std::vector<CPl021Shl01*> swords = Live<CPl021Shl01>(PL021_SHELL_WORK_LIST);
    std::sort(swords.begin(), swords.end(), [](const CPl021Shl01* a, const CPl021Shl01* b) { return a->mOrder < b->mOrder; });
    return swords;
  }
  std::vector<uint64_t> BookedKeys() const {
    std::vector<uint64_t> keys;
    for (const CStylishCount::SRecord& record : kesrin_->mStylishCount.mRecord) {
      if (record.state != STYLISH_RECORD_FREE) keys.push_back(record.key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // An enemy with a defence sphere of `radius` at `at`.
  rigs::RigEnemy* MakeEnemy(const FVECTOR& at, float radius) {
    rigs::EnemyPackageSpec spec;
    spec.collisionList = {COLLISION_ENTRY_DEFENCE, 0, 0, 0};
    spec.shapes = test::Sphere(radius);
    enemyPackage_ = std::make_unique<rigs::EnemyPackage>(spec);
    const SEnemyCreateData record = rigs::EnemyRecord(3, at.x, at.y, at.z);
    return rigs::RigEnemy::Create(&record, enemyPackage_.get());
  }
  void Press(int button) {
    pad_.Button(button, true);
    Frame();
    pad_.Button(button, false);
    Frame();
  }
  // Frames until the player stands again (at most `frames`).
  void UntilNeutral(int frames = 60) {
    for (int i = 0; i < frames && kesrin_->mAction != eActNeutral; ++i) Frame();
  }
  // The attack id that a Triangle press starts (0: none).
  int TriangleStarts() {
    pad_.Button(BTN_TRIANGLE, true);
    Frame();
    pad_.Button(BTN_TRIANGLE, false);
    const int id = kesrin_->mAction == eActAttack ? static_cast<uint8_t>(kesrin_->mAttackId) : 0;
    Frame();
    return id;
  }
  // A melee row of the weapon mode `mode` (0 sword, 1 fists, 2 the thrown blade).
  static SAttackData ModeRow(uint8_t id, uint8_t mode) {
    SAttackData row = Row(ATTACK_KIND_MELEE, id, 1, ATTACK_FLAG_FREE);
    row.weapon = mode;
    return row;
  }

  rigs::SoundCapture sounds_;
  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  std::unique_ptr<rigs::Room> room_;
  fake::ShellCalls shells_;
  CPlNewKesrin* kesrin_ = nullptr;
  std::vector<SAttackData> table_;
  std::vector<SAttackStatus> status_ = StatusRows();
  std::unique_ptr<rigs::EnemyPackage> enemyPackage_;
};

TEST_F(NewKesrinRoomTest, TrianglePressesWalkTheSwordComboOneTwoThree) {
  MakeKesrin();
  const int8_t weapons[PL_WEAPON_SLOTS] = {11, 12, 13, -1, -1};
  for (int i = 0; i < PL_WEAPON_SLOTS; ++i) EXPECT_EQ(kesrin_->mWeaponId[i], weapons[i]) << i;
  std::vector<int> ids;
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
    Press(BTN_SQUARE);
    released.push_back(kesrin_->mRingShot - 1);
  }
  EXPECT_EQ(released, (std::vector<int>{5, 2, 4, 1, 3, 0}));
  EXPECT_EQ(kesrin_->mRingOn, 0);
}

// ---- The real shells ----

// The summon makes six real swords that, once shown, stand on the orbit around the player: 100
// above bone 0, at radius +0xF4, 60 degrees apart from the ring angle (0 here: the ring does not
// turn), ring position n at n steps. Six single releases send them off in the order 5, 2, 4, 1, 3,
// 0, each continuing as a single sword (the last one too, though the ring is down by then).
TEST_F(NewKesrinRoomTest, TheSummonedSwordsStandOnTheOrbitAndLeaveOneByOneAsSingleSwords) {
  MakeKesrin();
  UseRealShells();
  kesrin_->mAbility[1] |= 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  UseTable({Row(ATTACK_KIND_GUN, '5', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  ASSERT_EQ(Swords().size(), 6u);
  for (int i = 0; i < 10; ++i) Frame();
  const std::vector<CPl021Shl01*> swords = Swords();
  ASSERT_EQ(swords.size(), 6u);
  ASSERT_EQ(kesrin_->mRingAngle, 0);
  const FMATRIX* bone0 = kesrin_->GetBoneMatrix(0);
  ASSERT_NE(bone0, nullptr);
  constexpr float kPi = 3.14159265f;
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const CPl021Shl01* sword = swords[static_cast<size_t>(n)];
    EXPECT_EQ(sword->mOrder, n);
    EXPECT_EQ(sword->mKind, CPl021Shl01::KIND_RING);
    EXPECT_EQ(sword->mCommand, '4');
    EXPECT_EQ(sword->mVisible, 1);
    EXPECT_EQ(kesrin_->mRing[n].Get(), sword) << "ring position n holds sword n";
    const float angle = static_cast<float>(n) * 60.0f * kPi / 180.0f;
    EXPECT_NEAR(sword->mPos.x, bone0->m[3][0] + 244.0f * std::sin(angle), 0.5f);
    EXPECT_NEAR(sword->mPos.y, bone0->m[3][1] + 100.0f, 0.5f);
    EXPECT_NEAR(sword->mPos.z, bone0->m[3][2] + 244.0f * std::cos(angle), 0.5f);
  }

  UseTable({Row(ATTACK_KIND_GUN, '6', 1, ATTACK_FLAG_FREE)});
  std::vector<int> released;
  for (int n = 0; n < 6; ++n) {
    Press(BTN_SQUARE);
    released.push_back(kesrin_->mRingShot - 1);
    EXPECT_EQ(kesrin_->mRing[released.back()].Get(), nullptr) << "the owner lets the released sword go";
  }
  EXPECT_EQ(released, (std::vector<int>{5, 2, 4, 1, 3, 0}));
  EXPECT_EQ(kesrin_->mRingOn, 0);
  for (int i = 0; i < 8; ++i) Frame();
  const std::vector<CPl021Shl01*> flying = Swords();
  ASSERT_EQ(flying.size(), 6u) << "every released sword flies on";
  for (const CPl021Shl01* sword : flying) {
    EXPECT_EQ(sword->mPhase, CPl021Shl01::PHASE_SINGLE) << sword->mOrder;
    EXPECT_EQ(sword->mKind, CPl021Shl01::KIND_SINGLE) << sword->mOrder;
  }
}

// A ring sword that breaks under enemy hits leaves the ring: the player's ring position goes
// empty while the others stay, and the next single release takes the first filled position.
TEST_F(NewKesrinRoomTest, ABrokenRingSwordEmptiesItsRingPosition) {
  MakeKesrin();
  UseRealShells();
  kesrin_->mAbility[1] |= 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  UseTable({Row(ATTACK_KIND_GUN, '5', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  for (int i = 0; i < 10; ++i) Frame();
  std::vector<CPl021Shl01*> swords = Swords();
  ASSERT_EQ(swords.size(), 6u);
  // Position 2 is the one the second release of six takes.
  CPl021Shl01* broken = swords[2];
  broken->mHitsTaken = 2;  // +0x194 hits taken
  for (int i = 0; i < 12 && Swords().size() == 6u; ++i) Frame();
  EXPECT_EQ(Swords().size(), 5u);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(kesrin_->mRing[n].Get() == nullptr, n == 2) << n;
  EXPECT_EQ(kesrin_->mRingOn, 1);
  UseTable({Row(ATTACK_KIND_GUN, '6', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  EXPECT_EQ(kesrin_->mRingShot, 1) << "position 2 is empty: the first filled one goes";
}

// The blade thrown by attack 40 strikes an enemy ahead and sticks, books the blade's style key,
// comes back into the hand (weapon state 0, blade mode requested again). A ring sword passing
// through the enemy books the ring key, a single sword sent at it the single key.
TEST_F(NewKesrinRoomTest, TheThrownBladeSticksInAnEnemyAndComesBackAndTheSwordsBookTheirKeys) {
  for (int id : {11, 12, 13}) InstallWeaponModel(id);  // the weapons' works need their models
  MakeKesrin(2);  // the blade's mode stored
  ASSERT_NE(kesrin_->mpWeapon[2], nullptr);
  UseRealShells();
  const FVECTOR ahead{kesrin_->mPos.x, kFloor, kesrin_->mPos.z + 300.0f, 1.0f};
  rigs::RigEnemy* enemy = MakeEnemy(ahead, 250.0f);
  ASSERT_NE(enemy, nullptr);
  Frame();
  ASSERT_EQ(kesrin_->mWeaponId[2], 13);
  ASSERT_EQ(kesrin_->mWeaponForm, 2) << "the blade in effect";
  UseTable({Row(ATTACK_KIND_MELEE, 40, 1, ATTACK_FLAG_FREE)});
  Press(BTN_TRIANGLE);
  EXPECT_EQ(static_cast<uint8_t>(kesrin_->mAttackId), 40);
  CPl021Shl00* blade = nullptr;
  for (int i = 0; i < 10 && blade == nullptr; ++i) {
    const std::vector<CPl021Shl00*> blades = Live<CPl021Shl00>(PL021_SHELL_WORK_LIST);
    if (!blades.empty()) blade = blades[0];
    else Frame();
  }
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(kesrin_->mWeaponState[2], 1) << "away";
  int stuck = 0;
  for (int i = 0; i < 40 && stuck == 0; ++i) {
    Frame();
    const std::vector<CPl021Shl00*> blades = Live<CPl021Shl00>(PL021_SHELL_WORK_LIST);
    if (blades.empty() || blades[0] != blade) break;
    if (blade->mStep[0] == CPl021Shl00::STEP_STUCK) stuck = 1;
  }
  EXPECT_EQ(stuck, 1);
  // The rig enemy has no lock-on entry: the player forgets it as its blade target and the blade
  // comes back at once.
  EXPECT_LT(enemy->mDamageResult.hp, 100.0f);
  for (int i = 0; i < 300 && !Live<CPl021Shl00>(PL021_SHELL_WORK_LIST).empty(); ++i) Frame();
  EXPECT_TRUE(Live<CPl021Shl00>(PL021_SHELL_WORK_LIST).empty());
  for (int i = 0; i < 40 && kesrin_->mBladeReturn != 0; ++i) Frame();
  EXPECT_EQ(kesrin_->mWeaponState[2], 0);
  EXPECT_EQ(kesrin_->mBladeReturn, 0);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 2) << "the blade is back in the hand";
  EXPECT_EQ(BookedKeys(), (std::vector<uint64_t>{PL021_STYLE_BLADE}));

  // The ring: sword 0 stands 244 ahead, inside the enemy's sphere (250 around a point 300 ahead).
  for (int i = 0; i < 40 && kesrin_->mAction != eActNeutral; ++i) Frame();
  kesrin_->mAbility[1] |= 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  UseTable({Row(ATTACK_KIND_GUN, '5', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  for (int i = 0; i < 12; ++i) Frame();
  std::vector<uint64_t> keys = BookedKeys();
  EXPECT_NE(std::find(keys.begin(), keys.end(), uint64_t{PL021_STYLE_RING}), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), uint64_t{PL021_STYLE_SINGLE}), keys.end());
  // A single release sends sword 5 (211 to the side) straight ahead through the enemy.
  UseTable({Row(ATTACK_KIND_GUN, '6', 1, ATTACK_FLAG_FREE)});
  Press(BTN_SQUARE);
  for (int i = 0; i < 40; ++i) Frame();
  keys = BookedKeys();
  EXPECT_NE(std::find(keys.begin(), keys.end(), uint64_t{PL021_STYLE_SINGLE}), keys.end());
  rigs::EffectEnv::EndAllWorks();  // before the enemy's package goes
}

// ---- The weapon modes ----

// A stored mode is the one in effect from the start: with the fists stored, Triangle starts the
// fists' move, not the sword's.
TEST_F(NewKesrinRoomTest, TheStoredWeaponModeIsInEffectFromTheStart) {
  for (int id : {11, 12, 13}) InstallWeaponModel(id);
  MakeKesrin(1);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 1);
  EXPECT_EQ(kesrin_->mWeaponForm, 1);
  UseTable({ModeRow(1, 0), ModeRow(20, 1), ModeRow(30, 2)});
  EXPECT_EQ(TriangleStarts(), 20);
}

// The throw's event stays on for three frames: the blade leaves the hand on the first of them and
// only then, so one throw makes one blade; thrown from the hand, it comes back to the hand.
TEST_F(NewKesrinRoomTest, OneThrowMakesOneBladeWhichComesBackToTheHand) {
  for (int id : {11, 12, 13}) InstallWeaponModel(id);  // the weapons' works need their models
  MakeKesrin(2);
  UseRealShells();
  UseTable({ModeRow(40, 2)});
  ASSERT_EQ(TriangleStarts(), 40);
  size_t most = Live<CPl021Shl00>(PL021_SHELL_WORK_LIST).size();
  for (int i = 0; i < 20 && kesrin_->mAction == eActAttack; ++i) {
    Frame();
    most = std::max(most, Live<CPl021Shl00>(PL021_SHELL_WORK_LIST).size());
  }
  EXPECT_EQ(most, 1u) << "one blade";
  EXPECT_EQ(kesrin_->mWeaponFormChanged, 0) << "thrown from the hand";
  for (int i = 0; i < 400 && kesrin_->mBladeReturn != 0; ++i) Frame();
  ASSERT_EQ(kesrin_->mBladeReturn, 0) << "back";
  EXPECT_EQ(kesrin_->mWeaponState[2], 0);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 2) << "in the hand, not on the back";
}

// The blade thrown from the hand moves the requested mode to the sword: once the throw is over
// the sword's move starts at once. A mode chosen with the button while the blade is away stays
// when the blade comes back (it returns to the back, not to the hand).
TEST_F(NewKesrinRoomTest, AfterAThrowTheSwordFightsAndAModeChosenInFlightStays) {
  for (int id : {11, 12, 13}) InstallWeaponModel(id);  // the weapons' works need their models
  MakeKesrin(2);
  UseTable({ModeRow(1, 0), ModeRow(20, 1), ModeRow(40, 2)});
  ASSERT_EQ(TriangleStarts(), 40);
  UntilNeutral();
  ASSERT_EQ(kesrin_->mBladeReturn, 1) << "thrown";
  EXPECT_EQ(kesrin_->mWeaponFormPending, 0);
  EXPECT_EQ(kesrin_->mWeaponForm, 0) << "in effect with the action change";
  EXPECT_EQ(TriangleStarts(), 1);
  UntilNeutral();

  ASSERT_EQ(kesrin_->mBladeReturn, 1) << "still away";
  Press(BTN_R2);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 1) << "the fists";
  EXPECT_EQ(kesrin_->mWeaponFormChanged, 1);
  for (int i = 0; i < 400 && kesrin_->mBladeReturn != 0; ++i) Frame();
  ASSERT_EQ(kesrin_->mBladeReturn, 0) << "back";
  EXPECT_EQ(kesrin_->mWeaponFormPending, 1) << "the player's choice stays";
  EXPECT_EQ(TriangleStarts(), 20);
}

// A single sword fired in an attack asks for the shot pose only while the player stands: back in
// the standing action the pose does not play, and the request is gone. Fired while standing it
// plays at once.
TEST_F(NewKesrinRoomTest, TheShotPoseOfASwordFiredInAnAttackIsDroppedOnTheNextFrame) {
  MakeKesrin();
  for (int i = 0; i < 15; ++i) Frame();  // the single sword's first cooldown
  UseTable({Row(ATTACK_KIND_MELEE, 1, 1, ATTACK_FLAG_FREE),
            Row(ATTACK_KIND_GUN, '2', 1, ATTACK_FLAG_FREE | ATTACK_FLAG_CHAIN)});
  ASSERT_EQ(TriangleStarts(), 1);
  ASSERT_EQ(kesrin_->mAction, eActAttack);
  const size_t before = shells_.blades.size();
  pad_.Button(BTN_SQUARE, true);
  Frame();
  pad_.Button(BTN_SQUARE, false);
  ASSERT_EQ(shells_.blades.size(), before + 1) << "fired in the attack";
  Frame();
  EXPECT_EQ(kesrin_->mResumeFlag, 0) << "dropped outside the standing action";
  UntilNeutral();
  ASSERT_EQ(kesrin_->mAction, eActNeutral);
  Frame();
  EXPECT_NE(kesrin_->mMainMotionId, 9 << 8 | 0) << "no stale shot pose";
  EXPECT_EQ(kesrin_->mResumeFlag, 0);

  for (int i = 0; i < 6; ++i) Frame();  // the cooldown again
  Press(BTN_SQUARE);
  EXPECT_EQ(kesrin_->mMainMotionId, 9 << 8 | 0) << "fired standing: the shot pose";
}

// ---- Automatic combos ----

// A route's last step plays its attack as the route started it: the blade's rising slash (36) and
// the extra bank's (74), each the whole of its route, rise into 37 and 75 at their first event
// with no button held.
TEST_F(NewKesrinRoomTest, AnAutomaticRoutesLastRisingSlashRisesAsIfTheButtonWereHeld) {
  for (int id : {11, 12, 13}) InstallWeaponModel(id);  // the weapons' works need their models
  const test::SystemDataGuard systemData;
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 1);
  struct Case {
    const char* name;
    int32_t mode;  // the weapon mode in effect
    uint8_t row;   // the row the press launches: it names the route's group
    std::vector<std::pair<float, float>> rolls;
    std::vector<int> attacks;
  };
  // Decision 1 (30..100), the target near in front picked as near (70..100), then the class-2 list:
  // route 2 of the blade's group, [36]; route 4 of the extra form-0 group, [74].
  const Case cases[] = {
      {"the blade", 2, 30, {{30.0f, 100.0f}, {70.0f, 100.0f}, {25.0f, 55.0f}}, {36, 37}},
      {"the extra bank", 0, 70, {{30.0f, 100.0f}, {70.0f, 100.0f}, {45.0f, 65.0f}}, {74, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeKesrin(c.mode);
    UseTable({ModeRow(c.row, static_cast<uint8_t>(c.mode))});
    std::optional<rigs::LockOnEnemy> target;
    target.emplace(kesrin_->mPos.x, kesrin_->mPos.y, kesrin_->mPos.z + 200.0f);
    std::vector<int> attacks;
    const auto frame = [&] {
      target->Register();
      Frame();
      const int id = static_cast<uint8_t>(kesrin_->mAttackId);
      if (id != 0 && (attacks.empty() || attacks.back() != id)) attacks.push_back(id);
    };
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(kesrin_->mpLockActor, static_cast<IActor*>(&*target)) << "locked on";
    fake::ScriptRolls(c.rolls);
    pad_.Button(BTN_TRIANGLE, true);
    frame();
    pad_.Button(BTN_TRIANGLE, false);
    for (int i = 0; i < 60 && kesrin_->mAction == eActAttack; ++i) frame();
    EXPECT_EQ(attacks, c.attacks);
    CLockOnTarget::ResetAll();
    target.reset();
    rigs::EffectEnv::EndAllWorks();
    room_->mediator.mpPlayer[PL_MAIN] = nullptr;
  }
}

// Attack 27 plays its spin motions a quarter faster for as long as each plays, not for one frame.
TEST_F(NewKesrinRoomTest, TheSecondRisingSpinPlaysAQuarterFasterThroughItsMotion) {
  MakeKesrin();
  UseTable({Row(ATTACK_KIND_MELEE, 27, 1, ATTACK_FLAG_FREE)});
  ASSERT_EQ(TriangleStarts(), 27);
  for (int i = 0; i < 3; ++i) {
    Frame();
    ASSERT_EQ(kesrin_->mMainMotionId, 4 << 8 | 21) << i;
    EXPECT_FLOAT_EQ(kesrin_->mMotionSpeed, 1.25f) << i;
  }
}

}  // namespace
