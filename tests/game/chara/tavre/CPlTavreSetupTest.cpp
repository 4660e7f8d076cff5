// CPlTavre's set-up from a mounted main package: the data entries it binds and checks, the split
// copy or the style buffer, and the partner of the event script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/CLoadSE.h"
#include "game/player/SPlayerClass.h"
#include "gs/GsTexture.h"
#include "high/model/MdlOt.h"
#include "low/LittleEndian.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelCConfigData.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/FakePlayer.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "formats/ModelWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/PlayerLoad.h"
#include "rigs/TempInstall.h"
#include "tests/support/TestBones.h"
#include "win32/WinAfs.h"

namespace {

// The main package of character type 0 with entries 9, 10 and 11 of the given sizes (an item
// follows them: the last item of a package runs to the end of its loaded blocks).
std::vector<uint8_t> MainPackage(uint32_t size9, uint32_t size10, uint32_t size11, bool withModel = false) {
  std::vector<std::vector<uint8_t>> items(17);
  // A single byte is enough here: what counts is that entry 11 is followed by another item's
  // offset, which fixes where entry 11 ends.
  items[16] = {1};
  if (withModel) {
    // The base model: 24 joints, seven parts.
    formats::MdlSpec model;
    model.joints.assign(24, formats::MdlJointSpec{});
    model.parts.assign(7, formats::MdlPartSpec{});
    items[1] = formats::WriteModel(model).bytes;
  }
  items[9] = fake::OffsetFloats(size9);
  items[10] = fake::OffsetFloats(size10);
  items[11] = fake::OffsetFloats(size11);
  // A resource package whose empty items are absent (offset 0).
  std::vector<uint8_t> out = {'P', 'A', 'C', 0};
  // The table is 8 bytes of header and one 32-bit offset per item, so 17 items take 8 + 17 x 4 =
  // 76 bytes, and the padding below puts the first item at 80. The zero fill is what marks an item
  // absent.
  out.resize(8 + items.size() * 4, 0);
  WriteU32LE(&out[4], static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    while (out.size() % 16 != 0) out.push_back(0);
    // The offset is taken after the padding, so items start on multiples of 16. Measured from one
    // offset to the next, an entry therefore grows to a multiple of 16: 0x2CC bytes span 0x2D0,
    // while 0x2C0 bytes span exactly 0x2C0.
    WriteU32LE(&out[8 + i * 4], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  return out;
}

// Pack index of the form file of weapon kind 0; the other kinds follow it, so kind 5 is file 16.
constexpr int kSwordFormFile = 11;

// A model of `joints` joints, each 2 above the last.
std::vector<uint8_t> Model(int joints) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  // Starts at 1: the root joint keeps the default translation.
  for (size_t i = 1; i < model.joints.size(); ++i) model.joints[i].translation[1] = 2.0f;
  return formats::WriteModel(model).bytes;
}

// The Sword's form file: the form model, the alternative part (model 2, cloth 3) with
// `altJoints` joints and the main part (model 4, cloth 5) of 18 joints.
std::vector<uint8_t> SwordForm(int altJoints,
                               const std::string& mainCloth = "ClothNum 1\nClothNo 0 Bone 12 X Bone 13 X End\n") {
  // Slots that are not assigned (0 and 6 to 8) stay empty optionals, which is different from an
  // item with no bytes.
  std::vector<std::optional<formats::PackageBytes>> items(9);
  items[1] = Model(24);
  // The part gets a block of 18 bones, so 18 joints just fit and 19 are one too many.
  items[2] = Model(altJoints);
  // This cloth hangs on bones 10 and 11 while the main part's default text uses 12 and 13, so a
  // test can tell from the bone which chain was put on which part.
  items[3] = formats::TextBytes("ClothNum 1\nClothNo 0 Bone 10 X Bone 11 X End\n");
  items[4] = Model(18);
  items[5] = formats::TextBytes(mainCloth);
  return formats::WriteDataPackage(items);
}

// The costume form's file: the form model and one part (model 2, cloth 3) of 20 joints.
std::vector<uint8_t> CostumeForm() {
  std::vector<std::optional<formats::PackageBytes>> items(4);
  items[1] = Model(24);
  items[2] = Model(20);
  items[3] = formats::TextBytes("ClothNum 1\nClothNo 0 Bone 10 X Bone 11 X End\n");
  return formats::WriteDataPackage(items);
}

// Fixture that builds a small installation on disk, loads it through the real load control and
// creates the player from it. A test calls Mount, then Make, then changes fields such as the
// costume or weapons, and only then Init, which reads them. Tests that loop over cases call
// TearDown by hand after each case and clear made_; the framework's own TearDown then finds no
// players and no room, which it has to tolerate.
class TavreSetupTest : public ::testing::Test {
 protected:
  // The main package as file 0 and, when given, the form file of weapon kind `formKind` (file
  // 11 + kind).
  void Mount(const std::vector<uint8_t>& main, const std::vector<uint8_t>& formFile = {}, int formKind = 0) {
    // Looping tests mount a new pack per case, so the archive state of the previous one has to go
    // first.
    WinAfsReset();
    formats::PackWriter pack;
    pack.AddEntry(main);
    for (int i = 1; i < 200; ++i) {
      // With formKind 5 the form file lands at index 11 + 5 = 16. Without a form file the index
      // gets a filler like the rest, so the numbering of the pack stays the same.
      if (i == kSwordFormFile + formKind && !formFile.empty()) {
        pack.AddEntry(formFile);
      } else {
        pack.AddEntry(100);
      }
    }
    // The pack has to be on disk before AfsInit, and the heaps below have to exist before the
    // first load request.
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    if (graphics_) {
      // The packet areas and the draw lists below the heaps, for tests that draw.
      rigs::StartGraphics();
      ASSERT_TRUE(rigs::EnsureGameHeaps());
    } else {
      ASSERT_TRUE(rigs::StartGameHeaps());
    }
    test::StartPlayerLoad();
    room_ = std::make_unique<rigs::Room>();
    ASSERT_TRUE(gLoadCtrl.PlayerReq(0, false, 0));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_PLAYER, 0));
    // Without a form file only the main package is loaded, and no form request is made for the
    // filler entry.
    if (formFile.empty()) return;
    // Requested only after the main package has arrived; both requests are driven to their end
    // here, so a test starts with all its data in memory.
    ASSERT_TRUE(gLoadCtrl.PlayerFormReq(0, formKind, false));
    ASSERT_TRUE(test::LoadUntil(LD_KIND_FORM, formKind));
  }
  // Goes from users to resources: players are killed and taken out of the mediator while the room
  // still exists, then the works end, then the room and the load state go, and the memory is reset
  // last because the earlier steps still use objects in it. made_ is not emptied here, so whoever
  // calls this by hand must clear it, or the next call would kill dead players.
  void TearDown() override {
    for (CPlayer* player : made_) player->Kill();
    if (room_ != nullptr) {
      for (CPlayer*& slot : room_->mediator.mpPlayer) slot = nullptr;
    }
    rigs::EffectEnv::EndAllWorks();
    room_.reset();
    test::EndPlayerLoad();
    if (graphics_) Gs_TextureResetForTest();
    rigs::ResetGameMemory();
  }
  // Creates the player but does not run Init, so the caller can still change what Init reads. The
  // player is noted in made_ at once so that TearDown kills it even if the test stops early.
  // Returns null when the player cannot be created.
  CPlTavre* Make(int style, int number = 0) {
    CPlayer* player = CPlayer::Create(0, number == 1 ? 1 : 0, number);
    if (player == nullptr) return nullptr;
    made_.push_back(player);
    auto* tavre = dynamic_cast<CPlTavre*>(player);
    tavre->mStyle = style;
    // Weapon kind 0 in melee slot 0 is the Sword, whose form the SwordForm tests load.
    tavre->mWeaponId[0] = 0;
    tavre->mWeaponId[2] = 5;
    return tavre;
  }

