/*
 * Checks how the player's weapons find their hold pose, follow a bone, move their own parts, get
 * drawn or hidden, and start and end, and how the stored equipment record becomes the player's
 * status and goes back. Most weapon tests build a weapon file in memory, put it in the load
 * control under the weapon's id, write the hold records as text into a temporary install, create
 * the weapon and step it. The player's motion bank, hand byte and slots are the input; matrices,
 * draw requests and recorded reports are the output. The load control, the hold tables and the
 * work lists are globals shared by the tests, so the fixtures reset them on both sides of a test,
 * and a weapon has to end before the files it uses are dropped.
 */
#include "game/player/CPlayerWeapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/core/CLoadCtrl.h"
#include "game/weapon/CPlWpGun.h"
#include "game/weapon/CPlWpSword.h"
#include "game/core/CSystemData.h"
#include "game/player/SPlayerStatus.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/LittleEndian.h"
#include "formats/PackageWriter.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/GuardGauge.h"
#include "rigs/DrawRig.h"
#include "rigs/GameHeaps.h"
#include "tests/support/TestBones.h"
#include "rigs/TempInstall.h"
#include "tests/game/effect/EfcWorld.h"
#include "game/effect/CEfcCartridge.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/weapon/CPlWp2Sword.h"
#include "game/weapon/CPlWpGuitar.h"
#include "game/weapon/CPlWpKesrinSword.h"
#include "game/weapon/CPlWpNunchaku.h"
#include "game/weapon/CPlWpOrynSword.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A resource package whose empty items are absent (offset 0).
std::vector<uint8_t> Pack(const std::vector<std::vector<uint8_t>>& items) {
  // The header is a 4-byte tag, a 32-bit item count and one 32-bit offset per item, so three items
  // take 8 + 12 = 20 bytes before the first data.
  std::vector<uint8_t> out(8 + 4 * items.size(), 0);
  std::memcpy(out.data(), "PAC", 4);
  WriteU32LE(&out[4], static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    // Skipping keeps the zero written at the start, and it keeps the item's index: {{}, model}
    // still puts the model at index 1, which is where the weapons here look for it.
    if (items[i].empty()) continue;
    // Each present item starts on a 16-byte boundary: after a 20-byte header the first one lands
    // at (20 + 15) / 16 * 16 = 32. The padding has to come before the offset is written, because
    // the offset is simply the current size.
    out.resize((out.size() + 15) / 16 * 16, 0);
    WriteU32LE(&out[8 + 4 * i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  return out;
}

// The rig model file.
std::vector<uint8_t> ModelFile() { return formats::WriteModel(rigs::RigSpec()).bytes; }

// A pistol: a skeleton without parts, padded so that its slide (the float at byte 256) is its own.
std::vector<uint8_t> PistolFile(float slide) {
  formats::MdlSpec spec = rigs::RigSpec();
  spec.parts.clear();
  std::vector<uint8_t> bytes = formats::WriteModel(spec).bytes;
  // The model has to end at or before byte 256. If it grew past that, the slide value written
  // below would overwrite model data and the pistol tests would fail for a misleading reason.
  EXPECT_LE(bytes.size(), 256u);
  bytes.resize(272, 0);
  WriteF32LE(&bytes[256], slide);
  return bytes;
}

// A point through a matrix (row vectors).
FVECTOR Apply(const FMATRIX& m, FVECTOR p) {
  FVECTOR out;
  Vu0ApplyMatrix(&out, &m, &p);
  return out;
}

// The hold of a record: the point turned about X, then Y, then Z, then moved.
FVECTOR HoldPoint(FVECTOR p, FVECTOR rot, FVECTOR pos) {
  // Turns the pair from a towards b: with a quarter turn (1, 0) becomes (0, 1). Both results are
  // computed before either is stored, since each needs the old a and b.
  const auto turn = [](float& a, float& b, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float na = a * c - b * s, nb = a * s + b * c;
    a = na;
    b = nb;
  };
  turn(p.y, p.z, rot.x);
  // The pair is z then x, not x then z: a positive turn about Y takes z towards x. Swapping the
  // two would reverse the angle and no longer match the hold matrices.
  turn(p.z, p.x, rot.y);
  turn(p.x, p.y, rot.z);
  return FVECTOR{p.x + pos.x, p.y + pos.y, p.z + pos.z, 1.0f};
}

// Compares x, y and z within 1e-4, enough for the rounding of several chained matrix products; w
// is not compared.
void ExpectPointNear(FVECTOR a, FVECTOR b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A file of the load control, fixed up as a read file is.
void Install(int kind, int type, const std::vector<uint8_t>& bytes) {
  SLoadOne* record = gLoadCtrl.GetLoadOne(kind, type);
  // A failed ASSERT returns from this helper only. The test that called it goes on, so its own
  // check of the created weapon is what stops it.
  ASSERT_NE(record, nullptr);
  void* memory = MemAlloc(&record->memory, static_cast<unsigned>(bytes.size()), 0);
  ASSERT_NE(memory, nullptr);
  // The file is copied into memory that belongs to the load record before the fix-up, so the
  // caller's vector stays as it was and can be installed again.
  std::memcpy(memory, bytes.data(), bytes.size());
  record->data = memory;
  record->state = LD_STATE_LOADED;
  PackageFixUp(memory, record->GetDataSize());
}
// Weapon file `id` of character type 0.
void InstallWeapon(int id, const std::vector<std::vector<uint8_t>>& items) { Install(LD_KIND_WEAPON, id, Pack(items)); }

// A running frame of a weapon: move, then post-move.
void Frame(CPlayerWeapon* weapon) {
  weapon->Move();
  weapon->PostMove();
}

// The player holding a weapon: its motion bank and the motion table's hand byte.
void HoldOn(CPlayer* player, int bank, uint8_t hand, uint8_t flags = 0) {
  // The bank is the high byte of the motion id and the motion number is 0: bank 3 gives 0x0300.
  player->mMainMotionId = static_cast<uint16_t>(bank << 8);
  // The hand byte of the last call becomes the previous one. A call with a new byte therefore
  // looks like a change of hold, and a second call with the same byte makes both equal, which
  // tells the weapon that the hold goes on. The laser, staff and shotgun tests repeat the call
  // every frame for this.
  player->mPrevTrigger1Value = player->mTrigger1Value;
  player->mTrigger1Value = hand;
  player->mTrigger1Flags = flags;
}

// A model with a chain of `joints` joints and one part.
std::vector<uint8_t> JointModel(int joints) {
  formats::MdlSpec spec = rigs::RigSpec();
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  // The part table has one entry for each joint, so it is resized together with the joints.
  spec.partTable.assign(static_cast<size_t>(joints), 0);
  // Part index 1 has to exist, because the launcher test asks whether that part is visible.
  spec.parts.resize(2);
  return formats::WriteModel(spec).bytes;
}

// A motion bank of `count` motions of `frames` frames.
std::vector<uint8_t> Motions(int count, float frames) {
  return formats::WritePackage(std::vector<std::vector<uint8_t>>(static_cast<size_t>(count), formats::RootMotion(frames, 1.0f)));
}

class CPlayerWeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(heaps_);
    gWorkRate = CWorkRate();
    gLoadCtrl.Init();
    // Drops the hold tables left by an earlier test, so that the next lookup takes the text this
    // test writes.
    PlWpResetHoldTables();
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    for (int i = 0; i < PL_FORM_BONES; ++i) player_.mpBone[i] = bones_.pointers[static_cast<size_t>(i)];
    player_.mDrawMode = 1;
    // Slots 0 and 1 are for melee weapons, 2 to 4 for guns. The tests start with weapon 0 in the
    // chosen melee slot and weapon 5 in the chosen gun slot, with the melee weapon in use; a test
    // of another weapon has to put its id into a slot first, or the weapon does not count as
    // equipped.
    player_.mWeaponId[0] = 0;
    player_.mWeaponId[2] = 5;
    player_.mWeaponIdInHand = 0;
    player_.mMeleeSlot = 0;
    player_.mGunSlot = 2;
  }
  void TearDown() override {
    // The weapons use models inside the loaded files, so they have to be gone before the load
    // control is set up again. The moves after the kill request let the works run out.
    gWorkMove.KillAll();
    gWorkMove.Move();
    gWorkMove.Move();
    gLoadCtrl.Init();
    PlWpResetHoldTables();
  }

  void Hold(int bank, uint8_t hand, uint8_t flags = 0) { HoldOn(&player_, bank, hand, flags); }

  // Members are built in the order they are declared, so the heaps start before the room and its
  // player are made. Moving this line down would build the room without them. SetUp checks the
  // result.
  bool heaps_ = rigs::StartGameHeaps();
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  test::TestBones<PL_FORM_BONES> bones_;
  rigs::TempInstall install_;
};

TEST_F(CPlayerWeaponTest, HoldTablesComeFromTheFileBesideThePistolsBuiltInRecords) {
  // The columns of the second line read: index 40, mode 1, param 7, alt 0, bone 9, position (1.5,
  // 2, 3), rotation (0.25, 0.5, 0.75). The lines after it are each wrong in one way.
  install_.WriteText("data2/weapon_holds.txt",
                     "# class index mode param alt bone x y z rx ry rz [second part]\n"
                     "sword 40 1 7 0 9 1.5 2 3 0.25 0.5 0.75\n"
                     "sword 50 0 0 0 9 0 0 0 0 0 0\n"
                     "sword 3 0 0 0 9 0 0 0\n"
                     "2sword 5 0 0 0 9 0 0 0 0 0 0\n");
  const SPlWpHoldTable* sword = PlWpGetHoldTable(PLWP_SWORD);
  // Fifty records mean indexes 0 to 49, which is why the line for index 50 is refused while the
  // one for 40 counts.
  ASSERT_EQ(sword->count, 50);
  const SPlWpHold& held = sword->records[40];
  EXPECT_EQ(held.mode, 1);
  EXPECT_EQ(held.param, 7);
  EXPECT_EQ(held.part[0].bone, 9);
  EXPECT_FLOAT_EQ(held.part[0].position.x, 1.5f);
  EXPECT_FLOAT_EQ(held.part[0].rotation.z, 0.75f);
  EXPECT_EQ(sword->records[3].mode, -1) << "a short line is refused";
  const std::string& log = WinDebugLogText();
  // The count starts at 1 and includes the leading comment, so the good sword record is the second
  // line and the three bad ones are the third to fifth.
  for (int line : {3, 4, 5}) {
    EXPECT_NE(log.find("line " + std::to_string(line) + " of data2/weapon_holds.txt refused"), std::string::npos)
        << "line " << line << ": an index past 49, a short record, a two-part class with one part";
  }

  const SPlWpHoldTable* gun = PlWpGetHoldTable(PLWP_GUN);
  ASSERT_EQ(gun->count, 55);
  struct Part {
    int index, half, alt, bone;
    float x, y, z, rz;
  } parts[] = {{0, 0, 1, 12, -7.0f, 14.0f, -6.0f, 1.92f},  {1, 1, 1, 7, 7.0f, 14.0f, -6.0f, -1.92f},
               {40, 0, 0, 9, -7.6f, -3.0f, 1.0f, 0.0f},    {40, 1, 0, 13, 7.6f, -3.0f, 1.0f, 0.0f},
               {50, 0, 0, 14, -13.5f, 0.0f, -13.0f, 1.57f}, {50, 1, 0, 14, 13.0f, 0.0f, -13.0f, -1.57f}};
  // The text has no gun lines, so these values can only come from the built-in records. Each row
  // gives one half of a record: half 0 is the first pistol, half 1 the second.
  for (const Part& p : parts) {
    const SPlWpHoldPart& part = gun->records[p.index].part[p.half];
    EXPECT_EQ(gun->records[p.index].mode, 0) << p.index;
    EXPECT_EQ(part.altBone, p.alt) << p.index;
    EXPECT_EQ(part.bone, p.bone) << p.index;
    ExpectPointNear(part.position, FVECTOR{p.x, p.y, p.z, 1.0f}, "position of " + std::to_string(p.index));
    EXPECT_FLOAT_EQ(part.rotation.z, p.rz) << p.index;
  }
  EXPECT_FLOAT_EQ(gun->records[1].part[0].rotation.x, 1.57f);
  EXPECT_EQ(gun->records[2].mode, -1) << "every other index is the empty record";
  EXPECT_EQ(gun->records[2].part[0].bone, 0);
  EXPECT_NE(log.find("gives no records of gun"), std::string::npos);
}

TEST_F(CPlayerWeaponTest, AnOutOfRangeHoldIndexReadsTheEmptyRecordWithOneReport) {
  // Made directly rather than through a Create, so it has no file or model; the hold functions
  // need just the player and the hold table set here.
  fake::TestWeapon weapon;
  weapon.mpPlayer = &player_;
  weapon.mpHoldTable = PlWpGetHoldTable(PLWP_GUN);
  AssertRecorder asserts;
  FMATRIX m;
  // The gun table has 55 records, so 55 is the first index past its end. The empty record that is
  // read instead has mode -1.
  weapon.BuildHoldMatrix(&m, 55);
  EXPECT_EQ(weapon.mHoldMode, -1);
  weapon.BuildHoldMatrix(&m, 200);
  // Two bad lookups, 55 and 200, give one report between them. The good lookup after them shows
  // that the weapon recovers and takes bone 9 from record 40.
  EXPECT_EQ(asserts.Count(), 1u);
  weapon.BuildHoldMatrix(&m, 40);
  EXPECT_EQ(weapon.mHoldMode, 0);
  EXPECT_EQ(weapon.mBoneA, 9);
}

TEST_F(CPlayerWeaponTest, HoldMatricesTurnAboutXYZThenMove) {
  // Record 7 has mode 3 and param 4. Part A is alt 1, bone 6, position (10, 20, 30) and rotation
  // (0.3, 0.5, 0.7); part B is alt 0, bone 8, position (-1, -2, -3) and rotation (0.1, 0.2, 0.3).
  // All numbers differ so that a mix-up of parts or columns shows.
  install_.WriteText("data2/weapon_holds.txt", "gun 7 3 4 1 6 10 20 30 0.3 0.5 0.7 0 8 -1 -2 -3 0.1 0.2 0.3\n");
  fake::TestWeapon weapon;
  weapon.mpPlayer = &player_;
  weapon.mpHoldTable = PlWpGetHoldTable(PLWP_GUN);
  const FVECTOR p{1.0f, 2.0f, 3.0f, 1.0f};
  FMATRIX a, b;
  weapon.mVector[2] = FVECTOR{0.0f, 0.0f, 0.4f, 0.0f};
  // The flag makes the next hold matrix take in the extra rotation once; building the matrix
  // clears it.
  weapon.mRotationPending = 1;
  weapon.BuildHoldMatrix(&a, 7);
  EXPECT_EQ(weapon.mRotationPending, 0);
  // The inner call turns by the record's angles without a move, and the outer one turns a further
  // 0.4 about Z and then moves. So the pending rotation goes between the record's rotation and its
  // position, and the position itself is not turned by it.
  const FVECTOR turned = HoldPoint(HoldPoint(p, {0.3f, 0.5f, 0.7f, 0}, {}), {0.0f, 0.0f, 0.4f, 0}, {10, 20, 30, 0});
  ExpectPointNear(Apply(a, p), turned, "the pending rotation follows the record's");
  weapon.BuildHoldMatrix(&a, 7);
  ExpectPointNear(Apply(a, p), HoldPoint(p, {0.3f, 0.5f, 0.7f, 0}, {10, 20, 30, 0}), "once only");
  EXPECT_EQ(weapon.mHoldMode, 3);
  EXPECT_EQ(weapon.mMotionParam, 4);
  EXPECT_EQ(weapon.mAltBoneA, 1);
  EXPECT_EQ(weapon.mBoneA, 6);

  weapon.BuildHoldMatrix2(&a, &b, 7);
  ExpectPointNear(Apply(b, p), HoldPoint(p, {0.1f, 0.2f, 0.3f, 0}, {-1, -2, -3, 0}), "part B");
  EXPECT_EQ(weapon.mBoneB, 8);
  // The builds before this one left 6 in bone A. Clearing it makes a write by the half-1 build
  // visible.
  weapon.mBoneA = 0;
  weapon.BuildHoldMatrixHalf(&b, 7, 1);
  ExpectPointNear(Apply(b, p), HoldPoint(p, {0.1f, 0.2f, 0.3f, 0}, {-1, -2, -3, 0}), "half 1");
  EXPECT_EQ(weapon.mBoneA, 0) << "half 1 sets bone B only";
}

TEST_F(CPlayerWeaponTest, EquippedInHandAndShown) {
  fake::TestWeapon weapon;
  weapon.mpPlayer = &player_;
  weapon.mWeaponId = 3;
  // Set beforehand to show a side effect: asking whether a weapon is equipped also clears its
  // drawn mark when the answer is no.
  weapon.mDrawn = 1;
  EXPECT_FALSE(weapon.IsEquipped()) << "id 3 is not among the five";
  EXPECT_EQ(weapon.mDrawn, 0);
  weapon.mWeaponId = 5;
  EXPECT_TRUE(weapon.IsEquipped());

  // A launcher made for id 10 is weapon 9: in hand in banks 12 and 22.
  weapon.mWeaponId = 9;
  // The weapon in use is 0 throughout this loop, so a true result comes from the motion bank
  // alone.
  for (const auto& [bank, inHand] : std::vector<std::pair<int, bool>>{{12, true}, {22, true}, {27, false}, {8, false}}) {
    Hold(bank, 0);
    EXPECT_EQ(weapon.IsInHand(), inHand) << bank;
  }
  player_.mWeaponIdInHand = 9;
  EXPECT_TRUE(weapon.IsInHand()) << "the weapon in use";
  player_.mWeaponIdInHand = 0;

  // Slot 0 holds weapon 0 and slot 2 holds weapon 5 in each row. A weapon outside the chosen slots
  // is hidden even if it is the right sort: gun 6 fails because the gun slot holds 5. With form
  // kind 2, weapon 0 at hold 7 is shown while weapon 0 is in use and hidden once weapon 1 is.
  struct Case {
    int id, inUse, formKind, hold;
    bool shown;
    const char* what;
  } cases[] = {
      {5, 0, -1, 1, true, "the gun in the holster while a melee weapon is in use"},
      {0, 5, -1, 1, true, "the melee weapon while the gun is in use"},
      {0, 0, -1, 1, true, "in use"},
      {6, 0, -1, 1, false, "a gun not in the gun slot"},
      {4, 0, -1, 1, true, "the gauntlets stay visible"},
      {1, 0, -1, 1, false, "a melee weapon not in the slot"},
      {0, 0, 5, 1, false, "form kind 5, carried pose"},
      {0, 0, 5, 7, true, "form kind 5, in use and held"},
      {0, 0, 2, 7, true, "another weapon's form: the same rule"},
      {0, 1, 2, 7, false, "another weapon's form, not in use"},
      {0, 1, 0, 1, true, "this weapon's form, main player"},
  };
  for (const Case& c : cases) {
    weapon.mWeaponId = static_cast<int8_t>(c.id);
    player_.mWeaponIdInHand = static_cast<int8_t>(c.inUse);
    player_.mFormWeaponKind[0] = c.formKind;
    EXPECT_EQ(weapon.IsShown(c.hold), c.shown) << c.what;
  }
  // The form and the weapon in use go back to their plain values, so the blade check below depends
  // on the pending weapon form alone.
  player_.mFormWeaponKind[0] = -1;
  player_.mWeaponIdInHand = 0;
  weapon.mWeaponId = 13;
  EXPECT_FALSE(weapon.IsShown(1));
  player_.mWeaponFormPending = 2;
  EXPECT_TRUE(weapon.IsShown(1)) << "the blade while the weapon switch chose set 2";
}

class CPlayerSplitWeaponTest : public fake::SplittingTavreRoom {};

TEST_F(CPlayerSplitWeaponTest, TheDoublesWeaponsWaitForItsSplitHold) {
  CPlayer* const split = tavre_->mSplitPlayer.Get();
  ASSERT_NE(split, nullptr);
  // The double's first weapon, given its identity as a weapon's creation gives it.
  fake::TestWeapon weapon;
  // The id comes from the double's own slot 0, so the id test is met from the start and only the
  // state of the split can change the answer.
  PlWpSetIdentity(&weapon, split, split->mWeaponId[0], 0);
  EXPECT_FALSE(weapon.IsEquipped()) << "the waiting double's weapons are not";
  StartSplit();
  EXPECT_TRUE(weapon.IsEquipped());
  tavre_->EndSplit(0);
  EXPECT_FALSE(weapon.IsEquipped());
}

TEST_F(CPlayerWeaponTest, AColourEffectTypeOutsideTheTableIsReported) {
  fake::TestWeapon weapon;
  weapon.mpPlayer = &player_;
  AssertRecorder asserts;
  weapon.SetColorEffect(10, 0.0f);
  // The report's place and expression are compared as plain values, so a change to what
  // SetColorEffect reports has to be made here as well.
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerWeapon");
  EXPECT_EQ(asserts.reports[0].line, 2305);
  EXPECT_EQ(asserts.reports[0].expr, "false");
}

// ---- Equipment ----

TEST_F(CPlayerWeaponTest, DefaultEquipmentByCharacter) {
  // The stored record as the equipment tests use it: five weapon ids at 0, fifteen levels by
  // weapon id at 8, melee slot at 68, gun slot at 72, costume bytes at 76 and 77, vitality at 80,
  // gauge at 84, style at 88, style levels at 92, style experience at 116 and eight ability words
  // at 140, which ends at 172.
  uint8_t stored[172];
  for (const auto& [type, ids] : std::vector<std::pair<int, std::vector<uint8_t>>>{{3, {11, 12, 13, 255, 255}},
                                                                                   {0, {0, 255, 5, 255, 255}}}) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(type));
    // A filler other than zero shows up any checked field that the defaults fail to write,
    // including those whose default is 0.
    std::memset(stored, 0xEE, sizeof stored);
    SetDefaultEquip(stored);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 5), ids) << type;
    for (int id = 0; id < 15; ++id) EXPECT_EQ(ReadU32LE(stored + 8 + 4 * id), 0u);
    EXPECT_EQ(ReadU32LE(stored + 68), 0u) << "melee slot";
    EXPECT_EQ(ReadU32LE(stored + 72), 2u) << "gun slot";
    EXPECT_EQ(stored[76], 0);
    EXPECT_EQ(stored[77], 0);
    EXPECT_EQ(ReadF32LE(stored + 80), 6000.0f);
    EXPECT_EQ(ReadF32LE(stored + 84), 0.0f);
    EXPECT_EQ(ReadU32LE(stored + 88), 2u) << "style";
    for (int s = 0; s < 12; ++s) EXPECT_EQ(ReadU32LE(stored + 92 + 4 * s), 0u);
    // The abilities are compared with what SetDefaultAbilities gives, so a change to those
    // defaults needs no change here.
    uint32_t abilities[8];
    SetDefaultAbilities(abilities);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadU32LE(stored + 140 + 4 * i), abilities[i]);
  }
  EXPECT_EQ(GetStyleNextExp(4, 2), 99999.0f);
  EXPECT_EQ(GetStyleNextExp(4, 0), 30000.0f);
}

