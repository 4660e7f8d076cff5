// CPlVexa made by the player factory (type 2) from a mounted main package and set up from an
// equipment record: its fixed loadout, its banks, its cloth, the melee strike and the taunt.
#include "game/chara/vexa/CPlVexa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "high/model/CModel.h"
#include "high/model/MdlOt.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/PackageWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/EnemyRig.h"
#include "tests/support/GamePack.h"
#include "formats/ModelWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/TempInstall.h"

namespace {

constexpr int kVexaMainFile = 7;  // the game pack's file of the type-2 main package
constexpr float kFloor = 100.0f;

std::vector<uint8_t> Model(int joints) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  model.parts.assign(7, formats::MdlPartSpec{});
  return formats::WriteModel(model).bytes;
}

std::vector<uint8_t> Motion(float end, bool loop) { return formats::EnemyMotion(24, end, 0.0f, loop); }

// The main package of character type 2: base model, bank-0 motions (rig motion n % 3 for entry
// n of every bank), the character table, entries 9-11, the costume model (20 joints) and its
// cloth text.
std::vector<uint8_t> MainPackage(const std::string& cloth) {
  std::vector<std::optional<formats::PackageBytes>> items(16);
  items[1] = Model(24);
  items[2] = formats::WritePackage({Motion(10.0f, false), Motion(10.0f, true), Motion(4.0f, false)});
  items[5] = formats::WriteCharTable(fake::PlayerTables::Spec(34, 64));
  items[9] = fake::OffsetFloats(CPlTavre::kEntry9Size);
  items[10] = fake::OffsetFloats(CPlTavre::kEntry10Size);
  items[11] = fake::OffsetFloats(CPlTavre::kEntry11Size);
  items[12] = Model(20);
  items[13] = formats::TextBytes(cloth);
  return formats::WriteDataPackage(items);
}

const std::string kOneClothSet = "ClothNum 1\nClothNo 0 Bone 10 X Bone 11 X End\n";
const std::string kTwoClothSets =
    "ClothNum 2\nClothNo 0 Bone 10 X Bone 11 X End\nClothNo 1 Bone 12 X Bone 13 X End\n";

class VexaTest : public ::testing::Test {
 protected:
  void Mount(const std::string& cloth = kOneClothSet) {
    test::MountGamePack(install_, {{kVexaMainFile, MainPackage(cloth)}});
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(room_->SetScenery(fake::FloorGrid(kFloor)));
    ASSERT_TRUE(gLoadCtrl.PlayerReq(2, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 2));
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
  }
  // A motion file in the load record of motion type `type`, as if it had been loaded.
  void* InstallMotionFile(int type) {
    SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_MOTION, type);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return nullptr;
    const std::vector<uint8_t> file = formats::WritePackage({Motion(10.0f, false)});
    void* memory = MemAlloc(&record->memory, static_cast<unsigned>(file.size()), 0);
    EXPECT_NE(memory, nullptr);
    if (memory == nullptr) return nullptr;
    std::memcpy(memory, file.data(), file.size());
    record->data = memory;
    record->type = static_cast<int16_t>(type);
    record->state = LD_STATE_LOADED;
    return memory;
  }
  // A record naming melee weapons, another style and a costume: none of it is taken.
  static SPlayerStatus Record() {
    SPlayerStatus status{};
    status.weaponId[0] = 0;
    status.weaponId[1] = 1;
    status.weaponId[2] = 5;
    status.weaponId[3] = 6;
    status.weaponId[4] = 7;
    for (int32_t& level : status.weaponLevel) level = 2;
    status.meleeSlot = 1;
    status.gunSlot = 3;
    status.style = 0;
    status.styleLevel = 2;
    status.styleExp = 500.0f;
    status.costume = 3;
    for (int i = 0; i < PL_ABILITY_WORDS; ++i) status.ability[i] = 0x100u + static_cast<uint32_t>(i);
    status.hp = status.hpMax = 1000.0f;
    return status;
  }
  void Make(SPlayerStatus status = Record()) {
    vexa_ = dynamic_cast<CPlVexa*>(CPlayer::Create(2, 0, 0));
    ASSERT_NE(vexa_, nullptr);
    room_->mediator.mpPlayer[PL_MAIN] = vexa_;
    vexa_->Setup(&status);
    ASSERT_TRUE(vexa_->IsDataBound());
    const FVECTOR start{500.0f, kFloor + 20.0f, 200.0f, 1.0f};
    vexa_->SetStartPosition(&start, 0.0f, 0);
    for (int i = 0; i < 30 && vexa_->mAction != eActNeutral; ++i) world_.Frames(1);
    ASSERT_EQ(vexa_->mAction, eActNeutral);
  }

  rigs::EnemyWorld world_;
  rigs::TempInstall install_;
  std::unique_ptr<rigs::Room> room_;
  CPlVexa* vexa_ = nullptr;
};