  rigs::TempInstall install_;
  std::unique_ptr<rigs::Room> room_;
  std::vector<CPlayer*> made_;
  // Must be set before Mount, which chooses the start-up by it; TearDown reads it again to drop
  // the textures.
  bool graphics_ = false;
};

TEST_F(TavreSetupTest, InitRefusesEntriesShorterThanTheRoutinesRead) {
  struct Case {
    const char* name;
    uint32_t sizes[3];
    bool bound;
  };
  // The smallest sizes end right after the last float read below: 0x2C8 + 4 = 0x2CC, 0x94 + 4 =
  // 0x98 and 0x6A4 + 4 = 0x6A8. The short sizes are multiples of 16, because the padding of the
  // package would otherwise hide the missing bytes: 0x2C8 would span 0x2D0, but 0x2C0 stays 0x2C0.
  // Each case shortens one entry, so every check is tried alone.
  const Case cases[] = {
      {"the smallest sizes", {0x2CC, 0x98, 0x6A8}, true},
      {"entry 9 short", {0x2C0, 0x98, 0x6A8}, false},
      {"entry 10 short", {0x2CC, 0x90, 0x6A8}, false},
      {"entry 11 short", {0x2CC, 0x98, 0x6A0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mount(MainPackage(c.sizes[0], c.sizes[1], c.sizes[2]));
    CPlTavre* tavre = Make(2);
    ASSERT_NE(tavre, nullptr);
    // Made before Init so that it catches the report of the refused entry.
    AssertRecorder asserts;
    tavre->Init();
    EXPECT_EQ(tavre->IsDataBound(), c.bound);
    EXPECT_EQ(asserts.From("game/CPlTavre"), !c.bound);
    if (c.bound) {
      // The test data holds at each offset the offset itself as a float, so the value read also
      // proves that the right entry and the right place were used.
      EXPECT_FLOAT_EQ(tavre->Param(0x6A4), static_cast<float>(0x6A4));
      EXPECT_FLOAT_EQ(tavre->Param9(0x2C8), static_cast<float>(0x2C8));
      EXPECT_FLOAT_EQ(tavre->Param10(0x94), static_cast<float>(0x94));
      EXPECT_GE(tavre->mSplitHeap.GetSize(), 299008) << "styles other than 5 reserve the style buffer";
    } else {
      // Drops the report from Init, so that the check below can only be met by the read itself.
      asserts.Clear();
      EXPECT_EQ(tavre->Param(0x10), 0.0f) << "nothing bound: every read is reported and 0";
      EXPECT_TRUE(asserts.Saw("offset < size"));
    }
    TearDown();
    // The players were killed by the TearDown above; keeping them would kill them again in the
    // next round.
    made_.clear();
  }
}

TEST_F(TavreSetupTest, AFightInAnySlotShowsBaseModelPartsFourAndFive) {
  struct Case {
    const char* name;
    int slot;  // -1: no Fight
  };
  for (const Case& c : {Case{"no Fight", -1}, Case{"Fight in melee slot 1", 1}, Case{"Fight in gun slot 4", 4}}) {
    SCOPED_TRACE(c.name);
    Mount(MainPackage(0x2CC, 0x98, 0x6A8, true));
    CPlTavre* tavre = Make(2);
    ASSERT_NE(tavre, nullptr);
    // Weapon kind 4 is the Fight. Slots 1 and 4 are not among those Make fills, so the Sword and
    // the weapon in slot 2 stay and the Fight is found beside them.
    if (c.slot >= 0) tavre->mWeaponId[c.slot] = 4;
    tavre->Init();
    ASSERT_TRUE(tavre->mForm[0].IsModelSet());
    CModel* base = tavre->mForm[0].GetModel();
    ASSERT_NE(base, nullptr);
    const bool fight = c.slot >= 0;
    // Parts 3 and 6 give way to 4 and 5, so both pairs are checked: showing the new parts without
    // hiding the old ones would fail here.
    EXPECT_EQ(base->IsPartVisible(3), !fight);
    EXPECT_EQ(base->IsPartVisible(6), !fight);
    EXPECT_EQ(base->IsPartVisible(4), fight);
    EXPECT_EQ(base->IsPartVisible(5), fight);
    TearDown();
    made_.clear();
  }
}

TEST_F(TavreSetupTest, OnlyTheMainPlayerMakesTheSplitCopyOfStyleFive) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8));
  CPlTavre* main = Make(5);
  ASSERT_NE(main, nullptr);
  // Init decides by the mediator whether this is the main player, so the slot must be filled
  // before the call.
  room_->mediator.mpPlayer[PL_MAIN] = main;
  // The copy is set up from the stored equipment, which has style 5 too.
  WriteU32LE(room_->world.mEquip + EQUIP_STYLE, 5);
  main->Init();
  CPlayer* copy = main->mSplitPlayer.Get();
  ASSERT_NE(copy, nullptr);
  // The copy was created by Init and not by Make, so it has to be handed to TearDown here.
  made_.push_back(copy);
  EXPECT_EQ(room_->mediator.mpPlayer[1], copy);
  EXPECT_TRUE(copy->IsSplitPlayer());
  EXPECT_TRUE(copy->mSplitPlayer.IsEmpty()) << "the copy makes no copy of its own";
  EXPECT_EQ(copy->mSplitHeap.GetSize(), 0) << "nor reserves the style buffer";
  EXPECT_EQ(main->mSplitHeap.GetSize(), 0);
  EXPECT_TRUE(main->mKeyBuffer.IsStarted());
  // Release must empty the handle and also clear slot 1 of the mediator, or others would go on
  // finding the copy there.
  main->Release();
  EXPECT_TRUE(main->mSplitPlayer.IsEmpty());
  EXPECT_EQ(room_->mediator.mpPlayer[1], nullptr);
}