TEST_F(CPlayerWeaponTest, TheStoredRecordMakesTheStatusAndTakesItBack) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 1);
  uint8_t stored[172] = {};
  // 255 marks an empty slot, here slots 1 and 3.
  const uint8_t ids[5] = {1, 255, 7, 255, 9};
  std::memcpy(stored, ids, 5);
  // The level of weapon id n is 100 + n, so a level in the status tells which id it was read for:
  // slot 2 holds weapon 7 and has to get 107. The record keeps levels by weapon id, the status by
  // slot.
  for (int id = 0; id < 15; ++id) WriteU32LE(stored + 8 + 4 * id, static_cast<uint32_t>(100 + id));
  WriteU32LE(stored + 68, 0);
  WriteU32LE(stored + 72, 4);
  stored[76] = 6;
  stored[77] = 1;
  WriteF32LE(stored + 80, 7000.0f);
  WriteF32LE(stored + 84, 4500.0f);
  WriteU32LE(stored + 88, 3);
  WriteU32LE(stored + 92 + 12, 2);        // style 3's level
  WriteF32LE(stored + 116 + 12, 1234.5f);  // style 3's experience
  // Eight different words, 0x01010101 up to 0x08080808, so that a shifted copy of the abilities
  // would show.
  for (int i = 0; i < 8; ++i) WriteU32LE(stored + 140 + 4 * i, 0x01010101u * static_cast<uint32_t>(i + 1));

  SPlayerStatus status;
  MakeEquipSet(&status, stored);
  EXPECT_EQ(status.weaponId[0], 1);
  EXPECT_EQ(status.weaponId[4], 9);
  EXPECT_EQ(status.weaponLevel[0], 101);
  EXPECT_EQ(status.weaponLevel[1], 0) << "an empty slot";
  EXPECT_EQ(status.weaponLevel[2], 107);
  EXPECT_EQ(status.weaponLevel[4], 109);
  EXPECT_EQ(status.gunSlot, 4);
  // The weapon in hand is not stored; it is the id in the stored melee slot, here slot 0 with
  // weapon 1.
  EXPECT_EQ(status.weaponInHand, 1);
  EXPECT_EQ(status.costume, 0) << "no progress flag 14..22: the plain costume";
  EXPECT_EQ(status.costumeExtra, 1);
  EXPECT_EQ(status.style, 3);
  EXPECT_EQ(status.styleLevel, 2);
  EXPECT_EQ(status.styleExp, 1234.5f);
  EXPECT_EQ(status.ability[7], 0x08080808u);
  // One stored vitality fills both the current value and the maximum, and the gauge works the same
  // way, so a status made from the record starts full.
  EXPECT_EQ(status.hp, 7000.0f);
  EXPECT_EQ(status.hpMax, 7000.0f);
  EXPECT_EQ(status.dtGauge, 4500.0f);
  EXPECT_EQ(status.dtGaugeMax, 4500.0f);
  // Bit 20 lies within progress flags 14 to 22, any one of which lets the stored costume through.
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 1 << 20);
  MakeEquipSet(&status, stored);
  EXPECT_EQ(status.costume, 6) << "a progress flag opens the stored costume";
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0x400);

  // Back: a round trip keeps the record; the changes land at their weapon ids and style.
  uint8_t back[172];
  // The copy back starts from the stored bytes, not from a blank buffer, because CopyEquipSet
  // leaves some of the record alone, such as the costume. The comparison then also shows that
  // nothing else was disturbed.
  std::memcpy(back, stored, sizeof back);
  CopyEquipSet(back, &status);
  EXPECT_EQ(std::memcmp(back, stored, sizeof back), 0);
  // Slot 2 holds weapon 7, so this level has to land at byte 8 + 4 * 7 = 36. The style is still 3,
  // so its level lands at 92 + 4 * 3 = 104.
  status.weaponLevel[2] = 555;
  status.styleLevel = 1;
  status.costume = 2;
  status.hpMax = 8000.0f;
  CopyEquipSet(back, &status);
  EXPECT_EQ(ReadU32LE(back + 8 + 4 * 7), 555u) << "the level of weapon 7";
  EXPECT_EQ(ReadU32LE(back + 92 + 12), 1u);
  EXPECT_EQ(back[76], 6) << "the costume is not written back";
  EXPECT_EQ(ReadF32LE(back + 80), 8000.0f);
}

