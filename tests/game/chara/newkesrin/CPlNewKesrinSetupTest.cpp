// CPlNewKesrin's set-up from a mounted main package: the data entries it binds and checks, and
// the cloth sets of the costume model.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "tests/game/chara/newkesrin/CPlNewKesrinFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/DemoPackageWriter.h"
#include "tests/support/GamePack.h"
#include "rigs/EffectEnv.h"
#include "rigs/GameHeaps.h"
#include "formats/ModelWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/TempInstall.h"

namespace {

// Builds small main packages, loads them as the data of character type 3 and checks what Init
// binds, reports and shows. The cases share one path: MainPackage lays out the entries, Mount
// installs them and waits for the load, Make creates the player, and Init then reads the data.
// Fields that Init depends on, such as the costume, are set between Make and Init. Tests that loop
// over several packages call TearDown after each case, because Mount starts the heaps, the load
// and the room anew.
constexpr int kMainFile = 8;  // the first main file of character type 3

// A model of `joints` joints, each 2 above the last.
std::vector<uint8_t> Model(int joints) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  return formats::WriteModel(model).bytes;
}

// The main package with entries 9, 10 and 11 of the given sizes; with a cloth text, the costume
// model (entry 12) and that text as entry 13.
std::vector<uint8_t> MainPackage(uint32_t size9, uint32_t size10, uint32_t size11, const std::string& cloth = "",
                                 bool withModel = false, int costumeJoints = 30) {
  // The index is the entry number, so 23 slots reach up to entry 22. A slot without a value is an
  // absent entry, which differs from one that is present with no bytes.
  std::vector<std::optional<formats::PackageBytes>> items(23);
  if (withModel) {
    // The base model: 24 joints, eleven parts.
    formats::MdlSpec model;
    model.joints.assign(24, formats::MdlJointSpec{});
    model.parts.assign(11, formats::MdlPartSpec{});
    items[1] = formats::WriteModel(model).bytes;
  }
  items[22] = std::vector<uint8_t>{1};
  items[9] = fake::KesrinOffsetFloats(size9);
  // Size 0 leaves entry 10 out altogether, and Init is expected to bind without it.
  if (size10 != 0) items[10] = fake::KesrinOffsetFloats(size10);
  items[11] = fake::KesrinOffsetFloats(size11);
  // costumeJoints matters only with a cloth text: an empty one leaves out both the costume model
  // and entry 13.
  if (!cloth.empty()) {
    items[12] = Model(costumeJoints);
    items[13] = formats::TextBytes(cloth);
  }
  return formats::WriteDataPackage(items);
}

class NewKesrinSetupTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros can only be used in such a function. The request comes
  // after the room and the player load are up, and LoadUntil must succeed before a player is
  // created.
  void Mount(const std::vector<uint8_t>& main) {
    test::MountGamePack(install_, {{kMainFile, main}});
    ASSERT_TRUE(rigs::StartGameHeaps());
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(gLoadCtrl.PlayerReq(3, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 3));
  }
  // GoogleTest calls this once more after a test that has already called it, hence the emptied
  // list and the null check on the room. The mediator's player slots are cleared while the room
  // still exists, and the room goes only after the works have ended.
  void TearDown() override {
    for (CPlayer* player : made_) player->Kill();
    made_.clear();
    if (room_ != nullptr) {
      for (CPlayer*& slot : room_->mediator.mpPlayer) slot = nullptr;
    }
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
    rigs::ResetGameMemory();
  }
  CPlNewKesrin* Make() {
    CPlayer* player = CPlayer::Create(3, 0, 0);
    if (player == nullptr) return nullptr;
    // Recorded before the cast, so a player of another class is still killed in TearDown although
    // Make returns null.
    made_.push_back(player);
    return dynamic_cast<CPlNewKesrin*>(player);
  }

  rigs::TempInstall install_;
  std::unique_ptr<rigs::Room> room_;
  std::vector<CPlayer*> made_;
};