TEST_F(VexaTest, AnyRecordGivesTheThreeGunsAtLevelZeroInStyleTwoWithEveryMove) {
  Mount();
  AssertRecorder asserts;  // the builder reports that no gun work exists for id 11
  Make();
  EXPECT_EQ(std::vector<int>(vexa_->mWeaponId, vexa_->mWeaponId + PL_WEAPON_SLOTS),
            (std::vector<int>{-1, -1, 9, 10, 11}));
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) EXPECT_EQ(vexa_->mWeaponLevel[slot], 0) << slot;
  EXPECT_EQ(vexa_->mStyle, 2);
  EXPECT_EQ(vexa_->mStyleLevel, 0);
  EXPECT_FLOAT_EQ(vexa_->mStyleExp, 0.0f);
  EXPECT_EQ(vexa_->mCostume, 0);
  EXPECT_EQ(vexa_->mMeleeSlot, 1) << "the slots are taken";
  EXPECT_EQ(vexa_->mGunSlot, 3);
  for (int i = 0; i < PL_ABILITY_WORDS; ++i) {
    EXPECT_EQ(vexa_->mAbility[i], 0xFFFFFFFFu) << "the first copy has every move";
    EXPECT_EQ(vexa_->mAbilityBase[i], 0x100u + static_cast<uint32_t>(i)) << "the second keeps the record's";
  }
  SPlayerStatus out{};
  vexa_->CopyStatusTo(&out);
  EXPECT_EQ(std::vector<int>(out.weaponId, out.weaponId + PL_WEAPON_SLOTS), (std::vector<int>{255, 255, 9, 10, 11}));
  EXPECT_EQ(out.style, 2);
  EXPECT_EQ(out.ability[3], 0x103u);
}

// A record whose second melee and gun slots are empty (a new game's) still gives guns 9, 10 and
// 11: a slot the set-up filled for the record's sake reads empty again only where the record's
// weapon was taken.
TEST_F(VexaTest, EmptySecondSlotsInTheRecordKeepGunTen) {
  Mount();
  AssertRecorder asserts;
  SPlayerStatus status = Record();
  status.weaponId[1] = status.weaponId[3] = 255;
  Make(status);
  EXPECT_EQ(std::vector<int>(vexa_->mWeaponId, vexa_->mWeaponId + PL_WEAPON_SLOTS),
            (std::vector<int>{-1, -1, 9, 10, 11}));
  EXPECT_NE(vexa_->GetWeaponState(10), PL_WEAPON_STATE_NONE) << "gun 10 is equipped";
  SPlayerStatus out{};
  vexa_->CopyStatusTo(&out);
  EXPECT_EQ(out.weaponId[3], 10);
}