TEST_F(CPlayerWeaponTest, TheMissionDressesOnlyTheDefaultCostume) {
  // SetUp resets only the character number, so the flags and mission set below would stay for
  // later tests without this copy.
  const CSystemData saved = gSystemData;
  // Stored costume 3; "unlocked" sets progress flag 14, which lets a stored costume be worn.
  const struct Case {
    int character;
    bool unlocked;
    int mission;
    int costume;
  } cases[] = {
      {0, false, 1, 1}, {0, false, 5, 0}, {0, false, 8, 2},  {0, false, 20, 2},
      {0, true, 1, 3},  {0, true, 5, 3},  {0, true, 8, 3},   {0, true, 20, 3},
      {1, false, 1, 0}, {1, true, 8, 3},
  };
  uint8_t stored[172] = {};
  stored[76] = 3;
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, c.unlocked ? 1 << 14 : 0);
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    SPlayerStatus status;
    MakeEquipSet(&status, stored);
    EXPECT_EQ(status.costume, c.costume) << "character " << c.character << (c.unlocked ? ", unlocked" : "")
                                         << ", mission " << c.mission;
  }
  gSystemData = saved;
}

TEST_F(CPlayerWeaponTest, AStoredGunSlotOutsideTheGunSlotsBecomesTheFirstWithAReport) {
  // Slots 2 to 4 are kept and any other value becomes 2. The row with 1 matters because it is a
  // good slot number, though for a melee weapon.
  struct Case {
    int32_t stored;
    int32_t slot;
    bool reported;
  } cases[] = {{2, 2, false}, {3, 3, false}, {4, 4, false}, {1, 2, true},
               {-1, 2, true}, {5, 2, true},  {0x7FFFFFFF, 2, true}, {INT32_MIN, 2, true}};
  for (const Case& c : cases) {
    uint8_t stored[172] = {};
    // Slots 2, 3 and 4 hold guns 5, 6 and 8, so the gun in hand reveals the slot used: stored 4
    // draws 8, stored 5 falls back to slot 2 and draws 5.
    const uint8_t ids[5] = {0, 255, 5, 6, 8};
    std::memcpy(stored, ids, 5);
    WriteU32LE(stored + 72, static_cast<uint32_t>(c.stored));
    // Cleared for each row, so a report from the row before cannot stand in for this one.
    WinDebugLogClear();
    SPlayerStatus status;
    MakeEquipSet(&status, stored);
    EXPECT_EQ(status.gunSlot, c.slot) << c.stored;
    // Checked both ways: a bad slot has to be named in the log with its stored value, and a good
    // one must leave no such text.
    EXPECT_EQ(WinDebugLogText().find("gun slot " + std::to_string(c.stored)) != std::string::npos, c.reported)
        << c.stored;
    // The player set up from it draws the gun of that slot.
    player_.ReadStatus(status);
    player_.SetActionGunStance(5, false);
    EXPECT_EQ(player_.mWeaponIdInHand, ids[c.slot]) << c.stored;
    player_.SetActionShoot(0);
    EXPECT_EQ(player_.mWeaponIdInHand, ids[c.slot]) << c.stored;
  }
}