TEST_F(TavreSetupTest, ThePartnerIsSetUpOnlyWhenItWasMade) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8));
  CPlTavre* main = Make(0);
  ASSERT_NE(main, nullptr);
  room_->mediator.mpPlayer[PL_MAIN] = main;
  {
    // Type 1 cannot be made: reported, no partner, nothing set up.
    const SPlayerClass* const before = gPlayerClass[1];
    // An empty class entry makes the creation of type 1 fail. It is put back straight after the
    // call, before the checks, as the table is global and outlives the test.
    gPlayerClass[1] = nullptr;
    AssertRecorder asserts;
    CPlTavre::StartPartner();
    gPlayerClass[1] = before;
    EXPECT_TRUE(asserts.Saw("pPl->mpSplitPlayer"));
    EXPECT_TRUE(main->mSplitPlayer.IsEmpty());
    EXPECT_EQ(room_->mediator.mpPlayer[1], nullptr);
    // The failure must leave the main player as it was: a partner flag or style state set here
    // would make later code expect a partner that does not exist.
    EXPECT_EQ(main->mPartnerFlag, 0);
    EXPECT_EQ(main->mStyleState, 0);
  }
  rigs::FakePlayerClassScope partnerClass(1, 74, 39);
  // Makes sure the buffer holds no records, so that the start inside StartPartner can succeed; the
  // next test covers the opposite case.
  main->mKeyBuffer.Stop();
  {
    // A fresh recorder, so the failure provoked in the block above cannot be seen here.
    AssertRecorder asserts;
    // The call takes no player: it works on the one in the PL_MAIN slot, which is why the test
    // registers main there first.
    CPlTavre::StartPartner();
    EXPECT_FALSE(asserts.Saw("pPl->mpSplitPlayer"));
    EXPECT_FALSE(asserts.Saw("mIsStarted == true"));
  }
  CPlayer* partner = main->mSplitPlayer.Get();
  ASSERT_NE(partner, nullptr);
  made_.push_back(partner);
  EXPECT_EQ(partner->GetCharType(), 1);
  EXPECT_EQ(partner->GetPlayerNo(), 1);
  EXPECT_EQ(room_->mediator.mpPlayer[1], partner);
  EXPECT_EQ(partner->mPartnerFlag, 1);
  EXPECT_EQ(main->mPartnerFlag, 1);
  EXPECT_EQ(main->mStyleState, 3);
  EXPECT_TRUE(main->mKeyBuffer.IsStarted());
  main->Release();
}