TEST_F(NewKesrinSetupTest, InitRefusesEntriesShorterThanTheRoutinesRead) {
  struct Case {
    const char* name;
    uint32_t sizes[3];
    bool bound;
  };
  // The last float read sets each limit: offset 0x94 plus 4 bytes gives 0x98 for entry 9, and
  // 0x240 plus 4 gives 0x244 for entry 11. The short cases end before that float.
  const Case cases[] = {
      {"the smallest sizes", {0x98, 0, 0x244}, true},
      {"entry 9 short", {0x90, 0, 0x244}, false},
      {"entry 11 short", {0x98, 0, 0x240}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mount(MainPackage(c.sizes[0], c.sizes[1], c.sizes[2]));
    CPlNewKesrin* kesrin = Make();
    ASSERT_NE(kesrin, nullptr);
    EXPECT_EQ(kesrin->GetCharType(), 3);
    AssertRecorder asserts;
    kesrin->Init();
    EXPECT_EQ(kesrin->IsDataBound(), c.bound);
    EXPECT_EQ(asserts.From("game/CPlNewKesrin"), !c.bound);
    if (c.bound) {
      // Each float in these entries equals its own byte offset, so reading 576 at 0x240 proves the
      // offset was applied in bytes.
      EXPECT_FLOAT_EQ(kesrin->Param(0x240), static_cast<float>(0x240));
      EXPECT_FLOAT_EQ(kesrin->Param9(0x94), static_cast<float>(0x94));
      EXPECT_EQ(kesrin->mShotWait, 10.0f) << "the single-shot cooldown starts at 10";
      EXPECT_FALSE(kesrin->FireShell('2'));
    } else {
      // Drops the report Init made, so that the check below can only be met by the Param read.
      asserts.Clear();
      EXPECT_EQ(kesrin->Param(0x10), 0.0f) << "nothing bound: every read is reported and 0";
      EXPECT_TRUE(asserts.Saw("offset < size"));
    }
    TearDown();
  }
}

TEST_F(NewKesrinSetupTest, CostumeClothSetsBeyondTheChainsAreReportedAndTheRestLoaded) {
  // Used as a format string, so it must keep exactly one %d, which takes the set's number. A line
  // with a one-digit number has 34 characters and fits the 64-byte buffer.
  const std::string set = "ClothNo %d Bone 10 X Bone 11 X End\n";
  const auto sets = [&set](int n) {
    std::string text = "ClothNum " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
      char line[64];
      std::snprintf(line, sizeof(line), set.c_str(), i);
      text += line;
    }
    return text;
  };
  struct Case {
    int costume;
    int sets;
    bool reported;
  };
  // Costume 0 takes two sets and costume 1 takes one; each is tried at its limit and one past it.
  // An extra set is reported, yet the data and the costume model still bind.
  for (const Case& c : {Case{0, 2, false}, Case{0, 3, true}, Case{1, 1, false}, Case{1, 2, true}}) {
    SCOPED_TRACE(c.costume * 10 + c.sets);
    Mount(MainPackage(0x98, 0, 0x244, sets(c.sets)));
    CPlNewKesrin* kesrin = Make();
    ASSERT_NE(kesrin, nullptr);
    kesrin->mCostume = static_cast<uint8_t>(c.costume);
    AssertRecorder asserts;
    kesrin->Init();
    EXPECT_TRUE(kesrin->IsDataBound());
    EXPECT_EQ(asserts.Saw("false"), c.reported);
    EXPECT_EQ(kesrin->mSubModelBound[0], 1);
    TearDown();
  }
}

TEST_F(NewKesrinSetupTest, TheHandPartsFollowTheHandByteAndTheFistsShowTheirOwnParts) {
  Mount(MainPackage(0x98, 0, 0x244, "", true));
  CPlNewKesrin* kesrin = Make();
  ASSERT_NE(kesrin, nullptr);
  kesrin->Init();
  CModel* base = kesrin->mForm[0].GetModel();
  ASSERT_NE(base, nullptr);
  struct Case {
    uint8_t hand;
    int weaponMode;
    // Parts that are not driven hold a 1 that is never compared.
    bool shown[11];  // parts 0..10; only 2, 4 and 7..10 are driven
  };
  // Parts:                      0  1  2      3  4      5  6  7      8      9      10
  const Case cases[] = {
      {0x41, 0, {1, 1, false, 1, true, 1, 1, false, true, false, true}},
      {0x42, 0, {1, 1, false, 1, true, 1, 1, false, true, false, true}},  // left as it was
      {0x40, 0, {1, 1, true, 1, false, 1, 1, false, true, false, true}},
      {0x00, 1, {1, 1, false, 1, true, 1, 1, true, false, true, false}},  // the fists
  };
  kesrin->mCurForm = 0;
  // The cases run on one player without a reset, so their order matters: 0x42 expects the parts
  // 0x41 left, and the fists must swap parts 2 and 4 back after 0x40.
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.hand} * 10 + c.weaponMode);
    // The hand byte is split into its low six bits and its top two: 0x41 gives value 1 with flags
    // 1, and 0x40 gives value 0 with flags 1.
    kesrin->mTrigger1Value = c.hand & 0x3F;
    kesrin->mTrigger1Flags = c.hand >> 6;
    kesrin->mWeaponForm = c.weaponMode;
    kesrin->UpdateHandParts();
    for (int part : {2, 4, 7, 8, 9, 10}) EXPECT_EQ(base->IsPartVisible(part), c.shown[part]) << "part " << part;
  }
}

TEST_F(NewKesrinSetupTest, ACostumeModelWithMoreJointsThanItsBonesIsReportedAndLeftUnbound) {
  const std::string cloth = "ClothNum 1\nClothNo 0 Bone 10 X Bone 11 X End\n";
  // Both sides of the limit: 39 joints still bind, 40 do not. Bones 10 and 11 of the cloth text
  // exist in either model, so only the joint count differs.
  for (int joints : {39, 40}) {
    SCOPED_TRACE(joints);
    Mount(MainPackage(0x98, 0, 0x244, cloth, false, joints));
    CPlNewKesrin* kesrin = Make();
    ASSERT_NE(kesrin, nullptr);
    AssertRecorder asserts;
    kesrin->Init();
    EXPECT_EQ(kesrin->mSubModelBound[0], joints <= 39 ? 1 : 0);
    EXPECT_EQ(asserts.Said("costume model has more joints than its bones"), joints > 39);
    TearDown();
  }
}

}  // namespace