TEST_F(CPlayerWeaponTest, AStoredMeleeSlotOutsideTheMeleeSlotsBecomesTheFirstWithAReport) {
  // Slots 0 and 1 are kept and any other value becomes 0. Here 2 and 4 are refused although they
  // are good gun slots. Stored 1 puts weapon 1 in hand; stored 4 falls back to weapon 0.
  struct Case {
    int32_t stored;
    int32_t slot;
    bool reported;
  } cases[] = {{0, 0, false},  {1, 1, false}, {2, 0, true},          {4, 0, true},
               {5, 0, true},   {-1, 0, true}, {0x7FFFFFFF, 0, true}, {INT32_MIN, 0, true}};
  for (const Case& c : cases) {
    uint8_t stored[172] = {};
    const uint8_t ids[5] = {0, 1, 5, 6, 8};
    std::memcpy(stored, ids, 5);
    WriteU32LE(stored + 68, static_cast<uint32_t>(c.stored));
    // A good gun slot, so the gun slot check has nothing to report or change in this test.
    WriteU32LE(stored + 72, 2);
    WinDebugLogClear();
    SPlayerStatus status;
    MakeEquipSet(&status, stored);
    EXPECT_EQ(status.meleeSlot, c.slot) << c.stored;
    EXPECT_EQ(status.weaponInHand, ids[c.slot]) << c.stored;
    EXPECT_EQ(WinDebugLogText().find("melee slot " + std::to_string(c.stored)) != std::string::npos, c.reported)
        << c.stored;
    player_.ReadStatus(status);
    EXPECT_EQ(player_.mMeleeSlot, c.slot) << c.stored;
  }
}

// ---- Player operations ----