// The key buffer cannot start a second time while it holds its records: the partner is still
// made and set up, the failure is reported and the buffer is left stopped, never cleared.
TEST_F(TavreSetupTest, AKeyBufferThatDidNotStartIsReportedAndThePartnerStillComes) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8));
  CPlTavre* main = Make(0);
  ASSERT_NE(main, nullptr);
  room_->mediator.mpPlayer[PL_MAIN] = main;
  // Started beforehand on purpose, which makes the start inside StartPartner the second one.
  ASSERT_TRUE(main->mKeyBuffer.Start(PL_KEY_BUFFER_FRAMES));
  rigs::FakePlayerClassScope partnerClass(1, 74, 39);
  {
    AssertRecorder asserts;
    CPlTavre::StartPartner();
    EXPECT_TRUE(asserts.Saw("mIsStarted == true"));
    EXPECT_FALSE(asserts.Saw("pPl->mpSplitPlayer"));
  }
  EXPECT_FALSE(main->mKeyBuffer.IsStarted());
  EXPECT_EQ(main->mKeyBuffer.Get(-1), nullptr) << "no records to read or clear";
  CPlayer* partner = main->mSplitPlayer.Get();
  ASSERT_NE(partner, nullptr);
  made_.push_back(partner);
  // From here on the results are the same as for a clean start: the buffer's failure must not stop
  // the rest of the set-up.
  EXPECT_EQ(room_->mediator.mpPlayer[1], partner);
  EXPECT_EQ(partner->mPartnerFlag, 1);
  EXPECT_EQ(main->mPartnerFlag, 1);
  EXPECT_EQ(main->mStyleState, 3);
  main->Release();
}