TEST_F(VexaTest, EachGunTakesBankWeaponPlusThreeFromMotionFileSeventyOnePlusWeapon) {
  Mount();
  void* files[3] = {InstallMotionFile(71 + 9), InstallMotionFile(71 + 10), InstallMotionFile(71 + 11)};
  Make();
  for (int i = 0; i < 3; ++i) {
    const int w = 9 + i;
    EXPECT_EQ(vexa_->mMotionBank[w + 3].data, files[i]) << "weapon " << w;
  }
  EXPECT_EQ(vexa_->mMotionBank[3].data, nullptr) << "no melee banks";
  EXPECT_NE(vexa_->mMotionBank[0].data, nullptr) << "the common bank of the main package";
  EXPECT_EQ(vexa_->mCostumeBound, 1);
}

// The costume model is put on the object level and then one level in front of its own, every
// frame: it stays one level in front of the level its depth gives, frame after frame.
TEST_F(VexaTest, TheCostumeStaysOneOrderingLevelInFrontOfItsDepthsLevel) {
  Mount();
  Make();
  ASSERT_EQ(vexa_->mCostumeBound, 1);
  CModel* costume = vexa_->mCostumeModel.GetModel();
  ASSERT_NE(costume, nullptr);
  for (int frame = 0; frame < 20; ++frame) {
    world_.Frames(1);
    const int own = MdlOtLevel(MDL_OT_OBJ, costume->mDepth);
    ASSERT_GT(own, 1) << "a level with room in front of it";
    ASSERT_EQ(costume->GetOtLevel(), own - 1) << "frame " << frame;
  }
}

TEST_F(VexaTest, ASecondClothSetIsReportedAndOnlyTheFirstIsLoaded) {
  Mount(kTwoClothSets);
  AssertRecorder asserts;
  Make();
  EXPECT_TRUE(asserts.From("game/CPlVexa"));
  EXPECT_TRUE(asserts.Saw("false"));
  // The chain collision's capsule record: nothing fills it.
  for (uint8_t byte : vexa_->mCapsuleShape) ASSERT_EQ(byte, 0);
  EXPECT_EQ(vexa_->mCapsuleEntry[1], CPlVexa::kCapsuleBone);
  world_.Frames(5);  // the cloth runs on what was loaded
  EXPECT_EQ(vexa_->mAction, eActNeutral);
}

TEST_F(VexaTest, OnlyAttackIdOneStrikesAndTheTauntTakesGunNine) {
  Mount();
  Make();
  // Any other id: the dispatcher does nothing on that frame.
  vexa_->mAttackId = 2;
  vexa_->SetActionAttack(eActAttack, -1, -1);
  const uint16_t before = vexa_->mMainMotionId;
  AssertRecorder asserts;
  vexa_->AttackDispatch(0);
  vexa_->AttackDispatch(1);
  EXPECT_EQ(vexa_->mActStep, 0);
  EXPECT_EQ(vexa_->mMainMotionId, before);
  EXPECT_EQ(asserts.Count(), 0u);

  vexa_->mAttackId = 1;
  vexa_->SetActionAttack(eActAttack, -1, -1);
  vexa_->AttackDispatch(0);
  EXPECT_EQ(vexa_->mActStep, 0) << "phase 0 runs nothing";
  vexa_->AttackDispatch(1);
  EXPECT_EQ(vexa_->mMainMotionId, 3 * 256 + 3);
  for (int i = 0; i < 40 && vexa_->mAction == eActAttack; ++i) world_.Frames(1);
  EXPECT_EQ(vexa_->mAction, eActNeutral);
  EXPECT_EQ(vexa_->mNeutralBlend, 0);

  vexa_->mWeaponIdInHand = 10;
  vexa_->SetAction(eActCharacter);
  for (int i = 0; i < 3; ++i) world_.Frames(1);
  EXPECT_EQ(vexa_->mWeaponIdInHand, 9);
  EXPECT_EQ(vexa_->mMainMotionId, 2 * 256 + 0);
  for (int i = 0; i < 40 && vexa_->mAction == eActCharacter; ++i) world_.Frames(1);
  EXPECT_EQ(vexa_->mAction, eActNeutral);
  EXPECT_EQ(vexa_->mNeutralBlend, 10);
}

}  // namespace