TEST_F(CPlayerWeaponTest, ARetryRefillsVitalityAndTheGaugeUpTo3000) {
  // With the flag set, the gauge rises to its maximum but to no more than 3000: a maximum of 2500
  // gives 2500, one of 5000 gives 3000. With the flag clear it keeps the 10 it had.
  struct Case {
    uint8_t flag;
    float max, gauge;
  } cases[] = {{1, 2500.0f, 2500.0f}, {1, 5000.0f, 3000.0f}, {0, 5000.0f, 10.0f}};
  // A guard-style player at style level 2 whose character's stage limits are 10, 100 and 300.
  const test::GuardTables tables(install_, 0, 10.0f, 100.0f, 300.0f);
  ASSERT_EQ(player_.mpReactData, tables.Block());
  for (const Case& c : cases) {
    player_.mGaugeFlag = c.flag;
    player_.mDtGauge = 10.0f;
    player_.mDtGaugeMax = c.max;
    // The retry takes vitality from the calculation block: the damage result starts at 1 and has
    // to come out as 900.
    player_.mStatusBlock.calc.hp = 900.0f;
    player_.mDamageResult.hp = 1.0f;
    test::GiveGuardGauge(player_, 3, 2, 50.0f);
    ASSERT_EQ(player_.mGuardGauge, 50.0f);
    player_.mMode = 3;
    player_.mFormKind = 2;
    player_.mTransformedFlag = 1;
    // Both slots start away from their first values and slot 0 holds weapon 2, so finding 2 in
    // hand shows that the melee slot was put back to 0 and its weapon taken from there.
    player_.mMeleeSlot = 1;
    player_.mGunSlot = 4;
    player_.mWeaponId[0] = 2;
    player_.ResetForRetry();
    EXPECT_EQ(player_.mDtGauge, c.gauge) << c.max;
    EXPECT_EQ(player_.mDamageResult.hp, 900.0f);
    EXPECT_EQ(player_.mGuardGauge, 0.0f);
    EXPECT_EQ(player_.mMode, 0);
    EXPECT_EQ(player_.mFormKind, 0);
    EXPECT_EQ(player_.mTransformedFlag, 0);
    EXPECT_EQ(player_.mMeleeSlot, 0);
    EXPECT_EQ(player_.mGunSlot, 2);
    EXPECT_EQ(player_.mWeaponIdInHand, 2);
  }
  player_.mMode = 1;
  player_.ResetForRetry();
  EXPECT_EQ(player_.mMode, 1) << "only modes 2 and 3 end";

  // ResetDamageState is tried on its own from here. It copies the calculation values over the
  // damage result (3 becomes 900, 5 becomes 40) and also clears the guard gauge with its stage and
  // level, and the hold flag.
  player_.mHoldFlag = 1;
  player_.mDamageResult.hp = 3.0f;
  player_.mStatusBlock.calc.gauge1Max = 40.0f;
  player_.mDamageResult.gauge1 = 5.0f;
  test::GiveGuardGauge(player_, 3, 2, 50.0f);
  ASSERT_EQ(player_.mGuardStage, 2);
  ASSERT_EQ(player_.mGuardLevel, 3);
  player_.ResetDamageState();
  EXPECT_EQ(player_.mDamageResult.hp, 900.0f);
  EXPECT_EQ(player_.mDamageResult.gauge1, 40.0f) << "the damage calculation starts afresh";
  EXPECT_EQ(player_.mGuardGauge, 0.0f);
  EXPECT_EQ(player_.mGuardStage, 0);
  EXPECT_EQ(player_.mGuardLevel, 0);
  EXPECT_EQ(player_.mHoldFlag, 0);
}

TEST_F(CPlayerWeaponTest, ClothSettingsComeFromMainFileItem10) {
  // Offsets from the table start: record 1 (setting 0) at 8, record 3 (setting 1) past the end.
  std::vector<uint8_t> cloth(8 + 20, 0);
  WriteU16LE(&cloth[2], 8);
  WriteU16LE(&cloth[6], 200);
  // In order: stiffness, the Y part of gravity, then the three parts of wind 1. Gravity X and Z
  // are not stored and come out as 0.
  const float values[5] = {0.4f, -0.5f, 1.0f, 2.0f, 3.0f};
  for (int i = 0; i < 5; ++i) WriteF32LE(&cloth[8 + 4 * static_cast<size_t>(i)], values[i]);
  std::vector<std::vector<uint8_t>> items(12);
  items[10] = cloth;
  items[11] = {1};  // the item after bounds the table
  Install(LD_KIND_PLAYER, 0, Pack(items));
  CCnsChain chain;
  chain.Init();
  player_.mTrigger3 = 0;
  player_.ApplyClothSetting(&chain);
  EXPECT_EQ(chain.mStiffness, 0.3f) << "setting 0 is no setting";
  player_.mTrigger3 = 0;
  player_.LoadClothSetting(&chain, 1, 0);
  EXPECT_EQ(chain.mStiffness, 0.4f);
  EXPECT_EQ(chain.mGravity[0], 0.0f);
  EXPECT_EQ(chain.mGravity[1], -0.5f);
  EXPECT_EQ(chain.mGravity[2], 0.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(chain.mWind[1][k], values[2 + k]);
  AssertRecorder asserts;
  // A value no setting here contains, so that a refused setting which still wrote to the chain
  // would show.
  chain.mStiffness = 0.9f;
  for (int setting : {1, 2, -1}) player_.LoadClothSetting(&chain, 1, setting);
  EXPECT_EQ(asserts.Count(), 3u) << "an offset past the item, a record past the table, a negative setting";
  EXPECT_EQ(chain.mStiffness, 0.9f);
  // A new setting is applied once.
  player_.mLastClothSetting = 99;
  player_.mTrigger3 = 1;
  player_.ApplyClothSetting(&chain);
  EXPECT_EQ(asserts.Count(), 4u);
  player_.ApplyClothSetting(&chain);
  EXPECT_EQ(asserts.Count(), 4u) << "the same setting is not read again";
}

// ---- Weapons ----

TEST_F(CPlayerWeaponTest, AFailedCreationLeavesNoWork) {
  AssertRecorder asserts;
  EXPECT_EQ(CPlWpSword::Create(&player_, 0), nullptr) << "no weapon file";
  EXPECT_TRUE(asserts.From("game/CPlWpSword"));
  EXPECT_EQ(gWorkMove.IsEmpty(PLWP_WORK_LIST), true);
  EXPECT_EQ(CPlWpGun::Create(&player_, 5), nullptr);
  ASSERT_TRUE(asserts.From("game/CPlWpGun"));
  // This pistol file has the first model at item 1 but nothing at item 2, so creation has to fail
  // on the missing second model, and it must not leave a half-made work in the list.
  InstallWeapon(5, {{}, ModelFile()});
  asserts.Clear();
  EXPECT_EQ(CPlWpGun::Create(&player_, 5), nullptr) << "the pistols need both models";
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 76);
  EXPECT_EQ(gWorkMove.IsEmpty(PLWP_WORK_LIST), true);
}

TEST_F(CPlayerWeaponTest, TheSwordFollowsTheHandAndHidesWhileThrown) {
  // Hold 1 is the carried pose on bone 12; hold 40 puts the sword on bone 9, the bone that is
  // moved below.
  install_.WriteText("data2/weapon_holds.txt",
                     "sword 1 0 0 0 12 0 5 0 0 0 0\n"
                     "sword 40 0 0 0 9 1.5 2 3 0.25 0.5 0.75\n");
  InstallWeapon(0, {{}, ModelFile(), {}, {}, formats::WritePackage({formats::RootMotion(10.0f, 1.0f)})});
  CPlayerWeapon* sword = CPlWpSword::Create(&player_, 0);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->mKind, ACTOR_KIND_PLAYER_WEAPON);
  Frame(sword);  // the first frame
  FMATRIX& hand = bones_.worlds[9];
  // The hand bone gets both a turn and a move, so that a wrong order of bone and hold would give a
  // different point.
  Vu0RotMatrixY(&hand, &hand, 0.6f);
  hand.m[3][0] = 100.0f;
  hand.m[3][2] = -50.0f;
  Hold(3, 40);
  Frame(sword);
  EXPECT_TRUE(sword->IsDrawRequested());
  const FVECTOR p{1.0f, 2.0f, 3.0f, 1.0f};
  // The point goes through the hold first and the bone second. With row vectors the bone's
  // translation is in row 3 of its matrix.
  const FVECTOR expected = Apply(hand, HoldPoint(p, {0.25f, 0.5f, 0.75f, 0}, {1.5f, 2.0f, 3.0f, 0}));
  ExpectPointNear(Apply(*sword->GetTipMatrix(), p), expected, "world = hand bone x hold matrix");

  // Thrown: hidden while its weapon state is 1 or 2, back in the hand at 0 or 3.
  sword->Launch(0, 0, nullptr);
  // State 0 is listed twice on purpose. On the first such frame the sword still has hold mode -1,
  // the mode of the empty record, and it takes its hold again on the second.
  for (const auto& [state, hidden] : std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {0, true}, {0, false}}) {
    player_.mWeaponState[0] = state;
    Frame(sword);
    EXPECT_EQ(sword->mHoldMode == -1, hidden) << state << ": back in the hand on the next frame";
  }
  EXPECT_EQ(static_cast<CPlWpSword*>(sword)->mSubState, 0);

  // Not equipped: neither moved nor drawn.
  player_.mWeaponId[0] = 1;
  gWorkMove.ClearDrawRequest(PLWP_WORK_LIST);
  hand.m[3][0] = 300.0f;
  sword->Move();
  EXPECT_EQ(sword->mDrawn, 0);
  EXPECT_FALSE(sword->IsDrawRequested());
}