TEST_F(TavreSetupTest, TheCoatIsPushedOutOfSixCapsulesOrOneForCostumesOneAndFour) {
  struct Capsule {
    int bone;
    FVECTOR a;
    FVECTOR b;
    float radius;
  };
  const Capsule six[6] = {
      {3, {0, 20, 10, 1}, {0, -40, 10, 1}, 15}, {2, {0, -5, 0, 1}, {0, -15, 0, 1}, 18},
      {15, {0, 0, 0, 1}, {0, -50, 0, 1}, 10},   {16, {0, 0, 0, 1}, {0, -50, 0, 1}, 10},
      {19, {0, 0, 0, 1}, {0, -50, 0, 1}, 10},   {20, {0, 0, 0, 1}, {0, -50, 0, 1}, 10},
  };
  const Capsule one = {3, {-30, 5, -5, 1}, {30, 5, -5, 1}, 20};
  // Bone n of the player's form-0 bones stands 1000 x n along x.
  test::TestBones<PL_FORM_BONES> bones;
  // The spacing makes the bone readable from the result: a capsule on bone 3 has its x near 3000,
  // and the single one must start at 3000 - 30 = 2970. A wrong bone index is off by at least 1000.
  for (int n = 0; n < PL_FORM_BONES; ++n) bones.worlds[static_cast<size_t>(n)] = test::Translated(1000.0f * n, 0, 0);
  for (int costume : {0, 1, 3, 4}) {
    SCOPED_TRACE(costume);
    Mount(MainPackage(0x2CC, 0x98, 0x6A8, true));
    CPlTavre* tavre = Make(2);
    ASSERT_NE(tavre, nullptr);
    // Set before Init, which picks the capsule table by costume. 0 and 3 stand for the costumes
    // with six capsules, 1 and 4 are those with one.
    tavre->mCostume = static_cast<uint8_t>(costume);
    tavre->Init();
    const CCnsChain& chain = tavre->mCostumeChain;
    const bool single = costume == 1 || costume == 4;
    ASSERT_EQ(chain.mCollisionCount, single ? 1 : 6);
    EXPECT_EQ(chain.mppCollisionBones, &tavre->mpBone[0]) << "the bones of form 0";
    for (int n = 0; n < chain.mCollisionCount; ++n) {
      SCOPED_TRACE(n);
      const uint8_t* entry = chain.mpEntries + CNS_COLLISION_ENTRY_BYTES * n;
      EXPECT_EQ(entry[0], 8) << "a tested capsule";
      // The 16-bit number at byte 2 selects the shape record, so entry n has to name record n for
      // the table order to match the list above.
      const uint16_t record = ReadU16LE(entry + 2);
      EXPECT_EQ(record, n);
      EXPECT_EQ(chain.mpShapes[CNS_COLLISION_SHAPE_BYTES * record], 4) << "kind byte";
      SCapsule capsule{};
      // Resolves the entry with the test's own bones in place of the player's, so the outcome
      // depends only on the bone index and the shape data.
      ASSERT_TRUE(CnsEntryCapsule(&capsule, entry, bones.pointers.data(), PL_FORM_BONES, chain.mpShapes, chain.mShapeNum));
      const Capsule& want = single ? one : six[n];
      const float x = 1000.0f * want.bone;
      EXPECT_FLOAT_EQ(capsule.start.x, want.a.x + x);
      EXPECT_FLOAT_EQ(capsule.start.y, want.a.y);
      EXPECT_FLOAT_EQ(capsule.start.z, want.a.z);
      EXPECT_FLOAT_EQ(capsule.end.x, want.b.x + x);
      EXPECT_FLOAT_EQ(capsule.end.y, want.b.y);
      EXPECT_FLOAT_EQ(capsule.end.z, want.b.z);
      EXPECT_FLOAT_EQ(capsule.radius, want.radius);
    }
    TearDown();
    made_.clear();
  }
}

TEST_F(TavreSetupTest, TheSwordFormsPartsRideOnItsBonesWithTheirOwnChains) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), SwordForm(18));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  // No weapon in melee slot 1, so that the Sword's form in slot 0 is the one melee form to be
  // built.
  tavre->mWeaponId[1] = -1;
  tavre->Init();
  const CPlTavre::SFormRecord& record = tavre->mFormRecord[0];
  EXPECT_EQ(record.firstBone, 24) << "the form of melee slot 0";
  // Extra models 1 and 2 in order: the main part, then the alternative.
  EXPECT_EQ(record.subModel[0], 1);
  // The index in the record is the role (0 main, 1 alternative) and the value is the extra model's
  // number, which starts at 1.
  EXPECT_EQ(record.subModel[1], 2);
  EXPECT_EQ(tavre->mSubModelBound[1], 1);
  EXPECT_EQ(tavre->mSubModelBound[2], 1);
  EXPECT_EQ(record.chain[0], 0);
  EXPECT_EQ(record.chain[1], 1);
  EXPECT_EQ(record.chainMatrix[0], 0);
  EXPECT_EQ(record.chainMatrix[1], 1);
  // The main part follows form bones 2 and 14, the alternative 3 and 2 (the form starts at 24).
  struct Follow {
    int formBone;  // index into mFormBones
    int playerBone;
  };
  // mFormBones holds the main part's 18 bones at 0 to 17 and the alternative's from 18 on. The
  // player bones are 24 plus the form bone: 24 + 2 = 26 and 24 + 14 = 38 for the main part, 24 + 3
  // = 27 and 24 + 2 = 26 for the alternative.
  for (const Follow& f : {Follow{0, 26}, Follow{1, 38}, Follow{18, 27}, Follow{19, 26}}) {
    SCOPED_TRACE(f.formBone);
    CBone* bone = tavre->mFormBones[f.formBone];
    ASSERT_NE(bone, nullptr);
    const auto* cns = dynamic_cast<const CCnsMatrix*>(bone->mpConstraint);
    ASSERT_NE(cns, nullptr);
    EXPECT_EQ(cns->mMode, CNS_MATRIX_EXTERNAL);
    ASSERT_NE(tavre->mpBone[f.playerBone]->mpWorld, nullptr);
    // Compares the pointer and not the contents: the part bone has to follow the live matrix,
    // since a copy would stay behind when the form moves.
    EXPECT_EQ(cns->mpMatrix, tavre->mpBone[f.playerBone]->mpWorld);
  }
  // Each chain on its own part's bones; only the main one is pushed out of the six capsules.
  EXPECT_EQ(tavre->mFormBones[12]->mpConstraint, &tavre->mFormChain[0]);
  // The cloth text counts from the part's own first bone, so bone 10 of the alternative is entry
  // 18 + 10 = 28 of the table.
  EXPECT_EQ(tavre->mFormBones[18 + 10]->mpConstraint, &tavre->mFormChain[1]);
  EXPECT_EQ(tavre->mFormChain[0].mCollisionCount, 6);
  // The collision bones start at the form's first bone, 24, and not at 0 as for the costume chain,
  // because the capsules have to move with the form that is shown.
  EXPECT_EQ(tavre->mFormChain[0].mppCollisionBones, &tavre->mpBone[24]);
  EXPECT_EQ(tavre->mFormChain[1].mCollisionCount, 0);

  tavre->Release();
  EXPECT_EQ(tavre->mSubModelBound[1], 0);
  EXPECT_EQ(tavre->mSubModelBound[2], 0);
  // The part bones went with the draw data: the table keeps no pointer into them.
  for (CBone* bone : tavre->mFormBones) EXPECT_EQ(bone, nullptr);
  for (CBone* bone : tavre->mCostumeBones) EXPECT_EQ(bone, nullptr);
}