TEST_F(CPlayerWeaponTest, PistolSlidesRecoilForTwoFramesAndReturnToRest) {
  const std::vector<uint8_t> pistol = PistolFile(1.25f);
  // The same bytes serve as both pistols, yet each keeps its own slide: one has to stay at rest
  // while the other recoils.
  InstallWeapon(5, {{}, pistol, pistol});
  CPlWpGun* gun = static_cast<CPlWpGun*>(CPlWpGun::Create(&player_, 5));
  ASSERT_NE(gun, nullptr);
  Frame(gun);
  ASSERT_EQ(gun->GetSlide(0), 1.25f);
  Hold(8, 40);
  gun->Launch(1, 0, nullptr);
  // Slide 0 moves by +8 from its rest of 1.25, giving 9.25, and slide 1 by -8, giving -6.75, each
  // for two frames. These values are exact as floats, so they can be compared without a tolerance.
  const float a[4] = {9.25f, 9.25f, 1.25f, 1.25f};
  for (float value : a) {
    Frame(gun);
    EXPECT_EQ(gun->GetSlide(0), value);
    EXPECT_EQ(gun->GetSlide(1), 1.25f);
  }
  gun->Launch(0, 0, nullptr);
  const float b[3] = {-6.75f, -6.75f, 1.25f};
  for (float value : b) {
    Frame(gun);
    EXPECT_EQ(gun->GetSlide(1), value);
  }
  EXPECT_TRUE(gun->IsDrawRequested());

  // Holstered in costume 3: not drawn.
  Hold(0, 1);
  player_.mWeaponIdInHand = 0;
  player_.mCostume = 3;
  gWorkMove.ClearDrawRequest(PLWP_WORK_LIST);
  Frame(gun);
  EXPECT_FALSE(gun->IsDrawRequested());
}

TEST_F(CPlayerWeaponTest, APistolModelTooShortForTheSlideReadsZeroWithAReport) {
  formats::MdlSpec spec = rigs::RigSpec();
  spec.parts.clear();
  // Unlike PistolFile, nothing is added after the model, so the file has no float at byte 256. The
  // slide pointer then stays null and the slide reads as 0.
  const std::vector<uint8_t> pistol = formats::WriteModel(spec).bytes;
  InstallWeapon(5, {{}, pistol, pistol, {1}});
  CPlWpGun* gun = static_cast<CPlWpGun*>(CPlWpGun::Create(&player_, 5));
  ASSERT_NE(gun, nullptr);
  AssertRecorder asserts;
  Frame(gun);
  EXPECT_EQ(gun->GetSlide(0), 0.0f);
  EXPECT_EQ(gun->mpSlide[0], nullptr);
  EXPECT_GE(asserts.Count(), 1u);
}

TEST_F(CPlayerWeaponTest, TheLaserSpinsAnEighthTurnAFrameAndWraps) {
  install_.WriteText("data2/weapon_holds.txt", "laser 20 5 0 0 9 0 0 0 0 0 0\n");
  player_.mWeaponId[2] = 7;
  InstallWeapon(7, {{}, ModelFile(), {}, formats::WritePackage({formats::RootMotion(30.0f, 1.0f)})});
  CPlWpLaser* laser = static_cast<CPlWpLaser*>(CPlWpLaser::Create(&player_, 7));
  ASSERT_NE(laser, nullptr);
  Frame(laser);
  Hold(10, 20);
  // The frame that starts the hold shows 0, and each later one takes off a quarter of pi. After
  // -pi the next step would be -5 pi / 4, which wraps to 3 pi / 4.
  const float spins[6] = {0.0f, -kPi / 4, -kPi / 2, -3 * kPi / 4, -kPi, 3 * kPi / 4};
  for (float spin : spins) {
    Frame(laser);
    EXPECT_NEAR(laser->mSpin, spin, 1e-5f);
    // Repeating the hold makes the previous and current hand bytes equal, so the laser goes on
    // spinning and does not start over.
    Hold(10, 20);
  }
}

TEST_F(CPlayerWeaponTest, TheLauncherMadeForId10IsWeapon9) {
  player_.mWeaponId[2] = 9;
  // The file is found under the id passed to Create, 10, but the slot is matched against the
  // weapon's own id, 9. The variant keeps the 10.
  InstallWeapon(10, {{}, ModelFile()});
  CPlayerWeapon* gun = CPlWpVexaGun::Create(&player_, 10);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->mWeaponId, 9);
  EXPECT_EQ(gun->mVariant, 10);
  EXPECT_TRUE(gun->IsEquipped());
  player_.mWeaponId[2] = 10;
  EXPECT_FALSE(gun->IsEquipped());
}

TEST_F(CPlayerWeaponTest, ASpinTurnsHalfATurnOverFourMotionFramesAndARidingSwordFollowsTheOther) {
  install_.WriteText("data2/weapon_holds.txt",
                     "2sword 1 0 0 0 12 0 0 0 0 0 0 0 7 0 0 0 0 0 0\n"
                     "2sword 6 0 0 0 9 0 0 0 0 0 0 0 13 0 0 0 0 0 0\n"
                     "2sword 15 0 0 0 9 0 0 0 0 0 0 0 13 1 2 3 0 0.5 0\n");
  player_.mWeaponId[0] = 2;
  player_.mWeaponIdInHand = 2;
  InstallWeapon(2, {{}, JointModel(3)});
  fake::PlayerTables tables;
  tables.Bind(&player_, fake::PlayerTables::Spec(1, 8));
  player_.SetMotion(0, 0);
  CPlWp2Sword* swords = static_cast<CPlWp2Sword*>(CPlWp2Sword::Create(&player_, 2));
  ASSERT_NE(swords, nullptr);
  Frame(swords);
  // With another weapon in use the swords go to their carried pose, so hold 6 afterwards is a new
  // hold and starts the spin.
  player_.mWeaponIdInHand = 0;
  Frame(swords);  // carried: both swords latch hold 1
  player_.mWeaponIdInHand = 2;
  HoldOn(&player_, 5, 6);
  const FVECTOR p{1.0f, 0.0f, 0.0f, 1.0f};
  // One entry per motion frame: a quarter of pi each, pi after four, and no further on the sixth.
  // For the point (1, 0, 0) the third entry gives (0, 1, 0).
  const float turns[6] = {0.0f, kPi / 4, kPi / 2, 3 * kPi / 4, kPi, kPi};
  for (float turn : turns) {
    Frame(swords);
    ExpectPointNear(Apply(swords->mLocal[0], p), HoldPoint(p, {0.0f, 0.0f, turn, 0.0f}, {}), "sword A");
    ExpectPointNear(Apply(swords->mLocal[1], p), p, "sword B keeps its pose");
    // The motion advances after the checks, so the first pass sees motion frame 0 and no turn.
    player_.UpdateMotion();
  }

  // Hold 15: sword A (mode 2) rides sword B.
  Vu0RotMatrixY(&bones_.worlds[13], &bones_.worlds[13], 0.3f);
  bones_.worlds[13].m[3][1] = 40.0f;
  HoldOn(&player_, 5, 15);
  Frame(swords);
  EXPECT_EQ(swords->mSpinState[0], 255);
  FMATRIX expected;
  // A point goes through sword A's own pose first and then sword B's world matrix, so A moves with
  // B and does not use its own bone 9.
  Vu0MulMatrix(&expected, &swords->mWorld[1], &swords->mLocal[0]);
  ExpectPointNear(Apply(swords->mWorld[0], p), Apply(expected, p), "A = B x A's pose");
  ExpectPointNear(Apply(swords->mWorld[1], p), Apply(bones_.worlds[13], HoldPoint(p, {0, 0.5f, 0, 0}, {1, 2, 3, 0})),
                  "B on its bone");
}