TEST_F(TavreSetupTest, APartModelWithMoreJointsThanItsBonesIsReportedAndLeftUnbound) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), SwordForm(19));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mWeaponId[1] = -1;
  AssertRecorder asserts;
  tavre->Init();
  EXPECT_TRUE(asserts.Said("form part model has more joints than its bones"));
  EXPECT_EQ(tavre->mFormRecord[0].subModel[0], 1);
  // 255 means that no extra model is bound. The main part keeps its model 1, so one bad part does
  // not cost the other.
  EXPECT_EQ(tavre->mFormRecord[0].subModel[1], 255) << "19 joints on a block of 18 bones";
  EXPECT_EQ(tavre->mSubModelBound[2], 0);
  EXPECT_EQ(tavre->mFormBones[18]->mpConstraint, nullptr);
}

TEST_F(TavreSetupTest, TheHandPoseByteSwitchesHandPartsOneAndZero) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->Init();
  CModel* base = tavre->mForm[0].GetModel();
  ASSERT_NE(base, nullptr);
  struct Case {
    // The low six bits go into mTrigger1Value and the top two into mTrigger1Flags: 0x41 gives
    // value 1 with flags 1, and 0x82 gives value 2 with flags 2.
    uint8_t hand;  // the byte as the motion table writes it
    bool part0;
    bool part1;
  };
  // From part 0 shown: 0x41 swaps to part 1; 0x42 leaves that; 0x40 and 0x01 swap back.
  const Case cases[] = {{0x41, false, true}, {0x42, false, true}, {0x40, true, false},
                        {0x41, false, true}, {0x01, true, false}, {0x82, true, false}};
  tavre->mCurForm = 0;
  // The order of the cases matters, as each starts from the parts the one before left: 0x42 shows
  // part 1 only because 0x41 had swapped to it.
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.hand});
    tavre->mTrigger1Value = c.hand & 0x3F;
    tavre->mTrigger1Flags = c.hand >> 6;
    tavre->UpdateHandParts();
    EXPECT_EQ(base->IsPartVisible(0), c.part0);
    EXPECT_EQ(base->IsPartVisible(1), c.part1);
  }
  // Transformed: the base model's hands are left alone.
  tavre->mCurForm = 1;
  // Value 1 with flags 1 is the byte 0x41, which hides part 0 in form 0. Part 0 staying visible
  // therefore shows that the current form is what stops the swap.
  tavre->mTrigger1Value = 0x01;
  tavre->mTrigger1Flags = 0x1;
  tavre->UpdateHandParts();
  EXPECT_TRUE(base->IsPartVisible(0));
}