TEST_F(CPlayerWeaponTest, TheLauncherHidesItsMissileWhileItIsFired) {
  player_.mWeaponId[2] = 9;
  InstallWeapon(9, {{}, JointModel(2)});
  CPlWpVexaGun* gun = static_cast<CPlWpVexaGun*>(CPlWpVexaGun::Create(&player_, 9));
  ASSERT_NE(gun, nullptr);
  Frame(gun);
  // Weapon state 1 alone hides the part here; in state 2 it is back, whereas the thrown sword
  // stays hidden in both.
  for (const auto& [state, visible] : std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {2, true}}) {
    player_.mWeaponState[2] = state;
    Frame(gun);
    EXPECT_EQ(gun->mDraw.GetModel()->IsPartVisible(1), visible) << state;
  }
}

TEST_F(CPlayerWeaponTest, TheSecondRivalSwordSettlesItsStrapBeforeItIsDrawn) {
  player_.mWeaponId[0] = 11;
  InstallWeapon(11, {{}, JointModel(2), {}, {}, JointModel(10)});
  CPlayerWeapon* sword = CPlWpNewKesrinSword::Create(&player_, 11);
  ASSERT_NE(sword, nullptr);
  // The first two frames make no draw request and the third does. The request is cleared before
  // each frame, so the answer belongs to that frame.
  for (bool drawn : {false, false, true}) {
    gWorkMove.ClearDrawRequest(PLWP_WORK_LIST);
    Frame(sword);
    EXPECT_EQ(sword->IsDrawRequested(), drawn);
  }
  EXPECT_EQ(static_cast<CPlWpNewKesrinSword*>(sword)->mSettleSteps, 40);
  player_.mWeaponForm = 1;
  gWorkMove.ClearDrawRequest(PLWP_WORK_LIST);
  Frame(sword);
  EXPECT_FALSE(sword->IsDrawRequested()) << "weapon set 1";
}

TEST_F(CPlayerWeaponTest, TheSetUpPlayerCarriesItsSwordAndPistolsThroughTheWorkLists) {
  install_.WriteText("data2/weapon_holds.txt",
                     "sword 1 0 0 0 12 0 5 0 0 0 0\n"
                     "sword 40 0 0 0 9 1.5 2 3 0.25 0.5 0.75\n");
  InstallWeapon(0, {{}, ModelFile(), {}, {}, formats::WritePackage({formats::RootMotion(10.0f, 1.0f)})});
  const std::vector<uint8_t> pistol = PistolFile(0.0f);
  InstallWeapon(5, {{}, pistol, pistol});
  SPlayerStatus status{};
  // Slots with 255 are empty and get no weapon object.
  const uint8_t ids[5] = {0, 255, 5, 255, 255};
  std::memcpy(status.weaponId, ids, 5);
  status.gunSlot = 2;
  status.hp = status.hpMax = 1000.0f;
  AssertRecorder asserts;  // the filled second slots have no weapon files here
  player_.Setup(&status);
  ASSERT_NE(player_.mpWeapon[0], nullptr);
  ASSERT_NE(player_.mpWeapon[2], nullptr);
  EXPECT_EQ(player_.mpWeapon[1], nullptr);
  player_.mDrawMode = 1;
  // Moves every list before any post-move, as opposed to Frame, which takes one weapon through
  // both steps.
  const auto frame = [] {
    gWorkMove.Move();
    gWorkMove.PostMove();
  };
  frame();  // the first frames

  FMATRIX& hand = bones_.worlds[9];
  Vu0RotMatrixZ(&hand, &hand, -0.4f);
  hand.m[3][0] = 30.0f;
  hand.m[3][1] = 90.0f;
  FMATRIX& left = bones_.worlds[13];
  left.m[3][0] = -30.0f;
  HoldOn(&player_, 3, 40);
  gWorkMove.ClearDrawRequest(PLWP_WORK_LIST);
  frame();
  const FVECTOR p{1.0f, 2.0f, 3.0f, 1.0f};
  ExpectPointNear(Apply(*player_.GetWeaponTipMatrix(0), p),
                  Apply(hand, HoldPoint(p, {0.25f, 0.5f, 0.75f, 0}, {1.5f, 2.0f, 3.0f, 0})), "sword world");
  EXPECT_TRUE(player_.mpWeapon[0]->IsDrawRequested());
  EXPECT_TRUE(player_.mpWeapon[2]->IsDrawRequested()) << "the pistols in their holsters";

  // The pistols in the hands (hold 40): right hand bone 9, left hand bone 13.
  HoldOn(&player_, 8, 40);
  player_.mWeaponIdInHand = 5;
  frame();
  const CPlWpGun* gun = static_cast<const CPlWpGun*>(player_.mpWeapon[2]);
  const FVECTOR origin{0.0f, 0.0f, 0.0f, 1.0f};
  ExpectPointNear(Apply(gun->mWorld[0], origin), Apply(hand, FVECTOR{-7.6f, -3.0f, 1.0f, 1.0f}), "pistol A");
  ExpectPointNear(Apply(gun->mWorld[1], origin), Apply(left, FVECTOR{7.6f, -3.0f, 1.0f, 1.0f}), "pistol B");
}

TEST_F(CPlayerWeaponTest, TheStaffPlaysTheTableOfItsHoldAndRestartsItWhenItEnds) {
  install_.WriteText("data2/weapon_holds.txt", "nunchaku 20 19 0 0 9 0 0 0 0 0 0\n");
  player_.mWeaponId[0] = 1;
  player_.mWeaponIdInHand = 1;
  player_.mAction = eActAttack;
  player_.mAttackId = 38;
  // Entry n plays motion n % 3 of the bank: 0 and 1 last 10 frames (1 loops), 2 lasts 4.
  fake::PlayerTables tables;
  // Indexes 0 to 52, enough for the highest table that attack 38 can pick.
  const std::vector<uint8_t> table = formats::WriteCharTable(fake::PlayerTables::Spec(1, 53));
  InstallWeapon(1, {{}, ModelFile(), ModelFile(), {}, tables.rig.bank, table});
  CPlWpNunchaku* staff = static_cast<CPlWpNunchaku*>(CPlWpNunchaku::Create(&player_, 1));
  ASSERT_NE(staff, nullptr);
  Frame(staff);
  HoldOn(&player_, 4, 20);
  Frame(staff);
  // Hold 20 has mode 19, which attack 38 turns into table 50. Entry 50 plays motion 50 % 3 = 2,
  // the one of 4 frames; table 19 would play motion 1, which has 10.
  EXPECT_EQ(staff->mDraw.GetEndFrame(0), 4.0f) << "attack 38 plays table 50 for mode 19";
  float last = staff->mTable.GetFrame();
  bool restarted = false;
  // Eight frames are twice the length of the motion, so the table has to end and start again
  // within the loop. A frame number lower than the last one shows the restart.
  for (int i = 0; i < 8; ++i) {
    HoldOn(&player_, 4, 20);
    Frame(staff);
    restarted = restarted || staff->mTable.GetFrame() < last;
    last = staff->mTable.GetFrame();
    EXPECT_EQ(staff->mDraw.GetEndFrame(0), 4.0f);
  }
  EXPECT_TRUE(restarted) << "the ended table starts again while the hold stays";

  player_.mAttackId = 0;
  HoldOn(&player_, 4, 1);
  // The staff is carried for one frame so that hold 20 is entered anew. The table is picked when a
  // hold starts, and it now has to be 19 since the attack is no longer 38.
  player_.mWeaponIdInHand = 0;
  Frame(staff);
  player_.mWeaponIdInHand = 1;
  HoldOn(&player_, 4, 20);
  Frame(staff);
  EXPECT_EQ(staff->mDraw.GetEndFrame(0), 10.0f) << "table 19 otherwise";
}