TEST_F(TavreSetupTest, TheSwordFormRunsItsAlternativeChainInAttributeTwoOrWithAPartner) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), SwordForm(18));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mWeaponId[1] = -1;
  tavre->Init();
  tavre->mCurForm = 1;
  ASSERT_EQ(tavre->GetFormWeaponKind(), 0);
  // Bone 1 of form 1 (player bone 25) stands at a mark the chain matrix takes.
  FMATRIX* bone1 = tavre->mpBone[25]->mpWorld;
  ASSERT_NE(bone1, nullptr);
  // A value that a cleared matrix cannot hold, so finding it in a chain base proves that this bone
  // was copied there.
  bone1->m[3][0] = 123.0f;
  struct Case {
    const char* name;
    uint32_t attr;
    uint8_t partner;
    int chain;
    uint8_t enable;
  };
  const Case cases[] = {
      {"plain: the main chain", 0, 0, 0, 1},
      {"attribute 2: the alternative", 2, 0, 1, 1},
      {"partner: the alternative, still", 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears both bases for each case, or the mark left by the previous case would pass for a new
    // copy.
    for (FMATRIX& base : tavre->mChainBase) base = FMATRIX{};
    tavre->mActionAttr = c.attr;
    tavre->mPartnerFlag = c.partner;
    tavre->UpdateCloth();
    EXPECT_EQ(tavre->mChainBase[c.chain].m[3][0], 123.0f);
    EXPECT_EQ(tavre->mChainBase[1 - c.chain].m[3][0], 0.0f) << "the other chain is left";
    // With a partner the alternative's matrix is still taken, but its chain is switched off, so
    // choosing a chain and running it are checked separately.
    EXPECT_EQ(tavre->mFormChain[c.chain].mEnable, c.enable);
  }
  tavre->mPartnerFlag = 0;
}

// The draw of a form: only the part that the cloth update runs draws, on the object list, or on
// list 128 in draw mode 2; an unknown form number is reported and draws nothing.
TEST_F(TavreSetupTest, AFormDrawsTheChosenPartOnTheListOfItsDrawMode) {
  // Has to come before Mount, which starts the graphics before the heaps when this is set.
  graphics_ = true;
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), SwordForm(18));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mWeaponId[1] = -1;
  tavre->Init();
  tavre->mCurForm = 1;
  tavre->mShadowMode = 0;
  ASSERT_EQ(tavre->GetFormWeaponKind(), 0);
  const CPlTavre::SFormRecord& record = tavre->mFormRecord[0];
  const int mainPart = record.subModel[0];
  const int altPart = record.subModel[1];
  // An unbound part would be 255, so these checks keep the numbers from indexing outside
  // mSubModel.
  ASSERT_LT(mainPart, 5);
  ASSERT_LT(altPart, 5);
  ASSERT_NE(mainPart, altPart);
  // Skinning matrices are kept per frame buffer; the marks have to go into the set that the draw
  // will write.
  const int buffer = gGraphEnv.bufferIndex & 1;
  const FMATRIX kUntouched{{{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}};
  // Whether a part's skinning matrices were written by a draw since they were marked.
  const auto mark = [&](int part) { *tavre->mSubModel[part].GetModel()->GetSkinMatrices(buffer) = kUntouched; };
  const auto drawn = [&](int part) {
    return tavre->mSubModel[part].GetModel()->GetSkinMatrices(buffer)->m[0][0] != kUntouched.m[0][0];
  };
  struct Case {
    const char* name;
    uint32_t attr;
    int drawMode;
    bool alternative;
    MdlOtList list;
  };
  const Case cases[] = {
      {"plain, draw mode 0: the main part on the object list", 0, 0, false, MDL_OT_OBJ},
      {"attribute 2, draw mode 2: the alternative part on list 128", 2, 2, true, MDL_OT_MODE128},
      {"plain, draw mode 1: the object list", 0, 1, false, MDL_OT_OBJ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the counters too, so that the count of 1 below belongs to this case alone.
    GraphResetOtLists();
    mark(mainPart);
    mark(altPart);
    tavre->mActionAttr = c.attr;
    tavre->mDrawMode = c.drawMode;
    tavre->DrawSubModels();
    EXPECT_EQ(drawn(mainPart), !c.alternative);
    EXPECT_EQ(drawn(altPart), c.alternative);
    EXPECT_EQ(MdlOtGetCounters(c.list).models, 1);
    // The sum over both lists shows that the model was not drawn a second time on the other list.
    EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models + MdlOtGetCounters(MDL_OT_MODE128).models, 1);
  }
  // Form 3 does not exist.
  GraphResetOtLists();
  mark(mainPart);
  // With attribute 0 a valid form would draw the main part, the one just marked, so an untouched
  // mark shows that the form number stopped the draw.
  tavre->mActionAttr = 0;
  tavre->mCurForm = 3;
  AssertRecorder asserts;
  tavre->DrawSubModels();
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
  EXPECT_FALSE(drawn(mainPart));
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models + MdlOtGetCounters(MDL_OT_MODE128).models, 0);
  // Back to a form that exists before the player is taken down.
  tavre->mCurForm = 0;
}

TEST_F(TavreSetupTest, ASecondClothSetOfAPartIsReportedAndOnlyTheFirstIsLoaded) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true),
        SwordForm(18, "ClothNum 2\nClothNo 0 Bone 12 X End\nClothNo 1 Bone 13 X End\n"));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mWeaponId[1] = -1;
  AssertRecorder asserts;
  tavre->Init();
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
  // Set 0 hangs on bone 12 and set 1 on bone 13, so the two bones show which of the sets was
  // loaded.
  EXPECT_EQ(tavre->mFormBones[12]->mpConstraint, &tavre->mFormChain[0]);
  EXPECT_EQ(tavre->mFormBones[13]->mpConstraint, nullptr) << "set 1 has no chain of its own";
  EXPECT_EQ(tavre->mFormRecord[0].clothCount, 1);
}

TEST_F(TavreSetupTest, ColourKindsDriveTheExtraModelsFades) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), SwordForm(18));
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mWeaponId[1] = -1;
  tavre->Init();
  // The lowest byte of the word is 0x10, which is the first one in memory and the one expected in
  // mFadeTarget[0].
  tavre->mDrawEffectColor = 0x80402010;
  tavre->mDrawEffectTimer = 4.0f;
  struct Case {
    int kind;
    bool fading;
    float speed;
    float factor;
    bool paused;
  };
  // Columns are kind, fading, speed, factor and paused. The speed 0.25 of kind 5 equals 1 / 4.0,
  // the timer set above, and its factor starts at 1 where kinds 0, 3 and 4 start at 0.
  const Case cases[] = {
      {0, true, 1.0f, 0.0f, false},  {3, true, 1.0f, 0.0f, false},  {4, true, 0.05f, 0.0f, false},
      {5, true, 0.25f, 1.0f, false}, {6, true, 1.0f, 1.0f, true},   {7, false, 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (int sub : {1, 2}) {
      CModel* model = tavre->mSubModel[sub].GetModel();
      ASSERT_NE(model, nullptr);
      // Both models are put back to no fade with zero speed and factor, so that values from the
      // previous kind cannot satisfy the checks. This also lets kind 7 show that it starts none.
      model->StopColorFade();
      model->mFadeSpeed = model->mFadeFactor = 0.0f;
    }
    tavre->SetSubModelColor(c.kind);
    for (int sub : {1, 2}) {
      const CModel* model = tavre->mSubModel[sub].GetModel();
      EXPECT_EQ((model->mFlags & MDL_FLAG_COLOR_FADE) != 0, c.fading) << sub;
      if (!c.fading) continue;
      EXPECT_FLOAT_EQ(model->mFadeSpeed, c.speed) << sub;
      EXPECT_FLOAT_EQ(model->mFadeFactor, c.factor) << sub;
      EXPECT_EQ(model->mFadeSavedState != 0, c.paused) << sub;
      // For kind 5 the target colour is not compared with the colour word.
      if (c.kind != 5) {
        EXPECT_EQ(model->mFadeTarget[0], 0x10) << "the colour word's first byte";
      }
    }
  }
  // Kind 8 is reported and changes nothing.
  CModel* model = tavre->mSubModel[1].GetModel();
  // Stopped first, so that a fade flag seen afterwards could only come from the refused kind.
  model->StopColorFade();
  AssertRecorder asserts;
  tavre->SetSubModelColor(8);
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
  EXPECT_EQ(model->mFlags & MDL_FLAG_COLOR_FADE, 0u);
}

TEST_F(TavreSetupTest, TheCostumeFormSettlesAtBoneTwoAndFollowsBoneThreeEveryFrame) {
  Mount(MainPackage(0x2CC, 0x98, 0x6A8, true), CostumeForm(), 5);
  CPlTavre* tavre = Make(2);
  ASSERT_NE(tavre, nullptr);
  tavre->mCostume = 3;
  // Both costume fields are set before Init, which chooses the costume's form by them.
  tavre->mCostumeSpecial = 1;
  tavre->Init();
  const CPlTavre::SFormRecord& record = tavre->mFormRecord[5];
  ASSERT_EQ(record.subModel[0], 1) << "one part on all 36 bones of the form";
  ASSERT_EQ(record.chain[0], 0);
  tavre->mCurForm = 1;
  // Bones 1, 2 and 3 of form 1 (player bones 25, 26, 27) at marks along x.
  for (int b = 1; b <= 3; ++b) tavre->mpBone[24 + b]->mpWorld->m[3][0] = 111.0f * b;
  // Fetched once and read again after both calls: the same matrix must change each time. The marks
  // 111, 222 and 333 name the bone a value came from.
  const FMATRIX* partRoot = tavre->mFormBones[0]->mpWorld;
  ASSERT_NE(partRoot, nullptr);
  tavre->ResetCloth();
  EXPECT_EQ(tavre->mChainBase[0].m[3][0], 222.0f) << "settled on bone 2";
  EXPECT_EQ(partRoot->m[3][0], 222.0f);
  // Runs after ResetCloth on purpose: the part root has to move on from 222 to 333, and the chain
  // matrix from 222 to 111, so neither result can be left over from the settling.
  tavre->UpdateCloth();
  EXPECT_EQ(partRoot->m[3][0], 333.0f) << "updated at bone 3";
  EXPECT_EQ(tavre->mChainBase[0].m[3][0], 111.0f) << "the chain matrix takes bone 1";
}

}  // namespace