TEST_F(CPlayerWeaponTest, AClothTextOfMoreThanTenChainsIsReportedAndTenAreSetUp) {
  const std::string cloth = "ClothNum 12\n";
  InstallWeapon(14, {{}, JointModel(2), {}, {}, JointModel(10), std::vector<uint8_t>(cloth.begin(), cloth.end() + 1)});
  AssertRecorder asserts;
  CPlWpKesrinSword* sword = static_cast<CPlWpKesrinSword*>(CPlWpKesrinSword::Create(&player_, 14));
  ASSERT_NE(sword, nullptr);
  // The text asks for 12 chains and 10 are set up.
  EXPECT_EQ(sword->mChainNum, 10);
  bool reported = false;
  for (const AssertReport& report : asserts.reports) {
    reported = reported || (report.file == "game/CPlWpKesrimSword" && report.line == 107);
  }
  EXPECT_TRUE(reported);
}

TEST(CPlWpNunchakuTest, Attack38HasItsOwnTables) {
  // Each row is mode, attack id, expected table. Attack 38 changes modes 19, 24 and 25 only: mode
  // 40 stays 40 with it, and mode 24 stays 24 with attack 37.
  const int cases[][3] = {{19, 38, 50}, {24, 38, 52}, {25, 38, 51}, {19, 0, 19}, {24, 37, 24}, {40, 38, 40}};
  for (const auto& c : cases) EXPECT_EQ(CPlWpNunchaku::TableOf(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  for (int byte : {5, 7, 10, 11, 12, 16, 22, 35}) EXPECT_TRUE(CPlWpNewKesrinSword::StartsTable(byte)) << byte;
  EXPECT_FALSE(CPlWpNewKesrinSword::StartsTable(6));
}

// ---- Weapons with effects ----

class CPlayerWeaponEffectTest : public test::EfcWorld {
 protected:
  void SetUp() override {
    // The base set-up comes first because it makes the player used below; TearDown goes the other
    // way and ends with the base.
    test::EfcWorld::SetUp();
    gLoadCtrl.Init();
    PlWpResetHoldTables();
    CPlayer* player = Player();
    player->mWeaponIdInHand = 0;
    player->mMeleeSlot = 0;
    player->mGunSlot = 2;
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();  // the weapons end before their files go
    gLoadCtrl.Init();
    PlWpResetHoldTables();
    test::EfcWorld::TearDown();
  }
  rigs::TempInstall install_;

  // The guitar in the player's hand, its hold 13 in the table, its string's effect registered.
  CPlWpGuitar* MakeGuitar() {
    install_.WriteText("data2/weapon_holds.txt", "guitar 13 4 0 0 9 0 0 0 0 0 0\n");
    Register(EFFECT_KIND_VALUE, {668});
    CPlayer* player = Player();
    player->mWeaponId[0] = 3;
    player->mWeaponIdInHand = 3;
    // The motions last 90 frames, longer than the frame 56 at which hold 13 starts.
    InstallWeapon(3, {{}, JointModel(6), {}, Motions(5, 90.0f)});
    return static_cast<CPlWpGuitar*>(CPlWpGuitar::Create(player, 3));
  }
};

TEST_F(CPlayerWeaponEffectTest, TheShotgunEjectsTwoCartridgesOncePerMotion) {
  // Four holds that differ only in mode: 20 has mode 1, 21 mode 2, 22 mode 6 and 23 mode 5. The
  // mode decides the frame at which the cartridges fly.
  install_.WriteText("data2/weapon_holds.txt", "shotgun 20 1 0 0 9 0 0 0 0 0 0\nshotgun 21 2 0 0 9 0 0 0 0 0 0\n"
                                               "shotgun 22 6 0 0 9 0 0 0 0 0 0\nshotgun 23 5 0 0 9 0 0 0 0 0 0\n");
  CPlayer* player = Player();
  player->mWeaponId[2] = 6;
  InstallWeapon(6, {{}, JointModel(3), {}, Motions(6, 80.0f)});
  CPlayerWeapon* gun = CPlWpShotGun::Create(player, 6);
  ASSERT_NE(gun, nullptr);
  Frame(gun);
  const auto cartridges = [this] { return Works<CEfcCartridge>().size(); };
  struct Case {
    uint8_t hold;
    int frame;  // the frame the cartridges fly, -1 never
  } cases[] = {{20, 35}, {21, -1}, {22, 11}, {23, 65}};
  for (const Case& c : cases) {
    HoldOn(player, 0, 1);  // back in the holster: the motion stops
    Frame(gun);
    HoldOn(player, 9, c.hold);
    // Cartridges of an earlier row may still be there, so only the growth since this point counts.
    const size_t before = cartridges();
    // The motions last 80 frames, so 70 stays inside a single run. The count has to stay at 2
    // after the cartridges fly; 4 would mean that they were made again.
    for (int f = 0; f <= 70; ++f) {
      Frame(gun);
      HoldOn(player, 9, c.hold);
      const size_t made = cartridges() - before;
      EXPECT_EQ(made, c.frame >= 0 && f >= c.frame ? 2u : 0u) << "hold " << int(c.hold) << " frame " << f;
    }
  }
}

TEST_F(CPlayerWeaponEffectTest, TheGuitarStringHidesWithTheGuitar) {
  CPlayer* player = Player();
  CPlWpGuitar* guitar = MakeGuitar();
  ASSERT_NE(guitar, nullptr);
  env->Frame();  // the first frames of the guitar and then its string
  HoldOn(player, 6, 13);
  env->Frame();
  EXPECT_FLOAT_EQ(guitar->mDraw.GetFrame(0), 56.0f) << "hold 13 starts its motion at frame 56";
  env->Frame();
  CString* string = guitar->mString.Get();
  ASSERT_NE(string, nullptr);
  ASSERT_NE(string->mEffect.Get(), nullptr);
  EXPECT_EQ(string->mEffect.Get()->mHide, 0);
  // With drawing switched off for the player, the guitar makes no draw of its own, and the string
  // has to follow within the same frame.
  player->mDrawMode = 0;
  env->Frame();
  EXPECT_EQ(string->mEffect.Get()->mHide, 1) << "the guitar was not drawn";
  player->mDrawMode = 1;
  env->Frame();
  EXPECT_EQ(string->mEffect.Get()->mHide, 0);
}

// The guitar is asked to end while an event holds the player's list: its string ends itself and
// goes first, and the guitar's own end, once its list runs again, leaves the string's memory alone.
TEST_F(CPlayerWeaponEffectTest, AGuitarEndedWhileItsListIsHeldLetsItsStringGoFirst) {
  CPlWpGuitar* guitar = MakeGuitar();
  ASSERT_NE(guitar, nullptr);
  env->Frames(2);  // the first frames of the guitar and then its string
  // References are kept instead of plain pointers because both works end during the test, and a
  // reference can still be asked afterwards whether its work is there.
  const TWorkRef<CString> string = guitar->mString;
  ASSERT_NE(string.Get(), nullptr);
  const TWorkRef<CPlWpGuitar> held = guitar;
  gWorkMove.SetPause(PLWP_WORK_LIST, false);
  guitar->RequestKill();
  env->Frames(3);
  EXPECT_EQ(string.GetLinked(), nullptr) << "the string ended and went";
  EXPECT_NE(held.GetLinked(), nullptr) << "the guitar's list is held";
  gWorkMove.ClearPause(PLWP_WORK_LIST);
  env->Frames(2);
  EXPECT_EQ(held.GetLinked(), nullptr);
}

TEST_F(CPlayerWeaponEffectTest, TheExtraSwordEndsItsGlowOutsideForm1) {
  CPlayer* player = Player();
  // The one-byte item counts as present, since Pack leaves out only items with no bytes at all.
  InstallWeapon(2, {{}, JointModel(2), {}, {'\0'}});
  // Created with -1, the sword still takes weapon id 2 and the file of weapon 2.
  CPlayerWeapon* sword = CPlWpOrynSword::Create(player, -1);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->mWeaponId, 2);
  Frame(sword);
  for (int i = 0; i < 2; ++i) {
    // Cleared before each frame, so a raised stop of effect 179 has to come from that very frame
    // and not from an earlier one.
    gEfcPubStop.Clear();
    Frame(sword);
    EXPECT_TRUE(gEfcPubStop.IsRaised(179)) << "every frame outside form 1";
  }
  player->mCurForm = 1;
  gEfcPubStop.Clear();
  Frame(sword);
  EXPECT_FALSE(gEfcPubStop.IsRaised(179));
  EXPECT_TRUE(sword->IsDrawRequested());
}

}  // namespace
